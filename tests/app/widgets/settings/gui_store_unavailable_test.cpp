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
  // A null error pointer is allowed; the reason is then found in the log alone.
  EXPECT_EQ(guiConfigStore(nullptr), nullptr);
  QString error;
  EXPECT_EQ(guiConfigStore(&error), nullptr);
  EXPECT_EQ(error, QStringLiteral("Configuration ancestor is not a directory"));
  int warnings = 0;
  // Counts the matching lines after both calls, adding 1 for each. The expected 2 shows that the
  // second call tries and reports again instead of quietly returning a remembered null.
  for (const auto& [type, line] : log.lines()) {
    warnings +=
        type == QtWarningMsg && line.startsWith(QStringLiteral("VELTO-CONFIG GUI store unavailable: "));
  }
  EXPECT_EQ(warnings, 2) << log.all().toStdString();
}

TEST(GuiStoreUnavailable, GroupsReadEmptyAndUpdatesFailWithWarnings) {
  velto::test::LogCapture log;
  // Drops whatever an earlier access cached, so that the load and its warning fall within this
  // capture.
  velto::config::GuiPreferences::reload();
  EXPECT_TRUE(velto::config::GuiPreferences::group(QStringLiteral("gui")).isEmpty());
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unable to load GUI preferences, using defaults: "
                                                        "\"Configuration ancestor is not a directory\"")))
      << log.all().toStdString();

  EXPECT_FALSE(
      velto::config::GuiPreferences::update(QStringLiteral("gui"), {{"examples_builtin_enable", false}}));
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unable to save GUI preferences: "
                                                        "\"Configuration ancestor is not a directory\"")))
      << log.all().toStdString();
  // The refused value must not show up in the cache: the group is still empty, not
  // {examples_builtin_enable: false}.
  EXPECT_TRUE(velto::config::GuiPreferences::group(QStringLiteral("gui")).isEmpty());
}

TEST(GuiStoreUnavailable, TheConfigurationHoldsDefaultsAndSavesFail) {
  const velto::app::GuiConfiguration& configuration = velto::app::guiConfiguration();
  EXPECT_EQ(configuration.nodePalette, velto::app::NetworkSymbologyPalette::CoolWarm);
  EXPECT_EQ(configuration.shortcuts.simulationRun, QStringLiteral("Ctrl+R"));

  EXPECT_FALSE(saveGuiNodeSymbologyPalette(velto::app::NetworkSymbologyPalette::Magma, true));
  // Fetched again after the failed save. Both parts of the request, Magma and the flip, must be
  // absent, so a refused save changes nothing in memory either.
  EXPECT_EQ(velto::app::guiConfiguration().nodePalette, velto::app::NetworkSymbologyPalette::CoolWarm);
  EXPECT_FALSE(velto::app::guiConfiguration().nodePaletteFlipped);
  EXPECT_FALSE(velto::app::saveGuiMapPerformanceConfiguration({0, 0}));
  // The refused {0, 0} leaves the default of 4 samples in place.
  EXPECT_EQ(velto::app::guiConfiguration().mapPerformance.antialiasingSamples, 4);
}

TEST(GuiStoreUnavailable, ALanguageSwitchSucceedsAlthoughItIsNotSaved) {
  velto::test::LogCapture log;
  // select() reports whether the language was activated. A failed save is a warning, not a false
  // result, so the user still gets the chosen language for this session.
  EXPECT_TRUE(velto::config::GuiLanguage::instance().select(QStringLiteral("de")));
  EXPECT_EQ(velto::config::GuiLanguage::instance().code(), QStringLiteral("de"));
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Could not save interface language")));
  // With no readable preference restore() falls back to English, which also puts the process-wide
  // language back for later tests.
  velto::config::GuiLanguage::instance().restore();
  EXPECT_EQ(velto::config::GuiLanguage::instance().code(), QStringLiteral("en"));
}

TEST(GuiStoreUnavailable, ShortcutChangesAreRefusedAndKeepTheirValues) {
  velto::app::GuiShortcutRegistry registry;
  EXPECT_EQ(registry.shortcut(velto::app::GuiShortcutId::SimulationRun), QStringLiteral("Ctrl+R"));
  EXPECT_EQ(registry.holdModifier(velto::app::GuiHoldModifierId::GlobeOrbit), Qt::ControlModifier);
  // The spies are attached before the first change, so a signal sent ahead of the failed save, or
  // while undoing it, would be counted too.
  QSignalSpy changed(&registry, &velto::app::GuiShortcutRegistry::shortcutChanged);
  QSignalSpy holds(&registry, &velto::app::GuiShortcutRegistry::holdModifierChanged);
  QSignalSpy reset(&registry, &velto::app::GuiShortcutRegistry::shortcutsReset);

  QString error;
  EXPECT_FALSE(registry.setShortcut(velto::app::GuiShortcutId::SimulationRun,
                                    QKeySequence(Qt::CTRL | Qt::Key_K), &error));
  EXPECT_EQ(error, QStringLiteral("Failed to save the keyboard shortcut configuration."));
  // The old binding stays in force, so the running program and the store cannot disagree.
  EXPECT_EQ(registry.shortcut(velto::app::GuiShortcutId::SimulationRun), QStringLiteral("Ctrl+R"));
  // Cleared because the second refusal gives the same message; without this the text of the first
  // call would satisfy the next check.
  error.clear();
  EXPECT_FALSE(registry.setHoldModifier(velto::app::GuiHoldModifierId::GlobeOrbit, Qt::MetaModifier, &error));
  EXPECT_EQ(error, QStringLiteral("Failed to save the keyboard shortcut configuration."));
  EXPECT_EQ(registry.holdModifier(velto::app::GuiHoldModifierId::GlobeOrbit), Qt::ControlModifier);
  registry.resetAllShortcuts();
  // Counts cannot be negative, so a sum of zero means that none of the three signals was sent, by
  // the refused changes or by the reset.
  EXPECT_EQ(changed.count() + holds.count() + reset.count(), 0);
}

}  // namespace
