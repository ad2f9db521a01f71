/*
 * Turns the network's values, kinds and states into lookup textures and uniforms for the map
 * shaders. Nodes and links each have a table with one RGBA32F texel per render id, and a third
 * texture holds the three colour ramps. The setters only compare, store and mark things dirty;
 * synchronize then rebuilds and uploads what changed, and bind attaches the result to a draw.
 * Ranges, options and fixed colours travel as uniforms, so changing them alone uploads no texture.
 * The order is initialize, setters, synchronize, then bind for each draw.
 */
#include <velto/app/widgets/map_legend_metrics.h>
#include <velto/map/map_bgfx_entity_style.h>
#include <velto/map/map_icon_atlas.h>
#include <velto/map/map_retained_network_scene.h>

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velto::map {
namespace {

constexpr int kFloatsPerRow = MapBgfxEntityStyle::kTextureWidth * 4;

// Compares bytes instead of values because NaN never equals itself, so a list with one NaN entry
// would look changed on each call and force a rebuild. The price is that 0.0 and -0.0 count as
// different, which costs only a needless rebuild. The empty check keeps null pointers away from
// memcmp.
template <typename T>
bool bitwiseEqual(const QList<T>& a, const QList<T>& b) {
  return a.size() == b.size() &&
         (a.isEmpty() || std::memcmp(a.constData(), b.constData(), sizeof(T) * a.size()) == 0);
}

bool isLinkKind(InfrastructureEntity kind) {
  return kind == InfrastructureEntity::Pipe || kind == InfrastructureEntity::Pump ||
         kind == InfrastructureEntity::Valve;
}

// Writes entry index of the nine vec4 colours, so index must be 0 to 8. The alpha of argb is
// dropped and 1 is stored: 0xff00beff becomes 0, 0.745, 1, 1.
void setColour(std::array<float, 36>& colours, int index, quint32 argb) {
  colours[static_cast<std::size_t>(index) * 4 + 0] = static_cast<float>((argb >> 16) & 0xffu) / 255.0f;
  colours[static_cast<std::size_t>(index) * 4 + 1] = static_cast<float>((argb >> 8) & 0xffu) / 255.0f;
  colours[static_cast<std::size_t>(index) * 4 + 2] = static_cast<float>(argb & 0xffu) / 255.0f;
  colours[static_cast<std::size_t>(index) * 4 + 3] = 1.0f;
}

// Builds a flag byte per render id, with the id as the index, so gaps between ids stay 0. If two
// records share an id, the last one wins.
template <typename Record>
QList<quint8> kindBytes(const QList<Record>& records, bool links) {
  QList<quint8> bytes(records.size() + 1, 0);
  for (const Record& record : records) {
    // One slot more than the record count suits ids that run from 1 without gaps. Larger ids grow
    // the list: three records with ids 1, 2 and 9 start with 4 slots and end with 10.
    if (record.renderId >= static_cast<quint32>(bytes.size())) {
      bytes.resize(static_cast<qsizetype>(record.renderId) + 1, 0);
    }
    quint8 bits = mapHasIcon(record.kind) ? MapBgfxEntityStyle::HasIcon : 0;
    // The same bit has a different meaning in each table: a link that is not a pipe, or a node
    // that is a junction.
    if (links ? record.kind != InfrastructureEntity::Pipe : record.kind == InfrastructureEntity::Junction) {
      bits |= MapBgfxEntityStyle::JunctionOrDevice;
    }
    bytes[record.renderId] = bits;
  }
  return bytes;
}

}  // namespace

MapBgfxEntityStyle::MapBgfxEntityStyle() {
  refreshUniforms();
}

// Packs a range as minimum, scale, offset and state, laid out for (value - minimum) * scale +
// offset. A range of 10 to 30 gives 10, 0.05, 0, 1, which puts the value 20 at 0.5. State 0 means
// the metric is off, and 2 means a bound is not finite.
std::array<float, 4> MapBgfxEntityStyle::rangeVector(bool metricOn, double minimum, double maximum) {
  if (!metricOn) {
    return {0, 0, 0, 0};
  }
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
    return {0, 0, 0, 2};
  }
  // Equal bounds would divide by zero, so the scale is 0 and the offset puts all values in the
  // middle of the ramp.
  if (minimum == maximum) {
    return {static_cast<float>(minimum), 0, 0.5f, 1};
  }
  return {static_cast<float>(minimum), static_cast<float>(1.0 / (maximum - minimum)), 0, 1};
}

QList<quint8> MapBgfxEntityStyle::paletteRow(velto::app::NetworkSymbologyPalette palette, bool flipped) {
  QList<quint8> row(256 * 4, 0);
  // Dividing by 255 and not 256 makes the first and last texels land exactly on the ramp's ends,
  // 0.0 and 1.0.
  for (int i = 0; i < 256; ++i) {
    // An invalid colour (a channel out of range) stays black.
    const QColor color = app::networkSymbologyInterpolatedRampColor(i / 255.0, palette, flipped);
    row[i * 4 + 0] = static_cast<quint8>(color.isValid() ? color.red() : 0);
    row[i * 4 + 1] = static_cast<quint8>(color.isValid() ? color.green() : 0);
    row[i * 4 + 2] = static_cast<quint8>(color.isValid() ? color.blue() : 0);
    row[i * 4 + 3] = 255;
  }
  return row;
}

bool MapBgfxEntityStyle::initialize() {
  nodeSampler_ = bgfx::createUniform("s_entity_nodes", bgfx::UniformType::Sampler);
  linkSampler_ = bgfx::createUniform("s_entity_links", bgfx::UniformType::Sampler);
  paletteSampler_ = bgfx::createUniform("s_entity_palette", bgfx::UniformType::Sampler);
  nodeUniform_ = bgfx::createUniform("u_entity_node", bgfx::UniformType::Vec4);
  linkUniform_ = bgfx::createUniform("u_entity_link", bgfx::UniformType::Vec4);
  heatUniform_ = bgfx::createUniform("u_entity_heat", bgfx::UniformType::Vec4);
  optionsUniform_ = bgfx::createUniform("u_entity_options", bgfx::UniformType::Vec4);
  coloursUniform_ = bgfx::createUniform("u_entity_colors", bgfx::UniformType::Vec4, 9);
  modeUniform_ = bgfx::createUniform("u_entity_mode", bgfx::UniformType::Vec4);
  const bgfx::Caps* caps = bgfx::getCaps();
  // The tables hold raw values in float texels, so there is no fallback format. After release,
  // ready is false, which turns bind and synchronize into no-ops.
  if (caps != nullptr && (caps->formats[static_cast<std::size_t>(bgfx::TextureFormat::RGBA32F)] &
                          bgfx::caps_format::Texture2D) == 0) {
    qWarning() << "bgfx: no RGBA32F textures; the network cannot be coloured on this device";
    release();
    return false;
  }
  // New textures start without content, so all three are marked for upload even if the data on the
  // CPU side hasn't changed.
  nodeUploadPending_ = true;
  linkUploadPending_ = true;
  paletteDirty_ = true;
  return ready();
}

// Frees the GPU objects but keeps the texel lists. With rows at 0 and the pending flags set, a
// later initialize and synchronize can upload them again without a rebuild.
void MapBgfxEntityStyle::release() {
  for (EntityTexture* texture : {&nodes_, &links_}) {
    if (bgfx::isValid(texture->handle)) {
      bgfx::destroy(texture->handle);
    }
    texture->handle = {};
    texture->rows = 0;
  }
  if (bgfx::isValid(palette_)) {
    bgfx::destroy(palette_);
  }
  palette_ = {};
  nodeUploadPending_ = true;
  linkUploadPending_ = true;
  paletteDirty_ = true;
  for (bgfx::UniformHandle* uniform :
       {&nodeSampler_, &linkSampler_, &paletteSampler_, &nodeUniform_, &linkUniform_, &heatUniform_,
        &optionsUniform_, &coloursUniform_, &modeUniform_}) {
    if (bgfx::isValid(*uniform)) {
      bgfx::destroy(*uniform);
    }
    *uniform = {};
  }
}

// Looks at the uniforms only; the textures are created later, by synchronize.
bool MapBgfxEntityStyle::ready() const {
  return bgfx::isValid(nodeSampler_) && bgfx::isValid(linkSampler_) && bgfx::isValid(paletteSampler_) &&
         bgfx::isValid(nodeUniform_) && bgfx::isValid(linkUniform_) && bgfx::isValid(heatUniform_) &&
         bgfx::isValid(optionsUniform_) && bgfx::isValid(coloursUniform_) && bgfx::isValid(modeUniform_);
}

// Uses texture stages 1 to 3 and leaves stage 0 to the caller. It sends the state as it stands, so
// changes made since the last synchronize show in the uniforms but not yet in the textures.
void MapBgfxEntityStyle::bind(Mode mode, Table table, bool inlineSelection) const {
  if (!ready()) {
    return;
  }
  // Point sampling is required, since blending neighbouring texels would mix the values and flag
  // bits of unrelated entities.
  constexpr std::uint32_t kSampling = bgfx::sampler::Point | bgfx::sampler::UvwClamp;
  bgfx::setTexture(1, nodeSampler_, nodes_.handle, kSampling);
  bgfx::setTexture(2, linkSampler_, links_.handle, kSampling);
  bgfx::setTexture(3, paletteSampler_, palette_, kSampling);
  bgfx::setUniform(nodeUniform_, nodeRange_.data());
  bgfx::setUniform(linkUniform_, linkRange_.data());
  bgfx::setUniform(heatUniform_, heatRange_.data());
  bgfx::setUniform(optionsUniform_, options_.data());
  bgfx::setUniform(coloursUniform_, colours_.data(), 9);
  const std::array<float, 4> modeVector{static_cast<float>(mode), static_cast<float>(table),
                                        inlineSelection ? 1.0f : 0.0f, 0.0f};
  bgfx::setUniform(modeUniform_, modeVector.data());
}

// Only the derived flag bytes are compared, so a snapshot that changes neither kinds nor ids
// causes no rebuild.
void MapBgfxEntityStyle::setEntities(const app::NetworkRenderSnapshot& snapshot) {
  QList<quint8> nodes = kindBytes(snapshot.nodes, false);
  if (nodes != nodeKinds_) {
    nodeKinds_ = std::move(nodes);
    nodeTexelsDirty_ = true;
  }
  QList<quint8> links = kindBytes(snapshot.links, true);
  if (links != linkKinds_) {
    linkKinds_ = std::move(links);
    linkTexelsDirty_ = true;
  }
}

// The comparisons need the previous symbology, so they must stay ahead of the assignment, and
// refreshUniforms must come after it.
void MapBgfxEntityStyle::setSymbology(const app::MapNetworkRenderSymbology& symbology) {
  if (!bitwiseEqual(symbology.nodeValues, symbology_.nodeValues) ||
      !bitwiseEqual(symbology.heatmapValues, symbology_.heatmapValues)) {
    nodeTexelsDirty_ = true;
  }
  if (!bitwiseEqual(symbology.linkValues, symbology_.linkValues) ||
      !bitwiseEqual(symbology.linkFlowDirections, symbology_.linkFlowDirections)) {
    linkTexelsDirty_ = true;
  }
  const std::array<std::pair<velto::app::NetworkSymbologyPalette, bool>, 3> palettes{
      std::pair{symbology.nodePalette, symbology.nodePaletteFlipped},
      std::pair{symbology.linkPalette, symbology.linkPaletteFlipped},
      std::pair{symbology.heatmapPalette, symbology.heatmapPaletteFlipped}};
  // On the first call the cache doesn't yet describe a symbology that was set, so the palette is
  // marked dirty whatever the comparison says.
  if (!symbologySet_ || palettes != paletteCache_) {
    paletteDirty_ = true;
    paletteCache_ = palettes;
  }
  symbologySet_ = true;
  symbology_ = symbology;
  refreshUniforms();
}

void MapBgfxEntityStyle::setIconDefaultFill(quint32 argb) {
  if (argb != iconDefaultFill_) {
    iconDefaultFill_ = argb;
    refreshUniforms();
  }
}

void MapBgfxEntityStyle::setHiddenEntities(const QSet<quint64>& keys) {
  if (keys != hidden_) {
    hidden_ = keys;
    // A key can name a node or a link, so both tables are marked. The rebuild is also what clears
    // old flags, because applyStateFlags can only add bits.
    nodeTexelsDirty_ = linkTexelsDirty_ = true;
  }
}

// A key of 0 means that nothing is selected.
void MapBgfxEntityStyle::setSelectedEntity(quint64 key) {
  if (key != selected_) {
    selected_ = key;
    nodeTexelsDirty_ = linkTexelsDirty_ = true;
  }
}

// A value of true marks the diagnostic as stale, which sets a second flag besides the plain one.
void MapBgfxEntityStyle::setDiagnosticEntities(const QHash<quint64, bool>& diagnostics) {
  if (diagnostics != diagnostics_) {
    diagnostics_ = diagnostics;
    nodeTexelsDirty_ = linkTexelsDirty_ = true;
  }
}

// Recomputes all uniform values from the stored symbology. The constructor calls it too, so they
// are defined before the first setSymbology.
void MapBgfxEntityStyle::refreshUniforms() {
  nodeRange_ = rangeVector(symbology_.nodeMetric != app::VisualNode::None, symbology_.ranges.nodeMinimum,
                           symbology_.ranges.nodeMaximum);
  linkRange_ = rangeVector(symbology_.linkMetric != app::VisualLink::None, symbology_.ranges.linkMinimum,
                           symbology_.ranges.linkMaximum);
  heatRange_ = rangeVector(symbology_.heatmapMetric != app::VisualHeatmap::None,
                           symbology_.ranges.heatmapMinimum, symbology_.ranges.heatmapMaximum);
  options_ = {symbology_.nodesVisible ? 1.0f : 0.0f, symbology_.iconsVisible ? 1.0f : 0.0f,
              symbology_.flowArrowsVisible && symbology_.flowArrowSize > 0 ? 1.0f : 0.0f, 0.0f};
  setColour(colours_, 0, symbology_.fixedColors[0]);
  setColour(colours_, 1, symbology_.fixedColors[1]);
  setColour(colours_, 2, symbology_.fixedColors[2]);
  setColour(colours_, 3, 0xff000000);
  setColour(colours_, 4, iconDefaultFill_);
  setColour(colours_, 5, 0xff70787e);
  setColour(colours_, 6, 0xff00beff);
  setColour(colours_, 7, 0xffff0000);
  setColour(colours_, 8, 0xff808080);
}

namespace {

// Lays out four floats per entry in full texture rows and calls fill with a pointer to each
// entry's four. At least one entry is made, so a table never has zero rows. Rows are rounded up,
// so kTextureWidth + 1 entries take two rows and the unused texels stay 0.
template <typename Fill>
QList<float> buildTexels(qsizetype entries, Fill fill) {
  const qsizetype n = std::max<qsizetype>(entries, 1);
  const qsizetype rows = (n + MapBgfxEntityStyle::kTextureWidth - 1) / MapBgfxEntityStyle::kTextureWidth;
  QList<float> texels(rows * kFloatsPerRow, 0.0f);
  for (qsizetype i = 0; i < n; ++i) {
    fill(i, texels.data() + i * 4);
  }
  return texels;
}

}  // namespace

// Writes value, heat and flags into the first three channels of each node's texel. The longest of
// the three lists sets the size, and shorter ones simply leave their channel at 0.
void MapBgfxEntityStyle::rebuildNodeTexels() {
  const QList<double>& values = symbology_.nodeValues;
  const QList<double>& heat = symbology_.heatmapValues;
  nodes_.texels =
      buildTexels(std::max({nodeKinds_.size(), values.size(), heat.size()}), [&](qsizetype i, float* t) {
        int bits = i < nodeKinds_.size() ? nodeKinds_[i] : 0;
        // A missing or non-finite value leaves 0 in the channel and the flag unset, which is how
        // it differs from a real 0.
        if (i < values.size() && std::isfinite(values[i])) {
          t[0] = static_cast<float>(values[i]);
          bits |= HasValue;
        }
        if (i < heat.size() && std::isfinite(heat[i])) {
          t[1] = static_cast<float>(heat[i]);
          bits |= HasHeat;
        }
        t[2] = static_cast<float>(bits);
      });
  applyStateFlags(false, nodes_.texels);
  nodeUploadPending_ = true;
}

void MapBgfxEntityStyle::rebuildLinkTexels() {
  const QList<double>& values = symbology_.linkValues;
  const QList<qint8>& directions = symbology_.linkFlowDirections;
  links_.texels = buildTexels(std::max({linkKinds_.size(), values.size(), directions.size()}),
                              [&](qsizetype i, float* t) {
                                int bits = i < linkKinds_.size() ? linkKinds_[i] : 0;
                                if (i < values.size() && std::isfinite(values[i])) {
                                  t[0] = static_cast<float>(values[i]);
                                  bits |= HasValue;
                                }
                                // Direction has no flag of its own, so a link without an entry
                                // reads the same as one whose direction is 0.
                                if (i < directions.size()) {
                                  t[1] = static_cast<float>(directions[i]);
                                }
                                t[2] = static_cast<float>(bits);
                              });
  // Has to run after the fill, which overwrites the flag channel.
  applyStateFlags(true, links_.texels);
  linkUploadPending_ = true;
}

// Adds the hidden, selected and diagnostic bits to the flag channel of one table. The flags are
// small whole numbers, which a float holds exactly, so they survive the trip through int: 5
// combined with bit 8 becomes 13.
void MapBgfxEntityStyle::applyStateFlags(bool isLinks, QList<float>& texels) const {
  const qsizetype count = texels.size() / 4;
  const auto apply = [&](quint64 key, int bits) {
    const quint32 renderId = mapRenderKeyId(key);
    // Both tables are indexed by render id alone, so without the kind check a link's key would
    // also flag the node with the same number. Id 0 and ids beyond the table are ignored.
    if (renderId == 0 || renderId >= count || isLinkKind(mapRenderKeyKind(key)) != isLinks) {
      return;
    }
    float& z = texels[static_cast<qsizetype>(renderId) * 4 + 2];
    z = static_cast<float>(static_cast<int>(z) | bits);
  };
  for (const quint64 key : hidden_) {
    apply(key, Hidden);
  }
  if (selected_ != 0) {
    apply(selected_, Selected);
  }
  for (auto it = diagnostics_.cbegin(); it != diagnostics_.cend(); ++it) {
    apply(it.key(), it.value() ? Diagnostic | StaleDiagnostic : Diagnostic);
  }
}

// Stacks the ramps as rows 0 for nodes, 1 for links and 2 for the heatmap, 3072 bytes in all. The
// size never changes, so an existing texture is reused.
void MapBgfxEntityStyle::rebuildPalette() {
  paletteTexels_.clear();
  paletteTexels_.reserve(256 * 4 * 3);
  paletteTexels_.append(paletteRow(symbology_.nodePalette, symbology_.nodePaletteFlipped));
  paletteTexels_.append(paletteRow(symbology_.linkPalette, symbology_.linkPaletteFlipped));
  paletteTexels_.append(paletteRow(symbology_.heatmapPalette, symbology_.heatmapPaletteFlipped));
  if (!bgfx::isValid(palette_)) {
    palette_ = bgfx::createTexture2D(256, 3, false, 1, bgfx::TextureFormat::RGBA8,
                                     bgfx::sampler::Point | bgfx::sampler::UvwClamp);
  }
  if (bgfx::isValid(palette_)) {
    bgfx::updateTexture2D(palette_, 0, 0, 0, 0, 256, 3, std::as_bytes(std::span(paletteTexels_)));
  }
}

void MapBgfxEntityStyle::upload(EntityTexture& texture) {
  const auto rows = static_cast<int>(texture.texels.size() / kFloatsPerRow);
  // A texture can't grow in place, so it is replaced when the row count changes and otherwise just
  // overwritten.
  if (!bgfx::isValid(texture.handle) || texture.rows != rows) {
    if (bgfx::isValid(texture.handle)) {
      bgfx::destroy(texture.handle);
    }
    texture.handle = {};
    texture.rows = 0;
    // The height is passed as 16 bits, and a larger count would wrap around: 65537 rows would
    // become 1. The handle is left empty instead.
    if (rows > 65535) {
      return;
    }
    texture.handle =
        bgfx::createTexture2D(kTextureWidth, static_cast<std::uint16_t>(rows), false, 1,
                              bgfx::TextureFormat::RGBA32F, bgfx::sampler::Point | bgfx::sampler::UvwClamp);
    if (!bgfx::isValid(texture.handle)) {
      return;
    }
    texture.rows = rows;
  }
  const auto bytes = std::as_bytes(std::span(texture.texels));
  bgfx::updateTexture2D(texture.handle, 0, 0, 0, 0, kTextureWidth, static_cast<std::uint16_t>(rows), bytes);
  ++uploads_;
  uploadedBytes_ += bytes.size();
}

// Does the CPU half of the work without graphics calls, so it doesn't depend on ready. Several
// setter calls in a row cost a single rebuild.
void MapBgfxEntityStyle::prepare() {
  if (nodeTexelsDirty_) {
    rebuildNodeTexels();
    nodeTexelsDirty_ = false;
  }
  if (linkTexelsDirty_) {
    rebuildLinkTexels();
    linkTexelsDirty_ = false;
  }
}

void MapBgfxEntityStyle::synchronize() {
  if (!ready()) {
    return;
  }
  // Must come before the pending checks, because a rebuild is what sets those flags.
  prepare();
  if (nodeUploadPending_) {
    upload(nodes_);
    nodeUploadPending_ = false;
  }
  if (linkUploadPending_) {
    upload(links_);
    linkUploadPending_ = false;
  }
  if (paletteDirty_) {
    rebuildPalette();
    paletteDirty_ = false;
  }
}

}  // namespace velto::map
