#include <velto/app/footer_status_bar.h>
#include <velto/app/shell_timer.h>
#include <velto/units/unit_profile_manager.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using velto::map::CoordinateUTM;
using velto::model::CoordinateWGS84;

namespace {

struct Footer {
  QWidget window;
  velto::app::FooterStatusBar* footer = new velto::app::FooterStatusBar(&window);
  velto::app::ManualShellTimer* clock = new velto::app::ManualShellTimer;
  QLabel* latitude = footer->findChild<QLabel*>(QStringLiteral("footerLatitude"));
  QLabel* longitude = footer->findChild<QLabel*>(QStringLiteral("footerLongitude"));
  QLabel* height = footer->findChild<QLabel*>(QStringLiteral("footerHeight"));
  QLabel* easting = footer->findChild<QLabel*>(QStringLiteral("footerUtmEasting"));
  QLabel* northing = footer->findChild<QLabel*>(QStringLiteral("footerUtmNorthing"));
  QDoubleSpinBox* zoom = footer->findChild<QDoubleSpinBox*>(QStringLiteral("footerZoom"));

  Footer() {
    footer->setThrottleTimer(clock);
    window.show();
  }
};

CoordinateWGS84 at(double latitude, std::optional<double> altitude = std::nullopt) {
  return CoordinateWGS84{12.5, latitude, altitude};
}

}  // namespace

TEST(FooterStatusBar, ShowsTheFirstChangeAtOnceAndTheLatestAtPeriodEnd) {
  Footer f;
  EXPECT_EQ(f.height->text(), QStringLiteral("Height: —"));
  f.footer->setMapCoordinatesWGS84(at(47.1, 510.256));
  EXPECT_EQ(f.latitude->text(), QStringLiteral("WGS 84 Lat: 47.10000"));
  EXPECT_EQ(f.longitude->text(), QStringLiteral("Lon: 12.50000"));
  EXPECT_EQ(f.height->text(), QStringLiteral("Height: 510.26\u00a0m"));
  EXPECT_TRUE(f.clock->isActive());

  f.footer->setMapCoordinatesWGS84(at(47.2));
  f.footer->setMapCoordinatesWGS84(at(47.3));
  EXPECT_EQ(f.latitude->text(), QStringLiteral("WGS 84 Lat: 47.10000"));  // held within the period
  f.clock->fire();
  EXPECT_EQ(f.latitude->text(), QStringLiteral("WGS 84 Lat: 47.30000"));
  EXPECT_EQ(f.height->text(), QStringLiteral("Height: —"));
  EXPECT_FALSE(f.clock->isActive());  // the timeout does not restart the period

  f.footer->setMapCoordinatesWGS84(at(47.4));  // after the period: at once again
  EXPECT_EQ(f.latitude->text(), QStringLiteral("WGS 84 Lat: 47.40000"));
}

TEST(FooterStatusBar, WritesUtmAndUpsZones) {
  struct Case {
    CoordinateUTM position;
    QString easting;
    QString northing;
  };
  const QList<Case> cases{
      {{500000.004, 5210000.5, 33, true}, "UTM 33N E: 500000.00 m", "N: 5210000.50 m"},
      {{712345.678, 8765432.1, 18, false}, "UTM 18S E: 712345.68 m", "N: 8765432.10 m"},
      {{2000000, 1900000, 0, true}, "UPS N E: 2000000.00 m", "N: 1900000.00 m"},
  };
  for (const Case& c : cases) {
    Footer f;
    f.footer->setMapCoordinatesUTM(c.position);
    EXPECT_EQ(f.easting->text(), c.easting);
    EXPECT_EQ(f.northing->text(), c.northing);
  }
}

TEST(FooterStatusBar, ClearingDropsShownAndPendingPositions) {
  Footer f;
  f.footer->setMapCoordinatesWGS84(at(47.1, 20.0));
  f.footer->setMapCoordinatesUTM({500000, 5210000, 33, true});  // pending within the period
  f.footer->clearMapCoordinates();
  EXPECT_TRUE(f.latitude->text().isEmpty());
  EXPECT_TRUE(f.longitude->text().isEmpty());
  EXPECT_TRUE(f.easting->text().isEmpty());
  EXPECT_TRUE(f.northing->text().isEmpty());
  EXPECT_EQ(f.height->text(), QStringLiteral("Height: —"));
  f.clock->fire();
  EXPECT_TRUE(f.easting->text().isEmpty());
}

TEST(FooterStatusBar, ZoomEditorBelongsToTheUserWhileFocused) {
  Footer f;
  QSignalSpy edited(f.footer, &velto::app::FooterStatusBar::zoomEdited);
  f.footer->setMapZoom(12.5);
  EXPECT_DOUBLE_EQ(f.zoom->value(), 12.5);
  EXPECT_EQ(edited.count(), 0);  // values the footer sets itself never emit

  f.window.activateWindow();
  f.zoom->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.zoom->hasFocus(); }));
  f.clock->fire();
  f.footer->setMapZoom(3.0);  // dropped, not shown later
  f.clock->fire();
  EXPECT_DOUBLE_EQ(f.zoom->value(), 12.5);

  f.zoom->selectAll();
  QTest::keyClicks(f.zoom, QStringLiteral("7.25"));
  QTest::keyClick(f.zoom, Qt::Key_Return);
  ASSERT_EQ(edited.count(), 1);
  EXPECT_DOUBLE_EQ(edited.at(0).at(0).toDouble(), 7.25);
}

TEST(FooterStatusBar, AltitudeFollowsTheDisplayUnitAtOnce) {
  Footer f;
  f.footer->setMapCoordinatesWGS84(at(47.1, 100.0));
  EXPECT_EQ(f.height->text(), QStringLiteral("Height: 100.00\u00a0m"));
  velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  const QJsonObject before = context.units;
  context.units.insert(QStringLiteral("altitude"), QStringLiteral("ft"));
  ++context.revision;
  context.callListeners();
  EXPECT_EQ(f.height->text(), QStringLiteral("Height: 328.08\u00a0ft"));
  context.units = before;
  ++context.revision;
  context.callListeners();
}
