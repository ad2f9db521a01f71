#pragma once

// The terrain dataset catalogue that the terrain service publishes, and the vertical datum ids.
// Pure functions; failures are an empty result plus an optional error text.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace velto::map {

enum class MapTerrainVerticalDatum : int {
  Unknown = 0,
  Wgs84Ellipsoid = 1,
  Egm96 = 2,
  Egm2008 = 3,
  Local = 4
};

std::optional<MapTerrainVerticalDatum> mapTerrainVerticalDatumFromId(const QString& id);

struct MapTerrainDatasetInfo {
  QString dataset;
  QString provider;
  double nominalResolutionM = 0.0;
  MapTerrainVerticalDatum verticalDatum = MapTerrainVerticalDatum::Unknown;
  QString surfaceModel;
  int minimumZoom = 0;
  int maximumZoom = 0;
};

struct MapTerrainDatasetCatalog {
  QString defaultDataset;
  QList<MapTerrainDatasetInfo> datasets;

  // The first entry with exactly this id; valid while the catalogue is unchanged.
  const MapTerrainDatasetInfo* find(const QString& dataset) const;
};

// Skipped entries leave the text of the last one in error; a success does not clear error.
std::optional<MapTerrainDatasetCatalog> decodeMapTerrainDatasetCatalog(const QByteArray& json,
                                                                       QString* error = nullptr);

}  // namespace velto::map
