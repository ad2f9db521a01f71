/*
 * Turns mouse and key input over the map into entity actions and into rectangle selections, drawn
 * with the right button, that pick either entities or tiles. A gesture runs through mousePress,
 * mouseMove and mouseRelease, which hand over to separate methods in globe mode. Corners are
 * stored as geographic coordinates, except for entity rectangles on the globe, which stay in
 * pixels. A tile selection ends in tileOverlay_, a whole-number range at one zoom that
 * tileSelectionRange converts to others. The boolean results tell the caller whether the input was
 * used.
 */
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_editor_controller.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace velto::map {

namespace {

int clampedRound(double value) {
  // Converting NaN or an out-of-range double to int is undefined, so non-finite values become 0
  // and the rest are clamped: 1e12 gives INT_MAX.
  if (!std::isfinite(value)) {
    return 0;
  }
  return static_cast<int>(
      std::clamp(std::round(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

QPoint roundedPixel(const QPointF& point) {
  return {clampedRound(point.x()), clampedRound(point.y())};
}

int tileZoomOf(double zoom) {
  // Rounds to the nearest whole zoom within 1 to 20: 12.4 gives 12, 0.3 gives 1 and 23 gives 20.
  return std::isfinite(zoom) ? std::clamp(static_cast<int>(std::lround(zoom)), 1, 20) : 1;
}

bool inverted(const QRect& rect) {
  // True for an empty QRect too, whose right is left - 1, but false for a single pixel, where both
  // are equal.
  return rect.left() > rect.right() || rect.top() > rect.bottom();
}

}  // namespace

MapEditorController::MapEditorController(MapModel* model, MapCanvasEntities* entities, QObject* parent)
    : QObject(parent), model_(model), entities_(entities) {
  if (entities != nullptr) {
    connect(entities, &MapCanvasEntities::signalEntityMarkerSelected, this,
            &MapEditorController::signalEntitySelectionChanged);
  }
  if (model != nullptr) {
    connect(model, &MapModel::viewModeChanged, this, [this] { onViewModeChanged(); });
  }
}

MapEditorController::~MapEditorController() = default;

bool MapEditorController::globeMode() const {
  return model_ != nullptr && model_->viewMode() == MapViewMode::Globe;
}

bool MapEditorController::globeCoordinateAt(const QPointF& point, const QSize& size,
                                            model::CoordinateWGS84* coordinate) const {
  // An installed resolver has the final word: if it fails, the model is not asked. It also
  // receives the exact position, while the model gets a rounded pixel.
  if (globeResolver_) {
    return globeResolver_(point, coordinate);
  }
  return model_ != nullptr && model_->globeCoordinateAtScreen(roundedPixel(point), size, coordinate);
}

int MapEditorController::imageryZoom(const QSize& size) const {
  if (model_ == nullptr) {
    return 1;
  }
  return tileZoomOf(globeMode() ? model_->viewGlobeZoomLevel(size) : model_->view2dContinuousZoom());
}

int MapEditorController::tileSelectionDisplayZoom(const QSize& size) const {
  const int zoom = imageryZoom(size);
  // A maximum below the minimum switches the limit off, and std::clamp must not be called with
  // such bounds. With a range of 5 to 14, zoom 17 is shown as 14.
  if (tileKind_ == MapEditorTileSelectionKind::Terrain && terrainZoomMaximum_ >= terrainZoomMinimum_) {
    return std::clamp(zoom, terrainZoomMinimum_, terrainZoomMaximum_);
  }
  return zoom;
}

void MapEditorController::setCursor(std::optional<Qt::CursorShape> cursor, bool emitOnChange) {
  const bool changed = cursor_ != cursor;
  cursor_ = cursor;
  // Mouse moves arrive in quick succession, so a signal is sent only when the cursor really
  // differs.
  if (changed && emitOnChange) {
    emit signalStateChanged();
  }
}

void MapEditorController::clearOverlayIfVisible() {
  // The revision rises only if something was visible, so repeated clearing does not look like a
  // change. No signal is sent from here; that is left to the caller.
  if (!tileOverlay_.valid) {
    return;
  }
  tileOverlay_ = MapEditorTileSelectionRange{};
  ++tileRevision_;
}

void MapEditorController::clearTileSelectionOverlay() {
  if (tileOverlay_.valid) {
    clearOverlayIfVisible();
    emit signalStateChanged();
  }
}

void MapEditorController::startRectangleSelection(bool oneRectangleOnly, bool entityMode) {
  oneRectangleOnly_ = oneRectangleOnly;
  entityMode_ = entityMode;
  rectangleModeActive_ = true;
  dragging_ = false;
  // Entity mode drops an older tile selection right away. In tile mode it stays visible until the
  // next drag starts.
  if (entityMode) {
    clearOverlayIfVisible();
  }
  startCorner_ = currentCorner_ = model::CoordinateWGS84{};
  cursor_.reset();
  emit signalStateChanged();
  // Key events go to the focused widget, so without this Escape might not reach keyPress.
  emit signalFocusRequested();
}

// Unless a single rectangle was asked for, the mode stays armed for the next drag. The corners,
// entityMode_ and moved_ are left as they are because callers still read them afterwards.
void MapEditorController::endRectangle() {
  if (oneRectangleOnly_) {
    rectangleModeActive_ = false;
  }
  dragging_ = false;
  cursor_.reset();
}

void MapEditorController::cancelRectangleSelection() {
  if (!rectangleModeActive_) {
    return;
  }
  endRectangle();
  // A tile drag writes its preview straight into the overlay, so cancelling has to remove it.
  if (!entityMode_) {
    clearOverlayIfVisible();
  }
  emit signalStateChanged();
  emit signalRectangleSelectionCanceled();
}

void MapEditorController::startEntityPositioning(InfrastructureEntity kind) {
  if (entities_) {
    entities_->startEntityPositioning(kind);
  }
}

void MapEditorController::stopEntityPositioning() {
  if (entities_) {
    entities_->stopEntityPositioning();
  }
}

void MapEditorController::deleteSelectedEntities() {
  // Deletion is refused in globe mode.
  if (!globeMode() && entities_) {
    entities_->onMarkerSelectedDeleteRequested();
  }
}

void MapEditorController::setTileSelectionKind(MapEditorTileSelectionKind kind) {
  if (kind == tileKind_) {
    return;
  }
  // The kind influences the display zoom, so the revision rises even though the stored range stays
  // the same.
  ++tileRevision_;
  tileKind_ = kind;
  emit signalStateChanged();
}

void MapEditorController::setTerrainZoomRange(int minimum, int maximum) {
  if (minimum == terrainZoomMinimum_ && maximum == terrainZoomMaximum_) {
    return;
  }
  ++tileRevision_;
  terrainZoomMinimum_ = minimum;
  terrainZoomMaximum_ = maximum;
  emit signalStateChanged();
}

bool MapEditorController::mousePress(const QPointF& position, const QPoint& globalPosition,
                                     Qt::MouseButton button, const QSize& size) {
  if (model_ == nullptr || !entities_ || size.isEmpty()) {
    return false;
  }
  // Handled before the globe branch so that selection by left click works the same in both views.
  // A click that hits nothing returns false and can be used for navigation.
  if (button == Qt::LeftButton && entityModeNow()) {
    if (!dragging_ && entities_->selectEntityAt(position)) {
      emit signalStateChanged();
      return true;
    }
    return false;
  }
  if (globeMode()) {
    return pressGlobe(position, globalPosition, button, size);
  }
  if (button != Qt::RightButton) {
    return false;
  }
  if (entityModeNow()) {
    // The first handler that takes the click ends the chain. Anchoring comes before the menus, so
    // placing an entity on top of an existing marker does not open that marker's menu, and a
    // rectangle starts only if all four decline.
    if (entities_->handleDemandPointAttachmentRightClick(position, globalPosition) ||
        entities_->anchorMarker(position) || entities_->showMarkerContextMenuAt(position, globalPosition) ||
        entities_->showPipeContextMenuAt(position, globalPosition)) {
      emit signalStateChanged();
      return true;
    }
    if (!rectangleModeActive_) {
      return false;
    }
  } else {
    clearOverlayIfVisible();
  }
  // Geographic corners keep the rectangle attached to the map when the camera moves during the
  // drag; currentSelectionRect projects them back to pixels.
  startCorner_ = currentCorner_ = model_->wgs84FromScreen(roundedPixel(position), size);
  dragging_ = true;
  cursor_ = Qt::CrossCursor;
  emit signalStateChanged();
  return true;
}

bool MapEditorController::pressGlobe(const QPointF& position, const QPoint& globalPosition,
                                     Qt::MouseButton button, const QSize& size) {
  if (button != Qt::RightButton) {
    return false;
  }
  // An armed tile selection takes the right button for itself and skips the entity handlers below.
  const bool tileStart = rectangleModeActive_ && !entityMode_;
  if (!tileStart) {
    if (entities_->handleDemandPointAttachmentRightClick(position, globalPosition)) {
      return true;
    }
    if (entities_->isMoveActive() || entities_->creatingPreviewActive()) {
      // The entity is brought to the click position first, so that it is anchored there and not
      // where the last move left it.
      entities_->floatEntity(position);
      return entities_->anchorMarker(position);
    }
    if (entities_->showMarkerContextMenuAt(position, globalPosition) ||
        entities_->showPipeContextMenuAt(position, globalPosition)) {
      return true;
    }
    if (!rectangleModeActive_ || entities_->positioningActive()) {
      return false;
    }
    globeStart_ = globeCurrent_ = position;
    moved_ = false;
    dragging_ = true;
  } else {
    model::CoordinateWGS84 coordinate;
    // A press beside the globe starts no drag, and since the overlay is cleared only afterwards,
    // the previous selection survives it.
    if (!globeCoordinateAt(position, size, &coordinate)) {
      return false;
    }
    clearOverlayIfVisible();
    dragging_ = true;
    startCorner_ = currentCorner_ = coordinate;
    // In tile mode the pixel position serves only to measure how far the pointer has travelled.
    globeStart_ = position;
    moved_ = false;
  }
  cursor_ = Qt::CrossCursor;
  emit signalStateChanged();
  return true;
}

void MapEditorController::markGlobeMoved(const QPointF& position) {
  // Tells a click from a drag: an offset of (2, 2) is about 2.8 pixels and does not count, (3, 1)
  // is about 3.2 and does. Once set, the flag holds for the rest of the drag, even if the pointer
  // returns.
  if (std::hypot(position.x() - globeStart_.x(), position.y() - globeStart_.y()) > 3.0) {
    moved_ = true;
  }
}

bool MapEditorController::mouseMove(const QPointF& position, const QSize& size, bool hover) {
  if (model_ == nullptr || !entities_ || size.isEmpty()) {
    return false;
  }
  if (globeMode()) {
    return moveGlobe(position, size, hover);
  }
  if (rectangleModeActive_ && dragging_) {
    currentCorner_ = model_->wgs84FromScreen(roundedPixel(position), size);
    const QRect rect = currentSelectionRect(size);
    if (entityMode_) {
      entities_->onRectangleSelect(rect, RectangleSelectMode::Replace);
    } else {
      updateTileSelectionOverlay(rect, size);
    }
    cursor_ = Qt::CrossCursor;
    emit signalStateChanged();
    return true;
  }
  // During navigation or camera movement only an entity being positioned follows; the cursor is
  // left alone.
  if (!hover) {
    return entities_->positioningActive() && entities_->floatEntity(position);
  }
  // While a tile drag is awaited, entities do not react to the pointer and the hand cursor stays
  // away.
  if (rectangleModeActive_ && !entityMode_) {
    setCursor(std::nullopt, true);
    return false;
  }
  const bool moved = entities_->floatEntity(position);
  setCursor(entities_->isEntityAt(position) ? std::optional(Qt::PointingHandCursor) : std::nullopt, true);
  return moved;
}

bool MapEditorController::moveGlobe(const QPointF& position, const QSize& size, bool hover) {
  if (dragging_) {
    markGlobeMoved(position);
    if (entityMode_) {
      globeCurrent_ = position;
      if (moved_) {
        entities_->onRectangleSelect(currentSelectionRect(size), RectangleSelectMode::Replace);
      }
    } else {
      model::CoordinateWGS84 coordinate;
      // Off the globe there is no coordinate, so the last valid corner is kept and the selection
      // stays in place.
      if (globeCoordinateAt(position, size, &coordinate)) {
        currentCorner_ = coordinate;
      }
      if (moved_) {
        updateTileSelectionOverlayFromCorners(size);
      }
    }
    cursor_ = Qt::CrossCursor;
    emit signalStateChanged();
    return true;
  }
  if (entities_->positioningActive() && entityModeNow()) {
    setCursor(Qt::CrossCursor, true);
    return entities_->floatEntity(position);
  }
  if (hover && entityModeNow() && entities_->isEntityAt(position)) {
    setCursor(Qt::PointingHandCursor, true);
    return false;
  }
  setCursor(std::nullopt, true);
  return false;
}

bool MapEditorController::mouseRelease(const QPointF& position, Qt::MouseButton button, const QSize& size) {
  // Only the right button can finish a drag, and only one that was started here; other releases
  // are left to the caller.
  if (model_ == nullptr || !entities_ || size.isEmpty() || button != Qt::RightButton ||
      !rectangleModeActive_ || !dragging_) {
    return false;
  }
  if (globeMode()) {
    return releaseGlobe(position, size);
  }
  currentCorner_ = model_->wgs84FromScreen(roundedPixel(position), size);
  const QRect rect = currentSelectionRect(size);
  // The drag is closed before any signal goes out, so receivers find the controller ready for the
  // next one.
  endRectangle();
  // Two equal corners make a QRect of 1 by 1, so in the flat view a right click without movement
  // counts as a selection.
  if (rect.width() > 0 && rect.height() > 0) {
    if (entityMode_) {
      entities_->onRectangleSelect(rect, RectangleSelectMode::Replace);
      emit signalRectangleSelected(selectionRectWgs84(rect, size));
    } else {
      updateTileSelectionOverlay(rect, size);
      // Reports the outer edges of the chosen tiles, which usually reach beyond the rectangle that
      // was drawn.
      emit signalRectangleSelected(tileSelectionRectWgs84());
    }
  } else {
    emit signalRectangleSelectionCanceled();
  }
  emit signalStateChanged();
  return true;
}

bool MapEditorController::releaseGlobe(const QPointF& position, const QSize& size) {
  if (entityMode_) {
    globeCurrent_ = position;
    markGlobeMoved(position);
    const QRect rect = currentSelectionRect(size);
    endRectangle();
    // The rectangle is cut to the widget beforehand, so a drag that ends up wholly outside comes
    // out inverted and counts as cancelled.
    if (moved_ && !inverted(rect)) {
      entities_->onRectangleSelect(rect, RectangleSelectMode::Replace);
    } else {
      emit signalRectangleSelectionCanceled();
    }
    emit signalStateChanged();
    return true;
  }
  model::CoordinateWGS84 coordinate;
  if (globeCoordinateAt(position, size, &coordinate)) {
    currentCorner_ = coordinate;
  }
  markGlobeMoved(position);
  endRectangle();
  if (moved_) {
    updateTileSelectionOverlayFromCorners(size);
    if (tileOverlay_.valid) {
      emit signalRectangleSelected(tileSelectionRectWgs84());
    } else {
      emit signalRectangleSelectionCanceled();
    }
  } else {
    // A click without enough movement leaves no tile selection behind.
    clearOverlayIfVisible();
    emit signalRectangleSelectionCanceled();
  }
  emit signalStateChanged();
  return true;
}

bool MapEditorController::keyPress(Qt::Key key) {
  if (key != Qt::Key_Escape) {
    return false;
  }
  if (entities_) {
    // Escape undoes one thing per press: a running move first, then positioning, then the
    // rectangle mode.
    if (entities_->cancelActiveMove()) {
      return true;
    }
    if (entities_->positioningActive()) {
      entities_->stopEntityPositioning();
      setCursor(std::nullopt, true);
      return true;
    }
  }
  if (rectangleModeActive_) {
    endRectangle();
    if (!entityMode_) {
      clearOverlayIfVisible();
    }
    emit signalStateChanged();
    emit signalRectangleSelectionCanceled();
    return true;
  }
  return false;
}

QRect MapEditorController::currentSelectionRect(const QSize& size) const {
  if (model_ == nullptr || size.isEmpty()) {
    return {};
  }
  if (globeMode()) {
    // A tile selection on the globe has no matching screen rectangle, so the default, empty QRect
    // is returned.
    if (!entityMode_) {
      return {};
    }
    const QRect spanned = QRect(roundedPixel(globeStart_), roundedPixel(globeCurrent_)).normalized();
    return spanned.intersected(QRect(0, 0, size.width(), size.height()));
  }
  const QPoint a = roundedPixel(model_->screenFromWgs84(startCorner_, size));
  const QPoint b = roundedPixel(model_->screenFromWgs84(currentCorner_, size));
  return QRect(a, b).normalized();
}

MapEditorTileSelectionRange MapEditorController::tileSelectionRange(int zoom) const {
  MapEditorTileSelectionRange range;
  range.zoom = zoom;
  if (!tileOverlay_.valid || zoom < 1 || zoom > 20) {
    return range;
  }
  // Going from zoom 10 to 12, the scale is 4 and columns 5 to 6 become 20 to 27. Down at zoom 9
  // the scale is 0.5 and they become 2 to 3: floor and ceil widen the range so that each partly
  // covered tile is included.
  const double scale = std::pow(2.0, zoom - tileOverlay_.zoom);
  const long long n = 1LL << zoom;
  range.xMin = static_cast<int>(std::floor(tileOverlay_.xMin * scale));
  range.xMax = static_cast<int>(std::ceil((tileOverlay_.xMax + 1) * scale)) - 1;
  // Rows are limited to the world, but columns are not, because a selection across the
  // antimeridian runs past its edge.
  range.yMin = static_cast<int>(
      std::clamp<long long>(static_cast<long long>(std::floor(tileOverlay_.yMin * scale)), 0, n - 1));
  const double yCeil = std::ceil((tileOverlay_.yMax + 1) * scale);
  range.yMax =
      yCeil > static_cast<double>(n) ? static_cast<int>(n - 1) : std::max(0, static_cast<int>(yCeil) - 1);
  range.valid = range.yMin <= range.yMax && range.xMin <= range.xMax;
  return range;
}

CoordinateWGS84Rect MapEditorController::tileSelectionRectWgs84() const {
  const int z = tileOverlay_.zoom;
  // A tile index marks the tile's west and north edge, so the far edges are taken from the index
  // after the maximum. Longitudes are normalized because columns may lie outside the world; the
  // second can then be smaller than the first.
  return {{GeoWebMercator::normalizeLongitude(GeoWebMercator::tileXToLon(tileOverlay_.xMin, z)),
           GeoWebMercator::tileYToLat(tileOverlay_.yMin, z), std::nullopt},
          {GeoWebMercator::normalizeLongitude(GeoWebMercator::tileXToLon(tileOverlay_.xMax + 1, z)),
           GeoWebMercator::tileYToLat(tileOverlay_.yMax + 1, z), std::nullopt}};
}

CoordinateWGS84Rect MapEditorController::selectionRectWgs84(const QRect& rect, const QSize& size) const {
  if (model_ == nullptr) {
    return {};
  }
  return {model_->wgs84FromScreen(rect.topLeft(), size), model_->wgs84FromScreen(rect.bottomRight(), size)};
}

void MapEditorController::setOverlayRows(int zoom, double rowA, double rowB, double columnA, double columnB) {
  const long long n = 1LL << zoom;
  const double yLow = std::floor(std::min(rowA, rowB));
  const double yHigh = std::floor(std::max(rowA, rowB));
  // The comparisons are negated so that a NaN bound is rejected too. Rows wholly above or below
  // the world clear the overlay instead of being pushed onto its border.
  if (!(yLow < static_cast<double>(n)) || !(yHigh >= 0.0) || !std::isfinite(columnA) ||
      !std::isfinite(columnB)) {
    clearOverlayIfVisible();
    return;
  }
  tileOverlay_.zoom = zoom;
  // With 4 rows at zoom 2, the values -1.5 and 3.2 are floored to -2 and 3 and stored as rows 0 to
  // 3.
  tileOverlay_.yMin = static_cast<int>(std::clamp<double>(yLow, 0.0, static_cast<double>(n - 1)));
  tileOverlay_.yMax = static_cast<int>(std::min<double>(yHigh, static_cast<double>(n - 1)));
  // The value is already whole; clampedRound is used here for its range check before the
  // conversion to int.
  tileOverlay_.xMin = clampedRound(std::floor(std::min(columnA, columnB)));
  tileOverlay_.xMax = clampedRound(std::floor(std::max(columnA, columnB)));
  tileOverlay_.valid = tileOverlay_.yMax >= tileOverlay_.yMin && tileOverlay_.xMax >= tileOverlay_.xMin;
  ++tileRevision_;
}

void MapEditorController::updateTileSelectionOverlay(const QRect& rect, const QSize& size) {
  if (inverted(rect) || model_ == nullptr) {
    clearOverlayIfVisible();
    return;
  }
  const double zoom = model_->view2dContinuousZoom();
  const int z = tileZoomOf(zoom);
  const double cx = GeoWebMercator::lonToTileX(model_->centerLon(), z);
  const double cy = GeoWebMercator::latToTileY(model_->centerLat(), z);
  // Size of one tile on the screen at the fractional zoom: at 12.5, z is 13 and f is about 181
  // pixels.
  const double f = 256.0 * std::pow(2.0, zoom - z);
  const double w2 = size.width() / 2.0;
  const double h2 = size.height() / 2.0;
  // Pixel offsets from the widget's center become tile offsets from the camera's tile position.
  // With width 800, f 256 and cx 10.5, a left edge at 100 gives -300 / 256 + 10.5, about 9.33, and
  // so column 9.
  setOverlayRows(z, (rect.top() - h2) / f + cy, (rect.bottom() - h2) / f + cy, (rect.left() - w2) / f + cx,
                 (rect.right() - w2) / f + cx);
}

void MapEditorController::updateTileSelectionOverlayFromCorners(const QSize& size) {
  if (model_ == nullptr) {
    return;
  }
  const int z = tileZoomOf(globeMode() ? model_->viewGlobeZoomLevel(size) : model_->view2dContinuousZoom());
  const double n = std::ldexp(1.0, z);
  const double columnA =
      GeoWebMercator::lonToTileX(GeoWebMercator::normalizeLongitude(startCorner_.longitude_deg), z);
  double columnB =
      GeoWebMercator::lonToTileX(GeoWebMercator::normalizeLongitude(currentCorner_.longitude_deg), z);
  // The shorter way round the antimeridian.
  if (columnB - columnA > n / 2.0) {
    columnB -= n;
  } else if (columnA - columnB > n / 2.0) {
    columnB += n;
  }
  setOverlayRows(z, GeoWebMercator::latToTileY(startCorner_.latitude_deg, z),
                 GeoWebMercator::latToTileY(currentCorner_.latitude_deg, z), columnA, columnB);
}

void MapEditorController::onViewModeChanged() {
  if (globeMode() && entities_) {
    entities_->stopEntityPositioning();
  }
  // The two views keep their drag corners in different forms, so a drag cannot continue across the
  // switch. An armed rectangle mode and a finished tile selection remain.
  dragging_ = false;
  cursor_.reset();
  emit signalStateChanged();
}

}  // namespace velto::map
