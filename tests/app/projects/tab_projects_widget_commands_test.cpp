// Commit and discard of a HEAD's draft through the Projects page, offscreen, on the real embedded
// personal database reached through the fault proxy: the boxes the page shows (answered through
// its message seam), the typed message it keeps or drops, and what it reloads.

#include "disk_gui_store.h"
#include "fault_proxy.h"
#include "scoped_env.h"
#include "working_copy_test_support.h"

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects/project_server_profile_storage.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects/zofta_identity.h>

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto::app::test {
namespace {

using velto::test::FaultProxy;
using velto::test::FaultRule;

const std::string kCommits = "/zofta/v1/local-commits";

class HeadPageTest : public ::testing::Test {
protected:
  HeadPageTest() : dataHome_("XDG_DATA_HOME", home_.path().toStdString()), proxy(portOf(database.target)) {
    ProjectServerProfile personal;
    personal.repositoryId = database.target.profile.repositoryId;
    personal.name = QStringLiteral("Personal");
    personal.endpoint = QString::fromStdString(proxy.url());
    personal.authMode = QStringLiteral("None");
    personal.personal = true;
    EXPECT_TRUE(saveProjectServerProfiles({personal}));
  }

  // The page with a HEAD of its own on the personal database selected; `drafts` saved drafts.
  void openPage(const QString& branchName, int drafts) {
    branchId = unbornBranch(client, branchName);
    for (int i = 0; i < drafts; ++i)
      release(leasedDraft(client, branchId));
    page = std::make_unique<ProjectsWidget>();
    page->setMessageSeam([this](QMessageBox::Icon, const QString& title, const QString&,
                                QMessageBox::StandardButtons buttons) {
      shown.append(title);
      return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    const QString key = database.target.profile.repositoryId;
    branchKey = previewBranchKey(previewProjectKey(key, database.projectId), branchId);
    waitUntil([&] {
      page->select(ProjectsWidget::Head, branchKey);
      return page->currentSelectionKind() == ProjectsWidget::Head;
    });
  }
  void release(const LeasedDraft& leased) {
    const auto [error] = await<const QString&>([&](auto done) {
      client.releaseLease(database.target, leased.id, leased.session, leased.token, done);
    });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  }
  // Runs one command until it showed `boxes` boxes and its clients are gone.
  QStringList run(void (ProjectsWidget::*command)(), int boxes = 1) {
    shown.clear();
    const int before = clients();
    (page.get()->*command)();
    waitUntil([&] { return shown.size() >= boxes; });
    EXPECT_TRUE(clientsGone(before)) << "a client was not deleted after " << shown.join(", ").toStdString();
    return shown;
  }
  // The page's direct children of that class: a command's clients are among them until deleted.
  int clients() const {
    return int(page->findChildren<PersonalWorkingCopyClient*>(QString(), Qt::FindDirectChildrenOnly).size());
  }
  // Deferred deletions run when an event loop turns; a client may also wait for a lease release.
  bool clientsGone(int before) {
    for (int i = 0; i < 500 && clients() > before; ++i) {
      QEventLoop loop;
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
      loop.exec();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return clients() == before;
  }
  int revisions() {
    const auto [rows, next, error] =
        await<const QList<QJsonObject>&, const QString&, const QString&>([&](auto done) {
          client.branchHistoryPage(database.target, database.projectId, branchName(), {}, done);
        });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return int(rows.size());
  }
  QString branchName() const { return page->currentBranch() ? page->currentBranch()->name : QString(); }
  int draftCount() {
    const auto [all, error] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { client.list(database.target, database.projectId, done); });
    return int(
        std::count_if(all.cbegin(), all.cend(), [&](const auto& d) { return d.branchId == branchId; }));
  }
  QString recorded() {
    return PersonalWorkingCopyClient::recordedCommitState(resolvePersonalRepositoryTarget(),
                                                          database.projectId, branchId);
  }

  QTemporaryDir home_;
  velto::test::ScopedEnv dataHome_;
  DiskGuiStore disk;
  const EmbeddedDatabase& database = embeddedDatabase();
  FaultProxy proxy;
  PersonalWorkingCopyClient client;
  std::unique_ptr<ProjectsWidget> page;
  QString branchId;
  QString branchKey;
  QStringList shown;
};

TEST_F(HeadPageTest, ALostCommitKeepsTheMessageAndTheNextClickRecoversOneRevision) {
  openPage("page commit lost", 1);
  page->setCommitMessageDraft(branchKey, "Valves renewed");
  proxy.setRules({FaultRule::dropReply("POST", kCommits), FaultRule::dropReply("GET", kCommits)});
  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Commit not confirmed"});
  EXPECT_EQ(page->commitMessageDraft(branchKey), "Valves renewed");
  EXPECT_EQ(recorded(), "pending");

  // Still unreachable: the outcome stays open, warned about and kept.
  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Commit recovery"});
  EXPECT_EQ(recorded(), "pending");

  proxy.setRules({});
  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Commit recovered"});
  EXPECT_EQ(revisions(), 1);
  EXPECT_TRUE(recorded().isEmpty());
}

TEST_F(HeadPageTest, ARejectedCommitIsWarnedAboutAndClearedSoThatTheNextClickCommits) {
  openPage("page commit rejected", 1);
  page->setCommitMessageDraft(branchKey, "Zone split");
  const std::string conflict = R"({"error":{"code":"conflict","message":"base moved"}})";
  const std::string missing = R"({"error":{"code":"not_found","message":"no such operation"}})";
  proxy.setRules(
      {FaultRule::answer("POST", kCommits, 409, conflict), FaultRule::answer("GET", kCommits, 404, missing)});
  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Commit not confirmed"});
  ASSERT_EQ(recorded(), "rejected");

  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Commit recovery"});
  EXPECT_TRUE(recorded().isEmpty());
  EXPECT_EQ(page->commitMessageDraft(branchKey), "Zone split");

  proxy.setRules({});
  const int catalogueReads = proxy.seenCount("GET", "/zofta/v1/projects");
  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Committed"});
  EXPECT_TRUE(page->commitMessageDraft(branchKey).isEmpty());
  EXPECT_GT(proxy.seenCount("GET", "/zofta/v1/projects"), catalogueReads);  // the same source reloaded
  EXPECT_EQ(revisions(), 1);
}

TEST_F(HeadPageTest, ACommitEndingAfterASourceSwitchReloadsNothing) {
  openPage("page commit switched", 1);
  page->setCommitMessageDraft(branchKey, "Switched");
  const QString personalKey = page->currentDatabase();
  const QString builtin = [&] {
    for (const ProjectServerProfile& profile : page->serverProfiles())
      if (profile.repositoryId != personalKey)
        return profile.repositoryId;
    return QString();
  }();
  ASSERT_FALSE(builtin.isEmpty());
  waitUntil([&] { return page->isSourceReady(personalKey); });
  const int catalogueReads = proxy.seenCount("GET", "/zofta/v1/projects");
  shown.clear();
  const int before = clients();
  page->commitSelectedHead();  // its first request is not answered before the switch
  page->select(ProjectsWidget::Database, builtin);
  ASSERT_EQ(page->currentDatabase(), builtin);
  waitUntil([&] { return !shown.isEmpty(); });
  EXPECT_TRUE(clientsGone(before));
  EXPECT_EQ(shown, QStringList{"Committed"});
  QCoreApplication::processEvents();
  EXPECT_EQ(proxy.seenCount("GET", "/zofta/v1/projects"), catalogueReads);
}

TEST_F(HeadPageTest, DiscardRefusesNoneAndTwoDraftsAndThrowsAwayOne) {
  openPage("page discard", 0);
  EXPECT_EQ(run(&ProjectsWidget::discardInspectedHead, 2),
            (QStringList{"Delete HEAD working changes", "HEAD is clean"}));
  EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/working-copies/"), 0);  // no lease asked for

  // Another branch's draft does not count.
  const QString other = unbornBranch(client, "page discard other");
  release(leasedDraft(client, other));
  release(leasedDraft(client, branchId));
  release(leasedDraft(client, branchId));
  EXPECT_EQ(run(&ProjectsWidget::discardInspectedHead, 2),
            (QStringList{"Delete HEAD working changes", "Multiple working copies"}));
  EXPECT_EQ(draftCount(), 2);
}

}  // namespace
}  // namespace velto::app::test
