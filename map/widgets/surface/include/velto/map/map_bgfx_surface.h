#pragma once

// The one widget in front of the GPU map: owns the map view, answers its host questions from
// itself, embeds the view's native input window, routes keyboard focus, keeps the HUD's
// navigation key list current, gives the 2D scale bar its distance and shows the globe help card
// once per preference store. Everything else is the view's own, reached through `mapView()`. GUI
// thread only.

#include <velto/map/map_bgfx_hud.h>
#include <velto/map/map_bgfx_map_view.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace velto::map {

class MapModel;

// What the surface reads from the application's settings, which live above the map library.
// Every function may be empty: the view's default then stands.
struct MapBgfxSurfaceSettings {
  // The map performance setting "antialiasing_samples", read anew on every call.
  std::function<int()> antialiasingSamples;
  // The navigation shortcuts and hold-modifier texts as the shortcut registry gives them.
  std::function<MapBgfxHud::NavigationKeys()> navigationKeys;
  // Calls `changed` after every change of a shortcut or hold modifier for as long as `receiver`
  // lives (the registry's change signals, connected with `receiver` as context).
  std::function<void(QObject* receiver, std::function<void()> changed)> watchNavigationKeys;
};

class MapBgfxSurface : public QWidget, public MapBgfxMapViewHost {
  Q_OBJECT

public:
  static constexpr double kGlobeHelpSeconds = 10.0;

  explicit MapBgfxSurface(MapModel* model, MapBgfxSurfaceSettings settings = {}, QWidget* parent = nullptr);
  ~MapBgfxSurface() override;

  // The view itself: callers drive the map through it; the surface adds only what a widget must.
  MapBgfxMapView& mapView() { return *view; }
  const MapBgfxMapView& mapView() const { return *view; }

  void focusNavigationInput(Qt::FocusReason reason);
  // Names the widget that takes keyboard focus for map navigation (null: the surface itself).
  // The native window accepts focus only while none is named.
  void setKeyboardFocusWidget(QWidget* widget);
  void updateHudNavigationKeys();
  // The 2D scale bar for a horizontal span between two geodetic points (degrees) that is
  // `pixels` logical pixels long.
  static MapBgfxHud::ScaleBar scaleBar(double longitude1, double latitude1, double longitude2,
                                       double latitude2, double pixels);

  // Host answers.
  bool mapViewVisible() const override;
  QFont mapViewFont() const override;
  QPalette mapViewPalette() const override;
  Qt::LayoutDirection mapViewLayoutDirection() const override;
  void mapViewFocusNavigationInput(Qt::FocusReason reason) override;
  QSize mapViewLogicalSize() const override;
  double mapViewDevicePixelRatio() const override;
  QScreen* mapViewScreen() const override;
  QPoint mapViewGlobalPosition() const override;
  void mapViewSetCursor(Qt::CursorShape shape) override;

  // The HUD's globe display switches (wireframe, map tiles, hill shade, underground mode), as
  // every container applies them; false for any other command. An underground mode outside the
  // modes is ignored.
  bool applyGlobeDisplayCommand(const MapBgfxHud::Command& command);

signals:
  void signalRendererReady();
  void signalRendererFailed(const QString& message);
  void localizedPresentationRefreshRequested();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void maybeShowGlobeHelpOnce();

  std::unique_ptr<MapBgfxMapView> view;
  MapModel* model;
  QPointer<QWidget> keyboardFocusWidget;
  MapBgfxSurfaceSettings settings;
};

}  // namespace velto::map
