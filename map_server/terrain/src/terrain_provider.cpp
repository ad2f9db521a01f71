/*
 * Gives each fetch outcome its text id and holds the base class's own answers for terrain sources.
 * The base versions ignore their arguments: the acquire calls return a value-initialised result
 * and the availability calls report that nothing is held locally.
 */
#include <velto/map_server/terrain_provider.h>

namespace velto::map_server {

QString terrainProviderFetchStatusId(TerrainProviderFetchStatus status) {
  switch (status) {
    case TerrainProviderFetchStatus::Ready:
      return QStringLiteral("ready");
    case TerrainProviderFetchStatus::UnsupportedDataset:
      return QStringLiteral("unsupported-dataset");
    case TerrainProviderFetchStatus::UnsupportedAddress:
      return QStringLiteral("unsupported-address");
    case TerrainProviderFetchStatus::NetworkError:
      return QStringLiteral("network-error");
    case TerrainProviderFetchStatus::SourceReadError:
      return QStringLiteral("source-read-error");
    case TerrainProviderFetchStatus::ConversionError:
      return QStringLiteral("conversion-error");
    case TerrainProviderFetchStatus::Cancelled:
      return QStringLiteral("cancelled");
    // A status without a case above also gets this text, and because of the default label
    // compilers do not flag a newly added enumerator that was forgotten here.
    default:
      return QStringLiteral("source-unavailable");
  }
}

TerrainProvider::~TerrainProvider() = default;

TerrainProviderTileResult TerrainProvider::acquireTileSources(const QString&, const TerrainTileAddress&,
                                                              const QString&, bool,
                                                              const TerrainCancelFlag&) {
  // The outcome is whatever the defaults of TerrainProviderTileResult say, so changing those
  // defaults changes this answer and the grid one below.
  return {};
}

TerrainProviderTileResult TerrainProvider::acquireGridSources(const TerrainAnalysisGridRequest&,
                                                              const QString&, bool,
                                                              const TerrainCancelFlag&) {
  return {};
}

bool TerrainProvider::tileSourcesAvailableLocally(const QString&, const TerrainTileAddress&,
                                                  const QString&) const {
  // False for every dataset and address, without consulting any storage.
  return false;
}

bool TerrainProvider::gridSourcesAvailableLocally(const TerrainAnalysisGridRequest&, const QString&) const {
  return false;
}

}  // namespace velto::map_server
