#include "game/startup/splash_script.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/progress/consent_answer.h"
#include "game/progress/progress_keys.h"

namespace airtime {

void SplashScript::Awake() {
  world().SetTimeScale(1);
  StartRoutine(ActivityIndicatorRoutine(engine::ActivityIndicatorStyle::InversedSmall));
}

void SplashScript::Start() {
  world().SetTimeScale(1);
  engine::Device* device = DeviceService();
  if (device) device->StartActivityIndicator();

  const bool lowMemory = !device || device->IsLowMemory();
  SetKey(kLowerDvc, lowMemory ? 1 : 0);
  if (AnalyticsInitial* analytics = analyticsInit.Get()) analytics->SetEnabled(!lowMemory);
  SetKey(kFromSplash, 0);

  if (device) device->StopActivityIndicator();
  SetActive(Loading, true);
  AnalyticsGDPR();
  AnalyticsPIPL();
  if (ConsentManagerz* consent = consentManager.Get()) consent->ConsentCall();
  SetActive(consentBar, ConsentBarWanted());
  StartRoutine(SceneLoadRoutine(kMenuDelaySeconds));
}

void SplashScript::Update() {
  const bool wanted = ConsentBarWanted();
  engine::GameObject* bar = consentBar.Get();
  if (bar && bar->activeSelf() != wanted) bar->SetActive(wanted);
}

bool SplashScript::ConsentBarWanted() const {
  if (ConsentAnswerKept(world()) || ConsentFormOnScreen(world())) return false;
  const ConsentManagerz* consent = consentManager.Get();
  return !consent || consent->FlowSettled();
}

void SplashScript::OnUserClickAccept() { Answer(0); }
void SplashScript::OnUserClickCancel() { Answer(1); }

void SplashScript::Answer(int32_t npa) {
  world().SetTimeScale(1);
  KeepConsentAnswer(world(), npa == 0);
  SetActive(consentBar, false);
  SetActive(Loading, true);
  StartRoutine(ActivityIndicatorRoutine(engine::ActivityIndicatorStyle::InversedSmall));
  // Beside the one already running; it ends with the splash when the first load completes.
  StartRoutine(SceneLoadRoutine(kMenuDelaySeconds));
}

void SplashScript::selectLoadingScreen() {
  if (loadingScreen.empty()) {
    engine::LogError("SplashScript: selectLoadingScreen with no loading pictures in the list; nothing shown");
    return;
  }
  // Relies on Range leaving out its upper bound: with 3 pictures the index must be 0 to 2.
  const int index = world().random().Range(0, static_cast<int>(loadingScreen.size()));
  SetActive(loadingScreen[static_cast<size_t>(index)], true);
}

}  // namespace airtime
