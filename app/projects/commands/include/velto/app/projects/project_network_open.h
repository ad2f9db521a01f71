#pragma once

// The checks and arguments of opening a branch for editing, before any dialog runs. Serves
// `ProjectsWidget::requestNetworkOpen` (`networkOpenRequest`) and `prepareNetworkOpen` up to the
// construction of the working-copy dialog (`prepareNetworkOpenArguments`: the project and branch
// found again by their view keys, canonical identities, the source profile and endpoint). Texts
// are `networkOpenProgress` statuses, translated in the context "ProjectsWidget".

#include <velto/app/projects_client/personal_repository_storage.h>
#include <velto/app/projects_client/project_server_profile.h>

#include <QList>
#include <QString>

#include <optional>

namespace velto::app {

// What opening reads of the view model's project and branch.
struct NetworkOpenProject {
  QString key;  // database key, "|", project id
  QString projectId;
  QString repositoryId;  // the repository its catalogue was read from
  QString databaseKey;
  QString name;
  bool databaseBacked = false;
};

struct NetworkOpenBranch {
  QString key;  // project key, ":", branch id
  QString name;
  QString headRevisionId;  // empty for an unborn branch
};

// The branch id sent to a database: the branch key after the project key and one separator.
QString branchIdFromKey(const QString& projectKey, const QString& branchKey);

struct NetworkOpenRequest {
  QString failure;      // refused with this status (failed true) when not empty
  QString workingName;  // "♛ Personal database" or "♛ <first personal profile's name>"
  bool remoteCheckout = false;
};

NetworkOpenRequest networkOpenRequest(const NetworkOpenProject& project,
                                      const PersonalRepositoryTarget& target,
                                      const QList<ProjectServerProfile>& profiles);

// The working-copy dialog's arguments, in its constructor's order, or the refusal.
struct NetworkOpenArguments {
  QString failure;
  QString projectId;
  QString branchId;
  QString branchName;
  QString headRevisionId;
  QString sourceRepositoryId;
  QString sourceEndpoint;  // may be empty
  QString projectName;
  std::optional<ProjectServerProfile> sourceProfile;  // for the checkout's source transport
};

// `project` and `branch` are the first database-backed project and its first branch whose view
// keys equal the ones the main window handed back, or null when there are none.
NetworkOpenArguments prepareNetworkOpenArguments(const NetworkOpenProject* project,
                                                 const NetworkOpenBranch* branch,
                                                 const PersonalRepositoryTarget& target,
                                                 const QList<ProjectServerProfile>& profiles);

}  // namespace velto::app
