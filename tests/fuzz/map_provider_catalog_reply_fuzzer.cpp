// Feeds arbitrary bytes to the provider catalogue reply reader. Nothing may crash; no entry may
// have an empty id, and a read list written back and read again is the same list.

#include <velto/map/map_provider_catalog.h>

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
  const auto entries = velto::map::decodeMapProviderCatalogReply(body);
  if (!entries) {
    return 0;
  }
  for (const velto::map::MapProviderEntry& entry : *entries) {
    check(!entry.id.isEmpty());
  }
  const auto again =
      velto::map::decodeMapProviderCatalogReply(velto::map::encodeMapProviderCatalog(*entries));
  check(again.has_value() && *again == *entries);
  return 0;
}
