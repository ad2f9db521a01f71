// Commit and discard of a HEAD's draft on the real embedded personal database: refusals as one
// table, a whole commit, exactly one revision when the commit's reply is lost (through the fault
// proxy), and a discard that never overwrites a draft that changed after it was listed. Commit
// intents live in a scratch home.

#include "fault_proxy.h"
#include "working_copy_test_support.h"

#include <velto/app/projects/project_head_commands.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/store/zofta_sys.h>

#include <QJsonDocument>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

namespace velto::app::test {
namespace {

using velto::test::FaultProxy;
using velto::test::FaultRule;

// The directory is static, so one scratch home serves all tests of the process and is removed at
// its end. The variables must be set before a command looks up where intents are kept.
void scratchHome() {
  static QTemporaryDir home;
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
}

// Runs one command at a time against the embedded database, which the tests share, so each test
// works on a branch of its own. The helpers talk to the database directly, while a command goes to
// head.target, which a test may point at a proxy; the proxy's rules therefore do not touch what
// the helpers read.
class HeadCommandsTest : public ::testing::Test {
protected:
  void SetUp() override { scratchHome(); }

  // A branch of its own with one dirty draft, its lease given back so that a command can take one.
  HeadCommandTarget headWithSavedDraft(const QString& branchName, QString* draftId = nullptr) {
    const QString branch = unbornBranch(client, branchName);
    const LeasedDraft leased = leasedDraft(client, branch);
    release(leased);
    if (draftId)
      *draftId = leased.id;
    // revisions() asks for the History by branch name, and the returned target carries just the
    // id, so the name is remembered here.
    branchNames.insert(branch, branchName);
    return {database.target, database.projectId, branch};
  }
  void release(const LeasedDraft& leased) {
    const auto [error] = await<const QString&>([&](auto done) {
      client.releaseLease(database.target, leased.id, leased.session, leased.token, done);
    });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  }

  // Runs one command and waits until it showed its last box or ended.
  std::vector<HeadCommandMessage> run(const std::function<void(HeadCommandHooks)>& start) {
    // The hooks below refer to these locals, so run() has to wait until the attempt's client is
    // gone before it returns.
    std::vector<HeadCommandMessage> shown;
    bool ended = false;
    start({[&](const HeadCommandMessage& m) { shown.push_back(m); }, [&] { ended = true; }, {}, {}});
    // The client may stay a little longer than the outcome, until the lease release answered.
    waitUntil([&] {
      // deleteLater() posts an event that a nested loop may leave in the queue. Delivering it here
      // lets the client really go, which the check for an empty page depends on.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      // A successful discard shows no box, so the end hook counts as well as a message.
      return (ended || !shown.empty()) && page.children().isEmpty();
    });
    EXPECT_TRUE(page.children().isEmpty()) << "the attempt's client was not deleted " << shown.size();
    return shown;
  }
  std::vector<HeadCommandMessage> commit(const HeadCommandTarget& head, const QString& message,
                                         bool metadataPending = false) {
    return run([&](HeadCommandHooks hooks) {
      commitHead(&page, head, {message, metadataPending, queueRoot.path()}, std::move(hooks));
    });
  }
  // Reads the first page of the History and drops the cursor to the next; that is enough for tests
  // that expect no more than one revision.
  int revisions(const HeadCommandTarget& head) {
    const auto [rows, next,
                error] = await<const QList<QJsonObject>&, const QString&, const QString&>([&](auto done) {
      client.branchHistoryPage(database.target, head.projectId, branchNames.value(head.branchId), {}, done);
    });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return int(rows.size());
  }
  // The listing covers the whole project, so drafts that other tests left on their branches are
  // filtered out by branch id.
  QList<PersonalWorkingCopyInfo> drafts(const HeadCommandTarget& head) {
    const auto [all, error] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { client.list(database.target, head.projectId, done); });
    QList<PersonalWorkingCopyInfo> mine;
    for (const PersonalWorkingCopyInfo& d : all)
      if (d.branchId == head.branchId)
        mine.append(d);
    return mine;
  }

  const EmbeddedDatabase& database = embeddedDatabase();
  PersonalWorkingCopyClient client;
  // Parent of the client that a command creates. Nothing else may be parented to it, because run()
  // takes an empty child list as the sign that the attempt is over.
  QObject page;
  QTemporaryDir queueRoot;
  QMap<QString, QString> branchNames;  // id to name, for the branch History
};

TEST_F(HeadCommandsTest, CommitRefusalsShowTheirBoxAndLeaveTheDraftAsItWas) {
  QString draftId;
  const HeadCommandTarget head = headWithSavedDraft("commit refusals", &draftId);
  const QString maximum(65536, QLatin1Char('m'));
  // The limit counts UTF-8 bytes. Here 65534 + 2 = 65536 bytes just fit; with one more é the text
  // has 65536 characters, which a count of characters would accept, but 65538 bytes.
  const QString accentedMaximum = QString(65534, QLatin1Char('m')) + QString::fromUtf8("é");  // 65536 bytes
  const struct {
    const char* name;
    QString message;
    bool metadataPending;
    QString title;
  } cases[] = {
      {"only spaces", "   \n\t", false, "Commit message required"},
      {"one byte too long", maximum + "m", false, "Commit message required"},
      {"two-byte character past the limit", accentedMaximum + QString::fromUtf8("é"), false,
       "Commit message required"},
      {"metadata pending", "Fine", true, "Branch metadata still pending"},
  };
  const QList<PersonalWorkingCopyInfo> before = drafts(head);
  for (const auto& c : cases) {
    const std::vector<HeadCommandMessage> shown = commit(head, c.message, c.metadataPending);
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0].title, c.title) << c.name << " " << shown[0].text.toStdString();
  }
  // The longest texts allowed are checked with the predicate alone, since committing one would use
  // up the draft.
  EXPECT_TRUE(commitMessageAcceptable(maximum));
  EXPECT_TRUE(commitMessageAcceptable(accentedMaximum));
  ASSERT_EQ(drafts(head).size(), 1);
  EXPECT_EQ(drafts(head).first().generation, before.first().generation);
  EXPECT_EQ(revisions(head), 0);

  // Without a readable local edit queue nothing is committed either.
  const std::vector<HeadCommandMessage> shown = run([&](HeadCommandHooks hooks) {
    commitHead(&page, head, {"Fine", false, QString()}, std::move(hooks));
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "The local edit queue of this draft cannot be read. Commit was not started.");
  EXPECT_EQ(revisions(head), 0);
}

TEST_F(HeadCommandsTest, BranchMetadataCountsAsSavedOnlyWhenEveryEditorMatches) {
  // The first three arguments are compared with the last three. Spaces around the first name and
  // at the end of the first text are ignored, while the order of the list counts.
  EXPECT_TRUE(branchMetadataSaved(" main ", {"a", "b"}, "text \n", "main", {"a", "b"}, "text"));
  EXPECT_FALSE(branchMetadataSaved("main", {"b", "a"}, "text", "main", {"a", "b"}, "text"));
  EXPECT_FALSE(branchMetadataSaved("main2", {"a", "b"}, "text", "main", {"a", "b"}, "text"));
  EXPECT_FALSE(branchMetadataSaved("main", {"a", "b"}, "other", "main", {"a", "b"}, "text"));
}

TEST_F(HeadCommandsTest, ACommitOfTheOneSavedDraftCreatesOneRevisionAndClearsItsIntent) {
  const HeadCommandTarget head = headWithSavedDraft("commit whole");
  const QString message = QStringLiteral("  Add zone, spaces kept  ");
  const std::vector<HeadCommandMessage> shown = commit(head, message);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Committed") << shown[0].text.toStdString();
  EXPECT_EQ(revisions(head), 1);
  EXPECT_TRUE(
      PersonalWorkingCopyClient::recordedCommitState(head.target, head.projectId, head.branchId).isEmpty());

  // Nothing is left to commit on that branch now.
  const std::vector<HeadCommandMessage> again = commit(head, message);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].title, "Select a saved working copy");
  EXPECT_EQ(revisions(head), 1);
}

// The listing's metadata says the draft holds saved changes: the commit never reads the draft
// whole, and the lease's generation is what catches a draft that moved on after the listing.
TEST_F(HeadCommandsTest, ACommitTakesTheListedDraftWithoutReadingItWhole) {
  FaultProxy proxy(portOf(database.target));
  QString draftId;
  HeadCommandTarget head = headWithSavedDraft("commit listed", &draftId);
  head.target = through(database.target, proxy.url());
  const std::string draftPath = "/zofta/v1/working-copies/" + draftId.toStdString();
  const PersonalWorkingCopyInfo listed = drafts(head).first();

  // A lease reply one generation ahead of the listing: a listed 3 gives "4". The numbers travel as
  // strings, hence the conversion there and back.
  const QJsonObject later{{"token", ZoftaIdentity::newUuidV7()},
                          {"generation", QString::number(listed.generation.toULongLong() + 1)},
                          {"expiresAtMs", "4102444800000"}};
  proxy.setRules(
      {FaultRule::answer("POST", draftPath + "/lease", 200, QJsonDocument(later).toJson().toStdString())});
  const std::vector<HeadCommandMessage> moved = commit(head, "Moved");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].title, "Commit not confirmed");
  EXPECT_EQ(moved[0].text, "Commit requires an unchanged, dirty saved draft and a nonempty message.");
  // The refusal comes between lease and commit, so no commit request may have gone out.
  EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/local-commits"), 0);
  EXPECT_EQ(revisions(head), 0);

  proxy.setRules({});
  const std::vector<HeadCommandMessage> shown = commit(head, "Listed");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Committed") << shown[0].text.toStdString();
  EXPECT_EQ(revisions(head), 1);
  EXPECT_EQ(proxy.seenCount("GET", draftPath), 0);
  EXPECT_EQ(proxy.forwardedCount("POST", "/zofta/v1/local-commits"), 1);
}

TEST_F(HeadCommandsTest, TwoDirtyDraftsOfTheBranchRefuseTheCommit) {
  const HeadCommandTarget head = headWithSavedDraft("commit competing");
  // A second draft on the same branch, also given back, so that the refusal comes from the count
  // and not from a held lease.
  release(leasedDraft(client, head.branchId));
  const std::vector<HeadCommandMessage> shown = commit(head, "Fine");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Multiple modified drafts exist. Resolve the competing drafts before committing.");
  EXPECT_EQ(revisions(head), 0);
}

TEST_F(HeadCommandsTest, ACommitWhoseReplyIsLostEndsInOneRevisionThroughReconciliation) {
  FaultProxy proxy(portOf(database.target));
  HeadCommandTarget head = headWithSavedDraft("commit lost reply");
  head.target = through(database.target, proxy.url());
  // Every reply of the commit lost, its status reads included: the outcome stays unknown.
  proxy.setRules({FaultRule::dropReply("POST", "/zofta/v1/local-commits"),
                  FaultRule::dropReply("GET", "/zofta/v1/local-commits")});
  const std::vector<HeadCommandMessage> first = commit(head, "Lost");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].title, "Commit not confirmed") << first[0].text.toStdString();
  // The client cannot tell a commit that failed from one whose reply was lost, so the intent stays
  // on record as pending. That record is what the next click works from.
  EXPECT_EQ(PersonalWorkingCopyClient::recordedCommitState(head.target, head.projectId, head.branchId),
            "pending");

  proxy.setRules({});
  // The next click reconciles, even with an empty message, and never commits again.
  const std::vector<HeadCommandMessage> second = commit(head, QString());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].title, "Commit recovered") << second[0].text.toStdString();
  EXPECT_EQ(revisions(head), 1);
  EXPECT_TRUE(
      PersonalWorkingCopyClient::recordedCommitState(head.target, head.projectId, head.branchId).isEmpty());
}

TEST_F(HeadCommandsTest, APendingCommitIsProbedOnceInTheBackgroundAndSettled) {
  FaultProxy proxy(portOf(database.target));
  HeadCommandTarget head = headWithSavedDraft("commit probed");
  head.target = through(database.target, proxy.url());
  proxy.setRules({FaultRule::dropReply("POST", "/zofta/v1/local-commits"),
                  FaultRule::dropReply("GET", "/zofta/v1/local-commits")});
  commit(head, "Probed");
  ASSERT_EQ(headCommitRecoveryState(head), "pending");
  proxy.setRules({});

  QSet<QString> keys;
  int probed = 0;
  // The key set remembers which heads were probed. The second call finds its key there and returns
  // false; both callbacks raise the same counter, so a second probe could show up as 2.
  EXPECT_TRUE(startCommitStatusProbe(&page, keys, head, [&] { ++probed; }));
  EXPECT_FALSE(startCommitStatusProbe(&page, keys, head, [&] { ++probed; }));  // selected again
  EXPECT_EQ(probed, 0);  // queued, never run inside the caller
  waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return probed == 1 && page.children().isEmpty();
  });
  // The probe changes the record from pending to succeeded without clearing it; the click below
  // shows the box and empties it.
  EXPECT_EQ(headCommitRecoveryState(head), "succeeded");
  EXPECT_EQ(revisions(head), 1);
  // The settled Commit is acknowledged by the next click, not committed again.
  const std::vector<HeadCommandMessage> shown = commit(head, "Probed");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Commit recovered");
  EXPECT_TRUE(headCommitRecoveryState(head).isEmpty());
  EXPECT_EQ(revisions(head), 1);
}

// The database's disk full for its content packs alone: every write into one is refused with
// ENOSPC while the backend serves the process.
class FullPackDisk final : public zofta::sys::ForwardingBackend {
public:
  // Puts itself in place of the process's backend and keeps the one it replaced for the
  // destructor, so the object's lifetime is the time the disk is full.
  FullPackDisk() : previous_(zofta::sys::installBackend(this)) {}
  ~FullPackDisk() override {
    // Restores what was installed before; if that was the posix backend, nullptr is passed in its
    // place. Nested objects must therefore be destroyed in the reverse order of their creation.
    zofta::sys::installBackend(previous_ == &zofta::sys::posixBackend() ? nullptr : previous_);
  }
  // The installed pointer is the address of this object, and a copy's destructor would put the old
  // backend back too early.
  FullPackDisk(const FullPackDisk&) = delete;
  FullPackDisk& operator=(const FullPackDisk&) = delete;

  int refusals() const { return refusals_.load(); }
  // Fails like the system call does, with -1 and errno. errno is set last because the readlink()
  // in intoPack() may change it. Writes to other files go through to the real backend.
  std::int64_t pwrite(int fd, const void* buffer, std::uint64_t count, std::int64_t offset) override {
    if (intoPack(fd)) {
      ++refusals_;
      errno = ENOSPC;
      return -1;
    }
    return real().pwrite(fd, buffer, count, offset);
  }

private:
  // pwrite() gets no file name, so the name is read from the descriptor's link under /proc, which
  // ties this to Linux. If the link cannot be read the answer is false and the write goes through.
  static bool intoPack(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    // readlink() returns a length and adds no terminating zero, so the string is built from that
    // length. A path longer than the buffer is cut and may not be recognised.
    return length > 0 && std::string(target, static_cast<std::size_t>(length)).ends_with(".pack");
  }

  zofta::sys::Backend* previous_;
  std::atomic<int> refusals_{0};
};

TEST_F(HeadCommandsTest, ACommitRefusedForAFullDiskSaysSoAndTheNextClickCommitsIt) {
  const HeadCommandTarget head = headWithSavedDraft("commit full disk");
  std::vector<HeadCommandMessage> refused;
  {
    const FullPackDisk disk;
    refused = commit(head, "Full");
    EXPECT_GT(disk.refusals(), 0);
  }
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].title, "Commit not confirmed");
  // Said once, with what to do.
  EXPECT_EQ(refused[0].text,
            "The disk that holds the database is full. Free space on it, then try again; "
            "nothing the database confirmed before is lost.");
  EXPECT_EQ(revisions(head), 0);
  EXPECT_EQ(PersonalWorkingCopyClient::recordedCommitState(head.target, head.projectId, head.branchId),
            "pending");

  // Room again: the next click finishes that same commit, with no restart of the database.
  const std::vector<HeadCommandMessage> shown = commit(head, "Full");
  ASSERT_EQ(shown.size(), 1u);
  // "Recovered" instead of "Committed" shows that the click resumed the recorded intent and did
  // not start a second commit.
  EXPECT_EQ(shown[0].title, "Commit recovered") << shown[0].text.toStdString();
  EXPECT_EQ(revisions(head), 1);
  EXPECT_TRUE(
      PersonalWorkingCopyClient::recordedCommitState(head.target, head.projectId, head.branchId).isEmpty());
}

TEST_F(HeadCommandsTest, DiscardThrowsAwayTheOneDraftAndRefusesNoneOrTwo) {
  const HeadCommandTarget head = headWithSavedDraft("discard one");
  EXPECT_TRUE(run([&](HeadCommandHooks hooks) { discardHeadDraft(&page, head, std::move(hooks)); }).empty());
  EXPECT_TRUE(drafts(head).isEmpty());

  const std::vector<HeadCommandMessage> clean =
      run([&](HeadCommandHooks hooks) { discardHeadDraft(&page, head, std::move(hooks)); });
  ASSERT_EQ(clean.size(), 1u);
  EXPECT_EQ(clean[0].title, "HEAD is clean");

  // Two drafts leave no way to tell which one is meant, so the command refuses and both must still
  // be there afterwards.
  release(leasedDraft(client, head.branchId));
  release(leasedDraft(client, head.branchId));
  const std::vector<HeadCommandMessage> two =
      run([&](HeadCommandHooks hooks) { discardHeadDraft(&page, head, std::move(hooks)); });
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].title, "Multiple working copies");
  EXPECT_EQ(drafts(head).size(), 2);
}

TEST_F(HeadCommandsTest, ADraftThatMovedOnBetweenListingAndLeaseIsNotDiscarded) {
  FaultProxy proxy(portOf(database.target));
  HeadCommandTarget head = headWithSavedDraft("discard moved");
  const PersonalWorkingCopyInfo listed = drafts(head).first();
  head.target = through(database.target, proxy.url());
  // The lease answers one generation later than the listing showed.
  const QJsonObject lease{{"token", ZoftaIdentity::newUuidV7()},
                          {"generation", QString::number(listed.generation.toULongLong() + 1)},
                          {"expiresAtMs", "4102444800000"}};
  proxy.setRules({FaultRule::answer("POST", "/zofta/v1/working-copies/" + listed.id.toStdString() + "/lease",
                                    200, QJsonDocument(lease).toJson().toStdString())});
  const std::vector<HeadCommandMessage> shown =
      run([&](HeadCommandHooks hooks) { discardHeadDraft(&page, head, std::move(hooks)); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "HEAD changed");
  // The lease was granted as far as the command knows, so it is given back even though the command
  // stops; a discard request must not follow.
  EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/working-copies/" + listed.id.toStdString() + "/release"), 1);
  EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/working-copies/" + listed.id.toStdString() + "/discard"), 0);
  ASSERT_EQ(drafts(head).size(), 1);
  EXPECT_EQ(drafts(head).first().generation, listed.generation);
}

}  // namespace
}  // namespace velto::app::test
