#pragma once
// Animation state as game code drives it: bool parameters and the state
// last asked for. The renderer reads it; the game never waits on it.

#include <map>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {

class Animator : public Component {
 public:
  void SetBool(std::string_view parameter, bool value) { bools_[std::string(parameter)] = value; }
  bool GetBool(std::string_view parameter) const {
    auto it = bools_.find(std::string(parameter));
    return it != bools_.end() && it->second;
  }
  void Play(std::string state) { currentState_ = std::move(state); }
  const std::string& currentState() const { return currentState_; }
  const std::map<std::string, bool>& bools() const { return bools_; }

 private:
  std::map<std::string, bool> bools_;
  std::string currentState_;
};

}  // namespace engine
