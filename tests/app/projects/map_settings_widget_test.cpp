// The Maps settings page offscreen: what its controls show, when they store, what a failed store
// looks like and how the page follows the interface language.

#include <velto/app/gui_configuration.h>
#include <velto/app/live_ui_text.h>
#include <velto/app/projects/map_settings_widget.h>
#include <velto/app/widgets/slider_number_control.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/gui_preferences.h>
#include <velto/config/memory_backend.h>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::app {
namespace {

QJsonObject storedGroup(const char* group) {
  velto::config::GuiPreferences::reload();
  return velto::config::GuiPreferences::group(QString::fromLatin1(group));
}

void fireTimer(QTimer* timer) {
  ASSERT_TRUE(timer->isActive());
  timer->stop();
  QMetaObject::invokeMethod(timer, "timeout");
}

void deliverLanguageChange() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  QCoreApplication::processEvents();
}

class MapSettingsPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The cached configuration lives as long as the process: start each test from the defaults.
    test::useMemoryGuiStore();
    applyGuiMapNavigationConfiguration({});
    ASSERT_TRUE(saveGuiMapPerformanceConfiguration({}));
    test::useMemoryGuiStore();
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("en")));
    deliverLanguageChange();
  }
  void TearDown() override {
    page.reset();
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    deliverLanguageChange();
    setGuiConfigStore(nullptr);
    lockedStore.reset();
    test::useMemoryGuiStore();
  }

  void makePage() {
    page = std::make_unique<MapSettingsWidget>();
    page->resize(900, 900);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  }

  // Makes the GUI store one whose owner lock is tried only briefly, so a held lock fails a
  // store at once.
  config::OwnerSession holdStoreLock() {
    lockedStore.emplace();
    auto opened = config::OwnerStore::openInMemory(lockedStore->storage,
                                                   config::OpenOptions{config::AccessMode::ReadWrite, {}});
    lockedStore->store.emplace(std::move(opened).value());
    setGuiConfigStore(&*lockedStore->store);
    velto::config::GuiPreferences::reload();
    auto session = lockedStore->store->lock();
    return std::move(session).value();
  }

  QColor colour(QLabel* label) const {
    return label->palette().color(QPalette::Active, QPalette::WindowText);
  }
  QPushButton* restoreButton(int group) const {
    return page->findChildren<QGroupBox*>().at(group)->findChild<QPushButton*>();
  }

  struct LockedStore {
    config::MemoryStorage storage;
    std::optional<config::OwnerStore> store;
  };
  std::optional<LockedStore> lockedStore;
  std::unique_ptr<MapSettingsWidget> page;
};

TEST_F(MapSettingsPageTest, ControlsHaveTheirRangesAndShowTheDefaults) {
  makePage();
  struct Case {
    const char* name;
    SliderNumberControl* control;
    double minimum, maximum, step;
    int decimals;
    const char* suffix;
    double value;
  };
  const Case cases[] = {
      {"wheel zoom", page->scrollZoomSensitivity(), 0.1, 1.5, 0.05, 2, "x", 0.5},
      {"3D pan", page->mouse3dPanSensitivity(), 0.1, 1.5, 0.05, 2, "x", 0.8},
      {"3D orbit", page->orbit3dSensitivity(), 0.1, 1.5, 0.05, 2, "x", 0.8},
      {"terrain", page->terrainDetailReduction(), 0.0, 3.0, 1.0, 0, "", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QDoubleSpinBox* box = c.control->numberBox();
    EXPECT_DOUBLE_EQ(box->minimum(), c.minimum);
    EXPECT_DOUBLE_EQ(box->maximum(), c.maximum);
    EXPECT_DOUBLE_EQ(box->singleStep(), c.step);
    EXPECT_EQ(box->decimals(), c.decimals);
    EXPECT_EQ(box->suffix(), QString::fromLatin1(c.suffix));
    EXPECT_DOUBLE_EQ(c.control->value(), c.value);
    // Outside the range the control refuses the value: nothing is applied or scheduled.
    EXPECT_FALSE(c.control->commitValue(c.maximum + 0.01, false));
    EXPECT_FALSE(c.control->commitValue(c.minimum - 0.01, false));
  }
  EXPECT_FALSE(page->navigationTimer()->isActive());
  EXPECT_FALSE(page->performanceTimer()->isActive());

  QComboBox* aa = page->antialiasing();
  QStringList texts;
  QList<int> samples;
  for (int i = 0; i < aa->count(); ++i) {
    texts << aa->itemText(i);
    samples << aa->itemData(i).toInt();
  }
  EXPECT_EQ(texts, (QStringList{"Off", "2x MSAA", "4x MSAA", "8x MSAA", "16x MSAA"}));
  EXPECT_EQ(samples, (QList<int>{0, 2, 4, 8, 16}));
  EXPECT_EQ(aa->currentData().toInt(), 4);
  EXPECT_TRUE(storedGroup("map_navigation").isEmpty());
}

TEST_F(MapSettingsPageTest, StoredValuesAreShownAndAnUnknownSampleCountShowsFour) {
  applyGuiMapNavigationConfiguration({1.2, 0.3, 1.5});
  ASSERT_TRUE(saveGuiMapPerformanceConfiguration({3, 3}));
  makePage();
  EXPECT_DOUBLE_EQ(page->scrollZoomSensitivity()->value(), 1.2);
  EXPECT_DOUBLE_EQ(page->mouse3dPanSensitivity()->value(), 0.3);
  EXPECT_DOUBLE_EQ(page->orbit3dSensitivity()->value(), 1.5);
  EXPECT_DOUBLE_EQ(page->terrainDetailReduction()->value(), 3.0);
  EXPECT_EQ(page->antialiasing()->currentData().toInt(), 4);
  // Showing 4 stores nothing.
  EXPECT_EQ(storedGroup("map_performance").value("antialiasing_samples").toInt(), 3);
  EXPECT_EQ(guiConfiguration().mapPerformance.antialiasingSamples, 3);
}

TEST_F(MapSettingsPageTest, NavigationChangesApplyAtOnceAndStoreOnceAfterThePause) {
  makePage();
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(page->scrollZoomSensitivity()->commitValue(0.5 + 0.05 * i, false));
    EXPECT_DOUBLE_EQ(guiConfiguration().mapNavigation.scrollZoomSensitivity, 0.5 + 0.05 * i);
    EXPECT_TRUE(storedGroup("map_navigation").isEmpty()) << "stored at change " << i;
  }
  ASSERT_TRUE(page->orbit3dSensitivity()->commitValue(1.1, false));
  EXPECT_TRUE(page->navigationTimer()->isSingleShot());
  EXPECT_EQ(page->navigationTimer()->interval(), 400);
  fireTimer(page->navigationTimer());
  const QJsonObject stored = storedGroup("map_navigation");
  EXPECT_DOUBLE_EQ(stored.value("scroll_zoom_sensitivity").toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(stored.value("mouse_3d_pan_sensitivity").toDouble(), 0.8);
  EXPECT_DOUBLE_EQ(stored.value("orbit_3d_sensitivity").toDouble(), 1.1);
  EXPECT_EQ(page->navigationStatus()->text(), QStringLiteral("Saved."));
  EXPECT_EQ(colour(page->navigationStatus()), page->palette().color(QPalette::Text));
  EXPECT_FALSE(page->navigationTimer()->isActive());
}

TEST_F(MapSettingsPageTest, AntialiasingStoresAtOnceWithAPendingTerrainChange) {
  makePage();
  ASSERT_TRUE(page->terrainDetailReduction()->commitValue(2.0, false));
  EXPECT_TRUE(page->performanceTimer()->isActive());
  EXPECT_EQ(page->performanceTimer()->interval(), 400);
  EXPECT_TRUE(storedGroup("map_performance").isEmpty());
  EXPECT_EQ(guiConfiguration().mapPerformance.terrainDetailReduction, 1);  // not applied until stored

  page->antialiasing()->setCurrentIndex(page->antialiasing()->findData(8));
  const QJsonObject stored = storedGroup("map_performance");
  EXPECT_EQ(stored.value("terrain_detail_reduction").toInt(), 2);
  EXPECT_EQ(stored.value("antialiasing_samples").toInt(), 8);
  EXPECT_EQ(guiConfiguration().mapPerformance.antialiasingSamples, 8);
  EXPECT_EQ(guiConfiguration().mapPerformance.terrainDetailReduction, 2);
  EXPECT_EQ(page->performanceStatus()->text(), QStringLiteral("Saved."));
}

TEST_F(MapSettingsPageTest, RestoreDefaultsStoresAtOnceEvenWhenNothingChanged) {
  applyGuiMapNavigationConfiguration({1.2, 0.3, 1.5});
  ASSERT_TRUE(saveGuiMapPerformanceConfiguration({3, 16}));
  makePage();
  restoreButton(0)->click();
  EXPECT_DOUBLE_EQ(page->scrollZoomSensitivity()->value(), 0.5);
  EXPECT_DOUBLE_EQ(page->mouse3dPanSensitivity()->value(), 0.8);
  EXPECT_DOUBLE_EQ(page->orbit3dSensitivity()->value(), 0.8);
  EXPECT_DOUBLE_EQ(storedGroup("map_navigation").value("scroll_zoom_sensitivity").toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(guiConfiguration().mapNavigation.mouse3dPanSensitivity, 0.8);
  EXPECT_FALSE(page->navigationTimer()->isActive());
  EXPECT_EQ(page->navigationStatus()->text(), QStringLiteral("Saved."));

  restoreButton(1)->click();
  EXPECT_DOUBLE_EQ(page->terrainDetailReduction()->value(), 1.0);
  EXPECT_EQ(page->antialiasing()->currentData().toInt(), 4);
  EXPECT_EQ(storedGroup("map_performance").value("terrain_detail_reduction").toInt(), 1);
  EXPECT_EQ(storedGroup("map_performance").value("antialiasing_samples").toInt(), 4);
  EXPECT_EQ(page->performanceStatus()->text(), QStringLiteral("Saved."));

  // Already at the defaults, it still stores (into a fresh store here).
  test::useMemoryGuiStore();
  restoreButton(0)->click();
  restoreButton(1)->click();
  EXPECT_FALSE(storedGroup("map_navigation").isEmpty());
  EXPECT_FALSE(storedGroup("map_performance").isEmpty());
}

TEST_F(MapSettingsPageTest, AStoreUnderAHeldLockShowsTheErrorColourOfTheTheme) {
  makePage();
  {
    const config::OwnerSession held = holdStoreLock();
    ASSERT_TRUE(page->scrollZoomSensitivity()->commitValue(1.25, false));
    restoreButton(0)->click();
    EXPECT_EQ(page->navigationStatus()->text(), QStringLiteral("Failed to save map control settings."));
    EXPECT_EQ(colour(page->navigationStatus()), QColor(180, 20, 20));
    // The controls show the defaults while the map keeps what was applied before.
    EXPECT_DOUBLE_EQ(page->scrollZoomSensitivity()->value(), 0.5);
    EXPECT_DOUBLE_EQ(guiConfiguration().mapNavigation.scrollZoomSensitivity, 1.25);

    QPalette dark = page->palette();
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    page->setPalette(dark);
    page->antialiasing()->setCurrentIndex(page->antialiasing()->findData(16));
    EXPECT_EQ(page->performanceStatus()->text(), QStringLiteral("Failed to save map performance settings."));
    EXPECT_EQ(colour(page->performanceStatus()), QColor(255, 120, 120));
    // A failed store leaves the renderer on the previous values.
    EXPECT_EQ(guiConfiguration().mapPerformance.antialiasingSamples, 4);
  }
  EXPECT_TRUE(storedGroup("map_performance").isEmpty());
  restoreButton(1)->click();
  EXPECT_EQ(page->performanceStatus()->text(), QStringLiteral("Saved."));
  EXPECT_EQ(colour(page->performanceStatus()), QColor(230, 230, 230));
}

TEST_F(MapSettingsPageTest, FollowsGermanAndArabicLive) {
  makePage();
  restoreButton(0)->click();
  auto helpShown = [&] {
    for (const QLabel* label : page->findChildren<QLabel*>()) {
      if (label->text().startsWith(QLatin1String("Adjust map mouse controls."))) {
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(helpShown());
  QLabel* title = page->findChild<QLabel*>(QStringLiteral("mapSettingsTitle"));
  ASSERT_NE(title, nullptr);
  auto groupTitles = [&] {
    QStringList titles;
    for (const QGroupBox* box : page->findChildren<QGroupBox*>()) {
      titles << box->title();
    }
    return titles;
  };
  ASSERT_EQ(groupTitles().mid(0, 2), (QStringList{"Map Controls", "Map Performance"}));
  const QStringList englishTitles = groupTitles();
  ASSERT_EQ(englishTitles.size(), 5);
  QPushButton* manage = page->manageWireGuardButton();
  ASSERT_NE(manage, nullptr);

  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  deliverLanguageChange();
  EXPECT_EQ(groupTitles().mid(0, 2), (QStringList{"Kartensteuerung", "Kartenleistung"}));
  EXPECT_EQ(groupTitles().mid(2), (QStringList{"2D-Kartenanbieter", "MAP-Anbieterbezug und Upstreams",
                                               "Eingebettete MAP-Kaskade"}));
  EXPECT_EQ(manage->text(), QString::fromUtf8("WireGuard-Profile verwalten\u2026"));
  EXPECT_EQ(title->text(), QStringLiteral("Karteneinstellungen"));
  EXPECT_EQ(page->navigationStatus()->text(), QStringLiteral("Gespeichert."));
  EXPECT_EQ(page->antialiasing()->itemText(0), QStringLiteral("Aus"));
  EXPECT_EQ(page->antialiasing()->itemText(2), QStringLiteral("4x MSAA"));
  EXPECT_FALSE(helpShown());
  EXPECT_TRUE(page->performanceStatus()->text().isEmpty());

  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("ar")));
  deliverLanguageChange();
  EXPECT_TRUE(page->isRightToLeft());
  for (const QString& title : groupTitles()) {
    EXPECT_FALSE(title.contains(QLatin1String("Karten"))) << title.toStdString();
    EXPECT_NE(title, QStringLiteral("Map Controls"));
    EXPECT_FALSE(englishTitles.contains(title)) << title.toStdString();
  }
  EXPECT_EQ(manage->text(), QString::fromUtf8("\u0625\u062f\u0627\u0631\u0629 \u0645\u0644\u0641\u0627\u062a "
                                              "\u062a\u0639\u0631\u064a\u0641 WireGuard\u2026"));
  EXPECT_NE(page->navigationStatus()->text(), QStringLiteral("Saved."));
  EXPECT_NE(page->navigationStatus()->text(), QStringLiteral("Gespeichert."));
  EXPECT_EQ(page->antialiasing()->itemText(4), QStringLiteral("16x MSAA"));

  const QString folder = QDir::current().absoluteFilePath(QStringLiteral("artifacts"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QImage shot = page->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(folder + QStringLiteral("/map_settings_ar.png")));
}

}  // namespace
}  // namespace velto::app
