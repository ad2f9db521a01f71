#pragma once

// SHA-256 (one shot and incremental) and the store's only source of randomness.

#include <velto/store/storage_error.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velto::model {
class Sha256Stream;
}

namespace velto::zofta::crypto {

// The digest of `length` bytes at `data`.
Digest sha256(const void* data, std::uint64_t length);

// The digests of `count` separate pieces, `data[i]` of `lengths[i]` bytes, into `digests`: the
// objects of one read checked together (several at once where the processor allows).
void sha256Each(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                Digest* digests);

// The same over the buffers of `items` (`bytesOf(item)`: anything with data() and size() of
// bytes), into `digests`, resized to one digest an item.
template <class Items, class BytesOf>
void sha256OfEach(const Items& items, BytesOf bytesOf, std::vector<Digest>& digests) {
  std::vector<const std::uint8_t*> starts;
  std::vector<std::size_t> lengths;
  starts.reserve(items.size());
  lengths.reserve(items.size());
  for (const auto& item : items) {
    const auto& bytes = bytesOf(item);
    starts.push_back(bytes.data());
    lengths.push_back(bytes.size());
  }
  digests.resize(starts.size());
  sha256Each(starts.data(), lengths.data(), starts.size(), digests.data());
}

// Incremental SHA-256 for data read piece by piece. After `finish` the object accepts no more
// calls: further use is a programming error and throws `std::logic_error`.
class Sha256 {
public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const void* data, std::uint64_t length);
  Digest finish();

private:
  std::unique_ptr<model::Sha256Stream> stream_;
  bool finished_ = false;
};

// Fills `length` bytes from the system's cryptographic generator. False when the generator
// failed; bytes of earlier chunks may then be filled. Never throws.
bool secureRandomBytes(void* buffer, std::uint64_t length) noexcept;

}  // namespace velto::zofta::crypto
