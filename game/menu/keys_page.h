#pragma once
// The keys page: each riding action's key and gamepad button, each rebound by
// pressing its button and then the new key or button. What is bound is kept
// in the store ("Key" and "Pad" followed by the action, e.g. "KeyThrottle")
// and read back at every launch.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/input_state.h"
#include "engine/ui/text.h"

namespace airtime {

class KeysPage : public engine::Component {
 public:
  // The actions the page lists, in its order, with their captions and store key names.
  struct Action {
    engine::VehicleInput input;
    const char* caption;
    const char* storeName;  // "Throttle": "KeyThrottle", "PadThrottle"
  };
  static const std::array<Action, engine::kVehicleInputCount> kActions;

  // The labels of each row's two buttons, in kActions' order.
  std::array<engine::Handle<engine::Text>, engine::kVehicleInputCount> keyLabels;
  std::array<engine::Handle<engine::Text>, engine::kVehicleInputCount> padLabels;
  engine::Handle<engine::Text> message;

  // Applies the stored bindings over the defaults; a stored value that is no key or button is logged and skipped.
  static void LoadStoredBindings(engine::World& world);

  void Start() override;
  // The next key (or gamepad button) goes to row `row`; Escape cancels.
  void RebindKey(int row);
  void RebindPad(int row);
  // Every binding back to the defaults.
  void ResetDefaults();
  // The captions as bound now.
  void Refresh();

 private:
  void StopCapture();
  // Checks the row and shows it waiting for its key or button; the row's action, or none.
  std::optional<Action> StartWaiting(int row, engine::Handle<engine::Text>& label, std::string_view prompt,
                                     std::string_view message_text);
};

}  // namespace airtime
