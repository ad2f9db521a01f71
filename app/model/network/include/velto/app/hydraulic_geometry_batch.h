#pragma once

// One drag of map markers as the editing canvas hands it to the network model: new positions of
// nodes, demand points, pump and valve centres and pipe vertex lists, keyed by entity UUID, and
// new terrain elevations of moved nodes whose elevation follows the terrain. Any map may be empty.

#include <velto/app/infrastructure_entity.h>
#include <velto/model/coordinate_wgs84.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <vector>

namespace velto::app {

struct HydraulicGeometryBatch {
  QHash<QUuid, model::CoordinateWGS84> nodeCoordinates;  // junctions, reservoirs and tanks
  QHash<QUuid, double> nodeTerrainElevationsM;           // only for nodes also in nodeCoordinates
  QHash<QUuid, model::CoordinateWGS84> demandPointCoordinates;
  QHash<QUuid, QList<model::CoordinateWGS84>> pipeVertices;  // a pipe's complete new interior vertices
  QHash<QUuid, model::CoordinateWGS84> pumpCenterCoordinates;
  QHash<QUuid, model::CoordinateWGS84> valveCenterCoordinates;

  bool isEmpty() const {
    return nodeCoordinates.isEmpty() && nodeTerrainElevationsM.isEmpty() &&
           demandPointCoordinates.isEmpty() && pipeVertices.isEmpty() && pumpCenterCoordinates.isEmpty() &&
           valveCenterCoordinates.isEmpty();
  }
};

struct HydraulicGeometryBatchResult {
  bool applied = false;
  QSet<QUuid> recalculatedPipeUuids;  // every pipe whose calculated length the batch recomputed
  // What each moved node is, in the order of the batch's node map, when the editor found the
  // records through the network's index (empty otherwise): a junction first, then a reservoir,
  // then a tank, for a UUID in several node lists.
  std::vector<InfrastructureEntity> movedNodeKinds;
};

}  // namespace velto::app
