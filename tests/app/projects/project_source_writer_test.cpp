// The catalogue writer against a scripted server on 127.0.0.1: refusals before any request,
// refusals of the identity check, the requests it sends, and how each operation reads its reply.

#include <velto/app/projects_client/project_source_writer.h>
#include <velto/app/projects_client/zofta_identity.h>

#include "catalogue_fixture.h"
#include "scripted_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velto::app {
namespace {

using test::json;
using test::ScriptedHttpServer;
using test::ScriptedReply;
using test::ScriptedRequest;
using test::uuid;

// The arguments to uuid() are distinct, so a project, branch or revision ID that ends up in the
// wrong place changes a target or body the tests compare. Other numbers (11, 55, 56, 57, 99) serve
// below as IDs that belong to none of these four.
const QString kRepository = uuid(7);
const QString kProject = uuid(8);
const QString kBranch = uuid(9);
const QString kRevision = uuid(10);

// What one completion reported. calls is a count rather than a flag, so a completion that runs
// twice shows up. busyInside starts as true, so the checks that expect false cannot pass unless a
// completion has really run and stored the writer's state.
struct WriteOutcome {
  QString result;
  QString error;
  int calls = 0;
  bool busyInside = true;
};

using Call =
    std::function<void(ProjectSourceWriter&, const ProjectServerProfile&, ProjectSourceWriter::Completion)>;

// Fills in only the repository ID and the endpoint and leaves the other fields at their defaults.
// The refusal rows copy this profile and change what they need, so a default that stopped being
// acceptable would fail the tests that expect requests.
ProjectServerProfile writerRemoteProfile(const QString& endpoint) {
  ProjectServerProfile profile;
  profile.repositoryId = kRepository;
  profile.endpoint = endpoint;
  return profile;
}

// Builds the reply to the identity check. The fingerprint is taken from the running build rather
// than written out, so it matches the writer under test, and a row that varies the role or the
// repository is refused for that reason alone.
QByteArray identity(const QString& role, const QString& repositoryId = kRepository) {
  return test::toBytes({{"repositoryId", repositoryId},
                        {"role", role},
                        {"modelCodecFingerprint", ModelCodecCompatibility::fingerprint()},
                        {"remotes", QJsonArray()},
                        {"tracking", QJsonArray()}});
}

// Answers the identity check with `check` and every write with `write`.
ScriptedHttpServer::Script serving(ScriptedReply check, ScriptedReply write) {
  // Both replies are captured by value, so the script stays valid after this function returns.
  // Selection is by method alone: POST and PATCH both get the write reply, whatever their target.
  return [check, write](const ScriptedRequest& request) { return request.method == "GET" ? check : write; };
}

// Starts an operation and returns without waiting. The completion may run inside the call, later
// from the event loop, or not at all, so the outcome is shared between the caller and the closure.
// The writer is captured by reference and must still exist whenever the completion runs.
std::shared_ptr<WriteOutcome> startWrite(ProjectSourceWriter& writer, const ProjectServerProfile& profile,
                                         const Call& call) {
  auto outcome = std::make_shared<WriteOutcome>();
  call(writer, profile, [outcome, &writer](const QString& result, const QString& error) {
    outcome->result = result;
    outcome->error = error;
    // Sampled inside the completion: the writer must have gone idle before it reports, otherwise a
    // caller could not start its next write from there.
    outcome->busyInside = writer.isBusy();
    ++outcome->calls;
  });
  return outcome;
}

// Runs an operation to its end by turning the event loop until the completion has been seen. It
// uses EXPECT because ASSERT needs a function returning void; after a timeout the caller therefore
// still gets an outcome, with empty strings and calls at 0.
WriteOutcome writeNow(ProjectSourceWriter& writer, const ProjectServerProfile& profile, const Call& call) {
  const auto outcome = startWrite(writer, profile, call);
  EXPECT_TRUE(test::spinUntil([&] { return outcome->calls > 0; }, 20000));
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_FALSE(outcome->busyInside);
  EXPECT_FALSE(writer.isBusy());
  return *outcome;
}

// This and the following factories bind an operation's arguments by value and leave the writer,
// profile and completion open. A table row can then hold the call and run it later against a
// writer and server made for that row.
Call createProject(const QString& name) {
  return [name](ProjectSourceWriter& w, const ProjectServerProfile& p, ProjectSourceWriter::Completion done) {
    w.createProject(p, name, std::move(done));
  };
}

// An empty source or revision is passed on unchanged. The writer refuses an empty source, while an
// empty revision is allowed and leaves the member out of the request.
Call createBranch(const QString& project, const QString& name, const QString& source,
                  const QString& revision) {
  return [=](ProjectSourceWriter& w, const ProjectServerProfile& p, ProjectSourceWriter::Completion done) {
    w.createBranch(p, project, name, source, revision, std::move(done));
  };
}

Call createUnborn(const QString& project, const QString& name, const QStringList& tags,
                  const QString& description) {
  return [=](ProjectSourceWriter& w, const ProjectServerProfile& p, ProjectSourceWriter::Completion done) {
    w.createUnbornBranch(p, project, name, tags, description, std::move(done));
  };
}

Call renameProject(const QString& project, const QString& expected, const QString& name) {
  return [=](ProjectSourceWriter& w, const ProjectServerProfile& p, ProjectSourceWriter::Completion done) {
    w.renameProject(p, project, expected, name, std::move(done));
  };
}

// An empty head is legal here and is sent as JSON null; a head that is not empty must be a UUIDv7.
// truncateBranch differs, as it refuses an empty head.
Call deleteBranch(const QString& project, const QString& branch, const QString& head) {
  return [=](ProjectSourceWriter& w, const ProjectServerProfile& p, ProjectSourceWriter::Completion done) {
    w.deleteBranch(p, project, branch, head, std::move(done));
  };
}

Call truncateBranch(const QString& project, const QString& branch, const QString& head,
                    const QString& first) {
  return [=](ProjectSourceWriter& w, const ProjectServerProfile& p, ProjectSourceWriter::Completion done) {
    w.truncateBranch(p, project, branch, head, first, std::move(done));
  };
}

// Only the branch and tags vary. The identity table uses this call for its write and expects the
// branch ID back as the result of a successful one.
Call updateBranch(const QString& branch, const QStringList& tags = {}) {
  return [=](ProjectSourceWriter& w, const ProjectServerProfile& p, ProjectSourceWriter::Completion done) {
    w.updateBranchProperties(p, kProject, branch, "main", "trunk", tags, "about", std::move(done));
  };
}

// "old" travels as expectedMessage and "new" as message, so a reply that confirms the change has
// to carry "new".
Call updateMessage(const QString& revision) {
  return [=](ProjectSourceWriter& w, const ProjectServerProfile& p, ProjectSourceWriter::Completion done) {
    w.updateRevisionMessage(p, kProject, revision, "old", "new", std::move(done));
  };
}

// Makes distinct tags of an exact size by zero-padding the index: count 3 and bytes 2 give "00",
// "01" and "02". Digits take one byte each in UTF-8, so the width is also the byte length. The
// width is a minimum, so it must hold the largest index: 12 with width 1 would give "10" and "11"
// at two bytes.
QStringList writerTagsOf(int count, int bytes) {
  QStringList tags;
  for (int i = 0; i < count; ++i) {
    tags.append(QStringLiteral("%1").arg(i, bytes, 10, QLatin1Char('0')));
  }
  return tags;
}

// Each row must be refused by the writer itself, with its exact text, before anything reaches the
// network. Rows start from an acceptable profile and valid arguments and spoil one thing, so the
// message shows which check fired.
TEST(ProjectSourceWriterTest, RefusalsBeforeAnyRequestLeaveTheWriterIdle) {
  // The server would pass the identity check, so a request that slipped through a refusal would be
  // logged and fail the last expectation.
  ScriptedHttpServer server(serving(json(identity("shared")), json("{}", 201)));
  const ProjectServerProfile good = writerRemoteProfile(server.url());
  ProjectServerProfile pending = good;
  pending.pending = true;
  ProjectServerProfile upperId = good;
  // The same UUID in upper case is refused: the canonical spelling is lower case, and the check
  // looks at the text rather than the value.
  upperId.repositoryId = kRepository.toUpper();
  ProjectServerProfile relative = good;
  relative.connectionType = "local";
  relative.localPath = "data/zofta";
  // Copied from the relative profile to keep the local connection type. "/" is absolute, so it
  // passes that check and reaches the separate one that wants a dedicated directory.
  ProjectServerProfile root = relative;
  root.localPath = "/";
  ProjectServerProfile login = good;
  login.authMode = "User login";
  ProjectServerProfile query = writerRemoteProfile(server.url() + "/?x=1");
  ProjectServerProfile serial = good;
  serial.connectionType = "serial";
  const QString verified = "Select a verified database with a UUIDv7 repository identity.";
  // Covers fields that are empty or blank, such as a project name of spaces and a tab. A field
  // that is filled in but is not a UUIDv7, such as "p1" or "r1", gets the canonical text instead.
  const QString missing = "Missing project or branch name/source.";
  const QString canonical = "Canonical ZOFTA writes require UUIDv7 project, source branch and revision IDs.";
  // The limits are 512 bytes of description, 12 tags and 32 bytes per tag. Rows here go one past
  // each (513, 13, 33), and the reply test below sends the largest accepted values. An oversized
  // tag is reported with the bad tag text, not with this one.
  const QString limits = "Branch description or tags exceed the ZOFTA limits.";
  const QString badTag = "Invalid or duplicate branch tag.";
  // A new name may have up to 200 bytes: 201 ASCII letters fail here, while 100 two-byte
  // characters pass in the reply test. The expected old name is required too.
  const QString badRename = "Invalid project ID or name.";
  const QString badDelete = "Invalid branch deletion identity.";
  const QString badTruncate = "Invalid revision deletion identity.";
  const struct {
    const char* name;
    ProjectServerProfile profile;
    Call call;
    QString message;
  } rows[] = {
      {"pending profile", pending, createProject("p"), verified},
      {"repository id upper case", upperId, createProject("p"), verified},
      {"relative local directory", relative, createProject("p"),
       "An absolute embedded ZOFTA directory is required."},
      {"local root directory", root, createProject("p"),
       "Choose a dedicated absolute local ZOFTA data directory."},
      {"authentication", login, renameProject(kProject, "a", "b"),
       "ZOFTA REST authentication is not implemented; select 'None'."},
      {"endpoint with a query", query, createProject("p"), "Invalid REST database endpoint."},
      {"connection type", serial, updateBranch(kBranch), "Unsupported database connection type."},
      {"blank project name", good, createProject("  \t"), missing},
      {"branch without a project", good, createBranch("", "b", kBranch, ""), missing},
      {"branch without a source", good, createBranch(kProject, "b", "", ""), missing},
      {"branch of a non-canonical project", good, createBranch("p1", "b", kBranch, ""), canonical},
      {"branch at a non-canonical revision", good, createBranch(kProject, "b", kBranch, "r1"), canonical},
      {"unborn branch of a non-canonical project", good, createUnborn("p1", "b", {}, ""),
       "Canonical ZOFTA branch creation requires a UUIDv7 project ID."},
      {"description of 513 bytes", good, createUnborn(kProject, "b", {}, QString(513, 'd')), limits},
      {"13 tags", good, createUnborn(kProject, "b", writerTagsOf(13, 2), ""), limits},
      {"tag of 33 bytes", good, createUnborn(kProject, "b", writerTagsOf(1, 33), ""), badTag},
      {"empty tag", good, createUnborn(kProject, "b", {"a", ""}, ""), badTag},
      {"repeated tag", good, createUnborn(kProject, "b", {"a", "a"}, ""), badTag},
      {"rename to 201 bytes", good, renameProject(kProject, "a", QString(201, 'n')), badRename},
      {"rename to blanks", good, renameProject(kProject, "a", "  "), badRename},
      {"rename without the expected name", good, renameProject(kProject, "", "b"), badRename},
      {"rename of a non-canonical project", good, renameProject("p1", "a", "b"), badRename},
      {"delete of a non-canonical branch", good, deleteBranch(kProject, "main", ""), badDelete},
      {"delete at a non-canonical head", good, deleteBranch(kProject, kBranch, "r1"), badDelete},
      {"truncate without a head", good, truncateBranch(kProject, kBranch, "", kRevision), badTruncate},
      {"truncate from a non-canonical revision", good, truncateBranch(kProject, kBranch, kRevision, "r1"),
       badTruncate},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh writer for each row keeps a busy state left by one refusal from turning the next
    // into the "in progress" refusal.
    ProjectSourceWriter writer;
    const auto outcome = startWrite(writer, row.profile, row.call);
    // There is no event loop turn between the call and this check, so a local refusal has to
    // complete synchronously. Callers must be ready for the completion to run before the operation
    // returns.
    EXPECT_EQ(outcome->calls, 1);  // before the call returned
    EXPECT_EQ(outcome->error, row.message);
    EXPECT_EQ(outcome->result, QString());
    EXPECT_FALSE(outcome->busyInside);
    EXPECT_FALSE(writer.isBusy());
  }
  // The predicate never holds, so this simply runs the event loop for the whole period. Without it
  // a request already queued would not have reached the server, and the empty log would prove
  // nothing.
  test::spinUntil([] { return false; }, 50);
  EXPECT_TRUE(server.requests().isEmpty());
}

// The first write is held open at its identity check while others are tried, which shows the order
// of the checks: arguments are examined first, then the busy state.
TEST(ProjectSourceWriterTest, AWriteInProgressRefusesTheNextButNotItsOwnIdentityTests) {
  // With the last member set to true the server takes the request and gives no answer, so only the
  // watchdog can end the first write.
  ScriptedHttpServer server([](const ScriptedRequest&) { return ScriptedReply{200, {}, {}, true}; });
  ProjectSourceWriter writer;
  ZoftaRequestTimeouts timeouts;
  // Kept short so that the test ends soon, yet long enough for the calls below, which follow at
  // once, to find the first write still running.
  timeouts.identityWatchdogMs = 300;
  writer.setTimeouts(timeouts);
  const ProjectServerProfile profile = writerRemoteProfile(server.url());
  const auto first = startWrite(writer, profile, createProject("first"));
  EXPECT_TRUE(writer.isBusy());
  const auto busy = startWrite(writer, profile, createProject("second"));
  EXPECT_EQ(busy->error, "Another database write is in progress.");
  // The writer is busy, yet the message is about the branch ID "x". A malformed call therefore
  // gets its own error whether or not another write is running.
  const auto malformed = startWrite(writer, profile, deleteBranch(kProject, "x", ""));
  EXPECT_EQ(malformed->error, "Invalid branch deletion identity.");
  // Neither refusal may clear the busy state, which still belongs to the first write.
  EXPECT_TRUE(writer.isBusy());
  ASSERT_TRUE(test::spinUntil([&] { return first->calls > 0; }, 10000));
  EXPECT_TRUE(
      first->error.startsWith("ZOFTA repository identity could not be verified. No write was sent. ("))
      << first->error.toStdString();
  // The single request is the first write's identity check. The two refused calls added none, and
  // the failed check kept the first write from being sent.
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.writeCount(), 0);
}

// Every write is preceded by a GET that must confirm the repository. The table covers the status,
// size, shape, fingerprint, repository ID and role of that reply, and checks that a refusal leaves
// the write unsent while an accepted reply lets exactly one through.
TEST(ProjectSourceWriterTest, IdentityCheckRefusalsSendNoWrite) {
  // The common start of several refusals. A wrong status adds "(HTTP 404)", an oversized body adds
  // nothing, and a failed connection adds a reason in brackets that does not mention HTTP.
  const QString unverified = "ZOFTA repository identity could not be verified. No write was sent.";
  // The status rows send this valid body too, so the status alone causes their refusal. Even 201
  // is refused: the check accepts only 200. The size rows pad it with spaces, which JSON permits
  // after the object, so 1048576 bytes still parse and one byte more is over the limit.
  const QByteArray good = identity("shared");
  QTcpServer closed;
  // Port 0 lets the system pick a free port. Closing the listener afterwards leaves a port number
  // on which a connection attempt should be refused.
  closed.listen(QHostAddress::LocalHost, 0);
  const quint16 closedPort = closed.serverPort();
  closed.close();
  const struct {
    const char* name;
    ScriptedReply check;
    // Decides which roles pass. A personal profile needs "private" and gives the same refusal for
    // everything else, even the unknown "owner". Any other profile accepts "shared" and
    // "unconfigured", and has separate texts for "private" and for an unknown role.
    bool personal;
    QString message;  // empty: the write is sent and succeeds
  } rows[] = {
      {"status 404", json(good, 404), false, unverified + " (HTTP 404)"},
      {"status 201", json(good, 201), false, unverified + " (HTTP 201)"},
      {"body of 1 MiB", json(good + QByteArray(1048576 - good.size(), ' ')), false, ""},
      {"body of 1 MiB and one byte", json(good + QByteArray(1048577 - good.size(), ' ')), false, unverified},
      {"body not an object", json("[]"), false,
       "ZOFTA repository identity reply is malformed. No write was sent."},
      {"body not JSON", json("{"), false, "ZOFTA repository identity reply is malformed. No write was sent."},
      {"fingerprint missing", json(R"({"repositoryId":")" + kRepository.toLatin1() + R"(","role":"shared"})"),
       false, ModelCodecCompatibility::error({})},
      {"another repository", json(identity("shared", uuid(99))), false,
       "Repository identity changed. No metadata write was sent."},
      {"shared, personal", json(identity("shared")), true,
       "ZOFTA repository role is not private. Configure this database as personal in the Server Inspector "
       "before "
       "writing. No write was sent."},
      {"unconfigured, personal", json(identity("unconfigured")), true,
       "ZOFTA repository role is not private. Configure this database as personal in the Server Inspector "
       "before "
       "writing. No write was sent."},
      {"private, personal", json(identity("private")), true, ""},
      {"private, not personal", json(identity("private")), false,
       "ZOFTA repository role is private, but this database is not designated as personal. Select it in the "
       "Server "
       "Inspector before writing. No write was sent."},
      {"shared, not personal", json(identity("shared")), false, ""},
      {"unconfigured, not personal", json(identity("unconfigured")), false, ""},
      {"unknown role", json(identity("owner")), false,
       "ZOFTA reported an unknown repository role. No write was sent."},
      {"role missing", json(identity("")), false,
       "ZOFTA reported an unknown repository role. No write was sent."},
      {"unknown role, personal", json(identity("owner")), true,
       "ZOFTA repository role is not private. Configure this database as personal in the Server Inspector "
       "before "
       "writing. No write was sent."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The write reply names the requested branch, so once a row passes the identity check the
    // operation succeeds and returns kBranch.
    ScriptedHttpServer server(
        serving(row.check, json(test::toBytes({{"branchId", kBranch}, {"name", "trunk"}}))));
    ProjectServerProfile profile = writerRemoteProfile(server.url());
    profile.personal = row.personal;
    ProjectSourceWriter writer;
    const WriteOutcome outcome = writeNow(writer, profile, updateBranch(kBranch));
    EXPECT_EQ(outcome.error, row.message);
    EXPECT_EQ(server.writeCount(), row.message.isEmpty() ? 1 : 0);
    EXPECT_EQ(outcome.result, row.message.isEmpty() ? kBranch : QString());
  }
  {
    ProjectSourceWriter writer;
    const WriteOutcome refused =
        writeNow(writer, writerRemoteProfile(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)),
                 updateBranch(kBranch));
    EXPECT_TRUE(refused.error.startsWith(unverified + " (")) << refused.error.toStdString();
    // No reply arrived, so there is no status to show; text such as "HTTP 0" would mislead here.
    EXPECT_FALSE(refused.error.contains("HTTP")) << refused.error.toStdString();
  }
}

// Five operations run one after another, and the server's log then shows the pairs of requests:
// paths, headers and bodies, including how an empty optional argument is sent.
TEST(ProjectSourceWriterTest, WritesArePinnedToTheVerifiedRepository) {
  // The writes are answered with 500 because only the requests matter here. The outcomes are
  // dropped, though writeNow still checks that each completion ran once and left the writer idle.
  ScriptedHttpServer server(serving(json(identity("shared")), json("{}", 500)));
  ProjectSourceWriter writer;
  // Three spellings of the endpoint are used: with the API path and a trailing slash, with two
  // slashes, and bare. All must lead to the same targets, with neither the path nor a slash
  // doubled.
  const QString base = server.url() + "/zofta/v1/";
  writeNow(writer, writerRemoteProfile(base), deleteBranch(kProject, kBranch, ""));
  writeNow(writer, writerRemoteProfile(server.url() + "//"),
           truncateBranch(kProject, kBranch, kRevision, uuid(11)));
  writeNow(writer, writerRemoteProfile(server.url()), createBranch(kProject, "b", kBranch, ""));
  writeNow(writer, writerRemoteProfile(server.url()), renameProject(kProject, "old", "new"));
  writeNow(writer, writerRemoteProfile(server.url()), updateMessage(kRevision));
  const QList<ScriptedRequest>& log = server.requests();
  // This has to be an ASSERT: the checks below index the log up to 9. Five writes with one
  // identity check each make ten entries.
  ASSERT_EQ(log.size(), 10);
  // Even entries are identity checks and the odd entry after each is its write. A check is
  // repeated for every write, even on the same writer, and the write carries the expected
  // repository ID in a header.
  for (int i = 0; i < 10; i += 2) {
    EXPECT_EQ(log[i].method, "GET");
    EXPECT_EQ(log[i].target, "/zofta/v1/repository/tracking");
    EXPECT_EQ(log[i].headers.value("accept"), "application/json");
    EXPECT_EQ(log[i + 1].headers.value("x-velto-expected-repository-id"), kRepository.toLatin1());
    EXPECT_EQ(log[i + 1].headers.value("content-type"), "application/json");
  }
  const auto body = [&](int i) { return QJsonDocument::fromJson(log[i].body).object(); };
  EXPECT_EQ(log[1].method, "POST");
  EXPECT_EQ(log[1].target,
            "/zofta/v1/projects/" + kProject.toLatin1() + "/branch-ids/" + kBranch.toLatin1() + "/delete");
  // The empty head becomes an explicit null rather than a missing member. The extra brackets keep
  // the macro from splitting the braced list at its commas.
  EXPECT_EQ(body(1), (QJsonObject{{"expectedHead", QJsonValue()}, {"discardWorkingCopies", true}}));
  EXPECT_EQ(log[3].target,
            "/zofta/v1/projects/" + kProject.toLatin1() + "/branch-ids/" + kBranch.toLatin1() + "/truncate");
  EXPECT_EQ(
      body(3),
      (QJsonObject{{"expectedHead", kRevision}, {"firstRemoved", uuid(11)}, {"discardWorkingCopies", true}}));
  EXPECT_EQ(log[5].target, "/zofta/v1/projects/" + kProject.toLatin1() + "/branches");
  // Unlike the empty head of a deletion, an empty revision is left out altogether.
  EXPECT_FALSE(body(5).contains("revision"));
  EXPECT_EQ(body(5).value("fromBranchId"), kBranch);
  // The writer chooses the new branch's ID and sends it, which lets it check that the reply speaks
  // of the same branch.
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(body(5).value("id").toString()));
  EXPECT_EQ(log[7].method, "PATCH");
  EXPECT_EQ(log[7].target, "/zofta/v1/projects/" + kProject.toLatin1());
  EXPECT_EQ(body(7), (QJsonObject{{"expectedName", "old"}, {"name", "new"}}));
  EXPECT_EQ(log[9].method, "PATCH");
  EXPECT_EQ(log[9].target,
            "/zofta/v1/projects/" + kProject.toLatin1() + "/revisions/" + kRevision.toLatin1() + "/message");
  EXPECT_EQ(body(9), (QJsonObject{{"expectedMessage", "old"}, {"message", "new"}}));
}

// The write's reply, as each operation reads it.
TEST(ProjectSourceWriterTest, EachOperationReadsItsReply) {
  // Builds the reply to a branch creation. "id" carries the head revision and "branchId" the
  // branch. An empty id argument echoes the ID the writer sent; any other value poses as a
  // different branch. Members in extra are added last and would replace one of the same name.
  const auto creation = [](const QString& id, const QJsonValue& head, const QJsonObject& extra = {}) {
    return [id, head, extra](const QJsonObject& sent) {
      QJsonObject reply{{"id", head},
                        {"branch", sent.value("name")},
                        {"branchId", id.isEmpty() ? sent.value("id") : QJsonValue(id)}};
      for (auto it = extra.begin(); it != extra.end(); ++it) {
        reply.insert(it.key(), it.value());
      }
      return reply;
    };
  };
  using Reply = std::function<QJsonObject(const QJsonObject& sent)>;
  // Echoes the ID and name from the request, since the ID is made by the writer and cannot be
  // written into the table beforehand.
  const Reply echoProject = [](const QJsonObject& sent) {
    return QJsonObject{{"id", sent.value("id")}, {"name", sent.value("name")}};
  };
  // Shared by two operations that report it differently: project creation puts "ZOFTA rejected the
  // write (HTTP 409): " before the message, while deletion passes the message on by itself.
  const Reply envelope409 = [](const QJsonObject&) {
    return QJsonObject{
        {"error", QJsonObject{{"code", "repository_mismatch"}, {"message", "repository identity changed"}}}};
  };
  // With the description below, the largest accepted request: 12 tags of 32 bytes and 512 bytes of
  // text.
  const QStringList tags = writerTagsOf(12, 32);
  const QString description(512, 'd');
  // U+00E9 takes two bytes in UTF-8, so 16 of them sit exactly at the 32-byte tag limit. A tag of
  // 32 such characters would be 64 bytes, because the limit counts bytes, not characters.
  const QString wide = QString(16, QChar(0xe9));  // 32 bytes
  const struct {
    const char* name;
    Call call;
    int status;
    Reply reply;
    QString result;  // "new id" stands for the id the writer made
    // A text ending in ": " is compared as a prefix, because what follows it comes from the
    // network layer; other texts must match exactly.
    QString error;
  } rows[] = {
      {"project created", createProject(" Zone A "), 201, echoProject, "new id", ""},
      {"project answered 200", createProject("p"), 200, echoProject, "",
       "ZOFTA rejected the write (HTTP 200)."},
      {"project refused with a message", createProject("p"), 409, envelope409, "",
       "ZOFTA rejected the write (HTTP 409): repository identity changed"},
      {"project refused for a full disk", createProject("p"), 507,
       [](const QJsonObject&) {
         // For this reply the user sees the writer's advice on freeing disk space in place of the
         // server's own message, though the status is still shown.
         return QJsonObject{{"error", QJsonObject{{"code", "insufficient_storage"},
                                                  {"message", "database storage is exhausted"}}}};
       },
       "",
       "ZOFTA rejected the write (HTTP 507): The disk that holds the database is full. Free space on it, "
       "then try again; nothing the database confirmed before is lost."},
      {"project refused by a database that must be restarted", createProject("p"), 503,
       [](const QJsonObject&) {
         // Here too the server's message gives way to advice. Restarting is the remedy, as the
         // database takes no further changes until then.
         return QJsonObject{
             {"error",
              QJsonObject{
                  {"code", "unavailable"},
                  {"message", "catalogue publication status is uncertain; restart the database server"}}}};
       },
       "",
       "ZOFTA rejected the write (HTTP 503): The database could not confirm a change it wrote, so it accepts "
       "no further changes until it is restarted. Quit and reopen VELTO (for a database on another computer, "
       "have its server restarted), then try again; nothing the database confirmed is lost."},
      {"project of another name", createProject("p"), 201,
       [](const QJsonObject& sent) {
         // The ID matches but the name is "q" instead of "p". A 201 alone is not enough: the reply
         // must confirm what was asked for, and the error tells the user to refresh because the
         // project may exist.
         return QJsonObject{{"id", sent.value("id")}, {"name", "q"}};
       },
       "", "Invalid project creation response. Refresh before retrying."},
      {"branch created", createBranch(kProject, "b", kBranch, kRevision), 201, creation("", kRevision),
       "new id", ""},
      {"branch without a head", createBranch(kProject, "b", kBranch, ""), 201, creation("", QJsonValue()), "",
       "Invalid branch creation response. Refresh before retrying."},
      {"branch of another id", createBranch(kProject, "b", kBranch, ""), 201, creation(uuid(55), kRevision),
       "", "Invalid branch creation response. Refresh before retrying."},
      {"unborn branch at the limits", createUnborn(kProject, "u", tags, description), 201,
       creation("", QJsonValue(), {{"description", description}, {"tags", QJsonArray::fromStringList(tags)}}),
       "new id", ""},
      {"unborn branch, two-byte tag", createUnborn(kProject, "u", {wide}, ""), 201,
       creation("", QJsonValue(), {{"description", ""}, {"tags", QJsonArray{wide}}}), "new id", ""},
      {"unborn branch without an id member", createUnborn(kProject, "u", {}, ""), 201,
       [](const QJsonObject& sent) {
         // The "id" member is left out here, while creation() with QJsonValue() sends it as null.
         // An unborn branch has no head, so null is accepted, but the member must be present. For
         // a branch made from a source, null is itself refused.
         return QJsonObject{
             {"branch", "u"}, {"branchId", sent.value("id")}, {"description", ""}, {"tags", QJsonArray()}};
       },
       "", "Invalid branch creation response. Refresh before retrying."},
      {"unborn branch, tags reordered", createUnborn(kProject, "u", {"a", "b"}, ""), 201,
       creation("", QJsonValue(), {{"description", ""}, {"tags", QJsonArray{"b", "a"}}}), "",
       "Branch tags were not persisted as requested. Refresh before retrying."},
      {"unborn branch, other description", createUnborn(kProject, "u", {}, "x"), 201,
       creation("", QJsonValue(), {{"description", "y"}, {"tags", QJsonArray()}}), "",
       "Branch metadata was not confirmed by ZOFTA. Refresh before retrying."},
      {"unborn branch, tags not an array", createUnborn(kProject, "u", {}, ""), 201,
       creation("", QJsonValue(), {{"description", ""}, {"tags", "a"}}), "",
       "Branch metadata was not confirmed by ZOFTA. Refresh before retrying."},
      {"rename of 100 two-byte characters", renameProject(kProject, "old", QString(100, QChar(0xe9))), 200,
       [](const QJsonObject& sent) {
         // The new name is 100 characters of two bytes each, exactly the 200 bytes allowed. A
         // successful rename returns the project ID.
         return QJsonObject{{"id", kProject}, {"name", sent.value("name")}};
       },
       kProject, ""},
      {"rename refused", renameProject(kProject, "old", "new"), 409,
       [](const QJsonObject&) {
         return QJsonObject{
             {"error",
              QJsonObject{{"code", "conflict"}, {"message", "project name was changed by another client"}}}};
       },
       "", "ZOFTA rename failed (HTTP 409): project name was changed by another client"},
      {"rename refused without a message", renameProject(kProject, "old", "new"), 500,
       [](const QJsonObject&) { return QJsonObject(); }, "", "ZOFTA rename failed (HTTP 500)."},
      {"rename of another project", renameProject(kProject, "old", "new"), 200,
       [](const QJsonObject&) {
         // The name is right but the ID belongs to another project, so the rename is not taken as
         // confirmed.
         return QJsonObject{{"id", uuid(56)}, {"name", "new"}};
       },
       "", "Rename response did not match the project. Refresh before retrying."},
      {"deletion", deleteBranch(kProject, kBranch, kRevision), 200,
       [](const QJsonObject&) {
         // Deletion returns the word "deleted" rather than an ID.
         return QJsonObject{{"deleted", true}};
       },
       "deleted", ""},
      {"deletion refused after a repository change", deleteBranch(kProject, kBranch, kRevision), 409,
       envelope409, "", "repository identity changed"},
      {"deletion refused without a message", truncateBranch(kProject, kBranch, kRevision, kRevision), 500,
       [](const QJsonObject&) { return QJsonObject(); }, "", "Deletion failed (HTTP 500: "},
      {"branch metadata of another branch", updateBranch(kBranch), 200,
       [](const QJsonObject&) {
         return QJsonObject{{"branchId", uuid(57)}};
       },
       "", "ZOFTA metadata reply has the wrong identity. Refresh before retrying."},
      {"revision message", updateMessage(kRevision), 200,
       [](const QJsonObject&) {
         // The reply repeats both the revision and the new message; the revision becomes the
         // result.
         return QJsonObject{{"revision", kRevision}, {"message", "new"}};
       },
       kRevision, ""},
      {"revision message refused", updateMessage(kRevision), 409,
       [](const QJsonObject&) {
         // The envelope has no "code" here, and its message is still read and reported without a
         // prefix.
         return QJsonObject{{"error", QJsonObject{{"message", "message was changed"}}}};
       },
       "", "message was changed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A server per row keeps the log to that row's two requests. Capturing the row by reference
    // works because the server is destroyed before the loop moves on.
    ScriptedHttpServer server([&](const ScriptedRequest& request) {
      if (request.method == "GET") {
        return json(identity("shared"));
      }
      // The body just received is handed to the row's reply function, which is how a reply can
      // echo an ID generated moments earlier.
      return json(test::toBytes(row.reply(QJsonDocument::fromJson(request.body).object())), row.status);
    });
    ProjectSourceWriter writer;
    const WriteOutcome outcome = writeNow(writer, writerRemoteProfile(server.url()), row.call);
    if (row.error.endsWith(": ")) {
      EXPECT_TRUE(outcome.error.startsWith(row.error)) << outcome.error.toStdString();
    } else {
      EXPECT_EQ(outcome.error, row.error);
    }
    // Guards the index below. Two requests also means that a refused or unconfirmed write is not
    // retried by the writer.
    ASSERT_EQ(server.requests().size(), 2);
    const QJsonObject sent = QJsonDocument::fromJson(server.requests()[1].body).object();
    // "new id" is looked up in the body that was sent, so the caller must get back the very ID the
    // server was given. In the failing rows the result has to be empty.
    EXPECT_EQ(outcome.result, row.result == "new id" ? sent.value("id").toString() : row.result);
    if (row.result == "new id") {
      EXPECT_TRUE(ZoftaIdentity::isUuidV7(outcome.result));
    }
  }
}

// The identity check succeeds and the write then goes unanswered, so the server may or may not
// have applied it. Each operation has its own text for this, and none may return a result.
TEST(ProjectSourceWriterTest, ALostWriteReplyGivesEachOperationsText) {
  ScriptedHttpServer server([](const ScriptedRequest& request) {
    return request.method == "GET" ? json(identity("shared")) : ScriptedReply{200, {}, {}, true};
  });
  ZoftaRequestTimeouts timeouts;
  // Ends the unanswered write quickly. The identity check has a separate limit,
  // identityWatchdogMs, which is left at its default.
  timeouts.watchdogMs = 150;
  const struct {
    Call call;
    // Only the start is compared, as the rest describes the transport error. "HTTP 0" in the
    // deletion and metadata texts means that no status was received.
    QString prefix;
  } rows[] = {
      {createProject("p"), "The write response was lost: "},
      {renameProject(kProject, "a", "b"), "The rename response was lost. Refresh before retrying: "},
      {deleteBranch(kProject, kBranch, ""), "Deletion failed (HTTP 0: "},
      {updateMessage(kRevision), "Metadata update failed (HTTP 0: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.prefix.toStdString());
    ProjectSourceWriter writer;
    writer.setTimeouts(timeouts);
    const WriteOutcome outcome = writeNow(writer, writerRemoteProfile(server.url()), row.call);
    EXPECT_TRUE(outcome.error.startsWith(row.prefix)) << outcome.error.toStdString();
    EXPECT_EQ(outcome.result, QString());
  }
}

TEST(ProjectSourceWriterTest, TheFactorysConnectionCarriesBothRequests) {
  ScriptedHttpServer server(
      serving(json(identity("shared")), json(test::toBytes({{"revision", kRevision}, {"message", "new"}}))));
  const ProjectServerProfile profile = writerRemoteProfile(server.url());
  // Empty at first and captured by reference below, so assigning it later changes what the factory
  // hands out without making a new writer.
  std::shared_ptr<ZoftaConnection> shared;
  int asked = 0;
  ProjectSourceWriter writer(nullptr, [&](const ProjectServerProfile&) {
    ++asked;
    return shared;
  });
  // Without a shared connection nothing can be verified, and nothing is sent.
  const WriteOutcome refused = writeNow(writer, profile, updateMessage(kRevision));
  // An empty connection is reported as a failed verification. The writer must not fall back to a
  // connection of its own, which the empty request log confirms.
  EXPECT_EQ(refused.error, "ZOFTA repository identity could not be verified. No write was sent.");
  EXPECT_TRUE(server.requests().isEmpty());

  shared = std::make_shared<ZoftaConnection>(QUrl(server.url()), QString());
  const WriteOutcome written = writeNow(writer, profile, updateMessage(kRevision));
  EXPECT_EQ(written.result, kRevision);
  // One question for each write: the first was refused, and the second used its one connection for
  // both the identity check and the write.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(server.requests().size(), 2);
  // Only the test's own pointer is left. A writer that kept the connection between writes would
  // hold it open after its owner let go.
  EXPECT_EQ(shared.use_count(), 1);  // dropped by the writer once done
}

// Starts the second write inside the first one's completion. This works only if the writer clears
// its busy state before calling out and does not reset the new write's state when the completion
// returns.
TEST(ProjectSourceWriterTest, ASecondWriteStartsFromTheFirstsCompletion) {
  ScriptedHttpServer server([](const ScriptedRequest& request) {
    if (request.method == "GET") {
      return json(identity("shared"));
    }
    const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
    return json(test::toBytes({{"id", sent.value("id")}, {"name", sent.value("name")}}), 201);
  });
  const ProjectServerProfile profile = writerRemoteProfile(server.url());
  ProjectSourceWriter writer;
  QStringList results;
  writer.createProject(profile, "one", [&](const QString& result, const QString& error) {
    // One of the two strings is expected to be empty, so a success adds a bare ID and a failure
    // adds its text, which then fails the UUIDv7 check and appears in the output.
    results.append(result + error);
    writer.createProject(profile, "two", [&](const QString& second, const QString& secondError) {
      results.append(second + secondError);
    });
    // The nested call has returned but its requests still need the event loop, so the writer must
    // be busy again at this point.
    EXPECT_TRUE(writer.isBusy());
  });
  // The lambdas write into locals of this test, so it waits for both completions before leaving;
  // it also guards the two index accesses below.
  ASSERT_TRUE(test::spinUntil([&] { return results.size() == 2; }));
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(results[0]));
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(results[1]));
  EXPECT_EQ(server.writeCount(), 2);
}

// Destroys the writer once while the identity check is open and once while the write is. The
// completion must stay silent in both cases, because what it captured, here a reference to the
// writer, may no longer exist.
TEST(ProjectSourceWriterTest, DestructionWithAWriteInFlightCallsNothing) {
  ScriptedHttpServer silentCheck([](const ScriptedRequest&) { return ScriptedReply{200, {}, {}, true}; });
  ScriptedHttpServer silentWrite([](const ScriptedRequest& request) {
    return request.method == "GET" ? json(identity("shared")) : ScriptedReply{200, {}, {}, true};
  });
  for (ScriptedHttpServer* server : {&silentCheck, &silentWrite}) {
    auto writer = std::make_unique<ProjectSourceWriter>();
    const auto outcome = startWrite(*writer, writerRemoteProfile(server->url()), createProject("p"));
    // With silentCheck the first request is never answered, so one request is the most that
    // arrives. silentWrite answers the check, so the second request shows that the write itself is
    // open.
    const qsizetype held = server == &silentCheck ? 1 : 2;
    ASSERT_TRUE(test::spinUntil([&] { return server->requests().size() == held; }));
    writer.reset();
    // Gives events left over from the aborted request a chance to run; a late completion would
    // raise calls above 0.
    test::spinUntil([] { return false; }, 50);
    EXPECT_EQ(outcome->calls, 0);
  }
}

}  // namespace
}  // namespace velto::app
