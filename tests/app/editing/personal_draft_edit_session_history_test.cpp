// Undo, redo and jumps of the draft editing session through the embedded database: after every
// step the session's network is the database's, a navigation whose reply is lost is reconciled
// under its operation id (also by the next session over the durable intent), and a History delta
// that does not give its announced fingerprint is settled by one read of the database's network,
// or blocks without touching the network when that read does not prove the step either.

#include "draft_session_test_support.h"
#include "editing_test_support.h"
#include "fault_proxy.h"
#include "history_delta_writer.h"
#include "test_paths.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/editing/personal_history_navigation_intent_store.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/uuid.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <random>
#include <set>

namespace velto::app::test {
namespace {

using velto::test::FaultProxy;
using velto::test::FaultRule;

std::string historyRoute(const QString& draftId, const char* tail) {
  return "/zofta/v1/working-copies/" + draftId.toStdString() + "/history" + tail;
}

QJsonObject draftPosition(qsizetype position) {
  return {{QStringLiteral("selectionKind"), QStringLiteral("draft")},
          {QStringLiteral("actionPosition"), QString::number(position)},
          {QStringLiteral("revisionId"), QJsonValue(QJsonValue::Null)}};
}

// Waits for the navigation the session may have started to end, then for the cursor.
void finishNavigation(DraftSessionFixture& fixture) {
  waitUntil([&] {
    const auto state = fixture.session().state();
    return state != PersonalDraftEditSession::NavigatingHistory &&
           state != PersonalDraftEditSession::RecoveringHistory;
  });
  fixture.settle();
}

// Commits the draft between two sessions, as the Projects page would: under a lease of its own.
void commitDraft(DraftSessionFixture& fixture) {
  fixture.stopSession();
  const PersonalRepositoryTarget& target = embeddedDatabase().target;
  const auto [draft, readError] = await<const PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { fixture.client.reopen(target, fixture.draft.id, done); });
  ASSERT_TRUE(readError.isEmpty()) << readError.toStdString();
  const auto [lease, leaseError] =
      await<const PersonalWorkingCopyLease&, const QString&>([&, &draft = draft](auto done) {
        fixture.client.acquireLease(target, draft.id, draft.sessionId, 90, done);
      });
  ASSERT_TRUE(leaseError.isEmpty()) << leaseError.toStdString();
  const QJsonObject body{{"operationId", ZoftaIdentity::newUuidV7()},
                         {"draftId", draft.id},
                         {"sessionId", draft.sessionId},
                         {"fencingToken", lease.token},
                         {"expectedGeneration", draft.generation},
                         {"expectedHead", draft.baseRevision.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                       : QJsonValue(draft.baseRevision)},
                         {"author", QJsonObject{{"id", ZoftaIdentity::newUuidV7()}, {"name", "tester"}}},
                         {"message", "step"}};
  const auto [reply, commitError] = await<const QJsonObject&, const QString&>([&](auto done) {
    fixture.client.request(target, "POST", QStringLiteral("/local-commits"), body, done);
  });
  EXPECT_TRUE(commitError.isEmpty()) << commitError.toStdString();
  EXPECT_EQ(reply.value("state").toString(), QStringLiteral("succeeded"));
  const auto [released] = await<const QString&>([&, &draft = draft, &lease = lease](auto done) {
    fixture.client.releaseLease(target, draft.id, draft.sessionId, lease.token, done);
  });
  EXPECT_TRUE(released.isEmpty()) << released.toStdString();
  fixture.startSession();
  fixture.settle();
}

// Seeded sequences of edits, commits, undo, redo and jumps, into archived actions as well: after
// each step the session, the model and the database show one network. Every step the cursor
// offers is taken: across revisions, out of a journal forked off an archive back into it, and at
// the end all the way back into the branch's first commit and forward to the tip again.
TEST(DraftEditSessionHistoryTest, EveryStepLeavesTheVisibleNetworkEqualToTheDatabases) {
  const int rounds = velto::test::testRounds(2);
  int forkReturns = 0;
  std::size_t mostRevisionsWalked = 0;
  std::size_t firstCommitsEntered = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    std::mt19937 random(3000u + unsigned(round));
    DraftSessionFixture fixture(true);
    fixture.seed = random();
    fixture.startSession();
    const QByteArray seed = velto::test::wholeImage(fixture.session().visibleNetwork());
    std::set<QString> kinds;
    int navigations = 0;
    bool editedSinceCommit = false;
    QString firstRevision;
    // Waits for what the step started, then checks the session against the database.
    const auto checkStep = [&](const QJsonObject& cursor, unsigned choice) {
      const bool started = fixture.session().state() == PersonalDraftEditSession::NavigatingHistory;
      const int completed = fixture.recorded->completedCount;
      navigations += started ? 1 : 0;
      finishNavigation(fixture);
      EXPECT_EQ(fixture.recorded->completedCount, completed + (started ? 1 : 0));
      if (fixture.session().isBlocked()) {
        ADD_FAILURE() << choice << " " << fixture.recorded->blockedMessages.join("; ").toStdString()
                      << " from " << QJsonDocument(cursor).toJson(QJsonDocument::Compact).toStdString();
        return false;
      }
      kinds.insert(fixture.session().historyCursor().value("selectionKind").toString());
      EXPECT_EQ(HydraulicHistoryDelta::digest(fixture.session().visibleNetwork()),
                fixture.savedFingerprint());
      EXPECT_EQ(velto::test::wholeImage(fixture.data.networkHydraulic()),
                velto::test::wholeImage(fixture.session().visibleNetwork()));
      return true;
    };
    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE(step);
      const unsigned choice = random() % 10;
      PersonalDraftEditSession& session = fixture.session();
      const QJsonObject cursor = session.historyCursor();
      if (choice < 4) {
        // Junctions added and raised: edits whose archived actions the database can rebuild.
        const auto& junctions = fixture.data.networkHydraulic().nodes_junctions;
        if (session.canCaptureHistoryEdits()) {
          if (junctions.isEmpty() || random() % 2) {
            fixture.addJunction();
          } else {
            // The elevation is drawn first, as in the runs the seeds were chosen by (the order of a
            // call's arguments is each compiler's own).
            const double elevation = double(random() % 100);
            fixture.data.setJunctionElevationM(junctions.at(qsizetype(random() % junctions.size())).uuid,
                                               elevation);
          }
          editedSinceCommit = true;
        }
      } else if (choice < 7) {
        const bool backward = choice < 6;
        const QJsonObject target = cursor.value(backward ? "previousAction" : "nextAction").toObject();
        forkReturns += backward && !cursor.value("forkRevisionId").isNull() &&
                               cursor.value("selectionKind").toString() == QLatin1String("draft") &&
                               target.value("selectionKind").toString() == QLatin1String("archived")
                           ? 1
                           : 0;
        session.navigateHistory(backward);
      } else if (choice < 8 && cursor.value("selectionKind").toString() == QLatin1String("draft")) {
        // A jump by coordinate: to where the cursor stands (nothing is sent), or to a draft
        // position the database offers (it verifies only the positions its cursor offers).
        const QJsonObject offered = cursor.value(random() % 2 ? "previousAction" : "nextAction").toObject();
        const bool here = random() % 3 == 0;
        if (here) {
          session.navigateHistoryTo(draftPosition(cursor.value("actionPosition").toString().toLongLong()));
          EXPECT_EQ(session.state(), PersonalDraftEditSession::Ready);
        } else if (offered.value("selectionKind").toString() == QLatin1String("draft")) {
          session.navigateHistoryTo(draftPosition(offered.value("actionPosition").toString().toLongLong()));
        }
      } else if (editedSinceCommit && session.canNavigateHistory() &&
                 session.historyCursor().value("nextAction").isNull()) {
        // Only from the tip of the journal: the database refuses to commit with redo actions left.
        commitDraft(fixture);
        editedSinceCommit = false;
        if (firstRevision.isEmpty()) {
          firstRevision = fixture.session().historyCursor().value("baseRevision").toString();
        }
      }
      ASSERT_TRUE(checkStep(cursor, choice));
    }
    EXPECT_GT(navigations, 5);
    EXPECT_TRUE(kinds.count(QStringLiteral("archived"))) << "no step reached an archived action";
    ASSERT_FALSE(firstRevision.isEmpty()) << "no round committed";

    // To the tip, back to before the first action of the first commit, and forward again.
    const auto walk = [&](const char* direction) {
      std::set<QString> revisions;
      for (int step = 0; step < 400; ++step) {
        const QJsonObject cursor = fixture.session().historyCursor();
        if (cursor.value(direction).isNull()) {
          return revisions;
        }
        fixture.session().navigateHistory(std::string_view(direction) == "previousAction");
        if (!checkStep(cursor, 0)) {
          return revisions;
        }
        revisions.insert(fixture.session().historyCursor().value("archivedRevisionId").toString());
      }
      ADD_FAILURE() << "History walk did not end";
      return revisions;
    };
    walk("nextAction");
    const QByteArray tip = velto::test::wholeImage(fixture.session().visibleNetwork());
    const std::set<QString> walked = walk("previousAction");
    mostRevisionsWalked = std::max(mostRevisionsWalked, walked.size());
    // The walk ends where the unborn draft began: before the first commit's first action (or a
    // fork of a later commit taken there, which is the same state).
    firstCommitsEntered += walked.count(firstRevision);
    EXPECT_EQ(fixture.session().historyCursor().value("selectionKind").toString(),
              QStringLiteral("archived"));
    EXPECT_EQ(velto::test::wholeImage(fixture.session().visibleNetwork()), seed);
    walk("nextAction");
    EXPECT_EQ(velto::test::wholeImage(fixture.session().visibleNetwork()), tip);
  }
  EXPECT_GT(firstCommitsEntered, 0u) << "no walk entered a branch's first commit";
  EXPECT_GT(forkReturns, 0) << "no step left a forked journal back into its archive";
  EXPECT_GT(mostRevisionsWalked, 2u) << "no walk crossed from one revision's actions into another's";
}

// The undo's replies are lost: the session reconciles after 1, 2, 4, 8, 8 s (here in
// milliseconds) and finishes the undo under the same operation id.
TEST(DraftEditSessionHistoryTest, ALostNavigationIsReconciledUnderItsOperationId) {
  DraftSessionFixture fixture;
  FaultProxy proxy(portOf(embeddedDatabase().target));
  const PersonalRepositoryTarget proxied = through(embeddedDatabase().target, proxy.url());
  const std::string navigatePath = historyRoute(fixture.draft.id, "/navigate");
  const std::string reconcilePath = historyRoute(fixture.draft.id, "/reconcile");
  fixture.startSession(proxied);
  PersonalDraftEditSession::Timing timing;
  timing.recoveryDelayUnitMs = 1;
  fixture.session().setTiming(timing);
  const model::NetworkHydraulic before = fixture.session().visibleNetwork();
  fixture.addJunction();
  fixture.settle();

  QList<int> delays;
  QObject::connect(&fixture.session(), &PersonalDraftEditSession::historyCursorChanged, &fixture.data, [&] {
    if (fixture.session().state() == PersonalDraftEditSession::RecoveringHistory) {
      delays.append(fixture.session().historyRecoveryDelayMs());
      if (delays.size() == 5) {
        proxy.clearRules();
      }
    }
  });
  proxy.setRules({FaultRule::dropReply("POST", navigatePath), FaultRule::dropRequest("GET", reconcilePath)});
  fixture.session().navigateHistory(true);
  EXPECT_EQ(fixture.session().state(), PersonalDraftEditSession::NavigatingHistory);
  EXPECT_EQ(fixture.session().historyNavigationStatus(),
            QStringLiteral("Navigating and verifying History state\u2026"));
  QString error;
  EXPECT_FALSE(
      fixture.session().appendTransaction(velto::test::junctionCreationFrame(model::createUuidV7()), &error));
  EXPECT_EQ(error, QStringLiteral("Personal draft writer is not ready."));
  finishNavigation(fixture);

  ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
  EXPECT_EQ(delays.mid(0, 5), (QList<int>{1, 2, 4, 8, 8}));
  EXPECT_EQ(fixture.recorded->recoveringCount, 1);
  EXPECT_EQ(fixture.recorded->completedCount, 1);
  std::set<std::string> operations;
  for (const auto& request : proxy.seen()) {
    if (request.path() == navigatePath) {
      operations.insert(QJsonDocument::fromJson(QByteArray::fromStdString(request.body))
                            .object()
                            .value("operationId")
                            .toString()
                            .toStdString());
    }
  }
  EXPECT_EQ(operations.size(), 1u);
  EXPECT_EQ(velto::test::wholeImage(fixture.session().visibleNetwork()), velto::test::wholeImage(before));
  EXPECT_EQ(HydraulicHistoryDelta::digest(fixture.session().visibleNetwork()), fixture.savedFingerprint());
  EXPECT_EQ(fixture.session().savedHistoryEvents().size(), 1);
  PersonalHistoryNavigationIntent intent;
  EXPECT_EQ(PersonalHistoryNavigationIntentStore(fixture.queueRoot.path())
                .read(embeddedDatabase().target.profile.repositoryId, fixture.draft.id, intent),
            PersonalHistoryNavigationIntentStore::ReadResult::Absent);

  // A save after the undo drops the undone event from the journal the session keeps.
  fixture.addJunction();
  fixture.settle();
  ASSERT_EQ(fixture.session().savedHistoryEvents().size(), 1);
  EXPECT_EQ(fixture.session().savedHistoryEvents().constFirst(), fixture.accepted.constLast());
}

// The session ends while the undo's reply is lost; the next one finds the durable intent,
// reconciles it and reports ready, not a completed navigation.
TEST(DraftEditSessionHistoryTest, TheNextSessionFinishesANavigationLeftInItsIntent) {
  DraftSessionFixture fixture;
  FaultProxy proxy(portOf(embeddedDatabase().target));
  const PersonalRepositoryTarget proxied = through(embeddedDatabase().target, proxy.url());
  fixture.startSession(proxied);
  const model::NetworkHydraulic before = fixture.session().visibleNetwork();
  fixture.addJunction();
  fixture.settle();
  const model::NetworkHydraulic afterFirst = fixture.savedNetwork();
  fixture.addJunction();
  fixture.settle();

  for (const bool applied : {true, false}) {
    SCOPED_TRACE(applied);
    proxy.setRules({applied ? FaultRule::dropReply("POST", historyRoute(fixture.draft.id, "/navigate"))
                            : FaultRule::dropRequest("POST", historyRoute(fixture.draft.id, "/navigate"))});
    fixture.session().navigateHistory(true);
    waitUntil([&] { return fixture.session().state() == PersonalDraftEditSession::RecoveringHistory; });
    // The process goes away: nothing is released, the intent stays on disk.
    fixture.recorded.reset();
    proxy.clearRules();
    fixture.startSession(proxied, false);
    waitUntil([&] { return fixture.recorded->readyCount == 1 || fixture.session().isBlocked(); });
    ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
    EXPECT_EQ(fixture.recorded->completedCount, 0);
    fixture.settle();
    EXPECT_EQ(HydraulicHistoryDelta::digest(fixture.session().visibleNetwork()), fixture.savedFingerprint());
    EXPECT_EQ(velto::test::wholeImage(fixture.data.networkHydraulic()),
              velto::test::wholeImage(applied ? afterFirst : before));
  }
}

// The intent holds no journal and no network: the next session reads both back from the database
// and goes on from there, with the journal the step left and History still navigable.
TEST(DraftEditSessionHistoryTest, AfterARestartedStepTheJournalIsReadBackAndHistoryGoesOn) {
  DraftSessionFixture fixture;
  FaultProxy proxy(portOf(embeddedDatabase().target));
  const PersonalRepositoryTarget proxied = through(embeddedDatabase().target, proxy.url());
  fixture.startSession(proxied);
  const model::NetworkHydraulic before = fixture.session().visibleNetwork();
  fixture.addJunction();
  fixture.settle();
  fixture.addJunction();
  fixture.settle();
  const QList<QByteArray> journal = fixture.session().savedHistoryEvents();
  ASSERT_EQ(journal.size(), 2);

  proxy.setRules({FaultRule::dropReply("POST", historyRoute(fixture.draft.id, "/navigate"))});
  fixture.session().navigateHistory(true);
  waitUntil([&] { return fixture.session().state() == PersonalDraftEditSession::RecoveringHistory; });
  fixture.recorded.reset();
  proxy.clearRules();
  fixture.startSession(proxied, false);
  waitUntil([&] { return fixture.recorded->readyCount == 1 || fixture.session().isBlocked(); });
  ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
  fixture.settle();
  EXPECT_EQ(fixture.session().savedHistoryEvents(), journal);

  // One more undo, from the restored state, reaches the network before both edits.
  waitUntil([&] { return fixture.session().canNavigateHistory(); });
  fixture.session().navigateHistory(true);
  finishNavigation(fixture);
  ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
  EXPECT_EQ(fixture.recorded->completedCount, 1);
  EXPECT_EQ(HydraulicHistoryDelta::digest(fixture.session().visibleNetwork()), fixture.savedFingerprint());
  EXPECT_EQ(velto::test::wholeImage(fixture.data.networkHydraulic()), velto::test::wholeImage(before));
}

// The session ends while an undo it sent never arrived; the draft is then committed. The next
// session cannot finish that undo any more: it drops the intent, says so, and opens the committed
// draft, and so does every later one.
TEST(DraftEditSessionHistoryTest, AnIntentTheDraftHasMovedPastIsDroppedOnceAndTheDraftOpens) {
  DraftSessionFixture fixture(true);
  FaultProxy proxy(portOf(embeddedDatabase().target));
  const PersonalRepositoryTarget proxied = through(embeddedDatabase().target, proxy.url());
  fixture.startSession(proxied);
  fixture.addJunction();
  fixture.settle();
  fixture.addJunction();
  fixture.settle();
  proxy.setRules({FaultRule::dropRequest("POST", historyRoute(fixture.draft.id, "/navigate"))});
  fixture.session().navigateHistory(true);
  waitUntil([&] { return fixture.session().state() == PersonalDraftEditSession::RecoveringHistory; });
  // The process goes away with the intent on disk; the draft is committed from elsewhere.
  fixture.recorded.reset();
  proxy.clearRules();
  const PersonalRepositoryTarget& target = embeddedDatabase().target;
  const auto [draft, readError] = await<const PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { fixture.client.reopen(target, fixture.draft.id, done); });
  ASSERT_TRUE(readError.isEmpty()) << readError.toStdString();
  const auto [lease, leaseError] =
      await<const PersonalWorkingCopyLease&, const QString&>([&, &draft = draft](auto done) {
        fixture.client.acquireLease(target, draft.id, draft.sessionId, 90, done);
      });
  ASSERT_TRUE(leaseError.isEmpty()) << leaseError.toStdString();
  const QJsonObject body{{"operationId", ZoftaIdentity::newUuidV7()},
                         {"draftId", draft.id},
                         {"sessionId", draft.sessionId},
                         {"fencingToken", lease.token},
                         {"expectedGeneration", draft.generation},
                         {"expectedHead", draft.baseRevision.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                       : QJsonValue(draft.baseRevision)},
                         {"author", QJsonObject{{"id", ZoftaIdentity::newUuidV7()}, {"name", "tester"}}},
                         {"message", "step"}};
  const auto [reply, commitError] = await<const QJsonObject&, const QString&>([&](auto done) {
    fixture.client.request(target, "POST", QStringLiteral("/local-commits"), body, done);
  });
  ASSERT_TRUE(commitError.isEmpty()) << commitError.toStdString();
  ASSERT_EQ(reply.value("state").toString(), QStringLiteral("succeeded"));
  const auto [released] = await<const QString&>([&, &draft = draft, &lease = lease](auto done) {
    fixture.client.releaseLease(target, draft.id, draft.sessionId, lease.token, done);
  });
  ASSERT_TRUE(released.isEmpty()) << released.toStdString();
  const model::NetworkHydraulic committed = fixture.savedNetwork();

  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open);
    fixture.startSession(proxied, false);
    QStringList abandoned;
    QObject::connect(&fixture.session(), &PersonalDraftEditSession::historyIntentAbandoned,
                     &fixture.session(), [&abandoned](const QString& reason) { abandoned.append(reason); });
    waitUntil([&] { return fixture.recorded->readyCount == 1 || fixture.session().isBlocked(); });
    ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
    EXPECT_EQ(abandoned.size(), open == 0 ? 1 : 0);
    fixture.settle();
    EXPECT_EQ(velto::test::wholeImage(fixture.session().visibleNetwork()),
              velto::test::wholeImage(committed));
    PersonalHistoryNavigationIntent intent;
    EXPECT_EQ(PersonalHistoryNavigationIntentStore(fixture.queueRoot.path())
                  .read(target.profile.repositoryId, fixture.draft.id, intent),
              PersonalHistoryNavigationIntentStore::ReadResult::Absent);
    fixture.stopSession();
  }
}

// A step the database refuses leaves the draft as it was: the session drops it with the reason
// and goes on editing, the intent goes, and the next session opens without replaying it, also when
// the refusal meets a step left unfinished by an earlier session. A jump into a commit over the
// draft's own saved changes is not sent at all, with the reason.
TEST(DraftEditSessionHistoryTest, AStepTheDatabaseRefusesIsDroppedWithItsReasonAndEditingGoesOn) {
  DraftSessionFixture fixture(true);
  FaultProxy proxy(portOf(embeddedDatabase().target));
  const PersonalRepositoryTarget proxied = through(embeddedDatabase().target, proxy.url());
  const std::string navigatePath = historyRoute(fixture.draft.id, "/navigate");
  const std::string refusal =
      R"({"error":{"code":"history_not_navigable","message":"Action navigation is stale, unsupported or failed MODEL verification"}})";
  fixture.startSession(proxied);
  fixture.addJunction();
  fixture.settle();
  fixture.addJunction();
  fixture.settle();
  const QString repository = embeddedDatabase().target.profile.repositoryId;
  const auto intentAbsent = [&] {
    PersonalHistoryNavigationIntent intent;
    return PersonalHistoryNavigationIntentStore(fixture.queueRoot.path())
               .read(repository, fixture.draft.id, intent) ==
           PersonalHistoryNavigationIntentStore::ReadResult::Absent;
  };
  const auto watchRefusals = [&](QStringList& into) {
    QObject::connect(&fixture.session(), &PersonalDraftEditSession::historyNavigationRefused,
                     &fixture.session(), [&into](const QString& reason) { into.append(reason); });
  };
  const model::NetworkHydraulic held = fixture.session().visibleNetwork();

  // Refused at once: dropped with the database's reason, the network and editing as they were.
  QStringList refused;
  watchRefusals(refused);
  proxy.setRules({FaultRule::answer("POST", navigatePath, 409, refusal)});
  fixture.session().navigateHistory(true);
  finishNavigation(fixture);
  ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
  ASSERT_EQ(refused.size(), 1);
  EXPECT_TRUE(refused.first().startsWith(QLatin1String("The database refused the History step: ")))
      << refused.first().toStdString();
  EXPECT_TRUE(refused.first().endsWith(QLatin1String("(history_not_navigable)")))
      << refused.first().toStdString();
  EXPECT_TRUE(intentAbsent());
  EXPECT_EQ(velto::test::wholeImage(fixture.session().visibleNetwork()), velto::test::wholeImage(held));
  EXPECT_TRUE(fixture.session().canCaptureHistoryEdits());
  EXPECT_EQ(fixture.recorded->completedCount, 0);

  // Left unfinished by a session that went away, and refused when the next one sends it again.
  proxy.setRules({FaultRule::dropRequest("POST", navigatePath)});
  fixture.session().navigateHistory(true);
  waitUntil([&] { return fixture.session().state() == PersonalDraftEditSession::RecoveringHistory; });
  fixture.recorded.reset();
  EXPECT_FALSE(intentAbsent());
  proxy.setRules({FaultRule::answer("POST", navigatePath, 409, refusal)});
  fixture.startSession(proxied, false);
  QStringList refusedAfterRestart;
  watchRefusals(refusedAfterRestart);
  waitUntil([&] { return fixture.recorded->readyCount == 1 || fixture.session().isBlocked(); });
  ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
  fixture.settle();
  EXPECT_EQ(refusedAfterRestart.size(), 1);
  EXPECT_TRUE(intentAbsent());
  EXPECT_EQ(velto::test::wholeImage(fixture.session().visibleNetwork()), velto::test::wholeImage(held));
  EXPECT_TRUE(fixture.session().canCaptureHistoryEdits());

  // The session after that opens as the draft is, with nothing to replay.
  proxy.clearRules();
  fixture.startSession(proxied, false);
  QStringList refusedLater;
  watchRefusals(refusedLater);
  waitUntil([&] { return fixture.recorded->readyCount == 1 || fixture.session().isBlocked(); });
  ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
  fixture.settle();
  EXPECT_TRUE(refusedLater.isEmpty());

  // Committed, then edited again: a jump to the commit over those edits is refused before it is
  // sent, with what to do; the database is asked nothing and editing goes on.
  commitDraft(fixture);
  fixture.addJunction();
  fixture.settle();
  QStringList refusedJump;
  watchRefusals(refusedJump);
  const QString commit = fixture.session().historyCursor().value(QStringLiteral("baseRevision")).toString();
  ASSERT_FALSE(commit.isEmpty());
  const auto framesBefore = fixture.savedFrames().size();
  fixture.session().navigateHistoryTo({{QStringLiteral("selectionKind"), QStringLiteral("archived")},
                                       {QStringLiteral("revisionId"), commit},
                                       {QStringLiteral("actionPosition"), QStringLiteral("2")}});
  EXPECT_EQ(fixture.session().state(), PersonalDraftEditSession::Ready);
  ASSERT_EQ(refusedJump.size(), 1);
  EXPECT_EQ(refusedJump.first(),
            QStringLiteral("The draft has changes that are not committed. Commit or discard the draft's "
                           "changes before jumping to a commit."));
  EXPECT_TRUE(intentAbsent());
  EXPECT_TRUE(fixture.session().canCaptureHistoryEdits());
  EXPECT_EQ(fixture.savedFrames().size(), framesBefore);
}

// A navigate reply whose delta does not lead to the fingerprint it announces blocks the session
// and leaves its network as it was.
TEST(DraftEditSessionHistoryTest, ADeltaThatMissesItsFingerprintBlocks) {
  DraftSessionFixture fixture;
  FaultProxy proxy(portOf(embeddedDatabase().target));
  fixture.startSession(through(embeddedDatabase().target, proxy.url()));
  fixture.addJunction();
  fixture.settle();
  const model::NetworkHydraulic current = fixture.session().visibleNetwork();
  const auto [draftObject, readError] = await<const QJsonObject&, const QString&>([&](auto done) {
    fixture.client.request(embeddedDatabase().target, "GET",
                           QStringLiteral("/working-copies/") + fixture.draft.id, {}, done);
  });
  ASSERT_TRUE(readError.isEmpty()) << readError.toStdString();
  QJsonObject reply = draftObject;
  reply.insert("generation", QString::number(fixture.session().currentGeneration().toULongLong() + 1));
  QJsonObject delta = velto::test::writeHistoryDelta(current, fixture.draft.network);
  delta.insert("toSha256", HydraulicHistoryDelta::digest(current));
  reply.insert("historyDelta", delta);
  proxy.setRules({FaultRule::answer("POST", historyRoute(fixture.draft.id, "/navigate"), 200,
                                    QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString())});
  fixture.session().navigateHistory(true);
  waitUntil([&] { return fixture.session().isBlocked(); });
  ASSERT_EQ(fixture.recorded->blockedMessages.size(), 1);
  EXPECT_TRUE(
      fixture.recorded->blockedMessages.constFirst().startsWith("Cannot verify incremental History state: "))
      << fixture.recorded->blockedMessages.constFirst().toStdString();
  EXPECT_EQ(velto::test::wholeImage(fixture.session().visibleNetwork()), velto::test::wholeImage(current));
  EXPECT_EQ(fixture.recorded->completedCount, 0);
  EXPECT_EQ(fixture.session().historyNavigationStatus(),
            QStringLiteral("Private editing is blocked; reopen the draft to recover History."));
}

// An undo whose delta proves itself reads no network. One whose delta does not take the local
// network where it says, while the database did get there, is settled by one read of the network,
// proven by the fingerprint, and History goes on.
TEST(DraftEditSessionHistoryTest, ADeltaThatMissesItsFingerprintIsSettledByOneReadOfTheNetwork) {
  DraftSessionFixture fixture;
  FaultProxy proxy(portOf(embeddedDatabase().target));
  fixture.startSession(through(embeddedDatabase().target, proxy.url()));
  const std::string networkRoute = "/zofta/v1/working-copies/" + fixture.draft.id.toStdString() +
                                   "/networks/" + fixture.networkId().toStdString();
  fixture.addJunction();
  fixture.settle();
  fixture.addJunction();
  fixture.settle();

  const int reads = proxy.seenCount("GET", networkRoute);
  fixture.session().navigateHistory(true);
  finishNavigation(fixture);
  ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
  EXPECT_EQ(fixture.recorded->completedCount, 1);
  EXPECT_EQ(proxy.seenCount("GET", networkRoute), reads);

  // The next undo is taken by the database under the session's own id, and its reply reaches the
  // session with the delta's edits gone.
  const PersonalRepositoryTarget& target = embeddedDatabase().target;
  const auto [lease, leaseError] = await<const PersonalWorkingCopyLease&, const QString&>([&](auto done) {
    fixture.client.acquireLease(target, fixture.draft.id, fixture.draft.session, 90, done);
  });
  ASSERT_TRUE(leaseError.isEmpty()) << leaseError.toStdString();
  const QJsonObject previous = fixture.session().historyCursor().value("previousAction").toObject();
  const QJsonObject body{{"operationId", ZoftaIdentity::newUuidV7()},
                         {"sessionId", fixture.draft.session},
                         {"fencingToken", lease.token},
                         {"expectedGeneration", fixture.session().currentGeneration()},
                         {"expectedHead", QJsonValue(QJsonValue::Null)},
                         {"actionPosition", previous.value("actionPosition")},
                         {"networkId", fixture.networkId()}};
  const auto [navigated, navigateError] = await<const QJsonObject&, const QString&>([&](auto done) {
    fixture.client.request(target, "POST",
                           QStringLiteral("/working-copies/") + fixture.draft.id + "/history/navigate", body,
                           done);
  });
  ASSERT_TRUE(navigateError.isEmpty()) << navigateError.toStdString();
  QJsonObject reply = navigated;
  QJsonObject delta = reply.value("historyDelta").toObject();
  ASSERT_FALSE(delta.value("edits").toArray().isEmpty());
  delta.insert("edits", QJsonArray());
  reply.insert("historyDelta", delta);
  proxy.setRules({FaultRule::answer("POST", historyRoute(fixture.draft.id, "/navigate"), 200,
                                    QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString())});
  fixture.session().navigateHistory(true);
  finishNavigation(fixture);
  ASSERT_FALSE(fixture.session().isBlocked()) << fixture.recorded->blockedMessages.join("; ").toStdString();
  EXPECT_EQ(fixture.recorded->completedCount, 2);
  EXPECT_EQ(proxy.seenCount("GET", networkRoute), reads + 1);
  EXPECT_EQ(fixture.session().currentGeneration(), reply.value("generation").toString());
  EXPECT_EQ(HydraulicHistoryDelta::digest(fixture.session().visibleNetwork()), fixture.savedFingerprint());
  EXPECT_EQ(velto::test::wholeImage(fixture.data.networkHydraulic()),
            velto::test::wholeImage(fixture.session().visibleNetwork()));
}

}  // namespace
}  // namespace velto::app::test
