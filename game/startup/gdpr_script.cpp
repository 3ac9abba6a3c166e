#include "game/startup/gdpr_script.h"

#include "engine/core/world.h"
#include "game/progress/consent_answer.h"
#include "game/progress/progress_keys.h"

namespace airtime {

void GDPRScript::Awake() {
  world().SetTimeScale(1);
  StartRoutine(ActivityIndicatorRoutine(engine::ActivityIndicatorStyle::Small));
  SetActive(Loading, true);
}

void GDPRScript::Start() {
  world().SetTimeScale(1);
  engine::Device* device = DeviceService();
  if (device) device->StartActivityIndicator();
  // With no stored value, or no store at all, this reads 0 and the question is asked.
  if (GetKey(kSetGDPRonce, 0) != 0) {
    SetActive(Loading, true);
    SetActive(GDPR_Popup, false);
    StartRoutine(SceneLoadRoutine(kMenuDelaySeconds));
    return;
  }
  if (device) device->StopActivityIndicator();
  SetActive(Loading, false);
  SetActive(GDPR_Popup, true);
  AnalyticsGDPR();
  AnalyticsPIPL();
}

void GDPRScript::OnUserClickAccept() { Answer(0); }
void GDPRScript::OnUserClickCancel() { Answer(1); }

void GDPRScript::Answer(int32_t npa) {
  world().SetTimeScale(1);
  KeepConsentAnswer(world(), npa == 0);
  SetActive(GDPR_Popup, false);
  SetActive(Loading, true);
  StartRoutine(ActivityIndicatorRoutine(engine::ActivityIndicatorStyle::Small));
  StartRoutine(SceneLoadRoutine(kMenuDelaySeconds));
}

}  // namespace airtime
