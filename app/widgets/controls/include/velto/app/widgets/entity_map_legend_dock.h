/*
 * Keeps a separate metric, palette, flip flag, group box and colour ramp for each of the three
 * legends. The public slots take a distinct metric type per legend, while the private helpers take
 * a Legend value, so the same steps can serve all three. No metric is chosen and the map monitor
 * counts as inactive until the slots say otherwise.
 */
#pragma once

// The dock that explains the map's colours: one legend each for the node, link and heat-map
// metric the map monitor shows, with ranges computed from the network model in the active
// display units. Palette choices made in a legend are reported, palette changes from outside
// are applied silently, and the dock reports the height it wants in the right dock area.

#include <velto/app/network_symbology_palette.h>
#include <velto/app/network_symbology_settings.h>

#include <QDockWidget>

class QVBoxLayout;

namespace velto::app {

// Forward declarations are enough because this header holds and returns pointers to these classes;
// code that calls into them must include their headers.
class GroupBoxCollapsible;
class HydraulicData;
class MapSymbologyRampWidget;

class EntityMapLegendDock : public QDockWidget {
  Q_OBJECT

public:
  EntityMapLegendDock(HydraulicData* hydraulicData, QWidget* parent);
  ~EntityMapLegendDock() override;

  // Stays 0 until a height has been worked out; signalDockHeightPreferredChanged carries later
  // values.
  int dockHeightPreferred() const { return preferredHeight_; }

  MapSymbologyRampWidget* rampNode() const { return rampNode_; }
  MapSymbologyRampWidget* rampLink() const { return rampLink_; }
  MapSymbologyRampWidget* rampHeatmap() const { return rampHeatmap_; }
  GroupBoxCollapsible* groupNode() const { return groupNode_; }
  GroupBoxCollapsible* groupLink() const { return groupLink_; }
  GroupBoxCollapsible* groupHeatmap() const { return groupHeatmap_; }

public slots:
  // Parameter types are written with their full namespace here and in the signals because Qt's
  // string-based connections compare signatures as text.
  void showMapLegendNode(velto::app::VisualNode metric);
  void showMapLegendLink(velto::app::VisualLink metric);
  void showMapLegendHeatmap(velto::app::VisualHeatmap metric);
  void setMapMonitorActive(bool active);
  void setNodePalette(velto::app::NetworkSymbologyPalette palette, bool flipped);
  void setLinkPalette(velto::app::NetworkSymbologyPalette palette, bool flipped);
  void setHeatmapPalette(velto::app::NetworkSymbologyPalette palette, bool flipped);

signals:
  void signalDockHeightPreferredChanged(int height);
  void signalNodePaletteSelected(velto::app::NetworkSymbologyPalette palette, bool flipped);
  void signalLinkPaletteSelected(velto::app::NetworkSymbologyPalette palette, bool flipped);
  void signalHeatmapPaletteSelected(velto::app::NetworkSymbologyPalette palette, bool flipped);

private:
  // Selects which set of members a shared helper works on.
  enum class Legend { Node = 0, Link = 1, Heatmap = 2 };

  void addGroup(Legend legend, const char* name, const char* title);
  void updateLegend(Legend legend);
  void updateNodeLegend() { updateLegend(Legend::Node); }
  void updateLinkLegend() { updateLegend(Legend::Link); }
  void updateHeatmapLegend() { updateLegend(Legend::Heatmap); }
  void updateWaterAgeLegends();
  // The metric arrives as a plain int so that one signature fits three enums. The compiler no
  // longer catches a link metric passed with Legend::Node, so the caller must pair them correctly.
  void showLegend(Legend legend, int metric);
  void applyPalette(Legend legend);
  void setVisibility();
  void scheduleDockHeightUpdate();
  void updateDockHeight();
  int metricOf(Legend legend) const;
  MapSymbologyRampWidget* rampOf(Legend legend) const;
  GroupBoxCollapsible* groupOf(Legend legend) const;

  HydraulicData* hydraulicData_;
  QWidget* contentWidget_ = nullptr;
  QVBoxLayout* contentLayout_ = nullptr;
  VisualNode nodeMetric_ = VisualNode::None;
  VisualLink linkMetric_ = VisualLink::None;
  VisualHeatmap heatmapMetric_ = VisualHeatmap::None;
  // Each legend starts with a different palette, unflipped; a palette and its flip flag belong
  // together and are passed as a pair.
  velto::app::NetworkSymbologyPalette nodePalette_ = velto::app::NetworkSymbologyPalette::CoolWarm;
  bool nodePaletteFlipped_ = false;
  velto::app::NetworkSymbologyPalette linkPalette_ = velto::app::NetworkSymbologyPalette::Batlow;
  bool linkPaletteFlipped_ = false;
  velto::app::NetworkSymbologyPalette heatmapPalette_ = velto::app::NetworkSymbologyPalette::Viridis;
  bool heatmapPaletteFlipped_ = false;
  bool mapMonitorActive_ = false;
  GroupBoxCollapsible* groupNode_ = nullptr;
  GroupBoxCollapsible* groupLink_ = nullptr;
  GroupBoxCollapsible* groupHeatmap_ = nullptr;
  MapSymbologyRampWidget* rampNode_ = nullptr;
  MapSymbologyRampWidget* rampLink_ = nullptr;
  MapSymbologyRampWidget* rampHeatmap_ = nullptr;
  int preferredHeight_ = 0;
};

}  // namespace velto::app
