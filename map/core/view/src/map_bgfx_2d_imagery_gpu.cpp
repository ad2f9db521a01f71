/*
 * Keeps map tile images in large GPU textures, one per atlas page, and draws a layout's quads from
 * them. The atlas tracks which tile sits where, while pageTextures_ holds the texture for the same
 * page index, so the two have to change together. uploadTexture fills a tile's place, and later
 * lookups find it through the packed key. markUsed, draw and atlasRect stamp the tiles they find
 * with frame_, and endFrame trims the atlas with that same counter, so it belongs after the
 * frame's uploads and draws.
 */
#include <velto/map/map_bgfx_2d_imagery_gpu.h>
#include <velto/map/map_image_conversion.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QDebug>

#include <algorithm>
#include <vector>

namespace velto::map {
namespace {

constexpr std::uint32_t kClamp = bgfx::sampler::UClamp | bgfx::sampler::VClamp;

// Must match the layout built in initialize, two position floats followed by two texture floats
// (16 bytes), because draw writes these through a cast pointer into the transient buffer.
struct ImageryVertex {
  float x, y, u, v;
};

}  // namespace

// Packs a tile into one integer, with y in bits 0 to 28, x in bits 29 to 57 and z from bit 58 up.
// Keys stay unique only while x and y are below 2^29 and z is below 64. Tile z 1, x 1, y 0 gives
// 2^58 + 2^29.
quint64 MapBgfx2dImageryGpu::keyFor(const MapBgfx2dImagery::TileId& tile) {
  return (static_cast<quint64>(static_cast<quint32>(tile.z)) << 58) |
         (static_cast<quint64>(static_cast<quint32>(tile.x)) << 29) |
         static_cast<quint64>(static_cast<quint32>(tile.y));
}

bool MapBgfx2dImageryGpu::initialize() {
  layout_.begin()
      .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
      .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
      .end();
  program_ = MapBgfxBackend::loadProgram("vs_imagery_2d", "fs_imagery_2d");
  if (!bgfx::isValid(program_)) {
    return false;
  }
  const bgfx::Caps* caps = bgfx::getCaps();
  // Page sizes are cast to 16 bits when a texture is created, so the device limit is capped at
  // 65535. A limit of 16384 passes unchanged, and 4096 is used when the caps give none.
  atlas_.reset(caps != nullptr && caps->limits.maxTextureSize > 0
                   ? static_cast<int>(std::min<std::uint32_t>(caps->limits.maxTextureSize, 65535))
                   : 4096,
               kTileCapacity);
  tileSampler_ = bgfx::createUniform("s_tile", bgfx::UniformType::Sampler);
  backgroundUniform_ = bgfx::createUniform("u_imagery_background", bgfx::UniformType::Vec4);
  return bgfx::isValid(tileSampler_) && bgfx::isValid(backgroundUniform_);
}

// Empties the textures and the atlas together, because a slot left behind would refer to a page
// index that has no texture.
void MapBgfx2dImageryGpu::clearTextures() {
  for (bgfx::TextureHandle& texture : pageTextures_) {
    if (bgfx::isValid(texture)) {
      bgfx::destroy(texture);
    }
  }
  pageTextures_.clear();
  atlas_.clear();
}

void MapBgfx2dImageryGpu::release() {
  clearTextures();
  for (bgfx::UniformHandle* uniform : {&tileSampler_, &backgroundUniform_}) {
    if (bgfx::isValid(*uniform)) {
      bgfx::destroy(*uniform);
    }
    *uniform = {};
  }
  if (bgfx::isValid(program_)) {
    bgfx::destroy(program_);
  }
  program_ = {};
}

// Resets the entry rather than removing it, since atlas slots refer to pages by index and a
// removal would shift the later ones.
void MapBgfx2dImageryGpu::destroyPage(int index) {
  if (index >= 0 && index < pageTextures_.size() && bgfx::isValid(pageTextures_[index])) {
    bgfx::destroy(pageTextures_[index]);
    pageTextures_[index] = {};
  }
}

bool MapBgfx2dImageryGpu::hasTexture(const MapBgfx2dImagery::TileId& tile) const {
  return atlas_.slot(keyFor(tile)) != nullptr;
}

void MapBgfx2dImageryGpu::markUsed(const MapBgfx2dImagery::Layout& layout) {
  for (const MapBgfx2dImagery::Quad& quad : layout.draws) {
    if (MapBgfx2dImageryAtlas::Slot* slot = atlas_.slot(keyFor(quad.tile))) {
      slot->lastUsed = frame_;
    }
  }
}

// Places one tile in the atlas and copies its pixels plus a one-texel border into the page
// texture. Returns false for an empty image, when the atlas gives no page, or when the page has no
// valid texture.
bool MapBgfx2dImageryGpu::uploadTexture(const MapBgfx2dImagery::TileId& tile, const QImage& source) {
  if (source.isNull() || source.width() < 1 || source.height() < 1) {
    return false;
  }
  const QImage image = convertedImage(source, QImage::Format_RGBA8888);
  const quint64 key = keyFor(tile);
  const MapBgfx2dImageryAtlas::Allocation allocation =
      atlas_.allocate(key, image.width(), image.height(), frame_);
  if (allocation.slot.page < 0) {
    return false;
  }
  const int pageIndex = allocation.slot.page;
  // A new page can have an index past the end of the list or one used before, so the list is grown
  // first and any old texture at that index is destroyed before it is replaced.
  if (allocation.newPage) {
    while (pageTextures_.size() <= pageIndex) {
      pageTextures_.append(bgfx::TextureHandle{});
    }
    const MapBgfx2dImageryAtlas::Page& page = atlas_.pages()[pageIndex];
    destroyPage(pageIndex);
    pageTextures_[pageIndex] =
        bgfx::createTexture2D(static_cast<std::uint16_t>(page.width), static_cast<std::uint16_t>(page.height),
                              false, 1, bgfx::TextureFormat::RGBA8, kClamp);
  }
  if (pageIndex >= pageTextures_.size() || !bgfx::isValid(pageTextures_[pageIndex])) {
    // Takes the slot back out, otherwise hasTexture would report a tile whose pixels were never
    // uploaded.
    atlas_.remove(key);
    return false;
  }
  const bgfx::TextureHandle texture = pageTextures_[pageIndex];
  const QPoint origin = atlas_.tileOrigin(allocation.slot);
  const int w = image.width();
  const int h = image.height();
  const auto x = static_cast<std::uint16_t>(origin.x());
  const auto y = static_cast<std::uint16_t>(origin.y());
  // The image can go up in one piece only if its rows follow each other without padding, for
  // example 1024 bytes per line at a width of 256. Otherwise the rows are packed into a temporary
  // buffer first.
  if (image.bytesPerLine() == w * 4) {
    bgfx::updateTexture2D(
        texture, 0, 0, x, y, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
        std::as_bytes(std::span(image.constBits(), static_cast<std::size_t>(image.sizeInBytes()))));
  } else {
    std::vector<std::byte> rows(static_cast<std::size_t>(w) * h * 4);
    for (int r = 0; r < h; ++r) {
      std::memcpy(rows.data() + static_cast<std::size_t>(r) * w * 4, image.constScanLine(r),
                  static_cast<std::size_t>(w) * 4);
    }
    bgfx::updateTexture2D(texture, 0, 0, x, y, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                          rows);
  }
  const auto pixel = [&image](int px, int py) {
    const uchar* p = image.constScanLine(py) + static_cast<std::size_t>(px) * 4;
    return std::array<std::byte, 4>{std::byte(p[0]), std::byte(p[1]), std::byte(p[2]), std::byte(p[3])};
  };
  // Writes w + 2 texels starting at x - 1, repeating the first and last pixel so that the row also
  // fills the two corners.
  const auto borderRow = [&](int sourceRow, int targetY) {
    std::vector<std::byte> row;
    row.reserve(static_cast<std::size_t>(w + 2) * 4);
    const auto append = [&row](const std::array<std::byte, 4>& p) {
      row.insert(row.end(), p.begin(), p.end());
    };
    append(pixel(0, sourceRow));
    for (int px = 0; px < w; ++px) {
      append(pixel(px, sourceRow));
    }
    append(pixel(w - 1, sourceRow));
    bgfx::updateTexture2D(texture, 0, 0, static_cast<std::uint16_t>(x - 1),
                          static_cast<std::uint16_t>(targetY), static_cast<std::uint16_t>(w + 2), 1, row);
  };
  const auto borderColumn = [&](int sourceColumn, int targetX) {
    std::vector<std::byte> column;
    column.reserve(static_cast<std::size_t>(h) * 4);
    for (int py = 0; py < h; ++py) {
      const auto p = pixel(sourceColumn, py);
      column.insert(column.end(), p.begin(), p.end());
    }
    bgfx::updateTexture2D(texture, 0, 0, static_cast<std::uint16_t>(targetX), y, 1,
                          static_cast<std::uint16_t>(h), column);
  };
  // Linear filtering at a tile's edge also reads the texel next to it, so the edge pixels are
  // repeated outside the tile to keep a neighbour's colours out. A 256 by 256 tile at (1, 1) gets
  // rows at y 0 and 257 and columns at x 0 and 257. The origin must therefore be at least 1 on
  // both axes.
  borderRow(0, y - 1);
  borderRow(h - 1, y + h);
  borderColumn(0, x - 1);
  borderColumn(w - 1, x + w);
  ++uploads_;
  return true;
}

// Gives the page texture and the tile's rectangle as left, top, right, bottom in atlas
// coordinates, and counts as a use of the tile. On false the outputs are left untouched.
bool MapBgfx2dImageryGpu::atlasRect(const MapBgfx2dImagery::TileId& tile, bgfx::TextureHandle& texture,
                                    float rect[4]) {
  MapBgfx2dImageryAtlas::Slot* slot = atlas_.slot(keyFor(tile));
  if (slot == nullptr || slot->page >= pageTextures_.size() || !bgfx::isValid(pageTextures_[slot->page])) {
    return false;
  }
  slot->lastUsed = frame_;
  texture = pageTextures_[slot->page];
  rect[0] = static_cast<float>(atlas_.atlasU(*slot, 0.0));
  rect[1] = static_cast<float>(atlas_.atlasV(*slot, 0.0));
  rect[2] = static_cast<float>(atlas_.atlasU(*slot, 1.0));
  rect[3] = static_cast<float>(atlas_.atlasV(*slot, 1.0));
  return true;
}

void MapBgfx2dImageryGpu::draw(bgfx::ViewId view, const MapBgfx2dImagery::Layout& layout, double width,
                               double height, const QColor& background, double opacity) {
  drawCalls_ = 0;
  // Written as negated comparisons so that a NaN size is rejected too; both sizes are divisors
  // below.
  if (!bgfx::isValid(program_) || layout.draws.isEmpty() || !(width > 0.0) || !(height > 0.0)) {
    return;
  }
  const std::uint32_t available = bgfx::getAvailTransientVertexBuffer(
      static_cast<std::uint32_t>(std::min<qsizetype>(layout.draws.size() * 6, 0x7fffffff)), layout_);
  // Each quad takes six vertices, so when room is short only the quads that fit are drawn: space
  // for 100 vertices gives 16 quads.
  const auto n = std::min<qsizetype>(layout.draws.size(), available / 6);
  if (n == 0) {
    return;
  }
  bgfx::TransientVertexBuffer buffer;
  bgfx::allocTransientVertexBuffer(&buffer, static_cast<std::uint32_t>(n * 6), layout_);
  if (buffer.data == nullptr) {
    return;
  }
  auto* vertices = reinterpret_cast<ImageryVertex*>(buffer.data);
  // A stretch of consecutive quads on the same page, counted in quads, that can be drawn with one
  // submit.
  struct Run {
    qint32 page;
    qsizetype first;
    qsizetype count;
  };
  QList<Run> runs;
  qsizetype written = 0;
  for (const MapBgfx2dImagery::Quad& quad : layout.draws) {
    if (written >= n) {
      break;
    }
    MapBgfx2dImageryAtlas::Slot* slot = atlas_.slot(keyFor(quad.tile));
    // A tile that isn't uploaded is skipped without advancing written, which keeps the vertices
    // dense and the run offsets right.
    if (slot == nullptr) {
      continue;
    }
    slot->lastUsed = frame_;
    // Maps pixels to clip space, where y points up. With a width of 800, x 200 becomes -0.5; with
    // a height of 600, y 150 becomes 0.5.
    const auto cx = [width](double x) { return static_cast<float>(x / width * 2.0 - 1.0); };
    const auto cy = [height](double y) { return static_cast<float>(1.0 - y / height * 2.0); };
    const float l = cx(quad.left);
    const float r = cx(quad.right);
    const float t = cy(quad.top);
    const float b = cy(quad.bottom);
    const auto u0 = static_cast<float>(atlas_.atlasU(*slot, quad.uMin));
    const auto v0 = static_cast<float>(atlas_.atlasV(*slot, quad.vMin));
    const auto u1 = static_cast<float>(atlas_.atlasU(*slot, quad.uMax));
    const auto v1 = static_cast<float>(atlas_.atlasV(*slot, quad.vMax));
    ImageryVertex* v = vertices + written * 6;
    v[0] = {l, t, u0, v0};
    v[1] = {r, t, u1, v0};
    v[2] = {r, b, u1, v1};
    v[3] = {l, t, u0, v0};
    v[4] = {r, b, u1, v1};
    v[5] = {l, b, u0, v1};
    // Runs follow the layout order instead of being sorted by page, so pages A, A, B, A give three
    // draw calls.
    if (runs.isEmpty() || runs.last().page != slot->page) {
      runs.append({slot->page, written, 0});
    }
    ++runs.last().count;
    ++written;
  }
  const float backgroundValue[4] = {
      static_cast<float>(background.redF()), static_cast<float>(background.greenF()),
      static_cast<float>(background.blueF()), static_cast<float>(std::clamp(opacity, 0.0, 1.0))};
  for (const Run& run : runs) {
    if (run.page >= pageTextures_.size() || !bgfx::isValid(pageTextures_[run.page])) {
      continue;
    }
    // Each run is a window into the one shared buffer. A run with first 2 and count 3 starts 12
    // vertices in and covers 18.
    bgfx::TransientVertexBuffer part = buffer;
    part.startVertex = buffer.startVertex + static_cast<std::uint32_t>(run.first * 6);
    part.size = static_cast<std::uint32_t>(run.count * 6) * buffer.stride;
    // By default submit discards the bound state, so everything is set again for each run.
    bgfx::setVertexBuffer(0, &part);
    bgfx::setTexture(0, tileSampler_, pageTextures_[run.page], kClamp);
    bgfx::setUniform(backgroundUniform_, backgroundValue);
    bgfx::setState(bgfx::state::WriteRgb | bgfx::state::WriteA);
    bgfx::submit(view, program_, 0);
    ++drawCalls_;
  }
}

void MapBgfx2dImageryGpu::endFrame() {
  // The budget grows with the tiles stamped this frame, leaving 128 spare: 1000 used tiles give at
  // least 1128.
  const int keep = std::max(kTileCapacity, atlas_.tilesUsedIn(frame_) + 128);
  for (const qint32 page : atlas_.trim(keep, frame_)) {
    destroyPage(page);
  }
  // Advances last, because the calls above need the number that this frame's tiles were stamped
  // with.
  ++frame_;
}

}  // namespace velto::map
