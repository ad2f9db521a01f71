#include "report_file.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace velto::epanet {

namespace {

// A Status Full report of a few thousand lines in a handful of writes.
constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

std::FILE* openFresh(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  // The buffer here is the project's: each flush is one write.
  if (f != nullptr)
    std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b)
    return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

ReportFile::ReportFile(ReportFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)) {}

ReportFile& ReportFile::operator=(ReportFile&& other) noexcept {
  if (this != &other) {
    close();
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

ReportFile::~ReportFile() {
  close();
}

bool ReportFile::open(const std::string& path) {
  close();
  path_ = path;
  file_ = openFresh(path);
  return file_ != nullptr;
}

void ReportFile::append(std::string_view line) {
  if (file_ == nullptr)
    return;
  if (buffer_.capacity() < kBufferBytes)
    buffer_.reserve(kBufferBytes);
  buffer_.append(line);
  buffer_.push_back('\n');
  if (buffer_.size() >= kBufferBytes)
    flush();
}

void ReportFile::flush() {
  if (file_ != nullptr && !buffer_.empty())
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  buffer_.clear();
}

void ReportFile::clear() {
  buffer_.clear();
  if (file_ == nullptr)
    return;
  std::fclose(file_);
  file_ = openFresh(path_);
}

void ReportFile::close() {
  if (file_ == nullptr)
    return;
  flush();
  std::fclose(file_);
  file_ = nullptr;
}

bool ReportFile::copyTo(const std::string& path) {
  if (file_ == nullptr || path.empty())
    return false;
  flush();
  if (sameFile(path, path_))
    return true;
  std::FILE* in = std::fopen(path_.c_str(), "rb");
  if (in == nullptr)
    return false;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return false;
  }
  std::vector<char> chunk(kBufferBytes);
  bool ok = true;
  while (ok) {
    const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
    ok = std::fwrite(chunk.data(), 1, n, out) == n;
    if (n < chunk.size())
      break;
  }
  ok = ok && std::ferror(in) == 0;
  std::fclose(in);
  return std::fclose(out) == 0 && ok;
}

}  // namespace velto::epanet
