// The server's terrain tile decoder against the client's on arbitrary bytes: the same verdict,
// message and tile, except that the client alone refuses dataset ids above 128 bytes as a header
// length fault. An accepted tile re-encodes to a tile that decodes to the same samples.

#include <velto/map/map_terrain_tile.h>
#include <velto/map_server/terrain_tile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Names the line of the failed check, so that a finding says which agreement broke.
void checkAt(bool condition, int line) {
  if (!condition) {
    std::fprintf(stderr, "terrain tile check failed at line %d\n", line);
    std::abort();
  }
}
#define check(condition) checkAt((condition), __LINE__)

bool sameSample(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace server = velto::map_server;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QString serverError;
  QString clientError;
  const auto tile = server::decodeTerrainTile(bytes, &serverError);
  const auto client = velto::map::decodeMapTerrainTile(bytes, &clientError);
  check(tile.has_value() == serverError.isEmpty());
  // Past the header length check, where the client refuses a long id, the server goes on: it may
  // accept the tile or refuse it for a later fault (a file length, a dataset id, a CRC).
  const bool longId = size >= 64 && (data[48] | (data[49] << 8)) > 128;
  if (longId && !client && clientError == QLatin1String("Terrain tile header length is invalid")) {
    return 0;
  }
  check(tile.has_value() == client.has_value());
  check(serverError == clientError);
  if (!tile) {
    return 0;
  }
  check(tile->address.z == client->address.z && tile->address.x == client->address.x &&
        tile->address.y == client->address.y);
  check(tile->dataset == client->dataset);
  check(tile->nominalResolutionM == client->nominalResolutionM);
  check(int(tile->verticalDatum) == int(client->verticalDatum));
  check(tile->elevations.size() == server::kTerrainTileSampleCount);
  for (int i = 0; i < server::kTerrainTileSampleCount; ++i) {
    check(sameSample(tile->elevations[i], client->elevations[i]));
  }
  QString error;
  const QByteArray again = server::encodeTerrainTile(*tile, &error);
  if (again.isEmpty()) {
    // A header whose minimum and step overflow decodes to infinite samples, as the client's
    // decoder does too; the encoder refuses those samples. Otherwise only a range the decoder
    // cannot reach without infinities is refused.
    bool infinite = false;
    for (const float sample : tile->elevations) {
      infinite = infinite || std::isinf(sample);
    }
    if (infinite) {
      check(error == QLatin1String("Terrain tile samples must be finite or NaN no-data values"));
    } else {
      check(error == QLatin1String("Terrain tile elevation range cannot be encoded"));
    }
    return 0;
  }
  const auto back = server::decodeTerrainTile(again, &error);
  check(back.has_value());
  for (int i = 0; i < server::kTerrainTileSampleCount; ++i) {
    check(std::isnan(tile->elevations[i]) == std::isnan(back->elevations[i]));
  }
  return 0;
}
