// Coordinates, pipe lengths and geometry batches of the network editor. A pipe's calculated
// length always equals the geodesic length of its polyline; the measured length is never touched
// here. A pump's or valve's map position is the first of its vertices.

#include <velto/app/hydraulic_network_editor.h>
#include <velto/map/geo_metric_projection.h>

#include "hydraulic_network_editor_support.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace velto::app {

using namespace velto::model;
using editor_support::editEntity;
using editor_support::indexOfUuid;
using map::GeoMetricProjection;

namespace {

double polylineLengthMeters(const CoordinateWGS84& from, const QList<HydraulicLinkVertex>& vertices,
                            const CoordinateWGS84& to) {
  double total = 0.0;
  CoordinateWGS84 previous = from;
  for (const auto& vertex : vertices) {
    total += GeoMetricProjection::distanceMeters(previous, vertex.coordinate_wgs84);
    previous = vertex.coordinate_wgs84;
  }
  return total + GeoMetricProjection::distanceMeters(previous, to);
}

// Below these counts a thread's start costs about what it would save.
constexpr std::size_t kGeometryBatchLengthsPerThread = 2048;
constexpr std::size_t kGeometryBatchPipesScannedPerThread = 8192;

// How many parts a pass of a large batch over count items is split into: one per thread the
// process may run on, with at least perThread items each and no more than eight.
std::size_t geometryBatchParts(std::size_t count, std::size_t perThread) {
  constexpr std::size_t kMostParts = 8;
  const auto usable = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()));
  return std::max<std::size_t>(1, std::min({usable, kMostParts, count / perThread}));
}

// Runs work(part, begin, end) over each of the parts of [0, count): the calling thread takes the
// first and a thread each the others, or the calling thread those for which none can be started.
// The work must not throw.
template <class Work>
void runGeometryBatchParts(std::size_t parts, std::size_t count, const Work& work) {
  const std::size_t size = (count + parts - 1) / parts;
  const auto beginOf = [size, count](std::size_t part) { return std::min(part * size, count); };
  std::vector<std::thread> workers;
  workers.reserve(parts - 1);
  std::size_t part = 1;
  for (; part < parts; ++part) {
    const std::size_t begin = beginOf(part);
    const std::size_t end = beginOf(part + 1);
    try {
      workers.emplace_back([&work, part, begin, end] { work(part, begin, end); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had
    }
  }
  work(0, beginOf(0), beginOf(1));
  for (; part < parts; ++part) {
    work(part, beginOf(part), beginOf(part + 1));
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
}

// A set of UUIDs as bits, which answers "certainly not in the map" without a hash look-up: a
// large batch passes over every pipe, and most of their UUIDs are in none of its maps.
class GeometryBatchUuidFilter {
public:
  template <class Value>
  explicit GeometryBatchUuidFilter(const QHash<QUuid, Value>& map) : bits_(kWords, 0) {
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
      const std::uint32_t bit = bitOf(it.key());
      bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
  bool mayContain(const QUuid& uuid) const {
    const std::uint32_t bit = bitOf(uuid);
    return ((bits_[bit / 64] >> (bit % 64)) & 1U) != 0;
  }

private:
  static constexpr int kBitsLog2 = 18;  // 32 KiB: a few percent of false hits for 10,000 keys
  static constexpr std::size_t kWords = (std::size_t{1} << kBitsLog2) / 64;
  // Both halves mixed, so that UUIDs whose leading bits are a time stamp spread as well.
  static std::uint32_t bitOf(const QUuid& uuid) {
    static_assert(sizeof(QUuid) == 16);
    std::uint64_t halves[2];
    std::memcpy(halves, &uuid, sizeof halves);
    return static_cast<std::uint32_t>(
        ((halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ULL)) * 0xC2B2AE3D27D4EB4FULL) >> (64 - kBitsLog2));
  }
  std::vector<std::uint64_t> bits_;
};

// A pipe a geometry batch touches: its position, its new interior vertices if the batch has them
// and the batch's entries of its ends (the map's end where an end does not move).
struct GeometryBatchPipeTouch {
  qsizetype position;
  const QList<CoordinateWGS84>* vertices;
  QHash<QUuid, CoordinateWGS84>::const_iterator from;
  QHash<QUuid, CoordinateWGS84>::const_iterator to;
};

// Every pipe the batch reshapes or whose ends it moves, in one read-only pass over the pipes with
// one look-up in the batch's maps per UUID, and whether every key of the batch's vertex map is a
// pipe: a key found once per pipe record, and no fewer distinct keys found than the map holds.
// The pass over a large network is shared out in parts, whose finds are joined in pipe order.
bool collectGeometryBatchPipes(const QList<HydraulicLinkPipe>& pipes, const HydraulicGeometryBatch& batch,
                               std::vector<GeometryBatchPipeTouch>& touched) {
  const GeometryBatchUuidFilter movedNodes(batch.nodeCoordinates);
  const GeometryBatchUuidFilter reshapedPipes(batch.pipeVertices);
  const auto unmoved = batch.nodeCoordinates.cend();
  const auto find = [](const auto& map, const GeometryBatchUuidFilter& filter, const QUuid& uuid) {
    return filter.mayContain(uuid) ? map.constFind(uuid) : map.cend();
  };
  const auto count = static_cast<std::size_t>(pipes.size());
  const std::size_t parts = geometryBatchParts(count, kGeometryBatchPipesScannedPerThread);
  std::vector<std::vector<GeometryBatchPipeTouch>> touchedParts(parts);
  std::vector<std::vector<const QUuid*>> keyParts(parts);
  runGeometryBatchParts(parts, count, [&](std::size_t part, std::size_t begin, std::size_t end) {
    std::vector<GeometryBatchPipeTouch>& touchedHere = touchedParts[part];
    std::vector<const QUuid*>& keysHere = keyParts[part];
    for (std::size_t i = begin; i < end; ++i) {
      const HydraulicLinkPipe& pipe = pipes.at(static_cast<qsizetype>(i));
      const auto vertices = find(batch.pipeVertices, reshapedPipes, pipe.uuid);
      const auto from = find(batch.nodeCoordinates, movedNodes, pipe.node_uuid_from);
      const auto to = find(batch.nodeCoordinates, movedNodes, pipe.node_uuid_to);
      const bool reshaped = vertices != batch.pipeVertices.cend();
      if (!reshaped && from == unmoved && to == unmoved) {
        continue;
      }
      if (reshaped) {
        keysHere.push_back(&vertices.key());
      }
      touchedHere.push_back({static_cast<qsizetype>(i), reshaped ? &vertices.value() : nullptr, from, to});
    }
  });
  touched.clear();
  std::vector<const QUuid*> reshapedKeys;
  std::size_t touchedCount = 0;
  std::size_t keyCount = 0;
  for (std::size_t part = 0; part < parts; ++part) {
    touchedCount += touchedParts[part].size();
    keyCount += keyParts[part].size();
  }
  touched.reserve(touchedCount);
  reshapedKeys.reserve(keyCount);
  for (std::size_t part = 0; part < parts; ++part) {
    touched.insert(touched.end(), touchedParts[part].begin(), touchedParts[part].end());
    reshapedKeys.insert(reshapedKeys.end(), keyParts[part].begin(), keyParts[part].end());
  }
  // A pipe UUID carried twice would count one key twice: distinct keys are what matter.
  std::sort(reshapedKeys.begin(), reshapedKeys.end(), std::less<const QUuid*>());
  const auto distinct = std::unique(reshapedKeys.begin(), reshapedKeys.end()) - reshapedKeys.begin();
  return distinct == batch.pipeVertices.size();
}

// A pipe a geometry batch reshaped, with its ends' coordinates after the batch (none for an end
// that is no node).
struct GeometryBatchPipeLength {
  qsizetype position;
  std::optional<CoordinateWGS84> from;
  std::optional<CoordinateWGS84> to;
};

// The calculated lengths of the pipes a batch reshaped. They are independent of each other and
// are most of what a large drag's commit costs, so many of them are shared out in parts; each
// length is computed exactly as it is alone, whatever the split.
void computeGeometryBatchPipeLengths(HydraulicLinkPipe* pipes,
                                     const std::vector<GeometryBatchPipeLength>& jobs) {
  const std::size_t parts = geometryBatchParts(jobs.size(), kGeometryBatchLengthsPerThread);
  runGeometryBatchParts(parts, jobs.size(), [pipes, &jobs](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const GeometryBatchPipeLength& job = jobs[k];
      HydraulicLinkPipe& pipe = pipes[job.position];
      pipe.length_calculated_m =
          (!job.from || !job.to) ? 0.0 : polylineLengthMeters(*job.from, pipe.vertices, *job.to);
    }
  });
}

template <class Record>
void setCentre(Record& link, const CoordinateWGS84& coordinate) {
  if (link.vertices.isEmpty()) {
    link.vertices.append(HydraulicLinkVertex{});
  }
  link.vertices[0].coordinate_wgs84 = coordinate;
}

template <class Record>
void collectUuids(const QList<Record>& list, QSet<QUuid>& uuids) {
  for (const auto& record : list) {
    uuids.insert(record.uuid);
  }
}

template <class Record>
bool allKeysIn(const QHash<QUuid, Record>& map, const QSet<QUuid>& uuids) {
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    if (!uuids.contains(it.key())) {
      return false;
    }
  }
  return true;
}

template <class Record>
bool followsTerrain(const Record& node) {
  if constexpr (requires { node.head_input_type; }) {
    return node.head_input_type == HydraulicNodeElevationInputType::TerrainElevationOffset;
  } else {
    return node.elevation_input_type == HydraulicNodeElevationInputType::TerrainElevationOffset;
  }
}

template <class Record>
void collectTerrainNodes(const QList<Record>& list, QSet<QUuid>& uuids) {
  for (const auto& node : list) {
    if (followsTerrain(node)) {
      uuids.insert(node.uuid);
    }
  }
}

// A terrain elevation is accepted only finite, for a node whose elevation follows the terrain and
// that moves in the same batch.
bool terrainElevationsValid(const HydraulicGeometryBatch& batch, const NetworkHydraulic& network) {
  if (batch.nodeTerrainElevationsM.isEmpty()) {
    return true;
  }
  QSet<QUuid> terrainNodes;
  collectTerrainNodes(network.nodes_junctions, terrainNodes);
  collectTerrainNodes(network.nodes_reservoirs, terrainNodes);
  collectTerrainNodes(network.nodes_tanks, terrainNodes);
  for (auto it = batch.nodeTerrainElevationsM.cbegin(); it != batch.nodeTerrainElevationsM.cend(); ++it) {
    if (!terrainNodes.contains(it.key()) || !std::isfinite(it.value()) ||
        !batch.nodeCoordinates.contains(it.key())) {
      return false;
    }
  }
  return true;
}

template <class Record>
void moveNodes(QList<Record>& list, const HydraulicGeometryBatch& batch,
               QHash<QUuid, CoordinateWGS84>& coordinates) {
  for (auto& node : list) {
    if (const auto moved = batch.nodeCoordinates.constFind(node.uuid);
        moved != batch.nodeCoordinates.cend()) {
      node.coordinate_wgs84 = moved.value();
    }
    if (const auto terrain = batch.nodeTerrainElevationsM.constFind(node.uuid);
        terrain != batch.nodeTerrainElevationsM.cend()) {
      node.terrain_elevation_m = terrain.value();
    }
    coordinates.insert(node.uuid, node.coordinate_wgs84);
  }
}

template <class Record>
void moveCentres(QList<Record>& list, const QHash<QUuid, CoordinateWGS84>& centres) {
  if (centres.isEmpty()) {
    return;
  }
  for (auto& link : list) {
    if (const auto moved = centres.constFind(link.uuid); moved != centres.cend()) {
      setCentre(link, moved.value());
    }
  }
}

}  // namespace

std::optional<CoordinateWGS84> HydraulicNetworkEditor::nodeCoordinate(const QUuid& node) const {
  if (const auto i = indexOfUuid(index_, network_.nodes_junctions, node); i >= 0) {
    return network_.nodes_junctions.at(i).coordinate_wgs84;
  }
  if (const auto i = indexOfUuid(index_, network_.nodes_reservoirs, node); i >= 0) {
    return network_.nodes_reservoirs.at(i).coordinate_wgs84;
  }
  if (const auto i = indexOfUuid(index_, network_.nodes_tanks, node); i >= 0) {
    return network_.nodes_tanks.at(i).coordinate_wgs84;
  }
  return std::nullopt;
}

double HydraulicNetworkEditor::pipeLengthMeters(const QUuid& fromNode, const QUuid& toNode,
                                                const QList<HydraulicLinkVertex>& vertices) const {
  const auto from = nodeCoordinate(fromNode);
  const auto to = nodeCoordinate(toNode);
  if (!from || !to) {
    return 0.0;
  }
  return polylineLengthMeters(*from, vertices, *to);
}

std::optional<double> HydraulicNetworkEditor::pipeVertexPosition(const HydraulicLinkPipe& pipe,
                                                                 int index) const {
  if (index < 0 || index >= pipe.vertices.size()) {
    return std::nullopt;
  }
  const auto from = nodeCoordinate(pipe.node_uuid_from);
  const auto to = nodeCoordinate(pipe.node_uuid_to);
  if (!from || !to) {
    return std::nullopt;
  }
  double total = 0.0;
  double partial = 0.0;
  CoordinateWGS84 previous = *from;
  for (qsizetype i = 0; i < pipe.vertices.size(); ++i) {
    const double segment =
        GeoMetricProjection::distanceMeters(previous, pipe.vertices.at(i).coordinate_wgs84);
    total += segment;
    if (i <= index) {
      partial += segment;
    }
    previous = pipe.vertices.at(i).coordinate_wgs84;
  }
  total += GeoMetricProjection::distanceMeters(previous, *to);
  const double ratio = partial / total;
  if (!std::isfinite(total) || total <= 0.0 || !std::isfinite(ratio) || ratio < 0.0 || ratio > 1.0) {
    return std::nullopt;
  }
  return ratio;
}

void HydraulicNetworkEditor::recalculateConnectedPipeLengths(const QUuid& node) {
  for (qsizetype i = 0; i < network_.links_pipes.size(); ++i) {
    const auto& pipe = network_.links_pipes.at(i);
    if (pipe.node_uuid_from == node || pipe.node_uuid_to == node) {
      const double length = pipeLengthMeters(pipe.node_uuid_from, pipe.node_uuid_to, pipe.vertices);
      network_.links_pipes[i].length_calculated_m = length;
    }
  }
}

void HydraulicNetworkEditor::recalculateAllPipeLengths() {
  for (auto& pipe : network_.links_pipes) {
    pipe.length_calculated_m = pipeLengthMeters(pipe.node_uuid_from, pipe.node_uuid_to, pipe.vertices);
  }
}

bool HydraulicNetworkEditor::setNodeCoordinate(const QUuid& node, const CoordinateWGS84& coordinate) {
  const auto move = [&](auto& record) { record.coordinate_wgs84 = coordinate; };
  if (!editEntity(index_, network_.nodes_junctions, node, move) &&
      !editEntity(index_, network_.nodes_reservoirs, node, move) &&
      !editEntity(index_, network_.nodes_tanks, node, move)) {
    return false;
  }
  recalculateConnectedPipeLengths(node);
  return true;
}

bool HydraulicNetworkEditor::setDemandPointCoordinate(const QUuid& demandPoint,
                                                      const CoordinateWGS84& coordinate) {
  return editEntity(index_, network_.demand_points, demandPoint,
                    [&](auto& r) { r.coordinate_wgs84 = coordinate; });
}

bool HydraulicNetworkEditor::setPipeVertices(const QUuid& pipe, const QList<CoordinateWGS84>& vertices) {
  return editEntity(index_, network_.links_pipes, pipe, [&](HydraulicLinkPipe& r) {
    r.vertices.clear();
    for (const auto& coordinate : vertices) {
      r.vertices.append(HydraulicLinkVertex{coordinate});
    }
    r.length_calculated_m = pipeLengthMeters(r.node_uuid_from, r.node_uuid_to, r.vertices);
  });
}

bool HydraulicNetworkEditor::setPipeVertexCoordinate(const QUuid& pipe, int index,
                                                     const CoordinateWGS84& coordinate) {
  return editEntity(index_, network_.links_pipes, pipe, [&](HydraulicLinkPipe& r) {
    if (index < 0 || index >= r.vertices.size()) {
      return false;
    }
    r.vertices[index].coordinate_wgs84 = coordinate;
    r.length_calculated_m = pipeLengthMeters(r.node_uuid_from, r.node_uuid_to, r.vertices);
    return true;
  });
}

bool HydraulicNetworkEditor::setPumpCenterCoordinate(const QUuid& pump, const CoordinateWGS84& coordinate) {
  return editEntity(index_, network_.links_pumps, pump, [&](auto& r) { setCentre(r, coordinate); });
}

bool HydraulicNetworkEditor::setValveCenterCoordinate(const QUuid& valve, const CoordinateWGS84& coordinate) {
  return editEntity(index_, network_.links_valves, valve, [&](auto& r) { setCentre(r, coordinate); });
}

bool HydraulicNetworkEditor::batchKeysScanned(const HydraulicGeometryBatch& batch) const {
  QSet<QUuid> nodes;
  collectUuids(network_.nodes_junctions, nodes);
  collectUuids(network_.nodes_reservoirs, nodes);
  collectUuids(network_.nodes_tanks, nodes);
  QSet<QUuid> demandPoints;
  collectUuids(network_.demand_points, demandPoints);
  QSet<QUuid> pipes;
  collectUuids(network_.links_pipes, pipes);
  QSet<QUuid> pumps;
  collectUuids(network_.links_pumps, pumps);
  QSet<QUuid> valves;
  collectUuids(network_.links_valves, valves);
  return allKeysIn(batch.nodeCoordinates, nodes) && terrainElevationsValid(batch, network_) &&
         allKeysIn(batch.demandPointCoordinates, demandPoints) && allKeysIn(batch.pipeVertices, pipes) &&
         allKeysIn(batch.pumpCenterCoordinates, pumps) && allKeysIn(batch.valveCenterCoordinates, valves);
}

bool HydraulicNetworkEditor::batchKeysIndexed(const HydraulicGeometryBatch& batch,
                                              std::vector<HydraulicEntityIndex::Locations>& nodes) const {
  using Collection = HydraulicEntityIndex::Collection;
  const NetworkHydraulic& n = network_;
  // Whether the UUID has a record in one of the collections (and, with a check, one it passes).
  const auto inAny = [this](const QUuid& uuid, std::initializer_list<Collection> collections,
                            const auto& check) {
    for (const HydraulicEntityIndex::Location& at : index_->locate(uuid)) {
      if (std::find(collections.begin(), collections.end(), at.collection) != collections.end() &&
          check(at)) {
        return true;
      }
    }
    return false;
  };
  const auto any = [](const HydraulicEntityIndex::Location&) { return true; };
  const auto everyKeyIn = [&](const auto& map, std::initializer_list<Collection> collections) {
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
      if (!inAny(it.key(), collections, any)) {
        return false;
      }
    }
    return true;
  };
  // The moved nodes' records, in the batch's order, for the moves to use.
  nodes.clear();
  nodes.reserve(static_cast<std::size_t>(batch.nodeCoordinates.size()));
  for (auto it = batch.nodeCoordinates.cbegin(); it != batch.nodeCoordinates.cend(); ++it) {
    HydraulicEntityIndex::Locations found;
    for (const HydraulicEntityIndex::Location& at : index_->locate(it.key())) {
      if (at.collection == Collection::NodesJunctions || at.collection == Collection::NodesReservoirs ||
          at.collection == Collection::NodesTanks) {
        found.append(at);
      }
    }
    if (found.isEmpty()) {
      return false;
    }
    nodes.push_back(std::move(found));
  }
  if (!everyKeyIn(batch.demandPointCoordinates, {Collection::DemandPoints}) ||
      !everyKeyIn(batch.pumpCenterCoordinates, {Collection::LinksPumps}) ||
      !everyKeyIn(batch.valveCenterCoordinates, {Collection::LinksValves})) {
    return false;
  }
  const auto followsTerrainAt = [&n](const HydraulicEntityIndex::Location& at) {
    switch (at.collection) {
      case Collection::NodesJunctions:
        return followsTerrain(n.nodes_junctions.at(at.position));
      case Collection::NodesReservoirs:
        return followsTerrain(n.nodes_reservoirs.at(at.position));
      default:
        return followsTerrain(n.nodes_tanks.at(at.position));
    }
  };
  for (auto it = batch.nodeTerrainElevationsM.cbegin(); it != batch.nodeTerrainElevationsM.cend(); ++it) {
    if (!std::isfinite(it.value()) || !batch.nodeCoordinates.contains(it.key()) ||
        !inAny(it.key(), {Collection::NodesJunctions, Collection::NodesReservoirs, Collection::NodesTanks},
               followsTerrainAt)) {
      return false;
    }
  }
  return true;
}

HydraulicGeometryBatchResult HydraulicNetworkEditor::applyGeometryBatch(const HydraulicGeometryBatch& batch) {
  HydraulicGeometryBatchResult result;
  if (batch.isEmpty()) {
    result.applied = true;
    return result;
  }
  // Keys are checked and records found through the network's index where the editor has one: a
  // batch then costs what it moves, not a pass over every entity of the network. The vertex map's
  // keys are the exception: the pass that finds the touched pipes reads every pipe in order
  // anyway, and checks them there for less than a look-up of each in the index.
  std::vector<HydraulicEntityIndex::Locations> movedNodes;
  if (index_ != nullptr ? !batchKeysIndexed(batch, movedNodes) : !batchKeysScanned(batch)) {
    return result;
  }
  std::vector<GeometryBatchPipeTouch> touchedPipes;
  if (!collectGeometryBatchPipes(network_.links_pipes, batch, touchedPipes)) {
    return result;
  }
  QHash<QUuid, CoordinateWGS84> coordinates;
  if (index_ != nullptr) {
    using Collection = HydraulicEntityIndex::Collection;
    std::size_t moved = 0;
    result.movedNodeKinds.reserve(movedNodes.size());
    for (auto it = batch.nodeCoordinates.cbegin(); it != batch.nodeCoordinates.cend(); ++it, ++moved) {
      const auto terrain = batch.nodeTerrainElevationsM.constFind(it.key());
      const auto move = [&](auto& node) {
        node.coordinate_wgs84 = it.value();
        if (terrain != batch.nodeTerrainElevationsM.cend()) {
          node.terrain_elevation_m = terrain.value();
        }
      };
      InfrastructureEntity kind = InfrastructureEntity::None;
      for (const HydraulicEntityIndex::Location& at : movedNodes[moved]) {
        if (at.collection == Collection::NodesJunctions) {
          move(network_.nodes_junctions[at.position]);
          kind = InfrastructureEntity::Junction;
        } else if (at.collection == Collection::NodesReservoirs) {
          move(network_.nodes_reservoirs[at.position]);
          if (kind != InfrastructureEntity::Junction) {
            kind = InfrastructureEntity::Reservoir;
          }
        } else if (at.collection == Collection::NodesTanks) {
          move(network_.nodes_tanks[at.position]);
          if (kind == InfrastructureEntity::None) {
            kind = InfrastructureEntity::Tank;
          }
        }
      }
      result.movedNodeKinds.push_back(kind);
    }
    for (auto it = batch.demandPointCoordinates.cbegin(); it != batch.demandPointCoordinates.cend(); ++it) {
      for (const HydraulicEntityIndex::Location& at : index_->locate(it.key())) {
        if (at.collection == Collection::DemandPoints) {
          network_.demand_points[at.position].coordinate_wgs84 = it.value();
        }
      }
    }
  } else {
    // The node coordinates after the moves, so that every pipe length costs two hash look-ups.
    coordinates.reserve(network_.nodes_junctions.size() + network_.nodes_reservoirs.size() +
                        network_.nodes_tanks.size());
    moveNodes(network_.nodes_junctions, batch, coordinates);
    moveNodes(network_.nodes_reservoirs, batch, coordinates);
    moveNodes(network_.nodes_tanks, batch, coordinates);
    if (!batch.demandPointCoordinates.isEmpty()) {
      for (auto& point : network_.demand_points) {
        if (const auto moved = batch.demandPointCoordinates.constFind(point.uuid);
            moved != batch.demandPointCoordinates.cend()) {
          point.coordinate_wgs84 = moved.value();
        }
      }
    }
  }
  // A node's coordinate after the moves; the last node list that has the UUID wins, as in the
  // table of coordinates above.
  const auto coordinateOf = [&](const QUuid& node) -> std::optional<CoordinateWGS84> {
    if (index_ == nullptr) {
      const auto found = coordinates.constFind(node);
      return found != coordinates.cend() ? std::optional<CoordinateWGS84>(found.value()) : std::nullopt;
    }
    // A moved node is where the batch put every record of it.
    if (const auto moved = batch.nodeCoordinates.constFind(node); moved != batch.nodeCoordinates.cend()) {
      return moved.value();
    }
    std::optional<CoordinateWGS84> found;
    int rank = 0;  // junctions 1, reservoirs 2, tanks 3: the later list wins
    for (const HydraulicEntityIndex::Location& at : index_->locate(node)) {
      using Collection = HydraulicEntityIndex::Collection;
      if (at.collection == Collection::NodesJunctions && rank < 1) {
        found = network_.nodes_junctions.at(at.position).coordinate_wgs84;
        rank = 1;
      } else if (at.collection == Collection::NodesReservoirs && rank < 2) {
        found = network_.nodes_reservoirs.at(at.position).coordinate_wgs84;
        rank = 2;
      } else if (at.collection == Collection::NodesTanks && rank < 3) {
        found = network_.nodes_tanks.at(at.position).coordinate_wgs84;
        rank = 3;
      }
    }
    return found;
  };
  moveCentres(network_.links_pumps, batch.pumpCenterCoordinates);
  moveCentres(network_.links_valves, batch.valveCenterCoordinates);

  // The touched pipes take their new vertices, then their lengths follow in one tight loop, the
  // geodesic lengths being what a large drag's commit costs most.
  std::vector<GeometryBatchPipeLength> reshapedPipes;
  reshapedPipes.reserve(touchedPipes.size());
  result.recalculatedPipeUuids.reserve(static_cast<qsizetype>(touchedPipes.size()));
  const auto endOf = [&](const QUuid& node, QHash<QUuid, CoordinateWGS84>::const_iterator moved) {
    return moved != batch.nodeCoordinates.cend() ? std::optional<CoordinateWGS84>(moved.value())
                                                 : coordinateOf(node);
  };
  for (const GeometryBatchPipeTouch& touch : touchedPipes) {
    if (touch.vertices != nullptr) {
      auto& vertices = network_.links_pipes[touch.position].vertices;
      vertices.clear();
      vertices.reserve(touch.vertices->size());
      for (const auto& coordinate : *touch.vertices) {
        vertices.append(HydraulicLinkVertex{coordinate});
      }
    }
    const HydraulicLinkPipe& pipe = std::as_const(network_.links_pipes).at(touch.position);
    reshapedPipes.push_back(
        {touch.position, endOf(pipe.node_uuid_from, touch.from), endOf(pipe.node_uuid_to, touch.to)});
    result.recalculatedPipeUuids.insert(pipe.uuid);
  }
  if (!reshapedPipes.empty()) {
    computeGeometryBatchPipeLengths(network_.links_pipes.data(), reshapedPipes);
  }
  result.applied = true;
  return result;
}

}  // namespace velto::app
