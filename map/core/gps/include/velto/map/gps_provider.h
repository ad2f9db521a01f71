#pragma once

// The user's position for the map: gpsd's JSON reports over TCP or NMEA 0183 sentences from a
// serial receiver, published as Qt positions with connection state and status texts. While a
// source is wanted and none is connected it retries every 2 s.

#include <QByteArray>
#include <QByteArrayView>
#include <QGeoPositionInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QNmeaPositionInfoSource;
class QSerialPort;
class QSerialPortInfo;
class QTcpSocket;

namespace velto::map {

// Splits gpsd's stream into lines and turns its fix reports ("TPV" with a 2D or 3D fix) into
// positions. An unterminated line is held up to kMaxLineBytes; past that it is dropped up to the
// next line feed, so a faulty or hostile peer cannot make the buffer grow without bound.
class GpsdStreamReader {
public:
  static constexpr qsizetype kMaxLineBytes = 64 * 1024;

  struct FeedResult {
    QList<QGeoPositionInfo> positions;  // in the order of their lines
    bool lineDropped = false;           // an unterminated line went over the limit in this feed
  };

  FeedResult feed(QByteArrayView bytes);
  void clear();

  // One line without its line feed; nothing for anything but a fix report.
  static std::optional<QGeoPositionInfo> parseReport(QByteArrayView line);

private:
  QByteArray buffer_;
  bool dropping_ = false;  // inside an overlong line, until its line feed
};

// What the port choice reads of one serial port. The system location is what is opened; empty, the
// port name is. A pseudo-terminal, which the system's port list does not show, can stand in for a
// receiver this way.
struct GpsSerialPortCandidate {
  QString portName;
  QString systemLocation;
  QString description;
  QString manufacturer;
};

class GpsProvider : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kRetryInterval{2000};
  using PortLister = std::function<QList<GpsSerialPortCandidate>()>;

  explicit GpsProvider(QObject* parent = nullptr);
  ~GpsProvider() override;

  // gpsd on this machine's default port.
  void start();
  void startGpsd(QString const& host, quint16 port);
  void startSerial();
  void stop();
  void setPreferredPortName(QString const& name);

  // The ports the receiver search walks, in order; the system's serial ports unless replaced.
  void setPortLister(PortLister lister);
  // The retry period (kRetryInterval unless changed, so that tests need not wait for it).
  void setRetryInterval(std::chrono::milliseconds interval);
  std::chrono::milliseconds retryInterval() const;
  bool isRetrying() const { return retryTimer_.isActive(); }

  bool looksLikeGpsPort(QSerialPortInfo const& info) const;
  bool looksLikeGpsPort(GpsSerialPortCandidate const& port) const;

  // One tick of the retry timer: reconnects the current source when it is missing.
  void handleRetryTimer();

signals:
  void positionChanged(QGeoPositionInfo const& position);
  void gpsConnected(QString const& source);
  void gpsDisconnected();
  void statusMessage(QString const& text);

private:
  enum class SourceMode { None, Gpsd, Serial };

  void activate(SourceMode mode);
  void connectGpsd();
  void readGpsdData();
  void handleGpsdConnected();
  void handleGpsdDisconnected();
  void handleGpsdError();
  void tryConnectGps();
  bool openSerialPort(GpsSerialPortCandidate const& candidate);
  void handleSerialError(QSerialPort* port, int error);
  void restartRetryTimerIfIdle();
  void cleanupGpsd();
  void cleanupSerialGps();
  void cleanupGps();

  bool active_ = false;
  SourceMode mode_ = SourceMode::None;
  QString preferredPortName_;
  QTimer retryTimer_;
  QSerialPort* serialPort_ = nullptr;
  QNmeaPositionInfoSource* nmeaSource_ = nullptr;
  QString gpsdHost_ = QStringLiteral("127.0.0.1");
  quint16 gpsdPort_ = 2947;
  QTcpSocket* gpsdSocket_ = nullptr;
  GpsdStreamReader gpsdReader_;
  PortLister portLister_;
};

}  // namespace velto::map
