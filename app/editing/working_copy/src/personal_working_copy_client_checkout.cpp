// Private checkout: a branch of another database is made to exist in the personal database with
// the same project, branch and HEAD, by its revision bundle (or as an unborn branch), and read back.
// The source is not the personal database: its replies get their own checks here.

#include <velto/app/editing/personal_working_copy_client.h>

#include "editing_support.h"
#include "http_exchange.h"
#include "personal_working_copy_support.h"

#include <velto/app/projects_client/zofta_identity.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUuid>

#include <memory>

namespace velto::app {
namespace {

using working_copy_detail::endpointRoot;
using working_copy_detail::HttpOutcome;

// Runs a checkout as a chain of asynchronous requests, each started from the callback of the one
// before. The source is asked for its repository identity and then for the branch; only when both
// match the caller's selection is the project set up in the target. After that the path splits: a
// branch with a HEAD has its bundle downloaded, checked and posted on, while one without is
// created by a single request. Both paths end in confirmBranch, which reads the target back. The
// completion gets an empty string on success and a message otherwise.
constexpr int kLookupTimeoutMs = 10000;
// Qt's transfer timeout runs while no bytes move, so on the source download this limits a stall,
// not the whole transfer.
constexpr int kBundleTimeoutMs = 60000;
// 64 × 1024 × 1024 bytes, the 64 MiB named in the download error. A bundle of exactly this size is
// accepted.
constexpr qint64 kMaximumBundleBytes = 67108864;
constexpr qsizetype kBundleHeaderBytes = 96;
const QByteArray kBundleMediaType = QByteArrayLiteral("application/vnd.velto.revision-bundle-v2");

QString sourceTunnelClosed() {
  return QCoreApplication::translate("PersonalWorkingCopyClient",
                                     "The source repository's WireGuard connection is not open.");
}

// Request paths are appended to the root taken from this endpoint, so one with a query or fragment
// is refused, as is one carrying a user name or password.
bool validSourceEndpoint(const QString& endpoint) {
  const QUrl url(endpoint, QUrl::StrictMode);
  return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
         !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

// `path` must arrive already percent-encoded, since it is joined to the root as plain text.
QNetworkRequest sourceRequest(const QString& root, const QString& path, int timeoutMs) {
  QNetworkRequest request(QUrl(root + path, QUrl::TolerantMode));
  request.setTransferTimeout(timeoutMs);
  return request;
}

// What is kept of a finished source reply, so that later checks need not touch the network object.
// `ok` starts false and says nothing about the content.
struct SourceReply {
  bool ok = false;  // no network error and status 200
  QByteArray body;
  QByteArray contentType;
  QString errorString;
};

// readAll() drains the reply, so this can be called once per reply and returns only what has not
// been read before. copyBundle relies on that to collect the tail of a download.
SourceReply readSource(QNetworkReply* reply) {
  SourceReply result;
  result.body = reply->readAll();
  result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  result.ok = reply->error() == QNetworkReply::NoError &&
              reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
  result.errorString = reply->errorString();
  return result;
}

// Reads 16 raw bytes in RFC 4122 order. The caller must make sure that at + 16 does not pass the
// end, because sliced() does not check it for release builds.
QString uuidAt(const QByteArray& bytes, qsizetype at) {
  return editing_detail::uuidText(QUuid::fromRfc4122(QByteArrayView(bytes).sliced(at, 16)));
}

// Compares the ids inside the bundle with the selected ones: an 8-byte marker, then project,
// branch and revision at 8, 24 and 40, ending at byte 56. The size test comes first and keeps
// these reads within the array. The ids are compared as text, so the arguments must be in the form
// that uuidText produces.
bool bundleNames(const QByteArray& bundle, const QString& projectId, const QString& branchId,
                 const QString& revision) {
  return bundle.size() >= kBundleHeaderBytes &&
         (bundle.startsWith("VELREV21") || bundle.startsWith("VELREV23")) && uuidAt(bundle, 8) == projectId &&
         uuidAt(bundle, 24) == branchId && uuidAt(bundle, 40) == revision;
}

}  // namespace

// Nothing is written to the target until the source has confirmed its repository, the branch and
// the HEAD. An empty headRevision selects the unborn path throughout.
void PersonalWorkingCopyClient::checkoutBranchPrivately(const PersonalRepositoryTarget& target,
                                                        const QString& sourceEndpoint,
                                                        const QString& sourceRepositoryId,
                                                        const QString& projectId, const QString& projectName,
                                                        const QString& branchId, const QString& headRevision,
                                                        ErrorCompletion completion) {
  // Equal repository ids are refused because source and target would then be the same database.
  // The project name is trimmed only for this test and is sent on as given.
  if ((target.kind != PersonalRepositoryTarget::Local && target.kind != PersonalRepositoryTarget::Remote) ||
      !ZoftaIdentity::isUuidV7(sourceRepositoryId) || !ZoftaIdentity::isUuidV7(projectId) ||
      !ZoftaIdentity::isUuidV7(branchId) ||
      (!headRevision.isEmpty() && !ZoftaIdentity::isUuidV7(headRevision)) ||
      projectName.trimmed().isEmpty() || sourceRepositoryId == target.profile.repositoryId) {
    completion(QCoreApplication::translate(
        "PersonalWorkingCopyClient",
        "Checkout requires two distinct ZOFTA repositories and valid project, branch and HEAD identities."));
    return;
  }
  if (!validSourceEndpoint(sourceEndpoint)) {
    completion(QCoreApplication::translate("PersonalWorkingCopyClient",
                                           "Source REST endpoint is not valid for checkout."));
    return;
  }
  const QString root = endpointRoot(sourceEndpoint);
  QNetworkReply* identity = sourceGet(sourceRequest(root, QStringLiteral("/repository"), kLookupTimeoutMs));
  if (identity == nullptr) {
    completion(sourceTunnelClosed());
    return;
  }
  // [=] copies the values behind the reference parameters, so they outlive the caller's arguments.
  // With `this` as context, the callback is dropped if the client is destroyed first, and the
  // completion then does not run.
  connect(identity, &QNetworkReply::finished, this, [=, this] {
    // Deletion waits for the event loop, so the reply can still be read below, and asking for it
    // first covers each early return.
    identity->deleteLater();
    const SourceReply source = readSource(identity);
    const QJsonObject object = QJsonDocument::fromJson(source.body).object();
    // Only a successful reply is tested for compatibility; an error body would give a misleading
    // message. An incompatible source is reported as such before its UUID is compared.
    if (source.ok) {
      const QString incompatible = ModelCodecCompatibility::error(object);
      if (!incompatible.isEmpty()) {
        completion(incompatible);
        return;
      }
    }
    // An endpoint can come to serve another database, so its UUID is compared before its branches
    // are asked for.
    if (!source.ok || object.value(QLatin1String("repositoryId")).toString() != sourceRepositoryId) {
      completion(QCoreApplication::translate("PersonalWorkingCopyClient",
                                             "Source repository UUID changed or is unavailable."));
      return;
    }
    QNetworkReply* lookup = sourceGet(sourceRequest(
        root, QStringLiteral("/projects/%1/branch-ids/%2").arg(projectId, branchId), kLookupTimeoutMs));
    if (lookup == nullptr) {
      completion(sourceTunnelClosed());
      return;
    }
    connect(lookup, &QNetworkReply::finished, this, [=, this] {
      lookup->deleteLater();
      const SourceReply branchReply = readSource(lookup);
      const QJsonObject branch = QJsonDocument::fromJson(branchReply.body).object();
      const QString name = branch.value(QLatin1String("branch")).toString();
      if (!branchReply.ok || branch.value(QLatin1String("branchId")).toString() != branchId ||
          name.isEmpty()) {
        completion(QCoreApplication::translate("PersonalWorkingCopyClient",
                                               "Source branch is not available by its UUIDv7."));
        return;
      }
      // With no HEAD selected the source must answer with an explicit null. toString() would make
      // null and a missing field look alike, hence the separate test.
      const QJsonValue revision = branch.value(QLatin1String("revision"));
      if (headRevision.isEmpty() ? !revision.isNull() : revision.toString() != headRevision) {
        completion(QCoreApplication::translate(
            "PersonalWorkingCopyClient", "Source branch HEAD changed. Refresh Projects before checkout."));
        return;
      }
      // Both fields must be present and null. The unborn request carries only an id and a name, so
      // a fork's origin would be lost in the copy.
      if (headRevision.isEmpty() && !(branch.value(QLatin1String("originBranchId")).isNull() &&
                                      branch.value(QLatin1String("forkRevisionId")).isNull())) {
        completion(QCoreApplication::translate(
            "PersonalWorkingCopyClient", "Unborn checkout requires a root branch with no fork provenance."));
        return;
      }
      // The name comes from the source's reply, not from the caller. The same encoded path serves
      // download and upload, so the branch keeps its name in the target.
      const QString branchPath = QStringLiteral("/projects/") + projectId + QStringLiteral("/branches/") +
                                 QString::fromLatin1(QUrl::toPercentEncoding(name));
      // The project has to exist in the target first, as both ways of creating the branch post to
      // paths beneath it.
      request(target, "POST", QStringLiteral("/projects/clone-target"),
              {{QStringLiteral("projectId"), projectId}, {QStringLiteral("name"), projectName}},
              [=, this](const QJsonObject&, const QString& error) {
                if (!error.isEmpty()) {
                  completion(QCoreApplication::translate("PersonalWorkingCopyClient",
                                                         "Private project provisioning failed: ") +
                             error);
                } else if (headRevision.isEmpty()) {
                  checkoutUnborn(target, projectId, branchId, name, completion);
                } else {
                  copyBundle(target, root, projectId, branchId, branchPath, headRevision, completion);
                }
              });
    });
  });
}

// Holds the whole bundle in memory between download and upload, so that its size and ids can be
// checked before a byte reaches the target.
void PersonalWorkingCopyClient::copyBundle(const PersonalRepositoryTarget& target, const QString& sourceRoot,
                                           const QString& projectId, const QString& branchId,
                                           const QString& branchPath, const QString& headRevision,
                                           ErrorCompletion completion) {
  QNetworkReply* download =
      sourceGet(sourceRequest(sourceRoot, branchPath + QStringLiteral("/bundle"), kBundleTimeoutMs));
  if (download == nullptr) {
    completion(sourceTunnelClosed());
    return;
  }
  // A bundle over the limit is abandoned as soon as it shows, before it fills memory.
  connect(download, &QNetworkReply::downloadProgress, this, [download](qint64 received, qint64 total) {
    if (received > kMaximumBundleBytes || total > kMaximumBundleBytes) {
      download->abort();
    }
  });
  // Taken as it arrives: a bundle of tens of megabytes read at once would hold the GUI up.
  auto received = std::make_shared<QByteArray>();
  connect(download, &QNetworkReply::metaDataChanged, this, [download, received] {
    // A missing length reads as 0 and skips the reservation. The limit is tested first, so a huge
    // stated length cannot cause a huge allocation.
    const qint64 length = download->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (length > kMaximumBundleBytes) {
      download->abort();
    } else if (length > 0) {
      received->reserve(length);
    }
  });
  connect(download, &QNetworkReply::readyRead, this, [download, received] {
    // A reply that has failed or been aborted adds nothing more to the buffer.
    if (download->error() == QNetworkReply::NoError) {
      received->append(download->readAll());
    }
  });
  connect(download, &QNetworkReply::finished, this, [=, this] {
    download->deleteLater();
    // readSource picks up only the bytes left since the last readyRead. They are appended to the
    // earlier ones, and the joined buffer is then moved into source.body without a copy.
    SourceReply source = readSource(download);
    received->append(source.body);
    source.body = std::move(*received);
    // The type is matched by its start, so parameters after it are allowed. The size is tested
    // again on the collected bytes, whatever length was announced.
    if (!source.ok || !source.contentType.startsWith(kBundleMediaType) || source.body.isEmpty() ||
        source.body.size() > kMaximumBundleBytes) {
      completion(QCoreApplication::translate("PersonalWorkingCopyClient",
                                             "Revision bundle download failed or exceeded 64 MiB: ") +
                 source.errorString);
      return;
    }
    // Branch HEAD and bundle come from separate requests, so the branch may have moved in between.
    // The bundle's own ids settle which revision was exported.
    if (!bundleNames(source.body, projectId, branchId, headRevision)) {
      completion(QCoreApplication::translate(
          "PersonalWorkingCopyClient",
          "Exported bundle is not the selected branch at the selected revision. Refresh "
          "Projects before checkout."));
      return;
    }
    const QUrl upload(endpointRoot(target.profile.endpoint) + branchPath + QStringLiteral("/bundle"),
                      QUrl::TolerantMode);
    const bool sent = targetPost(
        target, upload, source.body, kBundleMediaType, kBundleTimeoutMs,
        [=, this](const HttpOutcome& outcome) {
          // 200 and 201 both count as imported. The transport result is tested as well, since a
          // status alone does not show that the exchange succeeded.
          if (outcome.failure != HttpOutcome::Failure::None ||
              (outcome.status != 200 && outcome.status != 201)) {
            completion(
                QCoreApplication::translate("PersonalWorkingCopyClient", "Private bundle import failed: ") +
                working_copy_detail::responseError(outcome));
            return;
          }
          // A success status does not show which HEAD the target now has, so the branch is read
          // back before success is reported.
          confirmBranch(target, projectId, branchId, headRevision,
                        QCoreApplication::translate("PersonalWorkingCopyClient",
                                                    "Imported branch differs from the selected branch "
                                                    "or revision. Refresh Projects before creating a "
                                                    "draft."),
                        completion);
        });
    // When the post could not be started, the error is reported here instead of from the callback.
    if (!sent) {
      completion(QCoreApplication::translate("PersonalWorkingCopyClient",
                                             "Personal ZOFTA WireGuard connection is not available."));
    }
  });
}

// Creates the branch in the target under the source's id and name, which needs the project set up
// by checkoutBranchPrivately.
void PersonalWorkingCopyClient::checkoutUnborn(const PersonalRepositoryTarget& target,
                                               const QString& projectId, const QString& branchId,
                                               const QString& branchName, ErrorCompletion completion) {
  request(target, "POST", QStringLiteral("/projects/%1/unborn-checkout").arg(projectId),
          {{QStringLiteral("branchId"), branchId}, {QStringLiteral("name"), branchName}},
          [=, this](const QJsonObject& reply, const QString& error) {
            if (!error.isEmpty()) {
              completion(QCoreApplication::translate("PersonalWorkingCopyClient",
                                                     "Private unborn checkout failed: ") +
                         error);
              return;
            }
            // The reply must repeat the branch id and hold an explicit null revision. A branch
            // that already has a commit in the target fails here.
            if (reply.value(QLatin1String("branchId")).toString() != branchId ||
                !reply.value(QLatin1String("revision")).isNull()) {
              completion(QCoreApplication::translate("PersonalWorkingCopyClient",
                                                     "Private unborn checkout failed: invalid response"));
              return;
            }
            confirmBranch(target, projectId, branchId, QString(),
                          QCoreApplication::translate(
                              "PersonalWorkingCopyClient",
                              "Private unborn branch identity or HEAD does not match the selected source."),
                          completion);
          });
}

// Both checkout paths end here, each with its own wording in `mismatch`. An empty headRevision
// expects a null revision; otherwise the ids must be equal.
void PersonalWorkingCopyClient::confirmBranch(const PersonalRepositoryTarget& target,
                                              const QString& projectId, const QString& branchId,
                                              const QString& headRevision, const QString& mismatch,
                                              ErrorCompletion completion) {
  request(target, "GET", QStringLiteral("/projects/%1/branch-ids/%2").arg(projectId, branchId), {},
          [=](const QJsonObject& reply, const QString& error) {
            const QJsonValue revision = reply.value(QLatin1String("revision"));
            const bool same =
                error.isEmpty() && reply.value(QLatin1String("branchId")).toString() == branchId &&
                (headRevision.isEmpty() ? revision.isNull() : revision.toString() == headRevision);
            // A failed request and a differing branch both give `mismatch`, so success is reported
            // only for a state that was actually read back.
            completion(same ? QString() : mismatch);
          });
}

}  // namespace velto::app
