/*
 * Translates custom profiles to and from one JSON record each and keeps the selection apart in the
 * preferences. Loading reads the selection, filters the records, sorts them by position and then
 * removes clashes. Saving compares the stored records with the snapshot under a single owner lock:
 * equal ones are left alone, changed ones updated, new ones created and unclaimed ones deleted.
 * Both directions recognise records through `ownRecord`, so a record that loading ignores for its
 * version is not touched by saving either.
 */
#include <velto/units/unit_profile_storage.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <velto/config/gui_config_store.h>
#include <velto/config/gui_preferences.h>
#include <velto/config/object_store.h>
#include <velto/units/units.h>

#include "profile_id.h"

namespace velto::units {

namespace {

// The names from here on are the stored form: after changing one, data already written under the
// old name is no longer found.
constexpr const char* collection_name = "unit-profiles";
const QString preference_group = QStringLiteral("units");
const QString selected_id_key = QStringLiteral("selected_profile_id");
const QString selected_name_key = QStringLiteral("selected_profile");
// Stands in when no name was stored. On a first run the id is empty as well, so the manager looks
// up a profile by this name.
const QString canonical_name = QStringLiteral("VELTO Canonical");

const QString version_key = QStringLiteral("unit_profile_version");
const QString profile_id_key = QStringLiteral("profile_id");
const QString name_key = QStringLiteral("name");
const QString position_key = QStringLiteral("position");
const QString overrides_key = QStringLiteral("overrides");

// The position is needed only for sorting; after that the order of the vector carries it, and
// saving numbers the profiles afresh.
struct LoadedProfile {
  velto::units::UnitProfile profile;
  std::int32_t position = 0;
};

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// `error` must not be null, since a failure to open the collection writes its message there.
std::optional<velto::config::ObjectCollection> openUnitProfiles(QString* error) {
  velto::config::OwnerStore* store = guiConfigStore(error);
  if (store == nullptr) {
    return std::nullopt;
  }
  velto::config::Result<velto::config::ObjectCollection> collection = store->collection(collection_name);
  if (!collection) {
    *error = QString::fromStdString(collection.error().message);
    return std::nullopt;
  }
  return std::move(collection).value();
}

// Text that is not valid JSON, or whose top level is not an object, gives an empty object, which
// `ownRecord` then turns down for want of a version.
QJsonObject payloadObject(const velto::config::StoredObject& object) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(object.payload));
  return document.isObject() ? document.object() : QJsonObject();
}

// The version must be the number 1: a 2 or the text "1" is refused, and so is a blank profile id.
// Loosening this test also widens what `writeRecords` may delete.
bool ownRecord(const QJsonObject& record) {
  const QJsonValue version = record.value(version_key);
  return version.isDouble() && version.toDouble() == 1.0 &&
         !record.value(profile_id_key).toString().trimmed().isEmpty();
}

// A whole number, held in 32 bits: larger magnitudes are clamped so that they
// still sort last (or first) instead of overflowing the conversion.
std::int32_t positionOf(const QJsonObject& record) {
  // A missing position, a text or a fraction such as 2.5 counts as 0.
  const QJsonValue value = record.value(position_key);
  if (!value.isDouble()) {
    return 0;
  }
  const double number = value.toDouble();
  if (!std::isfinite(number) || number != std::trunc(number)) {
    return 0;
  }
  // Both limits are exact as doubles, so the cast stays in range: 3000000000 becomes 2147483647.
  const double clamped = std::clamp(number, double(std::numeric_limits<std::int32_t>::min()),
                                    double(std::numeric_limits<std::int32_t>::max()));
  return static_cast<std::int32_t>(clamped);
}

// Walks the table of known quantities rather than the record, so unknown keys never enter the
// profile.
LoadedProfile loadedProfile(const QJsonObject& record) {
  LoadedProfile loaded;
  loaded.position = positionOf(record);
  loaded.profile.id = record.value(profile_id_key).toString().trimmed().toStdString();
  loaded.profile.name = record.value(name_key).toString().trimmed().toStdString();
  const QJsonObject overrides = record.value(overrides_key).toObject();
  // Compared with the number of stored choices below. With five choices, of which one has an
  // unknown key and one a unit not allowed for its quantity, three are accepted and a single
  // warning is logged.
  qsizetype accepted = 0;
  for (const velto::units::UnitField& field : velto::units::unit_fields) {
    const QJsonValue choice = overrides.value(QLatin1String(field.key.data(), qsizetype(field.key.size())));
    if (!choice.isString()) {
      continue;
    }
    const std::string unit = choice.toString().toStdString();
    if (velto::units::isAllowedUnit(field.key, unit)) {
      loaded.profile.units.emplace(std::string(field.key), unit);
      ++accepted;
    }
  }
  if (accepted != overrides.size()) {
    qWarning() << "Ignoring unknown or invalid unit choices in profile" << fromUtf8(loaded.profile.name);
  }
  return loaded;
}

// Drops profiles whose name is empty or taken (built-in names included) and
// gives a fresh id to one whose id is taken.
std::vector<velto::units::UnitProfile> distinctProfiles(std::vector<LoadedProfile> loaded) {
  std::unordered_set<std::string> takenNames;
  std::unordered_set<std::string> takenIds;
  // Built-in names and ids are taken from the start, so a stored profile cannot shadow one of
  // them.
  for (const velto::units::UnitProfile& builtIn : velto::units::predefinedProfiles()) {
    takenNames.insert(builtIn.name);
    takenIds.insert(builtIn.id);
  }
  std::vector<velto::units::UnitProfile> profiles;
  for (LoadedProfile& entry : loaded) {
    velto::units::UnitProfile& profile = entry.profile;
    // Entries arrive sorted by position, so the first holder of a name wins. A skipped profile is
    // absent from later snapshots, and the next successful save deletes its record as unclaimed.
    if (profile.name.empty() || takenNames.contains(profile.name)) {
      qWarning() << "Skipping unit profile with an empty or duplicate name";
      continue;
    }
    // If "Site" and "Plant" share an id, the earlier one keeps it and the later one gets a new
    // one. The next save then updates or keeps one of the two old records, creates one for the new
    // id and deletes the other.
    if (takenIds.contains(profile.id)) {
      profile.id = velto::units::detail::newProfileId();
    }
    // Both sets are filled before the move below, which may leave the name and id empty.
    takenNames.insert(profile.name);
    takenIds.insert(profile.id);
    profiles.push_back(std::move(profile));
  }
  return profiles;
}

// The same profile at the same position must give the same text every time, because `writeRecords`
// compares it with the stored payload to decide whether to write. Quantities without a choice of
// their own are left out.
std::string payloadText(const velto::units::UnitProfile& profile, int position) {
  QJsonObject overrides;
  for (const velto::units::UnitField& field : velto::units::unit_fields) {
    const auto choice = profile.units.find(field.key);
    if (choice != profile.units.end()) {
      overrides.insert(QLatin1String(field.key.data(), qsizetype(field.key.size())),
                       fromUtf8(choice->second));
    }
  }
  // QJsonObject keeps its members in ascending key order, which the compact
  // writer reproduces.
  const QJsonObject record{
      {name_key, fromUtf8(profile.name)},     {overrides_key, overrides}, {position_key, position},
      {profile_id_key, fromUtf8(profile.id)}, {version_key, 1},
  };
  return QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString();
}

QString objectIdText(const velto::config::UnreadableObject& entry) {
  return QString::fromStdString(entry.id ? entry.id->text() : entry.entryName);
}

// The pointers refer to objects inside the snapshot passed to `ownRecords`, which has to outlive
// this struct.
struct OwnRecords {
  std::vector<const velto::config::StoredObject*> candidates;  // listing order
  std::unordered_map<std::string, const velto::config::StoredObject*> byProfileId;
};

// Records sharing a profile id all become candidates, but only the first can be found by that id;
// the others end up unclaimed and are deleted.
OwnRecords ownRecords(const velto::config::ObjectSnapshot& snapshot) {
  OwnRecords own;
  for (const velto::config::StoredObject& object : snapshot.objects) {
    const QJsonObject record = payloadObject(object);
    if (!ownRecord(record)) {
      continue;
    }
    own.candidates.push_back(&object);
    // The first record in listing order keeps a shared profile id.
    own.byProfileId.try_emplace(record.value(profile_id_key).toString().trimmed().toStdString(), &object);
  }
  return own;
}

// Writes every profile and deletes the own records no profile claimed, all in
// one owner session. False after the first refused write; leftovers are then kept.
bool writeRecords(const velto::config::ObjectCollection& collection,
                  const velto::config::OwnerSession& session, const velto::config::ObjectSnapshot& stored,
                  const UnitProfileSnapshot& snapshot) {
  const OwnRecords own = ownRecords(stored);
  // Holds the ids of stored objects, not profile ids.
  std::unordered_set<std::string> handled;
  int position = 0;
  for (const velto::units::UnitProfile& profile : snapshot.profiles) {
    // Skipped before the position is counted, so written positions run 0, 1, 2 without gaps.
    // Removing the first of three profiles therefore changes the text of the other two, and both
    // are updated.
    if (profile.builtIn || profile.id.empty()) {
      continue;
    }
    const std::string text = payloadText(profile, position++);
    const auto record = own.byProfileId.find(profile.id);
    // A second profile with the same id finds its record already handled and gets a record of its
    // own instead of overwriting the first.
    if (record != own.byProfileId.end() && !handled.contains(record->second->id.text())) {
      const velto::config::StoredObject& object = *record->second;
      handled.insert(object.id.text());
      // An unchanged record is not written again, but it is already marked as handled, so the loop
      // below keeps it.
      if (object.payload == text) {
        continue;
      }
      const auto updated = collection.update(session, object.id, text, object.revision);
      if (!updated) {
        qWarning() << "Unable to update unit profile" << QString::fromStdString(updated.error().message);
        return false;
      }
      continue;
    }
    const auto created = collection.create(session, text);
    if (!created) {
      qWarning() << "Unable to create unit profile" << QString::fromStdString(created.error().message);
      return false;
    }
    handled.insert(created->id.text());
  }
  // Deletion comes last, so a refused write above returns while the old records still exist.
  for (const velto::config::StoredObject* candidate : own.candidates) {
    if (handled.contains(candidate->id.text())) {
      continue;
    }
    const auto erased = collection.erase(session, candidate->id, candidate->revision);
    if (!erased) {
      qWarning() << "Unable to delete unit profile" << QString::fromStdString(erased.error().message);
      return false;
    }
  }
  return true;
}

bool saveRecords(const UnitProfileSnapshot& snapshot) {
  QString error;
  const std::optional<velto::config::ObjectCollection> collection = openUnitProfiles(&error);
  if (!collection) {
    qWarning() << "Unable to save custom unit profiles:" << error;
    return false;
  }
  const auto session = collection->store().lock();
  // Held until this function returns, so the records cannot change through another owner session
  // between the read and the writes that rely on their revisions.
  if (!session) {
    qWarning() << "Unable to save custom unit profiles:" << QString::fromStdString(session.error().message);
    return false;
  }
  const auto stored = collection->readAll(session.value());
  if (!stored) {
    qWarning() << "Unable to save custom unit profiles:" << QString::fromStdString(stored.error().message);
    return false;
  }
  return writeRecords(*collection, session.value(), stored.value(), snapshot);
}  // the owner lock is released here, before the preference write takes it again

}  // namespace

// The selection is read first, so the early returns below still deliver it, with an empty list of
// profiles.
UnitProfileSnapshot ConfigUnitProfileStorage::load() const {
  UnitProfileSnapshot snapshot;
  const QJsonObject selection = velto::config::GuiPreferences::group(preference_group);
  snapshot.selectedProfileId = selection.value(selected_id_key).toString();
  snapshot.selectedProfileName = selection.value(selected_name_key).toString(canonical_name);

  QString error;
  const std::optional<velto::config::ObjectCollection> collection = openUnitProfiles(&error);
  if (!collection) {
    qWarning() << "Unable to load custom unit profiles:" << error;
    return snapshot;
  }
  const auto stored = collection->readAll();
  if (!stored) {
    qWarning() << "Unable to load custom unit profiles:" << QString::fromStdString(stored.error().message);
    return snapshot;
  }
  // These are only reported. The remaining records still load, and saving leaves the unreadable
  // ones alone because `ownRecords` looks only at `objects`.
  for (const velto::config::UnreadableObject& entry : stored->unreadable) {
    qWarning() << "Skipping unreadable unit profile record" << objectIdText(entry)
               << QString::fromStdString(entry.error.message);
  }
  std::vector<LoadedProfile> loaded;
  for (const velto::config::StoredObject& object : stored->objects) {
    const QJsonObject record = payloadObject(object);
    if (!ownRecord(record)) {
      qWarning() << "Skipping unit profile record of an unsupported version"
                 << QString::fromStdString(object.id.text());
      continue;
    }
    loaded.push_back(loadedProfile(record));
  }
  // Has to precede `distinctProfiles`, where the first entry wins a clash. The stable sort keeps
  // listing order for equal positions, for instance several records that all fell back to 0.
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const LoadedProfile& a, const LoadedProfile& b) { return a.position < b.position; });
  snapshot.profiles = distinctProfiles(std::move(loaded));
  return snapshot;
}

bool ConfigUnitProfileStorage::save(const UnitProfileSnapshot& snapshot) const {
  const bool recordsSaved = saveRecords(snapshot);
  // The selection is written in every case, also after a failure above.
  const bool selectionSaved =
      velto::config::GuiPreferences::update(preference_group,
                                            QJsonObject{{selected_id_key, snapshot.selectedProfileId},
                                                        {selected_name_key, snapshot.selectedProfileName}},
                                            {});
  // Either part can fail alone: false may mean that the selection was stored but the records were
  // not, or the reverse.
  return recordsSaved && selectionSaved;
}

}  // namespace velto::units
