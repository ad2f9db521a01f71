/*
 * Computes SHA-256 digests, in one call, in batches or as a stream, and fills buffers with random
 * bytes from the kernel. The hashing itself is done by the model library; the code here splits
 * long input into pieces whose length fits a signed size. The streaming object takes updates and
 * then one finish, after which both calls throw. Random bytes report failure through their return
 * value instead.
 */
#include <velto/model/sha256.h>
#include <velto/store/zofta_crypto.h>

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velto::zofta::crypto {
namespace {

// Pieces handed to the hash at a time; a view's length is a signed size.
constexpr std::uint64_t hashPieceBytes = std::uint64_t{1} << 30;
// Upper bound of one getrandom request; a longer buffer is filled over several rounds.
constexpr std::uint64_t randomChunkBytes = std::uint64_t{256} << 20;

// Copies exactly digest.size() bytes, so the result must hold at least that many.
Digest toDigest(const QByteArray& result) {
  Digest digest{};
  std::memcpy(digest.data(), result.constData(), digest.size());
  return digest;
}

// Splits the input: 2.5 GiB goes in as 1, 1 and 0.5 GiB. A length of zero adds nothing.
void feed(model::Sha256Stream& stream, const void* data, std::uint64_t length) {
  const char* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const std::uint64_t piece = std::min(length, hashPieceBytes);
    stream.addData(QByteArrayView(bytes, static_cast<qsizetype>(piece)));
    bytes += piece;
    length -= piece;
  }
}

}  // namespace

Digest sha256(const void* data, std::uint64_t length) {
  // Exactly 1 GiB still fits the single call; one byte more takes the stream.
  if (length <= hashPieceBytes) {
    Digest digest{};
    model::sha256Into(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(length)),
                      digest.data());
    return digest;
  }
  model::Sha256Stream stream;
  feed(stream, data, length);
  return toDigest(stream.result());
}

void sha256Each(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                Digest* digests) {
  static_assert(sizeof(Digest) == 32, "digests are written back to back");
  model::sha256Each(data, lengths, count, reinterpret_cast<std::uint8_t*>(digests));
}

Sha256::Sha256() : stream_(std::make_unique<model::Sha256Stream>()) {}

Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::uint64_t length) {
  if (finished_) {
    throw std::logic_error("SHA-256 updated after finish");
  }
  feed(*stream_, data, length);
}

Digest Sha256::finish() {
  if (finished_) {
    throw std::logic_error("SHA-256 finished twice");
  }
  // Set before the result is taken, so the object counts as finished even if taking it throws.
  finished_ = true;
  return toDigest(stream_->result());
}

// On false the buffer may be partly filled and must not be used. A length of zero succeeds without
// a system call.
bool secureRandomBytes(void* buffer, std::uint64_t length) noexcept {
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (length > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min(length, randomChunkBytes));
    // getrandom may return fewer bytes than asked (a signal, or more than 32 MiB at once).
    const ssize_t got = ::getrandom(out, chunk, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    out += got;
    length -= static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace velto::zofta::crypto
