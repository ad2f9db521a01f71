#pragma once

// The prepared 2D network in normalised Web Mercator world coordinates ([0, 1]², x east from
// longitude -180, y south from the top edge), the world conversion, and the symbology sizes of
// one 2D frame.

#include <velto/app/network_symbology_settings.h>
#include <velto/map/map_retained_network_scene.h>

#include <QList>
#include <QSet>
#include <QtGlobal>

#include <atomic>

namespace velto::map {

namespace MapBgfx2d {

struct WorldPoint {
  double x = 0.0;
  double y = 0.0;
};

// Centre in world units, world size in pixels (256 · 2^zoom), viewport in logical pixels.
struct Camera {
  double centerX = 0.0;
  double centerY = 0.0;
  double worldSize = 0.0;
  double viewportWidth = 1.0;
  double viewportHeight = 1.0;
};

struct ScreenPoint {
  double x = 0.0;
  double y = 0.0;
};

WorldPoint worldFromWgs84(double longitude, double latitude);
// The camera of a view centre and continuous zoom (clamped to -4 .. 24).
Camera cameraFor(double longitude, double latitude, double zoom, double width, double height);

}  // namespace MapBgfx2d

struct MapBgfx2dPolyline {
  quint32 renderId = 0;
  InfrastructureEntity kind = InfrastructureEntity::None;
  bool pipe = false;
  QList<MapBgfx2d::WorldPoint> points;
};

struct MapBgfx2dSegment {
  MapBgfx2d::WorldPoint from;
  MapBgfx2d::WorldPoint to;
  quint32 demandPointRenderId = 0;
};

struct MapBgfx2dPoint {
  double x = 0.0;
  double y = 0.0;
  quint32 renderId = 0;
  InfrastructureEntity kind = InfrastructureEntity::None;
  bool junction = false;
};

struct MapBgfx2dScene {
  // True when it rebuilt the scene; false for an input not valid or already prepared.
  bool prepare(const MapBgfx2dNetworkInput& input);
  // A copy restricted to the given render keys (attachments never), with a new preparation id.
  MapBgfx2dScene filtered(const QSet<quint64>& keys) const;
  // Empty, not prepared, with zeroed revision, generation and preparation id.
  void reset(bool declutter);

  static quint64 takePreparationId();

  QList<MapBgfx2dPolyline> links;
  QList<MapBgfx2dSegment> attachments;
  QList<MapBgfx2dPoint> nodes;
  quint64 sourceRevision = 0;
  quint64 generation = 0;
  quint64 preparationId = 0;
  bool declutter = true;
  bool prepared = false;

private:
  static std::atomic<quint64> nextPreparationId;
};

namespace MapBgfx2dSymbology {

// Logical pixels unless noted.
struct Sizes {
  double linkWidth = 1.0;
  double attachmentWidth = 1.5;
  double nodeRadius = 1.0;
  double iconSize = 1.0;
  double chevronSize = 0.0;
  double chevronHalfStroke = 0.5;
  double heatmapRadius = 0.0;
  double heatmapOpacity = 0.0;      // 0 .. 1
  double heatmapSolidCenter = 0.0;  // 0 .. 0.9
};

Sizes sizes(const app::MapNetworkRenderSymbology& symbology, double latitude, double zoom);

}  // namespace MapBgfx2dSymbology

}  // namespace velto::map
