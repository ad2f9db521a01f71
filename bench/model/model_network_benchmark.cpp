// Encoding, decoding and validating a whole network of 10,000 junctions and 12,000 pipes with
// their libraries. Goals: at least 200 MB/s of image bytes each way; value and reference
// validation together under 20 ms.

#include "large_network.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_validation.h>
#include <velto/model/model_value_validation.h>

#include <benchmark/benchmark.h>

namespace {

using namespace velto::model;

// Built on the first call and kept until the program ends, so the benchmarks here share one
// constant network.
const NetworkHydraulic& network() {
  static const NetworkHydraulic value = velto::bench::largeNetwork();
  return value;
}

void BM_EncodeNetwork(benchmark::State& state) {
  // Declared outside the loop because the image dies with each iteration while the byte rate needs
  // its size afterwards. The network is constant, so the last size stands for all of them.
  qsizetype bytes = 0;
  for (auto _ : state) {
    const QByteArray image = ModelCodec<NetworkHydraulic>::encode(network());
    bytes = image.size();
    benchmark::DoNotOptimize(image.constData());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["image_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeNetwork)->Unit(benchmark::kMillisecond);

void BM_DecodeNetwork(benchmark::State& state) {
  // Encoded once before the loop, so only decoding is timed.
  const QByteArray image = ModelCodec<NetworkHydraulic>::encode(network());
  for (auto _ : state) {
    std::optional<NetworkHydraulic> decoded = ModelCodec<NetworkHydraulic>::decode(image);
    if (!decoded) {
      state.SkipWithError("the network image did not decode");
      return;
    }
    benchmark::DoNotOptimize(decoded->links_pipes.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * image.size());
}
BENCHMARK(BM_DecodeNetwork)->Unit(benchmark::kMillisecond);

void BM_ValidateNetwork(benchmark::State& state) {
  for (auto _ : state) {
    const ModelValidationReport report = validateHydraulicNetwork(network());
    // The generated network must pass without a single issue. A change to the builder that breaks
    // a reference or a range shows up here as an error carrying the report's summary.
    if (!report.issues.isEmpty()) {
      state.SkipWithError(report.summary().toStdString().c_str());
      return;
    }
  }
}
BENCHMARK(BM_ValidateNetwork)->Unit(benchmark::kMillisecond);

void BM_ValidateNetworkValuesOnly(benchmark::State& state) {
  for (auto _ : state) {
    // Only the value rules run, and the issue count is consumed rather than checked, so issues
    // would not stop this benchmark.
    benchmark::DoNotOptimize(validateHydraulicValues(network()).issues.size());
  }
}
BENCHMARK(BM_ValidateNetworkValuesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
