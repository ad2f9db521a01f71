#pragma once

// What the inspector dock shows for one selected object: title, subtitle, form values, commit
// message, identity lines and whether the form may be edited. Pure functions of the page's view
// records, translated (context "ProjectsWidget") when called, so calling them again after a
// language switch gives the new language.

#include "velto/app/projects_client/project_preview_data.h"
#include "velto/app/projects_client/project_server_profile.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velto::app {

struct ProjectsInspectorPresentation {
  QString title;  // "Inspector" unless a builder sets another
  QString name;
  QString description;
  QString message;
  QStringList tags;
  QString summary;
  QString identity;
  bool editable = true;
};

namespace ProjectsInspectorPresentations {

ProjectsInspectorPresentation defaults();
ProjectsInspectorPresentation newDatabase();
// `observedRepositoryId`: the identity the page currently sees at that database (empty if none).
ProjectsInspectorPresentation database(const ProjectServerProfile* profile,
                                       const QString& observedRepositoryId);
ProjectsInspectorPresentation project(const ProjectPreviewData* project);
ProjectsInspectorPresentation branch(const QList<ProjectPreviewData>& projects, const QString& branchKey);
ProjectsInspectorPresentation head(const ProjectPreviewBranch* branch, const ProjectPreviewData* project);
ProjectsInspectorPresentation revision(const ProjectPreviewRevision* revision,
                                       const ProjectPreviewData* project, const ProjectPreviewBranch* branch);

// "UUIDv7", "Legacy SHA-256" (64 lower-case hex digits) or "Unknown identity"; not translated.
QString revisionIdentityKind(const QString& revisionId);

}  // namespace ProjectsInspectorPresentations

}  // namespace velto::app
