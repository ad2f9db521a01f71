/*
 * Keeps one mode value together with the entity kind, marker picture and pointer data that go with
 * it. Callers change it through the start, complete and stop calls and read it back through inline
 * getters. The marker getters combine path, width and a visibility flag, so a caller need not test
 * these fields itself. The link target and the moving-selection flag are plain values set from
 * outside, with no check against the mode in their setters.
 */
#pragma once

// The create-and-move state of the editing canvas: idle, creating entities of one kind, or moving
// something; with the floating marker that follows the pointer, the node a new link would snap
// to, the last pointer position with its map coordinate, and the move cursor. The entities drive
// it; it edits nothing itself.

#include <velto/map/map_editor_visual_state.h>

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

namespace velto::map {

class MapCanvasPlacement : public QObject {
  Q_OBJECT

public:
  // The mode is a single value, so creating and moving exclude each other, and exactly one of
  // isIdle, isCreating and isMoving is true.
  enum class Mode : int { Idle = 0, Creating = 1, Moving = 2 };

  explicit MapCanvasPlacement(QWidget* canvasWidget, QObject* parent = nullptr);
  ~MapCanvasPlacement() override;

  Mode mode() const { return mode_; }
  InfrastructureEntity entity() const { return entity_; }
  QUuid floatingUuid() const { return floatingUuid_; }
  QString floatingPixmapPath() const { return floatingPixmapPath_; }
  int floatingWidth() const { return floatingWidth_; }
  QUuid connectionTargetUuid() const { return connectionTargetUuid_; }
  QPointF mousePosition() const { return mousePosition_; }
  model::CoordinateWGS84 mouseCoordinate() const { return mouseCoordinate_; }
  model::CoordinateWGS84 previousMouseCoordinate() const { return previousMouseCoordinate_; }
  bool mouseCoordinateValid() const { return mouseCoordinateValid_; }
  bool movingSelected() const { return movingSelected_; }
  bool isIdle() const { return mode_ == Mode::Idle; }
  bool isCreating() const { return mode_ == Mode::Creating; }
  bool isMoving() const { return mode_ == Mode::Moving; }
  // Both parts are needed: a path with width 0 counts as no marker, and floatingMarkerVisible is
  // then false whatever its flag says.
  bool hasFloatingMarker() const { return !floatingPixmapPath_.isEmpty() && floatingWidth_ > 0; }
  // Existence and visibility are separate questions. A marker that is still hidden has a picture
  // and a width, so MapCanvasEntities rescales it along with the others.
  bool floatingMarkerVisible() const { return hasFloatingMarker() && floatingMarkerVisible_; }

  void startCreate(InfrastructureEntity kind, const QString& pixmapPath, int width);
  bool rearmCreate(const QString& pixmapPath, int width);
  void consumeCreatedMarker();
  bool startMove(InfrastructureEntity kind, const QUuid& uuid, const QString& pixmapPath, int width,
                 const QPointF& position, const model::CoordinateWGS84& coordinate);
  void prepareFloatingMarker();
  void startVirtualMove(InfrastructureEntity kind, const QPointF& position,
                        const model::CoordinateWGS84& coordinate);
  // Completing is the same as stopping: no geometry is written from here, so the caller stores the
  // result of the move itself.
  void completeMove() { stop(); }
  void stop();
  void updateMousePosition(const QPointF& position, const model::CoordinateWGS84& coordinate);
  void invalidateMousePosition(const QPointF& position);
  void setFloatingHiddenUntil(const QPoint& point);
  bool revealFloatingMarkerIfReady();
  void scaleFloatingMarker(const QString& pixmapPath, int width);
  void setConnectionTarget(const QUuid& uuid) { connectionTargetUuid_ = uuid; }
  void clearConnectionTarget() { connectionTargetUuid_ = QUuid(); }
  void setMovingSelected(bool on) { movingSelected_ = on; }
  void setMoveCursor(bool on);
  void focusCanvas();

private:
  void reset();

  // Becomes null by itself when the widget is destroyed, so it has to be tested before use.
  QPointer<QWidget> canvasWidget_;
  QUuid floatingUuid_;
  QUuid connectionTargetUuid_;
  QString floatingPixmapPath_;
  int floatingWidth_ = 0;
  Mode mode_ = Mode::Idle;
  InfrastructureEntity entity_ = InfrastructureEntity::None;
  QPoint floatingHiddenUntil_;
  QPointF mousePosition_;
  model::CoordinateWGS84 mouseCoordinate_;
  model::CoordinateWGS84 previousMouseCoordinate_;
  // False at the start, when the coordinates above hold their default values; check it before
  // using them.
  bool mouseCoordinateValid_ = false;
  bool revealImmediately_ = true;
  bool floatingMarkerVisible_ = false;
  bool overrideCursorActive_ = false;
  bool movingSelected_ = false;
};

}  // namespace velto::map
