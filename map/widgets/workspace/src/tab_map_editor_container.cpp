/*
 * Runs the map editor page on a map widget and render surface that belong to the monitor
 * container. Input reaching the surface is forwarded to a canvas, whose event filter offers it to
 * the HUD first and then lets the canvas and its controller act on it. Changes flow back as
 * signals that mark the overlay dirty, push network snapshots or ask for a redraw. The constructor
 * makes the lasting connections, while activateSharedSurface takes and gives up the surface, so
 * most slots test whether it is held before touching it.
 */
#include <velto/app/hydraulic_data.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/shortcut_registry.h>
#include <velto/map/gps_provider.h>
#include <velto/map/map_bgfx_editor_icons.h>
#include <velto/map/map_bgfx_editor_overlay.h>
#include <velto/map/map_bgfx_globe_hud_controller.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_editor_controller.h>
#include <velto/map/map_editor_menu_widget.h>
#include <velto/map/map_mode_tool_panel.h>
#include <velto/map/map_model.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGeoPositionInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QToolBox>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace velto::map {

using app::HydraulicData;

// The construction order matters: the canvas needs the monitor's map widget, the controller needs
// the canvas's entities, and the tools need all three. setEditorController then closes the loop by
// giving the canvas its controller.
MapEditorContainer::MapEditorContainer(MapModel* model, MapTileRepository* tiles,
                                       MapTerrainRepository* terrain, HydraulicData* data, GpsProvider* gps,
                                       MapMonitorContainer* monitor, QWidget* parent)
    : QWidget(parent),
      data_(data),
      gps_(gps),
      monitor_(monitor),
      model_(model),
      tiles_(tiles),
      terrain_(terrain) {
  viewport_ = new QWidget(this);
  stack_ = new QStackedLayout(viewport_);
  map_ = monitor_->mapWidget();
  canvas_ = new MapCanvasWidget(model_, map_, data_, viewport_);
  statusLabel_ = new QLabel(viewport_);
  controller_ = new MapEditorController(model_, canvas_->mapCanvasEntities(), this);
  tools_ = new MapEditorMenuWidget(map_, canvas_, controller_, terrain_,
                                   MapEditorMenuWidget::CanvasMode::Editor, this);
  auto* layout = new QHBoxLayout(this);
  canvas_->setEditorController(controller_);
  setContentsMargins(0, 0, 0, 0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolPanel_ = new MapModeToolPanel(tools_, kToolPanelWidth,
                                    MapModeToolPanel::ScrollbarWidthPolicy::KeepWidth, true, this);

  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->setSpacing(0);
  // StackAll keeps both layers visible at once. The status label lies over the canvas, so it is
  // translucent and lets mouse events through; otherwise it would cover the canvas and take its
  // input.
  stack_->setStackingMode(QStackedLayout::StackAll);
  stack_->addWidget(canvas_);
  stack_->setCurrentWidget(canvas_);
  statusLabel_->setAlignment(Qt::AlignCenter);
  statusLabel_->setWordWrap(true);
  statusLabel_->setAutoFillBackground(false);
  statusLabel_->setAttribute(Qt::WA_TranslucentBackground);
  statusLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  stack_->addWidget(statusLabel_);

  canvas_->installEventFilter(this);
  viewport_->installEventFilter(this);
  // The hooks use the canvas, controller and tools, so this has to follow their creation.
  setUpSurfaceHooks();
  layout->addWidget(toolPanel_);
  layout->addWidget(viewport_, 1);

  connect(tools_, &MapEditorMenuWidget::signalSlideOpacityChanged, canvas_,
          &MapCanvasWidget::setBackgroundOpacity);
  connect(mapNavigationWidget(), &MapNavigationWidget::signalIconSizeChanged, canvas_,
          &MapCanvasWidget::setIconSizePercent);
  // The data object is optional. Without it no network signals are connected and the network
  // counts as absent.
  if (data_) {
    connect(data_, &HydraulicData::signalNetworkLoaded, this, &MapEditorContainer::updateNetworkPresence);
    connect(data_, &HydraulicData::signalNetworkGeometryChanged, this,
            &MapEditorContainer::updateNetworkPresence);
  }
  // A network may have been loaded before the connections above existed, so the present state is
  // read once here.
  updateNetworkPresence();
  connect(tools_, &MapEditorMenuWidget::signalMapEditorGuideVisibilityChanged, this,
          &MapEditorContainer::signalMapEditorGuideVisibilityChanged);
  connect(tools_, &MapEditorMenuWidget::signalEditNetworkSectionActive, this,
          &MapEditorContainer::signalEditNetworkSectionActive);
  canvas_->setFocusPolicy(Qt::StrongFocus);
  // Focus is requested from the event loop, after the constructor has returned. With the canvas as
  // context object, the call is dropped if the canvas is destroyed first.
  QTimer::singleShot(0, canvas_, [this] { canvas_->setFocus(Qt::OtherFocusReason); });
}

MapEditorContainer::~MapEditorContainer() {
  // The shortcut's parent is the monitor's viewport, not this container, so it would outlive this
  // object if it were not deleted here.
  delete fullscreenShortcut_;
  // Slots test this pointer before they use the shortcut, so it must not keep pointing at the
  // deleted object.
  fullscreenShortcut_ = nullptr;
  // Both resolvers call into the surface, which the monitor may tear down first.
  controller_->setGlobeCoordinateResolver({});
  canvas_->mapCanvasEntities()->setTerrainElevationResolver({});
}

MapNavigationWidget* MapEditorContainer::mapNavigationWidget() const {
  return tools_->mapNavigationWidget();
}

QWidget* MapEditorContainer::managementControls() const {
  return tools_->managementControls();
}

QWidget* MapEditorContainer::inputCanvas() const {
  return canvas_;
}

bool MapEditorContainer::isEditNetworkSectionActive() const {
  return tools_->isEditNetworkSectionActive();
}

void MapEditorContainer::setMapEditorGuideChecked(bool checked) {
  tools_->setMapEditorGuideChecked(checked);
}

void MapEditorContainer::updateNetworkPresence() {
  // One node or one link is enough. A network counts as absent only when both lists are empty or
  // there is no data object.
  const bool present = data_ && (!data_->networkRenderSnapshot().nodes.isEmpty() ||
                                 !data_->networkRenderSnapshot().links.isEmpty());
  mapNavigationWidget()->setNetworkPresent(present);
}

// Called once, from the constructor. It makes connections that last for the container's life;
// handlers that must be set again on each takeover of the surface are in installSurfaceHooks.
void MapEditorContainer::setUpSurfaceHooks() {
  surface_ = monitor_->surface();
  globeHud_ = new MapBgfxGlobeHudController(model_, this);
  // The monitor may have no surface. The overlay, projection and shortcut below are still set up
  // in that case, and later code tests surface_ again.
  if (surface_) {
    connect(map_, &MapWidget::joystickChanged, &surface_->mapView(), &MapBgfxMapView::setHudJoystick);
    connect(map_, &MapWidget::navigationGestureChanged, surface_, [view = &surface_->mapView()](int gesture) {
      view->setHudNavigationGesture(static_cast<MapBgfxHud::NavigationGesture>(gesture));
    });
    connect(map_, &MapWidget::keyboardPanChanged, &surface_->mapView(), &MapBgfxMapView::setHudKeyboardPan);
    surface_->mapView().setTileRepository(tiles_);
    // Over the shared map the hidden canvas gets its keys through the map's window. Once a context
    // menu's popup is gone the window system gives the focus back to this window with no widget
    // holding it, and keys (Escape ending the move the menu started) would go nowhere: the map's
    // window takes the keyboard back once that has settled.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      // Reacts only when the focus arrives at the window that holds this container; focus on no
      // window or on another one is ignored.
      if (focus == nullptr || focus != window()->windowHandle())
        return;
      QTimer::singleShot(0, this, [this] {
        // Everything is tested again because the timer fires later: by then the surface may have
        // been given up, a widget may have taken the focus, or another window may be in front.
        if (surfaceActive_ && QApplication::focusWidget() == nullptr &&
            QGuiApplication::focusWindow() == window()->windowHandle())
          surface_->focusNavigationInput(Qt::PopupFocusReason);
      });
    });
  }

  overlay_ = std::make_shared<MapBgfxEditorOverlay>();
  icons_ = std::make_shared<MapBgfxEditorIcons>();
  // The lambda holds its own shared pointer to the icons, so they live as long as the overlay's
  // provider can be called.
  overlay_->iconProvider = [icons = icons_](MapBgfxHudTextCache* cache, InfrastructureEntity kind,
                                            const QString& label, int size,
                                            MapBgfxEditorOverlay::Highlight highlight) {
    return icons->icon(cache, kind, label, size, highlight);
  };
  if (model_) {
    // viewModeChanged reports later changes only, so the current mode is applied here. The overlay
    // must already exist, because the globe projection copies its shared pointer for hit tests.
    applyViewModeProjection(model_->viewMode());
    connect(model_, &MapModel::viewModeChanged, this, [this](MapViewMode mode) {
      applyViewModeProjection(mode);
      applyRenderSurfaceEditorSymbology();
      // Positions on the overlay depend on the projection, so what was built for the previous mode
      // cannot be kept.
      overlayDirty_ = true;
    });
  }

  connect(tools_, &MapEditorMenuWidget::signalSlideOpacityChanged, this, [this](int opacity) {
    if (surfaceActive_ && surface_)
      surface_->mapView().setBackgroundOpacity(opacity);
  });
  if (gps_ && surface_) {
    connect(gps_, &GpsProvider::positionChanged, this, [this](const QGeoPositionInfo& position) {
      // Both the fix and its coordinate must be valid. Otherwise the HUD receives false along with
      // the numbers, as it does on a disconnect.
      const bool valid = position.isValid() && position.coordinate().isValid();
      surface_->mapView().setHudGpsPosition(valid, position.coordinate().longitude(),
                                            position.coordinate().latitude());
    });
    connect(gps_, &GpsProvider::gpsDisconnected, this,
            [this] { surface_->mapView().setHudGpsPosition(false, 0, 0); });
  }
  connect(mapNavigationWidget(), &MapNavigationWidget::signalLabelSettingsChanged, this,
          [this](const MapLabelSettings& settings) {
            if (surfaceActive_ && surface_)
              surface_->mapView().setLabelSettings(settings);
          });
  createLabelSymbols();
  installEditingResolvers();

  // The canvas's update request is the general sign that the overlay's content is out of date. The
  // flag is set even while the surface is not held, so the change is not lost; only the redraw is
  // skipped.
  connect(canvas_, &MapCanvasWidget::signalRenderUpdateRequested, this, [this] {
    overlayDirty_ = true;
    if (surfaceActive_ && surface_)
      surface_->mapView().requestRedraw();
  });
  // A camera move alone does not set the dirty flag. This separate flag lets buildOverlay2d try to
  // reuse the last overlay during a pan instead of reading the whole visual state again.
  connect(canvas_, &MapCanvasWidget::signalCameraChanged, this, [this] { cameraChanged_ = true; });
  connect(controller_, &MapEditorController::signalStateChanged, this,
          &MapEditorContainer::applyEditorCursor);

  velto::app::GuiShortcutRegistry* registry = velto::app::guiShortcutRegistry();
  fullscreenShortcut_ = new QShortcut(registry->keySequence(velto::app::GuiShortcutId::MapMonitorFullscreen),
                                      monitor_->viewport());
  // Application context makes the key work wherever the focus is in the program. For that reason
  // the shortcut starts disabled and is enabled only while this container holds the surface.
  fullscreenShortcut_->setContext(Qt::ApplicationShortcut);
  // Without this, holding the key down would switch fullscreen on and off repeatedly.
  fullscreenShortcut_->setAutoRepeat(false);
  fullscreenShortcut_->setEnabled(false);
  connect(fullscreenShortcut_, &QShortcut::activated, this, [this] { toggleFullscreen(false); });
  connect(registry, &velto::app::GuiShortcutRegistry::shortcutChanged, this,
          [this, registry](velto::app::GuiShortcutId id) {
            if (id == velto::app::GuiShortcutId::MapMonitorFullscreen && fullscreenShortcut_)
              fullscreenShortcut_->setKey(registry->keySequence(id));
          });
  connect(registry, &velto::app::GuiShortcutRegistry::shortcutCaptureActiveChanged, this,
          [this](bool capturing) {
            // While the user is recording a new shortcut, this key must not toggle fullscreen.
            // Afterwards it comes back only if the surface is held.
            if (fullscreenShortcut_)
              fullscreenShortcut_->setEnabled(!capturing && surfaceActive_);
          });

  if (surfaceActive_ && surface_ && data_)
    syncRenderSurfaceNetworkSnapshot();
  connectRenderSynchronisation();
  if (surface_) {
    // When the renderer becomes ready, the canvas is asked for an update so that the editor's
    // state is drawn without waiting for user input.
    connect(surface_, &MapBgfxSurface::signalRendererReady, this, [this] {
      if (surfaceActive_)
        canvas_->requestRenderUpdate();
    });
  }
}

// Sorts changes by cost: a loaded network or changed geometry takes the full sync, a change to a
// single node, link or demand point replaces only the snapshot, and editing state touches only the
// move preview.
void MapEditorContainer::connectRenderSynchronisation() {
  if (data_) {
    connect(data_, &HydraulicData::signalNetworkLoaded, this,
            &MapEditorContainer::syncRenderSurfaceNetworkSnapshot);
    connect(data_, &HydraulicData::signalNetworkGeometryChanged, this,
            &MapEditorContainer::syncRenderSurfaceNetworkSnapshot);
    connect(data_, &HydraulicData::signalNodeChanged, this, &MapEditorContainer::pushNetworkSnapshotOnly);
    connect(data_, &HydraulicData::signalLinkChanged, this, &MapEditorContainer::pushNetworkSnapshotOnly);
    connect(data_, &HydraulicData::signalDemandPointChanged, this,
            &MapEditorContainer::pushNetworkSnapshotOnly);
  }
  connect(canvas_->mapCanvasEntities(), &MapCanvasEntities::signalVisualStateChanged, this,
          &MapEditorContainer::syncRenderSurfaceEditorState);
  // The editor state goes to the surface first, so that the hidden entities and the translation
  // are up to date when the requested frame is drawn.
  connect(controller_, &MapEditorController::signalStateChanged, this, [this] {
    syncRenderSurfaceEditorState();
    canvas_->requestRenderUpdate();
  });
}

void MapEditorContainer::pushNetworkSnapshotOnly() {
  if (drivesSurface())
    surface_->mapView().setNetworkSnapshot(data_->networkRenderSnapshot());
}

void MapEditorContainer::syncRenderSurfaceNetworkSnapshot() {
  if (!drivesSurface())
    return;
  // The snapshot goes first, then the symbology, then the move state, whose set of hidden entities
  // is meant for the entities in that snapshot.
  surface_->mapView().setNetworkSnapshot(data_->networkRenderSnapshot());
  applyRenderSurfaceEditorSymbology();
  syncRenderSurfaceEditorState();
}

void MapEditorContainer::applyRenderSurfaceEditorSymbology() {
  if (drivesSurface())
    surface_->mapView().setSymbology(app::MapNetworkRenderSymbology{});
}

void MapEditorContainer::activateSharedSurface(bool on) {
  // A repeated call with the same value does nothing, so handlers are not installed twice and a
  // running move is not cancelled by a redundant activation.
  if (on == surfaceActive_)
    return;
  // The flags change before any cleanup below. Signals raised by cancelling a move or selection
  // therefore find the surface released, and slots that test surfaceActive_ leave it alone.
  surfaceActive_ = on;
  editorSurface_ = on;
  // The canvas stays hidden, but it maps the global pointer (a move started from a menu takes the
  // pointer from there): it lies exactly over the visible map.
  canvas_->setGeometry(
      QRect(canvas_->parentWidget()->mapFromGlobal(map_->mapToGlobal(QPoint(0, 0))), map_->size()));
  canvas_->setSharedEditorActive(on);
  // Activation can happen while a shortcut is being recorded. The key then stays disabled until
  // the capture signal enables it.
  if (fullscreenShortcut_)
    fullscreenShortcut_->setEnabled(on && !velto::app::guiShortcutRegistry()->shortcutCaptureActive());
  if (!on) {
    // Unfinished input is ended on release, since the events that would have finished it no longer
    // come to this canvas: navigation, then an entity move, then a rectangle selection.
    map_->cancelNavigationInput();
    canvas_->mapCanvasEntities()->cancelActiveMove();
    controller_->cancelRectangleSelection();
    // The monitor clears the surface's hidden set and translation when it takes the surface back.
    trackedMoveRevision_ = 0;
    wholeNetworkMove_ = false;
    networkTranslation_ = QPointF();
    hudCursor_ = 0;
    tools_->clearCacheSelections();
    return;
  }
  if (surface_)
    installSurfaceHooks();
}

// Replaces the surface's handlers and display settings with the editor's. It runs on each
// activation because the surface is shared and may carry another user's settings. The caller has
// already checked that surface_ is set.
void MapEditorContainer::installSurfaceHooks() {
  surface_->mapView().closeHudPopup();
  surface_->setKeyboardFocusWidget(nullptr);
  // An event sent to the canvas passes through this container's event filter first, so HUD
  // controls get it before the canvas does. The accepted flag tells the surface whether the key
  // was used.
  const auto sendKey = [this](QKeyEvent* event) {
    QCoreApplication::sendEvent(canvas_, event);
    return event->isAccepted();
  };
  surface_->mapView().setNavigationHandlers(sendKey, sendKey, [this] { canvas_->cancelActiveInput(); });
  const auto sendMouse = [this](QMouseEvent* event) { return QCoreApplication::sendEvent(canvas_, event); };
  surface_->mapView().setNavigationMouseHandlers(sendMouse, sendMouse, sendMouse);
  surface_->mapView().setNavigationWheelHandler(
      [this](QWheelEvent* event) { QCoreApplication::sendEvent(canvas_, event); });
  surface_->mapView().setNavigationFrameHandler(
      [this](double seconds) { map_->advanceNavigationFrame(seconds); });
  // HUD buttons come back as commands rather than as widget events, and handleHudCommand hands
  // them to the map, the model or the fullscreen switch.
  surface_->mapView().setHudActionHandler(
      [this](const MapBgfxHud::Command& command) { handleHudCommand(command); });
  surface_->mapView().setGlobe3dIconsEnabled(false);
  surface_->mapView().setGlobeFlatEntityIconsEnabled(true);
  surface_->mapView().setNodeDeclutteringEnabled(false);
  surface_->mapView().setLabelSettings(mapNavigationWidget()->labelSettings());
  installLabelSymbolRects();
  surface_->mapView().setBackgroundOpacity(canvas_->backgroundOpacity());
  surface_->mapView().setOverlayBuilder(
      [this](MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const MapBgfx2d::Camera& camera,
             const QSizeF& viewport) { return buildOverlay2d(canvas, cache, camera, viewport); });
  surface_->mapView().setGlobeOverlayBuilder(
      [this](MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache,
             const MapBgfxMapView::GlobeProjection& projection,
             const MapBgfxMapView::GlobeAltitudeProjection& altitudeProjection, const QSizeF& viewport,
             const MapBgfxGlobeIconIndex::Frustum& frustum) {
        buildOverlayGlobe(canvas, cache, projection, altitudeProjection, viewport, frustum);
      });
  // Selection, simulation errors, legend and label value formats are blanked so that nothing set
  // earlier on the shared surface stays visible in the editor.
  surface_->mapView().setSelectedEntity(InfrastructureEntity::None, QUuid());
  surface_->mapView().setSimulationErrorEntities({}, {});
  surface_->mapView().setHudLegend({});
  MapBgfxLabelValueFormat none;
  none.valid = false;
  none.scale = 1.0;
  none.offset = 0.0;
  surface_->mapView().setLabelValueFormats(none, none);
  surface_->mapView().setHudFullscreen(fullscreen_);
  applyRenderSurfaceEditorSymbology();
  syncRenderSurfaceEditorState();
  // The dirty flag is set before the redraw request, so the first frame after the takeover reads
  // the visual state afresh.
  overlayDirty_ = true;
  surface_->mapView().requestRedraw();
  applyEditorCursor();
}

void MapEditorContainer::setManagementActive(bool on) {
  // The comparison has to come before the tools are told, because that call switches the section
  // being compared. Management is active exactly when the edit network section is not.
  const bool changed = on != !tools_->isEditNetworkSectionActive();
  // The tools switch their section, reset their tile selection and tool, and re-enter the
  // toolbox page when management stays on.
  tools_->setManagementActive(on);
  if (!changed)
    return;
  overlayDirty_ = true;
  if (!surfaceActive_ || !surface_)
    return;
  if (on) {
    // Management hides the labels and the background through the surface only. The chosen values
    // stay in the navigation widget and the canvas, from which the other branch restores them.
    surface_->mapView().setLabelSettings(MapLabelSettings{});
    surface_->mapView().setBackgroundOpacity(0);
  } else {
    surface_->mapView().setLabelSettings(mapNavigationWidget()->labelSettings());
    surface_->mapView().setBackgroundOpacity(canvas_->backgroundOpacity());
  }
  surface_->mapView().requestRedraw();
}

void MapEditorContainer::syncRenderSurfaceEditorState() {
  MapCanvasEntities* entities = canvas_->mapCanvasEntities();
  // Without a move there is normally nothing to do. A non-zero tracked revision or a whole-network
  // flag means that an ended move still has traces on the surface, so the function goes on to
  // clear them.
  if (!drivesSurface() || (!entities->isMoveActive() && trackedMoveRevision_ == 0 && !wholeNetworkMove_))
    return;
  const MapEditorVisualState state = canvas_->visualState();
  // The move has ended or was cancelled. Hidden entities become visible again and the shift goes
  // back to zero; the revision value 0 stands for no tracked move.
  if (!state.moveActive) {
    trackedMoveRevision_ = 0;
    wholeNetworkMove_ = false;
    moveAnchor_ = QPointF();
    networkTranslation_ = QPointF();
    surface_->mapView().setNetworkScreenTranslation(QPointF());
    surface_->mapView().setHiddenEntityUuids({});
    return;
  }
  if (state.moveVisualRevision != trackedMoveRevision_) {
    // A new move preview: work out once which entities the surface must leave to the overlay.
    trackedMoveRevision_ = state.moveVisualRevision;
    // The pointer position at the start of this preview is the origin for the shift computed
    // below.
    moveAnchor_ = state.mousePosition;
    QSet<QUuid> moved;
    for (const MapEditorDynamicMarkerVisualState& marker : state.dynamicMarkers)
      moved.insert(marker.reference.uuid);
    for (const MapEditorDynamicLinkVisualState& link : state.dynamicLinks)
      moved.insert(link.reference.uuid);
    const app::NetworkRenderSnapshot& snapshot = data_->networkRenderSnapshot();
    // all_of is true for an empty list, so a network with nodes but no links can still count as
    // moved whole. The isEmpty test below keeps an empty move from counting as well.
    const auto all = [&moved](const auto& entries) {
      return std::all_of(entries.begin(), entries.end(),
                         [&moved](const auto& entry) { return moved.contains(entry.uuid); });
    };
    wholeNetworkMove_ = !moved.isEmpty() && all(snapshot.nodes) && all(snapshot.links);
    // In a whole-network move nothing is hidden, because the surface draws the network itself,
    // shifted. In a partial move the moved entities are hidden there and the overlay draws them.
    surface_->mapView().setHiddenEntityUuids(wholeNetworkMove_ ? QSet<QUuid>() : moved);
  }
  // With the anchor at (100, 80) and the pointer now at (130, 70), the whole network is shifted by
  // (30, -10) pixels. The revision is unchanged between pointer moves, so only this subtraction is
  // repeated. A partial move keeps a zero shift.
  networkTranslation_ = wholeNetworkMove_ ? state.mousePosition - moveAnchor_ : QPointF();
  surface_->mapView().setNetworkScreenTranslation(networkTranslation_);
}

// Input routing.

bool MapEditorContainer::hudRoutable() const {
  return surface_ && editorSurface_ && surface_->isVisible();
}

// Returns true when the HUD has used the event, which tells the event filter to keep it from the
// canvas.
bool MapEditorContainer::routeBgfxHudEvent(QEvent* event) {
  if (!hudRoutable())
    return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const MapBgfxHudMouseResult result = surface_->mapView().handleHudMouseEvent(mouse);
      // Only a pointer move may change the HUD cursor, and only a different value is applied, so
      // the cursor is not set again for each move event.
      if (event->type() == QEvent::MouseMove && static_cast<int>(result.cursor) != hudCursor_) {
        hudCursor_ = static_cast<int>(result.cursor);
        applyEditorCursor();
      }
      if (result.consumed)
        event->accept();
      return result.consumed;
    }
    case QEvent::KeyPress:
      if (surface_->mapView().handleHudKeyPress(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
      }
      return false;
    case QEvent::Wheel:
      if (surface_->mapView().handleHudWheelEvent(static_cast<QWheelEvent*>(event))) {
        event->accept();
        return true;
      }
      return false;
    // An open HUD popup closes when the canvas loses focus. The event is still passed on, so the
    // canvas can react to the loss itself.
    case QEvent::FocusOut:
      surface_->mapView().closeHudPopup();
      return false;
    default:
      return false;
  }
}

bool MapEditorContainer::eventFilter(QObject* watched, QEvent* event) {
  // The filter is also installed on the viewport, but its events go straight to the base class.
  if (watched != canvas_)
    return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A joystick pan in progress claims the release wherever the pointer is. If a HUD control or
    // the canvas took it instead, the pan would not get its end.
    if (map_->joystickPanActive()) {
      map_->handleMouseReleaseEvent(mouse);
      event->accept();
      return true;
    }
    // A rectangle being dragged always gets its closing release, even over a HUD control.
    if (mouse->button() == Qt::RightButton && controller_->rectangleDragging())
      return false;
    return routeBgfxHudEvent(event);
  }
  if (routeBgfxHudEvent(event))
    return true;
  // Tool button shortcuts are tried only in fullscreen, and only after the HUD has declined the
  // key. Other keys continue to the canvas.
  if (event->type() == QEvent::KeyPress && fullscreen_ &&
      tools_->triggerButtonShortcut(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MapEditorContainer::hideEvent(QHideEvent* event) {
  // A spontaneous hide comes from the window system, for example when the window is minimised, and
  // keeps the tile selection. Only a hide made by the program clears it.
  if (!event->spontaneous())
    tools_->clearCacheSelections();
  QWidget::hideEvent(event);
}

void MapEditorContainer::showRendererStatus(const QString& text) {
  statusLabel_->setText(text);
  statusLabel_->show();
  // The canvas stays visible beneath the text because of the StackAll mode; the label is only
  // brought to the front.
  stack_->setCurrentWidget(statusLabel_);
  statusLabel_->raise();
}

// Fullscreen.

void MapEditorContainer::setFullscreenState(bool on) {
  // The state is stored before the signal is emitted, so a receiver that answers with
  // applyMapFullscreen and the same value returns at once.
  fullscreen_ = on;
  if (surface_)
    surface_->mapView().setHudFullscreen(on);
  canvas_->setFocus(Qt::OtherFocusReason);
  emit signalMapFullscreenRequested(on);
}

void MapEditorContainer::toggleFullscreen(bool fromHud) {
  if (!editorSurface_)
    return;
  // Leaving fullscreen does not require the surface, so the user cannot be held in it when the
  // surface is missing.
  if (fullscreen_) {
    setFullscreenState(false);
    return;
  }
  // The shortcut needs the surface held; the HUD's button is only drawn while it is.
  const bool mayTurnOn = fromHud ? surface_ != nullptr : surfaceActive_ && surface_ != nullptr;
  if (mayTurnOn)
    setFullscreenState(true);
}

void MapEditorContainer::setBgfxFullscreen(bool on) {
  // Goes through toggleFullscreen, so a request for the present state does nothing and a real
  // change obeys the same conditions as the HUD button.
  if (on != fullscreen_)
    toggleFullscreen(true);
}

// Takes over a fullscreen state decided elsewhere. Unlike setFullscreenState it emits no request,
// which would otherwise send the change back to where it came from.
void MapEditorContainer::applyMapFullscreen(bool on) {
  if (on == fullscreen_)
    return;
  fullscreen_ = on;
  if (surface_)
    surface_->mapView().setHudFullscreen(on);
  canvas_->setFocus(Qt::OtherFocusReason);
}

// The HUD's cursor wins over the controller's, so a control under the pointer shows its own shape
// even in the middle of an editing tool. The value 0, which is also Qt's arrow, means no wish in
// both sources.
void MapEditorContainer::applyEditorCursor() {
  std::optional<Qt::CursorShape> shape;
  if (hudCursor_ != 0)
    shape = static_cast<Qt::CursorShape>(hudCursor_);
  else if (const auto controllerShape = controller_->cursorShape(); controllerShape && *controllerShape != 0)
    shape = controllerShape;
  if (!shape) {
    canvas_->unsetCursor();
    // The map widget and the surface are shared, so their cursor is changed only while the editor
    // holds them. The canvas belongs to the editor and is always updated.
    if (surfaceActive_) {
      map_->unsetCursor();
      if (surface_)
        surface_->mapView().setMapCursor(Qt::ArrowCursor);
    }
    return;
  }
  canvas_->setCursor(*shape);
  if (surfaceActive_) {
    map_->setCursor(*shape);
    if (surface_)
      surface_->mapView().setMapCursor(*shape);
  }
}

}  // namespace velto::map
