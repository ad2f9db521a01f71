// Feeds arbitrary bytes to the readers of the INP source text: pump speeds, demand junctions,
// labels and backdrop, [REPORT], [CONTROLS] and [REACTIONS]. Each returns a status; none crashes.
#include "epanet_project.h"

#include <cstdint>
#include <cstdlib>

#include "epanet_inp_geometry_importer.h"
#include "epanet_inp_import_support.h"

using namespace velto::simulation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InpSourceText source{QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                             {}};
  QHash<QString, double> speeds;
  readSourcePumpSpeeds(source, speeds);
  for (const double speed : speeds) {
    if (!(speed >= 0.0)) {
      std::abort();  // speeds are finite and not negative
    }
  }
  QSet<QString> junctions;
  readSourceDemandJunctions(source, junctions);
  EpanetResultImport result;
  SourceMapMetadata metadata;
  parseSourceMapMetadata(source, result, metadata);
  EpanetProject project;
  if (!project.create().success) {
    std::abort();
  }
  importEpanetInpReport(project, source, result, EpanetInpSourceUnits{});
  importSimpleControls(project, result.network, ImportReferences{}, source);
  importQualityReactions(project, source, result.network, 0.001, 1);
  return 0;
}
