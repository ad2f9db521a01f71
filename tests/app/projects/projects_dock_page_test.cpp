// The inspector dock of a real Projects page offscreen, over a project built through an embedded
// database's own routes on 127.0.0.1: tab bars and the tab index rule, edit rights with an idle
// and a busy writer, filling without edits, commit messages per HEAD, relation rows that
// navigate, the command buttons against the command state, and live German and Arabic switches
// with a screenshot of the dock per selection kind.

#include <velto/app/projects/project_command_state.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/database_access_manager.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/project_source_writer.h>
#include <velto/config/gui_language.h>
#include <velto/map_server/embedded_zofta_host.h>

#include "disk_gui_store.h"
#include "scoped_env.h"
#include "scripted_http_server.h"

#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

using test::spinUntil;

// Sent as the author when the project is created and with each model commit.
const QJsonObject kInspectorAuthor{{"id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"}, {"name", "Engineer"}};

// Sends one request and runs the event loop until the reply has finished, so callers can use it
// like a plain function. The HTTP status isn't looked at: an answer that is no JSON object comes
// back as an empty object, and the fields callers ask for then read as empty strings.
QJsonObject inspectorApi(const QString& base, const QByteArray& verb, const QString& path,
                         const QJsonObject& body = {}) {
  DatabaseAccessManager manager;  // with the embedded database's credential
  QNetworkRequest request(QUrl(base + "/zofta/v1" + path));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  QNetworkReply* reply = verb == "GET"
                             ? manager.get(request)
                             : manager.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
  spinUntil([&] { return reply->isFinished(); });
  const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
  // Deleted before the manager, which is its parent and goes out of scope at the return.
  delete reply;
  return answer;
}

// The head revision of every branch of the project, by branch name.
// The head revision (or, with `field` "branchId", the id) of every branch, by branch name.
QHash<QString, QString> inspectorHeads(const QString& base, const QString& project,
                                       const char* field = "revision") {
  QHash<QString, QString> heads;
  // The graph is fetched anew on each call, so the result is the state at that moment. Commits
  // rely on this to name the current head.
  const QJsonObject graph = inspectorApi(base, "GET", "/projects/" + project + "/revision-graph?limit=100");
  for (const QJsonValue& value : graph.value("heads").toArray())
    heads.insert(value.toObject().value("branch").toString(),
                 value.toObject().value(QLatin1String(field)).toString());
  return heads;
}

QString inspectorCommit(const QString& base, const QString& project, const QString& branch, int serial,
                        const QString& message) {
  // The serial fills the last group, padded to twelve decimal digits: 3 gives "000000000003".
  // Different serials therefore change different objects. The payload is the serial's decimal text
  // in Base64, so 1 becomes "MQ==".
  QString uuid = QStringLiteral("0190a5b2-7c3d-7e4f-8a1b-%1").arg(serial, 12, 10, QLatin1Char('0'));
  const QJsonObject change{{"uuid", uuid},
                           {"kind", 3},
                           {"references", QJsonArray()},
                           {"payloadBase64", QString::fromLatin1(QByteArray::number(serial).toBase64())}};
  // The head read just before goes along as the expected one, so commits to one branch have to run
  // one after the other. Returns the new revision's id, or an empty string if the answer has none.
  return inspectorApi(base, "POST", "/projects/" + project + "/branches/" + branch + "/model-commits",
                      {{"expectedHead", inspectorHeads(base, project).value(branch)},
                       {"changes", QJsonArray{change}},
                       {"author", kInspectorAuthor},
                       {"message", message}})
      .value("id")
      .toString();
}

QStringList tabTitles(const QTabWidget* tabs) {
  QStringList titles;
  for (int i = 0; i < tabs->count(); ++i)
    titles << tabs->tabText(i);
  return titles;
}

QStringList rowTexts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i)
    texts << list->item(i)->text();
  return texts;
}

// One office database with "Zone A": main R0 <- R1 <- R2, "side" forked at R2 with S1, and an
// unborn "draft". The page shows it from a stored remote profile.
class InspectorPage : public ::testing::Test {
protected:
  // Builds the data through the database's routes first, then stores the profile, then opens the
  // page. A fatal failure on the way makes gtest skip the test body but still run TearDown.
  void SetUp() override {
    QString error;
    // Opens the database in the temporary folder and fills in its repository id, which later
    // serves as the profile's id and as the first half of the project key.
    url = map_server::embeddedZoftaEndpoint(data.path() + "/office", false, &repositoryId, &error);
    ASSERT_FALSE(url.isEmpty()) << error.toStdString();
    zone = inspectorApi(url, "POST", "/projects",
                        {{"name", "Zone A"}, {"author", kInspectorAuthor}, {"message", "first"}})
               .value("id")
               .toString();
    ASSERT_FALSE(zone.isEmpty());
    // Creating the project already gave "main" a first revision, so only two more commits are
    // needed to reach R2.
    r0 = inspectorHeads(url, zone).value("main");
    r1 = inspectorCommit(url, zone, "main", 1, "second");
    r2 = inspectorCommit(url, zone, "main", 2, "third");
    // The fork names its origin by branch id and revision, while the commit route takes the branch
    // name in its path. That is why the heads are read here with the "branchId" field.
    inspectorApi(url, "POST", "/projects/" + zone + "/branches",
                 {{"name", "side"},
                  {"fromBranchId", inspectorHeads(url, zone, "branchId").value("main")},
                  {"revision", r2}});
    s1 = inspectorCommit(url, zone, "side", 3, "on the side");
    // A branch without any commit, for the cases where there is no head to show, to jump to or to
    // commit from.
    inspectorApi(url, "POST", "/projects/" + zone + "/branches", {{"name", "draft"}, {"unborn", true}});
    ProjectServerProfile profile;
    profile.repositoryId = repositoryId;
    profile.name = "Office";
    profile.endpoint = url;
    profile.authMode = "None";
    QList<ProjectServerProfile> stored{profile};
    // The profile must be stored before the page is constructed: the fixture never hands it over
    // directly, the page finds it in the storage.
    ASSERT_TRUE(saveProjectServerProfiles(stored));
    page = std::make_unique<ProjectsWidget>();
    // Notes the title of a message box and answers Ok at once, so that no modal box waits for a
    // user in an offscreen run. Tests read the titles from "boxes".
    page->setMessageSeam(
        [this](QMessageBox::Icon, const QString& title, const QString&, QMessageBox::StandardButtons) {
          boxes << title;
          return QMessageBox::Ok;
        });
    page->resize(1280, 900);
    page->show();
    // The page's project keys have the form repository id, "|", project id.
    projectKey = repositoryId + "|" + zone;
    // The page loads asynchronously. The project counts as complete with the three branches main,
    // side and draft and the four revisions R0, R1, R2 and S1; selecting it sooner could inspect a
    // partly loaded one.
    ASSERT_TRUE(spinUntil([&] {
      const auto& previews = page->projectPreviews();
      return std::any_of(previews.cbegin(), previews.cend(), [&](const ProjectPreviewData& p) {
        return p.key == projectKey && p.branches.size() == 3 && p.revisions.size() == 4;
      });
    }));
    page->select(ProjectsWidget::Project, projectKey);
    tabs = page->findChild<QTabWidget*>("projectsInspectorTabs");
    ASSERT_NE(tabs, nullptr);
  }
  // Destroys the page while all the other members still exist. Left to member destruction, "boxes"
  // would go first, being declared after the page, although the message callback still refers to
  // it.
  void TearDown() override { page.reset(); }

  // Needs a current project on the page, which the selection at the end of SetUp provides. An
  // unknown name gives an empty key.
  QString branchKey(const QString& name) const {
    for (const ProjectPreviewBranch& branch : page->currentProject()->branches) {
      if (branch.name == name)
        return branch.key;
    }
    return {};
  }
  // A revision is inspected through a branch of the current project.
  void selectRevision(const QString& branch, const QString& id) {
    // The branch goes first because a revision can belong to several: R1 is part of the history of
    // both "main" and "side", and the branch selected here decides which one the dock shows.
    page->select(ProjectsWidget::Branch, branchKey(branch));
    page->select(ProjectsWidget::Revision, id);
  }
  template <typename T>
  T* in(const char* parent, const char* name) const {
    // Searches in two steps because object names repeat across the dock; "projectInspectorName",
    // for instance, exists in the project form, the branch form and the revision's branch editor.
    // Gives null if the parent or the child isn't found.
    auto* host = page->findChild<QWidget*>(QString::fromLatin1(parent));
    return host ? host->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }

  // Must stay the first member: the next one reads its path while being initialised. Being
  // destroyed last, the folder also outlives the members that work in it.
  QTemporaryDir data;
  velto::test::ScopedEnv home{"XDG_DATA_HOME", data.path().toStdString()};
  test::DiskGuiStore disk;
  QString url;
  QString repositoryId;
  QString zone;
  QString projectKey;
  QString r0, r1, r2, s1;
  std::unique_ptr<ProjectsWidget> page;
  QTabWidget* tabs = nullptr;
  QStringList boxes;
};

TEST_F(InspectorPage, EachKindHasItsTabBarAndTheTabIndexFollowsTheRule) {
  // "current" is the tab index expected right after the selection. It is 0 except for a new
  // database, whose "Overview" is disabled and which opens on "Connection".
  struct Case {
    const char* what;
    std::function<void()> select;
    QStringList titles;
    int current;
  };
  // The two revision cases differ in their parents: R2 has R1 and gets an "Ancestry" tab, while R0
  // has no parent and heads no branch, so the tab is left out.
  const std::vector<Case> cases = {
      {"database",
       [&] { page->select(ProjectsWidget::Database, repositoryId); },
       {"Overview", "Connection", "Projects"},
       0},
      {"project", [&] { page->select(ProjectsWidget::Project, projectKey); }, {"Overview", "Branches"}, 0},
      {"branch",
       [&] { page->select(ProjectsWidget::Branch, branchKey("main")); },
       {"Overview", "Revisions"},
       0},
      {"unborn branch",
       [&] { page->select(ProjectsWidget::Branch, branchKey("draft")); },
       {"Overview", "Revisions"},
       0},
      {"HEAD",
       [&] { page->select(ProjectsWidget::Head, branchKey("main")); },
       {"Overview", "HEAD", "Branch"},
       0},
      {"revision", [&] { selectRevision("main", r2); }, {"Overview", "Revision", "Branch", "Ancestry"}, 0},
      {"root heading nothing", [&] { selectRevision("main", r0); }, {"Overview", "Revision", "Branch"}, 0},
      {"new database",
       [&] { page->select(ProjectsWidget::NewConnection, QString()); },
       {"Overview", "Connection"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.select();
    EXPECT_EQ(tabTitles(tabs), c.titles);
    EXPECT_EQ(tabs->currentIndex(), c.current);
  }
  // The new database, last in the table, is still selected here.
  EXPECT_FALSE(tabs->isTabEnabled(0));
  EXPECT_EQ(tabs->tabToolTip(0), "Create the database connection in the Connection tab first.");

  // From one revision to another the tab stays (clamped); to a HEAD it goes back to "Overview".
  selectRevision("main", r2);
  // Index 3 is "Ancestry". R1 has four tabs too, so the index stays. R0 has three, so 3 is clamped
  // to 2, which is "Branch". A HEAD is another kind of selection and starts again at 0.
  tabs->setCurrentIndex(3);
  page->select(ProjectsWidget::Revision, r1);
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Ancestry");
  page->select(ProjectsWidget::Revision, r0);
  EXPECT_EQ(tabs->currentIndex(), 2);
  page->select(ProjectsWidget::Head, branchKey("main"));
  EXPECT_EQ(tabs->currentIndex(), 0);

  // The unborn branch's only row is inert and goes nowhere.
  page->select(ProjectsWidget::Branch, branchKey("draft"));
  auto* revisions = page->findChild<QListWidget*>("projectsBranchRelationsList");
  ASSERT_EQ(revisions->count(), 1);
  EXPECT_EQ(revisions->item(0)->text(), "No commits yet");
  // The signal is emitted directly, past the row's disabled flag, so the handler itself has to
  // ignore a row that carries no key.
  emit revisions->itemClicked(revisions->item(0));
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Branch);
  EXPECT_EQ(page->currentSelectionId(), branchKey("draft"));
}

TEST_F(InspectorPage, RelationRowsSelectWhatTheyNameAndOtherKeysNothing) {
  page->select(ProjectsWidget::Database, repositoryId);
  auto* projects = page->findChild<QListWidget*>("projectsDatabaseRelationsList");
  ASSERT_EQ(rowTexts(projects), QStringList({"Zone A"}));
  // Emitting the list's signal runs the same handlers as a click, without depending on where the
  // row is painted.
  emit projects->itemClicked(projects->item(0));
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Project);
  auto* branches = page->findChild<QListWidget*>("projectsProjectRelationsList");
  ASSERT_EQ(branches->count(), 3);
  // Finds a row by the start of its text, so the test doesn't depend on the order of the branches
  // or on the head ids that follow. Null if none matches, which the callers assert against before
  // using the row.
  const auto rowOf = [](QListWidget* list, const QString& start) {
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->text().startsWith(start))
        return list->item(i);
    }
    return static_cast<QListWidgetItem*>(nullptr);
  };
  ASSERT_NE(rowOf(branches, "draft  ·  "), nullptr);
  EXPECT_EQ(rowOf(branches, "draft  ·  ")->text(), "draft  ·  No commits yet");
  ASSERT_NE(rowOf(branches, "side  ·  HEAD "), nullptr);
  // Uses itemActivated where the other rows use itemClicked, so both ways of choosing a row are
  // covered.
  emit branches->itemActivated(rowOf(branches, "side  ·  HEAD "));
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Branch);
  EXPECT_EQ(page->currentSelectionId(), branchKey("side"));
  // The side branch lists its whole history in revision order, the HEAD marked.
  auto* history = page->findChild<QListWidget*>("projectsBranchRelationsList");
  // The history of "side" is R0, R1 and R2 from before the fork plus its own S1. As the newest, S1
  // is at index 3 and carries the HEAD mark.
  ASSERT_EQ(history->count(), 4);
  EXPECT_TRUE(history->item(3)->text().endsWith("·  HEAD"));
  emit history->itemClicked(history->item(0));
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Revision);
  const QString first = page->currentSelectionId();
  auto* ancestry = page->findChild<QListWidget*>("projectsRevisionRelationsList");
  page->select(ProjectsWidget::Revision, s1);
  // S1 has one parent, R2, and heads one branch, which makes two rows with the parent first.
  ASSERT_EQ(rowTexts(ancestry).size(), 2);
  EXPECT_EQ(ancestry->item(1)->text(), "side · HEAD");
  // An empty key, an unknown prefix, a known prefix with an unknown id, and a real project key
  // behind a capital "P", which shows that prefixes are case-sensitive. None of them may move the
  // selection away from S1.
  for (const QString& key :
       {QString(), QString("x:") + projectKey, QString("p:nothing"), QString("P:") + projectKey}) {
    page->activateInspectorRelation(key);
    EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Revision) << key.toStdString();
    EXPECT_EQ(page->currentSelectionId(), s1);
  }
  EXPECT_NE(first, s1);
}

TEST_F(InspectorPage, FillingEmitsNoEditorSignalAndEachHeadKeepsItsOwnMessage) {
  auto* message = page->findChild<QPlainTextEdit*>("projectsRevisionCommitMessage");
  ASSERT_NE(message, nullptr);
  // Held by pointer because a QSignalSpy is a QObject and can't be copied or moved into the
  // vector. The spies are attached before any selection below, so they hear every fill that
  // follows.
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (QLineEdit* edit : page->findChildren<QLineEdit*>())
    spies.push_back(std::make_unique<QSignalSpy>(edit, &QLineEdit::textChanged));
  for (QTextEdit* edit : page->findChildren<QTextEdit*>())
    spies.push_back(std::make_unique<QSignalSpy>(edit, &QTextEdit::textChanged));
  spies.push_back(std::make_unique<QSignalSpy>(message, &QPlainTextEdit::textChanged));
  // A copy of the page's data, compared by value after the selections: showing an object must not
  // write anything back into it.
  const QList<ProjectPreviewData> before = page->projectPreviews();
  page->select(ProjectsWidget::Database, repositoryId);
  page->select(ProjectsWidget::Project, projectKey);
  page->select(ProjectsWidget::Branch, branchKey("side"));
  selectRevision("main", r1);
  // A revision shows the message it was committed with, while a HEAD shows the draft for its next
  // commit, which is still empty.
  EXPECT_EQ(message->toPlainText(), "second");
  page->select(ProjectsWidget::Revision, r2);
  EXPECT_EQ(message->toPlainText(), "third");
  page->select(ProjectsWidget::Head, branchKey("main"));
  EXPECT_EQ(message->toPlainText(), "");
  // Has to come before the typing below, which does make the message field emit.
  for (const auto& spy : spies)
    EXPECT_EQ(spy->count(), 0);
  EXPECT_EQ(page->projectPreviews(), before);
  EXPECT_FALSE(page->catalogueWriter()->isBusy());

  // A typed message belongs to its HEAD: another HEAD and a revision show theirs.
  QTest::keyClicks(message, "Pipes resized");
  page->select(ProjectsWidget::Head, branchKey("side"));
  EXPECT_EQ(message->toPlainText(), "");
  selectRevision("side", s1);
  EXPECT_EQ(message->toPlainText(), "on the side");
  page->select(ProjectsWidget::Head, branchKey("main"));
  EXPECT_EQ(message->toPlainText(), "Pipes resized");
  EXPECT_EQ(page->commitMessageDraft(branchKey("main")), "Pipes resized");
  // The HEAD's commit button runs the commit, which needs the branch in the personal database.
  auto* commit = page->findChild<QPushButton*>("projectsHeadInspectorCommit");
  ASSERT_TRUE(commit->isEnabled());
  // The button is enabled although this branch isn't in the personal database. The click must end
  // in exactly one message box, whose title the fixture's callback has recorded.
  commit->click();
  EXPECT_EQ(boxes, QStringList({"Private working copy required"}));
}

// Whether each field of the inspected kind is enabled and read-only, idle and with a busy writer.
TEST_F(InspectorPage, EditRightsFollowTheKindAndTheWriter) {
  struct Field {
    const char* parent;
    const char* name;
  };
  // Enabled depends on whether the writer is idle or busy; read-only is one value, as it has to be
  // the same in both states.
  struct Case {
    const char* what;
    std::function<void()> select;
    Field field;
    bool idleEnabled;
    bool busyEnabled;
    bool readOnly;
  };
  const Field projectName{"projectsProjectOverviewForm", "projectInspectorName"};
  const Field projectTags{"projectsProjectOverviewForm", "projectInspectorTags"};
  const Field projectDescription{"projectsProjectOverviewForm", "projectInspectorDescription"};
  const Field branchName{"projectsBranchOverviewForm", "projectInspectorName"};
  const Field revisionName{"projectsRevisionBranchTab", "projectInspectorName"};
  const Field revisionTags{"projectsRevisionOverviewForm", "projectInspectorTags"};
  const Field editorTags{"projectsRevisionBranchTab", "projectsRevisionBranchTags"};
  const Field editorDescription{"projectsRevisionBranchTab", "projectsRevisionBranchDescription"};
  const Field message{"projectsRevisionOverviewForm", "projectsRevisionCommitMessage"};
  const auto project = [&] { page->select(ProjectsWidget::Project, projectKey); };
  const auto branch = [&] { page->select(ProjectsWidget::Branch, branchKey("main")); };
  const auto head = [&] { page->select(ProjectsWidget::Head, branchKey("main")); };
  const auto revision = [&] { selectRevision("side", s1); };
  // Enabled and read-only are separate here. The project's tags and description stay enabled even
  // during a write but can't be edited, so their text can still be selected. Its name can be
  // edited and is locked while the writer is busy. The branch form's name is disabled in both
  // states.
  const std::vector<Case> cases = {
      {"database project name", project, projectName, true, false, false},
      {"database project tags", project, projectTags, true, true, true},
      {"database project description", project, projectDescription, true, true, true},
      {"database branch name", branch, branchName, false, false, false},
      {"HEAD name", head, revisionName, true, false, false},
      {"HEAD tags", head, revisionTags, true, false, false},
      {"HEAD branch editor tags", head, editorTags, true, false, false},
      {"HEAD branch editor description", head, editorDescription, true, false, false},
      {"HEAD message", head, message, true, false, false},
      {"revision name", revision, revisionName, true, false, false},
      {"revision message", revision, message, true, false, false},
  };
  // Each case selects its object again, so the field is filled under the writer state being
  // checked. A failed ASSERT leaves just this lambda, not the test around it.
  const auto check = [&](bool busy) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (busy ? ", busy" : ", idle"));
      c.select();
      QWidget* field = in<QWidget>(c.field.parent, c.field.name);
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->isEnabled(), busy ? c.busyEnabled : c.idleEnabled);
      // The three editor classes have no common base that offers isReadOnly(), so the field is
      // tried as one after the other.
      bool readOnly = false;
      if (auto* line = qobject_cast<QLineEdit*>(field))
        readOnly = line->isReadOnly();
      else if (auto* text = qobject_cast<QTextEdit*>(field))
        readOnly = text->isReadOnly();
      else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        readOnly = plain->isReadOnly();
      EXPECT_EQ(readOnly, c.readOnly);
    }
  };
  // The idle pass has to come first, since the write started below never finishes.
  check(false);
  // A write whose database never answers keeps the writer busy.
  test::ScriptedHttpServer silent([](const test::ScriptedRequest&) {
    test::ScriptedReply reply;
    reply.silent = true;
    return reply;
  });
  ProjectServerProfile mute;
  mute.repositoryId = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a71";
  mute.endpoint = silent.url();
  mute.authMode = "None";
  mute.name = "Silent";
  page->startSource(mute);
  // The write goes to another database than the one inspected. The office project's fields must
  // lock all the same, because the page has one writer and its busy state counts for the whole
  // dock.
  page->catalogueWriter()->createProject(mute, "New", [](const QString&, const QString&) {});
  // Without a busy writer the second pass would compare the idle page with the busy column.
  ASSERT_TRUE(page->catalogueWriter()->isBusy());
  check(true);
}

// Every command button's visibility and enabled state is the command state's for the page's
// inputs, whichever kind is inspected.
TEST_F(InspectorPage, CommandButtonsShowTheCommandStateOfEachSelection) {
  // "slot" is a pointer to a member of the command state, so the table can pair a widget with its
  // entry and the loop can read that entry from whichever state was just computed.
  struct Button {
    const char* parent;
    const char* name;
    CommandSlot ProjectCommandState::*slot;
  };
  // Parent and name are both needed: "projectInspectorDeleteButton" is in the project and in the
  // branch panel with a different slot for each. Some entries are labels, such as the identity
  // footer and the commit explanation, so the lookup asks for a QWidget.
  const std::vector<Button> buttons = {
      {"projectsDatabaseInspector", "projectSourceCreateButton", &ProjectCommandState::newSourceCreate},
      {"projectsDatabaseInspector", "projectSourceCancelButton", &ProjectCommandState::newSourceCancel},
      {"projectsDatabaseInspector", "projectsCreationConfirm", &ProjectCommandState::databaseFormCreate},
      {"projectsDatabaseOverviewForm", "projectsInspectorCreateProject", &ProjectCommandState::createProject},
      {"projectsDatabaseRelations", "projectsDatabaseProjectsCreateProject",
       &ProjectCommandState::relationsCreateProject},
      {"projectsInspectorDock", "projectsDeleteConnectionButton", &ProjectCommandState::deleteConnection},
      {"projectsProjectOverviewForm", "projectsInspectorImport", &ProjectCommandState::projectImport},
      {"projectsProjectOverviewForm", "projectsInspectorOverviewCreateBranch",
       &ProjectCommandState::projectOverviewCreateBranch},
      {"projectsProjectRelations", "projectsInspectorCreateBranch",
       &ProjectCommandState::projectRelationsCreateBranch},
      {"projectsProjectInspector", "projectInspectorDeleteButton", &ProjectCommandState::deleteProject},
      {"projectsBranchInspector", "projectsInspectorCreateBranch", &ProjectCommandState::branchCreateBranch},
      {"projectsBranchInspector", "projectInspectorDeleteButton", &ProjectCommandState::deleteBranch},
      {"projectsRevisionOverviewForm", "projectsInspectorCreateBranch",
       &ProjectCommandState::revisionCreateBranch},
      {"projectsRevisionOverviewForm", "projectsHeadInspectorCommit", &ProjectCommandState::commit},
      {"projectsRevisionInspector", "projectsRevisionIdentityFooter", &ProjectCommandState::revisionFooter},
      {"projectsRevisionBranchTab", "projectsRevisionBranchDelete", &ProjectCommandState::deleteEntireBranch},
      {"projectsRevisionNetworkOverview", "projectsRevisionOverviewDelete",
       &ProjectCommandState::deleteRevision},
      {"projectsRevisionOverviewForm", "projectsHeadCommitExplanation",
       &ProjectCommandState::commitExplanation},
      {"projectsRevisionNetworkOverview", "projectsNetworkOverviewOpen", &ProjectCommandState::openNetwork},
      {"projectsRevisionNetworkOverview", "projectsNetworkOverviewImport",
       &ProjectCommandState::importNetwork},
      {"projectsRevisionNetworkOverview", "projectsNetworkOverviewExport",
       &ProjectCommandState::exportNetwork},
  };
  const std::vector<std::pair<const char*, std::function<void()>>> selections = {
      {"database", [&] { page->select(ProjectsWidget::Database, repositoryId); }},
      {"project", [&] { page->select(ProjectsWidget::Project, projectKey); }},
      {"branch", [&] { page->select(ProjectsWidget::Branch, branchKey("side")); }},
      {"HEAD", [&] { page->select(ProjectsWidget::Head, branchKey("main")); }},
      {"unborn HEAD", [&] { page->select(ProjectsWidget::Head, branchKey("draft")); }},
      {"revision", [&] { selectRevision("main", r1); }},
  };
  for (const auto& [what, select] : selections) {
    SCOPED_TRACE(what);
    select();
    // Computed after the selection from the page's own inputs, so the expected values describe the
    // object now inspected. This checks that the dock applies the command state, not whether that
    // state is the right one.
    const ProjectCommandState state = computeProjectCommandState(page->commandInputs());
    for (const Button& button : buttons) {
      SCOPED_TRACE(button.name);
      QWidget* widget = in<QWidget>(button.parent, button.name);
      ASSERT_NE(widget, nullptr);
      const CommandSlot& slot = state.*button.slot;
      // Both parts of a slot are optional, and an unset one makes no claim. isHidden() is used
      // because isVisible() would also be false for a widget on a tab that isn't current.
      if (slot.visible) {
        EXPECT_EQ(!widget->isHidden(), *slot.visible);
      }
      if (slot.enabled) {
        // isEnabled() is also false when a parent is disabled, so a disabled container shows up
        // here as a mismatch.
        EXPECT_EQ(widget->isEnabled(), *slot.enabled);
      }
    }
    EXPECT_EQ(in<QLabel>("projectsRevisionOverviewForm", "projectsRevisionStatus")->text(),
              state.headStatusLine);
    EXPECT_EQ(in<QPushButton>("projectsRevisionNetworkOverview", "projectsRevisionOverviewDelete")->text(),
              state.deleteRevisionText);
  }
  // Spot checks of what the table means on this page.
  page->select(ProjectsWidget::Head, branchKey("draft"));
  EXPECT_EQ(in<QPushButton>("projectsRevisionNetworkOverview", "projectsRevisionOverviewDelete")->text(),
            "Delete unborn HEAD and branch…");
  EXPECT_EQ(in<QLabel>("projectsRevisionOverviewForm", "projectsRevisionStatus")->text(),
            "Status: Writable HEAD");
  EXPECT_FALSE(in<QPushButton>("projectsRevisionOverviewForm", "projectsHeadInspectorCommit")->isEnabled());
  selectRevision("main", r1);
  EXPECT_EQ(in<QPushButton>("projectsRevisionNetworkOverview", "projectsRevisionOverviewDelete")->text(),
            "Delete revision and later history…");
  // On a committed revision the button is hidden, while on the unborn HEAD above it is merely
  // disabled.
  EXPECT_TRUE(in<QPushButton>("projectsRevisionOverviewForm", "projectsHeadInspectorCommit")->isHidden());
}

TEST_F(InspectorPage, RevisionHistoryJumpsToTheHeadRevisionOrOnlyFocusesTheGraph) {
  page->select(ProjectsWidget::Branch, branchKey("draft"));
  // The unborn branch has no head revision to go to, so the branch stays selected.
  page->showRevisionHistory();
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Branch);
  page->select(ProjectsWidget::Branch, branchKey("side"));
  // Hidden on purpose, so the last check shows that the jump opens the dock again.
  page->findChild<QDockWidget*>("projectsInspectorDock")->hide();
  // Called by name through the meta-object system, which works only while the method stays a slot
  // or is marked invokable. Both objects live in this thread, so the call has finished when the
  // line returns.
  QMetaObject::invokeMethod(page.get(), "showRevisionHistory");
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Revision);
  EXPECT_EQ(page->currentSelectionId(), s1);
  EXPECT_FALSE(page->findChild<QDockWidget*>("projectsInspectorDock")->isHidden());
}

// Kinds and keys that no selection has fall back to the empty inspector, without a crash.
TEST_F(InspectorPage, UnknownKindsAndOddKeysShowTheEmptyInspector) {
  // One value below and one above the kinds the page knows, each with a very long id. The dock
  // must fall back to a single tab and its general title and hint.
  for (int kind : {-1, 9}) {
    SCOPED_TRACE(kind);
    page->select(kind, QString(10000, QLatin1Char('x')));
    EXPECT_EQ(tabTitles(tabs), QStringList({"Overview"}));
    EXPECT_EQ(page->findChild<QLabel*>("projectsInspectorTitle")->text(), "Inspector");
    EXPECT_EQ(page->findChild<QLabel*>("projectsInspectorSubtitle")->text(),
              "Select a server, project, branch, or revision.");
  }
  // Selects a real object again, so that "unchanged" has a meaning for the odd keys that follow.
  page->select(ProjectsWidget::Project, projectKey);
  // An empty key, a prefix with nothing behind it, a prefix with a very long unknown id, and a
  // letter without its colon.
  for (const QString& key :
       {QString(), QString("b:"), QString("r:") + QString(10000, QLatin1Char('r')), QString("p")})
    page->activateInspectorRelation(key);
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Project);
  EXPECT_EQ(page->currentSelectionId(), projectKey);
}

TEST_F(InspectorPage, TheRevisionsNetworkSummaryArrivesFromTheDatabase) {
  selectRevision("main", r1);
  auto* status = page->findChild<QLabel*>("projectsNetworkOverviewSummaryStatus");
  // The label shows a placeholder until the database has answered. If the wait runs out, the
  // failure prints the text last shown.
  ASSERT_TRUE(spinUntil([&] { return status->text() != "Checking network…"; }))
      << status->text().toStdString();
  EXPECT_EQ(status->text(), "No hydraulic network in this committed revision.");
  // R1 is in the history of "side" as well; "main" is shown because the revision was selected
  // through that branch.
  EXPECT_EQ(page->findChild<QLabel*>("projectsNetworkOverviewBranch")->text(), "Branch: main");
  EXPECT_EQ(page->findChild<QLabel*>("projectsNetworkOverviewState")->text(), "Immutable revision");
}

TEST_F(InspectorPage, GermanAndArabicRetranslateTheDockLiveWithAScreenshotPerKind) {
  // The pictures go to the folder named by the environment variable, or else to one in the
  // system's temporary directory. They aren't part of the fixture's own folder and so remain after
  // the test for people to look at.
  const QString folder = qEnvironmentVariableIsSet("VELTO_TEST_ARTEFACTS")
                             ? qEnvironmentVariable("VELTO_TEST_ARTEFACTS")
                             : QDir::tempPath() + "/velto-projects-inspector-screens";
  ASSERT_TRUE(QDir().mkpath(folder));
  auto* dock = page->findChild<QDockWidget*>("projectsInspectorDock");
  const std::vector<std::pair<const char*, std::function<void()>>> kinds = {
      {"database", [&] { page->select(ProjectsWidget::Database, repositoryId); }},
      {"project", [&] { page->select(ProjectsWidget::Project, projectKey); }},
      {"branch", [&] { page->select(ProjectsWidget::Branch, branchKey("side")); }},
      {"head", [&] { page->select(ProjectsWidget::Head, branchKey("main")); }},
      {"revision", [&] { selectRevision("main", r2); }},
  };
  for (const auto& [name, select] : kinds) {
    select();
    // Lets pending layout and paint work finish, so the picture shows the dock for this selection.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dock->grab().toImage().save(folder + "/inspector-" + name + ".png")) << name;
  }
  selectRevision("main", r2);
  // Looked up once and used across the switches: the dock has to change the texts of these widgets
  // in place, and rebuilding them would leave the pointers dangling.
  auto* title = page->findChild<QLabel*>("projectsInspectorTitle");
  auto* remove = page->findChild<QPushButton*>("projectsRevisionOverviewDelete");
  auto* branchDelete = page->findChild<QPushButton*>("projectsRevisionBranchDelete");
  auto* ancestry = page->findChild<QListWidget*>("projectsRevisionRelationsList");
  // Nothing is selected again inside this loop, so the texts can change only through the language
  // switch itself.
  for (const char* code : {"de", "ar"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QString::fromLatin1(code)));
    QCoreApplication::processEvents();
    EXPECT_EQ(title->text(), QCoreApplication::translate("ProjectsWidget", "Revision"));
    EXPECT_EQ(tabTitles(tabs), QStringList({QCoreApplication::translate("ProjectsWidget", "Overview"),
                                            QCoreApplication::translate("ProjectsWidget", "Revision"),
                                            QCoreApplication::translate("ProjectsWidget", "Branch"),
                                            QCoreApplication::translate("ProjectsWidget", "Ancestry")}));
    // The comparison with the translated titles would also pass for an untranslated dock if the
    // catalogue lacked the word. This rules that out.
    EXPECT_NE(tabs->tabText(3), "Ancestry");
    EXPECT_EQ(remove->text(),
              QCoreApplication::translate("ProjectsWidget", "Delete revision and later history…"));
    EXPECT_NE(remove->text(), "Delete revision and later history…");
    EXPECT_NE(branchDelete->text(), "Delete entire branch…");
    // "Revision" is a German word too, so only the Arabic title has to differ from the source.
    if (std::string(code) == "ar") {
      EXPECT_NE(title->text(), "Revision");
    }
    // The row of R2's parent holds the last twelve characters of R1's id, and the translated
    // pattern has to be filled with them again.
    EXPECT_EQ(ancestry->item(0)->text(),
              QCoreApplication::translate("ProjectsWidget", "Parent · %1").arg(r1.right(12)));
    EXPECT_EQ(page->findChild<QLabel*>("projectsNetworkOverviewBranch")->text(),
              QCoreApplication::translate("ProjectsWidget", "Branch: %1").arg("main"));
    EXPECT_EQ(page->findChild<QLabel*>("projectsNetworkOverviewState")->text(),
              QCoreApplication::translate("ProjectsWidget", "Immutable revision"));
    EXPECT_NE(page->findChild<QLabel*>("projectsNetworkOverviewState")->text(), "Immutable revision");
    EXPECT_EQ(dock->layoutDirection(), std::string(code) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    EXPECT_TRUE(dock->grab().toImage().save(folder + "/inspector-revision-" + code + ".png"));
  }
  // The way back is part of the test: the title and the parent row must return to English without
  // a new selection.
  velto::config::GuiLanguage::instance().restore();
  QCoreApplication::processEvents();
  EXPECT_EQ(title->text(), "Revision");
  EXPECT_EQ(ancestry->item(0)->text(), "Parent · " + r1.right(12));
}

}  // namespace
}  // namespace velto::app
