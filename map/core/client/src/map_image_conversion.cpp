#include <velto/map/map_image_conversion.h>

#include <QColorSpace>

#include <algorithm>
#include <cstring>

namespace velto::map {

namespace {

// Qt converts on the calling thread while width × rows stays below twice this many pixels.
constexpr qsizetype kStripPixels = 1 << 16;

}  // namespace

QImage convertedImage(const QImage& image, QImage::Format format) {
  if (image.isNull() || image.format() == format) {
    return image;
  }
  const int width = image.width();
  const int height = image.height();
  QImage out(width, height, format);
  if (out.isNull()) {
    return out;
  }
  out.setDevicePixelRatio(image.devicePixelRatio());
  out.setDotsPerMeterX(image.dotsPerMeterX());
  out.setDotsPerMeterY(image.dotsPerMeterY());
  out.setColorSpace(image.colorSpace());
  // One row at least: Qt never splits a conversion into more pieces than the image has rows.
  const int rows = int(std::max<qsizetype>(1, kStripPixels / std::max(width, 1)));
  for (int y = 0; y < height; y += rows) {
    const int count = std::min(rows, height - y);
    // A view of the source's rows, no copy; the colour table comes along for indexed formats.
    QImage strip(image.constScanLine(y), width, count, image.bytesPerLine(), image.format());
    strip.setColorTable(image.colorTable());
    const QImage converted = strip.convertToFormat(format);
    const qsizetype rowBytes = std::min(out.bytesPerLine(), converted.bytesPerLine());
    for (int row = 0; row < count; ++row) {
      std::memcpy(out.scanLine(y + row), converted.constScanLine(row), size_t(rowBytes));
    }
  }
  return out;
}

QImage halvedImage(const QImage& image) {
  if (image.isNull()) {
    return image;
  }
  const QImage source = convertedImage(image, QImage::Format_RGBA8888_Premultiplied);
  const int width = std::max(source.width() / 2, 1);
  const int height = std::max(source.height() / 2, 1);
  QImage out(width, height, QImage::Format_RGBA8888_Premultiplied);
  if (out.isNull()) {
    return out;
  }
  const int lastX = source.width() - 1;
  const int lastY = source.height() - 1;
  for (int y = 0; y < height; ++y) {
    const uchar* top = source.constScanLine(std::min(2 * y, lastY));
    const uchar* bottom = source.constScanLine(std::min(2 * y + 1, lastY));
    uchar* target = out.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const int left = 4 * std::min(2 * x, lastX);
      const int right = 4 * std::min(2 * x + 1, lastX);
      for (int channel = 0; channel < 4; ++channel) {
        const int sum =
            top[left + channel] + top[right + channel] + bottom[left + channel] + bottom[right + channel];
        target[4 * x + channel] = uchar((sum + 2) / 4);
      }
    }
  }
  return out;
}

}  // namespace velto::map
