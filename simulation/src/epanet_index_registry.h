#pragma once

// The bridge between the model's UUIDs and the toolkit's 1-based indices of one project: one map
// per entity kind. The network builder fills it; the run configurators and result readers read it
// afterwards. A node or link of the network without an entry, or with 0, is not in the project.

#include <QHash>
#include <QUuid>

namespace velto::simulation {

struct EpanetIndexRegistry {
  QHash<QUuid, int> patternIndices;
  QHash<QUuid, int> tankVolumeCurveIndices;
  QHash<QUuid, int> pumpHeadCurveIndices;
  QHash<QUuid, int> pumpEfficiencyCurveIndices;
  QHash<QUuid, int> valveHeadlossCurveIndices;
  QHash<QUuid, int> valveCharacteristicCurveIndices;
  QHash<QUuid, int> genericCurveIndices;
  QHash<QUuid, int> reservoirIndices;
  QHash<QUuid, int> junctionIndices;
  QHash<QUuid, int> tankIndices;
  QHash<QUuid, int> pipeIndices;
  QHash<QUuid, int> pumpIndices;
  QHash<QUuid, int> valveIndices;
  QHash<QUuid, int> simpleControlIndices;
  QHash<QUuid, int> ruleIndices;

  // Empties the fifteen maps in member order.
  void clear();
};

}  // namespace velto::simulation
