// The tank inspector: the geometry derived from each input form, the volume curve lookup against an
// independent interpolation, which editors each form lets the user write, one edit per user
// action, the water-quality inputs, and the panel walked in the dock.

#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_tank.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/config/gui_language.h>
#include <velto/model/model_codec.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "entity_details_test_support.h"
#include "settings_test_support.h"
#include "test_numbers.h"

// Checks the tank geometry functions as plain calculations, then drives the tank inspector widget
// over a model built in memory. A test builds a network, wraps it in a model, opens an inspector
// on a tank's uuid and then acts through keys, mouse, model calls or an editor's bound setter.
// Results are read back from three places: the widgets, the stored tank and an EditLog listing the
// model operations. Units, locale and language are process-wide, so the widget tests share a
// fixture that sets them to metric, C and English before and after each test. Language changes
// need an explicit delivery step before the widgets are checked.
VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::model::HydraulicCurveTankVolume;
using velto::model::HydraulicCurveTankVolumePoint;
using velto::model::HydraulicNodeTank;
using velto::model::HydraulicNodeTankGeometryInputType;
using velto::model::NetworkHydraulic;
using velto::test::child;
using velto::test::EditLog;

using velto::test::kInf;
using velto::test::kNaN;

// Extends the shared unit sets with the quantities the tank panel shows. Mixing fraction and the
// reaction coefficient have the same unit in both systems, so switching between US and metric
// moves just the length, area and volume editors.
QJsonObject tankUnits(bool us) {
  QJsonObject units = us ? velto::test::usUnits() : velto::test::metricUnits();
  units.insert("water_level", us ? "ft" : "m");
  units.insert("tank_diameter", us ? "ft" : "m");
  units.insert("area", us ? "ft2" : "m2");
  units.insert("volume", us ? "ft3" : "m3");
  units.insert("mixing_fraction", "1");
  units.insert("first_order_bulk_reaction_coefficient", "/d");
  return units;
}

// Holds no members: what it manages is global state. Tests that use the inspector must derive from
// it, while the pure geometry tests use plain TEST because they read neither units nor language.
class TankInspector : public ::testing::Test {
protected:
  void SetUp() override {
    // Keeps GUI settings in memory, so a language or unit choice made by a test does not reach a
    // settings store on disk.
    velto::test::useMemoryGuiStore();
    // The C locale fixes the decimal point, which the typed texts such as "2.5" and "-0.5" rely
    // on.
    QLocale::setDefault(QLocale::c());
    velto::test::useUnits(tankUnits(false));
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    // Activating a language is not enough by itself: the change has to be delivered before texts
    // are compared, hence this pair of calls wherever a test switches language.
    velto::test::deliverLanguageChange();
  }
  // Runs the same baseline again, so a test that ends in German, Arabic or US units does not leave
  // them behind for the next one.
  void TearDown() override { SetUp(); }
};

// Gives each curve a fresh random uuid. Tanks refer to curves by uuid and not by id, so callers
// must read the uuid back from the curve they stored.
HydraulicCurveTankVolume volumeCurve(const char* id, QList<HydraulicCurveTankVolumePoint> points) {
  HydraulicCurveTankVolume curve;
  curve.id = QString::fromLatin1(id);
  curve.uuid = QUuid::createUuid();
  curve.points = std::move(points);
  return curve;
}

// A junction and a cylindrical tank T1 (diameter 10 m, levels 1, 3 and 6 m); the volume curve
// VC1 (0, 0), (2, 100), (4, 300). With `dangling`, a second tank T2 refers to a curve that does
// not exist.
NetworkHydraulic tankNetwork(bool dangling = false) {
  NetworkHydraulic network;
  velto::test::addTwoJunctions(network);
  network.curves_tank_volume << volumeCurve("VC1", {{0.0, 0.0}, {2.0, 100.0}, {4.0, 300.0}});
  HydraulicNodeTank tank;
  tank.id = QStringLiteral("T1");
  tank.uuid = QUuid::createUuid();
  tank.coordinate_wgs84 = {8.3, 47.1, std::nullopt};
  tank.water_level_minimum_m = 1.0;
  tank.water_level_initial_m = 3.0;
  tank.water_level_maximum_m = 6.0;
  tank.diameter_m = 10.0;
  network.nodes_tanks << tank;
  // Reuses the T1 object after it has been appended by value, so T2 keeps T1's levels and diameter
  // and differs in id, uuid, form and curve reference.
  if (dangling) {
    tank.id = QStringLiteral("T2");
    tank.uuid = QUuid::createUuid();
    tank.geometry_input_type = HydraulicNodeTankGeometryInputType::VolumeCurve;
    // A newly created uuid matches no curve in the network, which is what makes the reference
    // dangle.
    tank.volume_curve_uuid = QUuid::createUuid();
    network.nodes_tanks << tank;
  }
  return network;
}

// Feeds one tank per row through tankDerivedGeometry and compares the whole result list: which
// editors get a derived value, in which order, and the value itself. An empty optional means the
// value cannot be derived, which is distinct from the editor being absent from the list.
TEST(TankGeometry, EachFormDerivesItsValuesExactly) {
  const QList<HydraulicCurveTankVolume> curves = {
      volumeCurve("VC1", {{0.0, 0.0}, {2.0, 100.0}, {4.0, 300.0}})};
  using Type = HydraulicNodeTankGeometryInputType;
  // Carries every input for all forms, including ones the chosen form ignores. The level and
  // volume columns are positional, so the order of the doubles here must match the rows below.
  struct Case {
    const char* what;
    Type type;
    double diameter, area, maximumVolume, minimumVolume, minimumLevel, maximumLevel;
    QUuid curve;
    // The order of the pairs is part of the check. The maximum-volume form yields area before
    // diameter, since the diameter is computed from that area, while the uniform-area form yields
    // diameter first.
    QList<std::pair<int, std::optional<double>>> derived;  // editor: 0 D, 1 A, 2 Vmin, 3 Vmax
  };
  const std::optional<double> none;
  // The diameter of a circle with area 100: sqrt(4 x 100 / pi) = 11.2838.
  const double diameterOf100 = 11.283791670955125;
  const QUuid vc1 = curves.first().uuid;
  // Zero minimum volume means the section reaches down to level 0: 78.54 x 6 = 471.24 m3. A
  // positive one replaces the part below minimum level: 50 + 78.54 x (6 - 1) = 442.70. The
  // maximum-volume form solves the same relation for the area: 500 / 5 = 100, or (500 - 100) / (5
  // - 1) = 100. With maximum level 0 there is nothing to divide by, so both values are empty. A
  // negative area of -100 is still reported, but has no diameter. A form outside the enum derives
  // nothing at all.
  const Case cases[] = {
      {"cylinder", Type::Cylindrical, 10, 0, 0, 0, 1, 6, {}, {{1, 78.53981633974483}, {3, 471.238898038469}}},
      {"cylinder with minimum volume",
       Type::Cylindrical,
       10,
       0,
       0,
       50,
       1,
       6,
       {},
       {{1, 78.53981633974483}, {3, 442.69908169872417}}},
      {"cylinder, negative minimum volume",
       Type::Cylindrical,
       10,
       0,
       0,
       -1,
       1,
       6,
       {},
       {{1, none}, {3, none}}},
      {"cylinder, NaN diameter", Type::Cylindrical, kNaN, 0, 0, 0, 1, 6, {}, {{1, none}, {3, none}}},
      {"cylinder, infinite diameter", Type::Cylindrical, kInf, 0, 0, 0, 1, 6, {}, {{1, none}, {3, none}}},
      {"uniform area", Type::UniformArea, 0, 100, 0, 0, 1, 6, {}, {{0, diameterOf100}, {3, 600.0}}},
      {"uniform area, negative minimum volume",
       Type::UniformArea,
       0,
       100,
       0,
       -1,
       1,
       6,
       {},
       {{0, diameterOf100}, {3, none}}},
      {"uniform area, negative area", Type::UniformArea, 0, -4, 0, 0, 1, 6, {}, {{0, none}, {3, none}}},
      {"maximum volume", Type::MaximumVolume, 0, 0, 500, 0, 0, 5, {}, {{1, 100.0}, {0, diameterOf100}}},
      {"maximum volume with minimum volume",
       Type::MaximumVolume,
       0,
       0,
       500,
       100,
       1,
       5,
       {},
       {{1, 100.0}, {0, diameterOf100}}},
      {"maximum volume, zero maximum level",
       Type::MaximumVolume,
       0,
       0,
       500,
       0,
       0,
       0,
       {},
       {{1, none}, {0, none}}},
      {"maximum volume, negative minimum volume",
       Type::MaximumVolume,
       0,
       0,
       500,
       -1,
       0,
       5,
       {},
       {{1, none}, {0, none}}},
      {"maximum volume, negative area",
       Type::MaximumVolume,
       0,
       0,
       -500,
       0,
       0,
       5,
       {},
       {{1, -100.0}, {0, none}}},
      {"curve", Type::VolumeCurve, 0, 0, 0, 0, 1, 4, vc1, {{2, 50.0}, {3, 300.0}}},
      {"curve, above its end", Type::VolumeCurve, 0, 0, 0, 0, 3, 5, vc1, {{2, 200.0}, {3, none}}},
      {"curve, below its start", Type::VolumeCurve, 0, 0, 0, 0, -1, 2, vc1, {{2, none}, {3, 100.0}}},
      {"no curve", Type::VolumeCurve, 0, 0, 0, 0, 1, 4, {}, {{2, none}, {3, none}}},
      {"deleted curve", Type::VolumeCurve, 0, 0, 0, 0, 1, 4, QUuid::createUuid(), {{2, none}, {3, none}}},
      {"undeclared form", Type(7), 10, 100, 500, 0, 1, 6, vc1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tank per row, so no input carries over from the row before.
    HydraulicNodeTank tank;
    tank.geometry_input_type = c.type;
    tank.diameter_m = c.diameter;
    tank.cross_section_area_m2 = c.area;
    tank.volume_at_maximum_level_m3 = c.maximumVolume;
    tank.minimum_volume_m3 = c.minimumVolume;
    tank.water_level_minimum_m = c.minimumLevel;
    tank.water_level_maximum_m = c.maximumLevel;
    tank.volume_curve_uuid = c.curve;
    const QList<TankDerivedValue> derived = tankDerivedGeometry(tank, curves);
    // Must stop the row on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(c.derived.size(), derived.size());
    for (qsizetype i = 0; i < derived.size(); ++i) {
      EXPECT_EQ(c.derived.at(i).first, derived.at(i).editor);
      // Comparing optionals covers both sides at once: an empty expectation fails on any number,
      // and a number fails on an empty result. Rewriting a formula in another order of operations
      // can change the last bit and fail here.
      EXPECT_EQ(c.derived.at(i).second, derived.at(i).value);  // exact, not near
      EXPECT_NE(nullptr, derived.at(i).toolTip);
    }
  }
}

// The curve is judged as a whole before any lookup. Inside a rising curve the volume is linear
// between neighbours, so level 3 gives 100 + (300 - 100) x (3 - 2) / (4 - 2) = 200. Both end
// points belong to the curve and nothing is extrapolated past them.
TEST(TankGeometry, VolumeCurveLookupInterpolatesOnlyOnARisingCurve) {
  const QList<HydraulicCurveTankVolumePoint> rising = {{0.0, 0.0}, {2.0, 100.0}, {4.0, 300.0}};
  struct Case {
    const char* what;
    QList<HydraulicCurveTankVolumePoint> points;
    double level;
    std::optional<double> volume;
  };
  // In the falling and repeated-level rows the probe 1.0 lies in a first segment that is fine by
  // itself; the defect sits in the second one. The empty result shows that one bad step anywhere
  // rejects the curve. A single point is rejected too, even when the level hits it exactly.
  const Case cases[] = {
      {"inside the first segment", rising, 1.0, 50.0},
      {"on the last point", rising, 4.0, 300.0},
      {"on the first point", rising, 0.0, 0.0},
      {"inside the second segment", rising, 3.0, 200.0},
      {"above the curve", rising, 5.0, std::nullopt},
      {"below the curve", rising, -1.0, std::nullopt},
      {"NaN level", rising, kNaN, std::nullopt},
      {"one point", {{1.0, 10.0}}, 1.0, std::nullopt},
      {"falling volume", {{0.0, 0.0}, {2.0, 100.0}, {4.0, 90.0}}, 1.0, std::nullopt},
      {"repeated level", {{0.0, 0.0}, {2.0, 100.0}, {2.0, 200.0}}, 1.0, std::nullopt},
      {"infinite volume", {{0.0, 0.0}, {2.0, kInf}}, 1.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.volume, tankVolumeCurveVolumeAtLevel(c.points, c.level));
  }
}

// Random rising curves against an interpolation written another way: the segment found by binary
// search, the volume as a weighted mean of its ends.
TEST(TankGeometry, VolumeCurveLookupAgreesWithAnIndependentInterpolation) {
  // An unset, non-numeric or non-positive variable falls back to 300 rounds, so the loop cannot
  // end up running zero times.
  const int rounds = qEnvironmentVariableIntValue("VELTO_PROPERTY_ROUNDS") > 0
                         ? qEnvironmentVariableIntValue("VELTO_PROPERTY_ROUNDS")
                         : 300;
  // The fixed seed repeats the same curves on every run, so a failing round number from the trace
  // can be reproduced.
  QRandomGenerator random(20261218);
  for (int round = 0; round < rounds; ++round) {
    QList<HydraulicCurveTankVolumePoint> points;
    // Starts between -5 and 5, so curves with negative levels are covered as well.
    double level = random.bounded(10.0) - 5.0;
    double volume = random.bounded(50.0);
    // Gives 2 to 9 points. Two is the minimum, as a one-point curve has no segment to interpolate
    // in.
    const int count = 2 + int(random.bounded(8));
    for (int i = 0; i < count; ++i) {
      points << HydraulicCurveTankVolumePoint{level, volume};
      // The 0.01 added to each step keeps level and volume strictly rising even when the random
      // part is 0; otherwise the lookup would refuse the curve and the round would fail.
      level += 0.01 + random.bounded(3.0);
      volume += 0.01 + random.bounded(200.0);
    }
    // Draws from 1 m below the first point to 1 m above the last, so rounds fall inside the curve
    // and beyond both ends.
    const double probe = points.first().water_level_m - 1.0 +
                         random.bounded(points.last().water_level_m - points.first().water_level_m + 2.0);
    SCOPED_TRACE(testing::Message() << "round " << round << " level " << probe);
    const std::optional<double> found = tankVolumeCurveVolumeAtLevel(points, probe);
    // Besides checking the refusal, this leaves the round before the search: for a probe above the
    // last point lower_bound returns end(), which must not be dereferenced.
    if (probe < points.first().water_level_m || probe > points.last().water_level_m) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    // Finds the first point whose level is not below the probe, that is, the upper end of the
    // segment.
    const auto upper = std::lower_bound(points.begin(), points.end(), probe,
                                        [](const auto& point, double x) { return point.water_level_m < x; });
    // A probe exactly on the first point has no lower neighbour, so the first segment is used and
    // the weight becomes 1. Elsewhere the segment is the found point and the one before it.
    const auto& high = upper == points.begin() ? *(upper + 1) : *upper;
    const auto& low = upper == points.begin() ? *upper : *(upper - 1);
    // The share of the lower end: for levels 2 and 4 and probe 3 it is (4 - 3) / (4 - 2) = 0.5,
    // which gives 0.5 x 100 + 0.5 x 300 = 200.
    const double weight = (high.water_level_m - probe) / (high.water_level_m - low.water_level_m);
    const double expected = weight * low.volume_m3 + (1.0 - weight) * high.volume_m3;
    ASSERT_TRUE(found.has_value());
    // The two formulas round differently, so the tolerance grows with the volume and stays at 1e-9
    // for volumes below 1.
    EXPECT_NEAR(expected, *found, 1e-9 * std::max(1.0, std::abs(expected)));
  }
}

// On the box's indicator: a box spanning the row reacts only there and on its text.
void clickBox(QCheckBox* box) {
  // Aims 8 pixels in from the edge where the indicator is drawn, which is the right edge in a
  // right-to-left layout.
  QTest::mouseClick(box, Qt::LeftButton, {},
                    QPoint(box->isRightToLeft() ? box->width() - 8 : 8, box->height() / 2));
}

UnitNumericSpinBox* tankSpin(QWidget& root, const char* name) {
  return child<UnitNumericSpinBox>(root, name);
}

// The order is the editor numbering of TankDerivedValue: 0 diameter, 1 area, 2 minimum volume, 3
// maximum volume. The four-element arrays in the form test are indexed the same way, so reordering
// here silently shifts their expectations.
const char* const kGeometryEditors[4] = {"entityInspectorTankDiameter", "entityInspectorTankArea",
                                         "entityInspectorTankMinimumVolume",
                                         "entityInspectorTankMaximumVolume"};

// Switches one tank through the four forms by model calls and checks, for each, the captions,
// which rows are visible, which editors accept input and how the tool tips start. Ends with the
// values of the curve form and with collapsing the group.
TEST_F(TankInspector, EachFormLetsTheUserWriteOnlyItsStoredInputs) {
  const auto data = velto::test::modelOf(tankNetwork());
  const QUuid uuid = data->networkHydraulic().nodes_tanks.first().uuid;
  // Stores an input for each other form up front, so that the loop below has to change nothing but
  // the form.
  ASSERT_TRUE(data->setTankCrossSectionAreaM2(uuid, 100.0));
  ASSERT_TRUE(data->setTankVolumeAtMaximumLevelM3(uuid, 500.0));
  ASSERT_TRUE(data->setTankVolumeCurveUuid(uuid, data->networkHydraulic().curves_tank_volume.first().uuid));
  QWidget host;
  host.resize(420, 1000);
  // The host owns the inspector and deletes it. The host is declared after the model, so the
  // widgets are gone before the model they point to.
  auto* inspector = new EntityInspectorTank(data.get(), uuid, &host);
  inspector->resize(420, 1000);
  host.show();
  // The geometry editors are on tab 1. isVisible() is false for widgets on a tab that is not
  // current, so the row checks depend on this.
  inspector->setCurrentTabIndex(1);
  struct Case {
    HydraulicNodeTankGeometryInputType type;
    const char* diameterCaption;
    const char* areaCaption;
    // Both flag arrays are indexed by editor number. A hidden row has its editable flag and tool
    // tip left unchecked, which is why nullptr can stand in its tool tip slot.
    bool editable[4];
    bool rowShown[4];
    const char* toolTip[4];  // start of each tool tip
  };
  using Type = HydraulicNodeTankGeometryInputType;
  const Case cases[] = {
      {Type::Cylindrical,
       "Diameter",
       "Derived Cross-Section Area",
       {true, false, true, false},
       {true, true, true, true},
       {"Stored cylindrical", "Calculated from the cylindrical", "A positive value",
        "Calculated using EPANET"}},
      {Type::UniformArea,
       "Equivalent<br>Diameter",
       "Cross-Section Area",
       {false, true, true, false},
       {true, true, true, true},
       {"Equivalent cylindrical diameter calculated from the stored", "Stored uniform", "A positive value",
        "Calculated using EPANET"}},
      {Type::MaximumVolume,
       "Equivalent<br>Diameter",
       "Derived Cross-Section Area",
       {false, false, true, true},
       {true, true, true, true},
       {"Equivalent cylindrical diameter calculated from the derived", "Calculated from the minimum/maximum",
        "A positive value is the explicit volume at minimum level. Zero derives", "Stored tank volume"}},
      {Type::VolumeCurve,
       "Equivalent<br>Diameter",
       "Derived Cross-Section Area",
       {false, false, false, false},
       {false, false, true, true},
       {nullptr, nullptr, "Interpolated from the selected volume curve at the minimum",
        "Interpolated from the selected volume curve at the maximum"}},
  };
  auto* curveCombo = child<QComboBox>(*inspector, "entityInspectorTankVolumeCurve");
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    // Goes through the model and not through the combo box, so it also shows that the panel
    // follows a form change it did not start.
    ASSERT_TRUE(data->setTankGeometryInputType(uuid, c.type));
    // Lets pending events run before visibility is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(int(c.type),
              child<QComboBox>(*inspector, "entityInspectorTankGeometryType")->currentData().toInt());
    const auto labels = inspector->findChildren<QLabel*>();
    const auto captionShown = [&](const char* text) {
      // Requires the text and visibility together, so a caption left on a hidden label does not
      // count as shown. In the curve form both captions must be gone.
      return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
        return label->text() == QLatin1String(text) && label->isVisible();
      });
    };
    EXPECT_EQ(c.type != Type::VolumeCurve, captionShown(c.diameterCaption));
    EXPECT_EQ(c.type != Type::VolumeCurve, captionShown(c.areaCaption));
    EXPECT_EQ(c.type == Type::VolumeCurve, curveCombo->isVisible());
    for (int editor = 0; editor < 4; ++editor) {
      SCOPED_TRACE(kGeometryEditors[editor]);
      UnitNumericSpinBox* box = tankSpin(*inspector, kGeometryEditors[editor]);
      EXPECT_EQ(c.rowShown[editor], box->isVisible());
      // Must come before the tool tip check, which would otherwise build a string from the null
      // entry.
      if (!c.rowShown[editor]) {
        continue;
      }
      EXPECT_EQ(!c.editable[editor], box->isReadOnly());
      // A derived value loses its arrows as well as its keyboard input, so it looks read-only too.
      EXPECT_EQ(c.editable[editor] ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons,
                box->buttonSymbols());
      EXPECT_TRUE(box->toolTip().startsWith(QLatin1String(c.toolTip[editor])))
          << box->toolTip().toStdString();
      // A read-only value takes no write, whatever reaches its setter.
      if (!c.editable[editor]) {
        // Calls the setter past the read-only widget. The refusal has to sit in the binding
        // itself, since blocking keys alone would not stop this write.
        EXPECT_FALSE(box->binding.setter(1.0));
      }
    }
  }
  // Volume curve form: minimum level 1 m lies on VC1 at 50 m3, maximum 6 m beyond its end.
  EXPECT_EQ(50.0, tankSpin(*inspector, "entityInspectorTankMinimumVolume")->value());
  // The unavailable value shows as text in the box. Level 6 is past VC1's last point at 4, so
  // there is no number to show.
  EXPECT_EQ(QStringLiteral("[Not available]"),
            tankSpin(*inspector, "entityInspectorTankMaximumVolume")->text());

  // Collapsing and expanding shows every row, then hides the diameter and area rows again.
  auto* group =
      inspector->findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorTankGeometryGroup"));
  ASSERT_NE(nullptr, group);
  // Expanding a group can make every child visible again, so the form's hidden rows have to be
  // hidden once more afterwards.
  group->setChecked(false);
  QCoreApplication::processEvents();
  EXPECT_FALSE(curveCombo->isVisible());
  group->setChecked(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(curveCombo->isVisible());
  EXPECT_FALSE(tankSpin(*inspector, "entityInspectorTankDiameter")->isVisible());
  EXPECT_FALSE(tankSpin(*inspector, "entityInspectorTankArea")->isVisible());
  EXPECT_TRUE(tankSpin(*inspector, "entityInspectorTankMaximumVolume")->isVisible());
}

// Opens T2, whose curve uuid matches nothing, and checks that opening and translating leave the
// reference untouched. A lost reference would show as an edit in the log or as a change in the
// encoded network.
TEST_F(TankInspector, AMissingCurveStaysSelectedAndFollowsTheLanguage) {
  const auto data = velto::test::modelOf(tankNetwork(true));
  // A copy, so volume_curve_uuid still holds the dangling value after the edit near the end of the
  // test.
  const HydraulicNodeTank tank = data->networkHydraulic().nodes_tanks.at(1);
  // The encoded bytes cover the whole network, so they reveal a change even if no operation was
  // logged for it.
  const QByteArray before = velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic());
  EditLog log(*data);
  EntityInspectorTank inspector(data.get(), tank.uuid, nullptr);
  auto* curve = child<QComboBox>(inspector, "entityInspectorTankVolumeCurve");
  // The uuid is part of the item text, so the user can tell which reference is broken.
  const QString missing = "[Missing Curve] " + tank.volume_curve_uuid.toString(QUuid::WithoutBraces);
  ASSERT_EQ(3, curve->count());
  EXPECT_EQ(QStringList({"[Select Curve]", "VC1", missing}),
            QStringList({curve->itemText(0), curve->itemText(1), curve->itemText(2)}));
  EXPECT_EQ(2, curve->currentIndex());
  // The list is rebuilt only when this text changes.
  const HydraulicCurveTankVolume& vc1 = data->networkHydraulic().curves_tank_volume.first();
  // The signature is the tank's curve uuid on the first line, then one line of uuid, colon and id
  // per curve. A new selection or a renamed curve alters it, while a language change does not, so
  // the translated texts checked next must come about another way.
  EXPECT_EQ(tank.volume_curve_uuid.toString(QUuid::WithoutBraces) + "\n" +
                vc1.uuid.toString(QUuid::WithoutBraces) + ":VC1\n",
            curve->property("veltoVolumeCurveSignature").toString());
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  velto::test::deliverLanguageChange();
  // The placeholder and the missing-curve prefix are translated; the uuid and the curve id are
  // data and stay as they are.
  EXPECT_NE(QStringLiteral("[Select Curve]"), curve->itemText(0));
  EXPECT_TRUE(curve->itemText(2).endsWith(tank.volume_curve_uuid.toString(QUuid::WithoutBraces)));
  EXPECT_NE(missing, curve->itemText(2));
  EXPECT_EQ(QStringLiteral("VC1"), curve->itemText(1));
  EXPECT_TRUE(log.operations.isEmpty());
  EXPECT_EQ(before, velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic()));

  // Choosing the missing item again writes nothing; choosing VC1 stores it and drops the item.
  curve->setCurrentIndex(1);
  EXPECT_EQ(QStringList({"hydraulic.setTankVolumeCurveUuid"}), log.take());
  EXPECT_EQ(data->networkHydraulic().curves_tank_volume.first().uuid,
            data->tank(tank.uuid)->volume_curve_uuid);
  // The reference now resolves, leaving the placeholder and VC1.
  EXPECT_EQ(2, curve->count());
}

// Walks the editable inputs in one inspector and requires exactly one model operation per action.
// The second half changes the model behind the panel's back, including while text is being typed.
TEST_F(TankInspector, EveryUserActionIsOneEditAndChangesFromElsewhereShowAtOnce) {
  const auto data = velto::test::modelOf(tankNetwork());
  const QUuid uuid = data->networkHydraulic().nodes_tanks.first().uuid;
  const QUuid vc1 = data->networkHydraulic().curves_tank_volume.first().uuid;
  QWidget window;
  window.resize(420, 1000);
  auto* inspector = new EntityInspectorTank(data.get(), uuid, &window);
  inspector->resize(420, 1000);
  window.show();
  // Focus and key events need a window that is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  inspector->setCurrentTabIndex(1);
  EditLog log(*data);
  // Looks the tank up again on each call and copies it, so a check sees the state after the latest
  // edit.
  const auto tank = [&] { return *data->tank(uuid); };
  // Select all first, so the typed text replaces the old number instead of being added to it;
  // Return then commits. One operation per call also shows that the single key presses write
  // nothing.
  const auto typeAndCommit = [&](const char* name, const QString& text) {
    auto* editor = tankSpin(*inspector, name);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  };
  // Relies on the combo order cylindrical, uniform area, maximum volume, volume curve: each Down
  // moves one form on.
  const auto chooseNextForm = [&] {
    QTest::keyClick(child<QComboBox>(*inspector, "entityInspectorTankGeometryType"), Qt::Key_Down);
  };
  // operations is the full list expected from the action, so an extra write fails as surely as a
  // missing one. stored then reads the model, because a logged operation does not prove the right
  // value.
  struct Row {
    const char* what;
    std::function<void()> act;
    QStringList operations;
    std::function<bool()> stored;
  };
  // The rows build on each other and cannot be reordered freely. The area can be typed only after
  // the step to the uniform-area form, the mixing fraction needs the two-compartment model, and
  // the bulk coefficient needs its override switched on first.
  const std::vector<Row> rows = {
      {"initial level",
       [&] { typeAndCommit("entityInspectorTankInitialLevel", "2.5"); },
       {"hydraulic.setTankWaterLevelInitialM"},
       [&] { return tank().water_level_initial_m == 2.5; }},
      {"minimum level",
       [&] { typeAndCommit("entityInspectorTankMinimumLevel", "0.5"); },
       {"hydraulic.setTankWaterLevelMinimumM"},
       [&] { return tank().water_level_minimum_m == 0.5; }},
      {"maximum level",
       [&] { typeAndCommit("entityInspectorTankMaximumLevel", "7"); },
       {"hydraulic.setTankWaterLevelMaximumM"},
       [&] { return tank().water_level_maximum_m == 7.0; }},
      {"overflow",
       [&] { clickBox(child<QCheckBox>(*inspector, "entityInspectorTankOverflow")); },
       {"hydraulic.setTankCanOverflow"},
       [&] { return tank().can_overflow; }},
      {"diameter",
       [&] { typeAndCommit("entityInspectorTankDiameter", "12"); },
       {"hydraulic.setTankDiameterM"},
       [&] { return tank().diameter_m == 12.0; }},
      {"minimum volume",
       [&] { typeAndCommit("entityInspectorTankMinimumVolume", "5"); },
       {"hydraulic.setTankMinimumVolumeM3"},
       [&] { return tank().minimum_volume_m3 == 5.0; }},
      {"uniform area form",
       chooseNextForm,
       {"hydraulic.setTankGeometryInputType"},
       [&] { return tank().geometry_input_type == HydraulicNodeTankGeometryInputType::UniformArea; }},
      {"area",
       [&] { typeAndCommit("entityInspectorTankArea", "50"); },
       {"hydraulic.setTankCrossSectionAreaM2"},
       [&] { return tank().cross_section_area_m2 == 50.0; }},
      {"maximum volume form",
       [&] {
         chooseNextForm();
         // The new form's editors apply at once, and the stored value shows for editing.
         EXPECT_FALSE(tankSpin(*inspector, "entityInspectorTankMaximumVolume")->isReadOnly());
         EXPECT_TRUE(tankSpin(*inspector, "entityInspectorTankArea")->isReadOnly());
       },
       {"hydraulic.setTankGeometryInputType"},
       [&] { return tank().geometry_input_type == HydraulicNodeTankGeometryInputType::MaximumVolume; }},
      {"maximum volume",
       [&] { typeAndCommit("entityInspectorTankMaximumVolume", "400"); },
       {"hydraulic.setTankVolumeAtMaximumLevelM3"},
       [&] { return tank().volume_at_maximum_level_m3 == 400.0; }},
      {"volume curve form",
       chooseNextForm,
       {"hydraulic.setTankGeometryInputType"},
       [&] { return tank().geometry_input_type == HydraulicNodeTankGeometryInputType::VolumeCurve; }},
      {"volume curve",
       [&] { QTest::keyClick(child<QComboBox>(*inspector, "entityInspectorTankVolumeCurve"), Qt::Key_Down); },
       {"hydraulic.setTankVolumeCurveUuid"},
       [&] { return tank().volume_curve_uuid == vc1; }},
      {"mixing model",
       [&] {
         // Moves to the tab with the water-quality inputs; the rows after this one stay on it.
         inspector->setCurrentTabIndex(3);
         QTest::keyClick(child<QComboBox>(*inspector, "entityInspectorTankMixingModel"), Qt::Key_Down);
       },
       {"hydraulic.setTankQualityMixingModel"},
       [&] { return tank().mixing_model == velto::model::HydraulicNodeTankMixingModel::TwoCompartment; }},
      {"mixing fraction",
       [&] { typeAndCommit("entityInspectorTankMixingFraction", "0.25"); },
       {"hydraulic.setTankQualityMixingFraction"},
       [&] { return tank().mixing_fraction == 0.25; }},
      {"bulk override",
       [&] { clickBox(child<QCheckBox>(*inspector, "entityInspectorTankOverrideBulk")); },
       {"hydraulic.setTankOverrideBulkReaction"},
       [&] { return tank().override_bulk_reaction; }},
      {"bulk coefficient",
       [&] { typeAndCommit("entityInspectorTankBulkCoefficient", "-0.5"); },
       {"hydraulic.setTankBulkReactionCoefficient"},
       [&] { return tank().bulk_reaction.coefficient == -0.5; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.act();
    // Taking the log also empties it, so each row is compared with its own operations alone.
    EXPECT_EQ(row.operations, log.take());
    EXPECT_TRUE(row.stored());
  }

  // Another view's edits show at once: the curve form's volumes follow the new levels.
  inspector->setCurrentTabIndex(1);
  ASSERT_TRUE(data->setTankWaterLevelMinimumM(uuid, 3.0));
  // The minimum level moves to 3 m, halfway between VC1's points at 2 and 4 m, so the derived
  // volume is 200 m3. No event processing comes in between: the panel updates within the model
  // call.
  EXPECT_EQ(200.0, tankSpin(*inspector, "entityInspectorTankMinimumVolume")->value());
  EXPECT_EQ(3.0, tankSpin(*inspector, "entityInspectorTankMinimumLevel")->value());

  // Typing a maximum volume while another view leaves the maximum-volume form: the typed text
  // is dropped for the derived value, and Return writes nothing.
  ASSERT_TRUE(data->setTankGeometryInputType(uuid, HydraulicNodeTankGeometryInputType::MaximumVolume));
  UnitNumericSpinBox* maximum = tankSpin(*inspector, "entityInspectorTankMaximumVolume");
  maximum->setFocus();
  QTest::keyClick(maximum, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(maximum, QStringLiteral("999"));
  ASSERT_TRUE(data->setTankGeometryInputType(uuid, HydraulicNodeTankGeometryInputType::Cylindrical));
  // Had the text stayed pending, a later Return or focus loss could store 999 in a field the
  // cylindrical form does not let the user write.
  EXPECT_FALSE(maximum->pendingText().has_value());
  EXPECT_TRUE(maximum->isReadOnly());
  QTest::keyClick(maximum, Qt::Key_Return);
  // 400 is the value from the maximum volume row above, kept through the later changes of form.
  EXPECT_EQ(400.0, tank().volume_at_maximum_level_m3);
  // These three are the test's own model calls since the last take; the typing and the Return
  // added none.
  EXPECT_EQ(QStringList({"hydraulic.setTankWaterLevelMinimumM", "hydraulic.setTankGeometryInputType",
                         "hydraulic.setTankGeometryInputType"}),
            log.take());
}

// The mixing fraction is open for input under the two-compartment model, the bulk coefficient
// under its override, and the coefficient's unit depends on the reaction order. The test opens
// each gate in turn and checks both the enabled state and the setter.
TEST_F(TankInspector, QualityInputsFollowTheMixingModelOverrideAndReactionOrder) {
  NetworkHydraulic network = tankNetwork();
  network.nodes_tanks[0].mixing_fraction = 1.5;  // out of range as stored
  const auto data = velto::test::modelOf(network);
  const QUuid uuid = network.nodes_tanks.first().uuid;
  EditLog log(*data);
  EntityInspectorTank inspector(data.get(), uuid, nullptr);
  UnitNumericSpinBox* fraction = tankSpin(inspector, "entityInspectorTankMixingFraction");
  UnitNumericSpinBox* coefficient = tankSpin(inspector, "entityInspectorTankBulkCoefficient");
  // The fraction's unit is "1", which is shown as no suffix.
  EXPECT_EQ(QString(), fraction->suffix());
  EXPECT_FALSE(fraction->isEnabled());
  EXPECT_FALSE(coefficient->isEnabled());
  EXPECT_FALSE(fraction->binding.setter(0.5));  // not two-compartment

  // Index 1 is the two-compartment model.
  child<QComboBox>(inspector, "entityInspectorTankMixingModel")->setCurrentIndex(1);
  EXPECT_TRUE(fraction->isEnabled());
  struct Fraction {
    double value;
    bool accepted;
  };
  // Both limits are included: 0 and 1 are accepted, while 1.5, -0.1 and NaN are refused and leave
  // the stored value alone. After the run the model therefore holds 1.0, the last accepted value.
  for (const Fraction& f : {Fraction{0.0, true}, Fraction{1.0, true}, Fraction{1.5, false},
                            Fraction{-0.1, false}, Fraction{kNaN, false}}) {
    SCOPED_TRACE(f.value);
    EXPECT_EQ(f.accepted, fraction->binding.setter(f.value));
  }
  EXPECT_EQ(1.0, data->tank(uuid)->mixing_fraction);

  child<QCheckBox>(inspector, "entityInspectorTankOverrideBulk")->setChecked(true);
  EXPECT_TRUE(coefficient->isEnabled());
  // Just two fraction writes appear although the setter was called six times: refused values, and
  // the call made before the mixing model changed, leave no operation behind.
  EXPECT_EQ(QStringList({"hydraulic.setTankQualityMixingModel", "hydraulic.setTankQualityMixingFraction",
                         "hydraulic.setTankQualityMixingFraction", "hydraulic.setTankOverrideBulkReaction"}),
            log.take());
  struct Order {
    double order;
    QString suffix;
    bool writable;
  };
  // For order n the concentration part is (mg/L)^(1-n): order 2 gives ^-1, 1.5 gives ^-0.5, 0.5
  // gives ^0.5, and order 1 leaves plain /d. Order -2 gets the zero-order unit and not an exponent
  // of 3. A NaN order has no unit, so writing is refused.
  const Order orders[] = {
      {1.0, velto::units::NumericText::suffix(QStringLiteral("/d")), true},
      {0.0, velto::units::NumericText::suffix(QStringLiteral("(mg/L)/d")), true},
      {-2.0, velto::units::NumericText::suffix(QStringLiteral("(mg/L)/d")), true},
      {2.0, velto::units::NumericText::suffix(QStringLiteral("(mg/L)^-1/d")), true},
      {1.5, velto::units::NumericText::suffix(QStringLiteral("(mg/L)^-0.5/d")), true},
      {0.5, velto::units::NumericText::suffix(QStringLiteral("(mg/L)^0.5/d")), true},
      {kNaN, velto::units::NumericText::suffix(QStringLiteral("invalid reaction order")), false},
  };
  // Follows what the model should hold. The six writable orders take it from 0.25 to 1.5; the NaN
  // row then tries 1.75 and must leave 1.5. Steps of 0.25 are exact in binary, so the comparison
  // can be exact.
  double written = 0.0;
  for (const Order& o : orders) {
    SCOPED_TRACE(o.order);
    // Starts from the model's current network, so the coefficient written in the previous round is
    // carried along with the new order.
    NetworkHydraulic changed = data->networkHydraulic();
    changed.nodes_tanks[0].bulk_reaction.order = o.order;
    data->replaceNetworkHydraulic(changed, {});
    EXPECT_EQ(o.suffix, coefficient->suffix());
    // Stays enabled even for the NaN order: the override controls that state, and the refusal
    // comes from the setter.
    EXPECT_TRUE(coefficient->isEnabled());
    const double next = written + 0.25;
    EXPECT_EQ(o.writable, coefficient->binding.setter(next));
    written = o.writable ? next : written;
    EXPECT_EQ(written, data->tank(uuid)->bulk_reaction.coefficient);
  }

  // A time basis per hour changes the unit text and the number shown, not the stored value.
  QJsonObject hourly = tankUnits(false);
  hourly.insert("first_order_bulk_reaction_coefficient", "/h");
  velto::test::useUnits(hourly);
  // The order is still the NaN of the last row, so a new time basis alone does not bring back a
  // valid unit.
  EXPECT_TRUE(coefficient->suffix().endsWith(QStringLiteral("invalid reaction order")));
  NetworkHydraulic firstOrder = data->networkHydraulic();
  // Coefficient first, then order: -2.4 per day at first order.
  firstOrder.nodes_tanks[0].bulk_reaction = {-2.4, 1.0};
  data->replaceNetworkHydraulic(firstOrder, {});
  EXPECT_EQ(velto::units::NumericText::suffix(QStringLiteral("/h")), coefficient->suffix());
  // -2.4 per day / 24 = -0.1 per hour. The shown number is a conversion, hence the tolerance,
  // while the stored one must match exactly.
  EXPECT_NEAR(-0.1, coefficient->value(), 1e-12);
  EXPECT_EQ(-2.4, data->tank(uuid)->bulk_reaction.coefficient);
}

// Opens each tank, visits the tabs, folds the group, and switches units and language there and
// back. None of that is an edit, so a widget that writes back a rounded or default value while
// refreshing is caught here.
TEST_F(TankInspector, OpeningTanksOfTheSharedNetworksRecordsNoEdit) {
  // The generated network adds the dangling curve reference to the tanks from the shared input
  // files.
  std::vector<std::pair<QString, NetworkHydraulic>> networks = {{"generated", tankNetwork(true)}};
  for (const char* name : {"Net1.inp", "Net3.inp", "Net6.inp"}) {
    networks.emplace_back(QString::fromLatin1(name), velto::test::sharedInpNetwork(name));
  }
  for (const auto& [name, network] : networks) {
    SCOPED_TRACE(name.toStdString());
    const auto data = velto::test::modelOf(network);
    const QByteArray before = velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic());
    EditLog log(*data);
    QWidget host;
    host.show();
    for (const HydraulicNodeTank& tank : data->networkHydraulic().nodes_tanks) {
      // Lives on the stack although it has a parent: it is destroyed at the end of each pass and
      // removes itself from the host, so there is no double delete.
      EntityInspectorTank inspector(data.get(), tank.uuid, &host);
      inspector.show();
      for (int tab = 0; tab < 5; ++tab) {
        inspector.setCurrentTabIndex(tab);
        QCoreApplication::processEvents();
      }
      auto* group =
          inspector.findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorTankGeometryGroup"));
      group->setChecked(false);
      group->setChecked(true);
      // Display values are converted to feet and back. If a refresh were taken as input, rounding
      // could alter the stored metres.
      velto::test::useUnits(tankUnits(true));
      ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
      velto::test::deliverLanguageChange();
      velto::test::useUnits(tankUnits(false));
      velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
      velto::test::deliverLanguageChange();
    }
    EXPECT_TRUE(log.operations.isEmpty());
    // Complements the log: the bytes would also show a change that reached the network without a
    // logged operation.
    EXPECT_EQ(before, velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic()));
  }
}

// Follows the user's path from selecting a tank to editing it in the dock, then checks units,
// language and layout direction on that same inspector. The typed text must survive a language
// change and then be discarded without a write.
TEST_F(TankInspector, TheDockShowsASelectedTankInSiUsAndArabicAndGermanKeepsTypedText) {
  const auto data = velto::test::modelOf(tankNetwork());
  QMainWindow window;
  window.resize(1000, 1000);
  auto* dock = new EntityInspectorDock(data.get(), &window);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QUuid uuid = data->networkHydraulic().nodes_tanks.first().uuid;
  // Selection goes through the model; the dock reacts by creating or showing the matching
  // inspector, so the cast right after depends on it.
  data->setSelectedUuid(InfrastructureEntity::Tank, uuid);
  auto* inspector = qobject_cast<EntityInspectorTank*>(dock->currentInspector());
  ASSERT_NE(nullptr, inspector);
  // Created after the selection, so the log covers what is done in the panel.
  EditLog log(*data);
  QTabBar* bar = inspector->tabs()->tabBar();
  // Clicks the tab itself, which checks that tab 1 can be reached by mouse and makes the diameter
  // editor visible.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  UnitNumericSpinBox* diameter = tankSpin(*inspector, "entityInspectorTankDiameter");
  ASSERT_TRUE(diameter->isVisible());
  // The click goes to the inner line edit, since that is the part of a spin box that takes mouse
  // focus for typing.
  QTest::mouseClick(diameter->findChild<QLineEdit*>(), Qt::LeftButton);
  QTest::keyClick(diameter, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(diameter, QStringLiteral("20"));
  QTest::keyClick(diameter, Qt::Key_Tab);  // focus loss commits
  EXPECT_EQ(QStringList({"hydraulic.setTankDiameterM"}), log.take());
  EXPECT_EQ(20.0, data->tank(uuid)->diameter_m);
  // The derived area follows: pi x 20 x 20 / 4.
  EXPECT_NEAR(314.159, tankSpin(*inspector, "entityInspectorTankArea")->value(), 1e-3);

  // Captures the whole window, dock included, and fails the test if the picture cannot be saved.
  const auto shoot = [&](const char* name) {
    EXPECT_TRUE(
        velto::test::saveArtifact(window, QStringLiteral("entity_details_tank_") + QLatin1String(name)));
  };
  shoot("si");
  velto::test::useUnits(tankUnits(true));
  EXPECT_EQ(QStringLiteral("\u00A0ft"), diameter->suffix());
  // 20 m / 0.3048 = 65.617 ft; the diameter is stored in metres, and this is the converted display
  // value.
  EXPECT_NEAR(20.0 / 0.3048, diameter->value(), 1e-3);
  EXPECT_EQ(velto::units::NumericText::suffix(QStringLiteral("ft2")),
            tankSpin(*inspector, "entityInspectorTankArea")->suffix());
  shoot("us");
  // Back to metres before typing, as the text compared below ends in the metric unit.
  velto::test::useUnits(tankUnits(false));

  diameter->setFocus();
  QTest::keyClick(diameter, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(diameter, QStringLiteral("42"));
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  velto::test::deliverLanguageChange();
  // The text was typed but not committed, so the language refresh must keep the 42 and not reload
  // the stored 20.
  EXPECT_EQ(QStringLiteral("42\u00A0m"), diameter->findChild<QLineEdit*>()->text());
  EXPECT_NE(QStringLiteral("Geometry / Levels"),
            inspector->findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorTankGeometryGroup"))
                ->title());
  // Escape drops the pending 42. Otherwise it could be committed on a later focus loss, and the
  // log would not be empty at the end.
  QTest::keyClick(diameter, Qt::Key_Escape);

  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("ar")));
  velto::test::deliverLanguageChange();
  EXPECT_TRUE(inspector->isRightToLeft());
  shoot("ar");
  // Covers everything since the diameter edit was taken from the log: unit switches, two languages
  // and the abandoned text.
  EXPECT_TRUE(log.operations.isEmpty());
}

}  // namespace
