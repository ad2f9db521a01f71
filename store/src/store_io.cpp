/*
 * Does the store's exact file transfers and directory creation, and computes the checksums and
 * byte layouts of its index entries and record headers. The transfer loops hide short transfers
 * and interrupted calls, and `sha256FileRegion` builds on them. Checksums come from one of three
 * routes with equal results: tables of eight bytes a step, carry-less multiplication one entry at
 * a time, or the same two entries at a time. `indexChecksums` picks the route by what the
 * processor offers, and the folding routes are fixed to the 48 bytes that `encodeIndexEntry`
 * covers.
 */
#include "store_io.h"

#include "pack_format.h"

#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace velto::zofta {

bool makeOwnerDirectories(const std::filesystem::path& directory, const char* step) {
  std::vector<std::filesystem::path> missing;
  // Walks up from the leaf to the first level that exists. A relative path ends at the empty path,
  // an absolute one at the root, which is its own parent and would otherwise loop forever.
  for (std::filesystem::path at = directory; !at.empty(); at = at.parent_path()) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) == 0) {
      break;
    }
    missing.push_back(at);
    if (at == at.parent_path()) {
      break;
    }
  }
  // Collected leaf first, so made in reverse: with only /a present, /a/b/c needs /a/b before
  // /a/b/c. EEXIST is accepted because another process may have made the level since the walk.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // The umask can only take bits away from 0700. Plain calls, as the library's were: the file
    // layer's accounting of directory changes stays as it was.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      throwSystemError(step);
    }
  }
  return !missing.empty();
}

void throwFilesystemError(std::string_view context, const std::error_code& error) {
  std::string message(context);
  message += ": ";
  message += error.message();
  // Comparing with `std::errc` goes through the portable error condition, so a system-category
  // ENOSPC matches as well.
  const bool full = error == std::errc::no_space_on_device;
  throw StorageError(full ? StorageErrorKind::ResourceExhausted : StorageErrorKind::Io, message,
                     systemErrorNumber(error));
}

// One `pread` may return fewer bytes than asked, so the loop goes on from `done` until `n` are in.
// With `n` of 0 nothing is read. After a throw the buffer may be partly filled.
void readExact(int fd, void* buffer, std::uint64_t n, std::uint64_t offset) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::uint64_t done = 0;
  while (done < n) {
    const std::int64_t got = sys::pread(fd, out + done, n - done, static_cast<std::int64_t>(offset + done));
    if (got < 0) {
      // An interrupted call transferred nothing, so the same piece is asked for again.
      if (errno == EINTR) {
        continue;
      }
      throwSystemError("pread");
    }
    // A result of 0 is the end of the file; without this check the loop would never end.
    require(StorageErrorKind::Corruption, got != 0, "unexpected EOF reading content pack");
    done += static_cast<std::uint64_t>(got);
  }
}

// The counterpart of `readExact`: short writes are continued at `offset + done`. A throw can leave
// part of the bytes written.
void writeExact(int fd, const void* buffer, std::uint64_t n, std::uint64_t offset) {
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::uint64_t done = 0;
  while (done < n) {
    const std::int64_t put = sys::pwrite(fd, in + done, n - done, static_cast<std::int64_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      throwSystemError("pwrite");
    }
    // Zero bytes written sets no error number, so it is reported apart from system errors instead
    // of being retried forever.
    require(StorageErrorKind::Internal, put != 0, "pwrite made no progress");
    done += static_cast<std::uint64_t>(put);
  }
}

Digest sha256FileRegion(int fd, std::uint64_t offset, std::uint64_t length) {
  constexpr std::uint64_t pieceBytes = 65536;
  // No larger than the region, so that a short region does not cost a full piece. 150,000 bytes
  // are read as 65,536, 65,536 and 18,928.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(length, pieceBytes)));
  crypto::Sha256 hash;
  std::uint64_t done = 0;
  while (done < length) {
    const std::uint64_t piece = std::min(length - done, pieceBytes);
    readExact(fd, buffer.data(), piece, offset + done);
    hash.update(buffer.data(), piece);
    done += piece;
  }
  return hash.finish();
}

Digest readHash(const Bytes& bytes, std::uint64_t position) {
  // The position is compared first so that the subtraction cannot wrap, as `position + 32` could.
  // In 40 bytes, position 8 is the last one accepted.
  require(StorageErrorKind::Corruption, position <= bytes.size() && bytes.size() - position >= 32,
          "truncated hash");
  Digest digest{};
  std::memcpy(digest.data(), bytes.data() + position, digest.size());
  return digest;
}

namespace {

// Slicing-by-8 tables of the reflected polynomial 0xEDB88320: table k gives a byte's share of
// the remainder k bytes further on.
using SidecarCrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr SidecarCrcTables makeSidecarCrcTables() {
  SidecarCrcTables tables{};
  // Table 0 is the remainder of each single byte, worked out bit by bit. The tables after it
  // depend on it being complete.
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    tables[0][byte] = crc;
  }
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    for (std::size_t k = 1; k < 8; ++k) {
      // Moves the entry of the table before on by one zero byte, which is the byte-wise step with
      // no new data.
      tables[k][byte] = (tables[k - 1][byte] >> 8) ^ tables[0][tables[k - 1][byte] & 0xFF];
    }
  }
  return tables;
}

constexpr SidecarCrcTables sidecarCrcTables = makeSidecarCrcTables();

// The remainder after eight more bytes.
std::uint32_t crcEightBytes(std::uint32_t crc, const std::uint8_t* data) {
  const SidecarCrcTables& t = sidecarCrcTables;
  // The running remainder only overlaps the first four bytes, lowest byte first whatever the
  // machine's byte order. `data[0]` still has seven bytes after it and so uses table 7, while
  // `data[7]` uses table 0.
  const std::uint32_t low = crc ^ (std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                                   std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24);
  return t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
         t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
}

}  // namespace

std::uint32_t indexChecksum(const std::uint8_t* data, std::size_t length) {
  // zlib's CRC-32 (reflected 0xEDB88320, all-ones start, inverted result), eight bytes a step:
  // the open checks a million 48-byte entries, where zlib's call takes its byte-wise path.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (; length >= 8; data += 8, length -= 8) {
    crc = crcEightBytes(crc, data);
  }
  // The one to seven bytes left over go one at a time. A 48-byte entry is six full steps and never
  // gets here.
  for (; length > 0; ++data, --length) {
    crc = sidecarCrcTables[0][(crc ^ *data) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
}

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// x^n modulo the CRC's polynomial (x^32 + 0x04C11DB7), bit-reversed over 33 bits: the factor that
// moves a 64-bit half of a 16-byte block 16 bytes on in the reflected form the table uses.
constexpr std::uint64_t foldFactor(unsigned n) {
  constexpr std::uint64_t polynomial = 0x104C11DB7ull;
  std::uint64_t remainder = 1;
  for (unsigned i = 0; i < n; ++i) {
    // Each turn multiplies by x. The remainder stays below 2^32, so bit 32 alone tells whether the
    // polynomial must be taken off: for n = 32 the result before the reversal is 0x04C11DB7.
    remainder <<= 1;
    if ((remainder >> 32) != 0) {
      remainder ^= polynomial;
    }
  }
  std::uint64_t reflected = 0;
  for (unsigned bit = 0; bit < 33; ++bit) {
    // Reversed over 33 bits, not 32: the carry-less product of two bit-reversed numbers comes out
    // one place too low, and the extra place makes up for it.
    reflected |= ((remainder >> bit) & 1) << (32 - bit);
  }
  return reflected;
}

// floor(x^64 / P) bit-reversed over 33 bits: Barrett's factor for the last 64 bits.
constexpr std::uint64_t barrettQuotient() {
  constexpr unsigned __int128 polynomial = 0x104C11DB7u;
  unsigned __int128 remainder = static_cast<unsigned __int128>(1) << 64;
  std::uint64_t quotient = 0;
  // Long division without carries: wherever the remainder's top bit is set, the quotient gets a
  // bit and the shifted polynomial is XORed away. The first turn meets bit 64 and sets quotient
  // bit 32. The dividend x^64 needs 65 bits, hence the 128-bit type.
  for (int bit = 64; bit >= 32; --bit) {
    if (((remainder >> bit) & 1) != 0) {
      quotient |= std::uint64_t{1} << (bit - 32);
      remainder ^= polynomial << (bit - 32);
    }
  }
  std::uint64_t reflected = 0;
  for (unsigned bit = 0; bit < 33; ++bit) {
    reflected |= ((quotient >> bit) & 1) << (32 - bit);
  }
  return reflected;
}

// The attribute allows these instructions in this function alone, so the rest still runs on
// processors that lack them; `indexChecksums` asks the processor before it calls. It reads exactly
// 48 bytes of each entry, so `stride` may be larger, and the loads need no alignment.
__attribute__((target("pclmul,sse2"))) void foldedChecksums(const std::uint8_t* data, std::size_t stride,
                                                            std::size_t count, std::uint32_t* out) {
  // Each 16-byte block is carried into the next by two carry-less products (its low half by
  // x^160, its high half by x^96). The last 16 bytes are carried down to 64 bits (x^96) and to
  // 32 (x^64), and Barrett's reduction takes the remainder: no table look-ups, and entries do
  // not wait on each other, so the processor overlaps them.
  const __m128i factors =
      _mm_set_epi64x(static_cast<long long>(foldFactor(96)), static_cast<long long>(foldFactor(160)));
  const __m128i lastFactor = _mm_cvtsi64_si128(static_cast<long long>(foldFactor(64)));
  // The reversed polynomial (low half) and Barrett's quotient (high half).
  const __m128i barrett = _mm_set_epi64x(static_cast<long long>(barrettQuotient()), 0x1DB710641ll);
  // The low 32 bits: the CRC's all-ones start, and the mask of the reduction's steps.
  const __m128i low32 = _mm_cvtsi32_si128(-1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + i * stride;
    // XORing all-ones into the first four bytes has the same effect as starting the CRC at
    // 0xFFFFFFFF.
    __m128i folded = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entry)), low32);
    for (std::size_t block = 16; block < 48; block += 16) {
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + block));
      folded = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(folded, factors, 0x00),
                                           _mm_clmulepi64_si128(folded, factors, 0x11)),
                             next);
    }
    // Selector 0x10 multiplies the low half of `folded` by the high half of `factors`, which is
    // x^96. The untouched high half is shifted down to meet the product.
    __m128i rest = _mm_xor_si128(_mm_clmulepi64_si128(folded, factors, 0x10), _mm_srli_si128(folded, 8));
    rest = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(rest, low32), lastFactor, 0x00),
                         _mm_srli_si128(rest, 4));
    // Barrett's two steps: the low 32 bits times the quotient factor tell how many times the
    // polynomial fits, and that multiple is then XORed off.
    __m128i quotient = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(rest, low32), barrett, 0x10), low32);
    rest = _mm_xor_si128(rest, _mm_clmulepi64_si128(quotient, barrett, 0x00));
    // The subtraction clears the lowest 32 bits and leaves the remainder in the next 32, hence the
    // shift by 4 bytes. The inversion is the CRC's last step.
    out[i] = ~static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(rest, 4)));
  }
}

#define VELTO_WIDE_CLMUL __attribute__((target("avx2,vpclmulqdq,pclmul")))

// Wide multiplications and byte shifts work within each 128-bit half, so each half needs its own
// copy of a constant.
VELTO_WIDE_CLMUL __m256i bothHalves(__m128i half) {
  return _mm256_broadcastsi128_si256(half);
}

// 16 bytes at `offset` of two entries, the first's in the low half.
VELTO_WIDE_CLMUL __m256i blockPair(const std::uint8_t* first, const std::uint8_t* second,
                                   std::size_t offset) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + offset))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + offset)), 1);
}

// As above, two entries at a time, one in each half of 32-byte registers.
VELTO_WIDE_CLMUL void foldedChecksumPairs(const std::uint8_t* data, std::size_t stride, std::size_t pairs,
                                          std::uint32_t* out) {
  const __m256i factors = bothHalves(
      _mm_set_epi64x(static_cast<long long>(foldFactor(96)), static_cast<long long>(foldFactor(160))));
  const __m256i lastFactor = bothHalves(_mm_cvtsi64_si128(static_cast<long long>(foldFactor(64))));
  const __m256i barrett =
      bothHalves(_mm_set_epi64x(static_cast<long long>(barrettQuotient()), 0x1DB710641ll));
  const __m256i low32 = bothHalves(_mm_cvtsi32_si128(-1));
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::uint8_t* first = data + 2 * i * stride;
    const std::uint8_t* second = first + stride;
    __m256i folded = _mm256_xor_si256(blockPair(first, second, 0), low32);
    for (std::size_t block = 16; block < 48; block += 16) {
      folded = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(folded, factors, 0x00),
                                                 _mm256_clmulepi64_epi128(folded, factors, 0x11)),
                                blockPair(first, second, block));
    }
    __m256i rest =
        _mm256_xor_si256(_mm256_clmulepi64_epi128(folded, factors, 0x10), _mm256_srli_si256(folded, 8));
    rest = _mm256_xor_si256(_mm256_clmulepi64_epi128(_mm256_and_si256(rest, low32), lastFactor, 0x00),
                            _mm256_srli_si256(rest, 4));
    const __m256i quotient =
        _mm256_and_si256(_mm256_clmulepi64_epi128(_mm256_and_si256(rest, low32), barrett, 0x10), low32);
    rest = _mm256_xor_si256(rest, _mm256_clmulepi64_epi128(quotient, barrett, 0x00));
    // Of the eight 32-bit lanes, lane 1 holds the first entry's remainder and lane 5, the same
    // place in the upper half, the second's.
    out[2 * i] = ~static_cast<std::uint32_t>(_mm256_extract_epi32(rest, 1));
    out[2 * i + 1] = ~static_cast<std::uint32_t>(_mm256_extract_epi32(rest, 5));
  }
}

#undef VELTO_WIDE_CLMUL

// The processor is asked once and the answer is kept in the static for later calls.
bool wideCarrylessMultiplyAvailable() {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
  return available;
}

bool carrylessMultiplyAvailable() {
  static const bool available = __builtin_cpu_supports("pclmul");
  return available;
}

#else

// These only let `indexChecksums` compile on other platforms. They write nothing to `out`, so both
// availability checks below must stay false.
void foldedChecksums(const std::uint8_t*, std::size_t, std::size_t, std::uint32_t*) {}
void foldedChecksumPairs(const std::uint8_t*, std::size_t, std::size_t, std::uint32_t*) {}
bool carrylessMultiplyAvailable() {
  return false;
}
bool wideCarrylessMultiplyAvailable() {
  return false;
}

#endif

}  // namespace

void indexChecksums(const std::uint8_t* data, std::size_t stride, std::size_t count, std::uint32_t* out) {
  if (wideCarrylessMultiplyAvailable()) {
    const std::size_t pairs = count / 2;
    foldedChecksumPairs(data, stride, pairs, out);
    // The odd entry left over: with a count of 5, two pairs fill `out[0]` to `out[3]` and this
    // call does entry 4. For an even count it gets 0 entries and does nothing.
    foldedChecksums(data + 2 * pairs * stride, stride, count - 2 * pairs, out + 2 * pairs);
    return;
  }
  if (carrylessMultiplyAvailable()) {
    foldedChecksums(data, stride, count, out);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = indexChecksum(data + i * stride, 48);
  }
}

// Lays out 32 bytes of digest, 8 of offset, 8 of length and 4 of checksum, 52 in all. Changing the
// first 48 bytes' extent would also mean changing the folding loops, which have that size built
// in.
IndexEntry encodeIndexEntry(const Digest& digest, std::uint64_t offset, std::uint64_t length) {
  IndexEntry entry{};
  std::memcpy(entry.data(), digest.data(), 32);
  putBigEndian64(entry.data() + 32, offset);
  putBigEndian64(entry.data() + 40, length);
  // Must come last, since it covers the three fields written above.
  putBigEndian32(entry.data() + 48, indexChecksum(entry.data(), 48));
  return entry;
}

// 4 bytes of magic, 1 of version, 32 of digest and 8 of length make the 45. Unlike an index entry,
// the header carries no checksum of its own.
std::array<std::uint8_t, 45> encodeRecordHeader(const Digest& digest, std::uint64_t length) {
  std::array<std::uint8_t, 45> header{};
  std::memcpy(header.data(), format::recordMagic.data(), 4);
  header[4] = format::recordVersion;
  std::memcpy(header.data() + 5, digest.data(), 32);
  putBigEndian64(header.data() + 37, length);
  return header;
}

}  // namespace velto::zofta
