/*
 * Builds the monitor side panel, from map navigation through symbol sizes to the metric choices,
 * and turns user input into signals. Static tables describe the unit-dependent sliders and the
 * metric buttons, and the construction code works from them. The junction, pipe and radius sliders
 * each have two units with a separately remembered size, so a unit change reconfigures the slider
 * silently and then emits only the new unit. Metric buttons report clicks, so a selection set from
 * code is not echoed. Water-quality buttons are renamed, shown or hidden from the stored offer.
 */
#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_symbology_sliders.h>
#include <velto/map/map_widget.h>
#include <velto/units/unit_display_text.h>
#include <velto/units/unit_profile_manager.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <utility>

namespace velto::map {

using app::HeatmapRadiusUnit;
using app::NetworkSymbologySizeUnit;

namespace {

// Has to equal the context written in the QT_TRANSLATE_NOOP marks below, because translations are
// looked up by context and source text; on a mismatch the untranslated text would show.
const char* const kMenuContext = "MapMonitorMenuWidget";

// One slider's parameters in one unit. The junction slider counts sizes, the others positions.
struct SizeSliderConfig {
  int minimum;
  int maximum;
  int defaultValue;
  // Last position that still means Off; 0 in the configurations of sliders without such a zone.
  int offDetent;
  // Shown value per step: pipe position 1250 with scale 0.01 is 12.50 m.
  double scale;
  int decimals;
  const char* suffix;
  const char* description;  // source text of the "MapMonitorMenuWidget" context
};

// With sizes from 4 and a detent of 3, position and size coincide: position 4 is 4 px and the last
// position, 64 + 3 - 4 + 1, is 64.
const SizeSliderConfig kJunctionPixels{
    4,
    64,
    12,
    3,
    1.0,
    0,
    " px",
    QT_TRANSLATE_NOOP("MapMonitorMenuWidget", "Sets the junction marker/orb diameter in screen pixels.")};
// Sizes are tenths of a metre, so 1 to 1000 covers 0.1 m to 100 m and the default is 25 m. The
// track ends at 1000 + 53 - 1 + 1 = 1053, so the detent of 53 takes about a twentieth of it, much
// like 3 of 64 in pixels.
const SizeSliderConfig kJunctionMetres{
    1,    1000,
    250,  53,
    0.1,  1,
    " m", QT_TRANSLATE_NOOP("MapMonitorMenuWidget", "Sets the true world-space junction diameter.")};
const SizeSliderConfig kPipePixels{
    1,
    24,
    3,
    0,
    1.0,
    0,
    " px",
    QT_TRANSLATE_NOOP("MapMonitorMenuWidget",
                      "Sets rendered pipe thickness and keeps pipe hit detection aligned with it.")};
// Steps are centimetres: 0.01 m to 50 m, with a default of 12.5 m.
const SizeSliderConfig kPipeMetres{
    1,    5000, 1250, 0,
    0.01, 2,    " m", QT_TRANSLATE_NOOP("MapMonitorMenuWidget", "Sets the true world-space pipe thickness.")};
const SizeSliderConfig kRadiusMetres{
    10,
    1000,
    400,
    0,
    1.0,
    0,
    " m",
    QT_TRANSLATE_NOOP("MapMonitorMenuWidget",
                      "Sets each heatmap point's geographic influence radius. It remains "
                      "consistent in meters across zoom levels.")};
const SizeSliderConfig kRadiusPixels{
    5,
    250,
    50,
    0,
    1.0,
    0,
    " px",
    QT_TRANSLATE_NOOP("MapMonitorMenuWidget",
                      "Sets each heatmap point's on-screen influence radius. It remains "
                      "constant in pixels across zoom levels.")};

// Sizes in metres are whole steps of the slider's scale.
int stepsOf(double size, double scale) {
  // Rounds instead of truncating, because decimal scales are inexact in binary: 0.3 / 0.1 comes
  // out just under 3 and would truncate to 2, moving the slider one step down.
  return int(std::lround(size / scale));
}

bool metres(NetworkSymbologySizeUnit unit) {
  return unit == NetworkSymbologySizeUnit::Metres;
}

void configure(SymbologySlider* slider, const SizeSliderConfig& config, int position) {
  // The unit field already holds the new unit when this runs. Unblocked, setRange could clamp the
  // old position and setValue move it, and the change handler would store and emit those
  // intermediate values as sizes in the new unit.
  const QSignalBlocker block(slider);
  slider->defaultValue = config.defaultValue;
  slider->description = QString::fromUtf8(config.description);
  slider->suffix = QString::fromUtf8(config.suffix);
  slider->scale = config.scale;
  slider->decimals = config.decimals;
  // The range goes first, since setValue clamps to the current one: position 1250 would end up as
  // 24 while the pixel range was still in place.
  slider->setRange(config.minimum, config.maximum);
  slider->setValue(position);
  slider->updateToolTip();
}

SymbologySlider* makeSlider(const SizeSliderConfig& config, QWidget* parent) {
  return new SymbologySlider(config.minimum, config.maximum, config.defaultValue,
                             QString::fromUtf8(config.description), QString::fromUtf8(config.suffix), parent,
                             config.scale, config.decimals);
}

// "m" (0) and "px" (1), untranslated; the tool tip follows the language.
QComboBox* makeUnitCombo(int currentData, const char* toolTip, QWidget* parent) {
  // The item data is what the unit handlers cast to their unit enums, so 0 and 1 have to stay in
  // step with the enum values for metres and pixels. The lambda keeps the toolTip pointer, so pass
  // a string literal or other text that outlives the combo.
  auto* combo = new QComboBox(parent);
  combo->addItem(QStringLiteral("m"), 0);
  combo->addItem(QStringLiteral("px"), 1);
  combo->setCurrentIndex(combo->findData(currentData));
  velto::app::LiveUiText::bind(
      combo, [combo, toolTip] { combo->setToolTip(QCoreApplication::translate(kMenuContext, toolTip)); });
  return combo;
}

// A caption, a stretch and the unit combo on one line.
void addUnitRow(QVBoxLayout* layout, const char* caption, QComboBox* combo, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->addWidget(velto::app::LiveUiText::caption<QLabel>(caption, parent));
  row->addStretch(1);
  row->addWidget(combo);
  layout->addLayout(row);
}

struct MetricButton {
  const char* label;  // null: a water-quality button labelled by the unit refresh
  // Cast to VisualNode, VisualLink or VisualHeatmap on a click, so it must match the enum's value.
  // The order of a table only sets the order on screen, which is why 12 can stand before 9.
  int id;
};

// Name and unit key of one water-quality position; the quantity is what the unit context is asked
// for when the button text is built.
struct WaterQualityLabel {
  const char* label;
  const char* quantity;
};

// The heat map offers the node metrics (VisualHeatmap takes the values of VisualNode).
const MetricButton kNodeMetrics[] = {
    {QT_TRANSLATE_NOOP("LiveUiText", "None"), 0},
    {QT_TRANSLATE_NOOP("LiveUiText", "Elevation"), 1},
    {QT_TRANSLATE_NOOP("LiveUiText", "Base Demand"), 2},
    {QT_TRANSLATE_NOOP("LiveUiText", "Total Demand"), 3},
    {QT_TRANSLATE_NOOP("LiveUiText", "Demand Deficit"), 4},
    {QT_TRANSLATE_NOOP("LiveUiText", "Emitter Flow"), 5},
    {QT_TRANSLATE_NOOP("LiveUiText", "Leakage"), 6},
    {QT_TRANSLATE_NOOP("LiveUiText", "Head"), 7},
    {QT_TRANSLATE_NOOP("LiveUiText", "Pressure"), 8},
    {nullptr, 12},
    {nullptr, 9},
    {nullptr, 10},
    {nullptr, 11},
};
const MetricButton kLinkMetrics[] = {
    {QT_TRANSLATE_NOOP("LiveUiText", "None"), 0},
    {QT_TRANSLATE_NOOP("LiveUiText", "Diameter"), 1},
    {QT_TRANSLATE_NOOP("LiveUiText", "Length"), 2},
    {QT_TRANSLATE_NOOP("LiveUiText", "Roughness"), 3},
    {QT_TRANSLATE_NOOP("LiveUiText", "Flow Rate"), 4},
    {QT_TRANSLATE_NOOP("LiveUiText", "Velocity"), 5},
    {QT_TRANSLATE_NOOP("LiveUiText", "Head Loss"), 6},
    {QT_TRANSLATE_NOOP("LiveUiText", "Leakage"), 7},
    {nullptr, 11},
    {nullptr, 8},
    {nullptr, 9},
    {nullptr, 10},
};

// The water-quality buttons of a group by identifier, in the order Water Age, Cl₂, River, Lake.
struct MetricGroupSpec {
  const char* title;
  std::span<const MetricButton> buttons;
  // The index is shared with kWaterQualityLabels and with the arrays in refreshWaterQualityLabels.
  // Index 1, for instance, leads to button 9 for nodes and heatmap but to button 8 for links.
  std::array<int, 4> waterQualityIds;
};

const WaterQualityLabel kWaterQualityLabels[4] = {
    {QT_TRANSLATE_NOOP("LiveUiText", "Water Age"), "water_age"},
    {QT_TRANSLATE_NOOP("LiveUiText", "Cl₂"), "chemical_mass_concentration"},
    {QT_TRANSLATE_NOOP("LiveUiText", "River Water"), "source_trace_percentage"},
    {QT_TRANSLATE_NOOP("LiveUiText", "Lake Water"), "source_trace_percentage"},
};
// Translations have to keep %1, which is replaced by the offered origin.
const char* const kTraceLabel = QT_TRANSLATE_NOOP("LiveUiText", "Water from %1");

const char* const kMultiSpeciesCaption = QT_TRANSLATE_NOOP(
    "LiveUiText",
    "EPANET Network 3 has<br>Multi-Species Water<br>Quality Analysis (MSX).<br>Modeled variables are:");
const char* const kChlorineDecayCaption = QT_TRANSLATE_NOOP(
    "LiveUiText", "Chlorine decay constant<br>depends on the mix of<br>Lake and River water.");

const MetricGroupSpec kMetricGroups[3] = {
    {QT_TRANSLATE_NOOP("LiveUiText", "Node Symbology"), kNodeMetrics, {12, 9, 10, 11}},
    {QT_TRANSLATE_NOOP("LiveUiText", "Link Symbology"), kLinkMetrics, {11, 8, 9, 10}},
    {QT_TRANSLATE_NOOP("LiveUiText", "Heatmap"), kNodeMetrics, {12, 9, 10, 11}},
};

app::GroupBoxCollapsible* makeGroup(const char* title, QWidget* parent) {
  // The bound lambda keeps the title pointer itself, so the text has to outlive the group, as the
  // literals in the tables do.
  auto* group = new app::GroupBoxCollapsible(parent);
  velto::app::LiveUiText::bind(
      group, [group, title] { group->setTitle(QCoreApplication::translate("LiveUiText", title)); });
  return group;
}

// Checking a button from code does not raise idClicked, so a selection that arrives from outside
// is not sent back as a user choice. A group not yet built or an identifier without a button
// leaves everything as it is.
void checkButton(QButtonGroup* group, int id) {
  if (group == nullptr) {
    return;
  }
  if (QAbstractButton* button = group->button(id)) {
    button->setChecked(true);
  }
}

}  // namespace

MapMonitorMenuWidget::MapMonitorMenuWidget(MapWidget* mapWidget, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), mapWidget_(mapWidget) {
  setContentsMargins(0, 0, 0, 0);
  setFixedWidth(210);
  navigationWidget_ =
      new MapNavigationWidget(mapWidget_, MapNavigationWidget::CanvasMode::Monitor, mapWidget_, this);
  layout_->addWidget(navigationWidget_);
  layout_->addWidget(createVisualSettingsGroup());
  for (int which = 0; which < 3; ++which) {
    layout_->addWidget(createMetricGroup(which));
  }
  layout_->addStretch(1);

  // The water-quality texts combine translated names with unit symbols, so the same refresh is
  // hooked to the language here and to the unit context below. Both come after the metric groups,
  // whose buttons the refresh writes to.
  velto::app::LiveUiText::bind(this, [this] { refreshWaterQualityLabels(); });
  new velto::app::UnitAwareView(this, velto::units::UnitProfileManager::instance().context,
                                [this] { refreshWaterQualityLabels(); });
}

QWidget* MapMonitorMenuWidget::createVisualSettingsGroup() {
  app::GroupBoxCollapsible* group = makeGroup(QT_TRANSLATE_NOOP("LiveUiText", "Visual Settings"), this);
  auto* column = new QVBoxLayout(group);

  column->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "<b>Node</b>"), group));
  // The combo's start value, the configuration the slider is built with and the unit field have to
  // agree: onNodeUnitChanged ignores a unit equal to the field, so a mismatch would leave the
  // slider showing the wrong unit's range. The same holds for the pipe and radius rows.
  nodeUnitCombo_ =
      makeUnitCombo(1,
                    QT_TRANSLATE_NOOP("MapMonitorMenuWidget",
                                      "Meters keep a true world-space junction size. Pixels keep a "
                                      "stable visual size while preserving 3D perspective."),
                    group);
  addUnitRow(column, QT_TRANSLATE_NOOP("LiveUiText", "Junction Size"), nodeUnitCombo_, group);
  junctionSlider_ = new JunctionSizeSlider(
      kJunctionPixels.minimum, kJunctionPixels.maximum, kJunctionPixels.defaultValue,
      QString::fromUtf8(kJunctionPixels.description), QString::fromUtf8(kJunctionPixels.suffix), group,
      kJunctionPixels.scale, kJunctionPixels.decimals);
  column->addWidget(junctionSlider_);
  declutterBox_ = velto::app::LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Declutter Overlapping Nodes"), group);
  declutterBox_->setChecked(true);
  velto::app::LiveUiText::bind(declutterBox_, [box = declutterBox_] {
    box->setToolTip(QCoreApplication::translate(
        "MapMonitorMenuWidget",
        "Separates exact or near-exact node coordinates by at least 1 m for rendering and picking. "
        "Disable this to render nodes at their exact geographic positions."));
  });
  column->addWidget(declutterBox_);
  column->addSpacing(4);

  column->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "<b>Link</b>"), group));
  linkUnitCombo_ =
      makeUnitCombo(1,
                    QT_TRANSLATE_NOOP("MapMonitorMenuWidget",
                                      "Meters keep a true world-space pipe thickness. Pixels keep a "
                                      "constant screen-space thickness."),
                    group);
  addUnitRow(column, QT_TRANSLATE_NOOP("LiveUiText", "Pipe Thickness"), linkUnitCombo_, group);
  pipeSlider_ = makeSlider(kPipePixels, group);
  column->addWidget(pipeSlider_);
  column->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Flow Arrows [px]"), group));
  flowSlider_ = new FlowDirectionSizeSlider(group);
  column->addWidget(flowSlider_);
  column->addSpacing(4);

  column->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "<b>Heatmap</b>"), group));
  radiusUnitCombo_ =
      makeUnitCombo(0,
                    QT_TRANSLATE_NOOP("MapMonitorMenuWidget",
                                      "Meters keep the heatmap radius geographic as the map zoom "
                                      "changes. Pixels keep a constant on-screen radius."),
                    group);
  addUnitRow(column, QT_TRANSLATE_NOOP("LiveUiText", "Radius"), radiusUnitCombo_, group);
  radiusSlider_ = makeSlider(kRadiusMetres, group);
  column->addWidget(radiusSlider_);
  column->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Solid Center [%]"), group));
  solidCenterSlider_ = makeSlider(
      {0, 100, 70, 0, 1.0, 0, " %",
       QT_TRANSLATE_NOOP(
           "MapMonitorMenuWidget",
           "Sets how much of the heatmap radius keeps full local opacity before fading to transparency.")},
      group);
  column->addWidget(solidCenterSlider_);
  column->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Opacity [%]"), group));
  heatmapOpacitySlider_ = makeSlider(
      {0, 100, 75, 0, 1.0, 0, " %",
       QT_TRANSLATE_NOOP("MapMonitorMenuWidget", "Controls the opacity of the complete heatmap layer.")},
      group);
  column->addWidget(heatmapOpacitySlider_);

  // Connected last: nothing is emitted while the panel is built.
  connect(junctionSlider_, &QSlider::valueChanged, this, &MapMonitorMenuWidget::onJunctionSliderChanged);
  connect(declutterBox_, &QCheckBox::toggled, this, &MapMonitorMenuWidget::signalNodeDeclutteringChanged);
  connect(pipeSlider_, &QSlider::valueChanged, this, &MapMonitorMenuWidget::onPipeSliderChanged);
  // The position is not the size: position 5 is sent as 10 px, and position 0 as 0 for Off.
  connect(flowSlider_, &QSlider::valueChanged, this,
          [this] { emit signalFlowDirectionSizeChanged(flowSlider_->sizePixels()); });
  connect(radiusSlider_, &QSlider::valueChanged, this, &MapMonitorMenuWidget::onRadiusSliderChanged);
  connect(solidCenterSlider_, &QSlider::valueChanged, this,
          &MapMonitorMenuWidget::signalHeatmapSolidCenterChanged);
  connect(heatmapOpacitySlider_, &QSlider::valueChanged, this,
          &MapMonitorMenuWidget::signalHeatmapOpacityChanged);
  connect(nodeUnitCombo_, &QComboBox::currentIndexChanged, this, &MapMonitorMenuWidget::onNodeUnitChanged);
  connect(linkUnitCombo_, &QComboBox::currentIndexChanged, this, &MapMonitorMenuWidget::onLinkUnitChanged);
  connect(radiusUnitCombo_, &QComboBox::currentIndexChanged, this,
          &MapMonitorMenuWidget::onRadiusUnitChanged);
  return group;
}

// Builds the radio group for one entry of kMetricGroups: 0 nodes, 1 links, 2 heatmap. The same
// number decides which member keeps the button group and which signal its clicks raise, so the
// table order and the branches at the end belong together.
QWidget* MapMonitorMenuWidget::createMetricGroup(int which) {
  const MetricGroupSpec& spec = kMetricGroups[which];
  app::GroupBoxCollapsible* group = makeGroup(spec.title, this);
  auto* column = new QVBoxLayout(group);
  auto* buttons = new QButtonGroup(this);
  buttons->setExclusive(true);
  const int chlorineId = spec.waterQualityIds[1];
  for (const MetricButton& entry : spec.buttons) {
    if (which == 0 && entry.id == chlorineId) {
      // It describes one example network's multi-species model, none that is open.
      auto* caption = velto::app::LiveUiText::caption<QLabel>(kMultiSpeciesCaption, group);
      caption->setVisible(false);
      column->addWidget(caption);
    }
    // Buttons without a table label are plain ones, because a bound caption would compete with the
    // texts refreshWaterQualityLabels writes.
    QRadioButton* button = entry.label != nullptr
                               ? velto::app::LiveUiText::caption<QRadioButton>(entry.label, group)
                               : new QRadioButton(group);
    if (entry.id == chlorineId) {
      button->setText(QStringLiteral("Cl₂"));
    }
    buttons->addButton(button, entry.id);
    column->addWidget(button);
  }
  if (which == 0) {
    auto* caption = velto::app::LiveUiText::caption<QLabel>(kChlorineDecayCaption, group);
    caption->setVisible(false);
    column->addWidget(caption);
  }
  // Relies on each metric table having an entry with identifier 0; without it button(0) would be
  // null here and in refreshWaterQualityLabels.
  buttons->button(0)->setChecked(true);
  group->setCollapsed(false);

  if (which == 0) {
    nodeVisualGroup_ = buttons;
    // idClicked is raised by the user and by click(), not by setChecked(), which is what keeps
    // checkButton silent while the fallback to None is still reported.
    connect(buttons, &QButtonGroup::idClicked, this,
            [this](int id) { emit signalNodeVisualClicked(app::VisualNode(id)); });
  } else if (which == 1) {
    linkVisualGroup_ = buttons;
    connect(buttons, &QButtonGroup::idClicked, this,
            [this](int id) { emit signalLinkVisualClicked(app::VisualLink(id)); });
  } else {
    heatmapVisualGroup_ = buttons;
    connect(buttons, &QButtonGroup::idClicked, this,
            [this](int id) { emit signalHeatmapVisualClicked(app::VisualHeatmap(id)); });
  }
  return group;
}

void MapMonitorMenuWidget::setNodeVisualSelection(app::VisualNode visual) {
  checkButton(nodeVisualGroup_, int(visual));
}

void MapMonitorMenuWidget::setLinkVisualSelection(app::VisualLink visual) {
  checkButton(linkVisualGroup_, int(visual));
}

void MapMonitorMenuWidget::setHeatmapVisualSelection(app::VisualHeatmap visual) {
  checkButton(heatmapVisualGroup_, int(visual));
}

// The position is read, not the emitted value, so that a snap out of the detent reports Off.
void MapMonitorMenuWidget::onJunctionSliderChanged() {
  double size = 0.0;
  // Off sends size 0 but leaves both remembered sizes alone, so the last visible size in the other
  // unit is still there for a later unit change.
  if (!junctionSlider_->isOff()) {
    const int steps = junctionSlider_->sizeSteps();
    if (metres(nodeSizeUnit_)) {
      // Position 303 in metres is 303 - 53 + 1 - 1 = 250 steps, stored and sent as 25 m.
      nodeSizeMeters_ = steps * kJunctionMetres.scale;
      size = nodeSizeMeters_;
    } else {
      nodeSizePixels_ = steps;
      size = steps;
    }
  }
  emit signalNodeSizeChanged(nodeSizeUnit_, size);
}

void MapMonitorMenuWidget::onPipeSliderChanged(int value) {
  // In pixels the position is the thickness itself; in metres it counts hundredths, so 1250 is
  // stored and sent as 12.5.
  double thickness = value;
  if (metres(linkThicknessUnit_)) {
    linkThicknessMeters_ = value * kPipeMetres.scale;
    thickness = linkThicknessMeters_;
  } else {
    linkThicknessPixels_ = value;
  }
  emit signalLinkThicknessChanged(linkThicknessUnit_, thickness);
}

// The conditional selects the field that is assigned to, so only the current unit's radius
// changes. Both radius configurations have scale 1, which makes the position the radius.
void MapMonitorMenuWidget::onRadiusSliderChanged(int value) {
  (heatmapRadiusUnit_ == HeatmapRadiusUnit::Pixels ? heatmapRadiusPixels_ : heatmapRadiusMeters_) = value;
  emit signalHeatmapRadiusChanged(heatmapRadiusUnit_, value);
}

void MapMonitorMenuWidget::onNodeUnitChanged(int index) {
  const auto unit = NetworkSymbologySizeUnit(nodeUnitCombo_->itemData(index).toInt());
  if (unit == nodeSizeUnit_) {
    return;
  }
  // Has to be read before offDetent changes, because isOff() compares the position with it: 12 px
  // sits at position 12, which would count as Off against the metre detent of 53.
  const bool wasOff = junctionSlider_->isOff();
  nodeSizeUnit_ = unit;
  const SizeSliderConfig& config = metres(unit) ? kJunctionMetres : kJunctionPixels;
  {
    // Also protects the remembered size. Going from 25 m at position 303 to pixels, setRange
    // clamps the position to 64; an unblocked handler would save 64 as the pixel size before it is
    // read a few statements later.
    const QSignalBlocker block(junctionSlider_);
    junctionSlider_->minimumSize = config.minimum;
    junctionSlider_->maximumSize = config.maximum;
    junctionSlider_->defaultSize = config.defaultValue;
    junctionSlider_->offDetent = config.offDetent;
    junctionSlider_->description = QString::fromUtf8(config.description);
    junctionSlider_->suffix = QString::fromUtf8(config.suffix);
    junctionSlider_->scale = config.scale;
    junctionSlider_->decimals = config.decimals;
    // positionMaximum() is computed from the size limits and the detent, so those fields are set
    // first.
    junctionSlider_->setRange(0, junctionSlider_->positionMaximum());
    // Each unit returns to its own remembered size; nothing is converted between metres and
    // pixels. A stored 25 m becomes 250 steps and, through positionForSize, position 303.
    const int steps = metres(unit) ? stepsOf(nodeSizeMeters_, config.scale) : nodeSizePixels_;
    junctionSlider_->setValue(wasOff ? 0 : junctionSlider_->positionForSize(steps));
    junctionSlider_->updateToolTip();
  }
  emit signalNodeSizeUnitChanged(unit);
}

void MapMonitorMenuWidget::onLinkUnitChanged(int index) {
  const auto unit = NetworkSymbologySizeUnit(linkUnitCombo_->itemData(index).toInt());
  if (unit == linkThicknessUnit_) {
    return;
  }
  linkThicknessUnit_ = unit;
  if (metres(unit)) {
    // A stored 12.5 m becomes position 1250; the pixel branch needs no conversion because its
    // scale is 1.
    configure(pipeSlider_, kPipeMetres, stepsOf(linkThicknessMeters_, kPipeMetres.scale));
  } else {
    configure(pipeSlider_, kPipePixels, linkThicknessPixels_);
  }
  emit signalLinkThicknessUnitChanged(unit);
}

void MapMonitorMenuWidget::onRadiusUnitChanged(int index) {
  const auto unit = HeatmapRadiusUnit(radiusUnitCombo_->itemData(index).toInt());
  if (unit == heatmapRadiusUnit_) {
    return;
  }
  heatmapRadiusUnit_ = unit;
  // Both radii are whole numbers with scale 1, so the remembered value serves directly as the
  // position.
  if (unit == HeatmapRadiusUnit::Pixels) {
    configure(radiusSlider_, kRadiusPixels, heatmapRadiusPixels_);
  } else {
    configure(radiusSlider_, kRadiusMetres, heatmapRadiusMeters_);
  }
  emit signalHeatmapRadiusUnitChanged(unit);
}

void MapMonitorMenuWidget::setWaterQualityOffer(bool waterAge, const QString& chemical,
                                                const QString& traceOrigin) {
  offeredWaterAge_ = waterAge;
  // Trimming makes a name of blanks only count as not offered. The offer is kept so that later
  // language or unit refreshes can rebuild the texts without a new call.
  offeredChemical_ = chemical.trimmed();
  offeredTraceOrigin_ = traceOrigin.trimmed();
  refreshWaterQualityLabels();
}

// Can be run repeatedly: it rebuilds every text and visibility from the stored offer. It may also
// raise a metric's clicked signal, when the checked button is no longer offered.
void MapMonitorMenuWidget::refreshWaterQualityLabels() {
  const velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  // By position: water age, the chemical, the trace, and a second trace no run has.
  const std::array<bool, 4> offered{offeredWaterAge_, !offeredChemical_.isEmpty(),
                                    !offeredTraceOrigin_.isEmpty(), false};
  const std::array<QString, 4> names{
      QCoreApplication::translate("LiveUiText", kWaterQualityLabels[0].label), offeredChemical_,
      QCoreApplication::translate("LiveUiText", kTraceLabel).arg(offeredTraceOrigin_),
      QCoreApplication::translate("LiveUiText", kWaterQualityLabels[3].label)};
  const std::initializer_list<std::pair<QButtonGroup*, int>> groups = {
      {nodeVisualGroup_, 0}, {linkVisualGroup_, 1}, {heatmapVisualGroup_, 2}};
  for (const auto& [group, which] : groups) {
    if (group == nullptr) {
      continue;
    }
    for (std::size_t i = 0; i < 4; ++i) {
      const int id = kMetricGroups[which].waterQualityIds[i];
      QAbstractButton* button = group->button(id);
      if (button == nullptr) {
        continue;
      }
      // The two-argument arg() fills both places in one pass, so a chemical or origin name that
      // itself contains %2 is not expanded.
      button->setText(QStringLiteral("%1 [%2]").arg(
          names[i], velto::units::UnitDisplayText::symbol(
                        context.unit(QString::fromLatin1(kWaterQualityLabels[i].quantity)))));
      button->setVisible(offered[i]);
      // click() is used because it raises idClicked, which setChecked() would not. If the chemical
      // disappears while node button 9 is checked, None becomes checked and
      // signalNodeVisualClicked goes out with VisualNode(0); groups showing something else are
      // left alone.
      if (!offered[i] && group->checkedId() == id) {
        // The map stops showing what the run no longer has.
        group->button(0)->click();
      }
    }
  }
}

}  // namespace velto::map
