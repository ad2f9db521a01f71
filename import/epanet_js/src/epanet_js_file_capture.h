#pragma once

// What a project read takes from disk: the chosen file and the two files SQLite reads beside it
// (its rollback journal and its write-ahead log), beside the file the chosen one resolves to. Each
// is looked at before it is opened (nothing but a regular file is opened, and a journal or log that
// is a link is refused, as SQLite follows none), opened once, the descriptor checked (the same
// regular file, within the size limit) and read; then every file is looked at again (its status,
// what its name and the chosen path resolve to, and its bytes read a second time), so that a file
// another program changed meanwhile is read again or refused, never taken half old and half new.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace velto::epanet_js {

struct EpanetJsCaptureControl {
  std::stop_token stop;
  // The read of the bytes ends here, as SQLite's work on them does.
  std::chrono::steady_clock::time_point end;
  std::chrono::milliseconds timeLimit{0};
  // Runs between a read and its second look (see EpanetJsReadControl::betweenReads).
  std::function<void()> betweenReads;
};

struct EpanetJsCapturedProject {
  // Empty when the files were captured; otherwise the whole message for the user.
  QString refusal;
  QByteArray main;
  // The journal's name beside the file the chosen one resolves to, read or not.
  QString journalName;
  std::optional<QByteArray> journal;
  std::optional<QByteArray> wal;
};

// How often a project that changes while it is read is read again before it is refused.
inline constexpr int kEpanetJsCaptureAttempts = 3;

// The refusal of a file above EpanetJsReadLimits::maxFileBytes, refused unread.
QString epanetJsFileTooLargeMessage(qint64 size);
// The refusal of a read that took longer than its limit, and the end of one that was stopped.
QString epanetJsTimeLimitMessage(std::chrono::milliseconds limit);
QString epanetJsStoppedMessage();
// A name read from a file or a link, as a message shows it: what is no printable text replaced, and
// cut short.
QString epanetJsShownFileName(const QByteArray& name);

EpanetJsCapturedProject captureEpanetJsProject(const QString& path, const EpanetJsCaptureControl& control);

}  // namespace velto::epanet_js
