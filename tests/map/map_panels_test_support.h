#pragma once

// What the side panel tests share: display units set on the application's presentation context,
// a language switch that marks the texts of one translation context, and the tool tip's lines.

#include <velto/units/unit_profile_manager.h>

#include <QCoreApplication>
#include <QEvent>
#include <QJsonObject>
#include <QStringList>

#include <memory>

#include "marking_translator.h"

namespace velto::map::test {

inline void useDisplayUnits(const QJsonObject& units) {
  velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  context.units = units;
  ++context.revision;
  context.callListeners();
}

inline QJsonObject metricDisplayUnits() {
  return {{"distance", "m"},
          {"length", "m"},
          {"water_age", "h"},
          {"chemical_mass_concentration", "mg/L"},
          {"source_trace_percentage", "%"}};
}

// While it lives, every text of `context` reads "[xx] <source>"; the switch is delivered to the
// widgets at once, and so is the switch back.
class MarkedLanguage {
public:
  explicit MarkedLanguage(const QByteArray& context)
      : translator_(std::make_unique<MarkingTranslator>(context)) {
    QCoreApplication::installTranslator(translator_.get());
    deliver();
  }
  ~MarkedLanguage() {
    QCoreApplication::removeTranslator(translator_.get());
    deliver();
  }
  MarkedLanguage(const MarkedLanguage&) = delete;
  MarkedLanguage& operator=(const MarkedLanguage&) = delete;

  static void deliver() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCoreApplication::processEvents();
  }

private:
  std::unique_ptr<MarkingTranslator> translator_;
};

inline QStringList toolTipLines(const QWidget* widget) {
  return widget->toolTip().split(QLatin1Char('\n'));
}

}  // namespace velto::map::test
