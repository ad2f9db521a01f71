/*
 * Keeps the state of a rectangle drag and of the tile overlay, and exposes both as read-only
 * values beside the press, move and release entry points. The canvas size comes in with each of
 * these pointer calls and is not stored here. The globe view has private press, move and release
 * steps of its own, and its coordinate resolver is handed in from outside. Armed, dragging and
 * entity mode are separate flags, so a rectangle can be armed before a drag begins.
 */
#pragma once

// What the mouse buttons and Escape do on the editor canvas: left selects, right drops or opens
// the entity actions, and the selection rectangle either selects entities or marks a range of map
// tiles for the cache tools (kept as the tile overlay the editor draws). Chooses the canvas cursor.
// Whatever it does not consume goes on to the map navigation input.

#include <velto/map/map_editor_visual_state.h>
#include <velto/map/map_model.h>

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

namespace velto::map {

// A forward declaration is enough while the class is just pointed to; code that calls into it
// needs the full header.
class MapCanvasEntities;

// By default each maximum lies one below its minimum, so an inclusive loop over x or y runs -1 - 0
// + 1 = 0 times even where valid is not tested.
struct MapEditorTileSelectionRange {
  bool valid = false;
  int zoom = 0;
  int xMin = 0;
  int xMax = -1;
  int yMin = 0;
  int yMax = -1;
};

// North-west corner first.
struct CoordinateWGS84Rect {
  model::CoordinateWGS84 topLeft;
  model::CoordinateWGS84 bottomRight;
};

class MapEditorController : public QObject {
  Q_OBJECT

public:
  using GlobeCoordinateResolver = std::function<bool(const QPointF&, model::CoordinateWGS84*)>;

  MapEditorController(MapModel* model, MapCanvasEntities* entities, QObject* parent = nullptr);
  ~MapEditorController() override;

  bool mousePress(const QPointF& position, const QPoint& globalPosition, Qt::MouseButton button,
                  const QSize& size);
  bool mouseMove(const QPointF& position, const QSize& size, bool hover);
  bool mouseRelease(const QPointF& position, Qt::MouseButton button, const QSize& size);
  bool keyPress(Qt::Key key);

  void startRectangleSelection(bool oneRectangleOnly, bool entityMode);
  void cancelRectangleSelection();
  void clearTileSelectionOverlay();
  void startEntityPositioning(InfrastructureEntity kind);
  void stopEntityPositioning();
  void deleteSelectedEntities();
  void setTileSelectionKind(MapEditorTileSelectionKind kind);
  void setTerrainZoomRange(int minimum, int maximum);
  void setGlobeCoordinateResolver(GlobeCoordinateResolver resolver) { globeResolver_ = std::move(resolver); }

  bool rectangleSelectionActive() const { return rectangleModeActive_; }
  bool rectangleDragging() const { return dragging_; }
  MapEditorTileSelectionKind tileSelectionKind() const { return tileKind_; }
  quint64 tileSelectionRevision() const { return tileRevision_; }
  // This is a reference to the live overlay, so its values change with later input; copy it to
  // compare states.
  const MapEditorTileSelectionRange& tileSelectionOverlay() const { return tileOverlay_; }
  // An empty result means that no shape is chosen here, which differs from choosing the arrow.
  std::optional<Qt::CursorShape> cursorShape() const { return cursor_; }
  int imageryZoom(const QSize& size) const;
  int tileSelectionDisplayZoom(const QSize& size) const;
  QRect currentSelectionRect(const QSize& size) const;
  MapEditorTileSelectionRange tileSelectionRange(int zoom) const;
  CoordinateWGS84Rect tileSelectionRectWgs84() const;
  CoordinateWGS84Rect selectionRectWgs84(const QRect& rect, const QSize& size) const;
  bool globeMode() const;
  bool globeCoordinateAt(const QPointF& point, const QSize& size, model::CoordinateWGS84* coordinate) const;

signals:
  void signalStateChanged();
  void signalFocusRequested();
  void signalRectangleSelectionCanceled();
  void signalEntitySelectionChanged(bool selected);
  // The type is written with its full namespace because Qt matches string-based connections by the
  // spelled parameter type.
  void signalRectangleSelected(const velto::map::CoordinateWGS84Rect& rect);

private:
  // The stored flag counts just while rectangle mode is active. With rectangle mode off the answer
  // is true, even if entityMode_ was left false by a tile rectangle.
  bool entityModeNow() const { return !rectangleModeActive_ || entityMode_; }
  bool pressGlobe(const QPointF& position, const QPoint& globalPosition, Qt::MouseButton button,
                  const QSize& size);
  bool moveGlobe(const QPointF& position, const QSize& size, bool hover);
  bool releaseGlobe(const QPointF& position, const QSize& size);
  void endRectangle();
  void setCursor(std::optional<Qt::CursorShape> cursor, bool emitOnChange);
  void clearOverlayIfVisible();
  void updateTileSelectionOverlay(const QRect& rect, const QSize& size);
  void updateTileSelectionOverlayFromCorners(const QSize& size);
  void setOverlayRows(int zoom, double rowA, double rowB, double columnA, double columnB);
  void onViewModeChanged();
  void markGlobeMoved(const QPointF& position);

  // A plain pointer that is not cleared when the model goes, unlike entities_ below; the model has
  // to outlive its use here.
  MapModel* model_;
  QPointer<MapCanvasEntities> entities_;
  bool oneRectangleOnly_ = true;
  bool rectangleModeActive_ = false;
  bool dragging_ = false;
  bool entityMode_ = true;
  model::CoordinateWGS84 startCorner_;
  model::CoordinateWGS84 currentCorner_;
  QPointF globeStart_;
  QPointF globeCurrent_;
  bool moved_ = false;
  MapEditorTileSelectionRange tileOverlay_;
  quint64 tileRevision_ = 0;
  MapEditorTileSelectionKind tileKind_ = MapEditorTileSelectionKind::Imagery;
  // Minimum 0 and maximum -1 form an empty range until setTerrainZoomRange supplies a real one.
  int terrainZoomMinimum_ = 0;
  int terrainZoomMaximum_ = -1;
  // Empty until set, and calling an empty std::function throws, so test it first.
  GlobeCoordinateResolver globeResolver_;
  std::optional<Qt::CursorShape> cursor_;
};

}  // namespace velto::map
