#pragma once

#include <cstdint>
#include <functional>

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <velto/units/unit_presentation_context.h>
#include <velto/units/unit_profile.h>
#include <velto/units/unit_profile_storage.h>

namespace velto::units {

// The process-wide owner of the unit profiles: the built-in ones, the user's
// custom ones (loaded once, at construction), which one is active and the
// presentation context every view formats with. GUI thread only, no locks.
//
// Changing a profile in place (rename, delete, a unit choice) is done by the
// caller on `collection`, followed by rebuild() (when ids, names, units or the set
// of profiles changed), persist() and notify(source), in this order.
class UnitProfileManager {
public:
  // One profile ready for display.
  struct Profile {
    QString id;
    QString name;
    QJsonObject units;  // every quantity key, in table order, to its resolved unit
    bool builtIn = false;
  };

  // The one manager, built on first call.
  static UnitProfileManager& instance();

  // Loads the stored custom profiles and selection. instance() is what the
  // application uses; a manager of its own serves tests.
  UnitProfileManager();

  void rebuild();
  // Index in `profiles` of the selected profile; 0 (the canonical profile) when
  // the selection names none.
  int activeIndex() const;
  // Saves the custom profiles and the selection; a failure is only logged.
  void persist() const;
  // Brings `context` up to date (new revision and its listeners only when the
  // units changed), then calls every profile-list listener except `source`.
  void notify(QObject* source);

  // A custom profile copied from profiles[sourceIndex] under the trimmed name,
  // selected, saved and announced. False, and nothing changed, for an index out of
  // range or an empty or taken name.
  bool create(int sourceIndex, const QString& name, QObject* source);
  // A custom profile with the given quantity-key-to-unit-code choices. False, and
  // nothing changed, for an empty or taken name or any choice refused.
  bool createFromUnits(const QString& name, const QJsonObject& units, bool select, QObject* source);
  // Makes profiles[index] active, saves and announces; nothing for an index out of range.
  void select(int index, QObject* source);

  ConfigUnitProfileStorage storage;
  velto::units::UnitProfileCollection collection;
  QList<Profile> profiles;
  UnitPresentationContext context;
};

// Announces that the profile list or the selection changed. One per process.
class UnitProfileNotifications : public QObject {
public:
  struct Listener {
    QPointer<QObject> receiver;
    std::function<void()> callback;
  };

  static UnitProfileNotifications& instance();

  UnitProfileNotifications() = default;
  ~UnitProfileNotifications() override;

  // Calls `callback` after each change for as long as `receiver` lives.
  void subscribe(QObject* receiver, std::function<void()> callback);
  // Calls every live listener whose receiver is not `source` (null skips nobody).
  void callListeners(const QObject* source) const;

  std::uint64_t nextListenerId = 0;
  QMap<std::uint64_t, Listener> listeners;
};

}  // namespace velto::units
