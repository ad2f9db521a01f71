#pragma once

// The in-place editor of one network value. The network model is its only caller: it records
// the before-images of what an operation may touch, calls the editor and announces the change
// only when the editor reports success. The editor records and signals nothing.
//
// Entities are found by the first `uuid` match of their collection in list order; "node"
// searches junctions, reservoirs and tanks, "link" pipes, pumps and valves, in that order. Given
// an index of its network, the editor finds them through it and reports to it every record it
// appends or removes; without one it scans the collection.
// Failure is reported only by false, an empty value, a null UUID or the outcome of a field edit,
// and then the network is exactly as before: every guard is tested before the first write. Field
// edits store their value unchanged (no range or finiteness check; a library reference must
// exist) unless the field's rule in the table says otherwise.
// Demand entries are addressed by their zero-based position in the entity's `demands`.

#include <velto/app/hydraulic_entity_index.h>
#include <velto/app/hydraulic_geometry_batch.h>
#include <velto/app/infrastructure_entity.h>
#include <velto/model/hydraulic_edit_fields.h>
#include <velto/model/network_hydraulic.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace velto::app {

// How a field edit ended, and on which kind of entity.
enum class HydraulicFieldEditOutcome : quint8 { Edited, NoEntity, NoReference, NoEntry, Refused, NoImage };
struct HydraulicFieldEditStatus {
  HydraulicFieldEditOutcome outcome = HydraulicFieldEditOutcome::NoEntity;
  InfrastructureEntity kind = InfrastructureEntity::None;
};

class HydraulicNetworkEditor {
public:
  // The network (and the index, which must be the network's own) must outlive the editor; the
  // editor keeps nothing else.
  explicit HydraulicNetworkEditor(model::NetworkHydraulic& network, HydraulicEntityIndex* index = nullptr)
      : network_(network), index_(index) {}

  // ---- look-ups (copies; empty for the null UUID or no match) ----
  std::optional<model::HydraulicNodeJunction> junction(const QUuid& uuid) const;
  std::optional<model::HydraulicNodeReservoir> reservoir(const QUuid& uuid) const;
  std::optional<model::HydraulicNodeTank> tank(const QUuid& uuid) const;
  std::optional<model::HydraulicDemandPoint> demandPoint(const QUuid& uuid) const;
  std::optional<model::HydraulicLinkPipe> pipe(const QUuid& uuid) const;
  std::optional<model::HydraulicLinkPump> pump(const QUuid& uuid) const;
  std::optional<model::HydraulicLinkValve> valve(const QUuid& uuid) const;

  // ---- new entities (fresh UUIDv7, next free text id, today as date added, fixed defaults) ----
  // A given terrain elevation must be finite; the node then takes "Terrain Elevation + Offset".
  QUuid addJunction(const model::CoordinateWGS84& coordinate, std::optional<double> terrainElevationM);
  QUuid addReservoir(const model::CoordinateWGS84& coordinate, std::optional<double> terrainElevationM);
  QUuid addTank(const model::CoordinateWGS84& coordinate, std::optional<double> terrainElevationM);
  QUuid addDemandPoint(const model::CoordinateWGS84& coordinate);
  // Both ends must be existing, different junctions, reservoirs or tanks.
  QUuid addPipe(const QUuid& fromNode, const QUuid& toNode, const QList<model::CoordinateWGS84>& vertices);
  QUuid addPump(const QUuid& fromNode, const QUuid& toNode, const model::CoordinateWGS84& centre);
  QUuid addValve(const QUuid& fromNode, const QUuid& toNode, const model::CoordinateWGS84& centre);
  bool addJunctionDemand(const QUuid& junction, const model::HydraulicDemand& demand);
  bool addDemandPointDemand(const QUuid& demandPoint, const model::HydraulicDemand& demand);
  QUuid addPumpSimpleControl(const QUuid& pump, model::HydraulicControlSimpleType type,
                             const QUuid& triggerNode);
  // False when the point does not exist or already has a meter.
  bool addDemandPointMeter(const QUuid& demandPoint);

  // The first free id: prefix + the smallest positive number no id of the search set uses
  // (exact, case-sensitive). Node ids are compared over all nodes, link ids over all links.
  QString nextNodeId(const QString& prefix) const;
  QString nextLinkId(const QString& prefix) const;
  QString nextDemandPointId() const;
  QString nextWaterMeterId() const;
  QString nextSimpleControlId() const;

  // ---- field edits ----
  // One field of the field table (velto/model/hydraulic_edit_fields.h) on the first of its record
  // kinds that holds the UUID; `entry` is the demand entry's position for a demand field (else
  // ignored). A UUID value must pass libraryReferenceValid, and the record must keep a model
  // image, or the edit is refused.
  HydraulicFieldEditStatus editField(const QUuid& uuid, const model::HydraulicEditFieldInfo& field, int entry,
                                     const void* value);
  // A reference field's value: null, or the UUID of exactly one item of the field's library.
  bool libraryReferenceValid(model::HydraulicFieldReference reference, const QUuid& uuid) const;
  template <class Value>
  bool editField(const QUuid& uuid, const model::HydraulicEditField<Value>& field, const Value& value) {
    return editField(uuid, field.info, -1, &value).outcome == HydraulicFieldEditOutcome::Edited;
  }
  template <class Value>
  bool editDemandField(const QUuid& uuid, int entry, const model::HydraulicEditField<Value>& field,
                       const Value& value) {
    return editField(uuid, field.info, entry, &value).outcome == HydraulicFieldEditOutcome::Edited;
  }
  bool setNodeId(const QUuid& uuid, const QString& value) {  // no uniqueness or emptiness check
    return editField(uuid, model::hydraulic_fields::nodeId, value);
  }
  bool setNodeEnabled(const QUuid& uuid, bool value) {
    return editField(uuid, model::hydraulic_fields::nodeEnabled, value);
  }
  bool setLinkId(const QUuid& uuid, const QString& value) {  // no uniqueness or emptiness check
    return editField(uuid, model::hydraulic_fields::linkId, value);
  }
  bool setLinkEnabled(const QUuid& uuid, bool value) {
    return editField(uuid, model::hydraulic_fields::linkEnabled, value);
  }
  bool setJunctionDemandBaseDemandM3PerH(const QUuid& uuid, int index, double value) {
    return editDemandField(uuid, index, model::hydraulic_fields::junctionDemandBaseDemandM3PerH, value);
  }
  bool setJunctionDemandNote(const QUuid& uuid, int index, const QString& value) {
    return editDemandField(uuid, index, model::hydraulic_fields::junctionDemandNote, value);
  }
  bool setPipeDiameterMm(const QUuid& uuid, double value) {
    return editField(uuid, model::hydraulic_fields::pipeDiameterMm, value);
  }
  bool setPipeMeasuredLengthM(const QUuid& uuid, const std::optional<double>& value) {
    return editField(uuid, model::hydraulic_fields::pipeMeasuredLengthM, value);
  }
  bool setPipeMaterialUuid(const QUuid& uuid, const QUuid& material) {
    return editField(uuid, model::hydraulic_fields::pipeMaterialUuid, material);
  }
  bool setPipeRoughnessMode(const QUuid& uuid, model::HydraulicPipeRoughnessMode value) {
    return editField(uuid, model::hydraulic_fields::pipeRoughnessMode, value);
  }
  bool setDemandPointTags(const QUuid& uuid, const QStringList& value) {  // stored as given
    return editField(uuid, model::hydraulic_fields::demandPointTags, value);
  }

  // ---- edits beyond one field ----
  // A junction, reservoir or tank put on "Terrain Elevation + Offset" over a terrain elevation,
  // which must be finite, in one edit.
  bool setNodeTerrainElevationInput(const QUuid& uuid, double terrainElevationM);
  bool removeJunctionDemand(const QUuid& uuid, int index);
  bool removeDemandPointDemand(const QUuid& uuid, int index);
  bool setPumpEfficiencyInput(const QUuid& uuid, model::HydraulicLinkPumpEfficiencyInputType type,
                              const QUuid& curve);
  bool setPumpEnergyPriceInput(const QUuid& uuid, model::HydraulicLinkPumpEnergyPriceInputType type,
                               const QUuid& pattern);
  // Replaces the fields of an existing control of the pump; never moves or creates one.
  bool setPumpSimpleControl(const QUuid& pump, const model::HydraulicControlSimple& control);
  bool removePumpSimpleControl(const QUuid& pump, const QUuid& control);
  // Replaces the meter of the same UUID; never adds one.
  bool setDemandPointMeter(const QUuid& uuid, const model::WaterMeter& meter);
  bool removeDemandPointMeter(const QUuid& uuid);

  // ---- demand-point attachment ----
  // Position finite in 0..1. A point already on a pipe keeps its allocation mode; in assigned-
  // junction mode it keeps its junction when that ends the new pipe, else takes the nearer end
  // junction. Refused, unchanged, when that mode finds no junction at either end.
  bool attachDemandPointToPipe(const QUuid& demandPoint, const QUuid& pipe, double position);
  bool setDemandPointPipeAllocationMode(const QUuid& demandPoint,
                                        model::HydraulicDemandPointPipeAllocationMode mode);
  // The junction must exist and end the point's pipe; the point must be in assigned-junction mode.
  bool setDemandPointPipeAssignedJunction(const QUuid& demandPoint, const QUuid& junction);
  // Junctions only; reservoirs and tanks are refused.
  bool attachDemandPointToJunction(const QUuid& demandPoint, const QUuid& junction);
  bool clearDemandPointAttachment(const QUuid& demandPoint);
  // For a point on a pipe in assigned-junction mode: the end junction nearer by position (the
  // start end at exactly 0.5; the only junction end when just one end is a junction). False,
  // with the assigned junction cleared, when neither end is a junction.
  bool assignDemandPointToNearestPipeJunction(model::HydraulicDemandPoint& point,
                                              const model::HydraulicLinkPipe& pipe) const;

  // ---- deletions with their cascades ----
  bool deleteJunction(const QUuid& uuid);
  bool deleteReservoir(const QUuid& uuid);
  bool deleteTank(const QUuid& uuid);
  bool deleteDemandPoint(const QUuid& uuid);
  bool deletePipe(const QUuid& uuid);
  bool deletePump(const QUuid& uuid);
  bool deleteValve(const QUuid& uuid);

  // ---- coordinates, pipe lengths and geometry batches ----
  std::optional<model::CoordinateWGS84> nodeCoordinate(const QUuid& node) const;
  bool hasNode(const QUuid& node) const { return nodeCoordinate(node).has_value(); }
  // The geodesic length of the polyline from node through the vertices to node; 0 when an end is
  // missing.
  double pipeLengthMeters(const QUuid& fromNode, const QUuid& toNode,
                          const QList<model::HydraulicLinkVertex>& vertices) const;
  // The relative distance of one vertex along its pipe, in 0..1; nothing for a bad index, a
  // missing end or a pipe of zero length.
  std::optional<double> pipeVertexPosition(const model::HydraulicLinkPipe& pipe, int index) const;
  void recalculateConnectedPipeLengths(const QUuid& node);
  // Every pipe's calculated length from its ends and vertices (a network read from a file
  // arrives without them).
  void recalculateAllPipeLengths();
  bool setNodeCoordinate(const QUuid& node, const model::CoordinateWGS84& coordinate);
  bool setDemandPointCoordinate(const QUuid& demandPoint, const model::CoordinateWGS84& coordinate);
  bool setPipeVertices(const QUuid& pipe, const QList<model::CoordinateWGS84>& vertices);
  bool setPipeVertexCoordinate(const QUuid& pipe, int index, const model::CoordinateWGS84& coordinate);
  bool setPumpCenterCoordinate(const QUuid& pump, const model::CoordinateWGS84& coordinate);
  bool setValveCenterCoordinate(const QUuid& valve, const model::CoordinateWGS84& coordinate);
  // All or nothing: every key is checked before anything moves.
  HydraulicGeometryBatchResult applyGeometryBatch(const HydraulicGeometryBatch& batch);

  // ---- pipe split and rejoin ----
  // Turns interior vertex `index` into the node: the pipe keeps its UUID and ends at the node; a
  // new pipe runs on to the old end. Returns the new pipe's UUID.
  QUuid splitPipeAtVertex(const QUuid& pipe, int index, const QUuid& node);
  // Joins the halves of a split again into the first pipe; the node stays.
  bool undoPipeSplit(const QUuid& firstPipe, const QUuid& secondPipe, const QUuid& node);

private:
  // Whether every key of the batch names a record it may change: checked through the index, or
  // by a pass over the network where the editor has none.
  // The indexed check also gives the records of each moved node, in the batch's order.
  bool batchKeysIndexed(const HydraulicGeometryBatch& batch,
                        std::vector<HydraulicEntityIndex::Locations>& nodes) const;
  bool batchKeysScanned(const HydraulicGeometryBatch& batch) const;
  void deleteConnectedLinks(const QUuid& node);
  void clearMapLabelAnchorsToNode(const QUuid& node);
  void clearDemandPointAttachmentsToJunction(const QUuid& junction);
  void clearDemandPointAttachmentsToPipe(const QUuid& pipe);
  template <class Record>
  QUuid addNode(QList<Record>& list, const QString& prefix, const model::CoordinateWGS84& coordinate,
                std::optional<double> terrainElevationM);
  template <class Record>
  QUuid addCentredLink(QList<Record>& list, const QString& prefix, const QUuid& fromNode, const QUuid& toNode,
                       const model::CoordinateWGS84& centre);
  template <class Record>
  bool deleteNode(QList<Record>& list, const QUuid& uuid);
  template <class Record>
  bool deleteCentredLink(QList<Record>& list, const QUuid& uuid);

  void reportAppended() {
    if (index_ != nullptr) {
      index_->indexAppended();
    }
  }
  template <class Record>
  void reportRemoved(const QList<Record>& list, const QUuid& uuid) {
    if (index_ != nullptr) {
      index_->indexRemoved(list, uuid);
    }
  }

  model::NetworkHydraulic& network_;
  HydraulicEntityIndex* index_;
};

}  // namespace velto::app
