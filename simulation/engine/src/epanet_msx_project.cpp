/*
 * Runs a multi-species water-quality simulation through EPANET-MSX and collects per-step
 * concentrations into a timeline. The run validates its inputs, writes scratch INP and MSX files,
 * opens the project and then the model under a process-wide lock, loads saved hydraulics, and maps
 * species and network entities to engine indexes. It then steps to the end, converting each value
 * back to the model's units. Failures travel as status values: those before the first step end the
 * run at once, while later ones keep the steps already read. The model and project are closed
 * before the final status is decided.
 */
#include "epanet_msx_project.h"

#include "checked_list_detach.h"
#include "epanet_msx_exporter.h"
#include "epanet_msx_statuses.h"
#include "scratch_folder.h"

#include <velto_epanet_legacy.h>
#include <velto_epanetmsx.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;

// Built once per run by `resolveReportedSpecies` and then read at each step, so the model's
// species records need not be looked up again for every value.
struct IndexedMsxSpecies {
  QString id;
  QUuid uuid;
  int msx_index = 0;
  MultiSpeciesSpeciesType type = MultiSpeciesSpeciesType::BULK;
  MultiSpeciesUnits units = MultiSpeciesUnits::MG;
  // The exporter's factor from model amounts to file amounts, so results are divided by it. For a
  // bulk species in UG the factor is 1000, and an engine value of 250 becomes 0.25 mg. For a wall
  // species in MG with FT2 areas it is 0.09290304, which turns an amount per square foot into one
  // per square metre.
  double divisor = 1.0;
};

// The index belongs to the project open during this run. It must not be kept for a later run,
// which resolves its own.
struct IndexedMsxEntity {
  QString id;
  QUuid uuid;
  int index = 0;
};

// One kind of entity read after every step.
struct MsxEntityKind {
  // Passed to `MSXgetqual` to say whether the entity index counts nodes or links; the same index
  // means different things in the two.
  int object = MSX_NODE;
  E::EntityType entity_type = E::EntityType::None;
  E::Stage stage = E::Stage::None;
  E::Operation operation = E::Operation::None;
  // True when wall species are read for this kind. `resolveEntityKinds` sets it for pipes alone;
  // elsewhere a wall species is left out of the values, not reported as zero.
  bool wall = false;
  std::vector<IndexedMsxEntity> entities;
};

// One mutex shared by all project objects, since the engine keeps its model and project as
// process-wide state. The function-local static is built on first use, which C++ makes
// thread-safe.
std::mutex& msxMutex() {
  static std::mutex mutex;
  return mutex;
}

// Seventeen significant digits are enough to recover any double exactly, so two times that differ
// in the last bit also differ in a message. The cost is noise such as 0.10000000000000001 for 0.1.
QString msxTimeText(double value) {
  return QString::number(value, 'g', 17);
}

bool writeMsxTextFile(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return false;
  }
  // The length compared below is that of the UTF-8 bytes, not of the QString, because one
  // character may take several bytes.
  const QByteArray bytes = text.toUtf8();
  // Flushed here, so that a full disk shows as an error of this write, not of the close.
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  return written && file.error() == QFileDevice::NoError;
}

// Looks up each record by its text identifier in the open project and appends its index in list
// order. The first identifier that the engine rejects ends the work, leaving the entities found so
// far in `out`. The final `true` passed to the status marks the code as one from EPANET, not from
// EPANET-MSX.
template <class Record>
HydraulicSimulationStatus resolveMsxEntities(const QList<Record>& records, int (*lookup)(const char*, int*),
                                             const char* lookupName, E::EntityType entityType,
                                             const char* message, std::vector<IndexedMsxEntity>& out) {
  out.reserve(static_cast<std::size_t>(records.size()));
  for (const Record& record : records) {
    int index = 0;
    // The temporary UTF-8 array lives until the end of this full expression, so the pointer stays
    // valid for the whole lookup call.
    const int code = lookup(record.id.toUtf8().constData(), &index);
    if (code != 0) {
      return msxErrorStatus(code, E::Stage::ReadResults, E::Operation::ResolveEntity,
                            QLatin1String(lookupName), entityType, record.id, record.uuid,
                            QLatin1String(message), true);
    }
    out.push_back({record.id, record.uuid, index});
  }
  return msxSuccessStatus();
}

// The values of one entity at time `t`; a failed or non-finite read gives its failure.
HydraulicSimulationStatus readMsxSpeciesValues(const EpanetMsxFunctions& f, const MsxEntityKind& kind,
                                               const IndexedMsxEntity& entity, double t,
                                               const std::vector<IndexedMsxSpecies>& species,
                                               QList<MultiSpeciesResultValue>& values) {
  // An upper bound: wall species skipped below leave the list shorter.
  values.reserve(static_cast<qsizetype>(species.size()));
  for (const IndexedMsxSpecies& s : species) {
    // Tested before the engine call, so a wall species costs no read and can raise no error on a
    // kind without walls.
    if (s.type == MultiSpeciesSpeciesType::WALL && !kind.wall) {
      continue;
    }
    double value = 0.0;
    const int code = f.getQual(kind.object, entity.index, s.msx_index, &value);
    HydraulicSimulationStatus failure;
    if (code != 0) {
      failure = msxErrorStatus(code, kind.stage, kind.operation, QStringLiteral("MSXgetqual"),
                               kind.entity_type, entity.id, entity.uuid,
                               QStringLiteral("Failed to read a multi-species concentration result"), false);
    } else if (!std::isfinite(value)) {
      failure =
          msxAdapterErrorStatus(kind.stage, kind.operation, kind.entity_type, entity.id, entity.uuid,
                                QStringLiteral("EPANET-MSX returned a non-finite concentration result"));
      failure.backend_operation = QStringLiteral("MSXgetqual");
    } else {
      // The one path that goes on to the next species. Both failure branches fall through to the
      // shared code below, which adds the species, index and time to the status.
      values.append({s.uuid, value / s.divisor});
      continue;
    }
    failure.property = E::Property::Quality;
    failure.entity_index = entity.index;
    failure.details =
        checkedListOf({QStringLiteral("Species: %1").arg(s.id),
                       QStringLiteral("Species UUID: %1").arg(s.uuid.toString(QUuid::WithoutBraces)),
                       QStringLiteral("MSX species index: %1").arg(s.msx_index),
                       QStringLiteral("Simulation time: %1 s").arg(msxTimeText(t))});
    return failure;
  }
  return msxSuccessStatus();
}

// The numbers must match the order in which `resolveEntityKinds` fills `kinds`. Changing one
// without the other would file results under the wrong kind with no error. The default stands for
// index 5, the valves.
QList<MultiSpeciesSimulationResultEntry>& msxEntriesOf(MultiSpeciesSimulationResult& result,
                                                       std::size_t kind) {
  switch (kind) {
    case 0:
      return result.junctions;
    case 1:
      return result.reservoirs;
    case 2:
      return result.tanks;
    case 3:
      return result.pipes;
    case 4:
      return result.pumps;
    default:
      return result.valves;
  }
}

// The failures a run reports, named after the network.
struct MsxFailures {
  // Held by reference, so the network must outlive this object; `run` keeps both for the length of
  // the call.
  const NetworkHydraulic& network;

  HydraulicSimulationStatus adapter(E::Stage stage, E::Operation operation, const char* message) const {
    return msxAdapterErrorStatus(stage, operation, E::EntityType::MultiSpeciesSolver, network.name,
                                 network.uuid, QLatin1String(message));
  }
  HydraulicSimulationStatus engine(int code, E::Stage stage, E::Operation operation, const char* call,
                                   const char* message, bool fromEpanet) const {
    // `fromEpanet` says whose error code this is: true for calls on the EPANET project, false for
    // calls on the MSX model. Callers must pass the one that fits `call`.
    return msxErrorStatus(code, stage, operation, QLatin1String(call), E::EntityType::MultiSpeciesSolver,
                          network.name, network.uuid, QLatin1String(message), fromEpanet);
  }
};

// The input files of a run, written to a private temporary folder.
struct MsxRunFiles {
  // The encoded paths are owned here because the engine is handed raw pointers into them. `run`
  // keeps this object alive past the last engine call that uses them.
  QByteArray inp, msx, report, output, hydraulics;
};

// Runs before any file is written or engine call made. It tests that the hydraulics path names an
// existing regular file and that the INP text holds more than white space; it does not compare the
// two with each other.
HydraulicSimulationStatus checkMsxRunInputs(const MsxFailures& fail, const QString& inpText,
                                            const QString& hydraulicsFile) {
  const QFileInfo hydraulics(hydraulicsFile);
  if (hydraulicsFile.isEmpty() || !hydraulics.exists() || !hydraulics.isFile()) {
    return fail.adapter(E::Stage::RunQuality, E::Operation::RunMultiSpecies,
                        "A reusable EPANET hydraulic results file is required for the multi-species run");
  }
  if (inpText.trimmed().isEmpty()) {
    return fail.adapter(E::Stage::RunQuality, E::Operation::RunMultiSpecies,
                        "A configured EPANET INP snapshot matching the reusable hydraulic results is "
                        "required for the multi-species run");
  }
  return msxSuccessStatus();
}

HydraulicSimulationStatus writeMsxRunFiles(const MsxFailures& fail, const ScratchFolder& folder,
                                           const QString& inpText, const QString& msxText,
                                           const QString& hydraulicsFile, MsxRunFiles& files) {
  if (!folder.isValid()) {
    return msxAdapterErrorStatus(
        E::Stage::RunQuality, E::Operation::OpenMultiSpecies, E::EntityType::MultiSpeciesSolver,
        fail.network.name, fail.network.uuid,
        QStringLiteral("Failed to create a temporary directory for the multi-species run: %1")
            .arg(folder.error()));
  }
  // Fixed names cannot clash between runs as long as each run has its own folder. The INP and MSX
  // files are written below, whereas the report and output names are just passed on for the engine
  // to use.
  const QString inpPath = folder.filePath(QStringLiteral("network.inp"));
  const QString msxPath = folder.filePath(QStringLiteral("network.msx"));
  files.inp = QFile::encodeName(inpPath);
  files.msx = QFile::encodeName(msxPath);
  files.report = QFile::encodeName(folder.filePath(QStringLiteral("network.rpt")));
  files.output = QFile::encodeName(folder.filePath(QStringLiteral("network.out")));
  // The caller's own hydraulics file is used in place and is not copied into the scratch folder.
  files.hydraulics = QFile::encodeName(hydraulicsFile);
  if (!writeMsxTextFile(inpPath, inpText) || !writeMsxTextFile(msxPath, msxText)) {
    return fail.adapter(E::Stage::RunQuality, E::Operation::OpenMultiSpecies,
                        "Failed to write the temporary INP/MSX files for the multi-species run");
  }
  return msxSuccessStatus();
}

// The species the run reports, each with its engine index and the scale of its results.
HydraulicSimulationStatus resolveReportedSpecies(const EpanetMsxFunctions& f, const MsxFailures& fail,
                                                 const NetworkHydraulic& network,
                                                 const MultiSpeciesRunOptions& options,
                                                 std::vector<IndexedMsxSpecies>& reported) {
  int count = 0;
  int code = f.getCount(MSX_SPECIES, &count);
  if (code != 0) {
    return fail.engine(code, E::Stage::ReadResults, E::Operation::ResolveEntity, "MSXgetcount",
                       "Failed to read the multi-species species count", false);
  }
  // Two hops lead from the engine back to the model: identifier to UUID, then UUID to the full
  // record. If an identifier occurs twice, the later insertion replaces the earlier one.
  QHash<QString, QUuid> uuidById;
  QHash<QUuid, MultiSpeciesSpecies> speciesByUuid;
  for (const MultiSpeciesSpecies& species : network.multi_species.species) {
    uuidById.insert(species.id, species.uuid);
    speciesByUuid.insert(species.uuid, species);
  }
  const MultiSpeciesAreaUnits areaUnits = network.multi_species.options.area_units;
  const QList<QUuid>& selected = options.output_species_uuids;
  // Engine indexes start at 1, so the loop includes `count`. `reported` therefore follows the
  // engine's order, not the order of the requested UUIDs.
  for (int i = 1; i <= count; ++i) {
    const QString indexLine = QStringLiteral("MSX species index: %1").arg(i);
    int length = 0;
    code = f.getIdLen(MSX_SPECIES, i, &length);
    if (code != 0) {
      HydraulicSimulationStatus status =
          fail.engine(code, E::Stage::ReadResults, E::Operation::ResolveEntity, "MSXgetIDlen",
                      "Failed to read a multi-species identifier length", false);
      status.details = checkedListOf({indexLine});
      return status;
    }
    // One byte more than the identifier for the terminator, so a length of 3 gives a buffer of 4.
    // A negative length is treated as 0, which keeps the conversion to an unsigned size from
    // wrapping to a huge value.
    std::vector<char> buffer(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    code = f.getId(MSX_SPECIES, i, buffer.data(), static_cast<int>(buffer.size()));
    if (code != 0) {
      HydraulicSimulationStatus status =
          fail.engine(code, E::Stage::ReadResults, E::Operation::ResolveEntity, "MSXgetID",
                      "Failed to read a multi-species identifier", false);
      status.details = checkedListOf({indexLine});
      return status;
    }
    // Ends the text inside the buffer whatever the engine wrote, so the conversion below cannot
    // read beyond it.
    buffer.back() = '\0';
    const QString id = QString::fromUtf8(buffer.data());
    const auto found = uuidById.constFind(id);
    // This comes before the selection test, so an engine species that the model does not know
    // fails the run even when only other species were requested.
    if (found == uuidById.constEnd() || found->isNull()) {
      HydraulicSimulationStatus status =
          fail.adapter(E::Stage::ReadResults, E::Operation::ResolveEntity,
                       "EPANET-MSX returned a species that cannot be mapped back to the VELTO model");
      status.backend_operation = QStringLiteral("MSXgetID");
      status.details = checkedListOf({QStringLiteral("Species: %1").arg(id), indexLine});
      return status;
    }
    // An empty selection means that all species are reported.
    if (!selected.isEmpty() && !selected.contains(*found)) {
      continue;
    }
    const MultiSpeciesSpecies& record = speciesByUuid[*found];
    // The divisor comes from the same function that defines the exporter's scale, so writing and
    // reading amounts stay inverse to each other.
    reported.push_back(
        {id, *found, i, record.type, record.units, epanetMsxConcentrationScale(record, areaUnits)});
  }
  return msxSuccessStatus();
}

// The entities read after every step, by kind (junctions, reservoirs, tanks, pipes, pumps, valves),
// each with its engine index.
HydraulicSimulationStatus resolveEntityKinds(const EpanetMsxFunctions& f, const NetworkHydraulic& network,
                                             std::vector<MsxEntityKind>& kinds) {
  // The position of each kind is a contract with `msxEntriesOf`. The entity lists start empty and
  // are filled by the lookups below, which stop at the first kind that fails.
  kinds.assign(6, MsxEntityKind{});
  kinds[0] = {
      MSX_NODE, E::EntityType::Junction, E::Stage::ReadJunctionResults, E::Operation::ReadNodeResult, false,
      {}};
  kinds[1] = {
      MSX_NODE, E::EntityType::Reservoir, E::Stage::ReadReservoirResults, E::Operation::ReadNodeResult, false,
      {}};
  kinds[2] = {MSX_NODE, E::EntityType::Tank, E::Stage::ReadTankResults, E::Operation::ReadNodeResult, false,
              {}};
  // Pipes are the one kind with `wall` set, so their entries can hold both bulk and wall species.
  kinds[3] = {MSX_LINK, E::EntityType::Pipe, E::Stage::ReadPipeResults, E::Operation::ReadLinkResult, true,
              {}};
  kinds[4] = {MSX_LINK, E::EntityType::Pump, E::Stage::ReadPumpResults, E::Operation::ReadLinkResult, false,
              {}};
  kinds[5] = {MSX_LINK, E::EntityType::Valve, E::Stage::ReadValveResults, E::Operation::ReadLinkResult, false,
              {}};
  const char* nodeMessage =
      "Failed to resolve an EPANET node index while preparing multi-species result reads";
  const char* linkMessage =
      "Failed to resolve an EPANET link index while preparing multi-species result reads";
  HydraulicSimulationStatus resolved =
      resolveMsxEntities(network.nodes_junctions, f.getNodeIndex, "ENgetnodeindex", E::EntityType::Junction,
                         nodeMessage, kinds[0].entities);
  if (resolved.success) {
    resolved = resolveMsxEntities(network.nodes_reservoirs, f.getNodeIndex, "ENgetnodeindex",
                                  E::EntityType::Reservoir, nodeMessage, kinds[1].entities);
  }
  if (resolved.success) {
    resolved = resolveMsxEntities(network.nodes_tanks, f.getNodeIndex, "ENgetnodeindex", E::EntityType::Tank,
                                  nodeMessage, kinds[2].entities);
  }
  if (resolved.success) {
    resolved = resolveMsxEntities(network.links_pipes, f.getLinkIndex, "ENgetlinkindex", E::EntityType::Pipe,
                                  linkMessage, kinds[3].entities);
  }
  if (resolved.success) {
    resolved = resolveMsxEntities(network.links_pumps, f.getLinkIndex, "ENgetlinkindex", E::EntityType::Pump,
                                  linkMessage, kinds[4].entities);
  }
  if (resolved.success) {
    resolved = resolveMsxEntities(network.links_valves, f.getLinkIndex, "ENgetlinkindex",
                                  E::EntityType::Valve, linkMessage, kinds[5].entities);
  }
  return resolved;
}

// A step's time must be finite, not negative, and past the step before.
HydraulicSimulationStatus checkStepTime(const MsxFailures& fail, double t, double timeLeft, double previous) {
  const auto failure = [&fail](const char* message, const QStringList& details) {
    HydraulicSimulationStatus status =
        fail.adapter(E::Stage::RunQuality, E::Operation::StepMultiSpecies, message);
    status.backend_operation = QStringLiteral("MSXstep");
    status.details = details;
    return status;
  };
  // Finiteness is tested explicitly because every comparison with NaN is false: a NaN time would
  // pass `t < 0.0`, and a NaN time left would end the stepping loop as if the run were complete.
  if (!std::isfinite(t) || t < 0.0 || !std::isfinite(timeLeft) || timeLeft < 0.0) {
    return failure("EPANET-MSX returned an invalid simulation time",
                   {QStringLiteral("Simulation time: %1").arg(msxTimeText(t)),
                    QStringLiteral("Time left: %1").arg(msxTimeText(timeLeft))});
  }
  // A negative `previous` means no step has been accepted yet, so a first time of 0 is allowed.
  // After that equality fails too: 300 followed by 300 is an error, which also stops a stalled
  // engine from looping forever.
  if (previous >= 0.0 && !(t > previous)) {
    return failure("EPANET-MSX simulation time did not advance",
                   {QStringLiteral("Previous simulation time: %1").arg(msxTimeText(previous)),
                    QStringLiteral("Current simulation time: %1").arg(msxTimeText(t))});
  }
  return msxSuccessStatus();
}

// Every entity's reported species after the step that reached `t`.
HydraulicSimulationStatus readStepValues(const EpanetMsxFunctions& f, const std::vector<MsxEntityKind>& kinds,
                                         const std::vector<IndexedMsxSpecies>& reported, double t,
                                         MultiSpeciesSimulationResult& result) {
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    QList<MultiSpeciesSimulationResultEntry>& entries = msxEntriesOf(result, k);
    entries.reserve(static_cast<qsizetype>(kinds[k].entities.size()));
    for (const IndexedMsxEntity& entity : kinds[k].entities) {
      // The entry is appended even if it has no values. When only wall species are reported, for
      // example, each junction still gets an entry with an empty list.
      MultiSpeciesSimulationResultEntry entry{entity.id, entity.uuid, {}};
      HydraulicSimulationStatus read = readMsxSpeciesValues(f, kinds[k], entity, t, reported, entry.values);
      if (!read.success) {
        return read;
      }
      entries.append(std::move(entry));
    }
  }
  return msxSuccessStatus();
}

// Each reported species' mass-balance ratio, read after the last step.
HydraulicSimulationStatus readMassBalance(const EpanetMsxFunctions& f, const MsxFailures& fail,
                                          const std::vector<IndexedMsxSpecies>& reported,
                                          MultiSpeciesSimulationResult& result) {
  for (const IndexedMsxSpecies& s : reported) {
    double ratio = 0.0;
    // The return value is the bridge function's own status, not an engine error code, so a failure
    // becomes an adapter status with the number in its details.
    const int bridge = f.getMassBalanceRatio(s.msx_index, &ratio);
    if (bridge != 0 || !std::isfinite(ratio)) {
      HydraulicSimulationStatus status =
          fail.adapter(E::Stage::ReadStatistics, E::Operation::ReadStatistic,
                       "Failed to read the EPANET-MSX species mass-balance ratio");
      status.backend_operation = QStringLiteral("veltoMsxGetMassBalanceRatio");
      status.property = E::Property::Quality;
      status.details =
          checkedListOf({QStringLiteral("Species: %1").arg(s.id),
                         QStringLiteral("Species UUID: %1").arg(s.uuid.toString(QUuid::WithoutBraces)),
                         QStringLiteral("MSX species index: %1").arg(s.msx_index),
                         QStringLiteral("Bridge status: %1").arg(bridge),
                         QStringLiteral("Mass-balance ratio: %1").arg(msxTimeText(ratio))});
      return status;
    }
    result.mass_balance.append({s.uuid, ratio});
  }
  return msxSuccessStatus();
}

// Steps the engine to the end of the run, reading the results of each step; the first failure is
// kept in `firstFailure`. False when the run was cancelled.
bool stepToTheEnd(const EpanetMsxFunctions& f, const MsxFailures& fail,
                  const std::vector<MsxEntityKind>& kinds, const std::vector<IndexedMsxSpecies>& reported,
                  const EpanetCancelCallback& cancel, MultiSpeciesSimulationResultTimeline& timeline,
                  HydraulicSimulationStatus& firstFailure) {
  // The starting `timeLeft` just lets the loop begin, as the first step overwrites it. The
  // starting `previous` is negative so that a first step at time 0 passes the check.
  double t = 0.0;
  double timeLeft = 1.0;
  double previous = -1.0;
  while (timeLeft > 0.0) {
    if (epanetCancelRequested(cancel)) {
      return false;
    }
    const int code = f.step(&t, &timeLeft);
    if (code != 0) {
      appendMsxFailure(timeline,
                       fail.engine(code, E::Stage::RunQuality, E::Operation::StepMultiSpecies, "MSXstep",
                                   "Failed to advance the multi-species timestep", false),
                       firstFailure, Severity::Fatal);
      // True here means "not cancelled", not "succeeded"; the caller learns of the failure from
      // `firstFailure`.
      return true;
    }
    // Checked before any result is read, so values never enter the timeline under an invalid or
    // repeated time.
    if (HydraulicSimulationStatus time = checkStepTime(fail, t, timeLeft, previous); !time.success) {
      appendMsxFailure(timeline, time, firstFailure, Severity::Fatal);
      return true;
    }
    MultiSpeciesSimulationResult result;
    result.time_s = t;
    result.status = msxSuccessStatus();
    HydraulicSimulationStatus read = readStepValues(f, kinds, reported, t, result);
    // Negative times left were refused above, so this holds just for the step that ends at 0. Mass
    // balance is therefore attached to the last result alone.
    if (read.success && timeLeft <= 0.0) {
      read = readMassBalance(f, fail, reported, result);
    }
    // The result is appended only after this point, so a step that was read in part is dropped
    // whole and the earlier steps remain.
    if (!read.success) {
      appendMsxFailure(timeline, read, firstFailure, Severity::Error);
      return true;
    }
    timeline.results.append(std::move(result));
    // A second poll after the reads, which can be long on a large network. The step just appended
    // is kept, and a request seen here after the last step still counts as a cancelled run.
    if (epanetCancelRequested(cancel)) {
      return false;
    }
    previous = t;
  }
  return true;
}

// Closes the engine's open model and project when it goes, unless the run closed them itself.
class EngineCloser {
public:
  // Create it only once both the model and the project are open, since both flags start true and
  // the destructor closes both.
  explicit EngineCloser(const EpanetMsxFunctions& functions) : f_(functions) {}
  EngineCloser(const EngineCloser&) = delete;
  EngineCloser& operator=(const EngineCloser&) = delete;
  ~EngineCloser() { closeNow(); }

  // Closes the model and the project now; their codes, 0 for those already closed.
  std::pair<int, int> closeNow() noexcept {
    // The model is closed before the project it runs on. Both closes are tried even if the first
    // returns an error, and the flags then turn later calls, including the destructor's, into
    // no-ops returning 0.
    const int model = modelOpen_ ? f_.close() : 0;
    const int project = projectOpen_ ? f_.enClose() : 0;
    modelOpen_ = projectOpen_ = false;
    return {model, project};
  }

private:
  const EpanetMsxFunctions& f_;
  bool modelOpen_ = true;
  bool projectOpen_ = true;
};

// A failure to close the model or the project, as `EngineCloser::closeNow` gave their codes, is
// kept in `firstFailure`.
void reportClose(const std::pair<int, int>& codes, const MsxFailures& fail,
                 MultiSpeciesSimulationResultTimeline& timeline, HydraulicSimulationStatus& firstFailure) {
  if (codes.first != 0) {
    appendMsxFailure(timeline,
                     fail.engine(codes.first, E::Stage::CloseQuality, E::Operation::CloseMultiSpecies,
                                 "MSXclose", "Failed to close the multi-species reaction model", false),
                     firstFailure, Severity::Error);
  }
  if (codes.second != 0) {
    appendMsxFailure(
        timeline,
        fail.engine(codes.second, E::Stage::CloseQuality, E::Operation::CloseMultiSpecies, "MSXENclose",
                    "Failed to close the EPANET project after the multi-species run", true),
        firstFailure, Severity::Error);
  }
}

// The timeline's status and validity once the engine is closed.
HydraulicSimulationStatus finishTimeline(MultiSpeciesSimulationResultTimeline& timeline,
                                         const HydraulicSimulationStatus& firstFailure) {
  // `firstFailure` decides alone, so an error while closing cannot hide an earlier one. With three
  // steps planned, a failure in the third gives Partial, whereas a close failure after all three
  // gives Complete, because the results themselves are whole. A failure with no stored step gives
  // NoResults.
  if (firstFailure.success) {
    timeline.status = msxSuccessStatus();
    timeline.validity = MultiSpeciesSimulationResultValidity::Complete;
    return timeline.status;
  }
  timeline.status = firstFailure;
  if (timeline.results.isEmpty()) {
    timeline.validity = MultiSpeciesSimulationResultValidity::NoResults;
  } else if (firstFailure.stage == E::Stage::CloseQuality || firstFailure.stage == E::Stage::Cleanup) {
    timeline.validity = MultiSpeciesSimulationResultValidity::Complete;
  } else {
    timeline.validity = MultiSpeciesSimulationResultValidity::Partial;
  }
  return firstFailure;
}

}  // namespace

const EpanetMsxFunctions& epanetMsxEngineFunctions() {
  // Initialised by position, so the order here must follow the members of `EpanetMsxFunctions`.
  // Swapping two entries with the same signature, such as the node and link lookups, would still
  // compile.
  static const EpanetMsxFunctions functions{MSXENopen,      MSXopen,
                                            MSXusehydfile,  MSXgetcount,
                                            MSXgetIDlen,    MSXgetID,
                                            MSXinit,        MSXstep,
                                            MSXgetqual,     MSXclose,
                                            MSXENclose,     ENgetnodeindex,
                                            ENgetlinkindex, veltoMsxGetMassBalanceRatio};
  return functions;
}

HydraulicSimulationStatus EpanetMsxProject::run(const NetworkHydraulic& network,
                                                const MultiSpeciesRunOptions& options, const QString& inpText,
                                                const QString& hydraulicsFile,
                                                MultiSpeciesSimulationResultTimeline& timeline,
                                                const EpanetCancelCallback& cancel, bool& cancelled) const {
  const EpanetMsxFunctions& f = functions_;
  const MsxFailures fail{network};
  cancelled = false;
  // `timeline` is both input and output: its start time is saved before the reset wipes it, and
  // the current UTC time stands in when the caller gave none.
  const QDateTime start = timeline.start_time;
  timeline = MultiSpeciesSimulationResultTimeline();
  timeline.start_time = start.isValid() ? start : QDateTime::currentDateTimeUtc();

  // Cancelling is not a failure, so the status is success and callers must look at `cancelled` to
  // tell such a run from a finished one. Steps already read are kept and marked Partial.
  auto cancelledRun = [&]() {
    cancelled = true;
    timeline.status = msxSuccessStatus();
    timeline.validity = timeline.results.isEmpty() ? MultiSpeciesSimulationResultValidity::None
                                                   : MultiSpeciesSimulationResultValidity::Partial;
    return timeline.status;
  };
  auto failed = [&](const HydraulicSimulationStatus& status) {
    failTimeline(timeline, status);
    return status;
  };

  if (epanetCancelRequested(cancel)) {
    return cancelledRun();
  }
  if (HydraulicSimulationStatus inputs = checkMsxRunInputs(fail, inpText, hydraulicsFile); !inputs.success) {
    return failed(inputs);
  }
  QString msxText;
  // Model and request errors surface here, before a scratch folder exists or the engine lock is
  // taken.
  const HydraulicSimulationStatus written = retrieveEpanetMsxText(network, options, msxText);
  if (!written.success) {
    return failed(written);
  }
  // Declared before the lock and the closer, so it is destroyed after them, and the folder
  // outlasts the engine's use of the files in it.
  const ScratchFolder folder("velto-epanet-msx");
  MsxRunFiles files;
  if (HydraulicSimulationStatus status =
          writeMsxRunFiles(fail, folder, inpText, msxText, hydraulicsFile, files);
      !status.success) {
    return failed(status);
  }
  if (epanetCancelRequested(cancel)) {
    return cancelledRun();
  }

  // Held until `run` returns. As the closer is declared later it is destroyed first, so the engine
  // is closed before another run can enter.
  std::lock_guard<std::mutex> lock(msxMutex());
  int code = f.enOpen(files.inp.constData(), files.report.constData(), files.output.constData());
  if (code != 0) {
    return failed(fail.engine(code, E::Stage::RunQuality, E::Operation::OpenMultiSpecies, "MSXENopen",
                              "Failed to open the EPANET project for multi-species execution", true));
  }
  // The model's pipes react on this thread alone: the engine's thread count is left at one, so
  // that no OpenMP team is started. An OpenMP runtime that cannot start a worker ends the process
  // (libgomp exits, libomp aborts), which a run short of memory or threads must never do.
  code = f.open(files.msx.constData());
  if (code != 0) {
    // The closer does not exist yet, so the project is closed by hand. Its code is dropped in
    // favour of the failure to open the model.
    f.enClose();
    return failed(fail.engine(code, E::Stage::RunQuality, E::Operation::OpenMultiSpecies, "MSXopen",
                              "Failed to open the multi-species reaction model", false));
  }
  // The engine's model and project are the process's: whatever way the run leaves from here (memory
  // that runs out throws), both are closed, or every later run would find them open.
  EngineCloser closer(f);
  // The saved hydraulics must be loaded before `MSXinit` and the first step, which work from them.
  code = f.useHydFile(files.hydraulics.constData());
  if (code != 0) {
    return failed(fail.engine(code, E::Stage::RunQuality, E::Operation::RunMultiSpecies, "MSXusehydfile",
                              "Failed to load the VELTO EPANET hydraulic results for the multi-species run",
                              false));
  }
  std::vector<IndexedMsxSpecies> reported;
  if (HydraulicSimulationStatus status = resolveReportedSpecies(f, fail, network, options, reported);
      !status.success) {
    return failed(status);
  }
  std::vector<MsxEntityKind> kinds;
  if (HydraulicSimulationStatus resolved = resolveEntityKinds(f, network, kinds); !resolved.success) {
    return failed(resolved);
  }
  code = f.init(1);
  if (code != 0) {
    return failed(fail.engine(code, E::Stage::RunQuality, E::Operation::InitializeMultiSpecies, "MSXinit",
                              "Failed to initialize multi-species water-quality state", false));
  }

  HydraulicSimulationStatus firstFailure = msxSuccessStatus();
  const bool finished = stepToTheEnd(f, fail, kinds, reported, cancel, timeline, firstFailure);
  // Closed explicitly, not left to the destructor, which would discard the codes. This happens
  // before the cancellation test, so the engine is closed either way, and a close error can still
  // become the run's first failure.
  reportClose(closer.closeNow(), fail, timeline, firstFailure);
  if (!finished) {
    return cancelledRun();
  }
  return finishTimeline(timeline, firstFailure);
}

}  // namespace velto::simulation
