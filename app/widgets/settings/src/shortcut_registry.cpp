/*
 * Keeps the current key text of each keyboard shortcut and the modifier key of each hold gesture,
 * loading them when the registry is built and writing changes back to the GUI preferences. Current
 * values sit in lists parallel to the definition lists, so one index serves both. A setter checks
 * for conflicts, persists, updates memory and then emits a signal, in that order, so a failed
 * write leaves memory and listeners unchanged. Titles stay untranslated in the definitions and are
 * translated when they go into a message. The free functions at the end convert between keys and
 * text and give widgets a context menu that asks for a shortcut to be edited.
 */
#include <velto/app/shortcut_registry.h>

#include <velto/app/gui_configuration.h>
#include <velto/app/live_ui_text.h>
#include <velto/config/gui_preferences.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

namespace velto::app {

namespace {

// The ids from MapZoomIn to MapPanRight are treated as one unbroken range, so an id placed between
// them falls under the Shift rule as well.
constexpr int firstMapNavigationKey = static_cast<int>(GuiShortcutId::MapZoomIn);
constexpr int lastMapNavigationKey = static_cast<int>(GuiShortcutId::MapPanRight);

// Titles, groups and scopes of the shortcuts, in id order; keys and defaults
// come from the shortcut fields of the GUI configuration.
struct ShortcutTexts {
  const char* title;
  const char* group;
  const char* scope;
};

// Row i belongs to the id with value i and to entry i of guiShortcutFields(), so a new shortcut
// must take the same position in all three. A repeated text is marked for translation at one place
// and written plainly elsewhere, because the lookup goes by context and text.
constexpr ShortcutTexts shortcut_texts[guiShortcutCount] = {
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Toggle right sidebar"),
     QT_TRANSLATE_NOOP("GuiShortcuts", "Application"), QT_TRANSLATE_NOOP("GuiShortcuts", "Application")},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Toggle fullscreen"), "Application", "Application"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Toggle map fullscreen"),
     QT_TRANSLATE_NOOP("GuiShortcuts", "Map Navigation"), QT_TRANSLATE_NOOP("GuiShortcuts", "Map Monitor")},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Run simulation"), QT_TRANSLATE_NOOP("GuiShortcuts", "Simulation"),
     "Application"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Run simulation (alternate)"), "Simulation", "Application"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Zoom in"), "Map Navigation",
     QT_TRANSLATE_NOOP("GuiShortcuts", "Map")},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Zoom out"), "Map Navigation", "Map"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Pan up"), "Map Navigation", "Map"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Pan down"), "Map Navigation", "Map"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Pan left"), "Map Navigation", "Map"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Pan right"), "Map Navigation", "Map"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "ArcGIS SAT"), QT_TRANSLATE_NOOP("GuiShortcuts", "Map Providers"),
     "Map"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "OpenStreetMap"), "Map Providers", "Map"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "OpenTopoMap"), "Map Providers", "Map"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "CycloOSM"), "Map Providers", "Map"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Selection mode"), QT_TRANSLATE_NOOP("GuiShortcuts", "Map Editor"),
     QT_TRANSLATE_NOOP("GuiShortcuts", "Map Editor")},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Delete selected"), "Map Editor", "Map Editor"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Add pipe / cable"), "Map Editor", "Map Editor"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Add junction"), "Map Editor", "Map Editor"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Add valve / switch"), "Map Editor", "Map Editor"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Add demand point"), "Map Editor", "Map Editor"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Add pump"), "Map Editor", "Map Editor"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Add tank"), "Map Editor", "Map Editor"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Add power source"), "Map Editor", "Map Editor"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Add reservoir"), "Map Editor", "Map Editor"},
    {QT_TRANSLATE_NOOP("GuiShortcuts", "Add note"), "Map Editor", "Map Editor"},
};

// Joins the texts with the configuration fields by position. The texts stay in their source
// language here, so a later language change does not leave old translations in the definitions.
QList<GuiShortcutDefinition> createDefinitions() {
  QList<GuiShortcutDefinition> definitions;
  definitions.reserve(static_cast<qsizetype>(guiShortcutCount));
  for (std::size_t i = 0; i < guiShortcutCount; ++i) {
    const GuiShortcutField& field = guiShortcutFields()[i];
    const ShortcutTexts& texts = shortcut_texts[i];
    definitions.append(GuiShortcutDefinition{static_cast<GuiShortcutId>(i), QString::fromLatin1(field.key),
                                             QString::fromUtf8(texts.title), QString::fromUtf8(texts.group),
                                             QString::fromUtf8(texts.scope),
                                             QString::fromLatin1(field.defaultText)});
  }
  return definitions;
}

QList<GuiHoldModifierDefinition> createHoldDefinitions() {
  // QT_TRANSLATE_NOOP only marks the literal for the translation tools and expands to it
  // unchanged, which is why it can stand inside QStringLiteral.
  const QString group = QStringLiteral(QT_TRANSLATE_NOOP("GuiShortcuts", "Globe Navigation (hold)"));
  const QString scope = QStringLiteral(QT_TRANSLATE_NOOP("GuiShortcuts", "3D Map"));
  return {
      {GuiHoldModifierId::GlobeOrbit, QStringLiteral("globe_orbit_modifier"),
       QStringLiteral(
           QT_TRANSLATE_NOOP("GuiShortcuts", "Orbit around crosshair terrain (hold + move mouse)")),
       group, scope, Qt::ControlModifier},
      {GuiHoldModifierId::GlobeLook, QStringLiteral("globe_look_modifier"),
       QStringLiteral(QT_TRANSLATE_NOOP("GuiShortcuts", "Look around from the camera (hold + move mouse)")),
       group, scope, Qt::AltModifier},
  };
}

// Looks the source text up at the time of the call, under the same context the tables are marked
// with; a text without a translation comes back as it is.
QString translatedShortcutText(const QString& text) {
  return QCoreApplication::translate("GuiShortcuts", text.toUtf8().constData());
}

// The index -1 of a failed lookup lies below the range and so counts as no navigation key.
bool isMapNavigationKey(int index) {
  return index >= firstMapNavigationKey && index <= lastMapNavigationKey;
}

// Qt::NoModifier is not among the choices, so a missing or unreadable preference fails this test,
// and so does Shift.
bool isHoldChoice(Qt::KeyboardModifier modifier) {
  return GuiShortcutRegistry::holdModifierChoices().contains(modifier);
}

// The Shift rule: Shift together with a map navigation key pans faster, so a
// navigation key also reserves its Shift variant.
bool collidesThroughShift(int definitionIndex, int idIndex, const QKeyCombination& held,
                          const QKeyCombination& given) {
  // The caller has already found both keys equal, so only modifiers are compared. If a navigation
  // shortcut holds Up, a given Shift+Up collides; if it holds Ctrl+Up, Ctrl+Shift+Up does.
  const Qt::KeyboardModifiers heldModifiers = held.keyboardModifiers();
  const Qt::KeyboardModifiers givenModifiers = given.keyboardModifiers();
  if (isMapNavigationKey(definitionIndex) && !heldModifiers.testFlag(Qt::ShiftModifier) &&
      givenModifiers == (heldModifiers | Qt::ShiftModifier)) {
    return true;
  }
  // The same rule seen from the other side: giving plain Up to a navigation shortcut collides when
  // another shortcut already holds Shift+Up.
  return isMapNavigationKey(idIndex) && !givenModifiers.testFlag(Qt::ShiftModifier) &&
         heldModifiers == (givenModifiers | Qt::ShiftModifier);
}

// The position of the definition with the id, or -1 (the tables are tiny).
template <typename Definition, typename Id>
int indexOfId(const QList<Definition>& definitions, Id id) {
  for (qsizetype i = 0; i < definitions.size(); ++i) {
    if (definitions[i].id == id) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void setError(QString* error, const QString& text) {
  if (error != nullptr) {
    *error = text;
  }
}

}  // namespace

// The definitions are built in the initializer list because the loops below fill the value lists
// in the same order.
GuiShortcutRegistry::GuiShortcutRegistry(QObject* parent)
    : QObject(parent), shortcutDefinitions_(createDefinitions()), holdDefinitions_(createHoldDefinitions()) {
  const GuiShortcutConfiguration& loaded = guiConfiguration().shortcuts;
  for (std::size_t i = 0; i < guiShortcutCount; ++i) {
    shortcutTexts_.append(loaded.*guiShortcutFields()[i].field);
  }

  // Hold modifiers are read straight from the preference group, whereas the shortcut texts come
  // from the loaded GUI configuration.
  const QJsonObject stored = velto::config::GuiPreferences::group(guiShortcutPreferenceGroup());
  for (const GuiHoldModifierDefinition& definition : holdDefinitions_) {
    const Qt::KeyboardModifier read = guiHoldModifierFromText(stored.value(definition.key).toString());
    // An unusable or already taken modifier gives way to the default, which may itself be taken.
    // With "Alt" stored for the orbit gesture and nothing for the look gesture, both hold Alt
    // after this loop.
    holdModifiers_.append(isHoldChoice(read) && !holdModifiers_.contains(read) ? read
                                                                               : definition.defaultModifier);
  }
  // A gesture that repeats an earlier one's modifier moves to the first free one.
  for (qsizetype i = 1; i < holdModifiers_.size(); ++i) {
    // Only earlier entries are compared, so the first holder keeps its modifier and the later one
    // moves.
    if (!holdModifiers_.mid(0, i).contains(holdModifiers_[i])) {
      continue;
    }
    for (const Qt::KeyboardModifier choice : holdModifierChoices()) {
      // The whole list is searched, later gestures included, so the move causes no new duplicate.
      // In the Alt and Alt case the look gesture gets Ctrl. Two gestures share three choices, so a
      // free one exists. The move stays in memory and is not written to the preferences here.
      if (!holdModifiers_.contains(choice)) {
        holdModifiers_[i] = choice;
        break;
      }
    }
  }
}

GuiShortcutRegistry::~GuiShortcutRegistry() = default;

const QList<GuiShortcutDefinition>& GuiShortcutRegistry::definitions() const {
  return shortcutDefinitions_;
}

// The pointer refers into the registry's own list, so callers must not delete it or use it after
// the registry is gone; an unknown id gives null.
const GuiShortcutDefinition* GuiShortcutRegistry::definition(GuiShortcutId id) const {
  const int index = indexForId(id);
  return index < 0 ? nullptr : &shortcutDefinitions_[index];
}

int GuiShortcutRegistry::indexForId(GuiShortcutId id) const {
  return indexOfId(shortcutDefinitions_, id);
}

// An empty text means either no key assigned or an unknown id; use definition() to tell them
// apart.
QString GuiShortcutRegistry::shortcut(GuiShortcutId id) const {
  const int index = indexForId(id);
  return index < 0 ? QString() : shortcutTexts_[index];
}

QKeySequence GuiShortcutRegistry::keySequence(GuiShortcutId id) const {
  return guiShortcutKeySequence(shortcut(id));
}

// Returns the untranslated title of the first shortcut that blocks the sequence, or an empty
// string if it is free. Callers translate the title before showing it.
QString GuiShortcutRegistry::conflictDisplayName(GuiShortcutId id, const QKeySequence& sequence) const {
  // Clearing a shortcut conflicts with nothing, so several may be unassigned at once.
  if (sequence.isEmpty()) {
    return {};
  }
  const int idIndex = indexForId(id);
  for (qsizetype i = 0; i < shortcutDefinitions_.size(); ++i) {
    // A shortcut does not conflict with its own current keys, which lets the same value be set
    // again.
    if (shortcutDefinitions_[i].id == id) {
      continue;
    }
    const QKeySequence held = guiShortcutKeySequence(shortcutTexts_[i]);
    if (held.isEmpty()) {
      continue;
    }
    if (held == sequence) {
      return shortcutDefinitions_[i].title;
    }
    // The Shift rule applies to single key combinations only; sequences of several strokes collide
    // just when they are equal.
    if (held.count() == 1 && sequence.count() == 1 && held[0].key() == sequence[0].key() &&
        collidesThroughShift(static_cast<int>(i), idIndex, held[0], sequence[0])) {
      return shortcutDefinitions_[i].title;
    }
  }
  return {};
}

// An empty sequence clears the shortcut. On failure the method returns false with the old value in
// place, and fills error if the caller passed a pointer.
bool GuiShortcutRegistry::setShortcut(GuiShortcutId id, const QKeySequence& sequence, QString* error) {
  const int index = indexForId(id);
  if (index < 0) {
    setError(error, tr("Unknown keyboard shortcut."));
    return false;
  }
  const QString conflict = conflictDisplayName(id, sequence);
  if (!conflict.isEmpty()) {
    setError(error, tr("This shortcut is already assigned to \"%1\".").arg(translatedShortcutText(conflict)));
    return false;
  }
  // The stored text is the display form, so a Meta+S sequence is saved and kept in memory as
  // "Win+S".
  const QString text = sequence.isEmpty() ? QString() : guiShortcutDisplayText(sequence);
  if (!persistShortcut(shortcutDefinitions_[index], text, error)) {
    return false;
  }
  // Setting the same text again is still written to the preferences but emits no signal.
  if (text != shortcutTexts_[index]) {
    shortcutTexts_[index] = text;
    emit shortcutChanged(id);
  }
  return true;
}

// Goes through setShortcut, so the reset is refused when another shortcut has meanwhile taken the
// default keys.
bool GuiShortcutRegistry::resetShortcut(GuiShortcutId id, QString* error) {
  const GuiShortcutDefinition* found = definition(id);
  if (found == nullptr) {
    return false;
  }
  return setShortcut(id, guiShortcutKeySequence(found->defaultSequence), error);
}

// Writes the defaults without the conflict check of setShortcut. If two shortcuts had swapped
// keys, that check would refuse the first one because the second still holds its default.
void GuiShortcutRegistry::resetAllShortcuts() {
  bool changed = false;
  for (qsizetype i = 0; i < shortcutDefinitions_.size(); ++i) {
    const GuiShortcutDefinition& definition = shortcutDefinitions_[i];
    // The write comes first and happens even for a text that already is the default. An entry that
    // fails to save keeps its value, and the loop goes on with the rest.
    if (persistShortcut(definition, definition.defaultSequence, nullptr) &&
        shortcutTexts_[i] != definition.defaultSequence) {
      shortcutTexts_[i] = definition.defaultSequence;
      emit shortcutChanged(definition.id);
      changed = true;
    }
  }
  // No moving step here: until the second gesture is written both may hold
  // the same modifier.
  for (qsizetype i = 0; i < holdDefinitions_.size(); ++i) {
    const GuiHoldModifierDefinition& definition = holdDefinitions_[i];
    if (holdModifiers_[i] != definition.defaultModifier &&
        persistHoldModifier(static_cast<int>(i), definition.defaultModifier)) {
      holdModifiers_[i] = definition.defaultModifier;
      emit holdModifierChanged(definition.id);
      changed = true;
    }
  }
  // Sent once, after the signals of the single entries, and only if at least one value really
  // changed.
  if (changed) {
    emit shortcutsReset();
  }
}

const QList<GuiHoldModifierDefinition>& GuiShortcutRegistry::holdModifierDefinitions() const {
  return holdDefinitions_;
}

const GuiHoldModifierDefinition* GuiShortcutRegistry::holdModifierDefinition(GuiHoldModifierId id) const {
  const int index = indexForHoldModifier(id);
  return index < 0 ? nullptr : &holdDefinitions_[index];
}

int GuiShortcutRegistry::indexForHoldModifier(GuiHoldModifierId id) const {
  return indexOfId(holdDefinitions_, id);
}

// Gives Qt::NoModifier for an unknown id, which holdModifierKey() then turns into Qt::Key_unknown.
Qt::KeyboardModifier GuiShortcutRegistry::holdModifier(GuiHoldModifierId id) const {
  const int index = indexForHoldModifier(id);
  return index < 0 ? Qt::NoModifier : holdModifiers_[index];
}

// Maps the modifier flag to the key whose own press and release events report it. The cases cover
// the permitted hold choices, so a new choice needs a case here too.
Qt::Key GuiShortcutRegistry::holdModifierKey(GuiHoldModifierId id) const {
  switch (holdModifier(id)) {
    case Qt::ControlModifier:
      return Qt::Key_Control;
    case Qt::AltModifier:
      return Qt::Key_Alt;
    case Qt::MetaModifier:
      return Qt::Key_Meta;
    default:
      return Qt::Key_unknown;
  }
}

// Hold modifiers are compared with each other only, not with the shortcuts. The title returned is
// untranslated.
QString GuiShortcutRegistry::holdModifierConflictDisplayName(GuiHoldModifierId id,
                                                             Qt::KeyboardModifier modifier) const {
  for (qsizetype i = 0; i < holdDefinitions_.size(); ++i) {
    if (holdDefinitions_[i].id != id && holdModifiers_[i] == modifier) {
      return holdDefinitions_[i].title;
    }
  }
  return {};
}

// The order matters: the constructor and resetHoldModifier() take the first suitable entry. There
// must be more choices than gestures, or neither could find a free modifier.
QList<Qt::KeyboardModifier> GuiShortcutRegistry::holdModifierChoices() {
  return {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier};
}

// Unlike setShortcut, this returns early for an unchanged value, before writing, and an empty
// choice is refused: a gesture keeps a modifier at all times.
bool GuiShortcutRegistry::setHoldModifier(GuiHoldModifierId id, Qt::KeyboardModifier modifier,
                                          QString* error) {
  const int index = indexForHoldModifier(id);
  if (index < 0 || !isHoldChoice(modifier)) {
    setError(error, tr("This key cannot be used for a map gesture."));
    return false;
  }
  const QString conflict = holdModifierConflictDisplayName(id, modifier);
  if (!conflict.isEmpty()) {
    setError(error, tr("%1 is already used for \"%2\".")
                        .arg(guiHoldModifierText(modifier), translatedShortcutText(conflict)));
    return false;
  }
  if (holdModifiers_[index] == modifier) {
    return true;
  }
  if (!persistHoldModifier(index, modifier)) {
    setError(error, tr("Failed to save the keyboard shortcut configuration."));
    return false;
  }
  holdModifiers_[index] = modifier;
  emit holdModifierChanged(id);
  return true;
}

// Makes room before resetting. With orbit on Alt and look on Ctrl, resetting orbit wants Ctrl, so
// look moves to Meta first and orbit then takes Ctrl.
bool GuiShortcutRegistry::resetHoldModifier(GuiHoldModifierId id, QString* error) {
  const int index = indexForHoldModifier(id);
  if (index < 0) {
    return false;
  }
  const Qt::KeyboardModifier wanted = holdDefinitions_[index].defaultModifier;
  const Qt::KeyboardModifier current = holdModifiers_[index];
  for (qsizetype i = 0; i < holdDefinitions_.size(); ++i) {
    if (i == index || holdModifiers_[i] != wanted) {
      continue;
    }
    for (const Qt::KeyboardModifier choice : holdModifierChoices()) {
      // The current modifier is skipped because the gesture being reset still holds it, and
      // setHoldModifier would refuse it as a conflict. A direct swap is therefore not possible.
      if (choice != wanted && choice != current) {
        if (!setHoldModifier(holdDefinitions_[i].id, choice, error)) {
          return false;
        }
        break;
      }
    }
  }
  return setHoldModifier(id, wanted, error);
}

// Changes nothing in the registry; whoever is connected to the signal carries out the edit.
void GuiShortcutRegistry::requestEdit(GuiShortcutId id) {
  emit editShortcutRequested(id);
}

bool GuiShortcutRegistry::shortcutCaptureActive() const {
  return captureActive_;
}

// The signal marks real changes only, so repeated calls with the same value are silent.
void GuiShortcutRegistry::setShortcutCaptureActive(bool active) {
  if (captureActive_ == active) {
    return;
  }
  captureActive_ = active;
  emit shortcutCaptureActiveChanged(active);
}

// Updates a single key of the preference group and leaves shortcutTexts_ alone; callers change it
// after a true result.
bool GuiShortcutRegistry::persistShortcut(const GuiShortcutDefinition& definition, const QString& text,
                                          QString* error) {
  if (!velto::config::GuiPreferences::update(guiShortcutPreferenceGroup(), {{definition.key, text}})) {
    setError(error, tr("Failed to save the keyboard shortcut configuration."));
    return false;
  }
  return true;
}

// Stores the name that guiHoldModifierFromText reads back at the next start, such as "Ctrl". The
// index must be valid, as it is not checked here.
bool GuiShortcutRegistry::persistHoldModifier(int index, Qt::KeyboardModifier modifier) {
  return velto::config::GuiPreferences::update(
      guiShortcutPreferenceGroup(), {{holdDefinitions_[index].key, guiHoldModifierText(modifier)}});
}

// Built on the first call, which is also when the preferences are read. All callers share this one
// object and must not delete it.
GuiShortcutRegistry* guiShortcutRegistry() {
  static GuiShortcutRegistry registry;
  return &registry;
}

QString guiShortcutPresentation(GuiShortcutId id) {
  const QString text = guiShortcutRegistry()->shortcut(id);
  return text.isEmpty() ? QStringLiteral("\u2014") : text;
}

// PortableText does not depend on the interface language, which matters because setShortcut also
// stores this text.
QString guiShortcutDisplayText(const QKeySequence& sequence) {
  QString text = sequence.toString(QKeySequence::PortableText);
  text.replace(QStringLiteral("Meta+"), QStringLiteral("Win+"), Qt::CaseInsensitive);
  return text;
}

// Returns an empty string for no modifier or for a combination of several.
QString guiHoldModifierText(Qt::KeyboardModifier modifier) {
  switch (modifier) {
    case Qt::ShiftModifier:
      return QStringLiteral("Shift");
    case Qt::ControlModifier:
      return QStringLiteral("Ctrl");
    case Qt::AltModifier:
      return QStringLiteral("Alt");
    case Qt::MetaModifier:
      return QStringLiteral("Win");
    default:
      return {};
  }
}

// Ignores case and surrounding spaces, so " win " gives Qt::MetaModifier. Unknown or empty text
// gives Qt::NoModifier. Shift is recognised here although the registry does not accept it for a
// gesture.
Qt::KeyboardModifier guiHoldModifierFromText(const QString& text) {
  const QString name = text.trimmed();
  struct Name {
    const char* text;
    Qt::KeyboardModifier modifier;
  };
  static constexpr Name names[] = {{"Ctrl", Qt::ControlModifier},
                                   {"Alt", Qt::AltModifier},
                                   {"Win", Qt::MetaModifier},
                                   {"Meta", Qt::MetaModifier},
                                   {"Shift", Qt::ShiftModifier}};
  for (const Name& entry : names) {
    if (name.compare(QLatin1String(entry.text), Qt::CaseInsensitive) == 0) {
      return entry.modifier;
    }
  }
  return Qt::NoModifier;
}

// Takes over the widget's context menu policy. Each call adds another connection, so call it once
// per widget.
void installShortcutEditContextMenu(QWidget* widget, GuiShortcutId id) {
  if (widget == nullptr) {
    return;
  }
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(
      widget, &QWidget::customContextMenuRequested, widget, [widget, id](const QPoint& position) {
        // popup() returns at once, so the menu has to live on the heap; it deletes itself when
        // closed and takes its action along.
        auto* menu = new QMenu(widget);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* action = menu->addAction(QString());
        // Sets the empty action's text right away and again if the language changes while the menu
        // is open. The binding is a child of the menu, which also owns the captured action.
        LiveUiText::bind(menu,
                         [action] { action->setText(GuiShortcutRegistry::tr("Edit keyboard shortcut…")); });
        QObject::connect(action, &QAction::triggered, guiShortcutRegistry(),
                         [id] { guiShortcutRegistry()->requestEdit(id); });
        menu->popup(widget->mapToGlobal(position));
      });
}

}  // namespace velto::app
