#pragma once

// What the map's HUD legend and its labels show for the current symbology: the legend's three
// sections (the metrics each combo offers, the chosen one, its colour ramp in display units)
// with the palette menu, and the transform that puts label values into the legend's units.
// Both read the units of the process-wide unit profile; GUI thread only, no state.

#include <velto/app/hydraulic_data.h>
#include <velto/app/network_symbology_settings.h>
#include <velto/map/map_bgfx_hud.h>
#include <velto/map/map_bgfx_label_value_format.h>

namespace velto::map {

// The legend with `visible` false: the caller decides whether the panel shows.
MapBgfxHud::Legend mapBgfxLegendContent(const app::HydraulicData& data,
                                        const app::NetworkSymbologySettings& settings,
                                        const app::NetworkSymbologyRanges& ranges);

// The node metric's format, or the link metric's when `links`; not valid for no metric or one
// the legend does not know.
MapBgfxLabelValueFormat mapBgfxLabelValueFormat(const app::HydraulicData& data,
                                                const app::NetworkSymbologySettings& settings,
                                                const app::NetworkSymbologyRanges& ranges, bool links);

}  // namespace velto::map
