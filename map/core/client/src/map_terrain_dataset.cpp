/*
 * Decodes the JSON catalog of terrain datasets and looks up entries in it. A broken document or
 * default id fails the whole decode, whereas a bad list entry is skipped and the rest are kept.
 * The vertical datum ids are mapped to their enum by position in a shared table.
 */
#include <velto/map/map_terrain_dataset.h>
#include <velto/map/map_terrain_tile.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cmath>
#include <limits>

namespace velto::map {

namespace {

// The index of each id is its MapTerrainVerticalDatum value, so the order here must follow the
// enum.
constexpr std::array<const char*, 5> kDatumIds = {"unknown", "wgs84-ellipsoid", "egm96", "egm2008", "local"};

void setError(QString* error, const QString& text) {
  if (error != nullptr) {
    *error = text;
  }
}

// A JSON number that is finite, integral and fits in 32 bits; otherwise absent.
std::optional<int> integralMember(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isDouble()) {
    return std::nullopt;
  }
  const double number = value.toDouble();
  // The range is checked before the cast, because converting an out-of-range double to int is
  // undefined. 12.0 passes; 12.5 and 3e9 do not.
  if (!std::isfinite(number) || std::floor(number) != number ||
      number < double(std::numeric_limits<int>::min()) || number > double(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  return int(number);
}

std::optional<MapTerrainDatasetInfo> readEntry(const QJsonObject& entry) {
  MapTerrainDatasetInfo info;
  info.dataset = entry.value(QLatin1String("dataset")).toString();
  info.provider = entry.value(QLatin1String("provider")).toString();
  info.surfaceModel = entry.value(QLatin1String("surface_model")).toString();
  const QJsonValue resolution = entry.value(QLatin1String("nominal_resolution_m"));
  // A missing or non-numeric resolution becomes -1, which the check below rejects, while 0 is
  // accepted.
  info.nominalResolutionM = resolution.isDouble() ? resolution.toDouble() : -1.0;
  const std::optional<MapTerrainVerticalDatum> datum =
      mapTerrainVerticalDatumFromId(entry.value(QLatin1String("vertical_datum")).toString());
  const std::optional<int> minimumZoom = integralMember(entry, "minimum_zoom");
  const std::optional<int> maximumZoom = integralMember(entry, "maximum_zoom");
  const std::optional<int> gridSize = integralMember(entry, "tile_grid_size");
  // An empty gridSize compares unequal to kGridSize, so a missing grid size is rejected just like
  // a wrong one.
  if (!isValidMapTerrainDatasetId(info.dataset) || !datum || !std::isfinite(info.nominalResolutionM) ||
      info.nominalResolutionM < 0.0 || !minimumZoom || !maximumZoom || *minimumZoom < 0 ||
      *maximumZoom > 30 || *maximumZoom < *minimumZoom || gridSize != MapTerrainTile::kGridSize) {
    return std::nullopt;
  }
  info.verticalDatum = *datum;
  info.minimumZoom = *minimumZoom;
  info.maximumZoom = *maximumZoom;
  return info;
}

}  // namespace

std::optional<MapTerrainVerticalDatum> mapTerrainVerticalDatumFromId(const QString& id) {
  for (std::size_t i = 0; i < kDatumIds.size(); ++i) {
    if (id == QLatin1String(kDatumIds[i])) {
      return MapTerrainVerticalDatum(int(i));
    }
  }
  return std::nullopt;
}

// Returns the first match as a pointer into datasets, so it is usable only while the catalog lives
// and its list is unchanged.
const MapTerrainDatasetInfo* MapTerrainDatasetCatalog::find(const QString& dataset) const {
  for (const MapTerrainDatasetInfo& info : datasets) {
    if (info.dataset == dataset) {
      return &info;
    }
  }
  return nullptr;
}

// The error text can be set even when a catalog is returned: it then names the last entry that was
// skipped. The default dataset is checked only for its form, so callers must use find to learn
// whether it is listed.
std::optional<MapTerrainDatasetCatalog> decodeMapTerrainDatasetCatalog(const QByteArray& json,
                                                                       QString* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    setError(error, QStringLiteral("Terrain dataset catalog is not a JSON object"));
    return std::nullopt;
  }
  const QJsonObject root = document.object();
  MapTerrainDatasetCatalog catalog;
  catalog.defaultDataset = root.value(QLatin1String("default_dataset")).toString();
  if (!isValidMapTerrainDatasetId(catalog.defaultDataset)) {
    setError(error, QStringLiteral("Terrain dataset catalog has an invalid default dataset: %1")
                        .arg(catalog.defaultDataset));
    return std::nullopt;
  }
  const QJsonValue list = root.value(QLatin1String("datasets"));
  if (!list.isArray()) {
    setError(error, QStringLiteral("Terrain dataset catalog has no dataset list"));
    return std::nullopt;
  }
  for (const QJsonValue& element : list.toArray()) {
    // An element that is not an object becomes an empty object here, which readEntry then rejects.
    const QJsonObject entry = element.toObject();
    if (std::optional<MapTerrainDatasetInfo> info = readEntry(entry)) {
      catalog.datasets.append(*info);
    } else {
      setError(error, QStringLiteral("Ignoring invalid terrain dataset catalog entry: %1")
                          .arg(entry.value(QLatin1String("dataset")).toString()));
    }
  }
  return catalog;
}

}  // namespace velto::map
