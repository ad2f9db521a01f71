/*
 * Fills a menu with one action per unit profile, sorted into groups, and can later renew the texts
 * in place after a language change. Populating stores on each action either the index of its
 * profile or the source text of its title; retranslating walks the menu and its submenus and
 * rebuilds each text from those properties. Both passes therefore need the same profile order. A
 * selection reports the index in the profile list, not the position in the menu.
 */
#include <velto/app/unit_profile_menu.h>

#include <array>
#include <string_view>

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace velto::app {

namespace {

constexpr const char* profile_index_property = "velto.unit.profileIndex";
constexpr const char* menu_source_property = "velto.unit.menuSource";
constexpr const char* translation_context = "UnitProfileMenu";

struct BuiltInLabel {
  const char16_t* id;
  UnitProfileMenu::Group group;
  const char* source;
};

// The ids must equal the manager's built-in profile ids exactly, including case. The row order has
// no effect on the menu, which follows the order of the profile list.
constexpr std::array<BuiltInLabel, 12> built_in_labels{{
    {u"canonical", UnitProfileMenu::Canonical,
     QT_TRANSLATE_NOOP("UnitProfileMenu", "VELTO Canonical — standard VELTO units")},
    {u"CMH", UnitProfileMenu::CommonMetric,
     QT_TRANSLATE_NOOP("UnitProfileMenu", "CMH — cubic meters per hour")},
    {u"LPS", UnitProfileMenu::CommonMetric, QT_TRANSLATE_NOOP("UnitProfileMenu", "LPS — liters per second")},
    {u"LPM", UnitProfileMenu::OtherMetric, QT_TRANSLATE_NOOP("UnitProfileMenu", "LPM — liters per minute")},
    {u"MLD", UnitProfileMenu::OtherMetric,
     QT_TRANSLATE_NOOP("UnitProfileMenu", "MLD — million liters per day")},
    {u"CMD", UnitProfileMenu::OtherMetric,
     QT_TRANSLATE_NOOP("UnitProfileMenu", "CMD — cubic meters per day")},
    {u"CMS", UnitProfileMenu::OtherMetric,
     QT_TRANSLATE_NOOP("UnitProfileMenu", "CMS — cubic meters per second")},
    {u"CFS", UnitProfileMenu::ImperialUs,
     QT_TRANSLATE_NOOP("UnitProfileMenu", "CFS — cubic feet per second")},
    {u"GPM", UnitProfileMenu::ImperialUs,
     QT_TRANSLATE_NOOP("UnitProfileMenu", "GPM — US gallons per minute")},
    {u"MGD", UnitProfileMenu::ImperialUs,
     QT_TRANSLATE_NOOP("UnitProfileMenu", "MGD — million US gallons per day")},
    {u"IMGD", UnitProfileMenu::ImperialUs,
     QT_TRANSLATE_NOOP("UnitProfileMenu", "IMGD — million Imperial gallons per day")},
    {u"AFD", UnitProfileMenu::ImperialUs, QT_TRANSLATE_NOOP("UnitProfileMenu", "AFD — acre-feet per day")},
}};

constexpr const char* other_metric_title = QT_TRANSLATE_NOOP("UnitProfileMenu", "Other metric");
constexpr const char* imperial_title = QT_TRANSLATE_NOOP("UnitProfileMenu", "Imperial / US");
constexpr const char* custom_title = QT_TRANSLATE_NOOP("UnitProfileMenu", "Custom");
constexpr const char* manage_title = QT_TRANSLATE_NOOP("UnitProfileMenu", "Manage Units…");

// The built-in flag is tested before the id, so a custom profile that happens to have the id "CMH"
// keeps its own name and group.
const BuiltInLabel* builtInLabel(const velto::units::UnitProfileManager::Profile& profile) {
  if (!profile.builtIn) {
    return nullptr;
  }
  for (const BuiltInLabel& entry : built_in_labels) {
    if (profile.id == QStringView(entry.id)) {
      return &entry;
    }
  }
  return nullptr;
}

QString translated(const QByteArray& source) {
  return QCoreApplication::translate(translation_context, source);
}

// Walks the full list for each group so that the index stays the one in profiles. For canonical,
// CMH and LPM, the LPM action carries 2 although it comes first in its submenu.
void addGroup(QMenu* menu, QObject* receiver,
              const QList<velto::units::UnitProfileManager::Profile>& profiles, int activeIndex,
              const std::function<void(int)>& onSelect, UnitProfileMenu::Group group) {
  for (qsizetype index = 0; index < profiles.size(); ++index) {
    if (UnitProfileMenu::group(profiles[index]) != group) {
      continue;
    }
    const int profileIndex = static_cast<int>(index);
    QAction* action = menu->addAction(UnitProfileMenu::label(profiles[index]));
    action->setData(profileIndex);
    action->setProperty(profile_index_property, profileIndex);
    // A negative activeIndex means the menu shows no current profile, so its actions are not
    // checkable at all.
    if (activeIndex >= 0) {
      action->setCheckable(true);
      action->setChecked(profileIndex == activeIndex);
    }
    // The callback is copied into the connection, so it may outlive the caller's object; the
    // connection ends with the receiver.
    QObject::connect(action, &QAction::triggered, receiver, [onSelect, profileIndex] {
      if (onSelect) {
        onSelect(profileIndex);
      }
    });
  }
}

// Submenus are children of the menu; clear() alone would keep the old ones alive
// behind every repopulation.
void discardContent(QMenu* menu) {
  // The submenus have to be collected first, since after clear() the actions no longer lead to
  // them. Submenus with another parent are left to their owner.
  QList<QMenu*> submenus;
  for (QAction* action : menu->actions()) {
    if (QMenu* submenu = action->menu(); submenu != nullptr && submenu->parent() == menu) {
      submenus.append(submenu);
    }
  }
  menu->clear();
  for (QMenu* submenu : submenus) {
    // Deferred deletion keeps a submenu valid if the repopulation was started from one of its own
    // signals.
    submenu->deleteLater();
  }
}

}  // namespace

// A built-in profile without a row in the table lands in OtherMetric, so it still appears in the
// menu, under its own name.
UnitProfileMenu::Group UnitProfileMenu::group(const velto::units::UnitProfileManager::Profile& profile) {
  if (!profile.builtIn) {
    return Custom;
  }
  const BuiltInLabel* entry = builtInLabel(profile);
  return entry != nullptr ? entry->group : OtherMetric;
}

QString UnitProfileMenu::label(const velto::units::UnitProfileManager::Profile& profile) {
  const BuiltInLabel* entry = builtInLabel(profile);
  return entry != nullptr ? tr(entry->source) : profile.name;
}

// The untranslated title is kept on the submenu's action because retranslate() cannot recover it
// from the translated text.
QMenu* UnitProfileMenu::subMenu(QMenu* menu, const char* source) {
  QMenu* submenu = menu->addMenu(tr(source));
  submenu->menuAction()->setProperty(menu_source_property, QString::fromUtf8(source));
  return submenu;
}

// May be called repeatedly on the same menu, as the old content is dropped first. Without a
// receiver the menu itself bounds the lifetime of the connections.
void UnitProfileMenu::populate(QMenu* menu, QObject* receiver,
                               const QList<velto::units::UnitProfileManager::Profile>& profiles,
                               int activeIndex, const std::function<void(int)>& onSelect,
                               const std::function<void()>& onManage) {
  if (menu == nullptr) {
    return;
  }
  QObject* context = receiver != nullptr ? receiver : menu;
  discardContent(menu);
  addGroup(menu, context, profiles, activeIndex, onSelect, Canonical);
  menu->addSeparator();
  addGroup(menu, context, profiles, activeIndex, onSelect, CommonMetric);
  addGroup(subMenu(menu, other_metric_title), context, profiles, activeIndex, onSelect, OtherMetric);
  addGroup(subMenu(menu, imperial_title), context, profiles, activeIndex, onSelect, ImperialUs);
  menu->addSeparator();
  // The custom submenu is added even with no custom profiles, which leaves a place for the manage
  // entry.
  QMenu* custom = subMenu(menu, custom_title);
  addGroup(custom, context, profiles, activeIndex, onSelect, Custom);
  if (onManage) {
    custom->addSeparator();
    QAction* manage = custom->addAction(tr(manage_title));
    manage->setProperty(menu_source_property, QString::fromUtf8(manage_title));
    QObject::connect(manage, &QAction::triggered, context, [onManage] { onManage(); });
  }
}

// Keeps actions, check marks and connections and changes texts only. The list must be in the order
// used for populate(), or actions would show the name of a different profile.
void UnitProfileMenu::retranslate(QMenu* menu,
                                  const QList<velto::units::UnitProfileManager::Profile>& profiles) {
  if (menu == nullptr) {
    return;
  }
  for (QAction* action : menu->actions()) {
    const QVariant index = action->property(profile_index_property);
    const QVariant source = action->property(menu_source_property);
    bool isInt = false;
    const int profileIndex = index.toInt(&isInt);
    // An index beyond a list that has since become shorter is skipped, and the action keeps its
    // old text. Separators have neither property and stay untouched.
    if (index.isValid() && isInt && profileIndex >= 0 && profileIndex < profiles.size()) {
      action->setText(label(profiles[profileIndex]));
    } else if (source.isValid()) {
      action->setText(translated(source.toString().toUtf8()));
    }
    if (QMenu* submenu = action->menu(); submenu != nullptr) {
      // The submenu's title was set through its action above; this call handles the entries
      // inside.
      retranslate(submenu, profiles);
    }
  }
}

}  // namespace velto::app
