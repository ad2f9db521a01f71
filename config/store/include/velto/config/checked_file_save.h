#pragma once

// A whole file written in the place of another only once it is complete: written beside its
// target, flushed, synced to the disk, each step checked, and only then renamed over the target.
// The library's own "committed" is not trusted alone: a flush that failed for want of room must
// never put an empty or cut file in the place of the old one.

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
