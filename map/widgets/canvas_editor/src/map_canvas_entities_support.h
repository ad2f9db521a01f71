#pragma once

// Helpers shared by the source files of MapCanvasEntities.

#include <velto/app/hydraulic_data.h>
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_markers.h>

#include <QList>

#include <optional>

namespace velto::map::canvas_entities_support {

inline QList<model::CoordinateWGS84> vertexCoordinates(const QList<model::HydraulicLinkVertex>& vertices) {
  QList<model::CoordinateWGS84> coordinates;
  coordinates.reserve(vertices.size());
  for (const auto& vertex : vertices) {
    coordinates.append(vertex.coordinate_wgs84);
  }
  return coordinates;
}

// Halfway along the shorter way round, so that two points astride the antimeridian meet on it.
inline model::CoordinateWGS84 midpoint(const model::CoordinateWGS84& a, const model::CoordinateWGS84& b) {
  const double longitude = GeoWebMercator::normalizeLongitude(
      a.longitude_deg + GeoWebMercator::normalizeLongitude(b.longitude_deg - a.longitude_deg) * 0.5);
  return {longitude, (a.latitude_deg + b.latitude_deg) * 0.5, std::nullopt};
}

// Sets a flag for a scope and puts the previous value back, also when the scope is left by a throw.
class ValueGuard {
public:
  ValueGuard(bool& flag, bool value) : flag_(flag), previous_(flag) { flag_ = value; }
  ~ValueGuard() { flag_ = previous_; }
  ValueGuard(const ValueGuard&) = delete;
  ValueGuard& operator=(const ValueGuard&) = delete;

private:
  bool& flag_;
  bool previous_;
};

// Whether a node's elevation follows the terrain; nothing when the record is not there.
inline std::optional<bool> nodeUsesTerrainElevation(const app::HydraulicData* data,
                                                    const MapEntityMarker& marker) {
  if (data == nullptr) {
    return std::nullopt;
  }
  constexpr auto terrain = model::HydraulicNodeElevationInputType::TerrainElevationOffset;
  const QUuid& uuid = marker.reference.uuid;
  switch (marker.reference.kind) {
    case app::InfrastructureEntity::Junction:
      if (const auto record = data->junction(uuid)) {
        return record->elevation_input_type == terrain;
      }
      return std::nullopt;
    case app::InfrastructureEntity::Reservoir:
      if (const auto record = data->reservoir(uuid)) {
        return record->head_input_type == terrain;
      }
      return std::nullopt;
    case app::InfrastructureEntity::Tank:
      if (const auto record = data->tank(uuid)) {
        return record->elevation_input_type == terrain;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Puts one marker's position into a batch by its kind: nodes through addNode (which may refuse),
// demand points, pumps and valves directly. False for a refused node or a kind without position.
template <typename AddNode>
bool addMarkerEntry(const MapEntityMarker& marker, app::HydraulicGeometryBatch& batch, AddNode addNode) {
  const QUuid& uuid = marker.reference.uuid;
  switch (marker.reference.kind) {
    case app::InfrastructureEntity::Junction:
    case app::InfrastructureEntity::Reservoir:
    case app::InfrastructureEntity::Tank:
      return addNode(marker);
    case app::InfrastructureEntity::DemandPoint:
      batch.demandPointCoordinates.insert(uuid, marker.coordinate);
      return true;
    case app::InfrastructureEntity::Pump:
      batch.pumpCenterCoordinates.insert(uuid, marker.coordinate);
      return true;
    case app::InfrastructureEntity::Valve:
      batch.valveCenterCoordinates.insert(uuid, marker.coordinate);
      return true;
    default:
      return false;
  }
}

}  // namespace velto::map::canvas_entities_support

namespace velto::map {

struct MapCanvasEntities::AttachmentCache {
  bool valid = false;
  quint64 networkGeneration = 0;
  quint64 networkRevision = 0;
  quint64 pipesRevision = 0;
  quint64 markersRevision = 0;
  QList<std::optional<model::CoordinateWGS84>> coordinates;
  QList<int> markerPositions;                 // each demand point's marker in the list, or -1
  QHash<QUuid, QList<int>> dependentsOfNode;  // node UUID -> demand point positions
};

}  // namespace velto::map
