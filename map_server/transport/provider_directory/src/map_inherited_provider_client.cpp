/*
 * Reads an HTTP map server's list of available providers, keeps it as two views, and sends changes
 * back. A reload goes from refresh through finishCatalog to parseMapAvailableProviders, and the
 * held lists are replaced only when the whole body parses, so a failed reload leaves the earlier
 * ones in place. The setters check their arguments against those lists and then share sendUpdate,
 * which lets one change run at a time and reloads afterwards. A generation counter ties each
 * catalogue reply to the latest request, so setServer must come before the first refresh.
 */
#include <velto/map_server/map_inherited_provider_client.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::map_server {

namespace {

constexpr int kInheritedClientProviderLimit = 256;
constexpr int kInheritedClientTimeoutMs = 10000;

// QUuid yields the null id for text it can't parse, so one test refuses malformed text and the
// all-zero id alike.
bool isInheritedClientUuid(const QString& text) {
  return !QUuid::fromString(text).isNull();
}

QString inheritedClientBase(const map::MapServerRestConfiguration& server) {
  QString base = server.baseUrl.trimmed();
  while (base.endsWith(u'/')) {
    base.chop(1);
  }
  return base;
}

QNetworkRequest makeInheritedClientRequest(const map::MapServerRestConfiguration& server, const QString& path,
                                           bool write) {
  QNetworkRequest request(QUrl(inheritedClientBase(server) + path, QUrl::TolerantMode));
  // A redirect is an ordinary answer other than 200.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // A stalled transfer is aborted after 10 seconds and still emits finished. Without this a silent
  // server could leave updating_ set and block every later change.
  request.setTransferTimeout(kInheritedClientTimeoutMs);
  request.setRawHeader("Accept", "application/json");
  // Writes carry deleteApiKey and reads carry apiKey. An empty key sends no header at all, which
  // for writes can't happen because updatePossible demands one.
  const QByteArray& key = write ? server.deleteApiKey : server.apiKey;
  if (!key.isEmpty()) {
    request.setRawHeader("X-API-Key", key);
  }
  if (write) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  }
  return request;
}

// An integral JSON number within 32 bits, else the default.
std::int32_t inheritedClientZoom(const QJsonValue& value, std::int32_t fallback) {
  // A numeric string such as "12" isn't a JSON number and takes the fallback, as do 12.5 and
  // 3000000000; 12.0 is accepted as 12. The range test must come before the cast, since converting
  // an out-of-range double to an integer is undefined.
  if (!value.isDouble()) {
    return fallback;
  }
  const double number = value.toDouble();
  if (!std::isfinite(number) || std::floor(number) != number ||
      number < double(std::numeric_limits<std::int32_t>::min()) ||
      number > double(std::numeric_limits<std::int32_t>::max())) {
    return fallback;
  }
  return std::int32_t(number);
}

QString inheritedClientText(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).toString();
}

}  // namespace

// All or nothing: one bad entry refuses the whole body, so the caller never sees a partial list.
// The error text is written only on refusal and the pointer must not be null. Each kept entry
// becomes a route; inherited ones also become a provider entry.
std::optional<MapAvailableProviderAnswer> parseMapAvailableProviders(const QByteArray& body, QString* error) {
  const auto refuse = [error](const char* message) {
    *error = QString::fromUtf8(message);
    return std::nullopt;
  };
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
      !document.object().value(QStringLiteral("providers")).isArray()) {
    return refuse("Invalid MAP available-provider response");
  }
  const QJsonArray elements = document.object().value(QStringLiteral("providers")).toArray();
  // Counts the raw elements, including those skipped below for their origin: 256 pass, 257 are
  // refused.
  if (elements.size() > kInheritedClientProviderLimit) {
    return refuse("MAP available-provider catalog is too large");
  }
  MapAvailableProviderAnswer answer;
  QSet<QString> inheritedIds;
  for (const QJsonValue& element : elements) {
    if (!element.isObject()) {
      return refuse("Invalid MAP provider entry");
    }
    const QJsonObject object = element.toObject();
    const QString origin = inheritedClientText(object, "origin");
    // An entry of another origin is passed over before its other fields are checked, so it can't
    // fail the answer, whereas an element that isn't an object does.
    if (origin != u"local" && origin != u"inherited") {
      continue;
    }
    const bool inherited = origin == u"inherited";
    map::MapProviderRouteEntry route;
    route.id = inheritedClientText(object, "id");
    route.name = inheritedClientText(object, "name");
    route.inherited = inherited;
    const QJsonValue mode = object.value(QStringLiteral("acquisition_mode"));
    route.acquisitionMode = mode.isString()
                                ? mode.toString()
                                : (inherited ? QStringLiteral("cascade") : QStringLiteral("automatic"));
    const QJsonValue direct = object.value(QStringLiteral("direct_fetch_allowed"));
    // Only a local provider with a literal JSON true gets direct fetching; an inherited one stays
    // false whatever the server sends. setAcquisitionMode relies on this flag later.
    route.directFetchAllowed = !inherited && direct.isBool() && direct.toBool();
    if (route.acquisitionMode != u"automatic" && route.acquisitionMode != u"cascade" &&
        route.acquisitionMode != u"direct") {
      return refuse("Invalid MAP provider acquisition mode");
    }
    // The mode must agree with the flag just computed, so an inherited entry in direct mode
    // refuses the whole answer.
    if (!route.directFetchAllowed && route.acquisitionMode == u"direct") {
      return refuse("MAP advertises forbidden direct acquisition");
    }
    const QJsonValue upstreams = object.value(QStringLiteral("upstreams"));
    QStringList allUpstreams;
    for (const QJsonValue& name : upstreams.toArray()) {
      if (!name.isString()) {
        continue;
      }
      // Two lists are built from the same names: ["a","b","a"] gives a, b, a for the inherited
      // entry and a, b for the route, whose names serve as a set of choices.
      allUpstreams.append(name.toString());
      if (!route.upstreams.contains(name.toString())) {
        route.upstreams.append(name.toString());
      }
    }
    const QJsonValue selected = object.value(QStringLiteral("selected_upstreams"));
    // An array, even an empty one, is an explicit choice, filtered to known names in its own
    // order: with upstreams a and b, ["b","x","b"] selects just b. When the field is missing or
    // isn't an array, every upstream counts as selected.
    if (selected.isArray()) {
      for (const QJsonValue& name : selected.toArray()) {
        if (name.isString() && route.upstreams.contains(name.toString()) &&
            !route.selectedUpstreams.contains(name.toString())) {
          route.selectedUpstreams.append(name.toString());
        }
      }
    } else {
      route.selectedUpstreams = route.upstreams;
    }
    if (!isInheritedClientUuid(route.id) || route.name.isEmpty()) {
      return refuse("Invalid MAP routing provider entry");
    }
    answer.routes.append(route);
    if (!inherited) {
      ++answer.localProviderCount;
      if (upstreams.isArray() && !upstreams.toArray().isEmpty()) {
        ++answer.localUpstreamProviderCount;
      }
      continue;
    }
    MapInheritedProviderEntry entry;
    entry.id = route.id;
    entry.name = route.name;
    entry.url = inheritedClientText(object, "url");
    entry.upstreams = allUpstreams;
    entry.minimumZoom = inheritedClientZoom(object.value(QStringLiteral("minimum_zoom")), 0);
    entry.maximumZoom = inheritedClientZoom(object.value(QStringLiteral("maximum_zoom")), 19);
    const QJsonValue enabled = object.value(QStringLiteral("enabled"));
    entry.enabled = enabled.isBool() ? enabled.toBool() : true;
    // Ids are compared as text, and a repeat among inherited entries refuses the answer, because
    // setEnabled finds its target by id alone.
    if (inheritedIds.contains(entry.id)) {
      return refuse("Invalid inherited MAP provider identity");
    }
    inheritedIds.insert(entry.id);
    answer.providers.append(entry);
  }
  return answer;
}

MapInheritedProviderClient::MapInheritedProviderClient(QObject* parent) : QObject(parent) {}

MapInheritedProviderClient::~MapInheritedProviderClient() {
  // The network manager goes after this object's own part: its outstanding replies must not reach
  // the handlers of a client that is being destroyed.
  for (QNetworkReply* reply : network_.findChildren<QNetworkReply*>()) {
    // The reply handlers were connected with this object as their context, so this one call
    // removes them.
    reply->disconnect(this);
  }
}

// Raising the generation makes a reply still under way from the former server stale. The lists are
// emptied and announced at once, but nothing is fetched until refresh is called.
void MapInheritedProviderClient::setServer(const map::MapServerRestConfiguration& server) {
  ++generation_;
  server_ = server;
  network_.setProxy(server.proxy);
  providers_.clear();
  routes_.clear();
  loaded_ = false;
  localProviderCount_ = 0;
  localUpstreamProviderCount_ = 0;
  emit catalogChanged();
}

void MapInheritedProviderClient::refresh() {
  if (server_.baseUrl.trimmed().isEmpty()) {
    return;
  }
  // Overlapping refreshes are allowed: each takes a new number, and only the reply to the last one
  // is used.
  const std::uint64_t generation = ++generation_;
  QNetworkReply* reply =
      network_.get(makeInheritedClientRequest(server_, QStringLiteral("/map/v1/providers/available"), false));
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, generation] { finishCatalog(reply, generation); });
}

void MapInheritedProviderClient::finishCatalog(QNetworkReply* reply, std::uint64_t generation) {
  // Everything needed is copied out of the reply before the generation test, so that a stale reply
  // is also scheduled for deletion.
  const QByteArray body = reply->readAll();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QNetworkReply::NetworkError failure = reply->error();
  const QString failureText = reply->errorString();
  reply->deleteLater();
  if (generation != generation_) {
    return;
  }
  // The status is 0 when no HTTP answer arrived, as after a timeout. An oversized body is reported
  // the same way and is never parsed.
  if (status != 200 || failure != QNetworkReply::NoError || body.size() > kMapAvailableProviderBodyLimit) {
    emit errorOccurred(QStringLiteral("MAP available providers unavailable: %1 (HTTP %2)")
                           .arg(failureText, QString::number(status)));
    return;
  }
  QString error;
  std::optional<MapAvailableProviderAnswer> answer = parseMapAvailableProviders(body, &error);
  if (!answer) {
    emit errorOccurred(error);
    return;
  }
  providers_ = std::move(answer->providers);
  routes_ = std::move(answer->routes);
  // Moving the two lists out leaves the plain counters in the answer intact, so they can still be
  // read here.
  localProviderCount_ = answer->localProviderCount;
  localUpstreamProviderCount_ = answer->localUpstreamProviderCount;
  loaded_ = true;
  emit catalogChanged();
}

// The common gate of the three setters. They return true once a request has been sent; whether the
// server accepted it comes later through updateFinished.
bool MapInheritedProviderClient::updatePossible(const QString& id) const {
  return !server_.baseUrl.trimmed().isEmpty() && !server_.deleteApiKey.isEmpty() && !updating_ &&
         isInheritedClientUuid(id);
}

bool MapInheritedProviderClient::setEnabled(const QString& id, bool enabled) {
  // Searches providers_, which holds inherited entries only, so a local provider's id is refused
  // here though the other two setters accept it.
  if (!updatePossible(id) ||
      std::none_of(providers_.cbegin(), providers_.cend(),
                   [&](const MapInheritedProviderEntry& entry) { return entry.id == id; })) {
    return false;
  }
  sendUpdate(QStringLiteral("/map/v1/providers/inherited"),
             QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("enabled"), enabled}},
             QStringLiteral("MAP provider update failed: HTTP %1 \u2014 %2"));
  return true;
}

bool MapInheritedProviderClient::setAcquisitionMode(const QString& id, const QString& mode) {
  if (!updatePossible(id)) {
    return false;
  }
  const auto entry = std::find_if(routes_.cbegin(), routes_.cend(),
                                  [&](const map::MapProviderRouteEntry& route) { return route.id == id; });
  if (entry == routes_.cend()) {
    return false;
  }
  // Direct mode needs the flag the server gave for this provider; the other two modes are open to
  // every known route.
  if (mode != u"automatic" && mode != u"cascade" && !(mode == u"direct" && entry->directFetchAllowed)) {
    return false;
  }
  sendUpdate(QStringLiteral("/map/v1/providers/acquisition"),
             QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("mode"), mode}},
             QStringLiteral("MAP provider acquisition change failed: HTTP %1 \u2014 %2"));
  return true;
}

bool MapInheritedProviderClient::setUpstreamRoute(const QString& id, const QStringList& upstreams) {
  if (!updatePossible(id)) {
    return false;
  }
  const auto entry = std::find_if(routes_.cbegin(), routes_.cend(),
                                  [&](const map::MapProviderRouteEntry& route) { return route.id == id; });
  if (entry == routes_.cend()) {
    return false;
  }
  QSet<QString> seen;
  for (const QString& name : upstreams) {
    // Each name must be one the route offers and may appear once. The order given is sent
    // unchanged, and an empty list passes.
    if (!entry->upstreams.contains(name) || seen.contains(name)) {
      return false;
    }
    seen.insert(name);
  }
  sendUpdate(QStringLiteral("/map/v1/providers/upstreams"),
             QJsonObject{{QStringLiteral("id"), id},
                         {QStringLiteral("upstreams"), QJsonArray::fromStringList(upstreams)}},
             QStringLiteral("MAP upstream route update failed: HTTP %1 \u2014 %2"));
  return true;
}

void MapInheritedProviderClient::sendUpdate(const QString& path, const QJsonObject& body,
                                            const QString& failureText) {
  // Set before the request goes out, so a second setter call returns false until this reply has
  // finished. The held lists aren't edited here; the reload afterwards brings in the new state.
  updating_ = true;
  QNetworkReply* reply = network_.put(makeInheritedClientRequest(server_, path, true),
                                      QJsonDocument(body).toJson(QJsonDocument::Compact));
  connect(reply, &QNetworkReply::finished, this, [this, reply, failureText] {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    const bool success = status == 200 && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    // Cleared before the signal, so a slot connected to updateFinished can start the next change
    // right away.
    updating_ = false;
    emit updateFinished(
        success,
        success ? QString() : failureText.arg(QString::number(status), QString::fromUtf8(answer.left(256))));
    // Reloads after a failure too, since a request that timed out may still have taken effect on
    // the server.
    refresh();
  });
}

}  // namespace velto::map_server
