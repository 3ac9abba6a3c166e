/*
 * Holds what game code asks of a sound source until a mixer collects it: a playing flag, a serial
 * and a queue of one-shot volumes. Sources join the world's list on waking and leave it on
 * destruction; a world without that service is skipped.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <utility>

#include "engine/core/world.h"

namespace engine {

namespace {

// Without a mixer nobody takes the one-shots; keep the most recent few.
constexpr size_t kMaxPendingOneShots = 8;

}  // namespace

void AudioSource::Awake() {
  if (auto* list = world().GetService<AudioSourceList>()) list->Add(*this);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
  if (auto* list = world().GetService<AudioSourceList>()) list->Remove(*this);
}

void AudioSource::Play() {
  playing_ = true;
  ++playSerial_;
}

void AudioSource::PlayOneShot(float volumeScale) {
  // With eight already waiting the oldest is dropped, so a ninth request leaves the latest eight.
  if (oneShots_.size() >= kMaxPendingOneShots) oneShots_.erase(oneShots_.begin());
  oneShots_.push_back(volumeScale);
}

std::vector<float> AudioSource::TakeOneShots() { return std::exchange(oneShots_, {}); }

void AudioSourceList::Add(AudioSource& source) {
  Handle<AudioSource> h(source);
  if (std::find(sources_.begin(), sources_.end(), h) == sources_.end()) sources_.push_back(h);
}

void AudioSourceList::Remove(const AudioSource& source) {
  std::erase_if(sources_, [&](const Handle<AudioSource>& h) { return h.Get() == &source; });
}

}  // namespace engine
