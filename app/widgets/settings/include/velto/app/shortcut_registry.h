#pragma once

// The application's configurable keyboard shortcuts and the two hold-to-navigate
// gestures of the 3D map: their fixed definitions, current values, the rules
// that refuse colliding values, and their storage in the preference group
// "shortcuts" (one member per shortcut and gesture, written one at a time).
// Values are texts in the portable key-sequence form with the Windows key
// written "Win+"; the empty text disables a shortcut. GUI thread only.

#include <QKeySequence>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

class QWidget;

namespace velto::app {

enum class GuiShortcutId : int {
  SidebarToggle = 0,
  Fullscreen = 1,
  MapMonitorFullscreen = 2,
  SimulationRun = 3,
  SimulationRunAlternate = 4,
  MapZoomIn = 5,
  MapZoomOut = 6,
  MapPanUp = 7,
  MapPanDown = 8,
  MapPanLeft = 9,
  MapPanRight = 10,
  MapProviderArcgisSat = 11,
  MapProviderOpenStreetMap = 12,
  MapProviderOpenTopoMap = 13,
  MapProviderCycloOsm = 14,
  MapEditorSelect = 15,
  MapEditorDelete = 16,
  MapEditorAddPipe = 17,
  MapEditorAddJunction = 18,
  MapEditorAddValve = 19,
  MapEditorAddDemandPoint = 20,
  MapEditorAddPump = 21,
  MapEditorAddTank = 22,
  MapEditorAddPowerSource = 23,
  MapEditorAddReservoir = 24,
  MapEditorAddNote = 25,
};

enum class GuiHoldModifierId : int {
  GlobeOrbit = 0,
  GlobeLook = 1,
};

// One configurable shortcut. title, group and scope are English and are shown
// through the translation context "GuiShortcuts".
struct GuiShortcutDefinition {
  GuiShortcutId id;
  QString key;  // member of the "shortcuts" group; also the stable identifier
  QString title;
  QString group;
  QString scope;
  QString defaultSequence;
};

struct GuiHoldModifierDefinition {
  GuiHoldModifierId id;
  QString key;
  QString title;
  QString group;
  QString scope;
  Qt::KeyboardModifier defaultModifier;
};

class GuiShortcutRegistry : public QObject {
  Q_OBJECT

public:
  // Takes the shortcut texts from guiConfiguration() and the hold modifiers
  // from the "shortcuts" group; writes nothing.
  explicit GuiShortcutRegistry(QObject* parent = nullptr);
  ~GuiShortcutRegistry() override;

  const QList<GuiShortcutDefinition>& definitions() const;
  const GuiShortcutDefinition* definition(GuiShortcutId id) const;
  int indexForId(GuiShortcutId id) const;
  QString shortcut(GuiShortcutId id) const;
  QKeySequence keySequence(GuiShortcutId id) const;
  // The raw title of the shortcut the sequence would collide with; empty when none.
  QString conflictDisplayName(GuiShortcutId id, const QKeySequence& sequence) const;
  // Stores a sequence (empty: disabled) unless it collides. The error text is
  // written only on failure and only when given.
  bool setShortcut(GuiShortcutId id, const QKeySequence& sequence, QString* error = nullptr);
  bool resetShortcut(GuiShortcutId id, QString* error = nullptr);
  void resetAllShortcuts();

  const QList<GuiHoldModifierDefinition>& holdModifierDefinitions() const;
  const GuiHoldModifierDefinition* holdModifierDefinition(GuiHoldModifierId id) const;
  int indexForHoldModifier(GuiHoldModifierId id) const;
  Qt::KeyboardModifier holdModifier(GuiHoldModifierId id) const;
  Qt::Key holdModifierKey(GuiHoldModifierId id) const;
  QString holdModifierConflictDisplayName(GuiHoldModifierId id, Qt::KeyboardModifier modifier) const;
  // Ctrl, Alt and Meta ("Win"), in that order. Shift is reserved for faster panning.
  static QList<Qt::KeyboardModifier> holdModifierChoices();
  bool setHoldModifier(GuiHoldModifierId id, Qt::KeyboardModifier modifier, QString* error = nullptr);
  // Moves another gesture that holds the default out of the way first.
  bool resetHoldModifier(GuiHoldModifierId id, QString* error = nullptr);

  void requestEdit(GuiShortcutId id);
  // True while a shortcut editor of the settings page has keyboard focus; the
  // application's own shortcut handlers stand still meanwhile.
  bool shortcutCaptureActive() const;
  void setShortcutCaptureActive(bool active);

signals:
  // Emitted after the new value is in the registry and in the store.
  void shortcutChanged(GuiShortcutId id);
  void holdModifierChanged(GuiHoldModifierId id);
  void shortcutsReset();
  void editShortcutRequested(GuiShortcutId id);
  void shortcutCaptureActiveChanged(bool active);

private:
  bool persistShortcut(const GuiShortcutDefinition& definition, const QString& text, QString* error);
  bool persistHoldModifier(int index, Qt::KeyboardModifier modifier);

  QList<GuiShortcutDefinition> shortcutDefinitions_;
  QStringList shortcutTexts_;
  QList<GuiHoldModifierDefinition> holdDefinitions_;
  QList<Qt::KeyboardModifier> holdModifiers_;
  bool captureActive_ = false;
};

// The process-wide registry, built on the first call; never null.
GuiShortcutRegistry* guiShortcutRegistry();

// The shortcut's current text for labels and tooltips, or an em dash.
QString guiShortcutPresentation(GuiShortcutId id);
// The sequence in portable text form with "Meta+" written "Win+".
QString guiShortcutDisplayText(const QKeySequence& sequence);
// "Shift", "Ctrl", "Alt" or "Win"; empty for anything else.
QString guiHoldModifierText(Qt::KeyboardModifier modifier);
// Trimmed, any letter case: "Ctrl", "Alt", "Win", "Meta", "Shift"; else no modifier.
Qt::KeyboardModifier guiHoldModifierFromText(const QString& text);
// A context menu "Edit keyboard shortcut…" on the widget that asks the registry
// to open the shortcut's editor. Does nothing for a null widget.
void installShortcutEditContextMenu(QWidget* widget, GuiShortcutId id);

}  // namespace velto::app

Q_DECLARE_METATYPE(velto::app::GuiShortcutId)
Q_DECLARE_METATYPE(velto::app::GuiHoldModifierId)
