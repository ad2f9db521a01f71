// Parcels of water of uniform quality, kept in order along a pipe or in a plug-flow tank. The
// segments of all pipes and tanks share one pool so that a quality step allocates nothing.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velto::epanet {

struct Segment {
  double v = 0.0;  // volume (ft3)
  double c = 0.0;  // quality
  int next = -1;   // the next segment upstream (towards the back), -1 at the back
};

// One queue of segments: water leaves at the front and enters at the back.
struct SegmentQueue {
  int front = -1;
  int back = -1;
};

class SegmentPool {
public:
  void clear();
  void clearQueue(SegmentQueue& q);

  // Adds water at the back of a queue; merges it into the back segment when their qualities
  // differ by no more than ctol.
  void pushBack(SegmentQueue& q, double v, double c, double ctol);
  // Adds water at the front of a queue.
  void pushFront(SegmentQueue& q, double v, double c);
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

  Segment& operator[](int i) { return segs_[static_cast<std::size_t>(i)]; }
  const Segment& operator[](int i) const { return segs_[static_cast<std::size_t>(i)]; }

private:
  int allocate(double v, double c);
  void release(int i);

  std::vector<Segment> segs_;
  int free_ = -1;
};

// The operations every quality step runs for every link are defined here, so that they inline.

inline int SegmentPool::allocate(double v, double c) {
  int i = free_;
  if (i >= 0) {
    free_ = segs_[static_cast<std::size_t>(i)].next;
    segs_[static_cast<std::size_t>(i)] = Segment{v, c, -1};
  } else {
    i = static_cast<int>(segs_.size());
    segs_.push_back(Segment{v, c, -1});
  }
  return i;
}

inline void SegmentPool::release(int i) {
  segs_[static_cast<std::size_t>(i)].next = free_;
  free_ = i;
}

inline void SegmentPool::pushBack(SegmentQueue& q, double v, double c, double ctol) {
  if (v <= 0.0)
    return;
  if (q.back >= 0) {
    Segment& last = (*this)[q.back];
    if (std::abs(last.c - c) <= ctol) {
      // Clean water into clean water: the mean is exactly +0 (the volumes add up to more than
      // zero). Without its division, the next node's mix, which reads this parcel in a pipe of one
      // parcel, waits on no division of this node's: the step's chain of nodes along the flow
      // then runs at the pace of its additions.
      // Both zero, whatever their signs: one test of their bits.
      if (((std::bit_cast<std::uint64_t>(last.c) | std::bit_cast<std::uint64_t>(c)) << 1) == 0)
        last.c = 0.0;
      else
        last.c = (last.c * last.v + c * v) / (last.v + v);
      last.v += v;
      return;
    }
  }
  const int i = allocate(v, c);
  if (q.back >= 0)
    (*this)[q.back].next = i;
  else
    q.front = i;
  q.back = i;
}

inline double SegmentPool::takeFront(SegmentQueue& q, double v, double& mass) {
  double taken = 0.0;
  while (v > 0.0 && q.front >= 0) {
    Segment& s = (*this)[q.front];
    if (s.v > v) {
      s.v -= v;
      mass += s.c * v;
      taken += v;
      break;
    }
    mass += s.c * s.v;
    taken += s.v;
    v -= s.v;
    const int next = s.next;
    release(q.front);
    q.front = next;
    if (next < 0)
      q.back = -1;
  }
  return taken;
}

}  // namespace velto::epanet
