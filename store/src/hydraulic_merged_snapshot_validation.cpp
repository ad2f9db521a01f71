#include "hydraulic_network_format.h"

#include <velto/model/hydraulic_entity_types.h>

#include <velto/store/hydraulic_network_merge.h>

namespace velto::zofta::hydraulic {

namespace {

// Codec failures are not quoted: only the merge's own verdict reaches the user.
constexpr LoadMessages kMergedMessages{"merged root UUID and payload mismatch",
                                       "merged network contains a missing/wrong-kind entity",
                                       "merged network contains noncanonical entity bytes",
                                       "invalid combined hydraulic model: ",
                                       "merged model references disagree with canonical model payloads",
                                       false};

[[noreturn]] void refuseMerged(const std::string& message) {
  throwStorage(StorageErrorKind::Corruption, message);
}

void claimOwned(KeySet& owned, const ModelKey& key, const char* message) {
  if (!owned.insert(key).second) {
    refuseMerged(message);
  }
}

// Field merge can combine one side's start node with the other's end node; a link that joins a
// node to itself cannot be simulated, though each side's record alone was sound.
template <class Link>
void requireTwoEnds(const QList<Link>& links) {
  for (const Link& link : links) {
    if (!link.node_uuid_from.isNull() && link.node_uuid_from == link.node_uuid_to) {
      const QString issue = QStringLiteral("%1[%2].node_uuid_to: link must join two different nodes")
                                .arg(QLatin1String(model::HydraulicEntityType<Link>::kindWord),
                                     link.uuid.toString(QUuid::WithoutBraces));
      refuseMerged(kMergedMessages.invalidNetwork + issue.toStdString());
    }
  }
}

// Proves one network of the merged state and claims its root, chunks and members in `owned`.
void validateNetwork(const MergeLookup& lookup, const ModelKey& rootKey, KeySet& owned) {
  const std::optional<ModelRecord> root = lookup(rootKey);
  if (!root) {
    refuseMerged("missing merged hydraulic root");
  }
  Manifest manifest = decodeManifest(qByteArrayFromBytes(root->payload));
  if (keyFromUuid(manifest.network.uuid) != rootKey) {
    refuseMerged(kMergedMessages.rootMismatch);
  }
  checkRoot(manifest, *root);

  KeySet listed;
  for (std::size_t c = 0; c < kCollectionCount; ++c) {
    for (const QUuid& chunkId : manifest.chunks[c]) {
      const std::optional<ModelRecord> chunk = lookup(keyFromUuid(chunkId));
      if (!chunk) {
        refuseMerged("merged network is missing a membership chunk");
      }
      for (const QUuid& member : decodeChunk(*chunk, manifest.network.uuid, c).members) {
        if (!listed.insert(keyFromUuid(member)).second) {
          refuseMerged("merged network has duplicate members");
        }
        manifest.members[c].append(member);
      }
    }
  }
  const KeySet members = memberKeys(manifest);

  claimOwned(owned, rootKey, "duplicate network root");
  for (const ModelKey& chunkKey : chunkKeys(manifest)) {
    claimOwned(owned, chunkKey, "membership chunk belongs to multiple networks");
  }
  for (const ModelKey& memberKey : members) {
    claimOwned(owned, memberKey, "hydraulic entity belongs to multiple networks");
  }

  model::NetworkHydraulic combined = std::move(manifest.network);
  std::vector<KeyPair> stored;
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    restoreMembers(lookup, manifest.members[i], kHydraulicCollections[i].storageKind,
                   collectionAt<i>(combined), stored, kMergedMessages);
  });
  requireTwoEnds(combined.links_pipes);
  requireTwoEnds(combined.links_pumps);
  requireTwoEnds(combined.links_valves);
  proveCombinedNetwork(combined, members, stored, kMergedMessages);
}

}  // namespace

std::optional<std::string> validateMergedHydraulicSnapshot(const MergeCandidate& candidate) {
  try {
    KeySet visited;
    std::vector<ModelKey> roots;
    candidate.forEach([&](const ModelKey& key, const ModelRecord& record) {
      if (!visited.insert(key).second) {
        refuseMerged("duplicate object UUID in merged snapshot");
      }
      if (record.kind == kNetworkRootKind) {
        roots.push_back(key);
      }
    });
    if (roots.empty()) {
      return "hydraulic merge has no network root";
    }
    KeySet owned;
    for (const ModelKey& rootKey : roots) {
      validateNetwork(candidate.lookup, rootKey, owned);
    }
    if (owned != visited) {
      return "merged hydraulic snapshot contains unowned or orphaned objects";
    }
    return std::nullopt;
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

}  // namespace velto::zofta::hydraulic
