// History calls of the working-copy client: undo through the embedded database with its History
// delta replayed locally, bounded retries under one operation id, and strict cursor and receipt
// checks.

#include "editing_test_support.h"
#include "working_copy_test_support.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/uuid.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace velto::app::test {
namespace {

using map::test::Reply;

// Builds the coordinate of an action inside the draft. The revisionId key is present with a null
// value on purpose, because leaving the key out makes a coordinate invalid. The position is a
// QJsonValue so that a test can also pass a wrong type, such as a number.
QJsonObject draftCoordinate(const QJsonValue& position) {
  return {{QStringLiteral("selectionKind"), QStringLiteral("draft")},
          {QStringLiteral("actionPosition"), position},
          {QStringLiteral("revisionId"), QJsonValue(QJsonValue::Null)}};
}

// Follows one undo from end to end: save a frame, read the cursor, navigate to its previous
// action, replay the returned delta locally, repeat the navigation, then read the receipt. Each
// step uses the generation or coordinate from the one before, so the order matters.
TEST(WorkingCopyHistoryTest, UndoMovesTheDraftOnceAndItsDeltaReplaysOntoTheLocalNetwork) {
  const EmbeddedDatabase& database = embeddedDatabase();
  PersonalWorkingCopyClient client;
  LeasedDraft draft = leasedDraft(client);
  // Copied before the frame is prepared, because this is the state the undo has to lead back to.
  const model::NetworkHydraulic before = draft.network;
  QList<PersonalWorkingCopyChange> changes;
  QList<HydraulicDraftMembershipEdit> membership;
  const QByteArray frame = velto::test::junctionCreationFrame(model::createUuidV7());
  // Changes and membership are both derived from this frame and have to be sent along with it in
  // the save.
  ASSERT_TRUE(HydraulicDraftEventAdapter::prepareWithMembership(frame, draft.network, changes, membership));
  const auto [saved, savedUncertain, saveError] =
      await<const PersonalWorkingCopyEventSaveResult&, bool, const QString&>([&](auto done) {
        client.saveEventsRecovering(database.target, draft.id, draft.session, draft.token, draft.generation,
                                    changes, {frame}, membership, done);
      });
  ASSERT_TRUE(saveError.isEmpty()) << saveError.toStdString();

  const auto [cursor, cursorError] = await<const QJsonObject&, const QString&>(
      [&](auto done) { client.historyCursor(database.target, draft.id, done); });
  ASSERT_TRUE(cursorError.isEmpty()) << cursorError.toStdString();
  // The cursor must describe the state just saved, since the navigation below combines its action
  // with saved.generation.
  EXPECT_EQ(cursor.value(QLatin1String("generation")).toString(), saved.generation);
  const QJsonObject undo = cursor.value(QLatin1String("previousAction")).toObject();
  // A null previousAction turns into an empty object, so this stops the test when there is nothing
  // to undo.
  ASSERT_FALSE(undo.isEmpty());

  const QString networkId = draft.network.uuid.toString(QUuid::WithoutBraces);
  // Created once, outside the lambda, so that both calls below count as the same operation.
  const QString operation = ZoftaIdentity::newUuidV7();
  // Passing the network id asks for that network's History delta in the reply; without it there
  // would be nothing to replay.
  const auto navigate = [&, &saved = saved] {
    return await<const PersonalWorkingCopyInfo&, bool, const QString&>([&](auto done) {
      client.navigateHistoryRecovering(database.target, draft.id, operation, draft.session, draft.token,
                                       saved.generation, QString(), undo, done, networkId);
    });
  };
  const auto [moved, uncertain, error] = navigate();
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_FALSE(uncertain);
  // An undo is a step forward in generation, even though the content goes back.
  EXPECT_EQ(moved.generation, QString::number(saved.generation.toULongLong() + 1));
  model::NetworkHydraulic replayed;
  QString applyError;
  // The delta starts from the network that includes the saved frame and writes its outcome to a
  // separate object.
  ASSERT_TRUE(HydraulicHistoryDelta::apply(moved.historyDelta, draft.network, replayed, &applyError))
      << applyError.toStdString();
  // Digests are compared instead of the networks themselves; the receipt further down is checked
  // against the same digest.
  EXPECT_EQ(HydraulicHistoryDelta::digest(replayed), HydraulicHistoryDelta::digest(before));

  // The same operation again (a retry after a lost reply) does not move the draft a second time.
  const auto [repeated, repeatedUncertain, repeatedError] = navigate();
  // The second call still sends the old saved.generation. It succeeds because its operation id is
  // already known, and it reports the same generation as the first call.
  EXPECT_TRUE(repeatedError.isEmpty()) << repeatedError.toStdString();
  EXPECT_EQ(repeated.generation, moved.generation);

  // The receipt is the database's own account: it names the operation that moved the draft last
  // and the fingerprint of the network it now holds, which must equal the locally computed one.
  const auto [receipt, receiptUncertain, receiptError] = await<const QJsonObject&, bool, const QString&>(
      [&](auto done) { client.reconcileHistory(database.target, draft.id, networkId, done); });
  ASSERT_TRUE(receiptError.isEmpty()) << receiptError.toStdString();
  EXPECT_EQ(receipt.value(QLatin1String("lastNavigationOperationId")).toString(), operation);
  EXPECT_EQ(receipt.value(QLatin1String("networkSha256")).toString(), HydraulicHistoryDelta::digest(before));
}

// Uses scripted replies, so the exact retries and request bodies can be examined. One UUIDv7
// serves as draft, operation, session and token, because only its form matters here.
TEST(WorkingCopyHistoryTest, NavigationIsRetriedTwiceWithTheIdenticalBody) {
  const QString v7 = ZoftaIdentity::newUuidV7();
  const std::string path =
      QStringLiteral("/zofta/v1/working-copies/%1/history/navigate").arg(v7).toStdString();
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  const auto navigate = [&](const QString& networkId) {
    return await<const PersonalWorkingCopyInfo&, bool, const QString&>([&](auto done) {
      client.navigateHistoryRecovering(database.target(), v7, v7, v7, v7, QStringLiteral("3"), QString(),
                                       draftCoordinate(QStringLiteral("1")), done, networkId);
    });
  };
  // Two 503 replies followed by a success take up all three attempts the client makes.
  database.script("POST", path,
                  {{503, {}, {}}, {503, {}, {}}, jsonReply(draftJson(v7, QStringLiteral("4")))});
  const auto [draft, uncertain, error] = navigate(QString());
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  // An attempt that succeeds settles the outcome, whatever happened to the earlier ones.
  EXPECT_FALSE(uncertain);
  EXPECT_EQ(draft.generation, QStringLiteral("4"));
  std::vector<std::string> bodies;
  // Picks out the navigation requests by path, so that other requests of the client do not disturb
  // the count.
  for (const auto& request : database.requests()) {
    if (request.path == path) {
      bodies.push_back(request.body);
    }
  }
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies.at(0), bodies.at(2));
  const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(bodies.front())).object();
  // An empty head is sent as an explicit null. A missing key would read as undefined, for which
  // isNull() is false, so this also proves that the key is there.
  EXPECT_TRUE(body.value(QLatin1String("expectedHead")).isNull());
  // For a draft coordinate neither revisionId nor selectionKind is sent, and an empty network id
  // is left out altogether instead of being sent as null.
  EXPECT_FALSE(body.contains(QLatin1String("revisionId")));
  EXPECT_FALSE(body.contains(QLatin1String("networkId")));
  EXPECT_FALSE(body.contains(QLatin1String("selectionKind")));

  // A gateway timeout says nothing about whether the database made the move, so the result must be
  // an error with the uncertain flag set.
  database.script("POST", path, {{504, {}, {}}});
  const auto [lost, lostUncertain, lostError] = navigate(QString());
  EXPECT_FALSE(lostError.isEmpty());
  EXPECT_TRUE(lostUncertain);

  // With a network asked for, a reply without that network's delta is refused.
  QJsonObject otherDelta = draftJson(v7, QStringLiteral("4"));
  // Here a delta is present but names a random network, which cannot match the one requested
  // below.
  otherDelta.insert(QStringLiteral("historyDelta"),
                    QJsonObject{{QStringLiteral("networkId"), ZoftaIdentity::newUuidV7()}});
  // Covers both ways to miss the requested network: no delta at all, and a delta for a different
  // one.
  for (const QJsonObject& reply : {draftJson(v7, QStringLiteral("4")), otherDelta}) {
    database.script("POST", path, {jsonReply(reply)});
    const auto [refused, refusedUncertain, refusedError] = navigate(ZoftaIdentity::newUuidV7());
    EXPECT_EQ(refusedError, QStringLiteral("Invalid ZOFTA History delta/publication response."));
    // A reply did arrive, so this is a definite refusal and not a lost request.
    EXPECT_FALSE(refusedUncertain);
  }
  // A 409 is a clear answer from the database: it is reported as certain, and the error code is
  // appended in brackets at the end of the message.
  database.script("POST", path, {errorReply(409, "history_not_navigable", "Action navigation is stale")});
  const auto [stale, staleUncertain, staleError] = navigate(QString());
  EXPECT_TRUE(staleError.endsWith(QLatin1String("(history_not_navigable)")));
  EXPECT_FALSE(staleUncertain);
}

// Invalid arguments must be reported before navigateHistoryRecovering returns and must cause no
// navigation request, while valid ones are answered later.
TEST(WorkingCopyHistoryTest, NavigationArgumentsAreCheckedBeforeSending) {
  const QString v7 = ZoftaIdentity::newUuidV7();
  // An archived coordinate carries a revision id and is accepted only together with a head.
  const QJsonObject archived{{QStringLiteral("selectionKind"), QStringLiteral("archived")},
                             {QStringLiteral("actionPosition"), QStringLiteral("2")},
                             {QStringLiteral("revisionId"), v7}};
  QJsonObject checkpoint = draftCoordinate(QStringLiteral("2"));
  checkpoint.insert(QStringLiteral("selectionKind"), QStringLiteral("checkpoint"));
  // The key is missing here, not null, which is the difference this case tests.
  QJsonObject noRevision = draftCoordinate(QStringLiteral("1"));
  noRevision.remove(QStringLiteral("revisionId"));
  // Positions are strings of digits judged by value: "4096" is the highest accepted and "4097" is
  // refused, "0000" passes as zero, and a sign or a JSON number is refused. A checkpoint is not
  // accepted as a navigation target, although it may appear in a receipt.
  const struct {
    const char* name;
    QJsonObject coordinate;
    QString head;
    bool valid;
  } cases[] = {
      {"draft", draftCoordinate(QStringLiteral("4096")), QString(), true},
      {"leading zeros", draftCoordinate(QStringLiteral("0000")), QString(), true},
      {"past the limit", draftCoordinate(QStringLiteral("4097")), QString(), false},
      {"signed", draftCoordinate(QStringLiteral("-1")), QString(), false},
      {"number", draftCoordinate(3), QString(), false},
      {"draft without revisionId", noRevision, QString(), false},
      {"archived", archived, v7, true},
      {"archived without head", archived, QString(), false},
      {"checkpoint", checkpoint, QString(), false},
  };
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  for (const auto& c : cases) {
    // Fresh for every row. The optional tells a callback that has not run yet from one that ran
    // with an empty error.
    std::optional<QString> error;
    client.navigateHistoryRecovering(
        database.target(), v7, v7, v7, v7, QStringLiteral("3"), c.head, c.coordinate,
        [&](const PersonalWorkingCopyInfo&, bool, const QString& e) { error = e; });
    if (c.valid) {
      EXPECT_FALSE(error.has_value()) << c.name;
      // The callback holds a reference to this row's error variable, so it has to finish before
      // the loop moves on and the variable is gone. Whether the request itself succeeded does not
      // matter here.
      waitUntil([&] { return error.has_value(); });
    } else {
      ASSERT_TRUE(error.has_value()) << c.name;
      EXPECT_EQ(*error, QStringLiteral("Invalid fenced History navigation request.")) << c.name;
    }
  }
  // One POST for each of the three valid rows (draft, leading zeros, archived) and none for the
  // six invalid ones.
  EXPECT_EQ(database.count(
                "POST", QStringLiteral("/zofta/v1/working-copies/%1/history/navigate").arg(v7).toStdString()),
            3);
}

// Starts from one valid cursor and one valid receipt and spoils a single member per row, so a
// failing row points to the rule concerned.
TEST(WorkingCopyHistoryTest, CursorsAndReceiptsAreCheckedMemberByMember) {
  const QString draft = ZoftaIdentity::newUuidV7();
  const QString network = ZoftaIdentity::newUuidV7();
  const QJsonObject cursor{{QStringLiteral("draftId"), draft},
                           {QStringLiteral("generation"), QStringLiteral("4")},
                           {QStringLiteral("actionPosition"), QStringLiteral("9")},
                           {QStringLiteral("journalCount"), QStringLiteral("2")},
                           {QStringLiteral("previousAction"), draftCoordinate(QStringLiteral("1"))},
                           {QStringLiteral("nextAction"), QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("baseRevision"), QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("canBranchFromHistory"), true}};
  // The action position of 5000 is valid here, so the limit of 4096 for navigation targets does
  // not apply to receipts. A checkpoint has a null revisionId, and the last operation id may be
  // null even when a source generation is given.
  const QJsonObject receipt{{QStringLiteral("draftId"), draft},
                            {QStringLiteral("networkId"), network},
                            {QStringLiteral("sessionId"), draft},
                            {QStringLiteral("generation"), QStringLiteral("4")},
                            {QStringLiteral("journalCount"), QStringLiteral("2")},
                            {QStringLiteral("actionPosition"), QStringLiteral("5000")},
                            {QStringLiteral("networkSha256"), QString(64, QLatin1Char('a'))},
                            {QStringLiteral("baseRevision"), QJsonValue(QJsonValue::Null)},
                            {QStringLiteral("selectionKind"), QStringLiteral("checkpoint")},
                            {QStringLiteral("revisionId"), QJsonValue(QJsonValue::Null)},
                            {QStringLiteral("lastNavigationOperationId"), QJsonValue(QJsonValue::Null)},
                            {QStringLiteral("lastNavigationSourceGeneration"), QStringLiteral("3")}};
  // The object is taken by value, so the shared valid one stays unchanged; insert replaces the
  // member if it already exists.
  const auto with = [](QJsonObject object, const QString& key, const QJsonValue& value) {
    object.insert(key, value);
    return object;
  };
  // Removing a key is not the same as setting it to null: a null baseRevision is valid, a missing
  // one is refused.
  const auto without = [](QJsonObject object, const QString& key) {
    object.remove(key);
    return object;
  };
  QJsonObject nextWithoutRevision = draftCoordinate(QStringLiteral("2"));
  nextWithoutRevision.remove(QStringLiteral("revisionId"));
  // Generations have to be strings, the draft id has to be the one asked for, and a nextAction,
  // when not null, needs a revisionId key even if its value is null.
  const struct {
    const char* name;
    QJsonObject cursor;
    bool valid;
  } cursors[] = {
      {"valid", cursor, true},
      {"generation number", with(cursor, QStringLiteral("generation"), 4), false},
      {"another draft", with(cursor, QStringLiteral("draftId"), network), false},
      {"baseRevision missing", without(cursor, QStringLiteral("baseRevision")), false},
      {"next without revisionId", with(cursor, QStringLiteral("nextAction"), nextWithoutRevision), false},
      {"next with null revisionId",
       with(cursor, QStringLiteral("nextAction"), draftCoordinate(QStringLiteral("2"))), true},
  };
  // The fingerprint must be 64 lower-case characters, so both 63 characters and capitals fail. The
  // selection kind and revisionId depend on each other: a checkpoint must have none, while
  // archived needs one, so changing only the kind is enough to break the receipt.
  const struct {
    const char* name;
    QJsonObject receipt;
    bool valid;
  } receipts[] = {
      {"valid", receipt, true},
      {"upper-case fingerprint",
       with(receipt, QStringLiteral("networkSha256"), QString(64, QLatin1Char('A'))), false},
      {"short fingerprint", with(receipt, QStringLiteral("networkSha256"), QString(63, QLatin1Char('a'))),
       false},
      {"checkpoint with revision", with(receipt, QStringLiteral("revisionId"), draft), false},
      {"archived without revision",
       with(receipt, QStringLiteral("selectionKind"), QStringLiteral("archived")), false},
      {"another network", with(receipt, QStringLiteral("networkId"), draft), false},
      {"operation not v7", with(receipt, QStringLiteral("lastNavigationOperationId"), QStringLiteral("x")),
       false},
  };
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  const std::string base = QStringLiteral("/zofta/v1/working-copies/%1/history").arg(draft).toStdString();
  for (const auto& c : cursors) {
    // The reply is scripted anew for every row, just before the call that reads it.
    database.script("GET", base + "/cursor", {jsonReply(c.cursor)});
    const auto [object, error] = await<const QJsonObject&, const QString&>(
        [&](auto done) { client.historyCursor(database.target(), draft, done); });
    EXPECT_EQ(error.isEmpty(), c.valid) << c.name;
    if (c.valid) {
      // An accepted cursor reaches the caller unchanged, member for member.
      EXPECT_EQ(object, c.cursor) << c.name;
    } else {
      EXPECT_EQ(error, QStringLiteral("Invalid ZOFTA History cursor response.")) << c.name;
    }
  }
  for (const auto& c : receipts) {
    database.script("GET", base + "/reconcile", {jsonReply(c.receipt)});
    const auto [object, uncertain, error] = await<const QJsonObject&, bool, const QString&>(
        [&](auto done) { client.reconcileHistory(database.target(), draft, network, done); });
    EXPECT_EQ(error.isEmpty(), c.valid) << c.name;
    if (!c.valid) {
      EXPECT_EQ(error, QStringLiteral("Invalid ZOFTA History reconciliation receipt.")) << c.name;
    }
  }
  // The last two calls are refused on their arguments. The error is read straight after each call
  // without waiting, so the callback has to run before the call returns.
  std::optional<QString> error;
  // The upper-case spelling denotes the same UUID but is refused, as ids are accepted in lower
  // case only.
  client.historyCursor(database.target(), draft.toUpper(),
                       [&](const QJsonObject&, const QString& e) { error = e; });
  EXPECT_EQ(error, QStringLiteral("Invalid draft UUIDv7."));
  // Unlike navigation, where an empty network id simply means no delta is wanted, reconciliation
  // requires one.
  client.reconcileHistory(database.target(), draft, QString(),
                          [&](const QJsonObject&, bool, const QString& e) { error = e; });
  EXPECT_EQ(error, QStringLiteral("Invalid History reconciliation identity."));
}

}  // namespace
}  // namespace velto::app::test
