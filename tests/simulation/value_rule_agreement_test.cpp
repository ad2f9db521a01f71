// The store's value validation and the run's validator over every number of the model's field
// table: each number of a network that both accept is set in turn to boundary values, and the two
// verdicts must agree unless the value rule table explains the difference by the two rules of the
// field's row; every row that gives a reason must still show its difference.

#include "../model/support/valid_network.h"

#include "epanet_network_preparer.h"

#include <velto/model/model_fields.h>
#include <velto/model/model_value_validation.h>
#include <velto/model/value_rule_table.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <limits>
#include <optional>
#include <type_traits>

namespace velto::simulation::test {
namespace {

using namespace velto::model;

template <class T>
struct IsAgreementList : std::false_type {};
template <class T>
struct IsAgreementList<QList<T>> : std::true_type {};

// Walks every double and every present optional double of a record through the field table, in
// table order, into sub-records and every list entry.
template <class Visit>
struct NumberWalk {
  Visit& visit;

  template <class... F>
  void fields(F&... members) {
    (walk(members), ...);
  }

  template <class T>
  void walk(T& member) {
    if constexpr (std::is_same_v<T, double>) {
      visit(member);
    } else if constexpr (std::is_same_v<T, std::optional<double>>) {
      // Setting an absent value would change which values the record holds, not a value.
      if (member) {
        visit(*member);
      }
    } else if constexpr (IsAgreementList<T>::value) {
      for (auto& entry : member) {
        walk(entry);
      }
    } else if constexpr (requires { modelFields(*this, member); }) {
      modelFields(*this, member);
    }
  }
};

template <class Visit>
void walkNumbers(NetworkHydraulic& network, Visit visit) {
  NumberWalk<Visit> walk{visit};
  walk.walk(network);
}

// The values each number is set to.
enum Probe { kProbeZero, kProbeMinusOne, kProbeNaN, kProbeInfinity, kProbeHuge, kProbeHalf, kProbeKinds };

constexpr double kProbeValues[kProbeKinds] = {
    0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, 0.5};
const char* const kProbeNames[kProbeKinds] = {"0", "-1", "NaN", "inf", "1e300", "0.5"};

NetworkHydraulic withNumberSetTo(const NetworkHydraulic& base, int slot, double value) {
  NetworkHydraulic network = base;
  int index = 0;
  walkNumbers(network, [&](auto& number) {
    if (index++ == slot) {
      number = value;
    }
  });
  return network;
}

bool storeRefusesValues(const NetworkHydraulic& network) {
  return !validateHydraulicValues(network).issues.isEmpty();
}

// What a run refuses before the builder: the validator on the network as given and on the one
// derived for the run (material roughness filled in, demand points projected onto junctions).
QList<HydraulicSimulationStatus> runPreparationFailures(const NetworkHydraulic& network) {
  NetworkHydraulic derived;
  QList<HydraulicSimulationStatus> failures;
  const HydraulicSimulationStatus status = prepareEpanetNetwork(network, derived, &failures);
  if (!status.success && failures.isEmpty()) {
    failures.append(status);
  }
  return failures;
}

QString runFailureLines(const QList<HydraulicSimulationStatus>& failures) {
  QStringList lines;
  for (const HydraulicSimulationStatus& failure : failures) {
    lines.append(failure.message + QLatin1String(" | ") + failure.details.join(QLatin1String("; ")));
  }
  return lines.join(QLatin1Char('\n'));
}

// The network both rule sets accept, with every record enabled so that the run judges it.
NetworkHydraulic networkBothAccept() {
  NetworkHydraulic n = velto::test::validNetwork();
  for (HydraulicNodeJunction& junction : n.nodes_junctions) {
    junction.metadata.enabled = true;
  }
  for (HydraulicLinkPipe& pipe : n.links_pipes) {
    pipe.length_calculated_m = 10.0;
  }
  n.links_valves[0].diameter_mm = 100.0;
  n.nodes_tanks[0].diameter_m = 10.0;
  n.links_pumps[0].constant_power_kw = 10.0;
  n.multi_species.species[0].id = QStringLiteral("S");
  n.multi_species.constants[0].uuid = velto::test::fixedUuid(100);
  n.multi_species.terms[0].uuid = velto::test::fixedUuid(101);
  n.multi_species.reactions[0].uuid = velto::test::fixedUuid(102);
  n.map_backdrop.enabled = true;
  // Every optional value present, so that each is judged.
  for (HydraulicNodeReservoir& reservoir : n.nodes_reservoirs) {
    reservoir.coordinate_wgs84.altitude_m = 400.0;
  }
  for (HydraulicNodeJunction& junction : n.nodes_junctions) {
    junction.coordinate_wgs84.altitude_m = 400.0;
  }
  for (HydraulicNodeTank& tank : n.nodes_tanks) {
    tank.coordinate_wgs84.altitude_m = 400.0;
  }
  for (HydraulicDemandPoint& point : n.demand_points) {
    point.coordinate_wgs84.altitude_m = 400.0;
  }
  for (HydraulicLinkPipe& pipe : n.links_pipes) {
    for (HydraulicLinkVertex& vertex : pipe.vertices) {
      vertex.coordinate_wgs84.altitude_m = 400.0;
    }
  }
  n.map_labels[0].coordinate_wgs84.altitude_m = 400.0;
  n.map_backdrop.lower_left_wgs84.altitude_m = 400.0;
  n.map_backdrop.upper_right_wgs84.altitude_m = 400.0;
  n.controls_simple[0].id = QStringLiteral("C");
  n.controls_rules[0].id = QStringLiteral("RU");
  n.map_labels[0].id = QStringLiteral("L");
  return n;
}

// A slot's name: the store's path of its NaN issue, without UUIDs and list indices
// (valve.diameter_mm, network.options_hydraulic.accuracy), else the run's field path.
QString numberSlotName(const NetworkHydraulic& base, int slot) {
  const NetworkHydraulic network = withNumberSetTo(base, slot, kProbeValues[kProbeNaN]);
  static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]"));
  const ModelValidationReport report = validateHydraulicValues(network);
  if (!report.issues.isEmpty()) {
    return QString(report.issues.first().path).remove(brackets);
  }
  const QList<HydraulicSimulationStatus> failures = runPreparationFailures(network);
  if (!failures.isEmpty() && !failures.first().details.isEmpty()) {
    return QStringLiteral("run:") + failures.first().entity_id + QLatin1Char('.') +
           failures.first().details.first().section(QLatin1String(": "), 0, 0).remove(brackets);
  }
  return QStringLiteral("slot %1").arg(slot);
}

// What the value rule table says of one number: whether its row explains that only the store, or
// only the run, refuses the probe. The store alone may refuse what its rule refuses, or anything
// when it orders the record, while the run's rule takes it or is not applied to every record; the
// run alone may refuse what its rule refuses and the store's takes.
bool rowExplainsStoreRefusal(const FieldValueRules& row, double probe) {
  return row.reason != nullptr && (!row.store.passes(probe) || row.storeOrdersRecord) &&
         (row.runReads != RunReads::Always || row.run.passes(probe));
}

bool rowExplainsRunRefusal(const FieldValueRules& row, double probe) {
  return row.reason != nullptr && row.runReads != RunReads::Never && !row.run.passes(probe) &&
         row.store.passes(probe);
}

// Where the run applies its rule to every record or to none, the two rules alone say which
// probes differ.
bool rowPredictsDifference(const FieldValueRules& row, double probe) {
  if (row.reason == nullptr || row.runReads == RunReads::WhenUsed) {
    return false;
  }
  return row.store.passes(probe) != row.run.passes(probe);
}

QString observation(const FieldValueRules& row, int probe) {
  return QLatin1String(row.field) + QLatin1Char('=') + QLatin1String(kProbeNames[probe]);
}

TEST(ValueRuleAgreement, TheStoreAndTheRunJudgeEveryNumberAlikeOrAsTheValueRuleTableSays) {
  const NetworkHydraulic base = networkBothAccept();
  ASSERT_TRUE(validateHydraulicValues(base).issues.isEmpty())
      << validateHydraulicValues(base).summary().toStdString();
  ASSERT_TRUE(runPreparationFailures(base).isEmpty())
      << runFailureLines(runPreparationFailures(base)).toStdString();

  int numbers = 0;
  NetworkHydraulic counted = base;
  walkNumbers(counted, [&](auto&) { ++numbers; });
  ASSERT_GT(numbers, 100);

  QStringList unexplained;
  QSet<const FieldValueRules*> differing;
  QSet<QString> observed;
  for (int slot = 0; slot < numbers; ++slot) {
    const QString name = numberSlotName(base, slot);
    const FieldValueRules* row = valueRulesOf(name.toLatin1().constData());
    for (int probe = 0; probe < kProbeKinds; ++probe) {
      const NetworkHydraulic network = withNumberSetTo(base, slot, kProbeValues[probe]);
      const bool store = storeRefusesValues(network);
      const QList<HydraulicSimulationStatus> failures = runPreparationFailures(network);
      const bool run = !failures.isEmpty();
      if (store == run) {
        continue;
      }
      const double value = kProbeValues[probe];
      if (row != nullptr &&
          (store ? rowExplainsStoreRefusal(*row, value) : rowExplainsRunRefusal(*row, value))) {
        differing.insert(row);
        observed.insert(observation(*row, probe));
        continue;
      }
      unexplained.append(
          QStringLiteral("%1 = %2: refused only by the %3")
              .arg(name, QLatin1String(kProbeNames[probe]),
                   store ? QStringLiteral("store (") + validateHydraulicValues(network).summary() +
                               QLatin1Char(')')
                         : QStringLiteral("run (") + runFailureLines(failures) + QLatin1Char(')')));
    }
  }
  EXPECT_TRUE(unexplained.isEmpty()) << unexplained.join(QLatin1Char('\n')).toStdString();
  for (const FieldValueRules* row : valueRuleTable()) {
    if (row->reason == nullptr) {
      continue;
    }
    EXPECT_TRUE(differing.contains(row)) << row->field << " no longer differs: " << row->reason;
    for (int probe = 0; probe < kProbeKinds; ++probe) {
      if (rowPredictsDifference(*row, kProbeValues[probe])) {
        EXPECT_TRUE(observed.contains(observation(*row, probe)))
            << row->field << " = " << kProbeNames[probe] << ": the table says the two differ here";
      }
    }
  }
}

}  // namespace
}  // namespace velto::simulation::test
