#pragma once

// Edit batches as the editing client sends them: one MODEL edit-transaction frame per batch,
// and what a save of that frame carries besides (one candidate change per entity, one
// membership intent per creation or removal).

#include "hydraulic_indexed_edits.h"
#include "hydraulic_network_format.h"

#include <velto/model/model_edit_transaction.h>
#include <velto/store/hydraulic_network_edit.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace velto::zofta::test {

using hydraulic::DraftMembershipIntent;
using hydraulic::HydraulicEntityChange;
using hydraulic::kCollectionCount;

// The record type names of the collections, as MODEL frames name them.
inline constexpr const char* kRecordTypes[kCollectionCount] = {"HydraulicPipeMaterial",
                                                               "HydraulicPatternTime",
                                                               "HydraulicCurveTankVolume",
                                                               "HydraulicCurvePumpHead",
                                                               "HydraulicCurvePumpEfficiency",
                                                               "HydraulicCurveValveHeadloss",
                                                               "HydraulicCurveValveCharacteristic",
                                                               "HydraulicCurveGeneric",
                                                               "HydraulicNodeReservoir",
                                                               "HydraulicNodeJunction",
                                                               "HydraulicNodeTank",
                                                               "HydraulicDemandPoint",
                                                               "HydraulicLinkPipe",
                                                               "HydraulicLinkPump",
                                                               "HydraulicLinkValve",
                                                               "HydraulicControlSimple",
                                                               "HydraulicControlRule",
                                                               "HydraulicMapLabel"};

// The collection that holds `uuid` in the network, if any.
inline std::optional<std::size_t> collectionHolding(const model::NetworkHydraulic& network,
                                                    const QUuid& uuid) {
  std::optional<std::size_t> found;
  hydraulic::forEachCollection([&](auto i) {
    for (const auto& entity : hydraulic::collectionAt<decltype(i)::value>(network)) {
      if (entity.uuid == uuid) {
        found = decltype(i)::value;
      }
    }
  });
  return found;
}

// The frame of a batch over `network`: each change as an edit with its before and after image;
// empty when the batch changes nothing.
inline QByteArray frameOf(const model::NetworkHydraulic& network,
                          const std::vector<HydraulicEntityChange>& batch) {
  model::ModelEditTransaction transaction;
  QByteArray id = QUuid::createUuid().toRfc4122();
  id[6] = char((id[6] & 0x0F) | 0x70);
  transaction.transactionUuid = QUuid::fromRfc4122(id);
  transaction.operation = QStringLiteral("hydraulic.test.batch");
  for (const auto& change : batch) {
    model::ModelEntityEdit edit;
    edit.entityUuid = change.uuid;
    const auto held = collectionHolding(network, change.uuid);
    std::size_t collection = change.payload ? change.payload->index() : *held;
    edit.entityType = QString::fromLatin1(kRecordTypes[collection]);
    if (held) {
      hydraulic::forEachCollection([&](auto i) {
        if (decltype(i)::value == *held) {
          for (const auto& entity : hydraulic::collectionAt<decltype(i)::value>(network)) {
            if (entity.uuid == change.uuid) {
              edit.before = model::ModelCodec<std::decay_t<decltype(entity)>>::encode(entity);
            }
          }
        }
      });
    }
    if (change.payload) {
      edit.after = hydraulic::encodeEntity(*change.payload);
    }
    if (edit.before != edit.after) {  // a frame carries changed entities only
      transaction.edits.append(edit);
    }
  }
  if (transaction.edits.isEmpty()) {
    return {};
  }
  QString error;
  const QByteArray frame = model::ModelEditTransactionCodec::encode(transaction, &error);
  EXPECT_FALSE(frame.isEmpty()) << error.toStdString();
  return frame;
}

// What the save-events route derives from a frame: one candidate change per entity and one
// membership intent per creation or removal; `applied` gets the frame's edits in frame order.
inline void deriveFromFrame(const QByteArray& frame, const QUuid& network, std::vector<ModelChange>& changes,
                            std::vector<DraftMembershipIntent>& intents,
                            std::vector<HydraulicEntityChange>& applied) {
  const auto transaction = model::ModelEditTransactionCodec::decode(frame);
  ASSERT_TRUE(transaction);
  for (const auto& edit : transaction->edits) {
    const std::size_t collection = std::size_t(
        std::find(std::begin(kRecordTypes), std::end(kRecordTypes), edit.entityType.toStdString()) -
        std::begin(kRecordTypes));
    ASSERT_LT(collection, kCollectionCount);
    const std::uint16_t kind = hydraulic::kHydraulicCollections[collection].storageKind;
    const ModelKey key = hydraulic::keyFromUuid(edit.entityUuid);
    if (edit.after) {
      ModelRecord record{kind, {}, hydraulic::bytesFromQByteArray(*edit.after)};
      const auto entity = hydraulic::decodeEntity(record, collection, edit.entityUuid);
      ASSERT_TRUE(entity);
      record.references = hydraulic::membershipReferences(*entity);
      changes.push_back({key, std::move(record)});
      applied.push_back({edit.entityUuid, *entity});
    } else {
      changes.push_back({key, std::nullopt});
      applied.push_back({edit.entityUuid, std::nullopt});
    }
    if (!edit.before || !edit.after) {
      intents.push_back(
          {hydraulic::keyFromUuid(network), key, kind, std::uint16_t(collection), !edit.before.has_value()});
    }
  }
}

inline void applyBatch(model::NetworkHydraulic& network, const std::vector<HydraulicEntityChange>& batch) {
  for (const auto& change : batch) {
    const std::size_t collection =
        change.payload ? change.payload->index() : *collectionHolding(network, change.uuid);
    hydraulic::applyEntityChange(network, change, collection);
  }
}

}  // namespace velto::zofta::test
