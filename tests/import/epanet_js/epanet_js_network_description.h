#pragma once

// A seeded water network described once and written twice: as an epanet-js project database (the
// fixture writer) and as the same network in INP text, both in the description's own units.

#include "epanet_js_fixture.h"

#include <QString>

#include <cstdint>

namespace velto::test {

struct EpanetJsNetworkDescription {
  bool usCustomary = false;  // GPM, feet, inches, psi; else LPS and metres
  QString headloss;          // "H-W", "D-W" or "C-M"
  int junctions = 0;
  bool reservoirPattern = false;
  bool tankVolumeCurve = false;
  bool materials = false;  // pipes take their roughness from the library
  // Pumps of every definition (power, a referenced curve, an inline curve with speed and price
  // patterns), one valve, structured and raw controls and rules, and the water quality.
  int valveType = 0;   // PRV, PSV, FCV, PBV, TCV, GPV, PCV
  int quality = 0;     // chemical, water age, source trace
  int sourceType = 0;  // concentration, mass, flow paced, setpoint
  int mixing = 0;      // complete, two-compartment, FIFO, LIFO
  std::uint64_t seed = 0;
};

EpanetJsNetworkDescription describeEpanetJsNetwork(std::uint64_t seed);

// Both writings of one seeded network (same element order, ids and values).
struct EpanetJsNetworkWritings {
  EpanetJsFixture project;
  QString inp;
};

EpanetJsNetworkWritings writeEpanetJsNetwork(const EpanetJsNetworkDescription& description);

}  // namespace velto::test
