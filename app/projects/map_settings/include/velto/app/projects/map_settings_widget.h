#pragma once

// The "Map Settings" page of the settings window: one scrollable column of groups, each saving
// itself through a single-shot timer once the user pauses (there is no Save button). It holds
// the map's navigation sensitivities ("Map Controls") and its renderer settings ("Map
// Performance"), stored in the GUI preferences and applied through the cached GuiConfiguration.
// Below them, "2D Map Providers" edits the in-process map server's local providers through the
// GUI's provider catalogue (saved 650 ms after the last edit, one whole list per save) with each
// row's personal fallback. The inherited-provider, upstream route and embedded cascade groups,
// with their WireGuard choosers, are not part of this build.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWidget>

class QComboBox;
class QEvent;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QVBoxLayout;

namespace velto::map {
class MapProviderCatalog;
}

namespace velto::app {

class SliderNumberControl;

class MapSettingsWidget : public QWidget {
  Q_OBJECT

public:
  // Over the GUI's process-wide provider catalogue.
  explicit MapSettingsWidget(QWidget* parent = nullptr);
  MapSettingsWidget(map::MapProviderCatalog& catalog, QWidget* parent);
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
  // Marks the provider table edited and restarts the provider timer (not while the page fills it).
  void scheduleProviderSave();
  // Checks the table and sends the whole list when edits are pending and no save is outstanding.
  void saveProviderEdits();

  SliderNumberControl* scrollZoomSensitivity() const { return scrollZoomSensitivityControl; }
  SliderNumberControl* mouse3dPanSensitivity() const { return mouse3dPanSensitivityControl; }
  SliderNumberControl* orbit3dSensitivity() const { return orbit3dSensitivityControl; }
  SliderNumberControl* terrainDetailReduction() const { return terrainDetailReductionControl; }
  QComboBox* antialiasing() const { return antialiasingCombo; }
  QLabel* navigationStatus() const { return navigationStatusLabel; }
  QLabel* performanceStatus() const { return performanceStatusLabel; }
  QTimer* navigationTimer() const { return navigationSaveTimer; }
  QTimer* performanceTimer() const { return performanceSaveTimer; }
  QTableWidget* providerTable() const { return providerTableWidget; }
  QLabel* providerStatus() const { return providerStatusLabel; }
  QTimer* providerTimer() const { return providerSaveTimer; }
  QPushButton* addProviderButton() const { return addProviderPush; }
  QPushButton* removeProviderButton() const { return removeProviderPush; }
  QPushButton* reloadProvidersButton() const { return reloadProvidersPush; }
  // Fallback choices the catalogue has not accepted yet, by provider id.
  const QHash<QString, QString>& pendingFallbacks() const { return pendingFallbackChanges; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void buildNavigationSection(QWidget* parent);
  void buildPerformanceSection(QWidget* parent);
  void showStatus(QLabel* label, const char* source, bool isError);
  void restoreNavigationDefaults();
  void restorePerformanceDefaults();
  void buildServerSection(QWidget* parent);
  void addProviderRow(const QString& id, const QString& name, const QString& url, int minimumZoom,
                      int maximumZoom, bool enabled, const QString& fallbackId);
  void refreshProviderTable();
  void refreshFallbackChoices();
  void rememberFallbackChange(int row);
  void setProviderStatus(const char* source);
  void providerTableChanged();
  void addProvider();
  void removeSelectedProvider();
  void reloadProviders();
  void providerCatalogChanged();
  void providerCatalogFailed(const QString& message);
  void setProviderEditing(bool enabled);
  void retranslateProviderRows();

  SliderNumberControl* scrollZoomSensitivityControl = nullptr;
  SliderNumberControl* mouse3dPanSensitivityControl = nullptr;
  SliderNumberControl* orbit3dSensitivityControl = nullptr;
  QLabel* navigationStatusLabel = nullptr;
  QTimer* navigationSaveTimer = nullptr;
  SliderNumberControl* terrainDetailReductionControl = nullptr;
  QComboBox* antialiasingCombo = nullptr;
  QLabel* performanceStatusLabel = nullptr;
  QTimer* performanceSaveTimer = nullptr;
  map::MapProviderCatalog& catalog;
  QTableWidget* providerTableWidget = nullptr;
  QLabel* providerStatusLabel = nullptr;
  QTimer* providerSaveTimer = nullptr;
  QPushButton* addProviderPush = nullptr;
  QPushButton* removeProviderPush = nullptr;
  QPushButton* reloadProvidersPush = nullptr;
  QHash<QString, QString> pendingFallbackChanges;
  bool populatingProviderTables = false;
  bool providerEditsPending = false;
  bool providerSaveInFlight = false;
};

}  // namespace velto::app
