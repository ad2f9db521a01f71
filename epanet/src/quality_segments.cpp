#include "quality_segments.h"

#include <cmath>

namespace velto::epanet {

void SegmentPool::clear() {
  segs_.clear();
  free_ = -1;
}

void SegmentPool::clearQueue(SegmentQueue& q) {
  for (int i = q.front; i >= 0;) {
    const int next = (*this)[i].next;
    release(i);
    i = next;
  }
  q = SegmentQueue{};
}

void SegmentPool::pushFront(SegmentQueue& q, double v, double c) {
  if (v <= 0.0)
    return;
  const int i = allocate(v, c);
  (*this)[i].next = q.front;
  q.front = i;
  if (q.back < 0)
    q.back = i;
}

double SegmentPool::takeBack(SegmentQueue& q, double v, double& mass) {
  // Reversing twice keeps the code to one direction; plug-flow tanks hold few segments.
  reverse(q);
  const double taken = takeFront(q, v, mass);
  reverse(q);
  return taken;
}

void SegmentPool::reverse(SegmentQueue& q) {
  int prev = -1;
  for (int i = q.front; i >= 0;) {
    const int next = (*this)[i].next;
    (*this)[i].next = prev;
    prev = i;
    i = next;
  }
  q.back = q.front;
  q.front = prev;
}

double SegmentPool::mass(const SegmentQueue& q) const {
  double m = 0.0;
  for (int i = q.front; i >= 0; i = (*this)[i].next)
    m += (*this)[i].c * (*this)[i].v;
  return m;
}

void SegmentPool::totals(const SegmentQueue& q, double& volume, double& mass) const {
  double v = 0.0;
  double m = 0.0;
  for (int i = q.front; i >= 0; i = (*this)[i].next) {
    const Segment& segment = (*this)[i];
    v += segment.v;
    m += segment.c * segment.v;
  }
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
