#pragma once

#include <QString>
#include <QStringList>

namespace velto::map {

// How one imagery provider is fetched: the upstream map servers that offer it, those chosen for
// it, whether it comes from an upstream rather than the local catalogue, its acquisition mode
// ("automatic", "cascade" or "direct") and whether it may be fetched from its source directly.
struct MapProviderRouteEntry {
  QString id;
  QString name;
  QStringList upstreams;
  QStringList selectedUpstreams;
  bool inherited = false;
  QString acquisitionMode;
  bool directFetchAllowed = false;

  friend bool operator==(const MapProviderRouteEntry&, const MapProviderRouteEntry&) = default;
};

}  // namespace velto::map
