// The INP import driver and the two tables it reads from the source text before the toolkit's
// units are switched: pump speeds and the junctions that carry a demand in the file.
#include "epanet_inp_import_support.h"

#include "epanet_status_helpers.h"

#include <velto/simulation/regular_file_read.h>
#include <velto/simulation/run_result_heap_policy.h>

#include <velto_epanet.h>

#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <functional>
#include <new>

namespace velto::simulation {

using velto::model::NetworkHydraulic;
namespace E = HydraulicSimulationStatusEnums;

namespace {

constexpr double kKilowattsPerHorsepower = 0.7457;

HydraulicSimulationStatus pumpFailure(const QString& pumpId, const QString& message) {
  return makeEpanetStatus(E::Stage::ReadInput, E::Operation::ReadInput, E::EntityType::Pump, pumpId, message);
}

// Every constant-power pump's power in kilowatts. The toolkit reads POWER as horsepower whatever
// the file's units (an SI file's kilowatts are divided by 0.7457 on reading) and the unit switch
// leaves it so: either way the value times 0.7457 is the file's power in kW.
HydraulicSimulationStatus normalizePumpPower(EpanetProject& project) {
  const EN_Project ph = project.handle();
  int links = 0;
  // The toolkit call sits in the argument list, so links is filled before the status is tested,
  // and code 0 takes the same path as any other.
  HydraulicSimulationStatus status = readFailure(
      project, EN_getcount(ph, EN_LINKCOUNT, &links), QStringLiteral("EN_getcount(EN_LINKCOUNT)"),
      QStringLiteral("Failed to inspect pumps while normalizing EPANET units"), E::EntityType::Pump);
  if (!status.success) {
    return status;
  }
  // Toolkit indices start at 1 and include the count itself.
  for (int index = 1; index <= links; ++index) {
    int type = EN_PIPE;
    status = readFailure(project, EN_getlinktype(ph, index, &type), QStringLiteral("EN_getlinktype"),
                         QStringLiteral("Failed to inspect pump type while normalizing EPANET units"),
                         E::EntityType::Pump);
    if (!status.success) {
      return status;
    }
    if (type != EN_PUMP) {
      continue;
    }
    double power = 0.0;
    status = readFailure(project, EN_getlinkvalue(ph, index, EN_PUMP_POWER, &power),
                         QStringLiteral("EN_getlinkvalue(EN_PUMP_POWER)"),
                         QStringLiteral("Failed to read pump power while normalizing EPANET units"),
                         E::EntityType::Pump);
    if (!status.success) {
      return status;
    }
    // Only a positive power is written back. The conversion must run once per project: 10 HP
    // becomes 7.457 kW, and a second pass would turn that into about 5.56.
    if (power > 0.0) {
      status = readFailure(
          project, EN_setlinkvalue(ph, index, EN_PUMP_POWER, power * kKilowattsPerHorsepower),
          QStringLiteral("EN_setlinkvalue(EN_PUMP_POWER)"),
          QStringLiteral("Failed to normalize constant-power pump HP to kW"), E::EntityType::Pump);
      if (!status.success) {
        return status;
      }
    }
  }
  return makeEpanetSuccess();
}

// Every sub-step runs even after a toolkit warning: stopping there would leave pressures in the
// file's units or pump power in horsepower.
HydraulicSimulationStatus normalizeImportUnits(EpanetProject& project) {
  // Replaces the project's own units, so whatever needs the file's units has to be read from the
  // project before this call.
  const EN_Project ph = project.handle();
  HydraulicSimulationStatus status =
      readFailure(project, EN_setflowunits(ph, EN_CMH), QStringLiteral("EN_setflowunits(EN_CMH)"),
                  QStringLiteral("Failed to normalize EPANET flow and geometric units for INP import"),
                  E::EntityType::Network);
  if (!status.success) {
    return status;
  }
  status = readFailure(project, EN_setoption(ph, EN_PRESS_UNITS, EN_METERS),
                       QStringLiteral("EN_setoption(EN_PRESS_UNITS, EN_METERS)"),
                       QStringLiteral("Failed to normalize EPANET pressure units for INP import"),
                       E::EntityType::HydraulicSolver);
  if (!status.success) {
    return status;
  }
  return normalizePumpPower(project);
}

HydraulicSimulationStatus importTitles(EpanetProject& project, NetworkHydraulic& network) {
  // Zero-filled, so a title line the toolkit does not write comes out as an empty string.
  char lines[3][EN_MAXMSG + 1] = {};
  const int code = EN_gettitle(project.handle(), lines[0], lines[1], lines[2]);
  if (code != 0) {
    const HydraulicSimulationStatus status =
        readFailure(project, code, QStringLiteral("EN_gettitle"),
                    QStringLiteral("Failed to read EPANET title lines"), E::EntityType::Network);
    if (!status.success) {
      return status;
    }
  }
  network.title_line_1 = toolkitText(lines[0], EN_MAXMSG + 1);
  network.title_line_2 = toolkitText(lines[1], EN_MAXMSG + 1);
  network.title_line_3 = toolkitText(lines[2], EN_MAXMSG + 1);
  return makeEpanetSuccess();
}

// Has to run before normalizeImportUnits, after which the project reports the switched units. The
// caller's struct is filled only when all three reads have succeeded, so a failure leaves it
// unchanged.
HydraulicSimulationStatus readSourceUnits(EpanetProject& project, EpanetInpSourceUnits& units) {
  int flow = EN_CMH;
  HydraulicSimulationStatus status =
      readFailure(project, EN_getflowunits(project.handle(), &flow), QStringLiteral("EN_getflowunits"),
                  QStringLiteral("Failed to read source EPANET flow units"), E::EntityType::HydraulicSolver);
  if (!status.success) {
    return status;
  }
  double pressure = EN_METERS;
  status = readOption(project, EN_PRESS_UNITS, pressure, QStringLiteral("EN_PRESS_UNITS"),
                      E::EntityType::HydraulicSolver);
  if (!status.success) {
    return status;
  }
  double gravity = 1.0;
  status = readOption(project, EN_SP_GRAVITY, gravity, QStringLiteral("EN_SP_GRAVITY"),
                      E::EntityType::HydraulicSolver);
  if (!status.success) {
    return status;
  }
  units.flowUnits = flow;
  // The option arrives as a double; a value that is not finite or does not fit an int falls back
  // to metres.
  units.pressureUnits = roundedInt(pressure).value_or(EN_METERS);
  units.specificGravity = gravity;
  return makeEpanetSuccess();
}

}  // namespace

// Keeps both sections in one list and goes over it twice, first [PUMPS] and then [STATUS], so a
// status setting overrides the pump line even when [STATUS] comes first in the file.
HydraulicSimulationStatus readSourcePumpSpeeds(const InpSourceText& source, QHash<QString, double>& speeds) {
  QList<SourceStatement> statements;
  if (!readSourceStatements(source, {"PUMPS", "STATUS"}, statements)) {
    return importCancelled();
  }
  for (const SourceStatement& statement : statements) {
    if (statement.section != QLatin1String("PUMPS")) {
      continue;
    }
    const QStringList& words = statement.tokens;
    // A pump line needs its id, two node ids and at least one word of properties after them.
    if (words.size() < 4) {
      return pumpFailure(
          words[0],
          QStringLiteral("Could not parse the source INP pump definition at line %1").arg(statement.line));
    }
    // The speed of a pump line without SPEED. The search starts at the fourth word, so a node
    // whose id begins with "SPEED" is not taken for the keyword. When the keyword is repeated, the
    // last value stands.
    double speed = 1.0;
    for (qsizetype i = 3; i < words.size(); ++i) {
      if (!sourceKeyword(words[i], "SPEED")) {
        continue;
      }
      if (i + 1 >= words.size()) {
        return pumpFailure(words[0], QStringLiteral("Source INP pump SPEED keyword has no value"));
      }
      const std::optional<double> value = sourceNumber(words[i + 1]);
      // Zero is a valid speed; only a negative value or text that is not a finite number is
      // refused.
      if (!value || *value < 0.0) {
        return pumpFailure(words[0], QStringLiteral("Source INP pump SPEED value is invalid"));
      }
      speed = *value;
      // Steps over the value just used, so that it is not examined as a keyword.
      ++i;
    }
    speeds.insert(words[0], speed);
  }
  // With "SPEED 1.2" on the pump line, a status of 0.8 gives 0.8, OPEN gives 1.0 and CLOSED leaves
  // 1.2. Several status lines for one pump apply in file order.
  for (const SourceStatement& statement : statements) {
    const QStringList& words = statement.tokens;
    // [STATUS] also lists links that are not pumps; their ids are missing from speeds, so those
    // lines are skipped here.
    if (statement.section != QLatin1String("STATUS") || words.size() < 2 || !speeds.contains(words[0])) {
      continue;
    }
    const std::optional<double> value = sourceNumber(words[1]);
    if (!value) {
      // An open pump runs at speed 1 whatever [PUMPS] gave, as the toolkit and the reference read
      // it; a closed one keeps the speed [PUMPS] gave.
      if (words[1].startsWith(QLatin1String("OPEN"), Qt::CaseInsensitive)) {
        speeds.insert(words[0], 1.0);
      }
      continue;
    }
    if (*value < 0.0) {
      return pumpFailure(words[0], QStringLiteral("Source INP pump [STATUS] setting is invalid"));
    }
    speeds.insert(words[0], *value);
  }
  return makeEpanetSuccess();
}

HydraulicSimulationStatus readSourceDemandJunctions(const InpSourceText& source, QSet<QString>& junctions) {
  const bool read =
      forEachSourceStatement(source, {"JUNCTIONS", "DEMANDS"}, [&](const SourceStatement& statement) {
        // A [JUNCTIONS] line holds the id, the elevation and then the demand, so a third word
        // means that a demand was written. "J1 50 0" counts although the demand is zero, and "J1
        // 50" does not. A [DEMANDS] line counts whatever its length, and the set keeps a junction
        // named in both sections once.
        if (statement.section == QLatin1String("DEMANDS") || statement.tokens.size() >= 3) {
          junctions.insert(statement.tokens[0]);
        }
      });
  return read ? makeEpanetSuccess() : importCancelled();
}

namespace {

// The toolkit reads a file without nodes (an empty one, one of zero bytes) as an empty network;
// there is nothing to import, and the reference engine refuses such a network.
HydraulicSimulationStatus refuseEmptyNetwork(const EpanetProject& project, const QString& path) {
  int nodes = 0;
  // A count that cannot be read is not taken as empty: only a count known to be zero refuses the
  // file.
  if (EN_getcount(project.handle(), EN_NODECOUNT, &nodes) != 0 || nodes > 0) {
    return makeEpanetSuccess();
  }
  // The toolkit's own code for too few nodes. With it the refusal goes through
  // processEpanetReturnCode like a failure the toolkit reported itself.
  constexpr int kNotEnoughNodes = 223;
  return processEpanetReturnCode(
      project, kNotEnoughNodes, E::Stage::OpenInput, E::Operation::OpenInput,
      QStringLiteral("EN_getcount(EN_NODECOUNT)"), E::EntityType::Project, path,
      QStringLiteral("The INP file defines no nodes: there is no network to import"));
}

// Builds a fresh result, so nothing a stopped or failed import had already gathered can reach the
// caller. It needs no project, which makes it usable before one is opened and after one is gone.
EpanetResultImport refusedImport(const QString& path, const HydraulicSimulationStatus& status) {
  EpanetResultImport result;
  result.network.name = QFileInfo(path).completeBaseName();
  result.status = status;
  result.complete = false;
  result.diagnostic_index.appendIfUnique(result.diagnostics, epanetDiagnosticFromStatus(status));
  return result;
}

// Carries one text from opening to the finished result. Every exit goes through finishImport, so
// the project's diagnostics are merged on failure as well as on success. The project lives only as
// long as this call, so all that the result needs has to be copied out of it by the steps.
EpanetResultImport importSource(const QString& path, const InpSourceText& source) {
  EpanetResultImport result;
  result.status = makeEpanetSuccess();
  // Cuts at the last dot only: "town.v2.inp" names the network "town.v2".
  result.network.name = QFileInfo(path).completeBaseName();
  result.network.uuid = QUuid::createUuid();
  EpanetProject project;
  HydraulicSimulationStatus status = project.openInputText(source.bytes, path, source.cancel);
  if (!status.success) {
    return finishImport(std::move(result), status, project);
  }
  status = refuseEmptyNetwork(project, path);
  if (!status.success) {
    return finishImport(std::move(result), status, project);
  }
  // An import is complete only if opening left no diagnostics. The flag is set here, before the
  // steps, because a warning raised by one of them clears it and a later assignment would hide
  // that.
  result.complete = project.diagnostics().isEmpty();
  EpanetInpSourceUnits units;
  status = readSourceUnits(project, units);
  if (!status.success) {
    return finishImport(std::move(result), status, project);
  }
  QHash<QString, double> pumpSpeeds;
  status = readSourcePumpSpeeds(source, pumpSpeeds);
  if (!status.success) {
    return finishImport(std::move(result), status, project);
  }
  QSet<QString> demandJunctions;
  status = readSourceDemandJunctions(source, demandJunctions);
  if (!status.success) {
    return finishImport(std::move(result), status, project);
  }
  // Comes after readSourceUnits, which needs the file's units, and before the steps, which read
  // their values in the switched ones.
  status = normalizeImportUnits(project);
  if (!status.success) {
    return finishImport(std::move(result), status, project);
  }
  ImportReferences references;
  references.sourcePumpSpeedById = std::move(pumpSpeeds);
  references.junctionIdsWithSourceDemand = std::move(demandJunctions);
  // Refers into result, so result must not be moved while steps can still run; it is moved only in
  // the return statements.
  NetworkHydraulic& network = result.network;
  // The order is part of the contract: the steps share references, and the tables filled by
  // patterns, curves and topology are handed as read-only to the steps after them. Nothing runs
  // while the array is built, since each entry only captures its arguments by reference.
  const std::function<HydraulicSimulationStatus()> steps[] = {
      [&] { return importTitles(project, network); },
      [&] { return importTimes(project, network); },
      [&] { return importPatterns(project, result, references); },
      [&] { return importCurves(project, result, references); },
      [&] { return importHydraulicOptions(project, network, references); },
      [&] { return importEnergyOptions(project, network, references); },
      [&] { return importCoreTopology(project, result, references); },
      [&] { return importEpanetInpGeometry(project, source, result); },
      [&] { return importWaterQualityConfiguration(project, source, result, references, units.flowUnits); },
      [&] { return importSimpleControls(project, network, references, source); },
      [&] { return importRules(project, result, references); },
      [&] { return importEpanetInpEntityMetadata(project, result); },
      [&] { return importEpanetInpReport(project, source, result, units); },
      [&] { return importReportStatus(project, network); },
  };
  for (const auto& step : steps) {
    // Asked before each step, so a stop takes effect at the next boundary even if the step that
    // was running does not look at the callback.
    status = epanetCancelRequested(source.cancel) ? importCancelled() : step();
    if (!status.success) {
      return finishImport(std::move(result), status, project);
    }
  }
  return finishImport(std::move(result), makeEpanetSuccess(), project);
}

}  // namespace

QString epanetInpOutOfMemoryText(const QString& fileName, qint64 bytes) {
  return QStringLiteral("There was not enough memory to import %1, a file of %2 bytes.")
      .arg(fileName)
      .arg(bytes);
}

EpanetResultImport importEpanetInp(const QString& path) {
  return importEpanetInp(path, {});
}

namespace {

// `read` gives the file's text, or says why there is none; the import is named after `path`.
template <class Read>
EpanetResultImport importRead(const QString& path, const EpanetCancelCallback& cancel, Read read) {
  // Latched: once asked to stop, every later reader stops at once and nothing of the import is kept.
  bool cancelled = false;
  // Declared outside the try block because the handler below reports the size of the text.
  InpSourceText source;
  // The assignment inside the condition is intended: the first true answer is stored and the
  // caller's callback is not asked again. The lambda refers to locals of this function, so it must
  // not be kept after the return.
  source.cancel = [&] { return cancelled || (cancelled = epanetCancelRequested(cancel)); };
  EpanetResultImport result;
  try {
    RegularFileRead text = read(source.cancel);
    if (!text.ok()) {
      // A read that was stopped and a read that failed both end without text; text.stopped tells
      // them apart and also sets the cancelled flag.
      result =
          refusedImport(path, text.stopped ? importCancelled()
                                           : makeEpanetStatus(E::Stage::OpenInput, E::Operation::OpenInput,
                                                              E::EntityType::Project, path, text.error));
      result.cancelled = text.stopped;
      return result;
    }
    source.bytes = std::move(text.bytes);
    result = importSource(path, source);
  } catch (const std::bad_alloc&) {
    // Overwrites whatever the import had built so far. Returning from here means that running out
    // of memory is reported as such even if a stop was also requested.
    result = refusedImport(
        path, makeEpanetStatus(E::Stage::ReadInput, E::Operation::ReadInput, E::EntityType::Network, path,
                               epanetInpOutOfMemoryText(QFileInfo(path).fileName(), source.bytes.size())));
    result.outOfMemory = true;
    return result;
  }
  // Tested even when importSource has succeeded, so a stop noticed late still discards the result.
  // It also replaces any other failure that the stop caused on the way, so the caller sees one
  // status for every cancelled import.
  if (cancelled) {
    result = refusedImport(path, importCancelled());
    result.cancelled = true;
  }
  return result;
}

EpanetResultImport importFile(const QString& path, const EpanetCancelCallback& cancel) {
  // Hands the latched callback to the file reader, not cancel itself, so a stop seen during
  // reading is remembered by importRead.
  return importRead(path, cancel, [&](const EpanetCancelCallback& stop) {
    return readRegularFile(path, kEpanetInpImportMaximumBytes, stop);
  });
}

}  // namespace

EpanetResultImport importEpanetInp(const QString& path, const EpanetCancelCallback& cancel) {
  EpanetResultImport result = importFile(path, cancel);
  // The text, the toolkit's copy of the network and the readers' tables are gone: what they took
  // goes back to the system rather than staying with the process.
  releaseFreedHeap();
  return result;
}

EpanetResultImport importEpanetInpText(const QString& fileName, QByteArray bytes,
                                       const EpanetCancelCallback& cancel) {
  // The text is already in memory, so there is nothing to stop and the callback is ignored. The
  // lambda moves bytes out and can therefore run only once, which holds because importRead calls
  // its reader a single time. fileName takes the place of a path in the network's name and the
  // failure messages.
  EpanetResultImport result = importRead(fileName, cancel, [&](const EpanetCancelCallback&) {
    RegularFileRead text;
    text.bytes = std::move(bytes);
    return text;
  });
  // Useful only after importRead has returned: the text was moved into its local source, which is
  // destroyed by then.
  releaseFreedHeap();
  return result;
}

}  // namespace velto::simulation
