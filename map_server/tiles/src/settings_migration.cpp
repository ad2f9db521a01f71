// Carrying the cascade and provider list that older versions kept among the GUI preferences over
// into the map server's own records. Only missing records are written; the GUI preferences are
// only read. The presence of a record is what ends the migration for it.

#include <velto/config/config_root.h>
#include <velto/config/owner_id.h>
#include <velto/map_server/settings_repository.h>

#include <QDir>
#include <QJsonDocument>
#include <QStandardPaths>

#include <optional>

#include "settings_records.h"

namespace velto::map_server::settings_detail {

namespace {

bool failMigration(QString* error, const QString& message) {
  if (error != nullptr) {
    *error = message;
  }
  return false;
}

// The stored legacy envelopes of the GUI store's "preferences" collection, or false with the message.
bool readGuiPreferenceSnapshot(config::ObjectSnapshot* snapshot, QString* error) {
  const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // A relative location would make the store that gets opened depend on the process's working
  // directory.
  if (location.isEmpty() || QDir::isRelativePath(location)) {
    return failMigration(error, QStringLiteral("No GUI configuration location for MAP migration"));
  }
  auto owner = config::OwnerId::parse("gui");
  if (!owner) {
    return failMigration(error, storeMessage(owner.error()));
  }
  const QString namespaceRoot = QDir::cleanPath(location) + QStringLiteral("/velto");
  auto root = config::ConfigRoot::fromNamespaceRoot(std::move(owner).value(),
                                                    std::filesystem::path(namespaceRoot.toStdString()));
  if (!root) {
    return failMigration(error, storeMessage(root.error()));
  }
  auto store = config::OwnerStore::open(
      *root, config::OpenOptions{config::AccessMode::ReadWrite, std::chrono::milliseconds(5000)});
  if (!store) {
    return failMigration(error, storeMessage(store.error()));
  }
  auto collection = store->collection("preferences");
  if (!collection) {
    return failMigration(error, storeMessage(collection.error()));
  }
  auto read = collection->readAll();
  if (!read) {
    return failMigration(error, storeMessage(read.error()));
  }
  *snapshot = std::move(read).value();
  return true;
}

}  // namespace

// The revisions from the two reads show what is missing, since an empty one means no record. A
// part that has neither a record nor legacy data is left unwritten and still counts as success, so
// the next call looks for it again.
bool migrateLegacyGuiPreferences(const SettingsRepository& repository, const config::OwnerStore& store,
                                 QString* error) {
  MapCascadeConfig storedCascade;
  QList<MapProvider> storedProviders;
  QString cascadeRevision;
  QString providersRevision;
  if (!repository.readCascade(&storedCascade, &cascadeRevision, error) ||
      !repository.readProviders(&storedProviders, &providersRevision, error)) {
    return false;
  }
  const bool cascadeMissing = cascadeRevision.isEmpty();
  const bool providersMissing = providersRevision.isEmpty();
  // Returns before the GUI store is opened, so once both records exist, a damaged or absent GUI
  // store can no longer cause a failure here.
  if (!cascadeMissing && !providersMissing) {
    if (error != nullptr) {
      error->clear();
    }
    return true;
  }

  config::ObjectSnapshot snapshot;
  if (!readGuiPreferenceSnapshot(&snapshot, error)) {
    return false;
  }
  // An unreadable object may be one of the two being sought. Going on would treat it as absent and
  // report success without carrying the settings over.
  if (!snapshot.unreadable.empty()) {
    return failMigration(error, QStringLiteral("Damaged GUI preferences prevent MAP migration"));
  }
  std::optional<QJsonObject> legacyCascade;
  std::optional<QJsonObject> legacyProviders;
  for (const config::StoredObject& object : snapshot.objects) {
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(object.payload), &parseError);
    // Tested before the group is known, so a broken envelope of an unrelated group stops the
    // migration too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
      return failMigration(error, QStringLiteral("Invalid GUI preference envelope during MAP migration"));
    }
    const QJsonObject envelope = document.object();
    const QString group = envelope.value(QLatin1String("group")).toString();
    std::optional<QJsonObject>* slot = nullptr;
    if (group == QLatin1String("embedded_map_cascade")) {
      slot = &legacyCascade;
    } else if (group == QLatin1String("embedded_map_providers")) {
      slot = &legacyProviders;
    } else {
      continue;
    }
    const QJsonValue values = envelope.value(QLatin1String("values"));
    // Applied after the group filter, so other groups may use any version or shape of values.
    if (!isInteger(envelope.value(QLatin1String("preferences_version")), 1, 1) || !values.isObject()) {
      return failMigration(error, QStringLiteral("Invalid legacy MAP preference envelope"));
    }
    // Nothing here tells which of two records for one group is current, so neither is taken.
    if (slot->has_value()) {
      return failMigration(error, QStringLiteral("Duplicate legacy MAP configuration records"));
    }
    *slot = values.toObject();
  }

  // Everything is decoded before anything is written.
  std::optional<MapCascadeConfig> cascade;
  std::optional<QList<MapProvider>> providers;
  // Legacy data is decoded only where the record is missing. Bad cascade values therefore do not
  // hold up the providers once a cascade record exists.
  if (cascadeMissing && legacyCascade) {
    cascade.emplace();
    if (!decodeCascadeObject(*legacyCascade, &*cascade, error)) {
      return false;
    }
  }
  if (providersMissing && legacyProviders) {
    providers.emplace();
    if (!decodeProviderObject(*legacyProviders, &*providers, error)) {
      return false;
    }
  }
  // The two writes are separate. If saving the providers fails after this one succeeded, the
  // cascade record stays, and the next call finds its revision and carries over the providers
  // alone.
  if (cascade) {
    // Written at the empty revision: created, never replacing a record another process made.
    if (!validateCascadeSettings(*cascade, error) ||
        !writeCollection(store, cascadeCollection, encodeCascadeObject(*cascade), QString(), nullptr,
                         error)) {
      return false;
    }
  }
  // Also written at the empty revision. saveProviders normalises and checks the list once more, so
  // it gets the same treatment as a list saved in the ordinary way.
  if (providers && !repository.saveProviders(*providers, QString(), nullptr, error)) {
    return false;
  }
  if (error != nullptr) {
    error->clear();
  }
  return true;
}

}  // namespace velto::map_server::settings_detail
