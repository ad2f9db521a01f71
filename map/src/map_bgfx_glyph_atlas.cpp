#include <velto/map/map_bgfx_glyph_atlas.h>

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velto::map {
namespace {

constexpr double kRasterPixelSize = 128.0;
constexpr double kAtlasScale = 0.03125;  // atlas pixels are 1/32 em
constexpr int kSupersample = 4;
constexpr int kMargin = 8;
constexpr double kFar = 1e20;

QString fontIdentity(const QRawFont& font) {
  return font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|') +
         QString::number(font.weight()) + QLatin1Char('|') + QString::number(static_cast<int>(font.style()));
}

// The squared transform of a grid holding only 0 and 1e20: along each column the nearest 0 is
// found by two scans (the parabola envelope is not needed for such input), then the rows take
// the general one-dimensional transform. A column without a 0 stays at 1e20.
void binaryDistanceTransform2d(std::vector<double>& grid, int width, int height) {
  // Both column scans walk the grid row by row, all columns at once, to stay in cache.
  constexpr int none = std::numeric_limits<int>::max() / 2;
  std::vector<int> below(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<int> run(static_cast<std::size_t>(width), none);
  for (int y = 0; y < height; ++y) {
    const double* row = grid.data() + static_cast<std::size_t>(y) * width;
    int* out = below.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      run[x] = row[x] == 0.0 ? 0 : std::min(run[x] + 1, none);
      out[x] = run[x];
    }
  }
  std::fill(run.begin(), run.end(), none);
  for (int y = height - 1; y >= 0; --y) {
    double* row = grid.data() + static_cast<std::size_t>(y) * width;
    const int* above = below.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      run[x] = row[x] == 0.0 ? 0 : std::min(run[x] + 1, none);
      const int distance = std::min(run[x], above[x]);
      row[x] = distance >= none ? kFar : static_cast<double>(distance) * static_cast<double>(distance);
    }
  }
  // The rows: the lower envelope of the parabolas of the finite samples only, since a sample at
  // 1e20 never lowers a finite result (a row without one stays at 1e20). Intersections are kept
  // as fractions (numerator, positive denominator) and compared by multiplication: no division
  // in the loop. A denominator of 0 marks the envelope's ends (numerator −1 and +1).
  std::vector<double> f(static_cast<std::size_t>(width));
  std::vector<int> roots(static_cast<std::size_t>(width));
  std::vector<int> v(static_cast<std::size_t>(width));
  std::vector<double> zn(static_cast<std::size_t>(width) + 1);
  std::vector<double> zd(static_cast<std::size_t>(width) + 1);
  for (int y = 0; y < height; ++y) {
    double* row = grid.data() + static_cast<std::size_t>(y) * width;
    std::copy(row, row + width, f.begin());
    int count = 0;
    for (int q = 0; q < width; ++q) {
      if (f[q] < kFar)
        roots[count++] = q;
    }
    if (count == 0)
      continue;
    const auto base = [&](int p) { return f[p] + static_cast<double>(p) * p; };
    int k = 0;
    v[0] = roots[0];
    zn[0] = -1.0;
    zd[0] = 0.0;
    zn[1] = 1.0;
    zd[1] = 0.0;
    for (int i = 1; i < count; ++i) {
      const int q = roots[i];
      const double fq = base(q);
      double num = fq - base(v[k]);
      double den = 2.0 * (q - v[k]);
      while (num * zd[k] <= zn[k] * den) {
        --k;
        num = fq - base(v[k]);
        den = 2.0 * (q - v[k]);
      }
      ++k;
      v[k] = q;
      zn[k] = num;
      zd[k] = den;
      zn[k + 1] = 1.0;
      zd[k + 1] = 0.0;
    }
    k = 0;
    for (int q = 0; q < width; ++q) {
      while (zn[k + 1] < q * zd[k + 1])
        ++k;
      const double offset = static_cast<double>(q - v[k]);
      row[q] = offset * offset + f[v[k]];
    }
  }
}

}  // namespace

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

MapBgfxGlyphAtlas::MapBgfxGlyphAtlas(int size) {
  const int side = std::max(size, 64);
  image = QImage(side, side, QImage::Format_Grayscale8);
  reset();
}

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

const QList<MapBgfxGlyphAtlas::LineGlyph>& MapBgfxGlyphAtlas::layoutLine(const QString& text,
                                                                         const QFont& font) {
  const QString key = font.key() + QChar(0x1F) + text;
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
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    if (textLine.isValid()) {
      textLine.setLineWidth(1000000.0);
      textLine.setPosition(QPointF(0.0, 0.0));
    }
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
      const QRawFont raw = run.rawFont();
      if (!raw.isValid() || !(raw.pixelSize() > 0.0))
        continue;
      const std::uint64_t id = fontId(raw);
      const QList<quint32> indexes = run.glyphIndexes();
      const QList<QPointF> positions = run.positions();
      const qsizetype count = std::min(indexes.size(), positions.size());
      for (qsizetype i = 0; i < count; ++i) {
        line.append(
            {id << 32 | indexes[i], positions[i].x(), positions[i].y(), raw.pixelSize() * kAtlasScale});
      }
    }
  }
  return *lineCache.insert(key, line);
}

MapBgfxGlyphAtlas::DistanceField MapBgfxGlyphAtlas::distanceField(const QPainterPath& path) {
  DistanceField field;
  const QRectF bounds = path.boundingRect();
  field.left = static_cast<int>(std::floor(bounds.x() / kSupersample)) - kMargin;
  field.top = static_cast<int>(std::floor(bounds.y() / kSupersample)) - kMargin;
  field.right = static_cast<int>(std::ceil((bounds.x() + bounds.width()) / kSupersample)) + kMargin;
  field.bottom = static_cast<int>(std::ceil((bounds.y() + bounds.height()) / kSupersample)) + kMargin;
  const int cellWidth = field.right - field.left;
  const int cellHeight = field.bottom - field.top;
  const int width = kSupersample * cellWidth;
  const int height = kSupersample * cellHeight;

  QImage raster(width, height, QImage::Format_ARGB32_Premultiplied);
  raster.fill(Qt::transparent);
  {
    QPainter painter(&raster);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-kSupersample * field.left, -kSupersample * field.top);
    painter.fillPath(path, QBrush(Qt::white));
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<double> toInside(count);
  std::vector<double> toOutside(count);
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(raster.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const bool inside = qAlpha(line[x]) >= 128;
      const std::size_t at = static_cast<std::size_t>(y) * width + x;
      toInside[at] = inside ? 0.0 : kFar;
      toOutside[at] = inside ? kFar : 0.0;
    }
  }
  binaryDistanceTransform2d(toInside, width, height);
  binaryDistanceTransform2d(toOutside, width, height);

  field.bytes = QImage(cellWidth, cellHeight, QImage::Format_Grayscale8);
  for (int j = 0; j < cellHeight; ++j) {
    uchar* out = field.bytes.scanLine(j);
    for (int i = 0; i < cellWidth; ++i) {
      double sum = 0.0;
      for (int sy = kSupersample * j; sy < kSupersample * (j + 1); ++sy) {
        for (int sx = kSupersample * i; sx < kSupersample * (i + 1); ++sx) {
          const std::size_t at = static_cast<std::size_t>(sy) * width + sx;
          sum += toInside[at] > 0.0 ? -(std::sqrt(toInside[at]) - 0.5) : std::sqrt(toOutside[at]) - 0.5;
        }
      }
      const auto distance = static_cast<float>(sum * 0.0625 * 0.25);
      const float value = std::clamp(distance * 0.0625F + 0.5F, 0.0F, 1.0F);
      out[i] = static_cast<uchar>(std::lround(value * 255.0F));
    }
  }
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
  if (path.isEmpty() || !(bounds.width() > 0.0) || !(bounds.height() > 0.0)) {
    glyph.valid = true;
    glyph.empty = true;
    return glyph;
  }
  // Reserve before rasterising: a glyph that cannot be placed costs no raster.
  const int cellWidth = static_cast<int>(std::ceil((bounds.x() + bounds.width()) / kSupersample)) -
                        static_cast<int>(std::floor(bounds.x() / kSupersample)) + 2 * kMargin;
  const int cellHeight = static_cast<int>(std::ceil((bounds.y() + bounds.height()) / kSupersample)) -
                         static_cast<int>(std::floor(bounds.y() / kSupersample)) + 2 * kMargin;
  QPoint corner;
  if (!allocate(cellWidth + 2, cellHeight + 2, corner))
    return glyph;
  const DistanceField field = distanceField(path);
  const QPoint cellAt = corner + QPoint(1, 1);
  for (int j = 0; j < cellHeight; ++j) {
    std::copy_n(field.bytes.constScanLine(j), cellWidth, image.scanLine(cellAt.y() + j) + cellAt.x());
  }
  const QRect cell(cellAt, QSize(cellWidth, cellHeight));
  dirtyRect = dirtyRect.isNull() ? cell : dirtyRect.united(cell);
  const auto side = static_cast<float>(image.width());
  const auto sideY = static_cast<float>(image.height());
  glyph.valid = true;
  glyph.texLeft = static_cast<float>(cellAt.x()) / side;
  glyph.texTop = static_cast<float>(cellAt.y()) / sideY;
  glyph.texRight = static_cast<float>(cellAt.x() + cellWidth) / side;
  glyph.texBottom = static_cast<float>(cellAt.y() + cellHeight) / sideY;
  glyph.left = field.left;
  glyph.top = field.top;
  glyph.right = field.right;
  glyph.bottom = field.bottom;
  return glyph;
}

MapBgfxGlyphAtlas::Glyph MapBgfxGlyphAtlas::glyph(std::uint64_t key, bool create) {
  if (const auto found = glyphs.constFind(key); found != glyphs.cend())
    return *found;
  if (!create)
    return {};
  const Glyph created = createGlyph(key);
  if (!created.valid) {
    full = true;
    return created;
  }
  glyphs.insert(key, created);
  return created;
}

bool MapBgfxGlyphAtlas::emitLine(MapBgfxHudCanvas* canvas, const QString& text, const QFont& font, double x,
                                 double y, double scale, std::uint32_t argb, int* budget) {
  if (canvas == nullptr || text.isEmpty())
    return true;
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
    --*budget;
  }
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
  for (const LineGlyph& entry : line) {
    const Glyph g = glyph(entry.key, false);
    if (!g.valid || g.empty)
      continue;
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
