/*
 * Runs the overlay's frame cache with hand-made cameras and a recorder instead of real drawing, to
 * show when a build is kept, shifted or redone. A frame first asks reuse(), and only if that
 * refuses does build() call the draw function, perhaps with a viewport widened by a margin. The
 * offset returned by either call places the build on screen. What one frame leaves in the overlay
 * decides the next, so the order of the frames in a test matters.
 */
#include <velto/map/map_editor_overlay_frame.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velto::map {
namespace {

// A power of two, so whole-pixel pans are exact in a double and offsets can be compared with
// EXPECT_EQ.
constexpr double kScale = 1 << 20;  // pixels per world unit

struct Recorder {
  std::vector<QSizeF> viewports;
  std::size_t vertices = 100;
  // The function captures this, so the recorder must outlive the build. It also checks that the
  // camera was widened together with the viewport it is given.
  MapEditorOverlayFrame::Draw draw() {
    return [this](const MapBgfx2d::Camera& camera, const QSizeF& viewport) {
      EXPECT_EQ(camera.viewportWidth, viewport.width());
      EXPECT_EQ(camera.viewportHeight, viewport.height());
      viewports.push_back(viewport);
      // Only the first draw of a build reports `vertices`; a second draw in the same frame reports
      // 100. This lets a widened draw be too large while the plain one after it is accepted.
      return viewports.size() == 1 ? vertices : std::size_t{100};
    };
  }
};

// The pan is given in screen pixels and moves the camera's centre by that many parts of kScale.
// The two revision numbers are just starting values; the tests look at whether they change.
MapEditorOverlayFrame::View viewAt(double panX, double panY = 0.0) {
  MapEditorOverlayFrame::View view;
  view.camera = MapBgfx2d::Camera{0.5 + panX / kScale, 0.5 + panY / kScale, kScale, 800.0, 600.0};
  view.viewport = QSizeF(800.0, 600.0);
  view.pixelRatio = 1.0;
  view.textCacheGeneration = 3;
  view.tileSelectionRevision = 7;
  return view;
}

// One frame as the editor's builder runs it: reuse when allowed, else build.
struct Frame {
  bool built;
  QPointF offset;
};
Frame frame(MapEditorOverlayFrame& overlay, const MapEditorOverlayFrame::View& view, bool cameraChanged,
            bool reusable, Recorder& recorder) {
  QPointF offset;
  if (overlay.reuse(view, cameraChanged, &offset))
    return {false, offset};
  // Cleared only when a build follows, so after a reused frame the list still describes the last
  // build.
  recorder.viewports.clear();
  return {true, overlay.build(view, reusable, recorder.draw())};
}

TEST(MapEditorOverlayFrame, APanBuildsOnceWithAMarginAndThenShiftsTheBuild) {
  MapEditorOverlayFrame overlay;
  Recorder recorder;
  EXPECT_TRUE(frame(overlay, viewAt(0), false, true, recorder).built) << "the first frame always builds";
  EXPECT_EQ(overlay.margin(), 0.0);
  const Frame still = frame(overlay, viewAt(0), false, true, recorder);
  EXPECT_FALSE(still.built);
  EXPECT_EQ(still.offset, QPointF(0, 0));

  // The pan starts: one build widened by 20 % of the longer side on every border.
  const Frame start = frame(overlay, viewAt(5), true, true, recorder);
  EXPECT_TRUE(start.built);
  // 0.2 × 800 is 160, so the build measures 800 + 320 by 600 + 320, and its top left corner lies
  // 160 pixels outside the viewport.
  EXPECT_EQ(start.offset, QPointF(-160, -160));
  EXPECT_EQ(recorder.viewports, std::vector<QSizeF>({QSizeF(1120, 920)}));
  // Later frames of the pan draw nothing and return a growing offset.
  for (const double pan : {15.0, 40.0, 165.0}) {
    const Frame shifted = frame(overlay, viewAt(pan, -20), true, true, recorder);
    EXPECT_FALSE(shifted.built) << pan;
    // Offsets count from the build made at pan 5. At pan 15 x is -160 - 10 = -170, while the
    // vertical pan of -20 gives y = -140.
    EXPECT_EQ(shifted.offset, QPointF(-160 - (pan - 5), -160 + 20)) << pan;
  }
  // At 165 the view has moved 160 pixels from the build and just uses up the margin. At 166 it
  // needs 161, so the build no longer covers it.
  EXPECT_TRUE(frame(overlay, viewAt(166), true, true, recorder).built) << "the pan left the margin";

  // The margin is at most 400 pixels.
  MapEditorOverlayFrame large;
  MapEditorOverlayFrame::View wide = viewAt(0);
  wide.viewport = QSizeF(3000, 1000);
  wide.camera.viewportWidth = 3000;
  wide.camera.viewportHeight = 1000;
  // 20 % of 3000 would be 600, which the limit cuts to 400. The first frame only sets up a build;
  // the pan of 2 pixels after it asks for the margin.
  frame(large, wide, false, true, recorder);
  wide.camera.centerX += 2 / kScale;
  frame(large, wide, true, true, recorder);
  EXPECT_EQ(large.margin(), 400.0);
}

TEST(MapEditorOverlayFrame, AnythingShownBesidesThePanForcesABuild) {
  using View = MapEditorOverlayFrame::View;
  const struct {
    const char* name;
    std::function<void(View&)> change;
  } cases[] = {
      {"zoom", [](View& v) { v.camera.worldSize *= 1.01; }},
      {"resize",
       [](View& v) {
         v.viewport.setWidth(801);
         v.camera.viewportWidth = 801;
       }},
      {"pixel ratio", [](View& v) { v.pixelRatio = 2.0; }},
      {"atlas reset", [](View& v) { v.textCacheGeneration += 1; }},
      {"tile selection", [](View& v) { v.tileSelectionRevision += 1; }},
  };
  for (const auto& c : cases) {
    MapEditorOverlayFrame overlay;
    Recorder recorder;
    frame(overlay, viewAt(0), false, true, recorder);
    frame(overlay, viewAt(5), true, true, recorder);
    ASSERT_GT(overlay.margin(), 0.0);
    // One pixel from the build at pan 5, which the margin covers easily, so the frame would be
    // reused if it were not for the single change of the case.
    View changed = viewAt(6);
    c.change(changed);
    EXPECT_TRUE(frame(overlay, changed, true, true, recorder).built) << c.name;
  }
}

TEST(MapEditorOverlayFrame, EditingGesturesBuildOnEveryCameraChange) {
  MapEditorOverlayFrame overlay;
  Recorder recorder;
  frame(overlay, viewAt(0), false, false, recorder);
  // The same small pan that would be widened with reuse allowed gives a plain build here, and the
  // next pan has to build again.
  EXPECT_TRUE(frame(overlay, viewAt(2), true, false, recorder).built);
  EXPECT_EQ(overlay.margin(), 0.0) << "a gesture's build is not widened";
  EXPECT_TRUE(frame(overlay, viewAt(3), true, false, recorder).built);
  // With the camera still, the last build stands even during a gesture.
  EXPECT_FALSE(frame(overlay, viewAt(3), false, false, recorder).built);
}

TEST(MapEditorOverlayFrame, ATooLargeWidenedBuildIsRebuiltWithoutMarginAtThatZoom) {
  MapEditorOverlayFrame overlay;
  Recorder recorder;
  frame(overlay, viewAt(0), false, true, recorder);
  recorder.vertices = MapEditorOverlayFrame::kMarginVertexLimit + 1;
  const Frame start = frame(overlay, viewAt(5), true, true, recorder);
  // Two draws in a single frame: the widened one exceeds the vertex limit, and the plain one
  // replaces it. Its offset is zero because nothing lies outside the viewport.
  EXPECT_EQ(recorder.viewports, std::vector<QSizeF>({QSizeF(1120, 920), QSizeF(800, 600)}));
  EXPECT_EQ(start.offset, QPointF(0, 0));
  // The overlay remembers the zoom at which the margin failed, so later frames there do not pay
  // for a wasted wide draw.
  EXPECT_EQ(overlay.fallbackScale(), kScale);
  // At this zoom builds stay unwidened and are not reused during the pan.
  recorder.vertices = 100;
  EXPECT_TRUE(frame(overlay, viewAt(6), true, true, recorder).built);
  EXPECT_FALSE(overlay.reusable());
  EXPECT_TRUE(frame(overlay, viewAt(7), true, true, recorder).built);
  EXPECT_EQ(recorder.viewports, std::vector<QSizeF>({QSizeF(800, 600)}));
  // A new zoom tries the margin again.
  MapEditorOverlayFrame::View zoomed = viewAt(7);
  zoomed.camera.worldSize *= 2;
  frame(overlay, zoomed, true, true, recorder);
  // One pixel at the doubled scale, so the second frame is a pure pan at the new zoom and gets its
  // margin.
  zoomed.camera.centerX += 1 / zoomed.camera.worldSize;
  frame(overlay, zoomed, true, true, recorder);
  EXPECT_EQ(overlay.margin(), 160.0);
}

TEST(MapEditorOverlayFrame, OffsetsAndMarginsSnapToDevicePixels) {
  MapEditorOverlayFrame overlay;
  Recorder recorder;
  MapEditorOverlayFrame::View view = viewAt(0);
  view.pixelRatio = 1.5;
  view.viewport = QSizeF(801, 601);
  view.camera.viewportWidth = 801;
  view.camera.viewportHeight = 601;
  frame(overlay, view, false, true, recorder);
  view.camera.centerX += 1 / kScale;
  frame(overlay, view, true, true, recorder);
  // ceil(160.2 × 1.5) / 1.5
  EXPECT_DOUBLE_EQ(overlay.margin(), 241.0 / 1.5);
  // 0.3 pixels are 0.45 device pixels at this ratio, so the exact offset falls between two device
  // pixels and has to be rounded.
  view.camera.centerX += 0.3 / kScale;
  const Frame shifted = frame(overlay, view, true, true, recorder);
  ASSERT_FALSE(shifted.built);
  // (−0.3 − margin) × 1.5 = −241.45, rounded to −241 device pixels.
  EXPECT_NEAR(shifted.offset.x(), -241.0 / 1.5, 1e-9);
  // Nothing moved vertically, so y is the plain margin, which is already a whole number of device
  // pixels.
  EXPECT_NEAR(shifted.offset.y(), -241.0 / 1.5, 1e-9);
}

}  // namespace
}  // namespace velto::map
