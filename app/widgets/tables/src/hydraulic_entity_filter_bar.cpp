/*
 * Lays one filter control over each filterable column of a table view and turns what the user sets
 * there into column filters on the proxy model. Numeric ranges are kept in model units beside
 * their spin boxes, which show the same bounds converted to the display unit; an edit is converted
 * back, stored, handed to the proxy, and then the control is refreshed from the proxy. A model
 * reset refills the choice lists and the ranges from the source rows, not from the filtered ones.
 * Code that refills a control blocks its signals, since a programmatic change would otherwise come
 * back as a user's edit.
 */
#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/hydraulic_entity_filter_bar.h>
#include <velto/units/unit_profile_manager.h>
#include <velto/units/units.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace velto::app {

namespace {

// Holds the two stacked rows of a numeric filter: updateControlGeometries gives them 52 - 2 = 50
// pixels, and with the 2 pixel spacing each row gets 24.
constexpr int kBarHeight = 52;
// Text and choice controls have one line and are centred in the bar, at (52 - 28) / 2 = 12 pixels
// from its top.
constexpr int kLineHeight = 28;
// Qt::UserRole itself holds the shown text of a choice entry, so its untranslated source goes one
// role higher.
constexpr int kSourceTextRole = Qt::UserRole + 1;

// The tolerance is relative above magnitude 1 and absolute below it: 5e-9 for values near 5000,
// 1e-12 for values near 0.3. A bound that went to the display unit and back can differ from the
// original by such a rounding.
bool nearlyEqual(double a, double b) {
  const double largest = std::max(std::fabs(a), std::fabs(b));
  const double tolerance = largest > 1.0 ? 1e-12 * largest : 1e-12;
  return std::fabs(a - b) <= tolerance;
}

// Falls back to the unconverted model value when there is no conversion, so the caller has a
// number to show in every case.
double shown(const velto::app::UnitTablePresentation::ColumnUnits& units, double value) {
  return velto::app::UnitTablePresentation::toDisplayForColumn(tablePresentation(), units, value)
      .value_or(value);
}

// A display value back in model units; nothing when it cannot be converted.
std::optional<double> toModel(const velto::app::UnitTablePresentation::ColumnUnits& units, double value) {
  const velto::units::UnitPresentationContext& context = tablePresentation();
  // A value of this kind is an amount per unit of energy, so it converts the opposite way to an
  // energy: it is multiplied by the number of selected units in one kW.h. With a unit of 1000 kW.h
  // the factor is 0.001, and a typed 120 becomes 0.12 per kW.h.
  if (units.kind == 1) {
    if (!std::isfinite(value) || value < 0.0) {
      return std::nullopt;
    }
    const std::string unit = velto::app::UnitTablePresentation::selectedUnit(context, "energy").toStdString();
    const std::optional<double> factor = velto::units::convert("energy", 1.0, "kW.h", unit, 1.0);
    // The product is tested, not just the factor, because a large typed value can overflow even
    // with a finite factor.
    if (!factor || !std::isfinite(value * *factor)) {
      return std::nullopt;
    }
    return value * *factor;
  }
  // A column without a quantity has no unit to choose, so its shown and stored numbers are the
  // same.
  if (units.quantity.empty()) {
    return value;
  }
  const std::string selected =
      velto::app::UnitTablePresentation::selectedUnit(context, units.quantity).toStdString();
  return velto::units::convert(units.quantity, value, selected, velto::units::canonicalUnit(units.quantity),
                               context.specificGravity);
}

// A bound of a numeric filter. A number typed beyond the column's range is taken and brought to
// the nearest end when the edit ends, where the plain spin box would drop the keystroke that
// crosses the end and keep what was typed before it (1000 against an end of 999.99 left 100).
class FilterBoundSpinBox final : public QDoubleSpinBox {
public:
  using QDoubleSpinBox::QDoubleSpinBox;

  // The base class calls a number outside the range Invalid, which makes the line edit refuse the
  // keystroke. Intermediate lets it stand and leaves the correction to fixup; text that is no
  // number at all is still refused.
  QValidator::State validate(QString& input, int& pos) const override {
    const QValidator::State state = QDoubleSpinBox::validate(input, pos);
    return state == QValidator::Invalid && typedNumber(input) ? QValidator::Intermediate : state;
  }

  // Runs when the edit ends on text that is not acceptable. With a range of 2.5 to 80 and six
  // decimals, a typed 1200 turns into 80.000000, which then validates; text without a number is
  // left as the base class made it.
  void fixup(QString& input) const override {
    QDoubleSpinBox::fixup(input);
    if (const std::optional<double> number = typedNumber(input)) {
      input = textFromValue(std::clamp(*number, minimum(), maximum()));
    }
  }

private:
  // Reads the text in the widget's own locale, so the decimal separator is the one the box itself
  // writes. Infinity and NaN count as no number, because clamping could not bring them to a
  // sensible bound.
  std::optional<double> typedNumber(const QString& input) const {
    QString text = input;
    if (!prefix().isEmpty() && text.startsWith(prefix())) {
      text.remove(0, prefix().size());
    }
    if (!suffix().isEmpty() && text.endsWith(suffix())) {
      text.chop(suffix().size());
    }
    bool ok = false;
    const double number = locale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
  }
};

}  // namespace

// The controls have to exist before the callbacks below are set up, since those go through the
// lists that buildControls fills. The view, the model and the proxy are used through plain
// pointers for as long as the bar reacts to them.
HydraulicEntityFilterBar::HydraulicEntityFilterBar(QTableView* view, HydraulicEntityTableModel* model,
                                                   HydraulicEntityFilterProxyModel* proxy, QWidget* parent)
    : QWidget(parent), view(view), model(model), proxy(proxy) {
  setFixedHeight(kBarHeight);
  buildControls();
  velto::app::LiveUiText::bind(this, [this] {
    refreshNumericTooltips();
    retranslateChoiceControls();
  });
  QHeaderView* header = view->horizontalHeader();
  // The controls are in no layout; they are placed by hand over the header sections, so each
  // change of a section's size, place or scroll offset has to move them.
  connect(header, &QHeaderView::sectionResized, this, [this] { updateControlGeometries(); });
  connect(header, &QHeaderView::sectionMoved, this, [this] { updateControlGeometries(); });
  connect(header, &QHeaderView::geometriesChanged, this, [this] { updateControlGeometries(); });
  connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { updateControlGeometries(); });
  // New rows can bring new choices and another value range. The choice lists and the range ends
  // are therefore read again before the controls are placed.
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    refreshChoiceControls();
    for (const int column : numericControls.keys()) {
      refreshNumericControl(column);
    }
    updateControlGeometries();
  });
}

HydraulicEntityFilterBar::~HydraulicEntityFilterBar() = default;

// Fills the controls list with exactly one entry per model column, so that an index into it is a
// column number. The starting values come from the proxy, so filters already set there show up in
// the new controls.
void HydraulicEntityFilterBar::buildControls() {
  controls.clear();
  numericControls.clear();
  const int count = model->columnCount();
  controls.reserve(count);
  for (int c = 0; c < count; ++c) {
    const ColumnFilterKind kind = model->column(c).filterKind;
    const QString current = proxy->columnFilters().value(c).second;
    QWidget* control = nullptr;
    switch (kind) {
      case ColumnFilterKind::Text: {
        auto* edit = new QLineEdit(this);
        edit->setClearButtonEnabled(true);
        connect(edit, &QLineEdit::textChanged, this,
                [this, c](const QString& text) { proxy->setColumnFilter(c, ColumnFilterKind::Text, text); });
        // The connection already exists here, so a non-empty text is sent back to the proxy at
        // once; setColumnFilter sees the same kind and text and returns without filtering again.
        edit->setText(current);
        velto::app::LiveUiText::bind(edit, [this, edit, c] {
          edit->setPlaceholderText(QCoreApplication::translate("LiveUiText", "Filter…"));
          edit->setToolTip(QCoreApplication::translate("LiveUiText", "Filter %1").arg(model->columnTitle(c)));
        });
        control = edit;
        break;
      }
      case ColumnFilterKind::Choice: {
        auto* combo = new QComboBox(this);
        // Filled before the connection below is made: adding the first entry changes the current
        // index, which would otherwise reach the proxy as an empty choice and drop the filter.
        populateChoiceControl(combo, c, current);
        velto::app::LiveUiText::bind(combo, [this, combo, c] {
          combo->setToolTip(
              QCoreApplication::translate("LiveUiText", "Filter %1").arg(model->columnTitle(c)));
        });
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, c] {
          proxy->setColumnFilter(c, ColumnFilterKind::Choice, combo->currentData().toString());
        });
        control = combo;
        break;
      }
      case ColumnFilterKind::Number:
      case ColumnFilterKind::Integer: {
        auto* container = new QWidget(this);
        auto* rowsLayout = new QVBoxLayout(container);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(2);
        NumericRangeControl range;
        range.widget = container;
        // The minimum's row is created first and so lies above the maximum's.
        for (const bool minimum : {true, false}) {
          auto* rowWidget = new QWidget(container);
          auto* rowLayout = new QHBoxLayout(rowWidget);
          rowLayout->setContentsMargins(0, 0, 0, 0);
          rowLayout->setSpacing(1);
          auto* box = new FilterBoundSpinBox(rowWidget);
          configureNumericSpinBox(box, c, minimum, kind);
          rowLayout->addWidget(box, 1);
          rowLayout->addWidget(createNumericResetButton(rowWidget, c, minimum), 0);
          rowsLayout->addWidget(rowWidget);
          (minimum ? range.minimumSpinBox : range.maximumSpinBox) = box;
        }
        // Has to come before the refresh, which looks the range up by column and does nothing when
        // it is not there.
        numericControls.insert(c, range);
        refreshNumericControl(c);
        connect(range.minimumSpinBox, &QDoubleSpinBox::valueChanged, this,
                [this, c] { numericControlChanged(c, true); });
        connect(range.maximumSpinBox, &QDoubleSpinBox::valueChanged, this,
                [this, c] { numericControlChanged(c, false); });
        control = container;
        break;
      }
      case ColumnFilterKind::None:
        break;
    }
    // Also appended when null, for a column without a filter; skipping it would shift the later
    // controls to the wrong columns.
    controls.append(control);
  }
  updateControlGeometries();
}

// Sets what does not depend on the data; the range and the value come from refreshNumericControl.
// The decimals have to be set before those, because the spin box rounds both to its number of
// decimals.
void HydraulicEntityFilterBar::configureNumericSpinBox(QDoubleSpinBox* box, int column, bool minimum,
                                                       ColumnFilterKind kind) {
  if (kind == ColumnFilterKind::Integer) {
    box->setDecimals(0);
    box->setSingleStep(1.0);
  } else {
    box->setDecimals(6);
    // The step follows the size of the value: 10 at 120, 0.1 at 1.2.
    box->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
  }
  // The value is reported when the edit ends and not at each key. Otherwise typing 250 would
  // filter by 2, then by 25, and the refresh after each would rewrite the text under the cursor.
  box->setKeyboardTracking(false);
  box->setAccelerated(true);
  const QString title = velto::app::UnitTablePresentation::formattedTitle(
      model->columnTitle(column), tablePresentation(), model->column(column).units);
  box->setToolTip((minimum ? QCoreApplication::translate("LiveUiText", "Minimum filter for %1")
                           : QCoreApplication::translate("LiveUiText", "Maximum filter for %1"))
                      .arg(title));
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The button captures the column number, not the range, and looks the range up at each click, so
// it works with the ends that the latest refresh stored.
QToolButton* HydraulicEntityFilterBar::createNumericResetButton(QWidget* parent, int column, bool minimum) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  button->setIconSize(QSize(12, 12));
  button->setFixedSize(18, 18);
  button->setToolTip((minimum ? QStringLiteral("Reset minimum to global minimum for ")
                              : QStringLiteral("Reset maximum to global maximum for ")) +
                     model->columnTitle(column));
  connect(button, &QToolButton::clicked, this, [this, column, minimum] {
    const auto found = numericControls.find(column);
    if (found == numericControls.end()) {
      return;
    }
    NumericRangeControl& range = *found;
    if (minimum) {
      range.selectedMinimum = range.globalMinimum;
    } else {
      range.selectedMaximum = range.globalMaximum;
    }
    // With both ends back at the data's ends the filter is removed; otherwise the other end stays
    // as the user set it.
    if (nearlyEqual(range.selectedMinimum, range.globalMinimum) &&
        nearlyEqual(range.selectedMaximum, range.globalMaximum)) {
      proxy->clearNumericColumnFilter(column);
    } else {
      proxy->setNumericColumnFilter(column, range.selectedMinimum, range.selectedMaximum);
    }
    // Reads the bounds back from the proxy, so the proxy has to be changed first.
    refreshNumericControl(column);
  });
  return button;
}

// Takes the edited end from its spin box and the other end from the stored selection, which has
// not gone through the rounding of the display.
void HydraulicEntityFilterBar::numericControlChanged(int column, bool minimum) {
  const auto found = numericControls.find(column);
  if (found == numericControls.end()) {
    return;
  }
  NumericRangeControl& range = *found;
  const velto::app::UnitTablePresentation::ColumnUnits units = model->column(column).units;
  const double value = (minimum ? range.minimumSpinBox : range.maximumSpinBox)->value();
  const std::optional<double> modelValue = toModel(units, value);
  // A value that cannot be converted leaves the stored range and the proxy's filter as they were.
  if (!modelValue) {
    return;
  }
  // An end moved past the other one takes it along, so the range stays ordered. From 20 to 60, a
  // minimum of 75 gives 75 to 75, and a maximum of 10 gives 10 to 10.
  const double lower = minimum ? *modelValue : std::min(*modelValue, range.selectedMinimum);
  const double upper = minimum ? std::max(*modelValue, range.selectedMaximum) : *modelValue;
  range.selectedMinimum = lower;
  range.selectedMaximum = upper;
  // A filter over the full range is not the same as no filter: the proxy rejects rows without a
  // number in a filtered column. Removing it brings those rows back.
  if (nearlyEqual(lower, range.globalMinimum) && nearlyEqual(upper, range.globalMaximum)) {
    proxy->clearNumericColumnFilter(column);
  } else {
    proxy->setNumericColumnFilter(column, lower, upper);
  }
  refreshNumericControl(column);
}

// Finds the lowest and highest finite value of the column over all rows of the source model, fits
// the proxy's bounds into them and writes the result to both boxes. As filtered-out rows count
// too, the ends do not shrink when a filter is set.
void HydraulicEntityFilterBar::refreshNumericControl(int column) {
  const auto found = numericControls.find(column);
  if (found == numericControls.end()) {
    return;
  }
  NumericRangeControl& range = *found;
  bool any = false;
  double low = 0.0;
  double high = 0.0;
  // After a reset the model may have fewer columns than when the controls were built; the column
  // is then treated as one without values.
  if (column < model->columnCount()) {
    // Read the column where the store keeps it: a block's cells of a column lie side by side,
    // where the rows' views of them lie a row apart.
    const TableCellStore& cells = model->cellStore();
    {
      for (qsizetype r = 0; r < cells.rowCount(); ++r) {
        if (column >= cells.cellCount(r)) {
          continue;
        }
        const TableCellStore::Value type = cells.valueType(r, column);
        if (type == TableCellStore::Value::None || type == TableCellStore::Value::Absent ||
            type == TableCellStore::Value::EmptyText) {
          continue;  // no sort value, or an empty text: nothing a range holds
        }
        // A stored double is read directly; other types go through a variant, so integers and
        // texts that parse as numbers count as well.
        bool ok = type == TableCellStore::Value::Double;
        const double value = ok ? cells.number(r, column) : cells.sortValue(r, column).toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
          continue;
        }
        // The first value found sets both ends; starting from 0 would pull the range of a column
        // holding 30 to 50 down to 0.
        low = any ? std::min(low, value) : value;
        high = any ? std::max(high, value) : value;
        any = true;
      }
    }
  }
  // Setting the range or the value below can emit valueChanged, which leads through
  // numericControlChanged back into this method.
  const QSignalBlocker blockMinimum(range.minimumSpinBox);
  const QSignalBlocker blockMaximum(range.maximumSpinBox);
  if (!any) {
    range.globalMinimum = range.globalMaximum = range.selectedMinimum = range.selectedMaximum = 0.0;
    for (QDoubleSpinBox* box : {range.minimumSpinBox, range.maximumSpinBox}) {
      // The special text is shown while the value equals the minimum; the range of 0 to 0 makes
      // sure that it does, so both boxes show a dash.
      box->setSpecialValueText(QStringLiteral("\u2014"));
      box->setRange(0.0, 0.0);
      box->setValue(0.0);
    }
    range.widget->setEnabled(false);
    // A range left in the proxy would reject every row, as none has a number here, and the
    // disabled boxes could not lift it.
    proxy->clearNumericColumnFilter(column);
    return;
  }
  const auto filter = proxy->numericFilters().constFind(column);
  const double filterMinimum = filter != proxy->numericFilters().constEnd() ? filter->first : low;
  const double filterMaximum = filter != proxy->numericFilters().constEnd() ? filter->second : high;
  // The bounds are brought into the data's range. With data from 70 to 90, a filter of 20 to 60
  // gives 70 for both ends; with data from 30 to 50 it gives 30 to 50.
  double selectedMinimum = std::clamp(filterMinimum, low, high);
  const double selectedMaximum = std::max(low, std::min(filterMaximum, high));
  // Keeps the pair ordered even if the proxy holds a minimum above its maximum.
  selectedMinimum = std::min(selectedMinimum, selectedMaximum);

  const velto::app::UnitTablePresentation::ColumnUnits units = model->column(column).units;
  const double shownLow = shown(units, low);
  const double shownHigh = shown(units, high);
  const double shownMinimum = shown(units, selectedMinimum);
  const double shownMaximum = shown(units, selectedMaximum);
  // Values of this kind can be very small in a large unit, and six decimals would show them as 0.
  // The smallest positive one sets the precision: for 0.00002 it is 5 + 3 = 8 decimals, for 0.02
  // the lower limit of 6 applies.
  if (units.kind == 1) {
    double smallest = 0.0;
    for (const double value : {shownLow, shownHigh, shownMinimum, shownMaximum}) {
      if (value > 0.0 && (smallest == 0.0 || value < smallest)) {
        smallest = value;
      }
    }
    const int decimals =
        smallest > 0.0 && smallest < 1.0 ? std::clamp(int(std::ceil(-std::log10(smallest))) + 3, 6, 18) : 6;
    range.minimumSpinBox->setDecimals(decimals);
    range.maximumSpinBox->setDecimals(decimals);
  }
  // Kept in model units and unrounded, so that the rounding of the boxes does not cut off rows at
  // the ends while an end is untouched.
  range.globalMinimum = low;
  range.globalMaximum = high;
  range.selectedMinimum = selectedMinimum;
  range.selectedMaximum = selectedMaximum;
  for (QDoubleSpinBox* box : {range.minimumSpinBox, range.maximumSpinBox}) {
    // Clears the dash of an earlier empty state, which would otherwise stand in for the lowest
    // value.
    box->setSpecialValueText(QString());
    // The range goes before the values, because setValue clamps to the range in force.
    box->setRange(shownLow, shownHigh);
  }
  range.minimumSpinBox->setValue(shownMinimum);
  range.maximumSpinBox->setValue(shownMaximum);
  range.widget->setEnabled(true);
}

void HydraulicEntityFilterBar::refreshNumericTooltips() {
  for (auto it = numericControls.cbegin(); it != numericControls.cend(); ++it) {
    const int column = it.key();
    const QString title = velto::app::UnitTablePresentation::formattedTitle(
        model->columnTitle(column), tablePresentation(), model->column(column).units);
    it->minimumSpinBox->setToolTip(
        QCoreApplication::translate("LiveUiText", "Minimum filter for %1").arg(title));
    it->maximumSpinBox->setToolTip(
        QCoreApplication::translate("LiveUiText", "Maximum filter for %1").arg(title));
  }
}

// Rebuilds the list from the texts that the source rows show, sorted without regard to case, and
// selects the current one again if it is still there. Callers whose combo is already connected
// block its signals first.
void HydraulicEntityFilterBar::populateChoiceControl(QComboBox* combo, int column, const QString& current) {
  combo->clear();
  // Its data is empty, and an empty text makes the proxy remove the column's filter.
  combo->addItem(QStringLiteral("All"), QString());
  QStringList texts;
  QHash<QString, QString> sources;
  // A plain text cell shows its source text (translated when it is translatable) whatever its row:
  // each source is shown once, not once per row.
  const int kind = model->column(column).units.kind;
  const bool plainColumn = kind != 1 && kind != 2;
  // One set for texts shown as they are and one for translatable texts, because the same source
  // can be shown differently in the two.
  std::array<QSet<QString>, 2> seenSources;
  const QList<TableRow>& rows = model->tableRows();
  const int rowCount = model->rowCount();
  // Cells that share a kept text and a style decide alike: once one of them was seen, the others
  // are skipped before their text is copied and hashed.
  std::array<std::pair<const QString*, const TableCellStyle*>, 16> seenPlaces{};
  size_t nextSeenPlace = 0;
  for (int r = 0; r < rowCount; ++r) {
    const TableCells& cells = rows.at(r).cells;
    const bool hasCell = column < cells.size();
    const QString* place = hasCell && plainColumn ? cells.keptTextPlace(column) : nullptr;
    const TableCellStyle* placeStyle = place != nullptr ? &cells.style(column) : nullptr;
    if (place != nullptr && std::find(seenPlaces.cbegin(), seenPlaces.cend(),
                                      std::make_pair(place, placeStyle)) != seenPlaces.cend()) {
      continue;
    }
    const QString source = hasCell ? cells.text(column) : QString();
    // Numbers and reaction cells are left out: their shown text can depend on more than the
    // source, so each row is asked for it.
    const bool plain = plainColumn && hasCell && !cells.style(column).reactionKind &&
                       cells.sortTypeId(column) != QMetaType::Double &&
                       cells.sortTypeId(column) != QMetaType::Int;
    if (plain) {
      QSet<QString>& seen = seenSources[cells.style(column).translatable ? 1 : 0];
      const bool known = seen.contains(source);
      // Noted even when the source is already known, so that the next cell sharing this place is
      // skipped earlier. The 17th place overwrites the first; that costs another lookup, while
      // seenSources still catches the repeat.
      if (place != nullptr) {
        seenPlaces[nextSeenPlace] = {place, placeStyle};
        nextSeenPlace = (nextSeenPlace + 1) % seenPlaces.size();
      }
      if (known) {
        continue;
      }
      seen.insert(source);
    }
    const QString text = model->index(r, column).data(Qt::DisplayRole).toString();
    // Empty cells and dashes are not offered as choices. Where two sources show the same text, the
    // first one found stands for it.
    if (text.isEmpty() || text == QStringLiteral("\u2014") || sources.contains(text)) {
      continue;
    }
    sources.insert(text, source);
    texts.append(text);
  }
  std::sort(texts.begin(), texts.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (const QString& text : texts) {
    combo->addItem(text, text);
    combo->setItemData(combo->count() - 1, sources.value(text), kSourceTextRole);
  }
  // Compares without regard to case, as the proxy does for choices. If nothing is found, the combo
  // stays on its first entry.
  const int found = combo->findData(current, Qt::UserRole, Qt::MatchFixedString);
  if (found >= 0) {
    combo->setCurrentIndex(found);
  }
}

void HydraulicEntityFilterBar::refreshChoiceControls() {
  const int count = std::min(int(controls.size()), model->columnCount());
  for (int c = 0; c < count; ++c) {
    auto* combo = qobject_cast<QComboBox*>(controls.at(c));
    if (combo == nullptr) {
      continue;
    }
    const QString text = proxy->columnFilters().value(c).second;
    {
      // Clearing the combo changes its index, and without the block that would remove the filter
      // which is about to be restored.
      const QSignalBlocker block(combo);
      populateChoiceControl(combo, c, text);
    }
    // The chosen text is gone from the data. The filter goes with it, or the table would be empty
    // while the combo shows its first entry.
    if (!text.isEmpty() && combo->findData(text, Qt::UserRole, Qt::MatchFixedString) < 0) {
      proxy->setColumnFilter(c, ColumnFilterKind::Choice, QString());
    }
  }
}

// Carries a choice over to a new language by its source text, since the shown text it was picked
// by may no longer exist.
void HydraulicEntityFilterBar::retranslateChoiceControls() {
  const int count = std::min(int(controls.size()), model->columnCount());
  for (int c = 0; c < count; ++c) {
    auto* combo = qobject_cast<QComboBox*>(controls.at(c));
    // The first entry and an empty combo carry no choice to look up again.
    if (combo == nullptr || combo->currentIndex() <= 0) {
      continue;
    }
    const QString source = combo->currentData(kSourceTextRole).toString();
    {
      const QSignalBlocker block(combo);
      populateChoiceControl(combo, c, QString());
      const int found = combo->findData(source, kSourceTextRole, Qt::MatchExactly);
      combo->setCurrentIndex(std::max(found, 0));
    }
    // The proxy compares shown texts, so it needs the new wording; with the old one no row might
    // match. A source that was not found ends on the first entry, which removes the filter.
    proxy->setColumnFilter(c, ColumnFilterKind::Choice, combo->currentData().toString());
  }
}

void HydraulicEntityFilterBar::updateControlGeometries() {
  QHeaderView* header = view->horizontalHeader();
  // The header starts to the right of the row header, so its own offset is added to each section's
  // place.
  const int x0 = header->x();
  const int height = this->height();
  const int width = this->width();
  for (int c = 0; c < controls.size(); ++c) {
    QWidget* control = controls.at(c);
    if (control == nullptr) {
      continue;
    }
    // The ID column stays in place while the table scrolls sideways; so does its filter.
    const int left = x0 + (c == 0 ? header->sectionPosition(0) : header->sectionViewportPosition(c));
    const int size = header->sectionSize(c);
    // Leaves 2 pixels free on each side, and stops at 0 for sections narrower than 4 pixels.
    const int controlWidth = std::max(size - 4, 0);
    if (numericControls.contains(c)) {
      control->setGeometry(left + 2, 1, controlWidth, height - 2);
    } else {
      control->setGeometry(left + 2, (height - kLineHeight) / 2, controlWidth, kLineHeight);
    }
    // A control partly in sight stays visible; one that is wholly past either edge is hidden.
    control->setVisible(left + size > 0 && left < width);
  }
  if (!controls.isEmpty() && controls.first() != nullptr) {
    // Other controls slide under the fixed first one while scrolling and must not cover it.
    controls.first()->raise();
  }
}

void HydraulicEntityFilterBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateControlGeometries();
}

// Puts the controls back with their signals blocked and clears the proxy once at the end, so the
// rows are filtered once and not once per control.
void HydraulicEntityFilterBar::resetFilters() {
  for (QWidget* control : controls) {
    if (control == nullptr) {
      continue;
    }
    const QSignalBlocker block(control);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      edit->clear();
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      combo->setCurrentIndex(0);
    }
  }
  for (const int column : numericControls.keys()) {
    NumericRangeControl& range = numericControls[column];
    const velto::app::UnitTablePresentation::ColumnUnits units = model->column(column).units;
    // Blocking the container in the loop above does not block the boxes inside it.
    const QSignalBlocker blockMinimum(range.minimumSpinBox);
    const QSignalBlocker blockMaximum(range.maximumSpinBox);
    range.minimumSpinBox->setValue(shown(units, range.globalMinimum));
    range.maximumSpinBox->setValue(shown(units, range.globalMaximum));
    range.selectedMinimum = range.globalMinimum;
    range.selectedMaximum = range.globalMaximum;
  }
  // This lifts the proxy's diagnostics filter too, whose combo is not among the controls reset
  // here.
  proxy->clearAllFilters();
}

}  // namespace velto::app
