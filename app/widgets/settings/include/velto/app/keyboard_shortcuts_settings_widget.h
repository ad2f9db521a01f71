#pragma once

#include <QHash>
#include <QWidget>

#include <velto/app/shortcut_registry.h>

class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velto::app {

// The "Keyboard Shortcuts" page of the settings: a searchable tree of every
// configurable shortcut and the two hold gestures of the 3D map. Each change
// is applied (and stored) at once through the shortcut registry, which stays
// the only source of truth; the page mirrors it by following its signals and
// reports each outcome in a coloured status line. While one of its key
// sequence editors has keyboard focus, the registry's capture flag is set.
class KeyboardShortcutsSettingsWidget : public QWidget {
  Q_OBJECT

public:
  // Item data of the rows, in column 0.
  enum Role {
    ShortcutIdRole = Qt::UserRole + 1,
    HoldModifierIdRole = Qt::UserRole + 2,
    FixedGestureRole = Qt::UserRole + 3,
  };

  explicit KeyboardShortcutsSettingsWidget(QWidget* parent = nullptr);
  ~KeyboardShortcutsSettingsWidget() override;

  // Shows one shortcut ready for editing: clears the search, selects and
  // centres its row and puts the keyboard focus into its editor.
  void focusShortcut(GuiShortcutId id);

  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildShortcutSettings();
  void addShortcutRow(const GuiShortcutDefinition& definition, QHash<QString, QTreeWidgetItem*>& headings);
  void addHoldModifierRow(const GuiHoldModifierDefinition& definition,
                          QHash<QString, QTreeWidgetItem*>& headings);
  QTreeWidgetItem* groupHeading(const QString& group, QHash<QString, QTreeWidgetItem*>& headings);
  QPushButton* resetButton(const QString& defaultText);
  void retranslateRows();
  void refreshShortcutEditor(GuiShortcutId id);
  void refreshHoldModifierEditor(GuiHoldModifierId id);
  void refreshShortcutFilter();
  void validateShortcutEditor(GuiShortcutId id, const QKeySequence& sequence);
  void commitShortcutEditor(GuiShortcutId id);
  void commitHoldModifierEditor(GuiHoldModifierId id);
  void resetShortcutRow(GuiShortcutId id);
  void resetHoldModifierRow(GuiHoldModifierId id);
  void resetAll();
  void showStatus(const QString& text, bool error);

  QLineEdit* filterEdit = nullptr;
  QLabel* statusLabel = nullptr;
  QTreeWidget* shortcutTree = nullptr;
  QPushButton* resetAllButton = nullptr;
  QHash<int, QTreeWidgetItem*> shortcutItems;
  QHash<int, QKeySequenceEdit*> shortcutEditors;
  QHash<int, QTreeWidgetItem*> holdModifierItems;
  QHash<int, QComboBox*> holdModifierEditors;
};

}  // namespace velto::app
