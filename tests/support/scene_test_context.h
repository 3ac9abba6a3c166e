#pragma once
// A world with the game installed, a fresh in-memory store and a chosen
// device profile, stepped by hand. Scene tests load a scene, step frames and
// press buttons by name, as a player would.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/render/input_router.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/analytics_platform.h"
#include "engine/services/consent_sdk.h"
#include "engine/store/progress_store.h"
#include "engine/ui/ui_layout.h"

namespace airtime::test {

// A directory under the system temp dir, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct SceneTestOptions {
  engine::DeviceProfile device = engine::DeviceProfile::Default();
  std::vector<std::pair<std::string, int32_t>> keys;  // the store's starting content
  bool storeSaves = true;                             // false: a store that can save nothing (a full disk)
  uint64_t seed = 1;
  float fixedDeltaTime = 1.0f / 60.0f;
  engine::AdsSdkConfig ads;
  engine::ConsentSdkConfig consent;  // its answer is kept in the context's data directory
  engine::AnalyticsPlatformConfig analytics;
};

class SceneTestContext {
 public:
  explicit SceneTestContext(SceneTestOptions options = {});
  ~SceneTestContext();

  engine::World& world() { return *world_; }
  engine::ProgressStore& store();
  engine::Device& device();
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  const std::filesystem::path& dataDir() const { return dataDir_.path(); }

  // Builds a scene at once (build index or name); false if the build has no such scene.
  bool Load(std::string_view scene);
  void Frames(int count);
  // Runs frames at the fixed step for `seconds` of real time.
  void Seconds(double seconds);
  // Presses the active, interactable button with that name; false with lastError set otherwise.
  bool Click(std::string_view name);
  const std::string& lastError() const { return lastError_; }
  // The window the UI is laid out at for Ui() and Tap(); 1280x720 unless set.
  void SetWindow(int width, int height) {
    width_ = width;
    height_ = height;
  }
  // The UI as a window of that size would draw it now.
  engine::UiFrame Ui() const;
  // A finger's tap at (x, y) window pixels, hit-tested and routed as a scenario's `tap` and a real click are.
  // The name of the object that took it, "" when nothing pressable did.
  std::string Tap(float x, float y);
  // An active object by name, or null.
  engine::GameObject* Find(std::string_view name) const { return world_->Find(name); }
  bool IsActive(std::string_view name) const { return world_->Find(name) != nullptr; }
  // The text of the label on the active object with that name ("" if none).
  std::string TextOf(std::string_view name) const;

 private:
  TempDir dataDir_;
  std::vector<std::string> openedUrls_;
  std::unique_ptr<engine::World> world_;
  std::string lastError_;
  int width_ = 1280;
  int height_ = 720;
  std::unique_ptr<engine::InputRouter> router_;
};

}  // namespace airtime::test
