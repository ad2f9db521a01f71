#pragma once

// What an upstream map server's answer to a terrain tile request means for the cascade: a pure
// function of the status, the headers and the body, so every branch can be checked without a
// network.

#include <velto/map_server/terrain_tile.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace velto::map_server {

struct TerrainUpstreamReply {
  std::optional<int> httpStatus;  // none when no HTTP answer arrived
  bool networkError = false;
  QString networkErrorText;
  // Header values, trimmed.
  QByteArray instanceId;
  QByteArray upstreamStatus;
  QByteArray retryAfter;
  QByteArray revision;
  QByteArray contentType;
  QByteArray contentEncoding;
  QByteArray contentLength;
  QByteArray body;  // read only for a 200 without a network error
};

enum class TerrainUpstreamOutcome {
  Unreachable,  // no answer, or a server error without an identity: counts against the upstream
  Accepted,     // 202: the upstream is still obtaining the tile
  Failed,       // answered, but with no usable tile
  Tile          // tile holds the canonical bytes, checked against the request
};

struct TerrainUpstreamVerdict {
  TerrainUpstreamOutcome outcome = TerrainUpstreamOutcome::Failed;
  QString message;
  bool busy = false;
  int retryAfterSeconds = 1;  // 1..5, for Accepted
  QByteArray tile;
};

TerrainUpstreamVerdict classifyTerrainUpstreamReply(const QString& upstream,
                                                    const TerrainUpstreamReply& reply, const QString& dataset,
                                                    const TerrainTileAddress& address, bool poorInternetMode);

// The path of one tile below a terrain server's base URL.
QString terrainUpstreamTilePath(const QString& dataset, const TerrainTileAddress& address);

}  // namespace velto::map_server
