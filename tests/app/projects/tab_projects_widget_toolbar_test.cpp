// The Projects page's graph toolbar, its examples button and its demonstration data, offscreen
// through QTest, with the demonstration database as the only configured one.

#include "disk_gui_store.h"
#include "scoped_env.h"

#include <velto/app/builtin_example_revisions.h>
#include <velto/app/projects/project_revision_graph.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/config/gui_language.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace velto::app {
namespace {

// Runs the action on the next modal widget once it is shown (the page runs the dialog's own
// event loop meanwhile).
void onNextModal(std::function<void(QWidget*)> action) {
  // Parented to the application, so the timer outlives this call. Call the helper before the click
  // that opens the dialog, because that click returns only when the dialog has closed.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before the action runs: the action may itself let events through, and a timer
      // still ticking would run it a second time. The deletion is deferred because the running
      // lambda, with the action it holds, belongs to this timer's connection.
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start(10);
}

class PageItemsTest : public ::testing::Test {
protected:
  // The profile is saved here, before any test body builds a page, and after the environment
  // variable has been pointed at the temporary directory.
  PageItemsTest() : dataHome_("XDG_DATA_HOME", home_.path().toStdString()) {
    ProjectServerProfile demo;
    demo.repositoryId = QStringLiteral("preview-local");
    demo.name = QStringLiteral("Demo");
    demo.connectionType = QStringLiteral("local");
    EXPECT_TRUE(saveProjectServerProfiles({demo}));
  }
  // The language is one setting for the whole process, so the German test would otherwise leak
  // into the next one. Sending the posted change events now keeps them from reaching a later
  // test's widgets.
  void TearDown() override {
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  }

  // The page shown, with the demonstration database selected.
  std::unique_ptr<ProjectsWidget> shownPage() {
    // The caller owns the page. Raw pointers to its buttons, graph and tree are valid only while
    // that pointer lives.
    auto page = std::make_unique<ProjectsWidget>();
    page->resize(1280, 800);
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->select(ProjectsWidget::Database, QStringLiteral("preview-local"));
    return page;
  }
  template <class T>
  static T* child(QWidget* parent, const char* name) {
    // A missing child is reported but does not end the test, since EXPECT only records the
    // failure. Callers therefore assert on the returned pointers before using them.
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Declared before dataHome_, whose initializer reads its path: members are built in declaration
  // order, so swapping the two would use a directory object that does not exist yet.
  QTemporaryDir home_;
  velto::test::ScopedEnv dataHome_;
  test::DiskGuiStore disk;
};

TEST_F(PageItemsTest, ModeOrientationAndFitButtonsDriveTheGraph) {
  const auto page = shownPage();
  ProjectRevisionGraph* graph = page->revisionGraph();
  auto* headsOnly = child<QPushButton>(page.get(), "projectsGraphHeadsOnlyButton");
  auto* fullTree = child<QPushButton>(page.get(), "projectsGraphFullTreeButton");
  auto* orientation = child<QPushButton>(page.get(), "projectsGraphOrientationToggle");
  auto* fit = child<QPushButton>(page.get(), "projectsGraphFitButton");
  ASSERT_TRUE(headsOnly && fullTree && orientation && fit);
  EXPECT_TRUE(fullTree->isChecked());
  EXPECT_TRUE(graph->showsFullTree());
  EXPECT_TRUE(graph->isTopDown());

  // A revision the heads-only view hides gives way to its branch's HEAD revision.
  page->select(ProjectsWidget::Branch, QStringLiteral("north-main"));
  // This revision is not a branch head, so switching to heads only has to move the selection to
  // c8d102ab.
  page->select(ProjectsWidget::Revision, QStringLiteral("93f0de41"));
  QTest::mouseClick(headsOnly, Qt::LeftButton);
  EXPECT_FALSE(graph->showsFullTree());
  EXPECT_TRUE(headsOnly->isChecked() && !fullTree->isChecked());
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Revision);
  EXPECT_EQ(page->currentSelectionId(), "c8d102ab");
  QTest::mouseClick(fullTree, Qt::LeftButton);
  EXPECT_TRUE(graph->showsFullTree());
  // Going back to the full tree keeps the replacement; the earlier choice 93f0de41 is not
  // restored.
  EXPECT_EQ(page->currentSelectionId(), "c8d102ab");

  QTest::mouseClick(orientation, Qt::LeftButton);
  EXPECT_FALSE(graph->isTopDown());
  EXPECT_EQ(orientation->text(), QString::fromUtf8("Bottom up ↑"));
  QTest::mouseClick(orientation, Qt::LeftButton);
  EXPECT_TRUE(graph->isTopDown());
  EXPECT_EQ(orientation->text(), QString::fromUtf8("Top down ↓"));

  // Fit brings back the fitted camera after a zoom moved it.
  qint64 now = 0;
  // The graph reads its time from `now`, so the zoom animation moves only when the loop below
  // advances it, whatever the speed of the machine.
  graph->setClockForTesting([&now] { return now; });
  QTest::mouseClick(fit, Qt::LeftButton);
  const double fittedZoom = graph->zoomFactor();
  const QPointF fittedOffset = graph->cameraOffset();
  const QPointF centre(graph->width() / 2.0, graph->height() / 2.0);
  // 480 is four wheel notches of 120 units each, turned over the middle of the graph.
  QWheelEvent wheel(centre, graph->mapToGlobal(centre), {}, {0, 480}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(graph, &wheel);
  // 60 steps of 16 ms play 960 ms of animation without waiting.
  for (int i = 0; i < 60; ++i) {
    now += 16;
    graph->updateNavigation();
  }
  // Guards the checks that follow: had the wheel not moved the camera, they would pass even if the
  // fit button did nothing.
  ASSERT_NE(graph->zoomFactor(), fittedZoom);
  QTest::mouseClick(fit, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(graph->zoomFactor(), fittedZoom);
  EXPECT_EQ(graph->cameraOffset(), fittedOffset);
}

TEST_F(PageItemsTest, ToolbarTextsFollowTheLanguageAndTheirToolTipsStay) {
  const auto page = shownPage();
  auto* orientation = child<QPushButton>(page.get(), "projectsGraphOrientationToggle");
  auto* fullTree = child<QPushButton>(page.get(), "projectsGraphFullTreeButton");
  auto* browse = child<QPushButton>(page.get(), "projectsBrowseExamplesButton");
  ASSERT_TRUE(orientation && fullTree && browse);
  // Bottom up is the state that is not the default, so the German text below also shows that
  // retranslating keeps the button's current state.
  orientation->setChecked(true);
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  // Delivers the posted language change at once; without it the widgets could still show English
  // when the texts are compared.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(fullTree->text(), "Ganzer Baum");
  EXPECT_EQ(orientation->text(), QString::fromUtf8("Von unten nach oben ↑"));
  EXPECT_EQ(browse->text(), QString::fromUtf8("Beispiele durchsuchen…"));
  EXPECT_EQ(fullTree->toolTip(), "Show every revision in the graph");
  // The demonstration data follows too, in the page's records and its explorer.
  EXPECT_EQ(page->currentProject()->name, "Beispielnetz Nord");
  // Searched recursively because projects sit below their database, and by the end of the text
  // because an item may show something in front of the name.
  EXPECT_NE(
      page->explorerTree()->findItems("Beispielnetz Nord", Qt::MatchRecursive | Qt::MatchEndsWith).size(), 0);
}

TEST_F(PageItemsTest, TheDemonstrationCatalogueIsSeededIntoTheFirstDatabase) {
  const auto page = shownPage();
  QStringList demonstration;
  for (const ProjectPreviewData& project : page->projectPreviews()) {
    if (project.sourceKey == "preview-local")
      demonstration.append(project.key);
    EXPECT_NE(project.sourceKey, "preview-remote");
  }
  EXPECT_EQ(demonstration, (QStringList{"preview-north", "preview-south"}));
  QTreeWidgetItem* database = nullptr;
  for (int i = 0; i < page->explorerTree()->topLevelItemCount(); ++i) {
    // Top-level items carry their kind and key in the user role, here "s:" followed by the
    // database's key.
    if (page->explorerTree()->topLevelItem(i)->data(0, Qt::UserRole) == "s:preview-local")
      database = page->explorerTree()->topLevelItem(i);
  }
  ASSERT_NE(database, nullptr);
  // Asserted, not just expected, because child(0) is dereferenced next.
  ASSERT_EQ(database->childCount(), 2);
  EXPECT_TRUE(database->child(0)->text(0).endsWith("Sample North Network"));
  // The graph shows the current demonstration project's revisions, ids as their node ids.
  EXPECT_EQ(page->revisionNodes().value("c8d102ab"),
            qMakePair(QStringLiteral("preview-north"), QStringLiteral("c8d102ab")));
  // Only the current project's revisions are counted, although the catalogue holds two projects.
  EXPECT_EQ(page->revisionNodes().size(), 4);
}

TEST_F(PageItemsTest, TheExamplesButtonOpensAnExampleOrMakesAPreviewProject) {
  const QList<velto::app::BuiltinExampleRevision>& examples = builtinExampleRevisions();
  // The test opens row 1 and later relies on row 0, so it needs two examples.
  ASSERT_GE(examples.size(), 2);
  const auto page = shownPage();
  auto* browse = child<QPushButton>(page.get(), "projectsBrowseExamplesButton");
  ASSERT_NE(browse, nullptr);
  QSignalSpy requested(page.get(), &ProjectsWidget::builtinExampleRequested);

  onNextModal([](QWidget* modal) {
    EXPECT_EQ(modal->objectName(), "projectsExampleLibraryDialog");
    // Row 1 differs from the row used when nothing is picked, so the signal's arguments prove that
    // the selection was followed.
    modal->findChild<QListWidget*>("exampleLibraryList")->setCurrentRow(1);
    modal->findChild<QPushButton*>("exampleLibraryOpenButton")->click();
  });
  QTest::mouseClick(browse, Qt::LeftButton);
  ASSERT_EQ(requested.size(), 1);
  EXPECT_EQ(requested[0][0].toString(), examples[1].resourcePath);
  EXPECT_EQ(requested[0][1].toString(), examples[1].fileName);

  // Create: the library closes, the creation dialog follows, and the new project is selected.
  onNextModal([](QWidget* library) {
    library->findChild<QPushButton*>("exampleLibraryCreateButton")->click();
    // Armed only after the click on the create button has returned, so the next modal it meets is
    // the creation dialog and not the library.
    onNextModal([](QWidget* create) {
      EXPECT_EQ(create->objectName(), "exampleCreateProjectDialog");
      create->findChild<QLineEdit*>("exampleCreateProjectName")->setText("From example");
      create->findChild<QPushButton*>("exampleCreateConfirmButton")->click();
    });
  });
  QTest::mouseClick(browse, Qt::LeftButton);
  // Still one: creating a project sends no request to open an example.
  EXPECT_EQ(requested.size(), 1);
  ASSERT_EQ(page->currentSelectionKind(), ProjectsWidget::Project);
  const ProjectPreviewData* made = page->currentProject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "From example");
  EXPECT_EQ(made->sourceKey, "preview-local");
  // No row was picked this time, so the project comes from the first example.
  EXPECT_EQ(made->exampleSource, examples[0].resourcePath);
  EXPECT_NE(page->explorerTree()->findItems("From example", Qt::MatchRecursive | Qt::MatchEndsWith).size(),
            0);
}

}  // namespace
}  // namespace velto::app
