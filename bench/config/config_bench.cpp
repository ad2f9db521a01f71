// Speed of the configuration store: validating payloads, and the store's
// operations on disk (each write is made durable) and in memory; and the window's save of a
// whole file (Export network…) over an earlier one.

#include <velto/config/checked_file_save.h>
#include <velto/config/json.h>
#include <velto/config/memory_backend.h>
#include <velto/config/object_store.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <string>

namespace {

using namespace velto::config;

// A JSON object of about the given size: records of a few members, padded.
std::string payloadOfSize(std::size_t bytes) {
  std::string payload = "{\"values\":[";
  while (payload.size() + 64 < bytes) {
    payload += "{\"name\":\"pipe\",\"length\":1.25e2,\"on\":true},";
  }
  payload += "null],\"pad\":\"";
  payload += std::string(bytes > payload.size() + 2 ? bytes - payload.size() - 2 : 0, 'x');
  payload += "\"}";
  return payload;
}

// A private scratch owner directory, removed afterwards.
class ScratchStore {
public:
  ScratchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velto-config-bench-XXXXXX").string();
    directory_ = ::mkdtemp(pattern.data());
    root_.emplace(
        ConfigRoot::fromNamespaceRoot(OwnerId::parse("bench").value(), directory_ / "velto").value());
  }
  ~ScratchStore() { std::filesystem::remove_all(directory_); }
  OwnerStore open() const { return OwnerStore::open(*root_, OpenOptions{}).value(); }

private:
  std::filesystem::path directory_;
  std::optional<ConfigRoot> root_;
};

void BM_ValidateJsonObject(benchmark::State& state) {
  const std::string payload = payloadOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(validateJsonObject(payload));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ValidateJsonObject)->Arg(1 << 10)->Arg(1 << 20)->Arg(8 << 20);

void BM_DiskCreate(benchmark::State& state) {
  const ScratchStore scratch;
  const OwnerStore store = scratch.open();
  const ObjectCollection objects = store.collection("objects").value();
  const std::string payload = payloadOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(objects.create(payload));
  }
}
BENCHMARK(BM_DiskCreate)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Export network… over the export before: an INP text of the given size saved over an earlier
// one (made durable, as every save is), the file of one name and of two (a second hard link).
void BM_SaveFileOverAnEarlierOne(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velto-save-bench-XXXXXX").string();
  const std::filesystem::path directory = ::mkdtemp(pattern.data());
  const QString target = QString::fromStdString((directory / "network.inp").string());
  const QByteArray bytes(static_cast<qsizetype>(state.range(0)), 'n');
  saveFileChecked(target, bytes);
  if (state.range(1) != 0)
    std::filesystem::create_hard_link(directory / "network.inp", directory / "second.inp");
  for (auto _ : state) {
    if (!saveFileChecked(target, bytes).saved)
      state.SkipWithError("the save failed");
  }
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_SaveFileOverAnEarlierOne)
    ->Args({100 << 10, 0})
    ->Args({100 << 10, 1})
    ->Args({4 << 20, 0})
    ->Unit(benchmark::kMillisecond);

void BM_DiskUpdateInSession(benchmark::State& state) {
  const ScratchStore scratch;
  const OwnerStore store = scratch.open();
  const ObjectCollection objects = store.collection("objects").value();
  const std::string payload = payloadOfSize(1 << 10);
  StoredObject current = objects.create(payload).value();
  auto session = store.lock();
  for (auto _ : state) {
    current = objects.update(session.value(), current.id, payload, current.revision).value();
  }
}
BENCHMARK(BM_DiskUpdateInSession)->Unit(benchmark::kMillisecond);

void BM_DiskReadAll(benchmark::State& state) {
  const ScratchStore scratch;
  const OwnerStore store = scratch.open();
  const ObjectCollection objects = store.collection("objects").value();
  const std::string payload = payloadOfSize(1 << 10);
  for (int i = 0; i < state.range(0); ++i) {
    (void)objects.create(payload);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(objects.readAll());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DiskReadAll)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_DiskLockUnlock(benchmark::State& state) {
  const ScratchStore scratch;
  const OwnerStore store = scratch.open();
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.lock());
  }
}
BENCHMARK(BM_DiskLockUnlock)->Unit(benchmark::kMicrosecond);

void BM_MemoryCreate(benchmark::State& state) {
  const MemoryStorage storage;
  const OwnerStore store = OwnerStore::openInMemory(storage, OpenOptions{}).value();
  const ObjectCollection objects = store.collection("objects").value();
  const std::string payload = payloadOfSize(1 << 10);
  for (auto _ : state) {
    benchmark::DoNotOptimize(objects.create(payload));
  }
}
BENCHMARK(BM_MemoryCreate)->Unit(benchmark::kMicrosecond);

}  // namespace
