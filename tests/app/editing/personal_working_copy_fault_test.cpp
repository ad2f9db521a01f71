// The working-copy client against the embedded database behind a proxy that loses requests and
// replies or switches databases: what reached the database is read from the proxy's log.

#include "editing_test_support.h"
#include "fault_proxy.h"
#include "working_copy_test_support.h"

#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/uuid.h>

namespace velto::app::test {
namespace {

using velto::test::FaultProxy;
using velto::test::FaultRule;
using EventSave = std::tuple<PersonalWorkingCopyEventSaveResult, bool, QString>;

// Sends one prepared frame under the draft's id, session, token and generation, and returns the
// result, the uncertain flag and the error text. The generation is taken from the draft as it
// stands, so a caller that saves twice must first move draft.generation on to the value the
// previous save returned.
EventSave saveEvents(PersonalWorkingCopyClient& client, const PersonalRepositoryTarget& target,
                     const LeasedDraft& draft, const PreparedFrame& frame) {
  return await<const PersonalWorkingCopyEventSaveResult&, bool, const QString&>([&](auto done) {
    client.saveEventsRecovering(target, draft.id, draft.session, draft.token, draft.generation, frame.changes,
                                {frame.frame}, frame.membership, done);
  });
}

std::string draftPrefix(const LeasedDraft& draft) {
  return QStringLiteral("/zofta/v1/working-copies/%1").arg(draft.id).toStdString();
}

// Each listing begins with an identity check, and the list request follows only if that check
// passes. The first listing uses requests 1 and 2. Request 3 is the second listing's identity
// check, which meets the other database, so the listing must stop there.
TEST(WorkingCopyFaultTest, ARequestNeverReachesADatabaseThatReplacedTheConfiguredOne) {
  const EmbeddedDatabase& database = embeddedDatabase();
  const PersonalRepositoryTarget& other = otherEmbeddedDatabase();
  FaultProxy proxy(portOf(database.target));
  const PersonalRepositoryTarget target = through(database.target, proxy.url());
  PersonalWorkingCopyClient client;
  // Keeps only the error text; an empty string means the listing succeeded.
  const auto list = [&] {
    return std::get<1>(await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { client.list(target, database.projectId, done); }));
  };
  EXPECT_EQ(list(), QString());
  proxy.switchUpstreamFrom(3, portOf(other));  // from the second listing's identity check on
  EXPECT_EQ(list(), QStringLiteral("Configured repository UUID or private role does not match."));
  const auto forwarded = proxy.forwarded();
  // Two requests from the first listing plus one identity check. A fourth entry would mean the
  // list request itself had reached the wrong database.
  ASSERT_EQ(forwarded.size(), 3u);
  EXPECT_EQ(forwarded.back().upstreamPort, portOf(other));
  EXPECT_EQ(forwarded.back().path(), "/zofta/v1/repository/tracking");
}

// Runs three faults in a row on one draft: reply lost, request lost, reply cut short. The steps
// build on each other, because each save must carry the generation left by the last one that
// succeeded.
TEST(WorkingCopyFaultTest, AnEventSaveWhoseReplyIsLostIsConfirmedByReadingTheDraft) {
  const EmbeddedDatabase& database = embeddedDatabase();
  FaultProxy proxy(portOf(database.target));
  const PersonalRepositoryTarget target = through(database.target, proxy.url());
  PersonalWorkingCopyClient client;
  LeasedDraft draft = leasedDraft(client);
  QTemporaryDir root;
  PersonalEditQueue queue;
  // The queue is tied to this repository and draft. Its directory is declared before it, so the
  // queue is destroyed first and the files are removed afterwards.
  ASSERT_TRUE(queue.open(root.path(), QUuid(database.target.profile.repositoryId), QUuid(draft.id)));
  const PreparedFrame first =
      prepared(draft.network, velto::test::junctionCreationFrame(model::createUuidV7()));
  ASSERT_TRUE(queue.append(first.frame));
  const std::string saveEventsPath = draftPrefix(draft) + "/save-events";

  // The database receives and stores the save, but the client sees no answer to the POST.
  proxy.setRules({FaultRule::dropReply("POST", saveEventsPath)});
  const auto [flushed, flushedUncertain, flushError] =
      await<const QString&, bool, const QString&>([&](auto done) {
        client.flushOldestQueuedEvent(target, queue, draft.id, draft.session, draft.token, draft.generation,
                                      first.changes, first.membership, done);
      });
  ASSERT_TRUE(flushError.isEmpty()) << flushError.toStdString();
  // An empty error together with uncertain set means the save is confirmed, though not by its own
  // reply.
  EXPECT_TRUE(flushedUncertain);
  // Generations travel as decimal strings, so they are converted to add one: "4" would have to
  // come back as "5".
  EXPECT_EQ(flushed, QString::number(draft.generation.toULongLong() + 1));
  EXPECT_TRUE(queue.pending().isEmpty());
  // Recovery must not post the events again; a single forwarded POST shows that the confirmation
  // came from reading.
  EXPECT_EQ(proxy.forwardedCount("POST", saveEventsPath), 1);
  // A second client goes straight to the database, past the proxy and past anything the first
  // client remembers.
  PersonalWorkingCopyClient reader;
  const auto [saved, readError] = await<const PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { reader.reopen(database.target, draft.id, done); });
  ASSERT_EQ(saved.events.size(), 1);
  EXPECT_EQ(saved.events.first().payload, first.frame);

  // The request lost before the database: not confirmed, and the frame stays queued.
  draft.generation = flushed;
  const PreparedFrame second =
      prepared(draft.network, velto::test::junctionCreationFrame(model::createUuidV7()));
  ASSERT_TRUE(queue.append(second.frame));
  proxy.setRules({FaultRule::dropRequest("POST", saveEventsPath)});
  const auto [none, uncertain, error] = await<const QString&, bool, const QString&>([&](auto done) {
    client.flushOldestQueuedEvent(target, queue, draft.id, draft.session, draft.token, draft.generation,
                                  second.changes, second.membership, done);
  });
  EXPECT_TRUE(error.startsWith(QLatin1String("Event Save not confirmed: "))) << error.toStdString();
  // The failure is definite, not unknown, which is why the frame can stay queued for a later
  // flush.
  EXPECT_FALSE(uncertain);
  EXPECT_EQ(queue.pending().size(), 1);
  // The log still holds the first flush. That one was forwarded; the second was seen by the proxy
  // but dropped, hence one forwarded and two seen.
  EXPECT_EQ(proxy.forwardedCount("POST", saveEventsPath), 1);
  EXPECT_EQ(proxy.seenCount("POST", saveEventsPath), 2);

  // The same through the bare event save: a reply cut inside its body is confirmed by the re-read.
  proxy.setRules({FaultRule::cutReplyBody("POST", saveEventsPath, 3)});
  // The frame is passed directly and the queue takes no part. The generation from the first flush
  // still fits, because the dropped request changed nothing in the database.
  const auto [result, cutUncertain, cutError] = saveEvents(client, target, draft, second);
  EXPECT_TRUE(cutError.isEmpty()) << cutError.toStdString();
  EXPECT_TRUE(cutUncertain);
  // One event from the first flush and one from this save; the lost request in between added none.
  EXPECT_EQ(result.eventCount, QStringLiteral("2"));
}

// Unlike an event save, a navigation is repeated after a lost reply. That is harmless only because
// every attempt carries the same operation id, by which the database knows it has already made the
// move.
TEST(WorkingCopyFaultTest, ANavigationWhoseReplyIsLostIsSentAgainUnderOneOperationAndMovesOnce) {
  const EmbeddedDatabase& database = embeddedDatabase();
  FaultProxy proxy(portOf(database.target));
  const PersonalRepositoryTarget target = through(database.target, proxy.url());
  PersonalWorkingCopyClient client;
  LeasedDraft draft = leasedDraft(client);
  const PreparedFrame frame =
      prepared(draft.network, velto::test::junctionCreationFrame(model::createUuidV7()));
  const auto [saved, savedUncertain, saveError] = saveEvents(client, target, draft, frame);
  ASSERT_TRUE(saveError.isEmpty()) << saveError.toStdString();
  const auto [cursor, cursorError] = await<const QJsonObject&, const QString&>(
      [&](auto done) { client.historyCursor(target, draft.id, done); });
  ASSERT_TRUE(cursorError.isEmpty()) << cursorError.toStdString();

  const std::string navigatePath = draftPrefix(draft) + "/history/navigate";
  const QString networkId = draft.network.uuid.toString(QUuid::WithoutBraces);
  // Only the operation id varies between calls; the generation and target action stay those read
  // after the save. The init-captures give the structured bindings ordinary names, since C++17
  // lambdas cannot capture such bindings directly.
  const auto navigate = [&, &cursor = cursor, &saved = saved](const QString& operation) {
    return await<const PersonalWorkingCopyInfo&, bool, const QString&>([&](auto done) {
      client.navigateHistoryRecovering(
          target, draft.id, operation, draft.session, draft.token, saved.generation, QString(),
          cursor.value(QLatin1String("previousAction")).toObject(), done, networkId);
    });
  };
  // The last argument limits the rule to one reply, so the second attempt is answered.
  proxy.setRules({FaultRule::dropReply("POST", navigatePath, 1)});
  const auto [moved, uncertain, error] = navigate(ZoftaIdentity::newUuidV7());
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // The repeat received a proper answer, so nothing is left in doubt.
  EXPECT_FALSE(uncertain);
  // Two requests reached the database, yet the generation rises by one, not two.
  EXPECT_EQ(moved.generation, QString::number(saved.generation.toULongLong() + 1));
  const auto sent = proxy.forwarded();
  std::vector<std::string> bodies;
  for (const auto& request : sent) {
    if (request.path() == navigatePath) {
      bodies.push_back(request.body);
    }
  }
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies.front(), bodies.back());

  // Every attempt lost: three sends at most, and the outcome is reported unknown.
  proxy.setRules({FaultRule::dropReply("POST", navigatePath)});
  // Emptied so that the count below covers this navigation alone.
  proxy.clearLog();
  const auto [lost, lostUncertain, lostError] = navigate(ZoftaIdentity::newUuidV7());
  EXPECT_FALSE(lostError.isEmpty());
  EXPECT_TRUE(lostUncertain);
  EXPECT_EQ(proxy.forwardedCount("POST", navigatePath), 3);
}

// A lost lease reply is neither repeated nor resolved: the caller gets an error, the uncertain
// flag and an empty token. The database may have granted the lease, but the caller holds nothing
// to use it with.
TEST(WorkingCopyFaultTest, ALeaseWhoseReplyIsLostIsReportedUncertain) {
  const EmbeddedDatabase& database = embeddedDatabase();
  FaultProxy proxy(portOf(database.target));
  const PersonalRepositoryTarget target = through(database.target, proxy.url());
  PersonalWorkingCopyClient client;
  const LeasedDraft draft = leasedDraft(client);
  proxy.setRules({FaultRule::dropReply("POST", draftPrefix(draft) + "/lease")});
  const auto [lease, uncertain, error] = await<const PersonalWorkingCopyLease&, bool, const QString&>(
      [&](auto done) { client.acquireLeaseRecovering(target, draft.id, draft.session, 90, done); });
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(uncertain);
  EXPECT_TRUE(lease.token.isEmpty());
  // One POST only, in contrast to the three attempts of a navigation.
  EXPECT_EQ(proxy.forwardedCount("POST", draftPrefix(draft) + "/lease"), 1);
}

}  // namespace
}  // namespace velto::app::test
