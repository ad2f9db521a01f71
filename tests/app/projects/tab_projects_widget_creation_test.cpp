// Creating projects and branches through the Projects page offscreen, on a real embedded database
// in this process reached through the fault proxy, which counts what the page sends.

#include <velto/app/projects/project_creation_forms.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/project_source_writer.h>
#include <velto/map_server/embedded_zofta_host.h>

#include "disk_gui_store.h"
#include "embedded_access.h"
#include "fault_proxy.h"
#include "scoped_env.h"
#include "scripted_http_server.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

using test::spinUntil;
using velto::test::FaultProxy;
using velto::test::FaultRule;

// Path of the catalogue. The seeding request, the two counters and the fault rules below share it,
// so a change here moves them all together.
const QString kProjects = "/zofta/v1/projects";

// Posts straight to the server at `base`, not through the proxy, so the projects seeded here do
// not appear in writes(), which starts at 0 in each test. Blocks until the reply has finished. A
// reply that is not a JSON object with an "id" gives an empty string.
QString makeProjectWithRevision(const QString& base, const QString& name) {
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(base + kProjects));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  // The credential is looked up by address, so `base` has to be the endpoint string the embedded
  // host handed out, not the proxy's address.
  request.setRawHeader("Authorization",
                       "Bearer " + velto::map_server::embeddedZoftaCredential(base).toLatin1());
  const QJsonObject author{{"id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"}, {"name", "Engineer"}};
  QNetworkReply* reply = manager.post(
      request, QJsonDocument(QJsonObject{{"name", name}, {"author", author}, {"message", "first"}}).toJson());
  // The reply can finish only while events are processed, hence a spin and not a plain wait.
  spinUntil([&] { return reply->isFinished(); });
  const QString id = QJsonDocument::fromJson(reply->readAll()).object().value("id").toString();
  // post() leaves the reply to the caller. It goes before the local manager does, and by then its
  // body has been read.
  delete reply;
  return id;
}

// The page on one database that holds the project "Mains" with one revision on "main".
class CreationPageTest : public ::testing::Test {
protected:
  // The environment has to point at the temporary directory before the profile is saved and the
  // page is built.
  CreationPageTest() : dataHome_("XDG_DATA_HOME", home_.path().toStdString()) {
    QString error;
    url_ = velto::map_server::embeddedZoftaEndpoint(home_.path() + "/office", false, &databaseId, &error);
    EXPECT_FALSE(url_.isEmpty()) << error.toStdString();
    // "Mains" supplies the committed "main" branch most tests start from. "Spare" is a second
    // project in the same database, for switching the selection away, and it is posted last so
    // that its arrival can serve as the sign that the page has caught up.
    makeProjectWithRevision(url_, "Mains");
    makeProjectWithRevision(url_, "Spare");
    velto::test::forwardEmbeddedCredentials();
    proxy = std::make_unique<FaultProxy>(QUrl(url_).port());
    ProjectServerProfile office;
    office.repositoryId = databaseId;
    office.name = "Office";
    // The profile carries the proxy's address and not `url_`. This is what puts the page's
    // requests where they can be counted, dropped or answered.
    office.endpoint = QString::fromStdString(proxy->url());
    office.authMode = "None";
    EXPECT_TRUE(saveProjectServerProfiles({office}));
    // 3600000 ms is one hour, so no periodic health poll falls due during a test and disturbs the
    // counts or the readiness checks.
    page = std::make_unique<ProjectsWidget>(nullptr, ProjectsTimings{.healthPollMs = 3600000});
    // Installed before the first spin below. Messages become "title: text" strings in `shown`, and
    // the immediate Ok stands in for a person closing a box that would otherwise hold up the test.
    page->setMessageSeam(
        [this](QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
          shown.append(title + ": " + text);
          return QMessageBox::Ok;
        });
    // Readiness alone does not say which projects are listed, so the wait also asks for the last
    // one seeded.
    EXPECT_TRUE(spinUntil([&] { return page->isSourceReady(databaseId) && project("Spare"); }));
  }

  // Matches the database as well as the name, because the page can list projects of other sources.
  // The pointer leads into the page's own list, so the tests look a project up again after a
  // reload and do not keep the pointer.
  const ProjectPreviewData* project(const QString& name) const {
    for (const ProjectPreviewData& project : page->projectPreviews()) {
      if (project.sourceKey == databaseId && project.name == name)
        return &project;
    }
    return nullptr;
  }
  const ProjectPreviewData* mains() const { return project("Mains"); }
  // `owner` must not be null. The comparison is exact, unlike the form's own check: "MAIN" finds
  // nothing here although the form treats it as the existing "main".
  const ProjectPreviewBranch* branch(const ProjectPreviewData* owner, const QString& name) const {
    for (const ProjectPreviewBranch& branch : owner->branches) {
      if (branch.name == name)
        return &branch;
    }
    return nullptr;
  }
  // Catalogue writes that reached the database.
  int writes() const { return proxy->forwardedCount("POST", kProjects.toStdString()); }
  // Catalogue list reads (summary reads below the same path are not counted).
  int catalogueReads() const {
    const std::vector<velto::test::ProxiedRequest> seen = proxy->seen();
    return int(std::count_if(seen.cbegin(), seen.cend(), [](const velto::test::ProxiedRequest& request) {
      return request.method == "GET" && request.path() == kProjects.toStdString();
    }));
  }
  // Runs a write and waits for the catalogue reload that follows it.
  void writeAndReload(const std::function<void()>& write) {
    // Counted before the write starts, so that a reload that follows quickly is still seen as new.
    const int reads = catalogueReads();
    write();
    // The source may still be ready from before the write, so readiness proves nothing until a
    // further list read has been seen. A timeout fails the test but leaves only this helper; the
    // lines after the call still run.
    ASSERT_TRUE(spinUntil([&] {
      return !page->catalogueWriter()->isBusy() && catalogueReads() > reads &&
             page->isSourceReady(databaseId);
    }));
  }
  // For submissions that are expected to succeed. A form refused on the page sends nothing, so no
  // reload would follow and the wait would run out.
  void submitAndReload() {
    writeAndReload([&] { page->submitCreation(); });
  }
  // The button of that name the dock shows now.
  QPushButton* shownButton(const QString& name) const {
    // Several buttons may carry the same object name. The fixture does not show the page, so
    // isVisible() would be false for all of them; isVisibleTo() asks whether the button would be
    // visible if the page were.
    for (QPushButton* button : page->findChildren<QPushButton*>(name)) {
      if (button->isVisibleTo(page.get()))
        return button;
    }
    return nullptr;
  }
  // Any kind other than Project falls through to the current branch, so this also names the branch
  // when the selection is a Head. Empty when there is no current item.
  QString selectedName() const {
    if (page->currentSelectionKind() == ProjectsWidget::Project)
      return page->currentProject() ? page->currentProject()->name : QString();
    return page->currentBranch() ? page->currentBranch()->name : QString();
  }

  // Declared first because `dataHome_` takes its path in the initializer list. Members are
  // destroyed in reverse, so the directory also outlives the page and the proxy.
  QTemporaryDir home_;
  velto::test::ScopedEnv dataHome_;
  test::DiskGuiStore disk;
  QString url_;
  QString databaseId;
  std::unique_ptr<FaultProxy> proxy;
  std::unique_ptr<ProjectsWidget> page;
  // Messages in the order the page raised them. An empty list at the end of a test means that no
  // box was raised.
  QStringList shown;
};

TEST_F(CreationPageTest, ProjectsAndBranchesAreCreatedAndSelectedAfterTheReload) {
  // Through the buttons: the database's "Create project", then the panel's "Create" once the
  // form is valid.
  page->select(ProjectsWidget::Database, databaseId);
  QPushButton* begin = shownButton("projectsInspectorCreateProject");
  ASSERT_NE(begin, nullptr);
  begin->click();
  // The modes the tests rely on: 0 is no form open, 1 the project form, 2 the branch form.
  ASSERT_EQ(page->openCreationMode(), 1);
  EXPECT_EQ(page->findChild<QLabel*>("projectsInspectorTitle")->text(), "Create project");
  EXPECT_EQ(page->findChild<QLabel*>("projectsInspectorSubtitle")->text(), "Database: Office");
  ProjectInspectorCreationForm* projectForm = page->projectCreationForm();
  EXPECT_TRUE(projectForm->isVisibleTo(page.get()));
  EXPECT_EQ(projectForm->errorLabel->text(), "Enter a name.");
  // Looked up only now, because shownButton() skips a button that is hidden while no form is open.
  QPushButton* create = shownButton("projectsCreationConfirm");
  ASSERT_NE(create, nullptr);
  EXPECT_FALSE(create->isEnabled());
  // The spaces around the name are dropped on the way: the project selected after the reload is
  // "Zone B".
  projectForm->nameEdit->setText("  Zone B ");
  EXPECT_TRUE(projectForm->errorLabel->text().isEmpty());
  EXPECT_TRUE(create->isEnabled());
  writeAndReload([&] { create->click(); });
  EXPECT_EQ(writes(), 1);
  EXPECT_EQ(page->openCreationMode(), 0);
  EXPECT_TRUE(projectForm->nameEdit->text().isEmpty());
  ASSERT_EQ(page->currentSelectionKind(), ProjectsWidget::Project);
  EXPECT_EQ(selectedName(), "Zone B");

  // With the project selected: an unborn branch with its tags and description.
  BranchInspectorCreationForm* branchForm = page->branchCreationForm();
  // true opens the branch form, false the project form. "Zone B" has no revision yet, so the form
  // takes an implicit source and the branch is created without a HEAD.
  page->beginCreation(true);
  ASSERT_EQ(page->openCreationMode(), 2);
  EXPECT_TRUE(branchForm->implicitSource);
  EXPECT_EQ(page->findChild<QLabel*>("projectsInspectorSubtitle")->text(), "Project: Zone B");
  branchForm->nameEdit->setText("design");
  // Split at the commas this gives "study", a blank and "Study". The blank is dropped, and the
  // other two both stay because tags differing in case are distinct.
  branchForm->tagsEdit->setText("study, ,Study");
  branchForm->descriptionEdit->setPlainText("  Pressure zones  ");
  EXPECT_TRUE(branchForm->errorLabel->text().isEmpty()) << branchForm->errorLabel->text().toStdString();
  submitAndReload();
  ASSERT_EQ(page->currentSelectionKind(), ProjectsWidget::Branch);
  EXPECT_EQ(selectedName(), "design");
  const ProjectPreviewBranch* design = branch(project("Zone B"), "design");
  ASSERT_NE(design, nullptr);
  EXPECT_TRUE(design->headRevisionId.isEmpty());
  EXPECT_EQ(design->tags, (QStringList{"study", "Study"}));
  EXPECT_EQ(design->description, "Pressure zones");

  // From a committed branch: the new one starts at its HEAD.
  const ProjectPreviewBranch* main = branch(mains(), "main");
  ASSERT_NE(main, nullptr);
  // Copied as a string, since `main` points into a list that the reloads below replace, while the
  // value is compared after each of them.
  const QString head = main->headRevisionId;
  ASSERT_FALSE(head.isEmpty());
  page->select(ProjectsWidget::Branch, main->key);
  page->beginCreation(true);
  // Source keys carry their kind as a prefix: "branch:" with the branch key here, "revision:" with
  // the revision id further down.
  EXPECT_EQ(branchForm->currentSourceKey(), "branch:" + main->key);
  branchForm->nameEdit->setText("from-main");
  EXPECT_TRUE(branchForm->errorLabel->text().isEmpty()) << branchForm->errorLabel->text().toStdString();
  submitAndReload();
  ASSERT_EQ(page->currentSelectionKind(), ProjectsWidget::Branch);
  EXPECT_EQ(selectedName(), "from-main");
  EXPECT_EQ(branch(mains(), "from-main")->headRevisionId, head);

  // From a revision.
  page->select(ProjectsWidget::Project, mains()->key);
  page->select(ProjectsWidget::Revision, head);
  ASSERT_EQ(page->currentSelectionKind(), ProjectsWidget::Revision);
  page->beginCreation(true);
  EXPECT_EQ(branchForm->currentSourceKey(), "revision:" + head);
  branchForm->nameEdit->setText("from-revision");
  submitAndReload();
  EXPECT_EQ(selectedName(), "from-revision");
  EXPECT_EQ(branch(mains(), "from-revision")->headRevisionId, head);
  // One project plus "design", "from-main" and "from-revision" make four. The two seeded projects
  // bypassed the proxy.
  EXPECT_EQ(writes(), 4);
  EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
}

// Each case opens a form, types a name, submits, and expects the form to stay open with its text
// and no new write. Cancelling then has to empty it, which also gives the next case a clean start.
TEST_F(CreationPageTest, RefusedFormsSendNothing) {
  // An unborn branch to start from, made directly.
  page->select(ProjectsWidget::Project, mains()->key);
  page->beginCreation(true);
  page->branchCreationForm()->nameEdit->setText("unborn");
  submitAndReload();
  const QString unbornKey = branch(mains(), "unborn")->key;
  // The key of the first profile that is not the fixture's own. It gives the page a second
  // database to switch to while a form is open.
  const QString builtin = [&] {
    for (const ProjectServerProfile& profile : page->serverProfiles())
      if (profile.repositoryId != databaseId)
        return profile.repositoryId;
    return QString();
  }();
  ASSERT_TRUE(spinUntil([&] { return page->isSourceReady(builtin); }));
  // Already 1 at this point, from the creation of "unborn", so the end of the test compares with
  // this value and not with 0.
  const int before = writes();
  struct Case {
    const char* what;
    int kind;                     // what is selected when the form opens
    // A function and not a value, so that the key is looked up when the case runs, from the lists
    // as they are then.
    std::function<QString()> id;  // and its key
    bool branch;
    QString name;
    std::function<void()> meanwhile;  // after typing, before submitting
    QString error;                    // the form's error line at the end
  };
  // "MAINS" and "MAIN" show that the taken-name checks ignore case. The two "meanwhile" cases
  // differ in their outcome: a changed project leaves an error line, a changed database leaves it
  // empty, yet neither sends anything.
  const std::vector<Case> cases = {
      {"a project name taken in another case",
       ProjectsWidget::Database,
       [&] { return databaseId; },
       false,
       "MAINS",
       {},
       "A project with this name already exists."},
      {"a branch name taken in another case",
       ProjectsWidget::Project,
       [&] { return mains()->key; },
       true,
       "MAIN",
       {},
       "A branch with this name already exists."},
      {"a path character",
       ProjectsWidget::Project,
       [&] { return mains()->key; },
       true,
       "a/b",
       {},
       "Branch name contains an unsupported control or path character."},
      {"a branch without commits as the source",
       ProjectsWidget::Branch,
       [&] { return unbornKey; },
       true,
       "next",
       {},
       "Commit the source branch before creating another database branch."},
      {"another database selected meanwhile",
       ProjectsWidget::Database,
       [&] { return databaseId; },
       false,
       "Zone D",
       [&] { page->select(ProjectsWidget::Database, builtin); },
       {}},
      {"another project selected meanwhile", ProjectsWidget::Project, [&] { return mains()->key; }, true,
       "next", [&] { page->select(ProjectsWidget::Project, project("Spare")->key); },
       "The source project is no longer selected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page->select(c.kind, c.id());
    page->beginCreation(c.branch);
    ASSERT_EQ(page->openCreationMode(), c.branch ? 2 : 1);
    ProjectsInspectorCreationForm* form = page->currentCreationForm();
    form->nameEdit->setText(c.name);
    // Most cases leave this empty, and calling an empty std::function throws.
    if (c.meanwhile)
      c.meanwhile();
    page->submitCreation();
    // There is no event to wait for when nothing should happen. Processing events for a moment
    // gives a request sent by mistake the chance to reach the proxy and be counted.
    QTest::qWait(20);
    EXPECT_EQ(form->errorLabel->text(), c.error);
    EXPECT_EQ(page->openCreationMode(), c.branch ? 2 : 1);
    EXPECT_EQ(form->nameEdit->text(), c.name);
    page->cancelCreation();
    EXPECT_EQ(page->openCreationMode(), 0);
    EXPECT_TRUE(form->nameEdit->text().isEmpty());
    EXPECT_TRUE(form->errorLabel->text().isEmpty());
  }
  EXPECT_EQ(writes(), before);
  EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
}

TEST_F(CreationPageTest, ABranchToEditARevisionIsSelectedAsAHeadAfterTheReload) {
  page->select(ProjectsWidget::Project, mains()->key);
  const QString head = branch(mains(), "main")->headRevisionId;
  page->select(ProjectsWidget::Revision, head);
  ASSERT_EQ(page->currentSelectionKind(), ProjectsWidget::Revision);
  // Trimmed and compared without regard to case, " MAIN " is the existing "main", so a message
  // appears and nothing is sent. The blank name and the attempt from a branch below are dropped
  // without a message: `shown` still holds one entry at the end.
  page->createEditingBranchFromRevision(" MAIN ");
  EXPECT_EQ(shown, QStringList{"Branch name already exists: Choose a different name for the new branch."});
  page->createEditingBranchFromRevision("   ");
  // Only a revision is branched from.
  page->select(ProjectsWidget::Branch, branch(mains(), "main")->key);
  page->createEditingBranchFromRevision("from-branch");
  QTest::qWait(20);
  EXPECT_EQ(writes(), 0);

  page->select(ProjectsWidget::Revision, head);
  // Both spies are attached before the write, because the signals may come as soon as the reload
  // ends, before writeAndReload() returns.
  QSignalSpy opened(page.get(), &ProjectsWidget::networkOpenRequested);
  QSignalSpy progress(page.get(), &ProjectsWidget::networkOpenProgress);
  writeAndReload([&] { page->createEditingBranchFromRevision(" edit-me "); });
  EXPECT_EQ(writes(), 1);
  // Head, where the creation form would have left a Branch selected. selectedName() covers both.
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Head);
  EXPECT_EQ(selectedName(), "edit-me");
  EXPECT_EQ(branch(mains(), "edit-me")->headRevisionId, head);
  // The new branch goes on to open for editing once the reload has finished.
  ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty() || !progress.isEmpty(); }));
  // The wait ends on either signal, so an unexpected progress report fails here at once and does
  // not use up the whole wait.
  EXPECT_TRUE(progress.isEmpty());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened.first().at(1).toString(), branch(mains(), "edit-me")->key);
  EXPECT_EQ(opened.first().at(3).toString(), "edit-me");

  // A later creation selects its branch as a branch again.
  page->select(ProjectsWidget::Project, mains()->key);
  page->beginCreation(true);
  page->branchCreationForm()->nameEdit->setText("plain");
  submitAndReload();
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Branch);
  EXPECT_EQ(selectedName(), "plain");
  EXPECT_EQ(shown.size(), 1);
  EXPECT_EQ(opened.size(), 1);
}

TEST_F(CreationPageTest, AWriteInFlightBlocksTheFormsAndAFailedOneKeepsTheForm) {
  // The write never reaches the database, and the page learns of it only after the others were tried.
  proxy->setRules({FaultRule::dropRequest("POST", kProjects.toStdString())});
  page->select(ProjectsWidget::Database, databaseId);
  // No form opens while any catalogue write runs.
  bool ended = false;
  // Started on the writer directly, with no form involved, so a running write is the one thing
  // that can keep beginCreation() from opening a form.
  page->catalogueWriter()->createProject(*page->currentServer(), "Direct",
                                         [&](const QString&, const QString&) { ended = true; });
  ASSERT_TRUE(page->catalogueWriter()->isBusy());
  page->beginCreation(false);
  EXPECT_EQ(page->openCreationMode(), 0);
  // The callback writes to the local `ended`, and the next form can open only after this write is
  // over.
  ASSERT_TRUE(spinUntil([&] { return ended; }));

  page->beginCreation(false);
  page->projectCreationForm()->nameEdit->setText("Zone E");
  // The page reports failures through its message seam, which the fixture records.
  const auto nextMessage = [this](qsizetype before) {
    spinUntil([&] { return shown.size() > before; }, 20000);
    return shown.size() > before ? shown.at(before) : QString();
  };
  const qsizetype before = shown.size();
  page->submitCreation();
  // submitCreation() marks the writer busy before it returns. No events are processed from here
  // until nextMessage(), so the calls in between all meet the write still in flight.
  ASSERT_TRUE(page->catalogueWriter()->isBusy());
  // While it runs nothing else starts, and the form cannot be closed.
  page->submitCreation();
  page->cancelCreation();
  // Mode 0 would mean that the cancel took effect, and mode 2 after the next call that the branch
  // form replaced this one.
  EXPECT_EQ(page->openCreationMode(), 1);
  page->beginCreation(true);
  EXPECT_EQ(page->openCreationMode(), 1);
  const QString box = nextMessage(before);
  EXPECT_TRUE(box.startsWith("ZOFTA write failed: ")) << box.toStdString();
  EXPECT_EQ(writes(), 0);
  // The message can arrive before the page has settled. Unlike writeAndReload(), this does not ask
  // for a new list read, since the write failed.
  ASSERT_TRUE(
      spinUntil([&] { return !page->catalogueWriter()->isBusy() && page->isSourceReady(databaseId); }));
  EXPECT_EQ(page->openCreationMode(), 1);
  EXPECT_EQ(page->projectCreationForm()->nameEdit->text(), "Zone E");

  // The database refuses: its message is shown and the form stays for another attempt.
  proxy->setRules({FaultRule::answer("POST", kProjects.toStdString(), 409,
                                     R"({"error":{"code":"conflict","message":"name taken elsewhere"}})")});
  const qsizetype beforeRefusal = shown.size();
  page->submitCreation();
  const QString refused = nextMessage(beforeRefusal);
  EXPECT_TRUE(refused.contains("name taken elsewhere")) << refused.toStdString();
  ASSERT_TRUE(
      spinUntil([&] { return !page->catalogueWriter()->isBusy() && page->isSourceReady(databaseId); }));
  EXPECT_EQ(page->openCreationMode(), 1);
  EXPECT_EQ(page->projectCreationForm()->nameEdit->text(), "Zone E");
  EXPECT_EQ(project("Zone E"), nullptr);

  proxy->clearRules();
  // Submitted without typing again: "Zone E" can be created only because the form kept its text
  // through both failures.
  submitAndReload();
  EXPECT_EQ(page->openCreationMode(), 0);
  EXPECT_EQ(selectedName(), "Zone E");
}

// The database refusing each kind of creation: its reason is shown, nothing is created and the
// form stays open with what was typed, for another attempt.
TEST_F(CreationPageTest, EachCreationTheDatabaseRefusesSaysWhyAndCreatesNothing) {
  const ProjectPreviewBranch* main = branch(mains(), "main");
  ASSERT_NE(main, nullptr);
  // A copy of the key, because the `main` pointer may not survive the page's reloads between the
  // cases.
  const QString mainKey = main->key;
  const struct {
    const char* name;
    std::function<void()> select;
    bool branchForm;
  } cases[] = {
      {"project", [&] { page->select(ProjectsWidget::Database, databaseId); }, false},
      {"unborn branch", [&] { page->select(ProjectsWidget::Project, mains()->key); }, true},
      {"branch from a branch", [&] { page->select(ProjectsWidget::Branch, mainKey); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.select();
    page->beginCreation(c.branchForm);
    ASSERT_EQ(page->openCreationMode(), c.branchForm ? 2 : 1);
    QLineEdit* name =
        c.branchForm ? page->branchCreationForm()->nameEdit : page->projectCreationForm()->nameEdit;
    // A different name for each case, such as "refused unborn branch", so the lookups at the end
    // cannot match something left by another case.
    const QString typed = QStringLiteral("refused %1").arg(c.name);
    name->setText(typed);
    // Both baselines are taken per case, so each refusal is checked by itself: no further write
    // and exactly one more message.
    const int before = writes();
    const qsizetype boxes = shown.size();
    proxy->setRules({FaultRule::answer("POST", kProjects.toStdString(), 409,
                                       R"({"error":{"code":"conflict","message":"catalogue locked"}})")});
    page->submitCreation();
    ASSERT_TRUE(spinUntil([&] { return shown.size() > boxes; }, 20000));
    // Lifted once the refusal has been shown, so the rule does not reach beyond this case.
    proxy->clearRules();
    EXPECT_TRUE(shown.last().contains("catalogue locked")) << shown.last().toStdString();
    EXPECT_EQ(shown.size(), boxes + 1);
    ASSERT_TRUE(
        spinUntil([&] { return !page->catalogueWriter()->isBusy() && page->isSourceReady(databaseId); }));
    // The proxy gives the 409 itself and does not forward the request, so the count of forwarded
    // writes stands still.
    EXPECT_EQ(writes(), before);
    EXPECT_EQ(page->openCreationMode(), c.branchForm ? 2 : 1);
    EXPECT_EQ(name->text(), typed);
    EXPECT_EQ(project(typed), nullptr);
    EXPECT_EQ(branch(mains(), typed), nullptr);
    // Closes the form that the refusal left open, so that the next case can begin a new one.
    page->cancelCreation();
  }
}

// The demonstration database lives in memory: creations there add to the page's lists at once.
TEST(DemonstrationCreation, BranchesAreAddedAtOnceFromNothingABranchOrARevision) {
  QTemporaryDir home;
  velto::test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toStdString());
  test::DiskGuiStore disk;
  ProjectsWidget page(nullptr, ProjectsTimings{.healthPollMs = 3600000});
  // Searched again on each call, since the branches of this project grow during the test.
  const auto north = [&]() -> const ProjectPreviewData* {
    for (const ProjectPreviewData& project : page.projectPreviews())
      if (project.key == "preview-north")
        return &project;
    return nullptr;
  };
  ASSERT_NE(north(), nullptr);
  struct Case {
    const char* what;
    int kind;
    QString id;
    QString name;
    QString head;    // of the new branch
    QString origin;  // its source branch
  };
  // The expected HEAD depends on the source: none with just the project selected, the source's own
  // HEAD "ec9045df" from "north-study", and the revision itself from "93f0de41". Only the branch
  // case records an origin.
  const std::vector<Case> cases = {
      {"with the project selected", ProjectsWidget::Project, "preview-north", "survey", {}, {}},
      {"from a branch", ProjectsWidget::Branch, "north-study", "from-study", "ec9045df", "north-study"},
      {"from a revision", ProjectsWidget::Revision, "93f0de41", "from-baseline", "93f0de41", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case left its new branch selected. Going back to the project first gives each
    // case the same starting point.
    page.select(ProjectsWidget::Project, "preview-north");
    page.select(c.kind, c.id);
    ASSERT_EQ(page.currentSelectionKind(), c.kind);
    page.beginCreation(true);
    ASSERT_EQ(page.openCreationMode(), 2);
    BranchInspectorCreationForm* form = page.branchCreationForm();
    form->nameEdit->setText(c.name);
    form->tagsEdit->setText("a, b");
    ASSERT_TRUE(form->errorLabel->text().isEmpty()) << form->errorLabel->text().toStdString();
    page.submitCreation();
    EXPECT_EQ(page.openCreationMode(), 0);
    ASSERT_EQ(page.currentSelectionKind(), ProjectsWidget::Branch);
    const ProjectPreviewBranch* made = page.currentBranch();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, c.name);
    // The key is generated by the page, so only its prefix can be checked.
    EXPECT_TRUE(made->key.startsWith("b-"));
    EXPECT_EQ(made->headRevisionId, c.head);
    EXPECT_EQ(made->originBranchId, c.origin);
  }
  // Two branches to begin with and one from each of the three cases.
  EXPECT_EQ(north()->branches.size(), 5);
  EXPECT_FALSE(page.catalogueWriter()->isBusy());
}

}  // namespace
}  // namespace velto::app
