#include <velto/config/checked_file_save.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <unistd.h>

#include <cerrno>

namespace velto::config {
namespace {

// Why the step that set `error` (an errno, 0 when it set none) failed; the new file beside the
// target is dropped. Want of room is told as such: the error number says so, or the disk has less
// room left than the file asks.
FileSaveResult refused(QSaveFile& file, int error, qint64 size) {
  FileSaveResult result;
  const QStorageInfo storage(QFileInfo(file.fileName()).absolutePath());
  result.diskFull = error == ENOSPC || error == EDQUOT ||
                    (storage.isValid() && storage.isReady() && storage.bytesAvailable() < size);
  result.error = result.diskFull ? QCoreApplication::translate("CheckedFileSave", "The disk is full.")
                                 : file.errorString();
  file.cancelWriting();
  return result;
}

}  // namespace

FileSaveResult saveFileChecked(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) {
    return refused(file, errno, 0);
  }
  // The buffered bytes go out at the flush: its failure, not the commit's answer, tells a full disk.
  errno = 0;
  if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
    return refused(file, errno, bytes.size());
  }
  errno = 0;
  if (::fsync(file.handle()) != 0) {
    return refused(file, errno, bytes.size());
  }
  errno = 0;
  if (!file.commit()) {
    return refused(file, errno, bytes.size());
  }
  return {true, false, QString()};
}

}  // namespace velto::config
