/*
 * Keeps at most one Commit intent per branch in a JSON file, so that an operation and its exact
 * body outlast the process. An intent is created as pending, resolved to succeeded or rejected,
 * and then acknowledged, which deletes the file and lets the branch take another. These mutating
 * calls hold a lock file beside the intent, and the later two read the stored record again and go
 * on only if it belongs to the same operation. Reading takes no lock and relies on the file being
 * replaced atomically.
 */
#include <velto/app/editing/personal_commit_intent_store.h>

#include "editing_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>

namespace velto::app {

namespace {

using editing_detail::isCanonicalUuidV7Text;
using editing_detail::sha256Hex;
using CommitStore = PersonalCommitIntentStore;

// These texts are stored in the files; isValid() refuses any other, so changing one makes existing
// intents unreadable.
const QString kCommitPending = QStringLiteral("pending");
const QString kCommitSucceeded = QStringLiteral("succeeded");
const QString kCommitRejected = QStringLiteral("rejected");

// Returns false in every case, so that a caller can report and fail in one return statement; with
// a null `error` the message is dropped.
bool failCommitIntent(QString* error, const QString& message) {
  if (error) {
    *error = message;
  }
  return false;
}

// QJsonObject keeps its keys sorted, so equal objects give equal bytes. The body hash depends on
// this: it is computed before writing and again from the parsed body.
QByteArray commitIntentJson(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool isUuidV7Member(const QJsonValue& value) {
  return value.isString() && isCanonicalUuidV7Text(value.toString());
}

// The members of the Commit request the store relies on; every other member is kept as it is.
bool validCommitBody(const QJsonObject& body, const QString& operationId) {
  // A missing member reads as undefined, which is not a string, so absence fails just like a
  // malformed id.
  for (const char* key : {"draftId", "sessionId", "fencingToken"}) {
    if (!isUuidV7Member(body.value(QLatin1String(key)))) {
      return false;
    }
  }
  const QJsonValue author = body.value(QLatin1String("author"));
  const QJsonValue generation = body.value(QLatin1String("expectedGeneration"));
  // May be null but not missing: a missing member reads as undefined, for which isNull() is false.
  const QJsonValue head = body.value(QLatin1String("expectedHead"));
  // Must equal the intent's own id, so that the record and the body it carries cannot name
  // different operations.
  const QJsonValue operation = body.value(QLatin1String("operationId"));
  return author.isObject() && isUuidV7Member(author.toObject().value(QLatin1String("id"))) &&
         generation.isString() && !generation.toString().isEmpty() &&
         (head.isNull() || isUuidV7Member(head)) && operation.isString() &&
         operation.toString() == operationId;
}

// The three texts become parts of the file path, so the store's methods check them before building
// a path from them.
bool validCommitScope(const QString& repositoryId, const QString& projectId, const QString& branchId) {
  return isCanonicalUuidV7Text(repositoryId) && isCanonicalUuidV7Text(projectId) &&
         isCanonicalUuidV7Text(branchId);
}

// A Commit whose intent found no room on this computer's disk: nothing was sent.
QString diskFullIntentText() {
  return QCoreApplication::translate("PersonalCommitIntentStore",
                                     "the disk of this computer is full. Free some space on it, then commit "
                                     "again; the draft is kept");
}

// What a Commit intent that could not be made says: a full disk as such, else `otherwise`.
QString intentFailureText(const QString& path, int error, const char* otherwise) {
  // `error` is an errno value, or 0 where no call has set one. `otherwise` reaches translate() as
  // a variable, so callers mark the literal with QT_TRANSLATE_NOOP for the translation tools to
  // find it.
  return editing_detail::failedForWantOfRoom(path, error)
             ? diskFullIntentText()
             : QCoreApplication::translate("PersonalCommitIntentStore", otherwise);
}

// Holds the lock file beside one intent for the length of one mutating call.
class CommitIntentLock {
public:
  explicit CommitIntentLock(const QString& intentPath) : lock_(intentPath + QLatin1String(".lock")) {
    // Set before any attempt, since QLockFile consults the stale time while it tries to lock.
    lock_.setStaleLockTime(CommitStore::kLockStaleMilliseconds);
  }

  // On failure the error says why: another process holds the lock, or the lock cannot be made at
  // all, which the caller words as its own failure.
  bool acquire(QString* error, const QString& unavailable, const CommitStore::LockAttempt& attempt) {
    // A supplied attempt replaces tryLock() with the same wait. Failure is still judged by
    // lock_.error(), so an attempt that leaves the lock untouched ends with the `unavailable`
    // text.
    if (attempt ? attempt(lock_, CommitStore::kLockWaitMilliseconds)
                : lock_.tryLock(CommitStore::kLockWaitMilliseconds)) {
      return true;
    }
    return failCommitIntent(
        error, lock_.error() == QLockFile::LockFailedError
                   ? QCoreApplication::translate("PersonalCommitIntentStore",
                                                 "Another GUI process is updating this Commit intent")
                   : unavailable);
  }

private:
  // QLockFile unlocks in its destructor, so the lock lasts until the holder leaves scope, after
  // the call's last write or removal.
  QLockFile lock_;
};

// The hash covers only the compact JSON of the body; the other members are checked by value when
// the file is decoded.
QByteArray encodeCommitIntent(const PersonalCommitIntent& intent) {
  return commitIntentJson(QJsonObject{
      {QStringLiteral("schema"), 1},
      {QStringLiteral("repositoryId"), intent.repositoryId},
      {QStringLiteral("projectId"), intent.projectId},
      {QStringLiteral("branchId"), intent.branchId},
      {QStringLiteral("endpoint"), intent.endpoint},
      {QStringLiteral("operationId"), intent.operationId},
      {QStringLiteral("body"), intent.body},
      {QStringLiteral("bodySha256"), sha256Hex(commitIntentJson(intent.body))},
      {QStringLiteral("state"), intent.state},
      {QStringLiteral("revision"), intent.revision},
      {QStringLiteral("reason"), intent.reason},
  });
}

// Atomic replacement, then a flush of the directory so that the rename itself is durable.
bool writeCommitIntent(const QString& path, const PersonalCommitIntent& intent, QString* error) {
  if (editing_detail::writeFileDurably(path, encodeCommitIntent(intent)) !=
      editing_detail::DurableWrite::Written) {
    // errno is picked up straight after the failed write, before another call can overwrite it.
    return failCommitIntent(
        error, intentFailureText(
                   path, errno,
                   QT_TRANSLATE_NOOP("PersonalCommitIntentStore", "Cannot persist durable Commit intent")));
  }
  return true;
}

// Fills `intent` before checking it, so after a false return it may hold unverified values that
// the caller must not use.
bool decodeCommitIntent(const QByteArray& bytes, const QString& repositoryId, const QString& projectId,
                        const QString& branchId, PersonalCommitIntent& intent) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    return false;
  }
  const QJsonObject object = document.object();
  // A missing or non-numeric schema becomes 0 and is refused along with other versions.
  if (object.value(QLatin1String("schema")).toInteger(0) != 1 ||
      !object.value(QLatin1String("body")).isObject()) {
    return false;
  }
  // A missing or non-string member becomes an empty text. For the endpoint or an id that fails
  // isValid(), whereas an empty reason is accepted.
  const auto text = [&](const char* key) { return object.value(QLatin1String(key)).toString(); };
  intent.repositoryId = text("repositoryId");
  intent.projectId = text("projectId");
  intent.branchId = text("branchId");
  intent.endpoint = text("endpoint");
  intent.operationId = text("operationId");
  intent.body = object.value(QLatin1String("body")).toObject();
  intent.state = text("state");
  intent.revision = text("revision");
  intent.reason = text("reason");
  if (!intent.isValid() || text("bodySha256") != sha256Hex(commitIntentJson(intent.body))) {
    return false;
  }
  // The revision has to fit the state: succeeded needs a UUIDv7, pending must have none, and
  // rejected may carry either.
  if ((intent.state == kCommitSucceeded && !isCanonicalUuidV7Text(intent.revision)) ||
      (intent.state == kCommitPending && !intent.revision.isEmpty())) {
    return false;
  }
  // Catches a well-formed file lying at the wrong path, such as one copied from another branch.
  return intent.repositoryId == repositoryId && intent.projectId == projectId && intent.branchId == branchId;
}

// Reads the stored intent of the caller's intent's branch, when it is the caller's operation.
bool readOwnCommitIntent(const CommitStore& store, const PersonalCommitIntent& own,
                         PersonalCommitIntent& stored) {
  // Absent, Failed and a foreign operation all become false. The detailed read error is dropped,
  // and the caller reports its own.
  return store.read(own.repositoryId, own.projectId, own.branchId, stored) ==
             CommitStore::ReadResult::Present &&
         stored.operationId == own.operationId;
}

}  // namespace

// Does not check the revision against the state; create() and decodeCommitIntent() do that
// themselves.
bool PersonalCommitIntent::isValid() const {
  return validCommitScope(repositoryId, projectId, branchId) && !endpoint.isEmpty() &&
         isCanonicalUuidV7Text(operationId) && validCommitBody(body, operationId) &&
         (state == kCommitPending || state == kCommitSucceeded || state == kCommitRejected);
}

QString PersonalCommitIntentStore::defaultRoot() {
  const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // Without a writable location the root is empty, and a store with an empty root refuses to
  // create, read, resolve or acknowledge.
  return location.isEmpty() ? QString() : QDir(location).filePath(QStringLiteral("personal-commit-intents"));
}

QString PersonalCommitIntentStore::filePath(const QString& repositoryId, const QString& projectId,
                                            const QString& branchId) const {
  // Repository R, project P and branch B give R/P_B.json below the root, with its lock at
  // R/P_B.json.lock. One path per branch is what limits a branch to one intent.
  return QDir(root_).filePath(repositoryId + QLatin1Char('/') + projectId + QLatin1Char('_') + branchId +
                              QLatin1String(".json"));
}

// True means that the disk is full, the reverse of the other methods' success value, hence the
// negated helper below. No call has failed at this point, so the errno passed is 0.
bool PersonalCommitIntentStore::noRoom(QString* error) const {
  if (root_.isEmpty() ||
      !editing_detail::failedForWantOfRoom(QDir(root_).filePath(QStringLiteral("intent")), 0)) {
    return false;
  }
  return !failCommitIntent(error, diskFullIntentText());
}

bool PersonalCommitIntentStore::create(const PersonalCommitIntent& intent, QString* error) const {
  if (error) {
    error->clear();
  }
  // A pending intent with a revision could never be read back, and would lock the branch for good.
  if (!intent.isValid() || intent.state != kCommitPending || !intent.revision.isEmpty() || root_.isEmpty()) {
    return failCommitIntent(
        error, QCoreApplication::translate("PersonalCommitIntentStore", "Invalid initial Commit intent"));
  }
  const QString path = filePath(intent.repositoryId, intent.projectId, intent.branchId);
  const QString directory = QFileInfo(path).absolutePath();
  if (!QFileInfo::exists(directory)) {
    // The new directory's own entry must survive as well as the file in it.
    errno = 0;
    // errno was zeroed first, so that a failure which sets none is not mistaken for an earlier
    // full disk.
    if (!QDir().mkpath(directory) || !editing_detail::syncDirectory(QFileInfo(directory).absolutePath())) {
      return failCommitIntent(error,
                              intentFailureText(path, errno,
                                                QT_TRANSLATE_NOOP("PersonalCommitIntentStore",
                                                                  "Cannot create Commit intent directory")));
    }
  }
  // Taken after the directory is made, because the lock file lies in it, and before the existence
  // check, so that two processes cannot both find the path free.
  CommitIntentLock lock(path);
  // This text is built before the attempt is made, so there is no errno to pass yet.
  if (!lock.acquire(error,
                    intentFailureText(path, 0,
                                      QT_TRANSLATE_NOOP("PersonalCommitIntentStore",
                                                        "Cannot create Commit intent directory")),
                    lockAttempt_)) {
    return false;
  }
  const QFileInfo existing(path);
  // exists() follows links and is false for a dangling one, so isSymLink() is asked too. A
  // resolved intent also blocks the branch until it is acknowledged.
  if (existing.exists() || existing.isSymLink()) {
    return failCommitIntent(error, QCoreApplication::translate(
                                       "PersonalCommitIntentStore",
                                       "A Commit intent already exists for this branch; reconcile it first"));
  }
  if (!writeCommitIntent(path, intent, error)) {
    // Nothing is sent after a failed create, so nothing of it may stay behind.
    if (QFileInfo::exists(path)) {
      editing_detail::removeFile(path);
    }
    return false;
  }
  return true;
}

// Absent means that the path leads to no file. Whatever is there but cannot be read or verified is
// Failed, so a damaged intent is not taken for a free branch. Use `intent` only after Present; on
// Failed it may be partly filled.
CommitStore::ReadResult PersonalCommitIntentStore::read(const QString& repositoryId, const QString& projectId,
                                                        const QString& branchId, PersonalCommitIntent& intent,
                                                        QString* error) const {
  if (error) {
    error->clear();
  }
  if (root_.isEmpty() || !validCommitScope(repositoryId, projectId, branchId)) {
    failCommitIntent(error, QCoreApplication::translate("PersonalCommitIntentStore",
                                                        "Invalid Commit intent directory or UUIDv7 scope"));
    return ReadResult::Failed;
  }
  const QFileInfo info(filePath(repositoryId, projectId, branchId));
  if (!info.exists()) {
    return ReadResult::Absent;  // a dangling link included
  }
  QFile file(info.filePath());
  if (info.isSymLink() || !info.isFile() || info.size() > kMaximumFileBytes ||
      !file.open(QIODevice::ReadOnly)) {
    failCommitIntent(error, QCoreApplication::translate("PersonalCommitIntentStore",
                                                        "Cannot safely read stored Commit intent"));
    return ReadResult::Failed;
  }
  // Asks for one byte more than the limit, so a file that grew after the size check shows up as
  // too large instead of being cut off unnoticed.
  const QByteArray bytes = file.read(kMaximumFileBytes + 1);
  if (bytes.size() > kMaximumFileBytes) {
    failCommitIntent(error, QCoreApplication::translate("PersonalCommitIntentStore",
                                                        "Cannot safely read stored Commit intent"));
    return ReadResult::Failed;
  }
  if (!decodeCommitIntent(bytes, repositoryId, projectId, branchId, intent)) {
    failCommitIntent(error, QCoreApplication::translate(
                                "PersonalCommitIntentStore",
                                "Corrupt or mismatched durable Commit intent; refusing a new Commit"));
    return ReadResult::Failed;
  }
  return ReadResult::Present;
}

// Can be repeated with the same outcome, for instance after a reply was handled twice; a different
// outcome is refused and the first one stands.
bool PersonalCommitIntentStore::resolve(const PersonalCommitIntent& intent, const QString& state,
                                        const QString& revision, const QString& reason,
                                        QString* error) const {
  if (error) {
    error->clear();
  }
  if (state != kCommitSucceeded && state != kCommitRejected) {
    return failCommitIntent(
        error, QCoreApplication::translate("PersonalCommitIntentStore",
                                           "Cannot resolve Commit intent without a terminal state"));
  }
  // Such a record would be refused by the next read, and the branch could then neither acknowledge
  // it nor create another.
  if (state == kCommitSucceeded && !isCanonicalUuidV7Text(revision)) {
    return failCommitIntent(error,
                            QCoreApplication::translate("PersonalCommitIntentStore",
                                                        "Commit response has invalid revision UUIDv7"));
  }
  const QString changed = QCoreApplication::translate(
      "PersonalCommitIntentStore", "Stored Commit operation changed during reconciliation");
  // The scope names the lock's path too, so it is checked before anything is made there.
  if (root_.isEmpty() || !validCommitScope(intent.repositoryId, intent.projectId, intent.branchId)) {
    return failCommitIntent(error, changed);
  }
  const QString path = filePath(intent.repositoryId, intent.projectId, intent.branchId);
  CommitIntentLock lock(path);
  if (!lock.acquire(error, changed, lockAttempt_)) {
    return false;
  }
  PersonalCommitIntent stored;
  // Read under the lock, so no other holder can change the record between this check and the
  // write. The body is compared as well as the operation id.
  if (!readOwnCommitIntent(*this, intent, stored) || stored.body != intent.body) {
    return failCommitIntent(error, changed);
  }
  // Succeeded with revision A can be resolved again as succeeded with A, which only rewrites the
  // reason; succeeded with B, or rejected, is a conflict.
  if (stored.state != kCommitPending && (stored.state != state || stored.revision != revision)) {
    return failCommitIntent(error, QCoreApplication::translate("PersonalCommitIntentStore",
                                                               "Conflicting terminal Commit outcome"));
  }
  // Only these three members change. The write starts from the stored record, so the endpoint
  // stays as first persisted even if the caller's copy differs.
  stored.state = state;
  stored.revision = revision;
  stored.reason = reason;
  return writeCommitIntent(path, stored, error);
}

// Deletes only a resolved intent, after which create() can use the branch again. A second call for
// the same intent finds no file and fails.
bool PersonalCommitIntentStore::acknowledge(const PersonalCommitIntent& intent, QString* error) const {
  if (error) {
    error->clear();
  }
  const QString unresolved = QCoreApplication::translate("PersonalCommitIntentStore",
                                                         "Cannot acknowledge an unresolved Commit intent");
  if (root_.isEmpty() || !validCommitScope(intent.repositoryId, intent.projectId, intent.branchId)) {
    return failCommitIntent(error, unresolved);
  }
  const QString path = filePath(intent.repositoryId, intent.projectId, intent.branchId);
  CommitIntentLock lock(path);
  if (!lock.acquire(error, unresolved, lockAttempt_)) {
    return false;
  }
  PersonalCommitIntent stored;
  if (!readOwnCommitIntent(*this, intent, stored) || stored.state == kCommitPending) {
    return failCommitIntent(error, unresolved);
  }
  // Must be durable: a removal lost in a crash would bring the intent back, and create() would
  // refuse the branch.
  if (!editing_detail::removeFileDurably(path)) {
    return failCommitIntent(error, QCoreApplication::translate("PersonalCommitIntentStore",
                                                               "Cannot clear acknowledged Commit intent"));
  }
  return true;
}

}  // namespace velto::app
