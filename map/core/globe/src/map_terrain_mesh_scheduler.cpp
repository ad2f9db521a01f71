/*
 * Turns elevation tiles into globe meshes on a worker thread. Requests enter a queue, the worker
 * builds them one at a time in order, and finished results wait until the owner collects them; one
 * mutex guards both queues and the flags. A build cleans the samples, fills a height grid with a
 * one-vertex border taken from the neighbouring tiles, derives normals from height differences,
 * places the vertices on the WGS84 ellipsoid and appends a skirt. Where neighbours are absent the
 * mesh is still built, and the result reports which ones.
 */
#include <velto/map/geo_web_mercator.h>
#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_terrain_mesh_scheduler.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velto::map {

namespace {

constexpr int kMeshGrid = MapTerrainTile::kGridSize;

bool meshTileComplete(const MapTerrainTile& tile) {
  return tile.elevations.size() == MapTerrainTile::kSampleCount;
}

// Row-major with row 0 at the north edge. There is no bounds check, so the tile must be complete
// and both indices within the grid.
float meshTileSample(const MapTerrainTile& tile, int column, int row) {
  return tile.elevations[row * kMeshGrid + column];
}

// The finite samples of a tile, in range; the mesh's heights come only from these.
void meshRecomputeRange(MapTerrainTile* tile) {
  // With no finite sample the range stays inverted, +infinity to -infinity, which the mesh builder
  // later treats as a span of 0.
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const float sample : tile->elevations) {
    if (std::isfinite(sample)) {
      low = std::min(low, double(sample));
      high = std::max(high, double(sample));
    }
  }
  tile->minimumElevationM = low;
  tile->maximumElevationM = high;
}

}  // namespace

// Finite samples outside the plausible limits become NaN, so later sampling treats them as voids
// and fills them from what surrounds them. The range is then recomputed, since an outlier would
// otherwise still deepen the skirt.
MapTerrainTile mapTerrainTileWithPlausibleSamples(const MapTerrainTile& tile) {
  MapTerrainTile copy = tile;
  bool changed = false;
  for (const float sample : tile.elevations) {
    if (std::isfinite(sample) && (sample < kMapTerrainLowestSampleM || sample > kMapTerrainHighestSampleM)) {
      changed = true;
      break;
    }
  }
  // Written as negated comparisons so that a NaN minimum or maximum also counts as outside and
  // forces a recompute.
  const bool rangeOutside = !(tile.minimumElevationM >= kMapTerrainLowestSampleM) ||
                            !(tile.maximumElevationM <= kMapTerrainHighestSampleM);
  if (!changed && !rangeOutside) {
    return copy;
  }
  for (float& sample : copy.elevations) {
    if (std::isfinite(sample) && (sample < kMapTerrainLowestSampleM || sample > kMapTerrainHighestSampleM)) {
      sample = std::numeric_limits<float>::quiet_NaN();
    }
  }
  meshRecomputeRange(&copy);
  return copy;
}

// Takes u and v as fractions of the tile, eastward and southward, clamped to 0..1 with NaN read as
// 0. Voids are left out and the remaining weights rescaled, so at a cell centre with corners 10,
// 20, 30 and a void the result is 15 / 0.75 = 20. The return value is never NaN; an incomplete
// tile or one without finite samples gives 0.
double bilinearTerrainSample(const MapTerrainTile& tile, double u, double v) {
  if (!meshTileComplete(tile)) {
    return 0.0;
  }
  const double gx = std::clamp(std::isnan(u) ? 0.0 : u, 0.0, 1.0) * 64.0;
  const double gy = std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0) * 64.0;
  const int fx0 = int(std::floor(gx));
  const int fy0 = int(std::floor(gy));
  // On the last row or column both indices become 64, which keeps the read inside the 65 samples
  // per side.
  const int i0 = std::min(fx0, 64);
  const int i1 = fx0 < 64 ? i0 + 1 : 64;
  const int j0 = std::min(fy0, 64);
  const int j1 = fy0 < 64 ? j0 + 1 : 64;
  const double fx = gx - i0;
  const double fy = gy - j0;
  const int columns[4] = {i0, i1, i0, i1};
  const int rows[4] = {j0, j0, j1, j1};
  const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  double sum = 0.0;
  double weight = 0.0;
  for (int k = 0; k < 4; ++k) {
    const float sample = meshTileSample(tile, columns[k], rows[k]);
    if (std::isfinite(sample)) {
      sum += double(sample) * weights[k];
      weight += weights[k];
    }
  }
  // The weight is 0 when the corners are all void, and also when the point lies exactly on a void
  // sample, because its finite neighbours then weigh nothing.
  if (weight > 0.0) {
    return sum / weight;
  }
  const int cx = std::min(int(std::lround(gx)), 64);
  const int cy = std::min(int(std::lround(gy)), 64);
  if (std::isfinite(meshTileSample(tile, cx, cy))) {
    return meshTileSample(tile, cx, cy);
  }
  // Searches outward in square rings and takes the first finite sample met, north row first, so it
  // is not necessarily the closest in a straight line. Ring 64 reaches the far side even from a
  // corner.
  for (int ring = 1; ring <= 64; ++ring) {
    const int west = std::max(cx - ring, 0);
    const int east = std::min(cx + ring, 64);
    const int north = cy - ring;
    const int south = cy + ring;
    for (const int row : {north, south}) {
      if (row < 0 || row > 64) {
        continue;
      }
      for (int column = west; column <= east; ++column) {
        if (std::isfinite(meshTileSample(tile, column, row))) {
          return meshTileSample(tile, column, row);
        }
      }
    }
    // The ring's corners were already covered by the two rows above, so the side columns leave
    // those rows out.
    const int top = std::max(north + 1, 0);
    const int bottom = std::min(south - 1, 64);
    for (int row = top; row <= bottom; ++row) {
      for (const int column : {cx - ring, cx + ring}) {
        if (column >= 0 && column <= 64 && std::isfinite(meshTileSample(tile, column, row))) {
          return meshTileSample(tile, column, row);
        }
      }
    }
  }
  return 0.0;
}

// Resamples the part of a coarser tile that the given address covers into a full grid. The address
// must lie inside the ancestor, as coordinates outside it are clamped to its edge.
MapTerrainTile mapTerrainTileFromAncestor(const MapTerrainTile& ancestor,
                                          const MapTerrainTileAddress& address) {
  MapTerrainTile tile;
  tile.address = address;
  tile.dataset = ancestor.dataset;
  tile.verticalDatum = ancestor.verticalDatum;
  tile.elevations.resize(MapTerrainTile::kSampleCount);
  // Without a finite sample every point would search the whole tile only to find none: all 0.
  if (std::none_of(ancestor.elevations.begin(), ancestor.elevations.end(),
                   [](float sample) { return std::isfinite(sample); })) {
    tile.elevations.fill(0.0f);
    meshRecomputeRange(&tile);
    return tile;
  }
  // Size of the new tile measured in ancestor tiles. From zoom 10, x = 5 to zoom 12, x = 22, f is
  // 0.25 and u runs from 22 * 0.25 - 5 = 0.5 to 0.75.
  const double f = std::ldexp(1.0, ancestor.address.z - address.z);
  for (int j = 0; j < kMeshGrid; ++j) {
    for (int k = 0; k < kMeshGrid; ++k) {
      tile.elevations[j * kMeshGrid + k] = float(
          bilinearTerrainSample(ancestor, (double(address.x) + k / 64.0) * f - double(ancestor.address.x),
                                (double(address.y) + j / 64.0) * f - double(ancestor.address.y)));
    }
  }
  meshRecomputeRange(&tile);
  return tile;
}

// Builds one mesh from the request alone and touches no shared state, so it can run without the
// scheduler's lock.
MapTerrainMeshResult buildTerrainMeshResult(const MapTerrainMeshRequest& original) {
  const int zoom = original.zoom;
  const int terrainZoom = original.terrainZoom;
  // A tile coarser than the terrain zoom is first resampled to it. The recursion goes one level
  // deep, because the resampled tile's zoom equals terrainZoom and this condition then fails.
  if (meshTileComplete(original.tile) && original.tile.address.z < terrainZoom && terrainZoom <= zoom &&
      original.tile.address.z >= 0) {
    MapTerrainMeshRequest interim = original;
    const int shift = zoom - terrainZoom;
    interim.tile = mapTerrainTileFromAncestor(
        original.tile,
        {terrainZoom, std::uint32_t(original.terrainX >> shift), std::uint32_t(original.y >> shift)});
    return buildTerrainMeshResult(interim);
  }
  MapTerrainMeshResult result;
  result.requestId = original.requestId;
  result.terrainKey = original.terrainKey;
  result.x = original.x;
  result.y = original.y;
  result.ancestorZoom = original.ancestorZoom;
  // Such a request yields a result that carries its identifying fields but no vertices, so the
  // caller can still match it up.
  if (zoom < terrainZoom || zoom < 0 || zoom > 30 || terrainZoom < 0) {
    return result;
  }
  const MapTerrainTile tile = mapTerrainTileWithPlausibleSamples(original.tile);
  auto neighbour = [](const MapTerrainTile& t) {
    return meshTileComplete(t) ? mapTerrainTileWithPlausibleSamples(t) : MapTerrainTile{};
  };
  const MapTerrainTile west = neighbour(original.westTile);
  const MapTerrainTile east = neighbour(original.eastTile);
  const MapTerrainTile north = neighbour(original.northTile);
  const MapTerrainTile south = neighbour(original.southTile);

  const int d = zoom - terrainZoom;
  const double s = std::ldexp(1.0, d);
  // Halves the segments for each level below the terrain tile so that vertices keep falling on
  // samples: d = 2 gives 16 segments over a quarter of the tile. From d = 6 on a single segment
  // remains.
  const int n = 64 >> std::min(d, 6);
  // A zero, negative or non-finite exaggeration counts as 1.
  const double k = std::isfinite(original.verticalExaggeration) && original.verticalExaggeration > 0.0
                       ? original.verticalExaggeration
                       : 1.0;
  const bool fullGrid = original.hasFullGrid && meshTileComplete(tile);
  const std::int64_t tx = fullGrid ? std::int64_t(tile.address.x) : std::int64_t(original.terrainX >> d);
  const std::int64_t ty = fullGrid ? std::int64_t(tile.address.y) : std::int64_t(original.y >> d);
  // Offset of the mesh inside its terrain tile: terrainX = 22 with tx = 5 and d = 2 gives (22 -
  // 20) / 4 = 0.5.
  const double du = (double(original.terrainX) - double(tx) * s) / s;
  const double dv = (double(original.y) - double(ty) * s) / s;
  const double q = 1.0 / s / n;
  const std::int64_t lastTerrainRow = (std::int64_t(1) << std::min(terrainZoom, 30)) - 1;

  // Without samples of its own or of a neighbour every height is 0 and every slope too: the grid
  // lies on the ellipsoid with its normals, and no height grid is needed.
  const bool flat = !fullGrid && !meshTileComplete(west) && !meshTileComplete(east) &&
                    !meshTileComplete(north) && !meshTileComplete(south);
  // One extra vertex on each side lets edge normals use heights beyond the edge; heightAt
  // therefore accepts -1 to n + 1. NaN marks a height that is not known.
  const int stride = n + 3;
  std::vector<double> heights(flat ? 0 : std::size_t(stride * stride),
                              std::numeric_limits<double>::quiet_NaN());
  auto heightAt = [&](int r, int c) -> double& { return heights[std::size_t((r + 1) * stride + (c + 1))]; };
  std::int32_t missing = 0;
  for (int r = -1; !flat && r <= n + 1; ++r) {
    for (int c = -1; c <= n + 1; ++c) {
      // Slopes use the four direct neighbours of a vertex, so the border's corners are not needed
      // and no diagonal tile has to be supplied.
      if ((r < 0 || r > n) && (c < 0 || c > n)) {
        continue;
      }
      const double u = c * q + du;
      const double v = r * q + dv;
      const MapTerrainTile* source = &tile;
      double su = u;
      double sv = v;
      std::int32_t bit = 0;
      // The small tolerance keeps a point on the tile's own edge from being assigned to a
      // neighbour through rounding.
      if (u < -1e-9) {
        source = &west;
        su = u + 1.0;
        bit = kMapTerrainMissingWest;
      } else if (u > 1.000000001) {
        source = &east;
        su = u - 1.0;
        bit = kMapTerrainMissingEast;
      } else if (v < -1e-9) {
        source = &north;
        sv = v + 1.0;
        // Nothing lies north of row 0 or south of the last row, so absence there is not reported.
        // West and east have no such exception because columns wrap around the globe.
        bit = ty != 0 ? kMapTerrainMissingNorth : 0;
      } else if (v > 1.000000001) {
        source = &south;
        sv = v - 1.0;
        bit = ty != lastTerrainRow ? kMapTerrainMissingSouth : 0;
      }
      double sample = 0.0;
      if (source == &tile) {
        sample = fullGrid ? bilinearTerrainSample(tile, su, sv) : 0.0;
      } else if (meshTileComplete(*source)) {
        sample = bilinearTerrainSample(*source, su, sv);
      } else {
        if (fullGrid) {
          missing |= bit;
        }
        // The height stays NaN, and the slope at the edge falls back to a one-sided difference.
        continue;
      }
      sample *= k;
      // An extreme exaggeration can overflow the product; 0 keeps infinity out of the vertex
      // positions.
      heightAt(r, c) = std::isinf(sample) ? 0.0 : sample;
    }
  }

  const double tiles = std::ldexp(1.0, zoom);
  // Each column's longitude is shared by every row: its sine and cosine once per column.
  std::vector<double> sinLons(std::size_t(n) + 1);
  std::vector<double> cosLons(std::size_t(n) + 1);
  std::vector<double> lats(std::size_t(n) + 1);
  std::vector<float> fractions(std::size_t(n) + 1);
  for (int i = 0; i <= n; ++i) {
    fractions[std::size_t(i)] = float(double(i) / n);
    const double lambda =
        GeoWebMercator::tileXToLon(original.x + double(i) / n, zoom) * std::numbers::pi / 180.0;
    sinLons[std::size_t(i)] = std::sin(lambda);
    cosLons[std::size_t(i)] = std::cos(lambda);
    lats[std::size_t(i)] =
        GeoWebMercator::tileYToLat(original.y + double(i) / n, zoom) * std::numbers::pi / 180.0;
  }
  // Written in place: a vertex assembled on the stack and copied in costs more than its maths.
  result.vertices.reserve(std::size_t(mapGlobeTileVertexCount(n)));
  // Sized for the grid alone, since the skirt is appended later. The raw pointer taken next must
  // not be used after that append, which changes the vector.
  result.vertices.resize((std::size_t(n) + 1) * (std::size_t(n) + 1));
  MapTerrainMeshVertex* out = result.vertices.data();
  const bool topRow = original.y == 0;
  const bool bottomRow = double(original.y) == tiles - 1.0;
  for (int r = 0; r <= n; ++r) {
    const double phi = lats[std::size_t(r)];
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    // Radius of curvature in the prime vertical, the distance along the normal from the surface to
    // the polar axis.
    const double bigN = GeoWgs84Ellipsoid::kEquatorialRadiusM /
                        std::sqrt(1.0 - GeoWgs84Ellipsoid::kEccentricitySquared * sinPhi * sinPhi);
    // Ground distance between neighbouring vertices along the parallel, about 38 m at the equator
    // for zoom 14 and n = 64. It also serves north to south, as Mercator scales both directions
    // nearly alike. The lower bound keeps the slope divisions finite.
    const double spacing = std::max(bigN * cosPhi * 2.0 * std::numbers::pi / (tiles * n), 0.001);
    // The outer edge of the first and last tile rows stays at height 0 with the ellipsoid's
    // normal, whatever the samples say.
    const bool flatPole = (r == 0 && topRow) || (r == n && bottomRow);
    for (int c = 0; c <= n; ++c) {
      const double sinL = sinLons[std::size_t(c)];
      const double cosL = cosLons[std::size_t(c)];
      const double up[3] = {cosPhi * cosL, cosPhi * sinL, sinPhi};
      double h = 0.0;
      double normal[3] = {up[0], up[1], up[2]};
      if (!flatPole && !flat) {
        const double centre = heightAt(r, c);
        h = std::isnan(centre) ? 0.0 : centre;
        // Central difference when both sides are known, otherwise one-sided against this vertex,
        // and 0 with neither. Heights 110 ahead and 90 behind at 10 m spacing give 20 / 20 = 1.
        auto slope = [&](double ahead, double behind) {
          const bool a = std::isfinite(ahead);
          const bool b = std::isfinite(behind);
          if (a && b) {
            return (ahead - behind) / (2.0 * spacing);
          }
          if (a) {
            return (ahead - h) / spacing;
          }
          if (b) {
            return (h - behind) / spacing;
          }
          return 0.0;
        };
        const double eastSlope = slope(heightAt(r, c + 1), heightAt(r, c - 1));
        // Rows count southward, so the vertex ahead to the north is r - 1.
        const double northSlope = slope(heightAt(r - 1, c), heightAt(r + 1, c));
        const double eastDir[3] = {-sinL, cosL, 0.0};
        const double northDir[3] = {-sinPhi * cosL, -sinPhi * sinL, cosPhi};
        // Tilts the normal away from the rising side: an east slope of 1 leans it 45 degrees to
        // the west.
        for (int i = 0; i < 3; ++i) {
          normal[i] = up[i] - eastSlope * eastDir[i] - northSlope * northDir[i];
        }
      }
      MapTerrainMeshVertex& vertex = *out++;
      const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
      if (length > 0.0 && std::isfinite(length)) {
        for (int i = 0; i < 3; ++i) {
          vertex.normal[i] = mapGlobePackNormalComponent(normal[i] / length);
        }
      }
      // The origin is subtracted in double precision before narrowing, because a float near the
      // Earth's radius resolves just half a metre.
      vertex.position[0] = float((bigN + h) * cosPhi * cosL - original.renderOrigin[0]);
      vertex.position[1] = float((bigN + h) * cosPhi * sinL - original.renderOrigin[1]);
      vertex.position[2] = float((bigN * (1.0 - GeoWgs84Ellipsoid::kEccentricitySquared) + h) * sinPhi -
                                 original.renderOrigin[2]);
      vertex.texCoord[0] = fractions[std::size_t(c)];
      vertex.texCoord[1] = fractions[std::size_t(r)];
    }
  }
  // The span is left unexaggerated here because the depth function applies the factor itself.
  const double range = std::isfinite(tile.minimumElevationM) && std::isfinite(tile.maximumElevationM) &&
                               tile.minimumElevationM < tile.maximumElevationM
                           ? tile.maximumElevationM - tile.minimumElevationM
                           : 0.0;
  const double depth = mapGlobeTileSkirtDepthM(zoom, original.y, n, original.verticalExaggeration, range);
  // The shared index list expects the skirt directly after the grid vertices, so nothing may be
  // appended in between.
  mapGlobeAppendTileSkirt(result.vertices, 0, n, depth, original.renderOrigin[0], original.renderOrigin[1],
                          original.renderOrigin[2]);
  result.hasFullGrid = fullGrid;
  result.gridSegments = n;
  result.missingNeighbours = missing;
  return result;
}

// An empty builder selects the standard one. The thread starts last, once the builder that run()
// calls is in place.
MapTerrainMeshScheduler::MapTerrainMeshScheduler(Builder builder)
    : builder_(builder ? std::move(builder) : Builder(&buildTerrainMeshResult)) {
  start();
}

// Blocks until the worker has finished, including requests still queued, because run() leaves its
// loop only when the queue is empty. Joining here keeps the members alive while the worker uses
// them.
MapTerrainMeshScheduler::~MapTerrainMeshScheduler() {
  {
    const QMutexLocker lock(&mutex_);
    // Set under the mutex so the worker cannot miss it between testing the flag and going to
    // sleep.
    stopping_ = true;
  }
  wake_.wakeAll();
  wait();
}

// Requests arriving after shutdown has begun are dropped without a result.
void MapTerrainMeshScheduler::submit(const MapTerrainMeshRequest& request) {
  {
    const QMutexLocker lock(&mutex_);
    if (stopping_) {
      return;
    }
    requests_.push_back(request);
  }
  wake_.wakeOne();
}

// Appends to the caller's list in build order without clearing it, and hands each result over
// once.
void MapTerrainMeshScheduler::collectReady(std::vector<MapTerrainMeshResult>* out) {
  if (out == nullptr) {
    return;
  }
  const QMutexLocker lock(&mutex_);
  for (MapTerrainMeshResult& result : results_) {
    out->push_back(std::move(result));
  }
  results_.clear();
}

// True means nothing is queued or being built; finished results may still be waiting for
// collection.
bool MapTerrainMeshScheduler::idle() const {
  const QMutexLocker lock(&mutex_);
  return requests_.empty() && !building_;
}

void MapTerrainMeshScheduler::run() {
  for (;;) {
    MapTerrainMeshRequest request;
    {
      QMutexLocker lock(&mutex_);
      // Checked in a loop because a wait can return without a request being there.
      while (requests_.empty()) {
        if (stopping_) {
          return;
        }
        wake_.wait(&mutex_);
      }
      request = std::move(requests_.front());
      requests_.pop_front();
      // Set in the same locked section as the removal, so idle() cannot report true while this
      // request is in hand.
      building_ = true;
    }
    // Runs without the lock, so submitting and collecting do not wait for a build.
    MapTerrainMeshResult result = builder_(request);
    const QMutexLocker lock(&mutex_);
    // Storing the result and clearing the flag under one lock means that once idle() returns true,
    // the last result can already be collected.
    results_.push_back(std::move(result));
    building_ = false;
  }
}

}  // namespace velto::map
