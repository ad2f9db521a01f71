// The inspectors and the entity tables agree on every number both show: an inspector's result row
// or editor against the table's column for the same entity, in value and unit, on shared networks
// run through the engine, under metric and US units.

#include <velto/app/widgets/entity_details_junction.h>
#include <velto/app/widgets/entity_details_pipe.h>
#include <velto/app/widgets/entity_details_pump.h>
#include <velto/app/widgets/entity_details_reservoir.h>
#include <velto/app/widgets/entity_details_tank.h>
#include <velto/app/widgets/entity_details_valve.h>
#include <velto/app/widgets/hydraulic_entity_table_model.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>

#include <QLabel>
#include <QList>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <iterator>
#include <memory>
#include <optional>

#include "entity_details_test_support.h"
#include "settings_test_support.h"

// Runs each shared network through the engine, loads network and results into one model, and reads
// the same entity twice: from its inspector and from its table row. The pair lists decide which
// inspector row or editor is held against which column. Both sides are reduced to text and parsed
// into number, unit and decimals, so the comparison covers what a user reads, not the stored
// doubles. The whole pass runs once per unit profile, with new widgets each time.
VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::model::NetworkHydraulic;
using AgreementKind = InfrastructureEntity;
using AgreementRow = EntityInspectorWidget;

// An inspector result row and the table column that shows the same field.
struct AgreementResultPair {
  AgreementKind kind;
  EntityInspectorWidget::SimulationField field;
  // The column title without its unit. agreementTableText finds it alone or followed by a
  // bracketed unit.
  const char* column;
};

// Adding a line here is enough to have a result compared. The same field may go by another title
// for another kind: Head is "Head" for the nodes but "Head Gain" for a pump, so a pair is valid
// just for its own kind.
const AgreementResultPair kAgreementResultPairs[] = {
    {AgreementKind::Junction, AgreementRow::RequestedDemand, "Demand Requested"},
    {AgreementKind::Junction, AgreementRow::DeliveredDemand, "Demand Delivered"},
    {AgreementKind::Junction, AgreementRow::DemandDeficit, "Demand Deficit"},
    {AgreementKind::Junction, AgreementRow::TotalDemand, "Demand Total"},
    {AgreementKind::Junction, AgreementRow::EmitterFlow, "Flow Emitter"},
    {AgreementKind::Junction, AgreementRow::LeakageFlow, "Flow Leakage"},
    {AgreementKind::Junction, AgreementRow::Head, "Head"},
    {AgreementKind::Junction, AgreementRow::Pressure, "Pressure"},
    {AgreementKind::Reservoir, AgreementRow::NetDemand, "Demand Net"},
    {AgreementKind::Reservoir, AgreementRow::Head, "Head"},
    {AgreementKind::Reservoir, AgreementRow::Pressure, "Pressure"},
    {AgreementKind::Tank, AgreementRow::NetDemand, "Demand Net"},
    {AgreementKind::Tank, AgreementRow::Head, "Head"},
    {AgreementKind::Tank, AgreementRow::Pressure, "Pressure"},
    {AgreementKind::Tank, AgreementRow::WaterLevel, "Level Water"},
    {AgreementKind::Tank, AgreementRow::Volume, "Volume"},
    {AgreementKind::Tank, AgreementRow::MixingZoneVolume, "Volume Mixing-Zone"},
    {AgreementKind::Pipe, AgreementRow::Flow, "Flow"},
    {AgreementKind::Pipe, AgreementRow::LeakageFlow, "Flow Leakage"},
    {AgreementKind::Pipe, AgreementRow::Velocity, "Velocity"},
    {AgreementKind::Pipe, AgreementRow::HeadLoss, "Head Loss"},
    {AgreementKind::Pipe, AgreementRow::UnitHeadLoss, "Head Loss Unit"},
    {AgreementKind::Pipe, AgreementRow::FrictionFactor, "Friction Factor"},
    {AgreementKind::Pump, AgreementRow::Flow, "Flow"},
    {AgreementKind::Pump, AgreementRow::Velocity, "Velocity"},
    {AgreementKind::Pump, AgreementRow::Head, "Head Gain"},
    {AgreementKind::Pump, AgreementRow::Efficiency, "Efficiency"},
    {AgreementKind::Pump, AgreementRow::Power, "Power"},
    {AgreementKind::Pump, AgreementRow::TimeOnline, "Time Online"},
    {AgreementKind::Pump, AgreementRow::AverageEfficiency, "Efficiency Average"},
    {AgreementKind::Pump, AgreementRow::AveragePower, "Power Average"},
    {AgreementKind::Pump, AgreementRow::PeakPower, "Power Peak"},
    {AgreementKind::Valve, AgreementRow::Flow, "Flow"},
    {AgreementKind::Valve, AgreementRow::Velocity, "Velocity"},
    {AgreementKind::Valve, AgreementRow::HeadLoss, "Head Loss"},
};

// An inspector editor, the tab that shows it, and the table column of the field it edits.
struct AgreementEditorPair {
  AgreementKind kind;
  // The tab has to be made current before the editor is read, because editors follow the units
  // while their page shows.
  int tab;
  // The object name by which the editor is found inside the inspector.
  const char* editor;
  const char* column;
};

// Passed to setCurrentTabIndex, so these numbers must match the tab order of the inspectors.
constexpr int kAgreementConfigurationTab = 1;
constexpr int kAgreementQualityTab = 3;

// Node kinds share the object names of their elevation editors while the table titles differ.
// entityInspectorElevationOffset is "Elevation Offset" for a junction, "Head Offset" for a
// reservoir and "Bottom Offset" for a tank, so the kind has to select the line.
const AgreementEditorPair kAgreementEditorPairs[] = {
    {AgreementKind::Pipe, kAgreementConfigurationTab, "entityInspectorPipeDiameter", "Diameter"},
    {AgreementKind::Pipe, kAgreementConfigurationTab, "entityInspectorPipeRoughnessDw", "Roughness DW"},
    {AgreementKind::Pipe, kAgreementConfigurationTab, "entityInspectorPipeCalculatedLength",
     "Length Calculated"},
    {AgreementKind::Pipe, kAgreementConfigurationTab, "entityInspectorPipeMeasuredLength",
     "Length Effective"},
    {AgreementKind::Valve, kAgreementConfigurationTab, "entityInspectorValveDiameter", "Diameter"},
    {AgreementKind::Tank, kAgreementConfigurationTab, "entityInspectorTankInitialLevel", "Level Initial"},
    {AgreementKind::Tank, kAgreementConfigurationTab, "entityInspectorTankMinimumLevel", "Level Minimum"},
    {AgreementKind::Tank, kAgreementConfigurationTab, "entityInspectorTankMaximumLevel", "Level Maximum"},
    {AgreementKind::Tank, kAgreementConfigurationTab, "entityInspectorTankDiameter", "Diameter"},
    {AgreementKind::Tank, kAgreementConfigurationTab, "entityInspectorTankMinimumVolume", "Volume Minimum"},
    {AgreementKind::Junction, kAgreementConfigurationTab, "entityInspectorTerrainElevation",
     "Elevation Terrain"},
    {AgreementKind::Junction, kAgreementConfigurationTab, "entityInspectorElevationOffset",
     "Elevation Offset"},
    {AgreementKind::Junction, kAgreementConfigurationTab, "entityInspectorElevationTotal",
     "Elevation Resolved"},
    {AgreementKind::Reservoir, kAgreementConfigurationTab, "entityInspectorTerrainElevation",
     "Elevation Terrain"},
    {AgreementKind::Reservoir, kAgreementConfigurationTab, "entityInspectorElevationOffset", "Head Offset"},
    {AgreementKind::Reservoir, kAgreementConfigurationTab, "entityInspectorElevationTotal", "Head Resolved"},
    {AgreementKind::Tank, kAgreementConfigurationTab, "entityInspectorTerrainElevation", "Elevation Terrain"},
    {AgreementKind::Tank, kAgreementConfigurationTab, "entityInspectorElevationOffset", "Bottom Offset"},
    {AgreementKind::Tank, kAgreementConfigurationTab, "entityInspectorElevationTotal",
     "Elevation Bottom Resolved"},
};

// Every node kind edits its water-quality inputs in the same editors.
const AgreementEditorPair kAgreementNodeQualityEditorPairs[] = {
    {AgreementKind::None, kAgreementQualityTab, "entityInspectorInitialConcentration", "Initial Chemical"},
    {AgreementKind::None, kAgreementQualityTab, "entityInspectorInitialWaterAge", "Initial Water Age"},
    {AgreementKind::None, kAgreementQualityTab, "entityInspectorSourceConcentration",
     "Quality Source Concentration"},
    {AgreementKind::None, kAgreementQualityTab, "entityInspectorSourceMassFlow", "Quality Source Mass Flow"},
};

// A shown number: its value and the unit written after it; no value for a text that is none.
struct AgreementShownNumber {
  std::optional<double> value;
  QString unit;
  // Digits shown after the decimal point. They set how much rounding the comparison allows.
  int decimals = 0;
};

// Splits at the first space: "30.82 US gal/min" gives 30.82, the unit "US gal/min" and 2 decimals.
// Later spaces stay part of the unit, and a text without a space is taken as a number with no
// unit.
AgreementShownNumber agreementShownNumber(const QString& text) {
  AgreementShownNumber shown;
  const QString trimmed = text.trimmed();
  qsizetype space = -1;
  for (qsizetype i = 0; i < trimmed.size() && space < 0; ++i) {
    // isSpace() also accepts the no-break space that the editors put before their unit.
    space = trimmed.at(i).isSpace() ? i : -1;
  }
  const QString number = space < 0 ? trimmed : trimmed.left(space);
  shown.unit = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
  bool ok = false;
  // Parsed in the C locale, the one the fixture sets as default for the displayed texts. A text
  // that is no number, such as a placeholder, leaves the value empty.
  const double value = QLocale::c().toDouble(number, &ok);
  if (ok) {
    shown.value = value;
  }
  const qsizetype point = number.indexOf(QLatin1Char('.'));
  // For "12.50" the size is 5 and the point is at 2, which gives 5 - 2 - 1 = 2 decimals. Trailing
  // zeros count because they show the precision of the display.
  shown.decimals = point < 0 ? 0 : int(number.size() - point - 1);
  return shown;
}

// Both texts show the same number in the same unit, up to the rounding of the coarser one.
void expectAgreeingNumbers(const QString& inspector, const QString& table, const std::string& what) {
  const AgreementShownNumber a = agreementShownNumber(inspector);
  const AgreementShownNumber b = agreementShownNumber(table);
  // A missing number ends this function before the value is dereferenced below. An ASSERT here
  // leaves just the helper, so the test goes on with the next pair.
  ASSERT_TRUE(a.value.has_value()) << what << ": the inspector shows '" << inspector.toStdString() << "'";
  ASSERT_TRUE(b.value.has_value()) << what << ": the table shows '" << table.toStdString() << "'";
  EXPECT_EQ(a.unit, b.unit) << what << ": '" << inspector.toStdString() << "' against '"
                            << table.toStdString() << "'";
  // Half a unit in the last digit of the coarser text. For 12.3 against 12.346 the smaller count
  // is 1 decimal, so the tolerance is 0.05 and the difference of 0.046 passes. The tiny relative
  // part absorbs floating-point error when the difference lies right on that limit, as with 12.4
  // against 12.35.
  const double tolerance =
      0.5 * std::pow(10.0, -std::min(a.decimals, b.decimals)) + 1e-9 * std::abs(*b.value);
  EXPECT_NEAR(*a.value, *b.value, tolerance)
      << what << ": '" << inspector.toStdString() << "' against '" << table.toStdString() << "'";
}

// The text of the column `name` (its title the name, alone or with a unit) in the entity's row.
QString agreementTableText(const HydraulicEntityTableModel& table, const char* name, const QUuid& uuid) {
  const QString bare = QString::fromUtf8(name);
  int column = -1;
  for (int c = 0; c < table.tableColumns().size(); ++c) {
    const QString& title = table.tableColumns().at(c).title;
    // Requiring " [" after the name keeps "Head" from matching "Head Loss [m]", while "Head [m]"
    // still matches.
    if (title == bare || title.startsWith(bare + QStringLiteral(" ["))) {
      // The column is still -1 at the first match. A second match is reported, since the name
      // would no longer say which column is meant.
      EXPECT_LT(column, 0) << name << " names two columns";
      column = c;
    }
  }
  EXPECT_GE(column, 0) << "no column " << name;
  // Without a column the loop is skipped and the failure below is reported, so no cell is read
  // with index -1.
  for (int row = 0; row < table.rowCount() && column >= 0; ++row) {
    // This role of the first column carries the entity's uuid. Finding the row by uuid keeps the
    // test independent of the table's row order.
    if (table.index(row, 0).data(Qt::UserRole + 1).toUuid() == uuid) {
      return table.index(row, column).data(Qt::DisplayRole).toString();
    }
  }
  // Does not stop the test. The empty text returned next has no number, so the comparison of this
  // pair fails as well.
  ADD_FAILURE() << "no row for " << uuid.toString().toStdString() << " in " << name;
  return {};
}

// The unit profiles, made here in full: every quantity the compared fields convert by has its
// display unit.
QJsonObject agreementUnits(bool us) {
  // The two profiles have the same keys and differ in the units alone. Inspector and table must
  // look up the same quantity for a field, or their numbers and units come apart here.
  QJsonObject units;
  for (const char* length : {"length", "elevation", "vertical_offset", "hydraulic_head", "tank_initial_level",
                             "tank_minimum_level", "tank_maximum_level", "tank_diameter", "water_level",
                             "head_loss", "head_gain"}) {
    units.insert(QLatin1String(length), us ? "ft" : "m");
  }
  for (const char* flow : {"volumetric_flow_rate", "base_demand_flow_rate", "customer_demand_flow_rate"}) {
    units.insert(QLatin1String(flow), us ? "US gal/min" : "m3/h");
  }
  units.insert("pressure_head", us ? "psi" : "m");
  units.insert("link_diameter", us ? "in" : "mm");
  units.insert("darcy_weisbach_roughness_height", us ? "millift" : "mm");
  units.insert("tank_minimum_volume", us ? "ft3" : "m3");
  units.insert("volume", us ? "ft3" : "m3");
  units.insert("velocity", us ? "ft/s" : "m/s");
  units.insert("power", us ? "hp" : "kW");
  // These three units are the same in both profiles, so the water-quality inputs read alike in
  // both passes.
  units.insert("water_age", "h");
  units.insert("chemical_mass_concentration", "mg/L");
  units.insert("chemical_mass_flow_rate", "mg/min");
  return units;
}

// Keeps the network together with the results computed from it, since the model is given both.
struct AgreementRun {
  NetworkHydraulic network;
  velto::simulation::HydraulicSimulationResultTimeline hydraulics;
};

AgreementRun runForAgreement(const char* name) {
  AgreementRun ran;
  ran.network = velto::test::sharedInpNetwork(name);
  velto::simulation::EpanetRunRequest request;
  request.network = ran.network;
  const auto run = velto::simulation::EpanetRunner().run(request);
  // ASSERT cannot be used in a function that returns a value, so a failed run is recorded with the
  // engine's message and the caller goes on.
  EXPECT_TRUE(run.status.success) << name << ": " << run.status.message.toStdString();
  ran.hydraulics = run.hydraulics;
  return ran;
}

// The inspector of the kind's first entity, in a shown window; null when the network has none.
std::unique_ptr<EntityInspectorWidget> agreementInspectorOfFirst(HydraulicData& data, AgreementKind kind,
                                                                 QUuid& uuid, QWidget& window) {
  // Gives the uuid of the chosen entity back through the parameter, so that the caller can find
  // the same entity in the table. Without an entity of the kind, uuid stays as it was and the
  // result is null.
  const NetworkHydraulic& network = data.networkHydraulic();
  std::unique_ptr<EntityInspectorWidget> inspector;
  // Node inspectors are constructed from the uuid, link inspectors from the link itself. A new
  // kind needs a case here, or the test skips it as if the network had none.
  switch (kind) {
    case AgreementKind::Junction:
      if (!network.nodes_junctions.isEmpty()) {
        uuid = network.nodes_junctions.first().uuid;
        inspector = std::make_unique<EntityInspectorJunction>(&data, uuid, &window);
      }
      break;
    case AgreementKind::Reservoir:
      if (!network.nodes_reservoirs.isEmpty()) {
        uuid = network.nodes_reservoirs.first().uuid;
        inspector = std::make_unique<EntityInspectorReservoir>(&data, uuid, &window);
      }
      break;
    case AgreementKind::Tank:
      if (!network.nodes_tanks.isEmpty()) {
        uuid = network.nodes_tanks.first().uuid;
        inspector = std::make_unique<EntityInspectorTank>(&data, uuid, &window);
      }
      break;
    case AgreementKind::Pipe:
      if (!network.links_pipes.isEmpty()) {
        uuid = network.links_pipes.first().uuid;
        inspector = std::make_unique<EntityInspectorPipe>(&data, network.links_pipes.first(), &window);
      }
      break;
    case AgreementKind::Pump:
      if (!network.links_pumps.isEmpty()) {
        uuid = network.links_pumps.first().uuid;
        inspector = std::make_unique<EntityInspectorPump>(&data, network.links_pumps.first(), &window);
      }
      break;
    case AgreementKind::Valve:
      if (!network.links_valves.isEmpty()) {
        uuid = network.links_valves.first().uuid;
        inspector = std::make_unique<EntityInspectorValve>(&data, network.links_valves.first(), &window);
      }
      break;
    default:
      break;
  }
  return inspector;
}

// The parameter is the name of a shared network file. The test sets the units itself, and TearDown
// puts metric back because the last pass leaves US units behind.
class EntityFieldAgreement : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    // The texts on both sides are parsed as C-locale numbers, so they have to be written that way
    // too.
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override { velto::test::useUnits(agreementUnits(false)); }
};

TEST_P(EntityFieldAgreement, InspectorsShowWhatTheTablesShow) {
  const AgreementRun ran = runForAgreement(GetParam());
  const auto data = velto::test::modelOf(ran.network);
  data->setSimulationResultTimeline(ran.hydraulics);
  // Selects the second result of the timeline. Without a selected step there would be nothing to
  // compare, so a failure here ends the test.
  ASSERT_TRUE(data->setCurrentSimulationResultIndex(1));
  // Counts compared pairs over both unit passes, so that the test cannot pass by skipping
  // everything. A junction alone gives 8 results, 3 elevations and 4 quality inputs, 15 per pass
  // and 30 in total, so the final check for more than 30 needs another kind as well.
  int compared = 0;
  for (const QJsonObject& units : {agreementUnits(false), agreementUnits(true)}) {
    // Set before the inspector and the table are built, so both start out in the same units.
    velto::test::useUnits(units);
    for (const AgreementKind kind : {AgreementKind::Junction, AgreementKind::Reservoir, AgreementKind::Tank,
                                     AgreementKind::Pipe, AgreementKind::Pump, AgreementKind::Valve}) {
      // Must be declared before the inspector. Locals are destroyed in reverse order, so the
      // inspector goes first and detaches from its parent. The other way round, the window would
      // delete its child and the unique_ptr would delete it a second time.
      QWidget window;
      QUuid uuid;
      const std::unique_ptr<EntityInspectorWidget> inspector =
          agreementInspectorOfFirst(*data, kind, uuid, window);
      // Not each network has each kind. A kind without entities is skipped and adds nothing to the
      // count.
      if (!inspector) {
        continue;
      }
      window.resize(380, 900);
      inspector->resize(380, 900);
      window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      // Fills the result rows for the selected step before their labels are read.
      inspector->refreshSimulation();
      const HydraulicEntityTableModel table(data.get(), kind, nullptr);
      for (const AgreementResultPair& pair : kAgreementResultPairs) {
        if (pair.kind != kind) {
          continue;
        }
        QLabel* label = inspector->simulationValueLabel(pair.field);
        // A null label means that the inspector has no row for a listed field. It would be
        // dereferenced next, so the test ends here for this network.
        ASSERT_NE(nullptr, label) << pair.column;
        expectAgreeingNumbers(label->text(), agreementTableText(table, pair.column, uuid), pair.column);
        ++compared;
      }
      QList<AgreementEditorPair> editors;
      for (const AgreementEditorPair& pair : kAgreementEditorPairs) {
        if (pair.kind == kind) {
          editors << pair;
        }
      }
      if (kind == AgreementKind::Junction || kind == AgreementKind::Reservoir ||
          kind == AgreementKind::Tank) {
        // These pairs carry the kind None, so the filter above would not pick them. They are
        // appended as a whole for the three node kinds.
        editors << QList<AgreementEditorPair>(std::begin(kAgreementNodeQualityEditorPairs),
                                              std::end(kAgreementNodeQualityEditorPairs));
      }
      for (const AgreementEditorPair& pair : editors) {
        // The editors follow the units while their page shows.
        inspector->setCurrentTabIndex(pair.tab);
        // Lets the events of the tab change run, so that the editor has its current unit and
        // decimals before it is read.
        QCoreApplication::processEvents();
        auto* editor = velto::test::child<UnitNumericSpinBox>(*inspector, pair.editor);
        ASSERT_NE(nullptr, editor);
        // Rebuilds the editor's text from value, decimals and suffix so that it passes through the
        // same parser as the table text. The suffix brings its own leading space, which separates
        // number and unit.
        const QString shown =
            QLocale::c().toString(editor->value(), 'f', editor->decimals()) + editor->suffix();
        expectAgreeingNumbers(shown, agreementTableText(table, pair.column, uuid), pair.editor);
        ++compared;
      }
    }
  }
  // Each network holds junctions, reservoirs or tanks, pipes and pumps or valves: a row of each.
  EXPECT_GT(compared, 30);
}

INSTANTIATE_TEST_SUITE_P(SharedNetworks, EntityFieldAgreement,
                         ::testing::Values("Net1.inp", "Net3.inp", "control_comb.inp"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Test names may not contain a dot, so "Net1.inp" becomes "Net1". What
                           // is left before the first dot must stay unique among the listed files.
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           return name;
                         });

}  // namespace
