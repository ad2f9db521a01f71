/*
 * Resolves which unit a profile shows for a quantity, edits profiles and builds the built-in ones.
 * Profiles hold explicit choices, and resolvedUnit fills the gaps in a fixed order that ends at
 * the canonical unit. Editing and adding check units against the allowed codes first, while
 * built-in profiles are filled straight from the tables.
 */
#include <velto/units/unit_profile.h>

#include <algorithm>
#include <array>

#include <velto/units/units.h>

#include "profile_id.h"

namespace velto::units {
namespace {

constexpr std::string_view canonical_name = "VELTO Canonical";
// Templates up to this index set at most the flow unit; those from 6 on also take the US customary
// table, so the order of the template tables matters.
constexpr std::uint64_t last_metric_template = 5;

struct UnitChoice {
  std::string_view key;
  std::string_view unit;
};

// What every US customary template shows besides its flow unit. The leak areas
// stay in square millimetres on purpose.
constexpr std::array<UnitChoice, 28> us_customary_units{{
    {"length", "ft"},
    {"elevation", "ft"},
    {"altitude", "ft"},
    {"distance", "ft"},
    {"vertical_offset", "ft"},
    {"link_diameter", "in"},
    {"tank_diameter", "ft"},
    {"darcy_weisbach_roughness_height", "millift"},
    {"area", "ft2"},
    {"volume", "ft3"},
    {"tank_minimum_volume", "ft3"},
    {"velocity", "ft/s"},
    {"hydraulic_head", "ft"},
    {"pressure_head", "psi"},
    {"water_level", "ft"},
    {"tank_initial_level", "ft"},
    {"tank_minimum_level", "ft"},
    {"tank_maximum_level", "ft"},
    {"head_gain", "ft"},
    {"head_loss", "ft"},
    {"head_loss_gradient", "ft/1000ft"},
    {"pressure", "psi"},
    {"stress", "psi"},
    {"first_order_wall_reaction_coefficient", "ft/d"},
    {"leak_area_per_100m_pipe_length", "mm2/(100.ft)"},
    {"leak_area_expansion_per_pressure_head", "mm2/ft"},
    {"power", "hp"},
    {"energy_intensity", "kW.h/ft3"},
}};

// The pointer leads into the profile's map and is null without an entry, which lets callers tell
// no choice from a choice that is not allowed.
const std::string* entryOf(const UnitProfile& profile, std::string_view key) {
  const auto found = profile.units.find(key);
  return found == profile.units.end() ? nullptr : &found->second;
}

}  // namespace

std::string_view resolvedUnit(const UnitProfile& profile, std::string_view key) {
  // The minimum volume always shows as the volume does; its own entry is ignored.
  if (key == "tank_minimum_volume") {
    return resolvedUnit(profile, "volume");
  }
  const std::string* own = entryOf(profile, key);
  // A pressure unit chosen for pressures also shows pressure heads until the
  // profile chooses a pressure-head unit of its own.
  if (key == "pressure_head" && own == nullptr) {
    // A pressure unit that heads cannot be shown in is passed over. An entry of the head's own,
    // even one that is not allowed, keeps this branch from running.
    const std::string* pressure = entryOf(profile, "pressure");
    if (pressure != nullptr && isAllowedUnit(key, *pressure)) {
      return *pressure;
    }
  }
  if (own != nullptr && isAllowedUnit(key, *own)) {
    return *own;
  }
  const std::string_view source = inheritedUnitQuantity(key);
  if (!source.empty()) {
    return resolvedUnit(profile, source);
  }
  return canonicalUnit(key);
}

bool setProfileUnit(UnitProfile& profile, std::string_view key, std::string_view unit) {
  if (profile.builtIn || !isAllowedUnit(key, unit)) {
    return false;
  }
  // Without an entry an inheriting quantity would follow its source, and a
  // pressure head would follow a "pressure" entry; only otherwise is the
  // canonical unit the same as no entry at all.
  const bool followsAnother = !inheritedUnitQuantity(key).empty() ||
                              (key == "pressure_head" && entryOf(profile, "pressure") != nullptr);
  // For a quantity that follows nothing, choosing the canonical unit just removes the entry. A
  // base demand flow rate keeps an explicit one: without it, a profile showing volumetric flow in
  // another unit would show the demand in that unit too.
  if (unit == canonicalUnit(key) && !followsAnother) {
    const auto found = profile.units.find(key);
    if (found != profile.units.end()) {
      profile.units.erase(found);
    }
    return true;
  }
  profile.units.insert_or_assign(std::string(key), std::string(unit));
  return true;
}

bool UnitProfileCollection::add(UnitProfile profile) {
  if (profile.builtIn || profile.id.empty() || profile.name.empty()) {
    return false;
  }
  const bool clash = std::any_of(profiles.begin(), profiles.end(), [&](const UnitProfile& present) {
    return present.id == profile.id || present.name == profile.name;
  });
  if (clash) {
    return false;
  }
  // Every entry is checked before the profile is appended, so one unit that is not allowed leaves
  // the collection as it was.
  for (const auto& [key, unit] : profile.units) {
    if (!isAllowedUnit(key, unit)) {
      return false;
    }
  }
  profile.builtIn = false;
  profiles.push_back(std::move(profile));
  return true;
}

bool UnitProfileCollection::select(std::string_view id) {
  const auto found = std::find_if(profiles.begin(), profiles.end(),
                                  [&](const UnitProfile& profile) { return profile.id == id; });
  if (found == profiles.end()) {
    return false;
  }
  selectedId = std::string(id);
  return true;
}

UnitProfile flowTemplateProfile(std::uint64_t index) {
  // The profile returned for an index past the end has an empty id, which add refuses.
  if (index >= flow_template_names.size()) {
    return {};
  }
  UnitProfile profile;
  profile.id = std::string(flow_template_names[index]);
  profile.name = profile.id;
  profile.builtIn = true;
  const std::string_view flowUnit = flow_template_units[index];
  // A flow unit that is already canonical needs no entry, since resolvedUnit ends at the same
  // unit.
  if (flowUnit != canonicalUnit("volumetric_flow_rate")) {
    profile.units.emplace("volumetric_flow_rate", flowUnit);
  }
  if (index > last_metric_template) {
    // Written directly because setProfileUnit refuses built-in profiles. No check runs here, and
    // resolvedUnit skips units that are not allowed, so a wrong code in the table would raise no
    // error.
    for (const UnitChoice& choice : us_customary_units) {
      profile.units.emplace(choice.key, choice.unit);
    }
  }
  return profile;
}

std::vector<UnitProfile> predefinedProfiles() {
  std::vector<UnitProfile> profiles;
  profiles.reserve(1 + flow_template_names.size());
  UnitProfile canonical;
  canonical.id = std::string(velto::units::detail::kCanonicalProfileId);
  canonical.name = std::string(canonical_name);
  canonical.builtIn = true;
  profiles.push_back(std::move(canonical));
  // The table order becomes the display order behind the canonical profile.
  for (std::uint64_t index = 0; index < flow_template_names.size(); ++index) {
    profiles.push_back(flowTemplateProfile(index));
  }
  return profiles;
}

}  // namespace velto::units
