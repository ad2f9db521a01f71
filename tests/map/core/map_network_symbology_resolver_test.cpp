#include <velto/app/hydraulic_data.h>
#include <velto/map/map_network_symbology_resolver.h>
#include <velto/simulation/epanet_runner.h>

#include <QHash>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "test_paths.h"

namespace {

using namespace velto::app;
using velto::map::MapNetworkSymbologyResolver;
using velto::model::HydraulicHeadlossFormula;
using velto::model::NetworkHydraulic;
using velto::simulation::EpanetResultRun;
using velto::simulation::EpanetRunner;
using velto::simulation::HydraulicSimulationResult;
using velto::simulation::WaterQualityAnalysisType;
using velto::simulation::WaterQualitySimulationResult;
using velto::simulation::WaterQualitySolverOptions;

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A shared network run through the engine with a water-age analysis.
struct RunNetwork {
  NetworkHydraulic network;
  EpanetResultRun run;
};

RunNetwork runNetwork(const char* name) {
  const auto path = velto::test::sharedNetwork(name);
  const auto imported = EpanetRunner().importInp(QString::fromStdString(path.string()));
  EXPECT_TRUE(imported.status.success) << name;
  RunNetwork result{imported.network, {}};
  velto::simulation::EpanetRunRequest request;
  request.network = imported.network;
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  request.quality_runs = {age};
  result.run = EpanetRunner().run(request);
  EXPECT_TRUE(result.run.status.success) << name << ": " << result.run.status.message.toStdString();
  return result;
}

// Entity UUID to value, as the value tables read: what each metric takes from which record.
using Expected = QHash<QUuid, double>;

template <class List, class Value>
void take(Expected& expected, const List& list, Value value) {
  for (const auto& entity : list) {
    expected.insert(entity.uuid, value(entity));
  }
}

double demandSum(const QList<velto::model::HydraulicDemand>& demands) {
  double sum = 0.0;
  for (const auto& d : demands) {
    sum += d.base_demand_m3_per_h;
  }
  return sum;
}

Expected expectedNodeValues(const HydraulicData& data, VisualNode metric) {
  Expected e;
  const NetworkHydraulic& n = data.networkHydraulic();
  const HydraulicSimulationResult* step = data.currentSimulationResult();
  const WaterQualitySimulationResult* age =
      data.currentWaterQualitySimulationResult(WaterQualityAnalysisType::WaterAge);
  const auto elevation = [](const auto& node) { return velto::model::effectiveElevationM(node); };
  switch (metric) {
    case VisualNode::Elevation:
      take(e, n.nodes_junctions, elevation);
      take(e, n.nodes_reservoirs, elevation);
      take(e, n.nodes_tanks, elevation);
      break;
    case VisualNode::BaseDemand:
      take(e, n.nodes_junctions, [](const auto& j) { return demandSum(j.demands); });
      take(e, n.demand_points, [](const auto& p) { return demandSum(p.demands); });
      break;
    case VisualNode::TotalDemand:
      take(e, step->junctions, [](const auto& j) { return j.total_demand_m3_per_h; });
      take(e, step->reservoirs, [](const auto& r) { return r.net_demand_m3_per_h; });
      take(e, step->tanks, [](const auto& t) { return t.net_demand_m3_per_h; });
      break;
    case VisualNode::DemandDeficit:
      take(e, step->junctions, [](const auto& j) { return j.demand_deficit_m3_per_h; });
      break;
    case VisualNode::EmitterFlow:
      take(e, step->junctions, [](const auto& j) { return j.emitter_flow_m3_per_h; });
      break;
    case VisualNode::Leakage:
      take(e, step->junctions, [](const auto& j) { return j.leakage_flow_m3_per_h; });
      break;
    case VisualNode::Head:
      take(e, step->junctions, [](const auto& j) { return j.head_m; });
      take(e, step->reservoirs, [](const auto& r) { return r.head_m; });
      take(e, step->tanks, [](const auto& t) { return t.head_m; });
      break;
    case VisualNode::Pressure:
      take(e, step->junctions, [](const auto& j) { return j.pressure_m; });
      take(e, step->reservoirs, [](const auto& r) { return r.pressure_m; });
      take(e, step->tanks, [](const auto& t) { return t.pressure_m; });
      break;
    case VisualNode::WaterAge:
      take(e, age->junctions, [](const auto& q) { return q.water_age_h; });
      take(e, age->reservoirs, [](const auto& q) { return q.water_age_h; });
      take(e, age->tanks, [](const auto& q) { return q.water_age_h; });
      break;
    default:
      break;
  }
  return e;
}

Expected expectedLinkValues(const HydraulicData& data, VisualLink metric) {
  Expected e;
  const NetworkHydraulic& n = data.networkHydraulic();
  const HydraulicSimulationResult* step = data.currentSimulationResult();
  const WaterQualitySimulationResult* age =
      data.currentWaterQualitySimulationResult(WaterQualityAnalysisType::WaterAge);
  const auto flow = [](const auto& l) { return l.flow_m3_per_h; };
  const auto velocity = [](const auto& l) { return l.velocity_m_per_s; };
  const auto headLoss = [](const auto& l) { return l.head_loss_m; };
  const auto waterAge = [](const auto& q) { return q.water_age_h; };
  switch (metric) {
    case VisualLink::Diameter:
      take(e, n.links_pipes, [](const auto& p) { return p.diameter_mm; });
      take(e, n.links_valves, [](const auto& v) { return v.diameter_mm; });
      break;
    case VisualLink::Length:
      take(e, n.links_pipes,
           [](const auto& p) { return p.length_measured_m.value_or(p.length_calculated_m); });
      break;
    case VisualLink::Roughness:
      switch (n.options_hydraulic.headloss_formula) {
        case HydraulicHeadlossFormula::HazenWilliams:
          take(e, n.links_pipes, [](const auto& p) { return p.roughness_hazen_williams; });
          break;
        case HydraulicHeadlossFormula::DarcyWeisbach:
          take(e, n.links_pipes, [](const auto& p) { return p.roughness_darcy_weisbach_mm; });
          break;
        case HydraulicHeadlossFormula::ChezyManning:
          take(e, n.links_pipes, [](const auto& p) { return p.roughness_chezy_manning; });
          break;
      }
      break;
    case VisualLink::FlowRate:
      take(e, step->pipes, flow);
      take(e, step->pumps, flow);
      take(e, step->valves, flow);
      break;
    case VisualLink::Velocity:
      take(e, step->pipes, velocity);
      take(e, step->pumps, velocity);
      take(e, step->valves, velocity);
      break;
    case VisualLink::HeadLoss:
      take(e, step->pipes, headLoss);
      take(e, step->valves, headLoss);
      break;
    case VisualLink::Leakage:
      take(e, step->pipes, [](const auto& p) { return p.leakage_flow_m3_per_h; });
      break;
    case VisualLink::WaterAge:
      take(e, age->pipes, waterAge);
      take(e, age->pumps, waterAge);
      take(e, age->valves, waterAge);
      break;
    default:
      break;
  }
  return e;
}

// The list a resolver must give: each render entity's expected value at its render id.
template <class Entities>
QList<double> atRenderIds(const Entities& entities, const Expected& expected) {
  QList<double> values(entities.size() + 1, nan_value);
  for (const auto& entity : entities) {
    values[entity.renderId] = expected.value(entity.uuid, nan_value);
  }
  return values;
}

::testing::AssertionResult sameValues(const QList<double>& expected, const QList<double>& actual) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << "length " << actual.size() << ", expected " << expected.size();
  }
  for (qsizetype i = 0; i < expected.size(); ++i) {
    const bool same = std::isnan(expected[i]) ? std::isnan(actual[i]) : expected[i] == actual[i];
    if (!same) {
      return ::testing::AssertionFailure()
             << "entry " << i << " is " << actual[i] << ", expected " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameRecords(const MapNetworkRenderSymbology& a,
                                       const MapNetworkRenderSymbology& b) {
  for (const auto& [name, x, y] :
       {std::tuple{"node", &a.nodeValues, &b.nodeValues}, std::tuple{"link", &a.linkValues, &b.linkValues},
        std::tuple{"heatmap", &a.heatmapValues, &b.heatmapValues}}) {
    if (auto same = sameValues(*x, *y); !same) {
      return same << " (" << name << " values)";
    }
  }
  if (a.linkFlowDirections != b.linkFlowDirections) {
    return ::testing::AssertionFailure() << "flow directions differ";
  }
  return ::testing::AssertionSuccess();
}

class SymbologyResolverTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    net1_ = new RunNetwork(runNetwork("Net1.inp"));
    net3_ = new RunNetwork(runNetwork("Net3.inp"));
  }
  static void TearDownTestSuite() {
    delete net1_;
    delete net3_;
  }
  // The suite's networks are read once, before its tests: each test asks again, to end where they
  // are absent.
  void SetUp() override { VELTO_REQUIRE_SHARED_NETWORKS(); }

  // The network (with one extra demand point, which the engine never sees) and its results.
  static std::unique_ptr<HydraulicData> install(const RunNetwork& source) {
    auto data = std::make_unique<HydraulicData>();
    NetworkHydraulic network = source.network;
    velto::model::HydraulicDemandPoint point;
    point.id = QStringLiteral("DP1");
    point.uuid = QUuid::createUuid();
    point.coordinate_wgs84 = network.nodes_junctions.front().coordinate_wgs84;
    point.demands = {velto::model::HydraulicDemand{QStringLiteral("homes"), 2.5, {}, {}, {}, {}},
                     velto::model::HydraulicDemand{QStringLiteral("shop"), 0.75, {}, {}, {}, {}}};
    network.demand_points.append(point);
    data->replaceNetworkHydraulic(network, {});
    data->setSimulationResultTimeline(source.run.hydraulics);
    data->setWaterQualitySimulationResultTimelines({source.run.quality_results.front().timeline});
    return data;
  }

  static RunNetwork* net1_;
  static RunNetwork* net3_;
};

RunNetwork* SymbologyResolverTest::net1_ = nullptr;
RunNetwork* SymbologyResolverTest::net3_ = nullptr;

TEST_F(SymbologyResolverTest, EveryMetricLandsAtTheRenderIdOfItsEntity) {
  for (const RunNetwork* source : {net1_, net3_}) {
    auto data = install(*source);
    ASSERT_TRUE(data->setCurrentSimulationResultIndex(3));
    ASSERT_NE(nullptr, data->currentWaterQualitySimulationResult(WaterQualityAnalysisType::WaterAge));
    const NetworkRenderSnapshot& snapshot = data->networkRenderSnapshot();
    MapNetworkSymbologyResolver resolver;
    for (int metric = 1; metric <= 12; ++metric) {
      NetworkSymbologySettings settings;
      settings.nodeMetric = static_cast<VisualNode>(metric);
      settings.heatmapMetric = static_cast<VisualNode>(metric);
      settings.linkMetric = static_cast<VisualLink>(std::min(metric, 11));
      const MapNetworkRenderSymbology out = resolver.resolve(*data, settings, {});
      const QList<double> nodes = atRenderIds(snapshot.nodes, expectedNodeValues(*data, settings.nodeMetric));
      EXPECT_TRUE(sameValues(nodes, out.nodeValues)) << "node metric " << metric;
      EXPECT_TRUE(sameValues(nodes, out.heatmapValues)) << "heat-map metric " << metric;
      EXPECT_TRUE(sameValues(atRenderIds(snapshot.links, expectedLinkValues(*data, settings.linkMetric)),
                             out.linkValues))
          << "link metric " << metric;
      EXPECT_TRUE(std::isnan(out.nodeValues.front()));
      // Only the quality traces have no values here; every other metric has some.
      const bool traced = metric >= 9 && metric <= 11;
      const auto finite = [](const QList<double>& list) {
        return std::count_if(list.begin(), list.end(), [](double v) { return std::isfinite(v); });
      };
      EXPECT_EQ(traced, finite(out.nodeValues) == 0) << "node metric " << metric;
      const int link = static_cast<int>(settings.linkMetric);
      EXPECT_EQ(link >= 8 && link <= 10, finite(out.linkValues) == 0) << "link metric " << link;
    }
  }
}

TEST_F(SymbologyResolverTest, NetworkValuesFollowTheEntityInputs) {
  auto data = install(*net1_);
  const NetworkRenderSnapshot& before = data->networkRenderSnapshot();
  const QUuid junction = data->networkHydraulic().nodes_junctions.at(1).uuid;
  const QUuid pipe = data->networkHydraulic().links_pipes.at(2).uuid;
  const quint32 junctionId = before.nodes.at(1).renderId;
  ASSERT_EQ(junction, before.nodes.at(1).uuid);
  quint32 pipeId = 0;
  for (const NetworkRenderLink& link : before.links) {
    pipeId = link.uuid == pipe ? link.renderId : pipeId;
  }
  ASSERT_NE(0u, pipeId);
  ASSERT_TRUE(data->setJunctionElevationInputType(
      junction, velto::model::HydraulicNodeElevationInputType::TerrainElevationOffset));
  ASSERT_TRUE(data->setJunctionTerrainElevationM(junction, 100.0));
  ASSERT_TRUE(data->setJunctionElevationOffsetM(junction, 2.5));
  ASSERT_TRUE(data->setPipeMeasuredLengthM(pipe, 1234.5));

  MapNetworkSymbologyResolver resolver;
  NetworkSymbologySettings settings;
  settings.nodeMetric = VisualNode::Elevation;
  settings.linkMetric = VisualLink::Length;
  MapNetworkRenderSymbology out = resolver.resolve(*data, settings, {});
  EXPECT_EQ(102.5, out.nodeValues.at(junctionId));
  EXPECT_EQ(1234.5, out.linkValues.at(pipeId));

  const auto& record = data->networkHydraulic().links_pipes.at(2);
  struct Case {
    HydraulicHeadlossFormula formula;
    double expected;
  };
  const Case cases[] = {{HydraulicHeadlossFormula::DarcyWeisbach, record.roughness_darcy_weisbach_mm},
                        {HydraulicHeadlossFormula::ChezyManning, record.roughness_chezy_manning},
                        {HydraulicHeadlossFormula::HazenWilliams, record.roughness_hazen_williams}};
  settings.linkMetric = VisualLink::Roughness;
  for (const Case& c : cases) {
    data->setSimulationHeadlossFormula(c.formula);
    out = resolver.resolve(*data, settings, {});
    EXPECT_EQ(c.expected, out.linkValues.at(pipeId)) << int(c.formula);
  }
}

TEST_F(SymbologyResolverTest, WithoutResultsOnlyNetworkMetricsHaveValues) {
  auto data = install(*net1_);
  data->clearSimulationResultTimeline();
  MapNetworkSymbologyResolver resolver;
  NetworkSymbologySettings settings;
  settings.nodeMetric = VisualNode::Head;
  settings.linkMetric = VisualLink::WaterAge;
  settings.heatmapMetric = VisualNode::Elevation;
  const MapNetworkRenderSymbology out = resolver.resolve(*data, settings, {});
  const qsizetype nodes = data->networkRenderSnapshot().nodes.size() + 1;
  ASSERT_EQ(nodes, out.nodeValues.size());
  EXPECT_TRUE(
      std::all_of(out.nodeValues.begin(), out.nodeValues.end(), [](double v) { return std::isnan(v); }));
  EXPECT_TRUE(
      std::all_of(out.linkValues.begin(), out.linkValues.end(), [](double v) { return std::isnan(v); }));
  EXPECT_EQ(nodes, out.heatmapValues.size());
  EXPECT_TRUE(std::isfinite(out.heatmapValues.at(1)));
  EXPECT_TRUE(out.linkFlowDirections.isEmpty());
}

// A record built from Net1's first step, with chosen flows on its first pipes.
velto::simulation::HydraulicSimulationResultTimeline withPipeFlows(const RunNetwork& source,
                                                                   const QList<double>& flows) {
  velto::simulation::HydraulicSimulationResultTimeline timeline = source.run.hydraulics;
  HydraulicSimulationResult step = timeline.results.at(0);
  for (qsizetype i = 0; i < flows.size(); ++i) {
    step.pipes[i].flow_m3_per_h = flows[i];
  }
  timeline.results = {step};
  return timeline;
}

TEST_F(SymbologyResolverTest, FlowDirectionsIgnoreTinyAndNonFiniteFlows) {
  struct Case {
    double flow;
    qint8 direction;
  };
  const Case cases[] = {{0.0005, 0},   {-0.0009, 0},   {0.0011, 1},    {-0.0011, -1}, {0.001, 0},
                        {infinity, 0}, {-infinity, 0}, {nan_value, 0}, {250.0, 1}};
  QList<double> flows;
  for (const Case& c : cases) {
    flows.append(c.flow);
  }
  auto data = install(*net1_);
  data->setSimulationResultTimeline(withPipeFlows(*net1_, flows));
  ASSERT_NE(nullptr, data->currentSimulationResult());
  QHash<QUuid, quint32> ids;
  for (const NetworkRenderLink& link : data->networkRenderSnapshot().links) {
    ids.insert(link.uuid, link.renderId);
  }
  MapNetworkSymbologyResolver resolver;
  const MapNetworkRenderSymbology out = resolver.resolve(*data, NetworkSymbologySettings{}, {});
  ASSERT_EQ(data->networkRenderSnapshot().links.size() + 1, out.linkFlowDirections.size());
  const HydraulicSimulationResult& step = *data->currentSimulationResult();
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
    EXPECT_EQ(cases[i].direction, out.linkFlowDirections.at(ids.value(step.pipes.at(i).uuid)))
        << "flow " << cases[i].flow;
  }
  EXPECT_EQ(0, out.linkFlowDirections.front());

  // Colouring links by flow gives the same directions, on a resolver that walked other orders.
  NetworkSymbologySettings byFlow;
  byFlow.linkMetric = VisualLink::FlowRate;
  EXPECT_EQ(out.linkFlowDirections, resolver.resolve(*data, byFlow, {}).linkFlowDirections);
  MapNetworkSymbologyResolver fresh;
  EXPECT_EQ(out.linkFlowDirections, fresh.resolve(*data, byFlow, {}).linkFlowDirections);
}

TEST_F(SymbologyResolverTest, SizesAreClampedAndArrowsFollowTheirSize) {
  auto data = install(*net1_);
  struct Case {
    const char* name;
    std::function<void(NetworkSymbologySettings&)> set;
    std::function<bool(const MapNetworkRenderSymbology&)> holds;
  };
  const Case cases[] = {
      {"node size 2 becomes 4", [](auto& s) { s.nodeSizePixels = 2; },
       [](const auto& r) { return r.nodeSizePixels == 4; }},
      {"node size 100 becomes 64", [](auto& s) { s.nodeSizePixels = 100; },
       [](const auto& r) { return r.nodeSizePixels == 64; }},
      {"node metres 0 becomes 0.1", [](auto& s) { s.nodeSizeMetres = 0; },
       [](const auto& r) { return r.nodeSizeMetres == 0.1; }},
      {"icon size 1 becomes 5", [](auto& s) { s.iconSizePixels = 1; },
       [](const auto& r) { return r.iconSizePixels == 5; }},
      {"icon metres 1000 becomes 450", [](auto& s) { s.iconSizeMetres = 1000; },
       [](const auto& r) { return r.iconSizeMetres == 450; }},
      {"heat-map radius 5000 becomes 1000", [](auto& s) { s.heatmapRadiusMetres = 5000; },
       [](const auto& r) { return r.heatmapRadiusMetres == 1000; }},
      {"heat-map pixels 1 becomes 5", [](auto& s) { s.heatmapRadiusPixels = 1; },
       [](const auto& r) { return r.heatmapRadiusPixels == 5; }},
      {"opacity 150 becomes 100", [](auto& s) { s.heatmapOpacity = 150; },
       [](const auto& r) { return r.heatmapOpacity == 100; }},
      {"solid centre -5 becomes 0", [](auto& s) { s.heatmapSolidCenter = -5; },
       [](const auto& r) { return r.heatmapSolidCenter == 0; }},
      {"thickness 0 m becomes 0.01", [](auto& s) { s.linkThicknessMetres = 0; },
       [](const auto& r) { return r.linkThicknessMetres == 0.01; }},
      {"thickness 30 px becomes 24", [](auto& s) { s.linkThicknessPixels = 30; },
       [](const auto& r) { return r.linkThicknessPixels == 24; }},
      {"arrow size 0 switches arrows off", [](auto& s) { s.flowArrowSize = 0; },
       [](const auto& r) {
         return !r.flowArrowsVisible && r.flowArrowSize == 0 && r.linkFlowDirections.isEmpty();
       }},
      {"arrow size 3 becomes 6", [](auto& s) { s.flowArrowSize = 3; },
       [](const auto& r) {
         return r.flowArrowsVisible && r.flowArrowSize == 6 && !r.linkFlowDirections.isEmpty();
       }},
      {"hidden arrows keep their size", [](auto& s) { s.flowArrowsVisible = false; },
       [](const auto& r) {
         return !r.flowArrowsVisible && r.flowArrowSize == 10 && r.linkFlowDirections.isEmpty();
       }},
      {"fixed colours and base colour", [](auto&) {},
       [](const auto& r) {
         return r.baseColor == 0xff464646u && r.fixedColors[0] == 0xff000000u && r.linksVisible &&
                r.nodeValues.isEmpty() && r.linkValues.isEmpty() && r.heatmapValues.isEmpty();
       }},
  };
  MapNetworkSymbologyResolver resolver;
  const NetworkSymbologyRanges ranges{1, 2, 3, 4, 5, 6};
  for (const Case& c : cases) {
    NetworkSymbologySettings settings;
    c.set(settings);
    const MapNetworkRenderSymbology out = resolver.resolve(*data, settings, ranges);
    EXPECT_TRUE(c.holds(out)) << c.name;
    EXPECT_EQ(6.0, out.ranges.heatmapMaximum) << c.name;
  }
}

TEST_F(SymbologyResolverTest, ARepeatedResolverAnswersAsAFreshOne) {
  auto data = install(*net3_);
  const int steps = data->simulationResultTimeline()->results.size();
  ASSERT_GT(steps, 3);
  MapNetworkSymbologyResolver kept;
  struct Pass {
    VisualNode node;
    VisualLink link;
    VisualNode heatmap;
    int step;
  };
  const Pass passes[] = {
      {VisualNode::Head, VisualLink::FlowRate, VisualNode::None, 0},
      {VisualNode::Head, VisualLink::FlowRate, VisualNode::None, 1},
      {VisualNode::Pressure, VisualLink::HeadLoss, VisualNode::Head, 1},
      {VisualNode::BaseDemand, VisualLink::Diameter, VisualNode::WaterAge, 2},
      {VisualNode::Head, VisualLink::FlowRate, VisualNode::Pressure, 3},
      {VisualNode::WaterAge, VisualLink::WaterAge, VisualNode::Elevation, steps - 1},
      {VisualNode::Elevation, VisualLink::Length, VisualNode::BaseDemand, 0},
      {VisualNode::Head, VisualLink::FlowRate, VisualNode::None, 2},
  };
  for (const Pass& pass : passes) {
    ASSERT_TRUE(data->setCurrentSimulationResultIndex(pass.step));
    NetworkSymbologySettings settings;
    settings.nodeMetric = pass.node;
    settings.linkMetric = pass.link;
    settings.heatmapMetric = pass.heatmap;
    const MapNetworkRenderSymbology again = kept.resolve(*data, settings, {});
    MapNetworkSymbologyResolver fresh;
    EXPECT_TRUE(sameRecords(fresh.resolve(*data, settings, {}), again))
        << int(pass.node) << "/" << int(pass.link) << "/" << int(pass.heatmap) << " at step " << pass.step;
  }
  // A junction added ahead of the reservoirs and tanks moves their render ids.
  const quint64 revision = kept.snapshotRevision;
  NetworkSymbologySettings settings;
  settings.nodeMetric = VisualNode::Head;
  settings.heatmapMetric = VisualNode::Elevation;
  const QUuid added =
      data->addJunction(data->networkHydraulic().nodes_junctions.front().coordinate_wgs84, 12.0);
  ASSERT_FALSE(added.isNull());
  const MapNetworkRenderSymbology after = kept.resolve(*data, settings, {});
  EXPECT_NE(revision, kept.snapshotRevision);
  EXPECT_EQ(data->networkRenderSnapshot().nodes.size(), kept.snapshotNodeCount);
  EXPECT_TRUE(kept.nodeRenderIds.contains(added));
  MapNetworkSymbologyResolver fresh;
  EXPECT_TRUE(sameRecords(fresh.resolve(*data, settings, {}), after));
}

TEST_F(SymbologyResolverTest, AnEmptyNetworkGivesListsOfOneEntry) {
  HydraulicData data;
  MapNetworkSymbologyResolver resolver;
  NetworkSymbologySettings settings;
  settings.nodeMetric = VisualNode::Elevation;
  settings.linkMetric = VisualLink::FlowRate;
  settings.heatmapMetric = VisualNode::WaterAge;
  const MapNetworkRenderSymbology out = resolver.resolve(data, settings, {});
  for (const QList<double>* list : {&out.nodeValues, &out.linkValues, &out.heatmapValues}) {
    ASSERT_EQ(1, list->size());
    EXPECT_TRUE(std::isnan(list->front()));
  }
  EXPECT_TRUE(out.linkFlowDirections.isEmpty());
}

TEST_F(SymbologyResolverTest, BadInputNeverWritesOutOfRange) {
  auto data = install(*net1_);
  const qsizetype nodes = data->networkRenderSnapshot().nodes.size() + 1;
  const qsizetype links = data->networkRenderSnapshot().links.size() + 1;
  MapNetworkSymbologyResolver resolver;
  for (const int metric : {13, -1, 1000}) {
    NetworkSymbologySettings settings;
    settings.nodeMetric = static_cast<VisualNode>(metric);
    settings.linkMetric = static_cast<VisualLink>(metric);
    settings.heatmapMetric = static_cast<VisualNode>(metric);
    settings.nodePalette = static_cast<velto::app::NetworkSymbologyPalette>(9);
    const MapNetworkRenderSymbology out =
        resolver.resolve(*data, settings, {nan_value, nan_value, 5, 5, 0, 0});
    for (const auto& [list, size] : {std::pair{&out.nodeValues, nodes}, std::pair{&out.linkValues, links},
                                     std::pair{&out.heatmapValues, nodes}}) {
      ASSERT_EQ(size, list->size()) << metric;
      EXPECT_TRUE(std::all_of(list->begin(), list->end(), [](double v) { return std::isnan(v); })) << metric;
    }
    EXPECT_TRUE(std::isnan(out.ranges.nodeMinimum));
  }

  // Render ids past the list, unknown UUIDs and non-finite values, straight into a writer.
  const QUuid inside = QUuid::createUuid();
  const QUuid past = QUuid::createUuid();
  const QUuid unknown = QUuid::createUuid();
  const MapNetworkSymbologyResolver::RenderIds ids{{inside, 2}, {past, 3}};
  QList<double> values(3, nan_value);
  for (int round = 0; round < 2; ++round) {
    auto writer = resolver.valueWriter(MapNetworkSymbologyResolver::Source::NodeValues, ids, values);
    writer(past, 7.0);
    writer(unknown, 8.0);
    writer(inside, round == 0 ? infinity : -infinity);
    writer.finish();
    EXPECT_EQ(3, writer.count);
    EXPECT_EQ(3, values.size());
    EXPECT_TRUE(std::isnan(values[0]) && std::isnan(values[1]));
    EXPECT_EQ(round == 0 ? infinity : -infinity, values[2]);
  }
  const auto& cache = resolver.orderCaches[0];
  ASSERT_EQ(3, cache.uuids.size());
  EXPECT_EQ((QList<quint32>{3, 0, 2}), cache.renderIds);
}

TEST(SymbologyResolverOrderCache, RenderIdsComeFromTheCacheOnlyWhereTheSameEntityWasVisited) {
  const QUuid a = QUuid::createUuid();
  const QUuid b = QUuid::createUuid();
  const QUuid c = QUuid::createUuid();
  MapNetworkSymbologyResolver::RenderIds ids{{a, 1}, {b, 2}, {c, 3}};
  MapNetworkSymbologyResolver::OrderCache cache;
  EXPECT_EQ(1u, MapNetworkSymbologyResolver::renderIdAt(cache, 0, a, ids));
  EXPECT_EQ(2u, MapNetworkSymbologyResolver::renderIdAt(cache, 1, b, ids));
  // The hash changes behind the cache: a hit keeps the cached id, a miss looks it up anew.
  ids[a] = 9;
  ids[b] = 8;
  EXPECT_EQ(1u, MapNetworkSymbologyResolver::renderIdAt(cache, 0, a, ids));
  EXPECT_EQ(3u, MapNetworkSymbologyResolver::renderIdAt(cache, 1, c, ids));
  EXPECT_EQ((QList<QUuid>{a, c}), cache.uuids);
  EXPECT_EQ((QList<quint32>{1, 3}), cache.renderIds);
  EXPECT_EQ(8u, MapNetworkSymbologyResolver::renderIdAt(cache, 2, b, ids));
  EXPECT_EQ(3, cache.uuids.size());
}

}  // namespace
