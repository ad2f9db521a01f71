#pragma once

// The terrain dataset catalogue: which datasets a map server offers, written as the JSON the map
// client reads. Pure and thread-safe.

#include <velto/map_server/terrain_elevation.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace velto::map_server {

struct TerrainDatasetInfo {
  QString dataset;
  QString provider;
  double nominalResolutionM = 0.0;
  TerrainVerticalDatum verticalDatum = TerrainVerticalDatum::Unknown;
  TerrainSurfaceModel surfaceModel = TerrainSurfaceModel::Unknown;
  int minimumZoom = 0;
  int maximumZoom = 0;
};

bool isValidTerrainDatasetInfo(const TerrainDatasetInfo& info);
// Compact JSON {"datasets": [...], "default_dataset": ...}; invalid descriptions are left out and
// the default is written as given.
QByteArray encodeTerrainDatasetCatalogJson(const QList<TerrainDatasetInfo>& infos,
                                           const QString& defaultDataset);

}  // namespace velto::map_server
