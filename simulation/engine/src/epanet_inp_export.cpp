/*
 * Turns an open toolkit project into INP text and chooses the quality runs that go with such an
 * export. The project is adjusted for the writing, saved to a scratch file and set back; the file
 * is then read and passed through a chain of text rewrites that restore what the model holds and
 * the toolkit's writer does not keep. Because the project is changed for a while, nothing else may
 * use it during the export.
 */
#include <velto/simulation/epanet_inp_export.h>

#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include "epanet_inp_text_rewrites.h"
#include "scratch_folder.h"

#include <velto_epanet.h>

#include <QFile>

#include <algorithm>

namespace velto::simulation {
namespace {

namespace E = HydraulicSimulationStatusEnums;

// The toolkit's code for a pattern ID that names no pattern.
constexpr int kUndefinedPattern = 205;

// For failures outside the toolkit, such as file errors, which have no return code to translate.
HydraulicSimulationStatus exportFailure(const QString& message) {
  return makeEpanetStatus(E::Stage::GenerateReport, E::Operation::GenerateReport, E::EntityType::Project,
                          QString(), message);
}

// Callers test `success` even after a nonzero code, so it is decided in here, not by them, whether
// a code ends the export.
HydraulicSimulationStatus toolkitStatus(EpanetProject& project, int code, const char* call,
                                        const char* message) {
  return processEpanetReturnCode(project, code, E::Stage::GenerateReport, E::Operation::GenerateReport,
                                 QString::fromLatin1(call), E::EntityType::Project, QString(),
                                 QString::fromLatin1(message));
}

// The first of "__VELTO_NO_DEFAULT", "__VELTO_NO_DEFAULT_1", ... that names no pattern.
HydraulicSimulationStatus unusedPatternId(EpanetProject& project, QString& id) {
  // Ends at the first free ID or at a failure. Code 0 means that the pattern exists, so if the
  // plain name is taken the next try is "__VELTO_NO_DEFAULT_1".
  for (int n = 0;; ++n) {
    id = n == 0 ? QStringLiteral("__VELTO_NO_DEFAULT") : QStringLiteral("__VELTO_NO_DEFAULT_%1").arg(n);
    int index = 0;
    const int code = EN_getpatternindex(project.handle(), id.toUtf8().constData(), &index);
    if (code == kUndefinedPattern) {
      return makeEpanetSuccess();
    }
    if (code != 0) {
      const HydraulicSimulationStatus status =
          toolkitStatus(project, code, "EN_getpatternindex",
                        "Failed to choose an unused default-demand-pattern sentinel for EPANET INP export");
      if (!status.success) {
        return status;
      }
    }
  }
}

// Puts the line directly below the first [OPTIONS] header, whatever its case or surrounding
// blanks. A text without that header stays unchanged.
void insertAfterOptionsHeader(QString& text, const QString& line) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].trimmed().compare(QStringLiteral("[OPTIONS]"), Qt::CaseInsensitive) == 0) {
      lines.insert(i + 1, line);
      text = lines.join(QLatin1Char('\n'));
      return;
    }
  }
}

// The toolkit writes an SI project's constant-power pump as the power it runs times 0.7457, so
// that EPANET 2.3 reads it back as the same pump; the model's file keeps the kilowatts it runs.
// Scales each such pump's power for the writing, and back.
void scaleSiPumpPowerForWriting(EpanetProject& project, bool forWriting) {
  // Units below EN_LPS are the US ones, whose pump powers are not touched. The same tests run in
  // both passes, so the second pass undoes exactly what the first did.
  int units = EN_CMH;
  int links = 0;
  if (EN_getflowunits(project.handle(), &units) != 0 || units < EN_LPS ||
      EN_getcount(project.handle(), EN_LINKCOUNT, &links) != 0) {
    return;
  }
  constexpr double kKilowattsPerHorsepower = 0.7457;
  for (int index = 1; index <= links; ++index) {
    int type = EN_PIPE;
    double power = 0.0;
    // A power of 0 is passed over. Scaling keeps a positive power positive, so both passes pick
    // the same pumps.
    if (EN_getlinktype(project.handle(), index, &type) == 0 && type == EN_PUMP &&
        EN_getlinkvalue(project.handle(), index, EN_PUMP_POWER, &power) == 0 && power > 0.0) {
      // A pump of 7.457 kW is set to 10 for the writing and brought back to 7.457 afterwards.
      EN_setlinkvalue(project.handle(), index, EN_PUMP_POWER,
                      forWriting ? power / kKilowattsPerHorsepower : power * kKilowattsPerHorsepower);
    }
  }
}

// A pump that starts closed runs from speed 0, but its file keeps the speed the model holds for
// it (a closed pump of a file reads back at speed 0 whatever its SPEED). Sets each such pump's
// speed for the writing, and back.
void setClosedPumpSpeedsForWriting(EpanetProject& project, const velto::model::NetworkHydraulic& network,
                                   bool forWriting) {
  // Pumps are found by the model's ID; one that starts on or is not in the project is skipped.
  for (const velto::model::HydraulicLinkPump& pump : network.links_pumps) {
    int index = 0;
    if (pump.initial_status == velto::model::HydraulicLinkPumpInitialStatus::On ||
        EN_getlinkindex(project.handle(), pump.id.toUtf8().constData(), &index) != 0) {
      continue;
    }
    // The status is written after the speed in both passes, so that the last word on the pump is
    // always closed. A closed pump held at speed 1.2 gets 1.2 and then closed for the writing, 0
    // and then closed afterwards.
    EN_setlinkvalue(project.handle(), index, EN_INITSETTING, forWriting ? pump.initial_speed_ratio : 0.0);
    EN_setlinkvalue(project.handle(), index, EN_INITSTATUS, 0.0);
  }
}

}  // namespace

// `text` is cleared first and stays empty if the export fails before the file has been read. A
// later failure can leave it partly rewritten, so it counts only with a success status.
HydraulicSimulationStatus retrieveEpanetInpText(EpanetProject& project,
                                                const velto::model::NetworkHydraulic& network, QString& text,
                                                QStringList* warnings) {
  text.clear();
  // Index of the default demand pattern, 0 for none; it decides below whether the text needs a
  // PATTERN line.
  double defaultPattern = 0.0;
  if (const int code = EN_getoption(project.handle(), EN_DEMANDPATTERN, &defaultPattern); code != 0) {
    const HydraulicSimulationStatus status =
        toolkitStatus(project, code, "EN_getoption(EN_DEMANDPATTERN)",
                      "Failed to inspect the default demand pattern before EPANET INP export");
    if (!status.success) {
      return status;
    }
  }
  const ScratchFolder dir("velto-epanet-inp");
  if (!dir.isValid()) {
    return exportFailure(
        QStringLiteral("Failed to create a temporary directory for the EPANET INP export: %1")
            .arg(dir.error()));
  }
  const QString path = dir.filePath(QStringLiteral("network.inp"));
  // The changes to the project must enclose the save and be undone before its code is examined, or
  // a failed save would leave the project with altered pump powers and speeds.
  scaleSiPumpPowerForWriting(project, true);
  setClosedPumpSpeedsForWriting(project, network, true);
  const int saved = EN_saveinpfile(project.handle(), QFile::encodeName(path).constData());
  setClosedPumpSpeedsForWriting(project, network, false);
  scaleSiPumpPowerForWriting(project, false);
  if (const int code = saved; code != 0) {
    const HydraulicSimulationStatus status = toolkitStatus(
        project, code, "EN_saveinpfile", "Failed to serialize the EPANET project as an INP file");
    if (!status.success) {
      return status;
    }
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return exportFailure(QStringLiteral("Failed to read the EPANET INP export: %1").arg(file.errorString()));
  }
  const QByteArray bytes = file.readAll();
  // `readAll` has no error result of its own and may return only part of the file, so the error
  // state is asked afterwards.
  if (file.error() != QFileDevice::NoError) {
    return exportFailure(
        QStringLiteral("Failed while reading the EPANET INP export: %1").arg(file.errorString()));
  }
  // Each rewrite works on the text the previous one returned, so a new one has to be placed with
  // regard to what the earlier ones have changed.
  text = normalizeSavedRuleFillDrainTimes(QString::fromUtf8(bytes));
  text = preserveDemandCategories(text, network, warnings);
  text = preserveControlActions(text, network);
  text = preserveReactionSections(text, network);
  // EPANET takes pattern "1" as the default when a file names none, so a project without a default
  // would come back with one if it has a pattern of that ID. Naming a pattern that does not exist
  // prevents this.
  if (defaultPattern == 0.0) {
    QString sentinel;
    const HydraulicSimulationStatus status = unusedPatternId(project, sentinel);
    if (!status.success) {
      return status;
    }
    insertAfterOptionsHeader(text, QStringLiteral(" PATTERN             ") + sentinel);
  }
  text = mergePreservedReportDirectives(text, network.options_report.backend_commands, warnings);
  text = preserveFrictionReportField(text, network.options_report);
  text = preserveMapLayoutSections(text, network, warnings);
  return makeEpanetSuccess();
}

namespace {

// True if any node starts with a nonzero concentration or has a quality source; an empty list
// gives false. It is a template because junctions, reservoirs and tanks are separate types that
// share these two members.
template <typename Nodes>
bool holdsChemical(const Nodes& nodes) {
  return std::any_of(nodes.begin(), nodes.end(), [](const auto& node) {
    return node.initial_chemical_concentration_mg_per_l != 0.0 ||
           node.quality_source.type != velto::model::HydraulicNodeQualitySourceType::None;
  });
}

}  // namespace

// Runs that contain at least one real analysis are returned as they are, including entries of type
// None. Otherwise the network decides: with no runs and one tank starting at 0.5 mg/L, the result
// is a single chemical run.
QList<WaterQualitySolverOptions> exportQualityRuns(const velto::model::NetworkHydraulic& network,
                                                   const QList<WaterQualitySolverOptions>& runs) {
  if (std::any_of(runs.begin(), runs.end(),
                  [](const auto& run) { return run.analysis_type != WaterQualityAnalysisType::None; })) {
    return runs;
  }
  if (holdsChemical(network.nodes_junctions) || holdsChemical(network.nodes_reservoirs) ||
      holdsChemical(network.nodes_tanks)) {
    WaterQualitySolverOptions chemical;
    chemical.analysis_type = WaterQualityAnalysisType::Chemical;
    chemical.chemical_name = QStringLiteral("Chemical");
    return {chemical};
  }
  // A list made up only of None entries comes back empty here, not as it was passed.
  return {};
}

}  // namespace velto::simulation
