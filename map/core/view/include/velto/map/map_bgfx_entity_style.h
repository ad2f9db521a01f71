#pragma once

// Per-entity style of the network drawing: two float textures (nodes, links) holding each
// render id's metric value, heat value or flow direction and state bits, a 256 × 3 palette
// texture and the uniforms the network shaders read. Recolouring uploads textures, never meshes.

#include <velto/app/network_render_snapshot.h>
#include <velto/app/network_symbology_settings.h>
#include <velto/map/bgfx.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QtGlobal>

#include <array>

namespace velto::map {

class MapBgfx2dStyleBinding {
public:
  enum class Mode : int { VertexColour = 0, Network = 1, Selection = 2, Diagnostic = 3, Heatmap = 4 };
  enum class Table : int { Nodes = 0, Links = 1 };

  virtual ~MapBgfx2dStyleBinding() = default;
  virtual bool ready() const = 0;
  virtual void bind(Mode mode, Table table, bool inlineSelection) const = 0;
};

class MapBgfxEntityStyle final : public MapBgfx2dStyleBinding {
public:
  static constexpr int kTextureWidth = 2048;
  enum Bits : int {
    HasValue = 1,
    HasHeat = 2,
    Hidden = 4,
    Selected = 8,
    Diagnostic = 16,
    StaleDiagnostic = 32,
    JunctionOrDevice = 64,
    HasIcon = 128,
  };

  struct EntityTexture {
    QList<float> texels;  // 4 per texel, 8192 per row
    bgfx::TextureHandle handle;
    int rows = 0;  // of the texture last created
  };

  MapBgfxEntityStyle();
  ~MapBgfxEntityStyle() override = default;
  MapBgfxEntityStyle(const MapBgfxEntityStyle&) = delete;
  MapBgfxEntityStyle& operator=(const MapBgfxEntityStyle&) = delete;

  bool initialize();
  void release();
  bool ready() const override;
  void bind(Mode mode, Table table, bool inlineSelection) const override;

  void setEntities(const app::NetworkRenderSnapshot& snapshot);
  void setSymbology(const app::MapNetworkRenderSymbology& symbology);
  void setIconDefaultFill(quint32 argb);
  quint32 iconDefaultFill() const { return iconDefaultFill_; }
  void setHiddenEntities(const QSet<quint64>& keys);
  void setSelectedEntity(quint64 key);
  void setDiagnosticEntities(const QHash<quint64, bool>& diagnostics);

  // Rebuilds dirty texel arrays without GPU work.
  void prepare();
  // Rebuilds and uploads whatever is dirty.
  void synchronize();

  const EntityTexture& nodeTexture() const { return nodes_; }
  const EntityTexture& linkTexture() const { return links_; }
  const QList<quint8>& paletteTexels() const { return paletteTexels_; }  // 256 × 3 RGBA
  // The uniform vectors, as bound.
  std::array<float, 4> nodeRange() const { return nodeRange_; }
  std::array<float, 4> linkRange() const { return linkRange_; }
  std::array<float, 4> heatRange() const { return heatRange_; }
  std::array<float, 4> options() const { return options_; }
  const std::array<float, 36>& colours() const { return colours_; }
  quint64 uploads() const { return uploads_; }
  quint64 uploadedBytes() const { return uploadedBytes_; }

  // The range vector of one metric: (minimum, scale, offset, state).
  static std::array<float, 4> rangeVector(bool metricOn, double minimum, double maximum);
  // 256 RGBA entries of a palette's seven stops.
  static QList<quint8> paletteRow(velto::app::NetworkSymbologyPalette palette, bool flipped);

private:
  void rebuildNodeTexels();
  void rebuildLinkTexels();
  void rebuildPalette();
  void applyStateFlags(bool isLinks, QList<float>& texels) const;
  void refreshUniforms();
  void upload(EntityTexture& texture);

  app::MapNetworkRenderSymbology symbology_;
  quint32 iconDefaultFill_ = 0xff464646;
  QList<quint8> nodeKinds_;
  QList<quint8> linkKinds_;
  QSet<quint64> hidden_;
  quint64 selected_ = 0;
  QHash<quint64, bool> diagnostics_;
  std::array<std::pair<velto::app::NetworkSymbologyPalette, bool>, 3> paletteCache_{};
  bool symbologySet_ = false;

  bool nodeTexelsDirty_ = true;
  bool nodeUploadPending_ = true;
  bool linkTexelsDirty_ = true;
  bool linkUploadPending_ = true;
  bool paletteDirty_ = true;

  EntityTexture nodes_;
  EntityTexture links_;
  QList<quint8> paletteTexels_;
  bgfx::TextureHandle palette_;
  bgfx::UniformHandle nodeSampler_;
  bgfx::UniformHandle linkSampler_;
  bgfx::UniformHandle paletteSampler_;
  bgfx::UniformHandle nodeUniform_;
  bgfx::UniformHandle linkUniform_;
  bgfx::UniformHandle heatUniform_;
  bgfx::UniformHandle optionsUniform_;
  bgfx::UniformHandle coloursUniform_;
  bgfx::UniformHandle modeUniform_;

  std::array<float, 4> nodeRange_{};
  std::array<float, 4> linkRange_{};
  std::array<float, 4> heatRange_{};
  std::array<float, 4> options_{};
  std::array<float, 36> colours_{};
  quint64 uploads_ = 0;
  quint64 uploadedBytes_ = 0;
};

}  // namespace velto::map
