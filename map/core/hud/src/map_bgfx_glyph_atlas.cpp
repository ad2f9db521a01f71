/*
 * Shapes text lines, turns each new glyph outline into a signed distance cell in one greyscale
 * atlas, and appends the textured quads to a canvas. emitLine drives it: layoutLine gives glyph
 * keys and positions, glyph looks a key up or has createGlyph reserve a cell and write its bytes,
 * and appendQuad takes the result. A glyph is rastered at one fixed size, whatever the text size,
 * so a key holds only a font id and a glyph index. The raster and transform steps share growing
 * scratch buffers. Clearing the atlas drops the glyphs but keeps the fonts and the shaped lines.
 */
#include <velto/map/map_bgfx_glyph_atlas.h>

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace velto::map {
namespace {

// The sizes belong together: 128 raster pixels per em over a supersample of 4 give 32 atlas pixels
// per em, which is 1 / kAtlasScale. Changing one alone draws glyphs at the wrong size.
constexpr double kRasterPixelSize = 128.0;
constexpr double kAtlasScale = 0.03125;  // atlas pixels are 1/32 em
constexpr int kSupersample = 4;
constexpr int kMargin = 8;
constexpr double kFar = 1e20;

// Leaves the pixel size out, so that every size of a face shares one id and one set of glyph
// cells.
QString fontIdentity(const QRawFont& font) {
  return font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|') +
         QString::number(font.weight()) + QLatin1Char('|') + QString::number(static_cast<int>(font.style()));
}

// Grows but never shrinks, so a reused buffer keeps stale values that the caller must overwrite.
// The pointer holds only until the same buffer grows again.
template <typename T>
T* grown(std::vector<T>& buffer, std::size_t size) {
  if (buffer.size() < size)
    buffer.resize(size);
  return buffer.data();
}

// Bounds in atlas pixels relative to the glyph origin; right and bottom are exclusive.
struct Cell {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Rounds outwards so that no part of the outline is cut off. Bounds from x = 10 with width 50 give
// floor(2.5) - 8 = -6 and ceil(15) + 8 = 23, a cell 29 pixels wide.
Cell cellOf(const QRectF& bounds) {
  return {static_cast<int>(std::floor(bounds.x() / kSupersample)) - kMargin,
          static_cast<int>(std::floor(bounds.y() / kSupersample)) - kMargin,
          static_cast<int>(std::ceil((bounds.x() + bounds.width()) / kSupersample)) + kMargin,
          static_cast<int>(std::ceil((bounds.y() + bounds.height()) / kSupersample)) + kMargin};
}

constexpr int kCapSquared = MapBgfxGlyphAtlas::kDistanceCap * MapBgfxGlyphAtlas::kDistanceCap;

// The signed subpixel distance of each capped squared distance d: outside subpixels (class 0)
// at d count -(sqrt(d) - 0.5), inside ones (class 1) at kCapSquared + 1 + d count sqrt(d) - 0.5.
using SignedDistances = std::array<double, 2 * (kCapSquared + 1)>;

// The half subpixel puts the outline midway between two centres of different class: at d = 1 the
// inside one counts 0.5 and the outside one -0.5. Built once, on first use.
const SignedDistances& signedDistances() {
  static const SignedDistances table = [] {
    SignedDistances t{};
    for (int d = 0; d <= kCapSquared; ++d) {
      const double distance = std::sqrt(static_cast<double>(d)) - 0.5;
      t[static_cast<std::size_t>(d)] = -distance;
      t[static_cast<std::size_t>(kCapSquared + 1 + d)] = distance;
    }
    return t;
  }();
  return table;
}

// Rasterises the path four times finer than the cell and writes the cell's distance bytes
// (rows `stride` apart). Distances beyond the cap only reach bytes that clamp anyway, so the
// bytes equal those of the uncapped transform.
void writeDistanceBytes(const QPainterPath& path, const Cell& cell, GlyphDistanceScratch& scratch, uchar* out,
                        qsizetype stride) {
  const int cellWidth = cell.right - cell.left;
  const int cellHeight = cell.bottom - cell.top;
  const int width = kSupersample * cellWidth;
  const int height = kSupersample * cellHeight;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::uint32_t* pixels = grown(scratch.raster, count);
  std::fill_n(pixels, count, 0U);
  {
    // The image only wraps the scratch memory, which must therefore outlive it. The block ends the
    // painter before the pixels are read below.
    QImage raster(reinterpret_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(width) * 4,
                  QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&raster);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the cell's top-left corner to raster pixel (0, 0); the path is in raster pixels, so
    // the cell bounds are scaled up by the supersample.
    painter.translate(-kSupersample * cell.left, -kSupersample * cell.top);
    painter.fillPath(path, QBrush(Qt::white));
  }
  std::uint8_t* inside = grown(scratch.inside, count);
  // A subpixel counts as inside from about half coverage on.
  for (std::size_t at = 0; at < count; ++at)
    inside[at] = qAlpha(pixels[at]) >= 128 ? 1 : 0;
  std::int32_t* distances = grown(scratch.distances, count);
  // Scratch is passed on while inside and distances still point into it; this works because the
  // callee grows only column, run and roots.
  oppositeClassDistances(inside, width, height, MapBgfxGlyphAtlas::kDistanceCap, scratch, distances);

  const SignedDistances& terms = signedDistances();
  double* sums = grown(scratch.sums, static_cast<std::size_t>(cellWidth));
  for (int j = 0; j < cellHeight; ++j) {
    std::fill_n(sums, cellWidth, 0.0);
    // Each cell adds its subpixels row by row, left to right.
    for (int sy = kSupersample * j; sy < kSupersample * (j + 1); ++sy) {
      const std::size_t rowAt = static_cast<std::size_t>(sy) * static_cast<std::size_t>(width);
      const std::uint8_t* classes = inside + rowAt;
      const std::int32_t* squared = distances + rowAt;
      for (int i = 0; i < cellWidth; ++i) {
        double sum = sums[i];
        // The class picks the half of the table and the squared distance the entry in it, so the
        // sign needs no branch.
        for (int sx = kSupersample * i; sx < kSupersample * (i + 1); ++sx)
          sum += terms[static_cast<std::size_t>(classes[sx] * (kCapSquared + 1) + squared[sx])];
        sums[i] = sum;
      }
    }
    uchar* line = out + static_cast<qsizetype>(j) * stride;
    for (int i = 0; i < cellWidth; ++i) {
      // 0.0625 averages the 16 subpixels and 0.25 turns subpixels into atlas pixels; both depend
      // on kSupersample. Just inside a straight vertical edge the columns count 0.5, 1.5, 2.5 and
      // 3.5, which sum to 32 and give 0.5 pixel, value 0.53125 and byte 135. The cell just outside
      // gets 120.
      const auto distance = static_cast<float>(sums[i] * 0.0625 * 0.25);
      const float value = std::clamp(distance * 0.0625F + 0.5F, 0.0F, 1.0F);
      // Halves away from zero: exact in double for a float that is not negative.
      line[i] = static_cast<uchar>(static_cast<double>(value * 255.0F) + 0.5);
    }
  }
}

}  // namespace

// Squared distance transform by the lower envelope of the parabolas (q - i)² + f[i]: v holds their
// positions and z the borders between them. Needs n of at least 1, n entries in v and n + 1 in z.
// d must not overlap f, which is still read while d is written. An input of 0, 1e20, 1e20 gives 0,
// 1, 4.
void distanceTransform1d(const double* f, double* d, int n, int* v, double* z) {
  int k = 0;
  v[0] = 0;
  z[0] = -kFar;
  z[1] = kFar;
  for (int q = 1; q < n; ++q) {
    // The intersection with the parabola on top of the envelope is num / den (den > 0); the
    // pops compare by multiplication, so only the kept intersection costs a division. With
    // inputs of at most 1e20 an intersection never falls to −1e20, so k stays ≥ 0.
    const double fq = f[q] + static_cast<double>(q) * q;
    double num = fq - (f[v[k]] + static_cast<double>(v[k]) * v[k]);
    double den = 2.0 * q - 2.0 * v[k];
    while (num <= z[k] * den) {
      --k;
      num = fq - (f[v[k]] + static_cast<double>(v[k]) * v[k]);
      den = 2.0 * q - 2.0 * v[k];
    }
    ++k;
    v[k] = q;
    z[k] = num / den;
    z[k + 1] = kFar;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q)
      ++k;
    const double offset = static_cast<double>(q - v[k]);
    d[q] = offset * offset + f[v[k]];
  }
}

// Works in place, columns first and then rows: the row pass adds the squared x offset to the
// squared y distances left by the column pass, which gives exact squared Euclidean distances. The
// work buffers fit the longer side and serve both passes.
void distanceTransform2d(double* grid, int width, int height) {
  const int n = std::max(width, height);
  std::vector<double> f(static_cast<std::size_t>(n));
  std::vector<double> d(static_cast<std::size_t>(n));
  std::vector<int> v(static_cast<std::size_t>(n));
  std::vector<double> z(static_cast<std::size_t>(n) + 1);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y)
      f[y] = grid[static_cast<std::size_t>(y) * width + x];
    distanceTransform1d(f.data(), d.data(), height, v.data(), z.data());
    for (int y = 0; y < height; ++y)
      grid[static_cast<std::size_t>(y) * width + x] = d[y];
  }
  for (int y = 0; y < height; ++y) {
    double* row = grid + static_cast<std::size_t>(y) * width;
    std::copy(row, row + width, f.begin());
    distanceTransform1d(f.data(), d.data(), width, v.data(), z.data());
    std::copy(d.begin(), d.begin() + width, row);
  }
}

namespace {

// One row: the nearest cell of the other class lies either in a column of the cell's own run
// (found through that column's distance) or is the run's left or right neighbour, since any
// cell beyond a neighbour is farther. So each run takes the lower envelope of the parabolas of
// its own samples and of its neighbours (at 0), in coordinates from its left neighbour.
// Intersections are fractions (numerator, positive denominator) compared by multiplication;
// the first root starts at minus and a sentinel after the last at plus infinity.
void rowDistances(const std::uint8_t* classes, const std::uint8_t* column, std::int32_t* row, int width,
                  std::int32_t cap, GlyphDistanceScratch::Root* roots) {
  constexpr std::int64_t kInfinity = std::int64_t{1} << 50;  // times a denominator still fits
  const std::int32_t capSquared = cap * cap;
  // Stands for a missing neighbour; a quarter of the range leaves room to add a column offset
  // without overflow.
  const std::int32_t beyond = std::numeric_limits<std::int32_t>::max() / 4;
  int first = 0;
  while (first < width) {
    const bool side = classes[first] != 0;
    int last = first;
    while (last + 1 < width && (classes[last + 1] != 0) == side)
      ++last;
    int top = -1;
    // Adds a parabola, first removing those that the new one hides. Positions must come in rising
    // order, which keeps den positive. Samples of 0 at 0 and 4 cross at 16 / 8 = 2, so a run of
    // three cells between them gets 1, 4, 1 when no column sample is nearer.
    const auto push = [&](std::int32_t at, std::int32_t value) {
      const std::int64_t base = value + static_cast<std::int64_t>(at) * at;
      if (top < 0) {
        top = 0;
        roots[0] = {at, value, base, -kInfinity, 1};
        return;
      }
      std::int64_t num = 0;
      std::int64_t den = 1;
      for (;;) {
        const GlyphDistanceScratch::Root& root = roots[top];
        num = base - root.base;
        den = 2 * static_cast<std::int64_t>(at - root.at);
        if (num * root.crossDen > root.crossNum * den)
          break;
        --top;
      }
      roots[++top] = {at, value, base, num, den};
    };
    const int origin = first - 1;
    // A sample no nearer than both neighbours is beaten by one of them everywhere in the run;
    // a sample at the cap cannot bring a result below it.
    const std::int32_t leftReach = first > 0 ? 0 : beyond;
    const std::int32_t rightEnd = last + 1 < width ? last + 1 : beyond;
    if (first > 0)
      push(0, 0);
    for (int q = first; q <= last; ++q) {
      const std::int32_t g = column[q];
      if (g < cap && (g < q - origin + leftReach || g < rightEnd - q))
        push(q - origin, g * g);
    }
    if (last + 1 < width)
      push(last + 1 - origin, 0);
    // No candidate is left only when the run fills the whole row and no column has a change of
    // class within the cap.
    if (top < 0) {
      std::fill(row + first, row + last + 1, capSquared);
    } else {
      roots[top + 1].crossNum = kInfinity;
      roots[top + 1].crossDen = 1;
      int k = 0;
      for (int p = first; p <= last; ++p) {
        const std::int64_t at = p - origin;
        // The borders rise from root to root, so k only moves forward and the lookup stays linear
        // in the run length.
        while (roots[k + 1].crossNum < at * roots[k + 1].crossDen)
          ++k;
        const std::int64_t offset = at - roots[k].at;
        row[p] =
            static_cast<std::int32_t>(std::min<std::int64_t>(offset * offset + roots[k].value, capSquared));
      }
    }
    first = last + 1;
  }
}

}  // namespace

// Writes for each cell the squared distance to the nearest cell of the other class, at most cap
// squared. A grid of one class gets cap squared throughout.
void oppositeClassDistances(const std::uint8_t* inside, int width, int height, int cap,
                            GlyphDistanceScratch& scratch, std::int32_t* distances) {
  if (width <= 0 || height <= 0)
    return;
  // The column distances are stored in bytes, so the cap must not exceed 255.
  cap = std::clamp(cap, 0, 255);
  const auto w = static_cast<std::size_t>(width);
  const std::size_t count = w * static_cast<std::size_t>(height);

  // Columns: the rows to the nearest change of class above, then below (at most the cap), in
  // bytes so that many columns go at once; the rows are walked all columns at once.
  const auto capByte = static_cast<std::uint8_t>(cap);
  const auto oneByte = static_cast<std::uint8_t>(std::min(1, cap));
  std::uint8_t* column = grown(scratch.column, count);
  std::uint8_t* run = grown(scratch.run, w);
  std::fill_n(run, w, capByte);
  std::fill_n(column, w, capByte);
  for (std::size_t rowAt = w; rowAt < count; rowAt += w) {
    const std::uint8_t* here = inside + rowAt;
    const std::uint8_t* above = here - w;
    std::uint8_t* out = column + rowAt;
    for (std::size_t x = 0; x < w; ++x) {
      // The sum is taken as int, so 255 + 1 does not wrap before the minimum is applied. For a
      // column of classes 0, 0, 1, 1, 0 this pass gives cap, cap, 1, 2, 1 and the upward pass
      // turns it into 2, 1, 1, 1, 1.
      run[x] =
          (here[x] == 0) == (above[x] == 0) ? static_cast<std::uint8_t>(std::min(run[x] + 1, cap)) : oneByte;
      out[x] = run[x];
    }
  }
  std::fill_n(run, w, capByte);
  // Steps down before use, so the last row keeps its downward result and the unsigned offset never
  // passes below 0. With a single row the loop does not run.
  for (std::size_t rowAt = count - w; rowAt > 0;) {
    rowAt -= w;
    const std::uint8_t* here = inside + rowAt;
    const std::uint8_t* below = here + w;
    std::uint8_t* out = column + rowAt;
    for (std::size_t x = 0; x < w; ++x) {
      run[x] =
          (here[x] == 0) == (below[x] == 0) ? static_cast<std::uint8_t>(std::min(run[x] + 1, cap)) : oneByte;
      out[x] = std::min(out[x], run[x]);
    }
  }

  // Room for a sample in every column, both neighbours and the closing sentinel.
  GlyphDistanceScratch::Root* roots = grown(scratch.roots, w + 3);
  for (std::size_t rowAt = 0; rowAt < count; rowAt += w)
    rowDistances(inside + rowAt, column + rowAt, distances + rowAt, width, cap, roots);
}

MapBgfxGlyphAtlas::MapBgfxGlyphAtlas(int size) {
  const int side = std::max(size, 64);
  image = QImage(side, side, QImage::Format_Grayscale8);
  reset();
}

// fonts, fontIds and lineCache stay, so the keys in cached lines still name the right font.
// Texture coordinates handed out before are void, which the raised generation shows.
void MapBgfxGlyphAtlas::clear() {
  full = false;
  image.fill(0);
  glyphs.clear();
  cursorX = 0;
  cursorY = 0;
  rowHeight = 0;
  dirtyRect = image.rect();
  ++generation;
}

// Fills shelves from left to right, each as high as its tallest cell. In an atlas 64 wide, cells
// 30 wide go to x = 0 and 30, and the third opens a new shelf. After a refusal for height, a lower
// cell may still fit.
bool MapBgfxGlyphAtlas::allocate(int width, int height, QPoint& position) {
  if (width > image.width() || height > image.height())
    return false;
  if (cursorX + width > image.width()) {
    cursorY += rowHeight;
    cursorX = 0;
    rowHeight = 0;
  }
  if (cursorY + height > image.height())
    return false;
  position = QPoint(cursorX, cursorY);
  cursorX += width;
  rowHeight = std::max(rowHeight, height);
  return true;
}

// The id is the index into fonts, and glyph keys carry it, so entries must keep their place.
std::uint32_t MapBgfxGlyphAtlas::fontId(const QRawFont& font) {
  const QString identity = fontIdentity(font);
  if (const auto found = fontIds.constFind(identity); found != fontIds.cend())
    return *found;
  const auto id = static_cast<std::uint32_t>(fonts.size());
  QRawFont canonical(font);
  canonical.setPixelSize(kRasterPixelSize);
  fonts.append({canonical});
  fontIds.insert(identity, id);
  return id;
}

// The reference points into the cache and holds only until the next call, which may insert or
// clear; copy the list to keep it.
const QList<MapBgfxGlyphAtlas::LineGlyph>& MapBgfxGlyphAtlas::layoutLine(const QString& text,
                                                                         const QFont& font) {
  return layoutLine(text, font, font.key());
}

const QList<MapBgfxGlyphAtlas::LineGlyph>& MapBgfxGlyphAtlas::layoutLine(const QString& text,
                                                                         const QFont& font,
                                                                         const QString& fontKey) {
  // The separator keeps pairs apart whose font key and text would join to the same string.
  const QString key = fontKey + QChar(0x1F) + text;
  if (const auto found = lineCache.constFind(key); found != lineCache.cend())
    return *found;
  // Dropping the whole cache costs only re-shaping; callers hold their own copies.
  if (lineCache.size() >= kMaxCachedLines)
    lineCache.clear();
  QList<LineGlyph> line;
  if (!text.isEmpty()) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // AlignAbsolute stops right-to-left text from being aligned to the right end of the very wide
    // line set below.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    if (textLine.isValid()) {
      textLine.setLineWidth(1000000.0);
      textLine.setPosition(QPointF(0.0, 0.0));
    }
    layout.endLayout();
    // One line can yield runs in several fonts, as Qt substitutes fonts for missing characters, so
    // the id is taken per run.
    for (const QGlyphRun& run : layout.glyphRuns()) {
      const QRawFont raw = run.rawFont();
      if (!raw.isValid() || !(raw.pixelSize() > 0.0))
        continue;
      const std::uint64_t id = fontId(raw);
      const QList<quint32> indexes = run.glyphIndexes();
      const QList<QPointF> positions = run.positions();
      const qsizetype count = std::min(indexes.size(), positions.size());
      for (qsizetype i = 0; i < count; ++i) {
        // The font id fills the upper 32 bits of the key and the glyph index the lower. The scale
        // is the size of an atlas pixel in the font's own pixels: 0.5 for a 16-pixel font.
        line.append(
            {id << 32 | indexes[i], positions[i].x(), positions[i].y(), raw.pixelSize() * kAtlasScale});
      }
    }
  }
  return *lineCache.insert(key, line);
}

// Gives a path its own field outside the atlas, through the same writer as the atlas cells and
// with a scratch of its own.
MapBgfxGlyphAtlas::DistanceField MapBgfxGlyphAtlas::distanceField(const QPainterPath& path) {
  const Cell cell = cellOf(path.boundingRect());
  DistanceField field{cell.left, cell.top, cell.right, cell.bottom, {}};
  field.bytes = QImage(cell.right - cell.left, cell.bottom - cell.top, QImage::Format_Grayscale8);
  GlyphDistanceScratch scratch;
  writeDistanceBytes(path, cell, scratch, field.bytes.bits(), field.bytes.bytesPerLine());
  return field;
}

MapBgfxGlyphAtlas::Glyph MapBgfxGlyphAtlas::createGlyph(std::uint64_t key) {
  Glyph glyph;
  const std::uint64_t id = key >> 32;
  if (id >= static_cast<std::uint64_t>(fonts.size()))
    return glyph;
  const QPainterPath path =
      fonts[static_cast<qsizetype>(id)].font.pathForGlyph(static_cast<quint32>(key & 0xFFFFFFFFU));
  const QRectF bounds = path.boundingRect();
  // A glyph without area, such as a space, is valid but empty: it is cached like others and takes
  // no atlas room.
  if (path.isEmpty() || !(bounds.width() > 0.0) || !(bounds.height() > 0.0)) {
    glyph.valid = true;
    glyph.empty = true;
    return glyph;
  }
  // Reserve before rasterising: a glyph that cannot be placed costs no raster.
  const Cell cell = cellOf(bounds);
  const int cellWidth = cell.right - cell.left;
  const int cellHeight = cell.bottom - cell.top;
  QPoint corner;
  // The two extra pixels leave a one-pixel border around the cell, so that neighbouring cells
  // never touch.
  if (!allocate(cellWidth + 2, cellHeight + 2, corner))
    return glyph;
  const QPoint cellAt = corner + QPoint(1, 1);
  writeDistanceBytes(path, cell, scratch, image.scanLine(cellAt.y()) + cellAt.x(), image.bytesPerLine());
  const QRect placed(cellAt, QSize(cellWidth, cellHeight));
  dirtyRect = dirtyRect.isNull() ? placed : dirtyRect.united(placed);
  const auto side = static_cast<float>(image.width());
  const auto sideY = static_cast<float>(image.height());
  glyph.valid = true;
  glyph.texLeft = static_cast<float>(cellAt.x()) / side;
  glyph.texTop = static_cast<float>(cellAt.y()) / sideY;
  glyph.texRight = static_cast<float>(cellAt.x() + cellWidth) / side;
  glyph.texBottom = static_cast<float>(cellAt.y() + cellHeight) / sideY;
  glyph.left = cell.left;
  glyph.top = cell.top;
  glyph.right = cell.right;
  glyph.bottom = cell.bottom;
  return glyph;
}

MapBgfxGlyphAtlas::Glyph MapBgfxGlyphAtlas::glyph(std::uint64_t key, bool create) {
  if (const auto found = glyphs.constFind(key); found != glyphs.cend())
    return *found;
  if (!create)
    return {};
  const Glyph created = createGlyph(key);
  // A failure is not cached, so the key is tried again on a later call; full stays raised as the
  // sign that the atlas needs clearing.
  if (!created.valid) {
    full = true;
    return created;
  }
  glyphs.insert(key, created);
  return created;
}

// Returns false when a glyph is missing and the budget is used up or the glyph cannot be created.
// No quad has been appended by then, so a line is never drawn in part.
bool MapBgfxGlyphAtlas::emitLine(MapBgfxHudCanvas* canvas, const QString& text, const QFont& font, double x,
                                 double y, double scale, std::uint32_t argb, int* budget) {
  if (canvas == nullptr || text.isEmpty())
    return true;
  // Held by value, so the line outlives a change of the cache.
  const QList<LineGlyph> line = layoutLine(text, font);
  if (line.isEmpty())
    return true;
  for (const LineGlyph& entry : line) {
    if (glyphs.contains(entry.key))
      continue;
    if (budget == nullptr || *budget < 1)
      return false;
    if (!glyph(entry.key, true).valid)
      return false;
    // Only new glyphs cost budget, and they stay cached when the call fails. With 5 new glyphs and
    // a budget of 3, the first call makes 3 and returns false; a second with 3 more makes the
    // other 2 and draws.
    --*budget;
  }
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
  for (const LineGlyph& entry : line) {
    const Glyph g = glyph(entry.key, false);
    if (!g.valid || g.empty)
      continue;
    // Canvas units per atlas pixel. With scale 1 and a 16-pixel font it is 0.5, so a cell 29
    // pixels wide with left = -6 is drawn 14.5 wide, starting 3 left of the glyph position.
    const double s = scale * entry.scale;
    const double w = (g.right - g.left) * s;
    const double h = (g.bottom - g.top) * s;
    if (!(w > 0.0) || !(h > 0.0))
      continue;
    canvas->appendQuad(x + scale * entry.x + g.left * s, y + scale * entry.y + g.top * s, w, h, g.texLeft,
                       g.texTop, g.texRight, g.texBottom, abgr);
  }
  return true;
}

}  // namespace velto::map
