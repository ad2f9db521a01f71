#pragma once

// A private folder of a run's files under the temporary folder (velto/simulation/temporary_folder.h;
// made 0700, as mkdtemp makes it), removed with all it holds when the object goes. The removal asks no memory
// and throws nothing: it runs in destructors, also on the way out of a run whose memory ran out, where a
// removal that could throw would end the process.

#include <QString>

#include <string>

namespace velto::simulation {

class ScratchFolder {
public:
  // A folder named `prefix` and six random characters; not valid when it could not be made.
  explicit ScratchFolder(const char* prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool isValid() const { return !path_.empty(); }
  // Why it was not made, naming the temporary folder; empty when it was.
  const QString& error() const { return error_; }
  QString filePath(const QString& name) const;

private:
  std::string path_;  // as the system names it; empty when not made
  QString error_;
};

}  // namespace velto::simulation
