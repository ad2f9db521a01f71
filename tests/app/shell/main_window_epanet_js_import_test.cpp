// An epanet-js project imported through the window: the Projects page's "Import network…", the
// real file chooser with the path typed in, the busy dialog while the import waits, and what the
// window shows after it, for a sound project and for each kind of refusal.

#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/combo_checkboxes.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/epanet_js/epanet_js_conversion.h>
#include <velto/units/unit_profile_manager.h>
#include <velto/units/unit_profile_storage.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stop_token>

#include <sys/stat.h>
#include <unistd.h>

#include "file_chooser_walk.h"
#include "x_window_close.h"

#include "epanet_js_fixture.h"
#include "fault_proxy.h"
#include "main_window_page_fixture.h"
#include "map_gl_test_support.h"
#include "x_display_main.h"

namespace velto::app::test {
namespace {

// Holds each file import on its worker, before the file is read, until the test lets it go or the
// manager stops it: the test decides when an import ends, not the time the import takes.
class ImportHold {
public:
  void hold(const std::stop_token& stop) {
    std::unique_lock lock(mutex);
    entered = true;
    changed.wait(lock, stop, [this] { return released; });
    stopped = stop.stop_requested();
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    changed.notify_all();
  }
  bool holding() {
    std::lock_guard lock(mutex);
    return entered;
  }
  bool wasStopped() {
    std::lock_guard lock(mutex);
    return stopped;
  }

private:
  std::mutex mutex;
  std::condition_variable_any changed;
  bool entered = false;
  bool released = false;
  bool stopped = false;
};

class MainWindowEpanetJsImportTest : public ::testing::Test, public WindowOnPersonalDatabase {
public:
  void SetUp() override {
    buildWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    waitUntil([&] {
      page().select(ProjectsWidget::Project, projectKey());
      return page().currentSelectionKind() == ProjectsWidget::Project;
    });
  }

  // From now on each import of the window waits in the hold (shared: a worker may outlive the test).
  std::shared_ptr<ImportHold> holdImports() {
    auto hold = std::make_shared<ImportHold>();
    SimulationManagerServices services;
    services.beforeImportRead = [hold](std::stop_token stop) { hold->hold(stop); };
    window->simulation()->setServices(services);
    return hold;
  }

  // The user presses the project's "Import network…".
  void pressImport() {
    auto* import = page().findChild<QPushButton*>(QStringLiteral("projectsInspectorImport"));
    ASSERT_NE(import, nullptr);
    waitUntil([&] { return import->isEnabled(); });
    QTest::mouseClick(import, Qt::LeftButton);
  }

  // The chooser on screen, if any.
  static QFileDialog* shownChooser() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
        return dialog;
      }
    }
    return nullptr;
  }

  // The row named `name` the chooser's view lists in its current folder, once it is listed.
  // Picks the file in the chooser as a user does: up to the top with the chooser's own button,
  // then a double click on each folder from the top down and on the file.
  static void choosePath(const QString& path) {
    QPointer<QFileDialog> chooser;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (chooser = shownChooser()) != nullptr; }, 5000));
    EXPECT_TRUE(chooser->nameFilters().join(' ').contains(QStringLiteral("*.ejsdb")))
        << chooser->nameFilters().join(' ').toStdString();
    velto::test::pickInChooser(chooser, path);
  }

  QMessageBox* shownBox(const QString& title) const {
    QMessageBox* found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
          for (QWidget* widget : QApplication::allWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible() && box->windowTitle() == title) {
              found = box;
            }
          }
          return found != nullptr;
        },
        10000));
    return found;
  }

  // The unit system offer on screen, once it shows (null after 10 s).
  static QDialog* shownOffer() {
    QDialog* found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
          for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("epanetJsUnitSystemOffer") && widget->isVisible()) {
              found = qobject_cast<QDialog*>(widget);
            }
          }
          return found != nullptr;
        },
        10000));
    return found;
  }

  QString writeFixture(const QString& name, const QByteArray& bytes) {
    const QString path = files.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // The user picks the navigation entry whose tool tip is `title`.
  void openNavigationPage(const QString& title) {
    velto::app::MainNavigationBar* bar = nullptr;
    for (QWidget* candidate : window->navigationPages()->findChildren<QWidget*>()) {
      if (auto* found = dynamic_cast<velto::app::MainNavigationBar*>(candidate)) {
        bar = found;
      }
    }
    ASSERT_NE(bar, nullptr);
    for (int position = 0; position < bar->itemCount(); ++position) {
      const QPoint at = bar->itemRect(position).center();
      QHelpEvent hover(QEvent::ToolTip, at, bar->mapToGlobal(at));
      QApplication::sendEvent(bar, &hover);
      const bool wanted = QToolTip::text() == title;
      QToolTip::hideText();
      if (wanted) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        return;
      }
    }
    FAIL() << "no navigation entry " << title.toStdString();
  }

  // The busy dialog of the epanet-js import, wherever it is parented.
  static QProgressDialog* busyDialog() {
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget->objectName() == QLatin1String("epanetJsImportProgress")) {
        return qobject_cast<QProgressDialog*>(widget);
      }
    }
    return nullptr;
  }

  qsizetype junctionCount() const {
    return window->networkModel()->networkHydraulic().nodes_junctions.size();
  }

  // The user makes a project in the personal database and selects its branch HEAD, empty and
  // unborn, until the HEAD's "Import network…" can be pressed (`found`).
  void selectNewEmptyHead(QPushButton*& found) {
    QTreeWidget* explorer = page().explorerTree();
    // The personal database's row, whose HEADs the page lists.
    const QString personalKey = QStringLiteral("s:") + embeddedDatabase().target.profile.repositoryId;
    QTreeWidgetItem* database = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (QTreeWidgetItemIterator it(explorer); *it && database == nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == personalKey) {
              database = *it;
            }
          }
          return database != nullptr;
        },
        30000))
        << personalKey.toStdString();
    explorer->scrollToItem(database);
    QTest::mouseClick(explorer->viewport(), Qt::LeftButton, {}, explorer->visualItemRect(database).center());
    auto* create = page().findChild<QPushButton*>(QStringLiteral("projectsInspectorCreateProject"));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return create->isVisible() && create->isEnabled(); }, 30000));
    QTest::mouseClick(create, Qt::LeftButton);
    auto* name = page().findChild<QLineEdit*>(QStringLiteral("projectsProjectCreationName"));
    ASSERT_NE(name, nullptr);
    // The database outlives the test: a name of its own.
    const QString projectName = QStringLiteral("Imported %1").arg(ZoftaIdentity::newUuidV7().right(6));
    name->setFocus();
    QTest::keyClicks(name, projectName);
    QPushButton* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (QPushButton* button :
               page().findChildren<QPushButton*>(QStringLiteral("projectsCreationConfirm"))) {
            if (button->isVisible() && button->isEnabled()) {
              confirm = button;
            }
          }
          return confirm != nullptr;
        },
        30000));
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return page().currentSelectionKind() == ProjectsWidget::Project && page().currentProject() &&
                 page().currentProject()->name == projectName;
        },
        30000));

    QTreeWidget* heads = page().headsTree();
    QList<QTreeWidgetItem*> rows;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          rows = heads->findItems(projectName + QStringLiteral(" / main"),
                                  Qt::MatchStartsWith | Qt::MatchRecursive, 0);
          return !rows.isEmpty();
        },
        30000))
        << [&] {
             QStringList texts;
             for (QTreeWidgetItemIterator it(heads); *it; ++it) {
               texts << (*it)->text(0) + QLatin1Char('|') + (*it)->data(0, Qt::UserRole).toString();
             }
             return texts.join(QLatin1Char(';')).toStdString();
           }();
    heads->scrollToItem(rows.first());
    QTest::mouseClick(heads->viewport(), Qt::LeftButton, {}, heads->visualItemRect(rows.first()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().currentSelectionKind() == ProjectsWidget::Head; }, 5000));
    auto* import = page().findChild<QPushButton*>(QStringLiteral("projectsNetworkOverviewImport"));
    ASSERT_NE(import, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return import->isVisible() && import->isEnabled(); }, 30000))
        << "the empty HEAD offers no import";
    found = import;
  }

  // A new empty HEAD selected as above, and how its summary line reads before any import.
  struct ReadHead {
    QPushButton* import = nullptr;
    QLabel* status = nullptr;
    QString text;
    QString id;
  };
  void selectAndReadNewEmptyHead(ReadHead& head) {
    ASSERT_NO_FATAL_FAILURE(selectNewEmptyHead(head.import));
    head.status = page().findChild<QLabel*>(QStringLiteral("projectsNetworkOverviewSummaryStatus"));
    ASSERT_NE(head.status, nullptr);
    ASSERT_NO_FATAL_FAILURE(waitForSummary(head));
    head.text = head.status->text();
    head.id = page().currentSelectionId();
  }
  static void waitForSummary(const ReadHead& head) {
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return head.status->text() != QStringLiteral("Checking network…"); }, 30000));
  }
  // The user selects the HEAD again: its summary reads exactly as it did.
  void expectHeadReadsAsBefore(const ReadHead& head) {
    page().select(ProjectsWidget::Head, head.id);
    ASSERT_NO_FATAL_FAILURE(waitForSummary(head));
    EXPECT_EQ(head.status->text(), head.text);
  }

  // The user fills a new empty HEAD from the file at `path` through the HEAD's "Import network…",
  // until the HEAD's network block counts `junctions` junctions.
  void importIntoNewEmptyHead(const QString& path, int junctions) {
    QPushButton* import = nullptr;
    ASSERT_NO_FATAL_FAILURE(selectNewEmptyHead(import));
    QTest::mouseClick(import, Qt::LeftButton);
    choosePath(path);
    auto* count = page().findChild<QLabel*>(QStringLiteral("projectsNetworkCount0"));
    ASSERT_NE(count, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count->text() == QLocale().toString(junctions); }, 60000))
        << count->text().toStdString();
  }

  // The user closes the window with its title bar's button (the window system's request); true once
  // the application's event loop has ended with its last window. A close dropped leaves the loop
  // running, which a bound ends as a failure.
  bool closeWithTitleBarButton() {
    if (!velto::test::askWindowSystemToClose(window->winId())) {
      return false;
    }
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    bound.start(30000);
    return QApplication::exec() == 0;
  }

  static constexpr const char* kOnePipeInp =
      "[JUNCTIONS]\nJ1 100 1\n\n[RESERVOIRS]\nR1 150\n\n[PIPES]\nP1 R1 J1 100 300 100\n\n[END]\n";

  QTemporaryDir files;
};

// The user closes the window with its title bar's button (the window system's request) while an
// INP import waits behind the busy dialog: the window goes at once rather than when the import
// ends, the import is told to stop and installs nothing, the application's last window is closed
// (which ends its event loop) and the window is destroyed without waiting for the import.
TEST_F(MainWindowEpanetJsImportTest, ClosingTheWindowDuringAnImportStopsItAndInstallsNothing) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    GTEST_SKIP() << "needs an X server (run under xvfb-run)";
  }
  const QString path = writeFixture(QStringLiteral("held.inp"), kOnePipeInp);
  const qsizetype before = junctionCount();
  QSignalSpy imported(window->simulation(), &SimulationManager::signalEpanetNetworkImported);
  QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
  const std::shared_ptr<ImportHold> hold = holdImports();
  pressImport();
  choosePath(path);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hold->holding(); }, 10000));
  QProgressDialog* busy = nullptr;
  for (QWidget* widget : QApplication::allWidgets()) {
    busy = widget->objectName() == QLatin1String("inpImportProgress") ? qobject_cast<QProgressDialog*>(widget)
                                                                      : busy;
  }
  ASSERT_NE(busy, nullptr);
  ASSERT_TRUE(busy->isVisible());

  ASSERT_TRUE(closeWithTitleBarButton()) << "the close was dropped while the busy dialog showed";
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(lastClosed.count(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return hold->wasStopped(); }, 10000)) << "the import was not stopped";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->simulation()->fileImportPending(); }, 10000));
  EXPECT_EQ(imported.count(), 0);
  EXPECT_EQ(junctionCount(), before);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(widget->isVisible())
        << widget->metaObject()->className() << " " << widget->windowTitle().toStdString();
  }
  window.reset();
}

// Another program swaps a FIFO in for the chosen file after the chooser closed: the import reads
// only a plain file from the one descriptor it opened, so it refuses the FIFO with its reason
// rather than waiting on it for ever, and nothing is installed.
TEST_F(MainWindowEpanetJsImportTest, AFileSwappedForAFifoAfterItWasChosenIsRefusedNotWaitedOn) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString title;
  };
  const QList<Case> cases{
      {"swapped.inp",
       "[JUNCTIONS]\nJ1 100 1\n\n[RESERVOIRS]\nR1 150\n\n[PIPES]\nP1 R1 J1 100 300 100\n\n[END]\n",
       QStringLiteral("EPANET import failed")},
      {"swapped.ejsdb", velto::test::smallEpanetJsProject().bytes(),
       QStringLiteral("epanet-js import failed")},
  };
  const qsizetype before = junctionCount();
  QSignalSpy imported(window->simulation(), &SimulationManager::signalEpanetNetworkImported);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = writeFixture(QString::fromLatin1(c.name), c.bytes);
    const std::shared_ptr<ImportHold> hold = holdImports();
    pressImport();
    choosePath(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold->holding(); }, 10000));
    const QByteArray fifo = QFile::encodeName(files.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_EQ(::rename(fifo.constData(), QFile::encodeName(path).constData()), 0);
    hold->release();
    QMessageBox* box = shownBox(c.title);
    ASSERT_NE(box, nullptr) << "the import waited on the FIFO";
    // The headline itself names what the path now is, in the same words for either reader.
    EXPECT_TRUE(box->text().contains(QLatin1String(c.name)) &&
                box->text().contains(QStringLiteral(" is a FIFO, not a plain file")))
        << box->text().toStdString();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->simulation()->fileImportPending(); }, 10000));
  }
  EXPECT_EQ(imported.count(), 0);
  EXPECT_EQ(junctionCount(), before);
}

// An INP file with no nodes (empty, or only a title) is refused with its reason, which the details
// give once, not again as the diagnostic that repeats it.
TEST_F(MainWindowEpanetJsImportTest, AnInpWithoutNodesIsRefusedWithItsReasonOnce) {
  const qsizetype before = junctionCount();
  for (const QByteArray& text : {QByteArray(), QByteArray("[TITLE]\nnothing here\n\n[END]\n")}) {
    SCOPED_TRACE(text.toStdString());
    const QString path = writeFixture(QStringLiteral("empty.inp"), text);
    pressImport();
    choosePath(path);
    QMessageBox* box = shownBox(QStringLiteral("EPANET import failed"));
    ASSERT_NE(box, nullptr);
    const QString reason = QStringLiteral("The INP file defines no nodes: there is no network to import");
    EXPECT_EQ(box->detailedText().count(reason), 1) << box->detailedText().toStdString();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box || !box->isVisible(); }, 5000));
  }
  EXPECT_EQ(junctionCount(), before);
}

// The same close while a file fills an empty HEAD through the HEAD's own "Import network…": the
// import is told to stop, nothing reaches the HEAD (no draft, no network), and the window goes.
TEST_F(MainWindowEpanetJsImportTest, ClosingTheWindowDuringAHeadImportStopsItAndLeavesTheHead) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    GTEST_SKIP() << "needs an X server (run under xvfb-run)";
  }
  const QString path = writeFixture(QStringLiteral("held.inp"), kOnePipeInp);
  ReadHead head;
  ASSERT_NO_FATAL_FAILURE(selectAndReadNewEmptyHead(head));
  const qsizetype before = junctionCount();
  QSignalSpy toHead(window->simulation(), &SimulationManager::signalPrivateHeadNetworkImported);
  const std::shared_ptr<ImportHold> hold = holdImports();
  QTest::mouseClick(head.import, Qt::LeftButton);
  choosePath(path);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hold->holding(); }, 10000));

  ASSERT_TRUE(closeWithTitleBarButton()) << "the close was dropped while the busy dialog showed";
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return hold->wasStopped(); }, 10000)) << "the import was not stopped";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->simulation()->fileImportPending(); }, 10000));
  EXPECT_EQ(toHead.count(), 0);
  EXPECT_EQ(junctionCount(), before);
  // The HEAD reads as it did: still empty and unborn, with no draft made for it.
  expectHeadReadsAsBefore(head);
  window.reset();
}

// The same window with its personal database behind a proxy that can hold a reply back, so that a
// test stops the HEAD's import between two of its database requests.
class MainWindowHeadImportRequestTest : public MainWindowEpanetJsImportTest {
public:
  // Its close is the window system's.
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    }
    ProjectServerProfile personal;
    personal.repositoryId = embeddedDatabase().target.profile.repositoryId;
    personal.name = QStringLiteral("Personal");
    personal.endpoint = QString::fromStdString(proxy.url());
    personal.authMode = QStringLiteral("None");
    personal.personal = true;
    ASSERT_TRUE(saveProjectServerProfiles(QList<ProjectServerProfile>{personal}));
    MainWindowEpanetJsImportTest::SetUp();
  }

  velto::test::FaultProxy proxy{portOf(embeddedDatabase().target)};
};

// The close comes once the network has left the file: the database has made the HEAD's draft but
// its answer is held back. The import hears the close when the answer comes, takes the draft away
// again and ends, and with it the application's event loop; the HEAD reads as before.
TEST_F(MainWindowHeadImportRequestTest, ClosingTheWindowBetweenTheImportsRequestsLeavesTheHead) {
  const QString path = writeFixture(QStringLiteral("held.inp"), kOnePipeInp);
  ReadHead head;
  ASSERT_NO_FATAL_FAILURE(selectAndReadNewEmptyHead(head));
  const qsizetype before = junctionCount();
  // The answer to the draft's creation, and only that, is held.
  velto::test::FaultRule created;
  created.method = "POST";
  created.pathRegex = "/zofta/v1/working-copies";
  created.action = velto::test::FaultAction::HoldReply;
  proxy.setRules({created});
  QTest::mouseClick(head.import, Qt::LeftButton);
  choosePath(path);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return proxy.waitForUpstreamReplies("POST", "/zofta/v1/working-copies", 1,
                                            std::chrono::milliseconds(0));
      },
      30000))
      << "no draft was asked for; seen: " << [&] {
           std::string seen;
           for (const velto::test::ProxiedRequest& r : proxy.seen()) {
             seen += r.method + " " + r.target + "; ";
           }
           return seen;
         }();
  EXPECT_EQ(head.status->text(), QStringLiteral("Importing hydraulic network into saved private HEAD…"));

  // The held answer goes on once the window has gone.
  QElapsedTimer sinceClose;
  QObject::connect(window->windowHandle(), &QWindow::visibleChanged, window.get(), [&](bool visible) {
    if (!visible) {
      sinceClose.start();
      proxy.releaseHeldReplies();
    }
  });
  ASSERT_TRUE(closeWithTitleBarButton()) << "the event loop did not end after the close";
  std::printf("event loop ended %lld ms after the close\n", static_cast<long long>(sinceClose.elapsed()));
  proxy.clearRules();
  EXPECT_EQ(junctionCount(), before);
  expectHeadReadsAsBefore(head);
  window.reset();
}

TEST_F(MainWindowEpanetJsImportTest, AProjectImportsThroughTheChooserBehindTheBusyDialog) {
  velto::test::EpanetJsFixture project = velto::test::smallEpanetJsProject();
  // Without projection metadata the import warns once.
  project.settings(QJsonObject{{"name", "Small"},
                               {"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                               {"units", QJsonObject{{"flow", "LPS"}}}});
  const QString path = writeFixture(QStringLiteral("small.ejsdb"), project.bytes());
  const qsizetype before = junctionCount();
  QSignalSpy fitted(window->toolBar(), &velto::app::TopControlBar::signalShowNetworkOnMap);
  // The import waits until the second tries below are made.
  const std::shared_ptr<ImportHold> hold = holdImports();

  pressImport();
  choosePath(path);
  // At once: the busy dialog, the model as it was.
  QPointer<QProgressDialog> busy = busyDialog();
  ASSERT_NE(busy, nullptr);
  EXPECT_TRUE(busy->isVisible());
  EXPECT_EQ(busy->labelText(), QStringLiteral("Importing epanet-js project…"));
  EXPECT_EQ(busy->windowTitle(), QStringLiteral("Importing project"));
  EXPECT_EQ(junctionCount(), before);
  // While the first waits the user presses "Import network…" again. The click goes to the
  // window as the X server's would, so the busy dialog's modality applies: no chooser opens. Were
  // one to open, the user picks a second file, whose refusal or network the checks below catch.
  const QString other = writeFixture(QStringLiteral("other.ejsdb"), velto::test::EpanetJsFixture().bytes());
  auto* again = page().findChild<QPushButton*>(QStringLiteral("projectsInspectorImport"));
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->isVisible() && again->isEnabled());
  ASSERT_TRUE(busy->isVisible()) << "the first import ended before the second try";
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    again->mapTo(window.get(), again->rect().center()));
  EXPECT_EQ(shownChooser(), nullptr) << "a second chooser opened over the busy dialog";
  if (shownChooser() != nullptr) {
    choosePath(other);
  }
  // A request from outside the window (nothing in it reaches one now) is told why it did not
  // start; it opens no chooser and leaves where the pending import's network goes as it was.
  window->simulation()->importNetworkProjectForHead();
  EXPECT_EQ(shownChooser(), nullptr);
  QMessageBox* notStarted = shownBox(QStringLiteral("Import not started"));
  ASSERT_NE(notStarted, nullptr) << "a second import was dropped without a word";
  EXPECT_EQ(notStarted->text(),
            QStringLiteral("Another import is still running. Import the file again once it has finished."));
  QTest::mouseClick(notStarted->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(busy->isVisible());
  EXPECT_EQ(junctionCount(), before);
  hold->release();

  // The unit system offer comes first; the warnings follow once it is answered.
  QDialog* offer = shownOffer();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), offer);
  QTest::mouseClick(offer->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  QMessageBox* warned = shownBox(QStringLiteral("Project imported with warnings"));
  ASSERT_NE(warned, nullptr);
  EXPECT_EQ(warned->text(),
            QStringLiteral("The epanet-js project was imported, but 10 warning(s) were reported."));
  EXPECT_TRUE(warned->detailedText().startsWith(QStringLiteral("Warning [missing-project-projection]: ")))
      << warned->detailedText().toStdString();
  EXPECT_TRUE(
      warned->detailedText().contains(QStringLiteral("Warning [inferred-unit]: Missing epanet-js unit "
                                                     "'elevation'; using 'm'.")));
  EXPECT_EQ(junctionCount(), 2);
  EXPECT_EQ(window->networkModel()->networkHydraulic().name, QStringLiteral("Small"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return busy.isNull() || !busy->isVisible(); }, 5000));
  EXPECT_EQ(fitted.count(), 1);
  EXPECT_EQ(shownBox(QStringLiteral("epanet-js import failed")), nullptr) << "the second file stayed ignored";
  QTest::mouseClick(warned->button(QMessageBox::Ok), Qt::LeftButton);

  // The Junctions page lists the imported junctions.
  openNavigationPage(QStringLiteral("Junctions"));
  auto* junctions = qobject_cast<JunctionsWidget*>(window->navigationPages()->currentWidget());
  ASSERT_NE(junctions, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return junctions->tableView()->model()->rowCount() == 2; }, 10000))
      << junctions->tableView()->model()->rowCount() << " rows, page " << junctions->isVisible();
  QStringList ids;
  for (int row = 0; row < 2; ++row) {
    ids << junctions->tableView()->model()->index(row, 0).data().toString();
  }
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"J2", "J3"}));
}

// With the interface in German the importer's own findings reach the user in German too: the
// warnings box lists them in the user's language, not only its title and summary.
TEST_F(MainWindowEpanetJsImportTest, TheImportersWarningsAreShownInTheUsersLanguage) {
  QTranslator german;
  ASSERT_TRUE(german.load(QStringLiteral(":/i18n/velto_gui_de.qm")));
  ASSERT_TRUE(QCoreApplication::installTranslator(&german));
  struct Uninstall {
    QTranslator* translator;
    ~Uninstall() { QCoreApplication::removeTranslator(translator); }
  } uninstall{&german};
  velto::test::EpanetJsFixture project = velto::test::smallEpanetJsProject();
  project.settings(QJsonObject{{"name", "Small"},
                               {"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                               {"units", QJsonObject{{"flow", "LPS"}}}});
  pressImport();
  choosePath(writeFixture(QStringLiteral("small.ejsdb"), project.bytes()));
  QDialog* offer = shownOffer();
  ASSERT_NE(offer, nullptr);
  QTest::mouseClick(offer->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  QMessageBox* warned = shownBox(QStringLiteral("Projekt mit Warnungen importiert"));
  ASSERT_NE(warned, nullptr);
  const QString details = warned->detailedText();
  EXPECT_TRUE(
      details.contains(QStringLiteral("[missing-project-projection]: Das epanet-js-Projekt hat keine "
                                      "Projektionsangaben;")))
      << details.toStdString();
  EXPECT_TRUE(details.contains(
      QStringLiteral("[inferred-unit]: Fehlende epanet-js-Einheit 'elevation'; 'm' wird verwendet.")))
      << details.toStdString();
  EXPECT_FALSE(details.contains(QStringLiteral("Missing epanet-js unit"))) << details.toStdString();
  QTest::mouseClick(warned->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_EQ(junctionCount(), 2);
}

// A large project is read and converted off the GUI thread: the window keeps handling its events
// behind the busy dialog until the network is installed.
TEST_F(MainWindowEpanetJsImportTest, TheWindowKeepsHandlingEventsWhileALargeProjectConverts) {
  velto::test::EpanetJsFixture project = velto::test::smallEpanetJsProject();
  constexpr int extra = 20000;  // a chain of junctions beyond J3, each with its pipe
  for (int i = 0; i < extra; ++i) {
    const qlonglong id = 100 + i;
    const double x = 10.003 + i * 1e-5;
    project.row("junctions", {id, QStringLiteral("J%1").arg(id), x, 50.0, 40.0, QVariant()});
    project.row("pipes", {100000 + id, QStringLiteral("P%1").arg(100000 + id), i == 0 ? qlonglong(3) : id - 1,
                          id, 10.0, 100.0, 120.0, 0.0, "open", QVariant()});
  }
  const QString path = writeFixture(QStringLiteral("large.ejsdb"), project.bytes());

  pressImport();
  choosePath(path);
  QPointer<QProgressDialog> busy = busyDialog();
  ASSERT_NE(busy, nullptr);
  int ticksWhileBusy = 0;
  QTimer tick;
  tick.setInterval(20);
  QObject::connect(&tick, &QTimer::timeout,
                   [&] { ticksWhileBusy += !busy.isNull() && busy->isVisible() ? 1 : 0; });
  tick.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return busy.isNull() || !busy->isVisible(); }, 120000));
  tick.stop();
  // A conversion on the GUI thread would have let the timer fire only in the moment before it
  // began; here it fires all along.
  EXPECT_GT(ticksWhileBusy, 5);
  if (QMessageBox* warned = shownBox(QStringLiteral("Project imported with warnings"))) {
    QTest::mouseClick(warned->button(QMessageBox::Ok), Qt::LeftButton);
  }
  EXPECT_EQ(junctionCount(), 2 + extra);
}

// A file of several GiB chosen in the window is refused from its size, before a byte of it is
// read, with the limit named, and the model stays as it was.
// The files are sparse: made with a length, their contents never written.
TEST_F(MainWindowEpanetJsImportTest, AHugeFileIsRefusedFromItsSizeWithTheLimitNamed) {
  const qint64 size = 6LL * 1024 * 1024 * 1024;
  struct Case {
    const char* name;
    QByteArray head;
    QString title;
    QString text;
    QString details;
  };
  const QList<Case> cases{
      {"huge.ejsdb", QByteArray("SQLite format 3\0", 16), QStringLiteral("epanet-js import failed"),
       QStringLiteral("The selected SQLite project is larger than the limit of 64 MiB an epanet-js project "
                      "file may take and was not read."),
       QStringLiteral("it holds %1 bytes, more than the limit of 64 MiB a project file.").arg(size)},
      {"huge.inp", QByteArray("[TITLE]\n"), QStringLiteral("EPANET import failed"),
       QStringLiteral(
           "The selected EPANET network huge.inp holds %1 bytes, more than the limit of 256 MiB an "
           "INP file.")
           .arg(size),
       QString()},
  };
  const qsizetype before = junctionCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = writeFixture(QString::fromLatin1(c.name), c.head);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
    pressImport();
    choosePath(path);
    QMessageBox* box = shownBox(c.title);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), c.text);
    if (!c.details.isEmpty()) {
      EXPECT_TRUE(box->detailedText().endsWith(c.details)) << box->detailedText().toStdString();
    }
    EXPECT_TRUE(busyDialog() == nullptr || !busyDialog()->isVisible());
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_EQ(junctionCount(), before);
  }
}

// A project with an element of every kind and a water-age analysis, imported through the window,
// then run from the tool bar with its own analysis.
TEST_F(MainWindowEpanetJsImportTest, AProjectOfEveryKindImportsAndRunsItsQualityAnalysis) {
  const velto::test::EpanetJsFixture project = velto::test::everyKindEpanetJsProject();
  const QByteArray bytes = project.bytes();
  const auto expected = velto::epanet_js::EpanetJsProjectImporter::importBytes(bytes).conversion;
  ASSERT_TRUE(expected.success);
  const QString path = writeFixture(QStringLiteral("every-kind.ejsdb"), bytes);
  pressImport();
  choosePath(path);
  ASSERT_TRUE(QTest::qWaitFor([&] { return junctionCount() == 2; }, 20000));
  if (!expected.diagnostics.isEmpty()) {
    QMessageBox* warned = shownBox(QStringLiteral("Project imported with warnings"));
    ASSERT_NE(warned, nullptr);
    QTest::mouseClick(warned->button(QMessageBox::Ok), Qt::LeftButton);
  }
  const auto& network = window->networkModel()->networkHydraulic();
  EXPECT_EQ(network.links_pumps.size(), 1);
  EXPECT_EQ(network.links_valves.size(), 1);
  EXPECT_EQ(network.demand_points.size(), 1);
  EXPECT_EQ(network.controls_simple.size(), 3);
  EXPECT_EQ(network.controls_rules.size(), 1);

  auto* analyses =
      window->toolBar()->findChild<velto::app::ComboCheckboxes*>(QStringLiteral("toolbarQualityAnalyses"));
  ASSERT_NE(analyses, nullptr);
  EXPECT_TRUE(analyses->checkedTexts().contains(QStringLiteral("AGE")))
      << analyses->checkedTexts().join(' ').toStdString();
  auto* run = window->toolBar()->findChild<QPushButton*>(QStringLiteral("toolbarSimulationRun"));
  ASSERT_NE(run, nullptr);
  QTest::mouseClick(run, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->simulation()->isRunning(); }, 60000));
  const auto timeline = window->networkModel()->simulationResultTimeline();
  ASSERT_TRUE(timeline.has_value());
  EXPECT_TRUE(timeline->status.success) << timeline->status.message.toStdString();
  EXPECT_GT(timeline->results.size(), 1);
  // The water-age analysis ran beside the hydraulics.
  const auto& quality = window->networkModel()->waterQualitySimulationResultTimelines();
  ASSERT_EQ(quality.size(), 1);
  EXPECT_TRUE(quality.constFirst().status.success) << quality.constFirst().status.message.toStdString();
  EXPECT_GT(quality.constFirst().results.size(), 1);
}

// The offer of a unit system after an import: the built-in one that equals the project's units,
// or a named copy made from them.
class MainWindowEpanetJsUnitOfferTest : public MainWindowEpanetJsImportTest {
public:
  void SetUp() override {
    // The manager lives for the whole program: back to the built-in profiles, stored so.
    velto::units::UnitProfileManager& manager = velto::units::UnitProfileManager::instance();
    manager.collection.profiles = velto::units::predefinedProfiles();
    manager.collection.selectedId = "canonical";
    manager.rebuild();
    manager.persist();
    manager.notify(nullptr);
    MainWindowEpanetJsImportTest::SetUp();
  }

  static QString storedSelection() {
    return velto::units::ConfigUnitProfileStorage().load().selectedProfileId;
  }

  // The header of the Junctions page's column whose title starts with `title`, on one line.
  QString junctionsHeader(const QString& title) const {
    auto* junctions = window->navigationPages()->findChild<JunctionsWidget*>();
    if (junctions == nullptr) {
      return QStringLiteral("(no Junctions page)");
    }
    const QAbstractItemModel* model = junctions->tableView()->model();
    for (int column = 0; column < model->columnCount(); ++column) {
      const QString header = model->headerData(column, Qt::Horizontal).toString().simplified();
      if (header.startsWith(title)) {
        return header;
      }
    }
    return QStringLiteral("(no column %1)").arg(title);
  }

  static QStringList storedProfiles() {
    QStringList names;
    for (const auto& profile : velto::units::ConfigUnitProfileStorage().load().profiles) {
      names << QString::fromStdString(profile.id + "/" + profile.name);
    }
    return names;
  }

  void importProject(const QString& file, const QJsonObject& settings) {
    velto::test::EpanetJsFixture project = velto::test::smallEpanetJsProject();
    project.settings(settings);
    const QString path = writeFixture(file, project.bytes());
    pressImport();
    choosePath(path);
  }
};

TEST_F(MainWindowEpanetJsUnitOfferTest, AProjectInTemplateUnitsIsOfferedThatTemplate) {
  QString gpmName;
  for (const auto& profile : velto::units::UnitProfileManager::instance().profiles) {
    if (profile.builtIn && profile.id == QLatin1String("GPM")) {
      gpmName = profile.name;
    }
  }
  ASSERT_FALSE(gpmName.isEmpty());
  // Under the canonical units the tables head their lengths in metres.
  EXPECT_EQ(junctionsHeader(QStringLiteral("Elevation Direct")), QStringLiteral("Elevation Direct [m]"));
  int announced = 0;
  QObject listener;
  velto::units::UnitProfileNotifications::instance().subscribe(&listener, [&] { ++announced; });

  importProject(QStringLiteral("gpm.ejsdb"), QJsonObject{{"name", "Gallons"},
                                                         {"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                                                         {"projection", "EPSG:4326"},
                                                         {"headlossFormula", "H-W"},
                                                         {"units", QJsonObject{{"flow", "GPM"}}}});
  // One question at a time: the offer first, the warnings of the inferred units once it is answered.
  QDialog* offer = shownOffer();
  ASSERT_NE(offer, nullptr);
  QTest::qWait(300);
  EXPECT_EQ(QApplication::activeModalWidget(), offer);

  EXPECT_EQ(offer->windowTitle(), QStringLiteral("Unit system for imported EPANET-JS project"));
  auto* copy = offer->findChild<QCheckBox*>(QStringLiteral("epanetJsUnitOfferCopy"));
  auto* use = offer->findChild<QCheckBox*>(QStringLiteral("epanetJsUnitOfferUse"));
  auto* name = offer->findChild<QLineEdit*>(QStringLiteral("epanetJsUnitOfferName"));
  ASSERT_TRUE(copy != nullptr && use != nullptr && name != nullptr);
  EXPECT_FALSE(copy->isChecked());
  EXPECT_FALSE(name->isVisible());
  EXPECT_EQ(use->text(), QStringLiteral("Use \"%1\" after import").arg(gpmName));
  QTest::mouseClick(copy, Qt::LeftButton);
  EXPECT_TRUE(name->isVisible());
  EXPECT_EQ(name->text(), QStringLiteral("Gallons (EPANET-JS units)"));
  EXPECT_EQ(use->text(), QStringLiteral("Use the new unit system after import"));
  QTest::mouseClick(copy, Qt::LeftButton);
  EXPECT_FALSE(name->isVisible());
  EXPECT_EQ(use->text(), QStringLiteral("Use \"%1\" after import").arg(gpmName));

  const int before = announced;
  auto* buttons = offer->findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QPointer<QDialog> watched(offer);
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull() || !watched->isVisible(); }, 5000));
  const velto::units::UnitProfileManager& manager = velto::units::UnitProfileManager::instance();
  EXPECT_EQ(manager.profiles.at(manager.activeIndex()).id, QStringLiteral("GPM"));
  EXPECT_EQ(storedSelection(), QStringLiteral("GPM"));
  EXPECT_GT(announced, before);
  QMessageBox* warned = shownBox(QStringLiteral("Project imported with warnings"));
  ASSERT_NE(warned, nullptr);
  QTest::mouseClick(warned->button(QMessageBox::Ok), Qt::LeftButton);
  // The tables heard the choice: the Junctions page's headers now carry the US units.
  openNavigationPage(QStringLiteral("Junctions"));
  ASSERT_NE(qobject_cast<JunctionsWidget*>(window->navigationPages()->currentWidget()), nullptr);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return junctionsHeader(QStringLiteral("Elevation Direct")) == QStringLiteral("Elevation Direct [ft]");
      },
      5000))
      << junctionsHeader(QStringLiteral("Elevation Direct")).toStdString();
}

TEST_F(MainWindowEpanetJsUnitOfferTest, ANamedCopyNeedsAFreeNameAndCancelChangesNothing) {
  velto::units::UnitProfileManager& manager = velto::units::UnitProfileManager::instance();
  ASSERT_TRUE(manager.createFromUnits(QStringLiteral("Demo (EPANET-JS units)"), QJsonObject{{"length", "km"}},
                                      false, nullptr));
  const QStringList profiles = storedProfiles();
  const QString selection = storedSelection();

  importProject(
      QStringLiteral("demo.ejsdb"),
      QJsonObject{{"name", "Demo"},
                  {"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                  {"projection", "EPSG:4326"},
                  {"headlossFormula", "H-W"},
                  {"units", QJsonObject{{"flow", "LPS"}, {"pressure", "psi"}, {"velocity", "furlong/s"}}}});
  QDialog* offer = shownOffer();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->findChild<QCheckBox*>(QStringLiteral("epanetJsUnitOfferCopy")), nullptr);
  auto* name = offer->findChild<QLineEdit*>(QStringLiteral("epanetJsUnitOfferName"));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->isVisible());
  EXPECT_EQ(name->text(), QStringLiteral("Demo (EPANET-JS units) (2)"));
  auto* note = offer->findChild<QLabel*>(QStringLiteral("epanetJsUnitOfferUnsupported"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->text().contains(QStringLiteral("velocity = furlong/s"))) << note->text().toStdString();

  // A taken name is refused and the offer stays.
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("Demo (EPANET-JS units)"));
  auto* buttons = offer->findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  QMessageBox* invalid = shownBox(QStringLiteral("Invalid unit profile name"));
  ASSERT_NE(invalid, nullptr);
  EXPECT_EQ(invalid->text(),
            QStringLiteral("The profile name must be nonempty and unique. Choose a different name."));
  QTest::mouseClick(invalid->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(offer->isVisible());

  QPointer<QDialog> watched(offer);
  QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull() || !watched->isVisible(); }, 5000));
  EXPECT_EQ(storedProfiles(), profiles);
  EXPECT_EQ(storedSelection(), selection);
  if (QMessageBox* warned = shownBox(QStringLiteral("Project imported with warnings"))) {
    QTest::mouseClick(warned->button(QMessageBox::Ok), Qt::LeftButton);
  }
}

// The user closes the window while an import is pending, as when quitting: the import is stopped
// where it stands, its worker ends (the window's destruction waits for it), and nothing of the
// file reaches a network.
TEST_F(MainWindowEpanetJsImportTest, ClosingTheWindowDuringAnImportEndsTheImport) {
  const std::shared_ptr<ImportHold> hold = holdImports();
  const QString path =
      writeFixture(QStringLiteral("small.ejsdb"), velto::test::smallEpanetJsProject().bytes());
  QSignalSpy installed(window->simulation(), &SimulationManager::signalEpanetNetworkImported);
  pressImport();
  choosePath(path);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hold->holding(); }, 10000));
  ASSERT_NE(busyDialog(), nullptr);
  EXPECT_TRUE(window->close());
  window.reset();
  EXPECT_TRUE(hold->wasStopped());
  EXPECT_EQ(installed.count(), 0);
}

TEST_F(MainWindowEpanetJsImportTest, RefusalsLeaveTheModelAsItWas) {
  velto::test::EpanetJsFixture unrelated;
  unrelated.table("orders", {"id"});
  velto::test::EpanetJsFixture withPumps = velto::test::smallEpanetJsProject();
  withPumps.table("pumps", {"id", "start_node_id", "end_node_id"},
                  {{qlonglong(20), qlonglong(1), qlonglong(2)}});
  struct Case {
    const char* name;
    QString file;
    QByteArray bytes;
    QString text;
    QString details;  // contained
  };
  const QString unrecognised =
      QStringLiteral("The selected SQLite project could not be recognized as an epanet-js project.");
  // An index whose expression the check would evaluate for minutes on every row; refused at once,
  // and the imports after it start as usual.
  velto::test::EpanetJsFixture slowIndex = velto::test::smallEpanetJsProject();
  slowIndex.then(velto::test::rewrittenSchemaObject(
      {"CREATE INDEX pipes_index ON pipes (id)"}, "pipes_index",
      "CREATE INDEX pipes_index ON pipes (instr(printf('%.*c', 4000000, 'a'), printf('%.*c', 2000000, 'a') "
      "|| 'b'))"));
  const QList<Case> cases{
      {"an index on an expression", "indexed.ejsdb", slowIndex.bytes(),
       "The project file is refused: index 'pipes_index' on table 'pipes' indexes an expression, not a "
       "column.",
       ""},
      {"another schema", "orders.ejsdb", unrelated.bytes(), unrecognised,
       "The SQLite database does not contain a recognizable epanet-js project schema."},
      {"INP text under the suffix", "net.EJSDB", "[TITLE]\nnot a database\n",
       "The selected file is not a SQLite database, so it cannot be an epanet-js project.",
       "The selected file is not a SQLite database."},
      {"a project cut short", "cut.ejsdb", velto::test::smallEpanetJsProject().bytes().chopped(2000),
       "The selected SQLite project is damaged or incomplete and could not be read.",
       "The project file is damaged or incomplete: it holds "},
      {"a conversion error", "pumps.ejsdb", withPumps.bytes(),
       "The epanet-js project was recognized, but it could not be translated into the VELTO hydraulic model.",
       "Error [missing-pump-definition] (pumps id=20): epanet-js pump id 20 has neither constant power nor a "
       "usable head curve."},
  };
  for (const Case& c : cases) {
    const QString path = writeFixture(c.file, c.bytes);
    const QByteArray image = window->networkModel()->networkHydraulic().name.toUtf8();
    const qsizetype before = junctionCount();
    pressImport();
    choosePath(path);
    QMessageBox* box = shownBox(QStringLiteral("epanet-js import failed"));
    ASSERT_NE(box, nullptr) << c.name;
    EXPECT_EQ(box->icon(), QMessageBox::Critical) << c.name;
    EXPECT_EQ(box->text(), c.text) << c.name;
    EXPECT_TRUE(box->detailedText().contains(c.details))
        << c.name << ": " << box->detailedText().toStdString();
    EXPECT_EQ(junctionCount(), before) << c.name;
    EXPECT_EQ(window->networkModel()->networkHydraulic().name.toUtf8(), image) << c.name;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box || !box->isVisible(); }, 5000));
  }

  // While a private draft is edited the import refuses before the chooser opens.
  window->networkModel()->setLogicalEditCaptureEnabled(true);
  pressImport();
  QMessageBox* refused = shownBox(QStringLiteral("Private draft editing active"));
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(shownChooser(), nullptr);
  QTest::mouseClick(refused->button(QMessageBox::Ok), Qt::LeftButton);
  window->networkModel()->setLogicalEditCaptureEnabled(false);
}

// The user makes a project in the personal database, whose branch HEAD is empty and unborn, and
// fills that HEAD from an .ejsdb through the HEAD's own "Import network…": the HEAD's network block
// counts the project's elements; the window's model stays as it was.
TEST_F(MainWindowEpanetJsImportTest, AProjectImportsIntoAnEmptyHead) {
  velto::test::EpanetJsFixture project = velto::test::smallEpanetJsProject();
  // Without projection metadata and with one unit given, the import warns.
  project.settings(QJsonObject{{"name", "Small"},
                               {"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                               {"units", QJsonObject{{"flow", "LPS"}}}});
  const QString path = writeFixture(QStringLiteral("head.ejsdb"), project.bytes());
  const qsizetype before = junctionCount();
  QPushButton* import = nullptr;
  ASSERT_NO_FATAL_FAILURE(selectNewEmptyHead(import));
  const std::shared_ptr<ImportHold> hold = holdImports();
  QTest::mouseClick(import, Qt::LeftButton);
  choosePath(path);
  // An example opened meanwhile from outside the window (the busy dialog keeps the window's own
  // library out of reach) is told why it did not start: it neither replaces the window's network
  // nor sends the pending project anywhere but into the HEAD.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hold->holding(); }, 10000));
  window->simulation()->importNetworkProjectResource(QStringLiteral(":/examples/epanet/4tanks.inp"),
                                                     QStringLiteral("4tanks.inp"));
  QMessageBox* notStarted = shownBox(QStringLiteral("Import not started"));
  ASSERT_NE(notStarted, nullptr) << "the example was opened over the pending import";
  QTest::mouseClick(notStarted->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_EQ(junctionCount(), before);
  hold->release();

  // Junctions, pipes, reservoirs, tanks, pumps, valves.
  const QStringList counts{QLocale().toString(2), QLocale().toString(2), QLocale().toString(1),
                           QLocale().toString(0), QLocale().toString(0), QLocale().toString(0)};
  auto* junctions = page().findChild<QLabel*>(QStringLiteral("projectsNetworkCount0"));
  ASSERT_NE(junctions, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return junctions->text() == counts[0]; }, 60000))
      << junctions->text().toStdString();
  for (int i = 1; i < counts.size(); ++i) {
    auto* label = page().findChild<QLabel*>(QStringLiteral("projectsNetworkCount%1").arg(i));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), counts[i]) << i;
  }
  EXPECT_EQ(shownBox(QStringLiteral("epanet-js import failed")), nullptr);
  EXPECT_EQ(junctionCount(), before);
  // Filling a HEAD says what the project lost on its way in, as the project's own import does;
  // the display units stay the user's.
  QMessageBox* warned = shownBox(QStringLiteral("Project imported with warnings"));
  ASSERT_NE(warned, nullptr);
  EXPECT_EQ(warned->text(),
            QStringLiteral("The epanet-js project was imported, but 10 warning(s) were reported."));
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(widget->objectName() == QLatin1String("epanetJsUnitSystemOffer") && widget->isVisible());
  }
  const QString warnings = warned->text() + QLatin1Char('\n') + warned->detailedText();
  ASSERT_FALSE(warned->detailedText().isEmpty());
  QTest::mouseClick(warned->button(QMessageBox::Ok), Qt::LeftButton);
  // The HEAD names the project's network, and keeps what the project lost below it, also when the
  // user comes back to it.
  auto* summary = page().findChild<QLabel*>(QStringLiteral("projectsNetworkOverviewSummaryStatus"));
  ASSERT_NE(summary, nullptr);
  const auto shown = [&] {
    return summary->text().section(QLatin1Char('\n'), 0, 0) == QStringLiteral("Network: Small") &&
           summary->text().endsWith(QLatin1Char('\n') + warnings);
  };
  EXPECT_TRUE(QTest::qWaitFor(shown, 30000)) << summary->text().toStdString();
  const QString head = page().currentSelectionId();
  page().select(ProjectsWidget::Project, page().currentProject()->key);
  page().select(ProjectsWidget::Head, head);
  EXPECT_TRUE(QTest::qWaitFor(shown, 30000)) << summary->text().toStdString();
}

// An INP file that the reader takes otherwise than it is written (a pattern line of 46 tokens),
// imported into an empty HEAD through its "Import network…": the HEAD counts the network, and the
// window says what the file lost on its way in, naming the line, as the project's own import does.
TEST_F(MainWindowEpanetJsImportTest, AnInpImportedIntoAnEmptyHeadShowsItsWarnings) {
  QByteArray text =
      "[TITLE]\nwarned\n\n[JUNCTIONS]\nJ1 100 1\nJ2 100 1\n\n[RESERVOIRS]\nR1 150\n\n"
      "[PIPES]\nP1 R1 J1 100 300 100\nP2 J1 J2 100 300 100\n\n[PATTERNS]\nPAT";
  for (int factor = 0; factor < 45; ++factor)
    text += " 1";
  text += "\n\n[COORDINATES]\nJ1 10 20\nJ2 30 40\nR1 0 0\n\n[END]\n";
  const QString path = writeFixture(QStringLiteral("warned.inp"), text);
  const qsizetype before = junctionCount();
  ASSERT_NO_FATAL_FAILURE(importIntoNewEmptyHead(path, 2));
  QMessageBox* warned = shownBox(QStringLiteral("Project imported with warnings"));
  ASSERT_NE(warned, nullptr);
  EXPECT_TRUE(
      QRegularExpression(
          QStringLiteral("^The project was imported, but [1-9][0-9]* import issue\\(s\\) were reported\\.$"))
          .match(warned->text())
          .hasMatch())
      << warned->text().toStdString();
  EXPECT_TRUE(warned->detailedText().contains(QStringLiteral("line 16 of [PATTERNS] section has 46 tokens")))
      << warned->detailedText().toStdString();
  EXPECT_EQ(shownBox(QStringLiteral("EPANET import failed")), nullptr);
  EXPECT_EQ(junctionCount(), before);
  QTest::mouseClick(warned->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !warned->isVisible(); }, 5000));
}

// A file whose quality analysis is a chemical of its own name, imported into an empty HEAD through
// the HEAD's "Import network…" and opened from it: the tool bar's quality selector holds the
// file's analysis alone (not the bar's first selection of all three), and a run computes that
// chemical, under its name, with values where the reservoir's water has reached. The chemical is
// not the run's default one, so a HEAD that lost the file's choice shows here. An INP file and an
// epanet-js project, one after the other in the same window.
TEST_F(MainWindowEpanetJsImportTest, AHeadFilledFromAFileOpensWithTheFilesChemicalAndRunsIt) {
  // The opened network is drawn on the map.
  VELTO_REQUIRE_GL();
  // Fluoride from the reservoir down two pipes, two hours long.
  const QByteArray inp =
      "[TITLE]\nfluoride\n\n[JUNCTIONS]\nJ1 100 1\nJ2 100 1\n\n[RESERVOIRS]\nR1 150\n\n"
      "[PIPES]\nP1 R1 J1 100 100 100\nP2 J1 J2 100 100 100\n\n[QUALITY]\nR1 1\n\n"
      "[OPTIONS]\nUnits LPS\nQuality Fluoride mg/L\n\n"
      "[TIMES]\nDuration 2:00\nHydraulic Timestep 1:00\nQuality Timestep 0:05\nReport Timestep 1:00\n\n"
      "[COORDINATES]\nJ1 10 20\nJ2 30 40\nR1 0 0\n\n[END]\n";
  velto::test::EpanetJsFixture project = velto::test::smallEpanetJsProject();
  // The units the import needs for the chemical; the others it infers, with warnings.
  project.settings(QJsonObject{{"name", "Fluoridated"},
                               {"uniqueId", "0f1d2c3b-4a59-4687-9a1b-2c3d4e5f6a7b"},
                               {"projection", "EPSG:4326"},
                               {"units", QJsonObject{{"flow", "LPS"}, {"chemicalConcentration", "mg/L"}}}});
  project.table("reservoirs", {"id", "label", "coord_x", "coord_y", "head", "initial_quality"},
                {{qlonglong(1), "R1", 10.0, 50.0, 120.0, 1.0}});
  project.simulationSettings(QJsonObject{
      {"qualitySimulationType", "Chemical"},
      {"qualityChemicalName", "Fluoride"},
      {"timing", QJsonObject{{"duration", 7200}, {"hydraulicTimestep", 3600}, {"reportTimestep", 3600}}}});
  const QByteArray ejsdb = project.bytes();
  const struct {
    const char* file;
    QByteArray bytes;
    bool warns;
  } cases[] = {
      {"fluoride.inp", inp, false},
      {"fluoride.ejsdb", ejsdb,
       !velto::epanet_js::EpanetJsProjectImporter::importBytes(ejsdb).conversion.diagnostics.isEmpty()},
  };
  auto* analyses =
      window->toolBar()->findChild<velto::app::ComboCheckboxes*>(QStringLiteral("toolbarQualityAnalyses"));
  ASSERT_NE(analyses, nullptr);
  // The window starts with the bar's first selection.
  ASSERT_EQ(analyses->checkedTexts(),
            (QStringList{QStringLiteral("CHEMICAL"), QStringLiteral("AGE"), QStringLiteral("TRACE")}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = writeFixture(QString::fromLatin1(c.file), c.bytes);
    ASSERT_NO_FATAL_FAILURE(importIntoNewEmptyHead(path, 2));
    if (c.warns) {
      QMessageBox* warned = shownBox(QStringLiteral("Project imported with warnings"));
      ASSERT_NE(warned, nullptr);
      QTest::mouseClick(warned->button(QMessageBox::Ok), Qt::LeftButton);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !warned->isVisible(); }, 5000));
    }

    // The HEAD opened from its block, confirmed in the window's box.
    auto* open = page().findChild<QPushButton*>(QStringLiteral("projectsNetworkOverviewOpen"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->isVisible() && open->isEnabled(); }, 30000));
    QTest::mouseClick(open, Qt::LeftButton);
    QMessageBox* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (confirm = confirmationBox()) != nullptr; }, 30000));
    answer(confirm, true);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->draftEditing() && !window->networkOpenInProgress(); }, 60000));
    ASSERT_FALSE(window->draftBlocked());
    ASSERT_EQ(junctionCount(), 2);
    EXPECT_EQ(analyses->checkedTexts(), QStringList{QStringLiteral("CHEMICAL")});

    auto* run = window->toolBar()->findChild<QPushButton*>(QStringLiteral("toolbarSimulationRun"));
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->isEnabled(); }, 30000));
    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->simulation()->isRunning(); }, 60000));
    const auto timeline = window->networkModel()->simulationResultTimeline();
    ASSERT_TRUE(timeline.has_value());
    EXPECT_TRUE(timeline->status.success) << timeline->status.message.toStdString();
    const auto& quality = window->networkModel()->waterQualitySimulationResultTimelines();
    ASSERT_EQ(quality.size(), 1);
    EXPECT_EQ(quality.constFirst().analysis_type, velto::simulation::WaterQualityAnalysisType::Chemical);
    EXPECT_TRUE(quality.constFirst().status.success) << quality.constFirst().status.message.toStdString();
    ASSERT_GT(quality.constFirst().results.size(), 1);
    // The pipes start clean; by the end the nearest junction carries the reservoir's 1 mg/L.
    const auto highest = [&](qsizetype step) {
      double value = 0.0;
      for (const auto& junction : quality.constFirst().results.at(step).junctions) {
        value = std::max(value, junction.chemical_concentration_mg_per_l);
      }
      return value;
    };
    EXPECT_EQ(highest(0), 0.0);
    EXPECT_NEAR(highest(quality.constFirst().results.size() - 1), 1.0, 0.01);
    // The run's chemical is the file's, by its name.
    QStringList chemicals;
    for (const auto& options : window->networkModel()->simulationQualityRunOptions()) {
      if (options.analysis_type == velto::simulation::WaterQualityAnalysisType::Chemical) {
        chemicals << options.chemical_name;
      }
    }
    EXPECT_EQ(chemicals, QStringList{QStringLiteral("Fluoride")});

    // Private editing stopped, back to the Projects page for the next file.
    auto* stop = window->findChild<QPushButton*>(QStringLiteral("personalDraftStopEditing"));
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stop->isVisible() && stop->isEnabled(); }, 30000));
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->draftEditing(); }, 60000));
    openNavigationPage(QStringLiteral("Servers and projects"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->navigationPages()->currentWidget() == &page(); }, 5000));
  }
}

// A network over one of the database's limits, imported into an empty HEAD through its "Import
// network…": the network block names the limit and the network's size and says the HEAD was not
// changed (never that the import may have completed), and the HEAD stays empty. The INP texts are
// made here: a chain of junctions from one reservoir, with one pattern of `factors` multipliers.
TEST_F(MainWindowEpanetJsImportTest, ANetworkOverADraftsLimitsIsRefusedAndTheHeadStaysEmpty) {
  const auto chain = [](int junctions, int factors) {
    QByteArray text = "[TITLE]\nlarge\n\n[JUNCTIONS]\n";
    for (int i = 0; i < junctions; ++i) {
      text += "J" + QByteArray::number(i) + " 100 1\n";
    }
    text += "\n[RESERVOIRS]\nR1 150\n\n[PIPES]\n";
    for (int i = 0; i < junctions; ++i) {
      const QByteArray from = i == 0 ? QByteArray("R1") : "J" + QByteArray::number(i - 1);
      text += "P" + QByteArray::number(i) + " " + from + " J" + QByteArray::number(i) + " 100 300 100\n";
    }
    text += "\n[PATTERNS]\n";
    for (int i = 0; i < factors; i += 10) {
      text += "PAT 1 1 1 1 1 1 1 1 1 1\n";
    }
    return text + "\n[END]\n";
  };
  const struct {
    const char* file;
    QByteArray text;
    const char* refusal;  // the block's text, the network's size as its one number
    qint64 limit;         // which that number must exceed
  } cases[] = {
      // Over 20,000 entities, with their chunks and root: more records than a draft holds.
      {"many.inp", chain(10100, 10),
       "it needs (\\d+) records, a draft holds at most 20000\\. The HEAD was not changed\\.", 20000},
      // Three entities, but 700,000 multipliers make a model image larger than an import sends.
      {"heavy.inp", chain(1, 700000),
       "its model image is (\\d+) bytes, the limit 5242880 bytes\\. The HEAD was not changed\\.", 5242880},
  };
  QPushButton* import = nullptr;
  ASSERT_NO_FATAL_FAILURE(selectNewEmptyHead(import));
  auto* status = page().findChild<QLabel*>(QStringLiteral("projectsNetworkOverviewSummaryStatus"));
  ASSERT_NE(status, nullptr);
  auto* junctions = page().findChild<QLabel*>(QStringLiteral("projectsNetworkCount0"));
  ASSERT_NE(junctions, nullptr);
  const QString emptyCount = junctions->text();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = writeFixture(QString::fromLatin1(c.file), c.text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return import->isVisible() && import->isEnabled(); }, 30000));
    QTest::mouseClick(import, Qt::LeftButton);
    choosePath(path);
    const QRegularExpression refusal(QString::fromLatin1(c.refusal));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refusal.match(status->text()).hasMatch(); }, 120000))
        << status->text().toStdString();
    EXPECT_GT(refusal.match(status->text()).captured(1).toLongLong(), c.limit);
    EXPECT_FALSE(status->text().contains(QStringLiteral("may already have completed")));
    // Nothing was created for the HEAD: its block still counts an empty network.
    EXPECT_EQ(junctions->text(), emptyCount);
  }
}

// An import into an empty HEAD belongs to the HEAD the user chose: the HEAD's summary read again
// while the import waits (as a catalogue reload does on its own) neither drops it nor hides its
// outcome, here a network over a draft's size, which stays on the status line through the next
// summary. The HEAD's commands keep their places while the status line's texts change, and
// Cancel in the deletion's confirmation leaves the tool bar and the selection as they were.
TEST_F(MainWindowEpanetJsImportTest, AHeadImportOutlastsItsHeadsSummaryAndShowsItsOwnOutcome) {
  QByteArray text = "[TITLE]\nlarge\n\n[JUNCTIONS]\n";
  for (int i = 0; i < 10100; ++i) {
    text += "J" + QByteArray::number(i) + " 100 1\n";
  }
  text += "\n[RESERVOIRS]\nR1 150\n\n[PIPES]\n";
  for (int i = 0; i < 10100; ++i) {
    const QByteArray from = i == 0 ? QByteArray("R1") : "J" + QByteArray::number(i - 1);
    text += "P" + QByteArray::number(i) + " " + from + " J" + QByteArray::number(i) + " 100 300 100\n";
  }
  const QString path = writeFixture(QStringLiteral("many.inp"), text + "\n[END]\n");
  QPushButton* import = nullptr;
  ASSERT_NO_FATAL_FAILURE(selectNewEmptyHead(import));
  const QString head = page().currentSelectionId();
  auto* status = page().findChild<QLabel*>(QStringLiteral("projectsNetworkOverviewSummaryStatus"));
  auto* open = page().findChild<QPushButton*>(QStringLiteral("projectsNetworkOverviewOpen"));
  auto* remove = page().findChild<QPushButton*>(QStringLiteral("projectsRevisionOverviewDelete"));
  ASSERT_TRUE(status && open && remove);
  const auto places = [&] {
    return QList<QPoint>{open->mapTo(window.get(), QPoint()), import->mapTo(window.get(), QPoint()),
                         remove->mapTo(window.get(), QPoint())};
  };
  const QList<QPoint> before = places();
  const QString emptyStatus = status->text();

  const std::shared_ptr<ImportHold> hold = holdImports();
  QTest::mouseClick(import, Qt::LeftButton);
  choosePath(path);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hold->holding(); }, 10000));
  const auto readSummaryAgain = [&] {
    page().select(ProjectsWidget::Head, head);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return status->text() != QStringLiteral("Checking network…"); }, 30000));
  };
  ASSERT_NO_FATAL_FAILURE(readSummaryAgain());
  hold->release();

  const QRegularExpression refusal(QStringLiteral(
      "Imported network is too large for a draft: it needs \\d+ records, a draft holds at most 20000\\. The "
      "HEAD was not changed\\."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return refusal.match(status->text()).hasMatch(); }, 120000))
      << status->text().toStdString();
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    EXPECT_FALSE(box && box->isVisible()) << (box ? box->text().toStdString() : std::string());
  }
  // The next summary of the same HEAD keeps the import's word.
  ASSERT_NO_FATAL_FAILURE(readSummaryAgain());
  EXPECT_TRUE(refusal.match(status->text()).hasMatch()) << status->text().toStdString();
  EXPECT_NE(status->text(), emptyStatus);
  EXPECT_EQ(places(), before) << "the HEAD's commands moved with its status line";

  // Cancel in the deletion's confirmation changes nothing.
  auto* projectBox = window->findChild<QComboBox*>(QStringLiteral("toolbarProjectSelector"));
  auto* branchBox = window->findChild<QComboBox*>(QStringLiteral("toolbarBranchSelector"));
  ASSERT_TRUE(projectBox && branchBox);
  const QString project = projectBox->currentText();
  const QString branch = branchBox->currentText();
  ASSERT_FALSE(project.isEmpty()) << "the tool bar names the HEAD's project";
  ASSERT_EQ(branch, QStringLiteral("main"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return remove->isVisible() && remove->isEnabled(); }, 30000));
  QTest::mouseClick(remove, Qt::LeftButton);
  const QPointer<QMessageBox> confirm = shownBox(QStringLiteral("Delete entire branch"));
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm->button(QMessageBox::Cancel), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm || !confirm->isVisible(); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(projectBox->currentText(), project);
  EXPECT_EQ(branchBox->currentText(), branch);
  EXPECT_EQ(page().currentSelectionKind(), ProjectsWidget::Head);
  EXPECT_EQ(page().currentSelectionId(), head);
  EXPECT_EQ(places(), before);
}

}  // namespace
}  // namespace velto::app::test

int main(int argc, char** argv) {
  return runTestsOnTheDisplay(argc, argv);
}
