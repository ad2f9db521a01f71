#include <velto/map_server/provider_catalog_loopback_api.h>

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>

namespace velto::map_server {

namespace {

constexpr QByteArrayView kCatalogApiTerminator("\r\n\r\n");

const QByteArray& catalogApiProvidersPath() {
  static const QByteArray path("/map/v1/providers");
  return path;
}

bool isCatalogApiPath(const QByteArray& path) {
  return path == "/map/v1/providers" || path == "/map/v1/providers/available" ||
         path == "/map/v1/providers/inherited" || path == "/map/v1/providers/upstreams" ||
         path == "/map/v1/providers/acquisition";
}

const char* catalogApiReason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 503:
      return "Service Unavailable";
    default:
      return "Internal Server Error";
  }
}

QByteArray catalogApiError(const char* message) {
  return QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(message)}})
      .toJson(QJsonDocument::Compact);
}

QByteArray catalogApiError(const QString& message) {
  return QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}).toJson(QJsonDocument::Compact);
}

const QByteArray& catalogApiOk() {
  static const QByteArray ok(R"({"ok":true})");
  return ok;
}

// A version-4 UUID from the system's cryptographic source, lower-case without braces.
QByteArray makeCatalogApiKey() {
  std::array<quint32, 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
  QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
  bytes[6] = char((quint8(bytes[6]) & 0x0f) | 0x40);
  bytes[8] = char((quint8(bytes[8]) & 0x3f) | 0x80);
  return QUuid::fromRfc4122(bytes).toByteArray(QUuid::WithoutBraces);
}

// Compares the whole key whatever the offered text, so the time taken tells nothing of a prefix.
bool catalogApiKeyEquals(const QByteArray& offered, const QByteArray& key) {
  unsigned difference = offered.size() == key.size() ? 0u : 1u;
  for (qsizetype i = 0; i < key.size(); ++i) {
    const char mine = key.at(i);
    const char theirs = i < offered.size() ? offered.at(i) : char(~mine);
    difference |= unsigned(quint8(mine ^ theirs));
  }
  return difference == 0;
}

bool isCatalogApiHex(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A UUID in the 8-4-4-4-12 form that is not the nil UUID. Loose: braces and either letter case
// allowed; canonical: exactly 36 lower-case characters.
bool isCatalogApiUuid(const QString& text, bool canonical) {
  QStringView digits(text);
  if (!canonical && digits.size() == 38 && digits.front() == u'{' && digits.back() == u'}') {
    digits = digits.mid(1, 36);
  }
  if (digits.size() != 36) {
    return false;
  }
  bool nonZero = false;
  for (qsizetype i = 0; i < 36; ++i) {
    const QChar c = digits[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != u'-') {
        return false;
      }
      continue;
    }
    if (!isCatalogApiHex(c) || (canonical && c >= u'A' && c <= u'F')) {
      return false;
    }
    nonZero = nonZero || c != u'0';
  }
  return nonZero;
}

std::optional<QJsonObject> catalogApiObject(const QByteArray& body) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return std::nullopt;
  }
  return document.object();
}

QList<QByteArray> catalogApiHeaderLines(const QByteArray& headerBlock) {
  QList<QByteArray> lines = headerBlock.split('\n');
  for (QByteArray& line : lines) {
    line = line.trimmed();
  }
  return lines;
}

// The text after a header name (matched in any letter case, colon included), trimmed; null when
// the line is another header.
std::optional<QByteArray> catalogApiHeaderValue(const QByteArray& line, QByteArrayView nameWithColon) {
  if (line.size() < nameWithColon.size() ||
      QByteArrayView(line).first(nameWithColon.size()).compare(nameWithColon, Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  return line.mid(nameWithColon.size()).trimmed();
}

struct CatalogApiConnection {
  QByteArray buffer;
  bool done = false;
};

}  // namespace

ProviderCatalogFrame frameProviderCatalogRequest(const QByteArray& buffer) {
  using State = ProviderCatalogFrame::State;
  if (buffer.size() > kProviderCatalogRequestLimit) {
    return {State::TooLarge, 0};
  }
  const qsizetype end = buffer.indexOf(kCatalogApiTerminator);
  if (end < 0) {
    return {State::NeedMore, 0};
  }
  qsizetype declared = 0;
  for (const QByteArray& line : catalogApiHeaderLines(buffer.left(end))) {
    const std::optional<QByteArray> value = catalogApiHeaderValue(line, "content-length:");
    if (!value) {
      continue;
    }
    if (value->isEmpty()) {
      return {State::TooLarge, 0};
    }
    qsizetype length = 0;
    for (const char c : *value) {
      if (c < '0' || c > '9') {
        return {State::TooLarge, 0};
      }
      length = length * 10 + (c - '0');
      if (length > kProviderCatalogRequestLimit) {
        return {State::TooLarge, 0};
      }
    }
    declared = length;
  }
  const qsizetype total = end + kCatalogApiTerminator.size() + declared;
  if (buffer.size() < total) {
    return {State::NeedMore, 0};
  }
  return {State::Complete, total};
}

QByteArray providerCatalogAnswer(int status, const QByteArray& body) {
  QByteArray answer;
  answer.reserve(body.size() + 128);
  answer += "HTTP/1.1 ";
  answer += QByteArray::number(status);
  answer += ' ';
  answer += catalogApiReason(status);
  answer +=
      "\r\nContent-Type: application/json\r\nCache-Control: no-store\r\nConnection: "
      "close\r\nContent-Length: ";
  answer += QByteArray::number(body.size());
  answer += "\r\n\r\n";
  answer += body;
  return answer;
}

ProviderCatalogLoopbackApi::ProviderCatalogLoopbackApi(ProviderCatalogApiBackend& backend, QObject* parent,
                                                       ProviderCatalogApiOptions options)
    : QObject(parent),
      backend_(backend),
      options_(options),
      server_(new QTcpServer(this)),
      apiKey_(makeCatalogApiKey()) {
  connect(server_, &QTcpServer::newConnection, this, &ProviderCatalogLoopbackApi::acceptConnections);
}

ProviderCatalogLoopbackApi::~ProviderCatalogLoopbackApi() = default;

bool ProviderCatalogLoopbackApi::listen() {
  if (server_->isListening()) {
    return true;
  }
  if (!server_->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
    qCritical("Cannot start embedded MAP provider editor: %s", qUtf8Printable(server_->errorString()));
    return false;
  }
  return true;
}

bool ProviderCatalogLoopbackApi::isListening() const {
  return server_->isListening();
}

quint16 ProviderCatalogLoopbackApi::port() const {
  return server_->isListening() ? server_->serverPort() : 0;
}

map::MapServerRestConfiguration ProviderCatalogLoopbackApi::catalogServer() const {
  map::MapServerRestConfiguration record;
  if (server_->isListening()) {
    record.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort());
    record.apiKey = apiKey_;
    record.deleteApiKey = apiKey_;
  }
  return record;
}

// The property of a connection whose request has come whole: it no longer waits on its peer.
constexpr char kCatalogAnswered[] = "veltoCatalogAnswered";

bool ProviderCatalogLoopbackApi::admitConnection() {
  open_.removeIf([](const QPointer<QTcpSocket>& socket) {
    return socket.isNull() || socket->state() == QAbstractSocket::UnconnectedState;
  });
  if (std::size_t(open_.size()) < options_.maxConnections) {
    return true;
  }
  for (qsizetype i = 0; i < open_.size(); ++i) {
    QTcpSocket* waiting = open_.at(i);
    if (!waiting->property(kCatalogAnswered).toBool()) {
      open_.removeAt(i);
      waiting->abort();
      waiting->deleteLater();
      return true;
    }
  }
  return false;
}

void ProviderCatalogLoopbackApi::acceptConnections() {
  while (server_->hasPendingConnections()) {
    QTcpSocket* socket = server_->nextPendingConnection();
    if (socket == nullptr) {
      return;
    }
    socket->setParent(this);
    if (!admitConnection()) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    open_.append(socket);
    auto connection = std::make_shared<CatalogApiConnection>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, connection] {
      if (connection->done) {
        socket->readAll();
        return;
      }
      connection->buffer += socket->readAll();
      const ProviderCatalogFrame frame = frameProviderCatalogRequest(connection->buffer);
      if (frame.state == ProviderCatalogFrame::State::NeedMore) {
        return;
      }
      connection->done = true;
      socket->setProperty(kCatalogAnswered, true);
      QByteArray answer = frame.state == ProviderCatalogFrame::State::TooLarge
                              ? providerCatalogAnswer(413, QByteArrayLiteral("{}"))
                              : respond(connection->buffer.left(frame.length));
      connection->buffer = QByteArray();
      socket->write(answer);
      socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Closed without an answer when no complete request came in time.
    const auto end = [socket] {
      if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
      } else {
        socket->disconnectFromHost();
      }
    };
    if (options_.startLifetime) {
      options_.startLifetime(options_.connectionLifetime, socket, end);
    } else {
      QTimer::singleShot(options_.connectionLifetime, Qt::CoarseTimer, socket, end);
    }
    if (socket->bytesAvailable() > 0) {
      emit socket->readyRead();
    }
  }
}

bool ProviderCatalogLoopbackApi::hostAndOriginAccepted(const QList<QByteArray>& lines) const {
  const QByteArray ownPort = QByteArray::number(port());
  int hosts = 0;
  bool hostMatches = false;
  for (const QByteArray& line : lines) {
    // Any Origin, an empty one included, comes from a browser page.
    if (catalogApiHeaderValue(line, "origin:")) {
      return false;
    }
    const std::optional<QByteArray> host = catalogApiHeaderValue(line, "host:");
    if (!host) {
      continue;
    }
    ++hosts;
    const qsizetype colon = host->lastIndexOf(':');
    const QByteArray name = colon < 0 ? *host : host->left(colon);
    const QByteArray hostPort = colon < 0 ? QByteArray() : host->mid(colon + 1);
    hostMatches = hostPort == ownPort && (name == "127.0.0.1" || name == "localhost");
  }
  return hosts == 1 && hostMatches;
}

bool ProviderCatalogLoopbackApi::keyAccepted(const QList<QByteArray>& lines) const {
  bool accepted = false;
  for (const QByteArray& line : lines) {
    if (const std::optional<QByteArray> offered = catalogApiHeaderValue(line, "x-api-key:")) {
      accepted = catalogApiKeyEquals(*offered, apiKey_) || accepted;
    }
  }
  return accepted;
}

QByteArray ProviderCatalogLoopbackApi::respond(const QByteArray& request) {
  const qsizetype end = request.indexOf(kCatalogApiTerminator);
  const QList<QByteArray> lines = catalogApiHeaderLines(end < 0 ? request : request.left(end));
  const QList<QByteArray> parts = lines.value(0).split(' ');
  if (parts.size() < 2) {
    return providerCatalogAnswer(404, QByteArrayLiteral("{}"));
  }
  if (!hostAndOriginAccepted(lines)) {
    return providerCatalogAnswer(403, QByteArrayLiteral("{}"));
  }
  const QByteArray& path = parts.at(1);
  if (!isCatalogApiPath(path)) {
    return providerCatalogAnswer(404, QByteArrayLiteral("{}"));
  }
  if (!keyAccepted(lines)) {
    return providerCatalogAnswer(403, QByteArrayLiteral("{}"));
  }
  const QByteArray& method = parts.at(0);
  const QByteArray body = end < 0 ? QByteArray() : request.mid(end + kCatalogApiTerminator.size());
  if (method == "GET" && path == catalogApiProvidersPath()) {
    return providerCatalogAnswer(200, backend_.catalogJson());
  }
  if (method == "GET" && path == "/map/v1/providers/available") {
    return providerCatalogAnswer(200, backend_.hasCatalog() ? backend_.encodedAvailable() : QByteArray("{}"));
  }
  if (method == "PUT" && path == catalogApiProvidersPath()) {
    QString error;
    if (!backend_.storeCatalog(body, &error)) {
      return providerCatalogAnswer(400, catalogApiError(error));
    }
    return providerCatalogAnswer(200, catalogApiOk());
  }
  if (method == "PUT" && path == "/map/v1/providers/inherited") {
    return putInherited(body);
  }
  if (method == "PUT" && path == "/map/v1/providers/upstreams") {
    return putUpstreams(body);
  }
  if (method == "PUT" && path == "/map/v1/providers/acquisition") {
    return putAcquisition(body);
  }
  return providerCatalogAnswer(405, QByteArrayLiteral("{}"));
}

QByteArray ProviderCatalogLoopbackApi::putInherited(const QByteArray& body) {
  if (!backend_.settingsAvailable()) {
    return providerCatalogAnswer(400, catalogApiError("MAP settings are unavailable"));
  }
  const std::optional<QJsonObject> object = catalogApiObject(body);
  const QString id = object ? object->value(QStringLiteral("id")).toString() : QString();
  if (!object || !isCatalogApiUuid(id, false) || !object->value(QStringLiteral("enabled")).isBool()) {
    return providerCatalogAnswer(400, catalogApiError("Invalid inherited provider request"));
  }
  const bool enabled = object->value(QStringLiteral("enabled")).toBool();
  bool inherited = false;
  for (const AvailableMapProvider& entry : backend_.available()) {
    if (entry.origin == 1 && entry.provider.id == id) {
      inherited = true;
      break;
    }
  }
  if (!inherited) {
    return providerCatalogAnswer(404, catalogApiError("Provider is not inherited"));
  }
  const QSet<QString> stored = backend_.disabledInheritedProviders();
  QSet<QString> changed = stored;
  if (enabled) {
    changed.remove(id);
  } else {
    changed.insert(id);
  }
  if (changed == stored) {
    return providerCatalogAnswer(200, catalogApiOk());
  }
  QString error;
  if (!backend_.saveDisabledInheritedProviders(changed, &error)) {
    return providerCatalogAnswer(400, catalogApiError(error));
  }
  return providerCatalogAnswer(200, catalogApiOk());
}

QByteArray ProviderCatalogLoopbackApi::putUpstreams(const QByteArray& body) {
  if (!backend_.settingsAvailable()) {
    return providerCatalogAnswer(400, catalogApiError("MAP settings unavailable"));
  }
  const std::optional<QJsonObject> object = catalogApiObject(body);
  const QString id = object ? object->value(QStringLiteral("id")).toString() : QString();
  const QJsonValue names = object ? object->value(QStringLiteral("upstreams")) : QJsonValue();
  if (!object || !isCatalogApiUuid(id, false) || !names.isArray() || names.toArray().size() > 32) {
    return providerCatalogAnswer(400, catalogApiError("Invalid route request"));
  }
  const QList<AvailableMapProvider> available = backend_.available();
  const AvailableMapProvider* entry = nullptr;
  for (const AvailableMapProvider& candidate : available) {
    if (candidate.provider.id == id) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    return providerCatalogAnswer(404, catalogApiError("Unknown provider"));
  }
  QStringList selected;
  for (const QJsonValue& name : names.toArray()) {
    const QString text = name.toString();
    if (!name.isString() || !entry->upstreams.contains(text) || selected.contains(text)) {
      return providerCatalogAnswer(400, catalogApiError("Unknown or duplicate upstream"));
    }
    selected.append(text);
  }
  const QHash<QString, QStringList> stored = backend_.upstreamRoutes();
  QHash<QString, QStringList> changed = stored;
  if (selected.isEmpty()) {
    changed.remove(id);
  } else {
    changed.insert(id, selected);
  }
  if (changed == stored) {
    return providerCatalogAnswer(200, catalogApiOk());
  }
  QString error;
  if (!backend_.saveUpstreamRoutes(changed, &error)) {
    return providerCatalogAnswer(409, catalogApiError(error));
  }
  return providerCatalogAnswer(200, catalogApiOk());
}

QByteArray ProviderCatalogLoopbackApi::putAcquisition(const QByteArray& body) {
  if (!backend_.settingsAvailable()) {
    return providerCatalogAnswer(503, catalogApiError("MAP settings unavailable"));
  }
  const std::optional<QJsonObject> object = catalogApiObject(body);
  const QString id = object ? object->value(QStringLiteral("id")).toString() : QString();
  const QJsonValue modeValue = object ? object->value(QStringLiteral("mode")) : QJsonValue();
  const QString modeText = modeValue.isString() ? modeValue.toString() : QString();
  std::optional<MapProviderAcquisitionMode> mode;
  if (modeText == u"automatic") {
    mode = MapProviderAcquisitionMode::Automatic;
  } else if (modeText == u"cascade") {
    mode = MapProviderAcquisitionMode::Cascade;
  } else if (modeText == u"direct") {
    mode = MapProviderAcquisitionMode::Direct;
  }
  if (!object || !isCatalogApiUuid(id, true) || !mode) {
    return providerCatalogAnswer(400, catalogApiError("Invalid acquisition mode"));
  }
  const QList<AvailableMapProvider> available = backend_.available();
  const AvailableMapProvider* entry = nullptr;
  for (const AvailableMapProvider& candidate : available) {
    if (candidate.provider.id == id) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    return providerCatalogAnswer(404, catalogApiError("Unknown provider"));
  }
  if (*mode == MapProviderAcquisitionMode::Direct && !entry->directFetchAllowed) {
    return providerCatalogAnswer(403, catalogApiError("Direct acquisition forbidden"));
  }
  const QHash<QString, MapProviderAcquisitionMode> stored = backend_.acquisitionModes();
  QHash<QString, MapProviderAcquisitionMode> changed = stored;
  const MapProviderAcquisitionMode defaultMode =
      entry->origin == 1 ? MapProviderAcquisitionMode::Cascade : MapProviderAcquisitionMode::Automatic;
  if (*mode != MapProviderAcquisitionMode::Direct && *mode == defaultMode) {
    changed.remove(id);
  } else {
    changed.insert(id, *mode);
  }
  if (changed == stored) {
    return providerCatalogAnswer(200, catalogApiOk());
  }
  QString error;
  if (!backend_.saveAcquisitionModes(changed, &error)) {
    return providerCatalogAnswer(409, catalogApiError(error));
  }
  return providerCatalogAnswer(200, catalogApiOk());
}

}  // namespace velto::map_server
