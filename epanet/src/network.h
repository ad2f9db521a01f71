// Building and editing the network: adding, finding and deleting objects while
// keeping every index that refers to them right.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <velto_epanet_ids.h>

#include "project.h"

namespace velto::epanet {

int findNode(const Network& net, std::string_view id);
int findLink(const Network& net, std::string_view id);
int findPattern(const Network& net, std::string_view id);
int findCurve(const Network& net, std::string_view id);

// Index of a node's tank record, 0 for junctions.
inline int tankIndex(const Network& net, int node) {
  return node > net.Njuncs ? node - net.Njuncs : 0;
}
int pumpIndex(const Network& net, int link);
int valveIndex(const Network& net, int link);
inline bool isValve(int linkType) {
  return linkType >= 3;
}

// Adds a node with EPANET's defaults. Junctions go before tanks and reservoirs,
// so adding one shifts their indices. Returns 0 or an error code.
int addNode(Project& p, std::string_view id, int type, int* index);
// Adds a link with EPANET's defaults at the end of the link list.
int addLink(Project& p, std::string_view id, int type, int n1, int n2, int* index);
int addPattern(Project& p, std::string_view id);
int addCurve(Project& p, std::string_view id);

// Renames node or link `index` (a valid index, `id` a valid unused ID); on failure (out of memory)
// nothing has changed.
void renameNode(Network& net, int index, std::string_view id);
void renameLink(Network& net, int index, std::string_view id);

// Deletions; actionCode EN_CONDITIONAL refuses while controls refer to the object.
int deleteNode(Project& p, int index, int actionCode);
int deleteLink(Project& p, int index, int actionCode);
int deletePattern(Project& p, int index);
int deleteCurve(Project& p, int index);

// Gives link `index` another type `type` (checked by the caller: valid, another than its own, not
// between the two kinds of pipe) as deleting it and adding it again would: its controls go, and it
// comes last with the new type's defaults, keeping its ID, end nodes, comment, tag and vertices,
// and its diameter and minor loss unless it is or becomes a pump. Gives its new index. On failure
// (out of memory) nothing has changed.
int retypeLink(Project& p, int index, int type);

// Whether a simple control or a rule refers to a node or a link.
bool nodeInControls(const Project& p, int node);
bool linkInControls(const Project& p, int link);

// Recomputes a pump's curve type and coefficients from its head curve or power.
// Returns 0, or 227 for a head curve a pump cannot use.
int updatePumpParams(Project& p, int pump);

// Recomputes the volumes of a tank from its levels, diameter and volume curve.
void updateTankVolumes(Project& p, int tank);

// A cylindrical tank's cross-section from its diameter, and back, with the reference's roundings.
double tankArea(double diameter);
double tankDiameter(double area);

// The volume of a tank on volume curve `c` at `level`, in the curve's units.
double curveVolume(const Curve& c, double level);

// The volume of a cylindrical tank at `level`, all in the project's units (a minimum volume of 0
// is the cylinder's below its minimum level), worked out as the reference works it out.
double cylinderVolume(double diameter, double minLevel, double minVolume, double level);

// The volume of a tank at a head (ft3).
double tankVolume(const Project& p, int tank, double head);

// Checks that a valve may join its two nodes: 219 with a tank, 220 when it
// conflicts with another valve at the same nodes; 0 otherwise.
int checkValveConnection(const Project& p, int type, int n1, int n2, int skipLink);
// Whether a valve of `type` from n1 to n2 may not sit beside the valve `other` (pairs that share a
// node in a way EPANET refuses).
bool valvesConflict(const Link& other, int type, int n1, int n2);

// The links at each node as compressed lists: node n's are link[start[n]] to link[start[n + 1] - 1],
// in increasing index (a link whose ends are one node is listed there twice).
struct NodeLinkLists {
  std::vector<int> start;  // Nnodes + 2 offsets
  std::vector<int> link;
};
NodeLinkLists nodeLinkLists(const Network& net);
inline std::span<const int> linksAt(const NodeLinkLists& lists, int node) {
  const auto n = static_cast<std::size_t>(node);
  return {lists.link.data() + lists.start[n], lists.link.data() + lists.start[n + 1]};
}

}  // namespace velto::epanet
