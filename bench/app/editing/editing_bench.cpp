// The personal draft editing library's speed: a durable 2 KiB append (median and p99 with its
// flushes, on the disk of the system's temporary folder), opening a queue of 10,000 entries,
// staging a one-field edit on a 10,000-junction network, applying a 1,000-entity History delta
// to that network, the window's proof that its model is the staged network, and the fingerprint a
// History step proves its destination by, beside the hash alone.

#include <velto/app/editing/hydraulic_draft_event_adapter.h>
#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/editing/personal_draft_edit_stage.h>
#include <velto/app/editing/personal_edit_queue.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/sha256.h>
#include <velto/model/uuid.h>

#include "history_delta_writer.h"
#include "large_network.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace velto::model;
using velto::app::HydraulicDraftEventAdapter;
using velto::app::HydraulicDraftMembershipEdit;
using velto::app::HydraulicHistoryDelta;
using velto::app::PersonalDraftEditStage;
using velto::app::PersonalEditQueue;
using velto::app::PersonalWorkingCopyChange;

// A frame creating one junction whose description brings the frame to about `bytes`.
QByteArray creationFrame(int bytes) {
  HydraulicNodeJunction junction;
  junction.id = QStringLiteral("B");
  junction.uuid = createUuidV7();
  junction.metadata.description = QString(bytes / 2 - 120, QLatin1Char('d'));
  ModelEditTransaction transaction{createUuidV7(), QStringLiteral("hydraulic.junction.create"), {}, {}};
  transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), std::nullopt,
                            ModelCodec<HydraulicNodeJunction>::encode(junction)});
  return ModelEditTransactionCodec::encode(transaction);
}

// A frame changing one junction's elevation to `elevation`.
QByteArray elevationFrame(const HydraulicNodeJunction& junction, double elevation) {
  HydraulicNodeJunction changed = junction;
  changed.elevation_m = elevation;
  ModelEditTransaction transaction{createUuidV7(), QStringLiteral("hydraulic.junction.elevation"), {}, {}};
  transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"),
                            ModelCodec<HydraulicNodeJunction>::encode(junction),
                            ModelCodec<HydraulicNodeJunction>::encode(changed)});
  return ModelEditTransactionCodec::encode(transaction);
}

void QueueAppend2KiB(benchmark::State& state) {
  QTemporaryDir root;
  PersonalEditQueue queue;
  if (!queue.open(root.path(), createUuidV7(), createUuidV7())) {
    state.SkipWithError("cannot open the queue");
    return;
  }
  std::vector<QByteArray> frames;
  for (int i = 0; i < 4000; ++i) {
    frames.push_back(creationFrame(2048));
  }
  std::vector<double> micros;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool appended = queue.append(frames.at(next++ % frames.size()));
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (!appended) {
      state.SkipWithError("append failed");
      return;
    }
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros.at(micros.size() / 2);
  state.counters["p99_us"] = micros.at(std::min(micros.size() - 1, micros.size() * 99 / 100));
  state.counters["frame_bytes"] = double(frames.front().size());
}
BENCHMARK(QueueAppend2KiB)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void QueueOpen10000Entries(benchmark::State& state) {
  QTemporaryDir root;
  const QUuid repository = createUuidV7();
  const QUuid draft = createUuidV7();
  const QString directory =
      root.filePath(repository.toString(QUuid::WithoutBraces) + "/" + draft.toString(QUuid::WithoutBraces));
  QDir().mkpath(directory);
  // The files as the queue writes them, without a flush each: only the open is measured.
  for (quint64 sequence = 1; sequence <= 10'000; ++sequence) {
    const QByteArray frame = creationFrame(1024);
    const QUuid transaction = ModelEditTransactionCodec::decode(frame)->transactionUuid;
    QByteArray image(PersonalEditQueue::kQueueMagic, 8);
    char number[8];
    qToBigEndian<quint64>(sequence, number);
    image.append(number, 8);
    qToBigEndian<quint32>(quint32(frame.size()), number);
    image.append(number, 4).append(sha256(frame)).append(frame);
    QFile file(directory + "/" + PersonalEditQueue::fileName(sequence, transaction));
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) {
      state.SkipWithError("cannot write the queue files");
      return;
    }
  }
  for (auto _ : state) {
    PersonalEditQueue queue;
    if (!queue.open(root.path(), repository, draft) || queue.pending().size() != 10'000) {
      state.SkipWithError("open failed");
      return;
    }
  }
}
BENCHMARK(QueueOpen10000Entries)->Unit(benchmark::kMillisecond);

// What staging does without the disk write: a copy of the visible network and the frame applied to
// it, the result validated whole (argument 0) or, on a network known to be valid, by what the frame
// touches (1), as the stage does.
void StageOneFieldEdit10000Junctions(benchmark::State& state) {
  const NetworkHydraulic network = velto::bench::largeNetwork();
  const QByteArray frame = elevationFrame(network.nodes_junctions.at(5000), 123.0);
  const bool touched = state.range(0) == 1;
  for (auto _ : state) {
    NetworkHydraulic staged = network;
    QList<PersonalWorkingCopyChange> changes;
    QList<HydraulicDraftMembershipEdit> membership;
    QString error;
    const bool prepared =
        touched
            ? HydraulicDraftEventAdapter::prepareOnValidNetwork(frame, staged, changes, membership, &error)
            : HydraulicDraftEventAdapter::prepareWithMembership(frame, staged, changes, membership, &error);
    if (!prepared) {
      state.SkipWithError(qPrintable(error));
      return;
    }
    benchmark::DoNotOptimize(staged);
  }
}
BENCHMARK(StageOneFieldEdit10000Junctions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The window's proof that its model is the staged network, on the large network: both encoded
// whole and compared (argument 0, as the window did), the model just taken from the session (1)
// and the model after a one-field edit the stage made too (2), compared without whole encodes.
void ProveModelIsStaged10000Junctions(benchmark::State& state) {
  const NetworkHydraulic base = velto::bench::largeNetwork();
  NetworkHydraulic staged = base;
  NetworkHydraulic live = base;
  if (state.range(0) == 2) {
    // The model and the stage each apply the edit to junctions of their own.
    staged.nodes_junctions[5000].elevation_m += 1.0;
    live.nodes_junctions[5000].elevation_m += 1.0;
  }
  for (auto _ : state) {
    const bool same = state.range(0) == 0 ? ModelCodec<NetworkHydraulic>::encode(live) ==
                                                ModelCodec<NetworkHydraulic>::encode(staged)
                                          : HydraulicHistoryDelta::sameImage(live, staged);
    if (!same) {
      state.SkipWithError("the networks differ");
      return;
    }
  }
}
BENCHMARK(ProveModelIsStaged10000Junctions)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The fingerprint a History step proves its destination by, on the 10,000 junctions without
// links the session benchmark edits: the whole image encoded and hashed (argument 0), and the
// hash of the encoded image alone (1), the floor of any fingerprint of the whole image.
void FingerprintOf10000Junctions(benchmark::State& state) {
  NetworkHydraulic network = velto::bench::largeNetwork();
  network.links_pipes.clear();
  network.links_pumps.clear();
  network.links_valves.clear();
  const QByteArray image = ModelCodec<NetworkHydraulic>::encode(network);
  state.counters["image_mib"] = double(image.size()) / 1048576.0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      benchmark::DoNotOptimize(HydraulicHistoryDelta::digest(network));
    } else {
      benchmark::DoNotOptimize(sha256(image));
    }
  }
}
BENCHMARK(FingerprintOf10000Junctions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole staged append with its durable write.
void StageAppendWithDiskWrite10000Junctions(benchmark::State& state) {
  QTemporaryDir root;
  PersonalDraftEditStage stage;
  NetworkHydraulic network = velto::bench::largeNetwork();
  network.uuid = createUuidV7();
  if (!stage.open(root.path(), createUuidV7(), createUuidV7(), network, {})) {
    state.SkipWithError("cannot open the stage");
    return;
  }
  double elevation = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const QByteArray frame =
        elevationFrame(stage.visibleNetwork().nodes_junctions.at(5000), elevation += 1.0);
    state.ResumeTiming();
    QString error;
    if (!stage.append(frame, &error)) {
      state.SkipWithError(qPrintable(error));
      return;
    }
  }
}
BENCHMARK(StageAppendWithDiskWrite10000Junctions)->Unit(benchmark::kMillisecond)->Iterations(200);

// 600 changed, 200 removed and 200 added junctions, and the moves their places need.
void ApplyDelta1000Entities(benchmark::State& state) {
  NetworkHydraulic from = velto::bench::largeNetwork();
  from.nodes_junctions.resize(9'800);  // the 200 added below come from the same numbering
  NetworkHydraulic to = from;
  for (int i = 0; i < 600; ++i) {
    to.nodes_junctions[i * 10].elevation_m += 1.0;
  }
  for (int i = 0; i < 200; ++i) {
    to.nodes_junctions.removeAt(i * 40 + 5);
  }
  const NetworkHydraulic full = velto::bench::largeNetwork();
  for (int i = 0; i < 200; ++i) {
    to.nodes_junctions.insert(i * 30, full.nodes_junctions.at(9'800 + i));
  }
  const QJsonObject delta = velto::test::writeHistoryDelta(from, to);
  state.counters["edits"] = double(delta.value("edits").toArray().size());
  state.counters["moves"] = double(delta.value("moves").toArray().size());
  for (auto _ : state) {
    NetworkHydraulic output;
    QString error;
    if (!HydraulicHistoryDelta::apply(delta, from, output, &error)) {
      state.SkipWithError(qPrintable(error));
      return;
    }
    benchmark::DoNotOptimize(output);
  }
}
BENCHMARK(ApplyDelta1000Entities)->Unit(benchmark::kMillisecond);

}  // namespace
