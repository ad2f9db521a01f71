#pragma once

// The Projects page's example library: the "Example Library" dialog over the built-in example
// networks, and the dialog that makes an in-memory preview project from one of them. Neither
// contacts a database or stores network data. Texts are translated in the context
// "ProjectsWidget".

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

#include "velto/app/builtin_example_revisions.h"
#include "velto/app/projects_client/project_preview_data.h"
#include "velto/app/projects_client/project_server_profile.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velto::app {

// Whether some profile is one of the in-memory demonstration databases.
bool hasPreviewDatabase(const QList<ProjectServerProfile>& profiles);

class ExampleLibraryDialog : public QDialog {
  Q_OBJECT

public:
  enum class Action { None, Open, Create };

  // offerPreviewProjects shows "Create preview project…" (a demonstration database exists).
  ExampleLibraryDialog(QList<velto::app::BuiltinExampleRevision> examples, bool offerPreviewProjects,
                       QWidget* parent = nullptr);

  Action chosenAction() const { return action_; }
  // The example the chosen action applies to; empty without an action.
  std::optional<velto::app::BuiltinExampleRevision> chosenExample() const { return chosen_; }

private:
  std::optional<velto::app::BuiltinExampleRevision> currentExample() const;
  void showDetails();
  void filter(const QString& text);
  void choose(Action action);

  QList<velto::app::BuiltinExampleRevision> examples_;
  QLineEdit* filter_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* description_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* createButton_ = nullptr;
  Action action_ = Action::None;
  std::optional<velto::app::BuiltinExampleRevision> chosen_;
};

class ExampleCreateProjectDialog : public QDialog {
  Q_OBJECT

public:
  // profiles: the page's connection profiles (the demonstration ones become destinations);
  // selectedDatabaseKey preselects a destination; previews is read for taken project names.
  ExampleCreateProjectDialog(velto::app::BuiltinExampleRevision example,
                             const QList<ProjectServerProfile>& profiles, const QString& selectedDatabaseKey,
                             QList<ProjectPreviewData> previews, QWidget* parent = nullptr);

  bool canCreate() const;
  // The preview project the fields describe, fresh keys each call; empty while !canCreate().
  std::optional<ProjectPreviewData> previewProject() const;

private:
  void validate();

  velto::app::BuiltinExampleRevision example_;
  QList<ProjectPreviewData> previews_;
  QComboBox* server_ = nullptr;
  QLineEdit* projectName_ = nullptr;
  QLineEdit* branchName_ = nullptr;
  QLineEdit* tags_ = nullptr;
  QLineEdit* description_ = nullptr;
  QPushButton* confirm_ = nullptr;
};

struct ExampleLibraryChoice {
  ExampleLibraryDialog::Action action = ExampleLibraryDialog::Action::None;
  velto::app::BuiltinExampleRevision example;
};

// Runs the Example Library modally. With the built-in examples switched off nothing is shown
// and the action is None.
ExampleLibraryChoice browseExampleLibrary(QWidget* parent, bool examplesEnabled,
                                          const QList<velto::app::BuiltinExampleRevision>& examples,
                                          const QList<ProjectServerProfile>& profiles);

// Runs the creation dialog modally; the preview project to add when it was confirmed. Without a
// demonstration database it says so in an information box and returns nothing.
std::optional<ProjectPreviewData> createExamplePreviewProject(
    QWidget* parent, const velto::app::BuiltinExampleRevision& example,
    const QList<ProjectServerProfile>& profiles, const QString& selectedDatabaseKey,
    const QList<ProjectPreviewData>& previews);

}  // namespace velto::app
