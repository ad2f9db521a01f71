/*
 * Turns the monitor's display settings into what the map view draws, and keeps the legend in step
 * with them. Menu, HUD and palette handlers write into symbology_, which is clamped before it is
 * used. A full apply computes value ranges, resolves the network and records the settings in
 * lastApplied_; a cheaper path hands the map view the settings alone. Size and data changes share
 * one delayed refresh that picks between the two paths, while metric and palette changes act at
 * once. initSymbology() has to run before any full apply, because it creates the resolver. In
 * editor or basemap-only mode settings are still stored, but no symbology or legend is pushed.
 */
#include <velto/app/gui_configuration.h>
#include <velto/app/hydraulic_data.h>
#include <velto/map/map_bgfx_legend_content.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_network_symbology_resolver.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace velto::map {

using app::HydraulicData;

using app::NetworkSymbologySizeUnit;

// Clamps in place, so symbology_ itself holds the limited values afterwards. Repeated calls change
// nothing more, which lets every path call it without checking whether another already did.
void normalizeMonitorSymbology(app::NetworkSymbologySettings& s) {
  s.nodeSizePixels = std::clamp(s.nodeSizePixels, 4, 64);
  s.nodeSizeMetres = std::clamp(s.nodeSizeMetres, 0.1, 100.0);
  s.iconSizePixels = std::clamp(s.iconSizePixels, 5, 90);
  s.iconSizeMetres = std::clamp(s.iconSizeMetres, 25.0, 450.0);
  s.linkThicknessPixels = std::clamp(s.linkThicknessPixels, 1, 24);
  s.linkThicknessMetres = std::clamp(s.linkThicknessMetres, 0.01, 50.0);
  // Zero or a negative size means no arrows, so the size and the visibility flag are brought into
  // agreement. A positive size does not switch the flag on; the menu handler does that.
  if (s.flowArrowSize <= 0) {
    s.flowArrowSize = 0;
    s.flowArrowsVisible = false;
  } else {
    // The lower limit applies only to sizes above zero: 3 becomes 6 and 40 becomes 24, while 0
    // stays 0 and hides the arrows.
    s.flowArrowSize = std::clamp(s.flowArrowSize, 6, 24);
  }
  s.heatmapOpacity = std::clamp(s.heatmapOpacity, 0, 100);
  s.heatmapRadiusMetres = std::clamp(s.heatmapRadiusMetres, 10, 1000);
  s.heatmapRadiusPixels = std::clamp(s.heatmapRadiusPixels, 5, 250);
  s.heatmapSolidCenter = std::clamp(s.heatmapSolidCenter, 0, 100);
}

namespace {

// Rounds to the nearest integer with halves away from zero, so 7.5 gives 8. The result is not
// range-checked here; the clamping in normalizeMonitorSymbology() follows before the value is
// used.
int roundedSize(double size) {
  return static_cast<int>(std::lround(size));
}

}  // namespace

// Only the palettes and their flipped flags come from the saved configuration; the other settings
// keep the values they already have.
void MapMonitorContainer::initSymbology() {
  resolver_ = std::make_unique<MapNetworkSymbologyResolver>();
  const velto::app::GuiConfiguration& configuration = velto::app::guiConfiguration();
  symbology_.nodePalette = configuration.nodePalette;
  symbology_.nodePaletteFlipped = configuration.nodePaletteFlipped;
  symbology_.linkPalette = configuration.linkPalette;
  symbology_.linkPaletteFlipped = configuration.linkPaletteFlipped;
  symbology_.heatmapPalette = configuration.heatmapPalette;
  symbology_.heatmapPaletteFlipped = configuration.heatmapPaletteFlipped;
}

// Without data no change signals are connected, and the closing applySymbology() then stops after
// clamping the settings.
void MapMonitorContainer::connectSymbology() {
  if (data_) {
    // Any burst of network or result changes within one coalescing interval ends in one full apply.
    const auto dirty = [this] { markSymbologyDirty(); };
    connect(data_, &HydraulicData::signalNetworkLoaded, this, dirty);
    connect(data_, &HydraulicData::signalNetworkGeometryChanged, this, dirty);
    connect(data_, &HydraulicData::signalNodeChanged, this, dirty);
    connect(data_, &HydraulicData::signalLinkChanged, this, dirty);
    connect(data_, &HydraulicData::signalSimulationHeadlossFormulaChanged, this, dirty);
    connect(data_, &HydraulicData::signalSimulationResultTimelineChanged, this, dirty);
    connect(data_, &HydraulicData::signalWaterQualitySimulationResultTimelineChanged, this, dirty);
    connect(data_, &HydraulicData::signalCurrentSimulationResultChanged, this, dirty);
  }
  applySymbology();
}

// The flag is set before the refresh is requested and is cleared only by a completed full apply.
// If the mode blocks the refresh now, a later one still sees the flag and does not take the fast
// path on outdated data.
void MapMonitorContainer::markSymbologyDirty() {
  symbologyDirty_ = true;
  applyVisualControlSymbology();
}

void MapMonitorContainer::connectMenu() {
  MapNavigationWidget* navigation = navigationWidget();
  connect(navigation, &MapNavigationWidget::signalMonitorIconSizeUnitChanged, this,
          [this](NetworkSymbologySizeUnit unit) {
            symbology_.iconSizeUnit = unit;
            applyVisualControlSymbology();
          });
  // Each unit has its own stored size, so a change in pixels leaves the metre value intact and
  // switching the unit back restores it.
  connect(navigation, &MapNavigationWidget::signalMonitorIconSizeChanged, this,
          [this](NetworkSymbologySizeUnit unit, double size) {
            symbology_.iconSizeUnit = unit;
            if (unit == NetworkSymbologySizeUnit::Pixels) {
              symbology_.iconSizePixels = roundedSize(size);
            } else {
              symbology_.iconSizeMetres = size;
            }
            applyVisualControlSymbology();
          });

  // A metric change alters what is resolved, so it is applied immediately instead of through the
  // coalescing timer. Until the renderer is ready the HUD legend is hidden, and the signal
  // announces the chosen metric instead.
  connect(menu_, &MapMonitorMenuWidget::signalNodeVisualClicked, this, [this](app::VisualNode visual) {
    symbology_.nodeMetric = visual;
    if (!rendererReady_)
      emit signalShowMapLegendNode(visual);
    applySymbology();
  });
  connect(menu_, &MapMonitorMenuWidget::signalNodeSizeUnitChanged, this,
          [this](NetworkSymbologySizeUnit unit) {
            symbology_.nodeSizeUnit = unit;
            applyVisualControlSymbology();
          });
  connect(menu_, &MapMonitorMenuWidget::signalNodeSizeChanged, this,
          [this](NetworkSymbologySizeUnit unit, double size) {
            // Size 0 switches the markers off and keeps both sizes for when they come back.
            symbology_.nodesVisible = size > 0;
            symbology_.nodeSizeUnit = unit;
            if (size > 0) {
              if (unit == NetworkSymbologySizeUnit::Pixels) {
                symbology_.nodeSizePixels = roundedSize(size);
              } else {
                symbology_.nodeSizeMetres = size;
              }
            }
            applyVisualControlSymbology();
          });
  // Decluttering is kept outside symbology_ and goes straight to the map view, so it needs no
  // refresh. In editor mode the choice is only remembered.
  connect(menu_, &MapMonitorMenuWidget::signalNodeDeclutteringChanged, this, [this](bool enabled) {
    nodeDecluttering_ = enabled;
    if (surface_ && !editorMode_)
      surface_->mapView().setNodeDeclutteringEnabled(enabled);
  });
  connect(menu_, &MapMonitorMenuWidget::signalLinkVisualClicked, this, [this](app::VisualLink visual) {
    symbology_.linkMetric = visual;
    if (!rendererReady_)
      emit signalShowMapLegendLink(visual);
    applySymbology();
  });
  connect(menu_, &MapMonitorMenuWidget::signalLinkThicknessUnitChanged, this,
          [this](NetworkSymbologySizeUnit unit) {
            symbology_.linkThicknessUnit = unit;
            applyVisualControlSymbology();
          });
  connect(menu_, &MapMonitorMenuWidget::signalLinkThicknessChanged, this,
          [this](NetworkSymbologySizeUnit unit, double thickness) {
            symbology_.linkThicknessUnit = unit;
            if (unit == NetworkSymbologySizeUnit::Pixels) {
              symbology_.linkThicknessPixels = roundedSize(thickness);
            } else {
              symbology_.linkThicknessMetres = thickness;
            }
            applyVisualControlSymbology();
          });
  connect(menu_, &MapMonitorMenuWidget::signalFlowDirectionSizeChanged, this, [this](int size) {
    // Read before the new size overwrites the flag. Going from 8 to 12 keeps the arrows visible
    // and waits for the timer; going from 8 to 0 triggers a full apply at once.
    const bool wasVisible = symbology_.flowArrowsVisible;
    symbology_.flowArrowSize = size;
    symbology_.flowArrowsVisible = size > 0;
    // Switching the arrows on or off changes what is resolved, not just a size.
    if (symbology_.flowArrowsVisible != wasVisible) {
      applySymbology();
    } else {
      applyVisualControlSymbology();
    }
  });
  connect(menu_, &MapMonitorMenuWidget::signalHeatmapVisualClicked, this, [this](app::VisualHeatmap visual) {
    symbology_.heatmapMetric = visual;
    if (!rendererReady_)
      emit signalShowMapLegendHeatmap(visual);
    applySymbology();
  });
  connect(menu_, &MapMonitorMenuWidget::signalHeatmapOpacityChanged, this, [this](int opacity) {
    symbology_.heatmapOpacity = opacity;
    applyVisualControlSymbology();
  });
  connect(menu_, &MapMonitorMenuWidget::signalHeatmapRadiusUnitChanged, this,
          [this](app::HeatmapRadiusUnit unit) {
            symbology_.heatmapRadiusUnit = unit;
            applyVisualControlSymbology();
          });
  connect(menu_, &MapMonitorMenuWidget::signalHeatmapRadiusChanged, this,
          [this](app::HeatmapRadiusUnit unit, int radius) {
            (unit == app::HeatmapRadiusUnit::Pixels ? symbology_.heatmapRadiusPixels
                                                    : symbology_.heatmapRadiusMetres) = radius;
            applyVisualControlSymbology();
          });
  connect(menu_, &MapMonitorMenuWidget::signalHeatmapSolidCenterChanged, this, [this](int percent) {
    symbology_.heatmapSolidCenter = percent;
    applyVisualControlSymbology();
  });
}

// Selects a metric from outside the menu: kind 0 is node, 1 is link and 2 is heatmap, and other
// kinds are ignored. The value serves both as button id and as enum value, so kind 1 with value 3
// checks button 3 of the link group and stores 3 as the link metric. The metric is stored even
// when no button has that id.
void MapMonitorContainer::chooseHudMetric(int kind, int value) {
  QButtonGroup* groups[] = {menu_->nodeVisualGroup(), menu_->linkVisualGroup(), menu_->heatmapVisualGroup()};
  if (kind < 0 || kind > 2)
    return;
  if (QButtonGroup* group = groups[kind]) {
    if (QAbstractButton* button = group->button(value)) {
      // Keeps the group from emitting its own signals for this programmatic check, since the
      // metric is stored and applied below. The button's own signals are not blocked.
      const QSignalBlocker blocker(group);
      button->setChecked(true);
    }
  }
  if (kind == 0) {
    symbology_.nodeMetric = static_cast<app::VisualNode>(value);
    if (!rendererReady_)
      emit signalShowMapLegendNode(symbology_.nodeMetric);
  } else if (kind == 1) {
    symbology_.linkMetric = static_cast<app::VisualLink>(value);
    if (!rendererReady_)
      emit signalShowMapLegendLink(symbology_.linkMetric);
  } else {
    symbology_.heatmapMetric = static_cast<app::VisualHeatmap>(value);
    if (!rendererReady_)
      emit signalShowMapLegendHeatmap(symbology_.heatmapMetric);
  }
  applySymbology();
}

// The full path. It runs synchronously and leaves a pending refresh armed; when that fires with
// nothing else changed, it takes the fast path.
void MapMonitorContainer::applySymbology() {
  if (editorMode_ || basemapOnly_)
    return;
  normalizeMonitorSymbology(symbology_);
  if (!data_ || !surface_)
    return;
  // The same ranges go to the resolver and to the legend, so map and legend describe the same
  // value intervals.
  const app::NetworkSymbologyRanges ranges = data_->symbologyRanges(symbology_);
  app::MapNetworkRenderSymbology symbology = resolver_->resolve(*data_, symbology_, ranges);
  // Icons are filled white on the monitor's map, not with the resolver's grey.
  if (symbology.baseColor == 0xff464646u)
    symbology.baseColor = 0xffffffffu;
  surface_->mapView().setSymbology(symbology);
  ++fullApplies_;
  pushBgfxLegend(ranges);
  // Recorded only after the map view has received the symbology. The early returns above leave
  // lastApplied_ and the dirty flag as they were, so the next refresh still does the full work.
  lastApplied_ = symbology_;
  symbologyDirty_ = false;
}

// Starts one timer per burst. Later calls find refreshPending_ set and only clamp, and the timer
// is not restarted, so a steady stream of changes cannot postpone the refresh. The settings are
// read when it fires, so the latest values win.
void MapMonitorContainer::applyVisualControlSymbology() {
  normalizeMonitorSymbology(symbology_);
  if (refreshPending_ || editorMode_ || basemapOnly_)
    return;
  refreshPending_ = true;
  // Passing this as the context object drops the call if the container is destroyed before the
  // timer fires.
  QTimer::singleShot(kSymbologyCoalesceMs, Qt::PreciseTimer, this,
                     &MapMonitorContainer::runVisualControlRefresh);
}

void MapMonitorContainer::runVisualControlRefresh() {
  // Nothing left when the refresh was flushed before its timer fired.
  if (!refreshPending_)
    return;
  // Cleared before the mode check. Otherwise entering editor mode with a timer pending would leave
  // the flag set and block every later refresh.
  refreshPending_ = false;
  if (editorMode_ || basemapOnly_)
    return;
  normalizeMonitorSymbology(symbology_);
  // The fast path needs an earlier full apply, unchanged data, the same three metrics and the same
  // arrow visibility. An icon size going from 20 to 24 pixels qualifies; the same change together
  // with a node edit does not, because the edit set the dirty flag.
  const bool fast = lastApplied_ && !symbologyDirty_ && surface_ &&
                    symbology_.nodeMetric == lastApplied_->nodeMetric &&
                    symbology_.linkMetric == lastApplied_->linkMetric &&
                    symbology_.heatmapMetric == lastApplied_->heatmapMetric &&
                    symbology_.flowArrowsVisible == lastApplied_->flowArrowsVisible;
  if (!fast) {
    applySymbology();
    return;
  }
  // lastApplied_ can stay as it is, because the fields compared above are equal by now. The legend
  // is not rebuilt on this path.
  surface_->mapView().setVisualControlSettings(symbology_);
  ++fastApplies_;
}

// Applies a palette change without resolving the network again, but rebuilds the legend. The dirty
// flag is left alone, so a data change still waiting for its refresh gets its full apply.
void MapMonitorContainer::applyPaletteSymbology() {
  if (editorMode_ || basemapOnly_)
    return;
  normalizeMonitorSymbology(symbology_);
  if (!surface_)
    return;
  // With no full apply so far, the map view has no resolved symbology for the new palette to act
  // on.
  if (!lastApplied_) {
    applySymbology();
    return;
  }
  surface_->mapView().setVisualControlSettings(symbology_);
  refreshBgfxLegend();
}

namespace {

// One palette slot of the settings with where it is stored and how a failed save is reported.
struct PaletteSlot {
  // This reference and the flipped one bind to members of symbology_, so writing through the slot
  // changes the live settings directly.
  velto::app::NetworkSymbologyPalette& palette;
  bool& flipped;
  bool (*save)(velto::app::NetworkSymbologyPalette, bool);
  const char* failure;
};

// Stores the choice; false when it was already in force. A failed save keeps the choice.
bool choosePalette(const PaletteSlot& slot, velto::app::NetworkSymbologyPalette palette, bool flipped) {
  // Both parts must match: the same palette with the other direction counts as a new choice.
  if (slot.palette == palette && slot.flipped == flipped)
    return false;
  slot.palette = palette;
  slot.flipped = flipped;
  if (!slot.save(palette, flipped))
    qWarning("%s", slot.failure);
  // Also returned after a failed save, so the caller still announces and shows the palette for
  // this session.
  return true;
}

}  // namespace

// By the time the signal goes out, symbology_ already holds the new palette. A listener that calls
// back with the same values therefore ends at the early return instead of looping.
void MapMonitorContainer::setNodePalette(velto::app::NetworkSymbologyPalette palette, bool flipped) {
  if (!choosePalette(
          {symbology_.nodePalette, symbology_.nodePaletteFlipped, &velto::app::saveGuiNodeSymbologyPalette,
           "Failed to save node symbology palette preference."},
          palette, flipped)) {
    return;
  }
  emit signalNodePaletteChanged(palette, flipped);
  applyPaletteSymbology();
}

void MapMonitorContainer::setLinkPalette(velto::app::NetworkSymbologyPalette palette, bool flipped) {
  if (!choosePalette(
          {symbology_.linkPalette, symbology_.linkPaletteFlipped, &velto::app::saveGuiLinkSymbologyPalette,
           "Failed to save link symbology palette preference."},
          palette, flipped)) {
    return;
  }
  emit signalLinkPaletteChanged(palette, flipped);
  applyPaletteSymbology();
}

void MapMonitorContainer::setHeatmapPalette(velto::app::NetworkSymbologyPalette palette, bool flipped) {
  if (!choosePalette({symbology_.heatmapPalette, symbology_.heatmapPaletteFlipped,
                      &velto::app::saveGuiHeatmapSymbologyPalette,
                      "Failed to save heatmap symbology palette preference."},
                     palette, flipped)) {
    return;
  }
  emit signalHeatmapPaletteChanged(palette, flipped);
  applyPaletteSymbology();
}

void MapMonitorContainer::pushBgfxLegend(const app::NetworkSymbologyRanges& ranges) {
  if (editorMode_ || basemapOnly_ || !surface_ || !data_)
    return;
  // Settings and ranges are kept as a pair so that the legend text can be rebuilt later without
  // computing ranges again. legendValid_ has to be set before refreshHudLegendText(), which does
  // nothing without it.
  legendSettings_ = symbology_;
  legendRanges_ = ranges;
  legendValid_ = true;
  refreshHudLegendText();
  surface_->mapView().setLabelValueFormats(mapBgfxLabelValueFormat(*data_, symbology_, ranges, false),
                                           mapBgfxLabelValueFormat(*data_, symbology_, ranges, true));
}

// Computes fresh ranges from the current settings, for callers that have none at hand.
void MapMonitorContainer::refreshBgfxLegend() {
  if (editorMode_ || basemapOnly_ || !surface_ || !data_)
    return;
  normalizeMonitorSymbology(symbology_);
  pushBgfxLegend(data_->symbologyRanges(symbology_));
}

void MapMonitorContainer::refreshHudLegendText() {
  if (editorMode_ || basemapOnly_ || !legendValid_ || !surface_ || !data_)
    return;
  // Uses the stored settings rather than symbology_, which may have moved on since the stored
  // ranges were computed.
  MapBgfxHud::Legend legend = mapBgfxLegendContent(*data_, legendSettings_, legendRanges_);
  // Readiness is sampled here, so a change of rendererReady_ reaches the HUD legend with the next
  // call.
  legend.visible = rendererReady_;
  surface_->mapView().setHudLegend(legend);
}

}  // namespace velto::map
