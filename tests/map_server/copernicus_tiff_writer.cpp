#include "copernicus_tiff_writer.h"

#include <QFile>

#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace velto::map_server::test {

std::vector<float> copernicusTestHeights(const CopernicusSourceAddress& cell, std::uint32_t width,
                                         std::uint32_t height, float noData) {
  std::vector<float> heights(static_cast<std::size_t>(width) * height);
  const double base = 400.0 + 7.0 * cell.latitude + 3.0 * cell.longitude;
  // The terms of one column or one row are worked out once for it (the same values, in the same
  // order, as pixel by pixel).
  std::vector<double> columnRipples(width);
  for (std::uint32_t column = 0; column < width; ++column) {
    columnRipples[column] = 4.0 * std::sin(column * 0.37);
  }
  for (std::uint32_t row = 0; row < height; ++row) {
    const double y = static_cast<double>(row) / height;
    const double rowWave = std::cos(2.2 * y);
    const double rowRipple = 3.0 * std::cos(row * 0.53);
    // The lake's rows: a pixel farther than its radius along either axis lies outside it.
    const bool lakeRow = std::fabs(y - 0.3) < 0.02;
    for (std::uint32_t column = 0; column < width; ++column) {
      const double x = static_cast<double>(column) / width;
      // Smooth relief with fine ripples, so averages and interpolation both matter.
      double value = base + 900.0 * std::sin(3.1 * x + 1.3 * y) * rowWave + columnRipples[column] + rowRipple;
      // A lake of no-data pixels.
      if (lakeRow && std::hypot(x - 0.7, y - 0.3) < 0.02) {
        value = noData;
      }
      heights[static_cast<std::size_t>(row) * width + column] = static_cast<float>(value);
    }
  }
  return heights;
}

namespace {

const TIFFFieldInfo copernicusGeoTiffFields[] = {
    {33550, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelPixelScaleTag")},
    {33922, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTiepointTag")},
    {34735, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectoryTag")},
};

}  // namespace

bool writeCopernicusTestTiff(const QString& path, const CopernicusSourceAddress& cell,
                             const CopernicusTiffLayout& layout, const std::vector<float>& heights,
                             QString* error) {
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (tif == nullptr) {
    *error = QStringLiteral("cannot create %1").arg(path);
    return false;
  }
  if (TIFFMergeFieldInfo(tif, copernicusGeoTiffFields, 3) != 0) {
    TIFFClose(tif);
    *error = QStringLiteral("cannot register the GeoTIFF tags");
    return false;
  }
  const std::uint32_t w = layout.width;
  const std::uint32_t h = layout.height;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, layout.sampleFormat);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, layout.planar);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
  if (layout.compression != COMPRESSION_NONE && layout.predictor != 1) {
    TIFFSetField(tif, TIFFTAG_PREDICTOR, layout.predictor);
  }
  if (layout.tiled) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, layout.tileSize);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, layout.tileSize);
  } else if (layout.rowsPerStrip != 0) {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
  }
  if (layout.georeferencing) {
    const double sx = layout.scaleFactorX / w;
    const double sy = 1.0 / h;
    const double scale[3] = {sx, sy, 0.0};
    // The first pixel's centre sits on the cell's north-west corner; for PixelIsArea the tie point
    // names the pixel's outer corner, half a pixel further out.
    const double half = layout.rasterType == 1 ? 0.5 : 0.0;
    const double tie[6] = {0.0,
                           0.0,
                           0.0,
                           cell.longitude - half * sx + layout.tieOffsetPixels * sx,
                           cell.latitude + 1.0 + half * sy,
                           0.0};
    const int type = layout.claimedRasterType != 0 ? layout.claimedRasterType : layout.rasterType;
    const std::uint16_t keys[16] = {
        1, 1, 0, 3, 1024, 0, 1, 2, 1025, 0, 1, static_cast<std::uint16_t>(type), 2048, 0, 1, 4326};
    TIFFSetField(tif, 33550, 3, scale);
    TIFFSetField(tif, 33922, 6, tie);
    TIFFSetField(tif, 34735, 16, keys);
  }
  // Pixels as the layout stores them: the heights, converted or repeated per sample.
  const std::uint32_t bytesPerSample = layout.bitsPerSample / 8;
  const std::uint32_t samples = layout.planar == 1 ? layout.samplesPerPixel : 1;
  const std::size_t pixelBytes = static_cast<std::size_t>(bytesPerSample) * samples;
  std::vector<unsigned char> image(static_cast<std::size_t>(w) * h * pixelBytes);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    for (std::uint32_t s = 0; s < samples; ++s) {
      unsigned char* at = image.data() + i * pixelBytes + s * bytesPerSample;
      if (bytesPerSample == 4) {
        std::memcpy(at, &heights[i], 4);
      } else {
        const auto value = static_cast<std::int16_t>(std::isfinite(heights[i]) ? heights[i] : -32767.0F);
        std::memcpy(at, &value, 2);
      }
    }
  }
  const std::uint32_t planes = layout.planar == 1 ? 1 : layout.samplesPerPixel;
  bool ok = true;
  for (std::uint32_t plane = 0; plane < planes && ok; ++plane) {
    if (layout.tiled) {
      const std::uint32_t t = layout.tileSize;
      std::vector<unsigned char> tile(static_cast<std::size_t>(t) * t * pixelBytes, 0);
      for (std::uint32_t ty = 0; ty < h && ok; ty += t) {
        for (std::uint32_t tx = 0; tx < w && ok; tx += t) {
          std::fill(tile.begin(), tile.end(), 0);
          for (std::uint32_t r = 0; r < t && ty + r < h; ++r) {
            const std::uint32_t count = std::min(t, w - tx);
            std::memcpy(tile.data() + static_cast<std::size_t>(r) * t * pixelBytes,
                        image.data() + (static_cast<std::size_t>(ty + r) * w + tx) * pixelBytes,
                        count * pixelBytes);
          }
          ok = TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, tx, ty, 0, static_cast<std::uint16_t>(plane)),
                                    tile.data(), static_cast<tmsize_t>(tile.size())) >= 0;
        }
      }
    } else {
      const std::uint32_t rows = layout.rowsPerStrip == 0 ? h : layout.rowsPerStrip;
      for (std::uint32_t row = 0; row < h && ok; row += rows) {
        const std::uint32_t count = std::min(rows, h - row);
        ok = TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, row, static_cast<std::uint16_t>(plane)),
                                   image.data() + static_cast<std::size_t>(row) * w * pixelBytes,
                                   static_cast<tmsize_t>(static_cast<std::size_t>(count) * w * pixelBytes)) >=
             0;
      }
    }
  }
  TIFFClose(tif);
  if (!ok) {
    *error = QStringLiteral("libtiff refused to write %1").arg(path);
  } else if (!recordCopernicusSourceCell(path)) {
    *error = QStringLiteral("cannot record %1 as downloaded").arg(path);
    ok = false;
  }
  return ok;
}

bool patchCopernicusTestTiffTag(const QString& path, std::uint16_t tag, std::uint32_t value) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) {
    return false;
  }
  QByteArray bytes = file.readAll();
  const auto u16 = [&](qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  if (bytes.size() < 8 || bytes[0] != 'I' || u16(2) != 42) {
    return false;
  }
  std::uint32_t ifd = 0;
  std::memcpy(&ifd, bytes.constData() + 4, 4);
  const std::uint16_t entries = u16(ifd);
  for (std::uint16_t e = 0; e < entries; ++e) {
    const qsizetype at = ifd + 2 + 12 * e;
    if (u16(at) != tag) {
      continue;
    }
    if (u16(at + 2) == TIFF_SHORT) {
      const auto shortValue = static_cast<std::uint16_t>(value);
      std::memcpy(bytes.data() + at + 8, &shortValue, 2);
    } else {
      std::memcpy(bytes.data() + at + 8, &value, 4);
    }
    file.seek(0);
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && recordCopernicusSourceCell(path);
  }
  return false;
}

}  // namespace velto::map_server::test
