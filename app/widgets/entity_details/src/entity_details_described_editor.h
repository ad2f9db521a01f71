#pragma once

// The inspectors' editors of the numbers the entity tables show too: the value, the quantity and
// the stored unit come from the field's description, the edit stays the inspector's own.

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_field_descriptions.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>

#include <QLabel>

#include <functional>
#include <optional>
#include <utility>

namespace velto::app {

// `current` gives the record the editor shows, or none while it shows nothing (no entity, or a
// form of it that does not use the field).
template <class Record>
UnitNumericSpinBox* describedNumberEditor(const entity_fields::NumberField<Record>& field,
                                          std::function<std::optional<Record>()> current,
                                          std::function<bool(double)> setter, double minimum, double maximum,
                                          double step, int decimals, QWidget* parent,
                                          std::function<QString(const QString&)> suffix = {}) {
  return new UnitNumericSpinBox(
      [current = std::move(current), value = field.value]() -> std::optional<double> {
        const std::optional<Record> record = current();
        return record ? std::optional(value(*record)) : std::nullopt;
      },
      std::move(setter), field.quantity, field.unit, minimum, maximum, step, decimals, parent,
      std::move(suffix));
}

// The caption of a described field's row.
template <class Record>
QLabel* describedCaption(const entity_fields::NumberField<Record>& field, QWidget* parent) {
  return velto::app::LiveUiText::caption<QLabel>(field.inspectorCaption, parent);
}

}  // namespace velto::app
