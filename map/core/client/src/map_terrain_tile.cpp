/*
 * Checks dataset ids and tile addresses, builds cache keys and endpoints from them, and decodes
 * the binary tile format. The decoder proves every length against the real size before it reads
 * past the fixed header, then verifies the payload checksum and converts the samples to
 * elevations. Any failed check yields no tile and a text naming the cause.
 */
#include <velto/map/map_terrain_tile.h>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace velto::map {

namespace {

constexpr int kHeaderLength = 64;
constexpr int kPayloadLength = MapTerrainTile::kSampleCount * 2;
constexpr std::uint16_t kNoData = 0xFFFF;

// Reads little-endian values independent of the host's byte order: bytes 0x34 0x12 give 0x1234. It
// does no bounds checks, so the caller must have checked the length first.
struct Reader {
  const unsigned char* data;
  std::uint16_t u16(int at) const { return std::uint16_t(data[at] | (data[at + 1] << 8)); }
  std::uint32_t u32(int at) const {
    return std::uint32_t(data[at]) | (std::uint32_t(data[at + 1]) << 8) |
           (std::uint32_t(data[at + 2]) << 16) | (std::uint32_t(data[at + 3]) << 24);
  }
  float f32(int at) const {
    const std::uint32_t bits = u32(at);
    float value = 0.0f;
    // Copies the bits, since reading an integer through a float pointer would be undefined.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
};

std::optional<MapTerrainTile> fail(QString* error, const QString& text) {
  if (error != nullptr) {
    *error = text;
  }
  return std::nullopt;
}

}  // namespace

// Accepts 1 to 128 characters: lower-case letters and digits, plus '-', '.' and '_' after the
// first position. Keys rely on this, as it rules out slashes and percent signs.
bool isValidMapTerrainDatasetId(const QString& dataset) {
  if (dataset.isEmpty() || dataset.size() > 128) {
    return false;
  }
  for (qsizetype i = 0; i < dataset.size(); ++i) {
    const char16_t c = dataset.at(i).unicode();
    const bool letterOrDigit = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    if (!letterOrDigit && (i == 0 || (c != u'-' && c != u'.' && c != u'_'))) {
      return false;
    }
  }
  return true;
}

bool isValidMapTerrainTileAddress(const MapTerrainTileAddress& address) {
  if (address.z < 0 || address.z > 30) {
    return false;
  }
  // Zoom z has 2^z columns and rows, so at zoom 2 both x and y run from 0 to 3.
  const std::uint64_t n = std::uint64_t(1) << address.z;
  return address.x < n && address.y < n;
}

// Returns an empty string for invalid input. Dataset "demo" at zoom 3, x 5, y 2 gives
// "terrain/v1/demo/3/5/2".
QString mapTerrainTileKey(const QString& dataset, const MapTerrainTileAddress& address) {
  if (!isValidMapTerrainDatasetId(dataset) || !isValidMapTerrainTileAddress(address)) {
    return {};
  }
  return QStringLiteral("terrain/v1/%1/%2/%3/%4").arg(dataset).arg(address.z).arg(address.x).arg(address.y);
}

QString mapTerrainTileEndpoint(const QString& dataset, const MapTerrainTileAddress& address) {
  const QString key = mapTerrainTileKey(dataset, address);
  return key.isEmpty() ? QString() : QStringLiteral("/%1.velterrain").arg(key);
}

std::optional<MapTerrainTile> decodeMapTerrainTile(const QByteArray& bytes, QString* error) {
  if (error != nullptr) {
    error->clear();
  }
  const qsizetype size = bytes.size();
  // Every fixed offset read below lies within these 64 bytes.
  if (size < kHeaderLength) {
    return fail(error, QStringLiteral("Terrain tile is shorter than the fixed header"));
  }
  const Reader r{reinterpret_cast<const unsigned char*>(bytes.constData())};
  if (std::memcmp(r.data, "VELTRN\0\0", 8) != 0) {
    return fail(error, QStringLiteral("Terrain tile magic does not match"));
  }
  if (const std::uint16_t version = r.u16(8); version != 1) {
    return fail(error, QStringLiteral("Unsupported terrain tile version: %1").arg(version));
  }
  if (r.u32(12) != 0) {
    return fail(error, QStringLiteral("Terrain tile uses unsupported flags"));
  }
  if (r.data[19] != 0 || r.data[25] != 0 || r.data[26] != 0 || r.data[27] != 0 || r.u16(50) != 0) {
    return fail(error, QStringLiteral("Terrain tile reserved header fields are not zero"));
  }
  if (r.data[16] != 1 || r.data[17] != 1) {
    return fail(error, QStringLiteral("Terrain tile uses an unsupported projection or sample encoding"));
  }
  if (r.u16(20) != MapTerrainTile::kGridSize || r.u16(22) != MapTerrainTile::kGridSize ||
      r.u32(52) != std::uint32_t(MapTerrainTile::kSampleCount) ||
      r.u32(56) != std::uint32_t(kPayloadLength)) {
    return fail(error, QStringLiteral("Terrain tile grid or payload dimensions are invalid"));
  }
  const int idLength = r.u16(48);
  const int headerLength = r.u16(10);
  // The dataset id follows the fixed header, so an id of 10 bytes requires a header length of 74.
  if (idLength > 128 || headerLength != idLength + kHeaderLength || headerLength > size) {
    return fail(error, QStringLiteral("Terrain tile header length is invalid"));
  }
  // An exact match keeps the payload reads in bounds and also rejects trailing bytes.
  if (size != qsizetype(headerLength) + kPayloadLength) {
    return fail(error, QStringLiteral("Terrain tile file length does not match its header"));
  }
  const float offset = r.f32(36);
  const float scale = r.f32(40);
  const float resolution = r.f32(44);
  // A scale of zero is allowed: every sample that holds data then decodes to the offset.
  if (!std::isfinite(offset) || !std::isfinite(scale) || scale < 0.0f || !std::isfinite(resolution) ||
      resolution < 0.0f) {
    return fail(error, QStringLiteral("Terrain tile elevation metadata is invalid"));
  }
  const int datum = r.data[18];
  if (datum > 4) {
    return fail(error, QStringLiteral("Terrain tile vertical datum code is invalid"));
  }
  MapTerrainTileAddress address{r.data[24], r.u32(28), r.u32(32)};
  const QByteArray idBytes = bytes.mid(kHeaderLength, idLength);
  const QString dataset = QString::fromUtf8(idBytes);
  // Valid ids are plain ASCII, so encoding the id again must give the stored length; a difference
  // means that decoding dropped some bytes.
  if (!isValidMapTerrainTileAddress(address) || !isValidMapTerrainDatasetId(dataset) ||
      dataset.toUtf8().size() != idLength) {
    return fail(error, QStringLiteral("Terrain tile address or dataset metadata is invalid"));
  }
  const unsigned char* payload = r.data + headerLength;
  // The checksum covers the payload only, not the header.
  if (std::uint32_t(::crc32(0L, payload, kPayloadLength)) != r.u32(60)) {
    return fail(error, QStringLiteral("Terrain tile payload CRC32 check failed"));
  }
  MapTerrainTile tile;
  tile.elevations.resize(MapTerrainTile::kSampleCount);
  float* out = tile.elevations.data();
  double minimum = std::numeric_limits<double>::infinity();
  double maximum = -std::numeric_limits<double>::infinity();
  bool anyData = false;
  for (int i = 0; i < MapTerrainTile::kSampleCount; ++i) {
    const std::uint16_t sample = std::uint16_t(payload[2 * i] | (payload[2 * i + 1] << 8));
    if (sample == kNoData) {
      // Missing samples become NaN and stay out of the minimum and maximum, so users of elevations
      // must expect NaN.
      out[i] = std::numeric_limits<float>::quiet_NaN();
      continue;
    }
    // With scale 0.5 and offset -20, a sample of 100 becomes 30.
    const float elevation = float(sample) * scale + offset;
    out[i] = elevation;
    minimum = std::min(minimum, double(elevation));
    maximum = std::max(maximum, double(elevation));
    anyData = true;
  }
  // Without this check, a tile with no data would carry infinite minimum and maximum elevations.
  if (!anyData) {
    return fail(error, QStringLiteral("Terrain tile payload contains only no-data samples"));
  }
  tile.address = address;
  tile.dataset = dataset;
  tile.nominalResolutionM = double(resolution);
  // The code was limited to 0 to 4 above, the same range as the ids in the dataset catalog.
  tile.verticalDatum = MapTerrainVerticalDatum(datum);
  tile.minimumElevationM = minimum;
  tile.maximumElevationM = maximum;
  return tile;
}

}  // namespace velto::map
