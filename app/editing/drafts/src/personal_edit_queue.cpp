/*
 * Keeps the pending edits of one draft on disk, one file per transaction, so that they outlast a
 * crash or restart. open takes a lock file in the draft's directory and loads what is there;
 * append writes a file before it adds the entry in memory, and acknowledgePersisted takes entries
 * off the front, oldest first. The sequence number that starts each file name gives the order, and
 * entries_, nextSequence_ and pendingBytes_ mirror the directory while the lock is held. Loading
 * is all or nothing: one record that fails a check leaves the queue closed.
 */
#include <velto/app/editing/personal_edit_queue.h>

#include "editing_support.h"

#include <velto/model/model_edit_transaction.h>
#include <velto/model/sha256.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace velto::app {

using editing_detail::isUuidV7;
using editing_detail::syncDirectory;
using editing_detail::uuidText;

namespace {

constexpr char kLockName[] = ".queue.lock";
// Sequence, underscore, UUID and suffix add up to 57 characters: the underscore sits at index 16,
// the UUID fills 17 to 52 and ".txn" starts at 53.
constexpr qsizetype kQueueNameLength = 16 + 1 + 36 + 4;
// Kept as a marker that is not handed out. A file numbered with it would make the next number wrap
// to 0, so load refuses such a queue and append stops on reaching it.
constexpr quint64 kExhaustedSequence = std::numeric_limits<quint64>::max();

bool isLowerHex(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

// 16 lower-case hexadecimal digits, "_", 36 lower-case hexadecimal digits or hyphens, ".txn".
bool isQueueFileName(QStringView name) {
  // The length is compared first, which keeps at(16) and the two loops below inside the name.
  if (name.size() != kQueueNameLength || name.at(16) != u'_' || !name.endsWith(u".txn")) {
    return false;
  }
  for (qsizetype i = 0; i < 16; ++i) {
    if (!isLowerHex(name.at(i))) {
      return false;
    }
  }
  // Hyphens are accepted at any of these places; load settles whether the text is a real UUID when
  // it parses it.
  for (qsizetype i = 17; i < 53; ++i) {
    if (!isLowerHex(name.at(i)) && name.at(i) != u'-') {
      return false;
    }
  }
  return true;
}

bool isAsciiLetterOrDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A queue-file name, a dot and six ASCII letters or digits, maybe after a leading dot: what an
// interrupted atomic write leaves behind.
bool isLeftoverTemporaryName(QStringView name) {
  if (name.startsWith(u'.')) {
    name = name.mid(1);
  }
  // The whole name is 57 + 7 = 64 characters once a leading dot is gone: the queue name, a dot at
  // index 57 and six characters from index 58.
  if (name.size() != kQueueNameLength + 7 || name.at(kQueueNameLength) != u'.' ||
      !isQueueFileName(name.first(kQueueNameLength))) {
    return false;
  }
  return std::all_of(name.begin() + kQueueNameLength + 1, name.end(), isAsciiLetterOrDigit);
}

QString queueDirectory(const QString& root, const QUuid& repositoryId, const QUuid& draftId) {
  return QDir(root).filePath(uuidText(repositoryId) + QLatin1Char('/') + uuidText(draftId));
}

void setQueueError(QString* error, const QString& message) {
  if (error) {
    *error = message;
  }
}

// Lays out the record that load reads back: magic at offset 0, sequence at 8, payload length at
// 16, SHA-256 of the payload at 20, payload at 52. Both numbers are big-endian, and any change
// here must be matched by the offsets in load.
QByteArray queueFileImage(quint64 sequence, const QByteArray& frame) {
  QByteArray image;
  image.reserve(PersonalEditQueue::kHeaderBytes + frame.size());
  image.append(PersonalEditQueue::kQueueMagic, 8);
  char number[8];
  qToBigEndian<quint64>(sequence, number);
  image.append(number, 8);
  // The buffer is used again for the shorter number, so just its first four bytes are fresh and
  // appended.
  qToBigEndian<quint32>(quint32(frame.size()), number);
  image.append(number, 4);
  image.append(model::sha256(frame));
  image.append(frame);
  return image;
}

}  // namespace

PersonalEditQueue::PersonalEditQueue() = default;

PersonalEditQueue::~PersonalEditQueue() {
  close();
}

// Drops whatever queue was open before it checks the arguments, so a failed call leaves the object
// closed, not on its former draft.
bool PersonalEditQueue::open(const QString& root, const QUuid& repositoryId, const QUuid& draftId,
                             QString* error) {
  setQueueError(error, {});
  close();
  if (root.isEmpty() || !isUuidV7(repositoryId) || !isUuidV7(draftId)) {
    setQueueError(error,
                  QCoreApplication::translate("PersonalEditQueue",
                                              "Editing queue requires a root and UUIDv7 repository/draft"));
    return false;
  }
  const QString directory = queueDirectory(root, repositoryId, draftId);
  if (!QDir().mkpath(directory)) {
    setQueueError(error, QCoreApplication::translate("PersonalEditQueue",
                                                     "Cannot create personal editing queue directory"));
    return false;
  }
  // Made absolute so that a later change of the working directory cannot redirect appends and
  // removals.
  directoryPath_ = QFileInfo(directory).absoluteFilePath();
  repositoryId_ = repositoryId;
  draftId_ = draftId;
  lockFile_ = std::make_unique<QLockFile>(QDir(directoryPath_).filePath(QLatin1String(kLockName)));
  // A timeout of 0 means no waiting: a queue held elsewhere is reported at once. The lock comes
  // before load, since the directory must not change between reading it and choosing the next
  // sequence number.
  if (!lockFile_->tryLock(0)) {
    close();
    setQueueError(error, QCoreApplication::translate("PersonalEditQueue",
                                                     "Personal draft edit queue is already in use"));
    return false;
  }
  if (!load(error)) {
    // load may have stored some entries before it met a bad record; closing discards them and
    // gives up the lock.
    close();
    return false;
  }
  return true;
}

// Forgets the state in memory and leaves the record files for the next open. It may run on a queue
// that is closed or whose lock was not obtained, because unlocking a QLockFile that is not held
// does nothing.
void PersonalEditQueue::close() {
  if (lockFile_) {
    lockFile_->unlock();
    lockFile_.reset();
  }
  directoryPath_.clear();
  repositoryId_ = QUuid();
  draftId_ = QUuid();
  entries_.clear();
  nextSequence_ = 1;
  pendingBytes_ = 0;
}

bool PersonalEditQueue::isOpen() const {
  return lockFile_ && lockFile_->isLocked();
}

// Expects the lock to be held and entries_ and pendingBytes_ to be empty, as open arranges. A bad
// record ends the load instead of being skipped, so the list cannot silently lack an edit.
bool PersonalEditQueue::load(QString* error) {
  const QDir directory(directoryPath_);
  // Directories themselves are no concern of the queue; every other name is, links included.
  QStringList names;
  // Hidden brings in names with a leading dot, and System brings in dangling links, which would
  // otherwise go unnoticed.
  for (const QFileInfo& info : directory.entryInfoList(
           QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
    if (info.isDir() && !info.isSymLink()) {
      continue;
    }
    names.append(info.fileName());
  }
  // The sequence has a fixed width and lower-case digits, so text order is number order:
  // "0000000000000009_" sorts before "000000000000000a_". The check for rising sequences below
  // depends on this.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
  });

  quint64 previous = 0;
  QSet<QUuid> seen;
  for (const QString& name : names) {
    // A leftover temporary file did not reach its final name, so its edit was not reported as
    // stored and can be passed over.
    if (name == QLatin1String(kLockName) || isLeftoverTemporaryName(name)) {
      continue;
    }
    const QString path = directory.filePath(name);
    const QFileInfo info(path);
    if (!isQueueFileName(name) || info.isSymLink() || !info.isFile() || info.size() > kMaximumFileBytes) {
      setQueueError(error, QCoreApplication::translate("PersonalEditQueue",
                                                       "Unexpected or oversized editing queue record: %1")
                               .arg(name));
      return false;
    }
    bool parsed = false;
    const quint64 sequence = QStringView(name).first(16).toULongLong(&parsed, 16);
    const QUuid transactionId = QUuid::fromString(QStringView(name).mid(17, 36));
    // Starting from previous = 0, this refuses sequence 0 and two files with the same number,
    // while gaps such as 3 followed by 7 are accepted. The same transaction under two numbers is
    // refused through seen.
    if (!parsed || sequence <= previous || !isUuidV7(transactionId) || seen.contains(transactionId) ||
        entries_.size() >= kMaximumEntries) {
      setQueueError(error, QCoreApplication::translate("PersonalEditQueue",
                                                       "Invalid editing queue sequence or UUID: %1")
                               .arg(name));
      return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      setQueueError(
          error,
          QCoreApplication::translate("PersonalEditQueue", "Cannot read editing queue record: %1").arg(name));
      return false;
    }
    // One byte more than any valid file, so that a file grown since the size check is noticed.
    const QByteArray bytes = file.read(kMaximumFileBytes + 1);
    // The size test comes first because the reads below use fixed offsets within the header.
    if (bytes.size() < kHeaderBytes || !bytes.startsWith(QByteArrayView(kQueueMagic, 8))) {
      setQueueError(error, QCoreApplication::translate("PersonalEditQueue", "Invalid editing queue frame"));
      return false;
    }
    const quint64 headerSequence = qFromBigEndian<quint64>(bytes.constData() + 8);
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + 16);
    // The sequence stands in both name and header, so a renamed file is caught. The length must
    // match the rest exactly: with the 52-byte header, a 160-byte file has to declare 108, which
    // exposes cut or extended files.
    if (length < 1 || length > kMaximumPayloadBytes || headerSequence != sequence ||
        qsizetype(length) != bytes.size() - kHeaderBytes) {
      setQueueError(error, QCoreApplication::translate("PersonalEditQueue",
                                                       "Editing queue frame length/sequence mismatch"));
      return false;
    }
    const QByteArray payload = bytes.mid(kHeaderBytes);
    if (model::sha256(payload) != bytes.mid(20, 32)) {
      setQueueError(
          error, QCoreApplication::translate("PersonalEditQueue", "Editing queue frame checksum mismatch"));
      return false;
    }
    QString decodeError;
    const auto transaction = model::ModelEditTransactionCodec::decode(payload, &decodeError);
    // The checksum shows that the payload is intact; this shows that it belongs under this name,
    // since later lookups go by the UUID taken from the name.
    if (!transaction || transaction->transactionUuid != transactionId) {
      setQueueError(error, QCoreApplication::translate(
                               "PersonalEditQueue", "Editing queue transaction identity/content mismatch: %1")
                               .arg(decodeError));
      return false;
    }
    if (pendingBytes_ + payload.size() > kMaximumPendingBytes) {
      setQueueError(error,
                    QCoreApplication::translate("PersonalEditQueue", "Local editing queue exceeds 128 MiB"));
      return false;
    }
    entries_.append(Entry{sequence, transactionId, payload});
    pendingBytes_ += payload.size();
    seen.insert(transactionId);
    previous = sequence;
  }
  if (previous == kExhaustedSequence) {
    setQueueError(error,
                  QCoreApplication::translate("PersonalEditQueue", "Editing queue sequence exhausted"));
    return false;
  }
  // An empty directory yields 1. Numbers therefore start again once every entry has been
  // acknowledged and the queue reopened; they order the pending files and are not lasting
  // identifiers.
  nextSequence_ = previous + 1;
  return true;
}

bool PersonalEditQueue::append(const QByteArray& frame, QString* error) {
  setQueueError(error, {});
  if (!isOpen()) {
    setQueueError(error,
                  QCoreApplication::translate("PersonalEditQueue", "Personal editing queue is not open"));
    return false;
  }
  QString decodeError;
  const auto transaction = model::ModelEditTransactionCodec::decode(frame, &decodeError);
  if (!transaction) {
    setQueueError(error,
                  QCoreApplication::translate("PersonalEditQueue", "Invalid MODEL editing transaction: %1")
                      .arg(decodeError));
    return false;
  }
  return append(frame, *transaction, error);
}

// Takes the transaction already decoded, to save a second decode, and uses nothing of it but the
// UUID. It must be the one that frame encodes: load compares the UUID in the name with the one in
// the payload and refuses the whole queue if they differ.
bool PersonalEditQueue::append(const QByteArray& frame, const model::ModelEditTransaction& transaction,
                               QString* error) {
  setQueueError(error, {});
  if (!isOpen()) {
    setQueueError(error,
                  QCoreApplication::translate("PersonalEditQueue", "Personal editing queue is not open"));
    return false;
  }
  const QUuid transactionId = transaction.transactionUuid;
  for (const Entry& entry : std::as_const(entries_)) {
    if (entry.transactionId == transactionId) {
      // Repeating an append with identical bytes succeeds without a second file, so a caller can
      // retry. This holds while the entry is pending; the same UUID with other bytes is an error.
      if (entry.frame == frame) {
        return true;
      }
      setQueueError(error, QCoreApplication::translate("PersonalEditQueue",
                                                       "Conflicting reuse of editing transaction UUID"));
      return false;
    }
  }
  if (entries_.size() >= kMaximumEntries || pendingBytes_ + frame.size() > kMaximumPendingBytes ||
      nextSequence_ == kExhaustedSequence) {
    setQueueError(error, QCoreApplication::translate(
                             "PersonalEditQueue",
                             "Personal editing queue capacity exceeded; stop editing until synchronized"));
    return false;
  }
  const QString path = QDir(directoryPath_).filePath(fileName(nextSequence_, transactionId));
  // exists follows links and is false for a dangling one, hence the separate link test.
  if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
    setQueueError(
        error, QCoreApplication::translate("PersonalEditQueue", "Personal editing queue sequence collision"));
    return false;
  }
  // The file is flushed to stable storage before its rename, and the directory after it, so a
  // power loss cannot take back an edit that was reported stored.
  const editing_detail::DurableWrite written =
      editing_detail::writeFileDurably(path, queueFileImage(nextSequence_, frame));
  // Read straight after the write, before another call can change errno.
  const int writeError = errno;
  if (written != editing_detail::DurableWrite::Written) {
    // The file already has its final name although the append is reported as failed. Left there,
    // it would be loaded as a pending edit at the next open, and a retry now would hit the
    // collision check above.
    if (written == editing_detail::DurableWrite::RenamedUnflushed) {
      editing_detail::removeFile(path);
    }
    setQueueError(
        error, editing_detail::failedForWantOfRoom(path, writeError)
                   ? QCoreApplication::translate(
                         "PersonalEditQueue",
                         "the disk is full. Free some space on it, then close the blocked draft "
                         "and open it again; the edits saved before this one are kept")
                   : QCoreApplication::translate("PersonalEditQueue",
                                                 "Cannot durably commit editing transaction to local disk"));
    return false;
  }
  // Memory changes after the file is stored, so each failure above leaves the queue as it was and
  // the sequence number free for the next attempt.
  entries_.append(Entry{nextSequence_, transactionId, frame});
  ++nextSequence_;
  pendingBytes_ += frame.size();
  return true;
}

// Completes acknowledgements made with flushRemoval off: several removals can share one directory
// flush. It works from the path alone, so the queue need not be open.
bool PersonalEditQueue::flushRemovals(const QString& directoryPath) {
  return !directoryPath.isEmpty() && syncDirectory(directoryPath);
}

bool PersonalEditQueue::acknowledgePersisted(const QUuid& transactionId, QString* error, bool flushRemoval) {
  setQueueError(error, {});
  if (!isOpen()) {
    setQueueError(error,
                  QCoreApplication::translate("PersonalEditQueue", "Personal editing queue is not open"));
    return false;
  }
  if (entries_.isEmpty() || entries_.constFirst().transactionId != transactionId) {
    setQueueError(error, QCoreApplication::translate(
                             "PersonalEditQueue", "Only the oldest pending transaction may be acknowledged"));
    return false;
  }
  const Entry& oldest = entries_.constFirst();
  // The file goes first; if that fails, the entry stays at the front and the call can be repeated.
  if (!editing_detail::removeFile(
          QDir(directoryPath_).filePath(fileName(oldest.sequence, oldest.transactionId)))) {
    setQueueError(error, QCoreApplication::translate("PersonalEditQueue",
                                                     "Cannot remove acknowledged editing transaction"));
    return false;
  }
  // oldest refers into entries_, so its size has to be taken before removeFirst ends its life.
  pendingBytes_ -= oldest.frame.size();
  entries_.removeFirst();
  // The file is gone either way, so the entry goes too; an unflushed removal is still reported,
  // because a power loss could bring the entry back.
  if (flushRemoval && !syncDirectory(directoryPath_)) {
    setQueueError(error, QCoreApplication::translate("PersonalEditQueue",
                                                     "Cannot remove acknowledged editing transaction"));
    return false;
  }
  return true;
}

QString PersonalEditQueue::defaultRoot() {
  const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (location.isEmpty()) {
    return {};
  }
  return QDir(location).filePath(QStringLiteral("personal-draft-edit-queues"));
}

// Sequence 10 becomes "000000000000000a_" followed by the UUID and ".txn". The zero padding is
// what lets load sort names as text.
QString PersonalEditQueue::fileName(quint64 sequence, const QUuid& transactionId) {
  return QStringLiteral("%1_%2.txn").arg(sequence, 16, 16, QLatin1Char('0')).arg(uuidText(transactionId));
}

// Counts without taking the lock, so it also works while the queue is open elsewhere. It goes by
// names and does not read contents, so a record that load would refuse is still counted. Unusable
// arguments give -1, a directory that does not exist gives 0.
int PersonalEditQueue::pendingTransactionFileCount(const QString& root, const QUuid& repositoryId,
                                                   const QUuid& draftId) {
  if (root.isEmpty() || repositoryId.isNull() || draftId.isNull()) {
    return -1;
  }
  const QDir directory(queueDirectory(root, repositoryId, draftId));
  if (!directory.exists()) {
    return 0;
  }
  int count = 0;
  for (const QFileInfo& info :
       directory.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
    if (!info.isSymLink() && isQueueFileName(info.fileName())) {
      ++count;
    }
  }
  return count;
}

}  // namespace velto::app
