/*
 * Builds the text an inspector shows for a database, project, branch, HEAD or revision. Each
 * builder starts from defaults(), and those that take a record return that neutral state when the
 * record is null or cannot be found. The identity text grows by appending pieces that begin with a
 * newline, so the order of the conditions is the order of the displayed lines. For project data,
 * fromDatabase decides between UUID wording and preview wording. Results are returned by value and
 * no state is kept between calls.
 */
#include "velto/app/projects_client/projects_dock_presentations.h"

#include "velto/app/projects_client/zofta_identity.h"

#include <QCoreApplication>

#include <algorithm>

namespace velto::app::ProjectsInspectorPresentations {

namespace {

QString joinedOr(const QStringList& values, const QString& none) {
  return values.isEmpty() ? none : values.join(QStringLiteral(", "));
}

// The branch id inside a database branch key: what follows the project key and its separator.
QString rawBranchId(const ProjectPreviewData& project, const QString& branchKey) {
  // The prefix is not checked here, so the branch must belong to this project. A key too short to
  // hold a branch part gives an empty string.
  return branchKey.mid(project.key.size() + 1);
}

QString exampleName(const QString& source) {
  // Keeps what follows the last slash: "nets/demo/grid" becomes "grid", and a source without a
  // slash is returned whole.
  const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? source : source.mid(slash + 1);
}

}  // namespace

ProjectsInspectorPresentation defaults() {
  ProjectsInspectorPresentation presentation;
  presentation.title = QCoreApplication::translate("ProjectsWidget", "Inspector");
  return presentation;
}

ProjectsInspectorPresentation newDatabase() {
  ProjectsInspectorPresentation presentation = defaults();
  presentation.title = QCoreApplication::translate("ProjectsWidget", "New database");
  presentation.summary = QCoreApplication::translate(
      "ProjectsWidget", "Configure a data source. Nothing is saved until you select Create.");
  return presentation;
}

ProjectsInspectorPresentation database(const ProjectServerProfile* profile, const QString& observed) {
  ProjectsInspectorPresentation presentation = defaults();
  if (!profile)
    return presentation;
  // Any connection type other than "local" gets the remote title.
  presentation.title =
      profile->connectionType == QLatin1String("local")
          ? QCoreApplication::translate("ProjectsWidget", "Local Database: %1").arg(profile->name)
          : QCoreApplication::translate("ProjectsWidget", "Remote Database: %1").arg(profile->name);
  presentation.name = profile->name;
  presentation.description = profile->description;
  presentation.tags = profile->tags;
  // Pending is tested first because the repository id is then a temporary one and must not be
  // presented as a verified repository UUID, whatever its format.
  if (profile->pending)
    presentation.identity =
        QCoreApplication::translate("ProjectsWidget", "Identity: pending verification (temporary ID: %1)")
            .arg(profile->repositoryId);
  else if (ZoftaIdentity::isUuidV7(profile->repositoryId))
    presentation.identity = QCoreApplication::translate("ProjectsWidget", "ZOFTA repository UUIDv7: %1")
                                .arg(profile->repositoryId);
  else
    presentation.identity =
        QCoreApplication::translate("ProjectsWidget", "In-memory demonstration source (no ZOFTA repository)");
  // A pending profile is exempt: its temporary id would be expected to differ from the observed
  // one. An empty observed value means there is nothing to compare, so no mismatch is reported.
  if (!observed.isEmpty() && !profile->pending && observed != profile->repositoryId)
    presentation.identity +=
        QCoreApplication::translate("ProjectsWidget", "\nIdentity mismatch: %1").arg(observed);
  return presentation;
}

ProjectsInspectorPresentation project(const ProjectPreviewData* record) {
  ProjectsInspectorPresentation presentation = defaults();
  if (!record)
    return presentation;
  presentation.title = QCoreApplication::translate("ProjectsWidget", "Project");
  presentation.name = record->name;
  presentation.description = record->description;
  presentation.tags = record->tags;
  // Database projects are identified by their bare project id, previews by their key.
  presentation.identity =
      record->fromDatabase
          ? QCoreApplication::translate("ProjectsWidget", "ZOFTA project UUIDv7: %1").arg(record->projectId)
          : QCoreApplication::translate("ProjectsWidget", "Preview project ID: %1").arg(record->key);
  if (record->fromDatabase && !record->repositoryId.isEmpty())
    presentation.identity +=
        QCoreApplication::translate("ProjectsWidget", "\nRepository UUIDv7: %1").arg(record->repositoryId);
  // Added after the identity lines whether or not the project is from a database; it shows only
  // the last path segment of the source.
  if (!record->exampleSource.isEmpty())
    presentation.identity +=
        QCoreApplication::translate("ProjectsWidget",
                                    "\nSource: bundled example (%1)\nNetwork data is NOT stored "
                                    "on this server; this is only a GUI preview.")
            .arg(exampleName(record->exampleSource));
  return presentation;
}

QString revisionIdentityKind(const QString& id) {
  if (ZoftaIdentity::isUuidV7(id))
    return QStringLiteral("UUIDv7");
  // Accepts exactly 64 lowercase hex digits. A 64-character id with an uppercase "A" or any other
  // character falls through to "Unknown identity".
  const bool legacy = id.size() == 64 && std::all_of(id.begin(), id.end(), [](QChar c) {
                        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                               (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
                      });
  return legacy ? QStringLiteral("Legacy SHA-256") : QStringLiteral("Unknown identity");
}

ProjectsInspectorPresentation branch(const QList<ProjectPreviewData>& projects, const QString& branchKey) {
  ProjectsInspectorPresentation presentation = defaults();
  const ProjectPreviewData* owner = nullptr;
  const ProjectPreviewBranch* record = findPreviewBranch(projects, branchKey, &owner);
  // findPreviewBranch sets the owner together with its result, so both are present after a hit and
  // the owner can be dereferenced below.
  if (!record || !owner)
    return presentation;
  presentation.title = QCoreApplication::translate("ProjectsWidget", "Branch");
  presentation.name = record->name;
  presentation.description = record->description;
  presentation.tags = record->tags;
  // The three values go into one arg() call, which substitutes them in a single pass. With chained
  // calls, a branch name containing "%3" would itself be taken for a placeholder.
  if (!record->headRevisionId.isEmpty())
    presentation.identity =
        QCoreApplication::translate("ProjectsWidget", "Head revision: %1\nBranch: %2\nRevision identity: %3")
            .arg(record->headRevisionId, record->name, revisionIdentityKind(record->headRevisionId));
  else
    presentation.identity =
        QCoreApplication::translate("ProjectsWidget", "No commits yet\nBranch: %1").arg(record->name);
  if (!record->originBranchId.isEmpty()) {
    // In database projects the origin is held as a bare branch id while branch keys carry the
    // project key, so the prefix is added before the search: owner "db1|p7" and origin "b2" look
    // up "db1|p7:b2". In other projects the origin is already compared as a complete key.
    const QString candidate =
        owner->fromDatabase ? owner->key + QLatin1Char(':') + record->originBranchId : record->originBranchId;
    const ProjectPreviewBranch* origin = findPreviewBranch(*owner, candidate);
    // An origin that is no longer in the project, or has no name, is still reported by its id.
    const QString label = origin && !origin->name.isEmpty() ? origin->name : record->originBranchId;
    presentation.identity +=
        QCoreApplication::translate("ProjectsWidget", "\nCreated from branch: %1").arg(label);
  }
  if (!record->forkRevisionId.isEmpty())
    presentation.identity +=
        QCoreApplication::translate("ProjectsWidget", "\nOriginal fork revision UUIDv7: %1")
            .arg(record->forkRevisionId);
  // The part after the project key can be a branch name when the source supplied no id, so the
  // line is added only if that part really is a UUIDv7.
  if (owner->fromDatabase) {
    const QString raw = rawBranchId(*owner, record->key);
    if (ZoftaIdentity::isUuidV7(raw))
      presentation.identity += QCoreApplication::translate("ProjectsWidget", "\nBranch UUIDv7: %1").arg(raw);
  }
  return presentation;
}

ProjectsInspectorPresentation head(const ProjectPreviewBranch* record, const ProjectPreviewData* owner) {
  ProjectsInspectorPresentation presentation = defaults();
  if (!record)
    return presentation;
  presentation.title = QCoreApplication::translate("ProjectsWidget", "HEAD");
  presentation.name = record->name;
  presentation.description = record->description;
  presentation.tags = record->tags;
  // The name, description and tags are copied from the branch for display; this view does not
  // offer them for editing.
  presentation.editable = false;
  presentation.summary =
      QCoreApplication::translate("ProjectsWidget", "Writable HEAD · Branch: %1").arg(record->name);
  // Without an owner, the project and branch lines are left out and just the fork and base lines
  // remain.
  if (owner) {
    presentation.identity =
        owner->fromDatabase
            ? QCoreApplication::translate("ProjectsWidget", "Project UUIDv7: %1").arg(owner->projectId)
            : QCoreApplication::translate("ProjectsWidget", "Preview project ID: %1").arg(owner->key);
    // The separator is part of the prefix, so project "db1|p7" does not match a branch of
    // "db1|p77". A key that fails the test is shown whole as a plain branch ID.
    const QString prefix = owner->key + QLatin1Char(':');
    if (owner->fromDatabase && record->key.startsWith(prefix))
      presentation.identity += QCoreApplication::translate("ProjectsWidget", "\nBranch UUIDv7: %1")
                                   .arg(record->key.mid(prefix.size()));
    else
      presentation.identity +=
          QCoreApplication::translate("ProjectsWidget", "\nBranch ID: %1").arg(record->key);
  }
  if (!record->forkRevisionId.isEmpty())
    presentation.identity += QCoreApplication::translate("ProjectsWidget", "\nOriginal fork revision: %1")
                                 .arg(record->forkRevisionId);
  // The base is the branch's current head revision; a branch with none is described as having no
  // commits.
  if (!record->headRevisionId.isEmpty())
    presentation.identity +=
        QCoreApplication::translate("ProjectsWidget", "\nBase revision: %1").arg(record->headRevisionId);
  else
    presentation.identity += QCoreApplication::translate("ProjectsWidget", "\nNo commits yet");
  return presentation;
}

ProjectsInspectorPresentation revision(const ProjectPreviewRevision* record, const ProjectPreviewData* owner,
                                       const ProjectPreviewBranch* through) {
  ProjectsInspectorPresentation presentation = defaults();
  if (!record)
    return presentation;
  presentation.title = QCoreApplication::translate("ProjectsWidget", "Revision");
  // When the revision was reached through a branch, that branch supplies name, description and
  // tags. Otherwise the name comes from the revision record, and description and tags keep their
  // defaults.
  if (through) {
    presentation.name = through->name;
    presentation.description = through->description;
    presentation.tags = through->tags;
  } else {
    presentation.name = record->branchName;
  }
  // The generated label stands in for an empty commit message, so the field still identifies the
  // revision.
  presentation.message = record->message.isEmpty() ? record->label : record->message;
  presentation.summary = QCoreApplication::translate(
      "ProjectsWidget", "Immutable revision · commit message is a mutable display annotation");
  // A revision without parents is listed as "(root)".
  const QString parents = joinedOr(record->parents, QCoreApplication::translate("ProjectsWidget", "(root)"));
  if (owner && owner->fromDatabase) {
    // Several branches can share one head, so the whole list is scanned. If main and dev both
    // point at this revision, the line reads "HEAD of: main, dev"; with no match it reads
    // "(none)".
    QStringList heads;
    for (const ProjectPreviewBranch& candidate : owner->branches) {
      if (candidate.headRevisionId == record->id)
        heads << candidate.name;
    }
    presentation.identity =
        QCoreApplication::translate("ProjectsWidget", "Project UUIDv7: %1").arg(owner->projectId);
    // Requires that the branch belongs to the owner, because rawBranchId cuts by the length of the
    // owner's key.
    if (through)
      presentation.identity += QCoreApplication::translate("ProjectsWidget", "\nBranch UUIDv7: %1")
                                   .arg(rawBranchId(*owner, through->key));
    presentation.identity +=
        QCoreApplication::translate("ProjectsWidget", "\nRevision UUIDv7: %1\nHEAD of: %2\nParents: %3")
            .arg(record->id, joinedOr(heads, QCoreApplication::translate("ProjectsWidget", "(none)")),
                 parents);
    // The hash line is omitted when the source supplied no record hash.
    if (!record->recordHash.isEmpty())
      presentation.identity += QCoreApplication::translate("ProjectsWidget", "\nCanonical record SHA-256: %1")
                                   .arg(record->recordHash);
  } else {
    presentation.identity =
        QCoreApplication::translate("ProjectsWidget",
                                    "Revision: %1\nBranch: %2\nParents: %3\nAuthor: %4\nCreated: %5")
            .arg(record->id, record->branchName, parents, record->author, record->createdAt);
  }
  return presentation;
}

}  // namespace velto::app::ProjectsInspectorPresentations
