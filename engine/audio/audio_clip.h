#pragma once
// Sound data and the world's named clips. Clips are mono floats in -1..1;
// a generator makes a clip the first time its name is asked for.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AudioClip {
  int sampleRate = 48000;
  std::vector<float> samples;

  float Seconds() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

class ClipLibrary {
 public:
  using Generator = std::function<AudioClip()>;

  // Replaces any clip of that name; the generator runs on first use.
  void Register(std::string name, Generator generator);
  void Add(std::string name, AudioClip clip);
  bool Has(std::string_view name) const;
  // The clip, made now if it has not been yet; null if the name is unknown.
  const AudioClip* Find(std::string_view name);
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    Generator generator;
    std::unique_ptr<AudioClip> clip;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace engine
