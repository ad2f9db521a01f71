#include <velto/app/projects_client/qt_http_client.h>

#include "local_http_server.h"
#include "socks5_test_proxy.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

namespace velto::network {
namespace {

using map::test::LocalHttpServer;
using map::test::RecordedRequest;
using map::test::Reply;
using test::Socks5TestProxy;

const QString kEndpointError = QStringLiteral("Invalid or loopback VELTO service endpoint");
const QString kProxyError = QStringLiteral("WireGuard's authenticated loopback SOCKS5 proxy is unavailable");
const QByteArray kUser = "tunnel-user";
const QByteArray kPassword = "s3cret-Tunnel-Pw";

Socks5Proxy goodProxy(std::uint16_t port = 1080) {
  return {"127.0.0.1", port, kUser, kPassword};
}

// Waits until the reply finished and its finished signal has been delivered.
void waitFinished(QNetworkReply* reply) {
  bool done = reply->isFinished();
  QObject::connect(reply, &QNetworkReply::finished, [&done] { done = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
}

TEST(QtSocks5HttpClientTest, EndpointChecks) {
  struct Case {
    const char* endpoint;
    bool accepted;
  };
  const Case cases[] = {
      {"https://zofta.example.org/api", true},
      {"http://zofta.invalid:8080", true},
      {"http://10.1.2.3", true},
      {"https://[2001:db8::7]:8443", true},
      {"http://localhost.", false},
      {"http://LocalHost", false},
      {"http://localhost.localdomain", false},
      {"http://db.localhost", false},
      {"http://127.0.0.2", false},
      {"http://127.255.0.1:9000", false},
      {"http://[::1]", false},
      {"http://0.0.0.0", false},
      {"http://[::]", false},
      {"http://[::ffff:127.0.0.1]", false},
      {"http://zofta.example.org:0", false},
      {"http://user@zofta.example.org", false},
      {"http://:pw@zofta.example.org", false},
      {"ftp://zofta.example.org", false},
      {"http://300.1.2.3", false},
      {"http://.", false},
      {"not a url at all", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    QtSocks5HttpClient client(goodProxy(), QUrl(QString::fromLatin1(c.endpoint)));
    EXPECT_EQ(client.isConfigured(), c.accepted);
    EXPECT_EQ(client.configurationError(), c.accepted ? QString() : kEndpointError);
  }
}

TEST(QtSocks5HttpClientTest, ProxyChecksFollowTheEndpointChecks) {
  struct Case {
    const char* name;
    Socks5Proxy proxy;
  };
  const Case cases[] = {
      {"localhost", {"localhost", 1080, kUser, kPassword}},
      {"IPv6 loopback", {"::1", 1080, kUser, kPassword}},
      {"other loopback", {"127.0.0.2", 1080, kUser, kPassword}},
      {"padded host", {"127.0.0.1 ", 1080, kUser, kPassword}},
      {"port 0", {"127.0.0.1", 0, kUser, kPassword}},
      {"no user", {"127.0.0.1", 1080, "", kPassword}},
      {"no password", {"127.0.0.1", 1080, kUser, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtSocks5HttpClient client(c.proxy, QUrl(QStringLiteral("http://zofta.invalid")));
    EXPECT_FALSE(client.isConfigured());
    EXPECT_EQ(client.configurationError(), kProxyError);
    QtSocks5HttpClient both(c.proxy, QUrl(QStringLiteral("http://localhost")));
    EXPECT_EQ(both.configurationError(), kEndpointError);
  }
}

TEST(QtSocks5HttpClientTest, PermitsOnlyTheEndpoint) {
  struct Case {
    const char* endpoint;
    const char* url;
    bool permitted;
  };
  const Case cases[] = {
      {"https://zofta.example.org", "https://zofta.example.org:443/zofta/v1/repository?x=1#f", true},
      {"https://zofta.example.org", "HTTPS://ZOFTA.Example.ORG/", true},
      {"https://zofta.example.org", "http://zofta.example.org:443/", false},
      {"https://zofta.example.org", "https://zofta.example.org:8443/", false},
      {"https://zofta.example.org", "https://zofta.example.org.evil.test/", false},
      {"https://zofta.example.org", "https://user@zofta.example.org/", false},
      {"https://zofta.example.org", "https://:pw@zofta.example.org/", false},
      {"https://zofta.example.org", "https://127.0.0.1/", false},
      {"https://zofta.example.org", "", false},
      {"http://zofta.invalid:8080/base", "http://zofta.invalid:8080/elsewhere", true},
      {"http://zofta.invalid:8080", "http://zofta.invalid/", false},
      // The trailing dot is only forgiven by the endpoint checks; hosts compare as written.
      {"http://zofta.invalid.", "http://zofta.invalid./", true},
      {"http://zofta.invalid.", "http://zofta.invalid/", false},
      // A client that is not configured permits nothing, not even its own endpoint.
      {"http://localhost", "http://localhost/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.endpoint) + " -> " + c.url);
    const QtSocks5HttpClient client(goodProxy(), QUrl(QString::fromLatin1(c.endpoint)));
    EXPECT_EQ(client.permits(QUrl(QString::fromLatin1(c.url))), c.permitted);
  }
  const QtSocks5HttpClient noProxy(Socks5Proxy{}, QUrl(QStringLiteral("http://zofta.invalid")));
  EXPECT_FALSE(noProxy.permits(QUrl(QStringLiteral("http://zofta.invalid/"))));
}

struct TunnelFixture : ::testing::Test {
  TunnelFixture()
      : server([this](const RecordedRequest& request) { return answer(request); }),
        proxy(kUser.toStdString(), kPassword.toStdString()) {
    proxy.route("zofta.invalid:8080", server.port());
    proxy.route("10.20.30.40:80", server.port());
  }

  Reply answer(const RecordedRequest& request) {
    if (request.path == "/moved") {
      Reply reply{302, "moved", "text/plain"};
      reply.headers["Location"] = "http://zofta.invalid:8080/target";
      return reply;
    }
    return {200, request.method + " " + request.path + " " + request.body, "text/plain"};
  }

  Socks5Proxy proxyRecord() const { return goodProxy(static_cast<std::uint16_t>(proxy.port())); }

  LocalHttpServer server;
  Socks5TestProxy proxy;
};

TEST_F(TunnelFixture, EveryVerbReachesTheEndpointThroughTheProxyByName) {
  QtSocks5HttpClient client(proxyRecord(), QUrl(QStringLiteral("http://zofta.invalid:8080")));
  ASSERT_TRUE(client.isConfigured());
  QNetworkRequest request(QUrl(QStringLiteral("http://zofta.invalid:8080/zofta/v1/x")));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
  QBuffer device;
  device.setData("device body");
  device.open(QIODevice::ReadOnly);
  struct Case {
    const char* expected;
    std::function<QNetworkReply*()> send;
  };
  const Case cases[] = {
      {"GET /zofta/v1/x ", [&] { return client.get(request); }},
      {"", [&] { return client.head(request); }},
      {"DELETE /zofta/v1/x ", [&] { return client.deleteResource(request); }},
      {"POST /zofta/v1/x bytes", [&] { return client.post(request, QByteArray("bytes")); }},
      {"PUT /zofta/v1/x bytes", [&] { return client.put(request, QByteArray("bytes")); }},
      {"PUT /zofta/v1/x device body", [&] { return client.put(request, &device); }},
      {"PATCH /zofta/v1/x patch", [&] { return client.sendCustomRequest(request, "PATCH", "patch"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::unique_ptr<QNetworkReply> reply(c.send());
    waitFinished(reply.get());
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll().toStdString(), c.expected);
  }
  EXPECT_EQ(server.requests().size(), std::size(cases));
  // The proxy got the name, so nothing was resolved on this side of the tunnel.
  for (const std::string& target : proxy.connects()) {
    EXPECT_EQ(target, "zofta.invalid:8080");
  }
  EXPECT_FALSE(proxy.connects().empty());
}

TEST_F(TunnelFixture, AnAddressEndpointIsReachedThroughTheProxy) {
  QtSocks5HttpClient client(proxyRecord(), QUrl(QStringLiteral("http://10.20.30.40")));
  std::unique_ptr<QNetworkReply> reply(
      client.get(QNetworkRequest(QUrl(QStringLiteral("http://10.20.30.40/a")))));
  waitFinished(reply.get());
  EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
  EXPECT_EQ(proxy.connects(), std::vector<std::string>{"10.20.30.40:80"});
}

TEST_F(TunnelFixture, RedirectComesBackUnfollowed) {
  QtSocks5HttpClient client(proxyRecord(), QUrl(QStringLiteral("http://zofta.invalid:8080")));
  QNetworkRequest request(QUrl(QStringLiteral("http://zofta.invalid:8080/moved")));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  std::unique_ptr<QNetworkReply> reply(client.get(request));
  waitFinished(reply.get());
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
  EXPECT_EQ(reply->rawHeader("Location"), "http://zofta.invalid:8080/target");
  EXPECT_EQ(server.count("GET", "/target"), 0);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(TunnelFixture, RefusedRequestNeverReachesTheProxyAndSignalsOnceInOrder) {
  QtSocks5HttpClient client(proxyRecord(), QUrl(QStringLiteral("http://zofta.invalid:8080")));
  QtSocks5HttpClient refusing(Socks5Proxy{}, QUrl(QStringLiteral("http://zofta.invalid:8080")));
  struct Case {
    const char* name;
    std::function<QNetworkReply*()> send;
    QObject* owner;
  };
  const QNetworkRequest other(QUrl(QStringLiteral("http://10.20.30.40/leak")));
  const QNetworkRequest own(QUrl(QStringLiteral("http://zofta.invalid:8080/own")));
  const Case cases[] = {
      {"other host, GET", [&] { return client.get(other); }, &client},
      {"other host, POST", [&] { return client.post(other, QByteArray("x")); }, &client},
      {"other host, custom", [&] { return client.sendCustomRequest(other, "PATCH", "x"); }, &client},
      {"unconfigured, own endpoint", [&] { return refusing.get(own); }, &refusing},
      {"unconfigured, PUT", [&] { return refusing.put(own, QByteArray("x")); }, &refusing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QNetworkReply> reply(c.send());
    ASSERT_NE(reply, nullptr);
    EXPECT_TRUE(reply->isFinished());
    EXPECT_EQ(reply->parent(), c.owner);
    EXPECT_EQ(reply->error(), QNetworkReply::ContentAccessDenied);
    EXPECT_EQ(
        reply->errorString(),
        QStringLiteral("VELTO-Network rejected the request: destination is not allowed by this tunnel"));
    EXPECT_EQ(reply->url(), reply->request().url());
    reply->abort();
    EXPECT_EQ(reply->error(), QNetworkReply::ContentAccessDenied);
    // Connected only after the verb returned, the signals still arrive, once each and in order.
    QStringList heard;
    QObject::connect(reply.get(), &QNetworkReply::errorOccurred,
                     [&](QNetworkReply::NetworkError e) { heard << QStringLiteral("error %1").arg(int(e)); });
    QObject::connect(reply.get(), &QNetworkReply::finished, [&] { heard << QStringLiteral("finished"); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 5000));
    QCoreApplication::processEvents();  // a second emission would come now
    EXPECT_EQ(heard, (QStringList{QStringLiteral("error 201"), QStringLiteral("finished")}));
    EXPECT_TRUE(reply->readAll().isEmpty());
    EXPECT_FALSE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
  }
  EXPECT_TRUE(proxy.connects().empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(TunnelFixture, WrongCredentialsFailAndNoSecretReachesTheLog) {
  static std::mutex logMutex;
  static QStringList messages;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        const std::lock_guard lock(logMutex);
        messages << text;
      });
  QtSocks5HttpClient wrong({"127.0.0.1", static_cast<std::uint16_t>(proxy.port()), kUser, "not-the-password"},
                           QUrl(QStringLiteral("http://zofta.invalid:8080")));
  std::unique_ptr<QNetworkReply> refused(
      wrong.get(QNetworkRequest(QUrl(QStringLiteral("http://zofta.invalid:8080/")))));
  waitFinished(refused.get());
  EXPECT_NE(refused->error(), QNetworkReply::NoError);
  EXPECT_FALSE(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
  EXPECT_GE(proxy.refusedLogins(), 1);

  QtSocks5HttpClient right(proxyRecord(), QUrl(QStringLiteral("http://zofta.invalid:8080")));
  std::unique_ptr<QNetworkReply> ok(
      right.get(QNetworkRequest(QUrl(QStringLiteral("http://zofta.invalid:8080/")))));
  waitFinished(ok.get());
  EXPECT_EQ(ok->error(), QNetworkReply::NoError);
  std::unique_ptr<QNetworkReply> withCredentials(
      right.get(QNetworkRequest(QUrl(QStringLiteral("http://admin:url-secret@zofta.invalid:8080/")))));
  waitFinished(withCredentials.get());
  EXPECT_EQ(withCredentials->error(), QNetworkReply::ContentAccessDenied);
  qInstallMessageHandler(previous);

  EXPECT_EQ(server.requests().size(), 1u);
  const std::lock_guard lock(logMutex);
  for (const QString& message : messages) {
    EXPECT_FALSE(message.contains(QString::fromUtf8(kPassword))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("not-the-password"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("url-secret"))) << message.toStdString();
  }
}

// A test CA and two server certificates it signed, for "zofta.invalid" and "other.invalid".
bool writeCertificates(const QString& dir) {
  const std::string d = dir.toStdString();
  const std::string quiet = " >/dev/null 2>&1";
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2";
  auto leaf = [&](const std::string& name) {
    return "openssl req -x509" + key + " -subj /CN=" + name + " -addext subjectAltName=DNS:" + name +
           " -CA '" + d + "/ca.pem' -CAkey '" + d + "/ca.key' -keyout '" + d + "/" + name + ".key' -out '" +
           d + "/" + name + ".pem'" + quiet;
  };
  const std::string ca = "openssl req -x509" + key + " -subj /CN=Test-CA -keyout '" + d + "/ca.key' -out '" +
                         d + "/ca.pem'" + quiet;
  return std::system(ca.c_str()) == 0 && std::system(leaf("zofta.invalid").c_str()) == 0 &&
         std::system(leaf("other.invalid").c_str()) == 0;
}

TEST(QtSocks5HttpClientTlsTest, HttpsVerifiesAgainstTheTestCaAndRefusesAWrongName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(writeCertificates(dir.path()));
  const auto handler = [](const RecordedRequest&) { return Reply{200, "secure", "text/plain"}; };
  const std::string d = dir.path().toStdString();
  LocalHttpServer right(handler, d + "/zofta.invalid.pem", d + "/zofta.invalid.key");
  LocalHttpServer wrongName(handler, d + "/other.invalid.pem", d + "/other.invalid.key");
  Socks5TestProxy proxy(kUser.toStdString(), kPassword.toStdString());
  proxy.route("zofta.invalid:443", right.port());
  proxy.route("zofta.invalid:8443", wrongName.port());

  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates(QSslCertificate::fromPath(dir.filePath(QStringLiteral("ca.pem"))));
  ASSERT_EQ(tls.caCertificates().size(), 1);
  const auto fetch = [&](const QString& endpoint) {
    QtSocks5HttpClient client(goodProxy(static_cast<std::uint16_t>(proxy.port())), QUrl(endpoint));
    QNetworkRequest request(QUrl(endpoint + QStringLiteral("/zofta/v1")));
    request.setSslConfiguration(tls);
    std::unique_ptr<QNetworkReply> reply(client.get(request));
    waitFinished(reply.get());
    return std::make_pair(reply->error(), reply->readAll());
  };
  const auto verified = fetch(QStringLiteral("https://zofta.invalid"));
  EXPECT_EQ(verified.first, QNetworkReply::NoError);
  EXPECT_EQ(verified.second, "secure");
  EXPECT_EQ(fetch(QStringLiteral("https://zofta.invalid:8443")).first,
            QNetworkReply::SslHandshakeFailedError);
  EXPECT_EQ(right.requests().size(), 1u);
  EXPECT_TRUE(wrongName.requests().empty());
}

}  // namespace
}  // namespace velto::network
