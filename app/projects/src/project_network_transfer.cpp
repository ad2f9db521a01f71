#include <velto/app/projects/project_network_transfer.h>
#include <velto/app/projects/zofta_identity.h>

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace velto::app {

namespace {

constexpr int kImportLeaseSeconds = 90;

QString transferText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

struct Import {
  HeadImportRequest request;
  HeadImportHooks hooks;
  std::shared_ptr<const model::NetworkHydraulic> network;
  QPointer<PersonalWorkingCopyClient> client;

  void fail(const QString& message) const {
    if (client)
      client->deleteLater();
    hooks.failed({QStringLiteral("Network import was not confirmed: %1"), {message}});
  }
  bool selectionMoved() const { return hooks.stillSelected && !hooks.stillSelected(); }
  const PersonalRepositoryTarget& target() const { return request.head.target; }
};
using ImportPtr = std::shared_ptr<Import>;

void releaseAfterImport(const ImportPtr& import, const PersonalWorkingCopyInfo& draft,
                        const PersonalWorkingCopyLease& lease, const PersonalWorkingCopyInfo& imported,
                        const QString& importError) {
  import->client->releaseLease(
      import->target(), draft.id, draft.sessionId, lease.token,
      [import, draftId = draft.id, importedId = imported.id, importError](const QString& releaseError) {
        if (!importError.isEmpty()) return import->fail(importError);
  if (import->client)
    import->client->deleteLater();
  NetworkStatusMessage releaseStatus;
  if (!releaseError.isEmpty())
    releaseStatus = {QStringLiteral("Network saved to draft %1, but lease release is unconfirmed: %2"),
                     {importedId.isEmpty() ? draftId : importedId, releaseError}};
  import->hooks.imported(importedId.isEmpty() ? draftId : importedId, releaseStatus);
});
}  // namespace

void leaseAndImport(const ImportPtr& import, const PersonalWorkingCopyInfo& draft) {
  import->client->acquireLease(
      import->target(), draft.id, draft.sessionId, kImportLeaseSeconds,
      [import, draft](const PersonalWorkingCopyLease& lease, const QString& error) {
        if (!error.isEmpty()) return import->fail(error);
  if (lease.generation == draft.generation && !import->selectionMoved()) {
          import->client->importNetworkIntoEmptyDraft(
              import->target(), draft.id, draft.sessionId, lease.token, lease.generation, *import->network,
              [import, draft, lease](const PersonalWorkingCopyInfo& imported, const QString& importError) {
                releaseAfterImport(import, draft, lease, imported, importError);
  });
  return;
}
        import->client->releaseLease(import->target(), draft.id, draft.sessionId, lease.token,
                                     [import](const QString&) {
                                       import->fail(QCoreApplication::translate(
                                           "QObject", "Draft changed before import; no data was overwritten."));
        }  // namespace velto::app
);
});
}

void draftReady(const ImportPtr& import, const PersonalWorkingCopyInfo& draft, const QString& error) {
  if (!error.isEmpty())
    return import->fail(error);
  if (import->selectionMoved())
    return import->fail(transferText("HEAD selection changed during import."));
  const bool untouched = draft.projectId == import->request.head.projectId &&
                         draft.branchId == import->request.head.branchId && draft.baseRevision.isEmpty() &&
                         draft.changes.isEmpty() &&
                         (draft.eventCount.isEmpty() || draft.eventCount == QLatin1String("0"));
  if (!untouched)
    return import->fail(
        transferText("Private draft is not an untouched unborn HEAD. Existing content was preserved."));
  leaseAndImport(import, draft);
}

void createDraft(const ImportPtr& import, const QString& error) {
  if (!error.isEmpty())
    return import->fail(error);
  import->client->create(import->target(), import->request.head.projectId, import->request.head.branchId, QString(),
                         [import](const PersonalWorkingCopyInfo& draft, const QString& createError) {
                           draftReady(import, draft, createError);
});
}

void draftsListed(const ImportPtr& import, const QList<PersonalWorkingCopyInfo>& drafts,
                  const QString& error) {
  if (!error.isEmpty())
    return import->fail(error);
  if (import->selectionMoved())
    return import->fail(transferText("HEAD selection changed during import."));
  const HeadImportRequest& request = import->request;
  QList<PersonalWorkingCopyInfo> matches;
  for (const PersonalWorkingCopyInfo& draft : drafts)
    if (draft.projectId == request.head.projectId && draft.branchId == request.head.branchId)
      matches.append(draft);
  if (matches.size() > 1)
    return import->fail(transferText(
        "Multiple private drafts exist for this HEAD. Resolve competing drafts before importing."));
  if (matches.size() == 1) {
    import->client->reopen(import->target(), matches.first().id,
                           [import](const PersonalWorkingCopyInfo& draft, const QString& reopenError) {
                             draftReady(import, draft, reopenError);
  });
  return;
}
if (request.projectRepositoryId == request.head.target.profile.repositoryId)
  return createDraft(import, {});
if (request.sourceEndpoint.isEmpty())
  return import->fail(transferText("Source branch must be checked out into the personal ZOFTA first."));
  import->client->checkoutBranchPrivately(import->target(), request.sourceEndpoint, request.projectRepositoryId,
                                          request.head.projectId, request.projectName, request.head.branchId,
                                          QString(), [import](const QString& checkoutError) {
                                            createDraft(import, checkoutError);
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
    auto import = std::make_shared<Import>(Import{
        request, std::move(hooks), std::make_shared<const model::NetworkHydraulic>(std::move(network)), {}});
    import->client = new PersonalWorkingCopyClient(page);
    import->client->sourceGetter = request.sourceGetter;
  import->client->list(request.head.target, request.head.projectId,
                       [import](const QList<PersonalWorkingCopyInfo>& drafts, const QString& error) {
                         draftsListed(import, drafts, error);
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
            return done(std::nullopt, {QStringLiteral("Saved HEAD export failed: %1"), {error}});
          if (generation != summaryGeneration)
            return done(
                std::nullopt,
                {QStringLiteral("HEAD changed since its network summary. Refresh before exporting."), {}});
          done(network, {});
        });
  }

  }  // namespace velto::app
