#pragma once

// Receives the toolkit's report one line per callback call, so that no report file is written.
// The header snapshot lets every water-quality analysis start its own report from the lines
// produced while the project was initialised.

#include <QStringList>

namespace velto::simulation {

class EpanetReportCollector {
public:
  // Installed as the toolkit's report callback with the collector as user data; a null line or
  // null user data is ignored. The line is kept as delivered (UTF-8, untrimmed, empty lines too).
  static void callback(void* userData, void* project, const char* line);

  void preserveHeader() { header_ = lines_; }
  // Another project's header in place of this one's: its page lines carry the time they were
  // written, and reports of one run must start alike.
  void adoptHeader(const QStringList& header) { header_ = header; }
  void restartFromHeader() { lines_ = header_; }
  QStringList lines() const { return lines_; }
  QStringList header() const { return header_; }

private:
  QStringList header_;
  QStringList lines_;
};

}  // namespace velto::simulation
