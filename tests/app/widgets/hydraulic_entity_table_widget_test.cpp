// The entity table pages with real widgets and real input: coalesced rebuilds, the filter bar's
// controls, display units and languages switched live, and a click that selects the entity.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/config/gui_language.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "entity_table_test_support.h"
#include "settings_test_support.h"
#include "simulation_test_support.h"

namespace {

using namespace velto::app;
using namespace velto::model;
using velto::test::deliverEvents;
using velto::test::fixedUuid;

// Matches the title exactly and returns the first hit at or after `from`, or -1. The titles in
// `tableColumns()` keep their metric unit whatever units are displayed: the gallons test still
// finds "Demand Base [m³/h]" after switching to US units. Only the header's display text changes,
// so tests can look a column up before or after a switch.
int widgetColumnOf(const HydraulicEntityTableModel& model, const QString& title, int from = 0) {
  for (int c = from; c < model.columnCount(); ++c) {
    if (model.tableColumns().at(c).title == title) {
      return c;
    }
  }
  return -1;
}

// The row counts and bounds expected in the tests below come from these values, so changing one
// means recalculating them. The uuid ranges are kept apart: junctions 1 to 6, pumps 20 and 21,
// valves 30 to 33.
NetworkHydraulic smallNetwork() {
  NetworkHydraulic network;
  for (int i = 0; i < 6; ++i) {
    HydraulicNodeJunction junction;
    junction.uuid = fixedUuid(1 + i);
    junction.id = QStringLiteral("J%1").arg(i + 1);
    junction.elevation_m = 20.0 * i;  // 0 to 100 m
    // Even indexes are enabled, so J1, J3 and J5 show "Yes" and J2, J4 and J6 show "No": either
    // choice leaves three rows.
    junction.metadata.enabled = i % 2 == 0;
    junction.metadata.description = i < 3 ? QStringLiteral("north main") : QStringLiteral("south");
    network.nodes_junctions.append(junction);
  }
  for (int i = 0; i < 2; ++i) {
    HydraulicLinkPump pump;
    pump.uuid = fixedUuid(20 + i);
    pump.id = QStringLiteral("PU%1").arg(i + 1);
    // The model stores the price per kWh, 0.36 and 0.72. One kWh is 3.6 MJ, so dividing by 3.6
    // gives the prices per MJ.
    pump.energy_price_per_kw_h = 0.36 * (i + 1);  // 0.1 and 0.2 per MJ
    network.links_pumps.append(pump);
  }
  // PRV appears twice, on V1 and V3, so a type filter leaves two rows whose order still shows
  // whether sorting works.
  const HydraulicLinkValveType types[] = {HydraulicLinkValveType::PRV, HydraulicLinkValveType::FCV,
                                          HydraulicLinkValveType::PRV, HydraulicLinkValveType::TCV};
  for (int i = 0; i < 4; ++i) {
    HydraulicLinkValve valve;
    valve.uuid = fixedUuid(30 + i);
    valve.id = QStringLiteral("V%1").arg(i + 1);
    valve.type = types[i];
    // Diameters rise from 100 to 250 mm while the settings below fall from 40 to 10 m, so sorting
    // by one gives the reverse order of the other.
    valve.diameter_mm = 100.0 + 50.0 * i;
    valve.setting_pressure_head_m = 10.0 * (4 - i);
    network.links_valves.append(valve);
  }
  return network;
}

class EntityTablePageTest : public ::testing::Test {
protected:
  // Locale, units and language are process-wide state, so they are set before each test and before
  // any page is built. The C locale fixes the number text the tests compare, such as "328.084"
  // with a decimal point. The final `deliverEvents()` drains what loading the network queued, so
  // pages opened later don't start with a leftover request.
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    QLocale::setDefault(QLocale::c());
    velto::units::UnitProfileManager::instance().context.locale = QLocale::c();
    velto::test::useTableUnits(velto::test::siUnits());
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    data = std::make_unique<HydraulicData>();
    data->replaceNetworkHydraulic(smallNetwork(), {});
    deliverEvents();
  }
  // Pages go first because they hold a raw pointer to `data`. English is restored after that, so
  // no page has to retranslate while it is being torn down.
  void TearDown() override {
    pages.clear();
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    deliverEvents();
  }

  // Builds a page on the shared `data` and shows it at a fixed size. The fixture owns the page,
  // and the returned pointer is valid until `TearDown` clears `pages`. Pages must be opened after
  // the network and units a test wants at the start are in place.
  template <class Page>
  Page* open() {
    auto* page = new Page(data.get());
    pages.emplace_back(page);
    page->resize(1400, 700);
    page->show();
    // `setFocus()` on a child only takes effect in the active window, and the keyboard tests rely
    // on it.
    QApplication::setActiveWindow(page);
    // An `EXPECT` is used because the fatal `ASSERT` macros can't be used in a function that
    // returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page));
    deliverEvents();
    return page;
  }

  // Scrolls first, because `visualRect` is in viewport coordinates: the centre of a cell outside
  // the view would be a point where a click misses it. The row and column are those of the view's
  // model, that is, after sorting and filtering.
  static QPoint cellCentre(QTableView* view, int proxyRow, int proxyColumn) {
    view->scrollTo(view->model()->index(proxyRow, proxyColumn));
    return view->visualRect(view->model()->index(proxyRow, proxyColumn)).center();
  }

  // Types a bound into a spin box and finishes the edit as a user does.
  static void typeBound(QDoubleSpinBox* box, const QString& text) {
    box->setFocus();
    // Selecting everything makes the typed text replace the old number instead of being inserted
    // into it. Return then commits the edit.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
  }

  // Declared before `pages`, so that even without `TearDown` the pages would be destroyed before
  // the data they point to.
  std::unique_ptr<HydraulicData> data;
  std::vector<std::unique_ptr<HydraulicEntityTableWidget>> pages;
};

// Checks which change signals make which page rebuild. The signals are emitted directly with the
// network left as it is, so the signal and its entity kind alone decide the result. A junction
// change, for example, rebuilds the pipe, demand point and valve pages as well as the junction
// page, but not the tank page.
TEST_F(EntityTablePageTest, SignalsRequestRebuildsByPageKind) {
  auto* junctions = open<JunctionsWidget>();
  auto* tanks = open<TanksWidget>();
  auto* pipes = open<PipesWidget>();
  auto* points = open<DemandPointsWidget>();
  auto* valves = open<ValvesWidget>();
  using K = InfrastructureEntity;
  struct Case {
    const char* name;
    std::function<void()> emitSignal;
    // junctions, tanks, pipes, demand points, valves
    std::array<bool, 5> rebuilds;
  };
  HydraulicData& d = *data;
  const Case cases[] = {
      {"network loaded", [&] { emit d.signalNetworkLoaded(); }, {true, true, true, true, true}},
      {"geometry", [&] { emit d.signalNetworkGeometryChanged(7); }, {true, true, true, true, true}},
      {"junction", [&] { emit d.signalNodeChanged(K::Junction, {}); }, {true, false, true, true, true}},
      {"reservoir", [&] { emit d.signalNodeChanged(K::Reservoir, {}); }, {false, false, true, false, true}},
      {"tank", [&] { emit d.signalNodeChanged(K::Tank, {}); }, {false, true, true, false, true}},
      {"pipe", [&] { emit d.signalLinkChanged(K::Pipe, {}); }, {false, false, true, true, false}},
      {"pump", [&] { emit d.signalLinkChanged(K::Pump, {}); }, {false, false, false, false, false}},
      {"valve", [&] { emit d.signalLinkChanged(K::Valve, {}); }, {false, false, false, false, true}},
      {"demand point", [&] { emit d.signalDemandPointChanged({}); }, {false, false, false, true, false}},
      {"results",
       [&] { emit d.signalSimulationResultTimelineChanged(true); },
       {true, true, true, true, true}},
      {"quality",
       [&] { emit d.signalWaterQualitySimulationResultTimelineChanged(false); },
       {true, true, true, true, true}},
      {"time step", [&] { emit d.signalCurrentSimulationResultChanged(2); }, {true, true, true, true, true}},
  };
  // The order must match the columns of `Case::rebuilds`, since both are read with the same index.
  const HydraulicEntityTableWidget* all[] = {junctions, tanks, pipes, points, valves};
  for (const Case& c : cases) {
    // Fresh spies for each case start the counts at zero, so a reset from one signal can't be
    // counted for the next. They are held by pointer because a `QSignalSpy` can't be copied into
    // the vector.
    std::vector<std::unique_ptr<QSignalSpy>> resets;
    for (const auto* page : all) {
      resets.push_back(std::make_unique<QSignalSpy>(page->tableModel(), &QAbstractItemModel::modelReset));
    }
    c.emitSignal();
    for (const auto& reset : resets) {
      EXPECT_EQ(reset->size(), 0) << c.name << ": a rebuild waits for the event loop";
    }
    deliverEvents();
    for (int p = 0; p < 5; ++p) {
      // Exactly one reset is expected, not at least one, so a page that rebuilt twice for one
      // signal would fail too.
      EXPECT_EQ(resets[p]->size(), c.rebuilds[p] ? 1 : 0) << c.name << " page " << p;
    }
  }
}

// Ten signals within one turn of the event loop must end in a single reset. A hidden page keeps
// its request and carries it out when shown.
TEST_F(EntityTablePageTest, RequestsCoalesceAndWaitForAHiddenPage) {
  auto* junctions = open<JunctionsWidget>();
  QSignalSpy resets(junctions->tableModel(), &QAbstractItemModel::modelReset);
  for (int i = 0; i < 10; ++i) {
    emit data->signalNodeChanged(InfrastructureEntity::Junction, fixedUuid(1));
  }
  deliverEvents();
  EXPECT_EQ(resets.size(), 1);

  junctions->hide();
  // Two different signals arrive while the page is hidden. The count stays at 1 until `show()`,
  // then rises to 2 and not 3, because both are served by one rebuild.
  emit data->signalCurrentSimulationResultChanged(1);
  emit data->signalNetworkGeometryChanged(3);
  deliverEvents();
  EXPECT_EQ(resets.size(), 1);
  junctions->show();
  deliverEvents();
  EXPECT_EQ(resets.size(), 2);
  // A second pass shows that nothing was left queued after the rebuild on show.
  deliverEvents();
  EXPECT_EQ(resets.size(), 2);

  // Only a network load fits the columns to their contents.
  QHeaderView* header = junctions->tableView()->horizontalHeader();
  // The column is made too narrow on purpose. A geometry rebuild must leave a width set by the
  // user alone, while a network load widens it again.
  header->resizeSection(5, 30);
  emit data->signalNetworkGeometryChanged(4);
  deliverEvents();
  EXPECT_EQ(header->sectionSize(5), 30);
  emit data->signalNetworkLoaded();
  deliverEvents();
  EXPECT_GT(header->sectionSize(5), 30);
}

// Values stay stored in metres and only their presentation changes, so a unit switch must not
// reset the model. `range` is fetched once and used after the switch, which also requires the
// filter bar to keep the same control and update it in place.
TEST_F(EntityTablePageTest, UnitSwitchRepaintsWithoutReset) {
  auto* junctions = open<JunctionsWidget>();
  HydraulicEntityTableModel* model = junctions->tableModel();
  const int elevation = widgetColumnOf(*model, QStringLiteral("Elevation Direct [m]"));
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  const auto* range = junctions->filterBar()->numericControl(elevation);
  ASSERT_NE(range, nullptr);
  EXPECT_DOUBLE_EQ(range->maximumSpinBox->maximum(), 100.0);
  // Source row 5 is J6 at 100 m. Mapping it through the proxy avoids assuming how the view is
  // sorted.
  const int lastRow = junctions->filterProxy()->mapFromSource(model->index(5, elevation)).row();
  EXPECT_EQ(junctions->filterProxy()->index(lastRow, elevation).data().toString(), QStringLiteral("100 m"));

  // 100 m divided by 0.3048 is 328.084 ft, which is expected both in the cell and as the end of
  // the spin box's range.
  velto::test::useTableUnits(velto::test::tableUsUnits());
  deliverEvents();
  EXPECT_EQ(junctions->filterProxy()->index(lastRow, elevation).data().toString(),
            QStringLiteral("328.084 ft"));
  EXPECT_EQ(model->headerData(elevation, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Elevation\nDirect\n[ft]"));
  EXPECT_NEAR(range->maximumSpinBox->maximum(), 328.084, 1e-3);
  EXPECT_TRUE(range->maximumSpinBox->toolTip().endsWith(QStringLiteral("[ft]")));
  EXPECT_EQ(resets.size(), 0);

  // A bound typed in feet reaches the proxy in metres.
  typeBound(range->minimumSpinBox, QStringLiteral("100"));
  ASSERT_TRUE(junctions->filterProxy()->numericFilters().contains(elevation));
  // 100 ft times 0.3048 is 30.48 m. Junctions at 0 and 20 m fall below it, which leaves four rows.
  EXPECT_NEAR(junctions->filterProxy()->numericFilters().value(elevation).first, 30.48, 1e-9);
  EXPECT_EQ(junctions->filterProxy()->rowCount(), 4);  // 40, 60, 80 and 100 m
  // Typing the global bounds back removes the filter.
  typeBound(range->minimumSpinBox, QStringLiteral("0"));
  EXPECT_FALSE(junctions->filterProxy()->numericFilters().contains(elevation));
}

// Flows read from a file in gallons per minute come back as the file wrote them: shown, as the
// ends of the filter's range, and typed into a bound (which once lost its last digit against an
// end a little below 1000).
TEST_F(EntityTablePageTest, AFlowReadInGallonsPerMinuteIsShownFilteredAndTypedBackAsWritten) {
  // The flows go through a conversion on reading and back again for display: 1000 gal/min is about
  // 227.12 m³/h. Any rounding left over from that would show up as 999.999… in the texts compared
  // below. R1 is a reservoir, so the junction page has three rows.
  const NetworkHydraulic read = velto::test::inpTextModel(
      "[JUNCTIONS]\nJ1 10 250\nJ17 10 1000\nJ19 10 1000\n[RESERVOIRS]\nR1 100\n"
      "[PIPES]\nP1 R1 J1 1000 12 100\nP2 J1 J17 1000 12 100\nP3 J17 J19 1000 12 100\n"
      "[OPTIONS]\nUnits GPM\n[END]\n");
  data->replaceNetworkHydraulic(read, {});
  velto::test::useTableUnits(velto::test::tableUsUnits());
  deliverEvents();
  auto* junctions = open<JunctionsWidget>();
  const int demand = widgetColumnOf(*junctions->tableModel(), QStringLiteral("Demand Base [m³/h]"));
  ASSERT_GE(demand, 0);
  HydraulicEntityFilterProxyModel* proxy = junctions->filterProxy();
  QStringList shown;
  for (int row = 0; row < proxy->rowCount(); ++row) {
    shown << proxy->index(row, demand).data().toString();
  }
  EXPECT_EQ(shown, (QStringList{QStringLiteral("250 US gal/min"), QStringLiteral("1000 US gal/min"),
                                QStringLiteral("1000 US gal/min")}));
  const auto* range = junctions->filterBar()->numericControl(demand);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->maximumSpinBox->text(), QStringLiteral("1000.000000"));
  EXPECT_EQ(range->minimumSpinBox->text(), QStringLiteral("250.000000"));

  // The bound equals the stored flow of J17 and J19. If the typed 1000 converted to slightly more
  // than the stored value, both rows would be lost; only J1 with 250 may drop out.
  typeBound(range->minimumSpinBox, QStringLiteral("1000"));
  EXPECT_EQ(range->minimumSpinBox->text(), QStringLiteral("1000.000000"));
  EXPECT_EQ(proxy->rowCount(), 2);  // J17 and J19
  // A number past the end is brought to the end, not cut to its first digits.
  typeBound(range->minimumSpinBox, QStringLiteral("250"));
  EXPECT_EQ(proxy->rowCount(), 3);
  // 5000 lies above the largest flow, so the box must settle on 1000. Stopping at the digits that
  // still fit would leave 500.
  typeBound(range->maximumSpinBox, QStringLiteral("5000"));
  EXPECT_EQ(range->maximumSpinBox->text(), QStringLiteral("1000.000000"));
  typeBound(range->maximumSpinBox, QStringLiteral("999"));
  EXPECT_EQ(proxy->rowCount(), 1);  // J1
}

// A price per unit of energy converts the opposite way to an energy: a smaller unit gives a
// smaller price. The range therefore runs from 0.36 / 3.6 = 0.1 to 0.72 / 3.6 = 0.2 per MJ.
TEST_F(EntityTablePageTest, EnergyPriceBoundsAreTypedPerSelectedEnergyUnit) {
  velto::test::useTableUnits({{"energy", "MJ"}});
  auto* pumps = open<PumpsWidget>();
  const int price = widgetColumnOf(*pumps->tableModel(), QStringLiteral("Energy Price [/kWh]"));
  const auto* range = pumps->filterBar()->numericControl(price);
  ASSERT_NE(range, nullptr);
  EXPECT_NEAR(range->minimumSpinBox->minimum(), 0.1, 1e-9);
  EXPECT_NEAR(range->maximumSpinBox->maximum(), 0.2, 1e-9);
  typeBound(range->minimumSpinBox, QStringLiteral("0.15"));
  ASSERT_TRUE(pumps->filterProxy()->numericFilters().contains(price));
  // 0.15 per MJ times 3.6 is 0.54 per kWh, the unit the proxy filters in. PU1 at 0.36 falls out
  // and PU2 at 0.72 stays.
  EXPECT_NEAR(pumps->filterProxy()->numericFilters().value(price).first, 0.54, 1e-9);
  EXPECT_EQ(pumps->filterProxy()->rowCount(), 1);
}

TEST_F(EntityTablePageTest, BarControlsFilterAndFollowTheHeader) {
  auto* junctions = open<JunctionsWidget>();
  HydraulicEntityFilterBar* bar = junctions->filterBar();
  HydraulicEntityFilterProxyModel* proxy = junctions->filterProxy();
  QTableView* view = junctions->tableView();
  const int description = widgetColumnOf(*junctions->tableModel(), QStringLiteral("Description"));
  auto* edit = qobject_cast<QLineEdit*>(bar->control(description));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->placeholderText(), QStringLiteral("Filter…"));
  // Upper case is typed on purpose: the stored text is "north main", so the three matches show
  // that the filter ignores case.
  QTest::keyClicks(edit, QStringLiteral("NORTH"));
  EXPECT_EQ(proxy->columnFilters().value(description).second, QStringLiteral("NORTH"));
  EXPECT_EQ(proxy->rowCount(), 3);
  edit->clear();
  // An emptied field must remove its entry, not store an empty text as a filter.
  EXPECT_FALSE(proxy->columnFilters().contains(description));

  auto* enabled = qobject_cast<QComboBox*>(bar->control(1));
  ASSERT_NE(enabled, nullptr);
  ASSERT_EQ(enabled->count(), 3);  // All, No, Yes
  EXPECT_EQ(enabled->itemText(0), QStringLiteral("All"));
  EXPECT_EQ(enabled->itemText(1), QStringLiteral("No"));
  // Down moves from "All" to "No" through real keyboard input, which leaves J2, J4 and J6.
  enabled->setFocus();
  QTest::keyClick(enabled, Qt::Key_Down);
  EXPECT_EQ(proxy->columnFilters().value(1).second, QStringLiteral("No"));
  EXPECT_EQ(proxy->rowCount(), 3);
  // A choice that disappears in a rebuild is removed, and "All" shows.
  NetworkHydraulic allEnabled = smallNetwork();
  for (auto& junction : allEnabled.nodes_junctions) {
    junction.metadata.enabled = true;
  }
  data->replaceNetworkHydraulic(allEnabled, {});
  deliverEvents();
  EXPECT_EQ(enabled->currentIndex(), 0);
  EXPECT_FALSE(proxy->columnFilters().contains(1));
  EXPECT_EQ(proxy->rowCount(), 6);

  // Controls sit over their sections and follow resizes, moves and scrolling.
  QHeaderView* header = view->horizontalHeader();
  // Works out where a control belongs from the header's own geometry. It must be visible exactly
  // when some part of its section lies within the bar, and then start 2 pixels inside the
  // section's left edge. Hidden controls are not checked for position. The column is a logical
  // index, so the check still holds after sections are moved.
  const auto placedOver = [&](int column) {
    QWidget* control = bar->control(column);
    const int left = header->x() + header->sectionViewportPosition(column);
    return control->isVisible() == (left + header->sectionSize(column) > 0 && left < bar->width()) &&
           (!control->isVisible() || control->x() == left + 2);
  };
  for (const int column : {0, description}) {
    EXPECT_TRUE(placedOver(column)) << column;
  }
  header->resizeSection(0, 260);
  EXPECT_TRUE(placedOver(description));
  // 260 pixels less a margin of 2 on each side.
  EXPECT_EQ(bar->control(0)->width(), 256);
  // `moveSection` takes visual positions, hence the conversion from the logical column.
  header->moveSection(header->visualIndex(description), 0);
  EXPECT_TRUE(placedOver(description));
  EXPECT_TRUE(placedOver(0));
  // The description column now comes first, so scrolling fully to the right pushes it out of view
  // and its control must hide.
  view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
  EXPECT_TRUE(placedOver(description));
  EXPECT_FALSE(bar->control(description)->isVisible());
  const int last = junctions->tableModel()->columnCount() - 2;
  EXPECT_TRUE(placedOver(last));

  // Reset: the diagnostics box goes back to "All" and every filter is gone.
  QTest::keyClicks(edit, QStringLiteral("south"));
  junctions->diagnosticsComboBox()->setCurrentIndex(3);
  EXPECT_EQ(proxy->diagnosticsFilter(), 3);
  QTest::mouseClick(junctions->resetButton(), Qt::LeftButton);
  EXPECT_EQ(junctions->diagnosticsComboBox()->currentIndex(), 0);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_TRUE(proxy->columnFilters().isEmpty());
  EXPECT_EQ(proxy->diagnosticsFilter(), 0);
}

// The choice filter compares displayed text, so a language switch has to translate the stored
// filter value along with the cells. If "Yes" stayed in the proxy while the cells read "Ja", no
// row would match. The unchanged count of three rows after each switch guards against that.
TEST_F(EntityTablePageTest, LanguageSwitchRetranslatesLiveAndKeepsTheChoice) {
  auto* junctions = open<JunctionsWidget>();
  HydraulicEntityTableModel* model = junctions->tableModel();
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  auto* enabled = qobject_cast<QComboBox*>(junctions->filterBar()->control(1));
  ASSERT_NE(enabled, nullptr);
  enabled->setCurrentIndex(enabled->findText(QStringLiteral("Yes")));
  ASSERT_EQ(junctions->filterProxy()->rowCount(), 3);
  const QString englishHeader = model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString();
  const QString englishHint = junctions->hint()->text();
  EXPECT_EQ(englishHint, QStringLiteral("<b>Hint:</b> Create Junctions in the Map Editor."));

  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  deliverEvents();
  EXPECT_NE(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), englishHeader);
  EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Ja"));
  EXPECT_NE(junctions->hint()->text(), englishHint);
  EXPECT_NE(junctions->resetButton()->text(), QStringLiteral("Reset filters"));
  // The chosen value follows its translation and keeps filtering.
  EXPECT_EQ(enabled->currentText(), QStringLiteral("Ja"));
  EXPECT_EQ(junctions->filterProxy()->columnFilters().value(1).second, QStringLiteral("Ja"));
  EXPECT_EQ(junctions->filterProxy()->rowCount(), 3);

  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("ar")));
  deliverEvents();
  EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(junctions->layoutDirection(), Qt::RightToLeft);
  // The Arabic cell must differ from both earlier languages, so neither a stale German text nor a
  // fallback to English passes.
  EXPECT_NE(model->index(0, 1).data().toString(), QStringLiteral("Ja"));
  EXPECT_NE(model->index(0, 1).data().toString(), QStringLiteral("Yes"));
  EXPECT_EQ(junctions->filterProxy()->rowCount(), 3);
  // Covers both switches: texts, choices and layout direction all changed without a model reset.
  EXPECT_EQ(resets.size(), 0);
  // A number with its unit stays one left-to-right run in a right-to-left table.
  for (int column = 0; column < model->columnCount(); ++column) {
    // `Qt::UserRole` returns the raw value, so its type picks out the numeric columns; text and
    // yes/no cells are skipped. U+2066 opens a left-to-right isolate and U+2069 closes it, which
    // keeps a number and its unit in order within right-to-left text.
    if (model->index(0, column).data(Qt::UserRole).typeId() == QMetaType::Double) {
      const QString shown = model->index(0, column).data().toString();
      EXPECT_TRUE(shown.startsWith(QChar(0x2066)) && shown.endsWith(QChar(0x2069))) << column;
    }
  }
}

// The user's walk: sort the valve page by a column, filter it by type, then click each column
// of a row; every click selects that row's valve.
TEST_F(EntityTablePageTest, ClickOnASortedFilteredValveRowSelectsTheValve) {
  auto* valves = open<ValvesWidget>();
  QTableView* view = valves->tableView();
  HydraulicEntityTableModel* model = valves->tableModel();
  const int diameter = widgetColumnOf(*model, QStringLiteral("Diameter [mm]"));
  QHeaderView* header = view->horizontalHeader();
  view->scrollTo(view->model()->index(0, diameter));
  // The middle of the section is clicked because a press near its edge would start a resize
  // instead of a sort.
  const QPoint sectionCentre(header->sectionViewportPosition(diameter) + header->sectionSize(diameter) / 2,
                             header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre);
  ASSERT_EQ(header->sortIndicatorSection(), diameter);
  // The direction given by the first click isn't assumed. If it is ascending, a second click turns
  // it round.
  if (header->sortIndicatorOrder() == Qt::AscendingOrder) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre);
  }
  ASSERT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

  auto* type = qobject_cast<QComboBox*>(
      valves->filterBar()->control(widgetColumnOf(*model, QStringLiteral("Valve Type"))));
  ASSERT_NE(type, nullptr);
  type->setFocus();
  // Stops at the last entry if "PRV" isn't offered, so the loop ends and the assertion below
  // reports the failure.
  while (type->currentText() != QStringLiteral("PRV") && type->currentIndex() < type->count() - 1) {
    QTest::keyClick(type, Qt::Key_Down);
  }
  ASSERT_EQ(type->currentText(), QStringLiteral("PRV"));
  // Descending order puts V3 ahead of V1, the reverse of the order in the network. A click that
  // used the view's row as a row of the source model would therefore pick the wrong valve.
  ASSERT_EQ(view->model()->rowCount(), 2);  // V1 (100 mm) and V3 (200 mm), V3 first

  QSignalSpy selected(data.get(), &HydraulicData::signalSelectedValve);
  for (int column = 0; column < model->columnCount(); ++column) {
    const QPoint at = cellCentre(view, 0, column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    // The row is already selected from the second column on, yet each click must still emit the
    // signal exactly once.
    ASSERT_EQ(selected.size(), column + 1) << column;
    // Valve uuids start at 30, so 32 is V3, the valve in the first visible row.
    EXPECT_EQ(selected.last().at(0).value<HydraulicLinkValve>().uuid, fixedUuid(32)) << column;
  }
  // The valve-setting column sorts within its groups and is never filtered numerically.
  const int setting = widgetColumnOf(*model, QStringLiteral("Setting"));
  EXPECT_EQ(valves->filterBar()->control(setting), nullptr);
}

}  // namespace
