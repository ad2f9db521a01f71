// History calls: the draft's History cursor, the reconciliation receipt that settles a lost
// navigation, and the fenced navigation itself. Replies are checked for shape and identity only;
// the History delta is verified where it is applied.

#include <velto/app/editing/personal_working_copy_client.h>
#include <QCoreApplication>

#include "personal_working_copy_support.h"

#include <velto/app/projects_client/zofta_identity.h>

namespace velto::app {
namespace {

// Inclusive limit: position 4096 is accepted and 4097 refused. It holds for the coordinates sent
// and for the two neighbouring actions in a cursor, but not for the cursor's or the receipt's own
// actionPosition.
constexpr quint64 kMaximumActionPosition = 4096;
// Passed to request for the navigation POST, while the reconciliation GET passes 0.
constexpr int kNavigationRetries = 2;

// A member that is missing or not a string reads as empty text here, so counterText alone decides
// about it.
bool counterMember(const QJsonObject& object, const char* key) {
  return working_copy_detail::counterText(object.value(QLatin1String(key)).toString());
}

// Adds a type test to counterMember, so a JSON number is refused even when its value would be a
// fine counter.
bool stringCounterMember(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).isString() && counterMember(object, key);
}

// Takes exactly 64 lower-case hexadecimal characters. An upper-case digest is refused rather than
// folded.
bool sha256Text(const QString& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
           return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
         });
}

// JSON null, or a JSON string of UUIDv7 text.
bool nullOrUuidV7(const QJsonObject& object, const char* key) {
  // A missing member yields an undefined value, which is neither null nor a string. So the member
  // must be present even when it has nothing to say.
  const QJsonValue value = object.value(QLatin1String(key));
  return value.isNull() || (value.isString() && ZoftaIdentity::isUuidV7(value.toString()));
}

// Null or counter text held in a JSON string. As in nullOrUuidV7, an absent member fails.
bool nullOrCounter(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  return value.isNull() || (value.isString() && working_copy_detail::counterText(value.toString()));
}

// Leading zeros allowed; the value, not the text, is limited.
bool positionWithinLimit(const QString& text) {
  quint64 value = 0;
  return working_copy_detail::decimalValue(text, &value) && value <= kMaximumActionPosition;
}

// A coordinate is null, or an object whose selection kind decides what revisionId must be. A
// missing coordinate arrives as undefined, fails the object test and is refused, so null is the
// sole way to say there is no action.
bool validHistoryCoordinate(const QJsonValue& value) {
  if (value.isNull()) {
    return true;
  }
  if (!value.isObject()) {
    return false;
  }
  const QJsonObject coordinate = value.toObject();
  const QString position = coordinate.value(QLatin1String("actionPosition")).toString();
  const QString kind = coordinate.value(QLatin1String("selectionKind")).toString();
  // Both position tests are needed: counterText judges the form of the text, positionWithinLimit
  // its value. With kind "draft", position "12" passes and "4097" fails.
  if (!working_copy_detail::counterText(position) ||
      (kind != QLatin1String("draft") && kind != QLatin1String("archived")) ||
      !positionWithinLimit(position)) {
    return false;
  }
  // An archived selection must name its revision by UUIDv7. A draft selection must carry an
  // explicit null, because an absent revisionId is undefined and isNull is false for it.
  const QJsonValue revision = coordinate.value(QLatin1String("revisionId"));
  if (kind == QLatin1String("archived")) {
    return revision.isString() && ZoftaIdentity::isUuidV7(revision.toString());
  }
  return revision.isNull();
}

// Ties the reply to the draft that was asked for, then requires each counter to be a JSON string.
// Either neighbouring action may be null, but both members must be there.
bool validCursor(const QJsonObject& cursor, const QString& draftId) {
  return cursor.value(QLatin1String("draftId")).toString() == draftId &&
         stringCounterMember(cursor, "generation") && stringCounterMember(cursor, "actionPosition") &&
         stringCounterMember(cursor, "journalCount") && cursor.contains(QLatin1String("previousAction")) &&
         validHistoryCoordinate(cursor.value(QLatin1String("previousAction"))) &&
         cursor.contains(QLatin1String("nextAction")) &&
         validHistoryCoordinate(cursor.value(QLatin1String("nextAction"))) &&
         nullOrUuidV7(cursor, "baseRevision");
}

bool validReceipt(const QJsonObject& receipt, const QString& draftId, const QString& networkId) {
  const QString kind = receipt.value(QLatin1String("selectionKind")).toString();
  const QJsonValue revision = receipt.value(QLatin1String("revisionId"));
  // A receipt knows one kind more than a coordinate does: "checkpoint", which like "draft" goes
  // with a null revision. An unknown kind leaves this false and fails the whole receipt.
  const bool selection =
      ((kind == QLatin1String("draft") || kind == QLatin1String("checkpoint")) && revision.isNull()) ||
      (kind == QLatin1String("archived") && revision.isString() &&
       ZoftaIdentity::isUuidV7(revision.toString()));
  // Draft and network must both be the ones asked for, so a receipt about another network of the
  // same draft is refused. The two last-navigation members may be null but must be present.
  return receipt.value(QLatin1String("draftId")).toString() == draftId &&
         receipt.value(QLatin1String("networkId")).toString() == networkId &&
         ZoftaIdentity::isUuidV7(receipt.value(QLatin1String("sessionId")).toString()) &&
         counterMember(receipt, "generation") && counterMember(receipt, "journalCount") &&
         counterMember(receipt, "actionPosition") &&
         sha256Text(receipt.value(QLatin1String("networkSha256")).toString()) &&
         nullOrUuidV7(receipt, "baseRevision") && nullOrUuidV7(receipt, "lastNavigationOperationId") &&
         nullOrCounter(receipt, "lastNavigationSourceGeneration") && selection;
}

// The draft id goes into the path unescaped. That works because the three callers check it as a
// UUIDv7 first; a new caller must do the same.
QString historyPath(const QString& draftId, const char* tail) {
  return QStringLiteral("/working-copies/") + draftId + QLatin1String(tail);
}

}  // namespace

void PersonalWorkingCopyClient::historyCursor(const PersonalRepositoryTarget& target, const QString& draftId,
                                              ObjectCompletion completion) {
  // A malformed id is answered straight away through the completion, without a request. The
  // completion can therefore run before this function returns.
  if (!ZoftaIdentity::isUuidV7(draftId)) {
    completion({}, QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid draft UUIDv7."));
    return;
  }
  // The reply object is handed on whole once validCursor accepts it. An invalid cursor gives an
  // empty object and an error, so callers can test the error text alone.
  request(target, "GET", historyPath(draftId, "/history/cursor"), {},
          [draftId, completion](const QJsonObject& reply, const QString& error) {
            if (!error.isEmpty()) {
              completion({}, error);
            } else if (!validCursor(reply, draftId)) {
              completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                                         "Invalid ZOFTA History cursor response."));
            } else {
              completion(reply, QString());
            }
          });
}

void PersonalWorkingCopyClient::reconcileHistory(const PersonalRepositoryTarget& target,
                                                 const QString& draftId, const QString& networkId,
                                                 RecoveringObjectCompletion completion) {
  if (!ZoftaIdentity::isUuidV7(draftId) || !ZoftaIdentity::isUuidV7(networkId)) {
    completion(
        {}, false,
        QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid History reconciliation identity."));
    return;
  }
  // The flag is shared by request and the reply handler. Shared ownership keeps it alive until the
  // handler reads it, even when this function has long returned.
  const Uncertainty uncertain = std::make_shared<bool>(false);
  request(
      target, "GET", historyPath(draftId, "/history/reconcile?networkId=") + networkId, {},
      [draftId, networkId, completion, uncertain](const QJsonObject& reply, const QString& error) {
        // The flag is passed on with a request error and nowhere else. A reply that arrived but
        // fails validReceipt is reported with false, as is a good one.
        if (!error.isEmpty()) {
          completion({}, *uncertain, error);
        } else if (!validReceipt(reply, draftId, networkId)) {
          completion({}, false,
                     QCoreApplication::translate("PersonalWorkingCopyClient",
                                                 "Invalid ZOFTA History reconciliation receipt."));
        } else {
          completion(reply, false, QString());
        }
      },
      0, uncertain);
}

void PersonalWorkingCopyClient::navigateHistoryRecovering(
    const PersonalRepositoryTarget& target, const QString& draftId, const QString& operationId,
    const QString& sessionId, const QString& fencingToken, const QString& expectedGeneration,
    const QString& expectedHead, const QJsonObject& coordinate, RecoveringDraftCompletion completion,
    const QString& networkId) {
  // Members that are missing or of another type become empty strings here and are refused by the
  // checks below, so no separate type tests are needed.
  const QString kind = coordinate.value(QLatin1String("selectionKind")).toString();
  const QString position = coordinate.value(QLatin1String("actionPosition")).toString();
  const QString revision = coordinate.value(QLatin1String("revisionId")).toString();
  const bool archived = kind == QLatin1String("archived");
  // An archived target needs both its revision and a non-empty expected head; a draft target may
  // have no head yet. validHistoryCoordinate adds the position limit and the null revision of a
  // draft target. An empty networkId means the caller does not tie the navigation to one network.
  const bool valid =
      ZoftaIdentity::isUuidV7(draftId) && ZoftaIdentity::isUuidV7(operationId) &&
      ZoftaIdentity::isUuidV7(sessionId) && ZoftaIdentity::isUuidV7(fencingToken) &&
      working_copy_detail::counterText(expectedGeneration) && working_copy_detail::counterText(position) &&
      (kind == QLatin1String("draft") || archived) &&
      (!archived || (ZoftaIdentity::isUuidV7(revision) && !expectedHead.isEmpty())) &&
      (expectedHead.isEmpty() || ZoftaIdentity::isUuidV7(expectedHead)) &&
      validHistoryCoordinate(coordinate) && (networkId.isEmpty() || ZoftaIdentity::isUuidV7(networkId));
  if (!valid) {
    completion({}, false,
               QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "Invalid fenced History navigation request."));
    return;
  }
  // An empty expected head is sent as JSON null, not as an empty string, which keeps "no head"
  // apart from a malformed id.
  QJsonObject body{{QStringLiteral("operationId"), operationId},
                   {QStringLiteral("sessionId"), sessionId},
                   {QStringLiteral("fencingToken"), fencingToken},
                   {QStringLiteral("expectedGeneration"), expectedGeneration},
                   {QStringLiteral("expectedHead"),
                    expectedHead.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(expectedHead)},
                   {QStringLiteral("actionPosition"), position}};
  // The selection kind itself is not part of the body. The presence of revisionId is what tells an
  // archived target from a draft one, so it must not be added for a draft target.
  if (archived) {
    body.insert(QStringLiteral("revisionId"), revision);
  }
  if (!networkId.isEmpty()) {
    body.insert(QStringLiteral("networkId"), networkId);
  }
  // Has the same role as in reconcileHistory: it is read when request reports an error and passed
  // to the caller with that error.
  const Uncertainty uncertain = std::make_shared<bool>(false);
  // The body is built once, before the call, so the operationId is fixed for whatever request
  // repeats under its retry count. Generating the id any later would make one navigation look like
  // several.
  request(
      target, "POST", historyPath(draftId, "/history/navigate"), body,
      [draftId, networkId, completion, uncertain](const QJsonObject& reply, const QString& error) {
        if (!error.isEmpty()) {
          completion({}, *uncertain, error);
          return;
        }
        PersonalWorkingCopyInfo draft;
        const QJsonValue delta = reply.value(QLatin1String("historyDelta"));
        // When the caller named a network, the reply must carry a historyDelta object for that
        // same network. Without a named network the delta may be absent, and the draft alone
        // decides.
        const bool accepted = parseDraft(reply, draft) && draft.id == draftId &&
                              (networkId.isEmpty() ||
                               (delta.isObject() &&
                                delta.toObject().value(QLatin1String("networkId")).toString() == networkId));
        if (!accepted) {
          completion({}, false,
                     QCoreApplication::translate("PersonalWorkingCopyClient",
                                                 "Invalid ZOFTA History delta/publication response."));
          return;
        }
        // toObject gives an empty object when the reply had no delta, so historyDelta is then
        // empty rather than an error. It is set after parseDraft has filled the rest of the draft.
        draft.historyDelta = delta.toObject();
        completion(draft, false, QString());
      },
      kNavigationRetries, uncertain);
}

// Same navigation for callers that do not handle the uncertain case: the flag is dropped and the
// error text is all that remains of a failure.
void PersonalWorkingCopyClient::navigateHistory(const PersonalRepositoryTarget& target,
                                                const QString& draftId, const QString& operationId,
                                                const QString& sessionId, const QString& fencingToken,
                                                const QString& expectedGeneration,
                                                const QString& expectedHead, const QJsonObject& coordinate,
                                                DraftCompletion completion, const QString& networkId) {
  navigateHistoryRecovering(
      target, draftId, operationId, sessionId, fencingToken, expectedGeneration, expectedHead, coordinate,
      [completion](const PersonalWorkingCopyInfo& draft, bool, const QString& error) {
        completion(draft, error);
      },
      networkId);
}

}  // namespace velto::app
