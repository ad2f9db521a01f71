#pragma once

#include <vector>

#include <QString>

#include <velto/units/unit_profile.h>

namespace velto::units {

// What the unit profile manager keeps across runs: the custom profiles in display
// order and the selected profile.
struct UnitProfileSnapshot {
  std::vector<velto::units::UnitProfile> profiles;  // custom profiles only
  QString selectedProfileId;
  QString selectedProfileName;
};

class UnitProfileStorage {
public:
  virtual ~UnitProfileStorage() = default;
  // Whatever could be read; never fails.
  virtual UnitProfileSnapshot load() const = 0;
  // True only when every record write, deletion and the selection write succeeded.
  virtual bool save(const UnitProfileSnapshot& snapshot) const = 0;
};

// Custom profiles as one object each in the collection "unit-profiles" of the
// GUI's owner store, the selection in the preference group "units". Holds no
// state: every call opens what it needs. Problems are logged as warnings; only
// the result of save reports them. GUI thread.
class ConfigUnitProfileStorage final : public UnitProfileStorage {
public:
  UnitProfileSnapshot load() const override;
  bool save(const UnitProfileSnapshot& snapshot) const override;
};

}  // namespace velto::units
