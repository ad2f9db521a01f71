#pragma once

// The map section at the top of both map side panels: the imagery provider (a combo over the
// providers the map model's GUI provider directory offers, and four shortcuts for the built-in
// ones), the background opacity, the entity icon size (percent in the editor; metres or pixels in
// the monitor's 2D view; percent on the globe) and the label switches. The provider goes to the
// map model directly; every other choice leaves as a signal, which the owning container applies to
// the map surface. GUI thread only.

#include <velto/app/network_symbology_settings.h>
#include <velto/map/map_label_settings.h>
#include <velto/map/map_model.h>

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QKeyEvent;
class QKeySequence;
class QLabel;
class QShortcut;
class QSlider;

namespace velto::map_server {
class GuiAvailableMapProviderDirectory;
}

namespace velto::map {

class MapSymbologySlider;
class MapWidget;

class MapNavigationWidget : public QWidget {
  Q_OBJECT

public:
  enum class CanvasMode : int { Editor = 0, Monitor = 1 };

  // `focusTarget` receives the keyboard focus after a provider change from the panel; null
  // means the map. The map is not owned.
  MapNavigationWidget(MapWidget* map, CanvasMode mode, QWidget* focusTarget, QWidget* parent = nullptr);

  CanvasMode canvasMode() const { return mode_; }
  // The boxes' states; a box the mode does not offer counts as unchecked.
  MapLabelSettings labelSettings() const;
  // A change moves the opacity to 50 with a network and to 0 without (emitted by the slider).
  void setNetworkPresent(bool present);
  // Rebuilds the provider choices; the provider itself is not used.
  void mapProviderChange(MapProvider provider);
  // Switches the map to a built-in provider, then hands the focus to the focus target on the
  // next event loop turn.
  void activateMapProvider(MapProvider provider);
  // Runs the enabled provider shortcut whose keys are exactly `sequence`; false when the panel is
  // disabled or none matches.
  bool triggerProviderShortcut(const QKeySequence& sequence);
  // For a key press that reached the map rather than the panel: the provider shortcuts of the
  // panels at or below `root` first, then a click on the first enabled button below it, visible
  // with respect to it, whose shortcut is exactly the key press. False for a null root or event
  // and for an automatic repeat.
  static bool triggerButtonShortcut(QWidget* root, const QKeyEvent* event);

  // The enabled providers of the directory in its order, the model's current one selected (none
  // when the directory does not offer it); never writes the provider back to the model.
  void refreshProviderChoices();
  // Re-reads the four provider shortcuts' keys and rebuilds the provider tool tips.
  void refreshShortcutPresentation();

  // Reconfigures the icon size slider for the view mode (its own signals blocked) and emits the
  // resulting size.
  void syncIconSizeSliderForViewMode(MapViewMode view);
  // Monitor: shows world-space icon sizes in the current display length unit.
  void refreshIconSizeUnitPresentation();
  void refreshLocalizedText();

  QComboBox* providerCombo() const { return providerCombo_; }
  // The shortcut of built-in provider 1 to 4.
  QShortcut* providerShortcut(int provider) const { return providerShortcuts_.at(std::size_t(provider - 1)); }
  QSlider* opacitySlider() const { return opacitySlider_; }
  QSlider* iconSizeSlider() const { return iconSizeSlider_; }
  QComboBox* unitCombo() const { return unitCombo_; }
  QLabel* iconSizeLabel() const { return iconSizeLabel_; }

signals:
  void signalSlideOpacityChanged(int opacity);
  // Percent: the editor's sizes and both modes' globe size.
  void signalIconSizeChanged(int percent);
  void signalMonitorIconSizeUnitChanged(velto::app::NetworkSymbologySizeUnit unit);
  // Pixels, or whole metres.
  void signalMonitorIconSizeChanged(velto::app::NetworkSymbologySizeUnit unit, double size);
  void signalLabelSettingsChanged(const velto::map::MapLabelSettings& settings);

protected:
  void changeEvent(QEvent* event) override;

private:
  MapViewMode viewMode() const;
  void createProviderRow();
  void showProviderContextMenu(const QPoint& position);
  void handFocusToTarget();
  bool monitor() const { return mode_ == CanvasMode::Monitor; }
  void onIconSizeSliderChanged(int value);
  void onUnitComboChanged(int index);
  void configureMonitorSlider(int defaultValue, const QString& description, const QString& suffix,
                              double scale, int decimals, int minimum, int maximum, int value);
  QString monitorSliderDescription(MapViewMode view) const;
  QWidget* createLabelControls();
  void refreshLabelTexts();
  void emitLabelSettings();

  CanvasMode mode_;
  QGridLayout* layout_;
  MapWidget* map_;
  QWidget* focusTarget_;
  // The GUI directory the map model offers providers from; null when the model has another.
  const map_server::GuiAvailableMapProviderDirectory* directory_ = nullptr;
  QComboBox* providerCombo_ = nullptr;
  std::array<QShortcut*, 4> providerShortcuts_{};
  QLabel* opacityLabel_ = nullptr;
  QLabel* labelsHeading_ = nullptr;
  QCheckBox* nodeIdsBox_ = nullptr;
  QCheckBox* linkIdsBox_ = nullptr;
  QCheckBox* nodeValuesBox_ = nullptr;
  QCheckBox* linkValuesBox_ = nullptr;
  QSlider* iconSizeSlider_ = nullptr;
  MapSymbologySlider* monitorSlider_ = nullptr;  // the icon size slider in monitor mode
  QLabel* iconSizeLabel_ = nullptr;
  QSlider* opacitySlider_ = nullptr;
  bool networkPresent_ = false;
  QComboBox* unitCombo_ = nullptr;
  int iconSize2d_ = 100;
  int iconSizeGlobe_ = 100;
  app::NetworkSymbologySizeUnit monitorSizeUnit_ = app::NetworkSymbologySizeUnit::Pixels;
  int monitorPixelSize_ = 20;
  double monitorMetreSize_ = 150.0;
};

}  // namespace velto::map
