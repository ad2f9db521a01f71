#pragma once

// Writes GLO-30 style cells with libtiff for the provider's tests, fuzz seeds and benchmark: any
// layout the reader accepts, and the ones it must refuse. The GeoTIFF tags are registered on the
// handle so that libtiff writes them with their real types.

#include <velto/map_server/copernicus_terrain_provider.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace velto::map_server::test {

struct CopernicusTiffLayout {
  std::uint32_t width = 3600;
  std::uint32_t height = 3600;
  bool tiled = true;
  std::uint32_t tileSize = 1024;    // tiled: tile width and length
  std::uint32_t rowsPerStrip = 16;  // stripped: 0 writes no RowsPerStrip tag (one strip)
  std::uint16_t compression = 1;    // COMPRESSION_NONE, _ADOBE_DEFLATE (8), _LZW (5)
  std::uint16_t predictor = 1;      // 1 none, 2 horizontal, 3 floating point
  int rasterType = 1;               // 1 PixelIsArea, 2 PixelIsPoint
  // Faults for the refusal table.
  std::uint16_t bitsPerSample = 32;
  std::uint16_t sampleFormat = 3;
  std::uint16_t samplesPerPixel = 1;
  std::uint16_t planar = 1;
  double scaleFactorX = 1.0;     // multiplies the pixel scale in x
  double tieOffsetPixels = 0.0;  // moves the tie point east by this many pixels
  bool georeferencing = true;    // false: no scale, tie point or key directory
  int claimedRasterType = 0;     // non-zero: the key directory says this instead
};

// Heights of pixel (column, row) of a cell, row 0 at the north edge.
using CopernicusHeightFunction = std::function<float(std::uint32_t column, std::uint32_t row)>;

// The heights a layout of the cell holds, row by row from the north-west.
std::vector<float> copernicusTestHeights(const CopernicusSourceAddress& cell, std::uint32_t width,
                                         std::uint32_t height, float noData);

// Writes the file and records it as downloaded; false with the reason when libtiff refuses.
bool writeCopernicusTestTiff(const QString& path, const CopernicusSourceAddress& cell,
                             const CopernicusTiffLayout& layout, const std::vector<float>& heights,
                             QString* error);

// Sets the value of a short or long entry of the first directory of a little-endian classic TIFF,
// recording the changed file as downloaded.
bool patchCopernicusTestTiffTag(const QString& path, std::uint16_t tag, std::uint32_t value);

}  // namespace velto::map_server::test
