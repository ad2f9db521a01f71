/*
 * Shows the results of a simulation run in four tabs: diagnostics, a summary of maxima, a table by
 * timestep and the EPANET log. The summary and the table are rebuilt from the result timeline in
 * HydraulicData whenever it signals a change, and the table row of the current result is then
 * selected again. Head error and flow change are kept as canonical numbers and turned into text
 * separately, so a change of units touches texts and headings but does not read the results again.
 * A change of language rebuilds the summary and puts its view state back.
 */
#include <velto/app/simulation_statistics_dialog.h>

#include <velto/app/hydraulic_data.h>
#include <velto/app/simulation_diagnostics_widget.h>
#include <velto/app/simulation_statistics_units.h>
#include <velto/app/simulation_stop_text.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/units/unit_profile_manager.h>

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace velto::app {

using namespace velto::app;

using velto::simulation::HydraulicSimulationResult;
using velto::simulation::HydraulicSimulationResultSteps;

namespace {

// These two indices tie together the delegates, the unit headings and the cells that
// refreshTimeline fills. They must match the positions of the head and flow titles in
// staticHeaders.
constexpr int kHeadColumn = 3;
constexpr int kFlowColumn = 4;

velto::units::UnitPresentationContext& unitContext() {
  return velto::units::UnitProfileManager::instance().context;
}

// Formats the canonical number of a cell in the current display unit at paint time, so that a
// change of units needs no rebuild of the rows.
class StatisticMeasurementDelegate : public QStyledItemDelegate {
public:
  // True formats the column as a head, false as a flow; the flag is passed on to
  // SimulationStatisticsUnits.
  StatisticMeasurementDelegate(bool head, QObject* parent) : QStyledItemDelegate(parent), head(head) {}

  // The view's locale is ignored, because the formatting takes its locale from the unit context.
  QString displayText(const QVariant& value, const QLocale&) const override {
    return SimulationStatisticsUnits::format(unitContext(), head, value.toDouble());
  }

private:
  bool head;
};

// Days are split off first and shown only from 86400 seconds on. For example, 93784 s is 1 day and
// 7384 s, which gives "1d 02:03:04", while 3661 s gives "01:01:01".
QString formatElapsedTime(unsigned long long seconds) {
  const unsigned long long days = seconds / 86400;
  const unsigned long long rest = seconds % 86400;
  const QString clock = QStringLiteral("%1:%2:%3")
                            .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                            .arg(rest % 3600 / 60, 2, 10, QLatin1Char('0'))
                            .arg(rest % 60, 2, 10, QLatin1Char('0'));
  return seconds >= 86400 ? QStringLiteral("%1d %2").arg(days).arg(clock) : clock;
}

// An index of -1, as left by a Maximum that was offered no step, gives the no-value text instead
// of reading outside the results.
QString statisticTime(const HydraulicSimulationResultSteps& results, int index) {
  if (index < 0 || index >= results.size()) {
    return SimulationStatisticsUnits::noValue();
  }
  return formatElapsedTime(static_cast<unsigned long long>(results.summary(index).time_s));
}

// Non-zero magnitudes below 0.0001 or from 1000000 up use exponent form, so 0.00005 becomes
// "5.0000e-05". Others get six decimals and lose their trailing zeros: 0.0125 goes from "0.012500"
// to "0.0125".
QString formatDouble(double value) {
  if (!std::isfinite(value)) {
    return SimulationStatisticsUnits::noValue();
  }
  const double magnitude = std::fabs(value);
  if (value != 0.0 && (magnitude < 0.0001 || magnitude >= 1000000.0)) {
    return QString::number(value, 'e', 4);
  }
  QString text = QString::number(value, 'f', 6);
  // The loop cannot eat zeros of the integer part, since the decimal point stops it: "100.000000"
  // shrinks to "100." and the next step drops the point.
  while (text.endsWith(QLatin1Char('0'))) {
    text.chop(1);
  }
  if (text.endsWith(QLatin1Char('.'))) {
    text.chop(1);
  }
  return text;
}

// The item is created inside the tree because spanning the first column has no effect on an item
// that belongs to no view. The tree owns the group.
QTreeWidgetItem* addSummaryGroup(QTreeWidget* tree, const QString& title) {
  auto* group = new QTreeWidgetItem(tree);
  group->setText(0, title);
  group->setFirstColumnSpanned(true);
  QFont font = group->font(0);
  font.setWeight(QFont::Bold);
  group->setFont(0, font);
  return group;
}

// Returns the row so that the caller can fill in the value later, as refreshSummary does for the
// two values that depend on the display unit. The group owns the row.
QTreeWidgetItem* addSummaryValue(QTreeWidgetItem* group, const QString& label, const QString& value,
                                 const QString& occurredAt) {
  auto* row = new QTreeWidgetItem(group);
  row->setText(0, label);
  row->setText(1, value);
  row->setText(2, occurredAt);
  row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  return row;
}

QTableWidgetItem* numberItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// Stores the number itself, not text, in the display role: StatisticMeasurementDelegate converts
// it when the cell is painted. The value must therefore be in the canonical unit.
QTableWidgetItem* measurementTableItem(double value) {
  auto* item = new QTableWidgetItem;
  item->setData(Qt::DisplayRole, value);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// The maximum of one statistic over the steps and the first step that reaches it.
template <class Value>
struct Maximum {
  Value value{};
  int index = -1;
  // The index test accepts the first candidate whatever its value, even a negative one. The strict
  // comparison keeps the earlier step on a tie: 3, 5, 5 offered for steps 0, 1, 2 leaves value 5
  // and index 1.
  void offer(Value candidate, int step) {
    if (index < 0 || candidate > value) {
      value = candidate;
      index = step;
    }
  }
};

// The order must match the columns that refreshTimeline fills. The units in the head and flow
// titles are provisional: refreshTimelineUnits replaces both titles with the selected units, so it
// has to run after these labels are set.
QStringList staticHeaders() {
  return {SimulationStatisticsDialog::tr("Elapsed"),
          SimulationStatisticsDialog::tr("Iterations"),
          SimulationStatisticsDialog::tr("Relative\nerror"),
          SimulationStatisticsDialog::tr("Max head\nerror [m]"),
          SimulationStatisticsDialog::tr("Max flow\nchange [m³/h]"),
          SimulationStatisticsDialog::tr("Deficient\nnodes"),
          SimulationStatisticsDialog::tr("Demand\nreduction [%]"),
          SimulationStatisticsDialog::tr("Leakage\nloss [%]")};
}

}  // namespace

// Creates the widgets first, then connects the signals, then fills the views once by hand, since
// results may already exist when the dialog opens. The data pointer is not owned and may be null;
// the summary then says that there are no results and the table stays empty.
SimulationStatisticsDialog::SimulationStatisticsDialog(HydraulicData* data, QWidget* parent)
    : QDialog(parent), hydraulicData(data) {
  summaryTree = new QTreeWidget(this);
  summaryTree->setObjectName(QStringLiteral("simulationSummaryTree"));
  timelineTable = new QTableWidget(this);
  tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("simulationResultsTabs"));
  epanetLogView = new QTextBrowser(this);

  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  // The dialog deletes itself when closed, so a pointer kept outside must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Simulation Results"));
  setModal(false);
  resize(1050, 650);

  summaryTree->setColumnCount(3);
  summaryTree->setHeaderLabels({tr("Statistic"), tr("Value"), tr("Occurred at")});
  summaryTree->setRootIsDecorated(false);
  summaryTree->setAlternatingRowColors(true);
  summaryTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  summaryTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  summaryTree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  // Without this the last column would take spare width as well; it is meant to go to the first
  // column alone.
  summaryTree->header()->setStretchLastSection(false);

  timelineTable->setColumnCount(8);
  timelineTable->setHorizontalHeaderLabels(staticHeaders());
  timelineTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  timelineTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  timelineTable->setSelectionMode(QAbstractItemView::SingleSelection);
  timelineTable->setAlternatingRowColors(true);
  timelineTable->verticalHeader()->hide();
  timelineTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  timelineTable->horizontalHeader()->setStretchLastSection(true);
  // Column widths follow a sample of rows rather than every step of a long run.
  timelineTable->horizontalHeader()->setResizeContentsPrecision(100);
  // Most titles contain a line break, so the header needs room for two text lines plus a margin of
  // 10 pixels.
  timelineTable->horizontalHeader()->setMinimumHeight(
      2 * timelineTable->horizontalHeader()->fontMetrics().height() + 10);
  // A view does not take ownership of its delegates, so the table is passed as their parent and
  // deletes them with itself.
  timelineTable->setItemDelegateForColumn(kHeadColumn, new StatisticMeasurementDelegate(true, timelineTable));
  timelineTable->setItemDelegateForColumn(kFlowColumn,
                                          new StatisticMeasurementDelegate(false, timelineTable));

  epanetLogView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  epanetLogView->setOpenExternalLinks(true);
  // Together with the fixed-width font, this keeps the columns of the log aligned; long lines
  // scroll sideways.
  epanetLogView->setLineWrapMode(QTextEdit::NoWrap);
  epanetLogView->setPlaceholderText(tr("No EPANET log is available for the current simulation."));

  auto* summaryPage = new QWidget(tabs);
  auto* summaryLayout = new QVBoxLayout(summaryPage);
  summaryLayout->setContentsMargins(0, 0, 0, 0);
  // The note stays a direct child of the page: retranslateView finds the Summary tab through its
  // parent widget.
  summaryNote = new QLabel(tr("Summary values show the worst hydraulic value across the complete timeline."),
                           summaryPage);
  summaryNote->setWordWrap(true);
  summaryLayout->addWidget(summaryNote);
  summaryLayout->addWidget(summaryTree);

  diagnosticsWidget = new SimulationDiagnosticsWidget(hydraulicData, tabs);

  tabs->addTab(diagnosticsWidget, tr("Diagnostics"));
  tabs->addTab(summaryPage, tr("Summary"));
  tabs->addTab(timelineTable, tr("By timestep"));
  tabs->addTab(epanetLogView, tr("EPANET Log"));
  tabs->setCurrentIndex(0);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  // A window manager may draw no title bar: the window has its own way to close.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->setObjectName(QStringLiteral("simulationResultsButtons"));
  // The Close button has the reject role. reject() ends in done(), which also deletes the dialog
  // because WA_DeleteOnClose is set.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // The two callbacks only express stored numbers in the current unit. Neither rebuilds rows, so
  // selection, expansion and scroll position are left alone.
  new UnitAwareView(summaryTree, unitContext(), [this] { refreshSummaryUnits(); });
  new UnitAwareView(timelineTable, unitContext(), [this] { refreshTimelineUnits(); });

  if (hydraulicData != nullptr) {
    // With the dialog as context object, the connection ends when the dialog is destroyed. The
    // table is refilled before the selection is synchronised, because the index is checked against
    // the new row count.
    connect(hydraulicData, &HydraulicData::signalSimulationResultTimelineChanged, this, [this] {
      refreshSummary();
      refreshTimeline();
      syncCurrentResultSelection(hydraulicData->currentSimulationResultIndex());
    });
    connect(hydraulicData, &HydraulicData::signalCurrentSimulationResultChanged, this,
            &SimulationStatisticsDialog::syncCurrentResultSelection);
  }
  refreshSummary();
  refreshTimeline();
  // Without data, -1 takes the out-of-range path and clears the selection.
  syncCurrentResultSelection(hydraulicData != nullptr ? hydraulicData->currentSimulationResultIndex() : -1);
}

void SimulationStatisticsDialog::setEpanetLog(const QString& log) {
  epanetLogView->setPlainText(log);
}

void SimulationStatisticsDialog::showEpanetLogTab() {
  tabs->setCurrentWidget(epanetLogView);
}

void SimulationStatisticsDialog::showDiagnosticsTab() {
  tabs->setCurrentWidget(diagnosticsWidget);
}

// The base class handles the event first. The further conditions hold retranslateView back until
// the note exists and the diagnostics page is a tab, because it uses both and the constructor
// creates them late.
void SimulationStatisticsDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::LanguageChange && summaryNote != nullptr && tabs != nullptr &&
      tabs->indexOf(diagnosticsWidget) >= 0) {
    retranslateView();
  }
}

// Rebuilds the tree from nothing in one pass over the steps: each statistic has its own Maximum,
// so the "Occurred at" times can differ from row to row. Without results, a single group with a
// message is shown instead.
void SimulationStatisticsDialog::refreshSummary() {
  // clear() deletes the items these pointers refer to. Resetting them first means that
  // refreshSummaryUnits finds null, not deleted rows, when the early return below leaves the tree
  // without measurements.
  headErrorItem = nullptr;
  flowChangeItem = nullptr;
  summaryTree->clear();
  if (hydraulicData == nullptr || !hydraulicData->hasSimulationResults() ||
      !hydraulicData->simulationResultTimeline()) {
    QTreeWidgetItem* group = addSummaryGroup(summaryTree, tr("Simulation"));
    addSummaryValue(group, tr("Result"), tr("No valid simulation results available"), QString());
    group->setExpanded(true);
    return;
  }
  const auto& timeline = *hydraulicData->simulationResultTimeline();
  const auto& results = timeline.results;
  Maximum<qint64> iterations;
  Maximum<double> relativeError;
  Maximum<double> headError;
  Maximum<double> flowChange;
  Maximum<qint64> deficientNodes;
  Maximum<double> demandReduction;
  Maximum<double> leakageLoss;
  for (int i = 0; i < results.size(); ++i) {
    // The statistics are the step's own: no entity records are made for them.
    const HydraulicSimulationResult& step = results.summary(i);
    iterations.offer(step.iteration_count, i);
    relativeError.offer(step.relative_error, i);
    headError.offer(step.maximum_head_error_m, i);
    flowChange.offer(step.maximum_flow_change_m3_per_h, i);
    deficientNodes.offer(step.pressure_deficient_node_count, i);
    demandReduction.offer(step.demand_reduction_percent, i);
    leakageLoss.offer(step.leakage_loss_percent, i);
  }

  QTreeWidgetItem* simulation = addSummaryGroup(summaryTree, tr("Simulation"));
  // A failure takes precedence over a stop: the stop text appears only when the run counts as
  // successful but carries a stop record.
  const QString status = !timeline.status.success ? tr("Failed")
                         : timeline.stop          ? simulationStopText(*timeline.stop)
                                                  : tr("Successful");
  addSummaryValue(simulation, tr("Status"), status, QString());
  addSummaryValue(simulation, tr("Result timesteps"), QString::number(results.size()), QString());
  // A stopped run shows the time reached against the planned duration; otherwise the time of the
  // last result step is the duration.
  addSummaryValue(
      simulation, tr("Duration"),
      timeline.stop
          ? simulationStopDurationText(*timeline.stop)
          : formatElapsedTime(static_cast<unsigned long long>(results.summary(results.size() - 1).time_s)),
      QString());
  addSummaryValue(simulation, tr("Start UTC"),
                  timeline.start_time.isValid()
                      ? timeline.start_time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"))
                      : SimulationStatisticsUnits::noValue(),
                  QString());

  QTreeWidgetItem* convergence = addSummaryGroup(summaryTree, tr("Hydraulic convergence"));
  addSummaryValue(convergence, tr("Maximum iterations"), QString::number(iterations.value),
                  statisticTime(results, iterations.index));
  addSummaryValue(convergence, tr("Maximum relative error"), formatDouble(relativeError.value),
                  statisticTime(results, relativeError.index));
  // The value cell starts empty. The canonical number goes into the user role of column 1, and
  // refreshSummaryUnits writes the visible text from it.
  headErrorItem = addSummaryValue(convergence, tr("Maximum head error"), QString(),
                                  statisticTime(results, headError.index));
  headErrorItem->setData(1, Qt::UserRole, headError.value);
  flowChangeItem = addSummaryValue(convergence, tr("Maximum flow change"), QString(),
                                   statisticTime(results, flowChange.index));
  flowChangeItem->setData(1, Qt::UserRole, flowChange.value);

  QTreeWidgetItem* demand = addSummaryGroup(summaryTree, tr("Pressure-dependent demand"));
  addSummaryValue(demand, tr("Maximum deficient nodes"), QString::number(deficientNodes.value),
                  statisticTime(results, deficientNodes.index));
  addSummaryValue(demand, tr("Maximum demand reduction"), tr("%1 %").arg(formatDouble(demandReduction.value)),
                  statisticTime(results, demandReduction.index));

  QTreeWidgetItem* leakage = addSummaryGroup(summaryTree, tr("Leakage"));
  addSummaryValue(leakage, tr("Maximum leakage loss"), tr("%1 %").arg(formatDouble(leakageLoss.value)),
                  statisticTime(results, leakageLoss.index));

  // Has to come after both items are stored and carry their numbers, or their value cells would
  // stay empty.
  refreshSummaryUnits();
  summaryTree->expandAll();
}

// Starts from the stored canonical numbers each time, never from the displayed text, so repeated
// unit changes add no rounding error. The pointers are null while the "no results" message is
// shown.
void SimulationStatisticsDialog::refreshSummaryUnits() {
  const velto::units::UnitPresentationContext& context = unitContext();
  if (headErrorItem != nullptr) {
    headErrorItem->setText(1, SimulationStatisticsUnits::formatWithUnit(
                                  context, true, headErrorItem->data(1, Qt::UserRole).toDouble()));
  }
  if (flowChangeItem != nullptr) {
    flowChangeItem->setText(1, SimulationStatisticsUnits::formatWithUnit(
                                   context, false, flowChangeItem->data(1, Qt::UserRole).toDouble()));
  }
}

void SimulationStatisticsDialog::refreshTimelineUnits() {
  const velto::units::UnitPresentationContext& context = unitContext();
  // The table takes ownership of the new header item and deletes the one it replaces.
  timelineTable->setHorizontalHeaderItem(
      kHeadColumn,
      new QTableWidgetItem(
          tr("Max head\nerror [%1]").arg(SimulationStatisticsUnits::selectedUnit(context, true))));
  timelineTable->setHorizontalHeaderItem(
      kFlowColumn,
      new QTableWidgetItem(
          tr("Max flow\nchange [%1]").arg(SimulationStatisticsUnits::selectedUnit(context, false))));
  // The cell data does not change with the unit, so nothing else here would make the cells
  // repaint; the update lets the delegates format them again.
  timelineTable->viewport()->update();
}

// Replaces all rows. Row number and step index are the same, which syncCurrentResultSelection
// relies on. The old selection is lost with the rows, so callers synchronise it afterwards.
void SimulationStatisticsDialog::refreshTimeline() {
  // Signals and painting are held back during the rebuild, so the table neither announces nor
  // draws half-filled states. The earlier settings are saved and restored rather than simply
  // switched on, which keeps an outer block in force.
  const bool wasBlocked = timelineTable->blockSignals(true);
  const bool wasUpdating = timelineTable->updatesEnabled();
  timelineTable->setUpdatesEnabled(false);
  refreshTimelineUnits();
  timelineTable->setRowCount(0);
  if (hydraulicData != nullptr && hydraulicData->hasSimulationResults() &&
      hydraulicData->simulationResultTimeline()) {
    const auto& results = hydraulicData->simulationResultTimeline()->results;
    // The rows must exist before setItem can place anything in them.
    timelineTable->setRowCount(int(results.size()));
    for (int row = 0; row < results.size(); ++row) {
      const HydraulicSimulationResult& step = results.summary(row);
      timelineTable->setItem(
          row, 0, new QTableWidgetItem(formatElapsedTime(static_cast<unsigned long long>(step.time_s))));
      timelineTable->setItem(row, 1, numberItem(QString::number(step.iteration_count)));
      timelineTable->setItem(row, 2, numberItem(formatDouble(step.relative_error)));
      timelineTable->setItem(row, kHeadColumn, measurementTableItem(step.maximum_head_error_m));
      timelineTable->setItem(row, kFlowColumn, measurementTableItem(step.maximum_flow_change_m3_per_h));
      timelineTable->setItem(row, 5, numberItem(QString::number(step.pressure_deficient_node_count)));
      timelineTable->setItem(row, 6, numberItem(formatDouble(step.demand_reduction_percent)));
      timelineTable->setItem(row, 7, numberItem(formatDouble(step.leakage_loss_percent)));
    }
  }
  timelineTable->setUpdatesEnabled(wasUpdating);
  timelineTable->blockSignals(wasBlocked);
}

// Mirrors the current result step in the table. An index outside the rows, such as -1 for no
// current result, clears the selection. The table's signals are blocked so that this change is not
// announced as a choice made by the user.
void SimulationStatisticsDialog::syncCurrentResultSelection(int index) {
  const bool wasBlocked = timelineTable->blockSignals(true);
  if (index >= 0 && index < timelineTable->rowCount()) {
    timelineTable->selectRow(index);
    // Column 0 is filled for every row by refreshTimeline, so the item exists for an index that
    // passed the range check.
    timelineTable->scrollToItem(timelineTable->item(index, 0), QAbstractItemView::EnsureVisible);
  } else {
    timelineTable->clearSelection();
  }
  timelineTable->blockSignals(wasBlocked);
}

// Sets the fixed texts again in place, then rebuilds the summary, whose rows contain translated
// text. Current item, expansion and scroll position are saved by position, not by pointer, because
// the rebuild deletes the items.
void SimulationStatisticsDialog::retranslateView() {
  setWindowTitle(tr("Simulation Results"));
  summaryTree->setHeaderLabels({tr("Statistic"), tr("Value"), tr("Occurred at")});
  summaryNote->setText(tr("Summary values show the worst hydraulic value across the complete timeline."));
  tabs->setTabText(tabs->indexOf(diagnosticsWidget), tr("Diagnostics"));
  tabs->setTabText(tabs->indexOf(summaryNote->parentWidget()), tr("Summary"));
  tabs->setTabText(tabs->indexOf(timelineTable), tr("By timestep"));
  tabs->setTabText(tabs->indexOf(epanetLogView), tr("EPANET Log"));
  epanetLogView->setPlaceholderText(tr("No EPANET log is available for the current simulation."));
  // This puts the provisional units back into the head and flow titles, so refreshTimelineUnits
  // must follow.
  timelineTable->setHorizontalHeaderLabels(staticHeaders());
  refreshTimelineUnits();

  // Rebuild the summary in the new language and give it back its view state.
  int currentTop = -1;
  // Stays -1 when a group itself is current. For "Maximum head error", the third row of the second
  // group, the saved pair is currentTop 1 and currentChild 2.
  int currentChild = -1;
  if (QTreeWidgetItem* current = summaryTree->currentItem()) {
    if (current->parent() == nullptr) {
      currentTop = summaryTree->indexOfTopLevelItem(current);
    } else {
      currentTop = summaryTree->indexOfTopLevelItem(current->parent());
      currentChild = current->parent()->indexOfChild(current);
    }
  }
  // refreshSummary ends by expanding everything, so groups the user had collapsed have to be
  // remembered here and collapsed again afterwards.
  QList<bool> expanded;
  for (int i = 0; i < summaryTree->topLevelItemCount(); ++i) {
    expanded.append(summaryTree->topLevelItem(i)->isExpanded());
  }
  const int scroll = summaryTree->verticalScrollBar()->value();
  const bool wasBlocked = summaryTree->blockSignals(true);
  refreshSummary();
  // Both limits are needed because the rebuilt tree can have a different number of groups, for
  // instance just one when there are no results.
  for (int i = 0; i < expanded.size() && i < summaryTree->topLevelItemCount(); ++i) {
    summaryTree->topLevelItem(i)->setExpanded(expanded.at(i));
  }
  if (currentTop >= 0 && currentTop < summaryTree->topLevelItemCount()) {
    QTreeWidgetItem* top = summaryTree->topLevelItem(currentTop);
    summaryTree->setCurrentItem(currentChild < 0 ? top : top->child(currentChild));
  }
  // Restored last, since expanding groups and setting the current item can move the view.
  summaryTree->verticalScrollBar()->setValue(scroll);
  summaryTree->blockSignals(wasBlocked);
}

}  // namespace velto::app
