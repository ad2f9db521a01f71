// Writes small valid model images and edit-transaction frames (and the bare payloads of the
// frames) as seed inputs: model_fuzz_seed_writer <corpus folder>.

#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

using namespace velto::model;

QUuid uuid(int n) {
  return QUuid(QStringLiteral("{00000000-0000-7000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

bool write(const QString& folder, const QString& name, const QByteArray& bytes) {
  QDir().mkpath(folder);
  QFile file(folder + QLatin1Char('/') + name);
  return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

NetworkHydraulic sampleNetwork() {
  NetworkHydraulic network;
  network.name = QStringLiteral("seed");
  network.uuid = uuid(1);
  network.options_report.backend_commands = {QStringLiteral("FILE out.txt")};
  HydraulicNodeJunction junction;
  junction.id = QStringLiteral("J1");
  junction.uuid = uuid(2);
  junction.demands = {HydraulicDemand{QStringLiteral("house"), 1.5, HydraulicTimePatternMode::TimePattern,
                                      uuid(9), HydraulicDemandSourceMethod::MeterData, QString()}};
  junction.metadata.date_added = QDate(2024, 1, 1);
  junction.metadata.tags = {QStringLiteral("a")};
  HydraulicNodeReservoir reservoir;
  reservoir.uuid = uuid(3);
  HydraulicLinkPipe pipe;
  pipe.uuid = uuid(4);
  pipe.node_uuid_from = uuid(3);
  pipe.node_uuid_to = uuid(2);
  pipe.vertices = {HydraulicLinkVertex{CoordinateWGS84{8.5, 47.25, 400.0}}};
  pipe.length_measured_m = 12.0;
  HydraulicPatternTime pattern;
  pattern.uuid = uuid(9);
  pattern.multipliers = {1.0, 0.5};
  HydraulicControlRule rule;
  rule.uuid = uuid(10);
  rule.premises = {HydraulicControlRulePremise{}};
  rule.premises[0].pressure_head_m = 20.0;
  rule.actions_then = {HydraulicControlRuleAction{uuid(4), HydraulicControlRuleStatus::Closed, {}}};
  HydraulicDemandPoint point;
  point.uuid = uuid(11);
  point.meter = WaterMeter{};
  network.nodes_junctions = {junction};
  network.nodes_reservoirs = {reservoir};
  network.links_pipes = {pipe};
  network.patterns_time = {pattern};
  network.controls_rules = {rule};
  network.demand_points = {point};
  network.multi_species.species = {MultiSpeciesSpecies{}};
  return network;
}

bool writeImages(const QString& folder) {
  const NetworkHydraulic network = sampleNetwork();
  return write(folder, QStringLiteral("network"), ModelCodec<NetworkHydraulic>::encode(network)) &&
         write(folder, QStringLiteral("network_default"),
               ModelCodec<NetworkHydraulic>::encode(NetworkHydraulic{})) &&
         write(folder, QStringLiteral("junction"),
               ModelCodec<HydraulicNodeJunction>::encode(network.nodes_junctions[0])) &&
         write(folder, QStringLiteral("pipe"),
               ModelCodec<HydraulicLinkPipe>::encode(network.links_pipes[0])) &&
         write(folder, QStringLiteral("rule"),
               ModelCodec<HydraulicControlRule>::encode(network.controls_rules[0])) &&
         write(folder, QStringLiteral("demand_point"),
               ModelCodec<HydraulicDemandPoint>::encode(network.demand_points[0])) &&
         write(folder, QStringLiteral("pattern"),
               ModelCodec<HydraulicPatternTime>::encode(network.patterns_time[0])) &&
         write(folder, QStringLiteral("reaction_model"),
               ModelCodec<NetworkMultiSpecies>::encode(network.multi_species)) &&
         write(folder, QStringLiteral("coordinate"),
               ModelCodec<CoordinateWGS84>::encode({8.5, 47.25, std::nullopt}));
}

bool writeFrames(const QString& folder) {
  const NetworkHydraulic network = sampleNetwork();
  ModelEditTransaction transaction;
  transaction.transactionUuid = uuid(100);
  transaction.operation = QStringLiteral("hydraulic.junction.create");
  transaction.edits = {
      ModelEntityEdit{uuid(2), QStringLiteral("HydraulicNodeJunction"), std::nullopt,
                      ModelCodec<HydraulicNodeJunction>::encode(network.nodes_junctions[0])}};
  ModelEditTransaction root = transaction;
  root.operation = QStringLiteral("hydraulic.setNetworkTitle");
  root.label = QStringLiteral("title");
  NetworkHydraulic renamed = network;
  renamed.title_line_1 = QStringLiteral("new");
  root.edits = {ModelEntityEdit{network.uuid, QStringLiteral("NetworkHydraulicRoot"),
                                hydraulicRootImage(network), hydraulicRootImage(renamed)},
                ModelEntityEdit{uuid(4), QStringLiteral("HydraulicLinkPipe"),
                                ModelCodec<HydraulicLinkPipe>::encode(network.links_pipes[0]), std::nullopt}};
  const QByteArray created = ModelEditTransactionCodec::encode(transaction);
  const QByteArray rooted = ModelEditTransactionCodec::encode(root);
  return write(folder, QStringLiteral("create_junction"), created) &&
         write(folder, QStringLiteral("root_and_delete"), rooted) &&
         write(folder, QStringLiteral("create_junction_payload"), created.mid(9, created.size() - 41)) &&
         write(folder, QStringLiteral("root_and_delete_payload"), rooted.mid(9, rooted.size() - 41));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const QString corpus = QString::fromLocal8Bit(argv[1]);
  const bool written = writeImages(corpus + QStringLiteral("/model_image_decode_fuzzer")) &&
                       writeFrames(corpus + QStringLiteral("/model_edit_frame_decode_fuzzer"));
  return written ? 0 : 1;
}
