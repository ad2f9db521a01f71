#include "editing_test_support.h"

#include "hydraulic_collection_table.h"
#include "hydraulic_data_test_support.h"
#include "hydraulic_random_session.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/hydraulic_data.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>

#include <QHash>
#include <QJsonArray>

namespace velto::test {

using namespace velto::model;
using app::editing_detail::forEachHydraulicCollection;

namespace {

HydraulicNodeJunction numberedJunction(const QString& name, int number, int padding) {
  HydraulicNodeJunction junction;
  junction.id = name;
  junction.uuid = createUuidV7();
  junction.coordinate_wgs84.longitude_deg = 8.0 + 0.001 * number;
  junction.coordinate_wgs84.latitude_deg = 47.0;
  junction.metadata.description = QString(padding, QLatin1Char('d'));
  return junction;
}

QString base64OrNull(const QByteArray& image) {
  return QString::fromLatin1(image.toBase64());
}

}  // namespace

QByteArray junctionCreationFrame(const QUuid& transactionId, int padding) {
  const HydraulicNodeJunction junction = numberedJunction(QStringLiteral("Q"), 0, padding);
  ModelEditTransaction transaction{transactionId, QStringLiteral("hydraulic.junction.create"), {}, {}};
  transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), std::nullopt,
                            ModelCodec<HydraulicNodeJunction>::encode(junction)});
  return ModelEditTransactionCodec::encode(transaction);
}

QByteArray junctionsCreationFrame(int count, const QString& prefix) {
  ModelEditTransaction transaction{createUuidV7(), QStringLiteral("hydraulic.junction.create"), {}, {}};
  for (int i = 0; i < count; ++i) {
    const HydraulicNodeJunction junction = numberedJunction(prefix + QString::number(i), i, 0);
    transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), std::nullopt,
                              ModelCodec<HydraulicNodeJunction>::encode(junction)});
  }
  return ModelEditTransactionCodec::encode(transaction);
}

QByteArray wholeImage(const NetworkHydraulic& network) {
  return ModelCodec<NetworkHydraulic>::encode(network);
}

CapturedSession capturedSession(unsigned seed, int steps) {
  CapturedSession session;
  session.start.uuid = createUuidV7();
  session.start.name = QStringLiteral("generated");
  app::HydraulicData data;
  data.replaceNetworkHydraulic(session.start, {});
  data.setLogicalEditCaptureEnabled(true);
  QObject context;
  QObject::connect(&data, &app::HydraulicData::signalLogicalEditRecorded, &context,
                   [&](const QByteArray& frame) {
                     session.frames.append(frame);
                     session.after.append(data.networkHydraulic());
                   });
  RandomSession random(data, seed);
  for (int step = 0; step < steps; ++step) {
    random.step();
    // Now and then an attribute edit and a root edit, which the topology session does not make.
    if (step % 7 == 3 && !data.networkHydraulic().nodes_junctions.isEmpty()) {
      data.setJunctionElevationM(data.networkHydraulic().nodes_junctions.constFirst().uuid, 10.0 + step);
    }
    if (step % 11 == 5) {
      NetworkHydraulic root = data.networkHydraulic();
      clearHydraulicRootCollections(root);
      root.title_line_1 = QStringLiteral("step %1").arg(step);
      data.setNetworkRootMetadata(root);
    }
  }
  return session;
}

QJsonObject writeHistoryDelta(const NetworkHydraulic& from, const NetworkHydraulic& to) {
  QJsonArray edits;
  QJsonArray moves;
  const QByteArray fromRoot = hydraulicRootImage(from);
  const QByteArray toRoot = hydraulicRootImage(to);
  if (fromRoot != toRoot) {
    edits.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("NetworkHydraulicRoot")},
                             {QStringLiteral("id"), from.uuid.toString(QUuid::WithoutBraces)},
                             {QStringLiteral("beforeBase64"), base64OrNull(fromRoot)},
                             {QStringLiteral("afterBase64"), base64OrNull(toRoot)}});
  }
  forEachHydraulicCollection([&](const auto& entry) {
    using Record = typename std::decay_t<decltype(entry)>::Record;
    const auto& source = from.*entry.member;
    const auto& destination = to.*entry.member;
    QHash<QUuid, QByteArray> sourceImages;
    QHash<QUuid, QByteArray> destinationImages;
    for (const Record& record : source) {
      sourceImages.insert(record.uuid, ModelCodec<Record>::encode(record));
    }
    for (const Record& record : destination) {
      destinationImages.insert(record.uuid, ModelCodec<Record>::encode(record));
    }
    const auto edit = [&](const QUuid& uuid, const QJsonValue& before, const QJsonValue& after) {
      edits.append(QJsonObject{{QStringLiteral("type"), QLatin1String(entry.typeText)},
                               {QStringLiteral("id"), uuid.toString(QUuid::WithoutBraces)},
                               {QStringLiteral("beforeBase64"), before},
                               {QStringLiteral("afterBase64"), after}});
    };
    // The order the edits leave: the source without the removed entities, additions appended.
    QList<QUuid> order;
    for (const Record& record : source) {
      if (!destinationImages.contains(record.uuid)) {
        edit(record.uuid, base64OrNull(sourceImages.value(record.uuid)), QJsonValue::Null);
      } else {
        order.append(record.uuid);
        if (sourceImages.value(record.uuid) != destinationImages.value(record.uuid)) {
          edit(record.uuid, base64OrNull(sourceImages.value(record.uuid)),
               base64OrNull(destinationImages.value(record.uuid)));
        }
      }
    }
    for (const Record& record : destination) {
      if (!sourceImages.contains(record.uuid)) {
        edit(record.uuid, QJsonValue::Null, base64OrNull(destinationImages.value(record.uuid)));
        order.append(record.uuid);
      }
    }
    for (qsizetype position = 0; position < destination.size(); ++position) {
      const QUuid wanted = destination.at(position).uuid;
      const qsizetype current = order.indexOf(wanted, position);
      if (current != position) {
        order.move(current, position);
        moves.append(QJsonObject{{QStringLiteral("type"), QLatin1String(entry.typeText)},
                                 {QStringLiteral("id"), wanted.toString(QUuid::WithoutBraces)},
                                 {QStringLiteral("position"), position}});
      }
    }
  });
  return QJsonObject{{QStringLiteral("version"), 1},
                     {QStringLiteral("networkId"), from.uuid.toString(QUuid::WithoutBraces)},
                     {QStringLiteral("fromSha256"), app::HydraulicHistoryDelta::digest(from)},
                     {QStringLiteral("toSha256"), app::HydraulicHistoryDelta::digest(to)},
                     {QStringLiteral("edits"), edits},
                     {QStringLiteral("moves"), moves}};
}

}  // namespace velto::test
