// Deleting branches and later history through the Projects page, offscreen, on the real embedded
// personal database behind the fault proxy (boxes answered through the page's message seam), and
// removing demonstration projects and branches from memory.

#include "catalogue_fixture.h"
#include "disk_gui_store.h"
#include "fault_proxy.h"
#include "scoped_env.h"
#include "working_copy_test_support.h"

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/history_dock.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/database_access_manager.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/project_source_writer.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

namespace velto::app::test {
namespace {

using velto::test::FaultProxy;
using velto::test::FaultRule;

const QJsonObject kAuthor{{"id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"}, {"name", "Engineer"}};

// Blocking calls to the database's own routes, to build histories and read them back.
class Routes {
public:
  explicit Routes(QString base) : base(std::move(base)) {}

  QJsonObject call(const QByteArray& verb, const QString& path, const QJsonObject& body, int expected) {
    QNetworkRequest request(QUrl(base + "/zofta/v1" + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = verb == "GET"
                               ? manager.get(request)
                               : manager.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
    waitUntil([&] { return reply->isFinished(); });
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray text = reply->readAll();
    reply->deleteLater();
    EXPECT_EQ(status, expected) << verb.toStdString() << " " << path.toStdString() << ": "
                                << text.toStdString();
    return QJsonDocument::fromJson(text).object();
  }
  QString createProject(const QString& name) {
    return call("POST", "/projects", {{"name", name}, {"author", kAuthor}, {"message", "first"}}, 201)
        .value("id")
        .toString();
  }
  // Branch name -> (branch id, HEAD revision).
  QHash<QString, QPair<QString, QString>> heads(const QString& project) {
    QHash<QString, QPair<QString, QString>> all;
    const QJsonObject graph = call("GET", "/projects/" + project + "/revision-graph?limit=1000", {}, 200);
    for (const QJsonValue& value : graph.value("heads").toArray()) {
      const QJsonObject head = value.toObject();
      all.insert(head.value("branch").toString(),
                 {head.value("branchId").toString(), head.value("revision").toString()});
    }
    return all;
  }
  QString commit(const QString& project, const QString& branch, int serial) {
    return call("POST", "/projects/" + project + "/branches/" + branch + "/model-commits",
                modelCommitBody(serial, heads(project).value(branch).second, kAuthor), 201)
        .value("id")
        .toString();
  }
  void unborn(const QString& project, const QString& name) {
    call("POST", "/projects/" + project + "/branches", {{"name", name}, {"unborn", true}}, 201);
  }

private:
  QString base;
  DatabaseAccessManager manager;  // with the embedded database's credential
};

// Clicks the inspector's button of that name (within the named panel when one is given), as
// the user does: it must be enabled for the selection.
void click(QWidget* page, const char* button, const char* panel = nullptr) {
  QWidget* within = panel ? page->findChild<QWidget*>(QString::fromLatin1(panel)) : page;
  ASSERT_NE(within, nullptr) << panel;
  auto* found = within->findChild<QPushButton*>(QString::fromLatin1(button));
  ASSERT_NE(found, nullptr) << button;
  ASSERT_TRUE(found->isEnabled()) << button;
  found->click();
}

class DeletionPageTest : public ::testing::Test {
protected:
  DeletionPageTest()
      : dataHome_("XDG_DATA_HOME", home_.path().toStdString()),
        proxy(portOf(database.target)),
        routes(QStringLiteral("http://127.0.0.1:%1").arg(portOf(database.target))) {
    ProjectServerProfile personal;
    personal.repositoryId = database.target.profile.repositoryId;
    personal.name = QStringLiteral("Personal");
    personal.endpoint = QString::fromStdString(proxy.url());
    personal.authMode = QStringLiteral("None");
    personal.personal = true;
    EXPECT_TRUE(saveProjectServerProfiles({personal}));
  }

  // A project of its own with "main" at three revisions (the first made with the project), an
  // unborn branch "draft" and one saved draft of main; the page open with it loaded.
  void openPage(const QString& name) {
    projectId = routes.createProject(name);
    revisions = {routes.heads(projectId).value("main").second};
    for (int i = 0; i < 2; ++i)
      revisions.append(routes.commit(projectId, "main", ++serial));
    routes.unborn(projectId, "draft");
    mainId = routes.heads(projectId).value("main").first;
    const auto [draft, error] = await<const PersonalWorkingCopyInfo&, const QString&>(
        [&](auto done) { client.create(database.target, projectId, mainId, revisions.last(), done); });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    page = std::make_unique<ProjectsWidget>();
    page->setMessageSeam([this](QMessageBox::Icon, const QString& title, const QString&,
                                QMessageBox::StandardButtons buttons) {
      shown.append(title);
      if (buttons.testFlag(QMessageBox::Cancel))
        return answer;
      return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    projectKey = previewProjectKey(database.target.profile.repositoryId, projectId);
    waitUntil([&] { return project() != nullptr; });
  }
  const ProjectPreviewData* project() const {
    return findPreviewProject(page->projectPreviews(), projectKey);
  }
  QString branchKey(const QString& name) const {
    for (const ProjectPreviewBranch& branch : project()->branches) {
      if (branch.name == name)
        return branch.key;
    }
    return {};
  }
  // Reads of the project list (not of one project's routes, which the inspector reads too).
  int listReads() const {
    return proxy.seenCount("GET", "/zofta/v1/projects") - proxy.seenCount("GET", "/zofta/v1/projects/");
  }
  // Runs the command, then waits for the catalogue reload it ends with.
  void runAndReload(const std::function<void()>& command) {
    const int reads = listReads();
    command();
    waitUntil([&] {
      return listReads() > reads && !page->catalogueWriter()->isBusy() &&
             page->isSourceReady(page->currentDatabase());
    });
  }
  void runAndReload(const char* button, const char* panel = nullptr) {
    runAndReload([&] { click(page.get(), button, panel); });
  }
  int drafts(const QString& branchId) {
    const auto [all, error] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { client.list(database.target, projectId, done); });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return int(
        std::count_if(all.cbegin(), all.cend(), [&](const auto& d) { return d.branchId == branchId; }));
  }
  int destructiveWrites() const {
    return proxy.seenCount("POST", "/zofta/v1/projects/" + projectId.toStdString() + "/branch-ids/");
  }

  QTemporaryDir home_;
  velto::test::ScopedEnv dataHome_;
  DiskGuiStore disk;
  const EmbeddedDatabase& database = embeddedDatabase();
  FaultProxy proxy;
  Routes routes;
  PersonalWorkingCopyClient client;
  std::unique_ptr<ProjectsWidget> page;
  QString projectId;
  QString projectKey;
  QString mainId;
  QStringList revisions;  // main's history, oldest first
  QStringList shown;
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  inline static int serial = 0;
};

TEST_F(DeletionPageTest, ARevisionGoesWithItsLaterHistoryAndTheBranchDrafts) {
  openPage("Deletion truncate");
  ASSERT_EQ(drafts(mainId), 1);
  page->select(ProjectsWidget::Project, projectKey);
  page->select(ProjectsWidget::Branch, branchKey("main"));
  page->select(ProjectsWidget::Revision, revisions[1]);
  ASSERT_EQ(page->inspectedRevisionBranch()->name, "main");
  runAndReload("projectsRevisionOverviewDelete");
  EXPECT_EQ(shown, QStringList{"Delete revision history"});
  EXPECT_EQ(routes.heads(projectId).value("main").second, revisions[0]);
  EXPECT_EQ(drafts(mainId), 0);
  // The page shows the database's new state: the history dock's chain is the first revision.
  QStringList chain;
  for (const velto::app::HistoryDockEntry& entry :
       page->historyContext(projectKey, branchKey("main")).commits)
    chain.append(entry.id);
  EXPECT_EQ(chain, QStringList{revisions[0]});
  // Empty keys stand for the current project and branch.
  page->select(ProjectsWidget::Branch, branchKey("main"));
  const velto::app::HistoryDockContext current = page->historyContext(QString(), QString());
  EXPECT_EQ(current.branchLabel, "main");
  EXPECT_EQ(current.projectLabel, "Personal / Deletion truncate");
  ASSERT_EQ(current.commits.size(), 1);
  EXPECT_EQ(current.commits[0].id, revisions[0]);
}

TEST_F(DeletionPageTest, ABranchIsGoneWithItsDraftsAndAnUnbornHeadDeletesItsBranch) {
  openPage("Deletion branch");
  page->select(ProjectsWidget::Branch, branchKey("main"));
  runAndReload("projectInspectorDeleteButton", "projectsBranchInspector");
  EXPECT_EQ(shown, QStringList{"Delete entire branch"});
  EXPECT_FALSE(routes.heads(projectId).contains("main"));
  EXPECT_EQ(drafts(mainId), 0);
  EXPECT_TRUE(branchKey("main").isEmpty());

  // The delete command of an unborn HEAD deletes its branch, after the same question.
  shown.clear();
  page->select(ProjectsWidget::Head, branchKey("draft"));
  ASSERT_EQ(page->currentSelectionKind(), ProjectsWidget::Head);
  runAndReload("projectsRevisionOverviewDelete");
  EXPECT_EQ(shown, QStringList{"Delete entire branch"});
  EXPECT_TRUE(routes.heads(projectId).isEmpty());
}

TEST_F(DeletionPageTest, CancelSendsNothingAndAHeadWithCommitsOnlyDiscardsItsDraft) {
  openPage("Deletion cancel");
  answer = QMessageBox::Cancel;
  const int identityChecks = proxy.seenCount("GET", "/zofta/v1/repository");
  page->select(ProjectsWidget::Branch, branchKey("main"));
  page->deleteInspectedBranch();
  page->select(ProjectsWidget::Revision, revisions[2]);
  page->deleteInspectedRevision();
  click(page.get(), "projectsRevisionBranchDelete");  // the revision's branch editor
  page->select(ProjectsWidget::Head, branchKey("draft"));
  page->deleteInspectedRevision();
  EXPECT_EQ(shown, (QStringList{"Delete entire branch", "Delete revision history", "Delete entire branch",
                                "Delete entire branch"}));
  QCoreApplication::processEvents();
  EXPECT_EQ(destructiveWrites(), 0);
  EXPECT_EQ(proxy.seenCount("GET", "/zofta/v1/repository"), identityChecks);
  EXPECT_FALSE(page->catalogueWriter()->isBusy());

  // A HEAD with commits keeps its history: its saved draft is discarded instead.
  shown.clear();
  answer = QMessageBox::Yes;
  page->select(ProjectsWidget::Head, branchKey("main"));
  runAndReload([&] { page->deleteInspectedRevision(); });
  EXPECT_EQ(shown, QStringList{"Delete HEAD working changes"});
  EXPECT_EQ(drafts(mainId), 0);
  EXPECT_EQ(destructiveWrites(), 0);
  EXPECT_EQ(routes.heads(projectId).value("main").second, revisions[2]);
}

TEST_F(DeletionPageTest, AFailedTruncationSaysSoAndReloads) {
  openPage("Deletion refused");
  proxy.setRules({FaultRule::answer("POST", "/zofta/v1/projects/" + projectId.toStdString() + "/branch-ids/",
                                    409, R"({"error":{"code":"conflict","message":"HEAD moved"}})")});
  page->select(ProjectsWidget::Branch, branchKey("main"));
  page->select(ProjectsWidget::Revision, revisions[2]);
  runAndReload([&] { page->deleteInspectedRevision(); });
  EXPECT_EQ(shown, (QStringList{"Delete revision history", "Revision deletion failed"}));
  EXPECT_EQ(routes.heads(projectId).value("main").second, revisions[2]);
  EXPECT_EQ(drafts(mainId), 1);
}

// The demonstration data alone: the built-in demonstration database as the only profile.
class PreviewRemovalTest : public ::testing::Test {
protected:
  PreviewRemovalTest() : dataHome_("XDG_DATA_HOME", home_.path().toStdString()) {
    ProjectServerProfile demo;
    demo.repositoryId = QStringLiteral("preview-local");
    demo.name = QStringLiteral("Demo");
    demo.connectionType = QStringLiteral("local");
    EXPECT_TRUE(saveProjectServerProfiles({demo}));
    page = std::make_unique<ProjectsWidget>();
    page->setMessageSeam(
        [this](QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
          shown.append(title + ": " + text);
          return answer;
        });
  }

  QTemporaryDir home_;
  velto::test::ScopedEnv dataHome_;
  DiskGuiStore disk;
  std::unique_ptr<ProjectsWidget> page;
  QStringList shown;
  QMessageBox::StandardButton answer = QMessageBox::Yes;
};

TEST_F(PreviewRemovalTest, RemovalsReselectInTheirOrderAndTouchNothingElse) {
  // The demonstration database's first project and branch become current with it.
  page->select(ProjectsWidget::Database, "preview-local");
  EXPECT_EQ(page->currentProjectKeyValue(), "preview-north");
  page->select(ProjectsWidget::Branch, page->currentBranchKeyValue());
  EXPECT_EQ(page->currentSelectionId(), "north-main");

  // A branch: the project's first remaining branch is selected.
  click(page.get(), "projectInspectorDeleteButton", "projectsBranchInspector");
  ASSERT_EQ(shown, QStringList{"Delete from preview: Remove this branch from the in-memory UI preview? No "
                               "database data is touched."});
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Branch);
  EXPECT_EQ(page->currentSelectionId(), "north-study");
  EXPECT_EQ(page->currentProject()->branches.size(), 1);

  // "No" keeps it; the last branch removed leaves the project selected.
  answer = QMessageBox::No;
  page->deleteSelection();
  EXPECT_EQ(page->currentProject()->branches.size(), 1);
  answer = QMessageBox::Yes;
  page->deleteInspectedBranch();  // the branch command falls back to the removal for demonstration data
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Project);
  EXPECT_EQ(page->currentSelectionId(), "preview-north");
  EXPECT_TRUE(page->currentProject()->branches.isEmpty());

  // A project: the database's next project and its first branch become current.
  shown.clear();
  click(page.get(), "projectInspectorDeleteButton", "projectsProjectInspector");
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains("Remove this project"));
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Project);
  EXPECT_EQ(page->currentSelectionId(), "preview-south");
  EXPECT_EQ(page->currentBranchKeyValue(), "south-main");

  // Revision deletion does nothing to demonstration data, nor does a database selection.
  shown.clear();
  page->select(ProjectsWidget::Revision, "742b0a90");
  ASSERT_EQ(page->currentSelectionKind(), ProjectsWidget::Revision);
  page->deleteInspectedRevision();
  page->select(ProjectsWidget::Database, "preview-local");
  page->deleteSelection();
  EXPECT_TRUE(shown.isEmpty());

  // The last project gone: the database is selected.
  page->select(ProjectsWidget::Project, "preview-south");
  page->deleteSelection();
  EXPECT_EQ(page->currentSelectionKind(), ProjectsWidget::Database);
  EXPECT_EQ(page->currentSelectionId(), "preview-local");
  EXPECT_TRUE(page->currentProjectKeyValue().isEmpty());
  EXPECT_FALSE(
      std::any_of(page->projectPreviews().cbegin(), page->projectPreviews().cend(),
                  [](const ProjectPreviewData& project) { return project.sourceKey == "preview-local"; }));
}

}  // namespace
}  // namespace velto::app::test
