/*
 * Drives a GPS provider through real local endpoints and checks the signals it emits: a TCP server
 * on the loopback address stands in for gpsd, and a pseudo-terminal stands in for a serial
 * receiver. The gpsd cases share a session that connects the provider, sends byte blocks as
 * separate reads and collects positions up to a marker fix, so a missing fix is noticed without
 * sleeping. The serial cases replace the port search with a lister of their own and feed NMEA
 * sentences through the terminal. Provider and fake endpoints live in one thread, so network
 * traffic moves only while a wait runs the event loop.
 */
#include "velto/map/gps_provider.h"

#include "qt_printers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGeoCoordinate>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using velto::map::GpsdStreamReader;
using velto::map::GpsProvider;
using velto::map::GpsSerialPortCandidate;
using namespace std::chrono_literals;

namespace {

// Upper bound for one wait. A wait ends as soon as its condition holds, so a large value costs
// time only when a test fails.
constexpr int kWaitMs = 5000;
// The line feed belongs to the expected value, because the request is read back as a whole line
// and compared byte for byte.
QByteArray const kWatchRequest = "?WATCH={\"enable\":true,\"json\":true};\n";
// A fix no other case uses; once it arrives, every line before it has been handled.
QByteArray const kSentinel = "{\"class\":\"TPV\",\"mode\":2,\"lat\":-33.25,\"lon\":151.5}\n";

// An exact comparison works here because -33.25 has an exact binary representation and survives
// the trip through JSON text unchanged.
bool isSentinel(QGeoPositionInfo const& position) {
  return position.coordinate().latitude() == -33.25;
}

// A spy stores one argument list per emission, so the result has the emissions in order, each
// reduced to its first argument.
QList<QGeoPositionInfo> positionsOf(QSignalSpy const& spy) {
  QList<QGeoPositionInfo> positions;
  for (QList<QVariant> const& arguments : spy) {
    positions.append(arguments.at(0).value<QGeoPositionInfo>());
  }
  return positions;
}

QStringList textsOf(QSignalSpy const& spy) {
  QStringList texts;
  for (QList<QVariant> const& arguments : spy) {
    texts.append(arguments.at(0).toString());
  }
  return texts;
}

// gpsd's part on 127.0.0.1: accepts the provider's connections and checks its watch request.
class FakeGpsd {
public:
  // Port 0 lets the system pick a free port, which port() then reports, so tests running in
  // parallel do not collide.
  FakeGpsd() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0)) << server_.errorString().toStdString();
  }
  // A failed listen is not reported here. The caller finds it by comparing port(), which is 0
  // while the server is not listening.
  explicit FakeGpsd(quint16 port) { server_.listen(QHostAddress::LocalHost, port); }

  quint16 port() const { return server_.serverPort(); }

  // The next connection, once its watch request has arrived; null on a timeout.
  QTcpSocket* acceptClient() {
    // The wait also runs the provider's side of the connection, which shares this thread's event
    // loop.
    if (!QTest::qWaitFor([this] { return server_.hasPendingConnections(); }, kWaitMs)) {
      return nullptr;
    }
    // The server stays the owner of the socket, so the pointer is valid no longer than this
    // object.
    QTcpSocket* client = server_.nextPendingConnection();
    if (!QTest::qWaitFor([client] { return client->canReadLine(); }, kWaitMs)) {
      return nullptr;
    }
    // Reading the line also removes it from the socket. A wrong request fails the test but still
    // returns the client, so the test goes on.
    EXPECT_EQ(client->readLine(), kWatchRequest);
    return client;
  }

private:
  QTcpServer server_;
};

// The provider connected to a fake gpsd, with spies on everything it says.
struct GpsdSession {
  // Members are destroyed in reverse order: the spies first, then the provider, then the server
  // with its client socket. The spies also need the provider constructed before them.
  FakeGpsd gpsd;
  GpsProvider provider;
  QSignalSpy positions{&provider, &GpsProvider::positionChanged};
  QSignalSpy connected{&provider, &GpsProvider::gpsConnected};
  QSignalSpy disconnected{&provider, &GpsProvider::gpsDisconnected};
  QSignalSpy status{&provider, &GpsProvider::statusMessage};
  QTcpSocket* client = nullptr;
  std::unique_ptr<QSignalSpy> providerReads;

  bool connect() {
    provider.startGpsd(QStringLiteral("127.0.0.1"), gpsd.port());
    client = gpsd.acceptClient();
    // The provider's own socket is looked up among its child objects, after startGpsd() has had
    // the chance to create it.
    auto* socket = provider.findChild<QTcpSocket*>();
    if (client == nullptr || socket == nullptr) {
      return false;
    }
    // Created only after the handshake, so that it counts reads of the data a test sends.
    providerReads = std::make_unique<QSignalSpy>(socket, &QTcpSocket::readyRead);
    return true;
  }

  // Sends bytes and returns once the provider has read them, so that the next send is a read of
  // its own.
  bool send(QByteArray const& bytes) {
    // The count is taken before writing, so a read that happens quickly is still seen as new: with
    // 3 reads before, the wait ends at 4.
    qsizetype const readsBefore = providerReads->count();
    client->write(bytes);
    // Hands the bytes to the system now; two sends left in the write buffer could otherwise reach
    // the provider as one read.
    client->flush();
    return QTest::qWaitFor([&] { return providerReads->count() > readsBefore; }, kWaitMs);
  }

  // The positions emitted before the sentinel, once it has arrived.
  std::optional<QList<QGeoPositionInfo>> positionsBeforeSentinel() {
    // TCP keeps the order of bytes, so once the sentinel is the last position, the lines sent
    // before it have had their effect. This is what lets a test prove that a line gave no fix.
    if (!send(kSentinel) ||
        !QTest::qWaitFor([&] { return !positions.isEmpty() && isSentinel(positionsOf(positions).last()); },
                         kWaitMs)) {
      // Distinct from an empty list, which means the sentinel came through and nothing preceded
      // it.
      return std::nullopt;
    }
    QList<QGeoPositionInfo> before = positionsOf(positions);
    before.removeLast();
    return before;
  }
};

// An empty optional is itself an expectation: no altitude means a 2D coordinate, and no accuracy
// means the attribute must be absent.
struct ExpectedFix {
  double latitude;
  double longitude;
  std::optional<double> altitude;
  std::optional<double> horizontalAccuracy;
  std::optional<double> verticalAccuracy;
  std::optional<QDateTime> time;  // none: the time of arrival
};

// Each element of reads is sent as a block of its own, while fixes lists the positions expected
// from all blocks together, in order.
struct GpsdLinesCase {
  char const* name;
  std::vector<QByteArray> reads;
  std::vector<ExpectedFix> fixes;
};

// The date is fixed to the one used in the JSON times of the table.
QDateTime utc(int hour, int minute, int second, int millisecond) {
  return QDateTime(QDate(2026, 12, 19), QTime(hour, minute, second, millisecond), Qt::UTC);
}

}  // namespace

TEST(GpsProviderGpsd, TurnsTheReportsOfEachReadIntoFixes) {
  // The rows pin down these rules: epx 3.0 with epy 5.0 gives a horizontal accuracy of 5.0, the
  // larger one, while epx alone gives none. Numbers sent as strings are not converted, so
  // "epv":"4" gives no vertical accuracy and "lat":"52.5" no fix. A time of 07:18:48.5+02:00
  // becomes 05:18:48.500 UTC. An unusable time does not discard the fix. In the split report only
  // the fourth read brings the line feed that completes the line.
  std::vector<GpsdLinesCase> const cases = {
      {"3D fix with all accuracies",
       {"{\"class\":\"TPV\",\"mode\":3,\"lat\":52.5,\"lon\":13.375,\"alt\":34.5,\"epx\":3.0,\"epy\":5.0,"
        "\"epv\":7.5,\"time\":\"2026-12-19T05:18:48.250Z\"}\n"},
       {{52.5, 13.375, 34.5, 5.0, 7.5, utc(5, 18, 48, 250)}}},
      {"2D fix without alt, time without milliseconds",
       {"{\"class\":\"TPV\",\"mode\":2,\"lat\":-1.5,\"lon\":-70.25,\"time\":\"2026-12-19T05:18:48Z\"}\n"},
       {{-1.5, -70.25, std::nullopt, std::nullopt, std::nullopt, utc(5, 18, 48, 0)}}},
      {"time with an offset",
       {"{\"class\":\"TPV\",\"mode\":3,\"lat\":1,\"lon\":2,\"time\":\"2026-12-19T07:18:48.5+02:00\"}\n"},
       {{1, 2, std::nullopt, std::nullopt, std::nullopt, utc(5, 18, 48, 500)}}},
      {"epx without epy",
       {"{\"class\":\"TPV\",\"mode\":3,\"lat\":1,\"lon\":2,\"epx\":3.0,\"epv\":\"4\"}\n"},
       {{1, 2, std::nullopt, std::nullopt, std::nullopt, std::nullopt}}},
      {"missing, empty and unreadable times are the time of arrival",
       {"{\"class\":\"TPV\",\"mode\":3,\"lat\":1,\"lon\":2}\n"
        "{\"class\":\"TPV\",\"mode\":3,\"lat\":3,\"lon\":4,\"time\":\"\"}\n"
        "{\"class\":\"TPV\",\"mode\":3,\"lat\":5,\"lon\":6,\"time\":\"yesterday\"}\n"
        "{\"class\":\"TPV\",\"mode\":3,\"lat\":7,\"lon\":8,\"time\":12}\n"},
       {{1, 2, {}, {}, {}, {}}, {3, 4, {}, {}, {}, {}}, {5, 6, {}, {}, {}, {}}, {7, 8, {}, {}, {}, {}}}},
      {"mode 1, no mode and a string mode have no fix",
       {"{\"class\":\"TPV\",\"mode\":1,\"lat\":1,\"lon\":2}\n{\"class\":\"TPV\",\"lat\":1,\"lon\":2}\n"
        "{\"class\":\"TPV\",\"mode\":\"3\",\"lat\":1,\"lon\":2}\n"},
       {}},
      {"lat as a string, lon missing",
       {"{\"class\":\"TPV\",\"mode\":3,\"lat\":\"52.5\",\"lon\":13}\n{\"class\":\"TPV\",\"mode\":3,\"lat\":"
        "52.5}\n"},
       {}},
      {"other classes",
       {"{\"class\":\"SKY\",\"mode\":3,\"lat\":1,\"lon\":2}\n{\"mode\":3,\"lat\":1,\"lon\":2}\n"},
       {}},
      {"not JSON, not an object, blank lines",
       {"{\"class\":\"TPV\",\"mode\":3,\"lat\":1,\n[{\"class\":\"TPV\",\"mode\":3,\"lat\":1,\"lon\":2}]"
        "\n\"TPV\"\n\n  \r\n"},
       {}},
      {"surrounding white space and CRLF",
       {"  {\"class\":\"TPV\",\"mode\":3,\"lat\":9,\"lon\":10}\t\r\n"},
       {{9, 10, {}, {}, {}, {}}}},
      {"two reports in one read, in order",
       {"{\"class\":\"TPV\",\"mode\":3,\"lat\":11,\"lon\":12}\n{\"class\":\"TPV\",\"mode\":2,\"lat\":13,"
        "\"lon\":14}\n"},
       {{11, 12, {}, {}, {}, {}}, {13, 14, {}, {}, {}, {}}}},
      {"one report split across reads",
       {"{\"class\":\"TPV\",\"mo", "de\":3,\"lat\":15,\"lon\"", ":16}", "\n"},
       {{15, 16, {}, {}, {}, {}}}},
  };
  // Each row gets a new provider and server, so half a line or a position from one row cannot
  // reach the next.
  for (GpsdLinesCase const& row : cases) {
    SCOPED_TRACE(row.name);
    GpsdSession session;
    ASSERT_TRUE(session.connect());
    // Together with the time taken after the sentinel, this brackets the arrival of the row's
    // reports.
    QDateTime const before = QDateTime::currentDateTimeUtc();
    for (QByteArray const& read : row.reads) {
      ASSERT_TRUE(session.send(read));
    }
    std::optional<QList<QGeoPositionInfo>> const fixes = session.positionsBeforeSentinel();
    QDateTime const after = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(fixes.has_value());
    // Stops the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(fixes->size(), static_cast<qsizetype>(row.fixes.size()));
    for (std::size_t i = 0; i < row.fixes.size(); ++i) {
      ExpectedFix const& expected = row.fixes[i];
      QGeoPositionInfo const& fix = fixes->at(static_cast<qsizetype>(i));
      EXPECT_DOUBLE_EQ(fix.coordinate().latitude(), expected.latitude);
      EXPECT_DOUBLE_EQ(fix.coordinate().longitude(), expected.longitude);
      if (expected.altitude) {
        EXPECT_EQ(fix.coordinate().type(), QGeoCoordinate::Coordinate3D);
        EXPECT_DOUBLE_EQ(fix.coordinate().altitude(), *expected.altitude);
      } else {
        EXPECT_EQ(fix.coordinate().type(), QGeoCoordinate::Coordinate2D);
      }
      // Presence is compared before the value, so an accuracy the report did not supply fails the
      // row too.
      EXPECT_EQ(fix.hasAttribute(QGeoPositionInfo::HorizontalAccuracy),
                expected.horizontalAccuracy.has_value());
      if (expected.horizontalAccuracy) {
        EXPECT_DOUBLE_EQ(fix.attribute(QGeoPositionInfo::HorizontalAccuracy), *expected.horizontalAccuracy);
      }
      EXPECT_EQ(fix.hasAttribute(QGeoPositionInfo::VerticalAccuracy), expected.verticalAccuracy.has_value());
      if (expected.verticalAccuracy) {
        EXPECT_DOUBLE_EQ(fix.attribute(QGeoPositionInfo::VerticalAccuracy), *expected.verticalAccuracy);
      }
      if (expected.time) {
        // The comparison is between instants, so it does not depend on the time zone in which the
        // fix holds its timestamp.
        EXPECT_EQ(fix.timestamp(), *expected.time)
            << fix.timestamp().toString(Qt::ISODateWithMs).toStdString();
      } else {
        // Both bounds are inclusive, since the clock has millisecond steps and a report can arrive
        // within the same one.
        EXPECT_GE(fix.timestamp(), before);
        EXPECT_LE(fix.timestamp(), after);
      }
    }
  }
}

TEST(GpsProviderGpsd, ReportsItsConnectionAndDropsAnOverlongLineUpToItsLineFeed) {
  GpsdSession session;
  ASSERT_TRUE(session.connect());
  QString const source = QStringLiteral("127.0.0.1:%1").arg(session.gpsd.port());
  EXPECT_EQ(textsOf(session.connected), QStringList{QStringLiteral("gpsd://") + source});
  // The list is compared whole, which fixes the order of the two messages and rules out others.
  EXPECT_EQ(textsOf(session.status),
            (QStringList{"Connecting to gpsd at " + source + "...", "Connected to gpsd at " + source}));
  // Leaves only messages about the overlong line for the final comparison.
  session.status.clear();

  // A well-formed fix padded past the limit: kept whole, it would be read as a position.
  QByteArray const head = "{\"class\":\"TPV\",\"mode\":3,\"lat\":1,\"lon\":2,\"pad\":\"";
  // The 47 bytes of head come on top of kMaxLineBytes filler bytes, so the line exceeds the limit
  // before any line feed arrives.
  ASSERT_TRUE(session.send(head + QByteArray(GpsdStreamReader::kMaxLineBytes, 'x')));
  // The block may arrive in several pieces, so the message is awaited before more of the same line
  // is sent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session.status.isEmpty(); }, kWaitMs));
  // Another 4 * 16384 = 65536 bytes of the same line. They must be discarded without a second
  // message.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(session.send(QByteArray(16 * 1024, 'y')));
  }
  // The first line feed ends the dropped line. The report after it shares the read and must still
  // become a fix, so dropping may not swallow the rest of the block.
  ASSERT_TRUE(session.send("\"}\n{\"class\":\"TPV\",\"mode\":3,\"lat\":3,\"lon\":4}\n"));
  std::optional<QList<QGeoPositionInfo>> const fixes = session.positionsBeforeSentinel();
  ASSERT_TRUE(fixes.has_value());
  ASSERT_EQ(fixes->size(), 1);
  EXPECT_EQ(fixes->at(0).coordinate().latitude(), 3.0);
  EXPECT_EQ(textsOf(session.status),
            QStringList{"gpsd sent a line longer than 65536 bytes; it is dropped up to its line feed"});
}

TEST(GpsProviderGpsd, ReconnectsWithAFreshBufferAfterTheServerCloses) {
  GpsdSession session;
  EXPECT_EQ(session.provider.retryInterval(), 2000ms);
  // Set before connecting, so that the reconnect below follows within milliseconds instead of
  // after the default two seconds.
  session.provider.setRetryInterval(10ms);
  ASSERT_TRUE(session.connect());
  // Half a report: joined to the next connection's bytes it would make a fix.
  ASSERT_TRUE(session.send("{\"class\":\"TPV\",\"mode\":3,\"lat\":"));
  // Closing from the server's side makes the provider schedule a new attempt, which the next
  // acceptClient() picks up along with its repeated watch request.
  session.client->disconnectFromHost();
  QTcpSocket* const second = session.gpsd.acceptClient();
  ASSERT_NE(second, nullptr);
  session.client = second;
  // The first socket may still be a child of the provider, so the last one in the list is taken as
  // the new one. The old spy would not see its reads.
  session.providerReads = std::make_unique<QSignalSpy>(session.provider.findChildren<QTcpSocket*>().last(),
                                                       &QTcpSocket::readyRead);
  // Appended to the first half, this would complete a report at latitude 5, longitude 6. Alone it
  // is not JSON and gives nothing.
  ASSERT_TRUE(session.send("5,\"lon\":6}\n"));
  std::optional<QList<QGeoPositionInfo>> const fixes = session.positionsBeforeSentinel();
  ASSERT_TRUE(fixes.has_value());
  EXPECT_TRUE(fixes->isEmpty());
  EXPECT_EQ(session.connected.count(), 2);
  QStringList const texts = textsOf(session.status);
  // The close may surface as a plain disconnect or as a socket error; either message is accepted.
  EXPECT_TRUE(texts.contains("gpsd disconnected") || texts.filter(QStringLiteral("gpsd error: ")).size() == 1)
      << texts.join('|').toStdString();
  // One message for each of the two attempts.
  EXPECT_EQ(texts.filter(QStringLiteral("Connecting to gpsd at ")).size(), 2);
}

TEST(GpsProviderGpsd, KeepsRetryingARefusedConnectionUntilGpsdListens) {
  quint16 port = 0;
  {
    // Listening briefly yields a port number that was free. The server is gone at the end of the
    // block, so connections to it are refused.
    FakeGpsd placeholder;
    port = placeholder.port();
  }
  GpsProvider provider;
  provider.setRetryInterval(10ms);
  QSignalSpy status(&provider, &GpsProvider::statusMessage);
  QSignalSpy connected(&provider, &GpsProvider::gpsConnected);
  provider.startGpsd(QStringLiteral("127.0.0.1"), port);
  // The first error comes from the initial attempt; the second proves that a retry was made and
  // refused as well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return textsOf(status).filter("gpsd error: ").size() >= 2; }, kWaitMs));
  EXPECT_TRUE(connected.isEmpty());
  EXPECT_TRUE(provider.isRetrying());

  FakeGpsd gpsd(port);
  // Fails here, with port() being 0, if the port was taken in the meantime.
  ASSERT_EQ(gpsd.port(), port);
  ASSERT_NE(gpsd.acceptClient(), nullptr);
  // The refused attempts must not have announced a connection, so the list has exactly one entry.
  EXPECT_EQ(textsOf(connected), QStringList{QStringLiteral("gpsd://127.0.0.1:%1").arg(port)});
}

TEST(GpsProviderGpsd, StopReleasesTheSourceAndDestructionEmitsNothing) {
  {
    GpsProvider idle;
    QSignalSpy status(&idle, &GpsProvider::statusMessage);
    QSignalSpy disconnected(&idle, &GpsProvider::gpsDisconnected);
    // With no source open, stop() still sends its message but has no disconnect to report.
    idle.stop();
    EXPECT_EQ(textsOf(status), QStringList{"GPS stopped"});
    EXPECT_EQ(disconnected.count(), 0);
  }
  {
    GpsdSession session;
    ASSERT_TRUE(session.connect());
    session.status.clear();
    session.provider.stop();
    // Checked without running the event loop, so stop() must emit its signals before it returns.
    EXPECT_EQ(session.disconnected.count(), 1);
    EXPECT_EQ(textsOf(session.status), QStringList{"GPS stopped"});
    EXPECT_FALSE(session.provider.isRetrying());
    // The server's side learns of the close only through events, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.client->state() == QAbstractSocket::UnconnectedState; },
                                kWaitMs));
  }
  {
    FakeGpsd gpsd;
    // Held by pointer so that the provider can be destroyed while the spies live on to show what
    // its destructor emitted.
    auto provider = std::make_unique<GpsProvider>();
    QSignalSpy status(provider.get(), &GpsProvider::statusMessage);
    QSignalSpy disconnected(provider.get(), &GpsProvider::gpsDisconnected);
    provider->startGpsd(QStringLiteral("127.0.0.1"), gpsd.port());
    ASSERT_NE(gpsd.acceptClient(), nullptr);
    // Drops the messages from connecting, so that whatever is left afterwards stems from the
    // destruction.
    status.clear();
    provider.reset();
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(disconnected.count(), 0);
  }
}

namespace {

// The receiver's side of a serial line: the master of a pseudo-terminal whose slave the provider
// opens as its port. The slave is offered under a name of this terminal's own (a link to the
// device): Qt locks a port by a file named after its path, and a terminal number freed by another
// test process can be handed out again while that process still holds its lock for a moment.
class PseudoTerminal {
public:
  PseudoTerminal() {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    char name[128] = {};
    // The slave can be opened only after grantpt and unlockpt. The chain stops at the first
    // failure and leaves slavePath_ empty, which is the sign of a failed setup.
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0 &&
        ptsname_r(master_, name, sizeof name) == 0 && links_.isValid()) {
      QString const link = links_.filePath(QStringLiteral("receiver"));
      if (QFile::link(QString::fromLocal8Bit(name), link)) {
        slavePath_ = link;
      }
    }
  }
  // Closing the master hangs up the line, so the provider's reads on the slave fail. The directory
  // with the link is removed afterwards, when the members are destroyed.
  ~PseudoTerminal() { close(); }
  // A copy would close the same descriptor a second time.
  PseudoTerminal(PseudoTerminal const&) = delete;
  PseudoTerminal& operator=(PseudoTerminal const&) = delete;

  QString const& slavePath() const { return slavePath_; }
  bool write(QByteArray const& bytes) const {
    // True only if one call took all the bytes; a partial write or an error returns false.
    return ::write(master_, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
  }

private:
  void close() {
    if (master_ >= 0) {
      ::close(master_);
      master_ = -1;
    }
  }

  int master_ = -1;
  QTemporaryDir links_;
  QString slavePath_;
};

// The checksum is the XOR of the characters between '$' and '*', written as two uppercase hex
// digits. For the body "AB" it is 0x41 ^ 0x42 = 0x03, which gives "$AB*03" and the line end;
// without the padding it would be a single digit.
QByteArray nmeaSentence(QByteArray const& body) {
  char checksum = 0;
  for (char c : body) {
    checksum = static_cast<char>(checksum ^ c);
  }
  return '$' + body + '*' +
         QByteArray::number(static_cast<unsigned char>(checksum), 16).rightJustified(2, '0').toUpper() +
         "\r\n";
}

// A fix at 52.5 N 13.375 E, 34.5 m, at the given second of 05:18 UTC on 19 December 2026.
QByteArray nmeaFix(int second) {
  // Second 48 gives "051848.00"; a single-digit second is padded, so 5 gives "051805.00".
  QByteArray const time = "0518" + QByteArray::number(second).rightJustified(2, '0') + ".00";
  // NMEA packs degrees and minutes together: 5230.0000 is 52 degrees 30 minutes, or 52.5, and
  // 01322.5000 is 13 + 22.5 / 60 = 13.375. RMC supplies the date (191226) and GGA the altitude, so
  // both sentences carry the same time to describe one epoch.
  return nmeaSentence("GPRMC," + time + ",A,5230.0000,N,01322.5000,E,0.0,0.0,191226,,,A") +
         nmeaSentence("GPGGA," + time + ",5230.0000,N,01322.5000,E,1,08,0.9,34.5,M,0.0,M,,");
}

// As in the gpsd session, the provider comes first because the spies are built on it.
struct SerialSession {
  GpsProvider provider;
  QSignalSpy positions{&provider, &GpsProvider::positionChanged};
  QSignalSpy connected{&provider, &GpsProvider::gpsConnected};
  QSignalSpy disconnected{&provider, &GpsProvider::gpsDisconnected};
  QSignalSpy status{&provider, &GpsProvider::statusMessage};
};

}  // namespace

TEST(GpsProviderSerial, ReportsWhatTheSearchFound) {
  struct Case {
    char const* name;
    QString preferred;
    QList<GpsSerialPortCandidate> ports;
    QStringList status;
  };
  // Qt takes a lock file named after the device before opening it; a name of its own keeps the
  // other tests of missing devices, which may run at the same time, from holding that lock.
  QString const missing =
      QStringLiteral("/nonexistent/velto-gps-search-%1").arg(QCoreApplication::applicationPid());
  // A port that does not look like a receiver is not even tried: its missing device would
  // otherwise add an open error to the status. A receiver that fails to open gives one message for
  // the port and one for the whole search. A preferred name excludes other ports, even one whose
  // description matches.
  std::vector<Case> const cases = {
      {"no ports", {}, {}, {"No GPS receiver found. Waiting..."}},
      {"no receiver among them",
       {},
       {{"ttyS0", missing, "16550A", ""}},
       {"No GPS receiver found. Waiting..."}},
      {"a receiver that cannot be opened",
       {},
       {{"gps0", missing, "", ""}},
       {"GPS receiver found on gps0, but could not open it: No such file or directory",
        "GPS receiver found, but no usable port could be opened."}},
      {"the preferred port is not there",
       "gps1",
       {{"ttyACM0", missing, "u-blox GNSS", ""}},
       {"No GPS receiver found. Waiting..."}},
  };
  for (Case const& row : cases) {
    SCOPED_TRACE(row.name);
    SerialSession session;
    session.provider.setPreferredPortName(row.preferred);
    // Replaces the system's list of ports, so the result does not depend on the hardware present.
    // It refers to the row, which outlives the session.
    session.provider.setPortLister([&row] { return row.ports; });
    session.provider.startSerial();
    // Compared right after startSerial(), so the first search must run within that call and no
    // retry can have added messages yet.
    EXPECT_EQ(textsOf(session.status), row.status);
    EXPECT_TRUE(session.connected.isEmpty());
    EXPECT_TRUE(session.provider.isRetrying());
  }
}

TEST(GpsProviderSerial, ReadsNmeaFromTheFirstReceiverThatOpens) {
  PseudoTerminal receiver;
  ASSERT_FALSE(receiver.slavePath().isEmpty());
  SerialSession session;
  // The first port could be opened, since it leads to the same terminal, but its description does
  // not mark it as a receiver. The second qualifies by name but its device is missing. Only the
  // third passes both tests, and the connected name tells it apart from the first.
  session.provider.setPortLister([&] {
    return QList<GpsSerialPortCandidate>{
        {"ttyS4", receiver.slavePath(), "16550A", "Intel"},
        {"gps0", QStringLiteral("/nonexistent/velto-gps-first-%1").arg(QCoreApplication::applicationPid()),
         "", ""},
        {"pty-receiver", receiver.slavePath(), "NMEA stand-in", ""}};
  });
  session.provider.startSerial();
  EXPECT_EQ(textsOf(session.connected), QStringList{"pty-receiver"});
  // Guards the two indexed accesses that follow.
  ASSERT_EQ(session.status.count(), 2);
  EXPECT_TRUE(
      textsOf(session.status).at(0).startsWith("GPS receiver found on gps0, but could not open it: "));
  EXPECT_EQ(textsOf(session.status).at(1), "GPS connected: pty-receiver");

  // The reader may hold a fix until the next epoch begins, so two are sent.
  ASSERT_TRUE(receiver.write(nmeaFix(48) + nmeaFix(49)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session.positions.isEmpty(); }, kWaitMs));
  QGeoPositionInfo const fix = positionsOf(session.positions).first();
  // Converting minutes to degrees can round, so a small tolerance replaces exact equality.
  EXPECT_NEAR(fix.coordinate().latitude(), 52.5, 1e-9);
  EXPECT_NEAR(fix.coordinate().longitude(), 13.375, 1e-9);
  // The earlier of the two epochs must come out first, with the date taken from the RMC sentence.
  EXPECT_EQ(fix.timestamp(), QDateTime(QDate(2026, 12, 19), QTime(5, 18, 48), Qt::UTC));
}

TEST(GpsProviderSerial, ASerialErrorReleasesThePortAndTheSearchRetries) {
  // Declared before the session, so the terminal outlives the provider that has it open. The
  // pointer lets the test remove and replace the receiver.
  auto receiver = std::make_unique<PseudoTerminal>();
  SerialSession session;
  session.provider.setRetryInterval(10ms);
  // While the receiver is away no port is offered: its terminal's number may already serve
  // another process.
  session.provider.setPortLister([&] {
    // The pointer is examined at each search, so retries made while it is null find no port and
    // later ones find the new terminal.
    return receiver ? QList<GpsSerialPortCandidate>{{"ttyACM0", receiver->slavePath(), "", ""}}
                    : QList<GpsSerialPortCandidate>{};
  });
  session.provider.startSerial();
  ASSERT_EQ(session.connected.count(), 1);

  // The receiver goes away: reading the port fails.
  receiver.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.disconnected.count() == 1; }, kWaitMs));
  // Exactly one error message, although the search keeps retrying every 10 ms in the meantime.
  EXPECT_EQ(textsOf(session.status).filter("GPS serial error: ").size(), 1)
      << textsOf(session.status).join('|').toStdString();

  receiver = std::make_unique<PseudoTerminal>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.connected.count() == 2; }, kWaitMs));
  ASSERT_TRUE(receiver->write(nmeaFix(50) + nmeaFix(51)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session.positions.isEmpty(); }, kWaitMs));
  // Still one disconnect: the second connection delivered a fix without failing in between.
  EXPECT_EQ(session.disconnected.count(), 1) << textsOf(session.status).join('|').toStdString();
}

TEST(GpsProviderSerial, ChoosesPortsByPreferredNameOrReceiverWords) {
  struct Case {
    QString preferred;
    GpsSerialPortCandidate port;
    bool accepted;
  };
  // Without a preferred name, a port qualifies by a ttyACM name or by receiver words in its
  // description or manufacturer, whatever their case: "TTYAcm3" passes, and so does a plain USB
  // bridge whose manufacturer contains "NMEA". With a preferred name only an exact, case-sensitive
  // match counts, so "ttyusb5" is refused for "ttyUSB5" despite its "GPS" description.
  std::vector<Case> const cases = {
      {"", {"ttyACM0", "", "", ""}, true},
      {"", {"TTYAcm3", "", "", ""}, true},
      {"", {"ttyUSB0", "", "u-blox 7 - GPS/GNSS Receiver", "u-blox AG"}, true},
      {"", {"ttyUSB1", "", "Ublox M8", ""}, true},
      {"", {"ttyUSB2", "", "CP2102 USB to UART Bridge", "NMEA devices ltd"}, true},
      {"", {"ttyUSB3", "", "GNSS receiver", ""}, true},
      {"", {"ttyUSB4", "", "CP2102 USB to UART Bridge", "Silicon Labs"}, false},
      {"", {"ttyS0", "", "", ""}, false},
      {"ttyUSB5", {"ttyUSB0", "", "u-blox 7 - GPS/GNSS Receiver", "u-blox AG"}, false},
      {"ttyUSB5", {"ttyUSB5", "", "", ""}, true},
      {"ttyUSB5", {"ttyusb5", "", "GPS", ""}, false},
  };
  for (Case const& row : cases) {
    SCOPED_TRACE((row.preferred + " / " + row.port.portName + " / " + row.port.description).toStdString());
    GpsProvider provider;
    provider.setPreferredPortName(row.preferred);
    // The rule is asked directly and no port is opened, so the device paths can stay empty.
    EXPECT_EQ(provider.looksLikeGpsPort(row.port), row.accepted);
  }
}
