#include "report_file.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace velto::epanet {

namespace {

// A Status Full report of a few thousand lines in a handful of writes.
constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

// The buffer here is the project's: each flush is one write.
bool openUnbuffered(files::ReplacingFile& file, const std::string& path) {
  if (!file.open(path, files::Replacement::kCopiedOver))
    return false;
  std::setvbuf(file.stream(), nullptr, _IONBF, 0);
  return true;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b)
    return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

ReportFile& ReportFile::operator=(ReportFile&& other) noexcept {
  if (this != &other) {
    close();
    file_ = std::move(other.file_);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

ReportFile::~ReportFile() {
  close();
}

bool ReportFile::open(const std::string& path) {
  close();
  return openUnbuffered(file_, path);
}

void ReportFile::append(std::string_view line) {
  if (!file_.isOpen())
    return;
  if (buffer_.capacity() < kBufferBytes)
    buffer_.reserve(kBufferBytes);
  buffer_.append(line);
  buffer_.push_back('\n');
  if (buffer_.size() >= kBufferBytes)
    flush();
}

void ReportFile::flush() {
  if (file_.isOpen() && !buffer_.empty())
    file_.write(buffer_);
  buffer_.clear();
}

bool ReportFile::publish() {
  flush();
  return file_.publish();
}

bool ReportFile::clear() {
  buffer_.clear();
  if (!file_.isOpen())
    return true;
  const std::string target = file_.target();
  file_.discard();
  return openUnbuffered(file_, target) && file_.publish();
}

bool ReportFile::close() {
  if (!file_.isOpen())
    return true;
  flush();
  return file_.commit();
}

bool ReportFile::copyTo(const std::string& path) {
  if (!file_.isOpen() || path.empty() || !publish())
    return false;
  if (sameFile(path, file_.target()))
    return true;
  std::FILE* in = std::fopen(file_.target().c_str(), "rb");
  if (in == nullptr)
    return false;
  const bool copied = files::replaceFile(path, files::Replacement::kCopiedOver, [&](std::FILE* out) {
    std::vector<char> chunk(kBufferBytes);
    for (std::size_t n = 0; (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0;) {
      if (std::fwrite(chunk.data(), 1, n, out) != n)
        return false;
    }
    return std::ferror(in) == 0;
  });
  std::fclose(in);
  return copied;
}

}  // namespace velto::epanet
