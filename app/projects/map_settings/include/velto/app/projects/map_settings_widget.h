#pragma once

// The "Map Settings" page of the settings window: one scrollable column of groups, each saving
// itself through a single-shot timer once the user pauses (there is no Save button). It holds
// the map's navigation sensitivities ("Map Controls") and its renderer settings ("Map
// Performance"), stored in the GUI preferences and applied through the cached GuiConfiguration.
// The provider, upstream route and embedded cascade groups, with their WireGuard choosers, are
// not part of this build.

#include <QByteArray>
#include <QWidget>

class QComboBox;
class QEvent;
class QLabel;
class QTimer;
class QVBoxLayout;

namespace velto::app {

class SliderNumberControl;

class MapSettingsWidget : public QWidget {
  Q_OBJECT

public:
  explicit MapSettingsWidget(QWidget* parent = nullptr);
  ~MapSettingsWidget() override;

  MapSettingsWidget(const MapSettingsWidget&) = delete;
  MapSettingsWidget& operator=(const MapSettingsWidget&) = delete;

  // The status display of the two groups: `source` is an untranslated text of the context
  // "MapSettingsWidget", kept on the label so that a language change re-translates it.
  void showNavigationStatus(const char* source, bool isError);
  void showPerformanceStatus(const char* source, bool isError);

  void scheduleNavigationSave();
  void schedulePerformanceSave();
  void saveNavigationSettingsNow();
  void savePerformanceSettingsNow();

  SliderNumberControl* scrollZoomSensitivity() const { return scrollZoomSensitivityControl; }
  SliderNumberControl* mouse3dPanSensitivity() const { return mouse3dPanSensitivityControl; }
  SliderNumberControl* orbit3dSensitivity() const { return orbit3dSensitivityControl; }
  SliderNumberControl* terrainDetailReduction() const { return terrainDetailReductionControl; }
  QComboBox* antialiasing() const { return antialiasingCombo; }
  QLabel* navigationStatus() const { return navigationStatusLabel; }
  QLabel* performanceStatus() const { return performanceStatusLabel; }
  QTimer* navigationTimer() const { return navigationSaveTimer; }
  QTimer* performanceTimer() const { return performanceSaveTimer; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void buildNavigationSection(QWidget* parent);
  void buildPerformanceSection(QWidget* parent);
  void showStatus(QLabel* label, const char* source, bool isError);
  void restoreNavigationDefaults();
  void restorePerformanceDefaults();

  SliderNumberControl* scrollZoomSensitivityControl = nullptr;
  SliderNumberControl* mouse3dPanSensitivityControl = nullptr;
  SliderNumberControl* orbit3dSensitivityControl = nullptr;
  QLabel* navigationStatusLabel = nullptr;
  QTimer* navigationSaveTimer = nullptr;
  SliderNumberControl* terrainDetailReductionControl = nullptr;
  QComboBox* antialiasingCombo = nullptr;
  QLabel* performanceStatusLabel = nullptr;
  QTimer* performanceSaveTimer = nullptr;
};

}  // namespace velto::app
