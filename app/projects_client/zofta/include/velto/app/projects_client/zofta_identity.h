#pragma once

// The identity rules every client of a database shares: canonical UUIDv7 texts (recognised,
// shortened for display, made) and the model codec fingerprint check of a database's reply.
// Stateless; the texts of the fingerprint check are fixed English.

#include <QJsonObject>
#include <QString>
#include <QStringView>

namespace velto::app {

class ZoftaIdentity {
public:
  // Exactly 36 lower-case characters: hyphens at 8, 13, 18 and 23, "7" at 14, one of "89ab" at
  // 19, hexadecimal digits elsewhere.
  static bool isUuidV7(QStringView text);
  // At most 12 characters: a UUIDv7's random tail, a short text itself, else its first 12.
  static QString shortLabel(const QString& text);
  // A new UUIDv7 in canonical lower-case text.
  static QString newUuidV7();
};

class ModelCodecCompatibility {
public:
  // The fingerprint this program was built with.
  static QString fingerprint();
  // Empty when the reply's "modelCodecFingerprint" equals ours exactly, else the message.
  static QString error(const QJsonObject& reply);
};

}  // namespace velto::app
