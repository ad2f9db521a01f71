// Network preparation: material-library roughness by pipe age, the two validations, disabled
// entities dropped, report selections pruned; and the tank geometry resolvers.

#include "epanet_network_preparer.h"
#include "epanet_resolvers.h"
#include "epanet_status_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qt_printers.h"
#include "validator_test_network.h"

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace Enums = HydraulicSimulationStatusEnums;
using test::uuidOf;
using test::uuidTextOf;

// Installation years are counted back from the calendar at run time, since the preparer measures
// pipe age against today's date. A fixed year here would let the ages in the tables below grow by
// one every January.
int thisYear() {
  return QDate::currentDate().year();
}

// A row may leave a formula's roughness unset. An unset value means the material says nothing for
// that formula at that age, which is different from a stored zero. The Chezy-Manning value stays
// at its default unless the caller fills it in afterwards.
HydraulicPipeMaterialRoughnessAtAge row(qint32 age, std::optional<double> hw, std::optional<double> dw = {}) {
  HydraulicPipeMaterialRoughnessAtAge r;
  r.age_years = age;
  r.roughness_hazen_williams = hw;
  r.roughness_darcy_weisbach_mm = dw;
  return r;
}

// validNetwork with two materials: M1 (ages 0: HW 140, 10: HW 130, 20: DW 0.5 only) and M2 (only
// a row at age 10, and a zero at age 0 for Chezy-Manning).
NetworkHydraulic materialNetwork() {
  NetworkHydraulic network = test::validNetwork();
  HydraulicPipeMaterial m1;
  m1.id = QStringLiteral("M1");
  m1.uuid = uuidOf("M1");
  // The lookup must take the oldest row that is not older than the pipe and that has a value for
  // the active formula. The age-20 row without a Hazen-Williams value makes that second condition
  // visible: older pipes fall back to the row at 10.
  m1.roughness_by_age = {row(0, 140.0), row(10, 130.0), row(20, std::nullopt, 0.5)};
  HydraulicPipeMaterial m2;
  m2.id = QStringLiteral("M2");
  m2.uuid = uuidOf("M2");
  m2.roughness_by_age = {row(10, 120.0)};
  // This row is appended after the one for age 10, so the rows are not sorted by age. A lookup
  // that stopped at the first row beyond the pipe's age would not find it. Its 0.0 counts as a
  // defined value and has to be refused by the value check, not by the search.
  HydraulicPipeMaterialRoughnessAtAge zero = row(0, std::nullopt);
  zero.roughness_chezy_manning = 0.0;
  m2.roughness_by_age.append(zero);
  network.pipe_materials = {m1, m2};
  return network;
}

// Positions start at 0, so position 1 is pipe P2. The reference points into the given network, so
// it must not be used after pipes are appended to that network. Indexing a non-const Qt list
// detaches it first, which keeps writes out of other copies of the network.
HydraulicLinkPipe& pipe(NetworkHydraulic& network, int position) {
  return network.links_pipes[position];
}

// Switches the pipe from its explicit roughness to the material library. A null material name
// gives a null UUID, which is the "no material" case; an unknown name gives a valid UUID that no
// material owns, which fails with another message.
void useMaterial(HydraulicLinkPipe& p, const char* material, std::optional<int> installedYear) {
  p.roughness_mode = HydraulicPipeRoughnessMode::MaterialAge;
  p.material_uuid = material == nullptr ? QUuid() : uuidOf(material);
  // The day is always 15 June, whatever today is. The expected ages therefore hold all year only
  // if age is the difference of calendar years: a pipe of June 2020 read in March 2025 has to
  // count as 5, although only four full years have passed.
  p.metadata.date_installed =
      installedYear ? std::optional<QDate>(QDate(*installedYear, 6, 15)) : std::optional<QDate>();
}

// One pipe setup with the failure it must give. The age may be negative: -1 puts the installation
// into next year. The details are a function because some of them contain today's date, so the
// text is built while the test runs and not when the table is registered.
struct MaterialFailureCase {
  const char* name;
  const char* material;
  std::optional<int> ageYears;  // installed this many years ago; nothing: no date
  HydraulicHeadlossFormula formula;
  const char* message;
  QStringList (*details)();
};

class MaterialRoughnessFailureTest : public ::testing::TestWithParam<MaterialFailureCase> {};

TEST_P(MaterialRoughnessFailureTest, ReportsThePipeAndLeavesTheDerivedNetworkAlone) {
  const MaterialFailureCase& c = GetParam();
  NetworkHydraulic source = materialNetwork();
  source.options_hydraulic.headloss_formula = c.formula;
  const std::optional<int> year = c.ageYears ? std::optional<int>(thisYear() - *c.ageYears) : std::nullopt;
  useMaterial(pipe(source, 1), c.material, year);
  useMaterial(pipe(source, 2), nullptr, year);  // a second failure is never reached
  NetworkHydraulic derived;
  // A successful call fills the output network from the source, so a surviving name shows that the
  // failed call returned before writing to it.
  derived.name = QStringLiteral("untouched");
  QList<HydraulicSimulationStatus> statuses;

  const HydraulicSimulationStatus status = prepareEpanetNetwork(source, derived, &statuses);
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.message, c.message);
  EXPECT_EQ(status.details, c.details());
  EXPECT_EQ(status.stage, Enums::Stage::BuildNetwork);
  EXPECT_EQ(status.operation, Enums::Operation::ResolveEntity);
  EXPECT_EQ(status.entity_type, Enums::EntityType::Pipe);
  EXPECT_EQ(status.entity_id, "P2");
  EXPECT_EQ(status.entity_uuid, uuidOf("P2"));
  EXPECT_EQ(status.backend_code, 0);
  // P3 is broken too, so a single entry proves that resolution stops at the first pipe that fails
  // instead of collecting them.
  ASSERT_EQ(statuses.size(), 1);
  EXPECT_EQ(statuses.front().message, c.message);
  EXPECT_EQ(derived.name, "untouched");
}

QString today() {
  return QDate::currentDate().toString(Qt::ISODate);
}

// Each case breaks one condition and meets the others, so the message tells which check fired. The
// conditions are a material reference, a known material, an installation date, a date that is not
// in a later year, a row for the age and formula, and a usable value.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialRoughnessFailureTest,
    ::testing::Values(
        MaterialFailureCase{"NoMaterial", nullptr, 5, HydraulicHeadlossFormula::HazenWilliams,
                            "Pipe material-library roughness requires a material",
                            [] { return QStringList(); }},
        MaterialFailureCase{"UnknownMaterial", "M9", 5, HydraulicHeadlossFormula::HazenWilliams,
                            "Pipe references a material that is not present in the network material library",
                            [] { return QStringList{QStringLiteral("material_uuid: ") + uuidTextOf("M9")}; }},
        MaterialFailureCase{"NoInstallationDate", "M1", std::nullopt, HydraulicHeadlossFormula::HazenWilliams,
                            "Pipe material-library roughness requires an installation date",
                            [] { return QStringList{QStringLiteral("material: M1")}; }},
        MaterialFailureCase{"InstalledNextYear", "M1", -1, HydraulicHeadlossFormula::HazenWilliams,
                            "Pipe installation date is invalid for material-library roughness",
                            [] {
                              // An age of -1 gives thisYear() + 1, so the pipe is dated 15 June of
                              // next year. Both dates are reported in ISO form to let the user see
                              // which one is out of line.
                              return QStringList{
                                  QStringLiteral("material: M1"),
                                  QStringLiteral("date_installed: %1-06-15").arg(thisYear() + 1),
                                  QStringLiteral("reference_date: ") + today()};
                            }},
        MaterialFailureCase{
            "NoRowForTheAge", "M2", 5, HydraulicHeadlossFormula::HazenWilliams,
            "No applicable material roughness is defined for the pipe age and active headloss formula",
            [] {
              // M2 has its Hazen-Williams value at age 10. A pipe of 5 years lies before it, and
              // the lookup must not borrow the value of a later age.
              return QStringList{QStringLiteral("material: M2"), QStringLiteral("pipe_age_years: 5")};
            }},
        MaterialFailureCase{
            "NoRowForTheFormula", "M1", 5, HydraulicHeadlossFormula::ChezyManning,
            "No applicable material roughness is defined for the pipe age and active headloss formula",
            [] {
              // The age is no obstacle here, as the row at 0 covers 5 years. The failure comes
              // from the formula alone: none of M1's rows has a Chezy-Manning value.
              return QStringList{QStringLiteral("material: M1"), QStringLiteral("pipe_age_years: 5")};
            }},
        MaterialFailureCase{"ZeroRoughness", "M2", 3, HydraulicHeadlossFormula::ChezyManning,
                            "Resolved material roughness must be finite and greater than zero",
                            [] {
                              // At 3 years the age-0 row of M2 applies and yields 0.0. The value
                              // is found and then refused, so the details also carry the
                              // roughness, which the "no applicable" failures cannot do.
                              return QStringList{QStringLiteral("material: M2"),
                                                 QStringLiteral("pipe_age_years: 3"),
                                                 QStringLiteral("roughness: 0")};
                            }}),
    [](const auto& info) { return std::string(info.param.name); });

struct MaterialSuccessCase {
  int ageYears;
  HydraulicHeadlossFormula formula;
  double expected;
};

TEST(MaterialRoughnessTest, StoresTheRoughnessOfTheAgeInTheFormulasField) {
  // Against M1, age 9 still uses the row at 0 because 10 is not reached. Age 25 reaches the row at
  // 20, but that one has only a Darcy-Weisbach value, so Hazen-Williams goes back to 130 from age
  // 10 while Darcy-Weisbach gets 0.5.
  const MaterialSuccessCase cases[] = {
      {0, HydraulicHeadlossFormula::HazenWilliams, 140.0},
      {9, HydraulicHeadlossFormula::HazenWilliams, 140.0},
      {25, HydraulicHeadlossFormula::HazenWilliams, 130.0},
      {25, HydraulicHeadlossFormula::DarcyWeisbach, 0.5},
  };
  for (const MaterialSuccessCase& c : cases) {
    NetworkHydraulic source = materialNetwork();
    source.options_hydraulic.headloss_formula = c.formula;
    useMaterial(pipe(source, 1), "M1", thisYear() - c.ageYears);
    NetworkHydraulic derived;
    QList<HydraulicSimulationStatus> statuses;
    const HydraulicSimulationStatus status = prepareEpanetNetwork(source, derived, &statuses);
    ASSERT_TRUE(status.success) << test::describe(status);
    EXPECT_TRUE(statuses.isEmpty());
    const HydraulicLinkPipe& result = pipe(derived, 1);
    // The resolved number goes into the same field that an explicit roughness of that formula
    // uses, so the test reads the field that matches the active formula.
    const double stored = c.formula == HydraulicHeadlossFormula::HazenWilliams
                              ? result.roughness_hazen_williams
                              : result.roughness_darcy_weisbach_mm;
    EXPECT_EQ(stored, c.expected) << c.ageYears;
    // Resolving fills in the number but keeps the mode, so the derived pipe still tells where its
    // roughness came from.
    EXPECT_EQ(result.roughness_mode, HydraulicPipeRoughnessMode::MaterialAge);
    // The explicit pipe and the user's network keep their values.
    EXPECT_EQ(pipe(derived, 0).roughness_hazen_williams, pipe(source, 0).roughness_hazen_williams);
    // The comparison with a default pipe works as long as validNetwork() leaves the Hazen-Williams
    // value of P2 at its default.
    EXPECT_EQ(pipe(source, 1).roughness_hazen_williams, HydraulicLinkPipe{}.roughness_hazen_williams);
  }
}

TEST(MaterialRoughnessTest, DisabledPipesAreNotResolved) {
  NetworkHydraulic source = materialNetwork();
  // A leaf pipe to a junction of its own, both disabled, without a material.
  HydraulicNodeJunction leaf = source.nodes_junctions.front();
  leaf.id = QStringLiteral("JX");
  leaf.uuid = uuidOf("JX");
  leaf.demands.clear();
  leaf.emitter = {};
  leaf.metadata.enabled = false;
  source.nodes_junctions.append(leaf);
  HydraulicLinkPipe disabled = pipe(source, 1);
  disabled.id = QStringLiteral("PX");
  disabled.uuid = uuidOf("PX");
  disabled.node_uuid_to = leaf.uuid;
  disabled.metadata.enabled = false;
  // With neither material nor date this pipe would fail the first material check if it were
  // resolved, so success proves that disabled pipes are left out before that step.
  useMaterial(disabled, nullptr, std::nullopt);
  source.links_pipes.append(disabled);
  NetworkHydraulic derived;
  // The status list is optional; a null pointer asks for the returned verdict only.
  EXPECT_TRUE(prepareEpanetNetwork(source, derived, nullptr).success);
}

// A leaf junction JX with its pipe PX and a demand point on J1, all disabled, are dropped; report
// selections lose what was dropped and keep what the source never had.
TEST(EpanetNetworkPreparerTest, DropsDisabledEntitiesAndPrunesReportSelections) {
  NetworkHydraulic source = test::validNetwork();
  HydraulicNodeJunction leaf = source.nodes_junctions.back();
  leaf.id = QStringLiteral("JX");
  leaf.uuid = uuidOf("JX");
  leaf.metadata.enabled = false;
  source.nodes_junctions.append(leaf);
  HydraulicLinkPipe leafPipe = source.links_pipes.front();
  leafPipe.id = QStringLiteral("PX");
  leafPipe.uuid = uuidOf("PX");
  leafPipe.node_uuid_from = uuidOf("J1");
  leafPipe.node_uuid_to = leaf.uuid;
  leafPipe.metadata.enabled = false;
  source.links_pipes.append(leafPipe);
  HydraulicDemandPoint point;
  point.id = QStringLiteral("DP1");
  point.uuid = uuidOf("DP1");
  // An enabled point with a demand and no attachment is refused, as
  // ProjectionFailureIsAppendedAfterTheFirstValidation shows. Disabled, it must vanish without a
  // failure.
  point.metadata.enabled = false;
  HydraulicDemand demand;
  demand.base_demand_m3_per_h = 1.0;
  point.demands = {demand};
  source.demand_points = {point};
  const QUuid stranger = uuidOf("not in the network");
  source.options_report.selection_nodes = {HydraulicSimulationReportSelectionMode::Listed,
                                           {uuidOf("JX"), uuidOf("J1"), stranger}};
  // PX is the only listed link, so pruning leaves this list empty, unlike the node list, which
  // keeps two entries.
  source.options_report.selection_links = {HydraulicSimulationReportSelectionMode::Listed, {uuidOf("PX")}};

  NetworkHydraulic derived;
  // The list starts with an old entry so that the test can see the call clear it even when there
  // is nothing to report.
  QList<HydraulicSimulationStatus> statuses{makeEpanetStatus(Enums::Stage::None, Enums::Operation::None,
                                                             Enums::EntityType::None, QString(), QString())};
  const HydraulicSimulationStatus status = prepareEpanetNetwork(source, derived, &statuses);
  ASSERT_TRUE(status.success) << test::describe(status);
  EXPECT_TRUE(statuses.isEmpty());
  EXPECT_EQ(derived.nodes_junctions.size(), source.nodes_junctions.size() - 1);
  EXPECT_EQ(derived.nodes_junctions.back().id, "J6");
  EXPECT_EQ(derived.links_pipes.size(), source.links_pipes.size() - 1);
  EXPECT_TRUE(derived.demand_points.isEmpty());
  EXPECT_EQ(derived.options_report.selection_nodes.mode, HydraulicSimulationReportSelectionMode::Listed);
  // Pruning removes the UUIDs of dropped entities and nothing else. The UUID that belongs to no
  // entity stays, and the order of the remaining ones is kept.
  EXPECT_EQ(derived.options_report.selection_nodes.uuids, QList<QUuid>({uuidOf("J1"), stranger}));
  // A Listed selection that loses its last entry changes to None, whereas the node selection keeps
  // its mode.
  EXPECT_EQ(derived.options_report.selection_links.mode, HydraulicSimulationReportSelectionMode::None);
  EXPECT_TRUE(derived.options_report.selection_links.uuids.isEmpty());
  // Everything else is copied.
  EXPECT_EQ(derived.controls_rules.size(), source.controls_rules.size());
  EXPECT_EQ(derived.patterns_time.size(), source.patterns_time.size());
  EXPECT_EQ(source.nodes_junctions.size(), 7);  // the user's network is not changed
}

TEST(EpanetNetworkPreparerTest, FirstValidationFailureReplacesTheStatusesWithItsFindings) {
  NetworkHydraulic source = test::validNetwork();
  // Two junctions with one ID break the identity rule, so the very first validation fails and no
  // derived network is built.
  source.nodes_junctions[1].id = source.nodes_junctions[0].id;
  NetworkHydraulic derived;
  derived.name = QStringLiteral("untouched");
  // Two success entries are planted so that the loop below would find them if the call appended
  // its findings instead of replacing the list.
  QList<HydraulicSimulationStatus> statuses{makeEpanetSuccess(), makeEpanetSuccess()};
  const HydraulicSimulationStatus status = prepareEpanetNetwork(source, derived, &statuses);
  ASSERT_FALSE(status.success);
  ASSERT_FALSE(statuses.isEmpty());
  EXPECT_EQ(test::describe(statuses.front()), test::describe(status));
  for (const auto& finding : statuses) {
    EXPECT_FALSE(finding.success);
  }
  EXPECT_EQ(derived.name, "untouched");
}

TEST(EpanetNetworkPreparerTest, ProjectionFailureIsAppendedAfterTheFirstValidation) {
  NetworkHydraulic source = test::validNetwork();
  HydraulicDemandPoint point;
  point.id = QStringLiteral("DP1");
  // The enabled flag is left at its default, which is on, and no attachment is set. The first
  // validation accepts this; the step that turns demand points into network demands does not.
  point.uuid = uuidOf("DP1");
  HydraulicDemand demand;
  demand.base_demand_m3_per_h = 1.0;
  point.demands = {demand};
  source.demand_points = {point};
  NetworkHydraulic derived;
  QList<HydraulicSimulationStatus> statuses;
  const HydraulicSimulationStatus status = prepareEpanetNetwork(source, derived, &statuses);
  ASSERT_FALSE(status.success) << "an enabled demand point without attachment must fail";
  EXPECT_EQ(status.message, "Enabled demand point with hydraulic demands requires a network attachment");
  // The first validation has emptied the list and found nothing, so the later failure is the only
  // entry.
  ASSERT_EQ(statuses.size(), 1);
  EXPECT_EQ(statuses.front().message, status.message);
}

// A control the builder could not add stops the run here, before a project is made.
TEST(EpanetNetworkPreparerTest, ControlTheBuilderCannotAddIsRefusedAfterTheValidations) {
  NetworkHydraulic source = test::validNetwork();
  ASSERT_EQ(source.controls_simple.front().action, HydraulicControlActionType::TurnOff);
  // A TurnOff action takes no value, and the validation does not examine settings outside the
  // set-speed action. The number therefore passes both validations and is caught by the separate
  // check on controls that follows them.
  source.controls_simple.front().setting.pump_speed_ratio = 1.0;
  NetworkHydraulic derived;
  QList<HydraulicSimulationStatus> statuses;
  const HydraulicSimulationStatus status = prepareEpanetNetwork(source, derived, &statuses);
  ASSERT_FALSE(status.success);
  EXPECT_EQ(status.stage, Enums::Stage::BuildNetwork);
  EXPECT_EQ(status.operation, Enums::Operation::AddControl);
  EXPECT_EQ(status.entity_id, "C1");
  EXPECT_EQ(status.message, "CLOSE simple control action must not define a numeric setting");
  ASSERT_EQ(statuses.size(), 1);
  EXPECT_EQ(test::describe(statuses.front()), test::describe(status));
}

TEST(EpanetResolversTest, TankBottomElevation) {
  HydraulicNodeTank tank;
  tank.bottom_elevation_m = 12.0;
  tank.terrain_elevation_m = 100.0;
  tank.bottom_offset_m = 3.0;
  EXPECT_EQ(EpanetResolvers::resolveNodeTankBottomElevation(tank), 12.0);
  // Switching the input type changes which fields count: terrain 100 plus offset 3 gives 103, and
  // the direct elevation of 12 is ignored although it is still set.
  tank.elevation_input_type = HydraulicNodeElevationInputType::TerrainElevationOffset;
  EXPECT_EQ(EpanetResolvers::resolveNodeTankBottomElevation(tank), 103.0);
  // A value outside the enumeration, as a damaged or newer file could hold, gives 0.0 and no
  // crash.
  tank.elevation_input_type = static_cast<HydraulicNodeElevationInputType>(7);
  EXPECT_EQ(EpanetResolvers::resolveNodeTankBottomElevation(tank), 0.0);
}

struct DiameterCase {
  HydraulicNodeTankGeometryInputType geometry;
  double diameter, area, maxVolume, minVolume, minLevel, maxLevel;
  double expected;  // NaN: not a number expected
};

TEST(EpanetResolversTest, TankDiameterByGeometry) {
  using G = HydraulicNodeTankGeometryInputType;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The diameter is that of a circle with the tank's area, sqrt(4A/pi). With a minimum volume of 0
  // the area is volume over the full maximum level: 100 / 4 = 25, not 100 / 3. With 20 below level
  // 1 it is (100 - 20) / (5 - 1) = 20. Negative or NaN minimum volumes, equal levels and a maximum
  // below the minimum volume give 0. A negative uniform area is not caught and comes out as NaN.
  const DiameterCase cases[] = {
      {G::Cylindrical, 12.5, 0, 0, 0, 0, 0, 12.5},
      {G::UniformArea, 0, 50.0, 0, 0, 0, 0, std::sqrt(200.0 / M_PI)},
      {G::UniformArea, 0, -1.0, 0, 0, 0, 0, nan},
      {G::MaximumVolume, 0, 0, 100.0, 0.0, 1.0, 4.0, std::sqrt(100.0 / 4.0 * 4.0 / M_PI)},  // about 5.642
      {G::MaximumVolume, 0, 0, 100.0, 20.0, 1.0, 5.0, std::sqrt(80.0 / 4.0 * 4.0 / M_PI)},
      {G::MaximumVolume, 0, 0, 100.0, -1.0, 1.0, 5.0, 0.0},
      {G::MaximumVolume, 0, 0, 100.0, nan, 1.0, 5.0, 0.0},
      {G::MaximumVolume, 0, 0, 100.0, 20.0, 5.0, 5.0, 0.0},
      {G::MaximumVolume, 0, 0, 10.0, 20.0, 1.0, 5.0, 0.0},
      {G::VolumeCurve, 12.5, 50.0, 100.0, 0, 0, 4.0, 0.0},
      {static_cast<G>(9), 12.5, 0, 0, 0, 0, 0, 0.0},
  };
  for (const DiameterCase& c : cases) {
    HydraulicNodeTank tank;
    tank.geometry_input_type = c.geometry;
    tank.diameter_m = c.diameter;
    tank.cross_section_area_m2 = c.area;
    tank.volume_at_maximum_level_m3 = c.maxVolume;
    tank.minimum_volume_m3 = c.minVolume;
    tank.water_level_minimum_m = c.minLevel;
    tank.water_level_maximum_m = c.maxLevel;
    const double diameter = EpanetResolvers::resolveNodeTankDiameter(tank);
    // NaN is unequal to everything, itself included, so EXPECT_NEAR could not accept it and the
    // case needs a test of its own.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(diameter));
    } else {
      EXPECT_NEAR(diameter, c.expected, 1e-12) << static_cast<int>(c.geometry) << " " << c.minVolume;
    }
  }
}

}  // namespace
}  // namespace velto::simulation
