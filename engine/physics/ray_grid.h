#pragma once
// Inside the physics layer only: a flat grid over the ground plane of the
// bounds of a set of Bullet objects, for short segments (wheel rays) to find
// the few objects they may touch without walking a tree.

#include <LinearMath/btAabbUtil2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::physics_detail {

class RayGrid {
 public:
  struct Entry {
    btCollisionObject* object = nullptr;
    btVector3 lo, hi;
  };

  // Fill entries() (cleared by Begin), then Build.
  std::vector<Entry>& Begin() {
    entries_.clear();
    return entries_;
  }
  void Build();
  std::vector<Entry>& entries() { return entries_; }

  // Calls `visit(object)` once for each object whose bounds the segment from
  // `from` to `to` touches, by the test and with the figures the
  // broadphase's own walk uses (`ray`), in the order the entries were given;
  // stops when `visit` returns false (and returns false).
  // A sweep's own bounds about its centre (`shapeLo`, `shapeHi`) widen each
  // object's, as the broadphase's walk widens them.
  template <class Visit>
  bool Walk(const btBroadphaseRayCallback& ray, const btVector3& from, const btVector3& to, Visit&& visit) {
    const btVector3 zero(0, 0, 0);
    return Walk(ray, from, to, zero, zero, visit);
  }
  template <class Visit>
  bool Walk(const btBroadphaseRayCallback& ray, const btVector3& from, const btVector3& to, const btVector3& shapeLo,
            const btVector3& shapeHi, Visit&& visit);
  // Calls `visit(object)` for each object whose bounds overlap the box from
  // `lo` to `hi`, in the order the entries were given.
  template <class Visit>
  void Overlap(const btVector3& lo, const btVector3& hi, Visit&& visit);

 private:
  struct Segment {
    const btBroadphaseRayCallback* ray;
    btVector3 from, lo, hi, shapeLo, shapeHi;
  };
  static bool Touches(const Entry& e, const Segment& s);
  // Into found_: the entries near the box from `lo` to `hi` that pass `test`, in order.
  template <class Test>
  void Gather(const btVector3& lo, const btVector3& hi, Test&& test);
  bool Cells(const btVector3& lo, const btVector3& hi, int& x0, int& z0, int& x1, int& z1) const;

  std::vector<Entry> entries_;
  std::vector<uint32_t> wide_;       // entries over too many cells: looked at by every walk
  std::vector<uint32_t> cellStart_;  // per cell, its first place in cellItems_; one more at the end
  std::vector<uint32_t> cellItems_;
  std::vector<int> ranges_;     // per entry, its cells while building
  std::vector<uint32_t> fill_;  // per cell, while building
  std::vector<uint32_t> seen_;  // per entry, the walk that last looked at it
  std::vector<uint32_t> found_;
  uint32_t walk_ = 0;
  btScalar x0_ = 0, z0_ = 0, inverseCell_ = 1;
  int nx_ = 0, nz_ = 0;
};

template <class Visit>
bool RayGrid::Walk(const btBroadphaseRayCallback& ray, const btVector3& from, const btVector3& to,
                   const btVector3& shapeLo, const btVector3& shapeHi, Visit&& visit) {
  if (entries_.empty()) return true;
  // The swept bounds with a margin, so that neither the cells nor the quick
  // test below turn away what the broadphase's test would take.
  const btVector3 far = from.absolute() + to.absolute();
  const btScalar pad = btScalar(1e-3) * (1 + btMax(far.x(), btMax(far.y(), far.z())));
  Segment s{&ray, from, from, from, shapeLo, shapeHi};
  s.lo.setMin(to);
  s.hi.setMax(to);
  s.lo += shapeLo - btVector3(pad, pad, pad);
  s.hi += shapeHi + btVector3(pad, pad, pad);
  Gather(s.lo, s.hi, [&s](const Entry& e) { return Touches(e, s); });
  for (uint32_t i : found_)
    if (!visit(entries_[i].object)) return false;
  return true;
}

template <class Visit>
void RayGrid::Overlap(const btVector3& lo, const btVector3& hi, Visit&& visit) {
  if (entries_.empty()) return;
  const btVector3 far = lo.absolute() + hi.absolute();
  const btScalar pad = btScalar(1e-3) * (1 + btMax(far.x(), btMax(far.y(), far.z())));
  const btVector3 margin(pad, pad, pad);
  // Bullet's own test of two bounds, on the broadphase's figures.
  Gather(lo - margin, hi + margin, [&lo, &hi](const Entry& e) {
    return lo.x() <= e.hi.x() && hi.x() >= e.lo.x() && lo.y() <= e.hi.y() && hi.y() >= e.lo.y() && lo.z() <= e.hi.z() &&
           hi.z() >= e.lo.z();
  });
  for (uint32_t i : found_) visit(entries_[i].object);
}

template <class Test>
void RayGrid::Gather(const btVector3& lo, const btVector3& hi, Test&& test) {
  int x0, z0, x1, z1;
  found_.clear();
  if (!Cells(lo, hi, x0, z0, x1, z1)) {
    // Few entries or a long reach: every entry, in order.
    for (uint32_t i = 0; i < entries_.size(); ++i)
      if (test(entries_[i])) found_.push_back(i);
    return;
  }
  if (++walk_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    walk_ = 1;
  }
  for (uint32_t i : wide_)
    if (test(entries_[i])) found_.push_back(i);
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const size_t cell = static_cast<size_t>(z) * static_cast<size_t>(nx_) + static_cast<size_t>(x);
      for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const uint32_t i = cellItems_[k];
        if (seen_[i] == walk_) continue;
        seen_[i] = walk_;
        if (test(entries_[i])) found_.push_back(i);
      }
    }
  // The order of the entries, whatever cells they came from: ties between
  // equally near hits go the same way on every walk.
  if (found_.size() > 1) std::sort(found_.begin(), found_.end());
}

inline bool RayGrid::Touches(const Entry& e, const Segment& s) {
  if (s.hi.x() < e.lo.x() || s.lo.x() > e.hi.x() || s.hi.y() < e.lo.y() || s.lo.y() > e.hi.y() || s.hi.z() < e.lo.z() ||
      s.lo.z() > e.hi.z())
    return false;
  const btVector3 bounds[2] = {e.lo - s.shapeHi, e.hi - s.shapeLo};
  btScalar enter;
  return btRayAabb2(s.from, s.ray->m_rayDirectionInverse, s.ray->m_signs, bounds, enter, 0, s.ray->m_lambda_max);
}

}  // namespace engine::physics_detail
