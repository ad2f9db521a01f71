// The revision graph widget offscreen: fits and clamping, the navigation tick on a test clock
// (key holds, zoom taps and holds, wheel notches, flings), activation and unfolding by mouse,
// tooltips, motion stopping on hide and focus loss, and the updates of the display model.

#include <velto/app/gui_configuration.h>
#include <velto/app/projects/project_revision_graph.h>
#include <velto/app/shortcut_registry.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "settings_test_support.h"

// Drives a shown widget with synthetic key, mouse and wheel events and reads back its camera,
// motion and display list. Time is a counter in the fixture which the widget reads through an
// injected clock, so speeds and zoom targets after a number of ticks can be stated as plain
// arithmetic; the initial fit is waited for in real time instead. The usual order is nodes, fit,
// input, ticks, then checks. Shortcuts live in a registry outside the widget, so the fixture
// resets them before and after each test.
VELTO_SETTINGS_TEST_ENVIRONMENT(true)

using velto::app::ProjectGraphBranchHead;
using velto::app::ProjectGraphNode;
using velto::app::ProjectGraphNodeKind;
using velto::app::ProjectRevisionGraph;
using velto::app::ProjectServerAvailability;

namespace {

ProjectGraphNode graphCard(ProjectGraphNodeKind kind, const QString& id, QPointF at) {
  ProjectGraphNode n;
  n.kind = qint32(kind);
  n.id = id;
  n.position = at;
  n.title = id;
  return n;
}

// Each entry of heads serves as both fields of a branch head, which is what makes the revision a
// HEAD revision that stays shown in the heads-only view. The project id is fixed and needs no
// matching card in the list.
ProjectGraphNode revisionCard(const QString& id, QPointF at, const QStringList& parents = {},
                              const QStringList& heads = {}) {
  ProjectGraphNode n = graphCard(ProjectGraphNodeKind::Revision, id, at);
  n.parentIds = parents;
  n.projectNodeId = "group:project:p";
  for (const QString& head : heads) {
    n.heads.append(ProjectGraphBranchHead{head, head});
  }
  return n;
}

// Cards far apart: much larger than any viewport at zoom 1.
QList<ProjectGraphNode> wideGraph() {
  // The centres lie 6000 x 4000 units apart. Even at the lowest zoom of 0.25 that is 1500 x 1000
  // pixels, more than the 1000 x 600 window, so pans along x are not held back by the centring of
  // small graphs.
  return {revisionCard("west", {-3000, -2000}), revisionCard("east", {3000, 2000})};
}

class ProjectRevisionGraphTest : public ::testing::Test {
protected:
  // The memory store comes before the widget is built, and the clock before it is shown, so that
  // neither stored settings nor real time reach the navigation.
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    velto::app::guiShortcutRegistry()->resetAllShortcuts();
    graph = std::make_unique<ProjectRevisionGraph>();
    graph->setClockForTesting([this] { return now; });
    graph->resize(1000, 600);
    graph->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.get()));
  }
  // The widget goes first, so that resetting the shortcuts does not reach a living graph, which
  // reacts to changed navigation shortcuts.
  void TearDown() override {
    graph.reset();
    velto::app::guiShortcutRegistry()->resetAllShortcuts();
  }

  // Advances the test clock and runs one navigation tick.
  void tick(qint64 ms = 50) {
    // The clock must move before the tick: the step is scaled by the time passed since the last
    // one, and without the advance there would be none.
    now += ms;
    graph->updateNavigation();
  }
  void key(QEvent::Type type, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 scan = 0,
           bool autoRepeat = false, const QString& text = {}) {
    // The long constructor is used because it carries a native scan code, by which the widget
    // pairs a release with its press.
    QKeyEvent event(type, code, modifiers, scan, 0, 0, text, autoRepeat);
    // sendEvent delivers synchronously, so the state can be checked on the next line without
    // running the event loop.
    QApplication::sendEvent(graph.get(), &event);
  }
  void press(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 scan = 0) {
    key(QEvent::KeyPress, code, modifiers, scan);
  }
  void release(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 scan = 0) {
    key(QEvent::KeyRelease, code, modifiers, scan);
  }
  // The buttons argument is the set held after the event: the left button for a press or a drag,
  // none for a release or a plain hover. A move names no button of its own, as Qt expects.
  void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, graph->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(graph.get(), &event);
  }
  void wheel(QPointF at, int angle) {
    // The pixel delta stays empty, so the angle alone counts; 120 is one notch of an ordinary
    // wheel.
    QWheelEvent event(at, graph->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(graph.get(), &event);
  }
  // The widget's own paint events delivered so far.
  int paintsAfterEvents() {
    // Repaints are posted, not run at once. Draining the queue first makes the count include those
    // already requested, so a later difference belongs to the calls in between.
    QCoreApplication::processEvents();
    return graph->paintCount();
  }

  // Milliseconds. Declared before the graph, whose clock reads it, so it also outlives the graph
  // when members are destroyed.
  qint64 now = 1000;
  std::unique_ptr<ProjectRevisionGraph> graph;
};

// The centres are 262 x 220 units apart and the half sizes of the two cards add 238 and 80, giving
// 500 x 300. Filling the 1000 x 600 window would need zoom 2 on both axes; the expected 568/470 is
// lower because the fit leaves room around the cards.
TEST_F(ProjectRevisionGraphTest, FitFramesTheCardsWithinItsZoomLimits) {
  // A revision and a server card covering 500 x 300 graph units.
  graph->setNodes({revisionCard("r", {-138, -108}),
                   graphCard(ProjectGraphNodeKind::Server, "group:server:s", {124, 112})});
  graph->fitGraph();
  EXPECT_NEAR(graph->zoomFactor(), 568.0 / 470.0, 1e-12);
  EXPECT_NEAR(graph->zoomFactor(), 1.2085, 1e-4);
  const QRectF bounds = graph->graphBounds();
  EXPECT_DOUBLE_EQ(bounds.width(), 500);
  EXPECT_DOUBLE_EQ(bounds.height(), 300);
  // The fit puts the middle of the bounds on the middle of the viewport, 500 and 300.
  const QPointF centre = graph->graphToViewport(bounds.center());
  EXPECT_NEAR(centre.x(), 500, 1e-9);
  EXPECT_NEAR(centre.y(), 300, 1e-9);
  EXPECT_FALSE(graph->initialFitPending());

  // One card in a huge window would allow a much larger zoom, so this shows the upper limit of a
  // fit. It is lower than the limit of 3 that the zoom keys reach.
  graph->setNodes({graphCard(ProjectGraphNodeKind::Project, "group:project:p", {0, 0})});
  graph->resize(3000, 3000);
  graph->fitGraph();
  EXPECT_DOUBLE_EQ(graph->zoomFactor(), 1.5);
  // Here 6000 units across 400 pixels would ask for less than 0.07, and the lower limit of 0.25
  // holds.
  graph->setNodes(wideGraph());
  graph->resize(400, 300);
  graph->fitGraph();
  EXPECT_DOUBLE_EQ(graph->zoomFactor(), 0.25);
}

// setNodes only starts the timer; the fit itself needs the event loop. An automatic fit leaves the
// camera unplaced, and this is the state in which later node changes may refit it.
TEST_F(ProjectRevisionGraphTest, FirstNodesOnAShownWidgetAreFittedByTheInitialTimer) {
  graph->setNodes({revisionCard("r", {0, 0})});
  EXPECT_TRUE(graph->initialFitTimerActive());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !graph->initialFitPending(); }, 2000));
  EXPECT_FALSE(graph->cameraPlaced());
  EXPECT_DOUBLE_EQ(graph->zoomFactor(), 1.5);
}

// A graph smaller than the viewport has no room to move, so the clamp keeps the offset. It must
// also clear the speed: half a second of held key would otherwise build up motion that does
// nothing.
TEST_F(ProjectRevisionGraphTest, SmallGraphStaysCentredAndPansStopAtTheEdge) {
  graph->setNodes({revisionCard("r", {0, 0})});
  graph->fitGraph();
  const QPointF centred = graph->cameraOffset();
  press(Qt::Key_Left);
  for (int i = 0; i < 10; ++i) {
    tick();
  }
  EXPECT_EQ(graph->cameraOffset(), centred);
  EXPECT_EQ(graph->panVelocity(), QPointF(0, 0));
}

TEST_F(ProjectRevisionGraphTest, EnsureNodeVisibleKeepsAnEighteenPixelMargin) {
  graph->setNodes(wideGraph());
  graph->fitGraph();
  // Even fitted at 0.25 the west card (mirrored to the bottom) lies off screen; bring it in.
  const QPointF offset = graph->cameraOffset();
  // The card sticks out at the left and at the bottom, so it is moved just far enough on both
  // axes: its left edge to 18 and its bottom edge to 600 - 18 = 582.
  graph->ensureNodeVisible("west");
  const QRectF card = graph->nodeRect(graph->displayNodes()[0]);
  EXPECT_NEAR(graph->graphToViewport(card.topLeft()).x(), 18, 1e-9);
  EXPECT_NEAR(graph->graphToViewport(card.bottomRight()).y(), 600 - 18, 1e-9);
  EXPECT_NE(graph->cameraOffset(), offset);

  // Already inside the margin: nothing moves.
  const QPointF settled = graph->cameraOffset();
  graph->ensureNodeVisible("west");
  EXPECT_EQ(graph->cameraOffset(), settled);
  // An unknown id is ignored and does not move the camera.
  graph->ensureNodeVisible("nothing");
  EXPECT_EQ(graph->cameraOffset(), settled);
}

// A call that has nothing to move must not count as a placement, or a mere selection of a visible
// card would end the automatic refitting.
TEST_F(ProjectRevisionGraphTest, EnsureNodeVisibleInsideTheMarginLeavesTheCameraUnplaced) {
  graph->setNodes({revisionCard("r", {0, 0})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !graph->initialFitPending(); }, 2000));
  graph->ensureNodeVisible("r");
  EXPECT_FALSE(graph->cameraPlaced());
}

// A key sequence and the pan it leaves after one 50 ms tick (pixels per second along x).
struct KeyStep {
  QEvent::Type type;
  int key;
  Qt::KeyboardModifiers modifiers;
  // Zero stands for no scan code; press and release are then paired by the key code.
  quint32 scan;
  bool autoRepeat;
};

struct KeyCase {
  const char* name;
  QString panLeftShortcut;  // empty: the default
  QList<KeyStep> steps;
  // Positive moves the drawing to the right, which is what panning left means here.
  double expectedVelocityX;
};

TEST_F(ProjectRevisionGraphTest, KeyHoldsPanByTheirBindings) {
  const auto down = [](int k, Qt::KeyboardModifiers m = Qt::NoModifier, quint32 scan = 0,
                       bool repeat = false) {
    return KeyStep{QEvent::KeyPress, k, m, scan, repeat};
  };
  const auto up = [](int k, Qt::KeyboardModifiers m = Qt::NoModifier, quint32 scan = 0, bool repeat = false) {
    return KeyStep{QEvent::KeyRelease, k, m, scan, repeat};
  };
  // An arrow pans without a binding, but not with Ctrl unless the registry binds that combination.
  // From rest one 50 ms tick gives 140, an acceleration of 2800 pixels per second squared; Shift
  // gives 245, which is 1.75 times as much, also when pressed after the arrow. Scan codes decide
  // over key codes: 105 released as another key ends the hold, 106 with the same key code does
  // not. A release flagged as auto-repeat is no real release.
  const KeyCase cases[] = {
      {"arrow", {}, {down(Qt::Key_Left)}, 140},
      {"arrow right", {}, {down(Qt::Key_Right)}, -140},
      {"Ctrl+Left is not a plain press", {}, {down(Qt::Key_Left, Qt::ControlModifier)}, 0},
      {"Ctrl+Left as the registry's shortcut", "Ctrl+Left", {down(Qt::Key_Left, Qt::ControlModifier)}, 140},
      {"registry shortcut", {}, {down(Qt::Key_A)}, 140},
      {"registry shortcut with Shift runs fast", {}, {down(Qt::Key_A, Qt::ShiftModifier)}, 245},
      {"arrow then Shift", {}, {down(Qt::Key_Left), down(Qt::Key_Shift, Qt::ShiftModifier)}, 245},
      {"release ends the hold", {}, {down(Qt::Key_Left), up(Qt::Key_Left)}, 0},
      {"same scan code, other key code", {}, {down(Qt::Key_Left, {}, 105), up(Qt::Key_A, {}, 105)}, 0},
      {"other scan code, same key code", {}, {down(Qt::Key_Left, {}, 105), up(Qt::Key_Left, {}, 106)}, 140},
      {"auto-repeat keeps the hold",
       {},
       {down(Qt::Key_Left), up(Qt::Key_Left, {}, 0, true), down(Qt::Key_Left, {}, 0, true)},
       140},
      {"changed shortcut", "J", {down(Qt::Key_A)}, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds and speed left by the previous row would add to this one, as the rows share one
    // widget.
    graph->stopNavigation();
    graph->setNodes(wideGraph());
    graph->fitGraph();
    graph->resize(1000, 600);
    if (!c.panLeftShortcut.isEmpty()) {
      ASSERT_TRUE(velto::app::guiShortcutRegistry()->setShortcut(
          velto::app::GuiShortcutId::MapPanLeft, velto::app::guiShortcutKeySequence(c.panLeftShortcut)));
    }
    // Zoom 1 leaves room to pan both ways.
    for (const KeyStep& step : c.steps) {
      key(step.type, step.key, step.modifiers, step.scan, step.autoRepeat);
    }
    tick();
    EXPECT_NEAR(graph->panVelocity().x(), c.expectedVelocityX, 1e-9);
    graph->stopNavigation();
    // Without this the shortcut set by one row would stay bound in the rows after it, most of
    // which rely on the default.
    velto::app::guiShortcutRegistry()->resetAllShortcuts();
  }
}

// The held key was matched against the old bindings, so a change to a navigation shortcut drops
// the hold. It need not be the held one: rebinding zoom-in stops a pan too, while rebinding the
// simulation shortcut leaves it running.
TEST_F(ProjectRevisionGraphTest, ChangingANavigationShortcutStopsAHeldPan) {
  graph->setNodes(wideGraph());
  graph->fitGraph();
  press(Qt::Key_Left);
  tick();
  ASSERT_GT(graph->panVelocity().x(), 0);
  ASSERT_TRUE(velto::app::guiShortcutRegistry()->setShortcut(velto::app::GuiShortcutId::SimulationRun,
                                                             velto::app::guiShortcutKeySequence("F9")));
  EXPECT_TRUE(graph->navigationActive());
  ASSERT_TRUE(velto::app::guiShortcutRegistry()->setShortcut(velto::app::GuiShortcutId::MapZoomIn,
                                                             velto::app::guiShortcutKeySequence("R")));
  EXPECT_FALSE(graph->navigationActive());
  EXPECT_EQ(graph->keyboardDirection(), QPointF(0, 0));
  EXPECT_EQ(graph->panVelocity(), QPointF(0, 0));
}

TEST_F(ProjectRevisionGraphTest, PanAcceleratesAndBrakes) {
  graph->setNodes(wideGraph());
  graph->fitGraph();
  graph->resize(1000, 600);
  press(Qt::Key_Left);
  for (int i = 0; i < 7; ++i) {
    tick();
  }
  // At 140 a tick, six ticks give 840 and the seventh would give 980, so the speed is capped at
  // 900.
  EXPECT_DOUBLE_EQ(graph->panVelocity().x(), 900);
  release(Qt::Key_Left);
  // Braking is quicker than speeding up: 900 is gone within five ticks, so each takes off at least
  // 180 on average.
  for (int i = 0; i < 5; ++i) {
    tick();
  }
  EXPECT_EQ(graph->panVelocity(), QPointF(0, 0));
  EXPECT_FALSE(graph->navigationActive());
}

TEST_F(ProjectRevisionGraphTest, ZoomKeysTapHoldAndStopAtTheLimits) {
  graph->setNodes(wideGraph());
  graph->fitGraph();  // zoom 0.25: log2 -2
  ASSERT_DOUBLE_EQ(graph->zoomFactor(), 0.25);
  // A tap within one tick moves the target by the tap step.
  press(Qt::Key_E);
  release(Qt::Key_E);
  EXPECT_NEAR(graph->zoomTargetLog2(), -2 + 0.35, 1e-12);
  // The zoom only approaches its target over the ticks, hence the tolerance below; two seconds are
  // enough to settle and end the animation.
  for (int i = 0; i < 40; ++i) {
    tick();
  }
  EXPECT_NEAR(std::log2(graph->zoomFactor()), -1.65, 1e-4);
  EXPECT_FALSE(graph->navigationActive());

  // A one-second hold moves the target 1.5 (3 with Shift).
  graph->fitGraph();
  press(Qt::Key_E);
  // Twenty ticks of 50 ms make one second, with 0.075 added to the target by each tick.
  for (int i = 0; i < 20; ++i) {
    tick();
  }
  EXPECT_NEAR(graph->zoomTargetLog2(), -2 + 1.5, 1e-9);
  release(Qt::Key_E);
  graph->fitGraph();
  press(Qt::Key_E, Qt::ShiftModifier);
  for (int i = 0; i < 20; ++i) {
    tick();
  }
  EXPECT_NEAR(graph->zoomTargetLog2(), -2 + 3.0, 1e-9);

  // Held on past the upper limit: zoom 3, and the animation ends at the first tick after release.
  for (int i = 0; i < 60; ++i) {
    tick();
  }
  EXPECT_DOUBLE_EQ(graph->zoomFactor(), 3.0);
  release(Qt::Key_E);
  tick();
  EXPECT_DOUBLE_EQ(graph->zoomFactor(), 3.0);
  EXPECT_FALSE(graph->navigationActive());
}

// A notch adds 0.5 to the target and the second builds on the target, not on the zoom reached so
// far: -2 + 2 * 0.5 = -1, which is zoom 0.5. The graph point under the cursor must end where it
// began.
TEST_F(ProjectRevisionGraphTest, WheelNotchesAccumulateAboutTheCursor) {
  graph->setNodes(wideGraph());
  graph->fitGraph();
  const QPointF cursor(300, 200);
  const QPointF under = graph->mapToGraph(cursor);
  wheel(cursor, 120);
  wheel(cursor, 120);
  EXPECT_NEAR(graph->zoomTargetLog2(), -2 + 1.0, 1e-12);
  for (int i = 0; i < 40; ++i) {
    tick();
  }
  EXPECT_NEAR(graph->zoomFactor(), 0.5, 1e-4);
  const QPointF back = graph->graphToViewport(under);
  EXPECT_NEAR(back.x(), cursor.x(), 1e-6);
  EXPECT_NEAR(back.y(), cursor.y(), 1e-6);
  // Twenty notches back would ask for ten less than the current target; it is clamped to -2 at
  // once, before a tick runs.
  wheel(cursor, -120 * 20);
  EXPECT_DOUBLE_EQ(graph->zoomTargetLog2(), -2);
}

TEST_F(ProjectRevisionGraphTest, QuickDragFlingsAndAPausedOneStops) {
  graph->setNodes(wideGraph());
  graph->fitGraph();
  graph->resize(1000, 600);
  // Both pauses lie on either side of the 100 ms after which a drag counts as stopped before the
  // release.
  for (const qint64 pause : {qint64(10), qint64(101)}) {
    SCOPED_TRACE(pause);
    mouse(QEvent::MouseButtonPress, {500, 300}, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i) {
      now += 10;
      mouse(QEvent::MouseMove, {500.0 + 10 * i, 300}, Qt::LeftButton);
    }
    now += pause;
    mouse(QEvent::MouseButtonRelease, {550, 300}, Qt::NoButton);
    if (pause <= 100) {
      // Each move covers 10 pixels in 10 ms, so 1000 pixels per second. The pause before the
      // release is not averaged in: 50 pixels over 60 ms would give only about 833.
      EXPECT_NEAR(graph->panVelocity().x(), 1000, 1e-6);
      EXPECT_TRUE(graph->navigationActive());
    } else {
      EXPECT_EQ(graph->panVelocity(), QPointF(0, 0));
    }
    graph->stopNavigation();
  }
}

TEST_F(ProjectRevisionGraphTest, PressesActivateCardsAndUnfoldOmissions) {
  QList<ProjectGraphNode> nodes{
      graphCard(ProjectGraphNodeKind::Server, "group:server:src", {-600, 0}),
      graphCard(ProjectGraphNodeKind::Project, "group:project:src|p", {-300, 0}),
      graphCard(ProjectGraphNodeKind::Head, "group:branch:src|p:b", {0, 0}),
      revisionCard("src|p|r", {300, 0}, {}, {"src|p:b"}),
  };
  // Drawn bottom-up the display keeps the given positions, so the clicks below can use the same
  // coordinates as the nodes.
  graph->setTopDown(false);
  graph->setNodes(nodes);
  graph->fitGraph();
  QSignalSpy servers(graph.get(), &ProjectRevisionGraph::serverActivated);
  QSignalSpy projects(graph.get(), &ProjectRevisionGraph::projectActivated);
  QSignalSpy heads(graph.get(), &ProjectRevisionGraph::headActivated);
  QSignalSpy revisions(graph.get(), &ProjectRevisionGraph::revisionActivated);
  const auto click = [&](QPointF graphPoint) {
    const QPointF at = graph->graphToViewport(graphPoint);
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  };
  click({-600, 0});
  click({-300, 0});
  click({0, 0});
  click({300, 0});
  click({300, 0});    // a double click reaches the widget as two presses
  click({150, 300});  // empty canvas
  // The signals for databases, projects and heads carry the id without its group prefix; a
  // revision's id is passed whole. The press on empty canvas adds to none of the counts.
  ASSERT_EQ(servers.size(), 1);
  EXPECT_EQ(servers[0][0].toString(), "src");
  ASSERT_EQ(projects.size(), 1);
  EXPECT_EQ(projects[0][0].toString(), "src|p");
  ASSERT_EQ(heads.size(), 1);
  EXPECT_EQ(heads[0][0].toString(), "src|p:b");
  ASSERT_EQ(revisions.size(), 2);
  EXPECT_EQ(revisions[1][0].toString(), "src|p|r");

  // Heads only: a hidden parent folds into an omission; a press on it unfolds without a signal.
  nodes.append(revisionCard("src|p|q", {300, 164}));
  // The parent carries no head and is no fork, so the heads-only view hides it and leaves one
  // omission in its place.
  nodes[3].parentIds = {"src|p|q"};
  graph->setNodes(nodes);
  graph->setShowFullTree(false);
  ASSERT_EQ(graph->omissionCount(), 1);
  const QPointF omission = graph->omissionViewportPosition(0);
  mouse(QEvent::MouseButtonPress, omission, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, omission, Qt::NoButton);
  EXPECT_EQ(graph->omissionCount(), 0);
  EXPECT_EQ(revisions.size(), 2);
  // With no omission left, index 0 is out of range and answers with the origin.
  EXPECT_EQ(graph->omissionViewportPosition(0), QPointF(0, 0));
}

TEST_F(ProjectRevisionGraphTest, HoverOverADatabaseShowsItsAvailability) {
  ProjectGraphNode server = graphCard(ProjectGraphNodeKind::Server, "group:server:s", {0, 0});
  server.title = "Plant";
  graph->setNodes({server, graphCard(ProjectGraphNodeKind::Server, "group:server:t", {400, 0})});
  graph->fitGraph();
  // The database is named by its bare id here, while its card is looked up under the prefixed one.
  graph->updateServerAvailability("s", {QColor("#c9a227"), "Checking", "Waiting for a database response"});
  mouse(QEvent::MouseMove, graph->graphToViewport({0, 0}), Qt::NoButton);
  EXPECT_EQ(graph->toolTip(), "Plant\nChecking: Waiting for a database response");
  // The second database has no availability yet, so the old tooltip must be cleared rather than
  // stay from the first card.
  mouse(QEvent::MouseMove, graph->graphToViewport({400, 0}), Qt::NoButton);
  EXPECT_EQ(graph->toolTip(), QString());
}

// A key release after hiding or losing the focus may never arrive, so both must forget the held
// keys. A pan and a zoom are held together to cover both kinds of motion, and the tick after
// showing again proves that nothing resumes.
TEST_F(ProjectRevisionGraphTest, HidingAndFocusLossStopAllMotion) {
  graph->setNodes(wideGraph());
  graph->fitGraph();
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hide" : "focus loss");
    graph->show();
    graph->setFocus();
    press(Qt::Key_Left);
    press(Qt::Key_E);
    tick();
    ASSERT_TRUE(graph->navigationActive());
    if (hide) {
      graph->hide();
    } else {
      QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(graph.get(), &out);
    }
    EXPECT_FALSE(graph->navigationActive());
    EXPECT_EQ(graph->keyboardDirection(), QPointF(0, 0));
    EXPECT_EQ(graph->panVelocity(), QPointF(0, 0));
    graph->show();
    tick();
    EXPECT_FALSE(graph->navigationActive());
  }
}

TEST_F(ProjectRevisionGraphTest, TextChangesKeepRevealedRevisionsAndMovesDropThem) {
  QList<ProjectGraphNode> nodes{revisionCard("r0", {0, 0}), revisionCard("r1", {0, -164}, {"r0"}),
                                revisionCard("r2", {0, -328}, {"r1"}, {"b"})};
  graph->setNodes(nodes);
  graph->setShowFullTree(false);
  ASSERT_EQ(graph->displayNodes().size(), 1);
  // Only r2 has a head, so r1 and r0 form one hidden run; naming its first revision reveals the
  // whole run, one card plus two.
  graph->expandHiddenAncestors("r1");
  ASSERT_EQ(graph->displayNodes().size(), 3);

  nodes[0].title = "renamed";
  nodes[1].caption = "new caption";
  graph->setNodes(nodes);
  EXPECT_EQ(graph->displayNodes().size(), 3);
  EXPECT_EQ(graph->nodeTitle("r0"), "renamed");

  // Even a thousandth of a unit counts as a new layout, and a new layout starts with the hidden
  // runs folded again.
  nodes[0].position += QPointF(0, 1e-3);
  graph->setNodes(nodes);
  EXPECT_EQ(graph->displayNodes().size(), 1);
  // The hidden revision still answers for its title.
  EXPECT_EQ(graph->nodeTitle("r0"), "renamed");
  EXPECT_EQ(graph->nodeBranchCaption("r1"), "new caption");

  graph->expandHiddenAncestors("r1");
  graph->setShowFullTree(false);  // heads-only again collapses what was revealed
  EXPECT_EQ(graph->displayNodes().size(), 1);
}

// In the heads-only view F stays as the fork. Revealing S opens not just T between F and S but
// also A1 and B1, so that each line is unbroken from its HEAD down to the selection. The display
// keeps the order of the node list, whatever the order of revealing.
TEST_F(ProjectRevisionGraphTest, SelectingAHiddenRevisionRevealsEveryAncestryThatReachesIt) {
  // S is below the fork F; both HEAD revisions reach it through their own parents.
  const QList<ProjectGraphNode> nodes{
      revisionCard("S", {0, 0}),
      revisionCard("T", {0, -164}, {"S"}),
      revisionCard("F", {0, -328}, {"T"}),
      revisionCard("A1", {-200, -492}, {"F"}),
      revisionCard("A2", {-200, -656}, {"A1"}, {"a"}),
      revisionCard("B1", {200, -492}, {"F"}),
      revisionCard("B2", {200, -656}, {"B1"}, {"b"}),
  };
  graph->setNodes(nodes);
  graph->setShowFullTree(false);
  QStringList shown;
  for (const ProjectGraphNode& n : graph->displayNodes()) {
    shown.append(n.id);
  }
  ASSERT_EQ(shown, QStringList({"F", "A2", "B2"}));
  graph->setSelection("S");
  shown.clear();
  for (const ProjectGraphNode& n : graph->displayNodes()) {
    shown.append(n.id);
  }
  EXPECT_EQ(shown, QStringList({"S", "T", "F", "A1", "A2", "B1", "B2"}));
  EXPECT_EQ(graph->selectionId(), "S");
}

// The first round applies the values and its repaints are drained into the baseline; repeating
// them must then request nothing. Top-down is already the default, so setting it is no change
// either, and an empty title map leaves the titles alone.
TEST_F(ProjectRevisionGraphTest, UnchangedTextsDoNotRepaint) {
  ProjectGraphNode server = graphCard(ProjectGraphNodeKind::Server, "group:server:s", {0, 0});
  graph->setNodes({server, revisionCard("r", {0, -300})});
  const ProjectServerAvailability ready{QColor(0, 160, 0), "Ready", "Connected"};
  graph->updateServerAvailability("s", ready);
  graph->refreshNodeTitles({{"r", "First"}});
  const int before = paintsAfterEvents();
  graph->updateServerAvailability("s", ready);
  graph->refreshNodeTitles({{"r", "First"}});
  graph->refreshNodeTitles({});
  graph->setTopDown(true);
  EXPECT_EQ(paintsAfterEvents(), before);
  // The texts are the same and only the colour differs, which is enough to repaint.
  graph->updateServerAvailability("s", {QColor(160, 0, 0), "Ready", "Connected"});
  const int recoloured = paintsAfterEvents();
  EXPECT_GT(recoloured, before);
  EXPECT_EQ(graph->displayNodes()[0].statusColor, QColor(160, 0, 0));
  EXPECT_EQ(graph->nodeTitle("r"), "First");
}

// The texts are rebuilt from the caption kind and the branch names, not from what the card held,
// so the stale title gives way to HEAD. The title lookup and the display are separate lists, and
// both must be updated.
TEST_F(ProjectRevisionGraphTest, RetranslatedCaptionsReachBothListsAndRepaint) {
  ProjectGraphNode head = graphCard(ProjectGraphNodeKind::Head, "group:branch:p:b", {0, 0});
  head.captionKind = qint32(velto::app::ProjectGraphCaptionKind::HeadBranch);
  head.branchNames = {"dev"};
  head.title = "stale";
  graph->setNodes({head});
  const int before = paintsAfterEvents();
  graph->retranslateCaptions();
  EXPECT_GT(paintsAfterEvents(), before);
  EXPECT_EQ(graph->nodeBranchCaption("group:branch:p:b"), "Branch: dev");
  EXPECT_EQ(graph->displayNodes()[0].title, "HEAD");
  EXPECT_EQ(graph->displayNodes()[0].caption, "Branch: dev");
}

// How setNodes treats the camera, from the state a history of fits and moves left behind.
TEST_F(ProjectRevisionGraphTest, NewNodesKeepScheduleFitOrDeferTheCamera) {
  const QList<ProjectGraphNode> first{revisionCard("a", {0, 0}), revisionCard("b", {600, 0})};
  const QList<ProjectGraphNode> moved{revisionCard("a", {0, 0}), revisionCard("b", {1800, 0})};
  const QList<ProjectGraphNode> servers{graphCard(ProjectGraphNodeKind::Server, "group:server:s", {0, 0})};
  const QList<ProjectGraphNode> serversMoved{
      graphCard(ProjectGraphNodeKind::Server, "group:server:s", {900, 0})};
  // The assertion returns from this lambda only, so a fit that times out is reported and the case
  // still runs on.
  const auto autoFitted = [&](const QList<ProjectGraphNode>& nodes) {
    graph->setNodes(nodes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !graph->initialFitPending(); }, 2000));
  };
  // Keep leaves the camera alone, Schedule starts the initial timer, FitNow refits inside
  // setNodes, and Defer remembers the fit until the widget is shown.
  enum class Outcome { Keep, Schedule, FitNow, Defer };
  struct Case {
    const char* name;
    std::function<void()> before;
    QList<ProjectGraphNode> next;
    Outcome outcome;
  };
  // A placed camera is kept only if the last fit framed comparable content: revisions before, or
  // servers alone both times. Servers giving way to revisions schedule a new fit. After an
  // automatic fit, changed nodes refit, unless the new list is empty.
  const Case cases[] = {
      {"placed by a key, never fitted", [&] { press(Qt::Key_Left); }, first, Outcome::Schedule},
      {"placed, last fit framed revisions",
       [&] {
         graph->setNodes(first);
         graph->fitGraph();
       },
       moved, Outcome::Keep},
      {"placed, servers only before and after",
       [&] {
         graph->setNodes(servers);
         graph->fitGraph();
       },
       serversMoved, Outcome::Keep},
      {"placed, servers only before, revisions now",
       [&] {
         graph->setNodes(servers);
         graph->fitGraph();
       },
       first, Outcome::Schedule},
      {"unchanged after an automatic fit", [&] { autoFitted(first); }, first, Outcome::Keep},
      {"changed to nothing", [&] { autoFitted(first); }, {}, Outcome::Keep},
      {"changed while visible", [&] { autoFitted(first); }, moved, Outcome::FitNow},
      {"changed while hidden",
       [&] {
         autoFitted(first);
         graph->hide();
       },
       moved, Outcome::Defer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh widget for each case, as the outcome depends on the whole history of fits and moves.
    // The lambdas reach the graph through the fixture, so they act on the new one.
    graph = std::make_unique<ProjectRevisionGraph>();
    graph->setClockForTesting([this] { return now; });
    graph->resize(1000, 600);
    graph->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.get()));
    c.before();
    const double zoomBefore = graph->zoomFactor();
    const bool placedBefore = graph->cameraPlaced();
    graph->setNodes(c.next);
    switch (c.outcome) {
      case Outcome::Keep:
        EXPECT_FALSE(graph->initialFitPending());
        EXPECT_FALSE(graph->initialFitTimerActive());
        EXPECT_DOUBLE_EQ(graph->zoomFactor(), zoomBefore);
        break;
      case Outcome::Schedule:
        EXPECT_TRUE(graph->initialFitPending());
        EXPECT_TRUE(graph->initialFitTimerActive());
        break;
      case Outcome::FitNow:
        EXPECT_FALSE(graph->initialFitPending());
        // The cards now lie 1800 instead of 600 units apart, so a refit cannot end at the same
        // zoom.
        EXPECT_NE(graph->zoomFactor(), zoomBefore);
        EXPECT_EQ(graph->cameraPlaced(), placedBefore);
        break;
      case Outcome::Defer:
        EXPECT_TRUE(graph->initialFitPending());
        // No timer runs while hidden; the pending flag alone carries the request until show starts
        // it.
        EXPECT_FALSE(graph->initialFitTimerActive());
        graph->show();
        EXPECT_TRUE(graph->initialFitTimerActive());
        break;
    }
  }
}

}  // namespace
