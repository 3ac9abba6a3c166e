#include "tests/support/scene_test_context.h"

#include <random>

#include "engine/store/memory_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/scenes/game_setup.h"

namespace airtime::test {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("airtime-test-" + std::to_string(rd()));
    // create_directory returns false when the name is already taken, so the loop draws another
    // number.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

SceneTestContext::SceneTestContext(SceneTestOptions options)
    : world_(std::make_unique<engine::World>(engine::WorldOptions{options.fixedDeltaTime, options.seed})) {
  GameConfig config;
  config.device = options.device;
  config.store = options.storeSaves ? std::make_unique<engine::MemoryStore>(options.keys)
                                    : engine::MemoryStore::NotSaving(options.keys);
  config.dataDir = dataDir_.path();
  config.ads = options.ads;
  config.consent = options.consent;
  config.analytics = options.analytics;
  config.urlOpener = [this](const std::string& url) {
    openedUrls_.push_back(url);
    return true;
  };
  InstallGame(*world_, std::move(config));
}

// The world goes first, while the members its URL callback reaches through this are still alive.
SceneTestContext::~SceneTestContext() { world_.reset(); }

engine::ProgressStore& SceneTestContext::store() { return Store(*world_); }
engine::Device& SceneTestContext::device() { return DeviceOf(*world_); }

bool SceneTestContext::Load(std::string_view scene) {
  const engine::SceneInfo* info = world_->scenes().FindByIndexOrName(scene);
  if (!info) return false;
  return world_->LoadSceneNow(info->buildIndex);
}

void SceneTestContext::Frames(int count) {
  for (int i = 0; i < count; ++i) world_->Step();
}

void SceneTestContext::Seconds(double seconds) {
  // Rounds to the nearest frame. The float step is slightly above 1/60, so 3 seconds divide to
  // just under 180 and plain truncation would run 179.
  Frames(static_cast<int>(seconds / world_->time().fixedDeltaTime + 0.5));
}

bool SceneTestContext::Click(std::string_view name) {
  lastError_.clear();
  return engine::PressButton(*world_, name, &lastError_);
}

engine::UiFrame SceneTestContext::Ui() const { return engine::LayOutUi(*world_, width_, height_, nullptr); }

std::string SceneTestContext::Tap(float x, float y) {
  if (!router_) router_ = std::make_unique<engine::InputRouter>(*world_);
  const engine::UiFrame ui = Ui();
  const engine::UiItem* hit = engine::PressableAt(ui, x, y);
  std::string name = hit ? hit->objectName : "";
  router_->PointerDown(ui, x, y);
  router_->PointerUp(ui, x, y);
  return name;
}

std::string SceneTestContext::TextOf(std::string_view name) const {
  engine::GameObject* o = world_->Find(name);
  if (!o) return {};
  auto* t = o->GetComponent<engine::Text>();
  return t ? t->text : std::string{};
}

}  // namespace airtime::test
