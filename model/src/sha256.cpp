#include <velto/model/sha256.h>

#include "sha256_blocks.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>
#include <utility>

namespace velto::model {
namespace {

constexpr std::array<std::uint32_t, 8> initialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

QByteArray digestOf(const std::array<std::uint32_t, 8>& state) {
  QByteArray digest(32, Qt::Uninitialized);
  for (std::size_t i = 0; i < state.size(); ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      digest[qsizetype(4 * i + j)] = static_cast<char>(static_cast<std::uint8_t>(state[i] >> (24 - 8 * j)));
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

QByteArray sha256(QByteArrayView data) {
  if (!detail::sha256BlocksAvailable()) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
  }
  QByteArray digest(32, Qt::Uninitialized);
  sha256Into(data, reinterpret_cast<std::uint8_t*>(digest.data()));
  return digest;
}

void sha256Into(QByteArrayView data, std::uint8_t* out) {
  if (!detail::sha256BlocksAvailable()) {
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    std::memcpy(out, digest.constData(), 32);
    return;
  }
  std::array<std::uint32_t, 8> state = initialState;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const auto length = static_cast<std::uint64_t>(data.size());
  const std::uint64_t whole = length / 64;
  detail::sha256Blocks(state.data(), bytes, static_cast<std::size_t>(whole));
  finishBlocks(state, bytes + whole * 64, static_cast<std::size_t>(length % 64), length);
  for (std::size_t i = 0; i < state.size(); ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      out[4 * i + j] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * j));
    }
  }
}

namespace {

void writeDigest(const std::array<std::uint32_t, 8>& state, std::uint8_t* out) {
  for (std::size_t i = 0; i < state.size(); ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      out[4 * i + j] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * j));
    }
  }
}

// A message as its blocks: the whole ones in place, then the padded last one or two.
struct MessageBlocks {
  explicit MessageBlocks(QByteArrayView data)
      : bytes(reinterpret_cast<const std::uint8_t*>(data.data())),
        whole(static_cast<std::size_t>(data.size()) / 64) {
    const std::size_t tailBytes = static_cast<std::size_t>(data.size()) % 64;
    if (tailBytes > 0) {
      std::memcpy(tail.data(), bytes + 64 * whole, tailBytes);
    }
    tail[tailBytes] = 0x80;
    tailBlocks = tailBytes < 56 ? 1 : 2;
    const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
    for (std::size_t i = 0; i < 8; ++i) {
      tail[64 * tailBlocks - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
  }
  std::size_t count() const { return whole + tailBlocks; }
  // Block `index` and how many blocks follow it contiguously (itself included).
  const std::uint8_t* at(std::size_t index, std::size_t& run) const {
    if (index < whole) {
      run = whole - index;
      return bytes + 64 * index;
    }
    run = count() - index;
    return tail.data() + 64 * (index - whole);
  }

  const std::uint8_t* bytes;
  std::size_t whole;
  std::array<std::uint8_t, 128> tail{};
  std::size_t tailBlocks = 1;
};

}  // namespace

void sha256IntoTwo(QByteArrayView first, std::uint8_t* firstOut, QByteArrayView second,
                   std::uint8_t* secondOut) {
  if (!detail::sha256BlocksAvailable()) {
    sha256Into(first, firstOut);
    sha256Into(second, secondOut);
    return;
  }
  const MessageBlocks a(first);
  const MessageBlocks b(second);
  std::array<std::uint32_t, 8> stateA = initialState;
  std::array<std::uint32_t, 8> stateB = initialState;
  std::size_t done = 0;
  const std::size_t common = std::min(a.count(), b.count());
  while (done < common) {
    std::size_t runA = 0;
    std::size_t runB = 0;
    const std::uint8_t* blockA = a.at(done, runA);
    const std::uint8_t* blockB = b.at(done, runB);
    const std::size_t run = std::min({runA, runB, common - done});
    detail::sha256BlocksTwice(stateA.data(), blockA, stateB.data(), blockB, run);
    done += run;
  }
  for (const auto& [message, state] : {std::pair{&a, &stateA}, std::pair{&b, &stateB}}) {
    for (std::size_t index = done; index < message->count();) {
      std::size_t run = 0;
      const std::uint8_t* block = message->at(index, run);
      detail::sha256Blocks(state->data(), block, run);
      index += run;
    }
  }
  writeDigest(stateA, firstOut);
  writeDigest(stateB, secondOut);
}

Sha256Stream::Sha256Stream() : state_(initialState) {
  if (!detail::sha256BlocksAvailable()) {
    library_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
  }
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::addData(QByteArrayView data) {
  if (library_) {
    library_->addData(data);
    return;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  auto length = static_cast<std::uint64_t>(data.size());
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

std::unique_ptr<Sha256Stream> Sha256Stream::clone() const {
  if (library_) {
    return nullptr;
  }
  auto copy = std::make_unique<Sha256Stream>();
  copy->state_ = state_;
  copy->pending_ = pending_;
  copy->total_ = total_;
  return copy;
}

QByteArray Sha256Stream::result() const {
  if (library_) {
    return library_->result();
  }
  std::array<std::uint32_t, 8> state = state_;
  finishBlocks(state, pending_.data(), static_cast<std::size_t>(total_ % 64), total_);
  return digestOf(state);
}

}  // namespace velto::model
