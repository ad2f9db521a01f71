#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QString>

namespace velto::map {

// The connection record of a REST map server: the API key is sent on reads, the delete API key
// on deletions.
struct MapServerRestConfiguration {
  QString baseUrl;
  QByteArray apiKey;
  QByteArray deleteApiKey;
  QNetworkProxy proxy;
};

}  // namespace velto::map
