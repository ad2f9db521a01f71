#pragma once

// The building blocks every validator rule family shares: how a failure is formed, which
// operation a numeric failure carries, the numeric range primitives with their fixed reasons, the
// reference checks with their fixed messages, the UUID sets and enabled filters those checks are
// fed with, and the joining of failure lists. Free functions of their arguments only.

#include <velto/model/network_hydraulic.h>
#include <velto/model/value_rule_table.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace velto::simulation::EpanetNetworkValidatorSupport {

using Operation = HydraulicSimulationStatusEnums::Operation;
using EntityType = HydraulicSimulationStatusEnums::EntityType;

// A failure at stage BuildNetwork with the caller's operation, entity, message and detail lines.
HydraulicSimulationStatus validationStatus(Operation operation, EntityType entityType, const QString& name,
                                           const QUuid& entityUuid, const QString& message,
                                           const QStringList& details = {});

// AddPattern, AddCurve, AddControl, AddRule, ConfigureHydraulics, ConfigureQuality or
// ConfigureReport for the solver and library types; SetEntityMetadata for every other type.
Operation numericValidationOperation(EntityType entityType);

// "%1 contains an invalid numeric value" with the single detail line "<field path>: <reason>".
HydraulicSimulationStatus invalidNumeric(EntityType entityType, const QString& name, const QUuid& entityUuid,
                                         const QString& fieldPath, const QString& reason);

// Success, or the invalidNumeric failure with the primitive's fixed reason.
HydraulicSimulationStatus validateFinite(double value, EntityType entityType, const QString& name,
                                         const QUuid& entityUuid, const QString& fieldPath);
HydraulicSimulationStatus validateLongitudeDeg(double value, EntityType entityType, const QString& name,
                                               const QUuid& entityUuid, const QString& fieldPath);
HydraulicSimulationStatus validateLatitudeDeg(double value, EntityType entityType, const QString& name,
                                              const QUuid& entityUuid, const QString& fieldPath);
HydraulicSimulationStatus validateFiniteNonNegative(double value, EntityType entityType, const QString& name,
                                                    const QUuid& entityUuid, const QString& fieldPath);
HydraulicSimulationStatus validateFinitePositive(double value, EntityType entityType, const QString& name,
                                                 const QUuid& entityUuid, const QString& fieldPath);

// The rules behind the primitives, for callers that build a failure only when a value fails.
enum class NumericRule { Finite, FiniteNonNegative, FinitePositive, LongitudeDeg, LatitudeDeg };
bool passesNumericRule(NumericRule rule, double value);
QString numericRuleReason(NumericRule rule);
// The run's rule of a row of the value rule table, for the rows this validation reads (finite,
// finite and at least 0, finite and positive).
NumericRule numericRuleOf(const velto::model::ValueRule& rule);
HydraulicSimulationStatus validateNumeric(NumericRule rule, double value, EntityType entityType,
                                          const QString& name, const QUuid& entityUuid,
                                          const QString& fieldPath);

// The reference check for targets that can be disabled (nodes, links): a null reference passes
// only when allowed; a reference missing from `all` or present but not in `enabled` fails. Every
// failure names the referring entity, never the target.
HydraulicSimulationStatus validateReference(const QSet<QUuid>& all, const QSet<QUuid>& enabled,
                                            const QUuid& reference, EntityType entityType,
                                            const QString& name, const QUuid& entityUuid,
                                            const QString& label, bool allowNull);
// The same for targets without an enabled flag; they are never reported as disabled.
HydraulicSimulationStatus validatePatternReference(const QSet<QUuid>& targets, const QUuid& reference,
                                                   EntityType entityType, const QString& name,
                                                   const QUuid& entityUuid, const QString& label,
                                                   bool allowNull);
HydraulicSimulationStatus validateCurveReference(const QSet<QUuid>& targets, const QUuid& reference,
                                                 EntityType entityType, const QString& name,
                                                 const QUuid& entityUuid, const QString& label,
                                                 bool allowNull);

// Every junction, reservoir and tank (demand points are not nodes here), enabled or not.
QSet<QUuid> nodeUuids(const velto::model::NetworkHydraulic& network);
// Every pipe, pump and valve, enabled or not.
QSet<QUuid> linkUuids(const velto::model::NetworkHydraulic& network);

template <class Record>
QSet<QUuid> entityUuids(const QList<Record>& records) {
  QSet<QUuid> uuids;
  uuids.reserve(records.size());
  for (const Record& record : records) {
    uuids.insert(record.uuid);
  }
  return uuids;
}

// The UUIDs of the records whose metadata is enabled.
template <class Record>
QSet<QUuid> enabledEntityUuids(const QList<Record>& records) {
  QSet<QUuid> uuids;
  uuids.reserve(records.size());
  for (const Record& record : records) {
    if (record.metadata.enabled) {
      uuids.insert(record.uuid);
    }
  }
  return uuids;
}

// The records whose metadata is enabled, in list order.
template <class Record>
QList<Record> enabledEntities(const QList<Record>& records) {
  QList<Record> enabled;
  enabled.reserve(records.size());
  for (const Record& record : records) {
    if (record.metadata.enabled) {
      enabled.append(record);
    }
  }
  return enabled;
}

// nodeUuids and linkUuids of the network with only its enabled entities.
QSet<QUuid> enabledNodeUuids(const velto::model::NetworkHydraulic& network);
QSet<QUuid> enabledLinkUuids(const velto::model::NetworkHydraulic& network);

// What a validation hands back: the whole list to the optional out-list (replacing its content),
// and the first failure or a success.
HydraulicSimulationStatus handBackFailures(const QList<HydraulicSimulationStatus>& found,
                                           QList<HydraulicSimulationStatus>* failures);
// Appends the status only when it is a failure.
void appendValidationFailure(QList<HydraulicSimulationStatus>& list, const HydraulicSimulationStatus& status);
// Appends every entry, in order, without looking at them.
void appendValidationFailures(QList<HydraulicSimulationStatus>& list,
                              const QList<HydraulicSimulationStatus>& other);

// The 36-character form without braces in which texts write a UUID.
QString uuidText(const QUuid& uuid);

// Identity of one entity: appends "has no UUID", "has no ID", the duplicated-UUID and the
// duplicated-ID failures as they apply, and records the UUID and the ID as owned by this entity.
void collectIdentityFailures(QList<HydraulicSimulationStatus>& list, QSet<QUuid>& uuids, QSet<QString>& ids,
                             const QString& nameSpace, EntityType entityType, const QString& label,
                             const QString& id, const QUuid& uuid);

}  // namespace velto::simulation::EpanetNetworkValidatorSupport
