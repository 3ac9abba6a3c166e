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
#include "engine/services/ads_sdk.h"
#include "engine/services/analytics_platform.h"
#include "engine/services/consent_sdk.h"
#include "engine/store/progress_store.h"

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
};

}  // namespace airtime::test
