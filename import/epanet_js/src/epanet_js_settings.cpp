/*
 * Turns the project-wide parts of an epanet-js project into VELTO's hydraulic network: unit names,
 * simulation settings and the pipe material library. Input arrives as JSON objects or as JSON text
 * in table cells. Converted values are written straight into result.network, while problems are
 * added to the same result as warnings or errors, so a field whose input is unusable keeps the
 * value it had. Order matters: the headloss formula has to be set before pipe materials are
 * imported, because it decides how roughness is converted and stored. Within the simulation
 * settings, specific gravity comes before pressures and reaction orders come before reaction
 * coefficients. The energy price pattern can be linked only once the patterns are in the network
 * and the id map.
 */
#include "epanet_js_internal.h"

#include <velto/epanet_js/epanet_js_units.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::epanet_js {

using velto::model::HydraulicHeadlossFormula;

// ---- project units ----

namespace {

// A unit counts as missing when the key is absent, when its value is not a JSON string (toString
// then gives an empty text), or when the string is blank. A null or numeric unit is therefore
// filled in like an absent one.
bool epanetJsUnitMissing(const QJsonObject& units, const QString& key) {
  return units.value(key).toString().trimmed().isEmpty();
}

// A unit that is already present wins and stays exactly as written. Otherwise the first non-blank
// candidate is copied in list order, and the fallback is the last resort. With an empty fallback
// the key may stay missing, which callers use when no sensible default is known.
void fillEpanetJsUnit(QJsonObject& units, const QString& key, const QStringList& candidates,
                      const QString& fallback) {
  if (!epanetJsUnitMissing(units, key)) {
    return;
  }
  for (const QString& candidate : candidates) {
    const QString text = units.value(candidate).toString().trimmed();
    if (!text.isEmpty()) {
      units.insert(key, text);
      return;
    }
  }
  if (!fallback.isEmpty()) {
    units.insert(key, fallback);
  }
}

// One row of the default table: the unit to fill, the sibling units to copy from in order of
// preference, and the names to use for metric and US projects when no sibling has a unit.
struct EpanetJsUnitDefault {
  const char* key;
  QStringList candidates;
  const char* metric;
  const char* us;
};

}  // namespace

// Works on a copy, so the original units stay available for telling which names were really given.
// The steps build on each other: flow is settled first, it picks metric or US defaults, and those
// in turn supply the more specific tank and demand units at the end.
QJsonObject resolveProjectUnits(const QJsonObject& units, const QJsonObject& simulationSettings,
                                HydraulicHeadlossFormula formula, EpanetJsProjectConversionResult& result) {
  QJsonObject resolved = units;
  const QString qualityMassUnit =
      simulationSettings.value(QStringLiteral("qualityMassUnit")).toString().trimmed();
  // The quality unit in the simulation settings overrides a chemicalConcentration already listed
  // in the project units, because insert replaces an existing key.
  if (!qualityMassUnit.isEmpty()) {
    resolved.insert(QStringLiteral("chemicalConcentration"), qualityMassUnit);
  }
  // Flow has no built-in default, since it is the basis for choosing all the others. If only
  // customerDemand is given, say as gpm, flow becomes gpm here and baseDemand later takes gpm from
  // flow.
  fillEpanetJsUnit(resolved, QStringLiteral("flow"),
                   {QStringLiteral("baseDemand"), QStringLiteral("customerDemand")}, QString());
  const QString flowUnit = resolved.value(QStringLiteral("flow")).toString();
  // Both flags can be false when the flow unit is missing or not recognised. The fallbacks below
  // are then empty, and units without a usable sibling stay missing instead of being guessed.
  const bool metric = EpanetJsUnits::flowUnitUsesMetricLength(flowUnit);
  const bool us = EpanetJsUnits::flowUnitUsesFootLength(flowUnit);
  // Row order matters, because each row is filled into the same object and later rows see earlier
  // results. With a metric flow unit and only head given as ft, elevation copies ft from head,
  // then level, length and headloss become ft too, while diameter has no sibling and becomes mm. A
  // length unit that was stated thus outranks the default of the flow system.
  static const QList<EpanetJsUnitDefault> defaults{
      {"elevation", {QStringLiteral("head"), QStringLiteral("level")}, "m", "ft"},
      {"head", {QStringLiteral("elevation"), QStringLiteral("level")}, "m", "ft"},
      {"level", {QStringLiteral("elevation"), QStringLiteral("head")}, "m", "ft"},
      {"length", {QStringLiteral("elevation")}, "m", "ft"},
      {"headloss", {QStringLiteral("head")}, "m", "ft"},
      {"diameter", {}, "mm", "in"},
      {"pressure", {}, "mwc", "psi"},
      {"volume", {QStringLiteral("minVolume")}, "m^3", "ft^3"},
      {"power", {}, "kW", "hp"}};
  for (const EpanetJsUnitDefault& entry : defaults) {
    const QString fallback = metric ? QString::fromLatin1(entry.metric)
                             : us   ? QString::fromLatin1(entry.us)
                                    : QString();
    fillEpanetJsUnit(resolved, QString::fromLatin1(entry.key), entry.candidates, fallback);
  }
  // Roughness is inferred only for Darcy-Weisbach, where it is a length and needs a unit. It is
  // not in the default table, so it gives its own warning here. If nothing can be inferred from
  // the flow unit, the key stays missing without a warning.
  if (formula == HydraulicHeadlossFormula::DarcyWeisbach &&
      epanetJsUnitMissing(resolved, QStringLiteral("roughness"))) {
    const QString roughness = EpanetJsUnits::inferredDarcyRoughnessUnit(flowUnit);
    if (!roughness.isEmpty()) {
      resolved.insert(QStringLiteral("roughness"), roughness);
      appendEpanetJsWarning(result, QStringLiteral("inferred-unit"),
                            QCoreApplication::translate(
                                "EpanetJsImport",
                                "Missing epanet-js Darcy-Weisbach roughness unit; using '%1' based on flow "
                                "unit '%2'.")
                                .arg(roughness, flowUnit),
                            QString());
    }
  }
  if (metric || us) {
    // The test looks at the units as they came in, not at the resolved ones, which no longer show
    // what was missing. A unit copied from a sibling is therefore reported just like one taken
    // from the metric or US default.
    for (const EpanetJsUnitDefault& entry : defaults) {
      const QString key = QString::fromLatin1(entry.key);
      if (epanetJsUnitMissing(units, key)) {
        appendEpanetJsWarning(
            result, QStringLiteral("inferred-unit"),
            QCoreApplication::translate("EpanetJsImport", "Missing epanet-js unit '%1'; using '%2'.")
                .arg(key, resolved.value(key).toString()),
            QString());
      }
    }
  }
  // These specific units follow their general counterpart and are filled after the warnings, so
  // they are not reported. The tank diameter follows length, not diameter, whose default is mm or
  // in. The volume row above may already have used minVolume, so whichever of the two was given
  // supplies the other.
  fillEpanetJsUnit(resolved, QStringLiteral("baseDemand"), {QStringLiteral("flow")}, QString());
  fillEpanetJsUnit(resolved, QStringLiteral("customerDemand"), {QStringLiteral("flow")}, QString());
  fillEpanetJsUnit(resolved, QStringLiteral("initialLevel"), {QStringLiteral("level")}, QString());
  fillEpanetJsUnit(resolved, QStringLiteral("minLevel"), {QStringLiteral("level")}, QString());
  fillEpanetJsUnit(resolved, QStringLiteral("maxLevel"), {QStringLiteral("level")}, QString());
  fillEpanetJsUnit(resolved, QStringLiteral("tankDiameter"), {QStringLiteral("length")}, QString());
  fillEpanetJsUnit(resolved, QStringLiteral("minVolume"), {QStringLiteral("volume")}, QString());
  return resolved;
}

// ---- simulation settings ----

QJsonObject EpanetJsSettings::simulationSettingsObject(const EpanetJsProjectSnapshot& snapshot,
                                                       EpanetJsProjectConversionResult& result) {
  const EpanetJsTableSnapshot* table = snapshot.table(QStringLiteral("simulation_settings"));
  if (table == nullptr || table->rows.isEmpty()) {
    return {};
  }
  const QString text = epanetJsCellText(table->rows.first(), QStringLiteral("data"));
  if (text.trimmed().isEmpty()) {
    return {};
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error == QJsonParseError::NoError && document.isObject()) {
    return document.object();
  }
  appendEpanetJsWarning(result, QStringLiteral("invalid-simulation-settings-json"),
                        QCoreApplication::translate(
                            "EpanetJsImport",
                            "epanet-js simulation_settings.data is not a valid JSON object; VELTO kept its "
                            "simulation defaults."),
                        QStringLiteral("simulation_settings"));
  return {};
}

namespace {

// Trimmed and upper-cased, so callers compare against upper-case words only. An absent or
// non-string value gives an empty word, which callers treat as not set.
QString epanetJsSettingWord(const QJsonObject& object, const QString& key) {
  return object.value(key).toString().trimmed().toUpper();
}

// The field is left untouched when no finite number can be read, so defaults survive. This happens
// without a warning; settings that need one are checked by their own code.
void setFiniteIfPresent(const QJsonObject& object, const QString& key, double& field) {
  if (const auto value = EpanetJsConversionCommon::finiteDouble(object.value(key))) {
    field = *value;
  }
}

// Only a real JSON boolean is accepted. Numbers such as 1 or strings such as "true" leave the
// field as it was.
void setBoolIfPresent(const QJsonObject& object, const QString& key, bool& field) {
  const QJsonValue value = object.value(key);
  if (value.isBool()) {
    field = value.toBool();
  }
}

void setInt32IfPresent(const QJsonObject& object, const QString& key, qint32& field) {
  const auto value = EpanetJsConversionCommon::finiteDouble(object.value(key));
  // Whole numbers within range only: 40 is stored, while 40.5 or 3000000000 leaves the field
  // alone. The range test must come before the cast, since converting a double that does not fit
  // into qint32 is undefined behaviour. Both limits are exactly representable as double, so the
  // comparisons are exact.
  if (value && std::floor(*value) == *value && *value >= std::numeric_limits<qint32>::min() &&
      *value <= std::numeric_limits<qint32>::max()) {
    field = static_cast<qint32>(*value);
  }
}

}  // namespace

// Writes the formula into the network's hydraulic options, where importPipeMaterials later reads
// it. An empty word keeps the current formula silently, and an unknown one keeps it with a
// warning.
void EpanetJsSettings::mapHeadlossFormula(const QJsonObject& projectSettings,
                                          EpanetJsProjectConversionResult& result) {
  const QString word = epanetJsSettingWord(projectSettings, QStringLiteral("headlossFormula"));
  if (word.isEmpty()) {
    return;
  }
  HydraulicHeadlossFormula& formula = result.network.options_hydraulic.headloss_formula;
  if (word == QLatin1String("H-W") || word == QLatin1String("HW") ||
      word == QLatin1String("HAZEN-WILLIAMS")) {
    formula = HydraulicHeadlossFormula::HazenWilliams;
  } else if (word == QLatin1String("D-W") || word == QLatin1String("DW") ||
             word == QLatin1String("DARCY-WEISBACH")) {
    formula = HydraulicHeadlossFormula::DarcyWeisbach;
  } else if (word == QLatin1String("C-M") || word == QLatin1String("CM") ||
             word == QLatin1String("CHEZY-MANNING")) {
    formula = HydraulicHeadlossFormula::ChezyManning;
  } else {
    appendEpanetJsWarning(
        result, QStringLiteral("unknown-headloss-formula"),
        QCoreApplication::translate(
            "EpanetJsImport", "epanet-js headloss formula '%1' is unknown; VELTO kept its default formula.")
            .arg(word),
        QStringLiteral("project"));
  }
}

void EpanetJsSettings::setUnsignedSecondsIfPresent(const QJsonObject& object, const QString& key,
                                                   quint64& field, EpanetJsProjectConversionResult& result) {
  // An absent key is normal and stays silent. From here on the key exists, so a value that cannot
  // be used is reported.
  if (!object.contains(key)) {
    return;
  }
  const auto value = EpanetJsConversionCommon::finiteDouble(object.value(key));
  // 2^64 s and more do not fit the field.
  if (value && *value >= 0.0 && std::floor(*value) == *value && *value < 18446744073709551616.0) {
    field = static_cast<quint64>(*value);
    return;
  }
  appendEpanetJsWarning(result, QStringLiteral("invalid-time-setting"),
                        QCoreApplication::translate(
                            "EpanetJsImport",
                            "epanet-js timing.%1 is not a non-negative whole number of seconds; VELTO kept "
                            "its default.")
                            .arg(key),
                        QStringLiteral("simulation_settings"));
}

// Makes spellings that differ only in case, spaces, underscores or hyphens compare equal, for
// example "Pump_Speed", "pump-speed" and "Pump Speed" all give "pumpspeed". Trimming removes any
// outer whitespace, but inside the text only the plain space character is dropped.
QString EpanetJsSettings::normalizedSettingToken(const QString& text) {
  QString token = text.trimmed().toLower();
  token.remove(QLatin1Char(' '));
  token.remove(QLatin1Char('_'));
  token.remove(QLatin1Char('-'));
  return token;
}

namespace {

using velto::model::HydraulicSolverOptions;
using velto::model::WaterQualityReactionOptions;

// The project's unit names the simulation settings are given in.
struct SettingsUnits {
  QString pressure;
  QString flow;
  QString head;
  QString chemical;
};

// Each time setting is handled on its own, so one bad value is reported and the rest are still
// imported. A missing timing object arrives here as an empty one and changes nothing.
void mapTimingSettings(const QJsonObject& timing, velto::model::NetworkHydraulic& network,
                       EpanetJsProjectConversionResult& result) {
  const auto seconds = [&](const char* key, quint64& field) {
    EpanetJsSettings::setUnsignedSecondsIfPresent(timing, QString::fromLatin1(key), field, result);
  };
  seconds("duration", network.duration_s);
  seconds("hydraulicTimestep", network.timestep_hydraulic_s);
  seconds("qualityTimestep", network.timestep_quality_s);
  seconds("patternTimestep", network.timestep_pattern_s);
  seconds("patternStart", network.start_pattern_s);
  seconds("reportTimestep", network.timestep_report_s);
  seconds("reportStart", network.start_report_s);
  seconds("ruleTimestep", network.timestep_rule_s);
  seconds("startClockTime", network.start_time_of_day_s);
}

// The demand multiplier and the demand model are independent: an unknown model gives a warning and
// leaves the model alone, but the multiplier is still applied. An absent model is silent.
void mapDemandModel(const QJsonObject& simulationSettings, HydraulicSolverOptions& hydraulic,
                    EpanetJsProjectConversionResult& result, const QString& table) {
  setFiniteIfPresent(simulationSettings, QStringLiteral("globalDemandMultiplier"),
                     hydraulic.demand_multiplier);
  const QString demandModel = epanetJsSettingWord(simulationSettings, QStringLiteral("demandModel"));
  if (demandModel == QLatin1String("DDA")) {
    hydraulic.demand_model = velto::model::HydraulicDemandModel::DemandDriven;
  } else if (demandModel == QLatin1String("PDA")) {
    hydraulic.demand_model = velto::model::HydraulicDemandModel::PressureDriven;
  } else if (!demandModel.isEmpty()) {
    appendEpanetJsWarning(
        result, QStringLiteral("unknown-demand-model"),
        QCoreApplication::translate(
            "EpanetJsImport", "epanet-js demand model '%1' is unknown; VELTO kept its default demand model.")
            .arg(demandModel),
        table);
  }
}

// The fluid and the pressure-driven heads; false when the specific gravity is unusable, which
// ends the settings' import.
bool mapFluidSettings(const QJsonObject& simulationSettings, const SettingsUnits& units,
                      HydraulicSolverOptions& hydraulic, EpanetJsProjectConversionResult& result,
                      const QString& table) {
  const QString& pressureUnit = units.pressure;
  // Specific gravity has to be stored before the pressures below are converted, since the same
  // pressure is a smaller head in a denser fluid. When the key is absent, the conversion uses the
  // value already in the options. A present but unusable value is an error, not a warning, and
  // stops here before any pressure is converted with it.
  if (simulationSettings.contains(QStringLiteral("specificGravity"))) {
    const auto gravity =
        EpanetJsConversionCommon::finiteDouble(simulationSettings.value(QStringLiteral("specificGravity")));
    if (!gravity || *gravity <= 0.0) {
      appendEpanetJsError(
          result, QStringLiteral("invalid-specific-gravity"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js specific gravity must be finite and greater than zero."),
          table);
      return false;
    }
    hydraulic.specific_gravity = *gravity;
  }
  setFiniteIfPresent(simulationSettings, QStringLiteral("viscosity"), hydraulic.relative_viscosity);

  // Pairs each JSON key with the address of the field it fills, so both pressures share one
  // conversion and one warning. Each is converted alone, and a failed conversion keeps the default
  // of that field.
  for (const auto& [key, field] :
       {std::pair<QString, double*>{QStringLiteral("minimumPressure"), &hydraulic.minimum_pressure_head_m},
        std::pair<QString, double*>{QStringLiteral("requiredPressure"),
                                    &hydraulic.required_pressure_head_m}}) {
    const auto value = EpanetJsConversionCommon::finiteDouble(simulationSettings.value(key));
    if (!value) {
      continue;
    }
    const auto head = EpanetJsUnits::pressureToHeadM(*value, pressureUnit, hydraulic.specific_gravity);
    if (head) {
      *field = *head;
    } else {
      appendEpanetJsWarning(result, QStringLiteral("unsupported-pressure-unit"),
                            QCoreApplication::translate(
                                "EpanetJsImport",
                                "VELTO cannot convert epanet-js pressure unit '%1' for %2; the default was "
                                "kept.")
                                .arg(pressureUnit, key),
                            table);
    }
  }
  return true;
}

// Most solver settings are plain numbers and are copied without a unit. The head error and the
// flow change carry project units and are converted to metres and cubic metres per hour, with a
// warning when the unit is not convertible.
void mapSolverSettings(const QJsonObject& simulationSettings, const SettingsUnits& units,
                       HydraulicSolverOptions& hydraulic, EpanetJsProjectConversionResult& result,
                       const QString& table) {
  const QString& flowUnit = units.flow;
  const QString& headUnit = units.head;
  setFiniteIfPresent(simulationSettings, QStringLiteral("pressureExponent"), hydraulic.pressure_exponent);
  setFiniteIfPresent(simulationSettings, QStringLiteral("accuracy"), hydraulic.accuracy);
  setBoolIfPresent(simulationSettings, QStringLiteral("backflowAllowed"), hydraulic.emitter_backflow_allowed);
  // An unknown word is ignored without a warning, unlike an unknown demand model. The number of
  // extra trials is read separately and stored whichever action is chosen.
  const QString unbalanced = epanetJsSettingWord(simulationSettings, QStringLiteral("unbalancedMode"));
  if (unbalanced == QLatin1String("STOP")) {
    hydraulic.unbalanced_action = velto::model::HydraulicUnbalancedAction::Stop;
  } else if (unbalanced == QLatin1String("CONTINUE")) {
    hydraulic.unbalanced_action = velto::model::HydraulicUnbalancedAction::Continue;
  }
  setInt32IfPresent(simulationSettings, QStringLiteral("unbalancedExtraTrials"),
                    hydraulic.unbalanced_extra_trials);
  setInt32IfPresent(simulationSettings, QStringLiteral("maximumTrials"), hydraulic.maximum_trials);
  setInt32IfPresent(simulationSettings, QStringLiteral("checkFrequency"), hydraulic.check_frequency);
  setInt32IfPresent(simulationSettings, QStringLiteral("maximumCheck"), hydraulic.maximum_check);
  setFiniteIfPresent(simulationSettings, QStringLiteral("dampingLimit"), hydraulic.damping_limit);
  if (const auto value = EpanetJsConversionCommon::finiteDouble(
          simulationSettings.value(QStringLiteral("maximumHeadError")))) {
    if (const auto metres = EpanetJsUnits::lengthToM(*value, headUnit)) {
      hydraulic.maximum_head_error_m = *metres;
    } else {
      appendEpanetJsWarning(result, QStringLiteral("unsupported-head-error-unit"),
                            QCoreApplication::translate(
                                "EpanetJsImport",
                                "VELTO cannot convert epanet-js maximumHeadError with head unit '%1'; the "
                                "default was kept.")
                                .arg(headUnit),
                            table);
    }
  }
  if (const auto value = EpanetJsConversionCommon::finiteDouble(
          simulationSettings.value(QStringLiteral("maximumFlowChange")))) {
    if (const auto flow = EpanetJsUnits::flowToM3PerH(*value, flowUnit)) {
      hydraulic.maximum_flow_change_m3_per_h = *flow;
    } else {
      appendEpanetJsWarning(result, QStringLiteral("unsupported-flow-change-unit"),
                            QCoreApplication::translate(
                                "EpanetJsImport",
                                "VELTO cannot convert epanet-js maximumFlowChange with flow unit '%1'; the "
                                "default was kept.")
                                .arg(flowUnit),
                            table);
    }
  }
}

// Has to run before the coefficient functions, because they read the orders stored here to work
// out their unit factors. An order that is absent or rejected leaves the default, and the
// coefficients are then converted for that default order.
void mapReactionOrders(const QJsonObject& simulationSettings, WaterQualityReactionOptions& reaction,
                       EpanetJsProjectConversionResult& result, const QString& table) {
  setFiniteIfPresent(simulationSettings, QStringLiteral("reactionBulkOrder"),
                     reaction.global_pipe_bulk_reaction.order);
  const QJsonValue wallOrder = simulationSettings.value(QStringLiteral("reactionWallOrder"));
  if (!wallOrder.isUndefined() && !wallOrder.isNull()) {
    const auto order = EpanetJsConversionCommon::finiteDouble(wallOrder);
    // Exact comparison is fine here, since 0 and 1 have exact double values. Anything else, such
    // as 0.5, is an error, but the import goes on with the order left as it was.
    if (order && (*order == 0.0 || *order == 1.0)) {
      reaction.global_pipe_wall_reaction.order = *order;
    } else {
      appendEpanetJsError(result, QStringLiteral("invalid-wall-reaction-order"),
                          QCoreApplication::translate(
                              "EpanetJsImport",
                              "epanet-js wall reaction order must be 0 or 1; EPANET supports no other wall "
                              "kinetics."),
                          table);
    }
  }
  setFiniteIfPresent(simulationSettings, QStringLiteral("reactionTankOrder"),
                     reaction.global_tank_bulk_reaction.order);
}

// Bulk coefficients of an order other than one scale with the concentration unit.
void mapBulkReactionCoefficients(const QJsonObject& simulationSettings, const QString& chemicalUnit,
                                 const std::optional<double>& scale, WaterQualityReactionOptions& reaction,
                                 EpanetJsProjectConversionResult& result, const QString& table) {
  if (const auto bulk = EpanetJsConversionCommon::finiteDouble(
          simulationSettings.value(QStringLiteral("reactionGlobalBulk")))) {
    bool unconverted = false;
    // The one global coefficient is stored for both pipes and tanks, converted separately because
    // their orders may differ. It is possible that one target is converted and the other is not;
    // the flag merges failures into a single warning.
    for (velto::model::WaterQualityBulkReaction* target :
         {&reaction.global_pipe_bulk_reaction, &reaction.global_tank_bulk_reaction}) {
      const double order = target->order;
      // A first-order coefficient does not depend on the concentration unit, so it can be kept
      // even when that unit is unknown. The small tolerance lets an order that is 1 apart from
      // rounding count as first order.
      if (!scale && std::abs(order - 1.0) > 1e-12) {
        unconverted = true;
        continue;
      }
      // The factor is the concentration scale raised to 1 minus the order. With a scale of 0.001
      // and order 2 the exponent is -1 and the factor 1000, so 0.5 becomes 500; with order 0 it
      // becomes 0.0005; with order 1 the factor is 1. A negative order is treated as 0 for this
      // purpose, giving exponent 1.
      const double exponent = 1.0 - (order >= 0.0 ? order : 0.0);
      target->coefficient = scale ? *bulk * std::pow(*scale, exponent) : *bulk;
    }
    if (unconverted) {
      appendEpanetJsWarning(result, QStringLiteral("unsupported-chemical-unit"),
                            QCoreApplication::translate(
                                "EpanetJsImport",
                                "Cannot convert concentration-dependent global bulk reaction coefficient for "
                                "chemical unit '%1'.")
                                .arg(chemicalUnit),
                            table);
    }
  }
  if (const auto limiting = EpanetJsConversionCommon::finiteDouble(
          simulationSettings.value(QStringLiteral("reactionLimitingPotential")))) {
    // The limiting potential is itself a concentration, so it scales linearly whatever the order,
    // and without a known scale it cannot be converted at all.
    if (scale) {
      reaction.limiting_concentration_mg_per_l = *limiting * *scale;
    } else {
      appendEpanetJsWarning(
          result, QStringLiteral("unsupported-chemical-unit"),
          QCoreApplication::translate(
              "EpanetJsImport", "Cannot convert reaction limiting concentration with chemical unit '%1'.")
              .arg(chemicalUnit),
          table);
    }
  }
}

// Wall coefficients scale with the length unit, and for zero-order walls with the concentration unit.
void mapWallReactionCoefficients(const QJsonObject& simulationSettings, const QString& flowUnit,
                                 const std::optional<double>& scale, WaterQualityReactionOptions& reaction,
                                 EpanetJsProjectConversionResult& result, const QString& table) {
  // The length unit is taken from the flow unit, with 0.3048 metres to a foot. An unrecognised
  // flow unit leaves this empty, and then neither wall value can be converted.
  std::optional<double> lengthFactor;
  if (EpanetJsUnits::flowUnitUsesFootLength(flowUnit)) {
    lengthFactor = 0.3048;
  } else if (EpanetJsUnits::flowUnitUsesMetricLength(flowUnit)) {
    lengthFactor = 1.0;
  }
  std::optional<double> wallFactor;
  if (lengthFactor) {
    // A first-order wall coefficient is a length per time, so 2 in feet becomes 0.6096 in metres.
    // A zero-order one is a mass per area and time, so it is divided by the square of the length
    // factor: with feet and a concentration scale of 1, the factor is about 10.76. The second case
    // also needs a known concentration unit, while the first does not.
    if (reaction.global_pipe_wall_reaction.order != 0.0) {
      wallFactor = *lengthFactor;
    } else if (scale) {
      wallFactor = *scale / (*lengthFactor * *lengthFactor);
    }
  }
  if (const auto wall = EpanetJsConversionCommon::finiteDouble(
          simulationSettings.value(QStringLiteral("reactionGlobalWall")))) {
    if (wallFactor) {
      reaction.global_pipe_wall_reaction.coefficient = *wall * *wallFactor;
    } else {
      appendEpanetJsWarning(
          result, QStringLiteral("unsupported-reaction-unit-system"),
          QCoreApplication::translate(
              "EpanetJsImport", "Cannot convert global wall reaction coefficient with the provided units."),
          table);
    }
  }
  // The roughness correlation uses the same factor as the wall coefficient, so it also depends on
  // the wall order, and each of the two reports its own failed conversion.
  if (const auto correlation = EpanetJsConversionCommon::finiteDouble(
          simulationSettings.value(QStringLiteral("reactionRoughnessCorrelation")))) {
    if (wallFactor) {
      reaction.roughness_reaction_factor = *correlation * *wallFactor;
    } else {
      appendEpanetJsWarning(
          result, QStringLiteral("unsupported-reaction-unit-system"),
          QCoreApplication::translate(
              "EpanetJsImport", "Cannot convert reaction roughness correlation with the provided units."),
          table);
    }
  }
}

void mapEnergySettings(const QJsonObject& simulationSettings, EpanetJsProjectConversionResult& result,
                       const QString& table) {
  velto::model::NetworkHydraulic& network = result.network;
  velto::model::PumpEnergyOptions& energy = network.options_energy;
  setFiniteIfPresent(simulationSettings, QStringLiteral("energyGlobalEfficiency"),
                     energy.global_pump_efficiency_percent);
  setFiniteIfPresent(simulationSettings, QStringLiteral("energyGlobalPrice"),
                     energy.global_energy_price_per_kw_h);
  setFiniteIfPresent(simulationSettings, QStringLiteral("energyDemandCharge"), energy.demand_charge_per_kw);
  const QJsonValue patternId = simulationSettings.value(QStringLiteral("energyGlobalPatternId"));
  // A null or absent id means that no price pattern is chosen and is not worth a warning. Any
  // other value must lead to an existing pattern.
  if (!patternId.isUndefined() && !patternId.isNull()) {
    const std::optional<qint64> id = EpanetJsConversionCommon::integerValue(patternId.toVariant());
    // The id is tested before it is dereferenced, and the map is asked whether it holds the id
    // before the lookup. A failure at either point gives the null uuid, which the next check
    // rejects.
    const QUuid uuid = id && result.idMap.contains(QStringLiteral("patterns"), *id)
                           ? result.idMap.uuidFor(QStringLiteral("patterns"), *id)
                           : QUuid();
    // Knowing the id in the map is not enough: the pattern must also be present in the network, so
    // that the energy options never point at a pattern that is not there.
    if (!uuid.isNull() &&
        EpanetJsConversionCommon::uuidMembershipIndex(network.patterns_time).contains(uuid)) {
      energy.global_energy_price_pattern_uuid = uuid;
    } else {
      appendEpanetJsWarning(
          result, QStringLiteral("missing-energy-pattern-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js global energy price pattern does not reference an existing "
                                      "pattern; VELTO left it unset."),
          table);
    }
  }
}

// Several source words share one meaning here, for instance NONE and NO for the status, or NONE
// and SERIES for the statistic. Unknown words leave the current value without a warning.
void mapReportSettings(const QJsonObject& simulationSettings, velto::model::NetworkHydraulic& network) {
  velto::model::HydraulicSimulationReportOptions& report = network.options_report;
  // The summary is switched off whatever the settings contain, and no key is read that could turn
  // it on.
  report.summary = false;
  setBoolIfPresent(simulationSettings, QStringLiteral("reportEnergy"), report.energy);
  const QString status = epanetJsSettingWord(simulationSettings, QStringLiteral("statusReport"));
  if (status == QLatin1String("NO") || status == QLatin1String("NONE")) {
    report.status = velto::model::HydraulicSimulationReportStatus::No;
  } else if (status == QLatin1String("YES") || status == QLatin1String("NORMAL")) {
    report.status = velto::model::HydraulicSimulationReportStatus::Yes;
  } else if (status == QLatin1String("FULL")) {
    report.status = velto::model::HydraulicSimulationReportStatus::Full;
  }
  const QString statistic = epanetJsSettingWord(simulationSettings, QStringLiteral("reportStatistic"));
  if (statistic == QLatin1String("SERIES") || statistic == QLatin1String("NONE")) {
    network.report_statistic = velto::model::HydraulicReportStatistic::Series;
  } else if (statistic == QLatin1String("AVERAGE")) {
    network.report_statistic = velto::model::HydraulicReportStatistic::Average;
  } else if (statistic == QLatin1String("MINIMUM")) {
    network.report_statistic = velto::model::HydraulicReportStatistic::Minimum;
  } else if (statistic == QLatin1String("MAXIMUM")) {
    network.report_statistic = velto::model::HydraulicReportStatistic::Maximum;
  } else if (statistic == QLatin1String("RANGE")) {
    network.report_statistic = velto::model::HydraulicReportStatistic::Range;
  }
}

}  // namespace

// Runs the section mappers in the order their dependencies need. Empty settings leave the network
// exactly as it was, including the report summary flag.
void EpanetJsSettings::mapSimulationSettings(const QJsonObject& simulationSettings,
                                             const QJsonObject& projectSettings,
                                             EpanetJsProjectConversionResult& result) {
  if (simulationSettings.isEmpty()) {
    return;
  }
  const QString table = QStringLiteral("simulation_settings");
  velto::model::NetworkHydraulic& network = result.network;
  mapTimingSettings(simulationSettings.value(QStringLiteral("timing")).toObject(), network, result);
  mapDemandModel(simulationSettings, network.options_hydraulic, result, table);
  const QJsonObject unitsObject = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  const SettingsUnits units{unitsObject.value(QStringLiteral("pressure")).toString(),
                            unitsObject.value(QStringLiteral("flow")).toString(),
                            unitsObject.value(QStringLiteral("head")).toString(),
                            unitsObject.value(QStringLiteral("chemicalConcentration")).toString()};
  // An unusable specific gravity ends the import here. Timing and demand settings have already
  // been written and stay; solver, reaction, energy and report settings keep their defaults.
  if (!mapFluidSettings(simulationSettings, units, network.options_hydraulic, result, table)) {
    return;
  }
  mapSolverSettings(simulationSettings, units, network.options_hydraulic, result, table);
  WaterQualityReactionOptions& reaction = network.options_reaction;
  mapReactionOrders(simulationSettings, reaction, result, table);
  // The factor to mg/L is looked up once and shared by the bulk and wall mappers. It is empty for
  // a unit that cannot be converted, and each mapper then decides which of its values can do
  // without it.
  const std::optional<double> scale = EpanetJsUnits::chemicalConcentrationScaleToMgPerL(units.chemical);
  mapBulkReactionCoefficients(simulationSettings, units.chemical, scale, reaction, result, table);
  mapWallReactionCoefficients(simulationSettings, units.flow, scale, reaction, result, table);
  mapEnergySettings(simulationSettings, result, table);
  mapReportSettings(simulationSettings, network);
}

// ---- pipe material library ----

QString EpanetJsSettings::projectPipeLibraryText(const EpanetJsProjectSnapshot& snapshot) {
  const EpanetJsTableSnapshot* table = snapshot.table(QStringLiteral("project"));
  if (table == nullptr || table->rows.isEmpty() || !table->hasColumn(QStringLiteral("pipe_library"))) {
    return QString();
  }
  return epanetJsCellText(table->rows.first(), QStringLiteral("pipe_library"));
}

// Full case folding: QString::toCaseFolded folds one code unit to one, so the special casings
// (sharp s to ss, ligatures) come from the upper-case mapping first.
QString EpanetJsSettings::pipeMaterialLookupKey(const QString& label) {
  return label.trimmed().toUpper().toCaseFolded();
}

// Gives the roughness in the form the network stores for the chosen formula. Hazen-Williams and
// Chezy-Manning coefficients are kept as they are, and a Darcy-Weisbach roughness is converted to
// millimetres. Zero, negative and non-finite values give no result.
std::optional<double> EpanetJsSettings::pipeLibraryRoughnessToCanonical(double value,
                                                                        HydraulicHeadlossFormula formula,
                                                                        const QString& roughnessUnit,
                                                                        const QString& flowUnit) {
  if (!std::isfinite(value) || value <= 0.0) {
    return std::nullopt;
  }
  switch (formula) {
    case HydraulicHeadlossFormula::HazenWilliams:
    case HydraulicHeadlossFormula::ChezyManning:
      return value;
    case HydraulicHeadlossFormula::DarcyWeisbach:
      return EpanetJsUnits::darcyRoughnessToMm(value, roughnessUnit, flowUnit);
  }
  // Reached only when the formula holds a value outside the three enumerators, since each case
  // above returns.
  return std::nullopt;
}

// Invalid text ends the import with one error, but a bad material or a bad entry is reported and
// skipped while the others go on. Entry numbers in the messages count from zero, as in the JSON
// array.
void EpanetJsSettings::importPipeMaterials(const EpanetJsProjectSnapshot& snapshot,
                                           const QJsonObject& projectSettings,
                                           EpanetJsProjectConversionResult& result) {
  const QString text = projectPipeLibraryText(snapshot).trimmed();
  if (text.isEmpty()) {
    return;
  }
  const QString table = QStringLiteral("project");
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) {
    appendEpanetJsError(result, QStringLiteral("invalid-pipe-library-json"),
                        QCoreApplication::translate(
                            "EpanetJsImport", "epanet-js project.pipe_library is not a valid JSON array."),
                        table);
    return;
  }
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  const QString roughnessUnit = epanetJsUnitText(units, QStringLiteral("roughness"));
  const QString flowUnit = epanetJsUnitText(units, QStringLiteral("flow"));
  // Read once for the whole library. Each material gets roughness values for this formula alone,
  // and the fields of the other formulas keep their defaults.
  const HydraulicHeadlossFormula formula = result.network.options_hydraulic.headloss_formula;
  const QJsonArray library = document.array();
  QSet<QString> claimed;
  for (qsizetype i = 0; i < library.size(); ++i) {
    if (!library.at(i).isObject()) {
      appendEpanetJsError(
          result, QStringLiteral("invalid-pipe-material"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js pipe library entry %1 is not an object.")
              .arg(i),
          table);
      continue;
    }
    const QJsonObject material = library.at(i).toObject();
    const QString label = material.value(QStringLiteral("label")).toString().trimmed();
    const QString key = pipeMaterialLookupKey(label);
    if (key.isEmpty()) {
      appendEpanetJsError(result, QStringLiteral("invalid-pipe-material-label"),
                          QCoreApplication::translate(
                              "EpanetJsImport", "epanet-js pipe library entry %1 has no material label.")
                              .arg(i),
                          table);
      continue;
    }
    if (claimed.contains(key)) {
      appendEpanetJsError(
          result, QStringLiteral("duplicate-pipe-material-label"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js pipe library contains duplicate material label '%1'.")
              .arg(label),
          table);
      continue;
    }
    // The label is claimed before its entries are checked. If the first "PVC" has no usable
    // entries, a later "pvc" is still reported as a duplicate and does not take its place.
    claimed.insert(key);
    const QJsonValue entriesValue = material.value(QStringLiteral("entries"));
    if (!entriesValue.isArray() || entriesValue.toArray().isEmpty()) {
      appendEpanetJsError(result, QStringLiteral("invalid-pipe-material-entries"),
                          QCoreApplication::translate(
                              "EpanetJsImport", "epanet-js pipe material '%1' has no roughness entries.")
                              .arg(label),
                          table);
      continue;
    }
    velto::model::HydraulicPipeMaterial record;
    record.id = label;
    // A version 5 uuid is derived from its inputs, so the same network uuid and label key give the
    // same material uuid on every import. The network's uuid must already be set at this point.
    // The folded key is used here, while the record's id keeps the label's own spelling.
    record.uuid = EpanetJsConversionCommon::uuidV5(
        result.network.uuid, QStringLiteral("epanet-js/pipe-materials/%1").arg(key).toUtf8());
    record.description = QStringLiteral("Imported from epanet-js pipe library");
    const QJsonArray entries = entriesValue.toArray();
    QSet<qint32> ages;
    for (qsizetype j = 0; j < entries.size(); ++j) {
      if (!entries.at(j).isObject()) {
        // Both arguments go into one arg call, which substitutes them in a single pass. With
        // chained calls, a label that itself contains %2 would be changed by the second one.
        appendEpanetJsError(result, QStringLiteral("invalid-pipe-material-entry"),
                            QCoreApplication::translate(
                                "EpanetJsImport", "epanet-js pipe material '%1' entry %2 is not an object.")
                                .arg(label, QString::number(j)),
                            table);
        continue;
      }
      const QJsonObject entry = entries.at(j).toObject();
      const auto age = EpanetJsConversionCommon::finiteDouble(entry.value(QStringLiteral("age")));
      // Ages must be whole years from 0 up to 2147483647, the largest qint32, so that the cast
      // below is exact. An age of 12.5 is an error and is not rounded.
      if (!age || *age < 0.0 || std::floor(*age) != *age || *age > 2147483647.0) {
        appendEpanetJsError(result, QStringLiteral("invalid-pipe-material-age"),
                            QCoreApplication::translate(
                                "EpanetJsImport", "epanet-js pipe material '%1' entry %2 has an invalid age.")
                                .arg(label, QString::number(j)),
                            table);
        continue;
      }
      const auto years = static_cast<qint32>(*age);
      if (ages.contains(years)) {
        appendEpanetJsError(result, QStringLiteral("duplicate-pipe-material-age"),
                            QCoreApplication::translate(
                                "EpanetJsImport", "epanet-js pipe material '%1' contains duplicate age %2.")
                                .arg(label, QString::number(years)),
                            table);
        continue;
      }
      // The age is recorded before its roughness is checked, so a second entry for the same age
      // counts as a duplicate even if the first one is then dropped for its roughness.
      ages.insert(years);
      const auto raw = EpanetJsConversionCommon::finiteDouble(entry.value(QStringLiteral("roughness")));
      const auto roughness = raw ? pipeLibraryRoughnessToCanonical(*raw, formula, roughnessUnit, flowUnit)
                                 : std::optional<double>();
      if (!roughness) {
        appendEpanetJsError(result, QStringLiteral("unsupported-pipe-material-roughness"),
                            QCoreApplication::translate(
                                "EpanetJsImport",
                                "VELTO cannot convert roughness for epanet-js pipe material '%1' at age %2.")
                                .arg(label, QString::number(years)),
                            table);
        continue;
      }
      velto::model::HydraulicPipeMaterialRoughnessAtAge atAge;
      atAge.age_years = years;
      // Puts the converted number into the field of the active formula. It must follow the same
      // formula as the conversion above, because only the Darcy-Weisbach field is in millimetres.
      switch (formula) {
        case HydraulicHeadlossFormula::HazenWilliams:
          atAge.roughness_hazen_williams = *roughness;
          break;
        case HydraulicHeadlossFormula::DarcyWeisbach:
          atAge.roughness_darcy_weisbach_mm = *roughness;
          break;
        case HydraulicHeadlossFormula::ChezyManning:
          atAge.roughness_chezy_manning = *roughness;
          break;
      }
      record.roughness_by_age.append(atAge);
    }
    // A material without a single usable entry is left out of the network. No further message is
    // needed, since the entries list was not empty and each entry skipped has added its own error.
    if (record.roughness_by_age.isEmpty()) {
      continue;
    }
    // The list is stored in ascending age whatever the order in the JSON: ages 20, 0, 10 become 0,
    // 10, 20. Ages are unique by now, so it does not matter that std::sort may reorder equal
    // elements.
    std::sort(record.roughness_by_age.begin(), record.roughness_by_age.end(),
              [](const auto& a, const auto& b) { return a.age_years < b.age_years; });
    result.network.pipe_materials.append(record);
  }
}

}  // namespace velto::epanet_js
