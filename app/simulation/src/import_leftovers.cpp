#include <velto/app/import_leftovers.h>

#include <velto/epanet_js/epanet_js_project_reader.h>
#include <velto/simulation/temporary_folder.h>

namespace velto::app {

// The folder the reads make their copies in, the one they name: nothing is looked at elsewhere.
void removeImportLeftovers() {
  const velto::simulation::TemporaryFolder temporary = velto::simulation::temporaryFolder();
  if (temporary.refusal.isEmpty()) {
    velto::epanet_js::EpanetJsProjectReader::removeLeftoverCopies(temporary.path);
  }
}

}  // namespace velto::app
