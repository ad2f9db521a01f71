#pragma once

// The quantities by which the map views colour nodes, links and the heat map, the user's
// symbology settings, the value ranges the network model computes for them and the resolved
// colouring handed to the map renderers.

#include <velto/app/network_symbology_palette.h>

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <array>

namespace velto::app {

// VisualHeatmap takes the same values as VisualNode.
enum class VisualNode : qint32 {
  None = 0,
  Elevation = 1,
  BaseDemand = 2,
  TotalDemand = 3,
  DemandDeficit = 4,
  EmitterFlow = 5,
  Leakage = 6,
  Head = 7,
  Pressure = 8,
  Chlorine = 9,
  RiverWater = 10,
  LakeWater = 11,
  WaterAge = 12,
};
using VisualHeatmap = VisualNode;

enum class VisualLink : qint32 {
  None = 0,
  Diameter = 1,
  Length = 2,
  Roughness = 3,
  FlowRate = 4,
  Velocity = 5,
  HeadLoss = 6,
  Leakage = 7,
  Chlorine = 8,
  RiverWater = 9,
  LakeWater = 10,
  WaterAge = 11,
};

// Metres: a size on the ground, following the map scale; any other value: screen pixels.
enum class NetworkSymbologySizeUnit : qint32 { Metres = 0, Pixels = 1 };
// Pixels (1): a screen radius; any other value: metres on the ground.
enum class HeatmapRadiusUnit : qint32 { Metres = 0, Pixels = 1 };

struct NetworkSymbologySettings {
  VisualNode nodeMetric = VisualNode::None;
  velto::app::NetworkSymbologyPalette nodePalette = velto::app::NetworkSymbologyPalette::CoolWarm;
  bool nodePaletteFlipped = false;
  NetworkSymbologySizeUnit nodeSizeUnit = NetworkSymbologySizeUnit::Pixels;
  bool nodesVisible = true;
  int nodeSizePixels = 12;
  double nodeSizeMetres = 25.0;
  NetworkSymbologySizeUnit iconSizeUnit = NetworkSymbologySizeUnit::Pixels;
  int iconSizePixels = 20;
  double iconSizeMetres = 150.0;
  VisualLink linkMetric = VisualLink::None;
  velto::app::NetworkSymbologyPalette linkPalette = velto::app::NetworkSymbologyPalette::Batlow;
  bool linkPaletteFlipped = false;
  NetworkSymbologySizeUnit linkThicknessUnit = NetworkSymbologySizeUnit::Pixels;
  int linkThicknessPixels = 3;
  double linkThicknessMetres = 12.5;
  bool flowArrowsVisible = true;
  int flowArrowSize = 10;
  VisualHeatmap heatmapMetric = VisualHeatmap::None;
  velto::app::NetworkSymbologyPalette heatmapPalette = velto::app::NetworkSymbologyPalette::Viridis;
  bool heatmapPaletteFlipped = false;
  int heatmapOpacity = 75;
  HeatmapRadiusUnit heatmapRadiusUnit = HeatmapRadiusUnit::Metres;
  int heatmapRadiusMetres = 400;
  int heatmapRadiusPixels = 50;
  int heatmapSolidCenter = 70;
};

// A pair left at 0.0 and 0.0 means that there is no range.
struct NetworkSymbologyRanges {
  double nodeMinimum = 0.0;
  double nodeMaximum = 0.0;
  double linkMinimum = 0.0;
  double linkMaximum = 0.0;
  double heatmapMinimum = 0.0;
  double heatmapMaximum = 0.0;
};

// The resolved colouring handed to the map renderers: the sanitised settings and, per render id,
// the metric values (NaN or a missing entry: no value) and flow directions (+1, -1 or 0).
struct MapNetworkRenderSymbology {
  NetworkSymbologySizeUnit nodeSizeUnit = NetworkSymbologySizeUnit::Pixels;
  bool nodesVisible = true;  // junction markers shown
  int nodeSizePixels = 12;
  double nodeSizeMetres = 25.0;
  NetworkSymbologySizeUnit iconSizeUnit = NetworkSymbologySizeUnit::Pixels;
  int iconSizePixels = 20;
  double iconSizeMetres = 150.0;
  bool iconsVisible = true;
  bool linksVisible = true;
  quint32 baseColor = 0xff464646;  // the default icon fill
  VisualNode nodeMetric = VisualNode::None;
  velto::app::NetworkSymbologyPalette nodePalette = velto::app::NetworkSymbologyPalette::CoolWarm;
  bool nodePaletteFlipped = false;
  VisualLink linkMetric = VisualLink::None;
  velto::app::NetworkSymbologyPalette linkPalette = velto::app::NetworkSymbologyPalette::Batlow;
  bool linkPaletteFlipped = false;
  NetworkSymbologySizeUnit linkThicknessUnit = NetworkSymbologySizeUnit::Pixels;
  int linkThicknessPixels = 3;
  double linkThicknessMetres = 12.5;
  bool flowArrowsVisible = true;
  int flowArrowSize = 10;
  VisualHeatmap heatmapMetric = VisualHeatmap::None;
  int heatmapOpacity = 75;
  HeatmapRadiusUnit heatmapRadiusUnit = HeatmapRadiusUnit::Metres;
  int heatmapRadiusMetres = 400;
  int heatmapRadiusPixels = 50;
  int heatmapSolidCenter = 70;
  velto::app::NetworkSymbologyPalette heatmapPalette = velto::app::NetworkSymbologyPalette::Viridis;
  bool heatmapPaletteFlipped = false;
  NetworkSymbologyRanges ranges;
  // Node colour, pipe colour and device-link colour (ARGB), used while the metric is off.
  std::array<quint32, 3> fixedColors{0xff000000, 0xff000000, 0xff000000};
  QList<double> nodeValues;
  QList<double> linkValues;
  QList<double> heatmapValues;
  QList<qint8> linkFlowDirections;
};

// Copies the palettes, units and sizes of the settings into a resolved record, each size limited
// to what the renderers draw well (flow arrows off at size 0). Metrics and values stay as they are.
inline void applyNetworkSymbologyDisplaySettings(MapNetworkRenderSymbology& s,
                                                 const NetworkSymbologySettings& settings) {
  s.nodePalette = settings.nodePalette;
  s.nodePaletteFlipped = settings.nodePaletteFlipped;
  s.nodeSizeUnit = settings.nodeSizeUnit;
  s.nodesVisible = settings.nodesVisible;
  s.nodeSizePixels = std::clamp(settings.nodeSizePixels, 4, 64);
  s.nodeSizeMetres = std::clamp(settings.nodeSizeMetres, 0.1, 100.0);
  s.iconSizeUnit = settings.iconSizeUnit;
  s.iconSizePixels = std::clamp(settings.iconSizePixels, 5, 90);
  s.iconSizeMetres = std::clamp(settings.iconSizeMetres, 25.0, 450.0);
  s.linkPalette = settings.linkPalette;
  s.linkPaletteFlipped = settings.linkPaletteFlipped;
  s.linkThicknessUnit = settings.linkThicknessUnit;
  s.linkThicknessPixels = std::clamp(settings.linkThicknessPixels, 1, 24);
  s.linkThicknessMetres = std::clamp(settings.linkThicknessMetres, 0.01, 50.0);
  const bool arrows = settings.flowArrowSize > 0;
  s.flowArrowSize = arrows ? std::clamp(settings.flowArrowSize, 6, 24) : 0;
  s.flowArrowsVisible = arrows && settings.flowArrowsVisible;
  s.heatmapPalette = settings.heatmapPalette;
  s.heatmapPaletteFlipped = settings.heatmapPaletteFlipped;
  s.heatmapOpacity = std::clamp(settings.heatmapOpacity, 0, 100);
  s.heatmapRadiusUnit = settings.heatmapRadiusUnit;
  s.heatmapRadiusMetres = std::clamp(settings.heatmapRadiusMetres, 10, 1000);
  s.heatmapRadiusPixels = std::clamp(settings.heatmapRadiusPixels, 5, 250);
  s.heatmapSolidCenter = std::clamp(settings.heatmapSolidCenter, 0, 100);
}

}  // namespace velto::app
