// Entity values by type number and the network summary object.

#include "network_forms.h"

#include <velto/model/model_codec.h>

#include <array>

namespace velto::zofta::http::detail {
namespace {

// The "counts" keys in entity type order.
constexpr std::array<const char*, hydraulic::kCollectionCount> kCountKeys = {"pipeMaterials",
                                                                             "timePatterns",
                                                                             "tankVolumeCurves",
                                                                             "pumpHeadCurves",
                                                                             "pumpEfficiencyCurves",
                                                                             "valveHeadlossCurves",
                                                                             "valveCharacteristicCurves",
                                                                             "genericCurves",
                                                                             "reservoirs",
                                                                             "junctions",
                                                                             "tanks",
                                                                             "demandPoints",
                                                                             "pipes",
                                                                             "pumps",
                                                                             "valves",
                                                                             "controls",
                                                                             "rules",
                                                                             "mapLabels"};

template <std::size_t I>
hydraulic::HydraulicEntity decodeAs(const QByteArray& payload) {
  using Record = std::variant_alternative_t<I, hydraulic::HydraulicEntity>;
  QString error;
  std::optional<Record> record = model::ModelCodec<Record>::decode(payload, &error);
  if (!record) {
    throw ProjectError(ProjectErrorKind::Invalid,
                       "invalid canonical hydraulic entity payload: " + utf8(error));
  }
  return hydraulic::HydraulicEntity(std::in_place_index<I>, std::move(*record));
}

}  // namespace

hydraulic::HydraulicEntity decodeEntity(std::uint64_t entityType, const QByteArray& payload) {
  requireInput(entityType < hydraulic::kCollectionCount, "invalid hydraulic entity type");
  std::optional<hydraulic::HydraulicEntity> entity;
  hydraulic::forEachCollection([&](auto index) {
    if (decltype(index)::value == entityType) {
      entity = decodeAs<decltype(index)::value>(payload);
    }
  });
  return std::move(*entity);
}

QByteArray encodeEntity(const hydraulic::HydraulicEntity& entity) {
  return std::visit(
      [](const auto& record) { return model::ModelCodec<std::decay_t<decltype(record)>>::encode(record); },
      entity);
}

QUuid entityUuid(const hydraulic::HydraulicEntity& entity) {
  return std::visit([](const auto& record) { return record.uuid; }, entity);
}

QString uuidText(const QUuid& uuid) {
  return uuid.toString(QUuid::WithoutBraces);
}

QJsonObject hydraulicNetworkSummaryJson(const model::NetworkHydraulic& network) {
  QJsonObject counts;
  std::int32_t total = 0;
  hydraulic::forEachCollection([&](auto index) {
    const auto size =
        static_cast<std::int32_t>(hydraulic::collectionAt<decltype(index)::value>(network).size());
    counts.insert(QLatin1String(kCountKeys[decltype(index)::value]), size);
    total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) + static_cast<std::uint32_t>(size));
  });
  return {{QStringLiteral("id"), uuidText(network.uuid)},
          {QStringLiteral("title"), network.title_line_1},
          {QStringLiteral("counts"), counts},
          {QStringLiteral("entityCount"), total}};
}

}  // namespace velto::zofta::http::detail
