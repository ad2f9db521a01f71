#pragma once

// The model side of every numeric editor: reads and writes one model value through
// functions, converts between the model unit and the unit the user sees, and carries
// the edit in progress. A commit writes only when the model still holds the value that
// was shown when the edit began, so an editor never overwrites a change it did not see.
// GUI thread only; the Committing state guards against re-entrance from the setter.

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

namespace velto::app {

enum class NumericEditState : std::int32_t {
  Idle = 0,        // the editor shows the model value
  Editing = 1,     // the typed value equals the value shown at the start
  Edited = 2,      // the typed value differs; pendingModelValue holds it when usable
  Committing = 3,  // the setter is running
};

// What a numeric editor shows.
struct NumericEditorPresentation {
  QByteArray unitKey;  // handed to the binding's conversions unchanged
  QString suffix;
  double minimum = 0.0;
  double maximum = 100.0;
  double singleStep = 1.0;
  std::int32_t decimals = 2;
  bool groupSeparatorShown = false;
  std::optional<QLocale> locale;  // none leaves the widget's locale alone

  bool isValid() const {
    return std::isfinite(minimum) && std::isfinite(maximum) && std::isfinite(singleStep) &&
           minimum <= maximum && singleStep > 0.0 && decimals >= 0 && decimals <= 323;
  }
};

struct NumericPropertyBinding {
  std::function<std::optional<double>()> getter;
  std::function<bool(double)> setter;
  std::function<std::optional<double>(double, const QByteArray&)> toDisplay;
  std::function<std::optional<double>(double, const QByteArray&)> fromDisplay;
  std::function<bool(double)> accept;  // may be empty: every finite value passes

  NumericEditState state = NumericEditState::Idle;
  double baselineModelValue = 0.0;
  double baselineDisplayValue = 0.0;
  QByteArray editUnitKey;
  std::optional<double> pendingModelValue;

  // Starts an edit from Idle; false when the model value cannot be read or shown.
  bool beginEdit(const QByteArray& unitKey, double displayValue) {
    if (state != NumericEditState::Idle || !std::isfinite(displayValue)) {
      return false;
    }
    const std::optional<double> model = getter();
    if (!model || !std::isfinite(*model) || !toDisplay(*model, unitKey)) {
      return false;
    }
    baselineModelValue = *model;
    baselineDisplayValue = displayValue;
    editUnitKey = unitKey;
    state = NumericEditState::Editing;
    return true;
  }

  // Feeds the value currently typed; not finite means the text is not usable.
  void userEdited(double displayValue) {
    if (state != NumericEditState::Editing && state != NumericEditState::Edited) {
      return;
    }
    pendingModelValue.reset();
    state = NumericEditState::Edited;
    if (!std::isfinite(displayValue)) {
      return;
    }
    if (displayValue == baselineDisplayValue) {
      state = NumericEditState::Editing;
      return;
    }
    pendingModelValue = fromDisplay(displayValue, editUnitKey);
    if (pendingModelValue && !std::isfinite(*pendingModelValue)) {
      pendingModelValue.reset();
    }
    if (pendingModelValue && accept && !accept(*pendingModelValue)) {
      pendingModelValue.reset();
    }
  }

  // Writes the pending value when the model still holds the baseline; a refused,
  // unusable or conflicting commit leaves the edit open with its value.
  void commit() {
    if (state == NumericEditState::Committing) {
      return;
    }
    if (state != NumericEditState::Edited) {
      clearEdit();
      return;
    }
    if (!pendingModelValue) {
      return;
    }
    const std::optional<double> current = getter();
    if (!current || *current != baselineModelValue) {
      return;
    }
    if (*pendingModelValue == baselineModelValue) {
      clearEdit();
      return;
    }
    state = NumericEditState::Committing;
    bool accepted = false;
    try {
      accepted = setter(*pendingModelValue);
    } catch (...) {
      state = NumericEditState::Edited;
      throw;
    }
    state = NumericEditState::Edited;
    if (accepted) {
      clearEdit();
    }
  }

  // Ends the edit without writing; does nothing while the setter runs.
  void clearEdit() {
    if (state == NumericEditState::Committing) {
      return;
    }
    pendingModelValue.reset();
    editUnitKey.clear();
    state = NumericEditState::Idle;
  }
};

}  // namespace velto::app
