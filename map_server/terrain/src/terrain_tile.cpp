/*
 * Turns a terrain tile into a compact little-endian binary record and back: a fixed header, the
 * dataset id, then one 16-bit code per elevation sample. The encoder validates the tile, derives a
 * minimum and a step from its samples and stores each height as a whole number of steps above the
 * minimum, so heights are rounded to the nearest step. The decoder checks header, lengths,
 * metadata and checksum before it rebuilds heights as code * step + minimum. Address and dataset
 * checks are shared by the cache path, the encoder and the decoder. Failures come back as an empty
 * or false result, with a text if the caller passed an error pointer.
 */
#include <velto/map_server/terrain_tile.h>

#include <QDir>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velto::map_server {

namespace {

// The top code is reserved for missing samples, so real heights use 0..65534, which is 65534 steps
// between the lowest and the highest.
constexpr std::uint16_t kTerrainNoDataCode = 0xFFFF;
constexpr std::uint16_t kTerrainMaxDataCode = 0xFFFE;

// Returns false in every case so that a check can set the message and leave in one statement; a
// null error pointer just drops the message.
bool terrainTileFail(QString* error, const QString& message) {
  if (error != nullptr) {
    *error = message;
  }
  return false;
}

std::uint16_t terrainReadU16(const unsigned char* p) {
  return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t terrainReadU32(const unsigned char* p) {
  // Each byte is widened before its shift: a byte of 0x80 or more shifted by 24 as a signed int
  // would reach the sign bit. Assembling by bytes also works at unaligned offsets and on any host
  // byte order.
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

float terrainReadF32(const unsigned char* p) {
  const std::uint32_t bits = terrainReadU32(p);
  float value = 0.0f;
  // Copying the bits avoids reading an integer through a float pointer, which the aliasing rules
  // forbid.
  std::memcpy(&value, &bits, 4);
  return value;
}

void terrainWriteU16(char* p, std::uint16_t v) {
  p[0] = char(v & 0xFF);
  p[1] = char(v >> 8);
}

void terrainWriteU32(char* p, std::uint32_t v) {
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) {
    p[i] = char((v >> (8 * i)) & 0xFF);
  }
}

void terrainWriteF32(char* p, float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  terrainWriteU32(p, bits);
}

// Covers the samples only, so damage to the header has to be caught by the decoder's field checks.
// The caller must guarantee kTerrainTilePayloadBytes readable bytes.
std::uint32_t terrainPayloadCrc(const unsigned char* payload) {
  return std::uint32_t(::crc32(0L, payload, kTerrainTilePayloadBytes));
}

}  // namespace

// Describes the first height outside the physical limits, or returns an empty string if there is
// none. NaN samples are skipped as no-data. The encoder and decoder do not apply this check
// themselves.
QString terrainTileHeightProblem(const TerrainTile& tile) {
  for (const float height : tile.elevations) {
    if (!std::isnan(height) &&
        (height < kTerrainLowestPossibleHeightM || height > kTerrainHighestPossibleHeightM)) {
      return QStringLiteral("it holds a height of %1 m, outside the possible %2..%3 m")
          .arg(double(height), 0, 'f', 1)
          .arg(kTerrainLowestPossibleHeightM)
          .arg(kTerrainHighestPossibleHeightM);
    }
  }
  return {};
}

bool isValidTerrainTileAddress(const TerrainTileAddress& address) {
  // Must come before the shift below, which would be undefined for a negative zoom or one of 32
  // and more.
  if (address.z < 0 || address.z > 30) {
    return false;
  }
  const std::uint32_t n = std::uint32_t(1) << address.z;
  // A zoom has 2^z tiles per axis: at z = 2, n is 4 and x and y run from 0 to 3.
  return address.x < n && address.y < n;
}

bool isValidTerrainDatasetId(const QString& dataset) {
  const qsizetype length = dataset.size();
  if (length < 1 || length > kTerrainDatasetIdMaxBytes) {
    return false;
  }
  // Every allowed character is one ASCII byte, so the UTF-8 length equals the character count.
  for (qsizetype i = 0; i < length; ++i) {
    const char16_t c = dataset[i].unicode();
    const bool alphanumeric = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    // Dot, underscore and hyphen are refused as the first character, so "." and ".." cannot be
    // ids; separators are refused everywhere. This lets the id serve as a single folder name in
    // the cache path.
    if (!alphanumeric && (i == 0 || (c != u'.' && c != u'_' && c != u'-'))) {
      return false;
    }
  }
  return true;
}

QString terrainTileFileExtension() {
  return QStringLiteral("velterrain");
}

QString terrainTileMimeType() {
  return QStringLiteral("application/vnd.velto.terrain");
}

QString normalizedTerrainTileRelativePath(const QString& dataset, const TerrainTileAddress& address) {
  // An empty path means the address or dataset was refused; callers have to test for it before
  // joining it to a root.
  if (!isValidTerrainDatasetId(dataset) || !isValidTerrainTileAddress(address)) {
    return {};
  }
  // Chained arg calls are sound here because a valid dataset id holds no percent sign that a later
  // call could replace. Dataset "abc" at 3/4/5 gives a path ending in abc/3/4/5.velterrain.
  return QDir::cleanPath(QStringLiteral("v%1/r%2/%3/%4/%5/%6.%7")
                             .arg(kTerrainTileFormatVersion)
                             .arg(kTerrainTileCacheLayoutRevision)
                             .arg(dataset)
                             .arg(address.z)
                             .arg(address.x)
                             .arg(address.y)
                             .arg(terrainTileFileExtension()));
}

bool isValidTerrainTile(const TerrainTile& tile, QString* error) {
  if (error != nullptr) {
    error->clear();
  }
  if (!isValidTerrainTileAddress(tile.address)) {
    return terrainTileFail(error, QStringLiteral("Invalid terrain tile XYZ address"));
  }
  if (!isValidTerrainDatasetId(tile.dataset)) {
    return terrainTileFail(error, QStringLiteral("Invalid terrain dataset identifier"));
  }
  // The header stores the resolution as a float, so a double beyond the float range is refused
  // here.
  if (!std::isfinite(tile.nominalResolutionM) || tile.nominalResolutionM < 0.0 ||
      tile.nominalResolutionM > double(std::numeric_limits<float>::max())) {
    return terrainTileFail(error, QStringLiteral("Invalid terrain nominal resolution"));
  }
  if (!isValidTerrainVerticalDatum(tile.verticalDatum)) {
    return terrainTileFail(error, QStringLiteral("Invalid terrain vertical datum"));
  }
  // The encoder reads this many samples through a raw pointer, so a shorter list would be read
  // past its end.
  if (tile.elevations.size() != kTerrainTileSampleCount) {
    return terrainTileFail(error, QStringLiteral("Terrain tile must contain exactly %1 elevation samples")
                                      .arg(kTerrainTileSampleCount));
  }
  bool anyFinite = false;
  for (const float v : tile.elevations) {
    if (std::isinf(v)) {
      return terrainTileFail(error,
                             QStringLiteral("Terrain tile samples must be finite or NaN no-data values"));
    }
    anyFinite = anyFinite || std::isfinite(v);
  }
  // Without one finite sample the encoder would have no minimum to measure from, and its extremes
  // would stay infinite.
  if (!anyFinite) {
    return terrainTileFail(error, QStringLiteral("Terrain tile contains no finite elevation samples"));
  }
  return true;
}

QByteArray encodeTerrainTile(const TerrainTile& tile, QString* error) {
  if (!isValidTerrainTile(tile, error)) {
    return {};
  }
  const QByteArray id = tile.dataset.toUtf8();
  const qsizetype headerLength = kTerrainTileFixedHeaderBytes + id.size();
  if (headerLength > 0xFFFF) {
    terrainTileFail(error, QStringLiteral("Terrain tile header is too large"));
    return {};
  }
  const float* samples = tile.elevations.constData();
  // Eight lanes keep the loop free of one long dependency chain; a NaN compares false and so
  // never replaces an extreme (validation let no infinity through).
  std::array<float, 8> lows;
  std::array<float, 8> highs;
  // A lane that meets only NaN keeps its starting infinity and loses to the other lanes when they
  // are merged below.
  lows.fill(std::numeric_limits<float>::infinity());
  highs.fill(-std::numeric_limits<float>::infinity());
  for (int i = 0; i < kTerrainTileSampleCount; ++i) {
    const float v = samples[i];
    float& low = lows[std::size_t(i & 7)];
    float& high = highs[std::size_t(i & 7)];
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
  const float minimum = *std::min_element(lows.begin(), lows.end());
  const float maximum = *std::max_element(highs.begin(), highs.end());
  // Subtracted as doubles, since the difference of two large floats of opposite sign can overflow
  // a float.
  const double range = double(maximum) - double(minimum);
  float step = 0.0f;
  if (range > 0.0) {
    // Heights from 0 to 6553.4 m give a step of 0.1 m; 1234.56 m then becomes code 12346 and
    // decodes to about 1234.6 m.
    step = float(range / 65534.0);
    // The decoder's float arithmetic must reach the top code too: a range wider than the largest
    // float has a finite step but would decode to infinities.
    const float top = float(kTerrainMaxDataCode) * step;
    if (!std::isfinite(step) || !std::isfinite(top) || !std::isfinite(top + minimum)) {
      terrainTileFail(error, QStringLiteral("Terrain tile elevation range cannot be encoded"));
      return {};
    }
  }

  // The zero fill matters: the flags at offset 12 and the reserved bytes at 19, 25 to 27 and 50
  // are not written below, and the decoder refuses a tile where they are not zero.
  QByteArray bytes(headerLength + kTerrainTilePayloadBytes, '\0');
  char* b = bytes.data();
  std::memcpy(b, TerrainTileMagic.data(), TerrainTileMagic.size());
  terrainWriteU16(b + 8, kTerrainTileFormatVersion);
  terrainWriteU16(b + 10, std::uint16_t(headerLength));
  b[16] = 1;  // Web Mercator XYZ grid
  b[17] = 1;  // 16-bit linear quantization
  b[18] = isExplicitTerrainVerticalDatum(tile.verticalDatum) ? char(tile.verticalDatum) : char(0);
  terrainWriteU16(b + 20, kTerrainTileGridSize);
  terrainWriteU16(b + 22, kTerrainTileGridSize);
  b[24] = char(tile.address.z & 0xFF);
  terrainWriteU32(b + 28, tile.address.x);
  terrainWriteU32(b + 32, tile.address.y);
  terrainWriteF32(b + 36, minimum);
  terrainWriteF32(b + 40, step);
  terrainWriteF32(b + 44, float(tile.nominalResolutionM));
  terrainWriteU16(b + 48, std::uint16_t(id.size()));
  terrainWriteU32(b + 52, kTerrainTileSampleCount);
  terrainWriteU32(b + 56, kTerrainTilePayloadBytes);
  std::memcpy(b + kTerrainTileFixedHeaderBytes, id.constData(), std::size_t(id.size()));

  char* payload = b + headerLength;
  const double offset = double(minimum);
  // The step is zero for a flat tile, or when a tiny range rounds away. Dividing by 1 then avoids
  // a division by zero, and a top of 0 makes every height code 0, which decodes to the minimum.
  const double divisor = step != 0.0f ? double(step) : 1.0;
  const double top = step != 0.0f ? double(kTerrainMaxDataCode) : 0.0;
  std::array<std::uint16_t, kTerrainTileSampleCount> codes;
  for (int i = 0; i < kTerrainTileSampleCount; ++i) {
    const float v = samples[i];
    // A missing sample is computed as if it were the minimum, because converting NaN to an integer
    // is undefined; its real code is put in at the end.
    const bool noData = v != v;  // validation let no infinity through
    // v >= minimum, so the quotient is not negative: rounding half away from zero is the
    // truncation plus one from a fraction of one half up, and clamping first gives the same code
    // as clamping the rounded value. Written without branches (and without std::round, a library
    // call) so that the loop vectorises.
    double q = (double(noData ? minimum : v) - offset) / divisor;
    // Rounding the step to float can lift the highest quotient slightly above 65534; the clamp
    // keeps a height from ever reaching the no-data code.
    q = q < top ? q : top;
    const auto whole = std::int32_t(q);
    // 2.4 stays 2, while 2.5 becomes 2 + 1 = 3.
    const std::int32_t code = whole + std::int32_t(q - double(whole) >= 0.5);
    codes[std::size_t(i)] = noData ? kTerrainNoDataCode : std::uint16_t(code);
  }
  for (int i = 0; i < kTerrainTileSampleCount; ++i) {
    terrainWriteU16(payload + 2 * i, codes[std::size_t(i)]);
  }
  // Has to follow the loop above, as the checksum is taken over the finished payload.
  terrainWriteU32(b + 60, terrainPayloadCrc(reinterpret_cast<const unsigned char*>(payload)));
  return bytes;
}

std::optional<TerrainTile> decodeTerrainTile(const QByteArray& bytes, QString* error) {
  if (error != nullptr) {
    error->clear();
  }
  const auto fail = [error](const QString& message) -> std::optional<TerrainTile> {
    terrainTileFail(error, message);
    return std::nullopt;
  };
  const qsizetype size = bytes.size();
  // The reads at fixed offsets below rely on this length.
  if (size < kTerrainTileFixedHeaderBytes) {
    return fail(QStringLiteral("Terrain tile is shorter than the fixed header"));
  }
  const auto* h = reinterpret_cast<const unsigned char*>(bytes.constData());
  if (std::memcmp(h, TerrainTileMagic.data(), TerrainTileMagic.size()) != 0) {
    return fail(QStringLiteral("Terrain tile magic does not match"));
  }
  if (const std::uint16_t version = terrainReadU16(h + 8); version != kTerrainTileFormatVersion) {
    return fail(QStringLiteral("Unsupported terrain tile version: %1").arg(version));
  }
  if (terrainReadU32(h + 12) != 0) {
    return fail(QStringLiteral("Terrain tile uses unsupported flags"));
  }
  if (h[19] != 0 || h[25] != 0 || h[26] != 0 || h[27] != 0 || terrainReadU16(h + 50) != 0) {
    return fail(QStringLiteral("Terrain tile reserved header fields are not zero"));
  }
  if (h[16] != 1 || h[17] != 1) {
    return fail(QStringLiteral("Terrain tile uses an unsupported projection or sample encoding"));
  }
  // These fields must equal the built-in dimensions, so the loops below can use constants instead
  // of sizes taken from the input.
  if (terrainReadU16(h + 20) != kTerrainTileGridSize || terrainReadU16(h + 22) != kTerrainTileGridSize ||
      terrainReadU32(h + 52) != std::uint32_t(kTerrainTileSampleCount) ||
      terrainReadU32(h + 56) != std::uint32_t(kTerrainTilePayloadBytes)) {
    return fail(QStringLiteral("Terrain tile grid or payload dimensions are invalid"));
  }
  const int headerLength = terrainReadU16(h + 10);
  const int idLength = terrainReadU16(h + 48);
  // Tying the header length to the id length and to the file size keeps the id read inside the
  // buffer.
  if (headerLength != kTerrainTileFixedHeaderBytes + idLength || headerLength > size) {
    return fail(QStringLiteral("Terrain tile header length is invalid"));
  }
  // The match is exact: missing and trailing bytes are both refused, and the checksum and sample
  // loop can then read a whole payload.
  if (size != qsizetype(headerLength) + kTerrainTilePayloadBytes) {
    return fail(QStringLiteral("Terrain tile file length does not match its header"));
  }
  const float minimum = terrainReadF32(h + 36);
  const float step = terrainReadF32(h + 40);
  const float resolution = terrainReadF32(h + 44);
  // A step of zero is legal, since flat tiles are stored that way.
  if (!std::isfinite(minimum) || !std::isfinite(step) || step < 0.0f || !std::isfinite(resolution) ||
      resolution < 0.0f) {
    return fail(QStringLiteral("Terrain tile elevation metadata is invalid"));
  }
  // Bounds the code before it is cast to the datum enumeration at the end.
  if (h[18] > 4) {
    return fail(QStringLiteral("Terrain tile vertical datum code is invalid"));
  }
  const TerrainTileAddress address{h[24], terrainReadU32(h + 28), terrainReadU32(h + 32)};
  const QString dataset =
      QString::fromUtf8(reinterpret_cast<const char*>(h + kTerrainTileFixedHeaderBytes), idLength);
  // Comparing the re-encoded length confirms that the conversion to QString did not drop or expand
  // any bytes.
  if (!isValidTerrainTileAddress(address) || !isValidTerrainDatasetId(dataset) ||
      dataset.toUtf8().size() != idLength) {
    return fail(QStringLiteral("Terrain tile address or dataset metadata is invalid"));
  }
  const unsigned char* payload = h + headerLength;
  if (terrainPayloadCrc(payload) != terrainReadU32(h + 60)) {
    return fail(QStringLiteral("Terrain tile payload CRC32 check failed"));
  }

  TerrainTile tile;
  tile.elevations.resize(kTerrainTileSampleCount);
  float* out = tile.elevations.data();
  const float noData = std::numeric_limits<float>::quiet_NaN();
  // Stays 0xFFFF only while every code read is 0xFFFF; a single real height clears at least one
  // bit for good.
  std::uint32_t allNoData = kTerrainNoDataCode;
  for (int i = 0; i < kTerrainTileSampleCount; ++i) {
    const std::uint16_t code = terrainReadU16(payload + 2 * i);
    allNoData &= code;
    // The product is rounded to float before the addition, as the encoder's inverse.
    const float scaled = float(code) * step;
    out[i] = code == kTerrainNoDataCode ? noData : scaled + minimum;
  }
  if (allNoData == kTerrainNoDataCode) {
    return fail(QStringLiteral("Terrain tile payload contains only no-data samples"));
  }
  tile.address = address;
  tile.dataset = dataset;
  tile.nominalResolutionM = double(resolution);
  tile.verticalDatum = TerrainVerticalDatum(h[18]);
  return tile;
}

}  // namespace velto::map_server
