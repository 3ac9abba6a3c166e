#pragma once
// The ad start-up gate: decides from the device, when its scene starts,
// whether the ad manager's object is switched on and whether banners,
// interstitials and rewarded ads may be requested ("PServicesDB").

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace airtime {

class PlayservicesChecker : public engine::Component {
 public:
  int32_t devceOperatingNu = 0;  // platform API level, 0 until woken or when unreadable
  engine::Handle<engine::GameObject> AdsManagerGO;
  bool serviceavlbl = false;  // the platform's app store is installed

  // Asks the platform whether the app store is installed and reads the API level.
  void Awake() override;
  // API 27 with 1024 MB or less: nothing; store app and 950 MB or more: ads on; else ads off.
  void Start() override;

  // Whether the platform can launch the package; a failing bridge is logged and reads false.
  bool IsAppInstalled(std::string_view packageName) const;
};

}  // namespace airtime
