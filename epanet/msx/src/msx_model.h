// The multi-species model as read from an input file: options, species with their reactions,
// coefficients, terms, patterns, sources and initial qualities over one toolkit network.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "msx_expression.h"

namespace velto::epanet::msx {

enum class AreaUnits { Ft2 = 0, M2 = 1, Cm2 = 2 };
enum class RateUnits { Sec = 0, Min = 1, Hr = 2, Day = 3 };
enum class SolverKind { Euler = 0, RungeKutta = 1, Rosenbrock = 2 };
enum class Coupling { Full = 0, None = 1 };
enum class SpeciesKind { Bulk = 0, Wall = 1 };
// Numbering of the reference's MSXgetspecies-compatible expression kinds.
enum class ReactionKind { None = 0, Rate = 1, Formula = 2, Equil = 3 };
enum SourceKind : int {
  kSourceNone = -1,
  kSourceConc = 0,
  kSourceMass = 1,
  kSourceSetpoint = 2,
  kSourceFlowPaced = 3
};

struct Options {
  AreaUnits area = AreaUnits::Ft2;
  RateUnits rate = RateUnits::Hr;
  SolverKind solver = SolverKind::Euler;
  Coupling coupling = Coupling::None;
  long timestep = 300;  // s
  double rtol = 0.001;
  double atol = 0.01;
  int segments = 5000;
  double peclet = 1000.0;
};

struct Reaction {
  ReactionKind kind = ReactionKind::None;
  Program program;
  std::string text;
  int line = 0;
};

// The longest units text a species keeps: MSXgetspecies writes it and its end into 16 bytes.
inline constexpr std::size_t kMsxMaxUnits = 15;

struct Species {
  std::string id;
  SpeciesKind kind = SpeciesKind::Bulk;
  std::string units;
  double atol = 0.0;  // from the options unless the species gives its own
  double rtol = 0.0;
  bool ownTolerance = false;
  Reaction pipe, tank;
  // Diffusivity (ft2/s) or, when fixed, the longitudinal dispersion coefficient (ft2/s).
  bool hasDiffusivity = false;
  bool fixedDispersion = false;
  double diffusivity = 0.0;
  bool reported = true;
  int precision = 2;
};

struct Coefficient {
  std::string id;
  double value = 0.0;
};

struct Term {
  std::string id;
  std::string text;
  Program program;
  int line = 0;
};

struct Pattern {
  std::string id;
  std::vector<double> factors;
};

struct Source {
  int kind = kSourceNone;
  double strength = 0.0;
  int pattern = 0;  // 1-based, 0 none
};

struct ReportOptions {
  bool allNodes = false;
  bool allLinks = false;
  std::vector<int> nodes, links;
  std::string file;
  int pageSize = 0;
};

struct Model {
  std::string title;
  Options options;
  std::vector<Species> species;
  std::vector<Coefficient> parameters;
  std::vector<Coefficient> constants;
  std::vector<Term> terms;
  std::vector<int> termOrder;        // terms in dependency order
  std::vector<int> formulaOrder[2];  // formula species of the pipes, the tanks, in dependency order
  std::vector<Pattern> patterns;
  ReportOptions report;

  int nodes = 0, links = 0, tanks = 0;
  // Per node and species (index node * S + s, nodes 1-based so row 0 is unused), likewise links.
  std::vector<double> nodeInit, linkInit;
  std::vector<Source> sources;  // per node and species
  // Per link and parameter, per tank and parameter (tank 1-based).
  std::vector<double> pipeParams, tankParams;

  int speciesCount() const { return static_cast<int>(species.size()); }
  std::size_t at(int entity, int s) const {
    return static_cast<std::size_t>(entity) * species.size() + static_cast<std::size_t>(s);
  }
};

}  // namespace velto::epanet::msx
