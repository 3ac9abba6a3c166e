#include "engine/physics/ray_grid.h"

#include <cmath>

namespace engine::physics_detail {

namespace {
// An entry over more cells than this is looked at by every walk; a segment
// over more is walked against every entry.
constexpr int kMaxEntryCells = 16;
constexpr int kMaxWalkCells = 64;
// Below this many entries a walk looks at each of them.
constexpr size_t kMinGridEntries = 32;
constexpr btScalar kMinCell = 2;
constexpr btScalar kMaxSide = 4096;

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
}  // namespace

void RayGrid::Build() {
  wide_.clear();
  cellStart_.clear();
  cellItems_.clear();
  seen_.assign(entries_.size(), 0);
  walk_ = 0;
  nx_ = nz_ = 0;
  btScalar minX = BT_LARGE_FLOAT, minZ = BT_LARGE_FLOAT, maxX = -BT_LARGE_FLOAT, maxZ = -BT_LARGE_FLOAT;
  size_t placed = 0;
  for (const Entry& e : entries_) {
    if (!Finite(e.lo) || !Finite(e.hi)) continue;
    minX = std::min(minX, e.lo.x());
    minZ = std::min(minZ, e.lo.z());
    maxX = std::max(maxX, e.hi.x());
    maxZ = std::max(maxZ, e.hi.z());
    ++placed;
  }
  if (placed < kMinGridEntries) return;
  const btScalar w = std::max(maxX - minX, kMinCell), d = std::max(maxZ - minZ, kMinCell);
  btScalar cell = std::max(kMinCell, std::sqrt(w * d / static_cast<btScalar>(placed)));
  cell = std::max({cell, w / kMaxSide, d / kMaxSide});
  x0_ = minX;
  z0_ = minZ;
  inverseCell_ = 1 / cell;
  nx_ = std::max(1, static_cast<int>(std::ceil(w * inverseCell_)));
  nz_ = std::max(1, static_cast<int>(std::ceil(d * inverseCell_)));
  cellStart_.assign(static_cast<size_t>(nx_) * static_cast<size_t>(nz_) + 1, 0);
  // Two passes: count each cell's entries, then place them.
  ranges_.assign(entries_.size() * 4, -1);
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    int* r = &ranges_[static_cast<size_t>(i) * 4];
    const Entry& e = entries_[i];
    if (!Finite(e.lo) || !Finite(e.hi) || !Cells(e.lo, e.hi, r[0], r[1], r[2], r[3]) ||
        (r[2] - r[0] + 1) * (r[3] - r[1] + 1) > kMaxEntryCells) {
      r[0] = -1;
      wide_.push_back(i);
      continue;
    }
    for (int z = r[1]; z <= r[3]; ++z)
      for (int x = r[0]; x <= r[2]; ++x)
        ++cellStart_[static_cast<size_t>(z) * static_cast<size_t>(nx_) + static_cast<size_t>(x) + 1];
  }
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellItems_.resize(cellStart_.back());
  fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    const int* r = &ranges_[static_cast<size_t>(i) * 4];
    if (r[0] < 0) continue;
    for (int z = r[1]; z <= r[3]; ++z)
      for (int x = r[0]; x <= r[2]; ++x)
        cellItems_[fill_[static_cast<size_t>(z) * static_cast<size_t>(nx_) + static_cast<size_t>(x)]++] = i;
  }
}

bool RayGrid::Cells(const btVector3& lo, const btVector3& hi, int& x0, int& z0, int& x1, int& z1) const {
  if (nx_ == 0 || !Finite(lo) || !Finite(hi)) return false;
  auto at = [this](btScalar v, btScalar origin, int n) {
    const btScalar c = (v - origin) * inverseCell_;
    if (!(c > 0)) return 0;
    return c >= static_cast<btScalar>(n - 1) ? n - 1 : static_cast<int>(c);
  };
  x0 = at(lo.x(), x0_, nx_);
  x1 = at(hi.x(), x0_, nx_);
  z0 = at(lo.z(), z0_, nz_);
  z1 = at(hi.z(), z0_, nz_);
  return (x1 - x0 + 1) * (z1 - z0 + 1) <= kMaxWalkCells;
}

}  // namespace engine::physics_detail
