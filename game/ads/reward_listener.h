#pragma once
// Implemented by the main menu manager: the garage's side of a video watched
// for 2000 coins. The ad manager finds it among the live objects when the
// reward arrives; with no menu loaded nothing is called.

namespace airtime {

class RewardListener {
 public:
  virtual ~RewardListener() = default;
  // Shows the new coin balance.
  virtual void UpdatePoints() = 0;
  // Completes the purchase that waited for the coins.
  virtual void checkVehicleAfterRewardedVideo() = 0;
};

}  // namespace airtime
