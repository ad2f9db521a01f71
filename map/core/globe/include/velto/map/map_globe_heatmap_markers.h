#pragma once

// What the globe's heat map shows of a network: one marker per node with a position, coloured
// along the heat map palette by the node's heat value, and the stamp radius on the ground.

#include <velto/app/network_render_snapshot.h>
#include <velto/app/network_symbology_settings.h>
#include <velto/map/map_globe_heatmap_scene.h>

#include <QList>
#include <QSet>
#include <QUuid>

namespace velto::map {

// Markers of the visible nodes (hidden entities and nodes without a finite position left out),
// sorted by render id, then longitude, then latitude. A node without a finite heat value gets an
// invalid colour.
QList<MapGlobeHeatmapMarker> mapGlobeHeatmapMarkers(const QList<app::NetworkRenderNode>& nodes,
                                                    const QSet<QUuid>& hidden,
                                                    const app::MapNetworkRenderSymbology& symbology);

// The heat value's colour along the palette's seven stops over [minimum, maximum] (the middle
// of the palette when they are equal); invalid without a finite value and range.
QColor mapGlobeHeatmapColor(double value, double minimum, double maximum,
                            app::NetworkSymbologyPalette palette, bool flipped);

// The stamp radius in metres: a screen radius in pixels seen at the camera's distance under a
// 45-degree vertical field of view, or the fixed radius in metres (0 when not above 0).
double mapGlobeHeatmapRadiusM(const app::MapNetworkRenderSymbology& symbology, double globeDistanceM,
                              int viewportHeight);

}  // namespace velto::map
