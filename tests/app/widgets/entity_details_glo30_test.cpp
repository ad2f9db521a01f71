// The inspector's terrain elevation lookup through the in-process map server down to a GLO-30 cell
// served by a loopback source: the map server's settings record points the provider's source at
// it, as a user's would point at the public store.

#include <velto/app/widgets/entity_details_junction.h>
#include <velto/app/widgets/gui_map_server_transport.h>
#include <velto/map_server/interface_server_map_standalone.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>

#include "copernicus_source_server.h"
#include "copernicus_tiff_writer.h"
#include "entity_details_test_support.h"
#include "settings_test_support.h"

namespace {

using namespace velto::app;

// The one-degree cell is given by its south-west corner and spans 47 to 48 north and 8 to 9 east.
// writtenHeightAtTheLookupPoint repeats the edges as the literals 8.0 and 48.0, so moving the cell
// means changing them too, and the lookup point has to stay inside.
const velto::map_server::CopernicusSourceAddress kLookupCell{47, 8};
constexpr double kLookupLatitude = 47.3712;
constexpr double kLookupLongitude = 8.5417;

// The bilinear height of the written pixels around the lookup point.
double writtenHeightAtTheLookupPoint(const std::vector<float>& heights, std::uint32_t side) {
  // Row 0 lies on the north edge, so y grows southwards from latitude 48. With a side of 1200 the
  // point falls at px 650.04 and py 754.56, which gives column 650, row 754 and weights of about
  // 0.04 and 0.56.
  const double px = (kLookupLongitude - 8.0) * side;
  const double py = (48.0 - kLookupLatitude) * side;
  const auto x0 = static_cast<std::size_t>(px);
  const auto y0 = static_cast<std::size_t>(py);
  const double fx = px - double(x0);
  const double fy = py - double(y0);
  // Heights are stored row by row. The sum also reads column x0 + 1 and row y0 + 1 without a
  // bounds check, so the point must not fall in the last column or row.
  const auto at = [&](std::size_t x, std::size_t y) { return double(heights[y * side + x]); };
  return at(x0, y0) * (1 - fx) * (1 - fy) + at(x0 + 1, y0) * fx * (1 - fy) + at(x0, y0 + 1) * (1 - fx) * fy +
         at(x0 + 1, y0 + 1) * fx * fy;
}

TEST(InspectorGlo30Lookup, RetrieveTerrainElevationAnswersFromACellAndThenFromTheCache) {
  velto::test::useMemoryGuiStore();
  QLocale::setDefault(QLocale::c());
  velto::test::useUnits(velto::test::metricUnits());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  velto::map_server::test::CopernicusTiffLayout layout;
  layout.width = 1200;
  layout.height = 1200;
  layout.tileSize = 256;
  const std::vector<float> heights =
      velto::map_server::test::copernicusTestHeights(kLookupCell, 1200, 1200, -32767.0F);
  const QString cellPath = dir.filePath(QStringLiteral("cell.tif"));
  QString error;
  ASSERT_TRUE(
      velto::map_server::test::writeCopernicusTestTiff(cellPath, kLookupCell, layout, heights, &error))
      << error.toStdString();
  QFile cellFile(cellPath);
  ASSERT_TRUE(cellFile.open(QIODevice::ReadOnly));
  const std::string cell = cellFile.readAll().toStdString();
  // The source answers any request with the whole file. The handler holds cell by reference, so
  // cell must be declared before the server and outlive it.
  velto::map_server::test::CopernicusSourceServer source([&cell](const velto::map::test::RecordedRequest&) {
    return velto::map::test::Reply{200, cell, "", {}};
  });

  velto::map_server::StandaloneMapSettings settings;
  settings.cacheRoot = dir.filePath(QStringLiteral("tiles"));
  settings.terrainCacheRoot = dir.path();
  settings.copernicusSourceUrl = QStringLiteral("http://127.0.0.1:%1/cell.tif").arg(source.port());
  // The factory keeps its own copy of the settings and builds a new server on each call, owned by
  // the parent it is given.
  const GuiMapServerTransportInstallation installation{
      velto::map::MapServerTransport{[settings](QObject* parent) {
        return new velto::map_server::InterfaceServerMapStandalone(settings, parent);
      }}};

  velto::model::NetworkHydraulic network;
  velto::model::HydraulicNodeJunction junction;
  junction.id = QStringLiteral("J1");
  junction.uuid = QUuid::createUuid();
  junction.coordinate_wgs84 = {kLookupLongitude, kLookupLatitude, std::nullopt};
  junction.elevation_input_type = velto::model::HydraulicNodeElevationInputType::TerrainElevationOffset;
  junction.elevation_offset_m = 1.0;
  network.nodes_junctions << junction;
  const auto data = velto::test::modelOf(network);

  const double expected = writtenHeightAtTheLookupPoint(heights, 1200);
  // requests() accumulates over both passes, so an unchanged count of 1 means that the second
  // lookup sent nothing to the source.
  for (const std::size_t gets : {1U, 1U}) {  // the second lookup reads the cached tile
    QWidget window;
    auto* inspector = new EntityInspectorJunction(data.get(), junction.uuid, &window);
    window.show();
    auto* button = inspector->findChild<QPushButton*>(QStringLiteral("entityInspectorTerrainButton"));
    auto* status = inspector->findChild<QLabel*>(QStringLiteral("entityInspectorTerrainStatus"));
    ASSERT_TRUE(button && status && button->isEnabled());
    // Reset the height, or the second pass could succeed on the value that the first one left in
    // the model.
    data->setJunctionTerrainElevationM(junction.uuid, 0.0);
    QTest::mouseClick(button, Qt::LeftButton);
    // The button is disabled while a lookup runs, so its return marks the end. A failed lookup
    // enables it too, which is why the status text is checked next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 20000)) << status->text().toStdString();
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Retrieved"))) << status->text().toStdString();
    // Within what interpolating the written pixels and then the zoom-14 tile's samples leaves.
    EXPECT_NEAR(data->junction(junction.uuid)->terrain_elevation_m, expected, 0.1);
    EXPECT_EQ(source.requests().size(), gets);
  }
}

}  // namespace
