#include "hydraulics_file.h"

#include <array>
#include <bit>
#include <cstring>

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
  for (int i = 1; i <= n; ++i, out += sizeof(T)) {
    const T v = i < static_cast<int>(values.size()) ? static_cast<T>(values[i]) : T{};
    std::memcpy(out, &v, sizeof(T));
  }
  return out;
}

// Unpacks n values of type `T` at `in` into a 1-based array.
template <typename T, typename Target>
const unsigned char* unpack(const unsigned char* in, std::vector<Target>& values, int n) {
  values.resize(static_cast<std::size_t>(n) + 1);
  values[0] = Target{};
  for (int i = 1; i <= n; ++i, in += sizeof(T)) {
    T v;
    std::memcpy(&v, in, sizeof(T));
    values[i] = static_cast<Target>(v);
  }
  return in;
}

}  // namespace

HydraulicsFile::~HydraulicsFile() {
  if (stream != nullptr)
    std::fclose(stream);
}

int beginHydraulicsFile(Project& p) {
  auto file = std::make_shared<HydraulicsFile>();
  file->stream = std::tmpfile();
  if (file->stream == nullptr)
    return kErrOpenHydraulicsFile;
  const auto header = headerOf(p);
  if (!writeAll(file->stream, kMagic.data(), kMagic.size()) ||
      !writeAll(file->stream, header.data(), header.size()))
    return kErrSaveResults;
  p.hydFile = std::move(file);
  return 0;
}

int appendHydraulicPeriod(Project& p, long length) {
  HydraulicsFile* file = p.hydFile.get();
  if (file == nullptr || file->external || file->stream == nullptr)
    return kErrSaveResults;
  const HydraulicSolution& s = p.hsol;
  const int nodes = p.net.Nnodes();
  const int links = p.net.Nlinks();
  // The whole period goes out in one write.
  file->record.resize(recordSize(nodes, links));
  const std::array<std::int32_t, 2> times{static_cast<std::int32_t>(s.Htime),
                                          static_cast<std::int32_t>(length)};
  unsigned char* out = file->record.data();
  std::memcpy(out, times.data(), sizeof times);
  out += sizeof times;
  out = pack<float>(out, s.NodeDemand, nodes);
  out = pack<float>(out, s.NodeHead, nodes);
  out = pack<float>(out, s.LinkFlow, links);
  out = pack<std::int32_t>(out, s.LinkStatus, links);
  pack<float>(out, s.LinkSetting, links);
  const bool ok = writeAll(file->stream, file->record.data(), file->record.size());
  if (!ok)
    return kErrSaveResults;
  ++file->periods;
  file->complete = length == 0;
  return 0;
}

bool hasHydraulicsFile(const Project& p) {
  return p.hydFile != nullptr && p.hydFile->stream != nullptr && p.hydFile->complete;
}

int saveHydraulicsFile(Project& p, const std::string& path) {
  if (!hasHydraulicsFile(p))
    return kErrNoHydraulics;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr)
    return kErrOpenHydraulicsFile;
  std::FILE* in = p.hydFile->stream;
  std::fflush(in);
  std::rewind(in);
  std::array<char, 1 << 16> chunk{};
  bool ok = true;
  for (std::size_t n = 0; ok && (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0;)
    ok = std::fwrite(chunk.data(), 1, n, out) == n;
  ok = ok && !std::ferror(in);
  std::fseek(in, 0, SEEK_END);
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : kErrOpenHydraulicsFile;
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

int HydraulicsFileReader::open(const Project& p) {
  if (p.hydFile == nullptr || p.hydFile->stream == nullptr)
    return kErrNoHydraulics;
  stream_ = p.hydFile->stream;
  std::fflush(stream_);
  std::rewind(stream_);
  std::array<char, 8> magic{};
  std::array<std::int32_t, kHeaderInts> header{};
  if (!readAll(stream_, magic.data(), magic.size()) || !readAll(stream_, header.data(), header.size()))
    return kErrReadHydraulicsFile;
  if (magic != kMagic || header[0] != kVersion)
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

bool HydraulicsFileReader::next(HydraulicPeriod& period) {
  if (stream_ == nullptr)
    return false;
  record_.resize(recordSize(nodes_, links_));
  if (!readAll(stream_, record_.data(), record_.size()))
    return false;
  std::array<std::int32_t, 2> times{};
  const unsigned char* in = record_.data();
  std::memcpy(times.data(), in, sizeof times);
  in += sizeof times;
  period.time = times[0];
  period.length = times[1];
  in = unpack<float>(in, period.demand, nodes_);
  in = unpack<float>(in, period.head, nodes_);
  in = unpack<float>(in, period.flow, links_);
  in = unpack<std::int32_t>(in, period.status, links_);
  unpack<float>(in, period.setting, links_);
  return true;
}

}  // namespace velto::epanet
