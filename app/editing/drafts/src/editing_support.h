#pragma once

// Small pieces the editing library's files share: UUID forms, the lower-case hexadecimal SHA-256,
// strict Base64, and the writes of the edit queue and the intents. Those writes go through the
// store's file layer (velto::zofta::sys), so that a test can put a disk under them that loses
// what was not flushed when the power goes.

#include <velto/store/zofta_sys.h>

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace velto::app::editing_detail {

// Version 7 of the RFC 4122 variant, judged on the 16 big-endian bytes; false for the null UUID.
bool isUuidV7(const QUuid& uuid);

// The 36-character lower-case form without braces.
QString uuidText(const QUuid& uuid);

// True exactly for canonical lower-case UUIDv7 text.
bool isCanonicalUuidV7Text(QStringView text);

// True for canonical UUID text of any version: 36 lower-case hexadecimal digits and hyphens in
// groups of 8, 4, 4, 4 and 12; the null UUID's text included.
bool isCanonicalUuidText(QStringView text);

QString sha256Hex(const QByteArray& bytes);

// The bytes of standard padded Base64 text, or nothing when the text is not exactly the canonical
// encoding of a non-empty byte string (bad character, line break, missing padding, stray bits).
std::optional<QByteArray> decodeCanonicalBase64(const QByteArray& text);

// Flushes the directory's entries to stable storage (the store's `sys::syncDirectory`).
bool syncDirectory(const QString& path);

// The store's atomic and durable whole-file write (`sys::writeFileDurably`), for Qt paths.
using DurableWrite = zofta::sys::DurableWrite;
DurableWrite writeFileDurably(const QString& path, const QByteArray& bytes);

// Whether a write of `path` that has just failed with `error` (its errno) failed for want of
// room: the error says so, or the disk that holds the nearest existing folder above the path has
// none left (for the writers that keep no error number, such as a lock file's).
bool failedForWantOfRoom(const QString& path, int error);

// Removes the file's name; false when it cannot be removed (a missing file included).
bool removeFile(const QString& path);
// Removes the file's name and flushes its directory; false when either fails.
bool removeFileDurably(const QString& path);

}  // namespace velto::app::editing_detail
