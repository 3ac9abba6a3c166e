#include "game/startup/start_scene_script.h"

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/world.h"
#include "engine/services/analytics_platform.h"
#include "engine/store/progress_store.h"
#include "game/ads/ads_caller_manager.h"

namespace airtime {

namespace {
// The main menu, where both start scenes go.
constexpr int kMainMenuBuildIndex = 1;
}  // namespace

void StartSceneScript::AnalyticsGDPR() { RunAnalyticsCheck(false); }
void StartSceneScript::AnalyticsPIPL() { RunAnalyticsCheck(true); }

void StartSceneScript::RunAnalyticsCheck(bool keepIdentifier) {
  const char* task = keepIdentifier ? "AnalyticsPIPL" : "AnalyticsGDPR";
  engine::AnalyticsPlatform* platform = world().GetService<engine::AnalyticsPlatform>();
  if (!platform) {
    engine::LogError("{}: this world has no games-service platform; the check does not run", task);
    return;
  }
  // Weak: a posted step that holds its own queue would keep it alive past the world.
  std::weak_ptr<engine::MainThreadQueue> queue = world().mainThread();
  engine::Handle<StartSceneScript> self(this);
  // A failure other than the consent check ends the task; the platform logs failed background tasks.
  auto failed = [task](const engine::PlatformError& error) {
    engine::LogError("{}: background task failed: {}", task, error.message);
  };
  platform->InitializeAsync([=](std::optional<engine::PlatformError> error) {
    if (auto q = queue.lock())
      q->Post([=] {
        if (!self.Get()) return;
        if (error) {
          failed(*error);
          return;
        }
        platform->CheckForRequiredConsents(
            [=](std::vector<std::string> consents, std::optional<engine::PlatformError> checkError) {
              if (auto inner = queue.lock())
                inner->Post([=] {
                  StartSceneScript* s = self.Get();
                  if (!s) return;
                  if (checkError) {
                    if (!checkError->consentCheck) failed(*checkError);
                    return;
                  }
                  if (keepIdentifier && !consents.empty()) {
                    s->consentIdentifier = consents.front();
                    s->isOptInConsentRequired = consents.front() == "pipl";
                    // The ad requests of the whole process follow it, long after this scene.
                    if (AdsCallerManager* ads = AdsCallerManager::Instance(s->world()))
                      ads->isOptInConsentRequired = s->isOptInConsentRequired;
                  }
                });
            });
      });
  });
}

void StartSceneScript::OnUserClickPrivacyPolicy() {
  if (engine::Device* device = DeviceService()) device->OpenURL(privacyPolicyUrl);
}

engine::Routine StartSceneScript::ActivityIndicatorRoutine(engine::ActivityIndicatorStyle style) {
  if (engine::Device* device = DeviceService()) {
    device->SetActivityIndicatorStyle(style);
    device->StartActivityIndicator();
  }
  co_await engine::NextFrame{};
}

engine::Routine StartSceneScript::SceneLoadRoutine(float seconds) {
  co_await engine::WaitSeconds{seconds};
  std::shared_ptr<engine::AsyncOperation> load = world().LoadSceneAsync(kMainMenuBuildIndex);
  // The routine's local `load` keeps the operation alive during the wait, so the raw pointer in
  // the condition stays valid. A null operation ends the wait at once.
  co_await engine::WaitUntil{[op = load.get()] { return !op || op->isDone(); }};
}

engine::Device* StartSceneScript::DeviceService() const {
  engine::Device* device = world().GetService<engine::Device>();
  if (!device) engine::LogError("{}: this world has no device service", name());
  return device;
}

// Without a store the value is dropped silently, and a later GetKey returns its fallback.
void StartSceneScript::SetKey(std::string_view key, int32_t value) {
  if (auto* store = world().GetService<engine::ProgressStore>()) store->SetInt(key, value);
}

int32_t StartSceneScript::GetKey(std::string_view key, int32_t fallback) {
  auto* store = world().GetService<engine::ProgressStore>();
  return store ? store->GetInt(key, fallback) : fallback;
}

}  // namespace airtime
