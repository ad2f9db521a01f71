#include <velto/app/units_settings_widget.h>

#include <algorithm>
#include <array>
#include <string_view>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <velto/app/live_ui_text.h>
#include <velto/app/unit_profile_menu.h>
#include <velto/units/unit_display_text.h>
#include <velto/units/unit_profile_manager.h>
#include <velto/units/unit_tables.h>
#include <velto/units/units.h>

namespace velto::app {

namespace {

constexpr const char* text_context = "LiveUiText";
constexpr std::string_view power_group = "Power and electrical";
constexpr std::string_view dimensionless_group = "Dimensionless";
constexpr std::string_view percentages_group = "Percentages";
constexpr std::string_view canonical_id = "canonical";
const QString menu_arrow = QStringLiteral("  \u25BE");
const QString suggested_suffix = QStringLiteral(" (custom)");
constexpr const char* source_index_property = "sourceIndex";

QString liveText(const char* source) {
  return QCoreApplication::translate(text_context, source);
}

QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool isVisible(std::string_view key) {
  return std::find(velto::units::profile_chosen_quantities.begin(),
                   velto::units::profile_chosen_quantities.end(),
                   key) != velto::units::profile_chosen_quantities.end();
}

bool inPass(const velto::units::UnitField& field, int pass) {
  const bool ratio = field.group == dimensionless_group || field.group == percentages_group;
  if (pass == 1) {
    return field.group == power_group || (isVisible(field.key) && !ratio);
  }
  return isVisible(field.key) && ratio;
}

std::vector<std::string_view> splitUnits(std::string_view list) {
  std::vector<std::string_view> units;
  while (!list.empty()) {
    const std::size_t separator = list.find(';');
    units.push_back(list.substr(0, separator));
    list.remove_prefix(separator == std::string_view::npos ? list.size() : separator + 1);
  }
  return units;
}

velto::units::UnitProfileManager& manager() {
  return velto::units::UnitProfileManager::instance();
}

bool inList(int index) {
  return index >= 0 && index < manager().profiles.size();
}

QString buttonText(int index) {
  return UnitProfileMenu::label(manager().profiles.at(index)) + menu_arrow;
}

bool nameTaken(const QString& name) {
  const auto& profiles = manager().profiles;
  return std::any_of(
      profiles.begin(), profiles.end(),
      [&](const velto::units::UnitProfileManager::Profile& profile) { return profile.name == name; });
}

// The first record with this id in the manager's collection (built-in or not).
velto::units::UnitProfile* recordById(const QString& id, bool customOnly) {
  const std::string wanted = id.toStdString();
  auto& records = manager().collection.profiles;
  const auto found =
      std::find_if(records.begin(), records.end(), [&](const velto::units::UnitProfile& record) {
        return record.id == wanted && !(customOnly && record.builtIn);
      });
  return found == records.end() ? nullptr : &*found;
}

const velto::units::UnitProfileManager::Profile* customEntryById(const QString& id) {
  const auto& profiles = manager().profiles;
  const auto found = std::find_if(profiles.begin(), profiles.end(),
                                  [&](const velto::units::UnitProfileManager::Profile& profile) {
                                    return profile.id == id && !profile.builtIn;
                                  });
  return found == profiles.end() ? nullptr : &*found;
}

void updateMenuChecks(QMenu* menu, int index) {
  for (QAction* action : menu->actions()) {
    if (QMenu* submenu = action->menu(); submenu != nullptr) {
      updateMenuChecks(submenu, index);
    } else if (action->isCheckable()) {
      action->setChecked(action->data().toInt() == index);
    }
  }
}

QComboBox* unitCombo(QTreeWidget* tree, const velto::units::UnitField& field,
                     const velto::units::UnitProfileManager::Profile& profile) {
  auto* combo = new QComboBox(tree);
  for (std::string_view unit : splitUnits(field.allowedUnits)) {
    combo->addItem(velto::units::UnitDisplayText::symbol(fromView(unit)), fromView(unit));
  }
  const int current = combo->findData(profile.units.value(fromView(field.key)).toString(), Qt::UserRole,
                                      Qt::MatchExactly | Qt::MatchCaseSensitive);
  combo->setCurrentIndex(std::max(current, 0));
  combo->setEnabled(!profile.builtIn && combo->count() > 1);
  const QString canonicalSymbol =
      velto::units::UnitDisplayText::symbol(fromView(velto::units::canonicalUnit(field.key)));
  LiveUiText::bind(combo, [combo, canonicalSymbol] {
    combo->setToolTip(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Canonical: %1")).arg(canonicalSymbol));
  });
  return combo;
}

QString comboTexts(const QComboBox* combo) {
  QString joined;
  for (int item = 0; item < combo->count(); ++item) {
    joined += combo->itemText(item) + QLatin1Char(' ');
  }
  return joined;
}

}  // namespace

UnitsSettingsWidget::UnitsSettingsWidget(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);

  auto* title = LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Unit Profiles"), this);
  QFont titleFont = title->font();
  titleFont.setPointSize(titleFont.pointSize() + 2);
  titleFont.setWeight(QFont::Bold);
  title->setFont(titleFont);
  layout->addWidget(title);

  auto* description = LiveUiText::caption<QLabel>(
      QT_TRANSLATE_NOOP(
          "LiveUiText",
          "Display-unit preferences only. Changes update unit-aware views and editors; canonical "
          "Model values remain unchanged."),
      this);
  description->setWordWrap(true);
  layout->addWidget(description);

  auto* profileRow = new QHBoxLayout();
  profileSelector = new QComboBox(this);
  profileSelector->hide();
  profileRow->addWidget(profileSelector);
  profileButton = new QToolButton(this);
  profileButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  profileButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  profileButton->setPopupMode(QToolButton::InstantPopup);
  profileMenu = new QMenu(profileButton);
  profileButton->setMenu(profileMenu);
  profileRow->addWidget(profileButton, 1);
  auto* newButton =
      LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "New custom profile..."), this);
  renameButton = LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Rename..."), this);
  deleteButton = LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Delete"), this);
  profileRow->addWidget(newButton);
  profileRow->addWidget(renameButton);
  profileRow->addWidget(deleteButton);
  layout->addLayout(profileRow);

  searchEdit = new QLineEdit(this);
  searchEdit->setClearButtonEnabled(true);
  LiveUiText::bind(searchEdit, [edit = searchEdit] {
    edit->setPlaceholderText(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Search quantities or units…")));
  });
  layout->addWidget(searchEdit);

  fieldTree = new QTreeWidget(this);
  fieldTree->setColumnCount(3);
  LiveUiText::bind(fieldTree, [tree = fieldTree] {
    tree->setHeaderLabels({liveText(QT_TRANSLATE_NOOP("LiveUiText", "Quantity")),
                           liveText(QT_TRANSLATE_NOOP("LiveUiText", "Display unit")),
                           liveText(QT_TRANSLATE_NOOP("LiveUiText", "Canonical unit"))});
  });
  fieldTree->setRootIsDecorated(true);
  fieldTree->setAlternatingRowColors(true);
  fieldTree->setUniformRowHeights(false);
  fieldTree->setSelectionMode(QAbstractItemView::SingleSelection);
  fieldTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fieldTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  fieldTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  fieldTree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  layout->addWidget(fieldTree, 1);

  connect(searchEdit, &QLineEdit::textChanged, this, [this] { filterFields(); });
  load();
  connect(profileSelector, &QComboBox::currentIndexChanged, this,
          [this](int index) { selectionChanged(index); });
  connect(newButton, &QPushButton::clicked, this, [this] { createProfile(); });
  connect(renameButton, &QPushButton::clicked, this, [this] { renameProfile(); });
  connect(deleteButton, &QPushButton::clicked, this, [this] { deleteProfile(); });
  LiveUiText::bind(this, [this] { refreshLanguage(); });
}

UnitsSettingsWidget::~UnitsSettingsWidget() = default;

void UnitsSettingsWidget::load() {
  refreshSelector(manager().activeIndex());
  // Changes made elsewhere arrive while their maker is still busy; refresh after it.
  velto::units::UnitProfileNotifications::instance().subscribe(
      this, [this] { QTimer::singleShot(0, this, [this] { refreshSelector(manager().activeIndex()); }); });
}

void UnitsSettingsWidget::selectionChanged(int index) {
  refreshFields();
  if (!inList(index)) {
    return;
  }
  const velto::units::UnitProfile* record = recordById(manager().profiles.at(index).id, false);
  if (record == nullptr) {
    return;
  }
  manager().collection.selectedId = record->id;
  manager().persist();
  manager().notify(this);
}

void UnitsSettingsWidget::refreshSelector(int index) {
  const QSignalBlocker blocker(profileSelector);
  const auto& profiles = manager().profiles;
  profileSelector->clear();
  for (const velto::units::UnitProfileManager::Profile& profile : profiles) {
    profileSelector->addItem(UnitProfileMenu::label(profile));
  }
  profileSelector->setCurrentIndex(index);
  profileButton->setText(buttonText(index));
  UnitProfileMenu::populate(profileMenu, this, profiles, index,
                            [this](int chosen) { profileSelector->setCurrentIndex(chosen); }, {});
  refreshFields();
}

void UnitsSettingsWidget::refreshFields() {
  fieldTree->clear();
  const int index = profileSelector->currentIndex();
  if (!inList(index)) {
    return;
  }
  const velto::units::UnitProfileManager::Profile& profile = manager().profiles.at(index);
  renameButton->setEnabled(!profile.builtIn);
  deleteButton->setEnabled(!profile.builtIn);
  profileButton->setText(buttonText(index));
  updateMenuChecks(profileMenu, index);

  QFont groupFont = fieldTree->font();
  groupFont.setWeight(QFont::Bold);
  for (const int pass : {1, 2}) {
    QTreeWidgetItem* group = nullptr;
    for (const velto::units::UnitField& field : velto::units::unit_fields) {
      if (!inPass(field, pass)) {
        continue;
      }
      if (group == nullptr || group->text(0) != fromView(field.group)) {
        group = new QTreeWidgetItem(fieldTree, QStringList{fromView(field.group)});
        group->setFont(0, groupFont);
        group->setFirstColumnSpanned(true);
      }
      auto* row = new QTreeWidgetItem(group);
      row->setText(0, velto::units::UnitDisplayText::quantity(field.key));
      row->setData(0, Qt::UserRole, fromView(field.key));
      row->setText(2,
                   velto::units::UnitDisplayText::symbol(fromView(velto::units::canonicalUnit(field.key))));
      QComboBox* combo = unitCombo(fieldTree, field, profile);
      fieldTree->setItemWidget(row, 1, combo);
      connect(combo, &QComboBox::currentIndexChanged, this,
              [this, index, key = fromView(field.key), combo] { unitChanged(index, key, combo); });
    }
  }
  fieldTree->expandAll();
  filterFields();
}

void UnitsSettingsWidget::unitChanged(int profileIndex, const QString& key, QComboBox* combo) {
  const std::string unit = combo->currentData().toString().toStdString();
  const std::string quantity = key.toStdString();
  if (!velto::units::isAllowedUnit(quantity, unit) || !inList(profileIndex)) {
    return;
  }
  velto::units::UnitProfile* record = recordById(manager().profiles.at(profileIndex).id, false);
  if (record == nullptr || !velto::units::setProfileUnit(*record, quantity, unit)) {
    return;
  }
  manager().rebuild();
  manager().persist();
  manager().notify(this);
  syncUnitCombos();
}

// Shows what the rebuilt profile resolves for every row, without rebuilding the
// tree, so rows that follow the changed quantity update and filter and scroll
// position stay.
void UnitsSettingsWidget::syncUnitCombos() {
  const int index = profileSelector->currentIndex();
  if (!inList(index)) {
    return;
  }
  const QJsonObject& units = manager().profiles.at(index).units;
  for (int top = 0; top < fieldTree->topLevelItemCount(); ++top) {
    QTreeWidgetItem* group = fieldTree->topLevelItem(top);
    for (int child = 0; child < group->childCount(); ++child) {
      QTreeWidgetItem* row = group->child(child);
      auto* combo = qobject_cast<QComboBox*>(fieldTree->itemWidget(row, 1));
      if (combo == nullptr) {
        continue;
      }
      const QString unit = units.value(row->data(0, Qt::UserRole).toString()).toString();
      const int item = combo->findData(unit, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
      if (item >= 0 && item != combo->currentIndex()) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(item);
      }
    }
  }
}

void UnitsSettingsWidget::filterFields() {
  const QString needle = searchEdit->text().trimmed();
  const auto contains = [&](const QString& text) { return text.contains(needle, Qt::CaseInsensitive); };
  for (int top = 0; top < fieldTree->topLevelItemCount(); ++top) {
    QTreeWidgetItem* group = fieldTree->topLevelItem(top);
    const bool groupMatches = contains(group->text(0));
    bool anyShown = false;
    for (int child = 0; child < group->childCount(); ++child) {
      QTreeWidgetItem* row = group->child(child);
      const auto* combo = qobject_cast<const QComboBox*>(fieldTree->itemWidget(row, 1));
      const bool shown = needle.isEmpty() || groupMatches || contains(row->text(0)) ||
                         contains(row->data(0, Qt::UserRole).toString()) || contains(row->text(2)) ||
                         (combo != nullptr && contains(comboTexts(combo)));
      row->setHidden(!shown);
      anyShown = anyShown || shown;
    }
    group->setHidden(!anyShown);
  }
}

void UnitsSettingsWidget::refreshLanguage() {
  const QSignalBlocker blocker(profileSelector);
  const auto& profiles = manager().profiles;
  const int items = std::min(profileSelector->count(), static_cast<int>(profiles.size()));
  for (int item = 0; item < items; ++item) {
    profileSelector->setItemText(item, UnitProfileMenu::label(profiles.at(item)));
  }
  if (inList(profileSelector->currentIndex())) {
    profileButton->setText(buttonText(profileSelector->currentIndex()));
  }
  UnitProfileMenu::retranslate(profileMenu, profiles);
}

void UnitsSettingsWidget::deleteProfile() {
  const int index = profileSelector->currentIndex();
  if (!inList(index) || manager().profiles.at(index).builtIn) {
    return;
  }
  const QString id = manager().profiles.at(index).id;
  const QString name = manager().profiles.at(index).name;
  auto* box =
      new QMessageBox(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  LiveUiText::bind(box, [box, name] {
    box->setWindowTitle(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Delete unit profile")));
    box->setText(liveText(QT_TRANSLATE_NOOP("LiveUiText",
                                            "Delete the custom unit profile \"%1\"?\nThis cannot be undone."))
                     .arg(name));
  });
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  connect(box, &QMessageBox::finished, this, [this, id](int result) {
    if (result != QMessageBox::Yes || customEntryById(id) == nullptr) {
      return;
    }
    auto& collection = manager().collection;
    const std::string wanted = id.toStdString();
    const auto record =
        std::find_if(collection.profiles.begin(), collection.profiles.end(),
                     [&](const velto::units::UnitProfile& p) { return p.id == wanted && !p.builtIn; });
    if (record != collection.profiles.end()) {
      collection.profiles.erase(record);
      if (collection.selectedId == wanted) {
        collection.selectedId = std::string(canonical_id);
      }
      manager().rebuild();
      manager().persist();
      manager().notify(this);
    }
    refreshSelector(manager().activeIndex());
  });
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

void UnitsSettingsWidget::createProfile() {
  auto* dialog = new QDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  LiveUiText::bind(dialog, [dialog] {
    dialog->setWindowTitle(liveText(QT_TRANSLATE_NOOP("LiveUiText", "New unit profile")));
  });
  dialog->setMinimumWidth(440);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(
      LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Start from profile:"), dialog));
  auto* sourceButton = new QToolButton(dialog);
  sourceButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  sourceButton->setPopupMode(QToolButton::InstantPopup);
  layout->addWidget(sourceButton);
  layout->addWidget(LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Profile name:"), dialog));
  auto* nameField = new QLineEdit(dialog);
  layout->addWidget(nameField);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

  const int source = std::max(profileSelector->currentIndex(), 0);
  dialog->setProperty(source_index_property, source);
  const auto suggestedName = [](int index) {
    return inList(index) ? manager().profiles.at(index).name + suggested_suffix : QString();
  };
  auto* sourceMenu = new QMenu(sourceButton);
  sourceButton->setMenu(sourceMenu);
  const auto chooseSource = [dialog, sourceButton, nameField, suggestedName](int chosen) {
    const bool nameUntouched =
        nameField->text() == suggestedName(dialog->property(source_index_property).toInt());
    dialog->setProperty(source_index_property, chosen);
    if (inList(chosen)) {
      sourceButton->setText(buttonText(chosen));
    }
    if (nameUntouched) {
      nameField->setText(suggestedName(chosen));
    }
  };
  UnitProfileMenu::populate(sourceMenu, dialog, manager().profiles, -1, chooseSource, {});
  LiveUiText::bind(sourceButton, [dialog, sourceButton, sourceMenu] {
    const int index = dialog->property(source_index_property).toInt();
    if (inList(index)) {
      sourceButton->setText(buttonText(index));
    }
    UnitProfileMenu::retranslate(sourceMenu, manager().profiles);
  });
  nameField->setText(suggestedName(source));

  connect(dialog, &QDialog::accepted, this, [this, dialog, nameField] {
    const int index = dialog->property(source_index_property).toInt();
    const QString name = nameField->text().trimmed();
    if (!inList(index) || name.isEmpty()) {
      return;
    }
    if (nameTaken(name)) {
      showDuplicateWarning();
      return;
    }
    if (manager().create(index, name, this)) {
      refreshSelector(manager().activeIndex());
    }
  });
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

void UnitsSettingsWidget::renameProfile() {
  const int index = profileSelector->currentIndex();
  if (!inList(index) || manager().profiles.at(index).builtIn) {
    return;
  }
  const QString id = manager().profiles.at(index).id;
  auto* dialog = new QInputDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  LiveUiText::bind(dialog, [dialog] {
    dialog->setWindowTitle(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Rename unit profile")));
  });
  LiveUiText::bind(
      dialog, [dialog] { dialog->setLabelText(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Profile name:"))); });
  dialog->setTextValue(manager().profiles.at(index).name);
  connect(dialog, &QDialog::accepted, this, [this, dialog, id] {
    const velto::units::UnitProfileManager::Profile* entry = customEntryById(id);
    const QString name = dialog->textValue().trimmed();
    if (entry == nullptr || name.isEmpty() || name == entry->name) {
      return;
    }
    if (nameTaken(name)) {
      showDuplicateWarning();
      return;
    }
    const std::string newName = name.toStdString();
    const std::string wanted = id.toStdString();
    auto& records = manager().collection.profiles;
    const bool takenByOther =
        std::any_of(records.begin(), records.end(),
                    [&](const velto::units::UnitProfile& p) { return p.id != wanted && p.name == newName; });
    velto::units::UnitProfile* record = recordById(id, true);
    if (takenByOther || record == nullptr) {
      return;
    }
    record->name = newName;
    manager().rebuild();
    manager().persist();
    manager().notify(this);
    refreshSelector(manager().activeIndex());
  });
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

void UnitsSettingsWidget::showDuplicateWarning() {
  auto* box = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  LiveUiText::bind(box, [box] {
    box->setWindowTitle(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Unit profiles")));
    box->setText(liveText(QT_TRANSLATE_NOOP("LiveUiText", "A profile with this name already exists.")));
  });
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

}  // namespace velto::app
