/*
 * Computes the JSON delta that turns one network into another, working on encoded images rather
 * than on fields. The root is compared first, then each collection is indexed by UUID on both
 * sides and yields its edits. While the edits are written, a list of UUIDs follows the order they
 * would leave, and the moves are derived from that list. Edits therefore have to be applied before
 * moves, and both in the order written.
 */
#include "history_delta_writer.h"

#include "hydraulic_collection_table.h"

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/model/model_codec.h>

#include <QHash>
#include <QJsonArray>

namespace velto::test {

using namespace velto::model;
using app::editing_detail::forEachHydraulicCollection;

namespace {

// Expects an image that exists; a missing side is passed by the callers as QJsonValue::Null
// instead.
QString base64OrNull(const QByteArray& image) {
  return QString::fromLatin1(image.toBase64());
}

}  // namespace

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
    // A null before means an addition, a null after a removal, and two images a change in place.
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
        // A surviving record keeps its place whether or not its image changed, so a changed record
        // needs no move of its own.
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
    // Places before position are already settled, so the search starts there. With unique UUIDs,
    // order holds the same ones as the destination and the search finds its target. Example: order
    // A B C and destination C A B give one move, C to 0, after which A and B already stand right.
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
  // The digests cover both whole networks, so a reader can check the source before applying and
  // the result after.
  return QJsonObject{{QStringLiteral("version"), 1},
                     {QStringLiteral("networkId"), from.uuid.toString(QUuid::WithoutBraces)},
                     {QStringLiteral("fromSha256"), app::HydraulicHistoryDelta::digest(from)},
                     {QStringLiteral("toSha256"), app::HydraulicHistoryDelta::digest(to)},
                     {QStringLiteral("edits"), edits},
                     {QStringLiteral("moves"), moves}};
}

}  // namespace velto::test
