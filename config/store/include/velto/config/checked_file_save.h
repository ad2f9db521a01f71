#pragma once

// The window's save of a whole file over a user's: by the rule every writer of the toolkit uses
// (velto/files/replacing_file.h), so that it keeps what the old file had and leaves it byte for
// byte on any failure; the new file is on the disk before it replaces the old one (its folder, as
// before, is left for the system to write).

#include <QByteArray>
#include <QString>

namespace velto::config {

struct FileSaveResult {
  bool saved = false;
  bool diskFull = false;  // it failed for want of room
  QString error;          // why it failed, for the user: "The disk is full." for want of room
};

// Replaces the file at `path` (or makes it) with `bytes`. On failure the old file is left byte for
// byte and nothing is left beside it.
FileSaveResult saveFileChecked(const QString& path, const QByteArray& bytes);

}  // namespace velto::config
