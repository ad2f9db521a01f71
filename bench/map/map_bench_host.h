#pragma once

// What the map's GPU benchmarks share: a widget that embeds the map view's native window and
// forwards its show and hide events, and event-driven waiting.

#include <velto/map/map_bgfx_map_view.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace velto::map::bench {

inline bool waitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 20000) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

class BenchHost : public QWidget, public MapBgfxMapViewHost {
public:
  explicit BenchHost(MapModel* model, QSize size = QSize(800, 600)) {
    view = std::make_unique<MapBgfxMapView>(model, this, MapBgfxMapView::RenderTarget::NativeWindow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(QWidget::createWindowContainer(view->nativeInputWindow(), this));
    resize(size);
  }
  ~BenchHost() override { view.reset(); }
  bool mapViewVisible() const override { return isVisible(); }
  QFont mapViewFont() const override { return font(); }
  QPalette mapViewPalette() const override { return palette(); }
  void mapViewFocusNavigationInput(Qt::FocusReason) override {}
  QSize mapViewLogicalSize() const override { return size(); }
  double mapViewDevicePixelRatio() const override { return devicePixelRatioF(); }
  QScreen* mapViewScreen() const override { return screen(); }
  QPoint mapViewGlobalPosition() const override { return mapToGlobal(QPoint()); }
  void mapViewSetCursor(Qt::CursorShape) override {}

  bool start() {
    show();
    return waitFor([&] { return view->framesPresented() > 0; });
  }
  // One frame drawn now, changed or not.
  void draw() {
    view->requestRedraw();
    view->renderFrameAt(0.0);
  }

  std::unique_ptr<MapBgfxMapView> view;

protected:
  void showEvent(QShowEvent*) override { view->handleHostShown(); }
  void hideEvent(QHideEvent*) override { view->handleHostHidden(); }
};

}  // namespace velto::map::bench
