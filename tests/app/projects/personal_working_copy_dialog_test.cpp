// The personal working copy dialog on the real embedded databases of 127.0.0.1: the personal one
// stored as the personal connection profile (reached through a fault proxy, so that the tests see
// every request and can lose or change replies), another one as the source of checkouts. Every
// case works on a branch of its own in the personal database's project.

#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/projects/personal_network_open.h>
#include <velto/app/projects/personal_working_copy_dialog.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>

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
#include <QPointer>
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
    const auto [error] = await<const QString&>([&, &lease = lease](auto done) {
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
    const char* answer = "Open older draft";  // to the older-HEAD question
    std::vector<FaultRule> rules = {};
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
      {"outdated draft with a saved edit, the question declined",
       [](WorkingCopyDialogTest& t) {
         const QString old = t.draftWithNetwork().id;
         return std::pair{old, t.commitOnBranch()};
       },
       {QDialog::Rejected, false, true, QStringLiteral("Opening the older draft was cancelled."), 1, false,
        true},
       "Cancel"},
      {"a replacement whose discard reply is lost",
       [](WorkingCopyDialogTest& t) {
         const QString old = t.createDraft().id;
         return std::pair{old, t.commitOnBranch()};
       },
       {QDialog::Accepted, true, false, {}, 1, true, false},
       "Open older draft",
       [] {
         FaultRule lost = FaultRule::dropReply("POST", {});
         lost.pathRegex = ".*/discard";
         return std::vector{lost};
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    branchId = unbornBranch(setupClient, QStringLiteral("road %1").arg(ZoftaIdentity::newUuidV7().right(6)));
    const auto [startDraft, head] = c.prepare(*this);
    proxy.setRules(c.rules);
    proxy.clearLog();
    bool asked = false;
    auto opening = open(
        [&](PersonalWorkingCopyDialog& dialog) {
          dialog.confirmationOpened = [&](QMessageBox& box) {
            asked = true;
            for (QAbstractButton* button : box.buttons()) {
              if (button->text() == QString::fromUtf8(c.answer)) {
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
    EXPECT_EQ(opening->failures(), c.expected.failure.isEmpty() ? std::vector<QString>{}
                                                                : std::vector<QString>{c.expected.failure});
    proxy.clearRules();
    if (startDraft.isEmpty()) {
      EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/working-copies/"), 0)
          << "no lease without a draft to replace";
    }
  }
}

std::string errorBody(const char* message) {
  return QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                    QJsonObject{{QStringLiteral("code"), QStringLiteral("refused")},
                                                {QStringLiteral("message"), QString::fromUtf8(message)}}}})
      .toJson(QJsonDocument::Compact)
      .toStdString();
}

std::string summaryBody(const PersonalWorkingCopyInfo& draft, const QString& generation,
                        const QJsonArray& networks) {
  return QJsonDocument(QJsonObject{{QStringLiteral("scope"), QStringLiteral("working-copy")},
                                   {QStringLiteral("draftId"), draft.id},
                                   {QStringLiteral("generation"), generation},
                                   {QStringLiteral("networks"), networks},
                                   {QStringLiteral("networkCount"), networks.size()}})
      .toJson(QJsonDocument::Compact)
      .toStdString();
}

FaultRule answerRegex(const char* method, std::string regex, int status, std::string body) {
  FaultRule rule = FaultRule::answer(method, {}, status, std::move(body));
  rule.pathRegex = std::move(regex);
  return rule;
}

// Every automatic path that fails ends the hidden dialog once, Rejected, with its text.
TEST_F(WorkingCopyDialogTest, EveryAutomaticFailureRejectsOnceWithItsText) {
  struct Case {
    const char* what;
    // Prepares the branch and returns the proxy's rules.
    std::function<std::vector<FaultRule>(WorkingCopyDialogTest&)> prepare;
    QString failure;  // the reported text, or its beginning when it ends in "…"
    const char* neverSent = nullptr;
    QString projectName = QStringLiteral("Zone");
  };
  const QString v7 = ZoftaIdentity::newUuidV7();
  const auto summaryOf = [](const char* what) {
    return [what](WorkingCopyDialogTest& t) {
      const PersonalWorkingCopyInfo draft = t.draftWithNetwork();
      const QString generation = draft.generation;
      QJsonArray networks;
      if (QByteArray(what) == "moved") {
        return std::vector{answerRegex("GET", ".*/networks/summary", 200,
                                       summaryBody(draft, QString::number(generation.toInt() + 1), {}))};
      }
      networks.append(
          QJsonObject{{QStringLiteral("id"),
                       QByteArray(what) == "bad" ? QStringLiteral("zone") : ZoftaIdentity::newUuidV7()}});
      if (QByteArray(what) == "two") {
        networks.append(QJsonObject{{QStringLiteral("id"), ZoftaIdentity::newUuidV7()}});
      }
      return std::vector{
          answerRegex("GET", ".*/networks/summary", 200, summaryBody(draft, generation, networks))};
    };
  };
  const Case cases[] = {
      {"listing refused",
       [](WorkingCopyDialogTest&) {
         return std::vector{FaultRule::answer("GET", "/zofta/v1/working-copies?", 500, errorBody("down"))};
       },
       QStringLiteral("Cannot read the private drafts in your personal ZOFTA: down (refused)")},
      {"creation refused",
       [](WorkingCopyDialogTest&) {
         return std::vector{answerRegex("POST", "/zofta/v1/working-copies", 500, errorBody("full"))};
       },
       QStringLiteral("Draft creation failed: full (refused). The project/branch…")},
      {"generation moved during discovery", summaryOf("moved"),
       QStringLiteral("Draft changed during network discovery. Reopen it before editing."), "/networks/0"},
      {"network id not a UUIDv7", summaryOf("bad"),
       QStringLiteral("Saved draft returned an invalid network UUIDv7.")},
      {"two networks", summaryOf("two"),
       QStringLiteral("Multiple hydraulic networks exist in this draft. Choose a network explicitly before "
                      "editing.")},
      {"load refused",
       [](WorkingCopyDialogTest& t) {
         t.draftWithNetwork();
         return std::vector{answerRegex("GET", ".*/networks/[0-9a-f-]{36}", 500, errorBody("gone"))};
       },
       QStringLiteral("Draft loaded, but hydraulic network hydration failed: …")},
      {"lease refused for the first network",
       [](WorkingCopyDialogTest&) {
         return std::vector{answerRegex("POST", ".*/lease", 409, errorBody("held"))};
       },
       QStringLiteral("Unable to acquire private draft lease: held (refused)"), "/initialize-network"},
      {"generation moved under the lease",
       [v7](WorkingCopyDialogTest&) {
         return std::vector{answerRegex(
             "POST", ".*/lease", 200,
             QJsonDocument(QJsonObject{{QStringLiteral("token"), v7},
                                       {QStringLiteral("generation"), QStringLiteral("7")},
                                       {QStringLiteral("expiresAtMs"), QStringLiteral("99999999999999")}})
                 .toJson()
                 .toStdString())};
       },
       QStringLiteral("Draft generation changed. Reopen it before initializing a network."),
       "/initialize-network"},
      {"initialisation and its release both fail",
       [](WorkingCopyDialogTest&) {
         return std::vector{answerRegex("POST", ".*/initialize-network", 500, errorBody("disk")),
                            answerRegex("POST", ".*/release", 500, errorBody("lost"))};
       },
       QStringLiteral(
           "Network initialization was not confirmed: disk (refused) Reopen the draft before retrying "
           "initialization; the first network may already exist. Reopen the draft to check whether it "
           "succeeded. lost (refused)")},
      {"project name of spaces only", [](WorkingCopyDialogTest&) { return std::vector<FaultRule>{}; },
       QStringLiteral("The project needs a name before initializing a network."), "/lease",
       QStringLiteral("  ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    branchId = unbornBranch(setupClient, QStringLiteral("fail %1").arg(ZoftaIdentity::newUuidV7().right(6)));
    proxy.setRules(c.prepare(*this));
    proxy.clearLog();
    auto opening = open({}, QString(), c.projectName);
    finish(*opening);
    EXPECT_EQ(opening->result, QDialog::Rejected);
    EXPECT_EQ(opening->finishedCount, 1);
    const std::vector<QString> failures = opening->failures();
    ASSERT_EQ(failures.size(), 1u);
    if (c.failure.endsWith(QChar(0x2026))) {
      EXPECT_TRUE(failures.front().startsWith(c.failure.chopped(1))) << failures.front().toStdString();
    } else {
      EXPECT_EQ(failures.front(), c.failure);
    }
    EXPECT_FALSE(opening->dialog->isVisible());
    const int initialisations = proxy.seenCount("POST", "") > 0 ? [&] {
      int n = 0;
      for (const std::string& request : requests()) {
        n += request.find("/initialize-network") != std::string::npos ? 1 : 0;
      }
      return n;
    }() : 0;
    EXPECT_LE(initialisations, 1) << "a first network is never initialised twice";
    if (c.neverSent) {
      for (const std::string& request : requests()) {
        EXPECT_EQ(request.find(c.neverSent), std::string::npos) << request;
      }
    }
    // A lease granted for the first network always goes back.
    int leases = 0;
    int releases = 0;
    for (const std::string& request : requests()) {
      leases += request.ends_with("/lease") ? 1 : 0;
      releases += request.ends_with("/release") ? 1 : 0;
    }
    if (std::string(c.what) != "lease refused for the first network") {
      EXPECT_EQ(releases, leases);
    }
    proxy.clearRules();
  }
}

TEST_F(WorkingCopyDialogTest, WithoutAPersonalDatabaseNothingIsSent) {
  QList<ProjectServerProfile> none;
  ASSERT_TRUE(saveProjectServerProfiles(none));
  proxy.clearLog();
  auto opening = open();
  ASSERT_TRUE(opening->result.has_value()) << "the refusal comes at once";
  EXPECT_EQ(*opening->result, QDialog::Rejected);
  EXPECT_EQ(opening->failures(), std::vector<QString>{QStringLiteral(
                                     "Select a personal database in Projects → Server Inspector first.")});
  EXPECT_TRUE(opening->dialog->targetRepositoryId().isEmpty());
  EXPECT_TRUE(proxy.seen().empty());

  // Without a progress callback the texts only reach the dialog.
  PersonalWorkingCopyDialog quiet(projectId(), branchId, QStringLiteral("work"), QString(), QString(),
                                  QString(), QStringLiteral("Zone"), nullptr, {});
  quiet.start();
  EXPECT_EQ(quiet.result(), QDialog::Rejected);
  EXPECT_EQ(quiet.findChild<QLabel*>(QStringLiteral("projectsWorkingCopiesStatus"))->text(),
            QStringLiteral("Select a personal database in Projects → Server Inspector first."));
}

TEST_F(WorkingCopyDialogTest, DestroyingTheDialogMidRequestRunsNoCallback) {
  draftWithNetwork();
  FaultRule hold = FaultRule::holdReply("GET", {});
  hold.pathRegex = ".*/networks/summary";
  proxy.setRules({hold});
  auto opening = open();
  waitUntil([&] { return proxy.seenCount("GET", "/zofta/v1/working-copies/") >= 2; });
  QTest::qWait(50);
  const size_t reported = opening->progress.size();
  delete opening->dialog;
  proxy.clearRules();
  QTest::qWait(100);
  EXPECT_EQ(opening->progress.size(), reported);
  EXPECT_FALSE(opening->result.has_value());
}

// A branch of another database: checked out once, and one source update at most.
TEST_F(WorkingCopyDialogTest, ABranchOfAnotherDatabaseIsCheckedOutAndUpdatedAtMostOnce) {
  const PersonalRepositoryTarget& source = otherEmbeddedDatabase();
  FaultProxy sourceProxy(portOf(source));
  const auto [project, projectError] = await<const QJsonObject&, const QString&>([&](auto done) {
    setupClient.request(
        source, "POST", QStringLiteral("/projects"),
        {{QStringLiteral("name"), QStringLiteral("shared zone")}, {QStringLiteral("unborn"), true}}, done);
  });
  ASSERT_TRUE(projectError.isEmpty()) << projectError.toStdString();
  const QString sourceProject = project.value(QLatin1String("id")).toString();
  const QString sourceBranch = ZoftaIdentity::newUuidV7();
  const auto [branch, branchError] = await<const QJsonObject&, const QString&>([&](auto done) {
    setupClient.request(source, "POST", QStringLiteral("/projects/%1/branches").arg(sourceProject),
                        {{QStringLiteral("name"), QStringLiteral("plan b")},
                         {QStringLiteral("unborn"), true},
                         {QStringLiteral("id"), sourceBranch}},
                        done);
  });
  ASSERT_TRUE(branchError.isEmpty()) << branchError.toStdString();
  const QString endpoint = QString::fromStdString(sourceProxy.url());

  auto first = open({}, QString(), QStringLiteral("Shared zone"), source.profile.repositoryId, endpoint,
                    sourceProject, sourceBranch);
  finish(*first);
  EXPECT_EQ(first->result, QDialog::Accepted);
  EXPECT_TRUE(std::any_of(first->progress.begin(), first->progress.end(), [](const Progress& step) {
    return step.text == QStringLiteral("Checking out unborn branch into personal ZOFTA…");
  }));
  EXPECT_GT(sourceProxy.seen().size(), 0u);

  // The branch's draft holds a first network now; a clean one takes its place.
  branchId = sourceBranch;
  const auto [all, listError] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
      [&](auto done) { setupClient.list(personal(), sourceProject, done); });
  ASSERT_EQ(all.size(), 1);
  discard(all.first());
  const auto [clean, createError] = await<const PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { setupClient.create(personal(), sourceProject, sourceBranch, QString(), done); });
  ASSERT_TRUE(createError.isEmpty()) << createError.toStdString();

  // The page read a HEAD that the source does not have: one update is tried, then the personal HEAD
  // is used as it stands.
  sourceProxy.clearLog();
  auto second = open({}, ZoftaIdentity::newUuidV7(), QStringLiteral("Shared zone"),
                     source.profile.repositoryId, endpoint, sourceProject, sourceBranch);
  finish(*second);
  EXPECT_EQ(second->result, QDialog::Accepted);
  EXPECT_EQ(second->dialog->selectedPreviewDraftId(), clean.id);
  int updates = 0;
  for (const velto::test::ProxiedRequest& request : sourceProxy.seen()) {
    updates += request.path().find("/branch-ids/") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(updates, 1);
  bool told = false;
  for (const Progress& step : second->progress) {
    told = told || step.text == QStringLiteral("Updating the branch from its source repository…");
  }
  EXPECT_TRUE(told);
}

// A branch of another database is checked out before its draft is made. An opening whose draft
// creation fails after that removes the checkout again, or names the branch it could not remove;
// a branch checked out before the opening stays.
TEST_F(WorkingCopyDialogTest, AFailedDraftCreationRemovesTheCheckoutItMadeOrSaysWhichIsLeft) {
  const PersonalRepositoryTarget& source = otherEmbeddedDatabase();
  const QString endpoint = source.profile.endpoint;
  const struct {
    const char* name;
    bool checkedOutBefore;
    bool removalRefused;
    const char* ending;
  } cases[] = {
      {"checkout removed", false, false,
       " The branch this opening checked out into your personal ZOFTA was removed again."},
      {"removal refused", false, true, " Its private checkout is left: branch "},
      {"checked out before", true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [project, projectError] = await<const QJsonObject&, const QString&>([&](auto done) {
      setupClient.request(
          source, "POST", QStringLiteral("/projects"),
          {{QStringLiteral("name"), QString::fromUtf8(c.name)}, {QStringLiteral("unborn"), true}}, done);
    });
    ASSERT_TRUE(projectError.isEmpty()) << projectError.toStdString();
    const QString sourceProject = project.value(QLatin1String("id")).toString();
    const QString sourceBranch = ZoftaIdentity::newUuidV7();
    const auto [branch, branchError] = await<const QJsonObject&, const QString&>([&](auto done) {
      setupClient.request(source, "POST", QStringLiteral("/projects/%1/branches").arg(sourceProject),
                          {{QStringLiteral("name"), QStringLiteral("zone")},
                           {QStringLiteral("unborn"), true},
                           {QStringLiteral("id"), sourceBranch}},
                          done);
    });
    ASSERT_TRUE(branchError.isEmpty()) << branchError.toStdString();
    const auto inPersonal = [&] {
      const auto [head, error] = await<const QString&, const QString&>(
          [&](auto done) { setupClient.branchHead(personal(), sourceProject, sourceBranch, done); });
      return error.isEmpty();
    };
    if (c.checkedOutBefore) {
      const auto [error] = await<const QString&>([&](auto done) {
        setupClient.checkoutBranchPrivately(personal(), endpoint, source.profile.repositoryId, sourceProject,
                                            QStringLiteral("Zone"), sourceBranch, QString(), done);
      });
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    std::vector<FaultRule> rules{answerRegex("POST", "/zofta/v1/working-copies", 500, errorBody("full"))};
    if (c.removalRefused) {
      rules.push_back(answerRegex("POST", ".*/branch-ids/.*/delete", 500, errorBody("disk quota reached")));
    }
    proxy.setRules(rules);
    auto opening = open({}, QString(), QStringLiteral("Zone"), source.profile.repositoryId, endpoint,
                        sourceProject, sourceBranch);
    finish(*opening);
    proxy.clearRules();
    EXPECT_EQ(opening->result, QDialog::Rejected);
    const std::vector<QString> failures = opening->failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures.front().startsWith(QStringLiteral("Draft creation failed: full (refused).")))
        << failures.front().toStdString();
    if (c.removalRefused) {
      EXPECT_TRUE(failures.front().contains(QString::fromUtf8(c.ending) + sourceBranch) &&
                  failures.front().contains(QStringLiteral("disk quota reached")))
          << failures.front().toStdString();
    } else {
      EXPECT_TRUE(failures.front().endsWith(QString::fromUtf8(c.ending))) << failures.front().toStdString();
    }
    EXPECT_EQ(inPersonal(), c.checkedOutBefore || c.removalRefused);
  }
}

struct Chooser {
  explicit Chooser(PersonalWorkingCopyDialog& dialog)
      : list(dialog.findChild<QListWidget*>(QStringLiteral("projectsWorkingCopiesList"))),
        refresh(dialog.findChild<QPushButton*>(QStringLiteral("projectsWorkingCopiesRefresh"))),
        reopen(dialog.findChild<QPushButton*>(QStringLiteral("projectsWorkingCopiesReopen"))),
        view(dialog.findChild<QPushButton*>(QStringLiteral("projectsWorkingCopiesViewNetwork"))),
        edit(dialog.findChild<QPushButton*>(QStringLiteral("projectsWorkingCopiesEditNetwork"))),
        status(dialog.findChild<QLabel*>(QStringLiteral("projectsWorkingCopiesStatus"))),
        details(dialog.findChild<QLabel*>(QStringLiteral("projectsWorkingCopyDetails"))) {}
  // Enabled: list, Refresh, Reopen, View, Edit.
  std::string state() const {
    std::string text;
    for (const QWidget* widget : std::initializer_list<const QWidget*>{list, refresh, reopen, view, edit}) {
      text += widget->isEnabled() ? '1' : '0';
    }
    return text;
  }
  QListWidget* list;
  QPushButton* refresh;
  QPushButton* reopen;
  QPushButton* view;
  QPushButton* edit;
  QLabel* status;
  QLabel* details;
};

TEST_F(WorkingCopyDialogTest, TheChooserEnablesWhatTheStateAllows) {
  const PersonalWorkingCopyInfo first = draftWithNetwork();
  const PersonalWorkingCopyInfo second = draftWithNetwork();
  auto opening = open();
  PersonalWorkingCopyDialog& dialog = *opening->dialog;
  Chooser chooser(dialog);
  waitUntil([&] { return dialog.isVisible() && chooser.refresh->isEnabled(); });
  EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
  EXPECT_EQ(chooser.list->count(), 2);
  EXPECT_EQ(chooser.list->item(0)->text(),
            QStringLiteral("%1 · generation %2 · modified").arg(first.id, first.generation));

  const FaultRule loadRefused = answerRegex("GET", ".*/networks/[0-9a-f-]{36}", 500, errorBody("gone"));
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<bool()> until;  // empty: at once
    std::string state;            // list, Refresh, Reopen, View, Edit
  };
  const auto verified = [&] { return chooser.view->isEnabled(); };
  const auto failed = [&] { return chooser.status->text().startsWith(QStringLiteral("Draft loaded, but")); };
  const Step steps[] = {
      {"listed, no row", [] {}, {}, "11000"},
      {"a row chosen", [&] { chooser.list->setCurrentRow(0); }, {}, "11100"},
      {"reopening", [&] { chooser.reopen->click(); }, {}, "00000"},
      {"verified", [] {}, verified, "11111"},
      {"another row", [&] { chooser.list->setCurrentRow(1); }, {}, "11100"},
      {"a failure keeps the chooser",
       [&] {
         proxy.setRules({loadRefused});
         chooser.reopen->click();
       },
       failed, "11100"},
      {"reopened again",
       [&] {
         proxy.clearRules();
         chooser.reopen->click();
       },
       verified, "11111"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    if (step.until) {
      waitUntil(step.until);
    }
    EXPECT_EQ(chooser.state(), step.state);
    EXPECT_FALSE(opening->result.has_value());
  }
  EXPECT_TRUE(chooser.details->text().contains(QStringLiteral("Verified hydraulic network: zone")));
  EXPECT_TRUE(chooser.details->text().contains(second.id));
  int told = 0;
  for (const Progress& step : opening->progress) {
    told += step.text == QStringLiteral("Multiple saved drafts: select the one to open.") ? 1 : 0;
  }
  EXPECT_EQ(told, 1);

  chooser.edit->click();
  ASSERT_EQ(opening->result, QDialog::Accepted);
  EXPECT_TRUE(dialog.selectedEditRequested());
  EXPECT_EQ(dialog.selectedPreviewDraftId(), second.id);
}

// The application hands the change on to its widgets through posted events.
void deliverLanguageChange() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
  }
}

TEST_F(WorkingCopyDialogTest, ALanguageSwitchRetranslatesEverythingButAFailure) {
  draftWithNetwork();
  draftWithNetwork();
  auto opening = open();
  PersonalWorkingCopyDialog& dialog = *opening->dialog;
  Chooser chooser(dialog);
  waitUntil([&] { return chooser.refresh->isEnabled(); });
  chooser.list->setCurrentRow(0);
  chooser.reopen->click();
  waitUntil([&] { return chooser.view->isEnabled(); });

  QTranslator german;
  ASSERT_TRUE(german.load(QStringLiteral(":/i18n/velto_gui_de.qm")));
  QCoreApplication::installTranslator(&german);
  deliverLanguageChange();
  EXPECT_TRUE(chooser.list->item(0)->text().contains(QStringLiteral(" · Generation ")));
  EXPECT_TRUE(chooser.details->text().startsWith(QStringLiteral("Entwurf-UUIDv7:")));
  EXPECT_TRUE(chooser.details->text().contains(QStringLiteral("Geprüftes hydraulisches Netz: zone")));
  EXPECT_EQ(chooser.status->text(),
            QStringLiteral("Hydraulisches Modell geprüft und bereit zur privaten Bearbeitung."));
  EXPECT_EQ(opening->progress.back().text, chooser.status->text());
  EXPECT_FALSE(opening->progress.back().failure);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Hydraulisches Netz im Editor öffnen"));
  EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->text(),
            QStringLiteral("Schließen"));

  proxy.setRules({answerRegex("GET", ".*/networks/[0-9a-f-]{36}", 500, errorBody("gone"))});
  chooser.reopen->click();
  waitUntil([&] { return chooser.refresh->isEnabled(); });
  const QString failure = chooser.status->text();
  ASSERT_TRUE(failure.startsWith(QStringLiteral("Entwurf geladen, aber"))) << failure.toStdString();
  const size_t reported = opening->progress.size();

  QCoreApplication::removeTranslator(&german);
  QTranslator arabic;
  ASSERT_TRUE(arabic.load(QStringLiteral(":/i18n/velto_gui_ar.qm")));
  QCoreApplication::installTranslator(&arabic);
  deliverLanguageChange();
  EXPECT_TRUE(chooser.list->item(1)->text().contains(QStringLiteral(" · الجيل ")));
  EXPECT_EQ(chooser.reopen->text(), QStringLiteral("إعادة فتح المسودة المحددة"));
  EXPECT_EQ(chooser.status->text(), failure);
  EXPECT_EQ(opening->progress.size(), reported);
  QCoreApplication::removeTranslator(&arabic);
  deliverLanguageChange();
}

// The page's end of an opening: edit, view, or a failure, and the dialog deleted in every case.
TEST_F(WorkingCopyDialogTest, TheOpeningHandsTheDraftOnAndDeletesTheDialog) {
  struct Handed {
    std::vector<Progress> progress;
    QString editDraft;
    QString editNetwork;
    QString previewDraft;
    QString previewGeneration;
  };
  QWidget page;
  const auto run = [&](Handed& handed, const std::function<void(const QString&)>& onProgress = {}) {
    NetworkOpenHandlers handlers;
    handlers.progress = [&handed, onProgress](const QString& text, bool failed) {
      handed.progress.push_back({text, failed});
      if (onProgress) {
        onProgress(text);
      }
    };
    handlers.editRequested = [&handed](const QString& draft, const QString& network,
                                       std::shared_ptr<const PersonalOpenedDraft>) {
      handed.editDraft = draft;
      handed.editNetwork = network;
    };
    handlers.previewRequested = [&handed](const model::NetworkHydraulic&, const QString& draft,
                                          const QString& generation) {
      handed.previewDraft = draft;
      handed.previewGeneration = generation;
    };
    const NetworkOpenInputs inputs{projectId(),
                                   branchId,
                                   QStringLiteral("work"),
                                   QString(),
                                   personal().profile.repositoryId,
                                   QString(),
                                   QStringLiteral("Zone")};
    return QPointer<PersonalWorkingCopyDialog>(runPersonalWorkingCopyDialog(&page, inputs, {}, handlers));
  };
  const auto settle = [](const QPointer<PersonalWorkingCopyDialog>& dialog) {
    waitUntil([&] { return dialog.isNull(); });
  };

  const PersonalWorkingCopyInfo draft = draftWithNetwork();
  Handed edited;
  settle(run(edited));
  EXPECT_EQ(edited.editDraft, draft.id);
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(edited.editNetwork));

  // The personal database changes while the dialog runs.
  Handed moved;
  bool switched = false;
  settle(run(moved, [&](const QString& text) {
    if (!switched && text == QStringLiteral("Discovering the saved hydraulic network…")) {
      switched = true;
      QList<ProjectServerProfile> other{personalProfile(otherEmbeddedDatabase().profile.endpoint,
                                                        otherEmbeddedDatabase().profile.repositoryId)};
      ASSERT_TRUE(saveProjectServerProfiles(other));
    }
  }));
  EXPECT_TRUE(switched);
  EXPECT_TRUE(moved.editDraft.isEmpty());
  ASSERT_FALSE(moved.progress.empty());
  EXPECT_EQ(moved.progress.back().text,
            QStringLiteral("Personal database changed during opening. Try again."));
  EXPECT_TRUE(moved.progress.back().failure);
  QList<ProjectServerProfile> back{
      personalProfile(QString::fromStdString(proxy.url()), embeddedDatabase().target.profile.repositoryId)};
  ASSERT_TRUE(saveProjectServerProfiles(back));

  // Two drafts: the chooser, then View.
  draftWithNetwork();
  Handed viewed;
  QPointer<PersonalWorkingCopyDialog> chooserDialog = run(viewed);
  Chooser chooser(*chooserDialog);
  waitUntil([&] { return chooser.refresh->isEnabled(); });
  chooser.list->setCurrentRow(0);
  chooser.reopen->click();
  waitUntil([&] { return chooser.view->isEnabled(); });
  chooser.view->click();
  settle(chooserDialog);
  EXPECT_EQ(viewed.previewDraft, draft.id);
  EXPECT_FALSE(viewed.previewGeneration.isEmpty());
  EXPECT_TRUE(viewed.editDraft.isEmpty());

  // A refusal reaches the page once, through the dialog's own report.
  QList<ProjectServerProfile> none;
  ASSERT_TRUE(saveProjectServerProfiles(none));
  Handed refused;
  settle(run(refused));
  ASSERT_EQ(refused.progress.size(), 1u);
  EXPECT_TRUE(refused.progress.front().failure);
}

TEST_F(WorkingCopyDialogTest, ARefreshThatFindsOneDraftLeavesTheChooser) {
  const PersonalWorkingCopyInfo kept = draftWithNetwork();
  const PersonalWorkingCopyInfo gone = draftWithNetwork();
  auto opening = open();
  Chooser chooser(*opening->dialog);
  waitUntil([&] { return chooser.refresh->isEnabled(); });
  discard(gone);
  chooser.refresh->click();
  finish(*opening);
  EXPECT_EQ(opening->result, QDialog::Accepted);
  EXPECT_TRUE(opening->dialog->selectedEditRequested());
  EXPECT_EQ(opening->dialog->selectedPreviewDraftId(), kept.id);
}

}  // namespace
}  // namespace velto::app::test
