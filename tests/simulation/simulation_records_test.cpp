// Status builders as their readers see them, diagnostic de-duplication and merging, report-line
// parsing, timeline validity and what the default quality options stand for in a file.

#include <velto/simulation/epanet_diagnostic_index.h>
#include <velto/simulation/epanet_edit_refusals.h>
#include <velto/simulation/epanet_inp_import.h>
#include <velto/simulation/epanet_result_run.h>
#include <velto/simulation/epanet_run_request.h>
#include <velto/simulation/epanet_runner.h>
#include "epanet_diagnostic_helpers.h"
#include "epanet_result_finalizer.h"
#include "epanet_status_helpers.h"
#include "run_engine_test_support.h"

#include <QMetaEnum>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velto::simulation {
namespace {

using Stage = HydraulicSimulationStatusEnums::Stage;
using Operation = HydraulicSimulationStatusEnums::Operation;
using EntityType = HydraulicSimulationStatusEnums::EntityType;
using Property = HydraulicSimulationStatusEnums::Property;
using Severity = HydraulicSimulationDiagnosticSeverity;

HydraulicSimulationDiagnostic diagnostic(const QString& message, Stage stage = Stage::RunHydraulics,
                                         Severity severity = Severity::Error) {
  HydraulicSimulationDiagnostic d;
  d.severity = severity;
  d.stage = stage;
  d.message = message;
  return d;
}

TEST(EpanetStatusHelpers, CodeClassesTreatNegativeCodesAsErrors) {
  struct Case {
    int code;
    bool warning;
    bool error;
  };
  for (const Case c :
       {Case{0, false, false}, Case{1, true, false}, Case{6, true, false}, Case{99, true, false},
        Case{100, false, true}, Case{200, false, true}, Case{-1, false, true}}) {
    EXPECT_EQ(isEpanetWarningCode(c.code), c.warning) << c.code;
    EXPECT_EQ(isEpanetErrorCode(c.code), c.error) << c.code;
  }
}

// A failure the system finds itself reaches the user as an error diagnostic that names its stage
// and entity, and as a refusal in its own words; the same failure met twice is listed once, and
// one of another entity is listed beside it. A success has nothing to show.
TEST(EpanetStatusHelpers, ASystemFailureReachesItsReaderAsAnErrorOfItsEntity) {
  const QUuid uuid = QUuid::createUuid();
  const auto status = makeEpanetStatus(Stage::BuildNetwork, Operation::ResolveEntity, EntityType::Pipe,
                                       QStringLiteral("P1"), uuid, QStringLiteral("bad"));
  EXPECT_FALSE(status.success);
  EXPECT_EQ(epanetRefusalText(status), QStringLiteral("bad"));
  const HydraulicSimulationDiagnostic shown = epanetDiagnosticFromStatus(status);
  EXPECT_EQ(shown.severity, Severity::Error);
  EXPECT_EQ(shown.stage, Stage::BuildNetwork);
  EXPECT_EQ(shown.operation, Operation::ResolveEntity);
  EXPECT_EQ(shown.entity_type, EntityType::Pipe);
  EXPECT_EQ(shown.entity_id, QStringLiteral("P1"));
  EXPECT_EQ(shown.entity_uuid, uuid);
  EXPECT_EQ(shown.message, QStringLiteral("bad"));
  EXPECT_EQ(shown.backend, QStringLiteral("EPANET"));

  QList<HydraulicSimulationDiagnostic> list;
  appendEpanetDiagnosticIfUnique(list, shown);
  appendEpanetDiagnosticIfUnique(list, epanetDiagnosticFromStatus(makeEpanetStatus(
                                           Stage::BuildNetwork, Operation::ResolveEntity, EntityType::Pipe,
                                           QStringLiteral("P1"), uuid, QStringLiteral("bad"))));
  appendEpanetDiagnosticIfUnique(
      list, epanetDiagnosticFromStatus(makeEpanetStatus(Stage::BuildNetwork, Operation::ResolveEntity,
                                                        EntityType::Pipe, QStringLiteral("P2"),
                                                        QUuid::createUuid(), QStringLiteral("bad"))));
  EXPECT_EQ(list.size(), 2);
  // Without a UUID the entity is named by its ID alone.
  EXPECT_TRUE(
      epanetDiagnosticFromStatus(makeEpanetStatus(Stage::None, Operation::None, EntityType::None, {}, {}))
          .entity_uuid.isNull());

  for (const HydraulicSimulationStatus& success : {makeEpanetSuccess(), HydraulicSimulationStatus{}}) {
    EXPECT_TRUE(success.success);
    EXPECT_TRUE(epanetRefusalText(success).isEmpty());
  }
}

TEST(EpanetStatusHelpers, DiagnosticSeverityFollowsTheBackendCode) {
  auto status = makeEpanetStatus(Stage::RunHydraulics, Operation::RunHydraulics, EntityType::HydraulicSolver,
                                 QString(), QStringLiteral("m"));
  status.details = QStringList{QStringLiteral("Simulation time: 5 s")};
  status.property = Property::Flow;
  status.entity_index = 7;
  for (const auto& [code, severity] : {std::pair{0, Severity::Error}, std::pair{6, Severity::Warning},
                                       std::pair{110, Severity::Error}, std::pair{-1, Severity::Error}}) {
    status.backend_code = code;
    const auto d = epanetDiagnosticFromStatus(status);
    EXPECT_EQ(d.severity, severity) << code;
    EXPECT_EQ(d.backend_code, code);
  }
  const auto fatal = epanetDiagnosticFromStatus(status, Severity::Fatal);
  EXPECT_EQ(fatal.severity, Severity::Fatal);
  EXPECT_EQ(fatal.details, status.details);
  EXPECT_EQ(fatal.property, Property::Flow);
  EXPECT_EQ(fatal.entity_index, 7);
  EXPECT_EQ(fatal.backend, QStringLiteral("EPANET"));
}

// A diagnostic names its stage, operation, property and entity kind, and a reader of those names
// finds the value again: every enumerator has a name of its own that leads back to it, and a value
// outside the enumeration has none.
template <class E>
void expectNamesLeadBack(const char* enumeration) {
  const QMetaEnum meta = QMetaEnum::fromType<E>();
  ASSERT_GT(meta.keyCount(), 1) << enumeration;
  QSet<QString> names;
  for (int i = 0; i < meta.keyCount(); ++i) {
    const auto value = static_cast<E>(meta.value(i));
    const QString name = hydraulicSimulationEnumName(value);
    ASSERT_FALSE(name.isEmpty()) << enumeration << " " << meta.value(i);
    EXPECT_FALSE(names.contains(name)) << enumeration << " " << name.toStdString();
    names.insert(name);
    bool known = false;
    EXPECT_EQ(meta.keyToValue(name.toLatin1().constData(), &known), meta.value(i)) << name.toStdString();
    EXPECT_TRUE(known);
  }
  EXPECT_TRUE(hydraulicSimulationEnumName(static_cast<E>(999)).isEmpty()) << enumeration;
}

TEST(EpanetStatusHelpers, EnumerationNamesLeadBackToTheirValues) {
  expectNamesLeadBack<Stage>("Stage");
  expectNamesLeadBack<Operation>("Operation");
  expectNamesLeadBack<Property>("Property");
  expectNamesLeadBack<EntityType>("EntityType");
  EXPECT_EQ(hydraulicSimulationEnumName(Stage::BuildNetwork), QStringLiteral("BuildNetwork"));
  EXPECT_EQ(hydraulicSimulationDiagnosticSeverityText(Severity::Fatal), QStringLiteral("Fatal"));
  EXPECT_EQ(hydraulicSimulationDiagnosticSeverityText(static_cast<Severity>(9)), QStringLiteral("Unknown"));
}

TEST(EpanetDiagnosticHelpers, EquivalenceIgnoresSeverityIdPropertyIndexAndBackend) {
  auto a = diagnostic(QStringLiteral("m"));
  a.details = QStringList{QStringLiteral("x"), QStringLiteral("y")};
  auto b = a;
  b.severity = Severity::Warning;
  b.entity_id = QStringLiteral("other");
  b.property = Property::Head;
  b.entity_index = 3;
  b.backend = QStringLiteral("EPANET-MSX");
  EXPECT_TRUE(epanetDiagnosticsEquivalent(a, b));

  QList<HydraulicSimulationDiagnostic> list;
  appendEpanetDiagnosticIfUnique(list, a);
  appendEpanetDiagnosticIfUnique(list, b);
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list.front().severity, Severity::Error);  // the first one is kept

  const auto differs = [&](auto change) {
    auto c = a;
    change(c);
    return !epanetDiagnosticsEquivalent(a, c);
  };
  EXPECT_TRUE(differs([](auto& c) { c.details = QStringList{QStringLiteral("y"), QStringLiteral("x")}; }));
  EXPECT_TRUE(differs([](auto& c) { c.stage = Stage::RunQuality; }));
  EXPECT_TRUE(differs([](auto& c) { c.operation = Operation::AddLink; }));
  EXPECT_TRUE(differs([](auto& c) { c.entity_uuid = QUuid::createUuid(); }));
  EXPECT_TRUE(differs([](auto& c) { c.entity_type = EntityType::Tank; }));
  EXPECT_TRUE(differs([](auto& c) { c.backend_code = 1; }));
  EXPECT_TRUE(differs([](auto& c) { c.backend_operation = QStringLiteral("EN_runH"); }));
  EXPECT_TRUE(differs([](auto& c) { c.message = QStringLiteral("M"); }));
  EXPECT_TRUE(differs([](auto& c) { c.backend_message = QStringLiteral("t"); }));
}

TEST(EpanetDiagnosticHelpers, IndexKeepsEachEquivalentOnceAndTakesInOtherAppends) {
  QList<HydraulicSimulationDiagnostic> list;
  EpanetDiagnosticIndex index;
  auto first = diagnostic(QStringLiteral("m"));
  first.details = QStringList{QStringLiteral("line 1")};
  EXPECT_TRUE(index.appendIfUnique(list, first));
  auto same = first;
  same.severity = Severity::Warning;  // no part of equivalence
  EXPECT_FALSE(index.appendIfUnique(list, same));
  auto other = first;
  other.details = QStringList{QStringLiteral("line 2")};
  EXPECT_TRUE(index.appendIfUnique(list, other));

  list.append(diagnostic(QStringLiteral("appended elsewhere")));
  EXPECT_FALSE(index.appendIfUnique(list, diagnostic(QStringLiteral("appended elsewhere"))));
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list.front().severity, Severity::Error);  // the first one is kept

  list.clear();  // a list that shrank is indexed again
  EXPECT_TRUE(index.appendIfUnique(list, first));
  ASSERT_EQ(list.size(), 1);

  // Many distinct entries and a repeat of each, as a file with a warning on every line gives.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 2000; ++i) {
      index.appendIfUnique(list, diagnostic(QString::number(i)));
    }
  }
  EXPECT_EQ(list.size(), 2001);
}

TEST(EpanetDiagnosticHelpers, RangeAppendClampsItsBounds) {
  QList<HydraulicSimulationDiagnostic> source;
  for (int i = 0; i < 4; ++i) {
    source.append(diagnostic(QString::number(i)));
  }
  source.append(diagnostic(QStringLiteral("0")));  // a duplicate of the first

  const auto messages = [](qint64 first, qint64 last, const QList<HydraulicSimulationDiagnostic>& from) {
    QList<HydraulicSimulationDiagnostic> target;
    appendEpanetDiagnostics(target, from, first, last);
    QStringList out;
    for (const auto& d : target) {
      out.append(d.message);
    }
    return out.join(QLatin1Char(','));
  };
  EXPECT_EQ(messages(5, 2, source), QString());
  EXPECT_EQ(messages(-3, -1, source), QStringLiteral("0,1,2,3"));
  EXPECT_EQ(messages(1, 99, source), QStringLiteral("1,2,3,0"));
  EXPECT_EQ(messages(2, 3, source), QStringLiteral("2"));

  const QList<HydraulicSimulationDiagnostic> three = source.mid(0, 3);
  const EpanetDiagnosticCheckpoint checkpoint(three);
  EXPECT_EQ(checkpoint.count(), 3);
  QList<HydraulicSimulationDiagnostic> target;
  checkpoint.appendSince(target, source);
  ASSERT_EQ(target.size(), 2);
  EXPECT_EQ(target.at(0).message, QStringLiteral("3"));
  EXPECT_EQ(target.at(1).message, QStringLiteral("0"));
  target.clear();
  checkpoint.appendSince(target, source.mid(0, 2));  // the source shrank: nothing to add
  EXPECT_TRUE(target.isEmpty());
}

TEST(EpanetDiagnosticHelpers, ReportLinesBecomeDiagnosticsByKeyword) {
  QList<HydraulicSimulationDiagnostic> list;
  appendEpanetReportDiagnostics(
      list, {QStringLiteral("  WARNING: negative pressures  "), QStringLiteral("warning: system unbalanced"),
             QStringLiteral("Error 200: one or more errors"), QString(), QStringLiteral("    "),
             QStringLiteral("Page 1"), QStringLiteral("warning: system unbalanced")});
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list.at(0).severity, Severity::Warning);
  EXPECT_EQ(list.at(0).message, QStringLiteral("WARNING: negative pressures"));
  EXPECT_EQ(list.at(1).severity, Severity::Warning);
  EXPECT_EQ(list.at(2).severity, Severity::Error);
  for (const auto& d : list) {
    EXPECT_EQ(d.stage, Stage::GenerateReport);
    EXPECT_EQ(d.operation, Operation::GenerateReport);
    EXPECT_EQ(d.entity_type, EntityType::Report);
    EXPECT_EQ(d.backend, QStringLiteral("EPANET"));
    EXPECT_EQ(d.backend_operation, QStringLiteral("report callback"));
  }
  list.clear();
  appendEpanetReportDiagnostics(list, {QStringLiteral("warning: 3 errors found")});
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list.front().severity, Severity::Error);
}

TEST(EpanetResultFinalizer, ValidityDependsOnResultsAndBlockingDiagnostics) {
  HydraulicSimulationResultTimeline hydraulic;
  EXPECT_EQ(hydraulic.validity, HydraulicSimulationResultValidity::Invalid);
  EXPECT_TRUE(hydraulic.status.success);
  finalizeEpanetHydraulicResultValidity(hydraulic);
  EXPECT_EQ(hydraulic.validity, HydraulicSimulationResultValidity::Invalid);
  hydraulic.results.append(HydraulicSimulationResult{});
  hydraulic.diagnostics = {diagnostic(QStringLiteral("w"), Stage::RunHydraulics, Severity::Warning),
                           diagnostic(QStringLiteral("r"), Stage::GenerateReport, Severity::Error),
                           diagnostic(QStringLiteral("c"), Stage::CloseHydraulics, Severity::Fatal)};
  finalizeEpanetHydraulicResultValidity(hydraulic);
  EXPECT_EQ(hydraulic.validity, HydraulicSimulationResultValidity::Valid);
  hydraulic.diagnostics.append(diagnostic(QStringLiteral("e"), Stage::RunHydraulics, Severity::Error));
  finalizeEpanetHydraulicResultValidity(hydraulic);
  EXPECT_EQ(hydraulic.validity, HydraulicSimulationResultValidity::Partial);
  hydraulic.diagnostics.clear();
  markEpanetHydraulicResultCancelled(hydraulic);
  EXPECT_EQ(hydraulic.validity, HydraulicSimulationResultValidity::Partial);
  EXPECT_EQ(hydraulicSimulationResultValidityText(static_cast<HydraulicSimulationResultValidity>(7)),
            QStringLiteral("Invalid"));

  WaterQualitySimulationResultTimeline quality;
  quality.results.append(WaterQualitySimulationResult{});
  finalizeEpanetQualityResultValidity(quality);
  EXPECT_EQ(quality.validity, WaterQualitySimulationResultValidity::None);
  quality.analysis_type = WaterQualityAnalysisType::Chemical;
  quality.diagnostics = {diagnostic(QStringLiteral("q"), Stage::CloseQuality, Severity::Error)};
  finalizeEpanetQualityResultValidity(quality);
  EXPECT_EQ(quality.validity, WaterQualitySimulationResultValidity::Complete);
  quality.diagnostics.append(diagnostic(QStringLiteral("r"), Stage::RunQuality, Severity::Fatal));
  finalizeEpanetQualityResultValidity(quality);
  EXPECT_EQ(quality.validity, WaterQualitySimulationResultValidity::Partial);
  quality.results.clear();
  finalizeEpanetQualityResultValidity(quality);
  EXPECT_EQ(quality.validity, WaterQualitySimulationResultValidity::NoResults);
  quality.analysis_type = WaterQualityAnalysisType::None;
  markEpanetQualityResultCancelled(quality);
  EXPECT_EQ(quality.validity, WaterQualitySimulationResultValidity::NoResults);
}

// An input file that states no tolerance or diffusivity reads as the default options of its
// analysis, and a request with default options leaves as such a file: its analysis comes back as
// the same options. A request that names no analysis leaves a file that asks for none.
TEST(SimulationRecords, DefaultQualityOptionsAreAFileThatStatesNone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const WaterQualitySolverOptions defaults;
  EXPECT_EQ(defaults.analysis_type, WaterQualityAnalysisType::None);
  const auto expectDefaults = [&](const WaterQualitySolverOptions& read) {
    EXPECT_EQ(read.chemical_tolerance_mg_per_l, defaults.chemical_tolerance_mg_per_l);
    EXPECT_EQ(read.water_age_tolerance_h, defaults.water_age_tolerance_h);
    EXPECT_EQ(read.source_trace_tolerance_percent, defaults.source_trace_tolerance_percent);
    EXPECT_EQ(read.relative_diffusivity, defaults.relative_diffusivity);
    EXPECT_TRUE(read.source_trace_node_uuid.isNull());
  };
  const QString stated =
      QString::fromLatin1(test::kSmallNetwork)
          .replace(QStringLiteral("[OPTIONS]\n"), QStringLiteral("[OPTIONS]\n QUALITY Cl mg/L\n"));
  const EpanetResultImport imported =
      importEpanetInp(test::writeInputFile(dir.path(), stated.toLatin1().constData()));
  ASSERT_TRUE(imported.status.success) << imported.status.message.toStdString();
  ASSERT_EQ(imported.quality_runs.size(), 1);
  EXPECT_EQ(imported.quality_runs[0].analysis_type, WaterQualityAnalysisType::Chemical);
  EXPECT_EQ(imported.quality_runs[0].chemical_name, QStringLiteral("Cl"));
  expectDefaults(imported.quality_runs[0]);

  const auto exportedAndRead = [&](const QList<WaterQualitySolverOptions>& runs) {
    EpanetRunRequest request;
    request.network = imported.network;
    request.quality_runs = runs;
    const EpanetResultInp exported = EpanetRunner().retrieveInp(request);
    EXPECT_TRUE(exported.status.success) << exported.status.message.toStdString();
    return importEpanetInp(test::writeInputFile(dir.path(), exported.inp_text.toLatin1().constData()));
  };
  WaterQualitySolverOptions chemical;
  chemical.analysis_type = WaterQualityAnalysisType::Chemical;
  chemical.chemical_name = QStringLiteral("Cl");
  const EpanetResultImport again = exportedAndRead({chemical});
  ASSERT_TRUE(again.status.success) << again.status.message.toStdString();
  ASSERT_EQ(again.quality_runs.size(), 1);
  EXPECT_EQ(again.quality_runs[0].analysis_type, WaterQualityAnalysisType::Chemical);
  expectDefaults(again.quality_runs[0]);

  const EpanetResultImport none = exportedAndRead({});
  ASSERT_TRUE(none.status.success) << none.status.message.toStdString();
  for (const WaterQualitySolverOptions& run : none.quality_runs) {
    EXPECT_EQ(run.analysis_type, WaterQualityAnalysisType::None);
  }
}

}  // namespace
}  // namespace velto::simulation
