#include "velto/tunnel/wireguard_profile_storage.h"

#include <velto/config/gui_config_store.h>
#include <velto/tunnel/wireguard_profile_list.h>

#include <QCoreApplication>
#include <QSet>

namespace velto::network {

namespace {

void setWireGuardStorageError(QString* error, const QString& text) {
  if (error != nullptr) {
    *error = text;
  }
}

void setWireGuardStorageError(QString* error, const velto::config::Error& failure) {
  setWireGuardStorageError(error, QString::fromStdString(failure.message));
}

}  // namespace

bool readWireGuardProfileText(const QString& profileId, QByteArray* text, QString* error) {
  auto id = velto::config::ObjectId::parse(profileId.toStdString());
  if (!id) {
    setWireGuardStorageError(error, QCoreApplication::translate(
                                        "QObject", "No WireGuard profile is selected for this connection."));
    return false;
  }
  const velto::config::WireGuardProfiles* profiles = guiWireGuardProfiles(error);
  if (profiles == nullptr) {
    return false;
  }
  auto exported = profiles->exportText(*id);
  if (!exported) {
    if (exported.error().code == velto::config::ErrorCode::NotFound) {
      setWireGuardStorageError(
          error, QCoreApplication::translate("QObject", "The selected WireGuard profile no longer exists."));
    } else {
      setWireGuardStorageError(error, exported.error());
    }
    return false;
  }
  if (text != nullptr) {
    *text = QByteArray::fromStdString(*exported);
  }
  return true;
}

bool importWireGuardProfile(const QString& name, const QByteArray& configuration, QString* newId,
                            QString* error) {
  const velto::config::WireGuardProfiles* profiles = guiWireGuardProfiles(error);
  if (profiles == nullptr) {
    return false;
  }
  velto::config::OwnerStore* store = guiConfigStore(error);
  if (store == nullptr) {
    return false;
  }
  auto session = store->lock();
  if (!session) {
    setWireGuardStorageError(error, session.error());
    return false;
  }
  auto listing = profiles->list(*session);
  if (!listing) {
    setWireGuardStorageError(error, listing.error());
    return false;
  }
  QSet<QString> taken;
  for (const auto& summary : listing->profiles) {
    taken.insert(QString::fromStdString(summary.name).toCaseFolded());
  }
  QString base = name.trimmed();
  if (base.isEmpty()) {
    base = QCoreApplication::translate("QObject", "WireGuard profile");
  }
  QString candidate = base;
  for (int counter = 2; taken.contains(candidate.toCaseFolded()); ++counter) {
    candidate = QStringLiteral("%1 (%2)").arg(base, QString::number(counter));
  }
  velto::config::WireGuardProfileInput input;
  input.name = candidate.toStdString();
  input.configuration = configuration.toStdString();
  auto stored = profiles->importText(*session, input);
  if (!stored) {
    setWireGuardStorageError(error, stored.error());
    return false;
  }
  if (newId != nullptr) {
    *newId = QString::fromStdString(stored->id.text());
  }
  return true;
}

}  // namespace velto::network
