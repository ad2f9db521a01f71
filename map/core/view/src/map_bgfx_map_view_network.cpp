// The map view's network, style, imagery and picking operations.

#include <velto/map/map_bgfx_2d_picking.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_icon_atlas.h>
#include <velto/map/map_render_diagnostics.h>
#include <velto/map/map_tile_repository.h>

#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace velto::map {
// Network snapshot.

void MapBgfxMapView::setNetworkSnapshot(const app::NetworkRenderSnapshot& snapshot) {
  requestRedraw();
  const MapRetainedNetworkScene::Change change = retained_.assignSnapshot(snapshot);
  if (!change.geometry && !change.names) {
    return;
  }
  globeNetwork_->intake().setNetworkSnapshot(snapshot);
  labelsDirty_ = true;
  // A rename alone changes no geometry, but the labels read their text ids from here.
  snapshot_ = snapshot;
  hasSnapshot_ = true;
  if (!change.geometry) {
    return;
  }
  keyToUuid_.clear();
  uuidToKey_.clear();
  keyToUuid_.reserve(retained_.nodes.size() + retained_.links.size());
  uuidToKey_.reserve(retained_.nodes.size() + retained_.links.size());
  for (const app::NetworkRenderNode& node : retained_.nodes) {
    const quint64 key = mapRenderKey(node.kind, node.renderId);
    keyToUuid_.insert(key, node.uuid);
    uuidToKey_.insert(node.uuid, key);
  }
  for (const app::NetworkRenderLink& link : retained_.links) {
    const quint64 key = mapRenderKey(link.kind, link.renderId);
    keyToUuid_.insert(key, link.uuid);
    uuidToKey_.insert(link.uuid, key);
  }
  entitiesDirty_ = true;
  styleStateDirty_ = true;
  highlightsDirty_ = true;
  noteGlobeNetworkChanged();
  syncGlobeHeatmap();

  const bool prepared = scenes_[activeScene_].prepare(mapBgfx2dNetworkInput(retained_));
  if (!prepared) {
    return;
  }
  scenes_[1 - activeScene_].reset(1 - activeScene_ == 1);
  if (MapRenderDiagnostics::enabled()) {
    MapRenderDiagnostics::count(MapRenderDiagnostics::Bgfx2dScenePrepared);
    const MapBgfx2dScene& scene = activeScene();
    qint64 segments = 0;
    for (const MapBgfx2dPolyline& link : scene.links) {
      segments += link.points.size() - 1;
    }
    qInfo() << "bgfx retained geometry prepared" << retained_.geometryRevision << "links"
            << scene.links.size() << "link segments" << segments << "nodes incl. demand points"
            << scene.nodes.size() << "attachments" << scene.attachments.size();
  }
}

// Styles, selection and highlights.

void MapBgfxMapView::setSymbology(const app::MapNetworkRenderSymbology& symbology) {
  requestRedraw();
  symbology_ = symbology;
  entityStyle_.setSymbology(symbology_);
  globeNetwork_->intake().setSymbology(globeSymbology());
  labelsDirty_ = true;
  syncGlobeHeatmap();
}

void MapBgfxMapView::setVisualControlSettings(const app::NetworkSymbologySettings& settings) {
  requestRedraw();
  app::applyNetworkSymbologyDisplaySettings(symbology_, settings);
  entityStyle_.setSymbology(symbology_);
  globeNetwork_->intake().setSymbology(globeSymbology());
  labelsDirty_ = true;
  syncGlobeHeatmap();
}

void MapBgfxMapView::setSelectedEntity(InfrastructureEntity kind, const QUuid& uuid) {
  requestRedraw();
  if (kind == selectedKind_ && uuid == selectedUuid_) {
    return;
  }
  selectedKind_ = kind;
  selectedUuid_ = uuid;
  globeNetwork_->intake().setSelectedEntity(kind, uuid);
  highlightsDirty_ = true;
  styleStateDirty_ = true;
}

void MapBgfxMapView::setSimulationErrorEntities(const QHash<QUuid, InfrastructureEntity>& errors,
                                                const QSet<QUuid>& stale) {
  requestRedraw();
  if (errors == simulationErrorEntities_ && stale == staleDiagnosticUuids_) {
    return;
  }
  simulationErrorEntities_ = errors;
  staleDiagnosticUuids_ = stale;
  globeNetwork_->intake().setSimulationErrorEntities(errors, stale);
  highlightsDirty_ = true;
  styleStateDirty_ = true;
}

void MapBgfxMapView::setHiddenEntityUuids(const QSet<QUuid>& uuids) {
  requestRedraw();
  if (uuids == hiddenEntityUuids_) {
    return;
  }
  hiddenEntityUuids_ = uuids;
  globeNetwork_->intake().setHiddenEntityUuids(uuids);
  styleStateDirty_ = true;
  labelsDirty_ = true;
  syncGlobeHeatmap();
}

void MapBgfxMapView::setDistributionNetworkVisible(bool visible) {
  if (visible == distributionNetworkVisible_) {
    return;
  }
  distributionNetworkVisible_ = visible;
  requestRedraw();
}

quint64 MapBgfxMapView::keyOf(const QUuid& uuid) const {
  return uuidToKey_.value(uuid, 0);
}

void MapBgfxMapView::synchronizeEntityStyle() {
  if (entitiesDirty_ && hasSnapshot_) {
    entityStyle_.setEntities(snapshot_);
    entitiesDirty_ = false;
  }
  if (styleStateDirty_) {
    QSet<quint64> hidden;
    hidden.reserve(hiddenEntityUuids_.size());
    for (const QUuid& uuid : hiddenEntityUuids_) {
      if (const quint64 key = keyOf(uuid); key != 0) {
        hidden.insert(key);
      }
    }
    quint64 selected = 0;
    if (!selectedUuid_.isNull()) {
      const quint64 key = keyOf(selectedUuid_);
      selected = key != 0 && mapRenderKeyKind(key) == selectedKind_ ? key : 0;
    }
    QHash<quint64, bool> diagnostics;
    for (auto it = simulationErrorEntities_.cbegin(); it != simulationErrorEntities_.cend(); ++it) {
      const quint64 key = keyOf(it.key());
      if (key != 0 && mapRenderKeyKind(key) == it.value()) {
        diagnostics.insert(key, staleDiagnosticUuids_.contains(it.key()));
      }
    }
    entityStyle_.setHiddenEntities(hidden);
    entityStyle_.setSelectedEntity(selected);
    entityStyle_.setDiagnosticEntities(diagnostics);
    styleStateDirty_ = false;
  }
  entityStyle_.synchronize();
}

void MapBgfxMapView::synchronizeHighlights() {
  const MapBgfx2dScene& scene = activeScene();
  if (!scene.prepared) {
    return;
  }
  if (!highlightsDirty_ && highlightRevision_ == scene.sourceRevision &&
      highlightJunctionsShown_ == symbology_.nodesVisible) {
    return;
  }
  QSet<quint64> selected;
  bool selectedIsError = false;
  if (!selectedUuid_.isNull() && selectedKind_ != InfrastructureEntity::None) {
    const quint64 key = keyOf(selectedUuid_);
    if (key != 0 && mapRenderKeyKind(key) == selectedKind_) {
      selected.insert(key);
    }
    const auto error = simulationErrorEntities_.constFind(selectedUuid_);
    selectedIsError = error != simulationErrorEntities_.cend() && *error == selectedKind_;
  }
  QSet<quint64> errors;
  for (auto it = simulationErrorEntities_.cbegin(); it != simulationErrorEntities_.cend(); ++it) {
    if (it.key().isNull() || it.value() == InfrastructureEntity::None) {
      continue;
    }
    const quint64 key = keyOf(it.key());
    if (key != 0 && mapRenderKeyKind(key) == it.value()) {
      errors.insert(key);
    }
  }
  if (!networkGpu_.setHighlights(scene.filtered(selected), selectedIsError, scene.filtered(errors))) {
    qWarning() << "bgfx selection/error highlight upload failed";
  }
  highlightsDirty_ = false;
  highlightRevision_ = scene.sourceRevision;
  highlightJunctionsShown_ = symbology_.nodesVisible;
}

void MapBgfxMapView::renderNetwork(const MapCameraViewState& camera, const QSizeF& logical) {
  const bgfx::ViewId mainView = viewRange_.first;
  {
    const MapRenderDiagnostics::Scope scope(MapRenderDiagnostics::Bgfx2dMeshSync);
    if (!networkGpu_.synchronize(activeScene(), mapIconAtlasSprite)) {
      fail(QStringLiteral("bgfx network vertex-buffer upload failed"));
      return;
    }
  }
  const MapBgfx2d::Camera camera2d = MapBgfx2d::cameraFor(
      camera.centerLon, camera.centerLat, camera.view2dContinuousZoom, logical.width(), logical.height());
  {
    const MapRenderDiagnostics::Scope scope(MapRenderDiagnostics::Bgfx2dStyleSync);
    entityStyle_.setIconDefaultFill(symbology_.baseColor);
    synchronizeEntityStyle();
    synchronizeHighlights();
  }
  MapBgfx2dGpu::Style style =
      MapBgfx2dSymbology::sizes(symbology_, camera.centerLat, camera.view2dContinuousZoom);
  if (!symbology_.flowArrowsVisible) {
    style.chevronSize = 0.0;
  }
  const MapRenderDiagnostics::Scope scope(MapRenderDiagnostics::Bgfx2dNetworkDraw);
  networkStats_ = networkGpu_.draw(mainView, networkCamera(camera2d), style, entityStyle_);
}

void MapBgfxMapView::setNetworkScreenTranslation(const QPointF& translation) {
  requestRedraw();
  // The labels move with the camera they are drawn under, so they need no new build.
  networkTranslation_ = translation;
}

MapBgfx2d::Camera MapBgfxMapView::networkCamera(const MapBgfx2d::Camera& camera) const {
  MapBgfx2d::Camera moved = camera;
  if (!networkTranslation_.isNull() && camera.worldSize > 0.0) {
    moved.centerX -= networkTranslation_.x() / camera.worldSize;
    moved.centerY -= networkTranslation_.y() / camera.worldSize;
  }
  return moved;
}

// Imagery.

void MapBgfxMapView::setTileRepository(MapTileRepository* repository) {
  requestRedraw();
  if (repository == tileRepository_) {
    return;
  }
  for (const QMetaObject::Connection& connection : tileConnections_) {
    QObject::disconnect(connection);
  }
  tileConnections_.clear();
  tileRepository_ = repository;
  imagerySignature_ = 0;
  imageryRequestsPending_ = true;
  // The globe drapes the same imagery over its terrain.
  globeSurface_->setTileRepository(repository);
  if (repository == nullptr) {
    return;
  }
  // The globe asks again too: it requests a window's imagery once, until told otherwise.
  tileConnections_.append(connect(repository, &MapTileRepository::signalTileRetryReady, this, [this] {
    imageryRequestsPending_ = true;
    globeSurface_->requestAgain();
    requestRedraw();
  }));
  tileConnections_.append(
      connect(repository, &MapTileRepository::signalTileAvailable, this, [this] { requestRedraw(); }));
  tileConnections_.append(connect(repository, &MapTileRepository::signalTilesDeleted, this, [this] {
    if (backendReady_) {
      imageryGpu_.clearTextures();
    }
    imageryRequestsPending_ = true;
    globeSurface_->requestAgain();
    requestRedraw();
  }));
}

void MapBgfxMapView::setBackgroundOpacity(int percent) {
  requestRedraw();
  backgroundOpacity_ = std::clamp(percent, 0, 100);
}

void MapBgfxMapView::renderImagery(const QSizeF& viewportSize, bool reducedBudget) {
  const MapRenderDiagnostics::Scope scope(MapRenderDiagnostics::Bgfx2dImagery);
  imageryQuadCount_ = 0;
  imageryUploadsPending_ = false;
  const MapCameraViewState view = model_ != nullptr ? model_->cameraViewState() : MapCameraViewState{};
  const MapBgfx2dImagery::Camera camera = MapBgfx2dImagery::cameraFor(
      view.centerLon, view.centerLat, view.view2dContinuousZoom, viewportSize.width(), viewportSize.height());
  const int maxZoom = model_ != nullptr ? model_->imageryMaximumZoom() : 0;
  const auto hasTexture = [this](const MapBgfx2dImagery::TileId& tile) {
    return imageryGpu_.hasTexture(tile);
  };
  MapBgfx2dImagery::Layout layout = MapBgfx2dImagery::buildLayout(camera, 1, maxZoom, hasTexture);
  imageryZoom_ = layout.zoom;
  if (tileRepository_ != nullptr && model_ != nullptr && !model_->tileSourcePath(layout.zoom).isEmpty() &&
      !layout.requests.isEmpty()) {
    if (layout.signature != imagerySignature_) {
      imagerySignature_ = layout.signature;
      const QString batchKey =
          QStringLiteral("bgfx|%1|%2").arg(model_->tileCachePrefix(layout.zoom)).arg(layout.signature);
      imageryRequestBatch_ = tileRepository_->beginTileRequestBatch(this, batchKey);
      imageryRequestsPending_ = true;
    }
    imageryGpu_.markUsed(layout);
    const int budget = imageryUploadBudget(false, reducedBudget);
    int uploaded = 0;
    for (const MapBgfx2dImagery::Request& request : layout.requests) {
      const MapBgfx2dImagery::TileId& tile = request.tile;
      const QString key = model_->tileCacheKey(tile.x, tile.y, tile.z);
      if (const QImage* image = tileRepository_->tile(key)) {
        if (uploaded < budget) {
          if (imageryGpu_.uploadTexture(tile, *image)) {
            ++uploaded;
            MapRenderDiagnostics::count(MapRenderDiagnostics::Tile2dUpload);
          }
        } else {
          imageryUploadsPending_ = true;
        }
      } else if (imageryRequestsPending_) {
        tileRepository_->requestTile(model_->tileEndpoint(tile.x, tile.y, tile.z), key, tile.x, tile.y,
                                     request.priority, imageryRequestBatch_, true);
      }
    }
    imageryRequestsPending_ = false;
    if (uploaded > 0) {
      layout = MapBgfx2dImagery::buildLayout(camera, 1, maxZoom, hasTexture);
    }
  }
  imageryQuadCount_ = static_cast<int>(layout.draws.size());
  const QColor background =
      host_ != nullptr ? host_->mapViewPalette().brush(QPalette::Window).color() : QColor(Qt::white);
  imageryGpu_.draw(viewRange_.first, layout, viewportSize.width(), viewportSize.height(), background,
                   backgroundOpacity_ / 100.0);
  imageryGpu_.endFrame();
}

// Picking.

MapBgfxEntityHit MapBgfxMapView::hitTest(const QPointF& point) const {
  const MapBgfx2dScene& scene = activeScene();
  if (!distributionNetworkVisible_ || model_ == nullptr || !scene.prepared) {
    return {};
  }
  const QSize logical = viewLogicalPixels();
  if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || point.x() < 0.0 || point.y() < 0.0 ||
      point.x() > std::max(1, logical.width()) || point.y() > std::max(1, logical.height())) {
    return {};
  }
  const MapCameraViewState view = model_->cameraViewState();
  if (view.viewMode != MapViewMode::View2d) {
    return globeNetworkHitTest(point);
  }
  const double width = logical.width() < 2 ? 1.0 : logical.width();
  const double height = logical.height() < 2 ? 1.0 : logical.height();
  const MapBgfx2d::Camera camera =
      MapBgfx2d::cameraFor(view.centerLon, view.centerLat, view.view2dContinuousZoom, width, height);
  const MapBgfx2dSymbology::Sizes sizes =
      MapBgfx2dSymbology::sizes(symbology_, view.centerLat, view.view2dContinuousZoom);
  MapBgfx2dPicking::Options options;
  options.iconSize = sizes.iconSize;
  options.nodeRadius = sizes.nodeRadius;
  options.linkWidth = sizes.linkWidth;
  options.iconsShown = symbology_.iconsVisible;
  options.junctionsPickable = symbology_.nodesVisible;
  options.hasIcon = &mapHasIcon;
  const quint64 hit = MapBgfx2dPicking::pick(scene, camera, {point.x(), point.y()}, options);
  if (mapRenderKeyId(hit) == 0 || mapRenderKeyKind(hit) == InfrastructureEntity::None) {
    return {};
  }
  return {mapRenderKeyId(hit), mapRenderKeyKind(hit), keyToUuid_.value(hit)};
}

void MapBgfxMapView::setNodeDeclutteringEnabled(bool enabled) {
  globeNetwork_->intake().setNodeDeclutteringEnabled(enabled);
  if (scenes_[activeScene_].declutter == enabled) {
    return;
  }
  requestRedraw();
  const int index = enabled ? 1 : 0;
  if (activeScene_ != index) {
    activeScene_ = index;
    // The other scene is kept so that a switch back costs nothing: build the input only when that
    // scene is behind the network.
    const MapBgfx2dScene& scene = scenes_[index];
    if (scene.prepared && retained_.valid && scene.sourceRevision == retained_.geometryRevision) {
      return;
    }
    if (scenes_[index].prepare(mapBgfx2dNetworkInput(retained_)) && MapRenderDiagnostics::enabled()) {
      MapRenderDiagnostics::count(MapRenderDiagnostics::Bgfx2dScenePrepared);
    }
  }
}

}  // namespace velto::map
