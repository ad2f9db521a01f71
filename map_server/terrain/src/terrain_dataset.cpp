/*
 * Checks dataset descriptions and writes the usable ones as a compact JSON catalog together with
 * the default dataset id.
 */
#include <velto/map_server/terrain_dataset.h>

#include <velto/map_server/terrain_tile.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace velto::map_server {

// A resolution of 0 and an unknown datum both pass; NaN and negative resolutions do not. Zooms
// must satisfy 0 <= minimum <= maximum <= 30, so a single-zoom dataset is fine.
bool isValidTerrainDatasetInfo(const TerrainDatasetInfo& info) {
  return isValidTerrainDatasetId(info.dataset) && !info.provider.isEmpty() &&
         std::isfinite(info.nominalResolutionM) && info.nominalResolutionM >= 0.0 &&
         isValidTerrainVerticalDatum(info.verticalDatum) && info.minimumZoom >= 0 &&
         info.minimumZoom <= info.maximumZoom && info.maximumZoom <= 30;
}

QByteArray encodeTerrainDatasetCatalogJson(const QList<TerrainDatasetInfo>& infos,
                                           const QString& defaultDataset) {
  QJsonArray datasets;
  for (const TerrainDatasetInfo& info : infos) {
    // Invalid entries are left out without an error, so the catalog may be shorter than the input,
    // down to an empty array.
    if (!isValidTerrainDatasetInfo(info)) {
      continue;
    }
    datasets.append(QJsonObject{
        {QStringLiteral("dataset"), info.dataset},
        {QStringLiteral("provider"), info.provider},
        {QStringLiteral("nominal_resolution_m"), info.nominalResolutionM},
        {QStringLiteral("vertical_datum"), terrainVerticalDatumId(info.verticalDatum)},
        {QStringLiteral("surface_model"), terrainSurfaceModelId(info.surfaceModel)},
        {QStringLiteral("minimum_zoom"), info.minimumZoom},
        {QStringLiteral("maximum_zoom"), info.maximumZoom},
        {QStringLiteral("tile_grid_size"), kTerrainTileGridSize},
    });
  }
  // The default id is written as given and is not compared with the list, so it may name a dataset
  // that was left out.
  const QJsonObject root{{QStringLiteral("datasets"), datasets},
                         {QStringLiteral("default_dataset"), defaultDataset}};
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

}  // namespace velto::map_server
