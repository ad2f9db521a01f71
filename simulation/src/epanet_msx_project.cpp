/*
 * Runs an EPANET-MSX water-quality simulation on top of hydraulic results that were computed
 * earlier, and collects concentrations into a timeline. The run writes the network text and the
 * exported reaction model to a temporary folder, opens the EPANET project and then the model, and
 * maps engine indices back to model UUIDs. It then steps until no time is left, reading the
 * entities after each step. Engine calls go through a table of functions and happen under one
 * process-wide lock. Results gathered before a failure or a cancel stay in the timeline, and its
 * validity tells how far they can be used.
 */
#include "epanet_msx_project.h"

#include "epanet_msx_exporter.h"
#include "epanet_msx_statuses.h"

#include <velto_epanet_legacy.h>
#include <velto_epanetmsx.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;

// A species that will be reported, tied to the index by which the engine knows it. The divisor is
// the scale used on export, so dividing an engine value by it gives back the model's unit.
struct IndexedMsxSpecies {
  QString id;
  QUuid uuid;
  int msx_index = 0;
  MultiSpeciesSpeciesType type = MultiSpeciesSpeciesType::BULK;
  MultiSpeciesUnits units = MultiSpeciesUnits::MG;
  double divisor = 1.0;
};

// A node or link with the index that EPANET gave for its ID. The ID and UUID are kept so that
// results and errors can be expressed in terms of the model.
struct IndexedMsxEntity {
  QString id;
  QUuid uuid;
  int index = 0;
};

// One kind of entity read after every step.
struct MsxEntityKind {
  // Either MSX_NODE or MSX_LINK. It decides how the engine reads the entity index, since nodes and
  // links are numbered separately and index 5 may exist in both.
  int object = MSX_NODE;
  E::EntityType entity_type = E::EntityType::None;
  E::Stage stage = E::Stage::None;
  E::Operation operation = E::Operation::None;
  // Tells whether wall species are read for this kind; run sets it for pipes alone.
  bool wall = false;
  std::vector<IndexedMsxEntity> entities;
};

// EPANET-MSX keeps its open project in global state, so two runs in one process must not overlap.
// The function-local static gives one mutex for the whole process, and its initialisation is
// thread-safe by the rules of the language.
std::mutex& msxMutex() {
  static std::mutex mutex;
  return mutex;
}

// Writes 17 significant digits, enough to tell any two different doubles apart. This matters in
// the message about time not advancing, where two nearly equal times are shown.
QString msxTimeText(double value) {
  return QString::number(value, 'g', 17);
}

// Writes the text as UTF-8 and replaces an existing file. Returns false for a file that can't be
// opened, a short write or a failed flush.
bool writeMsxTextFile(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return false;
  }
  // Converted first so that the result of the write is compared with a count of bytes. Text with
  // non-ASCII characters has more bytes than characters.
  const QByteArray bytes = text.toUtf8();
  // Flushed here, so that a full disk shows as an error of this write, not of the close.
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  return written && file.error() == QFileDevice::NoError;
}

// Looks up the engine index of each record by ID and appends the results in record order. The node
// and link lookups share a signature, so one template serves all six kinds. It stops at the first
// ID that the engine rejects, leaving the entries found so far in the output.
template <class Record>
HydraulicSimulationStatus resolveMsxEntities(const QList<Record>& records, int (*lookup)(const char*, int*),
                                             const char* lookupName, E::EntityType entityType,
                                             const char* message, std::vector<IndexedMsxEntity>& out) {
  out.reserve(static_cast<std::size_t>(records.size()));
  for (const Record& record : records) {
    int index = 0;
    // The temporary byte array lives until the end of this full expression, so the pointer stays
    // valid during the call and must not be stored for later.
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
  values.reserve(static_cast<qsizetype>(species.size()));
  for (const IndexedMsxSpecies& s : species) {
    // Wall species are skipped for kinds without a wall, which makes their value lists shorter
    // than those of pipes. Values must therefore be matched by species UUID and not by position.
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
      // Undoes the export scaling: a reading of 250 for a bulk species in UG has the divisor 1000
      // and is stored as 0.25. The continue skips the failure handling below, which both error
      // branches share.
      values.append({s.uuid, value / s.divisor});
      continue;
    }
    failure.property = E::Property::Quality;
    failure.entity_index = entity.index;
    failure.details =
        QStringList{QStringLiteral("Species: %1").arg(s.id),
                    QStringLiteral("Species UUID: %1").arg(s.uuid.toString(QUuid::WithoutBraces)),
                    QStringLiteral("MSX species index: %1").arg(s.msx_index),
                    QStringLiteral("Simulation time: %1 s").arg(msxTimeText(t))};
    return failure;
  }
  return msxSuccessStatus();
}

// Connects a position in the kinds vector of run with the list that receives its entries. The
// order has to match that vector, or pump values, say, would end up among the valves.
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
    // Position 5, the valves. The default also keeps the function returning a reference for any
    // other number.
    default:
      return result.valves;
  }
}

}  // namespace

const EpanetMsxFunctions& epanetMsxEngineFunctions() {
  // The entries are matched to the table by position. Several of these functions have the same
  // signature, so swapping two of them, such as the node and link lookups, would still compile.
  static const EpanetMsxFunctions functions{MSXENopen,      MSXopen,
                                            MSXusehydfile,  MSXgetcount,
                                            MSXgetIDlen,    MSXgetID,
                                            MSXinit,        MSXstep,
                                            MSXgetqual,     MSXclose,
                                            MSXENclose,     ENgetnodeindex,
                                            ENgetlinkindex, veltoMsxGetMassBalanceRatio};
  return functions;
}

// Carries out one complete simulation and returns the same status that it records in the timeline.
// A cancelled run counts as a success and is recognised by the cancelled flag, so callers must
// look at both. The hydraulics file and the network text have to belong together, and both must
// match the given network, because entities are looked up by their IDs.
HydraulicSimulationStatus EpanetMsxProject::run(const NetworkHydraulic& network,
                                                const MultiSpeciesRunOptions& options, const QString& inpText,
                                                const QString& hydraulicsFile,
                                                MultiSpeciesSimulationResultTimeline& timeline,
                                                const EpanetCancelCallback& cancel, bool& cancelled) const {
  const EpanetMsxFunctions& f = functions_;
  cancelled = false;
  // Saved before the timeline is reset, so a start time set by the caller survives while old
  // results and diagnostics are dropped. An invalid one is replaced by the current UTC time.
  const QDateTime start = timeline.start_time;
  timeline = MultiSpeciesSimulationResultTimeline();
  timeline.start_time = start.isValid() ? start : QDateTime::currentDateTimeUtc();

  // Ends a cancelled run without an error. Results stored so far are kept and marked Partial; with
  // none stored, the validity is None.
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
  auto adapterFailure = [&](E::Stage stage, E::Operation operation, const char* message) {
    return msxAdapterErrorStatus(stage, operation, E::EntityType::MultiSpeciesSolver, network.name,
                                 network.uuid, QLatin1String(message));
  };
  // The last argument tells whether the code came from an EPANET call or from an EPANET-MSX call,
  // because each has its own set of error numbers.
  auto engineFailure = [&](int code, E::Stage stage, E::Operation operation, const char* call,
                           const char* message, bool fromEpanet) {
    return msxErrorStatus(code, stage, operation, QLatin1String(call), E::EntityType::MultiSpeciesSolver,
                          network.name, network.uuid, QLatin1String(message), fromEpanet);
  };

  // Cancellation is polled here, again once the files are written, before each step and after each
  // stored result. It is not polled during an engine call, so a cancel takes effect when the
  // current call returns.
  if (epanetCancelRequested(cancel)) {
    return cancelledRun();
  }
  const QFileInfo hydraulics(hydraulicsFile);
  if (hydraulicsFile.isEmpty() || !hydraulics.exists() || !hydraulics.isFile()) {
    return failed(
        adapterFailure(E::Stage::RunQuality, E::Operation::RunMultiSpecies,
                       "A reusable EPANET hydraulic results file is required for the multi-species run"));
  }
  // Only checks that there is some text. Whether it fits the hydraulics file can't be seen here
  // and is up to the caller.
  if (inpText.trimmed().isEmpty()) {
    return failed(
        adapterFailure(E::Stage::RunQuality, E::Operation::RunMultiSpecies,
                       "A configured EPANET INP snapshot matching the reusable hydraulic results is "
                       "required for the multi-species run"));
  }
  QString msxText;
  // Validation of the model and the run options happens inside this call, so an invalid model is
  // rejected before the engine or the disk is touched.
  const HydraulicSimulationStatus written = retrieveEpanetMsxText(network, options, msxText);
  if (!written.success) {
    return failed(written);
  }
  // The folder is deleted with everything in it when this object goes out of scope. The engine is
  // closed before each return that follows its opening, so its files are no longer open when the
  // deletion happens.
  QTemporaryDir folder;
  if (!folder.isValid()) {
    return failed(adapterFailure(E::Stage::RunQuality, E::Operation::OpenMultiSpecies,
                                 "Failed to create a temporary directory for the multi-species run"));
  }
  const QString inpPath = folder.filePath(QStringLiteral("network.inp"));
  const QString msxPath = folder.filePath(QStringLiteral("network.msx"));
  // The encoded paths are held in named variables because the engine receives raw pointers into
  // them; they stay valid until the run ends.
  const QByteArray inpFile = QFile::encodeName(inpPath);
  const QByteArray msxFile = QFile::encodeName(msxPath);
  const QByteArray rptFile = QFile::encodeName(folder.filePath(QStringLiteral("network.rpt")));
  const QByteArray outFile = QFile::encodeName(folder.filePath(QStringLiteral("network.out")));
  const QByteArray hydFile = QFile::encodeName(hydraulicsFile);
  if (!writeMsxTextFile(inpPath, inpText) || !writeMsxTextFile(msxPath, msxText)) {
    return failed(adapterFailure(E::Stage::RunQuality, E::Operation::OpenMultiSpecies,
                                 "Failed to write the temporary INP/MSX files for the multi-species run"));
  }
  if (epanetCancelRequested(cancel)) {
    return cancelledRun();
  }

  const MultiSpeciesAreaUnits areaUnits = network.multi_species.options.area_units;
  // Taken only after the export and the file writes, so that part of several runs can overlap. It
  // is held until the function returns, and a run that waited here sees a cancel request at the
  // top of the stepping loop.
  std::lock_guard<std::mutex> lock(msxMutex());
  // The EPANET project has to be open before the reaction model, which refers to its nodes and
  // links by ID.
  int code = f.enOpen(inpFile.constData(), rptFile.constData(), outFile.constData());
  if (code != 0) {
    return failed(engineFailure(code, E::Stage::RunQuality, E::Operation::OpenMultiSpecies, "MSXENopen",
                                "Failed to open the EPANET project for multi-species execution", true));
  }
  code = f.open(msxFile.constData());
  if (code != 0) {
    // The reaction model did not open, so just the EPANET project is closed here, without the
    // model's own closing call.
    f.enClose();
    return failed(engineFailure(code, E::Stage::RunQuality, E::Operation::OpenMultiSpecies, "MSXopen",
                                "Failed to open the multi-species reaction model", false));
  }
  // From here on both closing calls are made on every way out.
  auto closeAndFail = [&](const HydraulicSimulationStatus& status) {
    // Closes in the reverse order of opening. The return codes are ignored so that the failure
    // which led here is the one reported.
    f.close();
    f.enClose();
    return failed(status);
  };
  // Attaches the finished hydraulics, so the run doesn't solve them again. This must come before
  // the quality state is initialised.
  code = f.useHydFile(hydFile.constData());
  if (code != 0) {
    return closeAndFail(
        engineFailure(code, E::Stage::RunQuality, E::Operation::RunMultiSpecies, "MSXusehydfile",
                      "Failed to load the VELTO EPANET hydraulic results for the multi-species run", false));
  }
  int count = 0;
  code = f.getCount(MSX_SPECIES, &count);
  if (code != 0) {
    return closeAndFail(engineFailure(code, E::Stage::ReadResults, E::Operation::ResolveEntity, "MSXgetcount",
                                      "Failed to read the multi-species species count", false));
  }
  // The engine knows species by index and ID, while the model uses UUIDs. The first map leads from
  // ID to UUID and the second from UUID to the full record, which supplies the type and units for
  // the divisor.
  QHash<QString, QUuid> uuidById;
  QHash<QUuid, MultiSpeciesSpecies> speciesByUuid;
  for (const MultiSpeciesSpecies& species : network.multi_species.species) {
    uuidById.insert(species.id, species.uuid);
    speciesByUuid.insert(species.uuid, species);
  }
  // An empty selection means that all species are reported.
  const QList<QUuid>& selected = options.output_species_uuids;
  std::vector<IndexedMsxSpecies> reported;
  // Engine indices start at 1, so the loop runs up to and including count.
  for (int i = 1; i <= count; ++i) {
    const QString indexLine = QStringLiteral("MSX species index: %1").arg(i);
    int length = 0;
    code = f.getIdLen(MSX_SPECIES, i, &length);
    if (code != 0) {
      HydraulicSimulationStatus status =
          engineFailure(code, E::Stage::ReadResults, E::Operation::ResolveEntity, "MSXgetIDlen",
                        "Failed to read a multi-species identifier length", false);
      status.details = QStringList{indexLine};
      return closeAndFail(status);
    }
    // One byte more than the reported length leaves room for the terminator: an ID of 3 characters
    // gets a buffer of 4. A negative length is treated as 0, so the buffer has at least one byte.
    std::vector<char> buffer(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    code = f.getId(MSX_SPECIES, i, buffer.data(), static_cast<int>(buffer.size()));
    if (code != 0) {
      HydraulicSimulationStatus status =
          engineFailure(code, E::Stage::ReadResults, E::Operation::ResolveEntity, "MSXgetID",
                        "Failed to read a multi-species identifier", false);
      status.details = QStringList{indexLine};
      return closeAndFail(status);
    }
    // Forces a terminator, so the conversion below can't read past the buffer even if the call
    // filled it completely.
    buffer.back() = '\0';
    const QString id = QString::fromUtf8(buffer.data());
    const auto found = uuidById.constFind(id);
    // A species with a null UUID counts as unmapped too, because its results could not be assigned
    // to a model record.
    if (found == uuidById.constEnd() || found->isNull()) {
      HydraulicSimulationStatus status =
          adapterFailure(E::Stage::ReadResults, E::Operation::ResolveEntity,
                         "EPANET-MSX returned a species that cannot be mapped back to the VELTO model");
      status.backend_operation = QStringLiteral("MSXgetID");
      status.details = QStringList{QStringLiteral("Species: %1").arg(id), indexLine};
      return closeAndFail(status);
    }
    // Filtered only after the mapping, so a species that can't be mapped fails the run even if it
    // was not selected.
    if (!selected.isEmpty() && !selected.contains(*found)) {
      continue;
    }
    // The operator would insert a default record for a missing key, but each UUID found above was
    // put into this map in the same loop.
    const MultiSpeciesSpecies& record = speciesByUuid[*found];
    // Uses the same function and the same area units as the export. The two must agree, or the
    // reported wall concentrations would be off by a constant factor.
    reported.push_back(
        {id, *found, i, record.type, record.units, epanetMsxConcentrationScale(record, areaUnits)});
  }

  // The six kinds are filled by position, in the order that msxEntriesOf expects. Both places have
  // to change together.
  std::vector<MsxEntityKind> kinds(6);
  kinds[0] = {
      MSX_NODE, E::EntityType::Junction, E::Stage::ReadJunctionResults, E::Operation::ReadNodeResult, false,
      {}};
  kinds[1] = {
      MSX_NODE, E::EntityType::Reservoir, E::Stage::ReadReservoirResults, E::Operation::ReadNodeResult, false,
      {}};
  kinds[2] = {MSX_NODE, E::EntityType::Tank, E::Stage::ReadTankResults, E::Operation::ReadNodeResult, false,
              {}};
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
  // Indices are resolved once, before stepping, so that the loop needs no ID lookups. Each later
  // call runs only if the earlier ones succeeded, and a single failure ends the run before any
  // result exists.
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
  if (!resolved.success) {
    return closeAndFail(resolved);
  }
  // Initialised last, when the hydraulics are attached and the indices are known; stepping starts
  // directly from this state.
  code = f.init(1);
  if (code != 0) {
    return closeAndFail(engineFailure(code, E::Stage::RunQuality, E::Operation::InitializeMultiSpecies,
                                      "MSXinit", "Failed to initialize multi-species water-quality state",
                                      false));
  }

  // Passed along with each failure from here on, and read after closing to choose the final status
  // and validity.
  HydraulicSimulationStatus firstFailure = msxSuccessStatus();
  bool stopped = false;
  double t = 0.0;
  // Any positive value would do: it only lets the loop start, and the first step overwrites it.
  double timeLeft = 1.0;
  // Negative while no step has been stored, which switches off the check for advancing time on the
  // first pass.
  double previous = -1.0;
  // Problems inside the loop lead to a break and not to a return, so control reaches the closing
  // calls below.
  while (timeLeft > 0.0) {
    if (epanetCancelRequested(cancel)) {
      stopped = true;
      break;
    }
    code = f.step(&t, &timeLeft);
    if (code != 0) {
      appendMsxFailure(timeline,
                       engineFailure(code, E::Stage::RunQuality, E::Operation::StepMultiSpecies, "MSXstep",
                                     "Failed to advance the multi-species timestep", false),
                       firstFailure, Severity::Fatal);
      break;
    }
    // Checked before the times are used. A NaN in timeLeft would make the loop condition false,
    // and the run would end looking complete.
    if (!std::isfinite(t) || t < 0.0 || !std::isfinite(timeLeft) || timeLeft < 0.0) {
      HydraulicSimulationStatus status = adapterFailure(E::Stage::RunQuality, E::Operation::StepMultiSpecies,
                                                        "EPANET-MSX returned an invalid simulation time");
      status.backend_operation = QStringLiteral("MSXstep");
      status.details = QStringList{QStringLiteral("Simulation time: %1").arg(msxTimeText(t)),
                                   QStringLiteral("Time left: %1").arg(msxTimeText(timeLeft))};
      appendMsxFailure(timeline, status, firstFailure, Severity::Fatal);
      break;
    }
    // Protects against an endless loop when the engine keeps returning the same time: 300 s
    // followed by 300 s is a failure, while 300 s followed by 360 s is accepted.
    if (previous >= 0.0 && !(t > previous)) {
      HydraulicSimulationStatus status = adapterFailure(E::Stage::RunQuality, E::Operation::StepMultiSpecies,
                                                        "EPANET-MSX simulation time did not advance");
      status.backend_operation = QStringLiteral("MSXstep");
      status.details = QStringList{QStringLiteral("Previous simulation time: %1").arg(msxTimeText(previous)),
                                   QStringLiteral("Current simulation time: %1").arg(msxTimeText(t))};
      appendMsxFailure(timeline, status, firstFailure, Severity::Fatal);
      break;
    }
    // Built as a local object and stored only when everything has been read, so a failed read
    // doesn't leave a half-filled time in the timeline.
    MultiSpeciesSimulationResult result;
    result.time_s = t;
    result.status = msxSuccessStatus();
    HydraulicSimulationStatus read = msxSuccessStatus();
    // The break in the inner loop leaves that loop alone, so the success test here is what stops
    // the remaining kinds.
    for (std::size_t k = 0; k < kinds.size() && read.success; ++k) {
      QList<MultiSpeciesSimulationResultEntry>& entries = msxEntriesOf(result, k);
      entries.reserve(static_cast<qsizetype>(kinds[k].entities.size()));
      for (const IndexedMsxEntity& entity : kinds[k].entities) {
        MultiSpeciesSimulationResultEntry entry{entity.id, entity.uuid, {}};
        read = readMsxSpeciesValues(f, kinds[k], entity, t, reported, entry.values);
        if (!read.success) {
          break;
        }
        entries.append(std::move(entry));
      }
    }
    if (!read.success) {
      appendMsxFailure(timeline, read, firstFailure, Severity::Error);
      break;
    }
    // The mass balance is read after the final step and before the model is closed. Only the last
    // result carries it; a run that stops early has none.
    if (timeLeft <= 0.0) {
      for (const IndexedMsxSpecies& s : reported) {
        double ratio = 0.0;
        const int bridge = f.getMassBalanceRatio(s.msx_index, &ratio);
        // A ratio that is infinite or NaN counts as a failure even when the call itself reports
        // success.
        if (bridge != 0 || !std::isfinite(ratio)) {
          HydraulicSimulationStatus status =
              adapterFailure(E::Stage::ReadStatistics, E::Operation::ReadStatistic,
                             "Failed to read the EPANET-MSX species mass-balance ratio");
          status.backend_operation = QStringLiteral("veltoMsxGetMassBalanceRatio");
          status.property = E::Property::Quality;
          status.details =
              QStringList{QStringLiteral("Species: %1").arg(s.id),
                          QStringLiteral("Species UUID: %1").arg(s.uuid.toString(QUuid::WithoutBraces)),
                          QStringLiteral("MSX species index: %1").arg(s.msx_index),
                          QStringLiteral("Bridge status: %1").arg(bridge),
                          QStringLiteral("Mass-balance ratio: %1").arg(msxTimeText(ratio))};
          read = status;
          break;
        }
        result.mass_balance.append({s.uuid, ratio});
      }
      // The final result is not stored in this case, although its concentrations were read, so the
      // timeline ends one step earlier.
      if (!read.success) {
        appendMsxFailure(timeline, read, firstFailure, Severity::Error);
        break;
      }
    }
    timeline.results.append(std::move(result));
    // The result just stored is kept, so a cancel noticed here gives Partial and not None.
    if (epanetCancelRequested(cancel)) {
      stopped = true;
      break;
    }
    previous = t;
  }

  // A failed close is recorded, but the EPANET project is still closed afterwards.
  code = f.close();
  if (code != 0) {
    appendMsxFailure(timeline,
                     engineFailure(code, E::Stage::CloseQuality, E::Operation::CloseMultiSpecies, "MSXclose",
                                   "Failed to close the multi-species reaction model", false),
                     firstFailure, Severity::Error);
  }
  code = f.enClose();
  if (code != 0) {
    appendMsxFailure(
        timeline,
        engineFailure(code, E::Stage::CloseQuality, E::Operation::CloseMultiSpecies, "MSXENclose",
                      "Failed to close the EPANET project after the multi-species run", true),
        firstFailure, Severity::Error);
  }
  // Tested once both closing calls are done, so a cancelled run also releases the engine.
  // Cancellation takes precedence over failures recorded while closing.
  if (stopped) {
    return cancelledRun();
  }
  if (firstFailure.success) {
    timeline.status = msxSuccessStatus();
    timeline.validity = MultiSpeciesSimulationResultValidity::Complete;
    return timeline.status;
  }
  timeline.status = firstFailure;
  // The validity depends on what was stored and on where the run failed. A failure on the first
  // step gives NoResults, and one on the third step, with two results stored, gives Partial.
  if (timeline.results.isEmpty()) {
    timeline.validity = MultiSpeciesSimulationResultValidity::NoResults;
  } else if (firstFailure.stage == E::Stage::CloseQuality || firstFailure.stage == E::Stage::Cleanup) {
    // A failure in the closing stage comes after the last step has been read, so the stored
    // results still cover the whole simulated period.
    timeline.validity = MultiSpeciesSimulationResultValidity::Complete;
  } else {
    timeline.validity = MultiSpeciesSimulationResultValidity::Partial;
  }
  return firstFailure;
}

}  // namespace velto::simulation
