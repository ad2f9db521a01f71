// Many SHA-256 messages at once, one per 32-bit lane of the vector registers (eight on AVX2,
// sixteen on AVX-512): on processors without the SHA extensions this checks a pack's objects at
// several times the speed of one at a time.

#include "sha256_blocks.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Set when the compiler understands the x86 intrinsics and per-function targets used below;
// otherwise the definitions at the end report that no lanes are available.
#define VELTO_SHA256_LANES 1
#endif

namespace velto::model::detail {

#ifdef VELTO_SHA256_LANES
namespace {

// Enables AVX2 for single functions, so the rest of the program still runs on processors without
// it. Code marked this way may be entered only after `sha256EightLanesAvailable` has returned
// true.
#define VELTO_AVX2 __attribute__((target("avx2")))

// One 256-bit register holds eight 32-bit words, one per message; the 512-bit registers hold
// sixteen.
constexpr int laneCount = 8;
constexpr int wideLaneCount = 16;

template <int n>
VELTO_AVX2 inline __m256i rotateRight(__m256i x) {
  // AVX2 has no 32-bit rotate, so two shifts and an or stand in for it.
  return _mm256_or_si256(_mm256_srli_epi32(x, n), _mm256_slli_epi32(x, 32 - n));
}

VELTO_AVX2 inline __m256i xor3(__m256i x, __m256i y, __m256i z) {
  return _mm256_xor_si256(_mm256_xor_si256(x, y), z);
}

// One round in every lane; as in the plain code, `d` and `h` take the new e and a.
VELTO_AVX2 inline void laneRound(__m256i a, __m256i b, __m256i c, __m256i& d, __m256i e, __m256i f, __m256i g,
                                 __m256i& h, __m256i constantAndWord) {
  const __m256i sigma1 = xor3(rotateRight<6>(e), rotateRight<11>(e), rotateRight<25>(e));
  // Takes f where e has a 1 bit and g where it has a 0, in three operations.
  const __m256i choice = _mm256_xor_si256(g, _mm256_and_si256(e, _mm256_xor_si256(f, g)));
  const __m256i t1 = _mm256_add_epi32(_mm256_add_epi32(h, sigma1), _mm256_add_epi32(choice, constantAndWord));
  const __m256i sigma0 = xor3(rotateRight<2>(a), rotateRight<13>(a), rotateRight<22>(a));
  const __m256i majority =
      _mm256_or_si256(_mm256_and_si256(_mm256_or_si256(a, b), c), _mm256_and_si256(a, b));
  d = _mm256_add_epi32(d, t1);
  h = _mm256_add_epi32(t1, _mm256_add_epi32(sigma0, majority));
}

// Eight consecutive big-endian words at `offset` of each lane's block, one vector per word
// (an 8 by 8 transpose).
VELTO_AVX2 inline void loadWords(const std::uint8_t* const blocks[laneCount], int offset, __m256i* out) {
  __m256i rows[laneCount];
  for (int lane = 0; lane < laneCount; ++lane) {
    // Each row starts as eight words of a single message; the steps below turn rows into columns,
    // so that a vector ends up with the same word of all eight messages.
    rows[lane] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks[lane] + offset));
  }
  __m256i pairs[laneCount];
  for (int i = 0; i < laneCount; i += 2) {
    // The unpacks work within each 128-bit half. From rows 0 and 1, pairs[0] holds words 0 and 1
    // of both in its low half and words 4 and 5 of both in its high half.
    pairs[i] = _mm256_unpacklo_epi32(rows[i], rows[i + 1]);
    pairs[i + 1] = _mm256_unpackhi_epi32(rows[i], rows[i + 1]);
  }
  __m256i quads[laneCount];
  for (int i = 0; i < laneCount; i += 4) {
    // Joins four rows: quads[0] now holds word 0 of lanes 0 to 3 in its low half and word 4 of the
    // same lanes in its high half; quads[1] does so for words 1 and 5.
    quads[i] = _mm256_unpacklo_epi64(pairs[i], pairs[i + 2]);
    quads[i + 1] = _mm256_unpackhi_epi64(pairs[i], pairs[i + 2]);
    quads[i + 2] = _mm256_unpacklo_epi64(pairs[i + 1], pairs[i + 3]);
    quads[i + 3] = _mm256_unpackhi_epi64(pairs[i + 1], pairs[i + 3]);
  }
  // Reverses the bytes of each 32-bit word. The pattern appears twice because the byte shuffle
  // cannot cross between 128-bit halves.
  const __m256i byteSwap = _mm256_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14,
                                           15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
  for (int word = 0; word < 4; ++word) {
    // 0x20 joins the two low halves, giving this word for lanes 0 to 3 and then 4 to 7; 0x31 below
    // joins the high halves, which hold the word four places later.
    out[word] = _mm256_shuffle_epi8(_mm256_permute2x128_si256(quads[word], quads[word + 4], 0x20), byteSwap);
    out[word + 4] =
        _mm256_shuffle_epi8(_mm256_permute2x128_si256(quads[word], quads[word + 4], 0x31), byteSwap);
  }
}

// The round constant plus the scheduled word of round `t`.
VELTO_AVX2 inline __m256i roundInput(const __m256i w[16], int t) {
  // Only the last sixteen schedule words are kept, so word t lives at t % 16: round 17 reads w[1],
  // which must by then hold word 17 and not word 1.
  return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(roundConstants[t])), w[t % 16]);
}

// The compression function on one block of each lane.
// `words` holds the state word by word and lane by lane.
VELTO_AVX2 void compressLanes(std::uint32_t* words, const std::uint8_t* const* blocks) {
  __m256i state[8];
  for (int i = 0; i < 8; ++i) {
    // The aligned load needs `words` on a 32-byte boundary. Row i holds state word i of all eight
    // lanes, so each row is exactly one vector.
    state[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(words + laneCount * i));
  }
  __m256i w[16];
  loadWords(blocks, 0, w);
  // Byte 32 is where word 8 starts, so the two calls fill all sixteen words of the block.
  loadWords(blocks, 32, w + 8);
  __m256i a = state[0], b = state[1], c = state[2], d = state[3];
  __m256i e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; i += 8) {
    // The first sixteen rounds use the message words as loaded. After that, eight words are
    // scheduled ahead of the eight rounds that use them.
    if (i >= 16) {
      for (int t = i; t < i + 8; ++t) {
        const __m256i older = w[(t - 15) % 16];
        const __m256i newer = w[(t - 2) % 16];
        const __m256i s0 = xor3(rotateRight<7>(older), rotateRight<18>(older), _mm256_srli_epi32(older, 3));
        const __m256i s1 = xor3(rotateRight<17>(newer), rotateRight<19>(newer), _mm256_srli_epi32(newer, 10));
        // w[t % 16] still holds word t-16, which is both the last term of the sum and the entry to
        // replace. For t = 16 the inputs are w[0], w[1], w[9] and w[14], so the words must be
        // computed in ascending order.
        w[t % 16] = _mm256_add_epi32(_mm256_add_epi32(w[t % 16], s0), _mm256_add_epi32(w[(t - 7) % 16], s1));
      }
    }
    // The names shift by one place per call and are back in their roles after eight, so the loop
    // moves no vectors between them.
    laneRound(a, b, c, d, e, f, g, h, roundInput(w, i));
    laneRound(h, a, b, c, d, e, f, g, roundInput(w, i + 1));
    laneRound(g, h, a, b, c, d, e, f, roundInput(w, i + 2));
    laneRound(f, g, h, a, b, c, d, e, roundInput(w, i + 3));
    laneRound(e, f, g, h, a, b, c, d, roundInput(w, i + 4));
    laneRound(d, e, f, g, h, a, b, c, roundInput(w, i + 5));
    laneRound(c, d, e, f, g, h, a, b, roundInput(w, i + 6));
    laneRound(b, c, d, e, f, g, h, a, roundInput(w, i + 7));
  }
  // The array is in a to h order again because 64 rounds are a multiple of eight; it is added to
  // the state loaded at the start.
  const __m256i after[8] = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(words + laneCount * i),
                       _mm256_add_epi32(state[i], after[i]));
  }
}

#undef VELTO_AVX2

#define VELTO_AVX512 __attribute__((target("avx512f,avx512bw")))

// GCC 12's own AVX-512 header starts some intrinsics from an undefined vector and then warns
// about it where they inline.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

VELTO_AVX512 inline __m512i xor3(__m512i x, __m512i y, __m512i z) {
  // The constant is a truth table indexed by the three input bits: 0x96 has bits 1, 2, 4 and 7
  // set, the indexes with an odd number of ones, which is a three-way xor.
  return _mm512_ternarylogic_epi32(x, y, z, 0x96);
}

VELTO_AVX512 inline void wideRound(__m512i a, __m512i b, __m512i c, __m512i& d, __m512i e, __m512i f,
                                   __m512i g, __m512i& h, __m512i constantAndWord) {
  const __m512i sigma1 = xor3(_mm512_ror_epi32(e, 6), _mm512_ror_epi32(e, 11), _mm512_ror_epi32(e, 25));
  // With e as the highest index bit, 0xca yields g for indexes 0 to 3 and f for 4 to 7. The order
  // of the arguments matters, since the table is not symmetric.
  const __m512i choice = _mm512_ternarylogic_epi32(e, f, g, 0xca);
  const __m512i t1 = _mm512_add_epi32(_mm512_add_epi32(h, sigma1), _mm512_add_epi32(choice, constantAndWord));
  const __m512i sigma0 = xor3(_mm512_ror_epi32(a, 2), _mm512_ror_epi32(a, 13), _mm512_ror_epi32(a, 22));
  // 0xe8 has bits 3, 5, 6 and 7 set, the indexes with at least two ones: the majority in one
  // instruction.
  const __m512i majority = _mm512_ternarylogic_epi32(a, b, c, 0xe8);
  d = _mm512_add_epi32(d, t1);
  h = _mm512_add_epi32(t1, _mm512_add_epi32(sigma0, majority));
}

// The sixteen big-endian words of each lane's block, one vector per word (a 16 by 16 transpose:
// 32-bit pairs, then 64-bit pairs, then 128-bit quarters twice).
VELTO_AVX512 inline void loadWideWords(const std::uint8_t* const blocks[wideLaneCount], __m512i out[16]) {
  const __m512i byteSwap =
      _mm512_broadcast_i32x4(_mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3));
  __m512i rows[wideLaneCount];
  for (int lane = 0; lane < wideLaneCount; ++lane) {
    // A row is a lane's whole 64-byte block. Swapping the bytes here, before the transpose, works
    // because the later steps move words without splitting them.
    rows[lane] = _mm512_shuffle_epi8(_mm512_loadu_si512(blocks[lane]), byteSwap);
  }
  __m512i pairs[wideLaneCount];
  for (int i = 0; i < wideLaneCount; i += 2) {
    pairs[i] = _mm512_unpacklo_epi32(rows[i], rows[i + 1]);
    pairs[i + 1] = _mm512_unpackhi_epi32(rows[i], rows[i + 1]);
  }
  // quads[4j + m]: in quarter k, word 4k + m of rows 4j to 4j + 3.
  __m512i quads[wideLaneCount];
  for (int i = 0; i < wideLaneCount; i += 4) {
    quads[i] = _mm512_unpacklo_epi64(pairs[i], pairs[i + 2]);
    quads[i + 1] = _mm512_unpackhi_epi64(pairs[i], pairs[i + 2]);
    quads[i + 2] = _mm512_unpacklo_epi64(pairs[i + 1], pairs[i + 3]);
    quads[i + 3] = _mm512_unpackhi_epi64(pairs[i + 1], pairs[i + 3]);
  }
  for (int m = 0; m < 4; ++m) {
    // 0x44 takes quarters 0 and 1 of each input and 0xee takes quarters 2 and 3. low01 thus holds
    // words m and 4 + m for lanes 0 to 3, followed by the same two for lanes 4 to 7.
    const __m512i low01 = _mm512_shuffle_i32x4(quads[m], quads[4 + m], 0x44);
    const __m512i high01 = _mm512_shuffle_i32x4(quads[m], quads[4 + m], 0xee);
    const __m512i low23 = _mm512_shuffle_i32x4(quads[8 + m], quads[12 + m], 0x44);
    const __m512i high23 = _mm512_shuffle_i32x4(quads[8 + m], quads[12 + m], 0xee);
    // 0x88 takes quarters 0 and 2 of each input, which are word m of lanes 0 to 15 in order; 0xdd
    // takes quarters 1 and 3, which are word 4 + m.
    out[m] = _mm512_shuffle_i32x4(low01, low23, 0x88);
    out[4 + m] = _mm512_shuffle_i32x4(low01, low23, 0xdd);
    out[8 + m] = _mm512_shuffle_i32x4(high01, high23, 0x88);
    out[12 + m] = _mm512_shuffle_i32x4(high01, high23, 0xdd);
  }
}

VELTO_AVX512 inline __m512i wideRoundInput(const __m512i w[16], int t) {
  return _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(roundConstants[t])), w[t % 16]);
}

VELTO_AVX512 void compressWideLanes(std::uint32_t* words, const std::uint8_t* const* blocks) {
  __m512i state[8];
  for (int i = 0; i < 8; ++i) {
    // An aligned load again, here on a 64-byte boundary, with rows of sixteen words.
    state[i] = _mm512_load_si512(words + wideLaneCount * i);
  }
  __m512i w[16];
  loadWideWords(blocks, w);
  __m512i a = state[0], b = state[1], c = state[2], d = state[3];
  __m512i e = state[4], f = state[5], g = state[6], h = state[7];
  // Unrolled whole, so that the sixteen words stay in registers.
#pragma GCC unroll 8
  for (int i = 0; i < 64; i += 8) {
    // The same sixteen-word ring as in `compressLanes`: eight words are replaced in ascending
    // order, and their old values have already served their rounds.
    if (i >= 16) {
      for (int t = i; t < i + 8; ++t) {
        const __m512i older = w[(t - 15) % 16];
        const __m512i newer = w[(t - 2) % 16];
        const __m512i s0 =
            xor3(_mm512_ror_epi32(older, 7), _mm512_ror_epi32(older, 18), _mm512_srli_epi32(older, 3));
        const __m512i s1 =
            xor3(_mm512_ror_epi32(newer, 17), _mm512_ror_epi32(newer, 19), _mm512_srli_epi32(newer, 10));
        w[t % 16] = _mm512_add_epi32(_mm512_add_epi32(w[t % 16], s0), _mm512_add_epi32(w[(t - 7) % 16], s1));
      }
    }
    wideRound(a, b, c, d, e, f, g, h, wideRoundInput(w, i));
    wideRound(h, a, b, c, d, e, f, g, wideRoundInput(w, i + 1));
    wideRound(g, h, a, b, c, d, e, f, wideRoundInput(w, i + 2));
    wideRound(f, g, h, a, b, c, d, e, wideRoundInput(w, i + 3));
    wideRound(e, f, g, h, a, b, c, d, wideRoundInput(w, i + 4));
    wideRound(d, e, f, g, h, a, b, c, wideRoundInput(w, i + 5));
    wideRound(c, d, e, f, g, h, a, b, wideRoundInput(w, i + 6));
    wideRound(b, c, d, e, f, g, h, a, wideRoundInput(w, i + 7));
  }
  const __m512i after[8] = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) {
    // Writes back every lane, including those without a message; `hashInLanes` decides which
    // results count.
    _mm512_store_si512(words + wideLaneCount * i, _mm512_add_epi32(state[i], after[i]));
  }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#undef VELTO_AVX512

// A message in a lane: its whole blocks left in place, then its padded tail.
struct Lane {
  // The largest value of the type marks a lane without a message, since 0 is a valid message
  // index.
  static constexpr std::size_t none = ~std::size_t{0};
  std::size_t message = none;
  // Read from only while `wholeLeft` is above zero; after that the blocks come from `tail`.
  const std::uint8_t* next = nullptr;
  std::size_t wholeLeft = 0;
  std::size_t tailBlocks = 0;
  std::size_t tailDone = 0;
  std::uint8_t tail[128];
};

// Keeps every lane busy with the next message until all are hashed; `compress` runs one block of
// each lane on the state held word by word and lane by lane.
template <int lanesAtOnce>
void hashInLanes(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                 std::uint8_t* digests, void (*compress)(std::uint32_t*, const std::uint8_t* const*)) {
  Lane lanes[lanesAtOnce];
  // Indexed by word and then lane, so that a row loads as one vector. The alignment satisfies both
  // widths: rows are 32 bytes apart with eight lanes and 64 with sixteen.
  alignas(64) std::uint32_t words[8][lanesAtOnce];
  // `compress` reads 64 bytes for every lane, so a lane that has run out of messages still needs a
  // readable block.
  alignas(64) static constexpr std::uint8_t idleBlock[64] = {};
  std::size_t nextMessage = 0;
  std::size_t busy = 0;
  const auto start = [&](int at) {
    Lane& lane = lanes[at];
    if (nextMessage == count) {
      // No message is left, so the lane goes idle and stays so; `busy` is not raised for it.
      lane.message = Lane::none;
      return;
    }
    const std::size_t message = nextMessage++;
    const std::size_t length = lengths[message];
    lane.message = message;
    lane.next = data[message];
    lane.wholeLeft = length / 64;
    lane.tailDone = 0;
    // Null stands for an empty tail, as `sha256Padding` reads nothing from it then. An empty
    // message still gets one padded block.
    lane.tailBlocks = sha256Padding(length % 64 > 0 ? data[message] + (length - length % 64) : nullptr,
                                    length % 64, length, lane.tail);
    // Resets just this lane's column; the other columns belong to messages that are partly hashed.
    for (int word = 0; word < 8; ++word) {
      words[word][at] = initialState[word];
    }
    ++busy;
  };
  const auto finish = [&](int at) {
    // Placed by message index, because a short message may finish before an earlier, longer one.
    std::uint8_t* out = digests + 32 * lanes[at].message;
    for (int word = 0; word < 8; ++word) {
      const std::uint32_t value = words[word][at];
      out[4 * word] = static_cast<std::uint8_t>(value >> 24);
      out[4 * word + 1] = static_cast<std::uint8_t>(value >> 16);
      out[4 * word + 2] = static_cast<std::uint8_t>(value >> 8);
      out[4 * word + 3] = static_cast<std::uint8_t>(value);
    }
    --busy;
  };
  for (int at = 0; at < lanesAtOnce; ++at) {
    start(at);
  }
  // With a count of zero no lane was started, so nothing is compressed or written.
  while (busy > 0) {
    const std::uint8_t* blocks[lanesAtOnce];
    for (int at = 0; at < lanesAtOnce; ++at) {
      const Lane& lane = lanes[at];
      // The test for an idle lane must come first, since its other fields do not describe a
      // current message.
      blocks[at] = lane.message == Lane::none ? idleBlock
                   : lane.wholeLeft > 0       ? lane.next
                                              : lane.tail + 64 * lane.tailDone;
    }
    compress(&words[0][0], blocks);
    for (int at = 0; at < lanesAtOnce; ++at) {
      Lane& lane = lanes[at];
      if (lane.message == Lane::none) {
        continue;
      }
      if (lane.wholeLeft > 0) {
        // Advances only after the block has been compressed. A message of 120 bytes takes three
        // passes: one whole block, then two from the tail, because its 56 remaining bytes leave no
        // room for the length.
        --lane.wholeLeft;
        lane.next += 64;
      } else if (++lane.tailDone == lane.tailBlocks) {
        // The digest must be written out before `start` overwrites this lane's state with the
        // initial words of the next message.
        finish(at);
        start(at);
      }
    }
  }
}

}  // namespace

bool sha256EightLanesAvailable() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

void sha256EightLanes(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                      std::uint8_t* digests) {
  // The lane count and the function must agree: `compressLanes` expects rows of eight words and
  // reads eight block pointers.
  hashInLanes<laneCount>(data, lengths, count, digests, compressLanes);
}

bool sha256SixteenLanesAvailable() {
  // Both are needed: the byte shuffle on 512-bit vectors belongs to BW, the rest of the wide code
  // to F.
  static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return available;
}

void sha256SixteenLanes(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                        std::uint8_t* digests) {
  hashInLanes<wideLaneCount>(data, lengths, count, digests, compressWideLanes);
}

#else

bool sha256EightLanesAvailable() {
  return false;
}

// Leaves `digests` untouched. `sha256Each` does not get here, because it asks for availability
// first and this build answers false.
void sha256EightLanes(const std::uint8_t* const*, const std::size_t*, std::size_t, std::uint8_t*) {}

bool sha256SixteenLanesAvailable() {
  return false;
}

void sha256SixteenLanes(const std::uint8_t* const*, const std::size_t*, std::size_t, std::uint8_t*) {}

#endif

}  // namespace velto::model::detail
