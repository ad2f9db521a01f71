// The Projects page in the window: created first of the navigation's pages, and joined to the
// window's opening of networks, to the tool bar's project and branch selectors, to the History
// dock and to the simulation manager's imports and exports.

#include <velto/app/main_window.h>

#include "network_quality_choice.h"

#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/main_navigation_widget.h>

namespace velto::app {

using velto::app::ProjectsWidget;

namespace {
// Navigation titles travel untranslated; the navigation translates them where it shows them.
const char* const kProjectsTitle = QT_TRANSLATE_NOOP("MainNavigationWidget", "Servers and projects");
const char* const kSampleProject = "Sample North Network";
}  // namespace

void MainWindow::createProjectsPage() {
  projectsWidget = new ProjectsWidget(navigation);
  // The first page added, so it keeps index 0 whatever follows.
  navigation->addPage(projectsWidget, QIcon(QStringLiteral(":/icon/projects.png")),
                      QString::fromLatin1(kProjectsTitle), MainNavigationWidget::Top);
}

void MainWindow::connectProjectsPage() {
  ProjectsWidget* page = projectsWidget;
  connect(page, &ProjectsWidget::draftNetworkPreviewRequested, this,
          [this](const velto::model::NetworkHydraulic& network, const QString& draftId,
                 const QString& generation) {
            // The preview ends the open that led to it; further opens must not stay ignored.
            networkOpenPending = false;
            previewDraftNetwork(network, draftId, generation);
          });
  connect(page, &ProjectsWidget::immutableNetworkPreviewRequested, this,
          &MainWindow::previewImmutableNetwork);
  connect(page, &ProjectsWidget::selectedNetworkExportRequested, simulationManager,
          [this](const velto::model::NetworkHydraulic& network) {
            simulationManager->exportSelectedEpanetNetwork(
                network, rememberedNetworkQualityRuns(network.uuid)
                             .value_or(QList<velto::simulation::WaterQualitySolverOptions>()));
          });
  connect(page, &ProjectsWidget::selectedHeadImportFileRequested, simulationManager,
          &SimulationManager::importNetworkProjectForHead);
  // The HEAD stores the network alone: the file's analyses are kept under the network's UUID,
  // given here rather than by the HEAD import, so that the next open finds them.
  connect(simulationManager, &SimulationManager::signalPrivateHeadNetworkImported, page,
          [this, page](velto::model::NetworkHydraulic network) {
            if (!ZoftaIdentity::isUuidV7(network.uuid.toString(QUuid::WithoutBraces))) {
              network.uuid = QUuid(ZoftaIdentity::newUuidV7());
            }
            rememberNetworkQualityRuns(network.uuid, simulationManager->importedHeadQualityRuns());
            page->importNetworkIntoSelectedHead(std::move(network),
                                                simulationManager->importedHeadWarnings());
          });
  connect(page, &ProjectsWidget::draftNetworkEditRequested, this, &MainWindow::startDraftNetworkEditing);
  connect(page, &ProjectsWidget::networkOpenProgress, this, &MainWindow::showNetworkOpenProgress);
  connect(page, &ProjectsWidget::networkOpenDismissed, this, &MainWindow::dismissNetworkOpen);
  connect(page, &ProjectsWidget::importProjectRequested, simulationManager,
          &SimulationManager::importNetworkProject);
  connect(page, &ProjectsWidget::networkOpenRequested, this, &MainWindow::requestNetworkOpen);
  // The tool bar names the project and branch whose network the window holds. What the page only
  // browses leaves it there; a project chosen in the tool bar itself is shown with its branches,
  // so that one of them can be opened, until the user leaves the two selectors without opening one.
  connect(page, &ProjectsWidget::projectContextChanged, this,
          [this](const QStringList& projects, const QString& project, const QStringList& branches,
                 const QString& branch) {
            if (openedProjectName.isEmpty()) {
              topControlBar->setProjectContext(projects, project, branches, branch);
              return;
            }
            if (project == openedProjectName) {
              openedProjectBranches = branches;
            } else if (project != toolbarProjectChoice) {
              topControlBar->setProjectContext(projects, openedProjectName, openedProjectBranches,
                                               openedBranchName);
              return;
            }
            const bool holdsOpened = project == openedProjectName && branches.contains(openedBranchName);
            topControlBar->setProjectContext(projects, project, branches,
                                             holdsOpened ? openedBranchName : branch);
          });
  connect(topControlBar, &TopControlBar::signalProjectSelected, page, [this, page](const QString& project) {
    toolbarProjectChoice = project;
    page->selectToolbarProject(project);
  });
  connect(topControlBar, &TopControlBar::signalBranchSelected, page, &ProjectsWidget::selectToolbarBranch);
  connect(topControlBar, &TopControlBar::projectControlsLeft, this, [this] {
    if (toolbarProjectChoice.isEmpty()) {
      return;
    }
    toolbarProjectChoice.clear();
    if (!openedProjectName.isEmpty() && !networkOpenPending && !openConfirmationShown) {
      topControlBar->setProjectContext(topControlBar->projectNames(), openedProjectName,
                                       openedProjectBranches, openedBranchName);
    }
  });
  connect(page, &ProjectsWidget::projectContextChanged, this, [this] { refreshHistoryDock(); });
  connect(page, &ProjectsWidget::builtinExampleRequested, simulationManager,
          &SimulationManager::importNetworkProjectResource);

  page->selectProjectByName(QString::fromLatin1(kSampleProject));
  navigation->setCurrentIndex(0);
}

}  // namespace velto::app
