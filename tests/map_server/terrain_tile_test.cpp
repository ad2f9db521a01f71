/*
 * Checks terrain identifiers, the validation rules for samples and tiles, and the binary tile
 * format by encoding, decoding and deliberately damaging tiles. Tiles built by flatTerrainTile are
 * altered and sent through encodeTerrainTile and decodeTerrainTile. An encoded tile is a 64-byte
 * header, the dataset id, then 4225 two-byte codes: codes 0 to 65534 stand for minimum + code *
 * step, and 65535 marks no data. Random and corrupt tiles also go through the map client's
 * decoder, which must agree with the server's. The tests share no mutable state, so they can run
 * in any order.
 */
#include "map_test_support.h"

#include <velto/map/map_terrain_tile.h>
#include <velto/map_server/terrain_elevation.h>
#include <velto/map_server/terrain_tile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace velto::map_server {
namespace {

constexpr float kTerrainTestNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kTerrainTestInf = std::numeric_limits<float>::infinity();

using Datum = TerrainVerticalDatum;

TEST(TerrainIdentifiers, DatumTable) {
  // The values 7 and -1 lie outside the named datums: they fall back to the unknown texts but are
  // not valid. Value 0 has the same texts and is valid, yet neither explicit nor requestable, and
  // the local datum is explicit but cannot be requested.
  const struct {
    int value;
    const char* id;
    const char* name;
    const char* authority;
    TerrainVerticalReference reference;
    bool valid, explicitDatum, requestable;
  } rows[] = {
      {0, "unknown", "Unknown vertical datum", "", TerrainVerticalReference::Unknown, true, false, false},
      {1, "wgs84-ellipsoid", "WGS 84 ellipsoidal height", "EPSG:4979", TerrainVerticalReference::Ellipsoidal,
       true, true, true},
      {2, "egm96", "EGM96 geoid height", "EPSG:5773", TerrainVerticalReference::Orthometric, true, true,
       true},
      {3, "egm2008", "EGM2008 geoid height", "EPSG:3855", TerrainVerticalReference::Orthometric, true, true,
       true},
      {4, "local", "Local/project vertical datum", "", TerrainVerticalReference::Local, true, true, false},
      {7, "unknown", "Unknown vertical datum", "", TerrainVerticalReference::Unknown, false, false, false},
      {-1, "unknown", "Unknown vertical datum", "", TerrainVerticalReference::Unknown, false, false, false},
  };
  for (const auto& r : rows) {
    const auto datum = Datum(r.value);
    SCOPED_TRACE(r.value);
    EXPECT_EQ(terrainVerticalDatumId(datum), r.id);
    EXPECT_EQ(terrainVerticalDatumDisplayName(datum), r.name);
    EXPECT_EQ(terrainVerticalDatumAuthorityCode(datum), r.authority);
    // A null and an empty string both compare equal to "", so the line above cannot tell them
    // apart. This one demands a null string exactly where a datum has no authority code.
    EXPECT_EQ(terrainVerticalDatumAuthorityCode(datum).isNull(), *r.authority == '\0');
    EXPECT_EQ(terrainVerticalReference(datum), r.reference);
    EXPECT_EQ(isValidTerrainVerticalDatum(datum), r.valid);
    EXPECT_EQ(isExplicitTerrainVerticalDatum(datum), r.explicitDatum);
    EXPECT_EQ(isRequestableTerrainVerticalDatum(datum), r.requestable);
  }
  EXPECT_EQ(terrainVerticalReferenceId(TerrainVerticalReference::Orthometric), "orthometric");
  // Casting a number with no enumerator checks that the id functions have a fallback instead of
  // relying on valid input.
  EXPECT_EQ(terrainVerticalReferenceId(TerrainVerticalReference(9)), "unknown");
  EXPECT_EQ(terrainDataOriginId(TerrainDataOrigin::OfflinePackage), "offline-package");
  EXPECT_EQ(terrainDataOriginId(TerrainDataOrigin(5)), "unknown");
  EXPECT_EQ(terrainSurfaceModelId(TerrainSurfaceModel::Dtm), "dtm");
  EXPECT_EQ(terrainSurfaceModelId(TerrainSurfaceModel(7)), "unknown");
}

TEST(TerrainIdentifiers, ParsesIds) {
  // One text is fed to three parsers with different tolerance. Datum and origin ids ignore case
  // and surrounding blanks, while surface model ids must match exactly, so "Unknown" is a datum
  // and an origin but not a model. An unrecognised text gives nullopt, which is distinct from the
  // Unknown enumerator.
  const struct {
    const char* text;
    std::optional<Datum> datum;
    std::optional<TerrainDataOrigin> origin;
    std::optional<TerrainSurfaceModel> model;
  } rows[] = {
      {"  WGS84-Ellipsoid", Datum::Wgs84Ellipsoid, std::nullopt, std::nullopt},
      {" EGM2008 ", Datum::Egm2008, std::nullopt, std::nullopt},
      {"egm-2008", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"Unknown", Datum::Unknown, TerrainDataOrigin::Unknown, std::nullopt},
      {"unknown", Datum::Unknown, TerrainDataOrigin::Unknown, TerrainSurfaceModel::Unknown},
      {" Local-Dataset", std::nullopt, TerrainDataOrigin::LocalDataset, std::nullopt},
      {"remote", std::nullopt, TerrainDataOrigin::Remote, std::nullopt},
      {"dsm", std::nullopt, std::nullopt, TerrainSurfaceModel::Dsm},
      {"DTM", std::nullopt, std::nullopt, std::nullopt},
      {" dtm", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(terrainVerticalDatumFromId(QString::fromUtf8(r.text)), r.datum);
    EXPECT_EQ(terrainDataOriginFromId(QString::fromUtf8(r.text)), r.origin);
    EXPECT_EQ(terrainSurfaceModelFromId(QString::fromUtf8(r.text)), r.model);
  }
}

TEST(TerrainIdentifiers, SampleValidity) {
  // A valid baseline, so that a refusal in a row below can only come from that row's own change.
  const TerrainElevationSample good{12.0,           "dem",          30.0,
                                    Datum::Egm2008, Datum::Egm2008, TerrainDataOrigin::Cache};
  // The two datums are judged as a pair: a known result over an unknown source is refused, while
  // an unknown result is accepted over a known or an unknown source. A resolution of zero passes,
  // and the origin is not checked.
  const struct {
    const char* name;
    std::function<void(TerrainElevationSample&)> change;
    bool valid;
  } rows[] = {
      {"as is", [](auto&) {}, true},
      {"infinite elevation", [](auto& s) { s.elevationM = HUGE_VAL; }, false},
      {"NaN elevation", [](auto& s) { s.elevationM = std::nan(""); }, false},
      {"zero resolution", [](auto& s) { s.nominalResolutionM = 0.0; }, true},
      {"negative resolution", [](auto& s) { s.nominalResolutionM = -0.5; }, false},
      {"NaN resolution", [](auto& s) { s.nominalResolutionM = std::nan(""); }, false},
      {"blank dataset", [](auto& s) { s.dataset = "   "; }, false},
      {"datum out of range", [](auto& s) { s.verticalDatum = Datum(5); }, false},
      {"source datum out of range", [](auto& s) { s.sourceVerticalDatum = Datum(-1); }, false},
      {"known datum over unknown source", [](auto& s) { s.sourceVerticalDatum = Datum::Unknown; }, false},
      {"both unknown",
       [](auto& s) {
         s.verticalDatum = Datum::Unknown;
         s.sourceVerticalDatum = Datum::Unknown;
       },
       true},
      {"unknown over known source", [](auto& s) { s.verticalDatum = Datum::Unknown; }, true},
      {"origin unchecked", [](auto& s) { s.origin = TerrainDataOrigin(99); }, true},
  };
  for (const auto& r : rows) {
    // A fresh copy for each row keeps one change from leaking into the next.
    TerrainElevationSample sample = good;
    r.change(sample);
    EXPECT_EQ(isValidTerrainElevationSample(sample), r.valid) << r.name;
  }
}

TEST(TerrainTileFormat, AddressesIdsAndPaths) {
  // Zoom z has 2^z tiles along each axis, so the largest index at zoom 30, the deepest level
  // accepted, is 2^30 - 1.
  const std::uint32_t last30 = (1u << 30) - 1;
  EXPECT_TRUE(isValidTerrainTileAddress({30, last30, last30}));
  EXPECT_TRUE(isValidTerrainTileAddress({0, 0, 0}));
  EXPECT_FALSE(isValidTerrainTileAddress({31, 0, 0}));
  // Zoom 4 has indices 0 to 15, so 16 is the first one outside, tested on x and on y separately.
  EXPECT_FALSE(isValidTerrainTileAddress({4, 16, 0}));
  EXPECT_FALSE(isValidTerrainTileAddress({4, 0, 16}));
  EXPECT_FALSE(isValidTerrainTileAddress({-1, 0, 0}));

  // Ids start with a lower-case letter or a digit; dots, underscores and hyphens may follow. The
  // last entry has the greatest accepted length, 128 characters.
  for (const QString& id : {QStringLiteral("copernicus-glo30"), QStringLiteral("a"), QStringLiteral("9.x_y-"),
                            QString(128, u'z')}) {
    EXPECT_TRUE(isValidTerrainDatasetId(id)) << id.toStdString();
  }
  // No trimming or case folding happens here, unlike in the datum parser: a leading blank or a
  // capital is refused. A slash would add a level to the relative path, and 129 characters is one
  // too many.
  for (const QString& id : {QString(), QStringLiteral("-a"), QStringLiteral(".a"), QStringLiteral("_a"),
                            QStringLiteral("Copernicus"), QStringLiteral("a b"), QStringLiteral(" a"),
                            QStringLiteral("a/b"), QString(129, u'z'), QStringLiteral("d\u00e9m")}) {
    EXPECT_FALSE(isValidTerrainDatasetId(id)) << id.toStdString();
  }

  EXPECT_EQ(terrainTileFileExtension(), "velterrain");
  EXPECT_EQ(terrainTileMimeType(), "application/vnd.velto.terrain");
  EXPECT_EQ(normalizedTerrainTileRelativePath("copernicus-glo30", {12, 2148, 1436}),
            "v1/r2/copernicus-glo30/12/2148/1436.velterrain");
  // A bad id or a bad address gives a null path rather than a malformed one. In the second case
  // zoom 1 allows only x 0 and 1, so x = 2 is outside.
  EXPECT_TRUE(normalizedTerrainTileRelativePath("Dem", {1, 0, 0}).isNull());
  EXPECT_TRUE(normalizedTerrainTileRelativePath("dem", {1, 2, 0}).isNull());
}

// Builds a valid tile whose 65 x 65 samples share one value. Its 16-character dataset id puts the
// payload at byte 64 + 16 = 80, an offset that later tests rely on. Passing NaN gives a tile that
// stays invalid until a finite sample is set.
TerrainTile flatTerrainTile(float value = 12.5f) {
  TerrainTile tile;
  tile.address = {12, 2148, 1436};
  tile.dataset = QStringLiteral("copernicus-glo30");
  tile.nominalResolutionM = 30.0;
  tile.verticalDatum = Datum::Egm2008;
  tile.elevations = QVector<float>(kTerrainTileSampleCount, value);
  return tile;
}

TEST(TerrainTileFormat, ValidationRulesInOrder) {
  // Each row names the first rule its tile breaks, so the messages also pin the order of the
  // checks. The resolution must fit a float because the header stores it in four bytes; 3.5e38 is
  // just above the largest float, about 3.4e38.
  const struct {
    const char* name;
    std::function<void(TerrainTile&)> change;
    const char* message;
  } rows[] = {
      {"address", [](auto& t) { t.address.z = 31; }, "Invalid terrain tile XYZ address"},
      {"address before dataset",
       [](auto& t) {
         // 4096 is one past the last x at zoom 12. The dataset is broken as well, and the address
         // message must win.
         t.address.x = 1u << 12;
         t.dataset = "Bad";
       },
       "Invalid terrain tile XYZ address"},
      {"dataset", [](auto& t) { t.dataset = "-x"; }, "Invalid terrain dataset identifier"},
      {"negative resolution", [](auto& t) { t.nominalResolutionM = -1.0; },
       "Invalid terrain nominal resolution"},
      {"resolution above float", [](auto& t) { t.nominalResolutionM = 3.5e38; },
       "Invalid terrain nominal resolution"},
      {"NaN resolution", [](auto& t) { t.nominalResolutionM = std::nan(""); },
       "Invalid terrain nominal resolution"},
      {"datum", [](auto& t) { t.verticalDatum = Datum(5); }, "Invalid terrain vertical datum"},
      {"too few samples", [](auto& t) { t.elevations.removeLast(); },
       "Terrain tile must contain exactly 4225 elevation samples"},
      {"infinity among finite", [](auto& t) { t.elevations[4000] = -kTerrainTestInf; },
       "Terrain tile samples must be finite or NaN no-data values"},
      {"infinity after NaN only",
       [](auto& t) {
         t.elevations.fill(kTerrainTestNaN);
         // Index 4224 is the last sample, so the scan has to reach the end. It must also report
         // the infinity in preference to the absence of finite samples.
         t.elevations[4224] = kTerrainTestInf;
       },
       "Terrain tile samples must be finite or NaN no-data values"},
      {"all NaN", [](auto& t) { t.elevations.fill(kTerrainTestNaN); },
       "Terrain tile contains no finite elevation samples"},
  };
  for (const auto& r : rows) {
    TerrainTile tile = flatTerrainTile();
    r.change(tile);
    // The old text shows that a failure replaces whatever the caller's string held.
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(isValidTerrainTile(tile, &error)) << r.name;
    EXPECT_EQ(error.toStdString(), r.message) << r.name;
    error = QStringLiteral("stale");
    // The encoder applies the same validation and signals failure with an empty array plus the
    // same message.
    EXPECT_TRUE(encodeTerrainTile(tile, &error).isEmpty()) << r.name;
    EXPECT_EQ(error.toStdString(), r.message) << r.name;
  }
  QString error = QStringLiteral("stale");
  EXPECT_TRUE(isValidTerrainTile(flatTerrainTile(), &error));
  EXPECT_TRUE(error.isEmpty());
  // The error pointer is optional, so a failing check must cope with null.
  EXPECT_FALSE(isValidTerrainTile(TerrainTile{}, nullptr));
}

// Declared here because the next test uses it ahead of its definition.
float terrainTestStep(const QByteArray& bytes);

// A range wider than the largest float has a finite step, but the decoder would turn its top
// codes into infinities; half of it on each side round-trips.
TEST(TerrainTileFormat, RangeBeyondTheLargestFloatCannotBeEncoded) {
  constexpr float largest = std::numeric_limits<float>::max();
  TerrainTile tile = flatTerrainTile();
  // The span of about 6.8e38 divided by 65534 gives a step near 1e34, which a float holds, so
  // checking the step alone would not catch this tile.
  tile.elevations[0] = -largest;
  tile.elevations[1] = largest;
  QString error;
  EXPECT_TRUE(encodeTerrainTile(tile, &error).isEmpty());
  EXPECT_EQ(error, "Terrain tile elevation range cannot be encoded");

  tile.elevations[0] = -0.49f * largest;
  tile.elevations[1] = 0.49f * largest;
  const QByteArray bytes = encodeTerrainTile(tile, &error);
  ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
  const auto back = decodeTerrainTile(bytes, &error);
  ASSERT_TRUE(back) << error.toStdString();
  // Rounding to the nearest code moves a sample by at most half a step. The step is near 5e33
  // here, so 12.5 may come back as an enormous number and still be within tolerance.
  const double halfStep = 0.5 * terrainTestStep(bytes);
  // The minimum is stored as a float and has code 0, so it returns exactly, with no tolerance.
  EXPECT_EQ(back->elevations[0], -0.49f * largest);
  EXPECT_LE(std::abs(double(back->elevations[1]) - 0.49 * double(largest)), halfStep);
  EXPECT_LE(std::abs(double(back->elevations[2]) - 12.5), halfStep);
}

// Reads the quantisation step from header bytes 40 to 43, so the array needs at least 44 bytes.
// Copying with memcpy avoids dereferencing a possibly misaligned float pointer.
float terrainTestStep(const QByteArray& bytes) {
  float step = 0.0f;
  std::memcpy(&step, bytes.constData() + 40, 4);
  return step;
}

TEST(TerrainTileFormat, FlatAndUnitStepTilesAreExact) {
  const QByteArray flat = encodeTerrainTile(flatTerrainTile(12.5f));
  // Two bytes for each of 4225 samples make 8450 bytes of payload, for 8530 bytes in total.
  ASSERT_EQ(flat.size(), 64 + 16 + 8450);
  // A flat tile has no range to divide, so its step is zero and each sample decodes to the minimum
  // itself.
  EXPECT_EQ(terrainTestStep(flat), 0.0f);
  for (int i = 0; i < kTerrainTileSampleCount; ++i) {
    ASSERT_EQ(flat[80 + 2 * i], 0);
  }
  const auto flatBack = decodeTerrainTile(flat);
  ASSERT_TRUE(flatBack);
  EXPECT_TRUE(std::all_of(flatBack->elevations.begin(), flatBack->elevations.end(),
                          [](float v) { return v == 12.5f; }));

  // Finite samples from 0 to 65534 give a step of 65534 / 65534 = 1, so each code equals its
  // height. The remaining samples are NaN and must not affect the minimum or the range.
  TerrainTile unit = flatTerrainTile(kTerrainTestNaN);
  unit.elevations[0] = 0.0f;
  unit.elevations[1] = 65534.0f;
  unit.elevations[2] = 1234.0f;
  const QByteArray bytes = encodeTerrainTile(unit);
  EXPECT_EQ(terrainTestStep(bytes), 1.0f);
  const auto back = decodeTerrainTile(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->elevations[0], 0.0f);
  EXPECT_EQ(back->elevations[1], 65534.0f);
  EXPECT_EQ(back->elevations[2], 1234.0f);
  EXPECT_TRUE(std::isnan(back->elevations[3]));
  // Sample 3 starts at byte 80 + 2 * 3. Its NaN is stored as 0xFFFF, one above the largest height
  // code.
  EXPECT_EQ(std::uint8_t(bytes[80 + 6]), 0xFF);
  EXPECT_EQ(std::uint8_t(bytes[80 + 7]), 0xFF);
}

// Plateaus, NaN holes and ranges from centimetres to the whole float range, checked against the
// client's decoder as well.
TEST(TerrainTileFormat, SeededRandomTilesRoundTripWithinHalfAStep) {
  // A fixed seed makes a failing round repeatable. The order of the draws below matters too, since
  // an added draw changes the tiles that follow.
  std::mt19937 random(20261220);
  const double ranges[] = {0.01, 1.0, 900.0, 9000.0, 1.0e6, 1.0e30, 3.3e38};
  for (int round = 0; round < 60; ++round) {
    const double range = ranges[round % 7];
    // The low end lies between -range / 2 and 0, so no sample exceeds range in magnitude. Even
    // 3.3e38 therefore fits a float, and the spread stays encodable.
    std::uniform_real_distribution<double> base(-range / 2.0, 0.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double low = base(random);
    TerrainTile tile = flatTerrainTile();
    tile.address = {int(random() % 31), 0, 0};
    // The zoom must be drawn first, because it bounds both indices. At zoom 0 the modulus is 1 and
    // the index is 0.
    tile.address.x = std::uint32_t(random() % (1ull << tile.address.z));
    tile.address.y = std::uint32_t(random() % (1ull << tile.address.z));
    tile.verticalDatum = Datum(random() % 5);
    tile.nominalResolutionM = unit(random) * 100.0;
    const float plateau = float(low + range * unit(random));
    for (int i = 0; i < kTerrainTileSampleCount; ++i) {
      const int kind = int(random() % 10);
      // About one sample in ten is a hole and two in ten sit on the plateau; the rest are spread
      // over the range.
      tile.elevations[i] = kind == 0  ? kTerrainTestNaN
                           : kind < 3 ? plateau
                                      : float(low + range * unit(random));
    }
    QString error;
    const QByteArray bytes = encodeTerrainTile(tile, &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const auto back = decodeTerrainTile(bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    const double step = terrainTestStep(bytes);
    EXPECT_EQ(back->address, tile.address);
    EXPECT_EQ(back->dataset, tile.dataset);
    EXPECT_EQ(back->verticalDatum, tile.verticalDatum);
    // The header keeps the resolution as a float, so the expected value is narrowed the same way
    // before comparing.
    EXPECT_EQ(back->nominalResolutionM, double(float(tile.nominalResolutionM)));
    const auto client = map::decodeMapTerrainTile(bytes, &error);
    ASSERT_TRUE(client) << error.toStdString();
    for (int i = 0; i < kTerrainTileSampleCount; ++i) {
      const float in = tile.elevations[i];
      const float out = back->elevations[i];
      // NaN is unequal to itself, so holes are checked separately and skip the numeric comparison.
      if (std::isnan(in)) {
        ASSERT_TRUE(std::isnan(out)) << i;
        ASSERT_TRUE(std::isnan(client->elevations[i])) << i;
        continue;
      }
      // Beyond half a step, a few float roundings proportional to the height are allowed, since
      // the decoded value is itself a float.
      const double slack = 0.5 * step + 4.0 * std::abs(double(in)) * std::numeric_limits<float>::epsilon();
      ASSERT_LE(std::abs(double(out) - double(in)), slack) << "round " << round << " sample " << i;
      // The two decoders must agree exactly; the tolerance applies only against the input.
      ASSERT_EQ(client->elevations[i], out) << i;
    }
  }
}

TEST(TerrainTileFormat, ReadsTheTestEncodersBytes) {
  // These bytes come from a separate encoder in the test support, so a mistake shared by the
  // server's encoder and decoder would show up here.
  map::test::TerrainTileSpec spec;
  spec.samples[0] = 0;
  spec.samples[1] = 20;
  // The expected heights follow from a minimum of -10 and a step of 0.5: code 20 gives -10 + 10 =
  // 0, and code 65534 gives -10 + 32767 = 32757.
  spec.samples[2] = 65534;
  spec.samples[3] = 65535;
  spec.datum = 4;
  const auto tile = decodeTerrainTile(map::test::encodeTerrainTile(spec));
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->address, (TerrainTileAddress{3, 5, 2}));
  EXPECT_EQ(tile->dataset, "dem-a");
  EXPECT_EQ(tile->nominalResolutionM, 30.0);
  EXPECT_EQ(tile->verticalDatum, Datum::Local);
  EXPECT_EQ(tile->elevations[0], -10.0f);
  EXPECT_EQ(tile->elevations[1], 0.0f);
  EXPECT_EQ(tile->elevations[2], 32757.0f);
  EXPECT_TRUE(std::isnan(tile->elevations[3]));
}

// Overwrites four bytes, low byte first, as the header stores its numbers: 4224, or 0x1080,
// becomes 80 10 00 00. The array must already reach at + 4.
void terrainTestPut32(QByteArray& b, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    b[at + i] = char((v >> (8 * i)) & 0xFF);
  }
}

// Each header field, a payload byte, an appended byte and the eighth magic byte, each with its
// refusal; both decoders give the same verdict.
TEST(TerrainTileFormat, RefusesCorruptTilesWithTheirMessages) {
  TerrainTile source = flatTerrainTile();
  // One higher sample gives a positive step. Sample 7 becomes the maximum, code 65534, whose low
  // byte 0xFE sits at payload + 14, so writing 9 there really changes the payload.
  source.elevations[7] = 40.0f;
  const QByteArray good = encodeTerrainTile(source);
  const int payload = 64 + 16;
  // Changes one byte in a copy and leaves good intact. For a two-byte field this is the low byte:
  // 80 at offset 10 becomes 81, so the header length no longer equals 64 plus the id length.
  const auto patched = [&good](int at, char value) {
    QByteArray b = good;
    b[at] = value;
    return b;
  };
  const auto withField = [&good](int at, std::uint32_t value) {
    QByteArray b = good;
    terrainTestPut32(b, at, value);
    return b;
  };
  // For rows that need several changes in one tile.
  const auto withTile = [&source](const std::function<void(QByteArray&)>& change) {
    QByteArray b = encodeTerrainTile(source);
    change(b);
    return b;
  };
  const std::uint32_t nanBits = 0x7FC00000u;
  const std::uint32_t minusOne = 0xBF800000u;
  // The rows follow the order of the decoder's checks. A tile cut to 70 bytes passes the
  // fixed-header check but fails on its stated header length of 80, before the total length is
  // compared.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* message;
  } rows[] = {
      {"63 bytes", good.left(63), "Terrain tile is shorter than the fixed header"},
      {"magic letter", patched(0, 'W'), "Terrain tile magic does not match"},
      {"eighth magic byte", patched(7, 1), "Terrain tile magic does not match"},
      {"version", patched(8, 2), "Unsupported terrain tile version: 2"},
      {"flags", patched(15, 1), "Terrain tile uses unsupported flags"},
      {"reserved 19", patched(19, 1), "Terrain tile reserved header fields are not zero"},
      {"reserved 25", patched(25, 1), "Terrain tile reserved header fields are not zero"},
      {"reserved 27", patched(27, 1), "Terrain tile reserved header fields are not zero"},
      {"reserved 51", patched(51, 1), "Terrain tile reserved header fields are not zero"},
      {"reserved before CRC", withTile([](QByteArray& b) {
         b[19] = 1;
         // Offset 100 lies in the payload, and flipping a bit always changes it, so the checksum
         // is wrong too. The reserved-field message must still come first.
         b[100] = char(b[100] ^ 1);
       }),
       "Terrain tile reserved header fields are not zero"},
      {"projection", patched(16, 2), "Terrain tile uses an unsupported projection or sample encoding"},
      {"sample encoding", patched(17, 0), "Terrain tile uses an unsupported projection or sample encoding"},
      {"columns", patched(20, 64), "Terrain tile grid or payload dimensions are invalid"},
      {"rows", patched(22, 66), "Terrain tile grid or payload dimensions are invalid"},
      {"sample count", withField(52, 4224), "Terrain tile grid or payload dimensions are invalid"},
      {"payload length", withField(56, 8451), "Terrain tile grid or payload dimensions are invalid"},
      {"header length", patched(10, 81), "Terrain tile header length is invalid"},
      {"id length", patched(48, 15), "Terrain tile header length is invalid"},
      {"header beyond input", good.left(70), "Terrain tile header length is invalid"},
      {"appended byte", good + QByteArray(1, '\0'), "Terrain tile file length does not match its header"},
      {"missing byte", good.chopped(1), "Terrain tile file length does not match its header"},
      {"NaN minimum", withField(36, nanBits), "Terrain tile elevation metadata is invalid"},
      {"negative step", withField(40, minusOne), "Terrain tile elevation metadata is invalid"},
      {"negative resolution", withField(44, minusOne), "Terrain tile elevation metadata is invalid"},
      {"datum 5", patched(18, 5), "Terrain tile vertical datum code is invalid"},
      {"zoom 31", patched(24, 31), "Terrain tile address or dataset metadata is invalid"},
      {"x beyond zoom", withField(28, 1u << 12), "Terrain tile address or dataset metadata is invalid"},
      {"y beyond zoom", withField(32, 0xFFFFFFFFu), "Terrain tile address or dataset metadata is invalid"},
      {"capital in id", patched(64, 'C'), "Terrain tile address or dataset metadata is invalid"},
      {"non-ASCII id byte", patched(65, char(0xC3)), "Terrain tile address or dataset metadata is invalid"},
      {"payload byte", patched(payload + 14, 9), "Terrain tile payload CRC32 check failed"},
      {"stored CRC", patched(60, char(good[60] ^ 0x10)), "Terrain tile payload CRC32 check failed"},
      {"no data at all", map::test::encodeTerrainTile([] {
         // The server's encoder refuses a tile without finite samples, so the test encoder has to
         // build this one.
         map::test::TerrainTileSpec spec;
         spec.samples.assign(4225, 65535);
         return spec;
       }()),
       "Terrain tile payload contains only no-data samples"},
  };
  for (const auto& r : rows) {
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(decodeTerrainTile(r.bytes, &error)) << r.name;
    EXPECT_EQ(error.toStdString(), r.message) << r.name;
    QString clientError;
    EXPECT_FALSE(map::decodeMapTerrainTile(r.bytes, &clientError)) << r.name;
    // The client must return the same text, not merely refuse, so changing a message means
    // changing both decoders.
    EXPECT_EQ(clientError, error) << r.name;
  }
  QString error = QStringLiteral("stale");
  EXPECT_TRUE(decodeTerrainTile(good, &error));
  EXPECT_TRUE(error.isEmpty());
  // The datum byte changes while the stored checksum does not, yet the tile decodes: the CRC
  // covers the payload and not the header.
  EXPECT_TRUE(decodeTerrainTile(patched(18, 4)));
}

TEST(TerrainTileFormat, LongestIdGivesTheLargestTile) {
  TerrainTile tile = flatTerrainTile();
  tile.dataset = QString(128, u'd');
  const QByteArray bytes = encodeTerrainTile(tile);
  // The longest id gives 64 + 128 + 8450 = 8642 bytes. The transfer tests use this figure as their
  // size limit.
  EXPECT_EQ(bytes.size(), kTerrainTileMaxEncodedBytes);
  EXPECT_EQ(kTerrainTileMaxEncodedBytes, 8642);
  const auto back = decodeTerrainTile(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->dataset, tile.dataset);
}

}  // namespace
}  // namespace velto::map_server
