#include <velto/map/map_bgfx_panorama_gpu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

namespace velto::map {

namespace {

// u repeats across the seam; v stops at the zenith and the nadir.
constexpr std::uint32_t kPanoramaSamplerFlags = bgfx::sampler::VClamp;
constexpr std::uint64_t kPanoramaDrawState = bgfx::state::WriteRgb | bgfx::state::WriteA;
constexpr double kPi = 3.14159265358979323846;

struct GridPoint {
  float x = 0.0f;
  float y = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
};

// The corner's u moved by a whole turn when it lies across the seam from the cell's first corner.
MapPanoramaVertex besideCorner(const GridPoint& point, float firstU) {
  float u = point.u;
  if (u - firstU > 0.5f) {
    u -= 1.0f;
  } else if (u - firstU < -0.5f) {
    u += 1.0f;
  }
  return {point.x, point.y, u, point.v};
}

}  // namespace

MapPanoramaAxes mapPanoramaAxes(double longitudeDeg, double latitudeDeg) {
  const double lambda = longitudeDeg * kPi / 180.0;
  const double phi = latitudeDeg * kPi / 180.0;
  const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
  const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
  return {{-sinLambda, cosLambda, 0.0},
          {-cosLambda * sinPhi, -sinLambda * sinPhi, cosPhi},
          {cosLambda * cosPhi, sinLambda * cosPhi, sinPhi}};
}

void mapPanoramaTexCoord(const std::array<double, 3>& d, const MapPanoramaAxes& axes, float* u, float* v) {
  const auto dot = [&d](const std::array<double, 3>& axis) {
    return axis[0] * d[0] + axis[1] * d[1] + axis[2] * d[2];
  };
  const double east = dot(axes.east);
  const double north = dot(axes.north);
  const double up = dot(axes.up);
  const double azimuth = std::atan2(east, north);
  const double elevation = std::atan2(up, std::hypot(east, north));
  *u = static_cast<float>(std::fmod(azimuth / (2.0 * kPi), 1.0) + 0.5);
  *v = static_cast<float>(0.5 - elevation / kPi);
}

void mapPanoramaVertices(const MapPanoramaView& view, std::vector<MapPanoramaVertex>* vertices) {
  vertices->clear();
  const QVector3D right = view.right.normalized();
  const QVector3D up = view.up.normalized();
  const QVector3D forward = QVector3D::crossProduct(up, right).normalized();
  const double t = std::tan(view.fieldOfViewDeg * kPi / 360.0);
  const double a = t * std::max(1, view.viewport.width()) / std::max(1, view.viewport.height());
  const MapPanoramaAxes axes = mapPanoramaAxes(view.longitudeDeg, view.latitudeDeg);

  constexpr int kRows = kMapPanoramaGridRows + 1;
  constexpr int kColumns = kMapPanoramaGridColumns + 1;
  std::array<GridPoint, kRows * kColumns> grid;
  for (int i = 0; i < kRows; ++i) {
    const double y = 1.0 - 2.0 * i / kMapPanoramaGridRows;
    for (int j = 0; j < kColumns; ++j) {
      const double x = 2.0 * j / kMapPanoramaGridColumns - 1.0;
      const std::array<double, 3> ray = {forward.x() + right.x() * x * a + up.x() * y * t,
                                         forward.y() + right.y() * x * a + up.y() * y * t,
                                         forward.z() + right.z() * x * a + up.z() * y * t};
      GridPoint& point = grid[std::size_t(i * kColumns + j)];
      point.x = float(x);
      point.y = float(y);
      mapPanoramaTexCoord(ray, axes, &point.u, &point.v);
    }
  }
  for (int i = 0; i < kMapPanoramaGridRows; ++i) {
    for (int j = 0; j < kMapPanoramaGridColumns; ++j) {
      const GridPoint& first = grid[std::size_t(i * kColumns + j)];
      const MapPanoramaVertex a0{first.x, first.y, first.u, first.v};
      const MapPanoramaVertex b = besideCorner(grid[std::size_t(i * kColumns + j + 1)], first.u);
      const MapPanoramaVertex c = besideCorner(grid[std::size_t((i + 1) * kColumns + j)], first.u);
      const MapPanoramaVertex d = besideCorner(grid[std::size_t((i + 1) * kColumns + j + 1)], first.u);
      vertices->insert(vertices->end(), {a0, b, d, a0, d, c});
    }
  }
}

QSize mapPanoramaUploadSize(const QSize& image, int maxTextureSize) {
  const int m = std::max(1, maxTextureSize);
  if (image.width() <= m && image.height() <= m) {
    return image;
  }
  const QSize box(std::min(m, image.width()), std::min(m, image.height()));
  const QSize scaled = image.scaled(box, Qt::KeepAspectRatio);
  return {std::max(1, scaled.width()), std::max(1, scaled.height())};
}

bool MapBgfxPanoramaGpu::initialize(const MapBgfxGlobeProgramLoader& loader) {
  release();
  if (!loader) {
    return false;
  }
  layout_.begin()
      .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
      .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
      .end();
  program_ = loader("vs_imagery_2d", "fs_imagery_2d");
  sampler_ = bgfx::createUniform("s_tile", bgfx::UniformType::Sampler);
  background_ = bgfx::createUniform("u_imagery_background", bgfx::UniformType::Vec4);
  if (!ready()) {
    release();
    return false;
  }
  return true;
}

bool MapBgfxPanoramaGpu::ready() const {
  return bgfx::isValid(program_) && bgfx::isValid(sampler_) && bgfx::isValid(background_);
}

bool MapBgfxPanoramaGpu::setImage(int width, int height, const unsigned char* rgba) {
  releaseImage();
  if (!ready() || width < 1 || width > 65535 || height < 1 || height > 65535 || rgba == nullptr) {
    return false;
  }
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
  texture_ = bgfx::createTexture2D(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                                   false, 1, bgfx::TextureFormat::RGBA8, kPanoramaSamplerFlags,
                                   std::as_bytes(std::span(rgba, bytes)));
  imageSize_ = QSize(width, height);
  return hasImage();
}

bool MapBgfxPanoramaGpu::draw(bgfx::ViewId view, const std::vector<MapPanoramaVertex>& vertices) const {
  if (!ready() || !hasImage() || vertices.empty() || vertices.size() > 0xffffffffu) {
    return false;
  }
  const auto count = static_cast<std::uint32_t>(vertices.size());
  if (bgfx::getAvailTransientVertexBuffer(count, layout_) < count) {
    return false;
  }
  bgfx::TransientVertexBuffer buffer;
  bgfx::allocTransientVertexBuffer(&buffer, count, layout_);
  if (buffer.data == nullptr) {
    return false;
  }
  std::memcpy(buffer.data, vertices.data(), vertices.size() * sizeof(MapPanoramaVertex));
  static constexpr std::array<float, 4> kNoBackground = {0.0f, 0.0f, 0.0f, 0.0f};
  bgfx::setVertexBuffer(0, &buffer);
  bgfx::setTexture(0, sampler_, texture_, kPanoramaSamplerFlags);
  bgfx::setUniform(background_, kNoBackground.data());
  bgfx::setState(kPanoramaDrawState);
  bgfx::submit(view, program_, 0);
  return true;
}

void MapBgfxPanoramaGpu::releaseImage() {
  bgfx::destroyAndReset(&texture_);
  imageSize_ = QSize();
}

void MapBgfxPanoramaGpu::release() {
  releaseImage();
  bgfx::destroyAndReset(&background_);
  bgfx::destroyAndReset(&sampler_);
  bgfx::destroyAndReset(&program_);
}

}  // namespace velto::map
