/*
 * Runs one position source at a time, a gpsd socket or a serial NMEA port, and reports its fixes
 * through signals. Starting a source sets the mode, releases the previous source and tries to
 * connect at once; the retry timer then keeps ticking, and a tick does nothing while the source is
 * up. Socket bytes pass through the line reader, which yields positions, while serial bytes are
 * parsed by Qt's NMEA source. Signal receivers may call back into the provider, so the code stores
 * a new source before announcing it and checks the members again after emitting.
 */
#include "velto/map/gps_provider.h"

#include <QDateTime>
#include <QGeoCoordinate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QNmeaPositionInfoSource>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTcpSocket>

#include <algorithm>
#include <array>
#include <utility>

namespace velto::map {

namespace {

// A missing, non-string or unparsable time falls back to the current UTC time, so a fix is still
// published with a valid timestamp.
QDateTime gpsdTimestamp(QJsonValue const& time) {
  QString const text = time.toString();
  if (!text.isEmpty()) {
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
      parsed = QDateTime::fromString(text, Qt::ISODate);
    }
    if (parsed.isValid()) {
      return parsed;
    }
  }
  return QDateTime::currentDateTimeUtc();
}

GpsSerialPortCandidate serialPortCandidate(QSerialPortInfo const& info) {
  return {info.portName(), info.systemLocation(), info.description(), info.manufacturer()};
}

QList<GpsSerialPortCandidate> systemSerialPorts() {
  QList<GpsSerialPortCandidate> ports;
  for (QSerialPortInfo const& info : QSerialPortInfo::availablePorts()) {
    ports.append(serialPortCandidate(info));
  }
  return ports;
}

// gpsd streams reports only after a client asks for them, so this goes out once per connection;
// the line feed ends the request.
constexpr char kGpsdWatchRequest[] = "?WATCH={\"enable\":true,\"json\":true};\n";

}  // namespace

// Bytes may arrive cut anywhere: feeding "A\nB" parses A and keeps B until a later feed brings its
// line feed. Several complete lines in one feed are handled in order.
GpsdStreamReader::FeedResult GpsdStreamReader::feed(QByteArrayView bytes) {
  FeedResult result;
  buffer_.append(bytes);
  qsizetype start = 0;
  for (qsizetype end = buffer_.indexOf('\n', start); end >= 0; end = buffer_.indexOf('\n', start)) {
    // This line feed ends the overlong line, whose tail is skipped unparsed; the line after it is
    // parsed normally again.
    if (dropping_) {
      dropping_ = false;
    } else if (auto position = parseReport(QByteArrayView(buffer_).sliced(start, end - start))) {
      result.positions.append(*position);
    }
    start = end + 1;
  }
  // Consumed lines go in one step after the loop, because the views given to parseReport point
  // into this buffer and start counts from its old beginning.
  buffer_.remove(0, start);
  if (dropping_) {
    // Still inside the overlong line: none of it is worth keeping.
    buffer_.clear();
  } else if (buffer_.size() > kMaxLineBytes) {
    // The limit is tested on the unterminated rest only: 65536 bytes are still held, 65537 are
    // dropped. Setting the flag here makes lineDropped true once per overlong line, however many
    // feeds it spans.
    buffer_.clear();
    dropping_ = true;
    result.lineDropped = true;
  }
  return result;
}

void GpsdStreamReader::clear() {
  buffer_.clear();
  dropping_ = false;
}

std::optional<QGeoPositionInfo> GpsdStreamReader::parseReport(QByteArrayView line) {
  // Trimming also removes the carriage return left when a line ends in CR LF.
  line = line.trimmed();
  if (line.isEmpty()) {
    return std::nullopt;
  }
  QJsonParseError error{};
  // The line lives in the reader's buffer for the whole parse, so it need not be copied.
  QJsonDocument const document =
      QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return std::nullopt;
  }
  QJsonObject const report = document.object();
  QJsonValue const latitude = report.value(QLatin1String("lat"));
  QJsonValue const longitude = report.value(QLatin1String("lon"));
  if (report.value(QLatin1String("class")).toString() != QLatin1String("TPV") ||
      report.value(QLatin1String("mode")).toInt(0) < 2 || !latitude.isDouble() || !longitude.isDouble()) {
    return std::nullopt;
  }
  QJsonValue const altitude = report.value(QLatin1String("alt"));
  // Without an altitude the coordinate stays two-dimensional instead of claiming a height of 0.
  QGeoCoordinate const coordinate =
      altitude.isDouble() ? QGeoCoordinate(latitude.toDouble(), longitude.toDouble(), altitude.toDouble())
                          : QGeoCoordinate(latitude.toDouble(), longitude.toDouble());
  QGeoPositionInfo position(coordinate, gpsdTimestamp(report.value(QLatin1String("time"))));
  QJsonValue const epx = report.value(QLatin1String("epx"));
  QJsonValue const epy = report.value(QLatin1String("epy"));
  // Horizontal accuracy is set only when both errors are given, and the larger one wins: 3.5 and
  // 5.0 give 5.0.
  if (epx.isDouble() && epy.isDouble()) {
    position.setAttribute(QGeoPositionInfo::HorizontalAccuracy, std::max(epx.toDouble(), epy.toDouble()));
  }
  QJsonValue const epv = report.value(QLatin1String("epv"));
  if (epv.isDouble()) {
    position.setAttribute(QGeoPositionInfo::VerticalAccuracy, epv.toDouble());
  }
  return position;
}

GpsProvider::GpsProvider(QObject* parent) : QObject(parent), portLister_(systemSerialPorts) {
  retryTimer_.setInterval(kRetryInterval);
  retryTimer_.setSingleShot(false);
  connect(&retryTimer_, &QTimer::timeout, this, &GpsProvider::handleRetryTimer);
}

GpsProvider::~GpsProvider() {
  // The children go with the provider; none of their last signals may reach it half destroyed.
  for (QObject* child : std::array<QObject*, 3>{gpsdSocket_, serialPort_, nmeaSource_}) {
    if (child != nullptr) {
      child->disconnect(this);
    }
  }
}

void GpsProvider::start() {
  startGpsd(QStringLiteral("127.0.0.1"), 2947);
}

// Host and port are stored first because connectGpsd reads them from the members, now and on every
// later retry.
void GpsProvider::startGpsd(QString const& host, quint16 port) {
  gpsdHost_ = host;
  gpsdPort_ = port;
  activate(SourceMode::Gpsd);
  connectGpsd();
}

void GpsProvider::startSerial() {
  activate(SourceMode::Serial);
  tryConnectGps();
}

// Also serves a switch from one source to another. Active state and mode are set before the
// cleanup, as that may emit gpsDisconnected to receivers that call back in.
void GpsProvider::activate(SourceMode mode) {
  active_ = true;
  mode_ = mode;
  cleanupGps();
  if (!retryTimer_.isActive()) {
    retryTimer_.start();
  }
}

void GpsProvider::stop() {
  active_ = false;
  mode_ = SourceMode::None;
  retryTimer_.stop();
  cleanupGps();
  emit statusMessage(QStringLiteral("GPS stopped"));
}

// Takes effect at the next port search and leaves an open port alone; an empty name returns to the
// word search.
void GpsProvider::setPreferredPortName(QString const& name) {
  preferredPortName_ = name;
}

// The lister must hold a callable, because tryConnectGps invokes it on each search.
void GpsProvider::setPortLister(PortLister lister) {
  portLister_ = std::move(lister);
}

void GpsProvider::setRetryInterval(std::chrono::milliseconds interval) {
  retryTimer_.setInterval(interval);
}

std::chrono::milliseconds GpsProvider::retryInterval() const {
  return retryTimer_.intervalAsDuration();
}

// Ticks go on while a source is connected; connectGpsd and tryConnectGps return early then, so a
// lost source is picked up by the next tick.
void GpsProvider::handleRetryTimer() {
  if (!active_) {
    return;
  }
  if (mode_ == SourceMode::Gpsd) {
    connectGpsd();
  } else if (mode_ == SourceMode::Serial) {
    tryConnectGps();
  }
}

void GpsProvider::connectGpsd() {
  if (!active_ || mode_ != SourceMode::Gpsd) {
    return;
  }
  if (gpsdSocket_ != nullptr) {
    QAbstractSocket::SocketState const state = gpsdSocket_->state();
    // An attempt in progress is left to finish, otherwise each tick would abort a connection
    // slower than the retry interval. A socket in another state is replaced.
    if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState ||
        state == QAbstractSocket::ConnectedState) {
      return;
    }
    cleanupGpsd();
  }
  auto* socket = new QTcpSocket(this);
  connect(socket, &QTcpSocket::connected, this, &GpsProvider::handleGpsdConnected);
  connect(socket, &QTcpSocket::readyRead, this, &GpsProvider::readGpsdData);
  connect(socket, &QTcpSocket::errorOccurred, this, &GpsProvider::handleGpsdError);
  connect(socket, &QTcpSocket::disconnected, this, &GpsProvider::handleGpsdDisconnected);
  gpsdSocket_ = socket;
  emit statusMessage(QStringLiteral("Connecting to gpsd at %1:%2...").arg(gpsdHost_).arg(gpsdPort_));
  // A receiver of the message may have stopped the provider meanwhile.
  if (gpsdSocket_ == socket) {
    socket->connectToHost(gpsdHost_, gpsdPort_, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
  }
}

void GpsProvider::handleGpsdConnected() {
  // Receivers of the two signals below may stop or restart the provider. Comparing with the
  // remembered socket keeps the request from going to a replacement that has not connected yet.
  QTcpSocket* const socket = gpsdSocket_;
  emit gpsConnected(QStringLiteral("gpsd://%1:%2").arg(gpsdHost_).arg(gpsdPort_));
  emit statusMessage(QStringLiteral("Connected to gpsd at %1:%2").arg(gpsdHost_).arg(gpsdPort_));
  if (socket != nullptr && gpsdSocket_ == socket) {
    socket->write(kGpsdWatchRequest);
    socket->flush();
  }
}

void GpsProvider::handleGpsdDisconnected() {
  emit statusMessage(QStringLiteral("gpsd disconnected"));
  cleanupGpsd();
  restartRetryTimerIfIdle();
}

void GpsProvider::handleGpsdError() {
  if (gpsdSocket_ == nullptr) {
    return;
  }
  emit statusMessage(QStringLiteral("gpsd error: ") + gpsdSocket_->errorString());
  cleanupGpsd();
  restartRetryTimerIfIdle();
}

void GpsProvider::readGpsdData() {
  QTcpSocket* const socket = gpsdSocket_;
  if (socket == nullptr) {
    return;
  }
  // The result is a separate list, so a receiver that stops the provider, and thereby clears the
  // reader, does not disturb the loop below.
  GpsdStreamReader::FeedResult const result = gpsdReader_.feed(socket->readAll());
  if (result.lineDropped) {
    emit statusMessage(
        QStringLiteral("gpsd sent a line longer than %1 bytes; it is dropped up to its line feed")
            .arg(GpsdStreamReader::kMaxLineBytes));
  }
  for (QGeoPositionInfo const& position : result.positions) {
    // A receiver may stop or restart the provider; the released socket's reports are stale.
    if (gpsdSocket_ != socket) {
      return;
    }
    emit positionChanged(position);
  }
}

void GpsProvider::tryConnectGps() {
  if (!active_ || mode_ != SourceMode::Serial || (serialPort_ != nullptr && serialPort_->isOpen())) {
    return;
  }
  bool receiverFound = false;
  // Candidates are tried in the lister's order until one opens. A failed open emits a status text
  // whose receiver may stop the provider or change its mode, so both are checked again before the
  // next port.
  for (GpsSerialPortCandidate const& candidate : portLister_()) {
    if (!looksLikeGpsPort(candidate)) {
      continue;
    }
    receiverFound = true;
    if (openSerialPort(candidate) || !active_ || mode_ != SourceMode::Serial) {
      return;
    }
  }
  emit statusMessage(receiverFound ? QStringLiteral("GPS receiver found, but no usable port could be opened.")
                                   : QStringLiteral("No GPS receiver found. Waiting..."));
}

// Returns true once the port is open and feeding the NMEA source. Until then the port is held only
// by a local variable, so a failed attempt leaves the members untouched.
bool GpsProvider::openSerialPort(GpsSerialPortCandidate const& candidate) {
  auto* port = new QSerialPort(this);
  port->setPortName(candidate.systemLocation.isEmpty() ? candidate.portName : candidate.systemLocation);
  port->setBaudRate(QSerialPort::Baud9600, QSerialPort::AllDirections);
  port->setDataBits(QSerialPort::Data8);
  port->setParity(QSerialPort::NoParity);
  port->setStopBits(QSerialPort::OneStop);
  port->setFlowControl(QSerialPort::NoFlowControl);
  if (!port->open(QIODevice::ReadOnly)) {
    QString const reason = port->errorString();
    port->deleteLater();
    emit statusMessage(QStringLiteral("GPS receiver found on ") + candidate.portName +
                       QStringLiteral(", but could not open it: ") + reason);
    return false;
  }
  auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode, this);
  source->setDevice(port);
  connect(source, &QGeoPositionInfoSource::positionUpdated, this, &GpsProvider::positionChanged);
  // Connected after open, so a failed open is reported only through the return value. The lambda
  // passes its own port so that the handler can tell a released port from the current one.
  connect(port, &QSerialPort::errorOccurred, this,
          [this, port](QSerialPort::SerialPortError error) { handleSerialError(port, error); });
  // Stored before gpsConnected is emitted, so that a receiver calling stop releases this port and
  // source.
  serialPort_ = port;
  nmeaSource_ = source;
  source->startUpdates();
  emit gpsConnected(candidate.portName);
  emit statusMessage(QStringLiteral("GPS connected: ") + candidate.portName);
  return true;
}

// QSerialPort also signals NoError, which is no failure. For a real error the text is read before
// cleanupGps closes the port; the retry timer then searches again.
void GpsProvider::handleSerialError(QSerialPort* port, int error) {
  if (error == QSerialPort::NoError || port != serialPort_) {
    return;
  }
  emit statusMessage(QStringLiteral("GPS serial error: ") + port->errorString());
  cleanupGps();
  restartRetryTimerIfIdle();
}

void GpsProvider::restartRetryTimerIfIdle() {
  if (active_ && mode_ != SourceMode::None && !retryTimer_.isActive()) {
    retryTimer_.start();
  }
}

void GpsProvider::cleanupGpsd() {
  if (gpsdSocket_ == nullptr) {
    return;
  }
  // The member is cleared and the signals are cut before abort, which would otherwise emit
  // disconnected and re-enter handleGpsdDisconnected. Deletion is deferred because this can run
  // inside one of the socket's own signals.
  QTcpSocket* const socket = std::exchange(gpsdSocket_, nullptr);
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
  // A half-received line must not be joined to the first bytes of the next connection.
  gpsdReader_.clear();
}

// The NMEA source goes first because it reads from the port. Both deletions are deferred, as the
// call may come from the port's error signal.
void GpsProvider::cleanupSerialGps() {
  if (nmeaSource_ != nullptr) {
    QNmeaPositionInfoSource* const source = std::exchange(nmeaSource_, nullptr);
    // A released source's last fix must not follow gpsDisconnected.
    source->disconnect(this);
    source->stopUpdates();
    source->deleteLater();
  }
  if (serialPort_ != nullptr) {
    QSerialPort* const port = std::exchange(serialPort_, nullptr);
    port->disconnect(this);
    if (port->isOpen()) {
      port->close();
    }
    port->deleteLater();
  }
}

void GpsProvider::cleanupGps() {
  // Read before the cleanups null the pointers. A socket still connecting counts as a source too,
  // while a call with nothing to release emits no signal.
  bool const hadSource = gpsdSocket_ != nullptr || nmeaSource_ != nullptr || serialPort_ != nullptr;
  cleanupGpsd();
  cleanupSerialGps();
  if (hadSource) {
    emit gpsDisconnected();
  }
}

bool GpsProvider::looksLikeGpsPort(QSerialPortInfo const& info) const {
  return looksLikeGpsPort(serialPortCandidate(info));
}

bool GpsProvider::looksLikeGpsPort(GpsSerialPortCandidate const& port) const {
  // A preferred name replaces the word search and must equal the port name exactly, including
  // case; the system location is not compared.
  if (!preferredPortName_.isEmpty()) {
    return port.portName == preferredPortName_;
  }
  // Lower case lets "ttyACM0" match "acm", and the spaces keep a word from forming across two
  // fields.
  QString const text = (port.portName + u' ' + port.description + u' ' + port.manufacturer).toLower();
  static constexpr std::array<QLatin1String, 6> kReceiverWords{
      QLatin1String("gps"),   QLatin1String("gnss"), QLatin1String("u-blox"),
      QLatin1String("ublox"), QLatin1String("nmea"), QLatin1String("acm")};
  return std::any_of(kReceiverWords.begin(), kReceiverWords.end(),
                     [&text](QLatin1String word) { return text.contains(word); });
}

}  // namespace velto::map
