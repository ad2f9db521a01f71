/*
 * Tests the menu from which a unit profile is chosen: how profiles are grouped and labelled, which
 * entry is checked, what a click reports and how the texts are translated. Each test fills a QMenu
 * from a profile list and inspects the result through helpers that turn actions into text, find a
 * submenu by title or gather the profile entries. A profile is identified by its position in the
 * list, not by its place in the menu, so the order of the list passed in matters. Several tests
 * fill or retranslate the same menu again to check what is replaced and what is kept.
 */
#include <memory>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <velto/app/unit_profile_menu.h>
#include <velto/units/unit_profile.h>

#include "marking_translator.h"
#include "qt_printers.h"

namespace {

using Profile = velto::units::UnitProfileManager::Profile;

// Keeps the order of the predefined profiles, since the tests refer to entries by index. The final
// true marks a profile as built in; customProfile() passes false there.
QList<Profile> builtInProfiles() {
  QList<Profile> profiles;
  for (const velto::units::UnitProfile& profile : velto::units::predefinedProfiles()) {
    profiles.append(
        Profile{QString::fromStdString(profile.id), QString::fromStdString(profile.name), {}, true});
  }
  return profiles;
}

Profile customProfile(const QString& id, const QString& name) {
  return Profile{id, name, {}, false};
}

// A submenu appears as its title, because its action carries that text. Separators become "---" so
// that their position can be compared too.
QStringList texts(const QMenu* menu) {
  QStringList result;
  for (const QAction* action : menu->actions()) {
    result.append(action->isSeparator() ? QStringLiteral("---") : action->text());
  }
  return result;
}

// Matches the text as currently shown, so after a retranslation the translated title is needed.
// Returns null if there is no such submenu.
QMenu* submenu(const QMenu* menu, const QString& title) {
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr && action->text() == title) {
      return action->menu();
    }
  }
  return nullptr;
}

// Every action that stands for a profile, wherever it sits.
std::vector<QAction*> profileActions(const QMenu* menu) {
  std::vector<QAction*> actions;
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr) {
      // Goes into the submenu at the point where it appears, so the result follows the displayed
      // order. The submenu's own action is not collected.
      const auto inner = profileActions(action->menu());
      actions.insert(actions.end(), inner.begin(), inner.end());
    } else if (action->property("velto.unit.profileIndex").isValid()) {
      // Separators and the manage entry carry no profile index and are left out.
      actions.push_back(action);
    }
  }
  return actions;
}

TEST(UnitProfileMenuTest, BuiltInProfilesInTheirGroups) {
  QMenu menu;
  QObject receiver;
  velto::app::UnitProfileMenu::populate(
      &menu, &receiver, builtInProfiles(), 0, [](int) {}, [] {});
  EXPECT_EQ(
      (QStringList{QStringLiteral("VELTO Canonical — standard VELTO units"), "---",
                   QStringLiteral("CMH — cubic meters per hour"), QStringLiteral("LPS — liters per second"),
                   "Other metric", "Imperial / US", "---", "Custom"}),
      texts(&menu));
  EXPECT_EQ(
      (QStringList{QStringLiteral("LPM — liters per minute"), QStringLiteral("MLD — million liters per day"),
                   QStringLiteral("CMD — cubic meters per day"),
                   QStringLiteral("CMS — cubic meters per second")}),
      texts(submenu(&menu, "Other metric")));
  EXPECT_EQ((QStringList{QStringLiteral("CFS — cubic feet per second"),
                         QStringLiteral("GPM — US gallons per minute"),
                         QStringLiteral("MGD — million US gallons per day"),
                         QStringLiteral("IMGD — million Imperial gallons per day"),
                         QStringLiteral("AFD — acre-feet per day")}),
            texts(submenu(&menu, "Imperial / US")));
  // The manage entry comes with its own separator, even when there is no custom profile above it.
  EXPECT_EQ((QStringList{"---", QStringLiteral("Manage Units…")}), texts(submenu(&menu, "Custom")));

  // Without a manage function the custom submenu stays empty.
  velto::app::UnitProfileMenu::populate(&menu, &receiver, builtInProfiles(), 0, [](int) {}, {});
  // The same menu was filled a second time, and the lookup finds the new submenu because it goes
  // through the menu's current actions.
  ASSERT_NE(nullptr, submenu(&menu, "Custom"));
  EXPECT_TRUE(submenu(&menu, "Custom")->actions().isEmpty());
}

TEST(UnitProfileMenuTest, CustomProfilesAndUnknownBuiltInsKeepTheirNames) {
  QList<Profile> profiles = builtInProfiles();
  // There are 12 built-in profiles at 0 to 11, so the three added here have the indexes 12, 13 and
  // 14.
  profiles.append(customProfile("u1", "GPM for the north zone"));
  profiles.append(customProfile("u2", "Alpha"));
  profiles.append(Profile{"future", "Future template", {}, true});
  QMenu menu;
  velto::app::UnitProfileMenu::populate(&menu, &menu, profiles, 0, [](int) {}, {});
  // Custom profiles keep the list order and are not sorted, so "Alpha" stays second. A name that
  // starts with a unit code is shown as it is.
  EXPECT_EQ((QStringList{"GPM for the north zone", "Alpha"}), texts(submenu(&menu, "Custom")));
  // A built-in profile with an unknown id is still offered: it goes to the end of this group under
  // its plain name.
  EXPECT_EQ("Future template", texts(submenu(&menu, "Other metric")).last());
  EXPECT_EQ("GPM for the north zone", velto::app::UnitProfileMenu::label(profiles[12]));
  EXPECT_EQ(velto::app::UnitProfileMenu::OtherMetric, velto::app::UnitProfileMenu::group(profiles[14]));
  // A custom profile is never mistaken for a template with the same id.
  EXPECT_EQ("Mine", velto::app::UnitProfileMenu::label(customProfile("CMH", "Mine")));
  // The built-in flag decides before the id does; otherwise this profile would be treated as the
  // canonical template.
  EXPECT_EQ(velto::app::UnitProfileMenu::Custom,
            velto::app::UnitProfileMenu::group(customProfile("canonical", "Mine")));
}

TEST(UnitProfileMenuTest, ChecksAndSelectionUseTheListIndex) {
  QList<Profile> profiles = builtInProfiles();
  profiles.append(customProfile("u1", "Mine"));
  QMenu menu;
  QObject receiver;
  std::vector<int> chosen;
  velto::app::UnitProfileMenu::populate(&menu, &receiver, profiles, 8,
                                        [&](int index) { chosen.push_back(index); }, {});
  const auto actions = profileActions(&menu);
  ASSERT_EQ(13u, actions.size());
  for (QAction* action : actions) {
    EXPECT_TRUE(action->isCheckable());
    EXPECT_EQ(action->data().toInt() == 8, action->isChecked()) << action->text().toStdString();
    // The index is stored twice on the action, as its data and as a property, and the two must
    // agree.
    EXPECT_EQ(action->data(), action->property("velto.unit.profileIndex"));
  }
  // GPM is already the checked entry, yet choosing it still calls back. It reports 8, its list
  // index, although it is second in its submenu; the custom profile reports 12.
  submenu(&menu, "Imperial / US")->actions().at(1)->trigger();  // GPM, second in its submenu
  submenu(&menu, "Custom")->actions().at(0)->trigger();
  EXPECT_EQ((std::vector<int>{8, 12}), chosen);

  velto::app::UnitProfileMenu::populate(&menu, &receiver, profiles, -1, [](int) {}, {});
  for (QAction* action : profileActions(&menu)) {
    // An index of -1 means no current profile, and then the entries are not checkable at all,
    // rather than merely unchecked.
    EXPECT_FALSE(action->isCheckable());
  }
}

TEST(UnitProfileMenuTest, NothingIsCalledOnceTheReceiverIsGone) {
  QMenu menu;
  // Held by pointer so that it can be destroyed while the menu lives on.
  auto receiver = std::make_unique<QObject>();
  int selected = 0;
  int managed = 0;
  velto::app::UnitProfileMenu::populate(
      &menu, receiver.get(), builtInProfiles(), 0, [&](int) { ++selected; }, [&] { ++managed; });
  QAction* manage = submenu(&menu, "Custom")->actions().last();
  manage->trigger();
  EXPECT_EQ(1, managed);
  // The callbacks are bound to the receiver's lifetime. Afterwards the entries can still be
  // triggered, but both counters stay where they were.
  receiver.reset();
  manage->trigger();
  menu.actions().first()->trigger();
  EXPECT_EQ(1, managed);
  EXPECT_EQ(0, selected);
}

TEST(UnitProfileMenuTest, RepopulatingDiscardsTheOldSubmenus) {
  QMenu menu;
  velto::app::UnitProfileMenu::populate(&menu, &menu, builtInProfiles(), 0, [](int) {}, {});
  velto::app::UnitProfileMenu::populate(&menu, &menu, builtInProfiles(), 1, [](int) {}, {});
  // The old submenus are deleted through deferred events, so they remain children of the menu
  // until these are delivered. Without this step the count below could still include them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(3, menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size());
  EXPECT_EQ(12u, profileActions(&menu).size());
}

TEST(UnitProfileMenuTest, RetranslateRelabelsEverything) {
  QList<Profile> profiles = builtInProfiles();
  profiles.append(customProfile("u1", "Mine"));
  QMenu menu;
  velto::app::UnitProfileMenu::populate(
      &menu, &menu, profiles, 0, [](int) {}, [] {});
  // Entries the list no longer covers keep their text or fall back to their source.
  QAction* stale = submenu(&menu, "Custom")->addAction("stale entry");
  // Index 99 is far beyond the 13 profiles, as happens when the list shrinks after the menu was
  // filled. Retranslating must not read past the end of the list.
  stale->setProperty("velto.unit.profileIndex", 99);
  QAction* staleWithSource = menu.addAction("stale with source");
  staleWithSource->setProperty("velto.unit.profileIndex", 99);
  // This property holds the untranslated text. With it an entry can be translated without a
  // matching profile, so "Custom" becomes "[xx] Custom"; the entry without it keeps its text.
  staleWithSource->setProperty("velto.unit.menuSource", QStringLiteral("Custom"));

  MarkingTranslator translator("UnitProfileMenu");
  QCoreApplication::installTranslator(&translator);
  // Has to run while the translator is installed. The new texts are set on the actions, so they
  // remain after the translator is removed. A null menu is accepted and ignored.
  velto::app::UnitProfileMenu::retranslate(&menu, profiles);
  velto::app::UnitProfileMenu::retranslate(nullptr, profiles);
  QCoreApplication::removeTranslator(&translator);

  EXPECT_EQ(QStringLiteral("[xx] VELTO Canonical — standard VELTO units"), menu.actions().first()->text());
  EXPECT_NE(nullptr, submenu(&menu, "[xx] Other metric"));
  EXPECT_EQ(QStringLiteral("[xx] LPM — liters per minute"),
            submenu(&menu, "[xx] Other metric")->actions().first()->text());
  EXPECT_NE(nullptr, submenu(&menu, "[xx] Imperial / US"));
  QMenu* custom = submenu(&menu, "[xx] Custom");
  ASSERT_NE(nullptr, custom);
  // The user's own name "Mine" is not translated, while the manage entry is. Entries and separator
  // keep their places, because the menu is relabelled and not filled again.
  EXPECT_EQ((QStringList{"Mine", "---", QStringLiteral("[xx] Manage Units…"), "stale entry"}), texts(custom));
  EXPECT_EQ("[xx] Custom", staleWithSource->text());
  // Check marks stay as they were.
  EXPECT_TRUE(menu.actions().first()->isChecked());
}

}  // namespace
