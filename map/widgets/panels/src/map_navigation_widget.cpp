/*
 * Builds the map's control panel and passes user input on: the provider combo and the shortcuts
 * change the map's provider, while the opacity, icon size and label controls report through
 * signals. One icon size slider serves several scales, so the sizes for the globe, the flat map,
 * pixels and metres are remembered apart, and syncIconSizeSliderForViewMode swaps range and value
 * when the view or the unit changes. Icon size swaps and provider rebuilds run under signal
 * blockers; the resulting icon size is then emitted by hand. The provider combo mirrors the
 * directory and the model and is rebuilt from them rather than edited in place.
 */
#include <velto/app/shortcut_registry.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map/map_symbology_length_units.h>
#include <velto/map/map_symbology_sliders.h>
#include <velto/map/map_widget.h>
#include <velto/map_server/gui_available_map_provider_directory.h>
#include <velto/units/unit_profile_manager.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace velto::map {

using app::NetworkSymbologySizeUnit;

namespace {

// Percent bounds for the flat map outside monitor mode. A remembered size beyond them is clamped
// and written back at the next sync, so 300 becomes 250.
constexpr int kEditor2dMinimum = 50;
constexpr int kEditor2dMaximum = 250;
// Percent bounds for the globe, used both in monitor mode and outside it.
constexpr int kGlobeMinimum = 50;
constexpr int kGlobeMaximum = 600;
// Pixel bounds for monitor mode on the flat map. The default is also the value that a right click
// on the slider restores.
constexpr int kPixelMinimum = 5;
constexpr int kPixelMaximum = 90;
constexpr int kPixelDefault = 20;
// These bounds stay in metres whatever length unit is displayed, because the slider position
// itself is a number of metres.
constexpr int kMetreMinimum = 25;
constexpr int kMetreMaximum = 450;
constexpr int kMetreDefault = 150;

// The shortcuts of built-in providers 1 to 4, in provider order.
constexpr std::array<app::GuiShortcutId, 4> kNavigationProviderShortcutIds{
    app::GuiShortcutId::MapProviderArcgisSat, app::GuiShortcutId::MapProviderOpenStreetMap,
    app::GuiShortcutId::MapProviderOpenTopoMap, app::GuiShortcutId::MapProviderCycloOsm};

// Returns a reference to the shared context, not a copy, so a later call sees the units that are
// current by then.
velto::units::UnitPresentationContext& displayUnits() {
  return velto::units::UnitProfileManager::instance().context;
}

}  // namespace

// The order of construction matters. The icon size slider and, in monitor mode, the unit combo
// must exist before the first sync, which writes to both. The shortcuts must exist before
// createProviderRow, whose first refresh gives them their keys. Without a focus target the map
// itself takes the focus after a shortcut.
MapNavigationWidget::MapNavigationWidget(MapWidget* map, CanvasMode mode, QWidget* focusTarget,
                                         QWidget* parent)
    : QWidget(parent),
      mode_(mode),
      layout_(new QGridLayout(this)),
      map_(map),
      focusTarget_(focusTarget != nullptr ? focusTarget : map) {
  if (map_ != nullptr && map_->model() != nullptr) {
    // The cast gives null when the model's directory is of another type. The provider combo then
    // stays empty and the provider shortcuts stay disabled, though the context menu still lists
    // them under fallback names.
    directory_ =
        dynamic_cast<const map_server::GuiAvailableMapProviderDirectory*>(map_->model()->providerDirectory());
  }
  for (std::size_t i = 0; i < providerShortcuts_.size(); ++i) {
    auto* shortcut = new QShortcut(this);
    // With the window context the keys work wherever the focus is in the same window, not just
    // inside this panel.
    shortcut->setContext(Qt::WindowShortcut);
    // Array index 0 stands for provider 1, so the index is raised by one here and in the other
    // loops over the shortcuts. The provider is captured by value because the loop variable is
    // gone when the key is pressed.
    connect(shortcut, &QShortcut::activated, this,
            [this, provider = MapProvider(int(i) + 1)] { activateMapProvider(provider); });
    providerShortcuts_[i] = shortcut;
  }
  connect(app::guiShortcutRegistry(), &app::GuiShortcutRegistry::shortcutChanged, this,
          &MapNavigationWidget::refreshShortcutPresentation);

  const MapViewMode initialView = viewMode();
  if (map_ != nullptr && map_->model() != nullptr) {
    // A change of view that arrives before the slider is made does no harm, because the sync
    // returns at once while iconSizeSlider_ is null.
    connect(map_->model(), &MapModel::viewModeChanged, this,
            [this](MapViewMode view) { syncIconSizeSliderForViewMode(view); });
  }

  opacityLabel_ = new QLabel(QCoreApplication::translate("MapNavigationWidget", "Opacity"), this);
  opacitySlider_ = new QSlider(Qt::Horizontal, this);
  opacitySlider_->setRange(0, 100);
  connect(opacitySlider_, &QSlider::valueChanged, this, &MapNavigationWidget::signalSlideOpacityChanged);

  iconSizeLabel_ = new QLabel(monitor() ? QCoreApplication::translate("MapNavigationWidget", "Icon Size")
                                        : QCoreApplication::translate("MapNavigationWidget", "Icon Size [%]"),
                              this);
  if (monitor()) {
    unitCombo_ = new QComboBox(this);
    unitCombo_->addItem(QStringLiteral("m"), int(NetworkSymbologySizeUnit::Metres));
    unitCombo_->addItem(QStringLiteral("px"), int(NetworkSymbologySizeUnit::Pixels));
    // Pixels are selected before the combo is connected, so this first selection does not run
    // onUnitComboChanged.
    unitCombo_->setCurrentIndex(1);
    unitCombo_->setToolTip(QCoreApplication::translate(
        "MapNavigationWidget",
        "Meters keep a true world-space icon size. Pixels keep a compact visual size while "
        "preserving 3D perspective."));
    monitorSlider_ = new MapSymbologySlider(
        kPixelMinimum, kPixelMaximum, kPixelDefault,
        QCoreApplication::translate("MapNavigationWidget",
                                    "Sets the reservoir, tank, pump and valve icon size."),
        QStringLiteral(" px"), this);
    // In monitor mode both pointers name the same slider. Shared code uses iconSizeSlider_, while
    // code that changes the suffix, scale or description needs the derived type behind
    // monitorSlider_.
    iconSizeSlider_ = monitorSlider_;
    connect(unitCombo_, &QComboBox::currentIndexChanged, this, &MapNavigationWidget::onUnitComboChanged);
  } else {
    iconSizeSlider_ = new QSlider(Qt::Horizontal, this);
    iconSizeSlider_->setToolTip(
        QCoreApplication::translate("MapNavigationWidget", "Scales entity icons and 3D entity models."));
  }
  connect(iconSizeSlider_, &QSlider::valueChanged, this, &MapNavigationWidget::onIconSizeSliderChanged);
  // Sets range and value for the view the map already shows, since viewModeChanged reports later
  // changes only.
  syncIconSizeSliderForViewMode(initialView);
  createProviderRow();

  layout_->addWidget(opacityLabel_, 1, 0, 1, 3);
  layout_->addWidget(opacitySlider_, 2, 0, 1, 3);
  const int row = 3;
  // In monitor mode the label leaves the third column free for the unit combo.
  layout_->addWidget(iconSizeLabel_, row, 0, 1, monitor() ? 2 : 3);
  if (unitCombo_ != nullptr) {
    layout_->addWidget(unitCombo_, row, 2);
  }
  layout_->addWidget(iconSizeSlider_, row + 1, 0, 1, 3);
  layout_->addWidget(createLabelControls(), row + 2, 0, 1, 3);

  if (monitor()) {
    new velto::app::UnitAwareView(this, displayUnits(), [this] { refreshIconSizeUnitPresentation(); });
    // Gives the combo's first entry the symbol of the current display unit right away; until here
    // it reads m.
    refreshIconSizeUnitPresentation();
  }

  // The owner connects after construction: the first opacity reaches it on the next turn.
  opacitySlider_->setValue(0);
  // The value is read when the timer fires, not now. If setNetworkPresent(true) runs in between,
  // the owner receives 50 rather than 0. The signal is emitted by hand because setting a slider to
  // the value it already has emits nothing.
  QTimer::singleShot(0, this, [this] { emit signalSlideOpacityChanged(opacitySlider_->value()); });
}

// Connects first and fills last. The fill blocks the combo's signals, so the model keeps its
// provider although the handler is already connected.
void MapNavigationWidget::createProviderRow() {
  providerCombo_ = new QComboBox(this);
  providerCombo_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(providerCombo_, &QComboBox::customContextMenuRequested, this,
          &MapNavigationWidget::showProviderContextMenu);
  layout_->addWidget(providerCombo_, 0, 0, 1, 3);
  connect(providerCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1 means that nothing is selected, and it must not reach the model as an empty
    // provider id.
    if (index >= 0 && map_ != nullptr && map_->model() != nullptr) {
      map_->model()->setProviderId(providerCombo_->itemData(index).toString());
    }
  });
  if (directory_ != nullptr) {
    connect(directory_, &map_server::GuiAvailableMapProviderDirectory::catalogChanged, this,
            &MapNavigationWidget::refreshProviderChoices);
  }
  if (map_ != nullptr && map_->model() != nullptr) {
    // A provider changed elsewhere, for instance by a shortcut, reaches the combo by this
    // connection. The rebuild it starts is blocked from writing back, so a choice made in the
    // combo cannot loop between the two.
    connect(map_->model(), &MapModel::providerIdChanged, this, &MapNavigationWidget::refreshProviderChoices);
  }
  refreshProviderChoices();
}

// The argument is ignored: the rebuild asks the model for its current provider, so the combo shows
// what the model holds even if the caller passes something else.
void MapNavigationWidget::mapProviderChange(MapProvider) {
  refreshProviderChoices();
}

// Empties and refills the combo from the enabled directory entries, then selects the model's
// provider again by id. Row numbers do not survive a rebuild, so other code has to find a provider
// by its id.
void MapNavigationWidget::refreshProviderChoices() {
  const QString current =
      map_ != nullptr && map_->model() != nullptr ? map_->model()->providerId() : QString();
  // Blocked, so that a rebuild never writes the provider back to the model.
  const QSignalBlocker block(providerCombo_);
  providerCombo_->clear();
  if (directory_ != nullptr) {
    for (const MapProviderEntry& entry : directory_->providers()) {
      if (!entry.enabled) {
        continue;
      }
      providerCombo_->addItem(entry.name, entry.id);
      // For a provider that has a shortcut, refreshShortcutPresentation replaces this tool tip at
      // the end of the rebuild with one that shows the keys.
      const QString tip =
          directory_->isInherited(entry.id)
              ? QCoreApplication::translate("MapNavigationWidget", "Inherited from MAP upstream: %1")
                    .arg(directory_->upstreams(entry.id).join(QStringLiteral(", ")))
              : entry.name;
      providerCombo_->setItemData(providerCombo_->count() - 1, tip, Qt::ToolTipRole);
    }
  }
  // When the model's provider is disabled or not listed, findData returns -1 and the combo shows
  // no selection instead of a wrong one.
  providerCombo_->setCurrentIndex(providerCombo_->findData(current, Qt::UserRole, Qt::MatchExactly));
  // Must follow the refill, since it looks up the new rows to decide which shortcuts are enabled.
  refreshShortcutPresentation();
}

// Takes the keys from the registry, enables a shortcut only if its provider has a row in the
// combo, and writes the keys into the tool tips. It runs after a rebuild and after a shortcut is
// edited.
void MapNavigationWidget::refreshShortcutPresentation() {
  QStringList lines;
  for (std::size_t i = 0; i < providerShortcuts_.size(); ++i) {
    QShortcut* shortcut = providerShortcuts_[i];
    // The same index is used in both arrays, so the id table needs at least as many entries as
    // there are shortcuts, in the same order.
    const app::GuiShortcutId id = kNavigationProviderShortcutIds[i];
    shortcut->setKey(app::guiShortcutRegistry()->keySequence(id));
    const int item = providerCombo_ == nullptr
                         ? -1
                         : providerCombo_->findData(MapProviderCatalog::builtinId(int(i) + 1), Qt::UserRole,
                                                    Qt::MatchExactly);
    if (item < 0) {
      // Its provider is not offered: its keys do nothing.
      shortcut->setEnabled(false);
      continue;
    }
    // A shortcut without keys is disabled, which also keeps triggerProviderShortcut from matching
    // it against an empty sequence.
    shortcut->setEnabled(!shortcut->key().isEmpty());
    const QString name = providerCombo_->itemText(item);
    const QString keys = app::guiShortcutPresentation(id);
    // Both values go into one arg call, so a percent sign followed by a digit in a provider's name
    // is not taken for a placeholder.
    providerCombo_->setItemData(
        item, QCoreApplication::translate("MapNavigationWidget", "%1\nKeyboard shortcut: %2").arg(name, keys),
        Qt::ToolTipRole);
    lines << QStringLiteral("%1: %2").arg(name, keys);
  }
  if (providerCombo_ != nullptr) {
    providerCombo_->setToolTip(QCoreApplication::translate("MapNavigationWidget",
                                                           "Select a map layer advertised by the server.\n"
                                                           "Keyboard shortcuts:\n%1\n"
                                                           "Right-click to edit shortcuts.")
                                   .arg(lines.join(QLatin1Char('\n'))));
  }
}

void MapNavigationWidget::showProviderContextMenu(const QPoint& position) {
  auto* menu = new QMenu(providerCombo_);
  // popup returns at once and leaves the menu open, so the menu has to delete itself when it
  // closes; otherwise one would pile up under the combo at each right click.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (std::size_t i = 0; i < kNavigationProviderShortcutIds.size(); ++i) {
    const int provider = int(i) + 1;
    // Asks the directory rather than the combo, because the combo leaves out disabled providers
    // while the directory can still supply their names.
    const map::MapProviderEntry* entry =
        directory_ != nullptr ? directory_->provider(MapProviderCatalog::builtinId(provider)) : nullptr;
    // Listed whether or not the provider is offered, so that its shortcut can always be edited.
    const QString name =
        entry != nullptr
            ? entry->name
            : QCoreApplication::translate("MapNavigationWidget", "Map provider %1").arg(provider);
    const app::GuiShortcutId id = kNavigationProviderShortcutIds[i];
    QAction* action =
        menu->addAction(QCoreApplication::translate("MapNavigationWidget", "Edit %1 shortcut (%2)…")
                            .arg(name, app::guiShortcutPresentation(id)));
    connect(action, &QAction::triggered, this, [id] { app::guiShortcutRegistry()->requestEdit(id); });
  }
  menu->popup(providerCombo_->mapToGlobal(position));
}

// Falls back to the flat map when there is no map or model, so callers need no check of their own.
MapViewMode MapNavigationWidget::viewMode() const {
  return map_ != nullptr && map_->model() != nullptr ? map_->model()->viewMode() : MapViewMode::View2d;
}

MapLabelSettings MapNavigationWidget::labelSettings() const {
  // The two value boxes exist in monitor mode only. A missing box counts as unchecked, so those
  // settings are false in the other modes.
  const auto checked = [](const QCheckBox* box) { return box != nullptr && box->isChecked(); };
  MapLabelSettings settings;
  settings.showNodeIds = checked(nodeIdsBox_);
  settings.showLinkIds = checked(linkIdsBox_);
  settings.showNodeValues = checked(nodeValuesBox_);
  settings.showLinkValues = checked(linkValuesBox_);
  return settings;
}

void MapNavigationWidget::setNetworkPresent(bool present) {
  // Repeated calls with the same state must not touch the slider, or they would undo an opacity
  // the user has chosen since.
  if (present == networkPresent_) {
    return;
  }
  networkPresent_ = present;
  // The slider's valueChanged carries the new opacity to the owner. If the slider already stands
  // at the target value, no signal follows.
  opacitySlider_->setValue(present ? 50 : 0);
}

// Shared by the shortcut objects and by triggerProviderShortcut, so both ways of pressing a key
// change the provider and then hand over the focus. The combo is not touched here; it follows the
// model's signal.
void MapNavigationWidget::activateMapProvider(MapProvider provider) {
  if (map_ != nullptr) {
    map_->changeMapProvider(provider);
  }
  handFocusToTarget();
}

void MapNavigationWidget::handFocusToTarget() {
  if (focusTarget_ == nullptr) {
    return;
  }
  // Waits for the next turn of the event loop, so that the current key event is finished before
  // the focus moves. The target is the timer's context object, so the call is dropped if the
  // target is destroyed first.
  QTimer::singleShot(0, focusTarget_, [target = QPointer<QWidget>(focusTarget_)] {
    if (target != nullptr && target->isVisible()) {
      target->setFocus(Qt::ShortcutFocusReason);
    }
  });
}

// Compares the keys by hand for callers that receive the key event themselves. The first enabled
// match in provider order wins, and the result tells the caller whether the key was used.
bool MapNavigationWidget::triggerProviderShortcut(const QKeySequence& sequence) {
  if (!isEnabled()) {
    return false;
  }
  for (std::size_t i = 0; i < providerShortcuts_.size(); ++i) {
    const QShortcut* shortcut = providerShortcuts_[i];
    if (shortcut->isEnabled() && shortcut->key() == sequence) {
      activateMapProvider(MapProvider(int(i) + 1));
      return true;
    }
  }
  return false;
}

bool MapNavigationWidget::triggerButtonShortcut(QWidget* root, const QKeyEvent* event) {
  // Auto-repeat is refused so that holding a key down does not click a button again and again.
  if (root == nullptr || event == nullptr || event->isAutoRepeat()) {
    return false;
  }
  // Holds a single key combination, so a shortcut made of several strokes does not match here. The
  // root is tested on its own below because findChildren returns descendants only. Provider
  // shortcuts are tried before buttons and win when both use the same keys.
  const QKeySequence sequence(event->keyCombination());
  // A side panel may hand over the navigation panel itself as its root.
  if (auto* panel = qobject_cast<MapNavigationWidget*>(root);
      panel != nullptr && panel->triggerProviderShortcut(sequence)) {
    return true;
  }
  for (MapNavigationWidget* panel : root->findChildren<MapNavigationWidget*>()) {
    if (panel->triggerProviderShortcut(sequence)) {
      return true;
    }
  }
  // Depth first in child order, so the first matching button in the panel's order wins.
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    // Visibility is judged relative to the root, so a button counts even while the root itself is
    // hidden, but not when something between the two is hidden.
    if (button->isEnabled() && button->isVisibleTo(root) && !button->shortcut().isEmpty() &&
        button->shortcut() == sequence) {
      button->click();
      return true;
    }
  }
  return false;
}

// Stores the value under the current view and unit before emitting, so that a later sync can bring
// it back. Percent sizes go out through signalIconSizeChanged, and monitor sizes on the flat map
// through signalMonitorIconSizeChanged together with their unit.
void MapNavigationWidget::onIconSizeSliderChanged(int value) {
  const bool globe = viewMode() == MapViewMode::Globe;
  if (!monitor()) {
    (globe ? iconSizeGlobe_ : iconSize2d_) = value;
    emit signalIconSizeChanged(value);
    return;
  }
  if (globe) {
    iconSizeGlobe_ = value;
    emit signalIconSizeChanged(value);
    return;
  }
  if (monitorSizeUnit_ == NetworkSymbologySizeUnit::Pixels) {
    monitorPixelSize_ = value;
  } else {
    monitorMetreSize_ = value;
  }
  emit signalMonitorIconSizeChanged(monitorSizeUnit_, value);
}

void MapNavigationWidget::onUnitComboChanged(int index) {
  const auto unit = NetworkSymbologySizeUnit(unitCombo_->itemData(index).toInt());
  // The unit has a meaning on the flat map only. Choosing the unit already in use changes nothing
  // and emits nothing.
  if (viewMode() != MapViewMode::View2d || unit == monitorSizeUnit_) {
    return;
  }
  // The unit must be stored before the sync, which reads it to pick range, suffix and remembered
  // size. Listeners get the size in the new unit first and the change of unit second.
  monitorSizeUnit_ = unit;
  syncIconSizeSliderForViewMode(viewMode());
  emit signalMonitorIconSizeUnitChanged(unit);
}

// Callers must block the slider's signals. Going from 20 px to metres, setRange first lifts the
// value to the minimum of 25 and setValue then moves it to 150; unblocked, the 25 would be stored
// and sent as if the user had chosen it.
void MapNavigationWidget::configureMonitorSlider(int defaultValue, const QString& description,
                                                 const QString& suffix, double scale, int decimals,
                                                 int minimum, int maximum, int value) {
  monitorSlider_->defaultValue = defaultValue;
  monitorSlider_->description = description;
  monitorSlider_->suffix = suffix;
  monitorSlider_->scale = scale;
  monitorSlider_->decimals = decimals;
  monitorSlider_->setRange(minimum, maximum);
  monitorSlider_->setValue(value);
  // Needed because the blocked signals also silence the slider's own link from valueChanged to its
  // tool tip.
  monitorSlider_->updateToolTip();
}

QString MapNavigationWidget::monitorSliderDescription(MapViewMode view) const {
  if (view == MapViewMode::Globe) {
    return QCoreApplication::translate("MapNavigationWidget",
                                       "Scales 3D entity icons as in the Distribution Editor.");
  }
  if (monitorSizeUnit_ == NetworkSymbologySizeUnit::Pixels) {
    return QCoreApplication::translate("MapNavigationWidget",
                                       "Sets the reservoir, tank, pump and valve icon size at the 3D focus "
                                       "depth or directly on the 2D map.");
  }
  return QCoreApplication::translate("MapNavigationWidget",
                                     "Sets the true world-space reservoir, tank, pump and valve icon size.");
}

// Brings slider, label and unit combo in line with a view, using the size remembered for it, and
// emits that size once. The view is passed in so that the handler works with the one reported by
// the signal.
void MapNavigationWidget::syncIconSizeSliderForViewMode(MapViewMode view) {
  if (iconSizeSlider_ == nullptr) {
    return;
  }
  const bool globe = view == MapViewMode::Globe;
  if (!monitor()) {
    // A reference, so that the clamped size is written back to the member that belongs to this
    // view.
    int& size = globe ? iconSizeGlobe_ : iconSize2d_;
    const int maximum = globe ? kGlobeMaximum : kEditor2dMaximum;
    size = std::clamp(size, globe ? kGlobeMinimum : kEditor2dMinimum, maximum);
    {
      const QSignalBlocker block(iconSizeSlider_);
      iconSizeSlider_->setRange(globe ? kGlobeMinimum : kEditor2dMinimum, maximum);
      iconSizeSlider_->setValue(size);
    }
    // Emitted even if the number is unchanged, because the listener needs the size that applies to
    // the new view and the slider was silent while it was set.
    emit signalIconSizeChanged(size);
    return;
  }

  // The globe measures in percent, so the choice between metres and pixels is hidden there.
  unitCombo_->setVisible(!globe);
  if (globe) {
    iconSizeLabel_->setText(QCoreApplication::translate("MapNavigationWidget", "Icon Size [%]"));
    iconSizeGlobe_ = std::clamp(iconSizeGlobe_, kGlobeMinimum, kGlobeMaximum);
    {
      const QSignalBlocker block(monitorSlider_);
      configureMonitorSlider(100, monitorSliderDescription(view), QStringLiteral(" %"), 1.0, 0, kGlobeMinimum,
                             kGlobeMaximum, iconSizeGlobe_);
    }
    emit signalIconSizeChanged(iconSizeGlobe_);
    return;
  }

  iconSizeLabel_->setText(QCoreApplication::translate("MapNavigationWidget", "Icon Size"));
  {
    const QSignalBlocker comboBlock(unitCombo_);
    // Looks the row up by its unit value, since the text of the metre row changes with the display
    // unit. The blocker keeps this from counting as a choice by the user.
    unitCombo_->setCurrentIndex(unitCombo_->findData(int(monitorSizeUnit_)));
  }
  if (monitorSizeUnit_ == NetworkSymbologySizeUnit::Pixels) {
    {
      const QSignalBlocker block(monitorSlider_);
      configureMonitorSlider(kPixelDefault, monitorSliderDescription(view), QStringLiteral(" px"), 1.0, 0,
                             kPixelMinimum, kPixelMaximum, monitorPixelSize_);
    }
    emit signalMonitorIconSizeChanged(NetworkSymbologySizeUnit::Pixels, monitorPixelSize_);
    return;
  }
  const MapSymbologyLengthUnits units = MapSymbologyLengthUnits::forContext(displayUnits());
  // The slider moves in whole metres; the display scale only converts what the tool tip shows.
  const double metres = double(std::lround(monitorMetreSize_));
  {
    const QSignalBlocker block(monitorSlider_);
    // With 0.3048 metres to the display unit, unitsPerMeter is about 3.2808, so position 150 reads
    // 492.1 in the tool tip while 150 metres are emitted.
    configureMonitorSlider(kMetreDefault, monitorSliderDescription(view), QLatin1Char(' ') + units.symbol,
                           units.unitsPerMeter, units.decimalPlaces, kMetreMinimum, kMetreMaximum,
                           int(metres));
  }
  emit signalMonitorIconSizeChanged(NetworkSymbologySizeUnit::Metres, metres);
}

// Changes only how sizes in metres are shown. Position, range and stored size stay as they are, so
// a change of display unit emits no new icon size.
void MapNavigationWidget::refreshIconSizeUnitPresentation() {
  if (unitCombo_ == nullptr || monitorSlider_ == nullptr) {
    return;
  }
  const MapSymbologyLengthUnits units = MapSymbologyLengthUnits::forContext(displayUnits());
  // Row 0 is the metre entry. Its text becomes the display symbol but its data still says metres.
  unitCombo_->setItemText(0, units.symbol);
  unitCombo_->setToolTip(
      QCoreApplication::translate(
          "MapNavigationWidget",
          "World-space icon sizes are stored in metres and displayed in %1. Pixels retain their "
          "independent screen-space sizing.")
          .arg(units.symbol));
  // In pixels or on the globe the slider shows px or percent, which must not be replaced by a
  // length unit; the next sync to metres fetches the units afresh.
  if (viewMode() == MapViewMode::View2d && monitorSizeUnit_ == NetworkSymbologySizeUnit::Metres) {
    monitorSlider_->suffix = QLatin1Char(' ') + units.symbol;
    monitorSlider_->scale = units.unitsPerMeter;
    monitorSlider_->decimals = units.decimalPlaces;
    monitorSlider_->updateToolTip();
  }
}

QWidget* MapNavigationWidget::createLabelControls() {
  auto* controls = new QWidget(this);
  auto* grid = new QGridLayout(controls);
  grid->setContentsMargins(0, 0, 0, 0);
  labelsHeading_ = new QLabel(controls);
  grid->addWidget(labelsHeading_, 0, 0, 1, 2);
  nodeIdsBox_ = new QCheckBox(controls);
  linkIdsBox_ = new QCheckBox(controls);
  grid->addWidget(nodeIdsBox_, 1, 0);
  grid->addWidget(linkIdsBox_, 1, 1);
  if (monitor()) {
    nodeValuesBox_ = new QCheckBox(controls);
    linkValuesBox_ = new QCheckBox(controls);
    grid->addWidget(nodeValuesBox_, 2, 0);
    grid->addWidget(linkValuesBox_, 2, 1);
  }
  // Outside monitor mode the two value boxes are null at this point and are skipped.
  for (QCheckBox* box : {nodeIdsBox_, linkIdsBox_, nodeValuesBox_, linkValuesBox_}) {
    if (box != nullptr) {
      connect(box, &QCheckBox::toggled, this, &MapNavigationWidget::emitLabelSettings);
    }
  }
  refreshLabelTexts();
  return controls;
}

void MapNavigationWidget::refreshLabelTexts() {
  labelsHeading_->setText(QCoreApplication::translate("MapNavigationWidget", "Labels"));
  nodeIdsBox_->setText(QCoreApplication::translate("MapNavigationWidget", "Node IDs"));
  nodeIdsBox_->setToolTip(QCoreApplication::translate(
      "MapNavigationWidget",
      "Write the ID of every junction, tank, reservoir and demand point next to it (where "
      "there is room; zoom in for more)."));
  linkIdsBox_->setText(QCoreApplication::translate("MapNavigationWidget", "Link IDs"));
  linkIdsBox_->setToolTip(QCoreApplication::translate(
      "MapNavigationWidget",
      "Write the ID of every pipe, pump and valve at its middle (where there is room; zoom in for more)."));
  // Both value boxes are made together, so one test covers the pair.
  if (nodeValuesBox_ != nullptr) {
    nodeValuesBox_->setText(QCoreApplication::translate("MapNavigationWidget", "Node Values"));
    nodeValuesBox_->setToolTip(QCoreApplication::translate(
        "MapNavigationWidget", "Write the value of the node metric the map is coloured by (legend unit)."));
    linkValuesBox_->setText(QCoreApplication::translate("MapNavigationWidget", "Link Values"));
    linkValuesBox_->setToolTip(QCoreApplication::translate(
        "MapNavigationWidget", "Write the value of the link metric the map is coloured by (legend unit)."));
  }
}

void MapNavigationWidget::emitLabelSettings() {
  emit signalLabelSettingsChanged(labelSettings());
}

// Sets the texts again from their source strings for the new language. The icon size label has to
// repeat the choice made in the sync: no percent sign for monitor mode on the flat map, a percent
// sign otherwise.
void MapNavigationWidget::refreshLocalizedText() {
  opacityLabel_->setText(QCoreApplication::translate("MapNavigationWidget", "Opacity"));
  refreshLabelTexts();
  const MapViewMode view = viewMode();
  iconSizeLabel_->setText(monitor() && view == MapViewMode::View2d
                              ? QCoreApplication::translate("MapNavigationWidget", "Icon Size")
                              : QCoreApplication::translate("MapNavigationWidget", "Icon Size [%]"));
  if (monitor()) {
    unitCombo_->setToolTip(QCoreApplication::translate(
        "MapNavigationWidget",
        "Meters keep a true world-space icon size. Pixels keep a compact visual size while "
        "preserving 3D perspective."));
    refreshIconSizeUnitPresentation();
    // This slider shows its description as given and does not translate it, so the newly
    // translated text has to be handed over before the tool tip is rebuilt.
    monitorSlider_->description = monitorSliderDescription(view);
    monitorSlider_->updateToolTip();
  } else {
    iconSizeSlider_->setToolTip(
        QCoreApplication::translate("MapNavigationWidget", "Scales entity icons and 3D entity models."));
  }
  // Rebuilt rather than only re-tipped, so that the inherited providers' tool tips follow too.
  refreshProviderChoices();
}

void MapNavigationWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Not during construction: the labels heading is made last.
  if (event->type() == QEvent::LanguageChange && labelsHeading_ != nullptr) {
    refreshLocalizedText();
  }
}

}  // namespace velto::map
