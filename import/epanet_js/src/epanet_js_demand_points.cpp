/*
 * Converts epanet-js customer points and their demand rows into demand points of the network. The
 * demands are checked, sorted and grouped by customer point first; then each point takes its group
 * and is attached to a junction or a pipe. References are resolved in two stages: the id map turns
 * a source id into a UUID, and an index over the network shows whether that object is really
 * there. Patterns, nodes and pipes must therefore be imported beforehand. A demand row that cannot
 * be used is dropped with an error, while a point with a bad coordinate or attachment is reported
 * but still added.
 */
#include "epanet_js_internal.h"

#include <velto/epanet_js/epanet_js_units.h>

#include <algorithm>

#include <QCoreApplication>

namespace velto::epanet_js {

namespace {

// Sort keys plus a borrowed pointer to the source row. The pointer leads into the snapshot's
// table, so an entry is good only while that table stays alive and unchanged.
struct EpanetJsCustomerSourceDemand {
  qint64 pointId = 0;
  qint64 ordinal = 0;
  const EpanetJsRow* row = nullptr;
};

// Gives a coordinate only when both cells yield a number in range, limits included; x is the
// longitude and y the latitude. For example x = 180, y = 45 is accepted, while x = 45, y = 100
// gives no value.
std::optional<velto::model::CoordinateWGS84> epanetJsCustomerCoordinate(const EpanetJsRow& row,
                                                                        const QString& xColumn,
                                                                        const QString& yColumn) {
  const auto x = EpanetJsConversionCommon::finiteVariantDouble(row.value(xColumn));
  const auto y = EpanetJsConversionCommon::finiteVariantDouble(row.value(yColumn));
  if (!x || !y || *x < -180.0 || *x > 180.0 || *y < -90.0 || *y > 90.0) {
    return std::nullopt;
  }
  velto::model::CoordinateWGS84 coordinate;
  coordinate.longitude_deg = *x;
  coordinate.latitude_deg = *y;
  return coordinate;
}

// Returns the demands keyed by source customer point id, each list in ordinal order. A missing
// table gives an empty map without a diagnostic, and a point without usable demands has no entry.
QHash<qint64, QList<velto::model::HydraulicDemand>> epanetJsCustomerDemands(
    const EpanetJsProjectSnapshot& snapshot, const QString& demandUnit,
    EpanetJsProjectConversionResult& result) {
  QHash<qint64, QList<velto::model::HydraulicDemand>> grouped;
  const QString name = QStringLiteral("customer_point_demands");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return grouped;
  }
  QList<EpanetJsCustomerSourceDemand> sources;
  sources.reserve(table->rows.size());
  for (const EpanetJsRow& row : table->rows) {
    const auto point = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("customer_point_id")));
    const auto ordinal = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("ordinal")));
    // The ordinal is required as well, because it is what orders the demands of a point. Only
    // presence is tested here, so an ordinal of 0 gets through this check.
    if (!point || !ordinal) {
      appendEpanetJsError(result, QStringLiteral("invalid-customer-demand-reference"),
                          QCoreApplication::translate("EpanetJsImport",
                                                      "epanet-js customer_point_demands contains an invalid "
                                                      "customer_point_id or ordinal."),
                          name);
      continue;
    }
    // importCustomerPoints skips points whose id is not in the map, so a group stored for such an
    // id would never be picked up. The error makes that loss visible.
    if (!result.idMap.contains(QStringLiteral("customer_points"), *point)) {
      appendEpanetJsError(
          result, QStringLiteral("missing-customer-demand-point-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js customer demand references missing customer point id %1.")
              .arg(*point),
          name, *point);
      continue;
    }
    // Takes the address of the table's own row, which works only because the loop variable is a
    // reference; with a copy the pointer would dangle after the iteration.
    sources.append({*point, *ordinal, &row});
  }
  // Stable, so that equal bytes always give the same order of equal ordinals.
  std::stable_sort(sources.begin(), sources.end(),
                   [](const EpanetJsCustomerSourceDemand& a, const EpanetJsCustomerSourceDemand& b) {
                     // Point first, then ordinal: the pairs (2,1), (1,2), (1,1) become (1,1),
                     // (1,2), (2,1). Appending in this order below leaves each group sorted.
                     return a.pointId != b.pointId ? a.pointId < b.pointId : a.ordinal < b.ordinal;
                   });
  // Built once before the loop, so that checking a pattern does not scan the pattern list for each
  // demand.
  const QSet<QUuid> patterns = EpanetJsConversionCommon::uuidMembershipIndex(result.network.patterns_time);
  for (const EpanetJsCustomerSourceDemand& source : sources) {
    const EpanetJsRow& row = *source.row;
    const auto value =
        EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("base_demand")));
    // An unusable number and a unit that cannot be converted both end as an empty flow and share
    // one error. A flow of zero is still a value and is kept.
    const auto flow = value ? EpanetJsUnits::flowToM3PerH(*value, demandUnit) : std::nullopt;
    if (!flow) {
      appendEpanetJsError(
          result, QStringLiteral("unsupported-customer-demand"),
          QCoreApplication::translate("EpanetJsImport",
                                      "VELTO cannot convert epanet-js customer point %1 demand ordinal %2 "
                                      "with unit '%3'.")
              .arg(QString::number(source.pointId), QString::number(source.ordinal), demandUnit),
          name, source.pointId);
      continue;
    }
    velto::model::HydraulicDemand demand;
    demand.base_demand_m3_per_h = *flow;
    // An empty pattern cell is legitimate and leaves the demand's default pattern mode in place.
    if (!epanetJsCellMissing(row, QStringLiteral("pattern_id"))) {
      const auto pattern = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("pattern_id")));
      const QUuid uuid =
          pattern && *pattern > 0 ? result.idMap.uuidFor(QStringLiteral("patterns"), *pattern) : QUuid();
      // The pattern must be both in the id map and in the network. Failing that, an unreadable
      // cell or a positive id is an error, whereas an id of 0 or below simply means no pattern: 0
      // passes silently, 5 without an imported pattern is reported. The demand itself is kept in
      // all these cases.
      if (!uuid.isNull() && patterns.contains(uuid)) {
        demand.pattern_mode = velto::model::HydraulicTimePatternMode::TimePattern;
        demand.pattern_uuid = uuid;
      } else if (!pattern || *pattern > 0) {
        appendEpanetJsError(
            result, QStringLiteral("missing-customer-demand-pattern-reference"),
            QCoreApplication::translate("EpanetJsImport",
                                        "epanet-js customer point %1 demand ordinal %2 references a missing "
                                        "pattern.")
                .arg(QString::number(source.pointId), QString::number(source.ordinal)),
            name, source.pointId);
      }
    }
    grouped[source.pointId].append(demand);
  }
  return grouped;
}

// What the customer points are attached against: the pipes by UUID, the nodes' coordinates and
// the junctions.
struct CustomerAttachmentContext {
  // Maps to the position in links_pipes, not to a copy of the pipe, so the context is valid only
  // while that list is neither reordered nor shortened.
  QHash<QUuid, qint64> pipes;
  QHash<QUuid, velto::model::CoordinateWGS84> nodeCoordinates;
  // Kept apart from nodeCoordinates because reservoirs and tanks have coordinates too, yet must
  // not be accepted as the junction of a customer point.
  QSet<QUuid> junctions;
};

CustomerAttachmentContext customerAttachmentContext(const velto::model::NetworkHydraulic& network) {
  CustomerAttachmentContext context;
  context.pipes = EpanetJsConversionCommon::uuidPositionIndex(network.links_pipes);
  QHash<QUuid, velto::model::CoordinateWGS84>& nodeCoordinates = context.nodeCoordinates;
  nodeCoordinates.reserve(network.nodes_junctions.size() + network.nodes_reservoirs.size() +
                          network.nodes_tanks.size());
  for (const auto& node : network.nodes_junctions) {
    nodeCoordinates.insert(node.uuid, node.coordinate_wgs84);
  }
  for (const auto& node : network.nodes_reservoirs) {
    // When a UUID occurs in more than one node list, the junction's coordinate wins over the
    // reservoir's, and the tank's is used last.
    if (!nodeCoordinates.contains(node.uuid)) {
      nodeCoordinates.insert(node.uuid, node.coordinate_wgs84);
    }
  }
  for (const auto& node : network.nodes_tanks) {
    if (!nodeCoordinates.contains(node.uuid)) {
      nodeCoordinates.insert(node.uuid, node.coordinate_wgs84);
    }
  }
  context.junctions = EpanetJsConversionCommon::uuidMembershipIndex(network.nodes_junctions);
  return context;
}

// A pipe attachment: the assigned junction must end the pipe, and the snap coordinate (or the
// point's own) gives the position along it.
void attachToPipe(const EpanetJsRow& row, qint64 id, const QString& name, qint64 pipeId,
                  const std::optional<qint64>& junctionId, const CustomerAttachmentContext& context,
                  velto::model::HydraulicDemandPoint& point, EpanetJsProjectConversionResult& result) {
  const auto report = [&](const QString& code, const QString& message) {
    appendEpanetJsError(result, code, message, name, id);
  };
  const QString idText = QString::number(id);
  // The checks below run from the pipe to the junction to the position, and the first that fails
  // reports the only error of this function for the point. Each one relies on those before it.
  const auto position = context.pipes.constFind(result.idMap.uuidFor(QStringLiteral("pipes"), pipeId));
  // A null UUID covers both a junction that was not given and one that is unknown, so junctionId
  // is tested first to report the two cases differently.
  const QUuid junction =
      junctionId ? result.idMap.uuidFor(QStringLiteral("junctions"), *junctionId) : QUuid();
  if (position == context.pipes.constEnd()) {
    report(QStringLiteral("missing-customer-pipe-reference"),
           QCoreApplication::translate("EpanetJsImport",
                                       "epanet-js customer point id %1 references missing pipe id %2.")
               .arg(idText, QString::number(pipeId)));
  } else if (!junctionId) {
    report(
        QStringLiteral("missing-customer-assigned-junction"),
        QCoreApplication::translate(
            "EpanetJsImport", "epanet-js customer point id %1 is pipe-attached but has no assigned junction.")
            .arg(id));
  } else if (junction.isNull() || !context.junctions.contains(junction)) {
    report(QStringLiteral("missing-customer-junction-reference"),
           QCoreApplication::translate("EpanetJsImport",
                                       "epanet-js customer point id %1 references missing junction id %2.")
               .arg(idText, QString::number(*junctionId)));
  } else {
    // The position comes from an index over this same list and was tested above, which keeps the
    // access in range.
    const velto::model::HydraulicLinkPipe& pipe = result.network.links_pipes.at(*position);
    // For a pipe from junction A to junction B, either A or B may be assigned; a junction C
    // elsewhere in the network is an error even though it exists.
    if (pipe.node_uuid_from != junction && pipe.node_uuid_to != junction) {
      report(QStringLiteral("invalid-customer-assigned-junction"),
             QCoreApplication::translate(
                 "EpanetJsImport",
                 "epanet-js customer point id %1 assigns demand to junction id %2, which is not "
                 "an endpoint of pipe id %3.")
                 .arg(idText, QString::number(*junctionId), QString::number(pipeId)));
    } else {
      // Starts from the point's own coordinate, which stays in use when the row has no valid snap
      // pair.
      velto::model::CoordinateWGS84 snap = point.coordinate_wgs84;
      if (const auto stored =
              epanetJsCustomerCoordinate(row, QStringLiteral("snap_x"), QStringLiteral("snap_y"))) {
        snap = *stored;
      } else {
        // Only a warning, because a position can still be worked out from the point's own
        // coordinate and the conversion may go on to succeed.
        appendEpanetJsWarning(
            result, QStringLiteral("missing-customer-snap-coordinate"),
            QCoreApplication::translate("EpanetJsImport",
                                        "epanet-js customer point id %1 has no valid snap coordinate; "
                                        "VELTO projected the customer point coordinate onto its pipe "
                                        "instead.")
                .arg(id),
            name, id);
      }
      // Needs the node coordinates to place the pipe's ends, which is why the context gathers
      // reservoirs and tanks as well as junctions.
      const auto along = EpanetJsGeometry::normalizedPipePosition(context.nodeCoordinates, pipe, snap);
      if (!along) {
        report(QStringLiteral("invalid-customer-pipe-position"),
               QCoreApplication::translate(
                   "EpanetJsImport",
                   "VELTO could not resolve the attachment position of epanet-js customer point "
                   "id %1 on pipe id %2.")
                   .arg(idText, QString::number(pipeId)));
      } else {
        // The attachment is written only after every check has passed, so a rejected point keeps
        // its default attachment instead of a half-filled one.
        point.attachment.type = velto::model::HydraulicDemandPointAttachmentType::Pipe;
        point.attachment.pipe_uuid = pipe.uuid;
        point.attachment.pipe_position = *along;
        point.attachment.pipe_allocation_mode =
            velto::model::HydraulicDemandPointPipeAllocationMode::AssignedJunction;
        point.attachment.pipe_assigned_junction_uuid = junction;
      }
    }
  }
}

// The point's attachment to a junction or a pipe, as its row gives it.
void attachCustomerPoint(const EpanetJsRow& row, qint64 id, const QString& name,
                         const CustomerAttachmentContext& context, velto::model::HydraulicDemandPoint& point,
                         EpanetJsProjectConversionResult& result) {
  const auto report = [&](const QString& code, const QString& message) {
    appendEpanetJsError(result, code, message, name, id);
  };
  // Whether a cell is filled and whether it can be read are kept as separate facts. A pipe_id that
  // is filled but unreadable must be an error and not fall through to a plain junction attachment.
  const bool hasPipe = !epanetJsCellMissing(row, QStringLiteral("pipe_id"));
  const bool hasJunction = !epanetJsCellMissing(row, QStringLiteral("junction_id"));
  const auto pipeId = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("pipe_id")));
  const auto junctionId = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("junction_id")));
  const QString idText = QString::number(id);
  // A point with neither reference is accepted silently if it has no demand. With demand it is an
  // error, since no node would receive the flow.
  if (!hasPipe && !hasJunction) {
    if (!point.demands.isEmpty()) {
      report(QStringLiteral("unattached-customer-demand"),
             QCoreApplication::translate(
                 "EpanetJsImport", "epanet-js customer point id %1 has demand but no network attachment.")
                 .arg(id));
    }
  } else if (!hasPipe) {
    // The junction cell is known to be filled here, so an empty junctionId means that its content
    // could not be read.
    if (!junctionId) {
      report(QStringLiteral("invalid-customer-junction-reference"),
             QCoreApplication::translate("EpanetJsImport",
                                         "epanet-js customer point id %1 has an invalid junction_id.")
                 .arg(id));
    } else if (const QUuid junction = result.idMap.uuidFor(QStringLiteral("junctions"), *junctionId);
               !junction.isNull() && context.junctions.contains(junction)) {
      point.attachment.type = velto::model::HydraulicDemandPointAttachmentType::Junction;
      point.attachment.junction_uuid = junction;
    } else {
      report(QStringLiteral("missing-customer-junction-reference"),
             QCoreApplication::translate("EpanetJsImport",
                                         "epanet-js customer point id %1 references missing junction id %2.")
                 .arg(idText, QString::number(*junctionId)));
    }
  } else if (!pipeId) {
    report(QStringLiteral("invalid-customer-pipe-reference"),
           QCoreApplication::translate("EpanetJsImport",
                                       "epanet-js customer point id %1 has an invalid pipe_id.")
               .arg(id));
  } else if (hasJunction && !junctionId) {
    // Only an unreadable junction is caught here. A pipe with an empty junction cell goes on to
    // attachToPipe, which reports the missing assignment with its own code.
    report(QStringLiteral("invalid-customer-junction-reference"),
           QCoreApplication::translate("EpanetJsImport",
                                       "epanet-js customer point id %1 has an invalid junction_id.")
               .arg(id));
  } else {
    // When both references are present the pipe decides the attachment, and the junction becomes
    // the pipe end that takes the demand.
    attachToPipe(row, id, name, *pipeId, junctionId, context, point, result);
  }
}

}  // namespace

// Appends one demand point for each row with a registered id, even if errors were recorded for it;
// those errors make the conversion as a whole fail. Without a customer_points table nothing is
// done, and the demand table is not read either.
void EpanetJsDemandPoints::importCustomerPoints(const EpanetJsProjectSnapshot& snapshot,
                                                const QJsonObject& projectSettings,
                                                EpanetJsProjectConversionResult& result) {
  const QString name = QStringLiteral("customer_points");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  // One unit applies to all demand rows. convert passes settings whose units are already resolved,
  // so this is not necessarily the unit stored in the project.
  const QString demandUnit = epanetJsUnitText(units, QStringLiteral("customerDemand"));
  QHash<qint64, QList<velto::model::HydraulicDemand>> grouped =
      epanetJsCustomerDemands(snapshot, demandUnit, result);

  // Built once for all points, after nodes and pipes have been imported. The loop below changes
  // only demand_points, so the stored pipe positions stay correct.
  const CustomerAttachmentContext context = customerAttachmentContext(result.network);

  result.network.demand_points.reserve(result.network.demand_points.size() + table->rows.size());
  for (const EpanetJsRow& row : table->rows) {
    const auto read = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("id")));
    // Rows without a readable, registered id are passed over here without a diagnostic, because no
    // UUID could be assigned to them.
    if (!read || !result.idMap.contains(name, *read)) {
      continue;
    }
    const qint64 id = *read;
    velto::model::HydraulicDemandPoint point;
    point.id = EpanetJsConversionCommon::importedEntityId(row, name, id, result);
    point.uuid = result.idMap.uuidFor(name, id);
    if (const auto coordinate =
            epanetJsCustomerCoordinate(row, QStringLiteral("coord_x"), QStringLiteral("coord_y"))) {
      point.coordinate_wgs84 = *coordinate;
    } else {
      // The point is not skipped; it keeps its default coordinate so that problems with its
      // attachment are reported in the same run.
      appendEpanetJsError(
          result, QStringLiteral("invalid-node-coordinate"),
          QCoreApplication::translate(
              "EpanetJsImport", "epanet-js %1 id %2 has an invalid stored longitude/latitude coordinate.")
              .arg(name)
              .arg(id),
          name, id);
    }
    // Moves the group out of the map and yields an empty list when there is none. If an id
    // occurred twice, only the first row would get the demands, so they are not counted double.
    // This must precede attachCustomerPoint, which checks whether the point has demands.
    point.demands = grouped.take(id);

    attachCustomerPoint(row, id, name, context, point, result);
    result.network.demand_points.append(std::move(point));
  }
}

}  // namespace velto::epanet_js
