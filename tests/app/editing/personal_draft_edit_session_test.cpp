// The draft editing session against the embedded database: edits of the network model reach the
// draft one frame per save, in order and once, through lost replies and requests; the writer
// lease is taken, renewed in time and released; refused starts and appends change nothing.

#include "draft_session_test_support.h"
#include "editing_test_support.h"
#include "fault_proxy.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/uuid.h>
#include <velto/store/zofta_sys.h>

#include "test_paths.h"

#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <thread>

namespace velto::app::test {
namespace {

using velto::test::FaultProxy;
using velto::test::FaultRule;

std::string draftRoute(const QString& draftId, const char* tail) {
  return "/zofta/v1/working-copies/" + draftId.toStdString() + tail;
}

// Every edit went through once and in order: the draft's journal is exactly the accepted frames,
// its network is the model's and the session's, nothing is pending.
void expectDraftMatchesModel(DraftSessionFixture& fixture) {
  EXPECT_EQ(fixture.session().pendingCount(), 0);
  EXPECT_EQ(fixture.savedFrames(), fixture.accepted);
  const QByteArray saved = velto::test::wholeImage(fixture.savedNetwork());
  EXPECT_EQ(saved, velto::test::wholeImage(fixture.data.networkHydraulic()));
  EXPECT_EQ(saved, velto::test::wholeImage(fixture.session().visibleNetwork()));
}

TEST(DraftEditSessionTest, RefusedStartsAndAppendsChangeNothing) {
  const PersonalRepositoryTarget target = embeddedDatabase().target;
  const QString v7 = ZoftaIdentity::newUuidV7();
  PersonalRepositoryTarget none = target;
  none.kind = PersonalRepositoryTarget::None;
  const struct {
    const char* name;
    PersonalRepositoryTarget target;
    QString draft;
    QString root;
  } cases[] = {
      {"no target", none, v7, QStringLiteral("/tmp/q")},
      {"draft id not v7", target, QUuid::createUuid().toString(QUuid::WithoutBraces),
       QStringLiteral("/tmp/q")},
      {"blank root", target, v7, QStringLiteral("  ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedSession recorded;
    recorded.session->start(c.target, c.draft, v7, c.root);
    EXPECT_EQ(recorded.blockedMessages,
              QStringList{"A verified private repository, draft, network and queue root are required."});
    EXPECT_EQ(recorded.session->state(), PersonalDraftEditSession::Idle);
    QString error;
    EXPECT_FALSE(recorded.session->appendTransaction(
        velto::test::junctionCreationFrame(model::createUuidV7()), &error));
    EXPECT_EQ(error, QStringLiteral("Personal draft writer is not ready."));
    EXPECT_EQ(recorded.blockedMessages.size(), 1);
    recorded.session->stop();
    EXPECT_TRUE(recorded.stoppedMessages.isEmpty());
  }

  DraftSessionFixture fixture;
  fixture.startSession();
  ASSERT_TRUE(fixture.session().isReady());
  fixture.session().start(target, fixture.draft.id, fixture.networkId(), fixture.queueRoot.path());
  EXPECT_EQ(fixture.recorded->blockedMessages,
            QStringList{"Close the previous private draft session before opening another."});
  EXPECT_TRUE(fixture.session().isReady());

  // Blocked: appends are refused with the same text and nothing reaches the queue.
  fixture.session().blockEditing(QStringLiteral("model and draft differ"));
  EXPECT_TRUE(fixture.session().isBlocked());
  const QUuid repository = QUuid::fromString(target.profile.repositoryId);
  QString error;
  EXPECT_FALSE(
      fixture.session().appendTransaction(velto::test::junctionCreationFrame(model::createUuidV7()), &error));
  EXPECT_EQ(error, QStringLiteral("Personal draft writer is not ready."));
  EXPECT_EQ(fixture.session().pendingCount(), 0);
  EXPECT_EQ(PersonalEditQueue::pendingTransactionFileCount(fixture.queueRoot.path(), repository,
                                                           QUuid::fromString(fixture.draft.id)),
            0);
  fixture.stopSession();
  EXPECT_EQ(fixture.recorded->stoppedMessages, QStringList{QString()});
}

TEST(DraftEditSessionTest, AppendsBeforeTheHistoryPositionIsVerifiedAreRefusedWithoutBlocking) {
  DraftSessionFixture fixture;
  fixture.startSession(embeddedDatabase().target, false);
  QString error;
  bool refused = false;
  QObject::connect(&fixture.session(), &PersonalDraftEditSession::ready, &fixture.data, [&] {
    refused = !fixture.session().appendTransaction(velto::test::junctionCreationFrame(model::createUuidV7()),
                                                   &error);
  });
  waitUntil([&] { return fixture.session().canCaptureHistoryEdits(); });
  EXPECT_TRUE(refused);
  EXPECT_EQ(error, QStringLiteral("Editing requires a verified ZOFTA History position."));
  EXPECT_FALSE(fixture.session().isBlocked());
  EXPECT_EQ(fixture.session().pendingCount(), 0);
}

// A lost read of the draft's network summary or of its History cursor leaves editing paused with the
// reason and is asked for again, until the position is verified; nothing blocks on the way.
TEST(DraftEditSessionTest, ALostCursorReadIsAskedForAgainUntilThePositionIsVerified) {
  DraftSessionFixture fixture;
  FaultProxy proxy(portOf(embeddedDatabase().target));
  proxy.setRules({FaultRule::dropRequest("GET", draftRoute(fixture.draft.id, "/networks/summary"), 1),
                  FaultRule::dropRequest("GET", draftRoute(fixture.draft.id, "/history/cursor"), 1)});
  fixture.startSession(through(embeddedDatabase().target, proxy.url()), false);
  PersonalDraftEditSession::Timing timing;
  timing.recoveryDelayUnitMs = 50;
  fixture.session().setTiming(timing);
  QStringList reasons;
  QObject::connect(&fixture.session(), &PersonalDraftEditSession::historyCursorChanged, &fixture.data, [&] {
    const QString status = fixture.session().historyNavigationStatus();
    if (status.startsWith(QStringLiteral("The ZOFTA History cursor could not be read ("))) {
      reasons.append(status);
    }
  });
  waitUntil([&] { return fixture.session().canCaptureHistoryEdits() || fixture.session().isBlocked(); });
  EXPECT_TRUE(fixture.session().canCaptureHistoryEdits());
  EXPECT_TRUE(fixture.recorded->blockedMessages.isEmpty())
      << fixture.recorded->blockedMessages.join("; ").toStdString();
  EXPECT_GE(reasons.size(), 1);
  fixture.addJunction();
  fixture.settle();
  expectDraftMatchesModel(fixture);
}

// A few hundred seeded random edits: every frame is saved once, in order, one save each.
TEST(DraftEditSessionTest, RandomModelEditsReachTheDraftOnceAndInOrder) {
  DraftSessionFixture fixture;
  fixture.seed = 20261219u;
  fixture.startSession();
  ASSERT_TRUE(fixture.session().canCaptureHistoryEdits());
  const int edits = velto::test::testRounds(240);
  for (int i = 0; i < edits; ++i) {
    fixture.randomEdit();
    // Now and then the event loop runs, so saves overlap with further edits.
    if (i % 5 == 0) {
      QCoreApplication::processEvents();
    }
  }
  fixture.settle();
  EXPECT_TRUE(fixture.recorded->blockedMessages.isEmpty())
      << fixture.recorded->blockedMessages.join("; ").toStdString();
  EXPECT_TRUE(fixture.appendRefusals.isEmpty());
  ASSERT_GT(fixture.accepted.size(), edits / 2);
  EXPECT_EQ(fixture.accepted, fixture.captured);
  EXPECT_EQ(fixture.recorded->saveCount, fixture.accepted.size());
  EXPECT_EQ(fixture.session().savedHistoryEvents(), fixture.accepted);
  expectDraftMatchesModel(fixture);
}

// Fails every flush of a directory under `root` made off the thread that installed it (the
// session flushes a saved entry's removal on the thread pool); the rest goes to the disk.
class OffThreadQueueFlushFailure : public zofta::sys::ForwardingBackend {
public:
  explicit OffThreadQueueFlushFailure(const QString& root) : root_(QFile::encodeName(root).toStdString()) {}

  int open(const char* path, int flags, int mode) override {
    const int fd = ForwardingBackend::open(path, flags, mode);
    if (fd >= 0 && (flags & O_DIRECTORY) != 0 && std::string_view(path).starts_with(root_)) {
      const std::lock_guard<std::mutex> lock(mutex_);
      directories_.insert(fd);
    }
    return fd;
  }
  int close(int fd) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      directories_.erase(fd);
    }
    return ForwardingBackend::close(fd);
  }
  int fsync(int fd) override {
    if (std::this_thread::get_id() != installer_) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (directories_.count(fd) != 0) {
        ++failed;
        errno = EIO;
        return -1;
      }
    }
    return ForwardingBackend::fsync(fd);
  }

  std::atomic<int> failed{0};

private:
  const std::string root_;
  const std::thread::id installer_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::set<int> directories_;
};

// A save is confirmed before its queue entry's removal reaches the disk, which the thread pool
// flushes; when that flush fails, editing blocks and says why, the save itself still confirmed.
TEST(DraftEditSessionTest, AFailedFlushOfASavedEntrysRemovalBlocksWithItsReason) {
  DraftSessionFixture fixture;
  fixture.startSession();
  ASSERT_TRUE(fixture.session().canCaptureHistoryEdits());
  OffThreadQueueFlushFailure backend(fixture.queueRoot.path());
  zofta::sys::Backend* previous = zofta::sys::installBackend(&backend);
  fixture.addJunction();
  waitUntil([&] { return !fixture.recorded->blockedMessages.isEmpty(); });
  zofta::sys::installBackend(previous);
  EXPECT_GT(backend.failed.load(), 0);
  EXPECT_EQ(fixture.recorded->saveCount, 1);
  EXPECT_EQ(fixture.savedFrames(), fixture.accepted);
  ASSERT_EQ(fixture.recorded->blockedMessages.size(), 1);
  EXPECT_TRUE(fixture.recorded->blockedMessages.constFirst().contains("local queue acknowledgement failed"))
      << fixture.recorded->blockedMessages.constFirst().toStdString();
  EXPECT_FALSE(fixture.session().canCaptureHistoryEdits());
}

// Lost save replies are confirmed by the client's re-read; lost requests block with the queue
// kept, and a new session over the same queue saves the rest; random cuts never save twice or skip.
TEST(DraftEditSessionTest, LostRepliesAndRequestsNeverSaveAFrameTwiceOrSkipOne) {
  DraftSessionFixture fixture;
  fixture.seed = 7u;
  FaultProxy proxy(portOf(embeddedDatabase().target));
  const PersonalRepositoryTarget proxied = through(embeddedDatabase().target, proxy.url());
  const std::string savePath = draftRoute(fixture.draft.id, "/save-events");
  fixture.startSession(proxied);

  proxy.setRules({FaultRule::dropReply("POST", savePath)});
  for (int i = 0; i < 4; ++i) {
    fixture.addJunction();
  }
  fixture.settle();
  EXPECT_TRUE(fixture.recorded->blockedMessages.isEmpty())
      << fixture.recorded->blockedMessages.join("; ").toStdString();
  EXPECT_EQ(fixture.recorded->uncertainSaves, fixture.accepted.size());
  expectDraftMatchesModel(fixture);

  proxy.setRules({FaultRule::dropRequest("POST", savePath)});
  fixture.addJunction();
  fixture.addJunction();
  waitUntil([&] { return fixture.session().isBlocked(); });
  ASSERT_EQ(fixture.recorded->blockedMessages.size(), 1);
  EXPECT_TRUE(
      fixture.recorded->blockedMessages.constFirst().startsWith("Draft Save not authoritatively confirmed: "))
      << fixture.recorded->blockedMessages.constFirst().toStdString();
  EXPECT_EQ(fixture.session().pendingCount(), 2);
  proxy.clearRules();
  fixture.stopSession();
  fixture.startSession(proxied);
  fixture.settle();
  expectDraftMatchesModel(fixture);

  // Cuts at random places of save replies and requests; each block is followed by a restart.
  std::mt19937 random(99u);
  const int rounds = velto::test::testRounds(12);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    std::vector<FaultRule> rules;
    const std::size_t bytes = 1 + random() % 200;
    const int occurrence = 1 + int(random() % 3);
    FaultRule cut = FaultRule::cutReply("POST", savePath, bytes, occurrence);
    cut.andLater = random() % 2 == 0;
    rules.push_back(cut);
    if (random() % 3 == 0) {
      rules.push_back(FaultRule::dropRequest("POST", savePath, 1 + int(random() % 3)));
    }
    proxy.setRules(rules);
    for (int i = 0; i < 3; ++i) {
      fixture.addJunction();
    }
    fixture.settle();
    proxy.clearRules();
    if (fixture.session().isBlocked()) {
      fixture.stopSession();
      fixture.startSession(proxied);
      fixture.settle();
    }
    ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
    expectDraftMatchesModel(fixture);
  }
}

// A save another process had in flight can land between an opening session's read of the draft
// and its read of the network: the network then comes at a newer generation than the draft read
// said. The session reads the draft again and opens on what the database holds.
TEST(DraftEditSessionTest, ANetworkReadAtAnotherGenerationReadsTheDraftAgain) {
  DraftSessionFixture fixture;
  const QString path =
      QStringLiteral("/working-copies/%1/networks/%2").arg(fixture.draft.id, fixture.networkId());
  const auto [current, readError] = await<const QJsonObject&, const QString&>(
      [&](auto done) { fixture.client.request(embeddedDatabase().target, "GET", path, {}, done); });
  ASSERT_TRUE(readError.isEmpty()) << readError.toStdString();
  QJsonObject later = current;
  later.insert(QStringLiteral("generation"),
               QString::number(current.value(QLatin1String("generation")).toString().toULongLong() + 1));
  FaultProxy proxy(portOf(embeddedDatabase().target));
  FaultRule overtaken;
  overtaken.method = "GET";
  overtaken.pathPrefix = "/zofta/v1" + path.toStdString();
  overtaken.occurrence = 1;
  overtaken.action = velto::test::FaultAction::Answer;
  overtaken.body = QJsonDocument(later).toJson(QJsonDocument::Compact).toStdString();
  proxy.setRules({overtaken});
  fixture.startSession(through(embeddedDatabase().target, proxy.url()));
  fixture.settle();
  EXPECT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
  EXPECT_EQ(fixture.recorded->readyCount, 1);
  expectDraftMatchesModel(fixture);
}

// The opening dialog hands over the draft and network it has just read. A session started on that
// draft reads neither again when its lease finds the same generation; a draft that moved on since,
// or a hand-over for another draft, makes it read everything as an open without one does.
TEST(DraftEditSessionTest, AnOpenTakesTheDialogsReadsOnlyWhileTheDraftIsUnchanged) {
  struct Case {
    const char* name;
    bool draftMovesOn;
    bool otherDraft;
    int reads;  // of the draft, of its network and of its network summary, each
  };
  for (const Case& c : {Case{"current", false, false, 0}, Case{"moved on", true, false, 1},
                        Case{"another draft", false, true, 1}}) {
    SCOPED_TRACE(c.name);
    DraftSessionFixture fixture;
    const PersonalRepositoryTarget& target = embeddedDatabase().target;
    const auto [read, readError] = await<const PersonalWorkingCopyInfo&, const QString&>(
        [&](auto done) { fixture.client.reopen(target, fixture.draft.id, done); });
    ASSERT_TRUE(readError.isEmpty()) << readError.toStdString();
    PersonalDraftEditSession::OpenedDraft opened{target.profile.repositoryId, read, fixture.draft.network,
                                                 true};
    if (c.draftMovesOn) {
      fixture.startSession();
      fixture.addJunction();
      fixture.settle();
      fixture.stopSession();
    }
    if (c.otherDraft) {
      opened.draft.id = ZoftaIdentity::newUuidV7();
    }
    fixture.handOver = opened;
    FaultProxy proxy(portOf(target));
    fixture.startSession(through(target, proxy.url()));
    fixture.settle();
    ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
    const auto reads = [&](const char* tail) {
      const std::string path = draftRoute(fixture.draft.id, tail);
      const std::vector<velto::test::ProxiedRequest> seen = proxy.seen();
      return int(std::count_if(seen.begin(), seen.end(), [&](const velto::test::ProxiedRequest& request) {
        return request.method == "GET" && request.path() == path;
      }));
    };
    EXPECT_EQ(reads(""), c.reads);
    EXPECT_EQ(reads(("/networks/" + fixture.networkId().toStdString()).c_str()), c.reads);
    EXPECT_EQ(reads("/networks/summary"), c.reads);
    EXPECT_EQ(fixture.recorded->readyCount, 1);
    // Editing goes on from what the database holds, the junction of the earlier session included.
    fixture.addJunction();
    fixture.settle();
    expectDraftMatchesModel(fixture);
    fixture.stopSession();
  }
}

TEST(DraftEditSessionTest, AnotherWriterSessionBlocksTheStart) {
  DraftSessionFixture fixture;
  const PersonalRepositoryTarget& target = embeddedDatabase().target;
  const auto [released] = await<const QString&>([&](auto done) {
    fixture.client.releaseLease(target, fixture.draft.id, fixture.draft.session, fixture.draft.token, done);
  });
  ASSERT_TRUE(released.isEmpty()) << released.toStdString();
  const auto [lease, error] = await<const PersonalWorkingCopyLease&, const QString&>([&](auto done) {
    fixture.client.acquireLease(target, fixture.draft.id, ZoftaIdentity::newUuidV7(), 90, done);
  });
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  fixture.startSession();
  ASSERT_TRUE(fixture.session().isBlocked());
  ASSERT_EQ(fixture.recorded->blockedMessages.size(), 1);
  EXPECT_TRUE(fixture.recorded->blockedMessages.constFirst().startsWith(
      "Cannot acquire private draft writer lease: draft held by another writer session"))
      << fixture.recorded->blockedMessages.constFirst().toStdString();
  fixture.stopSession();
}

// The lease is renewed before a save once less than 25 s remain, a renewal at another generation
// blocks, the timer's tick during a save waits for the save, and stop releases the lease.
TEST(DraftEditSessionTest, TheWriterLeaseIsRenewedInTimeCheckedAndReleased) {
  DraftSessionFixture fixture;
  FaultProxy proxy(portOf(embeddedDatabase().target));
  const PersonalRepositoryTarget proxied = through(embeddedDatabase().target, proxy.url());
  const std::string leasePath = draftRoute(fixture.draft.id, "/lease");
  const std::string savePath = draftRoute(fixture.draft.id, "/save-events");
  fixture.startSession(proxied);
  // The clock jumps 70 s ahead, leaving 20 s of the 90 s lease, until the renewal is sent.
  qint64 offsetMs = 70000;
  PersonalDraftEditSession::Timing timing;
  timing.nowMs = [&offsetMs] { return QDateTime::currentMSecsSinceEpoch() + offsetMs; };
  fixture.session().setTiming(timing);
  QObject::connect(&fixture.session(), &PersonalDraftEditSession::historyCursorChanged, &fixture.data, [&] {
    if (fixture.session().state() == PersonalDraftEditSession::RenewingLease) {
      offsetMs = 0;
    }
  });
  proxy.clearLog();
  fixture.addJunction();
  fixture.settle();
  std::vector<std::string> order;
  for (const auto& request : proxy.forwarded()) {
    if (request.path() == leasePath || request.path() == savePath) {
      order.push_back(request.path());
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{leasePath, savePath}));
  expectDraftMatchesModel(fixture);

  // A tick of the renewal timer during a save only marks the renewal: it follows the save and
  // comes before the next frame.
  // The 1 ms period starts after the flush was posted, so the first tick finds the save under way.
  QObject::connect(&fixture.session(), &PersonalDraftEditSession::saveConfirmed, &fixture.data, [&] {
    timing.leaseRenewalIntervalMs = PersonalDraftEditSession::kLeaseRenewalIntervalMs;
    fixture.session().setTiming(timing);
  });
  proxy.clearLog();
  fixture.addJunction();
  fixture.addJunction();
  ASSERT_EQ(fixture.session().pendingCount(), 2);
  timing.leaseRenewalIntervalMs = 1;
  fixture.session().setTiming(timing);
  fixture.settle();
  order.clear();
  for (const auto& request : proxy.forwarded()) {
    if (request.path() == leasePath || request.path() == savePath) {
      order.push_back(request.path());
    }
  }
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(order.end() - 3, order.end()),
            (std::vector<std::string>{savePath, leasePath, savePath}));
  expectDraftMatchesModel(fixture);

  // Stop releases the lease: another writer session may take the draft at once.
  fixture.stopSession();
  EXPECT_EQ(fixture.recorded->stoppedMessages, QStringList{QString()});
  const PersonalRepositoryTarget& target = embeddedDatabase().target;
  const QString other = ZoftaIdentity::newUuidV7();
  const auto [lease, error] = await<const PersonalWorkingCopyLease&, const QString&>(
      [&](auto done) { fixture.client.acquireLease(target, fixture.draft.id, other, 90, done); });
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  const auto [released] = await<const QString&>([&, &lease = lease](auto done) {
    fixture.client.releaseLease(target, fixture.draft.id, other, lease.token, done);
  });
  ASSERT_TRUE(released.isEmpty()) << released.toStdString();

  // A renewal that reports another generation blocks, the edit kept queued.
  fixture.startSession(proxied);
  ASSERT_TRUE(fixture.session().canCaptureHistoryEdits());
  fixture.session().setTiming(timing);
  const QJsonObject moved{
      {"token", ZoftaIdentity::newUuidV7()},
      {"generation", QString::number(fixture.session().currentGeneration().toULongLong() + 5)},
      {"expiresAtMs", QString::number(QDateTime::currentMSecsSinceEpoch() + 90000)}};
  proxy.setRules({FaultRule::answer("POST", leasePath, 200,
                                    QJsonDocument(moved).toJson(QJsonDocument::Compact).toStdString())});
  offsetMs = 70000;
  fixture.addJunction();
  waitUntil([&] { return fixture.session().isBlocked(); });
  EXPECT_EQ(fixture.recorded->blockedMessages, QStringList{"Draft generation changed during lease renewal."});
  EXPECT_EQ(fixture.session().pendingCount(), 1);
  proxy.clearRules();
}

}  // namespace
}  // namespace velto::app::test
