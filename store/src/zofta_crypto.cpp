#include <velto/model/sha256.h>
#include <velto/store/zofta_crypto.h>

#include "sha256_blocks.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velto::zofta::crypto {
namespace {

// Pieces handed to the hash at a time; a view's length is a signed size.
constexpr std::uint64_t hashPieceBytes = std::uint64_t{1} << 30;
constexpr std::uint64_t randomChunkBytes = std::uint64_t{256} << 20;

Digest toDigest(const QByteArray& result) {
  Digest digest{};
  std::memcpy(digest.data(), result.constData(), digest.size());
  return digest;
}

void feed(model::Sha256Stream& stream, const void* data, std::uint64_t length) {
  const char* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const std::uint64_t piece = std::min(length, hashPieceBytes);
    stream.addData(QByteArrayView(bytes, static_cast<qsizetype>(piece)));
    bytes += piece;
    length -= piece;
  }
}

constexpr std::array<std::uint32_t, 8> initialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

Digest digestOf(const std::array<std::uint32_t, 8>& state) {
  Digest digest{};
  for (std::size_t i = 0; i < state.size(); ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      digest[4 * i + j] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * j));
    }
  }
  return digest;
}

// The padding of the last block or two: 0x80, zeros, the bit length big-endian.
void finishBlocks(std::array<std::uint32_t, 8>& state, const std::uint8_t* tail, std::size_t tailBytes,
                  std::uint64_t totalBytes) {
  std::array<std::uint8_t, 128> last{};
  if (tailBytes > 0) {
    std::memcpy(last.data(), tail, tailBytes);
  }
  last[tailBytes] = 0x80;
  const std::size_t blocks = tailBytes < 56 ? 1 : 2;
  const std::uint64_t bits = totalBytes * 8;
  for (std::size_t i = 0; i < 8; ++i) {
    last[64 * blocks - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  detail::sha256Blocks(state.data(), last.data(), blocks);
}

}  // namespace

Digest sha256(const void* data, std::uint64_t length) {
  if (detail::sha256BlocksAvailable()) {
    std::array<std::uint32_t, 8> state = initialState;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::uint64_t whole = length / 64;
    detail::sha256Blocks(state.data(), bytes, static_cast<std::size_t>(whole));
    finishBlocks(state, bytes + whole * 64, static_cast<std::size_t>(length % 64), length);
    return digestOf(state);
  }
  if (length <= hashPieceBytes) {
    return toDigest(
        model::sha256(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(length))));
  }
  model::Sha256Stream stream;
  feed(stream, data, length);
  return toDigest(stream.result());
}

Sha256::Sha256() : state_(initialState) {
  if (!detail::sha256BlocksAvailable()) {
    stream_ = std::make_unique<model::Sha256Stream>();
  }
}

Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::uint64_t length) {
  if (finished_) {
    throw std::logic_error("SHA-256 updated after finish");
  }
  if (stream_) {
    feed(*stream_, data, length);
    return;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t held = static_cast<std::size_t>(total_ % 64);
  total_ += length;
  if (held > 0) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(64 - held, length));
    std::memcpy(pending_.data() + held, bytes, take);
    bytes += take;
    length -= take;
    held += take;
    if (held < 64) {
      return;
    }
    detail::sha256Blocks(state_.data(), pending_.data(), 1);
  }
  const std::uint64_t whole = length / 64;
  detail::sha256Blocks(state_.data(), bytes, static_cast<std::size_t>(whole));
  if (length % 64 > 0) {
    std::memcpy(pending_.data(), bytes + whole * 64, static_cast<std::size_t>(length % 64));
  }
}

Digest Sha256::finish() {
  if (finished_) {
    throw std::logic_error("SHA-256 finished twice");
  }
  finished_ = true;
  if (stream_) {
    return toDigest(stream_->result());
  }
  finishBlocks(state_, pending_.data(), static_cast<std::size_t>(total_ % 64), total_);
  return digestOf(state_);
}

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
