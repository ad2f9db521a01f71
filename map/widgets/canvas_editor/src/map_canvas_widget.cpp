/*
 * Receives Qt input over the map and shares it between the editor controller and the map widget,
 * which handles navigation. Presses, releases and keys reach the map only if the controller
 * declines them, while moves go to the map first and then to the controller as well. Changes in
 * the camera, the network data or the controller are turned into signals for the renderer, which
 * can fetch the controller's current selection through viewportRenderState. The last pointer
 * position is remembered so that camera movement can be replayed as a mouse move.
 */
#include <velto/app/hydraulic_data.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_editor_controller.h>
#include <velto/map/map_input_focus.h>
#include <velto/map/map_model.h>
#include <velto/map/map_widget.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace velto::map {

MapCanvasWidget::MapCanvasWidget(MapModel* model, MapWidget* mapWidget, app::HydraulicData* hydraulicData,
                                 QWidget* parent)
    : QWidget(parent), model_(model), mapWidget_(mapWidget), hydraulicData_(hydraulicData) {
  entities_ = new MapCanvasEntities(model, hydraulicData, this);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, Qt sends move events only while a button is held, and the hover cursor and
  // an entity floating at the pointer would not follow the mouse.
  setMouseTracking(true);
  // Once the application is inactive, the release that would end a drag may not arrive here, so
  // running input is ended at once.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) {
      cancelActiveInput();
    }
  });
  // Input ends when another window takes the focus. The canvas's own focus is no guide: over the
  // shared map it is hidden and gives the focus up to the map's window, and a context menu's popup
  // takes it for a moment, while the user is still at the map.
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
    // A null focus window means that no window of this application has the focus, which the
    // handler above deals with. The own handle is null until a native window exists, and then
    // there is nothing to compare with.
    const QWindow* own = window()->windowHandle();
    if (focus != nullptr && own != nullptr && focus->type() != Qt::Popup && !sameTopLevelWindow(focus, own)) {
      cancelActiveInput();
    }
  });
  if (model != nullptr) {
    connect(model, &MapModel::centerChangedWGS84, this, [this] { followCamera(); });
    connect(model, &MapModel::view2dContinuousZoomChanged, this, [this] { followCamera(); });
    connect(model, &MapModel::viewGlobeCameraChanged, this, [this] {
      // Globe camera changes are ignored in the flat view, where they do not alter what lies under
      // the pointer.
      if (model_->viewMode() == MapViewMode::Globe) {
        followCamera();
      }
    });
  }
  if (hydraulicData != nullptr) {
    connect(hydraulicData, &app::HydraulicData::signalNetworkLoaded, this,
            &MapCanvasWidget::signalRenderUpdateRequested);
    connect(hydraulicData, &app::HydraulicData::signalNetworkGeometryChanged, this,
            &MapCanvasWidget::signalRenderUpdateRequested);
  }
}

MapCanvasWidget::~MapCanvasWidget() = default;

MapEditorVisualState MapCanvasWidget::visualState() const {
  return entities_->visualState();
}

void MapCanvasWidget::setEditorController(MapEditorController* controller) {
  // A guard whose controller is gone reads as null, so a null argument then changes nothing either.
  if (controller == controller_.data()) {
    return;
  }
  // The old controller may live on, so its connections are cut; otherwise its signals would still
  // trigger updates and take the focus here.
  if (controller_) {
    disconnect(controller_.data(), nullptr, this, nullptr);
  }
  controller_ = controller;
  if (controller != nullptr) {
    connect(controller, &MapEditorController::signalStateChanged, this,
            &MapCanvasWidget::applyControllerState);
    connect(controller, &MapEditorController::signalFocusRequested, this,
            [this] { setFocus(Qt::OtherFocusReason); });
  }
  // Applied at once so that a cursor set by the previous controller does not linger. With a null
  // controller this restores the default cursor.
  applyControllerState();
}

void MapCanvasWidget::applyControllerState() {
  const auto shape = controller_ ? controller_->cursorShape() : std::nullopt;
  if (shape) {
    setCursor(*shape);
  } else {
    unsetCursor();
  }
  emit signalRenderUpdateRequested();
}

MapEditorViewportRenderState MapCanvasWidget::viewportRenderState() const {
  MapEditorViewportRenderState state;
  if (!controller_) {
    return state;
  }
  state.tileSelectionKind = controller_->tileSelectionKind();
  if (controller_->tileSelectionOverlay().valid) {
    // The selection is stored at one zoom but drawn at another, so the display zoom is found first
    // and the range is then converted to it.
    const int zoom = controller_->tileSelectionDisplayZoom(size());
    const MapEditorTileSelectionRange range = controller_->tileSelectionRange(zoom);
    if (range.valid) {
      state.tileSelectionVisible = true;
      state.tileZoom = zoom;
      state.tileMinX = range.xMin;
      state.tileMaxX = range.xMax;
      state.tileMinY = range.yMin;
      state.tileMaxY = range.yMax;
    }
  }
  if (controller_->rectangleSelectionActive() && controller_->rectangleDragging()) {
    const QRect rect = controller_->currentSelectionRect(size());
    // A default QRect has left 0 and right -1 and fails this test. The controller returns one for
    // tile selection on the globe, so no screen rectangle is reported there.
    if (rect.left() <= rect.right() && rect.top() <= rect.bottom()) {
      state.rectangleActive = true;
      state.rectangleLeft = rect.left();
      state.rectangleTop = rect.top();
      state.rectangleRight = rect.right();
      state.rectangleBottom = rect.bottom();
    }
  }
  return state;
}

void MapCanvasWidget::setBackgroundOpacity(int percent) {
  const int clamped = std::clamp(percent, 0, 100);
  if (clamped == backgroundOpacity_) {
    return;
  }
  backgroundOpacity_ = clamped;
  requestRenderUpdate();
}

void MapCanvasWidget::setIconSizePercent(int percent) {
  entities_->setIconSizePercent(percent);
}

void MapCanvasWidget::setSharedEditorActive(bool active) {
  // The flag also lets followCamera feed the controller while this widget is hidden.
  sharedEditorActive_ = active;
  requestRenderUpdate();
}

void MapCanvasWidget::cancelActiveInput() {
  if (mapWidget_ != nullptr) {
    mapWidget_->cancelNavigationInput();
  }
  entities_->cancelActiveMove();
  // Only a running drag is cancelled. A rectangle mode that is armed but not yet dragging survives
  // the loss of focus.
  if (controller_ && controller_->rectangleDragging()) {
    controller_->cancelRectangleSelection();
  }
  // Keeps followCamera from replaying an outdated position until the next mouse event supplies a
  // new one.
  pointerKnown_ = false;
}

void MapCanvasWidget::followCamera() {
  // When the camera moves under a resting pointer, a different place lies beneath it, so the last
  // position is sent again to keep a drag or a floating entity in step. Hover is false because the
  // mouse itself did not move.
  if ((isVisible() || sharedEditorActive_) && controller_ && pointerKnown_) {
    controller_->mouseMove(lastPointerPosition_, size(), false);
  }
  emit signalCameraChanged();
}

void MapCanvasWidget::notePointer(const QPointF& position) {
  lastPointerPosition_ = position;
  pointerKnown_ = true;
}

void MapCanvasWidget::mousePressEvent(QMouseEvent* event) {
  notePointer(event->position());
  if (controller_ && controller_->mousePress(event->position(), event->globalPosition().toPoint(),
                                             event->button(), size())) {
    event->accept();
    return;
  }
  if (mapWidget_ == nullptr || !mapWidget_->handleMousePressEvent(event)) {
    QWidget::mousePressEvent(event);
  }
}

void MapCanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  notePointer(event->position());
  // Navigation runs first because its result decides the hover flag: while the map is being
  // panned, the controller skips hover effects but still updates a drag or a floating entity.
  const bool navigated = mapWidget_ != nullptr && mapWidget_->handleMouseMoveEvent(event);
  if (controller_ && controller_->mouseMove(event->position(), size(), !navigated)) {
    event->accept();
    return;
  }
  if (!navigated) {
    QWidget::mouseMoveEvent(event);
  }
}

void MapCanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  notePointer(event->position());
  if (controller_ && controller_->mouseRelease(event->position(), event->button(), size())) {
    event->accept();
    return;
  }
  if (mapWidget_ != nullptr && mapWidget_->handleMouseReleaseEvent(event)) {
    if (controller_) {
      // The map may have moved up to this release, so the controller is brought up to date with
      // the final position.
      controller_->mouseMove(event->position(), size(), false);
    }
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void MapCanvasWidget::wheelEvent(QWheelEvent* event) {
  if (mapWidget_ != nullptr) {
    mapWidget_->handleWheelEvent(event);
  }
}

void MapCanvasWidget::keyPressEvent(QKeyEvent* event) {
  if (controller_ && controller_->keyPress(static_cast<Qt::Key>(event->key()))) {
    event->accept();
    return;
  }
  if (mapWidget_ != nullptr) {
    mapWidget_->handleKeyPressEvent(event);
  }
  // Runs even after the map has seen the key; the base class ignores the event, which lets it
  // travel on to the parent widget.
  QWidget::keyPressEvent(event);
}

void MapCanvasWidget::keyReleaseEvent(QKeyEvent* event) {
  if (mapWidget_ != nullptr) {
    mapWidget_->handleKeyReleaseEvent(event);
  }
  QWidget::keyReleaseEvent(event);
}

void MapCanvasWidget::resizeEvent(QResizeEvent* event) {
  entities_->positionMarkers();
  QWidget::resizeEvent(event);
}

void MapCanvasWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  emit signalRenderUpdateRequested();
}

}  // namespace velto::map
