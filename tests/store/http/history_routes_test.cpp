// The action history, merge and diff routes end to end: pages of commits with their archived
// actions and labels, the draft journal's windows that restart when the draft moves, merges of
// every outcome answered with the merge result, differences key by key, and their refusals.

#include "http_test_support.h"
#include "local_commit_support.h"
#include "payload_forms.h"

#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>

#include <gtest/gtest.h>

namespace velto::zofta::http::test {
namespace {

Bytes bytesOf(const QByteArray& bytes) {
  return Bytes(bytes.begin(), bytes.end());
}

// A real edit transaction of two junction edits.
Bytes labelledFrame(const QString& label) {
  model::ModelEditTransaction transaction;
  transaction.transactionUuid = model::createUuidV7();
  transaction.operation = QStringLiteral("hydraulic.junction.move");
  transaction.label = label;
  for (int i = 0; i < 2; ++i) {
    transaction.edits.append({model::createUuidV7(), QStringLiteral("HydraulicNodeJunction"),
                              QByteArray("before") + char('0' + i), QByteArray("after") + char('0' + i)});
  }
  return bytesOf(model::ModelEditTransactionCodec::encode(transaction));
}

std::string eventIdOf(const Bytes& frame) {
  UuidV7 id;
  std::copy(frame.begin() + 9, frame.begin() + 25, id.bytes.begin());
  return id.toString();
}

class ActionHistoryRoutes : public ::testing::Test {
protected:
  struct Writer {
    std::string draft;
    std::string session;
    std::string token;
    std::uint64_t generation = 0;
  };

  ActionHistoryRoutes() {
    service().configureRepositoryRole(RepositoryRole::Private);
    project = service().createUnbornProject("network").id;
    branchId = service().branchId(project, "main")->toString();
  }
  ProjectService& service() { return server.service(); }
  ApiReply get(const std::string& path) { return apiGet(server.port(), path); }
  std::string historyPath(const std::string& rest = "") {
    return "/zofta/v1/projects/" + project + "/branches/main/action-history" + rest;
  }

  Writer leasedDraft() {
    Writer writer;
    writer.session = UuidV7::generate().toString();
    writer.draft = service().createWorkingCopyForBranch(project, branchId, head, writer.session).draftId;
    const WorkingCopyLease lease = service().acquireWorkingCopyLease(writer.draft, writer.session, 120);
    writer.token = lease.token;
    writer.generation = lease.generation;
    return writer;
  }
  void save(Writer& writer, const std::vector<ModelChange>& changes, const std::vector<Bytes>& frames) {
    writer.generation =
        (frames.empty()
             ? service().saveWorkingCopyChanges(writer.draft, writer.session, writer.token, writer.generation,
                                                changes)
             : service().saveWorkingCopyTransactions(writer.draft, writer.session, writer.token,
                                                     writer.generation, changes, frames, std::nullopt))
            .generation;
  }
  // A commit of `changes` with `frames` as its archived actions; its operation id.
  std::string commit(const std::vector<ModelChange>& changes, const std::vector<Bytes>& frames) {
    Writer writer = leasedDraft();
    save(writer, changes, frames);
    const LocalCommitInfo info =
        service().commitWorkingCopy(UuidV7::generate().toString(), writer.draft, writer.session, writer.token,
                                    writer.generation, head, zofta::test::commitAuthor());
    head = *RevisionId::parse(info.revision);
    return info.operationId;
  }

  TestServer server;
  std::string project;
  std::string branchId;
  std::optional<RevisionId> head;
};

TEST_F(ActionHistoryRoutes, CommitsArePagedWithTheirArchivedActions) {
  const std::vector<Bytes> frames = {labelledFrame("Move junction J1"), labelledFrame(""),
                                     zofta::test::freshFrame("opaque")};
  const std::string firstOperation = commit({zofta::test::putChange(zofta::test::byteKey(1), "a")}, frames);
  const RevisionId first = *head;
  commit({zofta::test::putChange(zofta::test::byteKey(2), "b")}, {});
  const RevisionId second = *head;

  const ApiReply all = get(historyPath());
  ASSERT_EQ(all.status, 200) << all.text;
  EXPECT_TRUE(all.body["draft"].isNull());
  EXPECT_TRUE(all.body["nextCursor"].isNull());
  const QJsonArray commits = all.body["commits"].toArray();
  ASSERT_EQ(commits.size(), 2);
  const QJsonObject checkpoint = commits[0].toObject();
  EXPECT_EQ(checkpoint["revision"].toObject()["id"].toString().toStdString(), second.toString());
  EXPECT_EQ(checkpoint["actions"].toArray(), QJsonArray());
  EXPECT_EQ(checkpoint["actionCount"].toInt(), 0);
  EXPECT_TRUE(checkpoint["checkpointOnly"].toBool());
  const QJsonObject archived = commits[1].toObject();
  EXPECT_EQ(archived["operationId"].toString().toStdString(), firstOperation);
  EXPECT_EQ(archived["actionCount"].toInt(), 3);
  EXPECT_FALSE(archived["checkpointOnly"].toBool());
  EXPECT_EQ(archived["actions"].toArray()[2].toString().toStdString(), eventIdOf(frames[2]));
  EXPECT_EQ(archived.keys().size(), 6);

  const ApiReply page = get(historyPath("?limit=1"));
  ASSERT_EQ(page.body["commits"].toArray().size(), 1);
  EXPECT_EQ(page.body["nextCursor"].toString().toStdString(), second.toString());
  const ApiReply rest = get(historyPath("?limit=1&after=" + second.toString()));
  EXPECT_EQ(
      rest.body["commits"].toArray()[0].toObject()["revision"].toObject()["id"].toString().toStdString(),
      first.toString());
  EXPECT_TRUE(rest.body["nextCursor"].isNull());

  const std::string events = historyPath("/" + first.toString() + "/events");
  const ApiReply actions = get(events);
  ASSERT_EQ(actions.status, 200) << actions.text;
  EXPECT_EQ(actions.body["total"].toInt(), 3);
  EXPECT_TRUE(actions.body["nextOffset"].isNull());
  const QJsonArray listed = actions.body["actions"].toArray();
  ASSERT_EQ(listed.size(), 3);
  const QString labelled = QString::fromStdString(eventIdOf(frames[0]));
  EXPECT_EQ(listed[0].toObject(), QJsonObject({{"id", labelled},
                                               {"operation", "hydraulic.junction.move"},
                                               {"description", "Move junction J1"},
                                               {"label", "Move junction J1"},
                                               {"editCount", 2},
                                               {"frameBase64", detail::encodePayload(frames[0])}}));
  EXPECT_TRUE(listed[1].toObject()["description"].isNull());
  EXPECT_EQ(listed[1].toObject()["label"].toString(), "hydraulic.junction.move");
  const QJsonObject opaque = listed[2].toObject();
  EXPECT_TRUE(opaque["operation"].isNull());
  EXPECT_TRUE(opaque["editCount"].isNull());
  EXPECT_EQ(opaque["label"].toString().toStdString(), "Action " + eventIdOf(frames[2]).substr(0, 8));

  const ApiReply window = get(events + "?limit=2");
  EXPECT_EQ(window.body["actions"].toArray().size(), 2);
  EXPECT_EQ(window.body["nextOffset"].toInt(), 2);
  EXPECT_EQ(get(events + "?offset=2").body["actions"].toArray()[0].toObject()["id"].toString().toStdString(),
            eventIdOf(frames[2]));
}

TEST_F(ActionHistoryRoutes, DraftJournalWindowsRestartWhenTheDraftMoves) {
  commit({zofta::test::putChange(zofta::test::byteKey(1), "a")}, {zofta::test::freshFrame()});
  Writer writer = leasedDraft();
  std::vector<Bytes> frames;
  for (int i = 0; i < 101; ++i) {
    frames.push_back(zofta::test::freshFrame("event " + std::to_string(i)));
  }
  save(writer, {zofta::test::putChange(zofta::test::byteKey(3), "c")}, frames);
  const std::string generation = std::to_string(writer.generation);

  const ApiReply first = get(historyPath("?draftId=" + writer.draft));
  ASSERT_EQ(first.status, 200) << first.text;
  const QJsonObject draft = first.body["draft"].toObject();
  EXPECT_EQ(draft["id"].toString().toStdString(), writer.draft);
  EXPECT_EQ(draft["generation"].toString().toStdString(), generation);
  EXPECT_EQ(draft["journalCount"].toString(), "101");
  EXPECT_EQ(draft["actions"].toArray().size(), 100);
  EXPECT_EQ(draft["actionDetails"].toArray().size(), 100);
  EXPECT_FALSE(draft["actionDetails"].toArray()[0].toObject().contains("frameBase64"));
  EXPECT_EQ(draft["nextOffset"].toInt(), 100);

  const std::string next =
      historyPath("?draftId=" + writer.draft + "&draftOffset=100&expectedDraftGeneration=" + generation);
  const ApiReply last = get(next);
  EXPECT_EQ(last.body["draft"].toObject()["actions"].toArray(),
            QJsonArray{QString::fromStdString(eventIdOf(frames[100]))});
  EXPECT_TRUE(last.body["draft"].toObject()["nextOffset"].isNull());

  save(writer, {}, {zofta::test::freshFrame("later")});
  EXPECT_EQ(get(next).text, envelope("conflict", "draft history generation changed; restart pagination"));
}

TEST_F(ActionHistoryRoutes, MalformedQueriesAreRefusedInOrder) {
  commit({zofta::test::putChange(zofta::test::byteKey(1), "a")}, {zofta::test::freshFrame()});
  const std::string events = historyPath("/" + head->toString() + "/events");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {historyPath("?limit=11"), "invalid action-history limit"},
      {historyPath("?limit=0"), "invalid action-history limit"},
      {historyPath("?limit=x&after=bad"), "invalid action-history limit"},
      {historyPath("?after=bad"), "revision ID must be a valid UUIDv7"},
      {historyPath("?expectedDraftGeneration=123456789012345678901"), "invalid expected draft generation"},
      {historyPath("?expectedDraftGeneration=99999999999999999999"), "invalid expected draft generation"},
      {historyPath("?expectedDraftGeneration=%2B1"), "invalid expected draft generation"},
      {historyPath("?draftOffset=4097"), "invalid draft offset"},
      {historyPath("?draftOffset=123456"), "invalid draft offset"},
      {historyPath("?draftOffset="), "invalid draft offset"},
      {historyPath("?draftOffset=50"), "invalid history page size, draft or draft offset"},
      {historyPath("?draftId=../meta"), "invalid history page size, draft or draft offset"},
      {events + "?limit=0", "invalid action frame page limit"},
      {events + "?limit=101", "invalid action frame pagination parameter"},
      {events + "?offset=4097&limit=0", "invalid action frame pagination parameter"},
      {historyPath("/../events"), "revision ID must be a valid UUIDv7"},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    const ApiReply reply = get(path);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.message(), message);
  }
  EXPECT_EQ(get(historyPath("?limit=10")).status, 200);
  EXPECT_EQ(get(historyPath("?draftOffset=00000")).status, 200);
  EXPECT_EQ(get("/zofta/v1/projects/" + project + "/branches/other/action-history").status, 404);
}

class MergeRoutes : public ::testing::Test {
protected:
  MergeRoutes() : project(makeProject(server.service())) {
    server.service().createBranch(project, "feature", "main");
  }

  RevisionId head(const char* branch) { return server.service().head(project, branch); }
  RevisionId put(const char* branch, const ModelKey& key, std::string_view payload) {
    return server.service().commitModel(project, branch, {zofta::test::putChange(key, payload)},
                                        zofta::test::commitAuthor("edit"), std::nullopt);
  }
  QJsonObject mergeBody() {
    return {{"target", "main"},
            {"source", "feature"},
            {"expectedTargetHead", QString::fromStdString(head("main").toString())},
            {"expectedSourceHead", QString::fromStdString(head("feature").toString())},
            {"author", author()}};
  }
  ApiReply merge(const QJsonObject& body) {
    return apiPost(server.port(), "/zofta/v1/projects/" + project + "/merges", body);
  }
  ApiReply diff(const std::string& query) {
    return apiGet(server.port(), "/zofta/v1/projects/" + project + "/diff" + query);
  }
  static QString text(const RevisionId& revision) { return QString::fromStdString(revision.toString()); }

  TestServer server;
  std::string project;
};

TEST_F(MergeRoutes, EveryOutcomeAnswersWithTheMergeResult) {
  const RevisionId start = head("main");
  const RevisionId feature = put("feature", zofta::test::byteKey(1), "f");
  const ApiReply forward = merge(mergeBody());
  ASSERT_EQ(forward.status, 200) << forward.text;
  EXPECT_EQ(forward.text, compact({{"base", text(start)},
                                   {"conflicts", QJsonArray()},
                                   {"head", text(feature)},
                                   {"sourceHead", text(feature)},
                                   {"status", "fast_forward"},
                                   {"targetBefore", text(start)}}));
  const ApiReply current = merge(mergeBody());
  EXPECT_EQ(current.body["status"].toString(), "up_to_date");
  EXPECT_EQ(current.body["head"], current.body["targetBefore"]);

  put("main", zofta::test::byteKey(2), "m");
  put("feature", zofta::test::byteKey(3), "f");
  const ApiReply merged = merge(mergeBody());
  ASSERT_EQ(merged.status, 200) << merged.text;
  EXPECT_EQ(merged.body["status"].toString(), "merged");
  EXPECT_EQ(merged.body["head"].toString(), text(head("main")));
  EXPECT_EQ(server.service().revision(project, head("main")).message, "Merge feature into main");

  // Both sides write key 4: a conflict commits nothing.
  const RevisionId target = put("main", zofta::test::byteKey(4), "main side");
  put("feature", zofta::test::byteKey(4), "feature side");
  const std::map<std::string, std::string> files = contentsOf(server.root());
  const ApiReply conflicted = merge(mergeBody());
  EXPECT_EQ(conflicted.status, 409);
  EXPECT_EQ(conflicted.body["status"].toString(), "conflicts");
  EXPECT_EQ(conflicted.body["head"].toString(), text(target));
  const QJsonArray conflicts = conflicted.body["conflicts"].toArray();
  ASSERT_EQ(conflicts.size(), 1);
  const QJsonObject conflict = conflicts[0].toObject();
  EXPECT_EQ(conflict["uuid"].toString().toStdString(), detail::modelKeyString(zofta::test::byteKey(4)));
  EXPECT_TRUE(conflict["base"].isNull());
  EXPECT_EQ(conflict["target"].toString().size(), 64);
  EXPECT_NE(conflict["target"], conflict["source"]);
  EXPECT_EQ(head("main"), target);
  EXPECT_TRUE(contentsOf(server.root()) == files);

  // Heads that moved since the client looked.
  QJsonObject stale = mergeBody();
  stale["expectedTargetHead"] = text(start);
  EXPECT_EQ(merge(stale).text, envelope("conflict", "target HEAD advanced before merge"));
  stale = mergeBody();
  stale["expectedSourceHead"] = text(feature);
  EXPECT_EQ(merge(stale).text, envelope("conflict", "source HEAD advanced before merge"));
  EXPECT_TRUE(contentsOf(server.root()) == files);
}

TEST_F(MergeRoutes, RefusedMergesAndDiffsChangeNothing) {
  const auto with = [this](const char* key, const QJsonValue& value) {
    QJsonObject body = mergeBody();
    body[key] = value;
    return body;
  };
  QJsonObject noSource = mergeBody();
  noSource.remove("expectedSourceHead");
  const std::vector<std::pair<QJsonObject, std::string>> cases = {
      {with("source", "main"), "merge branches must differ"},
      {with("choices", QJsonArray()), "unknown JSON field"},
      {noSource, "missing or invalid string field"},
      {with("expectedTargetHead", "0190a5b2-7c3d-4e4f-8a1b-2c3d4e5f6a7b"),
       "revision ID must be a valid UUIDv7"},
      {with("message", 5), "missing or invalid string field"},
      {with("source", "../x"), "invalid branch name"},
  };
  const std::map<std::string, std::string> files = contentsOf(server.root());
  for (const auto& [body, message] : cases) {
    SCOPED_TRACE(message);
    const ApiReply reply = merge(body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.message(), message);
  }
  EXPECT_EQ(apiPost(server.port(), "/zofta/v1/projects/nope/merges", mergeBody()).message(),
            "UUIDv7 project required");
  const std::string oversized = "POST /zofta/v1/projects/" + project +
                                "/merges HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 262145\r\n\r\n";
  EXPECT_EQ(rawRequest(server.port(), oversized).status, 413);
  EXPECT_TRUE(contentsOf(server.root()) == files);

  // Differences key by key.
  const RevisionId before = head("main");
  const RevisionId after = put("main", zofta::test::byteKey(9), "new");
  EXPECT_EQ(diff("?from=" + before.toString() + "&to=" + before.toString()).body["changes"].toArray(),
            QJsonArray());
  const QJsonArray added =
      diff("?from=" + before.toString() + "&to=" + after.toString()).body["changes"].toArray();
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(added[0].toObject()["uuid"].toString().toStdString(),
            detail::modelKeyString(zofta::test::byteKey(9)));
  EXPECT_TRUE(added[0].toObject()["before"].isNull());
  EXPECT_EQ(added[0].toObject()["after"].toString().size(), 64);
  const QJsonArray removed =
      diff("?from=" + after.toString() + "&to=" + before.toString()).body["changes"].toArray();
  ASSERT_EQ(removed.size(), 1);
  EXPECT_TRUE(removed[0].toObject()["after"].isNull());
  EXPECT_EQ(apiGet(server.port(), "/zofta/v1/projects/nope/diff?from=" + before.toString()).message(),
            "diff requires from and to UUIDv7 revisions");
  EXPECT_EQ(diff("?from=" + before.toString() + "&to=x").message(), "revision ID must be a valid UUIDv7");
  EXPECT_EQ(apiGet(server.port(),
                   "/zofta/v1/projects/nope/diff?from=" + before.toString() + "&to=" + after.toString())
                .message(),
            "project ID must be UUIDv7");
}

TEST(MergeSide, OnlyTheTwoSideNamesAreAccepted) {
  EXPECT_FALSE(detail::mergeSide(QJsonValue("target")));
  EXPECT_TRUE(detail::mergeSide(QJsonValue("source")));
  for (const QJsonValue& value : {QJsonValue("Target"), QJsonValue(""), QJsonValue(1), QJsonValue()}) {
    EXPECT_THROW(detail::mergeSide(value), ProjectError);
  }
}

}  // namespace
}  // namespace velto::zofta::http::test
