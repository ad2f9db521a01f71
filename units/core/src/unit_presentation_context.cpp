/*
 * Answers which unit a quantity is shown in, announces changes of the specific gravity and writes
 * altitudes. A change is stored and the revision raised before the listeners are called, so a
 * callback already finds the new state. Altitude text looks up the unit, converts from metres and
 * formats with the context's locale.
 */
#include <velto/units/unit_presentation_context.h>

#include <cmath>

#include <velto/units/units.h>

#include "listener_map.h"
#include "profile_id.h"

namespace velto::units {

namespace {

QString stringMember(const QJsonObject& object, const QString& key) {
  return object.value(key).toString();
}

// The quantity whose member a key falls back to when the units object lacks it.
QString fallbackKey(const QString& key) {
  if (key == u"base_demand_flow_rate" || key == u"customer_demand_flow_rate") {
    return QStringLiteral("volumetric_flow_rate");
  }
  if (key == u"tank_initial_level" || key == u"tank_minimum_level" || key == u"tank_maximum_level") {
    return QStringLiteral("water_level");
  }
  return {};
}

}  // namespace

UnitPresentationContext::~UnitPresentationContext() = default;

QString UnitPresentationContext::unit(const QString& key) const {
  if (key == u"tank_minimum_volume") {
    return unit(QStringLiteral("volume"));
  }
  // A missing member, one that is not a string and an empty string all read as empty here and lead
  // to the fallback.
  const QString own = stringMember(units, key);
  if (!own.isEmpty()) {
    return own;
  }
  const QString fallback = fallbackKey(key);
  return fallback.isEmpty() ? QString() : stringMember(units, fallback);
}

void UnitPresentationContext::subscribe(QObject* receiver, std::function<void(std::uint64_t)> callback) {
  velto::units::detail::addListener(this, listeners, nextListenerId, receiver,
                                    Listener{receiver, std::move(callback)});
}

void UnitPresentationContext::setSpecificGravity(double value) {
  const double gravity = std::isfinite(value) && value > 0.0 ? value : 1.0;
  // Compared after the replacement, so passing 0 or NaN while the gravity is 1.0 announces
  // nothing.
  if (gravity == specificGravity) {
    return;
  }
  specificGravity = gravity;
  ++revision;
  callListeners();
}

void UnitPresentationContext::callListeners() const {
  // Read once, so one walk hands every listener the same number even if a callback raises the
  // revision meanwhile.
  const std::uint64_t current = revision;
  velto::units::detail::callLiveListeners(
      listeners, nullptr, [current](const Listener& listener) { listener.callback(current); });
}

QString GeographicAltitudePresentation::format(const UnitPresentationContext& context,
                                               const std::optional<double>& altitude,
                                               const NumericFormatPolicy& policy) {
  const QString dash(QChar{velto::units::detail::kMissingValueDash});
  if (!altitude || !std::isfinite(*altitude)) {
    return dash;
  }
  QString unit = context.unit(QStringLiteral("altitude"));
  if (unit.isEmpty()) {
    unit = QStringLiteral("m");
  }
  // Yields nothing when the unit stored for altitudes is not one allowed for them, and the dash is
  // shown instead.
  const std::optional<double> shown = velto::units::convert("altitude", *altitude, "m", unit.toStdString());
  if (!shown) {
    return dash;
  }
  return NumericText::measurement(shown, unit, context.locale, policy).value_or(dash);
}

}  // namespace velto::units
