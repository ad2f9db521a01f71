#include "quality_tank.h"

#include <algorithm>
#include <cmath>

namespace velto::epanet {

namespace {

constexpr int kMix1 = 0;
constexpr int kMix2 = 1;
constexpr int kFifo = 2;

// The quality of the parcel a plug-flow tank releases next: its oldest (FIFO) or newest (LIFO).
double nextOut(const TankQuality& t, const SegmentPool& pool) {
  if (t.segs.front < 0)
    return t.c;
  return (t.model == kFifo ? pool.front(t.segs) : pool.back(t.segs)).c;
}

double mixComplete(TankQuality& t, double vin, double massIn, double vnet) {
  if (t.v + vin > 0.0)
    t.c = (t.c * t.v + massIn) / (t.v + vin);
  t.v = std::max(t.v + vnet, 0.0);
  return t.c;
}

// Inflow mixes into the mixing zone; while filling, what the full zone cannot hold spills into
// the stagnant zone; while draining, the stagnant zone refills the mixing zone.
double mixTwoCompartments(TankQuality& t, double vin, double massIn, double vnet) {
  if (vnet > 0.0) {
    if (t.v1 + vin > 0.0)
      t.c = (t.c * t.v1 + massIn) / (t.v1 + vin);
    const double spill = std::max(t.v1 + vnet - t.v1max, 0.0);
    if (spill > 0.0) {
      t.c2 = (t.c2 * t.v2 + t.c * spill) / (t.v2 + spill);
      t.v2 += spill;
    }
    t.v1 = std::min(t.v1 + vnet, t.v1max);
  } else {
    const double refill = std::min(t.v2, -vnet);
    const double v = t.v1 + vin + refill;
    if (v > 0.0)
      t.c = (t.c * t.v1 + massIn + t.c2 * refill) / v;
    t.v2 -= refill;
    t.v1 = std::max(t.v1 + vnet + refill, 0.0);
  }
  t.v = t.v1 + t.v2;
  return t.c;
}

// Inflow whose quality lies within the tolerance of the newest parcel's only makes that parcel
// larger (it keeps its quality, as the reference engine's tanks do); other inflow is a new parcel.
void addInflow(TankQuality& t, SegmentPool& pool, double vin, double cin, double ctol) {
  if (vin <= 0.0)
    return;
  if (t.segs.front >= 0 && std::abs(pool.back(t.segs).c - cin) <= ctol)
    pool.back(t.segs).v += vin;
  else
    pool.pushBack(t.segs, vin, cin, 0.0);
}

// The tank shows the water it released during the step (outflow and spill together), or, when
// it released none, the water it would release next.
double mixPlugFlow(TankQuality& t, SegmentPool& pool, double vin, double massIn, double vnet, double ctol) {
  const double cin = vin > 0.0 ? massIn / vin : 0.0;
  addInflow(t, pool, vin, cin, ctol);
  const double vout = std::max(vin - vnet, 0.0);
  double mass = 0.0;
  const double taken =
      t.model == kFifo ? pool.takeFront(t.segs, vout, mass) : pool.takeBack(t.segs, vout, mass);
  t.v = std::max(t.v + vnet, 0.0);
  t.c = taken > 0.0 ? mass / taken : nextOut(t, pool);
  return t.c;
}

}  // namespace

void initTank(TankQuality& t, SegmentPool& pool, int model, double v, double v1max, double c) {
  pool.clearQueue(t.segs);
  t.model = model;
  t.v = v;
  t.c = t.c2 = c;
  t.v1max = std::max(v1max, 0.0);
  t.v1 = std::min(v, t.v1max);
  t.v2 = v - t.v1;
  if (model >= kFifo)
    pool.pushBack(t.segs, v, c, 0.0);
}

double mixTank(TankQuality& t, SegmentPool& pool, double vin, double massIn, double vnet, double ctol) {
  switch (t.model) {
    case kMix1:
      return mixComplete(t, vin, massIn, vnet);
    case kMix2:
      return mixTwoCompartments(t, vin, massIn, vnet);
    default:
      return mixPlugFlow(t, pool, vin, massIn, vnet, ctol);
  }
}

double tankNodeQuality(const TankQuality& t) {
  return t.c;
}

double tankMass(const TankQuality& t, const SegmentPool& pool) {
  switch (t.model) {
    case kMix1:
      return t.c * t.v;
    case kMix2:
      return t.c * t.v1 + t.c2 * t.v2;
    default:
      return pool.mass(t.segs);
  }
}

}  // namespace velto::epanet
