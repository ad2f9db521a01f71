// The project's report file: opened once, when the project names it, and written through a buffer
// that the project keeps, so that a report costs a few writes rather than an open and a close per
// line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include <velto/files/replacing_file.h>

namespace velto::epanet {

class ReportFile {
public:
  ReportFile() = default;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ReportFile(ReportFile&& other) noexcept = default;
  // The report replaced is closed as by close().
  ReportFile& operator=(ReportFile&& other) noexcept;
  ~ReportFile();

  // Starts a report at `path` afresh, written beside the file there until it is published (any
  // report before it is closed); false when it cannot be written.
  bool open(const std::string& path);
  bool isOpen() const { return file_.isOpen(); }

  // One line and its line end. A write that fails does not stop the analysis: the report notes
  // it, and publish and close answer it.
  void append(std::string_view line);
  // Hands what the buffer holds to the file.
  void flush();
  // Puts the report so far in place of the file at its path (the first time; after that the
  // report is that file). False once any of the report could not be written: a report cut short
  // is never published over the file it replaces.
  bool publish();
  // Empties the report and the buffer, and publishes the empty report. False, with no report
  // open after, when the report cannot be started again.
  bool clear();
  // Publishes and closes the file. True with no report open.
  bool close();
  // Whether the last publish, close or clear failed because the file cannot be written (rather
  // than for a write that failed).
  bool refused() const { return file_.refused(); }

  // Writes a copy of the whole report so far to `path` as its own file replaced whole; false
  // when it cannot. A copy onto the report itself publishes it as it is.
  bool copyTo(const std::string& path);

private:
  files::ReplacingFile file_;
  std::string buffer_;
};

// Whether two paths name one file: the same text, or two names of one existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace velto::epanet
