#pragma once

// The commands on a writable HEAD of the personal database, without the page's widgets: the
// Commit of its saved draft (`ProjectsWidget::commitSelectedHead`, from the recorded-Commit check
// on, with its outcome and reconciliation steps) and the discard of its draft
// (`ProjectsWidget::discardInspectedHead`, from the listing on, after the page's confirmation).
// Each attempt creates one `PersonalWorkingCopyClient` parented to the page and schedules its
// deletion when the attempt ends. Refusals and outcomes come back as message boxes to show
// (texts translated in the context "ProjectsWidget"); `ended` runs once per attempt that reached
// the database, so that the page reloads the catalogue or refreshes its command state.

#include <velto/app/projects_client/personal_repository_storage.h>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace velto::app {

struct HeadCommandTarget {
  PersonalRepositoryTarget target;  // the personal database, already matched to the project's
  QString projectId;
  QString branchId;
};

struct HeadCommandMessage {
  enum Icon { Information, Warning };
  Icon icon = Warning;
  QString title;
  QString text;
  bool operator==(const HeadCommandMessage&) const = default;
};

struct HeadCommandHooks {
  std::function<void(const HeadCommandMessage&)> show;  // one modal box with a single OK button
  std::function<void()> ended;                          // reload the database's catalogue
  std::function<void()> committed;  // a revision was created or confirmed, before its box is shown
  // The commit or its reconciliation has reported, whatever the outcome: the revision may exist
  // even where the reply was lost, so the catalogue is read again.
  std::function<void()> outcome;
};

// A commit message is taken as typed: not empty after trimming, at most 65536 UTF-8 bytes whole.
bool commitMessageAcceptable(const QString& message);

// The metadata editors against the branch as last read: trimmed name and description, tags in
// the same order.
bool branchMetadataSaved(const QString& nameEditor, const QStringList& tagsEditor,
                         const QString& descriptionEditor, const QString& branchName,
                         const QStringList& branchTags, const QString& branchDescription);

struct HeadCommitRequest {
  QString message;               // the commit message editor's whole text
  bool metadataPending = false;  // `branchMetadataSaved` said no
  QString editQueueRoot;         // where this device queues unsaved edits (PersonalEditQueue::defaultRoot)
};

// A recorded Commit of the branch turns the call into its reconciliation, whatever the message.
void commitHead(QObject* page, const HeadCommandTarget& head, const HeadCommitRequest& request,
                HeadCommandHooks hooks);

// The recorded-Commit state `updateButtons` keeps for a HEAD of the personal database: the
// store's state, "error" when the store cannot be read.
QString headCommitRecoveryState(const HeadCommandTarget& head);

// The background status probe of a pending Commit, started at most once per key of `probeKeys`
// (see `commitProbeKey`): queued on the page's event loop, it reconciles the recorded Commit and
// then calls `done` (the page runs `updateButtons` again). False when the key was already probed.
bool startCommitStatusProbe(QObject* page, QSet<QString>& probeKeys, const HeadCommandTarget& head,
                            std::function<void()> done);

// Discards the branch's one draft under a 30 s lease, only when its generation is still the
// listed one.
void discardHeadDraft(QObject* page, const HeadCommandTarget& head, HeadCommandHooks hooks);

}  // namespace velto::app
