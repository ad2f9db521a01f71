// The durable Commit intent: its life from pending to acknowledged, the file it keeps, what it
// refuses to store or to believe, exclusion between processes, and what a SIGKILL leaves behind.

#include <velto/app/editing/personal_commit_intent_store.h>
#include <velto/model/uuid.h>

#include "editing_test_support.h"
#include "test_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include <random>
#include <vector>

namespace {

using velto::app::PersonalCommitIntent;
using velto::app::PersonalCommitIntentStore;
using Result = PersonalCommitIntentStore::ReadResult;

// Expected whenever a stored file is readable but its content breaks a rule, whether that is a bad
// digest, a wrong schema or the scope of another branch. The tests compare the whole text.
const QString kCorrupt = QStringLiteral("Corrupt or mismatched durable Commit intent; refusing a new Commit");

// Gives the one spelling the store accepts: version 7, lower case, no braces. The tests below feed
// it upper-case, braced and version 4 ids and expect a refusal.
QString newId() {
  return velto::model::createUuidV7().toString(QUuid::WithoutBraces);
}

// Builds an intent that create accepts as it stands. Each call draws fresh ids, so two samples
// never share a branch or an operation unless a test copies the ids across. The revision stays
// unset because a pending intent may not carry one.
PersonalCommitIntent sampleIntent() {
  PersonalCommitIntent intent;
  intent.repositoryId = newId();
  intent.projectId = newId();
  intent.branchId = newId();
  intent.endpoint = QStringLiteral("http://127.0.0.1:8123/zofta/v1");
  intent.operationId = newId();
  // The operation id appears here as well as in the intent, and the two must agree or create
  // refuses. The message keeps its outer blanks and newline, so comparing bodies after a read
  // shows that the text comes back unaltered.
  intent.body = QJsonObject{
      {"operationId", intent.operationId},
      {"draftId", newId()},
      {"sessionId", newId()},
      {"fencingToken", newId()},
      {"expectedGeneration", "12"},
      {"expectedHead", newId()},
      {"author", QJsonObject{{"id", newId()}, {"name", "engineer"}}},
      {"message", "  Pumps resized \n"},
  };
  intent.state = QStringLiteral("pending");
  return intent;
}

// Tests damage, link or lock the file directly through this path; the matching lock is the same
// path with ".lock" appended.
QString pathOf(const PersonalCommitIntentStore& store, const PersonalCommitIntent& intent) {
  return store.filePath(intent.repositoryId, intent.projectId, intent.branchId);
}

// Uses EXPECT because ASSERT cannot return from a function with a result. Bytes that are not a
// JSON object yield an empty object, which then fails the caller's comparison.
QJsonObject storedObject(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Recomputes the digest independently of the store. QJsonObject keeps its keys sorted, so the
// compact text does not depend on insertion order, and toHex gives lower case.
QString sha256OfCompact(const QJsonObject& object) {
  return QString::fromLatin1(QCryptographicHash::hash(QJsonDocument(object).toJson(QJsonDocument::Compact),
                                                      QCryptographicHash::Sha256)
                                 .toHex());
}

// Replaces the content in place, with no lock and no digest, so a test can plant any bytes. A
// failed ASSERT here ends only this helper, not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Rewrites the stored file; with resign the body digest is made to fit again, as a careless writer
// would leave it.
void rewriteStored(const QString& path, const std::function<void(QJsonObject&)>& change, bool resign) {
  QJsonObject object = storedObject(path);
  change(object);
  // The digest is taken after the change, so it covers the new body. If the change made the body
  // something other than an object, toObject gives an empty one and the digest is that of "{}".
  if (resign) {
    object["bodySha256"] = sha256OfCompact(object.value("body").toObject());
  }
  writeBytes(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// For reads that must succeed. The expectation is not fatal, so after a failed read the test goes
// on with whatever the store left in the result, and the store's error is printed.
PersonalCommitIntent readBack(const PersonalCommitIntentStore& store, const PersonalCommitIntent& intent) {
  PersonalCommitIntent read;
  QString error;
  EXPECT_EQ(store.read(intent.repositoryId, intent.projectId, intent.branchId, read, &error), Result::Present)
      << error.toStdString();
  return read;
}

TEST(PersonalCommitIntentStoreTest, AnIntentGoesFromPendingToResolvedToAcknowledged) {
  QTemporaryDir root;
  const PersonalCommitIntentStore store(root.path());
  const PersonalCommitIntent intent = sampleIntent();
  PersonalCommitIntent read;
  QString error;
  // No file is an ordinary answer, not an error: Absent comes with an empty error text, while
  // Failed comes with a message.
  EXPECT_EQ(store.read(intent.repositoryId, intent.projectId, intent.branchId, read, &error), Result::Absent);
  EXPECT_TRUE(error.isEmpty());
  ASSERT_TRUE(store.create(intent, &error)) << error.toStdString();
  read = readBack(store, intent);
  EXPECT_EQ(read.endpoint, intent.endpoint);
  EXPECT_EQ(read.body, intent.body);
  EXPECT_EQ(read.state, "pending");
  EXPECT_EQ(read.revision, "");

  // The branch stays locked against new Commits in every state until acknowledged.
  PersonalCommitIntent second = sampleIntent();
  // Copying the three scope ids makes the second intent aim at the same file while its operation
  // id stays its own. The refusal therefore depends on the branch, not on a repeated operation.
  second.repositoryId = intent.repositoryId;
  second.projectId = intent.projectId;
  second.branchId = intent.branchId;
  const QString exists = QStringLiteral("A Commit intent already exists for this branch; reconcile it first");
  EXPECT_FALSE(store.create(second, &error));
  EXPECT_EQ(error, exists);
  // A pending intent has no known outcome yet, so acknowledging it must not remove the file.
  EXPECT_FALSE(store.acknowledge(intent, &error));
  EXPECT_EQ(error, "Cannot acknowledge an unresolved Commit intent");

  const QString revision = newId();
  ASSERT_TRUE(store.resolve(intent, "succeeded", revision, "", &error)) << error.toStdString();
  EXPECT_EQ(readBack(store, intent).revision, revision);
  EXPECT_FALSE(store.create(second, &error));
  EXPECT_EQ(error, exists);
  // The same outcome again only rewrites the reason; a different one is refused and changes nothing.
  ASSERT_TRUE(store.resolve(intent, "succeeded", revision, "confirmed by status", &error));
  EXPECT_EQ(readBack(store, intent).reason, "confirmed by status");
  // Snapshot of the whole stored object, so that the two refused outcomes below can be shown to
  // alter no member, not even the reason.
  const QJsonObject stored = storedObject(pathOf(store, intent));
  EXPECT_FALSE(store.resolve(intent, "rejected", "", "conflict", &error));
  EXPECT_EQ(error, "Conflicting terminal Commit outcome");
  // The state matches but the revision is a new one. An outcome is the pair of state and revision,
  // so this conflicts just as "rejected" does.
  EXPECT_FALSE(store.resolve(intent, "succeeded", newId(), "", &error));
  EXPECT_EQ(error, "Conflicting terminal Commit outcome");
  EXPECT_EQ(storedObject(pathOf(store, intent)), stored);

  EXPECT_FALSE(store.acknowledge(second, &error));  // another operation
  EXPECT_EQ(error, "Cannot acknowledge an unresolved Commit intent");
  ASSERT_TRUE(store.acknowledge(intent, &error)) << error.toStdString();
  // Acknowledging deletes the file, and that deletion is what frees the branch: the second intent,
  // refused twice above, is accepted a few lines further on.
  EXPECT_FALSE(QFileInfo::exists(pathOf(store, intent)));
  EXPECT_EQ(store.read(intent.repositoryId, intent.projectId, intent.branchId, read, &error), Result::Absent);
  EXPECT_TRUE(store.create(second, &error)) << error.toStdString();
}

TEST(PersonalCommitIntentStoreTest, ARejectedIntentKeepsItsReasonAndAnyRevision) {
  QTemporaryDir root;
  const PersonalCommitIntentStore store(root.path());
  const PersonalCommitIntent intent = sampleIntent();
  QString error;
  ASSERT_TRUE(store.create(intent, &error));
  // For "rejected" the revision is stored as given. Only "succeeded" demands a UUIDv7, as the
  // resolve cases further down show.
  ASSERT_TRUE(store.resolve(intent, "rejected", "not-a-revision", "stale fencing token (conflict)", &error));
  const PersonalCommitIntent read = readBack(store, intent);
  EXPECT_EQ(read.state, "rejected");
  EXPECT_EQ(read.revision, "not-a-revision");
  EXPECT_EQ(read.reason, "stale fencing token (conflict)");
  EXPECT_TRUE(store.acknowledge(intent, &error));
}

TEST(PersonalCommitIntentStoreTest, TheFileIsCompactSortedJsonWithTheBodyDigest) {
  QTemporaryDir root;
  const PersonalCommitIntentStore store(root.path());
  const PersonalCommitIntent intent = sampleIntent();
  ASSERT_TRUE(store.create(intent));
  const QString path = pathOf(store, intent);
  // One directory per repository, then one file per project and branch, joined by an underscore.
  // Changing this layout would make intents already on disk look absent.
  EXPECT_EQ(path, root.path() + "/" + intent.repositoryId + "/" + intent.projectId + "_" + intent.branchId +
                      ".json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QJsonObject object = QJsonDocument::fromJson(bytes).object();
  // Parsing the bytes and writing them out again must give the same bytes. Extra whitespace or
  // unsorted keys in the file would break the equality.
  EXPECT_EQ(bytes, QJsonDocument(object).toJson(QJsonDocument::Compact));
  // The list is exact, so a member added to the format fails here. "reason" and "revision" are
  // present even while the intent is pending and both are empty.
  EXPECT_EQ(object.keys(),
            (QStringList{"body", "bodySha256", "branchId", "endpoint", "operationId", "projectId", "reason",
                         "repositoryId", "revision", "schema", "state"}));
  EXPECT_EQ(object.value("schema").toInteger(), 1);
  EXPECT_EQ(object.value("bodySha256").toString(), sha256OfCompact(intent.body));
  EXPECT_EQ(object.value("body").toObject(), intent.body);
  // The lock file lasts only as long as the change; nothing is left beside the intent after create
  // returns.
  EXPECT_FALSE(QFileInfo::exists(path + ".lock"));

  // Members it does not know are left alone when reading.
  rewriteStored(
      path, [](QJsonObject& o) { o["comment"] = "added by hand"; }, false);
  // The added member lies outside the body, so the old digest still fits without signing again.
  EXPECT_EQ(readBack(store, intent).operationId, intent.operationId);
}

TEST(PersonalCommitIntentStoreTest, CreateRefusesWhatCouldNotBeReconciled) {
  using Change = std::function<void(PersonalCommitIntent&)>;
  // Each row holds a name, one change to a valid sample, and whether create should accept the
  // result. Only the first row is accepted: expectedHead may be null for a branch without a head,
  // but the key itself must be there, as the later row that removes it shows.
  const std::vector<std::tuple<const char*, Change, bool>> cases = {
      {"expectedHead null, an unborn branch", [](auto& i) { i.body["expectedHead"] = QJsonValue::Null; },
       true},
      {"upper-case project id", [](auto& i) { i.projectId = i.projectId.toUpper(); }, false},
      {"version 4 branch id",
       [](auto& i) { i.branchId = QUuid::createUuid().toString(QUuid::WithoutBraces); }, false},
      {"empty endpoint", [](auto& i) { i.endpoint.clear(); }, false},
      {"operation id not the body's", [](auto& i) { i.operationId = newId(); }, false},
      {"body without draftId", [](auto& i) { i.body.remove("draftId"); }, false},
      {"sessionId braced", [](auto& i) { i.body["sessionId"] = "{" + newId() + "}"; }, false},
      {"fencingToken a number", [](auto& i) { i.body["fencingToken"] = 7; }, false},
      {"author a string", [](auto& i) { i.body["author"] = newId(); }, false},
      {"author id missing",
       [](auto& i) {
         i.body["author"] = QJsonObject{{"name", "x"}};
       },
       false},
      {"expectedGeneration empty", [](auto& i) { i.body["expectedGeneration"] = ""; }, false},
      {"expectedGeneration a number", [](auto& i) { i.body["expectedGeneration"] = 12; }, false},
      {"expectedHead missing", [](auto& i) { i.body.remove("expectedHead"); }, false},
      {"expectedHead not a UUIDv7", [](auto& i) { i.body["expectedHead"] = "head"; }, false},
      {"state succeeded", [](auto& i) { i.state = "succeeded"; }, false},
      {"pending with a revision", [](auto& i) { i.revision = newId(); }, false},
  };
  QTemporaryDir root;
  const PersonalCommitIntentStore store(root.path());
  for (const auto& [name, change, accepted] : cases) {
    SCOPED_TRACE(name);
    // A fresh sample for each row gives it a branch of its own, so the accepted row cannot cause
    // an "already exists" refusal in the rows after it.
    PersonalCommitIntent intent = sampleIntent();
    change(intent);
    QString error;
    EXPECT_EQ(store.create(intent, &error), accepted);
    if (accepted) {
      EXPECT_EQ(readBack(store, intent).body, intent.body);
    } else {
      EXPECT_EQ(error, "Invalid initial Commit intent");
      // A refusal must come before anything is written. A file left here would block the branch
      // with an intent that no one could reconcile.
      EXPECT_FALSE(QFileInfo::exists(pathOf(store, intent)));
    }
  }
  QString error;
  // An empty root is reported as an invalid intent, the same message as for bad ids, and not as a
  // directory that could not be created.
  EXPECT_FALSE(PersonalCommitIntentStore(QString()).create(sampleIntent(), &error));
  EXPECT_EQ(error, "Invalid initial Commit intent");

  // A root that is a file cannot hold directories.
  const QString blocked = root.filePath("plain-file");
  writeBytes(blocked, "x");
  EXPECT_FALSE(PersonalCommitIntentStore(blocked).create(sampleIntent(), &error));
  EXPECT_EQ(error, "Cannot create Commit intent directory");
}

// Each row creates a valid intent, damages its file in one way, then checks read, create, resolve
// and acknowledge against it. The branch must stay blocked, because a file that cannot be believed
// may still stand for a Commit that was sent.
TEST(PersonalCommitIntentStoreTest, ADamagedOrForeignFileFailsEveryReadAndBlocksTheBranch) {
  using Damage = std::function<void(const QString& path, const PersonalCommitIntent& intent)>;
  // Signing again is the default, so that the digest fits and the refusal has to come from the
  // rule the row is named for. Rows about the digest itself pass false.
  const auto edit = [](std::function<void(QJsonObject&)> change, bool resign = true) -> Damage {
    return [change, resign](const QString& path, const PersonalCommitIntent&) {
      rewriteStored(path, change, resign);
    };
  };
  // Expected when the file is refused for what it is, by its size or its kind. Content that can be
  // read but not believed gives kCorrupt instead.
  const QString unsafe = QStringLiteral("Cannot safely read stored Commit intent");
  const std::vector<std::tuple<const char*, Damage, QString>> cases = {
      {"body changed, digest not",
       edit(
           [](QJsonObject& o) {
             // toObject returns a copy, so the edited body has to be put back into the outer
             // object to take effect.
             QJsonObject body = o["body"].toObject();
             body["message"] = "changed";
             o["body"] = body;
           },
           false),
       kCorrupt},
      {"digest in upper case",
       edit([](QJsonObject& o) { o["bodySha256"] = o["bodySha256"].toString().toUpper(); }, false), kCorrupt},
      {"body changed and re-signed", edit([](QJsonObject& o) {
         // The digest is made to fit this shortened body, so a matching digest alone is not
         // enough: the body's members are checked on reading as well as in create.
         QJsonObject body = o["body"].toObject();
         body.remove("expectedHead");
         o["body"] = body;
       }),
       kCorrupt},
      {"schema 2", edit([](QJsonObject& o) { o["schema"] = 2; }), kCorrupt},
      {"schema missing", edit([](QJsonObject& o) { o.remove("schema"); }), kCorrupt},
      {"schema as text", edit([](QJsonObject& o) { o["schema"] = "1"; }), kCorrupt},
      {"body not an object", edit([](QJsonObject& o) { o["body"] = "{}"; }), kCorrupt},
      {"state unknown", edit([](QJsonObject& o) { o["state"] = "done"; }), kCorrupt},
      {"pending with a revision", edit([](QJsonObject& o) { o["revision"] = newId(); }), kCorrupt},
      {"succeeded without a revision", edit([](QJsonObject& o) { o["state"] = "succeeded"; }), kCorrupt},
      {"endpoint null", edit([](QJsonObject& o) { o["endpoint"] = QJsonValue::Null; }), kCorrupt},
      {"operation id not the body's", edit([](QJsonObject& o) { o["operationId"] = newId(); }), kCorrupt},
      {"another branch's intent under this name",
       [](const QString& path, const PersonalCommitIntent& intent) {
         // The foreign file is valid in every respect and shares the repository and project; only
         // its branch differs. It is refused because the scope stored inside must equal the scope
         // asked for, whatever the file is called.
         QTemporaryDir other;
         PersonalCommitIntent foreign = sampleIntent();
         foreign.repositoryId = intent.repositoryId;
         foreign.projectId = intent.projectId;
         const PersonalCommitIntentStore otherStore(other.path());
         ASSERT_TRUE(otherStore.create(foreign));
         // QFile::copy does not overwrite an existing file, so the original has to go first.
         QFile::remove(path);
         ASSERT_TRUE(QFile::copy(pathOf(otherStore, foreign), path));
       },
       kCorrupt},
      {"not JSON",
       [](const QString& path, const PersonalCommitIntent&) { writeBytes(path, "{\"schema\":1,"); },
       kCorrupt},
      {"a JSON array", [](const QString& path, const PersonalCommitIntent&) { writeBytes(path, "[]"); },
       kCorrupt},
      {"torn to nothing", [](const QString& path, const PersonalCommitIntent&) { writeBytes(path, ""); },
       kCorrupt},
      {"above 1 MiB",
       [](const QString& path, const PersonalCommitIntent&) {
         // One byte over the limit. Blanks are not valid JSON either, yet the expected message is
         // the one for size, so the size is judged before the content is parsed.
         writeBytes(path, QByteArray(PersonalCommitIntentStore::kMaximumFileBytes + 1, ' '));
       },
       unsafe},
      {"a symbolic link to a valid intent",
       [](const QString& path, const PersonalCommitIntent&) {
         // The target keeps a valid intent for this very branch, so the link itself is the only
         // ground for refusal.
         ASSERT_TRUE(QFile::rename(path, path + ".real"));
         ASSERT_TRUE(QFile::link(path + ".real", path));
       },
       unsafe},
      {"a directory",
       [](const QString& path, const PersonalCommitIntent&) {
         // The name must be free before a directory can take it.
         QFile::remove(path);
         ASSERT_TRUE(QDir().mkpath(path));
       },
       unsafe},
  };
  QTemporaryDir root;
  const PersonalCommitIntentStore store(root.path());
  for (const auto& [name, damage, expected] : cases) {
    SCOPED_TRACE(name);
    // New ids in each row, since the damaged files of earlier rows stay in the shared root.
    const PersonalCommitIntent intent = sampleIntent();
    QString error;
    ASSERT_TRUE(store.create(intent, &error)) << error.toStdString();
    damage(pathOf(store, intent), intent);
    PersonalCommitIntent read;
    EXPECT_EQ(store.read(intent.repositoryId, intent.projectId, intent.branchId, read, &error),
              Result::Failed);
    EXPECT_EQ(error, expected);
    // Nothing the store does repairs, replaces or removes it.
    EXPECT_FALSE(store.create(intent, &error));
    // create reports an existing intent even when the file cannot be read. Taking a damaged file
    // for a free branch would allow a second Commit beside an unresolved one.
    EXPECT_EQ(error, "A Commit intent already exists for this branch; reconcile it first");
    EXPECT_FALSE(store.resolve(intent, "succeeded", newId(), "", &error));
    EXPECT_EQ(error, "Stored Commit operation changed during reconciliation");
    EXPECT_FALSE(store.acknowledge(intent, &error));
    EXPECT_EQ(error, "Cannot acknowledge an unresolved Commit intent");
    // Reading again must still fail. Absent would mean that one of the three calls removed the
    // file, Present that one of them replaced it.
    EXPECT_EQ(store.read(intent.repositoryId, intent.projectId, intent.branchId, read, &error),
              Result::Failed);
  }
}

TEST(PersonalCommitIntentStoreTest, ReadsOnlyCanonicalScopesAndTakesADanglingLinkForNone) {
  QTemporaryDir root;
  const PersonalCommitIntentStore store(root.path());
  const PersonalCommitIntent intent = sampleIntent();
  PersonalCommitIntent read;
  QString error;
  const QString scope = QStringLiteral("Invalid Commit intent directory or UUIDv7 scope");
  // Upper case, a parent directory step and an empty id, one in each position of the scope. All
  // are refused by the form of the id, before the question of whether a file exists.
  for (const auto& [repository, project, branch] : std::vector<std::tuple<QString, QString, QString>>{
           {intent.repositoryId.toUpper(), intent.projectId, intent.branchId},
           {intent.repositoryId, "..", intent.branchId},
           {intent.repositoryId, intent.projectId, ""}}) {
    EXPECT_EQ(store.read(repository, project, branch, read, &error), Result::Failed);
    EXPECT_EQ(error, scope);
  }
  EXPECT_EQ(PersonalCommitIntentStore(QString()).read(intent.repositoryId, intent.projectId, intent.branchId,
                                                      read, &error),
            Result::Failed);
  EXPECT_EQ(error, scope);

  // No intent was created in this test, so the repository directory has to be made by hand before
  // the link can be placed in it.
  ASSERT_TRUE(QDir().mkpath(root.filePath(intent.repositoryId)));
  // The target does not exist. A link to an existing file fails the read, as the damage cases
  // show, whereas this one reads as Absent.
  ASSERT_TRUE(QFile::link(root.filePath("nowhere"), pathOf(store, intent)));
  EXPECT_EQ(store.read(intent.repositoryId, intent.projectId, intent.branchId, read, &error), Result::Absent);
  EXPECT_TRUE(error.isEmpty());
  // Yet nothing is written through the link.
  EXPECT_FALSE(store.create(intent, &error));
  // Opening the link for writing would create its target, so the target's absence shows that
  // create did not go through it.
  EXPECT_FALSE(QFileInfo::exists(root.filePath("nowhere")));
}

TEST(PersonalCommitIntentStoreTest, ResolveRefusesOtherOutcomesOperationsAndBodies) {
  QTemporaryDir root;
  const PersonalCommitIntentStore store(root.path());
  const PersonalCommitIntent intent = sampleIntent();
  ASSERT_TRUE(store.create(intent));
  // Copies the stored intent and alters one body member, keeping the operation id. A matching id
  // is thus not enough for resolve; the whole body must be equal.
  const auto withBody = [&](const char* key, const QJsonValue& value) {
    PersonalCommitIntent changed = intent;
    changed.body[key] = value;
    return changed;
  };
  PersonalCommitIntent otherOperation = intent;
  otherOperation.operationId = newId();
  PersonalCommitIntent otherBranch = intent;
  otherBranch.branchId = newId();
  PersonalCommitIntent escaping = intent;
  // Joined below the repository directory, the first ".." leads back to the root and the second to
  // the root's parent, so the file would be called "elsewhere_" plus the branch id, next to the
  // root.
  escaping.projectId = "../../elsewhere";
  const QString changed = QStringLiteral("Stored Commit operation changed during reconciliation");
  // Each row holds a name, the intent passed in, the state, the revision and the expected error.
  // The first four fail on the outcome itself although the intent matches; the others carry a
  // valid outcome but do not match a stored intent.
  const std::vector<std::tuple<const char*, PersonalCommitIntent, QString, QString, QString>> cases = {
      {"pending is not terminal", intent, "pending", "",
       "Cannot resolve Commit intent without a terminal state"},
      {"empty state", intent, "", "", "Cannot resolve Commit intent without a terminal state"},
      {"succeeded without revision", intent, "succeeded", "", "Commit response has invalid revision UUIDv7"},
      {"succeeded with upper-case revision", intent, "succeeded", newId().toUpper(),
       "Commit response has invalid revision UUIDv7"},
      {"another operation", otherOperation, "succeeded", newId(), changed},
      {"one body member differs", withBody("message", "other"), "succeeded", newId(), changed},
      {"a body member added", withBody("extra", true), "rejected", "", changed},
      {"no stored intent", otherBranch, "succeeded", newId(), changed},
      {"a scope outside the root", escaping, "succeeded", newId(), changed},
  };
  for (const auto& [name, caller, state, revision, expected] : cases) {
    SCOPED_TRACE(name);
    QString error;
    EXPECT_FALSE(store.resolve(caller, state, revision, "", &error));
    EXPECT_EQ(error, expected);
    // Checked after every row, so each case starts from the same pending intent and no refused
    // call has slipped a change in.
    EXPECT_EQ(readBack(store, intent).state, "pending");
  }
  EXPECT_FALSE(QFileInfo::exists(root.filePath("elsewhere")));
  // Looks for a lock file beside the root: the scope must be refused before a lock is taken, or
  // the attempt alone would leave a trace outside the root.
  EXPECT_FALSE(QFileInfo::exists(
      QFileInfo(root.path()).dir().filePath("elsewhere_" + intent.branchId + ".json.lock")));
}

TEST(PersonalCommitIntentStoreTest, AnotherProcessHoldingTheLockBlocksEveryChangeUntilItDies) {
  QTemporaryDir root;
  // Not const, unlike in the other tests, because the lock attempt is replaced further down.
  PersonalCommitIntentStore store(root.path());
  const PersonalCommitIntent intent = sampleIntent();
  ASSERT_TRUE(store.create(intent));
  PersonalCommitIntent second = intent;
  // Same repository and project, another branch. create needs a free branch while resolve and
  // acknowledge need a stored intent, so the child has to hold two locks.
  second.branchId = newId();
  const QString secondPath = pathOf(store, second);
  const velto::test::ReportingChild holder = velto::test::forkReportingChild([&](int fd) {
    QLockFile first(pathOf(store, intent) + ".lock");
    QLockFile other(secondPath + ".lock");
    // Reports only when both locks are held. The pause that follows keeps the lock objects alive,
    // since their destructors would release the locks.
    if (first.tryLock(0) && other.tryLock(0)) {
      (void)!::write(fd, "L", 1);
    }
    ::pause();
  });
  char locked = 0;
  // Blocks until the child has reported, so no call below can run before the locks are taken. If
  // the child ended early, read would return 0 and the test would stop here.
  ASSERT_EQ(::read(holder.reports, &locked, 1), 1);
  const QString busy = QStringLiteral("Another GUI process is updating this Commit intent");
  const std::vector<std::pair<const char*, std::function<bool(QString*)>>> calls = {
      {"create", [&](QString* e) { return store.create(second, e); }},
      {"resolve", [&](QString* e) { return store.resolve(intent, "succeeded", newId(), "", e); }},
      {"acknowledge", [&](QString* e) { return store.acknowledge(intent, e); }},
  };
  // Each change waits the lock's whole wait before it gives up: the wait is asked for, and the
  // lock then tried once.
  std::vector<int> waits;
  // Stands in for the real attempt: it records the wait asked for and tries the lock without
  // waiting, so the three refusals take almost no time.
  store.setLockAttemptForTesting([&waits](QLockFile& lock, int waitMs) {
    waits.push_back(waitMs);
    return lock.tryLock(0);
  });
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    waits.clear();
    QString error;
    EXPECT_FALSE(call(&error));
    EXPECT_EQ(error, busy);
    // A vector of exactly one element: each call asks for the full wait once. A retry loop or a
    // shorter wait would fail here.
    EXPECT_EQ(waits, std::vector<int>{PersonalCommitIntentStore::kLockWaitMilliseconds});
  }
  store.setLockAttemptForTesting({});
  // The child still holds its lock at this point, so this also shows that reading does not need
  // it.
  EXPECT_EQ(readBack(store, intent).state, "pending");
  EXPECT_FALSE(QFileInfo::exists(secondPath));

  // The dead process's locks are stale at once and taken over.
  ::kill(holder.pid, SIGKILL);
  ::waitpid(holder.pid, nullptr, 0);
  ::close(holder.reports);
  // The child had to be reaped before these calls, because a killed process that has not been
  // waited for still answers to its process id and its locks would look owned.
  QString error;
  EXPECT_TRUE(store.create(second, &error)) << error.toStdString();
  EXPECT_TRUE(store.resolve(intent, "succeeded", newId(), "", &error)) << error.toStdString();
  EXPECT_TRUE(store.acknowledge(intent, &error)) << error.toStdString();
}

// A child creates, resolves and acknowledges intents for one branch in turn, reporting each call
// that returned success, until it is killed at a random moment. The file then holds the state after
// the last reported call or after the call in flight, whole; never a torn or a damaged one.
TEST(PersonalCommitIntentStoreTest, AKilledWriterLeavesTheOldOrTheNewWholeIntent) {
  const int rounds = velto::test::testRounds(40);
  // A fixed seed repeats the same body sizes and delays on each run; where the kill lands still
  // depends on scheduling.
  std::mt19937 random(3607u);
  QTemporaryDir root;
  const PersonalCommitIntentStore store(root.path());
  const PersonalCommitIntent first = sampleIntent();
  QList<PersonalCommitIntent> intents;
  QList<QString> revisions;
  // All the intents are built before the fork, so parent and child hold the same ids, bodies and
  // revisions and the parent can tell which one it finds on disk. They share one branch and
  // therefore one file.
  for (int i = 0; i < 300; ++i) {
    PersonalCommitIntent intent = sampleIntent();
    intent.repositoryId = first.repositoryId;
    intent.projectId = first.projectId;
    intent.branchId = first.branchId;
    // Up to 199,999 characters, so writes differ in length and a kill can fall inside one, while
    // the file stays below the size limit.
    intent.body["message"] = QString(int(random() % 200000), QLatin1Char('m'));
    intents.append(intent);
    revisions.append(newId());
  }
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const velto::test::ReportingChild writer = velto::test::forkReportingChild([&](int fd) {
      (void)!::write(fd, "O", 1);
      // Each call reports one letter after it returns, upper case for success and lower case for
      // failure. A kill between a call and its letter leaves a change on disk that was not
      // reported.
      for (int i = 0; i < intents.size(); ++i) {
        (void)!::write(fd, store.create(intents.at(i)) ? "C" : "c", 1);
        (void)!::write(fd, store.resolve(intents.at(i), "succeeded", revisions.at(i), "") ? "R" : "r", 1);
        (void)!::write(fd, store.acknowledge(intents.at(i)) ? "A" : "a", 1);
      }
    });
    char started = 0;
    // Takes the opening letter off the pipe, so the random delay starts once the child is running
    // and the letter is not counted among the completed calls.
    ASSERT_EQ(::read(writer.reports, &started, 1), 1);
    ::usleep(useconds_t(random() % 40000));
    ::kill(writer.pid, SIGKILL);
    ::waitpid(writer.pid, nullptr, 0);
    const QByteArray reports = velto::test::readReports(writer.reports);
    // A child killed while writing its lock file leaves one without an owner, which turns stale
    // only with age (30 s); the child is gone, so its lock goes too.
    QFile::remove(store.filePath(first.repositoryId, first.projectId, first.branchId) + ".lock");
    ASSERT_EQ(reports, reports.toUpper()) << "a call failed in the child";
    // Calls completed: 3 per intent, in order; the state after k of them, or after k + 1.
    const int done = int(reports.size());
    // Turns a number of completed calls into the intent's index and state, with -1 for no file.
    // With letters C, R, A, C, four calls are done: 4 / 3 is 1 and 4 % 3 is 1, so intent 1 is
    // pending. Five calls would make it succeeded, and six would leave no file.
    const auto stateAfter = [&](int calls) -> std::pair<int, QString> {
      if (calls % 3 == 0) {
        return {-1, QString()};
      }
      return {calls / 3, calls % 3 == 1 ? QStringLiteral("pending") : QStringLiteral("succeeded")};
    };
    PersonalCommitIntent read;
    QString error;
    const Result result = store.read(first.repositoryId, first.projectId, first.branchId, read, &error);
    ASSERT_NE(result, Result::Failed) << error.toStdString();
    // Starts as the same pair that stateAfter gives for no file, so an Absent result compares
    // without a special case.
    std::pair<int, QString> found{-1, QString()};
    if (result == Result::Present) {
      // The operation id is unique to each intent, so it tells which of them the file holds; the
      // body and revision are then compared with that one.
      const auto index = std::find_if(intents.begin(), intents.end(), [&](const PersonalCommitIntent& i) {
        return i.operationId == read.operationId;
      });
      ASSERT_NE(index, intents.end());
      found = {int(index - intents.begin()), read.state};
      EXPECT_EQ(read.body, index->body);
      if (read.state == "succeeded") {
        EXPECT_EQ(read.revision, revisions.at(found.first));
      }
    }
    EXPECT_TRUE(found == stateAfter(done) || found == stateAfter(done + 1))
        << "after " << done << " calls found " << found.first << " " << found.second.toStdString();
    // Leave the branch free for the next round.
    if (found.second == "pending") {
      // A pending intent cannot be acknowledged, so it is given an outcome first. "rejected" fits
      // because it needs no revision.
      ASSERT_TRUE(store.resolve(intents.at(found.first), "rejected", "", "abandoned", &error))
          << error.toStdString();
    }
    if (found.first >= 0) {
      // The next child begins by creating intent 0 on this branch. If the file stayed, that call
      // would fail and report a lower-case letter, which the check above refuses.
      ASSERT_TRUE(store.acknowledge(intents.at(found.first), &error)) << error.toStdString();
    }
  }
}

}  // namespace
