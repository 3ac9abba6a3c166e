#pragma once
// A picture on screen; fill amount drives bars such as health.

#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Image : public Component {
 public:
  std::string sprite;  // picture id
  Color color = Color::White();
  // Whether the picture stops a press from reaching what lies beneath; off for effects drawn over play (a cracked
  // windscreen), which must not take the on-screen pads' presses.
  bool catchesPointer = true;

  float fillAmount() const { return fillAmount_; }
  // Clamped to [0, 1] as the widget draws it.
  void SetFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace engine
