/*
 * Serves preference groups from one process-wide cache and writes changes through to the GUI's
 * owner store. The first call loads every group; an update then re-reads the stored records under
 * the owner's lock, merges its changes into the group's record, writes it if needed and only then
 * refreshes the cache. The cache mutex is held for the whole of each call, including the store
 * access, so readers wait while an update is writing. Because it is not recursive, code that holds
 * it must not call the public methods.
 */
#include <velto/config/gui_preferences.h>

#include <velto/config/gui_config_store.h>

#include <QDebug>
#include <QJsonDocument>
#include <QMap>

#include <map>
#include <mutex>
#include <optional>

#include "gui_store_error.h"

namespace velto::config {

namespace {

using velto::config::ObjectCollection;
using velto::config::ObjectSnapshot;
using velto::config::StoredObject;

constexpr const char* collectionName = "preferences";
// These keys are the stored format: records written under other names would no longer be found by
// recordsByGroup.
constexpr const char* versionKey = "preferences_version";
constexpr const char* groupKey = "group";
constexpr const char* valuesKey = "values";

using Groups = QMap<QString, QJsonObject>;

// The process-wide cache: not loaded until the first call needs it.
struct PreferenceCache {
  std::mutex mutex;
  // Empty means not loaded yet, which differs from a loaded map that holds no groups.
  std::optional<Groups> groups;
};

PreferenceCache& cache() {
  static PreferenceCache instance;
  return instance;
}

// The caller must pass a non-null error, since a failure to open the collection writes through it
// unchecked.
std::optional<ObjectCollection> openPreferences(QString* error) {
  velto::config::OwnerStore* store = guiConfigStore(error);
  if (store == nullptr) {
    return std::nullopt;
  }
  auto collection = store->collection(collectionName);
  if (!collection) {
    *error = velto::config::guiErrorText(collection.error());
    return std::nullopt;
  }
  return std::move(collection).value();
}

QJsonObject payloadObject(const StoredObject& object) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(object.payload));
  // Malformed JSON or a top-level array becomes an empty object, which has no version and is
  // therefore skipped by recordsByGroup.
  return document.isObject() ? document.object() : QJsonObject();
}

// Each group's record: the first readable record (ascending object id) whose
// version is 1 and whose group is a non-empty string. Later records of the same
// group are ignored and never touched.
std::map<QString, StoredObject> recordsByGroup(const ObjectSnapshot& snapshot) {
  std::map<QString, StoredObject> records;
  for (const StoredObject& object : snapshot.objects) {
    const QJsonObject payload = payloadObject(object);
    const QJsonValue version = payload.value(QLatin1String(versionKey));
    const QJsonValue group = payload.value(QLatin1String(groupKey));
    // The version must be a JSON number equal to 1: the string "1" and the number 2 are both
    // passed over, and so stay untouched by updates.
    if (!version.isDouble() || version.toDouble() != 1.0 || !group.isString() || group.toString().isEmpty()) {
      continue;
    }
    // try_emplace keeps the entry already there, so of two records for one group the lower id
    // wins, for loading and for updating alike.
    records.try_emplace(group.toString(), object);
  }
  return records;
}

QJsonObject valuesOf(const StoredObject& record) {
  // A missing or non-object "values" entry yields an empty object, so the group then reads as
  // having no preferences.
  return payloadObject(record).value(QLatin1String(valuesKey)).toObject();
}

Groups loadAll() {
  QString error;
  const std::optional<ObjectCollection> preferences = openPreferences(&error);
  if (!preferences) {
    qWarning() << "Unable to load GUI preferences, using defaults:" << error;
    return {};
  }
  auto snapshot = preferences->readAll();
  if (!snapshot) {
    qWarning() << "Unable to load GUI preferences, using defaults:"
               << velto::config::guiErrorText(snapshot.error());
    return {};
  }
  // One unreadable record costs only itself; the remaining groups still load.
  for (const auto& entry : snapshot->unreadable) {
    qWarning() << "Skipping unreadable preferences record" << QString::fromStdString(entry.entryName)
               << velto::config::guiErrorText(entry.error);
  }
  Groups groups;
  for (const auto& [group, record] : recordsByGroup(snapshot.value())) {
    groups.insert(group, valuesOf(record));
  }
  return groups;
}

// With the cache mutex held: the cache, loaded first when needed. A failed
// load is kept (as empty groups) until reload().
Groups& loadedLocked(PreferenceCache& state) {
  if (!state.groups) {
    state.groups = loadAll();
  }
  return *state.groups;
}

// Writes the version and group that recordsByGroup demands, so the record is found again on the
// next read. The compact form also serves update's comparison with the stored text.
std::string serialisedRecord(const QString& group, const QJsonObject& values) {
  QJsonObject payload;
  payload.insert(QLatin1String(versionKey), 1);
  payload.insert(QLatin1String(groupKey), group);
  payload.insert(QLatin1String(valuesKey), values);
  return QJsonDocument(payload).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

QJsonObject GuiPreferences::group(const QString& group) {
  PreferenceCache& state = cache();
  std::lock_guard lock(state.mutex);
  // Looking up an unknown group returns an empty object without adding it to the cache. The result
  // is a copy, so it stays valid once the mutex is released.
  return loadedLocked(state).value(group);
}

QJsonValue GuiPreferences::value(const QString& group, const QString& key) {
  return GuiPreferences::group(group).value(key);
}

bool GuiPreferences::update(const QString& group, const QJsonObject& values,
                            const QList<QString>& removeKeys) {
  PreferenceCache& state = cache();
  std::lock_guard lock(state.mutex);
  // Loads all groups before the write. Otherwise the insert at the end would have no full cache to
  // go into, and the other groups would seem absent.
  Groups& groups = loadedLocked(state);

  QString error;
  const std::optional<ObjectCollection> preferences = openPreferences(&error);
  if (!preferences) {
    qWarning() << "Unable to save GUI preferences:" << error;
    return false;
  }
  // The owner's lock is held from this read to the write, so no other holder of it can change the
  // record in between.
  auto session = preferences->store().lock();
  if (!session) {
    qWarning() << "Unable to save GUI preferences:" << velto::config::guiErrorText(session.error());
    return false;
  }
  auto snapshot = preferences->readAll(session.value());
  if (!snapshot) {
    qWarning() << "Unable to save GUI preferences:" << velto::config::guiErrorText(snapshot.error());
    return false;
  }
  const auto records = recordsByGroup(snapshot.value());
  const auto record = records.find(group);

  // The merge starts from the record as stored, not from the cache, so that
  // keys written meanwhile by another process survive.
  QJsonObject merged = record != records.end() ? valuesOf(record->second) : QJsonObject();
  for (auto it = values.begin(); it != values.end(); ++it) {
    merged.insert(it.key(), it.value());
  }
  // Removal follows the merge. With {a:1, b:2} stored, values {b:3, c:4} and removeKeys {a}, the
  // result is {b:3, c:4}.
  for (const QString& key : removeKeys) {
    merged.remove(key);
  }

  const std::string payload = serialisedRecord(group, merged);
  // Starts as success, so an unchanged record, or an empty result for a group with no record,
  // returns true without a write.
  velto::config::Result<bool> written = true;
  if (record != records.end()) {
    if (payload != record->second.payload) {
      // Passes the id and revision just read under this session. A group whose last key was
      // removed keeps its record, with empty values.
      auto updated =
          preferences->update(session.value(), record->second.id, payload, record->second.revision);
      written = updated ? velto::config::Result<bool>(true) : velto::config::Result<bool>(updated.error());
    }
  } else if (!merged.isEmpty()) {
    auto created = preferences->create(session.value(), payload);
    written = created ? velto::config::Result<bool>(true) : velto::config::Result<bool>(created.error());
  }
  if (!written) {
    qWarning() << "Unable to save GUI preferences" << group << velto::config::guiErrorText(written.error());
    return false;
  }
  // Reached only after a successful or needless write, so a failed save leaves the cache at its
  // former values. The merged object also brings in keys that another process had stored.
  groups.insert(group, merged);
  return true;
}

void GuiPreferences::reload() {
  PreferenceCache& state = cache();
  std::lock_guard lock(state.mutex);
  // Only empties the cache; the next read or update loads it again, which also gives a failed load
  // another try.
  state.groups.reset();
}

}  // namespace velto::config
