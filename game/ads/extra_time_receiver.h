#pragma once
// Implemented by the level managers that offer a video for time: a rewarded
// video watched after a time-up gives the level extra time. The ad manager finds it among the live
// objects when the reward arrives; with no stunt level loaded nothing is called.

namespace airtime {

class ExtraTimeReceiver {
 public:
  virtual ~ExtraTimeReceiver() = default;
  // Gives the running level its extra time.
  virtual void GiveExtraTime() = 0;
  // Tells the player, in the level's own panel, that no video can be played now.
  virtual void NoVideoAvailable() = 0;
};

}  // namespace airtime
