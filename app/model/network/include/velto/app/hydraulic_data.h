#pragma once

// The application's one live water network. Views show it and change it only through its named
// operations, each of which is one logical edit: it checks its arguments, watches the entities it
// may touch, lets HydraulicNetworkEditor change the network, marks the change (revisions, stale
// results, symbology ranges, change time), emits its change signals and publishes the captured
// edit transaction with signalLogicalEditRecorded. An operation that refuses returns false (a
// field edit its reason, a creation a null UUID), changes nothing and emits nothing. Whole
// networks enter through replaceNetworkHydraulic, which records no edit. GUI thread only; nothing
// is locked.

#include <velto/app/hydraulic_geometry_batch.h>
#include <velto/app/infrastructure_entity.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/network_symbology_settings.h>
#include <velto/model/hydraulic_edit_fields.h>
#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_result_timeline.h>
#include <velto/simulation/water_quality_simulation_result_timeline.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <array>
#include <memory>
#include <optional>
#include <type_traits>

namespace velto::app {

namespace hydraulic_fields = model::hydraulic_fields;

// Held by the network model and defined where it is used, so that a change to them recompiles
// only the model and the files that use them.
class HydraulicEditTransactionCapture;
class HydraulicEntityIndex;
class HydraulicNetworkEditor;

// How a field edit ended: accepted, or refused with the reason. The reason is kept as its source
// text (context "HydraulicData") with its one detail, so that whoever shows it translates it in the
// language of the moment; `reason()` is the text in the language active when it is called.
struct HydraulicFieldEditResult {
  bool accepted = false;
  const char* reasonText = nullptr;
  QString reasonDetail;

  QString reason() const;
};

// How a named setter takes the value of its field: scalars by value, the rest by reference.
template <class Field>
using HydraulicFieldParameter =
    std::conditional_t<std::is_scalar_v<typename Field::value_type>, typename Field::value_type,
                       const typename Field::value_type&>;

// What every node kind shares, copied from the record.
struct HydraulicNodeCommonData {
  QString id;
  QUuid uuid;
  model::CoordinateWGS84 coordinate;
  model::EntityMetadata metadata;
};

struct HydraulicLinkCommonData {
  QString id;
  QUuid uuid;
  model::EntityMetadata metadata;
};

// The 32 stored symbology quantities, in declaration order: (getter stem, setter stem).
#define VELTO_HYDRAULIC_SYMBOLOGY_QUANTITIES(X)             \
  X(nodeElevationM, NodeElevationM)                         \
  X(nodeBaseDemandM3PerH, NodeBaseDemandM3PerH)             \
  X(nodeTotalDemandM3PerH, NodeTotalDemandM3PerH)           \
  X(nodeDemandDeficitM3PerH, NodeDemandDeficitM3PerH)       \
  X(nodeEmitterFlowM3PerH, NodeEmitterFlowM3PerH)           \
  X(nodeLeakageM3PerH, NodeLeakageM3PerH)                   \
  X(nodeHeadM, NodeHeadM)                                   \
  X(nodePressureM, NodePressureM)                           \
  X(nodeChlorineMgPerL, NodeChlorineMgPerL)                 \
  X(nodeRiverWaterPercent, NodeRiverWaterPercent)           \
  X(nodeLakeWaterPercent, NodeLakeWaterPercent)             \
  X(linkDiameterMm, LinkDiameterMm)                         \
  X(linkLengthM, LinkLengthM)                               \
  X(linkRoughnessHw, LinkRoughnessHw)                       \
  X(linkRoughnessDwMm, LinkRoughnessDwMm)                   \
  X(linkRoughnessCm, LinkRoughnessCm)                       \
  X(linkFlowRateM3PerH, LinkFlowRateM3PerH)                 \
  X(linkVelocityMPerS, LinkVelocityMPerS)                   \
  X(linkHeadLossM, LinkHeadLossM)                           \
  X(linkLeakageM3PerH, LinkLeakageM3PerH)                   \
  X(linkChlorineMgPerL, LinkChlorineMgPerL)                 \
  X(linkRiverWaterPercent, LinkRiverWaterPercent)           \
  X(linkLakeWaterPercent, LinkLakeWaterPercent)             \
  X(heatmapElevationM, HeatmapElevationM)                   \
  X(heatmapTotalDemandM3PerH, HeatmapTotalDemandM3PerH)     \
  X(heatmapDemandDeficitM3PerH, HeatmapDemandDeficitM3PerH) \
  X(heatmapLeakageM3PerH, HeatmapLeakageM3PerH)             \
  X(heatmapHeadM, HeatmapHeadM)                             \
  X(heatmapPressureM, HeatmapPressureM)                     \
  X(heatmapChlorineMgPerL, HeatmapChlorineMgPerL)           \
  X(heatmapRiverWaterPercent, HeatmapRiverWaterPercent)     \
  X(heatmapLakeWaterPercent, HeatmapLakeWaterPercent)

class HydraulicData : public QObject {
  Q_OBJECT

public:
  enum class NetworkChange { Geometry = 1, Attribute = 2 };

  enum class SymbologyQuantity {
#define VELTO_SYMBOLOGY_ENUM(stem, Stem) Stem,
    VELTO_HYDRAULIC_SYMBOLOGY_QUANTITIES(VELTO_SYMBOLOGY_ENUM)
#undef VELTO_SYMBOLOGY_ENUM
        Count
  };

  // One single-entity logical edit, opened on the stack of an operation. When capture is on at
  // construction it watches the entity at once and publishes when it closes (if capture is still
  // on); an operation that changed nothing publishes nothing.
  class EditScope {
  public:
    EditScope(HydraulicData& data, QString operation, const QUuid& uuid);
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

    // Watches everything the node deletion cascade can touch (HydraulicNetworkEditor::deleteJunction
    // and its kin); the two must stay in step.
    void watchNodeDeletionDependents(const QUuid& nodeUuid);

    HydraulicData& data;
    std::unique_ptr<HydraulicEditTransactionCapture> capture;
    bool enabled;
  };

  explicit HydraulicData(QObject* parent = nullptr);
  ~HydraulicData() override;

  // ---- the whole network ----
  void replaceNetworkHydraulic(model::NetworkHydraulic network,
                               QList<simulation::WaterQualitySolverOptions> options);
  // Do not hold across an operation that changes the network.
  const model::NetworkHydraulic& networkHydraulic() const {
    return networkHydraulic_;
  }
  // Counts whole-network replacements, so that work begun on one network (a simulation run) can
  // tell that the model now holds another.
  quint64 networkGeneration() const {
    return networkGeneration_;
  }
  void setLogicalEditCaptureEnabled(bool enabled) {
    logicalEditCaptureEnabled_ = enabled;
  }
  bool logicalEditCaptureEnabled() const {
    return logicalEditCaptureEnabled_;
  }
  // While a private draft is bound every change must be recorded: with this set, an edit while
  // capture is off changes nothing and is reported by signalEditRefused, instead of leaving an
  // unrecorded change in the live network.
  void setUncapturedEditsRefused(bool refused) {
    uncapturedEditsRefused_ = refused;
  }

  // ---- look-ups ----
  std::optional<model::HydraulicNodeJunction> junction(const QUuid& uuid) const;
  std::optional<model::HydraulicNodeReservoir> reservoir(const QUuid& uuid) const;
  std::optional<model::HydraulicNodeTank> tank(const QUuid& uuid) const;
  std::optional<model::HydraulicDemandPoint> demandPoint(const QUuid& uuid) const;
  std::optional<model::HydraulicLinkPipe> pipe(const QUuid& uuid) const;
  std::optional<model::HydraulicLinkPump> pump(const QUuid& uuid) const;
  std::optional<model::HydraulicLinkValve> valve(const QUuid& uuid) const;
  std::optional<InfrastructureEntity> nodeEntityType(const QUuid& uuid) const;
  std::optional<InfrastructureEntity> linkEntityType(const QUuid& uuid) const;
  // The model kind of an entity the engine names; a bare node or link is looked up by UUID.
  InfrastructureEntity engineEntityKind(simulation::HydraulicSimulationStatusEnums::EntityType type,
                                        const QUuid& uuid) const;
  std::optional<HydraulicNodeCommonData> nodeCommonData(InfrastructureEntity kind, const QUuid& uuid) const;
  std::optional<HydraulicLinkCommonData> linkCommonData(InfrastructureEntity kind, const QUuid& uuid) const;

  // ---- revisions and bounding box ----
  quint64 geometryRevision() const {
    return geometryRevision_;
  }
  quint64 visualRevision() const {
    return visualRevision_;
  }
  QDateTime timeChangedLast() const {
    return timeChangedLast_;
  }
  bool boundingBoxWgs84Valid() const {
    return boundingBoxWgs84Valid_;
  }
  model::CoordinateWGS84 boundingBoxWgs84Minimum() const {
    return boundingBoxWgs84Minimum_;
  }
  model::CoordinateWGS84 boundingBoxWgs84Maximum() const {
    return boundingBoxWgs84Maximum_;
  }
  bool extendBoundingBoxWgs84(const model::CoordinateWGS84& coordinate);
  void rebuildBoundingBoxWgs84();
  void updateBoundingBoxWgs84(const model::CoordinateWGS84& oldCoordinate,
                              const model::CoordinateWGS84& newCoordinate);

  // ---- render snapshot ----
  // Rebuilt first when the geometry revision moved on; valid until the next rebuild.
  const NetworkRenderSnapshot& networkRenderSnapshot() const;
  void rebuildNetworkRenderSnapshot() const;
  void refreshNetworkRenderSnapshotIds() const;

  // ---- selection and view requests (emit only) ----
  void setSelectedUuid(InfrastructureEntity kind, const QUuid& uuid);
  void requestEntityLocate(InfrastructureEntity kind, const QUuid& uuid);
  void requestDemandPointAttachmentSelection(const QUuid& uuid);
  void emitConnectedPipeChanges(const QUuid& nodeUuid);

  // ---- the edit sequence ----
  void publishCapturedEdit(const HydraulicEditTransactionCapture& capture);
  void markNetworkChanged(NetworkChange change, const QUuid& uuid);
  bool emitNodeChangedIfSuccessful(const QUuid& uuid, bool ok, NetworkChange change);
  bool emitLinkChangedIfSuccessful(const QUuid& uuid, bool ok, NetworkChange change);

  // ---- simulation results ----
  void setSimulationResultTimeline(const simulation::HydraulicSimulationResultTimeline& timeline);
  void setWaterQualitySimulationResultTimelines(
      const QList<simulation::WaterQualitySimulationResultTimeline>& list);
  void setWaterQualitySimulationResultTimeline(
      const simulation::WaterQualitySimulationResultTimeline& timeline);
  void clearSimulationResultTimeline();
  void clearWaterQualitySimulationResultTimeline();
  bool hasSimulationResults() const;
  bool hasWaterQualitySimulationResults() const;
  const std::optional<simulation::HydraulicSimulationResultTimeline>& simulationResultTimeline() const {
    return simulationResultTimeline_;
  }
  const QList<simulation::WaterQualitySimulationResultTimeline>& waterQualitySimulationResultTimelines()
      const {
    return waterQualitySimulationResultTimelines_;
  }
  const std::optional<simulation::WaterQualitySimulationResultTimeline>&
  waterQualitySimulationResultTimeline() const {
    return waterQualitySimulationResultTimeline_;
  }
  const simulation::HydraulicSimulationStatus* simulationStatus() const;
  const simulation::HydraulicSimulationStatus* waterQualitySimulationStatus() const;
  int currentSimulationResultIndex() const {
    return currentSimulationResultIndex_;
  }
  bool setCurrentSimulationResultIndex(int index);
  const simulation::HydraulicSimulationResult* currentSimulationResult() const;
  const simulation::WaterQualitySimulationResult* currentWaterQualitySimulationResult() const;
  const simulation::WaterQualitySimulationResult* currentWaterQualitySimulationResult(
      simulation::WaterQualityAnalysisType analysis) const;
  QUuid simulationErrorEntityUuid() const;
  InfrastructureEntity simulationErrorEntityType() const;
  QHash<QUuid, InfrastructureEntity> simulationErrorEntities() const;
  bool simulationDiagnosticsStale() const;
  bool simulationDiagnosticEntityStale(const QUuid& uuid) const;
  const QSet<QUuid>& simulationStaleDiagnosticEntityUuids() const {
    return simulationStaleDiagnosticEntityUuids_;
  }
  void markSimulationResultTimelineStale(const QUuid& uuid);
  void markSimulationDiagnosticEntityStale(const QUuid& uuid);
  QUuid sourceTraceOriginNodeUuid() const {
    return sourceTraceOriginNodeUuid_;
  }
  const QList<simulation::WaterQualitySolverOptions>& simulationQualityRunOptions() const {
    return simulationQualityRunOptions_;
  }
  bool setSourceTraceOriginNodeUuid(const QUuid& uuid);

  // ---- symbology ranges ----
  // Plain reads and writes; a written value lasts until the next marked change.
#define VELTO_SYMBOLOGY_ACCESSORS(stem, Stem)                            \
  double stem##Minimum() const {                                         \
    return symbology()[2 * int(SymbologyQuantity::Stem)];                \
  }                                                                      \
  double stem##Maximum() const {                                         \
    return symbology()[2 * int(SymbologyQuantity::Stem) + 1];            \
  }                                                                      \
  void set##Stem##Minimum(double value) {                                \
    symbologyForWriting()[2 * int(SymbologyQuantity::Stem)] = value;     \
  }                                                                      \
  void set##Stem##Maximum(double value) {                                \
    symbologyForWriting()[2 * int(SymbologyQuantity::Stem) + 1] = value; \
  }
  VELTO_HYDRAULIC_SYMBOLOGY_QUANTITIES(VELTO_SYMBOLOGY_ACCESSORS)
#undef VELTO_SYMBOLOGY_ACCESSORS
  void rebuildSymbologyMinMaxValues();
  NetworkSymbologyRanges symbologyRanges(const NetworkSymbologySettings& settings) const;

  // ---- field edits ----
  // One field of one entity, named by the field table (velto/model/hydraulic_edit_fields.h): the
  // first record kind of the field that holds the UUID is edited under the field's operation name,
  // and the field's change kind marks the change. A refusal gives its reason and changes and emits
  // nothing. The value's type must be the field's.
  template <class Value>
  HydraulicFieldEditResult editField(const QUuid& uuid, const model::HydraulicEditField<Value>& field,
                                     const Value& value) {
    return editFieldValue(uuid, -1, field.info, &value);
  }
  // The same for a field of the demand entry at a position of the entity's demands.
  template <class Value>
  HydraulicFieldEditResult editDemandField(const QUuid& uuid, int entry,
                                           const model::HydraulicEditField<Value>& field,
                                           const Value& value) {
    return editFieldValue(uuid, entry, field.info, &value);
  }

  // ---- the named field edits ----
  // Each is the field edit of one table field, under the field's value type (scalars by value).
#define VELTO_FIELD_SETTER(name, field)                                                            \
  static_assert(!hydraulic_fields::field.info.demandEntry, #field " is a demand field");           \
  bool name(const QUuid& uuid, HydraulicFieldParameter<decltype(hydraulic_fields::field)> value) { \
    return edited(uuid, -1, hydraulic_fields::field, value);                                       \
  }
#define VELTO_DEMAND_FIELD_SETTER(name, field)                                           \
  static_assert(hydraulic_fields::field.info.demandEntry, #field " is no demand field"); \
  bool name(const QUuid& uuid, int index,                                                \
            HydraulicFieldParameter<decltype(hydraulic_fields::field)> value) {          \
    return edited(uuid, index, hydraulic_fields::field, value);                          \
  }
  VELTO_FIELD_SETTER(setJunctionElevationInputType, junctionElevationInputType)
  VELTO_FIELD_SETTER(setJunctionElevationM, junctionElevationM)
  VELTO_FIELD_SETTER(setJunctionTerrainElevationM, junctionTerrainElevationM)
  VELTO_FIELD_SETTER(setJunctionElevationOffsetM, junctionElevationOffsetM)
  VELTO_DEMAND_FIELD_SETTER(setJunctionDemandCategoryName, junctionDemandCategoryName)
  VELTO_DEMAND_FIELD_SETTER(setJunctionDemandBaseDemandM3PerH, junctionDemandBaseDemandM3PerH)
  VELTO_DEMAND_FIELD_SETTER(setJunctionDemandPatternMode, junctionDemandPatternMode)
  VELTO_DEMAND_FIELD_SETTER(setJunctionDemandPatternUuid, junctionDemandPatternUuid)
  VELTO_DEMAND_FIELD_SETTER(setJunctionDemandSourceMethod, junctionDemandSourceMethod)
  VELTO_DEMAND_FIELD_SETTER(setJunctionDemandNote, junctionDemandNote)
  VELTO_FIELD_SETTER(setJunctionEmitterCoefficient, junctionEmitterCoefficient)
  VELTO_FIELD_SETTER(setJunctionEmitterPressureExponent, junctionEmitterPressureExponent)
  VELTO_FIELD_SETTER(setReservoirHeadInputType, reservoirHeadInputType)
  VELTO_FIELD_SETTER(setReservoirHeadM, reservoirHeadM)
  VELTO_FIELD_SETTER(setReservoirTerrainElevationM, reservoirTerrainElevationM)
  VELTO_FIELD_SETTER(setReservoirHeadOffsetM, reservoirHeadOffsetM)
  VELTO_FIELD_SETTER(setReservoirHeadPatternMode, reservoirHeadPatternMode)
  VELTO_FIELD_SETTER(setReservoirHeadPatternUuid, reservoirHeadPatternUuid)
  VELTO_FIELD_SETTER(setTankElevationInputType, tankElevationInputType)
  VELTO_FIELD_SETTER(setTankBottomElevationM, tankBottomElevationM)
  VELTO_FIELD_SETTER(setTankTerrainElevationM, tankTerrainElevationM)
  VELTO_FIELD_SETTER(setTankBottomOffsetM, tankBottomOffsetM)
  VELTO_FIELD_SETTER(setTankWaterLevelInitialM, tankWaterLevelInitialM)
  VELTO_FIELD_SETTER(setTankWaterLevelMinimumM, tankWaterLevelMinimumM)
  VELTO_FIELD_SETTER(setTankWaterLevelMaximumM, tankWaterLevelMaximumM)
  VELTO_FIELD_SETTER(setTankGeometryInputType, tankGeometryInputType)
  VELTO_FIELD_SETTER(setTankDiameterM, tankDiameterM)
  VELTO_FIELD_SETTER(setTankCrossSectionAreaM2, tankCrossSectionAreaM2)
  VELTO_FIELD_SETTER(setTankVolumeAtMaximumLevelM3, tankVolumeAtMaximumLevelM3)
  VELTO_FIELD_SETTER(setTankMinimumVolumeM3, tankMinimumVolumeM3)
  VELTO_FIELD_SETTER(setTankVolumeCurveUuid, tankVolumeCurveUuid)
  VELTO_FIELD_SETTER(setTankCanOverflow, tankCanOverflow)
  VELTO_FIELD_SETTER(setTankQualityMixingModel, tankQualityMixingModel)
  VELTO_FIELD_SETTER(setTankQualityMixingFraction, tankQualityMixingFraction)
  VELTO_FIELD_SETTER(setTankOverrideBulkReaction, tankOverrideBulkReaction)
  VELTO_FIELD_SETTER(setTankBulkReactionCoefficient, tankBulkReactionCoefficient)
  VELTO_FIELD_SETTER(setNodeId, nodeId)
  VELTO_FIELD_SETTER(setNodeModelRole, nodeModelRole)
  VELTO_FIELD_SETTER(setNodeDateAdded, nodeDateAdded)
  VELTO_FIELD_SETTER(setNodeDateInstalled, nodeDateInstalled)
  VELTO_FIELD_SETTER(setNodeEnabled, nodeEnabled)
  VELTO_FIELD_SETTER(setNodeInitialChemicalConcentrationMgPerL, nodeInitialChemicalConcentrationMgPerL)
  VELTO_FIELD_SETTER(setNodeInitialWaterAgeH, nodeInitialWaterAgeH)
  VELTO_FIELD_SETTER(setNodeQualitySourceType, nodeQualitySourceType)
  VELTO_FIELD_SETTER(setNodeQualitySourceChemicalConcentrationMgPerL,
                     nodeQualitySourceChemicalConcentrationMgPerL)
  VELTO_FIELD_SETTER(setNodeQualitySourceMassFlowMgPerMin, nodeQualitySourceMassFlowMgPerMin)
  VELTO_FIELD_SETTER(setNodeQualitySourcePatternUuid, nodeQualitySourcePatternUuid)
  VELTO_FIELD_SETTER(setLinkId, linkId)
  VELTO_FIELD_SETTER(setLinkModelRole, linkModelRole)
  VELTO_FIELD_SETTER(setLinkDateAdded, linkDateAdded)
  VELTO_FIELD_SETTER(setLinkDateInstalled, linkDateInstalled)
  VELTO_FIELD_SETTER(setLinkEnabled, linkEnabled)
  VELTO_FIELD_SETTER(setPipeInitialStatus, pipeInitialStatus)
  VELTO_FIELD_SETTER(setPipeDiameterMm, pipeDiameterMm)
  VELTO_FIELD_SETTER(setPipeMeasuredLengthM, pipeMeasuredLengthM)
  VELTO_FIELD_SETTER(setPipeMaterialUuid, pipeMaterialUuid)
  VELTO_FIELD_SETTER(setPipeRoughnessMode, pipeRoughnessMode)
  VELTO_FIELD_SETTER(setPipeRoughnessHw, pipeRoughnessHw)
  VELTO_FIELD_SETTER(setPipeRoughnessDwMm, pipeRoughnessDwMm)
  VELTO_FIELD_SETTER(setPipeRoughnessCm, pipeRoughnessCm)
  VELTO_FIELD_SETTER(setPipeMinorLoss, pipeMinorLoss)
  VELTO_FIELD_SETTER(setPipeOverrideBulkReaction, pipeOverrideBulkReaction)
  VELTO_FIELD_SETTER(setPipeOverrideWallReaction, pipeOverrideWallReaction)
  VELTO_FIELD_SETTER(setPipeBulkReactionCoefficient, pipeBulkReactionCoefficient)
  VELTO_FIELD_SETTER(setPipeWallReactionCoefficient, pipeWallReactionCoefficient)
  VELTO_FIELD_SETTER(setPumpDefinitionType, pumpDefinitionType)
  VELTO_FIELD_SETTER(setPumpConstantPowerKw, pumpConstantPowerKw)
  VELTO_FIELD_SETTER(setPumpInitialSpeed, pumpInitialSpeed)
  VELTO_FIELD_SETTER(setPumpInitialStatus, pumpInitialStatus)
  VELTO_FIELD_SETTER(setPumpSpeedPatternUuid, pumpSpeedPatternUuid)
  VELTO_FIELD_SETTER(setPumpEnergyPricePerKwh, pumpEnergyPricePerKwh)
  VELTO_FIELD_SETTER(setValveType, valveType)
  VELTO_FIELD_SETTER(setValveSettingPressureHeadM, valveSettingPressureHeadM)
  VELTO_FIELD_SETTER(setValveSettingFlowM3PerH, valveSettingFlowM3PerH)
  VELTO_FIELD_SETTER(setValveSettingLossCoefficient, valveSettingLossCoefficient)
  VELTO_FIELD_SETTER(setValveSettingPositionPercent, valveSettingPositionPercent)
  VELTO_FIELD_SETTER(setValveHeadLossCurveUuid, valveHeadLossCurveUuid)
  VELTO_FIELD_SETTER(setValveCharacteristicCurveUuid, valveCharacteristicCurveUuid)
  VELTO_FIELD_SETTER(setValveInitialStatus, valveInitialStatus)
  VELTO_FIELD_SETTER(setValveDiameterMm, valveDiameterMm)
  VELTO_FIELD_SETTER(setValveMinorLoss, valveMinorLoss)
  VELTO_FIELD_SETTER(setDemandPointId, demandPointId)
  VELTO_FIELD_SETTER(setDemandPointModelRole, demandPointModelRole)
  VELTO_FIELD_SETTER(setDemandPointDateAdded, demandPointDateAdded)
  VELTO_FIELD_SETTER(setDemandPointDateInstalled, demandPointDateInstalled)
  VELTO_FIELD_SETTER(setDemandPointEnabled, demandPointEnabled)
  VELTO_FIELD_SETTER(setDemandPointDescription, demandPointDescription)
  VELTO_FIELD_SETTER(setDemandPointComment, demandPointComment)
  VELTO_FIELD_SETTER(setDemandPointTags, demandPointTags)
  VELTO_DEMAND_FIELD_SETTER(setDemandPointDemandCategoryName, demandPointDemandCategoryName)
  VELTO_DEMAND_FIELD_SETTER(setDemandPointDemandBaseDemandM3PerH, demandPointDemandBaseDemandM3PerH)
  VELTO_DEMAND_FIELD_SETTER(setDemandPointDemandPatternMode, demandPointDemandPatternMode)
  VELTO_DEMAND_FIELD_SETTER(setDemandPointDemandPatternUuid, demandPointDemandPatternUuid)
  VELTO_DEMAND_FIELD_SETTER(setDemandPointDemandSourceMethod, demandPointDemandSourceMethod)
  VELTO_DEMAND_FIELD_SETTER(setDemandPointDemandNote, demandPointDemandNote)
#undef VELTO_FIELD_SETTER
#undef VELTO_DEMAND_FIELD_SETTER

  // ---- edits beyond one field ----
  // A node's switch to "Terrain Elevation + Offset" together with the terrain elevation retrieved
  // for it, so that its elevation never counts from a terrain elevation nobody retrieved.
  bool setNodeTerrainElevationInput(const QUuid& uuid, double terrainElevationM);
  bool addJunctionDemand(const QUuid& uuid, const model::HydraulicDemand& demand);
  bool removeJunctionDemand(const QUuid& uuid, int index);
  bool setPumpEfficiencyInput(const QUuid& uuid, model::HydraulicLinkPumpEfficiencyInputType type,
                              const QUuid& curve);
  bool setPumpEnergyPriceInput(const QUuid& uuid, model::HydraulicLinkPumpEnergyPriceInputType type,
                               const QUuid& pattern);
  bool setPumpSimpleControl(const QUuid& pump, const model::HydraulicControlSimple& control);
  bool removePumpSimpleControl(const QUuid& pump, const QUuid& control);
  QUuid addPumpSimpleControl(const QUuid& pump, model::HydraulicControlSimpleType type,
                             const QUuid& triggerNode);
  bool addDemandPointDemand(const QUuid& uuid, const model::HydraulicDemand& demand);
  bool removeDemandPointDemand(const QUuid& uuid, int index);
  bool addDemandPointMeter(const QUuid& uuid);
  bool setDemandPointMeter(const QUuid& uuid, const model::WaterMeter& meter);
  bool removeDemandPointMeter(const QUuid& uuid);
  bool setDemandPointPipeAllocationMode(const QUuid& uuid,
                                        model::HydraulicDemandPointPipeAllocationMode mode);
  bool setDemandPointPipeAssignedJunction(const QUuid& uuid, const QUuid& junction);

  // ---- network root ----
  bool setNetworkRootMetadata(const model::NetworkHydraulic& root);
  void setSimulationHeadlossFormula(model::HydraulicHeadlossFormula formula);

  // ---- creation, deletion and topology ----
  QUuid addJunction(const model::CoordinateWGS84& coordinate, std::optional<double> terrainElevationM);
  QUuid addReservoir(const model::CoordinateWGS84& coordinate, std::optional<double> terrainElevationM);
  QUuid addTank(const model::CoordinateWGS84& coordinate, std::optional<double> terrainElevationM);
  QUuid addDemandPoint(const model::CoordinateWGS84& coordinate);
  QUuid addPipe(const QUuid& fromNode, const QUuid& toNode, const QList<model::CoordinateWGS84>& vertices);
  QUuid addPump(const QUuid& fromNode, const QUuid& toNode, const model::CoordinateWGS84& centre);
  QUuid addValve(const QUuid& fromNode, const QUuid& toNode, const model::CoordinateWGS84& centre);
  bool setNodeCoordinate(const QUuid& node, const model::CoordinateWGS84& coordinate);
  bool setDemandPointCoordinate(const QUuid& uuid, const model::CoordinateWGS84& coordinate);
  bool setPipeVertices(const QUuid& pipe, const QList<model::CoordinateWGS84>& vertices);
  bool setPipeVertexCoordinate(const QUuid& pipe, int index, const model::CoordinateWGS84& coordinate);
  bool setPumpCenterCoordinate(const QUuid& uuid, const model::CoordinateWGS84& coordinate);
  bool setValveCenterCoordinate(const QUuid& uuid, const model::CoordinateWGS84& coordinate);
  bool attachDemandPointToPipe(const QUuid& demandPoint, const QUuid& pipe, double position);
  bool attachDemandPointToJunction(const QUuid& demandPoint, const QUuid& junction);
  bool clearDemandPointAttachment(const QUuid& demandPoint);
  QUuid splitPipeAtVertex(const QUuid& pipe, int index, const QUuid& junction);
  bool undoPipeSplit(const QUuid& firstPipe, const QUuid& secondPipe, const QUuid& junction);
  bool deleteJunction(const QUuid& uuid);
  bool deleteReservoir(const QUuid& uuid);
  bool deleteTank(const QUuid& uuid);
  bool deleteDemandPoint(const QUuid& uuid);
  bool deletePipe(const QUuid& uuid);
  bool deletePump(const QUuid& uuid);
  bool deleteValve(const QUuid& uuid);

  // ---- geometry batch ----
  bool applyGeometryBatch(const HydraulicGeometryBatch& batch);

  // ---- library, control and label edits (whole records) ----
  QUuid addPipeMaterial(model::HydraulicPipeMaterial record);
  bool updatePipeMaterial(const model::HydraulicPipeMaterial& record);
  bool removePipeMaterial(const QUuid& uuid);
  QUuid addPatternTime(model::HydraulicPatternTime record);
  bool updatePatternTime(const model::HydraulicPatternTime& record);
  bool removePatternTime(const QUuid& uuid);
  QUuid addCurveTankVolume(model::HydraulicCurveTankVolume record);
  bool updateCurveTankVolume(const model::HydraulicCurveTankVolume& record);
  bool removeCurveTankVolume(const QUuid& uuid);
  QUuid addCurvePumpHead(model::HydraulicCurvePumpHead record);
  bool updateCurvePumpHead(const model::HydraulicCurvePumpHead& record);
  bool removeCurvePumpHead(const QUuid& uuid);
  QUuid addCurvePumpEfficiency(model::HydraulicCurvePumpEfficiency record);
  bool updateCurvePumpEfficiency(const model::HydraulicCurvePumpEfficiency& record);
  bool removeCurvePumpEfficiency(const QUuid& uuid);
  QUuid addCurveValveHeadloss(model::HydraulicCurveValveHeadloss record);
  bool updateCurveValveHeadloss(const model::HydraulicCurveValveHeadloss& record);
  bool removeCurveValveHeadloss(const QUuid& uuid);
  QUuid addCurveValveCharacteristic(model::HydraulicCurveValveCharacteristic record);
  bool updateCurveValveCharacteristic(const model::HydraulicCurveValveCharacteristic& record);
  bool removeCurveValveCharacteristic(const QUuid& uuid);
  QUuid addCurveGeneric(model::HydraulicCurveGeneric record);
  bool updateCurveGeneric(const model::HydraulicCurveGeneric& record);
  bool removeCurveGeneric(const QUuid& uuid);
  QUuid addRuleControl(model::HydraulicControlRule record);
  bool updateRuleControl(const model::HydraulicControlRule& record);
  bool removeRuleControl(const QUuid& uuid);
  QUuid addMapLabel(model::HydraulicMapLabel record);
  bool updateMapLabel(const model::HydraulicMapLabel& record);
  bool removeMapLabel(const QUuid& uuid);

signals:
  void signalLogicalEditRecorded(QByteArray encoded_transaction);
  void signalLogicalEditCaptureFailed(QString reason);
  // An edit was refused because it could not have been recorded (setUncapturedEditsRefused).
  void signalEditRefused();
  void signalNetworkLoaded();
  void signalWaterQualityOptionsChanged();
  void signalSimulationResultTimelineChanged(bool available);
  void signalWaterQualitySimulationResultTimelineChanged(bool available);
  void signalCurrentSimulationResultChanged(int result_index);
  void signalSimulationHeadlossFormulaChanged();
  void signalNetworkGeometryChanged(unsigned long long geometry_revision);
  void signalBoundingBoxWgs84Changed();
  void signalNodeChanged(velto::app::InfrastructureEntity entity_type, QUuid uuid);
  void signalDemandPointChanged(QUuid uuid);
  void signalDemandPointAttachmentSelectionRequested(QUuid uuid);
  void signalLinkChanged(velto::app::InfrastructureEntity entity_type, QUuid uuid);
  void signalEntityLocateRequested(velto::app::InfrastructureEntity entity_type, QUuid uuid);
  void signalSelectedTank(const velto::model::HydraulicNodeTank& tank);
  void signalSelectedReservoir(const velto::model::HydraulicNodeReservoir& reservoir);
  void signalSelectedJunction(const velto::model::HydraulicNodeJunction& junction);
  void signalSelectedPipe(const velto::model::HydraulicLinkPipe& pipe);
  void signalSelectedPump(const velto::model::HydraulicLinkPump& pump);
  void signalSelectedValve(const velto::model::HydraulicLinkValve& valve);
  void signalSelectedDemandPoint(const velto::model::HydraulicDemandPoint& demand_point);

private:
  // True, after signalling, when an edit must not change the network now.
  bool refuseUncapturedEdit();
  void startUp();
  bool hydraulicResultsUsable() const;
  bool qualityTimelineUsable(const simulation::WaterQualitySimulationResultTimeline& timeline) const;
  template <class Value>
  bool edited(const QUuid& uuid, const model::HydraulicEditField<Value>& field, const Value& value) {
    return editFieldValue(uuid, -1, field.info, &value).accepted;
  }
  template <class Value>
  bool edited(const QUuid& uuid, int entry, const model::HydraulicEditField<Value>& field,
              const Value& value) {
    return editFieldValue(uuid, entry, field.info, &value).accepted;
  }
  HydraulicFieldEditResult editFieldValue(const QUuid& uuid, int entry,
                                          const model::HydraulicEditFieldInfo& field, const void* value);
  template <class Call>
  bool nodeEdit(const char* operation, const QUuid& uuid, NetworkChange change, Call&& call);
  template <class Call>
  bool linkEdit(const char* operation, const QUuid& uuid, Call&& call);
  template <class Call>
  bool demandPointEdit(const char* operation, const QUuid& uuid, NetworkChange change, Call&& call);
  template <class Call>
  QUuid createEntity(const char* operation, const QList<model::CoordinateWGS84>& extent, bool demandPoint,
                     Call&& call);
  template <class Record>
  QUuid addLibraryItem(const char* operation, QList<Record>& list, Record record);
  template <class Record>
  bool updateLibraryItem(const char* operation, QList<Record>& list, const Record& record);
  template <class Record>
  bool removeLibraryItem(const char* operation, QList<Record>& list, const QUuid& uuid, bool referenced);
  bool deleteNode(const char* operation, const QUuid& uuid,
                  bool (HydraulicNetworkEditor::*remove)(const QUuid&));
  bool deleteCentredLink(const char* operation, const QUuid& uuid,
                         bool (HydraulicNetworkEditor::*remove)(const QUuid&));
  template <class Record>
  bool moveCentre(const char* operation, const QUuid& uuid, const std::optional<Record>& link,
                  bool (HydraulicNetworkEditor::*move)(const QUuid&, const model::CoordinateWGS84&),
                  const model::CoordinateWGS84& coordinate);
  void updateRenderSnapshotInPlace(const HydraulicGeometryBatch& batch, const QSet<QUuid>& recalculatedPipes);

  bool logicalEditCaptureEnabled_ = false;
  bool uncapturedEditsRefused_ = false;
  quint64 networkGeneration_ = 0;
  model::NetworkHydraulic networkHydraulic_;
  // The index finds the records an edit touches. The editor reports what it appends and removes;
  // the model reports its own library edits and every replacement of the network.
  struct EditParts;
  std::unique_ptr<EditParts> editParts_;
  HydraulicEntityIndex& entityIndex_;
  HydraulicNetworkEditor& editor_;
  QList<simulation::WaterQualitySolverOptions> simulationQualityRunOptions_;
  QUuid sourceTraceOriginNodeUuid_;
  std::optional<simulation::HydraulicSimulationResultTimeline> simulationResultTimeline_;
  QList<simulation::WaterQualitySimulationResultTimeline> waterQualitySimulationResultTimelines_;
  std::optional<simulation::WaterQualitySimulationResultTimeline> waterQualitySimulationResultTimeline_;
  int currentSimulationResultIndex_ = -1;
  // The records of the current step handed out by the current-result getters, held here so that
  // the pointers they give stay valid until the current step or the timelines change; the
  // timelines themselves keep only a few recently read records.
  struct HeldResultRecords {
    simulation::HydraulicSimulationResultSteps::Handle hydraulic;
    struct Quality {
      const simulation::WaterQualitySimulationResultTimeline* timeline = nullptr;
      qsizetype step = -1;
      simulation::WaterQualitySimulationResultSteps::Handle record;
    };
    std::vector<Quality> quality;
  };
  mutable HeldResultRecords heldResultRecords_;
  const simulation::WaterQualitySimulationResult* heldQualityRecord(
      const simulation::WaterQualitySimulationResultTimeline& timeline, qint64 t) const;
  bool simulationResultTimelineStale_ = false;
  QSet<QUuid> simulationStaleDiagnosticEntityUuids_;
  quint64 geometryRevision_ = 0;
  quint64 visualRevision_ = 0;
  QDateTime timeChangedLast_;
  model::CoordinateWGS84 boundingBoxWgs84Minimum_;
  model::CoordinateWGS84 boundingBoxWgs84Maximum_;
  bool boundingBoxWgs84Valid_ = false;
  using SymbologyValues = std::array<double, 2 * int(SymbologyQuantity::Count)>;
  // Recomputed on the first read after a marked change rather than on the change itself, so that
  // an edit of a large network does not pay for ranges nobody reads; reads see the same values.
  const SymbologyValues& symbology() const;
  SymbologyValues& symbologyForWriting();
  mutable SymbologyValues symbology_{};
  mutable bool symbologyStale_ = false;
  // A cache: rebuilt from const readers.
  mutable NetworkRenderSnapshot renderSnapshotCache_;
};

// How many records of the eighteen entity collections carry the UUID (nested items and the
// network's own UUID do not count).
int hydraulicUuidOccurrences(const model::NetworkHydraulic& network, const QUuid& uuid);
// A single junction, reservoir or tank carries the UUID, and nothing else does.
bool hydraulicNodeReferenceExists(const model::NetworkHydraulic& network, const QUuid& uuid);
// The same for a pipe, pump or valve.
bool hydraulicLinkReferenceExists(const model::NetworkHydraulic& network, const QUuid& uuid);
// Whether a rule may be stored: a finite priority, premises and THEN actions, and references that
// name existing entities of the right kind.
bool hydraulicRuleReferencesValid(const model::NetworkHydraulic& network,
                                  const model::HydraulicControlRule& rule);

// Why every later run would refuse the network once the record is in it, in place of the stored
// record with its UUID, or added when none has it (a null UUID is a new record): the failures of
// the run's ID name-space and control checks that the record brings in, in the run's words, one
// line each; empty when it brings in none. For library items and rules; the editors ask it before
// they save, and the add and update operations refuse such a record.
template <class Record>
QString hydraulicRunRefusal(const model::NetworkHydraulic& network, const Record& record);
// The run's refusal of one rule premise or action over the network: its message, empty when the
// run takes it, and, when the value is missing from the field the premise's variable or the
// action's link reads, that field and the fields holding values instead (model field names, such
// as "water_level_m"), so that the editor can name both. Whether a premise's connective suits its
// place is the rule's check.
struct HydraulicClauseRunRefusal {
  QString message;
  QString field;
  QStringList filled;
};
HydraulicClauseRunRefusal hydraulicRulePremiseRunRefusal(const model::NetworkHydraulic& network,
                                                         const model::HydraulicControlRulePremise& premise);
HydraulicClauseRunRefusal hydraulicRuleActionRunRefusal(const model::NetworkHydraulic& network,
                                                        const model::HydraulicControlRuleAction& action);

}  // namespace velto::app
