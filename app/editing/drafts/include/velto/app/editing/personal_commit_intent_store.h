#pragma once

// The durable record of one Commit per branch, so that each Commit happens exactly once: the exact
// request body, its operation id and the endpoint, written "pending" before the request goes out,
// resolved "succeeded" or "rejected" once the outcome is known, removed when acknowledged. While it
// exists no new Commit starts on the branch. One compact JSON file per branch with a SHA-256 of the
// body; a lock file beside it serialises the GUI processes sharing the store; nothing repairs or
// deletes a damaged file by itself.

#include <QJsonObject>
#include <QString>

#include <functional>
#include <utility>

class QLockFile;

namespace velto::app {

struct PersonalCommitIntent {
  QString repositoryId;  // canonical UUIDv7 text, as all ids here
  QString projectId;
  QString branchId;
  QString endpoint;     // where the Commit was sent; not empty
  QString operationId;  // equals the body's "operationId"
  QJsonObject body;     // the exact Commit request
  QString state;        // "pending", "succeeded" or "rejected"
  QString revision;     // the new revision once "succeeded"
  QString reason;

  // Every rule of a storable intent holds, but for the revision's, which only reading enforces.
  bool isValid() const;
};

class PersonalCommitIntentStore {
public:
  enum class ReadResult { Absent = 0, Present = 1, Failed = 2 };

  static constexpr qint64 kMaximumFileBytes = 1'048'576;
  static constexpr int kLockStaleMilliseconds = 30'000;
  static constexpr int kLockWaitMilliseconds = 500;

  // Takes the lock beside an intent, waiting at most `waitMs` for another process to let go.
  using LockAttempt = std::function<bool(QLockFile& lock, int waitMs)>;

  explicit PersonalCommitIntentStore(QString root) : root_(std::move(root)) {}

  // Without one, the lock file's own wait; a test sees the wait asked for instead of waiting it.
  void setLockAttemptForTesting(LockAttempt attempt) { lockAttempt_ = std::move(attempt); }

  // The application data location's "personal-commit-intents"; empty when there is none.
  static QString defaultRoot();

  QString filePath(const QString& repositoryId, const QString& projectId, const QString& branchId) const;
  // True, with the reason in `error`, when the disk of the intents has no room left for one: a
  // Commit is then not begun, so that it holds nothing it could not give back.
  bool noRoom(QString* error) const;
  // Records a new "pending" intent; refused while any intent exists for the branch.
  bool create(const PersonalCommitIntent& intent, QString* error = nullptr) const;
  // On Failed the intent may be partly filled and must not be used.
  ReadResult read(const QString& repositoryId, const QString& projectId, const QString& branchId,
                  PersonalCommitIntent& intent, QString* error = nullptr) const;
  // Records the terminal outcome of the stored intent, which must be the caller's operation.
  bool resolve(const PersonalCommitIntent& intent, const QString& state, const QString& revision,
               const QString& reason, QString* error = nullptr) const;
  // Removes a resolved intent; the branch is then free for a new Commit.
  bool acknowledge(const PersonalCommitIntent& intent, QString* error = nullptr) const;

private:
  QString root_;
  LockAttempt lockAttempt_;
};

}  // namespace velto::app
