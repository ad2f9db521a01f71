// The sparse solver on network-shaped matrices: analysis (ordering and symbolic factorisation,
// once per topology) and the numeric factorisation and solve of every hydraulic iteration.
#include <velto/epanet/sparse_solver.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using velto::epanet::sparse::AnalysisStatus;
using velto::epanet::sparse::FactorKernel;
using velto::epanet::sparse::LinkEnds;
using velto::epanet::sparse::SparseSolver;

struct Network {
  int nodes = 0;
  std::vector<LinkEnds> links;
};

std::uint64_t nextRandom(std::uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return state >> 33;
}

Network grid(int side) {
  Network net;
  net.nodes = side * side;
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      const int k = r * side + c;
      if (c + 1 < side) {
        net.links.push_back({k, k + 1});
      }
      if (r + 1 < side) {
        net.links.push_back({k, k + side});
      }
    }
  }
  return net;
}

// About 10^5 nodes on a jittered grid: a tenth of the grid links dropped, a diagonal in one
// cell out of five, so that degrees vary as in a street network.
Network planarIsh() {
  Network net = grid(317);
  std::uint64_t state = 42;
  std::vector<LinkEnds> kept;
  for (const LinkEnds& link : net.links) {
    if (nextRandom(state) % 10 != 0) {
      kept.push_back(link);
    }
  }
  for (int r = 0; r + 1 < 317; ++r) {
    for (int c = 0; c + 1 < 317; ++c) {
      if (nextRandom(state) % 5 == 0) {
        kept.push_back({r * 317 + c, (r + 1) * 317 + c + 1});
      }
    }
  }
  net.links = std::move(kept);
  return net;
}

struct Values {
  std::vector<double> diagonal;
  std::vector<double> offDiagonal;
  std::vector<double> rhs;
};

Values valuesFor(const Network& net) {
  Values v;
  v.diagonal.assign(static_cast<std::size_t>(net.nodes), 0.01);
  std::uint64_t state = 7;
  for (const LinkEnds& link : net.links) {
    const double w = 0.1 + static_cast<double>(nextRandom(state) % 1000) / 100.0;
    v.offDiagonal.push_back(-w);
    v.diagonal[static_cast<std::size_t>(link.first)] += w;
    v.diagonal[static_cast<std::size_t>(link.second)] += w;
  }
  v.rhs.assign(static_cast<std::size_t>(net.nodes), 1.0);
  return v;
}

void analyse(benchmark::State& state, const Network& net) {
  SparseSolver solver;
  for (auto _ : state) {
    benchmark::DoNotOptimize(solver.analyse(net.nodes, net.links));
  }
  state.counters["nodes"] = net.nodes;
  state.counters["fill"] = static_cast<double>(solver.factorNonZeros());
}

void factorAndSolve(benchmark::State& state, const Network& net,
                    FactorKernel kernel = FactorKernel::Automatic) {
  SparseSolver solver;
  solver.setKernel(kernel);
  if (solver.analyse(net.nodes, net.links) != AnalysisStatus::Analysed) {
    state.SkipWithError("analysis failed");
    return;
  }
  const Values values = valuesFor(net);
  std::vector<double> x = values.rhs;
  for (auto _ : state) {
    x = values.rhs;
    benchmark::DoNotOptimize(solver.factoriseAndSolve(values.diagonal, values.offDiagonal, x));
  }
  state.counters["nodes"] = net.nodes;
  state.counters["fill"] = static_cast<double>(solver.factorNonZeros());
}

// Junctions scattered over a square, each joined to its two to four nearest, in no order of their
// places: the factor of an irregularly looped town.
Network nearestNeighbourTown(int nodes) {
  Network net;
  net.nodes = nodes;
  std::uint64_t state = 11;
  std::vector<std::pair<double, double>> point(static_cast<std::size_t>(nodes));
  for (auto& p : point) {
    p.first = static_cast<double>(nextRandom(state) % 1000000);
    p.second = static_cast<double>(nextRandom(state) % 1000000);
  }
  std::vector<std::pair<double, int>> near;
  for (int v = 0; v < nodes; ++v) {
    near.clear();
    for (int w = 0; w < nodes; ++w) {
      const double dx = point[static_cast<std::size_t>(v)].first - point[static_cast<std::size_t>(w)].first;
      const double dy = point[static_cast<std::size_t>(v)].second - point[static_cast<std::size_t>(w)].second;
      if (w != v)
        near.emplace_back(dx * dx + dy * dy, w);
    }
    const auto joined = static_cast<std::ptrdiff_t>(2 + nextRandom(state) % 3);
    std::partial_sort(near.begin(), near.begin() + joined, near.end());
    for (auto k = near.begin(); k != near.begin() + joined; ++k)
      net.links.push_back({v, k->second});
  }
  return net;
}

// One factorisation and solve by each kernel (Rows, Columns, Supernodes: the same bits), on the
// 20,736-junction mesh and a 4,500-junction irregular town.
void BM_FactorSolveMesh144ByKernel(benchmark::State& state) {
  static const Network net = grid(144);
  factorAndSolve(state, net, static_cast<FactorKernel>(state.range(0)));
}
void BM_FactorSolveIrregular4500ByKernel(benchmark::State& state) {
  static const Network net = nearestNeighbourTown(4500);
  factorAndSolve(state, net, static_cast<FactorKernel>(state.range(0)));
}

// About a thousand junctions, the size of the networks most files hold, where the analysis is a
// larger part of a run than on big ones.
void BM_AnalyseGrid32(benchmark::State& state) {
  analyse(state, grid(32));
}
void BM_AnalyseGrid100(benchmark::State& state) {
  analyse(state, grid(100));
}
void BM_FactorSolveGrid100(benchmark::State& state) {
  factorAndSolve(state, grid(100));
}
void BM_AnalysePlanar100k(benchmark::State& state) {
  analyse(state, planarIsh());
}
void BM_FactorSolvePlanar100k(benchmark::State& state) {
  factorAndSolve(state, planarIsh());
}

BENCHMARK(BM_AnalyseGrid32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyseGrid100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactorSolveGrid100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysePlanar100k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FactorSolvePlanar100k)->Unit(benchmark::kMillisecond);

void everyKernel(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMicrosecond)->ArgName("kernel");
  for (const FactorKernel kernel : {FactorKernel::Rows, FactorKernel::Columns, FactorKernel::Supernodes})
    benchmark->Arg(static_cast<int>(kernel));
}
BENCHMARK(BM_FactorSolveMesh144ByKernel)->Apply(everyKernel);
BENCHMARK(BM_FactorSolveIrregular4500ByKernel)->Apply(everyKernel);

}  // namespace
