/*
 * Tests the example library dialog and the dialog that plans a preview project from an example,
 * through their widgets and through the blocking functions that run them. The fixtures build a
 * dialog without showing it and act on its widgets, which are found by object name. The run tests
 * first arm a timer for the next modal window and then call the function, which returns once the
 * timer's action has closed that window. Both groups pick sample examples and server profiles by
 * position, so reordering either list changes what is tested.
 */
#include <velto/app/projects/example_library_dialog.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velto::app {
namespace {

// The values are title, file name, resource path and description. KY4 is the one title without an
// "e", although its description has one, and the filter test relies on that.
QList<velto::app::BuiltinExampleRevision> sampleExamples() {
  return {
      {QStringLiteral("NET3"), QStringLiteral("NET3.INP"), QStringLiteral(":/ex/NET3.INP"),
       QStringLiteral("Network three.")},
      {QStringLiteral("KY4"), QStringLiteral("ky4.inp"), QStringLiteral(":/ex/ky4.inp"),
       QStringLiteral("Kentucky four.")},
      {QStringLiteral("Tutorial - Extended Period"), QStringLiteral("tutorial-eps.inp"),
       QStringLiteral(":/ex/tutorial-eps.inp"), QStringLiteral("Extended period.")},
      {QStringLiteral("Tutorial - Leakage"), QStringLiteral("tutorial-leakage.inp"),
       QStringLiteral(":/ex/tutorial-leakage.inp"), QStringLiteral("Leakage.")},
  };
}

ProjectServerProfile profile(const char* repositoryId, const char* name) {
  ProjectServerProfile p;
  p.repositoryId = QString::fromLatin1(repositoryId);
  p.name = QString::fromLatin1(name);
  return p;
}

// The create dialog offers just the last two as destinations. The first stands for an ordinary
// server, and a list holding it alone is how the tests express that there is no demonstration
// database.
QList<ProjectServerProfile> demonstrationProfiles() {
  return {profile("01890a5d-ac96-774b-bcce-b302099a8057", "Office"), profile("preview-local", "Demo local"),
          profile("preview-remote", "Demo remote")};
}

template <class T>
T* child(QWidget* parent, const char* name) {
  // findChild searches all levels below the parent. The check is EXPECT because ASSERT cannot be
  // used in a function that returns a value, so a missing widget is reported by name and null is
  // still returned.
  T* found = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Runs the action on the next modal widget once it is shown (the dialog under test runs its
// own event loop meanwhile).
QTimer* onNextModal(std::function<void(QWidget*)> action) {
  // Must be armed before the call that opens the dialog, since that call blocks. The application
  // owns the timer, so it survives the caller's scope and polls until a modal window appears.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before the action runs, so that an action which itself runs an event loop cannot
      // trigger it again. Deletion is deferred because this lambda belongs to the timer's
      // connection and is still executing.
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start(5);
  return timer;
}

class ExampleLibraryDialogTest : public ::testing::Test {
protected:
  QStringList visibleTitles() const {
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("exampleLibraryList"));
    QStringList titles;
    for (int row = 0; row < list->count(); ++row)
      if (!list->item(row)->isHidden())
        titles << list->item(row)->text();
    return titles;
  }

  // Members are initialised in declaration order, so the dialog has to stay above the pointers
  // looked up in it.
  ExampleLibraryDialog dialog{sampleExamples(), true};
  QListWidget* list = child<QListWidget>(&dialog, "exampleLibraryList");
  QLineEdit* filter = child<QLineEdit>(&dialog, "exampleLibraryFilter");
  QLabel* name = child<QLabel>(&dialog, "exampleLibraryName");
  QLabel* description = child<QLabel>(&dialog, "exampleLibraryDescription");
  QPushButton* open = child<QPushButton>(&dialog, "exampleLibraryOpenButton");
  QPushButton* create = child<QPushButton>(&dialog, "exampleLibraryCreateButton");
};

TEST_F(ExampleLibraryDialogTest, ListsExamplesAndShowsTheFirst) {
  EXPECT_EQ(dialog.objectName(), QStringLiteral("projectsExampleLibraryDialog"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Example Library"));
  EXPECT_EQ(filter->placeholderText(), QStringLiteral("Find a network…"));
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("KY4"));
  EXPECT_EQ(list->item(1)->data(Qt::UserRole).toString(), QStringLiteral(":/ex/ky4.inp"));
  EXPECT_EQ(list->item(1)->toolTip(), QStringLiteral("Kentucky four."));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(name->text(), QStringLiteral("NET3"));
  EXPECT_EQ(description->text(), QStringLiteral("Network three."));
  EXPECT_TRUE(open->isEnabled() && create->isEnabled());
  // isHidden() reports an explicit hide, so it works here although the dialog was never shown;
  // isVisible() would be false for every widget in it.
  EXPECT_FALSE(create->isHidden());

  list->setCurrentRow(3);
  EXPECT_EQ(name->text(), QStringLiteral("Tutorial - Leakage"));
  // Selecting a row only changes the details shown; an action is recorded when a row is
  // double-clicked or a button is pressed.
  EXPECT_EQ(dialog.chosenAction(), ExampleLibraryDialog::Action::None);

  ExampleLibraryDialog withoutPreview(sampleExamples(), false);
  EXPECT_TRUE(child<QPushButton>(&withoutPreview, "exampleLibraryCreateButton")->isHidden());
}

TEST_F(ExampleLibraryDialogTest, FilterHidesRowsAndMovesTheCurrentRow) {
  // The steps run on one dialog and each starts from the row the previous one left current, so
  // their order matters. "TUTORIAL" hides NET3 and moves to the first visible row, and "leak"
  // moves on to Leakage. "e" brings back two more rows but keeps Leakage, which is still visible.
  // After the step with no match, the empty filter starts again at NET3.
  const struct {
    const char* text;
    QStringList visible;
    const char* current;  // empty: no current row
  } steps[] = {
      {"TUTORIAL", {"Tutorial - Extended Period", "Tutorial - Leakage"}, "Tutorial - Extended Period"},
      {"leak", {"Tutorial - Leakage"}, "Tutorial - Leakage"},
      {"e", {"NET3", "Tutorial - Extended Period", "Tutorial - Leakage"}, "Tutorial - Leakage"},
      {"nothing like it", {}, ""},
      {"", {"NET3", "KY4", "Tutorial - Extended Period", "Tutorial - Leakage"}, "NET3"},
  };
  for (const auto& step : steps) {
    filter->setText(QString::fromUtf8(step.text));
    EXPECT_EQ(visibleTitles(), step.visible) << step.text;
    // With no match there is no current item, and the null string compares equal to the empty one
    // in the table. The same value then requires an empty name label and both buttons disabled.
    const QString current = list->currentItem() ? list->currentItem()->text() : QString();
    EXPECT_EQ(current, QString::fromLatin1(step.current)) << step.text;
    EXPECT_EQ(name->text(), current) << step.text;
    EXPECT_EQ(open->isEnabled(), !current.isEmpty()) << step.text;
    EXPECT_EQ(create->isEnabled(), !current.isEmpty()) << step.text;
  }
}

TEST_F(ExampleLibraryDialogTest, ActionsCloseTheDialogWithTheCurrentExample) {
  list->setCurrentRow(1);
  // Qt signals are public, so the double click is emitted directly, with no mouse event or visible
  // window.
  list->itemDoubleClicked(list->item(1));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.chosenAction(), ExampleLibraryDialog::Action::Open);
  ASSERT_TRUE(dialog.chosenExample().has_value());
  EXPECT_EQ(dialog.chosenExample()->fileName, QStringLiteral("ky4.inp"));

  // A second dialog is used because the first already holds the Open choice.
  ExampleLibraryDialog second(sampleExamples(), true);
  second.findChild<QListWidget*>(QStringLiteral("exampleLibraryList"))->setCurrentRow(2);
  child<QPushButton>(&second, "exampleLibraryCreateButton")->click();
  EXPECT_EQ(second.chosenAction(), ExampleLibraryDialog::Action::Create);
  EXPECT_EQ(second.chosenExample()->resourcePath, QStringLiteral(":/ex/tutorial-eps.inp"));
}

TEST(ExampleLibraryRunTest, SwitchedOffShowsNothing) {
  bool shown = false;
  // Should a dialog open after all, this closes it, so the test fails instead of blocking.
  QTimer* watch = onNextModal([&shown](QWidget* modal) {
    shown = true;
    modal->close();
  });
  const ExampleLibraryChoice choice =
      browseExampleLibrary(nullptr, false, sampleExamples(), demonstrationProfiles());
  QApplication::processEvents();
  EXPECT_EQ(choice.action, ExampleLibraryDialog::Action::None);
  EXPECT_FALSE(shown);
  // The action refers to the local variable above and the timer belongs to the application. Left
  // armed, it would fire on a later test's dialog and write to a variable that no longer exists.
  delete watch;  // still waiting: nothing modal came
}

TEST(ExampleLibraryRunTest, ModalRunReportsTheChoiceOrNothingWhenClosed) {
  onNextModal([](QWidget* modal) {
    modal->findChild<QListWidget*>(QStringLiteral("exampleLibraryList"))->setCurrentRow(3);
    modal->findChild<QPushButton*>(QStringLiteral("exampleLibraryOpenButton"))->click();
  });
  ExampleLibraryChoice choice =
      browseExampleLibrary(nullptr, true, sampleExamples(), demonstrationProfiles());
  EXPECT_EQ(choice.action, ExampleLibraryDialog::Action::Open);
  EXPECT_EQ(choice.example.fileName, QStringLiteral("tutorial-leakage.inp"));

  // Each watcher serves one modal window, so the second run needs its own.
  onNextModal([](QWidget* modal) {
    // Without a demonstration database the create button is absent.
    EXPECT_TRUE(modal->findChild<QPushButton*>(QStringLiteral("exampleLibraryCreateButton"))->isHidden());
    qobject_cast<QDialog*>(modal)->reject();
  });
  choice = browseExampleLibrary(nullptr, true, sampleExamples(), {demonstrationProfiles()[0]});
  EXPECT_EQ(choice.action, ExampleLibraryDialog::Action::None);
}

class ExampleCreateProjectDialogTest : public ::testing::Test {
protected:
  // The name is taken on preview-local only, which lets the validation test tell a clash on the
  // selected server from the same name on another.
  static QList<ProjectPreviewData> existing() {
    ProjectPreviewData taken;
    taken.key = QStringLiteral("preview-south");
    taken.sourceKey = QStringLiteral("preview-local");
    taken.name = QStringLiteral("Pump Station");
    return {taken};
  }

  velto::app::BuiltinExampleRevision example = sampleExamples()[1];
  // Preselects the second destination rather than the first, so a dialog that ignored the
  // requested key would be noticed.
  ExampleCreateProjectDialog dialog{example, demonstrationProfiles(), QStringLiteral("preview-remote"),
                                    existing()};
  QComboBox* server = child<QComboBox>(&dialog, "exampleCreateServer");
  QLineEdit* projectName = child<QLineEdit>(&dialog, "exampleCreateProjectName");
  QLineEdit* branchName = child<QLineEdit>(&dialog, "exampleCreateBranchName");
  QLineEdit* tags = child<QLineEdit>(&dialog, "exampleCreateTags");
  QLineEdit* description = child<QLineEdit>(&dialog, "exampleCreateDescription");
  QPushButton* confirm = child<QPushButton>(&dialog, "exampleCreateConfirmButton");
};

TEST_F(ExampleCreateProjectDialogTest, OffersDemonstrationDestinationsWithExampleDefaults) {
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create project from KY4 (preview)"));
  // Three profiles went in; Office is not a demonstration destination and is left out.
  ASSERT_EQ(server->count(), 2);
  EXPECT_EQ(server->itemText(0), QStringLiteral("Demo local"));
  EXPECT_EQ(server->currentData().toString(), QStringLiteral("preview-remote"));
  EXPECT_EQ(projectName->text(), QStringLiteral("KY4"));
  EXPECT_EQ(branchName->text(), QStringLiteral("main"));
  EXPECT_EQ(tags->text(), QStringLiteral("example"));
  EXPECT_EQ(description->text(), QStringLiteral("Based on KY4"));
  EXPECT_TRUE(confirm->isEnabled());
  EXPECT_EQ(confirm->text(), QStringLiteral("Create preview project"));
}

TEST_F(ExampleCreateProjectDialogTest, ValidationFollowsNamesAndDestination) {
  const QString takenTip = QStringLiteral("A project with this name already exists on the selected server");
  // Names are compared trimmed and without regard to case, so "  Pump Station " and "pump STATION"
  // both clash on preview-local. A blank project or branch name also blocks creation, but without
  // the tooltip, which is kept for a taken name.
  const struct {
    const char* destination;
    const char* name;
    const char* branch;
    bool enabled;
    bool taken;
  } cases[] = {
      {"preview-local", "pump STATION", "main", false, true},
      {"preview-local", "  Pump Station ", "main", false, true},
      {"preview-remote", "Pump Station", "main", true, false},  // taken elsewhere only
      {"preview-local", "Pump Station 2", "main", true, false},
      {"preview-local", "Pump Station 2", "   ", false, false},
      {"preview-local", "", "main", false, false},
      {"preview-local", " \t", "main", false, false},
  };
  for (const auto& c : cases) {
    server->setCurrentIndex(server->findData(QString::fromLatin1(c.destination)));
    projectName->setText(QString::fromLatin1(c.name));
    branchName->setText(QString::fromLatin1(c.branch));
    EXPECT_EQ(confirm->isEnabled(), c.enabled) << c.destination << " / " << c.name;
    // The button, canCreate() and previewProject() have to agree, so a project is available
    // exactly when the button is enabled.
    EXPECT_EQ(dialog.canCreate(), c.enabled);
    EXPECT_EQ(confirm->toolTip(), c.taken ? takenTip : QString()) << c.name;
    EXPECT_EQ(dialog.previewProject().has_value(), c.enabled);
  }
  // Changing only the destination revalidates too.
  projectName->setText(QStringLiteral("PUMP station"));
  branchName->setText(QStringLiteral("main"));
  // The text stays as it is during both switches, so only the destination change can enable and
  // then disable the button.
  server->setCurrentIndex(server->findData(QStringLiteral("preview-remote")));
  EXPECT_TRUE(confirm->isEnabled());
  server->setCurrentIndex(server->findData(QStringLiteral("preview-local")));
  EXPECT_FALSE(confirm->isEnabled());
}

TEST_F(ExampleCreateProjectDialogTest, PreviewProjectHoldsOnePlaceholderBranchAndRevision) {
  projectName->setText(QStringLiteral("  Study  "));
  branchName->setText(QStringLiteral(" trunk "));
  // Tags are split at commas and trimmed, then empty and repeated ones are dropped in first-seen
  // order: "a, b,,a" gives a and b.
  tags->setText(QStringLiteral("a, b,,a"));
  description->setText(QStringLiteral(" About it "));
  const std::optional<ProjectPreviewData> made = dialog.previewProject();
  ASSERT_TRUE(made.has_value());
  const ProjectPreviewData& project = *made;
  EXPECT_TRUE(project.key.startsWith(QStringLiteral("p-")));
  // The prefix "p-" takes two characters, which leaves twelve for the generated part.
  EXPECT_EQ(project.key.size(), 14);
  EXPECT_EQ(project.sourceKey, QStringLiteral("preview-remote"));
  EXPECT_EQ(project.name, QStringLiteral("Study"));
  EXPECT_EQ(project.description, QStringLiteral("About it"));
  EXPECT_EQ(project.exampleSource, QStringLiteral(":/ex/ky4.inp"));
  EXPECT_EQ(project.tags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_FALSE(project.fromDatabase);
  EXPECT_TRUE(project.projectId.isEmpty() && project.repositoryId.isEmpty());

  ASSERT_EQ(project.branches.size(), 1);
  ASSERT_EQ(project.revisions.size(), 1);
  const ProjectPreviewBranch& branch = project.branches[0];
  const ProjectPreviewRevision& revision = project.revisions[0];
  EXPECT_TRUE(branch.key.startsWith(QStringLiteral("b-")));
  EXPECT_EQ(branch.name, QStringLiteral("trunk"));
  EXPECT_EQ(branch.description, QStringLiteral("Preview branch for KY4"));
  EXPECT_TRUE(revision.id.startsWith(QStringLiteral("r-")));
  // The branch points at its head by revision id, so both must come from the same call.
  EXPECT_EQ(branch.headRevisionId, revision.id);
  EXPECT_EQ(revision.label, QStringLiteral("Initial import (preview)"));
  EXPECT_EQ(revision.summary, QStringLiteral("Planned import from KY4. No network data is stored."));
  EXPECT_EQ(revision.branchName, QStringLiteral("trunk"));
  EXPECT_EQ(revision.tags, (QStringList{QStringLiteral("preview"), QStringLiteral("example")}));
  EXPECT_TRUE(revision.parents.isEmpty() && revision.recordHash.isEmpty());

  // Each call generates a new key, so a caller that needs a stable project must keep the returned
  // one and not ask again.
  EXPECT_NE(dialog.previewProject()->key, project.key);
}

TEST(ExampleCreateProjectRunTest, RefusedWithoutDemonstrationDatabase) {
  QString title, text;
  onNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    // The texts are copied while the box is open and checked after the call, when it has been
    // closed.
    title = box->windowTitle();
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  const auto made =
      createExamplePreviewProject(nullptr, sampleExamples()[0], {demonstrationProfiles()[0]}, QString(), {});
  EXPECT_FALSE(made.has_value());
  EXPECT_EQ(title, QStringLiteral("No preview database"));
  EXPECT_EQ(text, QStringLiteral("Creating an in-memory example project is only available in "
                                 "the demonstration profile."));
}

TEST(ExampleCreateProjectRunTest, ConfirmedMakesTheProjectCancelledNothing) {
  onNextModal([](QWidget* modal) {
    modal->findChild<QLineEdit*>(QStringLiteral("exampleCreateProjectName"))->setText(QStringLiteral("Mine"));
    modal->findChild<QPushButton*>(QStringLiteral("exampleCreateConfirmButton"))->click();
  });
  auto made = createExamplePreviewProject(nullptr, sampleExamples()[0], demonstrationProfiles(),
                                          QStringLiteral("preview-local"), {});
  // ASSERT stops the test here, because the next lines dereference the optional.
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->name, QStringLiteral("Mine"));
  EXPECT_EQ(made->sourceKey, QStringLiteral("preview-local"));

  onNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  made = createExamplePreviewProject(nullptr, sampleExamples()[0], demonstrationProfiles(), QString(), {});
  EXPECT_FALSE(made.has_value());

  // Accepted while the name is taken (Enter in a field): nothing is made.
  ProjectPreviewData taken;
  // The clash depends on two defaults: the project name starts as the example's title, NET3, which
  // equals "net3" when case is ignored, and the empty server key below leaves preview-local
  // selected.
  taken.sourceKey = QStringLiteral("preview-local");
  taken.name = QStringLiteral("net3");
  // accept() does not go through the disabled confirm button, so the function cannot rely on an
  // accepted dialog alone and has to return nothing when the input is invalid.
  onNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
  made =
      createExamplePreviewProject(nullptr, sampleExamples()[0], demonstrationProfiles(), QString(), {taken});
  EXPECT_FALSE(made.has_value());
}

}  // namespace
}  // namespace velto::app
