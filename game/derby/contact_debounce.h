#pragma once
// Tells a new contact from the same contact flickering. Two bodies pushing
// on each other part and touch again within a step or two; the physics
// reports each touch as new, which would turn one shove into a row of hits.
// A touch within kRejoinSeconds of the same body's last parting continues it.

#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace airtime {

class ContactDebounce {
 public:
  static constexpr double kRejoinSeconds = 0.8;

  // True when a contact with `other` starting at `now` is a new one.
  bool Begins(const engine::Handle<engine::GameObject>& other, double now) {
    for (auto& [body, parted] : parted_)
      if (body == other) return now - parted > kRejoinSeconds;
    return true;
  }
  void Ends(const engine::Handle<engine::GameObject>& other, double now) {
    std::erase_if(parted_, [](const auto& entry) { return !entry.first; });
    for (auto& [body, parted] : parted_)
      if (body == other) {
        parted = now;
        return;
      }
    parted_.emplace_back(other, now);
  }

 private:
  std::vector<std::pair<engine::Handle<engine::GameObject>, double>> parted_;
};

}  // namespace airtime
