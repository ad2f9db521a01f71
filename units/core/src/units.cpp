#include <velto/units/units.h>

#include <cmath>

namespace velto::units {
namespace {

constexpr std::string_view pressure_head_key = "pressure_head";

struct Inheritance {
  std::string_view key;
  std::string_view source;
};

constexpr std::array<Inheritance, 6> inherited_quantities{{
    {"base_demand_flow_rate", "volumetric_flow_rate"},
    {"customer_demand_flow_rate", "volumetric_flow_rate"},
    {"tank_initial_level", "water_level"},
    {"tank_minimum_level", "water_level"},
    {"tank_maximum_level", "water_level"},
    {"tank_minimum_volume", "volume"},
}};

struct PressurePerFoot {
  std::string_view code;
  double perFoot;
};

// The engine's own constants, not the physical factors: "bar" is deliberately not
// the "kPa" figure divided by 100, so that heads match the engine's reports.
constexpr std::array<PressurePerFoot, 4> epanet_pressure_per_foot{{
    {"psi", 0.4333},
    {"kPa", 2.9876035},
    {"bar", 0.0298751684},
    {"Pa", 2987.6035},
}};

struct FlowPerCfs {
  std::string_view code;
  double perCfs;
};

// The engine's flow units per cubic foot per second, not the physical factors. A flow read from
// an input file reaches the model through them (the engine converts the file's unit to cubic
// metres per hour), and results come back in cubic metres per hour likewise; shown through the
// same factors, a flow reads as the file wrote it and as the engine reports it, and one typed in
// comes back as typed.
constexpr std::array<FlowPerCfs, 11> epanet_flow_per_cfs{{
    {"m3/h", 101.94},
    {"L/s", 28.317},
    {"L/min", 1699.0},
    {"ML/d", 2.4466},
    {"m3/d", 2446.6},
    {"m3/s", 0.028317},
    {"ft3/s", 1.0},
    {"US gal/min", 448.831},
    {"MUSgal/d", 0.64632},
    {"MImpgal/d", 0.5382},
    {"acre.ft/d", 1.9837},
}};

// A flow unit's factor to cubic metres per second through the engine's constants: the cubic
// metre per hour keeps its exact factor, which every other unit is reached from.
constexpr std::optional<double> epanetFlowFactor(std::string_view code) {
  for (const FlowPerCfs& entry : epanet_flow_per_cfs) {
    if (entry.code == code) {
      return (1.0 / 3600.0) * epanet_flow_per_cfs[0].perCfs / entry.perCfs;
    }
  }
  return std::nullopt;
}

// The engine's kilowatts per horsepower (0.7457), by which a pump's power read from a file in
// horsepower reaches the model and is written back: shown through it, it reads as written.
constexpr double epanet_watts_per_horsepower = 745.7;

constexpr const UnitField* findField(std::string_view key) {
  for (const UnitField& field : unit_fields) {
    if (field.key == key) {
      return &field;
    }
  }
  return nullptr;
}

constexpr std::optional<double> scaleOf(std::string_view code) {
  for (const UnitScale& scale : unit_scales) {
    if (scale.code == code) {
      return scale.factor;
    }
  }
  return std::nullopt;
}

constexpr bool listContains(std::string_view list, std::string_view unit) {
  while (true) {
    const std::size_t separator = list.find(';');
    if (list.substr(0, separator) == unit) {
      return true;
    }
    if (separator == std::string_view::npos) {
      return false;
    }
    list.remove_prefix(separator + 1);
  }
}

constexpr bool allowedIn(std::string_view key, std::string_view unit) {
  const UnitField* field = findField(key);
  if (field == nullptr || unit.empty() || field->allowedUnits.empty()) {
    return false;
  }
  return listContains(field->allowedUnits, unit);
}

// The tables promise that the canonical unit leads each allowed list and that
// every allowed code has exactly one non-zero factor; check that when compiling.
constexpr bool tablesConsistent() {
  for (std::size_t row = 0; row < unit_fields.size(); ++row) {
    const UnitField& field = unit_fields[row];
    if (canonical_quantities[row].key != field.key ||
        field.allowedUnits.substr(0, field.allowedUnits.find(';')) != canonical_quantities[row].unit) {
      return false;
    }
  }
  for (const UnitScale& scale : unit_scales) {
    int rows = 0;
    bool allowedSomewhere = false;
    for (const UnitScale& other : unit_scales) {
      rows += other.code == scale.code ? 1 : 0;
    }
    for (const UnitField& field : unit_fields) {
      allowedSomewhere = allowedSomewhere || listContains(field.allowedUnits, scale.code);
    }
    if (rows != 1 || !allowedSomewhere || scale.factor == 0.0) {
      return false;
    }
  }
  for (const UnitField& field : unit_fields) {
    std::string_view list = field.allowedUnits;
    while (!list.empty()) {
      const std::size_t separator = list.find(';');
      if (!scaleOf(list.substr(0, separator))) {
        return false;
      }
      list.remove_prefix(separator == std::string_view::npos ? list.size() : separator + 1);
    }
  }
  return true;
}
static_assert(tablesConsistent(), "unit tables disagree with each other");

std::optional<double> finiteOrNothing(double value) {
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Metres of water column per unit of pressure under the given specific gravity;
// "m" and "ft" keep their length factors.
double pressureHeadFactor(std::string_view code, double lengthFactor, double specificGravity) {
  const std::optional<double> perFoot = epanetPressureUnitsPerFoot(code);
  if (!perFoot) {
    return lengthFactor;
  }
  return 0.3048 / (specificGravity * *perFoot);
}

}  // namespace

std::string_view canonicalUnit(std::string_view key) {
  for (const CanonicalQuantity& quantity : canonical_quantities) {
    if (quantity.key == key) {
      return quantity.unit;
    }
  }
  return {};
}

bool isAllowedUnit(std::string_view key, std::string_view unit) {
  return allowedIn(key, unit);
}

std::string_view inheritedUnitQuantity(std::string_view key) {
  for (const Inheritance& inheritance : inherited_quantities) {
    if (inheritance.key == key) {
      return inheritance.source;
    }
  }
  return {};
}

std::optional<double> epanetPressureUnitsPerFoot(std::string_view unit) {
  for (const PressurePerFoot& entry : epanet_pressure_per_foot) {
    if (entry.code == unit) {
      return entry.perFoot;
    }
  }
  return std::nullopt;
}

std::optional<double> convert(std::string_view key, double value, std::string_view from,
                              std::string_view to) {
  if (key == pressure_head_key) {
    return std::nullopt;
  }
  return convert(key, value, from, to, 1.0);
}

std::optional<double> convert(std::string_view key, double value, std::string_view from, std::string_view to,
                              double specificGravity) {
  if (!isAllowedUnit(key, from) || !isAllowedUnit(key, to) || !std::isfinite(value)) {
    return std::nullopt;
  }
  const bool pressureHead = key == pressure_head_key;
  if (pressureHead && (!std::isfinite(specificGravity) || specificGravity <= 0.0)) {
    return std::nullopt;
  }
  if (from == to) {
    return value;
  }
  std::optional<double> fromFactor = scaleOf(from);
  std::optional<double> toFactor = scaleOf(to);
  if (!fromFactor || !toFactor || *toFactor == 0.0) {
    return std::nullopt;
  }
  if (pressureHead) {
    fromFactor = pressureHeadFactor(from, *fromFactor, specificGravity);
    toFactor = pressureHeadFactor(to, *toFactor, specificGravity);
  } else if (const auto engineFrom = epanetFlowFactor(from), engineTo = epanetFlowFactor(to);
             engineFrom && engineTo) {
    fromFactor = engineFrom;
    toFactor = engineTo;
  }
  if (from == "hp") {
    fromFactor = epanet_watts_per_horsepower;
  }
  if (to == "hp") {
    toFactor = epanet_watts_per_horsepower;
  }
  return finiteOrNothing(value * *fromFactor / *toFactor);
}

}  // namespace velto::units
