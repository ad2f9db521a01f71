// The water-quality analysis of an input file and the quality fields of its records: initial
// qualities, sources, tank mixing and, for a chemical, the reactions in mg/L and metres.
#include "epanet_inp_import_support.h"

#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <cmath>

namespace velto::simulation {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

namespace {

constexpr int kNoSource = 240;
constexpr double kFeet = 0.3048;
constexpr double kSquareFeet = 0.09290304;

bool metricFlowUnits(int code) {
  return code >= EN_LPS && code <= EN_CMS;
}

// The section's global values and which pipes and tanks carry their own coefficient.
struct SourceReactions {
  double bulk = 0.0;
  double wall = 0.0;
  double roughness = 0.0;
  QSet<QString> bulkPipes;
  QSet<QString> wallPipes;
  QSet<QString> tanks;
};

// The leading base-10 whole number of a text, as strtol reads it; 0 without digits.
qint64 leadingNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  qint64 value = 0;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    value = std::min<qint64>(value * 10 + (text[i].unicode() - '0'), qint64(1) << 53);
  }
  return negative ? -value : value;
}

HydraulicSimulationStatus scanSourceReactions(const InpSourceText& source, const QStringList& pipeIds,
                                              const QStringList& tankIds, SourceReactions& reactions) {
  QList<SourceStatement> statements;
  if (!readSourceStatements(source, {"REACTIONS"}, statements)) {
    return importCancelled();
  }
  for (const SourceStatement& statement : statements) {
    const QStringList& words = statement.tokens;
    if (words.size() < 3) {
      continue;
    }
    // The value's place as the toolkit reads it: third for the global keywords, last for a pipe's
    // or a tank's own coefficient.
    const QString& key = words[0];
    const bool global = sourceKeyword(key, "GLOBAL") || sourceKeyword(key, "ROUGHNESS");
    const bool own = sourceKeyword(key, "BULK") || sourceKeyword(key, "WALL") || sourceKeyword(key, "TANK");
    if (!global && !own) {
      continue;
    }
    const std::optional<double> value = sourceNumber(global ? words[2] : words.last());
    if (!value) {
      return importFailure(E::EntityType::QualitySolver, QString(),
                           QStringLiteral("Could not parse the source INP reaction coefficient at line %1")
                               .arg(statement.line));
    }
    if (sourceKeyword(key, "GLOBAL") && sourceKeyword(words[1], "BULK")) {
      reactions.bulk = *value;
    } else if (sourceKeyword(key, "GLOBAL") && sourceKeyword(words[1], "WALL")) {
      reactions.wall = *value;
    } else if (sourceKeyword(key, "ROUGHNESS")) {
      reactions.roughness = *value;
    } else if (sourceKeyword(key, "BULK")) {
      collectPipeReactionOverrideIds(pipeIds, words, reactions.bulkPipes);
    } else if (sourceKeyword(key, "WALL")) {
      collectPipeReactionOverrideIds(pipeIds, words, reactions.wallPipes);
    } else if (sourceKeyword(key, "TANK")) {
      collectPipeReactionOverrideIds(tankIds, words, reactions.tanks);
    }
  }
  return makeEpanetSuccess();
}

double bulkFactor(double concentration, double order) {
  return std::pow(concentration, 1.0 - std::max(order, 0.0));
}

// Wall coefficients are per length (first order) or mass per area (zero order) in the file's
// length units; the toolkit keeps them so after the switch to metres, as it does the source text.
double wallFactor(double concentration, double order, int sourceFlowUnits) {
  const bool metric = metricFlowUnits(sourceFlowUnits);
  if (order != 0.0) {
    return metric ? 1.0 : kFeet;
  }
  return metric ? concentration : concentration / kSquareFeet;
}

template <typename Node>
int nodeIndex(const EpanetProject& project, const Node& node, ImportEntity entity, const char* message,
              HydraulicSimulationStatus& status) {
  int index = 0;
  status = readFailure(project, EN_getnodeindex(project.handle(), node.id.toUtf8().constData(), &index),
                       QStringLiteral("EN_getnodeindex"), QLatin1String(message), entity);
  return index;
}

class QualityImporter {
public:
  QualityImporter(EpanetProject& project, EpanetResultImport& result, const ImportReferences& references)
      : project_(project), result_(result), net_(result.network), refs_(references) {}

  HydraulicSimulationStatus run(const InpSourceText& source, int sourceFlowUnits);

private:
  template <typename Node>
  HydraulicSimulationStatus initialQuality(QList<Node>& nodes, ImportEntity entity, int type, double c);
  template <typename Node>
  HydraulicSimulationStatus sources(QList<Node>& nodes, ImportEntity entity, double c);

  EpanetProject& project_;
  EpanetResultImport& result_;
  NetworkHydraulic& net_;
  const ImportReferences& refs_;
};

template <typename Node>
HydraulicSimulationStatus QualityImporter::initialQuality(QList<Node>& nodes, ImportEntity entity, int type,
                                                          double c) {
  HydraulicSimulationStatus status = makeEpanetSuccess();
  for (Node& node : nodes) {
    const int index = nodeIndex(project_, node, entity,
                                "Failed to resolve node while importing initial water quality", status);
    if (!status.success) {
      return status;
    }
    double value = 0.0;
    status = readNodeValue(project_, index, EN_INITQUAL, value, entity, QStringLiteral("EN_INITQUAL"));
    if (!status.success) {
      return status;
    }
    if (type == EN_CHEM) {
      node.initial_chemical_concentration_mg_per_l = value * c;
    } else {
      node.initial_water_age_h = value;
    }
  }
  return status;
}

template <typename Node>
HydraulicSimulationStatus QualityImporter::sources(QList<Node>& nodes, ImportEntity entity, double c) {
  HydraulicSimulationStatus status = makeEpanetSuccess();
  for (Node& node : nodes) {
    const int index = nodeIndex(project_, node, entity,
                                "Failed to resolve node while importing water-quality source", status);
    if (!status.success) {
      return status;
    }
    double type = 0.0;
    const int code = EN_getnodevalue(project_.handle(), index, EN_SOURCETYPE, &type);
    if (code == kNoSource) {
      continue;
    }
    status = readFailure(project_, code, QStringLiteral("EN_getnodevalue(EN_SOURCETYPE)"),
                         QStringLiteral("Failed to read node water-quality source type"), entity);
    if (!status.success) {
      return status;
    }
    const std::optional<int> t = roundedInt(type);
    if (!t || *t < EN_CONCEN || *t > EN_FLOWPACED) {
      return importFailure(entity, node.id,
                           QStringLiteral("EPANET returned an unsupported node water-quality source type"),
                           node.uuid);
    }
    double strength = 0.0;
    double pattern = 0.0;
    status = readNodeValue(project_, index, EN_SOURCEQUAL, strength, entity, QStringLiteral("EN_SOURCEQUAL"));
    if (status.success) {
      status = readNodeValue(project_, index, EN_SOURCEPAT, pattern, entity, QStringLiteral("EN_SOURCEPAT"));
    }
    if (!status.success) {
      return status;
    }
    HydraulicNodeQualitySource source;
    static const HydraulicNodeQualitySourceType kTypes[] = {
        HydraulicNodeQualitySourceType::Concentration, HydraulicNodeQualitySourceType::MassBooster,
        HydraulicNodeQualitySourceType::SetpointBooster, HydraulicNodeQualitySourceType::FlowPacedBooster};
    source.type = kTypes[*t];
    if (*t == EN_MASS) {
      source.chemical_mass_flow_mg_per_min = strength * c;
    } else {
      source.chemical_concentration_mg_per_l = strength * c;
    }
    const int p = roundedInt(pattern).value_or(0);
    if (p > 0) {
      if (!refs_.patternUuidByIndex.contains(p)) {
        return unresolved(entity, node.id,
                          QStringLiteral("Could not resolve EPANET water-quality source pattern"), node.uuid);
      }
      source.pattern_uuid = refs_.patternUuidByIndex.value(p);
    }
    node.quality_source = source;
  }
  return status;
}

HydraulicSimulationStatus QualityImporter::run(const InpSourceText& source, int sourceFlowUnits) {
  int type = EN_NONE;
  char chemical[EN_MAXID + 1] = {};
  char units[EN_MAXID + 1] = {};
  int traceNode = 0;
  HydraulicSimulationStatus status =
      readFailure(project_, EN_getqualinfo(project_.handle(), &type, chemical, units, &traceNode),
                  QStringLiteral("EN_getqualinfo"),
                  QStringLiteral("Failed to read EPANET water-quality analysis configuration"),
                  E::EntityType::QualitySolver);
  if (!status.success || type == EN_NONE) {
    return status;
  }
  WaterQualitySolverOptions analysis;
  double c = 1.0;
  if (type == EN_TRACE) {
    if (!refs_.nodeUuidByIndex.contains(traceNode)) {
      return unresolved(E::EntityType::QualitySolver, QString(),
                        QStringLiteral("Could not resolve EPANET source-trace node"));
    }
    analysis.analysis_type = WaterQualityAnalysisType::SourceTrace;
    analysis.source_trace_node_uuid = refs_.nodeUuidByIndex.value(traceNode);
  } else if (type == EN_CHEM) {
    analysis.analysis_type = WaterQualityAnalysisType::Chemical;
    analysis.chemical_name = toolkitText(chemical, EN_MAXID + 1);
    const QString unitText = toolkitText(units, EN_MAXID + 1);
    if (unitText.compare(QLatin1String("mg/L"), Qt::CaseInsensitive) == 0) {
      c = 1.0;
    } else if (unitText.compare(QLatin1String("ug/L"), Qt::CaseInsensitive) == 0) {
      c = 0.001;
    } else {
      return importFailure(
          E::EntityType::QualitySolver, QString(),
          QStringLiteral("Unsupported EPANET chemical concentration units: %1").arg(unitText));
    }
  } else if (type == EN_AGE) {
    analysis.analysis_type = WaterQualityAnalysisType::WaterAge;
  } else {
    return importFailure(E::EntityType::QualitySolver, QString(),
                         QStringLiteral("EPANET returned an unsupported water-quality analysis type"));
  }
  analysis.chemical_tolerance_mg_per_l = 0.01;
  analysis.water_age_tolerance_h = 0.01;
  analysis.source_trace_tolerance_percent = 0.01;
  analysis.relative_diffusivity = 1.0;
  double tolerance = 0.0;
  status = readOption(project_, EN_TOLERANCE, tolerance, QStringLiteral("EN_TOLERANCE"),
                      E::EntityType::QualitySolver);
  if (!status.success) {
    return status;
  }
  (type == EN_CHEM  ? analysis.chemical_tolerance_mg_per_l
   : type == EN_AGE ? analysis.water_age_tolerance_h
                    : analysis.source_trace_tolerance_percent) = type == EN_CHEM ? tolerance * c : tolerance;
  status = readOption(project_, EN_SP_DIFFUS, analysis.relative_diffusivity, QStringLiteral("EN_SP_DIFFUS"),
                      E::EntityType::QualitySolver);
  if (!status.success) {
    return status;
  }
  if (type == EN_CHEM || type == EN_AGE) {
    status = initialQuality(net_.nodes_junctions, E::EntityType::Junction, type, c);
    if (status.success) {
      status = initialQuality(net_.nodes_reservoirs, E::EntityType::Reservoir, type, c);
    }
    if (status.success) {
      status = initialQuality(net_.nodes_tanks, E::EntityType::Tank, type, c);
    }
    if (!status.success) {
      return status;
    }
  }
  if (type == EN_CHEM) {
    status = sources(net_.nodes_junctions, E::EntityType::Junction, c);
    if (status.success) {
      status = sources(net_.nodes_reservoirs, E::EntityType::Reservoir, c);
    }
    if (status.success) {
      status = sources(net_.nodes_tanks, E::EntityType::Tank, c);
    }
    if (!status.success) {
      return status;
    }
  }
  for (HydraulicNodeTank& tank : net_.nodes_tanks) {
    const int index = nodeIndex(project_, tank, E::EntityType::Tank,
                                "Failed to resolve tank while importing water-quality mixing", status);
    if (!status.success) {
      return status;
    }
    double model = 0.0;
    status = readNodeValue(project_, index, EN_MIXMODEL, model, E::EntityType::Tank,
                           QStringLiteral("EN_MIXMODEL"));
    if (!status.success) {
      return status;
    }
    const std::optional<int> m = roundedInt(model);
    if (!m || *m < 0 || *m > 3) {
      return importFailure(E::EntityType::Tank, tank.id,
                           QStringLiteral("EPANET returned an unsupported tank mixing model"), tank.uuid);
    }
    tank.mixing_model = static_cast<HydraulicNodeTankMixingModel>(*m);
    status = readNodeValue(project_, index, EN_MIXFRACTION, tank.mixing_fraction, E::EntityType::Tank,
                           QStringLiteral("EN_MIXFRACTION"));
    if (!status.success) {
      return status;
    }
  }
  if (type == EN_CHEM) {
    status = importQualityReactions(project_, source, net_, c, sourceFlowUnits);
    if (!status.success) {
      return status;
    }
  }
  result_.quality_runs.append(analysis);
  return makeEpanetSuccess();
}

}  // namespace

HydraulicSimulationStatus importQualityReactions(EpanetProject& project, const InpSourceText& source,
                                                 NetworkHydraulic& network, double concentrationFactor,
                                                 int sourceFlowUnits) {
  QStringList pipeIds;
  for (const HydraulicLinkPipe& pipe : network.links_pipes) {
    pipeIds.append(pipe.id);
  }
  QStringList tankIds;
  for (const HydraulicNodeTank& tank : network.nodes_tanks) {
    tankIds.append(tank.id);
  }
  SourceReactions text;
  HydraulicSimulationStatus status = scanSourceReactions(source, pipeIds, tankIds, text);
  if (!status.success) {
    return status;
  }
  double bulkOrder = 1.0;
  double wallOrder = 1.0;
  double tankOrder = 1.0;
  double limit = 0.0;
  const std::pair<int, const char*> orders[] = {{EN_BULKORDER, "EN_BULKORDER"},
                                                {EN_WALLORDER, "EN_WALLORDER"},
                                                {EN_TANKORDER, "EN_TANKORDER"},
                                                {EN_CONCENLIMIT, "EN_CONCENLIMIT"}};
  double* targets[] = {&bulkOrder, &wallOrder, &tankOrder, &limit};
  for (std::size_t i = 0; i < 4; ++i) {
    status = readOption(project, orders[i].first, *targets[i], QLatin1String(orders[i].second),
                        E::EntityType::QualitySolver);
    if (!status.success) {
      return status;
    }
  }
  const double c = concentrationFactor;
  const double pipeBulk = bulkFactor(c, bulkOrder);
  const double tankBulk = bulkFactor(c, tankOrder);
  const double wall = wallFactor(c, wallOrder, sourceFlowUnits);
  WaterQualityReactionOptions& options = network.options_reaction;
  options.global_pipe_bulk_reaction = {text.bulk * pipeBulk, bulkOrder};
  options.global_pipe_wall_reaction = {text.wall * wall, wallOrder};
  options.global_tank_bulk_reaction = {text.bulk * tankBulk, tankOrder};
  options.limiting_concentration_mg_per_l = limit * c;
  options.roughness_reaction_factor = text.roughness * wall;
  for (HydraulicLinkPipe& pipe : network.links_pipes) {
    int index = 0;
    status = readFailure(project, EN_getlinkindex(project.handle(), pipe.id.toUtf8().constData(), &index),
                         QStringLiteral("EN_getlinkindex"),
                         QStringLiteral("Failed to resolve pipe while importing water-quality reactions"),
                         E::EntityType::Pipe);
    if (!status.success) {
      return status;
    }
    double kb = 0.0;
    double kw = 0.0;
    const int bulkCode = EN_getlinkvalue(project.handle(), index, EN_KBULK, &kb);
    status =
        readFailure(project, bulkCode, QStringLiteral("EN_getlinkvalue(EN_KBULK)"),
                    QStringLiteral("Failed to read pipe bulk reaction coefficient"), E::EntityType::Pipe);
    if (!status.success) {
      return status;
    }
    const int wallCode = EN_getlinkvalue(project.handle(), index, EN_KWALL, &kw);
    status =
        readFailure(project, wallCode, QStringLiteral("EN_getlinkvalue(EN_KWALL)"),
                    QStringLiteral("Failed to read pipe wall reaction coefficient"), E::EntityType::Pipe);
    if (!status.success) {
      return status;
    }
    pipe.bulk_reaction = {kb * pipeBulk, bulkOrder};
    pipe.override_bulk_reaction = text.bulkPipes.contains(pipe.id);
    pipe.wall_reaction = {kw * wall, wallOrder};
    pipe.override_wall_reaction = text.wallPipes.contains(pipe.id);
  }
  for (HydraulicNodeTank& tank : network.nodes_tanks) {
    const int index = nodeIndex(project, tank, E::EntityType::Tank,
                                "Failed to resolve tank while importing water-quality reactions", status);
    if (!status.success) {
      return status;
    }
    double kb = 0.0;
    const int code = EN_getnodevalue(project.handle(), index, EN_TANK_KBULK, &kb);
    status =
        readFailure(project, code, QStringLiteral("EN_getnodevalue(EN_TANK_KBULK)"),
                    QStringLiteral("Failed to read tank bulk reaction coefficient"), E::EntityType::Tank);
    if (!status.success) {
      return status;
    }
    tank.bulk_reaction = {kb * tankBulk, tankOrder};
    tank.override_bulk_reaction = text.tanks.contains(tank.id);
  }
  return makeEpanetSuccess();
}

void collectPipeReactionOverrideIds(const QStringList& pipeIds, const QStringList& words,
                                    QSet<QString>& ids) {
  if (words.size() < 3) {
    return;
  }
  if (words.size() == 3) {
    if (pipeIds.contains(words[1])) {
      ids.insert(words[1]);
    }
    return;
  }
  const qint64 low = leadingNumber(words[1]);
  const qint64 high = leadingNumber(words[2]);
  for (const QString& id : pipeIds) {
    if (low >= 1 && high >= 1) {
      const qint64 n = leadingNumber(id);
      if (n >= low && n <= high) {
        ids.insert(id);
      }
    } else if (QString::compare(id, words[1], Qt::CaseSensitive) >= 0 &&
               QString::compare(id, words[2], Qt::CaseSensitive) <= 0) {
      ids.insert(id);
    }
  }
}

HydraulicSimulationStatus importWaterQualityConfiguration(EpanetProject& project, const InpSourceText& source,
                                                          EpanetResultImport& result,
                                                          const ImportReferences& references,
                                                          int sourceFlowUnits) {
  return QualityImporter(project, result, references).run(source, sourceFlowUnits);
}

}  // namespace velto::simulation
