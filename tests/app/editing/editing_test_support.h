#pragma once

// What the editing tests share: hand-made edit frames, and networks grown by the network model's
// random session with every frame it captured.

#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <sys/types.h>
#include <functional>

namespace velto::test {

// A frame creating one junction; `padding` characters of description make it larger.
QByteArray junctionCreationFrame(const QUuid& transactionId, int padding = 0);
// A frame creating `count` junctions, each named and placed apart.
QByteArray junctionsCreationFrame(int count, const QString& prefix);

// The whole-network model image.
QByteArray wholeImage(const model::NetworkHydraulic& network);

// A network with a UUIDv7, grown by `steps` random operations of the network model; every
// captured frame and the network after each one.
struct CapturedSession {
  model::NetworkHydraulic start;
  QList<QByteArray> frames;
  QList<model::NetworkHydraulic> after;  // after[i]: the network after frames[i]
};
CapturedSession capturedSession(unsigned seed, int steps);

// A forked child that runs `child` with the write end of a pipe, then exits; the parent keeps the
// read end, `reports`.
struct ReportingChild {
  pid_t pid = -1;
  int reports = -1;
};
ReportingChild forkReportingChild(const std::function<void(int fd)>& child);
// What the child wrote until its end closed (it exited or was killed); closes `fd`.
QByteArray readReports(int fd);

}  // namespace velto::test
