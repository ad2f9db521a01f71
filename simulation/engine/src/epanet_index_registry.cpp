/*
 * Drops every UUID-to-index entry of a registry, so a lookup made afterwards finds no index for an
 * entity until the maps have been filled again for a project.
 */
#include "epanet_index_registry.h"

namespace velto::simulation {

void EpanetIndexRegistry::clear() {
  patternIndices.clear();
  tankVolumeCurveIndices.clear();
  pumpHeadCurveIndices.clear();
  pumpEfficiencyCurveIndices.clear();
  valveHeadlossCurveIndices.clear();
  valveCharacteristicCurveIndices.clear();
  genericCurveIndices.clear();
  reservoirIndices.clear();
  junctionIndices.clear();
  tankIndices.clear();
  pipeIndices.clear();
  pumpIndices.clear();
  valveIndices.clear();
  simpleControlIndices.clear();
  ruleIndices.clear();
}

}  // namespace velto::simulation
