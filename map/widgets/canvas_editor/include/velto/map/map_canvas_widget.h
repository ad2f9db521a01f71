#pragma once

// The input surface of the map editor: a transparent widget over the shared map surface that
// paints nothing. It owns the canvas entities, hands every mouse and key event first to the editor
// controller and what that does not consume to the map navigation input, and tells the editor
// overlay when to redraw.

#include <velto/map/map_editor_visual_state.h>

#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace velto::app {
class HydraulicData;
}

namespace velto::map {

class MapCanvasEntities;
class MapEditorController;
class MapModel;
class MapWidget;

class MapCanvasWidget : public QWidget {
  Q_OBJECT

public:
  MapCanvasWidget(MapModel* model, MapWidget* mapWidget, app::HydraulicData* hydraulicData,
                  QWidget* parent = nullptr);
  ~MapCanvasWidget() override;

  void setEditorController(MapEditorController* controller);
  MapCanvasEntities* mapCanvasEntities() const { return entities_; }
  MapEditorVisualState visualState() const;
  MapEditorViewportRenderState viewportRenderState() const;
  int backgroundOpacity() const { return backgroundOpacity_; }
  void setBackgroundOpacity(int percent);
  void setIconSizePercent(int percent);
  void setSharedEditorActive(bool active);
  void requestRenderUpdate() { emit signalRenderUpdateRequested(); }
  void applyControllerState();
  void cancelActiveInput();

signals:
  void signalRenderUpdateRequested();
  void signalCameraChanged();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void followCamera();
  void notePointer(const QPointF& position);

  MapModel* model_;
  // Not owned; the guard keeps a map widget destroyed first from being called.
  QPointer<MapWidget> mapWidget_;
  app::HydraulicData* hydraulicData_;
  MapCanvasEntities* entities_ = nullptr;
  QPointer<MapEditorController> controller_;
  QPointF lastPointerPosition_;
  bool pointerKnown_ = false;
  bool sharedEditorActive_ = false;
  int backgroundOpacity_ = 0;
};

}  // namespace velto::map
