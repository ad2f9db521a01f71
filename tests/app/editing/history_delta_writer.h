#pragma once

// The History delta from one network to another in the database's format: a root edit when the
// root images differ, then collection by collection the removed, changed and added entities, then
// the moves that put each collection into the destination's order.

#include <velto/model/network_hydraulic.h>

#include <QJsonObject>

namespace velto::test {

QJsonObject writeHistoryDelta(const model::NetworkHydraulic& from, const model::NetworkHydraulic& to);

}  // namespace velto::test
