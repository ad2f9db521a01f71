// The draft's networks: their summary, one network as its canonical image, and the two writes
// that give a new draft its first network. A failed write is never repeated here: the caller
// reopens the draft, which may hold the write all the same.

#include <velto/app/editing/personal_working_copy_client.h>

#include "editing_support.h"
#include "personal_working_copy_support.h"

#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/model_codec.h>
#include <velto/store/hydraulic_network_persistence.h>
#include <velto/store/working_copy.h>

#include <QCoreApplication>
#include <QJsonArray>

namespace velto::app {
namespace {

// Counted in base64 characters, not in bytes. Four characters hold three bytes, so 12582912
// characters stand for at most 9437184 bytes of network image.
constexpr qsizetype kMaximumNetworkBase64 = 12582912;
// Counted in bytes of the raw image, before base64 makes the body about a third larger.
constexpr qsizetype kMaximumImportImage = PersonalWorkingCopyClient::kMaximumImportImageBytes;
// Compared with QString::size, so it counts UTF-16 units. A character outside the basic plane
// takes two of them.
constexpr qsizetype kMaximumNetworkName = 255;
// The record kind by which replies are searched for the root of a network.
constexpr quint16 kNetworkRootKind = 100;

// The generation after `expected`, when it reads as a signed 64-bit decimal number.
std::optional<QString> nextGeneration(const QString& expected) {
  // "41" gives "42". The largest signed value, 9223372036854775807, gives nothing, because adding
  // one to it would overflow.
  bool ok = false;
  const qint64 value = expected.toLongLong(&ok);
  if (!ok || value == std::numeric_limits<qint64>::max()) {
    return std::nullopt;
  }
  return QString::number(value + 1);
}

// The tail may contain a network id, so callers check both ids before they build the path.
QString networkPath(const QString& draftId, const QString& tail) {
  return QStringLiteral("/working-copies/") + draftId + tail;
}

// Result of canonicalNetwork, carried from the work step to the step that reports it. Either the
// network is set and the error is empty, or the network is absent and the error says why.
struct NetworkRead {
  std::optional<model::NetworkHydraulic> network;
  QString error;
};

// The network of a canonical base64 image whose network UUID is `networkId`: the image must be
// exactly what encoding the decoded network gives again.
NetworkRead canonicalNetwork(const QString& payload, const QString& networkId) {
  const QByteArray text = payload.toLatin1();
  const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  // toLatin1 replaces characters it cannot hold, which the comparison with the payload catches.
  // Encoding again catches a second spelling of the same bytes: "Zh==" and "Zg==" both stand for
  // the letter f, but toBase64 writes "Zg==", so the first is refused.
  if (QString::fromLatin1(text) != payload || !decoded || decoded.decoded.toBase64() != text) {
    return {std::nullopt, QCoreApplication::translate("PersonalWorkingCopyClient",
                                                      "Invalid canonical draft network base64.")};
  }
  QString decodeError;
  std::optional<model::NetworkHydraulic> network =
      model::ModelCodec<model::NetworkHydraulic>::decode(decoded.decoded, &decodeError);
  // The test for a decoded network comes first because the other two dereference it. Comparing the
  // new encoding with the received bytes refuses an image that decodes but holds something the
  // codec would write differently.
  if (!network || editing_detail::uuidText(network->uuid) != networkId ||
      model::ModelCodec<model::NetworkHydraulic>::encode(*network) != decoded.decoded) {
    return {std::nullopt,
            QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid canonical draft network: %1")
                .arg(decodeError)};
  }
  return {std::move(network), QString()};
}

}  // namespace

void PersonalWorkingCopyClient::summarizeDraftNetworks(const PersonalRepositoryTarget& target,
                                                       const QString& draftId, SummaryCompletion completion) {
  // Checked before the id becomes part of the request path.
  if (!ZoftaIdentity::isUuidV7(draftId)) {
    completion({}, QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid saved draft UUIDv7."));
    return;
  }
  request(target, "GET", networkPath(draftId, QStringLiteral("/networks/summary")), {},
          [draftId, completion](const QJsonObject& reply, const QString& error) {
            if (!error.isEmpty()) {
              completion({}, error);
              return;
            }
            const QJsonValue networks = reply.value(QLatin1String("networks"));
            const QJsonValue count = reply.value(QLatin1String("networkCount"));
            const QJsonValue generation = reply.value(QLatin1String("generation"));
            // Checks the frame of the summary: scope, draft, generation and count. The entries of
            // the array are not looked at, so a caller must still check each one it uses.
            const bool valid =
                reply.value(QLatin1String("scope")) == QJsonValue(QStringLiteral("working-copy")) &&
                reply.value(QLatin1String("draftId")) == QJsonValue(draftId) && generation.isString() &&
                working_copy_detail::counterText(generation.toString()) && networks.isArray() &&
                count.isDouble() && count.toDouble() == double(networks.toArray().size());
            // A networkCount of 3 needs an array of three entries. The string "3" fails, since the
            // count must be a JSON number.
            if (!valid) {
              completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                                         "Invalid saved draft network summary response."));
              return;
            }
            completion(reply, QString());
          });
}

// The reply passes two gates: its members are checked at once, and the image itself is then
// decoded and compared in afterWork. The completion gets the network together with the generation
// it was read at, which a later fenced write can name.
void PersonalWorkingCopyClient::loadDraftNetwork(const PersonalRepositoryTarget& target,
                                                 const QString& draftId, const QString& networkId,
                                                 NetworkCompletion completion) {
  if (!ZoftaIdentity::isUuidV7(draftId) || !ZoftaIdentity::isUuidV7(networkId)) {
    completion({}, {},
               QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid draft or network UUIDv7."));
    return;
  }
  request(target, "GET", networkPath(draftId, QStringLiteral("/networks/") + networkId), {},
          [this, draftId, networkId, completion](const QJsonObject& reply, const QString& error) {
            if (!error.isEmpty()) {
              completion({}, {}, error);
              return;
            }
            const QJsonValue generation = reply.value(QLatin1String("generation"));
            const QJsonValue payload = reply.value(QLatin1String("payloadBase64"));
            // The four members tested here are all the reply may have, so an additional one is
            // refused. The payload length is limited before decoding, which bounds the work that
            // follows.
            if (reply.size() != 4 || reply.value(QLatin1String("draftId")) != QJsonValue(draftId) ||
                reply.value(QLatin1String("networkId")) != QJsonValue(networkId) || !generation.isString() ||
                !working_copy_detail::counterText(generation.toString()) || !payload.isString() ||
                payload.toString().size() > kMaximumNetworkBase64) {
              completion(
                  {}, {},
                  QCoreApplication::translate("PersonalWorkingCopyClient",
                                              "Invalid draft network identity, generation or payload."));
              return;
            }
            // Decoding and the canonical re-encoding take tens of milliseconds for a large network.
            working_copy_detail::afterWork(
                this, [text = payload.toString(), networkId] { return canonicalNetwork(text, networkId); },
                [completion, generation = generation.toString()](const NetworkRead& read) {
                  // The network is dereferenced below, so the failed read has to leave here. Its
                  // error text is passed on unchanged.
                  if (!read.network) {
                    completion({}, {}, read.error);
                    return;
                  }
                  completion(*read.network, generation, QString());
                });
          });
}

// Makes the store's limit on draft changes available to callers of this client, for comparison
// with importRecordCount.
qsizetype PersonalWorkingCopyClient::maximumDraftRecords() {
  return qsizetype(zofta::maxDraftChanges);
}

// The number of records the network would take up in a draft, as the store counts them.
// importNetworkIntoEmptyDraft does not compare it with maximumDraftRecords, so a caller who needs
// that limit tests it first.
qsizetype PersonalWorkingCopyClient::importRecordCount(const model::NetworkHydraulic& network) {
  return qsizetype(zofta::hydraulic::fullDraftHydraulicNetworkRecordCount(network));
}

// Sends the whole network as one canonical image, fenced by session, token and expected
// generation. Success is reported after the reply has shown three things: the right draft, the
// next generation and a live root record of this network.
void PersonalWorkingCopyClient::importNetworkIntoEmptyDraft(const PersonalRepositoryTarget& target,
                                                            const QString& draftId, const QString& sessionId,
                                                            const QString& fencingToken,
                                                            const QString& expectedGeneration,
                                                            const model::NetworkHydraulic& network,
                                                            DraftCompletion completion) {
  // The id comes from the network itself and is not a separate argument. The reply is later held
  // against this value.
  const QString networkId = editing_detail::uuidText(network.uuid);
  if (!ZoftaIdentity::isUuidV7(draftId) || !ZoftaIdentity::isUuidV7(sessionId) ||
      !ZoftaIdentity::isUuidV7(fencingToken) || !working_copy_detail::counterText(expectedGeneration) ||
      !ZoftaIdentity::isUuidV7(networkId)) {
    completion({},
               QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "Invalid private draft, lease, generation or network UUIDv7."));
    return;
  }
  // Encoded before the request so that an empty or oversized image is refused locally. The limit
  // applies to the raw bytes: an image of 3 bytes takes 4 characters in the body.
  const QByteArray image = model::ModelCodec<model::NetworkHydraulic>::encode(network);
  if (image.isEmpty() || image.size() > kMaximumImportImage) {
    completion({}, QCoreApplication::translate(
                       "PersonalWorkingCopyClient",
                       "Imported network exceeds the supported canonical HTTP payload size."));
    return;
  }
  // Worked out from the generation that is sent, so the reply can be held against it: with "7"
  // expected, the draft must come back at "8".
  const std::optional<QString> next = nextGeneration(expectedGeneration);
  const QJsonObject body{{QStringLiteral("sessionId"), sessionId},
                         {QStringLiteral("fencingToken"), fencingToken},
                         {QStringLiteral("expectedGeneration"), expectedGeneration},
                         {QStringLiteral("payloadBase64"), QString::fromLatin1(image.toBase64())}};
  // Only a request whose answer was lost may have been applied; a refusal left the draft empty.
  const Uncertainty uncertain = std::make_shared<bool>(false);
  // The retry count is 0, so request is not asked to repeat the import. The flag lets the handler
  // choose between the two error texts.
  request(
      target, "POST", networkPath(draftId, QStringLiteral("/import-network")), body,
      [draftId, networkId, next, completion, uncertain](const QJsonObject& reply, const QString& error) {
        if (!error.isEmpty()) {
          completion({}, error + (*uncertain ? QStringLiteral(" Reopen the saved draft before retrying; the "
                                                              "import may already have completed.")
                                             : QStringLiteral(" Nothing was imported.")));
          return;
        }
        PersonalWorkingCopyInfo draft;
        // parseDraft comes first because the other tests read what it fills in, and the test of
        // next stands before its dereference. A draft that is not dirty is refused, since an
        // import must have left unsaved changes in it.
        if (!parseDraft(reply, draft) || draft.id != draftId || !draft.dirty || !next ||
            draft.generation != *next) {
          completion({}, QCoreApplication::translate(
                             "PersonalWorkingCopyClient",
                             "Invalid imported-draft acknowledgement. Reopen before retrying."));
          return;
        }
        // The right generation does not show which network was stored. A record that is not
        // deleted, has the root kind and carries the imported UUID does.
        const bool rooted = std::any_of(
            draft.changes.begin(), draft.changes.end(), [&](const PersonalWorkingCopyChange& change) {
              return !change.deleted && change.kind == kNetworkRootKind && change.uuid == networkId;
            });
        if (!rooted) {
          completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                                     "Imported network identity missing from saved draft."));
          return;
        }
        completion(draft, QString());
      },
      0, uncertain);
}

// True for a draft that has no base revision and no events, and whose single record is a live
// network root without references. An event count may be missing or "0". The size test must stay
// ahead of the calls to first, which need a non-empty list.
bool PersonalWorkingCopyClient::holdsOnlyFirstNetworkRoot(const PersonalWorkingCopyInfo& draft) {
  return draft.baseRevision.isEmpty() && draft.changes.size() == 1 && !draft.changes.first().deleted &&
         draft.changes.first().kind == kNetworkRootKind && draft.changes.first().references.isEmpty() &&
         draft.events.isEmpty() && (draft.eventCount.isEmpty() || draft.eventCount == QLatin1String("0"));
}

void PersonalWorkingCopyClient::initializeEmptyNetwork(const PersonalRepositoryTarget& target,
                                                       const QString& draftId, const QString& sessionId,
                                                       const QString& fencingToken,
                                                       const QString& expectedGeneration,
                                                       const QString& networkId, const QString& name,
                                                       DraftCompletion completion) {
  // nextGeneration by itself would also read a signed text, turning "-1" into "0", so counterText
  // judges the text first.
  const std::optional<QString> next = working_copy_detail::counterText(expectedGeneration)
                                          ? nextGeneration(expectedGeneration)
                                          : std::nullopt;
  // A missing next generation is refused here, before anything is sent; the reply handler relies
  // on that when it dereferences next. The name is trimmed just for the emptiness test: it is sent
  // as given, and blanks around it count towards the 255.
  if (!ZoftaIdentity::isUuidV7(draftId) || !ZoftaIdentity::isUuidV7(sessionId) ||
      !ZoftaIdentity::isUuidV7(fencingToken) || !ZoftaIdentity::isUuidV7(networkId) || !next ||
      name.trimmed().isEmpty() || name.size() > kMaximumNetworkName) {
    completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                               "Invalid first-network initialization request."));
    return;
  }
  const QJsonObject body{{QStringLiteral("sessionId"), sessionId},
                         {QStringLiteral("fencingToken"), fencingToken},
                         {QStringLiteral("expectedGeneration"), expectedGeneration},
                         {QStringLiteral("networkId"), networkId},
                         {QStringLiteral("name"), name}};
  // No uncertainty flag is passed, so a refusal and a lost answer cannot be told apart here.
  request(target, "POST", networkPath(draftId, QStringLiteral("/initialize-network")), body,
          [draftId, networkId, next, completion](const QJsonObject& reply, const QString& error) {
            // Since the cause is not known, each error gets the advice to reopen the draft,
            // including one where nothing was created.
            if (!error.isEmpty()) {
              completion({},
                         error + QStringLiteral(" Reopen the draft before retrying initialization; the first "
                                                "network may already exist."));
              return;
            }
            PersonalWorkingCopyInfo draft;
            // holdsOnlyFirstNetworkRoot has to come before the last test, as it proves that there
            // is a first change to read. Together they demand that the new draft holds this
            // network's root and no other record.
            const bool valid = parseDraft(reply, draft) && draft.id == draftId && draft.dirty &&
                               draft.generation == *next && holdsOnlyFirstNetworkRoot(draft) &&
                               draft.changes.first().uuid == networkId;
            if (!valid) {
              completion({}, QCoreApplication::translate(
                                 "PersonalWorkingCopyClient",
                                 "Invalid first-network draft response. Reopen before retrying."));
              return;
            }
            completion(draft, QString());
          });
}

}  // namespace velto::app
