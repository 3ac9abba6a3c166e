#pragma once
// Second cues for signals that would otherwise be told by colour alone: a
// clock that beats while it shows red, and a bar that writes its share as a
// number. About one player in twelve cannot tell red from green.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace airtime {

// On a clock label: while the label is red its text beats, larger once a second.
class ClockPulse : public engine::Component {
 public:
  float growth = 0.25f;  // share the font grows at the top of a beat

  void Start() override;
  void Update() override;
  // True while the clock beats (it shows red).
  bool beating() const { return beating_; }

 private:
  int baseSize_ = 0;
  float phase_ = 0;
  bool beating_ = false;
};

// On a label: shows the bar's fill as a whole number from 0 to 100.
class BarNumber : public engine::Component {
 public:
  engine::Handle<engine::Image> bar;
  // The label lies on the bar's fill: dark on a light fill (white on yellow cannot be read), white on the others.
  bool onFill = false;

  void Update() override;
};

// On a label over something in the world: it fades out as the camera nears, where the thing itself fills the view
// and the label would lie over the HUD's top row.
class NearFade : public engine::Component {
 public:
  float nearMetres = 32;  // hidden nearer than this
  float fadeMetres = 10;  // fully shown this much farther

  void Update() override;
};

}  // namespace airtime
