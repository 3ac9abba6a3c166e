#pragma once
// A progress store that lives in memory only: for tests, and the fallback when
// no file can be written.

#include <cstdint>
#include <functional>
#include <map>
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

  int32_t GetInt(std::string_view key, int32_t fallback = 0) const override;
  void SetInt(std::string_view key, int32_t value) override;
  bool HasKey(std::string_view key) const override;
  std::vector<std::pair<std::string, int32_t>> All() const override;

 private:
  std::map<std::string, int32_t, std::less<>> values_;
};

}  // namespace engine
