// Reaction rates of the water-quality solver: bulk reactions of any order with an optional
// limiting concentration, pipe wall reactions of order 0 or 1 limited by mass transfer to the
// wall. Concentrations are in the user's units; times in seconds; lengths in feet.
#pragma once

#include <cmath>

namespace velto::epanet {

struct Project;

// Options of bulk reactions (pipes or tanks).
struct BulkKinetics {
  double order = 1.0;
  double climit = 0.0;  // limiting concentration, 0 = none
};

// Rate of change (concentration per second) of a bulk reaction with coefficient kb.
double bulkRate(double c, double kb, const BulkKinetics& kinetics);

// The wall reaction of one pipe during one hydraulic period.
struct WallReaction {
  double order = 1.0;
  double kw = 0.0;  // wall coefficient: ft/s (first order), concentration * ft/s (zero order)
  double kf = 0.0;  // mass transfer coefficient (ft/s), 0 = not limited by mass transfer
  double radius = 0.0;
};

// Rate of change (concentration per second) of the wall reaction at concentration c.
double wallRate(double c, const WallReaction& wall);

// The coefficient (ft/s) of a first-order wall reaction, limited by mass transfer to the wall:
// its rate is 2 k c / radius.
inline double firstOrderWallCoefficient(const WallReaction& wall) {
  return wall.kf > 0.0 ? wall.kw * wall.kf / (wall.kf + std::abs(wall.kw)) : wall.kw;
}

// The wall coefficient (per day) that a roughness correlation `factor` gives a pipe of the file's
// roughness and diameter, in the file's units, under head-loss formula 0 (H-W), 1 (D-W) or 2 (C-M).
double roughnessWallCoefficient(double factor, int formula, double roughness, double diameter);

// Mass transfer coefficient (ft/s) to the wall of a pipe of diameter d and length len at flow
// q (cfs), for molecular diffusivity diffus and kinematic viscosity viscos (ft2/s).
double massTransferCoeff(double q, double d, double len, double diffus, double viscos);

// The wall reaction of pipe k at flow q: its coefficient from the link, the global one or the
// roughness correlation, in the solver's units.
WallReaction wallReactionOf(const Project& p, int k, double q);
// The same into a pipe's own record: a returned copy was read back whole from the separate stores
// that wrote it, a stall at every pipe of every period.
void wallReactionInto(const Project& p, int k, double q, WallReaction& wall);

}  // namespace velto::epanet
