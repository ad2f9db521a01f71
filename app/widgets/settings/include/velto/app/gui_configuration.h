#pragma once

// The process-wide, typed record of the settings that shape the map and the
// main window, built once from the GUI preference groups (with a one-time
// import of the legacy ini file) on first use. main calls guiConfiguration()
// at start, before it restores the interface language. GUI thread only after
// the first build.

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <array>

#include <velto/app/network_symbology_palette.h>

class QKeyEvent;

namespace velto::app {

struct GuiMapNavigationConfiguration {
  double scrollZoomSensitivity = 0.5;
  double mouse3dPanSensitivity = 0.8;
  double orbit3dSensitivity = 0.8;
};

struct GuiMapPerformanceConfiguration {
  int terrainDetailReduction = 1;  // 0 to 3
  int antialiasingSamples = 4;     // 0, 2, 4, 8 or 16
};

// The texts of the 26 configurable shortcuts in the portable key-sequence form
// (the Windows key written "Win+"); an empty text means no key.
struct GuiShortcutConfiguration {
  QString sidebarToggle;
  QString fullscreen;
  QString mapMonitorFullscreen;
  QString simulationRun;
  QString simulationRunAlternate;
  QString mapZoomIn;
  QString mapZoomOut;
  QString mapPanUp;
  QString mapPanDown;
  QString mapPanLeft;
  QString mapPanRight;
  QString mapProviderArcgisSat;
  QString mapProviderOpenStreetMap;
  QString mapProviderOpenTopoMap;
  QString mapProviderCycloOsm;
  QString mapEditorSelect;
  QString mapEditorDelete;
  QString mapEditorAddPipe;
  QString mapEditorAddJunction;
  QString mapEditorAddValve;
  QString mapEditorAddDemandPoint;
  QString mapEditorAddPump;
  QString mapEditorAddTank;
  QString mapEditorAddPowerSource;
  QString mapEditorAddReservoir;
  QString mapEditorAddNote;
};

// One shortcut field: its key in the "shortcuts" group, its advertised default
// and where it lives in GuiShortcutConfiguration. Listed in shortcut id order.
struct GuiShortcutField {
  const char* key;
  const char* defaultText;
  QString GuiShortcutConfiguration::*field;
};
inline constexpr std::size_t guiShortcutCount = 26;
const std::array<GuiShortcutField, guiShortcutCount>& guiShortcutFields();

struct GuiConfiguration {
  bool examplesBuiltinEnable = true;
  NetworkSymbologyPalette nodePalette = NetworkSymbologyPalette::CoolWarm;
  bool nodePaletteFlipped = false;
  NetworkSymbologyPalette linkPalette = NetworkSymbologyPalette::Batlow;
  bool linkPaletteFlipped = false;
  NetworkSymbologyPalette heatmapPalette = NetworkSymbologyPalette::Viridis;
  bool heatmapPaletteFlipped = false;
  GuiShortcutConfiguration shortcuts;
  GuiMapNavigationConfiguration mapNavigation;
  GuiMapPerformanceConfiguration mapPerformance;
};

// The cached record, built on the first call.
const GuiConfiguration& guiConfiguration();

// Store the palette and its flipped flag; when stored, the cached record
// follows. True when stored.
bool saveGuiNodeSymbologyPalette(NetworkSymbologyPalette palette, bool flipped);
bool saveGuiLinkSymbologyPalette(NetworkSymbologyPalette palette, bool flipped);
bool saveGuiHeatmapSymbologyPalette(NetworkSymbologyPalette palette, bool flipped);

bool saveGuiMapNavigationConfiguration(const GuiMapNavigationConfiguration& configuration);
// Changes the cached record without storing (live changes of a settings page).
void applyGuiMapNavigationConfiguration(const GuiMapNavigationConfiguration& configuration);
bool saveGuiMapPerformanceConfiguration(const GuiMapPerformanceConfiguration& configuration);

// "shortcuts": the preference group of the shortcuts and hold modifiers.
QString guiShortcutPreferenceGroup();
// A shortcut text as a key sequence: trimmed, a leading "Win+" in any case read
// as "Meta+", parsed in the portable form.
QKeySequence guiShortcutKeySequence(const QString& text);
// Whether a key press matches a one-key shortcut text; allowed lists extra
// modifiers that may be held.
bool guiShortcutMatches(const QKeyEvent* event, const QString& text, Qt::KeyboardModifiers allowed);
// The first place looked at for the legacy ini file.
QString guiConfigurationFilePath();

namespace gui_configuration_detail {
// Builds a fresh record from the stored preferences, running the legacy import
// first. guiConfiguration() caches the first one; tests build their own.
GuiConfiguration loadConfiguration();
// Rebuilds the cached record of guiConfiguration() from the stored preferences: for tests, which
// replace the GUI store or save into the record, so that the next test does not inherit it.
void reloadCachedConfiguration();
// The legacy ini candidates, in the order they are processed.
QStringList legacyIniPaths();
}  // namespace gui_configuration_detail

}  // namespace velto::app
