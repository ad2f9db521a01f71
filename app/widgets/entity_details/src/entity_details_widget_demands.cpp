// The demands group of junctions and demand points (summary, emitter inputs) and its modeless
// editor dialog with one row of cell editors per demand category.

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/emitter_coefficient_numeric_spin_box.h>
#include <velto/app/widgets/entity_details_text.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/units/numeric_text.h>
#include <velto/units/unit_profile_manager.h>
#include <velto/units/units.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velto::app {

namespace {

// Shows the demand list of the selected junction or demand point as a summary line and, in a
// separate window, as an editable table. Nothing is cached as a working copy: the cell editors
// write straight to hydraulicData_, and the display is then brought up to date by refreshDemands,
// usually through the deferred call in scheduleDemandsRefresh. Rows are addressed by list
// position, so demandRowsStale marks the time between a change of the list's length and the
// rebuild of the rows. demandRowsMade counts the leading rows that already have editors, and
// shownDemandRows holds the state the table last displayed, which decides what needs updating.
constexpr int kColumnName = 0;
constexpr int kColumnBase = 1;
constexpr int kColumnPattern = 2;
constexpr int kColumnSource = 3;
constexpr int kColumnNote = 4;
// These numbers are positions: the header labels in openDemandsEditor follow the same order, and
// setColumnCount(6) there has to grow with any column added.
constexpr int kColumnRemove = 5;

// Returns a reference into the context, either to the key's own policy or to the default one, so
// the result must not outlive the context. constFind looks the key up without detaching the shared
// container.
const velto::units::NumericFormatPolicy& policyOf(const velto::units::UnitPresentationContext& context,
                                                  const QString& key) {
  const auto own = context.policies.constFind(key);
  return own != context.policies.constEnd() ? *own : context.defaultPolicy;
}

// Compares the fields that a row displays, the demand with exact equality. A NaN demand never
// equals itself, so such a row is simply updated on each refresh. A new field shown in the table
// has to be added here too, or changes to it would not reach the row.
bool sameDemandRow(const model::HydraulicDemand& a, const model::HydraulicDemand& b) {
  return a.category_name == b.category_name && a.base_demand_m3_per_h == b.base_demand_m3_per_h &&
         a.pattern_mode == b.pattern_mode && a.pattern_uuid == b.pattern_uuid &&
         a.source_method == b.source_method && a.note == b.note;
}

// Leaves an edit alone when it already holds the text, because setText moves the cursor to the end
// and clears the undo history, which would disturb someone typing in the middle of a name. A null
// edit is accepted, which updateDemandRow relies on for rows without editors.
void setTextIfDifferent(QLineEdit* edit, const QString& text) {
  if (edit && edit->text() != text) {
    const QSignalBlocker blocker(edit);
    edit->setText(text);
  }
}

}  // namespace

// Builds the group for the inspector; the emitter inputs are added just for callers that ask for
// them. The labels and boxes are members, so refreshDemands can fill them later, and it runs once
// at the end to give them their first values.
void EntityInspectorWidget::addGroupDemands(bool withEmitter) {
  GroupBoxCollapsible* box =
      EntityInspectorText::group(withEmitter ? QT_TRANSLATE_NOOP("LiveUiText", "Demands / Emitter")
                                             : QT_TRANSLATE_NOOP("LiveUiText", "Demands"));
  box->setObjectName(QStringLiteral("entityInspectorDemandsGroup"));
  auto* grid = new QGridLayout(box);
  demandSummaryLabel = new QLabel(box);
  demandSummaryLabel->setObjectName(QStringLiteral("entityInspectorDemandSummary"));
  demandSummaryLabel->setWordWrap(true);
  grid->addWidget(demandSummaryLabel, 0, 0, 1, 2);
  // Without the emitter the button sits right under the summary in row 1. With it, rows 1 to 3
  // hold coefficient, unit and exponent, so the button moves to row 4.
  int buttonRow = 1;
  if (withEmitter) {
    HydraulicData* data = hydraulicData_;
    // Shared by both emitter boxes: the exponent box edits this value, and the coefficient box
    // needs it because the coefficient's unit depends on it. It reads the model at each call, so a
    // change of the selected entity is followed without rebuilding the box.
    const auto exponent = [this]() -> std::optional<double> {
      if (!hydraulicData_ || entityUuid.isNull()) {
        return std::nullopt;
      }
      const auto junction = hydraulicData_->junction(entityUuid);
      return junction ? std::optional(junction->emitter.pressure_exponent) : std::nullopt;
    };
    emitterCoefficientSpinBox = new EmitterCoefficientNumericSpinBox(
        [this]() -> std::optional<double> {
          if (!hydraulicData_ || entityUuid.isNull()) {
            return std::nullopt;
          }
          const auto junction = hydraulicData_->junction(entityUuid);
          return junction ? std::optional(junction->emitter.coefficient) : std::nullopt;
        },
        [this, data](double value) {
          return data && editField(entityUuid, hydraulic_fields::junctionEmitterCoefficient, value);
        },
        exponent, box);
    emitterCoefficientSpinBox->setObjectName(QStringLiteral("entityInspectorEmitterCoefficient"));
    emitterCoefficientSpinBox->setAlignment(Qt::AlignRight);
    emitterCoefficientSpinBox->setMaximumWidth(180);
    velto::app::LiveUiText::bind(emitterCoefficientSpinBox, [this] {
      emitterCoefficientSpinBox->setToolTip(
          QCoreApplication::translate("LiveUiText",
                                      "Coefficient C in Q = C · hⁿ. Q and h use the selected flow and "
                                      "pressure-head units. The coefficient "
                                      "dimension changes with the exponent n."));
    });
    emitterUnitLabel = new QLabel(box);
    emitterUnitLabel->setWordWrap(true);
    // The label's text comes from the coefficient box, so the box has to exist before this
    // binding. The same text is set again in refreshDemands when the unit may have changed.
    velto::app::LiveUiText::bind(emitterUnitLabel, [this] {
      emitterUnitLabel->setText(QCoreApplication::translate("EntityInspectorPresentation", "Unit: %1")
                                    .arg(emitterCoefficientSpinBox->displayedUnitLabel()));
    });
    emitterExponentSpinBox = new UnitNumericSpinBox(
        exponent,
        [this, data](double value) {
          return data && editField(entityUuid, hydraulic_fields::junctionEmitterPressureExponent, value);
        },
        "emitter_exponent", "1", 1e-6, 1000000.0, 0.01, 10, box, [](const QString&) { return QString(); });
    emitterExponentSpinBox->setObjectName(QStringLiteral("entityInspectorEmitterExponent"));
    emitterExponentSpinBox->setAlignment(Qt::AlignRight);
    emitterExponentSpinBox->setMaximumWidth(180);
    velto::app::LiveUiText::bind(emitterExponentSpinBox, [this] {
      emitterExponentSpinBox->setToolTip(QCoreApplication::translate(
          "LiveUiText",
          "Dimensionless exponent n in Q = C · hⁿ. EPANET supports one exponent for the network, so all "
          "enabled "
          "junctions with a non-zero emitter coefficient must use the same value."));
    });
    grid->addWidget(velto::app::LiveUiText::caption<QLabel>(
                        QT_TRANSLATE_NOOP("LiveUiText", "Emitter<br>Coefficient"), box),
                    1, 0);
    grid->addWidget(emitterCoefficientSpinBox, 1, 1);
    grid->addWidget(emitterUnitLabel, 2, 0, 1, 2);
    grid->addWidget(
        velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Emitter<br>Exponent"), box),
        3, 0);
    grid->addWidget(emitterExponentSpinBox, 3, 1);
    buttonRow = 4;
  }
  auto* open =
      velto::app::LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Open Editor"), box);
  open->setObjectName(QStringLiteral("entityInspectorOpenDemandsEditor"));
  connect(open, &QPushButton::clicked, this, &EntityInspectorWidget::openDemandsEditor);
  grid->addWidget(open, buttonRow, 0, 1, 2);
  layoutConfiguration()->addWidget(box);
  refreshDemands(false);
  // Registered after the first fill; a change of units arrives here as refreshDemands(true), which
  // also renews the summary and the emitter boxes.
  new velto::app::UnitAwareView(box, unitContext(), [this] { refreshDemands(true); });
}

// An empty optional means that there is no such entity, no data or a kind without demands; an
// empty list means an entity that exists but has no categories. Callers depend on the difference:
// the first leaves the display as it is, the second shows a total of zero and no rows.
std::optional<QList<model::HydraulicDemand>> EntityInspectorWidget::currentDemands() const {
  if (!hydraulicData_ || entityUuid.isNull()) {
    return std::nullopt;
  }
  if (entityKind == InfrastructureEntity::Junction) {
    const auto junction = hydraulicData_->junction(entityUuid);
    return junction ? std::optional(junction->demands) : std::nullopt;
  }
  if (entityKind == InfrastructureEntity::DemandPoint) {
    const auto point = hydraulicData_->demandPoint(entityUuid);
    return point ? std::optional(point->demands) : std::nullopt;
  }
  return std::nullopt;
}

void EntityInspectorWidget::refreshDemandSummary() {
  if (!demandSummaryLabel || !hydraulicData_) {
    return;
  }
  const std::optional<QList<model::HydraulicDemand>> entries = currentDemands();
  if (!entries) {
    return;
  }
  // Summed in m3/h and converted once, so rounding for display does not add up over the entries.
  // Base demands of 1.5 and 2.5 give 4.0 m3/h, which is about 1.11 when the chosen unit is L/s.
  double total = 0.0;
  for (const model::HydraulicDemand& entry : *entries) {
    total += entry.base_demand_m3_per_h;
  }
  // Demand points and junctions have separate unit keys, so the same total can appear in different
  // units and formats. addDemandRow makes the same choice for its editors; the two must agree, or
  // the total would not match the rows.
  const QString key = entityKind == InfrastructureEntity::DemandPoint
                          ? QStringLiteral("customer_demand_flow_rate")
                          : QStringLiteral("base_demand_flow_rate");
  const velto::units::UnitPresentationContext& context = unitContext();
  const QString unit = context.unit(key);
  // Kept in named variables because std::string_view does not own its characters; views of
  // temporaries would dangle before convert reads them.
  const QByteArray keyBytes = key.toUtf8();
  const QByteArray unitBytes = unit.toUtf8();
  const std::optional<double> converted = velto::units::convert(
      std::string_view(keyBytes.constData(), std::size_t(keyBytes.size())), total, "m3/h",
      std::string_view(unitBytes.constData(), std::size_t(unitBytes.size())), 1.0);
  std::optional<QString> text =
      velto::units::NumericText::format(converted, context.locale, policyOf(context, key));
  // The unit is added only to a finite number. With no text at all, or an empty one, a dash is
  // shown instead, without a unit.
  if (text && converted && std::isfinite(*converted)) {
    *text += velto::units::NumericText::suffix(unit);
  }
  QString shown = text && !text->isEmpty() ? *text : QStringLiteral("\u2014");
  if (demandSummaryLabel->isRightToLeft()) {
    // Embedded left to right, so that a right-to-left sentence keeps the unit after its number.
    shown = QChar(u'\u202A') + shown + QChar(u'\u202C');
  }
  // The entry count goes in as %n so that translations can choose their plural form; %1 is left
  // for the formatted total.
  demandSummaryLabel->setText(QCoreApplication::translate("EntityInspectorPresentation",
                                                          "%n demand categories\nTotal base demand: %1",
                                                          nullptr, int(entries->size()))
                                  .arg(shown));
}

namespace {
// Runs its function each time the watched window is activated.
class DemandsEditorActivationWatcher : public QObject {
public:
  // The window is the parent as well as the watched object, so the watcher is deleted together
  // with it and needs no other owner.
  DemandsEditorActivationWatcher(QWidget* window, std::function<void()> activated)
      : QObject(window), activated_(std::move(activated)) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      activated_();
    }
    // Returning false lets the window handle the activation itself; true would swallow the event.
    return false;
  }

private:
  std::function<void()> activated_;
};
}  // namespace

// Keeps one editor per inspector: while one is open, a second request only brings it to the front.
// Otherwise it builds the window, connects the signals, fills the first rows and shows it
// modeless, so the rest of the program stays usable.
void EntityInspectorWidget::openDemandsEditor() {
  if (demandsEditor) {
    demandsEditor->raise();
    demandsEditor->activateWindow();
    return;
  }
  auto* dialog = new QDialog(this, Qt::Window);
  dialog->setObjectName(QStringLiteral("entityInspectorDemandsEditor"));
  demandsEditor = dialog;
  // Taken once at opening, so the title keeps the kind of entity the window was opened for.
  const bool point = entityKind == InfrastructureEntity::DemandPoint;
  velto::app::LiveUiText::bind(dialog, [dialog, point] {
    dialog->setWindowTitle(point ? QCoreApplication::translate("LiveUiText", "Demand Point Demands")
                                 : QCoreApplication::translate("LiveUiText", "Junction Demands"));
  });
  dialog->resize(950, 420);
  // Closing deletes the dialog instead of hiding it. The destroyed handler further down then
  // clears the pointers, and the next opening builds a new window.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* grid = new QGridLayout(dialog);
  auto* table = new QTableWidget(dialog);
  table->setObjectName(QStringLiteral("entityInspectorDemandsTable"));
  demandsTable = table;
  table->setColumnCount(6);
  velto::app::LiveUiText::bind(table, [table] {
    table->setHorizontalHeaderLabels({QCoreApplication::translate("LiveUiText", "Category"),
                                      QCoreApplication::translate("LiveUiText", "Base Demand"),
                                      QCoreApplication::translate("LiveUiText", "Pattern"),
                                      QCoreApplication::translate("LiveUiText", "Source / Method"),
                                      QCoreApplication::translate("LiveUiText", "Note"), QString()});
  });
  table->verticalHeader()->setVisible(false);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  QHeaderView* header = table->horizontalHeader();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(kColumnName, QHeaderView::Interactive);
  header->setSectionResizeMode(kColumnBase, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kColumnPattern, QHeaderView::Interactive);
  header->setSectionResizeMode(kColumnSource, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kColumnNote, QHeaderView::Stretch);
  header->setSectionResizeMode(kColumnRemove, QHeaderView::Fixed);
  table->setColumnWidth(kColumnName, 150);
  table->setColumnWidth(kColumnPattern, 150);
  table->setColumnWidth(kColumnRemove, 35);
  auto* add =
      velto::app::LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Add Demand"), dialog);
  add->setObjectName(QStringLiteral("entityInspectorAddDemand"));
  auto* manage = velto::app::LiveUiText::caption<QPushButton>(
      QT_TRANSLATE_NOOP("LiveUiText", "Manage Patterns"), dialog);
  grid->addWidget(table, 0, 0, 1, 2);
  grid->addWidget(add, 1, 0);
  grid->addWidget(manage, 1, 1);
  // Every change applies as it is made: the window only needs a way to close, also where no
  // window manager draws a title bar.
  auto* closeButtons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  closeButtons->setObjectName(QStringLiteral("entityInspectorDemandsClose"));
  connect(closeButtons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
  grid->addWidget(closeButtons, 2, 0, 1, 2);
  manage->setObjectName(QStringLiteral("entityInspectorManagePatterns"));
  // The table is not touched here. The new entry changes the length of the model's list, and the
  // next refresh sees that the row count differs and rebuilds the rows.
  connect(add, &QPushButton::clicked, this, [this] { addCurrentDemand(model::HydraulicDemand{}); });
  connect(manage, &QPushButton::clicked, this, &EntityInspectorWidget::signalManagePatternsRequested);
  // Patterns made elsewhere while the editor was in the background are offered when it comes back
  // (the pattern boxes' signature check keeps an unchanged list cheap).
  new DemandsEditorActivationWatcher(dialog, [this] { refreshDemands(false); });
  // demandsEditor being null is what lets openDemandsEditor build a new window, and demandsTable
  // being null makes the row methods return early.
  connect(dialog, &QObject::destroyed, this, [this] {
    demandsEditor = nullptr;
    demandsTable = nullptr;
    demandRowsMade = 0;
  });
  demandRowsMade = 0;
  // A thousand categories would make six thousand editors before the window shows: rows get
  // theirs as they come into view.
  connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisibleDemandRows(); });
  // The range changes when the window is resized or the number of rows changes. Rows can then come
  // into view without any scrolling, so valueChanged alone would leave them without editors.
  connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { makeVisibleDemandRows(); });
  new velto::app::UnitAwareView(dialog, unitContext(), [this] { refreshDemands(true); });
  // Runs before show, so the window appears with its first rows filled. The new table has no rows,
  // so a non-empty list differs in length and goes through rebuildDemandRows.
  refreshDemands(false);
  dialog->show();
}

// Creates the six cell editors of one row. The row number is captured by value in the handlers and
// is not adjusted later, which is why a list that grows or shrinks needs the rows made anew rather
// than moved. The table owns the widgets once they are set as cell widgets.
void EntityInspectorWidget::addDemandRow(int row, const model::HydraulicDemand& entry) {
  QTableWidget* table = demandsTable;
  if (!table) {
    return;
  }
  auto* name = new QLineEdit(table);
  const bool point = entityKind == InfrastructureEntity::DemandPoint;
  auto* base = new UnitNumericSpinBox(
      [this, row]() -> std::optional<double> {
        // While the rows are stale, this number may point at another category. The box then reads
        // no value and its edits are refused, until rebuildDemandRows has replaced it.
        if (demandRowsStale) {
          return std::nullopt;
        }
        const std::optional<QList<model::HydraulicDemand>> entries = currentDemands();
        if (!entries || row < 0 || row >= entries->size()) {
          return std::nullopt;
        }
        return entries->at(row).base_demand_m3_per_h;
      },
      [this, row](double value) { return !demandRowsStale && setCurrentDemandBaseDemandM3PerH(row, value); },
      point ? "customer_demand_flow_rate" : "base_demand_flow_rate", "m3/h", -1e9, 1e9, 0.1, 6, table);
  base->setAlignment(Qt::AlignRight);
  auto* pattern = new QComboBox(table);
  auto* source = new QComboBox(table);
  EntityInspectorText::addChoice(source, QT_TRANSLATE_NOOP("LiveUiText", "Manual Estimation"), 0);
  EntityInspectorText::addChoice(source, QT_TRANSLATE_NOOP("LiveUiText", "Meter Data"), 1);
  EntityInspectorText::addChoice(source, QT_TRANSLATE_NOOP("LiveUiText", "Scenario"), 2);
  auto* note = new QLineEdit(table);
  auto* remove = new QPushButton(QIcon(QStringLiteral(":/icon/remove.png")), QString(), table);
  remove->setMaximumWidth(35);
  velto::app::LiveUiText::bind(remove, [remove] {
    remove->setToolTip(QCoreApplication::translate("LiveUiText", "Delete this demand category"));
  });
  table->setCellWidget(row, kColumnName, name);
  table->setCellWidget(row, kColumnBase, base);
  table->setCellWidget(row, kColumnPattern, pattern);
  table->setCellWidget(row, kColumnSource, source);
  table->setCellWidget(row, kColumnNote, note);
  table->setCellWidget(row, kColumnRemove, remove);
  // Filled before the signals below are connected, so that putting in the initial values cannot be
  // taken for user edits and written back to the model.
  updateDemandRow(row, entry);
  connect(name, &QLineEdit::textEdited, this,
          [this, row](const QString& text) { setCurrentDemandCategoryName(row, text); });
  connect(pattern, &QComboBox::currentIndexChanged, this, [this, row, pattern] {
    // Both values are read from the box before the first edit, since an edit may lead to a refresh
    // that changes the box's selection. Mode and uuid are two separate edits: choosing a pattern
    // after Constant writes the mode first and then the pattern's uuid.
    const auto mode = model::HydraulicTimePatternMode(pattern->currentData(Qt::UserRole).toInt());
    const QUuid uuid = pattern->currentData(Qt::UserRole + 1).toUuid();
    setCurrentDemandPatternMode(row, mode);
    setCurrentDemandPatternUuid(row, uuid);
  });
  connect(source, &QComboBox::currentIndexChanged, this, [this, row, source] {
    setCurrentDemandSourceMethod(row, model::HydraulicDemandSourceMethod(source->currentData().toInt()));
  });
  connect(note, &QLineEdit::textEdited, this,
          [this, row](const QString& text) { setCurrentDemandNote(row, text); });
  connect(remove, &QPushButton::clicked, this, [this, row] { removeCurrentDemand(row); });
}

// Brings the existing editors of a row in line with the entry. For a row whose editors have not
// been made, cellWidget returns null, the casts stay null and nothing happens; such a row gets its
// values when it is made.
void EntityInspectorWidget::updateDemandRow(int row, const model::HydraulicDemand& entry) {
  QTableWidget* table = demandsTable;
  if (!table || row < 0 || row >= table->rowCount()) {
    return;
  }
  setTextIfDifferent(qobject_cast<QLineEdit*>(table->cellWidget(row, kColumnName)), entry.category_name);
  // The entry's demand is not used here: the box obtains its value through the reader it was given
  // in addDemandRow, which looks at the model.
  if (auto* base = dynamic_cast<UnitNumericSpinBox*>(table->cellWidget(row, kColumnBase))) {
    const QSignalBlocker blocker(base);
    base->refreshUnits(unitContext());
  }
  if (auto* pattern = qobject_cast<QComboBox*>(table->cellWidget(row, kColumnPattern))) {
    populateTimePatternCombo(pattern, entry.pattern_mode, entry.pattern_uuid);
  }
  if (auto* source = qobject_cast<QComboBox*>(table->cellWidget(row, kColumnSource))) {
    const QSignalBlocker blocker(source);
    const int index = source->findData(int(entry.source_method));
    // A source method without a matching choice is displayed as the first one. The signals are
    // blocked, so the stored value is not overwritten by this.
    source->setCurrentIndex(index < 0 ? 0 : index);
  }
  setTextIfDifferent(qobject_cast<QLineEdit*>(table->cellWidget(row, kColumnNote)), entry.note);
}

// Throws away the row editors and makes them again for the new list. This is the way out of the
// stale state, and the order of the steps matters.
void EntityInspectorWidget::rebuildDemandRows(const QList<model::HydraulicDemand>& entries) {
  QTableWidget* table = demandsTable;
  if (!table) {
    return;
  }
  // No edit may reach the model with a row number of the old list while the rows are replaced.
  for (int row = 0; row < table->rowCount(); ++row) {
    if (auto* base = dynamic_cast<UnitNumericSpinBox*>(table->cellWidget(row, kColumnBase))) {
      base->cancelEdit();
      base->setEnabled(false);
    }
  }
  // Lowered only after the open edits are cancelled, because the flag makes the old demand boxes
  // refuse writes. It has to be down before the new boxes are made, or they would read no value.
  demandRowsStale = false;
  table->setUpdatesEnabled(false);
  // Rows already made (scrolled through or asked for) are made again at once; a first build
  // makes what a window's height shows, the rest come as they scroll into view.
  const int made = demandRowsMade;
  // clearContents removes the cell widgets, so the count starts again from zero; the old count was
  // saved above. With 1000 entries and 120 rows made before, 120 are made again, while a first
  // build makes 40.
  demandRowsMade = 0;
  table->clearContents();
  table->setRowCount(int(entries.size()));
  // Must precede makeVisibleDemandRows, which takes the entries for further rows from this
  // remembered list.
  rememberShownDemandRows(entries);
  constexpr int kFirstDemandRows = 40;
  makeDemandRows(entries, std::max(made, kFirstDemandRows));
  table->setUpdatesEnabled(true);
  makeVisibleDemandRows();
}

// Here count is the wanted total, not a number to add. Editors exist for rows 0 up to
// demandRowsMade without gaps, so with 40 made and a count of 61, rows 40 to 60 are added. A
// smaller count does nothing, and the limits keep the index inside both the table and the list.
void EntityInspectorWidget::makeDemandRows(const QList<model::HydraulicDemand>& entries, int count) {
  QTableWidget* table = demandsTable;
  if (!table) {
    return;
  }
  const int last = std::min({count, table->rowCount(), int(entries.size())});
  while (demandRowsMade < last) {
    addDemandRow(demandRowsMade, entries.at(demandRowsMade));
    ++demandRowsMade;
  }
}

// Extends the made rows to what the viewport shows plus one page. Rows skipped by a long jump of
// the scroll bar are made as well, since the made rows have no gaps.
void EntityInspectorWidget::makeVisibleDemandRows() {
  QTableWidget* table = demandsTable;
  if (!table || demandRowsMade >= table->rowCount()) {
    return;
  }
  int last = table->rowAt(table->viewport()->height());
  // rowAt gives -1 when the rows end above the lower edge of the viewport; the last row is then
  // the last one visible.
  if (last < 0) {
    last = table->rowCount() - 1;
  }
  // A page more than is shown, so that a scroll by a page finds its rows ready.
  const int page = std::max(1, last - std::max(0, table->rowAt(0)));
  makeDemandRows(shownDemandRows.entries, last + 1 + page);
}

// Makes the editors for all remaining rows before handing out the table, so a caller finds cell
// widgets in rows that were never scrolled to. Returns null while no editor is open. With a long
// list this gives up the saving of making rows on demand.
QTableWidget* EntityInspectorWidget::demandsEditorTable() {
  if (demandsTable) {
    makeDemandRows(shownDemandRows.entries, demandsTable->rowCount());
  }
  return demandsTable;
}

// One line of uuid and id per pattern, in list order, so adding, removing, renaming or reordering
// patterns changes the text. Comparing it tells whether the pattern boxes may need new choices.
QString EntityInspectorWidget::demandPatternsSignature() const {
  QString signature;
  if (hydraulicData_) {
    for (const model::HydraulicPatternTime& pattern : hydraulicData_->networkHydraulic().patterns_time) {
      signature +=
          pattern.uuid.toString(QUuid::WithoutBraces) + QLatin1Char(':') + pattern.id + QLatin1Char('\n');
    }
  }
  return signature;
}

// Records what the rows now stand for. The context's address and revision are both kept, since
// either another context or a change within the same one means that the units must be shown again.
void EntityInspectorWidget::rememberShownDemandRows(const QList<model::HydraulicDemand>& entries) {
  const velto::units::UnitPresentationContext& context = unitContext();
  shownDemandRows = {entries, demandPatternsSignature(), &context, context.revision};
}

// Renews the summary, the emitter boxes and, if the editor is open, its rows, in that order. A
// changed list length leads to a rebuild, otherwise only rows that differ are updated. Without a
// current entity that has demands it returns at once and leaves everything as shown.
void EntityInspectorWidget::refreshDemands(bool fromUnitChange) {
  const std::optional<QList<model::HydraulicDemand>> entries = currentDemands();
  if (!entries) {
    return;
  }
  refreshDemandSummary();
  const velto::units::UnitPresentationContext& context = unitContext();
  if (entityKind == InfrastructureEntity::Junction && hydraulicData_->junction(entityUuid)) {
    if (emitterCoefficientSpinBox) {
      const std::optional<double> exponent = hydraulicData_->junction(entityUuid)->emitter.pressure_exponent;
      bool usable = false;
      if (exponent) {
        EmitterCoefficientUnits::Unit unit;
        unit.flowUnit = context.unit(QStringLiteral("volumetric_flow_rate")).toUtf8();
        unit.pressureUnit = context.unit(QStringLiteral("pressure_head")).toUtf8();
        unit.exponent = *exponent;
        unit.specificGravity = context.specificGravity;
        const std::optional<QByteArray> key = EmitterCoefficientUnits::encode(unit);
        // The limits are defined in the model's units and converted, because the box works in
        // displayed units. Their converted size depends on flow unit, head unit, exponent and
        // specific gravity, so they are worked out again on each refresh.
        const std::optional<double> maximum = EmitterCoefficientUnits::toDisplay(1e9, unit);
        const std::optional<double> step = EmitterCoefficientUnits::toDisplay(0.001, unit);
        // If a conversion fails or the step is not positive, there is no valid presentation and
        // the box is disabled below instead of showing a wrong number.
        if (key && maximum && step && *step > 0.0) {
          const velto::units::NumericFormatPolicy& flowPolicy =
              policyOf(context, QStringLiteral("volumetric_flow_rate"));
          NumericEditorPresentation presentation;
          presentation.unitKey = *key;
          presentation.minimum = 0.0;
          presentation.maximum = *maximum;
          presentation.singleStep = *step;
          // The flow policy's precision is used as the number of decimals only for fixed notation;
          // other notations get 10.
          presentation.decimals =
              flowPolicy.notation == velto::units::NumericNotation::Fixed ? flowPolicy.precision : 10;
          presentation.groupSeparatorShown = flowPolicy.groupSeparators;
          presentation.locale = context.locale;
          usable = true;
          emitterCoefficientSpinBox->refresh(presentation);
        }
      }
      if (!usable) {
        emitterCoefficientSpinBox->setEnabled(false);
      }
    }
    if (emitterUnitLabel) {
      // Follows the refresh of the coefficient box, whose displayed unit it reads.
      emitterUnitLabel->setText(QCoreApplication::translate("EntityInspectorPresentation", "Unit: %1")
                                    .arg(emitterCoefficientSpinBox->displayedUnitLabel()));
    }
    if (emitterExponentSpinBox) {
      emitterExponentSpinBox->refreshUnits(context);
    }
  }
  QTableWidget* table = demandsTable;
  if (!table) {
    return;
  }
  // A hidden table skips the update. The remembered unit revision is left unchanged by this
  // return, so the next refresh still notices the new units and updates the rows.
  if (fromUnitChange && !table->isVisible()) {
    return;
  }
  if (demandRowsStale || table->rowCount() != entries->size()) {
    rebuildDemandRows(*entries);
    return;
  }
  // A keystroke changes one row: the others are left alone unless the units or the patterns the
  // rows choose from changed too (the unit listener also calls when the editor is first shown,
  // with the units its rows were just made in).
  const bool every = shownDemandRows.entries.size() != table->rowCount() ||
                     shownDemandRows.unitContext != &context ||
                     shownDemandRows.unitRevision != context.revision ||
                     shownDemandRows.patterns != demandPatternsSignature();
  for (int row = 0; row < table->rowCount(); ++row) {
    const model::HydraulicDemand& entry = entries->at(row);
    if (every || !sameDemandRow(entry, shownDemandRows.entries.at(row))) {
      updateDemandRow(row, entry);
    }
  }
  // Also serves rows without editors: updateDemandRow passed over them, and makeVisibleDemandRows
  // will later build them from this list with the current values.
  rememberShownDemandRows(*entries);
}

// Marks the rows stale at once but leaves the refresh to the event loop, so ten model changes in a
// row cost one refresh. The flag cannot wait for the timer, because an edit could arrive before it
// with a row number that no longer fits.
void EntityInspectorWidget::scheduleDemandsRefresh() {
  const std::optional<QList<model::HydraulicDemand>> entries = currentDemands();
  const bool demandKind =
      entityKind == InfrastructureEntity::Junction || entityKind == InfrastructureEntity::DemandPoint;
  if (demandsTable) {
    if (!entries) {
      demandRowsStale = true;
    } else if (demandKind && entries->size() != demandsTable->rowCount()) {
      demandRowsStale = true;
    }
  }
  if (demandKind && !demandsRefreshPending) {
    demandsRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
      // Cleared before the refresh, so a change made while it runs can schedule another one.
      demandsRefreshPending = false;
      refreshDemands(false);
    });
  }
}

// Fills a pattern box and selects the entry for the given mode and uuid, with signals blocked so
// that nothing is written back. Each item carries its mode in UserRole and its pattern uuid in
// UserRole + 1; the change handler in addDemandRow reads the same two roles.
void EntityInspectorWidget::populateTimePatternCombo(QComboBox* box, model::HydraulicTimePatternMode mode,
                                                     const QUuid& uuid) {
  if (!box || !hydraulicData_) {
    return;
  }
  const QList<model::HydraulicPatternTime>& patterns = hydraulicData_->networkHydraulic().patterns_time;
  // Mode and uuid are part of the signature because they decide whether a missing-pattern item is
  // needed. The text is stored on the box, and the items are built again only when it differs.
  QString signature =
      QString::number(int(mode)) + QLatin1Char(':') + uuid.toString(QUuid::WithoutBraces) + QLatin1Char('\n');
  bool found = false;
  for (const model::HydraulicPatternTime& pattern : patterns) {
    signature +=
        pattern.uuid.toString(QUuid::WithoutBraces) + QLatin1Char(':') + pattern.id + QLatin1Char('\n');
    found = found || pattern.uuid == uuid;
  }
  found = found && mode == model::HydraulicTimePatternMode::TimePattern && !uuid.isNull();
  const QSignalBlocker blocker(box);
  if (box->property("veltoPatternSignature").toString() != signature) {
    box->clear();
    EntityInspectorText::addChoice(box, QT_TRANSLATE_NOOP("LiveUiText", "Constant"), 0);
    box->setItemData(0, QUuid(), Qt::UserRole + 1);
    EntityInspectorText::addChoice(box, QT_TRANSLATE_NOOP("LiveUiText", "[Select Pattern]"), 1);
    box->setItemData(1, QUuid(), Qt::UserRole + 1);
    for (const model::HydraulicPatternTime& pattern : patterns) {
      // A pattern without an id is listed by its uuid, so it can still be told apart and chosen.
      box->addItem(pattern.id.isEmpty() ? pattern.uuid.toString(QUuid::WithoutBraces) : pattern.id, 1);
      box->setItemData(box->count() - 1, pattern.uuid, Qt::UserRole + 1);
    }
    if (mode == model::HydraulicTimePatternMode::TimePattern && !uuid.isNull() && !found) {
      // A reference to a pattern that no longer exists stays selected, so opening never replaces it.
      EntityInspectorText::addFormattedChoice(box, QT_TRANSLATE_NOOP("LiveUiText", "[Missing Pattern] %1"),
                                              uuid.toString(QUuid::WithoutBraces), 1);
      box->setItemData(box->count() - 1, uuid, Qt::UserRole + 1);
    }
    box->setProperty("veltoPatternSignature", signature);
  }
  int selected = 0;
  for (int index = 0; index < box->count(); ++index) {
    const int itemMode = box->itemData(index, Qt::UserRole).toInt();
    // Constant needs only the mode to match, the other mode also the uuid. With three patterns,
    // Constant is index 0, a null uuid selects the prompt at index 1, the patterns are 2 to 4, and
    // a missing one is 5. If nothing matches, index 0 stays selected.
    if (mode == model::HydraulicTimePatternMode::Constant
            ? itemMode == 0
            : itemMode == int(mode) && box->itemData(index, Qt::UserRole + 1).toUuid() == uuid) {
      selected = index;
      break;
    }
  }
  box->setCurrentIndex(selected);
}

// ---- one operation per user action, by entity kind ----

bool EntityInspectorWidget::addCurrentDemand(const model::HydraulicDemand& demand) {
  if (!hydraulicData_) {
    return false;
  }
  switch (entityKind) {
    case InfrastructureEntity::Junction:
      return hydraulicData_->addJunctionDemand(entityUuid, demand);
    case InfrastructureEntity::DemandPoint:
      return hydraulicData_->addDemandPointDemand(entityUuid, demand);
    default:
      return false;
  }
}

// The index is a position in the model's current list. Removing an entry shifts those after it, so
// the row numbers held by the editors are out of date until the rows are rebuilt.
bool EntityInspectorWidget::removeCurrentDemand(int index) {
  if (!hydraulicData_) {
    return false;
  }
  switch (entityKind) {
    case InfrastructureEntity::Junction:
      return hydraulicData_->removeJunctionDemand(entityUuid, index);
    case InfrastructureEntity::DemandPoint:
      return hydraulicData_->removeDemandPointDemand(entityUuid, index);
    default:
      return false;
  }
}

// Generates one setter per field. The name is pasted into the method and into the two field
// constants, so Note gives setCurrentDemandNote with junctionDemandNote and demandPointDemandNote;
// a new field needs both constants under matching names. The result passes through
// showEditOutcome, which add and remove do not use.
#define VELTO_DEMAND_SETTER(Name, Type)                                            \
  bool EntityInspectorWidget::setCurrentDemand##Name(int index, Type value) {      \
    if (!hydraulicData_) {                                                         \
      return false;                                                                \
    }                                                                              \
    switch (entityKind) {                                                          \
      case InfrastructureEntity::Junction:                                         \
        return showEditOutcome(hydraulicData_->editDemandField(                    \
            entityUuid, index, hydraulic_fields::junctionDemand##Name, value));    \
      case InfrastructureEntity::DemandPoint:                                      \
        return showEditOutcome(hydraulicData_->editDemandField(                    \
            entityUuid, index, hydraulic_fields::demandPointDemand##Name, value)); \
      default:                                                                     \
        return false;                                                              \
    }                                                                              \
  }
VELTO_DEMAND_SETTER(CategoryName, const QString&)
VELTO_DEMAND_SETTER(BaseDemandM3PerH, double)
VELTO_DEMAND_SETTER(PatternMode, model::HydraulicTimePatternMode)
VELTO_DEMAND_SETTER(PatternUuid, const QUuid&)
VELTO_DEMAND_SETTER(SourceMethod, model::HydraulicDemandSourceMethod)
VELTO_DEMAND_SETTER(Note, const QString&)
#undef VELTO_DEMAND_SETTER

}  // namespace velto::app
