#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velto::map {

void MapBgfxMapView::setPanorama(const QImage& image) {
  if (image.isNull()) {
    panoramaImage_ = QImage();
    panoramaDirty_ = false;
    panoramaGpu_.releaseImage();
  } else {
    panoramaImage_ = image.convertToFormat(QImage::Format_RGBA8888);
    panoramaDirty_ = true;
  }
  requestRedraw();
}

bool MapBgfxMapView::panoramaShown() const {
  return !panoramaImage_.isNull() && model_ != nullptr && model_->globeEyePose().has_value();
}

void MapBgfxMapView::uploadPanorama() {
  panoramaDirty_ = false;
  QImage image = panoramaImage_;
  const bgfx::Caps* caps = bgfx::getCaps();
  const int largest = caps != nullptr && caps->limits.maxTextureSize > 0
                          ? static_cast<int>(std::min<std::uint32_t>(caps->limits.maxTextureSize, 65535))
                          : 4096;
  const QSize size = mapPanoramaUploadSize(image.size(), largest);
  if (size != image.size()) {
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGBA8888);
  }
  const std::size_t row = std::size_t(image.width()) * 4;
  std::vector<unsigned char> packed;
  const unsigned char* data = image.constBits();
  if (std::size_t(image.bytesPerLine()) != row) {
    packed.resize(row * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
      std::memcpy(packed.data() + row * std::size_t(y), image.constScanLine(y), row);
    }
    data = packed.data();
  }
  if (!panoramaGpu_.setImage(image.width(), image.height(), data)) {
    qWarning().noquote() << "bgfx panorama: texture upload failed"
                         << QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
  }
}

bool MapBgfxMapView::renderPanorama(const QSizeF& size) {
  if (!backendReady_) {
    return false;
  }
  if (!panoramaGpu_.ready()) {
    if (!panoramaGpu_.initialize(&MapBgfxBackend::loadProgram)) {
      // Tried again every frame; said once until it succeeds.
      if (!panoramaInitFailureLogged_) {
        qWarning() << "bgfx panorama: shader initialization failed; retrying every frame";
        panoramaInitFailureLogged_ = true;
      }
      return false;
    }
    panoramaInitFailureLogged_ = false;
  }
  if (panoramaDirty_) {
    uploadPanorama();
  }
  if (model_ == nullptr || !model_->globeEyePose().has_value()) {
    return false;
  }
  const QSize viewport = syncGlobeCamera(size);
  MapGlobeCameraBasis basis;
  globeCamera_.viewProjectionMatrix(&basis);
  const MapGlobeEyePose& pose = *model_->globeEyePose();
  MapPanoramaView view;
  double height = 0.0;
  if (!GeoWgs84Ellipsoid::ecefToGeodetic(GeoWgs84Ellipsoid::EcefPositionD{pose.eyeX, pose.eyeY, pose.eyeZ},
                                         &view.longitudeDeg, &view.latitudeDeg, &height)) {
    return false;
  }
  view.right = basis.right;
  view.up = basis.up;
  view.fieldOfViewDeg = model_->globeFieldOfViewDeg();
  view.viewport = viewport;
  mapPanoramaVertices(view, &panoramaVertices_);
  return panoramaGpu_.draw(viewRange_.first, panoramaVertices_);
}

}  // namespace velto::map
