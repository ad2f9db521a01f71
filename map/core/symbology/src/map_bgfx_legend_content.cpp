/*
 * Turns the symbology settings and value ranges into what the map legend shows, and into the
 * linear conversion that map labels apply to raw values. For the legend, one section each for
 * nodes, links and heat map passes through fillSection, which lists the metrics on offer with
 * their units and then fills the colour ramp through setRamp. The sections share a single
 * UnitSymbols cache and one head-loss formula, both living for one call. The label format goes
 * through the same unit range conversion as the ramp, so it depends on the current unit profile
 * too.
 */
#include <velto/map/map_bgfx_legend_content.h>

#include <velto/app/widgets/map_legend_metrics.h>
#include <velto/units/unit_display_text.h>
#include <velto/units/unit_profile_manager.h>
#include <velto/units/units.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace velto::map {

using app::MapLegendMetrics;
using app::MapLegendUnitPresentation;
using app::MapLegendUnitRange;

namespace {

// The metrics each combo offers, in menu order (water age ahead of the quality traces).
constexpr std::array<int, 13> node_visuals{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10, 11};
// Entries are metric ids, while a section's current is a position in the table: link metric 11
// sits at position 8. Id 0 stands first and means that no metric is chosen.
constexpr std::array<int, 12> link_visuals{0, 1, 2, 3, 4, 5, 6, 7, 11, 8, 9, 10};
constexpr std::array<velto::app::NetworkSymbologyPalette, 9> palette_choices{
    velto::app::NetworkSymbologyPalette::Viridis, velto::app::NetworkSymbologyPalette::Cividis,
    velto::app::NetworkSymbologyPalette::Plasma,  velto::app::NetworkSymbologyPalette::Inferno,
    velto::app::NetworkSymbologyPalette::Magma,   velto::app::NetworkSymbologyPalette::Batlow,
    velto::app::NetworkSymbologyPalette::Turbo,   velto::app::NetworkSymbologyPalette::CoolWarm,
    velto::app::NetworkSymbologyPalette::RedBlue};

// QT_TRANSLATE_NOOP only marks the text for extraction. The translation happens in fillSection,
// under the same context name, each time a legend is built.
const char* const node_title = QT_TRANSLATE_NOOP("MapBgfxLegendContent", "Node");
const char* const link_title = QT_TRANSLATE_NOOP("MapBgfxLegendContent", "Link");
const char* const heatmap_title = QT_TRANSLATE_NOOP("MapBgfxLegendContent", "Heatmap");

// Looked up on each call and not kept here, so a legend is formed with the profile's context as it
// is at that moment.
const velto::units::UnitPresentationContext& unitContext() {
  return velto::units::UnitProfileManager::instance().context;
}

int headlossFormula(const app::HydraulicData& data) {
  return static_cast<int>(data.networkHydraulic().options_hydraulic.headloss_formula);
}

// A linear search; it also finds 0, so callers test for "no metric" separately.
template <std::size_t N>
bool offered(const std::array<int, N>& table, int metric) {
  return std::find(table.begin(), table.end(), metric) != table.end();
}

// The symbol of the unit the profile shows the descriptor's quantity in; empty without one.
QString unitSymbol(const MapLegendMetrics::Descriptor& descriptor) {
  const std::string_view quantity(descriptor.quantity);
  if (quantity.empty()) {
    return {};
  }
  QString unit = unitContext().unit(QString::fromLatin1(descriptor.quantity));
  // The profile names no unit for this quantity, so its canonical unit is used.
  if (unit.isEmpty()) {
    const std::string_view canonical = velto::units::canonicalUnit(quantity);
    // A string_view need not end in a null character, hence the explicit length.
    unit = QString::fromLatin1(canonical.data(), qsizetype(canonical.size()));
  }
  return velto::units::UnitDisplayText::symbol(unit);
}

// Unit symbols by quantity key, each formed once per legend: forming a symbol is the costly part
// of the item texts, and the three sections share most quantities.
class UnitSymbols {
public:
  UnitSymbols() { known_.reserve(MapLegendMetrics::descriptors.size()); }

  // Searches linearly and forms the symbol on the first miss. An empty symbol is stored as well,
  // so quantities without a unit are not looked up again.
  QString of(const MapLegendMetrics::Descriptor& descriptor) {
    const std::string_view quantity(descriptor.quantity);
    for (const auto& [key, symbol] : known_) {
      if (key == quantity) {
        return symbol;
      }
    }
    known_.emplace_back(quantity, unitSymbol(descriptor));
    return known_.back().second;
  }

private:
  // The keys only view the descriptors' text, which must therefore outlive this object.
  std::vector<std::pair<std::string_view, QString>> known_;
};

// Section "Node", metric "Pressure" and unit "m" give "Node · Pressure [m]"; an empty unit drops
// the brackets. The multi-argument arg replaces all places in one pass, so a percent sign inside a
// translated text is not taken for a placeholder.
QString legendGroupTitle(const QString& section, const QString& metric, const QString& unit) {
  return unit.isEmpty() ? QStringLiteral("%1 \u00B7 %2").arg(section, metric)
                        : QStringLiteral("%1 \u00B7 %2 [%3]").arg(section, metric, unit);
}

// Colours are 0xffRRGGBB, since rgb() returns an opaque alpha. Flipping reverses this list only
// and leaves the palette's own stops as they are.
QList<std::uint32_t> stopColors(velto::app::NetworkSymbologyPalette palette, bool flipped) {
  const velto::app::NetworkSymbologyPaletteStops& stops = networkSymbologyPaletteColors(palette);
  QList<std::uint32_t> colors;
  colors.reserve(qsizetype(stops.size()));
  for (const QColor& stop : stops) {
    colors.append(stop.rgb());
  }
  if (flipped) {
    std::reverse(colors.begin(), colors.end());
  }
  return colors;
}

// Runs for hidden ramps too, so palette and flip state stay filled in while no metric is chosen.
void setRamp(MapBgfxHud::LegendRamp& ramp, const MapLegendUnitRange& range,
             velto::app::NetworkSymbologyPalette palette, bool flipped,
             velto::app::NetworkSymbologyPalette defaultPalette) {
  // A palette outside the enumeration is drawn and named as Viridis, so it is also reported as one.
  const int value = static_cast<int>(palette);
  const bool known = value >= 0 && value < velto::app::networkSymbologyPaletteCount;
  ramp.minimum = range.minimum;
  ramp.maximum = range.maximum;
  ramp.unit = range.unitSymbol;
  ramp.colors = stopColors(palette, flipped);
  // A value of -1, for instance, is reported as 0.
  ramp.palette = known ? value : 0;
  ramp.flipped = flipped;
  ramp.defaultPalette = static_cast<int>(defaultPalette);
  ramp.defaultFlipped = false;
}

// What differs between the three sections. The title must be a text marked under the
// MapBgfxLegendContent context, because fillSection translates it there.
struct SectionInput {
  int kind;
  const char* title;
  int metric;
  double minimum;
  double maximum;
  velto::app::NetworkSymbologyPalette palette;
  bool flipped;
  velto::app::NetworkSymbologyPalette defaultPalette;
};

template <std::size_t N>
void fillSection(MapBgfxHud::LegendSection& section, const std::array<int, N>& table,
                 const SectionInput& input, int formula, UnitSymbols& symbols) {
  // The test against 0 is needed because the tables contain 0 themselves.
  const bool shown = input.metric != 0 && offered(table, input.metric);
  // Stays default-constructed when no metric is shown, and setRamp then copies those defaults.
  MapLegendUnitRange range;
  if (shown) {
    const MapLegendMetrics::Descriptor& descriptor =
        MapLegendMetrics::descriptorFor(input.kind, input.metric, formula);
    range = MapLegendUnitPresentation::range(unitContext(), descriptor, input.minimum, input.maximum);
  }
  const QString title = QCoreApplication::translate("MapBgfxLegendContent", input.title);
  section.labels.reserve(qsizetype(N));
  section.values.reserve(qsizetype(N));
  for (std::size_t i = 0; i < N; ++i) {
    const int id = table[i];
    const MapLegendMetrics::Descriptor& descriptor = MapLegendMetrics::descriptorFor(input.kind, id, formula);
    // The chosen metric's unit is the range's, which may have moved to a larger unit.
    const QString unit = shown && id == input.metric ? range.unitSymbol : symbols.of(descriptor);
    section.labels.append(
        legendGroupTitle(title, QCoreApplication::translate("LiveUiText", descriptor.label), unit));
    section.values.append(id);
    if (shown && id == input.metric) {
      // Not touched when the chosen metric is 0 or not in the table, so current then keeps its
      // initial value.
      section.current = int(i);
    }
  }
  section.ramp.visible = shown;
  setRamp(section.ramp, range, input.palette, input.flipped, input.defaultPalette);
}

}  // namespace

// The heat map section reuses the node table, as it colours node metrics. Each section carries its
// own default palette, which is reported next to the chosen one.
MapBgfxHud::Legend mapBgfxLegendContent(const app::HydraulicData& data,
                                        const app::NetworkSymbologySettings& settings,
                                        const app::NetworkSymbologyRanges& ranges) {
  MapBgfxHud::Legend legend;
  const int formula = headlossFormula(data);
  UnitSymbols symbols;
  fillSection(legend.sections[0], node_visuals,
              {MapLegendMetrics::kindNode, node_title, static_cast<int>(settings.nodeMetric),
               ranges.nodeMinimum, ranges.nodeMaximum, settings.nodePalette, settings.nodePaletteFlipped,
               velto::app::NetworkSymbologyPalette::CoolWarm},
              formula, symbols);
  fillSection(legend.sections[1], link_visuals,
              {MapLegendMetrics::kindLink, link_title, static_cast<int>(settings.linkMetric),
               ranges.linkMinimum, ranges.linkMaximum, settings.linkPalette, settings.linkPaletteFlipped,
               velto::app::NetworkSymbologyPalette::Batlow},
              formula, symbols);
  fillSection(legend.sections[2], node_visuals,
              {MapLegendMetrics::kindHeatmap, heatmap_title, static_cast<int>(settings.heatmapMetric),
               ranges.heatmapMinimum, ranges.heatmapMaximum, settings.heatmapPalette,
               settings.heatmapPaletteFlipped, velto::app::NetworkSymbologyPalette::Viridis},
              formula, symbols);
  legend.paletteChoices.reserve(qsizetype(palette_choices.size()));
  for (const velto::app::NetworkSymbologyPalette palette : palette_choices) {
    // Choices show their colours unflipped whatever the sections have set. The last field is true
    // for CoolWarm and RedBlue alone.
    legend.paletteChoices.append({static_cast<int>(palette), app::networkSymbologyPaletteName(palette),
                                  stopColors(palette, false),
                                  palette == velto::app::NetworkSymbologyPalette::CoolWarm ||
                                      palette == velto::app::NetworkSymbologyPalette::RedBlue});
  }
  return legend;
}

// Finds scale and offset so that shown = raw * scale + offset, by converting the two ends of the
// range and laying a line through them. If raw 10 to 20 is shown as 50 to 68, scale is 18 / 10 =
// 1.8 and offset is 50 - 10 * 1.8 = 32. Without an offered metric the default format is returned.
MapBgfxLabelValueFormat mapBgfxLabelValueFormat(const app::HydraulicData& data,
                                                const app::NetworkSymbologySettings& settings,
                                                const app::NetworkSymbologyRanges& ranges, bool links) {
  MapBgfxLabelValueFormat format;
  const int metric = links ? static_cast<int>(settings.linkMetric) : static_cast<int>(settings.nodeMetric);
  if (metric == 0 || (links ? !offered(link_visuals, metric) : !offered(node_visuals, metric))) {
    return format;
  }
  const MapLegendMetrics::Descriptor& descriptor = MapLegendMetrics::descriptorFor(
      links ? MapLegendMetrics::kindLink : MapLegendMetrics::kindNode, metric, headlossFormula(data));
  double a = links ? ranges.linkMinimum : ranges.nodeMinimum;
  double b = links ? ranges.linkMaximum : ranges.nodeMaximum;
  // The minimum is settled first because the maximum may be derived from it below.
  if (!std::isfinite(a)) {
    a = 0.0;
  }
  // Equal ends would make the division below a division by zero. A range of 5 to 5 becomes 5 to 6;
  // the line needs two distinct points, not the real extent.
  if (!std::isfinite(b) || b == a) {
    b = a + 1.0;
  }
  const MapLegendUnitRange r = MapLegendUnitPresentation::range(unitContext(), descriptor, a, b);
  if (std::isfinite(r.minimum) && std::isfinite(r.maximum)) {
    const double scale = (r.maximum - r.minimum) / (b - a);
    const double offset = r.minimum - a * scale;
    // Checked again after the division, as finite ends can still give an infinite or NaN result.
    // Scale and offset are written only when both are finite.
    format.valid = std::isfinite(scale) && std::isfinite(offset);
    if (format.valid) {
      format.scale = scale;
      format.offset = offset;
    }
  }
  return format;
}

}  // namespace velto::map
