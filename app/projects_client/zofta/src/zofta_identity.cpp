/*
 * Recognises and shortens version 7 UUIDs, creates new ones, and checks that a server's reply
 * names the same model codec fingerprint as this program.
 */
#include "velto/app/projects_client/zofta_identity.h"

#include <velto/model/model_codec_fingerprint.h>
#include <velto/store/object_id.h>

namespace velto::app {

namespace {

bool isLowerHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

}  // namespace

// Accepts only the lower-case 8-4-4-4-12 form. Position 14 holds the version digit; position 19
// holds the variant, whose top bits 10 allow just 8, 9, a and b.
bool ZoftaIdentity::isUuidV7(QStringView text) {
  if (text.size() != 36) {
    return false;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != u'-') {
        return false;
      }
    } else if (i == 14) {
      if (c != u'7') {
        return false;
      }
    } else if (i == 19) {
      if (c != u'8' && c != u'9' && c != u'a' && c != u'b') {
        return false;
      }
    } else if (!isLowerHexDigit(c)) {
      return false;
    }
  }
  return true;
}

QString ZoftaIdentity::shortLabel(const QString& text) {
  if (isUuidV7(text)) {
    // A version 7 UUID starts with its millisecond timestamp. The first 12 characters hold 11 hex
    // digits, or 44 of its 48 bits, so identifiers made within the same 16 ms would look alike;
    // the tail tells them apart.
    return text.right(12);
  }
  if (text.size() <= 12) {
    return text;
  }
  return text.left(12);
}

QString ZoftaIdentity::newUuidV7() {
  return QString::fromStdString(zofta::UuidV7::generate().toString());
}

QString ModelCodecCompatibility::fingerprint() {
  return QString::fromLatin1(model::kModelCodecFingerprint);
}

// An empty result means compatible. A missing, non-string or empty fingerprint is an error, not a
// match.
QString ModelCodecCompatibility::error(const QJsonObject& reply) {
  const QJsonValue member = reply.value(QStringLiteral("modelCodecFingerprint"));
  const QString advertised = member.isString() ? member.toString() : QString();
  if (advertised.isEmpty()) {
    return QStringLiteral(
        "MODEL codec compatibility cannot be verified: ZOFTA does not advertise a fingerprint. "
        "Rebuild and restart ZOFTA.");
  }
  const QString own = fingerprint();
  if (advertised == own) {
    return {};
  }
  return QStringLiteral(
             "MODEL codec mismatch between GUI and ZOFTA (GUI %1, ZOFTA %2). Rebuild both against "
             "identical VELTO-SERVER-MODEL sources and restart both processes.")
      .arg(own, advertised);
}

}  // namespace velto::app
