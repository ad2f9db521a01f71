/*
 * Commits or discards the private draft of a branch HEAD through chains of asynchronous client
 * calls, with one shared Attempt carried from reply to reply. A commit first settles an earlier
 * recorded commit, then checks the message, finds the one modified draft, checks the local edit
 * queue, takes a lease, commits and gives the lease back. A discard finds the one draft, takes a
 * lease and deletes only if the generation still matches the listing. Results reach the page
 * through hooks, so the entry functions can return before the work is done.
 */
#include <velto/app/editing/personal_commit_intent_store.h>
#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects/project_command_state.h>
#include <velto/app/projects/project_head_commands.h>
#include <velto/app/projects_client/database_refusal.h>
#include <velto/app/projects_client/zofta_identity.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QtDebug>

#include <memory>

namespace velto::app {

namespace {

// The server is asked for these lease lengths in seconds. The lease is also given back explicitly,
// so the length matters mainly when that release does not arrive.
constexpr int kCommitLeaseSeconds = 120;
constexpr int kDiscardLeaseSeconds = 30;
// Counted in UTF-8 bytes, not characters. The warning in commitHead spells out the same number in
// its text, so change both together.
constexpr qsizetype kMaximumCommitMessageBytes = 65536;

// The default n of -1 means there is no count, and Qt then leaves %n alone; a count of 3 replaces
// %n with 3 and picks the plural form. The context has to equal the one in the QT_TRANSLATE_NOOP
// marks, or the lookup finds no translation.
QString headText(const char* source, int n = -1) {
  return QCoreApplication::translate("ProjectsWidget", source, nullptr, n);
}

// The title is an untranslated source string that is looked up here, while the text has to arrive
// already translated or be a message from elsewhere.
HeadCommandMessage warning(const char* title, const QString& text) {
  return {HeadCommandMessage::Warning, headText(title), text};
}

// The state one attempt hands from step to step.
struct Attempt {
  // Copied into the attempt, because the replies arrive after the caller's references may have
  // gone.
  HeadCommandTarget head;
  HeadCommandHooks hooks;
  // Turns null when the client is destroyed, so an attempt can still be ended after that.
  QPointer<PersonalWorkingCopyClient> client;

  // Ends the attempt with one box.
  void fail(const HeadCommandMessage& message) const {
    // Deletion is deferred because this runs inside callbacks of the client itself; a direct
    // delete would destroy the object whose call is still on the stack.
    if (client)
      client->deleteLater();
    // The show hook is called without a test, so every caller must supply it. The committed,
    // outcome and ended hooks are tested first and may be left empty.
    hooks.show(message);
  }
  // Closes an attempt without a box of its own. Paths that have already shown their result, and a
  // successful discard, finish here, and this is where the ended hook runs.
  void end() const {
    if (client)
      client->deleteLater();
    if (hooks.ended)
      hooks.ended();
  }
};
using AttemptPtr = std::shared_ptr<Attempt>;

// Each callback captures the returned shared pointer, which keeps the target, hooks and client
// pointer alive until the last callback is gone. The hooks are moved in, so the caller must not
// use its own copy afterwards.
AttemptPtr startAttempt(QObject* page, const HeadCommandTarget& head, HeadCommandHooks hooks) {
  auto attempt = std::make_shared<Attempt>(Attempt{head, std::move(hooks), {}});
  attempt->client = new PersonalWorkingCopyClient(page);
  return attempt;
}

// Clears the local record of a commit whose outcome is known. If clearing fails, the commit itself
// still stands; the user gets an extra box, and a record that remains sends the next commitHead
// call to reconcile.
void acknowledge(const Attempt& attempt) {
  QString error;
  if (!PersonalWorkingCopyClient::acknowledgeRecordedCommit(attempt.head.target, attempt.head.projectId,
                                                            attempt.head.branchId, &error))
    attempt.hooks.show(warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit recovery not cleared"), error));
}

// Settles a commit recorded earlier instead of sending a new one. The result is judged by the
// recorded state as it reads after the client has answered, not by the reply alone.
void reconcile(QObject* page, const HeadCommandTarget& head, HeadCommandHooks hooks) {
  const AttemptPtr attempt = startAttempt(page, head, std::move(hooks));
  attempt->client->reconcileRecordedCommit(
      head.target, head.projectId, head.branchId, [attempt](const QString& revision, const QString& error) {
        const HeadCommandTarget& head = attempt->head;
        QString stateError;
        // Read again here because reconciling can have changed the record since commitHead looked
        // at it.
        const QString state = PersonalWorkingCopyClient::recordedCommitState(head.target, head.projectId,
                                                                             head.branchId, &stateError);
        // Both are needed: the state says that the commit went through, and the revision is the
        // value shown to the user.
        const bool succeeded = state == QLatin1String("succeeded") && !revision.isEmpty();
        if (succeeded) {
          if (attempt->hooks.committed)
            attempt->hooks.committed();
          attempt->hooks.show(
              {HeadCommandMessage::Information,
               headText(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit recovered")),
               headText(QT_TRANSLATE_NOOP("ProjectsWidget", "Confirmed immutable revision %1."))
                   .arg(revision)});
        } else {
          // A record that cannot be read is the more basic problem, so its error takes precedence
          // over the one from the reply.
          attempt->hooks.show(warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit recovery"),
                                      stateError.isEmpty() ? error : stateError));
        }
        // A settled outcome is cleared so that the next click commits afresh; an open one waits.
        if (state == QLatin1String("succeeded") || state == QLatin1String("rejected"))
          acknowledge(*attempt);
        // Runs whether the commit was recovered, rejected or is still open, so the page can
        // refresh in each case.
        if (attempt->hooks.outcome)
          attempt->hooks.outcome();
        attempt->end();
      });
}

// Runs the commit under a lease already held by the session. The session and token given to the
// commit must also be used for the release, so the callback captures both along with the draft id.
void commitLeased(const AttemptPtr& attempt, const PersonalWorkingCopyInfo& draft, const QString& session,
                  const PersonalWorkingCopyLease& lease, const QString& message) {
  attempt->client->commitListedDraft(
      attempt->head.target, draft, session, lease, message,
      [attempt, draftId = draft.id, session, token = lease.token](const QString& revision,
                                                                  const QString& error) {
        // The client stays until the release has answered; the attempt's outcome does not wait.
        QPointer<PersonalWorkingCopyClient> client = attempt->client;
        // The release is sent for a failed commit as well as a successful one, so the draft does
        // not stay locked until the lease expires. A failed release is only logged, as it does not
        // change the outcome of the commit.
        client->releaseLease(attempt->head.target, draftId, session, token,
                             [client](const QString& releaseError) {
                               if (!releaseError.isEmpty())
                                 qWarning() << "Commit lease release not confirmed:" << releaseError;
                               if (client)
                                 client->deleteLater();
                             });
        // Hands the client over to the release callback. Without this line, end() below would
        // schedule the client for deletion while the release is still waiting for its answer.
        attempt->client = nullptr;
        if (error.isEmpty()) {
          if (attempt->hooks.committed)
            attempt->hooks.committed();
          attempt->hooks.show({HeadCommandMessage::Information,
                               headText(QT_TRANSLATE_NOOP("ProjectsWidget", "Committed")),
                               headText(QT_TRANSLATE_NOOP("ProjectsWidget", "Created immutable revision %1."))
                                   .arg(revision)});
          // Only a confirmed commit is acknowledged. After an error the outcome may be unknown, so
          // any record is left in place for the next commitHead call to reconcile.
          acknowledge(*attempt);
        } else
          attempt->hooks.show(warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit not confirmed"), error));
        // Also runs after an error, because the page may have to show that a commit is still
        // unsettled.
        if (attempt->hooks.outcome)
          attempt->hooks.outcome();
        attempt->end();
      });
}

// The draft as listed: its metadata (dirty, generation) is all the commit needs, and the lease's
// generation proves nothing changed since the listing.
void commitListed(const AttemptPtr& attempt, const HeadCommitRequest& request,
                  const PersonalWorkingCopyInfo& draft) {
  // The caller has already filtered on these three conditions; the repeat keeps this step correct
  // if it is ever reached with another draft.
  if (draft.projectId != attempt->head.projectId || draft.branchId != attempt->head.branchId || !draft.dirty)
    return attempt->fail(
        warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Cannot commit draft"),
                headText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                           "The saved working copy is no longer valid or has no changes."))));
  // A negative count means the queue could not be read, which is not the same as an empty queue.
  // Both that and a positive count stop the commit, since edits still on this device would be
  // missing from the revision.
  const int queued = PersonalEditQueue::pendingTransactionFileCount(
      request.editQueueRoot, QUuid(attempt->head.target.profile.repositoryId), QUuid(draft.id));
  if (queued < 0)
    return attempt->fail(
        warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Edits not yet saved"),
                headText(QT_TRANSLATE_NOOP(
                    "ProjectsWidget",
                    "The local edit queue of this draft cannot be read. Commit was not started."))));
  // The count is passed on as the plural number, so 3 queued edits give a text that starts with 3.
  if (queued > 0)
    return attempt->fail(warning(
        QT_TRANSLATE_NOOP("ProjectsWidget", "Edits not yet saved"),
        headText(
            QT_TRANSLATE_N_NOOP("ProjectsWidget",
                                "%n edit(s) of this draft are queued on this device but not yet saved to "
                                "ZOFTA. Open the network for editing so they are saved, stop editing, "
                                "then commit."),
            queued)));
  // No lease is taken that a full disk would keep from being given back.
  QString noRoom;
  if (PersonalCommitIntentStore(PersonalCommitIntentStore::defaultRoot()).noRoom(&noRoom))
    return attempt->fail(
        warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit not started"),
                headText(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit not sent: %1")).arg(noRoom)));
  // A new session id for each attempt. The same id has to accompany the acquire, the commit and
  // the release, because it names the holder of the lease.
  const QString session = ZoftaIdentity::newUuidV7();
  attempt->client->acquireLease(
      attempt->head.target, draft.id, session, kCommitLeaseSeconds,
      [attempt, draft, session, message = request.message](const PersonalWorkingCopyLease& lease,
                                                           const QString& leaseError) {
        // A full disk, or a database that needs a restart, says what to do itself; a database that
        // stopped is shown stopped on its page at once, not at its next health check.
        if (const QString advice = refusalAdvice(leaseError); !advice.isEmpty()) {
          // The outcome hook runs only for advice that asks for a restart; other advice just ends
          // the attempt with its box.
          if (refusalAsksRestart(advice) && attempt->hooks.outcome)
            attempt->hooks.outcome();
          return attempt->fail(warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit not started"), advice));
        }
        // Any other refusal alone does not say what to do: the writer holding the draft is most
        // often this window's own editing session.
        if (!leaseError.isEmpty())
          return attempt->fail(warning(
              QT_TRANSLATE_NOOP("ProjectsWidget", "Draft is being edited"),
              headText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                         "%1\n\nThe draft is open for editing. Stop editing it first (the "
                                         "\"Stop private editing\" or \"Close blocked private draft\" "
                                         "button in the status bar), or wait until another program's "
                                         "editing ends, then commit again."))
                  .arg(leaseError)));
        commitLeased(attempt, draft, session, lease, message);
      });
}

// The branch's drafts of one project; `dirtyOnly` counts only drafts with saved changes.
QList<PersonalWorkingCopyInfo> branchDrafts(const QList<PersonalWorkingCopyInfo>& drafts,
                                            const HeadCommandTarget& head, bool dirtyOnly) {
  // The filter decides what counts as ambiguous. With one modified and one unmodified draft on the
  // branch, a commit sees one match and goes on, while a discard sees two and refuses.
  QList<PersonalWorkingCopyInfo> matches;
  for (const PersonalWorkingCopyInfo& draft : drafts)
    if (draft.projectId == head.projectId && draft.branchId == head.branchId && (draft.dirty || !dirtyOnly))
      matches.append(draft);
  return matches;
}

}  // namespace

bool commitMessageAcceptable(const QString& message) {
  // Whitespace alone counts as empty, but the size is taken from the untrimmed message. A message
  // of 32768 letters é takes 65536 bytes and passes; one more letter makes 65538 and is refused.
  return !message.trimmed().isEmpty() && message.toUtf8().size() <= kMaximumCommitMessageBytes;
}

// Only the editor side is trimmed, so a trailing space typed into the name does not count as a
// change. Tags are compared in order: a, b against b, a reads as not saved.
bool branchMetadataSaved(const QString& nameEditor, const QStringList& tagsEditor,
                         const QString& descriptionEditor, const QString& branchName,
                         const QStringList& branchTags, const QString& branchDescription) {
  return nameEditor.trimmed() == branchName && tagsEditor == branchTags &&
         descriptionEditor.trimmed() == branchDescription;
}

// The order of the checks matters: an earlier commit has to be settled before the new request is
// even looked at. Up to the start of the attempt nothing has been sent, so the early returns call
// the hooks directly.
void commitHead(QObject* page, const HeadCommandTarget& head, const HeadCommitRequest& request,
                HeadCommandHooks hooks) {
  QString stateError;
  const QString state =
      PersonalWorkingCopyClient::recordedCommitState(head.target, head.projectId, head.branchId, &stateError);
  // With an unreadable record nobody can tell whether a commit is still open, so no new one is
  // started.
  if (!stateError.isEmpty())
    return hooks.show(warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit recovery blocked"), stateError));
  // Any recorded state leads to recovery, and this click then commits nothing new. As it comes
  // before the message check, recovery also works with an empty message field.
  if (!state.isEmpty())
    return reconcile(page, head, std::move(hooks));
  if (!commitMessageAcceptable(request.message))
    return hooks.show(
        warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Commit message required"),
                headText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                           "Enter a nonempty commit message (up to 65536 UTF-8 bytes)."))));
  if (request.metadataPending)
    return hooks.show({HeadCommandMessage::Information,
                       headText(QT_TRANSLATE_NOOP("ProjectsWidget", "Branch metadata still pending")),
                       headText(QT_TRANSLATE_NOOP(
                           "ProjectsWidget",
                           "Finish editing the branch metadata and allow the automatic save to complete "
                           "before committing HEAD."))});

  // The hooks are moved into the attempt here, so from this point on they are reached only through
  // it.
  const AttemptPtr attempt = startAttempt(page, head, std::move(hooks));
  attempt->client->list(
      head.target, head.projectId,
      [attempt, request](const QList<PersonalWorkingCopyInfo>& drafts, const QString& error) {
        if (!error.isEmpty())
          return attempt->fail(
              warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Cannot find saved draft"), error));
        // Only modified drafts are considered, so unmodified ones beside the draft do not block a
        // commit.
        const QList<PersonalWorkingCopyInfo> dirty = branchDrafts(drafts, attempt->head, true);
        if (dirty.isEmpty())
          return attempt->fail(
              warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Select a saved working copy"),
                      headText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                                 "There is no saved modified working copy for this HEAD."))));
        if (dirty.size() > 1)
          return attempt->fail(
              warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Select a saved working copy"),
                      headText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                                 "Multiple modified drafts exist. Resolve the "
                                                 "competing drafts before committing."))));
        // Exactly one draft is left at this point, so last() does not choose between candidates.
        commitListed(attempt, request, dirty.last());
      });
}

// Folds a read failure into the state value "error", so a caller can tell it from an empty string,
// which commitHead treats as no recorded commit.
QString headCommitRecoveryState(const HeadCommandTarget& head) {
  QString error;
  const QString state =
      PersonalWorkingCopyClient::recordedCommitState(head.target, head.projectId, head.branchId, &error);
  return error.isEmpty() ? state : QStringLiteral("error");
}

bool startCommitStatusProbe(QObject* page, QSet<QString>& probeKeys, const HeadCommandTarget& head,
                            std::function<void()> done) {
  // The key is claimed at once, not inside the timer, so a second call for the same repository,
  // project and branch made before the timer fires is turned away. In that case done is not
  // called.
  if (!claimCommitProbe(probeKeys,
                        commitProbeKey(head.target.profile.repositoryId, head.projectId, head.branchId)))
    return false;
  // The probe starts from the event loop, after the caller has returned. With page as the timer's
  // context, Qt drops the call if the page is destroyed first.
  QTimer::singleShot(0, page, [page, head, done = std::move(done)] {
    QPointer<PersonalWorkingCopyClient> client = new PersonalWorkingCopyClient(page);
    client->reconcileRecordedCommit(head.target, head.projectId, head.branchId,
                                    [client, done](const QString&, const QString& error) {
                                      // An error goes only to the debug log because the user did
                                      // not ask for this probe; done runs either way.
                                      if (!error.isEmpty())
                                        qDebug() << "Background Commit status probe:" << error;
                                      if (client)
                                        client->deleteLater();
                                      done();
                                    });
  });
  return true;
}

// Deletes the one draft of this HEAD, but only in the generation that was listed. Success shows no
// box and is reported through the ended hook alone.
void discardHeadDraft(QObject* page, const HeadCommandTarget& head, HeadCommandHooks hooks) {
  const AttemptPtr attempt = startAttempt(page, head, std::move(hooks));
  attempt->client->list(
      head.target, head.projectId,
      [attempt](const QList<PersonalWorkingCopyInfo>& drafts, const QString& error) {
        if (!error.isEmpty())
          return attempt->fail(warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Cannot discard HEAD"), error));
        // Unmodified drafts count here too, since discarding removes the whole draft and not just
        // its changes.
        const QList<PersonalWorkingCopyInfo> matches = branchDrafts(drafts, attempt->head, false);
        if (matches.size() > 1)
          return attempt->fail(
              warning(QT_TRANSLATE_NOOP("ProjectsWidget", "Multiple working copies"),
                      headText(QT_TRANSLATE_NOOP(
                          "ProjectsWidget",
                          "This HEAD has multiple private working copies. Open its network to inspect "
                          "the competing drafts; deletion is blocked until they are resolved."))));
        if (matches.isEmpty())
          return attempt->fail(
              {HeadCommandMessage::Information,
               headText(QT_TRANSLATE_NOOP("ProjectsWidget", "HEAD is clean")),
               headText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                          "No saved working copy exists for this HEAD. Committed history "
                                          "is unchanged."))});
        const PersonalWorkingCopyInfo listed = matches.first();
        const QString session = ZoftaIdentity::newUuidV7();
        attempt->client->acquireLease(
            attempt->head.target, listed.id, session, kDiscardLeaseSeconds,
            [attempt, listed, session](const PersonalWorkingCopyLease& lease, const QString& leaseError) {
              if (!leaseError.isEmpty())
                return attempt->fail(
                    warning(QT_TRANSLATE_NOOP("ProjectsWidget", "HEAD is in use"), leaseError));
              // Equal generations show that nobody saved to the draft between the listing and the
              // lease. If the listing said 5 and the lease says 6, the newer content was never
              // considered, so the draft is kept.
              if (lease.generation == listed.generation) {
                attempt->client->discardDraft(
                    attempt->head.target, listed.id, session, lease.token, lease.generation,
                    [attempt, listed, session, token = lease.token](const QString& discardError) {
                      // No release is sent after a successful discard, because the draft that the
                      // lease covered is gone.
                      if (discardError.isEmpty())
                        return attempt->end();
                      // The draft stays: so does nobody's lease on it, or its editing and commit would
                      // be refused until the lease ran out.
                      attempt->client->releaseLease(
                          attempt->head.target, listed.id, session, token,
                          [attempt, discardError](const QString&) {
                            attempt->hooks.show(warning(
                                QT_TRANSLATE_NOOP("ProjectsWidget", "HEAD discard failed"), discardError));
                            attempt->end();
                          });
                    });
                return;
              }
              // Reached only when the generations differ. The lease goes back before the user is
              // told, so the draft can be opened for inspection.
              attempt->client->releaseLease(
                  attempt->head.target, listed.id, session, lease.token, [attempt](const QString&) {
                    attempt->fail(warning(QT_TRANSLATE_NOOP("ProjectsWidget", "HEAD changed"),
                                          headText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                                                     "The working copy changed. Review it "
                                                                     "before discarding."))));
                  });
            });
      });
}

}  // namespace velto::app
