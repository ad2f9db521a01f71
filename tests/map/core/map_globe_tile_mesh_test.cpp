/*
 * Drives the globe terrain pipeline with analytic height functions and compares the results with
 * values worked out separately. A height function is sampled into 65 by 65 tiles (sampledTile),
 * wrapped in a mesh request with a local origin (requestFor) and meshed; meshedWindow joins
 * several meshes into one surface for the ray, height and camera tests. Vertex positions are
 * relative to a render origin, so a mesh can only be read back with the request or window it was
 * built for. Index lists and edge helpers share one vertex order: the grid row by row from the
 * north-west, then the north, south, west and east skirts.
 */
#include <velto/map/geo_web_mercator.h>
#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_clock.h>
#include <velto/map/map_globe_camera.h>
#include <velto/map/map_globe_picking.h>
#include <velto/map/map_globe_surface_preparation.h>
#include <velto/map/map_globe_surface_scene.h>
#include <velto/map/map_globe_terrain_navigation.h>
#include <velto/map/map_globe_tile_topology.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_mesh_scheduler.h>
#include <velto/map/map_terrain_repository.h>

#include <gtest/gtest.h>
#include <GeographicLib/Geocentric.hpp>

#include <QThread>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>

namespace velto::map {
namespace {

// An independent builder: the four edges as vertex lists, then one strip per edge.
std::vector<std::uint16_t> referenceTileIndices(int n) {
  // A tile of n cells per side has n + 1 vertices per side, because both borders are included.
  // With n = 1 the grid is vertices 0 to 3 and the first skirt vertex is 4.
  const int side = n + 1;
  std::vector<std::uint16_t> out;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      // The corners are a north-west, b north-east, d south-west and e south-east. Both triangles
      // share the diagonal from b to d, and the height sampling tested further down depends on
      // this same split.
      const int a = r * side + c, b = a + 1, d = a + side, e = d + 1;
      out.insert(out.end(), {std::uint16_t(a), std::uint16_t(d), std::uint16_t(b), std::uint16_t(b),
                             std::uint16_t(d), std::uint16_t(e)});
    }
  }
  // The order of these four lists fixes where each skirt lies in the vertex array: north, south,
  // west, east. Reordering them would break the skirt offsets used in the edge tests.
  std::vector<std::vector<int>> edges(4);
  for (int i = 0; i <= n; ++i) {
    edges[0].push_back(i);
    edges[1].push_back(n * side + i);
    edges[2].push_back(i * side);
    edges[3].push_back(i * side + n);
  }
  // Skirt vertices follow the grid in blocks of n + 1, one block per edge. Corners are therefore
  // repeated: for n = 1 the north skirt is 4 and 5, the south skirt 6 and 7.
  int skirt = side * side;
  for (const std::vector<int>& edge : edges) {
    for (int k = 0; k < n; ++k) {
      out.insert(out.end(), {std::uint16_t(edge[std::size_t(k)]), std::uint16_t(skirt + k),
                             std::uint16_t(edge[std::size_t(k) + 1]), std::uint16_t(edge[std::size_t(k) + 1]),
                             std::uint16_t(skirt + k), std::uint16_t(skirt + k + 1)});
    }
    skirt += side;
  }
  return out;
}

TEST(MapGlobeTileTopology, IndexListsMatchAnIndependentBuilder) {
  // Written out by hand for a single cell, so that the reference builder is not the only witness:
  // two grid triangles first, then two triangles for each of the four skirts.
  const std::vector<std::uint16_t> one = {0, 2, 1, 1, 2, 3, 0, 4, 1, 1, 4,  5, 2, 6,  3,
                                          3, 6, 7, 0, 8, 2, 2, 8, 9, 1, 10, 3, 3, 10, 11};
  EXPECT_EQ(mapGlobeTileIndices(1), one);
  // The list length is 6 indices per cell plus 6 for each of the n segments on four edges, which
  // gives 6n² + 24n. For n = 1 that is 30, for n = 64 it is 26112.
  for (int n = 1; n <= 64; ++n) {
    const std::vector<std::uint16_t>& list = mapGlobeTileIndices(n);
    ASSERT_EQ(list, referenceTileIndices(n)) << n;
    EXPECT_EQ(list.size(), std::size_t(6 * n * n + 24 * n));
    // A second call has to return the very same list object, not an equal copy, so a repeated
    // lookup for one size costs no rebuild.
    EXPECT_EQ(&mapGlobeTileIndices(n), &list);
  }
  // At 64 segments there are 65 * 65 = 4225 grid vertices and 4 * 65 = 260 skirt vertices, 4485 in
  // all. The highest index is therefore 4484, which still fits 16 bits.
  EXPECT_EQ(*std::max_element(mapGlobeTileIndices(64).begin(), mapGlobeTileIndices(64).end()), 4484);
  // Sizes outside 1 to 64 give an empty list instead of an error, so a caller can draw nothing for
  // them.
  for (const int n : {0, 65, -3}) {
    EXPECT_TRUE(mapGlobeTileIndices(n).empty()) << n;
  }
}

TEST(MapGlobeTileTopology, SkirtDepthFollowsCellSpacingWithAFloor) {
  struct Case {
    int zoom, y, n;
    double exaggeration, extra, depth;
  };
  // Cell width in metres at the middle latitude of row 511: the equator's length over 1024 tiles
  // and 64 cells, shrunk by the cosine of the latitude. It comes to about 611.5 m.
  const double equatorCell =
      40075016.68557849 / 1024.0 / 64.0 * std::cos(std::atan(std::sinh(M_PI / 1024.0)));
  // The depth is the larger of cell width and 20 m, plus the extra, times the exaggeration, where
  // an exaggeration below 1 or NaN counts as 1. The last row shows the order of the steps: (20 +
  // 1) * 3 = 63, so the floor is applied before the extra is added and before scaling. It also has
  // a segment count of 0, which must not lead to a division by zero.
  const Case cases[] = {
      {10, 511, 64, 1.0, 0.0, equatorCell},  // the row just north of the equator
      {10, 511, 64, 2.0, 100.0, (equatorCell + 100.0) * 2.0},
      {10, 511, 64, 0.3, 0.0, equatorCell},  // below 1 counts as 1
      {10, 511, 64, std::nan(""), 0.0, equatorCell},
      {14, 0, 64, 1.0, 50.0, 70.0},  // near the pole the floor of 20 m holds
      {20, 5, 0, 3.0, 1.0, 63.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(mapGlobeTileSkirtDepthM(c.zoom, c.y, c.n, c.exaggeration, c.extra), c.depth, 1e-6) << c.zoom;
  }
}

// Terrain from a height function of longitude and latitude (degrees), sampled on a tile's grid.
using HeightField = std::function<double(double lon, double lat)>;

// Samples include both borders: k = 64 lands on the west edge of the next tile, so neighbours
// sampled from one field agree along their shared edge. The minimum and maximum are kept in double
// from the unrounded heights, while the stored samples are floats.
MapTerrainTile sampledTile(const HeightField& field, int zoom, int x, int y) {
  MapTerrainTile tile;
  // The address is unsigned, so a negative x or y would wrap to a huge number. Callers leave the
  // neighbours out when they work on the first or last row.
  tile.address = {zoom, std::uint32_t(x), std::uint32_t(y)};
  tile.dataset = QStringLiteral("dem");
  tile.verticalDatum = MapTerrainVerticalDatum::Egm96;
  tile.elevations.resize(MapTerrainTile::kSampleCount);
  // Starting from the opposite infinities lets the first sample set both bounds. A field that
  // returns NaN changes neither, because the comparisons inside std::min and std::max are false,
  // and such a tile keeps a minimum above its maximum.
  tile.minimumElevationM = INFINITY;
  tile.maximumElevationM = -INFINITY;
  for (int j = 0; j < 65; ++j) {
    for (int k = 0; k < 65; ++k) {
      const double h = field(GeoWebMercator::tileXToLon(x + k / 64.0, zoom),
                             GeoWebMercator::tileYToLat(y + j / 64.0, zoom));
      tile.elevations[j * 65 + k] = float(h);
      tile.minimumElevationM = std::min(tile.minimumElevationM, h);
      tile.maximumElevationM = std::max(tile.maximumElevationM, h);
    }
  }
  return tile;
}

// Builds a request whose mesh tile and terrain tile are the same. Tests that want a finer mesh
// over coarser terrain overwrite zoom, x, terrainX and y afterwards, and the samples stay those of
// the original tile.
MapTerrainMeshRequest requestFor(const HeightField& field, int zoom, int x, int y, bool neighbours = true) {
  MapTerrainMeshRequest request;
  request.tile = sampledTile(field, zoom, x, y);
  request.hasFullGrid = true;
  if (neighbours) {
    request.westTile = sampledTile(field, zoom, x - 1, y);
    request.eastTile = sampledTile(field, zoom, x + 1, y);
    request.northTile = sampledTile(field, zoom, x, y - 1);
    request.southTile = sampledTile(field, zoom, x, y + 1);
  }
  request.x = request.terrainX = x;
  request.y = y;
  request.zoom = request.terrainZoom = zoom;
  // The origin is the tile's centre on the ellipsoid. Keeping it near the vertices keeps their
  // relative coordinates small, where a float is still precise to a fraction of a millimetre.
  const GeoWgs84Ellipsoid::EcefPositionD origin = GeoWgs84Ellipsoid::geodeticToEcefD(
      GeoWebMercator::tileXToLon(x + 0.5, zoom), GeoWebMercator::tileYToLat(y + 0.5, zoom), 0.0);
  request.renderOrigin[0] = origin.x;
  request.renderOrigin[1] = origin.y;
  request.renderOrigin[2] = origin.z;
  return request;
}

// Adds the render origin back in double and converts to a height above the ellipsoid. The request
// has to be the one the mesh was built from, since another origin would give a meaningless height.
double vertexHeight(const MapTerrainMeshVertex& v, const MapTerrainMeshRequest& r) {
  double lon = 0, lat = 0, h = 0;
  GeoWgs84Ellipsoid::ecefToGeodetic(
      GeoWgs84Ellipsoid::EcefPositionD{v.position[0] + r.renderOrigin[0], v.position[1] + r.renderOrigin[1],
                                       v.position[2] + r.renderOrigin[2]},
      &lon, &lat, &h);
  return h;
}

// Height of an edge polyline (edge vertices, or their skirt) at fraction t along it.
double edgeHeightAt(const MapTerrainMeshResult& mesh, const MapTerrainMeshRequest& r, bool southEdge,
                    bool skirt, double t) {
  const int n = mesh.gridSegments, side = n + 1;
  const double at = t * n;
  // The cap at n - 1 makes t = 1 use the last segment: with n = 64, at is 64, k is 63 and the
  // weight at - k is 1. Without it, k + 1 would run past the edge.
  const int k = std::min(int(std::floor(at)), n - 1);
  auto index = [&](int i) {
    if (southEdge) {
      return skirt ? side * side + side + i : n * side + i;  // the fine tile's south edge
    }
    // The west skirt comes after the north and south blocks, hence 2 * side. On the west edge
    // itself, consecutive vertices are a whole row apart.
    return skirt ? side * side + 2 * side + i : i * side;  // the coarse tile's west edge
  };
  const double a = vertexHeight(mesh.vertices[std::size_t(index(k))], r);
  const double b = vertexHeight(mesh.vertices[std::size_t(index(k + 1))], r);
  return a + (b - a) * (at - k);
}

// Fine and coarse meshes sample the same field at different spacing, so their shared border does
// not line up. The test requires that each side's skirt reaches at least down to the other side's
// edge, which is what hides the gap.
TEST(MapTerrainMesh, EdgesAgainstCoarserNeighboursStayWithinEachOthersSkirts) {
  // A fixed seed keeps the twelve terrains the same on each run, so a failing trial number can be
  // reproduced.
  std::mt19937 random(5);
  std::uniform_real_distribution<double> phase(0, 6.3), amplitude(50, 400);
  for (int trial = 0; trial < 12; ++trial) {
    const double p1 = phase(random), p2 = phase(random), a1 = amplitude(random), a2 = amplitude(random);
    const HeightField field = [=](double lon, double lat) {
      return 600 + a1 * std::sin(lon * 300 + p1) * std::cos(lat * 250 + p2) +
             a2 * std::sin(lat * 900 + lon * 700);
    };
    // Cycles through neighbours that are one, two and three levels coarser.
    const int levels = 1 + trial % 3;
    const int zoom = 13;
    const int coarseZoom = zoom - levels;
    // The fine tile's east edge meets the coarse tile's west edge; both use their own level's terrain.
    const int fineX = (5 << levels) - 1, fineY = 3 << levels;
    // The fine tile is the last column before coarse column 5 and the first row of coarse row 3.
    // One level apart, fineX is 9, so its east edge is at 10 / 2 = 5 in coarse columns.
    const MapTerrainMeshRequest fine =
        requestFor(field, zoom, 4000 * (1 << levels) + fineX, 3000 * (1 << levels) + fineY);
    const MapTerrainMeshRequest coarse = requestFor(field, coarseZoom, 4000 + 5, 3000 + 3);
    const MapTerrainMeshResult fineMesh = buildTerrainMeshResult(fine);
    const MapTerrainMeshResult coarseMesh = buildTerrainMeshResult(coarse);
    ASSERT_EQ(fineMesh.gridSegments, 64);
    ASSERT_EQ(coarseMesh.gridSegments, 64);
    // The fine east edge spans fraction [start, start + 1/s] of the coarse west edge.
    const double s = 1 << levels;
    // The fine row is a multiple of 2^levels, so start is 0 here: one level apart, the fine edge
    // covers the north half of the coarse edge, two levels apart the north quarter.
    const double start = double(fineY % (1 << levels)) / s;
    const int n = 64, side = 65;
    int checked = 0;
    for (int i = 0; i <= n; ++i) {
      const MapTerrainMeshVertex& edge = fineMesh.vertices[std::size_t(i * side + n)];
      // Three skirt blocks come before the east one, hence 3 * side. Entry i of that block hangs
      // below row i of the east edge.
      const MapTerrainMeshVertex& skirt = fineMesh.vertices[std::size_t(side * side + 3 * side + i)];
      const double t = start + double(i) / n / s;
      const double h = vertexHeight(edge, fine);
      const double coarseEdge = edgeHeightAt(coarseMesh, coarse, false, false, t);
      const double coarseSkirt = edgeHeightAt(coarseMesh, coarse, false, true, t);
      // Both directions are needed, since either surface may be the higher one at a given point.
      // If the fine edge is higher its skirt must reach the coarse edge, and if it is lower the
      // coarse skirt must reach down to it.
      EXPECT_GE(h, coarseSkirt) << trial << " " << i;
      EXPECT_GE(coarseEdge, vertexHeight(skirt, fine)) << trial << " " << i;
      ++checked;
    }
    EXPECT_EQ(checked, 65);
  }
}

// Maps a byte from 0 to 255 onto -1 to 1. Zero has no exact byte (127 gives -0.004 and 128 gives
// +0.004), so comparisons of unpacked normals need a tolerance.
double unpackNormal(std::uint8_t b) {
  return b / 127.5 - 1.0;
}

// Checks positions against GeographicLib and normals against a gradient taken straight from the
// height function, so neither expected value comes from the mesh code itself.
TEST(MapTerrainMesh, SlopeConeAndRidgeTilesFollowTheGeodeticFormula) {
  const int zoom = 12, x = 2148, y = 1436;
  const double lon0 = GeoWebMercator::tileXToLon(x + 0.5, zoom),
               lat0 = GeoWebMercator::tileYToLat(y + 0.5, zoom);
  const double perDegree = 6378137.0 * M_PI / 180.0;
  // These flat distances only define the shapes. The mesh and the expected values evaluate the
  // same function, so the flat approximation adds no error to the comparison.
  auto east = [=](double lon) { return (lon - lon0) * perDegree * std::cos(lat0 * M_PI / 180); };
  auto north = [=](double lat) { return (lat - lat0) * perDegree; };
  struct Shape {
    const char* name;
    HeightField field;
    // Tells where the surface has a usable gradient. Cells here are about 104 m wide, so 400 m
    // keeps the differences taken by the mesh and by this test clear of the cone's tip and the
    // ridge's crest.
    std::function<bool(double, double)> smoothAt;
  };
  const Shape shapes[] = {
      {"slope", [=](double lon, double lat) { return 1000 + 0.2 * east(lon) - 0.1 * north(lat); },
       [](double, double) { return true; }},
      {"cone", [=](double lon, double lat) { return 3000 - 0.4 * std::hypot(east(lon), north(lat)); },
       [=](double lon, double lat) { return std::hypot(east(lon), north(lat)) > 400; }},
      {"ridge", [=](double lon, double lat) { return 2000 - 0.3 * std::abs(north(lat) - 0.2 * east(lon)); },
       [=](double lon, double lat) { return std::abs(north(lat) - 0.2 * east(lon)) > 400; }},
  };
  const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const MapTerrainMeshRequest request = requestFor(shape.field, zoom, x, y);
    const MapTerrainMeshResult mesh = buildTerrainMeshResult(request);
    ASSERT_EQ(mesh.vertices.size(), std::size_t(mapGlobeTileVertexCount(64)));
    EXPECT_EQ(mesh.missingNeighbours, 0);
    int normals = 0;
    for (int r = 0; r <= 64; ++r) {
      for (int c = 0; c <= 64; ++c) {
        const MapTerrainMeshVertex& v = mesh.vertices[std::size_t(r * 65 + c)];
        const double lon = GeoWebMercator::tileXToLon(x + c / 64.0, zoom),
                     lat = GeoWebMercator::tileYToLat(y + r / 64.0, zoom);
        // Rounded through float because sampledTile stores floats. The expected position then
        // starts from the same height as the mesh vertex.
        const double h = double(float(shape.field(lon, lat)));
        double ex = 0, ey = 0, ez = 0;
        earth.Forward(lat, lon, h, ex, ey, ez);
        ASSERT_NEAR(v.position[0] + request.renderOrigin[0], ex, 1e-3);
        ASSERT_NEAR(v.position[1] + request.renderOrigin[1], ey, 1e-3);
        ASSERT_NEAR(v.position[2] + request.renderOrigin[2], ez, 1e-3);
        EXPECT_FLOAT_EQ(v.texCoord[0], c / 64.0f);
        EXPECT_FLOAT_EQ(v.texCoord[1], r / 64.0f);
        // Positions and texture coordinates are checked at each vertex, including those at a
        // crease. Only the normal check is skipped there.
        if (!shape.smoothAt(lon, lat)) {
          continue;
        }
        // The analytic normal from the height field's gradient in metres of the local frame.
        const double dl = 1e-5;
        const double phi = lat * M_PI / 180, lam = lon * M_PI / 180;
        // The two radii of curvature of the WGS84 ellipsoid turn degrees into metres: the prime
        // vertical radius for steps east, the meridional one for steps north. A sphere's single
        // radius would tilt the expected normal slightly.
        const double e2 = 0.0066943799901413165, w = std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
        const double primeVertical = 6378137.0 / w, meridional = 6378137.0 * (1 - e2) / (w * w * w);
        // Central difference: rise over 2 * dl degrees of longitude, divided by the length of that
        // step in metres. The length shrinks with the cosine of the latitude, which the northward
        // difference below does not need.
        const double he = (shape.field(lon + dl, lat) - shape.field(lon - dl, lat)) /
                          (2 * dl * M_PI / 180 * primeVertical * std::cos(phi));
        const double hn =
            (shape.field(lon, lat + dl) - shape.field(lon, lat - dl)) / (2 * dl * M_PI / 180 * meridional);
        // The unit vectors of the local frame in earth-centred axes. The mesh stores its normals
        // in those axes too, so no rotation is needed before comparing.
        const QVector3D up(std::cos(phi) * std::cos(lam), std::cos(phi) * std::sin(lam), std::sin(phi));
        const QVector3D eastDir(-std::sin(lam), std::cos(lam), 0);
        const QVector3D northDir(-std::sin(phi) * std::cos(lam), -std::sin(phi) * std::sin(lam),
                                 std::cos(phi));
        // The normal of a height surface leans away from the rise: where the ground climbs 0.2 m
        // per metre east, the eastward part is -0.2 before normalising.
        const QVector3D expected = (up - float(he) * eastDir - float(hn) * northDir).normalized();
        const QVector3D got(unpackNormal(v.normal[0]), unpackNormal(v.normal[1]), unpackNormal(v.normal[2]));
        EXPECT_LT((got - expected).length(), 0.02f) << r << "," << c;
        ++normals;
      }
    }
    // Guards against a smoothAt that skips nearly everything, which would let the test pass
    // without checking normals. A tile has 65 * 65 = 4225 grid vertices.
    EXPECT_GT(normals, 3000);
  }
}

TEST(MapTerrainMesh, GridSizeNeighbourMasksAndPoleRows) {
  const HeightField hill = [](double lon, double lat) { return 500 + 10 * lon + 5 * lat; };
  struct Level {
    int zoom, terrainZoom, segments;
  };
  // The mesh takes 64 segments, halved for each level it is finer than its terrain, and at least
  // 1. Zoom 13 over terrain 10 gives 64 / 8 = 8, and zoom 19 still gives 1. A mesh coarser than
  // its terrain (9 over 10) gets no segments and no vertices.
  for (const Level& level : {Level{10, 10, 64}, Level{11, 10, 32}, Level{13, 10, 8}, Level{15, 10, 2},
                             Level{16, 10, 1}, Level{19, 10, 1}, Level{9, 10, 0}}) {
    MapTerrainMeshRequest request = requestFor(hill, level.terrainZoom, 500, 300);
    request.zoom = level.zoom;
    // Both x and terrainX are counted in tiles of the mesh's zoom, even when the terrain is
    // coarser. At zoom 13 the value is 500 * 8 = 4000, the north-west descendant of terrain tile
    // 500.
    request.x = request.terrainX = 500 << std::max(level.zoom - level.terrainZoom, 0);
    request.y = 300 << std::max(level.zoom - level.terrainZoom, 0);
    const MapTerrainMeshResult mesh = buildTerrainMeshResult(request);
    EXPECT_EQ(mesh.gridSegments, level.segments) << level.zoom;
    EXPECT_EQ(mesh.vertices.size(),
              level.segments ? std::size_t(mapGlobeTileVertexCount(level.segments)) : 0u);
  }

  struct Mask {
    int y, zoom;
    bool west, east, north, south;
    int bits;
  };
  // The expected bits are west 1, east 2, north 4 and south 8. With west and north supplied, 2 + 8
  // = 10 remains. Row 0 has nothing to its north, so that bit is never asked for and the mask is
  // 15 - 4 = 11; the last row, 1023, leaves out south in the same way and gives 7.
  const Mask masks[] = {
      {300, 10, false, false, false, false, 15}, {300, 10, true, true, true, true, 0},
      {300, 10, true, false, true, false, 10},   {0, 10, false, false, false, false, 11},
      {1023, 10, false, false, false, false, 7},
  };
  for (const Mask& m : masks) {
    MapTerrainMeshRequest request = requestFor(hill, m.zoom, 500, m.y, false);
    // The source of the neighbour tiles is clamped to rows 1 to 1022, so that both its north and
    // south rows exist. The masks for the two outermost rows take no tile from it.
    const MapTerrainMeshRequest full = requestFor(hill, m.zoom, 500, std::clamp(m.y, 1, 1022), true);
    if (m.west)
      request.westTile = full.westTile;
    if (m.east)
      request.eastTile = full.eastTile;
    if (m.north)
      request.northTile = full.northTile;
    if (m.south)
      request.southTile = full.southTile;
    EXPECT_EQ(buildTerrainMeshResult(request).missingNeighbours, m.bits) << m.y << m.west << m.north;
  }
  // Without a full grid the mesh is flat and asks for no neighbours.
  MapTerrainMeshRequest partial = requestFor(hill, 10, 500, 300, false);
  // The request still claims a full grid, so the result's flag has to come from the number of
  // samples, 100 instead of 4225.
  partial.tile.elevations.resize(100);
  const MapTerrainMeshResult flat = buildTerrainMeshResult(partial);
  EXPECT_FALSE(flat.hasFullGrid);
  EXPECT_EQ(flat.missingNeighbours, 0);
  // Index 2000 is row 30, column 50 of the grid (30 * 65 + 50), well inside the tile and not on a
  // skirt.
  EXPECT_NEAR(vertexHeight(flat.vertices[2000], partial), 0.0, 0.01);

  // The top row's north edge and the bottom row's south edge lie at height 0 under an ellipsoid normal.
  for (const int y : {0, 1023}) {
    const MapTerrainMeshRequest request = requestFor(hill, 10, 500, y, false);
    const MapTerrainMeshResult mesh = buildTerrainMeshResult(request);
    // The outer row is the first one for the northernmost tile and the last one for the
    // southernmost.
    const int row = y == 0 ? 0 : 64;
    for (int c = 0; c <= 64; c += 16) {
      const MapTerrainMeshVertex& v = mesh.vertices[std::size_t(row * 65 + c)];
      EXPECT_NEAR(vertexHeight(v, request), 0.0, 0.01);
      const double lat = GeoWebMercator::tileYToLat(y + row / 64.0, 10) * M_PI / 180;
      // The z part of the ellipsoid's normal is the sine of the geodetic latitude, so this one
      // component shows that the terrain's slope does not affect the outer row.
      EXPECT_NEAR(unpackNormal(v.normal[2]), std::sin(lat), 0.005);
    }
    // The middle vertex keeps its sampled height, so only the border row is forced to 0 and not
    // the whole tile.
    EXPECT_NEAR(vertexHeight(mesh.vertices[std::size_t(32 * 65 + 32)], request),
                hill(GeoWebMercator::tileXToLon(500.5, 10), GeoWebMercator::tileYToLat(y + 0.5, 10)), 0.01);
  }
}

// A tile without samples and without neighbours is built without a height grid: it must equal,
// vertex for vertex, a tile whose samples are all 0 (with neighbours too, whose samples tilt the
// edge normals of both alike).
TEST(MapTerrainMesh, AMeshWithoutSamplesEqualsOneOfZeroSamples) {
  const HeightField zero = [](double, double) { return 0.0; };
  // The neighbours are steep on purpose: their samples tilt the normals along the shared edges,
  // and both builds must take them into account in the same way.
  const HeightField hill = [](double lon, double lat) {
    return 1000 + 20000 * (lon - 7.4) + 9000 * (lat - 46.0);
  };
  // The zoom 14 tiles lie in zoom 12 terrain, four to a side. Tile 8533, 5794 is column 1, row 2
  // of its terrain tile and touches no border; tile 8532, 5795 is column 0, row 3 and touches the
  // west and south borders.
  const struct {
    int zoom, terrainZoom, x, y;
    bool neighbours;
  } cases[] = {{12, 12, 2133, 1448, false}, {14, 12, 8533, 5794, false}, {12, 12, 2133, 0, false},
               {10, 10, 3, 1023, false},    {12, 12, 2133, 1448, true},  {14, 12, 8532, 5795, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    const int shift = c.zoom - c.terrainZoom;
    // Neighbours are turned off here because requestFor would sample them from the zero field too.
    // The cases that need them get hill tiles below.
    MapTerrainMeshRequest zeros = requestFor(zero, c.terrainZoom, c.x >> shift, c.y >> shift, false);
    if (c.neighbours) {
      const int tx = c.x >> shift, ty = c.y >> shift;
      zeros.westTile = sampledTile(hill, c.terrainZoom, tx - 1, ty);
      zeros.eastTile = sampledTile(hill, c.terrainZoom, tx + 1, ty);
      zeros.northTile = sampledTile(hill, c.terrainZoom, tx, ty - 1);
      zeros.southTile = sampledTile(hill, c.terrainZoom, tx, ty + 1);
    }
    zeros.zoom = c.zoom;
    zeros.x = zeros.terrainX = c.x;
    zeros.y = c.y;
    // Copied only after the zoom, position and neighbours are set, so the two requests differ in
    // nothing but the samples and the grid flag.
    MapTerrainMeshRequest none = zeros;
    none.tile.elevations.clear();
    none.hasFullGrid = false;
    const MapTerrainMeshResult a = buildTerrainMeshResult(zeros);
    const MapTerrainMeshResult b = buildTerrainMeshResult(none);
    EXPECT_TRUE(a.hasFullGrid);
    EXPECT_FALSE(b.hasFullGrid);
    EXPECT_EQ(b.missingNeighbours, 0);
    if (shift == 0) {  // a finer tile inside its terrain tile needs no neighbour
      // With samples, neighbours count as missing exactly when none were given. The build without
      // samples reports none missing in either case, as checked above.
      EXPECT_EQ(a.missingNeighbours == 0, c.neighbours);
    }
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    // A bytewise comparison is stricter than comparing numbers: even 0.0 against -0.0 would fail.
    EXPECT_EQ(
        std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(MapTerrainMeshVertex)),
        0);
  }
}

TEST(MapTerrainMesh, AbsurdSamplesAreNoDataAndAnAncestorStandsIn) {
  const HeightField hill = [](double lon, double lat) { return 500 + 10 * lon + 5 * lat; };
  MapTerrainMeshRequest request = requestFor(hill, 10, 500, 300);
  for (const float bad : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), 9500.0f}) {
    MapTerrainMeshRequest spoiled = request;
    // Spoils one sample in three, so that good samples remain to fill in from. 9500 is among the
    // bad values, so the limit for plausible heights lies below it.
    for (int i = 0; i < MapTerrainTile::kSampleCount; i += 3) {
      spoiled.tile.elevations[i] = bad;
    }
    // A false stored maximum shows that cleaning derives the bounds from the remaining samples and
    // does not carry the old ones over.
    spoiled.tile.maximumElevationM = 1e30;
    const MapTerrainMeshResult mesh = buildTerrainMeshResult(spoiled);
    for (const MapTerrainMeshVertex& v : mesh.vertices) {
      ASSERT_LT(std::abs(vertexHeight(v, spoiled)), 12000.0 * 3) << bad;
    }
    const MapTerrainTile cleaned = mapTerrainTileWithPlausibleSamples(spoiled.tile);
    // The two bounds catch opposite mistakes: 1e30, infinity or 9500 left in would break the
    // maximum, and -1e30 would break the minimum.
    EXPECT_LT(cleaned.maximumElevationM, 9000.0);
    EXPECT_GT(cleaned.minimumElevationM, 0.0);
  }

  // An ancestor two levels up is upsampled for the target address.
  MapTerrainMeshRequest interim = requestFor(hill, 8, 125, 75, false);
  // The samples stay those of tile 125, 75 at zoom 8, while the request now names a zoom 10 tile
  // inside it: 501 = 4 * 125 + 1 and 302 = 4 * 75 + 2. ancestorZoom records where the samples
  // really come from.
  interim.zoom = interim.terrainZoom = 10;
  interim.x = interim.terrainX = 501;
  interim.y = 302;
  interim.ancestorZoom = 8;
  const MapTerrainMeshResult mesh = buildTerrainMeshResult(interim);
  EXPECT_EQ(mesh.ancestorZoom, 8);
  // The grid keeps the full 64 segments, because its size follows the requested terrain zoom and
  // not the ancestor's.
  EXPECT_EQ(mesh.gridSegments, 64);
  const double lon = GeoWebMercator::tileXToLon(501.5, 10), lat = GeoWebMercator::tileYToLat(302.5, 10);
  EXPECT_NEAR(vertexHeight(mesh.vertices[std::size_t(32 * 65 + 32)], interim), hill(lon, lat), 0.5);

  // With no valid sample at all the result is 0. With one valid sample it is used however far away
  // it lies: the query is at the north-west corner and the value 42 sits at the south-east one.
  MapTerrainTile empty;
  empty.elevations.fill(std::numeric_limits<float>::quiet_NaN(), MapTerrainTile::kSampleCount);
  EXPECT_EQ(bilinearTerrainSample(empty, 0.3, 0.6), 0.0);
  empty.elevations[64 * 65 + 64] = 42.0f;
  EXPECT_EQ(bilinearTerrainSample(empty, 0.0, 0.0), 42.0);
}

// Pins two promises: results come back in the order of submission, and destroying the scheduler
// finishes the queue instead of dropping it. The counter and the result list live outside the
// inner scope because the worker still uses the counter while the destructor runs.
TEST(MapTerrainMeshScheduler, BuildsInSubmissionOrderAndFinishesQueuedJobsOnDestruction) {
  std::atomic<int> built{0};
  std::vector<MapTerrainMeshResult> collected;
  {
    MapTerrainMeshScheduler* self = nullptr;
    auto scheduler = std::make_unique<MapTerrainMeshScheduler>([&](const MapTerrainMeshRequest& request) {
      // Slows each job down so that the queue is still partly full when the scheduler goes out of
      // scope.
      QThread::usleep(200);
      ++built;
      if (request.requestId == 19) {
        // Submitted while the destructor waits: ignored.
        self->submit(request);
      }
      return buildTerrainMeshResult(request);
    });
    // Has to be set before the first submit, since job 19 reads it from the worker.
    self = scheduler.get();
    for (int i = 0; i < 20; ++i) {
      // The requests carry no samples. They yield flat meshes, which is enough to follow ids
      // through the queue.
      MapTerrainMeshRequest request;
      request.requestId = i;
      request.zoom = request.terrainZoom = 3;
      scheduler->submit(request);
    }
    while (built < 5) {
      QThread::usleep(100);
    }
    scheduler->collectReady(&collected);
    // Collecting into a null list must be tolerated as well.
    scheduler->collectReady(nullptr);
  }
  EXPECT_EQ(built, 20);
  // The counter rises before a job's result is handed over, so with five jobs counted only four
  // results are certain to be ready.
  ASSERT_GE(collected.size(), 4u);
  for (std::size_t i = 0; i < collected.size(); ++i) {
    // Ids must start at 0 and have no gaps, which covers lost and repeated results as well as
    // swapped ones.
    EXPECT_EQ(collected[i].requestId, std::int64_t(i));
  }
}

TEST(MapTerrainMeshScheduler, RandomSubmitsAndCollectsFromTheGuiThread) {
  std::mt19937 random(3);
  std::vector<MapTerrainMeshResult> collected;
  MapTerrainMeshScheduler scheduler;
  std::int64_t next = 0;
  for (int step = 0; step < 300; ++step) {
    // About two steps in three submit and the rest collect, so the worker's queue both grows and
    // drains during the run. The fixed seed makes the sequence repeatable.
    if (random() % 3 != 0) {
      MapTerrainMeshRequest request;
      request.requestId = next++;
      request.zoom = 5 + int(random() % 4);
      request.terrainZoom = 5;
      scheduler.submit(request);
    } else {
      scheduler.collectReady(&collected);
    }
  }
  // Waits until there are as many results as requests. collectReady appends, so earlier results
  // stay at the front and the order check below covers the whole run.
  while (collected.size() < std::size_t(next)) {
    QThread::usleep(200);
    scheduler.collectReady(&collected);
  }
  for (std::size_t i = 0; i < collected.size(); ++i) {
    ASSERT_EQ(collected[i].requestId, std::int64_t(i));
  }
}

// A window of meshed tiles around (x, y) at one zoom, all relative to the first tile's origin.
MapGlobeSurfacePreparation meshedWindow(const HeightField& field, int zoom, int x0, int y0, int radius) {
  MapGlobeSurfacePreparation window;
  // The shared origin is that of the middle tile, x0, y0. A radius of 1 gives nine tiles, a radius
  // of 0 just the middle one.
  const MapTerrainMeshRequest centre = requestFor(field, zoom, x0, y0);
  window.renderOrigin = {centre.renderOrigin[0], centre.renderOrigin[1], centre.renderOrigin[2]};
  for (int y = y0 - radius; y <= y0 + radius; ++y) {
    for (int x = x0 - radius; x <= x0 + radius; ++x) {
      MapTerrainMeshRequest request = requestFor(field, zoom, x, y);
      // Replaces the tile's own origin before meshing. Otherwise each tile would be relative to
      // its own centre and the window's vertices would not fit together.
      std::copy(centre.renderOrigin, centre.renderOrigin + 3, request.renderOrigin);
      const MapTerrainMeshResult mesh = buildTerrainMeshResult(request);
      MapGlobeSurfaceTile tile;
      // The index is the current length of the list, which is correct only because the tile is
      // appended at the end of this same pass.
      tile.windowIndex = int(window.windowTiles.size());
      tile.x = tile.keyX = x;
      tile.y = y;
      tile.zoom = zoom;
      tile.gridSegments = tile.terrainGridSegments = mesh.gridSegments;
      // Taken before the vertex array grows, so it points at the first new vertex. The array is
      // then enlarged, and only after that are the vertices written into the tile's range.
      tile.firstVertex = int(window.windowVertices.size());
      tile.vertexCount = int(mesh.vertices.size());
      tile.indexCount = int(mapGlobeTileIndices(mesh.gridSegments).size());
      tile.terrainKey = QStringLiteral("dem");
      tile.terrainZoom = zoom;
      tile.terrainMeshApplied = tile.exactTerrainApplied = true;
      window.windowVertices.resize(window.windowVertices.size() + mesh.vertices.size());
      EXPECT_TRUE(window.writeTileVertices(&tile, mesh.vertices));
      window.updateTerrainRayBounds(&tile);
      // Maps zoom, x and y to the tile's place in windowTiles, so the two containers have to stay
      // in step.
      window.windowTileIndexByKey.insert(MapGlobeSurfaceScene::positionKey(zoom, x, y), tile.windowIndex);
      // The list stores a copy, so the tile must be complete by now: later changes to the local
      // variable would not reach the window.
      window.windowTiles.push_back(tile);
    }
  }
  return window;
}

QVector3D relativeTo(const MapGlobeSurfacePreparation& window, const GeoWgs84Ellipsoid::EcefPositionD& p) {
  // The subtraction is done in double before narrowing. Earth-centred coordinates reach millions
  // of metres, where a float steps by up to half a metre.
  return QVector3D(float(p.x - window.renderOrigin.x), float(p.y - window.renderOrigin.y),
                   float(p.z - window.renderOrigin.z));
}

// Every triangle of every tile, grid and skirt, tested one by one.
double bruteForceHit(const MapGlobeSurfacePreparation& window, const QVector3D& o, const QVector3D& d,
                     bool* skirt) {
  // Infinity is the answer for a ray that meets nothing, and in that case the skirt flag is left
  // as it was. Callers have to set it to false first.
  double nearest = INFINITY;
  for (const MapGlobeSurfaceTile& tile : window.windowTiles) {
    const std::vector<std::uint16_t>& indices = mapGlobeTileIndices(tile.gridSegments);
    for (std::size_t i = 0; i < indices.size(); i += 3) {
      auto at = [&](std::size_t k) {
        const MapGlobeSurfaceVertex& v = window.windowVertices[std::size_t(tile.firstVertex) + indices[k]];
        return QVector3D(v.position[0], v.position[1], v.position[2]);
      };
      double t = 0;
      if (mapGlobeRayTriangleIntersectionDistance(o, d, at(i), at(i + 1), at(i + 2), &t) && t > 0 &&
          t < nearest) {
        // The flag describes the nearest triangle found so far. Grid triangles take the first 6 *
        // n * n indices, so with 64 segments a hit from index 24576 onwards is on a skirt.
        nearest = t;
        *skirt = i >= std::size_t(6 * tile.gridSegments * tile.gridSegments);
      }
    }
  }
  return nearest;
}

// Compares the window's ray query with a test of every triangle, then asks for the drawn height at
// the hit point, so that both queries have to describe the same surface.
TEST(MapGlobeSurfaceQueries, RaysAndHeightsMeetTheDrawnTerrain) {
  const int zoom = 12, x0 = 2148, y0 = 1436;
  const double lon0 = GeoWebMercator::tileXToLon(x0 + 0.5, zoom),
               lat0 = GeoWebMercator::tileYToLat(y0 + 0.5, zoom);
  const double perDegree = 6378137.0 * M_PI / 180.0;
  auto east = [=](double lon) { return (lon - lon0) * perDegree * std::cos(lat0 * M_PI / 180); };
  auto north = [=](double lat) { return (lat - lat0) * perDegree; };
  const HeightField slope = [=](double lon, double lat) {
    return 800 + 0.15 * east(lon) + 0.05 * north(lat);
  };
  const HeightField cone = [=](double lon, double lat) {
    return 2500 - 0.3 * std::hypot(east(lon), north(lat));
  };
  const HeightField ridge = [=](double, double lat) { return 1800 - 0.4 * std::abs(north(lat)); };
  std::mt19937 random(17);
  // Aim points stay within 4 km of the centre in each direction. The three by three tiles reach
  // about 10 km, so the points lie well inside the window. Dive angles run from about 9 to 69
  // degrees below the horizontal.
  std::uniform_real_distribution<double> offset(-4000, 4000), azimuth(0, 2 * M_PI), dive(0.15, 1.2);
  struct Shape {
    const char* name;
    const HeightField* field;
  };
  for (const Shape& shape : {Shape{"slope", &slope}, Shape{"cone", &cone}, Shape{"ridge", &ridge}}) {
    SCOPED_TRACE(shape.name);
    const MapGlobeSurfacePreparation window = meshedWindow(*shape.field, zoom, x0, y0, 1);
    int hits = 0;
    for (int i = 0; i < 60; ++i) {
      // A point of the terrain, seen from 10 km away along a random descending line.
      const double lon = lon0 + offset(random) / (perDegree * std::cos(lat0 * M_PI / 180)),
                   lat = lat0 + offset(random) / perDegree;
      const GeoWgs84Ellipsoid::LocalFrame frame = GeoWgs84Ellipsoid::localFrameAtGeodetic(lon, lat, 0);
      const double a = azimuth(random), b = dive(random);
      const QVector3D toGround =
          (frame.east * float(std::cos(a) * std::cos(b)) + frame.north * float(std::sin(a) * std::cos(b)) -
           frame.up * float(std::sin(b)))
              .normalized();
      const GeoWgs84Ellipsoid::EcefPositionD target =
          GeoWgs84Ellipsoid::geodeticToEcefD(lon, lat, (*shape.field)(lon, lat));
      // The eye is set back 10 km from the aim point along the ray, so a ray that nothing blocks
      // travels 10000 m.
      const GeoWgs84Ellipsoid::EcefPositionD eye = {target.x - toGround.x() * 10000.0,
                                                    target.y - toGround.y() * 10000.0,
                                                    target.z - toGround.z() * 10000.0};
      GeoWgs84Ellipsoid::EcefPositionD hit;
      double distance = 0;
      const bool found = window.visibleTerrainRayIntersection(eye, toGround, &hit, &distance);
      bool skirt = false;
      const double brute = bruteForceHit(window, relativeTo(window, eye), toGround, &skirt);
      // A ray whose nearest triangle is a skirt must report no hit, even if terrain lies behind
      // it. Skirts are drawn to hide cracks and do not count as ground.
      ASSERT_EQ(found, std::isfinite(brute) && !skirt) << i;
      if (!found) {
        continue;
      }
      ++hits;
      EXPECT_NEAR(distance, brute, 0.01) << i;  // float triangle tests 10 km out
      double hitLon = 0, hitLat = 0, hitHeight = 0;
      ASSERT_TRUE(GeoWgs84Ellipsoid::ecefToGeodetic(hit, &hitLon, &hitLat, &hitHeight));
      double drawn = 0;
      ASSERT_EQ(window.drawnSurfaceHeightAt(hitLon, hitLat, 9000.0, &drawn),
                MapGlobeDrawnHeightStatus::Found);
      EXPECT_NEAR(drawn, hitHeight, 0.05) << i;
      // Only the plane is sure to be hit at the aim point. On the cone and the ridge a shallow ray
      // may strike a nearer flank first, so its distance can be shorter.
      if (shape.field == &slope) {
        // On the plane the drawn surface is the analytic one.
        EXPECT_NEAR(distance, 10000.0, 0.05) << i;
        EXPECT_NEAR(drawn, slope(hitLon, hitLat), 0.05) << i;
      }
    }
    // Makes sure that most of the 60 rays hit something, since the checks above are skipped for a
    // miss.
    EXPECT_GT(hits, 40);
  }
}

TEST(MapGlobeSurfaceQueries, EdgeCasesOfRaysHeightsAndSampling) {
  const HeightField flat = [](double, double) { return 300.0; };
  const int zoom = 12, x0 = 2148, y0 = 1436;
  MapGlobeSurfacePreparation window = meshedWindow(flat, zoom, x0, y0, 0);
  const MapGlobeSurfaceTile& tile = window.windowTiles[0];
  const double west = GeoWebMercator::tileXToLon(x0, zoom),
               eastLon = GeoWebMercator::tileXToLon(x0 + 1, zoom);
  const double northLat = GeoWebMercator::tileYToLat(y0, zoom),
               southLat = GeoWebMercator::tileYToLat(y0 + 1, zoom);
  const double midLon = (west + eastLon) / 2, midLat = (northLat + southLat) / 2;
  GeoWgs84Ellipsoid::EcefPositionD hit;
  double distance = 0;
  // The eye is 1300 m up over a plateau at 300 m, which makes the expected distance straight down
  // 1000 m.
  const GeoWgs84Ellipsoid::EcefPositionD above = GeoWgs84Ellipsoid::geodeticToEcefD(midLon, midLat, 1300.0);
  const QVector3D down = -GeoWgs84Ellipsoid::localFrameAtGeodetic(midLon, midLat, 0).up;
  ASSERT_TRUE(window.visibleTerrainRayIntersection(above, down, &hit, &distance));
  EXPECT_NEAR(distance, 1000.0, 0.01);
  double scaled = 0;
  ASSERT_TRUE(window.visibleTerrainRayIntersection(above, down * 7.0f, &hit, &scaled));
  EXPECT_NEAR(scaled, distance, 1e-3);  // distances are along the normalised direction
  // A direction of zero length cannot be normalised and counts as a miss.
  EXPECT_FALSE(window.visibleTerrainRayIntersection(above, QVector3D(), &hit, &distance));
  EXPECT_FALSE(window.visibleTerrainRayIntersection(above, -down, &hit, &distance));  // terrain behind
  EXPECT_FALSE(window.visibleTerrainRayIntersection(above, down, nullptr, &distance));

  // Under the west edge, aimed inward and slightly down: only the skirt lies on the way.
  const GeoWgs84Ellipsoid::EcefPositionD underEdge =
      GeoWgs84Ellipsoid::geodeticToEcefD(west - 1e-4, midLat, 290.0);
  const GeoWgs84Ellipsoid::LocalFrame edgeFrame = GeoWgs84Ellipsoid::localFrameAtGeodetic(west, midLat, 0);
  // The ray starts about 8 m west of the edge and 10 m below the plateau, and drops 2 cm per
  // metre. It stays under the surface all the way, so the skirt is the only thing it can meet.
  const QVector3D inward = (edgeFrame.east - edgeFrame.up * 0.02f).normalized();
  bool skirt = false;
  // Shows first that the ray does meet a skirt triangle. Without this, the refusal below could
  // simply mean that the ray hit nothing.
  ASSERT_TRUE(std::isfinite(bruteForceHit(window, relativeTo(window, underEdge), inward, &skirt)));
  ASSERT_TRUE(skirt);
  EXPECT_FALSE(window.visibleTerrainRayIntersection(underEdge, inward, &hit, &distance));

  double height = 0;
  struct HeightCase {
    double lon, lat;
    MapGlobeDrawnHeightStatus status;
  };
  // Longitudes a full turn away must find the same tile. A tile is only about 0.09 degrees wide,
  // so one degree further east lies outside the single-tile window. A NaN coordinate gives
  // Undetermined, which is kept apart from a place without terrain.
  const HeightCase heights[] = {
      {midLon, midLat, MapGlobeDrawnHeightStatus::Found},
      {midLon + 360.0, midLat, MapGlobeDrawnHeightStatus::Found},
      {eastLon - 1e-7, midLat, MapGlobeDrawnHeightStatus::Found},  // 1 cm from the east edge: the last cell
      {midLon + 1.0, midLat, MapGlobeDrawnHeightStatus::NoDrawnTerrain},
      {std::nan(""), midLat, MapGlobeDrawnHeightStatus::Undetermined},
  };
  for (const HeightCase& c : heights) {
    EXPECT_EQ(window.drawnSurfaceHeightAt(c.lon, c.lat, 5000.0, &height), c.status) << c.lon;
    if (c.status == MapGlobeDrawnHeightStatus::Found) {
      EXPECT_NEAR(height, 300.0, 0.05);
    }
  }
  int terrainZoom = 0;
  double spacing = 0;
  ASSERT_TRUE(window.visibleTerrainSamplingAtCoordinate(midLon - 360.0, midLat, &terrainZoom, &spacing));
  EXPECT_EQ(terrainZoom, zoom);
  // One cell at this latitude: the equator's length over 4096 tiles and 64 cells, times the cosine
  // of the latitude, about 104 m.
  EXPECT_NEAR(spacing, 40075016.68557849 / 4096 / 64 * std::cos(midLat * M_PI / 180), 0.5);
  EXPECT_FALSE(window.visibleTerrainSamplingAtCoordinate(midLon + 1.0, midLat, &terrainZoom, &spacing));
  // A failed query resets the zoom to -1, so the value from the earlier success does not linger.
  EXPECT_EQ(terrainZoom, -1);

  // A tile that shows no terrain yet is invisible to every query.
  window.windowTiles[0].terrainMeshApplied = false;
  EXPECT_EQ(window.drawnSurfaceHeightAt(midLon, midLat, 5000.0, &height),
            MapGlobeDrawnHeightStatus::NoDrawnTerrain);
  EXPECT_FALSE(window.visibleTerrainRayIntersection(above, down, &hit, &distance));
  EXPECT_FALSE(window.visibleTerrainSamplingAtCoordinate(midLon, midLat, &terrainZoom, &spacing));
  // The flag is restored first, so the refusal that follows is due to the changed terrain zoom
  // alone.
  window.windowTiles[0].terrainMeshApplied = true;
  window.windowTiles[0].terrainZoom = 7;
  EXPECT_FALSE(window.visibleTerrainSamplingAtCoordinate(midLon, midLat, &terrainZoom, &spacing));
  (void)tile;
}

// Terrain tiles of one field at one level, as the repository would hold them loaded.
class FieldTerrainSource final : public MapTerrainTileSource {
public:
  // The dataset claims levels from 8 up to the given zoom, but tile() only has samples at that one
  // zoom.
  FieldTerrainSource(HeightField field, int zoom) : field_(std::move(field)), zoom_(zoom) {
    info_.dataset = QStringLiteral("dem");
    info_.minimumZoom = 8;
    info_.maximumZoom = zoom;
  }
  const MapTerrainTile* tile(const QString&) const override { return nullptr; }
  // Samples a tile when it is first asked for and keeps it. The returned pointer stays valid for
  // the life of the source, because std::map does not move its entries when others are added. At
  // any other zoom the answer is null, as for a tile that is not loaded.
  const MapTerrainTile* tile(const QString&, int z, std::uint32_t x, std::uint32_t y) const override {
    if (z != zoom_) {
      return nullptr;
    }
    const std::uint64_t key = MapGlobeSurfaceScene::positionKey(z, int(x), int(y));
    auto found = tiles_.find(key);
    if (found == tiles_.end()) {
      found = tiles_.emplace(key, sampledTile(field_, z, int(x), int(y))).first;
    }
    return &found->second;
  }
  void requestTile(const QString&, int, std::uint32_t, std::uint32_t) override {}
  const MapTerrainDatasetInfo* activeDataset() const override { return &info_; }

private:
  HeightField field_;
  int zoom_;
  MapTerrainDatasetInfo info_;
  // Mutable because the const lookup fills it.
  mutable std::map<std::uint64_t, MapTerrainTile> tiles_;
};

// Time moves only when a test changes now, and delayed callbacks are dropped, so a flight does not
// depend on the speed of the machine.
class SteppedClock final : public MapClock {
public:
  std::int64_t nowMs() const override { return now; }
  void singleShot(int, QObject*, std::function<void()>) override {}
  std::int64_t now = 1'000'000;
};

// After each camera step the eye is worked out again from the model and compared with the drawn
// mesh under it. A single step with too little clearance fails the flight.
TEST(MapGlobeTerrainNavigation, FlightsKeepTheEyeAboveTheDrawnSurfaceAfterEveryStep) {
  const int zoom = 12, x0 = 2148, y0 = 1436;
  const double lon0 = GeoWebMercator::tileXToLon(x0 + 0.5, zoom),
               lat0 = GeoWebMercator::tileYToLat(y0 + 0.5, zoom);
  const double perDegree = 6378137.0 * M_PI / 180.0;
  auto east = [=](double lon) { return (lon - lon0) * perDegree * std::cos(lat0 * M_PI / 180); };
  auto north = [=](double lat) { return (lat - lat0) * perDegree; };
  const HeightField cone = [=](double lon, double lat) {
    return 2600 - 0.6 * std::hypot(east(lon), north(lat));
  };
  const HeightField ridge = [=](double lon, double lat) {
    return 1900 - 0.7 * std::abs(north(lat) - 0.3 * east(lon));
  };
  struct Flight {
    const char* name;
    const HeightField* field;
    int hz;
    MapGlobeCameraMode mode;
    bool rotating;
    double exaggeration;
  };
  // The flights cover both camera modes, both shapes, two frame rates, held and free rotation, and
  // exaggerations from 1 to 2.
  const Flight flights[] = {
      {"cone orbit 60 Hz", &cone, 60, MapGlobeCameraMode::Orbit, false, 1.0},
      {"cone orbit 30 Hz rotating", &cone, 30, MapGlobeCameraMode::Orbit, true, 1.0},
      {"cone free look 30 Hz", &cone, 30, MapGlobeCameraMode::Look, false, 1.5},
      {"ridge orbit 30 Hz", &ridge, 30, MapGlobeCameraMode::Orbit, false, 1.0},
      {"ridge free look 60 Hz rotating", &ridge, 60, MapGlobeCameraMode::Look, true, 2.0},
  };
  for (const Flight& flight : flights) {
    SCOPED_TRACE(flight.name);
    const double k = flight.exaggeration;
    // The drawn mesh holds exaggerated heights, while the terrain source below keeps the real
    // ones. The navigation has to scale the latter by the model's exaggeration to match.
    const HeightField drawnField = [&](double lon, double lat) { return (*flight.field)(lon, lat) * k; };
    const MapGlobeSurfacePreparation window = meshedWindow(drawnField, zoom, x0, y0, 1);
    // The loaded terrain is two levels coarser than the drawn mesh: its samples miss the peak.
    FieldTerrainSource terrain(*flight.field, zoom - 2);
    SteppedClock clock;
    MapModel model;
    const QSize size(1280, 720);
    model.setViewMode(MapViewMode::Globe, size);
    model.setCenter(lon0 + 0.004, lat0 - 0.003, size);
    model.setView3dVerticalExaggeration(k);
    model.setViewGlobeCameraMode(flight.mode);
    model.setViewGlobeDistanceM(4000.0);
    model.setViewGlobePitchDeg(50.0);
    MapGlobeTerrainNavigation navigation(&model, &clock);
    navigation.setViewportSize(size);
    navigation.setTerrainRepository(&terrain);
    navigation.setSurfacePreparation(&window);
    if (flight.rotating) {
      model.beginView3dRotateInteraction();
    }
    int checked = 0;
    for (int step = 0; step < 240; ++step) {
      // The division is between integers: a step is 16 ms at 60 Hz and 33 ms at 30 Hz.
      clock.now += 1000 / flight.hz;
      // A fast descent toward the peak while turning, then a slow pan across it.
      model.setViewGlobeDistanceM(std::max(4000.0 * std::pow(0.96, step), 360.42));
      // Pitch falls by 0.4 degrees per step. In orbit mode it stops at 1 degree from step 123 on;
      // in look mode it goes on to -10 degrees, reached at step 150.
      model.setViewGlobePitchDeg(
          std::max(50.0 - step * 0.4, flight.mode == MapGlobeCameraMode::Look ? -10.0 : 1.0));
      model.setViewGlobeYawDeg(step * 3.0);
      if (step > 120) {
        model.setCenter(model.centerLon() - 0.00006, model.centerLat() + 0.00004, size);
      }
      // Runs after distance, pitch, yaw and centre have been set, because it works out the height
      // for the pose as it now stands. The eye below uses the offset and lift it leaves in the
      // model.
      navigation.syncCameraHeight(false);
      // Read back from the model instead of repeating the number set above, so the eye is computed
      // from the pitch the model really holds.
      const double pitch = model.viewGlobePitchDeg();
      const GeoWgs84Ellipsoid::EcefPositionD eye = GeoWgs84Ellipsoid::orbitCameraEyeEcefD(
          model.centerLon(), model.centerLat(), model.viewGlobeYawDeg(), pitch,
          std::max(model.viewGlobeDistanceM(), 360.42), model.viewGlobeVerticalOffsetM(),
          model.viewGlobeCameraCollisionLiftM());
      double lon = 0, lat = 0, height = 0, drawn = 0;
      ASSERT_TRUE(GeoWgs84Ellipsoid::ecefToGeodetic(eye, &lon, &lat, &height));
      // Steps where the eye is not above a drawn tile have no height to compare with. The count
      // after the loop makes sure that these stay rare: more than 200 of the 240 steps must be
      // checked.
      if (window.drawnSurfaceHeightAt(lon, lat, 46000.0, &drawn) != MapGlobeDrawnHeightStatus::Found) {
        continue;
      }
      ++checked;
      // The millimetre allows for rounding in the conversions and not for a real loss of
      // clearance.
      ASSERT_GE(height, drawn + MapGlobeTerrainNavigation::kEyeClearanceM - 1e-3) << "step " << step;
    }
    EXPECT_GT(checked, 200);
    if (flight.rotating) {
      model.endView3dRotateInteraction();
    }
  }
}

TEST(MapGlobeTerrainNavigation, SamplingFollowsTheMeshsCellSplitAndQueriesNeedAViewport) {
  // One cell with a single raised corner on the north-west: the mesh's split (north-east to
  // south-west) keeps that corner's triangle apart from the south-east corner.
  MapTerrainTile tile;
  tile.elevations.fill(0.0f, MapTerrainTile::kSampleCount);
  tile.elevations[0] = 64.0f;
  struct Case {
    double u, v, height;
  };
  const double cell = 1.0 / 64.0;
  // In the raised triangle the height is 64 * (1 - u - v), with u and v in cells: at 0.25, 0.25 it
  // is 32, whereas bilinear blending would give 36. The point 0.75, 0.75 lies in the other
  // triangle, whose three corners are all 0.
  for (const Case& c :
       {Case{0.0, 0.0, 64.0}, Case{0.25 * cell, 0.25 * cell, 32.0}, Case{0.75 * cell, 0.75 * cell, 0.0},
        Case{0.5 * cell, 0.0, 32.0}, Case{cell, cell, 0.0}}) {
    EXPECT_NEAR(mapGlobeTerrainTileElevationAt(tile, c.u, c.v), c.height, 1e-9) << c.u << "," << c.v;
  }
  // Sample 1 is the cell's north-east corner, which belongs to the triangle being asked about. One
  // missing corner makes the height unknown here, unlike bilinearTerrainSample, which falls back
  // on other samples.
  tile.elevations[1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(mapGlobeTerrainTileElevationAt(tile, 0.1 * cell, 0.1 * cell)));
  tile.elevations[1] = 1e30f;  // absurd: no data, as the mesh takes it
  EXPECT_TRUE(std::isnan(mapGlobeTerrainTileElevationAt(tile, 0.1 * cell, 0.1 * cell)));

  MapModel model;
  model.setViewMode(MapViewMode::Globe, QSize(800, 600));
  MapGlobeTerrainNavigation navigation(&model);
  MapGlobeSurfaceHit hit;
  EXPECT_FALSE(navigation.surfaceRayHitAtScreen(QPointF(400, 300), &hit));
  navigation.setViewportSize(QSize(800, 600));
  // With neither a drawn surface nor a terrain source, the ray ends on the ellipsoid at height 0.
  ASSERT_TRUE(navigation.surfaceRayHitAtScreen(QPointF(400, 300), &hit));
  EXPECT_EQ(hit.kind, MapGlobeSurfaceHit::Ellipsoid);
  EXPECT_NEAR(hit.heightM, 0.0, 0.01);
  double elevation = 0, spacing = 0;
  EXPECT_FALSE(navigation.terrainElevationAtCoordinate(0, 0, &elevation, &spacing));
  // Follow over no terrain keeps the eye 2 m above the ellipsoid.
  model.setViewGlobeDistanceM(360.42);
  model.setViewGlobePitchDeg(0.0);
  navigation.syncCameraHeight(false);
  double lon = 0, lat = 0, height = 0;
  ASSERT_TRUE(GeoWgs84Ellipsoid::ecefToGeodetic(
      GeoWgs84Ellipsoid::orbitCameraEyeEcefD(0, 0, 0, 0, 360.42, model.viewGlobeVerticalOffsetM(),
                                             model.viewGlobeCameraCollisionLiftM()),
      &lon, &lat, &height));
  EXPECT_GE(height, MapGlobeTerrainNavigation::kEyeClearanceM - 1e-3);
  // The upper bound shows that the eye is raised only as far as needed and not by some larger
  // margin.
  EXPECT_LT(height, MapGlobeTerrainNavigation::kEyeClearanceM + 0.1);
}

// Sends each kind of broken input through tile selection, camera, mesh, navigation and the
// prepared surface in turn. A refusal is an accepted answer; a crash or a vertex or camera height
// that is not finite is not.
TEST(MapGlobeBadInput, NothingCrashesAndNothingGoesNonFinite) {
  struct Case {
    const char* name;
    QSize viewport;
    double exaggeration;
    float sample;
    MapTerrainVerticalDatum datum;
    int minimumZoom, maximumZoom;
    bool zeroPose;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"negative viewport", QSize(-5, -5), 1.0, 100.0f, MapTerrainVerticalDatum::Egm96, 8, 12, false},
      {"NaN samples", QSize(800, 600), 1.0, nan, MapTerrainVerticalDatum::Egm96, 8, 12, false},
      {"infinite samples", QSize(800, 600), 1.0, inf, MapTerrainVerticalDatum::Wgs84Ellipsoid, 8, 12, false},
      {"1e30 samples", QSize(800, 600), 3.0, 1e30f, MapTerrainVerticalDatum::Egm2008, 8, 12, false},
      {"unknown datum", QSize(800, 600), 1.0, 100.0f, MapTerrainVerticalDatum::Unknown, 8, 12, false},
      {"local datum", QSize(800, 600), 1.0, 100.0f, MapTerrainVerticalDatum::Local, 8, 12, false},
      {"dataset below 8", QSize(800, 600), 1.0, 100.0f, MapTerrainVerticalDatum::Egm96, 0, 3, false},
      {"dataset above 20", QSize(800, 600), 1.0, 100.0f, MapTerrainVerticalDatum::Egm96, 18, 30, false},
      {"exaggeration 0", QSize(800, 600), 0.0, 100.0f, MapTerrainVerticalDatum::Egm96, 8, 12, false},
      {"exaggeration NaN", QSize(800, 600), std::nan(""), 100.0f, MapTerrainVerticalDatum::Egm96, 8, 12,
       false},
      {"zero eye-pose quaternion", QSize(800, 600), 1.0, 100.0f, MapTerrainVerticalDatum::Egm96, 8, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HeightField constant = [&](double, double) { return double(c.sample); };
    // Unlike FieldTerrainSource, this one answers at every zoom, including levels outside the
    // range its dataset claims.
    class Source final : public MapTerrainTileSource {
    public:
      const MapTerrainTile* tile(const QString&) const override { return nullptr; }
      const MapTerrainTile* tile(const QString&, int z, std::uint32_t x, std::uint32_t y) const override {
        // The entry is created on first use and filled again on each call. Pointers handed out
        // before stay valid and see the same values, because the field does not change during a
        // case.
        MapTerrainTile& t = tiles[MapGlobeSurfaceScene::positionKey(z, int(x), int(y))];
        t = sampledTile(field, z, int(x), int(y));
        t.verticalDatum = datum;
        return &t;
      }
      void requestTile(const QString&, int, std::uint32_t, std::uint32_t) override {}
      const MapTerrainDatasetInfo* activeDataset() const override { return &info; }
      HeightField field;
      MapTerrainVerticalDatum datum{};
      MapTerrainDatasetInfo info;
      mutable std::map<std::uint64_t, MapTerrainTile> tiles;
    } source;
    source.field = constant;
    source.datum = c.datum;
    source.info.dataset = QStringLiteral("dem");
    source.info.minimumZoom = c.minimumZoom;
    source.info.maximumZoom = c.maximumZoom;

    MapModel model;
    model.setViewMode(MapViewMode::Globe, QSize(800, 600));
    model.setCenter(7.5, 46.0, QSize(800, 600));
    model.setViewGlobeDistanceM(2000.0);
    model.setView3dVerticalExaggeration(c.exaggeration);
    if (c.zeroPose) {
      MapGlobeEyePose pose;
      pose.eyeX = 6.4e6;
      // A quaternion of zeros describes no rotation and cannot be normalised, so the code has to
      // cope with a pose that has no viewing direction.
      pose.orientation = QQuaternion(0, 0, 0, 0);
      model.setGlobeEyePose(pose);
    }
    MapGlobeSurfaceScene scene;
    const auto leaves =
        scene.selectVisibleLeaves(model, c.viewport, &source, mapGlobeTerrainLevels(&source, 0));
    // Only the negative viewport may leave the selection empty. Bad samples, an unknown datum or
    // an odd zoom range must still give tiles to draw.
    EXPECT_EQ(leaves.empty(), c.viewport.width() < 0);

    MapGlobeCamera camera;
    camera.setViewportSize(c.viewport);
    camera.syncFromMapModel(model);
    camera.updateRenderOrigin();
    // The matrix and the ray are not examined. These calls only have to return, whatever the
    // viewport or pose.
    camera.viewProjectionMatrix();
    MapGlobeScreenRay ray;
    camera.screenRay(QPointF(400, 300), &ray);

    MapTerrainMeshRequest request = requestFor(constant, 12, 2133, 1448);
    request.tile.verticalDatum = c.datum;
    request.verticalExaggeration = c.exaggeration;
    const MapTerrainMeshResult mesh = buildTerrainMeshResult(request);
    for (const MapTerrainMeshVertex& v : mesh.vertices) {
      ASSERT_TRUE(std::isfinite(v.position[0]) && std::isfinite(v.position[1]) &&
                  std::isfinite(v.position[2]));
      // A finite position is not enough: a sample of 1e30 taken at face value would put the vertex
      // far out in space, so the height is bounded as well.
      ASSERT_LT(std::abs(vertexHeight(v, request)), 40000.0);
    }

    const MapGlobeSurfacePreparation window = meshedWindow(constant, 12, 2133, 1448, 0);
    SteppedClock clock;
    MapGlobeTerrainNavigation navigation(&model, &clock);
    navigation.setViewportSize(c.viewport);
    navigation.setTerrainRepository(&source);
    navigation.setSurfacePreparation(&window);
    navigation.syncCameraHeight(true);
    EXPECT_TRUE(std::isfinite(model.viewGlobeVerticalOffsetM()));
    EXPECT_TRUE(std::isfinite(model.viewGlobeCameraCollisionLiftM()));
    EXPECT_LT(model.viewGlobeVerticalOffsetM() + model.viewGlobeCameraCollisionLiftM(), 40000.0);
    MapGlobeSurfaceHit hit;
    navigation.surfaceRayHitAtScreen(QPointF(400, 300), &hit);
    double elevation = 0, spacing = 0;
    // No elevation is a valid answer here. If there is one, it must be finite and no more than
    // 12000 m from zero.
    if (navigation.terrainElevationAtCoordinate(7.5, 46.0, &elevation, &spacing)) {
      EXPECT_TRUE(std::isfinite(elevation) && std::abs(elevation) <= 12000.0);
    }

    // The surface's own window over the same source and camera, its meshes and caps (a small
    // viewport keeps the interim meshes the worker builds few).
    const QSize windowViewport = c.viewport.width() < 0 ? c.viewport : QSize(160, 120);
    MapGlobeSurfacePreparation surface(&model);
    surface.setTerrainRepository(&source);
    surface.setRenderOriginEcef(GeoWgs84Ellipsoid::geodeticToEcefD(7.5, 46.0, 0.0));
    surface.ensureCapsBuilt();
    // Preparing fails for the negative viewport and must succeed in all other cases, including NaN
    // samples and a zero orientation.
    EXPECT_EQ(surface.prepareVisibleWindow(windowViewport), c.viewport.width() >= 0);
    surface.scheduleReadyTerrainMeshes();
    // Waits for the worker for roughly ten seconds at most, so a stuck job cannot hang the test.
    // The finished meshes are applied afterwards, which puts them into the vertices checked below.
    for (int wait = 0; wait < 10000 && !surface.meshScheduler()->idle(); ++wait) {
      QThread::msleep(1);
    }
    surface.applyReadyTerrainMeshes(nullptr);
    const std::vector<MapGlobeSurfaceVertex>* lists[] = {&surface.windowVertices, &surface.capVertices()};
    for (const std::vector<MapGlobeSurfaceVertex>* list : lists) {
      for (const MapGlobeSurfaceVertex& v : *list) {
        // Distance from the earth's centre, with the render origin added back. Using the
        // equatorial radius plus 40 km as the limit works at any latitude, since no point of the
        // ellipsoid is further out than the equator.
        const double r =
            std::hypot(v.position[0] + surface.renderOrigin.x, v.position[1] + surface.renderOrigin.y,
                       v.position[2] + surface.renderOrigin.z);
        ASSERT_TRUE(std::isfinite(r));
        ASSERT_LT(r, 6378137.0 + 40000.0);
      }
    }
  }
}

// Anchoring moves the orbit's pivot onto the ground under the screen centre without moving the
// eye. Releasing it brings the pivot back to the follow height.
TEST(MapGlobeTerrainNavigation, AnchorsTheOrbitOnTheTerrainUnderTheCrosshairAndReleasesItAtTheFollowHeight) {
  const int zoom = 12, x0 = 2148, y0 = 1436;
  const double lon0 = GeoWebMercator::tileXToLon(x0 + 0.5, zoom),
               lat0 = GeoWebMercator::tileYToLat(y0 + 0.5, zoom);
  const HeightField plateau = [](double, double) { return 700.0; };
  const MapGlobeSurfacePreparation window = meshedWindow(plateau, zoom, x0, y0, 1);
  FieldTerrainSource terrain(plateau, zoom);
  MapModel model;
  const QSize size(1000, 800);
  model.setViewMode(MapViewMode::Globe, size);
  model.setCenter(lon0, lat0, size);
  model.setViewGlobeDistanceM(3000.0);
  model.setViewGlobePitchDeg(40.0);
  model.setViewGlobeYawDeg(30.0);
  MapGlobeTerrainNavigation navigation(&model);
  navigation.setTerrainRepository(&terrain);
  navigation.setSurfacePreparation(&window);
  EXPECT_FALSE(navigation.anchorOrbitAtCrosshair());  // no viewport yet
  navigation.setViewportSize(size);

  // The origin of the ray through the middle of the 1000 by 800 viewport serves as the eye
  // position.
  auto eyeOf = [&] {
    MapGlobeScreenRay ray;
    EXPECT_TRUE(model.globeScreenRay(QPointF(500, 400), size, &ray));
    return ray.origin;
  };
  const GeoWgs84Ellipsoid::EcefPositionD eyeBefore = eyeOf();
  const std::uint64_t revision = model.viewGlobeOrbitPlacementRevision();
  ASSERT_TRUE(navigation.anchorOrbitAtCrosshair());
  // The revision must rise by exactly one, so the new pivot is published as one change and not as
  // several partial ones.
  EXPECT_EQ(model.viewGlobeOrbitPlacementRevision(), revision + 1);
  const GeoWgs84Ellipsoid::EcefPositionD eyeAnchored = eyeOf();
  // The eye must stay where it was while the pivot moves, or the picture would jump when the user
  // grabs the terrain.
  EXPECT_NEAR(eyeAnchored.x, eyeBefore.x, 0.05);
  EXPECT_NEAR(eyeAnchored.z, eyeBefore.z, 0.05);
  EXPECT_NEAR(model.viewGlobeVerticalOffsetM(), 700.0, 0.05);  // the pivot is on the drawn terrain

  // Released: the pivot slides along the centre ray to the follow height (the terrain here).
  model.setViewGlobeTerrainHeightOffsetsM(0.0, 0.0);
  ASSERT_TRUE(navigation.releaseOrbitAnchor());
  // The offsets were set to 0 just before, which puts the pivot on the ellipsoid. Coming back to
  // 700 shows that the release found the plateau again.
  EXPECT_NEAR(model.viewGlobeVerticalOffsetM(), 700.0, 0.01);

  // Under the crosshair: the drawn terrain with the loaded terrain's elevation; without a drawn
  // surface, the ellipsoid without one.
  model::CoordinateWGS84 coordinate;
  ASSERT_TRUE(navigation.terrainCoordinateAtScreen(QPointF(500, 400), &coordinate));
  ASSERT_TRUE(coordinate.altitude_m.has_value());
  EXPECT_NEAR(*coordinate.altitude_m, 700.0, 0.01);
  navigation.setSurfacePreparation(nullptr);
  ASSERT_TRUE(navigation.terrainCoordinateAtScreen(QPointF(500, 400), &coordinate));
  // The ray now ends on the ellipsoid. The altitude stays unset instead of being reported as 0, so
  // a caller can tell unknown from sea level.
  EXPECT_FALSE(coordinate.altitude_m.has_value());
  navigation.setSurfacePreparation(&window);

  // Over terrain at the ellipsoid, or with an eye pose, nothing moves.
  FieldTerrainSource sea([](double, double) { return 0.0; }, zoom);
  navigation.setTerrainRepository(&sea);
  EXPECT_FALSE(navigation.releaseOrbitAnchor());
  MapGlobeEyePose pose;
  pose.eyeX = 7e6;
  // With an eye pose set, both anchor calls have to refuse.
  model.setGlobeEyePose(pose);
  EXPECT_FALSE(navigation.anchorOrbitAtCrosshair());
  EXPECT_FALSE(navigation.releaseOrbitAnchor());
}

}  // namespace
}  // namespace velto::map
