#pragma once

// What the network routes share: entity values by type number and the network summary object.

#include "http_support.h"

#include <velto/model/network_hydraulic.h>
#include <velto/store/hydraulic_collections.h>
#include <velto/store/hydraulic_network_persistence.h>

#include <QByteArray>
#include <QUuid>

namespace velto::zofta::http::detail {

// The record of type number `entityType` read from its canonical image; `ProjectError` invalid
// "invalid hydraulic entity type" above 17, "invalid canonical hydraulic entity payload: " and
// the codec's reason when the image is refused.
hydraulic::HydraulicEntity decodeEntity(std::uint64_t entityType, const QByteArray& payload);
QByteArray encodeEntity(const hydraulic::HydraulicEntity& entity);
QUuid entityUuid(const hydraulic::HydraulicEntity& entity);

// {"id", "title", "counts", "entityCount"} of one network.
QJsonObject hydraulicNetworkSummaryJson(const model::NetworkHydraulic& network);

QString uuidText(const QUuid& uuid);

}  // namespace velto::zofta::http::detail
