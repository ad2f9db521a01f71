// Feeds arbitrary bytes to the readers of the INP source text: pump speeds, demand junctions,
// labels and backdrop, [REPORT], [CONTROLS] and [REACTIONS]. Each returns a status; none crashes.
#include "epanet_project.h"

#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"

#include "epanet_inp_geometry_importer.h"
#include "epanet_inp_import_support.h"

using namespace velto::simulation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = velto::fuzz::writeFuzzInput(data, size);
  QHash<QString, double> speeds;
  readSourcePumpSpeeds(path, speeds);
  for (const double speed : speeds) {
    if (!(speed >= 0.0)) {
      std::abort();  // speeds are finite and not negative
    }
  }
  QSet<QString> junctions;
  readSourceDemandJunctions(path, junctions);
  EpanetResultImport result;
  SourceMapMetadata metadata;
  parseSourceMapMetadata(path, result, metadata);
  EpanetProject project;
  if (!project.create().success) {
    std::abort();
  }
  importEpanetInpReport(project, path, result, EpanetInpSourceUnits{});
  importSimpleControls(project, result.network, ImportReferences{}, path);
  importQualityReactions(project, path, result.network, 0.001, 1);
  return 0;
}
