#pragma once

// The "Map Settings" page of the settings window: one scrollable column of groups, each saving
// itself through a single-shot timer once the user pauses (there is no Save button). It holds
// the map's navigation sensitivities ("Map Controls") and its renderer settings ("Map
// Performance"), stored in the GUI preferences and applied through the cached GuiConfiguration.
// Below them, "2D Map Providers" edits the in-process map server's local providers through the
// GUI's provider catalogue (saved 650 ms after the last edit, one whole list per save) with each
// row's personal fallback. Last, "Embedded MAP cascading" edits the in-process map server's
// upstream map servers (stored 500 ms after the last edit, or at once when the page is hidden,
// then applied to the running server). Between them, "MAP provider acquisition and upstreams"
// switches inherited providers on or off and sets each provider's acquisition and upstream order
// through the page's own client of the loopback catalogue API. Beside the cascade's upstreams, a
// WireGuard profile is imported from its file or the settings window is asked to show its
// WireGuard VPN page.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QEvent;
class QHBoxLayout;
class QHideEvent;
class QShowEvent;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QVBoxLayout;

namespace velto::map {
class MapProviderCatalog;
}

namespace velto::map_server {
class MapInheritedProviderClient;
}

namespace velto::app {

class SliderNumberControl;

class MapSettingsWidget : public QWidget {
  Q_OBJECT

public:
  // Over the GUI's process-wide provider catalogue.
  explicit MapSettingsWidget(QWidget* parent = nullptr);
  // reloadCascade applies a stored cascade to the running map server (empty: the process's map
  // settings holder); it returns false with the reason.
  MapSettingsWidget(map::MapProviderCatalog& catalog, QWidget* parent,
                    std::function<bool(QString* error)> reloadCascade = {});
  // Stores a cascade edit still waiting for its pause.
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
  // Shows that a store is coming and restarts the cascade timer.
  void scheduleEmbeddedCascadeSave();
  // Stores the cascade at the revision last read or written and applies it.
  void saveEmbeddedCascadeSettings();
  // Refills every row's connection choice, keeping its selection.
  void reloadCascadeUpstreamProfiles();
  // Fills one connection choice: direct, the stored WireGuard profiles, and a missing one.
  void fillWireGuardConnectionCombo(QComboBox* combo, const QString& selectedProfileId);
  // A row of "Import WireGuard profile…" (onImported gets the new profile's id after a successful
  // import) and "Manage WireGuard profiles…" (emits manageWireGuardProfilesRequested), not yet
  // installed anywhere.
  QHBoxLayout* wireGuardProfileButtons(QWidget* parent, std::function<void(const QString&)> onImported);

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
  map_server::MapInheritedProviderClient* inheritedProviders() const { return inheritedProviderClient; }
  QTableWidget* inheritedProviderTable() const { return inheritedProviderTableWidget; }
  QLabel* inheritedProviderStatus() const { return inheritedProviderStatusLabel; }
  QTableWidget* providerRouteTable() const { return providerRouteTableWidget; }
  // Runs the modal routing dialog of one provider.
  void editProviderUpstreamRoute(const QString& providerId);
  QTableWidget* cascadeTable() const { return cascadeUpstreamTable; }
  QCheckBox* allowDirectFetch() const { return allowDirectFetchCheck; }
  QCheckBox* poorInternetMode() const { return poorInternetModeCheck; }
  QSpinBox* jpegQuality() const { return jpegQualitySpin; }
  QLabel* cascadeStatus() const { return cascadeStatusLabel; }
  QTimer* cascadeTimer() const { return cascadeSaveTimer; }
  QPushButton* addUpstreamButton() const { return addUpstreamPush; }
  QPushButton* confirmUpstreamButton() const { return confirmUpstreamPush; }
  QPushButton* removeUpstreamButton() const { return removeUpstreamPush; }
  QPushButton* moveUpstreamUpButton() const { return moveUpstreamUpPush; }
  QPushButton* moveUpstreamDownButton() const { return moveUpstreamDownPush; }
  QPushButton* importWireGuardButton() const { return importWireGuardPush; }
  QPushButton* manageWireGuardButton() const { return manageWireGuardPush; }

signals:
  // The user asked to manage the WireGuard profiles (the settings window's WireGuard VPN page).
  void manageWireGuardProfilesRequested();

protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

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
  void buildInheritedProviderGroup(QWidget* parent);
  void refreshInheritedProviderTable();
  void inheritedProviderChanged(QTableWidgetItem* item);
  bool canEditInheritedProviders() const;
  void buildEmbeddedCascadeSection(QWidget* parent);
  // An unconfirmed row is shown but left out of the stored record until "Confirm upstream".
  void appendCascadeUpstream(const QString& name, const QString& url, const QString& apiKey,
                             const QString& profileId, bool confirmed = true);
  void addCascadeUpstream();
  void confirmCascadeUpstream();
  bool cascadeUpstreamConfirmed(int row) const;
  void cascadeRowEdited(int row);
  void refreshConfirmUpstreamButton();
  void removeCascadeUpstream();
  void moveCascadeUpstream(int delta);
  QString cascadeUpstreamProfile(int row) const;
  void setCascadeStatus(const char* source);
  void setComposedCascadeStatus(const QString& text);
  void flushCascadeSave();
  void cascadeProfileImported(const QString& profileId);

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
  std::function<bool(QString* error)> reloadCascade;
  map_server::MapInheritedProviderClient* inheritedProviderClient = nullptr;
  QTableWidget* inheritedProviderTableWidget = nullptr;
  QLabel* inheritedProviderStatusLabel = nullptr;
  QTableWidget* providerRouteTableWidget = nullptr;
  QTableWidget* cascadeUpstreamTable = nullptr;
  QCheckBox* allowDirectFetchCheck = nullptr;
  QCheckBox* poorInternetModeCheck = nullptr;
  QSpinBox* jpegQualitySpin = nullptr;
  QLabel* cascadeStatusLabel = nullptr;
  QTimer* cascadeSaveTimer = nullptr;
  QPushButton* addUpstreamPush = nullptr;
  QPushButton* confirmUpstreamPush = nullptr;
  QPushButton* removeUpstreamPush = nullptr;
  QPushButton* moveUpstreamUpPush = nullptr;
  QPushButton* moveUpstreamDownPush = nullptr;
  QPushButton* importWireGuardPush = nullptr;
  QPushButton* manageWireGuardPush = nullptr;
  QString cascadeRevision;
};

}  // namespace velto::app
