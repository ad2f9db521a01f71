// Feeds arbitrary bytes to the record tree node decoder. Nothing may crash; a decoded node
// encodes to the same bytes (a branch's prefix zeroed below its depth) and decodes back.

#include "native_store.h"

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
  using namespace velto::zofta;
  using Store = detail::NativeStore;
  const Bytes bytes(data, data + size);
  Store::TreeNode node;
  try {
    node = Store::decodeNode(bytes);
  } catch (const StorageError& error) {
    check(error.kind() == StorageErrorKind::Corruption);
    return 0;
  }
  const Bytes encoded = Store::encodeNode(node);
  check(encoded.size() == bytes.size());
  const Store::TreeNode again = Store::decodeNode(encoded);
  check(Store::encodeNode(again) == encoded);
  if (node.leaf) {
    check(encoded == bytes && again == node);
  } else {
    check(again.children == node.children && again.depth == node.depth);
  }
  return 0;
}
