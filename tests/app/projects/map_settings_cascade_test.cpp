// The Maps page's embedded cascade group, offscreen with QTest input, over a scratch settings
// store: stores after the pause or at once on hide, trimmed, applied through the holder's reload;
// new rows' names and the 32-row limit; moves that keep what was typed; the revision conflict; an
// API key only ever shown as bullets; and the rows' WireGuard connections with the import and
// manage buttons beside them.

#include <velto/app/projects/map_settings_widget.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map_server/settings_repository.h>
#include <velto/tunnel/wireguard_profile_list.h>
#include <velto/tunnel/wireguard_profile_storage.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include "file_chooser_walk.h"
#include "map_settings_test_support.h"
#include "qt_printers.h"
#include "settings_test_support.h"

namespace velto::app {
namespace {

const QByteArray cascadePageKey = "north-read-key-7731";

class CascadeGroupTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The WireGuard profiles the connection choices list start empty.
    test::useMemoryGuiStore();
    map_server::MapCascadeConfig cascade;
    map_server::MapCascadeUpstream north;
    north.name = QStringLiteral("north");
    north.url = QUrl(QStringLiteral("http://127.0.0.1:8101"));
    north.apiKey = cascadePageKey;
    cascade.upstreams = {north};
    cascade.jpegQuality = 60;
    ASSERT_TRUE(scratch.open()->saveCascade(cascade, QString(), nullptr, nullptr));
    page = std::make_unique<MapSettingsWidget>(catalog, nullptr, [this](QString*) {
      ++reloads;
      return true;
    });
    page->show();
    table = page->cascadeTable();
  }

  map_server::MapCascadeConfig stored() const {
    map_server::MapCascadeConfig config;
    EXPECT_TRUE(scratch.open()->readCascade(&config, nullptr, nullptr));
    return config;
  }
  QLineEdit* openEditor() const {
    for (QLineEdit* editor :
         table->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (editor->isVisible() && editor->echoMode() == QLineEdit::Normal) {
        return editor;
      }
    }
    return nullptr;
  }
  void typeInto(int row, int column, const QString& text) {
    table->setCurrentCell(row, column);
    table->editItem(table->item(row, column));
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits a returned editor on its next pass.
    QCoreApplication::processEvents();
  }

  map_server::test::MapSettingsScratch scratch;
  map::MapProviderCatalog catalog;
  int reloads = 0;
  std::unique_ptr<MapSettingsWidget> page;
  QTableWidget* table = nullptr;
};

TEST_F(CascadeGroupTest, AnEditIsStoredTrimmedAtOnceOnHideAndApplied) {
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("http://127.0.0.1:8101"));
  EXPECT_EQ(page->jpegQuality()->value(), 60);
  EXPECT_FALSE(page->cascadeTimer()->isActive()) << "loading schedules nothing";

  // The key only as bullets: no item text, tooltip or accessible text holds it.
  auto* key = qobject_cast<QLineEdit*>(table->cellWidget(0, 2));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->echoMode(), QLineEdit::Password);
  EXPECT_EQ(key->text().toUtf8(), cascadePageKey);
  const QString secret = QString::fromLatin1(cascadePageKey);
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    EXPECT_FALSE(widget->toolTip().contains(secret));
    EXPECT_FALSE(widget->accessibleName().contains(secret));
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget)) {
      EXPECT_FALSE(accessible->text(QAccessible::Value).contains(secret))
          << widget->metaObject()->className();
      EXPECT_FALSE(accessible->text(QAccessible::Name).contains(secret));
    }
  }
  for (int column = 0; column < 2; ++column) {
    EXPECT_FALSE(table->item(0, column)->text().contains(secret));
  }

  typeInto(0, 0, QStringLiteral("  north-two  "));
  EXPECT_TRUE(page->cascadeTimer()->isActive());
  EXPECT_EQ(page->cascadeStatus()->text(), QStringLiteral("Saving embedded MAP settings automatically..."));
  QTest::qWait(100);
  page->hide();
  EXPECT_FALSE(page->cascadeTimer()->isActive());
  const map_server::MapCascadeConfig config = stored();
  ASSERT_EQ(config.upstreams.size(), 1);
  EXPECT_EQ(config.upstreams[0].name, QStringLiteral("north-two"));
  EXPECT_EQ(config.upstreams[0].apiKey, cascadePageKey);
  EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("  north-two  ")) << "the cell keeps its blanks";
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(page->cascadeStatus()->text(), QStringLiteral("Embedded MAP settings saved and applied."));

  // An editor still open when the page hides is committed and stored too.
  page->show();
  table->setCurrentCell(0, 1);
  table->editItem(table->item(0, 1));
  QLineEdit* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("http://127.0.0.1:8102"));
  page->hide();
  EXPECT_EQ(stored().upstreams[0].url, QUrl(QStringLiteral("http://127.0.0.1:8102")));
  EXPECT_EQ(reloads, 2);
}

TEST_F(CascadeGroupTest, NewRowsTakeTheFirstFreeNameUpToThirtyTwoAndWaitForTheirUrl) {
  typeInto(0, 0, QStringLiteral("upstream1"));
  QTest::mouseClick(page->addUpstreamButton(), Qt::LeftButton);
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("upstream2"));
  QTest::mouseClick(page->confirmUpstreamButton(), Qt::LeftButton);
  page->cascadeTimer()->stop();
  page->saveEmbeddedCascadeSettings();
  EXPECT_EQ(
      page->cascadeStatus()->text(),
      QStringLiteral("Not saved yet: Invalid MAP upstream URL. Correct the settings to save automatically."));
  EXPECT_EQ(stored().upstreams[0].name, QStringLiteral("north")) << "nothing written";

  // A capital letter does not take the name; a gap is filled first.
  table->item(1, 0)->setText(QStringLiteral("upstream3"));
  table->item(0, 0)->setText(QStringLiteral("Upstream1"));
  QTest::mouseClick(page->addUpstreamButton(), Qt::LeftButton);
  EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("upstream1"));
  while (table->rowCount() < 32) {
    QTest::mouseClick(page->addUpstreamButton(), Qt::LeftButton);
  }
  QTest::mouseClick(page->addUpstreamButton(), Qt::LeftButton);
  EXPECT_EQ(table->rowCount(), 32);
  EXPECT_EQ(page->cascadeStatus()->text(), QStringLiteral("At most 32 MAP upstream servers are supported."));
}

TEST_F(CascadeGroupTest, MovesKeepWhatWasTypedAndAConflictingStoreIsRefused) {
  QTest::mouseClick(page->addUpstreamButton(), Qt::LeftButton);
  QTest::keyClick(openEditor(), Qt::Key_Escape);
  table->item(1, 1)->setText(QStringLiteral("http://[not a url"));
  page->cascadeTimer()->stop();

  // Up on the first row changes nothing and schedules nothing.
  table->setCurrentCell(0, 0);
  QTest::mouseClick(page->moveUpstreamUpButton(), Qt::LeftButton);
  EXPECT_FALSE(page->cascadeTimer()->isActive());
  table->setCurrentCell(1, 0);
  QTest::mouseClick(page->moveUpstreamUpButton(), Qt::LeftButton);
  EXPECT_TRUE(page->cascadeTimer()->isActive());
  EXPECT_EQ(table->currentRow(), 0);
  EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("upstream1"));
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("http://[not a url")) << "kept as typed";
  EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("http://127.0.0.1:8101"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(table->cellWidget(1, 2))->text().toUtf8(), cascadePageKey);

  // Another writer stored the record meanwhile: the page's store names the old revision.
  table->item(0, 1)->setText(QStringLiteral("http://127.0.0.1:8103"));
  map_server::MapCascadeConfig other;
  QString revision;
  auto repository = scratch.open();
  ASSERT_TRUE(repository->readCascade(&other, &revision, nullptr));
  other.jpegQuality = 90;
  ASSERT_TRUE(repository->saveCascade(other, revision, nullptr, nullptr));
  page->cascadeTimer()->stop();
  page->saveEmbeddedCascadeSettings();
  EXPECT_EQ(page->cascadeStatus()->text(),
            QStringLiteral("Not saved yet: MAP configuration revision conflict. Correct the settings to save "
                           "automatically."));
  EXPECT_EQ(stored().jpegQuality, 90);
  EXPECT_EQ(reloads, 0);
}

const QByteArray cascadeProfileText =
    "[Interface]\nPrivateKey = wH3l4+zjfMYbv1NHOwcrQ6SpMa/YvfQK5ZdpjIsvq1E=\nAddress = 10.7.0.2/32\n[Peer]\n"
    "PublicKey = p4QM1vHdVY6tJnQDOo/1uQYcV1zHXaMT9/rtsYkoKDc=\nEndpoint = 127.0.0.1:51820\nAllowedIPs = "
    "192.0.2.0/24\n";

QStringList cascadeChoiceTexts(const QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i) {
    texts << combo->itemText(i) + '=' + combo->itemData(i).toString();
  }
  return texts;
}

TEST_F(CascadeGroupTest, ConnectionChoicesOfferDirectTheStoredProfilesAndAMissingOne) {
  QString office;
  QString home;
  ASSERT_TRUE(network::importWireGuardProfile("office", cascadeProfileText, &office));
  ASSERT_TRUE(network::importWireGuardProfile("Home", cascadeProfileText, &home));
  const QString gone = QStringLiteral("0b9c5e3a-52d1-4f6e-8b0a-1c2d3e4f5a6b");
  struct ChoiceCase {
    const char* name;
    QString selected;
    QString current;
    QStringList entries;
  };
  const QStringList listed{"Direct connection=", "WireGuard: Home=" + home, "WireGuard: office=" + office};
  for (const ChoiceCase& c :
       std::vector<ChoiceCase>{{"nothing chosen", QString(), "Direct connection", listed},
                               {"a stored profile", office, "WireGuard: office", listed},
                               {"a deleted profile", gone, "Missing profile (not usable)",
                                listed + QStringList{"Missing profile (not usable)=" + gone}}}) {
    SCOPED_TRACE(c.name);
    QComboBox combo;
    page->fillWireGuardConnectionCombo(&combo, c.selected);
    EXPECT_EQ(cascadeChoiceTexts(&combo), c.entries);
    EXPECT_EQ(combo.currentText(), c.current);
    EXPECT_EQ(combo.toolTip(),
              QString::fromUtf8("WireGuard profiles are managed in Settings \u2192 WireGuard VPN"));
  }
}

// A new row is stored only when the user confirms it, with the connection chosen for it: its URL
// alone never reaches the store as a direct upstream.
TEST_F(CascadeGroupTest, ANewRowIsStoredOnlyOnceConfirmedWithItsConnection) {
  QString office;
  ASSERT_TRUE(network::importWireGuardProfile("office", cascadeProfileText, &office));
  page->hide();
  page->show();
  const QString unconfirmed = QStringLiteral(
      "The new upstream is not saved yet: enter its URL, choose its connection, then click \"Confirm "
      "upstream\".");
  QTest::mouseClick(page->addUpstreamButton(), Qt::LeftButton);
  EXPECT_TRUE(page->confirmUpstreamButton()->isEnabled()) << "the new row waits for confirmation";
  QLineEdit* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("http://127.0.0.1:8102"));
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("http://127.0.0.1:8102"));
  EXPECT_FALSE(page->cascadeTimer()->isActive());
  EXPECT_EQ(page->cascadeStatus()->text(), unconfirmed);

  auto* connection = qobject_cast<QComboBox*>(table->cellWidget(1, 3));
  ASSERT_NE(connection, nullptr);
  connection->setFocus();
  QTest::keyClick(connection, Qt::Key_Down);
  ASSERT_EQ(connection->currentData().toString(), office);
  EXPECT_FALSE(page->cascadeTimer()->isActive());
  page->hide();  // stores what is pending: the confirmed rows only
  ASSERT_EQ(stored().upstreams.size(), 1);
  EXPECT_EQ(stored().upstreams[0].name, QStringLiteral("north"));

  page->show();
  table->setCurrentCell(1, 0);
  ASSERT_TRUE(page->confirmUpstreamButton()->isEnabled());
  QTest::mouseClick(page->confirmUpstreamButton(), Qt::LeftButton);
  EXPECT_FALSE(page->confirmUpstreamButton()->isEnabled());
  EXPECT_TRUE(page->cascadeTimer()->isActive());
  page->hide();
  const map_server::MapCascadeConfig config = stored();
  ASSERT_EQ(config.upstreams.size(), 2);
  EXPECT_EQ(config.upstreams[1].url, QUrl(QStringLiteral("http://127.0.0.1:8102")));
  EXPECT_EQ(config.upstreams[1].wireGuardProfileId, office);
  EXPECT_EQ(page->cascadeStatus()->text(), QStringLiteral("Embedded MAP settings saved and applied."));
}

TEST_F(CascadeGroupTest, AnImportedProfileIsChosenInTheOnlyRowAndManageAsksForTheVpnPage) {
  QTemporaryDir folder;
  for (const char* name : {"Office.conf", "Home.conf"}) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cascadeProfileText);
  }
  const auto importByHand = [&](const QString& path) {
    bool picked = false;
    QTimer::singleShot(0, [&] {
      velto::test::pickInChooser(velto::test::shownChooser(), path);
      picked = true;
    });
    QTest::mouseClick(page->importWireGuardButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picked; }, 10000));
  };
  auto* connection = qobject_cast<QComboBox*>(table->cellWidget(0, 3));
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->objectName(), QStringLiteral("embeddedMapCascadeConnection"));
  table->setCurrentIndex(QModelIndex());

  // The only row takes the new profile, which is an edit stored after the pause.
  importByHand(folder.filePath("Office.conf"));
  ASSERT_EQ(network::listWireGuardProfiles().size(), 1);
  const QString office = network::listWireGuardProfiles().front().id;
  EXPECT_EQ(connection->currentText(), QStringLiteral("WireGuard: Office"));
  EXPECT_TRUE(page->cascadeTimer()->isActive());
  page->hide();
  EXPECT_EQ(stored().upstreams[0].wireGuardProfileId, office);

  // With two rows and none current the choices only learn of the new profile.
  page->show();
  QTest::mouseClick(page->addUpstreamButton(), Qt::LeftButton);
  QTest::keyClick(openEditor(), Qt::Key_Escape);
  table->item(1, 1)->setText(QStringLiteral("http://127.0.0.1:8102"));
  page->cascadeTimer()->stop();
  page->saveEmbeddedCascadeSettings();
  table->setCurrentIndex(QModelIndex());
  importByHand(folder.filePath("Home.conf"));
  ASSERT_EQ(network::listWireGuardProfiles().size(), 2);
  for (int row = 0; row < 2; ++row) {
    auto* choice = qobject_cast<QComboBox*>(table->cellWidget(row, 3));
    EXPECT_EQ(choice->count(), 3);
    EXPECT_GE(choice->findText(QStringLiteral("WireGuard: Home")), 0);
  }
  EXPECT_EQ(connection->currentData().toString(), office);
  EXPECT_EQ(qobject_cast<QComboBox*>(table->cellWidget(1, 3))->currentText(),
            QStringLiteral("Direct connection"));
  EXPECT_FALSE(page->cascadeTimer()->isActive()) << "refilling is no edit";

  QSignalSpy manage(page.get(), &MapSettingsWidget::manageWireGuardProfilesRequested);
  QTest::mouseClick(page->manageWireGuardButton(), Qt::LeftButton);
  EXPECT_EQ(manage.count(), 1);
  EXPECT_EQ(page->importWireGuardButton()->text(), QString::fromUtf8("Import WireGuard profile\u2026"));
  EXPECT_EQ(page->manageWireGuardButton()->text(), QString::fromUtf8("Manage WireGuard profiles\u2026"));
}

}  // namespace
}  // namespace velto::app
