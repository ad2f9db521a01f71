#pragma once

#include <functional>

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <velto/units/unit_profile_manager.h>

class QMenu;
class QObject;

namespace velto::app {

// Fills menus with the unit profiles sorted into fixed groups and owns the label a
// profile is shown under. Stateless: what a later retranslate needs is kept on the
// actions as dynamic properties. Texts are translated in the context
// "UnitProfileMenu"; profile names are shown as they are. GUI thread.
class UnitProfileMenu {
  Q_DECLARE_TR_FUNCTIONS(UnitProfileMenu)

public:
  enum Group { Canonical = 0, CommonMetric = 1, OtherMetric = 2, ImperialUs = 3, Custom = 4 };

  // The group a profile is listed under: built-in ones by their id, every custom
  // profile under Custom.
  static Group group(const velto::units::UnitProfileManager::Profile& profile);

  // The translated long label of a built-in profile ("CMH — cubic meters per
  // hour"); the name, untranslated, of every other profile.
  static QString label(const velto::units::UnitProfileManager::Profile& profile);

  // A submenu at the end of `menu`, titled with the translation of `source`.
  static QMenu* subMenu(QMenu* menu, const char* source);

  // Rebuilds `menu`: canonical, CMH and LPS at the top, then "Other metric",
  // "Imperial / US" and "Custom". With activeIndex >= 0 the entries are checkable
  // and the active one is checked. Picking an entry calls onSelect with the
  // profile's index in `profiles`; a non-empty onManage adds "Manage Units…" to
  // "Custom". `receiver` is the context of every connection.
  static void populate(QMenu* menu, QObject* receiver,
                       const QList<velto::units::UnitProfileManager::Profile>& profiles, int activeIndex,
                       const std::function<void(int)>& onSelect, const std::function<void()>& onManage);

  // Relabels every action of the menu and its submenus after a language change.
  static void retranslate(QMenu* menu, const QList<velto::units::UnitProfileManager::Profile>& profiles);
};

}  // namespace velto::app
