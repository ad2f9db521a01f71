#pragma once

// The durable record of one History navigation in flight per draft: written before the request
// is sent, removed once the navigation is applied or reconciled. It carries the starting point
// (identities, generation, cursor, target, the fingerprint of the network and the length of the
// draft's journal), so an interrupted navigation can be recovered after a crash: the journal and
// the network are read back from the database then, the network proven by the fingerprint it left
// from or the one the database reports it arrived at. Its size depends on neither the network nor
// the journal. One compact JSON file beside the draft's edit-queue directory,
// with a SHA-256 of its payload; nothing repairs or deletes a damaged file by itself. A file of the
// first version, which held the whole network and journal, still reads (as their fingerprint and
// length).

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace velto::app {

struct PersonalHistoryNavigationIntent {
  QString repositoryId;  // canonical UUIDv7 text, as all ids here
  QString draftId;
  QString projectId;
  QString networkId;
  QString sessionId;
  QString baseRevision;  // empty or UUIDv7 text
  QString operationId;
  QString sourceGeneration;  // canonical decimal text
  QJsonObject sourceCursor;  // not empty; opaque here
  QJsonObject targetCoordinate;
  QString sourceNetworkSha256;  // the network fingerprint at the source, 64 lower-case hex digits
  qsizetype journalCount = 0;   // the draft's journal events at the source, 0 to 4,096

  // Every rule of a storable intent holds.
  bool isValid() const;
};

class PersonalHistoryNavigationIntentStore {
public:
  enum class ReadResult { Absent = 0, Present = 1, Failed = 2 };

  static constexpr qint64 kMaximumFileBytes = 33'554'432;
  static constexpr qsizetype kMaximumSnapshotBytes = 8'388'608;
  static constexpr qsizetype kMaximumJournalFrames = 4096;
  static constexpr qsizetype kMaximumJournalBytes = 8'388'608;
  static constexpr qsizetype kMaximumBase64Characters = 11'184'816;

  explicit PersonalHistoryNavigationIntentStore(QString root) : root_(std::move(root)) {}

  QString path(const QString& repositoryId, const QString& draftId) const;
  // `written`, when given, receives the file's bytes for a later `clear`.
  bool create(const PersonalHistoryNavigationIntent& intent, QString* error = nullptr,
              QByteArray* written = nullptr) const;
  // On Failed the intent may be partly filled and must not be used.
  ReadResult read(const QString& repositoryId, const QString& draftId,
                  PersonalHistoryNavigationIntent& intent, QString* error = nullptr) const;
  // Removes the intent only when it belongs to that operation. A file still holding exactly
  // `written` (what `create` wrote for that operation) is known valid without a full decode.
  // `flushed` false leaves the removal to `flushRemoval`, which a caller may run on another thread.
  bool clear(const QString& repositoryId, const QString& draftId, const QString& operationId,
             QString* error = nullptr, const QByteArray& written = {}, bool flushed = true) const;
  // Makes an earlier unflushed removal durable; false when the directory cannot be flushed.
  bool flushRemoval(const QString& repositoryId, const QString& draftId) const;

private:
  QString root_;
};

}  // namespace velto::app
