/*
 * Builds and checks the pieces of a REST call: encoded path segments, the API base, the endpoint
 * rule, UTF-8 lengths and the request itself.
 */
#include "zofta_rest_support.h"

namespace velto::app::rest {

QString segment(const QString& text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  const QByteArray bytes = text.toUtf8();
  QString encoded;
  // Room for the worst case, in which every byte becomes three characters.
  encoded.reserve(bytes.size() * 3);
  for (const char byte : bytes) {
    // Without the cast a byte above 0x7F could be negative, and its shifted value would index
    // outside kHexDigits.
    const auto c = static_cast<unsigned char>(byte);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded.append(QChar(c));
    } else {
      encoded.append(u'%');
      // High digit first: "/" is 0x2F and becomes %2F, while "é" is the two bytes C3 A9 and
      // becomes %C3%A9.
      encoded.append(QChar(kHexDigits[c >> 4]));
      encoded.append(QChar(kHexDigits[c & 0x0f]));
    }
  }
  return encoded;
}

QString apiBase(const QString& endpoint) {
  QString base = endpoint.trimmed();
  // Slashes go before the suffix test; otherwise "host/zofta/v1/" would get the suffix a second
  // time. Applying the function to its own result changes nothing.
  while (base.endsWith(u'/')) {
    base.chop(1);
  }
  if (!base.endsWith(QLatin1String("/zofta/v1"))) {
    base.append(QLatin1String("/zofta/v1"));
  }
  return base;
}

bool acceptableEndpoint(const QString& endpoint) {
  const QUrl url(endpoint, QUrl::TolerantMode);
  if (!url.isValid()) {
    return false;
  }
  const QString scheme = url.scheme();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    return false;
  }
  // A bare "?", "#" or "@" still counts as a query, fragment or user information.
  return !url.host(QUrl::FullyDecoded).isEmpty() && url.userInfo().isEmpty() && url.userName().isEmpty() &&
         !url.hasQuery() && !url.hasFragment();
}

qsizetype utf8Size(QStringView text) {
  qsizetype size = 0;
  const qsizetype length = text.size();
  for (qsizetype i = 0; i < length; ++i) {
    const char16_t unit = text[i].unicode();
    if (unit < 0x80) {
      size += 1;
    } else if (unit < 0x800) {
      size += 2;
    } else if (QChar::isHighSurrogate(unit) && i + 1 < length &&
               QChar::isLowSurrogate(text[i + 1].unicode())) {
      size += 4;
      // Skips the low surrogate already counted with its pair: "é" followed by U+1F600 is three
      // units and gives 2 + 4 = 6 bytes.
      ++i;
    } else {
      // Other units, lone surrogates included (encoded as U+FFFD), take three bytes.
      size += 3;
    }
  }
  return size;
}

QNetworkRequest jsonRequest(const QUrl& url, int transferTimeoutMs) {
  QNetworkRequest request(url);
  request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
  request.setTransferTimeout(transferTimeoutMs);
  // A redirect comes back to the caller as the reply itself, with its 3xx status.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  return request;
}

}  // namespace velto::app::rest
