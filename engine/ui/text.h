#pragma once
// A text label: what it says, its colour and size. Shown when its object is
// active and the component enabled.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Text : public Component {
 public:
  std::string text;
  Color color = Color::White();
  int fontSize = 24;
};

}  // namespace engine
