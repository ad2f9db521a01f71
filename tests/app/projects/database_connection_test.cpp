// The connection editor of the Projects page's database inspector, its new-connection form and
// the edits of a saved connection, offscreen on a GUI store on disk, against embedded databases
// and HTTPS servers on 127.0.0.1 that a test CA signed.

#include <velto/app/projects/database_connection_editor.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_preview_catalogue.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/project_source_writer.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/gui_language.h>
#include <velto/map_server/embedded_zofta_host.h>
#include <velto/tunnel/wireguard_profile_list.h>
#include <velto/tunnel/wireguard_profile_storage.h>

#include "catalogue_fixture.h"
#include "disk_gui_store.h"
#include "embedded_access.h"
#include "file_chooser_walk.h"
#include "local_http_server.h"
#include "page_fixture.h"
#include "scripted_http_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace velto::app {
namespace {

using test::DiskGuiStore;
using test::PageDataHome;
using test::spinUntil;

// Every message box the page opens, answered with `answer`.
struct Boxes {
  explicit Boxes(ProjectsWidget& page) {
    page.setMessageSeam(
        [this](QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
          titles << title;
          texts << text;
          return answer;
        });
  }
  void clear() {
    titles.clear();
    texts.clear();
  }
  QStringList titles;
  QStringList texts;
  QMessageBox::StandardButton answer = QMessageBox::Ok;
};

std::string importWireGuard(const std::string& name) {
  const auto* profiles = network::guiWireGuardProfiles();
  EXPECT_NE(profiles, nullptr);
  return profiles
      ->importText(velto::config::WireGuardProfileInput{name, "", "[Interface]\nAddress = 10.0.0.2/32\n"})
      .value()
      .id.text();
}

QStringList itemTexts(const QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i)
    texts << combo->itemText(i);
  return texts;
}

const ProjectServerProfile* profileOf(const ProjectsWidget& page, const QString& key) {
  for (const ProjectServerProfile& profile : page.serverProfiles()) {
    if (profile.repositoryId == key)
      return &profile;
  }
  return nullptr;
}

const ProjectServerProfile* storedProfile(const QList<ProjectServerProfile>& stored, const QString& key) {
  for (const ProjectServerProfile& profile : stored) {
    if (profile.repositoryId == key)
      return &profile;
  }
  return nullptr;
}

ProjectServerProfile remote(const QString& name, const QString& id, const QString& endpoint) {
  ProjectServerProfile profile = test::remoteProfile(name, id);
  profile.endpoint = endpoint;
  return profile;
}

void store(QList<ProjectServerProfile> list) {
  ASSERT_TRUE(saveProjectServerProfiles(list));
}

DatabaseInspectorConnection* editorOf(ProjectsWidget& page) {
  return page.findChild<DatabaseInspectorConnection*>("projectsInspectorConnection");
}

// The identity document a database answers "/repository" with.
QByteArray identityOf(const QString& id) {
  return QJsonDocument(QJsonObject{{"repositoryId", id},
                                   {"modelCodecFingerprint", ModelCodecCompatibility::fingerprint()},
                                   {"role", "unconfigured"}})
      .toJson(QJsonDocument::Compact);
}

TEST(DatabaseInspectorConnection, TheWireGuardChoiceKeepsAMissingProfileThroughALanguageSwitch) {
  DiskGuiStore disk;
  const QString office = QString::fromStdString(importWireGuard("Office"));
  DatabaseInspectorConnection editor(QStringLiteral("/data/default"));
  EXPECT_EQ(editor.pathEdit->placeholderText(), "/data/default");
  EXPECT_EQ(editor.kindCombo->itemData(1).toString(), "local");
  EXPECT_EQ(editor.authCombo->itemData(2).toString(), "User login");
  EXPECT_TRUE(editor.wireGuardGroup->isCollapsed());
  struct Case {
    QString selected;
    QStringList texts;
  };
  const QString missing = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70";
  for (const Case& c :
       {Case{"", {"Direct connection", "Office"}}, Case{office, {"Direct connection", "Office"}},
        Case{missing, {"Direct connection", "Office", "Missing profile (not usable)"}}}) {
    SCOPED_TRACE(c.selected.toStdString());
    editor.reloadWireGuardProfiles(c.selected);
    EXPECT_EQ(itemTexts(editor.wireGuardCombo), c.texts);
    EXPECT_EQ(editor.wireguardProfileId(), c.selected);
  }

  // A language switch keeps every choice and tells nobody.
  editor.kindCombo->setCurrentIndex(1);
  editor.authCombo->setCurrentIndex(1);
  QSignalSpy kindSpy(editor.kindCombo, &QComboBox::currentIndexChanged);
  QSignalSpy authSpy(editor.authCombo, &QComboBox::currentIndexChanged);
  QSignalSpy tunnelSpy(editor.wireGuardCombo, &QComboBox::currentIndexChanged);
  struct Language {
    const char* code;
    const char* missing;
    const char* kind;
    const char* refresh;
  };
  for (const Language& l : {Language{"de", "Fehlendes Profil (nicht nutzbar)",
                                     "Lokale Datenbank (eingebettet)", "Katalog aktualisieren"},
                            Language{"ar", "ملف تعريف مفقود (غير قابل للاستخدام)",
                                     "قاعدة بيانات محلية (مضمنة)", "تحديث الفهرس"}}) {
    SCOPED_TRACE(l.code);
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(l.code));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.wireGuardCombo->currentText(), QString::fromUtf8(l.missing));
    EXPECT_EQ(editor.wireguardProfileId(), missing);
    EXPECT_EQ(editor.kindCombo->currentText(), QString::fromUtf8(l.kind));
    EXPECT_EQ(editor.authCombo->currentData().toString(), "API token");
    EXPECT_EQ(editor.refreshButton->text(), QString::fromUtf8(l.refresh));
    EXPECT_EQ(kindSpy.count() + authSpy.count() + tunnelSpy.count(), 0);
  }
  EXPECT_EQ(editor.layoutDirection(), Qt::RightToLeft);
  velto::config::GuiLanguage::instance().restore();
  QCoreApplication::processEvents();

  // Showing the editor lists a profile imported meanwhile and keeps the selection.
  editor.reloadWireGuardProfiles(office);
  importWireGuard("Branch office");
  editor.show();
  EXPECT_EQ(itemTexts(editor.wireGuardCombo), QStringList({"Direct connection", "Branch office", "Office"}));
  EXPECT_EQ(editor.wireguardProfileId(), office);
}

// The form's refusals: a box with the reason, and nothing written or started.
TEST(ProjectsPage, TheNewConnectionFormRefusesBadInputAndLeavesNoTrace) {
  PageDataHome home;
  DiskGuiStore disk;
  ProjectsWidget page;
  Boxes boxes(page);
  DatabaseInspectorConnection* editor = editorOf(page);
  const QString existing = page.serverProfiles().first().name;
  const QString builtinPath = page.serverProfiles().first().localPath;
  struct Case {
    QString name;
    int kind;  // 0 remote, 1 local
    QString value;
    const char* title;
  };
  const std::vector<Case> cases = {
      {"  ", 0, "http://127.0.0.1:1", "Invalid name"},
      {existing.toUpper(), 0, "http://127.0.0.1:1", "Already exists"},
      {"New", 0, "http://user:secret@127.0.0.1:1", "Invalid database URL"},
      {"New", 0, "http://127.0.0.1:1/?token=x", "Invalid database URL"},
      {"New", 0, "http://127.0.0.1:1/#part", "Invalid database URL"},
      {"New", 0, "ftp://127.0.0.1:1", "Invalid database URL"},
      {"New", 0, "http:///zofta", "Invalid database URL"},
      {"New", 0, "", "Invalid database URL"},
      {"New", 1, "relative/data", "Invalid directory"},
      {"New", 1, builtinPath + "/", "Database already configured"},
  };
  const auto files = disk.payloads();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toStdString() + " / " + c.name.toStdString());
    boxes.clear();
    page.createServer();
    ASSERT_EQ(page.currentSelectionKind(), ProjectsWidget::NewConnection);
    EXPECT_FALSE(editor->nameEdit->isHidden());
    editor->nameEdit->setText(c.name);
    editor->kindCombo->setCurrentIndex(c.kind);
    EXPECT_EQ(editor->localWidget->isHidden(), c.kind != 1);
    (c.kind == 0 ? editor->endpointEdit : editor->pathEdit)->setText(c.value);
    page.saveNewSource();
    EXPECT_EQ(boxes.titles, QStringList{c.title});
    EXPECT_EQ(page.serverProfiles().size(), 1);
  }
  // Cancelled: the form is gone and the store as it was.
  page.cancelNewSource();
  EXPECT_EQ(page.currentSelectionKind(), ProjectsWidget::None);
  EXPECT_EQ(disk.payloads(), files);

  // The explorer's own button opens the same form.
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  auto* add = page.findChild<QPushButton*>("projectsExplorerAddServerConnectionButton");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->text(), "Add server connection");
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(page.currentSelectionKind(), ProjectsWidget::NewConnection);
  page.cancelNewSource();
  EXPECT_EQ(disk.payloads(), files);
}

TEST(ProjectsPage, ARemoteDatabaseAddedThroughTheFormIsVerifiedAndACancelledProbeChangesNothing) {
  PageDataHome home;
  DiskGuiStore disk;
  const test::ServedDatabase database = test::startEmbedded(home.path("db"));
  test::createProject(database.url, "Hydrants");
  ProjectsWidget page;
  Boxes boxes(page);
  DatabaseInspectorConnection* editor = editorOf(page);

  // Cancelled while the identity request is out: its answer is dropped without a word.
  const QString late = test::uuid(31);
  test::ScriptedHttpServer answering(
      [late](const test::ScriptedRequest&) { return test::json(identityOf(late)); });
  page.createServer();
  editor->nameEdit->setText("Late");
  editor->endpointEdit->setText(answering.url());
  page.saveNewSource();
  page.cancelNewSource();
  ASSERT_TRUE(spinUntil([&] { return !answering.requests().isEmpty(); }, 5000));
  QTest::qWait(200);
  EXPECT_TRUE(boxes.titles.isEmpty());
  EXPECT_EQ(page.serverProfiles().size(), 1);

  page.createServer();
  auto* overview = page.findChild<QWidget*>("projectsDatabaseOverviewForm");
  auto* create = page.findChild<QPushButton*>("projectSourceCreateButton");
  ASSERT_TRUE(overview && create);
  // The name typed in the connection tab is the overview's too.
  editor->nameEdit->setText("Office");
  EXPECT_EQ(overview->findChild<QLineEdit*>("projectInspectorName")->text(), "Office");
  overview->findChild<QLineEdit*>("projectInspectorTags")->setText(" mains, , zone 3, mains");
  overview->findChild<QTextEdit*>("projectInspectorDescription")->setPlainText("The office's copy ");
  editor->endpointEdit->setText(" " + database.url + " ");
  page.saveNewSource();
  EXPECT_FALSE(create->isEnabled());
  ASSERT_TRUE(spinUntil([&] { return profileOf(page, database.id) != nullptr; }, 10000));
  EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join(" | ").toStdString();
  const QList<ProjectServerProfile> stored = loadProjectServerProfiles();
  const ProjectServerProfile* added = storedProfile(stored, database.id);
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->pending);
  EXPECT_EQ(added->endpoint, database.url);
  EXPECT_EQ(added->tags, QStringList({"mains", "zone 3"}));
  EXPECT_EQ(added->description, "The office's copy ");
  EXPECT_EQ(page.currentSelectionKind(), ProjectsWidget::Database);
  EXPECT_EQ(page.currentDatabase(), database.id);
  ASSERT_TRUE(spinUntil([&] {
    return std::any_of(page.projectPreviews().cbegin(), page.projectPreviews().cend(),
                       [](const ProjectPreviewData& p) { return p.name == "Hydrants"; });
  }));

  // The same repository again under the same endpoint only selects it.
  page.createServer();
  editor->nameEdit->setText("Office again");
  editor->endpointEdit->setText(database.url);
  page.saveNewSource();
  ASSERT_TRUE(spinUntil([&] { return page.currentSelectionKind() == ProjectsWidget::Database; }, 10000));
  EXPECT_EQ(page.serverProfiles().size(), 2);

  // Under another endpoint it offers to move the configured connection there instead.
  test::ScriptedHttpServer front([&](const test::ScriptedRequest& request) {
    return test::forwardTo(request, QUrl(database.url).port());
  });
  boxes.answer = QMessageBox::Yes;
  page.createServer();
  editor->nameEdit->setText("Office moved");
  editor->endpointEdit->setText(front.url());
  page.saveNewSource();
  ASSERT_TRUE(spinUntil([&] { return profileOf(page, database.id)->endpoint == front.url(); }, 10000));
  EXPECT_EQ(boxes.titles, QStringList{"Database already configured"});
  EXPECT_EQ(storedProfile(loadProjectServerProfiles(), database.id)->endpoint, front.url());
  EXPECT_EQ(page.serverProfiles().size(), 2);
  EXPECT_EQ(page.currentDatabase(), database.id);
}

TEST(ProjectsPage, UnverifiedConnectionsAreSavedPendingOnceAndALocalOneByItsIdentity) {
  PageDataHome home;
  DiskGuiStore disk;
  ProjectsWidget page;
  Boxes boxes(page);
  boxes.answer = QMessageBox::Yes;
  DatabaseInspectorConnection* editor = editorOf(page);
  const auto add = [&](const QString& name, int kind, const QString& value) {
    boxes.clear();
    page.createServer();
    editor->nameEdit->setText(name);
    editor->kindCombo->setCurrentIndex(kind);
    (kind == 0 ? editor->endpointEdit : editor->pathEdit)->setText(value);
    page.saveNewSource();
    spinUntil(
        [&] {
          return !boxes.titles.isEmpty() || page.currentSelectionKind() != ProjectsWidget::NewConnection;
        },
        10000);
  };
  add("Away", 0, "http://127.0.0.1:9");
  EXPECT_EQ(boxes.titles, QStringList{"Database unreachable"});
  ASSERT_EQ(page.serverProfiles().size(), 2);
  EXPECT_TRUE(page.serverProfiles().last().pending);
  add("Away again", 0, "http://127.0.0.1:9");
  EXPECT_EQ(boxes.titles, QStringList({"Database unreachable", "Database already configured"}));
  EXPECT_EQ(page.serverProfiles().size(), 2);
  // The store's lock held elsewhere: the list stays as it was and the user is told.
  const auto files = disk.payloads();
  {
    test::LockHolder lock(disk);
    add("Elsewhere", 0, "http://127.0.0.1:10");
  }
  EXPECT_EQ(boxes.titles, QStringList({"Database unreachable", "Cannot save database profiles"}));
  EXPECT_EQ(page.serverProfiles().size(), 2);
  EXPECT_EQ(disk.payloads(), files);

  // A directory below a regular file cannot hold a database: saved pending on Yes.
  QFile blocker(home.path("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  add("Blocked", 1, home.path("file/data"));
  EXPECT_EQ(boxes.titles, QStringList{"Embedded database unavailable"});
  ASSERT_EQ(page.serverProfiles().size(), 3);
  EXPECT_TRUE(page.serverProfiles().last().pending);

  add("Archive", 1, home.path("archive/./"));
  EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join(" | ").toStdString();
  ASSERT_EQ(page.serverProfiles().size(), 4);
  const ProjectServerProfile archive = page.serverProfiles().last();
  EXPECT_FALSE(archive.pending);
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(archive.repositoryId));
  EXPECT_EQ(archive.localPath, home.path("archive"));
  EXPECT_EQ(archive.authMode, "None");
  EXPECT_EQ(page.currentDatabase(), archive.repositoryId);
  EXPECT_EQ(loadProjectServerProfiles().size(), 4);
}

// A test CA and two certificates it signed: one for 127.0.0.1, one for another name.
bool writeCertificates(const QString& dir) {
  const std::string d = dir.toStdString();
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2";
  const std::string quiet = " >/dev/null 2>&1";
  auto leaf = [&](const std::string& file, const std::string& name) {
    return "openssl req -x509" + key + " -subj /CN=" + file + " -addext subjectAltName=" + name + " -CA '" +
           d + "/ca.pem' -CAkey '" + d + "/ca.key' -keyout '" + d + "/" + file + ".key' -out '" + d + "/" +
           file + ".pem'" + quiet;
  };
  const std::string ca = "openssl req -x509" + key + " -subj /CN=Test-CA -keyout '" + d + "/ca.key' -out '" +
                         d + "/ca.pem'" + quiet;
  return std::system(ca.c_str()) == 0 && std::system(leaf("right", "IP:127.0.0.1").c_str()) == 0 &&
         std::system(leaf("wrong", "DNS:other.invalid").c_str()) == 0;
}

TEST(ProjectsPage, AnHttpsDatabaseIsVerifiedAgainstItsCertificateAndAWrongNameIsRefused) {
  PageDataHome home;
  DiskGuiStore disk;
  QTemporaryDir certificates;
  ASSERT_TRUE(writeCertificates(certificates.path()));
  const QString id = test::uuid(41);
  const auto handler = [id](const map::test::RecordedRequest&) {
    return map::test::Reply{200, identityOf(id).toStdString(), "application/json"};
  };
  const std::string d = certificates.path().toStdString();
  map::test::LocalHttpServer right(handler, d + "/right.pem", d + "/right.key");
  map::test::LocalHttpServer wrong(handler, d + "/wrong.pem", d + "/wrong.key");
  const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusted = system;
  trusted.setCaCertificates(QSslCertificate::fromPath(certificates.filePath("ca.pem")));
  QSslConfiguration::setDefaultConfiguration(trusted);

  ProjectsWidget page;
  Boxes boxes(page);
  boxes.answer = QMessageBox::No;
  DatabaseInspectorConnection* editor = editorOf(page);
  page.createServer();
  editor->nameEdit->setText("Elsewhere");
  editor->endpointEdit->setText(QStringLiteral("https://127.0.0.1:%1").arg(wrong.port()));
  page.saveNewSource();
  ASSERT_TRUE(spinUntil([&] { return !boxes.titles.isEmpty(); }, 10000));
  EXPECT_EQ(boxes.titles, QStringList{"Database unreachable"});
  EXPECT_TRUE(wrong.requests().empty());
  EXPECT_EQ(profileOf(page, id), nullptr);

  editor->nameEdit->setText("Secure");
  editor->endpointEdit->setText(QStringLiteral("https://127.0.0.1:%1").arg(right.port()));
  page.saveNewSource();
  ASSERT_TRUE(spinUntil([&] { return profileOf(page, id) != nullptr; }, 10000));
  EXPECT_EQ(boxes.titles.size(), 1);
  QSslConfiguration::setDefaultConfiguration(system);
}

// A page on one remote database that nobody answers, selected, with the profile's source running.
struct RemotePage {
  explicit RemotePage(ProjectServerProfile profile, QList<ProjectServerProfile> others = {})
      : profile(profile) {
    others.append(profile);
    store(others);
    page = std::make_unique<ProjectsWidget>();
    boxes = std::make_unique<Boxes>(*page);
    page->select(ProjectsWidget::Database, profile.repositoryId);
    editor = editorOf(*page);
    spinUntil([&] { return page->sourceSession(this->profile.repositoryId) != nullptr; }, 5000);
  }
  std::shared_ptr<ZoftaConnection> connection() const {
    const ProjectsWidget::SourceSession* session = page->sourceSession(profile.repositoryId);
    return session ? session->connection : nullptr;
  }
  const ProjectServerProfile& current() const { return *profileOf(*page, profile.repositoryId); }
  ProjectServerProfile stored() const {
    const QList<ProjectServerProfile> loaded = loadProjectServerProfiles();
    const ProjectServerProfile* found = storedProfile(loaded, profile.repositoryId);
    return found ? *found : ProjectServerProfile{};
  }

  ProjectServerProfile profile;
  std::unique_ptr<ProjectsWidget> page;
  std::unique_ptr<Boxes> boxes;
  DatabaseInspectorConnection* editor = nullptr;
};

TEST(ProjectsPage, AnEndpointEditIsCheckedAndRestartsTheSourceOnlyWhenItChangesTheTransport) {
  PageDataHome home;
  DiskGuiStore disk;
  RemotePage remotePage(remote("Office", test::uuid(51), "http://127.0.0.1:9"));
  DatabaseInspectorConnection& editor = *remotePage.editor;
  struct Case {
    QString endpoint;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"http://user:pw@127.0.0.1:9", false},
      {"http://127.0.0.1:9/?key=1", false},
      {"http://127.0.0.1:9/#frag", false},
      {"gopher://127.0.0.1:9", false},
      {"http://", false},
      {"https://127.0.0.1:10/base", true},
      {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint.toStdString());
    remotePage.boxes->clear();
    const QString before = remotePage.current().endpoint;
    const std::weak_ptr<ZoftaConnection> running = remotePage.connection();
    editor.endpointEdit->setText(c.endpoint);
    emit editor.endpointEdit->editingFinished();
    EXPECT_EQ(remotePage.current().endpoint, c.accepted ? c.endpoint : before);
    EXPECT_EQ(remotePage.stored().endpoint, c.accepted ? c.endpoint : before);
    EXPECT_EQ(editor.endpointEdit->text(), c.accepted ? c.endpoint : before);
    EXPECT_EQ(remotePage.boxes->titles, c.accepted ? QStringList() : QStringList{"Invalid server URL"});
    EXPECT_EQ(running.expired(), c.accepted);
  }

  // A refused endpoint that another field's edit meets is left out silently; the authentication
  // mode is saved and the source restarted for it.
  remotePage.boxes->clear();
  const std::weak_ptr<ZoftaConnection> running = remotePage.connection();
  editor.endpointEdit->setText("http://user:pw@127.0.0.1:9");
  editor.authCombo->setCurrentIndex(1);
  EXPECT_TRUE(remotePage.boxes->titles.isEmpty());
  EXPECT_EQ(remotePage.stored().authMode, "API token");
  EXPECT_EQ(remotePage.stored().endpoint, "");
  EXPECT_TRUE(running.expired());

  // Nothing changed: nothing saved, nothing restarted.
  const auto files = disk.payloads();
  const std::weak_ptr<ZoftaConnection> kept = remotePage.connection();
  editor.endpointEdit->setText("");
  emit editor.endpointEdit->editingFinished();
  EXPECT_EQ(disk.payloads(), files);
  EXPECT_FALSE(kept.expired());
}

TEST(ProjectsPage, ALocalDirectoryEditMustBeAbsoluteAndIsStoredCleaned) {
  PageDataHome home;
  DiskGuiStore disk;
  ProjectServerProfile local = remote("Archive", test::uuid(61), QString());
  local.connectionType = "local";
  local.localPath = home.path("archive");
  RemotePage localPage(local);
  DatabaseInspectorConnection& editor = *localPage.editor;
  EXPECT_FALSE(editor.localWidget->isHidden());
  EXPECT_TRUE(editor.remoteWidget->isHidden());
  EXPECT_FALSE(editor.kindCombo->isEnabled());

  editor.pathEdit->setText("  archive/copy ");
  emit editor.pathEdit->editingFinished();
  EXPECT_EQ(localPage.boxes->titles, QStringList{"Invalid directory"});
  EXPECT_EQ(editor.pathEdit->text(), local.localPath);
  EXPECT_EQ(localPage.stored().localPath, local.localPath);

  editor.pathEdit->setText(home.path("a/./b/../c/"));
  emit editor.pathEdit->editingFinished();
  EXPECT_EQ(localPage.stored().localPath, home.path("a/c"));
  EXPECT_EQ(localPage.boxes->titles.size(), 1);

  // A directory picked with Browse… is applied at once; a cancelled picker changes nothing.
  for (const bool picked : {false, true}) {
    editor.browseButton->click();
    auto* picker = localPage.page->findChild<QFileDialog*>("projectsDataDirectoryDialog");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->directory().absolutePath(), home.path("a/c"));
    if (picked) {
      emit picker->fileSelected(home.path("picked"));
      picker->close();
    } else {
      picker->reject();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(localPage.stored().localPath, picked ? home.path("picked") : home.path("a/c"));
  }
}

TEST(ProjectsPage, ThePersonalDatabaseKeepsItsEndpointAndAFailedSaveRestoresTheProfile) {
  PageDataHome home;
  DiskGuiStore disk;
  ProjectServerProfile personal = remote("Mine", test::uuid(71), "http://127.0.0.1:9");
  personal.personal = true;
  RemotePage remotePage(personal);
  DatabaseInspectorConnection& editor = *remotePage.editor;
  const auto files = disk.payloads();
  editor.endpointEdit->setText("http://127.0.0.1:10");
  emit editor.endpointEdit->editingFinished();
  EXPECT_EQ(remotePage.boxes->titles, QStringList{"Personal database"});
  EXPECT_EQ(editor.endpointEdit->text(), personal.endpoint);
  EXPECT_EQ(remotePage.current().endpoint, personal.endpoint);
  EXPECT_EQ(disk.payloads(), files);

  // The store's lock held elsewhere: the profile in the page is put back and the user told.
  remotePage.boxes->clear();
  {
    test::LockHolder lock(disk);
    editor.authCombo->setCurrentIndex(2);
  }
  EXPECT_EQ(remotePage.boxes->titles, QStringList{"Cannot save database profiles"});
  EXPECT_EQ(remotePage.current().authMode, "None");
  EXPECT_EQ(editor.authCombo->currentData().toString(), "None");
  EXPECT_EQ(disk.payloads(), files);
}

// The chooser the program opens, once it shows.
QPointer<QFileDialog> shownWireGuardChooser() {
  QPointer<QFileDialog> chooser;
  static_cast<void>(QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible())
            chooser = dialog;
        }
        return !chooser.isNull();
      },
      5000));
  return chooser;
}

TEST(ProjectsPage, AWireGuardProfileImportedFromAFileIsStoredAndChosenForTheConnection) {
  PageDataHome home;
  DiskGuiStore disk;
  importWireGuard("office");
  const QByteArray text =
      "# Office\r\n[Interface]\r\nPrivateKey = wH3l4+zjfMYbv1NHOwcrQ6SpMa/YvfQK5ZdpjIsvq1E=\r\n"
      "Address = 10.7.0.2/32\r\n[Peer]\r\nPublicKey = p4QM1vHdVY6tJnQDOo/1uQYcV1zHXaMT9/rtsYkoKDc=\r\n"
      "Endpoint = 127.0.0.1:51820\r\nAllowedIPs = 192.0.2.0/24\r\n";
  QFile file(home.path("Office.conf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  ProjectsWidget page;
  page.resize(1200, 800);
  page.show();
  page.createServer();
  DatabaseInspectorConnection* editor = editorOf(page);
  // The user opens the WireGuard group by its check box, presses the import button and picks
  // the file in the chooser.
  QStyleOptionGroupBox option;
  option.initFrom(editor->wireGuardGroup);
  option.subControls = QStyle::SC_GroupBoxCheckBox;
  option.features = QStyleOptionFrame::None;
  const QRect box = editor->wireGuardGroup->style()->subControlRect(
      QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, editor->wireGuardGroup);
  QTest::mouseClick(editor->wireGuardGroup, Qt::LeftButton, {}, box.center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->importWireGuardButton->isVisible(); }, 2000));
  bool picked = false;
  QTimer::singleShot(0, [&] {
    velto::test::pickInChooser(shownWireGuardChooser(), home.path("Office.conf"));
    picked = true;
  });
  QTest::mouseClick(editor->importWireGuardButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picked; }, 10000));
  EXPECT_EQ(page.findChild<QMessageBox*>("wireguardImportWarning"), nullptr);

  // Stored under the file's name made unique, byte for byte, and chosen for the connection.
  EXPECT_EQ(editor->wireGuardCombo->currentText(), "Office (2)");
  const QString id = editor->wireguardProfileId();
  QByteArray stored;
  ASSERT_TRUE(network::readWireGuardProfileText(id, &stored));
  EXPECT_EQ(stored, text);
}

TEST(ProjectsPage, AMissingWireGuardProfileIsKeptThroughASaveAndAChosenOneIsStored) {
  PageDataHome home;
  DiskGuiStore disk;
  const QString office = QString::fromStdString(importWireGuard("Office"));
  ProjectServerProfile tunnelled = remote("Tunnelled", test::uuid(81), "http://127.0.0.1:9");
  tunnelled.wireGuardProfileId = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a70";
  RemotePage remotePage(tunnelled);
  DatabaseInspectorConnection& editor = *remotePage.editor;
  EXPECT_EQ(editor.wireGuardCombo->currentText(), "Missing profile (not usable)");
  EXPECT_FALSE(editor.wireGuardGroup->isCollapsed());
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate("fr"));
  QCoreApplication::processEvents();
  editor.authCombo->setCurrentIndex(1);
  velto::config::GuiLanguage::instance().restore();
  QCoreApplication::processEvents();
  EXPECT_EQ(remotePage.stored().authMode, "API token");
  EXPECT_EQ(remotePage.stored().wireGuardProfileId, tunnelled.wireGuardProfileId);
  EXPECT_EQ(editor.wireguardProfileId(), tunnelled.wireGuardProfileId);

  const int officeIndex = editor.wireGuardCombo->findData(office);
  ASSERT_GT(officeIndex, 0);
  editor.wireGuardCombo->setCurrentIndex(officeIndex);
  emit editor.wireGuardCombo->activated(officeIndex);
  EXPECT_EQ(remotePage.stored().wireGuardProfileId, office);
  emit editor.wireGuardCombo->activated(0);
  EXPECT_EQ(remotePage.stored().wireGuardProfileId, "");
  EXPECT_TRUE(editor.wireGuardGroup->isCollapsed());
  EXPECT_TRUE(remotePage.boxes->titles.isEmpty());
}

TEST(ProjectsPage, VerifyingARepositoryReportsItsIdentityOrWhyItFailed) {
  PageDataHome home;
  DiskGuiStore disk;
  const test::ServedDatabase database = test::startEmbedded(home.path("db"));
  const test::ServedDatabase other = test::startEmbedded(home.path("other"));
  struct Case {
    const char* what;
    QString endpoint;
    QString title;
    QString text;
  };
  const std::vector<Case> cases = {
      {"the configured repository", database.url, "Verify repository", "Verified repository " + database.id},
      {"another repository", other.url, "ZOFTA verification failed", "Invalid ZOFTA identity"},
      {"nobody", "http://127.0.0.1:9", "ZOFTA verification failed", "HTTP 0 ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiskGuiStore fresh;
    RemotePage remotePage(remote("Office", database.id, c.endpoint));
    remotePage.editor->verifyButton->click();
    ASSERT_TRUE(spinUntil([&] { return !remotePage.boxes->titles.isEmpty(); }, 10000));
    EXPECT_EQ(remotePage.boxes->titles, QStringList{c.title});
    EXPECT_TRUE(remotePage.boxes->texts.first().startsWith(c.text))
        << remotePage.boxes->texts.first().toStdString();
  }
}

TEST(ProjectsPage, ADatabaseIsRenamedAndDescribedInItsOverview) {
  PageDataHome home;
  DiskGuiStore disk;
  ProjectServerProfile office = remote("Office", test::uuid(91), "http://127.0.0.1:9");
  office.personal = true;
  RemotePage remotePage(office, {remote("Depot", test::uuid(92), "http://127.0.0.1:9")});
  ProjectsWidget& page = *remotePage.page;
  auto* overview = page.findChild<QWidget*>("projectsDatabaseOverviewForm");
  auto* name = overview->findChild<QLineEdit*>("projectInspectorName");
  auto* description = overview->findChild<QTextEdit*>("projectInspectorDescription");
  auto* title = page.findChild<QLabel*>("projectsInspectorTitle");
  ASSERT_EQ(name->text(), "Office");
  struct Case {
    QString typed;
    QString stored;
    QStringList boxes;
  };
  for (const Case& c : {Case{"DEPOT", "Office", {"Already exists"}},
                        Case{"  ", "Office", {"Invalid database name"}}, Case{"OFFICE", "OFFICE", {}}}) {
    SCOPED_TRACE(c.typed.toStdString());
    remotePage.boxes->clear();
    name->setText(c.typed);
    emit name->editingFinished();
    EXPECT_EQ(remotePage.stored().name, c.stored);
    EXPECT_EQ(name->text(), c.stored);
    EXPECT_EQ(remotePage.boxes->titles, c.boxes);
  }
  EXPECT_TRUE(title->text().contains("OFFICE")) << title->text().toStdString();

  // A description is saved without reconnecting.
  const std::weak_ptr<ZoftaConnection> running = remotePage.connection();
  description->setPlainText("Head office");
  EXPECT_EQ(remotePage.stored().description, "Head office");
  EXPECT_FALSE(running.expired());

  // The personal lock drops the whole call: the name typed alongside the endpoint stays unsaved.
  remotePage.boxes->clear();
  name->setText("Renamed");
  remotePage.editor->endpointEdit->setText("http://127.0.0.1:10");
  emit remotePage.editor->endpointEdit->editingFinished();
  EXPECT_EQ(remotePage.boxes->titles, QStringList{"Personal database"});
  EXPECT_EQ(remotePage.stored().name, "OFFICE");
  EXPECT_EQ(remotePage.current().name, "OFFICE");
  EXPECT_EQ(remotePage.stored().endpoint, office.endpoint);
}

QLineEdit* overviewName(ProjectsWidget& page, const char* form) {
  auto* overview = page.findChild<QWidget*>(QString::fromLatin1(form));
  return overview ? overview->findChild<QLineEdit*>("projectInspectorName") : nullptr;
}

QString projectName(const ProjectsWidget& page, const QString& key) {
  for (const ProjectPreviewData& project : page.projectPreviews()) {
    if (project.key == key)
      return project.name;
  }
  return "(none)";
}

// A database project's name changes in the database, guarded by the name the page last saw.
TEST(ProjectsPage, ADatabaseProjectIsRenamedThroughItsDatabase) {
  PageDataHome home;
  DiskGuiStore disk;
  const test::ServedDatabase database = test::startEmbedded(home.path("db"));
  const QString mains = test::createProject(database.url, "Mains");
  test::createProject(database.url, "Valves");
  test::ScriptedHttpServer front([&](const test::ScriptedRequest& request) {
    return test::forwardTo(request, QUrl(database.url).port());
  });
  RemotePage remotePage(remote("Office", database.id, front.url()));
  ProjectsWidget& page = *remotePage.page;
  const QString key = database.id + "|" + mains;
  ASSERT_TRUE(
      spinUntil([&] { return projectName(page, key) == "Mains" && page.isSourceReady(database.id); }));
  page.select(ProjectsWidget::Project, key);
  QLineEdit* name = overviewName(page, "projectsProjectOverviewForm");
  ASSERT_NE(name, nullptr);
  const QString twoByte(100, QChar(0x00e9));
  struct Refusal {
    QString name;
    const char* title;
  };
  for (const Refusal& c : {Refusal{twoByte + "a", "Invalid project name"},
                           Refusal{"   ", "Invalid project name"}, Refusal{"VALVES", "Already exists"}}) {
    SCOPED_TRACE(c.name.toStdString());
    remotePage.boxes->clear();
    name->setText(c.name);
    emit name->editingFinished();
    EXPECT_EQ(remotePage.boxes->titles, QStringList{c.title});
    EXPECT_EQ(name->text(), "Mains");
  }
  // Its description is the database's to keep: an edit in the overview sends nothing.
  page.findChild<QWidget*>("projectsProjectOverviewForm")
      ->findChild<QTextEdit*>("projectInspectorDescription")
      ->setPlainText("Changed here");
  EXPECT_EQ(front.writeCount(), 0);

  // Exactly 200 bytes is sent, and the page shows the name once the catalogue is read again.
  remotePage.boxes->clear();
  name->setText(twoByte);
  emit name->editingFinished();
  ASSERT_TRUE(spinUntil([&] { return projectName(page, key) == twoByte; }));
  EXPECT_EQ(front.writeCount(), 1);
  EXPECT_TRUE(remotePage.boxes->titles.isEmpty());
  EXPECT_EQ(test::call(database.url, "GET", "/projects/" + mains).value("name").toString(), twoByte);

  // Renamed elsewhere meanwhile: the database refuses, the writer's message is shown and the
  // page reads the name the database holds.
  test::call(database.url, "PATCH", "/projects/" + mains, {{"expectedName", twoByte}, {"name", "Elsewhere"}});
  ASSERT_TRUE(spinUntil([&] { return !page.catalogueWriter()->isBusy(); }));
  name = overviewName(page, "projectsProjectOverviewForm");
  name->setText("Mine");
  emit name->editingFinished();
  ASSERT_TRUE(spinUntil([&] { return projectName(page, key) == "Elsewhere"; }));
  ASSERT_EQ(remotePage.boxes->titles, QStringList{"Project rename failed"});
  EXPECT_TRUE(remotePage.boxes->texts.first().contains("ZOFTA rename failed"))
      << remotePage.boxes->texts.first().toStdString();
}

QStringList branchNamesOfRevisions(const ProjectPreviewData& project) {
  QStringList names;
  for (const ProjectPreviewRevision& revision : project.revisions)
    names << revision.branchName;
  return names;
}

// The demonstration data's texts change in memory; a name is taken only when it is new and free.
TEST(PreviewEdits, ANameIsTakenWhenNewAndFreeAndRenamedBranchesCarryTheirRevisions) {
  QList<ProjectPreviewData> previews;
  PreviewTranslationSources sources;
  seedDemonstrationCatalogue(previews, sources);
  ASSERT_EQ(previews.size(), 2);
  const QString south = previews[1].name;
  struct ProjectCase {
    QString name;
    bool renamed;
  };
  for (const ProjectCase& c : {ProjectCase{"", false}, ProjectCase{previews[0].name, false},
                               ProjectCase{south.toUpper(), false}, ProjectCase{"Harbour", true}}) {
    SCOPED_TRACE(c.name.toStdString());
    const QString before = previews[0].name;
    EXPECT_EQ(editPreviewProject(previews, "preview-north", c.name, "Edited " + c.name, {c.name}), c.renamed);
    EXPECT_EQ(previews[0].name, c.renamed ? c.name : before);
    EXPECT_EQ(previews[0].description, "Edited " + c.name);
    EXPECT_EQ(previews[0].tags, QStringList{c.name});
  }
  EXPECT_FALSE(editPreviewProject(previews, "preview-nowhere", "Lost", "", {}));

  ProjectPreviewData& north = previews[0];
  const QStringList before = branchNamesOfRevisions(north);
  ASSERT_EQ(before, QStringList({"main", "pressure-study", "pressure-study", "main"}));
  EXPECT_FALSE(editPreviewBranch(north, "north-main", "PRESSURE-STUDY", "taken", {}));
  EXPECT_EQ(branchNamesOfRevisions(north), before);
  EXPECT_EQ(north.branches[0].description, "taken");
  EXPECT_TRUE(editPreviewBranch(north, "north-study", "pressure", "renamed", {"a", "b"}));
  EXPECT_EQ(branchNamesOfRevisions(north), QStringList({"main", "pressure", "pressure", "main"}));
  EXPECT_EQ(north.branches[1].name, "pressure");
  EXPECT_EQ(north.branches[1].tags, QStringList({"a", "b"}));
  // The other project's branch of the same name is its own.
  EXPECT_EQ(branchNamesOfRevisions(previews[1]), QStringList{"main"});
  EXPECT_FALSE(editPreviewBranch(north, "north-nowhere", "x", "", {}));
}

// A built-in database whose root cannot be made (a file stands where its folder belongs): the
// page says why, on the database's row and in words in the inspector the user opens.
TEST(ProjectsPage, ALocalDatabaseThatCannotStartShowsTheReason) {
  PageDataHome home;
  DiskGuiStore disk;
  const QString root = QDir::cleanPath(defaultLocalZoftaPath());
  {
    QFile blocker(root);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << root.toStdString();
    blocker.write("not a folder");
  }
  QString reason;
  ASSERT_TRUE(velto::map_server::embeddedZoftaEndpoint(root, false, nullptr, &reason).isEmpty());
  ASSERT_FALSE(reason.isEmpty());
  // It was known and personal on an earlier start.
  ProjectServerProfile known;
  known.name = QStringLiteral("Local database");
  known.repositoryId = test::uuid(41);
  known.connectionType = QStringLiteral("local");
  known.authMode = QStringLiteral("None");
  known.localPath = root;
  store({known});

  QStringList notices;
  ProjectsWidget page;
  page.setMessageSeam(
      [&](QMessageBox::Icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
        notices << text;
        return QMessageBox::Ok;
      });
  page.resize(1200, 800);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  auto* tree = page.findChild<QTreeWidget*>("projectsTree");
  ASSERT_NE(tree, nullptr);
  const auto row = [&]() -> QTreeWidgetItem* {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == "s:" + known.repositoryId)
        return tree->topLevelItem(i);
    }
    return nullptr;
  };
  ASSERT_TRUE(spinUntil([&] { return row() && row()->toolTip(0).contains(reason); }, 10000))
      << (row() ? row()->toolTip(0).toStdString() : std::string("no row"));
  EXPECT_TRUE(row()->toolTip(0).contains("Unavailable")) << row()->toolTip(0).toStdString();

  // The user opens the database's inspector.
  tree->scrollToItem(row());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row()).center());
  ASSERT_EQ(page.currentSelectionKind(), ProjectsWidget::Database);
  auto* health = page.findChild<QLabel*>("projectsDatabaseHealthStatus");
  auto* shownReason = page.findChild<QLabel*>("projectsDatabaseHealthReason");
  ASSERT_TRUE(health && shownReason);
  EXPECT_TRUE(spinUntil([&] { return shownReason->isVisible(); }, 5000));
  EXPECT_EQ(health->text(), "Unavailable");
  EXPECT_TRUE(health->isVisible());
  EXPECT_TRUE(shownReason->text().contains(reason)) << shownReason->text().toStdString();
  EXPECT_TRUE(page.findChild<QLabel*>("serversPreviewStatus")->text().contains(reason));
  // No later try can mend it: the page does not try again by itself.
  const ProjectsWidget::SourceSession* session = page.sourceSession(known.repositoryId);
  ASSERT_NE(session, nullptr);
  EXPECT_FALSE(session->retryTimer->isActive());
  EXPECT_FALSE(session->message.contains("Retrying")) << session->message.toStdString();
}

// The program started again while its earlier run, still ending, holds the built-in database: the
// page says who holds it, and once that process is gone it takes the database by itself (the
// user's refresh is not needed), says so, lists its projects and offers Create again. The earlier
// run is a database server in a child process on the same root.
TEST(ProjectsPage, ABuiltinDatabaseAnotherProcessHeldIsTakenOnceItIsFree) {
  PageDataHome home;
  DiskGuiStore disk;
  const QString root = QDir::cleanPath(defaultLocalZoftaPath());
  QProcess earlier;
  earlier.start(QStringLiteral(VELTO_ZOFTA_SERVE), {root});
  ASSERT_TRUE(earlier.waitForStarted(10000));
  ASSERT_TRUE(
      spinUntil([&] { return earlier.canReadLine() || earlier.state() != QProcess::Running; }, 30000));
  const QString url = QString::fromLocal8Bit(earlier.readLine()).trimmed();
  ASSERT_TRUE(url.startsWith("http://127.0.0.1:")) << url.toStdString();
  // The earlier run made a project in its personal database.
  const QString credential = velto::test::publishedCredential(root);
  const auto ask = [&](const QByteArray& verb, const QString& path, const QJsonObject& body) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url + "/zofta/v1" + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer " + credential.toLatin1());
    std::unique_ptr<QNetworkReply> reply(
        verb == "GET" ? manager.get(request)
                      : manager.sendCustomRequest(request, verb, QJsonDocument(body).toJson()));
    spinUntil([&] { return reply->isFinished(); });
    return QJsonDocument::fromJson(reply->readAll()).object();
  };
  const QJsonObject author{{"id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"}, {"name", "Engineer"}};
  ASSERT_FALSE(ask("POST", "/projects", {{"name", "Hydrants"}, {"author", author}, {"message", "first"}})
                   .value("id")
                   .toString()
                   .isEmpty());
  ProjectServerProfile known;
  known.name = QStringLiteral("Local database");
  known.repositoryId = ask("GET", "/repository", {}).value("repositoryId").toString();
  ASSERT_TRUE(ZoftaIdentity::isUuidV7(known.repositoryId));
  known.connectionType = QStringLiteral("local");
  known.authMode = QStringLiteral("None");
  known.localPath = root;
  known.personal = true;
  store({known});

  ProjectsWidget page;
  Boxes boxes(page);
  page.resize(1200, 800);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  page.select(ProjectsWidget::Database, known.repositoryId);
  ASSERT_EQ(page.currentSelectionKind(), ProjectsWidget::Database);
  auto* status = page.findChild<QLabel*>("serversPreviewStatus");
  auto* health = page.findChild<QLabel*>("projectsDatabaseHealthStatus");
  auto* create = page.findChild<QPushButton*>("projectsInspectorCreateProject");
  ASSERT_TRUE(status && health && create);
  const QString held = "another database server owns this project root";
  ASSERT_TRUE(spinUntil([&] { return status->text().contains(held); }, 10000))
      << status->text().toStdString();
  EXPECT_EQ(health->text(), "Unavailable");
  EXPECT_FALSE(create->isEnabled());
  // Tried again less and less often, each time saying when; the test fires each try itself.
  const ProjectsWidget::SourceSession* session = page.sourceSession(known.repositoryId);
  ASSERT_NE(session, nullptr);
  for (const int seconds : {2, 4, 8, 16, 32, 60, 60}) {
    SCOPED_TRACE(seconds);
    ASSERT_TRUE(spinUntil([&] { return session->retryTimer->isActive() && !session->loading; }, 10000));
    EXPECT_EQ(session->retryTimer->interval(), seconds * 1000);
    EXPECT_EQ(session->message, QStringLiteral("%1. Retrying in %2 s.").arg(held).arg(seconds));
    const int tries = session->retryCount;
    session->retryTimer->start(0);
    ASSERT_TRUE(spinUntil([&] { return session->retryCount == tries + 1; }, 10000));
  }

  earlier.terminate();
  ASSERT_TRUE(earlier.waitForFinished(10000));
  // The minute's wait ends now rather than in a minute.
  ASSERT_TRUE(session->retryTimer->isActive());
  session->retryTimer->start(0);
  const auto listed = [&] {
    return std::any_of(page.projectPreviews().cbegin(), page.projectPreviews().cend(),
                       [](const ProjectPreviewData& p) { return p.name == "Hydrants"; });
  };
  EXPECT_TRUE(spinUntil(listed, 30000)) << status->text().toStdString();
  EXPECT_EQ(health->text(), "Available") << status->text().toStdString();
  EXPECT_TRUE(create->isEnabled());
  EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join(" | ").toStdString();
}

}  // namespace
}  // namespace velto::app
