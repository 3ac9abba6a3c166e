#include "game/menu/garage_bike_info.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/progress_store.h"
#include "game/menu/main_menu_manager.h"
#include "game/progress/progress_rules.h"

namespace airtime {

std::vector<BikeFigure> FiguresOf(const engine::BikeSettings& bike) {
  return {{"Top speed", bike.maxSpeed * 3.6f, "km/h"},
          {"Acceleration", bike.engineAcceleration, "m/s²"},
          {"Grip", bike.tyreGrip, ""}};
}

void GarageBikeInfo::Update() {
  MainMenuManager* m = menu.Get();
  if (!m) return;
  const int index = m->currentVehicle;
  const auto* store = world().GetService<engine::ProgressStore>();
  const bool owned = store && index >= 0 && IsVehicleOwned(*store, index);
  if (owned != owned_ || index != shown_) {
    for (auto& o : ownedOnly) engine::SetActive(o, owned);
    if (!owned)
      for (auto& o : closedOnUnowned) engine::SetActive(o, false);
  }
  owned_ = owned;
  if (index == shown_) return;
  shown_ = index;
  if (index < 0 || static_cast<size_t>(index) >= bikes.size()) {
    engine::LogError("GarageBikeInfo: vehicle {} has no figures (there are {})", index, bikes.size());
    return;
  }
  if (nameLabel && static_cast<size_t>(index) < names.size()) nameLabel->text = names[static_cast<size_t>(index)];
  // Each bar is the bike's share of the best figure in the garage, so the bikes compare at a glance.
  const std::vector<BikeFigure> figures = FiguresOf(bikes[static_cast<size_t>(index)]);
  for (size_t f = 0; f < figures.size(); ++f) {
    float best = 0;
    for (const auto& b : bikes) best = std::max(best, FiguresOf(b)[f].value);
    if (f < bars.size() && bars[f]) bars[f]->SetFillAmount(best > 0 ? figures[f].value / best : 0);
    if (f < values.size() && values[f])
      values[f]->text = fmt::format("{} {:.{}f}{}{}", figures[f].caption, figures[f].value, f == 0 ? 0 : 1,
                                    figures[f].unit.empty() ? "" : " ", figures[f].unit);
  }
}

}  // namespace airtime
