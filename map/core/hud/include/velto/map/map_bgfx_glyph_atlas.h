#pragma once

// Glyphs as signed distance fields: every glyph of every face is rasterised once at a canonical
// 32 pixels per em into one 8-bit distance image, so one raster serves every text size. Lines
// are shaped by Qt's text layout and cached; their glyph quads go into a canvas that the label
// pass draws.

#include <velto/map/map_bgfx_hud_canvas.h>

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QRawFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace velto::map {

// Buffers a glyph raster reuses: once they have grown to the largest glyph, a new glyph
// allocates none of them again.
struct GlyphDistanceScratch {
  std::vector<std::uint32_t> raster;  // premultiplied ARGB subpixels
  std::vector<std::uint8_t> inside;
  std::vector<std::int32_t> distances;
  std::vector<std::uint8_t> column;
  std::vector<std::uint8_t> run;
  // A parabola of a row's lower envelope and where it starts to be the lowest (a fraction).
  struct Root {
    std::int32_t at = 0;
    std::int32_t value = 0;
    std::int64_t base = 0;
    std::int64_t crossNum = 0;
    std::int64_t crossDen = 0;
  };
  std::vector<Root> roots;
  std::vector<double> sums;
};

class MapBgfxGlyphAtlas {
public:
  struct Glyph {
    bool valid = false;
    bool empty = false;  // no outline: nothing is drawn
    float texLeft = 0.0F;
    float texTop = 0.0F;
    float texRight = 0.0F;
    float texBottom = 0.0F;
    // Cell edges from the pen position on the baseline, in atlas pixels (1/32 em), y down.
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
  };

  struct LineGlyph {
    std::uint64_t key = 0;  // font id << 32 | glyph index
    double x = 0.0;         // origin in layout pixels from the line box's top-left; y is the baseline
    double y = 0.0;
    double scale = 0.0;  // layout pixels per atlas pixel
  };

  struct FontSource {
    QRawFont font;  // at 128 pixels per em
  };

  // The distance bytes of one outline given at 128 pixels per em: `bytes` is the
  // (right − left) × (bottom − top) cell, 128 on the outline, 0 and 255 at 8 pixels out and in.
  struct DistanceField {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    QImage bytes;  // Format_Grayscale8
  };

  static constexpr int kMaxCachedLines = 20000;

  explicit MapBgfxGlyphAtlas(int size);

  void clear();
  void reset() { clear(); }
  bool allocate(int width, int height, QPoint& position);
  std::uint32_t fontId(const QRawFont& font);
  // The cached glyphs of a line; a later call may drop the cache, so keep a copy while using it.
  const QList<LineGlyph>& layoutLine(const QString& text, const QFont& font);
  // The same with the font's key given: a caller laying out many lines makes it once.
  const QList<LineGlyph>& layoutLine(const QString& text, const QFont& font, const QString& fontKey);
  Glyph createGlyph(std::uint64_t key);
  Glyph glyph(std::uint64_t key, bool create);
  // All or nothing: false, with nothing appended, when a glyph is missing and the budget (glyph
  // creations allowed) is absent or spent, or when the atlas has no room.
  bool emitLine(MapBgfxHudCanvas* canvas, const QString& text, const QFont& font, double x, double y,
                double scale, std::uint32_t argb, int* budget);

  static DistanceField distanceField(const QPainterPath& path);

  // Subpixels farther than this from the outline only ever give clamped bytes (a cell spans
  // under 4.25 subpixels, the byte range ±32), so their distance is capped here.
  static constexpr int kDistanceCap = 40;

  QImage image;
  QHash<std::uint64_t, Glyph> glyphs;
  QList<FontSource> fonts;
  QHash<QString, std::uint32_t> fontIds;
  QHash<QString, QList<LineGlyph>> lineCache;
  QRect dirtyRect;
  int cursorX = 0;
  int cursorY = 0;
  int rowHeight = 0;
  std::uint64_t generation = 0;
  bool full = false;
  GlyphDistanceScratch scratch;
};

// Squared Euclidean distance transform (lower envelope of parabolas); 1e20 stands for infinity.
void distanceTransform1d(const double* f, double* d, int n, int* v, double* z);
void distanceTransform2d(double* grid, int width, int height);

// Squared distance of every cell of a width × height grid to the nearest cell of the other
// class (`inside` 0 or not), exact up to cap squared and cap squared beyond it (cap at most 255) (also when
// the grid holds one class only). Linear time: one pass over the columns, then per row the lower envelope of
// parabolas over each run of one class and its two neighbours.
void oppositeClassDistances(const std::uint8_t* inside, int width, int height, int cap,
                            GlyphDistanceScratch& scratch, std::int32_t* distances);

}  // namespace velto::map
