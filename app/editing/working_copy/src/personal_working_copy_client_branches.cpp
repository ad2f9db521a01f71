// Branch History pages: a branch's HEAD, its commits page by page, and the archived actions of
// one revision. A page whose parts do not fit together is refused whole.

#include <velto/app/editing/personal_working_copy_client.h>

#include <velto/app/projects_client/zofta_identity.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace velto::app {
namespace {

// Each call checks the caller's arguments, sends one GET through request() and turns the JSON
// reply into a plain value or rows for a completion callback. Bad arguments reach the completion
// with an error text before a request is made; on success that text is empty. No paging state is
// kept here: the cursor or next offset handed to the completion is what the caller passes back as
// `after` or `offset` for the following page. Duplicates are therefore looked for within one page
// only, and joining pages is the caller's task.
constexpr int kCommitPageSize = 10;
constexpr int kActionPageSize = 50;
// Caps a commit's action count, the offset a caller may ask for and the total a reply may state.
// An offset equal to the cap is accepted, so 4096 actions can be paged right up to the end.
constexpr int kMaximumActions = 4096;
// This limit and the two text limits below are compared with QString::size(), so they count UTF-16
// units, not encoded bytes.
constexpr qsizetype kMaximumBranchName = 200;
constexpr qsizetype kMaximumMessage = 4096;
constexpr qsizetype kMaximumLabel = 4096;
constexpr qsizetype kMaximumParents = 2;

bool validBranchName(const QString& name) {
  return !name.isEmpty() && name.size() <= kMaximumBranchName;
}

// Percent-encoding keeps a name with a slash in one path segment: "feature/a" becomes
// "feature%2Fa". The pieces are joined with + because QString::arg() would take the "%2" in such a
// name for a placeholder.
QString branchPath(const QString& projectId, const QString& branch) {
  return QStringLiteral("/projects/") + projectId + QStringLiteral("/branches/") +
         QString::fromLatin1(QUrl::toPercentEncoding(branch));
}

bool uuidV7String(const QJsonValue& value) {
  return value.isString() && ZoftaIdentity::isUuidV7(value.toString());
}

// A JSON number holding a whole value within [low, high].
std::optional<int> wholeNumber(const QJsonValue& value, int low, int high) {
  if (!value.isDouble()) {
    return std::nullopt;
  }
  const double number = value.toDouble();
  // The range test is negated so that NaN, which fails both comparisons, is refused as well. The
  // floor test then drops 3.5 but keeps 3.0.
  if (!(number >= low && number <= high) || std::floor(number) != number) {
    return std::nullopt;
  }
  // The conversion has to follow the range test, since casting a double that does not fit an int
  // is undefined.
  return int(number);
}

// The commit's row, with its predecessor in `predecessor`; nothing when the commit is malformed.
std::optional<QJsonObject> commitRow(const QJsonValue& value, QString* predecessor) {
  if (!value.isObject()) {
    return std::nullopt;
  }
  const QJsonObject commit = value.toObject();
  // toObject() and toString() give empty values for a wrong or missing type, so a missing revision
  // shows up below as an empty id that is no UUID.
  const QJsonObject revision = commit.value(QLatin1String("revision")).toObject();
  const QString id = revision.value(QLatin1String("id")).toString();
  const QJsonValue message = revision.value(QLatin1String("message"));
  const QJsonValue parents = revision.value(QLatin1String("parents"));
  const QJsonValue actions = commit.value(QLatin1String("actions"));
  const QJsonValue checkpoint = commit.value(QLatin1String("checkpointOnly"));
  const std::optional<int> count =
      wholeNumber(commit.value(QLatin1String("actionCount")), 0, kMaximumActions);
  // The action count and the checkpoint flag must both agree with the array: three ids need a
  // count of 3 and false, an empty array needs 0 and true. `!count` comes before `*count`, so the
  // optional is read only when it holds a value.
  if (!ZoftaIdentity::isUuidV7(id) || !parents.isArray() || parents.toArray().size() > kMaximumParents ||
      !message.isString() || message.toString().size() > kMaximumMessage || !count || !checkpoint.isBool() ||
      !actions.isArray() || actions.toArray().size() != *count ||
      checkpoint.toBool() != actions.toArray().isEmpty()) {
    return std::nullopt;
  }
  // One named array supplies both iterators; two toArray() calls would pair iterators of different
  // temporaries.
  const QJsonArray parentList = parents.toArray();
  if (!std::all_of(parentList.begin(), parentList.end(), uuidV7String)) {
    return std::nullopt;
  }
  const QJsonValue logical = commit.value(QLatin1String("logicalParentRevisionId"));
  // Null says that the commit has no logical predecessor. An absent key says nothing either way
  // and is refused.
  if (!commit.contains(QLatin1String("logicalParentRevisionId")) ||
      !(logical.isNull() || uuidV7String(logical))) {
    return std::nullopt;
  }
  QSet<QString> seen;
  for (const QJsonValue& action : actions.toArray()) {
    if (!uuidV7String(action) || seen.contains(action.toString())) {
      return std::nullopt;
    }
    seen.insert(action.toString());
  }
  *predecessor = logical.toString();
  // firstParent comes from logicalParentRevisionId, not from parents[0], and is empty when that is
  // null. The parents and action ids are checked but not passed on.
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("message"), message.toString()},
                     {QStringLiteral("firstParent"), *predecessor},
                     {QStringLiteral("actionCount"), *count},
                     {QStringLiteral("checkpointOnly"), checkpoint.toBool()}};
}

// Runs commitRow on each entry and carries its predecessor over to the next one, so the rows are
// checked as a newest-to-oldest chain. *nextCursor is written only on success and is empty on the
// last page.
std::optional<QList<QJsonObject>> commitRows(const QJsonObject& reply, bool afterCursor,
                                             QString* nextCursor) {
  const QJsonValue commits = reply.value(QLatin1String("commits"));
  const QJsonValue next = reply.value(QLatin1String("nextCursor"));
  // An empty page is accepted only as the first one, for a branch without commits. A cursor is
  // handed out only when the last row still has a predecessor, so the page after it must hold
  // something.
  if (!commits.isArray() || commits.toArray().size() > kCommitPageSize ||
      !(next.isNull() || uuidV7String(next)) || (afterCursor && commits.toArray().isEmpty())) {
    return std::nullopt;
  }
  QList<QJsonObject> rows;
  QSet<QString> seen;
  QString expected;
  for (const QJsonValue& value : commits.toArray()) {
    QString predecessor;
    const std::optional<QJsonObject> row = commitRow(value, &predecessor);
    if (!row) {
      return std::nullopt;
    }
    const QString id = row->value(QLatin1String("id")).toString();
    // While the previous row names a predecessor, this row must be that commit; a gap or a changed
    // order ends the page.
    if (seen.contains(id) || (!expected.isEmpty() && id != expected)) {
      return std::nullopt;
    }
    seen.insert(id);
    rows.append(*row);
    expected = predecessor;
  }
  // The cursor must agree with where the chain stops. Rows C, B, A with no predecessor for A need
  // a null cursor. Rows C, B with A still to come need the cursor B, the id of the last row shown
  // and not of the next one.
  if (next.isNull()
          ? !(rows.isEmpty() || expected.isEmpty())
          : rows.isEmpty() || next.toString() != rows.last().value(QLatin1String("id")).toString() ||
                expected.isEmpty()) {
    return std::nullopt;
  }
  *nextCursor = next.toString();
  return rows;
}

}  // namespace

// Completes with the HEAD's id, or with an empty id and an empty error for a branch that has no
// revision yet. Callers must therefore test the error text, not the id, to detect failure.
void PersonalWorkingCopyClient::branchHead(const PersonalRepositoryTarget& target, const QString& projectId,
                                           const QString& branchId, HeadCompletion completion) {
  if (!ZoftaIdentity::isUuidV7(projectId) || !ZoftaIdentity::isUuidV7(branchId)) {
    completion({},
               QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid project or branch UUIDv7."));
    return;
  }
  request(target, "GET", QStringLiteral("/projects/%1/branch-ids/%2").arg(projectId, branchId), {},
          [branchId, completion](const QJsonObject& reply, const QString& error) {
            if (!error.isEmpty()) {
              completion({}, error);
              return;
            }
            const QJsonValue revision = reply.value(QLatin1String("revision"));
            // The reply must name the branch that was asked for. A missing revision is not null
            // and yields an empty string, so it is refused rather than read as an unborn branch.
            if (reply.value(QLatin1String("branchId")).toString() != branchId ||
                !(revision.isNull() || ZoftaIdentity::isUuidV7(revision.toString()))) {
              completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                                         "Invalid personal branch HEAD response."));
              return;
            }
            completion(revision.toString(), QString());
          });
}

void PersonalWorkingCopyClient::branchHistoryPage(const PersonalRepositoryTarget& target,
                                                  const QString& projectId, const QString& branch,
                                                  const QString& after, CommitPageCompletion completion,
                                                  const QString& draftId) {
  // An empty `after` asks for the first page, so it is exempt from the UUID test.
  if (!ZoftaIdentity::isUuidV7(projectId) || !validBranchName(branch) ||
      (!after.isEmpty() && !ZoftaIdentity::isUuidV7(after))) {
    completion({}, {},
               QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid branch History request."));
    return;
  }
  if (!draftId.isEmpty() && !ZoftaIdentity::isUuidV7(draftId)) {
    completion({}, {},
               QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid History draft identity."));
    return;
  }
  // arg() applies to the second literal alone, because the member call binds tighter than +. The
  // encoded branch name is never scanned for placeholders.
  QString path =
      branchPath(projectId, branch) + QStringLiteral("/action-history?limit=%1").arg(kCommitPageSize);
  if (!after.isEmpty()) {
    path += QLatin1String("&after=") + after;
  }
  if (!draftId.isEmpty()) {
    path += QLatin1String("&draftId=") + draftId;
  }
  // The reply check only needs to know whether a cursor was sent, so the callback captures this
  // flag instead of the id.
  const bool afterCursor = !after.isEmpty();
  request(target, "GET", path, {}, [afterCursor, completion](const QJsonObject& reply, const QString& error) {
    if (!error.isEmpty()) {
      completion({}, {}, error);
      return;
    }
    QString nextCursor;
    const std::optional<QList<QJsonObject>> rows = commitRows(reply, afterCursor, &nextCursor);
    if (!rows) {
      completion({}, {},
                 QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid branch History page."));
      return;
    }
    completion(*rows, nextCursor, QString());
  });
}

// On failure both the next offset and the total are -1. On success a next offset of -1 means that
// the last page was reached, so the error text has to be looked at first.
void PersonalWorkingCopyClient::archivedActionPage(const PersonalRepositoryTarget& target,
                                                   const QString& projectId, const QString& branch,
                                                   const QString& revisionId, int offset,
                                                   ActionPageCompletion completion, const QString& draftId) {
  if (!ZoftaIdentity::isUuidV7(projectId) || !ZoftaIdentity::isUuidV7(revisionId) ||
      !validBranchName(branch) || offset < 0 || offset > kMaximumActions) {
    completion({}, -1, -1,
               QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid archived History request."));
    return;
  }
  if (!draftId.isEmpty() && !ZoftaIdentity::isUuidV7(draftId)) {
    completion({}, -1, -1,
               QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid History draft identity."));
    return;
  }
  QString path =
      branchPath(projectId, branch) + QStringLiteral("/action-history/%1/events?offset=%2&limit=%3")
                                          .arg(revisionId)
                                          .arg(offset)
                                          .arg(kActionPageSize);
  if (!draftId.isEmpty()) {
    path += QLatin1String("&draftId=") + draftId;
  }
  request(
      target, "GET", path, {},
      [revisionId, offset, completion](const QJsonObject& reply, const QString& error) {
        if (!error.isEmpty()) {
          completion({}, -1, -1, error);
          return;
        }
        const QJsonValue actions = reply.value(QLatin1String("actions"));
        const QJsonValue nextValue = reply.value(QLatin1String("nextOffset"));
        const std::optional<int> total = wholeNumber(reply.value(QLatin1String("total")), 0, kMaximumActions);
        int next = -1;
        // A next offset must lie beyond the current one, so a caller that follows it always moves
        // forward. Anything else leaves `next` at -1, which pageFits refuses unless the value was
        // null.
        if (nextValue.isDouble() && std::floor(nextValue.toDouble()) == nextValue.toDouble() &&
            nextValue.toDouble() > offset && nextValue.toDouble() <= kMaximumActions) {
          next = int(nextValue.toDouble());
        }
        const qsizetype n = actions.toArray().size();
        // Offset, row count and total must add up. With a total of 120, offset 50 and 50 rows need
        // next offset 100; offset 100 and 20 rows need null. An offset beyond the total fails even
        // with no rows. `total` is tested before it is dereferenced.
        const bool pageFits =
            reply.value(QLatin1String("revisionId")).toString() == revisionId && actions.isArray() &&
            n <= kActionPageSize && total && offset + n <= *total &&
            (nextValue.isNull() ? offset + n == *total : next != -1 && next == offset + n && next <= *total);
        if (!pageFits) {
          completion(
              {}, -1, -1,
              QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid archived History page."));
          return;
        }
        QList<QJsonObject> rows;
        QSet<QString> seen;
        for (const QJsonValue& value : actions.toArray()) {
          if (!value.isObject()) {
            completion(
                {}, -1, -1,
                QCoreApplication::translate("PersonalWorkingCopyClient", "Invalid archived History action."));
            return;
          }
          QJsonObject action = value.toObject();
          const QString id = action.value(QLatin1String("id")).toString();
          const qsizetype label = action.value(QLatin1String("label")).toString().size();
          // A missing label has size 0 and is refused along with an empty one.
          if (!ZoftaIdentity::isUuidV7(id) || seen.contains(id) || label < 1 || label > kMaximumLabel ||
              !action.value(QLatin1String("frameBase64")).isString()) {
            completion({}, -1, -1,
                       QCoreApplication::translate("PersonalWorkingCopyClient",
                                                   "Invalid archived MODEL action metadata."));
            return;
          }
          seen.insert(id);
          // The frame must be present as a string, but its content is neither decoded nor checked
          // here. It is dropped to keep the rows to metadata; the action's other fields pass
          // through as received.
          action.remove(QStringLiteral("frameBase64"));
          rows.append(action);
        }
        completion(rows, next, *total, QString());
      });
}

}  // namespace velto::app
