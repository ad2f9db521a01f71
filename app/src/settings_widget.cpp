#include <velto/app/settings_widget.h>

#include <velto/app/keyboard_shortcuts_settings_widget.h>
#include <velto/app/units_settings_widget.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>

namespace velto::app {

namespace {
constexpr const char* kShortcutsTitle = QT_TRANSLATE_NOOP("velto::app::SettingsWidget", "Keyboard Shortcuts");
constexpr const char* kMapTitle = QT_TRANSLATE_NOOP("velto::app::SettingsWidget", "Map Settings");
constexpr const char* kUnitsTitle = QT_TRANSLATE_NOOP("velto::app::SettingsWidget", "Units");
constexpr const char* kWireGuardTitle = QT_TRANSLATE_NOOP("velto::app::SettingsWidget", "WireGuard VPN");
constexpr const char* kWireGuardToolTip =
    QT_TRANSLATE_NOOP("velto::app::SettingsWidget",
                      "Manage shared WireGuard VPN profiles and view their usage and tunnel status.");
}  // namespace

SettingsWidget::SettingsWidget(QWidget* parent, const PageFactory& mapPageFactory) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  list = new QListWidget(this);
  list->setObjectName(QStringLiteral("settingsPageList"));
  list->setFixedWidth(200);
  list->setFrameShape(QFrame::NoFrame);
  layout->addWidget(list, 0);
  stack = new QStackedWidget(this);
  layout->addWidget(stack, 1);

  // The page of row i is stack page i.
  const auto addPage = [this](QWidget* page, const char* title) {
    list->addItem(QString());
    stack->addWidget(page);
    rowTitles.append(title);
  };
  shortcuts = new KeyboardShortcutsSettingsWidget(stack);
  addPage(shortcuts, kShortcutsTitle);
  if (mapPageFactory) {
    map = mapPageFactory(stack);
    if (map != nullptr) {
      addPage(map, kMapTitle);
    }
  }
  units = new UnitsSettingsWidget(stack);
  addPage(units, kUnitsTitle);
  retranslate();

  connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
    // A list that lost its current item leaves the page as it is.
    if (row >= 0) {
      stack->setCurrentIndex(row);
    }
  });
  list->setCurrentRow(0);
}

SettingsWidget::~SettingsWidget() = default;

void SettingsWidget::focusShortcut(GuiShortcutId id) {
  list->setCurrentRow(0);
  shortcuts->focusShortcut(id);
}

void SettingsWidget::focusUnits() {
  list->setCurrentRow(stack->indexOf(units));
}

void SettingsWidget::setWireGuardPage(QWidget* page, std::function<void(const QString&)> showProfile) {
  if (wireGuard != nullptr || page == nullptr) {
    return;
  }
  wireGuard = page;
  showWireGuardProfile = std::move(showProfile);
  list->addItem(QString());
  stack->addWidget(page);
  rowTitles.append(kWireGuardTitle);
  retranslate();
}

void SettingsWidget::focusWireGuardProfile(const QString& profileId) {
  if (wireGuard == nullptr) {
    return;
  }
  list->setCurrentRow(stack->indexOf(wireGuard));
  if (showWireGuardProfile) {
    showWireGuardProfile(profileId);
  }
}

void SettingsWidget::focusWireGuardPage() {
  if (wireGuard != nullptr) {
    list->setCurrentRow(stack->indexOf(wireGuard));
  }
}

bool SettingsWidget::showsWireGuardSettings() const {
  return wireGuard != nullptr && isVisible() && stack->currentWidget() == wireGuard;
}

void SettingsWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
}

void SettingsWidget::retranslate() {
  for (int row = 0; row < list->count() && row < rowTitles.size(); ++row) {
    list->item(row)->setText(tr(rowTitles[row]));
  }
  if (wireGuard != nullptr) {
    list->item(stack->indexOf(wireGuard))->setToolTip(tr(kWireGuardToolTip));
  }
}

}  // namespace velto::app
