/*
 * Keeps at most one record per draft of a history navigation that has been started, as a JSON file
 * holding a payload and the SHA-256 of its compact form. create writes the record and will not
 * replace an existing one, read checks it and fills an intent, and clear removes it if it belongs
 * to the given operation. The same validity rules apply on writing and on reading. Records are
 * written as version 2, while version 1, which embeds the network snapshot and journal frames, can
 * still be read. A caller may keep the bytes from create and pass them to clear, which then need
 * not parse the file.
 */
#include <velto/app/editing/personal_history_navigation_intent_store.h>

#include "editing_support.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace velto::app {

namespace {

using editing_detail::decodeCanonicalBase64;
using editing_detail::isCanonicalUuidV7Text;
using editing_detail::sha256Hex;
using editing_detail::uuidText;
using Store = PersonalHistoryNavigationIntentStore;

constexpr char kFileSuffix[] = ".history-intent.json";
constexpr quint64 kMaximumActionPosition = 4096;

// Returns false so that a bool function can report and leave in one statement; functions with
// another result type call it for the message and return their own failure value.
bool failIntent(QString* error, const QString& message) {
  if (error) {
    *error = message;
  }
  return false;
}

// Digits only, no leading zero but for "0" itself, and a value that fits 64 unsigned bits.
std::optional<quint64> canonicalDecimal(const QString& text) {
  // Twenty digits are enough for the largest 64-bit value, 18446744073709551615. "0" passes, "007"
  // does not.
  if (text.isEmpty() || text.size() > 20 || (text.size() > 1 && text.startsWith(u'0'))) {
    return std::nullopt;
  }
  // Needed before the conversion, because toULongLong by itself would also take text such as "+5"
  // or " 5".
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') {
      return std::nullopt;
    }
  }
  bool ok = false;
  const quint64 value = text.toULongLong(&ok);
  // Catches twenty-digit numbers that are too large, such as 99999999999999999999.
  return ok ? std::optional<quint64>(value) : std::nullopt;
}

// Accepts two shapes: "draft" with a null revisionId, and "archived" with a UUIDv7 revisionId. In
// both, actionPosition is a decimal string, so "5" is accepted and the JSON number 5 is not.
bool validTargetCoordinate(const QJsonObject& target) {
  const QJsonValue kind = target.value(QLatin1String("selectionKind"));
  const QJsonValue position = target.value(QLatin1String("actionPosition"));
  if (!position.isString()) {
    return false;
  }
  const std::optional<quint64> value = canonicalDecimal(position.toString());
  // The limit is inclusive: "4096" passes and "4097" fails. The revisionId key has to be present
  // even for a draft, where its value is null.
  if (!value || *value > kMaximumActionPosition || !target.contains(QLatin1String("revisionId"))) {
    return false;
  }
  const QJsonValue revision = target.value(QLatin1String("revisionId"));
  if (kind == QJsonValue(QLatin1String("draft"))) {
    return revision.isNull();
  }
  return kind == QJsonValue(QLatin1String("archived")) && revision.isString() &&
         isCanonicalUuidV7Text(revision.toString());
}

// Takes lower-case hexadecimal digits and no others, so a digest has a single accepted spelling
// and can be compared as text.
bool isHistoryIntentFingerprint(const QString& text) {
  if (text.size() != 64) {
    return false;
  }
  for (const QChar c : text) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
      return false;
    }
  }
  return true;
}

// Every rule of a storable intent.
bool validHistoryIntent(const PersonalHistoryNavigationIntent& intent) {
  // These six ids are mandatory. The first two also become parts of the file path, so their strict
  // form keeps separators out of it.
  for (const QString* id : {&intent.repositoryId, &intent.draftId, &intent.projectId, &intent.networkId,
                            &intent.sessionId, &intent.operationId}) {
    if (!isCanonicalUuidV7Text(*id)) {
      return false;
    }
  }
  if (!isHistoryIntentFingerprint(intent.sourceNetworkSha256) ||
      (!intent.baseRevision.isEmpty() && !isCanonicalUuidV7Text(intent.baseRevision)) ||
      !canonicalDecimal(intent.sourceGeneration) || intent.sourceCursor.isEmpty() ||
      !validTargetCoordinate(intent.targetCoordinate)) {
    return false;
  }
  return intent.journalCount >= 0 && intent.journalCount <= Store::kMaximumJournalFrames;
}

// The first version's snapshot, proven canonical and of the named network: its fingerprint.
std::optional<QString> legacySnapshotFingerprint(const QJsonObject& payload, QString* error) {
  const QString snapshotText = payload.value(QLatin1String("sourceNetworkBase64")).toString();
  // Limiting the text before it is decoded bounds the memory used. A missing or non-string value
  // arrives here as an empty string and is refused too.
  if (snapshotText.isEmpty() || snapshotText.size() > Store::kMaximumBase64Characters) {
    failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                  "Durable History source snapshot is oversized"));
    return std::nullopt;
  }
  const std::optional<QByteArray> snapshot = decodeCanonicalBase64(snapshotText.toLatin1());
  if (!snapshot || snapshot->size() > Store::kMaximumSnapshotBytes) {
    failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                  "Invalid durable History source snapshot"));
    return std::nullopt;
  }
  const std::optional<model::NetworkHydraulic> network =
      model::ModelCodec<model::NetworkHydraulic>::decode(*snapshot);
  const QString fingerprint = sha256Hex(*snapshot);
  // Encoding the decoded network again must give the same bytes, because the fingerprint is taken
  // over bytes: a second encoding of the same network would have another digest. The payload's own
  // digest and network id must agree with the snapshot as well.
  if (!network || model::ModelCodec<model::NetworkHydraulic>::encode(*network) != *snapshot ||
      payload.value(QLatin1String("sourceSha256")).toString() != fingerprint ||
      payload.value(QLatin1String("networkId")).toString() != uuidText(network->uuid)) {
    failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                  "Invalid or noncanonical durable History MODEL snapshot"));
    return std::nullopt;
  }
  return fingerprint;
}

// The first version's journal frames, each proven canonical: their number.
bool firstVersionJournalCount(const QJsonObject& payload, qsizetype& count, QString* error) {
  const QJsonValue journal = payload.value(QLatin1String("journalEvents"));
  if (!journal.isArray()) {
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "Missing durable History journal events"));
  }
  const QJsonArray frames = journal.toArray();
  if (frames.size() > Store::kMaximumJournalFrames) {
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "Oversized durable History journal"));
  }
  // Sums the decoded sizes over the whole journal, so many frames that are small enough singly can
  // still be refused together.
  qsizetype journalBytes = 0;
  for (const QJsonValue& element : frames) {
    if (!element.isString()) {
      return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                           "Invalid durable History journal frame"));
    }
    const QString text = element.toString();
    if (text.isEmpty() || text.size() > Store::kMaximumBase64Characters) {
      return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                           "Oversized durable History journal frame"));
    }
    const std::optional<QByteArray> frame = decodeCanonicalBase64(text.toLatin1());
    // The addition happens inside the condition and runs just for a frame that decoded; the total
    // already includes this frame when it is compared.
    if (!frame || (journalBytes += frame->size()) > Store::kMaximumJournalBytes) {
      return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                           "Noncanonical durable History journal frame"));
    }
    // The decoded transaction is dropped; what counts here is that the frame can be decoded.
    if (!model::ModelEditTransactionCodec::decode(*frame)) {
      return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                           "Invalid durable History journal frame"));
    }
  }
  // Set after the last frame has passed, so on failure the caller's count is unchanged.
  count = frames.size();
  return true;
}

// The checksum rests on this form: QJsonObject keeps its keys sorted and Compact adds no
// whitespace, so equal payloads give equal bytes when written and when read back.
QByteArray compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The compact form of {"payload": payload, "payloadSha256": digest} (keys in their sorted order),
// built around the payload's compact bytes instead of serialising the payload a second time.
QByteArray envelopeBytes(const QByteArray& payloadBytes, const QByteArray& digestHex) {
  QByteArray bytes;
  // The fixed text takes 11 + 18 + 2 = 31 bytes, so 32 extra bytes hold the envelope without a
  // reallocation.
  bytes.reserve(payloadBytes.size() + digestHex.size() + 32);
  bytes.append("{\"payload\":")
      .append(payloadBytes)
      .append(",\"payloadSha256\":\"")
      .append(digestHex)
      .append("\"}");
  return bytes;
}

// Whether the file at `info` still holds `written`, which names `operationId` as its own.
bool holdsWrittenIntent(const QFileInfo& info, const QByteArray& written, const QString& operationId) {
  // Matches the compact form, which has no space after the colon. The closing quote makes it a
  // match of the whole id, not of a prefix.
  const QByteArray own = "\"operationId\":\"" + operationId.toLatin1() + '"';
  // Empty written bytes mean that the caller kept none; the answer is then false and clear falls
  // back to a full read. Comparing sizes first avoids opening a file that cannot match.
  if (written.isEmpty() || !written.contains(own) || info.isSymLink() || !info.isFile() ||
      info.size() != written.size()) {
    return false;
  }
  QFile file(info.filePath());
  // Asks for one byte more than expected, so a file that has grown since the size check compares
  // as different.
  return file.open(QIODevice::ReadOnly) && file.read(written.size() + 1) == written;
}

// Checks the envelope, then the checksum, then the fields that depend on the version. The intent
// is filled before its final validation, so its contents mean something to the caller just when
// this returns true.
bool decodeIntent(const QByteArray& bytes, PersonalHistoryNavigationIntent& intent, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "Invalid durable History intent JSON"));
  }
  const QJsonObject envelope = document.object();
  if (envelope.size() != 2 || !envelope.value(QLatin1String("payload")).isObject()) {
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "Invalid durable History intent envelope"));
  }
  const QJsonObject payload = envelope.value(QLatin1String("payload")).toObject();
  // A missing version, or one that is not a whole number, becomes 0 and is refused below.
  const qint64 version = payload.value(QLatin1String("version")).toInteger(0);
  // The digest is taken over the payload serialised again, not over the bytes in the file.
  // Different spacing or key order therefore passes, while a changed value does not.
  if (sha256Hex(compact(payload)) != envelope.value(QLatin1String("payloadSha256")).toString() ||
      (version != 1 && version != 2)) {
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "Durable History intent checksum mismatch"));
  }
  QString sourceSha256 = payload.value(QLatin1String("sourceSha256")).toString();
  if (version == 1) {
    const std::optional<QString> fingerprint = legacySnapshotFingerprint(payload, error);
    if (!fingerprint) {
      return false;
    }
    sourceSha256 = *fingerprint;
  } else if (payload.contains(QLatin1String("sourceNetworkBase64")) ||
             payload.contains(QLatin1String("journalEvents"))) {
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "Invalid durable History navigation identity"));
  }
  qsizetype journalCount = 0;
  if (version == 1 && !firstVersionJournalCount(payload, journalCount, error)) {
    return false;
  }
  if (version == 2) {
    // The count is stored as a decimal string, for example "12"; a JSON number would read as an
    // empty string here and fail.
    const std::optional<quint64> count =
        canonicalDecimal(payload.value(QLatin1String("journalCount")).toString());
    // Compared while still unsigned, so a huge value cannot turn negative in the conversion to
    // qsizetype below.
    if (!count || *count > quint64(Store::kMaximumJournalFrames)) {
      return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                           "Invalid durable History journal length"));
    }
    journalCount = qsizetype(*count);
  }
  // A missing, null or non-string field becomes an empty string. For baseRevision that is a legal
  // value; for the other fields read through this, isValid refuses it.
  const auto text = [&](const char* key) { return payload.value(QLatin1String(key)).toString(); };
  intent.repositoryId = text("repositoryId");
  intent.draftId = text("draftId");
  intent.projectId = text("projectId");
  intent.networkId = text("networkId");
  intent.sessionId = text("sessionId");
  intent.baseRevision = text("baseRevision");
  intent.operationId = text("operationId");
  intent.sourceGeneration = text("sourceGeneration");
  intent.sourceCursor = payload.value(QLatin1String("sourceCursor")).toObject();
  intent.targetCoordinate = payload.value(QLatin1String("targetCoordinate")).toObject();
  intent.sourceNetworkSha256 = sourceSha256;
  intent.journalCount = journalCount;
  if (!intent.isValid()) {
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "Invalid durable History navigation identity"));
  }
  return true;
}

}  // namespace

bool PersonalHistoryNavigationIntent::isValid() const {
  return validHistoryIntent(*this);
}

// Gives root/repositoryId/draftId.history-intent.json, so the records of one repository's drafts
// share a directory. The ids are inserted as they are; create, read and clear check their form
// before they touch the file.
QString PersonalHistoryNavigationIntentStore::path(const QString& repositoryId,
                                                   const QString& draftId) const {
  return QDir(root_).filePath(repositoryId + QLatin1Char('/') + draftId + QLatin1String(kFileSuffix));
}

// Writes the record for a draft that has none; an earlier one must be cleared first. The bytes in
// written are set on success alone, and are meant to be handed back to clear.
bool PersonalHistoryNavigationIntentStore::create(const PersonalHistoryNavigationIntent& intent,
                                                  QString* error, QByteArray* written) const {
  if (error) {
    error->clear();
  }
  if (root_.isEmpty() || !validHistoryIntent(intent)) {
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "Invalid durable History navigation intent"));
  }
  const QString target = path(intent.repositoryId, intent.draftId);
  const QFileInfo info(target);
  // The separate link test catches a dangling link, for which exists is false.
  if (!QDir().mkpath(info.absolutePath()) || info.exists() || info.isSymLink()) {
    return failIntent(
        error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                           "History intent already exists or its directory is unavailable"));
  }
  // Holds the network's digest and the number of journal frames, not the data itself. Key names
  // and value types must match what decodeIntent reads, including the count as a string.
  const QJsonObject payload{
      {QStringLiteral("version"), 2},
      {QStringLiteral("repositoryId"), intent.repositoryId},
      {QStringLiteral("draftId"), intent.draftId},
      {QStringLiteral("projectId"), intent.projectId},
      {QStringLiteral("networkId"), intent.networkId},
      {QStringLiteral("sessionId"), intent.sessionId},
      {QStringLiteral("baseRevision"),
       intent.baseRevision.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(intent.baseRevision)},
      {QStringLiteral("operationId"), intent.operationId},
      {QStringLiteral("sourceGeneration"), intent.sourceGeneration},
      {QStringLiteral("sourceCursor"), intent.sourceCursor},
      {QStringLiteral("targetCoordinate"), intent.targetCoordinate},
      {QStringLiteral("sourceSha256"), intent.sourceNetworkSha256},
      {QStringLiteral("journalCount"), QString::number(intent.journalCount)},
  };
  // The digest covers exactly the bytes placed in the envelope, and compact reproduces them when
  // the record is read.
  const QByteArray payloadBytes = compact(payload);
  const QByteArray bytes = envelopeBytes(payloadBytes, sha256Hex(payloadBytes).toLatin1());
  // Checked before writing, because read refuses a file above this size and the record could then
  // not be recovered.
  if (bytes.size() > kMaximumFileBytes) {
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "History recovery record exceeds 32 MiB"));
  }
  // The rename is durable only once the directory is flushed.
  const editing_detail::DurableWrite outcome = editing_detail::writeFileDurably(target, bytes);
  if (outcome != editing_detail::DurableWrite::Written) {
    // The record is already in place although the call fails. Left there, it would be read as a
    // started navigation and would block the next create.
    if (outcome == editing_detail::DurableWrite::RenamedUnflushed) {
      editing_detail::removeFile(target);
    }
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "Cannot write durable History navigation intent"));
  }
  if (written) {
    *written = bytes;
  }
  return true;
}

// Tells a missing record (Absent) from one that is there but cannot be used (Failed), so that a
// damaged record is not taken for none. The intent should be used on Present alone, since it may
// already be filled when a later check fails.
Store::ReadResult PersonalHistoryNavigationIntentStore::read(const QString& repositoryId,
                                                             const QString& draftId,
                                                             PersonalHistoryNavigationIntent& intent,
                                                             QString* error) const {
  if (error) {
    error->clear();
  }
  if (root_.isEmpty() || !isCanonicalUuidV7Text(repositoryId) || !isCanonicalUuidV7Text(draftId)) {
    failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                  "Invalid durable History intent scope"));
    return ReadResult::Failed;
  }
  const QFileInfo info(path(repositoryId, draftId));
  // A dangling link does not count as absent; it goes on to the next check and fails there.
  if (!info.exists() && !info.isSymLink()) {
    return ReadResult::Absent;
  }
  if (info.isSymLink() || !info.isFile() || info.size() > kMaximumFileBytes) {
    failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                  "Invalid durable History intent file"));
    return ReadResult::Failed;
  }
  QFile file(info.filePath());
  if (!file.open(QIODevice::ReadOnly)) {
    failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                  "Durable History intent scope mismatch"));
    return ReadResult::Failed;
  }
  // The limit on the read holds even if the file has grown since its size was checked.
  if (!decodeIntent(file.read(kMaximumFileBytes + 1), intent, error)) {
    return ReadResult::Failed;
  }
  // The record must name the draft it was looked up for, so a file copied from another draft's
  // place is refused even though its checksum is right.
  if (intent.repositoryId != repositoryId || intent.draftId != draftId) {
    failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                  "Durable History intent scope mismatch"));
    return ReadResult::Failed;
  }
  return ReadResult::Present;
}

// Removes the record if it belongs to operationId, so finishing one operation cannot delete the
// record of another. A missing record is an error here, not a success.
bool PersonalHistoryNavigationIntentStore::clear(const QString& repositoryId, const QString& draftId,
                                                 const QString& operationId, QString* error,
                                                 const QByteArray& written, bool flushed) const {
  PersonalHistoryNavigationIntent intent;
  // The quick way: if the file still equals the bytes that create returned, it was validated then
  // and need not be parsed again. The id checks come first, so no path is built from malformed
  // ids.
  const bool known = !root_.isEmpty() && isCanonicalUuidV7Text(repositoryId) &&
                     isCanonicalUuidV7Text(draftId) &&
                     holdsWrittenIntent(QFileInfo(path(repositoryId, draftId)), written, operationId);
  // Otherwise the record is read and checked in full. The message set by read is replaced by the
  // one below.
  if (!known && (read(repositoryId, draftId, intent, error) != ReadResult::Present ||
                 intent.operationId != operationId)) {
    return failIntent(error,
                      QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                  "Cannot clear a missing or different History operation"));
  }
  // The quick way skips read, which would have cleared the message, so it is cleared here.
  if (error) {
    error->clear();
  }
  const QString target = path(repositoryId, draftId);
  // With flushed off, the removal may not survive a power loss until flushRemoval has run.
  if (!(flushed ? editing_detail::removeFileDurably(target) : editing_detail::removeFile(target))) {
    return failIntent(error, QCoreApplication::translate("PersonalHistoryNavigationIntentStore",
                                                         "Cannot remove acknowledged History intent"));
  }
  return true;
}

// Flushes the directory that holds the record. As it is shared by the drafts of a repository, one
// call covers several unflushed clears there.
bool PersonalHistoryNavigationIntentStore::flushRemoval(const QString& repositoryId,
                                                        const QString& draftId) const {
  return !root_.isEmpty() &&
         editing_detail::syncDirectory(QFileInfo(path(repositoryId, draftId)).absolutePath());
}

}  // namespace velto::app
