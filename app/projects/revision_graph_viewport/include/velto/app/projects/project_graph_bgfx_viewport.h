#pragma once

// Draws a revision graph widget on the GPU through the process's one device, which the map view
// also uses: as the device's owner when nobody holds it, else as a secondary client with a swap
// chain of its own. A native window covers the widget; frames are drawn only on request. When the
// device cannot serve it the viewport gives up for good and the widget paints with QPainter.
//
// The viewport follows the widget through an event filter: shown, hidden, resized, and each paint
// request of the widget (consumed while attached) asks for a frame. A change of what the widget
// shows is seen by the frame itself: the index keeps implicitly shared copies of the widget's
// lists, and any change of them detaches the widget's side.

#include <velto/app/projects/project_graph_bgfx_scene.h>
#include <velto/app/projects_client/project_graph_display.h>
#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_glyph_atlas.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_hud_gpu.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <memory>

namespace velto::app {

class ProjectRevisionGraph;

class ProjectGraphBgfxViewport : public QObject {
public:
  // Reset bits of an antialiasing sample count: 16 or more 0x40, 8 0x30, 4 0x20, 2 0x10, else 0.
  static std::uint32_t msaaFlagsFor(int samples);
  // Device pixels of a logical window size, rounded half away from zero, at least 1.
  static QSize targetPixelsFor(const QSizeF& logical, double devicePixelRatio);

  explicit ProjectGraphBgfxViewport(ProjectRevisionGraph* graph);
  ~ProjectGraphBgfxViewport() override;

  void requestRedraw();
  void invalidateScene();
  void resize();
  void onShown();
  void onHidden();

  bool isAttached() const { return attached; }
  bool isUnavailable() const { return unavailable; }
  bool ownsDevice() const;
  QWindow* window() const { return nativeWindow; }
  QWidget* windowContainer() const { return container; }
  QSize renderTargetSize() const { return {targetSize[0], targetSize[1]}; }
  // Index rebuilds so far, so that a test can see one per display change.
  int sceneRebuildCount() const { return rebuilds; }
  bool redrawPending() const { return redrawTimer.isActive(); }
  bool availabilityCheckRunning() const { return availabilityTimer.isActive(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void checkAvailability();
  void tryAttach();
  bool initializePrimary();
  void detach();
  void retireFromDevice();
  void shutdownOwnedDevice();
  QSize targetPixels() const;
  void render();
  void giveUp(const char* message);
  bool displayChanged() const;
  bool shownAndVisible() const;

  ProjectRevisionGraph* graph;
  QPointer<QWindow> nativeWindow;
  QPointer<QWidget> container;
  QTimer availabilityTimer;
  QTimer redrawTimer;
  map::MapBgfxHudCanvas hudCanvas;
  std::unique_ptr<map::MapBgfxHudTextCache> hudTextCache = std::make_unique<map::MapBgfxHudTextCache>(64);
  std::unique_ptr<map::MapBgfxHudGpu> hudGpu = std::make_unique<map::MapBgfxHudGpu>();
  map::MapBgfxHudCanvas textCanvas;
  map::MapBgfxGlyphAtlas glyphAtlas{1024};
  std::unique_ptr<map::MapBgfxLabelGpu> labelGpu = std::make_unique<map::MapBgfxLabelGpu>();
  ProjectGraphBgfxScene::Index sceneIndex;
  QList<ProjectGraphOmission> sceneOmissions;  // shares the widget's list while it is unchanged
  bool sceneTopDown = true;
  bool sceneDirty = true;
  int targetSize[2] = {-1, -1};
  std::uint32_t msaaFlags = 0;
  map::bgfx::ViewId viewId = 0;
  std::uint64_t deviceGeneration = 0;
  bool attached = false;
  bool gpuReady = false;
  bool unavailable = false;
  int rebuilds = 0;
};

}  // namespace velto::app
