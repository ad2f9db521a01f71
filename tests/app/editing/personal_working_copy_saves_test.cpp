// Drafts, leases and saves of the working-copy client against the real embedded database, and
// the recovery of saves whose replies are lost or unconvincing against scripted databases.

#include "editing_test_support.h"
#include "personal_working_copy_support.h"
#include "working_copy_test_support.h"

#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/edit_frame_format.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace velto::app::test {
namespace {

using map::test::Reply;
using DraftResult = std::tuple<PersonalWorkingCopyInfo, QString>;
using EventSaveResult = std::tuple<PersonalWorkingCopyEventSaveResult, bool, QString>;

// Blocks until the callback has run and returns its three arguments as a tuple. The frame goes out
// as a batch of one, with the changes and membership prepared for it. The expected generation is
// draft.generation, so a caller picks between a resend and a new save by leaving that field alone
// or changing it.
EventSaveResult collectSaveEvents(PersonalWorkingCopyClient& client, const PersonalRepositoryTarget& target,
                                  const LeasedDraft& draft, const PreparedFrame& frame) {
  return await<const PersonalWorkingCopyEventSaveResult&, bool, const QString&>([&](auto done) {
    client.saveEventsRecovering(target, draft.id, draft.session, draft.token, draft.generation, frame.changes,
                                {frame.frame}, frame.membership, done);
  });
}

// Reads the draft with neither session nor fencing token, so the tests can check what the database
// holds independently of the reply to a save or discard, and even after the draft and its lease
// are gone.
DraftResult reopenDraft(PersonalWorkingCopyClient& client, const PersonalRepositoryTarget& target,
                        const QString& id) {
  return await<const PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { client.reopen(target, id, done); });
}

// Walks one draft through its life: listed, refused to a second writer, discarded by its holder,
// then looked up again. The steps depend on their order, because the conflict needs the first
// lease to be held still and the discard needs that same lease.
TEST(WorkingCopyDraftsTest, DraftsAreCreatedListedLeasedAndDiscardedInTheDatabase) {
  const EmbeddedDatabase& database = embeddedDatabase();
  PersonalWorkingCopyClient client;
  const LeasedDraft draft = leasedDraft(client);

  const auto [listed, listError] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
      [&](auto done) { client.list(database.target, database.projectId, done); });
  EXPECT_TRUE(listError.isEmpty()) << listError.toStdString();
  // Looks for this draft's id instead of comparing a count, so other drafts in the same project do
  // not affect the result.
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                          [&](const PersonalWorkingCopyInfo& info) { return info.id == draft.id; }));

  // A freshly generated session id stands for a second writer asking for 30 seconds while the
  // first session still holds the lease.
  const auto [other, otherUncertain, otherError] =
      await<const PersonalWorkingCopyLease&, bool, const QString&>([&](auto done) {
        client.acquireLeaseRecovering(database.target, draft.id, ZoftaIdentity::newUuidV7(), 30, done);
      });
  EXPECT_TRUE(otherError.endsWith(QLatin1String("(conflict)"))) << otherError.toStdString();
  // A conflict is a definite answer: the lease was not granted, so the outcome is not flagged as
  // uncertain and the returned lease carries no token.
  EXPECT_FALSE(otherUncertain);
  EXPECT_TRUE(other.token.isEmpty());

  // Uses the session, token and generation of the holder. The refused request above must not have
  // disturbed them, or this discard would fail.
  const auto [discarded] = await<const QString&>([&](auto done) {
    client.discardDraft(database.target, draft.id, draft.session, draft.token, draft.generation, done);
  });
  EXPECT_TRUE(discarded.isEmpty()) << discarded.toStdString();
  // An empty discard error is the client's word alone; the not_found from a fresh read shows that
  // the draft has really gone.
  EXPECT_TRUE(
      std::get<1>(reopenDraft(client, database.target, draft.id)).endsWith(QLatin1String("(not_found)")));
}

// Each call has at least one malformed argument and must be refused by the client itself. There is
// no waiting between the calls and the count below, so the callbacks have to run before the calls
// return.
TEST(WorkingCopyDraftsTest, ArgumentsAreRefusedBeforeAnythingIsSent) {
  PersonalWorkingCopyClient client;
  ScriptedDatabase database;
  const PersonalRepositoryTarget target = database.target();
  const QString v7 = ZoftaIdentity::newUuidV7();
  // A well-formed UUID whose third group starts with 4, so it is version 4. It shows that the
  // client checks the version and not just the shape of the text.
  const QString v4 = QStringLiteral("0190a1b2-c3d4-4e5f-8a6b-7c8d9e0f1a2b");
  std::vector<std::pair<QString, QString>> seen;
  // Builds a callback that fits any of the client's signatures. They differ in the number of
  // arguments but all put the error text last, so the element at sizeof...(args) - 1 is the one
  // kept. The expected text is captured by value because the returned callback outlives this
  // call's parameter.
  const auto error = [&](const QString& expected) {
    return [&seen, expected](auto&&... args) {
      const auto tuple = std::forward_as_tuple(args...);
      seen.push_back({std::get<sizeof...(args) - 1>(tuple), expected});
    };
  };
  client.list(target, v4, error(QStringLiteral("Invalid working-copy project UUIDv7.")));
  client.create(target, v7, v4, QString(),
                error(QStringLiteral("Invalid project, branch or checkout revision UUIDv7.")));
  client.reopen(target, v4, error(QStringLiteral("Invalid draft UUIDv7.")));
  // The two values lie just outside the accepted durations; 30 and 90 seconds are accepted in
  // other tests here. Both ids are valid, which leaves the duration as the sole reason for
  // refusal.
  for (int seconds : {0, 121}) {
    client.acquireLeaseRecovering(target, v7, v7, seconds,
                                  error(QStringLiteral("Invalid draft/session UUIDv7 or lease duration.")));
  }
  client.releaseLease(target, v7, v7, v4, error(QStringLiteral("Invalid draft, session or fencing UUIDv7.")));
  // All three ids are valid version 7, so the refusal can come only from the generation: it is
  // decimal text and must not carry a sign.
  client.discardDraft(target, v7, v7, v7, QStringLiteral("-1"),
                      error(QStringLiteral("Invalid draft discard request.")));
  // Seven callbacks: one each for list, create, reopen, release and discard, and two for the lease
  // durations. ASSERT stops here on a mismatch, since a missing callback would make the pairs
  // below misleading.
  ASSERT_EQ(seen.size(), 7u);
  for (const auto& [got, expected] : seen) {
    EXPECT_EQ(got, expected);
  }
  // The error texts alone would not rule out a request having been sent as well; the empty request
  // log does.
  EXPECT_TRUE(database.requests().empty());
}

// Feeds scripted pages to the listing and checks both the error and the number of drafts
// delivered. A bad page yields zero drafts even when an earlier page was good, so a caller does
// not receive a partial list that looks complete.
TEST(WorkingCopyDraftsTest, ListingFollowsTheCursorAndRefusesPagesThatDoNotAdvance) {
  ScriptedDatabase database;
  QJsonArray first;
  QStringList ids;
  for (int i = 0; i < 100; ++i) {
    ids.append(ZoftaIdentity::newUuidV7());
  }
  // Ids generated in a tight loop can share a millisecond, so their text order is not assumed. The
  // client requires ascending ids within a page, and ids.last() must be the greatest for the
  // cursor to be right.
  std::sort(ids.begin(), ids.end());
  for (const QString& id : ids) {
    first.append(draftJson(id, QStringLiteral("1")));
  }
  // Has to sort after every id of the first page, because the two-page case expects it to be
  // accepted as the next draft.
  const QString later = ZoftaIdentity::newUuidV7();
  // A full page of 100 drafts whose cursor equals its last id, which is the form the client
  // accepts before it asks for another page.
  const QJsonObject firstPage{{QStringLiteral("workingCopies"), first},
                              {QStringLiteral("nextCursor"), ids.last()}};
  // Each refused case breaks one rule: ids must keep rising across pages, a cursor needs a draft
  // on its page and must equal the last id there, a page holds at most 100 drafts, and nextCursor
  // must be present. A null cursor ends the listing, whereas a missing one is an error. The good
  // case gives 100 + 1 = 101 drafts.
  const struct {
    const char* name;
    std::vector<Reply> pages;
    QString error;
    int drafts;
  } cases[] = {
      {"two pages",
       {jsonReply(firstPage), jsonReply({{QStringLiteral("workingCopies"), QJsonArray{draftJson(later, "1")}},
                                         {QStringLiteral("nextCursor"), QJsonValue(QJsonValue::Null)}})},
       QString(),
       101},
      {"second page goes back",
       {jsonReply(firstPage),
        jsonReply({{QStringLiteral("workingCopies"), QJsonArray{draftJson(ids.first(), "1")}},
                   {QStringLiteral("nextCursor"), QJsonValue(QJsonValue::Null)}})},
       QStringLiteral("Invalid, repeated, or out-of-order draft metadata."),
       0},
      {"empty page with cursor",
       {jsonReply({{QStringLiteral("workingCopies"), QJsonArray{}}, {QStringLiteral("nextCursor"), later}})},
       QStringLiteral("ZOFTA working-copy cursor did not advance correctly."),
       0},
      {"cursor not the last id",
       {jsonReply({{QStringLiteral("workingCopies"), first}, {QStringLiteral("nextCursor"), ids.first()}})},
       QStringLiteral("ZOFTA working-copy cursor did not advance correctly."),
       0},
      {"101 drafts",
       {jsonReply({{QStringLiteral("workingCopies"), QJsonArray(first) << draftJson(later, "1")},
                   {QStringLiteral("nextCursor"), QJsonValue(QJsonValue::Null)}})},
       QStringLiteral("Invalid paginated working-copy response."),
       0},
      {"no cursor member",
       {jsonReply({{QStringLiteral("workingCopies"), QJsonArray{}}})},
       QStringLiteral("Invalid paginated working-copy response."),
       0},
  };
  PersonalWorkingCopyClient client;
  for (const auto& c : cases) {
    database.script("GET", "/zofta/v1/working-copies", c.pages);
    const auto [drafts, error] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { client.list(database.target(), done); });
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(drafts.size(), c.drafts) << c.name;
  }
  // The first two cases take two requests each and the other four take one, so 2 + 2 + 4 = 8. A
  // higher count would mean the client kept asking after a refused page, a lower one that it did
  // not follow a cursor.
  const auto requests = database.requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const auto& r) { return r.path == "/zofta/v1/working-copies"; }),
            8);
}

// Tells three outcomes of a lease request apart: a usable lease, a definite failure, and a failure
// after which the database may still have granted it. Only the last sets the uncertain flag, here
// for the 503 replies.
TEST(WorkingCopyDraftsTest, LeaseAndReleaseRepliesAreChecked) {
  ScriptedDatabase database;
  const QString v7 = ZoftaIdentity::newUuidV7();
  const std::string path = QStringLiteral("/zofta/v1/working-copies/%1/lease").arg(v7).toStdString();
  // The second case differs from the first only in sending expiresAtMs as a JSON number, which is
  // refused because the field must be text. The third has a version 4 token, which cannot serve as
  // a fencing token. Both arrive in successful replies, so they are reported as invalid and not as
  // uncertain.
  const struct {
    Reply reply;
    QString error;
    bool uncertain;
  } cases[] = {
      {jsonReply({{QStringLiteral("token"), v7},
                  {QStringLiteral("generation"), "3"},
                  {QStringLiteral("expiresAtMs"), "17"}}),
       QString(), false},
      {jsonReply({{QStringLiteral("token"), v7},
                  {QStringLiteral("generation"), "3"},
                  {QStringLiteral("expiresAtMs"), 17}}),
       QStringLiteral("Invalid writer-lease response."), false},
      {jsonReply({{QStringLiteral("token"), QStringLiteral("0190a1b2-c3d4-4e5f-8a6b-7c8d9e0f1a2b")},
                  {QStringLiteral("generation"), "3"},
                  {QStringLiteral("expiresAtMs"), "17"}}),
       QStringLiteral("Invalid writer-lease response."), false},
      {errorReply(503, "unavailable", "busy"), QStringLiteral("busy (unavailable)"), true},
      // A database that stopped after a change it could not confirm says what the user can do.
      {errorReply(503, "unavailable",
                  "catalogue publication status is uncertain; restart the database server"),
       QStringLiteral("The database could not confirm a change it wrote, so it accepts no further changes "
                      "until it is restarted. Quit and reopen VELTO (for a database on another computer, "
                      "have its server restarted), then try again; nothing the database confirmed is lost. "
                      "(unavailable)"),
       true},
      {errorReply(409, "conflict", "draft held by another writer session"),
       QStringLiteral("draft held by another writer session (conflict)"), false},
  };
  PersonalWorkingCopyClient client;
  for (const auto& c : cases) {
    database.script("POST", path, {c.reply});
    const auto [lease, uncertain, error] = await<const PersonalWorkingCopyLease&, bool, const QString&>(
        [&](auto done) { client.acquireLeaseRecovering(database.target(), v7, v7, 90, done); });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(uncertain, c.uncertain);
    // The token must be empty exactly when there is an error, so a caller cannot pick up a token
    // from a reply that was rejected, such as the one with a numeric expiry.
    EXPECT_EQ(lease.token.isEmpty(), !c.error.isEmpty());
  }
  // A successful reply that says released is false must still come back as an error; the HTTP
  // status alone does not count as a release.
  database.script("POST", QStringLiteral("/zofta/v1/working-copies/%1/release").arg(v7).toStdString(),
                  {jsonReply({{QStringLiteral("released"), false}})});
  const auto [released] =
      await<const QString&>([&](auto done) { client.releaseLease(database.target(), v7, v7, v7, done); });
  EXPECT_EQ(released, QStringLiteral("Invalid lease-release response."));
}

// A discard whose reply is lost is settled by reading the draft. If it is gone, the discard counts
// as done; if it is still there, the original error is passed on.
TEST(WorkingCopyDraftsTest, ALostDiscardReplyCountsOnlyWhenTheDraftIsGone) {
  ScriptedDatabase database;
  const QString v7 = ZoftaIdentity::newUuidV7();
  const std::string draft = QStringLiteral("/zofta/v1/working-copies/%1").arg(v7).toStdString();
  // Scripted once for the first two discards below, which differ only in what the following read
  // of the draft returns.
  database.script("POST", draft + "/discard", {errorReply(503, "unavailable", "lost")});
  PersonalWorkingCopyClient client;
  const auto discard = [&] {
    return std::get<0>(await<const QString&>(
        [&](auto done) { client.discardDraft(database.target(), v7, v7, v7, QStringLiteral("4"), done); }));
  };
  // The read says not_found, so the 503 is dropped and the caller sees success.
  database.script("GET", draft, {errorReply(404, "not_found", "working copy not found")});
  EXPECT_EQ(discard(), QString());
  // The draft is still there at generation 4, so nothing was discarded and the caller gets the
  // first error, not one about the read.
  database.script("GET", draft, {jsonReply(draftJson(v7, QStringLiteral("4")))});
  EXPECT_EQ(discard(), QStringLiteral("lost (unavailable)"));
  // This time the reply arrives but denies the discard. It is reported as an invalid response, and
  // the draft read scripted above still shows the draft as present.
  database.script("POST", draft + "/discard", {jsonReply({{QStringLiteral("discarded"), false}})});
  EXPECT_EQ(discard(), QStringLiteral("Invalid draft discard response."));
}

// Saves one frame, sends it again as if the reply had been lost, then sends it at the new
// generation. The first two must succeed with a single journal entry between them, and the third
// must be refused.
TEST(WorkingCopyEventSaveTest, AFrameIsSavedToTheDraftJournalAndConfirmedByTheReply) {
  const EmbeddedDatabase& database = embeddedDatabase();
  PersonalWorkingCopyClient client;
  LeasedDraft draft = leasedDraft(client);
  const PreparedFrame frame =
      prepared(draft.network, velto::test::junctionCreationFrame(model::createUuidV7()));
  const auto [result, uncertain, error] = collectSaveEvents(client, database.target, draft, frame);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_FALSE(uncertain);
  EXPECT_EQ(result.draftId, draft.id);
  // Generations travel as decimal text, so the value is converted to a number, raised by one and
  // formatted again. One accepted save raises the generation by exactly one.
  EXPECT_EQ(result.generation, QString::number(draft.generation.toULongLong() + 1));
  EXPECT_EQ(result.acceptedEventIds, QStringList{transactionText(frame.frame)});

  // Reads the draft back to compare the stored journal entry byte for byte with the frame that was
  // sent, and the stored records with the proposed ones.
  const auto [saved, readError] = reopenDraft(client, database.target, draft.id);
  ASSERT_TRUE(readError.isEmpty());
  ASSERT_EQ(saved.events.size(), 1);
  EXPECT_EQ(saved.events.first().payload, frame.frame);
  EXPECT_EQ(result.eventCount, QStringLiteral("1"));
  EXPECT_TRUE(working_copy_detail::matchingChanges(saved.changes, frame.changes));

  // The same batch again at its old generation (a save whose reply was lost, sent again) is
  // confirmed without reaching the journal twice.
  const auto [again, againUncertain, againError] = collectSaveEvents(client, database.target, draft, frame);
  EXPECT_TRUE(againError.isEmpty()) << againError.toStdString();
  EXPECT_EQ(again.eventCount, QStringLiteral("1"));
  EXPECT_EQ(std::get<0>(reopenDraft(client, database.target, draft.id)).events.size(), 1);

  // With the generation brought up to date, the same frame is no longer a resend of the earlier
  // save but a new save of an event the journal already holds. It must fail, and as a definite
  // failure, with no draft id in the result.
  draft.generation = result.generation;
  const auto [stale, staleUncertain, staleError] = collectSaveEvents(client, database.target, draft, frame);
  EXPECT_TRUE(staleError.startsWith(QLatin1String("Event Save not confirmed: "))) << staleError.toStdString();
  EXPECT_FALSE(staleUncertain);
  EXPECT_TRUE(stale.draftId.isEmpty());
}

// Follows two queued frames through a refused flush, a normal flush and a recovered one. After
// each, the queue is checked, because a frame may leave it only once the database is known to hold
// that frame.
TEST(WorkingCopyEventSaveTest, TheQueueFlushAcknowledgesTheOldestFrameOnlyAfterConfirmation) {
  const EmbeddedDatabase& database = embeddedDatabase();
  PersonalWorkingCopyClient client;
  LeasedDraft draft = leasedDraft(client);
  // Declared before the queue so that it is destroyed after it; the directory must outlast the
  // queue that keeps its files there.
  QTemporaryDir root;
  PersonalEditQueue queue;
  ASSERT_TRUE(queue.open(root.path(), QUuid(database.target.profile.repositoryId), QUuid(draft.id)));
  const PreparedFrame first =
      prepared(draft.network, velto::test::junctionCreationFrame(model::createUuidV7()));
  const PreparedFrame second =
      prepared(draft.network, velto::test::junctionCreationFrame(model::createUuidV7()));
  // The append order decides which frame is the oldest, and every flush below takes its frame from
  // the front of the queue.
  ASSERT_TRUE(queue.append(first.frame));
  ASSERT_TRUE(queue.append(second.frame));

  // The frame argument supplies only the changes and membership. The event itself comes from the
  // queue, so passing the wrong frame gives a mismatch and does not send that frame instead.
  const auto flush = [&](const PreparedFrame& frame, const QString& generation) {
    return await<const QString&, bool, const QString&>([&](auto done) {
      client.flushOldestQueuedEvent(database.target, queue, draft.id, draft.session, draft.token, generation,
                                    frame.changes, frame.membership, done);
    });
  };
  // The second frame's changes do not describe the oldest frame: refused before sending.
  const auto [none, noneUncertain, mismatch] = flush(second, draft.generation);
  EXPECT_TRUE(
      mismatch.startsWith(QLatin1String("Candidate record missing or mismatched for editing event entity ")));
  // Both frames are still queued: a refusal must not acknowledge anything.
  EXPECT_EQ(queue.pending().size(), 2);

  const auto [generation, uncertain, error] = flush(first, draft.generation);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_FALSE(uncertain);
  EXPECT_EQ(generation, QString::number(draft.generation.toULongLong() + 1));
  // Only the first frame has been acknowledged. The second must stay at the front, unchanged, as
  // it has not been sent yet.
  ASSERT_EQ(queue.pending().size(), 1);
  EXPECT_EQ(queue.pending().first().frame, second.frame);

  // Saved, but left queued (its acknowledgement lost): a later flush at a stale generation finds
  // it at the journal's tail and acknowledges it.
  const auto [saved, savedUncertain, savedError] = collectSaveEvents(
      client, database.target, {draft.id, draft.session, draft.token, generation, {}}, second);
  ASSERT_TRUE(savedError.isEmpty()) << savedError.toStdString();
  // Uses the original generation, which is now two saves behind. With G as the start, the flush
  // left the draft at G + 1 and the direct save at G + 2, so the client has to find the frame by
  // reading the draft.
  const auto [recovered, recoveredUncertain, recoveredError] = flush(second, draft.generation);
  EXPECT_TRUE(recoveredError.isEmpty()) << recoveredError.toStdString();
  // Success together with the uncertain flag means the save was confirmed by the later read and
  // not by the reply. The generation handed back is the draft's current one, G + 2, so the caller
  // can go on from there.
  EXPECT_TRUE(recoveredUncertain);
  EXPECT_EQ(recovered, saved.generation);
  EXPECT_TRUE(queue.pending().isEmpty());

  // A queue in the same directory and for the same repository but bound to a new draft id.
  // Flushing it into the leased draft must be refused, or edits of one draft could end up in
  // another.
  PersonalEditQueue other;
  ASSERT_TRUE(other.open(root.path(), QUuid(database.target.profile.repositoryId), model::createUuidV7()));
  ASSERT_TRUE(other.append(first.frame));
  EXPECT_EQ(std::get<2>(await<const QString&, bool, const QString&>([&](auto done) {
              client.flushOldestQueuedEvent(database.target, other, draft.id, draft.session, draft.token,
                                            draft.generation, first.changes, first.membership, done);
            })),
            QStringLiteral("Editing queue repository or draft does not match Save target."));
}

// A scripted draft at `generation` whose journal ends with `frames`.
QJsonObject draftWithJournal(const QString& id, const QString& generation, const QList<QByteArray>& frames,
                             const QList<PersonalWorkingCopyChange>& changes) {
  QJsonObject draft = draftJson(id, generation);
  QJsonArray events;
  // Keeps the order of the list, so the last frame given becomes the journal's tail, which is
  // where the client looks for its batch.
  for (const QByteArray& frame : frames) {
    events.append(QJsonObject{{QStringLiteral("id"), transactionText(frame)},
                              {QStringLiteral("payloadBase64"), QString::fromLatin1(frame.toBase64())}});
  }
  draft.insert(QStringLiteral("changes"), working_copy_detail::changesJson(changes));
  draft.insert(QStringLiteral("events"), events);
  // The count is derived from the frames, so a draft with two of them reports \"2\". The recovered
  // cases expect that number, which tells them apart from replies that claim 5.
  draft.insert(QStringLiteral("eventCount"), QString::number(events.size()));
  return draft;
}

// Each case pairs a save reply with a draft for the client to read. The save expects generation 7,
// so a convincing reply has the same draft id, generation 8, a count that covers the batch and
// exactly the sent event id. If any of these is off, the read decides.
TEST(WorkingCopyEventSaveTest, AnUnprovenReplyIsSettledByReadingTheDraftAgain) {
  model::NetworkHydraulic network;
  network.uuid = model::createUuidV7();
  const PreparedFrame frame = prepared(network, velto::test::junctionCreationFrame(model::createUuidV7()));
  const PreparedFrame other = prepared(network, velto::test::junctionCreationFrame(model::createUuidV7()));
  const QString v7 = ZoftaIdentity::newUuidV7();
  const LeasedDraft draft{v7, v7, v7, QStringLiteral("7"), {}};
  const std::string path = QStringLiteral("/zofta/v1/working-copies/%1").arg(v7).toStdString();
  const QString id = transactionText(frame.frame);
  const auto reply = [&](const QString& draftId, const QString& generation, const QString& count,
                         const QJsonArray& accepted) {
    return jsonReply({{QStringLiteral("id"), draftId},
                      {QStringLiteral("generation"), generation},
                      {QStringLiteral("eventCount"), count},
                      {QStringLiteral("acceptedEventIds"), accepted}});
  };
  // The sent frame is the last journal entry, the generation is 7 + 1 and the records match, which
  // together prove that the save was applied.
  const Reply applied =
      jsonReply(draftWithJournal(v7, QStringLiteral("8"), {other.frame, frame.frame}, frame.changes));
  // Holds the same two frames in reverse. The sent frame is in the journal but not at its tail,
  // and that must not count as proof that this save was applied.
  const Reply notApplied =
      jsonReply(draftWithJournal(v7, QStringLiteral("8"), {frame.frame, other.frame}, frame.changes));
  // Nothing stands between the colon and the full stop because the save request itself did not
  // fail, so there is no error text to quote. In the lost-reply case the word gateway fills that
  // place.
  const QString unconfirmed =
      QStringLiteral("Event Save not confirmed: . Keep queued events until journal and candidate match.");
  // The proven case is given a read that would not confirm the save, so it passes only if the
  // reply alone settles it, with the reply's count of 5. Recovered cases show the journal's count
  // of 2. The last two cases each spoil one part of the read: the generation, then the records.
  const struct {
    const char* name;
    Reply save;
    Reply read;
    QString error;
    bool uncertain;
    QString eventCount;
  } cases[] = {
      {"proven", reply(v7, "8", "5", {id}), notApplied, QString(), false, "5"},
      {"other draft id", reply(ZoftaIdentity::newUuidV7(), "8", "5", {id}), applied, QString(), true, "2"},
      {"generation not G + 1", reply(v7, "9", "5", {id}), applied, QString(), true, "2"},
      {"generation with a leading zero", reply(v7, "08", "5", {id}), applied, QString(), true, "2"},
      {"count below the batch", reply(v7, "8", "0", {id}), applied, QString(), true, "2"},
      {"another accepted id", reply(v7, "8", "5", {v7}), notApplied, unconfirmed, false, ""},
      {"lost reply, applied", errorReply(504, "", "gateway"), applied, QString(), true, "2"},
      {"lost reply, not applied", errorReply(504, "", "gateway"), notApplied,
       QStringLiteral(
           "Event Save not confirmed: gateway. Keep queued events until journal and candidate match."),
       false, ""},
      {"read at another generation", reply(v7, "9", "5", {id}),
       jsonReply(draftWithJournal(v7, QStringLiteral("9"), {frame.frame}, frame.changes)), unconfirmed, false,
       ""},
      {"read without the changes", reply(v7, "9", "5", {id}),
       jsonReply(draftWithJournal(v7, QStringLiteral("8"), {frame.frame}, {})), unconfirmed, false, ""},
  };
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  for (const auto& c : cases) {
    database.script("POST", path + "/save-events", {c.save});
    database.script("GET", path, {c.read});
    const auto [result, uncertain, error] = collectSaveEvents(client, database.target(), draft, frame);
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(uncertain, c.uncertain) << c.name;
    EXPECT_EQ(result.eventCount, c.eventCount) << c.name;
    // Whichever way a save is confirmed, the caller gets the same generation and accepted ids, so
    // it need not care whether the reply or the read supplied them.
    if (c.error.isEmpty()) {
      EXPECT_EQ(result.generation, QStringLiteral("8")) << c.name;
      EXPECT_EQ(result.acceptedEventIds, QStringList{id}) << c.name;
    }
  }
  // Every case sends the same draft, frame and membership, so the first POST found stands for all
  // of them.
  const auto sent = database.requests();
  const auto body = std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.method == "POST"; });
  ASSERT_NE(body, sent.end());
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(body->body)).object();
  // toString() gives an empty string for a JSON number, so this also checks that the generation is
  // sent as text.
  EXPECT_EQ(json.value(QLatin1String("expectedGeneration")).toString(), QStringLiteral("7"));
  EXPECT_EQ(json.value(QLatin1String("events")).toArray().first().toString(),
            QString::fromLatin1(frame.frame.toBase64()));
  ASSERT_EQ(json.value(QLatin1String("membership")).toArray().size(), 1);
  // Compared as a JSON value, so inserted has to be a real boolean; a string or a number would not
  // be equal.
  EXPECT_EQ(
      json.value(QLatin1String("membership")).toArray().first().toObject().value(QLatin1String("inserted")),
      QJsonValue(true));
}

}  // namespace
}  // namespace velto::app::test

namespace velto::app::test {
namespace {

// Makes the smallest valid change for the tests below. A live record has kind 10 and a short
// payload, while a deletion has kind 0 and no payload. References start out empty, and tests alter
// single fields of the result to break one rule at a time.
PersonalWorkingCopyChange recordChange(const QString& uuid, bool deleted = false) {
  PersonalWorkingCopyChange change;
  change.uuid = uuid;
  change.deleted = deleted;
  change.kind = deleted ? 0 : 10;
  change.payload = deleted ? QByteArray() : QByteArray("image");
  return change;
}

// Calls the validator directly, without a client or database. Limits are tested on both sides, 128
// and 129 changes for example, so a bound that shifts by one is noticed.
TEST(WorkingCopySaveRulesTest, SaveRequestsAreCheckedBeforeSending) {
  using working_copy_detail::validateSaveRequest;
  const QString v7 = ZoftaIdentity::newUuidV7();
  // A version 4 UUID. It is accepted as a record id, since records may carry other versions, but
  // refused as a draft id, which must be version 7.
  const QString key = QStringLiteral("0190a1b2-c3d4-4e5f-8a6b-7c8d9e0f1a2b");
  const QString batch = QStringLiteral("Invalid draft save identifiers, generation or batch size.");
  const QString record = QStringLiteral("Invalid or duplicate model-record UUID in draft Save.");
  const QString reference = QStringLiteral("Invalid model-record reference UUID.");
  // The 129 ids are distinct, so the oversized batch fails on its size and not on a repeated
  // record.
  QList<PersonalWorkingCopyChange> many;
  for (int i = 0; i < 129; ++i) {
    many.append(recordChange(model::createUuidV7().toString(QUuid::WithoutBraces)));
  }
  PersonalWorkingCopyChange badReference = recordChange(key);
  badReference.references = {QStringLiteral("not a uuid")};
  // Copies the bad reference and marks the record as deleted. References of a deletion are not
  // checked, so this one must pass where the live record fails.
  PersonalWorkingCopyChange deletedBadReference = badReference;
  deletedBadReference.deleted = true;
  PersonalWorkingCopyChange largest = recordChange(key);
  // 8388608 is 8 x 1024 x 1024, the largest payload allowed for one record. The next one is a
  // single byte longer and must be refused.
  largest.payload = QByteArray(8388608, 'x');
  PersonalWorkingCopyChange tooLarge = recordChange(key);
  tooLarge.payload = QByteArray(8388609, 'x');
  // The generation 18446744073709551615 is the largest 64-bit unsigned value, so it has no
  // successor for the save to produce; one below it is still accepted. A repeated id is refused
  // even if the second entry is a deletion. Record ids must be lower case, without braces and not
  // nil, so that one record has a single spelling.
  const struct {
    const char* name;
    QString draft;
    QString generation;
    QList<PersonalWorkingCopyChange> changes;
    bool allowEmpty;
    QString error;
  } cases[] = {
      {"one change", v7, "0", {recordChange(key)}, false, QString()},
      {"no changes", v7, "0", {}, false, batch},
      {"no changes, event save", v7, "0", {}, true, QString()},
      {"128 changes", v7, "0", many.mid(0, 128), false, QString()},
      {"129 changes", v7, "0", many, false, batch},
      {"version 4 draft", key, "0", {recordChange(key)}, false, batch},
      {"largest generation", v7, "18446744073709551615", {recordChange(key)}, false, batch},
      {"one below", v7, "18446744073709551614", {recordChange(key)}, false, QString()},
      {"signed generation", v7, "+1", {recordChange(key)}, false, batch},
      {"repeated record", v7, "0", {recordChange(key), recordChange(key, true)}, false, record},
      {"upper-case record", v7, "0", {recordChange(key.toUpper())}, false, record},
      {"braced record", v7, "0", {recordChange(QLatin1Char('{') + key + QLatin1Char('}'))}, false, record},
      {"nil record",
       v7,
       "0",
       {recordChange(QStringLiteral("00000000-0000-0000-0000-000000000000"))},
       false,
       record},
      {"bad reference", v7, "0", {badReference}, false, reference},
      {"bad reference of a deletion", v7, "0", {deletedBadReference}, false, QString()},
      {"largest payload", v7, "0", {largest}, false, QString()},
      {"payload too large", v7, "0", {tooLarge}, false, record},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validateSaveRequest(c.draft, v7, v7, c.generation, c.changes, c.allowEmpty), c.error) << c.name;
  }
}

// The first argument is what the draft holds and the second what was proposed. Every proposed
// change must be found in the first, while additional saved records do no harm, since a draft may
// hold changes from earlier saves.
TEST(WorkingCopySaveRulesTest, OverlayMatching) {
  using working_copy_detail::matchingChanges;
  const QString a = model::createUuidV7().toString(QUuid::WithoutBraces);
  const QString b = model::createUuidV7().toString(QUuid::WithoutBraces);
  PersonalWorkingCopyChange otherPayload = recordChange(a);
  otherPayload.payload = "other";
  PersonalWorkingCopyChange deletedOtherKind = recordChange(a, true);
  deletedOtherKind.kind = 7;
  EXPECT_TRUE(matchingChanges({}, {}));
  EXPECT_FALSE(matchingChanges({}, {recordChange(a)}));
  EXPECT_TRUE(matchingChanges({recordChange(b), recordChange(a)}, {recordChange(a)}));
  EXPECT_FALSE(matchingChanges({otherPayload}, {recordChange(a)}));
  EXPECT_FALSE(matchingChanges({recordChange(a, true)}, {recordChange(a)}));
  // Two deletions of the same record match although their kinds are 7 and 0: once a record is
  // deleted, its kind is not compared.
  EXPECT_TRUE(matchingChanges({deletedOtherKind}, {recordChange(a, true)}));
}

// An event batch has to agree with three lists at once: its frames, its typed records and its
// membership intents. Each case leaves one item out, adds one or alters one. Refusals must come
// before the call returns, while valid batches must go on to be sent.
TEST(WorkingCopySaveRulesTest, EventBatchesMustDescribeTheirRecordsAndMembershipExactly) {
  model::NetworkHydraulic network;
  network.uuid = model::createUuidV7();
  const PreparedFrame creation = prepared(network, velto::test::junctionCreationFrame(model::createUuidV7()));
  const QString entity = creation.changes.first().uuid;
  const PreparedFrame second = prepared(network, velto::test::junctionCreationFrame(model::createUuidV7()));

  model::ModelEditTransaction removal{
      model::createUuidV7(), QStringLiteral("hydraulic.junction.remove"), {}, {}};
  // The image before the edit is the payload of the created junction and there is no image after
  // it, which makes this edit a removal.
  removal.edits.append({QUuid(entity), QStringLiteral("HydraulicNodeJunction"),
                        creation.changes.first().payload, std::nullopt});
  const QByteArray removalFrame = model::ModelEditTransactionCodec::encode(removal);
  // The intent that goes with the removal: the same entity, kind and collection as at the
  // creation, with only inserted turned around.
  HydraulicDraftMembershipEdit removed = creation.membership.first();
  removed.inserted = false;

  model::NetworkHydraulic retitled = network;
  retitled.title_line_1 = QStringLiteral("retitled");
  model::ModelEditTransaction rootEdit{model::createUuidV7(), QStringLiteral("hydraulic.root"), {}, {}};
  rootEdit.edits.append({network.uuid, QStringLiteral("NetworkHydraulicRoot"),
                         model::hydraulicRootImage(network), model::hydraulicRootImage(retitled)});
  const QByteArray rootFrame = model::ModelEditTransactionCodec::encode(rootEdit);
  // Has its own transaction id, so it cannot be mistaken for a repeat of rootEdit. Only the image
  // before the edit is unreadable, which shows that this side is checked as well.
  model::ModelEditTransaction brokenRoot = rootEdit;
  brokenRoot.transactionUuid = model::createUuidV7();
  brokenRoot.edits.first().before = QByteArray("not a root image");
  const QByteArray brokenRootFrame = model::ModelEditTransactionCodec::encode(brokenRoot);

  HydraulicDraftMembershipEdit kindZero = creation.membership.first();
  kindZero.kind = 0;
  HydraulicDraftMembershipEdit collection18 = creation.membership.first();
  collection18.collectionIndex = 18;
  HydraulicDraftMembershipEdit sameIds = creation.membership.first();
  sameIds.networkId = sameIds.entityId;
  // All 129 intents are identical, yet the expected error is about the batch size. The count
  // therefore has to be checked before duplicates are looked for.
  QList<HydraulicDraftMembershipEdit> tooMany(129, creation.membership.first());
  PersonalWorkingCopyChange otherKind = creation.changes.first();
  otherKind.kind = 11;
  PersonalWorkingCopyChange stray = recordChange(model::createUuidV7().toString(QUuid::WithoutBraces));
  // The spaces around the id match it as a separate word in the middle of a longer message,
  // without fixing the rest of the wording.
  const QString withEntity = QStringLiteral(" %1 ").arg(entity);

  // A root edit must be alone in its batch and needs neither records nor intents. The 129 equal
  // frames must fail on their number, before the duplicate check. In the created-and-removed case,
  // the single deletion record does not satisfy the creation event, so the batch is refused as
  // missing a record.
  const struct {
    const char* name;
    QList<QByteArray> frames;
    QList<PersonalWorkingCopyChange> changes;
    QList<HydraulicDraftMembershipEdit> membership;
    QString error;  // the membership rule's text, or a part of it around the entity
  } cases[] = {
      {"no frames", {}, {}, {}, QStringLiteral("Invalid event batch or generation.")},
      {"129 frames",
       QList<QByteArray>(129, rootFrame),
       {},
       {},
       QStringLiteral("Invalid event batch or generation.")},
      {"not a frame", {QByteArray(model::kEditFrameMagic)}, {}, {}, QStringLiteral("Invalid MODEL event: ")},
      {"repeated frame",
       {rootFrame, rootFrame},
       {},
       {},
       QStringLiteral("Duplicate or invalid event UUIDv7.")},
      {"root alone", {rootFrame}, {}, {}, QString()},
      {"root beside another frame",
       {rootFrame, creation.frame},
       creation.changes,
       creation.membership,
       QStringLiteral("Invalid network-root edit in event batch.")},
      {"broken root", {brokenRootFrame}, {}, {}, QStringLiteral("Invalid network-root edit in event batch.")},
      {"missing record",
       {creation.frame},
       {},
       creation.membership,
       QStringLiteral("MODEL event is missing its typed candidate record.")},
      {"missing membership", {creation.frame}, creation.changes, {}, withEntity},
      {"removal marked inserted",
       {removalFrame},
       {recordChange(entity, true)},
       creation.membership,
       withEntity},
      {"removal", {removalFrame}, {recordChange(entity, true)}, {removed}, QString()},
      {"created and removed",
       {creation.frame, removalFrame},
       {recordChange(entity, true)},
       creation.membership,
       QStringLiteral("MODEL event is missing its typed candidate record.")},
      {"other kind",
       {creation.frame},
       {otherKind},
       creation.membership,
       QStringLiteral("Typed record for membership entity")},
      {"kind 0",
       {creation.frame},
       creation.changes,
       {kindZero},
       QStringLiteral("Invalid or duplicate hydraulic membership intent.")},
      {"collection 18",
       {creation.frame},
       creation.changes,
       {collection18},
       QStringLiteral("Invalid or duplicate hydraulic membership intent.")},
      {"network is entity",
       {creation.frame},
       creation.changes,
       {sameIds},
       QStringLiteral("Invalid or duplicate hydraulic membership intent.")},
      {"129 intents",
       {creation.frame},
       creation.changes,
       tooMany,
       QStringLiteral("Membership batch exceeds 128 intents.")},
      {"extra intent",
       {creation.frame},
       creation.changes,
       creation.membership + second.membership,
       QStringLiteral("Membership intent without a matching creation or removal event.")},
      {"stray record",
       {creation.frame},
       creation.changes + QList{stray},
       creation.membership,
       QStringLiteral("Candidate record has no matching MODEL entity edit.")},
  };
  // No replies are scripted, so a valid batch is sent and then ends as an unconfirmed save. That
  // ending is what the valid cases wait for.
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  const QString v7 = ZoftaIdentity::newUuidV7();
  for (const auto& c : cases) {
    // The optional separates a callback that has not run from one that ran with an empty error.
    // await would hide this difference, so the client is called directly here.
    std::optional<QString> error;
    client.saveEventsRecovering(
        database.target(), v7, v7, v7, QStringLiteral("3"), c.changes, c.frames, c.membership,
        [&](const PersonalWorkingCopyEventSaveResult&, bool, const QString& e) { error = e; });
    if (c.error.isEmpty()) {
      EXPECT_FALSE(error.has_value()) << c.name;  // valid: sent, completes later
      // The callback writes to a variable local to this iteration, so the loop must wait for it to
      // run before going on.
      waitUntil([&] { return error.has_value(); });
      EXPECT_TRUE(error->startsWith(QLatin1String("Event Save not confirmed"))) << c.name;
      continue;
    }
    // A refused batch must have reported by now, with no waiting; ASSERT also guards the
    // dereference on the next line.
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_TRUE(error->contains(c.error)) << c.name << ": " << error->toStdString();
  }
}

// A record naming one the draft will not hold is refused at its save, and the client reports the
// database's reason, naming both records; saved beside its target, the same record is taken.
TEST(WorkingCopySaveRulesTest, ARecordReferencingAMissingRecordIsRefusedWithBothNamed) {
  const EmbeddedDatabase& database = embeddedDatabase();
  PersonalWorkingCopyClient client;
  const LeasedDraft draft = leasedDraft(client);
  // An id for which no record exists yet. The first save refers to it without supplying it, and
  // the second supplies it in the same batch.
  const QString target = model::createUuidV7().toString(QUuid::WithoutBraces);
  PersonalWorkingCopyChange referring = recordChange(model::createUuidV7().toString(QUuid::WithoutBraces));
  referring.references = {target};
  const auto save = [&](const QList<PersonalWorkingCopyChange>& changes, const QString& generation) {
    return await<const PersonalWorkingCopyInfo&, const QString&>([&](auto done) {
      client.saveChanges(database.target, draft.id, draft.session, draft.token, generation, changes, done);
    });
  };
  const auto [refused, refusal] = save({referring}, draft.generation);
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("model record %1 references %2, which exists neither in this "
                                                "draft nor in its base revision (invalid_request)")
                                     .arg(referring.uuid, target)))
      << refusal.toStdString();
  // An empty generation shows that a refused save hands back no draft that could be taken for a
  // new state.
  EXPECT_TRUE(refused.generation.isEmpty());
  // Sent at the same generation as the refused save, so it succeeds only if that refusal left the
  // draft's generation unchanged.
  const auto [saved, error] = save({recordChange(target), referring}, draft.generation);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  // Two records in one batch are one save, so the generation rises by one and not by two.
  EXPECT_EQ(saved.generation, QString::number(draft.generation.toULongLong() + 1));
}

// Saves one record at generation 4, so the result is expected at generation 5. A reply that does
// not convince, or an error, leads to a read of the draft, and the save counts if that read shows
// generation 5 with the proposed record in it.
TEST(WorkingCopySaveRulesTest, RecordSavesAreConfirmedByTheReplyOrByTheOverlay) {
  const QString v7 = ZoftaIdentity::newUuidV7();
  const QString key = model::createUuidV7().toString(QUuid::WithoutBraces);
  const std::string path = QStringLiteral("/zofta/v1/working-copies/%1").arg(v7).toStdString();
  QJsonObject atNext = draftJson(v7, QStringLiteral("5"));
  atNext.insert(QStringLiteral("changes"), working_copy_detail::changesJson({recordChange(key)}));
  // Equal to the good draft except that it is not marked dirty. Such a reply cannot confirm a save
  // that has just added a change, so the client has to read the draft.
  QJsonObject clean = atNext;
  clean.insert(QStringLiteral("dirty"), false);
  QJsonObject otherPayload = atNext;
  PersonalWorkingCopyChange changed = recordChange(key);
  changed.payload = "other";
  otherPayload.insert(QStringLiteral("changes"), working_copy_detail::changesJson({changed}));
  const QString hint = QStringLiteral(
      " Check the saved draft and its generation before retrying; the server may have completed this Save.");
  const QString unexpected = QStringLiteral(
      "Save response has an unexpected draft identity or generation. Reopen the draft before any further "
      "Save.");
  // In the confirmed case the read is scripted as a bare 404, so a needless lookup would find
  // nothing to support it. Error texts are built in two parts: what was wrong with the save reply,
  // then what the read showed. In the stale case the draft is at generation 9 instead of 5, which
  // adds the advice about a conflict.
  const struct {
    const char* name;
    Reply save;
    Reply read;
    QString error;
    bool uncertain;
  } cases[] = {
      {"confirmed", jsonReply(atNext), {404, {}, {}}, QString(), false},
      {"not dirty, overlay holds it", jsonReply(clean), jsonReply(atNext), QString(), true},
      {"lost, overlay holds it", errorReply(503, "unavailable", "lost"), jsonReply(atNext), QString(), true},
      {"stale", errorReply(409, "conflict", "stale"), jsonReply(draftJson(v7, QStringLiteral("9"))),
       QStringLiteral("stale (conflict)") + hint +
           QStringLiteral(
               " The authoritative draft generation differs; keep local edits and resolve the conflict."),
       false},
      {"overlay lacks it", jsonReply(clean), jsonReply(draftJson(v7, QStringLiteral("5"))),
       unexpected + QStringLiteral(" The saved overlay is missing a proposed record."), false},
      {"overlay differs", jsonReply(clean), jsonReply(otherPayload),
       unexpected + QStringLiteral(" The saved overlay differs from the proposed changes."), false},
      {"read fails", jsonReply(clean), errorReply(404, "not_found", "gone"),
       unexpected + QStringLiteral(" Recovery lookup failed: gone (not_found)"), false},
  };
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  for (const auto& c : cases) {
    database.script("POST", path + "/save", {c.save});
    database.script("GET", path, {c.read});
    const auto [draft, uncertain, error] =
        await<const PersonalWorkingCopyInfo&, bool, const QString&>([&](auto done) {
          client.saveChangesRecovering(database.target(), v7, v7, v7, QStringLiteral("4"),
                                       {recordChange(key)}, done);
        });
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(uncertain, c.uncertain) << c.name;
    // The draft is handed over even with most of the errors, so the caller can compare its local
    // edits with what the database holds. It is empty only when the read itself failed. The
    // std::string makes this a comparison of text and not of pointers.
    EXPECT_EQ(draft.generation.isEmpty(), c.name == std::string("read fails")) << c.name;
  }
}

}  // namespace
}  // namespace velto::app::test
