// The compact step lists: every field of every record comes back as it went in (bit for bit), the
// identity is shared between steps, references stay valid while the list grows, and the two
// accessors read the same values as the records, on made-up steps and on real runs.
#include <velto/simulation/epanet_runner.h>
#include <velto/simulation/hydraulic_simulation_result_timeline.h>
#include <velto/simulation/water_quality_simulation_result_timeline.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "qt_printers.h"
#include "test_paths.h"

namespace velto::simulation {
namespace {

using velto::model::HydraulicLinkValveType;

// Every field of a record, doubles written so that -0, NaN and the last bit show.
QString n(double v) {
  // Seventeen significant digits tell any two finite doubles apart. The sign bit is written again
  // as a trailing mark, so -1.5 reads "-1.5-" and -0.0 differs from 0.0 however the number itself
  // is printed.
  return QString::number(v, 'g', 17) + (std::signbit(v) ? QStringLiteral("-") : QString());
}
QString n(const std::optional<double>& v) {
  // An engaged zero prints as a number and an empty optional as "none". The pipe roughness checks
  // rely on this difference.
  return v ? n(*v) : QStringLiteral("none");
}
QString n(bool v) {
  return v ? QStringLiteral("T") : QStringLiteral("F");
}
QString n(qint64 v) {
  return QString::number(v);
}
template <typename Enum>
QString e(Enum v) {
  return QString::number(static_cast<int>(v));
}
// Text and UUID are joined so that a change in either one shows up in the comparison.
QString id(const QString& text, const QUuid& uuid) {
  return text + QLatin1Char('/') + uuid.toString();
}

// Each entity becomes one string with its values in a fixed order, so a mismatch points at the
// entity concerned. The fields are listed by hand: one that is missing here could be lost by a
// step list without any dump comparison noticing.
QStringList dump(const HydraulicSimulationResult& r) {
  QStringList out{n(r.time_s), n(r.status.success), r.status.message, e(r.status.stage)};
  for (const auto& j : r.junctions) {
    out << (QStringList{id(j.id, j.uuid), n(j.requested_demand_m3_per_h), n(j.delivered_demand_m3_per_h),
                        n(j.demand_deficit_m3_per_h), n(j.total_demand_m3_per_h), n(j.emitter_flow_m3_per_h),
                        n(j.leakage_flow_m3_per_h), n(j.head_m), n(j.pressure_m), n(j.in_control)}
                .join(' '));
  }
  for (const auto& x : r.reservoirs) {
    out << (QStringList{id(x.id, x.uuid), n(x.net_demand_m3_per_h), n(x.head_m), n(x.pressure_m),
                        n(x.in_control)}
                .join(' '));
  }
  for (const auto& t : r.tanks) {
    out << (QStringList{id(t.id, t.uuid), n(t.net_demand_m3_per_h), n(t.head_m), n(t.pressure_m),
                        n(t.water_level_m), n(t.volume_m3), n(t.mixing_zone_volume_m3), n(t.in_control)}
                .join(' '));
  }
  for (const auto& p : r.pipes) {
    out << (QStringList{id(p.id, p.uuid), n(p.flow_m3_per_h), n(p.leakage_flow_m3_per_h),
                        n(p.velocity_m_per_s), n(p.head_loss_m), n(p.unit_head_loss_m_per_km),
                        n(p.friction_factor), n(p.open), n(p.roughness_hazen_williams),
                        n(p.roughness_darcy_weisbach_mm), n(p.roughness_chezy_manning), n(p.in_control)}
                .join(' '));
  }
  for (const auto& p : r.pumps) {
    out << (QStringList{id(p.id, p.uuid), n(p.flow_m3_per_h), n(p.velocity_m_per_s), n(p.head_gain_m),
                        n(p.open), e(p.operating_state), n(p.speed), n(p.efficiency_percent), n(p.power_kw),
                        n(p.in_control)}
                .join(' '));
  }
  for (const auto& v : r.valves) {
    out << (QStringList{id(v.id, v.uuid), e(v.valve_type), n(v.flow_m3_per_h), n(v.velocity_m_per_s),
                        n(v.head_loss_m), n(v.open), n(v.active), n(v.setting_pressure_head_m),
                        n(v.setting_flow_m3_per_h), n(v.setting_loss_coefficient),
                        n(v.setting_position_percent), n(v.in_control)}
                .join(' '));
  }
  for (const auto& u : r.pump_energy_usage) {
    out << id(u.id, u.uuid) + u.currency_iso4217 + n(u.cost_per_day) + n(u.peak_power_kw);
  }
  // The values that belong to the step as a whole go in one closing line, together with the
  // identity of the tank and the control of the next event.
  out << (QStringList{n(r.flow_balance_total_inflow_m3_per_h), n(r.flow_balance_ratio), r.currency_iso4217,
                      n(r.energy_total_cost), n(r.iteration_count), n(r.relative_error),
                      n(r.maximum_head_error_m), e(r.next_event_type), n(r.next_event_duration_s),
                      id(r.next_event_tank_id, r.next_event_tank_uuid),
                      id(r.next_event_control_id, r.next_event_control_uuid)}
              .join(' '));
  return out;
}

QStringList dump(const WaterQualitySimulationResult& r) {
  QStringList out{n(r.time_s), n(r.status.success), n(r.mass_balance_ratio)};
  // The three node lists have one record type, so a single loop over their addresses covers them
  // without copying. The links further down have no source mass flow to write.
  for (const auto* nodes : {&r.junctions, &r.reservoirs, &r.tanks}) {
    for (const auto& x : *nodes) {
      out << (QStringList{id(x.id, x.uuid), n(x.chemical_concentration_mg_per_l), n(x.water_age_h),
                          n(x.source_trace_percent), n(x.source_mass_flow_mg_per_min)}
                  .join(' '));
    }
  }
  for (const auto* links : {&r.pipes, &r.pumps, &r.valves}) {
    for (const auto& x : *links) {
      out << (QStringList{id(x.id, x.uuid), n(x.chemical_concentration_mg_per_l), n(x.water_age_h),
                          n(x.source_trace_percent)}
                  .join(' '));
    }
  }
  return out;
}

template <typename Entity>
Entity named(const char* text) {
  // The UUID depends on the text alone, so the same name gives the same UUID in every step. That
  // is what lets entities be matched across steps. Callers that reuse a name must replace the
  // UUID.
  Entity e;
  e.id = QString::fromLatin1(text);
  e.uuid = QUuid::createUuidV5(QUuid(), e.id);
  return e;
}

// A step whose every field is set to a value of its own, with the awkward ones among them: -0,
// NaN, the smallest subnormal, each roughness kind, every pump state and every valve type.
HydraulicSimulationResult busyStep(qint64 t) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  // Starting from the time makes steps differ from each other while busyStep(t) stays repeatable.
  // Tests depend on that when they call it again to get the expected record.
  double next = static_cast<double>(t) + 0.125;
  // Each call moves on by a third and returns the new value, so for t = 0 the first is 0.125 +
  // 1/3. A third has no exact binary form, so the low bits of the results carry information as
  // well.
  auto v = [&next] { return next += 1.0 / 3.0; };
  HydraulicSimulationResult r;
  r.time_s = t;
  r.status.message = QStringLiteral("read");
  for (const char* name : {"J1", "J2"}) {
    auto j = named<HydraulicSimulationResultNodeJunction>(name);
    j.requested_demand_m3_per_h = v();
    j.delivered_demand_m3_per_h = -0.0;
    j.demand_deficit_m3_per_h = kTiny;
    // NaN is unequal to itself, so records made here have to be compared through dump() and not
    // with ==.
    j.total_demand_m3_per_h = kNaN;
    j.emitter_flow_m3_per_h = v();
    j.leakage_flow_m3_per_h = v();
    j.head_m = v();
    j.pressure_m = -v();
    // The list is still empty when J1 is built and no longer when J2 is, so the flag is set on J1
    // alone.
    j.in_control = r.junctions.isEmpty();
    r.junctions << j;
  }
  auto res = named<HydraulicSimulationResultNodeReservoir>("R1");
  res.net_demand_m3_per_h = -v();
  res.head_m = v();
  res.pressure_m = v();
  res.in_control = true;
  r.reservoirs << res;
  auto tank = named<HydraulicSimulationResultNodeTank>("T1");
  tank.net_demand_m3_per_h = v();
  tank.head_m = v();
  tank.pressure_m = v();
  tank.water_level_m = v();
  tank.volume_m3 = v();
  tank.mixing_zone_volume_m3 = v();
  r.tanks << tank;
  for (int k = 0; k < 4; ++k) {
    auto p = named<HydraulicSimulationResultLinkPipe>(k == 0 ? "P0" : k == 1 ? "P1" : k == 2 ? "P2" : "P3");
    p.flow_m3_per_h = v();
    p.leakage_flow_m3_per_h = v();
    p.velocity_m_per_s = v();
    p.head_loss_m = v();
    p.unit_head_loss_m_per_km = v();
    p.friction_factor = v();
    // P0 and P2 are open, P1 and P3 closed, and P3 alone is in a control, so the two flags do not
    // follow each other.
    p.open = k % 2 == 0;
    p.in_control = k == 3;
    // P0, P1 and P2 take one roughness kind each. P3 takes none, which covers the case where all
    // three optionals are empty.
    if (k == 0) {
      p.roughness_hazen_williams = v();
    } else if (k == 1) {
      p.roughness_darcy_weisbach_mm = 0.0;  // engaged at zero: not the same as none
    } else if (k == 2) {
      p.roughness_chezy_manning = v();
    }
    r.pipes << p;
  }
  for (auto state : {HydraulicPumpOperatingState::CannotDeliverHead, HydraulicPumpOperatingState::Closed,
                     HydraulicPumpOperatingState::Open, HydraulicPumpOperatingState::CannotDeliverFlow}) {
    auto p =
        named<HydraulicSimulationResultLinkPump>(state == HydraulicPumpOperatingState::Open ? "U1" : "U0");
    // Three of the four pumps are called "U0", so the state is mixed into the UUID to keep them
    // distinct. Identity has to follow the UUID, because the id is not unique here.
    p.uuid = QUuid::createUuidV5(p.uuid, QString::number(static_cast<int>(state)));
    p.flow_m3_per_h = v();
    p.velocity_m_per_s = v();
    p.head_gain_m = v();
    p.open = state == HydraulicPumpOperatingState::Open;
    p.operating_state = state;
    p.speed = v();
    p.efficiency_percent = v();
    p.power_kw = v();
    p.in_control = state == HydraulicPumpOperatingState::Closed;
    r.pumps << p;
  }
  // The loop counts through the enum's numbers from 0 up to PCV. A valve type numbered after PCV
  // would not be covered.
  for (int type = 0; type <= static_cast<int>(HydraulicLinkValveType::PCV); ++type) {
    auto x = named<HydraulicSimulationResultLinkValve>("V");
    // All the valves share the id "V", so the type number supplies the UUID that tells them apart.
    x.uuid = QUuid::createUuidV5(QUuid(), QString::number(type));
    x.valve_type = static_cast<HydraulicLinkValveType>(type);
    x.flow_m3_per_h = v();
    x.velocity_m_per_s = v();
    x.head_loss_m = v();
    // The two conditions give every combination of the flags: type 0 is active only, 1 open only,
    // 2 neither and 3 both.
    x.open = type % 2 == 1;
    x.active = type % 3 == 0;
    x.in_control = type == 6;
    x.setting_pressure_head_m = v();
    x.setting_flow_m3_per_h = v();
    x.setting_loss_coefficient = v();
    x.setting_position_percent = v();
    r.valves << x;
  }
  auto usage = named<HydraulicSimulationResultLinkPumpEnergyUsage>("U1");
  usage.currency_iso4217 = QStringLiteral("EUR");
  usage.cost_per_day = v();
  r.pump_energy_usage << usage;
  r.flow_balance_ratio = v();
  r.currency_iso4217 = QStringLiteral("EUR");
  r.iteration_count = 7;
  r.next_event_type = HydraulicTimestepEventType::TankEvent;
  r.next_event_tank_id = QStringLiteral("T1");
  // This is the UUID of the tank in the list above, so the next event refers to an entity that the
  // step really contains.
  r.next_event_tank_uuid = tank.uuid;
  return r;
}

// The same entities at rest: every value zero, every switch off.
HydraulicSimulationResult quietStep(qint64 t) {
  // The busy step is built just to borrow its identities, so both kinds of step have the same
  // entities in the same order.
  HydraulicSimulationResult r = busyStep(t);
  HydraulicSimulationResult quiet;
  quiet.time_s = t;
  for (const auto& x : r.junctions) {
    // The braces fill the first two members, which must be the id and the UUID, and leave the rest
    // at their defaults.
    quiet.junctions.append({x.id, x.uuid});
  }
  for (const auto& x : r.reservoirs) {
    quiet.reservoirs.append({x.id, x.uuid});
  }
  for (const auto& x : r.tanks) {
    quiet.tanks.append({x.id, x.uuid});
  }
  for (const auto& x : r.pipes) {
    HydraulicSimulationResultLinkPipe p;
    p.id = x.id;
    p.uuid = x.uuid;
    // The pipe is built field by field so that `open` can be switched off explicitly and does not
    // depend on the default.
    p.open = false;
    quiet.pipes << p;
  }
  for (const auto& x : r.pumps) {
    quiet.pumps.append({x.id, x.uuid});
  }
  for (const auto& x : r.valves) {
    // The valve type is not carried over, so a valve may have one type in a busy step and the
    // default type in a quiet one. The list has to bring back both.
    quiet.valves.append({x.id, x.uuid});
  }
  return quiet;
}

TEST(ResultStepList, KeepsEveryFieldOfEveryKindBitForBit) {
  // The quiet step stands between two busy ones, so values go from set to zero and back again. A
  // list that carried a value over from the step before would fail on the second or the third
  // record.
  const QList<HydraulicSimulationResult> records{busyStep(0), quietStep(300), busyStep(600)};
  HydraulicSimulationResultSteps steps;
  for (const auto& r : records) {
    steps.append(r);
  }
  ASSERT_EQ(steps.size(), records.size());
  for (qsizetype i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dump(steps.at(i)), dump(records[i]));
    EXPECT_EQ(dump(steps.record(i)), dump(records[i]));
    // A summary leaves out the entity lists but keeps the values of the step as a whole, such as
    // the next event's tank.
    EXPECT_TRUE(steps.summary(i).junctions.isEmpty());
    EXPECT_EQ(steps.summary(i).next_event_tank_id, records[i].next_event_tank_id);
  }
  // Read through the list's own iteration and its copies alike.
  QList<QStringList> iterated;
  for (const auto& r : steps) {
    iterated << dump(r);
  }
  EXPECT_EQ(iterated.size(), 3);
  EXPECT_EQ(iterated.last(), dump(records.last()));
  // The copy is made after the steps have been read, and its last record must still equal the
  // original.
  const HydraulicSimulationResultSteps copy = steps;
  EXPECT_EQ(dump(copy.last()), dump(records.last()));
}

TEST(ResultStepList, KeepsQualityStepsAndTheSourceMassOfSourceNodesOnly) {
  WaterQualitySimulationResult step;
  step.time_s = 3600;
  step.mass_balance_ratio = 0.97;
  const struct {
    const char* name;
    double age;
  } junctions[] = {{"J1", 1.5}, {"J2", -0.0}, {"J3", 2.75}};
  for (const auto& j : junctions) {
    auto node = named<WaterQualitySimulationResultNode>(j.name);
    node.water_age_h = j.age;
    step.junctions << node;
  }
  // Just J3 gets a source mass flow. J1, J2 and the tank keep the default, and the dump checks
  // that they come back that way.
  step.junctions[2].source_mass_flow_mg_per_min = 12.5;
  step.tanks << named<WaterQualitySimulationResultNode>("T1");
  step.tanks[0].water_age_h = 40.25;
  step.pipes << named<WaterQualitySimulationResultLink>("P1");
  // The NaN is checked through the dump below, because == would fail even on a correct result.
  step.pipes[0].water_age_h = std::numeric_limits<double>::quiet_NaN();
  WaterQualitySimulationResultSteps steps{step, step};
  EXPECT_EQ(dump(steps.at(1)), dump(step));
  // Here -0.0 equals 0.0, so this line checks the values and their order. The sign of J2's age is
  // covered by the dump comparison above.
  EXPECT_EQ(steps.valuesAtStep(0, ResultEntityKind::Junction, &WaterQualitySimulationResultNode::water_age_h),
            (QList<double>{1.5, -0.0, 2.75}));
  // No junction sets this field, yet the answer is one zero per junction and not an empty list.
  EXPECT_EQ(steps.valuesAtStep(0, ResultEntityKind::Junction,
                               &WaterQualitySimulationResultNode::chemical_concentration_mg_per_l),
            (QList<double>{0.0, 0.0, 0.0}));
  // The tank's list is a kind of its own although its records are the junctions' type.
  EXPECT_EQ(steps.valuesOverSteps(ResultEntityKind::Tank, step.tanks[0].uuid,
                                  &WaterQualitySimulationResultNode::water_age_h),
            (QList<double>{40.25, 40.25}));
}

TEST(ResultStepList, SharesTheIdentityOfUnchangedEntitiesAndFollowsChangedOnes) {
  HydraulicSimulationResult first = busyStep(0);
  HydraulicSimulationResult second = busyStep(60);
  HydraulicSimulationResult third = busyStep(120);
  // Without J1 the remaining junction moves to position 0, so the third step cannot be read with
  // the positions of the first two.
  third.junctions.removeFirst();
  // The UUID stays and the id changes, so the third step has to show the new name while the
  // earlier steps keep the old one.
  third.pipes[1].id = QStringLiteral("P1-renamed");
  HydraulicSimulationResultSteps steps{first, second, third};
  // One string for every step: copied, never made again.
  EXPECT_EQ(steps.at(0).junctions[1].id.constData(), steps.at(1).junctions[1].id.constData());
  // Comparing the data pointers proves that the two steps use one string. Comparing the text would
  // pass for separate copies too.
  EXPECT_EQ(steps.at(0).pipes[2].id.constData(), steps.at(1).pipes[2].id.constData());
  EXPECT_EQ(dump(steps.at(2)), dump(third));
  const QUuid gone = first.junctions[0].uuid;
  const QList<double> heads =
      steps.valuesOverSteps(ResultEntityKind::Junction, gone, &HydraulicSimulationResultNodeJunction::head_m);
  // The series has one entry per step even where the entity is absent. The third step has no J1
  // and gives NaN, so positions still line up with steps.
  ASSERT_EQ(heads.size(), 3);
  EXPECT_EQ(heads[0], first.junctions[0].head_m);
  EXPECT_EQ(heads[1], second.junctions[0].head_m);
  EXPECT_TRUE(std::isnan(heads[2]));
}

TEST(ResultStepList, ReferencesStayValidWhileTheListGrowsAndCopiesChangeApart) {
  HydraulicSimulationResultSteps steps{busyStep(0)};
  // A const reference extends the life of a record that is returned by value, so `kept` can be
  // read after the appends either way.
  const HydraulicSimulationResult& kept = steps.at(0);
  const QStringList before = dump(kept);
  for (int i = 1; i <= 200; ++i) {
    steps.append(quietStep(i));
  }
  EXPECT_EQ(dump(kept), before);
  // From 201 steps the copy replaces its first and then removes it, which leaves 200 beginning at
  // time 1. The original must still show the busy step at index 0.
  HydraulicSimulationResultSteps copy = steps;
  copy.replace(0, quietStep(0));
  copy.removeFirst();
  EXPECT_EQ(dump(steps.at(0)), before);
  EXPECT_EQ(copy.size(), 200);
  EXPECT_EQ(copy.first().time_s, 1);
}

TEST(ResultStepList, KeepsAFewRecordsAndARecordHeldByAReaderOutlivesItsEviction) {
  // Three times the cache's capacity guarantees that reading through all the steps pushes the
  // early records out.
  constexpr int kSteps = 3 * HydraulicSimulationResultSteps::kCachedRecords;
  HydraulicSimulationResultSteps steps;
  for (int i = 0; i < kSteps; ++i) {
    steps.append(busyStep(60 * i));
  }
  const HydraulicSimulationResultSteps copy = steps;
  // The handle is taken before the read-through below, so step 0 has an owner outside the cache
  // when its place there is given up.
  const HydraulicSimulationResultSteps::Handle held = steps.handle(0);
  const HydraulicSimulationResult value = copy.value(0);
  // Weak pointers show which records are still alive without keeping them alive, so the count
  // below is not affected by the counting.
  std::vector<std::weak_ptr<const HydraulicSimulationResult>> made;
  for (int i = 0; i < kSteps; ++i) {
    // Reading alternately from the two lists tells a shared cache from separate ones. With one
    // cache each, every list would keep its own last records, and about twice as many would be
    // alive.
    made.push_back(i % 2 == 0 ? steps.handle(i) : copy.handle(i));
  }
  // The copies share one cache: the steps read last are the ones it holds, and nothing else lives
  // but step 0, which a reader holds.
  const auto alive = std::count_if(made.begin(), made.end(), [](const auto& m) { return !m.expired(); });
  EXPECT_EQ(alive, HydraulicSimulationResultSteps::kCachedRecords + 1);
  // Step 0 is the one extra record in the count, alive through `held` although the cache has
  // dropped it.
  EXPECT_FALSE(made.front().expired());
  // The last step is still cached, so both lists must hand out the very same object.
  EXPECT_EQ(copy.handle(kSteps - 1).get(), steps.handle(kSteps - 1).get());
  // Step 0 was let go by the cache and is made anew; what the reader holds is unchanged.
  EXPECT_NE(steps.handle(0).get(), held.get());
  EXPECT_EQ(dump(*held), dump(busyStep(0)));
  EXPECT_EQ(dump(value), dump(busyStep(0)));
  // A value is the reader's own: changing it leaves the list's records alone.
  HydraulicSimulationResult changed = steps.value(1);
  // The value must be a copy of its own. If it shared data with the cached record, this write
  // would show up in the comparison below.
  changed.junctions[0].head_m = -1.0;
  EXPECT_EQ(dump(steps.at(1)), dump(busyStep(60)));
}

TEST(ResultStepList, AccessorsAnswerNothingForAFieldTheKindDoesNotHaveAndZeroForAQuietColumn) {
  const HydraulicSimulationResultSteps steps{busyStep(0), quietStep(60)};
  // A junction field asked of the tanks.
  EXPECT_TRUE(steps.valuesAtStep(0, ResultEntityKind::Tank, &HydraulicSimulationResultNodeJunction::head_m)
                  .isEmpty());
  // The UUID does belong to a pipe, but the field is not a pipe's. The answer is then an empty
  // list, not one NaN per step as for an absent entity.
  EXPECT_TRUE(steps
                  .valuesOverSteps(ResultEntityKind::Pipe, busyStep(0).pipes[0].uuid,
                                   &HydraulicSimulationResultNodeJunction::head_m)
                  .isEmpty());
  // Step 1 is the quiet one. A field that the kind does have gives one zero per junction, so an
  // empty list keeps its meaning of "no such field".
  EXPECT_EQ(steps.valuesAtStep(1, ResultEntityKind::Junction, &HydraulicSimulationResultNodeJunction::head_m),
            (QList<double>{0.0, 0.0}));
  // One pipe's series crosses from a step with a stored flow to one where it is zero, and both
  // entries must be there.
  EXPECT_EQ(steps.valuesOverSteps(ResultEntityKind::Pipe, busyStep(0).pipes[1].uuid,
                                  &HydraulicSimulationResultLinkPipe::flow_m3_per_h),
            (QList<double>{busyStep(0).pipes[1].flow_m3_per_h, 0.0}));
}

TEST(ResultStepList, RecomputesDerivedPipeLossesOnlyWhereTheyComeBackBitForBit) {
  // Pipe constants (length m, diameter mm): P0 and P2 derive their losses, P1 has none to derive
  // (no length), P3's stored values are not what its constants give.
  const std::vector<double> constants{120.0, 150.0, 0.0, 200.0, 87.5, 300.0, 50.0, 100.0};
  HydraulicSimulationResult step = busyStep(0);
  // The two fields are cleared before deriving so that nothing of busyStep's made-up values can
  // remain. Pipe i finds its length at 2 * i and its diameter at 2 * i + 1.
  for (int i : {0, 2}) {
    step.pipes[i].unit_head_loss_m_per_km = 0.0;
    step.pipes[i].friction_factor = 0.0;
    deriveHydraulicPipeLosses(constants[2 * i], constants[2 * i + 1], step.pipes[i]);
  }
  // In this second step P3 is derived as well and P1's losses are zero, so all four pipes agree
  // with the constants.
  HydraulicSimulationResult derivable = step;
  derivable.pipes[3].unit_head_loss_m_per_km = 0.0;
  derivable.pipes[3].friction_factor = 0.0;
  deriveHydraulicPipeLosses(constants[6], constants[7], derivable.pipes[3]);
  derivable.pipes[1].unit_head_loss_m_per_km = 0.0;
  derivable.pipes[1].friction_factor = 0.0;
  HydraulicSimulationResultSteps steps;
  // The constants are set before the first append, so they are known when the steps come in.
  steps.setConstants(ResultEntityKind::Pipe, constants);
  // The three steps differ in what can be derived: some of the pipes, then all of them, then a
  // busy step with made-up losses throughout. Each has to come back unchanged whichever way it is
  // kept.
  steps << step << derivable << busyStep(60);
  for (qsizetype i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(dump(steps.at(i)), dump(i == 0 ? step : i == 1 ? derivable : busyStep(60))) << i;
  }
  EXPECT_EQ(
      steps.valuesAtStep(1, ResultEntityKind::Pipe, &HydraulicSimulationResultLinkPipe::friction_factor),
      (QList<double>{derivable.pipes[0].friction_factor, 0.0, derivable.pipes[2].friction_factor,
                     derivable.pipes[3].friction_factor}));
  // P3 has made-up losses in steps 0 and 2 and derived ones in step 1, so a single series has to
  // combine both ways of getting the value.
  EXPECT_EQ(steps.valuesOverSteps(ResultEntityKind::Pipe, step.pipes[3].uuid,
                                  &HydraulicSimulationResultLinkPipe::unit_head_loss_m_per_km),
            (QList<double>{step.pipes[3].unit_head_loss_m_per_km, derivable.pipes[3].unit_head_loss_m_per_km,
                           busyStep(60).pipes[3].unit_head_loss_m_per_km}));
  // Constants that do not fit the step's pipes are not used.
  HydraulicSimulationResultSteps misfit;
  // Two numbers describe one pipe while the step has four. The losses must come back as they were
  // given and not be worked out from these constants.
  misfit.setConstants(ResultEntityKind::Pipe, {120.0, 150.0});
  misfit << derivable;
  EXPECT_EQ(dump(misfit.at(0)), dump(derivable));
}

// `record` as a run's reader leaves it for a timeline that knows the identity: no ids, no UUIDs.
template <typename Record>
Record valuesOnly(Record record, ResultIdentityTable& identity) {
  auto strip = [&identity](ResultEntityKind kind, auto& list) {
    // The kind's enum value is the index into the table, so each list fills its own slot.
    auto& ids = identity[static_cast<std::size_t>(kind)];
    // The slot is emptied first, because the caller uses one table for several steps and
    // identities would otherwise pile up.
    ids.clear();
    for (auto& e : list) {
      // Identities are collected in list order. Once the records are blanked, position is the only
      // thing that connects a set of values to its entity.
      ids.append({e.id, e.uuid});
      e.id.clear();
      e.uuid = QUuid();
    }
  };
  // The same six names exist in hydraulic and quality records, so one template serves both. The
  // pump energy entries are not stripped and keep their ids.
  strip(ResultEntityKind::Junction, record.junctions);
  strip(ResultEntityKind::Reservoir, record.reservoirs);
  strip(ResultEntityKind::Tank, record.tanks);
  strip(ResultEntityKind::Pipe, record.pipes);
  strip(ResultEntityKind::Pump, record.pumps);
  strip(ResultEntityKind::Valve, record.valves);
  return record;
}

TEST(ResultStepList, ValuesOnlyStepsComeBackAsTheWholeStepsTheyWereReadFrom) {
  // P1 has no length, so nothing to derive: its losses stay as the reader leaves them (zero).
  const std::vector<double> constants{120.0, 150.0, 0.0, 200.0, 87.5, 300.0, 50.0, 100.0};
  // The last two steps start out equal, so after the next line they differ in the flow of P2 and
  // in the losses derived from it.
  QList<HydraulicSimulationResult> whole{busyStep(0), quietStep(300), busyStep(600), busyStep(600)};
  whole[3].pipes[2].flow_m3_per_h = -0.0;  // no flow: no friction factor
  HydraulicSimulationResultSteps expected;
  HydraulicSimulationResultSteps read;
  expected.setConstants(ResultEntityKind::Pipe, constants);
  read.setConstants(ResultEntityKind::Pipe, constants);
  ResultIdentityTable table;
  // The loop takes each step by reference and rewrites its losses, so `whole` ends up holding the
  // records that are expected back.
  for (HydraulicSimulationResult& step : whole) {
    HydraulicSimulationResult values = valuesOnly(step, table);
    for (qsizetype i = 0; i < step.pipes.size(); ++i) {
      // The stripped copy keeps zero losses, while the whole step gets them derived. A match later
      // on shows that the list worked them out itself from the constants.
      values.pipes[i].unit_head_loss_m_per_km = 0.0;
      values.pipes[i].friction_factor = 0.0;
      step.pipes[i].unit_head_loss_m_per_km = 0.0;
      step.pipes[i].friction_factor = 0.0;
      deriveHydraulicPipeLosses(constants[2 * i], constants[2 * i + 1], step.pipes[i]);
    }
    expected.append(step);
    // Each step gets its own copy of the table, because `table` is cleared and refilled on the
    // next pass. `values` is moved from and must not be read afterwards.
    read.appendValues(std::move(values), std::make_shared<const ResultIdentityTable>(table));
  }
  ASSERT_EQ(read.size(), whole.size());
  for (qsizetype i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dump(read.at(i)), dump(whole[i]));
    // Steps given as values plus identity must be indistinguishable from steps given whole.
    EXPECT_EQ(dump(read.at(i)), dump(expected.at(i)));
  }
  // The accessor is checked apart from the records, since it also has to supply derived values for
  // steps that arrived without them.
  EXPECT_EQ(read.valuesOverSteps(ResultEntityKind::Pipe, whole[0].pipes[3].uuid,
                                 &HydraulicSimulationResultLinkPipe::friction_factor),
            expected.valuesOverSteps(ResultEntityKind::Pipe, whole[0].pipes[3].uuid,
                                     &HydraulicSimulationResultLinkPipe::friction_factor));

  WaterQualitySimulationResult quality;
  quality.time_s = 60;
  quality.junctions << named<WaterQualitySimulationResultNode>("J1");
  quality.junctions[0].water_age_h = 2.5;
  quality.pipes << named<WaterQualitySimulationResultLink>("P1");
  quality.pipes[0].water_age_h = 1.25;
  ResultIdentityTable qualityTable;
  WaterQualitySimulationResultSteps qualities;
  WaterQualitySimulationResult qualityValues = valuesOnly(quality, qualityTable);
  // Quality steps take the same route but have no constants, so their values must come back with
  // nothing derived.
  qualities.appendValues(std::move(qualityValues), std::make_shared<const ResultIdentityTable>(qualityTable));
  EXPECT_EQ(dump(qualities.at(0)), dump(quality));
}

// Every double field of one kind, for the accessor comparisons below.
template <typename Entity>
void expectAccessorsMatchRecords(const ResultStepList<HydraulicSimulationResult>& steps,
                                 ResultEntityKind kind, QList<Entity> HydraulicSimulationResult::*list,
                                 std::initializer_list<double Entity::*> fields) {
  // Every field is checked in both directions: all entities at one step, then one entity over all
  // steps.
  for (double Entity::*field : fields) {
    for (qsizetype i = 0; i < steps.size(); ++i) {
      const QList<double> values = steps.valuesAtStep(i, kind, field);
      // Copies: at() hands out a record by value.
      const QList<Entity> records = steps.at(i).*list;
      // A failed ASSERT leaves just this helper, so the calling test goes on with its next call.
      ASSERT_EQ(values.size(), records.size());
      for (qsizetype e = 0; e < records.size(); ++e) {
        // The comparison is exact, so a NaN in one of the fields would fail even if both sides
        // held it.
        ASSERT_EQ(values[e], records[e].*field) << "step " << i << " entity " << e;
      }
    }
    // The series are looked up by the UUIDs of the first step, so the run must keep every one of
    // these entities in all its steps.
    const QList<Entity> first = steps.at(0).*list;
    for (const Entity& entity : first) {
      const QList<double> over = steps.valuesOverSteps(kind, entity.uuid, field);
      ASSERT_EQ(over.size(), steps.size());
      for (qsizetype i = 0; i < steps.size(); ++i) {
        const QList<Entity> records = steps.at(i).*list;
        // The record is searched by UUID and not by position, so this half of the check does not
        // depend on the order of the list.
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const Entity& r) { return r.uuid == entity.uuid; });
        ASSERT_NE(it, records.end());
        ASSERT_EQ(over[i], (*it).*field) << "step " << i << " " << entity.id.toStdString();
      }
    }
  }
}

using J = HydraulicSimulationResultNodeJunction;
using T = HydraulicSimulationResultNodeTank;
using P = HydraulicSimulationResultLinkPipe;
using U = HydraulicSimulationResultLinkPump;
using V = HydraulicSimulationResultLinkValve;

TEST(ResultStepList, AccessorsReadWhatTheRecordsOfRealRunsHold) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const EpanetRunner runner;
  for (const char* name : {"Net1.inp", "Net3.inp"}) {
    SCOPED_TRACE(name);
    const EpanetResultImport imported =
        runner.importInp(QString::fromStdString(velto::test::sharedNetwork(name).string()));
    ASSERT_TRUE(imported.status.success);
    EpanetRunRequest request;
    request.network = imported.network;
    request.quality_runs = imported.quality_runs;
    WaterQualitySolverOptions age;
    age.analysis_type = WaterQualityAnalysisType::WaterAge;
    // An age analysis is added to whatever the file asks for, so there is at least one quality
    // result to check.
    request.quality_runs.append(age);
    const EpanetResultRun run = runner.run(request);
    const auto& steps = run.hydraulics.results;
    // This guards against an empty or very short run, on which the loops below would pass without
    // comparing much.
    ASSERT_GT(steps.size(), 10);
    expectAccessorsMatchRecords<J>(steps, ResultEntityKind::Junction, &HydraulicSimulationResult::junctions,
                                   {&J::head_m, &J::pressure_m, &J::total_demand_m3_per_h});
    expectAccessorsMatchRecords<T>(steps, ResultEntityKind::Tank, &HydraulicSimulationResult::tanks,
                                   {&T::water_level_m, &T::volume_m3});
    expectAccessorsMatchRecords<P>(
        steps, ResultEntityKind::Pipe, &HydraulicSimulationResult::pipes,
        {&P::flow_m3_per_h, &P::velocity_m_per_s, &P::friction_factor, &P::unit_head_loss_m_per_km});
    expectAccessorsMatchRecords<U>(steps, ResultEntityKind::Pump, &HydraulicSimulationResult::pumps,
                                   {&U::flow_m3_per_h, &U::power_kw});
    expectAccessorsMatchRecords<V>(steps, ResultEntityKind::Valve, &HydraulicSimulationResult::valves,
                                   {&V::flow_m3_per_h});
    // The records of a run survive being kept again, which is what a copy made from them does.
    HydraulicSimulationResultSteps again;
    for (qsizetype i = 0; i < steps.size(); ++i) {
      // The new list is given no pipe constants, so the friction factors and unit losses must
      // survive as plain values.
      again.append(steps.record(i));
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
      ASSERT_EQ(dump(again.at(i)), dump(steps.at(i)));
    }
    for (const EpanetQualityResult& quality : run.quality_results) {
      const auto& q = quality.timeline.results;
      ASSERT_FALSE(q.isEmpty());
      const qsizetype mid = q.size() / 2;
      // Only an age analysis is read through the age field. Every other type is read through the
      // concentration.
      const auto field = quality.options.analysis_type == WaterQualityAnalysisType::WaterAge
                             ? &WaterQualitySimulationResultNode::water_age_h
                             : &WaterQualitySimulationResultNode::chemical_concentration_mg_per_l;
      const QList<double> values = q.valuesAtStep(mid, ResultEntityKind::Junction, field);
      ASSERT_EQ(values.size(), q.at(mid).junctions.size());
      for (qsizetype e = 0; e < values.size(); ++e) {
        EXPECT_EQ(values[e], q.at(mid).junctions[e].*field);
      }
      // The series follows the first junction of step 0, which is expected to stay in first place
      // at every step.
      const QList<double> over =
          q.valuesOverSteps(ResultEntityKind::Junction, q.at(0).junctions[0].uuid, field);
      ASSERT_EQ(over.size(), q.size());
      for (qsizetype i = 0; i < q.size(); ++i) {
        EXPECT_EQ(over[i], q.at(i).junctions[0].*field);
      }
    }
  }
}

// Every step read through the cache, in order, backwards and while older handles are held, equals
// the record made anew from the stored columns.
TEST(ResultStepList, CachedRecordsOfRealRunsEqualRecordsMadeAnewAtEveryStep) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const EpanetRunner runner;
  for (const char* name : {"Net1.inp", "Net3.inp"}) {
    SCOPED_TRACE(name);
    const EpanetResultImport imported =
        runner.importInp(QString::fromStdString(velto::test::sharedNetwork(name).string()));
    ASSERT_TRUE(imported.status.success);
    EpanetRunRequest request;
    request.network = imported.network;
    request.quality_runs = imported.quality_runs;  // the file's own analysis
    WaterQualitySolverOptions age;
    age.analysis_type = WaterQualityAnalysisType::WaterAge;
    request.quality_runs.append(age);
    const EpanetResultRun run = runner.run(request);
    // The file's own analysis plus the added age run make two, so this fails if either one is
    // missing from the results.
    ASSERT_EQ(run.quality_results.size(), 2);
    // The generic lambda takes hydraulic and quality lists alike. A failed ASSERT inside it ends
    // that one call and not the test.
    const auto expectEveryStep = [](const auto& steps) {
      ASSERT_GT(steps.size(), 10);
      std::vector<std::decay_t<decltype(steps.handle(0))>> held;
      for (qsizetype i = 0; i < steps.size(); ++i) {
        if (i % 5 == 0) {
          // Handles are kept for steps 0, 5, 10 and so on, so held[k] belongs to step 5 * k. The
          // last loop depends on this spacing.
          held.push_back(steps.handle(i));
        }
        // at() is compared with record(), which serves as the reference for all three passes.
        ASSERT_EQ(dump(steps.at(i)), dump(steps.record(i))) << "step " << i;
      }
      // Going backwards starts with the steps read most recently and then reaches ones read long
      // before. The index is signed, so the loop can end by dropping below zero.
      for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        ASSERT_EQ(dump(steps.value(i)), dump(steps.record(i))) << "step " << i;
      }
      for (std::size_t k = 0; k < held.size(); ++k) {
        // The held records are checked last, after two full passes over the list, to show that
        // later reads did not change them.
        ASSERT_EQ(dump(*held[k]), dump(steps.record(static_cast<qsizetype>(5 * k)))) << "held " << k;
      }
    };
    expectEveryStep(run.hydraulics.results);
    for (const EpanetQualityResult& quality : run.quality_results) {
      // The analysis type goes into the trace because both quality runs go through the same checks
      // and their failures would otherwise look alike.
      SCOPED_TRACE(static_cast<int>(quality.options.analysis_type));
      expectEveryStep(quality.timeline.results);
    }
  }
}

}  // namespace
}  // namespace velto::simulation
