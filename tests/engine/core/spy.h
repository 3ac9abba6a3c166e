#pragma once
// A component that records every hook it receives into a shared journal.

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace airtime::test {

using Journal = std::vector<std::string>;

class Spy : public engine::Component {
 public:
  Spy(Journal* journal, std::string id) : journal_(journal), id_(std::move(id)) {}
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Log(paused ? "Pause" : "Resume"); }

 private:
  void Log(const char* hook) { journal_->push_back(id_ + "." + hook); }
  Journal* journal_;
  std::string id_;
};

// Only the entries for one spy, without its prefix.
inline Journal For(const Journal& j, const std::string& id) {
  Journal out;
  for (auto& e : j)
    if (e.rfind(id + ".", 0) == 0) out.push_back(e.substr(id.size() + 1));
  return out;
}

}  // namespace airtime::test
