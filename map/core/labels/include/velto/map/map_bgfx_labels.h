#pragma once

// Node and link labels of the 2D map: one candidate per labelled entity, placed by priority beside
// its symbol where it overlaps neither a symbol nor an earlier label (a grid of 48-pixel cells
// keeps the tests local), then emitted as signed-distance glyph quads into the label canvas.
// New labels fade in. GUI thread only.

#include <velto/app/network_render_snapshot.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_bgfx_glyph_atlas.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_label_value_format.h>
#include <velto/map/map_label_settings.h>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace velto::map {

class MapBgfxLabels {
public:
  // kind << 32 | render id.
  using EntityKey = quint64;
  using SymbolRectFunction = std::function<MapBgfxHudRect(app::InfrastructureEntity)>;

  static constexpr double kCellSize = 48.0;
  static constexpr int kMaxGridCells = 1024;  // per side
  static constexpr double kScreenMargin = 64.0;
  static constexpr int kDenseNodeCount = 30000;
  static constexpr int kMaxPlaced = 2500;
  static constexpr double kMinVisiblePipeLength = 24.0;
  static constexpr double kSymbolGap = 3.0;
  static constexpr double kClearance = 2.0;
  static constexpr double kFadeSeconds = 0.18;
  static constexpr std::uint32_t kNodeArgb = 0xFF1E1E1E;
  static constexpr std::uint32_t kLinkArgb = 0xFF0B3A78;

  struct Inputs {
    QSizeF size;  // the label area; its top-left corner is the origin of every screen position
    MapBgfx2d::Camera camera;
    const MapBgfx2dScene* scene = nullptr;
    const app::NetworkRenderSnapshot* snapshot = nullptr;  // source of the text ids
    MapLabelSettings settings;
    const QList<double>* nodeValues = nullptr;  // per node render id; NaN = no value
    const QList<double>* linkValues = nullptr;
    MapBgfxLabelValueFormat nodeFormat;
    MapBgfxLabelValueFormat linkFormat;
    const QSet<EntityKey>* hiddenKeys = nullptr;  // neither a label nor an obstacle
    SymbolRectFunction nodeSymbolRect;            // relative to the node's screen point
    SymbolRectFunction linkSymbolRect;            // relative to the link's label anchor
    QFont font;
    double timeSeconds = -1.0;  // negative: no fade
    double devicePixelRatio = 1.0;
  };

  struct Placed {
    MapBgfxHudRect rect;  // the text block
    QString text;         // lines separated by a line feed
    std::uint32_t argb = 0;
    EntityKey key = 0;
  };

  struct Candidate {
    int priority = 0;
    quint32 renderId = 0;
    EntityKey key = 0;
    bool isLink = false;
    MapBgfxHudRect symbolRect;  // on screen; zero size at the anchor without a symbol
    bool steep = false;
    QString text;
  };

  // True when settled: nothing deferred and nothing still fading in; false asks for another build.
  bool build(MapBgfxHudCanvas* canvas, MapBgfxGlyphAtlas* atlas, const Inputs& inputs);

  static int priority(app::InfrastructureEntity kind, bool isLink);

  void resetGrid(const QSizeF& size);
  void cellRange(const MapBgfxHudRect& rect, int* firstColumn, int* firstRow, int* lastColumn,
                 int* lastRow) const;
  bool overlaps(const MapBgfxHudRect& rect, std::int64_t ignoredObstacle) const;
  std::int64_t insertObstacle(const MapBgfxHudRect& rect);
  void insertLabel(const MapBgfxHudRect& rect);
  // The entries of one cell: its obstacles, then its labels, each in insertion order.
  QList<std::int64_t> cellEntries(int column, int row) const;

  void synchronizeIdentity(const MapBgfx2dScene& scene, const app::NetworkRenderSnapshot& snapshot);
  // Whether labelText would give a text, without making it.
  static bool hasText(const QString& name, bool showName, bool showValue, const QList<double>* values,
                      const MapBgfxLabelValueFormat& format, quint32 index);
  QString labelText(const QString& name, bool showName, bool showValue, const QList<double>* values,
                    const MapBgfxLabelValueFormat& format, quint32 index) const;
  QSizeF blockSize(const QString& text, const QFontMetricsF& metrics);
  // Lays the lines out under `fontKey` when set (build sets it to the font's key).
  bool emitLabel(MapBgfxHudCanvas* canvas, MapBgfxGlyphAtlas* atlas, const Placed& placed, const QFont& font,
                 const QFontMetricsF& metrics, std::uint32_t argb, int* newGlyphs);

  std::uint64_t identityPreparationId = 0;
  const app::NetworkRenderSnapshot* identitySnapshot = nullptr;
  std::array<std::uint64_t, 2> identityRevisions{0, 0};
  QHash<EntityKey, QString> entityNames;
  QString fontKey;
  QHash<QString, QSizeF> blockSizes;
  int gridColumns = 0;
  int gridRows = 0;
  // A grid entry: 0 or more indexes labelRects, below 0 is the complement of an obstacleRects
  // index. Each carries its rectangle so that scanning a cell reads its entries in order. The
  // cells hold the labels; the obstacles of a build, all inserted before its first label, are
  // indexed per cell in one list when the grid is first read after them.
  struct GridEntry {
    std::int64_t entry = 0;
    MapBgfxHudRect rect;
  };
  QList<QList<GridEntry>> gridCells;
  QList<MapBgfxHudRect> labelRects;
  QList<MapBgfxHudRect> obstacleRects;
  QList<Placed> placed;
  int maxNewGlyphsPerFrame = 64;
  // Every distinct text (values included) adds a block size; past this many the cache starts
  // over, as its entries can always be measured again.
  qsizetype maxBlockSizes = 65536;
  QHash<EntityKey, double> fadeStart;

private:
  void collectNodes(const Inputs& inputs, bool labelled, bool valueShown);
  void collectLinks(const Inputs& inputs, bool labelled, bool valueShown);
  void place(const Inputs& inputs, bool nodeValueShown, bool linkValueShown);
  bool emitPlaced(MapBgfxHudCanvas* canvas, MapBgfxGlyphAtlas* atlas, const Inputs& inputs);

  // The text ids of entityNames again, by render id, for the lookups of a build: reading them
  // in render-id order stays in cache where the hash would not.
  struct Name {
    app::InfrastructureEntity kind = app::InfrastructureEntity::None;
    QString text;
  };
  const QString& nameOf(app::InfrastructureEntity kind, quint32 renderId, bool link) const;
  QList<Name> nodeNames_;
  QList<Name> linkNames_;

  // Kept across builds for their capacity.
  struct NodeOnScreen {
    qsizetype index = 0;  // in the scene's node points
    double x = 0.0;
    double y = 0.0;
  };
  QList<NodeOnScreen> nodesOnScreen_;
  void indexObstacles() const;
  mutable std::vector<std::int64_t> obstacleCellStart_;  // per cell, into obstacleEntries_; one more
  mutable std::vector<GridEntry> obstacleEntries_;
  mutable qsizetype obstaclesIndexed_ = -1;
  QList<Candidate> candidates_;
  std::vector<std::pair<quint64, qsizetype>> order_;  // priority << 48 | key, candidate index
  QList<std::int64_t> candidateObstacles_;
  int highestPriority_ = 4;
};

}  // namespace velto::map
