#include "hydraulic_merge_support.h"

#include <velto/model/model_field_merge.h>
#include <velto/store/hydraulic_network_merge.h>

#include <QSet>

#include <set>

namespace velto::zofta::hydraulic {

namespace {

using FieldChoices = QMap<QString, bool>;

// The choices of one merge and which of them the generic merge consulted.
struct ChoiceState {
  std::map<ModelKey, FieldChoices> fieldChoicesByKey;
  HydraulicObjectChoices objectChoicesByKey;
  std::set<ModelKey> usedFieldKeys;
  std::set<ModelKey> usedObjectKeys;
};

const char* mergeTypeKeyOf(std::uint16_t kind) {
  const std::optional<std::size_t> collection = collectionOfStorageKind(kind);
  return collection ? kHydraulicCollections[*collection].mergeTypeKey : nullptr;
}

void buildChoices(const QList<HydraulicFieldChoice>& fieldChoices,
                  const QList<HydraulicObjectChoice>& objectChoices, ChoiceState& state) {
  for (const HydraulicFieldChoice& choice : fieldChoices) {
    if (choice.entityUuid.isNull() || choice.field.isEmpty()) {
      throwStorage(StorageErrorKind::InvalidInput, "merge choice needs a non-null UUID and field name");
    }
    FieldChoices& fields = state.fieldChoicesByKey[keyFromUuid(choice.entityUuid)];
    if (fields.contains(choice.field)) {
      throwStorage(StorageErrorKind::InvalidInput, "duplicate merge choice: " + choice.field.toStdString());
    }
    fields.insert(choice.field, choice.side == MergeChoiceSide::source);
  }
  for (const HydraulicObjectChoice& choice : objectChoices) {
    if (choice.entityUuid.isNull()) {
      throwStorage(StorageErrorKind::InvalidInput, "merge object choice needs a non-null UUID");
    }
    const ModelKey key = keyFromUuid(choice.entityUuid);
    if (state.fieldChoicesByKey.count(key) != 0) {
      throwStorage(StorageErrorKind::InvalidInput, "cannot select both object and fields for one UUID");
    }
    if (state.objectChoicesByKey.count(key) != 0) {
      throwStorage(StorageErrorKind::InvalidInput, "duplicate merge object choice");
    }
    state.objectChoicesByKey[key] =
        choice.side == MergeChoiceSide::source ? MergeChoiceSide::source : MergeChoiceSide::target;
  }
}

MergeOptions optionsOver(ChoiceState& state) {
  MergeOptions options;
  options.chooseSide = [&state](const MergeConflict& conflict) -> std::optional<MergeChoiceSide> {
    const auto found = state.objectChoicesByKey.find(conflict.key);
    if (found == state.objectChoicesByKey.end()) {
      return std::nullopt;
    }
    state.usedObjectKeys.insert(conflict.key);
    return found->second;
  };
  options.resolveThreeWay = [&state](const ModelKey& key, const ModelRecord& base, const ModelRecord& target,
                                     const ModelRecord& source) {
    const auto found = state.fieldChoicesByKey.find(key);
    const bool chosen = found != state.fieldChoicesByKey.end();
    MergeResolution resolution =
        resolveHydraulicRecord(key, base, target, source, chosen ? found->second : FieldChoices());
    if (chosen) {
      state.usedFieldKeys.insert(key);
    }
    return resolution;
  };
  options.resolveTwoWay = [](const ModelKey&, const ModelRecord& target, const ModelRecord& source) {
    MergeResolution resolution;
    try {
      resolution.record = mergeConcurrentHydraulicChunk(target, source);
    } catch (const std::exception&) {
      resolution.record.reset();
    }
    return resolution;
  };
  options.unusedChoices = [&state]() -> std::optional<std::string> {
    if (state.usedFieldKeys.size() < state.fieldChoicesByKey.size()) {
      return "merge contains unused or inapplicable field choices";
    }
    if (state.usedObjectKeys.size() < state.objectChoicesByKey.size()) {
      return "merge contains unused or inapplicable object choices";
    }
    return std::nullopt;
  };
  options.reconcile = [&state](const MergeCandidate& merged, const MergeSetter& set,
                               const MergeLookup& target, const MergeLookup& source) {
    return reconcileExplicitHydraulicMembership(merged, set, target, source, state.objectChoicesByKey);
  };
  options.validate = validateMergedHydraulicSnapshot;
  return options;
}

MergeResolution fieldConflict(const QList<QString>& fields) {
  MergeResolution resolution;
  for (const QString& field : fields) {
    resolution.conflictingFields.push_back(field.toStdString());
  }
  return resolution;
}

}  // namespace

MergeResolution resolveHydraulicRecord(const ModelKey& key, const ModelRecord& base,
                                       const ModelRecord& target, const ModelRecord& source,
                                       const QMap<QString, bool>& fieldChoices) {
  MergeResolution resolution;
  if (base.kind == kNetworkRootKind || base.kind == kMembershipChunkKind) {
    try {
      resolution.record = mergeHydraulicMembershipRecord(base, target, source);
    } catch (const std::exception&) {
      resolution.record.reset();
    }
    return resolution;
  }
  // A changed reference list means a changed membership of the graph: a person decides.
  if (target.kind != base.kind || source.kind != base.kind || target.references != base.references ||
      source.references != base.references) {
    return resolution;
  }
  const char* typeKey = mergeTypeKeyOf(base.kind);
  if (typeKey == nullptr) {
    return resolution;
  }
  const QString type = QString::fromLatin1(typeKey);
  const QUuid uuid = uuidFromKey(key);
  const QByteArray baseImage = qByteArrayFromBytes(base.payload);
  const QByteArray targetImage = qByteArrayFromBytes(target.payload);
  const QByteArray sourceImage = qByteArrayFromBytes(source.payload);
  if (!fieldChoices.isEmpty()) {
    const auto unchosen = model::mergeModelFields(uuid, type, baseImage, targetImage, sourceImage, {});
    if (!unchosen) {
      throwStorage(StorageErrorKind::Corruption, "cannot resolve fields of an invalid canonical model");
    }
    for (auto it = fieldChoices.cbegin(); it != fieldChoices.cend(); ++it) {
      if (!unchosen->conflictingFields.contains(it.key())) {
        throwStorage(StorageErrorKind::InvalidInput,
                     "merge selection is not a conflicting field: " + it.key().toStdString());
      }
    }
  }
  const auto merged = model::mergeModelFields(uuid, type, baseImage, targetImage, sourceImage, fieldChoices);
  if (!merged) {
    return resolution;
  }
  if (!merged->conflictingFields.isEmpty()) {
    return fieldConflict(merged->conflictingFields);
  }
  if (merged->mergedImage.isEmpty()) {
    return resolution;
  }
  resolution.record = ModelRecord{target.kind, target.references, bytesFromQByteArray(merged->mergedImage)};
  return resolution;
}

std::optional<ModelRecord> mergeConcurrentHydraulicChunk(const ModelRecord& target,
                                                         const ModelRecord& source) {
  if (source.kind != kMembershipChunkKind) {
    return std::nullopt;
  }
  const auto head = chunkHead(target);
  if (!head) {
    return std::nullopt;
  }
  const auto& [network, collection] = *head;
  MemberChunk combined = decodeChunk(target, network, collection);
  const MemberChunk sourceChunk = decodeChunk(source, network, collection);
  QSet<QUuid> present(combined.members.begin(), combined.members.end());
  for (const QUuid& member : sourceChunk.members) {
    if (!present.contains(member)) {
      present.insert(member);
      combined.members.append(member);
    }
  }
  if (std::size_t(combined.members.size()) > kChunkCapacity) {
    return std::nullopt;
  }
  return encodeChunk(combined);
}

MergeResult mergeHydraulicWithChoices(const QList<HydraulicFieldChoice>& fieldChoices,
                                      const QList<HydraulicObjectChoice>& objectChoices,
                                      const std::function<MergeResult(const MergeOptions&)>& run) {
  ChoiceState state;
  buildChoices(fieldChoices, objectChoices, state);
  return run(optionsOver(state));
}

MergeResult mergeHydraulicBranches(Repository& repository, const ProjectId& project,
                                   std::string_view targetBranch, std::string_view sourceBranch,
                                   const HydraulicMergeSelections& selections,
                                   const CommitMetadata& metadata) {
  validateCommitMetadata(metadata);
  const std::string target(targetBranch);
  const std::string source(sourceBranch);
  return mergeHydraulicWithChoices(
      selections.fieldChoices, selections.objectChoices, [&](const MergeOptions& options) {
        return repository.mergeBranches(project, target, source, metadata, selections.expectedTargetHead,
                                        selections.expectedSourceHead, options);
      });
}

}  // namespace velto::zofta::hydraulic
