// Commits of a saved draft, exactly once: the whole request is recorded as the branch's Commit
// intent before it is sent, and every outcome that the reply does not prove is settled by the
// database's record of that one operation id. Every send carries the stored body.

#include <velto/app/editing/personal_working_copy_client.h>

#include "personal_working_copy_support.h"

#include <velto/app/editing/personal_commit_intent_store.h>
#include <velto/app/projects_client/database_refusal.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/config/gui_preferences.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcessEnvironment>

namespace velto::app {
namespace {

Q_LOGGING_CATEGORY(commitLog, "velto.app.commit")

constexpr qsizetype kMaximumMessageBytes = 65536;
constexpr qsizetype kMaximumAuthorNameBytes = 128;

// Refusals arrive as text that closes with the code in parentheses, so a match needs the
// parentheses and the very end of the string. With the code conflict, "Head moved (conflict)"
// matches, while "conflict" alone or "(conflict) later" does not.
bool endsWithCode(const QString& error, std::initializer_list<const char*> codes) {
  return std::any_of(codes.begin(), codes.end(), [&](const char* code) {
    return error.endsWith(QStringLiteral("(%1)").arg(QLatin1String(code)));
  });
}

// The separator appears when both parts have text: "a" and "b" with "; " give "a; b", an empty
// first part gives "b", and two empty parts give an empty string.
QString joined(const QString& first, const QString& separator, const QString& second) {
  if (first.isEmpty()) {
    return second;
  }
  return second.isEmpty() ? first : first + separator + second;
}

// Why a sent Commit did not finish: a full disk or a database that needs a restart said once with
// what to do, else the send's reason and the reconciliation's.
QString commitFailure(const QString& sendError, const QString& reconcileError) {
  // Both errors are searched together, since the advice may come from either the send or the later
  // reconciliation.
  const QString advice = refusalAdvice(sendError + QLatin1Char(' ') + reconcileError);
  return advice.isEmpty() ? joined(sendError, "; ", reconcileError) : advice;
}

// The stored author id, made and stored on first use.
QString commitAuthorId() {
  const QString group = QStringLiteral("zofta");
  const QString key = QStringLiteral("commit_author_id");
  const QString stored = velto::config::GuiPreferences::value(group, key).toString();
  // A missing or malformed stored value fails this check and is replaced by a fresh id, so what
  // goes into a Commit body is a UUIDv7 either way.
  if (ZoftaIdentity::isUuidV7(stored)) {
    return stored;
  }
  const QString made = ZoftaIdentity::newUuidV7();
  // A failed store is logged and does not stop the Commit; the new id is still used for this one.
  // The next call finds no valid stored id and makes another.
  if (!velto::config::GuiPreferences::update(group, {{key, made}})) {
    qCWarning(commitLog) << "Could not store the commit author identity";
  }
  return made;
}

// A draft read whole must show its changes; a listed one carries the database's dirty flag alone.
bool validCommit(const PersonalWorkingCopyInfo& draft, const QString& sessionId,
                 const PersonalWorkingCopyLease& lease, const QString& message, bool changeSetRead) {
  // Checked before anything is recorded or sent. The draft's generation must equal the lease's, so
  // a draft read at generation 7 cannot be committed under a lease for generation 8. The message
  // limit counts UTF-8 bytes, not characters: 40000 two-byte characters make 80000 bytes and are
  // refused. Trimming is for the emptiness test; the message is sent with its spaces.
  return ZoftaIdentity::isUuidV7(draft.id) && ZoftaIdentity::isUuidV7(draft.projectId) &&
         ZoftaIdentity::isUuidV7(draft.branchId) && ZoftaIdentity::isUuidV7(sessionId) &&
         ZoftaIdentity::isUuidV7(lease.token) && working_copy_detail::counterText(lease.generation) &&
         draft.dirty && (!changeSetRead || !draft.changes.isEmpty()) && !message.trimmed().isEmpty() &&
         message.toUtf8().size() <= kMaximumMessageBytes &&
         working_copy_detail::counterText(draft.generation) && draft.generation == lease.generation;
}

// Each caller opens the store on the same default root. That is how a record written by sendCommit
// is found again by a later reconcile, acknowledge or state query.
PersonalCommitIntentStore intentStore() {
  return PersonalCommitIntentStore(PersonalCommitIntentStore::defaultRoot());
}

}  // namespace

// Takes the display name for the Commit body from USER, then from USERNAME when the first is unset
// or blank. It returns a usable name in every case, so a strange environment does not block a
// Commit.
QString PersonalWorkingCopyClient::commitAuthorName() {
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QString name = environment.value(QStringLiteral("USER")).trimmed();
  if (name.isEmpty()) {
    name = environment.value(QStringLiteral("USERNAME")).trimmed();
  }
  const bool control =
      std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
  // An unfit name is replaced whole, not shortened. The limit is in UTF-8 bytes: 65 two-byte
  // characters are 130 bytes and fall back to the fixed name.
  if (name.isEmpty() || name.toUtf8().size() > kMaximumAuthorNameBytes || control) {
    return QStringLiteral("VELTO user");
  }
  return name;
}

void PersonalWorkingCopyClient::commitSavedDraft(const PersonalRepositoryTarget& target,
                                                 const PersonalWorkingCopyInfo& draft,
                                                 const QString& sessionId,
                                                 const PersonalWorkingCopyLease& lease,
                                                 const QString& message, RevisionCompletion completion) {
  // The true says the draft was read whole, so validCommit also insists on a nonempty change list.
  sendCommit(target, draft, sessionId, lease, message, true, std::move(completion));
}

void PersonalWorkingCopyClient::commitListedDraft(const PersonalRepositoryTarget& target,
                                                  const PersonalWorkingCopyInfo& draft,
                                                  const QString& sessionId,
                                                  const PersonalWorkingCopyLease& lease,
                                                  const QString& message, RevisionCompletion completion) {
  // The false lifts the change-list demand, because a draft taken from a listing may have no
  // changes loaded; its dirty flag must still be set.
  sendCommit(target, draft, sessionId, lease, message, false, std::move(completion));
}

void PersonalWorkingCopyClient::sendCommit(const PersonalRepositoryTarget& target,
                                           const PersonalWorkingCopyInfo& draft, const QString& sessionId,
                                           const PersonalWorkingCopyLease& lease, const QString& message,
                                           bool changeSetRead, RevisionCompletion completion) {
  // The order here is what makes a Commit happen once: validate, make sure the branch has no
  // record, store the intent, then send. Sending before storing would leave a Commit that nobody
  // could settle after a crash.
  if (!validCommit(draft, sessionId, lease, message, changeSetRead)) {
    completion({}, QCoreApplication::translate(
                       "PersonalWorkingCopyClient",
                       "Commit requires an unchanged, dirty saved draft and a nonempty message."));
    return;
  }
  const PersonalCommitIntentStore store = intentStore();
  PersonalCommitIntent recorded;
  QString error;
  // A branch holds one recorded Commit at a time, looked up by repository, project and branch. A
  // read failure also stops here, because an unreadable record might be an unsettled Commit.
  switch (store.read(target.profile.repositoryId, draft.projectId, draft.branchId, recorded, &error)) {
    case PersonalCommitIntentStore::ReadResult::Failed:
      completion({}, error);
      return;
    // The recorded state is not examined: a succeeded or rejected record blocks a new Commit just
    // as a pending one does.
    case PersonalCommitIntentStore::ReadResult::Present:
      completion({}, QCoreApplication::translate(
                         "PersonalWorkingCopyClient",
                         "Commit %1 is already recorded (%2). Reconcile or acknowledge it before starting "
                         "another Commit.")
                         .arg(recorded.operationId, recorded.state));
      return;
    case PersonalCommitIntentStore::ReadResult::Absent:
      break;
  }
  PersonalCommitIntent intent;
  intent.repositoryId = target.profile.repositoryId;
  intent.projectId = draft.projectId;
  intent.branchId = draft.branchId;
  intent.endpoint = target.profile.endpoint;
  // The operation id is made once here. Status queries and resends reuse it, which lets the
  // database recognise a repeated request as the same Commit.
  intent.operationId = ZoftaIdentity::newUuidV7();
  // The body is kept in the intent and resent as it stands, so it must hold everything the
  // database needs. Building it again later could change the message, the author name or the lease
  // token under the same operation id. A draft with no base revision sends null for expectedHead,
  // not an empty string.
  intent.body = {
      {QStringLiteral("operationId"), intent.operationId},
      {QStringLiteral("draftId"), draft.id},
      {QStringLiteral("sessionId"), sessionId},
      {QStringLiteral("fencingToken"), lease.token},
      {QStringLiteral("expectedGeneration"), draft.generation},
      {QStringLiteral("expectedHead"),
       draft.baseRevision.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(draft.baseRevision)},
      {QStringLiteral("author"),
       QJsonObject{{QStringLiteral("id"), commitAuthorId()}, {QStringLiteral("name"), commitAuthorName()}}},
      {QStringLiteral("message"), message}};
  intent.state = QStringLiteral("pending");
  // If the intent cannot be stored, the request is not sent, so this failure leaves no doubt about
  // the outcome.
  if (!store.create(intent, &error)) {
    completion({},
               QCoreApplication::translate("PersonalWorkingCopyClient", "Commit not sent: %1").arg(error));
    return;
  }
  request(
      target, "POST", QStringLiteral("/local-commits"), intent.body,
      [this, target, intent, completion](const QJsonObject& reply, const QString& sendError) {
        const QString revision = reply.value(QLatin1String("revision")).toString();
        // Success needs all three: no transport or refusal error, the state succeeded, and a
        // well-formed revision id. A reply missing any of them proves nothing and goes to
        // reconciliation below.
        if (sendError.isEmpty() &&
            reply.value(QLatin1String("state")).toString() == QLatin1String("succeeded") &&
            ZoftaIdentity::isUuidV7(revision)) {
          QString storeError;
          // The result is stored before it is reported. If storing fails, the caller gets an error
          // that still says the Commit succeeded, so it is not mistaken for a failed one.
          if (!intentStore().resolve(intent, QStringLiteral("succeeded"), revision, QString(), &storeError)) {
            completion({}, QCoreApplication::translate(
                               "PersonalWorkingCopyClient",
                               "Commit %1 succeeded, but its result could not be persisted locally: %2")
                               .arg(intent.operationId, storeError));
            return;
          }
          completion(revision, QString());
          return;
        }
        // This reads the record back from the store, so the path is the same one used after a
        // restart. The original send error matters only if reconciliation also ends in an error; a
        // settled revision hides it.
        reconcileRecordedCommit(target, intent.projectId, intent.branchId,
                                [sendError, completion](const QString& settled, const QString& error) {
                                  completion(settled,
                                             error.isEmpty() ? QString() : commitFailure(sendError, error));
                                });
      });
}

void PersonalWorkingCopyClient::reconcileRecordedCommit(const PersonalRepositoryTarget& target,
                                                        const QString& projectId, const QString& branchId,
                                                        RevisionCompletion completion) {
  PersonalCommitIntent intent;
  QString error;
  // An empty error here means the read worked and found no record; a nonempty one is the store's
  // own reason and is passed on.
  if (intentStore().read(target.profile.repositoryId, projectId, branchId, intent, &error) !=
      PersonalCommitIntentStore::ReadResult::Present) {
    completion({}, error.isEmpty() ? QCoreApplication::translate("PersonalWorkingCopyClient",
                                                                 "No recorded Commit exists for this branch.")
                                   : error);
    return;
  }
  // A local database listens on a new port after every start; the identity check proves it is
  // the recorded repository, so only a remote one must still be reached where it was.
  if (target.kind != PersonalRepositoryTarget::Local && intent.endpoint != target.profile.endpoint) {
    completion({}, QCoreApplication::translate(
                       "PersonalWorkingCopyClient",
                       "Commit %1 belongs to a different endpoint; select its original personal database "
                       "before reconciliation.")
                       .arg(intent.operationId));
    return;
  }
  // A settled record answers from local storage without a request, so reconciling again after
  // success returns the same revision each time.
  if (intent.state == QLatin1String("succeeded")) {
    completion(intent.revision, QString());
    return;
  }
  // A stored rejection is final as well: the saved reason is repeated and the body is not sent
  // again.
  if (intent.state == QLatin1String("rejected")) {
    completion({}, QCoreApplication::translate("PersonalWorkingCopyClient", "Commit %1 was rejected: %2")
                       .arg(intent.operationId, intent.reason));
    return;
  }
  // Asks about the operation before resending. Not found or pending leads to a resend of the
  // stored body; any other answer or error goes to decideCommit.
  request(target, "GET", QStringLiteral("/local-commits/") + intent.operationId, {},
          [this, target, intent, completion](const QJsonObject& status, const QString& statusError) {
            // Never seen, or seen but not completed: the database completes the operation when the
            // very same request comes again.
            const bool unseen = statusError.endsWith(QLatin1String("(not_found)"));
            const bool pending = statusError.isEmpty() &&
                                 status.value(QLatin1String("state")).toString() == QLatin1String("pending");
            if (unseen || pending) {
              resendCommit(target, intent, completion);
              return;
            }
            decideCommit(intent, status, statusError, completion);
          });
}

void PersonalWorkingCopyClient::resendCommit(const PersonalRepositoryTarget& target,
                                             const PersonalCommitIntent& intent,
                                             RevisionCompletion completion) {
  // Sends the stored body under its old operation id. A succeeded reply is settled at once;
  // anything else is followed by a status query, since a failed send does not show whether the
  // database acted.
  request(target, "POST", QStringLiteral("/local-commits"), intent.body,
          [this, target, intent, completion](const QJsonObject& reply, const QString& sendError) {
            if (sendError.isEmpty() &&
                reply.value(QLatin1String("state")).toString() == QLatin1String("succeeded")) {
              decideCommit(intent, reply, QString(), completion);
              return;
            }
            request(target, "GET", QStringLiteral("/local-commits/") + intent.operationId, {},
                    [this, target, intent, completion, sendError](const QJsonObject& status,
                                                                  const QString& statusError) {
                      // A rejection is recorded here on two proofs together: the database has no
                      // such operation, and the send was refused with one of these codes. A
                      // timeout followed by not found meets only the first, so it is not recorded
                      // as rejected.
                      if (statusError.endsWith(QLatin1String("(not_found)")) &&
                          endsWithCode(sendError, {"conflict", "invalid_request", "not_found"})) {
                        // The database has no record to quote, so a rejected reply is built here
                        // with the send's refusal as the reason. It then passes through the same
                        // storing and reporting as a real one.
                        decideCommit(intent,
                                     {{QStringLiteral("state"), QStringLiteral("rejected")},
                                      {QStringLiteral("reason"), sendError}},
                                     QString(), completion);
                        return;
                      }
                      decideCommit(intent, status, joined(sendError, "; status: ", statusError), completion);
                    });
          });
}

// Turns one answer into the caller's result. The stored intent changes only for succeeded or
// rejected; an error, a pending state or an unfamiliar state leaves it as it was, so the branch
// stays blocked and the operation can be reconciled again.
void PersonalWorkingCopyClient::decideCommit(const PersonalCommitIntent& intent, const QJsonObject& reply,
                                             const QString& error, RevisionCompletion completion) {
  if (!error.isEmpty()) {
    // A full disk, or a database that needs a restart, is said once with what to do.
    if (const QString advice = refusalAdvice(error); !advice.isEmpty()) {
      completion({}, advice);
      return;
    }
    completion({}, QCoreApplication::translate(
                       "PersonalWorkingCopyClient",
                       "Commit %1 outcome unknown: %2. The saved operation is retained; retry "
                       "reconciliation, not a new Commit.")
                       .arg(intent.operationId, error));
    return;
  }
  const QString state = reply.value(QLatin1String("state")).toString();
  if (state == QLatin1String("pending")) {
    completion({}, QCoreApplication::translate(
                       "PersonalWorkingCopyClient",
                       "Commit %1 is still pending on ZOFTA; the saved operation remains locked.")
                       .arg(intent.operationId));
    return;
  }
  // An unfamiliar or missing state is treated as undecided. Taking it for a rejection could invite
  // a second Commit of work that was already stored.
  if (state != QLatin1String("succeeded") && state != QLatin1String("rejected")) {
    completion(
        {}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                        "Commit %1 returned an unknown status; the operation remains locked.")
                .arg(intent.operationId));
    return;
  }
  const QString revision = reply.value(QLatin1String("revision")).toString();
  const QString reason = reply.value(QLatin1String("reason")).toString();
  QString storeError;
  // The outcome goes to disk before the caller hears of it. If that fails, neither success nor
  // rejection is reported, and the error names the operation.
  if (!intentStore().resolve(intent, state, revision, reason, &storeError)) {
    completion({}, QCoreApplication::translate("PersonalWorkingCopyClient",
                                               "Commit %1 outcome could not be persisted: %2")
                       .arg(intent.operationId, storeError));
    return;
  }
  if (state == QLatin1String("succeeded")) {
    completion(revision, QString());
  } else {
    completion({}, QCoreApplication::translate("PersonalWorkingCopyClient", "Commit %1 was rejected: %2")
                       .arg(intent.operationId, reason));
  }
}

// Hands the branch's record to the store's acknowledge step without asking the database. It
// returns false when there is no record or it cannot be read. The record's state is not checked
// here.
bool PersonalWorkingCopyClient::acknowledgeRecordedCommit(const PersonalRepositoryTarget& target,
                                                          const QString& projectId, const QString& branchId,
                                                          QString* error) {
  const PersonalCommitIntentStore store = intentStore();
  PersonalCommitIntent intent;
  if (store.read(target.profile.repositoryId, projectId, branchId, intent, error) !=
      PersonalCommitIntentStore::ReadResult::Present) {
    return false;
  }
  return store.acknowledge(intent, error);
}

// Reads the local record alone and sends no request. An empty result covers both no record and a
// failed read, so a caller that must tell them apart has to look at error.
QString PersonalWorkingCopyClient::recordedCommitState(const PersonalRepositoryTarget& target,
                                                       const QString& projectId, const QString& branchId,
                                                       QString* error) {
  PersonalCommitIntent intent;
  if (intentStore().read(target.profile.repositoryId, projectId, branchId, intent, error) !=
      PersonalCommitIntentStore::ReadResult::Present) {
    return {};
  }
  return intent.state;
}

}  // namespace velto::app
