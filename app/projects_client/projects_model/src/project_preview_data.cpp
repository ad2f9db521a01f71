/*
 * Converts source snapshots into the preview records that the project views read, and holds the
 * lookups and small text helpers that go with them. previewsFromSnapshot converts each project,
 * and the conversion builds composite keys: source key, "|" and project id for a project, then ":"
 * and a branch part for a branch. The find functions search linearly by those keys and return
 * pointers into the caller's data, so a result is usable only while that list stays alive and
 * unmodified.
 */
#include "velto/app/projects_client/project_preview_data.h"

#include <QCoreApplication>
#include <QUuid>

#include "velto/app/projects_client/zofta_identity.h"

namespace velto::app {

bool isPreviewDatabaseKey(const QString& databaseKey) {
  return databaseKey == QLatin1String(kPreviewLocalKey) || databaseKey == QLatin1String(kPreviewRemoteKey);
}

QString previewProjectKey(const QString& sourceKey, const QString& projectId) {
  return sourceKey + QLatin1Char('|') + projectId;
}

// With source key "db1" and project id "p7" the project key is "db1|p7", and its branch "b2" gets
// "db1|p7:b2".
QString previewBranchKey(const QString& projectKey, const QString& branchIdOrName) {
  return projectKey + QLatin1Char(':') + branchIdOrName;
}

QString databaseBranchId(const ProjectPreviewData& project, const ProjectPreviewBranch& branch) {
  // Gives an empty string when the branch key does not extend the project key. Otherwise the +1
  // steps over the separator, so "db1|p7:b2" under project "db1|p7" yields "b2".
  if (branch.key.size() <= project.key.size() || !branch.key.startsWith(project.key))
    return {};
  return branch.key.mid(project.key.size() + 1);
}

ProjectPreviewData previewFromSourceProject(const SourceProject& project, const QString& repositoryId,
                                            const QString& sourceKey) {
  ProjectPreviewData preview;
  preview.key = previewProjectKey(sourceKey, project.id);
  preview.projectId = project.id;
  preview.repositoryId = repositoryId;
  preview.sourceKey = sourceKey;
  preview.name = project.name;
  // The inspector texts depend on this flag: it selects UUID wording and tells them that branch
  // keys carry the project key as a prefix.
  preview.fromDatabase = true;
  preview.branches.reserve(project.branches.size());
  for (const SourceBranch& source : project.branches) {
    ProjectPreviewBranch branch;
    // A branch without an id is keyed by its name, so the part after the separator is not
    // necessarily an id.
    branch.key = previewBranchKey(preview.key, source.id.isEmpty() ? source.name : source.id);
    branch.name = source.name;
    branch.description = source.description;
    branch.tags = source.tags;
    branch.headRevisionId = source.headRevisionId;
    branch.originBranchId = source.originBranchId;
    branch.forkRevisionId = source.forkRevisionId;
    preview.branches.append(std::move(branch));
  }
  // Translated once with %1 still in place, then filled in for each revision inside the loop.
  const QString labelPattern = QCoreApplication::translate("ProjectsWidget", "Revision %1");
  preview.revisions.reserve(project.revisions.size());
  for (const SourceRevision& source : project.revisions) {
    ProjectPreviewRevision revision;
    revision.id = source.id;
    revision.label = labelPattern.arg(ZoftaIdentity::shortLabel(source.id));
    revision.parents = source.parents;
    revision.recordHash = source.recordHash;
    revision.message = source.message;
    preview.revisions.append(std::move(revision));
  }
  return preview;
}

QList<ProjectPreviewData> previewsFromSnapshot(const SourceSnapshot& snapshot, const QString& sourceKey) {
  QList<ProjectPreviewData> previews;
  previews.reserve(snapshot.projects.size());
  for (const SourceProject& project : snapshot.projects)
    previews.append(previewFromSourceProject(project, snapshot.repositoryId, sourceKey));
  return previews;
}

const ProjectPreviewData* findPreviewProject(const QList<ProjectPreviewData>& previews, const QString& key) {
  for (const ProjectPreviewData& project : previews)
    if (project.key == key)
      return &project;
  return nullptr;
}

// Iterating a non-const QList detaches it from shared copies, so the pointer refers to this list's
// own elements and edits do not reach other copies.
ProjectPreviewData* findPreviewProject(QList<ProjectPreviewData>& previews, const QString& key) {
  for (ProjectPreviewData& project : previews)
    if (project.key == key)
      return &project;
  return nullptr;
}

const ProjectPreviewBranch* findPreviewBranch(const ProjectPreviewData& project, const QString& key) {
  for (const ProjectPreviewBranch& branch : project.branches)
    if (branch.key == key)
      return &branch;
  return nullptr;
}

const ProjectPreviewBranch* findPreviewBranch(const QList<ProjectPreviewData>& previews, const QString& key,
                                              const ProjectPreviewData** owner) {
  for (const ProjectPreviewData& project : previews) {
    if (const ProjectPreviewBranch* branch = findPreviewBranch(project, key)) {
      // Written only on a hit; a caller that tests the owner afterwards must initialise it to
      // null.
      if (owner)
        *owner = &project;
      return branch;
    }
  }
  return nullptr;
}

const ProjectPreviewRevision* findPreviewRevision(const ProjectPreviewData& project, const QString& id) {
  for (const ProjectPreviewRevision& revision : project.revisions)
    if (revision.id == id)
      return &revision;
  return nullptr;
}

QString makeId(const QString& prefix) {
  // The first 12 characters are eight hex digits, a dash and three more digits. Uniqueness rests
  // on chance, as nothing is compared with existing ids.
  return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);
}

QStringList parseTags(const QString& text) {
  QStringList tags;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString tag = part.trimmed();
    // SkipEmptyParts drops the gap in "a,,b" but keeps a part made of blanks, hence the test after
    // trimming. Duplicates are matched case-sensitively: "a, b, ,a,B" gives a, b, B.
    if (!tag.isEmpty() && !tags.contains(tag))
      tags.append(tag);
  }
  return tags;
}

}  // namespace velto::app
