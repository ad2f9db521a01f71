#pragma once

// What the catalogue reader and writer share in talking to a database's REST API: the API base
// of an endpoint, the endpoint rule, path segments and JSON requests.

#include <QNetworkRequest>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace velto::app::rest {

// A branch's metadata, in UTF-8 bytes: the limits both the reader and the writer hold it to.
inline constexpr qsizetype kMaxDescriptionBytes = 512;
inline constexpr qsizetype kMaxTags = 12;
inline constexpr qsizetype kMaxTagBytes = 32;

// The UTF-8 bytes of the text, percent-encoded except for RFC 3986's unreserved characters.
QString segment(const QString& text);

// The endpoint without surrounding blanks and trailing "/", with "/zofta/v1" unless it ends so.
QString apiBase(const QString& endpoint);

// A valid http or https URL with a host, and without user information, query or fragment.
bool acceptableEndpoint(const QString& endpoint);

// The length of the text's UTF-8 encoding, without encoding it.
qsizetype utf8Size(QStringView text);

// A request that accepts JSON, gives up when no data moves for `transferTimeoutMs` and never
// follows a redirect.
QNetworkRequest jsonRequest(const QUrl& url, int transferTimeoutMs);

}  // namespace velto::app::rest
