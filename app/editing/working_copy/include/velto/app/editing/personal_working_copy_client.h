#pragma once

// The client of the personal database: drafts, writer leases, saves of record changes and of edit
// events with the flush of a draft's local edit queue, a draft's networks, its History, a branch's
// committed History, commits through a durable intent, and the private checkout of another
// database's branch. Before every single request it checks that the endpoint still serves the
// configured private repository with our model codec, and it sends each request once over a
// connection of its own. Replies are untrusted: each is checked member by member before anything is
// reported. Everything runs on the owning (GUI) thread; operations return at once and call their
// completion exactly once, synchronously when an argument is refused, else from the event loop.
// Destroying the client drops every pending completion.

#include <velto/app/editing/hydraulic_draft_event_adapter.h>
#include <velto/app/projects_client/database_access_manager.h>
#include <velto/app/projects_client/personal_repository_storage.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QNetworkReply;

namespace velto::app {

namespace working_copy_detail {
struct HttpOutcome;
}

class PersonalEditQueue;
struct PersonalCommitIntent;
class ZoftaConnection;

// One saved edit event of a draft's journal.
struct PersonalWorkingCopyEvent {
  QString id;          // the edit transaction's UUIDv7
  QByteArray payload;  // the whole edit-transaction frame
};

// One private draft as the database describes it.
struct PersonalWorkingCopyInfo {
  QString id;
  QString projectId;
  QString branchId;
  QString baseRevision;  // empty for a draft of a branch without revisions
  QString sessionId;
  QString generation;  // decimal text
  bool dirty = false;
  QList<PersonalWorkingCopyChange> changes;  // the saved overlay, in reply order
  QString eventCount;                        // decimal text; empty when the reply had none
  QJsonObject historyDelta;                  // only from a History navigation
  QList<PersonalWorkingCopyEvent> events;    // the saved journal, oldest first
};

// What the opening dialog has just read and verified of a draft at one generation: the draft
// with its journal, its one network (canonical image checked) and whether the network summary
// named that network alone. The session that opens that draft next takes it in place of its own
// reads and keeps it only if the writer lease reports the same generation; otherwise it reads again.
struct PersonalOpenedDraft {
  QString repositoryId;
  PersonalWorkingCopyInfo draft;
  model::NetworkHydraulic network;
  bool onlyNetwork = false;
};

// A writer lease; an empty token means none. The session id is the caller's own.
struct PersonalWorkingCopyLease {
  QString token;
  QString generation;
  QString expiresAtMs;
};

struct PersonalWorkingCopyEventSaveResult {
  QString draftId;
  QString generation;
  QString eventCount;
  QStringList acceptedEventIds;
};

class PersonalWorkingCopyClient : public QObject {
public:
  using Uncertainty = std::shared_ptr<bool>;
  using RequestCompletion = std::function<void(const QJsonObject& reply, const QString& error)>;
  using DraftCompletion = std::function<void(const PersonalWorkingCopyInfo& draft, const QString& error)>;
  using DraftListCompletion =
      std::function<void(const QList<PersonalWorkingCopyInfo>& drafts, const QString& error)>;
  using LeaseCompletion = std::function<void(const PersonalWorkingCopyLease& lease, const QString& error)>;
  using RecoveringLeaseCompletion =
      std::function<void(const PersonalWorkingCopyLease& lease, bool uncertain, const QString& error)>;
  using ErrorCompletion = std::function<void(const QString& error)>;
  using RecoveringDraftCompletion =
      std::function<void(const PersonalWorkingCopyInfo& draft, bool uncertain, const QString& error)>;
  using EventSaveCompletion = std::function<void(const PersonalWorkingCopyEventSaveResult& result,
                                                 bool uncertain, const QString& error)>;
  using FlushCompletion =
      std::function<void(const QString& generation, bool uncertain, const QString& error)>;
  using SummaryCompletion = std::function<void(const QJsonObject& summary, const QString& error)>;
  using NetworkCompletion = std::function<void(const model::NetworkHydraulic& network,
                                               const QString& generation, const QString& error)>;
  using ObjectCompletion = std::function<void(const QJsonObject& object, const QString& error)>;
  using RecoveringObjectCompletion =
      std::function<void(const QJsonObject& object, bool uncertain, const QString& error)>;
  using HeadCompletion = std::function<void(const QString& revision, const QString& error)>;
  using CommitPageCompletion =
      std::function<void(const QList<QJsonObject>& commits, const QString& nextCursor, const QString& error)>;
  using ActionPageCompletion =
      std::function<void(const QList<QJsonObject>& actions, int nextOffset, int total, const QString& error)>;
  using SourceGetter = std::function<QNetworkReply*(const QNetworkRequest&)>;

  explicit PersonalWorkingCopyClient(QObject* parent = nullptr);
  ~PersonalWorkingCopyClient() override;
  PersonalWorkingCopyClient(const PersonalWorkingCopyClient&) = delete;
  PersonalWorkingCopyClient& operator=(const PersonalWorkingCopyClient&) = delete;

  static constexpr int kIdentityTimeoutMs = 8000;
  static constexpr int kRequestTimeoutMs = 10000;
  static constexpr int kRetryDelayMs = 250;
  // Further identity checks after a transient failure of one: nothing has been sent yet, so they
  // are asked again whatever the request's own retries.
  static constexpr int kIdentityRetries = 2;

  // Reads of a private checkout's source database; set by the owner when that source needs a
  // transport of its own.
  SourceGetter sourceGetter;

  // How long the identity check and a working-copy request may go without progress; tests
  // shorten them.
  struct Timeouts {
    int identityMs = kIdentityTimeoutMs;
    int requestMs = kRequestTimeoutMs;
  };
  Timeouts timeouts;

  // --- Transport and request core ---
  bool targetOpen(const PersonalRepositoryTarget& target) const;
  void openTarget(const PersonalRepositoryTarget& target, std::function<void(const QString&)> done);
  QNetworkReply* sourceGet(const QNetworkRequest& request);
  static QString newSessionUuidV7();

  // One checked request: target and profile check, the identity check, then the request itself.
  // `method` "GET" sends a GET, anything else a POST of `body`. `retries` further attempts follow
  // a transient failure 250 ms apart; `uncertain`, when given, is set when the outcome is unknown.
  void request(const PersonalRepositoryTarget& target, const QByteArray& method, const QString& path,
               const QJsonObject& body, RequestCompletion completion, int retries = 0,
               Uncertainty uncertain = {});

  // --- Records ---
  // The one reader of a draft object; on false `draft` is partly filled and must be discarded.
  // `historyDelta` is left alone.
  static bool parseDraft(const QJsonObject& object, PersonalWorkingCopyInfo& draft);

  // --- Drafts and writer leases ---
  void list(const PersonalRepositoryTarget& target, const QString& projectId, DraftListCompletion completion);
  void list(const PersonalRepositoryTarget& target, DraftListCompletion completion);
  void listPage(const PersonalRepositoryTarget& target, const QString& projectId, const QString& cursor,
                int pageIndex, const QList<PersonalWorkingCopyInfo>& gathered,
                DraftListCompletion completion);
  void create(const PersonalRepositoryTarget& target, const QString& projectId, const QString& branchId,
              const QString& baseRevision, DraftCompletion completion);
  void reopen(const PersonalRepositoryTarget& target, const QString& draftId, DraftCompletion completion);
  void acquireLeaseRecovering(const PersonalRepositoryTarget& target, const QString& draftId,
                              const QString& sessionId, int seconds, RecoveringLeaseCompletion completion);
  void acquireLease(const PersonalRepositoryTarget& target, const QString& draftId, const QString& sessionId,
                    int seconds, LeaseCompletion completion);
  void releaseLease(const PersonalRepositoryTarget& target, const QString& draftId, const QString& sessionId,
                    const QString& fencingToken, ErrorCompletion completion);
  void discardDraft(const PersonalRepositoryTarget& target, const QString& draftId, const QString& sessionId,
                    const QString& fencingToken, const QString& expectedGeneration,
                    ErrorCompletion completion);

  // --- Saves ---
  void saveChanges(const PersonalRepositoryTarget& target, const QString& draftId, const QString& sessionId,
                   const QString& fencingToken, const QString& expectedGeneration,
                   const QList<PersonalWorkingCopyChange>& changes, DraftCompletion completion);
  // On a failed save, reads the draft again and reports the save confirmed (uncertain true) when
  // the draft is one generation on and its overlay holds every proposed record.
  void saveChangesRecovering(const PersonalRepositoryTarget& target, const QString& draftId,
                             const QString& sessionId, const QString& fencingToken,
                             const QString& expectedGeneration,
                             const QList<PersonalWorkingCopyChange>& changes,
                             RecoveringDraftCompletion completion);
  // Saves edit-transaction frames with their record changes and membership edits; success only
  // when the reply, or a re-read of the draft, proves exactly this batch was applied.
  void saveEventsRecovering(const PersonalRepositoryTarget& target, const QString& draftId,
                            const QString& sessionId, const QString& fencingToken,
                            const QString& expectedGeneration,
                            const QList<PersonalWorkingCopyChange>& changes, const QList<QByteArray>& events,
                            const QList<HydraulicDraftMembershipEdit>& membership,
                            EventSaveCompletion completion);
  // The same for frames this process decoded already: `transactions[i]` is what `events[i]`
  // decodes to, so the save does not decode them again.
  void saveEventsRecovering(const PersonalRepositoryTarget& target, const QString& draftId,
                            const QString& sessionId, const QString& fencingToken,
                            const QString& expectedGeneration,
                            const QList<PersonalWorkingCopyChange>& changes, const QList<QByteArray>& events,
                            const QList<model::ModelEditTransaction>& transactions,
                            const QList<HydraulicDraftMembershipEdit>& membership,
                            EventSaveCompletion completion);
  // Saves the queue's oldest frame and acknowledges it there once the save is confirmed. The queue
  // must outlive the completion.
  void flushOldestQueuedEvent(const PersonalRepositoryTarget& target, PersonalEditQueue& queue,
                              const QString& draftId, const QString& sessionId, const QString& fencingToken,
                              const QString& expectedGeneration,
                              const QList<PersonalWorkingCopyChange>& changes,
                              const QList<HydraulicDraftMembershipEdit>& membership,
                              FlushCompletion completion);

  // --- The draft's networks ---
  void summarizeDraftNetworks(const PersonalRepositoryTarget& target, const QString& draftId,
                              SummaryCompletion completion);
  // Only the canonical image of exactly the requested network is accepted.
  void loadDraftNetwork(const PersonalRepositoryTarget& target, const QString& draftId,
                        const QString& networkId, NetworkCompletion completion);
  // The largest canonical model image an import sends (bytes); a larger one is refused unsent.
  static constexpr qsizetype kMaximumImportImageBytes = 5242880;
  // The most records a draft holds: the database's own limit.
  static qsizetype maximumDraftRecords();
  // The draft records importing `network` writes, counted as the database counts them, so that
  // an import over the limit is refused before a draft is made for it.
  static qsizetype importRecordCount(const model::NetworkHydraulic& network);
  void importNetworkIntoEmptyDraft(const PersonalRepositoryTarget& target, const QString& draftId,
                                   const QString& sessionId, const QString& fencingToken,
                                   const QString& expectedGeneration, const model::NetworkHydraulic& network,
                                   DraftCompletion completion);
  void initializeEmptyNetwork(const PersonalRepositoryTarget& target, const QString& draftId,
                              const QString& sessionId, const QString& fencingToken,
                              const QString& expectedGeneration, const QString& networkId,
                              const QString& name, DraftCompletion completion);
  // A draft of a branch without revisions (read in full, changes and journal) that holds nothing
  // but the root of a first network as the open wrote it: no entity, no saved edit. It says no
  // more than a draft without a network, so an import may take its place.
  static bool holdsOnlyFirstNetworkRoot(const PersonalWorkingCopyInfo& draft);

  // --- History ---
  void historyCursor(const PersonalRepositoryTarget& target, const QString& draftId,
                     ObjectCompletion completion);
  void reconcileHistory(const PersonalRepositoryTarget& target, const QString& draftId,
                        const QString& networkId, RecoveringObjectCompletion completion);
  // Retried by the core at most twice with the identical body, so one operation id throughout.
  // `coordinate` is a History coordinate {"selectionKind", "actionPosition", "revisionId"}; with a
  // network id the reply must carry that network's History delta.
  void navigateHistoryRecovering(const PersonalRepositoryTarget& target, const QString& draftId,
                                 const QString& operationId, const QString& sessionId,
                                 const QString& fencingToken, const QString& expectedGeneration,
                                 const QString& expectedHead, const QJsonObject& coordinate,
                                 RecoveringDraftCompletion completion, const QString& networkId = QString());
  void navigateHistory(const PersonalRepositoryTarget& target, const QString& draftId,
                       const QString& operationId, const QString& sessionId, const QString& fencingToken,
                       const QString& expectedGeneration, const QString& expectedHead,
                       const QJsonObject& coordinate, DraftCompletion completion,
                       const QString& networkId = QString());

  // --- Branch History ---
  // The branch's HEAD revision; empty for a branch without commits.
  void branchHead(const PersonalRepositoryTarget& target, const QString& projectId, const QString& branchId,
                  HeadCompletion completion);
  // Up to 10 commit rows {"id", "message", "firstParent", "actionCount", "checkpointOnly"}, newest
  // first, each the predecessor of the one before.
  void branchHistoryPage(const PersonalRepositoryTarget& target, const QString& projectId,
                         const QString& branch, const QString& after, CommitPageCompletion completion,
                         const QString& draftId = QString());
  // Up to 50 archived actions of a revision from `offset` on, without their frames; next offset
  // -1 on the last page.
  void archivedActionPage(const PersonalRepositoryTarget& target, const QString& projectId,
                          const QString& branch, const QString& revisionId, int offset,
                          ActionPageCompletion completion, const QString& draftId = QString());

  // --- Commits ---
  using RevisionCompletion = std::function<void(const QString& revision, const QString& error)>;

  // Commits the saved draft exactly once: the request is recorded as the branch's Commit intent
  // before it is sent, and a lost or failed reply is settled by the database's record of the
  // operation. Refused while the branch has a recorded intent.
  void commitSavedDraft(const PersonalRepositoryTarget& target, const PersonalWorkingCopyInfo& draft,
                        const QString& sessionId, const PersonalWorkingCopyLease& lease,
                        const QString& message, RevisionCompletion completion);
  // The same for a draft as the listing gives it, without its change set: the database's dirty
  // flag is what says it holds saved changes, so the commit needs no read of the whole draft.
  void commitListedDraft(const PersonalRepositoryTarget& target, const PersonalWorkingCopyInfo& draft,
                         const QString& sessionId, const PersonalWorkingCopyLease& lease,
                         const QString& message, RevisionCompletion completion);
  // Settles the branch's recorded Commit from the database, sending the stored request again
  // when the database never completed it.
  void reconcileRecordedCommit(const PersonalRepositoryTarget& target, const QString& projectId,
                               const QString& branchId, RevisionCompletion completion);
  // Clears a resolved intent; false when none is recorded or the store refuses (`error` says why).
  static bool acknowledgeRecordedCommit(const PersonalRepositoryTarget& target, const QString& projectId,
                                        const QString& branchId, QString* error = nullptr);
  // "pending", "succeeded" or "rejected"; empty when none is recorded or it cannot be read.
  static QString recordedCommitState(const PersonalRepositoryTarget& target, const QString& projectId,
                                     const QString& branchId, QString* error = nullptr);
  // The author name from the environment, as every Commit sends it.
  static QString commitAuthorName();

  // --- Private checkout ---
  // Makes a committed (or unborn, `headRevision` empty) branch of another database exist in the
  // personal one with the same project, branch and HEAD, by its revision bundle.
  void checkoutBranchPrivately(const PersonalRepositoryTarget& target, const QString& sourceEndpoint,
                               const QString& sourceRepositoryId, const QString& projectId,
                               const QString& projectName, const QString& branchId,
                               const QString& headRevision, ErrorCompletion completion);

private:
  using RawCompletion = std::function<void(const working_copy_detail::HttpOutcome&)>;

  // A raw POST to the target, without the identity check; false when it cannot be sent.
  bool targetPost(const PersonalRepositoryTarget& target, const QUrl& url, const QByteArray& body,
                  const QByteArray& contentType, int timeoutMs, RawCompletion done);
  void copyBundle(const PersonalRepositoryTarget& target, const QString& sourceRoot, const QString& projectId,
                  const QString& branchId, const QString& branchPath, const QString& headRevision,
                  ErrorCompletion completion);
  void checkoutUnborn(const PersonalRepositoryTarget& target, const QString& projectId,
                      const QString& branchId, const QString& branchName, ErrorCompletion completion);
  void confirmBranch(const PersonalRepositoryTarget& target, const QString& projectId,
                     const QString& branchId, const QString& headRevision, const QString& mismatch,
                     ErrorCompletion completion);
  void decideCommit(const PersonalCommitIntent& intent, const QJsonObject& reply, const QString& error,
                    RevisionCompletion completion);
  void sendCommit(const PersonalRepositoryTarget& target, const PersonalWorkingCopyInfo& draft,
                  const QString& sessionId, const PersonalWorkingCopyLease& lease, const QString& message,
                  bool changeSetRead, RevisionCompletion completion);
  void resendCommit(const PersonalRepositoryTarget& target, const PersonalCommitIntent& intent,
                    RevisionCompletion completion);
  void checkIdentity(const PersonalRepositoryTarget& target, const QByteArray& method, const QString& path,
                     const QJsonObject& body, RequestCompletion completion, int retries,
                     Uncertainty uncertain, int identityRetries);
  void identityChecked(const PersonalRepositoryTarget& target, const QByteArray& method, const QString& path,
                       const QJsonObject& body, RequestCompletion completion, int retries,
                       Uncertainty uncertain);
  void retryLater(const PersonalRepositoryTarget& target, const QByteArray& method, const QString& path,
                  const QJsonObject& body, RequestCompletion completion, int retries, Uncertainty uncertain);
  void sendEventSave(const PersonalRepositoryTarget& target, const QString& draftId, const QString& sessionId,
                     const QString& fencingToken, const QString& expectedGeneration,
                     const QList<PersonalWorkingCopyChange>& changes, const QList<QByteArray>& events,
                     const QList<model::ModelEditTransaction>& transactions,
                     const QList<HydraulicDraftMembershipEdit>& membership, EventSaveCompletion completion);
  void recoverEventSave(const PersonalRepositoryTarget& target, const QString& draftId, quint64 generation,
                        const QStringList& ids, const QList<QByteArray>& events,
                        const QList<PersonalWorkingCopyChange>& changes, const QString& saveError,
                        EventSaveCompletion completion);

  DatabaseAccessManager network_;
  ZoftaConnection* connection_ = nullptr;
};

}  // namespace velto::app
