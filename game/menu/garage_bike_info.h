#pragma once
// The garage's card for the bike on show: its name and its figures (top
// speed, acceleration, grip) as bars, read from the settings its bike
// controller rides with; and the Paint button only on a bike the player owns.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/vehicles/bike_controller.h"

namespace airtime {

class MainMenuManager;

struct BikeFigure {
  std::string caption;
  float value = 0;  // in the unit below
  std::string unit;
};

// Top speed (km/h), acceleration (m/s²) and grip, in that order.
std::vector<BikeFigure> FiguresOf(const engine::BikeSettings& bike);

class GarageBikeInfo : public engine::Component {
 public:
  engine::Handle<MainMenuManager> menu;
  std::vector<std::string> names;           // per vehicle index
  std::vector<engine::BikeSettings> bikes;  // per vehicle index
  engine::Handle<engine::Text> nameLabel;
  std::vector<engine::Handle<engine::Image>> bars;                  // one per figure
  std::vector<engine::Handle<engine::Text>> values;                 // one per figure
  std::vector<engine::Handle<engine::GameObject>> ownedOnly;        // shown only on an owned bike
  std::vector<engine::Handle<engine::GameObject>> closedOnUnowned;  // closed when an unowned bike shows

  void Update() override;

 private:
  int shown_ = -1;
  bool owned_ = false;
};

}  // namespace airtime
