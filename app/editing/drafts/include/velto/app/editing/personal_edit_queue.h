#pragma once

// The durable local queue of one private draft's edit-transaction frames. Every captured edit is
// stored here before anything is sent; an entry leaves only when the database has confirmed it,
// oldest first. One directory per repository and draft, one verified file per entry, and a lock
// file that makes one process at a time its owner. Opening refuses anything unexpected or damaged
// in the directory and never repairs or deletes it.
//
// Queue file (big-endian): "VELQ0001" | sequence (8) | payload length (4) | SHA-256 of the payload
// (32) | payload (the frame). Its name is the sequence as 16 lower-case hexadecimal digits, "_",
// the transaction UUID and ".txn".

#include <velto/model/model_edit_transaction.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

class QLockFile;

namespace velto::app {

class PersonalEditQueue {
public:
  struct Entry {
    quint64 sequence = 0;
    QUuid transactionId;
    QByteArray frame;
  };

  static constexpr char kQueueMagic[] = "VELQ0001";
  static constexpr qsizetype kHeaderBytes = 52;
  static constexpr qsizetype kMaximumPayloadBytes = 8'388'672;
  static constexpr qsizetype kMaximumFileBytes = kHeaderBytes + kMaximumPayloadBytes;
  static constexpr qsizetype kMaximumEntries = 100'000;
  static constexpr qint64 kMaximumPendingBytes = 134'217'728;

  PersonalEditQueue();
  ~PersonalEditQueue();
  PersonalEditQueue(const PersonalEditQueue&) = delete;
  PersonalEditQueue& operator=(const PersonalEditQueue&) = delete;

  bool open(const QString& root, const QUuid& repositoryId, const QUuid& draftId, QString* error = nullptr);
  void close();
  bool isOpen() const;

  QString directoryPath() const { return directoryPath_; }
  QUuid repositoryId() const { return repositoryId_; }
  QUuid draftId() const { return draftId_; }
  QList<Entry> pending() const { return entries_; }

  // Stores the frame durably as the newest entry; success without writing when the identical
  // frame is already pending.
  bool append(const QByteArray& frame, QString* error = nullptr);
  // The same for a frame the caller decoded already: `transaction` is what `frame` decodes to.
  bool append(const QByteArray& frame, const model::ModelEditTransaction& transaction,
              QString* error = nullptr);
  // Removes the oldest entry, which must carry this transaction UUID. Without `flushRemoval` the
  // removal reaches the disk with the directory's next flush (the next append's, or
  // flushRemovals); lost in a power cut, the entry comes back at the next open as a frame the
  // database already holds.
  bool acknowledgePersisted(const QUuid& transactionId, QString* error = nullptr, bool flushRemoval = true);
  // Flushes the removals made in the queue directory at `directoryPath` (any thread).
  static bool flushRemovals(const QString& directoryPath);

  // The per-user data location joined with "personal-draft-edit-queues"; empty when the platform
  // has no writable data location.
  static QString defaultRoot();
  static QString fileName(quint64 sequence, const QUuid& transactionId);
  // The queue files of that draft on disk, damaged ones included, without opening or locking:
  // -1 for an empty root or a null UUID, 0 when the directory does not exist.
  static int pendingTransactionFileCount(const QString& root, const QUuid& repositoryId,
                                         const QUuid& draftId);

private:
  bool load(QString* error);

  QString directoryPath_;
  QUuid repositoryId_;
  QUuid draftId_;
  std::unique_ptr<QLockFile> lockFile_;
  QList<Entry> entries_;
  quint64 nextSequence_ = 1;
  qint64 pendingBytes_ = 0;
};

}  // namespace velto::app
