#include <velto/map/interface_server_map.h>

namespace velto::map {

void InterfaceServerMap::requestTerrainTile(const QString& /*endpoint*/, const QString& key) {
  emit signalTerrainTileFailed(key,
                               QStringLiteral("Terrain transport is not available in this map-server mode"));
}

void InterfaceServerMap::requestTerrainDatasets() {
  emit signalTerrainDatasetsFailed(
      QStringLiteral("Terrain dataset catalog is not available in this map-server mode"));
}

void InterfaceServerMap::requestTerrainElevation(const QString& /*query*/) {
  emit signalTerrainElevationFailed(
      QStringLiteral("Terrain elevation transport is not available in this map-server mode"));
}

void InterfaceServerMap::deleteTerrainCache(std::uint64_t requestId, MapTerrainCacheDeletionScope /*scope*/,
                                            const QString& /*dataset*/, std::int32_t /*z*/,
                                            std::int32_t /*xMin*/, std::int32_t /*xMax*/,
                                            std::int32_t /*yMin*/, std::int32_t /*yMax*/) {
  emit signalTerrainCacheDeletionFailed(
      requestId, QStringLiteral("Terrain cache deletion is not available in this map-server mode"));
}

}  // namespace velto::map
