#pragma once

// The three kinds of block the Projects page's inspector dock is assembled from (a command
// panel, an overview form and a relations list), the stack that shows one command panel at a
// time, and the relation lists of databases, projects, branches and revisions. Plain widgets
// without signals of their own: the page connects to the buttons and lists they expose.
//
// Every relation row keeps its target in Qt::UserRole as "p:" + project key, "b:" + branch key
// or "r:" + revision id, and its display data in the next two roles, so that the row text can
// be rebuilt in another language without the page's records.

#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace velto::app {

struct ProjectPreviewBranch;
struct ProjectPreviewData;
struct ProjectPreviewRevision;

// Role of a relation row's target key, and of its two display values.
inline constexpr int kRelationKeyRole = Qt::UserRole;
inline constexpr int kRelationNameRole = Qt::UserRole + 1;
inline constexpr int kRelationHeadRole = Qt::UserRole + 2;

// `text` with each UUID and SHA-256 digest in it embedded left to right when `direction` is right
// to left, so that a right-to-left line shows an identifier whole, in its own order (the digits
// that start one would otherwise move to its far end).
QString identifiersInReadingOrder(const QString& text, Qt::LayoutDirection direction);

// A row of command buttons; every panel also holds the hidden Create and Cancel pair that the
// page shows while a creation form is open.
class ProjectsInspectorPanel : public QWidget {
public:
  explicit ProjectsInspectorPanel(QWidget* parent = nullptr);
  ~ProjectsInspectorPanel() override;

  // Adds a command just left of the row's stretch: the row reads "Create", the commands in the
  // order they were added, the stretch, "Cancel".
  QPushButton* addButton(const QString& text, const QString& objectName, const QString& toolTip);

  QPushButton* cancelButton = nullptr;
  QPushButton* createButton = nullptr;
  QVBoxLayout* panelLayout = nullptr;
  QHBoxLayout* buttonRow = nullptr;
};

// The name, tags and description form of one kind of object, with its identity text and a note
// about preview data. `kind` is one of "Database", "Project", "Branch", "Revision", "Network".
class ProjectsInspectorOverview : public QWidget {
public:
  ProjectsInspectorOverview(const QString& kind, QWidget* parent = nullptr);
  ~ProjectsInspectorOverview() override;

  // Fills the form without emitting any editor signal, so filling is never taken for an edit.
  void present(const QString& name, const QStringList& tags, const QString& description,
               const QString& metadata, bool editable, bool formVisible);

  QWidget* formHost = nullptr;
  QLineEdit* nameEdit = nullptr;
  QLineEdit* tagsEdit = nullptr;
  QTextEdit* descriptionEdit = nullptr;
  QLabel* metadataLabel = nullptr;
  QLabel* previewNote = nullptr;

protected:
  QFormLayout* form() const;
  QVBoxLayout* outerLayout() const;
  // The label of the form row that holds `field`; nothing when the field has no row.
  void setRowLabel(QWidget* field, const QString& text);
  // Takes the trailing stretch that the constructor ends the outer layout with.
  void removeTrailingStretch();
};

// One list of related objects whose rows navigate to them.
class ProjectsInspectorRelations : public QWidget {
public:
  ProjectsInspectorRelations(const QString& objectName, QWidget* parent = nullptr);
  ~ProjectsInspectorRelations() override;

  QListWidget* relationList = nullptr;
};

// Shows one command panel and takes that panel's size, not the tallest one's.
class ProjectsInspectorActionStack : public QStackedWidget {
public:
  using QStackedWidget::QStackedWidget;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

// A database's projects, with a Create project button below the list.
class DatabaseInspectorRelations : public ProjectsInspectorRelations {
public:
  explicit DatabaseInspectorRelations(QWidget* parent = nullptr);
  // One row per project of `sourceId`, in the page's project order.
  void populate(const QList<ProjectPreviewData>& projects, const QString& sourceId);

  QPushButton* createProjectButton = nullptr;
};

// A project's branches with their HEAD state, with a Create branch button below the list.
class ProjectInspectorRelations : public ProjectsInspectorRelations {
public:
  explicit ProjectInspectorRelations(QWidget* parent = nullptr);
  // One row per branch of the project (none without one).
  void populate(const ProjectPreviewData* project);
  // The button's texts and every row again, in the current language.
  void refreshLanguage();
  // "<name>  ·  HEAD <short head>" or "<name>  ·  No commits yet", from the row's roles.
  static void translateRow(QListWidgetItem* row);

  QPushButton* createBranchButton = nullptr;
};

// The revisions a branch's HEAD reaches through parent links, in the project's revision order.
class BranchInspectorRelations : public ProjectsInspectorRelations {
public:
  explicit BranchInspectorRelations(QWidget* parent = nullptr);
  void populate(const ProjectPreviewData* project, const ProjectPreviewBranch* branch);
  void refreshLanguage();
};

// A revision's parents, then the branches whose HEAD it is.
class RevisionInspectorRelations : public ProjectsInspectorRelations {
public:
  explicit RevisionInspectorRelations(QWidget* parent = nullptr);
  void populate(const ProjectPreviewData* project, const ProjectPreviewRevision* revision);
  void refreshLanguage();
};

}  // namespace velto::app
