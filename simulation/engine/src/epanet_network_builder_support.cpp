/*
 * Supplies the network builder with shared lookups, toolkit writes and conversions of model values
 * to toolkit codes or text. registerBackendId fills the UUID-to-ID table that resolveBackendId
 * reads, while resolveBackendIndex reads index maps such as the one addCurveData fills once a
 * curve is complete. The writers stop at the first non-zero code that is not judged a success and
 * return its status. The enum conversions answer an unknown value with false or an empty string,
 * so callers have to test the result.
 */
#include "epanet_network_builder_support.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <velto/model/value_rule_table.h>

#include <QStringEncoder>

#include <cmath>
#include <vector>

namespace velto::simulation {

// Short text is encoded into the object's own buffer to spare a heap allocation, longer text into
// heap_. In both cases data_ points to storage this object owns, so the pointer is good only while
// the object lives.
EpanetUtf8Text::EpanetUtf8Text(QStringView text) {
  QStringEncoder encoder(QStringEncoder::Utf8);
  // requiredSpace is an upper bound for the encoded length, not the exact one. The strict
  // comparison keeps one place for the terminating zero: a bound equal to kCapacity already goes
  // to the heap.
  if (encoder.requiredSpace(text.size()) < kCapacity) {
    char* end = encoder.appendToBuffer(buffer_.data(), text);
    *end = '\0';
    data_ = buffer_.data();
  } else {
    // A QByteArray ends its data with a zero by itself, so no terminator is written here.
    heap_ = text.toUtf8();
    data_ = heap_.constData();
  }
}

}  // namespace velto::simulation

namespace velto::simulation::EpanetNetworkBuilderSupport {

namespace Enums = HydraulicSimulationStatusEnums;
using model::HydraulicControlRuleLogicalOperator;
using model::HydraulicControlRuleOperator;
using model::HydraulicControlRuleStatus;
using model::HydraulicControlRuleVariable;

// Tests everything before it writes, so a refusal leaves the table as it was. If one UUID holds
// "P1", a second UUID with "P1" is refused for its ID, and the first UUID with "P2" is refused for
// its UUID. Unique IDs matter because the toolkit finds objects by ID.
HydraulicSimulationStatus registerBackendId(EpanetBackendIdTable& table, const QUuid& uuid, const QString& id,
                                            Enums::Stage stage, Enums::EntityType entityType,
                                            const QString& label) {
  // The label fills the %1 of the message, so the label "Pattern" gives "Pattern has no UUID".
  auto refuse = [&](const char* message) {
    return makeEpanetStatus(stage, Enums::Operation::ResolveEntity, entityType, id, uuid,
                            QString::fromLatin1(message).arg(label));
  };
  if (uuid.isNull()) {
    return refuse("%1 has no UUID");
  }
  if (id.isEmpty()) {
    return refuse("%1 has no ID");
  }
  if (table.ids.contains(uuid)) {
    return refuse("%1 UUID is duplicated");
  }
  if (table.taken.contains(id)) {
    return refuse("%1 ID is duplicated");
  }
  // Both containers are written together; if one were skipped, the duplicate tests above would no
  // longer agree with the stored IDs.
  table.ids.insert(uuid, id);
  table.taken.insert(id);
  return makeEpanetSuccess();
}

// A null UUID means "no reference" and succeeds with an empty ID, so callers that require a
// reference must test for null themselves. On failure id keeps its former content and must not be
// used.
bool resolveBackendId(const EpanetBackendIdTable& table, const QUuid& uuid, QByteArray& id) {
  if (uuid.isNull()) {
    id.clear();
    return true;
  }
  const auto found = table.ids.constFind(uuid);
  // An empty stored ID counts as unresolved, because returning it would look the same as "no
  // reference".
  if (found == table.ids.cend() || found.value().isEmpty()) {
    return false;
  }
  id = found.value().toUtf8();
  return true;
}

// Follows the same null rule as resolveBackendId, with 0 standing for "none": a null UUID gives 0
// and true, an unknown UUID gives 0 and false, and a stored 3 gives 3 and true.
bool resolveBackendIndex(const QHash<QUuid, int>& map, const QUuid& uuid, int& index) {
  if (uuid.isNull()) {
    index = 0;
    return true;
  }
  const auto found = map.constFind(uuid);
  if (found == map.cend()) {
    index = 0;
    return false;
  }
  index = found.value();
  // Toolkit indices start at 1, so a stored 0 or negative number is a failure even though the
  // entry was found.
  return index > 0;
}

// Lets a build go on after a failure: each failed step is added to the project's diagnostics, but
// only the first is kept as the result. If steps 2 and 5 fail, there are two diagnostics and first
// holds step 2. The caller must start with first as a success.
void collectBuildFailure(EpanetProject& project, const HydraulicSimulationStatus& step,
                         HydraulicSimulationStatus& first) {
  if (step.success) {
    return;
  }
  project.appendDiagnostic(epanetDiagnosticFromStatus(step, HydraulicSimulationDiagnosticSeverity::Error));
  if (first.success) {
    first = step;
  }
}

// Collects all violations instead of stopping at the first, so one run reports every affected
// pipe. A pipe that breaks both rules adds two details. It reads only the model and needs no
// toolkit project.
HydraulicSimulationStatus validateSupportedFeatures(const model::NetworkHydraulic& network) {
  QStringList details;
  for (const auto& pipe : network.links_pipes) {
    if (!model::value_rule_table::kPipeLeakArea.run.passes(pipe.leak_area_mm2_per_100m)) {
      details.append(QStringLiteral("Pipe %1 has an invalid fixed leakage area").arg(pipe.id));
    }
    if (!model::value_rule_table::kPipeLeakExpansion.run.passes(
            pipe.leak_area_expansion_per_pressure_head_mm2_per_m)) {
      details.append(QStringLiteral("Pipe %1 has an invalid leakage expansion coefficient").arg(pipe.id));
    }
  }
  if (details.isEmpty()) {
    return makeEpanetSuccess();
  }
  HydraulicSimulationStatus status = makeEpanetStatus(
      Enums::Stage::BuildNetwork, Enums::Operation::None, Enums::EntityType::Network, network.name,
      network.uuid, QStringLiteral("Network contains invalid hydraulic leakage configuration"));
  status.details = details;
  return status;
}

// An empty comment makes no toolkit call and counts as success. The objectType selects what index
// refers to, so the two must belong together: index 2 with EN_CURVE is a different object from
// index 2 with EN_TIMEPAT.
HydraulicSimulationStatus setObjectComment(EpanetProject& project, int objectType, int index,
                                           const QString& comment, Enums::Stage stage,
                                           Enums::EntityType entityType, const QString& name,
                                           const QUuid& uuid, const QString& label) {
  if (comment.isEmpty()) {
    return makeEpanetSuccess();
  }
  // Held in a variable so that the pointer given to the toolkit stays valid during the call.
  const QByteArray text = comment.toUtf8();
  const int code = EN_setcomment(project.handle(), objectType, index, text.constData());
  if (code == 0) {
    return makeEpanetSuccess();
  }
  return processEpanetReturnCode(project, code, stage, Enums::Operation::SetEntityMetadata,
                                 QStringLiteral("EN_setcomment"), entityType, name, uuid,
                                 QStringLiteral("Failed to set %1 comment").arg(label));
}

// Writes the comment first and returns if that fails, so the tag is then not tried.
HydraulicSimulationStatus setNodeOrLinkMetadata(EpanetProject& project, int objectType, int index,
                                                const model::EntityMetadata& metadata, Enums::Stage stage,
                                                Enums::EntityType entityType, const QString& name,
                                                const QUuid& uuid, const QString& label) {
  const HydraulicSimulationStatus commented =
      setObjectComment(project, objectType, index, metadata.comment, stage, entityType, name, uuid, label);
  if (!commented.success) {
    return commented;
  }
  // The toolkit keeps one tag per object, so the loop ends with the first tag that is not blank.
  // The tags "  ", " north " and "old" set "north"; "old" is not sent. If all are blank, the
  // function succeeds without a call.
  for (const QString& tag : metadata.tags) {
    const QString trimmed = tag.trimmed();
    if (trimmed.isEmpty()) {
      continue;
    }
    const QByteArray text = trimmed.toUtf8();
    const int code = EN_settag(project.handle(), objectType, index, text.constData());
    if (code == 0) {
      return makeEpanetSuccess();
    }
    return processEpanetReturnCode(project, code, stage, Enums::Operation::SetEntityMetadata,
                                   QStringLiteral("EN_settag"), entityType, name, uuid,
                                   QStringLiteral("Failed to set %1 tag").arg(label));
  }
  return makeEpanetSuccess();
}

// The switch has no default, so compilers can warn when a new valve type is not handled. A value
// outside the cases returns false and leaves linkType unset by this function.
bool resolveValveType(model::HydraulicLinkValveType type, int& linkType) {
  using model::HydraulicLinkValveType;
  switch (type) {
    case HydraulicLinkValveType::PRV:
      linkType = EN_PRV;
      return true;
    case HydraulicLinkValveType::PSV:
      linkType = EN_PSV;
      return true;
    case HydraulicLinkValveType::FCV:
      linkType = EN_FCV;
      return true;
    case HydraulicLinkValveType::PBV:
      linkType = EN_PBV;
      return true;
    case HydraulicLinkValveType::TCV:
      linkType = EN_TCV;
      return true;
    case HydraulicLinkValveType::GPV:
      linkType = EN_GPV;
      return true;
    case HydraulicLinkValveType::PCV:
      linkType = EN_PCV;
      return true;
  }
  return false;
}

// Replaces the link's whole list of inner points, in the order given. An empty list returns early
// without touching the link.
HydraulicSimulationStatus setLinkVertices(EpanetProject& project, int linkIndex,
                                          const QList<model::HydraulicLinkVertex>& vertices,
                                          Enums::Stage stage, Enums::EntityType entityType,
                                          const QString& entityName, const QUuid& uuid,
                                          const QString& kindLabel) {
  if (vertices.isEmpty()) {
    return makeEpanetSuccess();
  }
  // The toolkit takes two parallel arrays, so each vertex is split into longitude for x and
  // latitude for y, matching the node coordinates.
  std::vector<double> x;
  std::vector<double> y;
  x.reserve(static_cast<size_t>(vertices.size()));
  y.reserve(static_cast<size_t>(vertices.size()));
  for (const auto& vertex : vertices) {
    x.push_back(vertex.coordinate_wgs84.longitude_deg);
    y.push_back(vertex.coordinate_wgs84.latitude_deg);
  }
  const int code =
      EN_setvertices(project.handle(), linkIndex, x.data(), y.data(), static_cast<int>(x.size()));
  if (code == 0) {
    return makeEpanetSuccess();
  }
  return processEpanetReturnCode(project, code, stage, Enums::Operation::SetEntityGeometry,
                                 QStringLiteral("EN_setvertices"), entityType, entityName, uuid,
                                 QStringLiteral("Failed to set %1 vertices").arg(kindLabel));
}

// Adds the curve by ID, fetches its index, then writes points, type and comment by that index. The
// point count is taken from xValues alone, so yValues must be at least as long, or the toolkit
// would read past its end. A failure part-way returns without registering the UUID.
HydraulicSimulationStatus addCurveData(EpanetProject& project, const QString& id, const QUuid& uuid,
                                       const QString& comment, const QList<double>& xValues,
                                       const QList<double>& yValues, int curveType,
                                       QHash<QUuid, int>& indices, const QString& label) {
  const QByteArray curveId = id.toUtf8();
  auto process = [&](int code, Enums::Operation operation, const char* function, const char* message) {
    // Handles the usual zero code here, which avoids building the message strings for every
    // successful call.
    if (code == 0) {
      return makeEpanetSuccess();
    }
    return processEpanetReturnCode(project, code, Enums::Stage::AddCurve, operation,
                                   QString::fromLatin1(function), Enums::EntityType::Curve, id, uuid,
                                   QString::fromLatin1(message).arg(label));
  };
  HydraulicSimulationStatus status = process(EN_addcurve(project.handle(), curveId.constData()),
                                             Enums::Operation::AddCurve, "EN_addcurve", "Failed to add %1");
  if (!status.success) {
    return status;
  }
  int index = 0;
  status = process(EN_getcurveindex(project.handle(), curveId.constData(), &index),
                   Enums::Operation::ResolveEntity, "EN_getcurveindex", "Failed to get %1 index");
  if (!status.success) {
    return status;
  }
  std::vector<double> x(xValues.cbegin(), xValues.cend());
  std::vector<double> y(yValues.cbegin(), yValues.cend());
  status = process(EN_setcurve(project.handle(), index, x.data(), y.data(), static_cast<int>(x.size())),
                   Enums::Operation::AddCurve, "EN_setcurve", "Failed to set %1 data");
  if (!status.success) {
    return status;
  }
  // EN_addcurve accepts only an ID, so the type has to be set in a separate call.
  status = process(EN_setcurvetype(project.handle(), index, curveType), Enums::Operation::SetEntityMetadata,
                   "EN_setcurvetype", "Failed to set %1 type");
  if (!status.success) {
    return status;
  }
  status = setObjectComment(project, EN_CURVE, index, comment, Enums::Stage::AddCurve,
                            Enums::EntityType::Curve, id, uuid, label);
  if (!status.success) {
    return status;
  }
  // Comes last, so an entry in indices stands for a curve whose data, type and comment were all
  // handled.
  indices.insert(uuid, index);
  return makeEpanetSuccess();
}

// Each has_value() turns into 0 or 1, so the sum is the number of values set: a speed ratio plus a
// valve position gives 2, an empty setting 0. A new optional value must be added here to be
// counted.
int controlLinkSettingValueCount(const model::HydraulicControlLinkSetting& setting) {
  return int(setting.pump_speed_ratio.has_value()) + int(setting.valve_pressure_head_m.has_value()) +
         int(setting.valve_flow_m3_per_h.has_value()) + int(setting.valve_loss_coefficient.has_value()) +
         int(setting.valve_position_percent.has_value());
}

// Returns false for a value outside the cases and then leaves code as it was, so the caller must
// test the result before using it.
bool resolveSimpleControlType(model::HydraulicControlSimpleType type, int& code) {
  using model::HydraulicControlSimpleType;
  switch (type) {
    case HydraulicControlSimpleType::BelowLevel:
      code = EN_LOWLEVEL;
      return true;
    case HydraulicControlSimpleType::AboveLevel:
      code = EN_HILEVEL;
      return true;
    case HydraulicControlSimpleType::ElapsedTime:
      code = EN_TIMER;
      return true;
    case HydraulicControlSimpleType::TimeOfDay:
      code = EN_TIMEOFDAY;
      return true;
  }
  return false;
}

// The link setting adds its own count instead of a plain 0 or 1. A premise with a flow, a pump
// speed ratio and a valve position therefore gives 3.
int rulePremiseNumericValueCount(const model::HydraulicControlRulePremise& premise) {
  return int(premise.demand_m3_per_h.has_value()) + int(premise.hydraulic_head_m.has_value()) +
         int(premise.water_level_m.has_value()) + int(premise.pressure_head_m.has_value()) +
         int(premise.flow_m3_per_h.has_value()) + controlLinkSettingValueCount(premise.link_setting) +
         int(premise.power_kw.has_value()) + int(premise.elapsed_time_s.has_value()) +
         int(premise.time_of_day_s.has_value()) + int(premise.fill_time_s.has_value()) +
         int(premise.drain_time_s.has_value());
}

namespace {
// Uses the enum's number as a position in the table and returns an empty string outside it, so
// nothing is read past the end. With three keywords, 2 gives the last one and 3 gives an empty
// string. N comes from the array itself and follows when the table grows.
template <size_t N>
QString keywordOf(const char* const (&table)[N], qint32 value) {
  if (value < 0 || static_cast<size_t>(value) >= N) {
    return QString();
  }
  return QString::fromLatin1(table[value]);
}
}  // namespace

// The table must keep the order of the enum's numeric values, here 0 for IF up to 2 for OR; this
// holds for the other keyword tables too. Reordering the enum would give wrong keywords without
// any error.
QString ruleLogicalOperatorText(HydraulicControlRuleLogicalOperator value) {
  static const char* const kTable[] = {"IF", "AND", "OR"};
  return keywordOf(kTable, static_cast<qint32>(value));
}

// Thirteen keywords cover the values 0 to 12. A variable added to the end of the enum gives an
// empty string until its keyword is added.
QString ruleVariableText(HydraulicControlRuleVariable value) {
  static const char* const kTable[] = {"DEMAND",    "HEAD",     "GRADE",    "LEVEL", "PRESSURE",
                                       "FLOW",      "STATUS",   "SETTING",  "POWER", "TIME",
                                       "CLOCKTIME", "FILLTIME", "DRAINTIME"};
  return keywordOf(kTable, static_cast<qint32>(value));
}

// Symbols and words share one table, so "=" and "IS" are separate values (0 and 6), as are "<" and
// "BELOW" (4 and 8).
QString ruleComparisonText(HydraulicControlRuleOperator value) {
  static const char* const kTable[] = {"=", "<>", "<=", ">=", "<", ">", "IS", "NOT", "BELOW", "ABOVE"};
  return keywordOf(kTable, static_cast<qint32>(value));
}

QString ruleStatusText(HydraulicControlRuleStatus value) {
  static const char* const kTable[] = {"OPEN", "CLOSED", "ACTIVE"};
  return keywordOf(kTable, static_cast<qint32>(value));
}

// Tests a range of enum numbers, so the time variables must stay next to each other: anything
// placed between Time and DrainTime would count as one.
bool isTimeRuleVariable(HydraulicControlRuleVariable variable) {
  const auto value = static_cast<qint32>(variable);
  return value >= static_cast<qint32>(HydraulicControlRuleVariable::Time) &&
         value <= static_cast<qint32>(HydraulicControlRuleVariable::DrainTime);
}

// Seventeen significant digits are enough to read back exactly the same double. The price is
// longer text: 0.1 becomes 0.10000000000000001, and very large or small numbers appear with an
// exponent.
QString ruleNumberText(double value) {
  return QString::number(value, 'g', 17);
}

}  // namespace velto::simulation::EpanetNetworkBuilderSupport
