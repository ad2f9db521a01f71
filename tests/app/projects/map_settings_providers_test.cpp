// The Maps page's provider editor, offscreen with QTest input, over a GUI catalogue that reads and
// saves through the map settings holder's loopback API on a scratch settings store.

#include <velto/app/projects/map_settings_widget.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map_server/map_upstream_tunnels.h>
#include <velto/map_server/settings_repository.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "map_settings_test_support.h"
#include "qt_printers.h"

namespace velto::app {
namespace {

using map_server::MapProvider;

const QString editorNearId = QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962");
const QString editorFarId = QStringLiteral("6fa459ea-ee8a-4ca4-894e-db77e160355e");

MapProvider editorProvider(const QString& id, const char* name, int minimumZoom, int maximumZoom) {
  MapProvider provider;
  provider.id = id;
  provider.name = QString::fromLatin1(name);
  provider.url = QStringLiteral("http://127.0.0.1:9/%1/{z}/{x}/{y}.png").arg(QLatin1String(name));
  provider.minimumZoom = minimumZoom;
  provider.maximumZoom = maximumZoom;
  return provider;
}

template <typename Condition>
bool editorSpinUntil(Condition condition, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// A scratch store holding two providers, the holder over it, a GUI catalogue reading its API with
// fallbacks kept in memory, and the page over that catalogue once it has loaded.
class ProviderEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.open()->saveProviders(
        {editorProvider(editorNearId, "near", 0, 12), editorProvider(editorFarId, "far", 5, 18)}, QString(),
        nullptr, nullptr));
    map_server::StandaloneMapSettingsBridgeOptions options;
    options.openRepository = [](QString* error) {
      return map_server::SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), error);
    };
    options.tunnels = &tunnels;
    options.cacheDirectory = cache.path();
    bridge = std::make_unique<map_server::StandaloneMapProviderCatalogBridge>(nullptr, options);
    catalog.setServer(bridge->catalogServer());
    catalog.setFallbackStore({}, [this](const QString& id, const QString& fallback) {
      storedFallbacks.insert(id, fallback);
      return true;
    });
    catalog.refresh();
    ASSERT_TRUE(editorSpinUntil([&] { return catalog.serverLoaded(); }));
    page = std::make_unique<MapSettingsWidget>(catalog, nullptr);
    page->resize(1000, 900);
    page->show();
    table = page->providerTable();
  }

  QList<MapProvider> stored() const {
    QList<MapProvider> providers;
    EXPECT_TRUE(scratch.open()->readProviders(&providers, nullptr, nullptr));
    return providers;
  }
  QSpinBox* spin(int row, int column) const {
    return qobject_cast<QSpinBox*>(table->cellWidget(row, column));
  }
  QComboBox* fallback(int row) const { return qobject_cast<QComboBox*>(table->cellWidget(row, 5)); }
  QStringList fallbackIds(int row) const {
    QStringList ids;
    for (int i = 0; i < fallback(row)->count(); ++i) {
      ids << fallback(row)->itemData(i).toString();
    }
    return ids;
  }
  // The cell editor open now (a closed one may linger until its deferred deletion).
  QLineEdit* openEditor() const {
    // Direct children only: the zoom spin boxes hold line edits of their own.
    for (QLineEdit* editor :
         table->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (editor->isVisible()) {
        return editor;
      }
    }
    return nullptr;
  }
  // Types into a text cell through its editor, as a user would.
  void typeInto(int row, int column, const QString& text) {
    table->setCurrentCell(row, column);
    table->editItem(table->item(row, column));
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  }

  map_server::test::MapSettingsScratch scratch;
  QTemporaryDir cache;
  map_server::MapUpstreamTunnels tunnels;
  std::unique_ptr<map_server::StandaloneMapProviderCatalogBridge> bridge;
  map::MapProviderCatalog catalog;
  QHash<QString, QString> storedFallbacks;
  std::unique_ptr<MapSettingsWidget> page;
  QTableWidget* table = nullptr;
};

TEST_F(ProviderEditorTest, EditsWithinThePauseAreSavedOnceAndAnIncompleteRowHoldsEverything) {
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_TRUE(table->isEnabled());
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("near"));
  EXPECT_EQ(table->item(0, 1)->toolTip(), QStringLiteral("Provider UUID: ") + editorNearId);
  QSignalSpy saved(&catalog, &map::MapProviderCatalog::providersSaved);

  // A name typed and a zoom raised within the pause: one save with both.
  typeInto(0, 1, QStringLiteral("near renamed"));
  QTest::keyClick(spin(0, 4), Qt::Key_Up);
  EXPECT_TRUE(page->providerTimer()->isActive());
  EXPECT_EQ(page->providerTimer()->interval(), 650);
  ASSERT_TRUE(editorSpinUntil([&] { return saved.count() == 1; }));
  ASSERT_TRUE(editorSpinUntil([&] { return !page->providerTimer()->isActive(); }));
  editorSpinUntil([] { return false; }, 200);
  EXPECT_EQ(saved.count(), 1);
  QList<MapProvider> providers = stored();
  ASSERT_EQ(providers.size(), 2);
  EXPECT_EQ(providers[0].name, QStringLiteral("near renamed"));
  EXPECT_EQ(providers[0].maximumZoom, 13);
  EXPECT_EQ(page->providerStatus()->text(), QStringLiteral("Provider changes saved."));

  // A new row without its URL blocks the save of every row; entering the URL saves them all.
  QTest::mouseClick(page->addProviderButton(), Qt::LeftButton);
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(page->providerStatus()->text(),
            QStringLiteral("Enter the new provider's tile URL. Changes save when the row is complete."));
  const QString addedId = table->item(2, 1)->data(Qt::UserRole).toString();
  EXPECT_EQ(addedId.size(), 36);
  ASSERT_NE(openEditor(), nullptr);
  QTest::keyClick(openEditor(), Qt::Key_Escape);
  typeInto(0, 1, QStringLiteral("near again"));
  ASSERT_TRUE(editorSpinUntil([&] {
    return page->providerStatus()->text() ==
           QStringLiteral("Enter a provider name and tile URL, and check its zoom limits.");
  }));
  EXPECT_EQ(stored()[0].name, QStringLiteral("near renamed")) << "nothing sent";

  // A fallback chosen on the unsaved row waits until the catalogue knows the row.
  spin(2, 4)->setValue(10);
  const int farChoice = fallback(2)->findData(editorFarId);
  ASSERT_GT(farChoice, 0);
  fallback(2)->setCurrentIndex(farChoice);
  EXPECT_EQ(page->pendingFallbacks().value(addedId), editorFarId);
  typeInto(2, 2, QStringLiteral("http://127.0.0.1:9/added/{z}/{x}/{y}.png"));
  ASSERT_TRUE(editorSpinUntil([&] { return saved.count() == 2; }));
  ASSERT_TRUE(editorSpinUntil([&] { return page->pendingFallbacks().isEmpty(); }));
  EXPECT_EQ(catalog.fallback(addedId), editorFarId);
  EXPECT_EQ(storedFallbacks.value(addedId), editorFarId);
  providers = stored();
  ASSERT_EQ(providers.size(), 3);
  EXPECT_EQ(providers[0].name, QStringLiteral("near again"));
  EXPECT_EQ(providers[2].id, addedId);
  EXPECT_EQ(providers[2].name, QStringLiteral("New map provider"));
  EXPECT_EQ(providers[2].maximumZoom, 10);
}

TEST_F(ProviderEditorTest, FallbackCandidatesFollowTheRowsZoomsAndSwitches) {
  // near (0-12) may fall back to far (5-18); far has nothing finer.
  EXPECT_EQ(fallbackIds(0), (QStringList{QString(), editorFarId}));
  EXPECT_EQ(fallbackIds(1), QStringList{QString()});
  EXPECT_EQ(fallback(0)->itemText(0), QStringLiteral("None (enlarge available tiles)"));
  fallback(0)->setCurrentIndex(1);
  EXPECT_EQ(catalog.fallback(editorNearId), editorFarId);
  EXPECT_TRUE(page->pendingFallbacks().isEmpty());
  EXPECT_FALSE(page->providerTimer()->isActive()) << "a fallback is no provider edit";

  // Lowering near's maximum until far's minimum lies two above it removes far, and the choice
  // is handed back as none.
  spin(0, 4)->setValue(3);
  EXPECT_EQ(fallbackIds(0), QStringList{QString()});
  EXPECT_TRUE(catalog.fallback(editorNearId).isEmpty());
  spin(0, 4)->setValue(4);
  EXPECT_EQ(fallbackIds(0), (QStringList{QString(), editorFarId}));
  EXPECT_EQ(fallback(0)->currentIndex(), 0);

  // A provider switched off is offered to no row.
  spin(1, 4)->setValue(18);
  table->item(1, 0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(fallbackIds(0), QStringList{QString()});

  // "Remove selected" without a current row does nothing; "Reload from server" drops the edits.
  table->setCurrentCell(-1, -1);
  QTest::mouseClick(page->removeProviderButton(), Qt::LeftButton);
  EXPECT_EQ(table->rowCount(), 2);
  QTest::mouseClick(page->reloadProvidersButton(), Qt::LeftButton);
  EXPECT_FALSE(page->providerTimer()->isActive());
  ASSERT_TRUE(editorSpinUntil([&] { return table->item(1, 0)->checkState() == Qt::Checked; }));
  EXPECT_EQ(spin(0, 4)->value(), 12);
  EXPECT_EQ(stored()[0].maximumZoom, 12);
}

}  // namespace
}  // namespace velto::app
