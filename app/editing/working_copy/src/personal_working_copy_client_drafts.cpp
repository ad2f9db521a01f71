// Drafts and writer leases: the paged listing, creation, re-reading, leases, release and discard.

#include <velto/app/editing/personal_working_copy_client.h>

#include "personal_working_copy_support.h"

#include <velto/app/projects_client/zofta_identity.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

namespace velto::app {
namespace {

// These limits fit together: 1000 pages of 100 drafts make exactly 100000, the most a listing may
// hold.
constexpr int kListPageSize = 100;
constexpr int kMaximumListPages = 1000;
constexpr qsizetype kMaximumListedDrafts = 100000;

// With the tail "/lease" this gives /working-copies/, the id, then /lease; without a tail it names
// the draft itself. The id is inserted unescaped, so callers check that it is a UUIDv7 first.
QString draftPath(const QString& draftId, const char* tail = "") {
  return QStringLiteral("/working-copies/") + draftId + QLatin1String(tail);
}

// A draft whose change and event lists are this long is read on the thread pool.
bool manyRecords(const QJsonObject& draft) {
  // The two lists count together: 300 changes and 212 events make 512 and reach the limit, while
  // 511 records do not. A missing list counts as zero.
  constexpr qsizetype kOffThreadRecords = 512;
  return draft.value(QLatin1String("changes")).toArray().size() +
             draft.value(QLatin1String("events")).toArray().size() >=
         kOffThreadRecords;
}

}  // namespace

void PersonalWorkingCopyClient::list(const PersonalRepositoryTarget& target, const QString& projectId,
                                     DraftListCompletion completion) {
  // An empty project id is allowed and means no project filter; anything else must be a UUIDv7
  // because it goes straight into the query string.
  if (!projectId.isEmpty() && !ZoftaIdentity::isUuidV7(projectId)) {
    completion(
        {}, QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid working-copy project UUIDv7."));
    return;
  }
  listPage(target, projectId, QString(), 0, {}, std::move(completion));
}

void PersonalWorkingCopyClient::list(const PersonalRepositoryTarget& target, DraftListCompletion completion) {
  listPage(target, QString(), QString(), 0, {}, std::move(completion));
}

// Fetches one page, checks it, and schedules itself for the next with the drafts gathered so far.
// The caller hears once, at the end: the complete list or an error with an empty list. A partial
// listing is not handed over, as it could pass for the whole.
void PersonalWorkingCopyClient::listPage(const PersonalRepositoryTarget& target, const QString& projectId,
                                         const QString& cursor, int pageIndex,
                                         const QList<PersonalWorkingCopyInfo>& gathered,
                                         DraftListCompletion completion) {
  // Pages count from 0, so indexes 0 to 999 are fetched and 1000 is refused. This bounds the walk
  // even if the server keeps offering another cursor.
  if (pageIndex >= kMaximumListPages) {
    completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                               "Working-copy discovery exceeded the safe page limit."));
    return;
  }
  QString path = QStringLiteral("/working-copies?limit=%1").arg(kListPageSize);
  if (!projectId.isEmpty()) {
    path += QLatin1String("&projectId=") + projectId;
  }
  if (!cursor.isEmpty()) {
    path += QLatin1String("&after=") + cursor;
  }
  request(
      target, "GET", path, {},
      [this, target, projectId, cursor, pageIndex, gathered, completion](const QJsonObject& reply,
                                                                         const QString& error) {
        if (!error.isEmpty()) {
          completion({}, error);
          return;
        }
        const QJsonValue page = reply.value(QLatin1String("workingCopies"));
        const QJsonValue next = reply.value(QLatin1String("nextCursor"));
        // The cursor must be present, as null or a string. A reply that leaves it out is invalid
        // and is not read as the last page, which would silently cut the listing short.
        if (!page.isArray() || page.toArray().size() > kListPageSize || !(next.isNull() || next.isString())) {
          completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                                     "Invalid paginated working-copy response."));
          return;
        }
        QList<PersonalWorkingCopyInfo> drafts = gathered;
        // Starting from the request's cursor carries the ordering check across pages: the first
        // draft of this page must come after the last draft of the one before.
        QString previous = cursor;
        for (const QJsonValue& value : page.toArray()) {
          PersonalWorkingCopyInfo draft;
          // Ids must rise strictly, which catches repeats and disorder in one comparison. After a
          // draft with id B, another B or an A fails the whole listing. On the first page the
          // cursor is empty, so its first draft has nothing to be compared with. A draft from
          // another project fails too when a filter was given.
          if (!value.isObject() || !parseDraft(value.toObject(), draft) ||
              (!projectId.isEmpty() && draft.projectId != projectId) ||
              (!previous.isEmpty() && !(draft.id > previous))) {
            completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                                       "Invalid, repeated, or out-of-order draft metadata."));
            return;
          }
          previous = draft.id;
          drafts.append(draft);
          if (drafts.size() > kMaximumListedDrafts) {
            completion({},
                       QCoreApplication::translate("PersonalWorkingCopyClient",
                                                   "Working-copy discovery exceeds the safe draft limit."));
            return;
          }
        }
        // A null cursor marks the end, even on an empty page, so a database without drafts gives
        // an empty list and no error.
        if (next.isNull()) {
          completion(drafts, QString());
          return;
        }
        const QString nextCursor = next.toString();
        // The cursor must be the id of the last draft on this page. An empty page with a cursor,
        // or a cursor that points elsewhere, could loop or skip drafts. A list already at 100000
        // that still has a next page is refused here, before another request.
        if (page.toArray().isEmpty() || !ZoftaIdentity::isUuidV7(nextCursor) || nextCursor != previous ||
            drafts.size() == kMaximumListedDrafts) {
          completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                                     "ZOFTA working-copy cursor did not advance correctly."));
          return;
        }
        // The next page starts from the event loop, after this reply handler has returned, so a
        // long listing does not nest calls. With the client as context, the timer does nothing
        // once the client is destroyed.
        QTimer::singleShot(0, this, [this, target, projectId, nextCursor, pageIndex, drafts, completion] {
          listPage(target, projectId, nextCursor, pageIndex + 1, drafts, completion);
        });
      });
}

void PersonalWorkingCopyClient::create(const PersonalRepositoryTarget& target, const QString& projectId,
                                       const QString& branchId, const QString& baseRevision,
                                       DraftCompletion completion) {
  // A branch without a checkout revision passes an empty base, which is valid; a nonempty one must
  // be a UUIDv7.
  if (!ZoftaIdentity::isUuidV7(projectId) || !ZoftaIdentity::isUuidV7(branchId) ||
      (!baseRevision.isEmpty() && !ZoftaIdentity::isUuidV7(baseRevision))) {
    completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                               "Invalid project, branch or checkout revision UUIDv7."));
    return;
  }
  // Both ids are chosen here and not by the database, so the reply can be checked against what was
  // asked.
  const QString draftId = ZoftaIdentity::newUuidV7();
  const QString sessionId = ZoftaIdentity::newUuidV7();
  const QJsonObject body{{QStringLiteral("id"), draftId},
                         {QStringLiteral("projectId"), projectId},
                         {QStringLiteral("branchId"), branchId},
                         {QStringLiteral("baseRevision"),
                          baseRevision.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(baseRevision)},
                         {QStringLiteral("sessionId"), sessionId}};
  request(target, "POST", QStringLiteral("/working-copies"), body,
          [=](const QJsonObject& reply, const QString& error) {
            if (!error.isEmpty()) {
              completion({}, error);
              return;
            }
            PersonalWorkingCopyInfo draft;
            // The reply must repeat all five values sent. A well-formed draft with another session
            // or branch is refused, because the caller would go on to edit and lease the wrong
            // one.
            if (!parseDraft(reply, draft) || draft.id != draftId || draft.projectId != projectId ||
                draft.branchId != branchId || draft.baseRevision != baseRevision ||
                draft.sessionId != sessionId) {
              completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                                         "Invalid created-draft response."));
              return;
            }
            completion(draft, QString());
          });
}

void PersonalWorkingCopyClient::reopen(const PersonalRepositoryTarget& target, const QString& draftId,
                                       DraftCompletion completion) {
  if (!ZoftaIdentity::isUuidV7(draftId)) {
    completion({}, QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid draft UUIDv7."));
    return;
  }
  request(target, "GET", draftPath(draftId), {},
          [this, completion](const QJsonObject& reply, const QString& error) {
            if (!error.isEmpty()) {
              completion({}, error);
              return;
            }
            // Captures its own copy of the reply and does not use the client, since it may run on
            // a pool thread after this handler has returned. An empty optional marks a draft that
            // did not parse.
            const auto read = [reply] {
              std::optional<PersonalWorkingCopyInfo> draft(std::in_place);
              if (!parseDraft(reply, *draft)) {
                draft.reset();
              }
              return draft;
            };
            const auto finish = [completion](const std::optional<PersonalWorkingCopyInfo>& draft) {
              if (!draft) {
                completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                                           "Invalid reopened-draft response."));
                return;
              }
              completion(*draft, QString());
            };
            // Small drafts are parsed and reported at once; large ones finish later through
            // afterWork. Both use the same two steps, so the caller sees the same results and
            // errors either way.
            if (manyRecords(reply)) {
              working_copy_detail::afterWork(this, read, finish);
            } else {
              finish(read());
            }
          });
}

void PersonalWorkingCopyClient::acquireLeaseRecovering(const PersonalRepositoryTarget& target,
                                                       const QString& draftId, const QString& sessionId,
                                                       int seconds, RecoveringLeaseCompletion completion) {
  // Durations from 1 to 120 seconds are accepted; 0 and 121 are refused before any request.
  if (!ZoftaIdentity::isUuidV7(draftId) || !ZoftaIdentity::isUuidV7(sessionId) || seconds < 1 ||
      seconds > 120) {
    completion({}, false,
               QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "Invalid draft/session UUIDv7 or lease duration."));
    return;
  }
  // The flag is shared with the request and read when an error comes back, so the caller learns
  // along with the error whether the outcome is uncertain. It lives on the heap because this
  // function returns before the reply arrives.
  const Uncertainty uncertain = std::make_shared<bool>(false);
  const QJsonObject body{{QStringLiteral("sessionId"), sessionId}, {QStringLiteral("seconds"), seconds}};
  request(
      target, "POST", draftPath(draftId, "/lease"), body,
      [completion, uncertain](const QJsonObject& reply, const QString& error) {
        if (!error.isEmpty()) {
          completion({}, *uncertain, error);
          return;
        }
        const QJsonValue token = reply.value(QLatin1String("token"));
        const QJsonValue generation = reply.value(QLatin1String("generation"));
        const QJsonValue expires = reply.value(QLatin1String("expiresAtMs"));
        PersonalWorkingCopyLease lease{token.toString(), generation.toString(), expires.toString()};
        // Both numbers travel as decimal strings, so a JSON number is refused. Testing the type
        // first matters because toString gives an empty string for a value of another type.
        if (!token.isString() || !generation.isString() || !expires.isString() ||
            !ZoftaIdentity::isUuidV7(lease.token) ||
            !working_copy_detail::decimalValue(lease.generation, nullptr) ||
            !working_copy_detail::decimalValue(lease.expiresAtMs, nullptr)) {
          completion(
              {}, false,
              QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid writer-lease response."));
          return;
        }
        completion(lease, false, QString());
      },
      0, uncertain);
}

void PersonalWorkingCopyClient::acquireLease(const PersonalRepositoryTarget& target, const QString& draftId,
                                             const QString& sessionId, int seconds,
                                             LeaseCompletion completion) {
  // The same request and checks as the recovering form; the uncertainty flag is dropped for
  // callers that need only the lease or the error.
  acquireLeaseRecovering(target, draftId, sessionId, seconds,
                         [completion](const PersonalWorkingCopyLease& lease, bool, const QString& error) {
                           completion(lease, error);
                         });
}

void PersonalWorkingCopyClient::releaseLease(const PersonalRepositoryTarget& target, const QString& draftId,
                                             const QString& sessionId, const QString& fencingToken,
                                             ErrorCompletion completion) {
  // The fencing token names the lease being given up, so the one from the acquired lease has to be
  // passed back.
  if (!ZoftaIdentity::isUuidV7(draftId) || !ZoftaIdentity::isUuidV7(sessionId) ||
      !ZoftaIdentity::isUuidV7(fencingToken)) {
    completion(QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "Invalid draft, session or fencing UUIDv7."));
    return;
  }
  const QJsonObject body{{QStringLiteral("sessionId"), sessionId},
                         {QStringLiteral("fencingToken"), fencingToken}};
  request(target, "POST", draftPath(draftId, "/release"), body,
          [completion](const QJsonObject& reply, const QString& error) {
            if (!error.isEmpty()) {
              // The reply must hold the JSON value true; a missing field or the string "true"
              // counts as an invalid response, not as a release.
              completion(error);
            } else if (reply.value(QLatin1String("released")) != QJsonValue(true)) {
              completion(QCoreApplication::translate("PersonalWorkingCopyClient",
                                                     "Invalid lease-release response."));
            } else {
              completion(QString());
            }
          });
}

void PersonalWorkingCopyClient::discardDraft(const PersonalRepositoryTarget& target, const QString& draftId,
                                             const QString& sessionId, const QString& fencingToken,
                                             const QString& expectedGeneration, ErrorCompletion completion) {
  // The generation is sent as the caller's expectation of the draft's state, and it must be a
  // decimal string, as in the lease.
  if (!ZoftaIdentity::isUuidV7(draftId) || !ZoftaIdentity::isUuidV7(sessionId) ||
      !ZoftaIdentity::isUuidV7(fencingToken) ||
      !working_copy_detail::decimalValue(expectedGeneration, nullptr)) {
    completion(QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid draft discard request."));
    return;
  }
  const QJsonObject body{{QStringLiteral("sessionId"), sessionId},
                         {QStringLiteral("fencingToken"), fencingToken},
                         {QStringLiteral("expectedGeneration"), expectedGeneration}};
  request(
      target, "POST", draftPath(draftId, "/discard"), body,
      [this, target, draftId, completion](const QJsonObject& reply, const QString& error) {
        if (error.isEmpty() && reply.value(QLatin1String("discarded")) == QJsonValue(true)) {
          completion(QString());
          return;
        }
        // A lost or unexpected reply: the draft being gone is the proof that it was discarded.
        reopen(target, draftId, [completion, error](const PersonalWorkingCopyInfo&, const QString& lookup) {
          // Not found counts as success whatever the first reply said, so discarding a draft that
          // is already gone succeeds too. If the draft is still there, or the lookup fails in
          // another way, the caller gets the first error and not the lookup's.
          if (lookup.endsWith(QLatin1String("(not_found)"))) {
            completion(QString());
          } else {
            completion(error.isEmpty() ? QCoreApplication::translate("PersonalWorkingCopyClient",
                                                                     "Invalid draft discard response.")
                                       : error);
          }
        });
      });
}

}  // namespace velto::app
