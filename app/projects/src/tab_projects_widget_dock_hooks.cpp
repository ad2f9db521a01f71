// Where the inspector's creation forms, connection editor, edits and deletions join the dock.
// Each is called by the inspector at its point; the parts that fill them are added beside.

#include "velto/app/projects/tab_projects_widget.h"

namespace velto::app {

// Connects the creation buttons, the editors' edits, the deletions and the network commands.
void ProjectsWidget::connectInspectorCommands() {
  connectCreationCommands();
  connectDeletionCommands();
}

}  // namespace velto::app
