#pragma once

// The Projects page's view model: one shape for projects read from a database catalogue, the
// in-memory demonstration projects and preview projects made from the example library. Plain
// values; projects and branches are found by their key, revisions by their id.

#include <QList>
#include <QString>
#include <QStringList>

#include "velto/app/projects_client/source_snapshot.h"

namespace velto::app {

struct ProjectPreviewBranch {
  QString key;  // project key, ":", then the branch UUIDv7 (or its name when it has no id)
  QString name;
  QString description;
  QStringList tags;
  QString headRevisionId;  // empty for a database branch without commits
  QString originBranchId;
  QString forkRevisionId;

  friend bool operator==(const ProjectPreviewBranch&, const ProjectPreviewBranch&) = default;
};

struct ProjectPreviewRevision {
  QString id;
  QString label;  // database revisions: "Revision <short label>"
  QString summary;
  QString branchName;  // demonstration and example revisions only
  QStringList parents;
  QStringList tags;
  QString author;
  QString createdAt;   // "yyyy-MM-dd"; demonstration revisions only
  QString recordHash;  // database revisions only
  QString message;

  friend bool operator==(const ProjectPreviewRevision&, const ProjectPreviewRevision&) = default;
};

struct ProjectPreviewData {
  QString key;  // database projects: source key, "|", project UUIDv7
  QString projectId;
  QString repositoryId;
  QString sourceKey;  // the database key the page tracks the source under
  QString name;
  QString description;
  QString exampleSource;  // resource path of the built-in example it was made from
  bool fromDatabase = false;
  QStringList tags;
  QList<ProjectPreviewBranch> branches;
  QList<ProjectPreviewRevision> revisions;

  friend bool operator==(const ProjectPreviewData&, const ProjectPreviewData&) = default;
};

// The keys of the two in-memory demonstration databases.
inline constexpr auto kPreviewLocalKey = "preview-local";
inline constexpr auto kPreviewRemoteKey = "preview-remote";
bool isPreviewDatabaseKey(const QString& databaseKey);

QString previewProjectKey(const QString& sourceKey, const QString& projectId);
QString previewBranchKey(const QString& projectKey, const QString& branchIdOrName);

// The branch id a database is sent: the branch key after the project key and its separator.
// Empty when the branch key does not start with the project key and a separator.
QString databaseBranchId(const ProjectPreviewData& project, const ProjectPreviewBranch& branch);

// One database project in the view model's shape; revision labels are translated in the
// context "ProjectsWidget".
ProjectPreviewData previewFromSourceProject(const SourceProject& project, const QString& repositoryId,
                                            const QString& sourceKey);
// Every project of a catalogue, in snapshot order.
QList<ProjectPreviewData> previewsFromSnapshot(const SourceSnapshot& snapshot, const QString& sourceKey);

// Lookups by key or id; null when absent. The pointers stay valid until the list changes.
const ProjectPreviewData* findPreviewProject(const QList<ProjectPreviewData>& previews, const QString& key);
ProjectPreviewData* findPreviewProject(QList<ProjectPreviewData>& previews, const QString& key);
const ProjectPreviewBranch* findPreviewBranch(const ProjectPreviewData& project, const QString& key);
// Searches every project's branches; the owning project goes to *owner when it is given.
const ProjectPreviewBranch* findPreviewBranch(const QList<ProjectPreviewData>& previews, const QString& key,
                                              const ProjectPreviewData** owner = nullptr);
const ProjectPreviewRevision* findPreviewRevision(const ProjectPreviewData& project, const QString& id);

// The prefix followed by the first 12 characters of a fresh random UUID ("p-1a2b3c4d-5e6").
QString makeId(const QString& prefix);
// Comma-separated tags, trimmed, empty ones dropped, duplicates (case-sensitive) dropped, in
// first-seen order. No limits: the forms check counts and lengths.
QStringList parseTags(const QString& text);

}  // namespace velto::app
