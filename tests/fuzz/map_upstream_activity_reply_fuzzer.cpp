// Feeds arbitrary bytes to the upstream activity reply reader of the REST transport. Nothing may
// crash and the counts are never negative.

#include <velto/map/interface_server_map_rest.h>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const char* member : {"map_tiles", "terrain"}) {
    const auto activity = velto::map::decodeMapUpstreamActivityReply(body, QString::fromLatin1(member));
    if (activity) {
      check(activity->active >= 0 && activity->queued >= 0);
    }
  }
  return 0;
}
