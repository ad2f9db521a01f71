/*
 * Checks the decoding of binary terrain tiles and of the JSON catalog that describes terrain
 * datasets, along with the id, address and key rules they share. Tile tests build bytes from a
 * spec through the support encoder, alter the spec or the finished bytes, and compare the
 * decoder's result or exact message. Catalog tests do the same by editing JSON text. A bad tile is
 * refused whole, whereas a bad catalog entry is dropped and the rest of the catalog is still
 * returned.
 */
#include "map_test_support.h"

#include <velto/map/map_terrain_dataset.h>
#include <velto/map/map_terrain_tile.h>

#include <gtest/gtest.h>

#include <functional>

namespace velto::map {
namespace {

using test::encodeTerrainTile;
using test::TerrainTileSpec;

TEST(MapTerrainTile, DecodesSamplesAndExtremes) {
  TerrainTileSpec spec;
  // An elevation is the raw sample times the scale plus the offset. The expected values imply a
  // default scale of 0.5 and offset of -10: raw 20 gives 0 m and raw 65534 gives 32767 - 10 =
  // 32757 m. Raw 65535 marks no data, so it decodes to NaN and stays out of the extremes.
  spec.samples[0] = 0;
  spec.samples[1] = 20;
  spec.samples[2] = 65534;
  spec.samples[3] = 65535;
  // Starts non-empty to prove that a successful decode clears the caller's message.
  QString error = QStringLiteral("stale");
  const auto tile = decodeMapTerrainTile(encodeTerrainTile(spec), &error);
  ASSERT_TRUE(tile) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(tile->elevations[0], -10.0f);
  EXPECT_EQ(tile->elevations[1], 0.0f);
  EXPECT_EQ(tile->elevations[2], 32757.0f);
  EXPECT_TRUE(std::isnan(tile->elevations[3]));
  EXPECT_EQ(tile->minimumElevationM, -10.0);
  EXPECT_EQ(tile->maximumElevationM, 32757.0);
  EXPECT_EQ(tile->address, (MapTerrainTileAddress{3, 5, 2}));
  EXPECT_EQ(tile->dataset, "dem-a");
  EXPECT_EQ(tile->nominalResolutionM, 30.0);
  EXPECT_EQ(tile->verticalDatum, MapTerrainVerticalDatum::Wgs84Ellipsoid);
}

TEST(MapTerrainTile, SingleDataSampleHasEqualExtremes) {
  TerrainTileSpec spec;
  // A tile has 65 x 65 = 4225 samples. All but one are no data here, so the remaining sample must
  // set both the minimum and the maximum.
  spec.samples.assign(4225, 65535);
  spec.samples[100] = 7;
  const auto tile = decodeMapTerrainTile(encodeTerrainTile(spec));
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->minimumElevationM, tile->maximumElevationM);
}

// Each refusal of the decoder, in the order it checks.
TEST(MapTerrainTile, RefusesBadTilesWithTheirMessages) {
  const QByteArray good = encodeTerrainTile({});
  // Changes made here go in before encoding, so the payload checksum matches them and the decoder
  // gets as far as the check on the value itself.
  const auto withSpec = [](std::function<void(TerrainTileSpec&)> change) {
    TerrainTileSpec spec;
    change(spec);
    return encodeTerrainTile(spec);
  };
  // Overwrites one byte of a finished tile and recomputes nothing, which suits header fields and
  // the checksum case. It works on a copy, so rows don't affect each other.
  const auto patched = [&good](int at, char value) {
    QByteArray b = good;
    b[at] = value;
    return b;
  };
  // The fixed header is 64 bytes, hence the 63-byte row. Zoom 3 has columns 0 to 7, so x = 8 is
  // outside. The checksum row skips the header, the 5 bytes of the id "dem-a" and 100 payload
  // bytes; it needs that byte to differ from 9 beforehand.
  const struct {
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {good.left(63), "Terrain tile is shorter than the fixed header"},
      {patched(6, 1), "Terrain tile magic does not match"},
      {patched(8, 2), "Unsupported terrain tile version: 2"},
      {patched(12, 1), "Terrain tile uses unsupported flags"},
      {patched(19, 1), "Terrain tile reserved header fields are not zero"},
      {patched(26, 1), "Terrain tile reserved header fields are not zero"},
      {patched(50, 1), "Terrain tile reserved header fields are not zero"},
      {patched(16, 2), "Terrain tile uses an unsupported projection or sample encoding"},
      {patched(20, 64), "Terrain tile grid or payload dimensions are invalid"},
      {patched(10, 70), "Terrain tile header length is invalid"},
      {good + QByteArray(1, '\0'), "Terrain tile file length does not match its header"},
      {withSpec([](auto& s) { s.scale = -1; }), "Terrain tile elevation metadata is invalid"},
      {withSpec([](auto& s) { s.offset = NAN; }), "Terrain tile elevation metadata is invalid"},
      {withSpec([](auto& s) { s.datum = 5; }), "Terrain tile vertical datum code is invalid"},
      {withSpec([](auto& s) { s.zoom = 31; }), "Terrain tile address or dataset metadata is invalid"},
      {withSpec([](auto& s) { s.x = 8; }), "Terrain tile address or dataset metadata is invalid"},
      {withSpec([](auto& s) { s.dataset = "Dem"; }), "Terrain tile address or dataset metadata is invalid"},
      {patched(64 + 5 + 100, 9), "Terrain tile payload CRC32 check failed"},
      {withSpec([](auto& s) { s.samples.assign(4225, 65535); }),
       "Terrain tile payload contains only no-data samples"},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(decodeMapTerrainTile(c.bytes, &error)) << c.message;
    EXPECT_EQ(error.toStdString(), c.message);
  }
  // A negative offset is valid, unlike a negative scale. The error pointer may be left out.
  EXPECT_TRUE(decodeMapTerrainTile(withSpec([](auto& s) { s.offset = -500; })));
}

TEST(MapTerrainTile, IdsAddressesKeysAndEndpoints) {
  // Punctuation is accepted after the first character, even at the end, but an id can't begin with
  // it. Upper case, slashes, spaces, non-ASCII letters, an empty id and one of 129 characters are
  // refused below.
  for (const char* id : {"a", "a-", "0.x_y-z"}) {
    EXPECT_TRUE(isValidMapTerrainDatasetId(QString::fromUtf8(id))) << id;
  }
  for (const QString& id :
       {QString(), QString(129, u'a'), QStringLiteral("A1"), QStringLiteral("-a"), QStringLiteral(".a"),
        QStringLiteral("a/b"), QStringLiteral("a b"), QStringLiteral("aé")}) {
    EXPECT_FALSE(isValidMapTerrainDatasetId(id)) << id.toStdString();
  }
  // At zoom z both coordinates must be below 2^z: zoom 0 has the single tile 0/0, and at zoom 30,
  // the highest allowed, the last index is 2^30 - 1 = 1073741823.
  EXPECT_TRUE(isValidMapTerrainTileAddress({0, 0, 0}));
  EXPECT_FALSE(isValidMapTerrainTileAddress({0, 1, 0}));
  EXPECT_TRUE(isValidMapTerrainTileAddress({30, 1073741823, 1073741823}));
  EXPECT_FALSE(isValidMapTerrainTileAddress({31, 0, 0}));
  EXPECT_FALSE(isValidMapTerrainTileAddress({-1, 0, 0}));
  EXPECT_EQ(mapTerrainTileKey("dem-a", {3, 5, 2}), "terrain/v1/dem-a/3/5/2");
  EXPECT_EQ(mapTerrainTileEndpoint("dem-a", {3, 5, 2}), "/terrain/v1/dem-a/3/5/2.velterrain");
  // An invalid address or id gives an empty string, not a partly built path.
  EXPECT_TRUE(mapTerrainTileKey("dem-a", {3, 8, 2}).isEmpty());
  EXPECT_TRUE(mapTerrainTileEndpoint("Dem", {3, 5, 2}).isEmpty());
}

// Inserts the entries as they are, so callers supply the commas between them.
QByteArray catalogWith(const QByteArray& entries, const QByteArray& defaultDataset = "dem") {
  return "{\"default_dataset\":\"" + defaultDataset + "\",\"datasets\":[" + entries + "]}";
}

// Later tests edit this by exact text match, so its spacing and values must stay in step with
// their search strings; a string that isn't found would leave the entry valid.
const QByteArray kEntry =
    R"({"dataset":"dem","provider":"p","nominal_resolution_m":30,"surface_model":"dtm","vertical_datum":"egm2008","minimum_zoom":0,"maximum_zoom":12,"tile_grid_size":65})";

TEST(MapTerrainDatasetCatalog, DecodesEntriesAndFindsTheFirst) {
  QString error;
  // Two entries share the id "dem" and differ only in provider. Both are kept, and a lookup
  // returns the earlier one.
  const auto catalog = decodeMapTerrainDatasetCatalog(
      catalogWith(kEntry + "," + QByteArray(kEntry).replace("\"p\"", "\"q\"")), &error);
  ASSERT_TRUE(catalog);
  EXPECT_TRUE(error.isEmpty());
  ASSERT_EQ(catalog->datasets.size(), 2);
  EXPECT_EQ(catalog->find("dem")->provider, "p");
  EXPECT_EQ(catalog->datasets[0].verticalDatum, MapTerrainVerticalDatum::Egm2008);
  EXPECT_EQ(catalog->datasets[0].maximumZoom, 12);
  EXPECT_EQ(catalog->find("other"), nullptr);
  // The default dataset, "dem" here, need not appear in the list.
  const auto empty = decodeMapTerrainDatasetCatalog(catalogWith(""));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->datasets.isEmpty());
  // Provider and surface model may be absent, a resolution of 0 is accepted, the two zooms may be
  // equal, and 65.0 counts as the integer 65.
  const auto zeros = decodeMapTerrainDatasetCatalog(catalogWith(
      R"({"dataset":"z","nominal_resolution_m":0,"vertical_datum":"local","minimum_zoom":0,"maximum_zoom":0,"tile_grid_size":65.0})"));
  ASSERT_TRUE(zeros);
  EXPECT_EQ(zeros->datasets.size(), 1);
}

TEST(MapTerrainDatasetCatalog, RefusesDocumentsAndSkipsBadEntries) {
  const struct {
    QByteArray json;
    const char* message;
  } refusals[] = {
      {"[1]", "Terrain dataset catalog is not a JSON object"},
      {"{", "Terrain dataset catalog is not a JSON object"},
      {catalogWith("", "Dem"), "Terrain dataset catalog has an invalid default dataset: Dem"},
      {R"({"default_dataset":"dem"})", "Terrain dataset catalog has no dataset list"},
      {R"({"default_dataset":"dem","datasets":{}})", "Terrain dataset catalog has no dataset list"},
  };
  for (const auto& r : refusals) {
    QString error;
    EXPECT_FALSE(decodeMapTerrainDatasetCatalog(r.json, &error)) << r.message;
    EXPECT_EQ(error.toStdString(), r.message);
  }
  // Each edit breaks one rule: the grid must be 65, zooms must be whole numbers within 0 to 30
  // with minimum not above maximum, strings aren't converted to numbers, the resolution must be
  // present, and datum names are case-sensitive.
  const QList<QPair<QByteArray, QByteArray>> edits = {
      {"\"tile_grid_size\":65", "\"tile_grid_size\":64"},
      {"\"maximum_zoom\":12", "\"maximum_zoom\":31"},
      {"\"minimum_zoom\":0", "\"minimum_zoom\":13"},
      {"\"minimum_zoom\":0", "\"minimum_zoom\":\"3\""},
      {"\"minimum_zoom\":0", "\"minimum_zoom\":2.5"},
      {"\"nominal_resolution_m\":30,", ""},
      {"\"egm2008\"", "\"EGM2008\""},
      {"\"maximum_zoom\":12", "\"maximum_zoom\":1e10"},
  };
  for (const auto& [from, to] : edits) {
    QByteArray bad = kEntry;
    // The id is renamed as well, so the message shows that the edited entry was dropped and not
    // the good one.
    bad.replace(from, to).replace("\"dem\"", "\"bad\"");
    QString error;
    const auto catalog = decodeMapTerrainDatasetCatalog(catalogWith(kEntry + "," + bad), &error);
    ASSERT_TRUE(catalog) << to.toStdString();
    EXPECT_EQ(catalog->datasets.size(), 1) << to.toStdString();
    // The message is set although decoding succeeded, so callers must test the returned catalog,
    // not the text, to detect failure.
    EXPECT_EQ(error, "Ignoring invalid terrain dataset catalog entry: bad");
  }
  QString error;
  // With several bad entries the message names the last one, and a catalog is returned even so.
  ASSERT_TRUE(decodeMapTerrainDatasetCatalog(catalogWith(R"({"dataset":"one"},{"dataset":"two"})"), &error));
  EXPECT_EQ(error, "Ignoring invalid terrain dataset catalog entry: two");
}

}  // namespace
}  // namespace velto::map
