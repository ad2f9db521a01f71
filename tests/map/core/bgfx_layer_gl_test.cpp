// The GPU layer on a real OpenGL 3.3 core context: capabilities, the embedded shaders and their
// failures, and what each fixed fragment computation draws.

#include "map_gl_test_support.h"

#include <velto/map/bgfx.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QColor>
#include <QImage>
#include <QOpenGLContext>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace velto::map {
namespace {

using test::MessageLog;

// A device on an off-screen surface, drawing into a small frame buffer of its own.
class LayerTest : public test::GlDeviceTest {
protected:
  // Leaves view 0 bound to the 8x8 target with a recognisable clear colour, so a test can tell a
  // pixel that was drawn from one that was only cleared.
  void SetUp() override {
    GlDeviceTest::SetUp();
    // A skip or a fatal assertion in the base SetUp returns from that function alone, so this one
    // has to stop by itself before it calls into a device that may not exist.
    if (IsSkipped() || HasFatalFailure())
      return;
    target_ = bgfx::createFrameBuffer(8, 8, bgfx::TextureFormat::RGBA8);
    ASSERT_TRUE(bgfx::isValid(target_));
    bgfx::setViewFrameBuffer(0, target_);
    bgfx::setViewClear(0, bgfx::clear::Color, kSentinel);
  }
  // googletest runs TearDown even after a SetUp that skipped or failed, so the body first asks
  // whether there is a device. The target has to go before the device that owns it is shut down.
  void TearDown() override {
    if (bgfx::getCaps() != nullptr) {
      bgfx::destroy(target_);
      shutDown();
    }
  }

  // Draws a quad over the whole target with constant varyings and returns its centre pixel.
  QColor drawConstant(bgfx::ProgramHandle program, std::array<float, 4> colour,
                      std::array<float, 2> texcoord) {
    // Eight floats make up a vertex here: two of position, four of colour, two of texture
    // coordinate. The loop below writes them in this order with no padding, so the layout and the
    // loop have to change together.
    bgfx::VertexLayout layout;
    layout.begin()
        .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
        .add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Float)
        .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
        .end();
    bgfx::TransientVertexBuffer tvb;
    bgfx::allocTransientVertexBuffer(&tvb, 4, layout);
    // This is an EXPECT and not an ASSERT because the ASSERT macros return without a value, which
    // a function returning QColor cannot do.
    EXPECT_NE(tvb.data, nullptr);
    // Strip order: bottom left, bottom right, top left, top right. The two triangles 0-1-2 and
    // 1-2-3 then fill the whole of clip space.
    const std::array<std::array<float, 2>, 4> corners = {{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
    auto* out = reinterpret_cast<float*>(tvb.data);
    for (const auto& corner : corners) {
      *out++ = corner[0];
      *out++ = corner[1];
      // The same colour and texture coordinate go to all four corners, so interpolation yields
      // exactly these values at each fragment and the pixel read back is the shader's result for
      // one known input.
      for (float c : colour) {
        *out++ = c;
      }
      *out++ = texcoord[0];
      *out++ = texcoord[1];
    }
    bgfx::setVertexBuffer(0, &tvb);
    // No blend flag is set, so the shader's output, alpha included, replaces what the target held.
    // That is why the tests compare with unblended colours, and why a cleared pixel means that the
    // fragment wrote nothing.
    bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::PtTriStrip);
    bgfx::submit(0, program);
    // The frame has to run before the read below, since submit only queues the draw. Uniforms and
    // textures that the program needs are set by the caller before this helper is entered.
    bgfx::frame();
    return bgfx::readPixels(target_).pixelColor(4, 4);
  }

  // Joins the plain vertex shader to one embedded fragment shader, so that a test chooses the
  // fragment's inputs directly through drawConstant instead of going through the map's own vertex
  // shaders.
  bgfx::ProgramHandle programWith(const char* fragment) {
    const bgfx::ShaderHandle vs = bgfx::createShader(bgfx::ShaderStage::Vertex, kPassThrough);
    const bgfx::ShaderHandle fs = MapBgfxBackend::loadShader(fragment);
    EXPECT_TRUE(bgfx::isValid(vs));
    EXPECT_TRUE(bgfx::isValid(fs)) << fragment;
    // The last argument hands both shaders to the program, so callers destroy only the program.
    return bgfx::createProgram(vs, fs, true);
  }

  // Read as red, green, blue, alpha from the highest byte down, which gives the four values in
  // kCleared. Both have to change together.
  static constexpr std::uint32_t kSentinel = 0x10203040;
  // The outputs are named after the varyings that the fragment shaders read. Positions pass
  // through unchanged, so the quads in these tests are given directly in clip space.
  static constexpr const char* kPassThrough = R"(#version 330 core
in vec2 a_position;
in vec4 a_color0;
in vec2 a_texcoord0;
out vec4 v_color0;
out vec2 v_texcoord0;
void main() {
  gl_Position = vec4(a_position, 0.0, 1.0);
  v_color0 = a_color0;
  v_texcoord0 = a_texcoord0;
}
)";
  // Draws a quad over the whole target in `view` sampling `texture` at (0.5, v) and returns the
  // target's centre pixel.
  QColor drawConstantIn(bgfx::ViewId view, bgfx::ProgramHandle program, bgfx::UniformHandle sampler,
                        bgfx::TextureHandle texture, float v) {
    bgfx::VertexLayout layout;
    layout.begin()
        .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
        .add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Float)
        .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
        .end();
    bgfx::TransientVertexBuffer tvb;
    bgfx::allocTransientVertexBuffer(&tvb, 4, layout);
    EXPECT_NE(tvb.data, nullptr);
    auto* out = reinterpret_cast<float*>(tvb.data);
    // The same strip order as in drawConstant, so the quad covers the whole view.
    for (const auto& [x, y] : std::array<std::array<float, 2>, 4>{{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}}) {
      // Position, then four zeros for the colour, then the texture coordinate. The colour is
      // unused by a program that only samples, but it has to be written to keep the eight-float
      // stride.
      for (float f : {x, y, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, v}) {
        *out++ = f;
      }
    }
    bgfx::setVertexBuffer(0, &tvb);
    bgfx::setTexture(0, sampler, texture);
    bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::PtTriStrip);
    bgfx::submit(view, program);
    // This runs everything queued so far and not just this quad, so a caller can submit to an
    // earlier view first and have this draw sample the result within the same frame.
    bgfx::frame();
    // The pixel comes from target_ whichever view was named, so the caller must have bound that
    // view to target_ beforehand.
    return bgfx::readPixels(target_).pixelColor(4, 4);
  }

  // Made in SetUp and destroyed in TearDown. A test that replaces the device has to put a frame
  // buffer of the new device here, or TearDown would destroy a handle from the old one.
  bgfx::FrameBufferHandle target_;
};

std::array<int, 4> rgba(const QColor& c) {
  return {c.red(), c.green(), c.blue(), c.alpha()};
}

// Turns channel values into the bytes an RGBA8 target stores: clamped to 0..1, scaled by 255 and
// rounded. For example 0.2 becomes 51, 0.5 becomes 128 (from 127.5) and 1.5 becomes 255.
std::array<int, 4> expected(double r, double g, double b, double a) {
  const auto q = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return {q(r), q(g), q(b), q(a)};
}

// Allows a difference of one level per channel, because the reference is computed in double and
// the GPU works in float with its own rounding: 0.5 may be stored as 127 or as 128.
void expectNear(const std::array<int, 4>& actual, const std::array<int, 4>& wanted) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_LE(std::abs(actual[static_cast<std::size_t>(i)] - wanted[static_cast<std::size_t>(i)]), 1)
        << "channel " << i << ": " << actual[static_cast<std::size_t>(i)] << " against "
        << wanted[static_cast<std::size_t>(i)];
  }
}

const std::array<int, 4> kCleared = {0x10, 0x20, 0x30, 0x40};

// The same cubic as GLSL's smoothstep, used to compute reference values on the CPU. It needs e0
// below e1, since it divides by their difference. With edges 0.75 and 1, x = 0.9 gives t = 0.6 and
// a result of 0.36 * 1.8 = 0.648.
double smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Checks the device's limits and then the life of textures and uniforms. Texture contents are
// checked by fetching single texels in a shader, and leaks by comparing the live object count at
// each stage.
TEST_F(LayerTest, ReportsCapabilitiesAndCountsItsObjects) {
  const bgfx::Caps* caps = bgfx::getCaps();
  ASSERT_NE(caps, nullptr);
  EXPECT_EQ(caps->rendererType, bgfx::RendererType::OpenGL);
  EXPECT_EQ(bgfx::getRendererType(), bgfx::RendererType::OpenGL);
  EXPECT_GE(caps->limits.maxTextureSize, 4096u);
  EXPECT_NE(caps->supported & bgfx::caps::SwapChain, 0u);
  EXPECT_NE(
      caps->formats[static_cast<std::size_t>(bgfx::TextureFormat::RGBA32F)] & bgfx::caps_format::Texture2D,
      0);
  bgfx::Init second;
  EXPECT_FALSE(bgfx::init(second));  // one device per process

  // Textures: creation and partial updates of RGBA8 and RGBA32F, checked by drawing them.
  const std::int64_t before = bgfx::liveGlObjects();
  // Sixteen bytes, exactly what a 2x2 RGBA8 texture takes. They are all zero, so the one red texel
  // written later stands out.
  std::vector<std::byte> texels(2 * 2 * 4, std::byte{0});
  const bgfx::TextureHandle rgba8 = bgfx::createTexture2D(
      2, 2, false, 1, bgfx::TextureFormat::RGBA8, bgfx::sampler::Point | bgfx::sampler::UvwClamp, texels);
  const std::array<float, 4> half = {0.25f, 0.5f, 0.75f, 1.0f};
  // Made without initial data. Only texel 3 is written before it is read, so the contents of the
  // other three do not matter.
  const bgfx::TextureHandle rgba32f =
      bgfx::createTexture2D(4, 1, false, 1, bgfx::TextureFormat::RGBA32F, bgfx::sampler::Point);
  ASSERT_TRUE(bgfx::isValid(rgba8));
  ASSERT_TRUE(bgfx::isValid(rgba32f));
  EXPECT_EQ(bgfx::liveGlObjects(), before + 2);
  // Three bytes cannot fill sixteen, so creation is refused. The zero width in the next check is
  // refused as well, and the count after both shows that neither left a GL object behind.
  EXPECT_FALSE(bgfx::isValid(
      bgfx::createTexture2D(2, 2, false, 1, bgfx::TextureFormat::RGBA8, 0, std::span(texels.data(), 3))));
  EXPECT_FALSE(bgfx::isValid(bgfx::createTexture2D(0, 2, false, 1, bgfx::TextureFormat::RGBA8)));
  EXPECT_EQ(bgfx::liveGlObjects(), before + 2);
  // Writes one texel at x 3, y 0. The update just below writes x 1, y 1 of the other texture. Both
  // offsets are non-zero, so an update that ignored its offset would put the data where the shader
  // does not look.
  bgfx::updateTexture2D(rgba32f, 0, 0, 3, 0, 1, 1, std::as_bytes(std::span(half)));
  const std::array<std::uint8_t, 4> red = {255, 0, 0, 255};
  bgfx::updateTexture2D(rgba8, 0, 0, 1, 1, 1, 1, std::as_bytes(std::span(red)));

  const bgfx::ShaderHandle vs = bgfx::createShader(bgfx::ShaderStage::Vertex, kPassThrough);
  // texelFetch reads by integer coordinate without filtering or wrapping, so the result depends
  // only on the two texels that were updated.
  const bgfx::ShaderHandle fs = bgfx::createShader(bgfx::ShaderStage::Fragment, R"(#version 330 core
in vec2 v_texcoord0;
out vec4 bgfx_FragColor;
uniform sampler2D s_floats;
uniform sampler2D s_bytes;
uniform vec4 u_pick;
void main() {
  bgfx_FragColor = u_pick.x > 0.5 ? texelFetch(s_floats, ivec2(3, 0), 0) : texelFetch(s_bytes, ivec2(1, 1), 0);
}
)");
  const bgfx::ProgramHandle program = bgfx::createProgram(vs, fs, true);
  ASSERT_TRUE(bgfx::isValid(program));
  const bgfx::UniformHandle floats = bgfx::createUniform("s_floats", bgfx::UniformType::Sampler);
  const bgfx::UniformHandle bytes = bgfx::createUniform("s_bytes", bgfx::UniformType::Sampler);
  const bgfx::UniformHandle pick = bgfx::createUniform("u_pick", bgfx::UniformType::Vec4);
  // Creating a uniform again under the same name and type gives back the same handle, not a second
  // one.
  EXPECT_EQ(bgfx::createUniform("u_pick", bgfx::UniformType::Vec4).idx, pick.idx);
  // The first round reads the float texture and the second the byte texture. Both stay bound to
  // their units, so this also shows that each sampler reaches its own unit.
  for (float choice : {1.0f, 0.0f}) {
    const std::array<float, 4> value = {choice, 0, 0, 0};
    bgfx::setUniform(pick, value.data());
    bgfx::setTexture(0, floats, rgba32f);
    bgfx::setTexture(1, bytes, rgba8);
    const QColor pixel = drawConstant(program, {0, 0, 0, 0}, {0, 0});
    expectNear(rgba(pixel), choice > 0.5f ? expected(0.25, 0.5, 0.75, 1.0) : expected(1, 0, 0, 1));
  }
  // One destroy for each of the two createUniform calls that returned this handle.
  bgfx::destroy(pick);
  bgfx::destroy(pick);
  bgfx::destroy(floats);
  bgfx::destroy(bytes);
  bgfx::destroy(program);
  bgfx::destroy(rgba8);
  bgfx::destroy(rgba32f);
  EXPECT_EQ(bgfx::liveGlObjects(), before);
}

// Covers two rules: a view is cleared only in a frame that touches it or draws into it, and views
// run by number whatever the order of submission.
TEST_F(LayerTest, ViewsClearOnlyWhenTouchedAndDrawInViewOrder) {
  const bgfx::ProgramHandle program = programWith("fs_network_2d");
  ASSERT_TRUE(bgfx::isValid(program));
  bgfx::frame();  // nothing touched: the target keeps whatever it held
  bgfx::touch(0);
  bgfx::frame();
  expectNear(rgba(bgfx::readPixels(target_).pixelColor(0, 0)), kCleared);
  // View 1 draws over view 0 although it was submitted first.
  bgfx::setViewFrameBuffer(1, target_);
  bgfx::setViewRect(0, 0, 0, 8, 8);
  // The quad below spans the whole clip space, but the view's rectangle squeezes it into pixel
  // columns 0 to 3. Column 1 therefore shows the quad and column 6 keeps the clear colour.
  bgfx::setViewRect(1, 0, 0, 4, 8);  // the left half only
  bgfx::VertexLayout layout;
  layout.begin()
      .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
      .add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Float)
      .end();
  // Four green vertices of six floats each: x, y and then the colour.
  const std::array<float, 24> quad = {-1, -1, 0, 1, 0, 1, 1, -1, 0, 1, 0, 1,
                                      -1, 1,  0, 1, 0, 1, 1, 1,  0, 1, 0, 1};
  const bgfx::VertexBufferHandle vb = bgfx::createVertexBuffer(std::as_bytes(std::span(quad)), layout);
  // A triangle list, since the state set below lacks the strip flag: 0-1-2 is the lower left half
  // of the quad and 2-1-3 the upper right half.
  const std::array<std::uint16_t, 6> indices = {0, 1, 2, 2, 1, 3};
  const bgfx::IndexBufferHandle ib = bgfx::createIndexBuffer(std::as_bytes(std::span(indices)));
  bgfx::setVertexBuffer(0, vb);
  bgfx::setIndexBuffer(ib);
  bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA);
  bgfx::submit(1, program);
  // View 0 is touched after view 1 was submitted. If views ran in submission order, this clear
  // would come last and wipe out the green.
  bgfx::touch(0);
  bgfx::frame();
  const QImage image = bgfx::readPixels(target_);
  expectNear(rgba(image.pixelColor(1, 4)), {0, 255, 0, 255});
  expectNear(rgba(image.pixelColor(6, 4)), kCleared);
  // The touch of view 0 clears but is not counted as a draw.
  EXPECT_EQ(bgfx::getStats()->numDraw, 1u);
  bgfx::destroy(vb);
  bgfx::destroy(ib);
  bgfx::destroy(program);
  // Releases view 1 from the target, which TearDown is about to destroy.
  bgfx::setViewFrameBuffer(1, {});
}

// Goes through the ways a load can fail: a name with no resource, a source that does not compile,
// a program with one shader missing, and two shaders that load but do not link together.
TEST_F(LayerTest, ShaderFailuresWarnAndLeakNothing) {
  const std::int64_t before = bgfx::liveGlObjects();
  // The log has to exist before the first load, so that it catches the warnings checked below.
  MessageLog log;
  EXPECT_FALSE(bgfx::isValid(MapBgfxBackend::loadShader("vs_nothing_here")));
  EXPECT_TRUE(
      log.contains(QStringLiteral("bgfx shader resource missing vs_nothing_here for renderer OpenGL")));
  EXPECT_FALSE(bgfx::isValid(MapBgfxBackend::loadShader("fs_broken_test")));
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx rejected shader fs_broken_test")));
  // The vertex shader loads here and only the fragment shader is missing. The count at the end
  // shows that the shader already made is released too.
  EXPECT_FALSE(bgfx::isValid(MapBgfxBackend::loadProgram("vs_imagery_2d", "fs_missing")));
  EXPECT_FALSE(bgfx::isValid(MapBgfxBackend::loadProgram("vs_imagery_2d", "fs_unlinked_test")));
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx rejected program vs_imagery_2d + fs_unlinked_test")));
  EXPECT_EQ(bgfx::liveGlObjects(), before);
}

TEST_F(LayerTest, EveryEmbeddedProgramLinks) {
  const std::int64_t before = bgfx::liveGlObjects();
  const std::vector<std::pair<const char*, const char*>> programs = {
      {"vs_network_2d", "fs_marker_2d"}, {"vs_network_2d", "fs_heatmap_2d"},
      {"vs_line_2d", "fs_network_2d"},   {"vs_icon_2d", "fs_icon_2d"},
      {"vs_flow_2d", "fs_flow_2d"},      {"vs_imagery_2d", "fs_imagery_2d"}};
  for (const auto& [vs, fs] : programs) {
    const bgfx::ProgramHandle program = MapBgfxBackend::loadProgram(vs, fs);
    EXPECT_TRUE(bgfx::isValid(program)) << vs << " + " << fs;
    // Only the program itself is left: its two shaders are already gone once loadProgram returns,
    // otherwise the count would be higher by up to three.
    EXPECT_EQ(bgfx::liveGlObjects(), before + 1);
    bgfx::destroy(program);
  }
  EXPECT_EQ(bgfx::liveGlObjects(), before);
}

// Each block repeats one fragment shader's formula in double arithmetic and compares it with the
// pixel drawn for the same inputs. A change to a shader's formula needs the same change here.
TEST_F(LayerTest, FragmentComputationsMatchTheirFormulas) {
  // Four different values, so that swapped channels show up. The 0.8 in the formulas below is this
  // alpha.
  const std::array<float, 4> colour = {0.2f, 0.4f, 0.6f, 0.8f};
  {
    SCOPED_TRACE("fs_network_2d");
    const bgfx::ProgramHandle program = programWith("fs_network_2d");
    expectNear(rgba(drawConstant(program, colour, {0, 0})), expected(0.2, 0.4, 0.6, 0.8));
    bgfx::destroy(program);
  }
  {
    const bgfx::ProgramHandle program = programWith("fs_marker_2d");
    const bgfx::UniformHandle style = bgfx::createUniform("u_marker_style", bgfx::UniformType::Vec4);
    // The soft edge is 1/radius wide, with the radius taken as at least 1. Radius 4 fades from
    // 0.75 to 1, while 0.5 counts as 1 and fades over the whole range from 0 to 1.
    for (double radius : {4.0, 0.5}) {
      // The last values sit around the rim. For radius 4, d = 0.99 still has a coverage of about
      // 0.005, so a pixel with alpha near 1 of 255 is written, while d = 1.0 has none and leaves
      // the clear colour.
      for (double d : {0.3, 0.8, 0.9, 0.99, 1.0, 1.2}) {
        SCOPED_TRACE(QStringLiteral("fs_marker_2d radius %1 d %2").arg(radius).arg(d).toStdString());
        const std::array<float, 4> value = {static_cast<float>(radius), 0, 0, 0};
        bgfx::setUniform(style, value.data());
        // For radius 4 and d = 0.9, smoothstep gives 0.648 and the coverage is 0.352, so the
        // expected alpha is 0.8 * 0.352 = 0.28, or 72 of 255.
        const double coverage = 1.0 - smoothstep(1.0 - 1.0 / std::max(radius, 1.0), 1.0, d);
        const auto pixel = rgba(drawConstant(program, colour, {static_cast<float>(d), 0}));
        // Colour is not scaled by the coverage; only alpha is. With no coverage the fragment must
        // write nothing, so the clear colour has to survive.
        expectNear(pixel, coverage <= 0.0 ? kCleared : expected(0.2, 0.4, 0.6, 0.8 * coverage));
      }
    }
    bgfx::destroy(style);
    bgfx::destroy(program);
  }
  {
    const bgfx::ProgramHandle program = programWith("fs_heatmap_2d");
    const bgfx::UniformHandle style = bgfx::createUniform("u_heatmap_style", bgfx::UniformType::Vec4);
    // The second pair goes past both limits: opacity 1.5 counts as 1 and a solid part of 0.95 as
    // 0.9. The third has no opacity, so none of its distances may draw anything.
    for (const auto& [opacity, solid] :
         std::vector<std::pair<double, double>>{{0.8, 0.3}, {1.5, 0.95}, {0.0, 0.2}}) {
      for (double d : {0.1, 0.4, 0.6, 0.9, 1.0}) {
        SCOPED_TRACE(QStringLiteral("fs_heatmap_2d %1 %2 d %3").arg(opacity).arg(solid).arg(d).toStdString());
        const std::array<float, 4> value = {static_cast<float>(opacity), static_cast<float>(solid), 0, 0};
        bgfx::setUniform(style, value.data());
        const double core = std::clamp(solid, 0.0, 0.9);
        // The fall-off bends at mid, where the weight is one half. With a solid part of 0.3, mid
        // is 0.3 + 0.7 * 0.4375 = 0.60625. The cap of 0.9 on core keeps both stretches longer than
        // zero, so the divisions below are defined.
        const double mid = core + (1.0 - core) * 0.4375;
        // Weight 1 inside the core, then a straight line down to 0.5 at mid and another to 0 at
        // the rim. For core 0.3, d = 0.4 gives 1 - 0.5 * 0.1 / 0.30625 = 0.837, and d = 0.9 gives
        // about 0.127.
        const double weight = d <= core  ? 1.0
                              : d <= mid ? 1.0 - 0.5 * (d - core) / (mid - core)
                                         : 0.5 * (1.0 - (d - mid) / (1.0 - mid));
        const double alpha = weight * std::clamp(opacity, 0.0, 1.0) * 0.8;
        // The distance goes in the second texture coordinate here, while the marker shader above
        // takes it in the first.
        const auto pixel = rgba(drawConstant(program, colour, {0, static_cast<float>(d)}));
        // Unlike the marker, the expected colour is multiplied by alpha. Weight 0.837 at opacity
        // 0.8 gives alpha 0.536, so red is 0.2 * 0.536, or 27 of 255. Alpha of 0.001 or less must
        // leave the target untouched.
        expectNear(pixel, d >= 1.0 || alpha <= 0.001
                              ? kCleared
                              : expected(0.2 * alpha, 0.4 * alpha, 0.6 * alpha, alpha));
      }
    }
    bgfx::destroy(style);
    bgfx::destroy(program);
  }
  {
    const bgfx::ProgramHandle program = programWith("fs_flow_2d");
    const bgfx::UniformHandle style = bgfx::createUniform("u_flow_style", bgfx::UniformType::Vec4);
    const double s = 10.0, w = 1.5;
    const std::array<float, 4> value = {static_cast<float>(s), static_cast<float>(w), 0, 0};
    // Distance from point p to the segment from a to b: p is projected onto the line and t is
    // clamped to 0..1, so beyond an end the distance to that end counts. The two ends must differ,
    // or the division is by zero.
    const auto segment = [](double px, double py, double ax, double ay, double bx, double by) {
      const double abx = bx - ax, aby = by - ay;
      const double t = std::clamp(((px - ax) * abx + (py - ay) * aby) / (abx * abx + aby * aby), 0.0, 1.0);
      return std::hypot(px - (ax + abx * t), py - (ay + aby * t));
    };
    // The points cover the middle between the arms, a point on the upper arm, one close to the
    // tip, the far end of an arm, the open back of the arrow and one just below the lower arm.
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{0, 0}, {0, 2}, {4.5, 0.5}, {-5, 4}, {-5, 0}, {2, -1.8}}) {
      SCOPED_TRACE(QStringLiteral("fs_flow_2d at %1,%2").arg(x).arg(y).toStdString());
      bgfx::setUniform(style, value.data());
      // The shape is two strokes meeting at a tip. With s = 10 they run from (-5, 4) and from (-5,
      // -4) to (5, 0), and the nearer one decides.
      const double d = std::min(segment(x, y, -0.5 * s, 0.4 * s, 0.5 * s, 0),
                                segment(x, y, -0.5 * s, -0.4 * s, 0.5 * s, 0));
      // With w = 1.5 a stroke is full up to distance 1 and gone from 2 on. (0, 2) lies on the
      // upper arm and gets 0.8; (0, 0) is 1.857 from both arms and gets about 0.044; (-5, 0) is
      // 3.7 away and stays clear.
      const double alpha = 0.8 * (1.0 - smoothstep(w - 0.5, w + 0.5, d));
      const auto pixel = rgba(drawConstant(program, colour, {static_cast<float>(x), static_cast<float>(y)}));
      expectNear(pixel, alpha <= 0.0 ? kCleared : expected(0.2, 0.4, 0.6, alpha));
    }
    bgfx::destroy(style);
    bgfx::destroy(program);
  }
  {
    const bgfx::ProgramHandle program = programWith("fs_icon_2d");
    const bgfx::UniformHandle atlas = bgfx::createUniform("s_icon_atlas", bgfx::UniformType::Sampler);
    // Premultiplied atlas texels: grey, saturated red, faint colour, colour within the blend ramp,
    // half-transparent blue.
    const std::vector<std::array<std::uint8_t, 4>> texels = {{128, 128, 128, 255},
                                                             {200, 40, 40, 255},
                                                             {110, 100, 100, 255},
                                                             {130, 100, 100, 255},
                                                             {0, 0, 100, 128}};
    // Each texel becomes a 1x1 texture of its own, so any texture coordinate samples exactly that
    // value.
    for (const auto& texel : texels) {
      SCOPED_TRACE(QStringLiteral("fs_icon_2d %1 %2 %3 %4")
                       .arg(texel[0])
                       .arg(texel[1])
                       .arg(texel[2])
                       .arg(texel[3])
                       .toStdString());
      const bgfx::TextureHandle texture = bgfx::createTexture2D(
          1, 1, false, 1, bgfx::TextureFormat::RGBA8, bgfx::sampler::Point, std::as_bytes(std::span(texel)));
      bgfx::setTexture(0, atlas, texture);
      const double a = texel[3] / 255.0;
      // The atlas stores colour already multiplied by alpha, so it is divided out first: blue 100
      // at alpha 128 is really 100 / 128 = 0.78. All texels listed have a non-zero alpha, which
      // this division needs.
      std::array<double, 3> c = {texel[0] / 255.0 / a, texel[1] / 255.0 / a, texel[2] / 255.0 / a};
      // The gap between the largest and the smallest channel measures how colourful a texel is.
      // Below 0.08 the texel keeps its own colour, above 0.2 it takes the vertex colour entirely,
      // and in between it is mixed.
      const double k = smoothstep(
          0.08, 0.2, *std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end()));
      for (std::size_t i = 0; i < 3; ++i) {
        // For the texel 130, 100, 100 the gap is 30 / 255 = 0.118, so k is about 0.234 and red
        // moves from 0.51 towards 0.2, ending near 0.437. The grey texel has k = 0 and does not
        // change.
        c[i] = c[i] + (colour[i] - c[i]) * k;
      }
      // The expected colour is not premultiplied again. Alpha is the texel's alpha times the
      // vertex alpha.
      expectNear(rgba(drawConstant(program, colour, {0.5f, 0.5f})), expected(c[0], c[1], c[2], 0.8 * a));
      bgfx::destroy(texture);
    }
    bgfx::destroy(atlas);
    bgfx::destroy(program);
  }
  {
    // This program uses its own vertex shader instead of the plain one, fed with the same quad and
    // attributes by drawConstant.
    const bgfx::ShaderHandle vs = MapBgfxBackend::loadShader("vs_imagery_2d");
    const bgfx::ShaderHandle fs = MapBgfxBackend::loadShader("fs_imagery_2d");
    const bgfx::ProgramHandle program = bgfx::createProgram(vs, fs, true);
    const bgfx::UniformHandle tile = bgfx::createUniform("s_tile", bgfx::UniformType::Sampler);
    const bgfx::UniformHandle background =
        bgfx::createUniform("u_imagery_background", bgfx::UniformType::Vec4);
    const std::array<std::uint8_t, 4> texel = {200, 100, 50, 255};
    const bgfx::TextureHandle texture = bgfx::createTexture2D(
        1, 1, false, 1, bgfx::TextureFormat::RGBA8, bgfx::sampler::Point, std::as_bytes(std::span(texel)));
    for (float fade : {0.0f, 0.25f, 1.0f}) {
      SCOPED_TRACE(fade);
      // The first three components are the background colour and the fourth is how far the tile
      // fades into it: 0 shows the tile alone and 1 the background alone.
      const std::array<float, 4> value = {0.0f, 0.5f, 1.0f, fade};
      bgfx::setUniform(background, value.data());
      bgfx::setTexture(0, tile, texture);
      // At fade 0.25 the tile's red 200 goes a quarter of the way to 0 and becomes 150, green 100
      // becomes 107 and blue 50 becomes 101. The vertex colour plays no part in the result.
      const auto mixed = [&](double t, double b) { return t + (b - t) * fade; };
      expectNear(rgba(drawConstant(program, colour, {0.5f, 0.5f})),
                 expected(mixed(200 / 255.0, 0.0), mixed(100 / 255.0, 0.5), mixed(50 / 255.0, 1.0), 1.0));
    }
    bgfx::destroy(texture);
    bgfx::destroy(tile);
    bgfx::destroy(background);
    bgfx::destroy(program);
  }
}

// A program that draws its vertices' colours.
bgfx::ProgramHandle vertexColourProgram(const char* passThrough) {
  const bgfx::ShaderHandle vs = bgfx::createShader(bgfx::ShaderStage::Vertex, passThrough);
  const bgfx::ShaderHandle fs = bgfx::createShader(bgfx::ShaderStage::Fragment, R"(#version 330 core
in vec4 v_color0;
out vec4 bgfx_FragColor;
void main() { bgfx_FragColor = v_color0; }
)");
  // The program takes over both shaders here as well, so the caller has one handle to destroy.
  return bgfx::createProgram(vs, fs, true);
}

// Six floats, or 24 bytes, per vertex. The quads written out as plain float arrays in these tests
// depend on this order and stride.
bgfx::VertexLayout positionColourLayout() {
  bgfx::VertexLayout layout;
  layout.begin()
      .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
      .add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Float)
      .end();
  return layout;
}

// Handles are 16-bit: every index but the invalid one names a buffer, and the last one draws.
TEST_F(LayerTest, BufferHandlesReachTheirSixteenBitRange) {
  const bgfx::ProgramHandle program = vertexColourProgram(kPassThrough);
  ASSERT_TRUE(bgfx::isValid(program));
  // Counted after the program is made, so the program has to outlive the comparison at the end and
  // is destroyed after it.
  const std::int64_t before = bgfx::liveGlObjects();
  const std::array<float, 24> quad = {-1, -1, 0, 1, 0, 1, 1, -1, 0, 1, 0, 1,
                                      -1, 1,  0, 1, 0, 1, 1, 1,  0, 1, 0, 1};
  const auto bytes = std::as_bytes(std::span(quad));
  std::vector<bgfx::VertexBufferHandle> buffers;
  // Creates buffers until one is refused; the invalid handle is the only way out of this loop.
  for (;;) {
    const bgfx::VertexBufferHandle handle = bgfx::createVertexBuffer(bytes, positionColourLayout());
    if (!bgfx::isValid(handle)) {
      break;
    }
    buffers.push_back(handle);
  }
  // The valid indices run from 0 up to one below the invalid value, so their count equals that
  // value.
  EXPECT_EQ(buffers.size(), std::size_t{bgfx::kInvalidHandle});
  // The buffer made last has the highest index, so a draw from it would fail if the index were cut
  // or mistaken for the invalid one on its way to the draw.
  bgfx::setVertexBuffer(0, buffers.back());
  bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::PtTriStrip);
  bgfx::submit(0, program);
  bgfx::frame();
  expectNear(rgba(bgfx::readPixels(target_).pixelColor(4, 4)), expected(0, 1, 0, 1));
  // A freed handle is taken again.
  bgfx::destroy(buffers[100]);
  const bgfx::VertexBufferHandle again = bgfx::createVertexBuffer(bytes, positionColourLayout());
  // The range is full apart from the index just freed, so the new buffer can only get that one.
  EXPECT_EQ(again.idx, buffers[100].idx);
  buffers[100] = again;
  for (const bgfx::VertexBufferHandle handle : buffers) {
    bgfx::destroy(handle);
  }
  EXPECT_EQ(bgfx::liveGlObjects(), before);
  bgfx::destroy(program);
}

// Transient buffers with a ceiling over their starting size grow within a frame: allocations
// past the first block keep the earlier ones valid, each draws its own vertices and indices, and
// the next frame draws the same again; past the ceiling an allocation is refused.
TEST_F(LayerTest, TransientBuffersGrowWithinAFrameUpToTheirCeiling) {
  // The limits are fixed when the device starts, so the one from SetUp is replaced. Its target
  // goes first, while its device still exists, and target_ is filled again below for TearDown.
  bgfx::destroy(target_);
  bgfx::shutdown();
  bgfx::Init init;
  init.resolution.width = 64;
  init.resolution.height = 64;
  // One frame below takes 10 + 20 + 30 + 40 = 100 vertices, 2400 bytes at 24 each, and 24 indices
  // of 2 bytes, 48 bytes in all. Both are far over these starting sizes and far under the
  // ceilings.
  init.limits.transientVbSize = 200;
  init.limits.transientIbSize = 10;
  init.limits.transientVbCeiling = 64 << 10;
  init.limits.transientIbCeiling = 1 << 10;
  ASSERT_TRUE(bgfx::init(init));
  target_ = bgfx::createFrameBuffer(8, 8, bgfx::TextureFormat::RGBA8);
  ASSERT_TRUE(bgfx::isValid(target_));
  bgfx::setViewFrameBuffer(0, target_);
  bgfx::setViewClear(0, bgfx::clear::Color, kSentinel);
  const bgfx::ProgramHandle program = vertexColourProgram(kPassThrough);
  ASSERT_TRUE(bgfx::isValid(program));
  const bgfx::VertexLayout layout = positionColourLayout();
  const std::array<std::array<float, 4>, 4> colours = {
      {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}}};
  // Quadrant q is drawn from the tail of an allocation of 10 · (q + 1) vertices (more than the
  // first block holds from the second on).
  const auto drawQuadrants = [&] {
    std::vector<std::byte*> written;
    for (int q = 0; q < 4; ++q) {
      const auto count = static_cast<std::uint32_t>(10 * (q + 1));
      // The ASSERT macros return from the lambda only, and need it to return nothing, so a failure
      // here ends this frame's drawing and the test body carries on.
      ASSERT_EQ(bgfx::getAvailTransientVertexBuffer(count, layout), count);
      bgfx::TransientVertexBuffer vertices;
      bgfx::allocTransientVertexBuffer(&vertices, count, layout);
      bgfx::TransientIndexBuffer indices;
      bgfx::allocTransientIndexBuffer(&indices, 6);
      ASSERT_NE(vertices.data, nullptr);
      ASSERT_NE(indices.data, nullptr);
      auto* out = reinterpret_cast<float*>(vertices.data);
      // Every vertex starts outside the view, and only the last four are then overwritten. Indices
      // applied to the wrong allocation or offset would hit such vertices and leave the quadrant
      // wrong.
      std::fill(out, out + count * 6, -5.0f);  // off the target
      const float x0 = q % 2 == 0 ? -1.0f : 0.0f;
      const float y0 = q < 2 ? -1.0f : 0.0f;
      // For q = 1 the allocation has 20 vertices, the quad takes 16 to 19 and the indices are 16,
      // 17, 18 and 17, 19, 18. They count from the start of the allocation, not of the shared
      // buffer.
      const std::uint16_t first = static_cast<std::uint16_t>(count - 4);
      for (int corner = 0; corner < 4; ++corner) {
        float* v = out + (first + corner) * 6;
        // The corner's low bit gives the step in x and its high bit the step in y, so corners 0 to
        // 3 go bottom left, bottom right, top left, top right of a quadrant one clip unit wide.
        v[0] = x0 + static_cast<float>(corner % 2);
        v[1] = y0 + static_cast<float>(corner / 2);
        std::copy(colours[q].begin(), colours[q].end(), v + 2);
      }
      const std::array<std::uint16_t, 6> quadIndices = {first,
                                                        static_cast<std::uint16_t>(first + 1),
                                                        static_cast<std::uint16_t>(first + 2),
                                                        static_cast<std::uint16_t>(first + 1),
                                                        static_cast<std::uint16_t>(first + 3),
                                                        static_cast<std::uint16_t>(first + 2)};
      std::memcpy(indices.data, quadIndices.data(), sizeof(quadIndices));
      written.push_back(vertices.data);
      bgfx::setVertexBuffer(0, &vertices);
      bgfx::setIndexBuffer(&indices);
      bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA);
      bgfx::submit(0, program);
    }
    // The first allocation's bytes are still what was written there.
    EXPECT_EQ(reinterpret_cast<const float*>(written.front())[0], -5.0f);
    bgfx::frame();
    const QImage image = bgfx::readPixels(target_);
    // Quadrant 0 lies at the bottom left of clip space, in the image's last rows.
    const std::array<QPoint, 4> centres = {QPoint(2, 6), QPoint(6, 6), QPoint(2, 2), QPoint(6, 2)};
    for (int q = 0; q < 4; ++q) {
      SCOPED_TRACE(q);
      const auto& c = colours[q];
      expectNear(rgba(image.pixelColor(centres[q])), expected(c[0], c[1], c[2], c[3]));
    }
  };
  drawQuadrants();
  EXPECT_EQ(bgfx::getStats()->numDraw, 4u);
  // The second round starts from buffers that have already grown, and must give the same picture
  // and the same number of draws.
  drawQuadrants();
  EXPECT_EQ(bgfx::getStats()->numDraw, 4u);

  // The last frame() has just ended, so nothing is taken yet and the whole ceiling is on offer:
  // 65536 / 24 = 2730 vertices, well under the million asked for.
  EXPECT_EQ(bgfx::getAvailTransientVertexBuffer(1u << 20, layout), (64u << 10) / layout.getStride());
  bgfx::TransientVertexBuffer tooMany;
  // One vertex more than fits, so the buffer comes back without data instead of being cut short.
  bgfx::allocTransientVertexBuffer(&tooMany, (64u << 10) / layout.getStride() + 1, layout);
  EXPECT_EQ(tooMany.data, nullptr);
  bgfx::TransientIndexBuffer tooManyIndices;
  // The ceiling of 1024 bytes holds 512 indices of two bytes, so 513 is the first count to be
  // refused.
  bgfx::allocTransientIndexBuffer(&tooManyIndices, 513);
  EXPECT_EQ(tooManyIndices.data, nullptr);
  bgfx::frame();
  bgfx::destroy(program);
}

// Four corners of a quad over clip x0..x1 (full height), in the position-colour layout, in strip
// order.
std::vector<float> stripQuad(float x0, float x1, const std::array<float, 4>& colour) {
  // The result is 24 floats in the corner order of drawConstant, so the strip flag draws it
  // without an index buffer. Positions and colours come as positionColourLayout lays them out.
  std::vector<float> out;
  for (const auto& [x, y] : std::array<std::array<float, 2>, 4>{{{x0, -1}, {x1, -1}, {x0, 1}, {x1, 1}}}) {
    out.push_back(x);
    out.push_back(y);
    out.insert(out.end(), colour.begin(), colour.end());
  }
  return out;
}

// Dynamic vertex and index buffers: rewritten in place from an element offset, grown by an update
// past their end with the earlier elements kept, refused past the end when not resizable or given
// part of an element; drawn from an element offset; leak-free.
TEST_F(LayerTest, DynamicBuffersUpdateInPlaceAndGrowKeepingWhatLiesBefore) {
  const bgfx::ProgramHandle program = vertexColourProgram(kPassThrough);
  ASSERT_TRUE(bgfx::isValid(program));
  const std::int64_t before = bgfx::liveGlObjects();
  const bgfx::VertexLayout layout = positionColourLayout();
  const std::array<float, 4> red = {1, 0, 0, 1};
  const std::array<float, 4> green = {0, 1, 0, 1};
  const std::array<float, 4> blue = {0, 0, 1, 1};

  const bgfx::DynamicVertexBufferHandle vb =
      bgfx::createDynamicVertexBuffer(4, layout, bgfx::buffer::AllowResize);
  ASSERT_TRUE(bgfx::isValid(vb));
  EXPECT_EQ(bgfx::getSize(vb), 4u);
  const std::uint64_t bytesBefore = bgfx::getStats()->dynamicBytesUpdated;
  // The returned span only borrows the vector. With a temporary it holds until the end of the
  // enclosing call expression, so it is passed straight to update and not stored.
  const auto bytesOf = [](const std::vector<float>& v) { return std::as_bytes(std::span(v)); };
  ASSERT_TRUE(bgfx::update(vb, 0, bytesOf(stripQuad(-1, 0, red))));
  // Past the end: vertices 4..7, the right half; the buffer grows and keeps 0..3.
  ASSERT_TRUE(bgfx::update(vb, 4, bytesOf(stripQuad(0, 1, green))));
  EXPECT_EQ(bgfx::getSize(vb), 8u);
  // In place from vertex 4: the right half turns blue, the size stays.
  ASSERT_TRUE(bgfx::update(vb, 4, bytesOf(stripQuad(0, 1, blue))));
  EXPECT_EQ(bgfx::getSize(vb), 8u);
  // Three accepted updates of four vertices at 24 bytes, 288 in all. The vertices carried over
  // when the buffer grew are not counted as updated.
  EXPECT_EQ(bgfx::getStats()->dynamicBytesUpdated - bytesBefore, 3u * 4 * layout.getStride());
  EXPECT_FALSE(bgfx::update(vb, 0, std::as_bytes(std::span(red)).first(3)));  // part of a vertex

  // Submits four vertices starting at the given one. Two calls before one frame() must keep
  // separate ranges, so the left half comes out red and the right half blue.
  const auto drawRange = [&](std::uint32_t first) {
    bgfx::setVertexBuffer(0, vb, first, 4);
    bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::PtTriStrip);
    bgfx::submit(0, program);
  };
  drawRange(0);
  drawRange(4);
  bgfx::frame();
  QImage image = bgfx::readPixels(target_);
  expectNear(rgba(image.pixelColor(1, 4)), expected(1, 0, 0, 1));
  expectNear(rgba(image.pixelColor(6, 4)), expected(0, 0, 1, 1));

  const bgfx::DynamicVertexBufferHandle fixed = bgfx::createDynamicVertexBuffer(4, layout);
  ASSERT_TRUE(bgfx::isValid(fixed));
  EXPECT_TRUE(bgfx::update(fixed, 0, bytesOf(stripQuad(-1, 1, red))));
  // The update starts inside the buffer but would end at vertex 5 of 4. Without the resize flag it
  // is refused as a whole and the size stays the same.
  EXPECT_FALSE(bgfx::update(fixed, 1, bytesOf(stripQuad(-1, 1, red))));
  EXPECT_EQ(bgfx::getSize(fixed), 4u);

  // Index buffers of either width: a quad over the grown vertex buffer's right half through
  // indices written past the end of a one-index buffer, drawn from index 3.
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "32-bit" : "16-bit");
    const bgfx::DynamicIndexBufferHandle ib = bgfx::createDynamicIndexBuffer(
        1, bgfx::buffer::AllowResize | (wide ? bgfx::buffer::Index32 : bgfx::buffer::None));
    ASSERT_TRUE(bgfx::isValid(ib));
    // The first three indices form a triangle without area, so drawing from index 0 instead of 3
    // would lose part of the quad. The six after them cover vertices 4 to 7, the blue right half.
    const std::vector<std::uint32_t> indices = {0, 0, 0, 4, 5, 6, 6, 5, 7};
    const std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
    const auto bytes = wide ? std::as_bytes(std::span(indices)) : std::as_bytes(std::span(narrow));
    // Writes the single index the buffer has room for, then the other eight from index 1 on, which
    // makes it grow to nine. Offsets count indices, while the spans are cut in bytes: 4 or 2 for
    // each index.
    ASSERT_TRUE(bgfx::update(ib, 0, bytes.first(wide ? 4 : 2)));
    ASSERT_TRUE(bgfx::update(ib, 1, bytes.subspan(wide ? 4 : 2)));
    EXPECT_EQ(bgfx::getSize(ib), 9u);
    bgfx::touch(0);
    bgfx::setVertexBuffer(0, vb);
    bgfx::setIndexBuffer(ib, 3, 6);
    bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA);
    bgfx::submit(0, program);
    bgfx::frame();
    image = bgfx::readPixels(target_);
    expectNear(rgba(image.pixelColor(6, 4)), expected(0, 0, 1, 1));
    // The left half must be back to the clear colour: the red quad was drawn in an earlier frame,
    // and these indices do not reach its vertices.
    expectNear(rgba(image.pixelColor(1, 4)), kCleared);
    bgfx::destroy(ib);
  }
  bgfx::destroy(fixed);
  bgfx::destroy(vb);
  EXPECT_EQ(bgfx::liveGlObjects(), before);
  // A destroyed handle reports size 0 and refuses updates, so using it late does no more than
  // fail.
  EXPECT_EQ(bgfx::getSize(vb), 0u);
  EXPECT_FALSE(bgfx::update(vb, 0, bytesOf(stripQuad(-1, 0, red))));
  bgfx::destroy(program);
}

// The static buffers' whole handle range in use leaves the dynamic ones free to be made and drawn.
TEST_F(LayerTest, DynamicBuffersDrawFromAPoolOfTheirOwn) {
  const bgfx::ProgramHandle program = vertexColourProgram(kPassThrough);
  ASSERT_TRUE(bgfx::isValid(program));
  const std::int64_t before = bgfx::liveGlObjects();
  const std::vector<float> quad = stripQuad(-1, 1, {1, 0, 1, 1});
  const auto bytes = std::as_bytes(std::span(quad));
  std::vector<bgfx::VertexBufferHandle> statics;
  for (bgfx::VertexBufferHandle h;
       bgfx::isValid(h = bgfx::createVertexBuffer(bytes, positionColourLayout()));) {
    statics.push_back(h);
  }
  ASSERT_EQ(statics.size(), std::size_t{bgfx::kInvalidHandle});
  const bgfx::DynamicVertexBufferHandle vb =
      bgfx::createDynamicVertexBuffer(4, positionColourLayout(), bgfx::buffer::AllowResize);
  ASSERT_TRUE(bgfx::isValid(vb));
  ASSERT_TRUE(bgfx::update(vb, 0, bytes));
  bgfx::setVertexBuffer(0, vb);
  bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::PtTriStrip);
  bgfx::submit(0, program);
  bgfx::frame();
  expectNear(rgba(bgfx::readPixels(target_).pixelColor(4, 4)), expected(1, 0, 1, 1));
  for (const bgfx::VertexBufferHandle h : statics) {
    bgfx::destroy(h);
  }
  bgfx::destroy(vb);
  EXPECT_EQ(bgfx::liveGlObjects(), before);
  bgfx::destroy(program);
}

// Views replay by the positions setViewOrder gives them, kept across frames until put back.
TEST_F(LayerTest, ViewOrderDecidesWhichViewDrawsLast) {
  const bgfx::ProgramHandle program = vertexColourProgram(kPassThrough);
  ASSERT_TRUE(bgfx::isValid(program));
  const std::vector<float> redQuad = stripQuad(-1, 1, {1, 0, 0, 1});
  const std::vector<float> blueQuad = stripQuad(-1, 1, {0, 0, 1, 1});
  const bgfx::VertexBufferHandle red =
      bgfx::createVertexBuffer(std::as_bytes(std::span(redQuad)), positionColourLayout());
  const bgfx::VertexBufferHandle blue =
      bgfx::createVertexBuffer(std::as_bytes(std::span(blueQuad)), positionColourLayout());
  // Views 3 and 4 are given no clear colour and each quad covers the whole target, so the pixel
  // shows whichever view ran last.
  bgfx::setViewFrameBuffer(3, target_);
  bgfx::setViewFrameBuffer(4, target_);
  const auto drawBoth = [&] {
    for (const auto& [view, vb] : {std::pair{bgfx::ViewId{3}, red}, std::pair{bgfx::ViewId{4}, blue}}) {
      bgfx::setVertexBuffer(0, vb);
      bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::PtTriStrip);
      bgfx::submit(view, program);
    }
    bgfx::frame();
    return rgba(bgfx::readPixels(target_).pixelColor(4, 4));
  };
  struct Case {
    const char* name;
    std::vector<bgfx::ViewId> order;  // positions 3, 4; empty: put back
    std::array<int, 4> shown;
  };
  // The rows depend on each other and have to run in this order, since the view order set in one
  // carries into the next. An empty order makes no call at all, except in the last row, which
  // resets it.
  const std::vector<Case> cases = {
      {"own order", {}, {0, 0, 255, 255}},
      {"swapped", {4, 3}, {255, 0, 0, 255}},
      {"still swapped a frame later", {}, {255, 0, 0, 255}},
      {"put back", {}, {0, 0, 255, 255}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (!cases[i].order.empty()) {
      // Position 3 now runs view 4 and position 4 runs view 3, so blue is drawn first and red ends
      // up on top.
      bgfx::setViewOrder(3, 2, cases[i].order.data());
    } else if (i == 3) {
      bgfx::setViewOrder(3, 2, nullptr);
    }
    expectNear(drawBoth(), cases[i].shown);
  }
  bgfx::setViewFrameBuffer(3, {});
  bgfx::setViewFrameBuffer(4, {});
  bgfx::destroy(red);
  bgfx::destroy(blue);
  bgfx::destroy(program);
}

// A frame buffer over a render-target texture it does not own: drawn in one view and sampled in a
// later one of the same frame, with texture v 0 at the bottom row as the capabilities say and clip
// depth -0.5 inside the clip volume as homogeneous depth says; the texture outlives the frame buffer.
TEST_F(LayerTest, TextureFrameBuffersDrawIntoATextureTheCapsDescribe) {
  const bgfx::Caps* caps = bgfx::getCaps();
  ASSERT_NE(caps, nullptr);
  const std::int64_t before = bgfx::liveGlObjects();
  // Single-channel textures are refused as render targets.
  EXPECT_FALSE(
      bgfx::isValid(bgfx::createTexture2D(4, 4, false, 1, bgfx::TextureFormat::R8, bgfx::texture::Rt)));
  const bgfx::TextureHandle plain = bgfx::createTexture2D(4, 4, false, 1, bgfx::TextureFormat::RGBA8);
  // A texture made without the render-target flag cannot back a frame buffer.
  EXPECT_FALSE(bgfx::isValid(bgfx::createFrameBuffer(1, &plain)));
  bgfx::destroy(plain);
  const bgfx::TextureHandle texture =
      bgfx::createTexture2D(8, 8, false, 1, bgfx::TextureFormat::RGBA8,
                            bgfx::texture::Rt | bgfx::sampler::UvwClamp | bgfx::sampler::Point);
  ASSERT_TRUE(bgfx::isValid(texture));
  const bgfx::FrameBufferHandle page = bgfx::createFrameBuffer(1, &texture);
  ASSERT_TRUE(bgfx::isValid(page));
  // Taken before the programs and the vertex buffer are made, as the starting point for the count
  // after the page is destroyed.
  const std::int64_t withPage = bgfx::liveGlObjects();

  // Into the page: a cleared red, then the clip space's upper half green at depth -0.5.
  const bgfx::ShaderHandle depthVs = bgfx::createShader(bgfx::ShaderStage::Vertex, R"(#version 330 core
in vec2 a_position;
in vec4 a_color0;
out vec4 v_color0;
void main() { gl_Position = vec4(a_position, -0.5, 1.0); v_color0 = a_color0; }
)");
  const bgfx::ShaderHandle colourFs = bgfx::createShader(bgfx::ShaderStage::Fragment, R"(#version 330 core
in vec4 v_color0;
out vec4 bgfx_FragColor;
void main() { bgfx_FragColor = v_color0; }
)");
  const bgfx::ProgramHandle draw = bgfx::createProgram(depthVs, colourFs, true);
  const bgfx::ShaderHandle sampleVs = bgfx::createShader(bgfx::ShaderStage::Vertex, kPassThrough);
  const bgfx::ShaderHandle sampleFs = bgfx::createShader(bgfx::ShaderStage::Fragment, R"(#version 330 core
in vec2 v_texcoord0;
uniform sampler2D s_page;
out vec4 bgfx_FragColor;
void main() { bgfx_FragColor = texture(s_page, v_texcoord0); }
)");
  const bgfx::ProgramHandle sample = bgfx::createProgram(sampleVs, sampleFs, true);
  const bgfx::UniformHandle sampler = bgfx::createUniform("s_page", bgfx::UniformType::Sampler);
  ASSERT_TRUE(bgfx::isValid(draw));
  ASSERT_TRUE(bgfx::isValid(sample));

  // Four green vertices from y 0 to y 1 in strip order, leaving the lower half of the page to the
  // clear colour.
  const std::vector<float> upper = {-1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, -1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1};
  const bgfx::VertexBufferHandle upperVb =
      bgfx::createVertexBuffer(std::as_bytes(std::span(upper)), positionColourLayout());
  // Draws the page and samples it in one frame. View 1 must have the lower number so that the page
  // is finished before view 2 reads it. Both views are unbound again, so every call sets them up
  // afresh.
  const auto sampleAt = [&](float v) {
    bgfx::setViewFrameBuffer(1, page);
    // Red with full alpha, in the same byte order as kSentinel.
    bgfx::setViewClear(1, bgfx::clear::Color, 0xff0000ff);
    bgfx::setVertexBuffer(0, upperVb);
    bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::PtTriStrip);
    bgfx::submit(1, draw);
    // View 2 (after view 1) samples the page at one v over the whole target.
    bgfx::setViewFrameBuffer(2, target_);
    QColor c = drawConstantIn(2, sample, sampler, texture, v);
    bgfx::setViewFrameBuffer(1, {});
    bgfx::setViewFrameBuffer(2, {});
    return rgba(c);
  };
  EXPECT_TRUE(caps->originBottomLeft);
  EXPECT_TRUE(caps->homogeneousDepth);
  expectNear(sampleAt(0.25f), {255, 0, 0, 255});  // v 0.25 lies in the lower (red) half
  expectNear(sampleAt(0.75f), {0, 255, 0, 255});
  // The page's own pixels: the green half on top, as a picture reads.
  const QImage pixels = bgfx::readPixels(page);
  expectNear(rgba(pixels.pixelColor(4, 1)), {0, 255, 0, 255});
  expectNear(rgba(pixels.pixelColor(4, 6)), {255, 0, 0, 255});

  bgfx::destroy(page);
  // Two programs and one vertex buffer were added and the page's frame buffer is gone, which makes
  // two more. The texture has to be still counted for this to hold.
  EXPECT_EQ(bgfx::liveGlObjects(), withPage + 2);  // the two programs and the quad are made after
  bgfx::setViewFrameBuffer(2, target_);
  // View 1 is not drawn this time, so the green can only come from what the texture still holds.
  expectNear(rgba(drawConstantIn(2, sample, sampler, texture, 0.75f)), {0, 255, 0, 255});
  bgfx::setViewFrameBuffer(2, {});
  // An owning frame buffer takes its texture with it.
  const bgfx::TextureHandle owned =
      bgfx::createTexture2D(4, 4, false, 1, bgfx::TextureFormat::RGBA8, bgfx::texture::Rt);
  // With the last argument set, the frame buffer destroys the texture along with itself. The
  // texture is not destroyed separately here, and the final count would show it if it were left
  // over.
  const bgfx::FrameBufferHandle owning = bgfx::createFrameBuffer(1, &owned, true);
  ASSERT_TRUE(bgfx::isValid(owning));
  bgfx::destroy(owning);
  bgfx::destroy(texture);
  bgfx::destroy(upperVb);
  bgfx::destroy(draw);
  bgfx::destroy(sample);
  bgfx::destroy(sampler);
  EXPECT_EQ(bgfx::liveGlObjects(), before);
}

}  // namespace
// The context a program makes at its start serves every device after it, one after another, and
// a device that fails to start leaves it for the next.
TEST(BgfxContext, TheContextMadeAtTheStartServesEveryDeviceInTurn) {
  VELTO_REQUIRE_GL();
  // A plain test without the fixture, because it has to begin with no device running; the Noop
  // renderer stands for that state.
  ASSERT_EQ(bgfx::getRendererType(), bgfx::RendererType::Noop);
  QString offered;
  ASSERT_TRUE(bgfx::prepareContext(&offered)) << offered.toStdString();
  const void* prepared = bgfx::contextHandle();
  ASSERT_NE(prepared, nullptr);
  // Asking again succeeds and keeps the context that is already there.
  EXPECT_TRUE(bgfx::prepareContext());
  EXPECT_EQ(bgfx::contextHandle(), prepared);

  QWindow unshown;
  unshown.setSurfaceType(QSurface::OpenGLSurface);
  bgfx::Init refused;
  // The window is never shown or created, so there is no native surface behind it and init has to
  // fail. The prepared context must survive that failure unchanged.
  refused.platformData.nwh = &unshown;  // no native window yet
  EXPECT_FALSE(bgfx::init(refused));
  EXPECT_EQ(bgfx::contextHandle(), prepared);

  // Two rounds, since the second shows that a shutdown leaves the context usable for another
  // device.
  for (int round = 0; round < 2; ++round) {
    bgfx::Init init;
    init.resolution.width = 16;
    init.resolution.height = 16;
    ASSERT_TRUE(bgfx::init(init)) << round;
    EXPECT_EQ(bgfx::contextHandle(), prepared) << round;
    // Starting a device must also make the shared context current on this thread, not just keep
    // it.
    EXPECT_EQ(QOpenGLContext::currentContext(), prepared) << round;
    bgfx::shutdown();
    EXPECT_EQ(bgfx::contextHandle(), prepared) << round;
  }
}

}  // namespace velto::map
