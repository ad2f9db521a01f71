// Mixing of water in tanks for the water-quality solver: complete mix, two compartments,
// first-in first-out and last-in first-out plug flow.
#pragma once

#include "quality_segments.h"

namespace velto::epanet {

struct TankQuality {
  int model = 0;       // EN_MixingModel
  double v = 0.0;      // stored volume (ft3)
  double c = 0.0;      // complete mix: quality; two compartments: mixing zone quality; plug flow:
                       // the quality it shows (see tankNodeQuality)
  double v1 = 0.0;     // two compartments: mixing zone volume
  double v1max = 0.0;  //   its capacity
  double v2 = 0.0;     //   stagnant zone volume and quality
  double c2 = 0.0;
  SegmentQueue segs;  // plug flow: the front is the oldest water
};

// Starts a tank with volume v of quality c.
void initTank(TankQuality& t, SegmentPool& pool, int model, double v, double v1max, double c);

// Mixes what flowed in during a step (vin of mass massIn) with the stored water, changes the
// stored volume by the net inflow vnet and returns the quality of the water that leaves.
double mixTank(TankQuality& t, SegmentPool& pool, double vin, double massIn, double vnet, double ctol);

// The tank's quality as a node: a mixed tank's (its mixing zone's) quality; a plug-flow tank's
// last release, or the water it would release next after a step that released none.
double tankNodeQuality(const TankQuality& t);

// The mass the tank stores (quality * ft3).
double tankMass(const TankQuality& t, const SegmentPool& pool);

}  // namespace velto::epanet
