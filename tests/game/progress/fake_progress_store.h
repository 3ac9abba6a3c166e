/*
 * Lets a test seed values, run a progress rule and then check not just the end state but which
 * keys were read and written, and in what order.
 */
#pragma once
// A map-backed store that also records the order of writes.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/progress_store.h"

namespace airtime::test {

class FakeProgressStore : public engine::ProgressStore {
 public:
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const override {
    // Noted even if the key is absent. HasKey leaves no such trace.
    reads.emplace_back(key);
    const auto it = values.find(std::string(key));
    return it == values.end() ? fallback : it->second;
  }
  void SetInt(std::string_view key, int32_t value) override {
    values[std::string(key)] = value;
    writes.emplace_back(std::string(key), value);
  }
  bool HasKey(std::string_view key) const override { return values.count(std::string(key)) > 0; }
  std::vector<std::pair<std::string, int32_t>> All() const override { return {values.begin(), values.end()}; }

  // Tests fill this directly, so seeding does not show up in `writes`.
  std::map<std::string, int32_t> values;
  std::vector<std::pair<std::string, int32_t>> writes;
  mutable std::vector<std::string> reads;
};

}  // namespace airtime::test
