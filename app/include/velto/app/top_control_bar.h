#pragma once

// The main window's single tool bar, 62 pixels high: the project and branch selectors with the
// network status line on the left; the unit profile button, the water-quality and headloss
// selectors, the run button and the result-timeline controls in the centre; the full-screen and
// export buttons and the interface-language button on the right. It holds no model: the window
// pushes state in through the operations below and every user action leaves as a signal.

#include <velto/app/widgets/headloss_formula.h>
#include <velto/simulation/hydraulic_simulation_result_timeline.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QDialog>
#include <QFlags>
#include <QList>
#include <QPointer>
#include <QString>
#include <QToolBar>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace velto::model {
enum class HydraulicHeadlossFormula : qint32;
}  // namespace velto::model

namespace velto::app {
class ComboCheckboxes;
class ShellTimer;
class TopControlBarContent;

// What the run button shows.
enum class SimulationRunIconState : qint32 {
  Idle = 0,
  Running = 1,
  Stopping = 2,
  Cancelled = 3,
  Failed = 4,
  CompletedWithErrors = 5,
  InvalidResult = 6,
  SuccessfulWithWarnings = 7,
  Successful = 8,
  Stopped = 9,  // ended before its duration; its results reach the stop
};

class TopControlBar : public QToolBar {
  Q_OBJECT

public:
  explicit TopControlBar(QWidget* parent = nullptr);
  ~TopControlBar() override;

  // ---- project controls ----
  void setProjectContext(const QList<QString>& projects, const QString& currentProject,
                         const QList<QString>& branches, const QString& currentBranch);
  void setOpenedContext(const QString& project, const QString& branch);
  void restoreOpenedContext();
  const QList<QString>& projectNames() const { return projects; }
  // `key` is a static, untranslated source text (context "LiveUiText"); "%1" takes the detail.
  void setNetworkStatus(const char* key, const QString& detail);
  const char* networkStatus() const { return networkStatusKey; }
  const QString& networkStatusArgument() const { return networkStatusDetail; }

  // ---- simulation controls ----
  void setSimulationResultsAvailable(bool available);
  void setEpanetLogAvailable(bool available);
  void setSimulationResultTimeline(const velto::simulation::HydraulicSimulationResultTimeline& timeline);
  void clearSimulationResultTimeline();
  void setCurrentSimulationResultIndex(int index);
  void resetSimulationRunIcon();
  void setSimulationRunRunningIcon();
  void setSimulationRunStoppingIcon();
  void setSimulationRunCancelledIcon();
  void setSimulationRunResultIcon(const velto::simulation::HydraulicSimulationResultTimeline& timeline);
  SimulationRunIconState simulationRunIconState() const { return runIconState; }

  // ---- analysis and headloss ----
  QList<velto::simulation::WaterQualityAnalysisType> selectedSimulationQualityAnalyses() const;
  void setSelectedSimulationQualityAnalyses(
      const QList<velto::simulation::WaterQualityAnalysisType>& analyses);
  velto::model::HydraulicHeadlossFormula selectedSimulationHeadlossFormula() const;
  void setSelectedSimulationHeadlossFormula(velto::model::HydraulicHeadlossFormula formula);
  void showSimulationSettings();
  QDialog* simulationSettingsWindow() const { return simulationSettingsDialog; }

  // ---- view controls ----
  void setFullScreenState(bool fullScreen);

  // Replaces the playback clock (the bar owns the new one); tests drive a manual timer.
  void setPlaybackTimer(ShellTimer* timer);
  ShellTimer* playbackClock() const { return playbackTimer; }
  TopControlBarContent* contentWidget() const { return content; }

signals:
  void languageChanged();
  void signalHeadlossFormulaChanged(HeadlossFormulas formula);
  void signalSimulationStart();
  void signalShowSimulationStatistics();
  void signalSimulationResultIndexSelected(int index);
  // Connected by the window; no control of the bar emits it.
  void signalShowEpanetLog();
  void signalExportEpanetNetwork();
  void signalShowNetworkOnMap();
  void signalProjectSelected(QString project);
  void signalBranchSelected(QString branch);
  // The keyboard focus left the project and branch selectors (and their lists) for anything else.
  void projectControlsLeft();
  void signalProjectHistoryRequested();
  void signalFullScreenToggle();
  void signalManageUnitsRequested();

protected:
  void changeEvent(QEvent* event) override;

private:
  void addProjectControls();
  void refreshNetworkStatus();
  void addFlowUnitCombo();
  void addQualityHeadlossControls();
  void addSimulationControls();
  void buildSimulationRunButton();
  QWidget* buildSimulationStatisticsColumn();
  QWidget* buildResultNavigator();
  QWidget* buildPlaybackControls();
  void connectSimulationControls();
  void addViewControls();
  void refreshViewText();
  void refreshSimulationRunTooltip();
  void updateSimulationStatisticsAvailability();
  void updateSimulationNavigationState();
  void requestSimulationResultIndex(int index);
  void setSimulationPlaybackActive(bool active);
  void setRunIcon(SimulationRunIconState state);
  void connectPlaybackTimer();
  void togglePlayback();
  void playbackStep();
  void applyPlaybackSpeed();
  void selectLanguage(const QString& code);

  QToolButton* languageButton = nullptr;
  QToolButton* exportButton = nullptr;
  SimulationRunIconState runIconState = SimulationRunIconState::Idle;
  int runErrorCount = 0;
  int runWarningCount = 0;
  velto::simulation::HydraulicSimulationStop runStop;  // of a Stopped run
  const char* networkStatusKey = nullptr;
  QString networkStatusDetail;
  TopControlBarContent* content = nullptr;
  ComboCheckboxes* qualityAnalysisSelector = nullptr;
  QComboBox* projectSelector = nullptr;
  QComboBox* branchSelector = nullptr;
  QLabel* networkStatusCaption = nullptr;
  QString openedProject;
  QString openedBranch;
  // The keyboard focus is in the project or branch selector (or in one of their lists).
  bool projectControlsFocused = false;
  QList<QString> projects;
  QList<QString> branches;
  QComboBox* headlossFormulaSelector = nullptr;
  QToolButton* fullScreenButton = nullptr;
  QPushButton* simulationRunButton = nullptr;
  QToolButton* statisticsButton = nullptr;
  QToolButton* simulationSettingsButton = nullptr;
  QToolButton* previousResultButton = nullptr;
  QToolButton* nextResultButton = nullptr;
  QToolButton* playbackButton = nullptr;
  QComboBox* resultTimeSelector = nullptr;
  QComboBox* playbackSpeedSelector = nullptr;
  ShellTimer* playbackTimer = nullptr;
  QPointer<QDialog> simulationSettingsDialog;
  int resultCount = 0;
  bool simulationResultsAvailable = false;
  bool epanetLogAvailable = false;
};

// The bar's only widget: places its three sections itself, each at its size hint, the centre
// one centred but clear of the other two (mirrored in right-to-left layouts).
class TopControlBarContent : public QWidget {
public:
  explicit TopControlBarContent(QWidget* parent);

  QSize sizeHint() const override;
  void placeSections();

  QWidget* leftSection = nullptr;
  QWidget* centreSection = nullptr;
  QWidget* rightSection = nullptr;
  QHBoxLayout* leftLayout = nullptr;
  QHBoxLayout* centreLayout = nullptr;
  QHBoxLayout* rightLayout = nullptr;

protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

// "[Ctrl]+[R]" for "Ctrl+R": each key of a shortcut text bracketed, as the tool tips show them.
QString shortcutTooltipToken(const QString& text);
// "%1:%2" hours and minutes of a step time, each at least two digits.
QString simulationStepTimeText(qint64 seconds);

}  // namespace velto::app
