// Drafts over HTTP: the working-copy object, listing pages, creation and its refusals, the
// writer lease through its states, discard, plain saves and raw model commits. Every refusal
// leaves the draft's files as they were.

#include "draft_test_support.h"
#include "model_change_text.h"

#include <gtest/gtest.h>

#include <set>

namespace velto::zofta::http::test {
namespace {

using namespace std::chrono_literals;

// The id goes into the path exactly as given, with no escaping, so tests can pass ".." or "%2E%2E"
// and have the server see those very characters. A tail such as "/lease" brings its own leading
// slash.
std::string draftPath(const std::string& draft, const std::string& tail = "") {
  return "/zofta/v1/working-copies/" + draft + tail;
}

// Follows one draft from creation through a save and a repeated creation, then adds two more
// drafts to walk the listing. The steps build on each other: the later checks count on the
// generation, lease and two changes that the single save leaves behind.
TEST(WorkingCopyRoutesTest, CreatedDraftsAreReadAndListedPageByPage) {
  DraftServer db;
  const std::string session = newId();
  const QJsonObject created = db.createDraft(session);
  const std::string draft = created.value("id").toString().toStdString();
  EXPECT_TRUE(UuidV7::parse(draft).has_value());
  // Counters and times travel as decimal strings, so the comparison is with "0"; a JSON number 0
  // would fail it.
  EXPECT_EQ(created.value("generation"), QJsonValue("0"));
  EXPECT_EQ(created.value("dirty"), QJsonValue(false));
  EXPECT_EQ(created.value("baseRevision").toString().toStdString(), db.head->toString());
  EXPECT_EQ(created.value("sessionId").toString().toStdString(), session);
  // Creation records the session but grants it no lease, which is why the holder is null and the
  // expiry "0" until the lease route is called.
  EXPECT_TRUE(created.value("leaseSessionId").isNull());
  EXPECT_EQ(created.value("leaseExpiresAtMs"), QJsonValue("0"));
  EXPECT_EQ(created.value("eventCount"), QJsonValue("0"));
  EXPECT_EQ(created.value("draftActionPosition"), QJsonValue("0"));
  // Qt returns an undefined value for a key that is not there, and isNull() is false for it. These
  // checks therefore require the members to be present and explicitly null.
  for (const char* absent : {"archivedRevisionId", "archivedActionPosition", "archiveCommitOperationId"}) {
    EXPECT_TRUE(created.value(absent).isNull()) << absent;
  }
  EXPECT_EQ(created.value("changes"), QJsonValue(QJsonArray()));
  EXPECT_EQ(created.value("events"), QJsonValue(QJsonArray()));
  // Fourteen members are checked by name above. The total of 16 makes a member added to or dropped
  // from the object fail here too.
  EXPECT_EQ(created.size(), 16);

  // Creating again under the same id returns the same draft, with what it saved since.
  Writer writer{draft, session, db.lease(draft, session), 0};
  // The writer starts at generation 0, matching the new draft. One batch holds a record and a
  // deletion, and it moves the draft to generation 1.
  ASSERT_EQ(db.save(writer, {recordJson(keyOf(1), 3, "saved"),
                             QJsonObject{{"uuid", "01000000-0000-0000-0000-000000000002"}, {"delete", true}}})
                .status,
            200);
  // Same id and same session make this a repeat of the first request, not a conflict. A repeat
  // must hand back the saved state; a reset would show generation 0 and no changes.
  const QJsonObject again = db.createDraft(session, draft);
  EXPECT_EQ(again.value("generation"), QJsonValue("1"));
  EXPECT_EQ(again.value("changes").toArray().size(), 2);
  const Answer read = getJson(db.server, draftPath(draft));
  ASSERT_EQ(read.status, 200);
  // Whole-object equality ties the two routes to one representation, lease fields included, so a
  // member added to one answer must be added to the other.
  EXPECT_EQ(read.body, again);
  EXPECT_EQ(read.body.value("dirty"), QJsonValue(true));
  EXPECT_EQ(read.body.value("leaseSessionId").toString().toStdString(), session);
  EXPECT_EQ(read.body.value("changes").toArray()[1].toObject(),
            (QJsonObject{{"uuid", "01000000-0000-0000-0000-000000000002"}, {"delete", true}}));

  // The set keeps the ids sorted as text, and that is the order the listing is expected to use.
  // Drafts must not be compared in creation order here.
  std::set<std::string> ids{draft};
  for (int i = 0; i < 2; ++i) {
    ids.insert(db.createDraft(newId()).value("id").toString().toStdString());
  }
  std::vector<std::string> paged;
  std::string path = "/zofta/v1/working-copies?limit=2";
  // Three drafts at two per page need two requests: two ids with a cursor, then one id with a null
  // cursor. The bound of three keeps a cursor that never ends from looping forever; the repeated
  // ids would then fail the comparison below.
  for (int page = 0; page < 3; ++page) {
    const Answer answer = getJson(db.server, path);
    ASSERT_EQ(answer.status, 200) << answer.text;
    for (const QJsonValue& entry : answer.body.value("workingCopies").toArray()) {
      EXPECT_FALSE(entry.toObject().contains("changes"));
      EXPECT_FALSE(entry.toObject().contains("events"));
      paged.push_back(entry.toObject().value("id").toString().toStdString());
    }
    // An explicit null ends the walk. An undefined nextCursor would not count as null, and the
    // loop would ask again with an empty cursor.
    if (answer.body.value("nextCursor").isNull()) {
      break;
    }
    path =
        "/zofta/v1/working-copies?limit=2&after=" + answer.body.value("nextCursor").toString().toStdString();
  }
  // Comparing vectors rather than sets also catches an id listed twice across a page boundary, or
  // pages out of order.
  EXPECT_EQ(paged, std::vector<std::string>(ids.begin(), ids.end()));
  // The limit equals the number of drafts, the edge where a full page could wrongly promise
  // another. The cursor must be null even though the page is full.
  const Answer exact = getJson(db.server, "/zofta/v1/working-copies?limit=3&projectId=" + db.projectId);
  EXPECT_EQ(exact.body.value("workingCopies").toArray().size(), 3);
  EXPECT_TRUE(exact.body.value("nextCursor").isNull());
}

// The second argument leaves the branch without a head, so null is the matching base here. On a
// branch that has a head, the same null is refused as stale.
TEST(WorkingCopyRoutesTest, UnbornBranchesGiveDraftsWithoutBase) {
  DraftServer db({}, false);
  const QJsonObject created = db.createDraft(newId());
  EXPECT_TRUE(created.value("baseRevision").isNull());
}

// Refusals of creation come first and are followed by a comparison of the whole store, then the
// list's query parameters and malformed draft ids are tried.
TEST(WorkingCopyRoutesTest, BadListAndCreateRequestsAreRefused) {
  DraftServer db;
  // This draft belongs to another session than the one used in the cases below, so reusing its id
  // there is a conflict and not a repeat of its creation.
  const std::string existing = db.createDraft(newId()).value("id").toString().toStdString();
  const QString project = QString::fromStdString(db.projectId);
  const QString branch = QString::fromStdString(db.branchId);
  const QString head = QString::fromStdString(db.head->toString());
  const QString session = QString::fromStdString(newId());
  // The cases also fix the order of checks. "unknown key first" leaves out baseRevision as well,
  // yet must report the unknown field. A null id is not treated as an omitted one. Malformed input
  // gives 400, while a well-formed request that disagrees with the store gives 409.
  const std::vector<Refusal> cases = {
      {"no base",
       {{"projectId", project}, {"branchId", branch}, {"sessionId", session}},
       400,
       "missing baseRevision (use null for unborn)"},
      {"numeric base",
       {{"projectId", project}, {"branchId", branch}, {"baseRevision", 5}, {"sessionId", session}},
       400,
       "baseRevision must be UUIDv7 or null"},
      {"unknown key first",
       {{"projectId", project}, {"branchId", branch}, {"sessionId", session}, {"name", "x"}},
       400,
       "unknown JSON field"},
      {"null id",
       {{"projectId", project},
        {"branchId", branch},
        {"baseRevision", head},
        {"sessionId", session},
        {"id", QJsonValue()}},
       400,
       "missing or invalid string field"},
      {"stale base",
       {{"projectId", project}, {"branchId", branch}, {"baseRevision", QJsonValue()}, {"sessionId", session}},
       409,
       "working-copy base must match current local HEAD"},
      {"id of another draft",
       {{"projectId", project},
        {"branchId", branch},
        {"baseRevision", head},
        {"sessionId", session},
        {"id", QString::fromStdString(existing)}},
       409,
       "draft UUIDv7 already identifies a different working copy"},
      {"session not UUIDv7",
       {{"projectId", project}, {"branchId", branch}, {"baseRevision", head}, {"sessionId", "../../etc"}},
       400,
       "invalid draft, session or branch UUIDv7"},
  };
  // Taken after the setup draft exists, so the comparison covers just what the refused requests
  // might have written anywhere under the root.
  const auto before = contentsOf(db.server.root());
  expectRefusals(db.server, "/zofta/v1/working-copies", cases);
  EXPECT_EQ(contentsOf(db.server.root()), before);

  // 0 and 1001 lie just outside the accepted range. 4294967297 is 2^32 + 1, which would become a
  // valid limit of 1 if it were cut to 32 bits before the range check. The last query decodes to
  // "../.." and must be refused as a cursor.
  const std::pair<const char*, const char*> queries[] = {
      {"?limit=0", "invalid working-copy page limit"},
      {"?limit=1001", "invalid working-copy page limit"},
      {"?limit=4294967297", "invalid working-copy page limit"},
      {"?project=x", "unknown working-copy list query parameter"},
      {"?limit=2&limit=2", "query parameter given more than once"},
      {"?after=..%2F..", "invalid draft list project or cursor"},
  };
  for (const auto& [query, message] : queries) {
    const Answer answer = getJson(db.server, std::string("/zofta/v1/working-copies") + query);
    EXPECT_EQ(answer.status, 400) << query;
    EXPECT_EQ(messageOf(answer), message) << query;
  }
  // The upper edge itself is accepted, so the range check is inclusive at 1000.
  EXPECT_EQ(getJson(db.server, "/zofta/v1/working-copies?limit=1000").status, 200);
  // The plain and the percent-encoded dots must meet the same id check, which shows that decoding
  // happens before validation.
  for (const char* draft : {"..", "%2E%2E", "not-a-uuid"}) {
    const Answer answer = getJson(db.server, draftPath(draft));
    EXPECT_EQ(answer.status, 400) << draft;
    EXPECT_EQ(messageOf(answer), "invalid working-copy UUIDv7") << draft;
  }
  // An encoded slash does not reach the draft id check at all: the request matches no route. A
  // well-formed id that names no draft gets past the check and is reported as not found.
  EXPECT_EQ(messageOf(getJson(db.server, draftPath("..%2Fmeta"))), "no such route");
  EXPECT_EQ(messageOf(getJson(db.server, draftPath(newId()))), "working copy not found");
}

// Each draft route's body limit: the frame refuses a declared length over it before the body is
// read, the local commit route's included.
TEST(WorkingCopyRoutesTest, OversizedBodiesAreRefusedAndChangeNothing) {
  DraftServer db;
  // The lease and the draft are in place before the snapshot, so the draft routes are tried on a
  // real draft and would have files to change.
  Writer writer = db.openWriter();
  const auto before = contentsOf(db.server.root());
  const std::pair<std::string, std::size_t> limited[] = {
      {"/zofta/v1/working-copies", 16384},
      {draftPath(writer.draft, "/lease"), 16384},
      {draftPath(writer.draft, "/release"), 16384},
      {draftPath(writer.draft, "/discard"), 16384},
      {draftPath(writer.draft, "/save"), 8388608},
      {draftPath(writer.draft, "/save-events"), 8388608},
      {"/zofta/v1/projects/" + db.projectId + "/branches/main/model-commits", 8388608},
  };
  for (const auto& [path, limit] : limited) {
    // The header declares one byte more than the limit, for example 16385 for 16384, but a single
    // "{" follows. A server that waited for the whole body before checking would not answer 413
    // here.
    const RawReply reply = rawRequest(
        db.server.port(),
        "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(limit + 1) + "\r\n\r\n{",
        0);
    EXPECT_EQ(reply.status, 413) << path;
    EXPECT_EQ(reply.body, envelope("limit_exceeded", "request body exceeds the endpoint size limit")) << path;
  }
  // This body is sent in full, unlike those in the loop. The text is 262144 bytes and the JSON
  // around it adds 14, which makes 262158.
  const std::string padded = "{\"message\":\"" + std::string(262144, 'x') + "\"}";
  const Answer commit = postText(db.server, "/zofta/v1/local-commits", padded);
  EXPECT_EQ(commit.status, 413);
  EXPECT_EQ(messageOf(commit), "request body exceeds the endpoint size limit");
  EXPECT_EQ(contentsOf(db.server.root()), before);
}

// Time moves only through the hand-driven clock, so expiry can be checked to the millisecond and
// leases lapse without waiting. The steps must stay in order, since each relies on the lease state
// left by the one before.
TEST(WorkingCopyRoutesTest, LeasesAreTakenRenewedReleasedAndLapse) {
  HandClock clock;
  DraftServer db(clock.leaseClock());
  const std::string first = newId();
  const std::string draft = db.createDraft(first).value("id").toString().toStdString();
  const Answer granted = postJson(db.server, draftPath(draft, "/lease"),
                                  {{"sessionId", QString::fromStdString(first)}, {"seconds", 120}});
  ASSERT_EQ(granted.status, 200) << granted.text;
  EXPECT_EQ(granted.body.keys(), (QStringList{"expiresAtMs", "generation", "token"}));
  EXPECT_EQ(granted.body.value("generation"), QJsonValue("0"));
  // 120 seconds become 120000 ms on top of the wall time. Reading the clock after the answer is
  // sound because it stands still between calls to advance.
  EXPECT_EQ(granted.body.value("expiresAtMs").toString().toULongLong(), clock.wallMs.load() + 120000);
  const std::string oldToken = granted.body.value("token").toString().toStdString();
  // The holder asks again while its lease is live. This is granted as a renewal with a fresh
  // token, and from then on the old token fences nothing.
  const std::string token = db.lease(draft, first);
  EXPECT_NE(token, oldToken);

  // Session and generation are right and the lease is live, so the old token is the sole reason
  // for the refusal.
  Writer stale{draft, first, oldToken, 0};
  const Answer refused = db.save(stale, {recordJson(keyOf(1), 3, "x")});
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(messageOf(refused), "draft lease, fencing token or generation changed");

  // A second session is turned away while the first one's lease runs, even though it asks for just
  // ten seconds.
  const std::string second = newId();
  const Answer held = postJson(db.server, draftPath(draft, "/lease"),
                               {{"sessionId", QString::fromStdString(second)}, {"seconds", 10}});
  EXPECT_EQ(held.status, 409);
  EXPECT_EQ(messageOf(held), "draft held by another writer session");

  const QJsonObject oldRelease{{"sessionId", QString::fromStdString(first)},
                               {"fencingToken", QString::fromStdString(oldToken)}};
  const Answer staleRelease = postJson(db.server, draftPath(draft, "/release"), oldRelease);
  EXPECT_EQ(staleRelease.status, 409);
  EXPECT_EQ(messageOf(staleRelease), "stale draft lease token");
  // The refused release must leave the lease with its holder. Otherwise a delayed release from
  // before a renewal could free a draft that is still being written.
  EXPECT_EQ(getJson(db.server, draftPath(draft)).body.value("leaseSessionId").toString().toStdString(),
            first);

  // The first grant would have run 120 seconds, yet after 61 the draft is free. The renewal
  // therefore replaced the expiry instead of keeping the later one.
  clock.advance(61s);
  const std::string taken = db.lease(draft, second, 30);
  // No save has succeeded yet, so generation 0 is still current. The first session is refused
  // because its lease has passed to another, not because it is behind.
  Writer firstWriter{draft, first, token, 0};
  EXPECT_EQ(messageOf(db.save(firstWriter, {recordJson(keyOf(1), 3, "x")})),
            "draft lease, fencing token or generation changed");
  Writer secondWriter{draft, second, taken, 0};
  EXPECT_EQ(db.save(secondWriter, {recordJson(keyOf(1), 3, "x")}).status, 200);

  // Releasing a lapsed lease with its own token erases it; a second release finds none.
  clock.advance(31s);
  // 31 seconds outlast the 30-second lease, and nobody has taken the draft since, so the token is
  // still the last one issued.
  const QJsonObject release{{"sessionId", QString::fromStdString(second)},
                            {"fencingToken", QString::fromStdString(taken)}};
  // The second pass repeats the same request and must get the same answer, which lets a client
  // retry a release whose reply it lost.
  for (int i = 0; i < 2; ++i) {
    const Answer released = postJson(db.server, draftPath(draft, "/release"), release);
    EXPECT_EQ(released.status, 200);
    EXPECT_EQ(released.body, (QJsonObject{{"released", true}}));
  }
  const QJsonObject read = getJson(db.server, draftPath(draft)).body;
  // The lapsed holder is gone from the draft, and the expiry is back to the value of a draft that
  // was never leased.
  EXPECT_TRUE(read.value("leaseSessionId").isNull());
  EXPECT_EQ(read.value("leaseExpiresAtMs"), QJsonValue("0"));
}

// Two threads ask for one free draft at the same moment. Checking that it is free and writing the
// grant must act as one step, or both could be told they hold it.
TEST(WorkingCopyRoutesTest, TwoSessionsRacingForAFreeDraftGetOneGrant) {
  DraftServer db;
  // Every round uses a new draft, because the last one is still leased to its winner. Repeating
  // gives the threads more chances to overlap.
  for (int round = 0; round < 8; ++round) {
    const std::string draft = db.createDraft(newId()).value("id").toString().toStdString();
    std::atomic<int> grants{0};
    std::atomic<int> held{0};
    std::vector<std::thread> racers;
    for (int i = 0; i < 2; ++i) {
      // The lambda captures the round's locals by reference, so both threads must be joined before
      // the round ends. Each racer makes its own session id; with a shared one, the second request
      // would be a renewal and both would succeed.
      racers.emplace_back([&] {
        const Answer answer = postJson(db.server, draftPath(draft, "/lease"),
                                       {{"sessionId", QString::fromStdString(newId())}, {"seconds", 30}});
        (answer.status == 200 ? grants : held) += 1;
        if (answer.status != 200) {
          // The second counter takes in any answer other than 200. The message check is what
          // proves that the loser was refused for the held lease and not for some other failure.
          EXPECT_EQ(messageOf(answer), "draft held by another writer session");
        }
      });
    }
    for (std::thread& racer : racers) {
      racer.join();
    }
    EXPECT_EQ(grants.load(), 1);
    EXPECT_EQ(held.load(), 1);
  }
}

// None of these requests may take the lease, which the comparison of the store at the end
// confirms.
TEST(WorkingCopyRoutesTest, LeaseRequestsOutsideTheirRulesAreRefused) {
  DraftServer db;
  const std::string session = newId();
  const std::string draft = db.createDraft(session).value("id").toString().toStdString();
  const QString s = QString::fromStdString(session);
  // 0 and 121 lie next to the accepted range of 1 to 120, and 1.5 lies inside it but is not whole.
  // A string "60" counts as missing rather than out of range. The last session id is a well-formed
  // UUID of version 4, so the version digit is checked too.
  const std::pair<QJsonObject, const char*> cases[] = {
      {{{"sessionId", s}, {"seconds", 121}}, "lease seconds must be 1..120 integer"},
      {{{"sessionId", s}, {"seconds", 0}}, "lease seconds must be 1..120 integer"},
      {{{"sessionId", s}, {"seconds", 1.5}}, "lease seconds must be 1..120 integer"},
      {{{"sessionId", s}, {"seconds", "60"}}, "missing lease seconds"},
      {{{"sessionId", s}}, "missing lease seconds"},
      {{{"sessionId", s}, {"seconds", 5}, {"token", "x"}}, "unknown JSON field"},
      {{{"sessionId", "0190a5b2-7c3d-4e4f-8a1b-2c3d4e5f6a7b"}, {"seconds", 5}},
       "invalid draft lease parameters"},
  };
  const auto before = contentsOf(db.server.root());
  for (const auto& [body, message] : cases) {
    const Answer answer = postJson(db.server, draftPath(draft, "/lease"), body);
    EXPECT_EQ(answer.status, 400) << message;
    EXPECT_EQ(messageOf(answer), message);
  }
  // The lease route checks the draft id together with the session, so ".." gets the lease message
  // here and not the one that reading a draft gives.
  const Answer traversal = postJson(db.server, draftPath("..", "/lease"), {{"sessionId", s}, {"seconds", 5}});
  EXPECT_EQ(messageOf(traversal), "invalid draft lease parameters");
  EXPECT_EQ(contentsOf(db.server.root()), before);
}

// Discard destroys saved work, so it asks for the same proof as a save: live lease, right token
// and current generation. The refusals run first, because the final discard leaves no draft to try
// them on.
TEST(WorkingCopyRoutesTest, DiscardNeedsTheLiveLeaseAndTheCurrentGeneration) {
  HandClock clock;
  DraftServer db(clock.leaseClock());
  Writer writer = db.openWriter(10);
  ASSERT_EQ(db.save(writer, {recordJson(keyOf(1), 3, "x")}).status, 200);
  const auto discard = [&](const Writer& w) {
    return postJson(db.server, draftPath(w.draft, "/discard"), w.fenced());
  };
  // The save above moved the writer to generation 1, so this copy claims 0. Its token is right;
  // the other copy has the right generation and a foreign token.
  Writer behind = writer;
  behind.generation -= 1;
  Writer otherToken = writer;
  otherToken.token = newId();
  const auto before = contentsOf(db.draftDirectory(writer.draft));
  for (const Writer& w : {behind, otherToken}) {
    const Answer answer = discard(w);
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(messageOf(answer), "draft lease, fencing token or generation changed");
  }
  // Numbers stand where strings are required and no generation is sent. The request is refused for
  // its shape before the fence matters.
  const Answer noGeneration =
      postJson(db.server, draftPath(writer.draft, "/discard"), {{"sessionId", 5}, {"fencingToken", 5}});
  EXPECT_EQ(messageOf(noGeneration), "missing or invalid string field");
  // 11 seconds outlast the 10-second lease. Token and generation are still the latest, so expiry
  // alone causes this refusal.
  clock.advance(11s);
  EXPECT_EQ(messageOf(discard(writer)), "draft lease, fencing token or generation changed");
  EXPECT_EQ(contentsOf(db.draftDirectory(writer.draft)), before);

  // Leasing again does not move the generation, so the writer needs just the new token before its
  // discard is accepted.
  writer.token = db.lease(writer.draft, writer.session);
  const Answer discarded = discard(writer);
  EXPECT_EQ(discarded.status, 200);
  EXPECT_EQ(discarded.body, (QJsonObject{{"discarded", true}}));
  EXPECT_EQ(messageOf(getJson(db.server, draftPath(writer.draft))), "working copy not found");
  EXPECT_TRUE(getJson(db.server, "/zofta/v1/working-copies").body.value("workingCopies").toArray().isEmpty());
}

// Saves are merged by key: a later change replaces the earlier one for the same record, and keys
// the batch does not name are kept. The second save sends two entries, and the change set grows
// from three to four.
TEST(WorkingCopyRoutesTest, PlainSavesMergeChangesUnderTheLease) {
  DraftServer db;
  Writer writer = db.openWriter();
  // Extremes that must survive the round trip: the largest 16-bit kind, an empty payload, and
  // references to two records saved in the same batch.
  const QJsonObject withReference{{"uuid", "01000000-0000-0000-0000-000000000003"},
                                  {"kind", 65535},
                                  {"references", QJsonArray{"01000000-0000-0000-0000-000000000001",
                                                            "01000000-0000-0000-0000-000000000002"}},
                                  {"payloadBase64", ""}};
  Answer saved =
      db.save(writer, {recordJson(keyOf(1), 3, "one"), recordJson(keyOf(1, 2), 3, "one"), withReference});
  ASSERT_EQ(saved.status, 200) << saved.text;
  EXPECT_EQ(saved.body.value("generation"), QJsonValue("1"));
  // Key 1 is already in the change set and is replaced. The deletion has a new key and is added as
  // an entry of its own.
  saved = db.save(writer, {recordJson(keyOf(1), 4, "two"),
                           QJsonObject{{"uuid", "02000000-0000-0000-0000-000000000001"}, {"delete", true}}});
  ASSERT_EQ(saved.status, 200) << saved.text;
  // Compact text makes order count as well as content. The expected entries stand in key order,
  // with the replaced record still first.
  EXPECT_EQ(
      compact({{"c", saved.body.value("changes")}}),
      compact({{"c", QJsonArray{
                         recordJson(keyOf(1), 4, "two"), recordJson(keyOf(1, 2), 3, "one"), withReference,
                         QJsonObject{{"uuid", "02000000-0000-0000-0000-000000000001"}, {"delete", true}}}}}));
  // "dHdv" is the Base64 form of the three bytes of "two", so the later payload won.
  EXPECT_EQ(saved.body.value("changes").toArray()[0].toObject().value("payloadBase64"), QJsonValue("dHdv"));

  // An empty batch keeps the change set and still moves the generation.
  saved = db.save(writer, {});
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(saved.body.value("generation"), QJsonValue("3"));
  EXPECT_EQ(saved.body.value("changes").toArray().size(), 4);

  // The network's own records are the server's; removing one is allowed.
  const auto before = contentsOf(db.draftDirectory(writer.draft));
  // Both kinds are refused in a save whatever the payload holds. The deletion below names the same
  // key but carries no kind, and it is accepted.
  for (std::uint16_t kind : {100, 101}) {
    const Answer refused = db.save(writer, {recordJson(keyOf(9), kind, "root")});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(messageOf(refused), "native hydraulic manifest/chunk writes are server-owned");
  }
  EXPECT_EQ(contentsOf(db.draftDirectory(writer.draft)), before);
  EXPECT_EQ(db.save(writer, {QJsonObject{{"uuid", "09000000-0000-0000-0000-000000000001"}, {"delete", true}}})
                .status,
            200);
}

// Each writer below differs from the valid one in a single field, so each part of the fence is
// shown to matter by itself.
TEST(WorkingCopyRoutesTest, SavesWithoutTheCurrentFenceChangeNothing) {
  HandClock clock;
  DraftServer db(clock.leaseClock());
  Writer writer = db.openWriter(20);
  ASSERT_EQ(db.save(writer, {recordJson(keyOf(1), 3, "x")}).status, 200);
  Writer otherSession = writer;
  otherSession.session = newId();
  Writer otherToken = writer;
  otherToken.token = newId();
  Writer behind = writer;
  behind.generation = 0;
  // The draft is at generation 1 after one save. Both 0 and 2 are refused, so the check is for
  // equality and not merely for being recent enough.
  Writer ahead = writer;
  ahead.generation = 2;
  const auto before = contentsOf(db.draftDirectory(writer.draft));
  // Pointers let the loop hand over the writers themselves, since a successful save moves the
  // writer's generation forward.
  for (Writer* w : {&otherSession, &otherToken, &behind, &ahead}) {
    const Answer answer = db.save(*w, {recordJson(keyOf(2), 3, "y")});
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(messageOf(answer), "draft lease, fencing token or generation changed");
  }
  // A token that is not an id at all is a malformed request, with its own message, and not a lost
  // lease. An empty batch is allowed, so the message can come only from the token.
  Writer badToken = writer;
  badToken.token = "../../meta";
  EXPECT_EQ(messageOf(db.save(badToken, {})), "invalid draft save parameters");
  clock.advance(21s);
  EXPECT_EQ(messageOf(db.save(writer, {recordJson(keyOf(2), 3, "y")})),
            "draft lease, fencing token or generation changed");
  EXPECT_EQ(contentsOf(db.draftDirectory(writer.draft)), before);
}

// Each malformed change list is refused with its message, and the draft stays as it was.
TEST(WorkingCopyRoutesTest, MalformedChangeListsAreRefused) {
  DraftServer db;
  Writer writer = db.openWriter();
  ASSERT_EQ(db.save(writer, {recordJson(keyOf(1), 3, "x")}).status, 200);
  const QString key = "01000000-0000-0000-0000-000000000005";
  // Builds a valid entry and applies the overrides, so a case differs from a good record just
  // where it says. The kAbsent marker removes a member instead of setting it. The default payload
  // "AQID" is the bytes 1, 2, 3.
  const auto record = [&](QJsonObject overrides) {
    QJsonObject entry{{"uuid", key}, {"kind", 3}, {"references", QJsonArray()}, {"payloadBase64", "AQID"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      if (it.value() == QJsonValue(kAbsent)) {
        entry.remove(it.key());
      } else {
        entry.insert(it.key(), it.value());
      }
    }
    return entry;
  };
  // The keys run from 1 to 129 and are all different, so the batch breaks the limit of 128 by one
  // and cannot be refused as a duplicate.
  QJsonArray tooMany;
  for (int i = 0; i < 129; ++i) {
    tooMany.append(recordJson(keyOf(7, std::uint8_t(i + 1)), 3, "x"));
  }
  // The changes member is a plain JSON value rather than an array, so that a case can send
  // something else in its place.
  struct Case {
    const char* name;
    QJsonValue changes;
    const char* message;
  };
  // The traversal key is exactly 36 characters, the length of a UUID, so a length check would let
  // it through. The braced key has 38 and gets a different message. The Base64 cases cover the
  // other alphabet, lost padding, a trailing newline, padding in the middle and a character
  // outside Latin-1; a lenient decoder would accept some of them.
  const Case cases[] = {
      {"not an array", QJsonObject(), "missing changes array"},
      {"129 entries", tooMany, "model save requires 1..128 changes"},
      {"entry not an object", QJsonArray{1}, "model change must be an object"},
      {"unknown member", QJsonArray{record({{"name", "x"}})}, "unknown JSON field"},
      {"delete false", QJsonArray{record({{"delete", false}})}, "delete must be true or absent"},
      {"delete with kind", QJsonArray{QJsonObject{{"uuid", key}, {"delete", true}, {"kind", 1}}},
       "deletion may only contain uuid and delete"},
      {"duplicate key", QJsonArray{record({}), QJsonObject{{"uuid", key}, {"delete", true}}},
       "duplicate model UUID in save"},
      {"kind missing", QJsonArray{record({{"kind", kAbsent}})}, "missing model record kind"},
      {"kind 65536", QJsonArray{record({{"kind", 65536}})}, "model record kind must be uint16"},
      {"kind 1.5", QJsonArray{record({{"kind", 1.5}})}, "model record kind must be uint16"},
      {"kind -1", QJsonArray{record({{"kind", -1}})}, "model record kind must be uint16"},
      {"references not array", QJsonArray{record({{"references", "x"}})}, "missing model references"},
      {"reference number", QJsonArray{record({{"references", QJsonArray{7}}})},
       "model reference must be a UUID"},
      {"upper-case key", QJsonArray{record({{"uuid", "0A000000-0000-0000-0000-000000000005"}})},
       "invalid model key UUID"},
      {"braced key", QJsonArray{record({{"uuid", "{01000000-0000-0000-0000-000000000005}"}})},
       "model key must be a canonical UUID"},
      {"nil key", QJsonArray{record({{"uuid", "00000000-0000-0000-0000-000000000000"}})},
       "invalid model key UUID"},
      {"traversal key", QJsonArray{record({{"uuid", "../../../../../../../../../../etc/pa"}})},
       "invalid model key UUID"},
      {"payload missing", QJsonArray{record({{"payloadBase64", kAbsent}})}, "missing model payloadBase64"},
      {"payload url-safe", QJsonArray{record({{"payloadBase64", "-_-_"}})}, "invalid model payloadBase64"},
      {"payload unpadded", QJsonArray{record({{"payloadBase64", "AQI"}})}, "invalid model payloadBase64"},
      {"payload newline", QJsonArray{record({{"payloadBase64", "AQID\n"}})}, "invalid model payloadBase64"},
      {"payload inner padding", QJsonArray{record({{"payloadBase64", "AQ==AQID"}})},
       "invalid model payloadBase64"},
      {"payload non-Latin-1", QJsonArray{record({{"payloadBase64", QString::fromUtf8("AQ\xe2\x82\xac=")}})},
       "invalid model payloadBase64"},
  };
  const auto before = contentsOf(db.draftDirectory(writer.draft));
  for (const Case& c : cases) {
    // The body is put together by hand because the change list may not be an array. Refusals do
    // not move the generation, so the same fence fits every case.
    QJsonObject body = writer.fenced();
    body.insert("changes", c.changes);
    const Answer answer = postJson(db.server, draftPath(writer.draft, "/save"), body);
    EXPECT_EQ(answer.status, 400) << c.name;
    EXPECT_EQ(messageOf(answer), c.message) << c.name;
  }
  // These texts fail before there is an object to look into: one is empty, one is an array, one
  // breaks off.
  const std::pair<std::string, const char*> bodies[] = {
      {"", "request body is empty or exceeds the endpoint size limit"},
      {"[1]", "expected a JSON object"},
      {"{\"changes\": [", "expected a JSON object"},
  };
  for (const auto& [text, message] : bodies) {
    EXPECT_EQ(messageOf(postText(db.server, draftPath(writer.draft, "/save"), text)), message) << text;
  }
  EXPECT_EQ(contentsOf(db.draftDirectory(writer.draft)), before);
  // The same writer still saves at its old generation, which shows that the refusals left the
  // fence alone. 65535 is also the largest kind, one below the refused 65536.
  EXPECT_EQ(db.save(writer, QJsonArray{record({{"kind", 65535}})}).status, 200);
}

// This route works on the branch directly, with no draft or lease. The expected head is its guard
// against concurrent edits.
TEST(WorkingCopyRoutesTest, ModelCommitsAddOneRevisionAtTheExpectedHead) {
  DraftServer db;
  const std::string path = "/zofta/v1/projects/" + db.projectId + "/branches/main/model-commits";
  QJsonObject body{{"expectedHead", QString::fromStdString(db.head->toString())},
                   {"changes", QJsonArray{recordJson(keyOf(1), 3, "x")}},
                   {"author", author()},
                   {"message", "raw"}};
  const Answer committed = postJson(db.server, path, body);
  ASSERT_EQ(committed.status, 201) << committed.text;
  EXPECT_EQ(committed.body.keys(), QStringList{"id"});
  const std::string revision = committed.body.value("id").toString().toStdString();
  EXPECT_EQ(db.server.service().head(db.projectId, "main").toString(), revision);

  // Sending the same body again is refused, since the first commit moved the head it names. A
  // blind retry therefore cannot add a second revision.
  const Answer moved = postJson(db.server, path, body);
  EXPECT_EQ(moved.status, 409);
  EXPECT_EQ(messageOf(moved), "branch HEAD changed since model edit was prepared");
  // Null is a valid base when a draft is created on an unborn branch, but this route requires a
  // string.
  QJsonObject nullHead = body;
  nullHead.insert("expectedHead", QJsonValue());
  EXPECT_EQ(messageOf(postJson(db.server, path, nullHead)), "missing or invalid string field");
  // The head is brought up to date first, so the change list is what is wrong. The duplicate case
  // copies this body and inherits the right head.
  QJsonObject empty = body;
  empty.insert("expectedHead", QString::fromStdString(revision));
  empty.insert("changes", QJsonArray());
  EXPECT_EQ(messageOf(postJson(db.server, path, empty)), "model commit requires 1..128 changes");
  QJsonObject duplicate = empty;
  duplicate.insert("changes", QJsonArray{recordJson(keyOf(1), 3, "x"), recordJson(keyOf(1), 3, "y")});
  EXPECT_EQ(messageOf(postJson(db.server, path, duplicate)), "duplicate model UUID in commit");
  // After all four refusals the branch still points at the one revision committed above.
  EXPECT_EQ(db.server.service().head(db.projectId, "main").toString(), revision);
}

}  // namespace
}  // namespace velto::zofta::http::test

namespace velto::zofta::http::test {
namespace {

// A record naming itself could never be committed: the save refuses it with
// the commit's reason, plain or as edit events, and the draft stays as it was.
TEST(WorkingCopyRoutesTest, RecordsReferencingThemselvesAreRefusedAtSave) {
  DraftServer db;
  Writer writer = db.openWriter();
  const auto before = contentsOf(db.draftDirectory(writer.draft));
  // The record's own key comes second in its list, after another one, so the check has to look
  // past the first reference.
  const Answer refused = db.save(
      writer, {detail::modelChangeJson({keyOf(1), ModelRecord{3, {keyOf(2), keyOf(1)}, Bytes{1, 2}}})});
  EXPECT_EQ(refused.status, 400) << refused.text;
  EXPECT_EQ(messageOf(refused), "invalid model UUID reference");
  EXPECT_EQ(contentsOf(db.draftDirectory(writer.draft)), before);
  // A record of kind 0 is one its commit refuses too.
  const Answer kindless =
      db.save(writer, {detail::modelChangeJson({keyOf(1), ModelRecord{0, {}, Bytes{1}}})});
  EXPECT_EQ(kindless.status, 400) << kindless.text;
  EXPECT_EQ(messageOf(kindless), "model kind must be nonzero");
  EXPECT_EQ(contentsOf(db.draftDirectory(writer.draft)), before);
  // The same two keys are accepted once the self-reference is gone and the kind is nonzero, so
  // neither the keys nor the payload caused the refusals.
  const Answer saved =
      db.save(writer, {detail::modelChangeJson({keyOf(2), ModelRecord{3, {}, Bytes{3}}}),
                       detail::modelChangeJson({keyOf(1), ModelRecord{3, {keyOf(2)}, Bytes{1, 2}}})});
  EXPECT_EQ(saved.status, 200) << saved.text;
}

// A reference must name a record the draft holds after the save (in the batch, in the draft's
// earlier saves or in its base revision, and not deleted there): any other is refused at the
// save, naming the referencing record and the missing one, so that no saved draft is one its
// commit would refuse. Likewise a deleted record must not stay referenced by a record of the draft
// or of its base. The refused saves leave the draft as it was.
TEST(WorkingCopyRoutesTest, RecordsReferencingMissingRecordsAreRefusedAtSave) {
  // The draft's view is its base revision with the saved changes laid over it. The saves below
  // test references against that combined view, from both the referring and the deleted side.
  DraftServer db;
  ProjectService& service = db.server.service();
  CommitMetadata metadata{*UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Engineer", "base"};
  // The base holds records 9, 11 and 12, with 11 referencing 12. The new head must be stored
  // before the writer is opened, because a draft can be created only on the branch's current head.
  db.head = service.commitModel(db.projectId, "main",
                                {ModelChange{keyOf(9), ModelRecord{3, {}, Bytes{9}}},
                                 ModelChange{keyOf(11), ModelRecord{3, {keyOf(12)}, Bytes{11}}},
                                 ModelChange{keyOf(12), ModelRecord{3, {}, Bytes{12}}}},
                                metadata, db.head);
  Writer writer = db.openWriter();
  // The key doubles as the one-byte payload, so records with different keys differ in content as
  // well. Kind 3 and a nonempty payload keep other checks out of the way.
  const auto record = [](std::uint8_t key, std::vector<ModelKey> references) {
    return detail::modelChangeJson({keyOf(key), ModelRecord{3, std::move(references), Bytes{key}}});
  };
  const auto removal = [](std::uint8_t key) { return detail::modelChangeJson({keyOf(key), std::nullopt}); };
  const std::string nowhere = "which exists neither in this draft nor in its base revision";
  // Spells out the whole expected message, referring record first and target second, so a refusal
  // that blames the wrong pair fails the test.
  const auto named = [](std::uint8_t referrer, std::uint8_t target, const std::string& where) {
    return "model record " + UuidV7{keyOf(referrer)}.toString() + " references " +
           UuidV7{keyOf(target)}.toString() + ", " + where;
  };
  // Order matters, as accepted saves stay in the draft. After the first three, 1 references 9, 3
  // references 2, and 4 references 2 and 9. Deleting 9 beside a new record 5 must name 5, though 1
  // and 4 reference 9 too; deleting 2 alone names 3, not 4. The last save rewrites 3 and 4 first,
  // after which 2 may go.
  const struct {
    const char* name;
    QJsonArray changes;
    int status;
    std::string message;  // empty when saved
  } saves[] = {
      {"a record of the base revision", {record(1, {keyOf(9)})}, 200, ""},
      {"a record of the same batch", {record(3, {keyOf(2)}), record(2, {})}, 200, ""},
      {"a record of an earlier save", {record(4, {keyOf(2), keyOf(9)})}, 200, ""},
      {"a record existing nowhere", {record(5, {keyOf(2), keyOf(7)})}, 400, named(5, 7, nowhere)},
      {"nowhere, beside a good batch record",
       {record(6, {}), record(5, {keyOf(6), keyOf(8)})},
       400,
       named(5, 8, nowhere)},
      {"a record the batch deletes",
       {removal(2), record(5, {keyOf(2)})},
       400,
       named(5, 2, "which this draft deletes")},
      {"a base record the batch deletes",
       {removal(9), record(5, {keyOf(9)})},
       400,
       named(5, 9, "which this draft deletes")},
      // A deleted record must not be referenced after the save either.
      {"deleting a record an earlier save references",
       {removal(2)},
       400,
       named(3, 2, "which this draft deletes")},
      {"deleting a record a base record references",
       {removal(12)},
       400,
       named(11, 12, "which this draft deletes")},
      {"deleting a base record with its referrer", {removal(11), removal(12)}, 200, ""},
      {"deleting a record its referrers no longer name",
       {record(3, {}), record(4, {keyOf(9)}), removal(2)},
       200,
       ""},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    // Taken anew for each case, since the accepted saves in between change the draft's files.
    const auto before = contentsOf(db.draftDirectory(writer.draft));
    const Answer answer = db.save(writer, save.changes);
    EXPECT_EQ(answer.status, save.status) << answer.text;
    // An empty message marks a save that is meant to succeed, and its files are expected to
    // change.
    if (!save.message.empty()) {
      EXPECT_EQ(messageOf(answer), save.message);
      EXPECT_EQ(contentsOf(db.draftDirectory(writer.draft)), before);
    }
  }
  // A record an earlier save of the draft deleted is refused as a target too.
  ASSERT_EQ(db.save(writer, {removal(3)}).status, 200);
  const Answer deletedEarlier = db.save(writer, {record(5, {keyOf(3)})});
  EXPECT_EQ(deletedEarlier.status, 400) << deletedEarlier.text;
  EXPECT_EQ(messageOf(deletedEarlier), named(5, 3, "which this draft deletes"));
  // What the saves accepted, the commit accepts.
  EXPECT_NO_THROW(service.commitWorkingCopy(UuidV7::generate().toString(), writer.draft, writer.session,
                                            writer.token, writer.generation, db.head, metadata));
}

}  // namespace
}  // namespace velto::zofta::http::test
