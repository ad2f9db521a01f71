/*
 * Checks the table that lists a hydraulic network's entities, from single cells up to whole models
 * filled from a network and a simulation timeline. The plain tests call the cell makers, the cell
 * store and the demand text directly. The fixture tests install a network into one shared data
 * object, set a timeline where results matter, then build a model for an entity kind and read it
 * through Qt roles, finding columns by title. That order matters, because a model is filled from
 * what the data object holds when it is built or rebuilt. Units, locale and number format are
 * global state: the fixture resets them before a test, and a test may change them after building a
 * model, since texts are formed on reading.
 */
#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/hydraulic_entity_table_model.h>
#include <velto/units/unit_display_text.h>

#include <QBrush>
#include <QFont>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "entity_table_test_support.h"
#include "settings_test_support.h"
#include "test_numbers.h"

namespace {

using namespace velto::app;
using namespace velto::model;
using namespace velto::simulation;
using velto::test::fixedUuid;

// The text expected where a cell has nothing to show: a number that is not finite, an empty text,
// an absent date or a null reference.
const QString kDash = QStringLiteral("\u2014");
using velto::test::kInf;
using velto::test::kNaN;

// Compares whole titles from `from` onwards, so "Status" does not match "Status Initial", and
// returns -1 when nothing matches. The valve table has two "Setting" columns; the second is found
// by passing the first one's index plus one.
int columnOf(const HydraulicEntityTableModel& model, const QString& title, int from = 0) {
  for (int c = from; c < model.tableColumns().size(); ++c) {
    if (model.tableColumns().at(c).title == title) {
      return c;
    }
  }
  return -1;
}

// Reads the text through the display role, so units and language are applied as a view would see
// them. A missing title is reported with EXPECT because gtest's ASSERT macros cannot return from a
// function that yields a value.
QString shown(const HydraulicEntityTableModel& model, int row, const QString& title, int from = 0) {
  const int column = columnOf(model, title, from);
  EXPECT_GE(column, 0) << title.toStdString();
  return model.index(row, column).data(Qt::DisplayRole).toString();
}

// Holds the one data object that a test's models read. The models are locals of the test body, so
// they are destroyed before the fixture member they point to.
class EntityTableModelTest : public ::testing::Test {
protected:
  // The unit manager and the default locale outlive a test, so they are put back here.
  // DisplayRulesApplyInOrder, for one, ends with energy shown in MJ, which would otherwise carry
  // over into the tests that run after it.
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    QLocale::setDefault(QLocale::c());
    velto::units::UnitProfileManager::instance().context.locale = QLocale::c();
    velto::units::UnitProfileManager::instance().context.defaultPolicy = velto::units::NumericFormatPolicy{};
    velto::units::UnitProfileManager::instance().context.policies.clear();
    velto::test::useTableUnits(velto::test::siUnits());
  }

  // Takes the network by value, so the caller's object stays usable, but later edits to it do not
  // reach `data` until it is installed again.
  void install(NetworkHydraulic network) { data.replaceNetworkHydraulic(std::move(network), {}); }

  // Gives a new model on each call, so tables of different kinds can stand side by side over the
  // same data. The returned pointer is the owner.
  std::unique_ptr<HydraulicEntityTableModel> model(InfrastructureEntity kind) {
    return std::make_unique<HydraulicEntityTableModel>(&data, kind, nullptr);
  }

  HydraulicData data;
};

// Text and sort value are separate parts of a cell: a dash can go with an invalid sort value or
// with a typed one, and both are checked for the makers.
TEST(EntityTableCells, MakersFollowTheirRules) {
  // NaN here and negative infinity below take the same path: a dash, no sort value, and the right
  // alignment of a number kept.
  const TableCell nan = numberCell(kNaN, 3, QStringLiteral(" m"));
  EXPECT_EQ(nan.text, kDash);
  EXPECT_FALSE(nan.sortValue.isValid());
  EXPECT_EQ(nan.alignment, Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(numberCell(-kInf, 3, QString()).text, kDash);
  const TableCell number = numberCell(2.5, 3, QStringLiteral(" m"));
  // The three decimals are an upper limit, so 2.5 is not padded to 2.500, and the suffix brings
  // its own leading space.
  EXPECT_EQ(cellText(number), QStringLiteral("2.5 m"));
  EXPECT_EQ(cellText(integerCell(-42)), QStringLiteral("-42"));
  EXPECT_EQ(number.sortValue.typeId(), QMetaType::Double);
  EXPECT_EQ(number.decimals, 3);

  // Unlike a missing number, an empty text keeps a sort value of type QString although it shows
  // the dash.
  const TableCell emptyText = textCell(QString());
  EXPECT_EQ(emptyText.text, kDash);
  EXPECT_EQ(emptyText.sortValue.typeId(), QMetaType::QString);
  EXPECT_FALSE(emptyCell().sortValue.isValid());
  EXPECT_EQ(dateCell(std::nullopt).text, emptyCell().text);
  EXPECT_FALSE(dateCell(std::nullopt).sortValue.isValid());
  EXPECT_EQ(dateCell(QDate(2024, 2, 9)).text, QStringLiteral("2024-02-09"));
  // The sort value stays a QDate next to the ISO text, so dates can be ordered as dates.
  EXPECT_EQ(dateCell(QDate(2024, 2, 9)).sortValue.toDate(), QDate(2024, 2, 9));
  const TableCell yes = boolCell(true, QStringLiteral("Yes"), QStringLiteral("No"));
  EXPECT_TRUE(yes.translatable);
  EXPECT_EQ(yes.alignment, Qt::AlignCenter);
  EXPECT_EQ(integerCell(7).sortValue.typeId(), QMetaType::Int);
}

// Compares field by field so that a failure names the field and, through the label, the row and
// column. The type is checked besides the value because QVariant equality converts between numeric
// types: an int 3 equals a double 3.0.
void expectSameCell(const TableCell& kept, const TableCell& made, const std::string& label) {
  EXPECT_EQ(kept.text, made.text) << label;
  EXPECT_EQ(kept.sortValue, made.sortValue) << label;
  EXPECT_EQ(kept.sortValue.typeId(), made.sortValue.typeId()) << label;
  EXPECT_EQ(kept.translatable, made.translatable) << label;
  EXPECT_EQ(kept.alignment, made.alignment) << label;
  EXPECT_EQ(kept.toolTip, made.toolTip) << label;
  EXPECT_EQ(kept.decimals, made.decimals) << label;
  EXPECT_EQ(kept.unitSuffix, made.unitSuffix) << label;
  EXPECT_EQ(kept.quantity, made.quantity) << label;
  EXPECT_EQ(kept.reactionKind, made.reactionKind) << label;
  // NaN is not equal to itself, so two NaN orders have to be accepted explicitly; the reaction
  // cell in the store test has such an order.
  EXPECT_TRUE(kept.reactionOrder == made.reactionOrder ||
              (std::isnan(kept.reactionOrder) && std::isnan(made.reactionOrder)))
      << label;
}

// The store gives back each cell as it was made, whether kept from a made cell or straight from
// its value, with a row longer than the table, and after a row that was started and dropped.
TEST(EntityTableCells, TheStoreGivesBackEveryCellAsMade) {
  // The next five cells carry something beyond what a maker sets: reaction data, a quantity key, a
  // tooltip, or a sort value of their own. A store that kept just the text and the plain value
  // would lose it.
  TableCell reaction = numberCell(-0.5, 8, QString());
  reaction.reactionKind = UnitTablePresentation::ReactionKind::Wall;
  reaction.reactionOrder = kNaN;
  TableCell setting = numberCell(12.0, 3, QStringLiteral(" m"));
  setting.quantity = "pressure_head";
  TableCell tip = textCell(QStringLiteral("P1"));
  tip.toolTip = QStringLiteral("a tip");
  // Text and sort value differ here, so neither can be rebuilt from the other.
  TableCell ownSort = textCell(QStringLiteral("shown"));
  ownSort.sortValue = QStringLiteral("sorted");
  // A dash with a valid sort value: the store may not conclude from the dash that there is nothing
  // to sort by.
  TableCell dashSort = emptyCell();
  dashSort.sortValue = 3;
  const QList<TableCell> made = {numberCell(2.5, 3, QStringLiteral(" m")),
                                 numberCell(kInf, 3, QStringLiteral(" m")),
                                 integerCell(-42),
                                 textCell(QStringLiteral("J-7")),
                                 textCell(QString()),
                                 emptyCell(),
                                 boolCell(false, QStringLiteral("Yes"), QStringLiteral("No")),
                                 dateCell(QDate(2024, 2, 9)),
                                 reaction,
                                 setting,
                                 tip,
                                 ownSort,
                                 dashSort};
  TableCell translatable = textCell(QStringLiteral("Open"));
  translatable.translatable = true;
  // Pairs the cell a maker gives with the writer call that must leave the same cell in the store
  // without a TableCell being passed in.
  const std::pair<TableCell, std::function<void(TableCellWriter&)>> typed[] = {
      {numberCell(1.25, 6, QStringLiteral(" h")),
       [](TableCellWriter& w) { w.appendNumber(1.25, 6, QStringLiteral(" h")); }},
      {numberCell(kNaN, 2, QStringLiteral(" %")),
       [](TableCellWriter& w) { w.appendNumber(kNaN, 2, QStringLiteral(" %")); }},
      {textCell(QStringLiteral("T1")), [](TableCellWriter& w) { w.appendText(QStringLiteral("T1")); }},
      {textCell(QString()), [](TableCellWriter& w) { w.appendText(QString()); }},
      {translatable, [](TableCellWriter& w) { w.appendText(QStringLiteral("Open"), true); }},
      {integerCell(9), [](TableCellWriter& w) { w.appendInteger(9); }},
      {emptyCell(), [](TableCellWriter& w) { w.appendEmpty(); }},
      {boolCell(true, QStringLiteral("On"), QStringLiteral("Off")),
       [](TableCellWriter& w) { w.appendBool(true, QStringLiteral("On"), QStringLiteral("Off")); }}};
  auto store = std::make_shared<TableCellStore>();
  // Smaller than the 21 cells a row gets below (13 made, 8 typed), so the rows run past the
  // reserved width. The third reserved row is left unwritten.
  const qsizetype columns = 4;
  store->reserveRows(3, columns);
  // Begins the row and writes the whole sequence `repeat` times, but does not end the row. The
  // count it returns is what the caller hands to endRow, and leaving endRow out is how a row gets
  // dropped.
  const auto fill = [&](qsizetype row, int repeat) {
    store->beginRow(row);
    TableCellWriter writer(store.get(), row);
    for (int r = 0; r < repeat; ++r) {
      for (const TableCell& cell : made) {
        writer.append(cell);
      }
      for (const auto& [cell, write] : typed) {
        write(writer);
      }
    }
    return writer.size();
  };
  // The argument is evaluated before the call, so the row is begun and filled before it is ended.
  store->endRow(0, fill(0, 1));
  fill(1, 2);  // dropped: the next row takes its place
  // Begins row 1 again after 42 cells were written to it and not ended. It must read back as 21
  // cells, with nothing of the first attempt in front or behind.
  store->endRow(1, fill(1, 1));
  const qsizetype width = made.size() + qsizetype(std::size(typed));
  for (qsizetype row = 0; row < 2; ++row) {
    const TableCells cells(store, row);
    ASSERT_EQ(cells.size(), width);
    for (qsizetype c = 0; c < width; ++c) {
      // The first 13 places come from `made` and the rest from `typed`: place 15, for example, is
      // typed[2], the text "T1".
      const TableCell& expected = c < made.size() ? made.at(c) : typed[c - made.size()].first;
      const std::string label = std::to_string(row) + "/" + std::to_string(c);
      expectSameCell(cells.at(c), expected, label);
      // The single-field accessors must agree with the full cell that at() returns, as callers may
      // use either.
      EXPECT_EQ(cells.sortValue(c), expected.sortValue) << label;
      EXPECT_EQ(cells.sortTypeId(c), expected.sortValue.typeId()) << label;
      EXPECT_EQ(cells.text(c), expected.text) << label;
    }
  }
  // Row 2 was reserved but not begun, and reads as an empty row.
  EXPECT_EQ(TableCells(store, 2).size(), 0);
  // One place past the end, value() answers with a default cell.
  expectSameCell(TableCells(store, 0).value(width), TableCell{}, "outside");
}

TEST(EntityTableCells, LookupsAndDemandDetails) {
  NetworkHydraulic network;
  HydraulicNodeJunction junction;
  junction.uuid = fixedUuid(1);
  junction.id = QStringLiteral("J1");
  // Has a UUID but no ID, to exercise the fallback to the UUID.
  HydraulicNodeJunction unnamed;
  unnamed.uuid = fixedUuid(2);
  network.nodes_junctions = {junction, unnamed};
  HydraulicNodeTank tank;
  tank.uuid = fixedUuid(1);  // a repeated UUID replaces the junction's entry
  tank.id = QStringLiteral("T1");
  network.nodes_tanks = {tank};
  const auto lookup = nodeIdLookup(network);
  EXPECT_EQ(nodeId(lookup, fixedUuid(1)), QStringLiteral("T1"));
  // A node without an ID and a UUID that the lookup does not hold both come out as the bare UUID.
  // The null UUID gives an empty text instead, so "no node" stays distinct from "node not found".
  EXPECT_EQ(nodeId(lookup, fixedUuid(2)), fixedUuid(2).toString(QUuid::WithoutBraces));
  EXPECT_EQ(nodeId(lookup, fixedUuid(9)), fixedUuid(9).toString(QUuid::WithoutBraces));
  EXPECT_TRUE(nodeId(lookup, QUuid()).isEmpty());

  HydraulicPatternTime pattern;
  pattern.uuid = fixedUuid(20);
  pattern.id = QStringLiteral("P1");
  HydraulicPatternTime nameless;
  nameless.uuid = fixedUuid(21);
  network.patterns_time = {pattern, nameless};
  HydraulicDemand first;
  first.category_name = QStringLiteral("Domestic");
  first.base_demand_m3_per_h = 1.5;
  first.pattern_mode = HydraulicTimePatternMode::TimePattern;
  first.pattern_uuid = fixedUuid(20);
  first.note = QStringLiteral("peak");
  HydraulicDemand second;
  second.base_demand_m3_per_h = 0.25;
  second.source_method = HydraulicDemandSourceMethod::MeterData;
  // Asks for a time pattern but names none, and its source method is outside the values used
  // elsewhere. The text then stops at "Time Pattern" and calls the source "Unknown".
  HydraulicDemand nullPattern;
  nullPattern.pattern_mode = HydraulicTimePatternMode::TimePattern;
  nullPattern.source_method = HydraulicDemandSourceMethod(9);
  // Its pattern exists but has no ID, so the pattern's UUID stands in the text.
  HydraulicDemand namelessPattern;
  namelessPattern.pattern_mode = HydraulicTimePatternMode::TimePattern;
  namelessPattern.pattern_uuid = fixedUuid(21);
  namelessPattern.source_method = HydraulicDemandSourceMethod::Scenario;
  // The network is needed at this step to turn pattern UUIDs into IDs; the text is formed later
  // from the details alone.
  const auto details = junctionDemandDetails(network, {first, second, nullPattern, namelessPattern});
  const QString m3h = QStringLiteral(" m³/h");
  // With a null context the amounts stay in m³/h. Parts of one demand are joined by commas and
  // demands by a bar; a missing category or note leaves no empty part behind.
  EXPECT_EQ(demandDetailsText(details, nullptr, "customer_demand_flow_rate"),
            QStringLiteral("Domestic: 1.5") + m3h +
                QStringLiteral(", Time Pattern P1, Manual Estimation, peak | 0.25") + m3h +
                QStringLiteral(", Constant, Meter Data | 0") + m3h +
                QStringLiteral(", Time Pattern, Unknown | 0") + m3h + QStringLiteral(", Time Pattern ") +
                fixedUuid(21).toString(QUuid::WithoutBraces) + QStringLiteral(", Scenario"));
  velto::units::UnitPresentationContext context;
  context.locale = QLocale::c();
  context.units = QJsonObject{{"customer_demand_flow_rate", "L/s"}};
  // 1.5 m³/h is 1500 / 3600 = 0.4167 L/s, shown with three decimals as 0.417. Taking one element
  // with mid() keeps the other demands out of the text.
  EXPECT_TRUE(demandDetailsText(details.mid(0, 1), &context, "customer_demand_flow_rate")
                  .startsWith(QStringLiteral("Domestic: 0.417 L/s, Time Pattern P1")));
  // No demands give an empty text here; the dash is added where the table cell is made.
  EXPECT_TRUE(demandDetailsText({}, &context, "customer_demand_flow_rate").isEmpty());
}

// The demand cell's kinds (pattern mode, source method) are interface texts and follow the
// language when the cell is shown; the pattern's ID and the note are the user's data.
TEST(EntityTableCells, DemandDetailsFollowTheLanguage) {
  NetworkHydraulic network;
  HydraulicPatternTime pattern;
  pattern.uuid = fixedUuid(20);
  pattern.id = QStringLiteral("1");
  network.patterns_time = {pattern};
  HydraulicDemand patterned;
  patterned.base_demand_m3_per_h = 2.0;
  patterned.pattern_mode = HydraulicTimePatternMode::TimePattern;
  patterned.pattern_uuid = fixedUuid(20);
  // The note has the same wording as an interface text that does have a translation, so a note
  // wrongly sent through the translator would come out as "Zeitmuster".
  patterned.note = QStringLiteral("Time Pattern");
  HydraulicDemand metered;
  metered.base_demand_m3_per_h = 1.0;
  metered.source_method = HydraulicDemandSourceMethod::MeterData;
  // Made before the translator is installed, so the German words can only arise when the text is
  // formed.
  const auto details = junctionDemandDetails(network, {patterned, metered});
  const QString english = demandDetailsText(details, nullptr, "base_demand_flow_rate");

  QTranslator german;
  ASSERT_TRUE(german.load(QStringLiteral(":/i18n/velto_gui_de.qm")));
  ASSERT_TRUE(QCoreApplication::installTranslator(&german));
  const QString shownInGerman = demandDetailsText(details, nullptr, "base_demand_flow_rate");
  // Taken out again before the comparisons, because an installed translator acts on the whole
  // application and the last checks need English back.
  QCoreApplication::removeTranslator(&german);
  const QString m3h = QStringLiteral(" m³/h");
  EXPECT_EQ(shownInGerman, QStringLiteral("2") + m3h +
                               QStringLiteral(", Zeitmuster 1, Manuelle Schätzung, Time Pattern | 1") + m3h +
                               QStringLiteral(", Konstant, Zählerdaten"));
  // The same details give the English text once more, so forming the German text left no trace in
  // them.
  EXPECT_EQ(demandDetailsText(details, nullptr, "base_demand_flow_rate"), english);
  EXPECT_EQ(english, QStringLiteral("2") + m3h +
                         QStringLiteral(", Time Pattern 1, Manual Estimation, Time Pattern | 1") + m3h +
                         QStringLiteral(", Constant, Meter Data"));
}

// The rule numbers in the comments below give precedence, while the checks run in the order that
// suits the setup. Each model is built once; the later changes of unit and locale must show
// without a rebuild.
TEST_F(EntityTableModelTest, DisplayRulesApplyInOrder) {
  NetworkHydraulic network;
  HydraulicNodeJunction junction;
  junction.uuid = fixedUuid(1);
  junction.id = QStringLiteral("J1");
  junction.elevation_m = 10.0;
  // Serves two checks: the count is large enough to need a group separator, and the demands, each
  // with its default amount, make the details start with "0".
  junction.demands = QList<HydraulicDemand>(12345);
  network.nodes_junctions = {junction};
  HydraulicNodeTank tank;
  tank.uuid = fixedUuid(2);
  // Coefficient and order. With order 1 the coefficient scales with time alone: -2.4 per day
  // divided by 24 is the -0.1 per hour expected below.
  tank.bulk_reaction = {-2.4, 1.0};
  network.nodes_tanks = {tank};
  HydraulicLinkPump pump;
  pump.uuid = fixedUuid(3);
  // One kWh is 3.6 MJ, so 0.36 per kWh becomes 0.1 per MJ. A price divides by the factor that an
  // energy would be multiplied by.
  pump.energy_price_per_kw_h = 0.36;
  network.links_pumps = {pump};
  install(network);

  auto junctions = model(InfrastructureEntity::Junction);
  // Rule 5: an int goes to formatCount (grouped when the default policy says so), never rule 4.
  velto::units::UnitProfileManager::instance().context.defaultPolicy.groupSeparators = true;
  velto::units::UnitProfileManager::instance().context.locale =
      QLocale(QLocale::English, QLocale::UnitedStates);
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Demand Count")), QStringLiteral("12,345"));
  // Grouping and locale go back before the next checks, which expect the plain C format.
  velto::units::UnitProfileManager::instance().context.defaultPolicy.groupSeparators = false;
  velto::units::UnitProfileManager::instance().context.locale = QLocale::c();
  // Rule 6: a bool shows its (translated) text.
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Enabled")), QStringLiteral("Yes"));
  // Rule 4 with a key: converted and labelled in the selected unit.
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Elevation Direct [m]")), QStringLiteral("10 m"));
  velto::test::useTableUnits(velto::test::tableUsUnits());
  // 10 m divided by 0.3048 is 32.808 ft. The column is still looked up by its "[m]" title, which
  // does not change with the selected unit.
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Elevation Direct [m]")), QStringLiteral("32.808 ft"));
  // Rule 4 without a key: the cell's own suffix.
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Emitter Exponent")), QStringLiteral("0.5"));
  // Rule 1: demand details in the selected unit.
  EXPECT_TRUE(
      shown(*junctions, 0, QStringLiteral("Demand Details")).startsWith(QStringLiteral("0 US gal/min")));

  auto tanks = model(InfrastructureEntity::Tank);
  // Rule 2: reaction coefficients in the selected time basis.
  velto::test::useTableUnits({{"first_order_bulk_reaction_coefficient", "/h"}});
  EXPECT_EQ(shown(*tanks, 0, QStringLiteral("Quality Bulk Reaction Coefficient")),
            QStringLiteral("-0.1 ") + velto::units::UnitDisplayText::symbol(QStringLiteral("/h")));
  // Rule 3: an energy price per selected energy unit.
  auto pumps = model(InfrastructureEntity::Pump);
  velto::test::useTableUnits({{"energy", "MJ"}});
  EXPECT_EQ(shown(*pumps, 0, QStringLiteral("Energy Price [/kWh]")), QStringLiteral("0.1"));
  // The header shown follows the energy unit as well, while the title used for the lookup keeps
  // "[/kWh]".
  EXPECT_EQ(pumps
                ->headerData(columnOf(*pumps, QStringLiteral("Energy Price [/kWh]")), Qt::Horizontal,
                             Qt::DisplayRole)
                .toString(),
            QStringLiteral("Energy\nPrice\n[/MJ]"));
}

// Goes through the roles a view, sort or delegate may ask for, and through indexes outside the
// table, where the answer must be an invalid value.
TEST_F(EntityTableModelTest, RolesFlagsAndInvalidIndexes) {
  NetworkHydraulic network;
  HydraulicLinkValve prv;
  prv.uuid = fixedUuid(1);
  prv.id = QStringLiteral("V1");
  // Copies the first valve, ID included, and changes the UUID and type, so the two rows can be
  // told apart by those.
  HydraulicLinkValve gpv = prv;
  gpv.uuid = fixedUuid(2);
  gpv.type = HydraulicLinkValveType::GPV;
  network.links_valves = {prv, gpv};
  install(network);
  auto valves = model(InfrastructureEntity::Valve);
  const int setting = columnOf(*valves, QStringLiteral("Setting"));
  const int diameter = columnOf(*valves, QStringLiteral("Diameter [mm]"));
  const int stepStatus = columnOf(*valves, QStringLiteral("Status"));
  // On the setting column this role depends on the valve's type: 0 for the valve left at its
  // default type, 4 for the GPV. The diameter column gives no value for it.
  EXPECT_EQ(valves->index(0, setting).data(Qt::UserRole + 4).toInt(), 0);
  EXPECT_EQ(valves->index(1, setting).data(Qt::UserRole + 4).toInt(), 4);
  EXPECT_FALSE(valves->index(0, diameter).data(Qt::UserRole + 4).isValid());
  EXPECT_EQ(valves->index(1, 0).data(Qt::UserRole + 1).toUuid(), fixedUuid(2));
  // Zero means that no diagnostic marks the row; the bits are tested in
  // DiagnosticsMarkRowsOfTheirOwnKind.
  EXPECT_EQ(valves->index(0, 0).data(Qt::UserRole + 2).toInt(), 0);
  // This role carries a reaction order, so a diameter has none.
  EXPECT_FALSE(valves->index(0, diameter).data(Qt::UserRole + 3).isValid());
  EXPECT_TRUE(valves->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(valves->index(0, 1).data(Qt::FontRole).isValid());
  // A column of step results is tinted; its header, checked further down, has the same colour at a
  // higher opacity, 55 against 25.
  EXPECT_EQ(valves->index(0, stepStatus).data(Qt::BackgroundRole).value<QBrush>().color(),
            QColor(70, 135, 210, 25));
  EXPECT_FALSE(valves->index(0, diameter).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(valves->index(0, diameter).data(Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignRight | Qt::AlignVCenter));
  // Roles the model leaves unanswered. EditRole is among them, in keeping with a table that cannot
  // be edited.
  for (const int role :
       {int(Qt::DecorationRole), int(Qt::EditRole), int(Qt::StatusTipRole), Qt::UserRole + 5}) {
    EXPECT_FALSE(valves->index(0, 0).data(role).isValid()) << role;
  }
  // An invalid index, a section before the first or just past the last, and a vertical header must
  // each give an invalid value instead of reading outside the columns.
  EXPECT_FALSE(valves->data(QModelIndex(), Qt::DisplayRole).isValid());
  EXPECT_FALSE(valves->headerData(-1, Qt::Horizontal, Qt::DisplayRole).isValid());
  EXPECT_FALSE(valves->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
  EXPECT_FALSE(valves->headerData(valves->columnCount(), Qt::Horizontal, Qt::DisplayRole).isValid());
  // A cell used as a parent has no children. If these returned the table's size, a proxy or tree
  // view would find the table again below its own cells.
  const QModelIndex cell = valves->index(0, 0);
  EXPECT_EQ(valves->rowCount(cell), 0);
  EXPECT_EQ(valves->columnCount(cell), 0);
  for (int c = 0; c < valves->columnCount(); ++c) {
    EXPECT_FALSE(valves->flags(valves->index(0, c)).testFlag(Qt::ItemIsEditable));
  }
  EXPECT_EQ(valves->flags(QModelIndex()), Qt::NoItemFlags);
  // Header tooltips: the valve setting note, the result note, the reaction tooltip.
  const QString tip = valves->headerData(setting, Qt::Horizontal, Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.startsWith(QStringLiteral("Setting\nValve settings have different physical units.")));
  // The two "Setting" columns share a title, and the tooltip tells them apart: just the second,
  // found from `setting + 1`, is marked as a simulation result.
  EXPECT_FALSE(tip.endsWith(QStringLiteral("\nSimulation result.")));
  const int stepSetting = columnOf(*valves, QStringLiteral("Setting"), setting + 1);
  EXPECT_TRUE(valves->headerData(stepSetting, Qt::Horizontal, Qt::ToolTipRole)
                  .toString()
                  .endsWith(QStringLiteral("\nSimulation result.")));
  EXPECT_TRUE(valves->headerData(stepStatus, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(valves->headerData(stepStatus, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
            QColor(70, 135, 210, 55));
}

// A bracketed unit gets a line of its own. Of the ways to split four words over three lines,
// "Quality Bulk / Reaction / Coefficient" has the shortest longest line, 12 characters against 13
// and 20. For "Quality Override Bulk Reaction" two splits tie at 13, and the expected one joins
// the last pair.
TEST_F(EntityTableModelTest, HeaderTitlesWrapOnAtMostThreeLines) {
  struct Case {
    InfrastructureEntity kind;
    const char* title;
    // Both strings are UTF-8, as some hold "³", and are converted with fromUtf8 before comparing.
    const char* expected;
  };
  const Case cases[] = {
      {InfrastructureEntity::Junction, "ID", "ID"},
      {InfrastructureEntity::Junction, "Date Installed", "Date\nInstalled"},
      {InfrastructureEntity::Junction, "Elevation Resolved [m]", "Elevation\nResolved\n[m]"},
      {InfrastructureEntity::Junction, "Head [m]", "Head\n[m]"},
      {InfrastructureEntity::Pipe, "Quality Override Bulk Reaction", "Quality\nOverride\nBulk Reaction"},
      {InfrastructureEntity::Pipe, "Quality Bulk Reaction Coefficient",
       "Quality Bulk\nReaction\nCoefficient"},
      {InfrastructureEntity::Pump, "Energy Intensity Average [kWh/m³]",
       "Energy Intensity\nAverage\n[kWh/m³]"},
      {InfrastructureEntity::Pump, "Cost Average / Day", "Cost\nAverage\n/ Day"},
  };
  // Headers need no rows, so an empty network is enough. Without a currency set, the pump's cost
  // title reads "Cost Average / Day".
  install(NetworkHydraulic{});
  for (const Case& c : cases) {
    auto table = model(c.kind);
    const int column = columnOf(*table, QString::fromUtf8(c.title));
    // Stops here when a title is missing, as the header of column -1 would just give a misleading
    // second failure.
    ASSERT_GE(column, 0) << c.title;
    EXPECT_EQ(table->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8(c.expected))
        << c.title;
  }
}

// The row flags are bits: 1 for a warning, 2 for an error, 3 for both.
TEST_F(EntityTableModelTest, DiagnosticsMarkRowsOfTheirOwnKind) {
  using EntityType = HydraulicSimulationStatusEnums::EntityType;
  NetworkHydraulic network;
  // One junction for each outcome: a warning, an error with a warning, a fatal error, and no mark.
  for (int i = 1; i <= 4; ++i) {
    HydraulicNodeJunction junction;
    junction.uuid = fixedUuid(i);
    junction.id = QStringLiteral("J%1").arg(i);
    network.nodes_junctions.append(junction);
  }
  HydraulicLinkPipe pipe;
  pipe.uuid = fixedUuid(10);
  pipe.id = QStringLiteral("P1");
  network.links_pipes = {pipe};
  install(network);

  HydraulicSimulationResultTimeline timeline;
  timeline.validity = HydraulicSimulationResultValidity::Partial;
  // The last argument is the simulation engine's own text, which the tooltip uses when the message
  // is empty.
  const auto diagnostic = [](HydraulicSimulationDiagnosticSeverity severity, EntityType type, QUuid uuid,
                             QString message, QString engine = {}) {
    HydraulicSimulationDiagnostic made;
    made.severity = severity;
    made.entity_type = type;
    made.entity_uuid = uuid;
    made.message = std::move(message);
    made.backend_message = std::move(engine);
    return made;
  };
  using S = HydraulicSimulationDiagnosticSeverity;
  // The general Node type reaches a junction as well as the exact type does. A UUID that no entity
  // has, and a null UUID, must mark no row.
  timeline.diagnostics = {
      diagnostic(S::Warning, EntityType::Node, fixedUuid(1), QStringLiteral("low pressure")),
      diagnostic(S::Error, EntityType::Junction, fixedUuid(2), QString(), QString()),
      diagnostic(S::Warning, EntityType::Junction, fixedUuid(2), QString(), QStringLiteral("engine says")),
      diagnostic(S::Fatal, EntityType::Junction, fixedUuid(3), QStringLiteral("negative pressures")),
      diagnostic(S::Warning, EntityType::Link, fixedUuid(99), QStringLiteral("unresolved")),
      diagnostic(S::Error, EntityType::Junction, QUuid(), QStringLiteral("no entity")),
  };
  // The overall status repeats the fatal diagnostic for the same junction, to check that one text
  // does not appear twice in the tooltip.
  timeline.status.success = false;
  timeline.status.entity_uuid = fixedUuid(3);
  timeline.status.entity_type = EntityType::Junction;
  timeline.status.message = QStringLiteral("negative pressures");
  data.setSimulationResultTimeline(timeline);

  auto junctions = model(InfrastructureEntity::Junction);
  auto pipes = model(InfrastructureEntity::Pipe);
  struct Case {
    int row;
    int flags;
    QString tooltip;
  };
  // Errors come before warnings, with a blank line between them. In row 1 the error has no text at
  // all and gets the standard sentence, while the warning falls back to the engine's text. Fatal
  // counts as an error.
  const Case cases[] = {
      {0, 1, QStringLiteral("Simulation warning:\nlow pressure")},
      {1, 3,
       QStringLiteral(
           "Simulation error:\nSimulation failed for this entity.\n\nSimulation warning:\nengine says")},
      {2, 2, QStringLiteral("Simulation error:\nnegative pressures")},  // the status text is not repeated
      {3, 0, QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(junctions->index(c.row, 0).data(Qt::UserRole + 2).toInt(), c.flags) << c.row;
    // Read from a column other than the first, as the tooltip of a diagnostic belongs to the whole
    // row.
    EXPECT_EQ(junctions->index(c.row, 5).data(Qt::ToolTipRole).toString(), c.tooltip) << c.row;
  }
  // Row 1 has both bits set, and the error colour wins over the warning colour that row 0 shows.
  EXPECT_EQ(junctions->index(1, 5).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(210, 45, 45, 70));
  EXPECT_EQ(junctions->index(0, 5).data(Qt::BackgroundRole).value<QBrush>().color(),
            QColor(220, 155, 40, 55));
  // The link diagnostic names UUID 99, so the one pipe stays unmarked.
  EXPECT_EQ(pipes->index(0, 0).data(Qt::UserRole + 2).toInt(), 0);

  // A failed status naming an entity without any diagnostic still marks it, with its text.
  timeline.diagnostics.clear();
  timeline.status.entity_uuid = fixedUuid(4);
  // With no text in the status either, the tooltip must fall back to the standard sentence.
  timeline.status.message.clear();
  data.setSimulationResultTimeline(timeline);
  // Refills the existing model from the new timeline, so the marks of the earlier one would still
  // be visible if they were not cleared.
  junctions->rebuild();
  EXPECT_EQ(junctions->index(3, 0).data(Qt::UserRole + 2).toInt(), 2);
  EXPECT_EQ(junctions->index(3, 0).data(Qt::ToolTipRole).toString(),
            QStringLiteral("Simulation error:\nSimulation failed for this entity."));
  // Row 0 had a warning before; its flag must be gone now.
  EXPECT_EQ(junctions->index(0, 0).data(Qt::UserRole + 2).toInt(), 0);
}

// Enumeration values out of range are used on purpose. The fallback depends on the column: some
// show "Unknown", others take a regular value such as "Direct Value" or "Constant".
TEST_F(EntityTableModelTest, NodeBuildersResolveReferencesAndEnumerations) {
  NetworkHydraulic network;
  HydraulicNodeJunction direct;
  direct.uuid = fixedUuid(1);
  direct.id = QStringLiteral("J1");
  direct.elevation_m = 7.0;
  direct.metadata.enabled = false;
  direct.metadata.model_role = EntityModelRole(42);
  direct.quality_source.type = HydraulicNodeQualitySourceType(5);
  // Copied from the direct junction, so elevation_m is still 7 although the input type no longer
  // uses it. The resolved column must give 100 + 2.5 = 102.5, and the direct column must still
  // show 7.
  HydraulicNodeJunction terrain = direct;
  terrain.uuid = fixedUuid(2);
  terrain.id = QStringLiteral("J2");
  terrain.elevation_input_type = HydraulicNodeElevationInputType::TerrainElevationOffset;
  terrain.terrain_elevation_m = 100.0;
  terrain.elevation_offset_m = 2.5;
  network.nodes_junctions = {direct, terrain};
  HydraulicNodeReservoir reservoir;
  reservoir.uuid = fixedUuid(3);
  reservoir.head_input_type = HydraulicNodeElevationInputType(9);
  reservoir.hydraulic_head_m = 50.0;
  reservoir.head_pattern_mode = HydraulicTimePatternMode(4);
  // No pattern has this UUID, so the UUID itself is shown, even though the unknown mode beside it
  // reads as "Constant".
  reservoir.head_pattern_uuid = fixedUuid(77);
  network.nodes_reservoirs = {reservoir};
  HydraulicNodeTank tank;
  tank.uuid = fixedUuid(4);
  tank.geometry_input_type = HydraulicNodeTankGeometryInputType(7);
  tank.mixing_model = HydraulicNodeTankMixingModel(4);
  // The first tank has no volume curve and shows the dash; this one names a curve that is not in
  // the network and shows the curve's UUID.
  HydraulicNodeTank curved = tank;
  curved.uuid = fixedUuid(5);
  curved.volume_curve_uuid = fixedUuid(78);
  network.nodes_tanks = {tank, curved};
  install(network);

  auto junctions = model(InfrastructureEntity::Junction);
  ASSERT_EQ(junctions->rowCount(), 2);
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Enabled")), QStringLiteral("No"));
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Model Role")), QStringLiteral("Unknown"));
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Quality Source Type")), QStringLiteral("Unknown"));
  EXPECT_EQ(shown(*junctions, 1, QStringLiteral("Elevation Resolved [m]")), QStringLiteral("102.5 m"));
  EXPECT_EQ(shown(*junctions, 1, QStringLiteral("Elevation Direct [m]")), QStringLiteral("7 m"));
  EXPECT_EQ(shown(*junctions, 1, QStringLiteral("Elevation Input")),
            QStringLiteral("Terrain Elevation + Offset"));
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Demand Count")), QStringLiteral("0"));
  // The sum over no demands is a real 0 with its unit, while the details, having nothing to list,
  // show the dash.
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Demand Base [m³/h]")), QStringLiteral("0 m³/h"));
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Demand Details")), kDash);
  // No timeline has been set, so the result columns have no value to show.
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Water Quality Result")), kDash);
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Head [m]")), kDash);

  auto reservoirs = model(InfrastructureEntity::Reservoir);
  EXPECT_EQ(shown(*reservoirs, 0, QStringLiteral("Head Input")), QStringLiteral("Direct Value"));
  // The unknown input type is treated as direct, so the hydraulic head is taken as it stands.
  EXPECT_EQ(shown(*reservoirs, 0, QStringLiteral("Head Resolved [m]")), QStringLiteral("50 m"));
  EXPECT_EQ(shown(*reservoirs, 0, QStringLiteral("Head Pattern Mode")), QStringLiteral("Constant"));
  EXPECT_EQ(shown(*reservoirs, 0, QStringLiteral("Head Pattern")),
            fixedUuid(77).toString(QUuid::WithoutBraces));

  auto tanks = model(InfrastructureEntity::Tank);
  EXPECT_EQ(shown(*tanks, 0, QStringLiteral("Geometry Input")), QStringLiteral("Unknown"));
  EXPECT_EQ(shown(*tanks, 0, QStringLiteral("Quality Mixing Model")), QStringLiteral("Unknown"));
  EXPECT_EQ(shown(*tanks, 0, QStringLiteral("Volume Curve")), kDash);
  EXPECT_EQ(shown(*tanks, 1, QStringLiteral("Volume Curve")), fixedUuid(78).toString(QUuid::WithoutBraces));
}

// One point on a pipe that does not exist, one on a known junction, and one with an attachment
// type out of range.
TEST_F(EntityTableModelTest, DemandPointRows) {
  NetworkHydraulic network;
  HydraulicNodeJunction junction;
  junction.uuid = fixedUuid(1);
  junction.id = QStringLiteral("J1");
  network.nodes_junctions = {junction};
  HydraulicDemandPoint onPipe;
  onPipe.uuid = fixedUuid(10);
  onPipe.attachment.type = HydraulicDemandPointAttachmentType::Pipe;
  onPipe.attachment.pipe_uuid = fixedUuid(55);  // no such pipe
  // Kept as a fraction of the pipe's length and shown as a percentage: 0.375 becomes 37.5 %.
  onPipe.attachment.pipe_position = 0.375;
  // The meter is optional. Setting it makes the point metered; a point without one shows the dash
  // for the meter ID.
  onPipe.meter = WaterMeter{};
  onPipe.meter->id = QStringLiteral("M7");
  HydraulicDemand demand;
  demand.base_demand_m3_per_h = 3.6;
  // Two equal demands, so the base column shows their sum, 7.2 m³/h, while the details start with
  // a single 3.6.
  onPipe.demands = {demand, demand};
  HydraulicDemandPoint onJunction;
  onJunction.uuid = fixedUuid(11);
  onJunction.attachment.type = HydraulicDemandPointAttachmentType::Junction;
  onJunction.attachment.junction_uuid = fixedUuid(1);
  onJunction.metadata.enabled = false;
  HydraulicDemandPoint loose;
  loose.uuid = fixedUuid(12);
  loose.attachment.type = HydraulicDemandPointAttachmentType(8);
  network.demand_points = {onPipe, onJunction, loose};
  install(network);

  auto points = model(InfrastructureEntity::DemandPoint);
  ASSERT_EQ(points->rowCount(), 3);
  // Fixes the column count, since one check below reaches a cell by its position instead of its
  // title.
  ASSERT_EQ(points->columnCount(), 18);
  struct Case {
    int row;
    const char* column;
    QString expected;
  };
  // A pipe position makes sense for a pipe attachment, so the point on a junction has a dash
  // there. An unknown attachment type counts as unattached and has no target.
  const Case cases[] = {
      {0, "Attachment Type", QStringLiteral("Pipe")},
      {0, "Attachment Target", fixedUuid(55).toString(QUuid::WithoutBraces)},
      {0, "Pipe Position [%]", QStringLiteral("37.5 %")},
      {0, "Metered", QStringLiteral("Yes")},
      {0, "Meter ID", QStringLiteral("M7")},
      {0, "Demand Count", QStringLiteral("2")},
      {0, "Customer Demand Base [m³/h]", QStringLiteral("7.2 m³/h")},
      {1, "Attachment Type", QStringLiteral("Junction")},
      {1, "Attachment Target", QStringLiteral("J1")},
      {1, "Pipe Position [%]", kDash},
      {1, "Enabled", QStringLiteral("No")},
      {1, "Demand Details", kDash},
      {2, "Attachment Type", QStringLiteral("Unattached")},
      {2, "Attachment Target", kDash},
      {2, "Meter ID", kDash},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(*points, c.row, QString::fromUtf8(c.column)), c.expected) << c.row << " " << c.column;
  }
  // The demand point page shows its details in the customer demand unit, the junction page not.
  velto::test::useTableUnits({{"customer_demand_flow_rate", "L/s"}, {"base_demand_flow_rate", "m3/h"}});
  // 3.6 m³/h is 1 L/s. The base demand unit is set to m³/h at the same time, so using the wrong
  // key would show 3.6 here.
  EXPECT_TRUE(shown(*points, 0, QStringLiteral("Demand Details")).startsWith(QStringLiteral("1 L/s")));
  // The text held in the row stays in m³/h after the unit change; the conversion happens when the
  // cell is read.
  EXPECT_EQ(points->tableRows().at(0).cells.at(12).text.left(7), QStringLiteral("3.6 m³/"));
}

// Covers values that depend on more than their own field: lengths with a fallback, settings picked
// by valve type, controls counted across the network, and titles that carry the currency.
TEST_F(EntityTableModelTest, LinkBuildersSettingsControlsAndCurrency) {
  NetworkHydraulic network;
  network.options_energy.currency_iso4217 = QStringLiteral("EUR");
  HydraulicLinkPipe pipe;
  pipe.uuid = fixedUuid(1);
  pipe.length_calculated_m = 120.0;
  pipe.material_uuid = fixedUuid(60);
  // Coefficient 0.3 with order 0.5: the cell shows the dash, but the order must still be readable
  // through its role.
  pipe.wall_reaction = {0.3, 0.5};
  // Differs from the first pipe in having a measured length, which takes the place of the
  // calculated one: 99 m instead of 120 m.
  HydraulicLinkPipe measured = pipe;
  measured.uuid = fixedUuid(2);
  measured.length_measured_m = 99.0;
  measured.material_uuid = QUuid();
  measured.initial_status = HydraulicLinkPipeInitialStatus(5);
  network.links_pipes = {pipe, measured};
  HydraulicLinkPump pump;
  pump.uuid = fixedUuid(3);
  pump.head_curve_uuid = fixedUuid(61);
  pump.initial_status = HydraulicLinkPumpInitialStatus(3);
  HydraulicLinkPump idle = pump;
  idle.uuid = fixedUuid(4);
  idle.head_curve_uuid = QUuid();
  network.links_pumps = {pump, idle};
  const auto simple = [](HydraulicControlSimpleType type, QUuid link) {
    HydraulicControlSimple control;
    control.type = type;
    control.link_uuid = link;
    return control;
  };
  // The two level types are counted together as "Level (2)". The type out of range appears under
  // no heading, though it names the pump too.
  network.controls_simple = {simple(HydraulicControlSimpleType::BelowLevel, fixedUuid(3)),
                             simple(HydraulicControlSimpleType::AboveLevel, fixedUuid(3)),
                             simple(HydraulicControlSimpleType::TimeOfDay, fixedUuid(3)),
                             simple(HydraulicControlSimpleType(9), fixedUuid(3))};
  // Both rules name the pump, one in an else action and the other in a premise, yet the expected
  // text has "Rule (1)". Naming a link is therefore not enough to be counted.
  HydraulicControlRule byElse;
  byElse.actions_else = {HydraulicControlRuleAction{fixedUuid(3), std::nullopt, {}}};
  HydraulicControlRule byPremise;
  byPremise.premises = {HydraulicControlRulePremise{}};
  byPremise.premises[0].object_uuid = fixedUuid(3);
  network.controls_rules = {byElse, byPremise};
  // Fills in a value for every kind of setting, so that the valve's type alone decides which of
  // them the table shows.
  const auto valve = [](int n, HydraulicLinkValveType type) {
    HydraulicLinkValve made;
    made.uuid = fixedUuid(n);
    made.type = type;
    made.setting_pressure_head_m = 30.0;
    made.setting_flow_m3_per_h = 36.0;
    made.setting_loss_coefficient = 2.5;
    made.setting_position_percent = 40.0;
    made.head_loss_curve_uuid = fixedUuid(62);
    return made;
  };
  network.links_valves = {valve(5, HydraulicLinkValveType::PRV), valve(6, HydraulicLinkValveType::FCV),
                          valve(7, HydraulicLinkValveType::TCV), valve(8, HydraulicLinkValveType::PCV),
                          valve(9, HydraulicLinkValveType::GPV), valve(10, HydraulicLinkValveType(11))};
  HydraulicCurveValveHeadloss curve;
  curve.uuid = fixedUuid(62);
  curve.id = QStringLiteral("GPV-curve");
  network.curves_valve_headloss = {curve};
  install(network);

  HydraulicSimulationResultTimeline timeline;
  timeline.validity = HydraulicSimulationResultValidity::Valid;
  HydraulicSimulationResult step;
  // The valve with this UUID is a PRV in the network, but the step records it as an FCV. The
  // result column must show 18 m³/h as 5 L/s; going by the network's type it would show the 1 m
  // pressure head.
  HydraulicSimulationResultLinkValve record;
  record.uuid = fixedUuid(5);
  record.valve_type = HydraulicLinkValveType::FCV;  // the step's own type decides
  record.setting_flow_m3_per_h = 18.0;
  record.setting_pressure_head_m = 1.0;
  step.valves = {record};
  timeline.results = {step};
  data.setSimulationResultTimeline(timeline);

  auto pipes = model(InfrastructureEntity::Pipe);
  EXPECT_EQ(shown(*pipes, 0, QStringLiteral("Length Measured [m]")), kDash);
  EXPECT_EQ(shown(*pipes, 0, QStringLiteral("Length Effective [m]")), QStringLiteral("120 m"));
  EXPECT_EQ(shown(*pipes, 1, QStringLiteral("Length Effective [m]")), QStringLiteral("99 m"));
  // A material that cannot be found shows the dash, unlike an unresolved curve, which shows its
  // UUID.
  EXPECT_EQ(shown(*pipes, 0, QStringLiteral("Material")), kDash);
  EXPECT_EQ(shown(*pipes, 1, QStringLiteral("Status Initial")), QStringLiteral("Unknown"));
  EXPECT_EQ(shown(*pipes, 0, QStringLiteral("Quality Wall Reaction Coefficient")), kDash);
  EXPECT_EQ(pipes->index(0, columnOf(*pipes, QStringLiteral("Quality Wall Reaction Coefficient")))
                .data(Qt::UserRole + 3)
                .toDouble(),
            0.5);

  auto pumps = model(InfrastructureEntity::Pump);
  EXPECT_EQ(shown(*pumps, 0, QStringLiteral("Controls")),
            QStringLiteral("Level (2), Time of Day (1), Rule (1)"));
  EXPECT_EQ(shown(*pumps, 1, QStringLiteral("Controls")), QStringLiteral("None"));
  EXPECT_EQ(shown(*pumps, 0, QStringLiteral("Head Curve")), fixedUuid(61).toString(QUuid::WithoutBraces));
  EXPECT_EQ(shown(*pumps, 1, QStringLiteral("Head Curve")), kDash);
  // An initial pump status out of range reads as "Off", whereas the pipe's reads as "Unknown".
  EXPECT_EQ(shown(*pumps, 0, QStringLiteral("Status Initial")), QStringLiteral("Off"));
  // The currency code becomes part of the column titles; without one the same price column is
  // titled "Energy Price [/kWh]".
  EXPECT_GE(columnOf(*pumps, QStringLiteral("Energy Price [EUR/kWh]")), 0);
  EXPECT_GE(columnOf(*pumps, QStringLiteral("Cost Average [EUR/day]")), 0);

  auto valves = model(InfrastructureEntity::Valve);
  velto::test::useTableUnits({{"pressure_head", "ft"}, {"volumetric_flow_rate", "L/s"}});
  const int setting = columnOf(*valves, QStringLiteral("Setting"));
  const int stepSetting = columnOf(*valves, QStringLiteral("Setting"), setting + 1);
  struct Case {
    int row;
    QString setting;
    QString curve;
  };
  // 30 m is 98.425 ft and 36 m³/h is 10 L/s; the loss coefficient has no unit and the position is
  // a percentage. The GPV is set by a curve instead of a number, and the unknown type shows
  // neither.
  const Case cases[] = {
      {0, QStringLiteral("98.425 ft"), kDash}, {1, QStringLiteral("10 L/s"), kDash},
      {2, QStringLiteral("2.5"), kDash},       {3, QStringLiteral("40 %"), kDash},
      {4, kDash, QStringLiteral("GPV-curve")}, {5, kDash, kDash},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valves->index(c.row, setting).data().toString(), c.setting) << c.row;
    EXPECT_EQ(shown(*valves, c.row, QStringLiteral("Setting Curve")), c.curve) << c.row;
  }
  EXPECT_EQ(shown(*valves, 5, QStringLiteral("Valve Type")), QStringLiteral("Unknown"));
  EXPECT_EQ(valves->index(0, stepSetting).data().toString(), QStringLiteral("5 L/s"));
  // The step has no record for the second valve, so its result stays empty although its own
  // setting is known.
  EXPECT_EQ(valves->index(1, stepSetting).data().toString(), kDash);
}

// Non-finite numbers, a repeated UUID, results for strangers and unknown entity kinds must end in
// dashes or empty tables.
TEST_F(EntityTableModelTest, BadInputFallsBackWithoutCrashing) {
  NetworkHydraulic network;
  HydraulicNodeJunction junction;
  junction.uuid = fixedUuid(1);
  junction.id = QString(10000, QLatin1Char('x'));
  junction.elevation_m = kNaN;
  // Infinity plus minus infinity is NaN, and elevation_m is NaN too, so the resolved elevation is
  // not finite whichever input type applies.
  junction.terrain_elevation_m = kInf;
  junction.elevation_offset_m = -kInf;
  junction.emitter.coefficient = kNaN;
  junction.coordinate_wgs84.latitude_deg = kInf;
  HydraulicDemand demand;
  demand.base_demand_m3_per_h = kNaN;
  junction.demands = {demand};
  HydraulicNodeJunction twin = junction;  // a repeated UUID
  twin.id = QStringLiteral("twin");
  network.nodes_junctions = {junction, twin};
  HydraulicLinkPump pump;
  pump.uuid = fixedUuid(2);
  pump.energy_price_per_kw_h = kNaN;
  network.links_pumps = {pump};
  HydraulicLinkPipe pipe;
  pipe.uuid = fixedUuid(3);
  // Both the coefficient and the order are unusable; the cell shows the dash and its tooltip has
  // to say why.
  pipe.bulk_reaction = {kInf, kNaN};
  network.links_pipes = {pipe};
  install(network);
  HydraulicSimulationResultTimeline timeline;
  timeline.validity = HydraulicSimulationResultValidity::Valid;
  HydraulicSimulationResult step;
  HydraulicSimulationResultNodeJunction absent;
  absent.uuid = fixedUuid(500);  // a result for an entity the network does not hold
  absent.head_m = kNaN;
  HydraulicSimulationResultNodeJunction present;
  present.uuid = fixedUuid(1);
  present.head_m = kInf;
  // The stranger's result comes first, so it has to be passed over to reach the one that belongs
  // to a junction.
  step.junctions = {absent, present};
  timeline.results = {step};
  data.setSimulationResultTimeline(timeline);

  auto junctions = model(InfrastructureEntity::Junction);
  // Both records keep a row of their own even though they share a UUID.
  ASSERT_EQ(junctions->rowCount(), 2);
  // The answers are thrown away; the point is that no cell fails when it is read. The checks after
  // the loop look at single values.
  for (int row = 0; row < 2; ++row) {
    for (int c = 0; c < junctions->columnCount(); ++c) {
      junctions->index(row, c).data(Qt::DisplayRole);
      junctions->index(row, c).data(Qt::ToolTipRole);
    }
  }
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Elevation Direct [m]")), kDash);
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Elevation Resolved [m]")), kDash);
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("Latitude [°]")), kDash);
  EXPECT_EQ(shown(*junctions, 1, QStringLiteral("Head [m]")), kDash);
  EXPECT_EQ(shown(*junctions, 0, QStringLiteral("ID")).size(), 10000);
  // Inside the details the dash takes the place of the NaN amount, so the text starts with it.
  EXPECT_TRUE(shown(*junctions, 0, QStringLiteral("Demand Details")).startsWith(kDash));
  auto pumps = model(InfrastructureEntity::Pump);
  EXPECT_EQ(shown(*pumps, 0, QStringLiteral("Energy Price [/kWh]")), kDash);
  auto pipes = model(InfrastructureEntity::Pipe);
  EXPECT_EQ(shown(*pipes, 0, QStringLiteral("Quality Bulk Reaction Coefficient")), kDash);
  EXPECT_TRUE(pipes->index(0, columnOf(*pipes, QStringLiteral("Quality Bulk Reaction Coefficient")))
                  .data(Qt::ToolTipRole)
                  .toString()
                  .startsWith(QStringLiteral("Invalid or unsupported reaction order: ")));

  // Both values lie outside the kinds 1 to 7 that have a table. Such a model is empty, and asking
  // it for a column still gives an empty title and a column without a filter.
  for (const auto kind : {InfrastructureEntity::None, InfrastructureEntity(8)}) {
    auto odd = model(kind);
    EXPECT_EQ(odd->rowCount(), 0);
    EXPECT_EQ(odd->columnCount(), 0);
    EXPECT_TRUE(odd->columnTitle(0).isEmpty());
    EXPECT_EQ(odd->column(3).filterKind, ColumnFilterKind::None);
  }
  install(NetworkHydraulic{});
  // Without any entity these kinds still have their columns, so the headers can be shown over an
  // empty table.
  for (int kind = 1; kind <= 7; ++kind) {
    auto empty = model(InfrastructureEntity(kind));
    EXPECT_EQ(empty->rowCount(), 0) << kind;
    EXPECT_GT(empty->columnCount(), 0) << kind;
  }
}

// Every answer of every cell of a model, role by role, and each row's own, to compare two builds
// of one table.
QList<QVariant> everyTableAnswer(const HydraulicEntityTableModel& model) {
  // UserRole + 1 and + 2 are missing here because they belong to the row; they are read once per
  // row below.
  const int cellRoles[] = {Qt::DisplayRole, Qt::ToolTipRole,  Qt::TextAlignmentRole, Qt::BackgroundRole,
                           Qt::UserRole,    Qt::UserRole + 3, Qt::UserRole + 4};
  QList<QVariant> answers;
  for (int r = 0; r < model.rowCount(); ++r) {
    for (int c = 0; c < model.columnCount(); ++c) {
      for (const int role : cellRoles) {
        answers.append(model.index(r, c).data(role));
      }
    }
    const TableRow& row = model.tableRows().at(r);
    answers.append(model.index(r, 0).data(Qt::UserRole + 1));
    answers.append(model.index(r, 0).data(Qt::UserRole + 2));
    // The cell count and the demand details are taken from the row itself. The answers come in a
    // fixed order, so two lists can be compared place by place.
    answers.append(row.cells.size());
    answers.append(demandDetailsText(row.demandDetails, nullptr, "base_demand_flow_rate"));
  }
  return answers;
}

// A large table whose step results come in another order than the records, some missing and one
// given twice, finds each row's own result: rows without one stay empty, the later of two wins.
TEST_F(EntityTableModelTest, ResultsOutOfOrderMissingOrGivenTwiceFindTheirRows) {
  // UUID numbers are kept in separate ranges: junctions from 0, pipes from 5000, valves from 15000
  // and the pattern at 900000, so no entity takes another's place in a lookup.
  constexpr int kRows = 5000;
  NetworkHydraulic network;
  HydraulicPatternTime pattern;
  pattern.uuid = fixedUuid(900000);
  pattern.id = QStringLiteral("Daily");
  network.patterns_time = {pattern};
  HydraulicSimulationResult step;
  for (int i = 0; i < kRows; ++i) {
    HydraulicNodeJunction junction;
    junction.uuid = fixedUuid(i);
    junction.id = QStringLiteral("J%1").arg(i);
    junction.elevation_m = 10.0 + i % 37;
    // The settings repeat with different periods (5, 8, 3, 7 and so on), so rows get many
    // different combinations without any random input.
    junction.metadata.enabled = i % 5 != 0;
    junction.metadata.model_role = EntityModelRole(i % 8);
    if (i % 3 == 0) {
      // The month stays within 1 to 12 and the day within 1 to 28, which is a valid date in any
      // month.
      junction.metadata.date_added = QDate(2020, 1 + i % 12, 1 + i % 28);
    }
    if (i % 7 == 0) {
      junction.metadata.tags = {QStringLiteral("zone %1").arg(i % 4), QStringLiteral("north")};
      junction.metadata.description = QStringLiteral("junction %1").arg(i);
    }
    HydraulicDemand domestic;
    domestic.category_name = QStringLiteral("Domestic");
    domestic.base_demand_m3_per_h = 0.25 * (i % 9);
    if (i % 2 == 0) {
      domestic.pattern_mode = HydraulicTimePatternMode::TimePattern;
      domestic.pattern_uuid = pattern.uuid;
    }
    HydraulicDemand metered;
    metered.base_demand_m3_per_h = 1.5;
    metered.source_method = HydraulicDemandSourceMethod(i % 3);
    metered.note = i % 11 == 0 ? QStringLiteral("read %1").arg(i) : QString();
    junction.demands = i % 13 == 0 ? QList<HydraulicDemand>{} : QList<HydraulicDemand>{domestic, metered};
    network.nodes_junctions.append(junction);

    HydraulicLinkPipe pipe;
    pipe.uuid = fixedUuid(kRows + i);
    pipe.id = QStringLiteral("P%1").arg(i);
    pipe.node_uuid_from = junction.uuid;
    // The remainder can be 5000 to 5009, beyond the last junction, so a few end nodes have no ID
    // to show.
    pipe.node_uuid_to = fixedUuid((i * 7 + 1) % (kRows + 10));  // some nodes do not exist
    pipe.length_calculated_m = 20.0 + i % 101;
    if (i % 4 == 0) {
      pipe.length_measured_m = 19.5 + i % 101;
    }
    pipe.diameter_mm = 100.0 + 50.0 * (i % 5);
    pipe.initial_status = HydraulicLinkPipeInitialStatus(i % 3);
    pipe.override_bulk_reaction = i % 6 == 0;
    network.links_pipes.append(pipe);

    if (i % 10 != 3) {  // every tenth entity has no result in the step
      HydraulicSimulationResultNodeJunction node;
      node.uuid = junction.uuid;
      node.head_m = 50.0 + i % 17;
      // A result that exists but holds NaN is a different case from a missing result, and both
      // occur in the step.
      node.pressure_m = i % 23 == 0 ? kNaN : 20.0 + i % 19;
      step.junctions.append(node);
      HydraulicSimulationResultLinkPipe link;
      link.uuid = pipe.uuid;
      // Gives whole numbers from -500 to 508; for i = 1 it is 856 - 500 = 356. As 1009 is prime
      // and does not divide 7919, pipes less than 1009 apart have different flows, so a result
      // shown on a neighbouring row is noticed.
      link.flow_m3_per_h = double((i * 7919) % 1009) - 500.0;
      link.open = i % 9 != 0;
      if (i % 2 == 0) {
        link.roughness_darcy_weisbach_mm = 0.1 * (i % 5);
      }
      step.pipes.append(link);
    }
  }
  for (int i = 0; i < 300; ++i) {
    HydraulicLinkValve valve;
    valve.uuid = fixedUuid(3 * kRows + i);
    valve.id = QStringLiteral("V%1").arg(i);
    valve.type = HydraulicLinkValveType(i % 7);
    valve.node_uuid_from = fixedUuid(i);
    valve.node_uuid_to = fixedUuid(i + 1);
    network.links_valves.append(valve);
    HydraulicSimulationResultLinkValve result;
    result.uuid = valve.uuid;
    result.valve_type = valve.type;
    result.flow_m3_per_h = 3.0 * i;
    step.valves.append(result);
  }
  // Results in another order than the records, and one pipe's result twice, the later winning.
  std::reverse(step.pipes.begin(), step.pipes.end());
  // After the reversal the first result is that of the last pipe, number 4999. The changed copy
  // goes to the end, so it comes after the original, and 1234.5 lies outside the range of the
  // formula above.
  HydraulicSimulationResultLinkPipe twice = step.pipes.first();
  twice.flow_m3_per_h = 1234.5;
  step.pipes.append(twice);
  install(network);
  // Runs pending events now, so that nothing queued by the install takes effect after the timeline
  // is set.
  QCoreApplication::processEvents();

  HydraulicSimulationResultTimeline timeline;
  timeline.validity = HydraulicSimulationResultValidity::Valid;
  timeline.results = {step};
  using EntityType = HydraulicSimulationStatusEnums::EntityType;
  // Marks one entity in 97, switching between the two severities and between nodes and links; i =
  // 97 gives an error on pipe 97.
  for (int i = 0; i < kRows; i += 97) {
    HydraulicSimulationDiagnostic diagnostic;
    diagnostic.severity = i % 2 == 0 ? HydraulicSimulationDiagnosticSeverity::Warning
                                     : HydraulicSimulationDiagnosticSeverity::Error;
    diagnostic.entity_type = i % 3 == 0 ? EntityType::Node : EntityType::Link;
    diagnostic.entity_uuid = i % 3 == 0 ? fixedUuid(i) : fixedUuid(kRows + i);
    diagnostic.message = QStringLiteral("diagnostic %1").arg(i);
    timeline.diagnostics.append(diagnostic);
  }
  data.setSimulationResultTimeline(timeline);
  // Without a current step the result columns would be empty and the checks below would tell
  // nothing about matching.
  ASSERT_NE(data.currentSimulationResult(), nullptr);

  // The pipe whose result came twice shows the later one.
  const auto pipes = model(InfrastructureEntity::Pipe);
  const int flow = columnOf(*pipes, QStringLiteral("Flow [m³/h]"));
  ASSERT_GE(flow, 0);
  // Looks the row up by UUID, so the check does not depend on the order in which the model keeps
  // its rows. A result of -1 stops the test at the next assertion.
  const qsizetype twicePlace = [&] {
    for (qsizetype r = 0; r < pipes->tableRows().size(); ++r) {
      if (pipes->tableRows().at(r).uuid == twice.uuid) {
        return r;
      }
    }
    return qsizetype(-1);
  }();
  ASSERT_GE(twicePlace, 0);
  // The sort value is compared instead of the shown text, so rounding and units play no part.
  EXPECT_EQ(pipes->index(int(twicePlace), flow).data(Qt::UserRole).toDouble(), 1234.5);
  // Built once, so that the loop over 5000 pipes does not search the rows again for each of them.
  QHash<QUuid, qsizetype> rowOf;
  for (qsizetype r = 0; r < pipes->tableRows().size(); ++r) {
    rowOf.insert(pipes->tableRows().at(r).uuid, r);
  }
  for (int i = 0; i < kRows; ++i) {
    const QUuid uuid = fixedUuid(kRows + i);
    ASSERT_TRUE(rowOf.contains(uuid)) << i;
    const QVariant shown = pipes->index(int(rowOf.value(uuid)), flow).data(Qt::UserRole);
    // The condition matches the one that left results out of the step. An invalid value and a NaN
    // are both accepted as empty; a finite number would mean that another pipe's result was used.
    if (i % 10 == 3) {
      EXPECT_FALSE(shown.isValid() && std::isfinite(shown.toDouble()))
          << "pipe " << i << " has no result yet shows " << shown.toString().toStdString();
    } else if (uuid != twice.uuid) {
      // Exact comparison is fine, as the flows are whole numbers that a double holds exactly. The
      // pipe with two results was checked above and is left out.
      EXPECT_EQ(shown.toDouble(), double((i * 7919) % 1009) - 500.0) << "pipe " << i;
    }
  }
  // Reads the full junction and valve tables, diagnostics and demand details included, so that
  // every role is answered at this size; the check itself asks just for some answers.
  EXPECT_FALSE(everyTableAnswer(*model(InfrastructureEntity::Junction)).isEmpty());
  EXPECT_FALSE(everyTableAnswer(*model(InfrastructureEntity::Valve)).isEmpty());
}

}  // namespace
