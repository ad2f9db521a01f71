#pragma once

// The step between the Projects page's command to open a branch for editing and the editor: it
// makes sure the user's private draft of the branch exists in the personal database, belongs to
// the branch, sits on its HEAD (or is knowingly opened on an older one) and holds exactly one
// network that loads and verifies. With at most one draft of the branch it works hidden and
// accepts or rejects itself; with two or more it shows a chooser. Everything runs on the GUI
// thread; destroying the dialog drops its client and with it every pending completion.

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects_client/personal_repository_storage.h>
#include <velto/model/network_hydraulic.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMessageBox;
class QPushButton;

namespace velto::app {

// The dialog's single Close button, which keeps its text in the current language.
class WorkingCopyCloseButtonBox : public QDialogButtonBox {
public:
  explicit WorkingCopyCloseButtonBox(QWidget* parent = nullptr);
  void refreshText();

protected:
  void changeEvent(QEvent* event) override;
};

class PersonalWorkingCopyDialog : public QDialog {
  Q_OBJECT

public:
  using ProgressCallback = std::function<void(const QString& text, bool failure)>;

  PersonalWorkingCopyDialog(const QString& projectId, const QString& branchId, const QString& branchName,
                            const QString& selectedHead, const QString& projectRepositoryId,
                            const QString& sourceEndpoint, const QString& projectName, QWidget* parent,
                            ProgressCallback progressCallback);

  void start();

  // Results, valid once the dialog finished Accepted.
  const std::optional<model::NetworkHydraulic>& selectedPreviewNetwork() const { return loadedNetwork; }
  QString selectedPreviewDraftId() const { return previewDraftId; }
  // The draft record the network was read with, at the same generation.
  const std::optional<PersonalWorkingCopyInfo>& selectedDraft() const { return loadedDraft; }
  QString selectedPreviewGeneration() const { return previewGeneration; }
  QString selectedEditNetworkId() const { return editNetworkId; }
  bool selectedEditRequested() const { return editRequested; }
  QString targetRepositoryId() const { return target.profile.repositoryId; }

  // Every request goes through this client; its owner may give it the source database's reads.
  PersonalWorkingCopyClient& workingCopyClient() { return *client; }

  // The older-HEAD confirmation, once it is open and before it is answered; tests answer it here.
  std::function<void(QMessageBox& box)> confirmationOpened;

  // Used by the request sequences.
  void setBusy(bool flag);
  void setOperationStatus(const QString& text);
  void setOperationStatusKey(const char* key, const QString& argument = QString());
  void refreshOperationStatus();
  void reportFailure(const QString& text);
  void refreshDraftDetailsText();
  void refreshStaticText();
  int queuedLocalEdits(const QString& draftId) const;

  // Request sequences: the draft's road to a verified network.
  void refresh();
  void checkoutBranch();
  void createDraft(const QString& baseRevision);
  void verifyDirectDraft(const QString& draftId);
  void inspectDraft();
  void showDraft(const PersonalWorkingCopyInfo& draft);
  void initializeNetwork();
  void viewDraftNetwork();
  void editDraftNetwork();

protected:
  void changeEvent(QEvent* event) override;

private:
  void buildWidgets();
  void forgetLoaded();
  bool networkCurrent() const;
  bool draftStillLoaded(const PersonalWorkingCopyInfo& draft) const;
  void rebuildRowText(QListWidgetItem* item) const;
  void showChooser();
  void checkHead(const PersonalWorkingCopyInfo& draft, const QString& head);
  // Reports a failure that ends the opening; a branch this opening checked out is removed first.
  void failAfterCheckout(const QString& text);
  void replaceStaleDraft(const PersonalWorkingCopyInfo& draft, const QString& head);
  void discovered(const PersonalWorkingCopyInfo& draft, const QJsonObject& summary, const QString& error);
  void loaded(const PersonalWorkingCopyInfo& draft, const model::NetworkHydraulic& network,
              const QString& generation, const QString& error);
  void initializeUnderLease(const PersonalWorkingCopyInfo& draft, const QString& networkId,
                            const QString& name, const PersonalWorkingCopyLease& lease);
  void confirmOlderDraft();

  // Inputs, unchanged for the dialog's life.
  const QString projectId;
  const QString branchId;
  const QString branchName;
  const QString selectedHead;
  const QString projectRepositoryId;
  const QString sourceEndpoint;
  const QString projectName;
  const ProgressCallback progressCallback;

  PersonalRepositoryTarget target;
  PersonalWorkingCopyClient* client = nullptr;
  std::optional<PersonalWorkingCopyInfo> loadedDraft;
  std::optional<model::NetworkHydraulic> loadedNetwork;
  QString loadedNetworkDraftId;
  QString loadedNetworkGeneration;
  QString previewDraftId;
  QString previewGeneration;
  QString editNetworkId;
  bool editRequested = false;
  bool chooserMode = false;
  bool busy = false;
  bool sourceUpdateTried = false;
  // The branch was not in the personal database before this opening checked it out, and no
  // draft of it has been made yet.
  bool checkoutMadeHere = false;
  bool staleDraft = false;
  QString staleWarning;
  const char* statusKey = nullptr;
  QString statusArgument;
  bool constructed = false;

  QLabel* headerLabel = nullptr;
  QLabel* statusLabel = nullptr;
  QListWidget* draftList = nullptr;
  QLabel* detailsLabel = nullptr;
  QLabel* introLabel = nullptr;
  QPushButton* refreshButton = nullptr;
  QPushButton* reopenButton = nullptr;
  QPushButton* viewButton = nullptr;
  QPushButton* editButton = nullptr;
  WorkingCopyCloseButtonBox* closeButtonBox = nullptr;
};

}  // namespace velto::app
