#pragma once

// The Settings page of the main window: a list of settings pages on the left and the chosen page
// on the right. The pages belong to their own parts of the application; this shell creates them
// once, switches between them and opens a page at a given item. Holds the keyboard shortcut and
// units pages, the map settings page between them when the main window hands over a factory for
// it (its library lies above this one), and, handed over by the main window, the WireGuard VPN
// page.

#include <velto/app/shortcut_registry.h>

#include <QList>
#include <QWidget>

#include <functional>

class QListWidget;
class QStackedWidget;

namespace velto::app {
class KeyboardShortcutsSettingsWidget;

class SettingsWidget : public QWidget {
  Q_OBJECT

public:
  // Makes a page with the page stack as its parent.
  using PageFactory = std::function<QWidget*(QWidget* parent)>;

  explicit SettingsWidget(QWidget* parent = nullptr, const PageFactory& mapPageFactory = {});
  ~SettingsWidget() override;

  // Shows the keyboard shortcut page and puts its editor for `id` in focus.
  void focusShortcut(GuiShortcutId id);
  // Shows the units page.
  void focusUnits();
  // Adds the WireGuard VPN page after the others; showProfile shows a profile's status on it.
  void setWireGuardPage(QWidget* page, std::function<void(const QString&)> showProfile);
  // Shows the WireGuard VPN page at the status of the profile.
  void focusWireGuardProfile(const QString& profileId);
  // Shows the WireGuard VPN page as it is.
  void focusWireGuardPage();
  // Whether the settings tab is visible and shows the WireGuard VPN page.
  bool showsWireGuardSettings() const;
  QWidget* wireGuardPage() const { return wireGuard; }

  QListWidget* pageList() const { return list; }
  QStackedWidget* pages() const { return stack; }
  KeyboardShortcutsSettingsWidget* shortcutsPage() const { return shortcuts; }
  QWidget* unitsPage() const { return units; }
  // Null without a factory.
  QWidget* mapPage() const { return map; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();

  QListWidget* list = nullptr;
  QStackedWidget* stack = nullptr;
  KeyboardShortcutsSettingsWidget* shortcuts = nullptr;
  QWidget* map = nullptr;
  QWidget* units = nullptr;
  QWidget* wireGuard = nullptr;
  // The untranslated list text of each row, in row order.
  QList<const char*> rowTitles;
  std::function<void(const QString&)> showWireGuardProfile;
};

}  // namespace velto::app
