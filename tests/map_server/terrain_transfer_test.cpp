/*
 * Checks the two forms in which terrain leaves the server: the JSON dataset catalogue and
 * zstd-compressed tiles. Catalogue entries start from glo30Info, are filtered by the validity
 * rules while being encoded, and are read back both as plain JSON and by the map client's decoder.
 * A tile from terrainTransferTileBytes is compressed and restored, and frames built directly with
 * zstd or by hand show which ones the receiving side refuses, and with what message. Those frame
 * helpers bypass the transfer code, so they can produce frames it would not.
 */
#include <velto/map/map_terrain_dataset.h>
#include <velto/map_server/terrain_dataset.h>
#include <velto/map_server/terrain_tile.h>
#include <velto/map_server/terrain_transfer.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <zstd.h>

#include <random>

namespace velto::map_server {
namespace {

// A valid entry returned by value, so each test can alter its own copy.
TerrainDatasetInfo glo30Info() {
  return {
      "copernicus-glo30", "copernicus", 30.0, TerrainVerticalDatum::Egm2008, TerrainSurfaceModel::Dsm, 8, 14};
}

TEST(TerrainDatasetCatalog, ValidityRules) {
  // Zoom levels run from 0 to 30 with the minimum not above the maximum, and a single level is
  // allowed. The provider only has to be non-empty, so a blank passes, and the surface model is
  // not checked.
  const struct {
    const char* name;
    std::function<void(TerrainDatasetInfo&)> change;
    bool valid;
  } rows[] = {
      {"as is", [](auto&) {}, true},
      {"zoom 0 to 0",
       [](auto& i) {
         i.minimumZoom = 0;
         i.maximumZoom = 0;
       },
       true},
      {"maximum zoom 31", [](auto& i) { i.maximumZoom = 31; }, false},
      {"negative minimum", [](auto& i) { i.minimumZoom = -1; }, false},
      {"minimum above maximum", [](auto& i) { i.minimumZoom = 15; }, false},
      {"empty provider", [](auto& i) { i.provider.clear(); }, false},
      {"blank provider kept", [](auto& i) { i.provider = " "; }, true},
      {"bad id", [](auto& i) { i.dataset = "Glo"; }, false},
      {"negative resolution", [](auto& i) { i.nominalResolutionM = -1.0; }, false},
      {"infinite resolution", [](auto& i) { i.nominalResolutionM = HUGE_VAL; }, false},
      {"datum 5", [](auto& i) { i.verticalDatum = TerrainVerticalDatum(5); }, false},
      {"surface model unchecked", [](auto& i) { i.surfaceModel = TerrainSurfaceModel(7); }, true},
  };
  for (const auto& r : rows) {
    TerrainDatasetInfo info = glo30Info();
    r.change(info);
    EXPECT_EQ(isValidTerrainDatasetInfo(info), r.valid) << r.name;
  }
}

// The catalogue is what the map client reads: its own decoder must accept it.
TEST(TerrainDatasetCatalog, WritesJsonTheClientReads) {
  TerrainDatasetInfo odd = glo30Info();
  odd.dataset = "odd-model";
  odd.surfaceModel = TerrainSurfaceModel(7);
  odd.verticalDatum = TerrainVerticalDatum::Wgs84Ellipsoid;
  odd.minimumZoom = 0;
  odd.maximumZoom = 0;
  // This entry and tooDeep are invalid. The encoder must drop them silently and keep the others in
  // their given order, without failing the whole catalogue.
  TerrainDatasetInfo noProvider = glo30Info();
  noProvider.provider.clear();
  TerrainDatasetInfo tooDeep = glo30Info();
  tooDeep.maximumZoom = 31;
  const QByteArray json =
      encodeTerrainDatasetCatalogJson({glo30Info(), noProvider, odd, tooDeep}, "copernicus-glo30");
  EXPECT_FALSE(json.contains('\n'));

  const QJsonObject root = QJsonDocument::fromJson(json).object();
  // QJsonObject returns its keys sorted, so this compares the exact set of fields whatever order
  // they were written in.
  EXPECT_EQ(root.keys(), (QStringList{"datasets", "default_dataset"}));
  const QJsonArray datasets = root.value("datasets").toArray();
  ASSERT_EQ(datasets.size(), 2);
  const QJsonObject first = datasets[0].toObject();
  EXPECT_EQ(first.keys(), (QStringList{"dataset", "maximum_zoom", "minimum_zoom", "nominal_resolution_m",
                                       "provider", "surface_model", "tile_grid_size", "vertical_datum"}));
  EXPECT_EQ(first.value("vertical_datum"), "egm2008");
  EXPECT_EQ(first.value("surface_model"), "dsm");
  EXPECT_EQ(first.value("tile_grid_size"), 65);
  // A surface model outside the enum does not invalidate the entry; it is written as unknown.
  EXPECT_EQ(datasets[1].toObject().value("surface_model"), "unknown");

  QString error;
  const auto catalog = map::decodeMapTerrainDatasetCatalog(json, &error);
  ASSERT_TRUE(catalog) << error.toStdString();
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(catalog->defaultDataset, "copernicus-glo30");
  ASSERT_EQ(catalog->datasets.size(), 2);
  const map::MapTerrainDatasetInfo& glo = catalog->datasets[0];
  EXPECT_EQ(glo.dataset, "copernicus-glo30");
  EXPECT_EQ(glo.provider, "copernicus");
  EXPECT_EQ(glo.nominalResolutionM, 30.0);
  EXPECT_EQ(glo.verticalDatum, map::MapTerrainVerticalDatum::Egm2008);
  EXPECT_EQ(glo.surfaceModel, "dsm");
  EXPECT_EQ(glo.minimumZoom, 8);
  EXPECT_EQ(glo.maximumZoom, 14);
  EXPECT_EQ(catalog->datasets[1].verticalDatum, map::MapTerrainVerticalDatum::Wgs84Ellipsoid);
}

TEST(TerrainDatasetCatalog, EmptyListKeepsTheDefaultAsGiven) {
  // The default id is neither validated nor required to be in the list; it is passed through
  // unchanged.
  for (const QString& defaultDataset : {QString(), QStringLiteral("Not An Id")}) {
    const QJsonObject root =
        QJsonDocument::fromJson(encodeTerrainDatasetCatalogJson({}, defaultDataset)).object();
    // Checked separately because toArray() also returns an empty array when the key is missing.
    EXPECT_TRUE(root.value("datasets").isArray());
    EXPECT_TRUE(root.value("datasets").toArray().isEmpty());
    EXPECT_EQ(root.value("default_dataset").toString(), defaultDataset);
  }
}

QByteArray terrainTransferTileBytes() {
  TerrainTile tile;
  tile.address = {10, 300, 400};
  tile.dataset = QStringLiteral("copernicus-glo30");
  tile.nominalResolutionM = 30.0;
  tile.verticalDatum = TerrainVerticalDatum::Egm2008;
  tile.elevations.resize(kTerrainTileSampleCount);
  for (int i = 0; i < kTerrainTileSampleCount; ++i) {
    // A smooth slope compresses well: half a metre per column and one per row from 100. Sample 66
    // is row 1, column 1, so 101.5, and the last sample is 100 + 32 + 64 = 196.
    tile.elevations[i] = 100.0f + float(i % 65) * 0.5f + float(i / 65);
  }
  return encodeTerrainTile(tile);
}

// Random bytes have no pattern to compress, and the fixed seed gives the same bytes on each run.
QByteArray terrainTestRandomBytes(int size, unsigned seed) {
  std::mt19937 random(seed);
  QByteArray bytes(size, '\0');
  for (char& c : bytes) {
    c = char(random());
  }
  return bytes;
}

QByteArray zstdOneShot(const QByteArray& content) {
  // ZSTD_compressBound is the worst-case output size, so compression cannot run out of room; the
  // array is cut to the real length afterwards.
  QByteArray out(qsizetype(ZSTD_compressBound(std::size_t(content.size()))), '\0');
  const std::size_t n =
      ZSTD_compress(out.data(), std::size_t(out.size()), content.constData(), std::size_t(content.size()), 3);
  // A non-fatal check, because the fatal gtest assertions cannot be used in a function that
  // returns a value.
  EXPECT_EQ(ZSTD_isError(n), 0u);
  out.truncate(qsizetype(n));
  return out;
}

// A streaming frame: the encoder learns the content only as it comes, so no size is recorded.
QByteArray zstdStreamingWithoutSize(const QByteArray& content) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  // Without this, zstd would still record the size: ending the frame on the first call tells it
  // the whole input length.
  ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
  QByteArray out(qsizetype(ZSTD_compressBound(std::size_t(content.size()))), '\0');
  ZSTD_inBuffer input{content.constData(), std::size_t(content.size()), 0};
  ZSTD_outBuffer output{out.data(), std::size_t(out.size()), 0};
  std::size_t left = 0;
  do {
    // The result is the number of bytes still to flush, or an error code. Error codes are non-zero
    // as well, so the loop must test for them or it might not end.
    left = ZSTD_compressStream2(context, &output, &input, ZSTD_e_end);
  } while (left != 0 && ZSTD_isError(left) == 0);
  ZSTD_freeCCtx(context);
  EXPECT_EQ(ZSTD_isError(left), 0u);
  out.truncate(qsizetype(output.pos));
  return out;
}

// Builds a frame that zstd decoders step over: a magic number and a length, both low byte first,
// then the data. For "abc" the header is 50 2A 4D 18 03 00 00 00.
QByteArray zstdSkippableFrame(const QByteArray& content) {
  QByteArray frame(8, '\0');
  const std::uint32_t magic = 0x184D2A50u;
  const auto size = std::uint32_t(content.size());
  for (int i = 0; i < 4; ++i) {
    frame[i] = char((magic >> (8 * i)) & 0xFF);
    frame[4 + i] = char((size >> (8 * i)) & 0xFF);
  }
  return frame + content;
}

// A frame by hand whose header claims about four gigabytes over one raw block of three bytes: the
// decoder must refuse it from the header, before any output buffer exists.
QByteArray zstdFrameClaimingFourGigabytes() {
  QByteArray frame;
  const auto put32 = [&frame](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      frame.append(char((v >> (8 * i)) & 0xFF));
    }
  };
  put32(0xFD2FB528u);        // frame magic
  // The single-segment flag leaves out the window descriptor, so the content size follows
  // directly.
  frame.append(char(0xA0));  // four-byte content size, single segment
  put32(0xFFFFFFF0u);
  // The value is 1 + (3 << 3) = 25, written as 19 00 00. The complete frame is 15 bytes long.
  const std::uint32_t blockHeader = 1u | (0u << 1) | (3u << 3);  // last, raw, three bytes
  frame.append(char(blockHeader & 0xFF));
  frame.append(char((blockHeader >> 8) & 0xFF));
  frame.append(char((blockHeader >> 16) & 0xFF));
  frame.append("abc", 3);
  return frame;
}

TEST(TerrainTransfer, CompressesTilesAndRefusesWhatCannotShrink) {
  EXPECT_EQ(maximumCompressedTerrainTileBytes(), std::int64_t(ZSTD_compressBound(8642)));
  EXPECT_GE(maximumCompressedTerrainTileBytes(), 8642);

  const QByteArray tile = terrainTransferTileBytes();
  const auto compressed = compressTerrainTileForTransfer(tile);
  ASSERT_TRUE(compressed);
  EXPECT_LT(compressed->size(), tile.size());
  // The frame must record its content size, because the receiving side refuses frames without one.
  EXPECT_EQ(ZSTD_getFrameContentSize(compressed->constData(), std::size_t(compressed->size())),
            unsigned(tile.size()));
  // Success leaves the caller's text alone, whereas decodeTerrainTile clears it.
  QString error = QStringLiteral("untouched");
  const auto back = decompressTerrainTileFromTransfer(*compressed, &error);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, tile);
  EXPECT_EQ(error, "untouched");
  EXPECT_TRUE(decodeTerrainTile(*back));

  EXPECT_FALSE(compressTerrainTileForTransfer({}));
  // One byte above the largest tile is refused and the next line accepts exactly 8642. Only size
  // matters here, as the content need not be a tile.
  EXPECT_FALSE(compressTerrainTileForTransfer(QByteArray(8643, 'a')));
  EXPECT_TRUE(compressTerrainTileForTransfer(QByteArray(8642, 'a')));
  // Random data does not get smaller, so no result is returned and the caller has to handle that
  // case.
  EXPECT_FALSE(compressTerrainTileForTransfer(terrainTestRandomBytes(4000, 7)));
}

TEST(TerrainTransfer, RefusesFramesWithTheirMessages) {
  const QByteArray huge = zstdFrameClaimingFourGigabytes();
  // These two checks confirm that zstd itself reads the handmade frame as complete, so its refusal
  // below is due to the claimed size and not to a building mistake.
  ASSERT_EQ(ZSTD_getFrameContentSize(huge.constData(), std::size_t(huge.size())), 0xFFFFFFF0u);
  ASSERT_EQ(ZSTD_findFrameCompressedSize(huge.constData(), std::size_t(huge.size())),
            std::size_t(huge.size()));
  const QByteArray tile = terrainTransferTileBytes();
  const QByteArray frame = zstdOneShot(tile);
  // 9000 equal bytes shrink to a tiny frame that passes the compressed-size limit, so only the
  // recorded content size can give it away.
  const QByteArray oversized = zstdOneShot(QByteArray(9000, 'x'));
  const char* limit = "Compressed terrain exceeds transfer size limit";
  const char* badFrame = "Invalid or oversized terrain zstd frame";
  const char* framing = "Terrain zstd transfer is truncated or has trailing bytes";
  // The messages mark three stages: the compressed length, the frame header, then whether one
  // frame fills the input exactly. A second frame is refused although zstd allows frames to be
  // joined, and a shortened frame gets to the last stage because its header is intact.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* message;
  } rows[] = {
      {"empty", QByteArray(), limit},
      {"beyond the bound", QByteArray(qsizetype(maximumCompressedTerrainTileBytes() + 1), 'z'), limit},
      {"9000 bytes of content", oversized, badFrame},
      {"four gigabytes claimed", huge, badFrame},
      {"streaming without content size", zstdStreamingWithoutSize(tile), badFrame},
      {"not zstd", QByteArray("VELTRN\0\0 plain tile", 20), badFrame},
      {"skippable frame alone", zstdSkippableFrame("abc"), badFrame},
      {"skippable frame appended", frame + zstdSkippableFrame("abc"), framing},
      {"two frames", frame + frame, framing},
      {"one byte appended", frame + QByteArray(1, '\0'), framing},
      {"cut short", frame.chopped(3), framing},
  };
  for (const auto& r : rows) {
    QString error;
    EXPECT_FALSE(decompressTerrainTileFromTransfer(r.bytes, &error)) << r.name;
    EXPECT_EQ(error.toStdString(), r.message) << r.name;
  }
}

}  // namespace
}  // namespace velto::map_server
