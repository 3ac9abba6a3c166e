// The game's sounds: the clips themselves, the scenes' sources, and what a
// player hears in the scenes, mixed on the loopback device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicles/bike_controller.h"
#include "engine/vehicles/vehicle_builder.h"
#include "game/art/sound_bike_effects.h"
#include "game/art/sound_car_effects.h"
#include "game/art/sound_clips.h"
#include "game/art/sound_cues.h"
#include "tests/engine/vehicles/test_course.h"
#include "tests/engine/vehicles/vehicle_world.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

// Output rate in sample frames a second, shared by every loopback mixer here and by the time
// arithmetic in Crossings.
constexpr int kRate = 48000;
// 48000 / 60 = 800 sample frames, the sound of one game frame at 60 frames a second. The tests
// read Render's result as interleaved left and right, so this asks for 1600 floats.
constexpr int kFrame = kRate / 60;

// Root mean square over the values of both channels together. It serves as the loudness measure;
// an empty buffer gives 0 instead of a division by zero.
double Rms(const std::vector<float>& stereo) {
  double sum = 0;
  for (float x : stereo) sum += x * x;
  return stereo.empty() ? 0 : std::sqrt(sum / stereo.size());
}

// Sign changes a second, left channel.
double Crossings(const std::vector<float>& stereo) {
  // Starts at the second left sample so that i - 2 stays in the buffer. Zero counts as positive,
  // so pure silence has no crossings.
  int n = 0;
  for (size_t i = 2; i < stereo.size(); i += 2) n += (stereo[i] >= 0) != (stereo[i - 2] >= 0);
  return n / (stereo.size() / 2.0 / kRate);
}

// A game with the loopback mixer; each frame mixes its own sound.
class HeardGame {
 public:
  // `keys` reach the game through its options, so they are in place before a test loads a scene.
  // The mixer is installed into the finished world, also ahead of that load.
  explicit HeardGame(std::vector<std::pair<std::string, int32_t>> keys = {}) {
    SceneTestOptions options;
    options.keys = std::move(keys);
    game = std::make_unique<SceneTestContext>(std::move(options));
    mixer = &engine::AudioMixer::Install(game->world(), engine::AudioMixerOptions::Loopback(kRate));
  }
  // Runs `seconds` of frames; what they sounded like.
  std::vector<float> Listen(double seconds) {
    std::vector<float> out;
    // Adding 0.5 rounds to the nearest frame count. Without it, 1.0 / 60 * 60 could land just
    // under 1 and be cut to no frames at all.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      // The game advances first and is mixed second, so each block carries the sources as that
      // frame left them.
      game->Frames(1);
      std::vector<float> f = mixer->Render(kFrame);
      out.insert(out.end(), f.begin(), f.end());
    }
    return out;
  }
  // Owns the world the mixer was installed in; `mixer` below is a borrowed pointer, to be used
  // only while this lives.
  std::unique_ptr<SceneTestContext> game;
  engine::AudioMixer* mixer = nullptr;
};

// Checks each clip's raw samples without a mixer. The peak bounds catch a clip that came out
// nearly silent as well as one that would exceed full scale.
TEST(GameSounds, EveryClipIsMadeAudibleAndInRange) {
  for (const auto& info : art::GameSoundClips()) {
    SCOPED_TRACE(std::string(info.name));
    const engine::AudioClip clip = art::MakeSoundClip(info.name);
    ASSERT_FALSE(clip.samples.empty());
    float peak = 0;
    for (float x : clip.samples) {
      ASSERT_TRUE(std::isfinite(x));
      peak = std::max(peak, std::abs(x));
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_LT(clip.Seconds(), 20.0f);
    if (!info.loop) {  // a one-shot fades out rather than stopping dead
      const size_t n = clip.samples.size();
      // Looks at the last eight samples. The subtraction is unsigned, so a one-shot must have at
      // least eight.
      for (size_t i = n - 8; i < n; ++i) EXPECT_LT(std::abs(clip.samples[i]), 0.02f) << "sample " << i;
    }
  }
  // An unknown name gives an empty clip, not an exception.
  EXPECT_TRUE(art::MakeSoundClip("no_such_clip").samples.empty());
}

// Plays each loop past its end and compares the sample-to-sample steps around the seam with those
// inside the clip.
TEST(GameSounds, LoopsHaveNoClickAtTheSeam) {
  for (const auto& info : art::GameSoundClips()) {
    if (!info.loop) continue;
    SCOPED_TRACE(std::string(info.name));
    // A fresh world for each clip keeps the previous loop out of the mix.
    engine::World world;
    engine::AudioMixer& mixer = engine::AudioMixer::Install(world, engine::AudioMixerOptions::Loopback(kRate));
    const engine::AudioClip clip = art::MakeSoundClip(info.name);
    world.GetService<engine::ClipLibrary>()->Add("loop", clip);
    auto& s = world.CreateObject("Loop").AddComponent<engine::AudioSource>();
    s.clip = "loop";
    s.loop = true;
    s.Play();
    world.Step();
    const long n = static_cast<long>(clip.samples.size());
    // One full pass plus 800 frames of the next. The indexing below takes one clip sample as one
    // output frame, so frame n is the first of the second pass.
    const std::vector<float> out = mixer.Render(static_cast<int>(n + kFrame));
    // Size of the step into frame i on the left channel; i must be at least 1.
    auto jump = [&](long i) { return std::abs(out[2 * i] - out[2 * (i - 1)]); };
    double sum = 0, largest = 0;
    for (long i = 1; i < n; ++i) {
      sum += jump(i) * jump(i);
      largest = std::max<double>(largest, jump(i));
    }
    // The root mean square step over the first pass. The step across the seam itself, jump(n), is
    // in neither `sum` nor `largest`, so a click there cannot raise its own limit.
    const double typical = std::sqrt(sum / (n - 1));
    for (long i = n - 4; i <= n + 4; ++i) {
      // The limit adapts to the clip: with a typical step of 0.01 and a largest of 0.1 it is
      // max(0.04, 0.05) = 0.05. The second term leaves room for clips that have sharp steps of
      // their own.
      EXPECT_LE(jump(i), std::max(4 * typical, 0.5 * largest)) << "at " << i - n << " from the seam";
    }
    // The loop goes on: the second pass is the first again.
    EXPECT_NEAR(out[2 * (n + 100)], out[2 * 100], 1e-3);
  }
}

// The clips the scenes and templates name exist; race and derby come in here as they are registered.
TEST(GameSounds, EverySourceInEveryScenePlaysAKnownClip) {
  SceneTestContext game;
  engine::World& world = game.world();
  auto* library = world.GetService<engine::ClipLibrary>();
  ASSERT_NE(library, nullptr);
  // Collects clip names over all scenes and templates, for the reverse check at the end.
  std::set<std::string> heard;
  auto check = [&](const std::string& where) {
    for (engine::AudioSource* s : world.FindObjectsOfType<engine::AudioSource>(true)) {
      EXPECT_TRUE(library->Has(s->clip)) << where << ": '" << s->gameObject().name() << "' plays \"" << s->clip << "\"";
      heard.insert(s->clip);
    }
  };
  for (const auto& scene : world.scenes().scenes()) {
    ASSERT_TRUE(game.Load(scene.name));
    check("scene " + scene.name);
  }
  for (const std::string& name : world.templates().Names()) {
    // Instances stay in the last scene loaded, so later checks visit the earlier ones again; a
    // failure may thus be reported under several template names.
    world.Instantiate(name, {}, {});
    check("template " + name);
  }
  // These clips must be used by at least one source. The list is a lower bound: a clip missing
  // from it may still be in use.
  for (const char* clip :
       {"music_menu", "music_stunt", "click", "back", "engine_idle", "skid", "coin", "fanfare", "music_race",
        "race_light_beep", "music_derby", "car_engine", "derby_impact", "scrape", "fire"})
    EXPECT_TRUE(heard.count(clip)) << clip << " is in no scene";
}

// "SoundControl" 0 silences music and buttons, 1 plays the music; both in the menu and in a mode.
TEST(GameSounds, SoundControlSilencesMusicAndButtons) {
  struct Case {
    const char* scene;
    const char* button;  // one bound to a click sound, or ""
  };
  for (const Case& c :
       {Case{"MainMenu", "SettingsBtn"}, Case{"StuntCareer", ""}, Case{"SecondMode", ""}, Case{"DerbyMode", ""}}) {
    for (int on : {0, 1}) {
      SCOPED_TRACE(std::string(c.scene) + " SoundControl " + std::to_string(on));
      // A new game for each case, with the setting given before the scene loads. No state carries
      // over from the case before.
      HeardGame g({{"SoundControl", on}, {"FirstTime", 1}, {"CurrentLevel", 1}});
      ASSERT_TRUE(g.game->Load(c.scene));
      g.Listen(0.2);
      for (auto* s : g.game->world().FindObjectsOfType<engine::AudioSource>(true)) {  // only music and buttons here
        const std::string& n = s->gameObject().name();
        // Everything but the music and the two button sounds is muted, so that engines and effects
        // cannot hide the result and the silent case can demand exactly 0.
        s->mute = n != "BackGroundMusic" && n != "ButtonClickSound" && n != "ButtonBackSound";
      }
      // Only the menu case presses a button; the other three are judged by their music alone.
      if (*c.button) g.game->Click(c.button);
      g.Listen(1.0 / 60);  // a volume change fades over one frame
      // Half a second, 30 frames, measured after the fade has been thrown away. A leftover of the
      // fade would break the comparison with exactly 0.
      const double level = Rms(g.Listen(0.5));
      if (on)
        EXPECT_GT(level, 0.01);
      else
        EXPECT_EQ(level, 0.0);
    }
  }
}

// Compares one second of idling with one second at full throttle in the same game. The music is
// switched off, since its notes would count in both measures.
TEST(GameSounds, ThrottleRaisesTheEngineNotesPitchAndLevel) {
  HeardGame g({{"SoundControl", 0}, {"FirstTime", 1}, {"CurrentLevel", 1}});
  ASSERT_TRUE(g.game->Load("StuntCareer"));
  // The first second is dropped, so the idle sample does not include the start of the scene.
  g.Listen(1.0);
  const std::vector<float> idle = g.Listen(1.0);
  g.game->world().input().Set(engine::VehicleInput::kThrottle, true);
  // Gives the engine 1.5 s to rev up before the second sample is taken.
  g.Listen(1.5);
  const std::vector<float> revving = g.Listen(1.0);
  EXPECT_GT(Rms(idle), 0.005) << "the idle engine is heard";
  EXPECT_GT(Rms(revving), Rms(idle) * 1.3);
  // Sign changes stand in for pitch, and a ratio is used so that the test does not depend on the
  // engine clip's own note.
  EXPECT_GT(Crossings(revving), Crossings(idle) * 1.3);
}

// The bike's effects, read from the ride alone.
struct EffectsRig {
  VehicleWorld v;
  engine::GameObject& bike;
  art::BikeSoundEffects& fx;
  explicit EffectsRig(engine::Vec3 start = {0, 0.05f, 0})
      : bike(engine::BuildBike(v.world, "Bike", start, {}, {})), fx(art::AddBikeSounds(v.world, bike)) {
    AddFloor(v.world, {0, 0, 100}, 400);
  }
  engine::BikeController& controller() { return *bike.GetComponent<engine::BikeController>(); }
};

TEST(BikeSoundEffects, LandingThumpGrowsWithTheFall) {
  auto thump = [](float height) {
    EffectsRig rig({0, height, 0});
    std::vector<float> shots;
    rig.v.Run(3.0f, [&] {
      // Gathers the volumes as the run goes on, so that front() is the first touchdown and not a
      // later bounce.
      for (float s : rig.fx.landing->TakeOneShots()) shots.push_back(s);
    });
    return shots;
  };
  const auto small = thump(0.05f);
  const auto medium = thump(1.5f);
  const auto big = thump(6.0f);
  EXPECT_TRUE(small.empty()) << "standing still is no landing";
  ASSERT_FALSE(medium.empty());
  ASSERT_FALSE(big.empty());
  // 6 m is four times 1.5 m, and impact speed grows with the root of the height, so the bike lands
  // about twice as fast. The thump must be more than 1.5 times as loud.
  EXPECT_GT(big.front(), medium.front() * 1.5f);
}

TEST(BikeSoundEffects, HardBrakingAtSpeedSkidsCoastingDoesNot) {
  EffectsRig rig;
  rig.v.world.input().Set(engine::VehicleInput::kThrottle, true);
  rig.v.Run(3.0f);
  EXPECT_FALSE(rig.fx.skid->isPlaying()) << "pulling away straight";
  rig.v.world.input().Set(engine::VehicleInput::kThrottle, false);
  rig.v.world.input().Set(engine::VehicleInput::kBrake, true);
  // Short on purpose: after 0.3 s of braking the bike must still be moving fast enough to skid.
  rig.v.Run(0.3f);
  EXPECT_TRUE(rig.fx.skid->isPlaying());
  EXPECT_GT(rig.fx.skid->volume, 0.4f);
  rig.v.Run(4.0f);  // stopped (and backing up slowly)
  EXPECT_FALSE(rig.fx.skid->isPlaying());
}

TEST(BikeSoundEffects, CrashAndZonesPlayTheirSounds) {
  EffectsRig rig;
  rig.v.Run(0.2f);
  // The flag is set by hand, with no real accident; the effect has to notice it during the next
  // 0.1 s.
  rig.controller().crash = true;
  rig.v.Run(0.1f);
  EXPECT_TRUE(rig.fx.crash->isPlaying());

  engine::GameObject& zone = rig.v.world.CreateObject("Zone");
  auto& collider = zone.AddComponent<engine::RigidBody>();
  for (const char* tag : {"flip", "flip3", "finish", "collider"}) {
    SCOPED_TRACE(tag);
    // Both sounds are stopped before each tag, or the whoosh from "flip" could still be playing
    // when "finish" is checked.
    rig.fx.whoosh->Stop();
    rig.fx.finish->Stop();
    zone.SetTag(tag);
    // Called directly, without a physics step. The zone's tag is changed on the object that owns
    // the collider passed in.
    rig.fx.OnTriggerEnter(collider);
    const std::string t = tag;
    // The prefix covers "flip" and "flip3"; "collider" must start neither sound.
    EXPECT_EQ(rig.fx.whoosh->isPlaying(), t.starts_with("flip"));
    EXPECT_EQ(rig.fx.finish->isPlaying(), t == "finish");
  }
}

TEST(SoundCues, ChimeOnEveryRiseOfTheCountAndPanelStingOnEveryShow) {
  engine::World world;
  engine::GameObject& owner = world.CreateObject("Rider");
  int count = 3;
  // The chime reads the count through this callback, which refers to the local variable, so
  // assigning `count` is all the test does to change it.
  art::CountChime& chime = art::AddCountChime(world, owner, "checkpoint", [&] { return count; });
  world.Step();
  EXPECT_FALSE(chime.chime->isPlaying()) << "the count it starts with is no checkpoint";
  // From 3 the steps are 3 to 4 (chime), 4 to 4 (none), 4 to 2 (none) and 2 to 5 (chime).
  for (int next : {4, 4, 2, 5}) {
    chime.chime->Stop();
    // Worked out before `count` is overwritten; afterwards the comparison would be with itself.
    const bool rises = next > count;
    count = next;
    world.Step();
    EXPECT_EQ(chime.chime->isPlaying(), rises) << "count " << next;
  }

  engine::GameObject& panel = world.CreateObject("MissionCompletePanel");
  // Hidden before the sound is added, so that adding it does not count as a show.
  panel.SetActive(false);
  engine::AudioSource& sting = art::AddShowSound(panel, "fanfare");
  EXPECT_FALSE(sting.isPlaying());
  for (int show = 0; show < 2; ++show) {
    panel.SetActive(true);
    // Checked without a world step: the sting has to start inside SetActive itself.
    EXPECT_TRUE(sting.isPlaying());
    panel.SetActive(false);
  }
}

TEST(CarSoundEffects, ImpactScrapeEngineAndFireFollowTheCar) {
  VehicleWorld v;
  AddFloor(v.world, {0, 0, 50}, 300);
  engine::GameObject& car = engine::BuildCar(v.world, "Car", {0, 0.1f, 0}, {}, {});
  // This source, the impact source and the fire object are placed under the car before
  // AddCarSounds runs, because that call sets up what it finds there.
  auto& engineNote = v.world.CreateObject("EngineSound", &car).AddComponent<engine::AudioSource>();
  engineNote.clip = "car_engine";
  auto& impact = v.world.CreateObject("ImpactSound", &car).AddComponent<engine::AudioSource>();
  impact.clip = "derby_impact";
  engine::GameObject& fire = v.world.CreateObject("fireSmoke", &car);
  fire.SetActive(false);
  art::CarSoundEffects& fx = art::AddCarSounds(v.world, car);
  EXPECT_TRUE(engineNote.spatial && impact.spatial);

  // Feeds the effect a handmade collision and returns a copy of the volume it set. Each hit in a
  // comparison therefore keeps its own value.
  auto hit = [&](engine::Vec3 closing) {
    engine::Collision c;
    c.tag = "AICar";
    c.relativeVelocity = closing;
    fx.OnCollisionEnter(c);
    return impact.volume;
  };
  EXPECT_LT(hit({0, 0, 3}), hit({0, 0, 12}));
  // A violent hit must reach full volume exactly, and not go beyond it.
  EXPECT_EQ(hit({0, 0, 40}), 1.0f);

  // Reports a lasting contact on each step of the run. The contact normal is the x axis, so a
  // velocity along x presses the cars together and one along z slides them past each other.
  auto slideFor = [&](std::string tag, engine::Vec3 velocity, float seconds) {
    v.Run(seconds, [&] {
      engine::Collision c;
      c.tag = tag;
      c.relativeVelocity = velocity;
      c.contacts.push_back({{}, {1, 0, 0}, 0});
      fx.OnCollisionStay(c);
    });
  };
  slideFor("AICar", {8, 0, 0}, 0.5f);  // head-on push: no sliding
  EXPECT_FALSE(fx.scrape->isPlaying());
  // The same 8 m/s as before, now wholly along the surface, so only the direction explains the
  // difference.
  slideFor("AICar", {0, 0, 8}, 0.5f);
  EXPECT_TRUE(fx.scrape->isPlaying());
  EXPECT_GT(fx.scrape->volume, 0.5f);
  // No contact is reported during this run, so the effect has to end the scrape by itself.
  v.Run(0.5f);  // apart again
  EXPECT_FALSE(fx.scrape->isPlaying());
  slideFor("Untagged", {0, 0, 8}, 0.5f);  // tyres along the ground
  EXPECT_FALSE(fx.scrape->isPlaying());

  const float idlePitch = engineNote.pitch;
  // The speed is set directly, with no throttle, and the pitch must follow within a single frame.
  car.GetComponent<engine::RigidBody>()->SetVelocity({0, 0, 25});
  v.Run(1.0f / 60);
  EXPECT_GT(engineNote.pitch, idlePitch * 1.3f);

  // The test never gives the fire object a source, so this one must come from AddCarSounds.
  auto* crackle = fire.GetComponent<engine::AudioSource>();
  ASSERT_NE(crackle, nullptr);
  EXPECT_FALSE(crackle->isPlaying());
  fire.SetActive(true);
  EXPECT_TRUE(crackle->isPlaying());
}

}  // namespace
}  // namespace airtime::test
