#pragma once

// The spin box of a junction's emitter coefficient. Its unit key names the exponent the
// shown unit was made for; a value typed under an older exponent than the junction now
// holds, or written after the exponent changed, is refused rather than converted wrongly.

#include <velto/app/widgets/emitter_coefficient_units.h>
#include <velto/app/widgets/numeric_spin_box.h>
#include <velto/units/unit_display_text.h>

#include <QLocale>
#include <QString>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velto::app {

class EmitterCoefficientBindingStorage {
public:
  EmitterCoefficientBindingStorage(std::function<std::optional<double>()> getter,
                                   std::function<bool(double)> setter,
                                   std::function<std::optional<double>()> exponentGetter)
      : exponentGetter_(std::move(exponentGetter)) {
    binding.getter = std::move(getter);
    binding.setter = [setter = std::move(setter), exponent = exponentGetter_,
                      used = conversionExponent_](double value) {
      const std::optional<double> current = exponent();
      if (!current || !*used || **used != *current) {
        return false;
      }
      return setter(value);
    };
    binding.toDisplay = [](double value, const QByteArray& unitKey) -> std::optional<double> {
      const std::optional<EmitterCoefficientUnits::Unit> unit = EmitterCoefficientUnits::decode(unitKey);
      return unit ? EmitterCoefficientUnits::toDisplay(value, *unit) : std::nullopt;
    };
    binding.fromDisplay = [exponent = exponentGetter_, used = conversionExponent_](
                              double value, const QByteArray& unitKey) -> std::optional<double> {
      used->reset();
      const std::optional<EmitterCoefficientUnits::Unit> unit = EmitterCoefficientUnits::decode(unitKey);
      const std::optional<double> current = exponent();
      if (!unit || !current || unit->exponent != *current) {
        return std::nullopt;
      }
      const std::optional<double> scale = EmitterCoefficientUnits::flowAndHeadScale(*unit);
      if (!scale || !std::isfinite(value) || !std::isfinite(value / *scale)) {
        return std::nullopt;
      }
      *used = unit->exponent;
      return value / *scale;
    };
    binding.accept = [](double value) { return std::isfinite(value) && value >= 0.0; };
  }

  NumericPropertyBinding binding;

private:
  std::function<std::optional<double>()> exponentGetter_;
  // The exponent of the last successful display-to-model conversion; the setter checks it.
  std::shared_ptr<std::optional<double>> conversionExponent_ = std::make_shared<std::optional<double>>();
};

class EmitterCoefficientNumericSpinBox : public EmitterCoefficientBindingStorage,
                                         public NumericDoubleSpinBox {
public:
  EmitterCoefficientNumericSpinBox(std::function<std::optional<double>()> getter,
                                   std::function<bool(double)> setter,
                                   std::function<std::optional<double>()> exponentGetter, QWidget* parent)
      : EmitterCoefficientBindingStorage(std::move(getter), std::move(setter), std::move(exponentGetter)),
        NumericDoubleSpinBox(EmitterCoefficientBindingStorage::binding, parent) {}
  ~EmitterCoefficientNumericSpinBox() override = default;

  // The unit in words for a label, such as "m³/h / (m)^0.5"; empty before a valid unit key.
  QString displayedUnitLabel() const {
    const std::optional<EmitterCoefficientUnits::Unit> unit =
        EmitterCoefficientUnits::decode(appliedUnitKey());
    if (!unit) {
      return {};
    }
    const QString label =
        QStringLiteral("%1 / (%2)^%3")
            .arg(velto::units::UnitDisplayText::symbol(QString::fromUtf8(unit->flowUnit)),
                 velto::units::UnitDisplayText::symbol(QString::fromUtf8(unit->pressureUnit)),
                 QLocale::c().toString(unit->exponent, 'g', 17));
    return velto::units::UnitDisplayText::symbol(label);
  }
};

}  // namespace velto::app
