#pragma once

// Stateless steps of the network builder: backend ID tables, failure collection, comments and
// tags, vertices, curve data and the keyword tables of the rule text.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <array>

namespace velto::simulation {

class EpanetProject;

// Entity UUID to toolkit ID text for one kind (the record's id unchanged). Every entry has a
// non-null key and a non-empty ID, and no ID occurs twice (exact, case-sensitive); the reverse
// set keeps that check constant-time.
struct EpanetBackendIdTable {
  QHash<QUuid, QString> ids;
  QSet<QString> taken;

  bool contains(const QUuid& uuid) const { return ids.contains(uuid); }
  QString value(const QUuid& uuid) const { return ids.value(uuid); }
  void clear() {
    ids.clear();
    taken.clear();
  }
};

// The UTF-8 form of a text for one toolkit call: short texts (every valid toolkit ID) are
// encoded into a buffer of its own, so that adding a large network does not allocate per ID.
class EpanetUtf8Text {
public:
  explicit EpanetUtf8Text(QStringView text);
  EpanetUtf8Text(const EpanetUtf8Text&) = delete;
  EpanetUtf8Text& operator=(const EpanetUtf8Text&) = delete;

  const char* c_str() const { return data_; }

private:
  static constexpr qsizetype kCapacity = 128;
  std::array<char, kCapacity> buffer_{};
  QByteArray heap_;
  const char* data_ = nullptr;
};

namespace EpanetNetworkBuilderSupport {

// Enters uuid with id, or refuses (table unchanged) with "%1 has no UUID", "%1 has no ID",
// "%1 UUID is duplicated" or "%1 ID is duplicated", %1 being the label, in that order of checks.
HydraulicSimulationStatus registerBackendId(EpanetBackendIdTable& table, const QUuid& uuid, const QString& id,
                                            HydraulicSimulationStatusEnums::Stage stage,
                                            HydraulicSimulationStatusEnums::EntityType entityType,
                                            const QString& label);
// A null UUID resolves to an empty ID; an unknown UUID or an empty entry gives false and leaves
// id as it was.
bool resolveBackendId(const EpanetBackendIdTable& table, const QUuid& uuid, QByteArray& id);
// A null UUID gives true and 0; an unknown UUID false and 0; otherwise whether the index is > 0.
bool resolveBackendIndex(const QHash<QUuid, int>& map, const QUuid& uuid, int& index);

// A failed step becomes an Error diagnostic on the project; the first failure is kept in first.
void collectBuildFailure(EpanetProject& project, const HydraulicSimulationStatus& step,
                         HydraulicSimulationStatus& first);
// Leakage values the toolkit cannot take, all pipes listed in the details of one status.
HydraulicSimulationStatus validateSupportedFeatures(const model::NetworkHydraulic& network);

// An empty comment sets nothing.
HydraulicSimulationStatus setObjectComment(EpanetProject& project, int objectType, int index,
                                           const QString& comment,
                                           HydraulicSimulationStatusEnums::Stage stage,
                                           HydraulicSimulationStatusEnums::EntityType entityType,
                                           const QString& name, const QUuid& uuid, const QString& label);
// The comment and the first non-blank tag (trimmed); the toolkit keeps one tag per object.
HydraulicSimulationStatus setNodeOrLinkMetadata(EpanetProject& project, int objectType, int index,
                                                const model::EntityMetadata& metadata,
                                                HydraulicSimulationStatusEnums::Stage stage,
                                                HydraulicSimulationStatusEnums::EntityType entityType,
                                                const QString& name, const QUuid& uuid, const QString& label);

// The toolkit link type of a valve type; false (output untouched) for an unknown type.
bool resolveValveType(model::HydraulicLinkValveType type, int& linkType);
// Longitudes as x and latitudes as y; an empty list makes no toolkit call.
HydraulicSimulationStatus setLinkVertices(EpanetProject& project, int linkIndex,
                                          const QList<model::HydraulicLinkVertex>& vertices,
                                          HydraulicSimulationStatusEnums::Stage stage,
                                          HydraulicSimulationStatusEnums::EntityType entityType,
                                          const QString& entityName, const QUuid& uuid,
                                          const QString& kindLabel);

// Adds a curve with its points, type and comment and enters its index under uuid in indices.
HydraulicSimulationStatus addCurveData(EpanetProject& project, const QString& id, const QUuid& uuid,
                                       const QString& comment, const QList<double>& xValues,
                                       const QList<double>& yValues, int curveType,
                                       QHash<QUuid, int>& indices, const QString& label);

// How many of the five optional values are set.
int controlLinkSettingValueCount(const model::HydraulicControlLinkSetting& setting);
// The toolkit's control type of a simple control type; false (code untouched) for an unknown one.
bool resolveSimpleControlType(model::HydraulicControlSimpleType type, int& code);

// How many of the fifteen optional numeric values of a premise are set (the status not counted).
int rulePremiseNumericValueCount(const model::HydraulicControlRulePremise& premise);
// Rule-language keywords; empty for a value outside the table.
QString ruleLogicalOperatorText(model::HydraulicControlRuleLogicalOperator value);
QString ruleVariableText(model::HydraulicControlRuleVariable value);
QString ruleComparisonText(model::HydraulicControlRuleOperator value);
QString ruleStatusText(model::HydraulicControlRuleStatus value);
// TIME, CLOCKTIME, FILLTIME and DRAINTIME.
bool isTimeRuleVariable(model::HydraulicControlRuleVariable variable);
// General notation with 17 significant digits, trailing zeros dropped (0.1 gives
// 0.10000000000000001).
QString ruleNumberText(double value);

}  // namespace EpanetNetworkBuilderSupport

}  // namespace velto::simulation
