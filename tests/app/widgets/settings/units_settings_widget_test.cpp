/*
 * Drives the units settings page through its own buttons, menus, combo boxes and dialogs, and
 * checks each result on the page, in the profile manager and in the stored settings. The manager
 * is one object shared by every test, so the fixture resets it before the page is built and
 * destroys the page afterwards. A test usually puts the manager in the wanted state, opens the
 * page, acts on a widget, lets pending events run and then compares. Dialogs here do not block: a
 * click returns with the dialog open, and the test finds it among the children of the page.
 */
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <velto/app/units_settings_widget.h>
#include <velto/units/unit_profile.h>
#include <velto/units/unit_profile_manager.h>

#include "marking_translator.h"
#include "qt_printers.h"
#include "scratch_settings.h"
#include "settings_test_support.h"

namespace {

// The profile button shows the profile label followed by two spaces and a small triangle. Tests
// append this to the label so that they compare the whole text.
const QString arrow = QStringLiteral("  \u25BE");

// Returns a reference to the shared manager, so whatever a test writes through it is what the page
// sees, and it would last into the next test without the reset in SetUp().
velto::units::UnitProfileManager& manager() {
  return velto::units::UnitProfileManager::instance();
}

// Runs queued events first and deferred deletions second, because a handler run by the first call
// may itself ask for a deleteLater(). The second call is explicit since processEvents() alone does
// not promise to handle DeferredDelete events outside a running event loop.
void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class UnitsSettingsWidgetTest : public ::testing::Test {
protected:
  // The profile fields are written directly, so rebuild() and notify() have to be called by hand.
  // Rebuilding comes first so that listeners are told only once the new state is in place.
  void SetUp() override {
    velto::test::clearStoredSettings();
    // The manager lives for the whole program: bring it back to the built-in profiles.
    manager().collection.profiles = velto::units::predefinedProfiles();
    manager().collection.selectedId = "canonical";
    manager().rebuild();
    manager().notify(nullptr);
  }

  // The page goes before the next SetUp() changes the manager again, and settle() then clears
  // dialogs and widgets still waiting for deletion.
  void TearDown() override {
    page.reset();
    settle();
  }

  // Reads the manager as it is at this moment, so a profile the page should open on has to be
  // selected before. When a page already exists, the new one is built before the assignment
  // destroys the old one.
  void openPage() {
    page = std::make_unique<velto::app::UnitsSettingsWidget>();
    page->show();
  }

  // Matches the whole caption, dots included, so after a language switch the translated text has
  // to be passed. The search is recursive, and a miss records the wanted caption before null is
  // returned.
  QPushButton* button(const QString& text) const {
    for (QPushButton* candidate : page->findChildren<QPushButton*>()) {
      if (candidate->text() == text) {
        return candidate;
      }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }

  QTreeWidget* tree() const { return page->findChild<QTreeWidget*>(); }
  // Restricted to direct children because the dialog for a new profile, itself below the page,
  // contains a tool button of its own for the source profile.
  QToolButton* profileButton() const { return page->findChild<QToolButton*>({}, Qt::FindDirectChildrenOnly); }

  // Rows sit at the second level of the tree and carry their quantity key in the user data of
  // column 0. The key has to match in full, and null means the page does not list that quantity,
  // which some tests check for.
  QTreeWidgetItem* row(const QString& key) const {
    for (int top = 0; top < tree()->topLevelItemCount(); ++top) {
      QTreeWidgetItem* group = tree()->topLevelItem(top);
      for (int child = 0; child < group->childCount(); ++child) {
        if (group->child(child)->data(0, Qt::UserRole).toString() == key) {
          return group->child(child);
        }
      }
    }
    return nullptr;
  }

  // The unit box is an item widget in column 1. The result is null both for an unlisted key and
  // for a cell holding some other widget.
  QComboBox* combo(const QString& key) const {
    QTreeWidgetItem* item = row(key);
    return item == nullptr ? nullptr : qobject_cast<QComboBox*>(tree()->itemWidget(item, 1));
  }

  // Gives the unit stored as data of the current entry, such as "L/s", and not the text displayed
  // for it. The key must belong to a row with a unit box, since the pointer is used unchecked.
  QString shownUnit(const QString& key) const { return combo(key)->currentData().toString(); }

  // A closed dialog can remain a child of the page until its deferred deletion, hence the
  // visibility test. Message boxes and input dialogs are QDialogs too, so asking for the narrower
  // type tells them apart from a plain dialog.
  template <typename Dialog>
  Dialog* openDialog() const {
    for (Dialog* dialog : page->findChildren<Dialog*>()) {
      if (dialog->isVisible()) {
        return dialog;
      }
    }
    return nullptr;
  }

  // Picks a profile by its label in a menu or one of its submenus.
  static bool pick(QMenu* menu, const QString& label) {
    for (QAction* action : menu->actions()) {
      // Depth first: a submenu is searched before the title of the action that opens it is
      // compared. The first match is triggered and ends the whole search, so one call triggers at
      // most one action, and no menu has to be on screen.
      if (action->menu() != nullptr && pick(action->menu(), label)) {
        return true;
      }
      if (action->text() == label) {
        action->trigger();
        return true;
      }
    }
    return false;
  }

  // Starts a custom profile from profile 0, the canonical one, and the tests count on it being
  // active afterwards. The ASSERT leaves only this helper on failure, not the calling test.
  void selectCustomProfile(const QString& name) {
    ASSERT_TRUE(manager().create(0, name, nullptr));
    settle();
  }

  // Null until openPage() runs; the lookup helpers above use it without a check.
  std::unique_ptr<velto::app::UnitsSettingsWidget> page;
};

TEST_F(UnitsSettingsWidgetTest, BuiltInProfilesCannotBeEdited) {
  openPage();
  EXPECT_EQ(QStringLiteral("VELTO Canonical — standard VELTO units") + arrow, profileButton()->text());
  EXPECT_FALSE(button("Rename...")->isEnabled());
  EXPECT_FALSE(button("Delete")->isEnabled());

  QStringList groups;
  int rows = 0;
  for (int top = 0; top < tree()->topLevelItemCount(); ++top) {
    groups.append(tree()->topLevelItem(top)->text(0));
    for (int child = 0; child < tree()->topLevelItem(top)->childCount(); ++child) {
      // Counted before the check, so a failure message gives the position of the row starting from
      // 1.
      ++rows;
      QTreeWidgetItem* item = tree()->topLevelItem(top)->child(child);
      EXPECT_FALSE(qobject_cast<QComboBox*>(tree()->itemWidget(item, 1))->isEnabled()) << rows;
    }
  }
  EXPECT_EQ((QStringList{"Lengths and geometry", "Flow and transport", "Hydraulics and pressure", "Time",
                         "Reactions and leakage", "Water quality", "Power and electrical", "Dimensionless",
                         "Percentages"}),
            groups);
  EXPECT_EQ(49, rows);
  // These keys have no row of their own. The exact match in row() matters here, because
  // "pressure_head" does exist.
  EXPECT_EQ(nullptr, row("pressure"));
  EXPECT_EQ(nullptr, row("tank_minimum_volume"));
  EXPECT_EQ(QStringLiteral("Pressure / pressure head"), row("pressure_head")->text(0));
  EXPECT_EQ(QStringLiteral("m\u00B3/h"), row("volumetric_flow_rate")->text(2));
  EXPECT_EQ(QStringLiteral("Canonical: m\u00B3/h"), combo("volumetric_flow_rate")->toolTip());
  EXPECT_EQ(11, combo("volumetric_flow_rate")->count());
  // Index 8 is the ninth of the 11 flow units, so the order of the list is checked as well as the
  // superscript in the text.
  EXPECT_EQ(QStringLiteral("10\u2076 US gal/d"), combo("volumetric_flow_rate")->itemText(8));

  // The first page is destroyed before the profile is created, so the second one has to take the
  // editable state from the manager when it is built, not from a change notice.
  page.reset();
  selectCustomProfile("Editable");
  openPage();
  EXPECT_TRUE(button("Rename...")->isEnabled());
  EXPECT_TRUE(button("Delete")->isEnabled());
  EXPECT_TRUE(combo("length")->isEnabled());
  EXPECT_FALSE(combo("minor_loss_coefficient")->isEnabled());  // a single allowed unit
  EXPECT_TRUE(combo("efficiency")->isEnabled());
}

TEST_F(UnitsSettingsWidgetTest, CreatesAProfileFromTheDialog) {
  openPage();
  button("New custom profile...")->click();
  QDialog* dialog = openDialog<QDialog>();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ("New unit profile", dialog->windowTitle());
  QLineEdit* name = dialog->findChild<QLineEdit*>();
  QToolButton* source = dialog->findChild<QToolButton*>();
  EXPECT_EQ("VELTO Canonical (custom)", name->text());

  // The suggested name follows the source until the user edits it.
  ASSERT_TRUE(pick(source->menu(), QStringLiteral("GPM — US gallons per minute")));
  EXPECT_EQ("GPM (custom)", name->text());
  EXPECT_EQ(QStringLiteral("GPM — US gallons per minute") + arrow, source->text());
  ASSERT_TRUE(pick(source->menu(), QStringLiteral("AFD — acre-feet per day")));
  EXPECT_EQ("AFD (custom)", name->text());
  // setText() emits textChanged but not textEdited, and it still has to count as an edit by the
  // user. The blanks stay in the field when the source changes again and are trimmed only when the
  // profile is created.
  name->setText("  North zone ");
  ASSERT_TRUE(pick(source->menu(), QStringLiteral("MGD — million US gallons per day")));
  EXPECT_EQ("  North zone ", name->text());

  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  settle();

  // Twelve built-in profiles and the new one.
  ASSERT_EQ(13, manager().profiles.size());
  EXPECT_EQ("North zone", manager().profiles[manager().activeIndex()].name);
  EXPECT_EQ(QStringLiteral("North zone") + arrow, profileButton()->text());
  EXPECT_EQ("MUSgal/d", shownUnit("volumetric_flow_rate"));
  EXPECT_EQ("ft", shownUnit("length"));
  EXPECT_TRUE(combo("length")->isEnabled());

  const auto stored = velto::test::storedUnitProfiles();
  ASSERT_EQ(1u, stored.size());
  const QJsonObject record = velto::test::payloadOf(stored[0]);
  EXPECT_EQ("North zone", record.value("name").toString());
  EXPECT_EQ("MUSgal/d", record.value("overrides").toObject().value("volumetric_flow_rate").toString());
  // The page shows 49 rows but the record holds 29 units, so it is not a full copy of what is
  // shown.
  EXPECT_EQ(29, record.value("overrides").toObject().size());
  // The id is compared with that of the last profile in the list, where a new one is appended.
  EXPECT_EQ(manager().profiles.last().id,
            velto::test::storedUnitsPreferences().value("selected_profile_id").toString());
}

TEST_F(UnitsSettingsWidgetTest, DuplicateNamesAreRefusedWithAWarning) {
  openPage();
  button("New custom profile...")->click();
  QDialog* dialog = openDialog<QDialog>();
  ASSERT_NE(nullptr, dialog);
  // Equal to the built-in "GPM" once the blanks are trimmed, so the comparison must be made on the
  // trimmed name.
  dialog->findChild<QLineEdit*>()->setText(" GPM ");
  dialog->accept();
  settle();
  QMessageBox* warning = openDialog<QMessageBox>();
  ASSERT_NE(nullptr, warning);
  EXPECT_EQ("Unit profiles", warning->windowTitle());
  EXPECT_EQ("A profile with this name already exists.", warning->text());
  warning->accept();
  settle();
  // The refusal leaves both the list in memory and the store untouched.
  EXPECT_EQ(12, manager().profiles.size());
  EXPECT_TRUE(velto::test::storedUnitProfiles().empty());

  // Another letter case is another name; an empty name does nothing at all.
  button("New custom profile...")->click();
  dialog = openDialog<QDialog>();
  // Blanks alone trim to an empty name, which closes the dialog with neither a warning nor a
  // profile.
  dialog->findChild<QLineEdit*>()->setText("   ");
  dialog->accept();
  settle();
  EXPECT_EQ(nullptr, openDialog<QMessageBox>());
  button("New custom profile...")->click();
  dialog = openDialog<QDialog>();
  dialog->findChild<QLineEdit*>()->setText("gpm");
  dialog->accept();
  settle();
  // Twelve built-in profiles plus "gpm" alone, which also proves that the blank name above added
  // nothing.
  EXPECT_EQ(13, manager().profiles.size());
  EXPECT_EQ(1u, velto::test::storedUnitProfiles().size());
}

TEST_F(UnitsSettingsWidgetTest, UnitChoicesUpdateDerivedRowsInPlace) {
  selectCustomProfile("Flows");
  openPage();
  // The pointers are kept to show later that the page updated these very boxes and did not replace
  // them.
  QComboBox* flow = combo("volumetric_flow_rate");
  QComboBox* baseDemand = combo("base_demand_flow_rate");
  // The entry is found by its unit data, so the test does not depend on the order of the list. A
  // change from code emits currentIndexChanged but not activated, and the page must react to it.
  flow->setCurrentIndex(flow->findData("L/s"));
  settle();

  // The tree is not rebuilt: the same boxes show the units that follow.
  EXPECT_EQ(flow, combo("volumetric_flow_rate"));
  EXPECT_EQ(baseDemand, combo("base_demand_flow_rate"));
  EXPECT_EQ("L/s", shownUnit("base_demand_flow_rate"));
  EXPECT_EQ("L/s", shownUnit("customer_demand_flow_rate"));
  EXPECT_EQ("L/s", manager().context.unit("base_demand_flow_rate"));
  const auto stored = velto::test::storedUnitProfiles();
  ASSERT_EQ(1u, stored.size());
  // Only the unit that was chosen is stored. The demand rows that follow it are derived again and
  // leave no entry of their own.
  EXPECT_EQ((QJsonObject{{"volumetric_flow_rate", "L/s"}}),
            velto::test::payloadOf(stored[0]).value("overrides"));

  // Tank levels follow the water level; other heights stay.
  QComboBox* waterLevel = combo("water_level");
  // There is no settle() after this change, so the dependent rows have to follow at once.
  waterLevel->setCurrentIndex(waterLevel->findData("ft"));
  EXPECT_EQ("ft", shownUnit("tank_initial_level"));
  EXPECT_EQ("m", shownUnit("hydraulic_head"));
}

TEST_F(UnitsSettingsWidgetTest, RenamesThroughTheDialog) {
  selectCustomProfile("Old name");
  openPage();
  // The revision of the stored record tells whether it was written again, even if its content came
  // out the same.
  const std::string revision = velto::test::storedUnitProfiles().at(0).revision;

  button("Rename...")->click();
  QInputDialog* dialog = openDialog<QInputDialog>();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ("Rename unit profile", dialog->windowTitle());
  EXPECT_EQ("Old name", dialog->textValue());
  // Trimmed, this is the current name, so nothing may be written and the revision must stay.
  dialog->setTextValue("  Old name  ");
  dialog->accept();
  settle();
  EXPECT_EQ(revision, velto::test::storedUnitProfiles().at(0).revision);

  button("Rename...")->click();
  dialog = openDialog<QInputDialog>();
  // This name is already taken, so a warning appears. It is dismissed before the next dialog is
  // opened.
  dialog->setTextValue("CMS");
  dialog->accept();
  settle();
  ASSERT_NE(nullptr, openDialog<QMessageBox>());
  openDialog<QMessageBox>()->accept();
  settle();

  button("Rename...")->click();
  dialog = openDialog<QInputDialog>();
  // The trimmed name has to arrive in four places: the button, the manager, the stored profile and
  // the preferences that name the selected profile.
  dialog->setTextValue(" New name ");
  dialog->accept();
  settle();
  EXPECT_EQ(QStringLiteral("New name") + arrow, profileButton()->text());
  EXPECT_EQ("New name", manager().profiles.last().name);
  EXPECT_EQ("New name",
            velto::test::payloadOf(velto::test::storedUnitProfiles().at(0)).value("name").toString());
  EXPECT_EQ("New name", velto::test::storedUnitsPreferences().value("selected_profile").toString());
}

TEST_F(UnitsSettingsWidgetTest, DeletesAfterConfirmation) {
  selectCustomProfile("Short lived");
  openPage();
  button("Delete")->click();
  QMessageBox* box = openDialog<QMessageBox>();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("Delete unit profile", box->windowTitle());
  EXPECT_EQ("Delete the custom unit profile \"Short lived\"?\nThis cannot be undone.", box->text());
  // Answering No keeps all 13 profiles, and the page must be able to ask again afterwards.
  box->button(QMessageBox::No)->click();
  settle();
  EXPECT_EQ(13, manager().profiles.size());

  button("Delete")->click();
  // With the active profile gone, the selection falls back to index 0. The page turns read-only
  // again, and the stored preference follows to "canonical".
  openDialog<QMessageBox>()->button(QMessageBox::Yes)->click();
  settle();
  EXPECT_EQ(12, manager().profiles.size());
  EXPECT_EQ(0, manager().activeIndex());
  EXPECT_EQ(QStringLiteral("VELTO Canonical — standard VELTO units") + arrow, profileButton()->text());
  EXPECT_FALSE(button("Delete")->isEnabled());
  EXPECT_TRUE(velto::test::storedUnitProfiles().empty());
  EXPECT_EQ("canonical", velto::test::storedUnitsPreferences().value("selected_profile_id").toString());
}

TEST_F(UnitsSettingsWidgetTest, TheMenuSwitchesTheActiveProfile) {
  openPage();
  ASSERT_TRUE(pick(profileButton()->menu(), QStringLiteral("GPM — US gallons per minute")));
  settle();
  EXPECT_EQ("GPM", manager().profiles[manager().activeIndex()].id);
  EXPECT_EQ("GPM", velto::test::storedUnitsPreferences().value("selected_profile_id").toString());
  // For this built-in profile the id and the name are the same text, so both preference fields
  // read "GPM".
  EXPECT_EQ("GPM", velto::test::storedUnitsPreferences().value("selected_profile").toString());
  EXPECT_EQ("ft", shownUnit("length"));
  EXPECT_EQ("psi", manager().context.unit("pressure_head"));
  int checked = 0;
  // The recursive search takes in actions below the submenus. Counting over all of them shows that
  // the mark of the previous profile was cleared, not just that the new one was set.
  for (QAction* action : profileButton()->menu()->findChildren<QAction*>()) {
    if (action->isChecked()) {
      ++checked;
      EXPECT_EQ(QStringLiteral("GPM — US gallons per minute"), action->text());
    }
  }
  EXPECT_EQ(1, checked);
}

TEST_F(UnitsSettingsWidgetTest, ChangesMadeElsewhereReachThePage) {
  openPage();
  // Both changes go past the page, with no event processing between them, so it has to end up on
  // the second one.
  manager().select(10, nullptr);  // IMGD, chosen in the tool bar for instance
  ASSERT_TRUE(manager().createFromUnits("Imported", QJsonObject{{"length", "km"}}, true, nullptr));
  settle();
  EXPECT_EQ(QStringLiteral("Imported") + arrow, profileButton()->text());
  EXPECT_EQ("km", shownUnit("length"));
  // The menu must still offer the built-in profiles after the import, and choosing one must
  // replace the imported units.
  EXPECT_TRUE(pick(profileButton()->menu(), QStringLiteral("IMGD — million Imperial gallons per day")));
  settle();
  EXPECT_EQ("MImpgal/d", shownUnit("volumetric_flow_rate"));
}

TEST_F(UnitsSettingsWidgetTest, SearchFiltersRowsAndGroups) {
  openPage();
  QLineEdit* search = page->findChild<QLineEdit*>();
  // Lists the keys of visible rows in tree order. Group and row are both tested because hiding a
  // group does not set the hidden flag of its children.
  const auto visibleRows = [&] {
    QStringList keys;
    for (int top = 0; top < tree()->topLevelItemCount(); ++top) {
      QTreeWidgetItem* group = tree()->topLevelItem(top);
      for (int child = 0; child < group->childCount(); ++child) {
        if (!group->isHidden() && !group->child(child)->isHidden()) {
          keys.append(group->child(child)->data(0, Qt::UserRole).toString());
        }
      }
    }
    return keys;
  };
  search->setText("HP");  // only the horsepower symbol of the power row
  EXPECT_EQ(QStringList{"power"}, visibleRows());
  // Written in lower case while the group is called "Percentages", so letter case is ignored. All
  // four rows appear although their own names need not match.
  search->setText("percentages");  // a group name shows its whole group
  EXPECT_EQ(
      (QStringList{"efficiency", "valve_position", "source_trace_percentage", "operating_time_percentage"}),
      visibleRows());
  search->setText("customer_demand");  // the key
  EXPECT_EQ(QStringList{"customer_demand_flow_rate"}, visibleRows());
  search->setText("no such thing");
  EXPECT_TRUE(visibleRows().isEmpty());
  // With no row left, the group headings have to disappear too.
  for (int top = 0; top < tree()->topLevelItemCount(); ++top) {
    EXPECT_TRUE(tree()->topLevelItem(top)->isHidden());
  }
  // Blanks alone count as no filter, so everything hidden by the previous search comes back.
  search->setText("   ");
  EXPECT_EQ(49, visibleRows().size());
}

TEST_F(UnitsSettingsWidgetTest, FollowsALanguageSwitchWhileADialogIsOpen) {
  selectCustomProfile("Kept name");
  openPage();
  button("Delete")->click();
  QMessageBox* box = openDialog<QMessageBox>();
  ASSERT_NE(nullptr, box);

  // Puts "[xx] " in front of translated texts, which shows what was really translated again while
  // the widgets were open.
  MarkingTranslator translator("LiveUiText");
  QCoreApplication::installTranslator(&translator);
  settle();
  EXPECT_EQ("[xx] Delete unit profile", box->windowTitle());
  // The sentence is translated again with the profile name put back in. The name is the user's own
  // text and carries no mark.
  EXPECT_EQ("[xx] Delete the custom unit profile \"Kept name\"?\nThis cannot be undone.", box->text());
  EXPECT_EQ("[xx] Quantity", tree()->headerItem()->text(0));
  EXPECT_NE(nullptr, button("[xx] Delete"));
  EXPECT_EQ(QStringLiteral("[xx] Canonical: m"), combo("length")->toolTip());
  // Taking the translator out has to bring the English texts back in the same open box.
  QCoreApplication::removeTranslator(&translator);
  settle();
  EXPECT_EQ("Delete unit profile", box->windowTitle());
  box->reject();
}

}  // namespace
