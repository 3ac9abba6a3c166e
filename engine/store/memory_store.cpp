#include "engine/store/memory_store.h"

namespace engine {

MemoryStore::MemoryStore(const std::vector<std::pair<std::string, int32_t>>& initial)
    : values_(initial.begin(), initial.end()) {}

std::unique_ptr<MemoryStore> MemoryStore::NotSaving(const std::vector<std::pair<std::string, int32_t>>& initial) {
  auto store = std::make_unique<MemoryStore>(initial);
  store->saving_ = false;
  return store;
}

int32_t MemoryStore::GetInt(std::string_view key, int32_t fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void MemoryStore::SetInt(std::string_view key, int32_t value) {
  if (!saving_ && written_.find(key) == written_.end()) written_.emplace(key);
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
}

bool MemoryStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::pair<std::string, int32_t>> MemoryStore::All() const { return {values_.begin(), values_.end()}; }

}  // namespace engine
