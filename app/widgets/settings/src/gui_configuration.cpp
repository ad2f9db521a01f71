/*
 * Loads the GUI preferences into one cached record, hands that record to the rest of the program
 * and writes changes back. The first access loads everything: former INI files are imported and
 * removed first, then each group is read from the preference store, with anything missing or
 * unusable replaced by its default. Savers write to the store first and touch the cache only when
 * the write succeeded, so the two stay in step. One apply function changes the cache alone.
 * Shortcut texts are kept as text and parsed whenever they are checked or matched.
 */
#include <velto/app/gui_configuration.h>

#include <velto/config/gui_config_store.h>
#include <velto/config/gui_preferences.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QKeyEvent>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace velto::app {

namespace {

// These are the group and key names under which values lie in the preference store. Renaming one
// leaves the values already stored under the old name unread.
const QString group_gui = QStringLiteral("gui");
const QString group_symbology = QStringLiteral("symbology");
const QString group_map_navigation = QStringLiteral("map_navigation");
const QString group_map_performance = QStringLiteral("map_performance");
const QString group_zofta = QStringLiteral("zofta");
const QString key_commit_author_id = QStringLiteral("commit_author_id");

constexpr int noKeyCode = 0x01FFFFFF;  // the toolkit's code for "no key"

// Each row ties a key in the store to its default text and to the member that holds the value, so
// loading is one loop over the table. The array size is fixed by guiShortcutCount: with too few
// rows the remaining ones would be zero-filled, and the loader would then read a null key, so
// count and rows must change together.
const std::array<GuiShortcutField, guiShortcutCount> shortcut_fields{{
    {"sidebar_toggle", "Win+Tab", &GuiShortcutConfiguration::sidebarToggle},
    {"fullscreen", "F11", &GuiShortcutConfiguration::fullscreen},
    {"map_monitor_fullscreen", "Ctrl+F11", &GuiShortcutConfiguration::mapMonitorFullscreen},
    {"simulation_run", "Ctrl+R", &GuiShortcutConfiguration::simulationRun},
    {"simulation_run_alternate", "Shift+Enter", &GuiShortcutConfiguration::simulationRunAlternate},
    {"map_zoom_in", "E", &GuiShortcutConfiguration::mapZoomIn},
    {"map_zoom_out", "Q", &GuiShortcutConfiguration::mapZoomOut},
    {"map_pan_up", "W", &GuiShortcutConfiguration::mapPanUp},
    {"map_pan_down", "S", &GuiShortcutConfiguration::mapPanDown},
    {"map_pan_left", "A", &GuiShortcutConfiguration::mapPanLeft},
    {"map_pan_right", "D", &GuiShortcutConfiguration::mapPanRight},
    {"map_provider_arcgis_sat", "F1", &GuiShortcutConfiguration::mapProviderArcgisSat},
    {"map_provider_openstreetmap", "F2", &GuiShortcutConfiguration::mapProviderOpenStreetMap},
    {"map_provider_opentopomap", "F3", &GuiShortcutConfiguration::mapProviderOpenTopoMap},
    {"map_provider_cycloosm", "F4", &GuiShortcutConfiguration::mapProviderCycloOsm},
    {"map_editor_select", "Esc", &GuiShortcutConfiguration::mapEditorSelect},
    {"map_editor_delete", "Del", &GuiShortcutConfiguration::mapEditorDelete},
    {"map_editor_add_pipe", "1", &GuiShortcutConfiguration::mapEditorAddPipe},
    {"map_editor_add_junction", "2", &GuiShortcutConfiguration::mapEditorAddJunction},
    {"map_editor_add_valve", "3", &GuiShortcutConfiguration::mapEditorAddValve},
    {"map_editor_add_demand_point", "4", &GuiShortcutConfiguration::mapEditorAddDemandPoint},
    {"map_editor_add_pump", "5", &GuiShortcutConfiguration::mapEditorAddPump},
    {"map_editor_add_tank", "6", &GuiShortcutConfiguration::mapEditorAddTank},
    {"map_editor_add_power_source", "7", &GuiShortcutConfiguration::mapEditorAddPowerSource},
    {"map_editor_add_reservoir", "8", &GuiShortcutConfiguration::mapEditorAddReservoir},
    {"map_editor_add_note", "9", &GuiShortcutConfiguration::mapEditorAddNote},
}};

// --- Legacy import ------------------------------------------------------------

QString legacyIniPath(const QString& folder) {
  return folder + QStringLiteral("/velto-server-gui/velto-server-gui.ini");
}

// A commit author identity: a lower-case UUID version 7 text.
bool isIdentity(const QString& text) {
  // The 36 characters are 32 hexadecimal digits and four hyphens at indexes 8, 13, 18 and 23.
  // Checking the length first also turns away the empty text that a file without an identity
  // yields.
  if (text.size() != 36) {
    return false;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != QLatin1Char('-')) {
        return false;
      }
    } else if (i == 14) {
      // Index 14 is the first digit after the second hyphen and holds the version, so in
      // "01890a5d-ac96-774b-bcce-b302099a8057" it is the 7 of "774b".
      if (c != QLatin1Char('7')) {
        return false;
      }
    } else if (i == 19) {
      // Index 19 starts the fourth block and holds the variant bits, which leave just 8, 9, a and
      // b; in the example above it is the b of "bcce".
      if (!QStringLiteral("89ab").contains(c)) {
        return false;
      }
    } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                 (c >= QLatin1Char('a') && c <= QLatin1Char('f')))) {
      return false;
    }
  }
  return true;
}

// True when the identity is in the preferences afterwards (imported now or
// stored before).
bool importIdentity(const QString& identity) {
  // A value that is already stored wins over the one from the file, whatever it contains, and
  // counts as success, so the caller may go on to remove the file.
  if (!velto::config::GuiPreferences::value(group_zofta, key_commit_author_id).isUndefined()) {
    return true;
  }
  if (!velto::config::GuiPreferences::update(group_zofta, {{key_commit_author_id, identity}})) {
    return false;
  }
  qInfo() << "Imported the commit author identity into the GUI configuration store";
  return true;
}

// When the removal fails, the file and its folder stay, and the next load comes across the file
// again.
void removeLegacyFile(const QString& path) {
  if (!QFile::remove(path)) {
    qWarning() << "Could not remove the former GUI configuration file" << path;
    return;
  }
  QDir().rmdir(QFileInfo(path).absolutePath());  // only when it is now empty
  qWarning() << "Removed the former GUI configuration file" << path << "- settings are now stored in"
             << guiConfigStoreLocation();
}

void importLegacyConfiguration() {
  // The roaming path comes first. When both files hold a valid identity, the first one is stored
  // and the second finds a value present, so it is removed without being imported.
  for (const QString& path : velto::app::gui_configuration_detail::legacyIniPaths()) {
    if (!QFileInfo(path).isFile()) {
      continue;
    }
    QString identity;
    {
      // The inner scope ends the QSettings object before the file under it is removed below.
      const QSettings legacy(path, QSettings::IniFormat);
      identity = legacy.value(QStringLiteral("zofta/commit_author_id")).toString();
    }
    // A valid identity that could not be stored keeps its file, so that the
    // next start imports it instead of losing it.
    if (isIdentity(identity) && !importIdentity(identity)) {
      // Skips the removal for this file only; the loop still handles the other path.
      continue;
    }
    removeLegacyFile(path);
  }
}

// --- Reading the groups -----------------------------------------------------------

NetworkSymbologyPalette parseSymbologyPaletteSetting(const QString& text, NetworkSymbologyPalette fallback) {
  // The text is lowered before it is compared, so " Viridis " and "viridis" are the same, and the
  // setting names it is compared with have to be lower case to be found. The two spellings with a
  // slash are accepted besides the names that savePalette writes.
  const QString name = text.trimmed().toLower();
  if (name == QLatin1String("cool/warm")) {
    return NetworkSymbologyPalette::CoolWarm;
  }
  if (name == QLatin1String("red/blue")) {
    return NetworkSymbologyPalette::RedBlue;
  }
  for (int value = 0; value < networkSymbologyPaletteCount; ++value) {
    const auto palette = static_cast<NetworkSymbologyPalette>(value);
    const std::string_view written = networkSymbologyPaletteSettingName(palette);
    if (name == QLatin1String(written.data(), static_cast<qsizetype>(written.size()))) {
      return palette;
    }
  }
  return fallback;
}

// Builds the keys from the prefix: "node" gives "node_palette" and "node_palette_flipped". The
// palette passed in serves as the fallback, so an absent or unknown name leaves it as it was,
// while an absent flag sets flipped to false.
void readPalette(const QJsonObject& symbology, const char* prefix, NetworkSymbologyPalette& palette,
                 bool& flipped) {
  const QString name = QLatin1String(prefix) + QStringLiteral("_palette");
  palette = parseSymbologyPaletteSetting(symbology.value(name).toString(), palette);
  flipped = symbology.value(name + QStringLiteral("_flipped")).toBool(false);
}

QKeySequence parseShortcutKeySequence(const QString& text) {
  QString portable = text.trimmed();
  // Qt's portable text form calls the Windows key "Meta", whereas the settings write "Win", so
  // "Win+Tab" is parsed as "Meta+Tab". The four characters replaced are "Win" and the plus sign.
  if (portable.startsWith(QStringLiteral("Win+"), Qt::CaseInsensitive)) {
    portable.replace(0, 4, QStringLiteral("Meta+"));
  }
  return QKeySequence::fromString(portable, QKeySequence::PortableText);
}

// Text that Qt cannot read does not give an empty sequence but one holding the unknown key, so
// testing for emptiness alone would let it through. Every combination of the sequence is checked.
bool isUsableSequence(const QKeySequence& sequence) {
  if (sequence.isEmpty()) {
    return false;
  }
  for (int i = 0; i < sequence.count(); ++i) {
    if (sequence[i].key() == noKeyCode) {
      return false;
    }
  }
  return true;
}

QString storedShortcut(const QJsonObject& shortcuts, const GuiShortcutField& field) {
  const QString defaultText = QString::fromLatin1(field.defaultText);
  const QJsonValue value = shortcuts.value(QLatin1String(field.key));
  // A missing key and a value of another JSON type both lead to the default.
  if (!value.isString()) {
    return defaultText;
  }
  const QString text = value.toString().trimmed();
  // An empty text is a valid stored value, meaning that the shortcut is switched off, and must not
  // be replaced by the default. Other text is returned as written, not in the parsed form.
  if (text.isEmpty() || isUsableSequence(parseShortcutKeySequence(text))) {
    return text;
  }
  qWarning() << "Invalid stored shortcut" << QString::fromLatin1(field.key) << "- using advertised default"
             << defaultText;
  return defaultText;
}

void readSensitivity(const QJsonObject& navigation, const char* key, double& field) {
  const QJsonValue value = navigation.value(QLatin1String(key));
  if (!value.isDouble()) {
    return;
  }
  const double number = value.toDouble();
  // Both limits are included. A number outside them is ignored rather than clamped: a stored 2.0
  // leaves the field at its default, not at 1.5.
  if (std::isfinite(number) && number >= 0.1 && number <= 1.5) {
    field = number;
  }
}

// Sets the field and returns true only for a number in the accepted list. For antialiasing_samples
// a stored 4 is taken, while 3 or 4.5 leaves the field untouched.
bool readWholeNumber(const QJsonObject& group, const char* key, std::initializer_list<int> accepted,
                     int& field) {
  const QJsonValue value = group.value(QLatin1String(key));
  if (!value.isDouble()) {
    return false;
  }
  const double number = value.toDouble();
  for (const int candidate : accepted) {
    if (number == candidate) {
      field = candidate;
      return true;
    }
  }
  return false;
}

// The record is created and loaded on the first call, legacy import included, and later calls
// return the same object. loadConfiguration must therefore never call this function or
// guiConfiguration, because entering the initialisation of a static again from within itself is
// undefined.
GuiConfiguration& mutableGuiConfiguration() {
  static GuiConfiguration configuration = velto::app::gui_configuration_detail::loadConfiguration();
  return configuration;
}

// Stores a palette with its flipped flag and, when stored, sets the two
// fields of the cached record.
bool savePalette(const char* prefix, NetworkSymbologyPalette palette, bool flipped,
                 NetworkSymbologyPalette GuiConfiguration::*paletteField,
                 bool GuiConfiguration::*flippedField) {
  // A value outside the enumeration is written, and cached, as viridis, so that
  // the record always holds a palette the renderers know.
  if (networkSymbologyPaletteSettingName(palette).empty()) {
    palette = NetworkSymbologyPalette::Viridis;
  }
  const std::string_view name = networkSymbologyPaletteSettingName(palette);
  const QString key = QLatin1String(prefix) + QStringLiteral("_palette");
  // Name and flag go to the store in one update, and a failed update returns before the cached
  // record is changed.
  if (!velto::config::GuiPreferences::update(
          group_symbology, {{key, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))},
                            {key + QStringLiteral("_flipped"), flipped}})) {
    return false;
  }
  GuiConfiguration& configuration = mutableGuiConfiguration();
  configuration.*paletteField = palette;
  configuration.*flippedField = flipped;
  return true;
}

}  // namespace

const std::array<GuiShortcutField, guiShortcutCount>& guiShortcutFields() {
  return shortcut_fields;
}

namespace gui_configuration_detail {

QStringList legacyIniPaths() {
  // The result has at least one entry, which guiConfigurationFilePath relies on when it takes the
  // first.
  QString roaming = qEnvironmentVariable("APPDATA");
  if (roaming.isEmpty()) {
    // On this platform the configuration home takes the place of the roaming
    // application data folder.
    roaming = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  }
  QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (generic.isEmpty()) {
    generic = QDir::homePath() + QStringLiteral("/.local/share");
  }
  QStringList paths{legacyIniPath(roaming)};
  // Both folders can resolve to the same file, which is then listed once.
  if (legacyIniPath(generic) != paths.first()) {
    paths << legacyIniPath(generic);
  }
  return paths;
}

// Builds a new record and leaves the cached one alone; the callers put the result into the cache.
// Fields that no reader sets keep the defaults the record was constructed with.
GuiConfiguration loadConfiguration() {
  importLegacyConfiguration();
  GuiConfiguration configuration;

  configuration.examplesBuiltinEnable =
      velto::config::GuiPreferences::value(group_gui, QStringLiteral("examples_builtin_enable")).toBool(true);

  const QJsonObject symbology = velto::config::GuiPreferences::group(group_symbology);
  readPalette(symbology, "node", configuration.nodePalette, configuration.nodePaletteFlipped);
  readPalette(symbology, "link", configuration.linkPalette, configuration.linkPaletteFlipped);
  readPalette(symbology, "heatmap", configuration.heatmapPalette, configuration.heatmapPaletteFlipped);

  const QJsonObject shortcuts = velto::config::GuiPreferences::group(guiShortcutPreferenceGroup());
  for (const GuiShortcutField& field : shortcut_fields) {
    // The member pointer from the table selects the string to fill, so a new shortcut needs its
    // table row but no code here.
    configuration.shortcuts.*field.field = storedShortcut(shortcuts, field);
  }

  const QJsonObject navigation = velto::config::GuiPreferences::group(group_map_navigation);
  GuiMapNavigationConfiguration& nav = configuration.mapNavigation;
  readSensitivity(navigation, "scroll_zoom_sensitivity", nav.scrollZoomSensitivity);
  readSensitivity(navigation, "mouse_3d_pan_sensitivity", nav.mouse3dPanSensitivity);
  readSensitivity(navigation, "orbit_3d_sensitivity", nav.orbit3dSensitivity);

  const QJsonObject performance = velto::config::GuiPreferences::group(group_map_performance);
  GuiMapPerformanceConfiguration& perf = configuration.mapPerformance;
  readWholeNumber(performance, "terrain_detail_reduction", {0, 1, 2, 3}, perf.terrainDetailReduction);
  readWholeNumber(performance, "antialiasing_samples", {0, 2, 4, 8, 16}, perf.antialiasingSamples);

  qInfo() << "Loaded GUI preferences: examples_builtin_enable =" << configuration.examplesBuiltinEnable;
  return configuration;
}

void reloadCachedConfiguration() {
  // Assigns into the existing object, so references obtained earlier from guiConfiguration stay
  // valid and show the new values.
  mutableGuiConfiguration() = loadConfiguration();
}

}  // namespace gui_configuration_detail

const GuiConfiguration& guiConfiguration() {
  return mutableGuiConfiguration();
}

bool saveGuiNodeSymbologyPalette(NetworkSymbologyPalette palette, bool flipped) {
  return savePalette("node", palette, flipped, &GuiConfiguration::nodePalette,
                     &GuiConfiguration::nodePaletteFlipped);
}

bool saveGuiLinkSymbologyPalette(NetworkSymbologyPalette palette, bool flipped) {
  return savePalette("link", palette, flipped, &GuiConfiguration::linkPalette,
                     &GuiConfiguration::linkPaletteFlipped);
}

bool saveGuiHeatmapSymbologyPalette(NetworkSymbologyPalette palette, bool flipped) {
  return savePalette("heatmap", palette, flipped, &GuiConfiguration::heatmapPalette,
                     &GuiConfiguration::heatmapPaletteFlipped);
}

// The values are written as given and are expected to lie within 0.1 to 1.5, the range that
// readSensitivity accepts on the next load.
bool saveGuiMapNavigationConfiguration(const GuiMapNavigationConfiguration& configuration) {
  const bool stored = velto::config::GuiPreferences::update(
      group_map_navigation, {{"scroll_zoom_sensitivity", configuration.scrollZoomSensitivity},
                             {"mouse_3d_pan_sensitivity", configuration.mouse3dPanSensitivity},
                             {"orbit_3d_sensitivity", configuration.orbit3dSensitivity}});
  if (stored) {
    mutableGuiConfiguration().mapNavigation = configuration;
  }
  return stored;
}

// Changes the cached record for the running session without storing it, so a reload brings back
// the stored values.
void applyGuiMapNavigationConfiguration(const GuiMapNavigationConfiguration& configuration) {
  mutableGuiConfiguration().mapNavigation = configuration;
}

// Both numbers are expected to come from the lists that loadConfiguration accepts, 0 to 3 for the
// terrain and 0, 2, 4, 8 or 16 for the samples.
bool saveGuiMapPerformanceConfiguration(const GuiMapPerformanceConfiguration& configuration) {
  const bool stored = velto::config::GuiPreferences::update(
      group_map_performance, {{"terrain_detail_reduction", configuration.terrainDetailReduction},
                              {"antialiasing_samples", configuration.antialiasingSamples}});
  if (stored) {
    mutableGuiConfiguration().mapPerformance = configuration;
  }
  return stored;
}

QString guiShortcutPreferenceGroup() {
  return QStringLiteral("shortcuts");
}

QKeySequence guiShortcutKeySequence(const QString& text) {
  return parseShortcutKeySequence(text);
}

bool guiShortcutMatches(const QKeyEvent* event, const QString& text, Qt::KeyboardModifiers allowed) {
  if (event == nullptr) {
    return false;
  }
  const QKeySequence sequence = parseShortcutKeySequence(text);
  // An empty text gives a count of 0, so a switched-off shortcut matches no event, and neither
  // does a sequence of several combinations.
  if (sequence.count() != 1) {
    return false;
  }
  const QKeyCombination combination = sequence[0];
  if (static_cast<int>(combination.key()) != event->key()) {
    return false;
  }
  const Qt::KeyboardModifiers required = combination.keyboardModifiers();
  const Qt::KeyboardModifiers held = event->modifiers();
  // Every required modifier must be held, and nothing beyond the required and allowed ones. For
  // "E" with Shift allowed, E and Shift+E match but Ctrl+E does not; for "F11" with nothing
  // allowed, Ctrl+F11 does not match, which keeps it apart from the shortcut of that name.
  return (held & required) == required && (held & ~(required | allowed)) == Qt::KeyboardModifiers();
}

// This is the first of the former INI paths, not the place where settings are stored now.
QString guiConfigurationFilePath() {
  return velto::app::gui_configuration_detail::legacyIniPaths().first();
}

}  // namespace velto::app
