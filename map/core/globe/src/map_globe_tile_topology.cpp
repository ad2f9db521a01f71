/*
 * Supplies the triangle index lists shared by globe tiles of equal segment count, and the depth of
 * a tile's skirt. Each list is built on first request under a mutex and then left unchanged for
 * the life of the process, so a returned reference stays readable after the lock is released.
 */
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_globe_tile_topology.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>

namespace velto::map {

namespace {

struct TileIndexCache {
  std::mutex mutex;
  // Indexed directly by segment count; an empty entry means not built yet, and slot 0 stays
  // unused.
  std::array<std::vector<std::uint16_t>, kMapGlobeTileMaxSegments + 1> lists;
  const std::vector<std::uint16_t> empty{};
};

TileIndexCache& tileIndexCache() {
  static TileIndexCache cache;
  return cache;
}

void buildTileIndexList(int n, std::vector<std::uint16_t>* out) {
  const int side = n + 1;
  // Six indices per grid cell plus six per skirt quad: n = 64 gives 24576 + 1536 = 26112.
  out->reserve(std::size_t(6 * n * n + 24 * n));
  auto triangle = [out](int a, int b, int c) {
    out->push_back(std::uint16_t(a));
    out->push_back(std::uint16_t(b));
    out->push_back(std::uint16_t(c));
  };
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const int tl = r * side + c;
      const int tr = tl + 1;
      const int bl = tl + side;
      const int br = bl + 1;
      triangle(tl, bl, tr);
      triangle(tr, bl, br);
    }
  }
  // Edge vertex k of each skirt strip: north, south, west, east.
  const int skirtBase = side * side;
  for (int edge = 0; edge < 4; ++edge) {
    for (int k = 0; k < n; ++k) {
      auto gridVertex = [&](int i) {
        switch (edge) {
          case 0:
            return i;
          case 1:
            return n * side + i;
          case 2:
            return i * side;
          default:
            return i * side + n;
        }
      };
      // Skirt vertices follow the grid, n + 1 per edge: with n = 2 the west strip starts at 9 + 2
      // * 3 = 15.
      const int s0 = skirtBase + edge * side + k;
      triangle(gridVertex(k), s0, gridVertex(k + 1));
      triangle(gridVertex(k + 1), s0, s0 + 1);
    }
  }
}

}  // namespace

const std::vector<std::uint16_t>& mapGlobeTileIndices(int n) {
  TileIndexCache& cache = tileIndexCache();
  if (n < 1 || n > kMapGlobeTileMaxSegments) {
    return cache.empty;
  }
  const std::lock_guard lock(cache.mutex);
  std::vector<std::uint16_t>& list = cache.lists[std::size_t(n)];
  if (list.empty()) {
    buildTileIndexList(n, &list);
  }
  return list;
}

// Takes the vertex spacing at the latitude of the tile's centre row, at least 20 m. With 10 m
// spacing, 100 m extra and exaggeration 2 the depth is (20 + 100) * 2 = 240 m; exaggeration below
// 1 does not shrink it.
double mapGlobeTileSkirtDepthM(int zoom, int y, int n, double exaggeration, double extraM) {
  const double tiles = std::ldexp(1.0, zoom);
  const double lat =
      std::atan(std::sinh(std::numbers::pi - (double(y) + 0.5) * 2.0 * std::numbers::pi / tiles));
  const double spacing = GeoWebMercator::tileWidthM(lat, zoom) / double(n > 0 ? n : 1);
  // NaN fails the comparison and counts as 1.
  return (std::max(spacing, 20.0) + extraM) * (exaggeration > 1.0 ? exaggeration : 1.0);
}

}  // namespace velto::map
