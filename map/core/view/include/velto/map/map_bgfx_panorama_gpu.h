#pragma once

// The globe's panorama: a 360-degree equirectangular photograph (azimuth across its width, zenith
// to nadir down its height) seen from the camera's eye. The screen is covered by a grid of
// triangles whose texture coordinates are the image directions of their view rays; the texture
// repeats across the image's left/right seam. GUI thread only (the device is single-threaded).

#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_globe_surface_gpu.h>

#include <QSize>
#include <QVector3D>

#include <array>
#include <cstdint>
#include <vector>

namespace velto::map {

// Clip-space position (y up) and image coordinates.
struct MapPanoramaVertex {
  float x = 0.0f;
  float y = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(MapPanoramaVertex) == 16);

// The screen grid of the panorama: rows and columns of cells, two triangles each.
inline constexpr int kMapPanoramaGridRows = 54;
inline constexpr int kMapPanoramaGridColumns = 96;
inline constexpr int kMapPanoramaVertexCount = kMapPanoramaGridRows * kMapPanoramaGridColumns * 6;

// What the grid is built from: the camera's right and up vectors in ECEF, its vertical field of
// view, the viewport in pixels and the eye's geodetic longitude and latitude in degrees.
struct MapPanoramaView {
  QVector3D right;
  QVector3D up;
  double fieldOfViewDeg = 45.0;
  QSize viewport{1, 1};
  double longitudeDeg = 0.0;
  double latitudeDeg = 0.0;
};

// The local east, north and up unit vectors (ECEF) at a geodetic longitude and latitude.
struct MapPanoramaAxes {
  std::array<double, 3> east{};
  std::array<double, 3> north{};
  std::array<double, 3> up{};
};
MapPanoramaAxes mapPanoramaAxes(double longitudeDeg, double latitudeDeg);

// The image coordinates of the direction d (ECEF) seen with those axes: u is the azimuth
// clockwise from north (north 0.5, east 0.75, the seam south), v runs from the zenith (0) over the
// horizon (0.5) to the nadir (1).
void mapPanoramaTexCoord(const std::array<double, 3>& d, const MapPanoramaAxes& axes, float* u, float* v);

// Replaces `vertices` by the grid's triangles; a cell across the seam gets u beyond 1 or below 0
// so that it interpolates across the seam instead of across the whole image.
void mapPanoramaVertices(const MapPanoramaView& view, std::vector<MapPanoramaVertex>* vertices);

// The image size to upload: the image kept within the largest texture side, its aspect ratio kept.
QSize mapPanoramaUploadSize(const QSize& image, int maxTextureSize);

class MapBgfxPanoramaGpu {
public:
  MapBgfxPanoramaGpu() = default;
  MapBgfxPanoramaGpu(const MapBgfxPanoramaGpu&) = delete;
  MapBgfxPanoramaGpu& operator=(const MapBgfxPanoramaGpu&) = delete;

  // Releases everything first; false (nothing kept) without a loader or when the program or a
  // uniform cannot be made.
  bool initialize(const MapBgfxGlobeProgramLoader& loader);
  bool ready() const;
  // Replaces the texture by one of width x height RGBA bytes (copied); false unless ready, with
  // data and sides of 1 to 65535 that the device can create.
  bool setImage(int width, int height, const unsigned char* rgba);
  bool hasImage() const { return bgfx::isValid(texture_); }
  // The size of the texture (empty without one).
  QSize imageSize() const { return hasImage() ? imageSize_ : QSize(); }
  // False (nothing submitted) without program, uniforms, texture or vertices, or when the frame's
  // transient vertex buffer cannot take them all.
  bool draw(bgfx::ViewId view, const std::vector<MapPanoramaVertex>& vertices) const;
  void releaseImage();
  void release();

private:
  bgfx::VertexLayout layout_;
  bgfx::ProgramHandle program_;
  bgfx::UniformHandle sampler_;
  bgfx::UniformHandle background_;
  bgfx::TextureHandle texture_;
  QSize imageSize_;
};

}  // namespace velto::map
