#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/projects/project_network_transfer.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/model_codec.h>

#include <QCoreApplication>
#include <QEventLoopLocker>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QUuid>

#include <memory>

namespace velto::app {

namespace {

constexpr int kImportLeaseSeconds = 90;

QString transferText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

struct Import : std::enable_shared_from_this<Import> {
  HeadImportRequest request;
  HeadImportHooks hooks;
  std::shared_ptr<const model::NetworkHydraulic> network;
  QPointer<PersonalWorkingCopyClient> client;
  bool createdDraft = false;  // the draft was made by this import, so a failure takes it away again
  // The branch was checked out into the personal database by this import (it was not there
  // before), so a failure removes that checkout again, with any draft made on it.
  bool checkedOut = false;
  // The edit queue of a draft this import replaces, owned until the import ends, so that no editing
  // session of this device opens that draft meanwhile.
  std::shared_ptr<PersonalEditQueue> replacedQueue;
  // The application's event loop runs on after a close until the import has taken away what it made.
  std::unique_ptr<QEventLoopLocker> quitLock = std::make_unique<QEventLoopLocker>();

  void fail(const QString& message) { end(message, {}); }
  // The draft this import made could not be taken away: the user learns it is still there.
  void failLeavingDraft(const QString& message, const QString& draftId, const QString& removalError) {
    end(message, transferText(QT_TRANSLATE_NOOP("ProjectsWidget", "draft %1 could not be removed: %2"))
                     .arg(draftId, removalError));
  }
  bool selectionMoved() const { return hooks.stillSelected && !hooks.stillSelected(); }
  bool stopped() const { return hooks.stopped && hooks.stopped(); }
  // Why the import goes no further before its next request, or empty when it may.
  QString haltReason() const {
    if (stopped())
      return transferText(QT_TRANSLATE_NOOP("ProjectsWidget", "The window closed during import."));
    if (selectionMoved())
      return transferText(QT_TRANSLATE_NOOP("ProjectsWidget", "HEAD selection changed during import."));
    return {};
  }
  // The import has ended and said so: the application may quit.
  void finished() { quitLock.reset(); }
  const PersonalRepositoryTarget& target() const { return request.head.target; }

private:
  void end(const QString& message, const QString& draftLeft) {
    if (!checkedOut || !client)
      return report(message, draftLeft, {});
    checkedOut = false;
    const HeadCommandTarget& head = request.head;
    client->request(
        target(), "POST",
        QStringLiteral("/projects/%1/branch-ids/%2/delete").arg(head.projectId, head.branchId),
        {{QStringLiteral("expectedHead"), QJsonValue(QJsonValue::Null)},
         {QStringLiteral("discardWorkingCopies"), true}},
        [self = shared_from_this(), message, draftLeft](const QJsonObject&, const QString& error) {
          // Removed, the checkout took the drafts made on it along.
          if (error.isEmpty())
            return self->report(message, {}, {});
          self->report(
              message, draftLeft,
              transferText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                             "branch %1 of project %2 could not be removed from the personal "
                                             "database: %3"))
                  .arg(self->request.head.branchId, self->request.head.projectId, error));
        });
  }
  void report(const QString& message, const QString& draftLeft, const QString& checkoutLeft) {
    if (client)
      client->deleteLater();
    tell(message, draftLeft, checkoutLeft);
    finished();
  }
  void tell(const QString& message, const QString& draftLeft, const QString& checkoutLeft) const {
    if (!checkoutLeft.isEmpty()) {
      if (!draftLeft.isEmpty())
        return hooks.failed({QString::fromUtf8(QT_TRANSLATE_NOOP(
                                 "ProjectsWidget",
                                 "Network import was not confirmed: %1 The empty draft it created is left: "
                                 "%2 Its private checkout is left: %3")),
                             {message, draftLeft, checkoutLeft}});
      return hooks.failed(
          {QString::fromUtf8(QT_TRANSLATE_NOOP(
               "ProjectsWidget", "Network import was not confirmed: %1 Its private checkout is left: %2")),
           {message, checkoutLeft}});
    }
    if (!draftLeft.isEmpty())
      return hooks.failed(
          {QString::fromUtf8(QT_TRANSLATE_NOOP(
               "ProjectsWidget",
               "Network import was not confirmed: %1 The empty draft it created is left: %2")),
           {message, draftLeft}});
    hooks.failed(
        {QString::fromUtf8(QT_TRANSLATE_NOOP("ProjectsWidget", "Network import was not confirmed: %1")),
         {message}});
  }
};
using ImportPtr = std::shared_ptr<Import>;

// A failed import into a draft it created discards that draft under the lease it holds, as the
// HEAD's own discard does, so that the HEAD is left as it was; only the generation it was created
// at is discarded, never a network written meanwhile.
void discardCreatedDraft(const ImportPtr& job, const PersonalWorkingCopyInfo& draft,
                         const PersonalWorkingCopyLease& lease, const QString& reason) {
  job->client->discardDraft(job->target(), draft.id, draft.sessionId, lease.token, draft.generation,
                            [job, draft, lease, reason](const QString& discardError) {
                              if (discardError.isEmpty())
                                return job->fail(reason);
                              job->client->releaseLease(
                                  job->target(), draft.id, draft.sessionId, lease.token,
                                  [job, draftId = draft.id, reason, discardError](const QString&) {
                                    job->failLeavingDraft(reason, draftId, discardError);
                                  });
                            });
}

// The same for a draft it created but has not leased yet.
void leaseAndDiscardCreatedDraft(const ImportPtr& job, const PersonalWorkingCopyInfo& draft,
                                 const QString& reason) {
  job->client->acquireLease(
      job->target(), draft.id, draft.sessionId, kImportLeaseSeconds,
      [job, draft, reason](const PersonalWorkingCopyLease& lease, const QString& error) {
        if (!error.isEmpty())
          return job->failLeavingDraft(reason, draft.id, error);
        discardCreatedDraft(job, draft, lease, reason);
      });
}

void releaseAfterImport(const ImportPtr& job, const PersonalWorkingCopyInfo& draft,
                        const PersonalWorkingCopyLease& lease, const PersonalWorkingCopyInfo& imported,
                        const QString& importError) {
  job->client->releaseLease(
      job->target(), draft.id, draft.sessionId, lease.token,
      [job, draftId = draft.id, importedId = imported.id, importError](const QString& releaseError) {
        if (!importError.isEmpty())
          return job->fail(importError);
        if (job->client)
          job->client->deleteLater();
        job->finished();
        NetworkStatusMessage releaseStatus;
        if (!releaseError.isEmpty())
          releaseStatus = {
              QString::fromUtf8(QT_TRANSLATE_NOOP(
                  "ProjectsWidget", "Network saved to draft %1, but lease release is unconfirmed: %2")),
              {importedId.isEmpty() ? draftId : importedId, releaseError}};
        job->hooks.imported(importedId.isEmpty() ? draftId : importedId, releaseStatus);
      });
}

void leaseAndImport(const ImportPtr& job, const PersonalWorkingCopyInfo& draft) {
  job->client->acquireLease(
      job->target(), draft.id, draft.sessionId, kImportLeaseSeconds,
      [job, draft](const PersonalWorkingCopyLease& lease, const QString& error) {
        if (!error.isEmpty()) {
          // A lease refused now may be granted a moment later: the draft it made is tried once more.
          if (job->createdDraft)
            return leaseAndDiscardCreatedDraft(job, draft, error);
          return job->fail(error);
        }
        const QString halt = job->haltReason();
        if (lease.generation == draft.generation && halt.isEmpty()) {
          job->client->importNetworkIntoEmptyDraft(
              job->target(), draft.id, draft.sessionId, lease.token, lease.generation, *job->network,
              [job, draft, lease](const PersonalWorkingCopyInfo& imported, const QString& importError) {
                if (!importError.isEmpty() && job->createdDraft)
                  return discardCreatedDraft(job, draft, lease, importError);
                // A close while the network was on its way: the draft it filled goes again.
                if (importError.isEmpty() && job->createdDraft && job->stopped()) {
                  PersonalWorkingCopyInfo filled = draft;
                  filled.generation = imported.generation;
                  return discardCreatedDraft(job, filled, lease, job->haltReason());
                }
                releaseAfterImport(job, draft, lease, imported, importError);
              });
          return;
        }
        if (lease.generation == draft.generation && job->createdDraft)
          return discardCreatedDraft(job, draft, lease, halt);
        job->client->releaseLease(
            job->target(), draft.id, draft.sessionId, lease.token, [job](const QString&) {
              job->fail(job->stopped()
                            ? job->haltReason()
                            : QCoreApplication::translate(
                                  "QObject", "Draft changed before import; no data was overwritten."));
            });
      });
}

void createDraft(const ImportPtr& job, const QString& error);

// The HEAD's draft holds only the empty first network an open wrote (an open that ended there, or
// one the user closed without an edit): it goes under its own session's lease, which is also the
// lease an open ended by a crash left behind, and a new draft takes its place.
void replaceEmptyFirstNetworkDraft(const ImportPtr& job, const PersonalWorkingCopyInfo& draft) {
  job->client->acquireLease(
      job->target(), draft.id, draft.sessionId, kImportLeaseSeconds,
      [job, draft](const PersonalWorkingCopyLease& lease, const QString& error) {
        if (!error.isEmpty())
          return job->fail(error);
        const QString halt = job->haltReason();
        if (lease.generation != draft.generation || !halt.isEmpty())
          return job->client->releaseLease(
              job->target(), draft.id, draft.sessionId, lease.token, [job, halt](const QString&) {
                job->fail(!halt.isEmpty()
                              ? halt
                              : QCoreApplication::translate(
                                    "QObject", "Draft changed before import; no data was overwritten."));
              });
        job->client->discardDraft(job->target(), draft.id, draft.sessionId, lease.token, draft.generation,
                                  [job, draft, lease](const QString& discardError) {
                                    if (discardError.isEmpty())
                                      return createDraft(job, {});
                                    job->client->releaseLease(
                                        job->target(), draft.id, draft.sessionId, lease.token,
                                        [job, discardError](const QString&) { job->fail(discardError); });
                                  });
      });
}

// Nothing of the draft is lost by replacing it: no entity, no edit saved, none queued on this device,
// and no editing session of this device has it open (that session owns its edit queue; one of a
// process that ended owns it no more).
bool replaceable(const ImportPtr& job, const PersonalWorkingCopyInfo& draft) {
  if (job->createdDraft || draft.projectId != job->request.head.projectId ||
      draft.branchId != job->request.head.branchId ||
      !PersonalWorkingCopyClient::holdsOnlyFirstNetworkRoot(draft) || job->request.editQueueRoot.isEmpty())
    return false;
  auto queue = std::make_shared<PersonalEditQueue>();
  if (!queue->open(job->request.editQueueRoot, QUuid(job->target().profile.repositoryId), QUuid(draft.id)) ||
      !queue->pending().isEmpty())
    return false;
  job->replacedQueue = std::move(queue);
  return true;
}

void draftReady(const ImportPtr& job, const PersonalWorkingCopyInfo& draft, const QString& error) {
  if (!error.isEmpty())
    return job->fail(error);
  if (const QString halt = job->haltReason(); !halt.isEmpty()) {
    if (job->createdDraft)
      return leaseAndDiscardCreatedDraft(job, draft, halt);
    return job->fail(halt);
  }
  const bool untouched = draft.projectId == job->request.head.projectId &&
                         draft.branchId == job->request.head.branchId && draft.baseRevision.isEmpty() &&
                         draft.changes.isEmpty() &&
                         (draft.eventCount.isEmpty() || draft.eventCount == QLatin1String("0"));
  if (!untouched && replaceable(job, draft))
    return replaceEmptyFirstNetworkDraft(job, draft);
  if (!untouched)
    return job->fail(transferText(QT_TRANSLATE_NOOP(
        "ProjectsWidget", "Private draft is not an untouched unborn HEAD. Existing content was preserved.")));
  leaseAndImport(job, draft);
}

void createDraft(const ImportPtr& job, const QString& error) {
  if (!error.isEmpty())
    return job->fail(error);
  if (job->stopped())
    return job->fail(job->haltReason());
  job->client->create(job->target(), job->request.head.projectId, job->request.head.branchId, QString(),
                      [job](const PersonalWorkingCopyInfo& draft, const QString& createError) {
                        job->createdDraft = createError.isEmpty();
                        draftReady(job, draft, createError);
                      });
}

void draftsListed(const ImportPtr& job, const QList<PersonalWorkingCopyInfo>& drafts, const QString& error) {
  if (!error.isEmpty())
    return job->fail(error);
  if (const QString halt = job->haltReason(); !halt.isEmpty())
    return job->fail(halt);
  const HeadImportRequest& request = job->request;
  QList<PersonalWorkingCopyInfo> matches;
  for (const PersonalWorkingCopyInfo& draft : drafts)
    if (draft.projectId == request.head.projectId && draft.branchId == request.head.branchId)
      matches.append(draft);
  if (matches.size() > 1)
    return job->fail(transferText(QT_TRANSLATE_NOOP(
        "ProjectsWidget",
        "Multiple private drafts exist for this HEAD. Resolve competing drafts before importing.")));
  if (matches.size() == 1) {
    job->client->reopen(job->target(), matches.first().id,
                        [job](const PersonalWorkingCopyInfo& draft, const QString& reopenError) {
                          draftReady(job, draft, reopenError);
                        });
    return;
  }
  if (request.projectRepositoryId == request.head.target.profile.repositoryId)
    return createDraft(job, {});
  if (request.sourceEndpoint.isEmpty())
    return job->fail(transferText(QT_TRANSLATE_NOOP(
        "ProjectsWidget", "Source branch must be checked out into the personal ZOFTA first.")));
  // A branch already in the personal database was checked out before: a failure leaves it.
  job->client->branchHead(job->target(), request.head.projectId, request.head.branchId,
                          [job](const QString&, const QString& error) {
                            if (job->stopped())
                              return job->fail(job->haltReason());
                            const bool alreadyThere = error.isEmpty();
                            const HeadImportRequest& asked = job->request;
                            job->client->checkoutBranchPrivately(
                                job->target(), asked.sourceEndpoint, asked.projectRepositoryId,
                                asked.head.projectId, asked.projectName, asked.head.branchId, QString(),
                                [job, alreadyThere](const QString& checkoutError) {
                                  job->checkedOut = checkoutError.isEmpty() && !alreadyThere;
                                  createDraft(job, checkoutError);
                                });
                          });
}

}  // namespace

void prepareImportedNetwork(model::NetworkHydraulic& network, const QString& projectName) {
  if (!ZoftaIdentity::isUuidV7(network.uuid.toString(QUuid::WithoutBraces)))
    network.uuid = QUuid(ZoftaIdentity::newUuidV7());
  if (network.name.trimmed().isEmpty())
    network.name = projectName;
}

void importNetworkIntoHead(QObject* page, const HeadImportRequest& request, model::NetworkHydraulic network,
                           HeadImportHooks hooks) {
  prepareImportedNetwork(network, request.projectName);
  // Over either limit, nothing is created or leased: the user learns the network's size and the limit.
  const qsizetype imageBytes = model::ModelCodec<model::NetworkHydraulic>::encode(network).size();
  if (imageBytes > PersonalWorkingCopyClient::kMaximumImportImageBytes) {
    hooks.failed(
        {QString::fromUtf8(QT_TRANSLATE_NOOP(
             "ProjectsWidget",
             "Imported network exceeds the supported canonical HTTP payload size: its model image is "
             "%1 bytes, the limit %2 bytes. The HEAD was not changed.")),
         {QString::number(imageBytes),
          QString::number(PersonalWorkingCopyClient::kMaximumImportImageBytes)}});
    return;
  }
  const qsizetype records = PersonalWorkingCopyClient::importRecordCount(network);
  if (records > PersonalWorkingCopyClient::maximumDraftRecords()) {
    hooks.failed(
        {QString::fromUtf8(QT_TRANSLATE_NOOP(
             "ProjectsWidget",
             "Imported network is too large for a draft: it needs %1 records, a draft holds at "
             "most %2. The HEAD was not changed.")),
         {QString::number(records), QString::number(PersonalWorkingCopyClient::maximumDraftRecords())}});
    return;
  }
  auto job = std::make_shared<Import>();
  job->request = request;
  job->hooks = std::move(hooks);
  job->network = std::make_shared<const model::NetworkHydraulic>(std::move(network));
  job->client = new PersonalWorkingCopyClient(page);
  job->client->sourceGetter = request.sourceGetter;
  job->client->list(request.head.target, request.head.projectId,
                    [job](const QList<PersonalWorkingCopyInfo>& drafts, const QString& error) {
                      draftsListed(job, drafts, error);
                    });
}

void exportHeadDraftNetwork(QObject* page, const PersonalRepositoryTarget& target, const QString& draftId,
                            const QString& networkId, const QString& summaryGeneration,
                            std::function<bool()> stillSelected,
                            std::function<void(const std::optional<model::NetworkHydraulic>& network,
                                               const NetworkStatusMessage& failure)>
                                done) {
  QPointer<PersonalWorkingCopyClient> client = new PersonalWorkingCopyClient(page);
  client->loadDraftNetwork(
      target, draftId, networkId,
      [client, summaryGeneration, stillSelected, done](const model::NetworkHydraulic& network,
                                                       const QString& generation, const QString& error) {
        if (client)
          client->deleteLater();
        if (stillSelected && !stillSelected())
          return;
        if (!error.isEmpty())
          return done(std::nullopt,
                      {QString::fromUtf8(QT_TRANSLATE_NOOP("ProjectsWidget", "Saved HEAD export failed: %1")),
                       {error}});
        if (generation != summaryGeneration)
          return done(
              std::nullopt,
              {QString::fromUtf8(QT_TRANSLATE_NOOP(
                   "ProjectsWidget", "HEAD changed since its network summary. Refresh before exporting.")),
               {}});
        done(network, {});
      });
}

}  // namespace velto::app
