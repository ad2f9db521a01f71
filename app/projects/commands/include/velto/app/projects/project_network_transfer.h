#pragma once

// Whole networks into and out of a writable HEAD of the personal database, without the page's
// widgets. Serves `ProjectsWidget::importNetworkIntoSelectedHead` (from its network preparation
// on: drafts, private checkout or creation, the untouched-draft check, the lease, the import and
// the release) and the HEAD case of `exportInspectedNetwork` (`exportSelectedRevision…` for a
// HEAD: the saved draft's network at the generation of the summary on screen). Each call creates
// one `PersonalWorkingCopyClient` parented to the page and schedules its deletion when it ends.
// `stillSelected` is the page's "same summary generation and still a HEAD" test; outcomes come
// back as the network block's status messages.

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects/project_head_commands.h>
#include <velto/app/projects/project_network_summary.h>
#include <velto/model/network_hydraulic.h>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velto::app {

// A network about to fill a HEAD: a new UUIDv7 when its own is not one, the project's name when
// it has none.
void prepareImportedNetwork(model::NetworkHydraulic& network, const QString& projectName);

struct HeadImportRequest {
  HeadCommandTarget head;
  QString projectRepositoryId;  // where the project's catalogue was read
  QString projectName;
  QString sourceEndpoint;  // the project's database, for a private checkout; may be empty
  PersonalWorkingCopyClient::SourceGetter sourceGetter;
  QString editQueueRoot;  // where this device queues unsaved edits (PersonalEditQueue::defaultRoot)
};

struct HeadImportHooks {
  std::function<bool()> stillSelected;
  // The import ended without writing: "Network import was not confirmed: %1". A draft the import
  // created is discarded first, so the HEAD is as it was; one that cannot be is named in the
  // message ("… The empty draft it created is left: %2"). A branch of another database that the
  // import checked out privately is removed again; one that cannot be is named ("… Its private
  // checkout is left: %2", or %3 after a draft left).
  std::function<void(const NetworkStatusMessage& status)> failed;
  // Written into `draftId`; `releaseStatus` is empty unless the lease's release is unconfirmed.
  std::function<void(const QString& draftId, const NetworkStatusMessage& releaseStatus)> imported;
  // The window is going: no further request but those that take away what the import made (a
  // draft it created is discarded, even one the network already reached), then `failed`.
  std::function<bool()> stopped;
};

// Fills the HEAD's one untouched draft (made when there is none) with `network`. A draft that holds
// only the empty first network an open wrote, with no edit saved or queued on this device, is
// discarded first and a new one made, as if there had been none. Until it ends the
// application does not quit on its own, so that a close never leaves half an import behind.
void importNetworkIntoHead(QObject* page, const HeadImportRequest& request, model::NetworkHydraulic network,
                           HeadImportHooks hooks);

// The saved draft's network as the summary showed it; a draft saved again since then is refused
// with "HEAD changed since its network summary. Refresh before exporting.". Nothing is reported
// once `stillSelected` says no.
void exportHeadDraftNetwork(QObject* page, const PersonalRepositoryTarget& target, const QString& draftId,
                            const QString& networkId, const QString& summaryGeneration,
                            std::function<bool()> stillSelected,
                            std::function<void(const std::optional<model::NetworkHydraulic>& network,
                                               const NetworkStatusMessage& failure)>
                                done);

}  // namespace velto::app
