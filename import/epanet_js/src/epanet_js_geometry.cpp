/*
 * Turns the link geometry of an epanet-js project into WGS84 points and finds how far along a pipe
 * a coordinate lies. linkCoordinates parses the JSON text of a row's cell and hands its elements
 * one by one to linkPoint; the first bad one refuses the whole list. approximateDistanceMeters
 * supplies the segment lengths that normalizedPipePosition adds up, so a position is a share of
 * the length in metres, while the nearest segment is chosen in a flat plane of scaled degrees. No
 * state is kept between calls: a failure comes back as an empty optional.
 */
#include "epanet_js_internal.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::epanet_js {

namespace {

constexpr double kEpanetJsDegreesToRadians = 0.017453292519943295;
// Twice the mean earth radius of 6371008.8 m, since the haversine formula ends in 2R *
// asin(sqrt(h)).
constexpr double kEpanetJsEarthDiameterM = 12742017.6;

std::optional<double> finiteJsonNumber(const QJsonValue& value) {
  return EpanetJsConversionCommon::finiteDouble(value);
}

// The first key that is present decides, even when its value is null: {"longitude": null, "lon":
// 5} gives null, and linkPoint refuses the point without trying lon.
QJsonValue firstPresentMember(const QJsonObject& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isUndefined()) {
      return value;
    }
  }
  return QJsonValue(QJsonValue::Undefined);
}

std::optional<velto::model::CoordinateWGS84> linkPoint(const QJsonValue& element) {
  std::optional<double> longitude;
  std::optional<double> latitude;
  if (element.isArray()) {
    const QJsonArray pair = element.toArray();
    // Longitude comes first, then latitude; further elements, such as a height, are ignored.
    if (pair.size() < 2) {
      return std::nullopt;
    }
    longitude = finiteJsonNumber(pair.at(0));
    latitude = finiteJsonNumber(pair.at(1));
  } else if (element.isObject()) {
    const QJsonObject object = element.toObject();
    longitude = finiteJsonNumber(firstPresentMember(object, {"longitude", "lon", "x"}));
    latitude = finiteJsonNumber(firstPresentMember(object, {"latitude", "lat", "y"}));
  }
  // An element that is neither an array nor an object arrives here with both values empty and is
  // refused too. The bounds themselves, such as 180 or -90, are accepted.
  if (!longitude || !latitude || *longitude < -180.0 || *longitude > 180.0 || *latitude < -90.0 ||
      *latitude > 90.0) {
    return std::nullopt;
  }
  velto::model::CoordinateWGS84 point;
  point.longitude_deg = *longitude;
  point.latitude_deg = *latitude;
  return point;
}

}  // namespace

// An empty list means that the cell holds no text, which is no error; an empty optional means that
// the cell was refused and an error appended.
std::optional<QList<velto::model::CoordinateWGS84>> EpanetJsGeometry::linkCoordinates(
    const EpanetJsRow& row, qint64 id, const QString& table, const QString& kind,
    EpanetJsProjectConversionResult& result) {
  const QString text = epanetJsCellText(row, QStringLiteral("coords")).trimmed();
  if (text.isEmpty()) {
    return QList<velto::model::CoordinateWGS84>();
  }
  // The three failures below share this code and differ only in their message; kind "pipe" gives
  // invalid-pipe-coordinates.
  const QString code = QStringLiteral("invalid-%1-coordinates").arg(kind);
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) {
    appendEpanetJsError(
        result, code,
        QCoreApplication::translate("EpanetJsImport", "epanet-js %1 id %2 has invalid coords JSON.")
            .arg(kind)
            .arg(id),
        table, id);
    return std::nullopt;
  }
  const QJsonArray elements = document.array();
  if (elements.size() < 2) {
    appendEpanetJsError(
        result, code,
        QCoreApplication::translate("EpanetJsImport", "epanet-js %1 id %2 has fewer than two coordinates.")
            .arg(kind)
            .arg(id),
        table, id);
    return std::nullopt;
  }
  QList<velto::model::CoordinateWGS84> points;
  points.reserve(elements.size());
  for (const QJsonValue& element : elements) {
    const std::optional<velto::model::CoordinateWGS84> point = linkPoint(element);
    if (!point) {
      appendEpanetJsError(result, code,
                          QCoreApplication::translate(
                              "EpanetJsImport", "epanet-js %1 id %2 contains an invalid WGS84 coordinate.")
                              .arg(kind)
                              .arg(id),
                          table, id);
      return std::nullopt;
    }
    points.append(*point);
  }
  return points;
}

// Haversine distance on a sphere. One degree of latitude on the same meridian gives asin(sqrt(h))
// = 0.0087266, times the diameter about 111195 m.
double EpanetJsGeometry::approximateDistanceMeters(const velto::model::CoordinateWGS84& a,
                                                   const velto::model::CoordinateWGS84& b) {
  const double d = kEpanetJsDegreesToRadians;
  const double halfLatitude = std::sin((b.latitude_deg - a.latitude_deg) * d * 0.5);
  const double s = halfLatitude * halfLatitude;
  const double w = std::sin((b.longitude_deg - a.longitude_deg) * d * 0.5);
  double h = std::cos(a.latitude_deg * d) * std::cos(b.latitude_deg * d) * w * w + s;
  // Rounding can push h just past 0 or 1, where sqrt or asin would give NaN. A NaN input passes
  // both tests and stays NaN.
  if (h >= 1.0) {
    h = 1.0;
  } else if (h <= 0.0) {
    h = 0.0;
  }
  return std::asin(std::sqrt(h)) * kEpanetJsEarthDiameterM;
}

std::optional<double> EpanetJsGeometry::normalizedPipePosition(
    const QHash<QUuid, velto::model::CoordinateWGS84>& nodeCoordinates,
    const velto::model::HydraulicLinkPipe& pipe, const velto::model::CoordinateWGS84& coordinate) {
  const auto from = nodeCoordinates.constFind(pipe.node_uuid_from);
  const auto to = nodeCoordinates.constFind(pipe.node_uuid_to);
  if (nodeCoordinates.isEmpty() || from == nodeCoordinates.constEnd() || to == nodeCoordinates.constEnd()) {
    return std::nullopt;
  }
  QList<velto::model::CoordinateWGS84> polyline;
  polyline.reserve(pipe.vertices.size() + 2);
  polyline.append(*from);
  for (const velto::model::HydraulicLinkVertex& vertex : pipe.vertices) {
    polyline.append(vertex.coordinate_wgs84);
  }
  polyline.append(*to);
  QList<double> lengths;
  double total = 0.0;
  for (qsizetype i = 1; i < polyline.size(); ++i) {
    lengths.append(approximateDistanceMeters(polyline.at(i - 1), polyline.at(i)));
    total += lengths.last();
  }
  // Points that all coincide have no length to take a share of, and the final division would be 0
  // / 0. A NaN length is refused here as well.
  if (!std::isfinite(total) || total <= 0.0) {
    return std::nullopt;
  }
  // A degree of longitude shrinks with the cosine of the latitude, to half at 60 degrees; the
  // factor makes both axes comparable. The floor keeps it above zero at the poles.
  const double k = std::max(std::abs(std::cos(coordinate.latitude_deg * kEpanetJsDegreesToRadians)), 1e-12);
  double best = std::numeric_limits<double>::infinity();
  double along = 0.0;
  double before = 0.0;
  for (qsizetype i = 1; i < polyline.size(); ++i) {
    const double ax = (polyline.at(i - 1).longitude_deg - coordinate.longitude_deg) * k;
    const double ay = polyline.at(i - 1).latitude_deg - coordinate.latitude_deg;
    const double bx = (polyline.at(i).longitude_deg - coordinate.longitude_deg) * k;
    const double by = polyline.at(i).latitude_deg - coordinate.latitude_deg;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double l = dy * dy + dx * dx;
    // The coordinate is the origin, so t is the foot of its perpendicular on the segment, held
    // between the ends. From (-1, 1) to (3, 1), t = 4 / 16 = 0.25. A segment without length takes
    // its start, which avoids dividing by zero.
    const double t = l == 0.0 ? 0.0 : std::clamp(-(ax * dx + ay * dy) / l, 0.0, 1.0);
    const double cx = ax + t * dx;
    const double cy = ay + t * dy;
    const double distance = cx * cx + cy * cy;
    // Squared distances are enough for comparing. On a tie the earlier segment stays.
    if (distance < best) {
      best = distance;
      along = before + t * lengths.at(i - 1);
    }
    before += lengths.at(i - 1);
  }
  // With segments of 100 m and 300 m and t = 0.5 on the second, the result is (100 + 150) / 400 =
  // 0.625.
  return std::clamp(along / total, 0.0, 1.0);
}

}  // namespace velto::epanet_js
