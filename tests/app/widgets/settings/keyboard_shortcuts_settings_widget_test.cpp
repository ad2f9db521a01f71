// The keyboard shortcuts page, driven as a user drives it (offscreen): typing
// into the editors, picking modifiers, pressing the reset buttons and
// searching; what the page shows and what the store then holds.

#include "plain_text_lines.h"

#include <velto/app/keyboard_shortcuts_settings_widget.h>
#include <velto/app/live_ui_text.h>
#include <velto/app/shortcut_registry.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/gui_preferences.h>

#include <QApplication>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include "settings_test_support.h"

namespace {

using Page = velto::app::KeyboardShortcutsSettingsWidget;
using Id = velto::app::GuiShortcutId;
using Hold = velto::app::GuiHoldModifierId;

// Drops the cache first, so the answer comes from the store and not from what the page just set. A
// member that was never written comes back undefined, which tests tell apart from a stored empty
// string.
QJsonValue storedMember(const char* key) {
  velto::config::GuiPreferences::reload();
  return velto::config::GuiPreferences::value(QStringLiteral("shortcuts"), QString::fromLatin1(key));
}

// Clicks a button of the next message box as soon as it is shown.
void answerNextMessageBox(QMessageBox::StandardButton button) {
  // A modal box blocks the caller inside its own event loop, so the answer has to come from a
  // timer. Arm it before the click that opens the box. It polls every 10 ms and goes on until a
  // message box is the active modal widget.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, button] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      timer->deleteLater();
      // Stopped before the click, because the click can run further events while deleteLater() is
      // still pending; the timer must not fire a second time.
      timer->stop();
      box->button(button)->click();
    }
  });
  timer->start(10);
}

class ShortcutsPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The registry is shared by the whole process, so its bindings are reset before the page is
    // built. The reset can itself write defaults to the store, which is why the store is set up
    // again after it: tests expect members they did not touch to be undefined.
    velto::test::useMemoryGuiStore();
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::app::guiShortcutRegistry()->resetAllShortcuts();
    velto::test::useMemoryGuiStore();
    page = std::make_unique<Page>();
    page->resize(900, 700);
    page->show();
    // The page has to be shown and active before a test starts, because keyboard focus, and with
    // it the capture flag, depends on an active window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  }
  void TearDown() override {
    // The page goes first, so that it no longer reacts while the shared registry and language are
    // put back for the next test.
    page.reset();
    velto::app::guiShortcutRegistry()->setShortcutCaptureActive(false);
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  }

  QTreeWidget* tree() const { return page->findChild<QTreeWidget*>(QStringLiteral("shortcutTree")); }
  QLabel* status() const { return page->findChild<QLabel*>(QStringLiteral("statusLabel")); }
  QLineEdit* search() const { return page->findChild<QLineEdit*>(QStringLiteral("filterEdit")); }
  // Names the Active colour group explicitly, so the result does not depend on whether the window
  // has the focus at that moment.
  QColor statusColour() const { return status()->palette().color(QPalette::Active, QPalette::WindowText); }

  // Searches the children of all group headings for the item whose data under the given role
  // equals the id; null if there is none. Shortcuts and hold gestures use separate roles, so equal
  // numbers in the two enums do not collide.
  QTreeWidgetItem* row(int role, int id) const {
    for (int g = 0; g < tree()->topLevelItemCount(); ++g) {
      QTreeWidgetItem* heading = tree()->topLevelItem(g);
      for (int r = 0; r < heading->childCount(); ++r) {
        const QVariant data = heading->child(r)->data(0, role);
        // An invalid QVariant converts to 0. Without the validity check a row lacking this role
        // would pass for the entry with id 0.
        if (data.isValid() && data.toInt() == id) {
          return heading->child(r);
        }
      }
    }
    return nullptr;
  }
  QTreeWidgetItem* row(Id id) const { return row(Page::ShortcutIdRole, static_cast<int>(id)); }
  QTreeWidgetItem* row(Hold id) const { return row(Page::HoldModifierIdRole, static_cast<int>(id)); }
  // The editing widget sits in column 1: a key sequence editor for shortcuts, a combo box for hold
  // gestures. The cast yields null if the row holds the other kind.
  QKeySequenceEdit* editor(Id id) const {
    return qobject_cast<QKeySequenceEdit*>(tree()->itemWidget(row(id), 1));
  }
  QComboBox* combo(Hold id) const { return qobject_cast<QComboBox*>(tree()->itemWidget(row(id), 1)); }
  QPushButton* resetButton(QTreeWidgetItem* item) const {
    return qobject_cast<QPushButton*>(tree()->itemWidget(item, 4));
  }

  // Picks a modifier in a combo box as the user does.
  void choose(Hold id, const char* text) {
    QComboBox* box = combo(id);
    const int index = box->findText(QString::fromLatin1(text));
    // A fatal assertion leaves this helper, not the calling test, which goes on with the selection
    // unchanged.
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which QComboBox reserves for a choice by the
    // user, so the signal is sent by hand.
    emit box->activated(index);
  }

  // Lists the tree as the user sees it, each heading in brackets followed by its rows, so one list
  // comparison checks content, grouping and order.
  QStringList visibleRows() const {
    QStringList shown;
    for (int g = 0; g < tree()->topLevelItemCount(); ++g) {
      QTreeWidgetItem* heading = tree()->topLevelItem(g);
      // isHidden() on a child reports the child's own flag, so rows below a hidden heading have to
      // be skipped here.
      if (heading->isHidden()) {
        continue;
      }
      shown << QStringLiteral("[%1]").arg(heading->text(0));
      for (int r = 0; r < heading->childCount(); ++r) {
        if (!heading->child(r)->isHidden()) {
          shown << heading->child(r)->text(0);
        }
      }
    }
    return shown;
  }

  std::unique_ptr<Page> page;
};

TEST_F(ShortcutsPageTest, ListsEveryShortcutAndGestureUnderItsGroup) {
  ASSERT_EQ(tree()->columnCount(), 5);
  const QTreeWidgetItem* header = tree()->headerItem();
  EXPECT_EQ(
      QStringList({header->text(0), header->text(1), header->text(2), header->text(3), header->text(4)}),
      QStringList({"Action", "Shortcut", "Scope", "Default", ""}));
  // The row counts add up to 2 + 7 + 2 + 4 + 11 + 3 = 29, the number the search test relies on; a
  // new shortcut changes both places.
  const QList<std::pair<QString, int>> groups{{"Application", 2}, {"Map Navigation", 7},
                                              {"Simulation", 2},  {"Map Providers", 4},
                                              {"Map Editor", 11}, {"Globe Navigation (hold)", 3}};
  ASSERT_EQ(tree()->topLevelItemCount(), groups.size());
  for (int g = 0; g < groups.size(); ++g) {
    EXPECT_EQ(tree()->topLevelItem(g)->text(0), groups[g].first);
    EXPECT_EQ(tree()->topLevelItem(g)->childCount(), groups[g].second) << groups[g].first.toStdString();
    EXPECT_EQ(tree()->topLevelItem(g)->font(0).weight(), QFont::Bold);
  }
  QTreeWidgetItem* navigation = tree()->topLevelItem(1);
  EXPECT_EQ(navigation->child(0)->text(0), QStringLiteral("Toggle map fullscreen"));
  EXPECT_EQ(navigation->child(0)->text(2), QStringLiteral("Map Monitor"));
  EXPECT_EQ(navigation->child(0)->text(3), QStringLiteral("Ctrl+F11"));
  EXPECT_EQ(editor(Id::MapMonitorFullscreen)->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_F11));
  EXPECT_EQ(resetButton(row(Id::MapMonitorFullscreen))->toolTip(), QStringLiteral("Reset to Ctrl+F11"));

  QTreeWidgetItem* gestures = tree()->topLevelItem(5);
  // The last gesture is fixed: it has plain text in the shortcut column and, unlike the other
  // rows, neither an editor nor a reset button.
  QTreeWidgetItem* fixed = gestures->child(2);
  EXPECT_TRUE(fixed->data(0, Page::FixedGestureRole).toBool());
  EXPECT_EQ(fixed->text(0), QStringLiteral("Orbit around crosshair terrain (drag)"));
  EXPECT_EQ(fixed->text(1), QStringLiteral("Middle mouse button"));
  EXPECT_EQ(fixed->text(2), QStringLiteral("3D Map"));
  EXPECT_FALSE(fixed->flags() & Qt::ItemIsSelectable);
  EXPECT_EQ(tree()->itemWidget(fixed, 1), nullptr);
  EXPECT_EQ(tree()->itemWidget(fixed, 4), nullptr);

  QComboBox* orbit = combo(Hold::GlobeOrbit);
  EXPECT_EQ(orbit->count(), 3);
  EXPECT_EQ(orbit->itemText(2), QStringLiteral("Win"));
  EXPECT_EQ(orbit->currentText(), QStringLiteral("Ctrl"));
  EXPECT_EQ(combo(Hold::GlobeLook)->currentText(), QStringLiteral("Alt"));
  EXPECT_EQ(row(Hold::GlobeLook)->text(3), QStringLiteral("Alt"));
  EXPECT_TRUE(status()->text().isEmpty());
}

// However narrow the page, the header shows the whole settings path: it wraps inside the path
// rather than cutting it, and every line fits the page.
TEST_F(ShortcutsPageTest, TheHeaderShowsTheWholeSettingsPathOnANarrowPage) {
  // Just the width shrinks, so the description has to gain height by wrapping.
  page->resize(360, page->height());
  // Lets the event loop run, so that resize and layout events are handled before the lines are
  // measured.
  QTest::qWait(50);
  auto* description = page->findChild<QPlainTextEdit*>(QStringLiteral("shortcutsDescription"));
  ASSERT_NE(description, nullptr);
  EXPECT_TRUE(description->toPlainText().contains(guiConfigStoreLocation()));
  const int lines = velto::test::expectLinesInside(description);
  EXPECT_GE(lines, 2);
  // The field must be tall enough for all its lines without scrolling: 3 lines at a spacing of 15
  // pixels would need at least 45.
  EXPECT_GE(description->height(), lines * description->fontMetrics().lineSpacing());
}

TEST_F(ShortcutsPageTest, SearchMatchesTextsShortcutsAndGroups) {
  search()->setText(QStringLiteral("   "));
  // Blanks alone count as no filter: 6 headings and 29 rows are shown.
  EXPECT_EQ(visibleRows().size(), 6 + 29);

  // Matching ignores case and looks at the shortcut text: Ctrl+F11, Ctrl+R and the orbit gesture's
  // Ctrl are the three hits. Headings without a hit disappear.
  search()->setText(QStringLiteral("CTRL"));
  EXPECT_EQ(visibleRows(),
            QStringList({"[Map Navigation]", "Toggle map fullscreen", "[Simulation]", "Run simulation",
                         "[Globe Navigation (hold)]", "Orbit around crosshair terrain (hold + move mouse)"}));

  search()->setText(QStringLiteral("map editor"));
  const QStringList editorRows = visibleRows();
  // A hit on the group name shows the whole group, here the heading plus 11 rows.
  ASSERT_EQ(editorRows.size(), 12);
  EXPECT_EQ(editorRows.first(), QStringLiteral("[Map Editor]"));

  // Found through "Middle mouse button" in the shortcut column, so the fixed gesture takes part in
  // the search as well.
  search()->setText(QStringLiteral("middle"));
  EXPECT_EQ(visibleRows(),
            QStringList({"[Globe Navigation (hold)]", "Orbit around crosshair terrain (drag)"}));

  // This is the name under which the binding is stored; it is no search text, since the user does
  // not see it.
  search()->setText(QStringLiteral("map_zoom_in"));
  EXPECT_TRUE(visibleRows().isEmpty());

  // A registry change refreshes the filter: the row follows its new shortcut.
  search()->setText(QStringLiteral("ctrl+k"));
  EXPECT_TRUE(visibleRows().isEmpty());
  // The change is made in the registry, not in the page, and the search text is not entered again;
  // the row must appear through the page's own update.
  ASSERT_TRUE(
      velto::app::guiShortcutRegistry()->setShortcut(Id::MapPanLeft, QKeySequence(Qt::CTRL | Qt::Key_K)));
  EXPECT_EQ(visibleRows(), QStringList({"[Map Navigation]", "Pan left"}));
}

TEST_F(ShortcutsPageTest, TypingAFreeCombinationAppliesAndStoresIt) {
  QTest::keyClick(editor(Id::SimulationRun), Qt::Key_K, Qt::ControlModifier);
  // Checked straight after the key press, without running the event loop: the page applies the
  // first complete combination and does not wait for a longer sequence.
  EXPECT_EQ(status()->text(), QStringLiteral("Run simulation set to Ctrl+K."));
  EXPECT_EQ(velto::app::guiShortcutRegistry()->shortcut(Id::SimulationRun), QStringLiteral("Ctrl+K"));
  EXPECT_EQ(storedMember("simulation_run").toString(), QStringLiteral("Ctrl+K"));
  EXPECT_EQ(editor(Id::SimulationRun)->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_K));
  EXPECT_EQ(statusColour(), page->palette().color(QPalette::Text));

  // The Windows key reads "Win", in the field as in the message and the default beside it.
  const auto shownInField = [&](Id id) { return editor(id)->findChild<QLineEdit*>()->text(); };
  // Qt's portable text for this key is "Meta", so "Win" in the field has to come from the page.
  EXPECT_EQ(shownInField(Id::SidebarToggle), QStringLiteral("Win+Tab"));
  // Tab normally moves the focus on; with the modifier it must arrive in the editor as part of the
  // combination.
  QTest::keyClick(editor(Id::SidebarToggle), Qt::Key_Tab, Qt::MetaModifier);
  EXPECT_EQ(status()->text(), QStringLiteral("Toggle right sidebar set to Win+Tab."));
  EXPECT_EQ(storedMember("sidebar_toggle").toString(), QStringLiteral("Win+Tab"));
  EXPECT_EQ(shownInField(Id::SidebarToggle), QStringLiteral("Win+Tab"));
}

TEST_F(ShortcutsPageTest, ACollidingCombinationIsPreviewedThenRefused) {
  // setKeySequence() changes the editor without finishing the input, so the page just previews the
  // result. Shift+W counts as a clash with "Pan up", as plain W does further down.
  editor(Id::SidebarToggle)->setKeySequence(QKeySequence(Qt::SHIFT | Qt::Key_W));
  EXPECT_EQ(status()->text(), QStringLiteral("Conflict: this shortcut is already assigned to \"Pan up\"."));
  EXPECT_EQ(statusColour(), QColor(180, 20, 20));
  editor(Id::SidebarToggle)->setKeySequence(QKeySequence(Qt::ALT | Qt::Key_W));
  EXPECT_EQ(status()->text(), QStringLiteral("Toggle right sidebar \u2192 Alt+W"));

  // A real key press completes the input, so this is an attempt to assign and not a preview; the
  // message loses its "Conflict:" prefix.
  QTest::keyClick(editor(Id::Fullscreen), Qt::Key_W);
  EXPECT_EQ(status()->text(), QStringLiteral("This shortcut is already assigned to \"Pan up\"."));
  EXPECT_EQ(statusColour(), QColor(180, 20, 20));
  // After the refusal the editor returns to the binding in force, F11, and nothing is written for
  // it.
  EXPECT_EQ(editor(Id::Fullscreen)->keySequence(), QKeySequence(Qt::Key_F11));
  EXPECT_EQ(velto::app::guiShortcutRegistry()->shortcut(Id::Fullscreen), QStringLiteral("F11"));
  EXPECT_TRUE(storedMember("fullscreen").isUndefined());
}

TEST_F(ShortcutsPageTest, ClearingAnEditorDisablesTheShortcut) {
  editor(Id::MapEditorSelect)->clear();
  EXPECT_EQ(status()->text(), QStringLiteral("Selection mode will have no keyboard shortcut."));
  // Clearing first shows the preview; the shortcut is switched off when the event loop next runs,
  // hence the two messages one after the other.
  QCoreApplication::processEvents();
  EXPECT_EQ(status()->text(), QStringLiteral("Selection mode shortcut disabled."));
  EXPECT_TRUE(velto::app::guiShortcutRegistry()->shortcut(Id::MapEditorSelect).isEmpty());
  // A disabled shortcut is stored as an empty string. Leaving the member out would look the same
  // as never having changed it, and the default would return.
  EXPECT_EQ(storedMember("map_editor_select"), QJsonValue(QString()));
}

TEST_F(ShortcutsPageTest, HoldModifiersAreChosenRefusedAndReset) {
  // Orbit starts at Ctrl and look at Alt, and the two gestures may not share a modifier. The
  // refused choice also has to vanish from the combo box.
  choose(Hold::GlobeOrbit, "Alt");
  EXPECT_EQ(status()->text(),
            QStringLiteral("Alt is already used for \"Look around from the camera (hold + move mouse)\"."));
  EXPECT_EQ(statusColour(), QColor(180, 20, 20));
  EXPECT_EQ(combo(Hold::GlobeOrbit)->currentText(), QStringLiteral("Ctrl"));

  choose(Hold::GlobeOrbit, "Ctrl");
  EXPECT_EQ(status()->text(),
            QStringLiteral("Orbit around crosshair terrain (hold + move mouse) set to Ctrl."));
  EXPECT_TRUE(storedMember("globe_orbit_modifier").isUndefined());  // nothing to write

  choose(Hold::GlobeOrbit, "Win");
  EXPECT_EQ(storedMember("globe_orbit_modifier").toString(), QStringLiteral("Win"));
  // Swapping the two directly is impossible, as each step would clash, so Win serves as the spare.
  // Orbit/look go from Ctrl/Alt to Win/Alt, Win/Ctrl and Alt/Ctrl; the last choice then repeats
  // the value already set.
  choose(Hold::GlobeLook, "Ctrl");
  choose(Hold::GlobeOrbit, "Alt");
  choose(Hold::GlobeLook, "Ctrl");
  ASSERT_EQ(velto::app::guiShortcutRegistry()->holdModifier(Hold::GlobeOrbit), Qt::AltModifier);

  // Resetting the orbit gesture to Ctrl moves the look gesture to the free Win.
  resetButton(row(Hold::GlobeOrbit))->click();
  EXPECT_EQ(combo(Hold::GlobeOrbit)->currentText(), QStringLiteral("Ctrl"));
  EXPECT_EQ(combo(Hold::GlobeLook)->currentText(), QStringLiteral("Win"));
  EXPECT_EQ(status()->text(),
            QStringLiteral("Orbit around crosshair terrain (hold + move mouse) reset to Ctrl."));
  // The gesture that had to give way is saved too; otherwise its old Ctrl would clash with the
  // orbit gesture after a restart.
  EXPECT_EQ(storedMember("globe_look_modifier").toString(), QStringLiteral("Win"));
}

TEST_F(ShortcutsPageTest, ResetButtonsRestoreDefaultsOrExplainWhyNot) {
  // Run simulation is cleared first to free Ctrl+R; in the opposite order the registry would
  // refuse it for fullscreen.
  ASSERT_TRUE(velto::app::guiShortcutRegistry()->setShortcut(Id::SimulationRun, QKeySequence()));
  ASSERT_TRUE(
      velto::app::guiShortcutRegistry()->setShortcut(Id::Fullscreen, QKeySequence(Qt::CTRL | Qt::Key_R)));
  EXPECT_EQ(editor(Id::Fullscreen)->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_R));  // the page follows

  // A reset follows the same collision rule as typing: the default Ctrl+R is held by fullscreen,
  // so the row stays empty and the message names the holder.
  resetButton(row(Id::SimulationRun))->click();
  EXPECT_EQ(status()->text(), QStringLiteral("This shortcut is already assigned to \"Toggle fullscreen\"."));
  EXPECT_TRUE(editor(Id::SimulationRun)->keySequence().isEmpty());

  // Sending fullscreen back to F11 frees Ctrl+R, and the same reset that failed before now
  // succeeds.
  resetButton(row(Id::Fullscreen))->click();
  EXPECT_EQ(status()->text(), QStringLiteral("Toggle fullscreen reset to F11."));
  resetButton(row(Id::SimulationRun))->click();
  EXPECT_EQ(status()->text(), QStringLiteral("Run simulation reset to Ctrl+R."));
  EXPECT_EQ(editor(Id::SimulationRun)->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_R));
  EXPECT_EQ(storedMember("simulation_run").toString(), QStringLiteral("Ctrl+R"));
}

TEST_F(ShortcutsPageTest, ResetAllAsksFirst) {
  QPushButton* resetAll = page->findChild<QPushButton*>(QStringLiteral("resetAllButton"));
  ASSERT_TRUE(velto::app::guiShortcutRegistry()->setShortcut(Id::MapZoomIn, QKeySequence(Qt::Key_Plus)));

  // Has to be armed before the click, which does not return until the box is answered.
  answerNextMessageBox(QMessageBox::Cancel);
  resetAll->click();
  // After Cancel the changed binding is still there.
  EXPECT_EQ(velto::app::guiShortcutRegistry()->shortcut(Id::MapZoomIn), QStringLiteral("+"));

  answerNextMessageBox(QMessageBox::Yes);
  resetAll->click();
  EXPECT_EQ(velto::app::guiShortcutRegistry()->shortcut(Id::MapZoomIn), QStringLiteral("E"));
  // The editor shows the default again although the registry was reset as a whole, so the page
  // refreshes its rows on that signal as well.
  EXPECT_EQ(editor(Id::MapZoomIn)->keySequence(), QKeySequence(Qt::Key_E));
  EXPECT_EQ(status()->text(),
            QStringLiteral("All keyboard shortcuts were reset to their advertised defaults."));
  EXPECT_EQ(storedMember("map_zoom_in").toString(), QStringLiteral("E"));

  // Nothing left to reset: no message at all.
  search()->setText(QString());
  editor(Id::MapZoomIn)->setKeySequence(QKeySequence(Qt::Key_E));
  // Taken after the two steps above, so that a difference at the end can come from the reset
  // button alone.
  const QString before = status()->text();
  answerNextMessageBox(QMessageBox::Yes);
  resetAll->click();
  EXPECT_EQ(status()->text(), before);
}

TEST_F(ShortcutsPageTest, FocusingAShortcutShowsItAndCapturesKeys) {
  // A filter that hides every row is the hard case: focusShortcut() has to clear it before the row
  // can be shown and its editor focused.
  search()->setText(QStringLiteral("no such command"));
  ASSERT_TRUE(row(Id::MapPanDown)->isHidden());
  page->focusShortcut(Id::MapPanDown);
  EXPECT_TRUE(search()->text().isEmpty());
  EXPECT_FALSE(row(Id::MapPanDown)->isHidden());
  EXPECT_EQ(tree()->currentItem(), row(Id::MapPanDown));
  EXPECT_TRUE(editor(Id::MapPanDown)->hasFocus());
  // The flag tells the rest of the program that keys are being recorded; it follows the focus of
  // the editor.
  EXPECT_TRUE(velto::app::guiShortcutRegistry()->shortcutCaptureActive());
  EXPECT_EQ(status()->text(), QStringLiteral("Editing keyboard shortcut for Pan down."));

  // Moving the focus to the search field ends the capture, without any key having been pressed.
  search()->setFocus(Qt::OtherFocusReason);
  EXPECT_FALSE(velto::app::guiShortcutRegistry()->shortcutCaptureActive());

  // A page closed while an editor has the focus does not leave the flag set.
  page->focusShortcut(Id::MapPanDown);
  ASSERT_TRUE(velto::app::guiShortcutRegistry()->shortcutCaptureActive());
  // Destroys the page with the focus still in the editor. TearDown() resets the pointer again,
  // which has no effect on an empty one.
  page.reset();
  EXPECT_FALSE(velto::app::guiShortcutRegistry()->shortcutCaptureActive());
}

TEST_F(ShortcutsPageTest, ErrorsUseARedThatSuitsTheTheme) {
  QPalette dark = page->palette();
  // A light text colour stands for a dark theme; the page is expected to go by the palette and not
  // by a theme setting.
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  page->setPalette(dark);
  choose(Hold::GlobeOrbit, "Alt");
  // The lighter red replaces the (180, 20, 20) that the default palette gets in the other tests.
  EXPECT_EQ(statusColour(), QColor(255, 120, 120));
  choose(Hold::GlobeOrbit, "Ctrl");
  // Choosing the current Ctrl is a success, so the status returns to the palette's own text colour
  // instead of keeping the red.
  EXPECT_EQ(statusColour(), QColor(230, 230, 230));
}

TEST_F(ShortcutsPageTest, RowsFollowALanguageSwitchAndEnglishSearchesStillWork) {
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  // The page retranslates its rows when this event arrives, so it must be delivered before the
  // texts are read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(row(Id::MapPanDown)->text(0), QStringLiteral("Nach unten verschieben"));
  EXPECT_EQ(row(Id::MapPanDown)->text(2), QStringLiteral("Karte"));
  EXPECT_EQ(row(Id::MapPanDown)->parent()->text(0), QStringLiteral("Kartennavigation"));
  EXPECT_EQ(tree()->headerItem()->text(0), QStringLiteral("Aktion"));
  EXPECT_EQ(tree()->topLevelItem(5)->child(2)->text(1), QStringLiteral("Mittlere Maustaste"));
  EXPECT_EQ(resetButton(row(Id::MapPanDown))->text(), QStringLiteral("Zur\u00fccksetzen"));

  // The row shows German text but is still found by its English name, so the filter compares both.
  search()->setText(QStringLiteral("pan down"));
  EXPECT_EQ(visibleRows(), QStringList({"[Kartennavigation]", "Nach unten verschieben"}));

  QTest::keyClick(editor(Id::MapPanDown), Qt::Key_J);
  // The status message is put together in the active language too, including the position of the
  // key name within the sentence.
  EXPECT_EQ(status()->text(), QStringLiteral("Nach unten verschieben auf J gesetzt."));
}

}  // namespace
