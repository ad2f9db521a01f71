#pragma once

// The inspector's creation forms of the Projects page: a new project in the current database and
// a new branch of the current project. They collect and check input only; the page reads their
// widgets, revalidates after every edit and performs the creation. A form is valid exactly when
// its error line is empty. GUI thread only.

#include "velto/app/projects_client/project_creation_checks.h"
#include "velto/app/projects_client/project_preview_data.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QTextEdit;

namespace velto::app {

// The common part: a "Name" field, a summary of what will be created and one error line.
class ProjectsInspectorCreationForm : public QWidget {
public:
  ProjectsInspectorCreationForm(const QString& objectName, QWidget* parent);
  ~ProjectsInspectorCreationForm() override;
  ProjectsInspectorCreationForm(const ProjectsInspectorCreationForm&) = delete;
  ProjectsInspectorCreationForm& operator=(const ProjectsInspectorCreationForm&) = delete;

  QLineEdit* nameEdit = nullptr;
  QLabel* summaryLabel = nullptr;
  QLabel* errorLabel = nullptr;
  QFormLayout* formLayout = nullptr;

protected:
  void present(const CreationCheck& check);
};

class ProjectInspectorCreationForm : public ProjectsInspectorCreationForm {
public:
  explicit ProjectInspectorCreationForm(QWidget* parent);

  // `projects` is the page's whole list, `sourceId` the database the form was opened for.
  void validate(const QList<ProjectPreviewData>& projects, const QString& sourceId);
};

class BranchInspectorCreationForm : public ProjectsInspectorCreationForm {
public:
  // User data of the "Start from" items besides the source key in Qt::UserRole.
  enum SourceRole : int { BranchNameRole = Qt::UserRole + 1, BranchHeadRole = Qt::UserRole + 2 };

  explicit BranchInspectorCreationForm(QWidget* parent);
  ~BranchInspectorCreationForm() override;

  // Resets the form for a new branch of `project`. `sourceKey`: "branch:" + branch key,
  // "revision:" + revision id, or empty for an unborn branch (the choice is then hidden).
  void begin(const ProjectPreviewData& project, const QString& sourceKey);
  // `project` is the page's current project (may be null), `projectKey` the one the form was
  // opened for.
  void validate(const ProjectPreviewData* project, const QString& projectKey,
                RevisionBranchResolver resolver);
  // The source key of the chosen "Start from" item; empty when there is none.
  QString currentSourceKey() const;

  QComboBox* sourceCombo = nullptr;
  QLineEdit* tagsEdit = nullptr;
  QTextEdit* descriptionEdit = nullptr;
  bool implicitSource = false;

private:
  void retranslate();
};

// The text of a "Start from" item from its user data: "%1 · HEAD %2", "%1 · No commits yet",
// "Revision %1" or "Initial empty revision", translated in the context "ProjectsWidget".
QString creationSourceItemText(const QString& sourceKey, const QString& branchName,
                               const QString& headRevisionId);

}  // namespace velto::app
