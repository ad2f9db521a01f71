/*
 * Tests a registry of keyboard shortcuts and map gesture modifiers together with the preference
 * store behind it. The fixture gives each of its tests a memory store and a new registry, so a
 * test starts from the defaults. Small helpers send key text through the registry's setter and
 * read the member back, which lets a test compare the result, the stored text and the signals. A
 * test that seeds the store itself has to rebuild the registry afterwards, because stored values
 * are read at construction. The last two tests work without the fixture: one checks text
 * conversion, the other a context menu that reports to the shared registry.
 */
#include <velto/app/gui_configuration.h>
#include <velto/app/shortcut_registry.h>
#include <velto/config/gui_preferences.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "settings_test_support.h"

namespace {

using Id = velto::app::GuiShortcutId;
using Hold = velto::app::GuiHoldModifierId;

// Uses the registry's own parser, so "Win+Tab" and "Meta+F" are both understood. An empty text
// gives an empty sequence, which the tests use to disable a shortcut.
QKeySequence keys(const char* text) {
  return velto::app::guiShortcutKeySequence(QString::fromLatin1(text));
}

// Takes the member name, such as "simulation_run", not the title. The reload comes first so that
// the answer reflects the store. An undefined value means the member was never written, while an
// empty string means the shortcut was disabled.
QJsonValue storedShortcut(const char* key) {
  velto::config::GuiPreferences::reload();
  return velto::config::GuiPreferences::value(QStringLiteral("shortcuts"), QString::fromLatin1(key));
}

// Connections and signal spies attach to one registry object, so they have to be made again after
// rebuild() has replaced it.
class ShortcutRegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The store has to be in place before the registry is built; in the other order the registry
    // would start from whatever store was active before.
    velto::test::useMemoryGuiStore();
    registry = std::make_unique<velto::app::GuiShortcutRegistry>();
  }
  // A fresh registry over what is stored now.
  void rebuild() {
    velto::config::GuiPreferences::reload();
    registry = std::make_unique<velto::app::GuiShortcutRegistry>();
  }
  // Returns the refusal text so that the caller can compare the exact wording. EXPECT is used
  // because a fatal ASSERT cannot appear in a function that returns a value.
  QString refused(Id id, const char* sequence) {
    QString error;
    EXPECT_FALSE(registry->setShortcut(id, keys(sequence), &error)) << sequence;
    return error;
  }
  void accepted(Id id, const char* sequence) {
    // The preset text shows that a successful call leaves the caller's error string alone; an
    // empty string could not tell "untouched" from "cleared".
    QString error = QStringLiteral("untouched");
    EXPECT_TRUE(registry->setShortcut(id, keys(sequence), &error)) << sequence << " " << error.toStdString();
    EXPECT_EQ(error, QStringLiteral("untouched"));
  }

  std::unique_ptr<velto::app::GuiShortcutRegistry> registry;
};

// What the settings file and the Settings page rely on: every shortcut has its own stored member,
// is found again by its id, and starts at a default that no other default collides with and that
// is stored under its own member.
TEST_F(ShortcutRegistryTest, EachShortcutHasItsOwnStoredMemberAndCollisionFreeDefault) {
  // The loop sets shortcuts while it walks this reference, so the definition list must stay
  // unchanged when a shortcut is set.
  const auto& definitions = registry->definitions();
  ASSERT_FALSE(definitions.isEmpty());
  QSet<QString> members;
  for (const velto::app::GuiShortcutDefinition& definition : definitions) {
    EXPECT_FALSE(definition.key.isEmpty());
    EXPECT_FALSE(members.contains(definition.key)) << definition.key.toStdString() << " stored twice";
    members.insert(definition.key);
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(registry->definition(definition.id), nullptr) << definition.key.toStdString();
    EXPECT_EQ(registry->definition(definition.id)->key, definition.key);
    EXPECT_EQ(registry->shortcut(definition.id), definition.defaultSequence) << definition.key.toStdString();
    // The default is one the registry itself accepts beside all the other defaults.
    if (!definition.defaultSequence.isEmpty())
      accepted(definition.id, definition.defaultSequence.toLatin1().constData());
  }
  // Each default went to the settings file under its own member.
  for (const velto::app::GuiShortcutDefinition& definition : definitions) {
    // A shortcut with an empty default was not set in the first loop, so there is no write to
    // check for it.
    if (!definition.defaultSequence.isEmpty()) {
      EXPECT_EQ(storedShortcut(definition.key.toLatin1().constData()).toString(), definition.defaultSequence)
          << definition.key.toStdString();
    }
  }

  const velto::app::GuiShortcutDefinition* monitor = registry->definition(Id::MapMonitorFullscreen);
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->title, QStringLiteral("Toggle map fullscreen"));
  EXPECT_EQ(monitor->group, QStringLiteral("Map Navigation"));
  EXPECT_EQ(monitor->scope, QStringLiteral("Map Monitor"));
  EXPECT_EQ(registry->definition(Id::SimulationRunAlternate)->group, QStringLiteral("Simulation"));
  EXPECT_EQ(registry->definition(Id::SimulationRunAlternate)->scope, QStringLiteral("Application"));
  EXPECT_EQ(registry->definition(Id::MapEditorAddPipe)->title, QStringLiteral("Add pipe / cable"));

  // The default is stored as the text "Win+Tab"; this checks that it becomes the Meta modifier
  // with Tab for Qt.
  EXPECT_EQ(registry->keySequence(Id::SidebarToggle),
            QKeySequence(QKeyCombination(Qt::MetaModifier, Qt::Key_Tab)));
  EXPECT_EQ(registry->holdModifier(Hold::GlobeOrbit), Qt::ControlModifier);
  EXPECT_EQ(registry->holdModifier(Hold::GlobeLook), Qt::AltModifier);
  EXPECT_EQ(registry->holdModifierKey(Hold::GlobeOrbit), Qt::Key_Control);
  EXPECT_EQ(registry->holdModifierDefinition(Hold::GlobeLook)->title,
            QStringLiteral("Look around from the camera (hold + move mouse)"));
  // The order matters as well as the content. Shift is left out, which is why a gesture refuses
  // it.
  EXPECT_EQ(velto::app::GuiShortcutRegistry::holdModifierChoices(),
            (QList<Qt::KeyboardModifier>{Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}));
  EXPECT_FALSE(registry->shortcutCaptureActive());
}

TEST_F(ShortcutRegistryTest, UnknownIdsReadAsNothing) {
  // Both numbers lie beyond the defined ids, so each lookup must take its not-found path: null,
  // -1, an empty value, or for the presentation text a dash.
  const auto unknown = static_cast<Id>(99);
  const auto unknownHold = static_cast<Hold>(5);
  EXPECT_EQ(registry->definition(unknown), nullptr);
  EXPECT_EQ(registry->indexForId(unknown), -1);
  EXPECT_TRUE(registry->shortcut(unknown).isEmpty());
  EXPECT_TRUE(registry->keySequence(unknown).isEmpty());
  EXPECT_EQ(registry->holdModifierDefinition(unknownHold), nullptr);
  EXPECT_EQ(registry->indexForHoldModifier(unknownHold), -1);
  EXPECT_EQ(registry->holdModifier(unknownHold), Qt::NoModifier);
  EXPECT_EQ(registry->holdModifierKey(unknownHold), Qt::Key_unknown);
  EXPECT_EQ(guiShortcutPresentation(unknown), QStringLiteral("\u2014"));

  EXPECT_EQ(refused(unknown, "Ctrl+K"), QStringLiteral("Unknown keyboard shortcut."));
  // Setting an unknown id explains itself in the error text, but resetting one returns false and
  // leaves the text alone. A caller cannot count on a message after a failed reset.
  QString error = QStringLiteral("untouched");
  EXPECT_FALSE(registry->resetShortcut(unknown, &error));
  EXPECT_FALSE(registry->resetHoldModifier(unknownHold, &error));
  EXPECT_EQ(error, QStringLiteral("untouched"));
}

TEST_F(ShortcutRegistryTest, SettingWritesTheMemberAndAnnouncesTheChangeAfterStoring) {
  QString seenInStore;
  // The lambda runs inside setShortcut(), at the moment of the signal. Both the store and the
  // registry must already hold the new value there, since a listener may read either one. If the
  // signal never came, seenInStore would stay empty and the later comparison would fail.
  QObject::connect(registry.get(), &velto::app::GuiShortcutRegistry::shortcutChanged, [&](Id id) {
    EXPECT_EQ(id, Id::SimulationRun);
    seenInStore =
        velto::config::GuiPreferences::value(QStringLiteral("shortcuts"), QStringLiteral("simulation_run"))
            .toString();
    EXPECT_EQ(registry->shortcut(Id::SimulationRun), QStringLiteral("Ctrl+Shift+R"));
  });
  QSignalSpy changed(registry.get(), &velto::app::GuiShortcutRegistry::shortcutChanged);
  accepted(Id::SimulationRun, "Ctrl+Shift+R");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(seenInStore, QStringLiteral("Ctrl+Shift+R"));
  EXPECT_EQ(storedShortcut("simulation_run").toString(), QStringLiteral("Ctrl+Shift+R"));

  // Setting the current value writes again but announces nothing.
  accepted(Id::MapPanUp, "W");
  // W is already the default for this shortcut and the new store had no such member, so finding it
  // here proves the write. The signal count stays at 1 from the earlier change.
  EXPECT_EQ(storedShortcut("map_pan_up").toString(), QStringLiteral("W"));
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShortcutRegistryTest, CollisionsIncludeTheShiftVariantsOfMapNavigationKeys) {
  const QString panUp = QStringLiteral("This shortcut is already assigned to \"Pan up\".");
  // "Pan up" holds W and as a navigation key also claims Shift+W. Alt+W and Ctrl+Shift+W stay
  // free, because the claim adds Shift to the assigned keys and nothing else.
  EXPECT_EQ(refused(Id::SidebarToggle, "Shift+W"), panUp);
  EXPECT_EQ(refused(Id::Fullscreen, "W"), panUp);
  EXPECT_EQ(registry->conflictDisplayName(Id::Fullscreen, keys("Shift+W")), QStringLiteral("Pan up"));
  accepted(Id::Fullscreen, "Alt+W");
  accepted(Id::SidebarToggle, "Ctrl+Shift+W");
  EXPECT_EQ(registry->shortcut(Id::SidebarToggle), QStringLiteral("Ctrl+Shift+W"));

  // The sidebar has to give up Ctrl+Shift+W first. Otherwise "Pan up" could not take Ctrl+W, whose
  // Shift variant is that same sequence.
  accepted(Id::SidebarToggle, "Win+Tab");
  accepted(Id::MapPanUp, "Ctrl+W");
  EXPECT_EQ(refused(Id::Fullscreen, "Ctrl+Shift+W"), panUp);

  // The rule also applies when the navigation key is the one being set.
  accepted(Id::MapPanRight, "");
  // Shift+D is free only because "Pan right" was disabled on the line before. Giving D back to
  // "Pan right" would claim Shift+D again, so that is refused and the key stays unassigned.
  accepted(Id::SidebarToggle, "Shift+D");
  EXPECT_EQ(refused(Id::MapPanRight, "D"),
            QStringLiteral("This shortcut is already assigned to \"Toggle right sidebar\"."));
  // Between two shortcuts that are not navigation keys there is no Shift rule,
  // and a disabled shortcut blocks nothing.
  accepted(Id::Fullscreen, "D");
  // "Pan right" is empty at this point too, yet two empty sequences do not count as a conflict.
  EXPECT_EQ(registry->conflictDisplayName(Id::Fullscreen, QKeySequence()), QString());
}

TEST_F(ShortcutRegistryTest, AnEmptySequenceDisablesTheShortcut) {
  accepted(Id::MapZoomIn, "");
  EXPECT_TRUE(registry->shortcut(Id::MapZoomIn).isEmpty());
  EXPECT_TRUE(registry->keySequence(Id::MapZoomIn).isEmpty());
  EXPECT_EQ(storedShortcut("map_zoom_in").toString(), QString());
  // An undefined value also converts to an empty string, so the comparison above cannot tell the
  // two apart. The member has to exist as a string, because a missing one would bring the default
  // back in the next registry.
  EXPECT_TRUE(storedShortcut("map_zoom_in").isString());
  accepted(Id::Fullscreen, "E");  // the disabled shortcut held E
}

TEST_F(ShortcutRegistryTest, TheWindowsKeyIsStoredAsWin) {
  // "Meta" is accepted as input but is rewritten, so the registry and the store hold the same
  // spelling, "Win+F".
  accepted(Id::Fullscreen, "Meta+F");
  EXPECT_EQ(registry->shortcut(Id::Fullscreen), QStringLiteral("Win+F"));
  EXPECT_EQ(storedShortcut("fullscreen").toString(), QStringLiteral("Win+F"));
  EXPECT_EQ(velto::app::guiShortcutDisplayText(
                QKeySequence(QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_Tab))),
            QStringLiteral("Win+Shift+Tab"));
}

TEST_F(ShortcutRegistryTest, ResetsWriteTheDefaultOrRefuseWhenItIsTaken) {
  for (const velto::app::GuiShortcutDefinition& definition : registry->definitions()) {
    // Every default reads back as the text it was written from.
    EXPECT_EQ(
        velto::app::guiShortcutDisplayText(velto::app::guiShortcutKeySequence(definition.defaultSequence)),
        definition.defaultSequence);
  }
  // Frees Ctrl+R, the default of this shortcut, so that fullscreen can take it. The reset then
  // finds its default occupied, fails with the holder's title and leaves the shortcut disabled.
  accepted(Id::SimulationRun, "");
  accepted(Id::Fullscreen, "Ctrl+R");
  QString error;
  EXPECT_FALSE(registry->resetShortcut(Id::SimulationRun, &error));
  EXPECT_EQ(error, QStringLiteral("This shortcut is already assigned to \"Toggle fullscreen\"."));
  EXPECT_TRUE(registry->shortcut(Id::SimulationRun).isEmpty());

  // The order is needed: resetting fullscreen releases Ctrl+R, and only then can the simulation
  // shortcut return to it.
  ASSERT_TRUE(registry->resetShortcut(Id::Fullscreen));
  ASSERT_TRUE(registry->resetShortcut(Id::SimulationRun));
  EXPECT_EQ(storedShortcut("simulation_run").toString(), QStringLiteral("Ctrl+R"));
}

TEST_F(ShortcutRegistryTest, ResetAllWritesEveryShortcutAndAnnouncesOnlyChanges) {
  QSignalSpy changed(registry.get(), &velto::app::GuiShortcutRegistry::shortcutChanged);
  QSignalSpy holds(registry.get(), &velto::app::GuiShortcutRegistry::holdModifierChanged);
  QSignalSpy reset(registry.get(), &velto::app::GuiShortcutRegistry::shortcutsReset);
  registry->resetAllShortcuts();
  // With everything at its default there is no signal at all, not even shortcutsReset, although
  // the shortcut members are still written.
  EXPECT_EQ(changed.count() + holds.count() + reset.count(), 0);
  const QJsonObject stored = velto::config::GuiPreferences::group(QStringLiteral("shortcuts"));
  EXPECT_EQ(stored.size(), 26);  // all shortcut members, no gesture member (already at defaults)
  EXPECT_EQ(stored.value(QStringLiteral("sidebar_toggle")).toString(), QStringLiteral("Win+Tab"));

  accepted(Id::MapZoomOut, "Ctrl+Q");
  ASSERT_TRUE(registry->setHoldModifier(Hold::GlobeOrbit, Qt::MetaModifier));
  // The two changes above were announced as well. They are cleared so that the counts below cover
  // the reset alone; the reset spy is still at 0 and needs no clearing.
  changed.clear();
  holds.clear();
  registry->resetAllShortcuts();
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<Id>(), Id::MapZoomOut);
  ASSERT_EQ(holds.count(), 1);
  EXPECT_EQ(holds[0][0].value<Hold>(), Hold::GlobeOrbit);
  // Sent once for the whole reset, in addition to one signal for each changed shortcut or gesture.
  EXPECT_EQ(reset.count(), 1);
  // This time the gesture differed from its default, so its member is written too.
  EXPECT_EQ(storedShortcut("globe_orbit_modifier").toString(), QStringLiteral("Ctrl"));
}

TEST_F(ShortcutRegistryTest, HoldModifiersRefuseShiftAndCollisions) {
  QString error;
  EXPECT_FALSE(registry->setHoldModifier(Hold::GlobeOrbit, Qt::ShiftModifier, &error));
  EXPECT_EQ(error, QStringLiteral("This key cannot be used for a map gesture."));
  // An unknown gesture gets the same message as a forbidden key, so the text does not tell the two
  // cases apart.
  EXPECT_FALSE(registry->setHoldModifier(static_cast<Hold>(7), Qt::AltModifier, &error));
  EXPECT_EQ(error, QStringLiteral("This key cannot be used for a map gesture."));
  // Alt is the default of the look gesture. Two gestures may not share a modifier, and the message
  // names both the key and its holder.
  EXPECT_FALSE(registry->setHoldModifier(Hold::GlobeOrbit, Qt::AltModifier, &error));
  EXPECT_EQ(error,
            QStringLiteral("Alt is already used for \"Look around from the camera (hold + move mouse)\"."));
  EXPECT_EQ(registry->holdModifierConflictDisplayName(Hold::GlobeOrbit, Qt::AltModifier),
            QStringLiteral("Look around from the camera (hold + move mouse)"));

  QSignalSpy holds(registry.get(), &velto::app::GuiShortcutRegistry::holdModifierChanged);
  EXPECT_TRUE(
      registry->setHoldModifier(Hold::GlobeOrbit, Qt::ControlModifier));  // current: no write, no signal
  // Undefined shows that nothing was stored. Gestures differ here from shortcuts, where setting
  // the current value writes the member again.
  EXPECT_TRUE(storedShortcut("globe_orbit_modifier").isUndefined());
  EXPECT_EQ(holds.count(), 0);
  EXPECT_TRUE(registry->setHoldModifier(Hold::GlobeOrbit, Qt::MetaModifier));
  EXPECT_EQ(storedShortcut("globe_orbit_modifier").toString(), QStringLiteral("Win"));
  EXPECT_EQ(registry->holdModifierKey(Hold::GlobeOrbit), Qt::Key_Meta);
  EXPECT_EQ(holds.count(), 1);
}

TEST_F(ShortcutRegistryTest, StoredHoldModifiersAreReadAndRepaired) {
  struct Case {
    QJsonObject stored;
    Qt::KeyboardModifier orbit;
    Qt::KeyboardModifier look;
  };
  // Orbit is settled first and look gives way. If both say Ctrl, look falls back to its default,
  // Alt. If orbit alone says Alt, that default is taken and look gets Ctrl. Text is trimmed and
  // case is ignored, so " meta " and "WIN" both mean Win and collide. Shift and the number 3 are
  // unusable, so both defaults apply. The last pair is distinct and is kept.
  const Case cases[] = {
      {{{"globe_orbit_modifier", "ctrl"}, {"globe_look_modifier", "ctrl"}},
       Qt::ControlModifier,
       Qt::AltModifier},
      {{{"globe_orbit_modifier", "Alt"}}, Qt::AltModifier, Qt::ControlModifier},
      {{{"globe_orbit_modifier", " meta "}, {"globe_look_modifier", "WIN"}},
       Qt::MetaModifier,
       Qt::AltModifier},
      {{{"globe_orbit_modifier", "Shift"}, {"globe_look_modifier", 3}}, Qt::ControlModifier, Qt::AltModifier},
      {{{"globe_orbit_modifier", "Alt"}, {"globe_look_modifier", "Ctrl"}},
       Qt::AltModifier,
       Qt::ControlModifier},
  };
  for (const Case& c : cases) {
    // A new store for each case keeps members of the previous one out; the second case, for
    // example, depends on look having no stored value.
    velto::test::useMemoryGuiStore();
    ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("shortcuts"), c.stored));
    rebuild();
    EXPECT_EQ(registry->holdModifier(Hold::GlobeOrbit), c.orbit);
    EXPECT_EQ(registry->holdModifier(Hold::GlobeLook), c.look);
    // Repairs stay in the registry, so the store keeps even the unusable values until something is
    // set.
    EXPECT_EQ(velto::config::GuiPreferences::group(QStringLiteral("shortcuts")),
              c.stored);  // construction writes nothing
  }
}

TEST_F(ShortcutRegistryTest, ResettingAGestureMovesTheOtherOutOfTheWay) {
  // Swapping the two gestures takes three steps, because a modifier must be free before it can be
  // set: look moves to Win, orbit takes Alt, then look takes Ctrl.
  ASSERT_TRUE(registry->setHoldModifier(Hold::GlobeLook, Qt::MetaModifier));
  ASSERT_TRUE(registry->setHoldModifier(Hold::GlobeOrbit, Qt::AltModifier));
  ASSERT_TRUE(registry->setHoldModifier(Hold::GlobeLook, Qt::ControlModifier));
  QSignalSpy holds(registry.get(), &velto::app::GuiShortcutRegistry::holdModifierChanged);
  // Orbit wants Ctrl, which look holds. Look cannot go to its own default, Alt, because orbit
  // still has it, so it moves to Win. Unlike a shortcut reset, this does not refuse.
  ASSERT_TRUE(registry->resetHoldModifier(Hold::GlobeOrbit));
  EXPECT_EQ(registry->holdModifier(Hold::GlobeLook), Qt::MetaModifier);
  EXPECT_EQ(registry->holdModifier(Hold::GlobeOrbit), Qt::ControlModifier);
  ASSERT_EQ(holds.count(), 2);
  // The gesture that makes room is announced before the one being reset.
  EXPECT_EQ(holds[0][0].value<Hold>(), Hold::GlobeLook);
  EXPECT_EQ(holds[1][0].value<Hold>(), Hold::GlobeOrbit);
  EXPECT_EQ(storedShortcut("globe_look_modifier").toString(), QStringLiteral("Win"));
}

TEST_F(ShortcutRegistryTest, CaptureFlagAnnouncesOnlyChanges) {
  QSignalSpy spy(registry.get(), &velto::app::GuiShortcutRegistry::shortcutCaptureActiveChanged);
  registry->setShortcutCaptureActive(true);
  registry->setShortcutCaptureActive(true);
  registry->setShortcutCaptureActive(false);
  // The flag starts out false, so the three calls make two changes: on and off. The repeated true
  // is silent.
  ASSERT_EQ(spy.count(), 2);
  EXPECT_TRUE(spy[0][0].toBool());
  EXPECT_FALSE(spy[1][0].toBool());
}

TEST(ShortcutModifierText, NamesAndParsing) {
  EXPECT_EQ(velto::app::guiHoldModifierText(Qt::ShiftModifier), QStringLiteral("Shift"));
  EXPECT_EQ(velto::app::guiHoldModifierText(Qt::ControlModifier), QStringLiteral("Ctrl"));
  EXPECT_EQ(velto::app::guiHoldModifierText(Qt::AltModifier), QStringLiteral("Alt"));
  EXPECT_EQ(velto::app::guiHoldModifierText(Qt::MetaModifier), QStringLiteral("Win"));
  // A modifier without a name gives an empty text, and in the other direction a word that is not
  // recognised gives NoModifier. "Ctrl" is understood but "Control" is not. Shift converts both
  // ways even though gestures refuse it.
  EXPECT_EQ(velto::app::guiHoldModifierText(Qt::KeypadModifier), QString());
  EXPECT_EQ(velto::app::guiHoldModifierFromText(QStringLiteral(" shift ")), Qt::ShiftModifier);
  EXPECT_EQ(velto::app::guiHoldModifierFromText(QStringLiteral("Control")), Qt::NoModifier);
}

TEST(ShortcutEditContextMenu, OffersToEditTheShortcutAndDeletesItselfWhenClosed) {
  installShortcutEditContextMenu(nullptr, Id::SimulationRun);  // does nothing
  QPushButton button;
  installShortcutEditContextMenu(&button, Id::SimulationRun);
  // With this policy Qt emits customContextMenuRequested instead of showing a menu, so the test
  // can open one by emitting that signal.
  EXPECT_EQ(button.contextMenuPolicy(), Qt::CustomContextMenu);
  QSignalSpy requested(velto::app::guiShortcutRegistry(),
                       &velto::app::GuiShortcutRegistry::editShortcutRequested);

  // The second round shows that the button still works after its first menu is gone and that menus
  // do not pile up.
  for (int round = 0; round < 2; ++round) {
    emit button.customContextMenuRequested(QPoint(3, 4));
    const QList<QMenu*> menus = button.findChildren<QMenu*>();
    ASSERT_EQ(menus.size(), 1);
    QMenu* menu = menus.first();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Edit keyboard shortcut\u2026"));
    menu->actions().first()->trigger();
    menu->close();
    // The closed menu is deleted through a deferred event. No event loop runs here, so the event
    // has to be delivered by hand before looking for leftovers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.findChildren<QMenu*>().isEmpty());
  }
  ASSERT_EQ(requested.count(), 2);
  EXPECT_EQ(requested[0][0].value<Id>(), Id::SimulationRun);
}

}  // namespace
