#include <velto/app/widgets/combo_checkboxes.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

#include <algorithm>

namespace velto::app {

ComboCheckboxes::ComboCheckboxes(QWidget* parent)
    : QWidget(parent),
      button(new QPushButton(this)),
      menu(new QMenu(this)),
      placeholder(QStringLiteral("None Selected")) {
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMenu(menu);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(button);
  button->setText(placeholder);
  refreshSummary();
}

ComboCheckboxes::~ComboCheckboxes() = default;

void ComboCheckboxes::insertItem(int index, const QString& text, const QVariant& data, bool checked,
                                 const QString& toolTip) {
  const int position = std::clamp(index, 0, static_cast<int>(items.size()));
  auto* row = new QWidget(menu);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(8, 4, 8, 4);
  rowLayout->setSpacing(0);
  auto* checkBox = new QCheckBox(text, row);
  checkBox->setChecked(checked);
  checkBox->setToolTip(toolTip);
  checkBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  rowLayout->addWidget(checkBox);

  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(row);
  if (position < items.size()) {
    menu->insertAction(items[position].action, action);
  } else {
    menu->addAction(action);
  }
  items.insert(position, Item{text, data, checkBox, action});
  connect(checkBox, &QCheckBox::toggled, this, [this, checkBox](bool on) { onToggled(checkBox, on); });
  refreshSummary();
}

void ComboCheckboxes::addItem(const QString& text, const QVariant& data, bool checked) {
  insertItem(count(), text, data, checked, QString());
}

void ComboCheckboxes::addItem(const QString& text, const QVariant& data, bool checked,
                              const QString& toolTip) {
  insertItem(count(), text, data, checked, toolTip);
}

void ComboCheckboxes::clear() {
  // The menu owns the actions and they own their rows: deleting them ends the toggles too.
  menu->clear();
  items.clear();
  refreshSummary();
}

int ComboCheckboxes::count() const {
  return static_cast<int>(items.size());
}

bool ComboCheckboxes::hasValidIndex(int index) const {
  return index >= 0 && index < count();
}

QString ComboCheckboxes::itemText(int index) const {
  return hasValidIndex(index) ? items[index].text : QString();
}

QVariant ComboCheckboxes::itemData(int index) const {
  return hasValidIndex(index) ? items[index].data : QVariant();
}

bool ComboCheckboxes::isItemChecked(int index) const {
  return hasValidIndex(index) && items[index].checkBox->isChecked();
}

QCheckBox* ComboCheckboxes::itemCheckBox(int index) const {
  return hasValidIndex(index) ? items[index].checkBox : nullptr;
}

void ComboCheckboxes::setItemText(int index, const QString& text) {
  if (!hasValidIndex(index)) {
    return;
  }
  items[index].text = text;
  items[index].checkBox->setText(text);
  refreshSummary();
}

void ComboCheckboxes::setItemData(int index, const QVariant& data) {
  if (hasValidIndex(index)) {
    items[index].data = data;
  }
}

void ComboCheckboxes::setItemToolTip(int index, const QString& toolTip) {
  if (hasValidIndex(index)) {
    items[index].checkBox->setToolTip(toolTip);
  }
}

void ComboCheckboxes::setItemChecked(int index, bool checked) {
  if (!hasValidIndex(index)) {
    return;
  }
  // The check box's toggle reports the change, and only a real change.
  items[index].checkBox->setChecked(checked);
  refreshSummary();
}

QStringList ComboCheckboxes::checkedTexts() const {
  QStringList texts;
  for (const Item& item : items) {
    if (item.checkBox->isChecked()) {
      texts.append(item.text);
    }
  }
  return texts;
}

QList<QVariant> ComboCheckboxes::checkedData() const {
  QList<QVariant> data;
  for (const Item& item : items) {
    if (item.checkBox->isChecked()) {
      data.append(item.data);
    }
  }
  return data;
}

QList<int> ComboCheckboxes::checkedIndexes() const {
  QList<int> indexes;
  for (int i = 0; i < count(); ++i) {
    if (items[i].checkBox->isChecked()) {
      indexes.append(i);
    }
  }
  return indexes;
}

int ComboCheckboxes::indexOfCheckBox(const QCheckBox* checkBox) const {
  for (int i = 0; i < count(); ++i) {
    if (items[i].checkBox == checkBox) {
      return i;
    }
  }
  return -1;
}

QString ComboCheckboxes::placeholderText() const {
  return placeholder;
}

void ComboCheckboxes::setPlaceholderText(const QString& text) {
  placeholder = text;
  refreshSummary();
}

int ComboCheckboxes::summaryLimit() const {
  return limit;
}

void ComboCheckboxes::setSummaryLimit(int value) {
  limit = std::max(1, value);
  refreshSummary();
}

QSize ComboCheckboxes::sizeHint() const {
  return button->sizeHint();
}

void ComboCheckboxes::onToggled(QCheckBox* checkBox, bool checked) {
  const int index = indexOfCheckBox(checkBox);
  if (index < 0) {
    return;
  }
  refreshSummary();
  emit itemCheckedChanged(index, checked);
  emit checkedItemsChanged();
}

void ComboCheckboxes::refreshSummary() {
  const QStringList texts = checkedTexts();
  if (texts.isEmpty()) {
    button->setText(placeholder);
  } else if (texts.size() <= limit) {
    button->setText(texts.join(QStringLiteral(", ")));
  } else {
    button->setText(QStringLiteral("%1 +%2")
                        .arg(texts.mid(0, limit).join(QStringLiteral(", ")))
                        .arg(texts.size() - limit));
  }
}

}  // namespace velto::app
