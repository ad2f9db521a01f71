// The shared readers of cells, the UUID indexes, stored coordinates, link geometry and the
// reference, identity and coordinate checks that open every conversion.

#include "epanet_js_fixture.h"

#include <velto/epanet_js/epanet_js_conversion.h>

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>

#include "qt_printers.h"

#include <QJsonArray>
#include <QMap>

#include <cmath>
#include <limits>
#include <random>

using namespace velto::epanet_js;
using velto::model::CoordinateWGS84;
using Severity = EpanetJsConversionDiagnosticSeverity;

namespace {

CoordinateWGS84 lonLat(double longitude, double latitude) {
  CoordinateWGS84 coordinate;
  coordinate.longitude_deg = longitude;
  coordinate.latitude_deg = latitude;
  return coordinate;
}

EpanetJsProjectConversionResult resultWithProject() {
  EpanetJsProjectConversionResult result;
  result.network.uuid = QUuid::createUuid();
  result.idMap = EpanetJsProjectIdMap(result.network.uuid);
  return result;
}

EpanetJsProjectSnapshot snapshotOf(const velto::test::EpanetJsFixture& fixture) {
  const EpanetJsProjectReadResult read = EpanetJsProjectReader::readBytes(fixture.bytes());
  EXPECT_TRUE(read.ok) << read.errorMessage.toStdString();
  return read.snapshot;
}

}  // namespace

TEST(EpanetJsCommonTest, NumberReaders) {
  using EpanetJsConversionCommon::finiteDouble;
  using EpanetJsConversionCommon::finiteVariantDouble;
  EXPECT_EQ(finiteDouble(QJsonValue(12.5)), 12.5);
  EXPECT_EQ(finiteDouble(QJsonValue("12.5")), std::nullopt);
  EXPECT_EQ(finiteDouble(QJsonValue(true)), std::nullopt);
  EXPECT_EQ(finiteDouble(QJsonValue(QJsonValue::Null)), std::nullopt);
  EXPECT_EQ(finiteDouble(QJsonValue(QJsonArray{1})), std::nullopt);
  EXPECT_EQ(finiteVariantDouble(QVariant()), std::nullopt);
  EXPECT_EQ(finiteVariantDouble(QVariant(QMetaType(QMetaType::QString))), std::nullopt);
  EXPECT_EQ(finiteVariantDouble(QVariant(qlonglong(3))), 3.0);
  EXPECT_EQ(finiteVariantDouble(QVariant("2.5")), 2.5);
  EXPECT_EQ(finiteVariantDouble(QVariant("abc")), std::nullopt);
  EXPECT_EQ(finiteVariantDouble(QVariant(std::numeric_limits<double>::infinity())), std::nullopt);
}

TEST(EpanetJsCommonTest, IntegerValueAcceptsOnlyWholeNumbers) {
  const QList<std::pair<QVariant, std::optional<qint64>>> cases{
      {QVariant(), std::nullopt},
      {QVariant(QMetaType(QMetaType::LongLong)), std::nullopt},
      {QVariant(qlonglong(42)), 42},
      {QVariant(-7), -7},
      {QVariant(42.0), 42},
      {QVariant(-0.0), 0},
      {QVariant(2.7), std::nullopt},
      {QVariant(-2.5), std::nullopt},
      {QVariant(1e300), std::nullopt},
      {QVariant(9223372036854775808.0), std::nullopt},
      {QVariant(-9223372036854775808.0), std::numeric_limits<qint64>::min()},
      {QVariant(std::nan("")), std::nullopt},
      {QVariant(true), std::nullopt},
      {QVariant("17"), 17},
      {QVariant(" -17 "), -17},
      {QVariant("17.0"), std::nullopt},
      {QVariant("0x11"), std::nullopt},
      {QVariant("abc"), std::nullopt},
      {QVariant(QByteArray("17")), std::nullopt},
      {QVariant(qulonglong(18446744073709551615ULL)), std::nullopt},
      {QJsonValue(true).toVariant(), std::nullopt},
      {QJsonValue(5).toVariant(), 5},
      {QJsonValue(5.5).toVariant(), std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(EpanetJsConversionCommon::integerValue(value), expected) << value.toString().toStdString();
  }
}

TEST(EpanetJsCommonTest, UuidIndexesKeepTheFirstPosition) {
  QList<velto::model::HydraulicNodeTank> tanks(6);
  const QUuid repeated = QUuid::createUuid();
  for (auto& tank : tanks) {
    tank.uuid = QUuid::createUuid();
  }
  tanks[2].uuid = repeated;
  tanks[5].uuid = repeated;
  const auto positions = EpanetJsConversionCommon::uuidPositionIndex(tanks);
  EXPECT_EQ(positions.size(), 5);
  EXPECT_EQ(positions.value(repeated), 2);
  EXPECT_EQ(positions.value(tanks[4].uuid), 4);
  const auto members = EpanetJsConversionCommon::uuidMembershipIndex(tanks);
  EXPECT_EQ(members.size(), 5);
  EXPECT_TRUE(members.contains(repeated));
}

TEST(EpanetJsCommonTest, StoredCoordinates) {
  struct Case {
    EpanetJsRow row;
    bool accepted;
  };
  const QList<Case> cases{
      {{{"coord_x", 180.0}, {"coord_y", -90.0}}, true},
      {{{"coord_x", "12.5"}, {"coord_y", qlonglong(45)}}, true},
      {{{"coord_x", 180.0000001}, {"coord_y", 0.0}}, false},
      {{{"coord_x", 10.0}, {"coord_y", QVariant()}}, false},
      {{{"coord_x", "east"}, {"coord_y", 1.0}}, false},
      {{{"coord_y", 1.0}}, false},
  };
  for (const Case& c : cases) {
    EpanetJsProjectConversionResult result;
    CoordinateWGS84 coordinate = lonLat(1.0, 2.0);
    EpanetJsConversionCommon::importStoredWgs84Coordinate(c.row, "tanks", 9, coordinate, result);
    if (c.accepted) {
      EXPECT_TRUE(result.diagnostics.isEmpty());
      EXPECT_EQ(coordinate.longitude_deg, c.row.value("coord_x").toDouble());
      EXPECT_EQ(coordinate.latitude_deg, c.row.value("coord_y").toDouble());
    } else {
      EXPECT_EQ(coordinate.longitude_deg, 1.0);
      EXPECT_EQ(coordinate.latitude_deg, 2.0);
      ASSERT_EQ(result.diagnostics.size(), 1);
      EXPECT_EQ(result.diagnostics.first(),
                (EpanetJsConversionDiagnostic{Severity::Error, "invalid-node-coordinate",
                                              "epanet-js tanks id 9 has an invalid stored longitude/latitude "
                                              "coordinate.",
                                              "tanks", 9}));
    }
    EXPECT_FALSE(coordinate.altitude_m.has_value());
  }
}

TEST(EpanetJsCommonTest, EntityIdAndUnitLookups) {
  EpanetJsProjectConversionResult result;
  EXPECT_EQ(EpanetJsConversionCommon::importedEntityId({{"label", "  P1 "}}, "pipes", 3, result), "P1");
  EXPECT_TRUE(result.diagnostics.isEmpty());
  EXPECT_EQ(EpanetJsConversionCommon::importedEntityId({{"label", "  "}}, "pipes", 3, result), "pipes-3");
  EXPECT_EQ(EpanetJsConversionCommon::importedEntityId({}, "junctions", 17, result), "junctions-17");
  ASSERT_EQ(result.diagnostics.size(), 2);
  EXPECT_EQ(result.diagnostics.first(),
            (EpanetJsConversionDiagnostic{Severity::Warning, "generated-entity-id",
                                          "epanet-js pipes id 3 has no label; VELTO generated id 'pipes-3'.",
                                          "pipes", 3}));
  const QJsonObject units{{"a", " "}, {"b", " ft "}, {"c", 5}};
  EXPECT_EQ(EpanetJsConversionCommon::firstUnit(units, {"a", "b"}), "ft");
  EXPECT_EQ(EpanetJsConversionCommon::firstUnit(units, {"a", "c", "missing"}), QString());
  EXPECT_TRUE(EpanetJsConversionCommon::projectUnitsObject({{"units", QJsonArray{1}}}).isEmpty());
  EXPECT_EQ(EpanetJsConversionCommon::projectUnitsObject({{"units", units}}), units);
}

TEST(EpanetJsCommonTest, LinkCoordinates) {
  struct Case {
    QVariant coords;
    int points;  // -1: refused with the message
    QString message;
  };
  const QList<Case> cases{
      {QVariant(), 0, {}},
      {"   ", 0, {}},
      {"{\"a\": 1}", -1, "epanet-js pipe id 4 has invalid coords JSON."},
      {"[[1, 2]", -1, "epanet-js pipe id 4 has invalid coords JSON."},
      {"[[10, 50]]", -1, "epanet-js pipe id 4 has fewer than two coordinates."},
      {"[[10, 50], [10.001, 50]]", 2, {}},
      {"[{\"lon\": 10, \"lat\": 50}, {\"x\": 11, \"y\": 51}, [12, 52, 3]]", 3, {}},
      {"[{\"longitude\": 10, \"lat\": 50, \"x\": 99}, {\"x\": 11, \"latitude\": 51}]", 2, {}},
      {"[[10, 50], [10, 95]]", -1, "epanet-js pipe id 4 contains an invalid WGS84 coordinate."},
      {"[[10, 50], [10]]", -1, "epanet-js pipe id 4 contains an invalid WGS84 coordinate."},
      {"[[10, 50], [10, null]]", -1, "epanet-js pipe id 4 contains an invalid WGS84 coordinate."},
      {"[[10, 50], [\"10\", 50]]", -1, "epanet-js pipe id 4 contains an invalid WGS84 coordinate."},
  };
  for (const Case& c : cases) {
    EpanetJsProjectConversionResult result;
    EpanetJsRow row{{"id", qlonglong(4)}};
    if (c.coords.isValid()) {
      row.insert("coords", c.coords);
    }
    const auto points = EpanetJsGeometry::linkCoordinates(row, 4, "pipes", "pipe", result);
    if (c.points < 0) {
      EXPECT_FALSE(points.has_value()) << c.coords.toString().toStdString();
      ASSERT_EQ(result.diagnostics.size(), 1);
      EXPECT_EQ(
          result.diagnostics.first(),
          (EpanetJsConversionDiagnostic{Severity::Error, "invalid-pipe-coordinates", c.message, "pipes", 4}));
    } else {
      ASSERT_TRUE(points.has_value()) << c.coords.toString().toStdString();
      EXPECT_EQ(points->size(), c.points);
      EXPECT_TRUE(result.diagnostics.isEmpty());
    }
  }
  EpanetJsProjectConversionResult result;
  const auto mixed = EpanetJsGeometry::linkCoordinates(
      {{"coords", "[{\"longitude\": 10, \"lat\": 50, \"x\": 99}, [11, 51]]"}}, 4, "valves", "valve", result);
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->at(0).longitude_deg, 10.0);
  EXPECT_EQ(mixed->at(0).latitude_deg, 50.0);
}

TEST(EpanetJsCommonTest, DistanceMatchesTheGeodesicOnTheSphere) {
  const double diameter = 12742017.6;
  EXPECT_DOUBLE_EQ(EpanetJsGeometry::approximateDistanceMeters(lonLat(0, 0), lonLat(0, 1)),
                   diameter * M_PI / 360.0);
  EXPECT_DOUBLE_EQ(EpanetJsGeometry::approximateDistanceMeters(lonLat(0, 0), lonLat(1, 0)),
                   diameter * M_PI / 360.0);
  EXPECT_DOUBLE_EQ(EpanetJsGeometry::approximateDistanceMeters(lonLat(0, 0), lonLat(180, 0)),
                   diameter * M_PI / 2.0);
  EXPECT_NEAR(EpanetJsGeometry::approximateDistanceMeters(lonLat(10, 50), lonLat(10.001, 50)), 71.47, 0.01);
  const GeographicLib::Geodesic sphere(diameter / 2.0, 0.0);
  std::mt19937_64 random(82);
  std::uniform_real_distribution<double> longitude(-180.0, 180.0);
  std::uniform_real_distribution<double> latitude(-89.0, 89.0);
  std::uniform_real_distribution<double> step(-3.0, 3.0);
  for (int i = 0; i < 2000; ++i) {
    const double lon = longitude(random);
    const double lat = latitude(random);
    const CoordinateWGS84 a = lonLat(lon, lat);
    // Down to some ten metres: below that the coordinates' own rounding outweighs 1e-9.
    const double scale = std::pow(10.0, -static_cast<double>(i % 5));
    const double east = step(random) * scale;
    const double north = step(random) * scale;
    CoordinateWGS84 b = lonLat(a.longitude_deg + east, a.latitude_deg + north);
    b.latitude_deg = std::clamp(b.latitude_deg, -90.0, 90.0);
    double expected = 0.0;
    sphere.Inverse(a.latitude_deg, a.longitude_deg, b.latitude_deg, b.longitude_deg, expected);
    if (expected >= 1000000.0 || expected == 0.0) {
      continue;
    }
    EXPECT_LE(std::abs(EpanetJsGeometry::approximateDistanceMeters(a, b) - expected), 1e-9 * expected) << i;
  }
}

TEST(EpanetJsCommonTest, PositionsAlongPipes) {
  const QUuid from = QUuid::createUuid();
  const QUuid to = QUuid::createUuid();
  velto::model::HydraulicLinkPipe straight;
  straight.node_uuid_from = from;
  straight.node_uuid_to = to;
  QHash<QUuid, CoordinateWGS84> nodes{{from, lonLat(0, 0)}, {to, lonLat(0.002, 0)}};
  EXPECT_NEAR(*EpanetJsGeometry::normalizedPipePosition(nodes, straight, lonLat(0.0005, 0.0001)), 0.25, 1e-9);
  EXPECT_EQ(*EpanetJsGeometry::normalizedPipePosition(nodes, straight, lonLat(0.01, 0)), 1.0);
  EXPECT_EQ(*EpanetJsGeometry::normalizedPipePosition(nodes, straight, lonLat(-0.01, 0)), 0.0);
  velto::model::HydraulicLinkPipe bent = straight;
  bent.vertices = {{lonLat(0.001, 0)}};
  nodes[to] = lonLat(0.001, 0.001);
  EXPECT_NEAR(*EpanetJsGeometry::normalizedPipePosition(nodes, bent, lonLat(0.0012, 0.0005)), 0.75, 1e-6);
  nodes[to] = lonLat(0, 0);
  EXPECT_FALSE(EpanetJsGeometry::normalizedPipePosition(nodes, straight, lonLat(0, 0)).has_value());
  EXPECT_FALSE(EpanetJsGeometry::normalizedPipePosition({}, straight, lonLat(0, 0)).has_value());
  nodes.remove(to);
  EXPECT_FALSE(EpanetJsGeometry::normalizedPipePosition(nodes, straight, lonLat(0, 0)).has_value());
}

TEST(EpanetJsCommonTest, RegistrationAndReferenceChecks) {
  velto::test::EpanetJsFixture fixture;
  fixture.table("junctions", {"id", "label"},
                {{qlonglong(7), "a"},
                 {qlonglong(7), "b"},
                 {qlonglong(8), "c"},
                 {"x", "d"},
                 {qlonglong(5), "e"},
                 {qlonglong(3), "f"}});
  fixture.table("tanks", {"id", "label"}, {{qlonglong(5), "t"}});
  fixture.table("reservoirs", {"label"}, {{"no id"}});
  fixture.table("pipes", {"id", "start_node_id", "end_node_id"},
                {{qlonglong(3), qlonglong(7), QVariant()}, {"text", qlonglong(99), qlonglong(8)}});
  fixture.table("valves", {"id", "start_node_id", "end_node_id"}, {{qlonglong(3), 2.5, qlonglong(8)}});
  fixture.table("pumps", {"id", "start_node_id"}, {{qlonglong(4), qlonglong(5)}});
  const EpanetJsProjectSnapshot snapshot = snapshotOf(fixture);
  EpanetJsProjectConversionResult result = resultWithProject();
  EpanetJsValidation::registerEntityIds(snapshot, result);
  EpanetJsValidation::validateReferenceDomains(snapshot, result);
  EpanetJsValidation::validateLinkEndpointReferences(snapshot, result);
  const QList<EpanetJsConversionDiagnostic> expected{
      {Severity::Error, "duplicate-source-id", "epanet-js table 'junctions' contains duplicate id 7.",
       "junctions", 7},
      {Severity::Error, "invalid-source-id",
       "epanet-js table 'junctions' contains a row with a non-integer id.", "junctions", std::nullopt},
      {Severity::Error, "missing-id-column", "epanet-js table 'reservoirs' has no id column.", "reservoirs",
       std::nullopt},
      {Severity::Error, "invalid-source-id", "epanet-js table 'pipes' contains a row with a non-integer id.",
       "pipes", std::nullopt},
      {Severity::Error, "ambiguous-node-id",
       "epanet-js node id 5 occurs in multiple tables: junctions, tanks.", "junctions", 5},
      {Severity::Error, "ambiguous-link-id", "epanet-js link id 3 occurs in multiple tables: pipes, valves.",
       "pipes", 3},
      {Severity::Error, "invalid-node-reference", "epanet-js pipes id 3 has a non-integer end_node_id.",
       "pipes", 3},
      {Severity::Error, "missing-node-reference",
       "epanet-js pipes id ? references missing node id 99 through start_node_id.", "pipes", std::nullopt},
      {Severity::Error, "missing-endpoint-column",
       "epanet-js table 'pumps' is missing start_node_id or end_node_id.", "pumps", std::nullopt},
      {Severity::Error, "invalid-node-reference", "epanet-js valves id 3 has a non-integer start_node_id.",
       "valves", 3},
  };
  EXPECT_EQ(result.diagnostics, expected) << epanetJsConversionDiagnosticDetails(result).toStdString();
  EXPECT_TRUE(result.idMap.contains("junctions", 7));
  EXPECT_TRUE(result.idMap.contains("tanks", 5));
  EXPECT_EQ(result.idMap.size(), 8);

  // An endpoint shared by two node tables.
  velto::test::EpanetJsFixture ambiguous;
  ambiguous.table("junctions", {"id"}, {{qlonglong(5)}, {qlonglong(6)}});
  ambiguous.table("tanks", {"id"}, {{qlonglong(5)}});
  ambiguous.table("pumps", {"id", "start_node_id", "end_node_id"},
                  {{qlonglong(4), qlonglong(5), qlonglong(6)}});
  ambiguous.table("patterns", {"id"}, {{qlonglong(6)}});
  const EpanetJsProjectSnapshot second = snapshotOf(ambiguous);
  EpanetJsProjectConversionResult shared = resultWithProject();
  EpanetJsValidation::registerEntityIds(second, shared);
  EpanetJsValidation::validateReferenceDomains(second, shared);
  EpanetJsValidation::validateLinkEndpointReferences(second, shared);
  ASSERT_EQ(shared.diagnostics.size(), 2);
  EXPECT_EQ(shared.diagnostics.at(1),
            (EpanetJsConversionDiagnostic{
                Severity::Error, "ambiguous-node-reference",
                "epanet-js node id 5 occurs in multiple node tables: junctions, tanks.", "pumps", 4}));
}

TEST(EpanetJsCommonTest, ProjectionMetadata) {
  const QString local = QStringLiteral(
      "The epanet-js project uses a non-georeferenced X-Y grid. VELTO does not yet import local-grid .ejsdb "
      "geometry "
      "because mapping those coordinates into WGS84 would require inventing a geographic location.");
  struct Case {
    QJsonValue projection;
    bool accepted;
    QString code;
  };
  const QList<Case> cases{
      {QJsonValue(QJsonValue::Undefined), true, "missing-project-projection"},
      {QJsonValue(QJsonValue::Null), true, "missing-project-projection"},
      {QJsonObject(), true, "empty-project-projection"},
      {QJsonValue(4326), false, "invalid-project-projection"},
      {QJsonArray{1}, false, "invalid-project-projection"},
      {QJsonObject{{"type", "Local Grid"}}, false, "unsupported-local-grid-projection"},
      {QJsonObject{{"type", "local-grid"}}, false, "unsupported-local-grid-projection"},
      {QJsonObject{{"type", "LOCAL_GRID"}}, false, "unsupported-local-grid-projection"},
      {QJsonObject{{"type", "xy grid"}}, false, "unsupported-local-grid-projection"},
      {QJsonObject{{"type", "proj4"}, {"id", " None "}}, false, "unsupported-local-grid-projection"},
      {QJsonObject{{"type", 5}, {"id", "EPSG:4326"}}, true, ""},
      {QJsonValue("EPSG:4326"), true, ""},
      {QJsonValue(""), true, ""},
  };
  for (const Case& c : cases) {
    QJsonObject settings;
    if (!c.projection.isUndefined()) {
      settings.insert("projection", c.projection);
    }
    EpanetJsProjectConversionResult result;
    EXPECT_EQ(EpanetJsValidation::validateProjectCoordinateStorage(settings, result), c.accepted);
    if (c.code.isEmpty()) {
      EXPECT_TRUE(result.diagnostics.isEmpty());
      continue;
    }
    ASSERT_EQ(result.diagnostics.size(), 1);
    const auto& diagnostic = result.diagnostics.first();
    EXPECT_EQ(diagnostic.code, c.code);
    EXPECT_EQ(diagnostic.severity, c.accepted ? Severity::Warning : Severity::Error);
    EXPECT_TRUE(diagnostic.table.isEmpty());
    EXPECT_FALSE(diagnostic.epanetJsId.has_value());
    const QMap<QString, QString> messages{
        {"unsupported-local-grid-projection", local},
        {"missing-project-projection",
         "The epanet-js project has no projection metadata; VELTO assumes its stored coordinates are WGS84 "
         "longitude/latitude for compatibility with older save files."},
        {"empty-project-projection",
         "The epanet-js project has empty projection metadata; VELTO assumes its stored coordinates are "
         "WGS84 "
         "longitude/latitude."},
        {"invalid-project-projection",
         "The epanet-js project projection metadata has an unsupported data type."}};
    EXPECT_EQ(diagnostic.message, messages.value(c.code));
  }
}
