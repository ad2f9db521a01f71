/*
 * Builds two modal dialogs and the two functions that run them. In the library dialog a list row
 * carries just the example's resource path, which is looked up in the dialog's own copy of the
 * examples while it is open and in the caller's list after it has closed. In the creation dialog
 * one check runs again on changes to the project name, branch or destination, and the enabled
 * state of the confirm button is its stored result, which also decides whether a project is handed
 * out. Both functions read the result after exec() returns, while the dialog still lives on the
 * stack. Adding the returned project to a list is left to the caller.
 */
#include "velto/app/projects/example_library_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto::app {
namespace {

// For texts that arrive in a variable: the caller marks the literal with QT_TRANSLATE_NOOP so that
// the translation tools find it, and the lookup happens here, in the same context.
QString pageText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

QPushButton* libraryButton(const QString& text, const QString& toolTip, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setToolTip(toolTip);
  button->setMinimumHeight(28);
  return button;
}

// A changed copy of the label's font is set back, because font() gives read-only access.
// extraPoints is relative to the label's own size: with 2, a 9 point font becomes 11 point, and
// with 0 the size is not touched.
QLabel* boldLabel(const QString& text, QWidget* parent, int extraPoints = 0) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  if (extraPoints != 0)
    font.setPointSize(font.pointSize() + extraPoints);
  label->setFont(font);
  return label;
}

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// The result points into the list passed in, so it holds only while that list lives unchanged;
// never pass a temporary. The first entry with the path wins, and null means there is none.
const velto::app::BuiltinExampleRevision* exampleAt(const QList<velto::app::BuiltinExampleRevision>& examples,
                                                    const QString& resourcePath) {
  for (const velto::app::BuiltinExampleRevision& example : examples)
    if (example.resourcePath == resourcePath)
      return &example;
  return nullptr;
}

// Names compete only within one database and without regard to case: "Net1" blocks "net1" under
// the same key but not under another. The name is compared as given, so the caller trims it first.
bool nameTaken(const QList<ProjectPreviewData>& previews, const QString& databaseKey, const QString& name) {
  for (const ProjectPreviewData& project : previews)
    if (project.sourceKey == databaseKey && project.name.compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

}  // namespace

// Uses the same key test that fills the destination box of the creation dialog, so true here means
// that box gets at least one entry.
bool hasPreviewDatabase(const QList<ProjectServerProfile>& profiles) {
  for (const ProjectServerProfile& profile : profiles)
    if (isPreviewDatabaseKey(profile.repositoryId))
      return true;
  return false;
}

// The examples parameter is moved into examples_ before the body runs, so the body must read the
// member.
ExampleLibraryDialog::ExampleLibraryDialog(QList<velto::app::BuiltinExampleRevision> examples,
                                           bool offerPreviewProjects, QWidget* parent)
    : QDialog(parent), examples_(std::move(examples)) {
  setObjectName(QStringLiteral("projectsExampleLibraryDialog"));
  setWindowTitle(QCoreApplication::translate("ProjectsWidget", "Example Library"));
  setModal(true);
  resize(720, 435);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      boldLabel(QCoreApplication::translate("ProjectsWidget", "Built-in network templates"), this, 2));
  layout->addWidget(wrappedLabel(
      QCoreApplication::translate("ProjectsWidget",
                                  "Open an example network in the editor, or create an isolated in-memory "
                                  "demonstration."),
      this));

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("exampleLibraryFilter"));
  filter_->setPlaceholderText(QCoreApplication::translate("ProjectsWidget", "Find a network…"));
  left->addWidget(filter_);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("exampleLibraryList"));
  left->addWidget(list_, 1);
  // Stretch factors, not widths: the list takes about two fifths of the width and the details
  // about three fifths.
  columns->addLayout(left, 2);

  auto* right = new QVBoxLayout;
  name_ = boldLabel(QString(), this);
  name_->setObjectName(QStringLiteral("exampleLibraryName"));
  right->addWidget(name_);
  description_ = wrappedLabel(QString(), this);
  description_->setObjectName(QStringLiteral("exampleLibraryDescription"));
  description_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  right->addWidget(description_);
  right->addWidget(wrappedLabel(
      QCoreApplication::translate("ProjectsWidget", "Source: Bundled EPANET model (read-only template)"),
      this));
  right->addStretch();
  columns->addLayout(right, 3);
  layout->addLayout(columns, 1);

  QLabel* notice =
      wrappedLabel(QCoreApplication::translate("ProjectsWidget",
                                               "Creating a project is a GUI preview only: no database "
                                               "is contacted and no network is stored."),
                   this);
  notice->setObjectName(QStringLiteral("exampleLibraryPreviewNotice"));
  layout->addWidget(notice);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* close = libraryButton(QCoreApplication::translate("ProjectsWidget", "Close"), QString(), this);
  buttons->addWidget(close);
  openButton_ =
      libraryButton(QCoreApplication::translate("ProjectsWidget", "Open in editor"),
                    QCoreApplication::translate("ProjectsWidget",
                                                "Load this EPANET example into the current working model"),
                    this);
  openButton_->setObjectName(QStringLiteral("exampleLibraryOpenButton"));
  buttons->addWidget(openButton_);
  createButton_ = libraryButton(
      QCoreApplication::translate("ProjectsWidget", "Create preview project…"),
      QCoreApplication::translate("ProjectsWidget", "Choose a target server and prepare a project preview"),
      this);
  createButton_->setObjectName(QStringLiteral("exampleLibraryCreateButton"));
  // Hidden rather than left out, because showDetails() sets the enabled state of this button in
  // either case.
  createButton_->setVisible(offerPreviewProjects);
  buttons->addWidget(createButton_);
  layout->addLayout(buttons);

  for (const velto::app::BuiltinExampleRevision& example : examples_) {
    auto* item = new QListWidgetItem(example.title, list_);
    item->setData(Qt::UserRole, example.resourcePath);
    item->setToolTip(example.description);
  }

  // Connected once the labels and buttons exist, since showDetails() writes to them without a null
  // check.
  connect(list_, &QListWidget::currentItemChanged, this, [this] { showDetails(); });
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) { filter(text); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(openButton_, &QPushButton::clicked, this, [this] { choose(Action::Open); });
  // Double-clicking goes through the button's own click(), which does nothing while the button is
  // disabled, so both ways of opening obey the same condition.
  connect(list_, &QListWidget::itemDoubleClicked, openButton_, &QPushButton::click);
  connect(createButton_, &QPushButton::clicked, this, [this] { choose(Action::Create); });

  if (list_->count() > 0)
    list_->setCurrentRow(0);
  // Needed for an empty list: no current item changes then, no signal comes, and the two action
  // buttons would stay enabled.
  showDetails();
}

// Returns a copy, so the result does not depend on the list row or on examples_ afterwards. It is
// empty when no row is current or no example has the row's path.
std::optional<velto::app::BuiltinExampleRevision> ExampleLibraryDialog::currentExample() const {
  const QListWidgetItem* item = list_->currentItem();
  if (!item)
    return std::nullopt;
  const velto::app::BuiltinExampleRevision* example =
      exampleAt(examples_, item->data(Qt::UserRole).toString());
  return example ? std::optional(*example) : std::nullopt;
}

void ExampleLibraryDialog::showDetails() {
  const std::optional<velto::app::BuiltinExampleRevision> example = currentExample();
  name_->setText(example ? example->title : QString());
  description_->setText(example ? example->description : QString());
  openButton_->setEnabled(example.has_value());
  createButton_->setEnabled(example.has_value());
}

// Matches titles only, not descriptions; an empty text matches every row and so shows the whole
// list again. A current row that still matches stays current. With "Net1", "Net2" and "Net3" and
// row 0 current, typing "3" hides rows 0 and 1, firstVisible becomes 2 and row 2 is selected.
// Typing "3x" leaves firstVisible at -1, and clearing the text then selects row 0.
void ExampleLibraryDialog::filter(const QString& text) {
  int firstVisible = -1;
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    const bool hidden = !item->text().contains(text, Qt::CaseInsensitive);
    item->setHidden(hidden);
    if (!hidden && firstVisible < 0)
      firstVisible = row;
  }
  const QListWidgetItem* current = list_->currentItem();
  if (!current || current->isHidden()) {
    // No row at all when everything is hidden, so that both actions disable.
    list_->setCurrentRow(firstVisible);
    showDetails();
  }
}

// Action and example are set together and before accept() ends the dialog, so a dialog that was
// closed or cancelled still reports None and no example. Without a current example the dialog
// simply stays open.
void ExampleLibraryDialog::choose(Action action) {
  std::optional<velto::app::BuiltinExampleRevision> example = currentExample();
  if (!example)
    return;
  action_ = action;
  chosen_ = std::move(example);
  accept();
}

// Both example and previews are moved from before the body runs; the texts below must come from
// example_.
ExampleCreateProjectDialog::ExampleCreateProjectDialog(velto::app::BuiltinExampleRevision example,
                                                       const QList<ProjectServerProfile>& profiles,
                                                       const QString& selectedDatabaseKey,
                                                       QList<ProjectPreviewData> previews, QWidget* parent)
    : QDialog(parent), example_(std::move(example)), previews_(std::move(previews)) {
  setObjectName(QStringLiteral("exampleCreateProjectDialog"));
  setWindowTitle(
      QCoreApplication::translate("ProjectsWidget", "Create project from %1 (preview)").arg(example_.title));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setRowWrapPolicy(QFormLayout::WrapAllRows);

  server_ = new QComboBox(this);
  server_->setObjectName(QStringLiteral("exampleCreateServer"));
  // The box shows the profile's name but carries its repositoryId, which the name check compares
  // and which becomes the new project's sourceKey.
  for (const ProjectServerProfile& profile : profiles)
    if (isPreviewDatabaseKey(profile.repositoryId))
      server_->addItem(profile.name, profile.repositoryId);
  // findData() gives -1 when the selected database is not one of the entries, for instance an
  // ordinary server; the first entry then stays current.
  if (const int selected = server_->findData(selectedDatabaseKey); selected >= 0)
    server_->setCurrentIndex(selected);
  form->addRow(QCoreApplication::translate("ProjectsWidget", "Destination database"), server_);

  const auto field = [this, form](const char* label, const char* objectName, const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(QString::fromLatin1(objectName));
    form->addRow(pageText(label), edit);
    return edit;
  };
  projectName_ =
      field(QT_TRANSLATE_NOOP("ProjectsWidget", "Project name"), "exampleCreateProjectName", example_.title);
  branchName_ = field(QT_TRANSLATE_NOOP("ProjectsWidget", "Initial branch"), "exampleCreateBranchName",
                      QStringLiteral("main"));
  tags_ = field(QT_TRANSLATE_NOOP("ProjectsWidget", "Tags"), "exampleCreateTags", QStringLiteral("example"));
  description_ = field(QT_TRANSLATE_NOOP("ProjectsWidget", "Description"), "exampleCreateDescription",
                       QCoreApplication::translate("ProjectsWidget", "Based on %1").arg(example_.title));
  layout->addLayout(form);

  QLabel* notice =
      wrappedLabel(QCoreApplication::translate(
                       "ProjectsWidget",
                       "GUI PREVIEW ONLY — the server is not contacted. This creates a "
                       "project/branch/revision placeholder; the hydraulic network is not copied or saved."),
                   this);
  notice->setObjectName(QStringLiteral("exampleCreatePreviewNotice"));
  layout->addWidget(notice);

  // The button's accept role makes the box emit accepted(), so it needs no connection of its own.
  // The pointer is kept because validate() switches it.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  confirm_ = buttons->addButton(QCoreApplication::translate("ProjectsWidget", "Create preview project"),
                                QDialogButtonBox::AcceptRole);
  confirm_->setObjectName(QStringLiteral("exampleCreateConfirmButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Just the inputs that validate() reads are connected; tags and description may hold anything,
  // even nothing.
  connect(projectName_, &QLineEdit::textChanged, this, [this] { validate(); });
  connect(branchName_, &QLineEdit::textChanged, this, [this] { validate(); });
  connect(server_, &QComboBox::currentIndexChanged, this, [this] { validate(); });
  // The prefilled texts were set before the connections, so the first check is made by hand. It
  // matters when the example's title is already taken: the dialog then opens with the confirm
  // button disabled.
  validate();
}

// Works on trimmed text, as previewProject() does, so " Net1 " counts as "Net1" and spaces alone
// count as empty. The tooltip explains a taken name only; an empty name or branch disables the
// button without one.
void ExampleCreateProjectDialog::validate() {
  const QString name = projectName_->text().trimmed();
  const bool taken = nameTaken(previews_, server_->currentData().toString(), name);
  confirm_->setEnabled(!name.isEmpty() && !branchName_->text().trimmed().isEmpty() && !taken);
  confirm_->setToolTip(
      taken ? QCoreApplication::translate("ProjectsWidget",
                                          "A project with this name already exists on the selected "
                                          "server")
            : QString());
}

// The enabled state does not depend on visibility, so the answer still holds after exec() has
// hidden the dialog.
bool ExampleCreateProjectDialog::canCreate() const {
  return confirm_->isEnabled();
}

// Built from the inside out: the branch takes its name and head id from the revision, so the
// revision comes first and both are moved into the project last. With "main" entered, revision and
// branch are both named for "main", and headRevisionId equals the revision's id.
std::optional<ProjectPreviewData> ExampleCreateProjectDialog::previewProject() const {
  if (!canCreate())
    return std::nullopt;
  ProjectPreviewRevision revision;
  revision.id = makeId(QStringLiteral("r-"));
  revision.label = QCoreApplication::translate("ProjectsWidget", "Initial import (preview)");
  revision.summary =
      QCoreApplication::translate("ProjectsWidget", "Planned import from %1. No network data is stored.")
          .arg(example_.title);
  revision.branchName = branchName_->text().trimmed();
  // Fixed marks on the revision; what the user types under Tags goes to the project alone.
  revision.tags = {QStringLiteral("preview"), QStringLiteral("example")};

  ProjectPreviewBranch branch;
  branch.key = makeId(QStringLiteral("b-"));
  branch.name = revision.branchName;
  branch.description =
      QCoreApplication::translate("ProjectsWidget", "Preview branch for %1").arg(example_.title);
  branch.headRevisionId = revision.id;

  ProjectPreviewData project;
  project.key = makeId(QStringLiteral("p-"));
  project.sourceKey = server_->currentData().toString();
  project.name = projectName_->text().trimmed();
  project.description = description_->text().trimmed();
  project.exampleSource = example_.resourcePath;
  project.tags = parseTags(tags_->text());
  project.branches.append(std::move(branch));
  project.revisions.append(std::move(revision));
  return project;
}

ExampleLibraryChoice browseExampleLibrary(QWidget* parent, bool examplesEnabled,
                                          const QList<velto::app::BuiltinExampleRevision>& examples,
                                          const QList<ProjectServerProfile>& profiles) {
  if (!examplesEnabled)
    return {};
  ExampleLibraryDialog dialog(examples, hasPreviewDatabase(profiles), parent);
  // The return value is not needed: chosenExample() is filled only by choose(), so closing the
  // dialog leads to the empty result below.
  dialog.exec();
  const std::optional<velto::app::BuiltinExampleRevision> example = dialog.chosenExample();
  if (!example)
    return {};
  // Looked up again by its key: the list is the caller's, the dialog held a copy.
  const velto::app::BuiltinExampleRevision* current = exampleAt(examples, example->resourcePath);
  if (!current)
    return {};
  // The example is copied into the result, so the caller may change its list afterwards.
  return {dialog.chosenAction(), *current};
}

std::optional<ProjectPreviewData> createExamplePreviewProject(
    QWidget* parent, const velto::app::BuiltinExampleRevision& example,
    const QList<ProjectServerProfile>& profiles, const QString& selectedDatabaseKey,
    const QList<ProjectPreviewData>& previews) {
  // Checked before the dialog is built, since its destination box would otherwise have no entry
  // and the project no database key.
  if (!hasPreviewDatabase(profiles)) {
    QMessageBox::information(
        parent, QCoreApplication::translate("ProjectsWidget", "No preview database"),
        QCoreApplication::translate("ProjectsWidget",
                                    "Creating an in-memory example project is only available "
                                    "in the demonstration profile."),
        QMessageBox::Ok);
    return std::nullopt;
  }
  ExampleCreateProjectDialog dialog(example, profiles, selectedDatabaseKey, previews, parent);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  // Must be read before the dialog goes out of scope, because the project is assembled from its
  // input fields.
  return dialog.previewProject();
}

}  // namespace velto::app
