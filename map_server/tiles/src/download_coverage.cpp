/*
 * Decides whether a map tile or area may be downloaded under a named coverage profile. Regions are
 * collected first, from rectangles and GeoJSON polygons; profiles then tie zoom ranges to those
 * region names, so regions must be added before the profiles that use them. A query turns a tile
 * into a longitude and latitude rectangle, finds the tier for its zoom and tests that tier's
 * regions until one meets the rectangle. Coordinates are degrees, treated as a flat plane, and
 * touching edges count as meeting.
 */
#include <velto/map_server/download_coverage.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velto::map_server {

namespace {

// Reserved name for the whole globe: it is never stored in regions_, so hasRegion and permitsArea
// test for it separately and addRectangle refuses it.
const QString kCoverageWorldRegion = QStringLiteral("world");

using CoveragePoint = DownloadCoverage::Point;

// Even-odd crossing rule, walking from each position to its predecessor.
bool coverageRingContains(const QList<CoveragePoint>& ring, double x, double y) {
  bool inside = false;
  const qsizetype n = ring.size();
  for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
    const CoveragePoint& pi = ring[i];
    const CoveragePoint& pj = ring[j];
    // True only when the edge's ends lie on different sides of y, so horizontal edges are skipped
    // and the division below never has a zero divisor. Taking one end as strict also counts a
    // vertex lying exactly at y once rather than twice.
    if ((pi.latitude > y) != (pj.latitude > y)) {
      const double crossing =
          pi.longitude + (y - pi.latitude) * (pj.longitude - pi.longitude) / (pj.latitude - pi.latitude);
      if (crossing > x) {
        inside = !inside;
      }
    }
  }
  return inside;
}

// The first ring is the outline and the later ones are holes, so a point inside any hole is
// outside the polygon.
bool coveragePolygonContains(const DownloadCoverage::Polygon& polygon, double x, double y) {
  if (polygon.rings.isEmpty() || !coverageRingContains(polygon.rings.front(), x, y)) {
    return false;
  }
  for (qsizetype h = 1; h < polygon.rings.size(); ++h) {
    if (coverageRingContains(polygon.rings[h], x, y)) {
      return false;
    }
  }
  return true;
}

// Positive when p lies left of the line from a to b, negative when right, zero when on it. For a
// (0,0), b (2,0) and p (1,1) it gives 2.
double coverageCross(const CoveragePoint& a, const CoveragePoint& b, const CoveragePoint& p) {
  return (b.longitude - a.longitude) * (p.latitude - a.latitude) -
         (b.latitude - a.latitude) * (p.longitude - a.longitude);
}

// A zero cross product only puts p on the endless line through a and b; the range checks confine
// it to the segment.
bool coveragePointOnSegment(const CoveragePoint& a, const CoveragePoint& b, const CoveragePoint& p) {
  constexpr double kTolerance = 1e-10;
  return std::abs(coverageCross(a, b, p)) < kTolerance &&
         p.longitude >= std::min(a.longitude, b.longitude) - kTolerance &&
         p.longitude <= std::max(a.longitude, b.longitude) + kTolerance &&
         p.latitude >= std::min(a.latitude, b.latitude) - kTolerance &&
         p.latitude <= std::max(a.latitude, b.latitude) + kTolerance;
}

bool coverageSegmentsMeet(const CoveragePoint& a, const CoveragePoint& b, const CoveragePoint& c,
                          const CoveragePoint& d) {
  const double d1 = coverageCross(c, d, a);
  const double d2 = coverageCross(c, d, b);
  const double d3 = coverageCross(a, b, c);
  const double d4 = coverageCross(a, b, d);
  // Strict signs catch only proper crossings, where each segment's ends lie on opposite sides of
  // the other. Touching ends and overlapping collinear segments give a zero and are left to the
  // point tests below.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    return true;
  }
  return coveragePointOnSegment(c, d, a) || coveragePointOnSegment(c, d, b) ||
         coveragePointOnSegment(a, b, c) || coveragePointOnSegment(a, b, d);
}

// Needed before range checks, because comparisons with NaN are false and a test such as west <
// -180 would let it through.
bool coverageFinite(const DownloadCoverage::Bounds& b) {
  return std::isfinite(b.west) && std::isfinite(b.south) && std::isfinite(b.east) && std::isfinite(b.north);
}

void coverageSetError(QString* error, const QString& message) {
  if (error != nullptr) {
    *error = message;
  }
}

}  // namespace

bool DownloadCoverage::intersects(const Bounds& a, const Bounds& b) {
  return a.west <= b.east && b.west <= a.east && a.south <= b.north && b.south <= a.north;
}

bool DownloadCoverage::intersectsPolygon(const Polygon& polygon, const Bounds& rectangle) {
  // The bounds test is cheap and spares distant polygons the walk over their rings.
  if (polygon.rings.isEmpty() || !intersects(polygon.bounds, rectangle)) {
    return false;
  }
  // A polygon wholly inside the rectangle has a vertex there: no corner lies inside it and no edge
  // crosses a side, so the vertex test must come first.
  for (const Point& p : polygon.rings.front()) {
    if (p.longitude >= rectangle.west && p.longitude <= rectangle.east && p.latitude >= rectangle.south &&
        p.latitude <= rectangle.north) {
      return true;
    }
  }
  const Point corners[4] = {{rectangle.west, rectangle.south},
                            {rectangle.east, rectangle.south},
                            {rectangle.east, rectangle.north},
                            {rectangle.west, rectangle.north}};
  // Catches a rectangle lying wholly inside the polygon, where no outline vertex falls in it and
  // no edges cross.
  for (const Point& corner : corners) {
    if (coveragePolygonContains(polygon, corner.longitude, corner.latitude)) {
      return true;
    }
  }
  // Sides in the order south, east, north, west.
  const Point sides[4][2] = {
      {corners[0], corners[1]}, {corners[1], corners[2]}, {corners[3], corners[2]}, {corners[0], corners[3]}};
  // Holes are included, since a rectangle may reach the covered area only across a hole's edge.
  // One lying entirely within a hole meets no edge and is rejected. Edges join consecutive
  // positions only, so the closing edge exists when a ring repeats its first position, as GeoJSON
  // rings do.
  for (const auto& ring : polygon.rings) {
    for (qsizetype i = 1; i < ring.size(); ++i) {
      for (const auto& side : sides) {
        if (coverageSegmentsMeet(ring[i - 1], ring[i], side[0], side[1])) {
          return true;
        }
      }
    }
  }
  return false;
}

bool DownloadCoverage::hasRegion(const QString& name) const {
  return name == kCoverageWorldRegion || regions_.contains(name);
}

// The empty name stands for no restriction, matching permitsArea and permitsTile.
bool DownloadCoverage::hasProfile(const QString& name) const {
  return name.isEmpty() || profiles_.contains(name);
}

QStringList DownloadCoverage::profileNames() const {
  QStringList names = profiles_.keys();
  // QHash returns its keys in no fixed order; sorting makes the list stable.
  std::sort(names.begin(), names.end());
  return names;
}

bool DownloadCoverage::addRectangle(const QString& name, const Bounds& r, QString* error) {
  // East below west is refused, so an area across the antimeridian has to be added as two
  // rectangles. Both can share a name, because rectangles accumulate under it.
  if (name.trimmed().isEmpty() || name == kCoverageWorldRegion || !coverageFinite(r) || r.west < -180 ||
      r.east > 180 || r.east < r.west || r.south < -90 || r.north > 90 || r.north < r.south) {
    coverageSetError(error, QStringLiteral("Invalid region '%1' or bounding rectangle").arg(name));
    return false;
  }
  regions_[name].rectangles.append(r);
  return true;
}

// Stores the profile only after every check passes, replacing any of the same name. Tiers must
// cover zooms 0 to 30 exactly once: 0-5 with 6-30 is accepted, 0-5 with 5-30 overlaps at 5, and
// 0-5 with 7-30 leaves 6 undefined.
bool DownloadCoverage::addProfile(const QString& name, const Profile& profile, QString* error) {
  if (name.isEmpty() || profile.tiers.isEmpty()) {
    coverageSetError(error, QStringLiteral("Coverage profile '%1' has no zoom tiers").arg(name));
    return false;
  }
  bool covered[31] = {};
  for (const Tier& tier : profile.tiers) {
    // These limits also keep the index into covered within its 31 entries, so they must come
    // before the loop that marks zooms.
    if (tier.minimumZoom < 0 || tier.maximumZoom > 30 || tier.minimumZoom > tier.maximumZoom ||
        tier.regions.isEmpty()) {
      coverageSetError(error, QStringLiteral("Invalid zoom range in coverage '%1'").arg(name));
      return false;
    }
    for (const QString& region : tier.regions) {
      if (!hasRegion(region)) {
        coverageSetError(error,
                         QStringLiteral("Coverage '%1' references unknown region '%2'").arg(name, region));
        return false;
      }
    }
    for (std::int32_t z = tier.minimumZoom; z <= tier.maximumZoom; ++z) {
      if (covered[z]) {
        coverageSetError(error, QStringLiteral("Overlapping zoom tiers in coverage '%1'").arg(name));
        return false;
      }
      covered[z] = true;
    }
  }
  if (!std::all_of(std::begin(covered), std::end(covered), [](bool c) { return c; })) {
    coverageSetError(error, QStringLiteral("Coverage '%1' must define every zoom 0 through 30").arg(name));
    return false;
  }
  profiles_.insert(name, profile);
  return true;
}

bool DownloadCoverage::addGeoJsonRegions(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    coverageSetError(error, QStringLiteral("Cannot open region GeoJSON: %1").arg(path));
    return false;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
      document.object().value(QStringLiteral("type")).toString() != QStringLiteral("FeatureCollection") ||
      !document.object().value(QStringLiteral("type")).isString()) {
    coverageSetError(error, QStringLiteral("Invalid GeoJSON FeatureCollection: %1").arg(path));
    return false;
  }
  const QJsonArray features = document.object().value(QStringLiteral("features")).toArray();
  for (const QJsonValue& featureValue : features) {
    const QJsonObject feature = featureValue.toObject();
    const QJsonObject properties = feature.value(QStringLiteral("properties")).toObject();
    QString name = properties.value(QStringLiteral("ISO_A2")).toString();
    // toString gives an empty string for a missing or non-text value, so a numeric "id" does not
    // name a region and its feature is skipped.
    if (name.isEmpty() || name == QStringLiteral("-99")) {
      name = properties.value(QStringLiteral("id")).toString();
    }
    if (name.isEmpty()) {
      continue;
    }
    const QJsonObject geometry = feature.value(QStringLiteral("geometry")).toObject();
    const QString type = geometry.value(QStringLiteral("type")).toString();
    QJsonArray polygons;
    if (type == QStringLiteral("Polygon")) {
      // Wraps the single polygon in an array, so that one loop serves both geometry types.
      polygons.append(geometry.value(QStringLiteral("coordinates")));
    } else if (type == QStringLiteral("MultiPolygon")) {
      polygons = geometry.value(QStringLiteral("coordinates")).toArray();
    } else {
      continue;
    }
    // Features sharing a name add their polygons to the same region.
    Region& region = regions_[name];
    for (const QJsonValue& polygonValue : polygons) {
      Polygon polygon;
      // Starts inside out, so the first position sets all four sides: (10, 50) makes west and east
      // 10, south and north 50.
      polygon.bounds = {180, 90, -180, -90};
      for (const QJsonValue& ringValue : polygonValue.toArray()) {
        QList<Point> ring;
        for (const QJsonValue& positionValue : ringValue.toArray()) {
          const QJsonArray position = positionValue.toArray();
          // Malformed positions are skipped, whereas a numeric one out of range fails the whole
          // call.
          if (!positionValue.isArray() || position.size() < 2 || !position.at(0).isDouble() ||
              !position.at(1).isDouble()) {
            continue;
          }
          const double longitude = position.at(0).toDouble();
          const double latitude = position.at(1).toDouble();
          if (!std::isfinite(longitude) || !std::isfinite(latitude) || longitude < -180 || longitude > 180 ||
              latitude < -90 || latitude > 90) {
            coverageSetError(error, QStringLiteral("Invalid coordinate in GeoJSON region '%1'").arg(name));
            return false;
          }
          // A step from 179 to -179 differs by 358 degrees. On the flat plane used here that edge
          // would run across the whole map instead of the short way round.
          if (!ring.isEmpty() && std::abs(longitude - ring.back().longitude) > 180) {
            coverageSetError(error, QStringLiteral("GeoJSON region '%1' crosses the antimeridian; split its "
                                                   "polygon at longitude 180 to avoid ambiguous coverage")
                                        .arg(name));
            return false;
          }
          ring.append({longitude, latitude});
          polygon.bounds.west = std::min(polygon.bounds.west, longitude);
          polygon.bounds.south = std::min(polygon.bounds.south, latitude);
          polygon.bounds.east = std::max(polygon.bounds.east, longitude);
          polygon.bounds.north = std::max(polygon.bounds.north, latitude);
        }
        // The smallest closed ring is a triangle: three corners plus the first one repeated.
        if (ring.size() >= 4) {
          polygon.rings.append(ring);
        }
      }
      if (!polygon.rings.isEmpty()) {
        region.polygons.append(polygon);
      }
    }
  }
  if (regions_.isEmpty()) {
    coverageSetError(error, QStringLiteral("Region GeoJSON contains no named polygons"));
    return false;
  }
  return true;
}

// An empty profile name permits everything, even at zooms outside 0 to 30; an unknown name permits
// nothing.
bool DownloadCoverage::permitsArea(const QString& profileName, std::int32_t zoom, const Bounds& area) const {
  if (profileName.isEmpty()) {
    return true;
  }
  const auto profile = profiles_.constFind(profileName);
  if (zoom < 0 || zoom > 30 || profile == profiles_.constEnd()) {
    return false;
  }
  for (const Tier& tier : profile->tiers) {
    // addProfile leaves exactly one tier for each zoom, so at most one passes this test.
    if (zoom < tier.minimumZoom || zoom > tier.maximumZoom) {
      continue;
    }
    for (const QString& regionName : tier.regions) {
      if (regionName == kCoverageWorldRegion) {
        return true;
      }
      const auto region = regions_.constFind(regionName);
      if (region == regions_.constEnd()) {
        continue;
      }
      for (const Bounds& rectangle : region->rectangles) {
        if (intersects(rectangle, area)) {
          return true;
        }
      }
      for (const Polygon& polygon : region->polygons) {
        if (intersectsPolygon(polygon, area)) {
          return true;
        }
      }
    }
  }
  return false;
}

bool DownloadCoverage::permitsTile(const QString& profile, std::int32_t z, std::int32_t x,
                                   std::int32_t y) const {
  if (profile.isEmpty()) {
    return true;
  }
  if (z < 0 || z > 30 || !profiles_.contains(profile)) {
    return false;
  }
  const std::int64_t n = std::int64_t{1} << z;
  if (y < 0 || y >= n) {
    return false;
  }
  // Columns wrap around the globe. The remainder of a negative x is zero or negative in C++, hence
  // the added n: at zoom 2, x = -1 becomes 3 and x = 5 becomes 1. Rows do not wrap and are refused
  // above.
  const std::int64_t column = ((std::int64_t{x} % n) + n) % n;
  const double nd = static_cast<double>(n);
  // Inverse Web Mercator: row 0 gives about 85.05 degrees, row n / 2 the equator and row n about
  // -85.05.
  const auto latitudeOf = [nd](double row) {
    return std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * row / nd))) * 180.0 / std::numbers::pi;
  };
  // Rows count southwards, so the south side comes from row y + 1. Tile x = 1, y = 0 at zoom 1
  // spans longitude 0 to 180 and latitude 0 to about 85.05.
  const Bounds tile{static_cast<double>(column) / nd * 360.0 - 180.0, latitudeOf(static_cast<double>(y) + 1),
                    static_cast<double>(column + 1) / nd * 360.0 - 180.0, latitudeOf(static_cast<double>(y))};
  return permitsArea(profile, z, tile);
}

}  // namespace velto::map_server
