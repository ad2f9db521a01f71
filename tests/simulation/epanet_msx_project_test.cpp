// The multi-species run driver with the real engine: Net3 with the arsenic model, its values
// against the engine's own run of the same files, the output selection, and the run engine's
// stage against the reference.

#include "epanet_msx_project.h"
#include "epanet_msx_exporter.h"

#include <velto/simulation/epanet_runner.h>

#include <velto_epanet_legacy.h>
#include <velto_epanetmsx.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "msx_run_util.h"
#include "reference_engine.h"
#include "test_paths.h"

namespace velto::simulation {
namespace {

using namespace velto::model;

// Drives the multi-species engine on Net3 and a second network and compares whole timelines value
// by value. An arsenic model built in code is attached to an imported network, and the driver
// receives it with the input text and a hydraulics file saved beforehand. Driver results are in
// model units, so they are multiplied by the species' scale before being set against the engine's
// or the reference's rows, which are found by index or id. Model uuids are hashed from names, so a
// test can name a species without searching the model. Engine state belongs to the process, which
// is why some tests check what one run leaves for the next.
QUuid arsenicUuid(const char* name) {
  return QUuid::createUuidV5(QUuid(), QByteArray("arsenic-") + name);
}

// The shared Net3_arsenic.msx as a model: amounts in mg (UG species hold a thousandth of the
// file's figures), tolerances that scale to the file's ATOL of 0.0001.
NetworkMultiSpecies arsenicModel() {
  // The order in which species are appended is part of the contract: the tests refer to them by
  // position, 0 for AS3 up to 4 for NH2CL, and the same positions index the engine's value rows
  // and mass-balance ratios.
  NetworkMultiSpecies m;
  m.options.area_units = MultiSpeciesAreaUnits::M2;
  m.options.rate_units = MultiSpeciesRateUnits::HR;
  m.options.solver = MultiSpeciesSolver::RK5;
  m.options.coupling = MultiSpeciesCoupling::NONE;
  m.options.timestep_s = 360;
  m.options.default_relative_tolerance = 0.001;
  auto species = [&](const char* id, MultiSpeciesSpeciesType type, MultiSpeciesUnits units) {
    MultiSpeciesSpecies s;
    s.id = QString::fromLatin1(id);
    s.uuid = arsenicUuid(id);
    s.type = type;
    s.units = units;
    // The tolerance is in the model's mg, so a UG species needs a thousandth of the file's figure:
    // 0.0001 µg is 1e-07 mg. MG species keep 0.0001 unchanged.
    s.absolute_tolerance = units == MultiSpeciesUnits::UG ? 1e-07 : 1e-04;
    m.species.append(s);
  };
  species("AS3", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::UG);
  species("AS5", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::UG);
  species("AStot", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::UG);
  species("AS5s", MultiSpeciesSpeciesType::WALL, MultiSpeciesUnits::UG);
  species("NH2CL", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::MG);
  const std::pair<const char*, double> constants[] = {
      {"Ka", 10.0}, {"Kb", 0.1}, {"K1", 5.0}, {"K2", 1.0}, {"Smax", 50}};
  for (const auto& [id, value] : constants) {
    m.constants.append({QString::fromLatin1(id), arsenicUuid(id), value});
  }
  // With the constants above Ks is 5/1 = 5. It is a term, so the engine evaluates it from K1 and
  // K2 and the two cannot drift apart from it.
  m.terms = {{QStringLiteral("Ks"), arsenicUuid("Ks"), QStringLiteral("K1/K2")}};
  int n = 0;
  auto reaction = [&](MultiSpeciesReactionLocation where, MultiSpeciesReactionType type, const char* species,
                      const char* expression) {
    // The running number keeps the reaction uuids apart although several reactions share a
    // species, and because it starts from 1 on each call, two calls of this function give
    // identical uuids.
    m.reactions.append({arsenicUuid(("reaction" + std::to_string(++n)).c_str()), arsenicUuid(species), where,
                        type, QString::fromLatin1(expression)});
  };
  using L = MultiSpeciesReactionLocation;
  using T = MultiSpeciesReactionType;
  reaction(L::Pipe, T::RATE, "AS3", "-Ka*AS3*NH2CL");
  reaction(L::Pipe, T::RATE, "AS5", "Ka*AS3*NH2CL - Av*(K1*(Smax-AS5s)*AS5 - K2*AS5s)");
  reaction(L::Pipe, T::RATE, "NH2CL", "-Kb*NH2CL");
  // The engine solves an EQUIL expression for zero, so the wall amount follows the dissolved one.
  // At AS5 = 1 it is 5*50*1/(1+5*1), about 41.7, which is also the point where the Av term in the
  // AS5 rate above cancels out: 5*(50-41.7)*1 equals 1*41.7.
  reaction(L::Pipe, T::EQUIL, "AS5s", "Ks*Smax*AS5/(1+Ks*AS5) - AS5s");
  reaction(L::Pipe, T::FORMULA, "AStot", "AS3 + AS5");
  // Tanks have no pipe wall, so their AS5 rate drops the Av exchange term and AS5s gets no tank
  // reaction.
  reaction(L::Tank, T::RATE, "AS3", "-Ka*AS3*NH2CL");
  reaction(L::Tank, T::RATE, "AS5", "Ka*AS3*NH2CL");
  reaction(L::Tank, T::RATE, "NH2CL", "-Kb*NH2CL");
  reaction(L::Tank, T::FORMULA, "AStot", "AS3 + AS5");
  return m;
}

// Looks through reservoirs first and then junctions, comparing ids exactly; tanks are not
// searched. An id that is not found gives a null uuid without a test failure, so a misspelt id
// shows up later, in the run.
QUuid nodeUuid(const NetworkHydraulic& network, const char* id) {
  for (const auto& r : network.nodes_reservoirs) {
    if (r.id == QLatin1String(id)) {
      return r.uuid;
    }
  }
  for (const auto& j : network.nodes_junctions) {
    if (j.id == QLatin1String(id)) {
      return j.uuid;
    }
  }
  return {};
}

// Net3 with the arsenic model; empty (with a failure) when it cannot be imported.
NetworkHydraulic net3WithArsenic() {
  const EpanetResultImport imported =
      EpanetRunner().importInp(QString::fromStdString(velto::test::sharedNetwork("Net3.inp").string()));
  // An ASSERT would not compile in a function that returns a value, so a failed import is recorded
  // here and the caller carries on with whatever network came back.
  EXPECT_TRUE(imported.status.success) << imported.status.message.toStdString();
  NetworkHydraulic network = imported.network;
  network.multi_species = arsenicModel();
  // Must come after the model is assigned, since that assignment replaces the whole multi-species
  // part, initial qualities included. Amounts are in mg: 0.01 for AS3 stands for 10 µg in the
  // engine's units.
  network.multi_species.initial_quality_nodes = {{nodeUuid(network, "River"), arsenicUuid("AS3"), 0.01},
                                                 {nodeUuid(network, "River"), arsenicUuid("NH2CL"), 2.5},
                                                 {nodeUuid(network, "Lake"), arsenicUuid("NH2CL"), 2.5}};
  return network;
}

// A file that cannot be opened gives a null string and no test failure of its own; the run that is
// handed the empty text has to report it.
QString readWholeFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The tolerance is relative above 1 and absolute below it, so values near zero don't demand
// impossible precision: with 1e-9, a value of 50 may differ by 5e-8 and one of 0.01 by 1e-9. A NaN
// on either side makes the comparison false and so counts as a difference.
bool nearRelative(double a, double b, double relative) {
  return std::abs(a - b) <= relative * std::max(1.0, std::abs(b));
}

// EPANET indices of the network's node and link ids in `inp`.
std::map<QString, int> epanetIndices(const std::string& inp, bool nodes) {
  std::map<QString, int> indices;
  EXPECT_EQ(ENopen(inp.c_str(), "", ""), 0);
  int count = 0;
  // In the toolkit's count codes 0 asks for nodes and 2 for links. Count starts at 0, so a failed
  // open leads to an empty map rather than a loop over garbage.
  ENgetcount(nodes ? 0 : 2, &count);
  for (int i = 1; i <= count; ++i) {
    char id[64] = {};
    nodes ? ENgetnodeid(i, id) : ENgetlinkid(i, id);
    indices[QString::fromUtf8(id)] = i;
  }
  // The legacy calls work on a single project per process, so it has to be closed here before
  // another run opens its own.
  ENclose();
  return indices;
}

// The values of every entry of one step times the species' divisors, against the engine's own
// values at the entity's index; wall species only on pipes.
void expectStepMatches(const MultiSpeciesSimulationResult& result, const velto::test::MsxStepValues& own,
                       const std::map<QString, int>& nodeIndex, const std::map<QString, int>& linkIndex,
                       const NetworkMultiSpecies& model, const QList<int>& reported) {
  std::map<QUuid, double> divisor;
  std::map<QUuid, int> msxIndex;
  for (int i = 0; i < model.species.size(); ++i) {
    divisor[model.species[i].uuid] = epanetMsxConcentrationScale(model.species[i], model.options.area_units);
    msxIndex[model.species[i].uuid] = i;
  }
  int mismatches = 0;
  // ASSERT inside this lambda leaves the lambda alone, and the remaining entity kinds are still
  // checked. Whoever calls the enclosing function must test HasFatalFailure to stop.
  auto check = [&](const QList<MultiSpeciesSimulationResultEntry>& entries,
                   const std::map<QString, int>& indices, const std::vector<std::vector<double>>& values,
                   bool pipes) {
    for (const MultiSpeciesSimulationResultEntry& entry : entries) {
      // Builds the species list an entry should carry, in model order. For a selection of 3 and 4,
      // a pipe should have AS5s and NH2CL, while a junction or pump should have just NH2CL, as
      // AS5s is a wall species.
      QList<int> expected;
      for (int s : reported) {
        if (pipes || model.species[s].type == MultiSpeciesSpeciesType::BULK) {
          expected.append(s);
        }
      }
      ASSERT_EQ(entry.values.size(), expected.size()) << entry.id.toStdString();
      // Engine indices start at 1 and the rows at 0. Both lookups use at(), so an id or index that
      // doesn't exist throws instead of reading another entity's row.
      const auto& row = values.at(static_cast<std::size_t>(indices.at(entry.id) - 1));
      for (int k = 0; k < expected.size(); ++k) {
        const MultiSpeciesResultValue& v = entry.values[k];
        EXPECT_EQ(v.species_uuid, model.species[expected[k]].uuid);
        const double own = row[static_cast<std::size_t>(msxIndex[v.species_uuid])];
        // The counter is raised only on a mismatch and is shared by all the entity kinds, so a
        // step that is wrong throughout prints five failures and not thousands.
        if (!nearRelative(v.value * divisor[v.species_uuid], own, 1e-9) && mismatches++ < 5) {
          ADD_FAILURE() << "t=" << result.time_s << " " << entry.id.toStdString() << " species "
                        << expected[k] << ": " << v.value * divisor[v.species_uuid] << " against " << own;
        }
      }
    }
  };
  check(result.junctions, nodeIndex, own.node, false);
  check(result.reservoirs, nodeIndex, own.node, false);
  check(result.tanks, nodeIndex, own.node, false);
  check(result.pipes, linkIndex, own.link, true);
  check(result.pumps, linkIndex, own.link, false);
  check(result.valves, linkIndex, own.link, false);
}

TEST(EpanetMsxProject, Net3ArsenicGivesTheEnginesOwnValuesPerSelection) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const NetworkHydraulic network = net3WithArsenic();
  const velto::test::ScratchDir scratch = velto::test::makeScratchDir("msx_driver");
  const std::string inp = velto::test::sharedNetwork("Net3.inp").string();
  const std::string hyd = (scratch.path() / "net3.hyd").string();
  // The hydraulics are computed once and every run in this test reads the same file, so a
  // difference in concentrations can come only from the quality side.
  ASSERT_EQ(velto::test::writeOwnHydraulics(inp, hyd), 0);
  QString text;
  ASSERT_TRUE(retrieveEpanetMsxText(network, MultiSpeciesRunOptions{}, text).success);
  const std::string written = (scratch.path() / "written.msx").string();
  velto::test::writeMsxText(written, text.toStdString());
  const velto::test::MsxRun own = velto::test::runOurMsx(inp, written, hyd);
  ASSERT_EQ(own.open, 0);
  ASSERT_EQ(own.init, 0);

  // The mirror model's text and the shared file give the same concentrations.
  const velto::test::MsxRun shared =
      velto::test::runOurMsx(inp, velto::test::sharedNetwork("Net3_arsenic.msx").string(), hyd);
  ASSERT_EQ(shared.steps.size(), own.steps.size());
  int differing = 0;
  for (std::size_t i = 0; i < own.steps.size(); ++i) {
    EXPECT_EQ(shared.steps[i].t, own.steps[i].t);
    for (std::size_t e = 0; e < own.steps[i].link.size(); ++e) {
      for (std::size_t s = 0; s < own.steps[i].link[e].size(); ++s) {
        // Differences are summed as 0 or 1 and tested once after the loops, which keeps a
        // wholesale disagreement down to a single failure message.
        differing += !nearRelative(shared.steps[i].link[e][s], own.steps[i].link[e][s], 1e-9);
      }
    }
    for (std::size_t e = 0; e < own.steps[i].node.size(); ++e) {
      for (std::size_t s = 0; s < own.steps[i].node[e].size(); ++s) {
        differing += !nearRelative(shared.steps[i].node[e][s], own.steps[i].node[e][s], 1e-9);
      }
    }
  }
  EXPECT_EQ(differing, 0);

  const std::map<QString, int> nodeIndex = epanetIndices(inp, true);
  const std::map<QString, int> linkIndex = epanetIndices(inp, false);
  struct Selection {
    const char* name;
    QList<QUuid> uuids;
    QList<int> reported;  // model species indices
  };
  // An empty uuid list asks for every species. The second selection names NH2CL before AS5s, yet
  // 3, 4 is expected: the output follows the model's order, not the order of the request.
  const Selection selections[] = {
      {"every species", {}, {0, 1, 2, 3, 4}},
      {"a wall and a bulk species, in the engine's order",
       {arsenicUuid("NH2CL"), arsenicUuid("AS5s")},
       {3, 4}},
  };
  const QString inpText = readWholeFile(inp);
  for (const Selection& selection : selections) {
    SCOPED_TRACE(selection.name);
    MultiSpeciesRunOptions options;
    options.output_species_uuids = selection.uuids;
    MultiSpeciesSimulationResultTimeline timeline;
    // Starts as true so that the check below fails if the run leaves the flag untouched.
    bool cancelled = true;
    const HydraulicSimulationStatus status = EpanetMsxProject().run(
        network, options, inpText, QString::fromStdString(hyd), timeline, {}, cancelled);
    ASSERT_TRUE(status.success) << status.message.toStdString() << " "
                                << status.backend_message.toStdString();
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(status.backend, QStringLiteral("EPANET-MSX"));
    EXPECT_EQ(timeline.validity, MultiSpeciesSimulationResultValidity::Complete);
    EXPECT_TRUE(timeline.start_time.isValid());
    EXPECT_TRUE(timeline.diagnostics.isEmpty());
    // Has to be fatal, because the loop below indexes the engine's steps with the timeline's
    // positions.
    ASSERT_EQ(static_cast<std::size_t>(timeline.results.size()), own.steps.size());
    EXPECT_EQ(timeline.results[0].junctions.size(), network.nodes_junctions.size());
    EXPECT_EQ(timeline.results[0].pumps.size(), network.links_pumps.size());
    for (qsizetype i = 0; i < timeline.results.size(); ++i) {
      const MultiSpeciesSimulationResult& result = timeline.results[i];
      EXPECT_EQ(result.time_s, own.steps[static_cast<std::size_t>(i)].t);
      if (i > 0) {
        EXPECT_GT(result.time_s, timeline.results[i - 1].time_s);
      }
      const bool last = i + 1 == timeline.results.size();
      // Mass balance is a figure for the whole run, so it is expected on the final result and must
      // be empty on every earlier one.
      ASSERT_EQ(result.mass_balance.size(), last ? selection.reported.size() : 0) << i;
      expectStepMatches(result, own.steps[static_cast<std::size_t>(i)], nodeIndex, linkIndex,
                        network.multi_species, selection.reported);
      // A fatal failure in the helper doesn't end this test by itself; without this return, each
      // remaining step would add its own messages.
      if (HasFatalFailure()) {
        return;
      }
    }
    const MultiSpeciesSimulationResult& last = timeline.results.back();
    for (qsizetype k = 0; k < last.mass_balance.size(); ++k) {
      const int s = selection.reported[k];
      EXPECT_EQ(last.mass_balance[k].species_uuid, network.multi_species.species[s].uuid);
      // Ratios carry no unit, so they are compared without a scale. The engine lists them for all
      // species, hence the lookup by model index s and not by the position k in the selection.
      EXPECT_DOUBLE_EQ(last.mass_balance[k].ratio, own.ratios[static_cast<std::size_t>(s)]);
    }
  }
}

// Through the run engine on its own snapshot and hydraulics, against the reference's run of the
// shared files over its own hydraulics, at every reporting time.
TEST(EpanetMsxProject, TheRunEnginesStageAgreesWithTheReference) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  EpanetRunRequest request;
  request.network = net3WithArsenic();
  request.multi_species_run = MultiSpeciesRunOptions{};
  const EpanetResultRun run = EpanetRunner(1).run(request);
  ASSERT_TRUE(run.status.success) << run.status.message.toStdString() << " "
                                  << run.status.backend_message.toStdString();
  ASSERT_TRUE(run.multi_species.has_value());
  const MultiSpeciesSimulationResultTimeline& timeline = run.multi_species->timeline;
  EXPECT_EQ(run.multi_species->state, EpanetRunState::Succeeded);
  EXPECT_EQ(timeline.validity, MultiSpeciesSimulationResultValidity::Complete);
  EXPECT_EQ(timeline.start_time, run.hydraulics.start_time);
  ASSERT_FALSE(timeline.results.isEmpty());

  const velto::test::ReferenceEngineResult reference =
      velto::test::runReferenceEngine({"msx", velto::test::sharedNetwork("Net3.inp").string(),
                                       velto::test::sharedNetwork("Net3_arsenic.msx").string()});
  ASSERT_TRUE(reference.ok()) << reference.error;
  const velto::test::Json& doc = *reference.document;
  // The fallback of -1 makes a document without an error field fail here instead of passing as 0.
  ASSERT_EQ(doc["error"].numberOr(-1), 0);
  // Holds pointers into the timeline's results, valid as long as run lives and its list isn't
  // changed. Times are looked up by exact equality, which works for whole seconds stored as
  // doubles.
  std::map<double, const MultiSpeciesSimulationResult*> byTime;
  for (const MultiSpeciesSimulationResult& result : timeline.results) {
    byTime[result.time_s] = &result;
  }
  const NetworkMultiSpecies& model = request.network.multi_species;
  std::map<QUuid, std::pair<int, double>> species;  // msx position, divisor
  for (int i = 0; i < model.species.size(); ++i) {
    species[model.species[i].uuid] = {
        i, epanetMsxConcentrationScale(model.species[i], model.options.area_units)};
  }
  const velto::test::Json& steps = doc["steps"];
  std::map<QString, std::size_t> nodeRow;
  std::map<QString, std::size_t> linkRow;
  for (std::size_t i = 0; i < doc["nodeIds"].size(); ++i) {
    nodeRow[QString::fromStdString(doc["nodeIds"].at(i).asString())] = i;
  }
  for (std::size_t i = 0; i < doc["linkIds"].size(); ++i) {
    linkRow[QString::fromStdString(doc["linkIds"].at(i).asString())] = i;
  }
  int compared = 0;
  int outside = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const velto::test::Json& step = steps.elements().at(i);
    const double t = step["t"].numberOr(-1);
    // Keeps the steps on full hours: 7200 passes and 7560 is skipped. A step without a time reads
    // as -1, whose remainder is -1, so it is skipped too.
    if (std::fmod(t, 3600.0) != 0.0) {
      continue;
    }
    ASSERT_TRUE(byTime.count(t)) << "no result at the reporting time " << t;
    const MultiSpeciesSimulationResult& result = *byTime[t];
    auto compare = [&](const QList<MultiSpeciesSimulationResultEntry>& entries, const velto::test::Json& rows,
                       const std::map<QString, std::size_t>& rowOf) {
      for (const MultiSpeciesSimulationResultEntry& entry : entries) {
        const velto::test::Json row = rows.at(rowOf.at(entry.id));
        for (const MultiSpeciesResultValue& v : entry.values) {
          const auto& [position, divisor] = species[v.species_uuid];
          // A missing number becomes NaN, and the negated test below treats NaN as outside the
          // tolerance; written as a plain "greater than", it would let such a value through.
          const double r = row.at(static_cast<std::size_t>(position)).numberOr(NAN);
          const double ours = v.value * divisor;
          ++compared;
          // Allows an absolute 0.01 plus a thousandth of the reference, in the engine's units:
          // 0.01 at zero, 0.02 at 10. All deviations are counted, but just the first eight are
          // printed.
          if (!(std::abs(ours - r) <= 0.01 + 0.001 * std::abs(r)) && outside++ < 8) {
            ADD_FAILURE() << "t=" << t << " " << entry.id.toStdString() << " species " << position << ": "
                          << ours << " against the reference's " << r;
          }
        }
      }
    };
    compare(result.junctions, step["node"], nodeRow);
    compare(result.reservoirs, step["node"], nodeRow);
    compare(result.tanks, step["node"], nodeRow);
    compare(result.pipes, step["link"], linkRow);
    compare(result.pumps, step["link"], linkRow);
  }
  // Keeps the test from passing with little or nothing compared. Four bulk species on 97 + 119 =
  // 216 entities make 864 values per time and 20736 over 24 times, before the wall species on
  // pipes is added.
  EXPECT_GT(compared, 20000);  // 24 reporting times of 97 nodes and 119 links
  EXPECT_EQ(outside, 0);
}

// Compares times and the values on pipes and junctions for exact equality, with no tolerance,
// since the same input to the same engine should repeat bit for bit. Both timelines must come from
// the same network and species selection, because values are paired by position. Two empty
// timelines count as the same, so callers check for results separately.
bool sameTimelineValues(const MultiSpeciesSimulationResultTimeline& a,
                        const MultiSpeciesSimulationResultTimeline& b) {
  if (a.results.size() != b.results.size()) {
    return false;
  }
  for (qsizetype i = 0; i < a.results.size(); ++i) {
    const auto& x = a.results[i];
    const auto& y = b.results[i];
    if (x.time_s != y.time_s || x.junctions.size() != y.junctions.size() ||
        x.pipes.size() != y.pipes.size()) {
      return false;
    }
    for (qsizetype e = 0; e < x.pipes.size(); ++e) {
      for (qsizetype v = 0; v < x.pipes[e].values.size(); ++v) {
        if (x.pipes[e].values[v].value != y.pipes[e].values[v].value) {
          return false;
        }
      }
    }
    for (qsizetype e = 0; e < x.junctions.size(); ++e) {
      for (qsizetype v = 0; v < x.junctions[e].values.size(); ++v) {
        if (x.junctions[e].values[v].value != y.junctions[e].values[v].value) {
          return false;
        }
      }
    }
  }
  return true;
}

// Two runs of different networks at once take turns on the one engine and give what each gives
// alone.
// Memory that runs out while the engine is open throws out of the stage; the engine's model and
// project, which are the process's, are closed on the way out, so the next stage opens them and
// gives what a stage gives, and so does the run engine's next run.
TEST(EpanetMsxProject, AStageThatThrowsLeavesTheEngineClosedForTheNextRun) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const NetworkHydraulic network = net3WithArsenic();
  const velto::test::ScratchDir scratch = velto::test::makeScratchDir("msx_throw");
  const std::string inp = velto::test::sharedNetwork("Net3.inp").string();
  const QString hyd = QString::fromStdString((scratch.path() / "net3.hyd").string());
  ASSERT_EQ(velto::test::writeOwnHydraulics(inp, hyd.toStdString()), 0);
  const QString inpText = readWholeFile(inp);
  MultiSpeciesSimulationResultTimeline reference;
  bool cancelled = false;
  ASSERT_TRUE(EpanetMsxProject().run(network, {}, inpText, hyd, reference, {}, cancelled).success);
  ASSERT_FALSE(reference.results.isEmpty());

  // Before the model is initialised, and in its first step.
  EpanetMsxFunctions functions = epanetMsxEngineFunctions();
  // One entry of a local copy of the function table is replaced and the rest stay real, so the
  // engine is truly open when the exception leaves the stage.
  functions.getCount = [](int, int*) -> int { throw std::bad_alloc(); };
  MultiSpeciesSimulationResultTimeline timeline;
  EXPECT_THROW(EpanetMsxProject(functions).run(network, {}, inpText, hyd, timeline, {}, cancelled),
               std::bad_alloc);
  const HydraulicSimulationStatus status =
      EpanetMsxProject().run(network, {}, inpText, hyd, timeline, {}, cancelled);
  ASSERT_TRUE(status.success) << status.message.toStdString();
  ASSERT_EQ(timeline.results.size(), reference.results.size());
  // Reading the last step's first junction is enough here: a value that depends on the whole run
  // would differ if anything of the aborted one were left in the engine. The size check above
  // makes both back() calls valid.
  const MultiSpeciesSimulationResultEntry& first = timeline.results.back().junctions.first();
  EXPECT_EQ(first.values.first().value, reference.results.back().junctions.first().values.first().value);

  functions = epanetMsxEngineFunctions();
  functions.step = [](double*, double*) -> int { throw std::bad_alloc(); };
  EXPECT_THROW(EpanetMsxProject(functions).run(network, {}, inpText, hyd, timeline, {}, cancelled),
               std::bad_alloc);
  // The recovery after the throwing step goes through the run engine, which computes its own
  // hydraulics, so this covers its use of the engine as well as the stage's.
  EpanetRunRequest request;
  request.network = network;
  request.multi_species_run = MultiSpeciesRunOptions{};
  const EpanetResultRun run = EpanetRunner(1).run(request);
  ASSERT_TRUE(run.multi_species.has_value());
  EXPECT_EQ(run.multi_species->state, EpanetRunState::Succeeded) << run.status.message.toStdString();
  EXPECT_EQ(run.multi_species->timeline.results.size(), reference.results.size());
}

TEST(EpanetMsxProject, TwoThreadsGiveTheirSoloResults) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const velto::test::ScratchDir scratch = velto::test::makeScratchDir("msx_threads");
  struct Job {
    NetworkHydraulic network;
    QString inp;
    QString hyd;
    MultiSpeciesSimulationResultTimeline solo;
    MultiSpeciesSimulationResultTimeline together;
  };
  // Sized once before any thread starts, as the threads hold references to the elements and a
  // growing vector would move them.
  std::vector<Job> jobs(2);
  const std::string net3 = velto::test::sharedNetwork("Net3.inp").string();
  jobs[0].network = net3WithArsenic();
  jobs[0].inp = readWholeFile(net3);
  jobs[0].hyd = QString::fromStdString((scratch.path() / "net3.hyd").string());
  ASSERT_EQ(velto::test::writeOwnHydraulics(net3, jobs[0].hyd.toStdString()), 0);
  const std::string example = velto::test::sharedNetwork("msx_example.inp").string();
  const EpanetResultImport imported = EpanetRunner().importInp(QString::fromStdString(example));
  ASSERT_TRUE(imported.status.success);
  jobs[1].network = imported.network;
  jobs[1].network.multi_species = arsenicModel();
  // The second job differs in network, solver and initial quality, so state leaking from one run
  // into the other would change the numbers.
  jobs[1].network.multi_species.options.solver = MultiSpeciesSolver::ROS2;
  jobs[1].network.multi_species.initial_quality_global = {{arsenicUuid("AS3"), 0.005},
                                                          {arsenicUuid("NH2CL"), 1.0}};
  jobs[1].inp = readWholeFile(example);
  jobs[1].hyd = QString::fromStdString((scratch.path() / "example.hyd").string());
  ASSERT_EQ(velto::test::writeOwnHydraulics(example, jobs[1].hyd.toStdString()), 0);
  for (Job& job : jobs) {
    bool cancelled = false;
    const HydraulicSimulationStatus status = EpanetMsxProject().run(
        job.network, MultiSpeciesRunOptions{}, job.inp, job.hyd, job.solo, {}, cancelled);
    // A fatal return is fine at this point, because no thread exists yet. Between starting and
    // joining there is no ASSERT: destroying a joinable std::thread ends the process.
    ASSERT_TRUE(status.success) << status.message.toStdString() << " "
                                << status.backend_message.toStdString();
  }
  std::vector<std::thread> threads;
  for (Job& job : jobs) {
    threads.emplace_back([&job] {
      bool cancelled = false;
      // The returned status is dropped because the timeline carries it too; it is checked on the
      // main thread after the join.
      EpanetMsxProject().run(job.network, MultiSpeciesRunOptions{}, job.inp, job.hyd, job.together, {},
                             cancelled);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const Job& job : jobs) {
    EXPECT_TRUE(job.together.status.success) << job.together.status.message.toStdString();
    EXPECT_FALSE(job.solo.results.isEmpty());
    EXPECT_TRUE(sameTimelineValues(job.solo, job.together));
  }
}

}  // namespace
}  // namespace velto::simulation
