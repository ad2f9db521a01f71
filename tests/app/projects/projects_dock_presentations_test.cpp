// The inspector's presentations of each kind of object as one table of the cases that decide
// their texts, in English, and the same builders after a switch to German.

#include <velto/app/projects_client/projects_dock_presentations.h>
#include <velto/config/gui_language.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace velto::app {
namespace {

namespace P = ProjectsInspectorPresentations;

// The six ids differ only in their last digit, 0 to 5, so a builder that prints the wrong one
// fails an exact text comparison. The third group starts with 7, the UUID version digit, which
// lets kHead count as a UUIDv7 revision identity.
const QString kRepo = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70";
const QString kProject = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a71";
const QString kMain = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a72";
const QString kSide = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a73";
const QString kHead = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a74";
const QString kRoot = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a75";
// Sixty-four lower-case hex digits have the shape of a SHA-256 digest. As a branch head this value
// is expected to read "Legacy SHA-256", while its upper-case form reads "Unknown identity".
const QString kSha = QString(64, QLatin1Char('a'));

// Just the three arguments vary between profiles; the display fields are fixed, so any difference
// in the expected texts comes from type, pending state or repository id.
ProjectServerProfile profile(const QString& type, bool pending, const QString& repositoryId) {
  ProjectServerProfile p;
  p.name = "Office";
  // The type is matched with regard to case: "local" gives "Local Database: Office", but "Local"
  // gives "Remote Database: Office".
  p.connectionType = type;
  // Pending takes precedence over the identity check: with "tmp-1" stored and kHead observed, the
  // text shows the temporary id and no mismatch line.
  p.pending = pending;
  p.repositoryId = repositoryId;
  p.description = "Main office";
  p.tags = {"a"};
  return p;
}

// The order of branches and revisions matters, because the tests pick them by index: branches 0,
// 1, 2 are main, side, stray and revisions 0, 1 are root, head. The tests also pass pointers into
// the returned project, so it must outlive the calls.
ProjectPreviewData databaseProject() {
  ProjectPreviewData project;
  project.key = "src|" + kProject;
  project.projectId = kProject;
  project.repositoryId = kRepo;
  project.fromDatabase = true;
  project.name = "Zone A";
  ProjectPreviewBranch main;
  // A database branch key is the project key, a colon and the branch id. The expected text prints
  // just the part after that prefix, so for main it shows the id ending in 72.
  main.key = project.key + ":" + kMain;
  main.name = "main";
  main.headRevisionId = kHead;
  main.tags = {"t1", "t2"};
  ProjectPreviewBranch side;
  side.key = project.key + ":" + kSide;
  side.name = "side";
  // This is the bare branch id, not the full key. The expected text still says "Created from
  // branch: main", so the origin has to be found by the id part of main's key.
  side.originBranchId = kMain;
  side.forkRevisionId = kRoot;
  // No revision in this project has kSha as its id, so the branch text has to classify the head
  // from the string alone.
  side.headRevisionId = kSha;
  ProjectPreviewBranch stray;
  stray.key = "elsewhere:x";  // lacks the project prefix
  stray.name = "stray";
  stray.headRevisionId = kSha.toUpper();
  // No branch matches this id, so the expected text falls back to the raw value: "Created from
  // branch: gone". The fork revision stays unset, and its line is then absent.
  stray.originBranchId = "gone";
  project.branches = {main, side, stray};
  ProjectPreviewRevision root;
  root.id = kRoot;
  // Root has no message, so its label stands in for one. It also has no parents and no record
  // hash, which gives "Parents: (root)" and no canonical hash line.
  root.label = "Revision 2c3d4e5f6a75";
  ProjectPreviewRevision head;
  head.id = kHead;
  head.parents = {kRoot};
  head.message = "Pipes resized";
  head.recordHash = kSha;
  project.revisions = {root, head};
  return project;
}

// The counterpart of the database project: fromDatabase is left unset and keys are plain ids
// without a project prefix. Neither branch has a head revision, which is what produces "No commits
// yet".
ProjectPreviewData previewProject() {
  ProjectPreviewData project;
  project.key = "p-123";
  project.name = "Demo";
  // The expected source line shows the file name alone, "Net1.inp", without the resource path.
  project.exampleSource = ":/examples/Net1.inp";
  ProjectPreviewBranch main;
  main.key = "b-1";
  main.name = "main";
  ProjectPreviewBranch side;
  side.key = "b-2";
  side.name = "side";
  // Here the origin equals main's whole key, whereas in a database project it equals just the id
  // part; both forms must resolve to the name "main".
  side.originBranchId = "b-1";
  project.branches = {main, side};
  ProjectPreviewRevision revision;
  revision.id = "r1";
  revision.branchName = "main";
  // Neither parent exists in the project. They are printed as given, joined as "r0, rx", so a
  // missing parent record must not drop its id.
  revision.parents = {"r0", "rx"};
  revision.author = "Ada";
  revision.createdAt = "2024-01-02";
  revision.message = "First";
  project.revisions = {revision};
  return project;
}

// One row of the table. The builder call is stored rather than run at once, so it executes inside
// the loop, under the trace that names the row.
struct Case {
  const char* what;
  std::function<ProjectsInspectorPresentation()> build;
  const char* title;
  const char* identity;
  bool editable;
  // Rows that leave this out still assert something: their summary must be empty.
  const char* summary = "";
};

// The lambdas capture the records by reference and pass pointers into them, so the records are
// declared before the table and stay alive until the loop ends. Branch lookups search a list of
// both projects with the preview first, so a database key must get past a project that does not
// hold it.
TEST(InspectorPresentations, EachKindsTextsFollowItsRecords) {
  const ProjectPreviewData db = databaseProject();
  const ProjectPreviewData demo = previewProject();
  const QList<ProjectPreviewData> all = {demo, db};
  const ProjectServerProfile local = profile("local", false, kRepo);
  const ProjectServerProfile upper = profile("Local", false, kRepo);
  const ProjectServerProfile pending = profile("remote", true, "tmp-1");
  const ProjectServerProfile demoSource = profile("remote", false, "preview-local");
  const std::string headOf = "Project UUIDv7: " + kProject.toStdString();
  const std::vector<Case> cases = {
      {"new database", [] { return P::newDatabase(); }, "New database", "", true,
       "Configure a data source. Nothing is saved until you select Create."},
      {"no profile", [] { return P::database(nullptr, "x"); }, "Inspector", "", true},
      {"local, observed differs", [&] { return P::database(&local, kHead); }, "Local Database: Office",
       "ZOFTA repository UUIDv7: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70\nIdentity mismatch: "
       "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a74",
       true},
      {"type differs in case only", [&] { return P::database(&upper, kRepo); }, "Remote Database: Office",
       "ZOFTA repository UUIDv7: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70", true},
      {"pending never mismatches", [&] { return P::database(&pending, kHead); }, "Remote Database: Office",
       "Identity: pending verification (temporary ID: tmp-1)", true},
      {"demonstration source", [&] { return P::database(&demoSource, QString()); }, "Remote Database: Office",
       "In-memory demonstration source (no ZOFTA repository)", true},
      {"no project", [] { return P::project(nullptr); }, "Inspector", "", true},
      {"database project", [&] { return P::project(&db); }, "Project",
       "ZOFTA project UUIDv7: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a71\nRepository UUIDv7: "
       "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70",
       true},
      {"example preview", [&] { return P::project(&demo); }, "Project",
       "Preview project ID: p-123\nSource: bundled example (Net1.inp)\nNetwork data is NOT stored on this "
       "server; "
       "this is only a GUI preview.",
       true},
      {"branch with a UUIDv7 head", [&] { return P::branch(all, db.branches[0].key); }, "Branch",
       "Head revision: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a74\nBranch: main\nRevision identity: UUIDv7\nBranch "
       "UUIDv7: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a72",
       true},
      {"branch from a branch, legacy head", [&] { return P::branch(all, db.branches[1].key); }, "Branch",
       "Head revision: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\nBranch: "
       "side\nRevision "
       "identity: Legacy SHA-256\nCreated from branch: main\nOriginal fork revision UUIDv7: "
       "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a75\nBranch UUIDv7: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a73",
       true},
      {"upper-case hex head, unknown origin", [&] { return P::branch(all, "elsewhere:x"); }, "Branch",
       "Head revision: AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\nBranch: "
       "stray\nRevision "
       "identity: Unknown identity\nCreated from branch: gone",
       true},
      {"unborn preview branch from a branch", [&] { return P::branch(all, "b-2"); }, "Branch",
       "No commits yet\nBranch: side\nCreated from branch: main", true},
      {"unknown branch key", [&] { return P::branch(all, "nothing"); }, "Inspector", "", true},
      {"null HEAD", [] { return P::head(nullptr, nullptr); }, "Inspector", "", true},
      {"database HEAD", [&] { return P::head(&db.branches[1], &db); }, "HEAD",
       "Project UUIDv7: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a71\nBranch UUIDv7: "
       "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a73\nOriginal fork revision: "
       "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a75\nBase "
       "revision: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       false, "Writable HEAD · Branch: side"},
      {"HEAD key without the project prefix", [&] { return P::head(&db.branches[2], &db); }, "HEAD",
       "Project UUIDv7: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a71\nBranch ID: elsewhere:x\nBase revision: "
       "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
       false, "Writable HEAD · Branch: stray"},
      {"HEAD without a project", [&] { return P::head(&demo.branches[0], nullptr); }, "HEAD",
       "\nNo commits yet", false, "Writable HEAD · Branch: main"},
      {"null revision", [] { return P::revision(nullptr, nullptr, nullptr); }, "Inspector", "", true},
      {"database root through a branch", [&] { return P::revision(&db.revisions[0], &db, &db.branches[0]); },
       "Revision",
       "Project UUIDv7: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a71\nBranch UUIDv7: "
       "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a72\nRevision UUIDv7: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a75\nHEAD "
       "of: "
       "(none)\nParents: (root)",
       true, "Immutable revision · commit message is a mutable display annotation"},
      {"database head revision", [&] { return P::revision(&db.revisions[1], &db, nullptr); }, "Revision",
       "Project UUIDv7: 0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a71\nRevision UUIDv7: "
       "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a74\nHEAD of: main\nParents: "
       "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a75\nCanonical "
       "record SHA-256: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       true, "Immutable revision · commit message is a mutable display annotation"},
      {"preview revision", [&] { return P::revision(&demo.revisions[0], &demo, nullptr); }, "Revision",
       "Revision: r1\nBranch: main\nParents: r0, rx\nAuthor: Ada\nCreated: 2024-01-02", true,
       "Immutable revision · commit message is a mutable display annotation"},
  };
  for (const Case& c : cases) {
    // Adds the row's name to any failure below. The EXPECT checks do not stop the loop, so one
    // broken row does not hide the others.
    SCOPED_TRACE(c.what);
    const ProjectsInspectorPresentation shown = c.build();
    EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
    // The whole multi-line text is compared, so line order and absent optional lines count too.
    // Side yields six lines, including its fork revision and branch UUID; stray yields four, since
    // it has no fork revision and its key lacks the project prefix.
    EXPECT_EQ(shown.identity, QString::fromUtf8(c.identity));
    // False is expected just for the three rows that show an actual HEAD; the "Inspector" fallback
    // for a null or unknown record expects true.
    EXPECT_EQ(shown.editable, c.editable);
    // The conversion from UTF-8 matters here because the HEAD and revision summaries contain a
    // middle dot, which is not ASCII.
    EXPECT_EQ(shown.summary, QString::fromUtf8(c.summary));
  }
}

TEST(InspectorPresentations, FormValuesAndMessagesComeFromTheRightRecord) {
  const ProjectPreviewData db = databaseProject();
  // Through a branch the form shows the branch; without one the revision's own branch name.
  const ProjectsInspectorPresentation through = P::revision(&db.revisions[1], &db, &db.branches[0]);
  EXPECT_EQ(through.name, "main");
  // The tags are those of main, since the revision was reached through that branch, while the
  // message checked next still belongs to the revision.
  EXPECT_EQ(through.tags, QStringList({"t1", "t2"}));
  EXPECT_EQ(through.message, "Pipes resized");
  // An empty message shows the record's summary text.
  const ProjectsInspectorPresentation root = P::revision(&db.revisions[0], &db, nullptr);
  EXPECT_EQ(root.message, "Revision 2c3d4e5f6a75");
  // The database revisions carry no branch name, so without a branch the form's name stays empty,
  // even though root belongs to a project with named branches.
  EXPECT_EQ(root.name, "");
  const ProjectServerProfile office = profile("remote", false, kRepo);
  const ProjectsInspectorPresentation database = P::database(&office, kRepo);
  EXPECT_EQ(database.description, "Main office");
  EXPECT_EQ(database.tags, QStringList({"a"}));
  // The same identity observed adds no mismatch line.
  EXPECT_EQ(database.identity, "ZOFTA repository UUIDv7: " + kRepo);
}

TEST(InspectorPresentations, BuildersSpeakTheLanguageActiveWhenCalled) {
  const ProjectPreviewData db = databaseProject();
  // The language is shared by the whole process. ASSERT ends the test here if German cannot be
  // activated, before any text is built in the wrong language.
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate("de"));
  const ProjectsInspectorPresentation head = P::head(&db.branches[0], &db);
  const ProjectsInspectorPresentation revision = P::revision(&db.revisions[0], &db, nullptr);
  const ProjectsInspectorPresentation none = P::project(nullptr);
  const ProjectsInspectorPresentation fresh = P::newDatabase();
  // Restored before the checks, so later tests see the earlier language. The German texts are
  // already stored in the presentations and do not change with it.
  velto::config::GuiLanguage::instance().restore();
  EXPECT_EQ(head.summary, QString::fromUtf8("Beschreibbarer HEAD · Zweig: main"));
  EXPECT_EQ(head.identity,
            "Projekt-UUIDv7: " + kProject + "\nZweig-UUIDv7: " + kMain + "\nBasisrevision: " + kHead);
  EXPECT_EQ(revision.identity, "Projekt-UUIDv7: " + kProject + "\nRevisions-UUIDv7: " + kRoot +
                                   "\nHEAD von: (keiner)\nEltern: (Wurzel)");
  EXPECT_EQ(none.title, "Inspektor");
  EXPECT_EQ(fresh.title, "Neue Datenbank");
  // Built after the restore, the same call gives English again, which shows that texts are not
  // kept from the German call.
  EXPECT_EQ(P::newDatabase().title, "New database");
}

// Records a damaged or hostile catalogue could hold: the builders keep what they are given and
// never read past the records (run under the sanitizers).
TEST(InspectorPresentations, OddRecordsAreShownAsTheyAreWithoutFailing) {
  const QString longText(10000, QLatin1Char('x'));
  ProjectPreviewData huge = databaseProject();
  huge.name = longText;
  huge.branches[0].name = longText;
  // Makes 200 tags of 10000 characters each, about two million characters if joined, to show that
  // neither the count nor the length is cut.
  huge.branches[0].tags = QStringList(200, longText);
  huge.revisions[1].message = longText;
  ProjectPreviewData empty;
  ProjectPreviewBranch unnamed;
  // This branch has an empty key as well as an empty name, so the lookup with an empty key below
  // has a record it could match.
  empty.branches = {unnamed};
  ProjectPreviewRevision orphan;
  // The revision's id is unset, so both parents are empty strings, and the second makes the
  // revision its own parent.
  orphan.parents = {QString(), orphan.id};
  // The list holds copies, so changes to the two projects must be made before this line to reach
  // the branch lookups.
  const QList<ProjectPreviewData> projects{huge, empty};

  EXPECT_EQ(P::project(&huge).name, longText);
  const ProjectsInspectorPresentation branch = P::branch(projects, huge.branches[0].key);
  EXPECT_EQ(branch.name, longText);
  EXPECT_EQ(branch.tags.size(), 200);
  EXPECT_EQ(P::head(&huge.branches[0], &huge).tags.size(), 200);
  EXPECT_EQ(P::revision(&huge.revisions[1], &huge, &huge.branches[0]).message, longText);

  // Unlike the main table, these rows carry no expected text; they require just that the call
  // returns with a title.
  struct Odd {
    const char* what;
    std::function<ProjectsInspectorPresentation()> build;
  };
  const Odd odd[] = {
      {"no project", [] { return P::project(nullptr); }},
      {"empty project", [&] { return P::project(&empty); }},
      {"empty branch key", [&] { return P::branch(projects, QString()); }},
      {"unknown branch key", [&] { return P::branch(projects, "nowhere:x"); }},
      {"unnamed branch of an empty project", [&] { return P::head(&empty.branches[0], &empty); }},
      {"no branch", [&] { return P::head(nullptr, &huge); }},
      {"orphan revision", [&] { return P::revision(&orphan, &empty, nullptr); }},
      {"no revision", [&] { return P::revision(nullptr, nullptr, nullptr); }},
      {"no profile", [] { return P::database(nullptr, QString()); }},
  };
  for (const Odd& c : odd) {
    SCOPED_TRACE(c.what);
    const ProjectsInspectorPresentation shown = c.build();
    // A title is required even for null records and unmatched keys, so the panel has a heading
    // whatever it is given.
    EXPECT_FALSE(shown.title.isEmpty());
  }
  // Neither an empty string nor 10000 times "x" has the form of a UUIDv7 or a SHA-256 digest, so
  // both must end in the fallback kind.
  EXPECT_EQ(P::revisionIdentityKind(QString()), "Unknown identity");
  EXPECT_EQ(P::revisionIdentityKind(longText), "Unknown identity");
}

}  // namespace
}  // namespace velto::app
