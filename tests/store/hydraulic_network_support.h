#pragma once

// Networks and repositories for the hydraulic network storage tests: seeded random networks that
// use every collection and every reference field, a repository with one model branch, and the
// canonical image by which networks are compared.

#include "history_test_support.h"
#include "hydraulic_network_format.h"
#include "valid_network.h"

#include <velto/model/model_codec.h>
#include <velto/store/hydraulic_network_persistence.h>

#include <QHash>

#include <algorithm>
#include <random>

namespace velto::zofta::test {

inline const ProjectId kHydraulicProject = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000d1");

inline QByteArray canonicalImage(const model::NetworkHydraulic& network) {
  return model::ModelCodec<model::NetworkHydraulic>::encode(network);
}

inline QUuid seededUuid(std::mt19937_64& random) {
  QByteArray bytes(16, '\0');
  for (auto& byte : bytes) {
    byte = char(random());
  }
  bytes[6] = char((bytes[6] & 0x0F) | 0x40);
  bytes[8] = char((bytes[8] & 0x3F) | 0x80);
  return QUuid::fromRfc4122(bytes);
}

// Copies of the every-kind valid network, each under fresh UUIDs and referencing only itself
// (the first copy's root fields stay those of the network), each collection shuffled so that
// member order is not UUID order, plus `extraJunctions` plain junctions so that a collection
// spans several chunks.
inline model::NetworkHydraulic seededNetwork(std::uint64_t seed, int copies, int extraJunctions = 0) {
  std::mt19937_64 random(seed);
  const QByteArray image = canonicalImage(velto::test::validNetwork());
  const auto renamedCopy = [&] {
    QByteArray renamed = image;
    for (int id = velto::test::kNetwork; id <= velto::test::kMsxPattern; ++id) {
      renamed.replace(velto::test::fixedUuid(id).toRfc4122(), seededUuid(random).toRfc4122());
    }
    return *model::ModelCodec<model::NetworkHydraulic>::decode(renamed);
  };
  model::NetworkHydraulic network = renamedCopy();
  for (int copy = 1; copy < copies; ++copy) {
    const model::NetworkHydraulic other = renamedCopy();
    hydraulic::forEachCollection([&](auto index) {
      constexpr std::size_t i = decltype(index)::value;
      hydraulic::collectionAt<i>(network).append(hydraulic::collectionAt<i>(other));
    });
  }
  for (int j = 0; j < extraJunctions; ++j) {
    model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("X%1").arg(j);
    junction.uuid = seededUuid(random);
    junction.elevation_m = double(random() % 1000) / 8.0;
    network.nodes_junctions.append(junction);
  }
  hydraulic::forEachCollection([&](auto index) {
    auto& collection = hydraulic::collectionAt<decltype(index)::value>(network);
    std::shuffle(collection.begin(), collection.end(), random);
  });
  for (auto& junction : network.nodes_junctions) {
    junction.elevation_m = double(random() % 4000) / 16.0;
  }
  return network;
}

// A repository with the model branch "main" whose head is an empty root revision.
struct HydraulicRepository {
  ScratchDir dir{"velto-hydraulic"};
  Repository repository{dir.path()};
  RevisionId head = repository.createRootBranch(kHydraulicProject, "main", commitBy("root"));

  RevisionId save(const model::NetworkHydraulic& network) {
    head = hydraulic::saveHydraulicNetwork(repository, kHydraulicProject, "main", network, head,
                                           commitBy("save"));
    return head;
  }
  std::optional<model::NetworkHydraulic> load(const QUuid& network) {
    return hydraulic::loadHydraulicNetworkAtRevision(repository, kHydraulicProject, head, network);
  }
  std::optional<ModelRecord> record(const ModelKey& key) {
    return repository.getModelAtRevision(kHydraulicProject, head, key);
  }
  // Commits raw record changes (for damage that no save writes).
  RevisionId commit(std::vector<ModelChange> changes) {
    head = repository.commitModel(kHydraulicProject, "main", std::move(changes), commitBy("edit"), head,
                                  false, std::nullopt);
    return head;
  }
};

}  // namespace velto::zofta::test
