// The seven tables over the shared networks run through the engine: the column set of every kind
// and analysis against a golden list, one row per entity in network order, and the result cells
// against a plain scan of the current step.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/hydraulic_entity_table_model.h>
#include <velto/simulation/epanet_runner.h>

#include <QBrush>
#include <QCryptographicHash>
#include <QFont>

#include <gtest/gtest.h>

#include <algorithm>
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
    // The large network runs its three analyses and its whole four days only when asked: each
    // costs minutes under the sanitizers, and its first day already holds every kind, every
    // column and a middle step.
    const bool large = std::string(file) == "Net6.inp" && !qEnvironmentVariableIsSet("VELTO_FULL_NETWORKS");
    request.quality_runs = large ? QList<WaterQualitySolverOptions>{age} : QList{chemical, age, trace};
    if (large) {
      request.network.duration_s = std::min<quint64>(request.network.duration_s, 24 * 3600);
    }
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

// Whether a cell's value fits what its column filters by: a number column holds numbers, a count
// column counts, a choice column flags or texts, a text column texts; any cell may be empty.
bool cellFitsFilter(ColumnFilterKind filter, int typeId) {
  if (typeId == QMetaType::UnknownType) {
    return true;
  }
  switch (filter) {
    case ColumnFilterKind::Number:
      return typeId == QMetaType::Double;
    case ColumnFilterKind::Integer:
      return typeId == QMetaType::Int;
    case ColumnFilterKind::Choice:
      return typeId == QMetaType::Bool || typeId == QMetaType::QString;
    case ColumnFilterKind::Text:
      return typeId == QMetaType::QString;
    case ColumnFilterKind::None:
      return true;
  }
  return false;
}

class EntityTableValueTypesOnNetworks : public EntityTablesOnNetworks {};

// Every kind under every analysis, with the run's step and without one: each row has a cell for
// every header and each cell's value is of the kind its column filters by. Two demand points, one
// on a pipe and one on a junction with a meter, join the network so that table has rows too.
TEST_P(EntityTableValueTypesOnNetworks, EveryRowHasACellOfItsColumnsKind) {
  using namespace velto::model;
  NetworkHydraulic net = network->network;
  ASSERT_FALSE(net.links_pipes.isEmpty());
  ASSERT_FALSE(net.nodes_junctions.isEmpty());
  HydraulicDemandPoint onPipe;
  onPipe.uuid = QUuid::createUuid();
  onPipe.id = QStringLiteral("DP1");
  onPipe.attachment.type = HydraulicDemandPointAttachmentType::Pipe;
  onPipe.attachment.pipe_uuid = net.links_pipes.first().uuid;
  onPipe.attachment.pipe_position = 0.25;
  onPipe.demands.append(HydraulicDemand{});
  HydraulicDemandPoint onJunction = onPipe;
  onJunction.uuid = QUuid::createUuid();
  onJunction.id = QStringLiteral("DP2");
  onJunction.attachment.type = HydraulicDemandPointAttachmentType::Junction;
  onJunction.attachment.junction_uuid = net.nodes_junctions.first().uuid;
  onJunction.meter = WaterMeter{};
  onJunction.meter->id = QStringLiteral("M1");
  net.demand_points = {onPipe, onJunction};
  // The networks have no valves: one of every type joins them, between the first two junctions.
  ASSERT_GE(net.nodes_junctions.size(), 2);
  for (int type = 0; type <= int(HydraulicLinkValveType::PCV); ++type) {
    HydraulicLinkValve valve;
    valve.uuid = QUuid::createUuid();
    valve.id = QStringLiteral("V%1").arg(type);
    valve.type = HydraulicLinkValveType(type);
    valve.node_uuid_from = net.nodes_junctions.at(0).uuid;
    valve.node_uuid_to = net.nodes_junctions.at(1).uuid;
    net.links_valves.append(valve);
  }
  data.replaceNetworkHydraulic(net, {});

  QList<const WaterQualitySimulationResultTimeline*> analyses = {nullptr};
  for (const auto& quality : network->run.quality_results) {
    analyses.append(&quality.timeline);
  }
  for (const bool withStep : {true, false}) {
    if (withStep) {
      data.setSimulationResultTimeline(network->run.hydraulics);
    } else {
      data.clearSimulationResultTimeline();
    }
    for (const WaterQualitySimulationResultTimeline* quality : analyses) {
      if (quality != nullptr) {
        data.setWaterQualitySimulationResultTimeline(*quality);
      } else {
        data.clearWaterQualitySimulationResultTimeline();
      }
      for (int kind = 1; kind <= 7; ++kind) {
        HydraulicEntityTableModel model(&data, InfrastructureEntity(kind), nullptr);
        for (const TableRow& row : model.tableRows()) {
          ASSERT_EQ(row.cells.size(), model.columnCount()) << "kind " << kind << " step " << withStep;
          for (int c = 0; c < model.columnCount(); ++c) {
            const TableColumn& column = model.tableColumns().at(c);
            ASSERT_TRUE(cellFitsFilter(column.filterKind, row.cells.sortTypeId(c)))
                << "kind " << kind << " column " << column.title.toStdString() << " holds "
                << QMetaType(row.cells.sortTypeId(c)).name();
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SharedNetworks, EntityTableValueTypesOnNetworks,
                         ::testing::Values("Net1.inp", "Net3.inp"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

INSTANTIATE_TEST_SUITE_P(SharedNetworks, EntityTablesOnNetworks,
                         ::testing::Values("Net1.inp", "Net3.inp", "Net6.inp"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

// What every cell answers, for every role the tables serve, as one text per kind and role: the
// view, the proxy and the bar read these, so a change in how rows are stored must keep them.
QString describeValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::UnknownType:
      return QStringLiteral("-");
    case QMetaType::QString:
      return QStringLiteral("s:") + value.toString();
    case QMetaType::Double:
      return QStringLiteral("d:") + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Int:
      return QStringLiteral("i:") + QString::number(value.toInt());
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("b:1") : QStringLiteral("b:0");
    case QMetaType::QDate:
      return QStringLiteral("D:") + value.toDate().toString(Qt::ISODate);
    case QMetaType::QBrush:
      return QStringLiteral("B:") + value.value<QBrush>().color().name(QColor::HexArgb);
    case QMetaType::QFont:
      return QStringLiteral("F:") + QString::number(value.value<QFont>().weight());
    default:
      return QString::fromUtf8(value.typeName()) + QLatin1Char(':') + value.toString();
  }
}

QString roleDigest(const HydraulicEntityTableModel& model, int role) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (int r = 0; r < model.rowCount(); ++r) {
    for (int c = 0; c < model.columnCount(); ++c) {
      hash.addData(describeValue(model.index(r, c).data(role)).toUtf8());
      hash.addData(QByteArrayView("\t"));
    }
    hash.addData(QByteArrayView("\n"));
  }
  return QString::fromLatin1(hash.result().toHex().left(16));
}

// Digests of the tables of each network at the middle step of its run, with the chemical
// analysis: display texts in SI and in US units, then the other roles. Made from the tables as
// they were when each row still held its cells ready made.
const std::map<QString, QString>& cellDigests() {
  static const std::map<QString, QString> digests = {
      {"Net1/1/us", "23709b528ab12814"},    {"Net1/1/si", "82d1bc119400ab78"},
      {"Net1/1/tip", "4eee91dae9ab7307"},   {"Net1/1/font", "47a97f0dfb5d49be"},
      {"Net1/1/align", "bdcf1d9fa6d30ac2"}, {"Net1/1/back", "bb7e528024bc49a9"},
      {"Net1/1/sort", "b94d5c5c672e1cd1"},  {"Net1/1/diagnostics", "bdc06f8a9c1e2bab"},
      {"Net1/1/order", "fee266b5dc89b218"}, {"Net1/1/group", "fee266b5dc89b218"},
      {"Net1/2/us", "d15fa5a42921dad3"},    {"Net1/2/si", "9231575f85ec2e8f"},
      {"Net1/2/tip", "9ce6271f56bbd02f"},   {"Net1/2/font", "14a9a6f917837256"},
      {"Net1/2/align", "2188956356f0e987"}, {"Net1/2/back", "2a16f14eba3b6733"},
      {"Net1/2/sort", "32a9457321ae3f32"},  {"Net1/2/diagnostics", "1e6cf6769bc8ec4c"},
      {"Net1/2/order", "67d9c9bfa08e7eb7"}, {"Net1/2/group", "67d9c9bfa08e7eb7"},
      {"Net1/3/us", "66d957c70d0c6910"},    {"Net1/3/si", "f312dbb151ad8364"},
      {"Net1/3/tip", "c222d2f73f890a5e"},   {"Net1/3/font", "618523983cf0b2b1"},
      {"Net1/3/align", "3781a49dd255527e"}, {"Net1/3/back", "8a8986c266a36500"},
      {"Net1/3/sort", "6203e7961a9b5540"},  {"Net1/3/diagnostics", "8e317a962a7a763b"},
      {"Net1/3/order", "dab112389f0fc6a1"}, {"Net1/3/group", "da2ad7fd9581a0d8"},
      {"Net1/4/us", "658e24282a67008c"},    {"Net1/4/si", "75fb40852762ddfd"},
      {"Net1/4/tip", "8ce55ee67c6f6b55"},   {"Net1/4/font", "15edf24981bb3de9"},
      {"Net1/4/align", "597c20f31d2c88aa"}, {"Net1/4/back", "f769ffcc5dedc2f7"},
      {"Net1/4/sort", "82f0d680787d6ab7"},  {"Net1/4/diagnostics", "76b2bfac75a45681"},
      {"Net1/4/order", "8d8c40a249c07bc0"}, {"Net1/4/group", "b6b7267c88ad82af"},
      {"Net1/5/us", "bd2694e6078c767a"},    {"Net1/5/si", "886f6f3ab50d6576"},
      {"Net1/5/tip", "3998c33bbf5dcabe"},   {"Net1/5/font", "1578f4f4d6c9b1c3"},
      {"Net1/5/align", "8874d41b0a91c8fd"}, {"Net1/5/back", "d17230a0e7c83f56"},
      {"Net1/5/sort", "4cc2efeeeeb02222"},  {"Net1/5/diagnostics", "5ab73f7d3cdbf7d8"},
      {"Net1/5/order", "62f7bcadfe5d54a2"}, {"Net1/5/group", "62f7bcadfe5d54a2"},
      {"Net1/6/us", "da39a3ee5e6b4b0d"},    {"Net1/6/si", "da39a3ee5e6b4b0d"},
      {"Net1/6/tip", "da39a3ee5e6b4b0d"},   {"Net1/6/font", "da39a3ee5e6b4b0d"},
      {"Net1/6/align", "da39a3ee5e6b4b0d"}, {"Net1/6/back", "da39a3ee5e6b4b0d"},
      {"Net1/6/sort", "da39a3ee5e6b4b0d"},  {"Net1/6/diagnostics", "da39a3ee5e6b4b0d"},
      {"Net1/6/order", "da39a3ee5e6b4b0d"}, {"Net1/6/group", "da39a3ee5e6b4b0d"},
      {"Net1/7/us", "da39a3ee5e6b4b0d"},    {"Net1/7/si", "da39a3ee5e6b4b0d"},
      {"Net1/7/tip", "da39a3ee5e6b4b0d"},   {"Net1/7/font", "da39a3ee5e6b4b0d"},
      {"Net1/7/align", "da39a3ee5e6b4b0d"}, {"Net1/7/back", "da39a3ee5e6b4b0d"},
      {"Net1/7/sort", "da39a3ee5e6b4b0d"},  {"Net1/7/diagnostics", "da39a3ee5e6b4b0d"},
      {"Net1/7/order", "da39a3ee5e6b4b0d"}, {"Net1/7/group", "da39a3ee5e6b4b0d"},
      {"Net3/1/us", "2d7fc766c41ae7e4"},    {"Net3/1/si", "363992a9094cc3dd"},
      {"Net3/1/tip", "73de93b9f1269bee"},   {"Net3/1/font", "dc63d2cdbdee35c1"},
      {"Net3/1/align", "7551d95b8bb2b681"}, {"Net3/1/back", "03426404455f0ca9"},
      {"Net3/1/sort", "ca630090949f6343"},  {"Net3/1/diagnostics", "f3cc22b770c8511f"},
      {"Net3/1/order", "88605e804b348697"}, {"Net3/1/group", "88605e804b348697"},
      {"Net3/2/us", "69562b335883b868"},    {"Net3/2/si", "0463b59d5cbf1d1b"},
      {"Net3/2/tip", "1a42187ea8dd0074"},   {"Net3/2/font", "5623a1197c657362"},
      {"Net3/2/align", "65c1eb3fe7674b71"}, {"Net3/2/back", "9a9e4b46514a007c"},
      {"Net3/2/sort", "44be12498bab6879"},  {"Net3/2/diagnostics", "953c548fbb27b73d"},
      {"Net3/2/order", "2969aca473833a1c"}, {"Net3/2/group", "2969aca473833a1c"},
      {"Net3/3/us", "43cbddfd8a7c431d"},    {"Net3/3/si", "b2554f67fe48b06b"},
      {"Net3/3/tip", "ef935837502fd5cc"},   {"Net3/3/font", "61971589b366dfd6"},
      {"Net3/3/align", "8523af7185d98c1a"}, {"Net3/3/back", "aca6172052c6a4ea"},
      {"Net3/3/sort", "dacea89aa3a93d55"},  {"Net3/3/diagnostics", "2d8fd873c6879395"},
      {"Net3/3/order", "ce43347ed82115f8"}, {"Net3/3/group", "28a4ee29b53bcf4e"},
      {"Net3/4/us", "e911d26e95e1ed45"},    {"Net3/4/si", "c1cbcfcd026567db"},
      {"Net3/4/tip", "7cc665c4f18cfc76"},   {"Net3/4/font", "3cf2c70fe56ded06"},
      {"Net3/4/align", "f4d50059993c79c2"}, {"Net3/4/back", "78e7fa165868473e"},
      {"Net3/4/sort", "6179fea88a3559f6"},  {"Net3/4/diagnostics", "8614812fae3380a1"},
      {"Net3/4/order", "ad610b2b7d58140a"}, {"Net3/4/group", "16c1abde9a8fd566"},
      {"Net3/5/us", "ac387016036f7bac"},    {"Net3/5/si", "1881c2c5548f484d"},
      {"Net3/5/tip", "7dc99a0c33fd507c"},   {"Net3/5/font", "20c99e06bb3b35cf"},
      {"Net3/5/align", "a22006c07ae3218e"}, {"Net3/5/back", "3d7ea9e274bc29ea"},
      {"Net3/5/sort", "1767ec31020c5db5"},  {"Net3/5/diagnostics", "9624b82d3411882d"},
      {"Net3/5/order", "ebf1fda8857a0a70"}, {"Net3/5/group", "ebf1fda8857a0a70"},
      {"Net3/6/us", "da39a3ee5e6b4b0d"},    {"Net3/6/si", "da39a3ee5e6b4b0d"},
      {"Net3/6/tip", "da39a3ee5e6b4b0d"},   {"Net3/6/font", "da39a3ee5e6b4b0d"},
      {"Net3/6/align", "da39a3ee5e6b4b0d"}, {"Net3/6/back", "da39a3ee5e6b4b0d"},
      {"Net3/6/sort", "da39a3ee5e6b4b0d"},  {"Net3/6/diagnostics", "da39a3ee5e6b4b0d"},
      {"Net3/6/order", "da39a3ee5e6b4b0d"}, {"Net3/6/group", "da39a3ee5e6b4b0d"},
      {"Net3/7/us", "da39a3ee5e6b4b0d"},    {"Net3/7/si", "da39a3ee5e6b4b0d"},
      {"Net3/7/tip", "da39a3ee5e6b4b0d"},   {"Net3/7/font", "da39a3ee5e6b4b0d"},
      {"Net3/7/align", "da39a3ee5e6b4b0d"}, {"Net3/7/back", "da39a3ee5e6b4b0d"},
      {"Net3/7/sort", "da39a3ee5e6b4b0d"},  {"Net3/7/diagnostics", "da39a3ee5e6b4b0d"},
      {"Net3/7/order", "da39a3ee5e6b4b0d"}, {"Net3/7/group", "da39a3ee5e6b4b0d"},
  };
  return digests;
}

class EntityTableCellsOnNetworks : public EntityTablesOnNetworks {};

TEST_P(EntityTableCellsOnNetworks, EveryCellAnswersAsBefore) {
  const auto& timeline = network->run.hydraulics;
  ASSERT_GE(timeline.results.size(), 2);
  const WaterQualitySimulationResultTimeline* chemical = nullptr;
  for (const auto& quality : network->run.quality_results) {
    if (quality.options.analysis_type == WaterQualityAnalysisType::Chemical) {
      chemical = &quality.timeline;
    }
  }
  ASSERT_NE(chemical, nullptr);
  data.setWaterQualitySimulationResultTimeline(*chemical);
  ASSERT_TRUE(data.setCurrentSimulationResultIndex(int(timeline.results.size()) / 2));
  const QString name = QString::fromUtf8(GetParam()).left(4);
  const std::pair<int, const char*> roles[] = {
      {Qt::ToolTipRole, "tip"},     {Qt::FontRole, "font"},     {Qt::TextAlignmentRole, "align"},
      {Qt::BackgroundRole, "back"}, {Qt::UserRole, "sort"},     {Qt::UserRole + 2, "diagnostics"},
      {Qt::UserRole + 3, "order"},  {Qt::UserRole + 4, "group"}};
  QStringList actual;
  for (int kind = 1; kind <= 7; ++kind) {
    HydraulicEntityTableModel model(&data, InfrastructureEntity(kind), nullptr);
    const QString prefix = QStringLiteral("%1/%2/").arg(name).arg(kind);
    velto::test::useTableUnits(velto::test::tableUsUnits());
    actual.append(prefix + QStringLiteral("us=") + roleDigest(model, Qt::DisplayRole));
    velto::test::useTableUnits(velto::test::siUnits());
    actual.append(prefix + QStringLiteral("si=") + roleDigest(model, Qt::DisplayRole));
    for (const auto& [role, label] : roles) {
      actual.append(prefix + QString::fromUtf8(label) + QLatin1Char('=') + roleDigest(model, role));
    }
  }
  QStringList mismatches;
  for (const QString& line : actual) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    const auto found = cellDigests().find(line.left(equals));
    if (found == cellDigests().end() || found->second != line.mid(equals + 1)) {
      mismatches.append(line);
    }
  }
  EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(SharedNetworks, EntityTableCellsOnNetworks,
                         ::testing::Values("Net1.inp", "Net3.inp"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

}  // namespace
