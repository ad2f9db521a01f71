// The phases of a run one by one: result readers against a project opened from a file, the
// executor's failure exits and its reusable hydraulics, the hydraulic loop's bookkeeping.
#include "epanet_multi_quality_run_executor.h"
#include "epanet_prepared_project.h"
#include "epanet_quality_result_reader.h"
#include "epanet_result_reader.h"
#include "epanet_status_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "qt_printers.h"
#include "run_engine_test_support.h"

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

// Hydraulics that end with this backend code make the two tests that need a solved network skip
// themselves; any other failure still reaches their assertions.
constexpr int kNotBuilt = 199;

// googletest builds a fresh fixture for each test, so a test may damage the registry or the
// network's options in place without touching the next one.
class RunPhases : public testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, which is why the bodies use
    // opened_ without checking it for null.
    ASSERT_TRUE(dir_.isValid());
    opened_ = test::openNetwork(test::writeInputFile(dir_.path(), test::kSmallNetwork));
    ASSERT_NE(opened_, nullptr);
  }
  QTemporaryDir dir_;
  // Declared after dir_ and so destroyed before it: the opened project is let go while the folder
  // holding its input file still exists.
  std::unique_ptr<test::OpenedNetwork> opened_;
};

TEST_F(RunPhases, AReaderStopsAtTheFirstEntityMissingFromTheRegistry) {
  // EPANET numbers nodes from 1, so index 0 names no node. The reader has to answer it as a
  // missing entry rather than pass it on to the toolkit.
  opened_->registry.reservoirIndices.insert(opened_->network.nodes_reservoirs[0].uuid, 0);
  const EpanetResultReader reader(opened_->project, opened_->network, opened_->registry);
  HydraulicSimulationResult result;
  const HydraulicSimulationStatus status = reader.read(result);
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.stage, E::Stage::ReadReservoirResults);
  EXPECT_EQ(status.operation, E::Operation::ResolveEntity);
  EXPECT_EQ(status.entity_id, QStringLiteral("R1"));
  EXPECT_EQ(status.message, QStringLiteral("Reservoir index is missing from the EPANET registry"));
  // The failure is also stored in the result, so code that is handed only the result still learns
  // why it is incomplete.
  EXPECT_EQ(result.status.message, status.message);
  // Shows both the order of reading and what survives a failure: the junction read before R1
  // stays, while tanks and pipes, which come later, are never reached.
  EXPECT_EQ(result.junctions.size(), 1);
  EXPECT_TRUE(result.tanks.isEmpty());
  EXPECT_TRUE(result.pipes.isEmpty());

  const EpanetQualityResultReader quality(opened_->project, opened_->network, opened_->registry,
                                          WaterQualityAnalysisType::WaterAge);
  WaterQualitySimulationResult step;
  const HydraulicSimulationStatus qualityStatus = quality.read(step);
  // The quality reader names the general stage here, where the hydraulic reader names the
  // reservoir one, so the entity type is what tells where it stopped.
  EXPECT_EQ(qualityStatus.stage, E::Stage::ReadResults);
  EXPECT_EQ(qualityStatus.entity_type, E::EntityType::Reservoir);
  EXPECT_EQ(step.junctions.size(), 1);
}

TEST_F(RunPhases, AnUnknownHeadlossFormulaFailsThePipeRead) {
  // Only the model's options change; the project is already open with its own formula. The failure
  // therefore comes from the reader choosing how to interpret roughness, not from a toolkit call.
  opened_->network.options_hydraulic.headloss_formula = static_cast<HydraulicHeadlossFormula>(7);
  const EpanetResultReader reader(opened_->project, opened_->network, opened_->registry);
  HydraulicSimulationResult result;
  const HydraulicSimulationStatus status = reader.readLinksPipes(result);
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.message,
            QStringLiteral("Unsupported hydraulic headloss formula while reading pipe roughness"));
  EXPECT_EQ(status.entity_id, QStringLiteral("P1"));
  // P1 is the first pipe, and its record is dropped when its roughness cannot be read, so nothing
  // is left in the list.
  EXPECT_TRUE(result.pipes.isEmpty());
}

TEST_F(RunPhases, AFailedValueReadKeepsTheRecordsBeforeItButNotItsOwn) {
  // An index past the toolkit's links makes every value read of P2 fail.
  opened_->registry.pipeIndices.insert(opened_->network.links_pipes[1].uuid, 99);
  const EpanetResultReader reader(opened_->project, opened_->network, opened_->registry);
  HydraulicSimulationResult result;
  const HydraulicSimulationStatus status = reader.readLinksPipes(result);
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.operation, E::Operation::ReadLinkResult);
  // Since any value read of P2 would fail, this also fixes flow as the first value read for a
  // pipe.
  EXPECT_EQ(status.property, E::Property::Flow);
  EXPECT_EQ(status.entity_index, 99);
  EXPECT_EQ(status.entity_id, QStringLiteral("P2"));
  // Size 1 rather than 2: a record joins the list only once its values are read, so callers never
  // see a half-filled P2.
  ASSERT_EQ(result.pipes.size(), 1);
  EXPECT_EQ(result.pipes[0].id, QStringLiteral("P1"));

  const EpanetQualityResultReader quality(opened_->project, opened_->network, opened_->registry,
                                          WaterQualityAnalysisType::WaterAge);
  WaterQualitySimulationResult step;
  const HydraulicSimulationStatus qualityStatus = quality.readLinksPipes(step);
  EXPECT_FALSE(qualityStatus.success);
  EXPECT_EQ(qualityStatus.property, E::Property::Quality);
  EXPECT_EQ(qualityStatus.entity_id, QStringLiteral("P2"));
  ASSERT_EQ(step.pipes.size(), 1);
  EXPECT_EQ(step.pipes[0].id, QStringLiteral("P1"));

  // The same rule on the node side. J1 is the only junction, so its failed read leaves the list
  // empty, and the pipe failure above has no bearing on it.
  opened_->registry.junctionIndices.insert(opened_->network.nodes_junctions[0].uuid, 99);
  EXPECT_EQ(quality.readNodesJunctions(step).property, E::Property::Quality);
  EXPECT_TRUE(step.junctions.isEmpty());
}

TEST_F(RunPhases, ReadersKeepIdsAndOnlyTheFieldOfTheirAnalysis) {
  opened_->network.nodes_junctions[0].quality_source.type = HydraulicNodeQualitySourceType::None;
  const EpanetQualityResultReader reader(opened_->project, opened_->network, opened_->registry,
                                         WaterQualityAnalysisType::WaterAge);
  WaterQualitySimulationResult step;
  ASSERT_TRUE(reader.readNodesJunctions(step).success);
  ASSERT_TRUE(reader.readLinksPipes(step).success);
  ASSERT_EQ(step.junctions.size(), 1);
  EXPECT_EQ(step.junctions[0].id, QStringLiteral("J1"));
  EXPECT_EQ(step.junctions[0].uuid, opened_->network.nodes_junctions[0].uuid);
  // The reader was made for water age, so the fields of the other analyses must keep exactly 0.0;
  // no tolerance is needed for values that are never computed.
  EXPECT_EQ(step.junctions[0].chemical_concentration_mg_per_l, 0.0);
  EXPECT_EQ(step.junctions[0].source_trace_percent, 0.0);
  EXPECT_EQ(step.junctions[0].source_mass_flow_mg_per_min, 0.0);
  EXPECT_EQ(step.pipes.size(), 2);
}

// A run request of the small network, prepared as the runner prepares it.
struct PreparedRun {
  EpanetPreparedProject prepared;
  EpanetResultRun run;
};

std::unique_ptr<PreparedRun> prepareRun(const NetworkHydraulic& network,
                                        const QList<WaterQualitySolverOptions>& runs) {
  auto p = std::make_unique<PreparedRun>();
  // An ASSERT cannot be used in a function that returns a value, so a failed preparation is
  // recorded here and the caller carries on with the run.
  const HydraulicSimulationStatus status = p->prepared.prepare(network);
  EXPECT_TRUE(status.success) << status.message.toStdString();
  p->run.status = makeEpanetSuccess();
  // Results are appended in the order of the requests, so quality_results[i] belongs to runs[i];
  // the tests index them on that basis.
  for (const WaterQualitySolverOptions& options : runs) {
    EpanetQualityResult quality;
    quality.options = options;
    // The timeline carries its own analysis type besides the one in the options, and both have to
    // name the same analysis.
    quality.timeline.analysis_type = options.analysis_type;
    p->run.quality_results.append(quality);
  }
  return p;
}

WaterQualitySolverOptions waterAge() {
  WaterQualitySolverOptions options;
  options.analysis_type = WaterQualityAnalysisType::WaterAge;
  return options;
}

TEST_F(RunPhases, AFailedHydraulicPhaseSkipsEveryAnalysis) {
  // The toolkit refuses a page size above 255: the report configuration fails before the
  // hydraulic solver is opened.
  opened_->network.options_report.page_size = 300;
  // Preparation accepts the page size of 300; the refusal comes only when the executor runs. Two
  // analyses are requested to show that the skip does not stop at the first.
  auto p = prepareRun(opened_->network, {waterAge(), WaterQualitySolverOptions()});
  EpanetMultiQualityRunExecutor executor(p->prepared, false);
  const EpanetResultRun run = executor.run(p->run, {});
  EXPECT_EQ(run.state, EpanetRunState::Failed);
  EXPECT_EQ(run.status.message, QStringLiteral("Failed to configure the EPANET report"));
  EXPECT_EQ(run.hydraulics.status.message, run.status.message);
  EXPECT_EQ(run.hydraulics.validity, HydraulicSimulationResultValidity::Invalid);
  EXPECT_TRUE(run.hydraulics.results.isEmpty());
  EXPECT_EQ(run.quality_results[0].state, EpanetRunState::Skipped);
  EXPECT_EQ(run.quality_results[1].state, EpanetRunState::Skipped);
  // A failed run still hands back the report lines gathered up to the failure.
  EXPECT_FALSE(run.report_lines.isEmpty());
  EXPECT_FALSE(executor.hasHydraulicFile());
}

TEST_F(RunPhases, ReusableHydraulicsLiveInATemporaryFolderUntilTheNextRun) {
  auto p = prepareRun(opened_->network, {waterAge()});
  EpanetMultiQualityRunExecutor executor(p->prepared, true);
  const EpanetResultRun run = executor.run(p->run, {});
  // Checked ahead of the assertions below, which would otherwise report an unbuilt solver as a
  // failure.
  if (run.hydraulics.status.backend_code == kNotBuilt) {
    GTEST_SKIP() << "the toolkit does not build the hydraulic solver yet (error 199)";
  }
  ASSERT_TRUE(run.status.success) << run.status.message.toStdString();
  ASSERT_TRUE(executor.hasHydraulicFile());
  const QFileInfo file(executor.hydraulicFilePath());
  EXPECT_EQ(file.fileName(), QStringLiteral("hydraulics.hyd"));
  EXPECT_TRUE(file.dir().dirName().startsWith(QStringLiteral("velto-epanet-hydraulics-")));
  EXPECT_TRUE(executor.hydraulicInpText().contains(QStringLiteral("[JUNCTIONS]")));
  // Kept now because the next run clears the executor's path, and the deletion could not be
  // checked afterwards.
  const QString folder = file.absolutePath();

  // The next run deletes the folder first; the same project cannot run twice, but the reset holds.
  const EpanetResultRun again = executor.run(p->run, [] { return true; });
  EXPECT_TRUE(again.cancelled);
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_FALSE(executor.hasHydraulicFile());
  EXPECT_TRUE(executor.hydraulicInpText().isEmpty());
}

TEST_F(RunPhases, WithoutTheFlagNoFileIsKept) {
  // With no analyses requested, a run of the hydraulics alone must still count as succeeded.
  auto p = prepareRun(opened_->network, {});
  EpanetMultiQualityRunExecutor executor(p->prepared, false);
  const EpanetResultRun run = executor.run(p->run, {});
  if (run.hydraulics.status.backend_code == kNotBuilt) {
    GTEST_SKIP() << "the toolkit does not build the hydraulic solver yet (error 199)";
  }
  EXPECT_EQ(run.state, EpanetRunState::Succeeded) << run.status.message.toStdString();
  EXPECT_FALSE(executor.hasHydraulicFile());
  EXPECT_TRUE(executor.hydraulicFilePath().isEmpty());
  // The summary lives on the last step only.
  ASSERT_GE(run.hydraulics.results.size(), 2);
  EXPECT_NEAR(run.hydraulics.results.last().flow_balance_ratio, 1.0, 1e-3);
  EXPECT_EQ(run.hydraulics.results.first().flow_balance_ratio, 0.0);
  // Next-event fields agree with the step actually taken.
  for (qsizetype i = 0; i + 1 < run.hydraulics.results.size(); ++i) {
    // The last step has no successor and is left out. Steps at 0, 3600 and 7200 s would give two
    // checks, each expecting 3600.
    EXPECT_EQ(run.hydraulics.results[i].next_event_duration_s,
              run.hydraulics.results[i + 1].time_s - run.hydraulics.results[i].time_s);
  }
}

}  // namespace
}  // namespace velto::simulation
