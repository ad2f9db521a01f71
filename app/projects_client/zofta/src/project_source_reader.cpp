/*
 * Reads a database's whole catalogue over REST, one request at a time, and delivers one snapshot
 * or an error. A load passes three stages: repository identity, project list, then each project's
 * revision graph page by page. nextRestRequest() sends, handleReply() checks the reply,
 * processRestDocument() takes it in by stage, and the next request follows from the event loop.
 * cancel() raises the generation number, by which replies and timers of an earlier load are known
 * as stale. A project is finished only once validateCompleteGraph() accepts it, and partial
 * results are never delivered.
 */
#include "velto/app/projects_client/project_source_reader.h"
#include <velto/app/projects_client/database_access_manager.h>
#include <velto/app/projects_client/database_refusal.h>

#include "velto/app/projects_client/zofta_identity.h"
#include "zofta_rest_support.h"

#include <velto/map_server/embedded_zofta_host.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <array>
#include <optional>
#include <vector>

namespace velto::app {

namespace {

// Going over one of these limits fails the whole load; nothing is cut down to fit. The body limit
// is 4 MiB (4 * 1024 * 1024).
constexpr qsizetype kMaxBodyBytes = 4194304;
constexpr qsizetype kMaxProjects = 10000;
constexpr qsizetype kMaxPageHeads = 25000;
constexpr qsizetype kMaxPageRevisions = 256;
constexpr qsizetype kMaxCursorBytes = 180000;
constexpr qsizetype kMaxMessageBytes = 65536;
constexpr qint32 kMaxBranchesPerLoad = 25000;
constexpr qint32 kMaxRevisionsPerProject = 25000;
// Reached across projects: two projects of 25000 revisions leave room for 10000 more, and the next
// revision ends the load although no project is over its own limit.
constexpr qint32 kMaxRevisionsPerLoad = 60000;
// Must not exceed kMaxPageRevisions, or a page filled as requested would be refused.
constexpr int kPageSize = 256;

QString readerText(const char* text) {
  return QCoreApplication::translate("ProjectSourceReader", text);
}

// Returns false in every case, so that a parsing step can set its message and give up in one
// statement.
bool fail(QString* message, const char* text) {
  *message = readerText(text);
  return false;
}

// Upper-case digits are refused, so that one hash has one spelling and hashes can be compared as
// plain text.
bool isRecordHash(QStringView text) {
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

bool nullOrString(const QJsonValue& value) {
  return value.isNull() || value.isString();
}

// One HEAD of a page, checked in the order whose first failure names the message.
std::optional<SourceBranch> readHead(const QJsonValue& value, const char** failure) {
  // Each early return sets the failure text first, because the caller passes it on without a null
  // check.
  if (!value.isObject()) {
    *failure = "Invalid ZOFTA graph HEAD.";
    return std::nullopt;
  }
  const QJsonObject head = value.toObject();
  const QJsonValue revision = head.value(QLatin1String("revision"));
  const QJsonValue recordHash = head.value(QLatin1String("recordHash"));
  // A missing key is undefined, neither null nor a string, so both keys must be present even for a
  // branch without commits. Both must be null or neither: a head id without its hash could not be
  // checked against the revision later.
  if (!nullOrString(revision) || !nullOrString(recordHash) || revision.isNull() != recordHash.isNull()) {
    *failure = "Invalid nullable ZOFTA branch HEAD.";
    return std::nullopt;
  }
  const QJsonValue description = head.value(QLatin1String("description"));
  const QJsonValue tags = head.value(QLatin1String("tags"));
  // These two may be absent but not null, unlike the origin and fork ids below, which may be
  // either.
  if ((!description.isUndefined() && !description.isString()) || (!tags.isUndefined() && !tags.isArray())) {
    *failure = "Invalid ZOFTA branch metadata.";
    return std::nullopt;
  }
  SourceBranch branch;
  branch.description = description.toString();
  if (rest::utf8Size(branch.description) > rest::kMaxDescriptionBytes) {
    *failure = "Branch description exceeds the size limit.";
    return std::nullopt;
  }
  const QJsonArray tagList = tags.toArray();
  if (tagList.size() > rest::kMaxTags) {
    *failure = "Too many ZOFTA branch tags.";
    return std::nullopt;
  }
  for (const QJsonValue& tagValue : tagList) {
    const QString tag = tagValue.toString();
    // The size counts UTF-8 bytes, not characters: with the limit of 32, a tag of 17 "é" takes 34
    // bytes and is refused. The search for a duplicate runs over at most 12 tags, so a plain list
    // is enough.
    if (!tagValue.isString() || tag.isEmpty() || rest::utf8Size(tag) > rest::kMaxTagBytes ||
        branch.tags.contains(tag)) {
      *failure = "Invalid ZOFTA branch tag.";
      return std::nullopt;
    }
    branch.tags.append(tag);
  }
  branch.name = head.value(QLatin1String("branch")).toString();
  branch.id = head.value(QLatin1String("branchId")).toString();
  const QJsonValue origin = head.value(QLatin1String("originBranchId"));
  if (!origin.isUndefined() && !origin.isNull()) {
    branch.originBranchId = origin.toString();
    // A value that is not a string becomes an empty text and fails the UUID test, so it needs no
    // type check of its own. The branch id must already be set here for the comparison with
    // itself.
    if (!ZoftaIdentity::isUuidV7(branch.originBranchId) || branch.originBranchId == branch.id) {
      *failure = "Invalid ZOFTA branch creation origin.";
      return std::nullopt;
    }
  }
  const QJsonValue fork = head.value(QLatin1String("forkRevisionId"));
  if (!fork.isUndefined() && !fork.isNull()) {
    branch.forkRevisionId = fork.toString();
    // Relies on the origin having been read above: a fork revision without an origin branch is
    // refused.
    if (!fork.isString() || !ZoftaIdentity::isUuidV7(branch.forkRevisionId) ||
        branch.originBranchId.isEmpty()) {
      *failure = "Invalid ZOFTA branch fork revision.";
      return std::nullopt;
    }
  }
  branch.headRevisionId = revision.toString();
  branch.headRecordHash = recordHash.toString();
  const bool headValid = branch.headRevisionId.isEmpty() ? branch.headRecordHash.isEmpty()
                                                         : ZoftaIdentity::isUuidV7(branch.headRevisionId) &&
                                                               isRecordHash(branch.headRecordHash);
  if (branch.name.isEmpty() || !ZoftaIdentity::isUuidV7(branch.id) || !headValid) {
    *failure = "Invalid or repeated ZOFTA branch HEAD.";
    return std::nullopt;
  }
  return branch;
}

std::optional<SourceRevision> readRevision(const QJsonValue& value) {
  if (!value.isObject()) {
    return std::nullopt;
  }
  const QJsonObject object = value.toObject();
  SourceRevision revision;
  revision.id = object.value(QLatin1String("id")).toString();
  revision.recordHash = object.value(QLatin1String("recordHash")).toString();
  // Missing or wrongly typed fields come out as empty texts, which both tests refuse.
  if (!ZoftaIdentity::isUuidV7(revision.id) || !isRecordHash(revision.recordHash)) {
    return std::nullopt;
  }
  const QJsonValue message = object.value(QLatin1String("message"));
  const QJsonValue originalMessage = object.value(QLatin1String("originalMessage"));
  if ((!message.isUndefined() && !message.isString()) ||
      (!originalMessage.isUndefined() && !originalMessage.isString())) {
    return std::nullopt;
  }
  revision.message = message.toString();
  if (rest::utf8Size(revision.message) > kMaxMessageBytes) {
    return std::nullopt;
  }
  revision.originalMessage = originalMessage.toString();
  const QJsonValue parents = object.value(QLatin1String("parents"));
  const QJsonValue parentHashes = object.value(QLatin1String("parentRecordHashes"));
  if (!parents.isArray() || !parentHashes.isArray()) {
    return std::nullopt;
  }
  const QJsonArray parentList = parents.toArray();
  const QJsonArray hashList = parentHashes.toArray();
  // The two lists belong together by position, so their sizes must agree before the loop below
  // indexes both with one counter.
  if (parentList.size() > 2 || hashList.size() != parentList.size()) {
    return std::nullopt;
  }
  for (qsizetype i = 0; i < parentList.size(); ++i) {
    const QString parent = parentList[i].toString();
    const QString hash = hashList[i].toString();
    // Refuses a revision that is its own parent or names one parent twice. Whether the parent
    // exists is left to validateCompleteGraph(), since it may come on a later page.
    if (!ZoftaIdentity::isUuidV7(parent) || parent == revision.id || revision.parents.contains(parent) ||
        !isRecordHash(hash)) {
      return std::nullopt;
    }
    revision.parents.append(parent);
    revision.parentRecordHashes.append(hash);
  }
  return revision;
}

// A project's revisions by index: parent links resolved once (-1 for a parent the project does
// not hold), so that the passes below walk integers instead of hashing texts.
struct IndexedGraph {
  QHash<QString, qint32> index;
  std::vector<std::array<qint32, 2>> parents;  // -1 where there is none
  std::vector<qint32> visitedBy;               // the walk that last visited each revision
};

// True when revision `target` is `start` or one of its ancestors; `walk` marks this walk's visits.
bool reachesAncestor(IndexedGraph& graph, qint32 start, qint32 target, qint32 walk) {
  std::vector<qint32> stack{start};
  while (!stack.empty()) {
    const qint32 current = stack.back();
    stack.pop_back();
    if (current == target) {
      return true;
    }
    // Keeps the walk finite: it runs before cycles have been ruled out, and a merge can lead to
    // the same ancestor by two paths.
    if (graph.visitedBy[current] == walk) {
      continue;
    }
    graph.visitedBy[current] = walk;
    for (const qint32 parent : graph.parents[current]) {
      // Missing parents have not been refused yet at this point either, so -1 must be skipped
      // before it is used as an index.
      if (parent >= 0) {
        stack.push_back(parent);
      }
    }
  }
  return false;
}

// Checks names and ids for duplicates, and each head and fork against the indexed revisions. It
// needs the index, the resolved parents and the zeroed visit marks from validateCompleteGraph().
bool validBranches(const SourceProject& project, IndexedGraph& graph) {
  QSet<QString> names;
  QSet<QString> ids;
  // The marks start at 0 and the first walk gets number 1. A fresh number for each walk makes
  // older marks count as unvisited, so the array need not be cleared between branches.
  qint32 walk = 0;
  for (const SourceBranch& branch : project.branches) {
    if (branch.name.isEmpty() || names.contains(branch.name) || !ZoftaIdentity::isUuidV7(branch.id) ||
        ids.contains(branch.id)) {
      return false;
    }
    names.insert(branch.name);
    ids.insert(branch.id);
    qint32 head = -1;
    if (branch.headRevisionId.isEmpty()) {
      if (!branch.headRecordHash.isEmpty()) {
        return false;
      }
    } else {
      head = graph.index.value(branch.headRevisionId, -1);
      // The test for a negative head has to stand before the hash comparison, which uses it as an
      // index.
      if (!ZoftaIdentity::isUuidV7(branch.headRevisionId) || head < 0 ||
          project.revisions[head].recordHash != branch.headRecordHash) {
        return false;
      }
    }
    if (!branch.forkRevisionId.isEmpty()) {
      const qint32 fork = graph.index.value(branch.forkRevisionId, -1);
      // The fork revision must lie in the history of the branch's head, the head itself included.
      // A branch without commits has no such history, so it cannot name a fork.
      if (branch.originBranchId.isEmpty() || !ZoftaIdentity::isUuidV7(branch.forkRevisionId) || fork < 0 ||
          head < 0 || !reachesAncestor(graph, head, fork, ++walk)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// Accepts a project only when ids are unique, branches fit the revisions, every parent is present
// with the stated hash and the links form no cycle. An empty project without branch heads passes:
// nothing is reached and nothing was expected.
bool validateCompleteGraph(const SourceProject& project) {
  const qsizetype count = project.revisions.size();
  IndexedGraph graph;
  graph.index.reserve(count);
  for (qsizetype i = 0; i < count; ++i) {
    const SourceRevision& revision = project.revisions[i];
    if (!ZoftaIdentity::isUuidV7(revision.id) || !isRecordHash(revision.recordHash) ||
        graph.index.contains(revision.id) || revision.parents.size() != revision.parentRecordHashes.size() ||
        revision.parents.size() > 2) {
      return false;
    }
    graph.index.insert(revision.id, static_cast<qint32>(i));
  }
  graph.parents.assign(count, {-1, -1});
  graph.visitedBy.assign(count, 0);
  // A second pass, because a parent may stand after its child in the list; resolved in the first
  // pass, such a parent would look missing.
  for (qsizetype i = 0; i < count; ++i) {
    const QStringList& parents = project.revisions[i].parents;
    for (qsizetype p = 0; p < parents.size(); ++p) {
      graph.parents[i][p] = graph.index.value(parents[p], -1);
    }
  }
  if (!validBranches(project, graph)) {
    return false;
  }
  // Every parent is a revision of the project with the stated record hash; count the links.
  std::vector<qint32> waiting(count, 0);
  // One entry more than there are revisions, so that offsets[i + 1] also ends the range of the
  // last one. Counting at parent + 1 lets the running sum below turn counts into starts. For a
  // root 0, its children 1 and 2, and a merge 3 of both, the counts are 0, 2, 1, 1, 0 and the sums
  // 0, 2, 3, 4, 4.
  std::vector<qint32> offsets(count + 1, 0);
  for (qsizetype i = 0; i < count; ++i) {
    const SourceRevision& revision = project.revisions[i];
    for (qsizetype p = 0; p < revision.parents.size(); ++p) {
      const qint32 parent = graph.parents[i][p];
      if (parent < 0 || project.revisions[parent].recordHash != revision.parentRecordHashes[p]) {
        return false;
      }
      ++waiting[i];
      ++offsets[parent + 1];
    }
  }
  // The children of every revision in one array, those of revision i from offsets[i] on.
  for (qsizetype i = 0; i < count; ++i) {
    offsets[i + 1] += offsets[i];
  }
  std::vector<qint32> children(offsets[count]);
  // A separate write position for each parent, since offsets must keep the starts for the walk. In
  // the example above, the children come out as 1, 2, 3, 3.
  std::vector<qint32> filled(offsets.begin(), offsets.end() - 1);
  for (qsizetype i = 0; i < count; ++i) {
    for (const qint32 parent : graph.parents[i]) {
      if (parent >= 0) {
        children[filled[parent]++] = static_cast<qint32>(i);
      }
    }
  }
  // Kahn's walk: every revision is reached only when the parent relation has no cycle.
  std::vector<qint32> ready;
  for (qsizetype i = 0; i < count; ++i) {
    if (waiting[i] == 0) {
      ready.push_back(static_cast<qint32>(i));
    }
  }
  qsizetype reached = 0;
  while (!ready.empty()) {
    const qint32 current = ready.back();
    ready.pop_back();
    ++reached;
    for (qint32 c = offsets[current]; c < offsets[current + 1]; ++c) {
      // A revision becomes ready when its last parent is done: the merge 3 waits for two, so the
      // first visit brings it to 1 and the second to 0.
      if (--waiting[children[c]] == 0) {
        ready.push_back(children[c]);
      }
    }
  }
  // Revisions in a cycle, and those descending from one, never get down to 0. Two that name each
  // other as parent leave the ready list empty, so 0 is reached instead of 2.
  return reached == count;
}

ProjectSourceReader::ProjectSourceReader(QObject* parent, RequestSender requestSender)
    : QObject(parent), requestSender(std::move(requestSender)) {
  // The parameter hides the member of the same name and has been moved from, so only the access
  // through this sees the stored sender. Without a sender the reader makes its own manager; with
  // one, networkManager stays null.
  if (!this->requestSender) {
    networkManager = std::make_unique<app::DatabaseAccessManager>();
  }
}

ProjectSourceReader::~ProjectSourceReader() {
  // The abort's finished signal reaches the handler with a stale generation, which only
  // schedules the reply's deletion.
  cancel();
}

// Everything one load gathers; load() has to clear it before the first request, because cancel()
// leaves it as it is.
void ProjectSourceReader::resetLoadState() {
  repositoryId.clear();
  projects.clear();
  stage = 0;
  projectIndex = 0;
  branchTotal = 0;
  revisionTotal = 0;
  cursor.clear();
  seenCursors.clear();
  revisionIndex.clear();
}

// Starting a load drops the one before it, whose callback is then never called. Errors found
// before the first request reach the callback before this method returns, so a caller must be
// ready for that.
void ProjectSourceReader::load(const ProjectServerProfile& newProfile, Completion done) {
  cancel();
  ProjectServerProfile copy = newProfile;
  if (copy.connectionType == QLatin1String("local")) {
    QString error;
    const QString url = map_server::embeddedZoftaEndpoint(copy.localPath, copy.personal, nullptr, &error);
    if (url.isEmpty()) {
      // The callback is called directly, since it has not been stored yet and complete() would
      // find none.
      if (done) {
        done(SourceSnapshot{}, error.isEmpty() ? readerText("Embedded ZOFTA could not start.")
                                               : databaseRefusalText(error, QString(), copy.localPath));
      }
      return;
    }
    // From here on a local database is an ordinary remote one at the endpoint its embedded host
    // gave, so the checks and requests below serve both.
    copy.connectionType = QStringLiteral("remote");
    copy.endpoint = url;
  }
  profile = std::move(copy);
  pendingCallback = std::move(done);
  resetLoadState();
  const quint64 current = generation;
  if (profile.connectionType != QLatin1String("remote")) {
    complete(current, readerText("Unsupported database connection type."));
    return;
  }
  if (!profile.authMode.isEmpty() && profile.authMode != QLatin1String("None")) {
    complete(current, readerText("ZOFTA REST authentication is not implemented; select 'None' to connect."));
    return;
  }
  if (!rest::acceptableEndpoint(profile.endpoint)) {
    complete(current, readerText("Invalid REST database endpoint."));
    return;
  }
  nextRestRequest(current);
}

void ProjectSourceReader::cancel() {
  // Raised before the abort, because abort() makes the reply emit finished at once; under the old
  // number handleReply() would report the cancellation as a failed load.
  ++generation;
  pendingCallback = nullptr;
  if (QNetworkReply* reply = activeReply.data()) {
    // Cleared first, so that nothing running during the abort finds the reply still active.
    activeReply.clear();
    reply->abort();
  }
  if (networkManager) {
    networkManager->clearConnectionCache();
  }
}

QString ProjectSourceReader::requestPath() const {
  if (stage == 0) {
    return QStringLiteral("/repository");
  }
  if (stage == 1) {
    return QStringLiteral("/projects");
  }
  // Needs a valid projectIndex; nextRestRequest() ends the load before calling this once all
  // projects are read.
  QString path = QStringLiteral("/projects/") + rest::segment(projects[projectIndex].id) +
                 QStringLiteral("/revision-graph?limit=%1").arg(kPageSize);
  if (!cursor.isEmpty()) {
    path += QStringLiteral("&cursor=") + rest::segment(cursor);
  }
  return path;
}

void ProjectSourceReader::nextRestRequest(quint64 forGeneration) {
  // Drops a step queued for an earlier load, which would otherwise send a second request within
  // the new one.
  if (forGeneration != generation) {
    return;
  }
  // The only successful end of a load. A database without projects comes here straight after its
  // project list and yields a snapshot with an empty list.
  if (stage == 2 && projectIndex >= projects.size()) {
    complete(forGeneration, QString());
    return;
  }
  const QUrl url(rest::apiBase(profile.endpoint) + requestPath(), QUrl::TolerantMode);
  const QNetworkRequest request = rest::jsonRequest(url, timeouts.transferMs);
  QNetworkReply* reply = nullptr;
  if (requestSender) {
    reply = requestSender(request);
  } else if (!profile.wireGuardProfileId.isEmpty()) {
    complete(forGeneration,
             QCoreApplication::translate("QObject", "WireGuard is unavailable in this build."));
    return;
  } else {
    reply = networkManager->get(request);
  }
  if (!reply) {
    // Nothing else would ever end this load: no handler, and nothing for the watchdog to abort.
    complete(forGeneration,
             readerText("ZOFTA request failed: %1").arg(readerText("the connection sent no request")));
    return;
  }
  activeReply = reply;
  QPointer<QNetworkReply> guarded(reply);
  // The timer is not stopped when the reply finishes; the guarded pointer is null once the reply
  // is deleted, so a late timer does nothing. It bounds the total time, which the transfer limit
  // does not: a reply that keeps trickling is still aborted, after 15 seconds by default, and
  // reported through handleReply() as a failed request.
  QTimer::singleShot(timeouts.watchdogMs, Qt::CoarseTimer, this, [this, forGeneration, guarded] {
    if (forGeneration == generation && guarded) {
      guarded->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, forGeneration] { handleReply(reply, forGeneration); });
}

void ProjectSourceReader::handleReply(QNetworkReply* reply, quint64 forGeneration) {
  // Scheduled before the first return, so that stale and failed replies are freed too.
  reply->deleteLater();
  if (forGeneration != generation) {
    return;
  }
  if (activeReply == reply) {
    activeReply.clear();
  }
  if (reply->error() != QNetworkReply::NoError) {
    complete(forGeneration, readerText("ZOFTA request failed: %1").arg(reply->errorString()));
    return;
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Other success codes are refused as well: a 204, for instance, has no document to read.
  if (status != 200) {
    complete(forGeneration, readerText("ZOFTA request returned HTTP %1").arg(status));
    return;
  }
  if (reply->bytesAvailable() > kMaxBodyBytes) {
    complete(forGeneration, readerText("ZOFTA response exceeds the size limit."));
    return;
  }
  QString message;
  if (!processRestDocument(reply->readAll(), &message)) {
    complete(forGeneration, message);
    return;
  }
  // From the event loop, so that this reply's stack unwinds first.
  QTimer::singleShot(0, this, [this, forGeneration] { nextRestRequest(forGeneration); });
}

void ProjectSourceReader::complete(quint64 forGeneration, const QString& error) {
  if (forGeneration != generation) {
    return;
  }
  // Taken out before it is called, so that a callback starting another load can store its own
  // without losing it, and a second end of the same load finds nothing to call.
  const Completion done = std::exchange(pendingCallback, nullptr);
  if (!done) {
    return;
  }
  if (!error.isEmpty()) {
    done(SourceSnapshot{}, error);
    return;
  }
  done(SourceSnapshot{repositoryId, projects}, QString());
}

bool ProjectSourceReader::processRestDocument(const QByteArray& body, QString* message) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    return fail(message, "Invalid ZOFTA JSON response.");
  }
  const QJsonObject object = document.object();
  if (stage == 0) {
    return processRepository(object, message);
  }
  if (stage == 1) {
    return processProjectList(object, message);
  }
  // Guards the index that processGraphPage() uses without a check.
  if (projectIndex >= projects.size()) {
    return fail(message, "ZOFTA returned an incomplete revision graph.");
  }
  return processGraphPage(object, message);
}

bool ProjectSourceReader::processRepository(const QJsonObject& document, QString* message) {
  // Checked before anything else is read, so that an incompatible database is reported as such and
  // no project is requested from it.
  const QString incompatible = ModelCodecCompatibility::error(document);
  if (!incompatible.isEmpty()) {
    *message = incompatible;
    return false;
  }
  repositoryId = document.value(QLatin1String("repositoryId")).toString();
  if (!ZoftaIdentity::isUuidV7(repositoryId)) {
    return fail(message, "Invalid ZOFTA repository UUIDv7.");
  }
  // Advances only after the identity is accepted; the stage decides both the next path and how its
  // reply is read.
  stage = 1;
  return true;
}

bool ProjectSourceReader::processProjectList(const QJsonObject& document, QString* message) {
  const QJsonValue list = document.value(QLatin1String("projects"));
  if (!list.isArray() || list.toArray().size() > kMaxProjects) {
    return fail(message, "Invalid or oversized ZOFTA project list.");
  }
  QSet<QString> ids;
  for (const QJsonValue& element : list.toArray()) {
    if (!element.isObject()) {
      return fail(message, "Invalid project record.");
    }
    const QJsonObject record = element.toObject();
    SourceProject project;
    project.id = record.value(QLatin1String("id")).toString();
    project.name = record.value(QLatin1String("name")).toString();
    if (!ZoftaIdentity::isUuidV7(project.id) || project.name.isEmpty() || ids.contains(project.id)) {
      return fail(message, "Invalid or duplicate project identity.");
    }
    ids.insert(project.id);
    projects.append(std::move(project));
  }
  stage = 2;
  projectIndex = 0;
  return true;
}

// Takes in one page of the current project. With 600 revisions and full pages of 256, three pages
// bring 256, 256 and 88; the first two carry a cursor, the third is marked complete with a null
// cursor.
bool ProjectSourceReader::processGraphPage(const QJsonObject& document, QString* message) {
  const QJsonValue heads = document.value(QLatin1String("heads"));
  const QJsonValue revisions = document.value(QLatin1String("revisions"));
  const QJsonValue complete = document.value(QLatin1String("complete"));
  const QJsonValue nextCursor = document.value(QLatin1String("nextCursor"));
  // The cursor must be present even on the last page, as an explicit null: a missing key is
  // undefined and fails here.
  if (!heads.isArray() || !revisions.isArray() || !complete.isBool() ||
      revisions.toArray().size() > kMaxPageRevisions || heads.toArray().size() > kMaxPageHeads ||
      !nullOrString(nextCursor) || rest::utf8Size(nextCursor.toString()) > kMaxCursorBytes) {
    return fail(message, "Invalid ZOFTA revision graph page.");
  }
  const QJsonArray headList = heads.toArray();
  QList<SourceBranch> pageHeads;
  pageHeads.reserve(headList.size());
  QSet<QString> pageIds;
  for (const QJsonValue& value : headList) {
    const char* failure = nullptr;
    std::optional<SourceBranch> head = readHead(value, &failure);
    if (!head) {
      return fail(message, failure);
    }
    if (pageIds.contains(head->id)) {
      return fail(message, "Invalid or repeated ZOFTA branch HEAD.");
    }
    pageIds.insert(head->id);
    pageHeads.append(std::move(*head));
  }
  SourceProject& project = projects[projectIndex];
  // An empty cursor marks a project's first page. Only that page sets and counts the branches;
  // later pages must repeat the same list in the same order, or the pages would describe different
  // states of the project.
  if (cursor.isEmpty()) {
    branchTotal += static_cast<qint32>(pageHeads.size());
    if (branchTotal > kMaxBranchesPerLoad) {
      return fail(message, "Too many branches to display.");
    }
    project.branches = std::move(pageHeads);
  } else if (pageHeads != project.branches) {
    return fail(message, "ZOFTA graph HEADs changed during pagination.");
  }
  const QJsonArray revisionList = revisions.toArray();
  const bool last = complete.toBool();
  // Without this, a database could go on sending empty pages with new cursors and the load would
  // not end.
  if (revisionList.isEmpty() && !last) {
    return fail(message, "ZOFTA returned an empty intermediate graph page.");
  }
  for (const QJsonValue& value : revisionList) {
    std::optional<SourceRevision> revision = readRevision(value);
    // The index spans all pages of the project, so a revision repeated on a later page is caught
    // too.
    if (!revision || revisionIndex.contains(revision->id)) {
      return fail(message, "Invalid or repeated ZOFTA graph revision.");
    }
    revisionIndex.insert(revision->id, static_cast<qint32>(project.revisions.size()));
    project.revisions.append(std::move(*revision));
    ++revisionTotal;
    if (project.revisions.size() > kMaxRevisionsPerProject || revisionTotal > kMaxRevisionsPerLoad) {
      return fail(message, "Revision graph exceeds the GUI's safe display limit.");
    }
  }
  if (last) {
    // The whole graph is checked only here, because parents and heads may refer to revisions of
    // any page.
    if (!nextCursor.isNull() || !validateCompleteGraph(project)) {
      return fail(message, "ZOFTA returned an incomplete revision graph.");
    }
    project.graphComplete = true;
    ++projectIndex;
    // The next project must start with an empty cursor, or its first page would be taken for a
    // later one, and its revisions must be counted from position 0 again.
    cursor.clear();
    seenCursors.clear();
    revisionIndex.clear();
    return true;
  }
  const QString next = nextCursor.toString();
  // An empty cursor would ask for the first page again, and a known one, such as A after A and B,
  // for a page already read.
  if (next.isEmpty() || seenCursors.contains(next)) {
    return fail(message, "ZOFTA revision graph cursor did not advance.");
  }
  seenCursors.insert(next);
  cursor = next;
  return true;
}

}  // namespace velto::app
