#pragma once
// The durable map from case-sensitive text keys to 32-bit signed integers
// that holds every bit of the player's progress.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class ProgressStore {
 public:
  virtual ~ProgressStore() = default;

  // The stored value, or `fallback` when the key was never written.
  virtual int32_t GetInt(std::string_view key, int32_t fallback = 0) const = 0;
  // Stores the value; durable once this returns (see the backend's notes).
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  // Every key and value, sorted by key (for `print keys` and tests).
  virtual std::vector<std::pair<std::string, int32_t>> All() const = 0;

  // Keys whose latest value has not reached lasting storage (sorted); empty when all is saved.
  virtual std::vector<std::string> UnsavedKeys() const { return {}; }
  virtual size_t UnsavedCount() const { return 0; }
  // False when no write can reach lasting storage this session (the store is a copy in memory).
  virtual bool Saving() const { return true; }
  // Tries once more to save what earlier writes could not.
  virtual void RetryUnsaved() {}
};

}  // namespace engine
