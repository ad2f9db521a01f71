/*
 * Takes the name from the environment and tests it with one stat call; on failure the path stays
 * filled in beside the refusal.
 */
#include <velto/simulation/temporary_folder.h>

#include <velto/simulation/file_descriptor.h>

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace velto::simulation {

TemporaryFolder temporaryFolder() {
  TemporaryFolder folder;
  const QByteArray named = qgetenv("TMPDIR");
  folder.path = named.isEmpty() ? QStringLiteral("/tmp") : QFile::decodeName(named);
  // stat gets the bytes as they were set, while the decoded text serves the caller and the
  // messages.
  const QByteArray path = named.isEmpty() ? QByteArrayLiteral("/tmp") : named;
  struct stat status {};
  // stat follows symbolic links, so a link to a folder passes.
  if (::stat(path.constData(), &status) != 0) {
    folder.refusal = QStringLiteral("the temporary folder '%1' cannot be used (%2)")
                         .arg(folder.path, systemErrorText(errno));
  } else if (!S_ISDIR(status.st_mode)) {
    // A regular file is worded here because specialFileKind has no phrase for it.
    folder.refusal = QStringLiteral("the temporary folder '%1' is %2, not a folder")
                         .arg(folder.path, S_ISREG(status.st_mode) ? QStringLiteral("a file")
                                                                   : specialFileKind(status.st_mode));
  }
  return folder;
}

}  // namespace velto::simulation
