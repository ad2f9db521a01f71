#include <velto/config/checked_file_save.h>
#include <velto/files/replacing_file.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velto::config {

FileSaveResult saveFileChecked(const QString& path, const QByteArray& bytes) {
  int error = 0;
  const bool saved = velto::files::replaceFile(
      QFile::encodeName(path).toStdString(), velto::files::Replacement::kRenamedBytesOnDisk,
      [&](std::FILE* out) {
        return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out) ==
               static_cast<std::size_t>(bytes.size());
      },
      nullptr, &error);
  if (saved)
    return {true, false, QString()};
  // Want of room is told as such: the error number says so, or the disk has less room left than
  // the file asks.
  FileSaveResult result;
  const QStorageInfo storage(QFileInfo(path).absolutePath());
  result.diskFull = velto::files::lacksRoom(error) ||
                    (storage.isValid() && storage.isReady() && storage.bytesAvailable() < bytes.size());
  result.error = result.diskFull ? QCoreApplication::translate("CheckedFileSave", "The disk is full.")
                                 : QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
  return result;
}

}  // namespace velto::config
