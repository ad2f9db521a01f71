#pragma once

// The map editor's interactive layer over the 2D map: entity icons, pipe vertex handles,
// selection highlights, placement previews, the moving selection, tile and rectangle selections,
// simulation error markers and demand-point attachment lines, drawn into one HUD canvas per frame
// from a projection of the network that is cached between frames.

#include <velto/app/network_render_snapshot.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_bgfx_editor_icons.h>
#include <velto/map/map_bgfx_globe_icon_index.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_editor_visual_state.h>

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QUuid>

#include <functional>
#include <optional>

namespace velto::map {

class MapBgfxHudTextCache;
class MapCanvasProjection;

// Liang–Barsky clipping of p0 + t·(p1 − p0), 0 ≤ t ≤ 1, to −16 ≤ x ≤ xMax, −16 ≤ y ≤ yMax.
bool clipSegment(MapBgfxHudPoint p0, MapBgfxHudPoint p1, double xMax, double yMax, double* t0, double* t1);
// A pump's or valve's centre: the second point, or the shorter-way midpoint of two.
model::CoordinateWGS84 deviceLinkCenter(const QList<model::CoordinateWGS84>& polyline);

class MapBgfxEditorOverlay {
public:
  using Icon = MapBgfxEditorIcon;
  using Highlight = MapBgfxEditorHighlight;
  using IconProvider =
      std::function<Icon(MapBgfxHudTextCache*, InfrastructureEntity, const QString&, int, Highlight)>;

  static constexpr std::uint32_t kSelection = 0xff00beffU;
  static constexpr std::uint32_t kPlacement = 0xff008cffU;
  static constexpr std::uint32_t kHandleBlack = 0xff000000U;
  static constexpr std::uint32_t kDeviceBrown = 0xff8b5a2bU;
  static constexpr std::uint32_t kErrorRed = 0xffff0000U;
  static constexpr std::uint32_t kStaleGrey = 0xff808080U;
  static constexpr std::uint32_t kAttachmentBlue = 0xff0078beU;
  static constexpr std::uint32_t kAttachmentSlate = 0xbe46697dU;

  struct DashStrip {
    double thickness = 0.0;
    double dash = 0.0;
    double gap = 0.0;
    double length = 0.0;
    MapBgfxHudSprite sprite;
  };

  struct Disc {
    double radius = 0.0;
    double outlineWidth = 0.0;
    std::uint32_t fill = 0;
    std::uint32_t outline = 0;
    double size = 0.0;
    MapBgfxHudSprite sprite;
  };

  struct Geometry {
    struct Bounds {
      double minX = 0.0;
      double maxX = 0.0;
      double minY = 0.0;
      double maxY = 0.0;
    };
    bool valid = false;
    quint64 revision = 0;
    const app::NetworkRenderSnapshot* snapshot = nullptr;
    QList<MapBgfx2d::WorldPoint> nodeWorld;
    QList<QList<MapBgfx2d::WorldPoint>> linkWorld;
    QList<Bounds> linkBounds;
    QList<MapBgfx2d::WorldPoint> linkCentre;
    QHash<QUuid, int> nodeIndex;
    QHash<QUuid, int> linkIndex;
  };

  // The camera's worldSize is the width of the whole world in logical pixels.
  struct Inputs {
    QSizeF viewport{-1.0, -1.0};
    MapBgfx2d::Camera camera{0.0, 0.0, 256.0, 1.0, 1.0};
    const app::NetworkRenderSnapshot* snapshot = nullptr;
    const MapEditorVisualState* visualState = nullptr;
    const MapEditorViewportRenderState* viewportState = nullptr;
    bool managementActive = false;
    bool networkTranslated = false;
    QPointF networkTranslation;
  };

  // Globe screen resolvers: true and the point in logical pixels when the position is visible;
  // the distance from the camera in metres when asked for (the pointer may be null).
  using TerrainResolver =
      std::function<bool(double longitude, double latitude, MapBgfxHudPoint* point, double* distance)>;
  using AltitudeResolver = std::function<bool(double longitude, double latitude, double altitude,
                                              MapBgfxHudPoint* point, double* distance)>;

  struct GlobeIconAnchor {
    model::CoordinateWGS84 coordinate;
    QUuid uuid;
    InfrastructureEntity kind = InfrastructureEntity::None;
    bool node = false;
    double altitude = 0.0;  // NaN: on the terrain
  };

  // Where an icon was drawn, without its glow margin.
  struct GlobeIconHitArea {
    InfrastructureEntityReference entity;
    QRectF rect;
  };

  void build(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* textCache, const Inputs& inputs);
  // The overlay over the globe. Without a snapshot or visual state only the selections are drawn.
  void buildGlobe(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* textCache,
                  const MapEditorViewportRenderState& viewportState, const TerrainResolver& terrainResolver,
                  const app::NetworkRenderSnapshot* snapshot, int iconSize, QSizeF viewportSize,
                  const MapBgfxGlobeIconIndex::Frustum& frustum, const MapEditorVisualState* visualState,
                  const MapCanvasProjection* projection, const AltitudeResolver& altitudeResolver);
  // The entity of the topmost globe icon drawn last whose rectangle holds the point, edges included.
  std::optional<InfrastructureEntityReference> hitTestGlobeIcon(QPointF point) const;
  void synchronizeGeometry(const app::NetworkRenderSnapshot& snapshot);

  // Valid only during a build.
  MapBgfxHudPoint screen(MapBgfx2d::WorldPoint point) const;
  MapBgfxHudPoint screen(const model::CoordinateWGS84& coordinate) const;
  QList<MapBgfxHudPoint> screenPolyline(const QList<MapBgfx2d::WorldPoint>& points) const;
  QList<MapBgfxHudPoint> screenPolyline(const QList<model::CoordinateWGS84>& points) const;
  bool deviceLinkScreen(int linkIndex, MapBgfxHudPoint* from, MapBgfxHudPoint* centre,
                        MapBgfxHudPoint* to) const;
  bool boundsOnScreen(const Geometry::Bounds& bounds, double margin) const;
  bool onScreen(double x, double y, double width, double height) const;
  const app::NetworkRenderNode* nodeByUuid(const QUuid& uuid) const;

  void drawIcon(double x, double y, const Icon& icon);
  void centeredIcon(MapBgfxHudPoint point, InfrastructureEntity kind, const QString& iconPath, int size,
                    Highlight highlight);
  void bottomAnchoredIcon(MapBgfxHudPoint point, InfrastructureEntity kind, const QString& iconPath, int size,
                          Highlight highlight, bool snapToPixel);

  // Stroke primitives.
  void polyline(const QList<MapBgfxHudPoint>& points, double width, std::uint32_t argb);
  void dashedSegment(MapBgfxHudPoint p0, MapBgfxHudPoint p1, double width, double dash, double gap,
                     double phase, std::uint32_t argb);
  void dashedPolyline(const QList<MapBgfxHudPoint>& points, double width, double dash, double gap,
                      double phase, std::uint32_t argb);
  void dashedCircle(double cx, double cy, double radius, double width, double dash, double gap,
                    std::uint32_t argb);
  DashStrip dashStrip(double thickness, double dash, double gap);
  void disc(double x, double y, double radius, double outlineWidth, std::uint32_t fillArgb,
            std::uint32_t outlineArgb);
  Disc discSprite(double radius, double outlineWidth, std::uint32_t fillArgb, std::uint32_t outlineArgb);
  void strokeRectCentered(const MapBgfxHudRect& rect, double radius, double width, std::uint32_t argb);
  void synchronizeSpriteMemo();

  IconProvider iconProvider;
  Geometry geometry;
  QList<DashStrip> dashStrips;
  QList<Disc> discs;
  std::uint64_t spriteMemoGeneration = 0;
  bool spriteMemoValid = false;

  MapBgfxGlobeIconIndex globeIconIndex;
  quint64 globeIconIndexGeneration = 0;
  QList<GlobeIconAnchor> globeIconAnchors;
  QList<GlobeIconHitArea> globeIconHitAreas;

  // For the tests of single primitives and layers outside a whole build.
  void beginPass(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* textCache, const Inputs* inputs);
  void endPass();

private:
  void buildOnce();
  void staticDetails(bool shifted);
  void tileSelection();
  void rectangleSelection();
  void demandPointAttachments();
  void movingNetwork();
  void selectedPipes();
  void pipePlacement();
  void deviceLinkPlacement();
  void selectedMarkersAndDeviceLinks();
  void simulationErrors();
  void floatingPlacement();
  double devicePixelRatio() const;

  void synchronizeGlobeIcons(const app::NetworkRenderSnapshot& snapshot);
  void globeNetworkIcons(const app::NetworkRenderSnapshot& snapshot, const TerrainResolver& terrainResolver,
                         int iconSize, QSizeF viewportSize, const MapBgfxGlobeIconIndex::Frustum& frustum,
                         const MapEditorVisualState* visualState, const AltitudeResolver& altitudeResolver);
  void globeTileSelection(const MapEditorViewportRenderState& viewportState,
                          const TerrainResolver& terrainResolver);
  void globeEditorVisuals(const app::NetworkRenderSnapshot& snapshot, const MapEditorVisualState& visualState,
                          const MapCanvasProjection& projection, const AltitudeResolver& altitudeResolver,
                          QSizeF viewportSize, int iconSize);
  void synchronizeGlobeLookup(const app::NetworkRenderSnapshot& snapshot);

  MapBgfxHudCanvas* canvas = nullptr;
  MapBgfxHudTextCache* textCache = nullptr;
  const Inputs* inputs = nullptr;
  double screenOffsetX = 0.0;
  double screenOffsetY = 0.0;
  QSet<QUuid> selectedMarkerSet;
  QSet<QUuid> selectedPipeSet;
  QSet<QUuid> movingMarkerSet;
  QSet<QUuid> movingLinkSet;

  const app::NetworkRenderSnapshot* globeIconKeySnapshot = nullptr;
  quint64 globeIconKeyRevision = 0;
  qint64 globeIconKeyNodeCount = -1;
  qint64 globeIconKeyLinkCount = -1;

  // The first node and the first link of each UUID, so that the globe's selection layers find
  // their entities without a search per UUID; keyed like the globe icons.
  struct GlobeLookup {
    const app::NetworkRenderSnapshot* snapshot = nullptr;
    quint64 revision = 0;
    qint64 nodeCount = -1;
    qint64 linkCount = -1;
    QHash<QUuid, int> firstNode;
    QHash<QUuid, int> firstLink;
  };
  GlobeLookup globeLookup;
};

}  // namespace velto::map
