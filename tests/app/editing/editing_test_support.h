#pragma once

// What the editing tests share: scratch roots, hand-made edit frames, networks grown by the
// network model's random session with every frame it captured, and a History delta writer that
// follows the database's format (edits collection by collection, then the moves that put each
// collection into the destination's order).

#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

namespace velto::test {

// A frame creating one junction; `padding` characters of description make it larger.
QByteArray junctionCreationFrame(const QUuid& transactionId, int padding = 0);
// A frame creating `count` junctions, each named and placed apart.
QByteArray junctionsCreationFrame(int count, const QString& prefix);

// The images of a network and its fingerprint-relevant bytes.
QByteArray wholeImage(const model::NetworkHydraulic& network);

// A network with a UUIDv7, grown by `steps` random operations of the network model; every
// captured frame and the network after each one.
struct CapturedSession {
  model::NetworkHydraulic start;
  QList<QByteArray> frames;
  QList<model::NetworkHydraulic> after;  // after[i]: the network after frames[i]
};
CapturedSession capturedSession(unsigned seed, int steps);

// The History delta from one network to another, as the database writes it.
QJsonObject writeHistoryDelta(const model::NetworkHydraulic& from, const model::NetworkHydraulic& to);

}  // namespace velto::test
