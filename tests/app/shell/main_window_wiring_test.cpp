// The window's wiring as one table, offscreen: a row for each kind of connection the window makes
// between its own objects (History dock, docks, legend, sidebar key and shortcut registry, monitor
// and editor containers, draft session and its controls, settings requests, the Projects page,
// full-screen requests, navigation, footer, tool bar, simulation manager and model), each driving
// the real sender on the real window, with its map workspace and its real Projects page over the
// embedded database, and checking what the window made of it.

#include <velto/app/builtin_example_revisions.h>
#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/footer_status_bar.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/keyboard_shortcuts_settings_widget.h>
#include <velto/app/main_window.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/settings_widget.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_map_legend_dock.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/app/widgets/map_symbology_ramp_widget.h>
#include <velto/map/map_editor_guide_dock.h>
#include <velto/map/map_model.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>
#include <velto/map_server/gui_available_map_provider_directory.h>
#include <velto/map_server/gui_map_provider_catalog.h>
#include <velto/model/model_codec.h>
#include <velto/model/uuid.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/units/unit_profile_manager.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "main_window_map_test_support.h"
#include "main_window_page_fixture.h"
#include "simulation_test_support.h"

namespace velto::app::test {
namespace {

using velto::map::MapWorkspaceWidget;
using Codec = model::ModelCodec<model::NetworkHydraulic>;
using simulation::WaterQualityAnalysisType;

// One pass can leave behind events that its own handlers posted, such as a deferred layout, so the
// queue is run five times. The number is fixed and nothing is waited for: a row that depends on
// the database, an import or a simulation uses waitUntil, qWaitFor or a spy's wait first and
// settles only for what is left.
void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
  }
}

// Outlives the window, whose draft session holds a lock in it until the window is gone.
struct QueueFolder {
  // Bases are destroyed in the reverse order of their declaration. With QueueFolder named before
  // WindowOnPersonalDatabase in WiredWindow, the window goes first and the folder is deleted after
  // it. Swapping the two bases would turn that round.
  QTemporaryDir queueDir;
};

// One row's window: shown, its modes those of its own map workspace, its drafts in the embedded
// database with edit queues in a folder of its own.
class WiredWindow : public QueueFolder, public WindowOnPersonalDatabase {
public:
  // The map modes and the draft services are handed over before the window is first shown, so
  // nothing a row does can come ahead of them. The two waits use EXPECT because a fatal gtest
  // assertion returns from its function and cannot stand in a constructor; a window that never
  // becomes active is recorded and the row still runs.
  WiredWindow() {
    buildWindow();
    // Both callbacks hold this plain pointer, so they are good only as long as the workspace page
    // lives.
    MapWorkspaceWidget* workspace = window->mapWorkspacePage();
    window->attachMapWorkspace({[workspace] { return workspace->currentMode(); },
                                [workspace](int mode) { workspace->setCurrentMode(mode); }});
    // The folder's path is read through this on each call, which ties the callbacks to this very
    // object: a WiredWindow has to stay where it was constructed.
    window->setPersonalDraftServices(
        {[] { return embeddedDatabase().target; }, [this] { return queueDir.path(); }});
    // The docks share this height. The legend row compares a dock's real height with its preferred
    // one, and a much lower window could squeeze the dock out of that tolerance.
    window->resize(1300, 860);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Qt delivers a QShortcut's key only in the active window. The row that types the new sidebar
    // key depends on this; the rows that emit the shortcut's signal do not.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settle();
  }

  // A new branch's draft opened from the Projects page, taking edits.
  void openDraft() {
    // Kept in a member because the Undo row later compares the model with the network this branch
    // was opened with. The ASSERT below leaves only this function, so the caller has to check for
    // the failure before it drives the row.
    opened = newBranch();
    open(opened);
    ASSERT_TRUE(window->draftEditing() && model().logicalEditCaptureEnabled())
        << boxes.value(0).text.toStdString();
  }

  // The short accessors below forward to the window on each call and keep nothing themselves.
  // session() dereferences the draft session and is used only in rows whose draft flag is true.
  HydraulicData& model() const { return *window->networkModel(); }
  PersonalDraftEditSession& session() const { return *window->draftSession(); }
  MapWorkspaceWidget* workspace() const { return window->mapWorkspacePage(); }
  map::MapMonitorContainer* monitor() const { return window->monitorContainer(); }
  map::MapEditorContainer* editor() const { return window->editorContainer(); }
  velto::app::TopControlBar* bar() const { return window->toolBar(); }
  QDockWidget* inspector() const { return window->inspectorPanel(); }
  EntityMapLegendDock* legend() const { return window->legendPanel(); }
  // Searches the whole tree below parent, and both the type and the object name must match. A miss
  // is a non-fatal failure and returns null, since a function with a result cannot use ASSERT; a
  // caller that has to stop there adds its own ASSERT_NE.
  template <typename T>
  T* named(QObject* parent, const char* name) const {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // The map page is made current before the mode is set, so that what the mode shows can really be
  // visible. Rows that only need the mode call setCurrentMode themselves.
  void showMap(int mode) {
    window->navigationPages()->setCurrentIndex(window->mapIndex());
    workspace()->setCurrentMode(mode);
    settle();
  }
  // Emits the shortcut's signal instead of typing its key, so it works whatever key is bound. It
  // flips the state and does not set it: called twice it returns to where it began, and rows that
  // need a collapsed area assert that they got one.
  void toggleSidebar() {
    emit window->sidebarToggleShortcut()->activated();
    settle();
  }
  // Does not settle, so a caller can check that the dock is shown within the click itself; the row
  // for the tool bar's History request does so.
  void clickHistoryButton() {
    QTest::mouseClick(named<QToolButton>(bar(), "toolbarHistoryButton"), Qt::LeftButton);
  }
  // The first ramp whose legendName equals the given text, compared as characters and not as
  // pointers. With no match the failure is recorded and null returned.
  MapSymbologyRampWidget* ramp(const char* legendName) const {
    // The ramp has no meta-object of its own to find it by.
    for (QWidget* child : legend()->findChildren<QWidget*>()) {
      auto* ramp = dynamic_cast<MapSymbologyRampWidget*>(child);
      if (ramp != nullptr && qstrcmp(ramp->legendName, legendName) == 0) {
        return ramp;
      }
    }
    ADD_FAILURE() << legendName;
    return nullptr;
  }
  // Exactly one edit, so a single Undo is enough to come back to the network the draft was opened
  // with.
  void addJunction() {
    model::CoordinateWGS84 at;
    at.longitude_deg = 8.0001;
    at.latitude_deg = 47.0;
    model().addJunction(at, std::nullopt);
  }

  // Filled by openDraft(); it stays default-constructed in rows whose draft flag is false.
  Branch opened;
};

// Rows are independent of each other's window, as each gets a new one, but they share the process:
// the shortcut registry, the unit profile and the remembered map provider carry over from one row
// to the next.
struct Row {
  // Goes into SCOPED_TRACE, so a failed check names the row it came from.
  const char* name;
  bool draft;  // a branch's draft is open for editing before the row is driven
  // Returns void, so a failed ASSERT inside ends this row's steps only; the loop then still closes
  // a draft left open.
  std::function<void(WiredWindow&)> drive;
};

TEST(MainWindowWiring, EachConnectionReachesItsReceiver) {
  using Palette = velto::app::NetworkSymbologyPalette;
  const Row rows[] = {
      {"the History dock's Undo takes back the draft's last edit; a jump while blocked is not taken", true,
       [](WiredWindow& w) {
         w.addJunction();
         // The edit is saved after addJunction() has returned. Undo is requested only once the
         // session can move in its history and has nothing pending, otherwise there might be no
         // finished edit to take back.
         waitUntil([&] { return w.session().canNavigateHistory() && w.session().pendingCount() == 0; });
         emit w.window->historyPanel()->undoRequested();
         // Encoded bytes compare the whole network at once, so an undo that left any encoded part
         // changed would be noticed.
         const QByteArray first = Codec::encode(w.opened.draft.network);
         // A blocked draft ends the wait too, so a failed undo is reported at once with the
         // message box's text and not as a timeout. Matching bytes alone are not enough: capture
         // has to be on again, which shows that the draft takes edits after the undo.
         waitUntil([&] {
           return w.window->draftBlocked() || (w.model().logicalEditCaptureEnabled() &&
                                               Codec::encode(w.model().networkHydraulic()) == first);
         });
         EXPECT_FALSE(w.window->draftBlocked()) << w.boxes.value(0).text.toStdString();
         EXPECT_EQ(Codec::encode(w.model().networkHydraulic()), first);
         w.window->blockPersonalDraftEditing(QStringLiteral("held"));
         const QByteArray blocked = Codec::encode(w.model().networkHydraulic());
         // The jump goes to the position the session already stands at, so the network alone would
         // hardly tell whether it was taken. The status line does: it must still read as blocked.
         emit w.window->historyPanel()->jumpRequested(w.session().historyCursor());
         EXPECT_EQ(w.status(), QStringLiteral("Save failed")) << "no navigation started";
         EXPECT_EQ(Codec::encode(w.model().networkHydraulic()), blocked);
       }},
      {"the History dock, in the left area, is no right dock: a collapsed area leaves it shown", false,
       [](WiredWindow& w) {
         // Puts the inspector into the right area, so that there is a dock for the collapse to
         // hide and for the expansion to bring back.
         w.inspector()->toggleViewAction()->trigger();
         w.toggleSidebar();
         ASSERT_TRUE(w.window->rightDockAreaIsCollapsed());
         // Clicked while the right area is collapsed. The History dock must appear and the
         // inspector stay hidden, so showing the one may not expand the area of the other.
         w.clickHistoryButton();
         settle();
         EXPECT_TRUE(w.window->historyPanel()->isVisible());
         EXPECT_FALSE(w.inspector()->isVisible());
         w.toggleSidebar();
         EXPECT_TRUE(w.window->historyPanel()->isVisible());
         EXPECT_TRUE(w.inspector()->isVisible());
       }},
      {"a legend that grows gets its new height beside the inspector", false,
       [](WiredWindow& w) {
         w.inspector()->toggleViewAction()->trigger();
         w.showMap(MapWorkspaceWidget::DistributionMonitor);
         // The node legend alone gives the height to compare with; the link legend added to it
         // must make the preferred height larger. Each step settles first because dock sizes are
         // applied by the layout, after the signal.
         emit w.monitor()->signalShowMapLegendNode(VisualNode(1));
         settle();
         const int before = w.legend()->dockHeightPreferred();
         emit w.monitor()->signalShowMapLegendLink(VisualLink(1));
         settle();
         EXPECT_GT(w.legend()->dockHeightPreferred(), before);
         // The main window's layout has the last word on a dock's size, hence a tolerance of 8
         // pixels and not equality.
         EXPECT_NEAR(w.legend()->height(), w.legend()->dockHeightPreferred(), 8);
       }},
      {"the sidebar shortcut collapses the right area and expands it again", false,
       [](WiredWindow& w) {
         w.inspector()->toggleViewAction()->trigger();
         w.toggleSidebar();
         EXPECT_TRUE(w.window->rightDockAreaIsCollapsed());
         EXPECT_FALSE(w.inspector()->isVisible());
         w.toggleSidebar();
         EXPECT_FALSE(w.window->rightDockAreaIsCollapsed());
         EXPECT_TRUE(w.inspector()->isVisible());
       }},
      {"a new sidebar key in the registry takes effect; another entry's change leaves it", false,
       [](WiredWindow& w) {
         velto::app::GuiShortcutRegistry* registry = guiShortcutRegistry();
         // A scope guard: a shared_ptr runs its deleter even when it holds null, which a
         // unique_ptr would not. The registry is shared by the whole program, so both keys have to
         // be reset also when an ASSERT leaves the row early, or later rows would start with them.
         const std::shared_ptr<void> reset(nullptr, [registry](void*) {
           registry->resetShortcut(velto::app::GuiShortcutId::SidebarToggle);
           registry->resetShortcut(velto::app::GuiShortcutId::Fullscreen);
         });
         const QKeySequence sidebar(QStringLiteral("Ctrl+Alt+F9"));
         ASSERT_TRUE(registry->setShortcut(velto::app::GuiShortcutId::SidebarToggle, sidebar));
         EXPECT_EQ(w.window->sidebarToggleShortcut()->key(), sidebar);
         // Changes a different entry, after which the sidebar's key must still be the one set
         // above and not be cleared or replaced by this one.
         ASSERT_TRUE(registry->setShortcut(velto::app::GuiShortcutId::Fullscreen,
                                           QKeySequence(QStringLiteral("Ctrl+Alt+F8"))));
         EXPECT_EQ(w.window->sidebarToggleShortcut()->key(), sidebar);
         // A real key press this time, through Qt's shortcut handling, so that the new key is
         // shown to work and not just to be stored.
         QTest::keyClick(w.window.get(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
         EXPECT_TRUE(w.window->rightDockAreaIsCollapsed()) << "the new key toggles";
       }},
      {"a link legend asked for opens a collapsed area on the monitor map; a heatmap of none does not", false,
       [](WiredWindow& w) {
         w.showMap(MapWorkspaceWidget::DistributionMonitor);
         w.toggleSidebar();
         // Zero stands for no heatmap. The request must leave the area collapsed, while the link
         // legend requested next opens it. Both are checked without settling, so the area has to
         // react inside the emit; only the legend's visibility is left to the event loop.
         emit w.monitor()->signalShowMapLegendHeatmap(VisualHeatmap(0));
         EXPECT_TRUE(w.window->rightDockAreaIsCollapsed());
         emit w.monitor()->signalShowMapLegendLink(VisualLink(1));
         EXPECT_FALSE(w.window->rightDockAreaIsCollapsed());
         settle();
         EXPECT_TRUE(w.legend()->isVisible());
       }},
      {"the palettes the monitor applies are the legend's", false,
       [](WiredWindow& w) {
         // Three different palettes with a mix of flipped flags, so that crossed connections show
         // up: were the link signal wired to the node ramp, that ramp would end with Plasma,
         // unflipped, where Magma, flipped, is expected.
         emit w.monitor()->signalNodePaletteChanged(Palette::Magma, true);
         emit w.monitor()->signalLinkPaletteChanged(Palette::Plasma, false);
         emit w.monitor()->signalHeatmapPaletteChanged(Palette::Turbo, true);
         EXPECT_TRUE(w.ramp("Node")->palette == Palette::Magma && w.ramp("Node")->flipped);
         EXPECT_TRUE(w.ramp("Link")->palette == Palette::Plasma && !w.ramp("Link")->flipped);
         EXPECT_TRUE(w.ramp("Heatmap")->palette == Palette::Turbo && w.ramp("Heatmap")->flipped);
       }},
      {"the guide closed by the user unchecks the editor's guide switch", false,
       [](WiredWindow& w) {
         // The switch is found by its visible text, so a changed label ends this row at the ASSERT
         // below. With several matches the last one is taken.
         QCheckBox* guideSwitch = nullptr;
         // The editor's tool panel lives in the workspace's page.
         for (auto* box : w.window->findChildren<QCheckBox*>()) {
           guideSwitch = box->text() == QStringLiteral("Map Editor Guide") ? box : guideSwitch;
         }
         ASSERT_NE(guideSwitch, nullptr);
         w.showMap(MapWorkspaceWidget::DistributionEditor);
         // The row's premise: entering the editor leaves the guide on. Without it, an unchecked
         // switch after close() would prove nothing.
         ASSERT_TRUE(guideSwitch->isChecked());
         w.window->editorGuidePanel()->close();
         EXPECT_FALSE(guideSwitch->isChecked());
       }},
      {"the editor opens and stays open for a draft that takes edits", true,
       [](WiredWindow& w) {
         w.workspace()->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
         // Gives a late refusal the chance to throw the workspace back to the monitor before the
         // mode is read.
         settle();
         EXPECT_EQ(w.workspace()->currentMode(), MapWorkspaceWidget::DistributionEditor);
         EXPECT_TRUE(w.model().logicalEditCaptureEnabled());
       }},
      {"the stop button closes the draft and leaves the editor", true,
       [](WiredWindow& w) {
         QTest::mouseClick(w.window->stopEditingWidget(), Qt::LeftButton);
         // The draft is closed some time after the click, so the mode, the status and the button
         // are read only when the window no longer counts as editing. The loop's own closing step
         // then finds nothing to do.
         waitUntil([&] { return !w.window->draftEditing(); });
         EXPECT_EQ(w.workspace()->currentMode(), MapWorkspaceWidget::DistributionMonitor);
         EXPECT_EQ(w.status(), QStringLiteral("Read-only · Not editing"));
         EXPECT_FALSE(w.window->stopEditingWidget()->isVisible());
       }},
      {"a capture failure with no draft bound blocks nothing", false,
       [](WiredWindow& w) {
         // Sent from the model as a real failure would be, but without a draft there is nothing to
         // protect: no block, no message box and no text in the status bar may follow.
         emit w.model().signalLogicalEditCaptureFailed(QStringLiteral("lost"));
         settle();
         EXPECT_FALSE(w.window->draftBlocked());
         EXPECT_TRUE(w.boxes.isEmpty());
         EXPECT_TRUE(w.window->statusBar()->currentMessage().isEmpty());
       }},
      {"the session's block leaves the editor, which stays refused", true,
       [](WiredWindow& w) {
         // Blocks at the session and not through the window's blockPersonalDraftEditing(), so what
         // follows shows that the window hears of it from the session.
         w.session().blockEditing(QStringLiteral("held by the test"));
         settle();
         EXPECT_TRUE(w.window->draftBlocked());
         EXPECT_EQ(w.workspace()->currentMode(), MapWorkspaceWidget::DistributionMonitor);
         EXPECT_EQ(w.window->stopEditingWidget()->text(), QStringLiteral("Close blocked private draft"));
         EXPECT_EQ(w.status(), QStringLiteral("Save failed"));
         // Fatal, because the next line indexes the list.
         ASSERT_EQ(w.boxes.size(), 1);
         EXPECT_TRUE(w.boxes[0].text.contains(QStringLiteral("held by the test")));
         // A second attempt to enter. It is read back without settling, so the refusal has to
         // happen within setCurrentMode() itself.
         w.workspace()->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
         EXPECT_EQ(w.workspace()->currentMode(), MapWorkspaceWidget::DistributionMonitor);
       }},
      {"a shortcut edit request opens the settings at the shortcuts", false,
       [](WiredWindow& w) {
         guiShortcutRegistry()->requestEdit(velto::app::GuiShortcutId::Fullscreen);
         EXPECT_EQ(w.window->navigationPages()->currentIndex(), w.window->settingsIndex());
         EXPECT_EQ(w.window->settingsPage()->pages()->currentWidget(),
                   static_cast<QWidget*>(w.window->settingsPage()->shortcutsPage()));
       }},
      {"Manage Units opens the settings at the units", false,
       [](WiredWindow& w) {
         emit w.bar()->signalManageUnitsRequested();
         EXPECT_EQ(w.window->navigationPages()->currentIndex(), w.window->settingsIndex());
         EXPECT_EQ(w.window->settingsPage()->pages()->currentWidget(), w.window->settingsPage()->unitsPage());
       }},
      {"a revision the Projects page asks to show is shown only when the user agrees", false,
       [](WiredWindow& w) {
         model::NetworkHydraulic revision = velto::test::sharedNetworkModel(QStringLiteral("Net1.inp"));
         const QByteArray before = Codec::encode(w.model().networkHydraulic());
         emit w.page().immutableNetworkPreviewRequested(revision, QStringLiteral("r1"));
         // This question does not hold up its sender: the emit has returned and the box is still
         // open, so it can be looked up and answered in plain sequence. The private draft's
         // question in the next row works the other way.
         auto* box = w.named<QMessageBox>(w.window.get(), "openImmutableRevisionBox");
         ASSERT_NE(box, nullptr);
         EXPECT_TRUE(box->isVisible());
         WindowOnPersonalDatabase::answer(box, false);
         settle();
         EXPECT_FALSE(w.window->readOnlyNetwork());
         EXPECT_EQ(Codec::encode(w.model().networkHydraulic()), before);
       }},
      {"a verified draft the Projects page asks to show is shown read-only once the user agrees", false,
       [](WiredWindow& w) {
         const model::NetworkHydraulic draft = velto::test::sharedNetworkModel(QStringLiteral("Net1.inp"));
         bool asked = false;
         // Queued before the emit because the emit does not return until the box is answered. The
         // timer fires in the event loop that runs while the box is open, finds it there and
         // presses Yes. Placed after the emit, it would never be reached.
         QTimer::singleShot(0, w.window.get(), [&] {
           auto* box = w.window->findChild<QMessageBox*>(QStringLiteral("viewPrivateDraftBox"));
           asked = box != nullptr && box->isVisible();
           if (box != nullptr && box->button(QMessageBox::Yes) != nullptr) {
             QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
           } else if (box != nullptr) {
             box->reject();  // not left waiting on a box without Yes
           }
         });
         emit w.page().draftNetworkPreviewRequested(
             draft, model::createUuidV7().toString(QUuid::WithoutBraces), QStringLiteral("3"));
         // Nothing is waited for here: with the answer given inside the emit, the network is
         // already shown and the opening finished when it returns.
         EXPECT_TRUE(asked);
         EXPECT_TRUE(w.window->readOnlyNetwork());
         EXPECT_EQ(Codec::encode(w.model().networkHydraulic()), Codec::encode(draft));
         EXPECT_FALSE(w.window->networkOpenInProgress());
       }},
      {"the network the Projects page exports is written where the user chose", false,
       [](WiredWindow& w) {
         QTemporaryDir dir;
         const QString target = dir.filePath(QStringLiteral("selected.inp"));
         // Starts from the default services and replaces just the file chooser, so no dialog opens
         // but the export is the real one. The path is captured by value because the manager keeps
         // the service beyond this statement.
         velto::app::SimulationManagerServices services = defaultSimulationManagerServices();
         services.chooseExportFile = [target](QWidget*, const QString&) { return target; };
         w.window->simulation()->setServices(services);
         emit w.page().selectedNetworkExportRequested(
             velto::test::sharedNetworkModel(QStringLiteral("Net1.inp")));
         QFile exported(target);
         ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
         EXPECT_TRUE(exported.readAll().contains("[PIPES]"));
         // The window starts with an empty network while Net1.inp has pipes, so any pipe found
         // here would have come from the exported network.
         EXPECT_TRUE(w.model().networkHydraulic().links_pipes.isEmpty())
             << "the window's own network is not touched";
         velto::test::closeMessageBoxes();
       }},
      {"a file chosen for the page's HEAD is imported for the page, not into the window's network", false,
       [](WiredWindow& w) {
         chooseSharedNetwork(*w.window, "Net1.inp");
         QSignalSpy forPage(w.window->simulation(),
                            &velto::app::SimulationManager::signalPrivateHeadNetworkImported);
         emit w.page().selectedHeadImportFileRequested();
         // The signal may already have arrived during the emit, and wait() looks only for a
         // further one. The count is therefore checked first; otherwise an import that finished
         // early would be waited for until the 30 seconds were over.
         ASSERT_TRUE(forPage.size() == 1 || forPage.wait(30000));
         EXPECT_FALSE(forPage[0][0].value<model::NetworkHydraulic>().links_pipes.isEmpty());
         EXPECT_TRUE(w.model().networkHydraulic().links_pipes.isEmpty());
         velto::test::closeMessageBoxes();
       }},
      {"the preparation's progress and failure reach the status line", false,
       [](WiredWindow& w) {
         // The flag tells progress from failure: false gives "Opening…", true gives "Open failed".
         // In both cases the text itself goes to the status bar.
         emit w.page().networkOpenProgress(QStringLiteral("Checking out the branch"), false);
         EXPECT_EQ(w.status(), QStringLiteral("Opening…"));
         EXPECT_EQ(w.window->statusBar()->currentMessage(), QStringLiteral("Checking out the branch"));
         emit w.page().networkOpenProgress(QStringLiteral("The branch is gone"), true);
         EXPECT_EQ(w.status(), QStringLiteral("Open failed"));
         EXPECT_EQ(w.window->statusBar()->currentMessage(), QStringLiteral("The branch is gone"));
       }},
      {"the Projects page's context fills the tool bar's selectors", false,
       [](WiredWindow& w) {
         // The current names are second in their lists, so selectors that just took the first
         // entry would show North and main and fail.
         emit w.page().projectContextChanged(
             {QStringLiteral("North"), QStringLiteral("South")}, QStringLiteral("South"),
             {QStringLiteral("main"), QStringLiteral("dev")}, QStringLiteral("dev"));
         auto* projects = w.named<QComboBox>(w.bar(), "toolbarProjectSelector");
         auto* branches = w.named<QComboBox>(w.bar(), "toolbarBranchSelector");
         EXPECT_EQ(projects->currentText(), QStringLiteral("South"));
         EXPECT_GE(projects->findText(QStringLiteral("North")), 0);
         EXPECT_EQ(branches->currentText(), QStringLiteral("dev"));
         EXPECT_GE(branches->findText(QStringLiteral("main")), 0);
       }},
      {"a project and branch picked in the tool bar are selected on the Projects page", false,
       [](WiredWindow& w) {
         const WindowOnPersonalDatabase::Branch branch = w.newBranch();
         auto* projects = w.named<QComboBox>(w.bar(), "toolbarProjectSelector");
         auto* branches = w.named<QComboBox>(w.bar(), "toolbarBranchSelector");
         // The project has to be chosen first, as its branches are looked up in the second
         // selector right after. setCurrentIndex() emits currentIndexChanged but not activated,
         // which Qt keeps for the user's own choice.
         projects->setCurrentIndex(projects->findText(w.projectLabel()));
         ASSERT_EQ(projects->currentText(), w.projectLabel());
         const int listed = branches->findText(branch.name);
         // Stricter than found: findText() gives -1 for a missing name, and position 0 is not
         // accepted as the branch either.
         ASSERT_GT(listed, 0) << "the page's branches are in the selector";
         branches->setCurrentIndex(listed);
         EXPECT_EQ(w.page().currentSelectionKind(), ProjectsWidget::Branch);
         EXPECT_EQ(w.page().currentSelectionId(), branch.key);
       }},
      {"the tool bar's History request shows the dock", false,
       [](WiredWindow& w) {
         ASSERT_FALSE(w.window->historyPanel()->isVisible());
         w.clickHistoryButton();
         EXPECT_TRUE(w.window->historyPanel()->isVisible());
       }},
      {"the editor's full-screen request gives the editor the full-screen map", false,
       [](WiredWindow& w) {
         w.showMap(MapWorkspaceWidget::DistributionEditor);
         // The request comes from the editor's container, and the editor must be the one to get
         // the full-screen map, with the monitor left as it was. The tool bar goes away with it
         // and returns with the opposite request.
         emit w.editor()->signalMapFullscreenRequested(true);
         EXPECT_TRUE(w.window->mapFullscreenOn());
         EXPECT_TRUE(w.editor()->fullscreen());
         EXPECT_FALSE(w.monitor()->hudFullscreen());
         EXPECT_FALSE(w.bar()->isVisible());
         emit w.editor()->signalMapFullscreenRequested(false);
         EXPECT_FALSE(w.window->mapFullscreenOn());
         EXPECT_FALSE(w.editor()->fullscreen());
         EXPECT_TRUE(w.bar()->isVisible());
       }},
      {"in map full screen a mode change hands the map over and another page ends it", false,
       [](WiredWindow& w) {
         w.showMap(MapWorkspaceWidget::DistributionMonitor);
         emit w.monitor()->signalMapFullscreenRequested(true);
         ASSERT_TRUE(w.monitor()->hudFullscreen());
         // Full screen belongs to the window and not to one container: the mode change moves it
         // from the monitor to the editor and mapFullscreenOn() stays true throughout.
         w.workspace()->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
         EXPECT_FALSE(w.monitor()->hudFullscreen());
         EXPECT_TRUE(w.editor()->fullscreen());
         EXPECT_TRUE(w.window->mapFullscreenOn());
         w.window->navigationPages()->setCurrentIndex(w.window->settingsIndex());
         settle();
         EXPECT_FALSE(w.window->mapFullscreenOn());
         EXPECT_FALSE(w.editor()->fullscreen());
         EXPECT_TRUE(w.bar()->isVisible());
       }},
      {"a zoom typed in the footer moves the editor's map when the editor is shown", false,
       [](WiredWindow& w) {
         w.showMap(MapWorkspaceWidget::DistributionEditor);
         map::MapModel* model = w.workspace()->activeModel();
         ASSERT_NE(model, nullptr);
         // Picks a zoom away from the present one, so that the check cannot pass without a move:
         // from 15 it types 12.5, from 14 or less 16.5, at least 1.5 apart in each case. The half
         // step also shows that the typed value is not rounded.
         const double typed = model->view2dContinuousZoom() > 14.0 ? 12.5 : 16.5;
         emit w.window->footerBar()->zoomEdited(typed);
         EXPECT_NEAR(model->view2dContinuousZoom(), typed, 1e-9);
       }},
      {"a headloss formula chosen with no draft is the model's at once", false,
       [](WiredWindow& w) {
         w.model().replaceNetworkHydraulic(velto::test::sharedNetworkModel(QStringLiteral("Net1.inp")), {});
         auto* selector = w.named<QComboBox>(w.bar(), "toolbarHeadlossFormula");
         // findData() gives -1 for a missing value, and setting that index would just clear the
         // selector. The data are the formulas' numbers: 4 is ChezyManning here, 2 is
         // DarcyWeisbach in the next row.
         ASSERT_GE(selector->findData(4), 0);
         selector->setCurrentIndex(selector->findData(4));
         EXPECT_EQ(w.model().networkHydraulic().options_hydraulic.headloss_formula,
                   model::HydraulicHeadlossFormula::ChezyManning);
       }},
      {"a loaded network's headloss formula and specific gravity are shown", false,
       [](WiredWindow& w) {
         model::NetworkHydraulic network = velto::test::sharedNetworkModel(QStringLiteral("Net1.inp"));
         network.options_hydraulic.headloss_formula = model::HydraulicHeadlossFormula::DarcyWeisbach;
         network.options_hydraulic.specific_gravity = 1.25;
         w.model().replaceNetworkHydraulic(network, {});
         auto* selector = w.named<QComboBox>(w.bar(), "toolbarHeadlossFormula");
         EXPECT_EQ(selector->currentData().toInt(), 2);
         EXPECT_DOUBLE_EQ(velto::units::UnitProfileManager::instance().context.specificGravity, 1.25);
         // The unit profile manager is one instance for the whole program, so the specific gravity
         // is put back to 1.0 by loading the network again. The checks above are EXPECTs, which
         // let this run even when they fail.
         network.options_hydraulic.specific_gravity = 1.0;
         w.model().replaceNetworkHydraulic(network, {});
       }},
      {"the run button runs with the analyses checked in the tool bar", false,
       [](WiredWindow& w) {
         w.model().replaceNetworkHydraulic(velto::test::sharedNetworkModel(QStringLiteral("Net1.inp")), {});
         // Shared with the engine callback, which the simulation manager holds on to, so the list
         // lives as long as either needs it. It is read only after the run has ended.
         auto analyses = std::make_shared<QList<WaterQualityAnalysisType>>();
         velto::app::SimulationManagerServices services = defaultSimulationManagerServices();
         // Notes the analyses requested and then runs the real engine, so the timeline checked at
         // the end holds real results.
         services.runEngine = [analyses](const simulation::EpanetRunRequest& request,
                                         const simulation::EpanetCancelCallback& cancel) {
           for (const auto& run : request.quality_runs) {
             analyses->append(run.analysis_type);
           }
           return simulation::EpanetRunner().run(request, cancel);
         };
         w.window->simulation()->setServices(services);
         w.bar()->setSelectedSimulationQualityAnalyses({WaterQualityAnalysisType::WaterAge});
         QTest::mouseClick(w.named<QPushButton>(w.bar(), "toolbarSimulationRun"), Qt::LeftButton);
         ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window->simulation()->isRunning(); }, 60000));
         // The run being over does not mean that what it queued has been handled; this lets the
         // results reach the model.
         settle();
         EXPECT_EQ(*analyses, QList<WaterQualityAnalysisType>{WaterQualityAnalysisType::WaterAge});
         EXPECT_TRUE(w.model().simulationResultTimeline().has_value());
       }},
      {"a built-in example the Projects page asks for is imported, fitted and not saved", false,
       [](WiredWindow& w) {
         ASSERT_FALSE(builtinExampleRevisions().isEmpty());
         const velto::app::BuiltinExampleRevision& example = builtinExampleRevisions().front();
         // Remembered to show that importing an example does not take the user away from the
         // current page.
         const int page = w.window->navigationPages()->currentIndex();
         emit w.page().builtinExampleRequested(example.resourcePath, example.fileName);
         ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window->simulation()->fileImportPending(); }, 60000));
         settle();
         // Fatal, because the corners read below mean something only for a valid box.
         ASSERT_TRUE(w.model().boundingBoxWgs84Valid()) << example.fileName.toStdString();
         EXPECT_EQ(w.status(), QStringLiteral("Imported · Not saved"));
         const map::MapModel* map = w.window->mapViewModel();
         // The fit is judged by the map's centre, which must lie within the network's box in
         // longitude and latitude. The zoom is not checked.
         EXPECT_GE(map->centerLon(), w.model().boundingBoxWgs84Minimum().longitude_deg);
         EXPECT_LE(map->centerLon(), w.model().boundingBoxWgs84Maximum().longitude_deg);
         EXPECT_GE(map->centerLat(), w.model().boundingBoxWgs84Minimum().latitude_deg);
         EXPECT_LE(map->centerLat(), w.model().boundingBoxWgs84Maximum().latitude_deg);
         EXPECT_EQ(w.window->navigationPages()->currentIndex(), page);
         velto::test::closeMessageBoxes();
       }},
      {"results reach the tool bar's time selector and its choice the model; the log its button", false,
       [](WiredWindow& w) {
         auto* times = w.named<QComboBox>(w.bar(), "toolbarResultTime");
         w.model().setSimulationResultTimeline(velto::test::hourlyTimeline(5));
         EXPECT_EQ(times->count(), 5);
         // Index 3 is the fourth of the five results. The model has to report the same index, so
         // the selector's position and the result's index are the same number.
         times->setCurrentIndex(3);
         EXPECT_EQ(w.model().currentSimulationResultIndex(), 3);
         w.model().clearSimulationResultTimeline();
         EXPECT_EQ(times->count(), 0);
         EXPECT_EQ(w.bar()->simulationRunIconState(), velto::app::SimulationRunIconState::Idle);
         auto* statistics = w.named<QToolButton>(w.bar(), "toolbarSimulationStatistics");
         EXPECT_FALSE(statistics->isEnabled());
         emit w.window->simulation()->signalEpanetLogAvailabilityChanged(true);
         EXPECT_TRUE(statistics->isEnabled());
       }},
      {"each kind of selection opens a collapsed area and brings the inspector forward", false,
       [](WiredWindow& w) {
         HydraulicData& m = w.model();
         // The entities are default-constructed: the signal alone has to bring the inspector
         // forward, whatever it carries. The number printed on failure is the position in this
         // list, from 0 for the tank to 6 for the demand point.
         const std::function<void()> selections[] = {
             [&] { emit m.signalSelectedTank({}); },        [&] { emit m.signalSelectedReservoir({}); },
             [&] { emit m.signalSelectedJunction({}); },    [&] { emit m.signalSelectedPipe({}); },
             [&] { emit m.signalSelectedPump({}); },        [&] { emit m.signalSelectedValve({}); },
             [&] { emit m.signalSelectedDemandPoint({}); },
         };
         int kind = 0;
         for (const auto& select : selections) {
           // Each pass needs an expanded area to collapse, and the selection before it has left
           // one. Had that selection not opened it, this toggle would expand it and the ASSERT
           // would stop the row.
           w.toggleSidebar();
           ASSERT_TRUE(w.window->rightDockAreaIsCollapsed()) << kind;
           // Hidden on its own as well, so that expanding the area is not enough and the selection
           // itself must show the inspector.
           w.inspector()->hide();
           select();
           settle();
           EXPECT_FALSE(w.window->rightDockAreaIsCollapsed()) << kind;
           EXPECT_TRUE(w.inspector()->isVisible()) << kind;
           ++kind;
         }
       }},
      {"a changed provider directory reaches the view model and drops the decoded imagery", false,
       [](WiredWindow& w) {
         map::MapTileRepository* tiles = w.window->imageryTiles();
         map_server::GuiAvailableMapProviderDirectory* catalog = w.window->imageryProviders();
         ASSERT_NE(tiles, nullptr);
         ASSERT_NE(catalog, nullptr);
         QSignalSpy provider(w.window->mapViewModel(), &map::MapModel::providerChanged);
         QSignalSpy dropped(tiles, &map::MapTileRepository::signalTilesDeleted);
         // One change must give exactly one report and one clearing of the tiles; a connection
         // made twice would count two.
         emit catalog->catalogChanged();
         EXPECT_EQ(provider.count(), 1);
         EXPECT_EQ(dropped.count(), 1);
         // The provider itself stays the same. This row stands before the one that chooses the
         // streets provider, because a choice carries over to the next window and would change
         // what is expected here.
         EXPECT_EQ(w.window->mapViewModel()->providerId(), map::MapProviderCatalog::builtinId(1));
       }},
      {"a provider chosen in one navigation panel is the map's and both panels show it; a reported "
       "provider reselects it in both",
       false,
       [](WiredWindow& w) {
         map::MapModel* model = w.window->mapViewModel();
         QComboBox* editorCombo = w.editor()->mapNavigationWidget()->providerCombo();
         QComboBox* monitorCombo = w.monitor()->menu()->mapNavigationWidget()->providerCombo();
         const QString streets = map::MapProviderCatalog::builtinId(2);
         ASSERT_GE(editorCombo->findData(streets), 0) << "the directory offers the built-in providers";
         editorCombo->setCurrentIndex(editorCombo->findData(streets));
         EXPECT_EQ(model->providerId(), streets);
         // The tiles' address has to follow the choice too, not just the stored id.
         EXPECT_TRUE(model->tileEndpoint(1, 2, 3).contains(streets))
             << model->tileEndpoint(1, 2, 3).toStdString();
         EXPECT_EQ(monitorCombo->currentData().toString(), streets);

         // Cleared behind the panels' backs, then a new fallback reports the provider again.
         for (QComboBox* combo : {editorCombo, monitorCombo}) {
           // Unblocked, clearing the selection would count as a choice and could reach the map.
           // The blocker ends with each pass, so both panels' signals work again before the
           // provider is reported.
           const QSignalBlocker quiet(combo);
           combo->setCurrentIndex(-1);
         }
         emit map_server::mapProviderCatalog()->fallbackChanged();
         EXPECT_EQ(editorCombo->currentData().toString(), streets);
         EXPECT_EQ(monitorCombo->currentData().toString(), streets);
         EXPECT_EQ(model->providerId(), streets);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Built anew for each row and destroyed at the end of the pass, so docks, full screen and
    // collapsed areas do not leak into the next row.
    WiredWindow w;
    if (row.draft) {
      w.openDraft();
      // The ASSERT in openDraft() returns only from there. Without this check the row would be
      // driven on a window with no draft to edit.
      if (::testing::Test::HasFatalFailure()) {
        continue;
      }
    }
    row.drive(w);
    // Some draft rows end with the draft still open or blocked. It is closed here, and waited for,
    // before the window and then the queue folder are destroyed.
    if (w.window->draftEditing()) {
      QTest::mouseClick(w.window->stopEditingWidget(), Qt::LeftButton);
      waitUntil([&] { return !w.window->draftEditing(); });
    }
  }
}

// The map provider chosen in the navigation panel is the one the next window starts with.
TEST(MainWindowWiring, TheChosenMapProviderComesBackInTheNextWindow) {
  const QString standard = map::MapProviderCatalog::builtinId(1);
  const QString streets = map::MapProviderCatalog::builtinId(2);
  // Chooses through the monitor's navigation panel, as a user would, and confirms that the map
  // took it. A failed ASSERT leaves only the lambda, not the test.
  const auto choose = [](WiredWindow& w, const QString& provider) {
    QComboBox* combo = w.monitor()->menu()->mapNavigationWidget()->providerCombo();
    ASSERT_GE(combo->findData(provider), 0);
    combo->setCurrentIndex(combo->findData(provider));
    ASSERT_EQ(w.window->mapViewModel()->providerId(), provider);
  };
  {
    // The inner scope destroys this window before the next one is built, so the choice has to come
    // back from where it was kept and not from a window still alive.
    WiredWindow first;
    // From whatever an earlier window left chosen.
    choose(first, standard);
    // Setting a combo box to the index it already has emits nothing. If an earlier window had left
    // streets chosen, this line alone would change nothing, so standard is chosen first to make it
    // a real change.
    choose(first, streets);
  }
  WiredWindow next;
  // The map and its panel are checked separately, since either could come up with the default
  // while the other remembered the choice.
  EXPECT_EQ(next.window->mapViewModel()->providerId(), streets);
  EXPECT_EQ(next.monitor()->menu()->mapNavigationWidget()->providerCombo()->currentData().toString(),
            streets);
  // Back to the default, which the next windows of this program start with.
  choose(next, standard);
}

}  // namespace
}  // namespace velto::app::test
