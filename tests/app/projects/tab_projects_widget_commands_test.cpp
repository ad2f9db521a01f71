// Commit and discard of a HEAD's draft through the Projects page, and a user's whole path through
// its network commands, offscreen, on the real embedded
// personal database reached through the fault proxy: the boxes the page shows (answered through
// its message seam), the typed message it keeps or drops, and what it reloads.

#include "head_page_fixture.h"
#include "scripted_http_server.h"

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects/project_command_state.h>
#include <velto/app/projects/revision_network_overview.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_preview_data.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/project_source_writer.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace velto::app::test {
namespace {

using velto::test::FaultRule;

const std::string kCommits = "/zofta/v1/local-commits";

TEST_F(HeadPageTest, ALostCommitKeepsTheMessageAndTheNextClickRecoversOneRevision) {
  openPage("page commit lost", 1);
  page->setCommitMessageDraft(branchKey, "Valves renewed");
  proxy.setRules({FaultRule::dropReply("POST", kCommits), FaultRule::dropReply("GET", kCommits)});
  const auto catalogueReads = [&] { return proxy.seenCount("GET", "/zofta/v1/projects"); };
  int reads = catalogueReads();
  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Commit not confirmed"});
  EXPECT_EQ(page->commitMessageDraft(branchKey), "Valves renewed");
  EXPECT_EQ(recorded(), "pending");
  // The revision may exist although its reply was lost: the catalogue is read again.
  waitUntil([&] { return catalogueReads() > reads; });

  // Still unreachable: the outcome stays open, warned about and kept; the catalogue is read again.
  reads = catalogueReads();
  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Commit recovery"});
  EXPECT_EQ(recorded(), "pending");
  waitUntil([&] { return catalogueReads() > reads; });

  proxy.setRules({});
  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Commit recovered"});
  EXPECT_EQ(revisions(), 1);
  EXPECT_TRUE(recorded().isEmpty());
}

TEST_F(HeadPageTest, ARejectedCommitIsWarnedAboutAndClearedSoThatTheNextClickCommits) {
  openPage("page commit rejected", 1);
  page->setCommitMessageDraft(branchKey, "Zone split");
  const std::string conflict = R"({"error":{"code":"conflict","message":"base moved"}})";
  const std::string missing = R"({"error":{"code":"not_found","message":"no such operation"}})";
  proxy.setRules(
      {FaultRule::answer("POST", kCommits, 409, conflict), FaultRule::answer("GET", kCommits, 404, missing)});
  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Commit not confirmed"});
  ASSERT_EQ(recorded(), "rejected");

  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Commit recovery"});
  EXPECT_TRUE(recorded().isEmpty());
  EXPECT_EQ(page->commitMessageDraft(branchKey), "Zone split");

  proxy.setRules({});
  const int catalogueReads = proxy.seenCount("GET", "/zofta/v1/projects");
  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Committed"});
  EXPECT_TRUE(page->commitMessageDraft(branchKey).isEmpty());
  EXPECT_GT(proxy.seenCount("GET", "/zofta/v1/projects"), catalogueReads);  // the same source reloaded
  EXPECT_EQ(revisions(), 1);
}

TEST_F(HeadPageTest, ACommitEndingAfterASourceSwitchReloadsNothing) {
  openPage("page commit switched", 1);
  page->setCommitMessageDraft(branchKey, "Switched");
  const QString personalKey = page->currentDatabase();
  const QString builtin = [&] {
    for (const ProjectServerProfile& profile : page->serverProfiles())
      if (profile.repositoryId != personalKey)
        return profile.repositoryId;
    return QString();
  }();
  ASSERT_FALSE(builtin.isEmpty());
  waitUntil([&] { return page->isSourceReady(personalKey); });
  const int catalogueReads = proxy.seenCount("GET", "/zofta/v1/projects");
  shown.clear();
  const int before = clients();
  page->commitSelectedHead();  // its first request is not answered before the switch
  page->select(ProjectsWidget::Database, builtin);
  ASSERT_EQ(page->currentDatabase(), builtin);
  waitUntil([&] { return !shown.isEmpty(); });
  EXPECT_TRUE(clientsGone(before));
  EXPECT_EQ(shown, QStringList{"Committed"});
  QCoreApplication::processEvents();
  EXPECT_EQ(proxy.seenCount("GET", "/zofta/v1/projects"), catalogueReads);
}

TEST_F(HeadPageTest, DiscardRefusesNoneAndTwoDraftsAndThrowsAwayOne) {
  openPage("page discard", 0);
  EXPECT_EQ(run(&ProjectsWidget::discardInspectedHead, 2),
            (QStringList{"Delete HEAD working changes", "HEAD is clean"}));
  EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/working-copies/"), 0);  // no lease asked for

  // Another branch's draft does not count.
  const QString other = unbornBranch(client, "page discard other");
  release(leasedDraft(client, other));
  release(leasedDraft(client, branchId));
  release(leasedDraft(client, branchId));
  EXPECT_EQ(run(&ProjectsWidget::discardInspectedHead, 2),
            (QStringList{"Delete HEAD working changes", "Multiple working copies"}));
  EXPECT_EQ(draftCount(), 2);
}

// A successful discard reads the HEAD's database again; a discard that ends before it does not.
TEST_F(HeadPageTest, OnlyADiscardThatRanReloadsTheCatalogue) {
  openPage(uniqueName("page discard reload"), 1);
  waitUntil([&] { return page->isSourceReady(database.target.profile.repositoryId); });
  const auto reads = [&] { return proxy.seenCount("GET", "/zofta/v1/projects"); };
  const int before = reads();
  EXPECT_EQ(run(&ProjectsWidget::discardInspectedHead, 1), QStringList{"Delete HEAD working changes"});
  EXPECT_EQ(draftCount(), 0);
  waitUntil([&] { return reads() > before; });
  waitUntil([&] { return page->isSourceReady(database.target.profile.repositoryId); });

  selectHead(branchKey);
  const int clean = reads();
  EXPECT_EQ(run(&ProjectsWidget::discardInspectedHead, 2),
            (QStringList{"Delete HEAD working changes", "HEAD is clean"}));
  QTest::qWait(50);  // a reload would have sent its first read by now
  EXPECT_EQ(reads(), clean);
}

// Commit and discard refused on the page before they start: each shows its one box, or none, no
// client is made, nothing is posted to the personal database and the branch's draft stays.
TEST_F(HeadPageTest, PageRefusalsShowTheirBoxAndSendNothing) {
  openPage(uniqueName("page refusals"), 1, ProjectsTimings{.autosaveMs = 3600000});
  const QString headName = branchName();
  auto* tags = page->findChild<QLineEdit*>(QStringLiteral("projectInspectorTags"));
  ASSERT_NE(tags, nullptr);
  const auto storeWithPersonal = [&](bool personal) {
    QList<ProjectServerProfile> stored = loadProjectServerProfiles();
    for (ProjectServerProfile& profile : stored)
      if (profile.repositoryId == database.target.profile.repositoryId)
        profile.personal = personal;
    ASSERT_TRUE(saveProjectServerProfiles(stored));
  };
  const QString demoHead = [&] {
    for (const ProjectPreviewData& project : page->projectPreviews())
      if (!project.fromDatabase && !project.branches.isEmpty())
        return project.branches.first().key;
    return QString();
  }();
  ASSERT_FALSE(demoHead.isEmpty());
  const QString discardText =
      QStringLiteral(
          "Discard the saved private working copy of branch '%1', including its Undo/Redo "
          "journal? Committed revisions and other branches remain unchanged. This "
          "operation cannot be undone.")
          .arg(headName);
  using Box = HeadPageTest::Box;
  const struct {
    const char* name;
    void (ProjectsWidget::*command)();
    std::function<void()> arrange;
    std::function<void()> restore;
    QList<Box> expected;
  } cases[] = {
      {"commit without a personal database",
       &ProjectsWidget::commitSelectedHead,
       [&] { storeWithPersonal(false); },
       [&] { storeWithPersonal(true); },
       {{QMessageBox::Warning, "Private working copy required",
         "Checkout the branch into your personal database and select its HEAD before committing.",
         QMessageBox::Ok}}},
      {"discard without a personal database, before any question",
       &ProjectsWidget::discardInspectedHead,
       [&] { storeWithPersonal(false); },
       [&] { storeWithPersonal(true); },
       {{QMessageBox::Warning, "Cannot discard HEAD",
         "A personal working database must be available to discard HEAD changes.", QMessageBox::Ok}}},
      {"commit with tags typed and not saved",
       &ProjectsWidget::commitSelectedHead,
       [&] {
         page->setCommitMessageDraft(branchKey, "Fine");
         tags->setText("zone 3");
       },
       [&] { tags->setText(QString()); },
       {{QMessageBox::Information, "Branch metadata still pending",
         "Finish editing the branch metadata and allow the automatic save to complete before committing "
         "HEAD.",
         QMessageBox::Ok}}},
      {"discard answered with Cancel",
       &ProjectsWidget::discardInspectedHead,
       [&] { cancelled = QStringList{"Delete HEAD working changes"}; },
       [&] { cancelled.clear(); },
       {{QMessageBox::Warning, "Delete HEAD working changes", discardText,
         QMessageBox::Yes | QMessageBox::Cancel}}},
      {"commit of a demonstration HEAD",
       &ProjectsWidget::commitSelectedHead,
       [&] { page->select(ProjectsWidget::Head, demoHead); },
       [&] { selectHead(branchKey); },
       {{QMessageBox::Information, "Commit HEAD",
         "A real, database-backed private HEAD and saved working copy are required.", QMessageBox::Ok}}},
      {"discard of a demonstration HEAD",
       &ProjectsWidget::discardInspectedHead,
       [&] { page->select(ProjectsWidget::Head, demoHead); },
       [&] { selectHead(branchKey); },
       {}},
  };
  const int requests = proxy.seenCount("POST", "/zofta/v1/");
  for (const auto& c : cases) {
    c.arrange();
    boxes.clear();
    (page.get()->*c.command)();
    QCoreApplication::processEvents();
    c.restore();
    ASSERT_EQ(boxes.size(), c.expected.size()) << c.name;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].icon, c.expected[i].icon) << c.name;
      EXPECT_EQ(boxes[i].title, c.expected[i].title) << c.name;
      EXPECT_EQ(boxes[i].text, c.expected[i].text) << c.name;
      EXPECT_EQ(boxes[i].buttons, c.expected[i].buttons) << c.name;
    }
    EXPECT_EQ(clients(), 0) << c.name;
    EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/"), requests) << c.name;
  }

  // A catalogue write that never ends keeps both commands silent.
  ScriptedHttpServer silent([](const ScriptedRequest&) {
    ScriptedReply reply;
    reply.silent = true;
    return reply;
  });
  ProjectServerProfile mute;
  mute.repositoryId = ZoftaIdentity::newUuidV7();
  mute.endpoint = silent.url();
  mute.authMode = "None";
  mute.name = "Silent";
  page->setCommitMessageDraft(branchKey, "Fine");
  page->startSource(mute);
  page->catalogueWriter()->createProject(mute, "New", [](const QString&, const QString&) {});
  ASSERT_TRUE(page->catalogueWriter()->isBusy());
  ASSERT_EQ(page->currentSelectionId(), branchKey);
  boxes.clear();
  page->commitSelectedHead();
  page->discardInspectedHead();
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(clients(), 0);
  EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/"), requests);
  EXPECT_EQ(draftCount(), 1);
}

// The branch metadata editors of the revision overview and the two lines that name the branch.
struct MetadataEditors {
  QLineEdit* name = nullptr;
  QLineEdit* tags = nullptr;
  QTextEdit* description = nullptr;
  QLabel* branchLabel = nullptr;    // the overview's
  QLabel* networkBranch = nullptr;  // the network block's "Branch: %1"
  bool found() const { return name && tags && description && branchLabel && networkBranch; }
};

MetadataEditors metadataEditors(const ProjectsWidget& page) {
  // The revision overview is the nearest holder of both the message and the metadata editors.
  QWidget* form = page.findChild<QPlainTextEdit*>(QStringLiteral("projectsRevisionCommitMessage"));
  while (form && !form->findChild<QLineEdit*>(QStringLiteral("projectInspectorName")))
    form = form->parentWidget();
  if (!form)
    return {};
  const auto* network = static_cast<const RevisionNetworkOverview*>(
      page.findChild<QWidget*>(QStringLiteral("projectsRevisionNetworkOverview")));
  return {form->findChild<QLineEdit*>(QStringLiteral("projectInspectorName")),
          form->findChild<QLineEdit*>(QStringLiteral("projectInspectorTags")),
          form->findChild<QTextEdit*>(QStringLiteral("projectInspectorDescription")),
          form->findChild<QLabel*>(QStringLiteral("projectsRevisionBranchLabel")),
          network ? network->branchLabel : nullptr};
}

// The HEAD's branch as the database holds it, read again through the page's catalogue.
ProjectPreviewBranch reloadedBranch(ProjectsWidget& page, const QString& source, const QString& key) {
  page.loadSource(source);
  waitUntil([&] { return !page.sourceSession(source)->loading; });
  const ProjectPreviewBranch* branch = findPreviewBranch(page.projectPreviews(), key);
  return branch ? *branch : ProjectPreviewBranch();
}

// The HEAD's branch metadata as the revision inspector's editors hold it: each refusal shows its
// warning and writes nothing; a valid rename is asked about once and lands in the catalogue.
TEST_F(HeadPageTest, InspectorEditsAreRefusedAtTheirLimitsAndARenameIsWrittenOnceConfirmed) {
  const QString otherName = QStringLiteral("walk sibling %1").arg(ZoftaIdentity::newUuidV7().right(6));
  unbornBranch(client, otherName);
  openPage(QStringLiteral("page edits %1").arg(ZoftaIdentity::newUuidV7().right(6)), 0);
  const MetadataEditors editors = metadataEditors(*page);
  ASSERT_TRUE(editors.found());
  QLineEdit* name = editors.name;
  QLineEdit* tags = editors.tags;
  QTextEdit* description = editors.description;
  const QString original = branchName();
  const auto twelveTags = [](int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
      list.append(QStringLiteral("t%1").arg(i));
    return list.join(QLatin1Char(','));
  };
  const struct {
    const char* name;
    QString branch;
    QString tags;
    QString description;
    QString title;
  } refused[] = {
      {"empty name", QStringLiteral("  "), {}, {}, "Invalid branch metadata"},
      {"97-byte name", QString(97, QLatin1Char('n')), {}, {}, "Invalid branch metadata"},
      {"49 two-byte characters", QString(49, QChar(0xe9)), {}, {}, "Invalid branch metadata"},
      {"513-byte description", original, {}, QString(513, QLatin1Char('d')), "Invalid branch metadata"},
      {"13 tags", original, twelveTags(13), {}, "Invalid branch metadata"},
      {"33-byte tag", original, QString(33, QLatin1Char('t')), {}, "Invalid branch tag"},
      {"another branch's name in other case", otherName.toUpper(), {}, {}, "Duplicate branch"},
  };
  for (const auto& c : refused) {
    name->setText(c.branch);
    tags->setText(c.tags);
    description->setPlainText(c.description);
    shown.clear();
    page->saveRevisionInspectorChanges();
    EXPECT_EQ(shown, QStringList{c.title}) << c.name;
    EXPECT_FALSE(page->catalogueWriter()->isBusy()) << c.name;
  }

  // At the limits: a 96-byte name, twelve tags and 512 bytes of description are written.
  const QString renamed = QString(90, QLatin1Char('r')) + ZoftaIdentity::newUuidV7().right(6);
  name->setText(renamed);
  tags->setText(twelveTags(12));
  description->setPlainText(QString(512, QLatin1Char('d')));
  shown.clear();
  page->saveRevisionInspectorChanges();
  EXPECT_EQ(shown, QStringList{"Rename branch?"});
  waitUntil([&] {
    const ProjectPreviewData* project = findPreviewProject(
        page->projectPreviews(), previewProjectKey(database.target.profile.repositoryId, database.projectId));
    const ProjectPreviewBranch* branch = project ? findPreviewBranch(*project, branchKey) : nullptr;
    return branch && branch->name == renamed;
  });
  const ProjectPreviewBranch* branch = findPreviewBranch(
      *findPreviewProject(page->projectPreviews(),
                          previewProjectKey(database.target.profile.repositoryId, database.projectId)),
      branchKey);
  EXPECT_EQ(branch->tags.size(), 12);
  EXPECT_EQ(branch->description.size(), 512);
}

// Tags and description typed, no button pressed: the autosave alone writes them, once, and the
// name stays.
TEST_F(HeadPageTest, TheAutosaveAloneWritesTypedTagsAndDescriptionOnce) {
  openPage(uniqueName("page autosave"), 0, ProjectsTimings{.autosaveMs = 20});
  const MetadataEditors editors = metadataEditors(*page);
  ASSERT_TRUE(editors.found());
  const QString name = branchName();
  const int writes = proxy.seenCount("PATCH", "/zofta/v1/projects/");
  shown.clear();
  QTest::keyClicks(editors.tags, "valves, zone 3");
  QTest::keyClick(editors.tags, Qt::Key_Return);
  QTest::keyClicks(editors.description, "Renewed in spring");
  waitUntil([&] {
    const ProjectPreviewBranch* branch = findPreviewBranch(page->projectPreviews(), branchKey);
    return branch && branch->description == "Renewed in spring";
  });
  QTest::qWait(200);  // ten autosave intervals: the reloaded editors start no second write
  EXPECT_EQ(proxy.seenCount("PATCH", "/zofta/v1/projects/"), writes + 1);
  const ProjectPreviewBranch saved = reloadedBranch(*page, database.target.profile.repositoryId, branchKey);
  EXPECT_EQ(saved.name, name);
  EXPECT_EQ(saved.tags, (QStringList{"valves", "zone 3"}));
  EXPECT_EQ(saved.description, "Renewed in spring");
  EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
}

// A rename the user does not confirm writes nothing, not the tags typed with it either; the name
// editor and both branch lines show the old name again, the other editors keep what was typed.
TEST_F(HeadPageTest, ACancelledRenameWritesNothingAndPutsTheOldNameBack) {
  openPage(uniqueName("page rename kept"), 0, ProjectsTimings{.autosaveMs = 3600000});
  cancelled = QStringList{"Rename branch?"};
  const MetadataEditors editors = metadataEditors(*page);
  ASSERT_TRUE(editors.found());
  const ProjectPreviewBranch before = *page->currentBranch();
  const int writes = proxy.seenCount("PATCH", "/zofta/v1/projects/");
  editors.tags->setText("typed");
  editors.description->setPlainText("typed too");
  editors.name->selectAll();
  const QString renamed = uniqueName("renamed");
  QTest::keyClicks(editors.name, renamed);
  ASSERT_EQ(editors.networkBranch->text(), "Branch: " + renamed);
  shown.clear();
  QTest::keyClick(editors.name, Qt::Key_Return);
  EXPECT_EQ(shown, QStringList{"Rename branch?"});
  EXPECT_EQ(editors.name->text(), before.name);
  EXPECT_EQ(editors.branchLabel->text(), before.name);
  EXPECT_EQ(editors.networkBranch->text(), "Branch: " + before.name);
  EXPECT_EQ(editors.tags->text(), "typed");
  EXPECT_EQ(editors.description->toPlainText(), "typed too");
  EXPECT_FALSE(page->catalogueWriter()->isBusy());

  const ProjectPreviewBranch after = reloadedBranch(*page, database.target.profile.repositoryId, branchKey);
  EXPECT_EQ(after.name, before.name);
  EXPECT_EQ(after.tags, before.tags);
  EXPECT_EQ(after.description, before.description);
  EXPECT_EQ(proxy.seenCount("PATCH", "/zofta/v1/projects/"), writes);
}

// A HEAD's typed message is never written as metadata; a revision's message is written once it is
// not blank and fits in 65,536 UTF-8 bytes.
TEST_F(HeadPageTest, ARevisionsMessageIsWrittenWithinItsLimitsAndAHeadsNever) {
  openPage(uniqueName("page message"), 1, ProjectsTimings{.autosaveMs = 3600000});
  auto* message = page->findChild<QPlainTextEdit*>(QStringLiteral("projectsRevisionCommitMessage"));
  ASSERT_NE(message, nullptr);
  const auto writes = [&] { return proxy.seenCount("PATCH", "/zofta/v1/projects/"); };
  const int before = writes();
  message->setPlainText("First revision");
  shown.clear();
  page->saveRevisionInspectorChanges();
  EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
  EXPECT_FALSE(page->catalogueWriter()->isBusy());
  EXPECT_EQ(writes(), before);

  EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Committed"});
  const QString revision = selectHeadRevision(branchKey);
  ASSERT_EQ(message->toPlainText(), "First revision");

  const struct {
    const char* name;
    QString text;
  } refused[] = {
      {"blank", QStringLiteral(" \n\t ")},
      {"65,537 bytes", QString(65537, QLatin1Char('m'))},
      {"32,769 two-byte characters", QString(32769, QChar(0xe9))},
  };
  for (const auto& c : refused) {
    message->setPlainText(c.text);
    shown.clear();
    page->saveRevisionInspectorChanges();
    EXPECT_EQ(shown, QStringList{"Invalid commit message"}) << c.name;
    EXPECT_EQ(writes(), before) << c.name;
  }

  // 65,536 bytes, the last character two of them, and the white space around kept as typed.
  const QString longest = QStringLiteral(" ") + QString(65533, QLatin1Char('m')) + QChar(0xe9);
  ASSERT_EQ(longest.toUtf8().size(), 65536);
  message->setPlainText(longest);
  shown.clear();
  page->saveRevisionInspectorChanges();
  EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
  waitUntil([&] {
    const ProjectPreviewData* project = findPreviewProject(
        page->projectPreviews(), previewProjectKey(database.target.profile.repositoryId, database.projectId));
    const ProjectPreviewRevision* written = project ? findPreviewRevision(*project, revision) : nullptr;
    return written && written->message == longest;
  });
  EXPECT_EQ(writes(), before + 1);
}

// One junction more, recorded as the editor records its creation.
QByteArray junctionCreation() {
  model::HydraulicNodeJunction junction;
  junction.id = QStringLiteral("Walk");
  junction.uuid = model::createUuidV7();
  junction.coordinate_wgs84 = {8.5, 47.0, std::nullopt};
  model::ModelEditTransaction transaction{
      model::createUuidV7(), QStringLiteral("hydraulic.junction.create"), {}, {}};
  transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), std::nullopt,
                            model::ModelCodec<model::HydraulicNodeJunction>::encode(junction)});
  return model::ModelEditTransactionCodec::encode(transaction);
}

// One junction more saved into the draft as the editor saves it, under a lease of its own; the
// network takes the edit.
void saveOneEdit(PersonalWorkingCopyClient& client, const PersonalRepositoryTarget& target,
                 const QString& draftId, model::NetworkHydraulic& network) {
  const QString session = ZoftaIdentity::newUuidV7();
  const auto [lease, leaseError] = await<const PersonalWorkingCopyLease&, const QString&>(
      [&](auto done) { client.acquireLease(target, draftId, session, 30, done); });
  ASSERT_TRUE(leaseError.isEmpty()) << leaseError.toStdString();
  const PreparedFrame frame = prepared(network, junctionCreation());
  const auto [saved, uncertain, saveError] =
      await<const PersonalWorkingCopyEventSaveResult&, bool, const QString&>([&, &lease = lease](auto done) {
        client.saveEventsRecovering(target, draftId, session, lease.token, lease.generation, frame.changes,
                                    {frame.frame}, frame.membership, done);
      });
  EXPECT_TRUE(saveError.isEmpty()) << saveError.toStdString();
  await<const QString&>(
      [&, &lease = lease](auto done) { client.releaseLease(target, draftId, session, lease.token, done); });
}

// The whole path through the page's buttons: an empty HEAD filled with Net1, opened for editing,
// edited, committed with a typed message, exported, and the revision opened read-only.
TEST_F(HeadPageTest, AUsersPathFromAnEmptyHeadToACommittedRevision) {
  openPage("page walk", 0);
  // The block declares no meta-object of its own: found by its name.
  auto* overview = static_cast<RevisionNetworkOverview*>(
      page->findChild<QWidget*>(QStringLiteral("projectsRevisionNetworkOverview")));
  ASSERT_NE(overview, nullptr);
  QPushButton* importButton = page->findChild<QPushButton*>(QStringLiteral("projectsNetworkOverviewImport"));
  QPushButton* openButton = page->findChild<QPushButton*>(QStringLiteral("projectsNetworkOverviewOpen"));
  QPushButton* exportButton = page->findChild<QPushButton*>(QStringLiteral("projectsNetworkOverviewExport"));
  QPushButton* commitButton = page->findChild<QPushButton*>(QStringLiteral("projectsHeadInspectorCommit"));
  auto* message = page->findChild<QPlainTextEdit*>(QStringLiteral("projectsRevisionCommitMessage"));
  ASSERT_TRUE(importButton && openButton && exportButton && commitButton && message);

  // "Import network…" asks the main window for a file; the network it reads fills the HEAD.
  int fileRequests = 0;
  QObject::connect(page.get(), &ProjectsWidget::selectedHeadImportFileRequested, [&] { ++fileRequests; });
  waitUntil([&] { return importButton->isEnabled(); });
  importButton->click();
  EXPECT_EQ(fileRequests, 1);
  model::NetworkHydraulic network = net1();
  network.uuid = model::createUuidV7();
  page->importNetworkIntoSelectedHead(network);
  waitUntil([&] { return overview->countValues.size() > 1 && overview->countValues.at(0)->text() == "9"; });
  ASSERT_GT(overview->countValues.size(), 1)
      << RevisionNetworkOverview::render(overview->status).toStdString();
  EXPECT_EQ(overview->countValues.at(1)->text(), "12");  // pipes
  ASSERT_EQ(draftCount(), 1);
  const auto [drafts, listError] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
      [&](auto done) { client.list(database.target, database.projectId, done); });
  PersonalWorkingCopyInfo draft;
  for (const PersonalWorkingCopyInfo& candidate : drafts)
    if (candidate.branchId == branchId)
      draft = candidate;
  const QString networkId = network.uuid.toString(QUuid::WithoutBraces);
  const auto [held, heldAt, loadError] =
      await<const model::NetworkHydraulic&, const QString&, const QString&>(
          [&](auto done) { client.loadDraftNetwork(database.target, draft.id, networkId, done); });
  ASSERT_TRUE(loadError.isEmpty()) << loadError.toStdString();
  EXPECT_EQ(image(held), image(network));

  // "Open network" asks the main window, which confirms and lets the page prepare the draft.
  QStringList asked;
  bool remoteCheckout = true;
  QObject::connect(page.get(), &ProjectsWidget::networkOpenRequested,
                   [&](const QString& project, const QString& branch, const QString&, const QString&,
                       const QString&, bool remote) {
                     asked = {project, branch};
                     remoteCheckout = remote;
                   });
  QStringList editing;
  QObject::connect(page.get(), &ProjectsWidget::draftNetworkEditRequested,
                   [&](const QString& draftId, const QString& network) {
                     editing = {draftId, network};
                   });
  // A double click on the HEAD in the editable HEADs list asks the same.
  QTreeWidgetItem* headItem = nullptr;
  for (QTreeWidgetItemIterator it(page->headsTree()); *it && !headItem; ++it)
    if ((*it)->data(0, Qt::UserRole).toString() == QStringLiteral("h:") + branchKey)
      headItem = *it;
  ASSERT_NE(headItem, nullptr);
  emit page->headsTree()->itemDoubleClicked(headItem, 0);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked.at(1), branchKey);
  asked.clear();
  waitUntil([&] { return openButton->isEnabled(); });
  openButton->click();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked.at(1), branchKey);
  EXPECT_FALSE(remoteCheckout);
  page->prepareNetworkOpen(asked.at(0), asked.at(1));
  waitUntil([&] { return !editing.isEmpty(); });
  EXPECT_EQ(editing, (QStringList{draft.id, networkId}));

  // One edit saved as the editor saves it.
  model::NetworkHydraulic edited = held;
  saveOneEdit(client, database.target, draft.id, edited);

  // A message typed, then Commit: one revision, and the reloaded catalogue's HEAD is on it.
  page->select(ProjectsWidget::Head, branchKey);
  message->setFocus();
  QTest::keyClicks(message, "Walked the network");
  EXPECT_EQ(page->commitMessageDraft(branchKey), "Walked the network");
  waitUntil([&] { return commitButton->isEnabled(); });
  shown.clear();
  commitButton->click();
  waitUntil([&] { return !shown.isEmpty(); });
  EXPECT_EQ(shown, QStringList{"Committed"});
  EXPECT_EQ(revisions(), 1);
  waitUntil([&] {
    const ProjectPreviewData* project = findPreviewProject(
        page->projectPreviews(), previewProjectKey(database.target.profile.repositoryId, database.projectId));
    const ProjectPreviewBranch* branch = project ? findPreviewBranch(*project, branchKey) : nullptr;
    return branch && !branch->headRevisionId.isEmpty();
  });
  EXPECT_TRUE(recorded().isEmpty());

  // The committed revision exports the edited network and opens read-only.
  const QString head =
      findPreviewBranch(
          *findPreviewProject(page->projectPreviews(),
                              previewProjectKey(database.target.profile.repositoryId, database.projectId)),
          branchKey)
          ->headRevisionId;
  page->select(ProjectsWidget::Revision, head);
  ASSERT_EQ(page->currentSelectionKind(), ProjectsWidget::Revision);
  QByteArray exported;
  QObject::connect(page.get(), &ProjectsWidget::selectedNetworkExportRequested,
                   [&](const model::NetworkHydraulic& network) { exported = image(network); });
  waitUntil([&] { return exportButton->isEnabled(); });
  exportButton->click();
  waitUntil([&] { return !exported.isEmpty(); });
  EXPECT_EQ(exported, image(edited));

  QString previewed;
  QObject::connect(page.get(), &ProjectsWidget::immutableNetworkPreviewRequested,
                   [&](const model::NetworkHydraulic& network, const QString& revision) {
                     previewed = revision + ":" + QString::number(network.nodes_junctions.size());
                   });
  openButton->click();
  auto* dialog = page->findChild<QDialog*>(QStringLiteral("projectsRevisionOpenDialog"));
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QDialogButtonBox*>(QStringLiteral("projectsRevisionOpenButtons"))
      ->button(QDialogButtonBox::Ok)
      ->click();
  waitUntil([&] { return !previewed.isEmpty(); });
  EXPECT_EQ(previewed, head + ":10");
}

// A HEAD's draft saved again after its summary: the export refuses it and says why, the block
// offers no export until the summary is read again, and then exports the draft as saved.
TEST_F(HeadPageTest, AnExportOfADraftSavedSinceItsSummaryIsRefusedUntilTheSummaryIsReadAgain) {
  openPage(uniqueName("page export moved"), 1);
  auto* overview = static_cast<RevisionNetworkOverview*>(
      page->findChild<QWidget*>(QStringLiteral("projectsRevisionNetworkOverview")));
  ASSERT_NE(overview, nullptr);
  QPushButton* exportButton = overview->exportButton;
  waitUntil([&] { return exportButton->isEnabled(); });
  const ProjectCommandInputs summarized = page->commandInputs();
  const QString summarizedStatus = overview->status.text;
  int exports = 0;
  QByteArray exported;
  QObject::connect(page.get(), &ProjectsWidget::selectedNetworkExportRequested,
                   [&](const model::NetworkHydraulic& network) {
                     ++exports;
                     exported = image(network);
                   });

  const auto [held, heldAt, loadError] =
      await<const model::NetworkHydraulic&, const QString&, const QString&>([&](auto done) {
        client.loadDraftNetwork(database.target, summarized.summaryDraftId, summarized.summaryNetworkId,
                                done);
      });
  ASSERT_TRUE(loadError.isEmpty()) << loadError.toStdString();
  model::NetworkHydraulic edited = held;
  saveOneEdit(client, database.target, summarized.summaryDraftId, edited);

  exportButton->click();
  waitUntil([&] { return overview->status.text != summarizedStatus; });
  EXPECT_TRUE(clientsGone(0));
  EXPECT_EQ(overview->status.text, "HEAD changed since its network summary. Refresh before exporting.");
  EXPECT_EQ(page->commandInputs().networkSummaryState, -1);
  EXPECT_FALSE(exportButton->isEnabled());
  const std::string draftReads = "/zofta/v1/working-copies/" + summarized.summaryDraftId.toStdString() +
                                 "/networks/" + summarized.summaryNetworkId.toStdString();
  const int reads = proxy.seenCount("GET", draftReads);
  page->exportInspectedNetwork();
  EXPECT_EQ(clients(), 0);
  EXPECT_EQ(proxy.seenCount("GET", draftReads), reads);
  EXPECT_EQ(exports, 0);

  page->select(ProjectsWidget::Head, branchKey);
  waitUntil([&] { return exportButton->isEnabled(); });
  EXPECT_NE(page->commandInputs().summaryDraftGeneration, summarized.summaryDraftGeneration);
  exportButton->click();
  waitUntil([&] { return exports == 1; });
  EXPECT_EQ(exported, image(edited));
}

// A network of `junctions` junctions in a row and `pipes` pipes between neighbours, as large as a
// user's biggest files.
model::NetworkHydraulic rowNetwork(int junctions, int pipes) {
  model::NetworkHydraulic network;
  network.name = QStringLiteral("large");
  network.uuid = model::createUuidV7();
  for (int i = 0; i < junctions; ++i) {
    model::HydraulicNodeJunction j;
    j.id = QStringLiteral("J%1").arg(i);
    j.uuid = model::createUuidV7();
    j.coordinate_wgs84 = {0.001 * (i % 100), 0.001 * (i / 100), std::nullopt};
    network.nodes_junctions.append(j);
  }
  for (int k = 0; k < pipes; ++k) {
    model::HydraulicLinkPipe p;
    p.id = QStringLiteral("P%1").arg(k);
    p.uuid = model::createUuidV7();
    p.node_uuid_from = network.nodes_junctions[k % junctions].uuid;
    p.node_uuid_to = network.nodes_junctions[(k + 1 + k / junctions) % junctions].uuid;
    p.length_measured_m = 100;
    network.links_pipes.append(p);
  }
  return network;
}

// Each way a HEAD import can fail, scripted: the page says why (in the network block or a box,
// naming the limit where there is one) and the HEAD keeps no draft.
TEST_F(HeadPageTest, EveryFailedHeadImportSaysWhyAndLeavesTheHeadEmpty) {
  openPage(uniqueName("page import failures"), 0);
  auto* overview = static_cast<RevisionNetworkOverview*>(
      page->findChild<QWidget*>(QStringLiteral("projectsRevisionNetworkOverview")));
  ASSERT_NE(overview, nullptr);
  QPushButton* importButton = overview->importButton;
  const model::NetworkHydraulic large = rowNetwork(10000, 27000);
  FaultRule importRefused =
      FaultRule::answer("POST", "/zofta/v1/working-copies/", 500, R"({"error":"disk full"})");
  importRefused.pathRegex = ".*/import-network";
  FaultRule discardRefused =
      FaultRule::answer("POST", "/zofta/v1/working-copies/", 500, R"({"error":"disk full"})");
  discardRefused.pathRegex = ".*/discard";
  ASSERT_GT(image(large).size(), PersonalWorkingCopyClient::kMaximumImportImageBytes);
  // Small enough an image, but more records than a draft holds.
  const model::NetworkHydraulic many = rowNetwork(11000, 9100);
  ASSERT_LE(image(many).size(), PersonalWorkingCopyClient::kMaximumImportImageBytes);
  const qsizetype records = PersonalWorkingCopyClient::importRecordCount(many);
  ASSERT_GT(records, PersonalWorkingCopyClient::maximumDraftRecords());
  const struct {
    const char* name;
    bool asked;  // the import was asked for with the block's button
    std::vector<FaultRule> rules;
    model::NetworkHydraulic network;
    QString expected;        // a part of the block's status or of the box's text
    bool draftLeft = false;  // the draft the import created is still there
  } cases[] = {
      {"over the size limit",
       true,
       {},
       large,
       QStringLiteral("its model image is %1 bytes, the limit 5242880 bytes. The HEAD was not changed.")
           .arg(image(large).size())},
      {"over the record limit",
       true,
       {},
       many,
       QStringLiteral("it needs %1 records, a draft holds at most 20000. The HEAD was not changed.")
           .arg(records)},
      {"import refused by the database",
       true,
       {importRefused},
       net1(),
       QStringLiteral("Network import was not confirmed")},
      {"no import asked for", false, {}, net1(), QStringLiteral("No HEAD import was asked for")},
      // Last, since its draft stays.
      {"import and the draft's discard refused",
       true,
       {importRefused, discardRefused},
       net1(),
       QStringLiteral("could not be removed: "),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    proxy.setRules(c.rules);
    boxes.clear();
    const int posts = proxy.seenCount("POST", "/zofta/v1/working-copies");
    if (c.asked) {
      waitUntil([&] { return importButton->isEnabled(); });
      importButton->click();
    }
    model::NetworkHydraulic network = c.network;
    network.uuid = model::createUuidV7();
    page->importNetworkIntoSelectedHead(network);
    waitUntil([&] {
      return RevisionNetworkOverview::render(overview->status).contains(c.expected) ||
             std::any_of(boxes.begin(), boxes.end(),
                         [&](const Box& b) { return b.text.contains(c.expected); });
    });
    const QString status = RevisionNetworkOverview::render(overview->status);
    EXPECT_TRUE(
        status.contains(c.expected) ||
        std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.text.contains(c.expected); }))
        << status.toStdString();
    if (std::string(c.name).starts_with("over the")) {
      EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/working-copies"), posts);  // nothing created or sent
      EXPECT_FALSE(status.contains(QStringLiteral("may already have completed"))) << status.toStdString();
    }
    proxy.setRules({});
    waitUntil([&] { return clientsGone(0); });
    // A draft the import created is discarded again, so the HEAD is as it was; one that could not
    // be is named in the message and holds no network.
    const auto [drafts, listError] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { client.list(database.target, database.projectId, done); });
    int left = 0;
    for (const PersonalWorkingCopyInfo& draft : drafts) {
      if (draft.branchId == branchId) {
        ++left;
        EXPECT_TRUE(draft.changes.isEmpty());
        EXPECT_TRUE(status.contains(draft.id)) << status.toStdString();
      }
    }
    EXPECT_EQ(left, c.draftLeft ? 1 : 0);
    page->select(ProjectsWidget::Head, branchKey);
  }
}

// Each command on a HEAD and on its revision with the database's reply to one of its requests
// scripted as a failure: the page names the failure and the database's reason in a box or the
// network block, and the HEAD keeps its draft at the same generation, its typed message and its
// history; nothing is handed to the window to export or show.
TEST_F(HeadPageTest, EveryFailedHeadOrRevisionCommandSaysWhyAndChangesNothing) {
  openPage(uniqueName("page command failures"), 1);
  auto* overview = static_cast<RevisionNetworkOverview*>(
      page->findChild<QWidget*>(QStringLiteral("projectsRevisionNetworkOverview")));
  ASSERT_NE(overview, nullptr);
  QStringList handedOn;
  QObject::connect(page.get(), &ProjectsWidget::selectedNetworkExportRequested,
                   [&] { handedOn.append("export"); });
  QObject::connect(page.get(), &ProjectsWidget::immutableNetworkPreviewRequested,
                   [&] { handedOn.append("revision preview"); });
  QObject::connect(page.get(), &ProjectsWidget::draftNetworkEditRequested, [&] { handedOn.append("edit"); });
  QObject::connect(page.get(), &ProjectsWidget::draftNetworkPreviewRequested,
                   [&] { handedOn.append("draft preview"); });
  // What the open for editing tells the window when it fails.
  QStringList openFailures;
  QObject::connect(page.get(), &ProjectsWidget::networkOpenProgress, [&](const QString& text, bool failed) {
    if (failed)
      openFailures.append(text);
  });
  const auto refused = [](const std::string& method, const std::string& pathRegex) {
    FaultRule rule = FaultRule::answer(method, "/zofta/v1/", 500,
                                       R"({"error":{"code":"internal","message":"disk quota reached"}})");
    rule.pathRegex = pathRegex;
    return rule;
  };
  // The branch's drafts as "id@generation".
  const auto heldDrafts = [&] {
    const auto [drafts, error] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { client.list(database.target, database.projectId, done); });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList held;
    for (const PersonalWorkingCopyInfo& draft : drafts)
      if (draft.branchId == branchId)
        held.append(draft.id + "@" + draft.generation);
    return held;
  };
  // What the open told the window, the network block's status, or the last box as "title: text".
  const auto said = [&] {
    if (!openFailures.isEmpty())
      return openFailures.last();
    return boxes.isEmpty() ? RevisionNetworkOverview::render(overview->status)
                           : boxes.last().title + ": " + boxes.last().text;
  };
  const QString typed = QStringLiteral("Mains renewed");
  page->setCommitMessageDraft(branchKey, typed);
  const QStringList drafts = heldDrafts();
  ASSERT_EQ(drafts.size(), 1);
  const QString draftId = drafts.first().section('@', 0, 0);
  const std::string draftPath = ".*/working-copies/" + draftId.toStdString();

  const auto exportHead = [&] {
    waitUntil([&] { return overview->exportButton->isEnabled(); });
    const QString summarized = RevisionNetworkOverview::render(overview->status);
    overview->exportButton->click();
    waitUntil([&] { return RevisionNetworkOverview::render(overview->status) != summarized; });
  };
  // "Open network" asks the window, which confirms and has the page prepare the draft.
  const auto openHead = [&] {
    QStringList asked;
    const QMetaObject::Connection request =
        QObject::connect(page.get(), &ProjectsWidget::networkOpenRequested,
                         [&](const QString& project, const QString& branch) {
                           asked = {project, branch};
                         });
    waitUntil([&] { return overview->openButton->isEnabled(); });
    overview->openButton->click();
    QObject::disconnect(request);
    ASSERT_EQ(asked.size(), 2);
    page->prepareNetworkOpen(asked.at(0), asked.at(1));
    waitUntil([&] { return !openFailures.isEmpty(); });
  };
  const struct {
    const char* name;
    FaultRule rule;
    std::function<void()> start;
    QString expected;  // the start of what the page says
  } headCases[] = {
      {"open draft listing", refused("GET", "/zofta/v1/working-copies\\?.*"), openHead,
       QStringLiteral("Cannot read the private drafts in your personal ZOFTA: ")},
      {"open draft read", refused("GET", draftPath), openHead,
       QStringLiteral("Cannot reopen the private draft: ")},
      {"open branch HEAD read", refused("GET", ".*/branch-ids/" + branchId.toStdString()), openHead,
       QStringLiteral("Cannot read the branch HEAD in your personal ZOFTA: ")},
      {"open network read", refused("GET", draftPath + "/networks/[0-9a-f-]+"), openHead,
       QStringLiteral("Draft loaded, but hydraulic network hydration failed: ")},
      {"discard listing", refused("GET", "/zofta/v1/working-copies\\?.*"),
       [&] { run(&ProjectsWidget::discardInspectedHead, 2); }, QStringLiteral("Cannot discard HEAD: ")},
      {"discard lease", refused("POST", draftPath + "/lease"),
       [&] { run(&ProjectsWidget::discardInspectedHead, 2); }, QStringLiteral("HEAD is in use: ")},
      {"discard", refused("POST", draftPath + "/discard"),
       [&] { run(&ProjectsWidget::discardInspectedHead, 2); }, QStringLiteral("HEAD discard failed: ")},
      {"commit draft listing", refused("GET", "/zofta/v1/working-copies\\?.*"),
       [&] { run(&ProjectsWidget::commitSelectedHead); }, QStringLiteral("Cannot find saved draft: ")},
      {"commit lease", refused("POST", draftPath + "/lease"),
       [&] { run(&ProjectsWidget::commitSelectedHead); }, QStringLiteral("Draft is being edited: ")},
      {"export draft read", refused("GET", draftPath + "/networks/[0-9a-f-]+"), exportHead,
       QStringLiteral("Saved HEAD export failed: ")},
  };
  for (const auto& c : headCases) {
    SCOPED_TRACE(c.name);
    page->select(ProjectsWidget::Head, branchKey);
    waitUntil([&] { return overview->exportButton->isEnabled(); });
    boxes.clear();
    handedOn.clear();
    openFailures.clear();
    proxy.setRules({c.rule});
    c.start();
    proxy.setRules({});
    EXPECT_TRUE(clientsGone(0));
    EXPECT_TRUE(said().startsWith(c.expected) && said().contains("disk quota reached"))
        << said().toStdString();
    EXPECT_EQ(heldDrafts(), drafts);
    // No lease is left behind to refuse the user's next edit or commit.
    const QString session = ZoftaIdentity::newUuidV7();
    const auto [lease, leaseError] = await<const PersonalWorkingCopyLease&, const QString&>(
        [&](auto done) { client.acquireLease(database.target, draftId, session, 5, done); });
    EXPECT_TRUE(leaseError.isEmpty()) << leaseError.toStdString();
    if (leaseError.isEmpty()) {
      const auto [releaseError] = await<const QString&>([&, &lease = lease](auto done) {
        client.releaseLease(database.target, draftId, session, lease.token, done);
      });
      EXPECT_TRUE(releaseError.isEmpty()) << releaseError.toStdString();
    }
    EXPECT_EQ(page->commitMessageDraft(branchKey), typed);
    EXPECT_EQ(revisions(), 0);
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_TRUE(handedOn.isEmpty()) << handedOn.join(", ").toStdString();
  }

  // The revision's network is read for its export and its read-only open.
  page->select(ProjectsWidget::Head, branchKey);
  waitUntil([&] { return overview->exportButton->isEnabled(); });
  ASSERT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Committed"});
  const QString revision = selectHeadRevision(branchKey);
  const struct {
    const char* name;
    std::function<void()> start;
  } revisionCases[] = {
      {"revision export", [&] { overview->exportButton->click(); }},
      {"revision read-only open",
       [&] {
         overview->openButton->click();
         auto* dialog = page->findChild<QDialog*>(QStringLiteral("projectsRevisionOpenDialog"));
         ASSERT_NE(dialog, nullptr);
         dialog->findChild<QDialogButtonBox*>(QStringLiteral("projectsRevisionOpenButtons"))
             ->button(QDialogButtonBox::Ok)
             ->click();
       }},
  };
  for (const auto& c : revisionCases) {
    SCOPED_TRACE(c.name);
    waitUntil([&] { return overview->exportButton->isEnabled() && overview->openButton->isEnabled(); });
    boxes.clear();
    handedOn.clear();
    proxy.setRules({refused("GET", ".*/networks/[0-9a-f-]+\\?revision=" + revision.toStdString())});
    c.start();
    waitUntil([&] { return !boxes.isEmpty(); });
    proxy.setRules({});
    EXPECT_TRUE(said().startsWith("Network read failed: ")) << said().toStdString();
    EXPECT_TRUE(handedOn.isEmpty()) << handedOn.join(", ").toStdString();
    EXPECT_EQ(revisions(), 1);
  }
}

}  // namespace
}  // namespace velto::app::test
