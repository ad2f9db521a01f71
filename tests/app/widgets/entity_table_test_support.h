#pragma once

// Small hand-made networks and results for the entity table tests, and unit switching on the
// application's presentation context.

#include <velto/app/hydraulic_data.h>
#include <velto/units/unit_profile_manager.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QUuid>

namespace velto::test {

inline void useTableUnits(const QJsonObject& units) {
  velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  context.units = units;
  ++context.revision;
  context.callListeners();
}

inline QJsonObject siUnits() {
  return {{"elevation", "m"},      {"hydraulic_head", "m"},
          {"pressure_head", "m"},  {"length", "m"},
          {"link_diameter", "mm"}, {"volumetric_flow_rate", "m3/h"},
          {"velocity", "m/s"},     {"energy", "kW.h"},
          {"power", "kW"},         {"first_order_bulk_reaction_coefficient", "/d"}};
}

// Named apart from the inspector tests' US set, which is linked into the same programs.
inline QJsonObject tableUsUnits() {
  return {{"elevation", "ft"},      {"hydraulic_head", "ft"},
          {"pressure_head", "psi"}, {"length", "ft"},
          {"link_diameter", "in"},  {"volumetric_flow_rate", "US gal/min"},
          {"velocity", "ft/s"},     {"energy", "MJ"},
          {"power", "hp"},          {"first_order_bulk_reaction_coefficient", "/d"}};
}

inline QUuid fixedUuid(int n) {
  return QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

inline void deliverEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  QCoreApplication::processEvents();
}

}  // namespace velto::test
