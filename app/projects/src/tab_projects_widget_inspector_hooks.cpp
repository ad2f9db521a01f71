// Where the inspector's creation forms, connection editor, edits and deletions join the dock.
// Each is called by the inspector at its point; the parts that fill them are added beside.

#include "velto/app/projects/tab_projects_widget.h"

namespace velto::app {

// Fills and shows the open creation form on the creation page (`creationMode` 1 or 2).
void ProjectsWidget::presentCreationForms() {
  // Intentionally empty until the creation forms join the page.
}

// The open form's error line is empty; until the forms exist no creation is confirmable.
bool ProjectsWidget::creationFormValid() const {
  return false;
}

// Fills the connection editor for a database or a new connection and refreshes its fields.
void ProjectsWidget::presentConnectionEditor() {
  // Intentionally empty until the connection editor joins the page.
}

// Connects the creation buttons, the editors' edits, the deletions and the network commands.
void ProjectsWidget::connectInspectorCommands() {
  // Intentionally empty until those commands join the page.
}

// The network block's delete for an unborn HEAD (the branch) and a revision (later history).
void ProjectsWidget::deleteFromNetworkOverview() {
  // Intentionally empty until the deletions join the page.
}

}  // namespace velto::app
