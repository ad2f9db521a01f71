/*
 * Turns the outcome of single validation checks into status values and gathers the failing ones
 * into lists. A numeric check runs a value through a rule and takes the reason text from that same
 * rule; a reference check tests for null, then existence, then, where targets can be disabled, the
 * enabled set. The set builders supply the UUIDs for those lookups. Nothing is remembered here
 * between calls except what the caller passes in, notably the two sets of the identity check,
 * which grow from entity to entity.
 */
#include "epanet_network_validator_support.h"
#include "epanet_status_helpers.h"

#include <velto/model/value_rules.h>

namespace velto::simulation::EpanetNetworkValidatorSupport {

using Stage = HydraulicSimulationStatusEnums::Stage;
using velto::model::NetworkHydraulic;

// Every failure built in this file passes through here, which is what gives them all the stage
// BuildNetwork.
HydraulicSimulationStatus validationStatus(Operation operation, EntityType entityType, const QString& name,
                                           const QUuid& entityUuid, const QString& message,
                                           const QStringList& details) {
  HydraulicSimulationStatus status =
      makeEpanetStatus(Stage::BuildNetwork, operation, entityType, name, entityUuid, message);
  // The detail lines are set afterwards because the call above does not take them; an empty list
  // leaves the status without details.
  status.details = details;
  return status;
}

// The operation follows from the entity type alone: a bad number in a pattern is reported under
// AddPattern, one in a junction under SetEntityMetadata.
Operation numericValidationOperation(EntityType entityType) {
  switch (entityType) {
    case EntityType::Pattern:
      return Operation::AddPattern;
    case EntityType::Curve:
      return Operation::AddCurve;
    case EntityType::Control:
      return Operation::AddControl;
    case EntityType::Rule:
      return Operation::AddRule;
    case EntityType::HydraulicSolver:
      return Operation::ConfigureHydraulics;
    case EntityType::QualitySolver:
      return Operation::ConfigureQuality;
    case EntityType::Report:
      return Operation::ConfigureReport;
    // An entity type added later lands here silently, so it needs its own case if another
    // operation fits it.
    default:
      return Operation::SetEntityMetadata;
  }
}

// For name "P1", field path "length" and reason "must be finite", the message is "P1 contains an
// invalid numeric value" and the detail line "length: must be finite".
HydraulicSimulationStatus invalidNumeric(EntityType entityType, const QString& name, const QUuid& entityUuid,
                                         const QString& fieldPath, const QString& reason) {
  return validationStatus(numericValidationOperation(entityType), entityType, name, entityUuid,
                          QStringLiteral("%1 contains an invalid numeric value").arg(name),
                          {QStringLiteral("%1: %2").arg(fieldPath, reason)});
}

bool passesNumericRule(NumericRule rule, double value) {
  namespace rules = velto::model::value_rules;
  // There is no default case, so a compiler can warn when an enumerator is added without a check.
  switch (rule) {
    case NumericRule::Finite:
      return rules::finite(value);
    case NumericRule::FiniteNonNegative:
      return rules::nonNegative(value);
    case NumericRule::FinitePositive:
      return rules::positive(value);
    case NumericRule::LongitudeDeg:
      return rules::longitudeDeg(value);
    case NumericRule::LatitudeDeg:
      return rules::latitudeDeg(value);
  }
  // Reached only by a value outside the enumerators, which counts as failing.
  return false;
}

// Maps a row of the shared rule table to the smaller set of rules used here. Only three kinds can
// be mapped, so callers must not pass rows of the others.
NumericRule numericRuleOf(const velto::model::ValueRule& rule) {
  using Kind = velto::model::ValueRuleKind;
  switch (rule.kind) {
    case Kind::AtLeast:
      // FiniteNonNegative carries no bound of its own, so a row with, say, minimum 5 could not be
      // expressed by it; the minimum has to be exactly 0.
      Q_ASSERT(rule.minimum == 0.0);
      return NumericRule::FiniteNonNegative;
    case Kind::Positive:
      return NumericRule::FinitePositive;
    case Kind::Finite:
      return NumericRule::Finite;
    // These kinds are listed instead of using a default, so that a new kind can draw a compiler
    // warning.
    case Kind::Unchecked:
    case Kind::Between:
    case Kind::Percentage:
      break;
  }
  // Q_ASSERT stops a debug build here; where asserts are compiled out, the value is checked for
  // being finite and nothing more.
  Q_ASSERT(false);
  return NumericRule::Finite;
}

// Each text describes the test passesNumericRule makes for the same rule, so the two switches have
// to change together.
QString numericRuleReason(NumericRule rule) {
  switch (rule) {
    case NumericRule::Finite:
      return QStringLiteral("must be finite");
    case NumericRule::FiniteNonNegative:
      return QStringLiteral("must be finite and non-negative");
    case NumericRule::FinitePositive:
      return QStringLiteral("must be finite and positive");
    case NumericRule::LongitudeDeg:
      return QStringLiteral("must be finite and between -180 and 180 degrees");
    case NumericRule::LatitudeDeg:
      return QStringLiteral("must be finite and between -90 and 90 degrees");
  }
  return {};
}

HydraulicSimulationStatus validateNumeric(NumericRule rule, double value, EntityType entityType,
                                          const QString& name, const QUuid& entityUuid,
                                          const QString& fieldPath) {
  // The reason and message strings are built only after a value has failed, so passing values cost
  // no text formatting.
  if (passesNumericRule(rule, value)) {
    return makeEpanetSuccess();
  }
  return invalidNumeric(entityType, name, entityUuid, fieldPath, numericRuleReason(rule));
}

// This and the next four functions only fix the rule; the check and the failure text come from
// validateNumeric.
HydraulicSimulationStatus validateFinite(double value, EntityType entityType, const QString& name,
                                         const QUuid& entityUuid, const QString& fieldPath) {
  return validateNumeric(NumericRule::Finite, value, entityType, name, entityUuid, fieldPath);
}

HydraulicSimulationStatus validateLongitudeDeg(double value, EntityType entityType, const QString& name,
                                               const QUuid& entityUuid, const QString& fieldPath) {
  return validateNumeric(NumericRule::LongitudeDeg, value, entityType, name, entityUuid, fieldPath);
}

HydraulicSimulationStatus validateLatitudeDeg(double value, EntityType entityType, const QString& name,
                                              const QUuid& entityUuid, const QString& fieldPath) {
  return validateNumeric(NumericRule::LatitudeDeg, value, entityType, name, entityUuid, fieldPath);
}

HydraulicSimulationStatus validateFiniteNonNegative(double value, EntityType entityType, const QString& name,
                                                    const QUuid& entityUuid, const QString& fieldPath) {
  return validateNumeric(NumericRule::FiniteNonNegative, value, entityType, name, entityUuid, fieldPath);
}

HydraulicSimulationStatus validateFinitePositive(double value, EntityType entityType, const QString& name,
                                                 const QUuid& entityUuid, const QString& fieldPath) {
  return validateNumeric(NumericRule::FinitePositive, value, entityType, name, entityUuid, fieldPath);
}

// Without this option Qt would put braces around the UUID. The detail lines for missing, disabled
// and duplicate UUIDs all use this form.
QString uuidText(const QUuid& uuid) {
  return uuid.toString(QUuid::WithoutBraces);
}

namespace {

// The form needs %1 for the referring entity's name and %2 for the label: "%1 references a missing
// %2" with "J1" and "demand pattern" becomes "J1 references a missing demand pattern".
HydraulicSimulationStatus referenceFailure(const char* form, EntityType entityType, const QString& name,
                                           const QUuid& entityUuid, const QString& label,
                                           const QUuid& reference) {
  return validationStatus(Operation::ResolveEntity, entityType, name, entityUuid,
                          QString::fromLatin1(form).arg(name, label),
                          {QStringLiteral("Referenced UUID: %1").arg(uuidText(reference))});
}

// Steps shared by every reference check: the null reference, then existence.
bool checkPresence(const QSet<QUuid>& all, const QUuid& reference, EntityType entityType, const QString& name,
                   const QUuid& entityUuid, const QString& label, bool allowNull,
                   HydraulicSimulationStatus& out) {
  // Returning false means the check is finished and `out` holds its result, which is a success for
  // an allowed null. Returning true leaves `out` untouched and lets the caller go on. Null comes
  // first because a target set may itself contain a null UUID.
  if (reference.isNull()) {
    out = allowNull ? makeEpanetSuccess()
                    : validationStatus(Operation::ResolveEntity, entityType, name, entityUuid,
                                       QStringLiteral("%1 has no %2 UUID").arg(name, label));
    return false;
  }
  if (!all.contains(reference)) {
    out = referenceFailure("%1 references a missing %2", entityType, name, entityUuid, label, reference);
    return false;
  }
  return true;
}

}  // namespace

// Existence is tested before the enabled state so that the two cases get different messages: a
// UUID in `all` only is disabled, one in neither set is missing.
HydraulicSimulationStatus validateReference(const QSet<QUuid>& all, const QSet<QUuid>& enabled,
                                            const QUuid& reference, EntityType entityType,
                                            const QString& name, const QUuid& entityUuid,
                                            const QString& label, bool allowNull) {
  HydraulicSimulationStatus result;
  // The result has a meaning only when this call returns false; on true it is ignored and the next
  // test decides.
  if (!checkPresence(all, reference, entityType, name, entityUuid, label, allowNull, result)) {
    return result;
  }
  if (!enabled.contains(reference)) {
    return referenceFailure("%1 references a disabled %2", entityType, name, entityUuid, label, reference);
  }
  return makeEpanetSuccess();
}

// The same as validateReference without the enabled test, so presence alone is enough to pass.
HydraulicSimulationStatus validatePatternReference(const QSet<QUuid>& targets, const QUuid& reference,
                                                   EntityType entityType, const QString& name,
                                                   const QUuid& entityUuid, const QString& label,
                                                   bool allowNull) {
  HydraulicSimulationStatus result;
  if (!checkPresence(targets, reference, entityType, name, entityUuid, label, allowNull, result)) {
    return result;
  }
  return makeEpanetSuccess();
}

// Curves follow the pattern rules exactly; only the caller's label makes the message speak of a
// curve.
HydraulicSimulationStatus validateCurveReference(const QSet<QUuid>& targets, const QUuid& reference,
                                                 EntityType entityType, const QString& name,
                                                 const QUuid& entityUuid, const QString& label,
                                                 bool allowNull) {
  return validatePatternReference(targets, reference, entityType, name, entityUuid, label, allowNull);
}

namespace {

// The UUIDs of several record lists in one set, of every record or of the enabled ones only.
template <class... Records>
QSet<QUuid> uuidsOf(bool enabledOnly, const QList<Records>&... lists) {
  QSet<QUuid> uuids;
  // The sum of the list sizes is an upper bound, since disabled records and repeated UUIDs add
  // nothing. This fold has no value for an empty pack, so at least one list must be given.
  uuids.reserve((lists.size() + ...));
  // A generic lambda, because each list has its own record type.
  const auto add = [&](const auto& records) {
    for (const auto& record : records) {
      // Both operands are compiled for every list, so each record type needs metadata.enabled even
      // when the caller asks for all records.
      if (!enabledOnly || record.metadata.enabled) {
        uuids.insert(record.uuid);
      }
    }
  };
  (add(lists), ...);
  return uuids;
}

}  // namespace

QSet<QUuid> nodeUuids(const NetworkHydraulic& network) {
  return uuidsOf(false, network.nodes_junctions, network.nodes_reservoirs, network.nodes_tanks);
}

QSet<QUuid> linkUuids(const NetworkHydraulic& network) {
  return uuidsOf(false, network.links_pipes, network.links_pumps, network.links_valves);
}

// Reads the same three lists as nodeUuids, so the result is a subset of that set. With three
// uniquely identified junctions, one of them disabled, and no other nodes, this gives 2 UUIDs and
// nodeUuids gives 3.
QSet<QUuid> enabledNodeUuids(const NetworkHydraulic& network) {
  return uuidsOf(true, network.nodes_junctions, network.nodes_reservoirs, network.nodes_tanks);
}

QSet<QUuid> enabledLinkUuids(const NetworkHydraulic& network) {
  return uuidsOf(true, network.links_pipes, network.links_pumps, network.links_valves);
}

HydraulicSimulationStatus handBackFailures(const QList<HydraulicSimulationStatus>& found,
                                           QList<HydraulicSimulationStatus>* failures) {
  // The out-list is optional. When given it is overwritten even if nothing was found, so failures
  // from an earlier run do not linger.
  if (failures != nullptr) {
    *failures = found;
  }
  // Calling front() on an empty list is not allowed, hence the test. The first failure is the one
  // appended earliest, so the order of the checks decides which one is returned.
  return found.isEmpty() ? makeEpanetSuccess() : found.front();
}

// Lets callers pass the result of a check straight in, with no test of their own.
void appendValidationFailure(QList<HydraulicSimulationStatus>& list,
                             const HydraulicSimulationStatus& status) {
  if (!status.success) {
    list.append(status);
  }
}

// A success among the entries would be copied too, so `other` should hold failures only.
void appendValidationFailures(QList<HydraulicSimulationStatus>& list,
                              const QList<HydraulicSimulationStatus>& other) {
  list.append(other);
}

// The caller must pass the same sets for all entities that are to be compared. The first owner of
// a UUID or ID is recorded and each later one is reported: of three entities with ID "J1", the
// second and third fail.
void collectIdentityFailures(QList<HydraulicSimulationStatus>& list, QSet<QUuid>& uuids, QSet<QString>& ids,
                             const QString& nameSpace, EntityType entityType, const QString& label,
                             const QString& id, const QUuid& uuid) {
  const auto failure = [&](const QString& message, const QStringList& details = {}) {
    list.append(validationStatus(Operation::ResolveEntity, entityType, id, uuid, message, details));
  };
  if (uuid.isNull()) {
    failure(QStringLiteral("%1 has no UUID").arg(label));
  }
  if (id.isEmpty()) {
    failure(QStringLiteral("%1 has no ID").arg(label));
    // With neither a UUID nor an ID there is nothing left to compare.
    if (uuid.isNull()) {
      return;
    }
  }
  // A null UUID never enters the set, so two entities without one are each reported for the lack
  // of it and not as duplicates of each other.
  if (!uuid.isNull()) {
    if (uuids.contains(uuid)) {
      failure(QStringLiteral("%1 UUID is duplicated across the hydraulic model").arg(label),
              {QStringLiteral("Duplicate UUID: %1").arg(uuidText(uuid))});
    } else {
      uuids.insert(uuid);
    }
  }
  // IDs are handled independently of UUIDs, so an entity that repeats both gets two failures. The
  // comparison is exact: "P1" and "p1" are different IDs.
  if (!id.isEmpty()) {
    if (ids.contains(id)) {
      // With label "Pipe" and namespace "link" this reads "Pipe ID is duplicated in the EPANET
      // link namespace".
      failure(QStringLiteral("%1 ID is duplicated in the EPANET %2 namespace").arg(label, nameSpace),
              {QStringLiteral("Duplicate ID: %1").arg(id)});
    } else {
      ids.insert(id);
    }
  }
}

}  // namespace velto::simulation::EpanetNetworkValidatorSupport
