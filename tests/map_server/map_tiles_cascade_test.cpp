#include "local_http_server.h"
#include "map_tiles_test_support.h"

#include <velto/map_server/maptiles.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>

namespace velto::map_server {
namespace {

using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;

const QString kCascadeProviderId = QStringLiteral("81111111-2222-4333-8444-555555555555");

// A tile service on a thread of its own behind a test-only HTTP front end over getTileForHttp,
// as a downstream map server would reach it.
class CascadeService {
public:
  explicit CascadeService(const QString& providerUrl)
      : tiles_(new MapTiles(root_.path(), 32, 2048)),
        server_([this](const RecordedRequest& request) { return serve(request); }) {
    MapProvider provider;
    provider.id = kCascadeProviderId;
    provider.url = providerUrl;
    tiles_->configureProviders({provider}, {}, {}, {}, {}, {});
    QObject::connect(tiles_, &MapTiles::tileReady, tiles_,
                     [this](const QString& key, const QByteArray& data) {
                       finish(key, Reply{200, data.toStdString(), "image/png"});
                     });
    QObject::connect(tiles_, &MapTiles::tileFailed, tiles_,
                     [this](const QString& key, MapTiles::TileFailureReason) {
                       finish(key, Reply{502, "", ""});
                     });
    tiles_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, tiles_, &QObject::deleteLater);
    thread_.start();
  }
  ~CascadeService() { stop(); }

  // Ends the service and its connections (so the other service's front end stops at once).
  void stop() {
    thread_.quit();
    thread_.wait();
  }

  void setCascade(const MapCascadeConfig& cascade) {
    QMetaObject::invokeMethod(
        tiles_, [this, cascade] { tiles_->setCascadeConfig(cascade); }, Qt::BlockingQueuedConnection);
  }
  QByteArray instanceId() const { return tiles_->cascadeInstanceId(); }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.port())); }
  int requests() const { return int(server_.requests().size()); }
  std::int32_t consecutiveFailures(const QString& upstream) {
    std::int32_t failures = -1;
    QMetaObject::invokeMethod(
        tiles_, [&] { failures = tiles_->upstreamHealth().value(upstream).consecutiveFailures; },
        Qt::BlockingQueuedConnection);
    return failures;
  }

private:
  Reply serve(const RecordedRequest& request) {
    int z = 0;
    int x = 0;
    int y = 0;
    char provider[64] = {};
    if (std::sscanf(request.path.c_str(), "/%36[^/]/%d/%d/%d.png", provider, &z, &x, &y) != 4) {
      return Reply{400, "", ""};
    }
    const QString key = QStringLiteral("front-%1").arg(++serial_);
    std::future<Reply> answer;
    {
      const std::lock_guard lock(mutex_);
      answer = waiting_[key].get_future();
    }
    const QByteArray trace = QByteArray::fromStdString(request.header("x-velto-cascade-visited"));
    const QString providerId = QString::fromLatin1(provider);
    QMetaObject::invokeMethod(tiles_, [this, key, providerId, z, x, y, trace] {
      const MapTiles::TileRequestResult result = tiles_->getTileForHttp(providerId, z, x, y, key, trace);
      switch (result.status) {
        case MapTiles::Ready:
          finish(key, Reply{200, result.data.toStdString(), "image/png"});
          break;
        case MapTiles::Pending:
          break;
        case MapTiles::Refused:
          finish(key, Reply{508, "loop", "text/plain"});
          break;
        case MapTiles::Busy:
          finish(key, Reply{503, "busy", "text/plain"});
          break;
        default:
          finish(key, Reply{404, "", "text/plain"});
      }
    });
    if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      return Reply{504, "front end gave up", "text/plain"};
    }
    Reply reply = answer.get();
    reply.headers["X-VELTO-Instance"] = instanceId().toStdString();
    reply.headers["X-VELTO-Raster-Source"] = request.header("x-velto-raster-source");
    return reply;
  }
  void finish(const QString& key, Reply reply) {
    const std::lock_guard lock(mutex_);
    const auto it = waiting_.find(key);
    if (it != waiting_.end()) {
      it->second.set_value(std::move(reply));
      waiting_.erase(it);
    }
  }

  QTemporaryDir root_;
  QThread thread_;
  MapTiles* tiles_;
  std::mutex mutex_;
  std::map<QString, std::promise<Reply>> waiting_;
  std::atomic<int> serial_{0};
  LocalHttpServer server_;
};

MapCascadeConfig cascadeTo(const QString& name, const QUrl& url, bool allowDirect) {
  MapCascadeConfig cascade;
  cascade.allowDirectFetch = allowDirect;
  MapCascadeUpstream upstream;
  upstream.name = name;
  upstream.url = url;
  cascade.upstreams = {upstream};
  return cascade;
}

int cascadeGet(const QUrl& url, QByteArray* body = nullptr) {
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(QNetworkRequest(url));
  EXPECT_TRUE(test::tileTestWaitFor([reply] { return reply->isFinished(); }, 30000)) << "no answer";
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (body != nullptr) {
    *body = reply->readAll();
  }
  reply->deleteLater();
  return status;
}

TEST(MapTilesCascadeTest, AnUpstreamServesThroughItsFrontEnd) {
  LocalHttpServer provider([](const RecordedRequest& request) {
    return Reply{200, test::tileTestPng(QByteArray::fromStdString(request.path)).toStdString(), "image/png"};
  });
  const QString providerUrl = QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(provider.port());
  CascadeService upstream(providerUrl);
  CascadeService downstream(providerUrl);
  downstream.setCascade(cascadeTo(QStringLiteral("up"), upstream.url(), false));
  const QUrl tile = downstream.url().resolved(QUrl(QStringLiteral("/%1/4/3/2.png").arg(kCascadeProviderId)));
  QByteArray body;
  ASSERT_EQ(cascadeGet(tile, &body), 200);
  EXPECT_EQ(body, test::tileTestPng("/4/3/2.png"));
  EXPECT_EQ(upstream.requests(), 1);
  EXPECT_EQ(provider.count("GET", "/4/3/2.png"), 1);
  // The downstream's own cache answers the second time; the upstream's cache would otherwise.
  ASSERT_EQ(cascadeGet(tile, &body), 200);
  EXPECT_EQ(upstream.requests(), 1);
}

TEST(MapTilesCascadeTest, TwoServicesCascadingToEachOtherNeverWait) {
  const QString nowhere = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");
  CascadeService first(nowhere);
  CascadeService second(nowhere);
  first.setCascade(cascadeTo(QStringLiteral("second"), second.url(), false));
  second.setCascade(cascadeTo(QStringLiteral("first"), first.url(), false));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    CascadeService& entry = i % 2 == 0 ? first : second;
    const QUrl tile =
        entry.url().resolved(QUrl(QStringLiteral("/%1/5/%2/1.png").arg(kCascadeProviderId).arg(i)));
    const int status = cascadeGet(tile);
    EXPECT_NE(status, 200);
    // Answered, and not by a front end that gave up waiting for the other.
    EXPECT_NE(status, 0);
    EXPECT_NE(status, 504);
  }
  // Each learned the other's instance from its answer: the loop is cut before a request leaves.
  const int before = first.requests() + second.requests();
  const QUrl tile = first.url().resolved(QUrl(QStringLiteral("/%1/6/0/0.png").arg(kCascadeProviderId)));
  EXPECT_NE(cascadeGet(tile), 200);
  EXPECT_LE(first.requests() + second.requests() - before, 2);
  first.stop();
  second.stop();
}

}  // namespace
}  // namespace velto::map_server
