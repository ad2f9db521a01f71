#include "network_quality_choice.h"

#include <velto/config/gui_preferences.h>
#include <velto/simulation/epanet_inp_export.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace velto::app {

using velto::simulation::WaterQualityAnalysisType;
using velto::simulation::WaterQualitySolverOptions;

namespace {

const char* const kQualityPreferenceGroup = "network_quality_runs";

QString networkKey(const QUuid& network) {
  return network.toString(QUuid::WithoutBraces);
}

QJsonObject runObject(const WaterQualitySolverOptions& run) {
  return QJsonObject{
      {QStringLiteral("analysis"), static_cast<int>(run.analysis_type)},
      {QStringLiteral("chemical"), run.chemical_name},
      {QStringLiteral("trace_node"), run.source_trace_node_uuid.toString(QUuid::WithoutBraces)},
      {QStringLiteral("chemical_tolerance_mg_per_l"), run.chemical_tolerance_mg_per_l},
      {QStringLiteral("water_age_tolerance_h"), run.water_age_tolerance_h},
      {QStringLiteral("source_trace_tolerance_percent"), run.source_trace_tolerance_percent},
      {QStringLiteral("relative_diffusivity"), run.relative_diffusivity},
  };
}

std::optional<WaterQualitySolverOptions> runFromObject(const QJsonObject& object) {
  const int analysis = object.value(QStringLiteral("analysis")).toInt(-1);
  if (analysis < static_cast<int>(WaterQualityAnalysisType::None) ||
      analysis > static_cast<int>(WaterQualityAnalysisType::SourceTrace)) {
    return std::nullopt;
  }
  WaterQualitySolverOptions run;
  run.analysis_type = static_cast<WaterQualityAnalysisType>(analysis);
  run.chemical_name = object.value(QStringLiteral("chemical")).toString();
  run.source_trace_node_uuid = QUuid::fromString(object.value(QStringLiteral("trace_node")).toString());
  const auto number = [&object](const char* key, double fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : fallback;
  };
  run.chemical_tolerance_mg_per_l = number("chemical_tolerance_mg_per_l", run.chemical_tolerance_mg_per_l);
  run.water_age_tolerance_h = number("water_age_tolerance_h", run.water_age_tolerance_h);
  run.source_trace_tolerance_percent =
      number("source_trace_tolerance_percent", run.source_trace_tolerance_percent);
  run.relative_diffusivity = number("relative_diffusivity", run.relative_diffusivity);
  return run;
}

template <class Nodes>
bool holdsNode(const Nodes& nodes, const QUuid& uuid) {
  return std::any_of(nodes.begin(), nodes.end(), [&uuid](const auto& node) { return node.uuid == uuid; });
}

bool canRun(const velto::model::NetworkHydraulic& network, const WaterQualitySolverOptions& run) {
  if (run.analysis_type == WaterQualityAnalysisType::None) {
    return false;
  }
  if (run.analysis_type != WaterQualityAnalysisType::SourceTrace) {
    return true;
  }
  const QUuid& origin = run.source_trace_node_uuid;
  return !origin.isNull() &&
         (holdsNode(network.nodes_junctions, origin) || holdsNode(network.nodes_reservoirs, origin) ||
          holdsNode(network.nodes_tanks, origin));
}

}  // namespace

void rememberNetworkQualityRuns(const QUuid& network, const QList<WaterQualitySolverOptions>& runs) {
  if (network.isNull()) {
    return;
  }
  QJsonArray stored;
  for (const WaterQualitySolverOptions& run : runs) {
    stored.append(runObject(run));
  }
  velto::config::GuiPreferences::update(QString::fromLatin1(kQualityPreferenceGroup),
                                        QJsonObject{{networkKey(network), stored}});
}

std::optional<QList<WaterQualitySolverOptions>> rememberedNetworkQualityRuns(const QUuid& network) {
  if (network.isNull()) {
    return std::nullopt;
  }
  const QJsonValue stored =
      velto::config::GuiPreferences::value(QString::fromLatin1(kQualityPreferenceGroup), networkKey(network));
  if (!stored.isArray()) {
    return std::nullopt;
  }
  QList<WaterQualitySolverOptions> runs;
  for (const QJsonValue& entry : stored.toArray()) {
    if (const std::optional<WaterQualitySolverOptions> run = runFromObject(entry.toObject())) {
      runs.append(*run);
    }
  }
  return runs;
}

QList<WaterQualityAnalysisType> runnableQualityAnalyses(const velto::model::NetworkHydraulic& network,
                                                        const QList<WaterQualitySolverOptions>& runs,
                                                        bool fromNetworkData) {
  const QList<WaterQualitySolverOptions> chosen =
      runs.isEmpty() && fromNetworkData ? velto::simulation::exportQualityRuns(network, {}) : runs;
  QList<WaterQualityAnalysisType> analyses;
  for (const WaterQualitySolverOptions& run : chosen) {
    if (canRun(network, run) && !analyses.contains(run.analysis_type)) {
      analyses.append(run.analysis_type);
    }
  }
  return analyses;
}

}  // namespace velto::app
