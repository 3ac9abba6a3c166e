#pragma once
// A pressable widget bound to operations (the scene's button wiring).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Button : public Component {
 public:
  bool interactable = true;

  void AddListener(std::function<void()> onClick) { onClick_.push_back(std::move(onClick)); }
  void RemoveAllListeners() { onClick_.clear(); }
  // Whether a press would do anything right now.
  bool CanPress() const { return interactable && isActiveAndEnabled(); }
  // Runs the bound operations; false (nothing run) if the button cannot be pressed.
  bool Press();

 private:
  std::vector<std::function<void()>> onClick_;
};

// Presses the first active, interactable button on an object called `name`.
// On failure returns false and says why in `error`.
bool PressButton(World& world, std::string_view name, std::string* error = nullptr);

}  // namespace engine
