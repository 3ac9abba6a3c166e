/*
 * Gives each object a slot in one process-wide table and turns a slot and generation back into the
 * object. A handle to slot 5, generation 1 finds nothing once deletion has moved that slot to
 * generation 2, even if a new object lives there.
 */
#include "engine/core/handle.h"

namespace engine {
namespace {

struct Slot {
  Object* target = nullptr;
  uint32_t generation = 1;
};

struct SlotTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never handed out
  std::vector<uint32_t> freeList;
};

SlotTable& Table() {
  // Built on first use, so objects created during static initialisation find it ready.
  static SlotTable table;
  return table;
}

}  // namespace

Object::Object() {
  SlotTable& t = Table();
  if (t.freeList.empty()) {
    slot_ = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  } else {
    slot_ = t.freeList.back();
    t.freeList.pop_back();
  }
  t.slots[slot_].target = this;
  generation_ = t.slots[slot_].generation;
}

Object::~Object() {
  SlotTable& t = Table();
  Slot& s = t.slots[slot_];
  s.target = nullptr;
  // Generation 0 means "empty handle"; skip it on wrap-around.
  if (++s.generation == 0) s.generation = 1;
  t.freeList.push_back(slot_);
}

Object* Object::Resolve(uint32_t slot, uint32_t generation) {
  const SlotTable& t = Table();
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.generation == generation ? s.target : nullptr;
}

}  // namespace engine
