#pragma once

// The non-modal "Simulation Results" window: the run's diagnostics, a summary of the worst
// convergence and demand values, the same values per reported step and the engine log. Follows
// the model's result signals and the display units while it is open; deletes itself on close.

#include <QDialog>

class QEvent;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace velto::app {
class HydraulicData;
}  // namespace velto::app

namespace velto::app {

class SimulationDiagnosticsWidget;

class SimulationStatisticsDialog : public QDialog {
  Q_OBJECT

public:
  SimulationStatisticsDialog(velto::app::HydraulicData* hydraulicData, QWidget* parent = nullptr);

  void setEpanetLog(const QString& log);
  void showEpanetLogTab();
  void showDiagnosticsTab();

protected:
  void changeEvent(QEvent* event) override;

private:
  void refreshSummary();
  void refreshTimeline();
  void refreshSummaryUnits();
  void refreshTimelineUnits();
  void retranslateView();
  void syncCurrentResultSelection(int index);

  velto::app::HydraulicData* hydraulicData = nullptr;
  SimulationDiagnosticsWidget* diagnosticsWidget = nullptr;
  QTreeWidget* summaryTree = nullptr;
  QLabel* summaryNote = nullptr;
  QTableWidget* timelineTable = nullptr;
  QTabWidget* tabs = nullptr;
  QTextBrowser* epanetLogView = nullptr;
  QTreeWidgetItem* headErrorItem = nullptr;
  QTreeWidgetItem* flowChangeItem = nullptr;
};

}  // namespace velto::app
