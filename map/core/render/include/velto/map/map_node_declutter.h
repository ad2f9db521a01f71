#pragma once

// Spreads groups of nodes that lie closer than a spacing on a small circle around their centroid,
// so that each stays visible and clickable. Pure; any thread.

#include <QHash>
#include <QList>
#include <QPointF>
#include <QtGlobal>

namespace velto::map {

struct MapNodeDeclutterInput {
  quint32 id = 0;  // render id
  double x = 0.0;
  double y = 0.0;
};

// Offsets (in the units of the input) to add to the nodes that move, by render id. Nodes whose
// position is not finite or whose grid cell does not fit 64 bits take no part.
QHash<quint32, QPointF> computeNodeDeclutterOffsets(const QList<MapNodeDeclutterInput>& nodes,
                                                    double spacing);

}  // namespace velto::map
