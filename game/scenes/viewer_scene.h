#pragma once
// The replay viewer's scene ("ReplayViewer"): the replay named by the world's ReplayToWatch, ridden in a
// world of its own and shown under the viewer's timeline and controls.

#include <memory>

#include "engine/core/world.h"
#include "game/replay/replay_file.h"

namespace airtime {

inline constexpr int kReplayViewerIndex = 8;
inline constexpr const char* kReplayViewerName = "ReplayViewer";

void RegisterViewerScene(engine::World& world);

// What the viewer plays when it next loads.
void SetReplayToWatch(engine::World& world, Replay replay);
// Opens the viewer on `replay` at the end of this frame; leaving it goes back to the menu, onto the Replays page
// when it was opened from there.
void WatchReplay(engine::World& world, Replay replay, bool fromReplaysPage = false);
// Whether the menu now loading should open on the Replays page (asked once).
bool TakeReturnToReplays(engine::World& world);

// Starts the replay's level (its scene, its level number) for the player to race it, with it as the ghost.
void RaceReplayLevel(engine::World& world, const Replay& replay);

// The next run of the level just ridden races it as the ghost (from a result panel).
void RaceLastRunAgain(engine::World& world);

// A fresh world with the game installed, as `game` has it (its device, a copy of its progress that keeps
// nothing), set for the replay (its seed, step rate, vehicle and level) and its scene loaded; null when this
// build has no such scene.
std::unique_ptr<engine::World> MakeReplayWorld(const engine::World& game, const Replay& replay);

}  // namespace airtime
