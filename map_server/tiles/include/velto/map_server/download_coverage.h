#pragma once

// Where and at which zooms a tile provider or terrain source may be downloaded: named regions
// (rectangles and GeoJSON polygons) and named profiles assigning regions to every zoom 0..30.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace velto::map_server {

class DownloadCoverage {
public:
  struct Bounds {
    double west = 0;
    double south = 0;
    double east = 0;
    double north = 0;
  };
  struct Point {
    double longitude = 0;
    double latitude = 0;
  };
  struct Polygon {
    QList<QList<Point>> rings;  // outer ring first, then holes; closing positions kept
    Bounds bounds;
  };
  struct Region {
    QList<Bounds> rectangles;
    QList<Polygon> polygons;
  };
  struct Tier {
    std::int32_t minimumZoom = 0;
    std::int32_t maximumZoom = 0;
    QStringList regions;
  };
  struct Profile {
    QList<Tier> tiers;
  };

  static bool intersects(const Bounds& a, const Bounds& b);
  static bool intersectsPolygon(const Polygon& polygon, const Bounds& rectangle);

  bool hasRegion(const QString& name) const;
  bool hasProfile(const QString& name) const;
  QStringList profileNames() const;

  bool addRectangle(const QString& name, const Bounds& rectangle, QString* error = nullptr);
  bool addProfile(const QString& name, const Profile& profile, QString* error = nullptr);
  bool addGeoJsonRegions(const QString& path, QString* error = nullptr);

  bool permitsArea(const QString& profile, std::int32_t zoom, const Bounds& area) const;
  bool permitsTile(const QString& profile, std::int32_t z, std::int32_t x, std::int32_t y) const;

  const QHash<QString, Region>& regionMap() const { return regions_; }

private:
  QHash<QString, Region> regions_;
  QHash<QString, Profile> profiles_;
};

}  // namespace velto::map_server
