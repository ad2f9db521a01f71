/*
 * Keeps a copy of the latest network snapshot, indexes it by UUID and by quarter-degree map chunk,
 * and converts it to the plain input a renderer takes. assignSnapshot compares revisions to choose
 * between doing nothing, refreshing ids and a full rebuild of the indexes. The conversion reads
 * the retained lists, not the indexes, and yields an input not marked valid until a snapshot has
 * been assigned.
 */
#include <velto/map/map_retained_network_scene.h>

#include <cmath>

namespace velto::map {

// Longitude needs no range check because mapRetainedChunkKey wraps it; latitude is not wrapped and
// must be within the poles.
bool mapCoordinateUsable(double longitude, double latitude) {
  return std::isfinite(longitude) && std::isfinite(latitude) && latitude >= -90.0 && latitude <= 90.0;
}

// Expects a coordinate that passed mapCoordinateUsable, since a latitude below -90 would turn
// negative before the unsigned cast. Longitude 10.1, latitude 50.3 gives cells 760 and 561, with
// the latitude cell in the upper 32 bits.
quint64 mapRetainedChunkKey(double longitude, double latitude) {
  // fmod keeps the sign of its first operand, so longitude -190 gives -10 and then 350, the same
  // as longitude 170.
  double w = std::fmod(longitude + 180.0, 360.0);
  if (w < 0.0) {
    w += 360.0;
  }
  auto longitudeCell = static_cast<quint64>(std::floor(w * 4.0));
  // Adding 360 to a tiny negative remainder can round to exactly 360, which would be cell 1440;
  // that wraps to cell 0.
  if (longitudeCell > 1439) {
    longitudeCell = 0;
  }
  auto latitudeCell = static_cast<quint64>(std::trunc((latitude + 90.0) * 4.0));
  // Latitude 90 computes to 720 and joins the topmost row.
  if (latitudeCell > 719) {
    latitudeCell = 719;
  }
  return (latitudeCell << 32) | longitudeCell;
}

MapRetainedNetworkScene::Change MapRetainedNetworkScene::assignSnapshot(
    const app::NetworkRenderSnapshot& snapshot) {
  if (valid && geometryRevision == snapshot.geometryRevision) {
    if (visualRevision == snapshot.visualRevision) {
      return {};
    }
    visualRevision = snapshot.visualRevision;
    // Ids are matched by position, so they are copied when both counts agree; the indexes hold
    // UUIDs, render ids and positions and need no rebuild.
    if (nodes.size() == snapshot.nodes.size() && links.size() == snapshot.links.size()) {
      // Writing detaches the retained lists; the snapshot's storage stays as it is.
      for (qsizetype i = 0; i < nodes.size(); ++i) {
        nodes[i].id = snapshot.nodes.at(i).id;
      }
      for (qsizetype i = 0; i < links.size(); ++i) {
        links[i].id = snapshot.links.at(i).id;
      }
    }
    return {false, true};
  }
  geometryRevision = snapshot.geometryRevision;
  visualRevision = snapshot.visualRevision;
  nodes = snapshot.nodes;
  links = snapshot.links;
  attachments = snapshot.demandPointAttachments;
  valid = true;
  rebuildIndex();
  return {true, true};
}

// The indexes store positions in the retained lists, so this must run whenever those lists are
// replaced. An entity without a usable coordinate is still found by UUID but belongs to no chunk.
void MapRetainedNetworkScene::rebuildIndex() {
  nodeIndex.clear();
  linkIndex.clear();
  attachmentIndex.clear();
  chunks.clear();
  nodeIndex.reserve(nodes.size());
  linkIndex.reserve(links.size());
  attachmentIndex.reserve(attachments.size());
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    const app::NetworkRenderNode& node = nodes.at(i);
    nodeIndex.insert(node.uuid, {node.kind, node.renderId, i});
    if (mapCoordinateUsable(node.coordinate.longitude_deg, node.coordinate.latitude_deg)) {
      chunks[mapRetainedChunkKey(node.coordinate.longitude_deg, node.coordinate.latitude_deg)].nodes.append(
          i);
    }
  }
  for (qsizetype i = 0; i < links.size(); ++i) {
    const app::NetworkRenderLink& link = links.at(i);
    linkIndex.insert(link.uuid, {link.kind, link.renderId, i});
    for (const model::CoordinateWGS84& point : link.points) {
      if (mapCoordinateUsable(point.longitude_deg, point.latitude_deg)) {
        chunks[mapRetainedChunkKey(point.longitude_deg, point.latitude_deg)].links.append(i);
        // A link is filed once, under its first usable point, even when it runs through several
        // chunks.
        break;
      }
    }
  }
  for (qsizetype i = 0; i < attachments.size(); ++i) {
    const app::NetworkRenderDemandPointAttachment& attachment = attachments.at(i);
    attachmentIndex.insert(attachment.demandPointUuid, i);
    const model::CoordinateWGS84& from = attachment.demandPointCoordinate;
    if (mapCoordinateUsable(from.longitude_deg, from.latitude_deg)) {
      chunks[mapRetainedChunkKey(from.longitude_deg, from.latitude_deg)].attachments.append(i);
    }
  }
}

MapBgfx2dNetworkInput mapBgfx2dNetworkInput(const MapRetainedNetworkScene& scene) {
  MapBgfx2dNetworkInput input;
  if (!scene.valid) {
    return input;
  }
  input.valid = true;
  // This is the geometry revision, so a change of visual revision alone leaves it the same.
  input.revision = scene.geometryRevision;
  input.nodes.reserve(scene.nodes.size());
  input.links.reserve(scene.links.size());
  input.attachments.reserve(scene.attachments.size());
  for (const app::NetworkRenderNode& node : scene.nodes) {
    input.nodes.append({node.renderId, node.kind, node.coordinate.longitude_deg, node.coordinate.latitude_deg,
                        node.kind == InfrastructureEntity::Junction});
  }
  for (const app::NetworkRenderLink& link : scene.links) {
    MapBgfx2dInputLink out{link.renderId,       link.kind, link.fromNodeRenderId,
                           link.toNodeRenderId, {},        link.kind == InfrastructureEntity::Pipe};
    out.points.reserve(link.points.size());
    for (const model::CoordinateWGS84& point : link.points) {
      out.points.append({point.longitude_deg, point.latitude_deg});
    }
    // `out` is rebuilt for each link, so moving it hands over its point list without a copy.
    input.links.append(std::move(out));
  }
  for (const app::NetworkRenderDemandPointAttachment& attachment : scene.attachments) {
    input.attachments.append({attachment.demandPointRenderId, attachment.demandPointCoordinate.longitude_deg,
                              attachment.demandPointCoordinate.latitude_deg,
                              attachment.targetCoordinate.longitude_deg,
                              attachment.targetCoordinate.latitude_deg});
  }
  return input;
}

}  // namespace velto::map
