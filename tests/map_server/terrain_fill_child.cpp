// Fills normalized tiles of dataset "dem-a" at zoom 10, columns 0..15 of row 3, into the cache
// folder named on the command line, over and over (removing each tile before it fills it again),
// until it is killed: a process whose fills are cut at random moments. It says "filling" once the
// store is up.

#include <velto/map_server/terrain_data.h>

#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

class KillTestProvider final : public velto::map_server::TerrainProvider {
public:
  QString providerId() const override { return QStringLiteral("kill-test"); }
  QList<velto::map_server::TerrainDatasetInfo> datasets() const override { return {}; }
  bool supportsDataset(const QString& dataset) const override { return dataset == QLatin1String("dem-a"); }
  bool supportsAddress(const QString&, const velto::map_server::TerrainTileAddress&) const override {
    return true;
  }
  velto::map_server::TerrainProviderTileResult fetchTile(const QString& dataset,
                                                         const velto::map_server::TerrainTileAddress& address,
                                                         const QString&, bool) override {
    velto::map_server::TerrainTile tile;
    tile.address = address;
    tile.dataset = dataset;
    tile.nominalResolutionM = 30.0;
    tile.verticalDatum = velto::map_server::TerrainVerticalDatum::Egm2008;
    tile.elevations.resize(velto::map_server::kTerrainTileSampleCount);
    for (int i = 0; i < velto::map_server::kTerrainTileSampleCount; ++i) {
      // Heights of each tile its own, and all of them ones the earth has.
      tile.elevations[i] = float(address.x * 100 + i % 100);
    }
    QThread::usleep(300);  // a fill takes a moment, so kills land inside it too
    return {velto::map_server::TerrainProviderFetchStatus::Ready,
            tile,
            velto::map_server::TerrainDataOrigin::Remote,
            {}};
  }
  velto::map_server::TerrainProviderGridResult fetchAnalysisGrid(
      const velto::map_server::TerrainAnalysisGridRequest&, const QString&, bool) override {
    return {};
  }
  std::pair<std::int32_t, std::int32_t> upstreamActivity() const override { return {0, 0}; }
  void cancelUpstreamDownloads() override {}
  velto::map_server::TerrainSourceDeletionResult deleteSourceData(
      const QString&, const velto::map_server::TerrainGeographicBox&, const QString&) override {
    return {};
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace velto::map_server;
  if (argc != 2) {
    std::fprintf(stderr, "usage: terrain_fill_child CACHE-FOLDER\n");
    return 2;
  }
  TerrainData::Config config;
  config.copernicusSourceUrl =
      QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
  config.cacheDirectory = QString::fromLocal8Bit(argv[1]);
  std::vector<std::unique_ptr<TerrainProvider>> providers;
  providers.push_back(std::make_unique<KillTestProvider>());
  TerrainData store(config, std::move(providers), TerrainData::Durations{});
  QString error;
  if (!store.initialize(&error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  std::printf("filling\n");
  std::fflush(stdout);
  for (;;) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      const TerrainTileAddress address{10, x, 3};
      QFile::remove(store.normalizedTilePath(QStringLiteral("dem-a"), address));
      const TerrainTileLookupResult result = store.terrainTile(QStringLiteral("dem-a"), address, true);
      if (result.status != TerrainTileLookupStatus::Ready) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message));
        return 1;
      }
    }
  }
}
