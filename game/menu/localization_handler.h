#pragma once
// A label that takes its text from the device's system language each time
// its object becomes active.

#include <string>

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace airtime {

class LocalizationHandler : public engine::Component {
 public:
  static constexpr const char* kFallbackText = "defaulkt";

  engine::Handle<engine::Text> displayMsg;
  std::string english;
  std::string french;
  std::string german;
  std::string Spanish;
  std::string portuguese;
  std::string turkish;
  std::string chinese;
  std::string japanese;
  std::string arabic;

  // Fills displayMsg by the system language; "defaulkt" for a language it has no text for.
  void OnEnable() override;
};

}  // namespace airtime
