// The GUI settings when the GUI owner store cannot be opened at all: this
// program places the configuration home below a regular file.

#include <velto/app/gui_configuration.h>
#include <velto/app/live_ui_text.h>
#include <velto/app/shortcut_registry.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/gui_preferences.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(false)

namespace {

TEST(GuiStoreUnavailable, OpeningFailsEveryTimeWithItsReason) {
  velto::test::LogCapture log;
  EXPECT_EQ(guiConfigStore(nullptr), nullptr);
  QString error;
  EXPECT_EQ(guiConfigStore(&error), nullptr);
  EXPECT_EQ(error, QStringLiteral("Configuration ancestor is not a directory"));
  int warnings = 0;
  for (const auto& [type, line] : log.lines()) {
    warnings +=
        type == QtWarningMsg && line.startsWith(QStringLiteral("VELTO-CONFIG GUI store unavailable: "));
  }
  EXPECT_EQ(warnings, 2) << log.all().toStdString();
}

TEST(GuiStoreUnavailable, GroupsReadEmptyAndUpdatesFailWithWarnings) {
  velto::test::LogCapture log;
  GuiPreferences::reload();
  EXPECT_TRUE(GuiPreferences::group(QStringLiteral("gui")).isEmpty());
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unable to load GUI preferences, using defaults: "
                                                        "\"Configuration ancestor is not a directory\"")))
      << log.all().toStdString();

  EXPECT_FALSE(GuiPreferences::update(QStringLiteral("gui"), {{"examples_builtin_enable", false}}));
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unable to save GUI preferences: "
                                                        "\"Configuration ancestor is not a directory\"")))
      << log.all().toStdString();
  EXPECT_TRUE(GuiPreferences::group(QStringLiteral("gui")).isEmpty());
}

TEST(GuiStoreUnavailable, TheConfigurationHoldsDefaultsAndSavesFail) {
  const GuiConfiguration& configuration = guiConfiguration();
  EXPECT_EQ(configuration.nodePalette, NetworkSymbologyPalette::CoolWarm);
  EXPECT_EQ(configuration.shortcuts.simulationRun, QStringLiteral("Ctrl+R"));

  EXPECT_FALSE(saveGuiNodeSymbologyPalette(NetworkSymbologyPalette::Magma, true));
  EXPECT_EQ(guiConfiguration().nodePalette, NetworkSymbologyPalette::CoolWarm);
  EXPECT_FALSE(guiConfiguration().nodePaletteFlipped);
  EXPECT_FALSE(saveGuiMapPerformanceConfiguration({0, 0}));
  EXPECT_EQ(guiConfiguration().mapPerformance.antialiasingSamples, 4);
}

TEST(GuiStoreUnavailable, ALanguageSwitchSucceedsAlthoughItIsNotSaved) {
  velto::test::LogCapture log;
  EXPECT_TRUE(GuiLanguage::instance().select(QStringLiteral("de")));
  EXPECT_EQ(GuiLanguage::instance().code(), QStringLiteral("de"));
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Could not save interface language")));
  GuiLanguage::instance().restore();
  EXPECT_EQ(GuiLanguage::instance().code(), QStringLiteral("en"));
}

TEST(GuiStoreUnavailable, ShortcutChangesAreRefusedAndKeepTheirValues) {
  GuiShortcutRegistry registry;
  EXPECT_EQ(registry.shortcut(GuiShortcutId::SimulationRun), QStringLiteral("Ctrl+R"));
  EXPECT_EQ(registry.holdModifier(GuiHoldModifierId::GlobeOrbit), Qt::ControlModifier);
  QSignalSpy changed(&registry, &GuiShortcutRegistry::shortcutChanged);
  QSignalSpy holds(&registry, &GuiShortcutRegistry::holdModifierChanged);
  QSignalSpy reset(&registry, &GuiShortcutRegistry::shortcutsReset);

  QString error;
  EXPECT_FALSE(
      registry.setShortcut(GuiShortcutId::SimulationRun, QKeySequence(Qt::CTRL | Qt::Key_K), &error));
  EXPECT_EQ(error, QStringLiteral("Failed to save the keyboard shortcut configuration."));
  EXPECT_EQ(registry.shortcut(GuiShortcutId::SimulationRun), QStringLiteral("Ctrl+R"));
  error.clear();
  EXPECT_FALSE(registry.setHoldModifier(GuiHoldModifierId::GlobeOrbit, Qt::MetaModifier, &error));
  EXPECT_EQ(error, QStringLiteral("Failed to save the keyboard shortcut configuration."));
  EXPECT_EQ(registry.holdModifier(GuiHoldModifierId::GlobeOrbit), Qt::ControlModifier);
  registry.resetAllShortcuts();
  EXPECT_EQ(changed.count() + holds.count() + reset.count(), 0);
}

}  // namespace
