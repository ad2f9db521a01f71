#pragma once

// A combo-like button whose drop-down menu holds one check box per item; the button text
// summarises the ticked items. Items keep their insertion order and indexes are positions in it;
// every change of an item's ticked state, by the user or by setItemChecked, is reported once.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QMenu;
class QPushButton;
class QWidgetAction;

namespace velto::app {

class ComboCheckboxes : public QWidget {
  Q_OBJECT

public:
  explicit ComboCheckboxes(QWidget* parent = nullptr);
  ~ComboCheckboxes() override;

  void insertItem(int index, const QString& text, const QVariant& data, bool checked, const QString& toolTip);
  void addItem(const QString& text, const QVariant& data, bool checked);
  void addItem(const QString& text, const QVariant& data, bool checked, const QString& toolTip);
  // Removes every item; emits nothing.
  void clear();

  int count() const;
  bool hasValidIndex(int index) const;
  QString itemText(int index) const;
  QVariant itemData(int index) const;
  bool isItemChecked(int index) const;
  void setItemText(int index, const QString& text);
  void setItemData(int index, const QVariant& data);
  void setItemToolTip(int index, const QString& toolTip);
  void setItemChecked(int index, bool checked);

  QStringList checkedTexts() const;
  QList<QVariant> checkedData() const;
  QList<int> checkedIndexes() const;
  int indexOfCheckBox(const QCheckBox* checkBox) const;

  QString placeholderText() const;
  void setPlaceholderText(const QString& text);
  int summaryLimit() const;
  // Values below 1 count as 1.
  void setSummaryLimit(int limit);

  QSize sizeHint() const override;

  // The visible button, for tests and layout.
  QPushButton* summaryButton() const { return button; }
  QCheckBox* itemCheckBox(int index) const;

signals:
  void itemCheckedChanged(int index, bool checked);
  void checkedItemsChanged();

private:
  struct Item {
    QString text;
    QVariant data;
    QCheckBox* checkBox = nullptr;
    QWidgetAction* action = nullptr;
  };

  void onToggled(QCheckBox* checkBox, bool checked);
  void refreshSummary();

  QPushButton* button = nullptr;
  QMenu* menu = nullptr;
  QList<Item> items;
  QString placeholder;
  int limit = 3;
};

}  // namespace velto::app
