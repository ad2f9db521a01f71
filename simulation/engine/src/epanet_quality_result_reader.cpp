/*
 * Copies the toolkit's current water-quality step into a result record, one entry per node and
 * link in the network's list order. The read method first tries to fetch all link values in one
 * call, then takes junctions, reservoirs, tanks, pipes, pumps, valves and the mass balance in
 * turn, stopping at the first failure. The kinds share two templates, readNodes and readLinks,
 * which pair each entity with its toolkit index by list position. Both append to the result's
 * lists, so a record that is read into twice holds its entities twice.
 */
#include "epanet_quality_result_reader.h"

#include "epanet_index_registry.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <optional>
#include <utility>
#include <vector>

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

// What the shared templates need to know about one kind: the entity type for statuses and the
// message for each way a read can fail. The link kinds pass a null sourceMass, which readLinks
// does not touch.
struct KindTexts {
  E::EntityType type;
  const char* quality;
  const char* sourceMass;
  const char* missing;
};

using Failure = std::optional<HydraulicSimulationStatus>;

// The status of a read the toolkit answered with `code`: nothing for a warning, the failure
// otherwise. Kept out of line, so that the read that succeeds stays small enough to inline.
[[gnu::noinline]] Failure qualityValueFailure(const EpanetProject& project, bool node, int index, int code,
                                              E::EntityType type, const QString& id, const QUuid& uuid,
                                              E::Property statusProperty, const char* message) {
  // The helper decides whether the code is a warning or an error, and the success flag carries
  // that decision back.
  HydraulicSimulationStatus status =
      processEpanetReturnCode(project, code, E::Stage::ReadResults,
                              node ? E::Operation::ReadNodeResult : E::Operation::ReadLinkResult,
                              node ? QStringLiteral("EN_getnodevalue") : QStringLiteral("EN_getlinkvalue"),
                              type, id, uuid, QString::fromLatin1(message));
  if (status.success) {
    return std::nullopt;
  }
  // The helper call takes neither of these, so they are added here. The index is the toolkit's own
  // number, not the position in the network's list.
  status.property = statusProperty;
  status.entity_index = index;
  return status;
}

// Nothing for a value read (warnings included), the failure otherwise: most reads succeed, so the
// success path builds no status.
inline Failure readValue(const EpanetProject& project, bool node, int index, int property, E::EntityType type,
                         const QString& id, const QUuid& uuid, E::Property statusProperty,
                         const char* message, double& out) {
  const int code = node ? EN_getnodevalue(project.handle(), index, property, &out)
                        : EN_getlinkvalue(project.handle(), index, property, &out);
  // Any other code, warnings included, takes the slow path. Both templates preset the quality to
  // 0.0, so a warning that wrote no value stores 0.0 rather than an uninitialised number.
  if (code == 0) [[likely]] {
    return std::nullopt;
  }
  return qualityValueFailure(project, node, index, code, type, id, uuid, statusProperty, message);
}

// The toolkit returns a bare number whose unit depends on the analysis, so the analysis picks the
// field. A value of 3.5 under WaterAge becomes water_age_h = 3.5, and the concentration and trace
// fields keep what they had.
template <typename Record>
void storeQuality(WaterQualityAnalysisType analysis, double value, Record& record) {
  switch (analysis) {
    case WaterQualityAnalysisType::Chemical:
      record.chemical_concentration_mg_per_l = value;
      break;
    case WaterQualityAnalysisType::WaterAge:
      record.water_age_h = value;
      break;
    case WaterQualityAnalysisType::SourceTrace:
      record.source_trace_percent = value;
      break;
    // Without one of the three analyses above the value is dropped and the record keeps its
    // quality fields as they were.
    default:
      break;
  }
}

// Builds one flag per node, in list order, so that flag i belongs to node i. The constructor takes
// this snapshot: nodes added, removed or reordered afterwards, or a source type changed, are not
// seen by the reader.
template <typename Entity>
QList<bool> qualitySourcesOf(const QList<Entity>& nodes) {
  QList<bool> sources;
  sources.reserve(nodes.size());
  for (const Entity& node : nodes) {
    sources.append(node.quality_source.type != HydraulicNodeQualitySourceType::None);
  }
  return sources;
}

// Appends one record per node. The nodes, indices and sources lists run in parallel and must have
// the same length and order. The first failure ends the loop and leaves the earlier records in
// place: if the third of five nodes fails, out has gained two.
template <typename Entity, typename Record>
HydraulicSimulationStatus readNodes(const EpanetProject& project, const QList<Entity>& nodes,
                                    const QList<int>& indices, const QList<bool>& sources,
                                    const KindTexts& texts, WaterQualityAnalysisType analysis, bool identity,
                                    QList<Record>& out) {
  // The list may already hold records, so its present size is counted in.
  out.reserve(out.size() + nodes.size());
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    const Entity& node = nodes[i];
    const int index = indices[i];
    // Toolkit indices start at 1, so anything lower marks a node the registry could not resolve.
    // The test comes before the append, so there is no record to take off here.
    if (index < 1) {
      return makeEpanetStatus(E::Stage::ReadResults, E::Operation::ResolveEntity, texts.type, node.id,
                              node.uuid, QString::fromLatin1(texts.missing));
    }
    // Built in place at the end of the list; a record whose read fails is taken off again.
    Record& record = out.emplaceBack();
    // Without identity the record's position is its only tie to the node, which is why records
    // must follow the order of the network's list.
    if (identity) {
      record.id = node.id;
      record.uuid = node.uuid;
    }
    double quality = 0.0;
    Failure failure = readValue(project, true, index, EN_QUALITY, texts.type, node.id, node.uuid,
                                E::Property::Quality, texts.quality, quality);
    // The source mass is asked for only after the quality was read, and only for nodes with a
    // source; for the others the field keeps its initial value.
    if (!failure) {
      storeQuality(analysis, quality, record);
      if (sources[i]) {
        failure = readValue(project, true, index, EN_SOURCEMASS, texts.type, node.id, node.uuid,
                            E::Property::SourceMass, texts.sourceMass, record.source_mass_flow_mg_per_min);
      }
    }
    if (failure) {
      // A half-filled record would count as a node that was read, and would shift the positions of
      // the records.
      out.removeLast();
      return *std::move(failure);
    }
  }
  return makeEpanetSuccess();
}

// Appends one record per link, taking the quality from known where it reaches that far and from
// the toolkit otherwise. Unlike readNodes it appends only once the value is in hand, so a failed
// link leaves no record to remove.
template <typename Entity, typename Record>
HydraulicSimulationStatus readLinks(const EpanetProject& project, std::span<const double> known,
                                    const QList<Entity>& links, const QList<int>& indices,
                                    const KindTexts& texts, WaterQualityAnalysisType analysis, bool identity,
                                    QList<Record>& out) {
  out.reserve(out.size() + links.size());
  for (qsizetype i = 0; i < links.size(); ++i) {
    const Entity& link = links[i];
    const int index = indices[i];
    if (index < 1) {
      return makeEpanetStatus(E::Stage::ReadResults, E::Operation::ResolveEntity, texts.type, link.id,
                              link.uuid, QString::fromLatin1(texts.missing));
    }
    double quality = 0.0;
    // The index is at least 1 here, so neither the cast nor the subtraction can wrap. With ten
    // known values, index 10 reads known[9] and index 11 goes to the toolkit; with an empty span
    // each index does.
    if (static_cast<std::size_t>(index) <= known.size()) {
      quality = known[static_cast<std::size_t>(index) - 1];
    } else if (Failure failure = readValue(project, false, index, EN_LINKQUAL, texts.type, link.id, link.uuid,
                                           E::Property::Quality, texts.quality, quality)) {
      // Reached only when the optional holds a failure. After a warning it is empty, and the link
      // is stored below like any other.
      return *std::move(failure);
    }
    Record& record = out.emplaceBack();
    if (identity) {
      record.id = link.id;
      record.uuid = link.uuid;
    }
    storeQuality(analysis, quality, record);
  }
  return makeEpanetSuccess();
}

}  // namespace

// The three source lists are stored as junctions, reservoirs, tanks. The node readers pick theirs
// by the numbers 0, 1 and 2, so this order and those numbers must change together.
EpanetQualityResultReader::EpanetQualityResultReader(const EpanetProject& project,
                                                     const NetworkHydraulic& network,
                                                     const EpanetIndexRegistry& registry,
                                                     WaterQualityAnalysisType analysis,
                                                     EpanetRecordContent content)
    : project_(project),
      network_(network),
      registry_(registry),
      analysis_(analysis),
      content_(content),
      sources_{qualitySourcesOf(network.nodes_junctions), qualitySourcesOf(network.nodes_reservoirs),
               qualitySourcesOf(network.nodes_tanks)} {}

HydraulicSimulationStatus EpanetQualityResultReader::read(WaterQualitySimulationResult& result) const {
  // Every link's quality in one call, which walks the pipes' parcels side by side; should it
  // fail, each link is asked on its own, so that the failure names its link.
  int links = 0;
  // Owns the values that known merely points at, so it has to live until the last link kind has
  // been read.
  std::vector<double> qualities;
  std::span<const double> known;
  // A failed count or a network without links leaves known empty and is not reported here. The
  // array is sized by the toolkit's own link count because the bulk call writes one value for each
  // of its links.
  if (EN_getcount(project_.handle(), EN_LINKCOUNT, &links) == 0 && links > 0) {
    qualities.resize(static_cast<std::size_t>(links));
    if (EN_getlinkvalues(project_.handle(), EN_LINKQUAL, qualities.data()) == 0) {
      known = qualities;
    }
  }
  HydraulicSimulationStatus status = makeEpanetSuccess();
  // Runs a step only while the status is still good, so the first failure is the one kept and the
  // steps after it do not touch the result.
  const auto then = [&status](auto&& step) {
    if (status.success) {
      status = step();
    }
  };
  then([&] { return readNodesJunctions(result); });
  then([&] { return readNodesReservoirs(result); });
  then([&] { return readNodesTanks(result); });
  then([&] { return readLinksPipes(result, known); });
  then([&] { return readLinksPumps(result, known); });
  then([&] { return readLinksValves(result, known); });
  then([&] { return readStatistics(result); });
  // Set after a failure too; the lists then hold whatever was read before it.
  result.status = status;
  return status;
}

HydraulicSimulationStatus EpanetQualityResultReader::readNodesJunctions(
    WaterQualitySimulationResult& result) const {
  // The slot number, the node list, the registry map and the source flags must all belong to the
  // same kind, since readNodes pairs them by position alone.
  return readNodes(
      project_, network_.nodes_junctions, indices_.of(0, network_.nodes_junctions, registry_.junctionIndices),
      sources_[0],
      {E::EntityType::Junction, "Failed to get junction quality", "Failed to get junction source mass flow",
       "Junction index is missing from the EPANET registry"},
      analysis_, content_ == EpanetRecordContent::Whole, result.junctions);
}

HydraulicSimulationStatus EpanetQualityResultReader::readNodesReservoirs(
    WaterQualitySimulationResult& result) const {
  // Reservoirs use slot 1 for both their indices and their source flags.
  return readNodes(
      project_, network_.nodes_reservoirs,
      indices_.of(1, network_.nodes_reservoirs, registry_.reservoirIndices), sources_[1],
      {E::EntityType::Reservoir, "Failed to get reservoir quality",
       "Failed to get reservoir source mass flow", "Reservoir index is missing from the EPANET registry"},
      analysis_, content_ == EpanetRecordContent::Whole, result.reservoirs);
}

HydraulicSimulationStatus EpanetQualityResultReader::readNodesTanks(
    WaterQualitySimulationResult& result) const {
  // Tanks use slot 2 for both their indices and their source flags.
  return readNodes(project_, network_.nodes_tanks,
                   indices_.of(2, network_.nodes_tanks, registry_.tankIndices), sources_[2],
                   {E::EntityType::Tank, "Failed to get tank quality", "Failed to get tank source mass flow",
                    "Tank index is missing from the EPANET registry"},
                   analysis_, content_ == EpanetRecordContent::Whole, result.tanks);
}

HydraulicSimulationStatus EpanetQualityResultReader::readLinksPipes(
    WaterQualitySimulationResult& result) const {
  // The empty span means that no values were fetched beforehand, so each pipe costs a toolkit call
  // of its own.
  return readLinksPipes(result, {});
}

HydraulicSimulationStatus EpanetQualityResultReader::readLinksPipes(WaterQualitySimulationResult& result,
                                                                    std::span<const double> known) const {
  // Link kinds continue the index slots at 3, after the three node kinds.
  return readLinks(project_, known, network_.links_pipes,
                   indices_.of(3, network_.links_pipes, registry_.pipeIndices),
                   {E::EntityType::Pipe, "Failed to get pipe quality", nullptr,
                    "Pipe index is missing from the EPANET registry"},
                   analysis_, content_ == EpanetRecordContent::Whole, result.pipes);
}

HydraulicSimulationStatus EpanetQualityResultReader::readLinksPumps(
    WaterQualitySimulationResult& result) const {
  // As for pipes, the empty span has each pump asked on its own.
  return readLinksPumps(result, {});
}

HydraulicSimulationStatus EpanetQualityResultReader::readLinksPumps(WaterQualitySimulationResult& result,
                                                                    std::span<const double> known) const {
  return readLinks(project_, known, network_.links_pumps,
                   indices_.of(4, network_.links_pumps, registry_.pumpIndices),
                   {E::EntityType::Pump, "Failed to get pump quality", nullptr,
                    "Pump index is missing from the EPANET registry"},
                   analysis_, content_ == EpanetRecordContent::Whole, result.pumps);
}

HydraulicSimulationStatus EpanetQualityResultReader::readLinksValves(
    WaterQualitySimulationResult& result) const {
  // As for pipes, the empty span has each valve asked on its own.
  return readLinksValves(result, {});
}

HydraulicSimulationStatus EpanetQualityResultReader::readLinksValves(WaterQualitySimulationResult& result,
                                                                     std::span<const double> known) const {
  return readLinks(project_, known, network_.links_valves,
                   indices_.of(5, network_.links_valves, registry_.valveIndices),
                   {E::EntityType::Valve, "Failed to get valve quality", nullptr,
                    "Valve index is missing from the EPANET registry"},
                   analysis_, content_ == EpanetRecordContent::Whole, result.valves);
}

HydraulicSimulationStatus EpanetQualityResultReader::readStatistics(
    WaterQualitySimulationResult& result) const {
  // The toolkit writes the ratio straight into the result.
  const int code = EN_getstatistic(project_.handle(), EN_MASSBALANCE, &result.mass_balance_ratio);
  if (code == 0) {
    return makeEpanetSuccess();
  }
  // The ratio belongs to the whole run, so the status names the quality solver with an empty id. A
  // warning passes through here as well and may still come back as success.
  return processEpanetReturnCode(project_, code, E::Stage::ReadStatistics, E::Operation::ReadStatistic,
                                 QStringLiteral("EN_getstatistic"), E::EntityType::QualitySolver, QString(),
                                 QStringLiteral("Failed to get water-quality mass balance ratio"));
}

}  // namespace velto::simulation
