#include <velto/app/import_leftovers.h>

#include <velto/epanet_js/epanet_js_project_reader.h>

#include <QDir>

namespace velto::app {

void removeImportLeftovers() {
  velto::epanet_js::EpanetJsProjectReader::removeLeftoverCopies(QDir::tempPath());
}

}  // namespace velto::app
