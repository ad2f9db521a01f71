// Source coordinates to WGS84: the EPSG systems, the choice of placement, labels, backdrop and the
// nodes without coordinates.
#include <velto/simulation/epanet_inp_import.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include "epanet_coordinate_reference_transform.h"

namespace velto::simulation {
namespace {

using namespace velto::model;

TEST(InpCoordinateReference, KentuckySingleZoneFalseOriginAndGeographicBounds) {
  const struct {
    int epsg;
    double x;
    double y;
    bool ok;
    double longitude;
    double latitude;
  } cases[] = {
      {3088, 1500000, 1000000, true, -85.75, 36.3333333333333},
      {3089, 4921250, 3280833.333, true, -85.75, 36.3333333333333},
      {4326, 180, -90, true, 180, -90},
      {4269, -12.5, 45, true, -12.5, 45},
      {4326, 180.000001, 0, false, 0, 0},
      {4326, NAN, 0, false, 0, 0},
      {9999, NAN, 0, false, 0, 0},
      {3857, 1, 1, false, 0, 0},
      {3088, INFINITY, 1e6, false, 0, 0},
  };
  for (const auto& c : cases) {
    CoordinateWGS84 out{1, 2, 3.0};
    EXPECT_EQ(transformEpanetEpsgToWgs84(c.epsg, c.x, c.y, out), c.ok) << c.epsg << " " << c.x;
    ASSERT_TRUE(out.altitude_m.has_value());
    EXPECT_EQ(*out.altitude_m, 3.0);
    if (c.ok) {
      EXPECT_NEAR(out.longitude_deg, c.longitude, 1e-9) << c.epsg;
      EXPECT_NEAR(out.latitude_deg, c.latitude, 1e-9) << c.epsg;
    } else {
      EXPECT_EQ(out.longitude_deg, 1);
    }
  }
  EpanetCoordinateReferenceDefinition d;
  EXPECT_TRUE(epanetCoordinateReferenceDefinition(4269, d));
  EXPECT_TRUE(d.nad83);
  EXPECT_EQ(d.unit, EpanetCoordinateReferenceUnit::Degrees);
  EXPECT_FALSE(epanetCoordinateReferenceDefinition(2246, d));
  EXPECT_STREQ(d.name, "");
}

// Three junctions spanning x 1000..3000 and y 500..900, one of them (J3) without a coordinate.
QByteArray geometryNetwork(const char* coordinates, const char* backdrop) {
  return QByteArray(R"([JUNCTIONS]
J1 0 1
J2 0 1
J3 0 1
[RESERVOIRS]
R1 100
[PIPES]
P1 R1 J1 100 100 100
P2 J1 J2 100 100 100
P3 J2 J3 100 100 100
[COORDINATES]
)") + coordinates +
         "\n[BACKDROP]\n" + backdrop + "\n[OPTIONS]\nUnits CMH\n[END]\n";
}

const char* const kMetric = "R1 1000 500\nJ1 3000 900\nJ2 2000 700";
const char* const kDegrees = "R1 -85.1 37.1\nJ1 -85.2 37.2\nJ2 -85.3 37.3";
const char* const kKentucky = "R1 1500000 1000000\nJ1 1501000 1000000\nJ2 1500000 1001000";

struct Decision {
  const char* name;
  const char* coordinates;
  const char* backdrop;
  const char* reference;  // coordinateReference
  bool georeferenced;
  bool explicitReference;
  bool complete;
  QStringList messages;  // substrings of the geometry diagnostics, in order
};

class InpGeometry : public testing::TestWithParam<Decision> {};

TEST_P(InpGeometry, PlacementFollowsTheDeclaredReference) {
  const Decision& d = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("g.inp"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(geometryNetwork(d.coordinates, d.backdrop));
  file.close();
  const EpanetResultImport result = importEpanetInp(path);
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  EXPECT_EQ(result.coordinateReference, QLatin1String(d.reference));
  EXPECT_EQ(result.geometryGeoreferenced, d.georeferenced);
  EXPECT_EQ(result.coordinateReferenceExplicit, d.explicitReference);
  EXPECT_EQ(result.complete, d.complete);
  QStringList geometry;
  for (const auto& diagnostic : result.diagnostics) {
    if (diagnostic.operation == HydraulicSimulationStatusEnums::Operation::SetEntityGeometry) {
      geometry.append(diagnostic.message);
    }
  }
  ASSERT_EQ(geometry.size(), d.messages.size()) << geometry.join(QLatin1Char('\n')).toStdString();
  for (qsizetype i = 0; i < geometry.size(); ++i) {
    EXPECT_TRUE(geometry[i].contains(d.messages[i])) << geometry[i].toStdString();
  }
  // J3 has no coordinate: it lands 200 m east of the mean of the placed nodes.
  const auto& junctions = result.network.nodes_junctions;
  const double meanLongitude =
      (junctions[0].coordinate_wgs84.longitude_deg + junctions[1].coordinate_wgs84.longitude_deg +
       result.network.nodes_reservoirs[0].coordinate_wgs84.longitude_deg) /
      3;
  EXPECT_GT(junctions[2].coordinate_wgs84.longitude_deg, meanLongitude);
}

const QString kSchematic = QStringLiteral("deterministic schematic");
const QString kNoUnits = QStringLiteral("does not declare EPANET map units");

INSTANTIATE_TEST_SUITE_P(
    Decisions, InpGeometry,
    testing::Values(
        Decision{"MetresCentred",
                 kMetric,
                 "UNITS Meters",
                 "",
                 false,
                 false,
                 true,
                 {QStringLiteral("preserving metric offsets"), kSchematic}},
        Decision{"FeetCentred",
                 kMetric,
                 "UNITS Feet",
                 "",
                 false,
                 false,
                 true,
                 {QStringLiteral("in feet was converted"), kSchematic}},
        Decision{"NoUnits",
                 kMetric,
                 "",
                 "",
                 false,
                 false,
                 true,
                 {QStringLiteral("no usable coordinate reference"), kSchematic, kNoUnits}},
        Decision{"Degrees",
                 kDegrees,
                 "UNITS DEGREES",
                 "Geographic degrees (datum unspecified; interpreted as WGS84)",
                 true,
                 false,
                 true,
                 {QStringLiteral("interpreted as WGS84 longitude/latitude"), kSchematic}},
        Decision{"DegreesOutOfRange",
                 kMetric,
                 "UNITS Degrees",
                 "",
                 false,
                 false,
                 false,
                 {QStringLiteral("fall outside valid"), QStringLiteral("no usable coordinate reference"),
                  kSchematic}},
        Decision{"Kentucky",
                 kKentucky,
                 "UNITS Meters 3088",
                 "NAD83 / Kentucky Single Zone",
                 true,
                 true,
                 true,
                 {QStringLiteral("was transformed to WGS84"), QStringLiteral("uses NAD83"), kSchematic}},
        Decision{"KentuckyDeclaredInFeet",
                 kKentucky,
                 "UNITS Feet 3088",
                 "NAD83 / Kentucky Single Zone",
                 true,
                 true,
                 false,
                 {QStringLiteral("disagree with the declared EPSG"),
                  QStringLiteral("was transformed to WGS84"), QStringLiteral("uses NAD83"), kSchematic}},
        Decision{"Epsg4326WithProjectedPoints",
                 kKentucky,
                 "UNITS Meters 4326",
                 "",
                 false,
                 false,
                 false,
                 {QStringLiteral("could not be transformed"), QStringLiteral("preserving metric offsets"),
                  kSchematic}},
        Decision{"UnsupportedEpsg",
                 kMetric,
                 "UNITS Feet 9999",
                 "EPSG:9999",
                 false,
                 false,
                 false,
                 {QStringLiteral("does not support"), QStringLiteral("in feet was converted"), kSchematic}},
        Decision{"PrefixedToken",
                 kMetric,
                 "UNITS Meters EPSG:3088",
                 "",
                 false,
                 false,
                 false,
                 {QStringLiteral("not a valid positive EPSG code"),
                  QStringLiteral("preserving metric offsets"), kSchematic}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InpGeometryPlacement, MetricOffsetsAroundNullIslandAndLabelsAndBackdrop) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("g.inp"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(geometryNetwork(kMetric, "UNITS Meters\nOFFSET 100 0\nFILE my map.png")
                 .replace("[BACKDROP]",
                          "[LABELS]\n2000 700 \"Main; pump house\" J1 ;note\n2000 700 \"x\" P1\n"
                          "bad label\n[BACKDROP]"));
  file.close();
  const EpanetResultImport result = importEpanetInp(path);
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  const NetworkHydraulic& net = result.network;
  // Origin (2000, 700): J1 at (3000, 900) is 1000 m east and 200 m north of 0°,0°.
  EXPECT_NEAR(net.nodes_junctions[0].coordinate_wgs84.longitude_deg, 1000 / 111319.49, 1e-6);
  EXPECT_NEAR(net.nodes_junctions[0].coordinate_wgs84.latitude_deg, 200 / 110574.0, 1e-6);
  ASSERT_EQ(net.map_labels.size(), 2);
  EXPECT_EQ(net.map_labels[0].id, QStringLiteral("MapLabel1"));
  EXPECT_EQ(net.map_labels[0].text, QStringLiteral("Main; pump house"));
  EXPECT_EQ(net.map_labels[0].anchor_node_uuid, net.nodes_junctions[0].uuid);
  EXPECT_TRUE(net.map_labels[1].anchor_node_uuid.isNull());  // P1 is a pipe
  EXPECT_NEAR(net.map_labels[0].coordinate_wgs84.longitude_deg, 0, 1e-12);
  EXPECT_TRUE(net.map_backdrop.enabled);
  EXPECT_EQ(net.map_backdrop.file, QStringLiteral("my map.png"));
  EXPECT_NEAR(net.map_backdrop.offset_longitude_deg, 0.000898, 1e-6);
  EXPECT_EQ(result.sourceMapLabels.size(), 2);
  EXPECT_EQ(result.sourceNodeCoordinates.value(QStringLiteral("J1")).x, 3000);
  EXPECT_FALSE(result.sourceNodeCoordinates.contains(QStringLiteral("J3")));
  EXPECT_FALSE(result.complete);  // the unparsable label and the unresolved anchor
}

}  // namespace
}  // namespace velto::simulation
