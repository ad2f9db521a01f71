/*
 * Checks how project previews are built from a repository snapshot, found by key, seeded with
 * demonstration data and carried from one interface language to another. The conversion and lookup
 * tests start from one hand-written snapshot. The language tests seed a list of previews together
 * with a map from each source text to the text last shown, then pass both to the retranslation,
 * which replaces a text only while it still equals its recorded form and then moves the record on.
 * List and map therefore have to stay a pair. Translators are installed just around the seeding or
 * switching call, so the checks that follow read stored strings.
 */
#include <velto/app/projects_client/project_preview_catalogue.h>
#include <velto/app/projects_client/project_preview_data.h>
#include <velto/app/projects_client/zofta_identity.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace velto::app {
namespace {

constexpr auto kRepository = "01890a5d-ac96-774b-bcce-b302099a8057";
constexpr auto kProject = "01890a5d-ac96-774b-8cce-000000000001";
constexpr auto kBranch = "01890a5d-ac96-774b-8cce-000000000002";
// Root and child differ only in their last twelve digits, which is the part the revision label
// shows, so a label cut from another part of the id would not pass.
constexpr auto kRoot = "01890a5d-ac96-774b-8cce-0000000000aa";
constexpr auto kChild = "01890a5d-ac96-774b-8cce-0000000000bb";
const QString kHashA = QString(64, QLatin1Char('a'));
const QString kHashB = QString(64, QLatin1Char('b'));

// Builds the input of the conversion tests: a project with two branches and two revisions, then
// one with neither, so that empty lists are covered as well.
SourceSnapshot twoProjectSnapshot() {
  SourceProject first;
  first.id = QString::fromLatin1(kProject);
  first.name = QStringLiteral("Town");
  // The initialisers are positional, so the field order of SourceBranch matters here. "main" has
  // an id and a head but no origin; "draft" has no id or head but names the branch and revision it
  // was forked from.
  first.branches = {
      SourceBranch{QStringLiteral("main"),
                   QString::fromLatin1(kBranch),
                   QString::fromLatin1(kChild),
                   kHashB,
                   QString(),
                   QString(),
                   QStringLiteral("Trunk"),
                   {QStringLiteral("t1")}},
      SourceBranch{QStringLiteral("draft"),
                   QString(),
                   QString(),
                   QString(),
                   QString::fromLatin1(kBranch),
                   QString::fromLatin1(kRoot),
                   QString(),
                   {}},
  };
  // The child comes before its root, and the conversion has to keep that order. The child's last
  // field differs from its message on purpose: the preview must show "Second", not "Second
  // (original)".
  first.revisions = {
      SourceRevision{QString::fromLatin1(kChild),
                     {QString::fromLatin1(kRoot)},
                     kHashB,
                     {kHashA},
                     QStringLiteral("Second"),
                     QStringLiteral("Second (original)")},
      SourceRevision{QString::fromLatin1(kRoot), {}, kHashA, {}, QStringLiteral("First"), {}},
  };
  SourceProject second;
  second.id = QStringLiteral("01890a5d-ac96-774b-8cce-000000000003");
  second.name = QStringLiteral("Village");
  return SourceSnapshot{QString::fromLatin1(kRepository), {first, second}};
}

// Follows one snapshot through the conversion, then turns the branch keys it made back into
// database ids.
TEST(ProjectPreviewDataTest, CatalogueConversionKeepsOrderAndIdentitiesOnly) {
  const QString source = QStringLiteral("01890a5d-ac96-774b-bcce-00000000cafe");
  const QList<ProjectPreviewData> previews = previewsFromSnapshot(twoProjectSnapshot(), source);
  ASSERT_EQ(previews.size(), 2);
  EXPECT_EQ(previews[1].name, QStringLiteral("Village"));
  EXPECT_TRUE(previews[1].branches.isEmpty());

  const ProjectPreviewData& town = previews[0];
  // A project key is the source key, a bar and the project id. Branch keys add a colon and the
  // branch id, or the branch name when there is no id, so equal branch names in two projects give
  // different keys.
  const QString projectKey = source + QStringLiteral("|") + QString::fromLatin1(kProject);
  EXPECT_EQ(town.key, projectKey);
  EXPECT_EQ(town.projectId, QString::fromLatin1(kProject));
  EXPECT_EQ(town.repositoryId, QString::fromLatin1(kRepository));
  EXPECT_EQ(town.sourceKey, source);
  EXPECT_TRUE(town.fromDatabase);
  EXPECT_TRUE(town.description.isEmpty());
  EXPECT_TRUE(town.tags.isEmpty());
  EXPECT_TRUE(town.exampleSource.isEmpty());

  ASSERT_EQ(town.branches.size(), 2);
  const ProjectPreviewBranch& main = town.branches[0];
  EXPECT_EQ(main.key, projectKey + QStringLiteral(":") + QString::fromLatin1(kBranch));
  EXPECT_EQ(main.headRevisionId, QString::fromLatin1(kChild));
  EXPECT_EQ(main.description, QStringLiteral("Trunk"));
  EXPECT_EQ(main.tags, QStringList{QStringLiteral("t1")});
  // A branch without an id is keyed by its name; its origin and fork come along.
  const ProjectPreviewBranch& draft = town.branches[1];
  EXPECT_EQ(draft.key, projectKey + QStringLiteral(":draft"));
  EXPECT_EQ(draft.originBranchId, QString::fromLatin1(kBranch));
  EXPECT_EQ(draft.forkRevisionId, QString::fromLatin1(kRoot));
  EXPECT_TRUE(draft.headRevisionId.isEmpty());

  // The id sent to the database is what follows the project key and one separator.
  EXPECT_EQ(databaseBranchId(town, main), QString::fromLatin1(kBranch));
  EXPECT_EQ(databaseBranchId(town, draft), QStringLiteral("draft"));
  // The second project does not own this branch: its key ends in 0003 while the branch key holds
  // the project id ending in 0001. The prefix does not match, so the result is empty rather than a
  // wrongly cut id.
  EXPECT_TRUE(databaseBranchId(previews[1], main).isEmpty());

  ASSERT_EQ(town.revisions.size(), 2);
  const ProjectPreviewRevision& child = town.revisions[0];
  EXPECT_EQ(child.id, QString::fromLatin1(kChild));
  // The label takes the last twelve characters of the id: 01890a5d-ac96-774b-8cce-0000000000bb
  // gives 0000000000bb.
  EXPECT_EQ(child.label, QStringLiteral("Revision 0000000000bb"));
  EXPECT_EQ(child.parents, QStringList{QString::fromLatin1(kRoot)});
  EXPECT_EQ(child.recordHash, kHashB);
  EXPECT_EQ(child.message, QStringLiteral("Second"));
  // The snapshot has no values for these fields, so they must stay empty and not be filled with
  // placeholders.
  for (const ProjectPreviewRevision& revision : town.revisions) {
    EXPECT_TRUE(revision.author.isEmpty());
    EXPECT_TRUE(revision.createdAt.isEmpty());
    EXPECT_TRUE(revision.summary.isEmpty());
    EXPECT_TRUE(revision.branchName.isEmpty());
    EXPECT_TRUE(revision.tags.isEmpty());
  }
}

TEST(ProjectPreviewDataTest, LookupsFindByKeyAndIdAcrossProjects) {
  const QString source = QStringLiteral("src");
  QList<ProjectPreviewData> previews = previewsFromSnapshot(twoProjectSnapshot(), source);
  const QString townKey = source + QStringLiteral("|") + QString::fromLatin1(kProject);

  // std::as_const picks the read-only lookup. The assertion also guards the unchecked dereference
  // below, which uses the same key.
  ASSERT_NE(findPreviewProject(std::as_const(previews), townKey), nullptr);
  EXPECT_EQ(findPreviewProject(std::as_const(previews), QStringLiteral("src|nope")), nullptr);
  // On a mutable list the lookup returns a pointer to the stored element, not to a copy, so the
  // new name must show up in the list itself.
  findPreviewProject(previews, townKey)->name = QStringLiteral("Renamed");
  EXPECT_EQ(previews[0].name, QStringLiteral("Renamed"));

  // The optional third argument receives the project that holds the branch; it must point into the
  // same list, not at a copy.
  const ProjectPreviewData* owner = nullptr;
  const ProjectPreviewBranch* draft =
      findPreviewBranch(std::as_const(previews), townKey + QStringLiteral(":draft"), &owner);
  ASSERT_NE(draft, nullptr);
  EXPECT_EQ(draft->name, QStringLiteral("draft"));
  EXPECT_EQ(owner, &previews[0]);
  // "draft" is the name of a branch but not its key, so it finds nothing.
  EXPECT_EQ(findPreviewBranch(std::as_const(previews), QStringLiteral("draft")), nullptr);

  EXPECT_EQ(findPreviewRevision(previews[0], QString::fromLatin1(kRoot))->message, QStringLiteral("First"));
  // A revision lookup stays inside the project it is given: the id exists in the first project,
  // yet the second reports null.
  EXPECT_EQ(findPreviewRevision(previews[1], QString::fromLatin1(kRoot)), nullptr);
}

TEST(ProjectPreviewDataTest, TagsAreTrimmedUniqueAndCaseSensitive) {
  // The first row covers the rules together: " a , b,, a,c" splits into five parts, trimming gives
  // a, b, empty, a, c, and dropping the empty part and the repeated a leaves a, b, c. "A,a" keeps
  // both because case counts.
  const struct {
    const char* text;
    QStringList tags;
  } cases[] = {
      {" a , b,, a,c", {"a", "b", "c"}}, {"A,a", {"A", "a"}}, {" , ,", {}}, {"", {}}, {"one", {"one"}},
  };
  // Streaming the input text names the failing row, since all rows share one expectation.
  for (const auto& c : cases)
    EXPECT_EQ(parseTags(QString::fromLatin1(c.text)), c.tags) << c.text;
}

TEST(ProjectPreviewDataTest, MadeIdsArePrefixedUuidStartsAndFresh) {
  // After the prefix come the first twelve characters of a UUID: eight hex digits, a dash and
  // three more. The anchors reject anything longer.
  const QRegularExpression shape(QStringLiteral("^p-[0-9a-f]{8}-[0-9a-f]{3}$"));
  const QString first = makeId(QStringLiteral("p-"));
  EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
  // One character of prefix plus twelve of the UUID makes 13.
  EXPECT_EQ(makeId(QStringLiteral("r")).size(), 13);
  EXPECT_NE(first, makeId(QStringLiteral("p-")));
}

// Translates every text of the page's context by putting a marker in front of it.
class PrefixTranslator : public QTranslator {
public:
  explicit PrefixTranslator(QString prefix) : prefix_(std::move(prefix)) {}
  // A null string tells Qt that this translator has no entry, so texts from other contexts fall
  // through to the next translator or to their source text.
  QString translate(const char* context, const char* source, const char*, int) const override {
    return qstrcmp(context, "ProjectsWidget") == 0 ? prefix_ + QString::fromUtf8(source) : QString();
  }
  // QTranslator counts as empty until a catalogue is loaded. None is loaded here, so the override
  // has to report that there are texts.
  bool isEmpty() const override { return false; }

private:
  QString prefix_;
};

// Installs a translator for the lifetime of the object.
class InstalledTranslator {
public:
  explicit InstalledTranslator(const QString& prefix)
      : translator_(std::make_unique<PrefixTranslator>(prefix)) {
    // Qt keeps only the raw pointer and takes no ownership. A QCoreApplication must already exist
    // at this point.
    QCoreApplication::installTranslator(translator_.get());
  }
  // The destructor body runs before the member is destroyed, so Qt drops its pointer while the
  // translator is still alive.
  ~InstalledTranslator() { QCoreApplication::removeTranslator(translator_.get()); }
  // One object stands for one installation. Declaring the copies deleted also suppresses the
  // implicit moves, so ownership cannot slip away from the object that will uninstall.
  InstalledTranslator(const InstalledTranslator&) = delete;
  InstalledTranslator& operator=(const InstalledTranslator&) = delete;

private:
  std::unique_ptr<PrefixTranslator> translator_;
};

// Seeds without a test translator, so the stored texts can be compared with their English sources
// directly.
TEST(DemonstrationCatalogueTest, SeedsTwoLocalProjectsWithTheirHistory) {
  QList<ProjectPreviewData> previews;
  PreviewTranslationSources sources;
  seedDemonstrationCatalogue(previews, sources);

  ASSERT_EQ(previews.size(), 2);
  const ProjectPreviewData& north = previews[0];
  const ProjectPreviewData& south = previews[1];
  EXPECT_EQ(north.key, QStringLiteral("preview-north"));
  EXPECT_EQ(south.key, QStringLiteral("preview-south"));
  for (const ProjectPreviewData& project : previews) {
    EXPECT_EQ(project.sourceKey, QStringLiteral("preview-local"));
    EXPECT_FALSE(project.fromDatabase);
    EXPECT_TRUE(project.projectId.isEmpty() && project.repositoryId.isEmpty());
    for (const ProjectPreviewRevision& revision : project.revisions) {
      EXPECT_TRUE(revision.recordHash.isEmpty());
      EXPECT_TRUE(revision.label.isEmpty());
      EXPECT_EQ(revision.author, QStringLiteral("Preview author"));
      // The demonstration ids are already short, so the short label must return them unchanged.
      EXPECT_EQ(ZoftaIdentity::shortLabel(revision.id), revision.id);
    }
  }
  EXPECT_EQ(north.name, QStringLiteral("Sample North Network"));
  EXPECT_EQ(north.tags, (QStringList{QStringLiteral("preview"), QStringLiteral("water")}));
  EXPECT_EQ(south.tags, QStringList{QStringLiteral("preview")});

  ASSERT_EQ(north.branches.size(), 2);
  EXPECT_EQ(north.branches[1].key, QStringLiteral("north-study"));
  EXPECT_EQ(north.branches[1].name, QStringLiteral("pressure-study"));
  EXPECT_EQ(north.branches[1].headRevisionId, QStringLiteral("ec9045df"));
  EXPECT_EQ(north.branches[1].tags, QStringList{QStringLiteral("scenario")});
  ASSERT_EQ(south.branches.size(), 1);
  EXPECT_TRUE(south.branches[0].description.isEmpty());
  EXPECT_TRUE(south.branches[0].tags.isEmpty());

  // Newest first: a root on main, a later main revision, and a two-revision study forked off
  // the root.
  QStringList ids, parents, branchNames;
  for (const ProjectPreviewRevision& revision : north.revisions) {
    ids << revision.id;
    parents << revision.parents.join(QLatin1Char(','));
    branchNames << revision.branchName;
  }
  EXPECT_EQ(ids.join(QLatin1Char(' ')), QStringLiteral("c8d102ab ec9045df a24f918d 93f0de41"));
  // The trailing space is intended: the root has no parents, so its joined entry is an empty
  // string after the last separator.
  EXPECT_EQ(parents.join(QLatin1Char(' ')), QStringLiteral("93f0de41 a24f918d 93f0de41 "));
  EXPECT_EQ(branchNames.join(QLatin1Char(' ')), QStringLiteral("main pressure-study pressure-study main"));
  EXPECT_EQ(north.revisions[0].createdAt, QStringLiteral("2026-10-25"));
  EXPECT_EQ(north.revisions[0].tags, QStringList{QStringLiteral("validated")});
  EXPECT_EQ(north.revisions[3].message, QStringLiteral("Network baseline"));
  ASSERT_EQ(south.revisions.size(), 1);
  EXPECT_EQ(south.revisions[0].summary, QStringLiteral("Demo revision."));

  // Seventeen translatable texts, recorded as they were written (English here).
  EXPECT_EQ(sources.size(), 17);
  for (auto it = sources.cbegin(); it != sources.cend(); ++it)
    EXPECT_EQ(it.key(), it.value());
  EXPECT_TRUE(sources.contains(QStringLiteral("Preview author")));
}

TEST(DemonstrationCatalogueTest, TranslatesTextsButNotIdentifiersTagsOrDates) {
  QList<ProjectPreviewData> previews;
  PreviewTranslationSources sources;
  {
    // The inner scope removes the translator straight after seeding. The prefix is still found
    // below because the translated strings were stored, not looked up when read.
    InstalledTranslator german(QStringLiteral("[de] "));
    seedDemonstrationCatalogue(previews, sources);
  }
  const ProjectPreviewData& north = previews[0];
  EXPECT_EQ(north.name, QStringLiteral("[de] Sample North Network"));
  EXPECT_EQ(north.key, QStringLiteral("preview-north"));
  EXPECT_EQ(north.tags[1], QStringLiteral("water"));
  EXPECT_EQ(north.branches[0].description, QStringLiteral("[de] Stable hydraulic model"));
  EXPECT_EQ(north.branches[0].name, QStringLiteral("main"));
  const ProjectPreviewRevision& latest = north.revisions[0];
  EXPECT_EQ(latest.author, QStringLiteral("[de] Preview author"));
  EXPECT_EQ(latest.message, QStringLiteral("[de] Validated network"));
  EXPECT_EQ(latest.summary, QStringLiteral("[de] Update base network parameters."));
  EXPECT_EQ(latest.id, QStringLiteral("c8d102ab"));
  EXPECT_EQ(latest.createdAt, QStringLiteral("2026-10-25"));
  EXPECT_EQ(latest.tags, QStringList{QStringLiteral("validated")});
  // The key stays in the source language while the value is the text shown; a later switch needs
  // both.
  EXPECT_EQ(sources.value(QStringLiteral("Initial layout")), QStringLiteral("[de] Initial layout"));
}

// Every retranslatable text of the demonstration data, in one list, to compare languages.
QStringList demonstrationTexts(const QList<ProjectPreviewData>& previews) {
  // The walk order is fixed, so two results can be compared entry by entry. Empty descriptions are
  // kept and hold their position.
  QStringList texts;
  for (const ProjectPreviewData& project : previews) {
    texts << project.name << project.description;
    for (const ProjectPreviewBranch& branch : project.branches)
      texts << branch.description;
    for (const ProjectPreviewRevision& revision : project.revisions)
      texts << revision.author << revision.summary << revision.message;
  }
  return texts;
}

// GoogleTest creates a new fixture for each test, so the list and the map start empty and a test
// has to seed before it can expect a switch to change anything.
class PreviewRetranslationTest : public ::testing::Test {
protected:
  void seedIn(const QString& prefix) {
    InstalledTranslator translator(prefix);
    seedDemonstrationCatalogue(previews, sources);
  }
  PreviewRetranslation switchTo(const QString& prefix) {
    // An empty prefix stands for the source language: no translator is installed and the lookups
    // return the source texts themselves.
    if (prefix.isEmpty())
      return retranslatePreviews(previews, sources);
    InstalledTranslator translator(prefix);
    return retranslatePreviews(previews, sources);
  }

  // The retranslation reads and updates both members. Replacing one without the other would make
  // untouched texts look edited.
  QList<ProjectPreviewData> previews;
  PreviewTranslationSources sources;
};

TEST_F(PreviewRetranslationTest, SwitchingAwayAndBackRestoresEveryUntouchedText) {
  seedIn(QStringLiteral("[de] "));
  const QStringList german = demonstrationTexts(previews);
  ASSERT_TRUE(german.first().startsWith(QStringLiteral("[de] ")));

  const PreviewRetranslation toEnglish = switchTo(QString());
  EXPECT_TRUE(toEnglish.changed);
  for (const QString& text : demonstrationTexts(previews))
    EXPECT_FALSE(text.startsWith(QStringLiteral("[de]"))) << text.toStdString();
  // The record must move along with the shown text. If it still held "[de] Sample Pump Station",
  // the switch back would find "Sample Pump Station" in the list, take it for an edit and leave it
  // in English.
  EXPECT_EQ(sources.value(QStringLiteral("Sample Pump Station")), QStringLiteral("Sample Pump Station"));

  EXPECT_TRUE(switchTo(QStringLiteral("[de] ")).changed);
  EXPECT_EQ(demonstrationTexts(previews), german);
}

TEST_F(PreviewRetranslationTest, EditedTextsStayWhileUntouchedOnesFollow) {
  seedIn(QStringLiteral("[de] "));
  // These values no longer equal the recorded German texts, and that difference is what marks them
  // as the user's own.
  previews[0].name = QStringLiteral("My network");
  previews[0].revisions[1].author = QStringLiteral("Ana");

  const PreviewRetranslation result = switchTo(QStringLiteral("[fr] "));
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(previews[0].name, QStringLiteral("My network"));
  EXPECT_EQ(previews[0].description,
            QStringLiteral("[fr] Illustrative project for the version explorer layout."));
  EXPECT_EQ(previews[0].revisions[1].author, QStringLiteral("Ana"));
  // The author of the other revisions is compared against the same recorded text each time.
  EXPECT_EQ(previews[0].revisions[0].author, QStringLiteral("[fr] Preview author"));
  EXPECT_EQ(previews[0].revisions[2].author, QStringLiteral("[fr] Preview author"));
  // What was recorded before, for the inspector's editors to tell the user's text apart.
  EXPECT_EQ(result.previousNames.value(QStringLiteral("preview-north")),
            QStringLiteral("[de] Sample North Network"));
  EXPECT_EQ(result.previousDescriptions.value(QStringLiteral("preview-south")),
            QStringLiteral("[de] Another fictional project in this GUI preview."));
  // The record advances to French although the name itself was kept. On the next switch "My
  // network" is compared with the French text, still differs and so is kept again.
  EXPECT_EQ(sources.value(QStringLiteral("Sample North Network")),
            QStringLiteral("[fr] Sample North Network"));

  // Back to the first language: the user's name still stands.
  switchTo(QStringLiteral("[de] "));
  EXPECT_EQ(previews[0].name, QStringLiteral("My network"));
}

TEST_F(PreviewRetranslationTest, NothingChangesWhenTextsAreTheSameOrAllEdited) {
  seedIn(QStringLiteral("[de] "));
  const QList<ProjectPreviewData> before = previews;
  // Same language again: each text is looked up and found equal, so no change may be reported and
  // the caller has nothing to refresh.
  PreviewRetranslation same = switchTo(QStringLiteral("[de] "));
  EXPECT_FALSE(same.changed);
  EXPECT_EQ(previews, before);
  // The graph titles are still offered for the demonstration projects.
  EXPECT_EQ(same.graphTitles.value(QStringLiteral("group:project:preview-south")),
            QStringLiteral("[de] Sample Pump Station"));

  // Overwrites every retranslatable field, so no text matches its record. The switch below does
  // change the language, yet it must report no change.
  for (ProjectPreviewData& project : previews) {
    project.name = project.description = QStringLiteral("edited");
    for (ProjectPreviewBranch& branch : project.branches)
      branch.description = QStringLiteral("edited");
    for (ProjectPreviewRevision& revision : project.revisions)
      revision.author = revision.summary = revision.message = QStringLiteral("edited");
  }
  const QStringList edited = demonstrationTexts(previews);
  EXPECT_FALSE(switchTo(QString()).changed);
  EXPECT_EQ(demonstrationTexts(previews), edited);
}

TEST_F(PreviewRetranslationTest, DatabaseAndExampleProjectsAreNeverTouched) {
  seedIn(QStringLiteral("[de] "));
  // Both added projects carry a name that equals a recorded German text, so matching by text alone
  // would translate them. The example also shares the source key of the demonstration projects, so
  // that cannot be the deciding test either.
  ProjectPreviewData database = previewsFromSnapshot(twoProjectSnapshot(), QStringLiteral("db"))[0];
  database.name = QStringLiteral("[de] Sample North Network");
  ProjectPreviewData example;
  example.key = QStringLiteral("p-1234abcd-ef0");
  example.sourceKey = QStringLiteral("preview-local");
  example.name = QStringLiteral("[de] Sample Pump Station");
  // The list stores copies, which leaves the two locals as unchanged references for the
  // comparisons below.
  previews << database << example;

  const PreviewRetranslation result = switchTo(QString());
  // The seeded projects in the same list do change, which shows that the switch ran and passed
  // over the other two.
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(previews[2], database);
  EXPECT_EQ(previews[3], example);
  EXPECT_FALSE(result.graphTitles.contains(QStringLiteral("group:project:") + database.key));
  EXPECT_FALSE(result.previousNames.contains(example.key));
}

TEST_F(PreviewRetranslationTest, GraphTitlesUseSimplifiedMessagesOrLabels) {
  seedIn(QString());
  // Simplifying trims the ends and collapses inner white space, which gives "Validated network".
  // The raw message differs from its record, so it counts as edited and its title gets no Spanish
  // prefix.
  previews[0].revisions[0].message = QStringLiteral("  Validated \n  network ");
  // White space alone simplifies to nothing, so the title falls back to the label set on the next
  // line.
  previews[0].revisions[1].message = QStringLiteral(" \t ");
  previews[0].revisions[1].label = QStringLiteral("Pressure label");

  const PreviewRetranslation result = switchTo(QStringLiteral("[es] "));
  EXPECT_EQ(result.graphTitles.value(QStringLiteral("group:project:preview-north")),
            QStringLiteral("[es] Sample North Network"));
  EXPECT_EQ(result.graphTitles.value(QStringLiteral("c8d102ab")), QStringLiteral("Validated network"));
  EXPECT_EQ(result.graphTitles.value(QStringLiteral("ec9045df")), QStringLiteral("Pressure label"));
  // This message was left alone, so its title is taken after the translation, not before it.
  EXPECT_EQ(result.graphTitles.value(QStringLiteral("742b0a90")), QStringLiteral("[es] Initial layout"));
  // Two project titles plus one for each revision, four in the north project and one in the south.
  EXPECT_EQ(result.graphTitles.size(), 2 + 5);
}

// The key matches a demonstration project, but nothing was seeded, so the map is empty. That alone
// must stop the retranslation: no text is filled in, no graph title is offered and no record is
// added.
TEST_F(PreviewRetranslationTest, WithoutSeededTextsNothingIsRetranslated) {
  ProjectPreviewData lookalike;
  lookalike.key = QStringLiteral("preview-north");
  lookalike.name = QString();
  previews << lookalike;
  const PreviewRetranslation result = switchTo(QStringLiteral("[de] "));
  EXPECT_FALSE(result.changed);
  EXPECT_TRUE(result.graphTitles.isEmpty());
  EXPECT_TRUE(previews[0].name.isEmpty());
  EXPECT_TRUE(sources.isEmpty());
}

}  // namespace
}  // namespace velto::app
