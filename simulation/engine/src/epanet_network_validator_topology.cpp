/*
 * Finds pairs of regulating valves that meet at a junction in a way EPANET rejects.
 * validateTopology gathers the enabled PRVs, PSVs and FCVs that run between enabled junctions and
 * hands each pair once, in network order, to findConflict, which returns the first broken rule or
 * nothing. conflictFailure turns a broken rule into a status and uses a UUID-to-ID map to name the
 * nodes in its text. Nothing is kept between calls, and a conflict does not stop the scan, so one
 * call reports each conflicting pair.
 */
#include "checked_list_detach.h"
#include "epanet_network_validator.h"
#include "epanet_network_validator_support.h"

#include <QHash>

#include <optional>

namespace velto::simulation::EpanetNetworkValidatorParts {

using namespace EpanetNetworkValidatorSupport;
using velto::model::HydraulicLinkValve;
using velto::model::HydraulicLinkValveType;
using velto::model::NetworkHydraulic;

namespace {

using ValveType = HydraulicLinkValveType;

QString valveTypeName(HydraulicLinkValveType type) {
  switch (type) {
    case ValveType::PRV:
      return QStringLiteral("PRV");
    case ValveType::PSV:
      return QStringLiteral("PSV");
    case ValveType::FCV:
      return QStringLiteral("FCV");
    case ValveType::PBV:
      return QStringLiteral("PBV");
    case ValveType::TCV:
      return QStringLiteral("TCV");
    case ValveType::GPV:
      return QStringLiteral("GPV");
    case ValveType::PCV:
      return QStringLiteral("PCV");
  }
  // Reached only when the value matches no enumerator above, such as a number cast to the type.
  return QStringLiteral("unknown valve type");
}

// Falls back to the UUID text when the map has no entry, so a message still identifies the node.
QString nodeText(const QUuid& node, const QHash<QUuid, QString>& nodeIds) {
  const auto found = nodeIds.constFind(node);
  return found != nodeIds.cend() ? *found : uuidText(node);
}

QString endpointDescription(const HydraulicLinkValve& valve, const QHash<QUuid, QString>& nodeIds) {
  // The multi-argument arg() replaces the markers in a single pass, so a valve ID that itself
  // contains "%2" stays as it is. A PRV named V1 from J1 to J2 gives "V1 (PRV): start=J1, end=J2".
  return QStringLiteral("%1 (%2): start=%3, end=%4")
      .arg(valve.id, valveTypeName(valve.type), nodeText(valve.node_uuid_from, nodeIds),
           nodeText(valve.node_uuid_to, nodeIds));
}

// The junction is the one named to the user. The reason points at a string literal, so it stays
// valid after findConflict returns.
struct Conflict {
  QUuid junction;
  const char* reason;
};

// The first rule that the pair (earlier valve e, later valve l) breaks, if any.
std::optional<Conflict> findConflict(const HydraulicLinkValve& e, const HydraulicLinkValve& l) {
  const auto is = [](const HydraulicLinkValve& valve, ValveType type) { return valve.type == type; };
  // The direction of a valve matters in these rules: a PRV controls its end node (node_uuid_to)
  // and a PSV its start node (node_uuid_from).
  if (is(e, ValveType::PRV) && is(l, ValveType::PRV)) {
    // With e from J1 to J2 and l from J3 to J2, both would set the pressure at J2.
    if (l.node_uuid_to == e.node_uuid_to) {
      return Conflict{e.node_uuid_to, "two PRVs cannot control the same downstream junction"};
    }
    if (e.node_uuid_to == l.node_uuid_from) {
      return Conflict{e.node_uuid_to, "two PRVs cannot be connected in series"};
    }
    // The mirror of the test above, for a network that lists the downstream PRV first: e from J2
    // to J3 and l from J1 to J2 meet at J2.
    if (l.node_uuid_to == e.node_uuid_from) {
      return Conflict{e.node_uuid_from, "two PRVs cannot be connected in series"};
    }
  } else if (is(e, ValveType::PSV) && is(l, ValveType::PSV)) {
    if (l.node_uuid_from == e.node_uuid_from) {
      return Conflict{e.node_uuid_from, "two PSVs cannot control the same upstream junction"};
    }
    if (l.node_uuid_from == e.node_uuid_to) {
      return Conflict{e.node_uuid_to, "two PSVs cannot be connected in series"};
    }
    if (e.node_uuid_from == l.node_uuid_to) {
      return Conflict{e.node_uuid_from, "two PSVs cannot be connected in series"};
    }
  } else if (is(e, ValveType::PRV) && is(l, ValveType::PSV)) {
    if (l.node_uuid_from == e.node_uuid_to) {
      return Conflict{
          e.node_uuid_to,
          "a PSV cannot use the controlled downstream junction of a PRV as its upstream junction"};
    }
  } else if (is(e, ValveType::PSV) && is(l, ValveType::PRV)) {
    // The same rule as in the branch before, with the PSV listed first. Both branches report the
    // PRV's end node, so the listing order does not change the junction named. The FCV branches
    // below are mirrored in the same way.
    if (e.node_uuid_from == l.node_uuid_to) {
      return Conflict{
          l.node_uuid_to,
          "a PSV cannot use the controlled downstream junction of a PRV as its upstream junction"};
    }
  } else if (is(e, ValveType::FCV) && is(l, ValveType::PSV)) {
    if (l.node_uuid_from == e.node_uuid_to) {
      return Conflict{e.node_uuid_to,
                      "a PSV cannot use the downstream junction of an FCV as its upstream junction"};
    }
  } else if (is(e, ValveType::PSV) && is(l, ValveType::FCV)) {
    if (e.node_uuid_from == l.node_uuid_to) {
      return Conflict{l.node_uuid_to,
                      "a PSV cannot use the downstream junction of an FCV as its upstream junction"};
    }
  } else if (is(e, ValveType::PRV) && is(l, ValveType::FCV)) {
    if (l.node_uuid_from == e.node_uuid_to) {
      return Conflict{e.node_uuid_to, "a PRV cannot control the upstream junction of an FCV"};
    }
  } else if (is(e, ValveType::FCV) && is(l, ValveType::PRV)) {
    if (e.node_uuid_from == l.node_uuid_to) {
      return Conflict{l.node_uuid_to, "a PRV cannot control the upstream junction of an FCV"};
    }
  }
  // Also the result for two FCVs, which no rule covers, and for valves that share no junction.
  return std::nullopt;
}

HydraulicSimulationStatus conflictFailure(const HydraulicLinkValve& earlier, const HydraulicLinkValve& later,
                                          const Conflict& conflict, const QHash<QUuid, QString>& nodeIds) {
  const QString junction = nodeText(conflict.junction, nodeIds);
  const QString reason = QString::fromLatin1(conflict.reason);
  const QString message = QStringLiteral(
                              "EPANET cannot represent valve '%1' (%2) together with valve '%3' (%4) at "
                              "junction '%5': %6")
                              .arg(later.id, valveTypeName(later.type), earlier.id,
                                   valveTypeName(earlier.type), junction, reason);
  const QStringList details = checkedListOf(
      {QStringLiteral("EPANET restriction: Error 220 (illegal valve connection to another valve)"),
       QStringLiteral("Valve 1: %1").arg(endpointDescription(earlier, nodeIds)),
       QStringLiteral("Valve 2: %1").arg(endpointDescription(later, nodeIds)),
       QStringLiteral("Conflicting junction: %1").arg(junction), QStringLiteral("Reason: %1").arg(reason),
       QStringLiteral("Revise the topology so these regulating valves do not impose incompatible constraints "
                      "on the same junction.")});
  // The status is attached to the later valve; the earlier one appears only in the message and the
  // details.
  return validationStatus(Operation::SetEntityMetadata, EntityType::Valve, later.id, later.uuid, message,
                          details);
}

// UUID to ID over all junctions, then reservoirs, then tanks; a repeated UUID takes the later ID.
QHash<QUuid, QString> nodeIdMap(const NetworkHydraulic& network) {
  QHash<QUuid, QString> ids;
  ids.reserve(network.nodes_junctions.size() + network.nodes_reservoirs.size() + network.nodes_tanks.size());
  for (const auto& node : network.nodes_junctions) {
    ids.insert(node.uuid, node.id);
  }
  for (const auto& node : network.nodes_reservoirs) {
    ids.insert(node.uuid, node.id);
  }
  for (const auto& node : network.nodes_tanks) {
    ids.insert(node.uuid, node.id);
  }
  return ids;
}

}  // namespace

QList<HydraulicSimulationStatus> validateTopology(const NetworkHydraulic& network) {
  QList<HydraulicSimulationStatus> failures;
  const QSet<QUuid> junctions = enabledEntityUuids(network.nodes_junctions);
  // Only PRVs, PSVs and FCVs between two enabled junctions take part in the rules; leaving the
  // other valves out keeps the pairwise scan to the valves that can conflict.
  QList<const HydraulicLinkValve*> valves;
  // The loop variable has to be a reference, because its address is kept below. The pointers lead
  // into network.links_valves and are used only within this call.
  for (const HydraulicLinkValve& valve : network.links_valves) {
    const bool regulating =
        valve.type == ValveType::PRV || valve.type == ValveType::PSV || valve.type == ValveType::FCV;
    if (valve.metadata.enabled && regulating && junctions.contains(valve.node_uuid_from) &&
        junctions.contains(valve.node_uuid_to)) {
      valves.append(&valve);
    }
  }
  // With fewer than two candidates there is no pair, so the node map is not built.
  if (valves.size() < 2) {
    return failures;
  }
  const QHash<QUuid, QString> nodeIds = nodeIdMap(network);
  for (qsizetype e = 0; e < valves.size(); ++e) {
    // Starting at e + 1 visits a pair once and never compares a valve with itself. Three PRVs
    // ending at one junction give the pairs (0,1), (0,2) and (1,2), hence three failures.
    for (qsizetype l = e + 1; l < valves.size(); ++l) {
      if (const auto conflict = findConflict(*valves.at(e), *valves.at(l))) {
        failures.append(conflictFailure(*valves.at(e), *valves.at(l), *conflict, nodeIds));
      }
    }
  }
  return failures;
}

}  // namespace velto::simulation::EpanetNetworkValidatorParts
