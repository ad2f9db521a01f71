/*
 * Runs SHA-256's compression function on the engine that suits the processor and, with the SHA
 * extensions, hashes a batch with two messages interleaved. `sha256Blocks` picks between the
 * extension code, the plain code built with rotate instructions and the plain code as it is. All
 * three take and leave the state as the same eight words a to h, so they are interchangeable
 * between calls. The batch code keeps each message's state in the extensions' own order and
 * converts it back when a digest is due or a lane is left to finish alone. Builds for other
 * targets use the plain code throughout.
 */
#include "sha256_blocks.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
// Guards the code that needs x86 intrinsics, per-function targets and the compiler's processor
// checks; without it the plain definitions at the end stand in for the same functions.
#define VELTO_SHA256_BLOCKS 1
#endif

namespace velto::model::detail {

// `fourRounds` reads these with an aligned load of four words, which faults on an address that is
// not a multiple of 16.
alignas(32) const std::uint32_t roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
const std::uint32_t initialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

void putDigest(const std::uint32_t state[8], std::uint8_t* out) {
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Shifting makes the result independent of the host's byte order: 0x6a09e667 is written as
      // 6a, 09, e6, 67.
      out[4 * i + j] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * j));
    }
  }
}

namespace {

// `n` must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
constexpr std::uint32_t rotateRight(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// One round: `d` and `h` take the new e and a; the caller renames the eight words instead of
// moving them.
inline void portableRound(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t& d,
                          std::uint32_t e, std::uint32_t f, std::uint32_t g, std::uint32_t& h,
                          std::uint32_t constantAndWord) {
  // The term with `g` takes the bit of f where e has a 1 and the bit of g where e has a 0, without
  // needing a complement of e.
  const std::uint32_t t1 = h + (rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25)) +
                           (g ^ (e & (f ^ g))) + constantAndWord;
  // The last term is the majority of a, b and c: a bit is set when at least two of the three have
  // it.
  const std::uint32_t t2 =
      (rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22)) + (((a | b) & c) | (a & b));
  d += t1;
  h = t1 + t2;
}

}  // namespace

std::size_t sha256Padding(const std::uint8_t* tail, std::size_t tailBytes, std::uint64_t totalBytes,
                          std::uint8_t out[128]) {
  std::memset(out, 0, 128);
  // With no tail bytes `tail` may be null, which memcpy does not accept even for a length of zero.
  if (tailBytes > 0) {
    std::memcpy(out, tail, tailBytes);
  }
  out[tailBytes] = 0x80;
  // The 0x80 byte and the 8 length bytes must fit after the tail: 55 + 1 + 8 = 64 fills one block
  // exactly, while 56 tail bytes need a second one.
  const std::size_t blocks = tailBytes < 56 ? 1 : 2;
  const std::uint64_t bits = totalBytes * 8;
  for (std::size_t i = 0; i < 8; ++i) {
    // Runs backwards from the last byte of the last block, lowest byte first. A 3-byte message has
    // 24 bits, so out[63] becomes 0x18 and the seven bytes before it stay zero.
    out[64 * blocks - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return blocks;
}

namespace {

// The compression function in plain code, inlined into each of its compiled forms.
[[gnu::always_inline]] inline void plainBlocks(std::uint32_t state[8], const std::uint8_t* data,
                                               std::size_t blocks) {
  for (std::size_t block = 0; block < blocks; ++block, data += 64) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      const std::uint8_t* word = data + 4 * i;
      w[i] =
          std::uint32_t{word[0]} << 24 | std::uint32_t{word[1]} << 16 | std::uint32_t{word[2]} << 8 | word[3];
    }
    // Each word depends on words 2, 7, 15 and 16 places back, so the schedule can only be filled
    // in ascending order.
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = rotateRight(w[i - 15], 7) ^ rotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = rotateRight(w[i - 2], 17) ^ rotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    // Each call passes the eight names shifted by one place. After eight rounds every name is back
    // at its own role, so the loop can repeat without moving a value.
    for (int i = 0; i < 64; i += 8) {
      portableRound(a, b, c, d, e, f, g, h, roundConstants[i] + w[i]);
      portableRound(h, a, b, c, d, e, f, g, roundConstants[i + 1] + w[i + 1]);
      portableRound(g, h, a, b, c, d, e, f, roundConstants[i + 2] + w[i + 2]);
      portableRound(f, g, h, a, b, c, d, e, roundConstants[i + 3] + w[i + 3]);
      portableRound(e, f, g, h, a, b, c, d, roundConstants[i + 4] + w[i + 4]);
      portableRound(d, e, f, g, h, a, b, c, roundConstants[i + 5] + w[i + 5]);
      portableRound(c, d, e, f, g, h, a, b, roundConstants[i + 6] + w[i + 6]);
      portableRound(b, c, d, e, f, g, h, a, roundConstants[i + 7] + w[i + 7]);
    }
    // The state from before the block is added to the result, so `state` must stay unchanged
    // during the rounds.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

}  // namespace

void sha256BlocksPortable(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks) {
  plainBlocks(state, data, blocks);
}

#ifdef VELTO_SHA256_BLOCKS
namespace {

// The same plain code with the rotations as single instructions (BMI2): about a tenth faster.
__attribute__((target("bmi2"))) void rotateInstructionBlocks(std::uint32_t state[8], const std::uint8_t* data,
                                                             std::size_t blocks) {
  plainBlocks(state, data, blocks);
}

bool processorHasShaExtensions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // A return of 0 means that the processor does not offer this leaf, and the registers then hold
  // nothing to test.
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) {
    return false;
  }
  const bool ssse3 = (c & (1u << 9)) != 0;
  const bool sse41 = (c & (1u << 19)) != 0;
  // `__cpuid_count` does not check the highest supported leaf itself, so leaf 7 must be known to
  // exist before it is read.
  if (__get_cpuid_max(0, nullptr) < 7) {
    return false;
  }
  __cpuid_count(7, 0, a, b, c, d);
  const bool sha = (b & (1u << 29)) != 0;
  // All three are required: the extension code also shuffles bytes with SSSE3 and blends words
  // with SSE4.1.
  return ssse3 && sse41 && sha;
}

// Four rounds on the message words `words` (already scheduled).
__attribute__((target("sha,ssse3,sse4.1"))) inline void fourRounds(__m128i& abef, __m128i& cdgh,
                                                                   __m128i words, int group) {
  __m128i input =
      _mm_add_epi32(words, _mm_load_si128(reinterpret_cast<const __m128i*>(roundConstants + 4 * group)));
  // The instruction does two rounds and returns the new (a, b, e, f); the old one becomes the new
  // (c, d, g, h). The variables therefore swap roles here, and the second call below swaps them
  // back.
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, input);
  // The round instruction reads just the two low words of its input, so the upper two are moved
  // down for rounds three and four.
  input = _mm_shuffle_epi32(input, 0x0E);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, input);
}

#define VELTO_SHA_NI __attribute__((target("sha,ssse3,sse4.1")))

// The instructions keep the state as (a, b, e, f) and (c, d, g, h), highest word first.
struct ShaState {
  __m128i abef;
  __m128i cdgh;
};

VELTO_SHA_NI inline ShaState toShaOrder(const std::uint32_t state[8]) {
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  // 0x1B reverses the four words, which puts e highest and h lowest. The 0xB1 shuffle below swaps
  // neighbours, so that one byte shift and one blend can gather both halves.
  const __m128i hgfe = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  const __m128i badc = _mm_shuffle_epi32(dcba, 0xB1);
  return {_mm_alignr_epi8(badc, hgfe, 8), _mm_blend_epi16(hgfe, badc, 0xF0)};
}

VELTO_SHA_NI inline void fromShaOrder(const ShaState& s, std::uint32_t state[8]) {
  // Undoes `toShaOrder`: the blend yields a to d and the shift e to h, each with its first word
  // lowest, as the plain state lies in memory.
  const __m128i feba = _mm_shuffle_epi32(s.abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(s.cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], four at a time, in place of the oldest four.
VELTO_SHA_NI inline __m128i scheduleFour(__m128i w[4], int group) {
  // `w` is a ring of sixteen words. For group 4 (words 16 to 19) w[0] holds words 0 to 3, and this
  // step adds s0 of words 1 to 4 to them.
  __m128i next = _mm_sha256msg1_epu32(w[group % 4], w[(group + 1) % 4]);
  // Words t-7 straddle two vectors: for group 4 they are 9 to 12, the last three of w[2] and the
  // first of w[3].
  next = _mm_add_epi32(next, _mm_alignr_epi8(w[(group + 3) % 4], w[(group + 2) % 4], 4));
  // Words t-2 of the upper two results are the lower two results, which this instruction works out
  // on the way; so it has to come last.
  next = _mm_sha256msg2_epu32(next, w[(group + 3) % 4]);
  w[group % 4] = next;
  return next;
}

VELTO_SHA_NI inline __m128i bigEndianWords(const std::uint8_t* at) {
  // The mask reverses the bytes within each 32-bit word and leaves the order of the words alone,
  // so the first message word ends up lowest, as the schedule expects.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), byteSwap);
}

VELTO_SHA_NI void shaExtensionBlocks(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks) {
  // The state is reordered once per call, not once per block, so long runs pay for the conversion
  // a single time.
  ShaState s = toShaOrder(state);
  for (std::size_t block = 0; block < blocks; ++block, data += 64) {
    const ShaState before = s;
    __m128i w[4];
    for (int i = 0; i < 4; ++i) {
      w[i] = bigEndianWords(data + 16 * i);
      fourRounds(s.abef, s.cdgh, w[i], i);
    }
    // Groups 0 to 3 used the message words as loaded; from here each group must be scheduled
    // before its rounds, since it replaces the oldest entry of `w`.
    for (int group = 4; group < 16; ++group) {
      fourRounds(s.abef, s.cdgh, scheduleFour(w, group), group);
    }
    s.abef = _mm_add_epi32(s.abef, before.abef);
    s.cdgh = _mm_add_epi32(s.cdgh, before.cdgh);
  }
  fromShaOrder(s, state);
}

// One message among those hashed side by side: its whole blocks, then its padded last one or two.
struct InterleavedLane {
  ShaState state;
  // Points into the caller's memory, which must stay valid until the lane has finished; just the
  // padded end is copied, into `last`.
  const std::uint8_t* data = nullptr;
  std::size_t whole = 0;
  std::size_t padded = 0;
  // Counts across both parts: values below `whole` index `data`, the ones from there on index
  // `last`.
  std::size_t block = 0;
  std::size_t message = 0;
  alignas(16) std::uint8_t last[128];

  VELTO_SHA_NI void start(const std::uint8_t* bytes, std::size_t length, std::size_t index) {
    state = toShaOrder(initialState);
    data = bytes;
    whole = length / 64;
    // A message of 130 bytes has two whole blocks and one padded block that starts with its last 2
    // bytes.
    padded = sha256Padding(bytes + 64 * whole, length % 64, length, last);
    block = 0;
    message = index;
  }
  const std::uint8_t* nextBlock() {
    const std::uint8_t* at = block < whole ? data + 64 * block : last + 64 * (block - whole);
    ++block;
    return at;
  }
  // `padded` is at least 1, so a lane that has just started is not finished, even with an empty
  // message.
  bool finished() const { return block == whole + padded; }
  VELTO_SHA_NI void writeDigest(std::uint8_t* digests) const {
    std::uint32_t words[8];
    fromShaOrder(state, words);
    // The message's index picks the slot, so digests land in input order whatever order the lanes
    // finish in.
    putDigest(words, digests + 32 * message);
  }
};

// One block of each lane's message, their rounds interleaved: each round instruction waits on
// the one before it of its own message, so the other messages fill the time one alone leaves idle.
template <int lanes>
VELTO_SHA_NI inline void interleavedBlocks(InterleavedLane* lane) {
  __m128i abef[lanes];
  __m128i cdgh[lanes];
  __m128i w[lanes][4];
  const std::uint8_t* block[lanes];
#pragma GCC unroll 4
  for (int n = 0; n < lanes; ++n) {
    // `nextBlock` also advances the lane, so it must be called exactly once per lane here.
    block[n] = lane[n].nextBlock();
    abef[n] = lane[n].state.abef;
    cdgh[n] = lane[n].state.cdgh;
  }
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
#pragma GCC unroll 4
    for (int n = 0; n < lanes; ++n) {
      w[n][i] = bigEndianWords(block[n] + 16 * i);
      fourRounds(abef[n], cdgh[n], w[n][i], i);
    }
  }
#pragma GCC unroll 12
  for (int group = 4; group < 16; ++group) {
#pragma GCC unroll 4
    for (int n = 0; n < lanes; ++n) {
      fourRounds(abef[n], cdgh[n], scheduleFour(w[n], group), group);
    }
  }
#pragma GCC unroll 4
  for (int n = 0; n < lanes; ++n) {
    // The lane still holds the state from before the block, because the rounds worked on the local
    // copies.
    lane[n].state.abef = _mm_add_epi32(abef[n], lane[n].state.abef);
    lane[n].state.cdgh = _mm_add_epi32(cdgh[n], lane[n].state.cdgh);
  }
}

// The rest of one lane's message on its own.
VELTO_SHA_NI void finishAlone(InterleavedLane& lane, std::uint8_t* digests) {
  std::uint32_t words[8];
  fromShaOrder(lane.state, words);
  // Whole blocks may be left or already used up. With 5 whole and 2 padded blocks, a lane at block
  // 3 has 2 whole ones left and starts the padding at 0; a lane at block 6 has none left and
  // starts it at 1.
  const std::size_t wholeLeft = lane.block < lane.whole ? lane.whole - lane.block : 0;
  shaExtensionBlocks(words, lane.data + 64 * lane.block, wholeLeft);
  const std::size_t paddedFrom = lane.block + wholeLeft - lane.whole;
  shaExtensionBlocks(words, lane.last + 64 * paddedFrom, lane.padded - paddedFrom);
  lane.state = toShaOrder(words);
  lane.writeDigest(digests);
}

// Asks for the first lines of a message about to be hashed: the messages of a batch often lie
// apart (a pack's objects between others), where the processor does not foresee them.
inline void prefetchMessage(const std::uint8_t* data, std::size_t length) {
  constexpr std::size_t mostLines = 8;
  // Rounds up to cover a partial last line: 100 bytes give 2 lines. The cap stops at the first 512
  // bytes.
  const std::size_t lines = std::min(mostLines, (length + 63) / 64);
  for (std::size_t line = 0; line < lines; ++line) {
    __builtin_prefetch(data + 64 * line);
  }
}

template <int lanes>
VELTO_SHA_NI void sha256EachInterleaved(const std::uint8_t* const* data, const std::size_t* lengths,
                                        std::size_t count, std::uint8_t* digests) {
  constexpr std::size_t messagesAhead = 4;
  for (std::size_t i = 0; i < std::min(count, messagesAhead + lanes); ++i) {
    prefetchMessage(data[i], lengths[i]);
  }
  InterleavedLane lane[lanes];
  std::size_t next = 0;
  for (; next < count && next < static_cast<std::size_t>(lanes); ++next) {
    lane[next].start(data[next], lengths[next], next);
  }
  // Each lane takes the next message as soon as its own is done, so all stay busy however the
  // lengths differ; once no message is left for one, the others finish alone.
  bool full = next == static_cast<std::size_t>(lanes);
  int busy = static_cast<int>(next);
  // `interleavedBlocks` takes a block from every lane, so it may run just while each lane has an
  // unfinished message. With fewer messages than lanes this loop is skipped.
  while (full) {
    interleavedBlocks<lanes>(lane);
    for (int n = 0; n < busy; ++n) {
      if (!lane[n].finished()) {
        continue;
      }
      lane[n].writeDigest(digests);
      if (next < count) {
        if (next + messagesAhead + lanes < count) {
          prefetchMessage(data[next + messagesAhead + lanes], lengths[next + messagesAhead + lanes]);
        }
        lane[n].start(data[next], lengths[next], next);
        ++next;
      } else {
        full = false;
        // The lanes after it move down one: the busy ones stay first.
        for (int m = n; m + 1 < busy; ++m) {
          lane[m] = lane[m + 1];
        }
        --busy;
        // The lane moved into this place may have finished on the same block, so it must be looked
        // at too. Two last messages of equal length end together: both digests are written here
        // and `busy` drops to 0.
        --n;
      }
    }
  }
  for (int n = 0; n < busy; ++n) {
    finishAlone(lane[n], digests);
  }
}

}  // namespace

VELTO_SHA_NI void sha256EachInPairs(const std::uint8_t* const* data, const std::size_t* lengths,
                                    std::size_t count, std::uint8_t* digests) {
  // Two: the states and schedules of three no longer fit the sixteen vector registers.
  sha256EachInterleaved<2>(data, lengths, count, digests);
}

bool sha256ExtensionsAvailable() {
  // Initialized on the first call and then reused, since the processor query is slow beside
  // hashing a short message.
  static const bool available = processorHasShaExtensions();
  return available;
}

void sha256Blocks(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks) {
  static const bool rotateInstructions = __builtin_cpu_supports("bmi2");
  if (sha256ExtensionsAvailable()) {
    shaExtensionBlocks(state, data, blocks);
  } else if (rotateInstructions) {
    rotateInstructionBlocks(state, data, blocks);
  } else {
    sha256BlocksPortable(state, data, blocks);
  }
}

#else

bool sha256ExtensionsAvailable() {
  return false;
}

void sha256Blocks(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks) {
  sha256BlocksPortable(state, data, blocks);
}

void sha256EachInPairs(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                       std::uint8_t* digests) {
  // Keeps the contract of the paired version with one message at a time, so the digests come out
  // the same although `sha256ExtensionsAvailable` is false in this build.
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t state[8];
    std::memcpy(state, initialState, sizeof state);
    std::uint8_t last[128];
    const std::size_t whole = lengths[i] / 64;
    sha256BlocksPortable(state, data[i], whole);
    sha256BlocksPortable(state, last, sha256Padding(data[i] + 64 * whole, lengths[i] % 64, lengths[i], last));
    putDigest(state, digests + 32 * i);
  }
}

#endif

}  // namespace velto::model::detail
