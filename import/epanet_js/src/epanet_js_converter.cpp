/*
 * Turns an epanet-js project into a VELTO network and gathers the problems met on the way. The
 * importer has the bytes or the file read, and a successful read hands its snapshot to the
 * converter. The converter runs its steps in a fixed order over one shared result, which holds the
 * network, the id map and the diagnostics, and it has no early exit, so a single run can gather
 * several messages. Success is settled at the very end from the recorded errors.
 */
#include "epanet_js_internal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>

namespace velto::epanet_js {

// Warnings do not count, and an empty list gives false. convert derives its success flag from
// this, so the severity given to a diagnostic decides whether a conversion succeeds.
bool EpanetJsProjectConversionResult::hasErrors() const {
  for (const EpanetJsConversionDiagnostic& diagnostic : diagnostics) {
    if (diagnostic.severity == EpanetJsConversionDiagnosticSeverity::Error) {
      return true;
    }
  }
  return false;
}

QString EpanetJsProjectConversionResult::errorSummary() const {
  QStringList messages;
  for (const EpanetJsConversionDiagnostic& diagnostic : diagnostics) {
    if (diagnostic.severity == EpanetJsConversionDiagnosticSeverity::Error) {
      messages << diagnostic.message;
    }
  }
  return messages.join(QLatin1Char('\n'));
}

// Writes one paragraph per diagnostic, warnings included, in recorded order, and leaves out the
// parts that are empty. An error with code "x", table "pipes" and id 7 starts as "Error [x] (pipes
// id=7)", and without a table the context is just "(id=7)".
QString epanetJsConversionDiagnosticDetails(const EpanetJsProjectConversionResult& result) {
  QStringList paragraphs;
  for (const EpanetJsConversionDiagnostic& diagnostic : result.diagnostics) {
    QString paragraph = diagnostic.severity == EpanetJsConversionDiagnosticSeverity::Error
                            ? QStringLiteral("Error")
                            : QStringLiteral("Warning");
    if (!diagnostic.code.isEmpty()) {
      paragraph += QStringLiteral(" [%1]").arg(diagnostic.code);
    }
    QString context = diagnostic.table;
    if (diagnostic.epanetJsId) {
      if (!context.isEmpty()) {
        context += QLatin1Char(' ');
      }
      context += QStringLiteral("id=%1").arg(*diagnostic.epanetJsId);
    }
    if (!context.isEmpty()) {
      paragraph += QStringLiteral(" (%1)").arg(context);
    }
    if (!diagnostic.message.isEmpty()) {
      paragraph += QStringLiteral(": %1").arg(diagnostic.message);
    }
    paragraphs << paragraph;
  }
  return paragraphs.join(QStringLiteral("\n\n"));
}

namespace {

// Here ok means only that the read worked. A conversion that recorded errors still comes back with
// ok set, so callers have to look at conversion.success as well.
EpanetJsProjectImportResult convertReadResult(const EpanetJsProjectReadResult& readResult) {
  EpanetJsProjectImportResult result;
  result.ok = readResult.ok;
  if (readResult.ok) {
    result.conversion = EpanetJsProjectConverter::convert(readResult.snapshot);
  } else {
    result.errorMessage = readResult.errorMessage;
    result.failure = readResult.failure;
  }
  return result;
}

}  // namespace

// The content is tested first, so a SQLite header is accepted under any file name. Otherwise the
// text after the last dot decides, in any case: "net.EJSDB" passes, "net.ejsdb.bak" does not.
bool EpanetJsProjectImporter::accepts(const QString& fileName, const QByteArray& bytes) {
  if (EpanetJsProjectReader::hasSqliteHeader(bytes)) {
    return true;
  }
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && fileName.mid(dot + 1).compare(QLatin1String("ejsdb"), Qt::CaseInsensitive) == 0;
}

EpanetJsProjectImportResult EpanetJsProjectImporter::importBytes(const QByteArray& bytes,
                                                                 const EpanetJsReadControl& control) {
  return convertReadResult(EpanetJsProjectReader::readBytes(bytes, control));
}

EpanetJsProjectImportResult EpanetJsProjectImporter::importFile(const QString& path,
                                                                const EpanetJsReadControl& control) {
  return convertReadResult(EpanetJsProjectReader::readFile(path, control));
}

EpanetJsProjectConversionResult EpanetJsProjectConverter::convert(const EpanetJsProjectSnapshot& snapshot) {
  // Held as a local object because its units are replaced further down, and the later steps must
  // see that change.
  QJsonObject settings = EpanetJsProjectIdentity::projectSettingsObject(snapshot);
  EpanetJsProjectConversionResult result;

  QUuid projectUuid(settings.value(QStringLiteral("uniqueId")).toString());
  // A missing or malformed uniqueId parses to a null UUID. The fallback is a name-based UUID, so
  // the same seed gives the same project UUID on every import.
  if (projectUuid.isNull()) {
    projectUuid =
        EpanetJsConversionCommon::uuidV5(EpanetJsProjectIdentity::veltoEpanetJsNamespace(),
                                         EpanetJsProjectIdentity::fallbackProjectIdentitySeed(snapshot));
    appendEpanetJsWarning(
        result, QStringLiteral("generated-project-uuid"),
        QCoreApplication::translate("EpanetJsImport",
                                    "The epanet-js project has no valid settings.uniqueId; VELTO generated a "
                                    "deterministic project UUID from the project contents."),
        QString());
  }
  result.network.uuid = projectUuid;
  const QString name = settings.value(QStringLiteral("name")).toString().trimmed();
  result.network.name = name.isEmpty() ? QStringLiteral("epanet-js-project") : name;
  // Built from the final project UUID, so this has to follow the fallback above and precede every
  // id lookup.
  result.idMap = EpanetJsProjectIdMap(projectUuid);

  EpanetJsValidation::registerEntityIds(snapshot, result);
  EpanetJsValidation::validateReferenceDomains(snapshot, result);
  EpanetJsValidation::validateLinkEndpointReferences(snapshot, result);
  EpanetJsValidation::validateProjectCoordinateStorage(settings, result);

  const QJsonObject simulationSettings = EpanetJsSettings::simulationSettingsObject(snapshot, result);
  EpanetJsSettings::mapHeadlossFormula(settings, result);

  const QJsonObject units = settings.value(QStringLiteral("units")).toObject();
  // Reads the headloss formula from the network, so mapHeadlossFormula must have run before.
  const QJsonObject resolved = resolveProjectUnits(units, simulationSettings,
                                                   result.network.options_hydraulic.headloss_formula, result);
  // From here on the steps that take the settings get the resolved units instead of the stored
  // ones.
  settings.insert(QStringLiteral("units"), resolved);
  result.projectUnits = resolved;

  EpanetJsSettings::importPipeMaterials(snapshot, settings, result);
  EpanetJsPatternsCurves::importPatterns(snapshot, result);
  EpanetJsPatternsCurves::importCurves(snapshot, settings, result);
  EpanetJsSettings::mapSimulationSettings(simulationSettings, settings, result);
  EpanetJsNodes::importNodes(snapshot, settings, result);
  EpanetJsNodes::applyEmitterSettings(snapshot, settings, simulationSettings, result);
  EpanetJsSettings::mapQualitySimulationSettings(simulationSettings, settings, result);
  EpanetJsPipes::importPipes(snapshot, settings, result);
  EpanetJsWaterQuality::importWaterQualityEntityData(snapshot, settings, simulationSettings, result);
  // Looks up patterns, nodes and pipes in the network, so their imports must come first; otherwise
  // valid references would be reported as missing.
  EpanetJsDemandPoints::importCustomerPoints(snapshot, settings, result);
  EpanetJsPumpsValves::importPumpsAndValves(snapshot, settings, result);
  EpanetJsControls::importControls(snapshot, settings, result);
  EpanetJsLabels::settleRunnableLabels(snapshot, result);

  // Without this check a project with no registered ids could end without an error and count as a
  // success.
  if (result.idMap.size() == 0) {
    appendEpanetJsError(
        result, QStringLiteral("no-convertible-entities"),
        QCoreApplication::translate("EpanetJsImport",
                                    "The epanet-js project contains no entity ids that VELTO can convert."),
        QString());
  }
  // Evaluated after the last step that can add an error.
  result.success = !result.hasErrors();
  return result;
}

}  // namespace velto::epanet_js
