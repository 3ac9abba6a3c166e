#pragma once
// A progress store that lives in memory only: for tests, and the fallback when
// no file can be written.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/progress_store.h"

namespace engine {

class MemoryStore final : public ProgressStore {
 public:
  MemoryStore() = default;
  // Starts with these keys and values.
  explicit MemoryStore(const std::vector<std::pair<std::string, int32_t>>& initial);
  // The fallback that keeps nothing: every key written is reported as unsaved.
  static std::unique_ptr<MemoryStore> NotSaving(const std::vector<std::pair<std::string, int32_t>>& initial = {});

  int32_t GetInt(std::string_view key, int32_t fallback = 0) const override;
  void SetInt(std::string_view key, int32_t value) override;
  bool HasKey(std::string_view key) const override;
  std::vector<std::pair<std::string, int32_t>> All() const override;
  std::vector<std::string> UnsavedKeys() const override { return {written_.begin(), written_.end()}; }
  size_t UnsavedCount() const override { return written_.size(); }
  bool Saving() const override { return saving_; }

 private:
  std::map<std::string, int32_t, std::less<>> values_;
  bool saving_ = true;
  std::set<std::string, std::less<>> written_;  // only while not saving
};

}  // namespace engine
