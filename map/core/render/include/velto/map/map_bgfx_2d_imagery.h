#pragma once

// Which Web Mercator tiles cover a 2D view at which level, which uploaded textures stand in for
// the tiles not yet on the GPU (an ancestor's part, finer children), and which are missing.

#include <QList>
#include <QtGlobal>

#include <functional>

namespace velto::map::MapBgfx2dImagery {

struct TileId {
  qint32 z = 0;
  qint32 x = 0;  // wrapped into 0 .. 2^z - 1
  qint32 y = 0;  // 0 at the north edge
  bool operator==(const TileId&) const = default;
};

struct Camera {
  double x = 0.0;  // normalised Web Mercator centre
  double y = 0.0;
  double zoom = 0.0;
  double width = 0.0;  // logical pixels
  double height = 0.0;
};

struct Quad {
  TileId tile;
  double left = 0.0;  // logical pixels, origin top left
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double uMin = 0.0;  // the part of the tile's texture, in tile units
  double vMin = 0.0;
  double uMax = 1.0;
  double vMax = 1.0;
};

struct Request {
  TileId tile;
  qint32 priority = 0;  // squared distance in tiles from the centre tile
};

struct Layout {
  qint32 zoom = 0;
  QList<Quad> draws;  // ancestors, then children, then exact tiles
  QList<Request> requests;
  quint64 signature = 0;
};

Layout buildLayout(const Camera& camera, int minZoom, int maxZoom,
                   const std::function<bool(const TileId&)>& hasTexture);

// The camera of a view centre (degrees), continuous zoom and logical size.
Camera cameraFor(double longitude, double latitude, double zoom, double width, double height);

}  // namespace velto::map::MapBgfx2dImagery
