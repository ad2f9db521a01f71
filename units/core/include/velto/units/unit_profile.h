#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Unit profiles: which unit each quantity is displayed in. Plain values; the
// unit profile manager owns the one collection the application uses.
namespace velto::units {

struct UnitProfile {
  std::string id;    // "canonical", a template id ("CMH", ...) or a random UUID text
  std::string name;  // shown to the user; unique among all profiles
  // Explicit choices, quantity key to unit code; quantities without an entry take
  // their unit by the rules of resolvedUnit.
  std::map<std::string, std::string, std::less<>> units;
  bool builtIn = false;  // built-in profiles are never changed, added or stored
};

struct UnitProfileCollection {
  std::vector<UnitProfile> profiles;  // display order
  std::string selectedId;             // may name no profile: readers then use the first

  // Appends a custom profile (stored with builtIn false). Refuses built-in
  // profiles, empty ids or names, an id or name already present (exact bytes) and
  // units not allowed for their quantity.
  bool add(UnitProfile profile);
  // Selects the first profile with this id; false (selection kept) when none has it.
  bool select(std::string_view id);
};

// The unit a quantity is displayed in under the profile. The view points into the
// profile (valid while it is neither changed nor destroyed) or into the static
// tables; it is empty only for a key that is not a quantity key.
std::string_view resolvedUnit(const UnitProfile& profile, std::string_view key);

// The only validated way to change a profile's choice: false, and nothing changed,
// for a built-in profile or a unit not allowed for the key.
bool setProfileUnit(UnitProfile& profile, std::string_view key, std::string_view unit);

// The twelve built-in profiles: "canonical", then the flow templates CMH to AFD.
std::vector<UnitProfile> predefinedProfiles();

// The built-in profile of one flow template (0 to 10); a default, empty profile
// that is not built-in for any other index.
UnitProfile flowTemplateProfile(std::uint64_t index);

}  // namespace velto::units
