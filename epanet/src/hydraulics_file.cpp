#include "hydraulics_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include <velto/files/replacing_file.h>
#include "error_codes.h"
#include "project.h"

namespace velto::epanet {

static_assert(std::endian::native == std::endian::little, "the hydraulics file is little-endian");

namespace {

constexpr std::array<char, 8> kMagic{'V', 'E', 'L', 'T', 'O', 'H', 'Y', 'D'};
constexpr std::int32_t kVersion = 1;
constexpr int kHeaderInts = 7;  // version, five counts, duration

std::array<std::int32_t, kHeaderInts> headerOf(const Project& p) {
  const Network& net = p.net;
  return {kVersion,
          net.Nnodes(),
          net.Nlinks(),
          net.Ntanks(),
          net.Npumps(),
          net.Nvalves(),
          static_cast<std::int32_t>(p.times.Dur)};
}

template <typename T>
bool writeAll(std::FILE* f, const T* data, std::size_t n) {
  return std::fwrite(data, sizeof(T), n, f) == n;
}

template <typename T>
bool readAll(std::FILE* f, T* data, std::size_t n) {
  return std::fread(data, sizeof(T), n, f) == n;
}

// Bytes of one period's record: two times, then demand and head per node, flow, status and setting
// per link, 4 bytes each.
std::size_t recordSize(int nodes, int links) {
  return 4 * (2 + 2 * static_cast<std::size_t>(nodes) + 3 * static_cast<std::size_t>(links));
}

// Packs values [1..n] of a 1-based array as `T` (zeros where the array is short) at `out`.
template <typename T, typename Source>
unsigned char* pack(unsigned char* out, const std::vector<Source>& values, int n) {
  // The values the array holds in one plain loop (which vectorises), then the zeros.
  const int held = std::clamp(static_cast<int>(values.size()) - 1, 0, n);
  const Source* in = values.data() + 1;
  for (int i = 0; i < held; ++i) {
    const T v = static_cast<T>(in[i]);
    std::memcpy(out + static_cast<std::size_t>(i) * sizeof(T), &v, sizeof(T));
  }
  std::memset(out + static_cast<std::size_t>(held) * sizeof(T), 0,
              static_cast<std::size_t>(n - held) * sizeof(T));
  return out + static_cast<std::size_t>(n) * sizeof(T);
}

// Unpacks n values of type `T` at `in` into a 1-based array.
template <typename T, typename Target>
const unsigned char* unpack(const unsigned char* in, std::vector<Target>& values, int n) {
  values.resize(static_cast<std::size_t>(n) + 1);
  values[0] = Target{};
  Target* to = values.data() + 1;
  for (int i = 0; i < n; ++i) {
    T v;
    std::memcpy(&v, in + static_cast<std::size_t>(i) * sizeof(T), sizeof(T));
    to[i] = static_cast<Target>(v);
  }
  return in + static_cast<std::size_t>(n) * sizeof(T);
}

// Bytes of the leading part of a period held in memory that leaves the link statuses and settings
// out, and of those statuses and settings.
std::size_t leadingSize(int nodes, int links) {
  return 4 * (2 + 2 * static_cast<std::size_t>(nodes) + static_cast<std::size_t>(links));
}
std::size_t linkStateSize(int links) {
  return 8 * static_cast<std::size_t>(links);
}

// The marker before each period held in memory: the number of links whose status or setting
// changed since the period before, each then stored as its 0-based index, status and setting
// (12 bytes), or kWholePeriod when the period holds all of them as the file does.
constexpr std::int32_t kWholePeriod = -1;
constexpr std::size_t kLinkChangeSize = 12;

// Takes the next period held in memory at a cursor: its leading part (times, node values and
// flows) is returned, the statuses and settings in force after it are left in `state` (packed as in
// the file). Null at the end or when the period cannot be read.
const unsigned char* takeMemoryPeriod(const ChunkedBytes& memory, std::size_t& chunk, std::size_t& offset,
                                      int nodes, int links, std::vector<unsigned char>& state) {
  const unsigned char* marker = memory.take(chunk, offset, 4);
  if (marker == nullptr)
    return nullptr;
  std::int32_t changes = 0;
  std::memcpy(&changes, marker, sizeof changes);
  const std::size_t leading = leadingSize(nodes, links);
  const std::size_t whole = linkStateSize(links);
  const bool isWhole = changes == kWholePeriod;
  if (!isWhole && (changes < 0 || state.size() != whole))
    return nullptr;
  const std::size_t rest = isWhole ? whole : static_cast<std::size_t>(changes) * kLinkChangeSize;
  const unsigned char* body = memory.take(chunk, offset, leading + rest);
  if (body == nullptr)
    return nullptr;
  const unsigned char* after = body + leading;
  if (isWhole) {
    state.assign(after, after + whole);
    return body;
  }
  const std::size_t settings = 4 * static_cast<std::size_t>(links);
  for (std::int32_t c = 0; c < changes; ++c, after += kLinkChangeSize) {
    std::int32_t link = 0;
    std::memcpy(&link, after, sizeof link);
    if (link < 0 || link >= links)
      return nullptr;
    const auto at = 4 * static_cast<std::size_t>(link);
    std::memcpy(state.data() + at, after + 4, 4);
    std::memcpy(state.data() + settings + at, after + 8, 4);
  }
  return body;
}

// Writes a run's own file held in memory to `f` in the file's layout, every period whole.
bool writeMemoryAsFile(const ChunkedBytes& memory, std::FILE* f) {
  std::size_t chunk = 0, offset = 0;
  const unsigned char* magic = memory.take(chunk, offset, kMagic.size());
  if (magic == nullptr)
    return true;
  const unsigned char* header = memory.take(chunk, offset, 4 * kHeaderInts);
  if (!writeAll(f, magic, kMagic.size()))
    return false;
  if (header == nullptr)
    return true;
  if (!writeAll(f, header, 4 * kHeaderInts))
    return false;
  std::array<std::int32_t, kHeaderInts> counts{};
  std::memcpy(counts.data(), header, sizeof counts);
  const std::size_t leading = leadingSize(counts[1], counts[2]);
  std::vector<unsigned char> state;
  while (memory.size() > 0) {
    const std::size_t chunkBefore = chunk, offsetBefore = offset;
    const unsigned char* body = takeMemoryPeriod(memory, chunk, offset, counts[1], counts[2], state);
    if (body == nullptr) {
      // The end, or a period that cannot be read.
      std::size_t c = chunkBefore, o = offsetBefore;
      return memory.take(c, o, 4) == nullptr;
    }
    if (!writeAll(f, body, leading) || !writeAll(f, state.data(), state.size()))
      return false;
  }
  return true;
}

// How many of n links have a status or setting (the packed statuses, then the settings) that
// differs from the period before's: without early exits, so that it vectorises.
std::int32_t countLinkChanges(const unsigned char* now, const unsigned char* before, std::size_t n) {
  const std::size_t settings = 4 * n;
  std::int32_t changes = 0;
  for (std::size_t at = 0; at < settings; at += 4) {
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
    std::memcpy(&a, now + at, 4);
    std::memcpy(&b, before + at, 4);
    std::memcpy(&c, now + settings + at, 4);
    std::memcpy(&d, before + settings + at, 4);
    changes += static_cast<std::int32_t>((a != b) | (c != d));
  }
  return changes;
}

// Appends bytes to a run's own file: to its memory while it fits, after that to a scratch file
// that takes over what memory held, in the file's layout.
bool appendBytes(HydraulicsFile& file, const void* data, std::size_t n) {
  return file.append(data, n, writeMemoryAsFile);
}

}  // namespace

int beginHydraulicsFile(Project& p) {
  auto file = std::make_shared<HydraulicsFile>();
  const auto header = headerOf(p);
  if (!appendBytes(*file, kMagic.data(), kMagic.size()) || !appendBytes(*file, header.data(), sizeof header))
    return kErrSaveResults;
  p.hydFile = std::move(file);
  return 0;
}

int appendHydraulicPeriod(Project& p, long length) {
  HydraulicsFile* file = p.hydFile.get();
  if (file == nullptr || file->external || !file->held())
    return kErrSaveResults;
  const HydraulicSolution& s = p.hsol;
  const int nodes = p.net.Nnodes();
  const int links = p.net.Nlinks();
  const std::array<std::int32_t, 2> times{static_cast<std::int32_t>(s.Htime),
                                          static_cast<std::int32_t>(length)};
  const std::size_t leading = leadingSize(nodes, links);
  const std::size_t state = linkStateSize(links);
  if (file->stream == nullptr) {
    // In memory only the statuses and settings that changed since the period before are kept,
    // unless most did.
    file->linkState.resize(state);
    pack<float>(pack<std::int32_t>(file->linkState.data(), s.LinkStatus, links), s.LinkSetting, links);
    const unsigned char* now = file->linkState.data();
    const unsigned char* before = file->lastLinkState.data();
    const std::size_t settings = 4 * static_cast<std::size_t>(links);
    std::int32_t changes = kWholePeriod;
    if (file->lastLinkState.size() == state) {
      changes = countLinkChanges(now, before, static_cast<std::size_t>(links));
      if (static_cast<std::size_t>(changes) * kLinkChangeSize >= state)
        changes = kWholePeriod;
    }
    const std::size_t rest =
        changes == kWholePeriod ? state : static_cast<std::size_t>(changes) * kLinkChangeSize;
    const std::size_t size = 4 + leading + rest;
    if (file->memory.size() + size <= file->memoryLimit) {
      unsigned char* out = file->memory.extend(size);
      std::memcpy(out, &changes, sizeof changes);
      std::memcpy(out + 4, times.data(), sizeof times);
      out = pack<float>(out + 4 + sizeof times, s.NodeDemand, nodes);
      out = pack<float>(out, s.NodeHead, nodes);
      out = pack<float>(out, s.LinkFlow, links);
      if (changes == kWholePeriod) {
        std::memcpy(out, now, state);
      } else {
        for (std::size_t at = 0; at < settings; at += 4) {
          if (std::memcmp(now + at, before + at, 4) == 0 &&
              std::memcmp(now + settings + at, before + settings + at, 4) == 0)
            continue;
          const auto link = static_cast<std::int32_t>(at / 4);
          std::memcpy(out, &link, 4);
          std::memcpy(out + 4, now + at, 4);
          std::memcpy(out + 8, now + settings + at, 4);
          out += kLinkChangeSize;
        }
      }
      std::swap(file->lastLinkState, file->linkState);
      ++file->periods;
      file->complete = length == 0;
      return 0;
    }
  }
  // The whole period goes out in one write.
  file->record.resize(recordSize(nodes, links));
  unsigned char* out = file->record.data();
  std::memcpy(out, times.data(), sizeof times);
  out += sizeof times;
  out = pack<float>(out, s.NodeDemand, nodes);
  out = pack<float>(out, s.NodeHead, nodes);
  out = pack<float>(out, s.LinkFlow, links);
  out = pack<std::int32_t>(out, s.LinkStatus, links);
  pack<float>(out, s.LinkSetting, links);
  if (!appendBytes(*file, file->record.data(), file->record.size()))
    return kErrSaveResults;
  ++file->periods;
  file->complete = length == 0;
  return 0;
}

bool hasHydraulicsFile(const Project& p) {
  return p.hydFile != nullptr && p.hydFile->held() && p.hydFile->complete;
}

int saveHydraulicsFile(Project& p, const std::string& path) {
  if (!hasHydraulicsFile(p))
    return kErrNoHydraulics;
  // Renamed over the old file: a project that uses it for a water-quality run reads on in the
  // old bytes.
  const bool written = files::replaceFile(path, files::Replacement::kRenamed, [&](std::FILE* out) {
    std::FILE* in = p.hydFile->stream;
    if (in == nullptr)
      return writeMemoryAsFile(p.hydFile->memory, out);
    bool ok = true;
    std::fflush(in);
    std::rewind(in);
    std::array<char, 1 << 16> chunk{};
    for (std::size_t n = 0; ok && (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0;)
      ok = std::fwrite(chunk.data(), 1, n, out) == n;
    ok = ok && !std::ferror(in);
    std::fseek(in, 0, SEEK_END);
    return ok;
  });
  return written ? 0 : kErrOpenHydraulicsFile;
}

int useHydraulicsFile(Project& p, const std::string& path) {
  auto file = std::make_shared<HydraulicsFile>();
  file->stream = std::fopen(path.c_str(), "rb");
  if (file->stream == nullptr)
    return kErrOpenHydraulicsFile;
  file->external = true;
  file->complete = true;
  HydraulicsFileReader reader;
  std::swap(p.hydFile, file);
  const int code = [&] {
    if (int c = reader.open(p); c != 0)
      return c;
    HydraulicPeriod period;
    if (!reader.next(period))
      return kErrReadHydraulicsFile;
    return 0;
  }();
  if (code != 0)
    std::swap(p.hydFile, file);  // keep what the project had
  return code;
}

bool HydraulicsFileReader::read(unsigned char* data, std::size_t n) {
  if (stream_ != nullptr)
    return readAll(stream_, data, n);
  const unsigned char* at = file_->memory.take(chunk_, offset_, n);
  if (at == nullptr)
    return false;
  std::memcpy(data, at, n);
  return true;
}

int HydraulicsFileReader::open(const Project& p) {
  if (p.hydFile == nullptr || !p.hydFile->held())
    return kErrNoHydraulics;
  file_ = p.hydFile;
  stream_ = file_->stream;
  chunk_ = offset_ = 0;
  linkState_.clear();
  if (stream_ != nullptr) {
    std::fflush(stream_);
    std::rewind(stream_);
  }
  std::array<unsigned char, 8> magic{};
  std::array<std::int32_t, kHeaderInts> header{};
  if (!read(magic.data(), magic.size()) ||
      !read(reinterpret_cast<unsigned char*>(header.data()), sizeof header))
    return kErrReadHydraulicsFile;
  if (std::memcmp(magic.data(), kMagic.data(), kMagic.size()) != 0 || header[0] != kVersion)
    return kErrHydraulicsFileMismatch;
  auto expected = headerOf(p);
  // The duration may have been changed since: the periods say how long the run is.
  header[kHeaderInts - 1] = expected[kHeaderInts - 1];
  if (header != expected)
    return kErrHydraulicsFileMismatch;
  nodes_ = p.net.Nnodes();
  links_ = p.net.Nlinks();
  return 0;
}

bool HydraulicsFileReader::next(HydraulicPeriod& period, bool values) {
  if (file_ == nullptr)
    return false;
  const unsigned char* in = nullptr;
  const unsigned char* state = nullptr;
  if (stream_ == nullptr) {
    // Straight from memory, without a copy of the node values and flows.
    in = takeMemoryPeriod(file_->memory, chunk_, offset_, nodes_, links_, linkState_);
    if (in == nullptr)
      return false;
    state = linkState_.data();
  } else {
    record_.resize(recordSize(nodes_, links_));
    if (!readAll(stream_, record_.data(), record_.size()))
      return false;
    in = record_.data();
    state = in + leadingSize(nodes_, links_);
  }
  std::array<std::int32_t, 2> times{};
  std::memcpy(times.data(), in, sizeof times);
  in += sizeof times;
  period.time = times[0];
  period.length = times[1];
  if (!values)
    return true;
  in = unpack<float>(in, period.demand, nodes_);
  in = unpack<float>(in, period.head, nodes_);
  unpack<float>(in, period.flow, links_);
  state = unpack<std::int32_t>(state, period.status, links_);
  unpack<float>(state, period.setting, links_);
  return true;
}

}  // namespace velto::epanet
