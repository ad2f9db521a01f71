/*
 * Turns the snapshot's pattern and curve rows into network records. Both importers walk their
 * table in row order, pass each row through firstRegisteredRowId, parse its JSON text cell and
 * take the record's UUID from result.idMap. A row whose data cannot be used is skipped with a
 * warning in result, and the loop goes on to the next row. Curve points are parsed in the
 * project's own units first, then converted while being copied into the list chosen by the row's
 * type.
 */
#include "epanet_js_internal.h"

#include <velto/epanet_js/epanet_js_units.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace velto::epanet_js {

using CurvePoint = EpanetJsPatternsCurves::CurvePoint;

namespace {

std::optional<double> curveNumber(const QJsonValue& value) {
  return EpanetJsConversionCommon::finiteDouble(value);
}

// Reads one point given as [x, y] or as an object with x and y. Array elements after the second
// are ignored, so [1, 2, 9] gives (1, 2). Any other JSON kind leaves both optionals empty and is
// rejected by the last check.
std::optional<CurvePoint> curvePointElement(const QJsonValue& element) {
  std::optional<double> x;
  std::optional<double> y;
  if (element.isArray()) {
    const QJsonArray pair = element.toArray();
    if (pair.size() < 2) {
      return std::nullopt;
    }
    x = curveNumber(pair.at(0));
    y = curveNumber(pair.at(1));
  } else if (element.isObject()) {
    x = curveNumber(element.toObject().value(QStringLiteral("x")));
    y = curveNumber(element.toObject().value(QStringLiteral("y")));
  }
  if (!x || !y) {
    return std::nullopt;
  }
  return CurvePoint{*x, *y};
}

// Falls back to the row id when the label is blank after trimming: a label of two spaces on row 7
// gives "7".
QString epanetJsRecordTextId(const EpanetJsRow& row, qint64 id) {
  const QString label = epanetJsCellText(row, QStringLiteral("label")).trimmed();
  return label.isEmpty() ? QString::number(id) : label;
}

// Builds the complete curve before touching the target list, so a point that fails to convert
// leaves that list unchanged rather than holding half a curve. The convert callback returns an
// optional point of the target curve's type, and an empty one ends the work with false.
template <typename Curve, typename Convert>
bool appendConvertedCurve(QList<Curve>& curves, const QString& textId, const QUuid& uuid,
                          const QList<CurvePoint>& points, Convert convert) {
  Curve curve;
  curve.id = textId;
  curve.uuid = uuid;
  curve.points.reserve(points.size());
  for (const CurvePoint& point : points) {
    const auto converted = convert(point);
    if (!converted) {
      return false;
    }
    curve.points.append(*converted);
  }
  curves.append(curve);
  return true;
}

}  // namespace

// Accepts a flat number array, an array of points, an object holding one point, or an object
// holding parallel x and y arrays. One unreadable number rejects the whole text, because dropping
// a single point would change the shape of the curve. An empty array is a successful parse with no
// points, unlike nullopt; importCurves turns both away.
std::optional<QList<CurvePoint>> EpanetJsPatternsCurves::curvePoints(const QString& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) {
    return std::nullopt;
  }
  QList<CurvePoint> points;
  if (document.isArray()) {
    const QJsonArray array = document.array();
    if (array.isEmpty()) {
      return points;
    }
    // The first element decides how the whole array is read. With a number in front, values are
    // taken in twos: [0, 10, 5, 8] gives (0, 10) and (5, 8). Otherwise each element must be a
    // point of its own, so [[1, 2], 3] fails on the 3.
    if (array.first().isDouble()) {
      // An odd count would leave the last x without a y, and the loop below reads at i + 1.
      if (array.size() % 2 != 0) {
        return std::nullopt;
      }
      for (qsizetype i = 0; i < array.size(); i += 2) {
        const auto x = curveNumber(array.at(i));
        const auto y = curveNumber(array.at(i + 1));
        if (!x || !y) {
          return std::nullopt;
        }
        points.append({*x, *y});
      }
      return points;
    }
    for (const QJsonValue& element : array) {
      const auto point = curvePointElement(element);
      if (!point) {
        return std::nullopt;
      }
      points.append(*point);
    }
    return points;
  }
  if (document.isObject()) {
    const QJsonObject object = document.object();
    const auto x = curveNumber(object.value(QStringLiteral("x")));
    const auto y = curveNumber(object.value(QStringLiteral("y")));
    // A single point such as {"x": 5, "y": 2}. If either member is not a plain number, the same
    // two keys are tried as arrays next.
    if (x && y) {
      points.append({*x, *y});
      return points;
    }
    const QJsonValue xs = object.value(QStringLiteral("x"));
    const QJsonValue ys = object.value(QStringLiteral("y"));
    // Points are paired by index, so the lengths must agree: {"x": [0, 5], "y": [10, 8]} gives (0,
    // 10) and (5, 8). Two empty arrays pass and give an empty list.
    if (!xs.isArray() || !ys.isArray() || xs.toArray().size() != ys.toArray().size()) {
      return std::nullopt;
    }
    const QJsonArray xArray = xs.toArray();
    const QJsonArray yArray = ys.toArray();
    for (qsizetype i = 0; i < xArray.size(); ++i) {
      const auto px = curveNumber(xArray.at(i));
      const auto py = curveNumber(yArray.at(i));
      if (!px || !py) {
        return std::nullopt;
      }
      points.append({*px, *py});
    }
    return points;
  }
  return std::nullopt;
}

void EpanetJsPatternsCurves::importPatterns(const EpanetJsProjectSnapshot& snapshot,
                                            EpanetJsProjectConversionResult& result) {
  const QString name = QStringLiteral("patterns");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  // Lives for the whole table, so firstRegisteredRowId is handed the same set for each row.
  QSet<qint64> seen;
  for (const EpanetJsRow& row : table->rows) {
    const std::optional<qint64> id = firstRegisteredRowId(row, name, result, seen);
    if (!id) {
      continue;
    }
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(epanetJsCellText(row, QStringLiteral("multipliers")).toUtf8(), &error);
    // Catches text that is not JSON or not an array. Bad elements inside a proper array are found
    // further down and share this warning code, with a different message.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
      appendEpanetJsWarning(
          result, QStringLiteral("invalid-pattern-multipliers"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js pattern id %1 has invalid multipliers JSON and was skipped.")
              .arg(*id),
          name, *id);
      continue;
    }
    velto::model::HydraulicPatternTime pattern;
    pattern.id = epanetJsRecordTextId(row, *id);
    // Looked up by table name and row id, not by label, so two patterns with the same label are
    // still looked up separately.
    pattern.uuid = result.idMap.uuidFor(name, *id);
    const QJsonArray array = document.array();
    // An empty array starts out invalid: the loop does not run, and the check after it rejects the
    // row along with those that hold a bad element.
    bool valid = !array.isEmpty();
    for (const QJsonValue& element : array) {
      const auto factor = EpanetJsConversionCommon::finiteDouble(element);
      if (!factor) {
        valid = false;
        // The factors gathered so far go away with the local pattern, which is appended to the
        // network only after the validity check.
        break;
      }
      pattern.multipliers.append(*factor);
    }
    if (!valid) {
      appendEpanetJsWarning(
          result, QStringLiteral("invalid-pattern-multipliers"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js pattern id %1 contains invalid or empty multipliers and was "
                                      "skipped.")
              .arg(*id),
          name, *id);
      continue;
    }
    result.network.patterns_time.append(pattern);
  }
}

void EpanetJsPatternsCurves::importCurves(const EpanetJsProjectSnapshot& snapshot,
                                          const QJsonObject& projectSettings,
                                          EpanetJsProjectConversionResult& result) {
  const QString name = QStringLiteral("curves");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  // Units are read once for the whole table. A unit missing from the settings becomes an empty
  // string and is passed to the converters like that.
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  const QString flowUnit = units.value(QStringLiteral("flow")).toString();
  const QString headUnit = units.value(QStringLiteral("head")).toString();
  const QString headlossUnit = units.value(QStringLiteral("headloss")).toString();
  const QString levelUnit = units.value(QStringLiteral("level")).toString();
  const QString volumeUnit = units.value(QStringLiteral("volume")).toString();
  velto::model::NetworkHydraulic& network = result.network;
  QSet<qint64> seen;
  for (const EpanetJsRow& row : table->rows) {
    const std::optional<qint64> id = firstRegisteredRowId(row, name, result, seen);
    if (!id) {
      continue;
    }
    const auto points = curvePoints(epanetJsCellText(row, QStringLiteral("points")));
    // Unreadable text and a readable but empty list are treated alike, so the branches below can
    // count on at least one point.
    if (!points || points->isEmpty()) {
      appendEpanetJsWarning(
          result, QStringLiteral("invalid-curve-points"),
          QCoreApplication::translate(
              "EpanetJsImport", "epanet-js curve id %1 has invalid or empty point data and was skipped.")
              .arg(*id),
          name, *id);
      continue;
    }
    const QString textId = epanetJsRecordTextId(row, *id);
    const QUuid uuid = result.idMap.uuidFor(name, *id);
    // Matching ignores case and surrounding spaces, so " Pump " selects the pump branch.
    const QString kind = epanetJsCellText(row, QStringLiteral("type")).trimmed().toLower();
    // Doubles as the failure flag: it stays empty on success, and otherwise holds a message whose
    // %1 is filled in with the row id after the branches.
    QString failure;
    if (kind == QLatin1String("pump")) {
      // Pump points are flow against head, so x and y use different units and both must convert.
      if (!appendConvertedCurve(
              network.curves_pump_head, textId, uuid, *points,
              [&](const CurvePoint& p) -> std::optional<velto::model::HydraulicCurvePumpHeadPoint> {
                const auto x = EpanetJsUnits::flowToM3PerH(p.x, flowUnit);
                const auto y = EpanetJsUnits::lengthToM(p.y, headUnit);
                if (!x || !y) {
                  return std::nullopt;
                }
                return velto::model::HydraulicCurvePumpHeadPoint{*x, *y};
              })) {
        failure = QCoreApplication::translate(
            "EpanetJsImport", "epanet-js pump curve id %1 uses unsupported project units and was skipped.");
      }
    } else if (kind == QLatin1String("efficiency")) {
      if (!appendConvertedCurve(
              network.curves_pump_efficiency, textId, uuid, *points,
              [&](const CurvePoint& p) -> std::optional<velto::model::HydraulicCurvePumpEfficiencyPoint> {
                // Only the flow is converted; the efficiency value in y is copied as it stands.
                const auto x = EpanetJsUnits::flowToM3PerH(p.x, flowUnit);
                if (!x) {
                  return std::nullopt;
                }
                return velto::model::HydraulicCurvePumpEfficiencyPoint{*x, p.y};
              })) {
        failure = QCoreApplication::translate(
            "EpanetJsImport",
            "epanet-js efficiency curve id %1 uses an unsupported flow unit and was skipped.");
      }
    } else if (kind == QLatin1String("volume")) {
      if (!appendConvertedCurve(
              network.curves_tank_volume, textId, uuid, *points,
              [&](const CurvePoint& p) -> std::optional<velto::model::HydraulicCurveTankVolumePoint> {
                // Tank points are level against volume: x becomes metres and y cubic metres.
                const auto x = EpanetJsUnits::lengthToM(p.x, levelUnit);
                const auto y = EpanetJsUnits::volumeToM3(p.y, volumeUnit);
                if (!x || !y) {
                  return std::nullopt;
                }
                return velto::model::HydraulicCurveTankVolumePoint{*x, *y};
              })) {
        failure = QCoreApplication::translate(
            "EpanetJsImport", "epanet-js volume curve id %1 uses unsupported project units and was skipped.");
      }
    } else if (kind == QLatin1String("headloss")) {
      if (!appendConvertedCurve(
              network.curves_valve_headloss, textId, uuid, *points,
              [&](const CurvePoint& p) -> std::optional<velto::model::HydraulicCurveValveHeadlossPoint> {
                const auto x = EpanetJsUnits::flowToM3PerH(p.x, flowUnit);
                // Uses the project's headloss unit, which is a separate setting from the head unit
                // used for pump curves.
                const auto y = EpanetJsUnits::lengthToM(p.y, headlossUnit);
                if (!x || !y) {
                  return std::nullopt;
                }
                return velto::model::HydraulicCurveValveHeadlossPoint{*x, *y};
              })) {
        failure = QCoreApplication::translate(
            "EpanetJsImport",
            "epanet-js headloss curve id %1 uses unsupported project units and was skipped.");
      }
    } else if (kind == QLatin1String("valve")) {
      // Both values are copied unconverted. The callback cannot return an empty point, so the
      // helper's result needs no check; the same holds for the generic branch.
      appendConvertedCurve(
          network.curves_valve_characteristic, textId, uuid, *points,
          [](const CurvePoint& p) -> std::optional<velto::model::HydraulicCurveValveCharacteristicPoint> {
            return velto::model::HydraulicCurveValveCharacteristicPoint{p.x, p.y};
          });
    } else {
      // Also receives rows whose type is blank or not one of the names above. Their numbers stay
      // in the source's units.
      appendConvertedCurve(
          network.curves_generic, textId, uuid, *points,
          [](const CurvePoint& p) -> std::optional<velto::model::HydraulicCurveGenericPoint> {
            return velto::model::HydraulicCurveGenericPoint{p.x, p.y};
          });
    }
    if (!failure.isEmpty()) {
      appendEpanetJsWarning(result, QStringLiteral("unsupported-curve-unit"), failure.arg(*id), name, *id);
    }
  }
}

}  // namespace velto::epanet_js
