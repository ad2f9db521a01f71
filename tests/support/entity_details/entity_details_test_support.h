#pragma once

// Shared by the inspector tests: networks read from the shared test networks, a log of the
// recorded edits by operation name, the unit profile switch and a scripted map server transport.

#include <velto/app/hydraulic_data.h>
#include <velto/map/interface_server_map.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/units/unit_profile_manager.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QJsonObject>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "test_paths.h"

namespace velto::test {

inline model::NetworkHydraulic sharedInpNetwork(const char* name) {
  const auto imported =
      simulation::EpanetRunner().importInp(QString::fromStdString(sharedNetwork(name).string()));
  EXPECT_TRUE(imported.status.success) << name;
  return imported.network;
}

inline std::unique_ptr<app::HydraulicData> modelOf(const model::NetworkHydraulic& network) {
  auto data = std::make_unique<app::HydraulicData>();
  QCoreApplication::processEvents();  // the model's start-up
  data->replaceNetworkHydraulic(network, {});
  data->setLogicalEditCaptureEnabled(true);
  return data;
}

// The operation names of every edit recorded while it lives.
class EditLog {
public:
  explicit EditLog(app::HydraulicData& data) {
    QObject::connect(&data, &app::HydraulicData::signalLogicalEditRecorded, &context_,
                     [this](const QByteArray& frame) {
                       const auto transaction = model::ModelEditTransactionCodec::decode(frame);
                       operations << (transaction ? transaction->operation : QStringLiteral("<undecodable>"));
                     });
  }
  QStringList take() {
    QStringList taken = operations;
    operations.clear();
    return taken;
  }
  QStringList operations;

private:
  QObject context_;
};

// The named child of a kind; a failure when there is none.
template <class T>
T* child(QWidget& root, const char* name) {
  T* found = root.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(nullptr, found) << name;
  return found;
}

// Two enabled junctions J1 and J2 side by side, for a link between them.
inline void addTwoJunctions(model::NetworkHydraulic& network) {
  for (int i = 0; i < 2; ++i) {
    model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i + 1);
    junction.uuid = QUuid::createUuid();
    junction.coordinate_wgs84 = {8.25 + 0.01 * i, 47.1, std::nullopt};
    network.nodes_junctions << junction;
  }
}

// Saves what the window shows as artifacts/<name>.png under the working folder, kept by CI.
inline bool saveArtifact(QWidget& window, const QString& name) {
  QCoreApplication::processEvents();
  const QString folder = QDir::current().absoluteFilePath(QStringLiteral("artifacts"));
  QDir().mkpath(folder);
  const QImage shot = window.grab().toImage();
  return !shot.isNull() && shot.save(QStringLiteral("%1/%2.png").arg(folder, name));
}

inline void useUnits(const QJsonObject& units) {
  velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  context.units = units;
  ++context.revision;
  context.callListeners();
}

inline QJsonObject metricUnits() {
  return {{"length", "m"},
          {"elevation", "m"},
          {"vertical_offset", "m"},
          {"hydraulic_head", "m"},
          {"pressure_head", "m"},
          {"volumetric_flow_rate", "m3/h"},
          {"base_demand_flow_rate", "m3/h"},
          {"customer_demand_flow_rate", "m3/h"},
          {"water_age", "h"},
          {"chemical_mass_concentration", "mg/L"},
          {"chemical_mass_flow_rate", "mg/min"},
          {"altitude", "m"},
          {"emitter_exponent", "1"}};
}

inline QJsonObject usUnits() {
  return {{"length", "ft"},
          {"elevation", "ft"},
          {"vertical_offset", "ft"},
          {"hydraulic_head", "ft"},
          {"pressure_head", "psi"},
          {"volumetric_flow_rate", "US gal/min"},
          {"base_demand_flow_rate", "US gal/min"},
          {"customer_demand_flow_rate", "US gal/min"},
          {"water_age", "h"},
          {"chemical_mass_concentration", "mg/L"},
          {"chemical_mass_flow_rate", "mg/min"},
          {"altitude", "ft"},
          {"emitter_exponent", "1"}};
}

inline void deliverLanguageChange() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  QCoreApplication::processEvents();
}

// A transport that records the elevation requests and answers only when the test says so.
class ScriptedTerrainTransport : public map::InterfaceServerMap {
public:
  using map::InterfaceServerMap::InterfaceServerMap;
  void requestTile(const QString&, const QString&, std::int32_t, std::int32_t) override {}
  void deleteTiles(std::uint64_t, const QString&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t) override {}
  void requestMapTileUpstreamActivity() override {}
  void requestTerrainUpstreamActivity() override {}
  void cancelMapTileUpstreamDownloads() override {}
  void cancelTerrainUpstreamDownloads() override {}
  void requestTerrainElevation(const QString& query) override { paths << query; }

  void reply(const QByteArray& json) { emit signalTerrainElevationDataReceived(json); }
  void fail(const QString& message) { emit signalTerrainElevationFailed(message); }

  QStringList paths;
};

}  // namespace velto::test
