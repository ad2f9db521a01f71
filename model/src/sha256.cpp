/*
 * Computes SHA-256 digests of one buffer, of a batch of separate messages, or of data that arrives
 * in pieces. Whole 64-byte blocks are compressed first and the remainder is padded in a scratch
 * buffer. The batch call picks an engine by processor features and message count, and falls back
 * to one message at a time. Between calls the stream holds the chaining state, the byte total and
 * an unfinished block.
 */
#include <velto/model/sha256.h>

#include "sha256_blocks.h"

#include <cstring>

namespace velto::model {
namespace {

std::array<std::uint32_t, 8> startState() {
  std::array<std::uint32_t, 8> state;
  std::memcpy(state.data(), detail::initialState, sizeof detail::initialState);
  return state;
}

QByteArray digestOf(const std::array<std::uint32_t, 8>& state) {
  QByteArray digest(32, Qt::Uninitialized);
  detail::putDigest(state.data(), reinterpret_cast<std::uint8_t*>(digest.data()));
  return digest;
}

// The padding of the last block or two: 0x80, zeros, the bit length big-endian.
void finishBlocks(std::array<std::uint32_t, 8>& state, const std::uint8_t* tail, std::size_t tailBytes,
                  std::uint64_t totalBytes) {
  std::uint8_t last[128];
  // The padding is written to `last` while the arguments are evaluated, so it is complete before
  // the compression reads it.
  detail::sha256Blocks(state.data(), last, detail::sha256Padding(tail, tailBytes, totalBytes, last));
}

}  // namespace

QByteArray sha256(QByteArrayView data) {
  QByteArray digest(32, Qt::Uninitialized);
  sha256Into(data, reinterpret_cast<std::uint8_t*>(digest.data()));
  return digest;
}

void sha256Into(QByteArrayView data, std::uint8_t* out) {
  std::array<std::uint32_t, 8> state = startState();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const auto length = static_cast<std::uint64_t>(data.size());
  // A length of 130 gives two whole blocks, hashed in place, and leaves 2 bytes for the padding
  // step.
  const std::uint64_t whole = length / 64;
  detail::sha256Blocks(state.data(), bytes, static_cast<std::size_t>(whole));
  finishBlocks(state, bytes + whole * 64, static_cast<std::size_t>(length % 64), length);
  detail::putDigest(state.data(), out);
}

void sha256Each(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                std::uint8_t* digests) {
  // The extensions hash two messages side by side faster than the vector registers hash many;
  // a few messages would leave most lanes idle.
  constexpr std::size_t fewestForLanes = 4;
  constexpr std::size_t fewestForWideLanes = 8;
  if (detail::sha256ExtensionsAvailable()) {
    detail::sha256EachInPairs(data, lengths, count, digests);
    return;
  }
  if (count >= fewestForLanes) {
    // Five messages go to the eight lanes even where sixteen exist; fewer than four, or no vector
    // support, leaves them to the loop at the end.
    if (count >= fewestForWideLanes && detail::sha256SixteenLanesAvailable()) {
      detail::sha256SixteenLanes(data, lengths, count, digests);
      return;
    }
    if (detail::sha256EightLanesAvailable()) {
      detail::sha256EightLanes(data, lengths, count, digests);
      return;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    sha256Into(QByteArrayView(data[i], static_cast<qsizetype>(lengths[i])), digests + 32 * i);
  }
}

Sha256Stream::Sha256Stream() : state_(startState()) {}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::addData(QByteArrayView data) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  auto length = static_cast<std::uint64_t>(data.size());
  // The fill of `pending_` is derived, not stored: after 100 bytes, 100 % 64 = 36 are held. It
  // must be read before `total_` grows.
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
  // An earlier partial block has been used up by now, so the rest starts at the front of the
  // buffer.
  if (length % 64 > 0) {
    std::memcpy(pending_.data(), bytes + whole * 64, static_cast<std::size_t>(length % 64));
  }
}

std::unique_ptr<Sha256Stream> Sha256Stream::clone() const {
  auto copy = std::make_unique<Sha256Stream>();
  copy->state_ = state_;
  copy->pending_ = pending_;
  // `total_` has to travel with `pending_`, since it tells how many of those bytes count.
  copy->total_ = total_;
  return copy;
}

QByteArray Sha256Stream::result() const {
  // The padding goes into a copy, so the stream can take more data after a result.
  std::array<std::uint32_t, 8> state = state_;
  finishBlocks(state, pending_.data(), static_cast<std::size_t>(total_ % 64), total_);
  return digestOf(state);
}

}  // namespace velto::model
