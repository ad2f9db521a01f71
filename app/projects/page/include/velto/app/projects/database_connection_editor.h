#pragma once

// The editor of one database connection in the Projects page's inspector: the name of a new
// connection, the database's status, the personal flag, the connection type and either the remote
// settings (endpoint, authentication, WireGuard tunnel) or the local data directory. It holds no
// profile: the page fills the fields, shows and enables them by selection and reads them back.
// Its own logic is the layout, the texts in the current language and the WireGuard choice.

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace velto::app {

class GroupBoxCollapsible;

class DatabaseInspectorConnection : public QWidget {
  Q_OBJECT

public:
  // `localPathPlaceholder` is shown in the empty data directory field.
  explicit DatabaseInspectorConnection(const QString& localPathPlaceholder, QWidget* parent = nullptr);
  ~DatabaseInspectorConnection() override;
  DatabaseInspectorConnection(const DatabaseInspectorConnection&) = delete;
  DatabaseInspectorConnection& operator=(const DatabaseInspectorConnection&) = delete;

  // Refills the WireGuard choice from the stored profiles and selects `selectedId` ("Direct
  // connection" when empty). An id that no stored profile has stays selectable as a missing
  // profile rather than turning into a direct connection. Emits no change signal.
  void reloadWireGuardProfiles(const QString& selectedId);
  // The WireGuard profile id of the current choice; empty means a direct connection.
  QString wireguardProfileId() const;

  QLineEdit* nameEdit = nullptr;
  QWidget* optionsWidget = nullptr;
  QLabel* statusLabel = nullptr;
  QPushButton* refreshButton = nullptr;
  QCheckBox* personalCheck = nullptr;
  QComboBox* kindCombo = nullptr;
  QWidget* remoteWidget = nullptr;
  QString loadedProfileId;  // repository id of the profile the fields show; empty when none
  QComboBox* wireGuardCombo = nullptr;
  QPushButton* importWireGuardButton = nullptr;
  QPushButton* verifyButton = nullptr;
  QLineEdit* endpointEdit = nullptr;
  QComboBox* authCombo = nullptr;
  QWidget* localWidget = nullptr;
  QLineEdit* pathEdit = nullptr;
  QPushButton* browseButton = nullptr;
  QPushButton* deleteButton = nullptr;
  GroupBoxCollapsible* wireGuardGroup = nullptr;

protected:
  // Profiles imported or deleted elsewhere show up whenever the editor becomes visible.
  void showEvent(QShowEvent* event) override;

private:
  void retranslate();
  QWidget* buildKindRow();
  QWidget* buildRemoteOptions();
  QWidget* buildWireGuardGroup();
  QWidget* buildLocalOptions(const QString& localPathPlaceholder);
};

}  // namespace velto::app
