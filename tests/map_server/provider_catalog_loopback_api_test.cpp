/*
 * Sends raw HTTP bytes to a listening ProviderCatalogLoopbackApi and compares the bytes that come
 * back with answers built by expectedAnswer(). The fixture owns a fake backend and the API that
 * works on it: a test prepares the backend, sends a request through exchange() and then reads the
 * backend to see what the request changed. Connection lifetimes pass through a hook in the API's
 * options, which either starts a real timer or hands the end of the connection to the test. The
 * tables also pin the order in which a request is judged: path, then key, then method, then the
 * route's own checks.
 */
#include <velto/map_server/provider_catalog_loopback_api.h>

#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "provider_catalog_api_test_support.h"
#include "qt_printers.h"
#include "settings_test_support.h"

namespace {

using namespace velto::map_server;
using velto::map_server::test::FakeCatalogBackend;
using velto::map_server::test::kApiInheritedId;
using velto::map_server::test::kApiLocalId;
using velto::map_server::test::kApiLocalNoDirectId;
using velto::map_server::test::RawApiConnection;

// The answer's bytes written out independently of the API's own writer.
QByteArray expectedAnswer(int status, const char* reason, const QByteArray& body) {
  // The comparison is byte for byte, so the order and spelling of these header lines are part of
  // what the tests fix. Content-Length is taken from the body: {"ok":true} gives 11, and the bare
  // {} of a refusal gives 2.
  return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
         "\r\nContent-Type: application/json\r\nCache-Control: no-store\r\nConnection: "
         "close\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// GoogleTest builds a new fixture for each test, so the port, the key and the backend's state are
// not carried from one test to the next. Within one test the same API and backend serve all
// requests, which is why the table tests reset the backend between rows.
class ProviderCatalogApiTest : public ::testing::Test {
protected:
  // host() and key() need a listening API, since the address and key are empty before listen()
  // succeeds. A fatal failure here makes GoogleTest skip the test body, so no test runs against a
  // port that was not opened.
  void SetUp() override { ASSERT_TRUE(api.listen()); }

  // Read from the API at each call rather than stored, so the helpers cannot fall out of step with
  // the server under test.
  QByteArray key() const { return api.catalogServer().apiKey; }
  QByteArray host() const { return "Host: 127.0.0.1:" + QByteArray::number(api.port()) + "\r\n"; }
  // Builds a request that passes the Host and key checks, so a test using it reaches the method
  // and route checks. Tests of those earlier checks write their header lines by hand instead.
  QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& body = {}) const {
    QByteArray text = method + " " + path + " HTTP/1.1\r\n" + host() + "X-API-Key: " + key() + "\r\n";
    // An empty body sends no length line at all, so the request is complete at the blank line. The
    // row for a declared length of zero has to insert that header itself.
    if (!body.isEmpty()) {
      text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    // The last header line has already ended with its own line break, so this one makes the blank
    // line that ends the header block. Without a body these are the final two bytes of the
    // request, which the lifetime test cuts off.
    return text + "\r\n" + body;
  }
  // Sends the bytes on a new connection and returns what came back before the API closed it.
  QByteArray exchange(const QByteArray& bytes) {
    // A new connection for each call is needed because the API closes the connection after its
    // answer. The checks here are EXPECT rather than ASSERT because a fatal assertion returns
    // without a value and so cannot stand in a function that returns one.
    RawApiConnection connection(api.port());
    EXPECT_TRUE(connection.connected());
    connection.send(bytes);
    const std::optional<QByteArray> answer = connection.untilClosed();
    EXPECT_TRUE(answer.has_value()) << "the API kept the connection open";
    // If the API left the connection open, the failure is already recorded above; the empty result
    // then differs from any expected answer as well, since those start with a status line.
    return answer.value_or(QByteArray());
  }

  // A connection's lifetime as the API started it.
  struct HeldLifetime {
    // What the hook received for one connection: the time the API asked for, the socket the time
    // belongs to, and the callback that ends it. QPointer turns null by itself once the socket is
    // destroyed, so a test can ask whether the connection still exists without touching a dead
    // object.
    std::chrono::milliseconds lifetime;
    QPointer<QObject> socket;
    std::function<void()> end;
  };
  // Runs while the fixture is still being built, as the argument for api. The hook captures the
  // fixture and reads holdLifetimes when a lifetime is started, not when the options are made, so
  // a test can set the flag after the API listens, as long as it does so before it connects.
  ProviderCatalogApiOptions lifetimeOptions() {
    // 400 ms in place of the default 5000 keeps a test short if a connection is left to its timer,
    // yet leaves room for the 50 ms pauses that the split request makes between its parts.
    ProviderCatalogApiOptions options{std::chrono::milliseconds(400)};
    options.startLifetime = [this](std::chrono::milliseconds lifetime, QObject* socket,
                                   std::function<void()> end) {
      // A held lifetime has no timer behind it. The connection then stays until the test calls
      // end(), which removes the clock from the result.
      if (holdLifetimes) {
        heldLifetimes.push_back({lifetime, socket, std::move(end)});
      } else {
        // The socket is the timer's context object: if it is destroyed before the time is up, Qt
        // drops the call, so end() does not run for a connection that is already gone.
        QTimer::singleShot(lifetime, Qt::CoarseTimer, socket, std::move(end));
      }
    };
    return options;
  }

  // Once set, lifetimes end only when the test ends them.
  bool holdLifetimes = false;
  // Filled in the order in which the API starts lifetimes, so with a single connection its entry
  // is at index 0.
  std::vector<HeldLifetime> heldLifetimes;
  FakeCatalogBackend backend;
  // Must stay the last member. Members are initialised in declaration order, so the flag, the list
  // and the backend exist before the API receives them; they are destroyed in reverse, so the API
  // goes away while all three are still there.
  ProviderCatalogLoopbackApi api{backend, nullptr, lifetimeOptions()};
};

// The key is the text of a random UUID without braces: 32 hex digits and 4 hyphens make 36
// characters, where the braced form would have 38. The second API shows that address and key stay
// empty until listen() and that two servers do not share a key.
TEST_F(ProviderCatalogApiTest, PublishesItsLoopbackAddressAndAFreshVersionFourKey) {
  const velto::map::MapServerRestConfiguration server = api.catalogServer();
  EXPECT_EQ(server.baseUrl, QStringLiteral("http://127.0.0.1:%1").arg(api.port()));
  ASSERT_EQ(server.apiKey.size(), 36);
  EXPECT_EQ(server.apiKey, server.apiKey.toLower());
  const QUuid uuid = QUuid::fromString(QString::fromLatin1(server.apiKey));
  EXPECT_EQ(uuid.version(), QUuid::Random);
  EXPECT_EQ(uuid.variant(), QUuid::DCE);
  EXPECT_EQ(server.deleteApiKey, server.apiKey);

  FakeCatalogBackend otherBackend;
  ProviderCatalogLoopbackApi other(otherBackend);
  EXPECT_TRUE(other.catalogServer().baseUrl.isEmpty()) << "not listening yet";
  EXPECT_TRUE(other.catalogServer().apiKey.isEmpty());
  ASSERT_TRUE(other.listen());
  EXPECT_NE(other.catalogServer().apiKey, server.apiKey);
  // The default is checked on a plain options object because the fixture's own API runs with the
  // shorter 400 ms.
  EXPECT_EQ(ProviderCatalogApiOptions{}.connectionLifetime, std::chrono::milliseconds(5000));
}

TEST_F(ProviderCatalogApiTest, AnswersOnlyOnTheIpv4Loopback) {
  RawApiConnection ipv6(api.port(), QHostAddress(QHostAddress::LocalHostIPv6));
  EXPECT_FALSE(ipv6.connected());
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    // Loopback addresses and IPv6 are skipped, leaving the machine's outward IPv4 addresses. A
    // machine without one runs no round of the check, and the test then rests on the IPv6 attempt
    // above.
    if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) {
      continue;
    }
    RawApiConnection outside(api.port(), address);
    EXPECT_FALSE(outside.connected()) << address.toString().toStdString();
  }
}

// The end of a request is found from the blank line and Content-Length. A length that cannot be
// used is answered with 413 as soon as the headers are in, and the backend is checked as well to
// see whether the body was carried out.
TEST_F(ProviderCatalogApiTest, FramesRequestsByTheirDeclaredLength) {
  const QByteArray ok = expectedAnswer(200, "OK", R"({"ok":true})");
  const QByteArray tooLarge = expectedAnswer(413, "Payload Too Large", "{}");
  const QByteArray put =
      "PUT /map/v1/providers/inherited HTTP/1.1\r\n" + host() + "X-API-Key: " + key() + "\r\n";
  const QByteArray body = R"({"id":")" + kApiInheritedId.toUtf8() + R"(","enabled":false})";
  const QByteArray length = "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  struct Row {
    const char* name;
    QByteArray bytes;
    QByteArray answer;
  };
  // The limit is 262144 bytes, which is 256 * 1024. A declared 262145 is refused without a body. A
  // declared 262144 passes as a number, but with the header block in front the whole request
  // exceeds the limit and gets 413 too. With two length lines the last one frames the body, so 3
  // followed by the true size works, yet both are checked, so 262145 followed by the true size
  // fails.
  const QList<Row> rows = {
      {"a declared length of zero is answered at the terminator",
       request("GET", "/map/v1/providers/available").replace("\r\n\r\n", "\r\nContent-Length: 0\r\n\r\n"),
       expectedAnswer(200, "OK", backend.availableBody)},
      {"the length header in any letter case",
       put + "CONTENT-LENGTH:  " + QByteArray::number(body.size()) + " \r\n\r\n" + body, ok},
      {"bytes after the body are ignored",
       put + length + "\r\n" + body + "GET /map/v1/providers HTTP/1.1\r\n\r\n", ok},
      {"the last of two length lines decides", put + "Content-Length: 3\r\n" + length + "\r\n" + body, ok},
      {"a length that is not a number", put + "Content-Length: 12a\r\n\r\n", tooLarge},
      {"an empty length", put + "Content-Length:\r\n\r\n", tooLarge},
      {"a negative length", put + "Content-Length: -1\r\n\r\n", tooLarge},
      {"a length above the limit, before any body", put + "Content-Length: 262145\r\n\r\n", tooLarge},
      {"each of two length lines must pass", put + "Content-Length: 262145\r\n" + length + "\r\n" + body,
       tooLarge},
      {"the limit itself with a header block on top",
       put + "Content-Length: 262144\r\n\r\n" + QByteArray(262144, ' '), tooLarge},
      {"more than the limit without a terminator", QByteArray(262145, 'x'), tooLarge},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows share one backend. An accepted PUT leaves the id in the disabled set, which would make
    // a later refused row look as if its body had been carried out.
    backend.disabled.clear();
    EXPECT_EQ(exchange(row.bytes), row.answer);
    // Accepted PUT rows are the ones whose answer equals ok, and they alone must have disabled the
    // provider. The GET row also succeeds, but with the prepared catalogue as its answer, so it is
    // expected to leave the set empty.
    EXPECT_EQ(backend.disabled.contains(kApiInheritedId), row.answer == ok) << "the body reached the route";
  }
}

// Sends one request in three parts with a pause after the first and second. It must be neither
// answered nor carried out before the last byte, and then exactly once.
TEST_F(ProviderCatalogApiTest, ASplitRequestIsAnsweredOnceAfterItsLastByte) {
  const QByteArray whole = request("PUT", "/map/v1/providers/inherited",
                                   R"({"id":")" + kApiInheritedId.toUtf8() + R"(","enabled":false})");
  RawApiConnection connection(api.port());
  ASSERT_TRUE(connection.connected());
  // Adding 4 steps over the blank line's four bytes to the first byte of the body.
  const qsizetype bodyStart = whole.indexOf("\r\n\r\n") + 4;
  connection.send(whole.left(10));
  EXPECT_TRUE(connection.receivedAfter(50).isEmpty());
  // Takes the rest of the headers and five body bytes. If the body started at byte 200, this part
  // would be 195 bytes long, from 10 to 204, and the last part would begin at 205, so nothing is
  // sent twice or left out.
  connection.send(whole.mid(10, bodyStart - 10 + 5));
  EXPECT_TRUE(connection.receivedAfter(50).isEmpty()) << "the body is not complete";
  EXPECT_EQ(backend.saves, 0);
  connection.send(whole.mid(bodyStart + 5));
  // A connection that was not closed yields the word open, which cannot equal the expected answer,
  // so a missing close fails here too.
  EXPECT_EQ(connection.untilClosed().value_or("open"), expectedAnswer(200, "OK", R"({"ok":true})"));
  EXPECT_EQ(backend.saves, 1);
}

// Ends the lifetime by hand instead of waiting for the 400 ms, so a slow machine cannot mistake a
// late timer for a connection that was kept.
TEST_F(ProviderCatalogApiTest, ARequestWithoutTerminatorIsClosedUnansweredAtTheLifetime) {
  // Set before connecting, because the hook decides between timer and list at the moment the API
  // starts the lifetime.
  holdLifetimes = true;
  RawApiConnection connection(api.port());
  ASSERT_TRUE(connection.connected());
  // Cutting two bytes leaves the last header line complete but removes the blank line, so the
  // request could still grow by further headers.
  connection.send(request("GET", "/map/v1/providers").chopped(2));
  // Before its lifetime ends the connection waits for the rest of its request.
  EXPECT_FALSE(connection.untilClosed(50).has_value());
  ASSERT_EQ(heldLifetimes.size(), 1u);
  EXPECT_EQ(heldLifetimes[0].lifetime, std::chrono::milliseconds(400));
  // The socket must still exist before end() is called; otherwise the close seen afterwards would
  // not be the work of the lifetime.
  ASSERT_FALSE(heldLifetimes[0].socket.isNull());
  heldLifetimes[0].end();
  const std::optional<QByteArray> answer = connection.untilClosed(5000);
  ASSERT_TRUE(answer.has_value());
  // An empty value differs from no value: the connection was closed, and not one byte was written
  // before that.
  EXPECT_TRUE(answer->isEmpty());
}

// The right key goes with each row, so a 403 here comes from the Host or Origin line and not from
// the key.
TEST_F(ProviderCatalogApiTest, RefusesForeignHostsAndBrowserOriginsBeforeTheKey) {
  const QByteArray port = QByteArray::number(api.port());
  const QByteArray forbidden = expectedAnswer(403, "Forbidden", "{}");
  const QByteArray catalogue = expectedAnswer(200, "OK", backend.catalogBody);
  const QByteArray keyLine = "X-API-Key: " + key() + "\r\n";
  struct Row {
    QByteArray headers;
    bool accepted;
  };
  const QList<Row> rows = {
      {"Host: 127.0.0.1:" + port + "\r\n", true},
      {"host:   localhost:" + port + "  \r\n", true},
      {"HOST: 127.0.0.1:" + port + "\r\n", true},
      {"", false},
      {"Host: 127.0.0.1\r\n", false},
      {"Host: 127.0.0.1:1" + port + "\r\n", false},
      {"Host: evil.example:" + port + "\r\n", false},
      {"Host: [::1]:" + port + "\r\n", false},
      {"Host: LOCALHOST:" + port + "\r\n", false},
      {"Host: 127.0.0.1:" + port + "\r\nHost: 127.0.0.1:" + port + "\r\n", false},
      {"Host: 127.0.0.1:" + port + "\r\nOrigin: http://127.0.0.1:" + port + "\r\n", false},
      {"Host: 127.0.0.1:" + port + "\r\norigin:\r\n", false},
      {"Host: 127.0.0.1:" + port + "\r\nOrigin: null\r\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.headers.toStdString());
    EXPECT_EQ(exchange("GET /map/v1/providers HTTP/1.1\r\n" + row.headers + keyLine + "\r\n"),
              row.accepted ? catalogue : forbidden);
  }
}

// Fixes the order 404, 403, 405. An unknown path gives 404 with or without the key, and a known
// path with a wrong method gives 405 to a caller with the key but 403 to one without it.
TEST_F(ProviderCatalogApiTest, UnknownPathsComeBeforeTheKeyAndTheMethodAfterIt) {
  const QByteArray notFound = expectedAnswer(404, "Not Found", "{}");
  const QByteArray forbidden = expectedAnswer(403, "Forbidden", "{}");
  const QByteArray notAllowed = expectedAnswer(405, "Method Not Allowed", "{}");
  const QByteArray keyed = host() + "X-API-Key: " + key() + "\r\n";
  const QByteArray unkeyed = host();
  struct Row {
    QByteArray requestLine;
    QByteArray headers;
    QByteArray answer;
  };
  // Paths are compared as sent: a query, a trailing slash or %73 in place of the letter s each
  // make another path. The key must match in length and letter case, with spaces around the value
  // ignored. A space before the colon makes another header name. Of two key lines the last
  // decides, so wrong followed by the right key is accepted.
  const QList<Row> rows = {
      {"GET /map/v1/providers?x=1 HTTP/1.1", keyed, notFound},
      {"GET /map/v1/providers?x=1 HTTP/1.1", unkeyed, notFound},
      {"GET /map/v1/providers/ HTTP/1.1", keyed, notFound},
      {"GET /map/v1/provider%73 HTTP/1.1", unkeyed, notFound},
      {"GET /other HTTP/1.1", keyed, notFound},
      {"GET", keyed, notFound},
      {"", keyed, notFound},
      {"GET /map/v1/providers HTTP/1.1", unkeyed, forbidden},
      {"GET /map/v1/providers HTTP/1.1", unkeyed + "X-API-Key: wrong\r\n", forbidden},
      {"GET /map/v1/providers HTTP/1.1", unkeyed + "X-API-Key: " + key().toUpper() + "\r\n", forbidden},
      {"GET /map/v1/providers HTTP/1.1", unkeyed + "X-API-Key: " + key() + "x\r\n", forbidden},
      {"GET /map/v1/providers HTTP/1.1", unkeyed + "X-API-Key: " + key().chopped(1) + "\r\n", forbidden},
      {"GET /map/v1/providers HTTP/1.1", unkeyed + "X-API-Key:\r\n", forbidden},
      {"GET /map/v1/providers HTTP/1.1", unkeyed + "X-API-Key : " + key() + "\r\n", forbidden},
      {"GET /map/v1/providers HTTP/1.1", unkeyed + "X-Api-Key-Other: " + key() + "\r\n", forbidden},
      {"GET /map/v1/providers HTTP/1.1", unkeyed + "X-API-KEY:   " + key() + "  \r\n",
       expectedAnswer(200, "OK", backend.catalogBody)},
      {"GET /map/v1/providers HTTP/1.1", unkeyed + "X-API-Key: wrong\r\nx-api-key: " + key() + "\r\n",
       expectedAnswer(200, "OK", backend.catalogBody)},
      {"POST /map/v1/providers HTTP/1.1", unkeyed, forbidden},
      {"POST /map/v1/providers HTTP/1.1", keyed, notAllowed},
      {"DELETE /map/v1/providers HTTP/1.1", keyed, notAllowed},
      {"get /map/v1/providers HTTP/1.1", keyed, notAllowed},
      {"PUT /map/v1/providers/available HTTP/1.1", keyed, notAllowed},
      {"GET /map/v1/providers/inherited HTTP/1.1", keyed, notAllowed},
      {"GET /map/v1/providers/upstreams HTTP/1.1", keyed, notAllowed},
      {"GET /map/v1/providers/acquisition HTTP/1.1", keyed, notAllowed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE((row.requestLine + " | " + row.headers).toStdString());
    // Put together by hand because request() would add a valid Host and key to every row.
    EXPECT_EQ(exchange(row.requestLine + "\r\n" + row.headers + "\r\n"), row.answer);
  }
}

TEST_F(ProviderCatalogApiTest, EveryRouteAnswersAsSpecifiedAndWritesOnlyChanges) {
  const QByteArray inherited = kApiInheritedId.toUtf8();
  const QByteArray local = kApiLocalId.toUtf8();
  const QByteArray noDirect = kApiLocalNoDirectId.toUtf8();
  const QByteArray ok = R"({"ok":true})";
  using Setup = std::function<void(FakeCatalogBackend&)>;
  // A setup function changes a freshly reset backend before the row's request is sent; this one
  // leaves it as constructed.
  const Setup none = [](FakeCatalogBackend&) {};
  const Setup noSettings = [](FakeCatalogBackend& b) { b.settings = false; };
  // The text set here must come back to the client in the error body. Its status depends on the
  // route: 400 for the catalogue and the inherited switch, 409 for upstream routes and acquisition
  // modes.
  const Setup failing = [](FakeCatalogBackend& b) {
    b.saveError = QStringLiteral("MAP configuration revision conflict");
  };
  // The last field is the number of override saves expected. An attempted save counts even if it
  // fails, so the failing rows expect 1, while storing a whole catalogue is not counted and
  // expects 0.
  struct Row {
    const char* name;
    QByteArray method;
    QByteArray path;
    QByteArray body;
    Setup setup;
    int status;
    const char* reason;
    QByteArray answer;
    int saves;
  };
  // A request that would change nothing answers 200 without a save. Automatic is the default mode
  // for a local provider and cascade for an inherited one, so each of those pairs expects 0 saves.
  // Closed settings are reported before the body is judged, as the {} bodies show. The route of 33
  // names is 32 times A and one B; it gets the invalid request error and not the duplicate error,
  // so the count is checked before the names.
  const QList<Row> rows = {
      {"catalogue", "GET", "/map/v1/providers", {}, noSettings, 200, "OK", R"({"providers":[]})", 0},
      {"available",
       "GET",
       "/map/v1/providers/available",
       {},
       none,
       200,
       "OK",
       R"({"providers":[{"id":"prepared"}]})",
       0},
      {"available without catalogue",
       "GET",
       "/map/v1/providers/available",
       {},
       [](FakeCatalogBackend& b) { b.catalog = false; },
       200,
       "OK",
       "{}",
       0},
      {"store catalogue", "PUT", "/map/v1/providers", R"({"providers":[1]})", none, 200, "OK", ok, 0},
      {"store catalogue refused", "PUT", "/map/v1/providers", R"({"providers":[1]})", failing, 400,
       "Bad Request", R"({"error":"MAP configuration revision conflict"})", 0},
      // Inherited switch.
      {"inherited off", "PUT", "/map/v1/providers/inherited",
       R"({"id":")" + inherited + R"(","enabled":false})", none, 200, "OK", ok, 1},
      {"inherited already on", "PUT", "/map/v1/providers/inherited",
       R"({"id":")" + inherited + R"(","enabled":true,"x":1})", none, 200, "OK", ok, 0},
      {"inherited settings closed", "PUT", "/map/v1/providers/inherited", R"({"id":")" + inherited + R"("})",
       noSettings, 400, "Bad Request", R"({"error":"MAP settings are unavailable"})", 0},
      {"inherited enabled as text", "PUT", "/map/v1/providers/inherited",
       R"({"id":")" + inherited + R"(","enabled":"false"})", none, 400, "Bad Request",
       R"({"error":"Invalid inherited provider request"})", 0},
      {"inherited not an object", "PUT", "/map/v1/providers/inherited", "[]", none, 400, "Bad Request",
       R"({"error":"Invalid inherited provider request"})", 0},
      {"inherited nil id", "PUT", "/map/v1/providers/inherited",
       R"({"id":"00000000-0000-0000-0000-000000000000","enabled":false})", none, 400, "Bad Request",
       R"({"error":"Invalid inherited provider request"})", 0},
      {"inherited local provider", "PUT", "/map/v1/providers/inherited",
       R"({"id":")" + local + R"(","enabled":false})", none, 404, "Not Found",
       R"({"error":"Provider is not inherited"})", 0},
      {"inherited id in braces passes the check but must match exactly", "PUT", "/map/v1/providers/inherited",
       R"({"id":"{)" + inherited + R"(}","enabled":false})", none, 404, "Not Found",
       R"({"error":"Provider is not inherited"})", 0},
      {"inherited id in upper case", "PUT", "/map/v1/providers/inherited",
       R"({"id":")" + inherited.toUpper() + R"(","enabled":false})", none, 404, "Not Found",
       R"({"error":"Provider is not inherited"})", 0},
      {"inherited store fails", "PUT", "/map/v1/providers/inherited",
       R"({"id":")" + inherited + R"(","enabled":false})", failing, 400, "Bad Request",
       R"({"error":"MAP configuration revision conflict"})", 1},
      // Routes.
      {"route set", "PUT", "/map/v1/providers/upstreams",
       R"({"id":")" + inherited + R"(","upstreams":["B","A"]})", none, 200, "OK", ok, 1},
      {"route cleared when none stored", "PUT", "/map/v1/providers/upstreams",
       R"({"id":")" + local + R"(","upstreams":[]})", none, 200, "OK", ok, 0},
      {"route settings closed", "PUT", "/map/v1/providers/upstreams", "{}", noSettings, 400, "Bad Request",
       R"({"error":"MAP settings unavailable"})", 0},
      {"route not an array", "PUT", "/map/v1/providers/upstreams",
       R"({"id":")" + inherited + R"(","upstreams":"A"})", none, 400, "Bad Request",
       R"({"error":"Invalid route request"})", 0},
      {"route of 33 names", "PUT", "/map/v1/providers/upstreams",
       R"({"id":")" + inherited + R"(","upstreams":[)" + QByteArray(R"("A",)").repeated(32) + R"("B"]})",
       none, 400, "Bad Request", R"({"error":"Invalid route request"})", 0},
      {"route bad json", "PUT", "/map/v1/providers/upstreams", "{", none, 400, "Bad Request",
       R"({"error":"Invalid route request"})", 0},
      {"route unknown provider", "PUT", "/map/v1/providers/upstreams",
       R"({"id":"3b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b","upstreams":[]})", none, 404, "Not Found",
       R"({"error":"Unknown provider"})", 0},
      {"route repeated name", "PUT", "/map/v1/providers/upstreams",
       R"({"id":")" + inherited + R"(","upstreams":["A","A"]})", none, 400, "Bad Request",
       R"({"error":"Unknown or duplicate upstream"})", 0},
      {"route name not offered", "PUT", "/map/v1/providers/upstreams",
       R"({"id":")" + inherited + R"(","upstreams":["a"]})", none, 400, "Bad Request",
       R"({"error":"Unknown or duplicate upstream"})", 0},
      {"route name not a string", "PUT", "/map/v1/providers/upstreams",
       R"({"id":")" + inherited + R"(","upstreams":[1]})", none, 400, "Bad Request",
       R"({"error":"Unknown or duplicate upstream"})", 0},
      {"route store fails", "PUT", "/map/v1/providers/upstreams",
       R"({"id":")" + local + R"(","upstreams":["A"]})", failing, 409, "Conflict",
       R"({"error":"MAP configuration revision conflict"})", 1},
      // Acquisition modes.
      {"mode direct", "PUT", "/map/v1/providers/acquisition", R"({"id":")" + local + R"(","mode":"direct"})",
       none, 200, "OK", ok, 1},
      {"mode default of a local provider", "PUT", "/map/v1/providers/acquisition",
       R"({"id":")" + local + R"(","mode":"automatic"})", none, 200, "OK", ok, 0},
      {"mode cascade of a local provider", "PUT", "/map/v1/providers/acquisition",
       R"({"id":")" + local + R"(","mode":"cascade"})", none, 200, "OK", ok, 1},
      {"mode default of an inherited provider", "PUT", "/map/v1/providers/acquisition",
       R"({"id":")" + inherited + R"(","mode":"cascade"})", none, 200, "OK", ok, 0},
      {"mode settings closed", "PUT", "/map/v1/providers/acquisition", "{}", noSettings, 503,
       "Service Unavailable", R"({"error":"MAP settings unavailable"})", 0},
      {"mode id in braces", "PUT", "/map/v1/providers/acquisition",
       R"({"id":"{)" + local + R"(}","mode":"direct"})", none, 400, "Bad Request",
       R"({"error":"Invalid acquisition mode"})", 0},
      {"mode id in upper case", "PUT", "/map/v1/providers/acquisition",
       R"({"id":")" + local.toUpper() + R"(","mode":"direct"})", none, 400, "Bad Request",
       R"({"error":"Invalid acquisition mode"})", 0},
      {"mode unknown", "PUT", "/map/v1/providers/acquisition", R"({"id":")" + local + R"(","mode":"Direct"})",
       none, 400, "Bad Request", R"({"error":"Invalid acquisition mode"})", 0},
      {"mode unknown provider", "PUT", "/map/v1/providers/acquisition",
       R"({"id":"3b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b","mode":"direct"})", none, 404, "Not Found",
       R"({"error":"Unknown provider"})", 0},
      {"mode direct forbidden", "PUT", "/map/v1/providers/acquisition",
       R"({"id":")" + noDirect + R"(","mode":"direct"})", none, 403, "Forbidden",
       R"({"error":"Direct acquisition forbidden"})", 0},
      {"mode direct of an inherited provider", "PUT", "/map/v1/providers/acquisition",
       R"({"id":")" + inherited + R"(","mode":"direct"})", none, 403, "Forbidden",
       R"({"error":"Direct acquisition forbidden"})", 0},
      {"mode store fails", "PUT", "/map/v1/providers/acquisition",
       R"({"id":")" + local + R"(","mode":"direct"})", failing, 409, "Conflict",
       R"({"error":"MAP configuration revision conflict"})", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Assigns into the existing object instead of making another one, because the API keeps
    // working on this backend. It also sets the save counter back, so each row counts its own
    // saves.
    backend = FakeCatalogBackend();
    row.setup(backend);
    EXPECT_EQ(exchange(request(row.method, row.path, row.body)),
              expectedAnswer(row.status, row.reason, row.answer));
    EXPECT_EQ(backend.saves, row.saves);
  }
}

// Looks at what the backend holds after each request, where the route table looks at answers and
// save counts. Going back to a default must remove the stored entry rather than store the default.
TEST_F(ProviderCatalogApiTest, OverridesChangeTheStoredValuesAsTheRoutesSay) {
  const QByteArray inherited = kApiInheritedId.toUtf8();
  const QByteArray local = kApiLocalId.toUtf8();
  exchange(request("PUT", "/map/v1/providers/inherited", R"({"id":")" + inherited + R"(","enabled":false})"));
  EXPECT_EQ(backend.disabled, QSet<QString>{kApiInheritedId});
  exchange(request("PUT", "/map/v1/providers/inherited", R"({"id":")" + inherited + R"(","enabled":true})"));
  EXPECT_TRUE(backend.disabled.isEmpty());

  exchange(request("PUT", "/map/v1/providers/upstreams",
                   R"({"id":")" + inherited + R"(","upstreams":["B","A"]})"));
  // The names are stored in the order of the request, B before A, because the order of a route has
  // a meaning of its own.
  EXPECT_EQ(backend.routes.value(kApiInheritedId), (QStringList{"B", "A"}));
  exchange(request("PUT", "/map/v1/providers/upstreams", R"({"id":")" + inherited + R"(","upstreams":[]})"));
  EXPECT_FALSE(backend.routes.contains(kApiInheritedId));

  exchange(request("PUT", "/map/v1/providers/acquisition", R"({"id":")" + local + R"(","mode":"cascade"})"));
  EXPECT_EQ(backend.modes.value(kApiLocalId), MapProviderAcquisitionMode::Cascade);
  exchange(
      request("PUT", "/map/v1/providers/acquisition", R"({"id":")" + local + R"(","mode":"automatic"})"));
  EXPECT_FALSE(backend.modes.contains(kApiLocalId));
  exchange(
      request("PUT", "/map/v1/providers/acquisition", R"({"id":")" + inherited + R"(","mode":"automatic"})"));
  // Automatic is stored for this provider although the same word removed the entry of the local
  // one above. An inherited provider defaults to cascade, so automatic is a real choice here and
  // would be lost if it were treated as the default.
  EXPECT_EQ(backend.modes.value(kApiInheritedId), MapProviderAcquisitionMode::Automatic);

  const QByteArray catalogue = R"({"providers":[{"id":"x"}]})";
  exchange(request("PUT", "/map/v1/providers", catalogue));
  EXPECT_EQ(backend.storedCatalogs, QList<QByteArray>{catalogue}) << "the body reaches the store as sent";
}

// Covers a refused key, a refused origin and two failing saves, the paths on which a server is
// most tempted to write the request into its log.
TEST_F(ProviderCatalogApiTest, TheKeyNeverReachesALogLine) {
  // Qt's own network categories too, so that nothing below the API writes it either.
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
  velto::test::LogCapture log;
  // The wrong key is the true key with one letter added, so a line that quoted the refused key
  // would still contain the true one and be caught below.
  exchange("GET /map/v1/providers HTTP/1.1\r\n" + host() + "X-API-Key: " + key() + "x\r\n\r\n");
  exchange("GET /map/v1/providers HTTP/1.1\r\n" + host() + "Origin: a\r\nX-API-Key: " + key() + "\r\n\r\n");
  // With the store failing, the next two requests pass the key check and end in an error, so error
  // reporting runs with the right key in the request.
  backend.saveError = QStringLiteral("store refused");
  exchange(request("PUT", "/map/v1/providers", "{}"));
  exchange(request("PUT", "/map/v1/providers/acquisition",
                   R"({"id":")" + kApiLocalId.toUtf8() + R"(","mode":"direct"})"));
  QLoggingCategory::setFilterRules(QString());
  for (const auto& line : log.lines()) {
    EXPECT_FALSE(line.second.contains(QString::fromLatin1(key()))) << line.second.toStdString();
  }
}

}  // namespace
