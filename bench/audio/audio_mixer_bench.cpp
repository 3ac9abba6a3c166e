// The mixer's cost per 60 Hz frame: handing the sources' state to OpenAL
// (Sync) and mixing the frame's 800 stereo samples, on the loopback device
// so that the figure is the mixing work itself. Goal: under 5% of a frame
// (0.83 ms) on one core with 32 sources playing.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/renderer.h"
#include "game/art/sound_clips.h"

namespace {

void MixerFrame(benchmark::State& state) {
  const int sources = static_cast<int>(state.range(0));
  engine::World world;
  engine::AudioMixer& mixer = engine::AudioMixer::Install(world, engine::AudioMixerOptions::Loopback(48000));
  airtime::art::RegisterGameSounds(*world.GetService<engine::ClipLibrary>());
  world.CreateObject("Camera").AddComponent<engine::Camera>();
  const char* clips[] = {"engine_idle", "engine_low", "engine_high", "skid", "scrape", "fire", "music_race"};
  std::vector<engine::AudioSource*> all;
  for (int i = 0; i < sources; ++i) {
    auto& s = world.CreateObject("Source").AddComponent<engine::AudioSource>();
    s.clip = clips[i % 7];
    s.loop = true;
    s.spatial = i % 7 != 6;
    s.pitch = 0.8f + 0.02f * i;
    s.Play();
    all.push_back(&s);
  }
  world.Step();
  mixer.Render(800);  // every buffer made before timing
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    for (int i = 0; i < sources; ++i) {  // vehicles moving about
      const float a = t + i;
      all[static_cast<size_t>(i)]->transform().SetPosition({20 * std::cos(a), 0, 20 * std::sin(a)});
      all[static_cast<size_t>(i)]->pitch = 1.0f + 0.3f * std::sin(a);
    }
    mixer.Sync();
    benchmark::DoNotOptimize(mixer.Render(800));
  }
  state.counters["playing"] = mixer.PlayingCount();
}
BENCHMARK(MixerFrame)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
