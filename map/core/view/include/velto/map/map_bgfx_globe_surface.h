#pragma once

// The ground of the 3D globe for one map view: the sky behind the earth, the two polar caps, the
// window of terrain tiles textured with the map's imagery (own tile, else the nearest ancestor in
// the shared atlas, else the missing-tile colour) and the terrain wireframe. The map view owns
// one, initialises it once the device exists, forwards settings and calls render once per globe
// frame. GUI thread only; the owner calls release before the device goes.

#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_globe_surface_gpu.h>
#include <velto/map/map_globe_camera.h>
#include <velto/map/map_globe_heatmap_cells.h>
#include <velto/map/map_globe_heatmap_scene.h>
#include <velto/map/map_globe_surface_preparation.h>

#include <QColor>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace velto::map {

class MapBgfx2dImageryGpu;
class MapModel;
class MapTerrainTileSource;
class MapTileRepository;

inline constexpr std::array<std::uint8_t, 4> kGlobeMissingTileColor = {18, 58, 72, 255};
inline constexpr std::array<std::uint8_t, 4> kGlobePolarCapColor = {235, 240, 245, 255};

class MapBgfxGlobeSurface {
public:
  struct FrameInputs {
    QSize viewportSize;
    QColor background;
    double backgroundOpacity = 0.0;  // 0..1: how strongly the background covers the imagery
    std::int32_t imageryUploadBudget = 0;
    double heatmapOpacity = 0.0;  // 0 leaves the heat map out
  };
  struct FrameResult {
    std::int32_t imageryUploads = 0;
    bool pending = false;  // more work waits: the view should draw another frame
    std::int32_t tilesDrawn = 0;
    std::int32_t heatmapCellsBaked = 0;
    std::int32_t heatmapTiles = 0;
  };
  // Per window tile, in window order.
  struct TileImagery {
    bgfx::TextureHandle texture;
    std::array<float, 4> imageryRect = {0.0f, 0.0f, 1.0f, 1.0f};  // offset u, v and scale u, v
    std::int32_t heatmapPage = -1;
    std::array<float, 4> heatmapRect = {0.0f, 0.0f, 1.0f, 1.0f};
  };

  explicit MapBgfxGlobeSurface(MapModel* model);
  MapBgfxGlobeSurface(const MapBgfxGlobeSurface&) = delete;
  MapBgfxGlobeSurface& operator=(const MapBgfxGlobeSurface&) = delete;

  bool initialize();
  void release();
  bool ready() const { return terrainGpu.ready(); }
  void destroyBuffers();

  FrameResult render(bgfx::ViewId view, const MapGlobeCamera& camera, MapBgfx2dImageryGpu* imageryGpu,
                     const FrameInputs& inputs);
  void prepareSurface(const GeoWgs84Ellipsoid::EcefPositionD& origin, MapBgfx2dImageryGpu* imageryGpu,
                      const FrameInputs& inputs, FrameResult& result);
  void drawWindowTiles(bgfx::ViewId view, const MapBgfxGlobeTerrainGpu::Frame& frame,
                       const std::array<float, 4>& heatmapStyle, FrameResult& result);
  bool drawSky(bgfx::ViewId view, const MapGlobeCameraBasis& basis,
               const GeoWgs84Ellipsoid::EcefPositionD& renderOrigin, const QSize& viewportSize);
  bool uploadWindowGeometry();
  // The frame's window changes: the whole window when it is dirty, else each patch in order; a
  // patch that cannot apply (a negative range, or one the buffer refuses) is replaced by the
  // whole window and ends the patching.
  void uploadWindowChanges(std::vector<MapGlobeSurfaceVertexPatch> patches);
  bool uploadCapGeometry();
  bool uploadWireframe();
  void requestImagery();
  void resolveImagery(MapBgfx2dImageryGpu* imageryGpu, FrameResult* result, std::int32_t budget);
  // Bakes the cells whose stamps changed and gives each window tile its cell, if it has one.
  void resolveHeatmap(double opacity, FrameResult* result);
  void releaseHeatmap();
  // True when the overlay changed; the cells rebake from the scene's new revision.
  bool setHeatmapOverlay(const QList<MapGlobeHeatmapMarker>& markers, double radiusM, double solidFraction);

  void setTileRepository(MapTileRepository* repository);
  void setTerrainRepository(MapTerrainTileSource* repository);
  void notifyTerrainTileAvailable(const QString& key);
  void requestAgain() { imageryRequested = false; }
  void providerChanged();
  void requestTerrainForCurrentView(const QSize& size);
  void invalidateTerrainView();
  void invalidateTerrain();
  void setWireframeVisible(bool visible);
  void setMapVisible(bool visible);
  void setHillshadeVisible(bool visible) { hillshadeVisible = visible; }
  bool hasPendingTerrainMeshes() const;
  void terrainMeshProgress(int* done, int* total, bool* busy) const;

  MapModel* model = nullptr;
  MapTileRepository* tileRepository = nullptr;
  MapGlobeSurfacePreparation preparation;
  bgfx::VertexLayout surfaceLayout;
  bgfx::VertexLayout wireframeLayout;
  MapBgfxGlobeTerrainGpu terrainGpu;
  MapBgfxGlobeTerrainBufferPool bufferPool;
  MapBgfxGlobeTileIndexPool indexPool;
  bool windowDirty = true;
  bool capsDirty = true;
  bool wireframeDirty = true;
  bool imageryRequested = false;
  bool mapVisible = true;
  bool hillshadeVisible = true;
  std::uint64_t terrainRevision = 1;
  std::vector<TileImagery> tileImagery;
  MapGlobeHeatmapScene heatmapScene{20};
  MapBgfxGlobeHeatmapGpu heatmapGpu;
  bgfx::ViewId heatmapBakeViewBase = 1;  // the owner sets it to its surface view + 1
  MapGlobeHeatmapCells heatmapCells;
  MapBgfxGlobeSkyGpu skyGpu;
  // The program loader; the embedded programs unless a test gives its own.
  MapBgfxGlobeProgramLoader programLoader;
  // Seam for tests: edits each frame's window patches before they are sent.
  std::function<void(std::vector<MapGlobeSurfaceVertexPatch>*)> windowPatchFilter;
  std::uint64_t windowFullUploads = 0;   // whole-window uploads sent
  std::uint64_t windowPatchUploads = 0;  // patches sent
};

}  // namespace velto::map
