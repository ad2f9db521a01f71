#pragma once

// The plain records the tile service exchanges with its callers: an imagery tile provider with the
// four built-in ones, a provider's acquisition mode, one entry of the merged provider list and the
// cascade settings with their upstream servers.

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>

namespace velto::map_server {

struct MapProvider {
  QString id;
  QString name;
  QString url;
  QString coverage;
  bool enabled = true;
  bool remoteFetchEnabled = true;
  std::int32_t minimumZoom = 0;
  std::int32_t maximumZoom = 19;
  bool allowLossyTransfer = true;

  friend bool operator==(const MapProvider&, const MapProvider&) = default;
};

// The built-in providers in their fixed order; the GUI refers to their ids.
QList<MapProvider> defaultMapProviders();

enum class MapProviderAcquisitionMode : std::int32_t { Automatic = 0, Cascade = 1, Direct = 2 };

// "automatic", "cascade" or "direct"; any value outside the enumeration is written "cascade".
QString mapProviderAcquisitionModeText(MapProviderAcquisitionMode mode);

struct AvailableMapProvider {
  MapProvider provider;
  std::uint8_t origin = 0;  // 0 local, 1 inherited
  QStringList upstreams;
  QStringList selectedUpstreams;
  MapProviderAcquisitionMode acquisitionMode = MapProviderAcquisitionMode::Automatic;
  bool directFetchAllowed = true;
  QStringList via;

  friend bool operator==(const AvailableMapProvider&, const AvailableMapProvider&) = default;
};

struct MapCascadeUpstream {
  QString name;
  QUrl url;
  QByteArray apiKey;
  QString wireGuardProfileId;
  QNetworkProxy proxy;  // run-time only: the running tunnel's SOCKS5 proxy

  friend bool operator==(const MapCascadeUpstream& a, const MapCascadeUpstream& b) {
    return a.name == b.name && a.url == b.url && a.apiKey == b.apiKey &&
           a.wireGuardProfileId == b.wireGuardProfileId && a.proxy == b.proxy;
  }
};

struct MapCascadeConfig {
  QList<MapCascadeUpstream> upstreams;
  bool allowDirectFetch = true;
  bool poorInternetMode = false;
  std::int32_t jpegQuality = 75;

  friend bool operator==(const MapCascadeConfig&, const MapCascadeConfig&) = default;
};

}  // namespace velto::map_server
