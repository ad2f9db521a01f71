// The map view's labels drawn on a real OpenGL device into a host's frame buffer and read back:
// Net1 at a fixed camera, and the shifted redraw while the map pans within the build margin.

#include "map_gl_test_support.h"
#include "test_paths.h"

#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/simulation/epanet_runner.h>

#include <QFontDatabase>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace velto::map {
namespace {

constexpr int kLabelsWidth = 480;
constexpr int kLabelsHeight = 360;

class LabelHost : public test::FixedSizeHost {
public:
  LabelHost() : FixedSizeHost(QSize(kLabelsWidth, kLabelsHeight), QColor(200, 100, 50)) {}
  QFont mapViewFont() const override {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.0);  // 12 pixels at 96 DPI after the labels' 0.92
    return font;
  }
};

bool dark(QColor c) {
  return c.red() < 70 && c.green() < 90 && c.blue() < 150;
}
bool white(QColor c) {
  return c.red() > 235 && c.green() > 235 && c.blue() > 235;
}

class LabelsGlTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    VELTO_REQUIRE_SHARED_NETWORKS();
    VELTO_REQUIRE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")),
                  "DejaVu Sans is missing");
    ASSERT_FALSE(BgfxDeviceManager::shared().hasOwner());
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    context_.setFormat(format);
    ASSERT_TRUE(context_.create());
    surface_.setFormat(context_.format());
    surface_.create();
    ASSERT_TRUE(context_.makeCurrent(&surface_));
    fbo_ = std::make_unique<QOpenGLFramebufferObject>(kLabelsWidth, kLabelsHeight);
    ASSERT_TRUE(fbo_->bind());

    const auto path = velto::test::sharedNetwork("Net1.inp");
    const simulation::EpanetResultImport imported =
        simulation::EpanetRunner().importInp(QString::fromStdString(path.string()));
    ASSERT_TRUE(imported.status.success) << imported.status.message.toStdString();
    snapshot_ = app::buildNetworkRenderSnapshot(imported.network, 1, 1);
    ASSERT_GT(snapshot_.nodes.size(), 5);
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    for (const app::NetworkRenderNode& node : snapshot_.nodes) {
      west = std::min(west, node.coordinate.longitude_deg);
      east = std::max(east, node.coordinate.longitude_deg);
      south = std::min(south, node.coordinate.latitude_deg);
      north = std::max(north, node.coordinate.latitude_deg);
    }
    centreLon_ = (west + east) / 2;
    centreLat_ = (south + north) / 2;
    // The network's width over about half the view.
    zoom_ = std::log2(kLabelsWidth * 0.5 * 360.0 / std::max(east - west, 1e-9) / 256.0);
    model_.setView(centreLon_, centreLat_, zoom_, QSize(kLabelsWidth, kLabelsHeight));
    view_ =
        std::make_unique<MapBgfxMapView>(&model_, &host_, MapBgfxMapView::RenderTarget::HostGraphicsContext);
    view_->setNetworkSnapshot(snapshot_);
  }
  void TearDown() override {
    if (view_) {
      view_->releaseHostContext();
      view_.reset();
    }
    fbo_.reset();
    context_.doneCurrent();
  }
  QImage frame() {
    EXPECT_TRUE(view_->renderHostFrame({&context_, false}));
    return fbo_->toImage(true).convertToFormat(QImage::Format_RGB32);
  }
  // Frames until the labels are built, drawn and faded in.
  QImage settledFrame() {
    QImage image = frame();
    EXPECT_TRUE(test::waitFor([&] {
      image = frame();
      return !view_->labelsDirty();
    }));
    return frame();
  }
  // The placed labels on screen.
  QList<QRect> placedRects() const {
    QList<QRect> rects;
    const QPointF offset = view_->labelDrawOffset();
    for (const MapBgfxLabels::Placed& p : view_->labels().placed) {
      rects.append(QRectF(p.rect.x + offset.x(), p.rect.y + offset.y(), p.rect.width, p.rect.height)
                       .toAlignedRect()
                       .intersected(QRect(0, 0, kLabelsWidth, kLabelsHeight)));
    }
    return rects;
  }
  static int count(const QImage& image, const QRect& rect, bool (*test)(QColor)) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x)
        n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
  }

  QOpenGLContext context_;
  QOffscreenSurface surface_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  MapModel model_;
  LabelHost host_;
  std::unique_ptr<MapBgfxMapView> view_;
  app::NetworkRenderSnapshot snapshot_;
  double centreLon_ = 0, centreLat_ = 0, zoom_ = 0;
};

TEST_F(LabelsGlTest, Net1IsLabelledWhereLabelsFit) {
  frame();
  const QImage without = frame();
  // With every switch off nothing is built.
  EXPECT_EQ(view_->labelBuilds(), 0U);

  MapLabelSettings settings;
  settings.showNodeIds = true;
  settings.showLinkIds = true;
  view_->setLabelSettings(settings);
  EXPECT_TRUE(view_->labelsDirty());
  const QImage with = settledFrame();
  const QList<QRect> rects = placedRects();
  ASSERT_GE(rects.size(), 8);
  // Every id of Net1 is written somewhere: its two reservoirs/tanks and its junctions first.
  QStringList texts;
  for (const MapBgfxLabels::Placed& p : view_->labels().placed)
    texts.append(p.text);
  EXPECT_TRUE(texts.contains(QStringLiteral("9"))) << texts.join(u' ').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("2"))) << texts.join(u' ').toStdString();

  // Dark text with a white halo in every placed rectangle.
  for (const QRect& rect : rects) {
    EXPECT_GT(count(with, rect, dark), 3) << rect.x() << "," << rect.y();
    EXPECT_GT(count(with, rect.adjusted(-2, -2, 2, 2), white), 3) << rect.x() << "," << rect.y();
  }
  // Nothing anywhere else: the frame differs from the unlabelled one only around the labels.
  int outside = 0;
  for (int y = 0; y < kLabelsHeight; ++y) {
    for (int x = 0; x < kLabelsWidth; ++x) {
      if (with.pixel(x, y) == without.pixel(x, y))
        continue;
      const bool near = std::any_of(rects.begin(), rects.end(),
                                    [&](const QRect& r) { return r.adjusted(-3, -3, 3, 3).contains(x, y); });
      outside += near ? 0 : 1;
    }
  }
  EXPECT_EQ(outside, 0);

  // The same settings and formats again ask for a frame but no new layout; a new format does.
  view_->setLabelSettings(settings);
  view_->setLabelValueFormats({}, {});
  EXPECT_TRUE(view_->redrawRequested());
  EXPECT_FALSE(view_->labelsDirty());
  view_->setLabelValueFormats({true, 1.0, 0.0}, {});
  EXPECT_TRUE(view_->labelsDirty());
  frame();

  // A hidden junction loses its label.
  const auto labelled = [&](const QString& id) {
    for (const MapBgfxLabels::Placed& p : view_->labels().placed)
      if (p.text == id && mapRenderKeyKind(p.key) == InfrastructureEntity::Junction)
        return true;
    return false;
  };
  ASSERT_TRUE(labelled(QStringLiteral("13")));
  for (const app::NetworkRenderNode& node : snapshot_.nodes)
    if (node.id == QStringLiteral("13"))
      view_->setHiddenEntityUuids({node.uuid});
  settledFrame();
  EXPECT_FALSE(labelled(QStringLiteral("13")));
  EXPECT_TRUE(labelled(QStringLiteral("12")));
  view_->setHiddenEntityUuids({});
  settledFrame();

  // A renamed junction (a new visual revision, the same geometry) shows its new id.
  app::NetworkRenderSnapshot renamed = snapshot_;
  renamed.visualRevision = 2;
  for (app::NetworkRenderNode& node : renamed.nodes)
    if (node.id == QStringLiteral("13"))
      node.id = QStringLiteral("J13");
  view_->setNetworkSnapshot(renamed);
  settledFrame();
  EXPECT_TRUE(labelled(QStringLiteral("J13")));
  EXPECT_FALSE(labelled(QStringLiteral("13")));
  view_->setNetworkSnapshot(snapshot_);
  settledFrame();

  // Switched off, the labels are gone.
  view_->setLabelSettings({});
  const QImage off = frame();
  int changed = 0;
  for (int y = 0; y < kLabelsHeight; ++y)
    for (int x = 0; x < kLabelsWidth; ++x)
      changed += off.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
  EXPECT_EQ(changed, 0);
}

TEST_F(LabelsGlTest, PanningWithinTheMarginShiftsWithoutRebuilding) {
  MapLabelSettings settings;
  settings.showNodeIds = true;
  view_->setLabelSettings(settings);
  settledFrame();
  const std::uint64_t first = view_->labelBuilds();
  EXPECT_EQ(view_->labelDrawOffset(), QPointF(0, 0));

  // The first pan at this zoom lays the labels out for the view grown by the margin.
  const double degreesPerPixel = 360.0 / (256.0 * std::exp2(zoom_));
  model_.setView(centreLon_ + 4 * degreesPerPixel, centreLat_, zoom_, QSize(kLabelsWidth, kLabelsHeight));
  settledFrame();
  const std::uint64_t second = view_->labelBuilds();
  EXPECT_GT(second, first);
  const double margin = -view_->labelDrawOffset().x();
  EXPECT_EQ(margin, std::ceil(std::min(kLabelsWidth * 0.2, 400.0)));
  const QImage before = frame();
  const QList<QRect> rectsBefore = placedRects();
  ASSERT_FALSE(rectsBefore.isEmpty());

  // 20 pixels further east: the same labels, drawn 20 pixels further left.
  model_.setView(centreLon_ + 24 * degreesPerPixel, centreLat_, zoom_, QSize(kLabelsWidth, kLabelsHeight));
  const QImage after = frame();
  EXPECT_EQ(view_->labelBuilds(), second);
  EXPECT_NEAR(view_->labelDrawOffset().x(), -margin - 20, 1e-6);
  const QList<QRect> rectsAfter = placedRects();
  ASSERT_EQ(rectsAfter.size(), rectsBefore.size());
  int compared = 0;
  for (qsizetype i = 0; i < rectsBefore.size(); ++i) {
    const QRect& a = rectsBefore[i];
    const QRect b = a.translated(-20, 0);
    if (!QRect(0, 0, kLabelsWidth, kLabelsHeight).contains(b) ||
        !QRect(0, 0, kLabelsWidth, kLabelsHeight).contains(a))
      continue;
    EXPECT_EQ(rectsAfter[i], b);
    EXPECT_NEAR(count(after, b, dark), count(before, a, dark), 2);
    ++compared;
  }
  EXPECT_GT(compared, 0);

  // Panning past the margin builds anew.
  model_.setView(centreLon_ + (24 + margin + 10) * degreesPerPixel, centreLat_, zoom_,
                 QSize(kLabelsWidth, kLabelsHeight));
  frame();
  EXPECT_GT(view_->labelBuilds(), second);
}

}  // namespace
}  // namespace velto::map
