#pragma once

// The globe network renderer's CPU side: inputs from the map view are held until the next frame
// and then applied to the network scene in a fixed order, so several changes within one frame
// cost one rebuild each at most; the result names the stream groups that must be uploaded. Also
// the per-frame steps before drawing (render origin, terrain refresh, flow scale), the upload
// list of dirty groups and the back-to-front order of icons. GUI thread only.

#include <velto/map/map_globe_camera.h>
#include <velto/map/map_globe_network_scene.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QSize>
#include <QUuid>

namespace velto::map {

enum MapGlobeStreamGroup : quint32 {
  kMapGlobeGroupBase = 0x01,            // links, nodes
  kMapGlobeGroupHighlights = 0x02,      // selected and diagnostic links and nodes
  kMapGlobeGroupFlow = 0x04,            // flow directions
  kMapGlobeGroupIconsAndModels = 0x08,  // icons, tank and reservoir models
  kMapGlobeGroupUnderground = 0x10,     // underground links and junctions
  kMapGlobeGroupJunctions = 0x20,       // junctions
  kMapGlobeGroupAll = 0x3F,
};

enum class MapGlobeStream : int {
  Links,
  Nodes,
  SelectedLinks,
  SelectedNodes,
  DiagnosticLinks,
  DiagnosticNodes,
  FlowDirections,
  Icons,
  Tanks,
  Reservoirs,
  UndergroundLinks,
  UndergroundJunctions,
  Junctions,
};

// One junction impostor corner as the GPU reads it.
struct MapGlobeJunctionVertex {
  QVector3D position;
  QVector2D corner;
  QVector4D color;  // (style index, 0, 0, 1)
  float radius = 1.0f;
};
static_assert(sizeof(MapGlobeJunctionVertex) == 40);

QList<MapGlobeJunctionVertex> mapGlobeJunctionVertices(const QList<MapGlobeJunctionInstance>& instances);

// One stream to upload: where its bytes start and how many there are.
struct MapGlobeStreamUpload {
  MapGlobeStream stream = MapGlobeStream::Links;
  const void* data = nullptr;
  qint64 bytes = 0;
  int stride = 0;
};

// The streams of the given groups in upload order. Junction impostors are built into the two
// lists given, which must outlive the uploads.
QList<MapGlobeStreamUpload> mapGlobeStreamUploads(
    const MapGlobeNetworkScene& scene, quint32 groups,
    const QList<MapGlobeTankModelVertex>& tankModelVertices,
    const QList<MapGlobeReservoirModelVertex>& reservoirModelVertices,
    QList<MapGlobeJunctionVertex>* undergroundJunctionVertices,
    QList<MapGlobeJunctionVertex>* junctionVertices);

// Icons back to front from the eye (farthest first, equal distances by index), as six vertex
// indices each; empty when the vertex count is not a multiple of six.
QList<quint32> mapGlobeIconDrawOrder(const QList<MapNetworkIconVertex>& icons, const QVector3D& eye);

class MapGlobeNetworkIntake {
public:
  struct Result {
    quint32 dirtyGroups = 0;
    bool modelVerticesDirty = false;
  };

  void setNetworkSnapshot(const app::NetworkRenderSnapshot& snapshot);
  void setHiddenEntityUuids(const QSet<QUuid>& uuids);
  void setSymbology(const app::MapNetworkRenderSymbology& symbology);
  void setSelectedEntity(app::InfrastructureEntity kind, const QUuid& uuid);
  void setSimulationErrorEntities(const QHash<QUuid, app::InfrastructureEntity>& errors,
                                  const QSet<QUuid>& stale);
  void setUse3dIconModels(bool enabled);
  void setNodeDeclutteringEnabled(bool enabled);
  void setGroundOffsetM(double offsetM);
  void setVerticalExaggeration(double exaggeration);
  // 0 X-ray, 1 hide, 2 solid.
  void setUndergroundMode(int mode);

  // Applies what is pending, in a fixed order.
  Result synchronize(MapGlobeNetworkScene& scene);
  // The steps of a frame before drawing: synchronize, offer the camera's origin, follow a new
  // terrain revision, set the flow scale from the camera.
  Result prepareFrame(MapGlobeNetworkScene& scene, const MapGlobeCamera& camera, const QSize& viewport,
                      quint64 terrainRevision);

  const QHash<quint64, QUuid>& entityUuidByKey() const { return entityUuidByKey_; }
  const app::MapNetworkRenderSymbology& appliedSymbology() const { return appliedSymbology_; }
  const QSet<QUuid>& hiddenEntityUuids() const { return hiddenUuids_; }
  int undergroundMode() const { return undergroundMode_; }

private:
  app::NetworkRenderSnapshot pendingSnapshot_;
  bool snapshotPending_ = false;
  QSet<QUuid> hiddenUuids_;
  bool hiddenPending_ = false;
  app::MapNetworkRenderSymbology pendingSymbology_;
  bool symbologyPending_ = false;
  app::MapNetworkRenderSymbology appliedSymbology_;
  bool symbologyApplied_ = false;
  app::InfrastructureEntity selectedKind_ = app::InfrastructureEntity::None;
  QUuid selectedUuid_;
  bool selectionPending_ = false;
  QHash<QUuid, app::InfrastructureEntity> errors_;
  QSet<QUuid> staleErrors_;
  bool errorsPending_ = false;
  bool use3dIconModels_ = false;
  bool iconModelsPending_ = false;
  bool declutter_ = true;
  bool declutterPending_ = false;
  double groundOffsetM_ = 0.0;
  bool groundOffsetPending_ = false;
  double exaggeration_ = 1.0;
  bool exaggerationPending_ = false;
  int undergroundMode_ = 0;
  bool undergroundPending_ = true;
  QHash<quint64, QUuid> entityUuidByKey_;
  bool snapshotHasAttachments_ = false;
  quint64 appliedTerrainRevision_ = 0;
};

}  // namespace velto::map
