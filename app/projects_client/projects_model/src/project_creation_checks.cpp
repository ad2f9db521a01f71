/*
 * Validates the input of the project and branch creation forms and composes the summary shown
 * beside it. Both entry points run their checks in sequence, and each failing check overwrites the
 * error of the one before. Failure does not end the sequence, so a summary is produced even for
 * rejected input. For a branch with a starting point, chosenSource() turns the form's key into a
 * fork revision and, where possible, a branch, and forkSummary() describes that result. Nothing is
 * created or stored here.
 */
#include "velto/app/projects_client/project_creation_checks.h"

#include "velto/app/projects_client/zofta_identity.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace velto::app {

namespace {

// The limits are also written out in the error texts below, so a changed number needs a changed
// text and new translations. Sizes are in UTF-8 bytes, not characters.
constexpr qsizetype kBranchNameBytes = 96;
constexpr qsizetype kDescriptionBytes = 512;
constexpr qsizetype kTagBytes = 32;
constexpr qsizetype kMaxTags = 12;

// The argument is a variable here, so the translation tools cannot collect the text from this
// call; each caller therefore marks its literal with QT_TRANSLATE_NOOP.
QString checkText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

// The database stores names as UTF-8: a lone surrogate would not survive the round trip.
bool branchNameEncodes(const QString& name) {
  // Encoding replaces a lone surrogate, so decoding gives a different string and the comparison
  // fails. The size test counts bytes: 48 two-byte letters take 96 and fit, 49 take 98 and do not.
  const QByteArray utf8 = name.toUtf8();
  if (utf8.size() > kBranchNameBytes || QString::fromUtf8(utf8) != name)
    return false;
  // As path segments these two mean the current and the parent directory.
  if (name == QLatin1String(".") || name == QLatin1String(".."))
    return false;
  return !name.startsWith(QLatin1Char(' ')) && !name.endsWith(QLatin1Char(' '));
}

// Characters that would split or escape a name inside a request path.
bool hasUnsafeCharacter(const QString& name) {
  return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
    const char16_t code = c.unicode();
    return code < 32 || code == 127 || code == u'\\' || code == u'/' || code == u'#' || code == u'%' ||
           code == u'?';
  });
}

// Ignores letter case, so "Main" collides with an existing "main".
bool sameNameExists(const QList<ProjectPreviewBranch>& branches, const QString& name) {
  return std::any_of(branches.cbegin(), branches.cend(), [&](const ProjectPreviewBranch& branch) {
    return branch.name.compare(name, Qt::CaseInsensitive) == 0;
  });
}

// Empty when the unborn branch's tags and description fit the database's limits.
QString unbornBranchMetadataError(const BranchCreationInput& input) {
  // The last failing check wins here too: the tag count is reported before a bad tag, and a bad
  // tag before the description.
  QString error;
  if (input.description.trimmed().toUtf8().size() > kDescriptionBytes)
    error = checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "Description must not exceed 512 UTF-8 bytes."));
  QSet<QString> seen;
  for (const QString& part : input.tagsText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString tag = part.trimmed();
    // SkipEmptyParts drops "" but keeps a part made of spaces, which is empty only after trimming.
    if (tag.isEmpty())
      continue;
    // The comparison is case-sensitive: "a, a" fails while "a, A" counts as two tags. The lookup
    // must come before the insert, or every tag would find itself.
    if (tag.toUtf8().size() > kTagBytes || seen.contains(tag))
      error = checkText(
          QT_TRANSLATE_NOOP("ProjectsWidget", "Tags must be unique and at most 32 UTF-8 bytes each."));
    seen.insert(tag);
  }
  // Counts distinct tags: 13 entries with one repeated make 12, so the duplicate is reported and
  // not the count.
  if (seen.size() > kMaxTags)
    error = checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "A branch may have at most 12 tags."));
  return error;
}

// branch points into the project's own branch list, so the value must not be kept beyond a change
// of that list. It stays null when no branch is known for the starting point.
struct ChosenSource {
  QString error;
  QString forkRevision;
  const ProjectPreviewBranch* branch = nullptr;
};

// The form packs the kind of starting point into a prefix of the key; 7 and 9 are the lengths of
// "branch:" and "revision:". A "branch:" key without a project falls through to the last case and
// asks for a starting revision.
ChosenSource chosenSource(const QString& key, const ProjectPreviewData* project,
                          RevisionBranchResolver resolver) {
  const QString uncommitted = checkText(QT_TRANSLATE_NOOP(
      "ProjectsWidget", "Commit the source branch before creating another database branch."));
  const bool database = project && project->fromDatabase;
  ChosenSource chosen;
  if (key.startsWith(QLatin1String("branch:")) && project) {
    chosen.branch = findPreviewBranch(*project, key.mid(7));
    if (chosen.branch) {
      chosen.forkRevision = chosen.branch->headRevisionId;
      // A database project cannot fork from a branch without commits; a preview project may.
      if (database && chosen.forkRevision.isEmpty())
        chosen.error = uncommitted;
    }
  } else if (key.startsWith(QLatin1String("revision:"))) {
    chosen.forkRevision = key.mid(9);
    if (project) {
      // A missing resolver counts as "no branch reaches it". That is an error for a database
      // project only; elsewhere the branch is just left out of the summary.
      const QString reaching = resolver ? resolver(*project, chosen.forkRevision, QString()) : QString();
      if (database && reaching.isEmpty())
        chosen.error = checkText(QT_TRANSLATE_NOOP(
            "ProjectsWidget", "The selected revision cannot be reached from a branch HEAD."));
      if (!reaching.isEmpty()) {
        // The resolver returns a name, so the branch is looked up by its exact name to get at its
        // key.
        const auto found = std::find_if(project->branches.cbegin(), project->branches.cend(),
                                        [&](const ProjectPreviewBranch& b) { return b.name == reaching; });
        if (found != project->branches.cend())
          chosen.branch = &*found;
      }
    }
  } else if (key == QLatin1String("empty")) {
    if (database)
      chosen.error = uncommitted;
  } else {
    chosen.error = key.isEmpty() && database
                       ? uncommitted
                       : checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "Choose a starting revision."));
  }
  return chosen;
}

QString forkSummary(const ChosenSource& chosen, const ProjectPreviewData* project) {
  const QString fork = chosen.forkRevision.isEmpty()
                           ? checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "No commits yet"))
                           : chosen.forkRevision;
  QString summary =
      checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "Fork revision UUID: %1")).arg(fork) + QLatin1Char('\n');
  if (chosen.branch) {
    // project is not null here: chosenSource() sets a branch only when it was given a project.
    const QString prefix = project->key + QLatin1Char(':');
    const QString& key = chosen.branch->key;
    // With project key "p1", the branch key "p1:b7" is shown as "b7". A key without that prefix,
    // such as the demonstration key "north-main", is shown whole.
    const QString identifier = key.startsWith(prefix) ? key.mid(prefix.size()) : key;
    summary += checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "Source branch: %1")).arg(chosen.branch->name) +
               QLatin1Char('\n') +
               checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "Source branch UUID: %1")).arg(identifier) +
               QLatin1Char('\n');
  }
  if (project) {
    const ProjectPreviewRevision* revision = findPreviewRevision(*project, chosen.forkRevision);
    if (revision && !revision->recordHash.isEmpty())
      summary +=
          checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "Revision SHA-256: %1")).arg(revision->recordHash) +
          QLatin1Char('\n');
  }
  return summary +
         checkText(QT_TRANSLATE_NOOP(
             "ProjectsWidget", "Creating a branch adds a reference only; it does not create a revision."));
}

}  // namespace

CreationCheck checkProjectCreation(const QString& name, const QList<ProjectPreviewData>& projects,
                                   const QString& sourceKey) {
  CreationCheck check;
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty())
    check.error = checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "Enter a name."));
  for (const ProjectPreviewData& project : projects) {
    // Only projects of the same data source compete for a name; the typed name is compared after
    // trimming.
    if (project.sourceKey == sourceKey && project.name.compare(trimmed, Qt::CaseInsensitive) == 0)
      check.error =
          checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "A project with this name already exists."));
  }
  check.summary = checkText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                              "Creates an empty project with an initial main branch. ")) +
                  checkText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                              "No network data or additional revision will be created."));
  return check;
}

CreationCheck checkBranchCreation(const BranchCreationInput& input, const ProjectPreviewData* project,
                                  const QString& projectKey, RevisionBranchResolver resolver) {
  CreationCheck check;
  // Trimming comes first, so surrounding spaces that are typed do not cause an error.
  const QString name = input.name.trimmed();
  if (name.isEmpty())
    check.error = checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "Enter a name."));
  // An empty name passes this test and the next, so "Enter a name." remains unless a later check
  // fails.
  if (!branchNameEncodes(name))
    check.error = checkText(QT_TRANSLATE_NOOP(
        "ProjectsWidget", "Branch name must be valid UTF-8, at most 96 bytes, without surrounding spaces."));
  if (hasUnsafeCharacter(name))
    check.error = checkText(QT_TRANSLATE_NOOP(
        "ProjectsWidget", "Branch name contains an unsupported control or path character."));
  // The selection may have moved to another project since the form was opened. This replaces
  // errors about the name: "a/b" with no project reports the missing project.
  if (!project || project->key != projectKey)
    check.error = checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "The source project is no longer selected."));
  if (project && sameNameExists(project->branches, name))
    check.error = checkText(QT_TRANSLATE_NOOP("ProjectsWidget", "A branch with this name already exists."));
  // An unborn branch has no starting point, so sourceKey is ignored and the function returns
  // before chosenSource() could ask for one. Tags and description are checked on this path only.
  if (input.implicitSource) {
    const QString metadata = unbornBranchMetadataError(input);
    if (!metadata.isEmpty())
      check.error = metadata;
    check.summary = checkText(QT_TRANSLATE_NOOP(
        "ProjectsWidget", "Creates a new unborn HEAD in this project. No revision is created."));
    return check;
  }
  const ChosenSource chosen = chosenSource(input.sourceKey, project, resolver);
  if (!chosen.error.isEmpty())
    check.error = chosen.error;
  check.summary = forkSummary(chosen, project);
  return check;
}

}  // namespace velto::app
