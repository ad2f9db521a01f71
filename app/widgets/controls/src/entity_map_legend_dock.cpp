/*
 * Builds a dock with three collapsible colour ramps for the node, link and heatmap metrics of a
 * map. A caller selects a metric, and the dock stores it, asks the hydraulic data for the value
 * range, converts that range to display units and writes the result straight into the ramp's
 * fields. Data and unit changes run the same update again from the stored metric. Palettes travel
 * both ways: setters push them to a ramp, and a choice made on a ramp is stored here and emitted
 * as a signal. Layout changes end in a deferred height calculation that announces a new preferred
 * height.
 */
#include <velto/app/widgets/entity_map_legend_dock.h>

#include <velto/app/gui_configuration.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/app/widgets/map_symbology_ramp_widget.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/units/unit_profile_manager.h>

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velto::app {

EntityMapLegendDock::EntityMapLegendDock(HydraulicData* hydraulicData, QWidget* parent)
    : QDockWidget(parent), hydraulicData_(hydraulicData) {
  // Only the source text is stored; the lookup happens inside the bound callback, so each run of
  // it uses the translation current at that moment. Being static, the pointer needs no capture and
  // outlives the constructor.
  static const char* const title = QT_TRANSLATE_NOOP("LiveUiText", "Map Symbology Legend");
  velto::app::LiveUiText::bind(this,
                               [this] { setWindowTitle(QCoreApplication::translate("LiveUiText", title)); });
  setMinimumWidth(380);
  resize(380, height());
  // With a Maximum vertical policy the size hint is the upper limit, so layouts do not stretch the
  // dock beyond its content.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
              QDockWidget::DockWidgetFloatable);

  contentWidget_ = new QWidget(this);
  contentWidget_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  contentLayout_ = new QVBoxLayout(contentWidget_);
  contentLayout_->setContentsMargins(5, 5, 5, 5);
  contentLayout_->setSpacing(5);
  setWidget(contentWidget_);

  // The groups must exist before anything below runs: addGroup fills the ramp and group pointers
  // that the palette setters and the connections dereference. The call order is also the order
  // from top to bottom.
  addGroup(Legend::Node, QT_TRANSLATE_NOOP("MapBgfxLegendContent", "Node"),
           QT_TRANSLATE_NOOP("LiveUiText", "Node Legend"));
  addGroup(Legend::Link, QT_TRANSLATE_NOOP("MapBgfxLegendContent", "Link"),
           QT_TRANSLATE_NOOP("LiveUiText", "Link Legend"));
  addGroup(Legend::Heatmap, QT_TRANSLATE_NOOP("MapBgfxLegendContent", "Heatmap"),
           QT_TRANSLATE_NOOP("LiveUiText", "Heatmap Overlay"));

  // These are the palettes the Reset entry of the ramp's menu returns to. The palettes shown at
  // start come from the configuration below.
  rampNode_->defaultPalette = velto::app::NetworkSymbologyPalette::CoolWarm;
  rampLink_->defaultPalette = velto::app::NetworkSymbologyPalette::Batlow;
  rampHeatmap_->defaultPalette = velto::app::NetworkSymbologyPalette::Viridis;

  const velto::app::GuiConfiguration& configuration = guiConfiguration();
  setNodePalette(configuration.nodePalette, configuration.nodePaletteFlipped);
  setLinkPalette(configuration.linkPalette, configuration.linkPaletteFlipped);
  setHeatmapPalette(configuration.heatmapPalette, configuration.heatmapPaletteFlipped);

  // The ramp has already changed its own colours when it calls this, so the dock only records the
  // choice and reports it. Without the record, the next updateLegend would push the old palette
  // back onto the ramp. The setters do not pass through this handler, so setting a palette from
  // code emits no selection signal.
  rampNode_->paletteSelectedHandler = [this](velto::app::NetworkSymbologyPalette palette, bool flipped) {
    nodePalette_ = palette;
    nodePaletteFlipped_ = flipped;
    emit signalNodePaletteSelected(palette, flipped);
  };
  rampLink_->paletteSelectedHandler = [this](velto::app::NetworkSymbologyPalette palette, bool flipped) {
    linkPalette_ = palette;
    linkPaletteFlipped_ = flipped;
    emit signalLinkPaletteSelected(palette, flipped);
  };
  rampHeatmap_->paletteSelectedHandler = [this](velto::app::NetworkSymbologyPalette palette, bool flipped) {
    heatmapPalette_ = palette;
    heatmapPaletteFlipped_ = flipped;
    emit signalHeatmapPaletteSelected(palette, flipped);
  };

  for (GroupBoxCollapsible* group : {groupNode_, groupLink_, groupHeatmap_}) {
    // Collapsing comes before the connections, so this first state change does not schedule a
    // height update for each group.
    group->setCollapsed(true);
    connect(group, &GroupBoxCollapsible::signalCollapsed, this, [this] { scheduleDockHeightUpdate(); });
    connect(group, &GroupBoxCollapsible::signalExpanded, this, [this] { scheduleDockHeightUpdate(); });
  }
  connect(this, &QDockWidget::topLevelChanged, this, [this] { scheduleDockHeightUpdate(); });
  connect(this, &QDockWidget::dockLocationChanged, this, [this] { scheduleDockHeightUpdate(); });

  if (hydraulicData_ != nullptr) {
    connect(hydraulicData_, &HydraulicData::signalNetworkLoaded, this, [this] {
      updateNodeLegend();
      updateLinkLegend();
      updateHeatmapLegend();
    });
    // A node change refreshes the heatmap as well as the node legend, while a link change touches
    // the link legend alone.
    connect(hydraulicData_, &HydraulicData::signalNodeChanged, this, [this] {
      updateNodeLegend();
      updateHeatmapLegend();
    });
    connect(hydraulicData_, &HydraulicData::signalLinkChanged, this, [this] { updateLinkLegend(); });
    connect(hydraulicData_, &HydraulicData::signalWaterQualitySimulationResultTimelineChanged, this,
            [this] { updateWaterAgeLegends(); });
    connect(hydraulicData_, &HydraulicData::signalCurrentSimulationResultChanged, this,
            [this] { updateWaterAgeLegends(); });
  }
  scheduleDockHeightUpdate();
  // Range and unit symbol are stored on the ramps already converted, so a unit change has to
  // recompute them from the hydraulic data.
  new velto::app::UnitAwareView(this, velto::units::UnitProfileManager::instance().context, [this] {
    updateNodeLegend();
    updateLinkLegend();
    updateHeatmapLegend();
  });
}

EntityMapLegendDock::~EntityMapLegendDock() = default;

// Builds one box with its ramp and files both under the given legend. The name and title are kept
// as untranslated source texts by the ramp, so they must be string constants or live as long as it
// does.
void EntityMapLegendDock::addGroup(Legend legend, const char* name, const char* title) {
  auto* group = new GroupBoxCollapsible(this);
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(6, 5, 6, 6);
  layout->setSpacing(0);
  // The dock itself is passed as host of the hover swatch, which lets the swatch extend past the
  // edges of the group box.
  auto* ramp = new MapSymbologyRampWidget(this, group, name, title);
  layout->addWidget(ramp);
  // Adding the group to this layout moves it from the dock to the content widget, which then owns
  // it.
  contentLayout_->addWidget(group);
  switch (legend) {
    case Legend::Node:
      groupNode_ = group;
      rampNode_ = ramp;
      break;
    case Legend::Link:
      groupLink_ = group;
      rampLink_ = ramp;
      break;
    case Legend::Heatmap:
      groupHeatmap_ = group;
      rampHeatmap_ = ramp;
      break;
  }
}

// Returns the stored metric as a plain number so that the three enum types can share one path.
// Heatmap leaves the switch and is served by the last return, which gives every path a value.
int EntityMapLegendDock::metricOf(Legend legend) const {
  switch (legend) {
    case Legend::Node:
      return static_cast<int>(nodeMetric_);
    case Legend::Link:
      return static_cast<int>(linkMetric_);
    case Legend::Heatmap:
      break;
  }
  return static_cast<int>(heatmapMetric_);
}

MapSymbologyRampWidget* EntityMapLegendDock::rampOf(Legend legend) const {
  return legend == Legend::Node ? rampNode_ : legend == Legend::Link ? rampLink_ : rampHeatmap_;
}

GroupBoxCollapsible* EntityMapLegendDock::groupOf(Legend legend) const {
  return legend == Legend::Node ? groupNode_ : legend == Legend::Link ? groupLink_ : groupHeatmap_;
}

// Copies the stored palette and direction to the ramp. Equal values return early, which saves a
// repaint and leaves a visible hover swatch alone; this is the usual case after a menu choice,
// since the ramp set itself first.
void EntityMapLegendDock::applyPalette(Legend legend) {
  MapSymbologyRampWidget* ramp = rampOf(legend);
  const velto::app::NetworkSymbologyPalette palette = legend == Legend::Node   ? nodePalette_
                                                      : legend == Legend::Link ? linkPalette_
                                                                               : heatmapPalette_;
  const bool flipped = legend == Legend::Node   ? nodePaletteFlipped_
                       : legend == Legend::Link ? linkPaletteFlipped_
                                                : heatmapPaletteFlipped_;
  if (ramp->palette == palette && ramp->flipped == flipped) {
    return;
  }
  ramp->palette = palette;
  ramp->flipped = flipped;
  ramp->hideHoverSwatch();
  ramp->updateToolTip();
  ramp->update();
}

// Recomputes a legend from the stored metric, so showLegend must store the metric before calling
// it. The palette is applied even when no metric is selected, and the ramp is then left otherwise
// unchanged.
void EntityMapLegendDock::updateLegend(Legend legend) {
  applyPalette(legend);
  const int metric = metricOf(legend);
  if (metric == 0) {
    return;
  }
  // The number is compared with the kind constants of MapLegendMetrics further down, so the values
  // of Legend must agree with them.
  const int kind = static_cast<int>(legend);
  const int formula =
      hydraulicData_ != nullptr
          ? static_cast<int>(hydraulicData_->networkHydraulic().options_hydraulic.headloss_formula)
          : 0;
  // Only the address is kept and later handed to the ramp, so the descriptor has to stay alive as
  // long as the ramp shows it.
  const MapLegendMetrics::Descriptor* descriptor = &MapLegendMetrics::descriptorFor(kind, metric, formula);
  // Just the metric of this legend is filled in, and only the matching pair of the returned ranges
  // is read. Without hydraulic data both ends go into the unit conversion as 0.
  NetworkSymbologySettings settings;
  double minimum = 0.0;
  double maximum = 0.0;
  if (hydraulicData_ != nullptr) {
    switch (legend) {
      case Legend::Node:
        settings.nodeMetric = static_cast<VisualNode>(metric);
        break;
      case Legend::Link:
        settings.linkMetric = static_cast<VisualLink>(metric);
        break;
      case Legend::Heatmap:
        settings.heatmapMetric = static_cast<VisualHeatmap>(metric);
        break;
    }
    const NetworkSymbologyRanges ranges = hydraulicData_->symbologyRanges(settings);
    minimum = kind == MapLegendMetrics::kindNode   ? ranges.nodeMinimum
              : kind == MapLegendMetrics::kindLink ? ranges.linkMinimum
                                                   : ranges.heatmapMinimum;
    maximum = kind == MapLegendMetrics::kindNode   ? ranges.nodeMaximum
              : kind == MapLegendMetrics::kindLink ? ranges.linkMaximum
                                                   : ranges.heatmapMaximum;
  }
  const MapLegendUnitRange range = MapLegendUnitPresentation::range(
      velto::units::UnitProfileManager::instance().context, *descriptor, minimum, maximum);
  MapSymbologyRampWidget* ramp = rampOf(legend);
  // All fields are written before the refresh calls, because the title reads the descriptor and
  // symbol, and the tooltip reads the range and symbol.
  ramp->descriptor = descriptor;
  ramp->rangeMinimum = range.minimum;
  ramp->rangeMaximum = range.maximum;
  ramp->unitSymbol = range.unitSymbol;
  ramp->refreshTitle();
  ramp->hideHoverSwatch();
  ramp->updateToolTip();
  ramp->update();
}

// New simulation results redraw only the legends that show water age. The tests are independent,
// so with water age on nodes and heatmap both are refreshed and the link legend is not.
void EntityMapLegendDock::updateWaterAgeLegends() {
  if (nodeMetric_ == VisualNode::WaterAge) {
    updateNodeLegend();
  }
  if (linkMetric_ == VisualLink::WaterAge) {
    updateLinkLegend();
  }
  if (heatmapMetric_ == VisualHeatmap::WaterAge) {
    updateHeatmapLegend();
  }
}

// Selects the metric of one legend; 0 means none. A nonzero metric opens the group even if the
// user had closed it. With 0 for nodes and a link metric still set, the dock stays visible and
// only the node group closes.
void EntityMapLegendDock::showLegend(Legend legend, int metric) {
  switch (legend) {
    case Legend::Node:
      nodeMetric_ = static_cast<VisualNode>(metric);
      break;
    case Legend::Link:
      linkMetric_ = static_cast<VisualLink>(metric);
      break;
    case Legend::Heatmap:
      heatmapMetric_ = static_cast<VisualHeatmap>(metric);
      break;
  }
  setVisibility();
  if (metric != 0) {
    updateLegend(legend);
    groupOf(legend)->setCollapsed(false);
  } else {
    MapSymbologyRampWidget* ramp = rampOf(legend);
    // Clearing the descriptor makes refreshTitle fall back to the plain legend title. The old
    // range stays on the ramp, hidden by the collapse.
    ramp->descriptor = nullptr;
    ramp->refreshTitle();
    groupOf(legend)->setCollapsed(true);
  }
  scheduleDockHeightUpdate();
}

void EntityMapLegendDock::showMapLegendNode(VisualNode metric) {
  showLegend(Legend::Node, static_cast<int>(metric));
}

void EntityMapLegendDock::showMapLegendLink(VisualLink metric) {
  showLegend(Legend::Link, static_cast<int>(metric));
}

void EntityMapLegendDock::showMapLegendHeatmap(VisualHeatmap metric) {
  showLegend(Legend::Heatmap, static_cast<int>(metric));
}

void EntityMapLegendDock::setMapMonitorActive(bool active) {
  mapMonitorActive_ = active;
  setVisibility();
}

// The dock shows only while the monitor is active and at least one legend has a metric. This
// overrides a manual close the next time a metric or the active state is set.
void EntityMapLegendDock::setVisibility() {
  const bool anyMetric = nodeMetric_ != VisualNode::None || linkMetric_ != VisualLink::None ||
                         heatmapMetric_ != VisualHeatmap::None;
  setVisible(mapMonitorActive_ && anyMetric);
  // isVisible() is still false after setVisible(true) while a parent is hidden, and then no height
  // update is scheduled here.
  if (isVisible()) {
    scheduleDockHeightUpdate();
  }
}

void EntityMapLegendDock::setNodePalette(velto::app::NetworkSymbologyPalette palette, bool flipped) {
  nodePalette_ = palette;
  nodePaletteFlipped_ = flipped;
  applyPalette(Legend::Node);
}

void EntityMapLegendDock::setLinkPalette(velto::app::NetworkSymbologyPalette palette, bool flipped) {
  linkPalette_ = palette;
  linkPaletteFlipped_ = flipped;
  applyPalette(Legend::Link);
}

void EntityMapLegendDock::setHeatmapPalette(velto::app::NetworkSymbologyPalette palette, bool flipped) {
  heatmapPalette_ = palette;
  heatmapPaletteFlipped_ = flipped;
  applyPalette(Legend::Heatmap);
}

// The zero timer runs once control is back in the event loop, after the pending show, hide and
// layout changes of the caller. Passing the dock as context drops the call if the dock is
// destroyed first.
void EntityMapLegendDock::scheduleDockHeightUpdate() {
  QTimer::singleShot(0, this, [this] { updateDockHeight(); });
}

// Measures the content, fixes the content widget to that height and reports the height the whole
// dock prefers.
void EntityMapLegendDock::updateDockHeight() {
  if (contentWidget_ == nullptr || contentWidget_->layout() == nullptr) {
    return;
  }
  QLayout* content = contentWidget_->layout();
  // The previous run left a fixed height; it is lifted first so that the layout is activated
  // without the old limit. Invalidating then drops cached size hints that still count groups in
  // their former state.
  contentWidget_->setMinimumHeight(0);
  contentWidget_->setMaximumHeight(QWIDGETSIZE_MAX);
  content->invalidate();
  content->activate();
  int height = std::max(content->totalSizeHint().height(), content->minimumSize().height());
  contentWidget_->setFixedHeight(height);
  contentWidget_->updateGeometry();
  // The dock's own layout is measured after the content is fixed, so its hint reflects the new
  // content and can add the dock's frame and title bar.
  if (layout() != nullptr) {
    layout()->invalidate();
    layout()->activate();
    height = std::max(height, sizeHint().height());
  }
  // Several requests may arrive for one change; only a height that differs from the last one is
  // emitted, so listeners are not called again for the same value.
  if (height != preferredHeight_) {
    preferredHeight_ = height;
    updateGeometry();
    emit signalDockHeightPreferredChanged(height);
  }
}

}  // namespace velto::app
