/*
 * Sends project, branch and revision changes to a ZOFTA REST server, either a remote endpoint or
 * an embedded host, one write at a time. A public call is tested locally by admit, marked as
 * running by accept, and then goes through sendPinned, which first reads the repository identity;
 * checkIdentity lets sendWrite issue the real request only when id, codec and role fit the
 * profile. The reply handler chosen at the start judges the answer and ends the operation through
 * finish. The busy flag, the pending callback and the optional connection are shared by these
 * steps, so a path that skips finish would block later writes. Callbacks get a result and an error
 * text, where an empty error means success.
 */
#include "velto/app/projects_client/project_source_writer.h"
#include <velto/app/projects_client/database_access_manager.h>
#include <velto/app/projects_client/database_refusal.h>

#include "velto/app/projects_client/zofta_identity.h"
#include "zofta_rest_support.h"

#include <velto/map_server/embedded_zofta_host.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace velto::app {

namespace {

// Upper bound for a reply body, inclusive: 1048576 bytes pass and 1048577 are refused. It applies
// to the identity reply as well as to write replies.
constexpr qsizetype kMaxReplyBytes = 1048576;
// Counted in UTF-8 bytes, not characters: a name of 150 two-byte letters is 300 bytes long and is
// refused by renameProject.
constexpr qsizetype kMaxProjectNameBytes = 200;

// The context string is part of the translation lookup key, so changing it would detach the
// existing translations of these messages.
QString writerText(const char* text) {
  return QCoreApplication::translate("ProjectSourceWriter", text);
}

// Shared by failures that happen before the write leaves, which is why the text can promise that
// nothing was sent.
QString notVerified() {
  return writerText("ZOFTA repository identity could not be verified. No write was sent.");
}

// Returns an empty text when the profile may be written to, otherwise the reason. The repository
// id must be known beforehand because checkIdentity compares the server's answer with it. For
// remote profiles an empty authMode counts the same as 'None'.
QString validateProfile(const ProjectServerProfile& profile) {
  if (profile.pending || !ZoftaIdentity::isUuidV7(profile.repositoryId)) {
    return writerText("Select a verified database with a UUIDv7 repository identity.");
  }
  if (profile.connectionType == QLatin1String("local")) {
    if (!QDir::isAbsolutePath(profile.localPath)) {
      return writerText("An absolute embedded ZOFTA directory is required.");
    }
    return {};
  }
  if (profile.connectionType == QLatin1String("remote")) {
    if (!profile.authMode.isEmpty() && profile.authMode != QLatin1String("None")) {
      return writerText("ZOFTA REST authentication is not implemented; select 'None'.");
    }
    if (!rest::acceptableEndpoint(profile.endpoint)) {
      return writerText("Invalid REST database endpoint.");
    }
    return {};
  }
  return writerText("Unsupported database connection type.");
}

// The base URL of the profile's database, or an empty text with the reason in `error`.
QString baseUrlOf(const ProjectServerProfile& profile, QString* error) {
  // validateProfile has already limited the type to local or remote, so this branch handles remote
  // profiles and leaves `error` untouched.
  if (profile.connectionType != QLatin1String("local")) {
    return profile.endpoint;
  }
  QString hostError;
  const QString url =
      map_server::embeddedZoftaEndpoint(profile.localPath, profile.personal, nullptr, &hostError);
  if (url.isEmpty()) {
    // An empty reason would read as success to the caller.
    *error = hostError.isEmpty() ? writerText("Embedded ZOFTA could not start.")
                                 : databaseRefusalText(hostError, QString(), profile.localPath);
  }
  return url;
}

// Malformed JSON and non-object documents become an empty object. Field lookups then give empty
// strings, so the identity comparisons in the handlers fail instead of needing a separate parse
// test.
QJsonObject parsedObject(const QByteArray& body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  return document.isObject() ? document.object() : QJsonObject();
}

// A reply without an "error" object is passed on as an empty one. Callers test the returned text
// for emptiness and then build their own message from the HTTP status.
QString envelopeMessage(const QJsonObject& object) {
  const QJsonObject error = object.value(QLatin1String("error")).toObject();
  return databaseRefusalText(error);
}

// An aborted reply is closed and has nothing to read.
QByteArray bodyOf(QNetworkReply* reply) {
  return reply->isReadable() ? reply->readAll() : QByteArray();
}

// Gives 0 when no HTTP status was received, for example after a refused connection, because an
// invalid QVariant converts to 0. Handlers use that to tell a lost response from a server's
// refusal.
int statusOf(QNetworkReply* reply) {
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Keeps the order of the list, which handleCreation relies on when it compares the tags echoed by
// the server.
QJsonArray tagArray(const QStringList& tags) {
  QJsonArray array;
  for (const QString& tag : tags) {
    array.append(tag);
  }
  return array;
}

// Limits are measured in UTF-8 bytes for the texts and in entries for the tag list. An empty
// result means the metadata is acceptable; an empty description passes.
QString unbornMetadataError(const QStringList& tags, const QString& description) {
  if (rest::utf8Size(description) > rest::kMaxDescriptionBytes || tags.size() > rest::kMaxTags) {
    return writerText("Branch description or tags exceed the ZOFTA limits.");
  }
  for (qsizetype i = 0; i < tags.size(); ++i) {
    // indexOf finds the first occurrence, so a smaller index means a repeat. With the tags a, b, a
    // the entry at i = 2 is first found at 0, and 0 < 2 refuses the list.
    if (tags[i].isEmpty() || rest::utf8Size(tags[i]) > rest::kMaxTagBytes || tags.indexOf(tags[i]) < i) {
      return writerText("Invalid or duplicate branch tag.");
    }
  }
  return {};
}

}  // namespace

// An empty connectionFactory is allowed. sendPinned then uses networkManager for remote profiles
// too, unless the profile names a WireGuard profile.
ProjectSourceWriter::ProjectSourceWriter(QObject* parent, ConnectionFactory connectionFactory)
    : QObject(parent),
      connectionFactory(std::move(connectionFactory)),
      networkManager(new app::DatabaseAccessManager(this)) {}

ProjectSourceWriter::~ProjectSourceWriter() = default;

// The single exit for an accepted operation. State is cleared and the callback is taken out of the
// member before it is called, so the callback may start the next write at once. Calling it first
// would make that nested write fail as busy, and clearing afterwards would wipe the nested write's
// own state.
void ProjectSourceWriter::finish(const QString& result, const QString& error) {
  connection.reset();
  busy = false;
  const Completion done = std::exchange(pendingCallback, nullptr);
  if (done) {
    done(result, error);
  }
}

// Must follow a successful admit and precede sendPinned. sendPinned can call finish before it
// returns, and finish needs the callback to be stored by then.
void ProjectSourceWriter::accept(Completion done) {
  busy = true;
  pendingCallback = std::move(done);
}

// deleteLater postpones the deletion to the event loop, so handlers can release the reply first
// and still read its status, body and error text in the same call.
void ProjectSourceWriter::release(QNetworkReply* reply) {
  if (activeReply == reply) {
    activeReply.clear();
  }
  reply->deleteLater();
}

// Limits the total time of one request, since the timer is not restarted by progress. abort makes
// the reply emit finished, so a timeout takes the same handler path as other failures. The
// QPointer turns null once the reply is deleted, which makes a late timer harmless, and using this
// as context drops the timer together with the writer.
void ProjectSourceWriter::watch(QNetworkReply* reply, int milliseconds) {
  QPointer<QNetworkReply> guarded(reply);
  QTimer::singleShot(milliseconds, Qt::CoarseTimer, this, [guarded] {
    if (guarded) {
      guarded->abort();
    }
  });
}

// ---- creations

void ProjectSourceWriter::createProject(const ProjectServerProfile& profile, const QString& name,
                                        Completion done) {
  start(profile, Project, QString(), name, QString(), QString(), QStringList(), QString(), std::move(done));
}

void ProjectSourceWriter::createBranch(const ProjectServerProfile& profile, const QString& projectId,
                                       const QString& name, const QString& sourceBranchId,
                                       const QString& revisionId, Completion done) {
  start(profile, Branch, projectId, name, sourceBranchId, revisionId, QStringList(), QString(),
        std::move(done));
}

void ProjectSourceWriter::createUnbornBranch(const ProjectServerProfile& profile, const QString& projectId,
                                             const QString& name, const QStringList& tags,
                                             const QString& description, Completion done) {
  start(profile, UnbornBranch, projectId, name, QString(), QString(), tags, description, std::move(done));
}

// Common path of the three creations; arguments that an operation does not use arrive empty. The
// server is given an id generated here, so that handleCreation can match the reply to this very
// request.
void ProjectSourceWriter::start(const ProjectServerProfile& profile, Operation operation,
                                const QString& projectId, const QString& name, const QString& sourceBranchId,
                                const QString& revisionId, const QStringList& tags,
                                const QString& description, Completion done) {
  // Captures by reference, which holds because admit runs the lambda before it returns.
  const auto ownTests = [&]() -> QString {
    const QString missing = writerText("Missing project or branch name/source.");
    // The trimmed name is used only for the blank test; the name is sent as given, with any
    // surrounding spaces, and the reply must echo it in that form.
    if (name.trimmed().isEmpty() || (operation != Project && projectId.isEmpty())) {
      return missing;
    }
    if (operation == Branch) {
      if (sourceBranchId.isEmpty()) {
        return missing;
      }
      // The revision is optional. When it is empty, the "revision" field is left out of the body
      // further down instead of being sent as an empty string.
      if (!ZoftaIdentity::isUuidV7(projectId) || !ZoftaIdentity::isUuidV7(sourceBranchId) ||
          (!revisionId.isEmpty() && !ZoftaIdentity::isUuidV7(revisionId))) {
        return writerText("Canonical ZOFTA writes require UUIDv7 project, source branch and revision IDs.");
      }
    }
    if (operation == UnbornBranch) {
      if (!ZoftaIdentity::isUuidV7(projectId)) {
        return writerText("Canonical ZOFTA branch creation requires a UUIDv7 project ID.");
      }
      return unbornMetadataError(tags, description);
    }
    return {};
  };
  QString baseUrl;
  if (!admit(profile, done, &baseUrl, ownTests)) {
    return;
  }
  const QString newId = ZoftaIdentity::newUuidV7();
  // From here on `done` has been moved into the member, so errors must be reported through finish
  // and no longer through the parameter.
  accept(std::move(done));
  QString path = QStringLiteral("/projects");
  QJsonObject body{{QStringLiteral("id"), newId}, {QStringLiteral("name"), name}};
  if (operation == Project) {
    body.insert(QStringLiteral("unborn"), true);
  } else {
    // A project creation posts to /projects, while both kinds of branch post to
    // /projects/<id>/branches and differ only in their bodies.
    path += QLatin1Char('/') + rest::segment(projectId) + QStringLiteral("/branches");
  }
  if (operation == Branch) {
    body.insert(QStringLiteral("fromBranchId"), sourceBranchId);
    if (!revisionId.isEmpty()) {
      body.insert(QStringLiteral("revision"), revisionId);
    }
  }
  if (operation == UnbornBranch) {
    body.insert(QStringLiteral("unborn"), true);
    body.insert(QStringLiteral("description"), description);
    body.insert(QStringLiteral("tags"), tagArray(tags));
  }
  // The lambda copies its values because it runs after two network round trips, when the caller's
  // arguments may be gone.
  sendPinned(profile, baseUrl, QByteArrayLiteral("POST"), path, body,
             [this, operation, name, newId, tags, description](QNetworkReply* reply) {
               handleCreation(reply, operation, name, newId, tags, description);
             });
}

// Success needs status 201 and a reply that echoes what was requested. A mismatch after a 201 is
// reported as an error with advice to refresh, since the server may have stored something by then.
void ProjectSourceWriter::handleCreation(QNetworkReply* reply, Operation operation, const QString& name,
                                         const QString& newId, const QStringList& tags,
                                         const QString& description) {
  release(reply);
  const int status = statusOf(reply);
  // Tested on the buffered size before reading, so an oversized body is neither copied nor parsed.
  if (reply->bytesAvailable() > kMaxReplyBytes) {
    finish({}, writerText("ZOFTA write response exceeds the size limit. Refresh before retrying."));
    return;
  }
  const QJsonDocument document = QJsonDocument::fromJson(bodyOf(reply));
  const QJsonObject object = document.isObject() ? document.object() : QJsonObject();
  if (status != 201) {
    // Without a status it is unknown whether the server carried out the write, so the text warns
    // of a possible success instead of reporting a refusal.
    if (status == 0) {
      finish({}, writerText("The write response was lost: %1. The operation may have succeeded. Refresh "
                            "before retrying.")
                     .arg(reply->errorString()));
      return;
    }
    const QString message = envelopeMessage(object);
    finish({}, message.isEmpty()
                   ? writerText("ZOFTA rejected the write (HTTP %1).").arg(status)
                   : writerText("ZOFTA rejected the write (HTTP %1): %2").arg(status).arg(message));
    return;
  }
  if (reply->error() != QNetworkReply::NoError || !document.isObject()) {
    finish({}, writerText(
                   "Invalid success response. The operation may have succeeded. Refresh before retrying."));
    return;
  }
  if (operation == Project) {
    if (object.value(QLatin1String("id")).toString() != newId ||
        object.value(QLatin1String("name")).toString() != name) {
      finish({}, writerText("Invalid project creation response. Refresh before retrying."));
      return;
    }
    finish(object.value(QLatin1String("id")).toString(), {});
    return;
  }
  const QJsonValue head = object.value(QLatin1String("id"));
  // In a branch reply "id" is the head revision and "branchId" the branch. A branch made from a
  // source must have a UUIDv7 head; an unborn one must have an explicit null. A missing "id" is
  // undefined rather than null and is therefore refused as well.
  const bool headValid = operation == Branch ? ZoftaIdentity::isUuidV7(head.toString()) : head.isNull();
  if (!headValid || object.value(QLatin1String("branchId")).toString() != newId ||
      object.value(QLatin1String("branch")).toString() != name) {
    finish({}, writerText("Invalid branch creation response. Refresh before retrying."));
    return;
  }
  if (operation == UnbornBranch) {
    const QJsonValue replyTags = object.value(QLatin1String("tags"));
    if (object.value(QLatin1String("description")).toString() != description || !replyTags.isArray()) {
      finish({}, writerText("Branch metadata was not confirmed by ZOFTA. Refresh before retrying."));
      return;
    }
    QStringList persisted;
    for (const QJsonValue& tag : replyTags.toArray()) {
      persisted.append(tag.toString());
    }
    // Compares content and order: a, b sent and b, a returned counts as not persisted. A tag that
    // is not a string reads as empty and cannot match, because empty tags were refused before
    // sending.
    if (persisted != tags) {
      finish({}, writerText("Branch tags were not persisted as requested. Refresh before retrying."));
      return;
    }
  }
  finish(object.value(QLatin1String("branchId")).toString(), {});
}

// ---- conditional changes

bool ProjectSourceWriter::admit(const ProjectServerProfile& profile, const Completion& done, QString* baseUrl,
                                const std::function<QString()>& ownTests) {
  QString error;
  if (busy) {
    error = writerText("Another database write is in progress.");
  } else {
    error = validateProfile(profile);
  }
  if (error.isEmpty() && ownTests) {
    error = ownTests();
  }
  // Resolved last, so that a request refused by the earlier tests never asks for the embedded
  // endpoint.
  if (error.isEmpty()) {
    *baseUrl = baseUrlOf(profile, &error);
  }
  if (error.isEmpty()) {
    return true;
  }
  if (done) {
    done(QString(), error);
  }
  return false;
}

void ProjectSourceWriter::renameProject(const ProjectServerProfile& profile, const QString& projectId,
                                        const QString& expectedName, const QString& newName,
                                        Completion done) {
  const auto ownTests = [&]() -> QString {
    if (!ZoftaIdentity::isUuidV7(projectId) || expectedName.isEmpty() || newName.trimmed().isEmpty() ||
        rest::utf8Size(newName) > kMaxProjectNameBytes) {
      return writerText("Invalid project ID or name.");
    }
    return {};
  };
  QString baseUrl;
  if (!admit(profile, done, &baseUrl, ownTests)) {
    return;
  }
  accept(std::move(done));
  // Both names are sent, which ties the rename to the name the caller last saw. The new name goes
  // out untrimmed and must come back unchanged for handleRename to accept it.
  const QJsonObject body{{QStringLiteral("expectedName"), expectedName}, {QStringLiteral("name"), newName}};
  sendPinned(profile, baseUrl, QByteArrayLiteral("PATCH"),
             QStringLiteral("/projects/") + rest::segment(projectId), body,
             [this, projectId, newName](QNetworkReply* reply) { handleRename(reply, projectId, newName); });
}

// Requires status 200 and an echo of both the project id and the new name; the callback then
// receives the project id. Only status 0 is reported as a lost response, other failures carry the
// HTTP status.
void ProjectSourceWriter::handleRename(QNetworkReply* reply, const QString& projectId,
                                       const QString& newName) {
  release(reply);
  const int status = statusOf(reply);
  if (reply->bytesAvailable() > kMaxReplyBytes) {
    finish({}, writerText("ZOFTA rename response is too large. Refresh before retrying."));
    return;
  }
  const QJsonObject object = parsedObject(bodyOf(reply));
  if (status != 200 || reply->error() != QNetworkReply::NoError) {
    if (status == 0) {
      finish(
          {},
          writerText("The rename response was lost. Refresh before retrying: %1").arg(reply->errorString()));
      return;
    }
    const QString message = envelopeMessage(object);
    finish({}, message.isEmpty() ? writerText("ZOFTA rename failed (HTTP %1).").arg(status)
                                 : writerText("ZOFTA rename failed (HTTP %1): %2").arg(status).arg(message));
    return;
  }
  if (object.value(QLatin1String("id")).toString() != projectId ||
      object.value(QLatin1String("name")).toString() != newName) {
    finish({}, writerText("Rename response did not match the project. Refresh before retrying."));
    return;
  }
  finish(projectId, {});
}

// The ids are tested before admit, so a bad id is reported even while another write is running. An
// empty expectedHead is allowed and stands for a branch without a head.
void ProjectSourceWriter::deleteBranch(const ProjectServerProfile& profile, const QString& projectId,
                                       const QString& branchId, const QString& expectedHead,
                                       Completion done) {
  if (!ZoftaIdentity::isUuidV7(projectId) || !ZoftaIdentity::isUuidV7(branchId) ||
      (!expectedHead.isEmpty() && !ZoftaIdentity::isUuidV7(expectedHead))) {
    if (done) {
      done(QString(), writerText("Invalid branch deletion identity."));
    }
    return;
  }
  // An empty expectedHead becomes JSON null, giving
  // {"expectedHead":null,"discardWorkingCopies":true}, not an empty string.
  const QJsonObject body{
      {QStringLiteral("expectedHead"), expectedHead.isEmpty() ? QJsonValue(QJsonValue::Null) : expectedHead},
      {QStringLiteral("discardWorkingCopies"), true}};
  // The ids are placed in the path without rest::segment, which relies on the UUIDv7 tests above.
  // Keep those tests ahead of this line.
  destructiveWrite(profile, QStringLiteral("/projects/%1/branch-ids/%2/delete").arg(projectId, branchId),
                   body, std::move(done));
}

// Unlike deleteBranch, an empty expectedHead is refused here, because removing revisions needs an
// existing head.
void ProjectSourceWriter::truncateBranch(const ProjectServerProfile& profile, const QString& projectId,
                                         const QString& branchId, const QString& expectedHead,
                                         const QString& firstRemoved, Completion done) {
  if (!ZoftaIdentity::isUuidV7(projectId) || !ZoftaIdentity::isUuidV7(branchId) ||
      !ZoftaIdentity::isUuidV7(expectedHead) || !ZoftaIdentity::isUuidV7(firstRemoved)) {
    if (done) {
      done(QString(), writerText("Invalid revision deletion identity."));
    }
    return;
  }
  const QJsonObject body{{QStringLiteral("expectedHead"), expectedHead},
                         {QStringLiteral("firstRemoved"), firstRemoved},
                         {QStringLiteral("discardWorkingCopies"), true}};
  destructiveWrite(profile, QStringLiteral("/projects/%1/branch-ids/%2/truncate").arg(projectId, branchId),
                   body, std::move(done));
}

void ProjectSourceWriter::destructiveWrite(const ProjectServerProfile& profile, const QString& path,
                                           const QJsonObject& body, Completion done) {
  QString baseUrl;
  if (!admit(profile, done, &baseUrl)) {
    return;
  }
  accept(std::move(done));
  sendPinned(profile, baseUrl, QByteArrayLiteral("POST"), path, body,
             [this](QNetworkReply* reply) { handleDestructive(reply); });
}

// Serves both deletion and truncation, so the result is the fixed text "deleted" rather than an
// id. On success any JSON object is enough; its fields are not compared with the request.
void ProjectSourceWriter::handleDestructive(QNetworkReply* reply) {
  release(reply);
  const int status = statusOf(reply);
  const QByteArray body = bodyOf(reply);
  const bool networkError = reply->error() != QNetworkReply::NoError;
  if (status == 200 && !networkError) {
    if (body.size() > kMaxReplyBytes || !QJsonDocument::fromJson(body).isObject()) {
      finish({}, writerText("Deletion reply was invalid. Refresh before another write."));
      return;
    }
    finish(QStringLiteral("deleted"), {});
    return;
  }
  const QString message = envelopeMessage(parsedObject(body));
  finish({}, !message.isEmpty() ? message
                                : writerText("Deletion failed (HTTP %1: %2). Refresh before retrying.")
                                      .arg(status)
                                      .arg(reply->errorString()));
}

// The server's reply must name the same branch under "branchId"; that key and value are handed
// down for handlePatch to compare.
void ProjectSourceWriter::updateBranchProperties(const ProjectServerProfile& profile,
                                                 const QString& projectId, const QString& branchId,
                                                 const QString& expectedName, const QString& newName,
                                                 const QStringList& tags, const QString& description,
                                                 Completion done) {
  const QJsonObject body{{QStringLiteral("expectedName"), expectedName},
                         {QStringLiteral("name"), newName},
                         {QStringLiteral("description"), description},
                         {QStringLiteral("tags"), tagArray(tags)}};
  patchProperties(profile,
                  QStringLiteral("/projects/") + rest::segment(projectId) + QStringLiteral("/branch-ids/") +
                      rest::segment(branchId),
                  body, QStringLiteral("branchId"), branchId, std::move(done));
}

// expectedMessage accompanies the new text so that the change is tied to the message the caller
// saw. The reply is matched by its "revision" field.
void ProjectSourceWriter::updateRevisionMessage(const ProjectServerProfile& profile, const QString& projectId,
                                                const QString& revisionId, const QString& expectedMessage,
                                                const QString& newMessage, Completion done) {
  const QJsonObject body{{QStringLiteral("expectedMessage"), expectedMessage},
                         {QStringLiteral("message"), newMessage}};
  patchProperties(profile,
                  QStringLiteral("/projects/") + rest::segment(projectId) + QStringLiteral("/revisions/") +
                      rest::segment(revisionId) + QStringLiteral("/message"),
                  body, QStringLiteral("revision"), revisionId, std::move(done));
}

// identityKey names the reply field that must equal expectedIdentity, which lets one handler serve
// both branches and revisions.
void ProjectSourceWriter::patchProperties(const ProjectServerProfile& profile, const QString& path,
                                          const QJsonObject& body, const QString& identityKey,
                                          const QString& expectedIdentity, Completion done) {
  QString baseUrl;
  if (!admit(profile, done, &baseUrl)) {
    return;
  }
  accept(std::move(done));
  sendPinned(profile, baseUrl, QByteArrayLiteral("PATCH"), path, body,
             [this, identityKey, expectedIdentity](QNetworkReply* reply) {
               handlePatch(reply, identityKey, expectedIdentity);
             });
}

// Confirms only the identity of the changed item, not the new name, tags or message. On success
// the callback receives that identity.
void ProjectSourceWriter::handlePatch(QNetworkReply* reply, const QString& identityKey,
                                      const QString& expectedIdentity) {
  release(reply);
  const QByteArray body = bodyOf(reply);
  const int status = statusOf(reply);
  if (body.size() > kMaxReplyBytes) {
    finish({}, writerText("ZOFTA metadata reply exceeded the size limit. Refresh before retrying."));
    return;
  }
  const QJsonObject object = parsedObject(body);
  if (status == 200 && reply->error() == QNetworkReply::NoError) {
    if (object.value(identityKey).toString() != expectedIdentity) {
      finish({}, writerText("ZOFTA metadata reply has the wrong identity. Refresh before retrying."));
      return;
    }
    finish(expectedIdentity, {});
    return;
  }
  const QString message = envelopeMessage(object);
  finish({}, !message.isEmpty() ? message
                                : writerText("Metadata update failed (HTTP %1: %2). Refresh before retrying.")
                                      .arg(status)
                                      .arg(reply->errorString()));
}

// ---- the pinned channel

void ProjectSourceWriter::sendPinned(const ProjectServerProfile& profile, const QString& baseUrl,
                                     const QByteArray& verb, const QString& path, const QJsonObject& body,
                                     ReplyHandler onReply) {
  const QString base = rest::apiBase(baseUrl);
  const QNetworkRequest request = rest::jsonRequest(
      QUrl(base + QStringLiteral("/repository/tracking"), QUrl::TolerantMode), timeouts.identityTransferMs);
  const bool remote = profile.connectionType == QLatin1String("remote");
  // The connection is kept in the member so that sendWrite uses the same channel as the identity
  // request; finish drops it.
  if (remote && connectionFactory) {
    connection = connectionFactory(profile);
  }
  QNetworkReply* reply = nullptr;
  if (connection) {
    reply = connection->get(request);
  } else if (!remote || (!connectionFactory && profile.wireGuardProfileId.isEmpty())) {
    reply = networkManager->get(request);
  }
  activeReply = reply;
  if (!reply) {
    finish({}, notVerified());
    return;
  }
  watch(reply, timeouts.identityWatchdogMs);
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, profile, base, verb, path, body, onReply = std::move(onReply)] {
            checkIdentity(reply, profile, base, verb, path, body, onReply);
          });
}

// Last gate before the write; each failed test ends the operation with nothing written. The order
// matters, since id and role can be read only from a complete, well-formed reply.
void ProjectSourceWriter::checkIdentity(QNetworkReply* reply, const ProjectServerProfile& profile,
                                        const QString& base, const QByteArray& verb, const QString& path,
                                        const QJsonObject& body, const ReplyHandler& onReply) {
  release(reply);
  const int status = statusOf(reply);
  const QByteArray replyBody = bodyOf(reply);
  const bool tooLarge = replyBody.size() > kMaxReplyBytes;
  if (status != 200 || reply->error() != QNetworkReply::NoError || tooLarge) {
    QString message = notVerified();
    if (!tooLarge) {
      // A received status is shown as a number, such as "(HTTP 404)"; with status 0 the network
      // error text takes its place.
      const QString detail = status >= 1 ? writerText("HTTP %1").arg(status) : reply->errorString();
      message += writerText(" (%1)").arg(detail);
    }
    finish({}, message);
    return;
  }
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(replyBody, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    finish({}, writerText("ZOFTA repository identity reply is malformed. No write was sent."));
    return;
  }
  const QJsonObject identity = document.object();
  const QString incompatible = ModelCodecCompatibility::error(identity);
  if (!incompatible.isEmpty()) {
    finish({}, incompatible);
    return;
  }
  // An exact, case-sensitive comparison. A missing field reads as an empty string and is treated
  // like a different repository.
  if (identity.value(QLatin1String("repositoryId")).toString() != profile.repositoryId) {
    finish({}, writerText("Repository identity changed. No metadata write was sent."));
    return;
  }
  const QString role = identity.value(QLatin1String("role")).toString();
  // The profile's designation and the server's role must agree in both directions: personal
  // requires "private", and otherwise only "shared" or "unconfigured" are accepted. An unknown or
  // missing role stops the write.
  if (profile.personal) {
    if (role != QLatin1String("private")) {
      finish({},
             writerText("ZOFTA repository role is not private. Configure this database as personal in the "
                        "Server Inspector before writing. No write was sent."));
      return;
    }
  } else if (role == QLatin1String("private")) {
    finish({},
           writerText("ZOFTA repository role is private, but this database is not designated as personal. "
                      "Select it in the Server Inspector before writing. No write was sent."));
    return;
  } else if (role != QLatin1String("shared") && role != QLatin1String("unconfigured")) {
    finish({}, writerText("ZOFTA reported an unknown repository role. No write was sent."));
    return;
  }
  sendWrite(profile, base, verb, path, body, onReply);
}

void ProjectSourceWriter::sendWrite(const ProjectServerProfile& profile, const QString& base,
                                    const QByteArray& verb, const QString& path, const QJsonObject& body,
                                    const ReplyHandler& onReply) {
  QNetworkRequest request = rest::jsonRequest(QUrl(base + path, QUrl::TolerantMode), timeouts.transferMs);
  request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
  // Carries the id that checkIdentity has just matched, so the write itself names the repository
  // it is meant for.
  request.setRawHeader(QByteArrayLiteral("X-VELTO-Expected-Repository-Id"), profile.repositoryId.toUtf8());
  const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
  QNetworkReply* reply = nullptr;
  if (connection) {
    // Uses the connection opened for the identity request if there is one, so both requests travel
    // the same way.
    reply = connection->write(request, verb, payload);
  } else if (verb == QByteArrayLiteral("PATCH")) {
    // On networkManager, verbs other than PATCH go out as POST, so a further verb needs its own
    // branch here.
    reply = networkManager->sendCustomRequest(request, verb, payload);
  } else {
    reply = networkManager->post(request, payload);
  }
  activeReply = reply;
  if (!reply) {
    finish({}, notVerified());
    return;
  }
  watch(reply, timeouts.watchdogMs);
  // The handler is copied into the lambda because the reference belongs to the identity request's
  // slot and may be gone when this reply finishes.
  connect(reply, &QNetworkReply::finished, this, [reply, onReply] { onReply(reply); });
}

}  // namespace velto::app
