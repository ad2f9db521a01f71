#pragma once

// The 8-bit entity kind used in the network model's signals, look-ups and requests. Values 8 to 18
// name further items of the map editor (electrical and energy symbols, notes), which the network
// model neither produces nor accepts; their names belong to the map editor.

#include <QMetaType>
#include <QtGlobal>

namespace velto::app {

enum class InfrastructureEntity : quint8 {
  None = 0,
  Junction = 1,
  Reservoir = 2,
  Tank = 3,
  Pipe = 4,
  Pump = 5,
  Valve = 6,
  DemandPoint = 7,
};

inline bool isNodeEntity(InfrastructureEntity kind) {
  return kind >= InfrastructureEntity::Junction && kind <= InfrastructureEntity::Tank;
}

inline bool isLinkEntity(InfrastructureEntity kind) {
  return kind >= InfrastructureEntity::Pipe && kind <= InfrastructureEntity::Valve;
}

}  // namespace velto::app

Q_DECLARE_METATYPE(velto::app::InfrastructureEntity)
