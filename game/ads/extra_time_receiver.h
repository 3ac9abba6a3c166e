#pragma once
// Implemented by the stunt level manager: a rewarded video watched after a
// time-up gives the level extra time. The ad manager finds it among the live
// objects when the reward arrives; with no stunt level loaded nothing is called.

namespace airtime {

class ExtraTimeReceiver {
 public:
  virtual ~ExtraTimeReceiver() = default;
  // Gives the running level its extra time.
  virtual void GiveExtraTime() = 0;
};

}  // namespace airtime
