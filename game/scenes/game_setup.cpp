#include "game/scenes/game_setup.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/services/games/games_service.h"
#include "engine/store/memory_store.h"
#include "engine/ui/material.h"
#include "game/ads/ads_scene_objects.h"
#include "game/art/sound_clips.h"
#include "game/derby/derby_mode_igm.h"
#include "game/menu/graphics_setting.h"
#include "game/menu/keys_page.h"
#include "game/progress/consent_answer.h"
#include "game/race/race_mode_igm.h"
#include "game/replay/run_recorder.h"
#include "game/scenes/run_probes.h"
#include "game/scenes/save_notice.h"
#include "game/scenes/scene_table.h"
#include "game/startup/start_scene_script.h"
#include "game/stunt/old_bike_flag.h"

namespace airtime {

void InstallGame(engine::World& world, GameConfig config) {
  if (!config.store) config.store = std::make_unique<engine::MemoryStore>();
  world.AddService<engine::ProgressStore>(std::move(config.store));
  engine::UrlOpener opener = config.urlOpener ? config.urlOpener : [](const std::string& url) {
    engine::LogInfo("Would open {} (no browser in this run)", url);
    return true;
  };
  world.AddService(std::make_unique<engine::Device>(config.device, opener));
  if (!config.dataDir.empty())
    world.AddService(std::make_unique<engine::EventAnalytics>(config.dataDir, config.analyticsMode));
  world.AddService(std::make_unique<engine::AudioListenerState>());
  world.AddService(std::make_unique<OldBikeFlag>());
  world.AddService(std::make_unique<engine::AudioSourceList>());
  art::RegisterGameSounds(world.AddService(std::make_unique<engine::ClipLibrary>()));
  if (config.audio.output != engine::AudioOutput::kNone || !config.audio.silentReason.empty())
    engine::AudioMixer::Install(world, std::move(config.audio));
  world.AddService(std::make_unique<engine::RenderSettings>());
  ApplyGraphics(world, StoredGraphics(*world.GetService<engine::ProgressStore>()));
  ApplyUiScale(world, StoredUiScale(*world.GetService<engine::ProgressStore>()));
  KeysPage::LoadStoredBindings(world);
  world.AddService(std::make_unique<engine::MaterialLibrary>());
  if (config.ads.dataDir.empty()) config.ads.dataDir = config.dataDir;
  engine::InstallAdsSdk(world, config.ads);
  if (config.consent.dataDir.empty()) config.consent.dataDir = config.dataDir;
  if (config.consent.privacyPolicyUrl.empty()) config.consent.privacyPolicyUrl = kPrivacyPolicyUrl;
  engine::InstallConsentSdk(world, config.consent);
  MirrorConsentFormAnswers(world);
  InstallAdsSceneHooks(world);
  engine::InstallAnalyticsPlatform(world, config.analytics);
  world.AddService(
      std::make_unique<engine::GamesService>(world, engine::GamesServiceConfig{config.gamesSignedIn, config.dataDir}));
  world.AddService(std::make_unique<SaveNotice>(world));
  RegisterScenes(world);
  RunRecorder::Install(world, config.dataDir);
  WatchRuns(world);
}

bool PlayUnderway(engine::World& world) {
  if (const auto* race = world.FindObjectOfType<RaceModeIGM>()) return race->released();
  if (const auto* derby = world.FindObjectOfType<DerbyModeIGM>()) return derby->startGame();
  return true;
}

}  // namespace airtime
