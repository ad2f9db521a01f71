// Whole hydraulic networks in the store: the save of a network of 10,000 junctions and 12,000
// pipes with libraries as a first revision (goal under 300 ms) and its load at that revision
// (goal under 150 ms), loads at 1,000 and 100,000 junctions to show the cost growing linearly,
// and, for comparison, the same entity images read from SQLite through Qt Sql (a table keyed by
// UUID, one keyed read per member, as the store does) and decoded (goal: the store at most 2x).
// Edits of a stored network: one pipe attribute through the indexed path at 1,000, 10,000 and
// 100,000 junctions (goal under 5 ms, flat across sizes), and a batch of 128 creations and
// deletions at 10,000 junctions through the indexed path (goal under 30 ms) and through the
// whole-network path for comparison.

#include <velto/model/model_codec.h>
#include <velto/model/uuid.h>
#include <velto/store/hydraulic_network_persistence.h>

#include "hydraulic_bench_support.h"
#include "hydraulic_indexed_edits.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace velto;
using namespace velto::zofta;
using velto::zofta::bench::benchNetwork;

// Times whole saves, loads and in-place edits of networks that benchNetwork builds in memory, with
// a SQLite table as the yardstick for loads. Loads share one stored network per size through
// savedNetwork, because reading leaves it as it was; saves open a new repository each iteration,
// and edit runs own an EditedNetwork whose head moves with every edit. That head is the thread
// through the edit loops: each call takes the revision the last one returned. Runs meant for the
// indexed path check the diagnostics after the loop and report an error if it was not taken.
const ProjectId kProject = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000b1");
const CommitMetadata kCommit{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Bench", "save"};

fs::path scratchDirectory(const std::string& name) {
  // mkdtemp overwrites the six X characters in place and returns a pointer into this same buffer,
  // so the string must be writable and must live until the returned path has copied it.
  std::string pattern = (fs::temp_directory_path() / ("velto-hydraulic-bench-" + name + "-XXXXXX")).string();
  return fs::path(::mkdtemp(pattern.data()));
}

// A repository whose branch "main" holds one saved network (one per size, made once).
struct SavedNetwork {
  fs::path dir;
  std::unique_ptr<Repository> repository;
  model::NetworkHydraulic network;
  RevisionId revision;

  ~SavedNetwork() {
    // The members are destroyed after this body has run, so the repository is closed by hand
    // before the directory under it is removed.
    repository.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

SavedNetwork& savedNetwork(int junctions) {
  // The benchmark library may enter a function several times while it settles on an iteration
  // count; the static map lets those entries share one stored network. The networks and their
  // directories go when the program exits.
  static std::map<int, std::unique_ptr<SavedNetwork>> saved;
  // The map holds pointers, so a reference handed out for one size stays valid when another size
  // is added.
  auto& slot = saved[junctions];
  if (!slot) {
    slot = std::make_unique<SavedNetwork>();
    slot->dir = scratchDirectory("load");
    slot->repository = std::make_unique<Repository>(slot->dir);
    slot->network = benchNetwork(junctions);
    const RevisionId root = slot->repository->createRootBranch(kProject, "main", kCommit);
    slot->revision =
        hydraulic::saveHydraulicNetwork(*slot->repository, kProject, "main", slot->network, root, kCommit);
  }
  return *slot;
}

// Sums the same six lists that the SQLite benchmark inserts and reads, so the "entities" counters
// of the store and of SQLite can be compared.
std::size_t entityCount(const model::NetworkHydraulic& network) {
  return std::size_t(network.patterns_time.size() + network.pipe_materials.size() +
                     network.curves_generic.size() + network.nodes_reservoirs.size() +
                     network.nodes_junctions.size() + network.links_pipes.size());
}

void BM_SaveFirstRevision(benchmark::State& state) {
  const model::NetworkHydraulic network = benchNetwork(int(state.range(0)));
  for (auto _ : state) {
    // The clock is stopped while the directory, the repository and the root branch are made, so
    // the measured part is the save alone.
    state.PauseTiming();
    const fs::path dir = scratchDirectory("save");
    {
      Repository repository(dir);
      const RevisionId root = repository.createRootBranch(kProject, "main", kCommit);
      state.ResumeTiming();
      benchmark::DoNotOptimize(
          hydraulic::saveHydraulicNetwork(repository, kProject, "main", network, root, kCommit));
      // Stopped before the closing brace, so that the repository's destructor is not timed; the
      // brace also closes the repository before its directory is removed.
      state.PauseTiming();
    }
    fs::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["entities"] = double(entityCount(network));
}
BENCHMARK(BM_SaveFirstRevision)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LoadAtRevision(benchmark::State& state) {
  // Fetched before the loop, so the first call for a size, which builds and saves the network,
  // costs no measured time.
  SavedNetwork& saved = savedNetwork(int(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(hydraulic::loadHydraulicNetworkAtRevision(*saved.repository, kProject,
                                                                       saved.revision, saved.network.uuid));
  }
  state.counters["entities"] = double(entityCount(saved.network));
}
BENCHMARK(BM_LoadAtRevision)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same entity images in SQLite, keyed by UUID, read one by one in member order and decoded.
template <class T>
void readAndDecode(QSqlQuery& select, const QList<T>& entities) {
  for (const T& entity : entities) {
    select.bindValue(0, entity.uuid.toRfc4122());
    select.exec();
    // A result starts before its first row, so next() must run before value(0) can be read.
    select.next();
    benchmark::DoNotOptimize(model::ModelCodec<T>::decode(select.value(0).toByteArray()));
  }
}

template <class T>
void insertImages(QSqlQuery& insert, const QList<T>& entities) {
  for (const T& entity : entities) {
    insert.bindValue(0, entity.uuid.toRfc4122());
    insert.bindValue(1, model::ModelCodec<T>::encode(entity));
    insert.exec();
  }
}

void BM_QtSqlLoadAndDecode(benchmark::State& state) {
  // Qt allows one application object per process and keeps references to argc and argv, so all of
  // these are static: they outlive the call and are reused when the function is entered again.
  static int argc = 1;
  static char name[] = "hydraulic_network_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  const model::NetworkHydraulic network = benchNetwork(int(state.range(0)));
  const fs::path dir = scratchDirectory("sqlite");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "entities");
    db.setDatabaseName(QString::fromStdString((dir / "entities.sqlite").string()));
    if (!db.open()) {
      state.SkipWithError(db.lastError().text().toStdString().c_str());
      return;
    }
    QSqlQuery setup(db);
    // WITHOUT ROWID keeps the payload in the primary key's own tree, so a read by UUID is one
    // search and not an index search followed by a row search.
    setup.exec("CREATE TABLE entities (uuid BLOB PRIMARY KEY, payload BLOB NOT NULL) WITHOUT ROWID");
    // One transaction around the inserts; otherwise SQLite would commit each row by itself and the
    // untimed setup would take far longer.
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare("INSERT INTO entities (uuid, payload) VALUES (?, ?)");
    insertImages(insert, network.patterns_time);
    insertImages(insert, network.pipe_materials);
    insertImages(insert, network.curves_generic);
    insertImages(insert, network.nodes_reservoirs);
    insertImages(insert, network.nodes_junctions);
    insertImages(insert, network.links_pipes);
    insert.finish();
    db.commit();
    QSqlQuery select(db);
    select.prepare("SELECT payload FROM entities WHERE uuid = ?");
    for (auto _ : state) {
      // The lists are read in another order than they were inserted, which changes no result
      // because each row is found by its key.
      readAndDecode(select, network.pipe_materials);
      readAndDecode(select, network.patterns_time);
      readAndDecode(select, network.curves_generic);
      readAndDecode(select, network.nodes_reservoirs);
      readAndDecode(select, network.nodes_junctions);
      readAndDecode(select, network.links_pipes);
    }
    // The statement is reset before the connection closes, and the block ends before
    // removeDatabase, which needs every QSqlDatabase and QSqlQuery on the connection to be gone.
    select.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("entities");
  fs::remove_all(dir);
  state.counters["entities"] = double(entityCount(network));
}
BENCHMARK(BM_QtSqlLoadAndDecode)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A network saved on its own branch, edited in place by the benchmark.
struct EditedNetwork {
  // Members are initialised in the order of their declaration, and each initialiser uses the ones
  // before it: the repository needs dir, and head needs both the repository and the network. Keep
  // the fields in this order.
  explicit EditedNetwork(int junctions)
      : dir(scratchDirectory("edit")),
        repository(dir),
        network(benchNetwork(junctions)),
        head(hydraulic::saveHydraulicNetwork(repository, kProject, "main", network,
                                             repository.createRootBranch(kProject, "main", kCommit),
                                             kCommit)) {}
  ~EditedNetwork() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  fs::path dir;
  Repository repository;
  model::NetworkHydraulic network;
  // The latest revision of "main"; each edit is based on it and replaces it with the revision it
  // returns.
  RevisionId head;
};

// Wraps an entity as a change that stores it. The caller names the index I, here 9 for junctions
// and 12 for pipes, and it must be the position of the entity's type in the HydraulicEntity
// variant.
template <std::size_t I>
hydraulic::HydraulicEntityChange put(const hydraulic::EntityAt<I>& entity) {
  return {entity.uuid, hydraulic::HydraulicEntity(std::in_place_index<I>, entity)};
}

void BM_EditOnePipeIndexed(benchmark::State& state) {
  EditedNetwork edited(int(state.range(0)));
  model::HydraulicLinkPipe pipe = edited.network.links_pipes[1];
  hydraulic::HydraulicEditDiagnostics diagnostics;
  for (auto _ : state) {
    // Flips between two values so that each iteration stores a real change: a pipe at 100 goes to
    // 110, then back to 100, and any other starting value goes to 100 first. The local copy
    // carries the value from one round to the next; edited.network keeps the original.
    pipe.diameter_mm = pipe.diameter_mm == 100.0 ? 110.0 : 100.0;
    edited.head = hydraulic::editHydraulicNetwork(edited.repository, kProject, "main", edited.network.uuid,
                                                  {put<12>(pipe)}, edited.head, kCommit, &diagnostics);
  }
  if (!diagnostics.indexedScalarEdits) {
    state.SkipWithError("the pipe edit did not take the indexed path");
  }
  state.counters["entities"] = double(entityCount(edited.network));
}
BENCHMARK(BM_EditOnePipeIndexed)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 32 junctions and the 32 pipes of a ring through them.
std::vector<hydraulic::HydraulicEntityChange> newRing(int round) {
  std::vector<hydraulic::HydraulicEntityChange> changes;
  QList<QUuid> nodes;
  for (int i = 0; i < 32; ++i) {
    model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("N%1-%2").arg(round).arg(i);
    junction.uuid = model::createUuidV7();
    nodes.append(junction.uuid);
    changes.push_back(put<9>(junction));
  }
  for (int i = 0; i < 32; ++i) {
    model::HydraulicLinkPipe pipe;
    pipe.id = QStringLiteral("NL%1-%2").arg(round).arg(i);
    pipe.uuid = model::createUuidV7();
    pipe.node_uuid_from = nodes[i];
    // The remainder closes the ring: pipe 0 joins nodes 0 and 1, and pipe 31 joins node 31 back to
    // node 0.
    pipe.node_uuid_to = nodes[(i + 1) % 32];
    pipe.length_calculated_m = 40;
    changes.push_back(put<12>(pipe));
  }
  return changes;
}

// Each batch creates a ring and deletes the one the previous batch created: 128 changes.
template <bool kIndexed>
void mixedBatches(benchmark::State& state) {
  EditedNetwork edited(int(state.range(0)));
  // Ring 0 is stored before the loop, so the first measured batch already has a ring to delete and
  // is as large as the later ones.
  std::vector<hydraulic::HydraulicEntityChange> previous = newRing(0);
  edited.head = hydraulic::editHydraulicNetwork(edited.repository, kProject, "main", edited.network.uuid,
                                                previous, edited.head, kCommit);
  hydraulic::HydraulicEditDiagnostics diagnostics;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<hydraulic::HydraulicEntityChange> batch = newRing(++round);
    // Copied before the deletions are added. If previous took the whole batch, the next round
    // would also try to delete the ring that this round removes.
    const std::vector<hydraulic::HydraulicEntityChange> created = batch;
    for (const auto& change : previous) {
      // A change without an entity is a deletion. The 64 of them join the 64 creations, so each
      // batch leaves the stored network at the same size.
      batch.push_back({change.uuid, std::nullopt});
    }
    previous = created;
    const std::string branch = "main";
    // Built for both variants while the clock is stopped, though just the whole-network call takes
    // it; the indexed call gets the same values as separate arguments.
    const hydraulic::IndexedEdit edit{edited.repository, kProject, branch,      edited.network.uuid, batch,
                                      edited.head,       kCommit,  &diagnostics};
    state.ResumeTiming();
    edited.head =
        kIndexed ? hydraulic::editHydraulicNetwork(edited.repository, kProject, branch, edited.network.uuid,
                                                   batch, edited.head, kCommit, &diagnostics)
                 : hydraulic::editWholeHydraulicNetwork(edit);
  }
  if (kIndexed && !diagnostics.indexedMembershipEdits) {
    state.SkipWithError("the batch did not take the indexed path");
  }
  state.counters["entities"] = double(entityCount(edited.network));
}

void BM_MixedBatchIndexed(benchmark::State& state) {
  mixedBatches<true>(state);
}
BENCHMARK(BM_MixedBatchIndexed)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MixedBatchWholeNetwork(benchmark::State& state) {
  mixedBatches<false>(state);
}
BENCHMARK(BM_MixedBatchWholeNetwork)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
