#pragma once

// The map's retained copy of a network render snapshot with its lookup indexes, and the plain
// input records of the 2D pipeline made from it. The lists share the snapshot's storage.

#include <velto/app/infrastructure_entity.h>
#include <velto/app/network_render_snapshot.h>

#include <QHash>
#include <QList>
#include <QUuid>
#include <QtGlobal>

namespace velto::map {

using app::InfrastructureEntity;

// kind · 2^32 + render id; render id 0 is never an entity.
inline quint64 mapRenderKey(InfrastructureEntity kind, quint32 renderId) {
  return (static_cast<quint64>(kind) << 32) | renderId;
}
inline quint32 mapRenderKeyId(quint64 key) {
  return static_cast<quint32>(key & 0xffffffffu);
}
inline InfrastructureEntity mapRenderKeyKind(quint64 key) {
  return static_cast<InfrastructureEntity>((key >> 32) & 0xffu);
}

struct MapRetainedNetworkEntity {
  InfrastructureEntity kind = InfrastructureEntity::None;
  quint32 renderId = 0;
  qint64 index = 0;
};

// A cell of 0.25° × 0.25°.
struct MapRetainedNetworkChunk {
  QList<qint64> nodes;
  QList<qint64> links;
  QList<qint64> attachments;
};

// Finite, with a latitude within ±90°.
bool mapCoordinateUsable(double longitude, double latitude);
// latitude cell · 2^32 + longitude cell.
quint64 mapRetainedChunkKey(double longitude, double latitude);

struct MapRetainedNetworkScene {
  struct Change {
    bool geometry = false;
    bool names = false;
  };

  // The snapshot rule: a new geometry revision replaces the lists and rebuilds the indexes; a
  // new visual revision alone copies the names when the counts agree.
  Change assignSnapshot(const app::NetworkRenderSnapshot& snapshot);
  void rebuildIndex();

  quint64 geometryRevision = 0;
  quint64 visualRevision = 0;
  QList<app::NetworkRenderNode> nodes;
  QList<app::NetworkRenderLink> links;
  QList<app::NetworkRenderDemandPointAttachment> attachments;
  QHash<QUuid, MapRetainedNetworkEntity> nodeIndex;
  QHash<QUuid, MapRetainedNetworkEntity> linkIndex;
  QHash<QUuid, qint64> attachmentIndex;
  QHash<quint64, MapRetainedNetworkChunk> chunks;
  bool valid = false;
};

struct MapBgfx2dGeoPoint {
  double longitude = 0.0;
  double latitude = 0.0;
};

struct MapBgfx2dInputNode {
  quint32 renderId = 0;
  InfrastructureEntity kind = InfrastructureEntity::None;
  double longitude = 0.0;
  double latitude = 0.0;
  bool junction = false;
};

struct MapBgfx2dInputLink {
  quint32 renderId = 0;
  InfrastructureEntity kind = InfrastructureEntity::None;
  quint32 startNodeRenderId = 0;
  quint32 endNodeRenderId = 0;
  QList<MapBgfx2dGeoPoint> points;
  bool pipe = false;
};

struct MapBgfx2dInputAttachment {
  quint32 demandPointRenderId = 0;
  double fromLongitude = 0.0;
  double fromLatitude = 0.0;
  double toLongitude = 0.0;
  double toLatitude = 0.0;
};

struct MapBgfx2dNetworkInput {
  bool valid = false;
  quint64 revision = 0;
  QList<MapBgfx2dInputNode> nodes;
  QList<MapBgfx2dInputLink> links;
  QList<MapBgfx2dInputAttachment> attachments;
};

// Every retained entity, usable coordinates or not; not valid for a scene not yet valid.
MapBgfx2dNetworkInput mapBgfx2dNetworkInput(const MapRetainedNetworkScene& scene);

}  // namespace velto::map
