#include "network.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "error_codes.h"
#include "units.h"

namespace velto::epanet {

// Deletions and a link's new type change the network only once nothing can fail: they move these
// along their arrays, which must then not fail either.
static_assert(std::is_nothrow_move_assignable_v<Node> && std::is_nothrow_move_assignable_v<Link> &&
              std::is_nothrow_move_assignable_v<Rule> && std::is_nothrow_move_assignable_v<Control> &&
              std::is_nothrow_move_constructible_v<Link>);

bool validId(std::string_view id) {
  if (id.empty() || id.size() > static_cast<std::size_t>(kMaxId))
    return false;
  // A double quote may stand inside an ID, as in the reference, but not first: there it opens a
  // quoted token.
  if (id.front() == '"')
    return false;
  // The bytes an ID may not hold, looked up rather than compared one by one.
  static constexpr auto kRefused = [] {
    std::array<bool, 256> refused{};
    for (const unsigned char c : {' ', '\t', ';', '\n', '\r'})
      refused[c] = true;
    return refused;
  }();
  for (const char c : id) {
    if (kRefused[static_cast<unsigned char>(c)])
      return false;
  }
  return true;
}

namespace {

int findIn(const Network::IdIndex& map, std::string_view id) {
  const IdIndex::Entry* entry = map.find(id);
  return entry == nullptr ? 0 : entry->second;
}

template <typename T>
int findById(const std::vector<T>& items, std::string_view id) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (items[i].ID == id)
      return static_cast<int>(i);
  }
  return 0;
}

// Shifts a 1-based reference after the object at `removed` was deleted.
void shiftAfterDelete(int& ref, int removed) {
  if (ref == removed) {
    ref = 0;
  } else if (ref > removed) {
    --ref;
  }
}

// Gives the IDs of `items` from `from` on their index in `ids`, where a deletion or an insertion
// moved them; allocates nothing, so that an edit that has begun to change the network goes to its
// end. Only the moved ones: rebuilding the whole index made each deletion cost the network's size.
template <typename T>
void reindexFrom(const std::vector<T>& items, IdIndex& ids, int from) {
  for (std::size_t i = static_cast<std::size_t>(from); i < items.size(); ++i)
    ids.assign(items[i].ID, static_cast<int>(i));
}

// Renumbers every reference to nodes after `map` (old index -> new index, 0 = removed).
template <typename Map>
void renumberNodes(Project& p, const Map& map) {
  ++p.net.demandRevision;  // the junctions, and so their demands, moved
  Network& net = p.net;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    net.links[k].N1 = map(net.links[k].N1);
    net.links[k].N2 = map(net.links[k].N2);
  }
  for (int t = 1; t <= net.Ntanks(); ++t)
    net.tanks[t].Node = map(net.tanks[t].Node);
  for (int c = 1; c <= net.Ncontrols(); ++c)
    net.controls[c].Node = map(net.controls[c].Node);
  for (int r = 1; r <= net.Nrules(); ++r) {
    for (Premise& pr : net.rules[r].premises) {
      if (pr.object == 6)
        pr.index = map(pr.index);
    }
  }
  p.qual.TraceNode = map(p.qual.TraceNode);
  // In place: renumbering allocates nothing, so that an edit reserves all it needs beforehand.
  std::vector<int>& reported = p.rpt.nodesReported;
  for (int& n : reported)
    n = map(n);
  reported.erase(std::remove(reported.begin(), reported.end(), 0), reported.end());
}

// Room for one more element, growing as push_back would.
template <typename T>
void reserveOneMore(std::vector<T>& v) {
  if (v.size() == v.capacity())
    v.reserve(v.empty() ? 4 : 2 * v.size());
}

}  // namespace

int findNode(const Network& net, std::string_view id) {
  return findIn(net.nodeIndex, id);
}
int findLink(const Network& net, std::string_view id) {
  return findIn(net.linkIndex, id);
}
int findPattern(const Network& net, std::string_view id) {
  return findById(net.patterns, id);
}
int findCurve(const Network& net, std::string_view id) {
  return findById(net.curves, id);
}

namespace {

template <typename T>
void renameIn(std::vector<T>& items, IdIndex& ids, int index, std::string_view id) {
  std::string name(id), key(id);
  ids.reserveOneMore();
  ids.erase(items[index].ID);
  ids.try_emplace(std::move(key), index);
  items[index].ID = std::move(name);
}

}  // namespace

void renameNode(Network& net, int index, std::string_view id) {
  renameIn(net.nodes, net.nodeIndex, index, id);
}

void renameLink(Network& net, int index, std::string_view id) {
  renameIn(net.links, net.linkIndex, index, id);
}

int pumpIndex(const Network& net, int link) {
  for (int i = 1; i <= net.Npumps(); ++i) {
    if (net.pumps[i].Link == link)
      return i;
  }
  return 0;
}

int valveIndex(const Network& net, int link) {
  for (int i = 1; i <= net.Nvalves(); ++i) {
    if (net.valves[i].Link == link)
      return i;
  }
  return 0;
}

namespace {

// A new link of `type` from `n1` to `n2` with the defaults of an added one, its ID still empty.
Link newLink(const Project& p, int type, int n1, int n2) {
  Link link;
  link.Type = type;
  link.N1 = n1;
  link.N2 = n2;
  if (type <= 1) {
    link.Diam = 10.0 / p.Ucf[kDiam];
    link.Len = 330.0;
    link.Kc = p.hyd.Formflag == 0 ? 130.0 : p.hyd.Formflag == 1 ? 0.0005 : 0.01;
    link.InitStatus = kOpen;
  } else if (type == 2) {
    link.Kc = 1.0;
    link.InitStatus = kOpen;
  } else {
    link.Diam = 10.0 / p.Ucf[kDiam];
    link.Kc = 0.0;
    link.InitStatus = kActive;
  }
  link.InitSetting = link.Kc;
  return link;
}

// Puts `link` last, with its result slot and its pump or valve; the caller reserved the room, so
// that nothing here allocates. Gives its index; its ID is the caller's to index.
int appendLink(Network& net, Link&& link) {
  const int type = link.Type;
  net.links.push_back(std::move(link));
  if (!net.linkResults.empty())
    net.linkResults.push_back(0);
  const int k = net.Nlinks();
  if (type == 2) {
    Pump pump;
    pump.Link = k;
    net.pumps.push_back(pump);
  } else if (isValve(type)) {
    Valve valve;
    valve.Link = k;
    net.valves.push_back(valve);
  }
  return k;
}

}  // namespace

int addNode(Project& p, std::string_view id, int type, int* index) {
  Network& net = p.net;
  if (type < 0 || type > 2)
    return kErrInvalidParameter;
  if (!validId(id))
    return kErrInvalidId;
  if (findNode(net, id) > 0)
    return kErrDuplicateId;

  // Everything that allocates comes first; what follows changes the network without failing.
  Node node;
  node.ID = std::string(id);
  node.Type = type;
  std::string key = node.ID;
  const bool junction = type == 0;
  if (junction)
    node.D.push_back(Demand{});
  reserveOneMore(net.nodes);
  if (!net.nodeResults.empty())
    reserveOneMore(net.nodeResults);
  if (!junction)
    reserveOneMore(net.tanks);
  net.nodeIndex.reserveOneMore();
  const int at = junction ? net.Njuncs + 1 : net.Nnodes() + 1;
  // Tanks and reservoirs move up by one behind a new junction; with none yet, nothing moves.
  const bool moved = junction && at <= net.Nnodes();

  net.nodes.insert(net.nodes.begin() + at, std::move(node));
  if (!net.nodeResults.empty())
    net.nodeResults.insert(net.nodeResults.begin() + at, 0);
  if (junction) {
    ++net.Njuncs;
    ++net.demandRevision;
    if (moved) {
      renumberNodes(p, [at](int i) { return i < at ? i : i + 1; });
      for (int t = 1; t <= net.Ntanks(); ++t)
        net.tanks[t].Node = net.Njuncs + t;
    }
  } else {
    Tank tank;
    tank.Node = at;
    tank.A = type == 2 ? 1.0 : 0.0;
    net.tanks.push_back(tank);
  }
  // Only the nodes from the new one on have a new index: rebuilding the whole index on every
  // addition would make building a large network quadratic.
  net.nodeIndex.try_emplace(std::move(key), at);
  reindexFrom(net.nodes, net.nodeIndex, at + 1);
  if (type == 2)
    updateTankVolumes(p, net.Ntanks());
  if (index != nullptr)
    *index = at;
  return 0;
}

int addLink(Project& p, std::string_view id, int type, int n1, int n2, int* index) {
  Network& net = p.net;
  if (type < 0 || type > 9)
    return kErrInvalidParameter;
  if (!validId(id))
    return kErrInvalidId;
  if (findLink(net, id) > 0)
    return kErrDuplicateId;
  if (n1 <= 0 || n2 <= 0 || n1 > net.Nnodes() || n2 > net.Nnodes())
    return kErrUndefinedNode;
  if (n1 == n2)
    return kErrSameEndNodes;
  if (isValve(type)) {
    if (int code = checkValveConnection(p, type, n1, n2, 0); code != 0)
      return code;
  }

  Link link = newLink(p, type, n1, n2);
  link.ID = std::string(id);
  // Reserved first, as for a node.
  std::string key = link.ID;
  reserveOneMore(net.links);
  if (!net.linkResults.empty())
    reserveOneMore(net.linkResults);
  if (type == 2)
    reserveOneMore(net.pumps);
  else if (isValve(type))
    reserveOneMore(net.valves);
  net.linkIndex.reserveOneMore();

  const int k = appendLink(net, std::move(link));
  net.linkIndex.try_emplace(std::move(key), k);
  if (index != nullptr)
    *index = k;
  return 0;
}

int addPattern(Project& p, std::string_view id) {
  if (!validId(id))
    return kErrInvalidId;
  if (findPattern(p.net, id) > 0)
    return kErrDuplicateId;
  Pattern pat;
  pat.ID = std::string(id);
  pat.F.push_back(1.0);
  p.net.patterns.push_back(pat);
  return 0;
}

int addCurve(Project& p, std::string_view id) {
  if (!validId(id))
    return kErrInvalidId;
  if (findCurve(p.net, id) > 0)
    return kErrDuplicateId;
  Curve c;
  c.ID = std::string(id);
  c.Type = 4;
  c.X.push_back(1.0);
  c.Y.push_back(1.0);
  p.net.curves.push_back(c);
  return 0;
}

bool nodeInControls(const Project& p, int node) {
  for (int c = 1; c <= p.net.Ncontrols(); ++c) {
    if (p.net.controls[c].Node == node)
      return true;
  }
  for (int r = 1; r <= p.net.Nrules(); ++r) {
    for (const Premise& pr : p.net.rules[r].premises) {
      if (pr.object == 6 && pr.index == node)
        return true;
    }
  }
  return false;
}

bool linkInControls(const Project& p, int link) {
  for (int c = 1; c <= p.net.Ncontrols(); ++c) {
    if (p.net.controls[c].Link == link)
      return true;
  }
  for (int r = 1; r <= p.net.Nrules(); ++r) {
    const Rule& rule = p.net.rules[r];
    for (const Premise& pr : rule.premises) {
      if (pr.object == 7 && pr.index == link)
        return true;
    }
    for (const Action& a : rule.thenActions) {
      if (a.link == link)
        return true;
    }
    for (const Action& a : rule.elseActions) {
      if (a.link == link)
        return true;
    }
  }
  return false;
}

namespace {

// Removes the simple controls and the rules that refer to a deleted node or link.
void dropControlsOf(Project& p, bool isNode, int index) {
  Network& net = p.net;
  for (int c = net.Ncontrols(); c >= 1; --c) {
    const Control& ctl = net.controls[c];
    if ((isNode && ctl.Node == index) || (!isNode && ctl.Link == index)) {
      net.controls.erase(net.controls.begin() + c);
    }
  }
  for (int r = net.Nrules(); r >= 1; --r) {
    const Rule& rule = net.rules[r];
    bool uses = false;
    for (const Premise& pr : rule.premises) {
      if (pr.index == index && pr.object == (isNode ? 6 : 7))
        uses = true;
    }
    if (!isNode) {
      for (const Action& a : rule.thenActions)
        uses = uses || a.link == index;
      for (const Action& a : rule.elseActions)
        uses = uses || a.link == index;
    }
    if (uses)
      net.rules.erase(net.rules.begin() + r);
  }
}

void renumberLinks(Project& p, int removed) {
  Network& net = p.net;
  for (int i = 1; i <= net.Npumps(); ++i)
    shiftAfterDelete(net.pumps[i].Link, removed);
  for (int i = 1; i <= net.Nvalves(); ++i)
    shiftAfterDelete(net.valves[i].Link, removed);
  for (int c = 1; c <= net.Ncontrols(); ++c)
    shiftAfterDelete(net.controls[c].Link, removed);
  for (int r = 1; r <= net.Nrules(); ++r) {
    Rule& rule = net.rules[r];
    for (Premise& pr : rule.premises) {
      if (pr.object == 7)
        shiftAfterDelete(pr.index, removed);
    }
    for (Action& a : rule.thenActions)
      shiftAfterDelete(a.link, removed);
    for (Action& a : rule.elseActions)
      shiftAfterDelete(a.link, removed);
  }
  std::vector<int>& reported = p.rpt.linksReported;
  for (int& k : reported)
    shiftAfterDelete(k, removed);
  reported.erase(std::remove(reported.begin(), reported.end(), 0), reported.end());
}

// Removes link `index` and what refers to it, allocating nothing; the ID index is the caller's.
void removeLink(Project& p, int index) {
  Network& net = p.net;
  dropControlsOf(p, false, index);
  const int type = net.links[index].Type;
  if (type == 2) {
    net.pumps.erase(net.pumps.begin() + pumpIndex(net, index));
  } else if (isValve(type)) {
    net.valves.erase(net.valves.begin() + valveIndex(net, index));
  }
  net.links.erase(net.links.begin() + index);
  if (static_cast<std::size_t>(index) < net.linkResults.size())
    net.linkResults.erase(net.linkResults.begin() + index);
  renumberLinks(p, index);
}

}  // namespace

int deleteLink(Project& p, int index, int actionCode) {
  Network& net = p.net;
  if (index <= 0 || index > net.Nlinks())
    return kErrUndefinedLink;
  if (actionCode < 0 || actionCode > 1)
    return kErrInvalidParameter;
  if (actionCode == 1 && linkInControls(p, index))
    return kErrUsedInControl;
  // Nothing here allocates: the ID leaves the index, and those after it move down in place.
  net.linkIndex.erase(net.links[index].ID);
  removeLink(p, index);
  reindexFrom(net.links, net.linkIndex, index);
  return 0;
}

int retypeLink(Project& p, int index, int type) {
  Network& net = p.net;
  Link& old = net.links[index];
  // What allocates comes first: the new link's defaults and the room for its pump or valve. The
  // links and their results keep their count.
  Link link = newLink(p, type, old.N1, old.N2);
  if (type == 2)
    reserveOneMore(net.pumps);
  else if (isValve(type) && !isValve(old.Type))
    reserveOneMore(net.valves);
  if (!net.linkResults.empty() && static_cast<std::size_t>(index) >= net.linkResults.size())
    reserveOneMore(net.linkResults);

  link.ID = std::move(old.ID);
  link.Comment = std::move(old.Comment);
  link.Tag = std::move(old.Tag);
  link.Vertices = std::move(old.Vertices);
  // Diameter and minor loss are the new type's defaults too, as the reference gives them: a script
  // that retypes a link sets them again, and a kept pipe diameter would change what the valve passes.
  removeLink(p, index);
  const int k = appendLink(net, std::move(link));
  // The ID keeps its entry; it and those after its old place have new indices.
  reindexFrom(net.links, net.linkIndex, index);
  return k;
}

int deleteNode(Project& p, int index, int actionCode) {
  Network& net = p.net;
  if (index <= 0 || index > net.Nnodes())
    return kErrUndefinedNode;
  if (actionCode < 0 || actionCode > 1)
    return kErrInvalidParameter;
  if (p.qual.TraceNode == index)
    return kErrNodeIsTraceNode;
  if (actionCode == 1) {
    if (nodeInControls(p, index))
      return kErrUsedInControl;
    for (int k = 1; k <= net.Nlinks(); ++k) {
      if (net.links[k].N1 == index || net.links[k].N2 == index)
        return kErrNodeHasLinks;
    }
  }
  // Nothing here allocates: the IDs of the node and of its links leave their indices, and those
  // after them move down in place. Links joined to the node go first.
  int firstLink = 0;
  for (int k = net.Nlinks(); k >= 1; --k) {
    if (net.links[k].N1 == index || net.links[k].N2 == index) {
      net.linkIndex.erase(net.links[k].ID);
      removeLink(p, k);
      firstLink = k;
    }
  }
  if (firstLink > 0)
    reindexFrom(net.links, net.linkIndex, firstLink);
  dropControlsOf(p, true, index);
  const int tank = tankIndex(net, index);
  net.nodeIndex.erase(net.nodes[index].ID);
  net.nodes.erase(net.nodes.begin() + index);
  if (static_cast<std::size_t>(index) < net.nodeResults.size())
    net.nodeResults.erase(net.nodeResults.begin() + index);
  if (tank > 0) {
    net.tanks.erase(net.tanks.begin() + tank);
  } else {
    --net.Njuncs;
  }
  renumberNodes(p, [index](int i) { return i < index ? i : (i == index ? 0 : i - 1); });
  for (int t = 1; t <= net.Ntanks(); ++t)
    net.tanks[t].Node = net.Njuncs + t;
  reindexFrom(net.nodes, net.nodeIndex, index);
  return 0;
}

int deletePattern(Project& p, int index) {
  Network& net = p.net;
  if (index <= 0 || index > net.Npats())
    return kErrUndefinedPattern;
  net.patterns.erase(net.patterns.begin() + index);
  ++net.demandRevision;  // demands of later patterns move down one
  for (int i = 1; i <= net.Nnodes(); ++i) {
    for (Demand& d : net.nodes[i].D)
      shiftAfterDelete(d.Pat, index);
    shiftAfterDelete(net.nodes[i].S.Pat, index);
  }
  for (int t = 1; t <= net.Ntanks(); ++t)
    shiftAfterDelete(net.tanks[t].Pat, index);
  for (int i = 1; i <= net.Npumps(); ++i) {
    shiftAfterDelete(net.pumps[i].Upat, index);
    shiftAfterDelete(net.pumps[i].Epat, index);
  }
  shiftAfterDelete(p.hyd.DefPat, index);
  shiftAfterDelete(p.hyd.Epat, index);
  return 0;
}

int deleteCurve(Project& p, int index) {
  Network& net = p.net;
  if (index <= 0 || index > net.Ncurves())
    return kErrUndefinedCurve;
  // A curve in use by a pump, tank or valve cannot go.
  for (int i = 1; i <= net.Npumps(); ++i) {
    if (net.pumps[i].Hcurve == index || net.pumps[i].Ecurve == index)
      return kErrUsedInControl;
  }
  for (int t = 1; t <= net.Ntanks(); ++t) {
    if (net.tanks[t].Vcurve == index)
      return kErrUsedInControl;
  }
  for (int v = 1; v <= net.Nvalves(); ++v) {
    const Link& l = net.links[net.valves[v].Link];
    if (net.valves[v].Curve == index || (l.Type == 8 && static_cast<int>(l.Kc) == index))
      return kErrUsedInControl;
  }
  net.curves.erase(net.curves.begin() + index);
  for (int i = 1; i <= net.Npumps(); ++i) {
    shiftAfterDelete(net.pumps[i].Hcurve, index);
    shiftAfterDelete(net.pumps[i].Ecurve, index);
  }
  for (int t = 1; t <= net.Ntanks(); ++t)
    shiftAfterDelete(net.tanks[t].Vcurve, index);
  for (int v = 1; v <= net.Nvalves(); ++v) {
    shiftAfterDelete(net.valves[v].Curve, index);
    Link& l = net.links[net.valves[v].Link];
    if (l.Type == 8 && l.Kc > index)
      l.Kc -= 1.0;
  }
  return 0;
}

int updatePumpParams(Project& p, int pumpIdx) {
  Network& net = p.net;
  Pump& pump = net.pumps[pumpIdx];
  const double ucfH = p.Ucf[kHead];
  const double ucfQ = p.Ucf[kFlow];
  if (pump.Hcurve <= 0) {
    pump.Ptype = pump.Power > 0.0 ? kConstHp : kNoCurve;
    pump.H0 = pump.R = pump.N = pump.Hmax = pump.Q0 = pump.Qmax = 0.0;
    if (pump.Ptype == kConstHp) {
      pump.Hmax = kBig;
      pump.Qmax = kBig;
      pump.Q0 = 1.0;
    }
    return 0;
  }
  const Curve& c = net.curves[pump.Hcurve];
  const int n = static_cast<int>(c.X.size());
  if (n == 0)
    return kErrInvalidPumpCurve;
  double h0 = 0.0, h1 = 0.0, h2 = 0.0, q1 = 0.0, q2 = 0.0;
  if (n == 1) {
    pump.Ptype = kPowerFunc;
    q1 = c.X[0];
    h1 = c.Y[0];
    h0 = 1.33334 * h1;
    q2 = 2.0 * q1;
    h2 = 0.0;
  } else if (n == 3 && c.X[0] == 0.0) {
    pump.Ptype = kPowerFunc;
    h0 = c.Y[0];
    q1 = c.X[1];
    h1 = c.Y[1];
    q2 = c.X[2];
    h2 = c.Y[2];
  } else {
    pump.Ptype = kCustom;
  }
  if (pump.Ptype == kPowerFunc) {
    // Fit head = h0 - r * q^n through the three points.
    if (h0 <= 0.0 || h0 - h1 <= 0.0 || h0 - h2 <= 0.0 || q1 <= 0.0 || q2 <= 0.0 || h1 <= h2 || q2 <= q1) {
      return kErrInvalidPumpCurve;
    }
    const double ex = std::log((h0 - h2) / (h0 - h1)) / std::log(q2 / q1);
    if (ex <= 0.0 || ex > 20.0)
      return kErrInvalidPumpCurve;
    const double r = (h0 - h1) / std::pow(q1, ex);
    if (r <= 0.0)
      return kErrInvalidPumpCurve;
    pump.H0 = h0 / ucfH;
    pump.N = ex;
    pump.R = r * std::pow(ucfQ, ex) / ucfH;
    pump.Q0 = q1 / ucfQ;
    pump.Qmax = std::pow(h0 / r, 1.0 / ex) / ucfQ;
    pump.Hmax = h0 / ucfH;
  } else {
    for (int i = 1; i < n; ++i) {
      if (c.Y[i] >= c.Y[i - 1])
        return kErrInvalidPumpCurve;
    }
    pump.Qmax = c.X[n - 1] / ucfQ;
    pump.Q0 = (c.X[0] + pump.Qmax * ucfQ) / 2.0 / ucfQ;
    pump.Hmax = c.Y[0] / ucfH;
    pump.H0 = 0.0;
    pump.R = 0.0;
    pump.N = 1.0;
  }
  return 0;
}

double tankArea(double diameter) {
  return kPi * (diameter * diameter) / 4.0;
}

double tankDiameter(double area) {
  return std::sqrt(4.0 / kPi * area);
}

double curveVolume(const Curve& c, double level) {
  const std::size_t n = c.X.size();
  if (n == 0)
    return 0.0;
  if (n == 1 || level <= c.X.front())
    return c.Y.front();
  if (level >= c.X.back())
    return c.Y.back();
  std::size_t i = 1;
  while (level > c.X[i])
    ++i;
  // Interpolated back from the point above, as the reference does, so that a level on a point
  // gives that point's volume to the bit.
  const double dx = c.X[i] - c.X[i - 1];
  return dx > 0.0 ? c.Y[i] - (c.X[i] - level) * (c.Y[i] - c.Y[i - 1]) / dx : c.Y[i];
}

double cylinderVolume(double diameter, double minLevel, double minVolume, double level) {
  const double area = tankArea(diameter);
  const double bottom = minVolume > 0.0 ? minVolume : area * minLevel;
  return bottom + (level - minLevel) * area;
}

double tankVolume(const Project& p, int t, double head) {
  const Network& net = p.net;
  const Tank& tank = net.tanks[t];
  if (tank.Vcurve > 0 && tank.Vcurve <= net.Ncurves()) {
    const double level = (head - net.nodes[tank.Node].El) * p.Ucf[kElev];
    return curveVolume(net.curves[tank.Vcurve], level) / p.Ucf[kVolume];
  }
  return tank.Vmin + (head - tank.Hmin) * tank.A;
}

void updateTankVolumes(Project& p, int t) {
  Tank& tank = p.net.tanks[t];
  if (tank.A == 0.0 && p.net.nodes[tank.Node].Type == 1)
    return;
  if (tank.Vcurve > 0) {
    tank.Vmin = tankVolume(p, t, tank.Hmin);
  }
  tank.V0 = tankVolume(p, t, tank.H0);
  tank.Vmax = tankVolume(p, t, tank.Hmax);
  // A tank with a volume curve reports a nominal area, as the reference does: the volume the
  // curve gains from its first point to its last over the levels between them.
  if (tank.Vcurve > 0 && tank.Vcurve <= p.net.Ncurves()) {
    const Curve& c = p.net.curves[tank.Vcurve];
    const double area =
        c.X.size() > 1 && c.X.back() > c.X.front()
            ? ((c.Y.back() - c.Y.front()) / p.Ucf[kVolume]) / ((c.X.back() - c.X.front()) / p.Ucf[kElev])
            : 0.0;
    if (area > 0.0)  // an area of 0 would make the tank a reservoir
      tank.A = area;
  }
}

int checkValveConnection(const Project& p, int type, int n1, int n2, int skipLink) {
  const Network& net = p.net;
  const bool pressureOrFlow = type == 3 || type == 4 || type == 6;
  if (pressureOrFlow && (n1 > net.Njuncs || n2 > net.Njuncs))
    return kErrValveToTank;
  for (int v = 1; v <= net.Nvalves(); ++v) {
    const int k = net.valves[v].Link;
    if (k != skipLink && valvesConflict(net.links[k], type, n1, n2))
      return kErrValveToValve;
  }
  return 0;
}

bool valvesConflict(const Link& other, int type, int n1, int n2) {
  // (x: the other valve, y: the new one) pairs that EPANET refuses.
  auto conflict = [](int tx, int ux, int dx, int ty, int uy, int dy) {
    if (tx == 3 && ty == 3)
      return dx == dy || dx == uy || ux == dy;
    if (tx == 4 && ty == 4)
      return ux == uy || ux == dy || dx == uy;
    if (tx == 3 && ty == 4)
      return dx == uy;
    if (tx == 3 && ty == 6)
      return dx == uy;
    if (tx == 4 && ty == 6)
      return ux == dy;
    return false;
  };
  return conflict(other.Type, other.N1, other.N2, type, n1, n2) ||
         conflict(type, n1, n2, other.Type, other.N1, other.N2);
}

NodeLinkLists nodeLinkLists(const Network& net) {
  const int nodes = net.Nnodes();
  NodeLinkLists lists;
  std::vector<int>& start = lists.start;
  start.assign(static_cast<std::size_t>(nodes) + 2, 0);
  for (int k = 1; k <= net.Nlinks(); ++k) {
    ++start[static_cast<std::size_t>(net.links[k].N1) + 1];
    ++start[static_cast<std::size_t>(net.links[k].N2) + 1];
  }
  for (int n = 1; n <= nodes + 1; ++n)
    start[static_cast<std::size_t>(n)] += start[static_cast<std::size_t>(n) - 1];
  lists.link.assign(static_cast<std::size_t>(start[static_cast<std::size_t>(nodes) + 1]), 0);
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int k = 1; k <= net.Nlinks(); ++k) {
    lists.link[static_cast<std::size_t>(fill[static_cast<std::size_t>(net.links[k].N1)]++)] = k;
    lists.link[static_cast<std::size_t>(fill[static_cast<std::size_t>(net.links[k].N2)]++)] = k;
  }
  return lists;
}

}  // namespace velto::epanet
