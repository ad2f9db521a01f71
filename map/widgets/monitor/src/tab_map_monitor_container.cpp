/*
 * Stacks the map widget, a status label and the bgfx surface in one viewport and wires them to the
 * network data, repositories, GPS and menu. Input reaching the surface is passed to the map
 * widget, where an event filter offers it in turn to the editor canvas, the HUD and entity
 * selection before ordinary navigation. State such as selection, opacity and fullscreen is kept in
 * members even while the surface is not the monitor's to drive, and activateMonitorSurface()
 * replays it on return. The renderer reports ready or failed through signals, and the status
 * label, fullscreen shortcut and download polling follow from that.
 */
#include <velto/app/hydraulic_data.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/map/gps_provider.h>
#include <velto/map/map_bgfx_editor_icons.h>
#include <velto/map/map_bgfx_editor_overlay.h>
#include <velto/map/map_bgfx_globe_hud_controller.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_mode_tool_panel.h>
#include <velto/map/map_model.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_network_symbology_resolver.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/map_widget.h>
#include <velto/map/map_widget_hud_targets.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/units/unit_profile_manager.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGeoPositionInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velto::map {

using app::HydraulicData;
using app::InfrastructureEntity;

namespace {

// The input the editor's canvas takes over while the editor holds the map.
bool forwardsToEditor(QEvent::Type type) {
  // Resize, Leave and Hide are not in the list, so the container's filter goes on handling them in
  // editor mode.
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusOut:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

// Every modifier of the hold modifier is held; one of no key matches only when none is held.
bool holdModifierHeld(Qt::KeyboardModifiers held, velto::app::GuiHoldModifierId id) {
  // NoModifier is zero, so the mask test below would match any held keys; hence the separate case.
  // With Shift wanted, Ctrl+Shift held still matches, because extra modifiers are ignored.
  const Qt::KeyboardModifier wanted = velto::app::guiShortcutRegistry()->holdModifier(id);
  if (wanted == Qt::NoModifier)
    return held == Qt::NoModifier;
  return (held & wanted) == wanted;
}

// The catalogues name the class without its namespace.
QString statusText(const char* source) {
  // tr() would look the text up under the namespace-qualified class name and miss the catalogue
  // entry.
  return QCoreApplication::translate("MapMonitorContainer", source);
}

}  // namespace

// The side grows 10 pixels per zoom level between the limits. Zoom 17.5 gives 25 pixels, and at
// 150 percent 37.5, which rounds to 38. The limits apply before the percentage, so zoom 19 at 200
// percent gives 80, not 40.
int monitorGlobeIconSize(double continuousZoom, int iconSizePercent) {
  const double side = std::clamp((continuousZoom - 16.0) * 10.0 + 10.0, 10.0, 40.0);
  return std::max(1, static_cast<int>(std::lround(side * iconSizePercent / 100.0)));
}

// The order of steps matters: the map widget and menu exist before buildSurface() uses them, and
// the surface exists before the data and repository connections push their first values to it.
MapMonitorContainer::MapMonitorContainer(GpsProvider* gps, MapModel* model, MapTileRepository* tiles,
                                         MapTerrainRepository* terrain, HydraulicData* data, QWidget* parent)
    : QWidget(parent), gps_(gps), model_(model), tiles_(tiles), terrain_(terrain), data_(data) {
  auto* root = new QHBoxLayout(this);
  viewport_ = new QWidget(this);
  stack_ = new QStackedLayout(viewport_);
  mapWidget_ = new MapWidget(model_, tiles_, gps_, viewport_);
  statusLabel_ = new QLabel(viewport_);
  menu_ = new MapMonitorMenuWidget(mapWidget_, this);
  initSymbology();

  setContentsMargins(0, 0, 0, 0);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  toolPanel_ = new MapModeToolPanel(menu_, 210, MapModeToolPanel::ScrollbarWidthPolicy::AddScrollbarWidth,
                                    false, this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->setSpacing(0);
  // StackAll keeps every layer visible and setCurrentWidget() only raises one, so the status label
  // can lie over the map instead of replacing it.
  stack_->setStackingMode(QStackedLayout::StackAll);

  MapNavigationWidget* navigation = navigationWidget();
  connect(navigation, &MapNavigationWidget::signalSlideOpacityChanged, this,
          &MapMonitorContainer::setNetworkBackgroundOpacity);
  if (data_) {
    connect(data_, &HydraulicData::signalNetworkLoaded, this, &MapMonitorContainer::updateNetworkPresence);
    connect(data_, &HydraulicData::signalNetworkGeometryChanged, this,
            &MapMonitorContainer::updateNetworkPresence);
  }
  // The data may already hold a network, for which no signal will come any more; without data this
  // reports no network.
  updateNetworkPresence();
  connect(navigation, &MapNavigationWidget::signalIconSizeChanged, this, [this](int percent) {
    // With the 50 to 600 clamp the globe icons stay between 5 and 240 pixels. Only a redraw is
    // needed on a change, since buildGlobeOverlay() works the size out again on each call.
    iconSizePercent_ = std::clamp(percent, 50, 600);
    if (surface_ && !editorMode_ && model_ && model_->viewMode() == MapViewMode::Globe)
      surface_->mapView().requestRedraw();
  });

  // Both widgets get the filter, but eventFilter() treats only the map widget's events itself and
  // hands the viewport's to the base class.
  mapWidget_->installEventFilter(this);
  viewport_->installEventFilter(this);
  stack_->addWidget(mapWidget_);
  statusLabel_->setAlignment(Qt::AlignCenter);
  statusLabel_->setWordWrap(true);
  statusLabel_->setAutoFillBackground(false);
  statusLabel_->setAttribute(Qt::WA_TranslucentBackground);
  // The label covers the whole viewport while it is on top, so it must let mouse events through to
  // the layers below.
  statusLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  stack_->addWidget(statusLabel_);
  showRendererStatus(RendererStatusKind::Starting, QString());

  buildSurface();
  connectData();
  connectRepositories();
  connectShortcut();

  connectSymbology();
  // Connected before show(), so that a renderer that reports while it is being shown is not
  // missed.
  connect(surface_, &MapBgfxSurface::signalRendererReady, this, &MapMonitorContainer::onRendererReady);
  connect(surface_, &MapBgfxSurface::signalRendererFailed, this, &MapMonitorContainer::onRendererFailed);
  surface_->show();
  // The surface has joined the stack since the first call, so the starting text is raised above it
  // again.
  showRendererStatus(RendererStatusKind::Starting, QString());
  // The surface is the timer's context object: if it is destroyed first, the watchdog never fires.
  QTimer::singleShot(kRendererWatchdogMs, Qt::CoarseTimer, surface_, [this] { onRendererWatchdog(); });

  root->addWidget(toolPanel_);
  root->addWidget(viewport_, 1);
  connectMenu();
}

// Child widgets still parented here are deleted by the QWidget destructor, which runs after this
// class's members are gone. Every callback that captures this container and may be called that
// late has to be cleared in this body.
MapMonitorContainer::~MapMonitorContainer() {
  // The map widget must not call into the surface while both are torn down.
  mapWidget_->setRenderSurfaceScreenCoordinateResolver({});
  mapWidget_->setRenderSurfaceGlobeSurfacePointResolver({});
  mapWidget_->setCachedTerrainElevationResolver({});
  // The globe builder holds this container: the surface must not call it once it is gone.
  surface_->mapView().setGlobeOverlayBuilder({});
  // Released only after the builder that draws with it has been taken off the view.
  globeOverlay_.reset();
}

MapNavigationWidget* MapMonitorContainer::navigationWidget() const {
  return menu_->mapNavigationWidget();
}

// Called once by the constructor. The callbacks it installs use `surface_` without a null check,
// so the pointer must be set before any of them can run.
void MapMonitorContainer::buildSurface() {
  MapNavigationWidget* navigation = navigationWidget();
  surface_ = new MapBgfxSurface(model_, {}, viewport_);
  connect(surface_, &MapBgfxSurface::localizedPresentationRefreshRequested, this,
          &MapMonitorContainer::refreshHudLegendText);
  installSurfaceHandlers();
  surface_->mapView().setTileRepository(tiles_);
  surface_->mapView().setTerrainRepository(terrain_);
  // The map widget's picking on the globe goes through the drawn terrain.
  mapWidget_->setRenderSurfaceScreenCoordinateResolver(
      [this](const QPointF& point, model::CoordinateWGS84* out) {
        return surface_->mapView().terrainCoordinateAtScreen(point, out, true);
      });
  mapWidget_->setCachedTerrainElevationResolver(
      [this](const model::CoordinateWGS84& coordinate, double* out) {
        return surface_->mapView().cachedTerrainElevationAtCoordinate(coordinate, out);
      });
  mapWidget_->setRenderSurfaceGlobeSurfacePointResolver(
      [this](const QPointF& point, GeoWgs84Ellipsoid::EcefPositionD* out) {
        return surface_->mapView().globeSurfacePointAtScreen(point, out);
      });

  surface_->mapView().setBackgroundOpacity(backgroundOpacity_);
  // A second listener on the same signal: setNetworkBackgroundOpacity() stores the value in every
  // mode, this one passes it on only while the monitor drives the surface. A change made in editor
  // mode therefore shows after the next activation.
  connect(navigation, &MapNavigationWidget::signalSlideOpacityChanged, this, [this](int percent) {
    if (drivesSurface())
      surface_->mapView().setBackgroundOpacity(percent);
  });
  surface_->mapView().setLabelSettings(navigation->labelSettings());
  // Changes made while the monitor does not drive the surface need no storing here, since
  // activation reads the settings from the navigation panel again.
  connect(navigation, &MapNavigationWidget::signalLabelSettingsChanged, this,
          [this](const MapLabelSettings& settings) {
            if (drivesSurface())
              surface_->mapView().setLabelSettings(settings);
          });
  stack_->addWidget(surface_);

  hudController_ = new MapBgfxGlobeHudController(model_, this);
  // Legend ranges and label formats carry display units.
  new velto::app::UnitAwareView(surface_, velto::units::UnitProfileManager::instance().context, [this] {
    if (drivesSurface())
      refreshBgfxLegend();
  });

  if (gps_) {
    // Not tied to the mode: the position goes to the HUD in editor mode too. A fix counts as valid
    // only when both the position record and its coordinate are; otherwise the flag is false and
    // the coordinates carry no meaning.
    connect(gps_, &GpsProvider::positionChanged, this, [this](const QGeoPositionInfo& position) {
      const bool valid = position.isValid() && position.coordinate().isValid();
      surface_->mapView().setHudGpsPosition(valid, position.coordinate().longitude(),
                                            position.coordinate().latitude());
    });
    connect(gps_, &GpsProvider::gpsDisconnected, this,
            [this] { surface_->mapView().setHudGpsPosition(false, 0, 0); });
  }
  connect(mapWidget_, &MapWidget::joystickChanged, &surface_->mapView(), &MapBgfxMapView::setHudJoystick);
  // The signal carries the gesture as a plain int that is cast here, so the numbers the map widget
  // sends must match the values of NavigationGesture.
  connect(mapWidget_, &MapWidget::navigationGestureChanged, surface_,
          [view = &surface_->mapView()](int gesture) {
            view->setHudNavigationGesture(static_cast<MapBgfxHud::NavigationGesture>(gesture));
          });
  connect(mapWidget_, &MapWidget::keyboardPanChanged, &surface_->mapView(),
          &MapBgfxMapView::setHudKeyboardPan);
}

// Run when the surface is built and again on each activation, because whoever borrowed the surface
// may have put its own handlers in place. It must therefore stay repeatable, setting handlers and
// making no connections that would pile up.
void MapMonitorContainer::installSurfaceHandlers() {
  surface_->mapView().setNavigationHandlers(
      [this](QKeyEvent* event) {
        // Keys arriving through the surface go straight to the map widget's handler and bypass
        // eventFilter(), so the menu's button shortcuts in fullscreen are tried here as well as
        // there.
        if (event->type() == QEvent::KeyPress && hudFullscreen_ &&
            MapNavigationWidget::triggerButtonShortcut(menu_, event)) {
          event->accept();
          return true;
        }
        return mapWidget_->handleKeyPressEvent(event);
      },
      [this](QKeyEvent* event) { return mapWidget_->handleKeyReleaseEvent(event); },
      [this] { mapWidget_->cancelNavigationInput(); });
  surface_->mapView().setNavigationWheelHandler(
      [this](QWheelEvent* event) { mapWidget_->handleWheelEvent(event); });
  surface_->mapView().setNavigationFrameHandler(
      [this](double seconds) { mapWidget_->advanceNavigationFrame(seconds); });
  // Mouse events pass through this container's event filter on the map widget.
  const auto forward = [this](QMouseEvent* event) { return QCoreApplication::sendEvent(mapWidget_, event); };
  // One lambda serves all three handlers, since eventFilter() tells presses, moves and releases
  // apart by type. Calling the map widget's handlers directly would skip the HUD, selection and
  // hover.
  surface_->mapView().setNavigationMouseHandlers(forward, forward, forward);
  surface_->mapView().setHudActionHandler(
      [this](const MapBgfxHud::Command& command) { handleHudCommand(command); });
}

// The view calls this through the builder set in activateMonitorSurface(). The canvas, projections
// and frustum are the caller's and are used only during the call.
void MapMonitorContainer::buildGlobeOverlay(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* textCache,
                                            const MapBgfxMapView::GlobeProjection& projection,
                                            const MapBgfxMapView::GlobeAltitudeProjection& altitudeProjection,
                                            const QSizeF& size,
                                            const MapBgfxGlobeIconIndex::Frustum& frustum) {
  if (!globeOverlay_)
    return;
  // Nothing hovered or selected: the monitor's icons only mark where the entities are.
  const app::NetworkRenderSnapshot* snapshot =
      basemapOnly_ || !data_ ? nullptr : &data_->networkRenderSnapshot();
  // The 2D zoom sets the size although the icons are drawn on the globe, so both views share one
  // scale.
  const int iconSize = monitorGlobeIconSize(model_->view2dContinuousZoom(), iconSizePercent_);
  globeOverlay_->buildGlobe(canvas, textCache, MapEditorViewportRenderState{}, projection, snapshot, iconSize,
                            size, frustum, nullptr, nullptr, altitudeProjection);
}

// Each group of connections is followed by a direct call that brings over what the data already
// holds, for which no signal would come.
void MapMonitorContainer::connectData() {
  if (!data_)
    return;
  // The snapshot reaches the surface in every mode: the editor draws the same network.
  connect(data_, &HydraulicData::signalNetworkLoaded, this, &MapMonitorContainer::pushNetworkSnapshot);
  connect(data_, &HydraulicData::signalNetworkGeometryChanged, this,
          &MapMonitorContainer::pushNetworkSnapshot);
  connect(data_, &HydraulicData::signalNodeChanged, this, &MapMonitorContainer::pushNetworkSnapshot);
  connect(data_, &HydraulicData::signalLinkChanged, this, &MapMonitorContainer::pushNetworkSnapshot);
  connect(data_, &HydraulicData::signalDemandPointChanged, this, &MapMonitorContainer::pushNetworkSnapshot);
  pushNetworkSnapshot();

  // Each selection signal stands for one entity kind, so the kind is fixed in the lambda and only
  // the uuid is taken from the record.
  connect(data_, &HydraulicData::signalSelectedTank, this,
          [this](const auto& e) { rememberSelection(InfrastructureEntity::Tank, e.uuid); });
  connect(data_, &HydraulicData::signalSelectedReservoir, this,
          [this](const auto& e) { rememberSelection(InfrastructureEntity::Reservoir, e.uuid); });
  connect(data_, &HydraulicData::signalSelectedJunction, this,
          [this](const auto& e) { rememberSelection(InfrastructureEntity::Junction, e.uuid); });
  connect(data_, &HydraulicData::signalSelectedPipe, this,
          [this](const auto& e) { rememberSelection(InfrastructureEntity::Pipe, e.uuid); });
  connect(data_, &HydraulicData::signalSelectedPump, this,
          [this](const auto& e) { rememberSelection(InfrastructureEntity::Pump, e.uuid); });
  connect(data_, &HydraulicData::signalSelectedValve, this,
          [this](const auto& e) { rememberSelection(InfrastructureEntity::Valve, e.uuid); });
  connect(data_, &HydraulicData::signalSelectedDemandPoint, this,
          [this](const auto& e) { rememberSelection(InfrastructureEntity::DemandPoint, e.uuid); });

  // Qt runs directly connected slots in the order of connection, so on a network change the new
  // snapshot reaches the surface before the error markers that refer to its entities.
  connect(data_, &HydraulicData::signalNetworkLoaded, this, &MapMonitorContainer::applyMonitorDiagnostics);
  connect(data_, &HydraulicData::signalNetworkGeometryChanged, this,
          &MapMonitorContainer::applyMonitorDiagnostics);
  connect(data_, &HydraulicData::signalNodeChanged, this, &MapMonitorContainer::applyMonitorDiagnostics);
  connect(data_, &HydraulicData::signalLinkChanged, this, &MapMonitorContainer::applyMonitorDiagnostics);
  connect(data_, &HydraulicData::signalSimulationResultTimelineChanged, this,
          &MapMonitorContainer::applyMonitorDiagnostics);
  applyMonitorDiagnostics();

  connect(data_, &HydraulicData::signalWaterQualitySimulationResultTimelineChanged, this,
          &MapMonitorContainer::offerWaterQualityOfRun);
  connect(data_, &HydraulicData::signalNetworkLoaded, this, &MapMonitorContainer::offerWaterQualityOfRun);
  offerWaterQualityOfRun();
}

// Works the whole offer out afresh from the result timelines each time, so a metric whose results
// are gone is withdrawn again. With no results at all the menu gets false and two empty names.
void MapMonitorContainer::offerWaterQualityOfRun() {
  using simulation::WaterQualityAnalysisType;
  bool age = false;
  QString chemical;
  QString traceOrigin;
  for (const auto& timeline : data_->waterQualitySimulationResultTimelines()) {
    // A timeline without results offers nothing, even when its analysis type is known.
    if (timeline.results.isEmpty()) {
      continue;
    }
    if (timeline.analysis_type == WaterQualityAnalysisType::WaterAge) {
      age = true;
    } else if (timeline.analysis_type == WaterQualityAnalysisType::Chemical) {
      // The name the run gave the chemical: its own, or the default a run takes.
      chemical = QStringLiteral("Chlorine");
      // When several chemical options carry a name, the last one wins; unnamed ones leave the
      // earlier choice alone.
      for (const auto& options : data_->simulationQualityRunOptions()) {
        if (options.analysis_type == WaterQualityAnalysisType::Chemical && !options.chemical_name.isEmpty()) {
          chemical = options.chemical_name;
        }
      }
    } else if (timeline.analysis_type == WaterQualityAnalysisType::SourceTrace) {
      // The origin is known only by uuid, so it is looked up as junction, then reservoir, then
      // tank. If none matches, the name stays empty.
      const QUuid origin = data_->sourceTraceOriginNodeUuid();
      if (const auto junction = data_->junction(origin)) {
        traceOrigin = junction->id;
      } else if (const auto reservoir = data_->reservoir(origin)) {
        traceOrigin = reservoir->id;
      } else if (const auto tank = data_->tank(origin)) {
        traceOrigin = tank->id;
      }
    }
  }
  menu_->setWaterQualityOffer(age, chemical, traceOrigin);
}

// The timer is only set up here: onRendererReady() starts it and onRendererFailed() stops it, so
// nothing is polled without a HUD to show the counts.
void MapMonitorContainer::connectRepositories() {
  if (tiles_) {
    connect(tiles_, &MapTileRepository::signalUpstreamActivityChanged, this,
            [this](const MapUpstreamActivity& activity) { storeActivity(true, activity); });
  }
  if (terrain_) {
    connect(terrain_, &MapTerrainRepository::signalUpstreamActivityChanged, this,
            [this](const MapUpstreamActivity& activity) { storeActivity(false, activity); });
  }
  activityTimer_ = new QTimer(this);
  activityTimer_->setInterval(kDownloadActivityIntervalMs);
  connect(activityTimer_, &QTimer::timeout, this, &MapMonitorContainer::refreshBgfxDownloadActivity);
}

void MapMonitorContainer::connectShortcut() {
  velto::app::GuiShortcutRegistry* registry = velto::app::guiShortcutRegistry();
  fullscreenShortcut_ =
      new QShortcut(registry->keySequence(velto::app::GuiShortcutId::MapMonitorFullscreen), viewport_);
  // Application-wide, so the key works wherever the focus is. The price is that it also fires when
  // the map is out of sight, which toggleFullscreen() has to check.
  fullscreenShortcut_->setContext(Qt::ApplicationShortcut);
  // A key held down would otherwise flip fullscreen on and off with each repeat.
  fullscreenShortcut_->setAutoRepeat(false);
  fullscreenShortcut_->setEnabled(false);
  connect(fullscreenShortcut_, &QShortcut::activated, this, [this] { toggleFullscreen(false); });
  // A rebinding in the registry takes effect at once on the existing shortcut object.
  connect(registry, &velto::app::GuiShortcutRegistry::shortcutChanged, this,
          [this, registry](velto::app::GuiShortcutId id) {
            if (id == velto::app::GuiShortcutId::MapMonitorFullscreen)
              fullscreenShortcut_->setKey(registry->keySequence(id));
          });
  // While the user is recording a new key combination, the shortcut has to stay quiet or it would
  // swallow the very keys being recorded.
  connect(registry, &velto::app::GuiShortcutRegistry::shortcutCaptureActiveChanged, this,
          &MapMonitorContainer::updateShortcutEnabled);
}

// Call this after any change of `rendererReady_` or `editorMode_`; the shortcut does not follow
// these members by itself.
void MapMonitorContainer::updateShortcutEnabled() {
  fullscreenShortcut_->setEnabled(rendererReady_ && !editorMode_ &&
                                  !velto::app::guiShortcutRegistry()->shortcutCaptureActive());
}

void MapMonitorContainer::updateNetworkPresence() {
  const bool present = data_ && (!data_->networkRenderSnapshot().nodes.isEmpty() ||
                                 !data_->networkRenderSnapshot().links.isEmpty());
  navigationWidget()->setNetworkPresent(present);
}

// Deliberately does not ask drivesSurface(), unlike the selection and the error markers.
void MapMonitorContainer::pushNetworkSnapshot() {
  if (surface_ && data_)
    surface_->mapView().setNetworkSnapshot(data_->networkRenderSnapshot());
}

// The members are set in every mode; a selection made while the editor holds the surface is shown
// when activateMonitorSurface() replays it.
void MapMonitorContainer::rememberSelection(InfrastructureEntity kind, const QUuid& uuid) {
  selectedKind_ = kind;
  selectedUuid_ = uuid;
  if (drivesSurface())
    surface_->mapView().setSelectedEntity(kind, uuid);
}

void MapMonitorContainer::setNetworkBackgroundOpacity(int percent) {
  // Only stores: 130 becomes 100 and -5 becomes 0. The value reaches the surface through the
  // listener in buildSurface() or the next activation.
  backgroundOpacity_ = std::clamp(percent, 0, 100);
}

// The flag picks which pair is overwritten. A terrain report of 2 active and 5 queued changes only
// the terrain pair, then all four numbers go to the HUD, with the tile counts as last reported.
void MapMonitorContainer::storeActivity(bool tiles, const MapUpstreamActivity& activity) {
  (tiles ? tilesActive_ : terrainActive_) = activity.active;
  (tiles ? tilesQueued_ : terrainQueued_) = activity.queued;
  pushBgfxDownloadActivity();
}

// Only asks for the numbers. The answers come back as signalUpstreamActivityChanged and reach the
// HUD by way of storeActivity().
void MapMonitorContainer::refreshBgfxDownloadActivity() {
  if (tiles_)
    tiles_->requestUpstreamActivity();
  if (terrain_)
    terrain_->requestUpstreamActivity();
}

void MapMonitorContainer::pushBgfxDownloadActivity() {
  if (surface_)
    surface_->mapView().setHudDownloadActivity(tilesActive_, tilesQueued_, terrainActive_, terrainQueued_);
}

void MapMonitorContainer::applyMonitorDiagnostics() {
  // Skipped while the editor or the basemap-only mode holds the surface; activation calls this
  // again, so the markers catch up.
  if (drivesSurface() && data_) {
    surface_->mapView().setSimulationErrorEntities(data_->simulationErrorEntities(),
                                                   data_->simulationStaleDiagnosticEntityUuids());
  }
}

// May also come after the watchdog has put up its timeout text, which is then simply hidden; a
// slow start is not treated as a failure.
void MapMonitorContainer::onRendererReady() {
  rendererReady_ = true;
  statusLabel_->hide();
  stack_->setCurrentWidget(surface_);
  // From here on the surface's frame handler advances the map widget's navigation through
  // advanceNavigationFrame(). onRendererFailed() takes this back.
  mapWidget_->setNavigationFrameDriver(true);
  mapWidget_->setOrbitPointerLockWindow(surface_->mapView().nativeInputWindow());
  surface_->focusNavigationInput(Qt::OtherFocusReason);
  // The HUD legend replaces the dock legends.
  emit signalShowMapLegendNode(app::VisualNode{});
  emit signalShowMapLegendLink(app::VisualLink{});
  emit signalShowMapLegendHeatmap(app::VisualHeatmap{});
  if (drivesSurface())
    refreshBgfxLegend();
  // Asks at once, as the timer's first tick comes only after 400 ms.
  refreshBgfxDownloadActivity();
  activityTimer_->start();
  // Must follow the setting of `rendererReady_`, which it reads.
  updateShortcutEnabled();
  qInfo("bgfx Map Monitor surface active");
}

// Undoes what onRendererReady() set up. The surface is hidden but not deleted, so its pointer
// stays valid and other methods recognise the failure by `rendererReady_` and isHidden().
void MapMonitorContainer::onRendererFailed(const QString& message) {
  qWarning() << "bgfx Map Monitor failed; no map renderer is available:" << message;
  // Leaving fullscreen also emits signalMapFullscreenRequested(false), so the host window does not
  // stay in fullscreen with only an error text.
  if (hudFullscreen_)
    setBgfxFullscreen(false);
  fullscreenShortcut_->setEnabled(false);
  activityTimer_->stop();
  rendererReady_ = false;
  surface_->mapView().closeHudPopup();
  // The dock legends take over.
  emit signalShowMapLegendNode(symbology_.nodeMetric);
  emit signalShowMapLegendLink(symbology_.linkMetric);
  emit signalShowMapLegendHeatmap(symbology_.heatmapMetric);
  mapWidget_->setNavigationFrameDriver(false);
  mapWidget_->setOrbitPointerLockWindow(nullptr);
  showRendererStatus(RendererStatusKind::Failed, message);
  // Hiding the surface also silences a watchdog still pending: it sees isHidden() and leaves the
  // failure text in place.
  surface_->hide();
}

void MapMonitorContainer::onRendererWatchdog() {
  // isHidden() is true only after an explicit hide such as the one in onRendererFailed(), not
  // merely because a parent is out of sight.
  if (rendererReady_ || !surface_ || surface_->isHidden())
    return;
  const QString detail = surface_->mapView().startupDiagnostics();
  // The 10 s in this message and in the timeout text repeat kRendererWatchdogMs and have to be
  // changed along with it.
  qWarning().noquote() << "bgfx map did not start within 10 s:" << detail;
  showRendererStatus(RendererStatusKind::TimedOut, detail);
}

// Keeps the kind and the raw detail rather than the finished text, so changeEvent() can build the
// message again in another language.
void MapMonitorContainer::showRendererStatus(RendererStatusKind kind, const QString& detail) {
  statusKind_ = kind;
  statusDetail_ = detail;
  refreshRendererStatusText();
  statusLabel_->show();
  stack_->setCurrentWidget(statusLabel_);
  statusLabel_->raise();
}

void MapMonitorContainer::refreshRendererStatusText() {
  switch (statusKind_) {
    case RendererStatusKind::Starting:
      statusLabel_->setText(statusText("Starting map renderer…"));
      break;
    case RendererStatusKind::Failed:
      // The detail is inserted after translation, because the catalogue is searched for the text
      // with its %1 still in place.
      statusLabel_->setText(statusText("The bgfx map renderer could not start:\n%1").arg(statusDetail_));
      break;
    case RendererStatusKind::TimedOut:
      statusLabel_->setText(
          statusText("The bgfx map renderer has not presented a frame after 10 s.\n%1").arg(statusDetail_));
      break;
  }
}

void MapMonitorContainer::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange)
    refreshRendererStatusText();
}

// Takes the surface back for the monitor by setting everything a borrower may have changed, then
// replaying the stored opacity, selection, fullscreen state and counters. It is safe to repeat,
// and a new surface setting that the editor changes has to be reset here too.
void MapMonitorContainer::activateMonitorSurface() {
  if (!surface_)
    return;
  surface_->mapView().closeHudPopup();
  surface_->setKeyboardFocusWidget(nullptr);
  installSurfaceHandlers();
  // The monitor draws no 2D overlay; the editor leaves its own behind.
  surface_->mapView().setOverlayBuilder({});
  // Made once and kept across later activations.
  if (!globeOverlay_) {
    globeIcons_ = std::make_shared<MapBgfxEditorIcons>();
    globeOverlay_ = std::make_shared<MapBgfxEditorOverlay>();
    // The lambda holds its own share of the icon store, so the icons live at least as long as the
    // overlay that asks for them.
    globeOverlay_->iconProvider = [icons = globeIcons_](MapBgfxHudTextCache* cache, InfrastructureEntity kind,
                                                        const QString& text, int size,
                                                        MapBgfxEditorOverlay::Highlight highlight) {
      return icons->icon(cache, kind, text, size, highlight);
    };
  }
  // Captures this container, which is why the destructor removes the builder.
  surface_->mapView().setGlobeOverlayBuilder(
      [this](MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* textCache,
             const MapBgfxMapView::GlobeProjection& projection,
             const MapBgfxMapView::GlobeAltitudeProjection& altitudeProjection, const QSizeF& size,
             const MapBgfxGlobeIconIndex::Frustum& frustum) {
        buildGlobeOverlay(canvas, textCache, projection, altitudeProjection, size, frustum);
      });
  surface_->mapView().setGlobeFlatEntityIconsEnabled(true);
  surface_->mapView().setLabelSymbolRects({}, {});
  surface_->mapView().setNodeDeclutteringEnabled(nodeDecluttering_);
  surface_->mapView().setGlobe3dIconsEnabled(false);
  surface_->mapView().setBackgroundOpacity(backgroundOpacity_);
  surface_->mapView().setLabelSettings(navigationWidget()->labelSettings());
  // The editor may leave the network shifted and entities hidden mid-move.
  surface_->mapView().setNetworkScreenTranslation(QPointF(0.0, 0.0));
  surface_->mapView().setHiddenEntityUuids({});
  // Replays the selection last remembered, including none after an empty click.
  surface_->mapView().setSelectedEntity(selectedKind_, selectedUuid_);
  applyMonitorDiagnostics();
  surface_->mapView().setHudFullscreen(hudFullscreen_);
  pushBgfxDownloadActivity();
  applySymbology();
  if (drivesSurface())
    refreshBgfxLegend();
  applyMapHoverCursor();
  surface_->focusNavigationInput(Qt::OtherFocusReason);
}

void MapMonitorContainer::setEditorMode(bool on) {
  if (on == editorMode_)
    return;
  // Set before the calls below, since updateShortcutEnabled() and drivesSurface() both read it.
  editorMode_ = on;
  if (on) {
    fullscreenShortcut_->setEnabled(false);
    return;
  }
  updateShortcutEnabled();
  activateMonitorSurface();
}

void MapMonitorContainer::setBasemapOnly(bool on) {
  // Only a repeated switch-off is ignored. Switching on again blanks the surface once more, which
  // helps if something has been pushed to it in between.
  if (!on && !basemapOnly_)
    return;
  basemapOnly_ = on;
  if (!surface_)
    return;
  if (!on) {
    surface_->mapView().setDistributionNetworkVisible(true);
    // With the editor in charge only the network's visibility returns; the rest waits until
    // setEditorMode(false) activates the monitor.
    if (!editorMode_)
      activateMonitorSurface();
    return;
  }
  // Calls the view directly, since drivesSurface() is already false. Only the surface is blanked:
  // the stored opacity and selection and the panel's label settings stay, and activation restores
  // from them.
  surface_->mapView().closeHudPopup();
  surface_->mapView().setDistributionNetworkVisible(false);
  surface_->mapView().setBackgroundOpacity(0);
  surface_->mapView().setHudLegend({});
  surface_->mapView().setSimulationErrorEntities({}, {});
  surface_->mapView().setSelectedEntity(InfrastructureEntity::None, QUuid());
  surface_->mapView().setLabelSettings(MapLabelSettings{});
}

// The host's way to report its fullscreen state. It emits no signal, and the equality check ends
// the round when the host merely echoes a request from switchFullscreen().
void MapMonitorContainer::applyMapFullscreen(bool on) {
  if (on == hudFullscreen_)
    return;
  hudFullscreen_ = on;
  if (!surface_)
    return;
  surface_->mapView().setHudFullscreen(on);
  surface_->focusNavigationInput(Qt::OtherFocusReason);
}

void MapMonitorContainer::toggleFullscreen(bool fromHud) {
  if (hudFullscreen_) {
    // Leaving by the shortcut needs a running renderer; leaving from the HUD always works.
    if (!rendererReady_ && !fromHud)
      return;
    switchFullscreen(false);
    return;
  }
  // The viewport is what the user sees: in the map workspace it is shown in the workspace's page
  // while this container itself stays hidden.
  if (!rendererReady_ || !surface_ || (!fromHud && !viewport_->isVisible()))
    return;
  switchFullscreen(true);
}

// Emits the request without comparing states, so callers check first that there is something to
// change.
void MapMonitorContainer::switchFullscreen(bool on) {
  hudFullscreen_ = on;
  if (surface_) {
    surface_->mapView().setHudFullscreen(on);
    surface_->focusNavigationInput(Qt::OtherFocusReason);
  }
  emit signalMapFullscreenRequested(on);
}

void MapMonitorContainer::setBgfxFullscreen(bool on) {
  if (on == hudFullscreen_)
    return;
  // Only entering needs the renderer, so onRendererFailed() can still leave fullscreen.
  if (on && (!rendererReady_ || !surface_))
    return;
  switchFullscreen(on);
}

void MapMonitorContainer::handleHudCommand(const MapBgfxHud::Command& command) {
  // Built for each command and local to this call, so the raw pointers in it are current ones.
  MapHudCommandTargets targets =
      mapWidgetHudTargets(model_, mapWidget_, surface_, hudController_, [this] { toggleFullscreen(true); });
  targets.monitorOnly = [this](const MapBgfxHud::Command& c) { handleMonitorHudCommand(c); };
  dispatchMapHudCommand(command, targets);
}

void MapMonitorContainer::handleMonitorHudCommand(const MapBgfxHud::Command& command) {
  using Action = MapBgfxHud::Action;
  switch (command.action) {
    case Action::CancelTileDownloads:
    case Action::CancelTerrainDownloads:
      if (command.action == Action::CancelTileDownloads && tiles_)
        tiles_->cancelUpstreamDownloads();
      if (command.action == Action::CancelTerrainDownloads && terrain_)
        terrain_->cancelUpstreamDownloads();
      // Gives the cancelled downloads 100 ms to drop out of the counts, then refreshes the HUD
      // without waiting for the next 400 ms tick.
      QTimer::singleShot(100, Qt::PreciseTimer, this, &MapMonitorContainer::refreshBgfxDownloadActivity);
      return;
    case Action::SelectLegendMetric:
      chooseHudMetric(command.index, command.value);
      return;
    case Action::SelectPalette: {
      // The index names the target: 0 nodes, 1 links, 2 heatmap. Any other index changes nothing.
      const auto palette = static_cast<velto::app::NetworkSymbologyPalette>(command.value);
      if (command.index == 0)
        setNodePalette(palette, command.flipped);
      if (command.index == 1)
        setLinkPalette(palette, command.flipped);
      if (command.index == 2)
        setHeatmapPalette(palette, command.flipped);
      return;
    }
    default:
      return;
  }
}

bool MapMonitorContainer::selectNetworkEntity(quint32 renderId, InfrastructureEntity kind,
                                              const QUuid& uuid) {
  // Render id 0 and kind None both mean that nothing was hit.
  if (!data_ || renderId == 0 || kind == InfrastructureEntity::None)
    return false;
  // A known uuid goes to the model directly, without a search in the snapshot.
  if (!uuid.isNull()) {
    data_->setSelectedUuid(kind, uuid);
    return true;
  }
  // Demand points and some hits carry only their render id: find the record of that kind.
  const app::NetworkRenderSnapshot& snapshot = data_->networkRenderSnapshot();
  const auto select = [&](const auto& records) {
    for (const auto& record : records) {
      // Both id and kind must match: a hit with id 7 and kind DemandPoint passes over a junction
      // that has id 7. If no record fits, the selection is left alone and the result is false.
      if (record.renderId == renderId && record.kind == kind) {
        data_->setSelectedUuid(kind, record.uuid);
        return true;
      }
    }
    return false;
  };
  switch (kind) {
    case InfrastructureEntity::Junction:
    case InfrastructureEntity::Reservoir:
    case InfrastructureEntity::Tank:
    case InfrastructureEntity::DemandPoint:
      return select(snapshot.nodes);
    case InfrastructureEntity::Pipe:
    case InfrastructureEntity::Pump:
    case InfrastructureEntity::Valve:
      return select(snapshot.links);
    default:
      return false;
  }
}

// The result tells eventFilter() whether the click is used up. False lets the press go on to the
// map widget as ordinary navigation.
bool MapMonitorContainer::selectBgfxNetworkEntityAt(const QPointF& pos) {
  if (basemapOnly_ || !rendererReady_ || !surface_ || surface_->isHidden())
    return false;
  const MapBgfxEntityHit hit = surface_->mapView().hitTest(pos);
  if (hit.renderId != 0 && hit.kind != InfrastructureEntity::None &&
      selectNetworkEntity(hit.renderId, hit.kind, hit.uuid)) {
    surface_->mapView().setSelectedEntity(hit.kind, hit.uuid);
    return true;
  }
  // An empty click clears the highlight only; the model's selection stays.
  selectedKind_ = InfrastructureEntity::None;
  selectedUuid_ = QUuid();
  if (drivesSurface())
    surface_->mapView().setSelectedEntity(InfrastructureEntity::None, QUuid());
  return false;
}

void MapMonitorContainer::setNetworkHovered(bool hovered) {
  // Mouse moves come in large numbers, so the cursor is touched only when the state really
  // changes.
  if (hovered == networkHovered_)
    return;
  networkHovered_ = hovered;
  applyMapHoverCursor();
}

void MapMonitorContainer::updateNetworkHover(const QPointF& pos, Qt::MouseButtons buttons,
                                             Qt::KeyboardModifiers modifiers) {
  // On the globe a held orbit or look modifier, or an orbit under way, means the pointer steers.
  const bool globeGesture = model_ && model_->viewMode() == MapViewMode::Globe &&
                            (holdModifierHeld(modifiers, velto::app::GuiHoldModifierId::GlobeOrbit) ||
                             model_->view3dNavigationState() == MapView3dNavigationState::Rotating ||
                             holdModifierHeld(modifiers, velto::app::GuiHoldModifierId::GlobeLook));
  // A pressed button means a drag, so no hit test is made and the hand cursor goes away. If the
  // orbit or look modifier is set to no key, a pointer on the globe with no modifier held counts
  // as steering as well.
  if (globeGesture || buttons != Qt::NoButton || !rendererReady_ || !surface_ || surface_->isHidden()) {
    setNetworkHovered(false);
    return;
  }
  const MapBgfxEntityHit hit = surface_->mapView().hitTest(pos);
  setNetworkHovered(hit.renderId != 0 && hit.kind != InfrastructureEntity::None);
}

void MapMonitorContainer::applyMapHoverCursor() {
  // The HUD's cursor takes precedence. An arrow from the HUD means it has no wish, and only then
  // does a hovered entity bring up the hand.
  Qt::CursorShape shape = hudCursor_;
  if (shape == Qt::ArrowCursor && networkHovered_)
    shape = Qt::PointingHandCursor;
  if (shape == Qt::ArrowCursor) {
    mapWidget_->unsetCursor();
  } else {
    mapWidget_->setCursor(shape);
  }
  // The surface lies above the map widget, so it needs the same shape for the user to see it.
  if (surface_)
    surface_->mapView().setMapCursor(shape);
}

bool MapMonitorContainer::routeBgfxHudMouseEvent(QMouseEvent* event, bool* overHud) {
  *overHud = false;
  if (!rendererReady_ || !surface_ || surface_->isHidden())
    return false;
  // Two separate answers come back: `consumed` ends the event's way, while `overHud` tells the
  // caller to suppress the entity hover even if the HUD did not use the event.
  const MapBgfxHudMouseResult result = surface_->mapView().handleHudMouseEvent(event);
  *overHud = result.overHud;
  if (event->type() == QEvent::MouseMove && result.cursor != hudCursor_) {
    hudCursor_ = result.cursor;
    applyMapHoverCursor();
  }
  return result.consumed;
}

// The order of the checks is the order of precedence. Returning true keeps an event from the map
// widget; whatever reaches the end continues to its own handlers.
bool MapMonitorContainer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != mapWidget_)
    return QWidget::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  // Done in every mode, so the canvas already has the right size when the editor takes over. The
  // event itself continues to the map widget.
  if (type == QEvent::Resize && editorCanvas_)
    editorCanvas_->resize(mapWidget_->size());
  // All three conditions are needed: in editor mode without a canvas, input falls through to the
  // monitor's handling.
  if (editorMode_ && editorCanvas_ && forwardsToEditor(type)) {
    QCoreApplication::sendEvent(editorCanvas_, event);
    return true;
  }
  if (type == QEvent::KeyPress && hudFullscreen_ &&
      MapNavigationWidget::triggerButtonShortcut(menu_, static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                     type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
  bool overHud = false;
  if (mouse && routeBgfxHudMouseEvent(static_cast<QMouseEvent*>(event), &overHud)) {
    event->accept();
    return true;
  }
  // Wheel and key events go to the HUD first, so a turn over one of its panels need not zoom the
  // map.
  if (surface_ && rendererReady_) {
    if (type == QEvent::Wheel && surface_->mapView().handleHudWheelEvent(static_cast<QWheelEvent*>(event))) {
      event->accept();
      return true;
    }
    if (type == QEvent::KeyPress && surface_->mapView().handleHudKeyPress(static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
  }
  if (!basemapOnly_) {
    // Null for anything but mouse events; the type checks below come before each use of it.
    auto* mouseEvent = mouse ? static_cast<QMouseEvent*>(event) : nullptr;
    if (type == QEvent::MouseButtonPress && mouseEvent->button() == Qt::LeftButton &&
        selectBgfxNetworkEntityAt(mouseEvent->position())) {
      event->accept();
      return true;
    }
    if (type == QEvent::MouseMove) {
      if (overHud) {
        setNetworkHovered(false);
      } else {
        updateNetworkHover(mouseEvent->position(), mouseEvent->buttons(), mouseEvent->modifiers());
      }
    }
    // No move event follows once the pointer has left, so the hover has to be cleared here or the
    // hand cursor would stay.
    if (type == QEvent::Leave || type == QEvent::Hide)
      setNetworkHovered(false);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velto::map
