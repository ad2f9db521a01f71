// Parcels of water of uniform quality, kept in order along a pipe or in a plug-flow tank. The
// segments of all pipes and tanks share one pool so that a quality step allocates nothing.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace velto::epanet {

struct Segment {
  double v = 0.0;  // volume (ft3)
  double c = 0.0;  // quality
};

// One queue of segments: water leaves at the front and enters at the back. Its segments lie
// together in a ring of the pool (a power of two of them, `mask` + 1, from `base`): a walk of a
// pipe's parcels reads memory in order instead of waiting on a link at every parcel. The front and
// back are the pool's slots, so that the steps' reads of them need no arithmetic.
struct SegmentQueue {
  int front = -1;  // -1 when the queue is empty
  int back = -1;
  int base = -1;  // -1 before the queue held anything
  int mask = -1;  // the ring's size less one
};

// A queue's segments front to back: from the front to the ring's end, then from the ring's start.
struct SegmentRun {
  Segment* first = nullptr;
  int firstCount = 0;
  Segment* second = nullptr;
  int secondCount = 0;
};

class SegmentPool {
public:
  void clear();
  void clearQueue(SegmentQueue& q);

  // Adds water at the back of a queue; merges it into the back segment when their qualities
  // differ by no more than ctol.
  void pushBack(SegmentQueue& q, double v, double c, double ctol);
  // Takes up to v of water from the front; returns the volume taken and adds its mass.
  double takeFront(SegmentQueue& q, double v, double& mass);
  // Takes up to v of water from the back (newest water first).
  double takeBack(SegmentQueue& q, double v, double& mass);
  // Reverses the order of a queue (after the flow in its pipe reverses).
  void reverse(SegmentQueue& q);

  double mass(const SegmentQueue& q) const;
  // Volume and mass in one walk of the queue, each summed front to back.
  void totals(const SegmentQueue& q, double& volume, double& mass) const;
  // Volume-weighted quality, or `empty` without water.
  double average(const SegmentQueue& q, double empty) const;

  // The front and back segments of a queue that holds any.
  Segment& front(const SegmentQueue& q) { return segs_[at(q.front)]; }
  const Segment& front(const SegmentQueue& q) const { return segs_[at(q.front)]; }
  Segment& back(const SegmentQueue& q) { return segs_[at(q.back)]; }
  const Segment& back(const SegmentQueue& q) const { return segs_[at(q.back)]; }
  static int size(const SegmentQueue& q) { return q.front < 0 ? 0 : ((q.back - q.front) & q.mask) + 1; }

  // The queue's segments in order; valid until the next segment is added anywhere.
  SegmentRun run(const SegmentQueue& q);
  SegmentRun run(const SegmentQueue& q) const { return const_cast<SegmentPool*>(this)->run(q); }
  // visit(segments, count) for each run of the queue's segments, front to back.
  template <typename Visit>
  void forEachRun(const SegmentQueue& q, Visit visit) {
    const SegmentRun r = run(q);
    visit(r.first, r.firstCount);
    visit(r.second, r.secondCount);
  }
  template <typename Visit>
  void forEachRun(const SegmentQueue& q, Visit visit) const {
    const SegmentRun r = run(q);
    visit(static_cast<const Segment*>(r.first), r.firstCount);
    visit(static_cast<const Segment*>(r.second), r.secondCount);
  }

private:
  static constexpr int kFirstRing = 2;
  static constexpr int kRingClasses = 31;

  static std::size_t at(int slot) { return static_cast<std::size_t>(slot); }
  // The slot after (or before) one of the queue's ring.
  static int after(const SegmentQueue& q, int slot) { return q.base + ((slot - q.base + 1) & q.mask); }
  static int before(const SegmentQueue& q, int slot) { return q.base + ((slot - q.base - 1) & q.mask); }
  template <bool FromFront>
  double take(SegmentQueue& q, double v, double& mass);
  // Moves a full queue (or one without a ring) to a ring twice its size.
  void grow(SegmentQueue& q);
  int takeRing(int size);
  void releaseRing(int base, int size);

  std::vector<Segment> segs_;
  // Rings given back, by the log2 of their size. A ring is taken again only at its own size: the
  // rings a queue gave back as it grew add up to less than the one it holds.
  std::vector<int> freeRings_[kRingClasses];
};

// The operations every quality step runs for every link are defined here, so that they inline.

inline SegmentRun SegmentPool::run(const SegmentQueue& q) {
  if (q.front < 0)
    return {};
  Segment* segs = segs_.data();
  if (q.back >= q.front)
    return {segs + q.front, q.back - q.front + 1, nullptr, 0};
  return {segs + q.front, q.base + q.mask - q.front + 1, segs + q.base, q.back - q.base + 1};
}

inline void SegmentPool::pushBack(SegmentQueue& q, double v, double c, double ctol) {
  if (v <= 0.0)
    return;
  if (q.front >= 0) {
    Segment& last = back(q);
    if (std::abs(last.c - c) <= ctol) {
      // The mean moves the parcel's quality toward the water added by the added water's share of
      // the volume. The share waits only on the volumes, so the next node's mix, which reads this
      // parcel in a pipe of one parcel, waits on a subtraction and a multiplication of this node's
      // quality rather than on a division. Water of the parcel's own quality leaves it exactly as
      // it was, and clean water added to clean water (of either sign) gives +0.
      last.c += (c - last.c) * (v / (last.v + v));
      last.v += v;
      return;
    }
    int next = after(q, q.back);
    if (next == q.front) {
      grow(q);
      next = after(q, q.back);
    }
    q.back = next;
  } else {
    if (q.base < 0)
      grow(q);
    q.front = q.back = q.base;
  }
  segs_[at(q.back)] = Segment{v, c};
}

// Takes whole segments from one end and then part of the next; from the back, the sums are those
// of taking the front of the reversed queue.
template <bool FromFront>
inline double SegmentPool::take(SegmentQueue& q, double v, double& mass) {
  double taken = 0.0;
  while (v > 0.0 && q.front >= 0) {
    Segment& s = segs_[at(FromFront ? q.front : q.back)];
    if (s.v > v) {
      s.v -= v;
      mass += s.c * v;
      taken += v;
      break;
    }
    mass += s.c * s.v;
    taken += s.v;
    v -= s.v;
    if (q.front == q.back)
      q.front = q.back = -1;
    else if (FromFront)
      q.front = after(q, q.front);
    else
      q.back = before(q, q.back);
  }
  return taken;
}

inline double SegmentPool::takeFront(SegmentQueue& q, double v, double& mass) {
  return take<true>(q, v, mass);
}

inline double SegmentPool::takeBack(SegmentQueue& q, double v, double& mass) {
  return take<false>(q, v, mass);
}

}  // namespace velto::epanet
