#pragma once

// The history delta: how to turn one state of a network into another, entity by entity, with
// the digests of both states. The writer replays the moves it emits before it answers, so a
// document it returns is known to lead from the source to the destination.

#include "http_support.h"

#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>

namespace velto::zofta::http::detail {

// The pieces of the last states a delta or digest was made for, with their digests: one per
// server, shared by its routes, so that the next step takes over what did not change. What it
// keeps decides the cost only, never the bytes.
class KeptNetworkImages;
std::shared_ptr<KeptNetworkImages> newKeptNetworkImages();

// {"version", "networkId", "fromSha256", "toSha256", "edits", "moves"}; `ProjectError` invalid
// on inconsistent input (a changed identity, a duplicate or null entity UUID, an entity or root
// that cannot be encoded).
QJsonObject verifiedHistoryNetworkDelta(KeptNetworkImages& kept, const model::NetworkHydraulic& source,
                                        const model::NetworkHydraulic& destination);

// Lower-case hexadecimal SHA-256 of the whole-network image.
std::string historyNetworkDigest(KeptNetworkImages& kept, const model::NetworkHydraulic& network);

// One edit object {"type", "id", "beforeBase64", "afterBase64"}; an absent image is null.
QJsonObject historyImageChange(const QString& type, const QUuid& id, const std::optional<QByteArray>& before,
                               const std::optional<QByteArray>& after);

}  // namespace velto::zofta::http::detail
