#include "quality_segments.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace velto::epanet {

void SegmentPool::clear() {
  segs_.clear();
  for (std::vector<int>& rings : freeRings_)
    rings.clear();
}

void SegmentPool::clearQueue(SegmentQueue& q) {
  if (q.base >= 0)
    releaseRing(q.base, q.mask + 1);
  q = SegmentQueue{};
}

int SegmentPool::takeRing(int size) {
  std::vector<int>& rings = freeRings_[std::countr_zero(static_cast<unsigned>(size))];
  if (!rings.empty()) {
    const int base = rings.back();
    rings.pop_back();
    return base;
  }
  const int base = static_cast<int>(segs_.size());
  segs_.resize(segs_.size() + static_cast<std::size_t>(size));
  return base;
}

void SegmentPool::releaseRing(int base, int size) {
  freeRings_[std::countr_zero(static_cast<unsigned>(size))].push_back(base);
}

void SegmentPool::grow(SegmentQueue& q) {
  const int size = q.base < 0 ? kFirstRing : 2 * (q.mask + 1);
  const int base = takeRing(size);
  // The segments in order from the new ring's start (the pool may have moved).
  const SegmentRun from = run(q);
  Segment* to = segs_.data() + base;
  std::copy_n(from.first, from.firstCount, to);
  std::copy_n(from.second, from.secondCount, to + from.firstCount);
  if (q.base >= 0)
    releaseRing(q.base, q.mask + 1);
  const int count = from.firstCount + from.secondCount;
  q.base = base;
  q.mask = size - 1;
  q.front = count > 0 ? base : -1;
  q.back = count > 0 ? base + count - 1 : -1;
}

void SegmentPool::reverse(SegmentQueue& q) {
  if (q.front < 0)
    return;
  for (int i = q.front, j = q.back, n = size(q) / 2; n > 0; --n, i = after(q, i), j = before(q, j))
    std::swap(segs_[at(i)], segs_[at(j)]);
}

double SegmentPool::mass(const SegmentQueue& q) const {
  double m = 0.0;
  forEachRun(q, [&](const Segment* s, int count) {
    for (int i = 0; i < count; ++i)
      m += s[i].c * s[i].v;
  });
  return m;
}

void SegmentPool::totals(const SegmentQueue& q, double& volume, double& mass) const {
  double v = 0.0;
  double m = 0.0;
  forEachRun(q, [&](const Segment* s, int count) {
    for (int i = 0; i < count; ++i) {
      v += s[i].v;
      m += s[i].c * s[i].v;
    }
  });
  volume = v;
  mass = m;
}

double SegmentPool::average(const SegmentQueue& q, double empty) const {
  double v = 0.0;
  double m = 0.0;
  totals(q, v, m);
  return v > 0.0 ? m / v : empty;
}

}  // namespace velto::epanet
