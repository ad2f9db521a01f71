#pragma once

// The "WireGuard VPN" page of the settings: the stored WireGuard profiles on the left; on the right
// the selected profile's tunnel status, telemetry and users, and its configuration in an editor
// that keeps the private key masked. Profiles are edited on the page and stored only by Save.
// GUI thread only.

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QVBoxLayout;
class QGroupBox;

namespace velto::app {

class WireGuardSyntaxHighlighter;

class WireGuardVpnSettingsWidget : public QWidget {
  Q_OBJECT

public:
  struct Profile {
    QString id;
    QString revision;
    QString name;
    QString description;
    QString configuration;
    bool draft = false;
  };

  struct ServiceReference {
    QString serviceId;
    QString name;
    QString type;
    QString endpoint;
  };

  explicit WireGuardVpnSettingsWidget(QWidget* parent = nullptr);
  ~WireGuardVpnSettingsWidget() override;

  // Data and selection.
  void refreshFromStorage();
  void loadSelection();
  bool leaveCurrentProfile();
  void onSelectionChanged();
  const Profile* findProfile(const QString& id) const;
  Profile* findProfile(const QString& id);
  QStringList profileIds() const;
  QString profileIdForName(const QString& name) const;
  QString profileConfig(const QString& id) const;
  QString selectedProfileId() const { return selectedId_; }
  void reportStorageError(const QString& title, const QString& text);

  // Commands.
  void createProfile(const QString& name, const QString& configuration);
  void importProfile();
  void importProfileFromPath(const QString& path);
  void saveProfile();
  void revertProfile();
  void deleteProfile();
  void removeDamagedProfiles();
  bool hasChanges() const;
  QString currentConfiguration() const;

  // Status and telemetry.
  void refreshStatus();
  void refreshTelemetry(bool running);
  void refreshUsage();
  void refreshProfileList();
  void refreshControls();
  void showProfileStatus(const QString& profileId);
  QString durationText(qint64 seconds) const;
  static QString dataSizeText(quint64 bytes, const QLocale& locale);
  QString rateText(double bytesPerSecond) const;

  // The configuration editor.
  void showConfiguration(const QString& text);
  void setPrivateKeyVisible(bool visible);
  void refreshPrivateKeyControls();
  QString configurationValidation(const QString& text, QString* warnings = nullptr) const;
  void retranslate();
  static bool privateKeyValueSpan(const QString& line, qint64& start, qint64& end);
  static const QString& privateKeyMask();

  // The wall clock of the telemetry, in Unix milliseconds; tests give a clock of their own.
  std::function<qint64()> wallClockMs;

signals:
  void serviceActivated(const QString& service_id);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  struct TelemetrySample {
    QString profileId;
    qint64 startedUnixMs = 0;
    qint64 sampleMs = 0;
    quint64 rxBytes = 0;
    quint64 txBytes = 0;
    double rxRate = 0;
    double txRate = 0;
    bool valid = false;
    bool rateValid = false;
  };

  void buildPage();
  void buildPageHeader(QVBoxLayout* page);
  QWidget* buildProfileList(QSplitter* splitter);
  QGroupBox* buildTunnelSection(QWidget* statusPage);
  QGroupBox* buildUsageSection(QWidget* statusPage);
  QWidget* buildConfigurationPage();
  void connectPage();
  QString stateWord(int state) const;
  QLabel* valueLabel(const char* objectName) const;

  QList<Profile> profiles_;
  QHash<QString, QList<ServiceReference>> usage_;
  QString selectedId_;
  int unreadableCount_ = 0;
  bool rebuildingList_ = false;
  bool loading_ = false;
  bool privateKeyShown_ = false;
  QStringList hiddenPrivateKeys_;
  TelemetrySample sample_;
  QElapsedTimer clock_;
  QTimer* refreshTimer_ = nullptr;

  QLabel* title_ = nullptr;
  QLabel* introduction_ = nullptr;
  QLabel* storageNotice_ = nullptr;
  QLabel* damagedNotice_ = nullptr;
  QPushButton* removeDamaged_ = nullptr;
  QPushButton* newButton_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* emptySelection_ = nullptr;
  QTabWidget* details_ = nullptr;
  QGroupBox* tunnelSection_ = nullptr;
  QGroupBox* usageSection_ = nullptr;
  QLabel* statusInfo_ = nullptr;
  QLabel* telemetryNotice_ = nullptr;
  QPushButton* tunnelToggle_ = nullptr;
  QLabel* errorLine_ = nullptr;
  QLabel* usageLine_ = nullptr;
  QTreeWidget* usedBy_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QPlainTextEdit* descriptionEdit_ = nullptr;
  QPushButton* showPrivateKey_ = nullptr;
  QLabel* editorCaption_ = nullptr;
  QPlainTextEdit* editor_ = nullptr;
  WireGuardSyntaxHighlighter* highlighter_ = nullptr;
  QLabel* validation_ = nullptr;
  QPushButton* revertButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
};

}  // namespace velto::app
