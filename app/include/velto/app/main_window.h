#pragma once

// The application's one main window. It creates, owns (as Qt children) and wires the long-lived
// objects of the interface: the network model, the tool bar, the navigation with its pages, the
// History dock, the footer and the simulation manager. Every connection joins objects of the GUI
// thread; deferred reactions are zero-delay calls with the window as context.

#include <QMainWindow>
#include <QRect>

class FooterStatusBar;
class HistoryDock;
class MainNavigationWidget;
class SettingsWidget;
class SimulationManager;
class TopControlBar;

namespace velto::app {
class HydraulicData;
}  // namespace velto::app

class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The window's own full screen on or off; the tool bar shows the new state.
  void fullScreenToggle();

  velto::app::HydraulicData* networkModel() const { return hydraulicData; }
  TopControlBar* toolBar() const { return topControlBar; }
  FooterStatusBar* footerBar() const { return footer; }
  HistoryDock* historyPanel() const { return historyDock; }
  MainNavigationWidget* navigationPages() const { return navigation; }
  SettingsWidget* settingsPage() const { return settingsWidget; }
  int settingsIndex() const { return settingsPageIndex; }
  SimulationManager* simulation() const { return simulationManager; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void connectSettingsRequests();
  void connectSimulation();
  void applyHeadlossFormulaChoice();
  void onSimulationResultsChanged(bool available);
  void followWindowState();

  Qt::WindowStates savedWindowState;
  QRect savedGeometry;
  velto::app::HydraulicData* hydraulicData = nullptr;
  FooterStatusBar* footer = nullptr;
  TopControlBar* topControlBar = nullptr;
  MainNavigationWidget* navigation = nullptr;
  SettingsWidget* settingsWidget = nullptr;
  int settingsPageIndex = -1;
  HistoryDock* historyDock = nullptr;
  SimulationManager* simulationManager = nullptr;
};
