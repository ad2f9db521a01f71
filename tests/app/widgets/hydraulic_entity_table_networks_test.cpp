// The seven tables over the shared networks run through the engine: the column set of every kind
// and analysis against a golden list, one row per entity in network order, and the result cells
// against a plain scan of the current step.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/hydraulic_entity_table_model.h>
#include <velto/simulation/epanet_runner.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "entity_table_test_support.h"
#include "settings_test_support.h"
#include "test_paths.h"

namespace {

using namespace velto::app;
using namespace velto::simulation;
using velto::model::NetworkHydraulic;

// "title;quantity;filter;kind;result", filter one of - T C N I (None, Text, Choice, Number,
// Integer), result "r" for a result column.
using Golden = QStringList;

const Golden kCommon = {"ID;;T;0;",         "Enabled;;C;0;",        "Model Role;;C;0;",
                        "Date Added;;-;0;", "Date Installed;;-;0;", "Description;;T;0;",
                        "Tags;;T;0;",       "Comment;;T;0;"};
const Golden kPosition = {"Latitude [°];;N;0;", "Longitude [°];;N;0;"};
const Golden kQualityInputs = {"Initial Chemical [mg/L];chemical_mass_concentration;N;0;",
                               "Initial Water Age [h];water_age;N;0;",
                               "Quality Source Type;;C;0;",
                               "Quality Source Concentration [mg/L];chemical_mass_concentration;N;0;",
                               "Quality Source Mass Flow [mg/min];chemical_mass_flow_rate;N;0;",
                               "Quality Source Pattern;;T;0;"};
const Golden kLinkOpening = kCommon + Golden{"Node 1;;T;0;", "Node 2;;T;0;", "Vertices;;I;0;"};
const QString kReferenced = QStringLiteral("Referenced by Control;;C;0;r");

Golden qualityResult(WaterQualityAnalysisType analysis, bool node) {
  switch (analysis) {
    case WaterQualityAnalysisType::Chemical:
      return node ? Golden{"Chemical Concentration [mg/L];chemical_mass_concentration;N;0;r",
                           "Quality Source Mass Flow [mg/min];chemical_mass_flow_rate;N;0;r"}
                  : Golden{"Chemical Concentration [mg/L];chemical_mass_concentration;N;0;r"};
    case WaterQualityAnalysisType::WaterAge:
      return {"Water Age [h];water_age;N;0;r"};
    case WaterQualityAnalysisType::SourceTrace:
      return {"Source Trace [%];source_trace_percentage;N;0;r"};
    default:
      return {"Water Quality Result;;-;0;r"};
  }
}

Golden golden(InfrastructureEntity kind, WaterQualityAnalysisType analysis) {
  switch (kind) {
    case InfrastructureEntity::Junction:
      return kCommon + kPosition +
             Golden{"Elevation Input;;C;0;",
                    "Elevation Direct [m];elevation;N;0;",
                    "Elevation Terrain [m];elevation;N;0;",
                    "Elevation Offset [m];vertical_offset;N;0;",
                    "Elevation Resolved [m];elevation;N;0;",
                    "Demand Count;;I;0;",
                    "Demand Base [m³/h];base_demand_flow_rate;N;0;",
                    "Demand Details;;T;2;",
                    "Emitter Coefficient;;N;0;",
                    "Emitter Exponent;;N;0;",
                    "Demand Requested [m³/h];volumetric_flow_rate;N;0;r",
                    "Demand Delivered [m³/h];volumetric_flow_rate;N;0;r",
                    "Demand Deficit [m³/h];volumetric_flow_rate;N;0;r",
                    "Demand Total [m³/h];volumetric_flow_rate;N;0;r",
                    "Flow Emitter [m³/h];volumetric_flow_rate;N;0;r",
                    "Flow Leakage [m³/h];volumetric_flow_rate;N;0;r",
                    "Head [m];hydraulic_head;N;0;r",
                    "Pressure [m];pressure_head;N;0;r",
                    kReferenced} +
             kQualityInputs + qualityResult(analysis, true);
    case InfrastructureEntity::Reservoir:
      return kCommon + kPosition +
             Golden{"Head Input;;C;0;",
                    "Head Direct [m];hydraulic_head;N;0;",
                    "Elevation Terrain [m];elevation;N;0;",
                    "Head Offset [m];vertical_offset;N;0;",
                    "Head Resolved [m];hydraulic_head;N;0;",
                    "Head Pattern Mode;;C;0;",
                    "Head Pattern;;T;0;",
                    "Demand Net [m³/h];volumetric_flow_rate;N;0;r",
                    "Head [m];hydraulic_head;N;0;r",
                    "Pressure [m];pressure_head;N;0;r",
                    kReferenced} +
             kQualityInputs + qualityResult(analysis, true);
    case InfrastructureEntity::Tank:
      return kCommon + kPosition +
             Golden{"Elevation Input;;C;0;",
                    "Elevation Bottom [m];elevation;N;0;",
                    "Elevation Terrain [m];elevation;N;0;",
                    "Bottom Offset [m];vertical_offset;N;0;",
                    "Elevation Bottom Resolved [m];elevation;N;0;",
                    "Level Initial [m];tank_initial_level;N;0;",
                    "Level Minimum [m];tank_minimum_level;N;0;",
                    "Level Maximum [m];tank_maximum_level;N;0;",
                    "Geometry Input;;C;0;",
                    "Diameter [m];tank_diameter;N;0;",
                    "Area Cross-Section [m²];area;N;0;",
                    "Volume Maximum [m³];volume;N;0;",
                    "Volume Minimum [m³];tank_minimum_volume;N;0;",
                    "Volume Curve;;T;0;",
                    "Can Overflow;;C;0;",
                    "Demand Net [m³/h];volumetric_flow_rate;N;0;r",
                    "Head [m];hydraulic_head;N;0;r",
                    "Pressure [m];pressure_head;N;0;r",
                    "Level Water [m];water_level;N;0;r",
                    "Volume [m³];volume;N;0;r",
                    "Volume Mixing-Zone [m³];volume;N;0;r",
                    kReferenced} +
             kQualityInputs +
             Golden{"Quality Mixing Model;;C;0;", "Quality Mixing Fraction;;N;0;",
                    "Quality Override Bulk Reaction;;C;0;", "Quality Bulk Reaction Coefficient;;-;3;"} +
             qualityResult(analysis, true);
    case InfrastructureEntity::Pipe:
      return kLinkOpening +
             Golden{"Length Calculated [m];length;N;0;",
                    "Length Measured [m];length;N;0;",
                    "Length Effective [m];length;N;0;",
                    "Status Initial;;C;0;",
                    "Diameter [mm];link_diameter;N;0;",
                    "Material;;T;0;",
                    "Roughness HW;;N;0;",
                    "Roughness DW [mm];darcy_weisbach_roughness_height;N;0;",
                    "Roughness CM;;N;0;",
                    "Minor Loss;;N;0;",
                    "Leak Area [mm²/100m];leak_area_per_100m_pipe_length;N;0;",
                    "Leak Expansion [mm²/m head];leak_area_expansion_per_pressure_head;N;0;",
                    "Flow [m³/h];volumetric_flow_rate;N;0;r",
                    "Flow Leakage [m³/h];volumetric_flow_rate;N;0;r",
                    "Velocity [m/s];velocity;N;0;r",
                    "Head Loss [m];head_loss;N;0;r",
                    "Head Loss Unit [m/km];head_loss_gradient;N;0;r",
                    "Friction Factor;;N;0;r",
                    "Status;;C;0;r",
                    "Roughness HW Effective;;N;0;r",
                    "Roughness DW Effective [mm];darcy_weisbach_roughness_height;N;0;r",
                    "Roughness CM Effective;;N;0;r",
                    kReferenced,
                    "Quality Override Bulk Reaction;;C;0;",
                    "Quality Bulk Reaction Coefficient;;-;3;",
                    "Quality Override Wall Reaction;;C;0;",
                    "Quality Wall Reaction Coefficient;;-;4;"} +
             qualityResult(analysis, false);
    case InfrastructureEntity::Pump:
      return kLinkOpening +
             Golden{"Definition;;C;0;",
                    "Power Constant [kW];power;N;0;",
                    "Head Curve;;T;0;",
                    "Speed Initial;;N;0;",
                    "Status Initial;;C;0;",
                    "Speed Pattern;;T;0;",
                    "Controls;;-;0;",
                    "Efficiency Input;;C;0;",
                    "Efficiency Constant [%];efficiency;N;0;",
                    "Efficiency Curve;;T;0;",
                    "Energy Price Input;;C;0;",
                    "Energy Price [/kWh];;N;1;",
                    "Price Pattern;;T;0;",
                    "Flow [m³/h];volumetric_flow_rate;N;0;r",
                    "Velocity [m/s];velocity;N;0;r",
                    "Head Gain [m];head_gain;N;0;r",
                    "Status;;C;0;r",
                    "State Operating;;C;0;r",
                    "Speed;;N;0;r",
                    "Efficiency [%];efficiency;N;0;r",
                    "Power [kW];power;N;0;r",
                    kReferenced,
                    "Time Online [%];operating_time_percentage;N;0;r",
                    "Efficiency Average [%];efficiency;N;0;r",
                    "Energy Intensity Average [kWh/m³];energy_intensity;N;0;r",
                    "Power Average [kW];power;N;0;r",
                    "Power Peak [kW];power;N;0;r",
                    "Cost Average / Day;;N;0;r"} +
             qualityResult(analysis, false);
    case InfrastructureEntity::Valve:
      return kLinkOpening +
             Golden{"Valve Type;;C;0;",
                    "Setting;;-;5;",
                    "Setting Curve;;T;0;",
                    "Status Initial;;C;0;",
                    "Diameter [mm];link_diameter;N;0;",
                    "Minor Loss;;N;0;",
                    "Flow [m³/h];volumetric_flow_rate;N;0;r",
                    "Velocity [m/s];velocity;N;0;r",
                    "Head Loss [m];head_loss;N;0;r",
                    "Status;;C;0;r",
                    "Regulating;;C;0;r",
                    "Setting;;-;5;r",
                    kReferenced} +
             qualityResult(analysis, false);
    case InfrastructureEntity::DemandPoint:
      return kCommon + kPosition +
             Golden{"Demand Count;;I;0;",      "Customer Demand Base [m³/h];customer_demand_flow_rate;N;0;",
                    "Demand Details;;T;2;",    "Attachment Type;;C;0;",
                    "Attachment Target;;T;0;", "Pipe Position [%];;N;0;",
                    "Metered;;C;0;",           "Meter ID;;T;0;"};
    default:
      return {};
  }
}

QString describe(const TableColumn& column) {
  const char filters[] = {'-', 'T', 'C', 'N', 'I'};
  return QStringLiteral("%1;%2;%3;%4;%5")
      .arg(column.title,
           QString::fromUtf8(column.units.quantity.data(), qsizetype(column.units.quantity.size())),
           QString(QLatin1Char(filters[int(column.filterKind)])), QString::number(column.units.kind),
           column.simulationResult ? QStringLiteral("r") : QString());
}

template <class Record>
const Record* plainScan(const QList<Record>& records, const QUuid& uuid) {
  const Record* found = nullptr;
  for (const Record& record : records) {
    if (record.uuid == uuid) {
      found = &record;  // a later record wins, as in the tables' look-up
    }
  }
  return found;
}

struct NetworkRun {
  NetworkHydraulic network;
  EpanetResultRun run;
};

class EntityTablesOnNetworks : public ::testing::TestWithParam<const char*> {
protected:
  static std::map<std::string, std::shared_ptr<NetworkRun>>& runs() {
    static std::map<std::string, std::shared_ptr<NetworkRun>> cache;
    return cache;
  }

  static std::shared_ptr<NetworkRun> load(const char* file) {
    auto& cache = runs();
    auto found = cache.find(file);
    if (found != cache.end()) {
      return found->second;
    }
    auto made = std::make_shared<NetworkRun>();
    const auto path = velto::test::sharedNetwork(file);
    const auto imported = EpanetRunner().importInp(QString::fromStdString(path.string()));
    EXPECT_TRUE(imported.status.success) << file;
    made->network = imported.network;
    EpanetRunRequest request;
    request.network = made->network;
    WaterQualitySolverOptions chemical;
    chemical.analysis_type = WaterQualityAnalysisType::Chemical;
    chemical.chemical_name = QStringLiteral("Chlorine");
    WaterQualitySolverOptions age;
    age.analysis_type = WaterQualityAnalysisType::WaterAge;
    WaterQualitySolverOptions trace;
    trace.analysis_type = WaterQualityAnalysisType::SourceTrace;
    trace.source_trace_node_uuid = made->network.nodes_reservoirs.isEmpty()
                                       ? made->network.nodes_tanks.value(0).uuid
                                       : made->network.nodes_reservoirs.first().uuid;
    // The large network runs its three analyses only when asked: each costs minutes under the
    // sanitizers.
    const bool large = std::string(file) == "Net6.inp" && !qEnvironmentVariableIsSet("VELTO_FULL_NETWORKS");
    request.quality_runs = large ? QList<WaterQualitySolverOptions>{age} : QList{chemical, age, trace};
    made->run = EpanetRunner().run(request);
    EXPECT_TRUE(made->run.status.success) << file << " " << made->run.status.message.toStdString();
    cache.emplace(file, made);
    return made;
  }

  void SetUp() override {
    velto::test::useMemoryGuiStore();
    velto::test::useTableUnits(velto::test::siUnits());
    network = load(GetParam());
    data.replaceNetworkHydraulic(network->network, {});
    data.setSimulationResultTimeline(network->run.hydraulics);
  }

  const WaterQualitySimulationResultTimeline& waterAge() const {
    for (const auto& quality : network->run.quality_results) {
      if (quality.options.analysis_type == WaterQualityAnalysisType::WaterAge) {
        return quality.timeline;
      }
    }
    ADD_FAILURE() << "no water-age run";
    return network->run.quality_results.first().timeline;
  }
  void columnsMatchTheGoldenLists();
  void cellsComeFromTheCurrentStep();
  void qualityCellsStayEmptyWhenTheQualityStepComesLater();

  std::shared_ptr<NetworkRun> network;
  HydraulicData data;
};

void EntityTablesOnNetworks::columnsMatchTheGoldenLists() {
  ASSERT_FALSE(network->run.quality_results.isEmpty());
  QList<WaterQualityAnalysisType> analyses = {WaterQualityAnalysisType::None};
  for (const auto& quality : network->run.quality_results) {
    analyses.append(quality.options.analysis_type);
  }
  const auto& net = network->network;
  const std::map<int, qsizetype> counts = {{1, net.nodes_junctions.size()}, {2, net.nodes_reservoirs.size()},
                                           {3, net.nodes_tanks.size()},     {4, net.links_pipes.size()},
                                           {5, net.links_pumps.size()},     {6, net.links_valves.size()},
                                           {7, net.demand_points.size()}};
  for (int a = 0; a < analyses.size(); ++a) {
    if (a == 0) {
      data.clearWaterQualitySimulationResultTimeline();
    } else {
      data.setWaterQualitySimulationResultTimeline(network->run.quality_results.at(a - 1).timeline);
    }
    for (int kind = 1; kind <= 7; ++kind) {
      HydraulicEntityTableModel model(&data, InfrastructureEntity(kind), nullptr);
      QStringList actual;
      for (const TableColumn& column : model.tableColumns()) {
        actual.append(describe(column));
      }
      EXPECT_EQ(actual, golden(InfrastructureEntity(kind), analyses.at(a))) << kind << " analysis " << a;
      ASSERT_EQ(model.rowCount(), counts.at(kind)) << kind;
      for (const TableRow& row : model.tableRows()) {
        ASSERT_EQ(row.cells.size(), model.columnCount());
      }
    }
  }
}

void EntityTablesOnNetworks::cellsComeFromTheCurrentStep() {
  const auto& timeline = network->run.hydraulics;
  ASSERT_GE(timeline.results.size(), 2);
  data.setWaterQualitySimulationResultTimeline(waterAge());
  const int step = int(timeline.results.size()) / 2;
  ASSERT_TRUE(data.setCurrentSimulationResultIndex(step));
  const HydraulicSimulationResult& result = timeline.results.at(step);
  const auto& net = network->network;

  HydraulicEntityTableModel junctions(&data, InfrastructureEntity::Junction, nullptr);
  ASSERT_EQ(junctions.column(26).title, QStringLiteral("Head [m]"));
  for (int r = 0; r < net.nodes_junctions.size(); ++r) {
    const auto& junction = net.nodes_junctions.at(r);
    EXPECT_EQ(junctions.tableRows().at(r).uuid, junction.uuid);
    const auto* record = plainScan(result.junctions, junction.uuid);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(junctions.tableRows().at(r).cells.at(26).sortValue.toDouble(), record->head_m);
    EXPECT_EQ(junctions.tableRows().at(r).cells.at(27).sortValue.toDouble(), record->pressure_m);
  }

  HydraulicEntityTableModel pipes(&data, InfrastructureEntity::Pipe, nullptr);
  ASSERT_EQ(pipes.column(23).title, QStringLiteral("Flow [m³/h]"));
  for (int r = 0; r < net.links_pipes.size(); ++r) {
    const auto* record = plainScan(result.pipes, net.links_pipes.at(r).uuid);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(pipes.tableRows().at(r).cells.at(23).sortValue.toDouble(), record->flow_m3_per_h);
  }

  HydraulicEntityTableModel tanks(&data, InfrastructureEntity::Tank, nullptr);
  ASSERT_EQ(tanks.column(28).title, QStringLiteral("Level Water [m]"));
  for (int r = 0; r < net.nodes_tanks.size(); ++r) {
    const auto* record = plainScan(result.tanks, net.nodes_tanks.at(r).uuid);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(tanks.tableRows().at(r).cells.at(28).sortValue.toDouble(), record->water_level_m);
  }

  // Water age of the quality step at or before the hydraulic step.
  const WaterQualitySimulationResult* quality = data.currentWaterQualitySimulationResult();
  ASSERT_NE(quality, nullptr);
  const int age = junctions.columnCount() - 1;
  for (int r = 0; r < net.nodes_junctions.size(); ++r) {
    const auto* record = plainScan(quality->junctions, net.nodes_junctions.at(r).uuid);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(junctions.tableRows().at(r).cells.at(age).sortValue.toDouble(), record->water_age_h);
  }

  // Pump energy: the last step's totals at any current step; gone once the results are stale.
  if (!net.links_pumps.isEmpty()) {
    const auto& last = timeline.results.constLast().pump_energy_usage;
    for (const int index : {0, step}) {
      ASSERT_TRUE(data.setCurrentSimulationResultIndex(index));
      HydraulicEntityTableModel pumps(&data, InfrastructureEntity::Pump, nullptr);
      ASSERT_EQ(pumps.column(36).title, QStringLiteral("Power Average [kW]"));
      for (int r = 0; r < net.links_pumps.size(); ++r) {
        const auto* usage = plainScan(last, net.links_pumps.at(r).uuid);
        ASSERT_NE(usage, nullptr);
        EXPECT_EQ(pumps.tableRows().at(r).cells.at(36).sortValue.toDouble(), usage->average_power_kw);
      }
    }
    data.markSimulationResultTimelineStale(net.links_pumps.first().uuid);
    HydraulicEntityTableModel stale(&data, InfrastructureEntity::Pump, nullptr);
    for (int c = 33; c <= 38; ++c) {
      EXPECT_EQ(stale.index(0, c).data().toString(), QStringLiteral("\u2014")) << c;
    }
  }
}

void EntityTablesOnNetworks::qualityCellsStayEmptyWhenTheQualityStepComesLater() {
  WaterQualitySimulationResultTimeline late = waterAge();
  const qint64 first = network->run.hydraulics.results.first().time_s;
  while (!late.results.isEmpty() && late.results.first().time_s <= first) {
    late.results.removeFirst();
  }
  ASSERT_FALSE(late.results.isEmpty());
  data.setWaterQualitySimulationResultTimeline(late);
  ASSERT_TRUE(data.setCurrentSimulationResultIndex(0));
  HydraulicEntityTableModel junctions(&data, InfrastructureEntity::Junction, nullptr);
  const int age = junctions.columnCount() - 1;
  ASSERT_EQ(junctions.column(age).title, QStringLiteral("Water Age [h]"));
  for (const TableRow& row : junctions.tableRows()) {
    EXPECT_FALSE(row.cells.at(age).sortValue.isValid());
    EXPECT_TRUE(row.cells.at(26).sortValue.isValid());  // the hydraulic head is there
  }
}

// One engine run per network: the golden columns of every kind and analysis, the result cells of
// a middle step, then a quality timeline that starts after the first hydraulic step.
TEST_P(EntityTablesOnNetworks, TablesFollowTheRun) {
  columnsMatchTheGoldenLists();
  if (HasFatalFailure()) {
    return;
  }
  data.setSimulationResultTimeline(network->run.hydraulics);
  cellsComeFromTheCurrentStep();
  if (HasFatalFailure()) {
    return;
  }
  data.setSimulationResultTimeline(network->run.hydraulics);
  qualityCellsStayEmptyWhenTheQualityStepComesLater();
}

INSTANTIATE_TEST_SUITE_P(SharedNetworks, EntityTablesOnNetworks,
                         ::testing::Values("Net1.inp", "Net3.inp", "Net6.inp"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

}  // namespace
