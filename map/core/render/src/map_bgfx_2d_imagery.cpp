#include <velto/map/map_bgfx_2d_imagery.h>
#include <velto/map/map_bgfx_2d_scene.h>

#include <algorithm>
#include <cmath>

namespace velto::map::MapBgfx2dImagery {

Camera cameraFor(double longitude, double latitude, double zoom, double width, double height) {
  const MapBgfx2d::WorldPoint centre = MapBgfx2d::worldFromWgs84(longitude, latitude);
  return {centre.x, centre.y, zoom, width, height};
}

Layout buildLayout(const Camera& camera, int minZoom, int maxZoom,
                   const std::function<bool(const TileId&)>& hasTexture) {
  Layout layout;
  if (!std::isfinite(camera.x) || !std::isfinite(camera.y) || !std::isfinite(camera.zoom) ||
      !(camera.width > 0.0) || !(camera.height > 0.0)) {
    return layout;
  }
  const double rounded = std::clamp(std::round(camera.zoom), -1.0e6, 1.0e6);
  const int z = std::min(std::max(static_cast<int>(rounded), minZoom), maxZoom);
  layout.zoom = z;
  if (z < 0 || z > 30) {
    return layout;
  }
  const qint64 n = qint64(1) << z;
  const bool children = z < maxZoom;
  const double tilePx = std::exp2(camera.zoom) * 256.0 / static_cast<double>(n);
  const double cx = camera.x * static_cast<double>(n);
  const double cy = camera.y * static_cast<double>(n);
  const double hw = camera.width / 2.0 / tilePx;
  const double hh = camera.height / 2.0 / tilePx;
  if (!std::isfinite(hw) || !std::isfinite(hh) || std::abs(cx) > 1e12 || std::abs(cy) > 1e12 || hw > 1e9 ||
      hh > 1e9) {
    return layout;
  }
  const auto xMin = static_cast<qint64>(std::floor(cx - hw)) - 1;
  const auto xMax = static_cast<qint64>(std::floor(cx + hw)) + 1;
  const qint64 yMin = std::max<qint64>(0, static_cast<qint64>(std::floor(cy - hh)) - 1);
  const qint64 yMax = std::min<qint64>(n - 1, static_cast<qint64>(std::floor(cy + hh)) + 1);

  quint64 h = 0x14650fb0739d0383ull;
  for (const qint64 value : {qint64(z), xMin, xMax, yMin, yMax}) {
    h = (h ^ static_cast<quint64>(value)) * 0x100000001b3ull;
  }
  layout.signature = h;
  if (yMax < yMin) {
    return layout;
  }

  const auto screenX = [&](double c) { return (c - cx) * tilePx + camera.width / 2.0; };
  const auto screenY = [&](double r) { return (r - cy) * tilePx + camera.height / 2.0; };
  const double centreColumn = std::floor(cx);
  const double centreRow = std::floor(cy);
  QList<Quad> ancestors;
  QList<Quad> childQuads;
  QList<Quad> exact;
  for (qint64 r = yMin; r <= yMax; ++r) {
    for (qint64 c = xMin; c <= xMax; ++c) {
      const qint64 wrapped = ((c % n) + n) % n;
      const TileId tile{z, static_cast<qint32>(wrapped), static_cast<qint32>(r)};
      const double left = screenX(static_cast<double>(c));
      const double right = screenX(static_cast<double>(c + 1));
      const double top = screenY(static_cast<double>(r));
      const double bottom = screenY(static_cast<double>(r + 1));
      if (hasTexture(tile)) {
        exact.append({tile, left, top, right, bottom, 0.0, 0.0, 1.0, 1.0});
        continue;
      }
      const double dc = static_cast<double>(c) - centreColumn;
      const double dr = static_cast<double>(r) - centreRow;
      layout.requests.append({tile, static_cast<qint32>(std::min(dc * dc + dr * dr, 2147483647.0))});
      for (int k = z - 1; k >= std::max(0, z - 8); --k) {
        const int s = z - k;
        const TileId ancestor{k, tile.x >> s, tile.y >> s};
        if (hasTexture(ancestor)) {
          const double scale = 1.0 / static_cast<double>(1 << s);
          const double uMin = static_cast<double>(tile.x - (ancestor.x << s)) * scale;
          const double vMin = static_cast<double>(tile.y - (ancestor.y << s)) * scale;
          ancestors.append({ancestor, left, top, right, bottom, uMin, vMin, uMin + scale, vMin + scale});
          break;
        }
      }
      if (children) {
        const double midX = 0.5 * (left + right);
        const double midY = 0.5 * (top + bottom);
        for (int l = 0; l < 4; ++l) {
          const TileId child{z + 1, 2 * tile.x + (l & 1), 2 * tile.y + (l >> 1)};
          if (hasTexture(child)) {
            childQuads.append({child, (l & 1) != 0 ? midX : left, (l >> 1) != 0 ? midY : top,
                               (l & 1) != 0 ? right : midX, (l >> 1) != 0 ? bottom : midY, 0.0, 0.0, 1.0,
                               1.0});
          }
        }
      }
    }
  }
  layout.draws.reserve(ancestors.size() + childQuads.size() + exact.size());
  layout.draws.append(ancestors);
  layout.draws.append(childQuads);
  layout.draws.append(exact);
  std::stable_sort(layout.requests.begin(), layout.requests.end(),
                   [](const Request& a, const Request& b) { return a.priority < b.priority; });
  return layout;
}

}  // namespace velto::map::MapBgfx2dImagery
