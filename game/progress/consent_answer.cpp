#include "game/progress/consent_answer.h"

#include "engine/core/log.h"
#include "game/progress/progress_keys.h"

namespace airtime {

void WriteConsentKeys(engine::ProgressStore& store, bool personalised) {
  store.SetInt(kNpa, personalised ? 0 : 1);
  store.SetInt(kSetGDPRonce, 1);
}

void KeepConsentAnswer(engine::World& world, bool personalised) {
  if (auto* store = world.GetService<engine::ProgressStore>()) WriteConsentKeys(*store, personalised);
  if (auto* sdk = world.GetService<engine::ConsentSdk>())
    sdk->Answer(personalised ? engine::ConsentChoice::kConsent : engine::ConsentChoice::kDoNotConsent);
}

bool ConsentAnswerKept(const engine::World& world) {
  if (auto* store = world.GetService<engine::ProgressStore>(); store && store->GetInt(kSetGDPRonce, 0) != 0)
    return true;
  auto* sdk = world.GetService<engine::ConsentSdk>();
  return sdk && sdk->choice() != engine::ConsentChoice::kNone;
}

bool ConsentFormOnScreen(const engine::World& world) {
  auto* sdk = world.GetService<engine::ConsentSdk>();
  return sdk && sdk->formOnScreen();
}

void MirrorConsentFormAnswers(engine::World& world) {
  auto* sdk = world.GetService<engine::ConsentSdk>();
  if (!sdk) return;
  engine::World* w = &world;
  sdk->SetAnswerListener([w](engine::ConsentChoice choice) {
    if (auto* store = w->GetService<engine::ProgressStore>())
      WriteConsentKeys(*store, choice == engine::ConsentChoice::kConsent);
  });
}

bool ShowPrivacyOptions(engine::World& world) {
  auto* sdk = world.GetService<engine::ConsentSdk>();
  if (!sdk) {
    engine::LogError("Privacy: this world has no consent SDK; the privacy options cannot be shown");
    return false;
  }
  if (sdk->formOnScreen()) return true;
  sdk->ShowPrivacyOptionsForm([](std::optional<engine::FormError> error) {
    if (error) engine::LogError("Privacy: the privacy options form failed: {}", error->message);
  });
  return true;
}

}  // namespace airtime
