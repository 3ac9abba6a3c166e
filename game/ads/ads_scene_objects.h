#pragma once
// Scene objects of the advertising subsystem, for the start scene's builder.

#include "engine/core/world.h"
#include "game/ads/ads_caller_manager.h"
#include "game/ads/playservices_checker.h"

namespace airtime {

// A root object "AdsCallerManager" holding the manager, with its hidden children
// "LoadingPanel" (the cover around a delayed interstitial) and "VideoNotAvailbleMSG"
// (pressing it hides it again), both wired to the manager's fields.
AdsCallerManager& BuildAdsCallerManager(engine::World& world);

// An object "PlayservicesChecker" holding the ad start-up gate for `adsManagerObject`.
PlayservicesChecker& BuildPlayservicesChecker(engine::World& world, engine::GameObject& adsManagerObject);

// The scene hooks of the one ad manager: each scene load hides "VideoNotAvailbleMSG", which belongs
// to the scene it was shown in, and ends the waiting delayed interstitial of the scene that goes.
// InstallGame adds it once per world.
void InstallAdsSceneHooks(engine::World& world);

}  // namespace airtime
