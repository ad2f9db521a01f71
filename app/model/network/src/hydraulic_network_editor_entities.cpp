// New entities of the network editor: fresh UUIDv7, the first free text id of the kind, today as
// date added and the record type's defaults; appended at the end of their collection.

#include <velto/app/hydraulic_network_editor.h>
#include <velto/model/uuid.h>

#include "hydraulic_network_editor_support.h"

#include <QSet>

#include <cmath>

namespace velto::app {

using namespace velto::model;
using editor_support::editEntity;
using editor_support::editImageable;
using editor_support::indexOfUuid;

namespace {

// Adds to the set instead of returning a new one, so that several collections can be gathered into
// one pool of used ids.
template <class Record>
void collectIds(const QList<Record>& list, QSet<QString>& ids) {
  for (const auto& record : list) {
    ids.insert(record.id);
  }
}

// prefix + the smallest positive number that no id of the set uses; gaps are reused.
QString firstFreeId(const QString& prefix, const QSet<QString>& used) {
  // The loop needs no upper bound, because the set is finite and some number is always free. With
  // J1, J2 and J4 in use, it tries 1 and 2 and returns J3.
  for (qint64 n = 1;; ++n) {
    QString candidate = prefix + QString::number(n);
    if (!used.contains(candidate)) {
      return candidate;
    }
  }
}

// Uses the local date of the machine.
EntityMetadata newMetadata() {
  EntityMetadata metadata;
  metadata.date_added = QDate::currentDate();
  return metadata;
}

}  // namespace

// Junctions, reservoirs and tanks share one pool of ids, so a new id is unique among all nodes and
// not just within its kind. If a reservoir has been renamed to J1, the next junction becomes J2.
QString HydraulicNetworkEditor::nextNodeId(const QString& prefix) const {
  QSet<QString> ids;
  collectIds(network_.nodes_junctions, ids);
  collectIds(network_.nodes_reservoirs, ids);
  collectIds(network_.nodes_tanks, ids);
  return firstFreeId(prefix, ids);
}

// Pipes, pumps and valves likewise share one pool.
QString HydraulicNetworkEditor::nextLinkId(const QString& prefix) const {
  QSet<QString> ids;
  collectIds(network_.links_pipes, ids);
  collectIds(network_.links_pumps, ids);
  collectIds(network_.links_valves, ids);
  return firstFreeId(prefix, ids);
}

QString HydraulicNetworkEditor::nextDemandPointId() const {
  QSet<QString> ids;
  collectIds(network_.demand_points, ids);
  return firstFreeId(QStringLiteral("DP"), ids);
}

// Meters have no collection of their own and are gathered from the demand points that carry one.
// The id of a removed meter is therefore free again.
QString HydraulicNetworkEditor::nextWaterMeterId() const {
  QSet<QString> ids;
  for (const auto& point : network_.demand_points) {
    if (point.meter.has_value()) {
      ids.insert(point.meter->id);
    }
  }
  return firstFreeId(QStringLiteral("M"), ids);
}

QString HydraulicNetworkEditor::nextSimpleControlId() const {
  QSet<QString> ids;
  collectIds(network_.controls_simple, ids);
  return firstFreeId(QStringLiteral("C"), ids);
}

// Common to the three node kinds. Returns the new node's UUID, or a null UUID when the elevation
// is given but not finite; in that case nothing was added.
template <class Record>
QUuid HydraulicNetworkEditor::addNode(QList<Record>& list, const QString& prefix,
                                      const CoordinateWGS84& coordinate,
                                      std::optional<double> terrainElevationM) {
  if (terrainElevationM.has_value() && !std::isfinite(*terrainElevationM)) {
    return {};
  }
  Record node;
  node.id = nextNodeId(prefix);
  node.uuid = createUuidV7();
  node.coordinate_wgs84 = coordinate;
  // Without a terrain elevation the record keeps its default elevation fields.
  if (terrainElevationM.has_value()) {
    editor_support::followTerrain(node, *terrainElevationM);
  }
  node.metadata = newMetadata();
  list.append(node);
  // Must follow the append: the index takes up the records beyond the sizes it knew. A report made
  // before it would find nothing new, and the next look-up would then see an unexplained size and
  // rebuild.
  reportAppended();
  return node.uuid;
}

QUuid HydraulicNetworkEditor::addJunction(const CoordinateWGS84& coordinate,
                                          std::optional<double> terrainElevationM) {
  return addNode(network_.nodes_junctions, QStringLiteral("J"), coordinate, terrainElevationM);
}

QUuid HydraulicNetworkEditor::addReservoir(const CoordinateWGS84& coordinate,
                                           std::optional<double> terrainElevationM) {
  return addNode(network_.nodes_reservoirs, QStringLiteral("R"), coordinate, terrainElevationM);
}

QUuid HydraulicNetworkEditor::addTank(const CoordinateWGS84& coordinate,
                                      std::optional<double> terrainElevationM) {
  return addNode(network_.nodes_tanks, QStringLiteral("T"), coordinate, terrainElevationM);
}

QUuid HydraulicNetworkEditor::addDemandPoint(const CoordinateWGS84& coordinate) {
  HydraulicDemandPoint point;
  point.id = nextDemandPointId();
  point.uuid = createUuidV7();
  point.coordinate_wgs84 = coordinate;
  point.metadata = newMetadata();
  network_.demand_points.append(point);
  reportAppended();
  return point.uuid;
}

// Both ends must be existing nodes and differ from each other, otherwise a null UUID is returned
// and nothing is added. Any kind of node will do as an end.
QUuid HydraulicNetworkEditor::addPipe(const QUuid& fromNode, const QUuid& toNode,
                                      const QList<CoordinateWGS84>& vertices) {
  if (!hasNode(fromNode) || !hasNode(toNode) || fromNode == toNode) {
    return {};
  }
  HydraulicLinkPipe pipe;
  pipe.id = nextLinkId(QStringLiteral("P"));
  pipe.uuid = createUuidV7();
  pipe.node_uuid_from = fromNode;
  pipe.node_uuid_to = toNode;
  pipe.metadata = newMetadata();
  for (const auto& coordinate : vertices) {
    pipe.vertices.append(HydraulicLinkVertex{coordinate});
  }
  // Computed from the finished vertex list, so it has to come after the loop; the length then
  // follows the bends of the pipe and not just its end nodes.
  pipe.length_calculated_m = pipeLengthMeters(fromNode, toNode, pipe.vertices);
  network_.links_pipes.append(pipe);
  reportAppended();
  return pipe.uuid;
}

// Common to pumps and valves, with the same conditions on the ends as a pipe. Their place on the
// map is a single vertex, and no length is calculated.
template <class Record>
QUuid HydraulicNetworkEditor::addCentredLink(QList<Record>& list, const QString& prefix,
                                             const QUuid& fromNode, const QUuid& toNode,
                                             const CoordinateWGS84& centre) {
  if (!hasNode(fromNode) || !hasNode(toNode) || fromNode == toNode) {
    return {};
  }
  Record link;
  link.id = nextLinkId(prefix);
  link.uuid = createUuidV7();
  link.node_uuid_from = fromNode;
  link.node_uuid_to = toNode;
  link.vertices.append(HydraulicLinkVertex{centre});
  link.metadata = newMetadata();
  list.append(link);
  reportAppended();
  return link.uuid;
}

// The prefix PU keeps pump ids apart from pipe ids: P1 and PU1 are different entries in the shared
// pool, so both count from 1.
QUuid HydraulicNetworkEditor::addPump(const QUuid& fromNode, const QUuid& toNode,
                                      const CoordinateWGS84& centre) {
  return addCentredLink(network_.links_pumps, QStringLiteral("PU"), fromNode, toNode, centre);
}

QUuid HydraulicNetworkEditor::addValve(const QUuid& fromNode, const QUuid& toNode,
                                       const CoordinateWGS84& centre) {
  return addCentredLink(network_.links_valves, QStringLiteral("V"), fromNode, toNode, centre);
}

// The demand goes to the end of the list, so the indexes of the existing demands stay valid. The
// edit is refused if the junction had an image and would lose it with this demand.
bool HydraulicNetworkEditor::addJunctionDemand(const QUuid& junction, const HydraulicDemand& demand) {
  return editImageable(index_, network_.nodes_junctions, junction,
                       [&](auto& r) { r.demands.append(demand); });
}

bool HydraulicNetworkEditor::addDemandPointDemand(const QUuid& demandPoint, const HydraulicDemand& demand) {
  return editImageable(index_, network_.demand_points, demandPoint,
                       [&](auto& r) { r.demands.append(demand); });
}

// Creates an enabled control for an existing pump and returns its UUID, or a null UUID when the
// pump is not found. Fields not set here keep the defaults of the record type.
QUuid HydraulicNetworkEditor::addPumpSimpleControl(const QUuid& pump, HydraulicControlSimpleType type,
                                                   const QUuid& triggerNode) {
  if (indexOfUuid(index_, network_.links_pumps, pump) < 0) {
    return {};
  }
  HydraulicControlSimple control;
  control.id = nextSimpleControlId();
  control.uuid = createUuidV7();
  control.type = type;
  control.link_uuid = pump;
  // Above a level or pressure the pump stops; every other trigger starts it.
  control.action = type == HydraulicControlSimpleType::AboveLevel ? HydraulicControlActionType::TurnOff
                                                                  : HydraulicControlActionType::TurnOn;
  control.trigger_node_uuid = triggerNode;
  control.enabled = true;
  network_.controls_simple.append(control);
  // Simple controls are indexed like the entities, so a new one is reported too.
  reportAppended();
  return control.uuid;
}

bool HydraulicNetworkEditor::addDemandPointMeter(const QUuid& demandPoint) {
  const qsizetype i = indexOfUuid(index_, network_.demand_points, demandPoint);
  // An existing meter is never overwritten; it has to be removed first.
  if (i < 0 || network_.demand_points.at(i).meter.has_value()) {
    return false;
  }
  WaterMeter meter;
  meter.id = nextWaterMeterId();
  meter.uuid = createUuidV7();
  meter.metadata = newMetadata();
  // No report to the index is needed, since the meter lies inside the demand point and the size of
  // the collection stays the same.
  network_.demand_points[i].meter = meter;
  return true;
}

}  // namespace velto::app
