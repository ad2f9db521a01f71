// The comment and tag the toolkit keeps for every junction, reservoir, tank, pipe, pump and valve.
#include "epanet_inp_import_support.h"

#include "epanet_status_helpers.h"

#include <velto_epanet.h>

namespace velto::simulation {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

namespace {

template <typename Record>
HydraulicSimulationStatus importMetadataForEntities(const EpanetProject& project, QList<Record>& entities,
                                                    int objectCode, ImportEntity entity) {
  const EN_Project ph = project.handle();
  char comment[EN_MAXMSG + 1];
  char tag[EN_MAXMSG + 1];
  for (Record& record : entities) {
    const QByteArray id = record.id.toUtf8();
    int index = 0;
    const bool node = objectCode == EN_NODE;
    int code =
        node ? EN_getnodeindex(ph, id.constData(), &index) : EN_getlinkindex(ph, id.constData(), &index);
    const char* call = node ? "EN_getnodeindex" : "EN_getlinkindex";
    const char* message = "Failed to resolve an EPANET entity while importing comments and tags";
    if (code == 0) {
      std::fill(std::begin(comment), std::end(comment), '\0');
      code = EN_getcomment(ph, objectCode, index, comment);
      call = "EN_getcomment";
      message = "Failed to read an EPANET entity comment";
    }
    if (code == 0) {
      record.metadata.comment = toolkitText(comment, EN_MAXMSG + 1).trimmed();
      std::fill(std::begin(tag), std::end(tag), '\0');
      code = EN_gettag(ph, objectCode, index, tag);
      call = "EN_gettag";
      message = "Failed to read an EPANET entity tag";
    }
    if (code != 0) {
      return processEpanetReturnCode(project, code, E::Stage::ReadInput, E::Operation::ReadInput,
                                     QLatin1String(call), entity, QString(), QLatin1String(message));
    }
    record.metadata.tags.clear();
    const QString text = toolkitText(tag, EN_MAXMSG + 1).trimmed();
    if (!text.isEmpty()) {
      record.metadata.tags.append(text);
    }
  }
  return makeEpanetSuccess();
}

}  // namespace

HydraulicSimulationStatus importEpanetInpEntityMetadata(const EpanetProject& project,
                                                        EpanetResultImport& result) {
  NetworkHydraulic& net = result.network;
  HydraulicSimulationStatus status =
      importMetadataForEntities(project, net.nodes_junctions, EN_NODE, E::EntityType::Junction);
  if (status.success) {
    status = importMetadataForEntities(project, net.nodes_reservoirs, EN_NODE, E::EntityType::Reservoir);
  }
  if (status.success) {
    status = importMetadataForEntities(project, net.nodes_tanks, EN_NODE, E::EntityType::Tank);
  }
  if (status.success) {
    status = importMetadataForEntities(project, net.links_pipes, EN_LINK, E::EntityType::Pipe);
  }
  if (status.success) {
    status = importMetadataForEntities(project, net.links_pumps, EN_LINK, E::EntityType::Pump);
  }
  if (status.success) {
    status = importMetadataForEntities(project, net.links_valves, EN_LINK, E::EntityType::Valve);
  }
  return status;
}

}  // namespace velto::simulation
