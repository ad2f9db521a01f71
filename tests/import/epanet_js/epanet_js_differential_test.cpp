// Seeded networks written both as an epanet-js project and as INP text: the INP through the INP
// import and the project through the epanet-js import are each exported as an input file, and each
// export run by our toolkit and by the reference engine agrees with the other at every report
// time; the two exports' runs agree with each other too.

#include "dump_comparator.h"
#include "epanet_js_network_description.h"
#include "network_generator.h"
#include "reference_engine.h"
#include "toolkit_dump.h"

#include <velto/epanet_js/epanet_js_conversion.h>
#include <velto/simulation/epanet_runner.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using velto::epanet_js::EpanetJsProjectImporter;
using velto::simulation::EpanetRunner;

std::string writeExport(const QTemporaryDir& directory, const QString& name,
                        const velto::model::NetworkHydraulic& network,
                        const QList<velto::simulation::WaterQualitySolverOptions>& quality) {
  velto::simulation::EpanetRunRequest request;
  request.network = network;
  request.quality_runs = quality;
  const velto::simulation::EpanetResultInp exported = EpanetRunner().retrieveInp(request);
  EXPECT_TRUE(exported.status.success) << exported.status.message.toStdString();
  const QString path = directory.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(exported.inp_text.toUtf8());
  return path.toStdString();
}

class EpanetJsDifferentialTest : public ::testing::TestWithParam<int> {};

TEST_P(EpanetJsDifferentialTest, BothImportsRunAlikeInOurToolkitAndTheReference) {
  const auto description = velto::test::describeEpanetJsNetwork(static_cast<std::uint64_t>(GetParam()));
  SCOPED_TRACE(testing::Message() << "seed " << GetParam() << (description.usCustomary ? " GPM " : " LPS ")
                                  << description.headloss.toStdString());
  const auto writings = velto::test::writeEpanetJsNetwork(description);
  QTemporaryDir directory;
  const QString inpPath = directory.filePath("described.inp");
  {
    QFile file(inpPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(writings.inp.toUtf8());
  }
  const velto::simulation::EpanetResultImport fromInp = EpanetRunner().importInp(inpPath);
  ASSERT_TRUE(fromInp.status.success) << fromInp.status.message.toStdString() << "\n"
                                      << writings.inp.toStdString();
  const auto fromProject = EpanetJsProjectImporter::importBytes(writings.project.bytes());
  ASSERT_TRUE(fromProject.ok) << fromProject.errorMessage.toStdString();
  ASSERT_TRUE(fromProject.conversion.success)
      << velto::epanet_js::epanetJsConversionDiagnosticDetails(fromProject.conversion).toStdString();
  ASSERT_EQ(fromProject.conversion.network.nodes_junctions.size(), fromInp.network.nodes_junctions.size());
  ASSERT_EQ(fromProject.conversion.network.links_pipes.size(), fromInp.network.links_pipes.size());

  const std::string inpExport = writeExport(directory, "from-inp.inp", fromInp.network, fromInp.quality_runs);
  const std::string projectExport = writeExport(directory, "from-project.inp", fromProject.conversion.network,
                                                fromProject.conversion.qualityRunOptions);
  const auto reference =
      velto::test::runReferenceEngineBatch({velto::test::referenceArguments("hydraulics", inpExport),
                                            velto::test::referenceArguments("hydraulics", projectExport),
                                            velto::test::referenceArguments("quality", inpExport),
                                            velto::test::referenceArguments("quality", projectExport)});
  ASSERT_TRUE(reference.ok()) << reference.error;
  const velto::test::Json ourInp = velto::test::dumpHydraulics(inpExport);
  const velto::test::Json ourProject = velto::test::dumpHydraulics(projectExport);
  const auto& documents = reference.document->elements();
  ASSERT_EQ(documents.size(), 4u);
  const auto inpRun = velto::test::compareDumps(documents.at(0), ourInp);
  EXPECT_TRUE(inpRun.agrees()) << "INP import: " << inpRun.report();
  const auto projectRun = velto::test::compareDumps(documents.at(1), ourProject);
  EXPECT_TRUE(projectRun.agrees()) << "epanet-js import: " << projectRun.report();
  // Each export's analysis (chemical, water age or source trace, by seed) as the file sets it.
  const auto inpQuality = velto::test::compareDumps(documents.at(2), velto::test::dumpQuality(inpExport));
  EXPECT_TRUE(inpQuality.agrees()) << "INP import quality: " << inpQuality.report();
  const auto projectQuality =
      velto::test::compareDumps(documents.at(3), velto::test::dumpQuality(projectExport));
  EXPECT_TRUE(projectQuality.agrees()) << "epanet-js import quality: " << projectQuality.report();

  // The INP import takes power in hp with the engine's rounded factor and reads levels through its
  // own unit chain, so a tank event of one export may fall a second from the other's.
  velto::test::CompareOptions acrossOptions;
  acrossOptions.stepTimesMayDiffer = true;
  const auto across = velto::test::compareDumps(documents.at(0), ourProject, acrossOptions);
  // A flow control valve's setting goes through the engine's rounded litres per cubic foot in the
  // INP import (3.59996 m3/h for 1 L/s), beyond the static tolerance of a setting.
  if (description.valveType != 2) {
    EXPECT_TRUE(across.agrees()) << "epanet-js import against the INP import: " << across.report();
  }
}

INSTANTIATE_TEST_SUITE_P(Seeded, EpanetJsDifferentialTest,
                         testing::ValuesIn(velto::test::differentialSeeds(12)));

}  // namespace
