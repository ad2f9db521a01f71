#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace velto::model {

// The 32-byte SHA-256 digest of the bytes. Drafts, packs, records and edit frames are hashed
// whole on every read, so this runs on the processor's SHA instructions where it has them.
QByteArray sha256(QByteArrayView data);
// The same digest written to `out` (32 bytes) without making an array: for callers that hash
// many small objects, such as the store's tree nodes.
void sha256Into(QByteArrayView data, std::uint8_t* out);
// The digests of `count` separate messages, `data[i]` of `lengths[i]` bytes, written 32 bytes
// each to `digests`: a pack's objects checked after one read. Two messages are hashed side by
// side on the SHA instructions; without them, eight in vector registers where the processor has
// AVX2.
void sha256Each(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                std::uint8_t* digests);

// The same hash fed piece by piece, for data that does not sit in one buffer (a region of a
// file read in chunks). `result` may be called once, after the last `addData`.
class Sha256Stream {
public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void addData(QByteArrayView data);
  QByteArray result() const;
  // The stream as it stands, to be continued apart from this one (a prefix hashed once for
  // several continuations).
  std::unique_ptr<Sha256Stream> clone() const;

private:
  // The state, the bytes of an incomplete block and the count of all bytes.
  std::array<std::uint32_t, 8> state_{};
  std::array<std::uint8_t, 64> pending_{};
  std::uint64_t total_ = 0;
};

}  // namespace velto::model
