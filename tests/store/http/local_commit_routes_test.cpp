// Local commits over HTTP: one revision per operation id however often, and by however many
// clients, the request is sent; the recorded outcome answers later questions; a rejection is
// an outcome in the local-commit object, not an error.

#include "draft_test_support.h"
#include "failing_file_call.h"
#include "project_service_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace velto::zofta::http::test {
namespace {

QJsonObject commitBody(const DraftServer& db, const Writer& writer, const std::string& operation,
                       const QString& message = "saved work") {
  QJsonObject body = writer.fenced();
  body.insert("operationId", QString::fromStdString(operation));
  body.insert("draftId", QString::fromStdString(writer.draft));
  body.insert("expectedHead",
              db.head ? QJsonValue(QString::fromStdString(db.head->toString())) : QJsonValue());
  body.insert("author", author());
  body.insert("message", message);
  return body;
}

std::size_t revisionCount(DraftServer& db) {
  return db.server.service().history(db.projectId, "main", 1000, std::nullopt).size();
}

TEST(LocalCommitRoutesTest, AnOperationCommitsOnceHoweverOftenItIsSent) {
  DraftServer db;
  Writer writer = db.openWriter();
  ASSERT_EQ(db.save(writer, {recordJson(keyOf(1), 3, "x")}).status, 200);
  const std::size_t before = revisionCount(db);
  const std::string operation = newId();
  const QJsonObject body = commitBody(db, writer, operation);
  const Answer first = postJson(db.server, "/zofta/v1/local-commits", body);
  ASSERT_EQ(first.status, 200) << first.text;
  EXPECT_EQ(first.body.value("state"), QJsonValue("succeeded"));
  EXPECT_EQ(first.body.value("operationId").toString().toStdString(), operation);
  EXPECT_EQ(first.body.value("reason"), QJsonValue(""));
  const std::string revision = first.body.value("revision").toString().toStdString();
  EXPECT_EQ(db.server.service().head(db.projectId, "main").toString(), revision);

  const Answer again = postJson(db.server, "/zofta/v1/local-commits", body);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, first.body);
  const Answer status = getJson(db.server, "/zofta/v1/local-commits/" + operation);
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.body, first.body);
  EXPECT_EQ(revisionCount(db), before + 1);

  const Answer reused =
      postJson(db.server, "/zofta/v1/local-commits", commitBody(db, writer, operation, "other"));
  EXPECT_EQ(reused.status, 409);
  EXPECT_EQ(messageOf(reused), "local Commit UUIDv7 reused with a different request");
  EXPECT_EQ(getJson(db.server, "/zofta/v1/local-commits/" + operation).body, first.body);
  EXPECT_EQ(revisionCount(db), before + 1);
  // The draft moved onto its commit.
  EXPECT_EQ(getJson(db.server, "/zofta/v1/working-copies/" + writer.draft)
                .body.value("baseRevision")
                .toString()
                .toStdString(),
            revision);
}

TEST(LocalCommitRoutesTest, ClientsRacingWithOneOperationGetOneRevision) {
  DraftServer db;
  for (int round = 0; round < 4; ++round) {
    Writer writer = db.openWriter();
    ASSERT_EQ(db.save(writer, {recordJson(keyOf(1, std::uint8_t(round + 1)), 3, "x")}).status, 200);
    const std::size_t before = revisionCount(db);
    const QJsonObject body = commitBody(db, writer, newId());
    std::vector<Answer> answers(4);
    std::vector<std::thread> clients;
    for (Answer& answer : answers) {
      clients.emplace_back([&] { answer = postJson(db.server, "/zofta/v1/local-commits", body); });
    }
    for (std::thread& client : clients) {
      client.join();
    }
    for (const Answer& answer : answers) {
      EXPECT_TRUE(answer.status == 200 || (answer.status == 503 && answer.retryAfter == "1")) << answer.text;
      if (answer.status == 200) {
        EXPECT_EQ(answer.body, answers.front().status == 200 ? answers.front().body : answer.body);
      }
    }
    const Answer settled = postJson(db.server, "/zofta/v1/local-commits", body);
    ASSERT_EQ(settled.status, 200) << settled.text;
    for (const Answer& answer : answers) {
      if (answer.status == 200) {
        EXPECT_EQ(answer.body, settled.body);
      }
    }
    EXPECT_EQ(revisionCount(db), before + 1);
    db.head = RevisionId::parse(settled.body.value("revision").toString().toStdString());
  }
}

TEST(LocalCommitRoutesTest, ARejectedCommitIsAnOutcomeWithStatus409) {
  DraftServer db;
  Writer writer = db.openWriter();
  ASSERT_EQ(db.save(writer, {recordJson(keyOf(1), 3, "x")}).status, 200);
  // The branch moves on after the draft was saved: the store refuses to commit the draft's base.
  CommitMetadata metadata{*UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Engineer", "elsewhere"};
  const RevisionId moved = db.server.service().commitModel(
      db.projectId, "main", {ModelChange{keyOf(2), ModelRecord{3, {}, Bytes{2}}}}, metadata, db.head);
  const std::string operation = newId();
  const Answer rejected = postJson(db.server, "/zofta/v1/local-commits", commitBody(db, writer, operation));
  EXPECT_EQ(rejected.status, 409) << rejected.text;
  EXPECT_EQ(rejected.body, (QJsonObject{{"operationId", QString::fromStdString(operation)},
                                        {"state", "rejected"},
                                        {"revision", QJsonValue()},
                                        {"reason", "conflict"}}));
  const Answer status = getJson(db.server, "/zofta/v1/local-commits/" + operation);
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.body, rejected.body);
  EXPECT_EQ(db.server.service().head(db.projectId, "main"), moved);
}

TEST(LocalCommitRoutesTest, RequestsOutsideTheRulesCommitNothing) {
  HandClock clock;
  DraftServer db(clock.leaseClock());
  Writer clean = db.openWriter();
  Writer writer = db.openWriter();
  ASSERT_EQ(db.save(writer, {recordJson(keyOf(1), 3, "x")}).status, 200);
  Writer renewed = writer;
  renewed.token = db.lease(writer.draft, writer.session);
  const auto with = withMember;
  const QJsonObject good = commitBody(db, renewed, newId());
  Writer otherSession = renewed;
  otherSession.session = newId();
  const std::vector<Refusal> cases = {
      {"no expected head", with(good, "expectedHead", kAbsent), 400,
       "expectedHead must be a revision UUID or null"},
      {"numeric head", with(good, "expectedHead", 1), 400, "expectedHead must be a revision UUID or null"},
      {"unknown key", with(good, "draft", "x"), 400, "unknown JSON field"},
      {"blank message", with(good, "message", " \t\n "), 400, "commit message cannot be whitespace only"},
      {"generation as number", with(good, "expectedGeneration", 1), 400, "missing or invalid string field"},
      {"traversal operation", with(good, "operationId", "../../local-commits/x"), 400,
       "invalid local commit operation identity"},
      {"traversal draft", with(good, "draftId", "../working-copies"), 400,
       "invalid local commit operation identity"},
      {"token before renewal", commitBody(db, writer, newId()), 409,
       "local Commit draft/base/lease/generation changed"},
      {"another session", commitBody(db, otherSession, newId()), 409,
       "local Commit draft/base/lease/generation changed"},
      {"stale generation", with(good, "expectedGeneration", "0"), 409,
       "local Commit draft/base/lease/generation changed"},
      {"nothing saved", commitBody(db, clean, newId()), 400, "local Commit requires a saved dirty candidate"},
  };
  const auto files = contentsOf(db.server.root());
  expectRefusals(db.server, "/zofta/v1/local-commits", cases);
  EXPECT_EQ(contentsOf(db.server.root()), files);
  const std::pair<std::string, const char*> statuses[] = {
      {"..", "invalid local Commit operation ID"},
      {"%2E%2E", "invalid local Commit operation ID"},
      {newId(), "local Commit operation not found"},
  };
  for (const auto& [operation, message] : statuses) {
    EXPECT_EQ(messageOf(getJson(db.server, "/zofta/v1/local-commits/" + operation)), message) << operation;
  }
  clock.advance(std::chrono::seconds(61));
  const Answer lapsed = postJson(db.server, "/zofta/v1/local-commits", good);
  EXPECT_EQ(lapsed.status, 409);
  EXPECT_EQ(messageOf(lapsed), "local Commit draft/base/lease/generation changed");
  EXPECT_EQ(contentsOf(db.server.root()), files);
  renewed.token = db.lease(writer.draft, writer.session);
  EXPECT_EQ(postJson(db.server, "/zofta/v1/local-commits", commitBody(db, renewed, newId())).status, 200);
}

// A file call that fails says why in the reply; a failure after the branch took the revision
// stops the database, and every later reply says that it stopped and why, until a restart.
TEST(LocalCommitRoutesTest, AFailedFileCallNamesItsCauseAndAStoppedDatabaseSaysWhy) {
  const struct {
    const char* name;
    int error;
    bool afterRename;  // the flush that confirms the branch's new head fails, else every open
    int status;
    const char* code;
    const char* cause;  // of a stopped database, else none
  } cases[] = {
      {"descriptors used up", EMFILE, false, 503, "too_many_open_files", nullptr},
      {"system table full", ENFILE, false, 503, "too_many_open_files", nullptr},
      {"read-only folder", EROFS, false, 500, "read_only_storage", nullptr},
      {"head unconfirmed, read-only", EROFS, true, 500, "read_only_storage", "read_only_storage"},
      {"head unconfirmed, disk full", ENOSPC, true, 507, "insufficient_storage", "disk_full"},
      {"head unconfirmed, descriptors", EMFILE, true, 503, "too_many_open_files", "too_many_open_files"},
      {"head unconfirmed, I/O error", EIO, true, 500, "internal_error", "io"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DraftServer db;
    Writer writer = db.openWriter();
    ASSERT_EQ(db.save(writer, {recordJson(keyOf(1), 3, "x")}).status, 200);
    const QJsonObject body = commitBody(db, writer, newId());
    Answer failed;
    {
      zofta::test::FailingFileCall backend =
          c.afterRename ? zofta::test::FailingFileCall("open", "refs/heads", c.error, "rename",
                                                       "refs/heads/" + db.branchId)
                        : zofta::test::FailingFileCall("open", "", c.error);
      const zofta::test::InstalledBackend installed(backend);
      failed = postJson(db.server, "/zofta/v1/local-commits", body);
      EXPECT_TRUE(backend.failed());
    }
    EXPECT_EQ(failed.status, c.status) << failed.text;
    const QJsonObject error = failed.body.value("error").toObject();
    EXPECT_EQ(error.value("code").toString().toStdString(), c.code);
    if (c.error == EMFILE || c.error == ENFILE) {
      EXPECT_NE(messageOf(failed).find("raise the limit of open files"), std::string::npos)
          << messageOf(failed);
    }
    const Answer later = getJson(db.server, "/zofta/v1/working-copies/" + writer.draft);
    if (c.cause == nullptr) {
      EXPECT_FALSE(error.contains("stopped"));
      EXPECT_EQ(later.status, 200);
      EXPECT_EQ(postJson(db.server, "/zofta/v1/local-commits", body).status, 200)
          << "the same request commits";
      continue;
    }
    EXPECT_EQ(error.value("stopped"), QJsonValue(true));
    EXPECT_EQ(error.value("cause").toString().toStdString(), c.cause);
    EXPECT_EQ(later.status, 503);
    EXPECT_EQ(messageOf(later), "catalogue publication status is uncertain; restart the database server");
    EXPECT_EQ(later.body.value("error").toObject().value("stopped"), QJsonValue(true));
    EXPECT_EQ(later.body.value("error").toObject().value("cause").toString().toStdString(), c.cause);
  }
}

}  // namespace
}  // namespace velto::zofta::http::test
