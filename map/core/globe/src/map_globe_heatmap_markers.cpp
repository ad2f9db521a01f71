/*
 * Turns network nodes and their heatmap values into sorted, coloured markers, and the configured
 * heatmap radius into metres. mapGlobeHeatmapMarkers looks up one value per node and asks
 * mapGlobeHeatmapColor for its colour; an invalid colour makes the marker inactive instead of
 * dropping it. The radius is worked out apart from the markers, from the symbology, the globe
 * distance and the viewport height. The functions keep no state between calls.
 */
#include <velto/map/map_globe_heatmap_markers.h>

#include <velto/app/network_symbology_palette.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace velto::map {

// The range is spread over seven stops, 0 to 6, and mixed between neighbours: 25 in 0 to 100 gives
// t = 0.25 and 6t = 1.5, halfway between stops 1 and 2.
QColor mapGlobeHeatmapColor(double value, double minimum, double maximum,
                            app::NetworkSymbologyPalette palette, bool flipped) {
  if (!std::isfinite(value) || !std::isfinite(minimum) || !std::isfinite(maximum)) {
    return {};
  }
  // Equal bounds would divide by zero, so they take the middle stop, index 3.
  double t = minimum == maximum ? 0.5 : std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
  if (flipped) {
    t = 1.0 - t;
  }
  const app::NetworkSymbologyPaletteStops& stops = app::networkSymbologyPaletteColors(palette);
  const int floor = static_cast<int>(std::floor(6.0 * t));
  const int i = std::min(floor, 6);
  const int j = floor < 6 ? i + 1 : 6;
  const double u = 6.0 * t - i;
  const QColor& a = stops[static_cast<std::size_t>(i)];
  const QColor& b = stops[static_cast<std::size_t>(j)];
  const auto channel = [u](int from, int to) {
    return static_cast<int>(std::lround(from + (to - from) * u));
  };
  return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

QList<MapGlobeHeatmapMarker> mapGlobeHeatmapMarkers(const QList<app::NetworkRenderNode>& nodes,
                                                    const QSet<QUuid>& hidden,
                                                    const app::MapNetworkRenderSymbology& symbology) {
  QList<MapGlobeHeatmapMarker> markers;
  if (symbology.heatmapMetric == app::VisualHeatmap::None) {
    return markers;
  }
  markers.reserve(nodes.size());
  const double minimum = symbology.ranges.heatmapMinimum;
  const double maximum = symbology.ranges.heatmapMaximum;
  for (const app::NetworkRenderNode& node : nodes) {
    const double longitude = node.coordinate.longitude_deg;
    const double latitude = node.coordinate.latitude_deg;
    if (hidden.contains(node.uuid) || !std::isfinite(longitude) || !std::isfinite(latitude)) {
      continue;
    }
    const qsizetype id = static_cast<qsizetype>(node.renderId);
    // A node without a value gets NaN, hence an invalid colour and an inactive marker.
    const double value = id < symbology.heatmapValues.size() ? symbology.heatmapValues.at(id) : std::nan("");
    const QColor color = mapGlobeHeatmapColor(value, minimum, maximum, symbology.heatmapPalette,
                                              symbology.heatmapPaletteFlipped);
    markers.append({static_cast<qint32>(node.renderId), longitude, latitude, color.isValid(), color});
  }
  // The fixed order lets a later list be compared index by index, whatever order the nodes came
  // in.
  std::sort(
      markers.begin(), markers.end(), [](const MapGlobeHeatmapMarker& a, const MapGlobeHeatmapMarker& b) {
        return std::tie(a.nodeId, a.longitude, a.latitude) < std::tie(b.nodeId, b.longitude, b.latitude);
      });
  return markers;
}

double mapGlobeHeatmapRadiusM(const app::MapNetworkRenderSymbology& symbology, double globeDistanceM,
                              int viewportHeight) {
  if (symbology.heatmapRadiusUnit == app::HeatmapRadiusUnit::Pixels) {
    // The view is 2 * distance * tan high, shared among the viewport's pixels: 20 px at 1000 m in
    // an 800 px viewport is about 20.7 m.
    constexpr double kTanHalfFieldOfView = 0.41421356237309503;  // tan 22.5°
    const double distance = std::isfinite(globeDistanceM) ? std::max(globeDistanceM, 1.0) : 1.0;
    const double pixels = std::max(static_cast<double>(symbology.heatmapRadiusPixels), 1.0);
    return distance * 2.0 * pixels * kTanHalfFieldOfView / std::max(viewportHeight, 1);
  }
  return symbology.heatmapRadiusMetres > 0 ? static_cast<double>(symbology.heatmapRadiusMetres) : 0.0;
}

}  // namespace velto::map
