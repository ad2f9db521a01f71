// A user's run agrees with the reference engine: a file is imported into the model and run through
// the runner, as the application does, and every reported value at every reporting time (the last
// included) is converted back into the file's own units with the toolkit's own factors and compared
// with the reference engine reading the original file, with no unit switch. A transformation of
// both sides (a unit switch, a re-save) could carry one mistake into both and hide it.
#include <velto/simulation/epanet_inp_export.h>
#include <velto/simulation/epanet_runner.h>
#include <velto_epanet.h>

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "constants.h"
#include "dump_comparator.h"
#include "known_differences.h"
#include "network_generator.h"
#include "project.h"
#include "reference_engine.h"
#include "test_paths.h"
#include "units.h"

namespace velto::simulation {
namespace {

using test::Agreement;
using test::Json;

double numberAt(const Json& array, std::size_t i) {
  return array.at(i).numberOr(std::numeric_limits<double>::quiet_NaN());
}

// Collects disagreements with their place, and keeps the first few for the message
// (VELTO_LISTED_DIFFERENCES=n keeps n).
int listedDifferences() {
  const char* asked = std::getenv("VELTO_LISTED_DIFFERENCES");
  return asked != nullptr ? std::atoi(asked) : 15;
}

// A place is its text, or what makes its text: a large network's run passes millions of places
// that agree, so their text is made only for a difference that is listed.
template <typename Where>
std::string placeText(const Where& where) {
  if constexpr (std::is_invocable_v<const Where&>) {
    return where();
  } else {
    return std::string(where);
  }
}

class Differences {
public:
  template <typename Where>
  void check(Agreement agreement, double reference, double ours, const Where& where) {
    if (test::numbersAgree(agreement, reference, ours)) {
      return;
    }
    if (++count_ <= listed_) {
      list_ << "  " << placeText(where) << ": reference " << reference << ", ours " << ours << "\n";
    }
  }
  template <typename Where>
  void missing(const Where& where) {
    if (++count_ <= listed_) {
      list_ << "  " << placeText(where) << ": missing\n";
    }
  }
  template <typename Where>
  void extra(const Where& where) {
    if (++count_ <= listed_) {
      list_ << "  " << placeText(where) << ": ours only\n";
    }
  }
  int count() const { return count_; }
  std::string text() const { return std::to_string(count_) + " differences:\n" + list_.str(); }

private:
  int count_ = 0;
  int listed_ = listedDifferences();
  std::ostringstream list_;
};

// Factors from the model's units (m³/h, m, m/s) into the file's, from the toolkit's unit table.
struct FileUnits {
  double flow = 1.0;
  double length = 1.0;
  double pressure = 1.0;
  double velocity = 1.0;
};

FileUnits fileUnitsOf(const std::string& path) {
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  int flowUnits = EN_CMH;
  double pressureUnits = EN_METERS;
  double gravity = 1.0;
  if (EN_open(ph, path.c_str(), "", "") < 100) {
    EN_getflowunits(ph, &flowUnits);
    EN_getoption(ph, EN_PRESS_UNITS, &pressureUnits);
    EN_getoption(ph, EN_SP_GRAVITY, &gravity);
  }
  EN_deleteproject(ph);
  auto factors = [&](int flow, int pressure) {
    auto project = std::make_unique<epanet::Project>();
    project->hyd.Flowflag = flow;
    project->hyd.Pressflag = pressure;
    project->hyd.SpGrav = gravity;
    epanet::initUnits(*project);
    return project->Ucf;
  };
  const auto file = factors(flowUnits, static_cast<int>(pressureUnits));
  const auto model = factors(EN_CMH, EN_METERS);
  return {file[epanet::kFlow] / model[epanet::kFlow], file[epanet::kElev] / model[epanet::kElev],
          file[epanet::kPressure] / model[epanet::kPressure],
          file[epanet::kVelocity] / model[epanet::kVelocity]};
}

// The file's initial qualities by node ID, as the toolkit reads them.
QHash<QString, double> fileInitialQualities(const std::string& path) {
  QHash<QString, double> values;
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  int count = 0;
  if (EN_open(ph, path.c_str(), "", "") < 100 && EN_getcount(ph, EN_NODECOUNT, &count) == 0) {
    for (int i = 1; i <= count; ++i) {
      char id[EN_MAXID + 1] = {};
      double value = 0.0;
      if (EN_getnodeid(ph, i, id) == 0 && EN_getnodevalue(ph, i, EN_INITQUAL, &value) == 0) {
        values.insert(QString::fromUtf8(id), value);
      }
    }
  }
  EN_deleteproject(ph);
  return values;
}

struct NodeValues {
  double head = 0;
  double pressure = 0;
  double demand = 0;
};

QHash<QString, NodeValues> nodeValues(const HydraulicSimulationResult& r, const FileUnits& u) {
  QHash<QString, NodeValues> values;
  for (const auto& j : r.junctions) {
    values.insert(j.id, {j.head_m * u.length, j.pressure_m * u.pressure, j.total_demand_m3_per_h * u.flow});
  }
  for (const auto& n : r.reservoirs) {
    values.insert(n.id, {n.head_m * u.length, n.pressure_m * u.pressure, n.net_demand_m3_per_h * u.flow});
  }
  for (const auto& n : r.tanks) {
    values.insert(n.id, {n.head_m * u.length, n.pressure_m * u.pressure, n.net_demand_m3_per_h * u.flow});
  }
  return values;
}

struct LinkValues {
  double flow = 0;
  double velocity = 0;
  double headloss = 0;  // as the toolkit reports it (negative head gain for a pump), in length units
};

QHash<QString, LinkValues> linkValues(const HydraulicSimulationResult& r, const FileUnits& u) {
  QHash<QString, LinkValues> values;
  for (const auto& l : r.pipes) {
    values.insert(l.id,
                  {l.flow_m3_per_h * u.flow, l.velocity_m_per_s * u.velocity, l.head_loss_m * u.length});
  }
  for (const auto& l : r.pumps) {
    values.insert(l.id,
                  {l.flow_m3_per_h * u.flow, l.velocity_m_per_s * u.velocity, -l.head_gain_m * u.length});
  }
  for (const auto& l : r.valves) {
    values.insert(l.id,
                  {l.flow_m3_per_h * u.flow, l.velocity_m_per_s * u.velocity, l.head_loss_m * u.length});
  }
  return values;
}

// Pump speeds and the settings of valves that have one, in the file's units.
QHash<QString, double> linkSettings(const HydraulicSimulationResult& r, const FileUnits& u) {
  QHash<QString, double> values;
  for (const auto& l : r.pumps) {
    values.insert(l.id, l.speed);
  }
  using velto::model::HydraulicLinkValveType;
  for (const auto& l : r.valves) {
    switch (l.valve_type) {
      case HydraulicLinkValveType::PRV:
      case HydraulicLinkValveType::PSV:
      case HydraulicLinkValveType::PBV:
        values.insert(l.id, l.setting_pressure_head_m * u.pressure);
        break;
      case HydraulicLinkValveType::FCV:
        values.insert(l.id, l.setting_flow_m3_per_h * u.flow);
        break;
      case HydraulicLinkValveType::TCV:
        values.insert(l.id, l.setting_loss_coefficient);
        break;
      case HydraulicLinkValveType::PCV:
        values.insert(l.id, l.setting_position_percent);
        break;
      default:
        break;
    }
  }
  return values;
}

// The step at time t as a handle, which keeps its record however many steps are read after it.
template <typename Timeline>
auto stepAt(const Timeline& timeline, qint64 t) {
  for (qsizetype i = 0; i < timeline.results.size(); ++i) {
    if (timeline.results.summary(i).time_s == t) {
      return timeline.results.handle(i);
    }
  }
  return decltype(timeline.results.handle(0)){};
}

// A run that stops early keeps no step past where it stopped: none of ours after the reference's
// last time.
template <typename Timeline>
void checkNothingAfter(const Json& reference, const Timeline& ours, const std::string& what,
                       Differences& diff) {
  const Json& steps = reference["steps"];
  if (steps.size() == 0) {
    return;
  }
  const auto last = static_cast<qint64>(steps.at(steps.size() - 1).at(0).asNumber());
  for (qsizetype i = 0; i < ours.results.size(); ++i) {
    if (const qint64 t = ours.results.summary(i).time_s; t > last) {
      diff.extra(what + " t=" + std::to_string(t) + " (the reference's last is t=" + std::to_string(last) +
                 ")");
    }
  }
}

QString idAt(const Json& ids, std::size_t i) {
  return QString::fromStdString(ids.at(i).asString());
}

// The reference's IDs, read once for all its reports.
std::vector<QString> idsOf(const Json& ids) {
  std::vector<QString> out;
  out.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    out.push_back(idAt(ids, i));
  }
  return out;
}

void compareHydraulics(const Json& reference, const HydraulicSimulationResultTimeline& ours,
                       const FileUnits& u, Differences& diff) {
  const Json& nodeIds = reference["nodeIds"];
  const Json& linkIds = reference["linkIds"];
  const std::vector<QString> nodeNames = idsOf(nodeIds);
  const std::vector<QString> linkNames = idsOf(linkIds);
  checkNothingAfter(reference, ours, "hydraulic step", diff);
  for (const Json& report : reference["reports"].elements()) {
    const auto t = static_cast<qint64>(report["t"].asNumber());
    const auto step = stepAt(ours, t);
    const std::string at = "t=" + std::to_string(t);
    if (step == nullptr) {
      diff.missing(at + " hydraulic step");
      continue;
    }
    // The place of element `id`'s quantity `what` ("" for the element).
    const auto place = [&at](const char* kind, const QString& id, const char* what) {
      return [&at, kind, &id, what] { return at + " " + kind + " '" + id.toStdString() + "' " + what; };
    };
    const QHash<QString, NodeValues> nodes = nodeValues(*step, u);
    const Json& node = report["node"];
    for (std::size_t i = 0; i < nodeNames.size(); ++i) {
      const QString& id = nodeNames[i];
      const auto found = nodes.constFind(id);
      if (found == nodes.constEnd()) {
        diff.missing(place("node", id, ""));
        continue;
      }
      const NodeValues& v = found.value();
      diff.check(Agreement::Head, numberAt(node["head"], i), v.head, place("node", id, "head"));
      diff.check(Agreement::Head, numberAt(node["pressure"], i), v.pressure, place("node", id, "pressure"));
      diff.check(Agreement::Flow, numberAt(node["demand"], i), v.demand, place("node", id, "demand"));
    }
    const Json& tanks = reference["tanks"];
    for (std::size_t k = 0; k < tanks.size(); ++k) {
      const QString id = idAt(nodeIds, static_cast<std::size_t>(tanks.at(k).asNumber()) - 1);
      for (const auto& tank : step->tanks) {
        if (tank.id == id) {
          diff.check(Agreement::Head, numberAt(report["tank"]["level"], k), tank.water_level_m * u.length,
                     at + " tank '" + id.toStdString() + "' level");
        }
      }
    }
    const QHash<QString, LinkValues> links = linkValues(*step, u);
    const Json& link = report["link"];
    for (std::size_t i = 0; i < linkNames.size(); ++i) {
      const QString& id = linkNames[i];
      const auto found = links.constFind(id);
      if (found == links.constEnd()) {
        diff.missing(place("link", id, ""));
        continue;
      }
      const LinkValues& v = found.value();
      diff.check(Agreement::Flow, numberAt(link["flow"], i), v.flow, place("link", id, "flow"));
      diff.check(Agreement::Flow, numberAt(link["velocity"], i), v.velocity, place("link", id, "velocity"));
      diff.check(Agreement::Flow, numberAt(link["headloss"], i), v.headloss, place("link", id, "headloss"));
    }
    // Pump speeds and valve settings, the start of the run included: a pump that starts closed
    // has speed 0 (a pipe's setting is its roughness, compared with the network).
    const QHash<QString, double> settings = linkSettings(*step, u);
    for (std::size_t i = 0; i < linkNames.size(); ++i) {
      const QString& id = linkNames[i];
      if (const auto found = settings.constFind(id); found != settings.constEnd()) {
        diff.check(Agreement::Flow, numberAt(link["setting"], i), found.value(),
                   place("link", id, "setting"));
      }
    }
    const Json& pumps = reference["pumps"];
    for (std::size_t k = 0; k < pumps.size(); ++k) {
      const QString id = idAt(linkIds, static_cast<std::size_t>(pumps.at(k).asNumber()) - 1);
      for (const auto& pump : step->pumps) {
        if (pump.id == id) {
          diff.check(Agreement::Flow, numberAt(report["pump"]["energy"], k), pump.power_kw,
                     at + " pump '" + id.toStdString() + "' energy");
        }
      }
    }
  }
}

template <typename Record>
void collectQuality(const QList<Record>& list, WaterQualityAnalysisType type, QHash<QString, double>& out) {
  for (const auto& r : list) {
    out.insert(r.id, type == WaterQualityAnalysisType::WaterAge      ? r.water_age_h
                     : type == WaterQualityAnalysisType::SourceTrace ? r.source_trace_percent
                                                                     : r.chemical_concentration_mg_per_l);
  }
}

// `excused`: fragments of the places whose quality is left out ("node 'T2'").
void compareQuality(const Json& reference, const WaterQualitySimulationResultTimeline& ours,
                    Differences& diff, const std::vector<std::string>& excused) {
  auto isExcused = [&](const std::string& where) {
    return std::any_of(excused.begin(), excused.end(),
                       [&](const std::string& f) { return where.find(f) != std::string::npos; });
  };
  const std::vector<QString> nodeNames = idsOf(reference["nodeIds"]);
  const std::vector<QString> linkNames = idsOf(reference["linkIds"]);
  checkNothingAfter(reference, ours, "quality step", diff);
  for (const Json& report : reference["reports"].elements()) {
    const auto t = static_cast<qint64>(report["t"].asNumber());
    const auto step = stepAt(ours, t);
    const std::string at = "quality t=" + std::to_string(t);
    if (step == nullptr) {
      diff.missing(at + " step");
      continue;
    }
    QHash<QString, double> nodes;
    collectQuality(step->junctions, ours.analysis_type, nodes);
    collectQuality(step->reservoirs, ours.analysis_type, nodes);
    collectQuality(step->tanks, ours.analysis_type, nodes);
    QHash<QString, double> links;
    collectQuality(step->pipes, ours.analysis_type, links);
    collectQuality(step->pumps, ours.analysis_type, links);
    collectQuality(step->valves, ours.analysis_type, links);
    const auto compareElements = [&](const char* kind, const std::vector<QString>& ids, const Json& values,
                                     const QHash<QString, double>& ourValues) {
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const QString& id = ids[i];
        const auto where = [&] { return at + " " + kind + " '" + id.toStdString() + "'"; };
        if (excused.empty() || !isExcused(where())) {
          diff.check(Agreement::Flow, numberAt(values, i), ourValues.value(id, NAN), where);
        }
      }
    };
    compareElements("node", nodeNames, report["node"]["quality"], nodes);
    compareElements("link", linkNames, report["link"]["quality"], links);
  }
}

// What one file's comparison leaves out, and why.
struct Known {
  bool valuesDiffer = false;                // hydraulic numbers (and so quality) are not compared
  std::vector<std::string> qualityExcused;  // fragments of places left out of every quality run
  std::vector<std::string> ageExcused;      // and of the water-age run ("" for all of it)
  std::string reason;
  std::string referencePath;                          // what the reference reads, when not the file itself
  const test::KnownUnitsDifference* units = nullptr;  // compared before it parts, must part after
};

// The reference's document with its reports before `t` only, or with those at `t` and after.
Json reportsSplitAt(const Json& document, qint64 t, bool after) {
  Json part = document;
  Json::Array kept;
  for (const Json& report : document["reports"].elements()) {
    if ((static_cast<qint64>(report["t"].asNumber()) >= t) == after) {
      kept.push_back(report);
    }
  }
  part.set("reports", Json::array(std::move(kept)));
  return part;
}

// Imports and runs one file as the application does (its own quality analysis, then water age),
// runs the original file in the reference, and compares.
void compareWithReference(const std::string& path, const Known& known) {
  const std::string& read = known.referencePath.empty() ? path : known.referencePath;
  const test::ReferenceEngineResult reference =
      test::runReferenceEngineBatch({{"hydraulics", read}, {"quality", read}, {"quality", read, "--age"}});
  ASSERT_TRUE(reference.ok()) << reference.error;
  const Json& hydraulics = reference.document->elements().at(0);

  const EpanetRunner runner;
  const EpanetResultImport imported = runner.importInp(QString::fromStdString(path));
  if (hydraulics["open"].asNumber() >= 100) {
    EXPECT_FALSE(imported.status.success) << path << ": the reference refuses the file";
    EXPECT_EQ(imported.status.backend_code, static_cast<int>(hydraulics["open"].asNumber()));
    return;
  }
  ASSERT_TRUE(imported.status.success) << path << ": " << imported.status.message.toStdString();
  if (std::any_of(imported.diagnostics.begin(), imported.diagnostics.end(), [](const auto& d) {
        return d.message == QStringLiteral("Rule-based controls of the input file were not imported");
      })) {
    GTEST_SKIP() << "the import leaves the file's rule-based controls out, so the runs differ";
  }

  EpanetRunRequest request;
  request.network = imported.network;
  // The reference's age run of the file starts from the file's initial qualities. The model is
  // given the same initial ages: a chemical file's initial concentrations, and for a source-trace
  // file (whose import rightly leaves them out, a trace starting from zero) the file's values.
  const bool chemicalFile = !imported.quality_runs.isEmpty() &&
                            imported.quality_runs.first().analysis_type == WaterQualityAnalysisType::Chemical;
  const QHash<QString, double> fileInitial =
      chemicalFile ? QHash<QString, double>() : fileInitialQualities(path);
  const auto ageFromFile = [&](auto& nodes) {
    for (auto& node : nodes) {
      node.initial_water_age_h =
          chemicalFile ? node.initial_chemical_concentration_mg_per_l : fileInitial.value(node.id, 0.0);
    }
  };
  ageFromFile(request.network.nodes_junctions);
  ageFromFile(request.network.nodes_reservoirs);
  ageFromFile(request.network.nodes_tanks);
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  const bool ownQuality = !imported.quality_runs.isEmpty() &&
                          imported.quality_runs.first().analysis_type != WaterQualityAnalysisType::None;
  if (ownQuality) {
    request.quality_runs.append(imported.quality_runs.first());
  }
  request.quality_runs.append(age);
  const EpanetResultRun result = runner.run(request);
  const bool referenceRan = hydraulics["error"].asNumber() < 100;
  ASSERT_EQ(result.hydraulics.status.success, referenceRan)
      << path << ": reference error " << hydraulics["error"].asNumber() << ", ours "
      << result.hydraulics.status.message.toStdString() << " ('"
      << result.hydraulics.status.entity_id.toStdString() << "', code "
      << result.hydraulics.status.backend_code << ")";
  if (!referenceRan) {
    return;
  }
  // Whatever the known differences excuse, no quality run may lose or make mass where the
  // reference's keeps it.
  for (qsizetype k = 0; k < result.quality_results.size(); ++k) {
    const auto& steps = result.quality_results[k].timeline.results;
    const double theirs = reference.document->elements()
                              .at(k + 1 == result.quality_results.size() ? 2 : 1)["massBalance"]
                              .numberOr(std::numeric_limits<double>::quiet_NaN());
    const double ours = steps.isEmpty() ? std::numeric_limits<double>::quiet_NaN()
                                        : steps.summary(steps.size() - 1).mass_balance_ratio;
    EXPECT_TRUE(test::massBalanceHolds(theirs, ours))
        << path << " quality run " << k << ": mass balance " << ours << ", reference " << theirs;
  }
  if (known.valuesDiffer) {
    return;
  }
  const FileUnits units = fileUnitsOf(path);
  Differences diff;
  if (known.units != nullptr) {
    Differences after;
    compareHydraulics(reportsSplitAt(hydraulics, known.units->partsAt, true), result.hydraulics, units,
                      after);
    EXPECT_GT(after.count(), 0) << path << ": the runs no longer part at t=" << known.units->partsAt
                                << "; the known difference is gone, take its entry out";
  }
  const auto compared = [&](const Json& document) {
    return known.units == nullptr ? document : reportsSplitAt(document, known.units->partsAt, false);
  };
  compareHydraulics(compared(hydraulics), result.hydraulics, units, diff);
  ASSERT_EQ(result.quality_results.size(), request.quality_runs.size());
  for (qsizetype k = 0; k < result.quality_results.size(); ++k) {
    const WaterQualitySimulationResultTimeline& timeline = result.quality_results[k].timeline;
    ASSERT_TRUE(timeline.status.success) << timeline.status.message.toStdString();
    const bool isAge = k + 1 == result.quality_results.size();
    std::vector<std::string> excused = known.qualityExcused;
    if (isAge) {
      excused.insert(excused.end(), known.ageExcused.begin(), known.ageExcused.end());
    }
    compareQuality(compared(reference.document->elements().at(isAge ? 2 : 1)), timeline, diff, excused);
  }
  EXPECT_EQ(diff.count(), 0) << path << ": " << diff.text();
}

// Every shared network that both engines run; one placeholder, which skips, when the folder is absent.
std::vector<std::string> sharedNetworkNames() {
  std::vector<std::string> names;
  const std::filesystem::path dir = test::sharedNetworksDir();
  if (!dir.empty()) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() == ".inp") {
        names.push_back(entry.path().filename().string());
      }
    }
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    names.push_back("Net1.inp");
  }
  return names;
}

class SharedNetworkRun : public testing::TestWithParam<std::string> {};

TEST_P(SharedNetworkRun, AgreesWithTheReferenceInTheFilesUnits) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  Known known;
  if (test::illPosed(GetParam())) {
    known.valuesDiffer = true;
    known.reason = "ill-posed: heads depend on rounding, compared by status only";
  }
  if (const test::KnownDifference* hydraulic = test::knownHydraulicDifference(GetParam());
      hydraulic != nullptr) {
    known.valuesDiffer = true;
    known.reason = hydraulic->reason;
  }
  // The toolkit's own quality differences show here too: an own-quality one everywhere, a
  // water-age one in the age run.
  for (const test::KnownQualityDifference& quality : test::knownQualityDifferences()) {
    if (GetParam() == quality.name) {
      auto& excused = quality.age ? known.ageExcused : known.qualityExcused;
      for (std::string& where : test::fragments(quality.where == nullptr ? "" : quality.where)) {
        excused.push_back(std::move(where));
      }
      known.reason += std::string(known.reason.empty() ? "" : "; ") + quality.reason;
    }
  }
  // A file the reference reads otherwise than its author wrote it is compared in full with the
  // reference reading it as written.
  std::optional<velto::test::ScratchDir> scratch;
  if (const char* reading = test::knownReadingDifference(GetParam()); reading != nullptr) {
    RecordProperty("known_difference", reading);
    scratch = test::makeScratchDir("velto-runner-reference-reading");
    known.referencePath =
        test::referenceInput(GetParam(), test::sharedNetwork(GetParam()).string(), scratch->path());
  }
  if (known.units = test::knownUnitsDifference(GetParam()); known.units != nullptr) {
    known.reason += std::string(known.reason.empty() ? "" : "; ") + known.units->reason;
  }
  compareWithReference(test::sharedNetwork(GetParam()).string(), known);
  if (!known.reason.empty() && !HasFailure()) {
    GTEST_SKIP() << "known difference, the rest agrees: " << known.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedNetworkRun, testing::ValuesIn(sharedNetworkNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.find('.'));
                           for (char& c : name) {
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// Pumps in every initial status (open or closed, with and without a speed pattern, at speed 1 or
// not, an open [STATUS] over a [PUMPS] speed) and active valves, then opened, closed and set by
// controls: their settings agree with the reference from the start of the run. Hydraulics only:
// water held in a pump for a step is the toolkit's known quality difference
// (loop_pump_holds_water_age).
TEST(InitialStatusRun, SettingsAgreeWithTheReferenceFromTheStart) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = test::makeScratchDir("velto-runner-initial-status");
  const std::filesystem::path dir = scratchDir.path();
  const std::string path = (dir / "statuses.inp").string();
  std::ofstream(path) << R"([JUNCTIONS]
 J1 10 20
 J2 10 20 SPD
 J3 5 10
 J4 5 10
 J5 5 10
[RESERVOIRS]
 R1 60
 R2 60
[TANKS]
 T1 50 10 0 60 100
[PIPES]
 P1 R1 J1 100 300 100
 P2 R2 J2 100 300 100
 P3 J1 T1 200 300 100
 P4 J2 T1 200 300 100
 P5 T1 J3 300 200 100
 P6 J4 J5 100 150 100
[PUMPS]
 PU1 J1 T1 HEAD C1
 PU2 J2 T1 HEAD C1 SPEED 1.2
 PU3 R1 J1 HEAD C1 PATTERN SPD
 PU4 R2 J2 HEAD C1 SPEED 0.9 PATTERN SPD
 PU5 R2 J4 HEAD C1 SPEED 1.2
 PU6 R1 J5 HEAD C1 SPEED 0.8
[VALVES]
 V1 J3 J4 150 PRV 20 0
 V2 J3 J5 150 FCV 30 0
 V3 J4 J5 150 TCV 5 0
[STATUS]
 PU1 Closed
 PU3 Closed
 PU4 Open
 PU5 Open
 PU6 Closed
[PATTERNS]
 SPD 1 0.8 1.1 0.7
[CURVES]
 C1 50 60
[CONTROLS]
 LINK PU1 OPEN AT TIME 2
 LINK PU3 OPEN AT TIME 3
 LINK PU2 CLOSED AT TIME 4
 LINK PU6 OPEN AT TIME 2
 LINK V2 OPEN AT TIME 2
 LINK V1 25 AT TIME 3
[OPTIONS]
 UNITS LPS
[TIMES]
 DURATION 6
 PATTERN TIMESTEP 1
[END]
)";
  Known known;
  known.qualityExcused.emplace_back("");
  compareWithReference(path, known);
  std::filesystem::remove_all(dir);
}

// Valves given a fixed status in [STATUS] (an open PRV that does not regulate, a closed FCV, an
// open TCV), then opened and set by controls, beside pumps in three initial statuses: through the
// application's road their settings and flows agree with the reference from the start. No pipe
// runs in parallel with the open TCV: beside a loss-free valve a pipe's flow is set by rounding
// alone, in either engine.
TEST(InitialStatusRun, FixedValveStatusesAgreeWithTheReferenceFromTheStart) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = test::makeScratchDir("velto-runner-valve-status");
  const std::filesystem::path dir = scratchDir.path();
  const std::string path = (dir / "valve_statuses.inp").string();
  std::ofstream(path) << R"([JUNCTIONS]
 J1 10 20
 J2 10 20 SPD
 J3 5 10
 J4 5 10
 J5 5 10
[RESERVOIRS]
 R1 60
 R2 60
[TANKS]
 T1 50 10 0 60 100
[PIPES]
 P1 R1 J1 100 300 100
 P2 R2 J2 100 300 100
 P3 J1 T1 200 300 100
 P4 J2 T1 200 300 100
 P5 T1 J3 300 200 100
[PUMPS]
 PU1 J1 T1 HEAD C1
 PU2 J2 T1 HEAD C1 SPEED 1.2
 PU4 R2 J2 HEAD C1 SPEED 0.9 PATTERN SPD
[VALVES]
 V1 J3 J4 150 PRV 20 0
 V2 J3 J5 150 FCV 30 0
 V3 J4 J5 150 TCV 5 0
[STATUS]
 PU1 Closed
 PU4 Open
 V1 Open
 V2 Closed
 V3 Open
[PATTERNS]
 SPD 1 0.8 1.1 0.7
[CURVES]
 C1 50 60
[CONTROLS]
 LINK PU1 OPEN AT TIME 2
 LINK PU2 CLOSED AT TIME 4
 LINK V2 OPEN AT TIME 2
 LINK V1 25 AT TIME 3
[OPTIONS]
 UNITS LPS
[TIMES]
 DURATION 6
 PATTERN TIMESTEP 1
[END]
)";
  Known known;
  known.qualityExcused.emplace_back("");
  compareWithReference(path, known);
  std::filesystem::remove_all(dir);
}

// The values of one reference document by place ("t=3600 node 'J1' head"), in the document's
// units times the factors given (1 for the file's own).
std::map<std::string, double> referenceValues(const Json& document, const FileUnits& u, bool hydraulics) {
  std::map<std::string, double> values;
  const Json& nodeIds = document["nodeIds"];
  const Json& linkIds = document["linkIds"];
  for (const Json& report : document["reports"].elements()) {
    const std::string at = "t=" + std::to_string(static_cast<qint64>(report["t"].asNumber()));
    for (std::size_t i = 0; i < nodeIds.size(); ++i) {
      const std::string where = at + " node '" + nodeIds.at(i).asString() + "' ";
      if (hydraulics) {
        values[where + "head"] = numberAt(report["node"]["head"], i) * u.length;
        values[where + "pressure"] = numberAt(report["node"]["pressure"], i) * u.pressure;
        values[where + "demand"] = numberAt(report["node"]["demand"], i) * u.flow;
      } else {
        values[where + "quality"] = numberAt(report["node"]["quality"], i);
      }
    }
    for (std::size_t i = 0; i < linkIds.size(); ++i) {
      const std::string where = at + " link '" + linkIds.at(i).asString() + "' ";
      if (hydraulics) {
        values[where + "flow"] = numberAt(report["link"]["flow"], i) * u.flow;
        values[where + "velocity"] = numberAt(report["link"]["velocity"], i) * u.velocity;
      } else {
        values[where + "quality"] = numberAt(report["link"]["quality"], i);
      }
    }
  }
  return values;
}

std::string referenceReadingOfPumpPower(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  bool pumps = false;
  for (QString& line : lines) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
      pumps = trimmed.compare(QLatin1String("[PUMPS]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    QStringList words = line.split(QLatin1Char('\t'));
    for (qsizetype i = 0; pumps && i < words.size(); ++i) {
      if (words[i].startsWith(QLatin1String("POWER "))) {
        const double kw = words[i].mid(6).toDouble();
        words[i] = QStringLiteral("POWER %1").arg(kw * 0.7457, 0, 'g', 17);
        line = words.join(QLatin1Char('\t'));
      }
    }
  }
  return lines.join(QLatin1Char('\n')).toStdString();
}

// A network imported, exported as the application exports it, and read by the reference: its
// hydraulics, its own water-quality analysis and water age agree with the reference reading the
// original file. The export writes cubic metres per hour and metres; the original's values are
// converted into them with the toolkit's factors.
class SharedNetworkExport : public testing::TestWithParam<std::string> {};

TEST_P(SharedNetworkExport, ReadsInTheReferenceAsTheOriginalDoes) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const std::string original = test::sharedNetwork(GetParam()).string();
  const EpanetRunner runner;
  const EpanetResultImport imported = runner.importInp(QString::fromStdString(original));
  if (!imported.status.success) {
    GTEST_SKIP() << "the file does not import (compared by SharedNetworkRun)";
  }
  EpanetRunRequest request;
  request.network = imported.network;
  request.quality_runs = exportQualityRuns(imported.network, imported.quality_runs);
  const EpanetResultInp exported = runner.retrieveInp(request);
  ASSERT_TRUE(exported.status.success) << exported.status.message.toStdString();
  const velto::test::ScratchDir scratchDir = test::makeScratchDir("velto-export-differential");
  const std::filesystem::path dir = scratchDir.path();
  const std::string copy = (dir / "exported.inp").string();
  // The export writes every factor the import read, which the reference reads of the original
  // only as its author wrote it.
  const std::string read = test::referenceInput(GetParam(), original, dir);
  // The reference reads an SI file's constant POWER as horsepower (README, notes on INP files):
  // it is given the power it reads as the kilowatts the file states.
  std::ofstream(copy, std::ios::binary) << referenceReadingOfPumpPower(exported.inp_text);
  // Results that depend on rounding differ with the units they are computed in: heads of
  // ill-posed networks, events on a rounding boundary, and the water age of networks where the
  // reference's age follows rounding (a tank it never sees full, a network where nothing flows,
  // nodes fed only by residual flows).
  // Such a file's values are not compared, so its quality runs are not made.
  const bool valuesCompared = !test::illPosed(GetParam()) && !test::referenceDiffersByUnits(GetParam()) &&
                              test::knownHydraulicDifference(GetParam()) == nullptr;
  const test::ReferenceEngineResult reference =
      valuesCompared ? test::runReferenceEngineBatch({{"hydraulics", read},
                                                      {"quality", read},
                                                      {"quality", read, "--age"},
                                                      {"hydraulics", copy},
                                                      {"quality", copy},
                                                      {"quality", copy, "--age"}})
                     : test::runReferenceEngineBatch({{"hydraulics", read}, {"hydraulics", copy}});
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(reference.ok()) << reference.error;
  const Json& docs = *reference.document;
  const std::size_t copyRuns = valuesCompared ? 3 : 1;
  ASSERT_EQ(docs.elements().at(0)["error"].asNumber() < 100,
            docs.elements().at(copyRuns)["error"].asNumber() < 100)
      << "the reference runs one of the two files only";
  if (docs.elements().at(0)["error"].asNumber() >= 100) {
    return;
  }
  if (!valuesCompared) {
    GTEST_SKIP() << "results follow rounding: both files run, values not compared";
  }
  // micropolis: the reference's own water age of the SI file parts from the original's from the
  // first hours at the valves' nodes and the service pipes beside them, whose every flow is the
  // solver's residual (1e-4 gpm), which differs with the units.
  const bool ageComparable =
      GetParam() != "full_tank_pinned.inp" && GetParam() != "io.inp" && GetParam() != "micropolis.inp";
  const FileUnits toModel = [&] {
    FileUnits u = fileUnitsOf(original);
    return FileUnits{1.0 / u.flow, 1.0 / u.length, 1.0 / u.pressure, 1.0 / u.velocity};
  }();
  // A file that parts in SI at a known time is compared before it, and must part after it.
  const test::KnownUnitsDifference* units = test::knownUnitsDifference(GetParam());
  Differences diff;
  Differences after;
  for (int k = 0; k < (ageComparable ? 3 : 2); ++k) {
    const std::map<std::string, double> want = referenceValues(docs.elements().at(k), toModel, k == 0);
    const std::map<std::string, double> got = referenceValues(docs.elements().at(k + 3), FileUnits{}, k == 0);
    for (const auto& [where, value] : want) {
      const auto found = got.find(where);
      const std::string place = (k == 0 ? "" : k == 1 ? "quality " : "age ") + where;
      Differences& into = units != nullptr && std::stoll(where.substr(2)) >= units->partsAt ? after : diff;
      if (found == got.end()) {
        into.missing(place);
      } else {
        into.check(where.find("head") != std::string::npos || where.find("pressure") != std::string::npos
                       ? Agreement::Head
                       : Agreement::Flow,
                   value, found->second, place);
      }
    }
  }
  EXPECT_EQ(diff.count(), 0) << GetParam() << ": " << diff.text();
  if (units != nullptr) {
    EXPECT_GT(after.count(), 0) << GetParam() << ": the SI file no longer parts at t=" << units->partsAt
                                << "; the known difference is gone, take its entry out";
    if (!HasFailure()) {
      GTEST_SKIP() << "known difference, the rest agrees: " << units->reason;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedNetworkExport, testing::ValuesIn(sharedNetworkNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.find('.'));
                           for (char& c : name) {
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// Generated networks in every flow unit, with pressure units and specific gravities of their own.
class GeneratedNetworkRun : public testing::TestWithParam<int> {};

TEST_P(GeneratedNetworkRun, AgreesWithTheReferenceInTheFilesUnits) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = test::makeScratchDir("velto-runner-differential");
  const std::filesystem::path& dir = scratch.path();
  const auto seed = static_cast<std::uint64_t>(GetParam());
  // The import does not bring rule-based controls over (it says so), and runs an SI file's
  // constant-power pump at POWER kW where the reference runs POWER / 0.7457 kW (a reference fault
  // it does not take over, and says so): networks without either compare in full.
  test::NetworkVariant variant = test::networkVariant(seed);
  variant.rules = false;
  variant.siConstantPowerPump = false;
  const std::string path = test::writeGeneratedNetwork(seed, dir, variant).string();
  Known known;
  if (const test::KnownDifference* hydraulic = test::knownGeneratedDifference(GetParam());
      hydraulic != nullptr) {
    known.valuesDiffer = true;
    known.reason = hydraulic->reason;
  }
  if (const std::string fifo = test::generateNetwork(seed).info.fifoTank; !fifo.empty()) {
    known.qualityExcused.push_back("node '" + fifo + "'");
    known.reason = test::kFifoEndsFull;
  }
  if (const auto* elements = test::knownGeneratedElementDifference(GetParam()); elements != nullptr) {
    for (std::string& where : test::fragments(elements->qualityWhere)) {
      known.qualityExcused.push_back(std::move(where));
    }
    known.reason += std::string(known.reason.empty() ? "" : "; ") + elements->reason;
  }
  compareWithReference(path, known);
  std::filesystem::remove_all(dir);
  if (!known.reason.empty() && !HasFailure()) {
    GTEST_SKIP() << "known difference, the rest agrees: " << known.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, GeneratedNetworkRun, testing::ValuesIn(test::flowUnitSeeds()));

// The small networks of edge situations (tanks that empty within a step, leakage, pressure-driven
// shortfalls, a valve with a vanishing flow), one of each flow unit.
class EdgeNetworkRun : public testing::TestWithParam<int> {};

TEST_P(EdgeNetworkRun, AgreesWithTheReferenceInTheFilesUnits) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = test::makeScratchDir("velto-runner-differential");
  const std::filesystem::path& dir = scratch.path();
  compareWithReference(test::writeEdgeNetwork(static_cast<std::uint64_t>(GetParam()), dir).string(), Known{});
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Edge, EdgeNetworkRun, testing::ValuesIn(test::differentialSeeds(11)));

}  // namespace
}  // namespace velto::simulation
