// The creation forms: their checks as one table over a small database project, and the forms
// themselves offscreen (the "Start from" choice, its disabled items, texts after a language switch).

#include <velto/app/projects/project_creation_forms.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_creation_checks.h>
#include <velto/config/gui_language.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

const QString kMainId = "0190a5b2-7c3d-7e4f-8a1b-00000000000a";
const QString kFirst = "0190a5b2-7c3d-7e4f-8a1b-000000000001";
const QString kSecond = "0190a5b2-7c3d-7e4f-8a1b-000000000002";
const QString kLoose = "0190a5b2-7c3d-7e4f-8a1b-000000000009";

// A database project: "main" at the second of two revisions, an unborn "draft", and a revision
// that no HEAD reaches.
ProjectPreviewData databaseProject() {
  ProjectPreviewData project;
  project.key = "db|P";
  project.sourceKey = "db";
  project.fromDatabase = true;
  project.branches = {{"db|P:" + kMainId, "main", {}, {}, kSecond, {}, {}},
                      {"db|P:draft", "draft", {}, {}, {}, {}, {}}};
  ProjectPreviewRevision second{kSecond, {}, {}, {}, {kFirst}, {}, {}, {}, "sha-second", {}};
  ProjectPreviewRevision first{kFirst, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  ProjectPreviewRevision loose{kLoose, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  project.revisions = {second, first, loose};
  return project;
}

ProjectPreviewData demonstrationProject() {
  ProjectPreviewData project = databaseProject();
  project.key = "demo";
  project.sourceKey = "preview-local";
  project.fromDatabase = false;
  return project;
}

QString repeated(const char* utf8, int times) {
  return QString::fromUtf8(utf8).repeated(times);
}

QString tagList(int count) {
  QStringList tags;
  for (int i = 0; i < count; ++i)
    tags.append(QString("t%1").arg(i));
  return tags.join(',');
}

TEST(CreationChecks, BranchInputsAgainstEachRuleInOrder) {
  const QString utf8 = "Branch name must be valid UTF-8, at most 96 bytes, without surrounding spaces.";
  const QString character = "Branch name contains an unsupported control or path character.";
  const QString tags = "Tags must be unique and at most 32 UTF-8 bytes each.";
  const QString uncommitted = "Commit the source branch before creating another database branch.";
  const ProjectPreviewData database = databaseProject();
  const ProjectPreviewData demonstration = demonstrationProject();
  const QString mainKey = "branch:db|P:" + kMainId;
  struct Case {
    const char* what;
    QString name;
    QString source;  // empty: an unborn branch
    QString tags;
    QString description;
    const ProjectPreviewData* project;
    QString error;
  };
  const ProjectPreviewData* db = &database;
  const std::vector<Case> cases = {
      {"96 ASCII bytes", QString(96, 'a'), {}, {}, {}, db, {}},
      {"97 ASCII bytes", QString(97, 'a'), {}, {}, {}, db, utf8},
      {"48 two-byte characters", repeated("é", 48), {}, {}, {}, db, {}},
      {"49 two-byte characters", repeated("é", 49), {}, {}, {}, db, utf8},
      {"surrounding space is trimmed", "  spaced  ", {}, {}, {}, db, {}},
      {"a lone surrogate", QString(QChar(0xd800)) + "x", {}, {}, {}, db, utf8},
      {"dot", ".", {}, {}, {}, db, utf8},
      {"dot dot", "..", {}, {}, {}, db, utf8},
      {"dots inside", "v1..2.", {}, {}, {}, db, {}},
      {"slash", "a/b", {}, {}, {}, db, character},
      {"backslash", "a\\b", {}, {}, {}, db, character},
      {"percent", "a%b", {}, {}, {}, db, character},
      {"hash", "a#b", {}, {}, {}, db, character},
      {"question mark", "a?b", {}, {}, {}, db, character},
      {"tab", "a\tb", {}, {}, {}, db, character},
      {"DEL",
       "a\x7f"
       "b",
       {},
       {},
       {},
       db,
       character},
      {"NUL", QString("a") + QChar(0) + "b", {}, {}, {}, db, character},
      {"empty", "", {}, {}, {}, db, "Enter a name."},
      {"taken in another case", "MAIN", {}, {}, {}, db, "A branch with this name already exists."},
      {"no project", "fresh", {}, {}, {}, nullptr, "The source project is no longer selected."},
      {"a tag twice", "fresh", {}, "a, a", {}, db, tags},
      {"tags differing in case", "fresh", {}, "a,A", {}, db, {}},
      {"an empty part between commas", "fresh", {}, "a,, ,b", {}, db, {}},
      {"12 tags", "fresh", {}, tagList(12), {}, db, {}},
      {"13 tags", "fresh", {}, tagList(13), {}, db, "A branch may have at most 12 tags."},
      {"13 tags and a long one",
       "fresh",
       {},
       tagList(12) + "," + QString(40, 'x'),
       {},
       db,
       "A branch may have at most 12 tags."},
      {"a 32-byte tag", "fresh", {}, QString(32, 'x'), {}, db, {}},
      {"a 33-byte tag", "fresh", {}, QString(33, 'x'), {}, db, tags},
      {"16 two-byte characters in a tag", "fresh", {}, repeated("ü", 16), {}, db, {}},
      {"17 two-byte characters in a tag", "fresh", {}, repeated("ü", 17), {}, db, tags},
      {"512 bytes after trimming", "fresh", {}, {}, "  " + QString(512, 'd') + "\n", db, {}},
      {"513 bytes", "fresh", {}, {}, QString(513, 'd'), db, "Description must not exceed 512 UTF-8 bytes."},
      {"256 two-byte characters", "fresh", {}, {}, repeated("ß", 256), db, {}},
      {"257 two-byte characters",
       "fresh",
       {},
       {},
       repeated("ß", 257),
       db,
       "Description must not exceed 512 UTF-8 bytes."},
      {"a bad tag outranks the description", "fresh", {}, "a,a", QString(600, 'd'), db, tags},
      {"a starting point skips tags and description", "fresh", mainKey, "a,a", QString(600, 'd'), db, {}},
      {"from a committed branch", "fresh", mainKey, {}, {}, db, {}},
      {"from a branch without commits", "fresh", "branch:db|P:draft", {}, {}, db, uncommitted},
      {"from it even while the name is empty", "", "branch:db|P:draft", {}, {}, db, uncommitted},
      {"from a demonstration branch without commits",
       "fresh",
       "branch:demo:draft",
       {},
       {},
       &demonstration,
       {}},
      {"from a reachable revision", "fresh", "revision:" + kFirst, {}, {}, db, {}},
      {"from an unreachable revision",
       "fresh",
       "revision:" + kLoose,
       {},
       {},
       db,
       "The selected revision cannot be reached from a branch HEAD."},
      {"from an unreachable demonstration revision",
       "fresh",
       "revision:" + kLoose,
       {},
       {},
       &demonstration,
       {}},
      {"from the empty revision of a database", "fresh", "empty", {}, {}, db, uncommitted},
      {"from the empty revision of a demonstration", "fresh", "empty", {}, {}, &demonstration, {}},
      {"another key", "fresh", "bogus", {}, {}, db, "Choose a starting revision."},
      {"a branch key without a project", "fresh", mainKey, {}, {}, nullptr, "Choose a starting revision."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BranchCreationInput input{c.name, c.source.isEmpty(), c.source, c.tags, c.description};
    // A project that is another than the form's is no longer selected as well.
    const QString projectKey = c.project ? c.project->key : "db|P";
    EXPECT_EQ(checkBranchCreation(input, c.project, projectKey, &sourceBranchForRevision).error, c.error);
  }
  BranchCreationInput unborn{"fresh", true, {}, {}, {}};
  EXPECT_EQ(checkBranchCreation(unborn, &database, "db|Q", &sourceBranchForRevision).error,
            "The source project is no longer selected.");
  // With a source chosen a selection without a source key (an empty choice) needs a commit too.
  BranchCreationInput noChoice{"fresh", false, {}, {}, {}};
  EXPECT_EQ(checkBranchCreation(noChoice, &database, "db|P", &sourceBranchForRevision).error, uncommitted);
  EXPECT_EQ(checkBranchCreation(noChoice, &demonstration, "demo", &sourceBranchForRevision).error,
            "Choose a starting revision.");
}

TEST(CreationChecks, SummariesNameTheForkTheSourceBranchAndTheRecord) {
  const ProjectPreviewData database = databaseProject();
  const QString tail = "Creating a branch adds a reference only; it does not create a revision.";
  const auto summary = [&](const QString& source) {
    return checkBranchCreation({"x", false, source, {}, {}}, &database, "db|P", &sourceBranchForRevision)
        .summary;
  };
  EXPECT_EQ(summary("revision:" + kSecond), "Fork revision UUID: " + kSecond + "\nSource branch: main\n" +
                                                "Source branch UUID: " + kMainId +
                                                "\nRevision SHA-256: sha-second\n" + tail);
  // The older revision is reached through main as well; it has no record hash here.
  EXPECT_EQ(summary("revision:" + kFirst), "Fork revision UUID: " + kFirst + "\nSource branch: main\n" +
                                               "Source branch UUID: " + kMainId + "\n" + tail);
  EXPECT_EQ(summary("branch:db|P:draft"),
            "Fork revision UUID: No commits yet\nSource branch: draft\nSource branch UUID: draft\n" + tail);
  EXPECT_EQ(summary("revision:" + kLoose), "Fork revision UUID: " + kLoose + "\n" + tail);
  EXPECT_EQ(checkBranchCreation({"x", true, {}, {}, {}}, &database, "db|P", &sourceBranchForRevision).summary,
            "Creates a new unborn HEAD in this project. No revision is created.");
}

TEST(CreationChecks, ProjectNamesAreUniquePerDatabaseRegardlessOfCase) {
  ProjectPreviewData zone;
  zone.key = "db|Z";
  zone.sourceKey = "db";
  zone.name = "Zone A";
  const QList<ProjectPreviewData> projects{zone};
  const QString taken = "A project with this name already exists.";
  struct Case {
    QString name;
    QString source;
    QString error;
  };
  for (const Case& c :
       {Case{"", "db", "Enter a name."}, Case{"   ", "db", "Enter a name."}, Case{" zone a ", "db", taken},
        Case{"ZONE A", "db", taken}, Case{"Zone A", "other", {}}, Case{QString(300, 'n'), "db", {}}}) {
    SCOPED_TRACE(c.name.toStdString());
    const CreationCheck check = checkProjectCreation(c.name, projects, c.source);
    EXPECT_EQ(check.error, c.error);
    EXPECT_EQ(check.summary,
              "Creates an empty project with an initial main branch. No network data or additional revision "
              "will be created.");
  }
}

QStringList itemTexts(const QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i)
    texts.append(combo->itemText(i));
  return texts;
}

TEST(BranchCreationForm, BeginListsTheStartingPointsAndPicksMain) {
  BranchInspectorCreationForm form(nullptr);
  ProjectPreviewData project = databaseProject();
  // "main" is chosen even when another branch comes first.
  std::swap(project.branches[0], project.branches[1]);
  form.nameEdit->setText("left over");
  form.tagsEdit->setText("old");
  form.descriptionEdit->setPlainText("old");
  form.begin(project, {});
  EXPECT_TRUE(form.implicitSource);
  EXPECT_TRUE(form.nameEdit->text().isEmpty());
  EXPECT_TRUE(form.tagsEdit->text().isEmpty());
  EXPECT_TRUE(form.descriptionEdit->toPlainText().isEmpty());
  EXPECT_FALSE(form.sourceCombo->isVisibleTo(&form));
  EXPECT_FALSE(form.formLayout->labelForField(form.sourceCombo)->isVisibleTo(&form));
  EXPECT_EQ(itemTexts(form.sourceCombo),
            (QStringList{"draft · No commits yet", "main · HEAD 000000000002", "Revision 000000000002",
                         "Revision 000000000001", "Revision 000000000009"}));
  EXPECT_EQ(form.currentSourceKey(), "branch:db|P:" + kMainId);
  EXPECT_EQ(form.sourceCombo->itemData(1, BranchInspectorCreationForm::BranchNameRole).toString(), "main");
  EXPECT_EQ(form.sourceCombo->itemData(1, BranchInspectorCreationForm::BranchHeadRole).toString(), kSecond);

  // The database branch without commits is listed but cannot be picked; opened from it, it is
  // still the current item and the form says why it cannot be used.
  auto* items = qobject_cast<QStandardItemModel*>(form.sourceCombo->model());
  ASSERT_NE(items, nullptr);
  EXPECT_FALSE(items->item(0)->isEnabled());
  EXPECT_TRUE(items->item(1)->isEnabled());
  form.begin(project, "branch:db|P:draft");
  EXPECT_FALSE(form.implicitSource);
  EXPECT_TRUE(form.sourceCombo->isVisibleTo(&form));
  EXPECT_EQ(form.currentSourceKey(), "branch:db|P:draft");
  form.validate(&project, project.key, &sourceBranchForRevision);
  EXPECT_EQ(form.errorLabel->text(), "Commit the source branch before creating another database branch.");
  form.begin(project, "revision:" + kLoose);
  EXPECT_EQ(form.currentSourceKey(), "revision:" + kLoose);
  form.validate(&project, project.key, &sourceBranchForRevision);
  EXPECT_EQ(form.errorLabel->text(), "The selected revision cannot be reached from a branch HEAD.");
  // An unknown key leaves the first item chosen.
  form.begin(project, "revision:gone");
  EXPECT_EQ(form.sourceCombo->currentIndex(), 0);

  // In a demonstration project nothing is disabled; without "main" the first branch is chosen.
  ProjectPreviewData demonstration = demonstrationProject();
  demonstration.branches[0].name = "trunk";
  form.begin(demonstration, {});
  EXPECT_TRUE(qobject_cast<QStandardItemModel*>(form.sourceCombo->model())->item(1)->isEnabled());
  EXPECT_EQ(form.currentSourceKey(), "branch:" + demonstration.branches[0].key);

  ProjectPreviewData bare;
  bare.key = "bare";
  form.begin(bare, {});
  EXPECT_EQ(itemTexts(form.sourceCombo), QStringList{"Initial empty revision"});
  EXPECT_EQ(form.currentSourceKey(), "empty");
}

TEST(BranchCreationForm, TextsFollowTheLanguageFromTheItemsData) {
  BranchInspectorCreationForm form(nullptr);
  ProjectPreviewData project = databaseProject();
  project.revisions.resize(1);
  form.begin(project, {});
  auto* start = qobject_cast<QLabel*>(form.formLayout->labelForField(form.sourceCombo));
  auto* name = qobject_cast<QLabel*>(form.formLayout->labelForField(form.nameEdit));
  ASSERT_NE(start, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(start->text(), "Start from");
  EXPECT_EQ(form.tagsEdit->placeholderText(), "hydraulics, testing");
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate("de"));
  QCoreApplication::processEvents();
  EXPECT_EQ(start->text(), "Beginnen bei");
  EXPECT_EQ(name->text(), "Name");
  EXPECT_EQ(itemTexts(form.sourceCombo),
            (QStringList{"main · HEAD 000000000002", "draft · Noch keine Commits", "Revision 000000000002"}));
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate("en"));
  QCoreApplication::processEvents();
  EXPECT_EQ(itemTexts(form.sourceCombo),
            (QStringList{"main · HEAD 000000000002", "draft · No commits yet", "Revision 000000000002"}));
  velto::config::GuiLanguage::instance().restore();
}

}  // namespace
}  // namespace velto::app
