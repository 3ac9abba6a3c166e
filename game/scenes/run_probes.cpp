#include "game/scenes/run_probes.h"

#include "engine/core/game_object.h"
#include "game/progress/progress_keys.h"
#include "game/race/player_race_script.h"
#include "game/race/race_mode_igm.h"
#include "game/replay/run_recorder.h"
#include "game/scenes/race_scene.h"
#include "game/scenes/stunt_scenes.h"
#include "game/stunt/ingame_manager.h"
#include "game/stunt/player_script.h"

namespace airtime {
namespace {

bool Up(const engine::Handle<engine::GameObject>& panel) { return panel && panel->activeInHierarchy(); }

// The scene's manager, looked for once a scene rather than at every step.
template <class Manager>
Manager* Find(engine::World& world, engine::Handle<Manager>& cache) {
  if (!cache) cache = world.FindObjectOfType<Manager>();
  return cache.Get();
}

RunProbe StuntProbe(engine::World& world, engine::Handle<IngameManager>& cache) {
  RunProbe p;
  IngameManager* m = Find(world, cache);
  if (!m) return p;
  p.rider = m->Player.Get();
  p.level = m->currentLevel;
  if (p.rider)
    if (auto* rider = p.rider->GetComponent<PlayerScript>()) p.checkpoints = rider->counter;
  if (m->GameFinished)
    p.result = ReplayResult::kFinished;
  else if (Up(m->MissionFailPanel))
    p.result = ReplayResult::kFailed;
  return p;
}

RunProbe RaceProbe(engine::World& world, engine::Handle<RaceModeIGM>& cache) {
  RunProbe p;
  RaceModeIGM* m = Find(world, cache);
  if (!m) return p;
  p.rider = m->Player.Get();
  p.level = m->currentLevel;
  if (p.rider)
    if (auto* rider = p.rider->GetComponent<PlayerRaceScript>()) p.checkpoints = rider->counter;
  // Beaten to the line or out of time: the fail panel; first over it: the race is won.
  if (Up(m->MissionFailPanel))
    p.result = ReplayResult::kFailed;
  else if (m->GameFinished)
    p.result = ReplayResult::kFinished;
  return p;
}

}  // namespace

void WatchRuns(engine::World& world) {
  RunRecorder* recorder = RunRecorder::Of(world);
  if (!recorder) return;
  auto stunt = [cache = engine::Handle<IngameManager>()](engine::World& w) mutable { return StuntProbe(w, cache); };
  recorder->Watch(kCareerSceneName, stunt, true);
  recorder->Watch(kRacingSetSceneName, stunt, true);
  recorder->Watch(kFreeModeSceneName, stunt, false);
  recorder->Watch(
      kRaceSceneName, [cache = engine::Handle<RaceModeIGM>()](engine::World& w) mutable { return RaceProbe(w, cache); },
      true);
}

}  // namespace airtime

namespace airtime {

std::string_view RunLevelKey(std::string_view scene) {
  if (scene == kCareerSceneName || scene == kRaceSceneName) return kCurrentLevel;
  if (scene == kRacingSetSceneName) return kCurrentLevelRacingNew;
  return {};
}

}  // namespace airtime
