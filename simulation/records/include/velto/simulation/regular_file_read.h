#pragma once

// Reading a file a user chose: the path is opened once, without waiting on a pipe, and only a
// plain file is read, from that descriptor and up to a size limit. What the path names later
// (another file moved in its place) is never looked at.

#include <QByteArray>
#include <QString>

#include <functional>

namespace velto::simulation {

struct RegularFileRead {
  QByteArray bytes;
  QString error;         // why nothing was read, for the user; empty when read
  bool stopped = false;  // the caller's stop ended the reading
  qint64 size = -1;      // the plain file's size as its descriptor told it, -1 when not known

  bool ok() const { return error.isEmpty() && !stopped; }
};

// The bytes of the plain file at `path`, at most `maxBytes` of them (a larger file, or one that
// grows past the limit while it is read, is refused). `stop` is asked between pieces of the read.
// Never throws: a lack of memory is a refusal too.
RegularFileRead readRegularFile(const QString& path, qint64 maxBytes, const std::function<bool()>& stop = {});

}  // namespace velto::simulation
