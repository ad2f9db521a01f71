#pragma once

// The checks of the Projects page's creation forms, as plain functions of the typed input and the
// page's records: one error text (empty when the input may be submitted) and the summary of what
// the creation will do. Texts are translated in the context "ProjectsWidget".

#include "velto/app/projects_client/project_preview_data.h"

#include <QList>
#include <QString>

namespace velto::app {

struct CreationCheck {
  QString error;
  QString summary;
};

// Names the branch whose HEAD reaches a revision, preferring the given name; empty for none.
using RevisionBranchResolver = QString (*)(const ProjectPreviewData& project, const QString& revisionId,
                                           const QString& preferredBranchName);

// A new project in a data source: a name, unique there regardless of letter case.
CreationCheck checkProjectCreation(const QString& name, const QList<ProjectPreviewData>& projects,
                                   const QString& sourceKey);

struct BranchCreationInput {
  QString name;
  // No starting point: an unborn branch, whose tags and description are checked instead.
  bool implicitSource = false;
  // The chosen starting point: "branch:" + branch key, "revision:" + revision id, or "empty".
  QString sourceKey;
  QString tagsText;
  QString description;
};

// A new branch of `project` (the page's current project, may be null), opened for the project
// keyed `projectKey`. When several checks fail the last one in the form's order is reported.
CreationCheck checkBranchCreation(const BranchCreationInput& input, const ProjectPreviewData* project,
                                  const QString& projectKey, RevisionBranchResolver resolver);

}  // namespace velto::app
