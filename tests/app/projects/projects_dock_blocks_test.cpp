// The inspector dock's blocks on their own, offscreen: command rows, overview forms, the action
// stack, the per-kind panels and overviews, the revision editors and the relation lists, with
// live German and Arabic switches through the compiled catalogues.

#include <velto/app/projects/projects_dock_blocks.h>
#include <velto/app/projects/projects_dock_pages.h>
#include <velto/app/projects/revision_editors.h>
#include <velto/app/projects_client/project_preview_data.h>
#include <velto/config/gui_language.h>

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

// Looks a source text up in the "ProjectsWidget" context of the installed catalogues. Without a
// translation Qt returns the source itself, so an expectation built with this alone can't tell a
// translated text from a missing one.
QString ui(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

// The texts of a button row's widgets in order, "|" for the stretch.
QStringList rowTexts(QBoxLayout* row) {
  // A spacer item has no widget, so the cast gives null and the second branch adds "|". Widgets
  // that aren't push buttons leave no entry, so positions in the result need not match layout
  // indexes.
  QStringList texts;
  for (int i = 0; i < row->count(); ++i) {
    QLayoutItem* item = row->itemAt(i);
    if (auto* button = qobject_cast<QPushButton*>(item->widget()))
      texts << button->text();
    else if (item->spacerItem())
      texts << QStringLiteral("|");
  }
  return texts;
}

// The object names of a vertical layout's items in order ("|" for a stretch, "row" for a layout).
QStringList layoutNames(QBoxLayout* layout) {
  // A widget without an object name adds an empty string, which is why the expected orders below
  // contain "" entries.
  QStringList names;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget())
      names << item->widget()->objectName();
    else if (item->spacerItem())
      names << QStringLiteral("|");
    else
      names << QStringLiteral("row");
  }
  return names;
}

QStringList formLabels(QFormLayout* form) {
  // A row without a label adds an empty string, so the result keeps one entry per form row and can
  // be compared by position.
  QStringList labels;
  for (int row = 0; row < form->rowCount(); ++row) {
    auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)
                                            ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                            : nullptr);
    labels << (label ? label->text() : QString());
  }
  return labels;
}

QFormLayout* formOf(ProjectsInspectorOverview& overview) {
  // The cast is unchecked and relies on the form host carrying a QFormLayout.
  return static_cast<QFormLayout*>(overview.formHost->layout());
}

QStringList listTexts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i)
    texts << list->item(i)->text();
  return texts;
}

QStringList listKeys(const QListWidget* list) {
  // A row without a key gives an invalid variant, which reads as an empty string here. To tell "no
  // key" from "empty key", ask the variant's isValid() as the unborn branch check does.
  QStringList keys;
  for (int i = 0; i < list->count(); ++i)
    keys << list->item(i)->data(kRelationKeyRole).toString();
  return keys;
}

// Puts the GUI language back when a test ends, also when a failed ASSERT leaves it early. It
// switches nothing itself. Copying is deleted so that one scope stands for one restore.
class LanguageScope {
public:
  LanguageScope() = default;
  ~LanguageScope() { velto::config::GuiLanguage::instance().restore(); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

TEST(InspectorPanel, CommandsLandLeftOfTheStretchAndTheCreationPairStartsHidden) {
  ProjectsInspectorPanel panel;
  panel.addButton("first", "a", "tip a");
  QPushButton* second = panel.addButton("second", "b", "tip b");
  panel.addButton("third", "c", "tip c");
  // addButton places a command before the stretch, behind those added earlier. The outer "Create"
  // and "Cancel" are the panel's own pair and stay at the two ends.
  EXPECT_EQ(rowTexts(panel.buttonRow), QStringList({"Create", "first", "second", "third", "|", "Cancel"}));
  EXPECT_EQ(second->parent(), &panel);
  EXPECT_EQ(second->objectName(), "b");
  EXPECT_EQ(second->toolTip(), "tip b");
  EXPECT_EQ(second->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(panel.cancelButton->objectName(), "projectsCreationCancel");
  EXPECT_EQ(panel.createButton->objectName(), "projectsCreationConfirm");
  EXPECT_EQ(panel.createButton->toolTip(), "Create the selected object");
  // isVisible() is false for a widget whose window isn't shown. Without this call the two checks
  // on the hidden pair would pass for the wrong reason and the one on "second" would fail.
  panel.show();
  EXPECT_FALSE(panel.cancelButton->isVisible());
  EXPECT_FALSE(panel.createButton->isVisible());
  EXPECT_TRUE(second->isVisible());
}

TEST(InspectorPanel, EachKindsRowReadsInItsOrder) {
  DatabaseInspector database;
  ProjectInspector project;
  BranchInspector branch;
  RevisionInspector revision;
  // The first "Create" and the last "Cancel" are the base panel's pair. The "Cancel" and "Create"
  // between them are the database panel's own discard and save buttons, so texts alone don't
  // identify a button in this row.
  EXPECT_EQ(rowTexts(database.buttonRow), QStringList({"Create", "Cancel", "Create", "|", "Cancel"}));
  EXPECT_EQ(database.discardProfileButton->objectName(), "projectSourceCancelButton");
  EXPECT_EQ(database.saveProfileButton->toolTip(), "Save the new database profile");
  EXPECT_EQ(rowTexts(project.buttonRow), QStringList({"Create", "Delete project…", "|", "Cancel"}));
  EXPECT_EQ(rowTexts(branch.buttonRow),
            QStringList({"Create", "Create branch", "Delete branch…", "|", "Cancel"}));
  EXPECT_EQ(rowTexts(revision.buttonRow), QStringList({"Create", "Create branch", "Commit", "|", "Cancel"}));
  EXPECT_TRUE(revision.createBranchButton->testAttribute(Qt::WA_AlwaysShowToolTips));
  // The identity footer sits below the command row.
  EXPECT_EQ(revision.panelLayout->indexOf(revision.identityFooter), 1);
}

TEST(InspectorOverview, PresentingFillsTheFormWithoutAnEditorSignal) {
  ProjectsInspectorOverview overview("Project");
  EXPECT_EQ(overview.objectName(), "projectsProjectOverviewForm");
  // The spies are attached before the first fill. QLineEdit and QTextEdit emit textChanged for
  // text set by code too, so a count of zero means that present() kept the editors silent while
  // filling them.
  QSignalSpy name(overview.nameEdit, &QLineEdit::textChanged);
  QSignalSpy tags(overview.tagsEdit, &QLineEdit::textChanged);
  QSignalSpy description(overview.descriptionEdit, &QTextEdit::textChanged);
  // An editor blocked by someone else stays blocked afterwards.
  overview.tagsEdit->blockSignals(true);
  // The last two arguments are seen apart by the two calls: false in the fifth place disables the
  // editors, and false in the sixth hides the form host.
  overview.present("Zone A", {"a", "b"}, "Long text", "Identity: x", false, true);
  EXPECT_EQ(overview.nameEdit->text(), "Zone A");
  EXPECT_EQ(overview.tagsEdit->text(), "a, b");
  EXPECT_EQ(overview.descriptionEdit->toPlainText(), "Long text");
  EXPECT_EQ(overview.metadataLabel->text(), "Identity: x");
  EXPECT_FALSE(overview.nameEdit->isEnabled());
  EXPECT_FALSE(overview.descriptionEdit->isEnabled());
  EXPECT_TRUE(overview.tagsEdit->signalsBlocked());
  EXPECT_FALSE(overview.nameEdit->signalsBlocked());
  // While the tags editor is blocked its spy can't hear anything. Unblocking it makes the second
  // call, where the text goes from "a, b" to empty, the one that tests the silence of this editor.
  overview.tagsEdit->blockSignals(false);
  overview.present("Zone B", {}, QString(), QString(), true, false);
  EXPECT_EQ(overview.tagsEdit->text(), "");
  EXPECT_TRUE(overview.tagsEdit->isEnabled());
  // The overview itself is never shown, so isVisible() would be false whatever present() does.
  // isHidden() reports whether the host was hidden explicitly.
  EXPECT_TRUE(overview.formHost->isHidden());
  EXPECT_EQ(name.count() + tags.count() + description.count(), 0);
  // A real edit is still heard.
  overview.nameEdit->setText("typed");
  // Shows that the spy was connected and that present() left the name editor unblocked; otherwise
  // the zero above would prove nothing.
  EXPECT_EQ(name.count(), 1);
}

TEST(InspectorOverview, EachKindLabelsItsNameRowAndKeepsItsLayoutOrder) {
  DatabaseInspectorOverview database;
  ProjectInspectorOverview project;
  BranchInspectorOverview branch;
  RevisionInspectorOverview revision;
  EXPECT_EQ(formLabels(formOf(database)), QStringList({"Name / title", "Tags", "Description"}));
  EXPECT_EQ(formLabels(formOf(project)), QStringList({"Name", "Tags", "Description"}));
  EXPECT_EQ(formLabels(formOf(branch)), QStringList({"Name / title", "Tags", "Description"}));
  // The revision form has four rows where the others have three, so "Description" sits in row 3
  // here and in row 2 elsewhere. Callers that address rows by number depend on this.
  EXPECT_EQ(formLabels(formOf(revision)), QStringList({"Branch", "Tags", "Commit message", "Description"}));
  EXPECT_EQ(project.tagsEdit->placeholderText(), "hydraulics, approved, scenario");
  // The layout order is compared as a whole, stretch included, so a widget that moves to the other
  // side of the stretch fails the test although it still exists.
  EXPECT_EQ(layoutNames(static_cast<QBoxLayout*>(database.layout())),
            QStringList({"projectsPersonalDatabaseBanner", "", "projectsInspectorCreateProject", "|",
                         "projectInspectorMetadata", "inspectorPreviewNote"}));
  EXPECT_EQ(layoutNames(static_cast<QBoxLayout*>(project.layout())),
            QStringList({"", "projectsInspectorOverviewCreateBranch", "inspectorPreviewNote", "|",
                         "projectsInspectorImport", "projectInspectorMetadata"}));
  EXPECT_EQ(
      layoutNames(static_cast<QBoxLayout*>(revision.layout())),
      QStringList({"", "projectInspectorMetadata", "row", "projectsHeadCommitExplanationTitle",
                   "projectsHeadCommitExplanation", "projectsRevisionStatus", "inspectorPreviewNote", "|"}));
  EXPECT_EQ(database.personalBanner->font().weight(), QFont::Bold);
  // Shown first so that the checks on the revision's children report their own state and not that
  // of a window which was never opened.
  revision.show();
  EXPECT_FALSE(revision.metadataLabel->isVisible());
  EXPECT_FALSE(revision.explanationText->isVisible());
  EXPECT_FALSE(database.personalBanner->isVisible());
  // The revision's name field is no row of its form and never shows inside the overview.
  EXPECT_EQ(formOf(revision)->indexOf(revision.nameEdit), -1);
  EXPECT_FALSE(revision.nameEdit->isVisible());
}

TEST(InspectorOverview, SharedObjectNamesAreCarriedByEveryButtonThatNeedsThem) {
  // The host owns the widgets created below, directly or through their parents, and deletes them
  // at the end of the test. It also gives findChildren one root to search from.
  QWidget host;
  new BranchInspector(&host);
  auto* revision = new RevisionInspector(&host);
  new ProjectInspectorRelations(&host);
  new ProjectInspector(&host);
  auto* overview = new RevisionInspectorOverview(&host);
  placeRevisionActions(revision, overview);
  // The three are the branch panel's, the revision's and the project relations' button; the two
  // delete buttons belong to the branch and the project panel. Moving the revision's button into
  // the overview keeps it below the host, so it is counted once. A lookup by these names has to
  // start from a particular parent.
  EXPECT_EQ(host.findChildren<QPushButton*>("projectsInspectorCreateBranch").size(), 3);
  EXPECT_EQ(host.findChildren<QPushButton*>("projectInspectorDeleteButton").size(), 2);
  // The moved commands lead the overview's action row; the panel keeps its hidden pair.
  EXPECT_EQ(overview->actionRow->itemAt(0)->widget(), revision->createBranchButton);
  EXPECT_EQ(overview->actionRow->itemAt(1)->widget(), revision->commitButton);
  // The move changes the parent as well as the place: the overview now owns the commit button,
  // although the revision panel still holds a pointer to it.
  EXPECT_EQ(revision->commitButton->parent(), overview);
  EXPECT_EQ(rowTexts(revision->buttonRow), QStringList({"Create", "|", "Cancel"}));
}

TEST(InspectorActionStack, TakesTheShownPanelsSizeAndTheBaseOneWithoutAPage) {
  ProjectsInspectorActionStack stack;
  QStackedWidget plain;
  // Compared with a plain QStackedWidget and not with fixed numbers, so the expectation follows
  // the style and platform the test runs on.
  EXPECT_EQ(stack.sizeHint(), plain.sizeHint());
  EXPECT_EQ(stack.minimumSizeHint(), plain.minimumSizeHint());
  auto* small = new ProjectInspector;
  auto* tall = new RevisionInspector;
  // Five lines of footer make this panel clearly taller than the other, so that the two size hints
  // can be told apart.
  tall->identityFooter->setText("one\ntwo\nthree\nfour\nfive");
  stack.addWidget(small);
  stack.addWidget(tall);
  stack.setCurrentWidget(small);
  // A plain stacked widget reports the largest hint among its pages, which would be the tall
  // panel's here. The action stack has to give the small one's while the small one is current.
  EXPECT_EQ(stack.sizeHint(), small->sizeHint());
  stack.setCurrentWidget(tall);
  EXPECT_EQ(stack.sizeHint(), tall->sizeHint());
  EXPECT_EQ(stack.minimumSizeHint(), tall->minimumSizeHint());
  // Guards the comparisons above: with equal heights they would pass whichever page the stack had
  // measured.
  EXPECT_GT(tall->sizeHint().height(), small->sizeHint().height());
}

TEST(RevisionEditors, TheBranchEditorShowsTheOverviewsOneNameField) {
  RevisionInspectorOverview overview;
  // The editor takes the overview's field itself, not a copy, and becomes its parent. Both
  // nameEdit members then point at one object, so its text needs no syncing between the two views.
  RevisionInspectorBranch editor(overview.nameEdit);
  EXPECT_EQ(editor.nameEdit, overview.nameEdit);
  EXPECT_EQ(editor.nameEdit->parent(), &editor);
  EXPECT_EQ(editor.objectName(), "projectsRevisionBranchTab");
  QStringList labels;
  for (int row = 0; row < editor.formLayout->rowCount(); ++row)
    labels << static_cast<QLabel*>(editor.formLayout->itemAt(row, QFormLayout::LabelRole)->widget())->text();
  EXPECT_EQ(labels, QStringList({"Branch name", "Tags", "Description"}));
  EXPECT_EQ(editor.deleteButton->text(), "Delete entire branch…");
  // The same field is never visible inside the overview, so this checks that its new home really
  // lays it out and shows it.
  editor.show();
  EXPECT_TRUE(editor.nameEdit->isVisible());
  // Real key events go into the editor's field and the text is read back through the overview's
  // pointer.
  QTest::keyClicks(editor.nameEdit, "main");
  EXPECT_EQ(overview.nameEdit->text(), "main");
}

TEST(RevisionEditors, TheCommitFieldStaysTwoLinesHighThroughFontChanges) {
  TwoLineCommitEditor editor;
  editor.show();
  const int before = editor.height();
  const QFontMetrics metrics(editor.font());
  // The bounds leave room for frame and margins but not for a third full line of text. With a line
  // spacing of 16 and a frame of 1, the height must be at least 32 and below 3 * 16 + 4 + 8 = 60.
  EXPECT_GE(before, 2 * metrics.lineSpacing());
  EXPECT_LT(before, 3 * metrics.lineSpacing() + 4 * editor.frameWidth() + 8);
  // Four lines are more than fit; the field must keep its height and not grow with its content.
  editor.setPlainText("one\ntwo\nthree\nfour");
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.height(), before);
  const QFont original = QApplication::font();
  QFont larger = original;
  // Doubling needs a font sized in points, as pointSizeF() is -1 for one sized in pixels.
  larger.setPointSizeF(original.pointSizeF() * 2);
  QApplication::setFont(larger);
  // Lets events posted by the font change run before the height is read.
  QCoreApplication::processEvents();
  EXPECT_GT(editor.height(), before);
  EXPECT_EQ(editor.height(), editor.twoLineHeight());
  // The application font is shared by the whole test process, so it is put back here. The EXPECT
  // checks above don't leave the function, so this line is reached even when one of them fails.
  QApplication::setFont(original);
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.height(), before);
}

// Texts of the blocks that follow a language switch on their own, with the English source.
struct LiveText {
  const char* what;
  // A function and not a stored string, because the text has to be read from the widget again
  // after each switch.
  std::function<QString()> shown;
  const char* source;
};

TEST(InspectorBlocksLanguage, GermanAndArabicRetranslateEveryTextLive) {
  // Declared before the host, so it is destroyed after it: the widgets are gone by the time the
  // language is restored.
  LanguageScope scope;
  QWidget host;
  auto* database = new DatabaseInspector(&host);
  auto* branch = new BranchInspector(&host);
  auto* databaseOverview = new DatabaseInspectorOverview(&host);
  auto* projectOverview = new ProjectInspectorOverview(&host);
  auto* branchOverview = new BranchInspectorOverview(&host);
  auto* revisionOverview = new RevisionInspectorOverview(&host);
  auto* editor = new RevisionInspectorBranch(revisionOverview->nameEdit, &host);
  auto* databaseRelations = new DatabaseInspectorRelations(&host);
  // Returns a reader for the label in a given form row, for example row 2 of the revision overview
  // for "Commit message". The inner lambda copies the pointer and the row, since the outer call's
  // parameters no longer exist when it runs.
  const auto label = [](ProjectsInspectorOverview* overview, int row) {
    return [overview, row] {
      return static_cast<QLabel*>(formOf(*overview)->itemAt(row, QFormLayout::LabelRole)->widget())->text();
    };
  };
  // Each source must match the catalogue key to the character, including "…" and "♛". A differing
  // source would be looked up in vain and compared in its English form.
  const std::vector<LiveText> texts = {
      {"panel cancel", [&] { return database->cancelButton->text(); }, "Cancel"},
      {"panel create tip", [&] { return database->createButton->toolTip(); }, "Create the selected object"},
      {"discard tip", [&] { return database->discardProfileButton->toolTip(); },
       "Discard this unsaved database"},
      {"save tip", [&] { return database->saveProfileButton->toolTip(); }, "Save the new database profile"},
      {"branch create", [&] { return branch->createBranchButton->text(); }, "Create branch"},
      {"branch delete", [&] { return branch->deleteBranchButton->text(); }, "Delete branch…"},
      {"branch delete tip", [&] { return branch->deleteBranchButton->toolTip(); },
       "Delete the selected branch and its unshared branch history"},
      {"database name row", label(databaseOverview, 0), "Name / title"},
      {"banner", [&] { return databaseOverview->personalBanner->text(); }, "♛ Personal working database"},
      {"create project", [&] { return databaseOverview->createProjectButton->text(); }, "Create project"},
      {"project name row", label(projectOverview, 0), "Name"},
      {"project tags placeholder", [&] { return projectOverview->tagsEdit->placeholderText(); },
       "hydraulics, approved, scenario"},
      {"import", [&] { return projectOverview->importButton->text(); }, "Import network…"},
      {"overview create branch tip", [&] { return projectOverview->createBranchButton->toolTip(); },
       "Create a named unborn branch in this project"},
      {"branch description row", label(branchOverview, 2), "Description"},
      {"revision message row", label(revisionOverview, 2), "Commit message"},
      {"explanation title", [&] { return revisionOverview->explanationTitle->text(); },
       "Why commit a revision?"},
      {"editor delete", [&] { return editor->deleteButton->text(); }, "Delete entire branch…"},
      {"relations create project tip", [&] { return databaseRelations->createProjectButton->toolTip(); },
       "Create a project in this database"},
  };
  // English comes last, so the way back from a right-to-left language is tested as well as the way
  // there.
  for (const char* code : {"de", "ar", "en"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QString::fromLatin1(code)));
    // Language change events reach the widgets through the event queue. Without this the texts
    // could be read before the widgets had refreshed them.
    QCoreApplication::processEvents();
    for (const LiveText& text : texts) {
      SCOPED_TRACE(text.what);
      EXPECT_EQ(text.shown(), ui(text.source));
      // Every listed text reads differently in Arabic, so an unrefreshed one shows up there.
      if (std::string(code) == "ar") {
        EXPECT_NE(text.shown(), QString::fromUtf8(text.source));
      }
    }
    // The host has no direction of its own and takes the application's, so it must turn for Arabic
    // and turn back for English.
    EXPECT_EQ(host.layoutDirection(), std::string(code) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
  }
}

// A project whose revisions form a merge over a shared ancestor, listed out of walk order.
ProjectPreviewData mergeProject() {
  // The tests address this data by index: revisions 0, 3 and 4 are "root", "left" and "merge", and
  // branches 0 and 2 are "main" and the unborn "new". Changing the order here changes what they
  // check.
  ProjectPreviewData project;
  project.key = "src|p";
  const auto revision = [](const char* id, QStringList parents) {
    ProjectPreviewRevision r;
    r.id = QString::fromLatin1(id);
    r.parents = std::move(parents);
    return r;
  };
  // root <- left, root <- right, merge(left, right); "stray" is reached from no head.
  project.revisions = {revision("root", {}), revision("stray", {"root"}), revision("right", {"root"}),
                       revision("left", {"root"}), revision("merge", {"left", "right"})};
  ProjectPreviewBranch main;
  main.key = "src|p:main";
  main.name = "main";
  main.headRevisionId = "merge";
  // Shares its head with "main", so that one revision heads two branches.
  ProjectPreviewBranch side;
  side.key = "src|p:side";
  side.name = "side";
  side.headRevisionId = "merge";
  // No head revision is set; the empty id is what marks the branch as unborn.
  ProjectPreviewBranch unborn;
  unborn.key = "src|p:new";
  unborn.name = "new";
  project.branches = {main, side, unborn};
  return project;
}

TEST(InspectorRelations, ABranchListsItsHistoryOnceInRevisionOrder) {
  const ProjectPreviewData project = mergeProject();
  BranchInspectorRelations relations;
  EXPECT_EQ(relations.relationList->objectName(), "projectsBranchRelationsList");
  // From "merge" the parents lead to "left" and "right" and from both to "root". "stray" is not an
  // ancestor of the head, so it must not appear even though it belongs to the project.
  relations.populate(&project, &project.branches[0]);
  // The shared ancestor once; the order of the project's revisions, not the walk's.
  EXPECT_EQ(listKeys(relations.relationList), QStringList({"r:root", "r:right", "r:left", "r:merge"}));
  EXPECT_EQ(listTexts(relations.relationList), QStringList({"root", "right", "left", "merge  ·  HEAD"}));

  // A parent cycle ends, each revision listed once.
  ProjectPreviewData cyclic = project;
  // Closes the loop merge, left, root, merge. A walk that didn't remember visited revisions would
  // never end here.
  cyclic.revisions[0].parents = {"merge"};
  relations.populate(&cyclic, &cyclic.branches[0]);
  EXPECT_EQ(relations.relationList->count(), 4);

  // A head outside the loaded revisions lists nothing; a missing record clears the list.
  ProjectPreviewBranch unloaded = project.branches[0];
  unloaded.headRevisionId = "elsewhere";
  relations.populate(&project, &unloaded);
  EXPECT_EQ(relations.relationList->count(), 0);
  // Fills the list again first, so the zero after the next call shows that it was cleared and not
  // merely empty already.
  relations.populate(&project, &project.branches[0]);
  relations.populate(nullptr, &project.branches[0]);
  EXPECT_EQ(relations.relationList->count(), 0);

  // An unborn branch shows one inert row that carries no key.
  relations.populate(&project, &project.branches[2]);
  // An ASSERT, because item(0) is null on an empty list and is dereferenced below.
  ASSERT_EQ(relations.relationList->count(), 1);
  QListWidgetItem* row = relations.relationList->item(0);
  EXPECT_EQ(row->text(), "No commits yet");
  EXPECT_FALSE(row->flags() & Qt::ItemIsEnabled);
  EXPECT_FALSE(row->flags() & Qt::ItemIsSelectable);
  EXPECT_FALSE(row->data(kRelationKeyRole).isValid());
}

TEST(InspectorRelations, ARevisionListsParentsThenTheBranchesItHeads) {
  const ProjectPreviewData project = mergeProject();
  RevisionInspectorRelations relations;
  // The parents follow the revision's own parent order, "left" before "right", although the
  // project lists "right" first. The branches follow in the project's branch order.
  relations.populate(&project, &project.revisions[4]);
  EXPECT_EQ(listKeys(relations.relationList),
            QStringList({"r:left", "r:right", "b:src|p:main", "b:src|p:side"}));
  EXPECT_EQ(listTexts(relations.relationList),
            QStringList({"Parent · left", "Parent · right", "main · HEAD", "side · HEAD"}));
  // A root that heads nothing lists nothing; without a project only the parents.
  relations.populate(&project, &project.revisions[0]);
  EXPECT_EQ(relations.relationList->count(), 0);
  // "left" still names its parent "root", because parent ids come from the revision itself.
  // Finding the branches it heads takes a project, so none are listed.
  relations.populate(nullptr, &project.revisions[3]);
  EXPECT_EQ(listKeys(relations.relationList), QStringList({"r:root"}));
  // An empty revision id matches only unborn heads.
  ProjectPreviewRevision blank;
  relations.populate(&project, &blank);
  EXPECT_EQ(listKeys(relations.relationList), QStringList({"b:src|p:new"}));
}

TEST(InspectorRelations, ProjectAndDatabaseRowsNameTheirTargets) {
  ProjectPreviewData project = mergeProject();
  // The row shows the last twelve characters of a head id, here "2c3d4e5f6a7b". A shorter id such
  // as "merge" appears whole.
  const QString uuid = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b";
  project.branches[0].headRevisionId = uuid;
  project.sourceKey = "src";
  ProjectPreviewData other;
  other.key = "elsewhere|q";
  other.sourceKey = "elsewhere";
  other.name = "Other";
  project.name = "Zone A";
  ProjectInspectorRelations projectRelations;
  projectRelations.populate(&project);
  EXPECT_EQ(listTexts(projectRelations.relationList),
            QStringList({"main  ·  HEAD 2c3d4e5f6a7b", "side  ·  HEAD merge", "new  ·  No commits yet"}));
  EXPECT_EQ(listKeys(projectRelations.relationList),
            QStringList({"b:src|p:main", "b:src|p:side", "b:src|p:new"}));
  projectRelations.populate(nullptr);
  EXPECT_EQ(projectRelations.relationList->count(), 0);
  DatabaseInspectorRelations databaseRelations;
  // Projects are picked by source key: "other" is passed twice, before and after the matching one,
  // and must be left out both times. The row's text is the project's name while its key is "p:"
  // plus the project's key.
  databaseRelations.populate({other, project, other}, "src");
  EXPECT_EQ(listKeys(databaseRelations.relationList), QStringList({"p:src|p"}));
  EXPECT_EQ(listTexts(databaseRelations.relationList), QStringList({"Zone A"}));
}

TEST(InspectorRelations, RowsRebuildFromTheirRoleDataAloneAfterASwitch) {
  LanguageScope scope;
  const ProjectPreviewData project = mergeProject();
  ProjectInspectorRelations projectRelations;
  BranchInspectorRelations branchRelations;
  RevisionInspectorRelations revisionRelations;
  BranchInspectorRelations unbornRelations;
  // The rows have to exist before the switch. Filled afterwards they would be in German from the
  // start and refreshLanguage() would have nothing to prove.
  projectRelations.populate(&project);
  branchRelations.populate(&project, &project.branches[0]);
  revisionRelations.populate(&project, &project.revisions[4]);
  unbornRelations.populate(&project, &project.branches[2]);
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate("de"));
  QCoreApplication::processEvents();
  // The records are gone; the rows still know enough to speak German.
  projectRelations.refreshLanguage();
  branchRelations.refreshLanguage();
  revisionRelations.refreshLanguage();
  unbornRelations.refreshLanguage();
  EXPECT_EQ(projectRelations.relationList->item(2)->text(), ui("%1  ·  No commits yet").arg("new"));
  // Makes sure the German catalogue really translates this pattern; if it didn't, the comparison
  // above would also pass for a row left in English.
  EXPECT_NE(ui("%1  ·  No commits yet"), QString("%1  ·  No commits yet"));
  EXPECT_EQ(branchRelations.relationList->item(3)->text(), ui("%1  ·  HEAD").arg("merge"));
  // A revision that isn't the head is shown by its id alone, with no words to translate, so a
  // refresh must leave it unchanged.
  EXPECT_EQ(branchRelations.relationList->item(0)->text(), "root");
  EXPECT_EQ(revisionRelations.relationList->item(0)->text(), ui("Parent · %1").arg("left"));
  EXPECT_NE(ui("Parent · %1"), QString("Parent · %1"));
  EXPECT_EQ(unbornRelations.relationList->item(0)->text(), ui("No commits yet"));
  EXPECT_EQ(projectRelations.createBranchButton->text(), ui("Create branch"));
}

}  // namespace
}  // namespace velto::app
