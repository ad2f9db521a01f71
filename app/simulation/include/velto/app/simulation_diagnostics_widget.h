#pragma once

// The "Diagnostics" page of the statistics dialog: a validity summary, one list item per
// diagnostic of the last hydraulic run and the HTML details of the current one. Clicking a
// diagnostic selects its entity through the model; diagnostics of entities edited since the run
// are greyed as outdated. Rebuilt from the model whenever its result timeline changes.

#include <QWidget>

class QEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTextBrowser;

namespace velto::app {
class HydraulicData;
}  // namespace velto::app

namespace velto::app {

class SimulationDiagnosticsWidget : public QWidget {
  Q_OBJECT

public:
  // `hydraulicData` may be null: the widget then stays empty.
  SimulationDiagnosticsWidget(velto::app::HydraulicData* hydraulicData, QWidget* parent = nullptr);

  void refresh();
  void showDiagnosticDetails(int index);

protected:
  void changeEvent(QEvent* event) override;

private:
  void selectDiagnosticEntity(QListWidgetItem* item);

  velto::app::HydraulicData* hydraulicData = nullptr;
  QLabel* validityLabel = nullptr;
  QListWidget* diagnosticsList = nullptr;
  QTextBrowser* detailsView = nullptr;
};

}  // namespace velto::app
