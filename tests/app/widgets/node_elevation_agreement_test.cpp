// One elevation rule: the node tables' resolved column and the inspectors' total show the
// elevation the model's rule gives, for every node kind with its own and with a terrain-based
// elevation.

#include <velto/app/widgets/entity_details_junction.h>
#include <velto/app/widgets/entity_details_reservoir.h>
#include <velto/app/widgets/entity_details_tank.h>
#include <velto/app/widgets/hydraulic_entity_table_model.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>

#include <QLocale>

#include <limits>
#include <memory>
#include <optional>

#include "entity_details_test_support.h"
#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using namespace velto::model;

constexpr auto kOwnElevationInput = HydraulicNodeElevationInputType::DirectValue;
constexpr auto kTerrainElevationInput = HydraulicNodeElevationInputType::TerrainElevationOffset;

// Two nodes of each kind, one per input type; the own value and terrain plus offset differ.
NetworkHydraulic nodesWithBothElevationInputs() {
  NetworkHydraulic network;
  int n = 0;
  for (const auto type : {kOwnElevationInput, kTerrainElevationInput}) {
    HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(++n);
    junction.uuid = QUuid::createUuid();
    junction.elevation_input_type = type;
    junction.elevation_m = 12.5;
    junction.terrain_elevation_m = 100.0;
    junction.elevation_offset_m = 2.25;
    network.nodes_junctions << junction;
    HydraulicNodeReservoir reservoir;
    reservoir.id = QStringLiteral("R%1").arg(n);
    reservoir.uuid = QUuid::createUuid();
    reservoir.head_input_type = type;
    reservoir.hydraulic_head_m = 80.0;
    reservoir.terrain_elevation_m = 60.0;
    reservoir.hydraulic_head_offset_m = -4.5;
    network.nodes_reservoirs << reservoir;
    HydraulicNodeTank tank;
    tank.id = QStringLiteral("T%1").arg(n);
    tank.uuid = QUuid::createUuid();
    tank.elevation_input_type = type;
    tank.bottom_elevation_m = 30.0;
    tank.terrain_elevation_m = 20.0;
    tank.bottom_offset_m = 7.75;
    network.nodes_tanks << tank;
  }
  return network;
}

// The resolved column's value for the row of the node.
std::optional<double> resolvedInTable(HydraulicData& data, InfrastructureEntity kind, const char* title,
                                      const QUuid& uuid) {
  const HydraulicEntityTableModel table(&data, kind, nullptr);
  int column = -1;
  for (int c = 0; c < table.tableColumns().size(); ++c) {
    if (table.tableColumns().at(c).title == QLatin1String(title)) {
      column = c;
    }
  }
  EXPECT_GE(column, 0) << title;
  for (int row = 0; row < table.rowCount() && column >= 0; ++row) {
    if (table.index(row, 0).data(Qt::UserRole + 1).toUuid() == uuid) {
      return table.index(row, column).data(Qt::UserRole).toDouble();
    }
  }
  ADD_FAILURE() << "no row for " << uuid.toString().toStdString();
  return std::nullopt;
}

template <class Inspector>
double totalInInspector(HydraulicData& data, const QUuid& uuid) {
  QWidget window;
  auto* inspector = new Inspector(&data, uuid, &window);
  window.show();
  auto* total = velto::test::child<UnitNumericSpinBox>(*inspector, "entityInspectorElevationTotal");
  return total ? total->value() : std::numeric_limits<double>::quiet_NaN();
}

class NodeElevationAgreement : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    QLocale::setDefault(QLocale::c());
    velto::test::useUnits(velto::test::metricUnits());
  }
};

TEST_F(NodeElevationAgreement, TablesAndInspectorsShowTheModelsElevation) {
  const auto data = velto::test::modelOf(nodesWithBothElevationInputs());
  const NetworkHydraulic& network = data->networkHydraulic();
  for (int i = 0; i < 2; ++i) {
    const HydraulicNodeJunction& junction = network.nodes_junctions[i];
    const HydraulicNodeReservoir& reservoir = network.nodes_reservoirs[i];
    const HydraulicNodeTank& tank = network.nodes_tanks[i];
    // The rule picks the own value or terrain plus offset: the two differ for every node here.
    EXPECT_DOUBLE_EQ(effectiveElevationM(junction), i == 0 ? 12.5 : 102.25);
    EXPECT_DOUBLE_EQ(effectiveElevationM(reservoir), i == 0 ? 80.0 : 55.5);
    EXPECT_DOUBLE_EQ(effectiveElevationM(tank), i == 0 ? 30.0 : 27.75);

    EXPECT_EQ(resolvedInTable(*data, InfrastructureEntity::Junction, "Elevation Resolved [m]", junction.uuid),
              effectiveElevationM(junction))
        << junction.id.toStdString();
    EXPECT_EQ(resolvedInTable(*data, InfrastructureEntity::Reservoir, "Head Resolved [m]", reservoir.uuid),
              effectiveElevationM(reservoir))
        << reservoir.id.toStdString();
    EXPECT_EQ(resolvedInTable(*data, InfrastructureEntity::Tank, "Elevation Bottom Resolved [m]", tank.uuid),
              effectiveElevationM(tank))
        << tank.id.toStdString();

    EXPECT_DOUBLE_EQ(totalInInspector<EntityInspectorJunction>(*data, junction.uuid),
                     effectiveElevationM(junction))
        << junction.id.toStdString();
    EXPECT_DOUBLE_EQ(totalInInspector<EntityInspectorReservoir>(*data, reservoir.uuid),
                     effectiveElevationM(reservoir))
        << reservoir.id.toStdString();
    EXPECT_DOUBLE_EQ(totalInInspector<EntityInspectorTank>(*data, tank.uuid), effectiveElevationM(tank))
        << tank.id.toStdString();
  }
}

}  // namespace
