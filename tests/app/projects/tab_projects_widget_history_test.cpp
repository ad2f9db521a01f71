// A branch's committed history for the History dock, built from the page's loaded records: the
// first-parent walk and where it stops, the row texts, and their translation when the dock asks.

#include <velto/app/history_dock.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/config/gui_language.h>

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

// Feeds hand-built project previews to branchHistoryContext and checks the dock context that comes
// back: the labels, the commit order, the flag for missing ancestors and the row texts. fixture()
// supplies the projects and profiles() the one database name, so neither a widget nor a server is
// needed. Tests reach into the fixture by position as well as by key, so the order of its lists
// matters. The last test switches the language of the whole process and has to switch it back
// before it compares English texts.
const QString kV7 = QStringLiteral("018f3a1b-0000-7abc-8def-123456789abc");

// The order of the parents carries meaning: the walk follows the first one, and further ones mark
// a merge. With no message given, the string stays null and the row falls back to its short id.
ProjectPreviewRevision revision(const QString& id, QStringList parents, const QString& message = QString()) {
  ProjectPreviewRevision r;
  r.id = id;
  r.parents = std::move(parents);
  r.message = message;
  return r;
}

// The key comes from previewBranchKey, which the tests call again for their lookups, so no test
// depends on how a key is spelled. An empty head makes the branch unborn.
ProjectPreviewBranch branch(const QString& projectKey, const QString& name, const QString& head) {
  return {previewBranchKey(projectKey, name), name, {}, {}, head, {}, {}};
}

// One database project ("Main DB / Valleys") whose branches each end in one of the shapes the
// walk must handle, and a demonstration project with a single branch.
QList<ProjectPreviewData> fixture() {
  ProjectPreviewData valleys;
  valleys.key = QStringLiteral("db|valleys");
  valleys.sourceKey = QStringLiteral("db");
  valleys.name = QStringLiteral("Valleys");
  valleys.fromDatabase = true;
  // Each group of revisions serves one branch shape. c3 has a second parent that must be skipped,
  // c2 has a message of spaces alone, t1 names a parent that is not in the list, and y1 and y2
  // name each other. c1 must stay at index 2, because the white-space test edits it there.
  valleys.revisions = {
      revision("c3", {"c2", "side"}, "Merge  of\n the side  "),
      revision("c2", {"c1"}, "   "),
      revision("c1", {}, "Root"),
      revision("side", {"c1"}, "Side work"),
      revision("t2", {"t1"}, "Cut off"),
      revision("t1", {"outside"}, "Above the cut"),
      revision("y1", {"y2"}, "Loop a"),
      revision("y2", {"y1"}, "Loop b"),
      revision(kV7, {}),
  };
  // The head "missing" matches no revision above, which differs from the empty head of the unborn
  // branch: the first reports missing ancestors, the second does not.
  for (const auto& [name, head] : QList<QPair<QString, QString>>{{"main", "c3"},
                                                                 {"unborn", ""},
                                                                 {"unloaded", "missing"},
                                                                 {"truncated", "t2"},
                                                                 {"cycle", "y1"},
                                                                 {"uuid", kV7}})
    valleys.branches.append(branch(valleys.key, name, head));

  // No profile has the key "preview-local", so the expected label is the project's name alone,
  // without a database name and a slash in front.
  ProjectPreviewData demo;
  demo.key = QStringLiteral("preview-north");
  demo.sourceKey = QStringLiteral("preview-local");
  demo.name = QStringLiteral("Sample North Network");
  demo.revisions = {revision("93f0de41", {}, "Network baseline")};
  demo.branches = {branch(demo.key, "main", "93f0de41")};

  ProjectPreviewData bare;  // a HEAD named, no revisions loaded at all
  bare.key = QStringLiteral("db|bare");
  bare.sourceKey = QStringLiteral("db");
  bare.name = QStringLiteral("Bare");
  bare.branches = {branch(bare.key, "main", "r1")};
  // The position counts: the row-text test edits index 0 for Valleys and index 1 for the
  // demonstration project.
  return {valleys, demo, bare};
}

// The repositoryId equals the sourceKey of Valleys and Bare, which is how their labels get the
// "Main DB / " prefix.
QList<ProjectServerProfile> profiles() {
  ProjectServerProfile profile;
  profile.repositoryId = QStringLiteral("db");
  profile.name = QStringLiteral("Main DB");
  return {profile};
}

QStringList ids(const velto::app::HistoryDockContext& context) {
  QStringList all;
  for (const velto::app::HistoryDockEntry& entry : context.commits)
    all.append(entry.id);
  return all;
}

TEST(BranchHistoryContextTest, WalksTheFirstParentChainAndSaysWhereItStopped) {
  struct Case {
    const char* what;
    QString project;
    QString branch;
    QString label;
    QString title;
    QStringList commits;
    bool missing;
  };
  const QString valleys = QStringLiteral("db|valleys");
  const auto key = [&](const char* name) { return previewBranchKey(valleys, QString::fromLatin1(name)); };
  // A walk goes from the head to the root and is listed the other way round: c3, c2, c1 becomes
  // c1, c2, c3. The flag is true when the walk stops at something it cannot follow. In the cycle,
  // y1 leads to y2, whose parent y1 was already visited, so the result is y2, y1 with the flag
  // set. A project or branch that cannot be found leaves it false.
  const QList<Case> cases{
      {"merge: only first parents, root first",
       valleys,
       key("main"),
       "Main DB / Valleys",
       "main",
       {"c1", "c2", "c3"},
       false},
      {"unborn branch", valleys, key("unborn"), "Main DB / Valleys", "unborn", {}, false},
      {"HEAD not loaded", valleys, key("unloaded"), "Main DB / Valleys", "unloaded", {}, true},
      {"parent outside the loaded revisions",
       valleys,
       key("truncated"),
       "Main DB / Valleys",
       "truncated",
       {"t1", "t2"},
       true},
      {"parent cycle ends", valleys, key("cycle"), "Main DB / Valleys", "cycle", {"y2", "y1"}, true},
      {"no revisions loaded at all",
       "db|bare",
       previewBranchKey("db|bare", "main"),
       "Main DB / Bare",
       "main",
       {},
       true},
      {"unknown branch among several: label only", valleys, key("nope"), "Main DB / Valleys", "", {}, false},
      {"no branch key among several: label only", valleys, "", "Main DB / Valleys", "", {}, false},
      {"single branch, no branch key",
       "preview-north",
       "",
       "Sample North Network",
       "main",
       {"93f0de41"},
       false},
      {"unknown project", "db|none", key("main"), "", "", {}, false},
      {"both keys empty", "", "", "", "", {}, false},
  };
  const QList<ProjectPreviewData> previews = fixture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const velto::app::HistoryDockContext context =
        branchHistoryContext(previews, profiles(), c.project, c.branch);
    EXPECT_EQ(context.projectLabel, c.label);
    EXPECT_EQ(context.branchLabel, c.title);
    EXPECT_EQ(ids(context), c.commits);
    EXPECT_EQ(context.ancestorsMissing, c.missing);
  }
}

TEST(BranchHistoryContextTest, RowTextsFallBackToTheShortIdAndTipsNameMerges) {
  const QList<ProjectPreviewData> previews = fixture();
  const QString valleys = QStringLiteral("db|valleys");
  const velto::app::HistoryDockContext main =
      branchHistoryContext(previews, profiles(), valleys, previewBranchKey(valleys, "main"));
  ASSERT_EQ(main.commits.size(), 3);
  const velto::app::HistoryDockEntry& root = main.commits[0];
  const velto::app::HistoryDockEntry& blank = main.commits[1];
  const velto::app::HistoryDockEntry& merge = main.commits[2];
  for (const velto::app::HistoryDockEntry& entry : main.commits) {
    EXPECT_EQ(entry.kind, velto::app::HistoryDockEntry::Commit);
    EXPECT_TRUE(entry.parentId.isEmpty() && entry.toolTip.isEmpty());
  }
  // The double space, the line break and the trailing spaces of c3's message are all reduced. A
  // row with a real message needs no provider, since a commit message is not translated.
  EXPECT_EQ(merge.text, "Merge of the side");
  EXPECT_FALSE(merge.textProvider);
  // c3 has two parents, so its tip gets the second line about the merge; c1 has none and shows the
  // identifier alone.
  EXPECT_EQ(merge.rowToolTip(),
            "Immutable revision: c3\nMerge commit: additional parent history is visible in Projects.");
  EXPECT_EQ(root.rowToolTip(), "Immutable revision: c1");
  EXPECT_EQ(root.text, "Root");
  // Any white space other than single spaces between words is simplified, a tab or a
  // non-breaking space included.
  for (const QString& message : {QStringLiteral("Root\tmain"), QString::fromUtf8("Root\u00a0main")}) {
    // Works on a copy, so each message starts from the untouched fixture. Revision index 2 is c1,
    // which comes out as commits[0] because the root is listed first.
    QList<ProjectPreviewData> edited = previews;
    edited[0].revisions[2].message = message;
    EXPECT_EQ(
        branchHistoryContext(edited, profiles(), valleys, previewBranchKey(valleys, "main")).commits[0].text,
        "Root main");
  }
  // A blank message gets the short label: a short id stays whole, a long one keeps 12 characters,
  // a version-7 id its last 12 hexadecimal digits.
  EXPECT_TRUE(blank.text.isEmpty());
  EXPECT_EQ(blank.rowText(), "Commit c2");
  const velto::app::HistoryDockContext uuid =
      branchHistoryContext(previews, profiles(), valleys, previewBranchKey(valleys, "uuid"));
  ASSERT_EQ(uuid.commits.size(), 1);
  EXPECT_EQ(uuid.commits[0].rowText(), "Commit 123456789abc");
  QList<ProjectPreviewData> longIds = previews;
  longIds[1].revisions[0].id = QStringLiteral("c8d102ab-not-a-uuid");
  longIds[1].revisions[0].message.clear();
  // The head has to follow the renamed id; with the old one the walk would find no commit.
  longIds[1].branches[0].headRevisionId = longIds[1].revisions[0].id;
  const velto::app::HistoryDockContext demo = branchHistoryContext(longIds, {}, "preview-north", "");
  ASSERT_EQ(demo.commits.size(), 1);
  // The id is not a UUID, so its first 12 characters are kept: eight hexadecimal digits, the
  // hyphen and "not".
  EXPECT_EQ(demo.commits[0].rowText(), "Commit c8d102ab-not");
}

TEST(BranchHistoryContextTest, TextsAreTranslatedWhenTheDockAsks) {
  const QList<ProjectPreviewData> previews = fixture();
  const QString valleys = QStringLiteral("db|valleys");
  const velto::app::HistoryDockContext main =
      branchHistoryContext(previews, profiles(), valleys, previewBranchKey(valleys, "main"));
  ASSERT_EQ(main.commits.size(), 3);
  // Built in English, asked after the switch: the providers translate at the time of the call.
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  // Both texts are read while German is active and compared after the switch back to English.
  const QString tip = main.commits[2].rowToolTip();
  const QString text = main.commits[1].rowText();
  velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
  // Delivers the language events still queued, so that none is left over for a later test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(tip, QString::fromUtf8("Unveränderliche Revision: c3\nMerge-Commit: weitere Elternverläufe sind "
                                   "unter Projekte sichtbar."));
  // "Commit" is the same word in German, so this text equals the English one; the tip above is
  // what shows the translation.
  EXPECT_EQ(text, "Commit c2");
  EXPECT_EQ(main.commits[2].rowToolTip(),
            "Immutable revision: c3\nMerge commit: additional parent history is visible in Projects.");
}

}  // namespace
}  // namespace velto::app
