#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QHash>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <velto/units/numeric_text.h>

namespace velto::units {

// What every unit-aware view formats with: the display unit of each quantity in
// the active profile, the specific gravity for pressure heads, the locale and
// number formats, and a revision that grows on every change. The unit profile
// manager holds the one application-wide context; everything runs on the GUI
// thread. Views subscribe and re-render when called with the new revision.
class UnitPresentationContext : public QObject {
public:
  struct Listener {
    QPointer<QObject> receiver;  // null once the receiver is destroyed
    std::function<void(std::uint64_t)> callback;
  };

  UnitPresentationContext() = default;
  ~UnitPresentationContext() override;

  // The display unit code of a quantity; the demand flow rates and tank levels
  // fall back to their source quantity's member when they have none of their own.
  QString unit(const QString& key) const;

  // Calls `callback` with the new revision after each change, for as long as
  // `receiver` lives. The context itself is refused as a receiver.
  void subscribe(QObject* receiver, std::function<void(std::uint64_t)> callback);

  // A value that is not finite or not positive means 1.0. A change raises the
  // revision and calls the listeners; the units stay as they are.
  void setSpecificGravity(double value);

  // Calls every listener whose receiver is alive with the current revision, in
  // subscription order. Callbacks that subscribe or end a subscription change a
  // copy of the map, so the walk is not disturbed.
  void callListeners() const;

  NumericFormatPolicy defaultPolicy{NumericNotation::Significant, 6, false, true};
  QHash<QString, NumericFormatPolicy> policies;  // per quantity key; filled by other views
  QLocale locale;
  std::uint64_t revision = 1;
  double specificGravity = 1.0;
  QJsonObject units;  // quantity key to display unit code; written by the manager only
  std::uint64_t nextListenerId = 0;
  QMap<std::uint64_t, Listener> listeners;
};

class GeographicAltitudePresentation {
public:
  // The altitude (metres) in the context's altitude unit, written with the policy
  // and the context's locale, followed by the unit symbol; "—" when there is no
  // altitude, it is not finite or it cannot be shown in that unit.
  static QString format(const UnitPresentationContext& context, const std::optional<double>& altitude,
                        const NumericFormatPolicy& policy);
};

}  // namespace velto::units
