// The shared building blocks: numeric primitives and their bounds, reference checks, failure
// list joining and the enabled filter.

#include "validator_test_network.h"

#include "epanet_network_validator_support.h"
#include "epanet_status_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include "test_numbers.h"

namespace velto::simulation::test {
namespace {

using namespace EpanetNetworkValidatorSupport;
using Stage = HydraulicSimulationStatusEnums::Stage;

using velto::test::kInf;
using velto::test::kNaN;
// The largest finite double has to pass the finite checks, which shows that they look for infinity
// itself and do not apply a limit of their own.
constexpr double kMax = std::numeric_limits<double>::max();

using Primitive = HydraulicSimulationStatus (*)(double, EntityType, const QString&, const QUuid&,
                                                const QString&);

TEST(EpanetNetworkValidatorSupport, NumericPrimitivesPassAndFailAtTheirBounds) {
  struct Row {
    const char* name;
    Primitive primitive;
    const char* reason;
    QList<double> passing;
    QList<double> failing;
  };
  // The bounds belong to the passing side for longitude and latitude. Negative zero equals zero in
  // floating point, so it passes as non-negative and fails as positive. The values of 1e-300 show
  // that no tolerance is applied around zero.
  const QList<Row> rows{
      {"finite", validateFinite, "must be finite", {0.0, -kMax, kMax, -1e300}, {kNaN, kInf, -kInf}},
      {"non-negative",
       validateFiniteNonNegative,
       "must be finite and non-negative",
       {0.0, -0.0, kMax},
       {-1e-300, kNaN, kInf, -kInf}},
      {"positive",
       validateFinitePositive,
       "must be finite and positive",
       {1e-300, kMax},
       {0.0, -0.0, -1.0, kNaN, kInf, -kInf}},
      {"longitude",
       validateLongitudeDeg,
       "must be finite and between -180 and 180 degrees",
       {-180.0, 180.0, 0.0},
       {-180.0000001, 180.5, kNaN, kInf, -kInf}},
      {"latitude",
       validateLatitudeDeg,
       "must be finite and between -90 and 90 degrees",
       {-90.0, 90.0},
       {90.0000001, -91.0, kNaN, kInf, -kInf}},
  };
  const QUuid uuid = uuidOf("J1");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const double value : row.passing) {
      const auto status =
          row.primitive(value, EntityType::Junction, QStringLiteral("J1"), uuid, QStringLiteral("x"));
      EXPECT_TRUE(status.success) << value;
      // A passing check also names the backend, so a success status is filled in the same way as a
      // failure.
      EXPECT_EQ(status.backend, QStringLiteral("EPANET"));
    }
    for (const double value : row.failing) {
      const auto status =
          row.primitive(value, EntityType::Junction, QStringLiteral("J1"), uuid, QStringLiteral("x"));
      // The statuses are compared as described text, which covers their fields in one assertion.
      // The operation is the one that belongs to a junction.
      EXPECT_EQ(describe(status), describe(numericFailure(EntityType::Junction, Operation::SetEntityMetadata,
                                                          QStringLiteral("J1"), uuid, QStringLiteral("x"),
                                                          QString::fromLatin1(row.reason))))
          << value;
    }
  }
}

TEST(EpanetNetworkValidatorSupport, NumericFailuresTakeTheOperationOfTheirEntityType) {
  // The first seven types have an operation of their own. The last four, including None, stand for
  // the fallback: a type without its own operation reports SetEntityMetadata.
  const std::pair<EntityType, Operation> rows[] = {
      {EntityType::Pattern, Operation::AddPattern},
      {EntityType::Curve, Operation::AddCurve},
      {EntityType::Control, Operation::AddControl},
      {EntityType::Rule, Operation::AddRule},
      {EntityType::HydraulicSolver, Operation::ConfigureHydraulics},
      {EntityType::QualitySolver, Operation::ConfigureQuality},
      {EntityType::Report, Operation::ConfigureReport},
      {EntityType::Junction, Operation::SetEntityMetadata},
      {EntityType::Network, Operation::SetEntityMetadata},
      {EntityType::DemandPoint, Operation::SetEntityMetadata},
      {EntityType::None, Operation::SetEntityMetadata},
  };
  for (const auto& [type, operation] : rows) {
    EXPECT_EQ(
        invalidNumeric(type, QStringLiteral("e"), {}, QStringLiteral("p"), QStringLiteral("r")).operation,
        operation)
        << hydraulicSimulationEnumName(type).toStdString();
  }
}

TEST(EpanetNetworkValidatorSupport, ReferenceChecksNameTheReferringEntity) {
  // B is known but not enabled. This is what separates a "disabled" target from a "missing" one,
  // so the two sets have to be passed in this order.
  const QSet<QUuid> all{uuidOf("A"), uuidOf("B")};
  const QSet<QUuid> enabled{uuidOf("A")};
  const QUuid self = uuidOf("P1");
  const auto check = [&](const QSet<QUuid>& allSet, const QSet<QUuid>& enabledSet, const QUuid& target,
                         bool allowNull) {
    return validateReference(allSet, enabledSet, target, EntityType::Pipe, QStringLiteral("P1"), self,
                             QStringLiteral("end node"), allowNull);
  };
  // A null target stands for the failure of an absent reference. There is no UUID to show then, so
  // the details stay empty.
  const auto failure = [&](const char* message, const char* target) {
    QStringList details;
    if (target != nullptr) {
      details.append(QStringLiteral("Referenced UUID: %1").arg(uuidTextOf(target)));
    }
    return describe(ExpectedFailure{Stage::BuildNetwork, Operation::ResolveEntity, EntityType::Pipe,
                                    QStringLiteral("P1"), self, QString::fromLatin1(message), details});
  };
  EXPECT_TRUE(check(all, enabled, uuidOf("A"), false).success);
  // A null UUID passes where the caller allows it, before either set is searched.
  EXPECT_TRUE(check(all, enabled, QUuid(), true).success);
  EXPECT_EQ(describe(check(all, enabled, QUuid(), false)), failure("P1 has no end node UUID", nullptr));
  EXPECT_EQ(describe(check(all, enabled, uuidOf("C"), false)),
            failure("P1 references a missing end node", "C"));
  EXPECT_EQ(describe(check(all, enabled, uuidOf("B"), false)),
            failure("P1 references a disabled end node", "B"));
  EXPECT_EQ(describe(check(all, {}, uuidOf("A"), false)), failure("P1 references a disabled end node", "A"));
  // With both sets empty the target is reported as missing, not disabled: the full set is asked
  // before the enabled one.
  EXPECT_EQ(describe(check({}, {}, uuidOf("A"), false)), failure("P1 references a missing end node", "A"));

  // Library targets have no enabled flag: known is enough.
  const auto pattern = [&](const QUuid& target, bool allowNull) {
    return validatePatternReference(all, target, EntityType::Pipe, QStringLiteral("P1"), self,
                                    QStringLiteral("end node"), allowNull);
  };
  EXPECT_TRUE(pattern(uuidOf("B"), false).success);
  EXPECT_TRUE(pattern(QUuid(), true).success);
  // Allowing null excuses an absent reference only. A UUID that is set still has to be known.
  EXPECT_EQ(describe(pattern(uuidOf("C"), true)), failure("P1 references a missing end node", "C"));
  EXPECT_EQ(describe(validateCurveReference(all, QUuid(), EntityType::Pipe, QStringLiteral("P1"), self,
                                            QStringLiteral("end node"), false)),
            failure("P1 has no end node UUID", nullptr));
}

TEST(EpanetNetworkValidatorSupport, ListsJoinAndFilter) {
  QList<HydraulicSimulationStatus> list;
  // The single-status helper drops successes, so callers can pass on the result of a check without
  // testing it first.
  appendValidationFailure(list, makeEpanetSuccess());
  EXPECT_TRUE(list.isEmpty());
  const auto failure =
      invalidNumeric(EntityType::Tank, QStringLiteral("T"), {}, QStringLiteral("p"), QStringLiteral("r"));
  appendValidationFailure(list, failure);
  // The list helper does not filter, so the success lands at index 1 between the two failures.
  // Callers must hand it lists that hold failures only.
  appendValidationFailures(list, {makeEpanetSuccess(), failure});  // copied without looking
  ASSERT_EQ(list.size(), 3);
  EXPECT_TRUE(list.at(1).success);

  auto network = validNetwork();
  EXPECT_EQ(enabledEntities(network.nodes_junctions).size(), network.nodes_junctions.size());
  network.nodes_junctions[1].metadata.enabled = false;
  network.links_valves[0].metadata.enabled = false;
  // Filtering keeps the order: with J2 gone, J3 moves up to index 1.
  const auto enabledJunctions = enabledEntities(network.nodes_junctions);
  ASSERT_EQ(enabledJunctions.size(), 5);
  EXPECT_EQ(enabledJunctions.at(1).id, QStringLiteral("J3"));
  for (auto& valve : network.links_valves) {
    valve.metadata.enabled = false;
  }
  EXPECT_TRUE(enabledEntities(network.links_valves).isEmpty());

  // The eight are six junctions, one reservoir and one tank. The plain set still holds the
  // disabled J2; only the enabled set leaves it out.
  EXPECT_EQ(nodeUuids(network).size(), 8);
  EXPECT_TRUE(nodeUuids(network).contains(uuidOf("J2")));
  EXPECT_FALSE(enabledNodeUuids(network).contains(uuidOf("J2")));
  EXPECT_TRUE(linkUuids(network).contains(uuidOf("V1")));
  EXPECT_FALSE(enabledLinkUuids(network).contains(uuidOf("V1")));
  // The link sets join pipes, pumps and valves, so switching off all valves must not affect the
  // pump.
  EXPECT_TRUE(enabledLinkUuids(network).contains(uuidOf("PU1")));
}

}  // namespace
}  // namespace velto::simulation::test
