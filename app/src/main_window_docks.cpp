// The window's map (the monitor and editor containers in the map workspace, what the footer shows
// of the monitor's map and fitting it to the network) and its right dock area (the entity
// inspector, the map legend and the map editor guide), collapsed and expanded as a whole, the height the
// right docks share, and the two full-screen modes: the window's own and the map-only one, in which the bars
// and the docks give way to the map.

#include <velto/app/footer_status_bar.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_map_legend_dock.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/config/gui_preferences.h>
#include <velto/map/map_editor_guide_dock.h>
#include <velto/map/map_model.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QDockWidget>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace velto::app {

using velto::app::EntityInspectorDock;
using velto::app::EntityMapLegendDock;
using velto::app::HydraulicData;
using velto::map::MapEditorContainer;
using velto::map::MapEditorGuideDock;
using velto::map::MapModel;
using velto::map::MapMonitorContainer;
using velto::map::MapWidget;
using velto::map::MapWorkspaceWidget;

namespace {
const QString kGuidePreferenceGroup = QStringLiteral("map_editor_guide");
const QString kGuideVisibleKey = QStringLiteral("visible");
}  // namespace

void MainWindow::createRightDocks() {
  inspectorDock = new EntityInspectorDock(hydraulicData, this);
  legendDock = new EntityMapLegendDock(hydraulicData, this);
  editorGuideDock = new MapEditorGuideDock(this);
}

void MainWindow::placeRightDocks() {
  addDockWidget(Qt::RightDockWidgetArea, inspectorDock);
  addDockWidget(Qt::RightDockWidgetArea, legendDock);
  addDockWidget(Qt::RightDockWidgetArea, editorGuideDock);
}

void MainWindow::createMapContainers() {
  mapMonitor =
      new MapMonitorContainer(gpsProvider, mapModel, tileRepository, terrainRepository, hydraulicData, this);
  mapEditor = new MapEditorContainer(mapModel, tileRepository, terrainRepository, hydraulicData, gpsProvider,
                                     mapMonitor, this);
}

// The workspace takes both containers (and the map model) into its viewport.
void MainWindow::createMapWorkspace() {
  mapWorkspaceWidget = new MapWorkspaceWidget(mapEditor, mapMonitor, navigation);
  MapWorkspaceWidget* workspace = mapWorkspaceWidget;
  mapWorkspace = {[workspace] { return workspace->currentMode(); },
                  [workspace](int mode) { workspace->setCurrentMode(mode); }};
}

// Qt deletes the window's children before it drops their connections: what they report while
// they go down must not reach the window, which is no longer whole by then.
void MainWindow::tearDownRightDockArea() {
  for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    disconnect(dock, nullptr, this, nullptr);
  }
  disconnect(navigation, nullptr, this, nullptr);
  // The workspace goes first, while the containers, docks and model it uses still exist; the map
  // model and the containers go with it.
  MapWorkspaceWidget* workspace = std::exchange(mapWorkspaceWidget, nullptr);
  mapWorkspace = {};
  monitorMap = nullptr;
  delete workspace;
  mapModel = nullptr;
  mapMonitor = nullptr;
  mapEditor = nullptr;
}

void MainWindow::connectDocks() {
  for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    connect(dock, &QDockWidget::visibilityChanged, this, [this, dock](bool visible) {
      onRightDockVisibilityChanged(dock, visible);
      scheduleRightDockResize();
    });
    connect(dock, &QDockWidget::topLevelChanged, this, [this] { scheduleRightDockResize(); });
    connect(dock, &QDockWidget::dockLocationChanged, this, [this] { scheduleRightDockResize(); });
  }
  connect(legendDock, &EntityMapLegendDock::signalDockHeightPreferredChanged, this,
          [this] { scheduleRightDockResize(); });

  GuiShortcutRegistry* registry = guiShortcutRegistry();
  sidebarShortcut = new QShortcut(registry->keySequence(GuiShortcutId::SidebarToggle), this);
  sidebarShortcut->setContext(Qt::WindowShortcut);
  sidebarShortcut->setAutoRepeat(false);
  connect(sidebarShortcut, &QShortcut::activated, this, &MainWindow::toggleRightDockArea);
  connect(registry, &GuiShortcutRegistry::shortcutChanged, this, [this, registry](GuiShortcutId id) {
    if (id == GuiShortcutId::SidebarToggle) {
      sidebarShortcut->setKey(registry->keySequence(id));
    }
  });
  // A key being recorded in the settings must never toggle the sidebar.
  connect(registry, &GuiShortcutRegistry::shortcutCaptureActiveChanged, this,
          [this](bool active) { sidebarShortcut->setEnabled(!active); });

  legendDock->hide();
  editorGuideDock->hide();
  scheduleRightDockResize();
}

void MainWindow::connectSelections() {
  connect(hydraulicData, &HydraulicData::signalSelectedTank, this,
          &MainWindow::showEntityInspectorForSelection);
  connect(hydraulicData, &HydraulicData::signalSelectedReservoir, this,
          &MainWindow::showEntityInspectorForSelection);
  connect(hydraulicData, &HydraulicData::signalSelectedJunction, this,
          &MainWindow::showEntityInspectorForSelection);
  connect(hydraulicData, &HydraulicData::signalSelectedPipe, this,
          &MainWindow::showEntityInspectorForSelection);
  connect(hydraulicData, &HydraulicData::signalSelectedPump, this,
          &MainWindow::showEntityInspectorForSelection);
  connect(hydraulicData, &HydraulicData::signalSelectedValve, this,
          &MainWindow::showEntityInspectorForSelection);
  connect(hydraulicData, &HydraulicData::signalSelectedDemandPoint, this,
          &MainWindow::showEntityInspectorForSelection);
}

void MainWindow::connectMapContainers() {
  // A metric of 0 has nothing to explain and never opens the area.
  const auto legendRequest = [this](auto show) {
    return [this, show](auto metric) {
      if (static_cast<int>(metric) != 0) {
        requestLegend();
      }
      (legendDock->*show)(metric);
    };
  };
  connect(mapMonitor, &MapMonitorContainer::signalShowMapLegendLink, this,
          legendRequest(&EntityMapLegendDock::showMapLegendLink));
  connect(mapMonitor, &MapMonitorContainer::signalShowMapLegendNode, this,
          legendRequest(&EntityMapLegendDock::showMapLegendNode));
  connect(mapMonitor, &MapMonitorContainer::signalShowMapLegendHeatmap, this,
          legendRequest(&EntityMapLegendDock::showMapLegendHeatmap));
  connect(legendDock, &EntityMapLegendDock::signalNodePaletteSelected, mapMonitor,
          &MapMonitorContainer::setNodePalette);
  connect(legendDock, &EntityMapLegendDock::signalLinkPaletteSelected, mapMonitor,
          &MapMonitorContainer::setLinkPalette);
  connect(legendDock, &EntityMapLegendDock::signalHeatmapPaletteSelected, mapMonitor,
          &MapMonitorContainer::setHeatmapPalette);
  connect(mapMonitor, &MapMonitorContainer::signalNodePaletteChanged, legendDock,
          &EntityMapLegendDock::setNodePalette);
  connect(mapMonitor, &MapMonitorContainer::signalLinkPaletteChanged, legendDock,
          &EntityMapLegendDock::setLinkPalette);
  connect(mapMonitor, &MapMonitorContainer::signalHeatmapPaletteChanged, legendDock,
          &EntityMapLegendDock::setHeatmapPalette);

  connect(mapEditor, &MapEditorContainer::signalMapEditorGuideVisibilityChanged, this, [this](bool visible) {
    if (visible && rightDockAreaCollapsed) {
      toggleRightDockArea();
    }
    editorGuideDock->setRequestedVisible(visible);
    velto::config::GuiPreferences::update(kGuidePreferenceGroup, {{kGuideVisibleKey, visible}});
  });
  connect(mapEditor, &MapEditorContainer::signalEditNetworkSectionActive, editorGuideDock,
          &MapEditorGuideDock::setEditNetworkSectionActive);
  connect(editorGuideDock, &MapEditorGuideDock::requestedVisibilityChanged, mapEditor,
          &MapEditorContainer::setMapEditorGuideChecked);
  editorGuideDock->setEditNetworkSectionActive(mapEditor->isEditNetworkSectionActive());
  // A guide the user put away stays away after a restart.
  if (!velto::config::GuiPreferences::value(kGuidePreferenceGroup, kGuideVisibleKey).toBool(true)) {
    mapEditor->setMapEditorGuideChecked(false);
  }

  // Both navigation panels rebuild their provider choices whenever the view model's provider is
  // reported, also when only its fallback or the directory changed and the id stayed.
  for (velto::map::MapNavigationWidget* panel :
       {mapEditor->mapNavigationWidget(), mapMonitor->menu()->mapNavigationWidget()}) {
    connect(mapModel, &MapModel::providerChanged, panel, &velto::map::MapNavigationWidget::mapProviderChange);
  }
}

void MainWindow::connectMapWorkspace() {
  connect(mapMonitor, &MapMonitorContainer::signalMapFullscreenRequested, this,
          &MainWindow::setMapFullscreen);
  connect(mapEditor, &MapEditorContainer::signalMapFullscreenRequested, this, &MainWindow::setMapFullscreen);
  connect(navigation, &MainNavigationWidget::currentChanged, this, [this] { onNavigationPageChanged(); });
  connect(mapWorkspaceWidget, &MapWorkspaceWidget::currentModeChanged, this, [this] { onMapModeChanged(); });
}

// The footer follows the monitor's map only; the editor's map does not feed it.
void MainWindow::connectFooter() {
  connect(monitorMap, &MapWidget::signalZoomLevelChanged, footer, &FooterStatusBar::setMapZoom);
  connect(monitorMap, &MapWidget::signalCoordsChangedWgs84, footer, &FooterStatusBar::setMapCoordinatesWGS84);
  connect(monitorMap, &MapWidget::signalCoordsChangedUTM, footer, &FooterStatusBar::setMapCoordinatesUTM);
  connect(monitorMap, &MapWidget::signalCoordsUnavailable, footer, &FooterStatusBar::clearMapCoordinates);
  connect(footer, &FooterStatusBar::zoomEdited, this, [this](double zoom) {
    if (!mapPageShown()) {
      return;
    }
    MapWidget* map = mapWorkspaceWidget->activeMap();
    MapModel* model = mapWorkspaceWidget->activeModel();
    if (map == nullptr || model == nullptr) {
      return;
    }
    if (model->viewMode() == velto::map::MapViewMode::Globe) {
      model->setViewGlobeZoomLevel(zoom, map->size());
    } else {
      model->setView2dContinuousZoom(zoom, map->size());
    }
  });
}

// Fits the monitor's map whether or not the map page is shown: it is fitted for the next time.
void MainWindow::fitMonitorMap() {
  if (monitorMap == nullptr || !hydraulicData->boundingBoxWgs84Valid()) {
    return;
  }
  monitorMap->fitViewToBounds(hydraulicData->boundingBoxWgs84Minimum(),
                              hydraulicData->boundingBoxWgs84Maximum(),
                              hydraulicData->nodeElevationMMinimum(), hydraulicData->nodeElevationMMaximum());
}

// A legend the monitor wants explained is made visible: a collapsed area opens for it, but only
// while the monitor map is what the user looks at.
void MainWindow::requestLegend() {
  if (rightDockAreaCollapsed && mapPageShown() && mapWorkspaceWidget->isDistributionMonitorActive()) {
    toggleRightDockArea();
  }
}

void MainWindow::onNavigationPageChanged() {
  if (mapFullscreen) {
    setMapFullscreen(false);
  }
  putDocksAwayForProjects(navigation->currentWidget() == projectsWidget);
  updateMapEdgePanning();
  updateActiveMapPanels();
}

void MainWindow::onMapModeChanged() {
  if (mapFullscreen) {
    applyMapFullscreenToMode();
  }
  updateActiveMapPanels();
  updateMapEdgePanning();
}

// The Projects page has its own inspector: the docks of the map and the tables would only narrow
// its graph.
void MainWindow::putDocksAwayForProjects(bool projectsShown) {
  if (projectsShown) {
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (dock->isVisible() && !dock->isFloating() && !docksAwayForProjects.contains(dock)) {
        docksAwayForProjects.append(dock);
        hideRightDock(dock);
      }
    }
    return;
  }
  const QList<QDockWidget*> away = std::exchange(docksAwayForProjects, {});
  for (QDockWidget* dock : away) {
    docksHiddenByWindow.remove(dock);
    if (rightDockAreaCollapsed && isRightDock(dock)) {
      rightDockWantedVisibility.insert(dock, true);
    } else {
      dock->setVisible(dock == editorGuideDock ? editorGuideDock->shouldBeVisible() : true);
    }
  }
  scheduleRightDockResize();
}

bool MainWindow::mapPageShown() const {
  return mapWorkspaceWidget != nullptr && navigation != nullptr &&
         navigation->currentWidget() == mapWorkspaceWidget;
}

bool MainWindow::isRightDock(QDockWidget* dock) const {
  return dock != nullptr && dock->parent() == this && !dock->isFloating() &&
         dockWidgetArea(dock) == Qt::RightDockWidgetArea;
}

void MainWindow::toggleRightDockArea() {
  const QList<QDockWidget*> docks = findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (!rightDockAreaCollapsed) {
    rightDockWantedVisibility.clear();
    rightDockAreaCollapsed = true;
    for (QDockWidget* dock : docks) {
      if (isRightDock(dock)) {
        rightDockWantedVisibility.insert(dock, dock->isVisible());
        hideRightDock(dock);
      }
    }
    return;
  }
  rightDockAreaCollapsed = false;
  docksHiddenByWindow.clear();
  for (QDockWidget* dock : docks) {
    const auto wanted = rightDockWantedVisibility.constFind(dock);
    if (wanted == rightDockWantedVisibility.constEnd() || !isRightDock(dock)) {
      continue;
    }
    // The guide returns only if the editor still wants it.
    const bool visible = dock == editorGuideDock && *wanted ? editorGuideDock->shouldBeVisible() : *wanted;
    dock->setVisible(visible);
  }
  rightDockWantedVisibility.clear();
  scheduleRightDockResize();
}

void MainWindow::hideRightDock(QDockWidget* dock) {
  if (dock == nullptr || !dock->isVisible()) {
    return;
  }
  // Recorded first, so that the visibility change the hide causes is known as the window's own.
  docksHiddenByWindow.insert(dock);
  dock->hide();
}

void MainWindow::onRightDockVisibilityChanged(QDockWidget* dock, bool visible) {
  if (!rightDockAreaCollapsed || !isRightDock(dock)) {
    return;
  }
  if (visible) {
    // Shown while collapsed: hidden again now, and back when the area expands.
    rightDockWantedVisibility.insert(dock, true);
    hideRightDock(dock);
  } else if (!docksHiddenByWindow.remove(dock)) {
    // Closed by the user or another part: expanding must not bring it back.
    rightDockWantedVisibility.insert(dock, false);
  }
}

void MainWindow::scheduleRightDockResize() {
  if (rightDockResizePending) {
    return;
  }
  rightDockResizePending = true;
  QTimer::singleShot(0, this, [this] {
    rightDockResizePending = false;
    resizeRightDocks();
  });
}

MainWindow::RightDockHeights MainWindow::shareRightDockHeight(int height, bool inspector, bool legend,
                                                              bool guide, int legendPreferred) {
  RightDockHeights heights;
  if (height <= 0) {
    return heights;
  }
  int rest = height;
  if (legend) {
    const int others = int(inspector) + int(guide);
    heights.legend = std::max(1, std::min(legendPreferred, std::max(1, height - others)));
    rest = std::max(0, height - heights.legend);
  }
  if (guide && inspector) {
    heights.guide = rest >= 8 ? rest / 4 : 1;
    heights.inspector = rest >= 8 ? rest - rest / 4 : std::max(0, rest - 1);
  } else if (guide) {
    heights.guide = std::max(rest, 1);
  } else if (inspector) {
    heights.inspector = rest;
  }
  if (inspector) {
    heights.inspector = std::max(1, heights.inspector);
  }
  return heights;
}

void MainWindow::resizeRightDocks() {
  if (rightDockAreaCollapsed) {
    return;
  }
  const int height = centralWidget() != nullptr ? centralWidget()->height() : this->height();
  const auto takesPart = [this](QDockWidget* dock) { return isRightDock(dock) && dock->isVisible(); };
  const RightDockHeights heights =
      shareRightDockHeight(height, takesPart(inspectorDock), takesPart(legendDock),
                           takesPart(editorGuideDock), legendDock->dockHeightPreferred());
  if (heights.empty()) {
    return;
  }
  QList<QDockWidget*> docks;
  QList<int> sizes;
  const auto add = [&](QDockWidget* dock, int size) {
    if (size >= 0) {
      docks.append(dock);
      sizes.append(size);
    }
  };
  add(inspectorDock, heights.inspector);
  add(legendDock, heights.legend);
  add(editorGuideDock, heights.guide);
  resizeDocks(docks, sizes, Qt::Vertical);
}

void MainWindow::showEntityInspectorForSelection() {
  if (rightDockAreaCollapsed) {
    toggleRightDockArea();
  }
  rightDockAreaCollapsed = false;
  inspectorDock->setVisible(true);
  inspectorDock->raise();
  scheduleRightDockResize();
  raise();
  activateWindow();
}

void MainWindow::updateActiveMapPanels() {
  const bool shown = mapPageShown();
  legendDock->setMapMonitorActive(shown && mapWorkspaceWidget->isDistributionMonitorActive());
  editorGuideDock->setMapEditorActive(shown && mapWorkspaceWidget->isDistributionEditorActive());
}

void MainWindow::updateMapEdgePanning() {
  if (monitorMap == nullptr || navigation == nullptr) {
    return;
  }
  // The editor borrows the monitor's map widget, so the active map alone cannot tell the modes
  // apart: the monitor's map is active only while the monitor mode is current.
  const bool monitorMapActive = mapPageShown() && mapWorkspaceWidget->activeMap() == monitorMap &&
                                mapWorkspaceWidget->isDistributionMonitorActive();
  const bool on = (isFullScreen() || mapFullscreen) && monitorMapActive;
  monitorMap->setEdgePanningEnabled(on);
}

void MainWindow::enterWindowFullScreen() {
  savedWindowState = windowState();
  savedGeometry = geometry();
  showFullScreen();
}

void MainWindow::leaveWindowFullScreen() {
  showNormal();
  // A window put into full screen by the window system has no geometry of ours to go back to.
  if (savedGeometry.isValid()) {
    setGeometry(savedGeometry);
  }
  setWindowState(savedWindowState);
}

void MainWindow::fullScreenToggle() {
  const bool entering = !isFullScreen();
  if (entering) {
    enterWindowFullScreen();
  } else {
    leaveWindowFullScreen();
  }
  topControlBar->setFullScreenState(entering);
  updateMapEdgePanning();
}

void MainWindow::setMapFullscreen(bool enable) {
  if (enable == mapFullscreen) {
    return;
  }
  mapFullscreen = enable;
  if (enable) {
    toolBarVisibleBeforeMap = topControlBar->isVisible();
    statusBarVisibleBeforeMap = footer->statusBar->isVisible();
    topControlBar->hide();
    footer->statusBar->hide();
    navigation->setNavigationBarVisible(false);
    historyDockHiddenByMap = historyDock->isVisible();
    historyDock->hide();
    rightAreaCollapsedByMap = !rightDockAreaCollapsed;
    if (rightAreaCollapsedByMap) {
      toggleRightDockArea();
    }
    windowFullScreenByMap = !isFullScreen();
    if (windowFullScreenByMap) {
      enterWindowFullScreen();
    }
  } else {
    topControlBar->setVisible(toolBarVisibleBeforeMap);
    footer->statusBar->setVisible(statusBarVisibleBeforeMap);
    navigation->setNavigationBarVisible(true);
    if (historyDockHiddenByMap) {
      historyDock->show();
    }
    historyDockHiddenByMap = false;
    if (rightAreaCollapsedByMap && rightDockAreaCollapsed) {
      toggleRightDockArea();
    }
    rightAreaCollapsedByMap = false;
    if (windowFullScreenByMap && isFullScreen()) {
      leaveWindowFullScreen();
    }
    windowFullScreenByMap = false;
  }
  applyMapFullscreenToMode();
  topControlBar->setFullScreenState(isFullScreen());
  updateMapEdgePanning();
}

void MainWindow::applyMapFullscreenToMode() {
  if (mapWorkspaceWidget == nullptr) {
    return;
  }
  if (mapWorkspaceWidget->isDistributionEditorActive() ||
      mapWorkspaceWidget->currentMode() == MapWorkspaceWidget::MapManagement) {
    mapMonitor->applyMapFullscreen(false);
    mapEditor->applyMapFullscreen(mapFullscreen);
  } else if (mapFullscreen) {
    mapEditor->applyMapFullscreen(false);
    mapMonitor->applyMapFullscreen(true);
  } else {
    mapMonitor->applyMapFullscreen(false);
    mapEditor->applyMapFullscreen(false);
  }
  mapWorkspaceWidget->setMapFullscreen(mapFullscreen);
}

void MainWindow::followWindowState() {
  topControlBar->setFullScreenState(isFullScreen());
  // The user left full screen another way: the map-only mode ends with it.
  if (mapFullscreen && !isFullScreen()) {
    setMapFullscreen(false);
  }
  updateMapEdgePanning();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  scheduleRightDockResize();
}

}  // namespace velto::app
