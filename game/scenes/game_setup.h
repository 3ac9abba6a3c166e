#pragma once
// Puts the game into a world: its services and the build's scenes. The
// executable and the scene tests both start a game through here.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/audio/audio_mixer.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/analytics_platform.h"
#include "engine/services/consent_sdk.h"
#include "engine/services/event_analytics.h"
#include "engine/store/progress_store.h"
#include "game/progress/world_services.h"

namespace airtime {

struct GameConfig {
  engine::DeviceProfile device = engine::DeviceProfile::Default();
  // Null: an in-memory store (tests).
  std::unique_ptr<engine::ProgressStore> store;
  // Where analytics events and other files go; empty keeps them in memory only.
  std::filesystem::path dataDir;
  engine::EventAnalytics::Mode analyticsMode = engine::EventAnalytics::Mode::Normal;
  // Null: addresses are only logged (tests); the executable opens them with xdg-open.
  engine::UrlOpener urlOpener;
  // How the ads stand-in answers; its requests are recorded in dataDir.
  engine::AdsSdkConfig ads;
  // The consent SDK's status and failures; its answer is kept in dataDir.
  engine::ConsentSdkConfig consent;
  // The games-service platform's region and failures.
  engine::AnalyticsPlatformConfig analytics;
  // Whether the games-service stand-in signs the player in.
  bool gamesSignedIn = true;
  // Where the sound goes; no mixer by default (tests install a loopback one themselves).
  engine::AudioMixerOptions audio;
};

// Installs the services every scene relies on and registers every scene and template.
void InstallGame(engine::World& world, GameConfig config);

// Whether the scene in play is under way: a race once the lights let the
// riders go, a derby once its countdown is over, any other scene at once.
bool PlayUnderway(engine::World& world);

}  // namespace airtime
