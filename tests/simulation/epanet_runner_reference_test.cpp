// Shared networks imported into the model and run through the runner agree with the reference
// engine at every reporting step: heads, pressures, demands, tank levels, flows, velocities,
// head losses, pump power and water quality.
#include <velto/simulation/epanet_runner.h>

#include <gtest/gtest.h>

#include <QHash>

#include <cmath>
#include <limits>
#include <sstream>

#include "dump_comparator.h"
#include "reference_engine.h"
#include "test_paths.h"

namespace velto::simulation {
namespace {

using test::Agreement;
using test::Json;

// What the toolkit's entry points answer until they are written.
constexpr int kNotBuilt = 199;

bool notBuilt(const HydraulicSimulationStatus& status) {
  return status.backend_code == kNotBuilt;
}

double numberAt(const Json& array, std::size_t i) {
  return array.at(i).numberOr(std::numeric_limits<double>::quiet_NaN());
}

// Collects disagreements with their place, and keeps the first few for the message.
class Differences {
public:
  void check(Agreement agreement, double reference, double ours, const std::string& where) {
    if (test::numbersAgree(agreement, reference, ours)) {
      return;
    }
    if (++count_ <= 15) {
      listed_ << "  " << where << ": reference " << reference << ", ours " << ours << "\n";
    }
  }
  void missing(const std::string& where) {
    if (++count_ <= 15) {
      listed_ << "  " << where << ": missing\n";
    }
  }
  int count() const { return count_; }
  std::string text() const { return std::to_string(count_) + " differences:\n" + listed_.str(); }

private:
  int count_ = 0;
  std::ostringstream listed_;
};

struct NodeValues {
  double head = 0;
  double pressure = 0;
  double demand = 0;
};

QHash<QString, NodeValues> nodeValues(const HydraulicSimulationResult& r) {
  QHash<QString, NodeValues> values;
  for (const auto& j : r.junctions) {
    values.insert(j.id, {j.head_m, j.pressure_m, j.total_demand_m3_per_h});
  }
  for (const auto& n : r.reservoirs) {
    values.insert(n.id, {n.head_m, n.pressure_m, n.net_demand_m3_per_h});
  }
  for (const auto& n : r.tanks) {
    values.insert(n.id, {n.head_m, n.pressure_m, n.net_demand_m3_per_h});
  }
  return values;
}

struct LinkValues {
  double flow = 0;
  double velocity = 0;
  double headloss = 0;  // as the toolkit reports it: negative head gain for a pump
};

QHash<QString, LinkValues> linkValues(const HydraulicSimulationResult& r) {
  QHash<QString, LinkValues> values;
  for (const auto& l : r.pipes) {
    values.insert(l.id, {l.flow_m3_per_h, l.velocity_m_per_s, l.head_loss_m});
  }
  for (const auto& l : r.pumps) {
    values.insert(l.id, {l.flow_m3_per_h, l.velocity_m_per_s, -l.head_gain_m});
  }
  for (const auto& l : r.valves) {
    values.insert(l.id, {l.flow_m3_per_h, l.velocity_m_per_s, l.head_loss_m});
  }
  return values;
}

template <typename Timeline>
const auto* stepAt(const Timeline& timeline, qint64 t) {
  for (const auto& r : timeline.results) {
    if (r.time_s == t) {
      return &r;
    }
  }
  return static_cast<decltype(&timeline.results.first())>(nullptr);
}

QString idAt(const Json& ids, std::size_t i) {
  return QString::fromStdString(ids.at(i).asString());
}

void compareHydraulics(const Json& reference, const HydraulicSimulationResultTimeline& ours,
                       Differences& diff) {
  const Json& nodeIds = reference["nodeIds"];
  const Json& linkIds = reference["linkIds"];
  for (const Json& report : reference["reports"].elements()) {
    const auto t = static_cast<qint64>(report["t"].asNumber());
    const HydraulicSimulationResult* step = stepAt(ours, t);
    const std::string at = "t=" + std::to_string(t);
    if (step == nullptr) {
      diff.missing(at + " hydraulic step");
      continue;
    }
    const QHash<QString, NodeValues> nodes = nodeValues(*step);
    for (std::size_t i = 0; i < nodeIds.size(); ++i) {
      const QString id = idAt(nodeIds, i);
      const std::string where = at + " node '" + id.toStdString() + "' ";
      if (!nodes.contains(id)) {
        diff.missing(where);
        continue;
      }
      const NodeValues v = nodes.value(id);
      diff.check(Agreement::Head, numberAt(report["node"]["head"], i), v.head, where + "head");
      diff.check(Agreement::Head, numberAt(report["node"]["pressure"], i), v.pressure, where + "pressure");
      diff.check(Agreement::Flow, numberAt(report["node"]["demand"], i), v.demand, where + "demand");
    }
    const Json& tanks = reference["tanks"];
    for (std::size_t k = 0; k < tanks.size(); ++k) {
      const QString id = idAt(nodeIds, static_cast<std::size_t>(tanks.at(k).asNumber()) - 1);
      for (const auto& tank : step->tanks) {
        if (tank.id == id) {
          diff.check(Agreement::Head, numberAt(report["tank"]["level"], k), tank.water_level_m,
                     at + " tank '" + id.toStdString() + "' level");
        }
      }
    }
    const QHash<QString, LinkValues> links = linkValues(*step);
    for (std::size_t i = 0; i < linkIds.size(); ++i) {
      const QString id = idAt(linkIds, i);
      const std::string where = at + " link '" + id.toStdString() + "' ";
      if (!links.contains(id)) {
        diff.missing(where);
        continue;
      }
      const LinkValues v = links.value(id);
      diff.check(Agreement::Flow, numberAt(report["link"]["flow"], i), v.flow, where + "flow");
      diff.check(Agreement::Flow, numberAt(report["link"]["velocity"], i), v.velocity, where + "velocity");
      diff.check(Agreement::Flow, numberAt(report["link"]["headloss"], i), v.headloss, where + "headloss");
    }
    const Json& pumps = reference["pumps"];
    for (std::size_t k = 0; k < pumps.size(); ++k) {
      const QString id = idAt(linkIds, static_cast<std::size_t>(pumps.at(k).asNumber()) - 1);
      for (const auto& pump : step->pumps) {
        if (pump.id == id) {
          diff.check(Agreement::Flow, numberAt(report["pump"]["energy"], k), pump.power_kw,
                     at + " pump '" + id.toStdString() + "' energy");
        }
      }
    }
  }
}

template <typename Record>
void collectQuality(const QList<Record>& list, WaterQualityAnalysisType type, QHash<QString, double>& out) {
  for (const auto& r : list) {
    out.insert(r.id, type == WaterQualityAnalysisType::WaterAge      ? r.water_age_h
                     : type == WaterQualityAnalysisType::SourceTrace ? r.source_trace_percent
                                                                     : r.chemical_concentration_mg_per_l);
  }
}

// The step that the last quality advance ends with no time left is not read, so the end of the
// run has no quality step of its own.
void compareQuality(const Json& reference, const WaterQualitySimulationResultTimeline& ours, qint64 duration,
                    Differences& diff, const QString& excusedNode = {}) {
  for (const Json& report : reference["reports"].elements()) {
    const auto t = static_cast<qint64>(report["t"].asNumber());
    if (t == duration && duration > 0) {
      continue;
    }
    const WaterQualitySimulationResult* step = stepAt(ours, t);
    const std::string at = "quality t=" + std::to_string(t);
    if (step == nullptr) {
      diff.missing(at + " step");
      continue;
    }
    QHash<QString, double> nodes;
    collectQuality(step->junctions, ours.analysis_type, nodes);
    collectQuality(step->reservoirs, ours.analysis_type, nodes);
    collectQuality(step->tanks, ours.analysis_type, nodes);
    QHash<QString, double> links;
    collectQuality(step->pipes, ours.analysis_type, links);
    collectQuality(step->pumps, ours.analysis_type, links);
    collectQuality(step->valves, ours.analysis_type, links);
    for (std::size_t i = 0; i < reference["nodeIds"].size(); ++i) {
      const QString id = idAt(reference["nodeIds"], i);
      if (id == excusedNode) {
        continue;
      }
      diff.check(Agreement::Flow, numberAt(report["node"]["quality"], i), nodes.value(id, NAN),
                 at + " node '" + id.toStdString() + "'");
    }
    for (std::size_t i = 0; i < reference["linkIds"].size(); ++i) {
      const QString id = idAt(reference["linkIds"], i);
      diff.check(Agreement::Flow, numberAt(report["link"]["quality"], i), links.value(id, NAN),
                 at + " link '" + id.toStdString() + "'");
    }
  }
}

class RunnerAgainstReference : public testing::TestWithParam<const char*> {};

TEST_P(RunnerAgainstReference, TimelinesAgreeAtEveryReportingStep) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const std::string path = test::sharedNetwork(GetParam()).string();
  const EpanetRunner runner;
  const EpanetResultImport imported = runner.importInp(QString::fromStdString(path));
  ASSERT_TRUE(imported.status.success) << imported.status.message.toStdString();
  ASSERT_EQ(imported.quality_runs.size(), 1);

  EpanetRunRequest request;
  request.network = imported.network;
  // The reference's age run of the file keeps the file's initial qualities as initial ages; the
  // import gives a chemical file's nodes no initial age, so the model is given the same ones.
  const auto ageFromFile = [](auto& nodes) {
    for (auto& node : nodes) {
      node.initial_water_age_h = node.initial_chemical_concentration_mg_per_l;
    }
  };
  ageFromFile(request.network.nodes_junctions);
  ageFromFile(request.network.nodes_reservoirs);
  ageFromFile(request.network.nodes_tanks);
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  request.quality_runs = {imported.quality_runs.first(), age};
  const EpanetResultRun result = runner.run(request);
  if (notBuilt(result.hydraulics.status)) {
    GTEST_SKIP() << "the toolkit does not build the hydraulic solver yet (error 199)";
  }
  ASSERT_TRUE(result.hydraulics.status.success) << result.hydraulics.status.message.toStdString();
  EXPECT_EQ(result.hydraulics.validity, HydraulicSimulationResultValidity::Valid);
  EXPECT_TRUE(result.report_text.startsWith(QStringLiteral("=== Hydraulics ===")));

  // The reference runs the original file's pump power ("--kw"): a change of flow units alone
  // would leave a US file's horsepower standing as kilowatts.
  const test::ReferenceEngineResult reference =
      test::runReferenceEngineBatch({{"hydraulics", path, "--cmh", "--kw"},
                                     {"quality", path, "--cmh", "--kw"},
                                     {"quality", path, "--age", "--cmh", "--kw"}});
  ASSERT_TRUE(reference.ok()) << reference.error;
  Differences diff;
  compareHydraulics(reference.document->at(0), result.hydraulics, diff);
  for (const EpanetQualityResult& quality : result.quality_results) {
    if (notBuilt(quality.timeline.status)) {
      EXPECT_EQ(diff.count(), 0) << GetParam() << ": " << diff.text();
      GTEST_SKIP()
          << "the toolkit does not build the water-quality solver yet (error 199); hydraulics compared";
    }
  }
  EXPECT_TRUE(result.state == EpanetRunState::Succeeded ||
              result.state == EpanetRunState::SucceededWithWarnings)
      << result.report_text.toStdString();
  for (int k = 0; k < 2; ++k) {
    const EpanetQualityResult& quality = result.quality_results[k];
    ASSERT_TRUE(quality.timeline.status.success) << quality.timeline.status.message.toStdString();
    EXPECT_EQ(quality.timeline.validity, WaterQualitySimulationResultValidity::Complete);
    compareQuality(reference.document->at(static_cast<std::size_t>(k) + 1), quality.timeline,
                   static_cast<qint64>(request.network.duration_s), diff, QString());
  }
  EXPECT_EQ(diff.count(), 0) << GetParam() << ": " << diff.text();

  // The toolkit conserves mass: what enters leaves or is stored.
  ASSERT_FALSE(result.hydraulics.results.isEmpty());
  EXPECT_NEAR(result.hydraulics.results.last().flow_balance_ratio, 1.0, 1e-3);
  EXPECT_EQ(result.hydraulics.results.last().pump_energy_usage.size(), request.network.links_pumps.size());
}

INSTANTIATE_TEST_SUITE_P(Shared, RunnerAgainstReference,
                         testing::Values("Net1.inp", "Net2.inp", "Net3.inp", "ky4.inp"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace velto::simulation
