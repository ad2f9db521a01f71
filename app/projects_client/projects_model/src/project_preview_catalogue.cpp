/*
 * Builds the demonstration projects from constant tables and later switches their texts to a new
 * interface language. Seeding writes each translated text into the projects and records it in the
 * sources map under its untranslated text. Retranslation compares each field with that record: a
 * match means the user has not edited it, so it may be replaced. The map must therefore be handed
 * from seedDemonstrationCatalogue() to every later retranslatePreviews() call, which updates it
 * for the next language change.
 */
#include "velto/app/projects_client/project_preview_catalogue.h"

#include <QCoreApplication>

#include <array>

namespace velto::app {
namespace {

// The demonstration texts, untranslated. The one table serves seeding and retranslation, so a
// text that is seeded is also found again after a language change.
constexpr auto kPreviewAuthor = QT_TRANSLATE_NOOP("ProjectsWidget", "Preview author");

// summary and message hold the untranslated text, which is also the key of the recorded
// translation. The other fields are copied as they are and never translated.
struct DemoRevisionText {
  const char* id;
  const char* branchName;
  const char* parent;  // empty for a root
  const char* tag;     // empty for none
  const char* createdAt;
  const char* summary;
  const char* message;
};

// key and headRevisionId are links: retranslation finds the branch by key, and the head must be
// the id of a revision in the same project's table.
struct DemoBranchText {
  const char* key;
  const char* name;
  const char* description;  // empty: untranslated and left empty
  const char* tag;
  const char* headRevisionId;
};

constexpr std::array kNorthBranches{
    DemoBranchText{"north-main", "main", QT_TRANSLATE_NOOP("ProjectsWidget", "Stable hydraulic model"),
                   "stable", "c8d102ab"},
    DemoBranchText{"north-study", "pressure-study",
                   QT_TRANSLATE_NOOP("ProjectsWidget", "Pressure optimization experiment"), "scenario",
                   "ec9045df"},
};

// Newest first. 93f0de41 is the root with two children: c8d102ab, the head of main, and a24f918d,
// which leads to ec9045df, the head of pressure-study. An id changed here must also change in the
// parent fields and in the branch table.
constexpr std::array kNorthRevisions{
    DemoRevisionText{"c8d102ab", "main", "93f0de41", "validated", "2026-10-25",
                     QT_TRANSLATE_NOOP("ProjectsWidget", "Update base network parameters."),
                     QT_TRANSLATE_NOOP("ProjectsWidget", "Validated network")},
    DemoRevisionText{"ec9045df", "pressure-study", "a24f918d", "experiment", "2026-10-24",
                     QT_TRANSLATE_NOOP("ProjectsWidget", "Adjusted pressure scenario inputs."),
                     QT_TRANSLATE_NOOP("ProjectsWidget", "Pressure tuning")},
    DemoRevisionText{"a24f918d", "pressure-study", "93f0de41", "", "2026-10-23",
                     QT_TRANSLATE_NOOP("ProjectsWidget", "Branch off the network baseline."),
                     QT_TRANSLATE_NOOP("ProjectsWidget", "Scenario start")},
    DemoRevisionText{"93f0de41", "main", "", "baseline", "2026-10-22",
                     QT_TRANSLATE_NOOP("ProjectsWidget", "Initial imported hydraulic model."),
                     QT_TRANSLATE_NOOP("ProjectsWidget", "Network baseline")},
};

constexpr std::array kSouthBranches{
    DemoBranchText{"south-main", "main", "", "", "742b0a90"},
};

constexpr std::array kSouthRevisions{
    DemoRevisionText{"742b0a90", "main", "", "", "2026-10-23",
                     QT_TRANSLATE_NOOP("ProjectsWidget", "Demo revision."),
                     QT_TRANSLATE_NOOP("ProjectsWidget", "Initial layout")},
};

// The branch and revision tables differ in length and so in type; a pointer with a count lets
// projects of any size share one table. The arrays pointed to have static lifetime.
struct DemoProjectText {
  const char* key;
  const char* name;
  const char* description;
  const char* tags;  // comma-separated
  const DemoBranchText* branches;
  qsizetype branchCount;
  const DemoRevisionText* revisions;
  qsizetype revisionCount;
};

constexpr std::array kDemoProjects{
    DemoProjectText{
        "preview-north", QT_TRANSLATE_NOOP("ProjectsWidget", "Sample North Network"),
        QT_TRANSLATE_NOOP("ProjectsWidget", "Illustrative project for the version explorer layout."),
        "preview,water", kNorthBranches.data(), qsizetype(kNorthBranches.size()), kNorthRevisions.data(),
        qsizetype(kNorthRevisions.size())},
    DemoProjectText{"preview-south", QT_TRANSLATE_NOOP("ProjectsWidget", "Sample Pump Station"),
                    QT_TRANSLATE_NOOP("ProjectsWidget", "Another fictional project in this GUI preview."),
                    "preview", kSouthBranches.data(), qsizetype(kSouthBranches.size()),
                    kSouthRevisions.data(), qsizetype(kSouthRevisions.size())},
};

// When the current language has no translation, translate() returns the source text itself.
QString translated(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

// "preview,water" gives two entries and an empty text gives an empty list, so the same helper
// serves a single optional tag or parent. Entries are not trimmed, so the tables must not put
// spaces after commas.
QStringList listOf(const char* text) {
  return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// A null result means that the key belongs to no demonstration project, which is how
// retranslatePreviews() passes over other projects.
const DemoProjectText* demoProjectText(const QString& key) {
  for (const DemoProjectText& project : kDemoProjects)
    if (key == QLatin1String(project.key))
      return &project;
  return nullptr;
}

ProjectPreviewBranch demoBranch(const DemoBranchText& text) {
  ProjectPreviewBranch branch;
  branch.key = QString::fromLatin1(text.key);
  branch.name = QString::fromLatin1(text.name);
  if (*text.description)
    branch.description = translated(text.description);
  branch.tags = listOf(text.tag);
  branch.headRevisionId = QString::fromLatin1(text.headRevisionId);
  return branch;
}

// label stays unset, because demonstration revisions are titled by their message.
ProjectPreviewRevision demoRevision(const DemoRevisionText& text) {
  ProjectPreviewRevision revision;
  revision.id = QString::fromLatin1(text.id);
  revision.summary = translated(text.summary);
  revision.branchName = QString::fromLatin1(text.branchName);
  revision.parents = listOf(text.parent);
  revision.tags = listOf(text.tag);
  revision.author = translated(kPreviewAuthor);
  revision.createdAt = QString::fromLatin1(text.createdAt);
  revision.message = translated(text.message);
  return revision;
}

// fromDatabase keeps its default of false, which retranslatePreviews() requires before it looks up
// the key.
ProjectPreviewData demoProject(const DemoProjectText& text) {
  ProjectPreviewData project;
  project.key = QString::fromLatin1(text.key);
  project.sourceKey = QString::fromLatin1(kPreviewLocalKey);
  project.name = translated(text.name);
  project.description = translated(text.description);
  project.tags = listOf(text.tags);
  for (qsizetype i = 0; i < text.branchCount; ++i)
    project.branches.append(demoBranch(text.branches[i]));
  for (qsizetype i = 0; i < text.revisionCount; ++i)
    project.revisions.append(demoRevision(text.revisions[i]));
  return project;
}

// The retranslation of one field: replaced only while it still holds the recorded translation.
class FieldRetranslator {
public:
  // Two separate maps are needed because one source text can fill several fields. The author is
  // shared by all five revisions: if the record were updated in place, the second revision would
  // be compared with the new translation, look edited and keep the old language. Both maps are
  // held by reference and must outlive this object.
  FieldRetranslator(const PreviewTranslationSources& old, PreviewTranslationSources& next)
      : old_(old), next_(next) {}

  void apply(QString& field, const char* source) {
    const QString key = QString::fromLatin1(source);
    const QString fresh = translated(source);
    const QString recorded = old_.value(key);
    // A field recorded as "Network baseline" and still holding it takes the new translation; one
    // that the user changed to "My baseline" stays. When both languages give the same text,
    // nothing counts as changed.
    if (field == recorded && field != fresh) {
      field = fresh;
      changed_ = true;
    }
    // The new translation is recorded even if the field was edited, since other fields may share
    // the source text and need it next time.
    next_.insert(key, fresh);
  }

  bool changed() const { return changed_; }

private:
  const PreviewTranslationSources& old_;
  PreviewTranslationSources& next_;
  bool changed_ = false;
};

const DemoRevisionText* demoRevisionText(const DemoProjectText& project, const QString& id) {
  for (qsizetype i = 0; i < project.revisionCount; ++i)
    if (id == QLatin1String(project.revisions[i].id))
      return &project.revisions[i];
  return nullptr;
}

void retranslateProject(ProjectPreviewData& project, const DemoProjectText& text, FieldRetranslator& fields) {
  fields.apply(project.name, text.name);
  fields.apply(project.description, text.description);
  for (ProjectPreviewBranch& branch : project.branches) {
    for (qsizetype i = 0; i < text.branchCount; ++i) {
      const DemoBranchText& source = text.branches[i];
      // A branch whose key is not in the table matches nothing and keeps its description. Table
      // entries without a description were never recorded and are passed over.
      if (branch.key == QLatin1String(source.key) && *source.description)
        fields.apply(branch.description, source.description);
    }
  }
  for (ProjectPreviewRevision& revision : project.revisions) {
    // The author is handled before the table lookup, so a revision that is not in the table still
    // gets a new author text if it holds the recorded one.
    fields.apply(revision.author, kPreviewAuthor);
    const DemoRevisionText* source = demoRevisionText(text, revision.id);
    if (!source)
      continue;
    fields.apply(revision.summary, source->summary);
    fields.apply(revision.message, source->message);
  }
}

void addGraphTitles(const ProjectPreviewData& project, QHash<QString, QString>& titles) {
  titles.insert(QStringLiteral("group:project:") + project.key, project.name);
  for (const ProjectPreviewRevision& revision : project.revisions) {
    // simplified() turns line breaks and runs of spaces into single spaces, so a title stays on
    // one line.
    const QString message = revision.message.simplified();
    titles.insert(revision.id, message.isEmpty() ? revision.label : message);
  }
}

}  // namespace

// Existing entries are not looked for, so a second call on the same list would append projects
// with the same keys. The projects and the records must be made in the same language, or the first
// retranslation would take every differing text for an edited one.
void seedDemonstrationCatalogue(QList<ProjectPreviewData>& previews, PreviewTranslationSources& sources) {
  for (const DemoProjectText& text : kDemoProjects)
    previews.append(demoProject(text));
  // Works from the tables and not from the finished projects, because the map needs the
  // untranslated text as its key. A text recorded twice gives a single entry.
  const auto record = [&sources](const char* source) {
    sources.insert(QString::fromLatin1(source), translated(source));
  };
  for (const DemoProjectText& text : kDemoProjects) {
    record(text.name);
    record(text.description);
    for (qsizetype i = 0; i < text.branchCount; ++i)
      if (*text.branches[i].description)
        record(text.branches[i].description);
    for (qsizetype i = 0; i < text.revisionCount; ++i) {
      record(text.revisions[i].summary);
      record(text.revisions[i].message);
    }
  }
  record(kPreviewAuthor);
}

PreviewRetranslation retranslatePreviews(QList<ProjectPreviewData>& previews,
                                         PreviewTranslationSources& sources) {
  PreviewRetranslation result;
  if (sources.isEmpty())
    return result;
  // old stays unchanged for the whole pass, as every comparison needs the previous translations.
  // next starts as a copy, so the entries of a demonstration project that is no longer in the list
  // are kept.
  const PreviewTranslationSources old = sources;
  PreviewTranslationSources next = old;
  FieldRetranslator fields(old, next);
  for (ProjectPreviewData& project : previews) {
    const DemoProjectText* text = project.fromDatabase ? nullptr : demoProjectText(project.key);
    if (!text)
      continue;
    // Taken from the old records and not from the project, whose name the user may have edited.
    result.previousNames.insert(project.key, old.value(QString::fromLatin1(text->name)));
    result.previousDescriptions.insert(project.key, old.value(QString::fromLatin1(text->description)));
    retranslateProject(project, *text, fields);
    // Must follow retranslateProject(), or the titles would still be in the previous language.
    addGraphTitles(project, result.graphTitles);
  }
  // The new records replace the old ones only after all projects are done. fields refers to old
  // and next, not to sources, so this assignment does not disturb it.
  sources = next;
  result.changed = fields.changed();
  return result;
}

}  // namespace velto::app
