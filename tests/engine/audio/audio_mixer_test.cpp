// The mixer on OpenAL Soft's loopback device: what a listener hears, mixed
// into our buffer on demand, deterministically.

#include "engine/audio/audio_mixer.h"
#include "engine/audio/openal_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/ui/renderer.h"
#include "tests/support/scene_test_context.h"

namespace engine {
namespace {

// The clips and the loopback output share this rate, so one clip sample lasts one output frame at
// pitch 1 and the counts below can be worked out by hand.
constexpr int kRate = 48000;
// 48000 / 60 = 800 with no remainder. A frame here is one left and one right sample, so 800 frames
// are 1600 floats.
constexpr int kFrame = kRate / 60;  // one 60 Hz frame of samples

// 440 Hz, a whole number of cycles a second, so it loops cleanly.
AudioClip Tone(float seconds = 1.0f, float hz = 440) {
  AudioClip c{kRate, std::vector<float>(static_cast<size_t>(seconds * kRate))};
  // A sine of amplitude 0.5 has an RMS of about 0.35, which leaves ample room above the 0.05 and
  // 0.1 thresholds used below.
  for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = 0.5f * std::sin(6.2831853f * hz * i / kRate);
  return c;
}

struct Levels {
  double left = 0, right = 0;
  // Combines the channels by power, not by a plain average: left 0.3 and right 0.4 give sqrt(0.25
  // / 2), about 0.354.
  double both() const { return std::sqrt((left * left + right * right) / 2); }
};

// Takes interleaved left and right samples and gives one RMS level for each channel. The start is
// counted in frames, hence the factor of 2 on the index.
Levels Rms(const std::vector<float>& stereo, size_t firstFrame = 0) {
  double l = 0, r = 0;
  size_t n = 0;
  for (size_t i = firstFrame * 2; i + 1 < stereo.size(); i += 2, ++n) {
    l += stereo[i] * stereo[i];
    r += stereo[i + 1] * stereo[i + 1];
  }
  // With no frames to measure, for instance when firstFrame lies past the end, the levels are 0
  // and there is no division by zero.
  return n ? Levels{std::sqrt(l / n), std::sqrt(r / n)} : Levels{};
}

// Sign changes a second in the left channel: follows the pitch of a tone.
double Crossings(const std::vector<float>& stereo) {
  int n = 0;
  // Steps by 2 to stay in the left channel. A sine changes sign twice a cycle, so 440 Hz gives
  // about 880 a second.
  for (size_t i = 2; i < stereo.size(); i += 2) n += (stereo[i] >= 0) != (stereo[i - 2] >= 0);
  // Half the float count divided by the rate is the length in seconds; the buffer must not be
  // empty.
  return n / (stereo.size() / 2.0 / kRate);
}

// Sets up a world with a loopback mixer, a looping-friendly clip called tone and a camera left at
// its starting place. Tests add sources, then advance the world and pull its sound with Frame.
class Mixer : public ::testing::Test {
 protected:
  Mixer() {
    mixer = &AudioMixer::Install(world, AudioMixerOptions::Loopback(kRate));
    world.GetService<ClipLibrary>()->Add("tone", Tone());
    GameObject& cam = world.CreateObject("Camera");
    cam.AddComponent<Camera>();
    camera = &cam;
  }

  // The source loops but is not started, so the caller can change its settings before calling
  // Play.
  AudioSource& Source(Vec3 position = {}, bool spatial = false, std::string clip = "tone") {
    GameObject& o = world.CreateObject("Source");
    o.transform().SetPosition(position);
    auto& s = o.AddComponent<AudioSource>();
    s.clip = std::move(clip);
    s.loop = true;
    s.spatial = spatial;
    return s;
  }

  // One frame of the world, then that frame's sound.
  std::vector<float> Frame(int frames = kFrame) {
    // The step must come first: changes made to sources or the camera since the last frame then
    // reach the sound rendered for this one.
    world.Step();
    return mixer->Render(frames);
  }

  World world;
  AudioMixer* mixer = nullptr;
  GameObject* camera = nullptr;
};

TEST_F(Mixer, LoopbackOpensWithoutADeviceAndIsDeterministic) {
  ASSERT_TRUE(mixer->audible());
  EXPECT_EQ(mixer->sampleRate(), kRate);
  Source({3, 0, 5}, true).Play();
  const std::vector<float> first = Frame(kRate / 2);
  EXPECT_GT(Rms(first).both(), 0.05);

  // Repeats the fixture's setup by hand in a second world, with the same position, clip and
  // length, while the first mixer is still alive.
  World other;
  AudioMixer& again = AudioMixer::Install(other, AudioMixerOptions::Loopback(kRate));
  other.GetService<ClipLibrary>()->Add("tone", Tone());
  other.CreateObject("Camera").AddComponent<Camera>();
  GameObject& o = other.CreateObject("Source");
  o.transform().SetPosition({3, 0, 5});
  auto& s = o.AddComponent<AudioSource>();
  s.clip = "tone";
  s.loop = true;
  s.spatial = true;
  s.Play();
  other.Step();
  // Compares the samples exactly and without a tolerance, which is what deterministic means here.
  EXPECT_EQ(again.Render(kRate / 2), first);
}

TEST_F(Mixer, FarSourceIsQuieterThanNearAndNonSpatialIgnoresDistance) {
  // Measures one source alone. The first frame is thrown away so that the start does not colour
  // the level, and the frame after Destroy lets the source go before the next call adds another.
  auto level = [&](Vec3 at, bool spatial) {
    AudioSource& s = Source(at, spatial);
    s.Play();
    Frame();
    const double rms = Rms(Frame(kRate / 4)).both();
    world.Destroy(s.gameObject());
    Frame();
    return rms;
  };
  const double near = level({0, 0, 3}, true);
  const double far = level({0, 0, 60}, true);
  EXPECT_GT(near, 0.05);
  EXPECT_LT(far, near * 0.2);
  EXPECT_NEAR(level({0, 0, 60}, false), level({0, 0, 3}, false), 1e-4);
}

TEST_F(Mixer, SourceOnTheCameraRightIsLouderOnTheRight) {
  // The camera looks along +z; our world is left-handed, so +x is its right.
  Source({5, 0, 0}, true).Play();
  Frame();
  const Levels right = Rms(Frame(kRate / 4));
  EXPECT_GT(right.right, right.left * 1.5);
  // Half a turn about the vertical axis puts the same unmoved source on the camera's left, so the
  // louder channel must swap.
  camera->transform().SetRotation(Quat::Euler(0, 180, 0));
  Frame();
  const Levels behind = Rms(Frame(kRate / 4));
  EXPECT_GT(behind.left, behind.right * 1.5);
}

// A camera rig places the camera in LateUpdate, as the bike's does.
class LateRig : public Component {
 public:
  void LateUpdate() override {
    ++frames;
    transform().SetPosition({10.0f * frames, 1, -3});
  }
  int frames = 0;
};

TEST_F(Mixer, ListenerHasThisFramesCameraPoseAfterTheLateUpdates) {
  auto& rig = camera->AddComponent<LateRig>();
  for (int i = 0; i < 3; ++i) {
    Frame();
    const Vec3 heard = mixer->listenerPosition();
    EXPECT_EQ(heard, camera->transform().position())
        << "frame " << rig.frames << ": the listener is at (" << heard.x << ", " << heard.y << ", " << heard.z << ")";
  }
  EXPECT_EQ(rig.frames, 3);
}

TEST_F(Mixer, DopplerRaisesAnApproachingSourceAndLowersAReceding) {
  AudioSource& s = Source({0, 0, 40}, true);
  s.minDistance = 100;  // one loudness all along
  s.Play();
  auto pass = [&](float speed) {  // m/s along z, + is away from the camera
    std::vector<float> all;
    for (int i = 0; i < 20; ++i) {
      // Moves by one frame's share of the speed: 30 m/s gives 0.5 m a frame and 10 m over 20
      // frames. The source goes from 40 to 30 and back, well inside the minimum distance of 100.
      s.transform().SetPosition(s.transform().position() + Vec3{0, 0, speed / 60});
      std::vector<float> f = Frame();
      // The first four frames are left out while the pitch settles to the new speed, leaving 16 *
      // 800 = 12800 frames to count.
      if (i >= 4) all.insert(all.end(), f.begin(), f.end());
    }
    return Crossings(all);
  };
  const double still = pass(0);
  const double coming = pass(-30);
  const double going = pass(30);
  EXPECT_NEAR(still, 880, 20);
  // With sound at 343 m/s, 30 m/s would give a factor of 343 / 313, about 1.10, when coming and
  // 343 / 373, about 0.92, when going, so a margin of 5% is loose on both sides.
  EXPECT_GT(coming, still * 1.05);
  EXPECT_LT(going, still * 0.95);
}

TEST_F(Mixer, PauseSilencesWithinAFrameAndResumeBringsItBack) {
  world.AddService(std::make_unique<AudioListenerState>());
  AudioSource& s = Source();
  s.Play();
  Frame();
  EXPECT_GT(Rms(Frame()).both(), 0.1);
  // What a pause button does.
  world.SetTimeScale(0);
  world.GetService<AudioListenerState>()->volume = 0;
  const std::vector<float> paused = Frame();
  // OpenAL fades a gain change over the frame it mixes (no click), to nothing by its end.
  EXPECT_LT(Rms(paused, kFrame - 40).both(), 0.01) << "still sounding at the end of the frame of the pause";
  // The fade is over by the next frame, so the level must be exactly 0 and not just small.
  EXPECT_EQ(Rms(Frame()).both(), 0.0);
  world.SetTimeScale(1);
  world.GetService<AudioListenerState>()->volume = 1;
  Frame();
  EXPECT_GT(Rms(Frame()).both(), 0.1);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(Mixer, VolumeMuteAndPitchAreHeard) {
  AudioSource& s = Source();
  s.Play();
  Frame();
  // Kept as the reference for both the loudness and the pitch checks, so it has to be recorded
  // before either setting changes.
  const std::vector<float> full = Frame(kRate / 4);
  s.volume = 0.25f;
  Frame();
  EXPECT_NEAR(Rms(Frame(kRate / 4)).both(), Rms(full).both() * 0.25, 0.01);
  s.volume = 1;
  s.pitch = 2;
  Frame();
  EXPECT_NEAR(Crossings(Frame(kRate / 4)), 2 * Crossings(full), 30);
  s.mute = true;
  Frame();
  EXPECT_EQ(Rms(Frame()).both(), 0.0);
  EXPECT_TRUE(s.isPlaying());  // muted sources keep their place
}

TEST_F(Mixer, OneShotsEndAndPlayRestarts) {
  // 0.05 s is 2400 samples, or three frames of 800, so the six frames run below are twice what the
  // clip needs.
  world.GetService<ClipLibrary>()->Add("blip", Tone(0.05f));
  AudioSource& s = Source({}, false, "blip");
  s.loop = false;
  s.Play();
  Frame();
  EXPECT_TRUE(s.isPlaying());
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_FALSE(s.isPlaying()) << "a clip that does not loop ends";
  EXPECT_EQ(mixer->PlayingCount(), 0);
  // Overlapping one-shots: each is heard, then they go.
  s.PlayOneShot();
  s.PlayOneShot(0.5f);
  world.Step();
  // Counted after the step has started both voices and before Render moves them on.
  EXPECT_EQ(mixer->PlayingCount(), 2);
  EXPECT_GT(Rms(mixer->Render(kFrame)).both(), 0.1);
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(mixer->PlayingCount(), 0);
}

TEST_F(Mixer, StoppedDisabledAndDestroyedSourcesFallSilent) {
  // Starts a fresh source, proves that it sounds, applies the action and then looks at the second
  // frame after it, since the first may still hold a fade. The calls share one world, so a voice
  // left over from one call would also spoil the count in the next.
  auto silentAfter = [&](auto&& act) {
    AudioSource& s = Source();
    s.Play();
    Frame();
    EXPECT_GT(Rms(Frame()).both(), 0.1);
    act(s);
    Frame();
    return Rms(Frame()).both() == 0.0 && mixer->PlayingCount() == 0;
  };
  EXPECT_TRUE(silentAfter([](AudioSource& s) { s.Stop(); }));
  EXPECT_TRUE(silentAfter([](AudioSource& s) { s.SetEnabled(false); }));
  EXPECT_TRUE(silentAfter([](AudioSource& s) { s.gameObject().SetActive(false); }));
  EXPECT_TRUE(silentAfter([&](AudioSource& s) { world.Destroy(s.gameObject()); }));
}

TEST_F(Mixer, PlayOnAwakePlaysEachTimeTheSourceIsEnabled) {
  AudioSource& s = Source();
  // The component was added to an active object before this flag was set, so the object is
  // switched off and on to give it a new enable. No step is needed before isPlaying changes.
  s.playOnAwake = true;
  s.gameObject().SetActive(false);
  s.gameObject().SetActive(true);
  EXPECT_TRUE(s.isPlaying());
  s.gameObject().SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  s.gameObject().SetActive(true);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(Mixer, UnknownClipIsReportedOnceAndStaysSilent) {
  LogCapture log;
  AudioSource& a = Source({}, false, "no_such_clip");
  AudioSource& b = Source({}, false, "no_such_clip");
  a.Play();
  b.Play();
  Frame();
  a.Play();
  EXPECT_EQ(Rms(Frame()).both(), 0.0);
  // Three Play calls on two sources ask for the missing name, yet it is logged once: the report is
  // per name, not per source or per call.
  EXPECT_EQ(log.Count("no sound clip named \"no_such_clip\""), 1u);
}

TEST_F(Mixer, RecordingMixesRealTimeIntoAWavFile) {
  airtime::test::TempDir dir;
  const auto file = dir.path() / "ride.wav";
  {
    // This world lives in its own block, so it and its mixer are gone before the file is opened
    // for reading below.
    World w;
    AudioMixer::Install(w, AudioMixerOptions::Loopback(kRate, file));
    w.GetService<ClipLibrary>()->Add("tone", Tone());
    GameObject& o = w.CreateObject("Music");
    auto& s = o.AddComponent<AudioSource>();
    s.clip = "tone";
    s.loop = true;
    s.Play();
    for (int i = 0; i < 30; ++i) w.Frame(1.0 / 60);
    // 48000 / 21 is about 2285.7 samples a frame. Dropping the fraction each time would give 7 *
    // 2285 = 15995 and not the 16000 that a third of a second needs.
    for (int i = 0; i < 7; ++i) w.Frame(1.0 / 21);  // odd frame times carry their fraction
    EXPECT_EQ(AudioMixer::Of(w)->recorded().size(), static_cast<size_t>(2 * (kRate / 2 + kRate / 3)));
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // A 44-byte header, then 4 bytes for each stereo frame, so 2 bytes a sample: 44 + 4 * 40000 =
  // 160044.
  ASSERT_EQ(bytes.size(), 44u + 4u * (kRate / 2 + kRate / 3));
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
}

TEST(MixerWithoutOutput, IsSilentAndSaysWhyOnce) {
  LogCapture log;
  World world;
  AudioMixer& mixer = AudioMixer::Install(world, AudioMixerOptions::Silent("muted (--mute)"));
  EXPECT_FALSE(mixer.audible());
  GameObject& o = world.CreateObject("Source");
  auto& s = o.AddComponent<AudioSource>();
  s.clip = "anything";
  s.Play();
  world.Step();
  // A silent mixer still returns the length asked for, 100 frames as 200 zeros, so callers need no
  // special case.
  EXPECT_EQ(mixer.Render(100), std::vector<float>(200, 0.0f));
  EXPECT_EQ(log.Count("Audio: muted (--mute); the game runs silent"), 1u);
}

// The library is opened at run time; a missing file or a library without
// OpenAL's functions says which and gives nothing to call.
TEST(OpenAlLibraryLoad, UnusableFilesSayWhy) {
  struct Case {
    const char* file;
    const char* says;
  };
  // The first path cannot be opened at all. The second is the C maths library, which loads but
  // lacks the functions looked up, so the two rows reach different failures.
  for (const Case& c : {Case{"/nonexistent/libopenal.so.1", "cannot load /nonexistent/libopenal.so.1"},
                        Case{"libm.so.6", "libm.so.6 has no alBufferData"}}) {
    std::string error;
    EXPECT_FALSE(LoadOpenAlFrom(c.file, &error).has_value()) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  const OpenAlLibrary* lib = LoadOpenAl(&error);
  // Needs a usable OpenAL library on the machine that runs the tests; without one this stops with
  // the loader's reason.
  ASSERT_NE(lib, nullptr) << error;
  EXPECT_EQ(LoadOpenAl(nullptr), lib);  // once per process
}

}  // namespace
}  // namespace engine
