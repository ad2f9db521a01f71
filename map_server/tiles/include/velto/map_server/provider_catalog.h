#pragma once

// The providers this map server offers: its local providers merged with those inherited from the
// upstream servers of its cascade. Each upstream's list of available providers is fetched over
// HTTP, kept in memory and in a copy on disk (so a restart offers it before any answer arrives),
// and the merged list is published as the compact JSON that upstreams themselves answer with.
// One thread: the owner's. Fetch failures are silent; the upstream keeps what it had.

#include <velto/map_server/map_provider.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>

class QNetworkAccessManager;

namespace velto::map_server {

// The "via" lists of an available-providers body: provider id (trimmed, lower-cased) to the items
// that are cascade instance ids, in order. Unparsable bodies give nothing.
QHash<QString, QStringList> decodeVia(const QByteArray& bytes);

class ProviderCatalog : public QObject {
  Q_OBJECT

public:
  // Largest upstream answer, and copy on disk, that is accepted.
  static constexpr qint64 maximumCatalogBytes = 524288;

  explicit ProviderCatalog(const QString& cacheDirectory, QObject* parent = nullptr);
  ~ProviderCatalog() override;

  // Installs the local providers and the cascade and reloads every upstream's catalogue from its
  // copy. Answers to requests sent before are dropped. Does not fetch: call refresh.
  void configure(const QList<MapProvider>& providers, const MapCascadeConfig& cascade);
  void setInstanceId(const QByteArray& id);
  void setLocalProviders(const QList<MapProvider>& providers);
  void setDisabledInheritedProviders(const QSet<QString>& ids);
  void setUpstreamRoutes(const QHash<QString, QStringList>& routes);
  void setAcquisitionModes(const QHash<QString, MapProviderAcquisitionMode>& modes);
  // Fetches the catalogue of every reachable upstream (direct, or through a running tunnel).
  void refresh();

  QList<AvailableMapProvider> available() const { return availableProviders_; }
  QByteArray encodedAvailable() const { return encodedCatalog_; }
  // Inherited, enabled provider id to the upstreams offering it.
  QHash<QString, QSet<QString>> inheritedUpstreams() const;

signals:
  void catalogChanged();

private:
  void fetch(const MapCascadeUpstream& upstream, bool legacyRoute, std::uint64_t generation);
  QString cachePath(const MapCascadeUpstream& upstream) const;
  bool decode(const QByteArray& bytes, QList<MapProvider>* out) const;
  void rebuild();
  void writeCopy(const MapCascadeUpstream& upstream, const QByteArray& body) const;
  QNetworkAccessManager* networkFor(const MapCascadeUpstream& upstream);

  QString cacheDirectory_;
  QList<MapProvider> localProviders_;
  MapCascadeConfig cascade_;
  QSet<QString> disabledInheritedProviders_;
  QHash<QString, QStringList> upstreamRoutes_;
  QHash<QString, MapProviderAcquisitionMode> acquisitionModes_;
  QHash<QString, QList<MapProvider>> upstreamCatalogs_;
  QHash<QString, QHash<QString, QStringList>> upstreamVia_;
  QByteArray instanceId_;
  QList<AvailableMapProvider> availableProviders_;
  QByteArray encodedCatalog_;
  QNetworkAccessManager* network_ = nullptr;
  QHash<QString, QNetworkAccessManager*> proxyNetworks_;
  QTimer refreshTimer_;
  std::uint64_t generation_ = 0;
};

}  // namespace velto::map_server
