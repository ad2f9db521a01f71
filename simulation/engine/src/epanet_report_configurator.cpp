/*
 * Turns a network's report options into report-section command strings and feeds them to the
 * toolkit. `configureEpanetReport` lets `epanetReportCommands` build the complete list first, so a
 * selection that cannot be resolved fails before anything is sent. The selections name entities by
 * UUID while the commands need ids, so maps from UUID to id are built first, one for nodes and one
 * for links. Keeping them apart makes a node UUID in the link selection a failure instead of a
 * wrong name.
 */
#include "epanet_report_configurator.h"

#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <QHash>
#include <QUuid>

#include <optional>

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

using IdMap = QHash<QUuid, QString>;

// A UUID that is already in the map has its id replaced, so among duplicates the entity added last
// wins.
template <typename List>
void addIds(IdMap& map, const List& list) {
  for (const auto& entity : list) {
    map.insert(entity.uuid, entity.id);
  }
}

// Writes `out` on success only. Keyword NODES with two listed entities J1 and J2 gives `NODES J1
// J2`, in the order of the selection; the modes None and All ignore any listed UUIDs.
HydraulicSimulationStatus reportSelectionCommand(const QString& keyword, E::EntityType entityType,
                                                 const HydraulicSimulationReportSelection& selection,
                                                 const IdMap& ids, QString& out) {
  if (selection.mode == HydraulicSimulationReportSelectionMode::None) {
    out = keyword + QStringLiteral(" NONE");
    return makeEpanetSuccess();
  }
  if (selection.mode == HydraulicSimulationReportSelectionMode::All) {
    out = keyword + QStringLiteral(" ALL");
    return makeEpanetSuccess();
  }
  QStringList names;
  for (const QUuid& uuid : selection.uuids) {
    const QString id = ids.value(uuid);
    // An unknown UUID yields an empty string here, and an entity whose own id is empty is refused
    // the same way: an empty name would vanish in the blank-separated command.
    if (id.isEmpty()) {
      return makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ResolveEntity, entityType, QString(),
                              uuid, QStringLiteral("Could not resolve a selected report entity UUID"));
    }
    names.append(id);
  }
  out = keyword + QLatin1Char(' ') + names.join(QLatin1Char(' '));
  return makeEpanetSuccess();
}

// General notation with 17 significant digits: 25 stays 25, 0.1 becomes 0.10000000000000001.
QString thresholdText(double value) {
  // Seventeen significant digits are enough for a double to be read back as exactly the same
  // value.
  return QString::number(value, 'g', 17);
}

// Each setting becomes a command of its own. PRESSURE enabled with precision 2, lower option 10
// and no upper one gives `PRESSURE YES`, `PRESSURE PRECISION 2` and `PRESSURE BELOW 10`.
void appendReportFieldCommands(QStringList& list, const QString& keyword, bool enabled,
                               const std::optional<qint32>& precision, const std::optional<double>& below,
                               const std::optional<double>& above) {
  list.append(keyword + (enabled ? QStringLiteral(" YES") : QStringLiteral(" NO")));
  // A disabled field sends its NO command alone, even when a precision or thresholds are set for
  // it.
  if (!enabled) {
    return;
  }
  if (precision) {
    list.append(keyword + QStringLiteral(" PRECISION %1").arg(*precision));
  }
  if (below) {
    list.append(keyword + QStringLiteral(" BELOW ") + thresholdText(*below));
  }
  if (above) {
    list.append(keyword + QStringLiteral(" ABOVE ") + thresholdText(*above));
  }
}

// Thresholds go out as the numbers stored in the options, in the units their names carry; no
// conversion takes place here.
void appendTypedReportFieldCommands(QStringList& list, const HydraulicSimulationReportOptions& options) {
  const auto& n = options.fields_node;
  const auto& l = options.fields_link;
  // Fills both threshold parameters for quality, state, setting and reaction, which are sent
  // without limits.
  const std::optional<double> none;
  appendReportFieldCommands(list, QStringLiteral("ELEVATION"), n.elevation.enabled, n.elevation.precision,
                            n.elevation.below_m, n.elevation.above_m);
  appendReportFieldCommands(list, QStringLiteral("DEMAND"), n.demand.enabled, n.demand.precision,
                            n.demand.below_m3_per_h, n.demand.above_m3_per_h);
  appendReportFieldCommands(list, QStringLiteral("HEAD"), n.head.enabled, n.head.precision, n.head.below_m,
                            n.head.above_m);
  appendReportFieldCommands(list, QStringLiteral("PRESSURE"), n.pressure.enabled, n.pressure.precision,
                            n.pressure.below_m, n.pressure.above_m);
  appendReportFieldCommands(list, QStringLiteral("QUALITY"), n.quality.enabled, n.quality.precision, none,
                            none);
  appendReportFieldCommands(list, QStringLiteral("LENGTH"), l.length.enabled, l.length.precision,
                            l.length.below_m, l.length.above_m);
  appendReportFieldCommands(list, QStringLiteral("DIAMETER"), l.diameter.enabled, l.diameter.precision,
                            l.diameter.below_mm, l.diameter.above_mm);
  appendReportFieldCommands(list, QStringLiteral("FLOW"), l.flow.enabled, l.flow.precision,
                            l.flow.below_m3_per_h, l.flow.above_m3_per_h);
  appendReportFieldCommands(list, QStringLiteral("VELOCITY"), l.velocity.enabled, l.velocity.precision,
                            l.velocity.below_m_per_s, l.velocity.above_m_per_s);
  appendReportFieldCommands(list, QStringLiteral("HEADLOSS"), l.headloss.enabled, l.headloss.precision,
                            l.headloss.below_m_per_km, l.headloss.above_m_per_km);
  // The keyword differs from the option's name here: `position` controls STATE, as `friction`
  // controls F-FACTOR below.
  appendReportFieldCommands(list, QStringLiteral("STATE"), l.position.enabled, l.position.precision, none,
                            none);
  appendReportFieldCommands(list, QStringLiteral("SETTING"), l.setting.enabled, l.setting.precision, none,
                            none);
  appendReportFieldCommands(list, QStringLiteral("REACTION"), l.reaction.enabled, l.reaction.precision, none,
                            none);
  appendReportFieldCommands(list, QStringLiteral("F-FACTOR"), l.friction.enabled, l.friction.precision,
                            l.friction.below_friction_factor, l.friction.above_friction_factor);
}

// Any level other than No and Full, an undeclared value included, ends up as YES.
QString statusCommand(HydraulicSimulationReportStatus level) {
  switch (level) {
    case HydraulicSimulationReportStatus::No:
      return QStringLiteral("STATUS NO");
    case HydraulicSimulationReportStatus::Full:
      return QStringLiteral("STATUS FULL");
    default:
      return QStringLiteral("STATUS YES");
  }
}

QString yesNo(const char* keyword, bool flag) {
  return QString::fromLatin1(keyword) + (flag ? QStringLiteral(" YES") : QStringLiteral(" NO"));
}

}  // namespace

HydraulicSimulationStatus epanetReportCommands(const NetworkHydraulic& network, QStringList& commands) {
  IdMap nodes;
  addIds(nodes, network.nodes_reservoirs);
  addIds(nodes, network.nodes_junctions);
  addIds(nodes, network.nodes_tanks);
  IdMap links;
  addIds(links, network.links_pipes);
  addIds(links, network.links_pumps);
  addIds(links, network.links_valves);
  const HydraulicSimulationReportOptions& options = network.options_report;
  QString nodeCommand;
  // Nodes are resolved before links, so when both selections are bad the node failure is the one
  // returned.
  HydraulicSimulationStatus status = reportSelectionCommand(QStringLiteral("NODES"), E::EntityType::Node,
                                                            options.selection_nodes, nodes, nodeCommand);
  if (!status.success) {
    return status;
  }
  QString linkCommand;
  status = reportSelectionCommand(QStringLiteral("LINKS"), E::EntityType::Link, options.selection_links,
                                  links, linkCommand);
  if (!status.success) {
    return status;
  }
  // Cleared only once both selections are resolved: after a failure the caller's list is
  // unchanged, and after success it holds nothing from before the call.
  commands.clear();
  commands.append(QStringLiteral("PAGESIZE %1").arg(options.page_size));
  commands.append(statusCommand(options.status));
  commands.append(yesNo("SUMMARY", options.summary));
  commands.append(yesNo("MESSAGES", options.messages));
  commands.append(yesNo("ENERGY", options.energy));
  commands.append(nodeCommand);
  commands.append(linkCommand);
  appendTypedReportFieldCommands(commands, options);
  // Coming last, these directives reach the toolkit after the typed options and can override what
  // those set for the same keyword.
  commands.append(options.backend_commands);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus configureEpanetReport(EpanetProject& project, const NetworkHydraulic& network) {
  QStringList commands;
  HydraulicSimulationStatus status = epanetReportCommands(network, commands);
  if (!status.success) {
    return status;
  }
  for (const QString& command : commands) {
    // Trimming serves this test only; a command that is not blank is sent with its surrounding
    // blanks.
    if (command.trimmed().isEmpty()) {
      continue;
    }
    // The temporary UTF-8 buffer lives until the end of this full expression, so the pointer is
    // valid for the duration of the call.
    const int code = EN_setreport(project.handle(), command.toUtf8().constData());
    if (code == 0) {
      continue;
    }
    // A code other than zero may be a mere warning. The status then counts as success and the loop
    // goes on with the next command.
    status = processEpanetReturnCode(project, code, E::Stage::ConfigureOptions, E::Operation::ConfigureReport,
                                     QStringLiteral("EN_setreport"), E::EntityType::Report, QString(),
                                     QStringLiteral("Failed to configure the EPANET report"));
    if (!status.success) {
      return status;
    }
  }
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
