// The map navigation panel over a real map model: the provider choice over the GUI provider
// directory with its shortcuts, opacity, the icon size per canvas mode, view and unit, the label
// switches, button shortcuts and the relabelling after language and display unit changes; with the
// display length unit and the mode tool panel around it.

#include <velto/app/shortcut_registry.h>
#include <velto/map/map_mode_tool_panel.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map/map_symbology_length_units.h>
#include <velto/map/map_symbology_sliders.h>
#include <velto/map/map_widget.h>
#include <velto/map_server/gui_available_map_provider_directory.h>
#include <velto/map_server/map_inherited_provider_client.h>

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "map_panels_test_support.h"
#include "provider_catalog_api_test_support.h"
#include "settings_test_support.h"

namespace {

using namespace velto::map;
using velto::app::NetworkSymbologySizeUnit;
using velto::map::test::MarkedLanguage;
using velto::map::test::toolTipLines;
using velto::map::test::useDisplayUnits;

// Turns the unit into the short text used in the log entries below. Metres gives "m" and any other
// value falls through to "px".
QString unitName(NetworkSymbologySizeUnit unit) {
  return unit == NetworkSymbologySizeUnit::Metres ? QStringLiteral("m") : QStringLiteral("px");
}

// A panel over its own map model, every signal written to one log in emission order.
struct NavigationPanel {
  // The member order matters. The map takes the address of the model, so the model must exist
  // first. On destruction the order reverses, so the panel goes before the map and the model it
  // works on.
  MapModel model;
  MapWidget map{&model, nullptr, nullptr};
  std::unique_ptr<MapNavigationWidget> panel;
  QStringList log;

  // The view mode is set before the panel is built, so the panel starts in that view and no view
  // change is logged. The connections come after construction, so a signal emitted inside the
  // panel's constructor would not appear in the log.
  explicit NavigationPanel(MapNavigationWidget::CanvasMode mode, MapViewMode view = MapViewMode::View2d) {
    model.setViewMode(view, QSize(800, 600));
    panel = std::make_unique<MapNavigationWidget>(&map, mode, nullptr);
    // None of these connections names a receiver object, so the lambdas run directly inside the
    // emitting call. That is why one list can show the order between different signals, for
    // example a size before its unit.
    QObject::connect(panel.get(), &MapNavigationWidget::signalSlideOpacityChanged,
                     [this](int v) { log << QStringLiteral("opacity %1").arg(v); });
    QObject::connect(panel.get(), &MapNavigationWidget::signalIconSizeChanged,
                     [this](int v) { log << QStringLiteral("percent %1").arg(v); });
    QObject::connect(
        panel.get(), &MapNavigationWidget::signalMonitorIconSizeUnitChanged,
        [this](NetworkSymbologySizeUnit u) { log << QStringLiteral("unit %1").arg(unitName(u)); });
    QObject::connect(panel.get(), &MapNavigationWidget::signalMonitorIconSizeChanged,
                     [this](NetworkSymbologySizeUnit u, double size) {
                       // The size is a double, and arg() prints it in its short general form. A
                       // size of 150.0 therefore reads "size m 150", without decimals.
                       log << QStringLiteral("size %1 %2").arg(unitName(u)).arg(size);
                     });
    QObject::connect(panel.get(), &MapNavigationWidget::signalLabelSettingsChanged,
                     [this](const MapLabelSettings& s) {
                       // Four digits in the fixed order node ids, link ids, node values, link
                       // values. "labels 0010" means that only the node values are switched on.
                       log << QStringLiteral("labels %1%2%3%4")
                                  .arg(int(s.showNodeIds))
                                  .arg(int(s.showLinkIds))
                                  .arg(int(s.showNodeValues))
                                  .arg(int(s.showLinkValues));
                     });
  }

  // Uses the same viewport size as the constructor, so that only the view mode differs between two
  // calls.
  void setView(MapViewMode view) { model.setViewMode(view, QSize(800, 600)); }
  QSlider* slider() const { return panel->iconSizeSlider(); }
  // findChildren lists siblings in the order they were added to their parent. The tests that pick
  // a box by its index depend on that order.
  QList<QCheckBox*> boxes() const { return panel->findChildren<QCheckBox*>(); }
  // Returns the entries collected so far and leaves the log empty. Each expectation then covers
  // only the signals since the previous call, and a call whose result is dropped serves to discard
  // entries.
  QStringList take() { return std::exchange(log, {}); }
};

class MapNavigationWidgetTest : public ::testing::Test {
protected:
  // Runs before each test body and so before any panel exists. The expected texts with "m" and the
  // metre values rely on metric units being in force from the start.
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    useDisplayUnits(velto::map::test::metricDisplayUnits());
  }
};

TEST_F(MapNavigationWidgetTest, OpacityReachesTheOwnerOnTheNextTurnAndFollowsTheNetwork) {
  NavigationPanel nav(MapNavigationWidget::CanvasMode::Monitor);
  // Construction sets the slider but reports nothing. The start value follows only when the event
  // loop runs, so an owner that connects right after building the panel still receives "opacity
  // 0".
  EXPECT_EQ(nav.panel->opacitySlider()->value(), 0);
  EXPECT_TRUE(nav.log.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(nav.take(), QStringList{"opacity 0"});

  struct Step {
    bool present;
    QStringList emitted;
  };
  // The steps run on the same panel and build on each other. The network appearing moves the
  // opacity from 0 to 50, a second report of the same state emits nothing, and its disappearance
  // brings back 0.
  for (const Step& step : {Step{true, {"opacity 50"}}, Step{true, {}}, Step{false, {"opacity 0"}}}) {
    nav.panel->setNetworkPresent(step.present);
    EXPECT_EQ(nav.take(), step.emitted) << step.present;
  }

  // Out-of-range values end inside 0 to 100.
  nav.panel->opacitySlider()->setValue(150);
  // The order of these two calls matters. The slider stands at 0 here, so 150 moves it to 100 and
  // -5 moves it back to 0, one signal each. With -5 first the value would stay 0 and there would
  // be no change to report.
  nav.panel->opacitySlider()->setValue(-5);
  EXPECT_EQ(nav.take(), (QStringList{"opacity 100", "opacity 0"}));
}

TEST_F(MapNavigationWidgetTest, EditorKeepsSeparateGlobeAnd2dSizes) {
  NavigationPanel nav(MapNavigationWidget::CanvasMode::Editor, MapViewMode::Globe);
  EXPECT_EQ(nav.slider()->minimum(), 50);
  EXPECT_EQ(nav.slider()->maximum(), 600);
  EXPECT_EQ(nav.slider()->value(), 100);
  EXPECT_EQ(nav.panel->iconSizeLabel()->text(), "Icon Size [%]");
  // 400 is chosen because it fits the globe range of 50 to 600 but not the 2D range, which ends at
  // 250. If both views shared one size, it could not survive the visit to 2D below.
  nav.slider()->setValue(400);
  EXPECT_EQ(nav.take(), QStringList{"percent 400"});

  nav.setView(MapViewMode::View2d);
  EXPECT_EQ(nav.slider()->minimum(), 50);
  EXPECT_EQ(nav.slider()->maximum(), 250);
  EXPECT_EQ(nav.slider()->value(), 100);
  EXPECT_EQ(nav.take(), QStringList{"percent 100"});
  nav.slider()->setValue(250);
  // Drops the "percent 250" entry, so that the next check sees only what the view change itself
  // emits.
  nav.take();

  nav.setView(MapViewMode::Globe);
  // The slider was limited to 250 in between, so 400 can only come from a size kept for the globe
  // apart from the slider. The view change also announces it, because the size in force has
  // changed for the owner.
  EXPECT_EQ(nav.slider()->value(), 400);
  EXPECT_EQ(nav.take(), QStringList{"percent 400"});
  nav.setView(MapViewMode::View2d);
  EXPECT_EQ(nav.slider()->value(), 250);
}

// Walks one monitor panel through three independent sizes: pixels from 5 to 90, metres from 25 to
// 450 and, on the globe, percent from 50 to 600. Each starts at its own default and must come back
// with its last value after the others were used.
TEST_F(MapNavigationWidgetTest, MonitorIconSizeRangesPerViewAndUnit) {
  NavigationPanel nav(MapNavigationWidget::CanvasMode::Monitor);
  // The accessor returns a plain QSlider, while suffix and defaultValue belong to the derived
  // slider. The assertion ends the test on a failed cast, since the lines below dereference the
  // pointer.
  auto* slider = qobject_cast<MapSymbologySlider*>(nav.slider());
  ASSERT_NE(slider, nullptr);
  QComboBox* combo = nav.panel->unitCombo();
  struct Range {
    int minimum, maximum, value;
    const char* suffix;
  };
  const auto expectRange = [&](const Range& r) {
    EXPECT_EQ(slider->minimum(), r.minimum);
    EXPECT_EQ(slider->maximum(), r.maximum);
    EXPECT_EQ(slider->value(), r.value);
    EXPECT_EQ(slider->suffix, r.suffix);
  };
  expectRange({5, 90, 20, " px"});
  EXPECT_EQ(nav.panel->iconSizeLabel()->text(), "Icon Size");
  slider->setValue(33);
  EXPECT_EQ(nav.take(), QStringList{"size px 33"});

  // Metres: the size first, then the unit.
  combo->setCurrentIndex(combo->findData(0));
  expectRange({25, 450, 150, " m"});
  EXPECT_EQ(slider->defaultValue, 150);
  EXPECT_EQ(nav.take(), (QStringList{"size m 150", "unit m"}));
  slider->setValue(200);
  EXPECT_EQ(nav.take(), QStringList{"size m 200"});

  combo->setCurrentIndex(combo->findData(1));
  // Pixels return with the 33 set earlier and not with the default of 20. The 200 metres stay
  // stored in turn, which the last line of this test relies on.
  expectRange({5, 90, 33, " px"});
  EXPECT_EQ(nav.take(), (QStringList{"size px 33", "unit px"}));

  // The globe shows percent and ignores the unit combo, which is hidden there.
  nav.panel->show();
  nav.setView(MapViewMode::Globe);
  expectRange({50, 600, 100, " %"});
  EXPECT_FALSE(combo->isVisible());
  EXPECT_EQ(nav.panel->iconSizeLabel()->text(), "Icon Size [%]");
  EXPECT_EQ(nav.take(), QStringList{"percent 100"});
  // Selects metres while the combo is hidden. Nothing may be emitted and the slider must stay in
  // percent, as the 450 in the next step confirms.
  combo->setCurrentIndex(combo->findData(0));
  EXPECT_TRUE(nav.take().isEmpty());
  slider->setValue(450);
  EXPECT_EQ(nav.take(), QStringList{"percent 450"});

  // Back in 2D the stored unit (pixels) wins over the combo's stray choice.
  nav.setView(MapViewMode::View2d);
  EXPECT_TRUE(combo->isVisible());
  EXPECT_EQ(combo->currentData().toInt(), 1);
  expectRange({5, 90, 33, " px"});
  EXPECT_EQ(nav.take(), QStringList{"size px 33"});
  combo->setCurrentIndex(combo->findData(0));
  // Choosing metres in 2D brings back the 200 set before the globe was shown, so neither the view
  // change nor the choice made there overwrote it.
  EXPECT_EQ(slider->value(), 200);
}

TEST_F(MapNavigationWidgetTest, LabelSwitchesPerMode) {
  NavigationPanel monitor(MapNavigationWidget::CanvasMode::Monitor);
  // Guards the indexing below. The boxes stand in the order of the log digits, so index 2 is the
  // node values and index 0 the node ids.
  ASSERT_EQ(monitor.boxes().size(), 4);
  EXPECT_EQ(monitor.panel->labelSettings(), MapLabelSettings{});
  monitor.boxes()[2]->setChecked(true);
  monitor.boxes()[0]->setChecked(true);
  // A signal carries the complete settings and not just the switch that changed. The second entry
  // therefore still has the node values set: "1010" after "0010".
  EXPECT_EQ(monitor.take(), (QStringList{"labels 0010", "labels 1010"}));
  EXPECT_TRUE(monitor.panel->labelSettings().showNodeValues);

  // The editor offers no value labels at all.
  NavigationPanel editor(MapNavigationWidget::CanvasMode::Editor);
  ASSERT_EQ(editor.boxes().size(), 2);
  for (QCheckBox* box : editor.boxes()) {
    box->setChecked(true);
  }
  const MapLabelSettings settings = editor.panel->labelSettings();
  EXPECT_TRUE(settings.showNodeIds && settings.showLinkIds);
  EXPECT_FALSE(settings.showNodeValues || settings.showLinkValues);
}

TEST_F(MapNavigationWidgetTest, DisplayUnitChangeRelabelsMetreSizes) {
  NavigationPanel nav(MapNavigationWidget::CanvasMode::Monitor);
  nav.panel->show();
  auto* slider = qobject_cast<MapSymbologySlider*>(nav.slider());
  QComboBox* combo = nav.panel->unitCombo();
  combo->setCurrentIndex(combo->findData(0));
  // Discards the "size m 150" and "unit m" entries caused by selecting metres, so that the later
  // check for an empty log concerns the display unit alone.
  nav.take();

  QJsonObject feet = velto::map::test::metricDisplayUnits();
  feet["distance"] = "ft";
  // The panel must follow within this call, as no event processing comes before the checks.
  useDisplayUnits(feet);
  EXPECT_EQ(combo->itemText(0), "ft");
  EXPECT_TRUE(combo->toolTip().contains("displayed in ft"));
  EXPECT_EQ(slider->suffix, " ft");
  EXPECT_EQ(slider->value(), 150);  // still whole metres
  // Only the presentation is converted: 150 / 0.3048 is about 492.13, shown with one decimal as
  // 492.1 ft. The slider value and the emitted sizes remain in metres, so the owner hears nothing
  // of the change.
  EXPECT_EQ(toolTipLines(slider)[1], "Current: 492.1 ft");
  EXPECT_TRUE(nav.take().isEmpty());

  useDisplayUnits(velto::map::test::metricDisplayUnits());
  EXPECT_EQ(combo->itemText(0), "m");
  EXPECT_EQ(toolTipLines(slider)[1], "Current: 150 m");
}

TEST_F(MapNavigationWidgetTest, LanguageChangeRetranslatesThePanel) {
  NavigationPanel nav(MapNavigationWidget::CanvasMode::Monitor);
  // Set up after the panel was built, so the marked texts below prove that an existing panel
  // renews them, not merely that a new one picks them up.
  MarkedLanguage marked("MapNavigationWidget");
  EXPECT_EQ(nav.panel->findChildren<QLabel*>()[0]->text(), "[xx] Opacity");
  EXPECT_EQ(nav.panel->iconSizeLabel()->text(), "[xx] Icon Size");
  for (QCheckBox* box : nav.boxes()) {
    EXPECT_TRUE(box->text().startsWith("[xx] ")) << box->text().toStdString();
    EXPECT_TRUE(box->toolTip().startsWith("[xx] "));
  }
  EXPECT_TRUE(nav.slider()->toolTip().startsWith("[xx] Sets the reservoir"))
      << nav.slider()->toolTip().toStdString();
  EXPECT_TRUE(nav.panel->unitCombo()->toolTip().startsWith("[xx] World-space icon sizes"));

  // A second panel in editor mode, because the slider's tool tip depends on the canvas mode. The
  // monitor text speaks of the reservoir, the editor text of entity icons and 3D models.
  NavigationPanel editor(MapNavigationWidget::CanvasMode::Editor);
  MarkedLanguage::deliver();
  EXPECT_EQ(editor.slider()->toolTip(), "[xx] Scales entity icons and 3D entity models.");
}

TEST_F(MapNavigationWidgetTest, ButtonShortcutsClickTheFirstMatchingButton) {
  QWidget root;
  auto* layout = new QVBoxLayout(&root);
  auto* disabled = new QPushButton("disabled", &root);
  auto* hidden = new QPushButton("hidden", &root);
  auto* first = new QPushButton("first", &root);
  auto* second = new QPushButton("second", &root);
  auto* other = new QPushButton("other", &root);
  for (QPushButton* button : {disabled, hidden, first, second, other}) {
    layout->addWidget(button);
    // All five buttons get Ctrl+K on purpose, so the layout holds several candidates for one key.
    // The last one is moved to the key 5 afterwards, which leaves two usable matches, "first" and
    // "second".
    button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  }
  other->setShortcut(QKeySequence(Qt::Key_5));
  disabled->setEnabled(false);
  // The root is never shown, so isVisible() is false for all buttons here. The expected click on
  // "first" therefore needs a choice that tells a button hidden by itself from one whose window is
  // just not open yet.
  hidden->hide();
  QStringList clicked;
  for (QPushButton* button : {disabled, hidden, first, second, other}) {
    QObject::connect(button, &QPushButton::clicked, [&clicked, button] { clicked << button->text(); });
  }

  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    bool handled;
    QStringList clicks;
  };
  const Case cases[] = {
      {"match", Qt::Key_K, Qt::ControlModifier, false, true, {"first"}},
      {"repeat", Qt::Key_K, Qt::ControlModifier, true, false, {}},
      {"plain key", Qt::Key_5, Qt::NoModifier, false, true, {"other"}},
      {"extra modifier", Qt::Key_5, Qt::ShiftModifier, false, false, {}},
      {"no button", Qt::Key_J, Qt::ControlModifier, false, false, {}},
  };
  for (const Case& c : cases) {
    clicked.clear();
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
    // The event is passed straight to the static method and is never posted, so Qt's own shortcut
    // handling takes no part. The return value says whether a button took the key, and the click
    // list says which one.
    EXPECT_EQ(MapNavigationWidget::triggerButtonShortcut(&root, &event), c.handled) << c.name;
    EXPECT_EQ(clicked, c.clicks) << c.name;
  }
  const QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
  EXPECT_FALSE(MapNavigationWidget::triggerButtonShortcut(nullptr, &press));
  EXPECT_FALSE(MapNavigationWidget::triggerButtonShortcut(&root, nullptr));
}

// Every built-in provider is offered, under the id "builtin-<n>".
class BuiltinDirectory final : public MapImageryProviderDirectory {
public:
  // Accepts any id, not only the built-in ones, so a provider choice never fails because of the
  // directory.
  bool isProviderEnabled(const QString&) const override { return true; }
  QString firstEnabledProviderId() const override { return builtinProviderId(MapProvider::ArcGis); }
  QString sourceForZoom(const QString& id, int) const override { return id; }
  int maximumSourceZoom(const QString&) const override { return 19; }
  // Reports the same fixed range for any id. Its upper end of 19 agrees with maximumSourceZoom()
  // above.
  bool sourceZoomRange(const QString&, int* minimum, int* maximum) const override {
    *minimum = 0;
    *maximum = 19;
    return true;
  }
  QString builtinProviderId(MapProvider provider) const override {
    // The number is the enum's integer value. MapProvider::Topo gives "builtin-3", the id the test
    // below expects in the model.
    return QStringLiteral("builtin-%1").arg(int(provider));
  }
};

TEST_F(MapNavigationWidgetTest, ActivatingAProviderSwitchesTheMapAndHandsOverTheFocus) {
  BuiltinDirectory directory;
  MapModel model(&directory);
  MapWidget map(&model, nullptr, nullptr);
  // Declared after the model and the map. As the window owns the panel, the panel is destroyed
  // before the map it was given.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* elsewhere = new QPushButton("elsewhere", &window);
  auto* target = new QPushButton("target", &window);
  auto* panel = new MapNavigationWidget(&map, MapNavigationWidget::CanvasMode::Editor, target, &window);
  layout->addWidget(elsewhere);
  layout->addWidget(target);
  layout->addWidget(panel);
  window.show();
  window.activateWindow();
  // hasFocus() can only be true in the active window, so without this wait the focus checks would
  // depend on the window system's timing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  elsewhere->setFocus();
  // Makes sure that Topo is not already selected, otherwise the check after the activation would
  // prove nothing.
  ASSERT_NE(model.providerId(), "builtin-3");

  panel->activateMapProvider(MapProvider::Topo);
  EXPECT_EQ(model.providerId(), "builtin-3");
  EXPECT_TRUE(elsewhere->hasFocus());  // not before the next turn
  QCoreApplication::processEvents();
  EXPECT_TRUE(target->hasFocus());
}

TEST(MapSymbologyLengthUnits, DistanceUnitOfTheContext) {
  struct Case {
    const char* unit;
    const char* symbol;
    double unitsPerMeter;
    int decimals;
  };
  // The larger the unit, the more decimals it gets, so that one metre stays visible. In miles 1 m
  // is about 0.00062, which needs the five places. Unknown units and those not offered for
  // distances fall back to metres.
  const Case cases[] = {
      {"", "m", 1.0, 0},
      {"m", "m", 1.0, 0},
      {"ft", "ft", 1 / 0.3048, 1},
      {"km", "km", 0.001, 4},
      {"mi", "mi", 1 / 1609.344, 5},
      {"mm", "m", 1.0, 0},  // a length, but not one offered for distances
      {"furlong", "m", 1.0, 0},
  };
  for (const Case& c : cases) {
    velto::units::UnitPresentationContext context;
    // The empty unit stands for a context without any "distance" entry, not for an entry holding
    // an empty string.
    if (*c.unit != '\0') {
      context.units["distance"] = c.unit;
    }
    const MapSymbologyLengthUnits units = MapSymbologyLengthUnits::forContext(context);
    EXPECT_EQ(units.symbol, c.symbol) << c.unit;
    EXPECT_NEAR(units.unitsPerMeter, c.unitsPerMeter, 1e-12) << c.unit;
    EXPECT_EQ(units.decimalPlaces, c.decimals) << c.unit;
  }
}

TEST(MapModeToolPanel, ScrollAreaWidthSelectorAndFullscreen) {
  struct Case {
    MapModeToolPanel::ScrollbarWidthPolicy policy;
    bool frameless;
  };
  for (const Case& c : {Case{MapModeToolPanel::ScrollbarWidthPolicy::AddScrollbarWidth, false},
                        Case{MapModeToolPanel::ScrollbarWidthPolicy::KeepWidth, true}}) {
    const bool widens = c.policy == MapModeToolPanel::ScrollbarWidthPolicy::AddScrollbarWidth;
    SCOPED_TRACE(widens);
    // Has no parent here. The panel places it in its scroll area, and a QScrollArea owns its
    // widget, so the test does not delete it.
    auto* controls = new QWidget;
    controls->setMinimumHeight(100);
    MapModeToolPanel panel(controls, 210, c.policy, c.frameless);
    QScrollArea* area = panel.scrollArea();
    EXPECT_EQ(panel.objectName(), "mapModeToolPanel");
    EXPECT_EQ(area->objectName(), "mapModeToolsScrollArea");
    EXPECT_EQ(area->widget(), controls);
    EXPECT_EQ(area->frameShape() == QFrame::NoFrame, c.frameless);
    panel.resize(210, 300);
    panel.show();
    QCoreApplication::processEvents();
    // Equal minimum and maximum widths mean that the area is fixed at 210 while the controls fit
    // into the height of 300.
    EXPECT_EQ(area->minimumWidth(), 210);
    EXPECT_EQ(area->maximumWidth(), 210);

    // Controls taller than the panel need the scroll bar.
    controls->setMinimumHeight(2000);
    QCoreApplication::processEvents();
    // Confirms that scrolling is really needed. Without it, the width check for the policy that
    // keeps 210 would pass even if the bar never appeared.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    // The bar's width depends on the style, so it is asked for and not written as a number. A bar
    // 16 pixels wide would give 226 under the widening policy, while the other policy stays at
    // 210.
    const int expected = widens ? 210 + area->verticalScrollBar()->sizeHint().width() : 210;
    EXPECT_EQ(area->minimumWidth(), expected);
    EXPECT_EQ(area->maximumWidth(), expected);
    controls->setMinimumHeight(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(area->maximumWidth(), 210);

    auto* selector = new QWidget;
    // This selector is going to be refused, so it gets the panel as its parent and is freed
    // together with it.
    auto* second = new QWidget(&panel);
    // A null selector leaves the place free, so the next call can still fill it. The first real
    // selector is then kept and takes layout position 0, and the later one never enters the
    // layout.
    panel.setModeSelector(nullptr);
    panel.setModeSelector(selector);
    panel.setModeSelector(second);
    EXPECT_EQ(panel.modeSelector(), selector);
    EXPECT_EQ(panel.layout()->indexOf(selector), 0);
    EXPECT_EQ(panel.layout()->indexOf(second), -1);

    panel.setMapFullscreen(true);
    EXPECT_FALSE(panel.isVisible());
    panel.setMapFullscreen(false);
    EXPECT_TRUE(panel.isVisible());
  }
}

}  // namespace

namespace {

using velto::app::GuiShortcutId;
using velto::map_server::GuiAvailableMapProviderDirectory;
using velto::map_server::MapInheritedProviderClient;
using velto::map_server::ProviderCatalogLoopbackApi;
using velto::map_server::test::FakeCatalogBackend;
using velto::map_server::test::spinUntil;

const QString kNavInheritedId = QStringLiteral("7c1e2f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
const QString kNavLocalId = QStringLiteral("8c1e2f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");

// Builds the JSON by joining strings without escaping, so names must not contain quotes or
// backslashes. An enabled entry leaves the "enabled" field out, and the tests count on such an
// entry being offered.
QByteArray navCatalogueEntry(const QString& id, const char* name, bool enabled = true) {
  return R"({"id":")" + id.toUtf8() + R"(","name":")" + name +
         R"(","url":"http://127.0.0.1:1/{z}/{x}/{y}.png")" + (enabled ? "" : R"(,"enabled":false)") + "}";
}

// The upstreams text is inserted as it stands and must already be a JSON array such as
// ["North","South"], whereas the name gets its quotes here.
QByteArray navInheritedEntry(const QString& id, const char* name, const char* upstreams,
                             bool enabled = true) {
  return R"({"origin":"inherited","url":"https://tiles/{z}","id":")" + id.toUtf8() + R"(","name":")" + name +
         R"(","upstreams":)" + upstreams + (enabled ? "" : R"(,"enabled":false)") + "}";
}

// A panel over the GUI provider directory, fed as in the window by the provider catalogue and
// the inherited-provider client through the loopback API over a backend in memory. The panel
// sits in a shown window, so that its window shortcuts take keys.
struct DirectoryPanel {
  // The members are declared in the order they build on each other: backend, API, the two sources,
  // directory, model, map. The window comes after them, so it and the panel inside it are
  // destroyed before anything the panel uses.
  FakeCatalogBackend backend;
  std::unique_ptr<ProviderCatalogLoopbackApi> api = std::make_unique<ProviderCatalogLoopbackApi>(backend);
  MapProviderCatalog catalog;
  MapInheritedProviderClient client;
  std::unique_ptr<GuiAvailableMapProviderDirectory> directory;
  std::unique_ptr<MapModel> model;
  std::unique_ptr<MapWidget> map;
  QWidget window;
  MapNavigationWidget* panel = nullptr;

  DirectoryPanel(const QByteArray& local, const QByteArray& inherited) {
    // The API must be listening before its server is handed to the two clients. EXPECT is used
    // because the ASSERT macros contain a return and cannot stand in a constructor.
    EXPECT_TRUE(api->listen());
    catalog.setServer(api->catalogServer());
    client.setServer(api->catalogServer());
    // Both answers are in before the directory, the model and the panel are built, so the first
    // provider choice already rests on the complete offer.
    load(local, inherited);
    directory = std::make_unique<GuiAvailableMapProviderDirectory>(catalog, client);
    model = std::make_unique<MapModel>(directory.get());
    map = std::make_unique<MapWidget>(model.get(), nullptr, nullptr);
    auto* layout = new QVBoxLayout(&window);
    panel = new MapNavigationWidget(map.get(), MapNavigationWidget::CanvasMode::Monitor, nullptr, &window);
    layout->addWidget(panel);
  }

  // Both sources answer anew; the directory follows them.
  void load(const QByteArray& local, const QByteArray& inherited) {
    backend.catalogBody = R"({"providers":[)" + local + "]}";
    backend.availableBody = R"({"providers":[)" + inherited + "]}";
    // The spies are set up before the refreshes, so that no signal is missed. The catalogue must
    // report exactly one change, while the inherited client may report more than one.
    QSignalSpy catalogue(&catalog, &MapProviderCatalog::catalogChanged);
    QSignalSpy available(&client, &MapInheritedProviderClient::catalogChanged);
    catalog.refresh();
    client.refresh();
    EXPECT_TRUE(spinUntil([&] { return catalogue.count() == 1 && available.count() >= 1; }));
  }

  QComboBox* combo() const { return panel->providerCombo(); }
  QStringList names() const {
    QStringList names;
    for (int i = 0; i < combo()->count(); ++i) {
      names << combo()->itemText(i);
    }
    return names;
  }
  // An id that is not in the combo gives index -1 and therefore an empty text, so a missing
  // provider fails the comparison without stopping the test.
  QString tip(const QString& id) const {
    return combo()->itemData(combo()->findData(id), Qt::ToolTipRole).toString();
  }
};

class MapNavigationProviderTest : public MapNavigationWidgetTest {
protected:
  // The registry is shared by the tests, and one of them moves a key and empties another.
  // Resetting it here, which also happens after a failed assertion, keeps F1 to F4 valid for the
  // next test.
  void TearDown() override { velto::app::guiShortcutRegistry()->resetAllShortcuts(); }
};

TEST_F(MapNavigationProviderTest, TheComboOffersTheDirectorysEnabledProvidersAndWritesOnlyTheUsersChoice) {
  const QString imagery = MapProviderCatalog::builtinId(1);
  const QString streets = MapProviderCatalog::builtinId(2);
  // Both sources contain one disabled provider, so the expected list shows that each is filtered.
  // It also shows the order: the catalogue's providers first, then the inherited ones.
  DirectoryPanel nav(navCatalogueEntry(imagery, "Imagery") + "," +
                         navCatalogueEntry(kNavLocalId, "Off", false) + "," +
                         navCatalogueEntry(streets, "Streets"),
                     navInheritedEntry(kNavInheritedId, "Regional", R"(["North","South"])") + "," +
                         navInheritedEntry(QStringLiteral("9c1e2f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b"),
                                           "Switched off", R"(["North"])", false));
  EXPECT_EQ(nav.names(), (QStringList{"Imagery", "Streets", "Regional"}));
  EXPECT_EQ(nav.combo()->currentData().toString(), nav.model->providerId());
  EXPECT_EQ(nav.combo()->currentText(), "Imagery");

  struct Tip {
    QString id;
    const char* tip;
  };
  for (const Tip& t :
       {Tip{imagery, "Imagery\nKeyboard shortcut: F1"}, Tip{streets, "Streets\nKeyboard shortcut: F2"},
        Tip{kNavInheritedId, "Inherited from MAP upstream: North, South"}}) {
    EXPECT_EQ(nav.tip(t.id), t.tip) << t.id.toStdString();
  }

  // The user's choice reaches the model; the model's change reaches the combo.
  QSignalSpy written(nav.model.get(), &MapModel::providerIdChanged);
  nav.combo()->setCurrentIndex(2);
  EXPECT_EQ(nav.model->providerId(), kNavInheritedId);
  // Exactly one change, so the combo's reaction to the new id does not write it back to the model
  // a second time.
  EXPECT_EQ(written.count(), 1);
  nav.model->setProvider(MapProvider::Osm);
  EXPECT_EQ(nav.combo()->currentText(), "Streets");

  // A new directory rebuilds the combo without writing to the model: a provider the directory no
  // longer offers leaves the combo without a selection.
  written.clear();
  // Streets is the current provider and now drops out. The combo shows no selection, yet the model
  // keeps the id, since only a choice by the user may change it.
  nav.load(navCatalogueEntry(imagery, "Imagery renamed"),
           navInheritedEntry(kNavInheritedId, "Regional", R"(["East"])"));
  EXPECT_EQ(nav.names(), (QStringList{"Imagery renamed", "Regional"}));
  EXPECT_EQ(nav.combo()->currentIndex(), -1);
  EXPECT_EQ(nav.tip(kNavInheritedId), "Inherited from MAP upstream: East");
  EXPECT_EQ(written.count(), 0);
  EXPECT_EQ(nav.model->providerId(), streets);
  nav.model->setProviderId(kNavInheritedId);
  EXPECT_EQ(nav.combo()->currentText(), "Regional");
  // A provider change without a new id (a new fallback) rebuilds and keeps the selection.
  nav.panel->mapProviderChange(MapProvider::ById);
  EXPECT_EQ(nav.combo()->currentText(), "Regional");
}

TEST_F(MapNavigationProviderTest, ProviderShortcutsFollowTheOfferAndTheRegistry) {
  const QString imagery = MapProviderCatalog::builtinId(1);
  const QString topo = MapProviderCatalog::builtinId(3);
  DirectoryPanel nav(navCatalogueEntry(imagery, "Imagery") + "," + navCatalogueEntry(topo, "Topo"), "");
  nav.window.show();
  nav.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&nav.window));
  velto::app::GuiShortcutRegistry* registry = velto::app::guiShortcutRegistry();
  // Providers 2 and 4 are not offered: their shortcuts are off.
  for (const int provider : {1, 2, 3, 4}) {
    EXPECT_EQ(nav.panel->providerShortcut(provider)->isEnabled(), provider == 1 || provider == 3) << provider;
  }
  EXPECT_EQ(nav.combo()->toolTip(),
            "Select a map layer advertised by the server.\nKeyboard shortcuts:\nImagery: F1\nTopo: F3\n"
            "Right-click to edit shortcuts.");

  struct Case {
    const char* name;
    QKeySequence keys;
    bool panelEnabled;
    bool handled;
    QString provider;  // the model's provider afterwards
  };
  // The cases share one model and run in order. The first moves it to Topo, the next three must
  // leave it there, and the last returns to Imagery. The disabled panel is tried with F1, which
  // would otherwise switch.
  const Case cases[] = {
      {"offered provider", QKeySequence(Qt::Key_F3), true, true, topo},
      {"provider not offered", QKeySequence(Qt::Key_F2), true, false, topo},
      {"another key", QKeySequence(Qt::SHIFT | Qt::Key_F1), true, false, topo},
      {"disabled panel", QKeySequence(Qt::Key_F1), false, false, topo},
      {"offered provider again", QKeySequence(Qt::Key_F1), true, true, imagery},
  };
  for (const Case& c : cases) {
    nav.panel->setEnabled(c.panelEnabled);
    EXPECT_EQ(nav.panel->triggerProviderShortcut(c.keys), c.handled) << c.name;
    EXPECT_EQ(nav.model->providerId(), c.provider) << c.name;
  }
  nav.panel->setEnabled(true);

  // A key press at the map is run through the side panel that holds the navigation panel; an
  // automatic repeat is not.
  const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier, QString(), true);
  EXPECT_FALSE(MapNavigationWidget::triggerButtonShortcut(&nav.window, &repeat));
  EXPECT_EQ(nav.model->providerId(), imagery);
  const QKeyEvent press(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
  // No button carries F3, so the search under the window has to reach the panel's provider
  // shortcuts as well.
  EXPECT_TRUE(MapNavigationWidget::triggerButtonShortcut(&nav.window, &press));
  EXPECT_EQ(nav.model->providerId(), topo);
  // The provider is Topo already, and the result is still true: it reports that the key was taken,
  // not that the provider changed.
  EXPECT_TRUE(MapNavigationWidget::triggerButtonShortcut(nav.panel, &press)) << "the panel as the root";

  // The window's keys: F1 switches back. A key moved in the registry follows at once; the
  // emptied one does nothing and shows its dash.
  QTest::keyClick(&nav.window, Qt::Key_F1);
  EXPECT_EQ(nav.model->providerId(), imagery);
  ASSERT_TRUE(
      registry->setShortcut(GuiShortcutId::MapProviderOpenTopoMap, QKeySequence(Qt::CTRL | Qt::Key_F9)));
  EXPECT_EQ(nav.tip(topo), "Topo\nKeyboard shortcut: Ctrl+F9");
  // The old key must have no effect, so Imagery stays. Only Ctrl+F9 then selects Topo.
  QTest::keyClick(&nav.window, Qt::Key_F3);
  EXPECT_EQ(nav.model->providerId(), imagery);
  QTest::keyClick(&nav.window, Qt::Key_F9, Qt::ControlModifier);
  EXPECT_EQ(nav.model->providerId(), topo);
  // An empty key sequence switches the shortcut off although Imagery is still offered. F1 then
  // leaves the model at Topo.
  ASSERT_TRUE(registry->setShortcut(GuiShortcutId::MapProviderArcgisSat, QKeySequence()));
  EXPECT_FALSE(nav.panel->providerShortcut(1)->isEnabled());
  EXPECT_EQ(nav.tip(imagery), QStringLiteral("Imagery\nKeyboard shortcut: \u2014"));
  QTest::keyClick(&nav.window, Qt::Key_F1);
  EXPECT_EQ(nav.model->providerId(), topo);
}

TEST_F(MapNavigationProviderTest, RightClickOffersTheFourShortcutEditsAndTextsFollowTheLanguage) {
  DirectoryPanel nav(navCatalogueEntry(MapProviderCatalog::builtinId(2), "Streets"),
                     navInheritedEntry(kNavInheritedId, "Regional", R"(["North"])"));
  QSignalSpy edits(velto::app::guiShortcutRegistry(),
                   &velto::app::GuiShortcutRegistry::editShortcutRequested);
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), nav.combo()->mapToGlobal(QPoint(5, 5)));
  // Sent directly, so the handler has run when the call returns. The menu must open without
  // blocking, as a menu with its own event loop would hold the test here.
  QCoreApplication::sendEvent(nav.combo(), &click);
  auto* menu = nav.combo()->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) {
    texts << action->text();
  }
  // All four edits appear although only Streets is offered, so keys can be set for providers that
  // are not available now. Those are named by number, because the offer has no name for them.
  EXPECT_EQ(texts, (QStringList{"Edit Map provider 1 shortcut (F1)…", "Edit Streets shortcut (F2)…",
                                "Edit Map provider 3 shortcut (F3)…", "Edit Map provider 4 shortcut (F4)…"}));
  menu->actions()[2]->trigger();
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits[0][0].value<GuiShortcutId>(), GuiShortcutId::MapProviderOpenTopoMap);
  menu->close();

  // Translated: the combo's and the items' tool tips, not the providers' names; the choice stays.
  nav.model->setProviderId(kNavInheritedId);
  MarkedLanguage marked("MapNavigationWidget");
  EXPECT_TRUE(nav.combo()->toolTip().startsWith("[xx] Select a map layer"))
      << nav.combo()->toolTip().toStdString();
  // The marker stands before the whole text because the sentence is translated as a template, with
  // the name and the key filled in. The item text itself stays plain "Streets".
  EXPECT_EQ(nav.tip(MapProviderCatalog::builtinId(2)), "[xx] Streets\nKeyboard shortcut: F2");
  EXPECT_EQ(nav.names(), (QStringList{"Streets", "Regional"}));
  EXPECT_EQ(nav.tip(kNavInheritedId), "[xx] Inherited from MAP upstream: North");
  EXPECT_EQ(nav.combo()->currentText(), "Regional");
}

}  // namespace
