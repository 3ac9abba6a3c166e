#pragma once
// Whether the rider rides on without the bike the career level asks for (the
// upgrade could not be paid): the "oldbike" zones then offer the bike instead
// of respawning, and the flips and jump signs stay quiet. Written only by
// LevelsHandlerNew's check at a career level's start; read by the rider and
// the jump sign. It belongs to the game's world for the whole process: kept
// across scene loads (a scene without the check reads the last answer), gone
// with the process, never stored.

namespace engine {
class World;
}

namespace airtime {

struct OldBikeFlag {
  bool showOldBike = false;

  // The world's flag; InstallGame puts it there, a bare world gets one on first use.
  static OldBikeFlag& Of(engine::World& world);
};

}  // namespace airtime
