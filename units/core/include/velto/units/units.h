#pragma once

#include <optional>
#include <string_view>

#include <velto/units/unit_tables.h>

// Quantities, allowed units and conversion. Pure functions over the static tables
// of unit_tables.h: no state, no allocation, safe from any thread. Keys and unit
// codes are compared as exact bytes (case-sensitive, no trimming).
namespace velto::units {

// The canonical unit of a quantity (a view into the tables); empty for an unknown key.
std::string_view canonicalUnit(std::string_view key);

// True when `unit` is one of the codes the quantity may be displayed in. A code
// never matches part of a longer code ("m" is not allowed for "volume").
bool isAllowedUnit(std::string_view key, std::string_view unit);

// The quantity whose display unit `key` follows when a profile chooses none for
// it ("base_demand_flow_rate" follows "volumetric_flow_rate"); empty otherwise.
std::string_view inheritedUnitQuantity(std::string_view key);

// Pressure per foot of water column as the hydraulic engine defines it, for the
// pressure codes a pressure head may be shown in ("psi", "kPa", "bar", "Pa").
std::optional<double> epanetPressureUnitsPerFoot(std::string_view unit);

// The value converted from one allowed unit of the quantity to another; nothing
// when either unit is not allowed, the value or the result is not finite.
// "pressure_head" needs a specific gravity and converts only in the second form.
// Pressures, the engine's eleven flow units and horsepower convert by the engine's own constants,
// so that a value read from an input file or reported by a run shows as the engine
// has it, and a value typed in converts back to what was typed.
std::optional<double> convert(std::string_view key, double value, std::string_view from, std::string_view to);
std::optional<double> convert(std::string_view key, double value, std::string_view from, std::string_view to,
                              double specificGravity);

}  // namespace velto::units
