// The project's report file: opened once, when the project names it, and written through a buffer
// that the project keeps, so that a report costs a few writes rather than an open and a close per
// line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace velto::epanet {

class ReportFile {
public:
  ReportFile() = default;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ReportFile(ReportFile&& other) noexcept;
  ReportFile& operator=(ReportFile&& other) noexcept;
  ~ReportFile();

  // Starts the file at `path` afresh (any file before it is flushed and closed); false when it
  // cannot be written.
  bool open(const std::string& path);
  bool isOpen() const { return file_ != nullptr; }

  // One line and its line end. A write that fails loses its lines without a word, as the report
  // always has: the analysis goes on.
  void append(std::string_view line);
  // Hands what the buffer holds to the file.
  void flush();
  // Empties the file and the buffer.
  void clear();
  // Flushes and closes the file.
  void close();

  // Writes a copy of the whole report so far to `path`; false when it cannot. A copy onto the
  // report itself leaves it as it is.
  bool copyTo(const std::string& path);

private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string buffer_;
};

// Whether two paths name one file: the same text, or two names of one existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace velto::epanet
