/*
 * Converts the pump and valve rows of an epanet-js project snapshot into links of the network held
 * in a shared conversion result. Each table pass first builds a context of project units and known
 * curves and patterns, then takes a row through its end nodes, status, numbers and references. The
 * id map, curves, patterns and option values must therefore be in the result before the pass
 * starts. Problems are appended to that same result as errors or warnings while the row carries
 * on, so a link can be imported with some fields left at their model defaults. A row is dropped
 * only when its id or ends do not resolve, or when a valve's kind is unknown.
 */
#include "epanet_js_internal.h"

#include <velto/epanet_js/epanet_js_units.h>

#include <QCoreApplication>

namespace velto::epanet_js {

using velto::model::HydraulicCurvePumpHeadPoint;
using velto::model::HydraulicLinkPump;
using velto::model::HydraulicLinkPumpDefinitionType;
using velto::model::HydraulicLinkValve;
using velto::model::HydraulicLinkValveType;

namespace {

// Reduces free text to a form that can be compared exactly: case, outer whitespace, underscores,
// hyphens and inner spaces no longer matter. " Constant_Power " becomes "constantpower". Literals
// compared with a token must be lower case and free of separators, or they can never match.
QString epanetJsPumpValveToken(const QString& text) {
  QString token = text.trimmed().toLower();
  token.remove(QLatin1Char('_'));
  token.remove(QLatin1Char('-'));
  token.remove(QLatin1Char(' '));
  return token;
}

// Carries the end node both as a network uuid and as its source integer id. The integer is kept
// because checkValveTargetNode compares it with target_node_id, which is also a source id.
struct EpanetJsLinkEnds {
  qint64 id = 0;
  qint64 endNodeId = 0;
  QUuid from;
  QUuid to;
};

// The row's id and both end nodes, when all resolve; endpoint and id problems are reported by
// the validation that runs before the converters.
std::optional<EpanetJsLinkEnds> epanetJsPumpValveEnds(const EpanetJsRow& row, const QString& table,
                                                      const EpanetJsProjectConversionResult& result,
                                                      QSet<qint64>& seen) {
  // The seen set belongs to the caller and lasts for one table pass, so pump ids and valve ids are
  // tracked separately and may overlap.
  const std::optional<qint64> id = firstRegisteredRowId(row, table, result, seen);
  if (!id) {
    return std::nullopt;
  }
  const auto start = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("start_node_id")));
  const auto end = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("end_node_id")));
  if (!start || !end) {
    return std::nullopt;
  }
  EpanetJsLinkEnds ends{*id, *end, result.idMap.nodeUuid(*start), result.idMap.nodeUuid(*end)};
  // A readable node id is not enough: an id unknown to the map gives a null uuid, and a link must
  // not be built with a null end.
  if (ends.from.isNull() || ends.to.isNull()) {
    return std::nullopt;
  }
  return ends;
}

// Keeps a blank reference apart from an unusable one, so that callers can stay silent about the
// first and report the second.
enum class EpanetJsReferenceOutcome { Absent, None, Invalid, Missing, Resolved };

// A present reference column: not an integer is Invalid, 0 or below None, a positive id that
// does not name a member Missing.
EpanetJsReferenceOutcome epanetJsMemberReference(const EpanetJsRow& row, const QString& column,
                                                 const QString& table, const QSet<QUuid>& members,
                                                 const EpanetJsProjectConversionResult& result, QUuid& uuid) {
  if (epanetJsCellMissing(row, column)) {
    return EpanetJsReferenceOutcome::Absent;
  }
  const std::optional<qint64> value = EpanetJsConversionCommon::integerValue(row.value(column));
  if (!value) {
    return EpanetJsReferenceOutcome::Invalid;
  }
  if (*value <= 0) {
    return EpanetJsReferenceOutcome::None;
  }
  // The id map is asked by table only, so a curve id resolves whatever kind of curve it names. The
  // members set narrows that to the wanted kind: an efficiency reference to a head curve ends up
  // as Missing.
  uuid = result.idMap.uuidFor(table, *value);
  if (uuid.isNull() || !members.contains(uuid)) {
    // Clears the uuid found for a non-member, so a caller that passed in a null uuid gets a
    // non-null one back only together with Resolved.
    uuid = QUuid();
    return EpanetJsReferenceOutcome::Missing;
  }
  return EpanetJsReferenceOutcome::Resolved;
}

// Fixes the table name so that a caller supplies only the code, the text and the row id. Errors
// are for data the import cannot use or represent; the warning flag is for values it deliberately
// reinterprets or leaves out.
void reportEpanetJsPump(EpanetJsProjectConversionResult& result, const QString& code, const QString& message,
                        qint64 id, bool warning = false) {
  if (warning) {
    appendEpanetJsWarning(result, code, message, QStringLiteral("pumps"), id);
  } else {
    appendEpanetJsError(result, code, message, QStringLiteral("pumps"), id);
  }
}

// The valve counterpart of reportEpanetJsPump; the two differ only in the table name attached to
// the entry.
void reportEpanetJsValve(EpanetJsProjectConversionResult& result, const QString& code, const QString& message,
                         qint64 id, bool warning = false) {
  if (warning) {
    appendEpanetJsWarning(result, code, message, QStringLiteral("valves"), id);
  } else {
    appendEpanetJsError(result, code, message, QStringLiteral("valves"), id);
  }
}

}  // namespace

namespace EpanetJsPumpsValves {

// Converts by the project's power unit, for example 10 hp to about 7.457 kW. An unknown unit gives
// no value instead of being taken as kilowatts, and the caller reports it. Sign and zero are not
// checked here; importPumpDefinition does that on the converted number.
std::optional<double> powerToKw(double value, const QString& unit) {
  const QString normalized = EpanetJsUnits::normalizedUnit(unit);
  if (normalized == QLatin1String("kw") || normalized == QLatin1String("kilowatt") ||
      normalized == QLatin1String("kilowatts")) {
    return value;
  }
  if (normalized == QLatin1String("hp") || normalized == QLatin1String("horsepower")) {
    return value * 0.7456998715822702;
  }
  return std::nullopt;
}

HydraulicLinkPumpDefinitionType pumpDefinitionForCurve(const QString& definitionText,
                                                       const QList<HydraulicCurvePumpHeadPoint>& points) {
  // A definition text that contains "library" anywhere, such as "Library_Curve", decides the type
  // before the points are looked at. Other texts have no influence here, and the type then follows
  // from the points alone.
  if (epanetJsPumpValveToken(definitionText).contains(QLatin1String("library"))) {
    return HydraulicLinkPumpDefinitionType::LibraryCurve;
  }
  return velto::model::pumpDefinitionForHeadCurve(points);
}

// Stores only the bends of the link. The first and last coordinates are left out because the link
// already refers to its end nodes by uuid, and keeping them would add vertices at both ends.
void importLinkVertices(const EpanetJsRow& row, qint64 id, const QString& table, const QString& kind,
                        QList<velto::model::HydraulicLinkVertex>& vertices,
                        EpanetJsProjectConversionResult& result) {
  const auto points = EpanetJsGeometry::linkCoordinates(row, id, table, kind, result);
  if (!points) {
    return;
  }
  // With five coordinates this takes indices 1 to 3. Writing the bound as i + 1 < size makes the
  // loop do nothing for lists of zero, one or two points, so a straight link gets no vertices.
  for (qsizetype i = 1; i + 1 < points->size(); ++i) {
    vertices.append({points->at(i)});
  }
}

// Returns false only for a status text that is present but not recognised. An absent cell counts
// as success and leaves the model's default status. importPumps does not act on the result: the
// pump is kept and the error entry tells the user.
bool importPumpStatus(const EpanetJsRow& row, qint64 id, HydraulicLinkPump& pump,
                      EpanetJsProjectConversionResult& result) {
  if (epanetJsCellMissing(row, QStringLiteral("initial_status"))) {
    return true;
  }
  // The stored text is kept beside its token so that the message shows what the project contained,
  // not the normalised form.
  const QString stored = row.value(QStringLiteral("initial_status")).toString();
  const QString status = epanetJsPumpValveToken(stored);
  if (status == QLatin1String("on") || status == QLatin1String("open")) {
    pump.initial_status = velto::model::HydraulicLinkPumpInitialStatus::On;
    return true;
  }
  if (status == QLatin1String("off") || status == QLatin1String("closed")) {
    pump.initial_status = velto::model::HydraulicLinkPumpInitialStatus::Off;
    return true;
  }
  reportEpanetJsPump(
      result, QStringLiteral("unknown-pump-status"),
      QCoreApplication::translate("EpanetJsImport", "epanet-js pump id %1 has unknown initial_status '%2'.")
          .arg(QString::number(id), stored),
      id);
  return false;
}

// Builds a head curve from the points stored in the pump row itself and adds it to the network. A
// null return means that no curve was added: silently when the text is blank, with an error when
// the points or units are unusable.
QUuid importInlinePumpHeadCurve(const EpanetJsRow& row, qint64 id, const QString& curveId,
                                const QString& flowUnit, const QString& headUnit,
                                EpanetJsProjectConversionResult& result) {
  const QString text = epanetJsCellText(row, QStringLiteral("curve_points")).trimmed();
  if (text.isEmpty()) {
    return {};
  }
  const auto points = EpanetJsPatternsCurves::curvePoints(text);
  if (!points || points->isEmpty()) {
    reportEpanetJsPump(result, QStringLiteral("invalid-pump-curve-points"),
                       QCoreApplication::translate(
                           "EpanetJsImport", "epanet-js pump id %1 has invalid or empty curve_points data.")
                           .arg(id),
                       id);
    return {};
  }
  velto::model::HydraulicCurvePumpHead curve;
  curve.id = curveId;
  // The uuid is derived from the network uuid and the pump's source id, so the same pump in the
  // same network gets the same curve uuid on each import. Changing the name pattern would change
  // the identity of these curves.
  curve.uuid = EpanetJsConversionCommon::uuidV5(
      result.network.uuid, QStringLiteral("epanet-js/pumps/%1/head-curve").arg(id).toUtf8());
  curve.points.reserve(points->size());
  for (const EpanetJsPatternsCurves::CurvePoint& point : *points) {
    // Points are pairs of flow and head in project units; x is converted with the flow unit and y
    // with the head unit. A single point that cannot be converted rejects the whole curve, because
    // dropping it would alter the curve's shape.
    const auto flow = EpanetJsUnits::flowToM3PerH(point.x, flowUnit);
    const auto head = EpanetJsUnits::lengthToM(point.y, headUnit);
    if (!flow || !head) {
      reportEpanetJsPump(
          result, QStringLiteral("unsupported-pump-curve-unit"),
          QCoreApplication::translate("EpanetJsImport",
                                      "VELTO cannot convert the inline head curve for epanet-js pump id %1.")
              .arg(id),
          id);
      return {};
    }
    curve.points.append({*flow, *head});
  }
  // The append waits until the last point has been converted, so a failed conversion leaves no
  // partial curve in the network. importPumpDefinition also relies on the new curve being the last
  // element when a uuid comes back.
  result.network.curves_pump_head.append(curve);
  return curve.uuid;
}

namespace {

// What every pump row is read against: the project's units and the curves and patterns imported
// before the pumps.
struct PumpImportContext {
  QString flowUnit;
  QString powerUnit;
  QString headUnit;
  QHash<QUuid, QList<HydraulicCurvePumpHeadPoint>> headCurvePoints;  // inline curves added as they are made
  QSet<QUuid> efficiencyCurves;
  QSet<QUuid> patterns;
  double globalPrice = 0.0;
};

// Takes copies of what the result holds at this moment. Curves, patterns or energy options added
// to the result later are not seen, except for inline head curves, which importPumpDefinition adds
// to the context itself.
PumpImportContext pumpImportContext(const QJsonObject& projectSettings,
                                    const EpanetJsProjectConversionResult& result) {
  PumpImportContext context;
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  context.flowUnit = epanetJsUnitText(units, QStringLiteral("flow"));
  context.powerUnit = epanetJsUnitText(units, QStringLiteral("power"));
  context.headUnit = epanetJsUnitText(units, QStringLiteral("head"));
  for (const auto& curve : result.network.curves_pump_head) {
    // The first curve with a given uuid wins. Without the check, QHash::insert would replace its
    // points with those of a later duplicate.
    if (!context.headCurvePoints.contains(curve.uuid)) {
      context.headCurvePoints.insert(curve.uuid, curve.points);
    }
  }
  context.efficiencyCurves =
      EpanetJsConversionCommon::uuidMembershipIndex(result.network.curves_pump_efficiency);
  context.patterns = EpanetJsConversionCommon::uuidMembershipIndex(result.network.patterns_time);
  context.globalPrice = result.network.options_energy.global_energy_price_per_kw_h;
  return context;
}

// Reads the fixed speed ratio and the speed pattern independently, so an error in one does not
// stop the other from being imported.
void importPumpSpeed(const EpanetJsRow& row, qint64 id, const PumpImportContext& context,
                     HydraulicLinkPump& pump, EpanetJsProjectConversionResult& result) {
  if (!epanetJsCellMissing(row, QStringLiteral("speed"))) {
    const auto speed = EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("speed")));
    // Zero is a valid ratio here; negative, non-finite or non-numeric values are reported and the
    // model's default ratio stays.
    if (speed && *speed >= 0.0) {
      pump.initial_speed_ratio = *speed;
    } else {
      reportEpanetJsPump(
          result, QStringLiteral("invalid-pump-speed"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js pump id %1 has invalid speed.").arg(id),
          id);
    }
  }

  QUuid speedPattern;
  switch (epanetJsMemberReference(row, QStringLiteral("speed_pattern_id"), QStringLiteral("patterns"),
                                  context.patterns, result, speedPattern)) {
    // An unreadable reference and one that names no known pattern share one code; only the text
    // tells them apart.
    case EpanetJsReferenceOutcome::Invalid:
      reportEpanetJsPump(result, QStringLiteral("missing-pump-speed-pattern-reference"),
                         QCoreApplication::translate(
                             "EpanetJsImport", "epanet-js pump id %1 has an invalid speed pattern reference.")
                             .arg(id),
                         id);
      break;
    case EpanetJsReferenceOutcome::Missing:
      reportEpanetJsPump(result, QStringLiteral("missing-pump-speed-pattern-reference"),
                         QCoreApplication::translate(
                             "EpanetJsImport", "epanet-js pump id %1 references a missing speed pattern.")
                             .arg(id),
                         id);
      break;
    case EpanetJsReferenceOutcome::Resolved:
      pump.speed_pattern_uuid = speedPattern;
      break;
    // Covers a blank cell and an id of zero or below. Both mean that no pattern is wanted, so
    // nothing is set or reported.
    default:
      break;
  }
}

// Links the pump to a curve that is already in the network and derives the definition type from
// its points. The points must be in headCurvePoints before the call.
void applyPumpHeadCurve(const QUuid& uuid, const QString& definitionText, qint64 id,
                        const QHash<QUuid, QList<HydraulicCurvePumpHeadPoint>>& headCurvePoints,
                        HydraulicLinkPump& pump, EpanetJsProjectConversionResult& result) {
  // The link is stored even if the curve turns out to have no points. In that case the definition
  // type keeps its default and the error below is recorded.
  pump.head_curve_uuid = uuid;
  // QHash::value returns an empty list for an unknown uuid, so a curve missing from the lookup
  // ends in the same error as a curve without points.
  const QList<HydraulicCurvePumpHeadPoint> points = headCurvePoints.value(uuid);
  if (!points.isEmpty()) {
    pump.definition_type = pumpDefinitionForCurve(definitionText, points);
  } else {
    reportEpanetJsPump(
        result, QStringLiteral("empty-pump-head-curve"),
        QCoreApplication::translate("EpanetJsImport", "epanet-js pump id %1 resolves to an empty head curve.")
            .arg(id),
        id);
  }
}

// Constant power, a head curve by reference, or an inline head curve.
void importPumpDefinition(const EpanetJsRow& row, qint64 id, PumpImportContext& context,
                          HydraulicLinkPump& pump, EpanetJsProjectConversionResult& result) {
  const QString definitionText = epanetJsCellText(row, QStringLiteral("definition_type"));
  const QString definition = epanetJsPumpValveToken(definitionText);
  // Only these two tokens force constant power. For other texts the choice depends on which cells
  // are filled, and the text is used again only to recognise a library curve.
  const bool isPower = definition == QLatin1String("constantpower") || definition == QLatin1String("power");
  std::optional<qint64> curveRef;
  if (!epanetJsCellMissing(row, QStringLiteral("curve_id"))) {
    curveRef = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("curve_id")));
    // A curve_id of zero or below, like one that is not an integer, counts as no reference, which
    // lets the row fall back to its power or its inline points.
    if (curveRef && *curveRef <= 0) {
      curveRef.reset();
    }
  }
  const bool hasPower = !epanetJsCellMissing(row, QStringLiteral("power"));
  const bool hasInline = !epanetJsCellText(row, QStringLiteral("curve_points")).trimmed().isEmpty();

  // The order of precedence is an explicit power definition, then curve_id, then inline points,
  // then a bare power value. With curve_id 0 and power 5 the pump gets constant power, but if
  // curve_points is also filled the inline curve is used. With curve_id 3 and power 5 the curve
  // wins unless the definition text says power.
  if (isPower || (!curveRef && hasPower && !hasInline)) {
    const auto value = EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("power")));
    // An unreadable number and an unknown unit both leave this empty, so they share the one error
    // below. The message quotes the unit to help tell them apart.
    const auto kilowatts = value ? powerToKw(*value, context.powerUnit) : std::optional<double>();
    // Zero is refused as well as negative values. On failure neither the type nor the power is
    // written, so the pump is never marked as constant power without a positive value.
    if (kilowatts && *kilowatts > 0.0) {
      pump.definition_type = HydraulicLinkPumpDefinitionType::ConstantPower;
      pump.constant_power_kw = *kilowatts;
    } else {
      reportEpanetJsPump(
          result, QStringLiteral("invalid-pump-power"),
          QCoreApplication::translate(
              "EpanetJsImport",
              "VELTO cannot convert the constant power for epanet-js pump id %1 with unit '%2'.")
              .arg(QString::number(id), context.powerUnit),
          id);
    }
  } else if (curveRef) {
    const QUuid uuid = result.idMap.uuidFor(QStringLiteral("curves"), *curveRef);
    // The lookup holds pump head curves only, so an id that maps to another kind of curve is
    // rejected in the same way as an unknown one.
    if (!uuid.isNull() && context.headCurvePoints.contains(uuid)) {
      applyPumpHeadCurve(uuid, definitionText, id, context.headCurvePoints, pump, result);
    } else {
      reportEpanetJsPump(
          result, QStringLiteral("missing-pump-head-curve-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js pump id %1 references a missing or non-pump head curve.")
              .arg(id),
          id);
    }
  } else if (hasInline) {
    const QUuid uuid =
        importInlinePumpHeadCurve(row, id, pump.id, context.flowUnit, context.headUnit, result);
    if (!uuid.isNull()) {
      // This is the curve just made: importInlinePumpHeadCurve returns a non-null uuid only
      // straight after its append. Nothing may be added to curves_pump_head between that call and
      // this line.
      const auto& last = result.network.curves_pump_head.constLast();
      if (!context.headCurvePoints.contains(last.uuid)) {
        // Must happen before applyPumpHeadCurve, which reads the points from this lookup and would
        // otherwise report the new curve as empty.
        context.headCurvePoints.insert(last.uuid, last.points);
      }
      applyPumpHeadCurve(uuid, definitionText, id, context.headCurvePoints, pump, result);
    }
  } else {
    reportEpanetJsPump(
        result, QStringLiteral("missing-pump-definition"),
        QCoreApplication::translate(
            "EpanetJsImport", "epanet-js pump id %1 has neither constant power nor a usable head curve.")
            .arg(id),
        id);
  }
}

// Switches the pump to curve-based efficiency only when the reference resolves. The input type and
// the uuid are set together, so the type never says Curve without a curve to go with it.
void importPumpEfficiency(const EpanetJsRow& row, qint64 id, const PumpImportContext& context,
                          HydraulicLinkPump& pump, EpanetJsProjectConversionResult& result) {
  QUuid efficiencyCurve;
  switch (epanetJsMemberReference(row, QStringLiteral("efficiency_curve_id"), QStringLiteral("curves"),
                                  context.efficiencyCurves, result, efficiencyCurve)) {
    case EpanetJsReferenceOutcome::Invalid:
      reportEpanetJsPump(
          result, QStringLiteral("missing-pump-efficiency-curve-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js pump id %1 has an invalid efficiency curve reference.")
              .arg(id),
          id);
      break;
    case EpanetJsReferenceOutcome::Missing:
      reportEpanetJsPump(
          result, QStringLiteral("missing-pump-efficiency-curve-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js pump id %1 references a missing or non-efficiency curve.")
              .arg(id),
          id);
      break;
    case EpanetJsReferenceOutcome::Resolved:
      pump.efficiency_input_type = velto::model::HydraulicLinkPumpEfficiencyInputType::Curve;
      pump.efficiency_curve_uuid = efficiencyCurve;
      break;
    default:
      break;
  }
}

// Reads the price first but writes nothing yet, because the outcome of the pattern reference
// decides whether the number is a constant price or the base price of a pattern.
void importPumpEnergyPrice(const EpanetJsRow& row, qint64 id, const PumpImportContext& context,
                           HydraulicLinkPump& pump, EpanetJsProjectConversionResult& result) {
  double price = 0.0;
  bool priceValid = false;
  if (!epanetJsCellMissing(row, QStringLiteral("energy_price"))) {
    const auto value =
        EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("energy_price")));
    // Zero passes this check on purpose: it means the global price applies, which the steps below
    // handle separately from an invalid price.
    if (value && *value >= 0.0) {
      price = *value;
      priceValid = true;
    } else {
      reportEpanetJsPump(
          result, QStringLiteral("invalid-pump-energy-price"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js pump id %1 has an invalid energy price.")
              .arg(id),
          id);
    }
  }
  QUuid pricePattern;
  switch (epanetJsMemberReference(row, QStringLiteral("energy_price_pattern_id"), QStringLiteral("patterns"),
                                  context.patterns, result, pricePattern)) {
    case EpanetJsReferenceOutcome::Absent:
      // With no pattern column value, a price of 0.12 becomes a constant price. A price of 0
      // leaves the pump's price fields alone and adds a warning, as the zero then stands for the
      // global price.
      if (priceValid && price > 0.0) {
        pump.energy_price_input_type = velto::model::HydraulicLinkPumpEnergyPriceInputType::Constant;
        pump.energy_price_per_kw_h = price;
      } else if (priceValid) {
        reportEpanetJsPump(result, QStringLiteral("zero-pump-energy-price-uses-global"),
                           QCoreApplication::translate(
                               "EpanetJsImport",
                               "epanet-js pump id %1 has energy price 0; VELTO/EPANET treats zero as "
                               "use-global and imported it that way.")
                               .arg(id),
                           id, true);
      }
      break;
    case EpanetJsReferenceOutcome::Invalid:
      reportEpanetJsPump(
          result, QStringLiteral("missing-pump-energy-pattern-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js pump id %1 has an invalid energy-price pattern reference.")
              .arg(id),
          id);
      break;
    case EpanetJsReferenceOutcome::Missing:
      reportEpanetJsPump(
          result, QStringLiteral("missing-pump-energy-pattern-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js pump id %1 references a missing energy-price pattern.")
              .arg(id),
          id);
      break;
    case EpanetJsReferenceOutcome::Resolved: {
      // The pattern needs a positive base price. With a global price of 0.20, a pump price of 0.12
      // gives 0.12, while a blank, invalid or zero pump price gives 0.20. If the global price is
      // zero too, no base is left and the pattern is left out with a warning.
      double effective = priceValid ? price : context.globalPrice;
      if (effective <= 0.0) {
        effective = context.globalPrice;
      }
      if (effective > 0.0) {
        // Type, base price and pattern are written together, so a pump set to Pattern has both a
        // positive price and a pattern uuid.
        pump.energy_price_input_type = velto::model::HydraulicLinkPumpEnergyPriceInputType::Pattern;
        pump.energy_price_per_kw_h = effective;
        pump.price_pattern_uuid = pricePattern;
      } else {
        reportEpanetJsPump(result, QStringLiteral("zero-effective-pump-energy-price"),
                           QCoreApplication::translate(
                               "EpanetJsImport",
                               "epanet-js pump id %1 has an energy-price pattern with zero effective "
                               "base price; the no-effect pattern was omitted.")
                               .arg(id),
                           id, true);
      }
      break;
    }
    case EpanetJsReferenceOutcome::None:
      break;
  }
}

}  // namespace

// Appends one pump for each row whose id and ends resolve. A snapshot without a pumps table is not
// an error and leaves the result unchanged.
void importPumps(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                 EpanetJsProjectConversionResult& result) {
  const QString name = QStringLiteral("pumps");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  // Not const, because inline head curves found in the rows are added to it during the loop.
  PumpImportContext context = pumpImportContext(projectSettings, result);
  result.network.links_pumps.reserve(result.network.links_pumps.size() + table->rows.size());
  QSet<qint64> seen;
  for (const EpanetJsRow& row : table->rows) {
    const auto ends = epanetJsPumpValveEnds(row, name, result, seen);
    if (!ends) {
      continue;
    }
    const qint64 id = ends->id;
    HydraulicLinkPump pump;
    // The id must be set before importPumpDefinition runs, since an inline head curve takes the
    // pump's id as its own.
    pump.id = EpanetJsConversionCommon::importedEntityId(row, name, id, result);
    pump.uuid = result.idMap.uuidFor(name, id);
    pump.node_uuid_from = ends->from;
    pump.node_uuid_to = ends->to;
    // A row without this column keeps the model's default for enabled; otherwise a nonzero number
    // enables the pump.
    if (row.contains(QStringLiteral("is_active"))) {
      pump.metadata.enabled = row.value(QStringLiteral("is_active")).toLongLong() != 0;
    }
    importLinkVertices(row, id, name, QStringLiteral("pump"), pump.vertices, result);
    importPumpStatus(row, id, pump, result);
    importPumpSpeed(row, id, context, pump, result);
    importPumpDefinition(row, id, context, pump, result);
    importPumpEfficiency(row, id, context, pump, result);
    importPumpEnergyPrice(row, id, context, pump, result);
    // The pump is appended even if some of the steps above reported errors, so other parts of the
    // network can still refer to its uuid.
    result.network.links_pumps.append(std::move(pump));
  }
}

// Accepts the three-letter code or the full name in any case and with any of the separators the
// token drops, so "Pressure Reducing Valve" and "prv" both give PRV. The whole token must match; a
// text with anything extra, such as "prv2", gives no type.
std::optional<HydraulicLinkValveType> valveType(const QString& text) {
  const QString token = epanetJsPumpValveToken(text);
  // Built once, on the first call. The QLatin1String entries only point at string literals, which
  // live as long as the program, so keeping them in a static list is fine.
  static const QList<std::pair<QLatin1String, HydraulicLinkValveType>> kinds = {
      {QLatin1String("prv"), HydraulicLinkValveType::PRV},
      {QLatin1String("pressurereducingvalve"), HydraulicLinkValveType::PRV},
      {QLatin1String("psv"), HydraulicLinkValveType::PSV},
      {QLatin1String("pressuresustainingvalve"), HydraulicLinkValveType::PSV},
      {QLatin1String("fcv"), HydraulicLinkValveType::FCV},
      {QLatin1String("flowcontrolvalve"), HydraulicLinkValveType::FCV},
      {QLatin1String("pbv"), HydraulicLinkValveType::PBV},
      {QLatin1String("pressurebreakervalve"), HydraulicLinkValveType::PBV},
      {QLatin1String("tcv"), HydraulicLinkValveType::TCV},
      {QLatin1String("throttlecontrolvalve"), HydraulicLinkValveType::TCV},
      {QLatin1String("gpv"), HydraulicLinkValveType::GPV},
      {QLatin1String("generalpurposevalve"), HydraulicLinkValveType::GPV},
      {QLatin1String("pcv"), HydraulicLinkValveType::PCV},
      {QLatin1String("positionalcontrolvalve"), HydraulicLinkValveType::PCV},
  };
  for (const auto& [accepted, type] : kinds) {
    if (token == accepted) {
      return type;
    }
  }
  return std::nullopt;
}

// Works like importPumpStatus but with the valve's own words: "on" and "off" are not accepted
// here, while "active" is. An absent cell keeps the default and returns true.
bool importValveStatus(const EpanetJsRow& row, qint64 id, HydraulicLinkValve& valve,
                       EpanetJsProjectConversionResult& result) {
  if (epanetJsCellMissing(row, QStringLiteral("initial_status"))) {
    return true;
  }
  const QString stored = row.value(QStringLiteral("initial_status")).toString();
  const QString status = epanetJsPumpValveToken(stored);
  if (status == QLatin1String("active")) {
    valve.initial_status = velto::model::HydraulicLinkValveInitialStatus::Active;
  } else if (status == QLatin1String("open")) {
    valve.initial_status = velto::model::HydraulicLinkValveInitialStatus::Open;
  } else if (status == QLatin1String("closed")) {
    valve.initial_status = velto::model::HydraulicLinkValveInitialStatus::Closed;
  } else {
    reportEpanetJsValve(result, QStringLiteral("unknown-valve-status"),
                        QCoreApplication::translate("EpanetJsImport",
                                                    "epanet-js valve id %1 has unknown initial_status '%2'.")
                            .arg(QString::number(id), stored),
                        id);
    return false;
  }
  return true;
}

namespace {

// What every valve row is read against: the project's units, the specific gravity and the curves
// imported before the valves.
struct ValveImportContext {
  QString diameterUnit;
  QString pressureUnit;
  QString flowUnit;
  double specificGravity = 1.0;
  QSet<QUuid> headlossCurves;
  QSet<QUuid> characteristicCurves;
};

// Reads the specific gravity and the curve sets as they stand in the result, so hydraulic options
// and valve curves must have been imported first. Unlike the pump context it never changes
// afterwards, as valve rows add no curves.
ValveImportContext valveImportContext(const QJsonObject& projectSettings,
                                      const EpanetJsProjectConversionResult& result) {
  ValveImportContext context;
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  context.diameterUnit = epanetJsUnitText(units, QStringLiteral("diameter"));
  context.pressureUnit = epanetJsUnitText(units, QStringLiteral("pressure"));
  context.flowUnit = epanetJsUnitText(units, QStringLiteral("flow"));
  context.specificGravity = result.network.options_hydraulic.specific_gravity;
  context.headlossCurves =
      EpanetJsConversionCommon::uuidMembershipIndex(result.network.curves_valve_headloss);
  context.characteristicCurves =
      EpanetJsConversionCommon::uuidMembershipIndex(result.network.curves_valve_characteristic);
  return context;
}

// The diameter is required and the minor loss is optional. That is why the diameter is read
// without a check for a missing cell: a blank one ends in the same error as an unusable value or
// unit.
void importValveDimensions(const EpanetJsRow& row, qint64 id, const ValveImportContext& context,
                           HydraulicLinkValve& valve, EpanetJsProjectConversionResult& result) {
  const QString& diameterUnit = context.diameterUnit;
  const auto diameter = EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("diameter")));
  const auto millimetres = diameter ? EpanetJsUnits::diameterToMm(*diameter, diameterUnit) : std::nullopt;
  // Tests the converted value, so zero and negative diameters are refused along with failed
  // conversions, and diameter_mm is written only when positive.
  if (millimetres && *millimetres > 0.0) {
    valve.diameter_mm = *millimetres;
  } else {
    reportEpanetJsValve(
        result, QStringLiteral("invalid-valve-diameter"),
        QCoreApplication::translate(
            "EpanetJsImport", "VELTO cannot convert the diameter for epanet-js valve id %1 with unit '%2'.")
            .arg(QString::number(id), diameterUnit),
        id);
  }

  if (!epanetJsCellMissing(row, QStringLiteral("minor_loss"))) {
    const auto value = EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("minor_loss")));
    // Zero is allowed, as a valve may have no minor loss; a negative or unreadable value is
    // reported and the default stays.
    if (value && *value >= 0.0) {
      valve.minor_loss_coefficient = *value;
    } else {
      reportEpanetJsValve(
          result, QStringLiteral("invalid-valve-minor-loss"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js valve id %1 has invalid minor_loss.")
              .arg(id),
          id);
    }
  }
}

// The setting in the unit its valve type takes; a GPV has none.
void importValveSetting(const EpanetJsRow& row, qint64 id, const ValveImportContext& context,
                        HydraulicLinkValve& valve, EpanetJsProjectConversionResult& result) {
  const QString& pressureUnit = context.pressureUnit;
  const QString& flowUnit = context.flowUnit;
  const double specificGravity = context.specificGravity;
  // Returning before the setting is read matters: a GPV is described by its curve, and a blank
  // setting would otherwise be reported as an error. valve.type must already be set by the caller.
  if (valve.type == HydraulicLinkValveType::GPV) {
    return;
  }
  const auto setting = EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("setting")));
  if (!setting) {
    reportEpanetJsValve(
        result, QStringLiteral("invalid-valve-setting"),
        QCoreApplication::translate("EpanetJsImport", "epanet-js valve id %1 is missing a valid setting.")
            .arg(id),
        id);
  } else if (valve.type == HydraulicLinkValveType::PRV || valve.type == HydraulicLinkValveType::PSV ||
             valve.type == HydraulicLinkValveType::PBV) {
    // Pressure settings are stored as a height of fluid, which depends on the fluid's density, so
    // this conversion needs the specific gravity as well as the unit.
    if (const auto head = EpanetJsUnits::pressureToHeadM(*setting, pressureUnit, specificGravity)) {
      valve.setting_pressure_head_m = *head;
    } else {
      reportEpanetJsValve(
          result, QStringLiteral("unsupported-valve-pressure-unit"),
          QCoreApplication::translate("EpanetJsImport",
                                      "VELTO cannot convert the pressure setting for epanet-js valve id %1 "
                                      "with unit '%2'.")
              .arg(QString::number(id), pressureUnit),
          id);
    }
  } else if (valve.type == HydraulicLinkValveType::FCV) {
    if (const auto flow = EpanetJsUnits::flowToM3PerH(*setting, flowUnit)) {
      valve.setting_flow_m3_per_h = *flow;
    } else {
      reportEpanetJsValve(
          result, QStringLiteral("unsupported-valve-flow-unit"),
          QCoreApplication::translate(
              "EpanetJsImport",
              "VELTO cannot convert the flow setting for epanet-js valve id %1 with unit '%2'.")
              .arg(QString::number(id), flowUnit),
          id);
    }
  } else if (valve.type == HydraulicLinkValveType::TCV) {
    // A loss coefficient has no unit, so the number is stored as read.
    valve.setting_loss_coefficient = *setting;
  } else {
    // Only PCV can reach this branch: GPV has returned and the other five types were handled
    // above. A type added to valveType later would also land here and be stored as a position, so
    // it needs its own branch first.
    valve.setting_position_percent = *setting;
  }
}

// A GPV's headloss curve or a PCV's characteristic curve; other types take none.
void importValveCurve(const EpanetJsRow& row, qint64 id, const ValveImportContext& context,
                      HydraulicLinkValve& valve, EpanetJsProjectConversionResult& result) {
  const QSet<QUuid>& headlossCurves = context.headlossCurves;
  const QSet<QUuid>& characteristicCurves = context.characteristicCurves;
  // Kept apart from the curve id because a blank cell and an unusable one are treated differently
  // below, and both would leave the id empty.
  const bool curveMissing = epanetJsCellMissing(row, QStringLiteral("curve_id"));
  const std::optional<qint64> curveId =
      curveMissing ? std::nullopt
                   : EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("curve_id")));
  // Ids of zero or below never reach the map; they give a null uuid, which a GPV or PCV then
  // reports as a reference that does not resolve.
  const QUuid curveUuid =
      curveId && *curveId > 0 ? result.idMap.uuidFor(QStringLiteral("curves"), *curveId) : QUuid();
  // A GPV cannot do without its headloss curve, so a blank cell is an error here, under the same
  // code as a reference to an unknown curve or one of another kind.
  if (valve.type == HydraulicLinkValveType::GPV) {
    if (curveMissing) {
      reportEpanetJsValve(
          result, QStringLiteral("missing-gpv-curve-reference"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js GPV id %1 has no headloss curve.").arg(id),
          id);
    } else if (!curveUuid.isNull() && headlossCurves.contains(curveUuid)) {
      valve.head_loss_curve_uuid = curveUuid;
    } else {
      reportEpanetJsValve(
          result, QStringLiteral("missing-gpv-curve-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js GPV id %1 references a missing or non-headloss curve.")
              .arg(id),
          id);
    }
  } else if (valve.type == HydraulicLinkValveType::PCV) {
    // A PCV may go without a curve. This empty branch accepts the blank cell and keeps it from
    // reaching the error below, which is for references that are present but unusable.
    if (curveMissing) {
    } else if (!curveUuid.isNull() && characteristicCurves.contains(curveUuid)) {
      valve.characteristic_curve_uuid = curveUuid;
    } else {
      reportEpanetJsValve(
          result, QStringLiteral("missing-pcv-curve-reference"),
          QCoreApplication::translate(
              "EpanetJsImport", "epanet-js PCV id %1 references a missing or non-valve characteristic curve.")
              .arg(id),
          id);
    }
  } else if (curveId && *curveId > 0) {
    reportEpanetJsValve(
        result, QStringLiteral("ignored-valve-curve-reference"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js valve id %1 carries curve_id although its valve type does "
                                    "not use a curve; the reference was ignored.")
            .arg(id),
        id, true);
  }
}

// A remote pressure target other than the valve's own end node cannot be represented.
void checkValveTargetNode(const EpanetJsRow& row, qint64 id, qint64 endNodeId,
                          EpanetJsProjectConversionResult& result) {
  if (!epanetJsCellMissing(row, QStringLiteral("target_node_id"))) {
    const auto target = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("target_node_id")));
    if (!target) {
      reportEpanetJsValve(result, QStringLiteral("invalid-valve-target-node"),
                          QCoreApplication::translate("EpanetJsImport",
                                                      "epanet-js valve id %1 has an invalid target_node_id.")
                              .arg(id),
                          id);
    } else if (*target > 0 && *target != endNodeId) {
      reportEpanetJsValve(
          result, QStringLiteral("unsupported-remote-prv-target"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js valve id %1 uses remote PRV target node id %2, which the "
                                      "current VELTO valve model cannot represent without changing "
                                      "hydraulic behavior.")
              .arg(QString::number(id), QString::number(*target)),
          id);
    }
  }
}

}  // namespace

// Follows the same path as importPumps, with the valve kind resolved before anything else because
// it decides how the setting and the curve are read.
void importValves(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                  EpanetJsProjectConversionResult& result) {
  const QString name = QStringLiteral("valves");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  const ValveImportContext context = valveImportContext(projectSettings, result);

  result.network.links_valves.reserve(result.network.links_valves.size() + table->rows.size());
  QSet<qint64> seen;
  for (const EpanetJsRow& row : table->rows) {
    const auto ends = epanetJsPumpValveEnds(row, name, result, seen);
    if (!ends) {
      continue;
    }
    const qint64 id = ends->id;
    const QString kind = epanetJsCellText(row, QStringLiteral("valve_kind"));
    const std::optional<HydraulicLinkValveType> type = valveType(kind);
    // An unknown kind drops the row, unlike the later problems, which only leave fields at their
    // defaults: without a type neither the setting nor the curve reference could be interpreted.
    if (!type) {
      reportEpanetJsValve(result, QStringLiteral("unknown-valve-type"),
                          QCoreApplication::translate(
                              "EpanetJsImport", "epanet-js valve id %1 has unsupported valve_kind '%2'.")
                              .arg(QString::number(id), kind),
                          id);
      continue;
    }
    HydraulicLinkValve valve;
    valve.id = EpanetJsConversionCommon::importedEntityId(row, name, id, result);
    valve.uuid = result.idMap.uuidFor(name, id);
    valve.node_uuid_from = ends->from;
    valve.node_uuid_to = ends->to;
    // Must come before importValveSetting and importValveCurve, which choose their branch by this
    // type.
    valve.type = *type;
    if (row.contains(QStringLiteral("is_active"))) {
      valve.metadata.enabled = row.value(QStringLiteral("is_active")).toLongLong() != 0;
    }
    importLinkVertices(row, id, name, QStringLiteral("valve"), valve.vertices, result);
    importValveStatus(row, id, valve, result);
    importValveDimensions(row, id, context, valve, result);
    importValveSetting(row, id, context, valve, result);
    importValveCurve(row, id, context, valve, result);
    // Passes the source id of the end node, since target_node_id has not been mapped to a uuid.
    checkValveTargetNode(row, id, ends->endNodeId, result);
    result.network.links_valves.append(std::move(valve));
  }
}

// Runs both table passes on the same result, pumps first, so entries raised for pumps come before
// those for valves. Nodes, curves, patterns and options must already be in place, because neither
// pass creates them apart from a pump's inline head curve.
void importPumpsAndValves(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                          EpanetJsProjectConversionResult& result) {
  importPumps(snapshot, projectSettings, result);
  importValves(snapshot, projectSettings, result);
}

}  // namespace EpanetJsPumpsValves

}  // namespace velto::epanet_js
