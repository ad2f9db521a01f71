// The personal working copy dialog on the real embedded databases of 127.0.0.1: the personal one
// stored as the personal connection profile (reached through a fault proxy, so that the tests see
// every request and can lose or change replies), another one as the source of checkouts. Every
// case works on a branch of its own in the personal database's project.

#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/projects/personal_network_open.h>
#include <velto/app/projects/personal_working_copy_dialog.h>
#include <velto/app/projects/project_server_profile_storage.h>
#include <velto/app/projects/zofta_identity.h>

#include "disk_gui_store.h"
#include "fault_proxy.h"
#include "working_copy_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace velto::app::test {
namespace {

using velto::test::FaultProxy;
using velto::test::FaultRule;

// Queues, intents and preferences under scratch locations of this program.
void scratchHome() {
  static QTemporaryDir home;
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
}

ProjectServerProfile personalProfile(const QString& endpoint, const QString& repositoryId) {
  ProjectServerProfile profile;
  profile.repositoryId = repositoryId;
  profile.name = QStringLiteral("Personal");
  profile.endpoint = endpoint;
  profile.authMode = QStringLiteral("None");
  profile.connectionType = QStringLiteral("remote");
  profile.personal = true;
  return profile;
}

struct Progress {
  QString text;
  bool failure = false;
};

// One opening: the dialog's inputs, what it reported and how it ended.
struct Opening {
  std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
  std::vector<Progress> progress;
  std::optional<int> result;
  int finishedCount = 0;
  PersonalWorkingCopyDialog* dialog = nullptr;

  std::vector<QString> failures() const {
    std::vector<QString> texts;
    for (const Progress& step : progress) {
      if (step.failure) {
        texts.push_back(step.text);
      }
    }
    return texts;
  }
};

class WorkingCopyDialogTest : public ::testing::Test {
public:
  WorkingCopyDialogTest() : proxy(portOf(embeddedDatabase().target)) {
    scratchHome();
    QList<ProjectServerProfile> profiles{
        personalProfile(QString::fromStdString(proxy.url()), embeddedDatabase().target.profile.repositoryId)};
    EXPECT_TRUE(saveProjectServerProfiles(profiles));
    branchId =
        unbornBranch(setupClient, QStringLiteral("branch %1").arg(ZoftaIdentity::newUuidV7().right(6)));
  }

  const PersonalRepositoryTarget& personal() const { return embeddedDatabase().target; }
  const QString& projectId() const { return embeddedDatabase().projectId; }

  // A dialog on this case's branch of the personal project (or the given inputs), started.
  std::unique_ptr<Opening> open(std::function<void(PersonalWorkingCopyDialog&)> beforeStart = {},
                                const QString& head = QString(),
                                const QString& projectName = QStringLiteral("Zone"),
                                const QString& sourceRepository = QString(),
                                const QString& sourceEndpoint = QString(), const QString& project = QString(),
                                const QString& branch = QString()) {
    auto opening = std::make_unique<Opening>();
    Opening* raw = opening.get();
    raw->dialog = new PersonalWorkingCopyDialog(
        project.isEmpty() ? projectId() : project, branch.isEmpty() ? branchId : branch,
        QStringLiteral("work"), head,
        sourceRepository.isEmpty() ? personal().profile.repositoryId : sourceRepository, sourceEndpoint,
        projectName, raw->page.get(), [raw](const QString& text, bool failure) {
          raw->progress.push_back({text, failure});
        });
    QObject::connect(raw->dialog, &QDialog::finished, raw->page.get(), [raw](int result) {
      raw->result = result;
      ++raw->finishedCount;
    });
    if (beforeStart) {
      beforeStart(*raw->dialog);
    }
    raw->dialog->start();
    return opening;
  }

  static void finish(Opening& opening) {
    waitUntil([&] { return opening.result.has_value(); });
    QCoreApplication::processEvents();
  }

  QList<PersonalWorkingCopyInfo> drafts(const QString& branch = QString()) {
    const auto [all, error] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { setupClient.list(personal(), projectId(), done); });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QList<PersonalWorkingCopyInfo> mine;
    for (const PersonalWorkingCopyInfo& draft : all) {
      if (draft.branchId == (branch.isEmpty() ? branchId : branch)) {
        mine.append(draft);
      }
    }
    return mine;
  }

  PersonalWorkingCopyInfo createDraft(const QString& base = QString()) {
    const auto [draft, error] = await<const PersonalWorkingCopyInfo&, const QString&>(
        [&](auto done) { setupClient.create(personal(), projectId(), branchId, base, done); });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return draft;
  }

  // A draft with its first network, its setup lease released.
  PersonalWorkingCopyInfo draftWithNetwork() {
    const LeasedDraft leased = leasedDraft(setupClient, branchId);
    releaseLease(leased.id, leased.session, leased.token);
    return reopen(leased.id);
  }

  PersonalWorkingCopyInfo reopen(const QString& id) {
    return std::get<0>(await<const PersonalWorkingCopyInfo&, const QString&>(
        [&](auto done) { setupClient.reopen(personal(), id, done); }));
  }

  void releaseLease(const QString& id, const QString& session, const QString& token) {
    const auto [error] = await<const QString&>(
        [&](auto done) { setupClient.releaseLease(personal(), id, session, token, done); });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  }

  // Commits a draft with a first network on this branch; returns the new HEAD.
  QString commitOnBranch() {
    const LeasedDraft leased = leasedDraft(setupClient, branchId);
    const PersonalWorkingCopyInfo draft = reopen(leased.id);
    const PersonalWorkingCopyLease lease{leased.token, draft.generation, {}};
    const auto [revision, error] = await<const QString&, const QString&>([&](auto done) {
      setupClient.commitSavedDraft(personal(), draft, leased.session, lease, QStringLiteral("first"), done);
    });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    PersonalWorkingCopyClient::acknowledgeRecordedCommit(personal(), projectId(), branchId);
    await<const QString&>([&](auto done) {
      setupClient.releaseLease(personal(), leased.id, leased.session, leased.token, done);
    });
    // Whatever the commit left of its draft goes, so that the case decides the drafts itself.
    for (const PersonalWorkingCopyInfo& left : drafts()) {
      if (left.id == draft.id) {
        discard(left);
      }
    }
    return revision;
  }

  void discard(const PersonalWorkingCopyInfo& draft) {
    const QString session = ZoftaIdentity::newUuidV7();
    const auto [lease, leaseError] = await<const PersonalWorkingCopyLease&, const QString&>(
        [&](auto done) { setupClient.acquireLease(personal(), draft.id, session, 30, done); });
    ASSERT_TRUE(leaseError.isEmpty()) << leaseError.toStdString();
    const auto [error] = await<const QString&>([&](auto done) {
      setupClient.discardDraft(personal(), draft.id, session, lease.token, lease.generation, done);
    });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  }

  // No session holds the draft's writer lease: another one gets it at once.
  bool leaseFree(const QString& draftId) {
    const QString session = ZoftaIdentity::newUuidV7();
    const auto [lease, error] = await<const PersonalWorkingCopyLease&, const QString&>(
        [&](auto done) { setupClient.acquireLease(personal(), draftId, session, 1, done); });
    if (!error.isEmpty()) {
      return false;
    }
    releaseLease(draftId, session, lease.token);
    return true;
  }

  // A queue file of the draft on this computer (its content damaged: the count is by name).
  void queueFileFor(const QString& draftId) {
    PersonalEditQueue queue;
    QString error;
    ASSERT_TRUE(queue.open(PersonalEditQueue::defaultRoot(), QUuid(personal().profile.repositoryId),
                           QUuid(draftId), &error))
        << error.toStdString();
    const QString directory = QDir(PersonalEditQueue::defaultRoot())
                                  .filePath(personal().profile.repositoryId + QLatin1Char('/') + draftId);
    QFile file(QDir(directory).filePath(PersonalEditQueue::fileName(1, QUuid::createUuid())));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("damaged");
  }

  // The working-copy requests the proxy saw, without the identity checks, as "METHOD /path".
  std::vector<std::string> requests() const {
    std::vector<std::string> seen;
    for (const velto::test::ProxiedRequest& request : proxy.seen()) {
      const std::string path = request.path();
      if (path.find("/repository") == std::string::npos) {
        seen.push_back(request.method + " " + path.substr(std::string("/zofta/v1").size()));
      }
    }
    return seen;
  }

  DiskGuiStore store;
  FaultProxy proxy;
  PersonalWorkingCopyClient setupClient;
  QString branchId;
};

std::string draftPath(const QString& id, const char* rest = "") {
  return "/working-copies/" + id.toStdString() + rest;
}

TEST_F(WorkingCopyDialogTest, AnEmptyDraftOfAnUnbornBranchGetsOneFirstNetworkAndOpensForEditing) {
  auto opening = open();
  finish(*opening);
  ASSERT_EQ(opening->result, QDialog::Accepted)
      << opening->dialog->findChild<QLabel*>(QStringLiteral("projectsWorkingCopiesStatus"))
             ->text()
             .toStdString();
  const QList<PersonalWorkingCopyInfo> after = drafts();
  ASSERT_EQ(after.size(), 1);
  const QString id = after.first().id;
  EXPECT_EQ(opening->dialog->selectedPreviewDraftId(), id);
  EXPECT_EQ(opening->dialog->selectedPreviewGeneration(), after.first().generation);
  EXPECT_TRUE(opening->dialog->selectedEditRequested());
  ASSERT_TRUE(opening->dialog->selectedPreviewNetwork().has_value());
  EXPECT_EQ(opening->dialog->selectedEditNetworkId(),
            opening->dialog->selectedPreviewNetwork()->uuid.toString(QUuid::WithoutBraces));
  EXPECT_EQ(opening->dialog->selectedPreviewNetwork()->name, QStringLiteral("Zone"));
  const std::string networks = "GET " + draftPath(id, "/networks/summary");
  EXPECT_EQ(
      requests(),
      (std::vector<std::string>{
          "GET /working-copies", "POST /working-copies", networks, "POST " + draftPath(id, "/lease"),
          "POST " + draftPath(id, "/initialize-network"), "POST " + draftPath(id, "/release"), networks,
          "GET " + draftPath(id, "/networks/") + opening->dialog->selectedEditNetworkId().toStdString()}));
  EXPECT_TRUE(leaseFree(id));
  EXPECT_EQ(opening->finishedCount, 1);
  EXPECT_TRUE(opening->failures().empty());
}

// The road from the drafts of the branch to the outcome, one starting state per row.
TEST_F(WorkingCopyDialogTest, EachStartingStateEndsInItsOutcome) {
  struct Outcome {
    int result = QDialog::Rejected;
    bool edit = false;
    bool confirmation = false;  // the older-HEAD question was asked (and answered "Open older draft")
    QString failure;
    int draftsAfter = 1;
    bool baseIsHead = true;  // the draft handed over sits on the branch HEAD
    bool keptDraft = true;   // the draft handed over is the one the case started with
  };
  struct Case {
    const char* what;
    // Prepares the branch; returns the draft the case starts with (empty id: none) and the HEAD.
    std::function<std::pair<QString, QString>(WorkingCopyDialogTest&)> prepare;
    Outcome expected;
  };
  const Case cases[] = {
      {"one current draft",
       [](WorkingCopyDialogTest& t) {
         return std::pair{t.draftWithNetwork().id, QString()};
       },
       {QDialog::Accepted, true, false, {}, 1, true, true}},
      {"no draft of a committed branch",
       [](WorkingCopyDialogTest& t) {
         return std::pair{QString(), t.commitOnBranch()};
       },
       {QDialog::Accepted, true, false, {}, 1, true, false}},
      {"outdated clean draft is replaced unasked",
       [](WorkingCopyDialogTest& t) {
         const QString old = t.createDraft().id;
         return std::pair{old, t.commitOnBranch()};
       },
       {QDialog::Accepted, true, false, {}, 1, true, false}},
      {"outdated draft with a saved edit is kept and opened on its older base",
       [](WorkingCopyDialogTest& t) {
         const QString old = t.draftWithNetwork().id;
         return std::pair{old, t.commitOnBranch()};
       },
       {QDialog::Accepted, true, true, {}, 1, false, true}},
      {"outdated clean draft with a queued edit is kept",
       [](WorkingCopyDialogTest& t) {
         const QString old = t.createDraft().id;
         const QString head = t.commitOnBranch();
         t.queueFileFor(old);
         return std::pair{old, head};
       },
       {QDialog::Accepted, true, true, {}, 1, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    branchId = unbornBranch(setupClient, QStringLiteral("road %1").arg(ZoftaIdentity::newUuidV7().right(6)));
    const auto [startDraft, head] = c.prepare(*this);
    proxy.clearLog();
    bool asked = false;
    auto opening = open(
        [&](PersonalWorkingCopyDialog& dialog) {
          dialog.confirmationOpened = [&](QMessageBox& box) {
            asked = true;
            for (QAbstractButton* button : box.buttons()) {
              if (button->text() == QStringLiteral("Open older draft")) {
                QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
              }
            }
          };
        },
        head);
    finish(*opening);
    EXPECT_EQ(opening->result, c.expected.result);
    EXPECT_EQ(asked, c.expected.confirmation);
    EXPECT_EQ(opening->dialog->selectedEditRequested(), c.expected.edit);
    const QList<PersonalWorkingCopyInfo> after = drafts();
    EXPECT_EQ(after.size(), c.expected.draftsAfter);
    if (after.size() == 1 && c.expected.result == QDialog::Accepted) {
      const PersonalWorkingCopyInfo& draft = after.first();
      EXPECT_EQ(opening->dialog->selectedPreviewDraftId(), draft.id);
      EXPECT_EQ(draft.baseRevision == head, c.expected.baseIsHead);
      EXPECT_EQ(draft.id == startDraft, c.expected.keptDraft);
      EXPECT_TRUE(leaseFree(draft.id));
    }
    EXPECT_EQ(opening->finishedCount, 1);
    EXPECT_TRUE(opening->failures().empty());
    if (startDraft.isEmpty()) {
      EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/working-copies/"), 0)
          << "no lease without a draft to replace";
    }
  }
}

}  // namespace
}  // namespace velto::app::test
