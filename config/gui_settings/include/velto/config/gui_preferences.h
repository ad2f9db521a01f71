#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace velto::config {

// Small named groups of JSON values, one stored object per group in the
// collection "preferences" of the GUI's owner store. All groups are read once
// into a process-wide cache; reads are served from it, and each change rewrites
// only the changed group's record (merged with that record as it is on disk).
//
// Never throws: failures are logged as warnings and reported as an empty group
// or a false result. Thread-safe (one mutex guards the cache and every call).
class GuiPreferences {
public:
  GuiPreferences() = delete;

  // A copy of the group's values; empty when the group has none.
  static QJsonObject group(const QString& group);
  // Undefined when the key is absent.
  static QJsonValue value(const QString& group, const QString& key);
  // Merges values into the stored group, then removes removeKeys (a key in
  // both ends up removed), writes the group's record when its text changed and
  // refreshes the cache. True on success, also when nothing needed writing.
  static bool update(const QString& group, const QJsonObject& values, const QList<QString>& removeKeys = {});
  // Drops the cache so that the next call reads every group again.
  static void reload();
};

}  // namespace velto::config
