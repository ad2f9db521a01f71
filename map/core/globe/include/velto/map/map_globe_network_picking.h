#pragma once

// Which network entity lies under a screen point of the globe: tank and reservoir models by ray,
// then junctions, icons, other nodes and links by distance on screen, each with the tolerance of
// what the renderer draws. GUI thread; reads the scene and the renderer's lists only.

#include <velto/map/map_globe_camera.h>
#include <velto/map/map_globe_network_scene.h>

#include <QHash>
#include <QMatrix4x4>
#include <QPointF>
#include <QSet>
#include <QSize>
#include <QUuid>

namespace velto::map {

struct MapGlobeEntityHit {
  quint32 renderId = 0;
  app::InfrastructureEntity kind = app::InfrastructureEntity::None;
  QUuid uuid;

  bool counts() const { return renderId != 0 && kind != app::InfrastructureEntity::None; }
  bool operator==(const MapGlobeEntityHit&) const = default;
};

struct MapGlobePickContext {
  const MapGlobeNetworkScene* scene = nullptr;
  const QHash<quint64, QUuid>* entityUuidByKey = nullptr;
  const QSet<QUuid>* hiddenUuids = nullptr;  // may be null
  bool junctionsVisible = true;
  const QList<MapGlobeTankModelVertex>* tankModelVertices = nullptr;  // may be null
  const QList<MapGlobeReservoirModelVertex>* reservoirModelVertices = nullptr;
};

// Both coordinates NaN when the point lies behind the eye.
QPointF mapGlobeProjectToScreen(const QMatrix4x4& viewProjection, const QVector3D& point,
                                const QSize& viewport);
MapGlobeEntityHit mapGlobeEntityHit(const MapGlobePickContext& context, app::InfrastructureEntity kind,
                                    quint32 renderId);
bool mapGlobeJunctionDrawn(const MapGlobePickContext& context, quint32 renderId);
MapGlobeEntityHit mapGlobeNetworkHitTest(const MapGlobePickContext& context, const QPointF& point,
                                         const MapGlobeCamera& camera, const QSize& viewport);

}  // namespace velto::map
