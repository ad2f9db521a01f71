/*
 * Drives a SimulationManager through its import and export paths and checks what reaches the
 * model, which signals fire and which message box is left open. File choosers and the thread start
 * are replaced through SimulationManagerServices, so the tests run without a user. Imports end on
 * the event loop, so a test waits for the pending flag, a signal or a box before it looks at the
 * model; exports are checked as soon as the call returns. Expected values come either from fixed
 * numbers or from running EpanetRunner or the project converter directly on the same input. Many
 * tests first load a one-junction network, so a junction count of 1 afterwards shows that the
 * model was not replaced.
 */
#include "epanet_js_fixture.h"
#include "settings_test_support.h"
#include "simulation_test_support.h"
#include "test_paths.h"

#include <velto/app/builtin_example_revisions.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/simulation_manager.h>
#include <velto/epanet_js/epanet_js_conversion.h>
#include <velto/simulation/epanet_runner.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <memory>

using namespace velto::app;
namespace test = velto::test;

namespace {

using namespace velto::simulation;

// Takes Qt resource paths such as ":/examples/..." as well as disk paths. It returns a value, so
// it cannot use ASSERT: a failed open is recorded as a test failure and the caller goes on with an
// empty array.
QByteArray readAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// The file is flushed and closed when the local QFile goes out of scope, so the full content is on
// disk before the caller starts an import or export. A failed ASSERT here leaves only this helper,
// not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Until the manager's import worker has ended and its result is handled.
void waitForImport(const velto::app::SimulationManager& manager) {
  // qWaitFor keeps processing events while it polls, which lets the worker's result be handled on
  // this thread; a plain sleep would not. It returns at once when nothing is pending and records a
  // failure after 60 seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.fileImportPending(); }, 60000));
}

// The private import slot, reached by name as the file chooser reaches it, to its end.
void importContent(velto::app::SimulationManager& manager, const QString& name, const QByteArray& bytes) {
  // invokeMethod finds the slot by its name and argument types at run time and returns false when
  // none matches, so renaming the slot or changing its parameters fails here and not at compile
  // time. The direct connection runs the slot before the call returns.
  ASSERT_TRUE(QMetaObject::invokeMethod(&manager, "importNetworkProjectContent", Qt::DirectConnection,
                                        Q_ARG(QString, name), Q_ARG(QByteArray, bytes)));
  waitForImport(manager);
}

// Filled by position in the tables below, so the field order matters: {92, 2, 3, 117, 2} means 92
// junctions, 2 reservoirs, 3 tanks, 117 pipes and 2 pumps. The defaulted comparison needs all five
// to be equal.
struct Counts {
  qsizetype junctions, reservoirs, tanks, pipes, pumps;
  bool operator==(const Counts&) const = default;
};

// Reduces a network to its element counts, so two networks compare equal here even if ids,
// positions or hydraulic values differ.
Counts countsOf(const velto::model::NetworkHydraulic& n) {
  return {n.nodes_junctions.size(), n.nodes_reservoirs.size(), n.nodes_tanks.size(), n.links_pipes.size(),
          n.links_pumps.size()};
}

// Common fixture for imports and, through ExportTest, exports. GoogleTest builds a new instance
// for each test, so the model, the manager's services and the scratch folder are not carried over
// from one test to the next.
class TransferTest : public ::testing::Test {
protected:
  // Runs before the members are destroyed, so a box left open by a test is closed while the
  // manager and its data still exist, and does not count in the next test's onlyBox.
  void TearDown() override { test::closeMessageBoxes(); }

  // The only open message box; a test failure when there is not exactly one.
  QMessageBox* onlyBox() {
    const QList<QMessageBox*> boxes = test::openMessageBoxes();
    // EXPECT and not ASSERT, because the function returns a pointer. With two boxes open the
    // failure is recorded and the first is returned; with none the result is null, so callers
    // check it before use.
    EXPECT_EQ(boxes.size(), 1);
    return boxes.isEmpty() ? nullptr : boxes.first();
  }

  // Declared before the manager because the manager is given its address: members are built in
  // this order and destroyed in reverse, so the model outlives the manager.
  HydraulicData data;
  velto::app::SimulationManager manager{&data};
  QTemporaryDir scratch;
};

// Reads each network twice, once directly with EpanetRunner and once through the manager, and
// takes the direct result as the expectation. A file the engine rejects is therefore a valid case,
// with its own checks, and no list of good and bad files has to be kept.
TEST_F(TransferTest, EverySharedNetworkImportsOrFailsWithoutTouchingTheModel) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const QDir shared(QString::fromStdString(test::sharedNetworksDir().string()));
  int imported = 0;
  // QDir name filters ignore case unless asked otherwise, so files ending in .INP are visited too.
  for (const QFileInfo& file : shared.entryInfoList({QStringLiteral("*.inp")}, QDir::Files, QDir::Name)) {
    SCOPED_TRACE(file.fileName().toStdString());
    const EpanetResultImport expected = EpanetRunner().importInp(file.filePath());
    // Reset on each pass: without it a failed import would leave the previous file's network in
    // place and the check for one junction could not tell whether the model was touched.
    data.replaceNetworkHydraulic(test::smallNetwork(), {});
    QSignalSpy importedSignal(&manager, &velto::app::SimulationManager::signalEpanetNetworkImported);
    importContent(manager, file.fileName(), readAll(file.filePath()));
    if (expected.status.success) {
      ++imported;
      EXPECT_EQ(importedSignal.count(), 1);
      // completeBaseName drops only the last suffix, so a file a.b.inp would have to give a
      // network named a.b.
      EXPECT_EQ(data.networkHydraulic().name, file.completeBaseName());
      EXPECT_EQ(countsOf(data.networkHydraulic()), countsOf(expected.network));
      // An import can succeed and still be incomplete. The network is then loaded all the same,
      // and one box gives the number of diagnostics; a complete import must open no box.
      if (!expected.complete) {
        QMessageBox* box = onlyBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Project imported with warnings"));
        EXPECT_EQ(box->text(),
                  QStringLiteral("The project was imported, but %1 import issue(s) were reported.")
                      .arg(expected.diagnostics.size()));
      } else {
        EXPECT_TRUE(test::openMessageBoxes().isEmpty());
      }
    } else {
      EXPECT_EQ(importedSignal.count(), 0);
      EXPECT_EQ(data.networkHydraulic().nodes_junctions.size(), 1);  // still the small network
      QMessageBox* box = onlyBox();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
      EXPECT_EQ(box->text(), QStringLiteral("The selected EPANET project could not be imported."));
      EXPECT_FALSE(box->detailedText().isEmpty());
    }
    // Closed within the loop, since onlyBox on the next pass would otherwise find this file's box
    // as well.
    test::closeMessageBoxes();
  }
  // Keeps the test from passing on an empty folder or on one where nearly all files fail, as the
  // loop alone would accept both.
  EXPECT_GE(imported, 30);
}

TEST_F(TransferTest, EveryMessageBoxIsWindowModalDeletedOnCloseAndNonBlocking) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  QWidget window;
  window.show();
  // The manager is given no parent widget here; the box is expected to take the active window as
  // its parent, which is checked below.
  QApplication::setActiveWindow(&window);
  importContent(manager, QStringLiteral("bad_syntax.inp"),
                readAll(QString::fromStdString(test::sharedNetwork("bad_syntax.inp").string())));
  // The call has returned while the box is still unanswered.
  QMessageBox* box = onlyBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(box->parentWidget(), &window);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
  // A QPointer turns null when its object is destroyed, so the deletion can be checked without
  // touching a dangling pointer.
  QPointer<QMessageBox> guard(box);
  box->close();
  // Delete-on-close only posts a deferred delete. No event loop runs between close() and the
  // check, so the event is delivered by hand; without this the box would still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  QApplication::setActiveWindow(nullptr);
}

TEST_F(TransferTest, BuiltInExamplesImportWithTheirContent) {
  struct Expected {
    QString fileName;
    Counts counts;
  };
  // In the order of the catalogue, because the loop below reads both by the same index. A new or
  // moved example needs the same change here.
  const Expected expected[] = {
      {QStringLiteral("NET3.INP"), {92, 2, 3, 117, 2}},
      {QStringLiteral("ky4.inp"), {959, 1, 4, 1156, 2}},
      {QStringLiteral("tutorial-eps.inp"), {6, 1, 1, 8, 1}},
      {QStringLiteral("tutorial-leakage.inp"), {6, 1, 1, 8, 1}},
      {QStringLiteral("4tanks.inp"), {5, 1, 4, 11, 0}},
  };
  const auto& examples = builtinExampleRevisions();
  // Must stay an ASSERT: the loop runs to the catalogue's size, and a sixth example would read
  // past the end of the expected array.
  ASSERT_EQ(examples.size(), 5);
  for (int i = 0; i < examples.size(); ++i) {
    SCOPED_TRACE(examples[i].fileName.toStdString());
    ASSERT_EQ(examples[i].fileName, expected[i].fileName);
    // Created anew for each example, so the count starts at 0 and exactly one signal is expected
    // per import.
    QSignalSpy imported(&manager, &velto::app::SimulationManager::signalEpanetNetworkImported);
    manager.importNetworkProjectResource(examples[i].resourcePath, examples[i].fileName);
    // Parsed on the import's worker, as a file is.
    EXPECT_TRUE(manager.fileImportPending());
    waitForImport(manager);
    EXPECT_EQ(imported.count(), 1);
    EXPECT_EQ(countsOf(data.networkHydraulic()), expected[i].counts);
    EXPECT_EQ(data.networkHydraulic().name, QFileInfo(examples[i].fileName).completeBaseName());
    test::closeMessageBoxes();
  }
  // The leakage variant carries leakage on all eight pipes; 4 tanks keeps its geographic place.
  manager.importNetworkProjectResource(QStringLiteral(":/examples/epanet/tutorial-leakage.inp"),
                                       QStringLiteral("tutorial-leakage.inp"));
  waitForImport(manager);
  for (const auto& pipe : data.networkHydraulic().links_pipes) {
    EXPECT_GT(pipe.leak_area_mm2_per_100m, 0.0) << pipe.id.toStdString();
  }
  const QByteArray fourTanks = readAll(QStringLiteral(":/examples/epanet/4tanks.inp"));
  EXPECT_TRUE(fourTanks.contains("__VELTO_NO_DEFAULT"));
}

TEST_F(TransferTest, TheCatalogueIsBuiltOnceWithUniqueReadableResources) {
  const auto& first = builtinExampleRevisions();
  // Compares addresses, not contents: a second call must give back the same object, which is what
  // shows that the list is not built again.
  EXPECT_EQ(&first, &builtinExampleRevisions());
  QStringList paths;
  for (const auto& example : first) {
    EXPECT_FALSE(paths.contains(example.resourcePath));
    paths << example.resourcePath;
    const QByteArray bytes = readAll(example.resourcePath);
    EXPECT_TRUE(bytes.contains("[JUNCTIONS]")) << example.resourcePath.toStdString();
    // Trimmed first, so line breaks after the closing [END] are accepted.
    EXPECT_TRUE(bytes.trimmed().endsWith("[END]")) << example.resourcePath.toStdString();
  }
  EXPECT_EQ(first.first().title, QStringLiteral("NET3"));
  EXPECT_EQ(first.last().title, QStringLiteral("VELTO 4 Tanks"));
}

TEST_F(TransferTest, AMissingExampleIsReported) {
  manager.importNetworkProjectResource(QStringLiteral(":/examples/epanet/missing.inp"),
                                       QStringLiteral("missing.inp"));
  // No wait comes before this: a resource that cannot be opened has to be reported before the call
  // returns.
  QMessageBox* box = onlyBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Example project failed"));
  EXPECT_EQ(box->text(), QStringLiteral("Could not open the bundled example revision: missing.inp"));
}

// For the head the converted network is handed on with the project's name as its title and its
// analyses beside it, the model stays, and the warnings are shown as for the model's import; the
// display units are not offered.
TEST_F(TransferTest, AnEpanetJsImportForTheHeadHandsTheNetworkOnAndShowsItsWarnings) {
  // Gives the model one junction, while the converted project has two, so the checks at the end
  // can tell an untouched model from a replaced one.
  data.replaceNetworkHydraulic(test::smallNetwork(), {});
  velto::test::EpanetJsFixture project = velto::test::smallEpanetJsProject();
  project.settings(QJsonObject{{"units", QJsonObject{{"flow", "LPS"}}}});  // warnings
  const QByteArray bytes = project.bytes();
  const QString path = scratch.filePath(QStringLiteral("head.ejsdb"));
  writeFile(path, bytes);
  velto::app::SimulationManagerServices services;
  services.chooseImportFile = [&](QWidget*, const QString&, std::function<void(const QString&)> done) {
    done(path);
  };
  manager.setServices(services);
  QSignalSpy head(&manager, &velto::app::SimulationManager::signalPrivateHeadNetworkImported);
  QSignalSpy model(&manager, &velto::app::SimulationManager::signalEpanetNetworkImported);
  // Starts at -1, a size no list can have, so a slot that never ran is not mistaken for an import
  // without quality runs.
  qsizetype runsBeside = -1;
  // The runs are read inside the signal because that is when they are available; after the import
  // has ended the manager's list is expected to be empty again.
  QObject::connect(&manager, &velto::app::SimulationManager::signalPrivateHeadNetworkImported, &manager,
                   [&] { runsBeside = manager.importedHeadQualityRuns().size(); });
  manager.importNetworkProjectForHead();
  EXPECT_EQ(head.count(), 0) << "deferred until the busy dialog has painted";
  ASSERT_TRUE(QTest::qWaitFor([&] { return head.count() == 1; }, 10000));
  // The first index picks the emission, the second its argument, which the spy stores as a
  // QVariant.
  const auto handed = head.at(0).at(0).value<velto::model::NetworkHydraulic>();
  EXPECT_EQ(handed.nodes_junctions.size(), 2);
  EXPECT_EQ(handed.title_line_1, handed.name);
  EXPECT_FALSE(handed.name.isEmpty());
  // The expected number comes from converting the same bytes directly, so the test does not depend
  // on how many quality runs the fixture holds.
  EXPECT_EQ(
      runsBeside,
      velto::epanet_js::EpanetJsProjectImporter::importBytes(bytes).conversion.qualityRunOptions.size());
  EXPECT_TRUE(manager.importedHeadQualityRuns().isEmpty());
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(data.networkHydraulic().nodes_junctions.size(), 1);
  // Gives late windows 100 ms of event processing to appear. Without it, the absence of the unit
  // offer could be confirmed merely because it had not been shown yet.
  QTest::qWait(100);
  const QList<QMessageBox*> boxes = test::openMessageBoxes();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.first()->windowTitle(), QStringLiteral("Project imported with warnings"));
  // topLevelWidgets also lists hidden windows, so the name alone is not enough and visibility is
  // tested too.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(widget->objectName() == QLatin1String("epanetJsUnitSystemOffer") && widget->isVisible());
  }
}

TEST_F(TransferTest, TheHeadImportHandsTheNetworkOnAndACancelledChoiceClearsTheMode) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  data.replaceNetworkHydraulic(test::smallNetwork(), {});
  const QString net1 = QString::fromStdString(test::sharedNetwork("Net1.inp").string());
  QString chosen = net1;
  velto::app::SimulationManagerServices services;
  // Captures the path variable by reference, so changing it later alters what the same chooser
  // returns on the next call.
  services.chooseImportFile = [&](QWidget*, const QString& filter, std::function<void(const QString&)> done) {
    EXPECT_EQ(filter, QStringLiteral("Water network projects (*.inp *.ejsdb)"));
    done(chosen);
  };
  manager.setServices(services);
  QSignalSpy head(&manager, &velto::app::SimulationManager::signalPrivateHeadNetworkImported);
  QSignalSpy model(&manager, &velto::app::SimulationManager::signalEpanetNetworkImported);

  // With capture on, importNetworkProject is refused, as
  // PrivateDraftEditingRefusesEveryReplacement shows. The head import leaves the model alone and
  // has to go through.
  data.setLogicalEditCaptureEnabled(true);  // the head import is not refused
  manager.importNetworkProjectForHead();
  // The count is tested first because wait() needs a further emission: if the signal had already
  // fired, waiting alone would run into the 10-second limit.
  ASSERT_TRUE(head.count() == 1 || head.wait(10000));
  data.setLogicalEditCaptureEnabled(false);
  EXPECT_EQ(head.at(0).at(0).value<velto::model::NetworkHydraulic>().nodes_junctions.size(), 9);
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(data.networkHydraulic().nodes_junctions.size(), 1);

  // An empty path is how the chooser reports a cancelled choice.
  chosen.clear();
  manager.importNetworkProjectForHead();  // cancelled
  // Shows that the cancelled call left no head mode behind. If it had, this network would go out
  // through the head signal; instead the head count stays at 1, the model signal fires once and
  // the model goes from 1 junction to the 9 of Net1.
  importContent(manager, QStringLiteral("Net1.inp"), readAll(net1));
  EXPECT_EQ(head.count(), 1);
  EXPECT_EQ(model.count(), 1);
  EXPECT_EQ(data.networkHydraulic().nodes_junctions.size(), 9);
}

// The file chooser calls back while it is the active window and is deleted as it closes: the
// refusal of a HEAD import (a control naming no link) is still shown over the main window with the
// reader's error code and line, and nothing is handed on or replaced.
TEST_F(TransferTest, ARefusedHeadImportIsShownAfterTheChooserClosed) {
  data.replaceNetworkHydraulic(test::smallNetwork(), {});
  QMainWindow window;
  window.show();
  const QByteArray refused =
      "[JUNCTIONS]\n J1 10 5\n[RESERVOIRS]\n R1 50\n[PIPES]\n P1 R1 J1 100 200 100\n"
      "[CONTROLS]\n Pump ~@Pump-1 Open IF Junction J1 below 90.75\n[END]\n";
  const QString path = scratch.filePath(QStringLiteral("wntr.inp"));
  writeFile(path, refused);
  velto::app::SimulationManagerServices services;
  services.chooseImportFile = [&](QWidget*, const QString&, std::function<void(const QString&)> done) {
    auto* chooser = new QDialog(&window);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->show();
    QApplication::setActiveWindow(chooser);
    // Called before close(), so the import starts while the chooser is still the active window.
    done(path);
    chooser->close();
  };
  manager.setServices(services);
  QSignalSpy head(&manager, &velto::app::SimulationManager::signalPrivateHeadNetworkImported);
  manager.importNetworkProjectForHead();
  // Really destroys the chooser before the box is looked for. Qt deletes child widgets with their
  // parent, so a box parented to the chooser would be lost, and the parent check below requires
  // the main window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(QTest::qWaitFor([] { return !test::openMessageBoxes().isEmpty(); }, 10000));
  QMessageBox* box = onlyBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("EPANET import failed"));
  EXPECT_EQ(box->parentWidget(), &window);
  EXPECT_EQ(box->text(),
            QStringLiteral("The selected EPANET network wntr.inp could not be imported: Error 204: "
                           "undefined link ~@Pump-1 at line 8 of [CONTROLS] section:"));
  EXPECT_TRUE(box->detailedText().contains(QStringLiteral("Error 204: undefined link ~@Pump-1 at line 8")))
      << box->detailedText().toStdString();
  EXPECT_EQ(head.count(), 0);
  EXPECT_EQ(data.networkHydraulic().nodes_junctions.size(), 1);
}

TEST_F(TransferTest, PrivateDraftEditingRefusesEveryReplacement) {
  data.replaceNetworkHydraulic(test::smallNetwork(), {});
  data.setLogicalEditCaptureEnabled(true);
  bool chooserOpened = false;
  velto::app::SimulationManagerServices services;
  // Records only that it was reached and never calls back: the refusal must come before the user
  // is asked for a file.
  services.chooseImportFile = [&](QWidget*, const QString&, std::function<void(const QString&)>) {
    chooserOpened = true;
  };
  manager.setServices(services);
  manager.importNetworkProject();
  EXPECT_FALSE(chooserOpened);
  QMessageBox* box = onlyBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Private draft editing active"));
  // Closes the first refusal so that the one from the example import is again the only box.
  test::closeMessageBoxes();

  QSignalSpy imported(&manager, &velto::app::SimulationManager::signalEpanetNetworkImported);
  manager.importNetworkProjectResource(QStringLiteral(":/examples/epanet/4tanks.inp"),
                                       QStringLiteral("4tanks.inp"));
  EXPECT_EQ(imported.count(), 0);
  EXPECT_EQ(data.networkHydraulic().nodes_junctions.size(), 1);
  EXPECT_EQ(onlyBox()->windowTitle(), QStringLiteral("Private draft editing active"));
}

// A worker the system refuses to start (as `QThread::start` leaves it when no thread can be made:
// neither running nor finished) is a failed import with its reason, and the next import works.
TEST_F(TransferTest, AnImportWhoseThreadCannotStartFailsWithItsReasonAndTheNextOneWorks) {
  // Shared with the injected start function, so the test can lift the refusal later without
  // setting new services on the manager.
  auto refuse = std::make_shared<bool>(true);
  velto::app::SimulationManagerServices services;
  services.startThread = test::threadStartRefusedWhile(refuse);
  manager.setServices(services);
  data.replaceNetworkHydraulic(test::smallNetwork(), {});
  QSignalSpy imported(&manager, &velto::app::SimulationManager::signalEpanetNetworkImported);
  const QByteArray bytes = readAll(QStringLiteral(":/examples/epanet/4tanks.inp"));
  // Its wait also covers the refused start: a thread that never runs sends no finished signal, so
  // the manager must clear the pending state in another way or the helper times out.
  importContent(manager, QStringLiteral("4tanks.inp"), bytes);
  EXPECT_FALSE(manager.fileImportPending());
  EXPECT_EQ(imported.count(), 0);
  EXPECT_EQ(data.networkHydraulic().nodes_junctions.size(), 1);
  const QWidgetList shown = QApplication::topLevelWidgets();
  EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](QWidget* w) {
    return w->isVisible() && qobject_cast<QProgressDialog*>(w);
  })) << "the busy dialog stayed";
  QMessageBox* box = onlyBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("EPANET import failed"));
  EXPECT_EQ(box->text(),
            QStringLiteral("The import could not start. The system refused a new thread (too little "
                           "memory, or too many threads). Close other programs or free memory, "
                           "then try again."));
  test::closeMessageBoxes();

  *refuse = false;
  // Same manager and same bytes as the refused attempt, so success here shows that the failure
  // left nothing behind that blocks another import.
  importContent(manager, QStringLiteral("4tanks.inp"), bytes);
  EXPECT_EQ(imported.count(), 1);
  EXPECT_EQ(data.networkHydraulic().nodes_tanks.size(), 4);
}

// Inherits the model, manager, scratch folder and box clean-up, and starts each test with the
// small network as the thing to export.
class ExportTest : public TransferTest {
protected:
  void SetUp() override { data.replaceNetworkHydraulic(test::smallNetwork(), {}); }
  // The export chooser returns its path directly, unlike the import chooser, which calls back. An
  // empty path stands for a cancelled choice. The manager's services are replaced as a whole, so
  // services set earlier in a test do not survive this call.
  void exportTo(const QString& path) {
    velto::app::SimulationManagerServices services;
    services.chooseExportFile = [path](QWidget*, const QString&) { return path; };
    manager.setServices(services);
    manager.exportEpanetNetwork();
  }
};

TEST_F(ExportTest, WritesAnInputFileThatReadsBack) {
  const QString path = scratch.filePath(QStringLiteral("MODEL.INP"));
  exportTo(path);
  EXPECT_TRUE(test::openMessageBoxes().isEmpty());
  // Read back with EpanetRunner and not through the manager, which would replace the model that
  // the result is compared with.
  const EpanetResultImport back = EpanetRunner().importInp(path);
  ASSERT_TRUE(back.status.success);
  EXPECT_EQ(countsOf(back.network), countsOf(data.networkHydraulic()));
  // Listing the whole folder checks two things: the upper-case name is kept as chosen, and no
  // temporary file is left beside it.
  EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), QStringList{QStringLiteral("MODEL.INP")});
}

TEST_F(ExportTest, OtherFormatsAreRefused) {
  // The last name is the bare word inp without a dot. It has no suffix, so it must be refused
  // although it ends in the right letters.
  for (const QString& name :
       {QStringLiteral("model.ejsdb"), QStringLiteral("model.txt"), QStringLiteral("inp")}) {
    SCOPED_TRACE(name.toStdString());
    exportTo(scratch.filePath(name));
    QMessageBox* box = onlyBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Unsupported EPANET export format"));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath(name)));
    test::closeMessageBoxes();
  }
  exportTo(QString());  // cancelled: nothing at all
  EXPECT_TRUE(test::openMessageBoxes().isEmpty());
}

TEST_F(ExportTest, TwoStoredQualityConfigurationsFailWithTheEnginesMessage) {
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  WaterQualitySolverOptions chlorine;
  chlorine.analysis_type = WaterQualityAnalysisType::Chemical;
  chlorine.chemical_name = QStringLiteral("Chlorine");
  // Stores two analyses, water age and chlorine, in one model; the export must fail with the
  // message that only one is possible.
  data.replaceNetworkHydraulic(test::smallNetwork(), {age, chlorine});
  const QString path = scratch.filePath(QStringLiteral("network.inp"));
  // Puts a file at the target first, so the test can show that a failed export leaves the earlier
  // content in place.
  writeFile(path, "existing content\n");
  // Has to exist before the export runs, as the warning is logged during that call.
  test::LogCapture log;
  exportTo(path);
  QMessageBox* box = onlyBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("EPANET export failed"));
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_TRUE(box->text().contains(QStringLiteral("only one water-quality analysis")));
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("EPANET INP export failed:")));
  EXPECT_EQ(readAll(path), QByteArray("existing content\n"));
}

// A target that cannot be written leaves what is there as it was: a read-only folder (not for root,
// who may write anywhere) and a folder in place of the file (also for root).
TEST_F(ExportTest, AnUnwritableTargetLeavesTheExistingFileByteIdentical) {
  const QByteArray original("[TITLE]\noriginal\n");
  const QString lockedDir = scratch.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(lockedDir));
  const QString lockedFile = lockedDir + QStringLiteral("/network.inp");
  writeFile(lockedFile, original);
  if (geteuid() != 0) {
    // Only the folder loses write permission; network.inp keeps its own. Overwriting that file in
    // place would still be permitted, so the expected failure depends on the export creating a new
    // entry in the folder. The execute bit stays so that the file can still be reached.
    ASSERT_TRUE(QFile::setPermissions(lockedDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    exportTo(lockedFile);
    // Restored before the assertions, because a failed ASSERT leaves the test at once and the
    // scratch folder could not then be cleaned up.
    QFile::setPermissions(lockedDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QMessageBox* box = onlyBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("EPANET export failed"));
    EXPECT_EQ(readAll(lockedFile), original);
    test::closeMessageBoxes();
  }
  // A folder named like the target, holding the existing file.
  ASSERT_TRUE(QDir().rename(lockedDir, lockedDir + QStringLiteral(".inp")));
  // The target ends in .inp, so it is not turned away as an unsupported format; it fails because a
  // folder holds that name.
  exportTo(lockedDir + QStringLiteral(".inp"));
  QMessageBox* box = onlyBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("EPANET export failed"));
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  // The rename took the file along, so the original bytes are now looked for inside locked.inp.
  EXPECT_EQ(readAll(lockedDir + QStringLiteral(".inp/network.inp")), original);
  EXPECT_TRUE(QFileInfo(lockedDir + QStringLiteral(".inp")).isDir());
}

}  // namespace
