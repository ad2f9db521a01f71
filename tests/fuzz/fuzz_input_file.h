#pragma once

// The fuzz input as a file: the import reads paths, not bytes. One scratch file per process.

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace velto::fuzz {

inline QString writeFuzzInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("fuzz.inp"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    std::abort();
  }
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  return path;
}

}  // namespace velto::fuzz
