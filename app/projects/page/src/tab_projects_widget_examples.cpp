// The page's demonstration data and built-in examples: the demonstration catalogue seeded at
// construction, the "Browse examples…" button and the preview projects made from an example.
// Nothing here contacts a database.

#include "velto/app/gui_configuration.h"
#include "velto/app/projects/example_library_dialog.h"
#include "velto/app/projects/tab_projects_widget.h"

#include <QCoreApplication>
#include <QPushButton>

namespace velto::app {

void ProjectsWidget::seedPreview() {
  seedDemonstrationCatalogue(previews, previewTranslationSources);
}

QPushButton* ProjectsWidget::buildExamplesButton(QWidget* parent) {
  if (!guiConfiguration().examplesBuiltinEnable)
    return nullptr;
  // The tool tip keeps the language it was made in; the text follows language changes.
  QPushButton* button = compactButton(
      QCoreApplication::translate("ProjectsWidget", "Browse examples…"),
      QCoreApplication::translate("ProjectsWidget", "Open a bundled network or prepare a project from it"),
      parent);
  button->setObjectName(QStringLiteral("projectsBrowseExamplesButton"));
  button->setMinimumWidth(0);
  button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  connect(button, &QPushButton::clicked, this, &ProjectsWidget::browseExamples);
  return button;
}

void ProjectsWidget::browseExamples() {
  const ExampleLibraryChoice choice = browseExampleLibrary(this, guiConfiguration().examplesBuiltinEnable,
                                                           builtinExampleRevisions(), profiles);
  if (choice.action == ExampleLibraryDialog::Action::Open)
    emit builtinExampleRequested(choice.example.resourcePath, choice.example.fileName);
  else if (choice.action == ExampleLibraryDialog::Action::Create)
    createProjectFromExample(choice.example);
}

void ProjectsWidget::createProjectFromExample(const velto::app::BuiltinExampleRevision& example) {
  const std::optional<ProjectPreviewData> project =
      createExamplePreviewProject(this, example, profiles, currentDatabaseKey, previews);
  if (!project)
    return;
  previews.append(*project);
  populateProjectTree();
  select(Project, project->key);
}

}  // namespace velto::app
