#pragma once

// What the map view holds to draw the water network on the globe: the network scene, the intake
// that defers every input to the next frame, the GPU pools, and one frame's work (apply inputs,
// upload only the dirty stream groups, keep the icons back to front, draw). Also the pick under a
// screen point. A plain class used on the GUI thread only; release() must run while the device
// is alive.

#include <velto/map/map_bgfx_globe_network_gpu.h>
#include <velto/map/map_globe_network_intake.h>
#include <velto/map/map_globe_network_picking.h>
#include <velto/map/map_globe_network_scene.h>

#include <QImage>
#include <QList>
#include <QSize>
#include <QVector3D>

namespace velto::map {

class MapBgfxGlobeNetwork {
public:
  struct FrameResult {
    int drawCalls = 0;
    std::uint64_t uploadedBytes = 0;
  };

  MapBgfxGlobeNetwork() = default;
  MapBgfxGlobeNetwork(const MapBgfxGlobeNetwork&) = delete;
  MapBgfxGlobeNetwork& operator=(const MapBgfxGlobeNetwork&) = delete;

  // Deferred inputs: they take effect at the next frame or pick.
  MapGlobeNetworkIntake& intake() { return intake_; }
  const MapGlobeNetworkIntake& intake() const { return intake_; }
  void setTerrainElevationResolver(MapGlobeNetworkScene::TerrainElevationResolver resolver);
  void setSurfaceHeightResolver(MapGlobeNetworkScene::SurfaceHeightResolver resolver);
  // Converted now; they reach the GPU at the next initialize.
  void setModelImages(const QImage& tank, const QImage& reservoir);
  void setProgramLoader(MapBgfxGlobeProgramLoader loader) { programLoader_ = std::move(loader); }
  void setTerrainRevision(quint64 revision) { terrainRevision_ = revision; }

  bool initialize();
  void release();
  bool ready() const { return resources_.ready() && layouts_.valid(); }

  FrameResult render(bgfx::ViewId view, const MapGlobeCamera& camera, const QSize& viewport,
                     bgfx::TextureHandle iconAtlas, const MapBgfx2dStyleBinding& style);
  // Applies the inputs, then the scene's X-ray refresh; true when that changed the X-ray streams.
  bool refreshUndergroundXRay();
  void markDirty(quint32 groups);
  MapGlobeEntityHit hitTest(const QPointF& point, const MapGlobeCamera& camera, const QSize& viewport);

  const MapGlobeNetworkScene& scene() const { return scene_; }
  MapGlobeNetworkScene& scene() { return scene_; }
  const MapBgfxGlobeBufferPool& buffers() const { return buffers_; }
  quint32 dirtyStreams() const { return dirtyStreams_; }
  const QList<MapGlobeTankModelVertex>& tankModelVertices() const { return tankModelVertices_; }
  const QList<MapGlobeReservoirModelVertex>& reservoirModelVertices() const {
    return reservoirModelVertices_;
  }

private:
  void synchronize();
  void absorb(const MapGlobeNetworkIntake::Result& result);
  void ensureModelVertices();
  std::uint64_t uploadStreams();
  std::uint64_t updateIconDrawOrder(const QVector3D& eye);

  MapGlobeNetworkScene scene_;
  MapGlobeNetworkIntake intake_;
  QList<MapGlobeTankModelVertex> tankModelVertices_;
  QList<MapGlobeReservoirModelVertex> reservoirModelVertices_;
  QList<MapGlobeJunctionVertex> junctionVertices_;
  QList<MapGlobeJunctionVertex> undergroundJunctionVertices_;
  bool modelVerticesDirty_ = true;
  quint64 terrainRevision_ = 0;
  quint32 dirtyStreams_ = kMapGlobeGroupAll;
  bool iconOrderDirty_ = true;
  QVector3D lastIconEye_;
  MapBgfxGlobeVertexLayouts layouts_;
  MapBgfxGlobeResourcePool resources_;
  MapBgfxGlobeBufferPool buffers_;
  MapBgfxGlobeProgramLoader programLoader_;
  QImage tankImage_;
  QImage reservoirImage_;
};

}  // namespace velto::map
