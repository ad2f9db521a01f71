#pragma once

// Spin boxes for model quantities kept in a fixed model unit and shown in the display
// unit the active unit profile chooses. The binding lives in a storage base built
// before the spin box part that refers to it, and destroyed after it.

#include <velto/app/widgets/numeric_spin_box.h>
#include <velto/units/numeric_text.h>
#include <velto/units/unit_presentation_context.h>
#include <velto/units/units.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velto::app {

namespace unit_spin_box_detail {

inline std::string_view view(const QByteArray& bytes) {
  return {bytes.constData(), std::size_t(bytes.size())};
}

// Decimals a positive value needs so that its leading digit shows: ceil(-log10(v)), at least 0.
inline int decimalsFor(double value) {
  return std::max(0, static_cast<int>(std::ceil(-std::log10(value))));
}

inline const velto::units::NumericFormatPolicy& policyFor(
    const velto::units::UnitPresentationContext& context, const QString& key) {
  const auto found = context.policies.constFind(key);
  return found != context.policies.constEnd() ? *found : context.defaultPolicy;
}

inline int raisedByFixedPolicy(int decimals, const velto::units::NumericFormatPolicy& policy) {
  return policy.notation == velto::units::NumericNotation::Fixed ? std::max(decimals, int(policy.precision))
                                                                 : decimals;
}

}  // namespace unit_spin_box_detail

class UnitNumericBindingStorage {
public:
  UnitNumericBindingStorage(std::function<std::optional<double>()> getter, std::function<bool(double)> setter,
                            const QByteArray& quantityKey, const QByteArray& modelUnit) {
    binding.getter = std::move(getter);
    binding.setter = std::move(setter);
    binding.toDisplay = [key = quantityKey, unit = modelUnit, gravity = specificGravity](
                            double value, const QByteArray& unitKey) {
      using unit_spin_box_detail::view;
      return velto::units::convert(view(key), value, view(unit), view(unitKey), *gravity);
    };
    binding.fromDisplay = [key = quantityKey, unit = modelUnit, gravity = specificGravity](
                              double value, const QByteArray& unitKey) {
      using unit_spin_box_detail::view;
      return velto::units::convert(view(key), value, view(unitKey), view(unit), *gravity);
    };
  }

  std::shared_ptr<double> specificGravity = std::make_shared<double>(1.0);
  NumericPropertyBinding binding;
};

class UnitNumericSpinBox : public UnitNumericBindingStorage, public NumericDoubleSpinBox {
public:
  UnitNumericSpinBox(std::function<std::optional<double>()> getter, std::function<bool(double)> setter,
                     const QByteArray& quantityKey, const QByteArray& modelUnit, double minimum,
                     double maximum, double singleStep, int decimals, QWidget* parent,
                     std::function<QString(const QString&)> suffixFormatter = {})
      : UnitNumericBindingStorage(std::move(getter), std::move(setter), quantityKey, modelUnit),
        NumericDoubleSpinBox(UnitNumericBindingStorage::binding, parent),
        quantityKey_(quantityKey),
        modelUnit_(modelUnit),
        modelMinimum_(minimum),
        modelMaximum_(maximum),
        modelSingleStep_(singleStep),
        baseDecimals_(decimals),
        suffixFormatter_(std::move(suffixFormatter)) {}
  ~UnitNumericSpinBox() override = default;

  // Converts range and step into the context's display unit, chooses decimals and
  // suffix and refreshes the box. A change of specific gravity cancels an open edit,
  // so that one edit never mixes two conversions; a unit change alone waits for it.
  bool refreshUnits(const velto::units::UnitPresentationContext& context) {
    using unit_spin_box_detail::view;
    const QString quantity = QString::fromUtf8(quantityKey_);
    const QByteArray displayUnit = context.unit(quantity).toUtf8();
    if (context.specificGravity != *specificGravity) {
      if (UnitNumericBindingStorage::binding.state != NumericEditState::Idle) {
        cancelEdit();
      }
      *specificGravity = context.specificGravity;
    }
    const auto toDisplayUnit = [&](double value) {
      return velto::units::convert(view(quantityKey_), value, view(modelUnit_), view(displayUnit),
                                   context.specificGravity);
    };
    const std::optional<double> minimum = toDisplayUnit(modelMinimum_);
    const std::optional<double> maximum = toDisplayUnit(modelMaximum_);
    const std::optional<double> step = toDisplayUnit(modelSingleStep_);
    const std::optional<double> factor = toDisplayUnit(1.0);
    if (!minimum || !maximum || !step || !factor || !std::isfinite(*factor) || *factor <= 0.0) {
      setEnabled(false);
      return false;
    }
    using unit_spin_box_detail::decimalsFor;
    int decimals =
        std::min(323, std::max(decimalsFor(*step), decimalsFor(*factor) + static_cast<int>(baseDecimals_)));
    const velto::units::NumericFormatPolicy& policy = unit_spin_box_detail::policyFor(context, quantity);
    decimals = unit_spin_box_detail::raisedByFixedPolicy(decimals, policy);
    const QString unitText = QString::fromUtf8(displayUnit);
    NumericEditorPresentation presentation;
    presentation.unitKey = displayUnit;
    presentation.suffix =
        suffixFormatter_ ? suffixFormatter_(unitText) : velto::units::NumericText::suffix(unitText);
    presentation.minimum = *minimum;
    presentation.maximum = *maximum;
    presentation.singleStep = *step;
    presentation.decimals = decimals;
    presentation.groupSeparatorShown = policy.groupSeparators;
    presentation.locale = context.locale;
    return refresh(presentation);
  }

  // A read-only derived value: the model value given, or "[Not available]".
  void refreshDerived(const velto::units::UnitPresentationContext& context, std::optional<double> value) {
    UnitNumericBindingStorage::binding.clearEdit();
    if (!refreshUnits(context)) {
      return;
    }
    using unit_spin_box_detail::view;
    const QByteArray displayUnit = context.unit(QString::fromUtf8(quantityKey_)).toUtf8();
    std::optional<double> shown;
    if (value && std::isfinite(*value)) {
      shown = velto::units::convert(view(quantityKey_), *value, view(modelUnit_), view(displayUnit),
                                    *specificGravity);
    }
    const QSignalBlocker blocker(this);
    if (shown) {
      setSpecialValueText(QString());
      setValue(*shown);
    } else {
      setSpecialValueText(QCoreApplication::translate("EntityInspectorPresentation", "[Not available]"));
      setValue(minimum());
    }
  }

  const QByteArray& quantityKey() const { return quantityKey_; }

private:
  QByteArray quantityKey_;
  QByteArray modelUnit_;
  double modelMinimum_;
  double modelMaximum_;
  double modelSingleStep_;
  std::int32_t baseDecimals_;
  std::function<QString(const QString&)> suffixFormatter_;
};

class UnitEnergyPriceBindingStorage {
public:
  UnitEnergyPriceBindingStorage(std::function<std::optional<double>()> getter,
                                std::function<bool(double)> setter) {
    binding.getter = std::move(getter);
    binding.setter = std::move(setter);
    // The model keeps a price per kW.h; one display unit holds `factor` kW.h.
    binding.toDisplay = [](double price, const QByteArray& unitKey) { return scaled(price, unitKey, true); };
    binding.fromDisplay = [](double price, const QByteArray& unitKey) {
      return scaled(price, unitKey, false);
    };
  }

  NumericPropertyBinding binding;

private:
  static std::optional<double> scaled(double price, const QByteArray& unitKey, bool perDisplayUnit) {
    if (!std::isfinite(price) || price < 0.0) {
      return std::nullopt;
    }
    using unit_spin_box_detail::view;
    const std::optional<double> factor =
        perDisplayUnit ? velto::units::convert("energy", 1.0, view(unitKey), "kW.h", 1.0)
                       : velto::units::convert("energy", 1.0, "kW.h", view(unitKey), 1.0);
    if (!factor || !std::isfinite(price * *factor)) {
      return std::nullopt;
    }
    return price * *factor;
  }
};

class UnitEnergyPriceSpinBox : public UnitEnergyPriceBindingStorage, public NumericDoubleSpinBox {
public:
  UnitEnergyPriceSpinBox(std::function<std::optional<double>()> getter, std::function<bool(double)> setter,
                         QWidget* parent)
      : UnitEnergyPriceBindingStorage(std::move(getter), std::move(setter)),
        NumericDoubleSpinBox(UnitEnergyPriceBindingStorage::binding, parent) {}
  ~UnitEnergyPriceSpinBox() override = default;

  // The price per display energy unit, with the currency in the suffix.
  bool refreshUnits(const velto::units::UnitPresentationContext& context, const QString& currency) {
    const QByteArray displayUnit = context.unit(QStringLiteral("energy")).toUtf8();
    const std::optional<double> perUnit =
        velto::units::convert("energy", 1.0, unit_spin_box_detail::view(displayUnit), "kW.h", 1.0);
    const double maximum = perUnit ? 1000.0 * *perUnit : 0.0;
    const double step = perUnit ? 0.01 * *perUnit : 0.0;
    if (!perUnit || !std::isfinite(maximum) || !std::isfinite(step) || maximum <= 0.0 || step <= 0.0) {
      setEnabled(false);
      return false;
    }
    int decimals = step >= 1.0 ? 4 : unit_spin_box_detail::decimalsFor(step) + 3;
    NumericPropertyBinding& bound = UnitEnergyPriceBindingStorage::binding;
    if (const std::optional<double> price = bound.getter(); price && std::isfinite(*price)) {
      // Small prices keep at least two significant digits.
      if (const std::optional<double> shown = bound.toDisplay(*price, displayUnit);
          shown && *shown > 0.0 && *shown < 1.0) {
        decimals = std::max(decimals, unit_spin_box_detail::decimalsFor(*shown) + 2);
      }
    }
    const velto::units::NumericFormatPolicy& policy =
        unit_spin_box_detail::policyFor(context, QStringLiteral("energy"));
    decimals = std::min(18, unit_spin_box_detail::raisedByFixedPolicy(decimals, policy));
    NumericEditorPresentation presentation;
    presentation.unitKey = displayUnit;
    presentation.suffix =
        velto::units::NumericText::suffix(currency + QLatin1Char('/') + QString::fromUtf8(displayUnit));
    presentation.minimum = 0.0;
    presentation.maximum = maximum;
    presentation.singleStep = step;
    presentation.decimals = decimals;
    presentation.groupSeparatorShown = policy.groupSeparators;
    presentation.locale = context.locale;
    return refresh(presentation);
  }
};

}  // namespace velto::app
