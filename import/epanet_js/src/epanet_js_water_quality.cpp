/*
 * Carries the water-quality part of an epanet-js project into the model: the run options, and the
 * quality data of nodes, tanks and pipes. mapQualitySimulationSettings turns the settings into at
 * most one run, appended only after the checks it makes have passed. importWaterQualityEntityData
 * gathers units, analysis type and known patterns into one context and hands it to the row
 * importers, which change entities already present in the result's network. Rows find their entity
 * through the id map and a position index, so ids, network and reaction options have to be in
 * place beforehand. Bad values are reported per entity, and the import then continues with the
 * next item.
 */
#include "epanet_js_internal.h"

#include <velto/epanet_js/epanet_js_units.h>

#include <cmath>

#include <QCoreApplication>

namespace velto::epanet_js {

using velto::model::HydraulicNodeQualitySourceType;
using velto::simulation::WaterQualityAnalysisType;

namespace {

// Expects text already passed through normalizedSettingToken, since the comparison is exact.
// "none" gives an empty result just like an unknown word, so a caller that must tell the two apart
// has to test for it first.
std::optional<WaterQualityAnalysisType> epanetJsQualityAnalysisToken(const QString& token) {
  if (token == QLatin1String("chemical") || token == QLatin1String("chem")) {
    return WaterQualityAnalysisType::Chemical;
  }
  if (token == QLatin1String("waterage") || token == QLatin1String("age")) {
    return WaterQualityAnalysisType::WaterAge;
  }
  if (token == QLatin1String("trace") || token == QLatin1String("sourcetrace")) {
    return WaterQualityAnalysisType::SourceTrace;
  }
  return std::nullopt;
}

void reportEpanetJsQualitySetting(EpanetJsProjectConversionResult& result, const QString& code,
                                  const QString& message) {
  appendEpanetJsError(result, code, message, QStringLiteral("simulation_settings"));
}

}  // namespace

// Each failure returns before the append at the end, so a run is never stored with half of its
// settings. Settings that are absent keep the defaults of the options type.
void EpanetJsSettings::mapQualitySimulationSettings(const QJsonObject& simulationSettings,
                                                    const QJsonObject& projectSettings,
                                                    EpanetJsProjectConversionResult& result) {
  if (simulationSettings.isEmpty()) {
    return;
  }
  const QString stored = simulationSettings.value(QStringLiteral("qualitySimulationType")).toString();
  const QString token = normalizedSettingToken(stored);
  // Having no quality analysis is a normal project state, so it ends here without a message.
  if (token.isEmpty() || token == QLatin1String("none")) {
    return;
  }
  // The message below quotes the stored text and not the normalized token, so that users can
  // recognise what their project contains.
  const std::optional<WaterQualityAnalysisType> analysis = epanetJsQualityAnalysisToken(token);
  if (!analysis) {
    reportEpanetJsQualitySetting(
        result, QStringLiteral("unknown-quality-simulation-type"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js quality simulation type '%1' is unknown; VELTO cannot "
                                    "preserve the configured water-quality run.")
            .arg(stored));
    return;
  }
  velto::simulation::WaterQualitySolverOptions options;
  options.analysis_type = *analysis;
  if (*analysis == WaterQualityAnalysisType::Chemical) {
    options.chemical_name =
        simulationSettings.value(QStringLiteral("qualityChemicalName")).toString().trimmed();
    // A missing name does not affect the calculation's meaning enough to refuse the run, so a
    // default label is used with a warning.
    if (options.chemical_name.isEmpty()) {
      appendEpanetJsWarning(
          result, QStringLiteral("missing-quality-chemical-name"),
          QCoreApplication::translate(
              "EpanetJsImport",
              "epanet-js chemical quality analysis has no chemical name; VELTO uses 'Chemical'."),
          QStringLiteral("simulation_settings"));
      options.chemical_name = QStringLiteral("Chemical");
    }
  }
  if (*analysis == WaterQualityAnalysisType::SourceTrace) {
    const auto node = EpanetJsConversionCommon::integerValue(
        simulationSettings.value(QStringLiteral("qualityTraceNodeId")).toVariant());
    // A trace needs one definite node. An unreadable id and an id the map cannot resolve both end
    // in a null UUID, so a single test covers them.
    const QUuid uuid = node ? result.idMap.nodeUuid(*node) : QUuid();
    if (uuid.isNull()) {
      reportEpanetJsQualitySetting(
          result, QStringLiteral("invalid-quality-trace-node"),
          QCoreApplication::translate(
              "EpanetJsImport",
              "epanet-js source-trace quality analysis does not reference an existing unambiguous node."));
      return;
    }
    options.source_trace_node_uuid = uuid;
  }
  // Testing for the key first separates an absent setting, which keeps the default, from one that
  // is present but unusable, which is an error.
  if (simulationSettings.contains(QStringLiteral("diffusivity"))) {
    const auto diffusivity =
        EpanetJsConversionCommon::finiteDouble(simulationSettings.value(QStringLiteral("diffusivity")));
    if (!diffusivity || *diffusivity < 0.0) {
      reportEpanetJsQualitySetting(
          result, QStringLiteral("invalid-quality-diffusivity"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js quality diffusivity must be a finite non-negative value."));
      return;
    }
    options.relative_diffusivity = *diffusivity;
  }
  if (simulationSettings.contains(QStringLiteral("tolerance"))) {
    const auto tolerance =
        EpanetJsConversionCommon::finiteDouble(simulationSettings.value(QStringLiteral("tolerance")));
    if (!tolerance || *tolerance < 0.0) {
      reportEpanetJsQualitySetting(
          result, QStringLiteral("invalid-quality-tolerance"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js quality tolerance must be a finite non-negative value."));
      return;
    }
    // The tolerance has no unit of its own; the analysis type decides how it is read. A water-age
    // tolerance of 30 in minutes becomes 0.5 h, and a chemical one of 10 in ug/l becomes 0.01
    // mg/l.
    const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
    if (*analysis == WaterQualityAnalysisType::WaterAge) {
      const QString unit = units.value(QStringLiteral("waterAge")).toString();
      const auto hours = EpanetJsUnits::waterAgeToHours(*tolerance, unit);
      if (!hours) {
        reportEpanetJsQualitySetting(
            result, QStringLiteral("unsupported-water-age-unit"),
            QCoreApplication::translate("EpanetJsImport",
                                        "VELTO cannot convert epanet-js water-age tolerance unit '%1'.")
                .arg(unit));
        return;
      }
      options.water_age_tolerance_h = *hours;
    } else if (*analysis == WaterQualityAnalysisType::SourceTrace) {
      // Source tracing measures the share of water from one node in percent, so there is no unit
      // to look up.
      options.source_trace_tolerance_percent = *tolerance;
    } else {
      const QString unit = units.value(QStringLiteral("chemicalConcentration")).toString();
      const auto scale = EpanetJsUnits::chemicalConcentrationScaleToMgPerL(unit);
      if (!scale) {
        reportEpanetJsQualitySetting(
            result, QStringLiteral("unsupported-quality-chemical-unit"),
            QCoreApplication::translate(
                "EpanetJsImport", "VELTO cannot convert epanet-js chemical quality tolerance unit '%1'.")
                .arg(unit));
        return;
      }
      options.chemical_tolerance_mg_per_l = *tolerance * *scale;
    }
  }
  // Reached only with every setting accepted; this is the single place where a run is added.
  result.qualityRunOptions.append(options);
}

namespace {

// Blank text and "none" are valid and mean that there is no source, whereas an empty optional
// means the word is unknown and must be reported.
std::optional<HydraulicNodeQualitySourceType> epanetJsQualitySourceType(const QString& text) {
  const QString token = EpanetJsSettings::normalizedSettingToken(text);
  if (token.isEmpty() || token == QLatin1String("none")) {
    return HydraulicNodeQualitySourceType::None;
  }
  if (token == QLatin1String("concen") || token == QLatin1String("concentration")) {
    return HydraulicNodeQualitySourceType::Concentration;
  }
  if (token == QLatin1String("mass") || token == QLatin1String("massbooster")) {
    return HydraulicNodeQualitySourceType::MassBooster;
  }
  if (token == QLatin1String("flowpaced") || token == QLatin1String("flowpacedbooster")) {
    return HydraulicNodeQualitySourceType::FlowPacedBooster;
  }
  if (token == QLatin1String("setpoint") || token == QLatin1String("setpointbooster")) {
    return HydraulicNodeQualitySourceType::SetpointBooster;
  }
  return std::nullopt;
}

std::optional<velto::model::HydraulicNodeTankMixingModel> epanetJsTankMixingModel(const QString& text) {
  using velto::model::HydraulicNodeTankMixingModel;
  const QString token = EpanetJsSettings::normalizedSettingToken(text);
  // Several spellings lead to each model, including the short EPANET keywords such as "2comp".
  // They are written in normalized form, so a new entry must be lowercase and without separators
  // to match. The list is built once and kept for later calls.
  static const QList<std::pair<QLatin1String, HydraulicNodeTankMixingModel>> models = {
      {QLatin1String(""), HydraulicNodeTankMixingModel::CompleteMix},
      {QLatin1String("mixed"), HydraulicNodeTankMixingModel::CompleteMix},
      {QLatin1String("mix1"), HydraulicNodeTankMixingModel::CompleteMix},
      {QLatin1String("completemix"), HydraulicNodeTankMixingModel::CompleteMix},
      {QLatin1String("completemixing"), HydraulicNodeTankMixingModel::CompleteMix},
      {QLatin1String("2comp"), HydraulicNodeTankMixingModel::TwoCompartment},
      {QLatin1String("mix2"), HydraulicNodeTankMixingModel::TwoCompartment},
      {QLatin1String("twocompartment"), HydraulicNodeTankMixingModel::TwoCompartment},
      {QLatin1String("twocompartmentmixing"), HydraulicNodeTankMixingModel::TwoCompartment},
      {QLatin1String("fifo"), HydraulicNodeTankMixingModel::FirstInFirstOut},
      {QLatin1String("firstinfirstout"), HydraulicNodeTankMixingModel::FirstInFirstOut},
      {QLatin1String("lifo"), HydraulicNodeTankMixingModel::LastInFirstOut},
      {QLatin1String("lastinfirstout"), HydraulicNodeTankMixingModel::LastInFirstOut},
  };
  for (const auto& [accepted, model] : models) {
    if (token == accepted) {
      return model;
    }
  }
  return std::nullopt;
}

// Facts that hold for the whole project, worked out once and shared by the node, tank and pipe
// importers. The unit texts are kept beside the factor because error messages quote them.
struct EpanetJsNodeQualityContext {
  QString chemicalUnit;
  // Empty when the concentration unit is not recognised. That is no error by itself; it is
  // reported for an entity only when one of its values needs the factor.
  std::optional<double> chemicalFactor;
  QString waterAgeUnit;
  // None covers a disabled analysis as well as an unrecognised type.
  WaterQualityAnalysisType analysis = WaterQualityAnalysisType::None;
  // Not owned: it points to a set that must outlive the context, and importNodeQualitySource
  // dereferences it for positive pattern ids without a null test.
  const QSet<QUuid>* patterns = nullptr;
};

// A node's initial quality in the analysis' terms: concentration or water age.
template <typename Node, typename Report>
void importNodeInitialQuality(const EpanetJsRow& row, const QString& tableName, const QString& idText,
                              const EpanetJsNodeQualityContext& context, Node& node, const Report& report) {
  // The stored number has no fixed meaning: the analysis type says whether it is a concentration
  // or an age. An invalid number is an error under any analysis, and an empty cell leaves the node
  // as it is.
  if (!epanetJsCellMissing(row, QStringLiteral("initial_quality"))) {
    const auto value =
        EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("initial_quality")));
    if (!value || *value < 0.0) {
      report(QStringLiteral("invalid-initial-quality"),
             QCoreApplication::translate("EpanetJsImport", "epanet-js %1 id %2 has invalid initial_quality.")
                 .arg(tableName, idText));
    } else if (context.analysis == WaterQualityAnalysisType::Chemical) {
      if (context.chemicalFactor) {
        // For example, 500 ug/l times 0.001 gives 0.5 mg/l.
        node.initial_chemical_concentration_mg_per_l = *value * *context.chemicalFactor;
      } else {
        report(QStringLiteral("unsupported-initial-quality-unit"),
               QCoreApplication::translate(
                   "EpanetJsImport",
                   "VELTO cannot convert epanet-js %1 id %2 initial chemical quality unit '%3'.")
                   .arg(tableName, idText, context.chemicalUnit));
      }
    } else if (context.analysis == WaterQualityAnalysisType::WaterAge) {
      if (const auto hours = EpanetJsUnits::waterAgeToHours(*value, context.waterAgeUnit)) {
        node.initial_water_age_h = *hours;
      } else {
        report(QStringLiteral("unsupported-initial-water-age-unit"),
               QCoreApplication::translate(
                   "EpanetJsImport", "VELTO cannot convert epanet-js %1 id %2 initial water-age unit '%3'.")
                   .arg(tableName, idText, context.waterAgeUnit));
      }
    } else if (*value != 0.0) {
      // Only non-zero values get here, as a stored zero loses nothing when dropped. Both cases are
      // warnings, selected by the final true argument, because the node itself remains usable.
      if (context.analysis == WaterQualityAnalysisType::SourceTrace) {
        report(QStringLiteral("ignored-trace-initial-quality"),
               QCoreApplication::translate(
                   "EpanetJsImport",
                   "epanet-js %1 id %2 has initial_quality, but EPANET ignores initial node quality "
                   "during source-trace analysis.")
                   .arg(tableName, idText),
               true);
      } else {
        report(QStringLiteral("inactive-initial-quality-not-imported"),
               QCoreApplication::translate(
                   "EpanetJsImport",
                   "epanet-js %1 id %2 has initial_quality while quality analysis is disabled; VELTO "
                   "cannot infer whether the stored value is chemical concentration or water age.")
                   .arg(tableName, idText),
               true);
      }
    }
  }
}

// A node's water-quality source: its type, strength and pattern.
template <typename Node, typename Report>
void importNodeQualitySource(const EpanetJsRow& row, const QString& tableName, const QString& idText,
                             const EpanetJsNodeQualityContext& context, Node& node,
                             EpanetJsProjectConversionResult& result, const Report& report) {
  // Which of the three cells are filled is settled first, so that a source without data can be
  // told from an incomplete one. Blank text counts as no type.
  const bool typeGiven = !epanetJsCellText(row, QStringLiteral("chemical_source_type")).trimmed().isEmpty();
  const bool strengthGiven = !epanetJsCellMissing(row, QStringLiteral("chemical_source_strength"));
  const bool patternGiven = !epanetJsCellMissing(row, QStringLiteral("chemical_source_pattern_id"));
  if (!typeGiven) {
    // Strength or pattern without a type cannot be interpreted and is an error. With all three
    // cells empty the node simply has no source.
    if (strengthGiven || patternGiven) {
      report(QStringLiteral("missing-quality-source-type"),
             QCoreApplication::translate(
                 "EpanetJsImport",
                 "epanet-js %1 id %2 has water-quality source data without chemical_source_type.")
                 .arg(tableName, idText));
    }
    return;
  }
  const QString typeText = epanetJsCellText(row, QStringLiteral("chemical_source_type"));
  const auto type = epanetJsQualitySourceType(typeText);
  if (!type) {
    report(QStringLiteral("unknown-quality-source-type"),
           QCoreApplication::translate("EpanetJsImport",
                                       "epanet-js %1 id %2 has unknown chemical source type '%3'.")
               .arg(tableName, idText, typeText));
    return;
  }
  // An explicit "none" ends here, so any strength or pattern left in the row is neither checked
  // nor reported.
  if (*type == HydraulicNodeQualitySourceType::None) {
    return;
  }
  const auto strength =
      EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("chemical_source_strength")));
  if (!strength || *strength < 0.0) {
    report(QStringLiteral("invalid-quality-source-strength"),
           QCoreApplication::translate("EpanetJsImport",
                                       "epanet-js %1 id %2 has invalid chemical source strength.")
               .arg(tableName, idText));
    return;
  }
  // The factor is needed for all remaining types. A mass booster is a mass rate and not a
  // concentration, but its mass unit is the one in the concentration unit, so ug scales to mg by
  // the same 0.001.
  if (!context.chemicalFactor) {
    report(QStringLiteral("unsupported-quality-source-unit"),
           QCoreApplication::translate("EpanetJsImport",
                                       "VELTO cannot convert epanet-js %1 id %2 chemical source unit '%3'.")
               .arg(tableName, idText, context.chemicalUnit));
    return;
  }
  QUuid pattern;
  if (patternGiven) {
    const auto patternId =
        EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("chemical_source_pattern_id")));
    // Only positive ids refer to a pattern. Zero or a negative number leaves the UUID null, which
    // means a source without a pattern and raises no error.
    if (patternId && *patternId > 0) {
      pattern = result.idMap.uuidFor(QStringLiteral("patterns"), *patternId);
    }
    // A UUID from the id map is not enough, since an id can be registered without its pattern
    // having reached the network. The membership test prevents a source from pointing at a pattern
    // that is not there.
    if (!patternId || (*patternId > 0 && (pattern.isNull() || !context.patterns->contains(pattern)))) {
      report(QStringLiteral("missing-quality-source-pattern-reference"),
             QCoreApplication::translate(
                 "EpanetJsImport", "epanet-js %1 id %2 references a missing water-quality source pattern.")
                 .arg(tableName, idText));
      return;
    }
  }
  // The node is touched only from here on, after all checks, so a refused source leaves its
  // previous values intact.
  const double converted = *strength * *context.chemicalFactor;
  node.quality_source.type = *type;
  // The strength goes into exactly one of two fields and the other is set to zero. A mass booster
  // with strength 200 in ug units stores 0.2 mg/min and no concentration; the other types store
  // 0.2 mg/l and no mass flow.
  node.quality_source.chemical_mass_flow_mg_per_min =
      *type == HydraulicNodeQualitySourceType::MassBooster ? converted : 0.0;
  node.quality_source.chemical_concentration_mg_per_l =
      *type == HydraulicNodeQualitySourceType::MassBooster ? 0.0 : converted;
  node.quality_source.pattern_uuid = pattern;
}

// Shared by junctions, reservoirs and tanks, whose types need the same initial-quality and
// quality_source members. Tank mixing and reactions are handled separately by
// importTankQualityRows.
template <typename Node>
void importEpanetJsNodeQualityRows(const EpanetJsProjectSnapshot& snapshot, const QString& tableName,
                                   QList<Node>& nodes, const EpanetJsNodeQualityContext& context,
                                   EpanetJsProjectConversionResult& result) {
  const EpanetJsTableSnapshot* table = snapshot.table(tableName);
  if (table == nullptr) {
    return;
  }
  // Maps each UUID to its position in the list, which avoids a search per row. The positions hold
  // only while the list is neither reordered nor resized, so this loop changes nodes in place.
  const QHash<QUuid, qint64> positions = EpanetJsConversionCommon::uuidPositionIndex(nodes);
  for (const EpanetJsRow& row : table->rows) {
    const auto id = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("id")));
    // Unreadable ids are reported by registerEntityIds, so the row is skipped here without a
    // second message.
    if (!id) {
      continue;
    }
    const auto position = positions.constFind(result.idMap.uuidFor(tableName, *id));
    // A row with no matching entity in the network has nothing to receive its values.
    if (position == positions.constEnd()) {
      continue;
    }
    Node& node = nodes[*position];
    // Binds table and id to each message, so the two importers supply just code and text. It
    // captures by reference and must not be kept beyond this iteration.
    const auto report = [&](const QString& code, const QString& message, bool warning = false) {
      if (warning) {
        appendEpanetJsWarning(result, code, message, tableName, *id);
      } else {
        appendEpanetJsError(result, code, message, tableName, *id);
      }
    };
    const QString idText = QString::number(*id);
    importNodeInitialQuality(row, tableName, idText, context, node, report);
    importNodeQualitySource(row, tableName, idText, context, node, result, report);
  }
}

// The factor to the model's bulk coefficient for a reaction of order n; none when the chemical
// unit is unknown and the order is not first.
std::optional<double> epanetJsBulkReactionFactor(double order, const std::optional<double>& chemicalFactor) {
  // A coefficient of order n carries concentration to the power 1 - n, hence the factor's
  // exponent. With ug/l the factor is 0.001: order 2 gives 0.001^-1 = 1000, order 1 gives 1, and
  // order 0 gives 0.001. Negative orders are clamped and scale like order 0.
  if (chemicalFactor) {
    return std::pow(*chemicalFactor, 1.0 - std::max(order, 0.0));
  }
  // At first order the concentration cancels out, so the coefficient is valid even when its unit
  // is unknown. The small margin absorbs rounding in the stored order.
  if (std::abs(order - 1.0) <= 1e-12) {
    return 1.0;
  }
  return std::nullopt;
}

// The flow unit tells whether lengths are metric or in feet. An order other than zero has a
// coefficient of length per time, while at zero order it is mass per area and time, so only then
// does the chemical unit matter.
std::optional<double> epanetJsWallReactionFactor(const QString& flowUnit, double order,
                                                 const std::optional<double>& chemicalFactor) {
  if (EpanetJsUnits::flowUnitUsesMetricLength(flowUnit)) {
    if (order != 0.0) {
      return 1.0;
    }
    return chemicalFactor;
  }
  if (EpanetJsUnits::flowUnitUsesFootLength(flowUnit)) {
    if (order != 0.0) {
      return 0.3048;
    }
    // Mass per square foot is divided by the 0.09290304 m2 in a square foot, so 1 mg/ft2 becomes
    // about 10.764 mg/m2. Without a known chemical unit there is no factor.
    return chemicalFactor ? std::optional<double>(*chemicalFactor / 0.09290304) : std::nullopt;
  }
  // A flow unit in neither list leaves the length unit open, so no factor is given, even at first
  // order.
  return std::nullopt;
}

// The 'g' format drops trailing zeros, so messages show 1 and not 1.000000.
QString epanetJsReactionOrderText(double order) {
  return QString::number(order, 'g', 6);
}

}  // namespace

namespace {

// The tanks' mixing models and fractions and their bulk reaction coefficients.
void importTankQualityRows(const EpanetJsProjectSnapshot& snapshot, const EpanetJsNodeQualityContext& context,
                           double tankBulkOrder, EpanetJsProjectConversionResult& result) {
  const EpanetJsTableSnapshot* table = snapshot.table(QStringLiteral("tanks"));
  if (table == nullptr) {
    return;
  }
  const QString name = QStringLiteral("tanks");
  // One factor serves all rows because the reaction order is global, not per tank. It may be
  // empty, which is reported only for tanks that have a coefficient.
  const auto factor = epanetJsBulkReactionFactor(tankBulkOrder, context.chemicalFactor);
  const QHash<QUuid, qint64> positions =
      EpanetJsConversionCommon::uuidPositionIndex(result.network.nodes_tanks);
  for (const EpanetJsRow& row : table->rows) {
    const auto id = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("id")));
    // A missing id is mapped to the end position, so an unreadable id and an unknown tank share
    // the skip below.
    const auto position = id ? positions.constFind(result.idMap.uuidFor(name, *id)) : positions.constEnd();
    if (position == positions.constEnd()) {
      continue;
    }
    auto& tank = result.network.nodes_tanks[*position];
    // The model has to be settled before the fraction, because an empty fraction cell is judged by
    // the model the tank has at that point.
    if (!epanetJsCellMissing(row, QStringLiteral("mixing_model"))) {
      const QString text = epanetJsCellText(row, QStringLiteral("mixing_model"));
      if (const auto model = epanetJsTankMixingModel(text)) {
        tank.mixing_model = *model;
      } else {
        appendEpanetJsError(result, QStringLiteral("unknown-tank-mixing-model"),
                            QCoreApplication::translate("EpanetJsImport",
                                                        "epanet-js tank id %1 has unknown mixing model '%2'.")
                                .arg(QString::number(*id), text),
                            name, *id);
      }
    }
    if (!epanetJsCellMissing(row, QStringLiteral("mixing_fraction"))) {
      const auto fraction =
          EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("mixing_fraction")));
      // The bounds are included, so 0 and 1 are both accepted. A value outside them leaves the
      // tank's fraction as it was.
      if (fraction && *fraction >= 0.0 && *fraction <= 1.0) {
        tank.mixing_fraction = *fraction;
      } else {
        appendEpanetJsError(result, QStringLiteral("invalid-tank-mixing-fraction"),
                            QCoreApplication::translate(
                                "EpanetJsImport", "epanet-js tank id %1 has mixing_fraction outside [0, 1].")
                                .arg(*id),
                            name, *id);
      }
    } else if (tank.mixing_model == velto::model::HydraulicNodeTankMixingModel::TwoCompartment) {
      // The fraction sets the size of the inlet-outlet compartment, so two-compartment mixing is
      // undefined without it. With the other models an empty cell is fine.
      appendEpanetJsError(
          result, QStringLiteral("missing-tank-mixing-fraction"),
          QCoreApplication::translate(
              "EpanetJsImport", "epanet-js tank id %1 uses two-compartment mixing without mixing_fraction.")
              .arg(*id),
          name, *id);
    }
    if (!epanetJsCellMissing(row, QStringLiteral("bulk_reaction_coeff"))) {
      const auto value =
          EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("bulk_reaction_coeff")));
      // An empty coefficient has two possible causes, which the branches below tell apart. No
      // readable value, or a factor with no usable product, is invalid data; a readable value
      // without a factor is a unit problem.
      const auto coefficient = value && factor ? epanetJsFiniteProduct(*value, *factor) : std::nullopt;
      if (!value || (factor && !coefficient)) {
        appendEpanetJsError(result, QStringLiteral("invalid-tank-bulk-reaction"),
                            QCoreApplication::translate(
                                "EpanetJsImport", "epanet-js tank id %1 has invalid bulk_reaction_coeff.")
                                .arg(*id),
                            name, *id);
      } else if (factor) {
        // The flag makes the tank's own coefficient count, so it is set only together with a
        // converted value. A tank with an empty or refused cell keeps the flag it had.
        tank.override_bulk_reaction = true;
        tank.bulk_reaction.coefficient = *coefficient;
      } else {
        // The message names unit and order together, since neither alone decides whether
        // conversion is possible: an unknown unit is still fine at first order.
        appendEpanetJsError(
            result, QStringLiteral("unsupported-tank-bulk-reaction-unit"),
            QCoreApplication::translate(
                "EpanetJsImport",
                "VELTO cannot convert epanet-js tank id %1 bulk reaction coefficient for "
                "chemical unit '%2' and reaction order %3.")
                .arg(QString::number(*id), context.chemicalUnit, epanetJsReactionOrderText(tankBulkOrder)),
            name, *id);
      }
    }
  }
}

// The pipes' bulk and wall reaction coefficients, in the units of the reaction orders.
void importPipeReactionRows(const EpanetJsProjectSnapshot& snapshot,
                            const EpanetJsNodeQualityContext& context, const QString& flowUnit,
                            double pipeBulkOrder, double pipeWallOrder,
                            EpanetJsProjectConversionResult& result) {
  const EpanetJsTableSnapshot* table = snapshot.table(QStringLiteral("pipes"));
  if (table == nullptr) {
    return;
  }
  const QString name = QStringLiteral("pipes");
  // The two factors are separate because the bulk one depends on order and chemical unit, while
  // the wall one also needs the length unit implied by the flow unit. Either can be missing while
  // the other is usable.
  const auto bulkFactor = epanetJsBulkReactionFactor(pipeBulkOrder, context.chemicalFactor);
  const auto wallFactor = epanetJsWallReactionFactor(flowUnit, pipeWallOrder, context.chemicalFactor);
  const QHash<QUuid, qint64> positions =
      EpanetJsConversionCommon::uuidPositionIndex(result.network.links_pipes);
  for (const EpanetJsRow& row : table->rows) {
    const auto id = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("id")));
    const auto position = id ? positions.constFind(result.idMap.uuidFor(name, *id)) : positions.constEnd();
    if (position == positions.constEnd()) {
      continue;
    }
    auto& pipe = result.network.links_pipes[*position];
    // Bulk and wall cells are handled independently, so an error in one does not keep the other
    // from being imported.
    if (!epanetJsCellMissing(row, QStringLiteral("bulk_reaction_coeff"))) {
      const auto value =
          EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("bulk_reaction_coeff")));
      const auto coefficient =
          value && bulkFactor ? epanetJsFiniteProduct(*value, *bulkFactor) : std::nullopt;
      // Tested before the factor alone, so that an unreadable number is called invalid even when
      // the unit is unknown as well.
      if (!value || (bulkFactor && !coefficient)) {
        appendEpanetJsError(result, QStringLiteral("invalid-pipe-bulk-reaction"),
                            QCoreApplication::translate(
                                "EpanetJsImport", "epanet-js pipe id %1 has invalid bulk_reaction_coeff.")
                                .arg(*id),
                            name, *id);
      } else if (bulkFactor) {
        // Flag and coefficient are written as a pair; the matching order was set on all pipes
        // before this function was called.
        pipe.override_bulk_reaction = true;
        pipe.bulk_reaction.coefficient = *coefficient;
      } else {
        appendEpanetJsError(
            result, QStringLiteral("unsupported-pipe-bulk-reaction-unit"),
            QCoreApplication::translate(
                "EpanetJsImport",
                "VELTO cannot convert epanet-js pipe id %1 bulk reaction coefficient for "
                "chemical unit '%2' and reaction order %3.")
                .arg(QString::number(*id), context.chemicalUnit, epanetJsReactionOrderText(pipeBulkOrder)),
            name, *id);
      }
    }
    if (!epanetJsCellMissing(row, QStringLiteral("wall_reaction_coeff"))) {
      const auto value =
          EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("wall_reaction_coeff")));
      // In a foot-based project at first order the factor is 0.3048, so a stored 2 ft per unit of
      // time becomes 0.6096 m. In a metric project the same 2 is kept.
      const auto coefficient =
          value && wallFactor ? epanetJsFiniteProduct(*value, *wallFactor) : std::nullopt;
      if (!value || (wallFactor && !coefficient)) {
        appendEpanetJsError(result, QStringLiteral("invalid-pipe-wall-reaction"),
                            QCoreApplication::translate(
                                "EpanetJsImport", "epanet-js pipe id %1 has invalid wall_reaction_coeff.")
                                .arg(*id),
                            name, *id);
      } else if (wallFactor) {
        pipe.override_wall_reaction = true;
        pipe.wall_reaction.coefficient = *coefficient;
      } else {
        // Reached when the flow unit is in neither list, or at zero order when the chemical unit
        // is unknown. The message therefore quotes flow unit, chemical unit and order.
        appendEpanetJsError(result, QStringLiteral("unsupported-pipe-wall-reaction-unit"),
                            QCoreApplication::translate(
                                "EpanetJsImport",
                                "VELTO cannot convert epanet-js pipe id %1 wall reaction coefficient for "
                                "flow unit '%2', chemical unit '%3', and reaction order %4.")
                                .arg(QString::number(*id), flowUnit, context.chemicalUnit,
                                     epanetJsReactionOrderText(pipeWallOrder)),
                            name, *id);
      }
    }
  }
}

}  // namespace

// Runs for any analysis type, including none: sources, mixing models and reaction coefficients are
// imported even when no quality run is configured. Only initial quality depends on the type.
void EpanetJsWaterQuality::importWaterQualityEntityData(const EpanetJsProjectSnapshot& snapshot,
                                                        const QJsonObject& projectSettings,
                                                        const QJsonObject& simulationSettings,
                                                        EpanetJsProjectConversionResult& result) {
  // Built once from the patterns present in the network, and kept as a local variable because the
  // context stores just its address.
  const QSet<QUuid> patterns = EpanetJsConversionCommon::uuidMembershipIndex(result.network.patterns_time);
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  EpanetJsNodeQualityContext context;
  context.chemicalUnit = units.value(QStringLiteral("chemicalConcentration")).toString();
  context.chemicalFactor = EpanetJsUnits::chemicalConcentrationScaleToMgPerL(context.chemicalUnit);
  context.waterAgeUnit = units.value(QStringLiteral("waterAge")).toString();
  // The type is read from the settings again and not from result.qualityRunOptions, so nodes are
  // interpreted correctly even if the run was refused for another reason, such as a bad tolerance.
  // Unknown types become None without a message, as mapQualitySimulationSettings reports them.
  context.analysis = epanetJsQualityAnalysisToken(
                         EpanetJsSettings::normalizedSettingToken(
                             simulationSettings.value(QStringLiteral("qualitySimulationType")).toString()))
                         .value_or(WaterQualityAnalysisType::None);
  context.patterns = &patterns;
  // The table name must belong to the list passed with it, because ids are resolved to UUIDs per
  // table.
  importEpanetJsNodeQualityRows(snapshot, QStringLiteral("junctions"), result.network.nodes_junctions,
                                context, result);
  importEpanetJsNodeQualityRows(snapshot, QStringLiteral("reservoirs"), result.network.nodes_reservoirs,
                                context, result);
  importEpanetJsNodeQualityRows(snapshot, QStringLiteral("tanks"), result.network.nodes_tanks, context,
                                result);

  const QString flowUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("flow")});
  // The global reaction options must already hold the project's orders. Filled in later, they
  // would leave the coefficients below converted for the wrong order.
  const auto& reactions = result.network.options_reaction;
  const double pipeBulkOrder = reactions.global_pipe_bulk_reaction.order;
  const double pipeWallOrder = reactions.global_pipe_wall_reaction.order;
  const double tankBulkOrder = reactions.global_tank_bulk_reaction.order;
  // All pipes and tanks receive the global order, including those without a coefficient of their
  // own. A coefficient means nothing without its order, and the factors used below are computed
  // from these same values.
  for (auto& pipe : result.network.links_pipes) {
    pipe.bulk_reaction.order = pipeBulkOrder;
    pipe.wall_reaction.order = pipeWallOrder;
  }
  for (auto& tank : result.network.nodes_tanks) {
    tank.bulk_reaction.order = tankBulkOrder;
  }

  // Tanks were already visited for initial quality and sources; this second pass adds what only
  // tanks have.
  importTankQualityRows(snapshot, context, tankBulkOrder, result);
  importPipeReactionRows(snapshot, context, flowUnit, pipeBulkOrder, pipeWallOrder, result);
}

}  // namespace velto::epanet_js
