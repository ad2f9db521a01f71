#include "scratch_folder.h"

#include <velto/simulation/file_descriptor.h>
#include <velto/simulation/temporary_folder.h>

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace velto::simulation {
namespace {

// Removes everything inside the folder open as `folder`, its own folders first, and closes it.
// The entries are read with getdents64 into a buffer on the stack (opendir would ask for memory);
// removing one does not hide the others from the reads that follow.
void removeContents(int folder) noexcept {
  alignas(dirent64) char buffer[4096];
  while (true) {
    const ssize_t length = getdents64(folder, buffer, sizeof buffer);
    if (length <= 0) {
      break;
    }
    for (ssize_t at = 0; at < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        continue;
      }
      if (unlinkat(folder, name, 0) == 0) {
        continue;
      }
      const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner >= 0) {
        removeContents(inner);
        unlinkat(folder, name, AT_REMOVEDIR);
      }
    }
  }
  close(folder);
}

}  // namespace

ScratchFolder::ScratchFolder(const char* prefix) {
  const TemporaryFolder temporary = temporaryFolder();
  if (!temporary.refusal.isEmpty()) {
    error_ = temporary.refusal;
    return;
  }
  std::string pattern =
      QFile::encodeName(temporary.path + QLatin1Char('/') + QLatin1String(prefix) + QStringLiteral("-XXXXXX"))
          .toStdString();
  if (mkdtemp(pattern.data()) != nullptr) {
    path_ = std::move(pattern);
  } else {
    error_ = QStringLiteral("no folder could be made in the temporary folder '%1' (%2)")
                 .arg(temporary.path, systemErrorText(errno));
  }
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) {
    return;
  }
  const int folder = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    removeContents(folder);
  }
  rmdir(path_.c_str());
}

QString ScratchFolder::filePath(const QString& name) const {
  return QFile::decodeName(QByteArray::fromStdString(path_)) + QLatin1Char('/') + name;
}

}  // namespace velto::simulation
