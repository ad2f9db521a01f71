// The statuses of multi-species runs and how failures land on the timeline; and the engine's
// mass-balance accessor across a model's life.

#include "epanet_msx_statuses.h"
#include "epanet_msx_exporter.h"
#include "run_engine_test_support.h"

#include <velto_epanet_legacy.h>
#include <velto_epanetmsx.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <array>

#include "qt_printers.h"

namespace velto::simulation {
namespace {

namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;

// Checks how engine codes and adapter failures become statuses, how those are gathered on a
// timeline, and which code the mass-balance accessor returns at each point of a model's life.
// Expected texts are fetched from the libraries themselves, so no wording is fixed here. The
// timeline test feeds statuses in one after another, as a run with several failures would. The
// accessor test works on the engine's process-wide state, so its calls depend strictly on their
// order, from no model through open, initialised and finished to closed.
QString libraryText(int code, bool fromEpanet) {
  // Zeroed and two bytes longer than the length passed, so a text that fills all 255 characters
  // still ends in a null.
  std::array<char, 257> buffer{};
  fromEpanet ? ENgeterror(code, buffer.data(), 255) : MSXgeterror(code, buffer.data(), 255);
  return QString::fromUtf8(buffer.data());
}

TEST(EpanetMsxStatuses, StatusesCarryTheEngineAsBackendAndTheRightLibrarysText) {
  const HydraulicSimulationStatus success = msxSuccessStatus();
  EXPECT_TRUE(success.success);
  EXPECT_EQ(success.backend, QStringLiteral("EPANET-MSX"));
  EXPECT_TRUE(success.message.isEmpty());
  EXPECT_EQ(success.stage, E::Stage::None);

  const QUuid uuid = QUuid::createUuid();
  const HydraulicSimulationStatus adapter =
      msxAdapterErrorStatus(E::Stage::RunQuality, E::Operation::StepMultiSpecies, E::EntityType::Pipe,
                            QStringLiteral("P1"), uuid, QStringLiteral("stopped"));
  EXPECT_FALSE(adapter.success);
  EXPECT_EQ(adapter.backend, QStringLiteral("EPANET-MSX"));
  EXPECT_EQ(adapter.entity_uuid, uuid);
  EXPECT_EQ(adapter.backend_code, 0);
  EXPECT_TRUE(adapter.backend_message.isEmpty());

  struct Row {
    int code;
    bool fromEpanet;
  };
  for (const Row row : {Row{203, true}, Row{516, false}, Row{200, true}, Row{503, false}}) {
    SCOPED_TRACE(row.code);
    const HydraulicSimulationStatus status = msxErrorStatus(
        row.code, E::Stage::ReadResults, E::Operation::ResolveEntity, QStringLiteral("call"),
        E::EntityType::Junction, QStringLiteral("J1"), uuid, QStringLiteral("failed"), row.fromEpanet);
    EXPECT_EQ(status.backend, QStringLiteral("EPANET-MSX"));
    EXPECT_EQ(status.backend_code, row.code);
    EXPECT_EQ(status.backend_operation, QStringLiteral("call"));
    EXPECT_FALSE(status.backend_message.isEmpty());
    EXPECT_EQ(status.backend_message, libraryText(row.code, row.fromEpanet));
    // EPANET and EPANET-MSX word the same code differently, so this catches a text taken from the
    // wrong library, which the non-empty check alone would miss.
    EXPECT_NE(status.backend_message, libraryText(row.code, !row.fromEpanet));
    EXPECT_LE(status.backend_message.size(), 255);
  }
}

TEST(EpanetMsxStatuses, FailuresAddDiagnosticsAndKeepTheFirst) {
  MultiSpeciesSimulationResultTimeline timeline;
  HydraulicSimulationStatus first = msxSuccessStatus();
  // A success passed in must leave no trace: no diagnostic, and first stays a success, ready to
  // take the first real failure.
  appendMsxFailure(timeline, msxSuccessStatus(), first, Severity::Error);
  EXPECT_TRUE(timeline.diagnostics.isEmpty());
  EXPECT_TRUE(first.success);

  const HydraulicSimulationStatus one =
      msxAdapterErrorStatus(E::Stage::RunQuality, E::Operation::StepMultiSpecies,
                            E::EntityType::MultiSpeciesSolver, {}, {}, QStringLiteral("one"));
  HydraulicSimulationStatus two =
      msxAdapterErrorStatus(E::Stage::CloseQuality, E::Operation::CloseMultiSpecies,
                            E::EntityType::MultiSpeciesSolver, {}, {}, QStringLiteral("two"));
  two.details = QStringList{QStringLiteral("line")};
  appendMsxFailure(timeline, one, first, Severity::Fatal);
  // Each failure becomes a diagnostic with the severity given by the caller, but first already
  // holds "one" and must not be overwritten by the failure while closing, which would hide the
  // cause.
  appendMsxFailure(timeline, two, first, Severity::Error);
  ASSERT_EQ(timeline.diagnostics.size(), 2);
  EXPECT_EQ(timeline.diagnostics[0].severity, Severity::Fatal);
  EXPECT_EQ(timeline.diagnostics[1].severity, Severity::Error);
  EXPECT_EQ(timeline.diagnostics[1].details, two.details);
  EXPECT_EQ(first.message, QStringLiteral("one"));
  EXPECT_EQ(first.stage, E::Stage::RunQuality);

  timeline.results.append(MultiSpeciesSimulationResult{});
  // Unlike the appends above, this sets the timeline's own status and validity as well. It adds a
  // diagnostic of its own, always Fatal here, although the same status was appended before as an
  // Error.
  failTimeline(timeline, two);
  EXPECT_EQ(timeline.status.message, QStringLiteral("two"));
  EXPECT_EQ(timeline.validity, MultiSpeciesSimulationResultValidity::NoResults);
  ASSERT_EQ(timeline.diagnostics.size(), 3);
  EXPECT_EQ(timeline.diagnostics[2].severity, Severity::Fatal);
  EXPECT_EQ(timeline.results.size(), 1);  // left as they were
}

// The accessor's codes in their order of tests: no address, index out of range, no ratios yet,
// then the ratios; after closing never a stale value.
TEST(EpanetMsxMassBalanceBridge, CodesFollowTheModelsLife) {
  // A value no run would produce, so the checks below can tell that a call returning an error code
  // wrote nothing.
  double ratio = -7.0;
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(1, nullptr), 1);
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(0, nullptr), 1);
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(1, &ratio), 2);  // no model: no species
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(0, &ratio), 2);
  EXPECT_EQ(ratio, -7.0);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray inp = QFile::encodeName(test::writeInputFile(dir.path(), test::kSmallNetwork));
  const QByteArray hyd = QFile::encodeName(dir.filePath(QStringLiteral("small.hyd")));
  const QByteArray msx = QFile::encodeName(dir.filePath(QStringLiteral("small.msx")));
  {
    QFile file(QString::fromLocal8Bit(msx));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[OPTIONS]\nTIMESTEP 600\n[SPECIES]\nBULK C MG\n[COEFFICIENTS]\nCONSTANT k 0.5\n"
        "[PIPES]\nRATE C -k*C\n[TANKS]\nRATE C -k*C\n[QUALITY]\nNODE R1 C 1\n[END]\n");
  }
  EN_Project project = nullptr;
  ASSERT_EQ(EN_createproject(&project), 0);
  ASSERT_EQ(EN_open(project, inp.constData(), "", ""), 0);
  // The hydraulics are solved in a project of their own and saved, and the project is deleted
  // before the quality engine opens the same input.
  ASSERT_EQ(EN_solveH(project), 0);
  ASSERT_EQ(EN_savehydfile(project, hyd.constData()), 0);
  EN_deleteproject(project);

  ASSERT_EQ(MSXENopen(inp.constData(), "", ""), 0);
  ASSERT_EQ(MSXopen(msx.constData()), 0);
  // Species are counted from 1 and this model has one, so 0 and 2 are both out of range. The index
  // is tested before the missing ratios, hence 2 and not 3.
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(0, &ratio), 2);  // 2 before 3
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(2, &ratio), 2);
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(1, &ratio), 3);  // no ratios before a run
  EXPECT_EQ(ratio, -7.0);
  ASSERT_EQ(MSXusehydfile(hyd.constData()), 0);
  ASSERT_EQ(MSXinit(1), 0);
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(1, &ratio), 0);
  EXPECT_EQ(ratio, 0.0);  // reset by the start of the run
  double t = 0.0;
  // Starts above zero just to enter the loop; the engine sets it to the time remaining, which
  // reaches 0 at the end.
  double left = 1.0;
  while (left > 0.0) {
    ASSERT_EQ(MSXstep(&t, &left), 0);
  }
  ASSERT_EQ(veltoMsxGetMassBalanceRatio(1, &ratio), 0);
  // A ratio of 1 means the mass is fully accounted for. The wide band asks for a computed value
  // near that, not for accuracy.
  EXPECT_GT(ratio, 0.5);
  EXPECT_LT(ratio, 1.5);
  EXPECT_EQ(MSXclose(), 0);
  const double before = ratio;
  const int afterClose = veltoMsxGetMassBalanceRatio(1, &ratio);
  // Either code is accepted once the model is closed; what matters is that the call fails and
  // leaves the old ratio untouched. After the network is closed as well, it must be 2.
  EXPECT_TRUE(afterClose == 2 || afterClose == 3) << afterClose;
  EXPECT_EQ(ratio, before);
  EXPECT_EQ(MSXENclose(), 0);
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(1, &ratio), 2);
}

}  // namespace
}  // namespace velto::simulation
