// Commits of a saved draft through the working-copy client: exactly one revision whatever is lost
// on the way (a process killed between intent and reply included), the branch locked while an
// intent is recorded, and the outcome settled from the database's record of the operation.
// Intents and preferences live in a scratch home.

#include "embedded_access.h"
#include "failing_file_call.h"
#include "fault_proxy.h"
#include "test_paths.h"
#include "working_copy_test_support.h"

#include <velto/app/projects_client/zofta_identity.h>
#include <velto/map_server/embedded_zofta_host.h>
#include <velto/store/zofta_sys.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>

#include <cerrno>
#include <csignal>

namespace velto::app::test {
namespace {

using map::test::Reply;
using velto::test::FaultProxy;
using velto::test::FaultRule;
using Committed = std::tuple<QString, QString>;

// Intents under the data location and preferences under the configuration location, both scratch.
void scratchHome() {
  // One directory for the whole process, made on the first call and removed at exit. Later calls
  // set the same two paths again, so an intent recorded by one test stays visible to the next
  // unless it is acknowledged.
  static QTemporaryDir home;
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
}

// A dirty saved draft with a lease at its generation.
struct SavedDraft {
  PersonalWorkingCopyInfo draft;
  QString session;
  // Its generation has to equal the draft's, or the client refuses the commit before sending
  // anything.
  PersonalWorkingCopyLease lease;
};

// Makes an unborn branch, leaves a leased draft on it, and then reads that draft back. Callers
// pass the database's direct address here even when they commit through a proxy, so a proxy's
// rules and counts see only the commit's own traffic.
SavedDraft savedDraft(PersonalWorkingCopyClient& client, const PersonalRepositoryTarget& target,
                      const QString& branch, const EmbeddedDatabase& database = embeddedDatabase()) {
  const LeasedDraft leased = leasedDraft(client, unbornBranch(client, branch, database), database);
  SavedDraft saved;
  saved.session = leased.session;
  // The draft is taken from the database and not from the creating step, so its generation and
  // dirty flag are the saved ones that a commit compares.
  saved.draft = std::get<0>(await<const PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { client.reopen(target, leased.id, done); }));
  // The same session takes the lease again after the save, which brings the lease to the
  // generation of the draft just read.
  saved.lease = std::get<0>(await<const PersonalWorkingCopyLease&, const QString&>(
      [&](auto done) { client.acquireLease(target, leased.id, leased.session, 90, done); }));
  return saved;
}

// Returns the new revision and the error text. A successful commit has a revision and an empty
// error; a refused or unsettled one has an empty revision.
Committed commit(PersonalWorkingCopyClient& client, const PersonalRepositoryTarget& target,
                 const SavedDraft& saved, const QString& message = QStringLiteral("Add zone")) {
  return await<const QString&, const QString&>([&](auto done) {
    client.commitSavedDraft(target, saved.draft, saved.session, saved.lease, message, done);
  });
}

// Counts the rows of the first history page; the empty argument starts at the beginning. Tests
// compare the count before and after a commit, so they depend on the difference and not on what
// the branch began with.
int branchRevisions(PersonalWorkingCopyClient& client, const EmbeddedDatabase& database,
                    const QString& branch) {
  const auto [rows, next, error] = await<const QList<QJsonObject>&, const QString&, const QString&>(
      [&](auto done) { client.branchHistoryPage(database.target, database.projectId, branch, {}, done); });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return int(rows.size());
}

// Drops the local record of a finished commit and so unlocks the branch. It takes no callback: the
// result is known when the call returns. The target must name the same database as the one the
// commit was recorded for.
void acknowledge(const PersonalRepositoryTarget& target, const SavedDraft& saved) {
  QString error;
  EXPECT_TRUE(PersonalWorkingCopyClient::acknowledgeRecordedCommit(target, saved.draft.projectId,
                                                                   saved.draft.branchId, &error))
      << error.toStdString();
}

// Each test commits on a branch of its own and acknowledges its intent.
class WorkingCopyCommitTest : public ::testing::Test {
protected:
  // Runs before each test body, so every intent a test records lands in the scratch home and not
  // in the user's.
  void SetUp() override { scratchHome(); }
  // The embedded database is shared between tests. That is why each test names its own branch: a
  // revision count or a recorded intent on a shared branch would mix with another test's.
  const EmbeddedDatabase& database = embeddedDatabase();
  PersonalWorkingCopyClient client;
};

// Walks a record through its whole life: committed, still locking the branch after success,
// reconciled without a new revision, and finally acknowledged.
TEST_F(WorkingCopyCommitTest, ADraftBecomesOneRevisionAndTheBranchStaysLockedUntilAcknowledged) {
  const SavedDraft saved = savedDraft(client, database.target, QStringLiteral("commit once"));
  const int before = branchRevisions(client, database, QStringLiteral("commit once"));
  const auto [revision, error] = commit(client, database.target, saved);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(revision));
  EXPECT_EQ(branchRevisions(client, database, QStringLiteral("commit once")), before + 1);
  // Success does not remove the record. It stays as "succeeded" until it is acknowledged, so a
  // window that closes early can still learn the outcome.
  EXPECT_EQ(PersonalWorkingCopyClient::recordedCommitState(database.target, saved.draft.projectId,
                                                           saved.draft.branchId),
            QStringLiteral("succeeded"));

  // The same saved draft is offered again with another message. The record stops it, and the
  // unchanged revision count below shows that the refusal had no effect on the database.
  const auto [second, refused] = commit(client, database.target, saved, QStringLiteral("Again"));
  EXPECT_TRUE(second.isEmpty());
  EXPECT_TRUE(refused.startsWith(QLatin1String("Commit "))) << refused.toStdString();
  EXPECT_TRUE(refused.endsWith(QLatin1String(
      " is already recorded (succeeded). Reconcile or acknowledge it before starting another Commit.")))
      << refused.toStdString();
  EXPECT_EQ(branchRevisions(client, database, QStringLiteral("commit once")), before + 1);

  // Reconciling a commit that is already settled gives the same revision again, so a caller may
  // repeat it without harm.
  const auto [settled, settledError] = await<const QString&, const QString&>([&](auto done) {
    client.reconcileRecordedCommit(database.target, saved.draft.projectId, saved.draft.branchId, done);
  });
  EXPECT_EQ(settled, revision);
  EXPECT_TRUE(settledError.isEmpty());
  acknowledge(database.target, saved);
  // An empty state means no record, as opposed to any of the named states, so the branch is free
  // for another commit.
  EXPECT_TRUE(PersonalWorkingCopyClient::recordedCommitState(database.target, saved.draft.projectId,
                                                             saved.draft.branchId)
                  .isEmpty());
}

// The database commits but its answer is dropped. The client must find out by asking for the
// operation's status and must not send the commit a second time.
TEST_F(WorkingCopyCommitTest, ACommitWhoseReplyIsLostIsSettledByItsStatus) {
  FaultProxy proxy(portOf(database.target));
  const PersonalRepositoryTarget target = through(database.target, proxy.url());
  const SavedDraft saved = savedDraft(client, database.target, QStringLiteral("commit reply lost"));
  const int before = branchRevisions(client, database, QStringLiteral("commit reply lost"));
  // Set after the draft is prepared, so the rule can only meet the commit.
  proxy.setRules({FaultRule::dropReply("POST", "/zofta/v1/local-commits")});
  const auto [revision, error] = commit(client, target, saved);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(revision));
  // One forwarded commit together with a returned revision shows that the outcome came from the
  // status and not from a second send.
  EXPECT_EQ(proxy.forwardedCount("POST", "/zofta/v1/local-commits"), 1);
  EXPECT_EQ(branchRevisions(client, database, QStringLiteral("commit reply lost")), before + 1);
  EXPECT_EQ(
      PersonalWorkingCopyClient::recordedCommitState(target, saved.draft.projectId, saved.draft.branchId),
      QStringLiteral("succeeded"));
  acknowledge(target, saved);
}

TEST_F(WorkingCopyCommitTest, ACommitThatNeverReachedTheDatabaseIsSentAgainWithItsStoredBody) {
  FaultProxy proxy(portOf(database.target));
  const PersonalRepositoryTarget target = through(database.target, proxy.url());
  const SavedDraft saved = savedDraft(client, database.target, QStringLiteral("commit request lost"));
  const int before = branchRevisions(client, database, QStringLiteral("commit request lost"));
  // The count of 1 drops the first commit request only; the next one gets through.
  proxy.setRules({FaultRule::dropRequest("POST", "/zofta/v1/local-commits", 1)});
  const auto [revision, error] = commit(client, target, saved);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(revision));
  // The proxy notes what it receives, dropped requests included, so both sends are found here
  // although the database saw just one.
  std::vector<std::string> bodies;
  for (const auto& request : proxy.seen()) {
    if (request.method == "POST" && request.path() == "/zofta/v1/local-commits") {
      bodies.push_back(request.body);
    }
  }
  ASSERT_EQ(bodies.size(), 2u);
  // The bodies must match byte for byte, operation id included. That is what lets the database
  // recognise a re-send as the same commit if the first one had arrived after all.
  EXPECT_EQ(bodies.front(), bodies.back());
  EXPECT_EQ(proxy.forwardedCount("POST", "/zofta/v1/local-commits"), 1);
  EXPECT_EQ(branchRevisions(client, database, QStringLiteral("commit request lost")), before + 1);
  acknowledge(target, saved);
}

// A refused commit may leave neither a request nor an intent behind; an intent left over would
// lock the branch for a commit that was never tried.
TEST_F(WorkingCopyCommitTest, PreconditionsAreCheckedBeforeAnythingIsRecordedOrSent) {
  ScriptedDatabase scripted;
  const QString v7 = ZoftaIdentity::newUuidV7();
  PersonalWorkingCopyChange change;
  change.uuid = v7;
  change.kind = 100;
  SavedDraft saved;
  // One id fills every identity, as these checks look at form and not at relations. The fourth
  // value is empty because the branch is unborn, which later becomes the null expected head. The
  // draft is dirty and at generation "4", the same as the lease.
  saved.draft = {v7, v7, v7, QString(), v7, QStringLiteral("4"), true, {change}, {}, {}, {}};
  saved.session = v7;
  saved.lease = {v7, QStringLiteral("4"), QStringLiteral("1")};
  // Copies the acceptable draft and alters one thing, so each row can be refused for a single
  // reason.
  const auto variant = [&](auto change) {
    SavedDraft copy = saved;
    change(copy);
    return copy;
  };
  // The blank message shows that spaces alone count as empty. The long one has 65537 characters,
  // one more than the length accepted further down. The lease row has generation "3" against the
  // draft's "4".
  const struct {
    const char* name;
    SavedDraft saved;
    QString message;
  } cases[] = {
      {"clean draft", variant([](SavedDraft& s) { s.draft.dirty = false; }), QStringLiteral("m")},
      {"no changes", variant([](SavedDraft& s) { s.draft.changes.clear(); }), QStringLiteral("m")},
      {"blank message", saved, QStringLiteral("   ")},
      {"message too long", saved, QString(65537, QLatin1Char('m'))},
      {"lease at another generation",
       variant([](SavedDraft& s) { s.lease.generation = QStringLiteral("3"); }), QStringLiteral("m")},
      {"token not v7", variant([](SavedDraft& s) { s.lease.token = QStringLiteral("x"); }),
       QStringLiteral("m")},
  };
  for (const auto& c : cases) {
    // Filled before the call returns: these checks need no event loop, and an unset value means
    // the callback did not run.
    std::optional<QString> error;
    client.commitSavedDraft(scripted.target(), c.saved.draft, c.saved.session, c.saved.lease, c.message,
                            [&](const QString&, const QString& e) { error = e; });
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(*error,
              QStringLiteral("Commit requires an unchanged, dirty saved draft and a nonempty message."))
        << c.name;
  }
  // Checked once after all the rows, on both sides: nothing reached the database and nothing was
  // recorded for the branch.
  EXPECT_TRUE(scripted.requests().empty());
  EXPECT_TRUE(PersonalWorkingCopyClient::recordedCommitState(scripted.target(), v7, v7).isEmpty());

  // The longest message passes; an unborn branch's draft sends a null expected head.
  scripted.script("POST", "/zofta/v1/local-commits",
                  {jsonReply({{QStringLiteral("state"), QStringLiteral("succeeded")},
                              {QStringLiteral("revision"), v7}})});
  const auto [revision, error] = await<const QString&, const QString&>([&](auto done) {
    client.commitSavedDraft(scripted.target(), saved.draft, saved.session, saved.lease,
                            QString(65536, QLatin1Char('m')), done);
  });
  EXPECT_EQ(revision, v7);
  // The commit succeeded on its first reply, so no status read follows and the last request is the
  // commit itself.
  const auto sent = scripted.requests();
  const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(sent.back().body)).object();
  // A missing key would give an undefined value, for which isNull() is false, so the request has
  // to carry the key with an explicit null.
  EXPECT_TRUE(body.value(QLatin1String("expectedHead")).isNull());
  const QString author = body.value(QLatin1String("author")).toObject().value(QLatin1String("id")).toString();
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(author));
  // The generation travels as a JSON string; a number 4 would not compare equal.
  EXPECT_EQ(body.value(QLatin1String("expectedGeneration")), QJsonValue(QStringLiteral("4")));
  // Without this the record of the first commit would block the second one below.
  acknowledge(scripted.target(), saved);

  // The author id is kept for the next Commit.
  const auto [again, againError] = await<const QString&, const QString&>([&](auto done) {
    client.commitSavedDraft(scripted.target(), saved.draft, saved.session, saved.lease, QStringLiteral("m"),
                            done);
  });
  EXPECT_TRUE(againError.isEmpty()) << againError.toStdString();
  const QJsonObject next =
      QJsonDocument::fromJson(QByteArray::fromStdString(scripted.requests().back().body)).object();
  EXPECT_EQ(next.value(QLatin1String("author")).toObject().value(QLatin1String("id")).toString(), author);
  // A separate commit gets a new operation id even when the draft is the same. Only a re-send of a
  // recorded commit repeats the old one.
  EXPECT_NE(next.value(QLatin1String("operationId")), body.value(QLatin1String("operationId")));
  acknowledge(scripted.target(), saved);
}

// After a failed send the client reads the operation's status and decides from that: it takes the
// recorded result, sends the stored body again, or leaves the record pending. The table gives the
// replies for both routes and the expected number of sends.
TEST_F(WorkingCopyCommitTest, OutcomesTheReplyDoesNotProveAreSettledFromTheOperationsRecord) {
  const QString v7 = ZoftaIdentity::newUuidV7();
  PersonalWorkingCopyChange change;
  change.uuid = v7;
  change.kind = 100;
  SavedDraft saved;
  // Unlike the draft of an unborn branch, this one has a base revision in the fourth place.
  saved.draft = {v7, v7, v7, v7, v7, QStringLiteral("4"), true, {change}, {}, {}, {}};
  saved.session = v7;
  saved.lease = {v7, QStringLiteral("4"), QStringLiteral("1")};
  const QString revision = ZoftaIdentity::newUuidV7();
  const Reply succeeded = jsonReply(
      {{QStringLiteral("state"), QStringLiteral("succeeded")}, {QStringLiteral("revision"), revision}});
  const Reply pending = jsonReply({{QStringLiteral("state"), QStringLiteral("pending")}});
  const Reply unknown = errorReply(404, "not_found", "local commit operation not found");
  const Reply conflict = errorReply(409, "conflict", "expected head changed");
  const Reply busy = errorReply(503, "unavailable", "busy");
  const Reply full = errorReply(507, "insufficient_storage", "database storage is exhausted");
  // A pending or unknown status leads to a second send. A status that cannot be read, or a state
  // the client does not know, leads to none, and the record stays pending. The conflict row ends
  // as rejected, since the database has no record and refuses both sends. The full-disk row stays
  // pending, because the database already holds a record of the operation.
  const struct {
    const char* name;
    // A list may be shorter than the number of sends: the conflict row gives one reply and expects
    // two sends, so the last reply serves again.
    std::vector<Reply> commits;  // the first send, then the re-send
    std::vector<Reply> statuses;
    QString revision;
    QString error;  // the end of the error text
    QString state;  // recorded afterwards
    // 1 means the status settled the matter or gave no ground for a re-send; 2 means the stored
    // body went out once more.
    int sends;
  } cases[] = {
      {"pending, completed by the re-send",
       {busy, succeeded},
       {pending},
       revision,
       QString(),
       "succeeded",
       2},
      {"unknown, completed by the re-send",
       {busy, succeeded},
       {unknown},
       revision,
       QString(),
       "succeeded",
       2},
      {"status succeeded", {busy}, {succeeded}, revision, QString(), "succeeded", 1},
      {"refused and unknown",
       {conflict},
       {unknown},
       QString(),
       QStringLiteral("was rejected: expected head changed (conflict)"),
       "rejected",
       2},
      {"refused for space after its record was made",
       {busy, full},
       {pending},
       QString(),
       // Said once, with what to do, whatever the status read answered.
       QStringLiteral("The disk that holds the database is full. Free space on it, then try again; nothing "
                      "the database confirmed before is lost."),
       "pending",
       2},
      {"unreachable",
       {busy},
       {busy},
       QString(),
       QStringLiteral(
           "outcome unknown: busy (unavailable). The saved operation is retained; retry reconciliation, "
           "not a new Commit."),
       "pending",
       1},
      {"still pending after the re-send",
       {busy, busy},
       {pending, pending},
       QString(),
       QStringLiteral(
           "outcome unknown: busy (unavailable). The saved operation is retained; retry reconciliation, "
           "not a new Commit."),
       "pending",
       2},
      {"unknown state",
       {busy},
       {jsonReply({{QStringLiteral("state"), QStringLiteral("queued")}})},
       QString(),
       QStringLiteral("returned an unknown status; the operation remains locked."),
       "pending",
       1},
  };
  for (const auto& c : cases) {
    // A new database for each row keeps the records apart. All rows use the same project and
    // branch ids and none is acknowledged, so with a shared database a pending record would lock
    // the branch for the next row.
    ScriptedDatabase scripted;
    scripted.script("POST", "/zofta/v1/local-commits", c.commits);
    // The status route's path carries the operation id, known only once the request is sent.
    scripted.scriptPrefix("GET", "/zofta/v1/local-commits/", c.statuses);
    const auto [got, error] = commit(client, scripted.target(), saved);
    EXPECT_EQ(got, c.revision) << c.name;
    EXPECT_TRUE(error.endsWith(c.error)) << c.name << ": " << error.toStdString();
    // When the outcome stays open, the text begins with the failure of the first send and then
    // names the commit. The rejected and full-disk rows are worded differently and are left out.
    if (!c.error.isEmpty() && c.state != QLatin1String("rejected") &&
        !c.error.startsWith(QLatin1String("The disk"))) {
      EXPECT_TRUE(error.startsWith(QLatin1String("busy (unavailable); Commit ")))
          << c.name << ": " << error.toStdString();
    }
    EXPECT_EQ(PersonalWorkingCopyClient::recordedCommitState(scripted.target(), v7, v7), c.state) << c.name;
    EXPECT_EQ(scripted.count("POST", "/zofta/v1/local-commits"), c.sends) << c.name;
  }
}

// Reconciliation compares a remote target's endpoint with the one the commit was sent to, but goes
// by the repository's identity alone for a local one.
TEST_F(WorkingCopyCommitTest, OnlyARemoteTargetMustBeReachedWhereTheCommitWasSent) {
  const QString v7 = ZoftaIdentity::newUuidV7();
  PersonalWorkingCopyChange change;
  change.uuid = v7;
  change.kind = 100;
  SavedDraft saved;
  saved.draft = {v7, v7, v7, v7, v7, QStringLiteral("4"), true, {change}, {}, {}, {}};
  saved.session = v7;
  saved.lease = {v7, QStringLiteral("4"), QStringLiteral("1")};
  ScriptedDatabase scripted;
  // Both the commit and its status read answer 503, which leaves a pending record for the rest of
  // the test to work on.
  scripted.script("POST", "/zofta/v1/local-commits", {errorReply(503, "unavailable", "busy")});
  scripted.scriptPrefix("GET", "/zofta/v1/local-commits/", {errorReply(503, "unavailable", "busy")});
  const auto [none, pending] = commit(client, scripted.target(), saved);
  ASSERT_EQ(PersonalWorkingCopyClient::recordedCommitState(scripted.target(), v7, v7),
            QStringLiteral("pending"))
      << pending.toStdString();
  const auto reconcile = [&](const PersonalRepositoryTarget& target) {
    return await<const QString&, const QString&>(
        [&](auto done) { client.reconcileRecordedCommit(target, v7, v7, done); });
  };
  // The same database under another name of its address.
  PersonalRepositoryTarget remote = scripted.target();
  // The new endpoint reaches the same server, but its text differs from the recorded one, and that
  // difference is enough for a refusal.
  remote.profile.endpoint.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
  const int sent = int(scripted.requests().size());
  EXPECT_TRUE(std::get<1>(reconcile(remote))
                  .endsWith(QLatin1String(" belongs to a different endpoint; select its original personal "
                                          "database before reconciliation.")));
  // The refusal comes before any request, so not even a status read goes to an endpoint that does
  // not match.
  EXPECT_EQ(int(scripted.requests().size()), sent);

  // A local database listens on a new port after a restart: its identity is what counts.
  PersonalRepositoryTarget local = remote;
  // Only the kind changes; the endpoint is still the one just refused. What follows therefore
  // depends on the kind and on nothing else.
  local.kind = PersonalRepositoryTarget::Local;
  const QString revision = ZoftaIdentity::newUuidV7();
  // Takes the place of the busy status scripted above, so the pending record can now be settled
  // without a second send.
  scripted.scriptPrefix("GET", "/zofta/v1/local-commits/",
                        {jsonReply({{QStringLiteral("state"), QStringLiteral("succeeded")},
                                    {QStringLiteral("revision"), revision}})});
  const auto [settled, settledError] = reconcile(local);
  EXPECT_TRUE(settledError.isEmpty()) << settledError.toStdString();
  EXPECT_EQ(settled, revision);
  // The record is found through a target whose endpoint differs from the one it was made with, so
  // the endpoint is no part of the lookup.
  EXPECT_EQ(PersonalWorkingCopyClient::recordedCommitState(local, v7, v7), QStringLiteral("succeeded"));
}

// The file layer of this process fails chosen calls while installed.
class InstalledFaults {
public:
  // The backend is installed by address and must outlive this object. Declaring the guard after
  // the backend in the same block gives that order, and the faults are removed even if the block
  // is left early.
  explicit InstalledFaults(zofta::sys::Backend& backend) { zofta::sys::installBackend(&backend); }
  ~InstalledFaults() { zofta::sys::installBackend(nullptr); }
  // A copy would uninstall the backend when it was destroyed, while the first guard was still
  // meant to hold it.
  InstalledFaults(const InstalledFaults&) = delete;
  InstalledFaults& operator=(const InstalledFaults&) = delete;
};

// A database of its own that refuses a commit says why and what to do; one that stopped because
// the branch took the revision unconfirmed says so first, and once started again the window's
// recovery finds the commit and the draft on it.
TEST(WorkingCopyCommitRefusalTest, ARefusedCommitSaysWhyAndAStoppedOneIsRecoveredAfterARestart) {
  // This test has no fixture to do it, so it moves to the scratch home itself before any intent is
  // recorded.
  scratchHome();
  PersonalWorkingCopyClient client;
  // The texts that speak of a stopped database ask for a restart, since it takes no more changes
  // until then. The refused ones further down ask only to remove the cause and try again.
  const QString stoppedFull = QStringLiteral(
      "The disk that holds the database is full, so the database stopped taking changes. Free some space on "
      "that disk, then quit VELTO and start it again; your draft is kept, and nothing the database confirmed "
      "is lost.");
  const QString stoppedReadOnly = QStringLiteral(
      "The folder that holds the database became read-only, so the database stopped taking changes. Make "
      "that "
      "folder writable again, then quit VELTO and start it again; your draft is kept, and nothing the "
      "database "
      "confirmed is lost.");
  const QString stoppedFiles = QStringLiteral(
      "Too many files were open on this computer, so the database stopped taking changes. Close other "
      "programs, or raise the limit of open files, then quit VELTO and start it again; your draft is kept, "
      "and nothing the database confirmed is lost.");
  const QString stoppedUnconfirmed = QStringLiteral(
      "The database could not confirm a change it wrote, so it accepts no further changes until it is "
      "restarted. Quit and reopen VELTO (for a database on another computer, have its server restarted), "
      "then try again; nothing the database confirmed is lost.");
  const QString refusedFiles = QStringLiteral(
      "Too many files are open on this computer, so the database cannot open its own. Close other programs, "
      "or raise the limit of open files, then try again; nothing the database confirmed before is lost.");
  const QString refusedReadOnly = QStringLiteral(
      "The folder that holds the database has become read-only. Make it writable again (check the disk and "
      "how it is mounted), then try again; nothing the database confirmed before is lost.");
  // The cause and the moment of the fault together choose the text. EMFILE during the first opens
  // gives refusedFiles, while the same error after the branch's head was renamed gives
  // stoppedFiles. EIO names no cause the user could remove, so its text speaks only of the
  // unconfirmed change.
  const struct {
    const char* name;
    int error;
    bool afterRename;  // the flush that confirms the branch's new head fails, else every open
    QString text;
  } cases[] = {
      {"descriptors used up", EMFILE, false, refusedFiles},
      {"read-only folder", EROFS, false, refusedReadOnly},
      {"head unconfirmed, disk full", ENOSPC, true, stoppedFull},
      {"head unconfirmed, read-only", EROFS, true, stoppedReadOnly},
      {"head unconfirmed, descriptors", EMFILE, true, stoppedFiles},
      {"head unconfirmed, I/O error", EIO, true, stoppedUnconfirmed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir directory;
    // Each row has its own database, because a fault may leave it stopped and the test restarts
    // it. The draft is saved before any fault is installed, so only the commit can meet one.
    const EmbeddedDatabase database = startEmbeddedDatabase(directory.path());
    const SavedDraft saved = savedDraft(client, database.target, QStringLiteral("refused"), database);
    const std::string under = directory.path().toStdString();
    // Declared outside the block so that the result outlives the faults: everything after the
    // block runs on the normal file layer.
    Committed refused;
    {
      // The paths are limited to this database's directory, so files elsewhere are not affected.
      // In the second form every open below it fails; in the first, opens below "projects/" fail
      // only once a rename has touched this branch's head.
      zofta::test::FailingFileCall backend =
          c.afterRename ? zofta::test::FailingFileCall("open", under + "/projects/", c.error, "rename",
                                                       "refs/heads/" + saved.draft.branchId.toStdString())
                        : zofta::test::FailingFileCall("open", under + "/", c.error);
      const InstalledFaults installed(backend);
      refused = commit(client, database.target, saved);
      // Shows that the fault was really met; without it a commit that failed for another reason
      // could pass for the case under test.
      EXPECT_TRUE(backend.failed());
    }
    EXPECT_TRUE(std::get<0>(refused).isEmpty());
    EXPECT_EQ(std::get<1>(refused), c.text);
    // Even a plain refusal stays pending, as the outcome could not be proved while the database
    // was failing. This record is what the recovery below starts from.
    EXPECT_EQ(PersonalWorkingCopyClient::recordedCommitState(database.target, saved.draft.projectId,
                                                             saved.draft.branchId),
              QStringLiteral("pending"));
    // Started again, as the words ask; the window's recovery settles the recorded commit.
    map_server::stopEmbeddedZoftaService(directory.path());
    // Keeps the identity and the kind and replaces only the endpoint, since the restarted service
    // may listen on another port.
    PersonalRepositoryTarget restarted = database.target;
    QString repositoryId;
    restarted.profile.endpoint =
        map_server::embeddedZoftaEndpoint(directory.path(), true, &repositoryId, nullptr);
    ASSERT_FALSE(restarted.profile.endpoint.isEmpty());
    // Every row must end with a revision, whether the commit had stopped at its first file or had
    // already renamed the branch's head. The caller does not need to know which of the two
    // happened.
    const auto [revision, error] = await<const QString&, const QString&>([&](auto done) {
      client.reconcileRecordedCommit(restarted, saved.draft.projectId, saved.draft.branchId, done);
    });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(ZoftaIdentity::isUuidV7(revision));
    const auto [draft, reopenError] = await<const PersonalWorkingCopyInfo&, const QString&>(
        [&](auto done) { client.reopen(restarted, saved.draft.id, done); });
    ASSERT_TRUE(reopenError.isEmpty()) << reopenError.toStdString();
    // The draft must have moved to the new revision and be clean; if it were still dirty, the same
    // changes could be committed again.
    EXPECT_EQ(draft.baseRevision, revision) << "the draft is on the commit";
    EXPECT_FALSE(draft.dirty);
    acknowledge(restarted, saved);
    // Stopped before the temporary directory goes out of scope and its files are removed.
    map_server::stopEmbeddedZoftaService(directory.path());
  }
}

TEST(WorkingCopyCommitAuthorTest, TheAuthorNameComesFromTheEnvironment) {
  // Read before the rows overwrite them, and written back at the end for the tests that follow.
  const QByteArray user = qgetenv("USER");
  const QByteArray username = qgetenv("USERNAME");
  // " ana " is trimmed to "ana", and a blank USER gives way to USERNAME. A tab inside the name
  // leads straight to the default, even though USERNAME holds "bo". The null row removes USERNAME
  // altogether, which is not the same as setting it empty.
  const struct {
    const char* user;
    const char* username;
    QString name;
  } cases[] = {
      {" ana ", "bo", QStringLiteral("ana")},      {"   ", "bo", QStringLiteral("bo")},
      {"", "", QStringLiteral("VELTO user")},      {"an\ta", "bo", QStringLiteral("VELTO user")},
      {"", nullptr, QStringLiteral("VELTO user")},
  };
  for (const auto& c : cases) {
    qputenv("USER", c.user);
    if (c.username == nullptr) {
      qunsetenv("USERNAME");
    } else {
      qputenv("USERNAME", c.username);
    }
    EXPECT_EQ(PersonalWorkingCopyClient::commitAuthorName(), c.name) << c.user;
  }
  // 128 characters is the longest name taken as it is; at 129 the default replaces it and the name
  // is not shortened. USERNAME is unset here, left so by the last row.
  qputenv("USER", QByteArray(128, 'a'));
  EXPECT_EQ(PersonalWorkingCopyClient::commitAuthorName(), QString(128, QLatin1Char('a')));
  qputenv("USER", QByteArray(129, 'a'));
  EXPECT_EQ(PersonalWorkingCopyClient::commitAuthorName(), QStringLiteral("VELTO user"));
  qputenv("USER", user);
  qputenv("USERNAME", username);
}

// The child of the kill test: it starts the database of the given directory, commits a draft
// through a proxy that holds the reply, notes that the database has committed, and waits to be
// killed. Run only by the kill test, which names it.
TEST(WorkingCopyCommitChild, DISABLED_CommitsAndWaitsToBeKilled) {
  // Both paths come from the parent through the environment. An empty directory means the test was
  // started by hand, and it stops at once.
  const QString directory = qEnvironmentVariable("VELTO_COMMIT_CHILD_DIR");
  const QString marker = qEnvironmentVariable("VELTO_COMMIT_CHILD_MARKER");
  ASSERT_FALSE(directory.isEmpty());
  PersonalRepositoryTarget target;
  QString error;
  target.kind = PersonalRepositoryTarget::Local;
  // Starts the service in this process, so killing the process takes the database down together
  // with the client.
  target.profile.endpoint =
      map_server::embeddedZoftaEndpoint(directory, true, &target.profile.repositoryId, &error);
  ASSERT_FALSE(target.profile.endpoint.isEmpty()) << error.toStdString();
  PersonalWorkingCopyClient client;
  const QJsonObject project = std::get<0>(await<const QJsonObject&, const QString&>([&](auto done) {
    client.request(target, "POST", QStringLiteral("/projects"),
                   {{QStringLiteral("name"), QStringLiteral("killed")}, {QStringLiteral("unborn"), true}},
                   done);
  }));
  const QString projectId = project.value(QLatin1String("id")).toString();
  const QString branchId = ZoftaIdentity::newUuidV7();
  await<const QJsonObject&, const QString&>([&](auto done) {
    client.request(target, "POST", QStringLiteral("/projects/%1/branches").arg(projectId),
                   {{QStringLiteral("name"), QStringLiteral("main line")},
                    {QStringLiteral("unborn"), true},
                    {QStringLiteral("id"), branchId}},
                   done);
  });
  // The setup goes straight to the database. Only the commit at the end passes through the proxy,
  // so a held reply cannot stall these steps.
  const PersonalWorkingCopyInfo created = std::get<0>(await<const PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { client.create(target, projectId, branchId, QString(), done); }));
  PersonalWorkingCopyLease lease = std::get<0>(await<const PersonalWorkingCopyLease&, const QString&>(
      [&](auto done) { client.acquireLease(target, created.id, created.sessionId, 120, done); }));
  const auto [initialized, initError] = await<const PersonalWorkingCopyInfo&, const QString&>([&](auto done) {
    client.initializeEmptyNetwork(target, created.id, created.sessionId, lease.token, lease.generation,
                                  ZoftaIdentity::newUuidV7(), QStringLiteral("zone"), done);
  });
  ASSERT_TRUE(initError.isEmpty()) << initError.toStdString();
  // Filling the empty network changed the draft, so the lease is taken again to match the
  // generation of the draft that is about to be committed.
  lease = std::get<0>(await<const PersonalWorkingCopyLease&, const QString&>(
      [&](auto done) { client.acquireLease(target, created.id, created.sessionId, 120, done); }));

  velto::test::forwardEmbeddedCredentials();
  FaultProxy proxy(portOf(target));
  // The commit reaches the database and its answer stops at the proxy, which leaves the recorded
  // intent pending on this side.
  proxy.setRules({FaultRule::holdReply("POST", "/zofta/v1/local-commits")});
  // The callback is empty because the reply is held back and no result is awaited; the test
  // watches the proxy instead.
  client.commitSavedDraft(through(target, proxy.url()), initialized, created.sessionId, lease,
                          QStringLiteral("Killed before the reply"), [](const QString&, const QString&) {});
  // No bound of its own: a commit that never reaches the database leaves no marker, which the parent
  // reports when its wait for the marker ends.
  while (!proxy.waitForUpstreamReplies("POST", "/zofta/v1/local-commits", 1, std::chrono::milliseconds(10))) {
    // The client sends its request from this thread's event loop, so the loop has to turn between
    // the short waits or the commit would not go out.
    QCoreApplication::processEvents();
  }
  // Published whole by a rename: the parent kills this process as soon as the marker exists.
  QSaveFile note(marker);
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  // Three ids separated by single spaces: repository, project, branch. The parent splits the text
  // on spaces and expects exactly three parts in this order.
  note.write(
      (target.profile.repositoryId + QLatin1Char(' ') + projectId + QLatin1Char(' ') + branchId).toUtf8());
  ASSERT_TRUE(note.commit());
  // Keeps the process alive with its intent still pending until the parent's signal arrives.
  // Returning would end it in an orderly way, which is not the case under test.
  QTest::qWait(60000);  // killed long before this ends
}

// The child commits and is killed while its reply is held back; this process then restarts the
// same database and settles the intent the child left on disk.
TEST_F(WorkingCopyCommitTest, ACommitKilledBetweenIntentAndReplyIsReconciledAfterARestart) {
  for (int round = 0; round < velto::test::testRounds(1); ++round) {
    QTemporaryDir data;
    const QString marker = data.filePath(QStringLiteral("committed"));
    const QString directory = data.filePath(QStringLiteral("database"));
    QProcess child;
    // Includes the scratch home variables that SetUp put into this process's environment, so the
    // child writes its intent where this test will read it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTO_COMMIT_CHILD_DIR"), directory);
    environment.insert(QStringLiteral("VELTO_COMMIT_CHILD_MARKER"), marker);
    child.setProcessEnvironment(environment);  // the same scratch home: the intents are shared
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test program again. The filter picks the one child test, and the extra flag
    // is needed because its DISABLED_ prefix keeps it out of normal runs.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=WorkingCopyCommitChild.DISABLED_CommitsAndWaitsToBeKilled")});
    ASSERT_TRUE(child.waitForStarted());
    // Also ends when the child exits, so one that fails early does not cost the full minute. Which
    // of the two happened is checked below through the marker.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(marker) || child.state() == QProcess::NotRunning; }, 60000));
    ::kill(pid_t(child.processId()), SIGKILL);
    // SIGKILL cannot be handled, so no destructor ran in the child. Waiting for its end makes sure
    // the database directory is no longer in use before it is opened here.
    ASSERT_TRUE(child.waitForFinished());
    ASSERT_TRUE(QFile::exists(marker)) << "the child ended before its commit reached the database";
    QFile note(marker);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    const QStringList ids = QString::fromUtf8(note.readAll()).split(QLatin1Char(' '));
    ASSERT_EQ(ids.size(), 3);

    // Restarted on a new port: the recorded Commit is settled, once.
    PersonalRepositoryTarget target;
    QString error;
    target.kind = PersonalRepositoryTarget::Local;
    target.profile.endpoint =
        map_server::embeddedZoftaEndpoint(directory, true, &target.profile.repositoryId, &error);
    // The same repository id shows that this is the child's database and not a new one created in
    // its place; the recorded intent is looked up by that identity.
    ASSERT_EQ(target.profile.repositoryId, ids.at(0)) << error.toStdString();
    // This process did not make the commit, so the state can only come from what the child had
    // written to disk before it was killed.
    EXPECT_EQ(PersonalWorkingCopyClient::recordedCommitState(target, ids.at(1), ids.at(2)),
              QStringLiteral("pending"));
    const auto [revision, settleError] = await<const QString&, const QString&>(
        [&](auto done) { client.reconcileRecordedCommit(target, ids.at(1), ids.at(2), done); });
    EXPECT_TRUE(settleError.isEmpty()) << settleError.toStdString();
    EXPECT_TRUE(ZoftaIdentity::isUuidV7(revision));
    const auto [rows, next, pageError] =
        await<const QList<QJsonObject>&, const QString&, const QString&>([&](auto done) {
          client.branchHistoryPage(target, ids.at(1), QStringLiteral("main line"), {}, done);
        });
    // The branch was unborn before the child's commit, so one row means that reconciling found
    // that commit and did not add another.
    ASSERT_EQ(rows.size(), 1) << pageError.toStdString();
    EXPECT_EQ(rows.first().value(QLatin1String("id")).toString(), revision);
    QString ackError;
    // Clears the record from the scratch home, which outlives this round's database.
    EXPECT_TRUE(PersonalWorkingCopyClient::acknowledgeRecordedCommit(target, ids.at(1), ids.at(2), &ackError))
        << ackError.toStdString();
  }
}

}  // namespace
}  // namespace velto::app::test
