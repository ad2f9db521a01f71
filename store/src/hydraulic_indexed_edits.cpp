#include "hydraulic_indexed_edits.h"

#include <velto/model/hydraulic_edit_fields.h>

#include <map>
#include <memory>
#include <type_traits>
#include <variant>

namespace velto::zofta::hydraulic {

namespace {

// What one change contributes to an indexed path.
struct Step {
  bool declined = false;
  std::optional<ModelChange> change;  // nothing: the stored record already holds it
};

const Step kDecline{true, std::nullopt};

// Records and referrers of one revision never change: a batch asks for the same chunks and
// targets again and again, and each store read takes the repository's locks and walks the tree.
template <class Value>
std::function<Value(const ModelKey&)> remembered(std::function<Value(const ModelKey&)> read) {
  auto known = std::make_shared<std::map<ModelKey, Value>>();
  return [read = std::move(read), known](const ModelKey& key) -> Value {
    if (const auto found = known->find(key); found != known->end()) {
      return found->second;
    }
    return known->emplace(key, read(key)).first->second;
  };
}

const RecordLookup& records(const IndexedEdit& edit) {
  if (!edit.records) {
    edit.records = remembered(revisionLookup(edit.repository, edit.project, edit.expectedHead));
  }
  return edit.records;
}

std::optional<ModelRecord> storedRecord(const IndexedEdit& edit, const ModelKey& key) {
  return records(edit)(key);
}

std::vector<ModelKey> referrersOf(const IndexedEdit& edit, const ModelKey& key) {
  if (!edit.referrers) {
    edit.referrers = remembered(revisionReferrers(edit.repository, edit.project, edit.expectedHead));
  }
  return edit.referrers(key);
}

// The membership chunk of the network that lists the entity. The root record and its manifest
// are read once per edit: every ownership check of a batch needs them.
std::optional<ModelKey> ownerChunk(const IndexedEdit& edit, const ModelKey& key) {
  if (!edit.root) {
    auto root = storedRecord(edit, keyFromUuid(edit.network));
    edit.root = root && root->kind == kNetworkRootKind ? std::move(root) : std::nullopt;
  }
  if (!*edit.root) {
    return std::nullopt;
  }
  const auto manifestOf = [&edit]() -> const Manifest& {
    if (!edit.manifest) {
      edit.manifest = decodeManifest(qByteArrayFromBytes((*edit.root)->payload));
    }
    return *edit.manifest;
  };
  return ownerChunkIn(
      **edit.root, manifestOf, records(edit),
      [&edit](const ModelKey& entity) { return referrersOf(edit, entity); }, edit.network, key);
}

bool ownedByNetwork(const IndexedEdit& edit, const ModelKey& key) {
  return ownerChunk(edit, key).has_value();
}

// Identity checks common to every path: a non-null UUID other than the network's, a payload of
// an accepted collection carrying the same UUID, and no UUID twice.
std::optional<ModelKey> identityOf(const IndexedEdit& edit, const HydraulicEntityChange& change, KeySet& seen,
                                   std::initializer_list<std::size_t> collections) {
  if (change.uuid.isNull() || change.uuid == edit.network || !change.payload ||
      change.payload->valueless_by_exception()) {
    return std::nullopt;
  }
  bool accepted = false;
  for (const std::size_t collection : collections) {
    accepted = accepted || change.payload->index() == collection;
  }
  if (!accepted || entityUuid(*change.payload) != change.uuid) {
    return std::nullopt;
  }
  const ModelKey key = keyFromUuid(change.uuid);
  if (!seen.insert(key).second) {
    return std::nullopt;
  }
  return key;
}

void throwInvalid(const char* prefix, const model::ModelValidationReport& report) {
  if (!report.issues.isEmpty()) {
    throwStorage(StorageErrorKind::InvalidInput, prefix + report.summary().toStdString());
  }
}

// Validates and encodes the new entity and gives the record change, or nothing when the stored
// record already holds it; declines when the entity cannot be encoded.
Step finishChange(const HydraulicEntity& entity, const ModelKey& key, const ModelRecord& stored,
                  std::vector<ModelKey> references, const char* invalidPrefix) {
  throwInvalid(invalidPrefix, validateEntity(entity));
  const QByteArray image = encodeEntity(entity);
  if (image.isEmpty()) {
    return kDecline;
  }
  ModelRecord record{stored.kind, std::move(references), bytesFromQByteArray(image)};
  if (record.payload == stored.payload && record.references == stored.references) {
    return {};
  }
  return {false, ModelChange{key, std::move(record)}};
}

// Runs `perChange` over the batch; commits what it collected, or confirms the head when nothing
// changes, and marks the diagnostics.
template <class PerChange>
std::optional<RevisionId> runIndexedPath(const IndexedEdit& edit, const char* headMessage,
                                         bool HydraulicEditDiagnostics::*flag, PerChange&& perChange) {
  KeySet seen;
  std::vector<ModelChange> collected;
  collected.reserve(edit.changes.size());
  for (const HydraulicEntityChange& change : edit.changes) {
    Step step = perChange(change, seen);
    if (step.declined) {
      return std::nullopt;
    }
    if (step.change) {
      collected.push_back(std::move(*step.change));
    }
  }
  RevisionId result = edit.expectedHead;
  if (collected.empty()) {
    if (edit.repository.head(edit.project, edit.branch) != edit.expectedHead) {
      throwStorage(StorageErrorKind::Conflict, headMessage);
    }
  } else {
    result = edit.repository.commitModel(edit.project, edit.branch, std::move(collected), edit.metadata,
                                         edit.expectedHead, false, std::nullopt);
  }
  if (edit.diagnostics != nullptr) {
    edit.diagnostics->*flag = true;
    edit.diagnostics->indexedChangeCount = edit.changes.size();
  }
  return result;
}

// The stored record of an owned member of collection `collection`, for the paths that edit
// existing members.
std::optional<ModelRecord> ownedRecord(const IndexedEdit& edit, const ModelKey& key, std::size_t collection) {
  if (!ownedByNetwork(edit, key)) {
    return std::nullopt;
  }
  auto record = storedRecord(edit, key);
  if (!record || record->kind != kHydraulicCollections[collection].storageKind) {
    return std::nullopt;
  }
  return record;
}

// Copies the fields that a physical edit may change from `from` into `to`: those the field table
// opens to physical edits on the entity's kind.
template <class Record>
void copyPhysicalFieldsOf(Record& to, const Record& from) {
  for (const model::HydraulicEditFieldInfo* field : model::hydraulic_fields::kAll) {
    const auto& on = field->on<Record>();
    if (on.physical) {
      on.copy(to, from);
    }
  }
}

void copyPhysicalFields(HydraulicEntity& to, const HydraulicEntity& from) {
  std::visit(
      [&](auto& record) {
        using Record = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<Record, model::HydraulicNodeReservoir> ||
                      std::is_same_v<Record, model::HydraulicNodeTank> ||
                      std::is_same_v<Record, model::HydraulicLinkPump> ||
                      std::is_same_v<Record, model::HydraulicLinkValve>) {
          copyPhysicalFieldsOf(record, std::get<Record>(from));
        }
      },
      to);
}

// References of edited entities resolve against the records of the network at the head.
ReferenceTargets storedTargets(const IndexedEdit& edit) {
  ReferenceTargets targets;
  targets.resolves = [&edit](const QUuid& uuid, KindSet kinds) {
    if (uuid.isNull()) {
      return true;
    }
    const ModelKey key = keyFromUuid(uuid);
    const auto record = storedRecord(edit, key);
    return record && hasKind(kinds, record->kind) && ownedByNetwork(edit, key);
  };
  targets.pipe = [&edit](const QUuid& uuid) {
    return storedPipe(storedRecord(edit, keyFromUuid(uuid)), uuid);
  };
  return targets;
}

constexpr std::size_t index(HydraulicEntityType type) {
  return static_cast<std::size_t>(type);
}

}  // namespace

bool rewireTargetResolves(const IndexedEdit& edit, const QUuid& uuid, bool material) {
  return storedTargets(edit).resolves(uuid, material ? kindSet({8}) : kNodeKinds);
}

std::optional<RevisionId> tryIndexedUuidScalarEdits(const IndexedEdit& edit) {
  using E = HydraulicEntityType;
  return runIndexedPath(edit, "branch head changed during UUIDv7 hydraulic scalar edit",
                        &HydraulicEditDiagnostics::indexedScalarEdits,
                        [&](const HydraulicEntityChange& change, KeySet& seen) -> Step {
                          const auto key = identityOf(
                              edit, change, seen,
                              {index(E::LinksPipes), index(E::NodesJunctions), index(E::MapLabels)});
                          if (!key || !ownedByNetwork(edit, *key)) {
                            return kDecline;
                          }
                          const auto stored = storedRecord(edit, *key);
                          if (!stored || !scalarOnlyChange(*change.payload, *stored, change.uuid) ||
                              scalarReferences(*change.payload) != stored->references) {
                            return kDecline;
                          }
                          return finishChange(*change.payload, *key, *stored, stored->references,
                                              "invalid hydraulic scalar edit: ");
                        });
}

std::optional<RevisionId> tryIndexedUuidPhysicalEdits(const IndexedEdit& edit) {
  using E = HydraulicEntityType;
  return runIndexedPath(edit, "branch head changed during UUIDv7 hydraulic physical edit",
                        &HydraulicEditDiagnostics::indexedPhysicalEdits,
                        [&](const HydraulicEntityChange& change, KeySet& seen) -> Step {
                          const auto key = identityOf(edit, change, seen,
                                                      {index(E::NodesReservoirs), index(E::NodesTanks),
                                                       index(E::LinksPumps), index(E::LinksValves)});
                          if (!key) {
                            return kDecline;
                          }
                          const std::size_t collection = change.payload->index();
                          const auto stored = ownedRecord(edit, *key, collection);
                          if (!stored) {
                            return kDecline;
                          }
                          auto patched = decodeEntity(*stored, collection, change.uuid);
                          if (!patched) {
                            return kDecline;
                          }
                          copyPhysicalFields(*patched, *change.payload);
                          if (encodeEntity(*patched) != encodeEntity(*change.payload) ||
                              physicalReferences(*change.payload) != stored->references) {
                            return kDecline;
                          }
                          return finishChange(*change.payload, *key, *stored, stored->references,
                                              "invalid hydraulic physical edit: ");
                        });
}

std::optional<RevisionId> tryIndexedUuidCatalogueEdits(const IndexedEdit& edit) {
  return runIndexedPath(edit, "branch head changed during UUIDv7 hydraulic catalogue edit",
                        &HydraulicEditDiagnostics::indexedCatalogueEdits,
                        [&](const HydraulicEntityChange& change, KeySet& seen) -> Step {
                          const auto key = identityOf(edit, change, seen, {0, 1, 2, 3, 4, 5, 6, 7});
                          if (!key) {
                            return kDecline;
                          }
                          const auto stored = ownedRecord(edit, *key, change.payload->index());
                          if (!stored || !validCatalogueRecord(*stored, change.uuid)) {
                            return kDecline;
                          }
                          return finishChange(*change.payload, *key, *stored, stored->references,
                                              "invalid hydraulic catalogue edit: ");
                        });
}

std::optional<RevisionId> tryIndexedUuidPipeRewires(const IndexedEdit& edit) {
  const std::size_t pipes = index(HydraulicEntityType::LinksPipes);
  return runIndexedPath(edit, "branch head changed during UUIDv7 hydraulic topology edit",
                        &HydraulicEditDiagnostics::indexedPipeRewires,
                        [&](const HydraulicEntityChange& change, KeySet& seen) -> Step {
                          const auto key = identityOf(edit, change, seen, {pipes});
                          if (!key) {
                            return kDecline;
                          }
                          const auto owner = ownerChunk(edit, *key);
                          if (!owner || referrersOf(edit, *key) != std::vector<ModelKey>{*owner}) {
                            return kDecline;
                          }
                          const auto stored = storedRecord(edit, *key);
                          const auto current = storedPipe(stored, change.uuid);
                          if (!current) {
                            return kDecline;
                          }
                          const auto& pipe = std::get<model::HydraulicLinkPipe>(*change.payload);
                          model::HydraulicLinkPipe patched = *current;
                          patched.node_uuid_from = pipe.node_uuid_from;
                          patched.node_uuid_to = pipe.node_uuid_to;
                          patched.length_calculated_m = pipe.length_calculated_m;
                          patched.length_measured_m = pipe.length_measured_m;
                          patched.diameter_mm = pipe.diameter_mm;
                          patched.roughness_hazen_williams = pipe.roughness_hazen_williams;
                          patched.roughness_darcy_weisbach_mm = pipe.roughness_darcy_weisbach_mm;
                          patched.roughness_chezy_manning = pipe.roughness_chezy_manning;
                          patched.minor_loss_coefficient = pipe.minor_loss_coefficient;
                          using Codec = model::ModelCodec<model::HydraulicLinkPipe>;
                          if (Codec::encode(patched) != Codec::encode(pipe) ||
                              !rewireTargetResolves(edit, pipe.node_uuid_from, false) ||
                              !rewireTargetResolves(edit, pipe.node_uuid_to, false) ||
                              !rewireTargetResolves(edit, pipe.material_uuid, true)) {
                            return kDecline;
                          }
                          return finishChange(*change.payload, *key, *stored,
                                              scalarReferences(*change.payload),
                                              "invalid hydraulic topology edit: ");
                        });
}

std::optional<RevisionId> tryIndexedUuidDependentUpdates(const IndexedEdit& edit) {
  using E = HydraulicEntityType;
  const ReferenceTargets targets = storedTargets(edit);
  return runIndexedPath(
      edit, "branch head changed during UUIDv7 hydraulic dependent edit",
      &HydraulicEditDiagnostics::indexedDependentUpdates,
      [&](const HydraulicEntityChange& change, KeySet& seen) -> Step {
        const auto key = identityOf(
            edit, change, seen, {index(E::DemandPoints), index(E::ControlsSimple), index(E::ControlsRules)});
        if (!key) {
          return kDecline;
        }
        const std::size_t collection = change.payload->index();
        const auto stored = ownedRecord(edit, *key, collection);
        if (!stored) {
          return kDecline;
        }
        const auto storedEntity = decodeEntity(*stored, collection, change.uuid);
        if (!storedEntity || dependentReferences(*storedEntity) != stored->references ||
            !entityReferencesResolve(*change.payload, targets)) {
          return kDecline;
        }
        return finishChange(*change.payload, *key, *stored, dependentReferences(*change.payload),
                            "invalid hydraulic dependent edit: ");
      });
}

std::optional<RevisionId> tryIndexedUuidMembershipEdits(const IndexedEdit& edit) {
  return tryIndexedMembershipEditsUsing(
      records(edit), [&edit](const ModelKey& key) { return referrersOf(edit, key); },
      [&edit](const ModelKey& key) { return ownerChunk(edit, key); },
      [&edit](std::vector<ModelChange> changes) {
        return edit.repository.commitModel(edit.project, edit.branch, std::move(changes), edit.metadata,
                                           edit.expectedHead, false, std::nullopt);
      },
      edit.network, edit.changes, edit.diagnostics);
}

}  // namespace velto::zofta::hydraulic
