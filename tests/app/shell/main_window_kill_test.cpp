// The real main window bound to a private draft, in a child process that edits the network as a
// user does (typing elevations and latitudes in the inspector, placing junctions in the editor)
// and is killed with SIGKILL at seeded moments. Each child opens the branch from the Projects page
// again, with the program's own data folder, and so reopens the draft its killed predecessor left:
// every edit the window accepted is in the draft exactly once and in order, at most the one edit
// in flight at the kill follows them, and the reopened window's model is the draft. The child is
// this test program run again, told by the environment to play its part.

#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_preview_data.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/app/widgets/tab_hydraulic_libraries_widget.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_mode_tool_panel.h>
#include <velto/map/map_model.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>
#include <velto/model/model_codec.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/units/unit_profile_manager.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fault_proxy.h"
#include "main_window_map_test_support.h"
#include "test_paths.h"
#include "working_copy_test_support.h"

extern char** environ;

namespace velto::app::test {
namespace {

using Codec = model::ModelCodec<model::NetworkHydraulic>;

constexpr char kOrderVariable[] = "VELTO_MAIN_WINDOW_KILL_ORDER";
constexpr char kReportVariable[] = "VELTO_MAIN_WINDOW_KILL_REPORT_FD";
constexpr int kJunctions = 6;
constexpr int kEditsPerChild = 30;

// What a child needs: the personal database, the branch and its draft, the program's data folder
// (the same for every child, as for every start of the program), the frames and junctions the
// draft held before the first child (they are not the children's edits), its edits and the seed of
// its pauses.
struct ChildOrder {
  PersonalRepositoryTarget target;
  QString projectId;
  QString branchId;
  QString draftId;
  QString networkId;
  QString dataHome;  // the program's data folder: its edit queues and built-in database
  int preparedFrames = 0;
  QList<QUuid> junctions;  // those the draft began with, ordered by UUID
  int edits = 0;
  quint32 seed = 0;
  // What the child does: edit a draft until killed, open an empty HEAD's network until killed, or
  // (a restart after such a kill) import a network into that HEAD and open it.
  enum Mode : qint32 { Edit, OpenEmpty, ImportAndOpen } mode = Edit;
};

void writeOrder(const QString& path, const ChildOrder& order) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QDataStream out(&file);
  out << order.target.profile.endpoint << order.target.profile.repositoryId << order.projectId
      << order.branchId << order.draftId << order.networkId << order.dataHome << qint32(order.preparedFrames)
      << order.junctions << qint32(order.edits) << order.seed << qint32(order.mode);
}

bool readOrder(const QString& path, ChildOrder& order) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  QDataStream in(&file);
  qint32 prepared = 0;
  qint32 edits = 0;
  qint32 mode = 0;
  in >> order.target.profile.endpoint >> order.target.profile.repositoryId >> order.projectId >>
      order.branchId >> order.draftId >> order.networkId >> order.dataHome >> prepared >> order.junctions >>
      edits >> order.seed >> mode;
  order.preparedFrames = prepared;
  order.edits = edits;
  order.mode = ChildOrder::Mode(mode);
  return in.status() == QDataStream::Ok;
}

// The k-th edit of the draft's whole life, the same in every process: one of the junctions the
// draft began with (by its place among them ordered by UUID) gets a new total elevation in the
// inspector or is moved there to a new latitude, or a new junction is placed in the editor at a
// spot of its own. Every k gives a value no other k gives, so each edit changes the model.
struct PlannedEdit {
  enum Kind { Elevation, Latitude, Placement, Pattern } kind = Elevation;
  int junction = 0;
  double value = 0.0;
  QString text;
  double viewLongitude = 0.0;  // of the editor's view for a placement, far from the other junctions
  QPoint spot;                 // on the editor's canvas
};

PlannedEdit plannedEdit(int k) {
  std::mt19937 random(7919u * unsigned(k) + 13u);
  PlannedEdit edit;
  edit.kind = PlannedEdit::Kind(random() % 3);
  // Every fifth edit saves a new time pattern on the Hydraulic Libraries page.
  if (k % 5 == 4) {
    edit.kind = PlannedEdit::Pattern;
  }
  edit.junction = int(random() % kJunctions);
  edit.value = edit.kind == PlannedEdit::Latitude ? 47.0 + 0.001 * (k + 1) : 100.0 + 0.5 * k;
  edit.text = QString::number(edit.value, 'f', edit.kind == PlannedEdit::Latitude ? 3 : 1);
  // 384 spots on one view (the canvas is about 600 by 800 pixels), then the next view.
  edit.viewLongitude = 20.0 + 0.05 * (k / 384);
  edit.spot = QPoint(40 + 30 * (k % 16), 40 + 30 * ((k / 16) % 24));
  return edit;
}

std::vector<model::HydraulicNodeJunction> junctionsByUuid(const model::NetworkHydraulic& network) {
  std::vector<model::HydraulicNodeJunction> junctions(network.nodes_junctions.begin(),
                                                      network.nodes_junctions.end());
  std::sort(junctions.begin(), junctions.end(),
            [](const auto& a, const auto& b) { return a.uuid.toString() < b.uuid.toString(); });
  return junctions;
}

QByteArray imageHash(const model::NetworkHydraulic& network) {
  return QCryptographicHash::hash(Codec::encode(network), QCryptographicHash::Sha256).toHex();
}

// ---- The child's part ----

// One line to the parent; a line is far below PIPE_BUF, so it arrives whole or not at all.
void report(int fd, const QByteArray& line) {
  const QByteArray whole = line + '\n';
  (void)!::write(fd, whole.constData(), size_t(whole.size()));
}

[[noreturn]] void fail(int fd, const QString& why) {
  report(fd, "X " + why.toUtf8().replace('\n', ' '));
  ::_exit(7);
}

void typeInto(QWidget* widget, const QString& text) {
  widget->setFocus();
  QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(widget, text);
  QTest::keyClick(widget, Qt::Key_Return);
}

void hover(QWidget* canvas, QPoint point) {
  QMouseEvent event(QEvent::MouseMove, QPointF(point), QPointF(canvas->mapToGlobal(point)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &event);
}

// The branch's HEAD selected on the Projects page as a user does.
void selectOnProjectsPage(velto::app::MainWindow& window, const ChildOrder& order, int fd) {
  ProjectsWidget& page = *window.projectsPage();
  const QString repositoryId = order.target.profile.repositoryId;
  const QString projectKey = previewProjectKey(repositoryId, order.projectId);
  const QString branchKey = previewBranchKey(projectKey, order.branchId);
  page.loadSource(repositoryId);
  const bool listed = QTest::qWaitFor(
      [&] {
        const ProjectPreviewData* project = findPreviewProject(page.projectPreviews(), projectKey);
        return project != nullptr && findPreviewBranch(*project, branchKey) != nullptr;
      },
      60000);
  if (!listed || !QTest::qWaitFor(
                     [&] {
                       page.select(ProjectsWidget::Head, branchKey);
                       return page.currentSelectionKind() == ProjectsWidget::Head &&
                              page.currentSelectionId() == branchKey;
                     },
                     60000)) {
    fail(fd, QStringLiteral("the branch is not on the Projects page"));
  }
}

// The selected HEAD opened as a user does: Open, and the window's box answered; the page prepares
// the branch's draft and hands it to the window.
void openSelectedHead(velto::app::MainWindow& window, int fd) {
  ProjectsWidget& page = *window.projectsPage();
  auto* open = page.findChild<QPushButton*>(QStringLiteral("projectsNetworkOverviewOpen"));
  if (open == nullptr || !QTest::qWaitFor([&] { return open->isEnabled(); }, 60000)) {
    fail(fd, QStringLiteral("no Open button"));
  }
  QTest::mouseClick(open, Qt::LeftButton);
  QMessageBox* box = nullptr;
  for (QMessageBox* shown : window.findChildren<QMessageBox*>(QStringLiteral("openHydraulicNetworkBox"))) {
    box = shown->isVisible() ? shown : box;
  }
  QAbstractButton* confirm = nullptr;
  for (QAbstractButton* button : box != nullptr ? box->buttons() : QList<QAbstractButton*>()) {
    confirm = box->buttonRole(button) == QMessageBox::AcceptRole ? button : confirm;
  }
  if (confirm == nullptr) {
    fail(fd, QStringLiteral("no box to confirm the open"));
  }
  QTest::mouseClick(confirm, Qt::LeftButton);
}

void openFromProjectsPage(velto::app::MainWindow& window, const ChildOrder& order, int fd) {
  selectOnProjectsPage(window, order, fd);
  openSelectedHead(window, fd);
}

// The ID and multipliers of the pattern the k-th edit saves.
QString killTestPatternId(int k) {
  return QStringLiteral("K%1").arg(k);
}
QList<double> killTestPatternMultipliers(int k) {
  return {1.0, 0.5 + 0.001 * k, 1.5};
}

// Clicks the navigation bar's entries until the page is shown.
void showKillTestPage(velto::app::MainWindow& window, QWidget* page) {
  velto::app::MainNavigationWidget* pages = window.navigationPages();
  auto* bar = pages->findChild<velto::app::MainNavigationBar*>();
  for (int position = 0; bar != nullptr && position < bar->itemCount() && pages->currentWidget() != page;
       ++position) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(position).center());
  }
  QCoreApplication::processEvents();
}

// The child's order when this program runs as a child in `mode`; nullopt (the test skips) when it
// does not. The program is set up as every child's start sets it up.
std::optional<ChildOrder> childOrder(ChildOrder::Mode mode, int& fd) {
  const QString orderPath = qEnvironmentVariable(kOrderVariable);
  if (orderPath.isEmpty()) {
    return std::nullopt;
  }
  fd = qEnvironmentVariableIntValue(kReportVariable);
  ChildOrder order;
  if (!readOrder(orderPath, order)) {
    fail(fd, QStringLiteral("no order"));
  }
  if (order.mode != mode) {
    return std::nullopt;
  }
  QLocale::setDefault(QLocale::c());
  velto::units::UnitPresentationContext& units = velto::units::UnitProfileManager::instance().context;
  units.units = QJsonObject{{"elevation", "m"}, {"length", "m"}, {"hydraulic_head", "m"}};
  ++units.revision;
  units.callListeners();

  // The program's own services find the draft's database and edit queue: the personal database's
  // profile in the GUI store and the data folder that every child shares.
  qputenv("XDG_DATA_HOME", order.dataHome.toLocal8Bit());
  ProjectServerProfile personal;
  personal.repositoryId = order.target.profile.repositoryId;
  personal.name = QStringLiteral("Personal");
  personal.endpoint = order.target.profile.endpoint;
  personal.authMode = QStringLiteral("None");
  personal.personal = true;
  if (!saveProjectServerProfiles(QList<ProjectServerProfile>{personal})) {
    fail(fd, QStringLiteral("the personal database was not stored"));
  }
  return order;
}

// Reports R (reopened: the model's image hash and the draft's saved event count) once edits are
// captured with nothing pending, and waits for the parent's word (a file beside the order); then
// reports T before and A after each edit the window accepted (handed to the session, which staged
// it durably), then C as it closes the draft and D once it is closed; X on any doubt.
TEST(MainWindowKillChild, EditsAsAUserDoesUntilKilled) {
  int fd = -1;
  const std::optional<ChildOrder> ordered = childOrder(ChildOrder::Edit, fd);
  if (!ordered) {
    GTEST_SKIP() << "run only as the kill test's child";
  }
  const ChildOrder& order = *ordered;
  const QString orderPath = qEnvironmentVariable(kOrderVariable);

  velto::app::MainWindow window;
  window.setMessageSeam([fd](QMessageBox::Icon, const QString& title, const QString& text) {
    fail(fd, title + QStringLiteral(": ") + text);
  });
  HydraulicData& model = *window.networkModel();
  PersonalDraftEditSession& session = *window.draftSession();

  // Connected after the window's own hand-off, so it runs once the window has handed the frame to
  // the session: an edit counts as accepted when the session staged it durably (it is among its
  // pending or saved events) and the window's proof that followed did not block.
  int attempt = -1;
  int accepted = -1;
  QObject::connect(&model, &HydraulicData::signalLogicalEditRecorded, &window, [&](const QByteArray& frame) {
    if (window.draftBlocked() || attempt < 0 ||
        !(session.pendingHistoryEvents().contains(frame) || session.savedHistoryEvents().contains(frame))) {
      return;
    }
    accepted = attempt;
    report(fd, "A " + QByteArray::number(attempt) + ' ' + transactionText(frame).toLatin1());
  });

  window.resize(1280, 900);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    fail(fd, QStringLiteral("window not shown"));
  }
  openFromProjectsPage(window, order, fd);
  const auto idle = [&] { return model.logicalEditCaptureEnabled() && session.pendingCount() == 0; };
  if (!QTest::qWaitFor([&] { return idle() || window.draftBlocked(); }, 60000) || window.draftBlocked()) {
    fail(fd, QStringLiteral("the draft did not reopen for editing"));
  }
  const int saved = int(session.savedHistoryEvents().size());
  report(fd, "R " + imageHash(model.networkHydraulic()) + ' ' + QByteArray::number(saved));
  // The parent reads the draft meanwhile; edits wait for its word.
  if (!QTest::qWaitFor([&] { return QFile::exists(orderPath + QStringLiteral(".go")); }, 60000)) {
    fail(fd, QStringLiteral("no word to edit"));
  }

  // The window leaves the editor while it verifies the History position: back to it as a user
  // does, on the monitor's mode selector.
  if (window.mapWorkspacePage()->currentMode() != velto::app::MainWindow::DistributionEditor) {
    auto* modes = window.monitorContainer()->toolPanel()->modeSelector()->findChild<QTabBar*>();
    if (modes != nullptr) {
      QTest::mouseClick(modes, Qt::LeftButton, {},
                        modes->tabRect(velto::app::MainWindow::DistributionEditor).center());
    }
  }
  if (window.mapWorkspacePage()->currentMode() != velto::app::MainWindow::DistributionEditor) {
    fail(fd, QStringLiteral("the editor is not shown"));
  }
  map::MapCanvasWidget* canvas = window.editorContainer()->canvas();
  QRadioButton* junctionTool = nullptr;
  for (QRadioButton* button : window.findChildren<QRadioButton*>()) {
    junctionTool = button->text().endsWith(QStringLiteral("] Junction")) ? button : junctionTool;
  }
  if (junctionTool == nullptr || !junctionTool->isVisible()) {
    fail(fd, QStringLiteral("no Junction tool in the editor"));
  }
  std::mt19937 random(order.seed);
  const int first = saved - order.preparedFrames;
  for (int k = first; k < first + order.edits; ++k) {
    const PlannedEdit edit = plannedEdit(k);
    report(fd, "T " + QByteArray::number(k));
    attempt = k;
    if (edit.kind == PlannedEdit::Pattern) {
      // On the Hydraulic Libraries page: Time patterns, + Add, an ID and its multipliers, Save;
      // then back to the map.
      auto* libraries = window.findChild<HydraulicLibrariesWidget*>();
      showKillTestPage(window, libraries);
      auto* collection = libraries->findChild<QComboBox*>(QStringLiteral("hydraulicLibraryCollection"));
      collection->setFocus();
      while (collection->currentIndex() < HydraulicLibrariesWidget::TimePatterns) {
        QTest::keyClick(collection, Qt::Key_Down);
      }
      bool typed = false;
      QTimer::singleShot(0, &window, [&typed, k] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
          return;
        }
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("hydraulicLibraryItemId")),
                         killTestPatternId(k));
        auto* data = dialog->findChild<QPlainTextEdit*>(QStringLiteral("hydraulicLibraryItemData"));
        const QList<double> values = killTestPatternMultipliers(k);
        for (qsizetype i = 0; i < values.size(); ++i) {
          if (i > 0) {
            QTest::keyClick(data, Qt::Key_Return);
          }
          QTest::keyClicks(data, QString::number(values[i], 'g', 17));
        }
        typed = true;
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save),
                          Qt::LeftButton);
      });
      QTest::mouseClick(libraries->findChild<QPushButton*>(QStringLiteral("hydraulicLibraryAdd")),
                        Qt::LeftButton);
      if (!typed) {
        fail(fd, QStringLiteral("no pattern dialog for edit %1").arg(k));
      }
      showKillTestPage(window, window.mapWorkspacePage());
    } else if (edit.kind == PlannedEdit::Placement) {
      // New junctions are placed far from those the draft began with.
      window.mapViewModel()->setView(edit.viewLongitude, 10.0, 17.0, canvas->size());
      // On its indicator: a radio button takes clicks on its indicator and label only.
      QTest::mouseClick(junctionTool, Qt::LeftButton, {}, QPoint(8, junctionTool->height() / 2));
      hover(canvas, edit.spot);
      QTest::mouseClick(canvas, Qt::RightButton, {}, edit.spot);
      // Escape is the Select tool's key: it ends the placement once its button has been clicked.
      QTest::keyClick(canvas, Qt::Key_Escape);
      if (!QTest::qWaitFor([&] { return !canvas->mapCanvasEntities()->positioningActive(); }, 5000)) {
        fail(fd, QStringLiteral("Escape did not end the placement"));
      }
    } else {
      // The junction is selected with a click on the map, centred on it first.
      const auto junction = model.junction(order.junctions.value(edit.junction));
      if (!junction) {
        fail(fd, QStringLiteral("a junction the draft began with is gone"));
      }
      window.mapViewModel()->setView(junction->coordinate_wgs84.longitude_deg,
                                     junction->coordinate_wgs84.latitude_deg, 17.0, canvas->size());
      const QPoint centre =
          window.mapViewModel()->screenFromWgs84(junction->coordinate_wgs84, canvas->size()).toPoint();
      hover(canvas, centre);
      QTest::mouseClick(canvas, Qt::LeftButton, {}, centre);
      EntityInspectorWidget* inspector = window.inspectorPanel()->currentInspector();
      QWidget* field =
          inspector == nullptr
              ? nullptr
              : inspector->findChild<QWidget*>(edit.kind == PlannedEdit::Latitude
                                                   ? QStringLiteral("entityInspectorLatitude")
                                                   : QStringLiteral("entityInspectorElevationTotal"));
      if (field == nullptr) {
        fail(fd, QStringLiteral("no inspector field for edit %1").arg(k));
      }
      typeInto(field, edit.text);
    }
    if (accepted != k) {
      fail(fd, QStringLiteral("edit %1 (%2) was not accepted").arg(k).arg(int(edit.kind)));
    }
    attempt = -1;
    if (random() % 3 == 0) {
      QTest::qWait(int(random() % 25));  // let saves run between some edits
    }
  }
  // The user closes the draft at once, whatever is still being saved; the next start finds the rest.
  report(fd, "C");
  QTest::mouseClick(window.stopEditingWidget(), Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return !window.draftEditing(); }, 60000)) {
    fail(fd, QStringLiteral("the draft did not close"));
  }
  report(fd, "D");
  ::pause();
}

// Shows the child's window, any message it would show a failure, with the order's HEAD selected
// on the Projects page.
void showOnTheHeadsProjectsPage(velto::app::MainWindow& window, const ChildOrder& order, int fd) {
  window.setMessageSeam([fd](QMessageBox::Icon, const QString& title, const QString& text) {
    fail(fd, title + QStringLiteral(": ") + text);
  });
  window.resize(1280, 900);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    fail(fd, QStringLiteral("window not shown"));
  }
  selectOnProjectsPage(window, order, fd);
}

// The window opens the network of an unborn HEAD that has none, as a user does. Reports O once
// the HEAD is selected and waits for the parent's word (a file beside the order) before Open; then
// E once the editor captures edits with nothing pending; X on any doubt. The parent kills it.
TEST(MainWindowKillChild, OpensAnEmptyHeadUntilKilled) {
  int fd = -1;
  const std::optional<ChildOrder> order = childOrder(ChildOrder::OpenEmpty, fd);
  if (!order) {
    GTEST_SKIP() << "run only as the open kill test's child";
  }
  const QString orderPath = qEnvironmentVariable(kOrderVariable);
  velto::app::MainWindow window;
  showOnTheHeadsProjectsPage(window, *order, fd);
  report(fd, "O");
  if (!QTest::qWaitFor([&] { return QFile::exists(orderPath + QStringLiteral(".go")); }, 60000)) {
    fail(fd, QStringLiteral("no word to open"));
  }
  openSelectedHead(window, fd);
  HydraulicData& model = *window.networkModel();
  PersonalDraftEditSession& session = *window.draftSession();
  if (!QTest::qWaitFor(
          [&] {
            return (model.logicalEditCaptureEnabled() && session.pendingCount() == 0) ||
                   window.draftBlocked();
          },
          60000) ||
      window.draftBlocked()) {
    fail(fd, QStringLiteral("the empty network did not open for editing"));
  }
  report(fd, "E");
  ::pause();
}

// The start after a kill during Open network: the HEAD's Import is offered, Net1 is imported
// through the window's chooser, and Open opens it. Reports I with the junctions of the network
// the editor then holds; X on any doubt (a greyed Import, a refused import or open).
TEST(MainWindowKillChild, ImportsAndOpensAfterAKilledOpen) {
  int fd = -1;
  const std::optional<ChildOrder> order = childOrder(ChildOrder::ImportAndOpen, fd);
  if (!order) {
    GTEST_SKIP() << "run only as the open kill test's restart";
  }
  velto::app::MainWindow window;
  showOnTheHeadsProjectsPage(window, *order, fd);
  ProjectsWidget& page = *window.projectsPage();
  auto* import = page.findChild<QPushButton*>(QStringLiteral("projectsNetworkOverviewImport"));
  if (import == nullptr || !QTest::qWaitFor([&] { return import->isEnabled(); }, 60000)) {
    fail(fd, QStringLiteral("Import is greyed"));
  }
  chooseSharedNetwork(window, "Net1.inp");
  QTest::mouseClick(import, Qt::LeftButton);
  auto* junctions = page.findChild<QLabel*>(QStringLiteral("projectsNetworkCount0"));
  auto* open = page.findChild<QPushButton*>(QStringLiteral("projectsNetworkOverviewOpen"));
  if (junctions == nullptr || open == nullptr ||
      !QTest::qWaitFor(
          [&] {
            return junctions->text() != QLatin1String("0") && open->isEnabled() && !import->isEnabled();
          },
          60000)) {
    fail(fd, QStringLiteral("the network was not imported"));
  }
  openSelectedHead(window, fd);
  HydraulicData& model = *window.networkModel();
  PersonalDraftEditSession& session = *window.draftSession();
  if (!QTest::qWaitFor(
          [&] {
            return (model.logicalEditCaptureEnabled() && session.pendingCount() == 0 &&
                    !model.networkHydraulic().nodes_junctions.isEmpty()) ||
                   window.draftBlocked();
          },
          60000) ||
      window.draftBlocked()) {
    fail(fd, QStringLiteral("the imported network did not open for editing"));
  }
  report(fd, "I " + QByteArray::number(model.networkHydraulic().nodes_junctions.size()));
  ::pause();
}

// ---- The parent's part ----

// A child with a pipe for its reports and its output in a log file; killed on destruction.
class Child {
public:
  Child(const QString& orderPath, const QString& logPath) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      return;
    }
    readFd_ = fds[0];
    ::fcntl(readFd_, F_SETFL, O_NONBLOCK);
    ::fcntl(fds[1], F_SETFD, 0);  // the child's end stays open across exec

    // The map must not make a GL context through an X server: the child runs offscreen only.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable(*entry);
      if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
          variable.rfind("QT_QPA_PLATFORM=", 0) != 0 && variable.rfind("TMPDIR=", 0) != 0) {
        variables.push_back(variable);
      }
    }
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    // A killed child never removes its scratch folders: they go with this one.
    variables.push_back("TMPDIR=" + scratch_.path().toStdString());
    variables.push_back(std::string(kOrderVariable) + '=' + orderPath.toStdString());
    variables.push_back(std::string(kReportVariable) + '=' + std::to_string(fds[1]));
    std::vector<char*> environment;
    for (std::string& variable : variables) {
      environment.push_back(variable.data());
    }
    environment.push_back(nullptr);

    std::string program = QCoreApplication::applicationFilePath().toStdString();
    std::string filter = "--gtest_filter=MainWindowKillChild.*";
    char* arguments[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = logPath.toStdString();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environment.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
  }
  ~Child() {
    kill();
    if (readFd_ >= 0) {
      ::close(readFd_);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0 && readFd_ >= 0; }
  // Waits up to `ms` for the next whole line; false when none came in time or the child is gone.
  bool nextLine(QByteArray& line, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!takeLine(line)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(int(left.count()))) {
        return false;
      }
    }
    return true;
  }
  // The lines still in the pipe once the child is gone.
  QList<QByteArray> remainingLines() {
    while (readSome(0)) {
    }
    QList<QByteArray> lines;
    QByteArray line;
    while (takeLine(line)) {
      lines.append(line);
    }
    return lines;
  }
  // SIGKILL, reaped; the lines written before it stay readable.
  void kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  bool exited() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    return pid_ <= 0;
  }

private:
  bool takeLine(QByteArray& line) {
    const qsizetype end = buffer_.indexOf('\n');
    if (end < 0) {
      return false;
    }
    line = buffer_.left(end);
    buffer_.remove(0, end + 1);
    return true;
  }
  // Reads what arrives within `ms`; false at the pipe's end, or when nothing came and the child
  // is gone.
  bool readSome(int ms) {
    pollfd poller{readFd_, POLLIN, 0};
    if (::poll(&poller, 1, std::min(ms, 100)) <= 0) {
      return ms > 0 && !exited();
    }
    char chunk[4096];
    const ssize_t n = ::read(readFd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, n);
      return true;
    }
    return false;
  }

  QTemporaryDir scratch_;  // the child's temporary folder
  pid_t pid_ = -1;
  int readFd_ = -1;
  QByteArray buffer_;
};

QString logTail(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return QString();
  }
  const QByteArray all = file.readAll();
  return QString::fromUtf8(all.right(3000));
}

// A branch of the embedded database with one draft, a few junctions saved in it by a session of
// the parent's own that is closed again before the first child opens the branch.
class KilledWindowTest : public ::testing::Test {
public:
  void SetUp() override {
    branchId = unbornBranch(client, QStringLiteral("kill ") + ZoftaIdentity::newUuidV7());
    draft = leasedDraft(client, branchId);
    PersonalDraftEditSession session;
    HydraulicData data;
    QObject::connect(&session, &PersonalDraftEditSession::ready, &session, [&] {
      data.setLogicalEditCaptureEnabled(false);
      data.replaceNetworkHydraulic(session.visibleNetwork(), {});
    });
    QObject::connect(&session, &PersonalDraftEditSession::historyCursorChanged, &session,
                     [&] { data.setLogicalEditCaptureEnabled(session.canCaptureHistoryEdits()); });
    QObject::connect(&data, &HydraulicData::signalLogicalEditRecorded, &session,
                     [&](const QByteArray& frame) {
                       ASSERT_TRUE(session.appendTransaction(frame));
                       saved.append(transactionText(frame));
                     });
    session.start(embeddedDatabase().target, draft.id, networkId(), queueRoot.path());
    waitUntil([&] { return data.logicalEditCaptureEnabled() || session.isBlocked(); });
    ASSERT_FALSE(session.isBlocked());
    for (int i = 0; i < kJunctions; ++i) {
      model::CoordinateWGS84 at;
      at.longitude_deg = 8.0 + 0.001 * i;
      at.latitude_deg = 47.0;
      data.addJunction(at, std::nullopt);
    }
    ASSERT_EQ(saved.size(), kJunctions);
    waitUntil([&] { return session.pendingCount() == 0; });
    prepared = junctionsByUuid(data.networkHydraulic());
    session.stop();
    waitUntil([&] { return session.state() == PersonalDraftEditSession::Idle; });
  }

  QString networkId() const { return draft.network.uuid.toString(QUuid::WithoutBraces); }
  QList<QUuid> preparedUuids() const {
    QList<QUuid> uuids;
    for (const auto& junction : prepared) {
      uuids.append(junction.uuid);
    }
    return uuids;
  }

  // The draft as the database holds it, checked against every accepted edit and the model the
  // child reopened (its image hash, its saved event count). An edit in flight at the last kill
  // may follow the accepted ones: then it is the planned one and counts as saved from now on.
  void verify(const QByteArray& modelHash, int childSaved) {
    const auto [info, error] = await<const PersonalWorkingCopyInfo&, const QString&>(
        [&](auto done) { client.reopen(embeddedDatabase().target, draft.id, done); });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList ids;
    for (const PersonalWorkingCopyEvent& event : info.events) {
      ids.append(transactionText(event.payload));
    }
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << "an edit is in the draft twice";
    if (inFlight >= 0 && ids.size() == saved.size() + 1) {
      saved.append(ids.last());  // staged durably just before the kill, before its report
    }
    inFlight = -1;
    ASSERT_EQ(ids, saved) << "the draft holds exactly the accepted edits, in order";
    EXPECT_EQ(childSaved, ids.size());

    const auto [network, generation, loadError] =
        await<const model::NetworkHydraulic&, const QString&, const QString&>([&](auto done) {
          client.loadDraftNetwork(embeddedDatabase().target, draft.id, networkId(), done);
        });
    ASSERT_TRUE(loadError.isEmpty()) << loadError.toStdString();
    EXPECT_EQ(imageHash(network), modelHash) << "the reopened window's model is the draft";
    // The saved edits, replayed from the plan, give the draft's junctions.
    std::vector<double> elevations;
    std::vector<double> latitudes;
    for (const auto& junction : prepared) {
      elevations.push_back(junction.elevation_m);
      latitudes.push_back(junction.coordinate_wgs84.latitude_deg);
    }
    int placed = 0;
    QStringList patterns;
    for (int k = 0; k < int(saved.size()) - kJunctions; ++k) {
      const PlannedEdit edit = plannedEdit(k);
      if (edit.kind == PlannedEdit::Pattern) {
        patterns.append(killTestPatternId(k));
        const auto pattern = std::find_if(network.patterns_time.begin(), network.patterns_time.end(),
                                          [&](const auto& p) { return p.id == killTestPatternId(k); });
        ASSERT_NE(pattern, network.patterns_time.end()) << "a saved pattern is in the draft";
        EXPECT_EQ(pattern->multipliers, killTestPatternMultipliers(k));
      } else if (edit.kind == PlannedEdit::Placement) {
        ++placed;
      } else {
        (edit.kind == PlannedEdit::Latitude ? latitudes : elevations)[size_t(edit.junction)] = edit.value;
      }
    }
    EXPECT_EQ(network.nodes_junctions.size(), kJunctions + placed);
    QStringList held;
    for (const auto& pattern : network.patterns_time) {
      held.append(pattern.id);
    }
    EXPECT_EQ(held, patterns);
    for (int j = 0; j < kJunctions; ++j) {
      SCOPED_TRACE(j);
      const auto junction = std::find_if(network.nodes_junctions.begin(), network.nodes_junctions.end(),
                                         [&](const auto& n) { return n.uuid == prepared[size_t(j)].uuid; });
      ASSERT_NE(junction, network.nodes_junctions.end());
      EXPECT_NEAR(junction->elevation_m, elevations[size_t(j)], 1e-9);
      EXPECT_NEAR(junction->coordinate_wgs84.latitude_deg, latitudes[size_t(j)], 1e-9);
    }
  }

  // The child's reports after R: T opens an edit, A closes it with its transaction.
  void take(const QByteArray& line) {
    if (line.startsWith("T ")) {
      inFlight = line.mid(2).toInt();
      EXPECT_EQ(inFlight, int(saved.size()) - kJunctions) << "edits are made in plan order";
    } else if (line.startsWith("A ")) {
      const QList<QByteArray> parts = line.split(' ');
      ASSERT_EQ(parts.size(), 3);
      EXPECT_EQ(parts[1].toInt(), inFlight);
      saved.append(QString::fromLatin1(parts[2]));
      inFlight = -1;
    }
  }

  PersonalWorkingCopyClient client;
  LeasedDraft draft;
  QString branchId;
  QTemporaryDir queueRoot;                             // of the session that prepares the draft
  QTemporaryDir dataHome;                              // the children's
  std::vector<model::HydraulicNodeJunction> prepared;  // as the first child finds them
  QStringList saved;  // transactions every accepted edit was reported with, in order
  int inFlight = -1;  // the edit a killed child had begun without reporting it accepted
};

TEST_F(KilledWindowTest, EveryEditTheWindowAcceptedIsInTheReopenedDraftOnceAndInOrder) {
  const int rounds = velto::test::testRounds(4);
  std::mt19937 random(20260311u);
  QTemporaryDir scratch;
  int accepted = 0;
  int killedAfterPattern = 0;
  // The database of this process asks for its credential, which the children, other processes,
  // do not hold: they reach it through a proxy of this process that sends it.
  velto::test::FaultProxy proxy(portOf(embeddedDatabase().target));
  PersonalRepositoryTarget proxied = embeddedDatabase().target;
  proxied.profile.endpoint = QString::fromStdString(proxy.url());
  for (int round = 0; round <= rounds; ++round) {
    SCOPED_TRACE(round);
    const bool last = round == rounds;  // only reopens and verifies
    ChildOrder order{proxied,
                     embeddedDatabase().projectId,
                     branchId,
                     draft.id,
                     networkId(),
                     dataHome.path(),
                     kJunctions,
                     preparedUuids(),
                     last ? 0 : kEditsPerChild,
                     quint32(random()),
                     ChildOrder::Edit};
    const QString orderPath = scratch.filePath(QStringLiteral("order%1").arg(round));
    const QString logPath = scratch.filePath(QStringLiteral("child%1.log").arg(round));
    writeOrder(orderPath, order);
    // A seeded moment: a delay after the child starts (while the window opens the branch and
    // recovers the draft), after it may edit, or after it begins to close the draft.
    // Or right after a pattern's Save returned.
    enum Phase { Opening, Editing, Closing, AfterPattern };
    const Phase phase = last         ? Editing
                        : round == 0 ? AfterPattern
                                     : Phase(std::array{0, 1, 1, 2, 3}[random() % 5]);
    const int delayMs = int(random() % (phase == Opening ? 1500 : phase == Editing ? 900 : 300));
    const auto after = [](int ms) {
      return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    };

    Child child(orderPath, logPath);
    ASSERT_TRUE(child.started());
    auto killAt = after(phase == Opening ? delayMs : 120000);
    bool reopened = false;
    bool done = false;
    QByteArray line;
    while (std::chrono::steady_clock::now() < killAt && !done) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(killAt - std::chrono::steady_clock::now());
      if (!child.nextLine(line, int(std::max<qint64>(1, left.count())))) {
        ASSERT_FALSE(child.exited()) << "the child ended by itself:\n" << logTail(logPath).toStdString();
        continue;
      }
      ASSERT_FALSE(line.startsWith("X ")) << line.toStdString() << '\n' << logTail(logPath).toStdString();
      if (line.startsWith("R ")) {
        const QList<QByteArray> parts = line.split(' ');
        ASSERT_EQ(parts.size(), 3);
        verify(parts[1], parts[2].toInt());
        reopened = true;
        QFile go(orderPath + QStringLiteral(".go"));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        if (phase == Editing) {
          killAt = after(delayMs);
        }
        if (last) {
          break;
        }
      } else if (line == "C") {
        killAt = phase == Closing ? after(delayMs) : killAt;
      } else if (line == "D") {
        done = true;
      } else {
        take(line);
        if (phase == AfterPattern && line.startsWith("A ") &&
            plannedEdit(line.split(' ').value(1).toInt()).kind == PlannedEdit::Pattern) {
          ++killedAfterPattern;
          break;
        }
      }
    }
    child.kill();
    for (const QByteArray& rest : child.remainingLines()) {
      ASSERT_FALSE(rest.startsWith("X ")) << rest.toStdString() << '\n' << logTail(logPath).toStdString();
      take(rest);
    }
    if (last) {
      ASSERT_TRUE(reopened) << logTail(logPath).toStdString();
    }
    if (HasFatalFailure()) {
      return;
    }
    accepted = int(saved.size()) - kJunctions;
  }
  EXPECT_GT(accepted, 0) << "no child got to edit before its kill";
  EXPECT_GT(killedAfterPattern, 0) << "no child was killed right after a pattern's Save";
}

// Open network on an unborn HEAD with no network is killed at each of its steps: each step is
// one request of the window to the draft's database, whose reply the proxy holds back once the
// database has handled it, so the kill comes with that request done and the next one not sent.
// The last round is killed once the editor is ready (the map started). After each kill a new
// start of the program, with the same data folder, finds Import offered on that HEAD, imports
// Net1 and opens it; the HEAD then has one draft, holding Net1.
TEST(KilledOpenTest, AKillAtEachStepOfOpenNetworkLeavesTheHeadImportableAndOpenable) {
  PersonalWorkingCopyClient client;
  velto::test::FaultProxy proxy(portOf(embeddedDatabase().target));
  PersonalRepositoryTarget proxied = embeddedDatabase().target;
  proxied.profile.endpoint = QString::fromStdString(proxy.url());
  const simulation::EpanetResultImport net1 = simulation::EpanetRunner().importInp(
      QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));
  ASSERT_TRUE(net1.status.success);
  const std::string draftRequests = "/zofta/v1/working-copies";
  QTemporaryDir scratch;
  bool openEnded = false;
  int step = 1;
  for (; !openEnded && step < 60; ++step) {
    SCOPED_TRACE(step);
    QTemporaryDir dataHome;
    ChildOrder order{
        proxied,
        embeddedDatabase().projectId,
        unbornBranch(client, QStringLiteral("open kill %1 ").arg(step) + ZoftaIdentity::newUuidV7()),
        {},
        {},
        dataHome.path(),
        0,
        {},
        0,
        0,
        ChildOrder::OpenEmpty};
    const QString orderPath = scratch.filePath(QStringLiteral("open%1").arg(step));
    const QString logPath = scratch.filePath(QStringLiteral("open%1.log").arg(step));
    writeOrder(orderPath, order);
    {
      Child child(orderPath, logPath);
      ASSERT_TRUE(child.started());
      QByteArray line;
      ASSERT_TRUE(child.nextLine(line, 120000)) << logTail(logPath).toStdString();
      ASSERT_EQ(line, "O") << line.toStdString() << '\n' << logTail(logPath).toStdString();
      // From the Open click on, the step-th draft request is the one held.
      proxy.clearLog();
      proxy.setRules({velto::test::FaultRule::holdReply("", draftRequests, step)});
      QFile go(orderPath + QStringLiteral(".go"));
      ASSERT_TRUE(go.open(QIODevice::WriteOnly));
      bool held = false;
      for (int wait = 0; wait < 1200 && !held && !openEnded; ++wait) {
        held = proxy.waitForUpstreamReplies("", draftRequests, step, std::chrono::milliseconds(50));
        if (child.nextLine(line, 50)) {
          ASSERT_FALSE(line.startsWith("X ")) << line.toStdString() << '\n' << logTail(logPath).toStdString();
          openEnded = line == "E";
        }
      }
      ASSERT_TRUE(held || openEnded) << "the open neither got to its step nor ended:\n"
                                     << logTail(logPath).toStdString();
      child.kill();
      proxy.clearRules();
      proxy.releaseHeldReplies();
    }

    order.mode = ChildOrder::ImportAndOpen;
    const QString restartPath = scratch.filePath(QStringLiteral("restart%1").arg(step));
    const QString restartLog = scratch.filePath(QStringLiteral("restart%1.log").arg(step));
    writeOrder(restartPath, order);
    Child restart(restartPath, restartLog);
    ASSERT_TRUE(restart.started());
    QByteArray line;
    ASSERT_TRUE(restart.nextLine(line, 180000)) << logTail(restartLog).toStdString();
    ASSERT_TRUE(line.startsWith("I ")) << line.toStdString() << '\n' << logTail(restartLog).toStdString();
    EXPECT_EQ(line.mid(2).toLongLong(), net1.network.nodes_junctions.size());
    restart.kill();

    const auto [drafts, listError] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { client.list(embeddedDatabase().target, embeddedDatabase().projectId, done); });
    ASSERT_TRUE(listError.isEmpty()) << listError.toStdString();
    const auto mine = std::count_if(drafts.begin(), drafts.end(), [&](const PersonalWorkingCopyInfo& d) {
      return d.branchId == order.branchId;
    });
    EXPECT_EQ(mine, 1) << "the HEAD has one draft";
  }
  RecordProperty("steps", step - 1);
  EXPECT_TRUE(openEnded) << "the open never got through";
  EXPECT_GT(step, 5) << "Open network has more steps than that";
}

}  // namespace
}  // namespace velto::app::test
