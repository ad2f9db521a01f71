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

// Writes values [1..n] of a 1-based array as floats (zeros where the array is short).
bool writeFloats(std::FILE* f, const std::vector<double>& values, int n, std::vector<float>& buffer) {
  buffer.assign(static_cast<std::size_t>(n), 0.0f);
  for (int i = 1; i <= n && i < static_cast<int>(values.size()); ++i)
    buffer[i - 1] = static_cast<float>(values[i]);
  return writeAll(f, buffer.data(), buffer.size());
}

bool readFloats(std::FILE* f, std::vector<double>& values, int n, std::vector<float>& buffer) {
  buffer.resize(static_cast<std::size_t>(n));
  if (!readAll(f, buffer.data(), buffer.size()))
    return false;
  values.assign(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 0; i < n; ++i)
    values[i + 1] = buffer[i];
  return true;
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
  std::FILE* f = file->stream;
  const std::array<std::int32_t, 2> times{static_cast<std::int32_t>(s.Htime),
                                          static_cast<std::int32_t>(length)};
  std::vector<float> buffer;
  std::vector<std::int32_t> status(static_cast<std::size_t>(links), 0);
  for (int k = 1; k <= links && k < static_cast<int>(s.LinkStatus.size()); ++k)
    status[k - 1] = s.LinkStatus[k];
  const bool ok = writeAll(f, times.data(), times.size()) && writeFloats(f, s.NodeDemand, nodes, buffer) &&
                  writeFloats(f, s.NodeHead, nodes, buffer) && writeFloats(f, s.LinkFlow, links, buffer) &&
                  writeAll(f, status.data(), status.size()) && writeFloats(f, s.LinkSetting, links, buffer);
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
  std::array<std::int32_t, 2> times{};
  if (!readAll(stream_, times.data(), times.size()))
    return false;
  period.time = times[0];
  period.length = times[1];
  if (!readFloats(stream_, period.demand, nodes_, floats_) ||
      !readFloats(stream_, period.head, nodes_, floats_) ||
      !readFloats(stream_, period.flow, links_, floats_))
    return false;
  ints_.resize(static_cast<std::size_t>(links_));
  if (!readAll(stream_, ints_.data(), ints_.size()))
    return false;
  period.status.assign(static_cast<std::size_t>(links_) + 1, 0);
  for (int k = 0; k < links_; ++k)
    period.status[k + 1] = ints_[k];
  return readFloats(stream_, period.setting, links_, floats_);
}

}  // namespace velto::epanet
