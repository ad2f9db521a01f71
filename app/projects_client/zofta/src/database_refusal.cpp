/*
 * Turns a database's refusal into a sentence a person can act on, and finds such sentences again
 * in longer texts. The databaseRefusalText() overloads feed refusal(), which tells a stopped
 * database from a refused request, picks a cause and takes the wording from stoppedText() or
 * refusedText(). The other public functions work on finished text: they search it for those same
 * translated sentences. So a text is recognised only while it holds the whole sentence unchanged,
 * in the language in use when it is searched.
 */
#include <velto/app/projects_client/database_refusal.h>

#include <velto/map_server/embedded_zofta_host.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonValue>
#include <QStorageInfo>

#include <algorithm>
#include <array>

namespace velto::app {
namespace {

// Less room than a commit of a small network takes counts as a full disk.
constexpr qint64 kNearlyFullBytes = 16LL * 1024 * 1024;

// What keeps the database from working, each said in the same words: why first, then what to do.
enum class Cause { DiskFull, ReadOnly, OpenFiles, Unknown };

// Unknown has no sentence here and gives an empty text, which tells refusal() to pass on the
// database's own message. An empty text is found in every string, so the searches below must not
// look for this one.
QString refusedText(Cause cause) {
  switch (cause) {
    case Cause::DiskFull:
      return QCoreApplication::translate(
          "DatabaseRefusal",
          "The disk that holds the database is full. Free space on it, then try "
          "again; nothing the database confirmed before is lost.");
    case Cause::ReadOnly:
      return QCoreApplication::translate(
          "DatabaseRefusal",
          "The folder that holds the database has become read-only. Make it writable again (check the disk "
          "and how it is mounted), then try again; nothing the database confirmed before is lost.");
    case Cause::OpenFiles:
      return QCoreApplication::translate(
          "DatabaseRefusal",
          "Too many files are open on this computer, so the database cannot open its own. Close other "
          "programs, or raise the limit of open files, then try again; nothing the database confirmed "
          "before is lost.");
    case Cause::Unknown:
      break;
  }
  return QString();
}

QString stoppedText(Cause cause) {
  switch (cause) {
    case Cause::DiskFull:
      return QCoreApplication::translate(
          "DatabaseRefusal",
          "The disk that holds the database is full, so the database stopped taking changes. Free some "
          "space on that disk, then quit VELTO and start it again; your draft is kept, and nothing the "
          "database confirmed is lost.");
    case Cause::ReadOnly:
      return QCoreApplication::translate(
          "DatabaseRefusal",
          "The folder that holds the database became read-only, so the database stopped taking changes. "
          "Make that folder writable again, then quit VELTO and start it again; your draft is kept, and "
          "nothing the database confirmed is lost.");
    case Cause::OpenFiles:
      return QCoreApplication::translate(
          "DatabaseRefusal",
          "Too many files were open on this computer, so the database stopped taking changes. Close other "
          "programs, or raise the limit of open files, then quit VELTO and start it again; your draft is "
          "kept, and nothing the database confirmed is lost.");
    case Cause::Unknown:
      break;
  }
  return QCoreApplication::translate(
      "DatabaseRefusal",
      "The database could not confirm a change it wrote, so it accepts no further changes until it "
      "is restarted. Quit and reopen VELTO (for a database on another computer, have its server "
      "restarted), then try again; nothing the database confirmed is lost.");
}

// When a text holds refusals for several causes, the first in this order wins: a full disk before
// a read-only folder, and that before open files.
constexpr std::array<Cause, 3> kKnownCauses{Cause::DiskFull, Cause::ReadOnly, Cause::OpenFiles};

// A cause as the database's replies name it (the error code of a refusal, or the "cause" of a
// database that stopped).
Cause causeNamed(const QString& name) {
  if (name == QLatin1String("insufficient_storage") || name == QLatin1String("disk_full")) {
    return Cause::DiskFull;
  }
  if (name == QLatin1String("read_only_storage")) {
    return Cause::ReadOnly;
  }
  if (name == QLatin1String("too_many_open_files")) {
    return Cause::OpenFiles;
  }
  return Cause::Unknown;
}

// For a local database that stopped without saying why: what its own service says, else what
// the disk shows now.
Cause localStopCause(const QString& directory) {
  if (directory.isEmpty()) {
    return Cause::Unknown;
  }
  // The service's own word comes first, because the disk may have changed since the stop: space
  // freed in the meantime would make a full disk look fine.
  const Cause named = causeNamed(map_server::embeddedZoftaStopCause(directory));
  if (named != Cause::Unknown) {
    return named;
  }
  const QStorageInfo storage(directory);
  if (!storage.isValid() || !storage.isReady()) {
    return Cause::Unknown;
  }
  if (storage.isReadOnly() || !QFileInfo(directory).isWritable()) {
    return Cause::ReadOnly;
  }
  // Strictly below 16 MiB counts as full: 10 MiB free gives DiskFull, exactly 16 MiB gives
  // Unknown.
  return storage.bytesAvailable() < kNearlyFullBytes ? Cause::DiskFull : Cause::Unknown;
}

// Compared as a whole and untranslated: with one word more or less in the message, a stop sent
// without the "stopped" flag is treated as an ordinary refusal.
bool asksRestart(const QString& message) {
  return message == QLatin1String("catalogue publication status is uncertain; restart the database server");
}

QString refusal(const QString& message, const QString& code, bool stopped, const QString& stopCause,
                const QString& databaseDirectory) {
  // Without the flag, only this message with the code "unavailable" or no code means a stop; the
  // same message under another code is an ordinary refusal.
  const bool restart = (code == QLatin1String("unavailable") || code.isEmpty()) && asksRestart(message);
  if (stopped || restart) {
    const Cause named = causeNamed(stopCause);
    // With the flag set, the database's cause is final, even when it is Unknown; the local disk is
    // examined only for a stop known by its message alone that names no cause.
    return stoppedText(named != Cause::Unknown || stopped ? named : localStopCause(databaseDirectory));
  }
  if (const QString text = refusedText(causeNamed(code)); !text.isEmpty()) {
    return text;
  }
  return message;
}

}  // namespace

QString databaseRefusalText(const QString& message, const QString& code, const QString& databaseDirectory) {
  return refusal(message, code, false, QString(), databaseDirectory);
}

QString databaseRefusalText(const QJsonObject& error, const QString& databaseDirectory) {
  return refusal(error.value(QLatin1String("message")).toString(),
                 error.value(QLatin1String("code")).toString(),
                 error.value(QLatin1String("stopped")).toBool(),
                 error.value(QLatin1String("cause")).toString(), databaseDirectory);
}

bool refusalSaysDiskFull(const QString& text) {
  return text.contains(refusedText(Cause::DiskFull)) || text.contains(stoppedText(Cause::DiskFull));
}

bool refusalAsksRestart(const QString& text) {
  // Tested apart because kKnownCauses does not hold Unknown.
  if (text.contains(stoppedText(Cause::Unknown))) {
    return true;
  }
  return std::any_of(kKnownCauses.begin(), kKnownCauses.end(),
                     [&](Cause cause) { return text.contains(stoppedText(cause)); });
}

bool refusalSaysWhatToDo(const QString& text) {
  return !refusalAdvice(text).isEmpty();
}

// The result need not occur in the text: a general stop beside a full-disk refusal gives the
// full-disk stop sentence.
QString refusalAdvice(const QString& text) {
  // A stopped database is said first: no retry mends it, whatever else failed beside it.
  for (const Cause cause : kKnownCauses) {
    if (text.contains(stoppedText(cause))) {
      return stoppedText(cause);
    }
  }
  const auto refused = std::find_if(kKnownCauses.begin(), kKnownCauses.end(),
                                    [&](Cause cause) { return text.contains(refusedText(cause)); });
  if (text.contains(stoppedText(Cause::Unknown))) {
    // A refusal for a cause beside a stop that gave none: the stop was most likely that cause.
    return stoppedText(refused != kKnownCauses.end() ? *refused : Cause::Unknown);
  }
  return refused != kKnownCauses.end() ? refusedText(*refused) : QString();
}

}  // namespace velto::app
