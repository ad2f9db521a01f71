/*
 * Turns pipe rows into network links. The units, headloss formula and material index are gathered
 * once, then each row has its end nodes resolved and its pipe filled in by one helper per group of
 * attributes. The formula, the pipe materials and the node UUIDs are read from result, so they
 * must be in place before importPipes runs. A row without two resolvable end nodes is skipped,
 * while a bad attribute is recorded in result and the pipe is still added.
 */
#include "epanet_js_internal.h"

#include <velto/epanet_js/epanet_js_units.h>

#include <QCoreApplication>
#include <QDate>

namespace velto::epanet_js {

using velto::model::HydraulicHeadlossFormula;

// Returns false only for text it does not recognise, after recording an error. In that case, and
// when the cell is missing, pipe.initial_status keeps the value it came in with.
bool EpanetJsPipes::importPipeStatus(const EpanetJsRow& row, qint64 epanetJsId,
                                     velto::model::HydraulicLinkPipe& pipe,
                                     EpanetJsProjectConversionResult& result) {
  if (epanetJsCellMissing(row, QStringLiteral("initial_status"))) {
    return true;
  }
  // Kept as written so that the error message can show the user's own text, not the normalised
  // form.
  const QString stored = row.value(QStringLiteral("initial_status")).toString();
  QString status = stored.trimmed().toLower();
  // Dropping separators lets one comparison cover several spellings: "Check_Valve", "check-valve"
  // and "check valve" all become "checkvalve".
  status.remove(QLatin1Char('_'));
  status.remove(QLatin1Char('-'));
  status.remove(QLatin1Char(' '));
  // Text made up only of spaces or separators ends up empty here and counts as open.
  if (status.isEmpty() || status == QLatin1String("open")) {
    pipe.initial_status = velto::model::HydraulicLinkPipeInitialStatus::Open;
  } else if (status == QLatin1String("closed")) {
    pipe.initial_status = velto::model::HydraulicLinkPipeInitialStatus::Closed;
  } else if (status == QLatin1String("cv") || status == QLatin1String("checkvalve")) {
    pipe.initial_status = velto::model::HydraulicLinkPipeInitialStatus::CheckValve;
  } else {
    appendEpanetJsError(
        result, QStringLiteral("unknown-pipe-status"),
        QCoreApplication::translate("EpanetJsImport", "epanet-js pipe id %1 has unknown initial_status '%2'.")
            .arg(QString::number(epanetJsId), stored),
        QStringLiteral("pipes"), epanetJsId);
    return false;
  }
  return true;
}

namespace {

// What every pipe row is read against: the project's units, the headloss formula and the pipe
// materials by lookup key.
struct PipeImportContext {
  QString lengthUnit;
  QString diameterUnit;
  QString roughnessUnit;
  QString flowUnit;
  // Only a starting value; pipeImportContext replaces it with the network's own formula.
  HydraulicHeadlossFormula formula = HydraulicHeadlossFormula::HazenWilliams;
  // Maps a lookup key to a position in result.network.pipe_materials, so that list must not be
  // reordered or shortened while the context is in use.
  QHash<QString, qsizetype> materials;
};

// Takes the formula and materials from result rather than from the settings, so later changes to
// either are not seen by a context already built.
PipeImportContext pipeImportContext(const QJsonObject& projectSettings,
                                    const EpanetJsProjectConversionResult& result) {
  PipeImportContext context;
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  context.lengthUnit = epanetJsUnitText(units, QStringLiteral("length"));
  context.diameterUnit = epanetJsUnitText(units, QStringLiteral("diameter"));
  context.roughnessUnit = epanetJsUnitText(units, QStringLiteral("roughness"));
  context.flowUnit = epanetJsUnitText(units, QStringLiteral("flow"));
  context.formula = result.network.options_hydraulic.headloss_formula;
  for (qsizetype i = 0; i < result.network.pipe_materials.size(); ++i) {
    const QString key = EpanetJsSettings::pipeMaterialLookupKey(result.network.pipe_materials.at(i).id);
    // The first material keeps the key when two ids reduce to the same one. Without this test,
    // QHash::insert would replace it with the later position.
    if (!context.materials.contains(key)) {
      context.materials.insert(key, i);
    }
  }
  return context;
}

// Stores the year as 1 January, so 1987 becomes 1987-01-01. A year that cannot be used leaves the
// date unset with a warning, and importPipeRoughness later tests that date.
void importPipeInstallationYear(const EpanetJsRow& row, qint64 id, const QString& name,
                                velto::model::HydraulicLinkPipe& pipe,
                                EpanetJsProjectConversionResult& result) {
  if (!epanetJsCellMissing(row, QStringLiteral("year"))) {
    const auto year = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("year")));
    // The range test comes before the cast, so the value is known to fit an int. It also excludes
    // 0, which QDate does not accept as a year.
    if (year && *year >= 1 && *year <= 9999) {
      pipe.metadata.date_installed = QDate(static_cast<int>(*year), 1, 1);
    } else {
      appendEpanetJsWarning(
          result, QStringLiteral("invalid-pipe-installation-year"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js pipe id %1 has invalid installation year; VELTO left "
                                      "date_installed unset.")
              .arg(id),
          name, id);
    }
  }
}

// Length and diameter are handled independently, so an error in one does not stop the other. A
// missing cell leaves the pipe's existing value and records nothing.
void importPipeDimensions(const EpanetJsRow& row, qint64 id, const QString& name,
                          const PipeImportContext& context, velto::model::HydraulicLinkPipe& pipe,
                          EpanetJsProjectConversionResult& result) {
  const QString& lengthUnit = context.lengthUnit;
  const QString& diameterUnit = context.diameterUnit;
  if (!epanetJsCellMissing(row, QStringLiteral("length"))) {
    const auto value = EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("length")));
    // The result is empty both when the cell holds no usable number and when the unit cannot be
    // converted, so the two cases end in the same error.
    const auto metres = value ? EpanetJsUnits::lengthToM(*value, lengthUnit) : std::optional<double>();
    // Zero is accepted as a length, whereas the diameter below must be greater than zero.
    if (metres && *metres >= 0.0) {
      pipe.length_measured_m = *metres;
    } else {
      appendEpanetJsError(
          result, QStringLiteral("unsupported-pipe-length"),
          QCoreApplication::translate("EpanetJsImport",
                                      "VELTO cannot convert epanet-js pipe id %1 length with unit '%2'.")
              .arg(QString::number(id), lengthUnit),
          name, id);
    }
  }

  if (!epanetJsCellMissing(row, QStringLiteral("diameter"))) {
    const auto value = EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("diameter")));
    const auto millimetres =
        value ? EpanetJsUnits::diameterToMm(*value, diameterUnit) : std::optional<double>();
    if (millimetres && *millimetres > 0.0) {
      pipe.diameter_mm = *millimetres;
    } else {
      appendEpanetJsError(
          result, QStringLiteral("unsupported-pipe-diameter"),
          QCoreApplication::translate("EpanetJsImport",
                                      "VELTO cannot convert epanet-js pipe id %1 diameter with unit '%2'.")
              .arg(QString::number(id), diameterUnit),
          name, id);
    }
  }
}

// An explicit roughness in the formula's terms, or else the material library's by age.
void importPipeRoughness(const EpanetJsRow& row, qint64 id, const QString& name,
                         const PipeImportContext& context, const QString& materialText, bool materialFound,
                         velto::model::HydraulicLinkPipe& pipe, EpanetJsProjectConversionResult& result) {
  const HydraulicHeadlossFormula formula = context.formula;
  const QString& roughnessUnit = context.roughnessUnit;
  const QString& flowUnit = context.flowUnit;
  // An explicit value takes precedence over the material: even if the material was found,
  // roughness_mode is left alone here. An explicit value that turns out invalid gives an error and
  // does not fall back to the material.
  if (!epanetJsCellMissing(row, QStringLiteral("roughness"))) {
    const auto value = EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("roughness")));
    if (!value || *value <= 0.0) {
      appendEpanetJsError(result, QStringLiteral("invalid-pipe-roughness"),
                          QCoreApplication::translate("EpanetJsImport",
                                                      "epanet-js pipe id %1 has invalid explicit roughness.")
                              .arg(id),
                          name, id);
    } else if (formula == HydraulicHeadlossFormula::HazenWilliams) {
      // Hazen-Williams and Chezy-Manning values are stored as given. Only the remaining formula
      // case goes through a unit conversion, which needs the flow unit as well as the roughness
      // unit.
      pipe.roughness_hazen_williams = *value;
    } else if (formula == HydraulicHeadlossFormula::ChezyManning) {
      pipe.roughness_chezy_manning = *value;
    } else if (const auto millimetres = EpanetJsUnits::darcyRoughnessToMm(*value, roughnessUnit, flowUnit)) {
      pipe.roughness_darcy_weisbach_mm = *millimetres;
    } else {
      appendEpanetJsError(
          result, QStringLiteral("unsupported-pipe-roughness-unit"),
          QCoreApplication::translate(
              "EpanetJsImport", "VELTO cannot convert Darcy-Weisbach roughness for epanet-js pipe id %1.")
              .arg(id),
          name, id);
    }
  } else if (materialFound) {
    // The mode is switched before the date is tested, so a pipe without a valid year still carries
    // MaterialAge, together with the error recorded below.
    pipe.roughness_mode = velto::model::HydraulicPipeRoughnessMode::MaterialAge;
    if (!pipe.metadata.date_installed) {
      appendEpanetJsError(
          result, QStringLiteral("missing-pipe-material-age"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js pipe id %1 uses material-library roughness but has no valid "
                                      "installation year.")
              .arg(id),
          name, id);
    }
  } else if (!materialText.isEmpty()) {
    // Reached only when there is no explicit roughness and the named material was not found. A row
    // with neither roughness nor material matches no branch and keeps the pipe's defaults.
    appendEpanetJsError(result, QStringLiteral("missing-pipe-material-reference"),
                        QCoreApplication::translate(
                            "EpanetJsImport",
                            "epanet-js pipe id %1 uses material '%2' for roughness, but that material is "
                            "not present in project.pipe_library.")
                            .arg(QString::number(id), materialText),
                        name, id);
  }
}

void importPipeMinorLoss(const EpanetJsRow& row, qint64 id, const QString& name,
                         velto::model::HydraulicLinkPipe& pipe, EpanetJsProjectConversionResult& result) {
  if (!epanetJsCellMissing(row, QStringLiteral("minor_loss"))) {
    const auto value = EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("minor_loss")));
    // Zero is a valid coefficient; a negative or unreadable value is an error and leaves the field
    // untouched.
    if (value && *value >= 0.0) {
      pipe.minor_loss_coefficient = *value;
    } else {
      appendEpanetJsError(
          result, QStringLiteral("invalid-pipe-minor-loss"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js pipe id %1 has invalid minor_loss.")
              .arg(id),
          name, id);
    }
  }
}

// The calculated length along the row's coordinates and the pipe's interior vertices.
void importPipeGeometry(const EpanetJsRow& row, qint64 id, const QString& name,
                        velto::model::HydraulicLinkPipe& pipe, EpanetJsProjectConversionResult& result) {
  const auto points = EpanetJsGeometry::linkCoordinates(row, id, name, QStringLiteral("pipe"), result);
  // With fewer than two points there is no segment to measure, so the calculated length and the
  // vertices stay as they were.
  if (points && points->size() >= 2) {
    for (qsizetype i = 1; i < points->size(); ++i) {
      // Adds to the field instead of assigning it, so the pipe must arrive with its initial
      // length; importPipes creates a new pipe for each row. Four points add three segments.
      pipe.length_calculated_m +=
          EpanetJsGeometry::approximateDistanceMeters(points->at(i - 1), points->at(i));
    }
    // The size test above keeps this subtraction from going negative.
    pipe.vertices.reserve(points->size() - 2);
    // Skips the first and last points, which are the pipe's ends: A, B, C, D stores B and C, and a
    // plain two-point line stores no vertices.
    for (qsizetype i = 1; i + 1 < points->size(); ++i) {
      pipe.vertices.append({points->at(i)});
    }
  }
}

}  // namespace

void EpanetJsPipes::importPipes(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                                EpanetJsProjectConversionResult& result) {
  const QString name = QStringLiteral("pipes");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  const PipeImportContext context = pipeImportContext(projectSettings, result);
  // Counts the links already in the list, since reserve takes a total capacity and not an
  // increment.
  result.network.links_pipes.reserve(result.network.links_pipes.size() + table->rows.size());
  QSet<qint64> seen;
  for (const EpanetJsRow& row : table->rows) {
    const std::optional<qint64> registered = firstRegisteredRowId(row, name, result, seen);
    if (!registered) {
      continue;
    }
    const qint64 id = *registered;
    const auto start = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("start_node_id")));
    const auto end = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("end_node_id")));
    // The pipe needs both ends, so the row is left out if either id is not an integer. No message
    // is added at this point, nor for the null UUIDs below.
    if (!start || !end) {
      continue;
    }
    const QUuid from = result.idMap.nodeUuid(*start);
    const QUuid to = result.idMap.nodeUuid(*end);
    // A null UUID means the map gave no node for that id; storing it would leave a link with a
    // loose end.
    if (from.isNull() || to.isNull()) {
      continue;
    }
    velto::model::HydraulicLinkPipe pipe;
    pipe.id = EpanetJsConversionCommon::importedEntityId(row, name, id, result);
    pipe.uuid = result.idMap.uuidFor(name, id);
    pipe.node_uuid_from = from;
    pipe.node_uuid_to = to;
    // Without this column the pipe keeps its default enabled state. When it is present, any
    // nonzero integer enables the pipe, while 0 or a null value disables it.
    if (row.contains(QStringLiteral("is_active"))) {
      pipe.metadata.enabled = row.value(QStringLiteral("is_active")).toLongLong() != 0;
    }

    const QString materialText = epanetJsCellText(row, QStringLiteral("material")).trimmed();
    bool materialFound = false;
    if (!materialText.isEmpty()) {
      const auto material =
          context.materials.constFind(EpanetJsSettings::pipeMaterialLookupKey(materialText));
      // A miss is not reported here because it matters only if the roughness has to come from the
      // material; importPipeRoughness makes that decision from materialFound and materialText.
      if (material != context.materials.constEnd()) {
        pipe.material_uuid = result.network.pipe_materials.at(*material).uuid;
        materialFound = true;
      }
    }
    // Must run before importPipeRoughness, which reads date_installed for material-based
    // roughness. In the reverse order, each such pipe would be reported as having no valid year.
    importPipeInstallationYear(row, id, name, pipe, result);
    importPipeDimensions(row, id, name, context, pipe, result);
    importPipeRoughness(row, id, name, context, materialText, materialFound, pipe, result);
    importPipeMinorLoss(row, id, name, pipe, result);
    // The returned flag is not needed: an unknown status has already been recorded as an error,
    // and the pipe is kept with its default status.
    importPipeStatus(row, id, pipe, result);
    importPipeGeometry(row, id, name, pipe, result);
    result.network.links_pipes.append(std::move(pipe));
  }
}

}  // namespace velto::epanet_js
