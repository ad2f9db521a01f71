/*
 * Checks that numeric spin boxes show a stored value in the unit chosen in the context and keep a
 * half-typed edit apart from the model. The tests change the context and then call refreshUnits or
 * refreshDerived by hand. On a unit refresh the box reads the model through its getter and takes
 * suffix, decimals and range from the unit. The energy price box does the same for a price per
 * unit of energy.
 */
#include <velto/app/widgets/unit_numeric_spin_box.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using velto::app::NumericEditState;
using velto::app::UnitEnergyPriceSpinBox;
using velto::app::UnitNumericSpinBox;

const QString nbsp = QStringLiteral("\u00A0");

void setUnits(velto::units::UnitPresentationContext& context, const QJsonObject& units) {
  context.units = units;
  ++context.revision;
  context.callListeners();
}

struct LengthBox {
  std::optional<double> model = 12.5;
  std::vector<double> writes;
  velto::units::UnitPresentationContext context;
  // Declared last, so the box is destroyed first, while the members its callbacks use still exist.
  std::unique_ptr<UnitNumericSpinBox> box;

  explicit LengthBox(const char* quantity = "length", const char* modelUnit = "m") {
    context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // Both callbacks capture this, so a LengthBox has to stay at the address where it was built.
    box = std::make_unique<UnitNumericSpinBox>([this] { return model; },
                                               [this](double v) {
                                                 writes.push_back(v);
                                                 model = v;
                                                 return true;
                                               },
                                               quantity, modelUnit, -10000.0, 10000.0, 0.1, 3, nullptr);
  }
  QString text() const { return box->findChild<QLineEdit*>()->text(); }
};

TEST(UnitNumericSpinBoxTest, DecimalsRangeAndSuffixFollowTheDisplayUnit) {
  struct Case {
    const char* unit;
    int decimals;
    QString suffix;
  };
  // A kilometre is 1000 metres, so three more decimals keep the millimetre visible: 3 + 3 = 6. A
  // foot is shorter than a metre and stays at 3.
  const Case cases[] = {{"m", 3, nbsp + "m"}, {"ft", 3, nbsp + "ft"}, {"km", 6, nbsp + "km"}};
  LengthBox f;
  for (const Case& c : cases) {
    setUnits(f.context, {{"length", c.unit}});
    ASSERT_TRUE(f.box->refreshUnits(f.context)) << c.unit;
    EXPECT_EQ(c.decimals, f.box->decimals()) << c.unit;
    EXPECT_EQ(c.suffix, f.box->suffix()) << c.unit;
    EXPECT_NEAR(*velto::units::convert("length", 10000.0, "m", c.unit), f.box->maximum(), 1e-3)
        << c.unit;  // rounded to the decimals
  }
  setUnits(f.context, {{"length", "m"}});
  f.box->refreshUnits(f.context);
  EXPECT_EQ("12.5" + nbsp + "m", f.text());  // three decimals, trailing zeros dropped
}

TEST(UnitNumericSpinBoxTest, PoliciesAndUnusableUnits) {
  LengthBox f;
  setUnits(f.context, {{"length", "m"}});
  f.context.policies.insert(
      "length", velto::units::NumericFormatPolicy{velto::units::NumericNotation::Fixed, 4, true, true});
  ASSERT_TRUE(f.box->refreshUnits(f.context));
  EXPECT_EQ(4, f.box->decimals());
  EXPECT_TRUE(f.box->isGroupSeparatorShown());
  // A count of significant digits gives no fixed number of decimals, so the box returns to the 3
  // it was built with.
  f.context.policies.insert("length", velto::units::NumericFormatPolicy{
                                          velto::units::NumericNotation::Significant, 9, false, true});
  ASSERT_TRUE(f.box->refreshUnits(f.context));
  EXPECT_EQ(3, f.box->decimals());

  setUnits(f.context, {{"length", "m3/h"}});  // not a length unit
  EXPECT_FALSE(f.box->refreshUnits(f.context));
  EXPECT_FALSE(f.box->isEnabled());
  setUnits(f.context, {{"length", "ft"}});
  EXPECT_TRUE(f.box->refreshUnits(f.context));
  EXPECT_TRUE(f.box->isEnabled());
}

TEST(UnitNumericSpinBoxTest, AProfileSwitchKeepsTheTypedTextAndAGravityChangeCancelsIt) {
  LengthBox f;
  setUnits(f.context, {{"length", "m"}});
  f.box->refreshUnits(f.context);
  f.box->show();
  f.box->findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(f.box.get(), "20");
  // The edit is still open, so the new unit waits: replacing the suffix now would turn a typed 20
  // m into 20 ft.
  setUnits(f.context, {{"length", "ft"}});
  f.box->refreshUnits(f.context);
  EXPECT_EQ("20" + nbsp + "m", f.text());
  // Escape drops the 20 and lets the waiting unit in, so the box shows 12.5 / 0.3048, about 41.01
  // ft.
  QTest::keyClick(f.box.get(), Qt::Key_Escape);
  EXPECT_EQ(nbsp + "ft", f.box->suffix());
  EXPECT_NEAR(12.5 / 0.3048, f.box->value(), 1e-3);

  f.box->findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(f.box.get(), "20");
  // A gravity change ends an open edit even in a length box. The empty writes below show that
  // neither typed 20 reached the model.
  f.context.setSpecificGravity(1.1);
  f.box->refreshUnits(f.context);
  EXPECT_EQ(NumericEditState::Idle, f.box->binding.state);
  EXPECT_NEAR(12.5 / 0.3048, f.box->value(), 1e-3);
  EXPECT_TRUE(f.writes.empty());
}

TEST(UnitNumericSpinBoxTest, PressureFollowsTheSpecificGravity) {
  LengthBox f("pressure_head", "m");
  f.model = 10.0;
  setUnits(f.context, {{"pressure_head", "kPa"}});
  ASSERT_TRUE(f.box->refreshUnits(f.context));
  // 10 m of head is about 98 kPa at gravity 1 and twice that at gravity 2.
  const double atOne = f.box->value();
  f.context.setSpecificGravity(2.0);
  ASSERT_TRUE(f.box->refreshUnits(f.context));
  EXPECT_NEAR(2.0 * atOne, f.box->value(), 1e-2);
}

TEST(UnitNumericSpinBoxTest, DerivedValuesShowOrSayNotAvailable) {
  LengthBox f;
  setUnits(f.context, {{"length", "km"}});
  f.box->refreshDerived(f.context, 2500.0);
  EXPECT_EQ(2.5, f.box->value());
  EXPECT_TRUE(f.box->specialValueText().isEmpty());
  f.box->refreshDerived(f.context, std::nullopt);
  EXPECT_EQ("[Not available]", f.text());
}

TEST(UnitEnergyPriceSpinBoxTest, RangeStepDecimalsAndSuffixPerEnergyUnit) {
  struct Case {
    const char* unit;
    QString currency;
    double maximum;
    int decimals;
    QString suffix;
  };
  // One kWh is 3.6 MJ, so a price per MJ is the kWh price divided by 3.6, and the maximum falls
  // from 1000 to about 277.8. The decimals grow by the power of ten that covers the factor: 5 + 1
  // for 3.6, 5 + 7 for 3.6e6.
  const Case cases[] = {
      {"kW.h", "EUR", 1000.0, 5, nbsp + "EUR/kWh"},
      {"MJ", "EUR", 1000.0 / 3.6, 6, nbsp + "EUR/MJ"},
      {"J", "", 1000.0 / 3.6e6, 12, nbsp + "/J"},
  };
  std::optional<double> price = 0.0123;
  UnitEnergyPriceSpinBox box([&price] { return price; }, [](double) { return true; }, nullptr);
  velto::units::UnitPresentationContext context;
  for (const Case& c : cases) {
    setUnits(context, {{"energy", c.unit}});
    ASSERT_TRUE(box.refreshUnits(context, c.currency)) << c.unit;
    EXPECT_EQ(0.0, box.minimum());
    EXPECT_NEAR(c.maximum, box.maximum(), c.maximum * 1e-9) << c.unit;
    EXPECT_EQ(c.decimals, box.decimals()) << c.unit;
    EXPECT_EQ(c.suffix, box.suffix()) << c.unit;
  }
  price = -1.0;  // cannot be shown
  setUnits(context, {{"energy", "kW.h"}});
  EXPECT_FALSE(box.refreshUnits(context, "EUR"));
  EXPECT_FALSE(box.isEnabled());
  // Negative prices are refused on the way back to the model too.
  EXPECT_FALSE(box.binding.fromDisplay(-0.5, "kW.h").has_value());
}

}  // namespace
