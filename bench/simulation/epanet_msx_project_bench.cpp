// The multi-species run driver against the engine calls it makes: Net3 with the arsenic model over
// a week (Net3 set to 168 h, about 1,680 steps of 360 s) through EpanetMsxProject::run (writer,
// files, index look-ups and timeline included) and the same engine calls alone over the same
// files (open, every step, every MSXgetqual the driver makes, close); the week's timeline memory;
// and the writer on a model of 20 species with 10,000 node initial qualities and 10,000 pipe
// overrides.
#include <benchmark/benchmark.h>

#include <velto/simulation/epanet_runner.h>
#include <velto_epanet.h>
#include <velto_epanet_legacy.h>
#include <velto_epanetmsx.h>

#include "epanet_msx_exporter.h"
#include "epanet_msx_project.h"
#include "process_memory.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace velto::model;
using namespace velto::simulation;

std::string benchMsxNetworkPath(const char* name) {
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  const std::filesystem::path dir =
      shared != nullptr ? std::filesystem::path(shared) / "networks"
                        : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared" / "networks";
  return (dir / name).string();
}

QUuid benchMsxUuid(const std::string& name) {
  return QUuid::createUuidV5(QUuid(), QByteArray::fromStdString("bench-" + name));
}

// The shared arsenic model as a model (the driver tests' mirror).
NetworkMultiSpecies benchArsenicModel(const NetworkHydraulic& network) {
  NetworkMultiSpecies m;
  m.options.area_units = MultiSpeciesAreaUnits::M2;
  m.options.rate_units = MultiSpeciesRateUnits::HR;
  m.options.solver = MultiSpeciesSolver::RK5;
  m.options.coupling = MultiSpeciesCoupling::NONE;
  m.options.timestep_s = 360;
  m.options.default_relative_tolerance = 0.001;
  const std::pair<const char*, MultiSpeciesUnits> species[] = {{"AS3", MultiSpeciesUnits::UG},
                                                               {"AS5", MultiSpeciesUnits::UG},
                                                               {"AStot", MultiSpeciesUnits::UG},
                                                               {"AS5s", MultiSpeciesUnits::UG},
                                                               {"NH2CL", MultiSpeciesUnits::MG}};
  for (const auto& [id, units] : species) {
    MultiSpeciesSpecies s;
    s.id = QString::fromLatin1(id);
    s.uuid = benchMsxUuid(id);
    s.units = units;
    s.type = s.id == QLatin1String("AS5s") ? MultiSpeciesSpeciesType::WALL : MultiSpeciesSpeciesType::BULK;
    s.absolute_tolerance = units == MultiSpeciesUnits::UG ? 1e-07 : 1e-04;
    m.species.append(s);
  }
  const std::pair<const char*, double> constants[] = {
      {"Ka", 10.0}, {"Kb", 0.1}, {"K1", 5.0}, {"K2", 1.0}, {"Smax", 50}};
  for (const auto& [id, value] : constants) {
    m.constants.append({QString::fromLatin1(id), benchMsxUuid(id), value});
  }
  m.terms = {{QStringLiteral("Ks"), benchMsxUuid("Ks"), QStringLiteral("K1/K2")}};
  int n = 0;
  auto reaction = [&](MultiSpeciesReactionLocation where, MultiSpeciesReactionType type, const char* id,
                      const char* expression) {
    m.reactions.append({benchMsxUuid("r" + std::to_string(++n)), benchMsxUuid(id), where, type,
                        QString::fromLatin1(expression)});
  };
  using L = MultiSpeciesReactionLocation;
  using T = MultiSpeciesReactionType;
  reaction(L::Pipe, T::RATE, "AS3", "-Ka*AS3*NH2CL");
  reaction(L::Pipe, T::RATE, "AS5", "Ka*AS3*NH2CL - Av*(K1*(Smax-AS5s)*AS5 - K2*AS5s)");
  reaction(L::Pipe, T::RATE, "NH2CL", "-Kb*NH2CL");
  reaction(L::Pipe, T::EQUIL, "AS5s", "Ks*Smax*AS5/(1+Ks*AS5) - AS5s");
  reaction(L::Pipe, T::FORMULA, "AStot", "AS3 + AS5");
  reaction(L::Tank, T::RATE, "AS3", "-Ka*AS3*NH2CL");
  reaction(L::Tank, T::RATE, "AS5", "Ka*AS3*NH2CL");
  reaction(L::Tank, T::RATE, "NH2CL", "-Kb*NH2CL");
  reaction(L::Tank, T::FORMULA, "AStot", "AS3 + AS5");
  QUuid river;
  QUuid lake;
  for (const HydraulicNodeReservoir& r : network.nodes_reservoirs) {
    river = r.id == QLatin1String("River") ? r.uuid : river;
    lake = r.id == QLatin1String("Lake") ? r.uuid : lake;
  }
  m.initial_quality_nodes = {{river, benchMsxUuid("AS3"), 0.01},
                             {river, benchMsxUuid("NH2CL"), 2.5},
                             {lake, benchMsxUuid("NH2CL"), 2.5}};
  return m;
}

// Net3 over a week as a network, its INP text, the model's text and our toolkit's hydraulics.
struct BenchMsxWeek {
  QTemporaryDir dir;
  NetworkHydraulic network;
  QString inpText;
  std::string inp, msx, hyd;
  bool ok = false;
};

const BenchMsxWeek& benchMsxWeek() {
  static BenchMsxWeek* week = [] {
    auto* w = new BenchMsxWeek;
    std::ifstream in(benchMsxNetworkPath("Net3.inp"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t times = text.find("[TIMES]");
    if (times == std::string::npos) {
      return w;
    }
    const std::size_t own = text.find("Duration", times);
    if (own != std::string::npos) {
      text.erase(own, text.find('\n', own) - own);
    }
    text.insert(times + 7, "\n Duration 168:00\n");
    w->inp = w->dir.filePath(QStringLiteral("net3-week.inp")).toStdString();
    w->msx = w->dir.filePath(QStringLiteral("net3-week.msx")).toStdString();
    w->hyd = w->dir.filePath(QStringLiteral("net3-week.hyd")).toStdString();
    std::ofstream(w->inp, std::ios::binary) << text;
    w->inpText = QString::fromStdString(text);
    const EpanetResultImport imported = EpanetRunner().importInp(QString::fromStdString(w->inp));
    if (!imported.status.success) {
      return w;
    }
    w->network = imported.network;
    w->network.multi_species = benchArsenicModel(w->network);
    QString msx;
    if (!retrieveEpanetMsxText(w->network, MultiSpeciesRunOptions{}, msx).success) {
      return w;
    }
    std::ofstream(w->msx, std::ios::binary) << msx.toStdString();
    EN_Project ph = nullptr;
    EN_createproject(&ph);
    int code = EN_open(ph, w->inp.c_str(), "", "");
    code = code <= 100 ? EN_solveH(ph) : code;
    code = code <= 100 ? EN_savehydfile(ph, w->hyd.c_str()) : code;
    EN_deleteproject(ph);
    w->ok = code <= 100;
    return w;
  }();
  return *week;
}

void DriverNet3ArsenicWeek(benchmark::State& state) {
  const BenchMsxWeek& week = benchMsxWeek();
  if (!week.ok) {
    state.SkipWithError("Net3.inp not found or its hydraulics failed");
    return;
  }
  qsizetype steps = 0;
  for (auto _ : state) {
    MultiSpeciesSimulationResultTimeline timeline;
    bool cancelled = false;
    const HydraulicSimulationStatus status =
        EpanetMsxProject().run(week.network, MultiSpeciesRunOptions{}, week.inpText,
                               QString::fromStdString(week.hyd), timeline, {}, cancelled);
    if (!status.success) {
      state.SkipWithError(status.message.toStdString().c_str());
      return;
    }
    steps = timeline.results.size();
    benchmark::DoNotOptimize(timeline);
  }
  state.counters["steps"] = static_cast<double>(steps);
}

// What the driver asks of the engine, without anything of its own.
void EngineCallsNet3ArsenicWeek(benchmark::State& state) {
  const BenchMsxWeek& week = benchMsxWeek();
  if (!week.ok) {
    state.SkipWithError("Net3.inp not found or its hydraulics failed");
    return;
  }
  const std::string rpt = week.dir.filePath(QStringLiteral("engine.rpt")).toStdString();
  long steps = 0;
  for (auto _ : state) {
    if (MSXENopen(week.inp.c_str(), rpt.c_str(), "") != 0 || MSXopen(week.msx.c_str()) != 0 ||
        MSXusehydfile(week.hyd.c_str()) != 0) {
      state.SkipWithError("the engine did not open the week");
      MSXENclose();
      return;
    }
    int nodes = 0;
    int links = 0;
    int species = 0;
    ENgetcount(0, &nodes);
    ENgetcount(2, &links);
    MSXgetcount(MSX_SPECIES, &species);
    MSXinit(1);
    double t = 0.0;
    double left = 1.0;
    steps = 0;
    while (left > 0.0 && MSXstep(&t, &left) == 0) {
      ++steps;
      double v = 0.0;
      for (int n = 1; n <= nodes; ++n) {
        for (int s = 1; s <= species; ++s) {
          if (s != 4) {  // the wall species is read on pipes only
            MSXgetqual(MSX_NODE, n, s, &v);
          }
        }
      }
      for (int k = 1; k <= links; ++k) {
        for (int s = 1; s <= species; ++s) {
          MSXgetqual(MSX_LINK, k, s, &v);
        }
      }
      benchmark::DoNotOptimize(v);
    }
    MSXclose();
    MSXENclose();
  }
  state.counters["steps"] = static_cast<double>(steps);
}

// The week's timeline: its values and the bytes its records hold (counted from their sizes and
// capacities), and the peak resident growth of making it.
void TimelineMemoryNet3ArsenicWeek(benchmark::State& state) {
  const BenchMsxWeek& week = benchMsxWeek();
  if (!week.ok) {
    state.SkipWithError("Net3.inp not found or its hydraulics failed");
    return;
  }
  const double before = velto::bench::peakResidentMiB();
  double bytes = 0.0;
  double values = 0.0;
  qsizetype steps = 0;
  for (auto _ : state) {
    MultiSpeciesSimulationResultTimeline timeline;
    bool cancelled = false;
    EpanetMsxProject().run(week.network, MultiSpeciesRunOptions{}, week.inpText,
                           QString::fromStdString(week.hyd), timeline, {}, cancelled);
    bytes = static_cast<double>(timeline.results.capacity() * sizeof(MultiSpeciesSimulationResult));
    values = 0.0;
    for (const MultiSpeciesSimulationResult& r : timeline.results) {
      for (const auto* list : {&r.junctions, &r.reservoirs, &r.tanks, &r.pipes, &r.pumps, &r.valves}) {
        bytes += static_cast<double>(list->capacity() * sizeof(MultiSpeciesSimulationResultEntry));
        for (const MultiSpeciesSimulationResultEntry& e : *list) {
          bytes += static_cast<double>(e.values.capacity() * sizeof(MultiSpeciesResultValue));
          values += static_cast<double>(e.values.size());
        }
      }
    }
    steps = timeline.results.size();
  }
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["values_per_step"] = steps > 0 ? values / static_cast<double>(steps) : 0.0;
  state.counters["timeline_MiB"] = bytes / (1024.0 * 1024.0);
  state.counters["peak_growth_MiB"] = velto::bench::peakResidentMiB() - before;
}

// 20 species, 10,000 junctions and pipes, an initial quality per junction and an override per pipe.
void WriterTwentySpeciesTenThousandEntries(benchmark::State& state) {
  NetworkHydraulic network;
  network.name = QStringLiteral("grid");
  network.uuid = benchMsxUuid("grid");
  for (int i = 0; i < 10000; ++i) {
    HydraulicNodeJunction j;
    j.id = QStringLiteral("J%1").arg(i);
    j.uuid = QUuid::createUuid();
    network.nodes_junctions.append(j);
    HydraulicLinkPipe p;
    p.id = QStringLiteral("P%1").arg(i);
    p.uuid = QUuid::createUuid();
    network.links_pipes.append(p);
  }
  NetworkMultiSpecies& m = network.multi_species;
  for (int s = 0; s < 20; ++s) {
    MultiSpeciesSpecies species;
    species.id = QStringLiteral("S%1").arg(s);
    species.uuid = QUuid::createUuid();
    species.units = static_cast<MultiSpeciesUnits>(s % 4);
    m.species.append(species);
    m.reactions.append({QUuid::createUuid(), species.uuid, MultiSpeciesReactionLocation::Pipe,
                        MultiSpeciesReactionType::RATE, QStringLiteral("-k*%1").arg(species.id)});
  }
  m.parameters = {{QStringLiteral("k"), QUuid::createUuid(), 0.1}};
  for (int i = 0; i < 10000; ++i) {
    m.initial_quality_nodes.append({network.nodes_junctions[i].uuid, m.species[i % 20].uuid, 0.001 * i});
    m.parameter_overrides_pipes.append({network.links_pipes[i].uuid, m.parameters[0].uuid, 0.5 + 1e-4 * i});
  }
  qsizetype length = 0;
  for (auto _ : state) {
    QString text;
    if (!retrieveEpanetMsxText(network, MultiSpeciesRunOptions{}, text).success) {
      state.SkipWithError("the model was refused");
      return;
    }
    length = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["characters"] = static_cast<double>(length);
}

}  // namespace

BENCHMARK(DriverNet3ArsenicWeek)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EngineCallsNet3ArsenicWeek)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TimelineMemoryNet3ArsenicWeek)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(WriterTwentySpeciesTenThousandEntries)->Unit(benchmark::kMillisecond);
