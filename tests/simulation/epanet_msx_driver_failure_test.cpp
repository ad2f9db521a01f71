// The multi-species run driver over a scripted engine: every failure before, inside and after the
// time loop with its status, diagnostic, validity and closing calls; cancellation at each polling
// point; the temporary folder gone after every run; and runs on two threads taking turns.

#include "epanet_msx_project.h"
#include "epanet_msx_validator.h"
#include "run_engine_test_support.h"

#include <velto_epanet_legacy.h>
#include <velto_epanetmsx.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qt_printers.h"

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;
using Validity = MultiSpeciesSimulationResultValidity;

// Quiet NaN for the scripted times, concentrations and ratio. It compares unequal to everything,
// itself included, so code that receives it has to test with isnan or isfinite.
constexpr double kScriptNaN = std::numeric_limits<double>::quiet_NaN();

// What the scripted engine answers; a code of a call name makes that call fail.
struct MsxScript {
  // Keyed by toolkit call name; a name that is absent answers 0. Steps are keyed by number, as
  // "MSXstep3", so that one step of a run can fail. MSXgetqual and the mass-balance bridge do not
  // look here and have their own fields below.
  std::map<std::string, int> codes;
  // Species the engine reports, in index order. Toolkit indices start at 1, so index 2 is ids[1].
  std::vector<std::string> ids{"A", "W"};
  // Time given by each successive step. The time left is counted to the last entry: 300 leaves
  // 600, 600 leaves 300, and 900 leaves 0, which ends the run.
  std::vector<double> times{300.0, 600.0, 900.0};
  int failingQualCall = 0;  // 1-based MSXgetqual call that fails with 516
  // Reads go J1, R1, T1 and then P1 with A before W, so call 5 is species W on pipe P1 in the
  // first step.
  int nanQualCall = 0;      // 1-based MSXgetqual call that gives NaN
  // Any value but 0 makes the ratio call fail without writing a ratio.
  int bridgeCode = 0;
  double ratio = 0.97;
  // Sleep inside every step. The thread test raises it to lengthen the time in which a second run
  // could enter the engine.
  std::chrono::microseconds stepPause{0};

  // Every name passed to scriptedCode, failing calls included. Opening the engine does not clear
  // it, so it adds up over all runs that use the same script.
  std::vector<std::string> calls;
  // Counters of the current run, set back to 0 by enOpen. They are changed outside the mutex and
  // so rely on runs taking turns.
  int steps = 0;
  int qualCalls = 0;
  int indexCalls = 0;
};

// The lambdas of the function table capture nothing and reach their script through this pointer.
// It does not own the script, which lives on the stack of the test, so it must be set before a run
// and is cleared in TearDown.
MsxScript* gMsxScript = nullptr;
// Guards the call log and the code lookup in scriptedCode, not the counters of the script.
std::mutex gMsxScriptCalls;
// Projects opened and not yet closed. A successful open that finds it above 0 has met another run
// inside the engine.
std::atomic<int> gMsxOpenProjects{0};
// Once set it stays set, whatever later runs do; the thread test clears it before it starts its
// threads.
std::atomic<bool> gMsxOverlap{false};

// Logs the call before looking up its answer, so a call that fails is still counted when a test
// asks which calls were made.
int scriptedCode(const char* name) {
  std::lock_guard<std::mutex> lock(gMsxScriptCalls);
  gMsxScript->calls.emplace_back(name);
  const auto found = gMsxScript->codes.find(name);
  return found == gMsxScript->codes.end() ? 0 : found->second;
}

// Builds the table that stands in for the toolkit. Most entries write their outputs whatever code
// they return, so a driver that ignored a code would carry on with plausible values and the
// failure rows would catch it.
EpanetMsxFunctions scriptedMsxFunctions() {
  EpanetMsxFunctions f{};
  f.enOpen = [](const char*, const char*, const char*) {
    // A failed open is not counted as open, in line with the rows that expect no MSXENclose after
    // it. fetch_add gives the count before the addition: 0 for a lone run, 1 when another run is
    // still open.
    const int code = scriptedCode("MSXENopen");
    if (code == 0 && gMsxOpenProjects.fetch_add(1) != 0) {
      gMsxOverlap = true;
    }
    // Each run counts its own calls; runs overlapping in the engine would tangle them.
    gMsxScript->steps = 0;
    // Restarting at 0 keeps failingQualCall and nanQualCall counted from the first read of the
    // current run.
    gMsxScript->qualCalls = 0;
    gMsxScript->indexCalls = 0;
    return code;
  };
  f.open = [](const char*) { return scriptedCode("MSXopen"); };
  f.useHydFile = [](const char*) { return scriptedCode("MSXusehydfile"); };
  f.getCount = [](int, int* count) {
    *count = static_cast<int>(gMsxScript->ids.size());
    return scriptedCode("MSXgetcount");
  };
  f.getIdLen = [](int, int index, int* length) {
    *length = static_cast<int>(gMsxScript->ids[static_cast<std::size_t>(index - 1)].size());
    // The length is that of the text alone, without a terminator: "ghost" gives 5. The index must
    // lie between 1 and the number of ids, since the lookup is not range-checked.
    return scriptedCode("MSXgetIDlen");
  };
  f.getId = [](int, int index, char* id, int length) {
    const std::string& text = gMsxScript->ids[static_cast<std::size_t>(index - 1)];
    std::strncpy(id, text.c_str(), static_cast<std::size_t>(length - 1));
    return scriptedCode("MSXgetID");
  };
  f.init = [](int) { return scriptedCode("MSXinit"); };
  f.step = [](double* t, double* tleft) {
    // The pause comes before scriptedCode takes the mutex, so a sleeping step does not hold back
    // calls from another thread and an overlap can show itself.
    std::this_thread::sleep_for(gMsxScript->stepPause);
    // The counter is raised first, so the first step is logged and looked up as "MSXstep1".
    const int code = scriptedCode(("MSXstep" + std::to_string(++gMsxScript->steps)).c_str());
    const std::vector<double>& times = gMsxScript->times;
    // Zero-based position in times. A step beyond the end repeats the last time with nothing left.
    const std::size_t i = static_cast<std::size_t>(gMsxScript->steps - 1);
    *t = i < times.size() ? times[i] : times.back();
    *tleft = i + 1 < times.size() ? times.back() - *t : 0.0;
    // With a NaN time the subtraction above gives a NaN time left as well. The finite 5 replaces
    // it, so the time alone is invalid and the expected detail "Time left: 5" is fixed.
    if (std::isnan(*t)) {
      *tleft = 5.0;
    }
    return code;
  };
  f.getQual = [](int, int, int, double* value) {
    // Reads are counted but not logged. The value is written even on the failing call, so only the
    // returned code tells the driver that the read failed.
    const int call = ++gMsxScript->qualCalls;
    *value = call == gMsxScript->nanQualCall ? kScriptNaN : 2.0;
    return call == gMsxScript->failingQualCall ? 516 : 0;
  };
  f.close = [] { return scriptedCode("MSXclose"); };
  f.enClose = [] {
    // The count of open projects goes down even when the scripted close fails, so a failing
    // MSXENclose does not look like a project left open.
    const int code = scriptedCode("MSXENclose");
    gMsxOpenProjects.fetch_sub(1);
    return code;
  };
  // Nodes and links draw on one counter, so every lookup in a run gets its own index. The ID asked
  // for plays no part.
  f.getNodeIndex = [](const char*, int* index) {
    *index = ++gMsxScript->indexCalls;
    return scriptedCode("ENgetnodeindex");
  };
  f.getLinkIndex = [](const char*, int* index) {
    *index = ++gMsxScript->indexCalls;
    return scriptedCode("ENgetlinkindex");
  };
  f.getMassBalanceRatio = [](int, double* ratio) {
    // On failure the caller's variable is left alone. That is why the row with bridge status 3
    // expects "Mass-balance ratio: 0", a value that was not given by the script.
    if (gMsxScript->bridgeCode == 0) {
      *ratio = gMsxScript->ratio;
    }
    return gMsxScript->bridgeCode;
  };
  return f;
}

// A version 5 UUID is computed from its namespace and name, so the same name gives the same UUID
// on every call. The tests can thus work out the UUID of any record from its ID instead of storing
// it.
QUuid scriptUuid(const char* name) {
  return QUuid::createUuidV5(QUuid(), QByteArray("script-") + name);
}

// Junction J1, reservoir R1, tank T1, pipe P1, pump PU1, valve V1; bulk MG species A and wall
// UG species W under square feet.
NetworkHydraulic scriptedNetwork() {
  // One record of each kind keeps the reads per step few enough to count by hand, which the rows
  // that fail at a numbered read depend on.
  NetworkHydraulic n;
  n.name = QStringLiteral("net");
  n.uuid = scriptUuid("net");
  // Takes any of the entity lists: the record type comes from the list itself, and all fields but
  // the ID and UUID keep their defaults.
  auto entity = [](auto& list, const char* id) {
    typename std::decay_t<decltype(list)>::value_type record;
    record.id = QString::fromLatin1(id);
    record.uuid = scriptUuid(id);
    list.append(record);
  };
  entity(n.nodes_junctions, "J1");
  entity(n.nodes_reservoirs, "R1");
  entity(n.nodes_tanks, "T1");
  entity(n.links_pipes, "P1");
  entity(n.links_pumps, "PU1");
  entity(n.links_valves, "V1");
  MultiSpeciesSpecies a;
  a.id = QStringLiteral("A");
  a.uuid = scriptUuid("A");
  MultiSpeciesSpecies w;
  w.id = QStringLiteral("W");
  w.uuid = scriptUuid("W");
  // As a wall species W is read on the pipe but not on nodes, pumps or valves, so P1 has two
  // values and the others one.
  w.type = MultiSpeciesSpeciesType::WALL;
  w.units = MultiSpeciesUnits::UG;
  n.multi_species.species = {a, w};
  return n;
}

// The expected text is asked from the toolkit itself, so the rows give only a code and no wording.
// The buffer is zeroed and two bytes longer than the length passed, so it ends in a zero byte even
// if the text fills that length.
QString scriptMsxText(int code) {
  std::array<char, 257> buffer{};
  MSXgeterror(code, buffer.data(), 255);
  return QString::fromUtf8(buffer.data());
}

// The same for codes that belong to EPANET and not to its multi-species extension, such as 203
// from ENgetnodeindex or 302 from MSXENopen.
QString scriptEnText(int code) {
  std::array<char, 257> buffer{};
  ENgeterror(code, buffer.data(), 255);
  return QString::fromUtf8(buffer.data());
}

// A folder set as TMPDIR for one test, which every run must leave empty.
class ScriptedDriver : public testing::Test {
protected:
  // Both folders are made when the fixture is constructed, before TMPDIR changes. The input files
  // therefore lie outside the watched folder and are not taken for leftovers of a run.
  void SetUp() override {
    ASSERT_TRUE(inputs_.isValid());
    ASSERT_TRUE(temp_.isValid());
    hydFile_ = inputs_.filePath(QStringLiteral("saved.hyd"));
    QFile hyd(hydFile_);
    ASSERT_TRUE(hyd.open(QIODevice::WriteOnly));
    // The scripted engine does not open this file, so its content is free. The driver does want
    // the path to name a file: an empty path and a folder are each refused in the failure rows.
    hyd.write("saved hydraulics");
    hyd.close();
    const char* previous = std::getenv("TMPDIR");
    // The value is copied at once because setenv may invalidate the pointer from getenv. An empty
    // optional means the variable was not set, which differs from set but empty.
    previousTmp_ = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("TMPDIR", temp_.path().toLocal8Bit().constData(), 1);
  }
  // The environment belongs to the whole process, so a variable that was not set before is removed
  // again and not left empty.
  void TearDown() override {
    if (previousTmp_) {
      ::setenv("TMPDIR", previousTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    gMsxScript = nullptr;
  }
  // Hidden entries count as well, so a leftover whose name starts with a dot is found too.
  QStringList tempEntries() const {
    return QDir(temp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  // Runs the driver once with the given script. Without a hyd argument the saved file of the
  // fixture is used; an empty string counts as given and is passed on, which is how the row
  // without a hydraulics file reaches the driver.
  HydraulicSimulationStatus runScript(MsxScript& script, const NetworkHydraulic& network,
                                      MultiSpeciesSimulationResultTimeline& timeline, bool& cancelled,
                                      const EpanetCancelCallback& cancel = {},
                                      const QString& inp = QStringLiteral("x"),
                                      std::optional<QString> hyd = std::nullopt) {
    gMsxScript = &script;
    // Set back for each run, so a count left by an earlier run cannot be read as an overlap.
    gMsxOpenProjects = 0;
    // One table serves all runs because it holds no state of its own; what changes between runs is
    // the script behind the pointer.
    static const EpanetMsxFunctions functions = scriptedMsxFunctions();
    return EpanetMsxProject(functions).run(network, MultiSpeciesRunOptions{}, inp, hyd.value_or(hydFile_),
                                           timeline, cancel, cancelled);
  }

  QTemporaryDir inputs_;
  QTemporaryDir temp_;
  QString hydFile_;
  std::optional<std::string> previousTmp_;
};

// One failure and all that the driver must report for it. The fields from message to details are
// compared with the returned status, the rest with the timeline and the call log.
struct ExpectedMsxFailure {
  const char* name;
  // Changes the inputs of a run before it starts. It gets references, so one row can break the
  // script, the network, the INP text or the hydraulics path and leave the others valid.
  std::function<void(MsxScript&, NetworkHydraulic&, QString& inp, QString& hyd)> setup;
  const char* message;
  E::Stage stage;
  E::Operation operation;
  E::EntityType entity_type;
  // Also the source of the expected UUID, through scriptUuid.
  const char* entity_id;  // a record of the scripted network, or the network
  const char* backend_operation;
  int code;
  int text;  // 0 no backend message, 1 the engine's, 2 the toolkit's
  QStringList details;
  Severity severity;
  Validity validity;
  // Results that must remain in the timeline: those of the steps finished before the failure.
  int results;
  // Whether MSXclose and MSXENclose must each be called once or not at all.
  bool close;
  bool en_close;
};

// The closing calls mirror what was opened. A failure up to and including MSXENopen closes
// nothing, a failed MSXopen closes the EPANET project alone, and any later failure closes both.
TEST_F(ScriptedDriver, EveryFailureGivesItsStatusDiagnosticValidityAndClosingCalls) {
  using S = E::Stage;
  using O = E::Operation;
  using T = E::EntityType;
  // Makes a setup that changes one scripted code. The inner lambda must capture by copy, since it
  // is called long after the parameters of this one are gone.
  const auto code = [](const char* call, int value) {
    return [=](MsxScript& s, NetworkHydraulic&, QString&, QString&) { s.codes[call] = value; };
  };
  const std::vector<ExpectedMsxFailure> rows = {
      {"no hydraulics file",
       [](MsxScript&, NetworkHydraulic&, QString&, QString& hyd) { hyd.clear(); },
       "A reusable EPANET hydraulic results file is required for the multi-species run",
       S::RunQuality,
       O::RunMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "",
       0,
       0,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       false,
       false},
      {"hydraulics path names a folder",
       [](MsxScript&, NetworkHydraulic&, QString&, QString& hyd) { hyd = QFileInfo(hyd).path(); },
       "A reusable EPANET hydraulic results file is required for the multi-species run",
       S::RunQuality,
       O::RunMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "",
       0,
       0,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       false,
       false},
      {"blank INP snapshot",
       [](MsxScript&, NetworkHydraulic&, QString& inp, QString&) { inp = QStringLiteral(" \n\t"); },
       "A configured EPANET INP snapshot matching the reusable hydraulic results is required for the "
       "multi-species "
       "run",
       S::RunQuality,
       O::RunMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "",
       0,
       0,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       false,
       false},
      {"MSXENopen",
       code("MSXENopen", 302),
       "Failed to open the EPANET project for multi-species execution",
       S::RunQuality,
       O::OpenMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "MSXENopen",
       302,
       2,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       false,
       false},
      {"MSXopen",
       code("MSXopen", 506),
       "Failed to open the multi-species reaction model",
       S::RunQuality,
       O::OpenMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "MSXopen",
       506,
       1,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       false,
       true},
      {"MSXusehydfile",
       code("MSXusehydfile", 504),
       "Failed to load the VELTO EPANET hydraulic results for the multi-species run",
       S::RunQuality,
       O::RunMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "MSXusehydfile",
       504,
       1,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       true,
       true},
      {"MSXgetcount",
       code("MSXgetcount", 515),
       "Failed to read the multi-species species count",
       S::ReadResults,
       O::ResolveEntity,
       T::MultiSpeciesSolver,
       "net",
       "MSXgetcount",
       515,
       1,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       true,
       true},
      {"MSXgetIDlen",
       code("MSXgetIDlen", 516),
       "Failed to read a multi-species identifier length",
       S::ReadResults,
       O::ResolveEntity,
       T::MultiSpeciesSolver,
       "net",
       "MSXgetIDlen",
       516,
       1,
       {"MSX species index: 1"},
       Severity::Fatal,
       Validity::NoResults,
       0,
       true,
       true},
      {"MSXgetID",
       code("MSXgetID", 516),
       "Failed to read a multi-species identifier",
       S::ReadResults,
       O::ResolveEntity,
       T::MultiSpeciesSolver,
       "net",
       "MSXgetID",
       516,
       1,
       {"MSX species index: 1"},
       Severity::Fatal,
       Validity::NoResults,
       0,
       true,
       true},
      {"a species of no model species",
       [](MsxScript& s, NetworkHydraulic&, QString&, QString&) {
         // A is still found at index 1, so the failure falls on index 2 and the expected details
         // name ghost.
         s.ids = {"A", "ghost"};
       },
       "EPANET-MSX returned a species that cannot be mapped back to the VELTO model",
       S::ReadResults,
       O::ResolveEntity,
       T::MultiSpeciesSolver,
       "net",
       "MSXgetID",
       0,
       0,
       {"Species: ghost", "MSX species index: 2"},
       Severity::Fatal,
       Validity::NoResults,
       0,
       true,
       true},
      {"a species matched in letter case only",
       [](MsxScript& s, NetworkHydraulic&, QString&, QString&) {
         // IDs are compared with regard to case, so "a" does not stand for the model's A and the
         // run fails at index 1.
         s.ids = {"a", "W"};
       },
       "EPANET-MSX returned a species that cannot be mapped back to the VELTO model",
       S::ReadResults,
       O::ResolveEntity,
       T::MultiSpeciesSolver,
       "net",
       "MSXgetID",
       0,
       0,
       {"Species: a", "MSX species index: 1"},
       Severity::Fatal,
       Validity::NoResults,
       0,
       true,
       true},
      {"ENgetnodeindex",
       code("ENgetnodeindex", 203),
       "Failed to resolve an EPANET node index while preparing multi-species result reads",
       S::ReadResults,
       O::ResolveEntity,
       T::Junction,
       "J1",
       "ENgetnodeindex",
       203,
       2,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       true,
       true},
      {"ENgetlinkindex",
       code("ENgetlinkindex", 204),
       "Failed to resolve an EPANET link index while preparing multi-species result reads",
       S::ReadResults,
       O::ResolveEntity,
       T::Pipe,
       "P1",
       "ENgetlinkindex",
       204,
       2,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       true,
       true},
      {"MSXinit",
       code("MSXinit", 531),
       "Failed to initialize multi-species water-quality state",
       S::RunQuality,
       O::InitializeMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "MSXinit",
       531,
       1,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       true,
       true},
      {"the first MSXstep",
       code("MSXstep1", 513),
       "Failed to advance the multi-species timestep",
       S::RunQuality,
       O::StepMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "MSXstep",
       513,
       1,
       {},
       Severity::Fatal,
       Validity::NoResults,
       0,
       true,
       true},
      {"the third MSXstep",
       code("MSXstep3", 524),
       "Failed to advance the multi-species timestep",
       S::RunQuality,
       O::StepMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "MSXstep",
       524,
       1,
       {},
       Severity::Fatal,
       Validity::Partial,
       2,
       true,
       true},
      {"an invalid time",
       [](MsxScript& s, NetworkHydraulic&, QString&, QString&) {
         // The step at 300 gives one result before the NaN arrives, hence a partial timeline of
         // one.
         s.times = {300.0, kScriptNaN, 900.0};
       },
       "EPANET-MSX returned an invalid simulation time",
       S::RunQuality,
       O::StepMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "MSXstep",
       0,
       0,
       {"Simulation time: nan", "Time left: 5"},
       Severity::Fatal,
       Validity::Partial,
       1,
       true,
       true},
      {"a time that did not advance",
       [](MsxScript& s, NetworkHydraulic&, QString&, QString&) {
         // A repeated time counts as not advancing, not just a smaller one. 300.1 has no exact
         // binary form, so the expected 300.10000000000002 also checks that the details print the
         // time with full precision.
         s.times = {300.1, 300.1, 900.0};
       },
       "EPANET-MSX simulation time did not advance",
       S::RunQuality,
       O::StepMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "MSXstep",
       0,
       0,
       {"Previous simulation time: 300.10000000000002", "Current simulation time: 300.10000000000002"},
       Severity::Fatal,
       Validity::Partial,
       1,
       true,
       true},
      // Per step: J1, R1, T1 one value each, P1 two, PU1 and V1 one: seven reads.
      {"a read failing at the third step",
       [](MsxScript& s, NetworkHydraulic&, QString&, QString&) {
         s.times = {300.1, 600.2, 900.3};
         // Two whole steps use reads 1 to 14, so read 15 is the first of the third step: species A
         // at J1. The unfinished third result is not kept, which leaves two.
         s.failingQualCall = 15;
       },
       "Failed to read a multi-species concentration result",
       S::ReadJunctionResults,
       O::ReadNodeResult,
       T::Junction,
       "J1",
       "MSXgetqual",
       516,
       1,
       {"Species: A", "Species UUID: " + scriptUuid("A").toString(QUuid::WithoutBraces),
        "MSX species index: 1", "Simulation time: 900.29999999999995 s"},
       Severity::Error,
       Validity::Partial,
       2,
       true,
       true},
      {"a non-finite wall value on a pipe",
       [](MsxScript& s, NetworkHydraulic&, QString&, QString&) { s.nanQualCall = 5; },
       "EPANET-MSX returned a non-finite concentration result",
       S::ReadPipeResults,
       O::ReadLinkResult,
       T::Pipe,
       "P1",
       "MSXgetqual",
       0,
       0,
       {"Species: W", "Species UUID: " + scriptUuid("W").toString(QUuid::WithoutBraces),
        "MSX species index: 2", "Simulation time: 300 s"},
       Severity::Error,
       Validity::NoResults,
       0,
       true,
       true},
      {"the mass-balance ratio not read",
       [](MsxScript& s, NetworkHydraulic&, QString&, QString&) { s.bridgeCode = 3; },
       "Failed to read the EPANET-MSX species mass-balance ratio",
       S::ReadStatistics,
       O::ReadStatistic,
       T::MultiSpeciesSolver,
       "net",
       "veltoMsxGetMassBalanceRatio",
       0,
       0,
       {"Species: A", "Species UUID: " + scriptUuid("A").toString(QUuid::WithoutBraces),
        "MSX species index: 1", "Bridge status: 3", "Mass-balance ratio: 0"},
       Severity::Error,
       Validity::Partial,
       2,
       true,
       true},
      {"a non-finite mass-balance ratio",
       [](MsxScript& s, NetworkHydraulic&, QString&, QString&) { s.ratio = kScriptNaN; },
       "Failed to read the EPANET-MSX species mass-balance ratio",
       S::ReadStatistics,
       O::ReadStatistic,
       T::MultiSpeciesSolver,
       "net",
       "veltoMsxGetMassBalanceRatio",
       0,
       0,
       {"Species: A", "Species UUID: " + scriptUuid("A").toString(QUuid::WithoutBraces),
        "MSX species index: 1", "Bridge status: 0", "Mass-balance ratio: nan"},
       Severity::Error,
       Validity::Partial,
       2,
       true,
       true},
      {"MSXclose after every step",
       code("MSXclose", 508),
       "Failed to close the multi-species reaction model",
       S::CloseQuality,
       O::CloseMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "MSXclose",
       508,
       1,
       {},
       Severity::Error,
       Validity::Complete,
       3,
       true,
       true},
      {"MSXENclose after every step",
       code("MSXENclose", 102),
       "Failed to close the EPANET project after the multi-species run",
       S::CloseQuality,
       O::CloseMultiSpecies,
       T::MultiSpeciesSolver,
       "net",
       "MSXENclose",
       102,
       2,
       {},
       Severity::Error,
       Validity::Complete,
       3,
       true,
       true},
  };
  for (const ExpectedMsxFailure& row : rows) {
    SCOPED_TRACE(row.name);
    // A new script for each row, so that neither a failing code nor the call log carries over to
    // the next.
    MsxScript script;
    NetworkHydraulic network = scriptedNetwork();
    // Must hold more than white space, because a blank snapshot is refused before the engine is
    // opened.
    QString inp = QStringLiteral("[TITLE]\n");
    QString hyd = hydFile_;
    row.setup(script, network, inp, hyd);
    MultiSpeciesSimulationResultTimeline timeline;
    timeline.results.append(MultiSpeciesSimulationResult{});  // a previous run's, to be dropped
    // Starts as true, so the check below passes only if the run itself clears it.
    bool cancelled = true;
    const HydraulicSimulationStatus status = runScript(script, network, timeline, cancelled, {}, inp, hyd);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(status.success);
    EXPECT_EQ(status.message.toStdString(), row.message);
    EXPECT_EQ(status.stage, row.stage);
    EXPECT_EQ(status.operation, row.operation);
    EXPECT_EQ(status.entity_type, row.entity_type);
    EXPECT_EQ(status.entity_id.toStdString(), row.entity_id);
    EXPECT_EQ(status.entity_uuid, scriptUuid(row.entity_id));
    EXPECT_EQ(status.backend, QStringLiteral("EPANET-MSX"));
    EXPECT_EQ(status.backend_operation.toStdString(), row.backend_operation);
    EXPECT_EQ(status.backend_code, row.code);
    EXPECT_EQ(status.backend_message, row.text == 1   ? scriptMsxText(row.code)
                                      : row.text == 2 ? scriptEnText(row.code)
                                                      : QString());
    EXPECT_EQ(status.details, row.details);
    // The property is set for failures at a value or a ratio. Failures while species and indices
    // are resolved have the stage ReadResults and name no property.
    const bool read = row.stage == S::ReadJunctionResults || row.stage == S::ReadPipeResults ||
                      row.stage == S::ReadStatistics;
    EXPECT_EQ(status.property, read ? E::Property::Quality : E::Property::None);
    // The outcome of the run and the validity of its results are separate: when only a closing
    // call fails, the status is a failure while all three results stay and count as complete.
    EXPECT_EQ(timeline.validity, row.validity);
    EXPECT_EQ(timeline.status.message, status.message);
    // For both ratio rows this is 2 and not 3: the ratios are read with the last result, and a
    // failure there drops that result although its concentrations were read.
    EXPECT_EQ(timeline.results.size(), row.results);
    // Stops the test here if the count is wrong, since the next lines index the first diagnostic.
    ASSERT_EQ(timeline.diagnostics.size(), 1);
    EXPECT_EQ(timeline.diagnostics[0].severity, row.severity);
    EXPECT_EQ(timeline.diagnostics[0].message, status.message);
    const auto called = [&](const char* call) {
      return std::count(script.calls.begin(), script.calls.end(), std::string(call));
    };
    // Exactly one call, so a second close on the error path would be caught. A failing MSXclose
    // must still be followed by MSXENclose.
    EXPECT_EQ(called("MSXclose"), row.close ? 1 : 0);
    EXPECT_EQ(called("MSXENclose"), row.en_close ? 1 : 0);
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(' ').toStdString();
  }
}

TEST_F(ScriptedDriver, ThePreparationFailuresOfTheWriterAndTheFolder) {
  MsxScript script;
  NetworkHydraulic network = scriptedNetwork();
  // The first UUID belongs to no record of the network, which makes the model invalid before any
  // file is needed.
  network.multi_species.sources = {
      {scriptUuid("nowhere"), scriptUuid("A"), MultiSpeciesSourceType::CONC, 1.0, QUuid()}};
  MultiSpeciesSimulationResultTimeline timeline;
  bool cancelled = false;
  HydraulicSimulationStatus status = runScript(script, network, timeline, cancelled);
  // The expected message comes from the validator itself, so the test holds the driver to passing
  // it on and not to a wording.
  EXPECT_EQ(status.message, validateEpanetMultiSpeciesModel(network).message);
  EXPECT_EQ(status.backend, QStringLiteral("EPANET"));  // the writer's status, unchanged
  EXPECT_EQ(timeline.validity, Validity::NoResults);
  ASSERT_EQ(timeline.diagnostics.size(), 1);
  EXPECT_EQ(timeline.diagnostics[0].severity, Severity::Fatal);
  // An invalid model must be refused before the engine is touched.
  EXPECT_TRUE(script.calls.empty());

  // A temporary location that is a file: no folder can be made in it.
  const QString notAFolder = inputs_.filePath(QStringLiteral("plain-file"));
  QFile file(notAFolder);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ::setenv("TMPDIR", notAFolder.toLocal8Bit().constData(), 1);
  // TMPDIR now points at a plain file until TearDown restores it. The timeline of the first half
  // is used again, so its fields must be set anew by this run.
  MsxScript second;
  status = runScript(second, scriptedNetwork(), timeline, cancelled);
  EXPECT_EQ(status.message,
            QStringLiteral("Failed to create a temporary directory for the multi-species run: the temporary "
                           "folder '%1' is a file, not a folder")
                .arg(notAFolder));
  EXPECT_EQ(status.operation, E::Operation::OpenMultiSpecies);
  // This failure is the driver's own, so it names EPANET-MSX, unlike the writer's status above.
  EXPECT_EQ(status.backend, QStringLiteral("EPANET-MSX"));
  EXPECT_EQ(timeline.validity, Validity::NoResults);
  EXPECT_TRUE(second.calls.empty());
}

// Files may grow to 16 bytes only: the INP snapshot cannot be written.
TEST_F(ScriptedDriver, AFileThatCannotBeWrittenFailsBeforeTheEngine) {
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write fails with an error that the driver can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without special rights. The INP text of 64 characters does not fit in 16 bytes.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  MsxScript script;
  MultiSpeciesSimulationResultTimeline timeline;
  bool cancelled = false;
  const HydraulicSimulationStatus status =
      runScript(script, scriptedNetwork(), timeline, cancelled, {}, QString(64, QLatin1Char('x')));
  // The limit holds for the whole process, so it is lifted before the checks: a report written to
  // a file by the test framework would be cut short by it. The handler goes back after the limit.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(status.message,
            QStringLiteral("Failed to write the temporary INP/MSX files for the multi-species run"));
  EXPECT_EQ(status.stage, E::Stage::RunQuality);
  EXPECT_EQ(status.operation, E::Operation::OpenMultiSpecies);
  EXPECT_EQ(status.backend, QStringLiteral("EPANET-MSX"));
  EXPECT_EQ(timeline.validity, Validity::NoResults);
  EXPECT_TRUE(script.calls.empty());
  EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(ScriptedDriver, AFullRunReadsEveryEntityAndKeepsItsStartTime) {
  MsxScript script;
  MultiSpeciesSimulationResultTimeline timeline;
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
  // The start time is an input that must outlive the run, while the results in the same timeline
  // are replaced by it.
  timeline.start_time = start;
  bool cancelled = true;
  const HydraulicSimulationStatus status = runScript(script, scriptedNetwork(), timeline, cancelled);
  ASSERT_TRUE(status.success);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(timeline.start_time, start);
  EXPECT_EQ(timeline.validity, Validity::Complete);
  ASSERT_EQ(timeline.results.size(), 3);
  for (qsizetype i = 0; i < 3; ++i) {
    const MultiSpeciesSimulationResult& r = timeline.results[i];
    // 300, 600 and 900 s: each result carries the time its step returned.
    EXPECT_EQ(r.time_s, 300.0 * static_cast<double>(i + 1));
    EXPECT_EQ(r.status.backend, QStringLiteral("EPANET-MSX"));
    ASSERT_EQ(r.junctions.size(), 1);
    EXPECT_EQ(r.junctions[0].id, QStringLiteral("J1"));
    EXPECT_EQ(r.junctions[0].values.size(), 1);
    EXPECT_EQ(r.reservoirs[0].values.size(), 1);
    EXPECT_EQ(r.tanks[0].values.size(), 1);
    EXPECT_EQ(r.pumps[0].values.size(), 1);
    EXPECT_EQ(r.valves[0].values.size(), 1);
    ASSERT_EQ(r.pipes[0].values.size(), 2);
    EXPECT_EQ(r.pipes[0].values[0].value, 2.0);                    // bulk MG: as read
    // A square foot is 0.09290304 square metres and a milligram is 1000 micrograms, so the divisor
    // is 1000 x 0.09290304 = 92.90304 and the 2.0 read becomes about 0.0215 milligrams per square
    // metre.
    EXPECT_DOUBLE_EQ(r.pipes[0].values[1].value, 2.0 / 92.90304);  // wall UG under FT2
    // The ratios, one for each of the two species, belong to the last result alone; earlier ones
    // have none.
    EXPECT_EQ(r.mass_balance.size(), i == 2 ? 2 : 0);
  }
  // The ratios keep the order of the species, so the second belongs to W.
  EXPECT_EQ(timeline.results[2].mass_balance[1].species_uuid, scriptUuid("W"));
  EXPECT_EQ(timeline.results[2].mass_balance[1].ratio, 0.97);

  // No species from the engine: entries without values and no ratios.
  MsxScript none;
  // The engine now reports a count of 0. That is no error: the steps still run and give their
  // results.
  none.ids.clear();
  ASSERT_TRUE(runScript(none, scriptedNetwork(), timeline, cancelled).success);
  // Three and not six: the results of the run before were replaced, not added to.
  ASSERT_EQ(timeline.results.size(), 3);
  EXPECT_TRUE(timeline.results[2].pipes[0].values.isEmpty());
  EXPECT_TRUE(timeline.results[2].mass_balance.isEmpty());
  EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(ScriptedDriver, CancellationAtEachPollingPoint) {
  // Polls: before the checks, after the files, then before every step and after every result.
  struct Row {
    int poll;
    // A cancelled run without results is None, not the NoResults of a failed one.
    Validity validity;
    int results;
    bool opened;
  };
  // Polls 3, 5 and 7 come before the three steps and polls 4, 6 and 8 after their results.
  // Stopping at 7 therefore keeps two results, and stopping at 8 keeps all three, yet the timeline
  // still counts as partial.
  const Row rows[] = {{1, Validity::None, 0, false},   {2, Validity::None, 0, false},
                      {3, Validity::None, 0, true},    {4, Validity::Partial, 1, true},
                      {7, Validity::Partial, 2, true}, {8, Validity::Partial, 3, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.poll);
    MsxScript script;
    int polls = 0;
    bool filesSeen = false;
    MultiSpeciesSimulationResultTimeline timeline;
    bool cancelled = false;
    const HydraulicSimulationStatus status = runScript(script, scriptedNetwork(), timeline, cancelled, [&] {
      // Looks into the folder during the run, since the files are gone once it returns. One
      // sighting at any poll is enough.
      filesSeen = filesSeen || !tempEntries().isEmpty();
      return ++polls == row.poll;
    });
    // Cancelling is not a failure: the status stays a success and the separate flag tells the
    // caller.
    EXPECT_TRUE(status.success);
    EXPECT_EQ(status.backend, QStringLiteral("EPANET-MSX"));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(timeline.validity, row.validity);
    EXPECT_EQ(timeline.results.size(), row.results);
    // The callback must not be asked again once it has said stop.
    EXPECT_EQ(polls, row.poll);
    EXPECT_EQ(filesSeen, row.poll > 1);  // nothing written when cancelled at once
    const bool opened = std::count(script.calls.begin(), script.calls.end(), "MSXENopen") == 1;
    EXPECT_EQ(opened, row.opened);
    // A run cancelled after the open must still close the project, exactly once.
    EXPECT_EQ(std::count(script.calls.begin(), script.calls.end(), "MSXENclose"), row.opened ? 1 : 0);
    // The ratios are read before the last poll, so even a run cancelled there has them.
    if (row.results == 3) {
      EXPECT_EQ(timeline.results[2].mass_balance.size(), 2);
    }
    EXPECT_TRUE(tempEntries().isEmpty());
  }
}

TEST_F(ScriptedDriver, RunsOnTwoThreadsNeverOverlapInTheEngine) {
  MsxScript script;
  script.times.clear();
  for (int i = 1; i <= 40; ++i) {
    // Forty steps, from 60 to 2400 s. With the pause of 200 microseconds a run stays at least 8 ms
    // in the engine, long enough for the other thread to try to enter.
    script.times.push_back(60.0 * i);
  }
  script.stepPause = std::chrono::microseconds(200);
  // The globals are set once here, before the threads start. runScript would write them again for
  // every run while the other thread was using them.
  gMsxScript = &script;
  gMsxOverlap = false;
  gMsxOpenProjects = 0;
  static const EpanetMsxFunctions functions = scriptedMsxFunctions();
  // Both threads share the script, whose call counters each run resets when it opens the engine.
  std::atomic<int> successes{0};
  std::atomic<int> fullRuns{0};
  auto runThree = [&] {
    for (int i = 0; i < 3; ++i) {
      // Timeline and flag belong to one run; what the threads share is the script, the function
      // table, the network-free inputs of the fixture and the two atomic counters.
      MultiSpeciesSimulationResultTimeline timeline;
      bool cancelled = false;
      const HydraulicSimulationStatus status =
          EpanetMsxProject(functions).run(scriptedNetwork(), MultiSpeciesRunOptions{}, QStringLiteral("x"),
                                          hydFile_, timeline, {}, cancelled);
      successes += status.success ? 1 : 0;
      // A second check for tangled runs: had another run reset the step counter midway, this one
      // would not end with exactly 40 results.
      fullRuns += timeline.results.size() == 40 ? 1 : 0;
    }
  };
  std::thread first(runThree);
  std::thread second(runThree);
  // Both threads must have ended before the log is read without the mutex and before the script
  // leaves scope.
  first.join();
  second.join();
  EXPECT_FALSE(gMsxOverlap.load());
  EXPECT_EQ(successes.load(), 6);
  EXPECT_EQ(fullRuns.load(), 6);
  // The log is not cleared between runs, so it holds the opens of all of them: two threads with
  // three runs each.
  EXPECT_EQ(std::count(script.calls.begin(), script.calls.end(), "MSXENopen"), 6);
  EXPECT_TRUE(tempEntries().isEmpty());
}

}  // namespace
}  // namespace velto::simulation
