/*
 * Turns two device facts, an installed store app and enough memory, into one decision applied
 * twice: to the active state of the ad manager's object and to the stored kPServicesDB flag. Start
 * reads the fields that Awake fills, so Awake has to run first.
 */
#include "game/ads/playservices_checker.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/store/progress_store.h"
#include "game/progress/progress_keys.h"

namespace airtime {

namespace {
constexpr std::string_view kAppStorePackage = "com.android.vending";
constexpr int kOldApiLevel = 27;
constexpr int kOldApiMemoryLimitMb = 1024;
constexpr int kMinimumMemoryMb = 950;
}  // namespace

void PlayservicesChecker::Awake() {
  serviceavlbl = IsAppInstalled(kAppStorePackage);
  if (const engine::Device* device = world().GetService<engine::Device>()) devceOperatingNu = device->ApiLevel();
}

void PlayservicesChecker::Start() {
  const engine::Device* device = world().GetService<engine::Device>();
  engine::ProgressStore* store = world().GetService<engine::ProgressStore>();
  if (!device || !store) {
    engine::LogError("PlayservicesChecker: this world has no {}; the ad gate decides nothing",
                     device ? "progress store" : "device");
    return;
  }
  const int memoryMb = device->Profile().systemMemoryMb;
  // Leaves the manager's state and the stored flag as they were. API 27 with 1024 MB stops here;
  // with 1025 MB it goes on to the normal test.
  if (devceOperatingNu == kOldApiLevel && memoryMb <= kOldApiMemoryLimitMb) return;
  const bool adsOn = serviceavlbl && memoryMb >= kMinimumMemoryMb;
  if (engine::GameObject* manager = AdsManagerGO.Get()) manager->SetActive(adsOn);
  // The flag is inverted, 0 for ads on, and is written even when AdsManagerGO is empty.
  store->SetInt(kPServicesDB, adsOn ? 0 : 1);
}

bool PlayservicesChecker::IsAppInstalled(std::string_view packageName) const {
  const engine::Device* device = world().GetService<engine::Device>();
  if (!device) {
    engine::LogError("PlayservicesChecker: cannot ask the platform whether '{}' is installed: no device service",
                     packageName);
    return false;
  }
  return device->IsAppInstalled(packageName);
}

}  // namespace airtime
