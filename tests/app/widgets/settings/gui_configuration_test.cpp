/*
 * Checks how stored GUI preferences become a GuiConfiguration, how shortcut texts are parsed and
 * matched, how a legacy ini file is imported, and how saving works. Tests put raw JSON into the
 * store and call loadConfiguration, which reads it anew; guiConfiguration gives the cached record,
 * which the save and apply functions update. Values of the wrong type or outside their range come
 * out as defaults. The import tests point APPDATA and XDG_DATA_HOME into a scratch folder and
 * expect a load to take at most the author identity and then delete the ini file.
 */
#include <velto/app/gui_configuration.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/gui_preferences.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "scoped_env.h"
#include "settings_test_support.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;
using velto::app::gui_configuration_detail::loadConfiguration;
using velto::test::ScopedEnv;

class GuiConfigurationTest : public ::testing::Test {
protected:
  void SetUp() override { velto::test::clearGuiPreferences(); }
  // The saves change the process-wide record, which the later tests of the program read.
  void TearDown() override {
    // Cleared before the reload, since the reload fills the cached record from the store; in the
    // other order the test's values would stay in it.
    velto::test::clearGuiPreferences();
    velto::app::gui_configuration_detail::reloadCachedConfiguration();
  }

  static void store(const QString& group, const QJsonObject& values) {
    // A failed ASSERT ends only this helper; the calling test goes on with what the store then
    // holds.
    ASSERT_TRUE(velto::config::GuiPreferences::update(group, values));
  }
};

TEST_F(GuiConfigurationTest, AnEmptyStoreGivesTheDefaults) {
  velto::test::LogCapture log;
  const velto::app::GuiConfiguration configuration = loadConfiguration();
  EXPECT_TRUE(configuration.examplesBuiltinEnable);
  EXPECT_EQ(configuration.nodePalette, velto::app::NetworkSymbologyPalette::CoolWarm);
  EXPECT_EQ(configuration.linkPalette, velto::app::NetworkSymbologyPalette::Batlow);
  EXPECT_EQ(configuration.heatmapPalette, velto::app::NetworkSymbologyPalette::Viridis);
  EXPECT_FALSE(configuration.nodePaletteFlipped || configuration.linkPaletteFlipped ||
               configuration.heatmapPaletteFlipped);
  // Walks the table of fields through their member pointers, so a shortcut added there is covered
  // at once. The literals after the loop also catch a changed default in the table itself, which
  // the loop would accept.
  for (const velto::app::GuiShortcutField& field : velto::app::guiShortcutFields()) {
    EXPECT_EQ(configuration.shortcuts.*field.field, QString::fromLatin1(field.defaultText)) << field.key;
  }
  EXPECT_EQ(configuration.shortcuts.sidebarToggle, QStringLiteral("Win+Tab"));
  EXPECT_EQ(configuration.shortcuts.mapEditorAddNote, QStringLiteral("9"));
  EXPECT_DOUBLE_EQ(configuration.mapNavigation.scrollZoomSensitivity, 0.5);
  EXPECT_DOUBLE_EQ(configuration.mapNavigation.mouse3dPanSensitivity, 0.8);
  EXPECT_DOUBLE_EQ(configuration.mapNavigation.orbit3dSensitivity, 0.8);
  EXPECT_EQ(configuration.mapPerformance.terrainDetailReduction, 1);
  EXPECT_EQ(configuration.mapPerformance.antialiasingSamples, 4);
  EXPECT_TRUE(
      log.contains(QtInfoMsg, QStringLiteral("Loaded GUI preferences: examples_builtin_enable = true")));
}

TEST_F(GuiConfigurationTest, PalettesAcceptNamesAndAliasesInAnyCase) {
  store(QStringLiteral("gui"), {{"examples_builtin_enable", false}});
  store(QStringLiteral("symbology"), {{"node_palette", "  Cool/Warm "},
                                      {"node_palette_flipped", true},
                                      {"link_palette", "Red/Blue"},
                                      {"link_palette_flipped", "true"},
                                      {"heatmap_palette", "rainbow"}});
  const velto::app::GuiConfiguration configuration = loadConfiguration();
  EXPECT_FALSE(configuration.examplesBuiltinEnable);
  EXPECT_EQ(configuration.nodePalette, velto::app::NetworkSymbologyPalette::CoolWarm);
  EXPECT_TRUE(configuration.nodePaletteFlipped);
  EXPECT_EQ(configuration.linkPalette, velto::app::NetworkSymbologyPalette::RedBlue);
  EXPECT_FALSE(configuration.linkPaletteFlipped);  // a string is not a boolean
  EXPECT_EQ(configuration.heatmapPalette, velto::app::NetworkSymbologyPalette::Viridis);

  // A number cannot name a palette, so the node palette shows its default, while MAGMA is read
  // regardless of case.
  store(QStringLiteral("symbology"), {{"node_palette", 3}, {"link_palette", "MAGMA"}});
  EXPECT_EQ(loadConfiguration().nodePalette, velto::app::NetworkSymbologyPalette::CoolWarm);
  EXPECT_EQ(loadConfiguration().linkPalette, velto::app::NetworkSymbologyPalette::Magma);
}

TEST_F(GuiConfigurationTest, NavigationAndPerformanceOutsideTheirRangesGiveDefaults) {
  struct Case {
    QJsonValue value;
    double sensitivity;
  };
  // Both ends, 0.1 and 1.5, are valid. Values beyond them are not pulled to the nearest end: 1.6
  // gives the default 0.5, not 1.5, and so does a number stored as text.
  for (const Case& c : {Case{1.5, 1.5}, Case{0.1, 0.1}, Case{1.6, 0.5}, Case{0.05, 0.5}, Case{"1.0", 0.5}}) {
    store(QStringLiteral("map_navigation"), {{"scroll_zoom_sensitivity", c.value}});
    EXPECT_DOUBLE_EQ(loadConfiguration().mapNavigation.scrollZoomSensitivity, c.sensitivity);
  }
  struct Performance {
    QJsonValue terrain;
    QJsonValue samples;
    int expectedTerrain;
    int expectedSamples;
  };
  // Samples are not a plain range: 6 lies between the valid 0 and 16 and still gives the default
  // 4. A terrain of 2.5 is not rounded, while samples of 2.0 pass as 2, as JSON does not tell
  // whole numbers from others. Each field falls back alone, so -1 with 2.0 gives 1 and 2.
  for (const Performance& c :
       {Performance{2.5, 6, 1, 4}, Performance{0, 0, 0, 0}, Performance{3, 16, 3, 16},
        Performance{4, 32, 1, 4}, Performance{"2", "8", 1, 4}, Performance{-1, 2.0, 1, 2}}) {
    store(QStringLiteral("map_performance"),
          {{"terrain_detail_reduction", c.terrain}, {"antialiasing_samples", c.samples}});
    const velto::app::GuiMapPerformanceConfiguration performance = loadConfiguration().mapPerformance;
    EXPECT_EQ(performance.terrainDetailReduction, c.expectedTerrain);
    EXPECT_EQ(performance.antialiasingSamples, c.expectedSamples);
  }
}

TEST_F(GuiConfigurationTest, StoredShortcutsAreTrimmedAndCheckedAgainstTheParser) {
  // Text of spaces only is trimmed to an empty shortcut and stays empty, whereas text the parser
  // does not know, such as Ctrl+Bogus, gives the default W.
  store(QStringLiteral("shortcuts"), {{"fullscreen", ""},
                                      {"simulation_run", "  Ctrl+R "},
                                      {"map_zoom_in", "   "},
                                      {"map_pan_up", "Ctrl+Bogus"},
                                      {"map_pan_down", 7},
                                      {"sidebar_toggle", "win+tab"}});
  velto::test::LogCapture log;
  const velto::app::GuiShortcutConfiguration shortcuts = loadConfiguration().shortcuts;
  EXPECT_EQ(shortcuts.fullscreen, QString());
  EXPECT_EQ(shortcuts.simulationRun, QStringLiteral("Ctrl+R"));
  EXPECT_EQ(shortcuts.mapZoomIn, QString());
  EXPECT_EQ(shortcuts.mapPanUp, QStringLiteral("W"));
  EXPECT_EQ(shortcuts.mapPanDown, QStringLiteral("S"));
  EXPECT_EQ(shortcuts.sidebarToggle, QStringLiteral("win+tab"));  // valid texts are kept as written
  EXPECT_TRUE(
      log.contains(QtWarningMsg,
                   QStringLiteral("Invalid stored shortcut \"map_pan_up\" - using advertised default \"W\"")))
      << log.all().toStdString();
  // A value that is no string also gives the default, but without this warning.
  EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("\"map_pan_down\"")));
}

TEST(GuiShortcutText, WindowsKeyReadsAsMeta) {
  // Qt spells this modifier Meta, so Win has to be translated before the text is parsed; spaces
  // around it and its case must not matter.
  const QKeySequence metaTab(QKeyCombination(Qt::MetaModifier, Qt::Key_Tab));
  EXPECT_EQ(velto::app::guiShortcutKeySequence(QStringLiteral("Win+Tab")), metaTab);
  EXPECT_EQ(velto::app::guiShortcutKeySequence(QStringLiteral(" win+tab ")), metaTab);
  EXPECT_EQ(velto::app::guiShortcutKeySequence(QStringLiteral("WIN+Tab")), metaTab);
  EXPECT_EQ(velto::app::guiShortcutKeySequence(QStringLiteral("Ctrl+F11")),
            QKeySequence(Qt::CTRL | Qt::Key_F11));
  EXPECT_TRUE(velto::app::guiShortcutKeySequence(QString()).isEmpty());
}

TEST(GuiShortcutText, MatchingRequiresTheModifiersAndAllowsOnlyTheGivenExtras) {
  struct Case {
    const char* text;
    Qt::Key key;
    Qt::KeyboardModifiers held;
    Qt::KeyboardModifiers allowed;
    bool matches;
  };
  // Modifiers of the shortcut must be held, and others only if allowed: Ctrl+Shift+R matches
  // Ctrl+R when Shift is allowed, Ctrl+Alt+R does not. A digit from the keypad carries
  // KeypadModifier, so it needs that extra. A sequence of two key presses never matches a single
  // event.
  const Case cases[] = {
      {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, {}, true},
      {"Ctrl+R", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, Qt::ShiftModifier, true},
      {"Ctrl+R", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, {}, false},
      {"Ctrl+R", Qt::Key_R, {}, Qt::ShiftModifier, false},
      {"Ctrl+R", Qt::Key_R, Qt::ControlModifier | Qt::AltModifier, Qt::ShiftModifier, false},
      {"Ctrl+R", Qt::Key_T, Qt::ControlModifier, {}, false},
      {"1", Qt::Key_1, Qt::KeypadModifier, {}, false},
      {"1", Qt::Key_1, Qt::KeypadModifier, Qt::KeypadModifier, true},
      {"Win+Tab", Qt::Key_Tab, Qt::MetaModifier, {}, true},
      {"Ctrl+R, Ctrl+T", Qt::Key_R, Qt::ControlModifier, {}, false},
      {"", Qt::Key_R, {}, {}, false},
  };
  for (const Case& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.held);
    EXPECT_EQ(velto::app::guiShortcutMatches(&event, QString::fromLatin1(c.text), c.allowed), c.matches)
        << c.text;
  }
  EXPECT_FALSE(velto::app::guiShortcutMatches(nullptr, QStringLiteral("Ctrl+R"), {}));
}

// --- The legacy ini file --------------------------------------------------------------

constexpr const char* identityA = "01890a5d-ac96-774b-bcce-b302099a8057";
// Differs from identityA in two digits, so a test can tell which of the two was kept.
constexpr const char* identityB = "01890a5d-ac96-774b-8cce-b302099a8058";

class LegacyImportTest : public GuiConfigurationTest {
protected:
  void SetUp() override {
    GuiConfigurationTest::SetUp();
    scratch_ = velto::test::makeScratchDir("velto-legacy");
    roaming_.emplace("APPDATA", roaming().string());
    data_.emplace("XDG_DATA_HOME", data().string());
  }
  void TearDown() override {
    // The variables go before the folder they point into, and all of it before the base class
    // reloads the cached record, so that reload no longer sees the test's paths.
    roaming_.reset();
    data_.reset();
    scratch_.reset();
    GuiConfigurationTest::TearDown();
  }

  fs::path roaming() const { return *scratch_ / "roaming"; }
  fs::path data() const { return *scratch_ / "data"; }

  static fs::path writeLegacy(const fs::path& base, const std::string& identity, bool withNeighbour = false) {
    const fs::path folder = base / "velto-server-gui";
    fs::create_directories(folder);
    // The unnamed stream closes at the end of this statement, so the file is complete when a load
    // reads it. The [other] group is there to show that only the identity is taken.
    std::ofstream(folder / "velto-server-gui.ini")
        << "[zofta]\ncommit_author_id=" << identity << "\n[other]\ntheme=dark\n";
    if (withNeighbour) {
      std::ofstream(folder / "notes.txt") << "stays";
    }
    return folder / "velto-server-gui.ini";
  }
  static QJsonValue importedIdentity() {
    velto::config::GuiPreferences::reload();
    return velto::config::GuiPreferences::value(QStringLiteral("zofta"), QStringLiteral("commit_author_id"));
  }

private:
  std::optional<velto::test::ScratchDir> scratch_;
  std::optional<ScopedEnv> roaming_;
  std::optional<ScopedEnv> data_;
};

TEST_F(LegacyImportTest, AValidIdentityIsImportedAndTheFileAndFolderRemoved) {
  const fs::path legacy = writeLegacy(roaming(), identityA);
  velto::test::LogCapture log;
  // Called for its side effect: the import happens as part of loading.
  loadConfiguration();
  EXPECT_EQ(importedIdentity().toString(), QString::fromLatin1(identityA));
  EXPECT_FALSE(fs::exists(legacy));
  // Only an empty folder goes; with notes.txt beside the ini file it stays, as a later test shows.
  EXPECT_FALSE(fs::exists(legacy.parent_path()));
  EXPECT_TRUE(log.contains(
      QtInfoMsg, QStringLiteral("Imported the commit author identity into the GUI configuration store")));
  EXPECT_TRUE(
      log.contains(QtWarningMsg, QStringLiteral("Removed the former GUI configuration file \"%1\" - settings "
                                                "are now stored in \"%2\"")
                                     .arg(QString::fromStdString(legacy.string()), guiConfigStoreLocation())))
      << log.all().toStdString();
  // Nothing else of the file is taken over.
  EXPECT_TRUE(velto::config::GuiPreferences::group(QStringLiteral("other")).isEmpty());
}

TEST_F(LegacyImportTest, MalformedIdentitiesImportNothingAndTheFileIsStillRemoved) {
  // Upper case, braces around the identity and a third group that starts with 4 instead of 7 are
  // each enough to refuse it.
  const std::string bad[] = {"01890A5D-AC96-774B-BCCE-B302099A8057", std::string("{") + identityA + "}",
                             "01890a5d-ac96-474b-bcce-b302099a8057", ""};
  for (const std::string& identity : bad) {
    // Written anew for each row, because the load before removed it.
    const fs::path legacy = writeLegacy(roaming(), identity);
    loadConfiguration();
    EXPECT_TRUE(importedIdentity().isUndefined()) << identity;
    EXPECT_FALSE(fs::exists(legacy)) << identity;
  }
}

TEST_F(LegacyImportTest, AStoredIdentityIsNeverReplacedAndOtherFilesStay) {
  ASSERT_TRUE(
      velto::config::GuiPreferences::update(QStringLiteral("zofta"), {{"commit_author_id", identityB}}));
  // The neighbour keeps the folder from being empty, so it must survive while the ini file is
  // removed even though its identity was not used.
  const fs::path legacy = writeLegacy(roaming(), identityA, true);
  loadConfiguration();
  EXPECT_EQ(importedIdentity().toString(), QString::fromLatin1(identityB));
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_TRUE(fs::exists(legacy.parent_path() / "notes.txt"));
}

TEST_F(LegacyImportTest, BothCandidatesAreProcessedAndTheFirstIdentityWins) {
  // APPDATA is looked at before XDG_DATA_HOME, so identityA is stored first and then blocks
  // identityB; the second file is still deleted.
  const fs::path first = writeLegacy(roaming(), identityA);
  const fs::path second = writeLegacy(data(), identityB);
  loadConfiguration();
  EXPECT_EQ(importedIdentity().toString(), QString::fromLatin1(identityA));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(LegacyImportTest, WithoutAppDataTheConfigurationHomeIsLookedAtFirst) {
  // Null removes the variable for this test, on top of the value set by the fixture.
  ScopedEnv noRoaming("APPDATA", nullptr);
  const QStringList paths = velto::app::gui_configuration_detail::legacyIniPaths();
  ASSERT_EQ(paths.size(), 2);
  // Without APPDATA, XDG_CONFIG_HOME takes its place, so the test needs that variable to be set.
  EXPECT_EQ(paths[0], QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                          QStringLiteral("/velto-server-gui/velto-server-gui.ini"));
  EXPECT_EQ(paths[1], QString::fromStdString(data().string()) +
                          QStringLiteral("/velto-server-gui/velto-server-gui.ini"));
  EXPECT_EQ(velto::app::guiConfigurationFilePath(), paths[0]);

  // Both candidates are now the same file, which must be listed once.
  ScopedEnv sameAsData("APPDATA", data().string());
  EXPECT_EQ(velto::app::gui_configuration_detail::legacyIniPaths().size(), 1);
}

// --- The cached record and its save functions ------------------------------------

TEST_F(GuiConfigurationTest, SavingStoresTheValuesAndUpdatesTheCachedRecord) {
  ASSERT_TRUE(saveGuiNodeSymbologyPalette(velto::app::NetworkSymbologyPalette::Magma, true));
  ASSERT_TRUE(saveGuiLinkSymbologyPalette(velto::app::NetworkSymbologyPalette::Turbo, false));
  // 42 is no enumerator, so the heatmap default viridis is stored and cached, while the flag is
  // kept as given.
  ASSERT_TRUE(saveGuiHeatmapSymbologyPalette(static_cast<velto::app::NetworkSymbologyPalette>(42), true));
  // The three saves share one group, so each has to leave the keys of the others in place.
  EXPECT_EQ(velto::config::GuiPreferences::group(QStringLiteral("symbology")),
            (QJsonObject{{"node_palette", "magma"},
                         {"node_palette_flipped", true},
                         {"link_palette", "turbo"},
                         {"link_palette_flipped", false},
                         {"heatmap_palette", "viridis"},
                         {"heatmap_palette_flipped", true}}));
  EXPECT_EQ(velto::app::guiConfiguration().nodePalette, velto::app::NetworkSymbologyPalette::Magma);
  EXPECT_TRUE(velto::app::guiConfiguration().nodePaletteFlipped);
  EXPECT_EQ(velto::app::guiConfiguration().linkPalette, velto::app::NetworkSymbologyPalette::Turbo);
  EXPECT_EQ(velto::app::guiConfiguration().heatmapPalette, velto::app::NetworkSymbologyPalette::Viridis);

  // Values are written unchanged; the ranges apply when reading.
  ASSERT_TRUE(velto::app::saveGuiMapNavigationConfiguration({1.2, 3.0, 0.3}));
  EXPECT_EQ(velto::config::GuiPreferences::group(QStringLiteral("map_navigation")),
            (QJsonObject{{"scroll_zoom_sensitivity", 1.2},
                         {"mouse_3d_pan_sensitivity", 3.0},
                         {"orbit_3d_sensitivity", 0.3}}));
  // The cached record keeps the 3.0 it was given; a fresh load finds it out of range and gives
  // 0.8.
  EXPECT_DOUBLE_EQ(velto::app::guiConfiguration().mapNavigation.mouse3dPanSensitivity, 3.0);
  EXPECT_DOUBLE_EQ(loadConfiguration().mapNavigation.mouse3dPanSensitivity, 0.8);

  // Apply changes the cached record only, so the store still holds the 1.2 saved before.
  velto::app::applyGuiMapNavigationConfiguration({0.7, 0.7, 0.7});
  EXPECT_DOUBLE_EQ(velto::app::guiConfiguration().mapNavigation.scrollZoomSensitivity, 0.7);
  EXPECT_DOUBLE_EQ(velto::config::GuiPreferences::value(QStringLiteral("map_navigation"),
                                                        QStringLiteral("scroll_zoom_sensitivity"))
                       .toDouble(),
                   1.2);

  ASSERT_TRUE(velto::app::saveGuiMapPerformanceConfiguration({2, 8}));
  EXPECT_EQ(velto::config::GuiPreferences::group(QStringLiteral("map_performance")),
            (QJsonObject{{"terrain_detail_reduction", 2}, {"antialiasing_samples", 8}}));
  EXPECT_EQ(velto::app::guiConfiguration().mapPerformance.antialiasingSamples, 8);
}

}  // namespace
