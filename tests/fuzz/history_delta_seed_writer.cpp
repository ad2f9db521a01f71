// Writes seed History deltas for the History delta fuzzer: history_delta_seed_writer <corpus folder>.
// One delta from the fuzzer's network to its destination (a root edit, a change, a removal, an
// addition and a move), and one without edits.

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/model/model_codec.h>

#include "history_delta_fuzz_network.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

using namespace velto::model;
using velto::app::HydraulicHistoryDelta;
using velto::fuzz::fuzzUuid;

QString text(const QUuid& uuid) {
  return uuid.toString(QUuid::WithoutBraces);
}

QJsonValue base64(const QByteArray& image) {
  return QString::fromLatin1(image.toBase64());
}

QJsonObject edit(const char* type, const QUuid& id, const QJsonValue& before, const QJsonValue& after) {
  return {{"type", type}, {"id", text(id)}, {"beforeBase64", before}, {"afterBase64", after}};
}

QJsonObject delta(const NetworkHydraulic& from, const NetworkHydraulic& to, const QJsonArray& edits,
                  const QJsonArray& moves) {
  return {{"version", 1},
          {"networkId", text(from.uuid)},
          {"fromSha256", HydraulicHistoryDelta::digest(from)},
          {"toSha256", HydraulicHistoryDelta::digest(to)},
          {"edits", edits},
          {"moves", moves}};
}

bool write(const QString& folder, const QString& name, const QJsonObject& object) {
  QDir().mkpath(folder);
  QFile file(folder + QLatin1Char('/') + name);
  const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const NetworkHydraulic from = velto::fuzz::historyDeltaSource();
  const NetworkHydraulic to = velto::fuzz::historyDeltaDestination();
  const auto junction = [](const NetworkHydraulic& n, int i) {
    return base64(ModelCodec<HydraulicNodeJunction>::encode(n.nodes_junctions.at(i)));
  };
  const QJsonArray edits{
      edit("NetworkHydraulicRoot", from.uuid, base64(hydraulicRootImage(from)),
           base64(hydraulicRootImage(to))),
      edit("HydraulicNodeJunction", fuzzUuid(3), junction(from, 1), junction(to, 2)),
      edit("HydraulicNodeJunction", fuzzUuid(10), QJsonValue::Null, junction(to, 4)),
      edit("HydraulicLinkPipe", fuzzUuid(8),
           base64(ModelCodec<HydraulicLinkPipe>::encode(from.links_pipes.at(1))), QJsonValue::Null),
  };
  const QJsonArray moves{
      QJsonObject{{"type", "HydraulicNodeJunction"}, {"id", text(fuzzUuid(5))}, {"position", 0}}};
  const QJsonObject full = delta(from, to, edits, moves);
  NetworkHydraulic check;
  QString error;
  if (!HydraulicHistoryDelta::apply(full, from, check, &error)) {
    std::fprintf(stderr, "seed delta does not apply: %s\n", qPrintable(error));
    return 1;
  }
  const bool written = write(folder, QStringLiteral("edits_and_moves.json"), full) &&
                       write(folder, QStringLiteral("no_change.json"), delta(from, from, {}, {}));
  return written ? 0 : 1;
}
