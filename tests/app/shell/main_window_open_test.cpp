// Opening a branch from the window's real Projects page over the embedded personal database: the
// page placed first, the "Open hydraulic network" box shown once and its refusals, the confirmed
// open bound to the real private draft, what the page answers the History dock for the opened
// branch, a failed preparation, and the selection put back with and without an opened network.

#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/model/model_codec.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "main_window_page_fixture.h"

namespace velto::app::test {
namespace {

using Codec = model::ModelCodec<model::NetworkHydraulic>;

class MainWindowOpenTest : public ::testing::Test, public WindowOnPersonalDatabase {
public:
  void SetUp() override { buildWindow(); }

  QComboBox& projectSelector() const {
    return *window->toolBar()->findChild<QComboBox*>(QStringLiteral("toolbarProjectSelector"));
  }
  QComboBox& branchSelector() const {
    return *window->toolBar()->findChild<QComboBox*>(QStringLiteral("toolbarBranchSelector"));
  }
  QString dockContext() const {
    return window->historyPanel()->findChild<QLabel*>(QStringLiteral("historyDockContext"))->text();
  }
  int shownBoxes() const {
    int shown = 0;
    for (QMessageBox* box : window->findChildren<QMessageBox*>(QStringLiteral("openHydraulicNetworkBox"))) {
      shown += box->isVisible() ? 1 : 0;  // an answered box is deleted later
    }
    return shown;
  }
  // The tool bar's selectors moved away from what the window last put there, as a user's choice
  // that the page has not followed yet.
  void moveSelectors() {
    const QSignalBlocker projects(&projectSelector());
    const QSignalBlocker branches(&branchSelector());
    projectSelector().setCurrentIndex(0);
    branchSelector().setCurrentIndex(branchSelector().count() - 1);
  }
};

// The page is the navigation's first page and the one shown; the window asks it for the sample
// project. With nothing opened, putting the selection back leaves the page alone and only resets
// the tool bar's selectors.
TEST_F(MainWindowOpenTest, TheProjectsPageComesFirstAndNothingOpenedRestoresOnlyTheSelectors) {
  EXPECT_EQ(window->navigationPages()->currentIndex(), 0);
  EXPECT_EQ(window->navigationPages()->currentWidget(), &page());
  EXPECT_TRUE(window->navigationPages()->isAncestorOf(&page()));

  page().select(ProjectsWidget::Project, projectKey());
  ASSERT_EQ(page().currentSelectionId(), projectKey());
  ASSERT_GT(projectSelector().count(), 0);
  moveSelectors();
  window->restoreOpenedNetworkSelection();
  EXPECT_EQ(page().currentSelectionKind(), ProjectsWidget::Project);
  EXPECT_EQ(page().currentSelectionId(), projectKey());
  EXPECT_EQ(projectSelector().currentIndex(), -1);
  EXPECT_EQ(branchSelector().currentIndex(), 0);
}

// The box is shown once for any number of requests; declining it (Escape: Cancel is the default
// and escape button) changes nothing. A confirmed open says "Opening…", ignores further requests
// while it goes on and binds the branch's own draft through the personal database the page uses.
TEST_F(MainWindowOpenTest, AnOpenIsAskedOnceAndBindsTheBranchDraftOnlyWhenConfirmed) {
  const Branch branch = newBranch();
  const QString statusBefore = status();
  const QByteArray modelBefore = Codec::encode(window->networkModel()->networkHydraulic());

  QPointer<QMessageBox> box = requestOpen(branch);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().startsWith(
      QStringLiteral("Project: %1\nBranch: %2\nWorking database: ").arg(projectLabel(), branch.name)))
      << box->text().toStdString();
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Open hydraulic network"));
  page().editProjectNetwork();
  emit page().networkOpenRequested(projectKey(), branch.key, projectLabel(), branch.name,
                                   QStringLiteral("Personal"), false);
  EXPECT_EQ(shownBoxes(), 1) << "asked once";
  QTest::keyClick(box, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(box.isNull()) << "the box deletes itself";
  EXPECT_FALSE(window->openConfirmationOpen());
  EXPECT_FALSE(window->networkOpenInProgress());
  EXPECT_FALSE(window->draftEditing());
  EXPECT_EQ(status(), statusBefore);
  EXPECT_EQ(Codec::encode(window->networkModel()->networkHydraulic()), modelBefore);

  box = requestOpen(branch);
  answer(box, true);
  EXPECT_TRUE(window->networkOpenInProgress());
  EXPECT_FALSE(window->openConfirmationOpen());
  EXPECT_EQ(status(), QStringLiteral("Opening…"));
  page().editProjectNetwork();
  EXPECT_EQ(shownBoxes(), 0) << "ignored while the open goes on";

  waitUntil([&] { return window->networkModel()->logicalEditCaptureEnabled() || window->draftBlocked(); });
  ASSERT_FALSE(window->draftBlocked()) << boxes.value(0).text.toStdString();
  EXPECT_FALSE(window->networkOpenInProgress());
  EXPECT_EQ(window->openedProject(), projectKey());
  EXPECT_EQ(window->openedBranch(), branch.key);
  EXPECT_EQ(window->openedBranchTitle(), branch.name);
  EXPECT_EQ(mode, velto::app::MainWindow::DistributionEditor);
  EXPECT_EQ(window->draftSession()->historyScopeKey(),
            QStringList({embeddedDatabase().target.profile.repositoryId, embeddedDatabase().projectId,
                         branch.draft.id})
                .join(QLatin1Char(':')))
      << "the draft of the branch, in the page's personal database";
  EXPECT_EQ(Codec::encode(window->networkModel()->networkHydraulic()), Codec::encode(branch.draft.network));
  EXPECT_EQ(projectSelector().currentText(), projectLabel());
  EXPECT_EQ(branchSelector().currentData().toString(), branch.name);

  // An edit reaches the draft itself.
  model::CoordinateWGS84 at;
  at.longitude_deg = 8.2;
  at.latitude_deg = 47.1;
  window->networkModel()->addJunction(at, std::nullopt);
  waitUntil([&] {
    return window->draftSession()->pendingCount() == 0 &&
           window->draftSession()->savedHistoryEvents().size() == 1;
  });
  const auto [saved, generation, error] =
      await<const model::NetworkHydraulic&, const QString&, const QString&>([&](auto done) {
        client.loadDraftNetwork(embeddedDatabase().target, branch.draft.id,
                                branch.draft.network.uuid.toString(QUuid::WithoutBraces), done);
      });
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(Codec::encode(saved), Codec::encode(window->networkModel()->networkHydraulic()));

  // The same branch again while it is edited is not asked.
  emit page().networkOpenRequested(projectKey(), branch.key, projectLabel(), branch.name,
                                   QStringLiteral("Personal"), false);
  EXPECT_EQ(shownBoxes(), 0);
  EXPECT_TRUE(boxes.isEmpty());
}

// While a draft is bound the History dock shows the opened branch, wherever the page's selection
// is; the preparation's steps go to the status bar, and a failed one drops the open and puts the
// page and the tool bar back on the opened branch.
TEST_F(MainWindowOpenTest, TheDockFollowsTheOpenedBranchAndAFailedPreparationRestoresTheSelection) {
  const Branch opened = newBranch();
  const Branch other = newBranch();
  open(opened);
  ASSERT_TRUE(window->draftEditing());
  ASSERT_FALSE(window->draftBlocked()) << boxes.value(0).text.toStdString();
  EXPECT_EQ(dockContext(), projectLabel() + QStringLiteral(" / ") + opened.name);

  page().select(ProjectsWidget::Branch, other.key);
  ASSERT_EQ(page().currentBranchKeyValue(), other.key);
  EXPECT_EQ(dockContext(), projectLabel() + QStringLiteral(" / ") + opened.name)
      << "the opened branch, not the page's selection";

  QMessageBox* box = requestOpen(other);
  ASSERT_NE(box, nullptr);
  // The personal database is gone from the stored connections by the time the user confirms.
  QList<ProjectServerProfile> profiles = loadProjectServerProfiles();
  for (ProjectServerProfile& profile : profiles) {
    profile.personal = false;
  }
  ASSERT_TRUE(saveProjectServerProfiles(profiles));
  moveSelectors();
  QStringList messages;
  QObject::connect(window->statusBar(), &QStatusBar::messageChanged, window.get(),
                   [&](const QString& message) { messages.append(message); });
  answer(box, true);
  EXPECT_TRUE(window->draftClosing());
  waitUntil([&] { return !window->draftEditing(); });
  EXPECT_FALSE(window->networkOpenInProgress());
  EXPECT_EQ(status(), QStringLiteral("Open failed"));
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_EQ(window->statusBar()->currentMessage(), messages.last());
  EXPECT_FALSE(messages.last().isEmpty()) << "the page's failure text";
  EXPECT_EQ(page().currentSelectionKind(), ProjectsWidget::Branch);
  EXPECT_EQ(page().currentBranchKeyValue(), opened.key) << "the page is back on the opened branch";
  EXPECT_EQ(projectSelector().currentText(), projectLabel());
  EXPECT_EQ(branchSelector().currentData().toString(), opened.name);

  // Without a bound draft the dock follows the page's selection again.
  page().select(ProjectsWidget::Branch, other.key);
  EXPECT_EQ(dockContext(), projectLabel() + QStringLiteral(" / ") + other.name);

  // A step that did not fail is only shown.
  emit page().networkOpenProgress(QStringLiteral("Checking out the branch…"), false);
  EXPECT_EQ(status(), QStringLiteral("Opening…"));
  EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Checking out the branch…"));
  EXPECT_TRUE(boxes.isEmpty());
}

// An open that ends in viewing a draft read-only (the user chose View in the page's chooser of two
// drafts) is over: the next request is asked again instead of being ignored.
TEST_F(MainWindowOpenTest, AnOpenEndedInAViewedDraftLetsTheNextOpenBeAsked) {
  const Branch branch = newBranch();
  const LeasedDraft second = leasedDraft(client, branch.id);
  releaseLease(second);
  answer(requestOpen(branch), true);
  auto* drafts = page().findChild<QListWidget*>(QStringLiteral("projectsWorkingCopiesList"));
  auto* reopen = page().findChild<QPushButton*>(QStringLiteral("projectsWorkingCopiesReopen"));
  auto* view = page().findChild<QPushButton*>(QStringLiteral("projectsWorkingCopiesViewNetwork"));
  ASSERT_TRUE(drafts && reopen && view);
  waitUntil([&] { return drafts->isVisible() && drafts->count() == 2 && drafts->isEnabled(); });
  drafts->setCurrentRow(0);
  QTest::mouseClick(reopen, Qt::LeftButton);
  waitUntil([&] { return view->isEnabled(); });

  // The window asks before it replaces the model; Yes.
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (question && question->objectName() == QStringLiteral("viewPrivateDraftBox")) {
      answerer.stop();
      QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
    }
  });
  answerer.start(10);
  QTest::mouseClick(view, Qt::LeftButton);
  waitUntil([&] { return window->readOnlyNetwork(); });
  EXPECT_FALSE(window->networkOpenInProgress());
  EXPECT_FALSE(window->draftEditing());
  EXPECT_EQ(status(), QStringLiteral("Read-only"));
  const QByteArray shown = Codec::encode(window->networkModel()->networkHydraulic());
  EXPECT_TRUE(shown == Codec::encode(branch.draft.network) || shown == Codec::encode(second.network))
      << "one of the branch's drafts";

  QMessageBox* box = requestOpen(branch);
  ASSERT_NE(box, nullptr) << "asked again";
  answer(box, false);
  EXPECT_TRUE(boxes.isEmpty());
}

// The user closes the page's drafts list without choosing: the open ends, the status line and the
// selection are what they were before it, and the next open is asked again.
TEST_F(MainWindowOpenTest, ADismissedPreparationEndsTheOpenAndPutsTheStatusBack) {
  const Branch branch = newBranch();
  releaseLease(leasedDraft(client, branch.id));  // two drafts: the dialog lets the user choose
  const QString before = status();
  answer(requestOpen(branch), true);
  EXPECT_TRUE(window->networkOpenInProgress());
  auto* drafts = page().findChild<QListWidget*>(QStringLiteral("projectsWorkingCopiesList"));
  ASSERT_NE(drafts, nullptr);
  waitUntil([&] { return drafts->isVisible() && drafts->count() == 2 && drafts->isEnabled(); });
  EXPECT_NE(status(), before);
  auto* dialog = page().findChild<QDialog*>(QStringLiteral("projectsWorkingCopiesDialog"));
  ASSERT_NE(dialog, nullptr);
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_FALSE(window->networkOpenInProgress());
  EXPECT_FALSE(window->draftEditing());
  EXPECT_EQ(status(), before);
  EXPECT_TRUE(boxes.isEmpty());

  QMessageBox* box = requestOpen(branch);
  ASSERT_NE(box, nullptr) << "asked again";
  answer(box, false);
  EXPECT_EQ(status(), before);
}

// "Import network…" of a selected project asks the simulation manager for a network file.
TEST_F(MainWindowOpenTest, TheProjectsImportButtonOpensTheNetworkFileChooser) {
  QStringList filters;
  velto::app::SimulationManagerServices services = defaultSimulationManagerServices();
  services.chooseImportFile = [&](QWidget*, const QString& filter, const auto& done) {
    filters.append(filter);
    done(QString());  // the user cancels
  };
  window->simulation()->setServices(services);
  QSignalSpy asked(&page(), &ProjectsWidget::importProjectRequested);
  waitUntil([&] {
    page().select(ProjectsWidget::Project, projectKey());
    return page().currentSelectionKind() == ProjectsWidget::Project;
  });
  auto* import = page().findChild<QPushButton*>(QStringLiteral("projectsInspectorImport"));
  ASSERT_NE(import, nullptr);
  waitUntil([&] { return import->isEnabled(); });
  QTest::mouseClick(import, Qt::LeftButton);
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(filters, QStringList{"Water network projects (*.inp *.ejsdb)"});
  EXPECT_FALSE(window->networkOpenInProgress());
}

}  // namespace
}  // namespace velto::app::test
