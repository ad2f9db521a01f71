// Feeds arbitrary bytes to the whole INP import. Whatever the file holds, the import returns a
// status and never crashes; a successful import's network can be written out again.
#include <velto/simulation/epanet_inp_import.h>
#include <velto/simulation/epanet_runner.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = velto::fuzz::writeFuzzInput(data, size);
  const velto::simulation::EpanetRunner runner;
  const velto::simulation::EpanetResultImport result = runner.importInp(path);
  if (!result.status.success && result.complete) {
    std::abort();  // a failed import is never complete
  }
  if (result.status.success && size < 4096) {
    velto::simulation::EpanetRunRequest request;
    request.network = result.network;
    request.quality_runs = result.quality_runs;
    runner.retrieveInp(request);
  }
  return 0;
}
