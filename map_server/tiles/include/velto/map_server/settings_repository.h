#pragma once

// The in-process map server's settings: five records (local providers, cascade, per-provider
// upstream routes, acquisition modes and switched-off inherited providers), each the single object
// of its own collection of the configuration store's owner "standalone-map". Every save names the
// revision it replaces, so a save based on an outdated read is refused rather than overwriting a
// newer record. The repository keeps no cache: every read goes to the store.

#include <velto/map_server/map_provider.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace velto::map_server {

// Checks a cascade against the rules every stored or loaded cascade passes; the first broken rule
// decides the message. Clears *error on success.
bool validateCascadeSettings(const MapCascadeConfig& config, QString* error = nullptr);

// The compact provider list {"providers":[...]} exchanged with the catalogue's clients and
// upstreams.
QByteArray encodeProviderCatalog(const QList<MapProvider>& providers);

// Reads and validates a provider list. fallback supplies "allow_lossy_transfer" for entries that
// omit it (by exact id); it is never merged into the result. *out is replaced only when the whole
// list is valid.
bool decodeProviderCatalog(const QByteArray& json, const QList<MapProvider>& fallback,
                           QList<MapProvider>* out, QString* error = nullptr);

class SettingsRepository {
public:
  struct Impl;

  explicit SettingsRepository(std::unique_ptr<Impl> impl);
  ~SettingsRepository();
  SettingsRepository(const SettingsRepository&) = delete;
  SettingsRepository& operator=(const SettingsRepository&) = delete;

  // The owner "standalone-map" of the current user, with the older GUI preferences carried over
  // into records still missing; null when either step fails.
  static std::unique_ptr<SettingsRepository> openStandaloneForCurrentUser(QString* error = nullptr);
  // The named owner in the current user's configuration root, without migration.
  static std::unique_ptr<SettingsRepository> openForCurrentUser(const QString& owner,
                                                                QString* error = nullptr);
  // The named owner whose own folder is ownerFolder (absolute), without migration.
  static std::unique_ptr<SettingsRepository> openAtOwnerRoot(const QString& owner, const QString& ownerFolder,
                                                             QString* error = nullptr);

  bool readProviders(QList<MapProvider>* destination, QString* revision = nullptr,
                     QString* error = nullptr) const;
  bool saveProviders(const QList<MapProvider>& providers, const QString& expectedRevision,
                     QString* newRevision = nullptr, QString* error = nullptr) const;

  bool readCascade(MapCascadeConfig* destination, QString* revision = nullptr,
                   QString* error = nullptr) const;
  bool saveCascade(const MapCascadeConfig& config, const QString& expectedRevision,
                   QString* newRevision = nullptr, QString* error = nullptr) const;

  bool readProviderUpstreamRoutes(QHash<QString, QStringList>* destination, QString* revision = nullptr,
                                  QString* error = nullptr) const;
  bool saveProviderUpstreamRoutes(const QHash<QString, QStringList>& routes, const QString& expectedRevision,
                                  QString* newRevision = nullptr, QString* error = nullptr) const;

  bool readProviderAcquisitionModes(QHash<QString, MapProviderAcquisitionMode>* destination,
                                    QString* revision = nullptr, QString* error = nullptr) const;
  bool saveProviderAcquisitionModes(const QHash<QString, MapProviderAcquisitionMode>& modes,
                                    const QString& expectedRevision, QString* newRevision = nullptr,
                                    QString* error = nullptr) const;

  bool readDisabledInheritedProviders(QSet<QString>* destination, QString* revision = nullptr,
                                      QString* error = nullptr) const;
  bool saveDisabledInheritedProviders(const QSet<QString>& ids, const QString& expectedRevision,
                                      QString* newRevision = nullptr, QString* error = nullptr) const;

  // Writes the cascade and provider list kept among older GUI preferences into whichever of the
  // two records is not stored yet. True when both are in place or there is nothing to carry over.
  bool migrateLegacyStandaloneGuiPreferences(QString* error = nullptr) const;

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace velto::map_server
