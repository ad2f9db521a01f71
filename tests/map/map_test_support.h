/*
 * Puts the map code's clock, server transport and imagery source under a test's control, and
 * builds the tile bytes and images used as answers. TransportProbe::record() gives the factory to
 * the code under test, and last() then reaches the ScriptedTransport it created, which answers
 * through its hooks or when the test makes it. Timers queued on FakeClock run inside advance() and
 * nowhere else, so a test decides when a delay has passed. encodeTerrainTile() and encodeImage()
 * produce the payloads.
 */
#pragma once

// What the map client tests share: a clock the tests drive, a scripted map server transport, a
// terrain tile writer and generated imagery.

#include <velto/map/interface_server_map.h>
#include <velto/map/map_clock.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_tile.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include <zlib.h>

namespace velto::map::test {

// Time moves only when a test advances it; due timers fire in order of their due time.
class FakeClock final : public MapClock {
public:
  std::int64_t nowMs() const override { return now_; }
  void singleShot(int delayMs, QObject* context, std::function<void()> action) override {
    // The due time is absolute, counted from the current fake time. The running number breaks
    // ties, so two timers due at the same moment fire in the order they were queued.
    timers_.push_back({now_ + delayMs, nextOrder_++, QPointer<QObject>(context), std::move(action)});
  }
  // Runs the timers due up to and including the target time, searching again after each one
  // because an action may queue more. With a timer due at +40 whose action queues another of 50,
  // advance(100) runs them at +40 and +90 and then leaves the clock at +100.
  void advance(std::int64_t ms) {
    const std::int64_t end = now_ + ms;
    for (;;) {
      auto due = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
        return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
      });
      if (due == timers_.end() || due->dueMs > end) {
        break;
      }
      // Taken out of the list before its action runs: the action may call singleShot(), and the
      // push_back there could reallocate the vector and leave the iterator dangling.
      Timer timer = std::move(*due);
      timers_.erase(due);
      // The clock stands at the timer's own due time during the action, so nowMs() and any delay
      // queued from there count from that moment and not from the end of the advance.
      now_ = timer.dueMs;
      // A timer whose context was destroyed, or was null from the start, is used up without
      // running its action.
      if (timer.context) {
        timer.action();
      }
    }
    now_ = end;
  }
  int pendingTimers() const { return int(timers_.size()); }
  // Gives the time still remaining, in the order the timers were queued rather than the order they
  // are due. A 500 ms timer reads 300 after advance(200).
  std::vector<std::int64_t> pendingDelays() const {
    std::vector<std::int64_t> delays;
    for (const Timer& timer : timers_) {
      delays.push_back(timer.dueMs - now_);
    }
    return delays;
  }

private:
  struct Timer {
    std::int64_t dueMs;
    std::uint64_t order;
    QPointer<QObject> context;
    std::function<void()> action;
  };
  std::int64_t now_ = 1'700'000'000'000;
  std::uint64_t nextOrder_ = 0;
  std::vector<Timer> timers_;
};

// Records every call; answers only when the test says so (or at once through the hooks).
class ScriptedTransport final : public InterfaceServerMap {
public:
  struct TileCall {
    QString endpoint;
    QString key;
    std::int32_t x;
    std::int32_t y;
  };
  struct TerrainDeletionCall {
    std::uint64_t requestId;
    MapTerrainCacheDeletionScope scope;
    QString dataset;
    std::int32_t z, xMin, xMax, yMin, yMax;
  };

  using InterfaceServerMap::InterfaceServerMap;

  void requestTile(const QString& endpoint, const QString& key, std::int32_t x, std::int32_t y) override {
    // Recorded before the hook runs, so a hook that answers at once already finds its own call in
    // the list. The other requests with hooks keep the same order.
    tileCalls.append({endpoint, key, x, y});
    if (onTile) {
      onTile(this, key);
    }
  }
  void requestTerrainTile(const QString& endpoint, const QString& key) override {
    // Keeps the endpoint alone; the key reaches a test only through the hook.
    terrainCalls.append(endpoint);
    if (onTerrainTile) {
      onTerrainTile(this, key);
    }
  }
  void requestTerrainDatasets() override {
    ++datasetCalls;
    if (onDatasets) {
      onDatasets(this);
    }
  }
  void deleteTiles(std::uint64_t requestId, const QString& provider, std::int32_t z, std::int32_t xMin,
                   std::int32_t xMax, std::int32_t yMin, std::int32_t yMax) override {
    // The text reads id:provider/zoom/xMin..xMax/yMin..yMax, for example "7:p/3/1..2/4..5".
    tileDeletionCalls.append(QStringLiteral("%1:%2/%3/%4..%5/%6..%7")
                                 .arg(requestId)
                                 .arg(provider)
                                 .arg(z)
                                 .arg(xMin)
                                 .arg(xMax)
                                 .arg(yMin)
                                 .arg(yMax));
    if (onDeleteTiles) {
      onDeleteTiles(this, requestId);
    }
  }
  void deleteTerrainCache(std::uint64_t requestId, MapTerrainCacheDeletionScope scope, const QString& dataset,
                          std::int32_t z, std::int32_t xMin, std::int32_t xMax, std::int32_t yMin,
                          std::int32_t yMax) override {
    // This deletion has no hook, so the test has to answer it itself, using the recorded request
    // id.
    terrainDeletionCalls.append({requestId, scope, dataset, z, xMin, xMax, yMin, yMax});
  }
  // Map tile and terrain requests share one counter here, and the two cancel calls below share
  // another, so a test sees the sum and not which of the two was called.
  void requestMapTileUpstreamActivity() override { ++activityCalls; }
  void requestTerrainUpstreamActivity() override { ++activityCalls; }
  void cancelMapTileUpstreamDownloads() override { ++cancelCalls; }
  void cancelTerrainUpstreamDownloads() override { ++cancelCalls; }

  QList<TileCall> tileCalls;
  QStringList terrainCalls;
  QStringList tileDeletionCalls;
  QList<TerrainDeletionCall> terrainDeletionCalls;
  int datasetCalls = 0;
  int activityCalls = 0;
  int cancelCalls = 0;
  std::function<void(ScriptedTransport*, const QString&)> onTile;
  std::function<void(ScriptedTransport*, const QString&)> onTerrainTile;
  std::function<void(ScriptedTransport*)> onDatasets;
  std::function<void(ScriptedTransport*, std::uint64_t)> onDeleteTiles;
};

// A factory record whose transports the test can reach.
struct TransportProbe {
  // The transports are not owned here. One that has been destroyed turns into a null entry but
  // keeps its place, so the list's size still tells how many were built, and last() may return
  // null even when the list is not empty.
  QList<QPointer<ScriptedTransport>> built;
  std::function<void(ScriptedTransport*)> setUp;
  ScriptedTransport* last() const { return built.isEmpty() ? nullptr : built.last().data(); }
  // The returned factory captures this probe by pointer, so the probe must outlive every use of
  // the factory.
  MapServerTransport record(std::int32_t total = 0, std::int32_t background = 0) {
    return {[this](QObject* parent) {
              auto* transport = new ScriptedTransport(parent);
              if (setUp) {
                // Hooks are installed before the caller receives the transport, so even its first
                // request can be answered. The transport joins the list afterwards, so last() does
                // not give it yet while setUp runs.
                setUp(transport);
              }
              built.append(transport);
              return static_cast<InterfaceServerMap*>(transport);
            },
            total, background};
  }
};

// A terrain tile in the transfer format, written from its table (test-only writer).
struct TerrainTileSpec {
  QByteArray dataset = "dem-a";
  std::uint8_t zoom = 3;
  std::uint32_t x = 5;
  std::uint32_t y = 2;
  float offset = -10.0f;
  float scale = 0.5f;
  float resolution = 30.0f;
  std::uint8_t datum = 1;
  // 4225 is 65 * 65, matching the two sizes the encoder writes. The encoder reads exactly this
  // many entries, so a test that replaces the vector must supply at least as many.
  std::vector<std::uint16_t> samples = std::vector<std::uint16_t>(4225, 0);
};

// Writes the low byte first whatever the host's byte order: 0x1234 becomes 34 12. The array must
// already reach past the last byte written, as nothing here grows it.
inline void putU16(QByteArray& b, int at, std::uint16_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8);
}
inline void putU32(QByteArray& b, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    b[at + i] = char((v >> (8 * i)) & 0xFF);
  }
}
// Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and is stored as 00
// 00 80 3F.
inline void putF32(QByteArray& b, int at, float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  putU32(b, at, bits);
}

// The layout is a 64-byte header, the dataset id, then 4225 samples of two bytes (8450 bytes).
// With the default id "dem-a" the samples start at 64 + 5 = 69 and the tile is 8519 bytes long.
// The array starts zeroed, so header bytes not written below stay zero.
inline QByteArray encodeTerrainTile(const TerrainTileSpec& spec) {
  const int idLength = int(spec.dataset.size());
  QByteArray b(64 + idLength + 8450, '\0');
  std::memcpy(b.data(), "VELTRN\0\0", 8);
  putU16(b, 8, 1);
  // The offset of the first sample, which moves with the length of the dataset id.
  putU16(b, 10, std::uint16_t(64 + idLength));
  b[16] = 1;
  b[17] = 1;
  b[18] = char(spec.datum);
  putU16(b, 20, 65);
  putU16(b, 22, 65);
  b[24] = char(spec.zoom);
  putU32(b, 28, spec.x);
  putU32(b, 32, spec.y);
  putF32(b, 36, spec.offset);
  putF32(b, 40, spec.scale);
  putF32(b, 44, spec.resolution);
  putU16(b, 48, std::uint16_t(idLength));
  putU32(b, 52, 4225);
  putU32(b, 56, 8450);
  std::memcpy(b.data() + 64, spec.dataset.constData(), std::size_t(idLength));
  for (int i = 0; i < 4225; ++i) {
    putU16(b, 64 + idLength + 2 * i, spec.samples[std::size_t(i)]);
  }
  const auto* payload = reinterpret_cast<const unsigned char*>(b.constData() + 64 + idLength);
  // The checksum covers the samples alone, so it has to be computed after they are written.
  // Changing a sample byte in the result makes it mismatch, while changing the header or the id
  // does not.
  putU32(b, 60, std::uint32_t(::crc32(0L, payload, 8450)));
  return b;
}

// A tile image whose pixels encode its own column and row, so a test can tell tiles apart.
inline QImage generatedTileImage(int x, int y, int size = 256) {
  QImage image(size, size, QImage::Format_RGB32);
  // Tile (5, 2) gets the colour (5, 2, 61), since 5 * 7 + 2 * 13 = 61. Colours repeat for tiles
  // 256 columns or rows apart, and the column and row must not be negative.
  image.fill(QColor(x % 256, y % 256, (x * 7 + y * 13) % 256));
  return image;
}

// One imagery source, "src", for every zoom 0..19 and every provider.
class OneSourceImageryDirectory final : public MapImageryProviderDirectory {
public:
  bool isProviderEnabled(const QString&) const override { return true; }
  QString firstEnabledProviderId() const override { return QStringLiteral("p"); }
  QString sourceForZoom(const QString&, int) const override { return QStringLiteral("src"); }
  int maximumSourceZoom(const QString&) const override { return 19; }
  // Both pointers are written unconditionally and must not be null. The upper end agrees with
  // maximumSourceZoom().
  bool sourceZoomRange(const QString&, int* minimum, int* maximum) const override {
    *minimum = 0;
    *maximum = 19;
    return true;
  }
  QString builtinProviderId(MapProvider) const override { return QStringLiteral("p"); }
};

inline QByteArray encodeImage(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

}  // namespace velto::map::test
