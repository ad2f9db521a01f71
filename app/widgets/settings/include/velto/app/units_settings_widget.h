#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace velto::app {

// The "Units" page of the settings dialog: choose the active unit profile, create
// custom profiles from any profile, rename and delete them, and choose per
// quantity the display unit of a custom profile. The page owns no profile data:
// it edits the unit profile manager's collection, then has it rebuild, persist
// and notify every other view. Dialogs act on the profile id kept when they were
// opened, so a list changed meanwhile never leads them to another profile.
class UnitsSettingsWidget : public QWidget {
public:
  explicit UnitsSettingsWidget(QWidget* parent = nullptr);
  ~UnitsSettingsWidget() override;

private:
  void load();
  void refreshSelector(int index);
  void refreshFields();
  void filterFields();
  void refreshLanguage();
  void createProfile();
  void renameProfile();
  void deleteProfile();
  void selectionChanged(int index);
  void unitChanged(int profileIndex, const QString& key, QComboBox* combo);
  void syncUnitCombos();
  void showDuplicateWarning();

  QComboBox* profileSelector = nullptr;
  QToolButton* profileButton = nullptr;
  QMenu* profileMenu = nullptr;
  QPushButton* renameButton = nullptr;
  QPushButton* deleteButton = nullptr;
  QTreeWidget* fieldTree = nullptr;
  QLineEdit* searchEdit = nullptr;
};

}  // namespace velto::app
