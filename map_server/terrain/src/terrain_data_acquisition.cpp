/*
 * Decides whether a terrain tile, a point elevation or an analysis grid needs the network, and
 * gathers its sources when it does. The query methods answer from the coverage, the stored tiles
 * and the providers' local sources without starting a download; the acquire methods make their own
 * checks, so they can be called without asking first. A tile goes to the cascade upstreams first
 * and then to a provider, a point is turned into one tile, and a grid goes straight to a provider.
 * The order of providers_ decides which provider is used.
 */
#include <velto/map_server/terrain_data.h>

#include <QFileInfo>

#include <cmath>

namespace velto::map_server {

namespace {

// The bounds are inclusive, so the poles and both sides of the antimeridian pass; NaN and infinity
// fail.
bool terrainAcquisitionCoordinateValid(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90.0 && latitude <= 90.0 &&
         longitude >= -180.0 && longitude <= 180.0;
}

}  // namespace

bool TerrainData::anyProviderHasLocalSources(const QString& dataset,
                                             const TerrainTileAddress& address) const {
  for (const auto& provider : providers_) {
    if (provider->supportsDataset(dataset) && provider->supportsAddress(dataset, address) &&
        provider->tileSourcesAvailableLocally(dataset, address, paths_.providerCacheDirectory)) {
      return true;
    }
  }
  return false;
}

// Returns a pointer that providers_ still owns, or nullptr when no provider takes both the dataset
// and the address. With two matches the earlier one in providers_ wins.
TerrainProvider* TerrainData::firstProviderServing(const QString& dataset,
                                                   const TerrainTileAddress& address) const {
  for (const auto& provider : providers_) {
    if (provider->supportsDataset(dataset) && provider->supportsAddress(dataset, address)) {
      return provider.get();
    }
  }
  return nullptr;
}

TerrainProviderTileResult TerrainData::acquireTileSources(const QString& dataset,
                                                          const TerrainTileAddress& address,
                                                          const TerrainCancelFlag& cancel,
                                                          const QByteArray& trace) const {
  // One copy of the settings serves the whole call, so the upstream list and the direct fetch
  // permission belong together even if setCascadeConfig runs meanwhile.
  const MapCascadeConfig cascade = cascadeConfig();
  const TerrainProviderTileResult ready;
  if (!initialized_ || !config_.remoteFetchEnabled || !coveragePermitsTile(address)) {
    return ready;
  }
  if (!isValidTerrainDatasetId(dataset) || !isValidTerrainTileAddress(address)) {
    return {TerrainProviderFetchStatus::UnsupportedAddress, std::nullopt, TerrainDataOrigin::Unknown, {}};
  }
  // A stored tile counts only if it reads back as Ready; a missing or corrupt one goes on to the
  // fetch below, unless a provider has the sources on disk.
  if (readNormalizedTile(dataset, address).status == TerrainTileLookupStatus::Ready ||
      anyProviderHasLocalSources(dataset, address)) {
    return ready;
  }
  if (!cascade.upstreams.isEmpty()) {
    bool upstreamBusy = false;
    const TerrainProviderTileResult fetched =
        fetchNormalizedFromUpstreams(dataset, address, cancel, trace, &upstreamBusy);
    // A provider gets its turn after the upstreams only if direct fetch is allowed and no upstream
    // was busy. A NetworkError with allowDirectFetch true falls through to the provider, but the
    // same error with upstreamBusy set is returned as it is.
    if (fetched.status == TerrainProviderFetchStatus::Ready ||
        fetched.status == TerrainProviderFetchStatus::Cancelled || !cascade.allowDirectFetch ||
        upstreamBusy) {
      return fetched;
    }
  }
  if (TerrainProvider* provider = firstProviderServing(dataset, address)) {
    return provider->acquireTileSources(dataset, address, paths_.providerCacheDirectory,
                                        cascade.allowDirectFetch, cancel);
  }
  return ready;
}

bool TerrainData::tileNeedsRemoteAcquisition(const QString& dataset,
                                             const TerrainTileAddress& address) const {
  if (!isRemoteFetchEnabled()) {
    return false;
  }
  // With no upstreams a file at the tile's place is what a fill would give, corrupt or not; with
  // upstreams a corrupt one is fetched again.
  if (isValidTerrainDatasetId(dataset) && isValidTerrainTileAddress(address)) {
    // What the coverage refuses is never downloaded, so it cannot need the network.
    if (!coveragePermitsTile(address)) {
      return false;
    }
    if (QFileInfo::exists(normalizedTilePath(dataset, address)) &&
        (cascadeConfig().upstreams.isEmpty() ||
         readNormalizedTile(dataset, address).status == TerrainTileLookupStatus::Ready)) {
      return false;
    }
  }
  return !anyProviderHasLocalSources(dataset, address);
}

bool TerrainData::elevationNeedsRemoteAcquisition(const QString& dataset, double latitude,
                                                  double longitude) const {
  if (!isRemoteFetchEnabled()) {
    return false;
  }
  if (!terrainAcquisitionCoordinateValid(latitude, longitude)) {
    return true;
  }
  // Walks from the finest zoom to the coarsest and lets the first served tile decide. If the
  // providers serve zooms 0 to 12, z runs from 30 down to 12 and stops there.
  // acquireElevationSources searches the same way; the two must stay alike, or the question and
  // the download would concern different tiles.
  for (int z = 30; z >= 0; --z) {
    const std::optional<TerrainGridPosition> position = terrainGridPosition(latitude, longitude, z);
    if (position && firstProviderServing(dataset, position->address) != nullptr) {
      return tileNeedsRemoteAcquisition(dataset, position->address);
    }
  }
  return true;
}

TerrainProviderTileResult TerrainData::acquireElevationSources(const QString& dataset, double latitude,
                                                               double longitude,
                                                               const TerrainCancelFlag& cancel) const {
  if (!initialized_ || !config_.remoteFetchEnabled ||
      !terrainAcquisitionCoordinateValid(latitude, longitude)) {
    return {};
  }
  for (int z = 30; z >= 0; --z) {
    const std::optional<TerrainGridPosition> position = terrainGridPosition(latitude, longitude, z);
    if (position && firstProviderServing(dataset, position->address) != nullptr) {
      return acquireTileSources(dataset, position->address, cancel, {});
    }
  }
  return {};
}

bool TerrainData::permitsGridAcquisition(const TerrainAnalysisGridRequest& request) const {
  if (config_.coverageProfile.isEmpty()) {
    return true;
  }
  // The grid is checked at the finest zoom its dataset is listed with, where its sources lie.
  int zoom = 30;
  // The first provider supporting the dataset settles the zoom: with a listed maximumZoom of 12
  // the area is tested at 12. If no provider supports it, or the provider does not list it, zoom
  // stays 30.
  for (const auto& provider : providers_) {
    if (provider->supportsDataset(request.dataset)) {
      for (const TerrainDatasetInfo& info : provider->datasets()) {
        if (info.dataset == request.dataset) {
          zoom = info.maximumZoom;
        }
      }
      break;
    }
  }
  return config_.coverage.permitsArea(config_.coverageProfile, zoom,
                                      {request.west, request.south, request.east, request.north});
}

bool TerrainData::gridNeedsRemoteAcquisition(const TerrainAnalysisGridRequest& request) const {
  if (!isRemoteFetchEnabled()) {
    return false;
  }
  if (isValidTerrainDatasetId(request.dataset) && !permitsGridAcquisition(request)) {
    return false;
  }
  // One provider with the whole grid on disk is enough, whatever its place in providers_.
  for (const auto& provider : providers_) {
    if (provider->supportsDataset(request.dataset) &&
        provider->gridSourcesAvailableLocally(request, paths_.providerCacheDirectory)) {
      return false;
    }
  }
  return true;
}

TerrainProviderTileResult TerrainData::acquireGridSources(const TerrainAnalysisGridRequest& request,
                                                          const TerrainCancelFlag& cancel) const {
  const MapCascadeConfig cascade = cascadeConfig();
  if (!initialized_ || !config_.remoteFetchEnabled || !permitsGridAcquisition(request)) {
    return {};
  }
  for (const auto& provider : providers_) {
    if (provider->supportsDataset(request.dataset)) {
      // The upstreams are not asked for grids; the cascade settings only supply the direct fetch
      // permission.
      return provider->acquireGridSources(request, paths_.providerCacheDirectory, cascade.allowDirectFetch,
                                          cancel);
    }
  }
  return {};
}

}  // namespace velto::map_server
