// The memory of an INP import through the runner, on generated files: Net1 whose pump curve holds
// a million points (25 MB), a grid of 90,000 junctions (17 MB), and Net1 with a million map labels,
// 300,000 simple controls, 100,000 rules or one pattern of three million factors on one line. Run one
// benchmark per process (--benchmark_filter): peak_MiB is the process's peak, resident_with_result_MiB what
// it holds just after an import, with the network, and resident_after_MiB once that is gone too.
#include <benchmark/benchmark.h>
#include <velto/simulation/epanet_runner.h>

#include "bench_networks.h"
#include "process_memory.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using velto::simulation::EpanetResultImport;
using velto::simulation::EpanetRunner;

// Net1 with its pump's one-point curve replaced by a falling head over `points` flows.
std::string writeLongCurve(const QString& folder, int points) {
  std::ifstream in(velto::bench::sharedNetworkPath("Net1.inp"));
  std::stringstream net1;
  net1 << in.rdbuf();
  std::string text = net1.str();
  const std::string point = " 1               \t1500        \t250         ";
  const std::size_t at = text.find(point);
  if (at == std::string::npos) {
    return {};
  }
  const std::string path = QDir(folder).filePath(QStringLiteral("long_curve.inp")).toStdString();
  std::ofstream out(path);
  out << text.substr(0, at);
  char line[64];
  const double fall = 150.0 / points;
  for (int i = 0; i < points; ++i) {
    std::snprintf(line, sizeof line, " 1   %.3f   %.4f\n", 0.003 * (i + 1), 300.0 - fall * i);
    out << line;
  }
  out << text.substr(at + point.size());
  return path;
}

// A square grid of junctions fed by one reservoir, every junction with a demand and coordinates,
// written in columns as editors write them.
std::string writeJunctionGrid(const QString& folder) {
  constexpr int kSide = 300;
  const std::string path = QDir(folder).filePath(QStringLiteral("grid.inp")).toStdString();
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    return {};
  }
  std::fprintf(out, "[TITLE]\nA grid of 90000 junctions\n\n[JUNCTIONS]\n");
  for (int i = 0; i < kSide * kSide; ++i) {
    std::fprintf(out, " J%-9d\t%-8d\t%-8.2f\t\t;\n", i, 100 + i % 7, 0.5 + (i % 3) * 0.25);
  }
  std::fprintf(out, "\n[RESERVOIRS]\n R1  200\n\n[PIPES]\n P0  R1  J0  100  300  100\n");
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      const int i = r * kSide + c;
      if (c + 1 < kSide) {
        std::fprintf(out, " H%-8d\tJ%-8d\tJ%-8d\t%-6d\t%-5d\t%-4d\t0\tOpen\t;\n", i, i, i + 1, 100, 150, 100);
      }
      if (r + 1 < kSide) {
        std::fprintf(out, " V%-8d\tJ%-8d\tJ%-8d\t%-6d\t%-5d\t%-4d\t0\tOpen\t;\n", i, i, i + kSide, 100, 150,
                     100);
      }
    }
  }
  std::fprintf(out, "\n[OPTIONS]\n UNITS LPS\n\n[COORDINATES]\n R1  -100  -100\n");
  for (int i = 0; i < kSide * kSide; ++i) {
    std::fprintf(out, " J%-9d\t%-12.2f\t%-12.2f\n", i, (i % kSide) * 100.0, (i / kSide) * 100.0);
  }
  std::fprintf(out, "\n[END]\n");
  std::fclose(out);
  return path;
}

// Net1 with `section` and the lines `line(i)` writes for i below `count` before its [END].
template <class Line>
std::string writeNet1With(const QString& folder, const char* name, const char* section, int count,
                          Line line) {
  std::ifstream in(velto::bench::sharedNetworkPath("Net1.inp"));
  std::stringstream net1;
  net1 << in.rdbuf();
  std::string text = net1.str();
  const std::size_t end = text.rfind("[END]");
  if (end == std::string::npos) {
    return {};
  }
  const std::string path = QDir(folder).filePath(QString::fromLatin1(name)).toStdString();
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    return {};
  }
  std::fwrite(text.data(), 1, end, out);
  std::fprintf(out, "\n%s\n", section);
  for (int i = 0; i < count; ++i) {
    line(out, i);
  }
  std::fprintf(out, "\n[END]\n");
  std::fclose(out);
  return path;
}

std::string writeLabels(const QString& folder) {
  return writeNet1With(folder, "labels.inp", "[LABELS]", 1'000'000, [](std::FILE* out, int i) {
    std::fprintf(out, " %-12.2f\t%-12.2f\t\"Label %d\"\n", (i % 1000) * 10.0, (i / 1000) * 10.0, i);
  });
}

std::string writeControls(const QString& folder) {
  return writeNet1With(folder, "controls.inp", "[CONTROLS]", 300'000, [](std::FILE* out, int i) {
    std::fprintf(out, " LINK 10 %s AT TIME %d\n", i % 2 == 0 ? "OPEN" : "CLOSED", i % 24);
  });
}

std::string writeRules(const QString& folder) {
  return writeNet1With(folder, "rules.inp", "[RULES]", 100'000, [](std::FILE* out, int i) {
    std::fprintf(out, "RULE R%d\nIF TANK 2 LEVEL ABOVE %d\nTHEN LINK 10 STATUS IS CLOSED\n\n", i,
                 100 + i % 50);
  });
}

// One pattern of three million factors, all on one line (24 MB).
std::string writeLongPattern(const QString& folder) {
  return writeNet1With(folder, "long_pattern.inp", "[PATTERNS]", 1, [](std::FILE* out, int) {
    std::fprintf(out, " long");
    for (int i = 0; i < 3'000'000; ++i) {
      std::fprintf(out, " %.4f", 0.5 + (i % 100) * 0.01);
    }
    std::fprintf(out, "\n");
  });
}

std::int64_t fileSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<std::int64_t>(in.tellg());
}

void importGenerated(benchmark::State& state, std::string (*write)(const QString&)) {
  QTemporaryDir folder;
  const std::string path = write(folder.path());
  if (path.empty()) {
    state.SkipWithError("could not generate the network");
    return;
  }
  const double before = velto::bench::residentMiB();
  const EpanetRunner runner;
  double holding = 0.0;
  for (auto _ : state) {
    const EpanetResultImport result = runner.importInp(QString::fromStdString(path));
    if (!result.status.success) {
      state.SkipWithError(qPrintable(result.status.message));
      break;
    }
    benchmark::DoNotOptimize(result.network.nodes_junctions.size());
    holding = velto::bench::residentMiB();
  }
  state.counters["file_MiB"] = static_cast<double>(fileSize(path)) / (1024.0 * 1024.0);
  state.counters["peak_MiB"] = velto::bench::peakResidentMiB();
  state.counters["resident_before_MiB"] = before;
  state.counters["resident_with_result_MiB"] = holding;
  state.counters["resident_after_MiB"] = velto::bench::residentMiB();
}

std::string writeMillionPointCurve(const QString& folder) {
  return writeLongCurve(folder, 1'000'000);
}

// Ten times as many (228 MB), near the window's limit for an INP file.
std::string writeTenMillionPointCurve(const QString& folder) {
  return writeLongCurve(folder, 10'000'000);
}

}  // namespace

BENCHMARK_CAPTURE(importGenerated, long_curve, &writeMillionPointCurve)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(importGenerated, long_curve_10m, &writeTenMillionPointCurve)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(importGenerated, junction_grid, &writeJunctionGrid)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(importGenerated, labels, &writeLabels)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(importGenerated, controls, &writeControls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(importGenerated, rules, &writeRules)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(importGenerated, long_pattern, &writeLongPattern)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
