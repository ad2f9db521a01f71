#pragma once

// The bridge between the model's UUIDs and the toolkit's 1-based indices of one project: one map
// per entity kind. The network builder fills it; the run configurators and result readers read it
// afterwards. A node or link of the network without an entry, or with 0, is not in the project.

#include <QHash>
#include <QList>
#include <QUuid>

#include <array>
#include <optional>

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

// The indices of each entity kind's list in list order (0 where missing), looked up once and
// reused by every step a reader reads: a lookup per entity and step costs a run millions of
// hashes. Slots are the six result kinds: junctions, reservoirs, tanks, pipes, pumps, valves.
class EpanetIndexCache {
public:
  template <typename Entity>
  const QList<int>& of(int slot, const QList<Entity>& entities, const QHash<QUuid, int>& indices) const {
    std::optional<QList<int>>& cached = slots_[static_cast<std::size_t>(slot)];
    if (!cached) {
      cached.emplace();
      cached->reserve(entities.size());
      for (const Entity& entity : entities) {
        cached->append(indices.value(entity.uuid, 0));
      }
    }
    return *cached;
  }

private:
  mutable std::array<std::optional<QList<int>>, 6> slots_;
};

}  // namespace velto::simulation
