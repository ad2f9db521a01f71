#include "velto/app/projects_client/velto_graph_layout.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto::app {
namespace {

constexpr double kDummyWidth = 18.0;
constexpr int kSweepIterations = 18;
constexpr int kPlacementPasses = 30;
constexpr double kOwnWeight = 0.2;
constexpr double kNeighbourWeight = 0.8;
// In-degrees up to this many are counted by bit planes when a layer holds at most 64 nodes.
constexpr int kCrossingPlanes = 4;
constexpr std::size_t kBucketSortLayer = 16;

// Nodes are the vertices and the dummies of long edges (a dummy per layer spanned); once the
// graph is built they are numbered layer by layer. Adjacency is kept as compressed rows.
struct LayerGraph {
  std::vector<int> layer;
  std::vector<int> vertex;  // internal vertex number, -1 for a dummy
  std::vector<double> width;
  std::vector<double> height;
  std::vector<double> x;
  std::vector<double> y;
  std::vector<int> index;  // position within the layer
  std::vector<int> predStart;
  std::vector<int> preds;
  std::vector<int> succStart;
  std::vector<int> succs;
  std::vector<std::vector<int>> layers;
  std::vector<double> band;

  double bandTop(int node) const { return y[node] - band[layer[node]] / 2.0; }
  double bandBottom(int node) const { return y[node] + band[layer[node]] / 2.0; }
};

struct EdgeChain {
  int from = 0;
  int to = 0;
  int first = 0;  // into the flat chain list
  int count = 0;
};

void buildRows(int nodeCount, const std::vector<std::pair<int, int>>& links, bool forward,
               std::vector<int>& start, std::vector<int>& items) {
  start.assign(std::size_t(nodeCount) + 1, 0);
  for (const auto& [a, b] : links) {
    ++start[std::size_t(forward ? a : b) + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  items.resize(links.size());
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (const auto& [a, b] : links) {
    items[std::size_t(fill[std::size_t(forward ? a : b)]++)] = forward ? b : a;
  }
}

void renumber(LayerGraph& graph, const std::vector<int>& nodes) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    graph.index[std::size_t(nodes[i])] = int(i);
  }
}

// Numbers the nodes layer by layer in their current order, so that the placement walks memory
// in order. Only node numbers change: every order and tie stays as it was, each adjacency row
// keeping its order. Returns the new number of every old node.
std::vector<int> relabelLayerMajor(LayerGraph& graph, std::vector<int>& chainNodes) {
  const std::size_t count = graph.layer.size();
  std::vector<int> newId(count);
  std::vector<int> oldId;
  oldId.reserve(count);
  for (auto& nodes : graph.layers) {
    for (int& node : nodes) {
      newId[std::size_t(node)] = int(oldId.size());
      oldId.push_back(node);
      node = newId[std::size_t(node)];
    }
  }
  for (int& node : chainNodes) {
    node = newId[std::size_t(node)];
  }
  const auto permuted = [&](auto& values) {
    std::remove_reference_t<decltype(values)> moved(count);
    for (std::size_t v = 0; v < count; ++v) {
      moved[v] = values[std::size_t(oldId[v])];
    }
    values = std::move(moved);
  };
  permuted(graph.layer);
  permuted(graph.vertex);
  permuted(graph.width);
  permuted(graph.height);
  const auto permutedRows = [&](std::vector<int>& start, std::vector<int>& items) {
    std::vector<int> movedStart(count + 1);
    std::vector<int> movedItems(items.size());
    movedStart[0] = 0;
    for (std::size_t v = 0; v < count; ++v) {
      const std::size_t u = std::size_t(oldId[v]);
      int at = movedStart[v];
      for (int e = start[u]; e < start[u + 1]; ++e) {
        movedItems[std::size_t(at++)] = newId[std::size_t(items[std::size_t(e)])];
      }
      movedStart[v + 1] = at;
    }
    start = std::move(movedStart);
    items = std::move(movedItems);
  };
  permutedRows(graph.succStart, graph.succs);
  permutedRows(graph.predStart, graph.preds);
  for (const auto& nodes : graph.layers) {
    renumber(graph, nodes);
  }
  return newId;
}

// Plane k holds the lower positions reached by more than k of the pairs inserted so far, so the
// earlier pairs whose lower end lies beyond a position are the set bits above it in all planes.
// The number of planes is a constant of each copy, so that its loops unroll; an upper node with
// one pair, nearly every node, counts and inserts it at once.
template <int Planes>
inline __attribute__((always_inline)) std::int64_t countLayerPairInPlanes(const int* succStart,
                                                                          const int* succs,
                                                                          const int* onlySucc,
                                                                          const int* index,
                                                                          const std::vector<int>& upper) {
  std::uint64_t plane[Planes] = {};
  std::int64_t crossings = 0;
  const auto beyond = [](int second) { return second >= 63 ? 0 : ~std::uint64_t{0} << (second + 1); };
  const auto insert = [&plane](int second) {
    const std::uint64_t bit = std::uint64_t{1} << second;
    int p = 0;
    while (p + 1 < Planes && (plane[p] & bit) != 0) {
      ++p;
    }
    plane[p] |= bit;
  };
  for (const int u : upper) {
    if (onlySucc[u] >= 0) {
      const int second = index[onlySucc[u]];
      const std::uint64_t above = beyond(second);
      for (int p = 0; p < Planes; ++p) {
        crossings += std::popcount(plane[p] & above);
      }
      insert(second);
      continue;
    }
    const int from = succStart[u];
    const int to = succStart[u + 1];
    for (int k = from; k < to; ++k) {
      const std::uint64_t above = beyond(index[succs[k]]);
      for (int p = 0; p < Planes; ++p) {
        crossings += std::popcount(plane[p] & above);
      }
    }
    for (int k = from; k < to; ++k) {
      insert(index[succs[k]]);
    }
  }
  return crossings;
}

// On x86-64 a copy with the processor's bit count is picked at load time; counts are integers, so
// every copy gives the same result.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
std::int64_t
countLayerPairByPlanes(const LayerGraph& graph, const int* onlySucc, const std::vector<int>& upper,
                       int planes) {
  const int* succStart = graph.succStart.data();
  const int* succs = graph.succs.data();
  const int* index = graph.index.data();
  switch (planes) {
    case 0:
      return 0;
    case 1:
      return countLayerPairInPlanes<1>(succStart, succs, onlySucc, index, upper);
    case 2:
      return countLayerPairInPlanes<2>(succStart, succs, onlySucc, index, upper);
    case 3:
      return countLayerPairInPlanes<3>(succStart, succs, onlySucc, index, upper);
    default:
      return countLayerPairInPlanes<kCrossingPlanes>(succStart, succs, onlySucc, index, upper);
  }
}

// Counts per pair of layers are kept, so that a count after a sweep recounts only the pairs
// next to a layer whose order changed.
class CrossingCounter {
public:
  // Nearly every node has one successor: it is found once, as the nodes never change.
  explicit CrossingCounter(const LayerGraph& graph)
      : pairs_(graph.layers.size(), 0),
        changed_(graph.layers.size(), true),
        planes_(graph.layers.size(), -1),
        onlySucc_(graph.layer.size()) {
    for (std::size_t u = 0; u < onlySucc_.size(); ++u) {
      const int from = graph.succStart[u];
      onlySucc_[u] = graph.succStart[u + 1] - from == 1 ? graph.succs[std::size_t(from)] : -1;
    }
  }
  void layerChanged(std::size_t l) { changed_[l] = true; }
  // `known`, when given, marks the pairs of layers known to cross nowhere.
  std::int64_t count(const LayerGraph& graph, const std::vector<bool>* known = nullptr) {
    std::int64_t total = 0;
    for (std::size_t l = 0; l + 1 < graph.layers.size(); ++l) {
      if (known != nullptr && (*known)[l]) {
        pairs_[l] = 0;
      } else if (changed_[l] || changed_[l + 1]) {
        pairs_[l] = countPair(graph, graph.layers[l], graph.layers[l + 1], l + 1);
      }
      total += pairs_[l];
    }
    std::fill(changed_.begin(), changed_.end(), false);
    return total;
  }

private:
  // Upper ends are walked in layer order, so pairs arrive grouped by their first component.
  std::int64_t countPair(const LayerGraph& graph, const std::vector<int>& upper,
                         const std::vector<int>& lower, std::size_t lowerLayer) {
    if (lower.size() <= 64) {
      // The number of pairs ending at a lower node is its in-degree: that many bit planes count
      // the ends inserted so far without a tree walk. A layer's nodes never change, only their
      // order, so its largest in-degree is found once.
      int& planes = planes_[lowerLayer];
      if (planes < 0) {
        planes = 0;
        for (const int v : lower) {
          planes = std::max(planes, graph.predStart[std::size_t(v) + 1] - graph.predStart[std::size_t(v)]);
        }
      }
      if (planes <= kCrossingPlanes) {
        return countLayerPairByPlanes(graph, onlySucc_.data(), upper, planes);
      }
    }
    tree_.assign(lower.size() + 1, 0);
    std::int64_t crossings = 0;
    std::int64_t inserted = 0;
    for (const int u : upper) {
      group_.clear();
      for (int k = graph.succStart[std::size_t(u)]; k < graph.succStart[std::size_t(u) + 1]; ++k) {
        group_.push_back(graph.index[std::size_t(graph.succs[std::size_t(k)])]);
      }
      for (const int second : group_) {
        crossings += inserted - prefix(second);
      }
      for (const int second : group_) {
        add(second);
      }
      inserted += std::int64_t(group_.size());
    }
    return crossings;
  }
  std::int64_t prefix(int position) const {
    std::int64_t sum = 0;
    for (std::size_t i = std::size_t(position) + 1; i > 0; i -= i & (~i + 1)) {
      sum += tree_[i];
    }
    return sum;
  }
  void add(int position) {
    for (std::size_t i = std::size_t(position) + 1; i < tree_.size(); i += i & (~i + 1)) {
      ++tree_[i];
    }
  }

  std::vector<std::int64_t> pairs_;
  std::vector<bool> changed_;
  std::vector<int> planes_;    // largest in-degree per layer, -1 until needed
  std::vector<int> onlySucc_;  // the only successor, -1 for none or several
  std::vector<std::int64_t> tree_;
  std::vector<int> group_;
};

// Twice a node's sort key is the sum of the positions of two nodes when the node has at most
// two neighbours on the side swept from: itself twice, its neighbour twice, or its two. The
// pairs are found once per side, as the nodes never change, only their order.
struct KeyPair {
  int a;
  int b;
};

struct SweepKeys {
  std::vector<KeyPair> pairs;   // per node
  std::vector<bool> twoAtMost;  // per layer: every node has a pair
  std::vector<bool> single;     // per layer: every node has exactly one neighbour
  std::vector<int> only;        // per node: its only neighbour, -1 for none or several
};

SweepKeys sweepKeys(const LayerGraph& graph, bool usePredecessors) {
  const std::vector<int>& start = usePredecessors ? graph.predStart : graph.succStart;
  const std::vector<int>& items = usePredecessors ? graph.preds : graph.succs;
  SweepKeys keys;
  keys.pairs.resize(graph.layer.size());
  keys.twoAtMost.assign(graph.layers.size(), true);
  keys.single.assign(graph.layers.size(), true);
  keys.only.assign(graph.layer.size(), -1);
  for (std::size_t u = 0; u < graph.layer.size(); ++u) {
    const int from = start[u];
    const int degree = start[u + 1] - from;
    if (degree == 1) {
      keys.only[u] = items[std::size_t(from)];
    } else {
      keys.single[std::size_t(graph.layer[u])] = false;
    }
    switch (degree) {
      case 0:
        keys.pairs[u] = {int(u), int(u)};
        break;
      case 1:
        keys.pairs[u] = {items[std::size_t(from)], items[std::size_t(from)]};
        break;
      case 2:
        keys.pairs[u] = {items[std::size_t(from)], items[std::size_t(from) + 1]};
        break;
      default:
        keys.pairs[u] = {int(u), int(u)};
        keys.twoAtMost[std::size_t(graph.layer[u])] = false;
        break;
    }
  }
  return keys;
}

// Sort keys of one layer and their buffers, kept across the sweeps.
struct SweepBuffers {
  SweepKeys fromPredecessors;
  SweepKeys fromSuccessors;
  std::vector<std::pair<double, int>> keyed;
  std::vector<int> twiceKey;
  std::vector<int> bucketStart;
  std::vector<int> sorted;
  std::vector<int> group;
};

// A layer whose every node has exactly one neighbour in the layer swept from, as nearly every
// layer of a history: the stable sort by the neighbours' positions groups the nodes by neighbour
// in that layer's order, each group in its current order. They are collected by walking that
// layer's edges, without keys, each node's new position written as it is placed (a group is
// sorted by the old positions first). `onlyFrom` is the only neighbour of each node of the layer
// swept from, towards this one. True when the layer's order changed.
bool sweepSingleLayer(LayerGraph& graph, std::size_t l, bool usePredecessors, const int* onlyFrom,
                      std::vector<int>& group) {
  std::vector<int>& nodes = graph.layers[l];
  const std::vector<int>& fromNodes = graph.layers[usePredecessors ? l - 1 : l + 1];
  const int* start = (usePredecessors ? graph.succStart : graph.predStart).data();
  const int* items = (usePredecessors ? graph.succs : graph.preds).data();
  int* index = graph.index.data();
  int* placed = nodes.data();
  int at = 0;
  bool changed = false;
  for (const int u : fromNodes) {
    const int v = onlyFrom[u];
    if (v >= 0) {
      changed |= placed[at] != v;
      placed[at] = v;
      index[v] = at++;
      continue;
    }
    // Positions within a layer are distinct, so any sort of a group by them is the stable one.
    group.assign(items + start[u], items + start[u + 1]);
    std::sort(group.begin(), group.end(), [index](int a, int b) { return index[a] < index[b]; });
    for (const int w : group) {
      changed |= placed[at] != w;
      placed[at] = w;
      index[w] = at++;
    }
  }
  assert(std::size_t(at) == nodes.size());
  return changed;
}

// True when the layer's order changed.
bool sweepLayer(LayerGraph& graph, std::size_t l, bool usePredecessors, SweepBuffers& buffers) {
  std::vector<int>& nodes = graph.layers[l];
  const int* start = (usePredecessors ? graph.predStart : graph.succStart).data();
  const int* items = (usePredecessors ? graph.preds : graph.succs).data();
  const SweepKeys& keys = usePredecessors ? buffers.fromPredecessors : buffers.fromSuccessors;
  const int* index = graph.index.data();
  const std::size_t k = nodes.size();
  if (buffers.sorted.size() < k) {
    buffers.sorted.resize(k);
    buffers.twiceKey.resize(k);
  }
  if (keys.single[l]) {
    const SweepKeys& fromKeys = usePredecessors ? buffers.fromSuccessors : buffers.fromPredecessors;
    return sweepSingleLayer(graph, l, usePredecessors, fromKeys.only.data(), buffers.group);
  }
  // A key is the mean position of at most two neighbours, or the node's own position, in almost
  // every layer of a history: twice the key is then a small integer, and a counting sort by it
  // keeps equal keys in their current order exactly as the stable sort does.
  // The buffers only grow: resizing them per layer cost as much as the sort.
  int* twiceKey = buffers.twiceKey.data();
  int largest = 0;
  int odd = 0;  // some key a half: without one the buckets are whole positions, half as many
  // Short layers are left to the insertion sort, which beats the buckets' set-up there.
  const bool halves = k >= kBucketSortLayer && keys.twoAtMost[l];
  if (halves) {
    const KeyPair* pairs = keys.pairs.data();
    for (std::size_t i = 0; i < k; ++i) {
      const KeyPair pair = pairs[nodes[i]];
      const int twice = index[pair.a] + index[pair.b];
      twiceKey[i] = twice;
      largest = std::max(largest, twice);
      odd |= twice;
    }
    odd &= 1;
  }
  std::vector<int>& sorted = buffers.sorted;
  if (halves && std::size_t(largest) <= 8 * k + 64) {
    std::vector<int>& bucketStart = buffers.bucketStart;
    const int shift = odd == 0 ? 1 : 0;
    bucketStart.assign(std::size_t(largest >> shift) + 2, 0);
    for (std::size_t i = 0; i < k; ++i) {
      ++bucketStart[std::size_t(twiceKey[i] >> shift) + 1];
    }
    std::partial_sum(bucketStart.begin(), bucketStart.end(), bucketStart.begin());
    // Every key is read: the new positions are written as the nodes are placed.
    int* position = graph.index.data();
    for (std::size_t i = 0; i < k; ++i) {
      const int at = bucketStart[std::size_t(twiceKey[i] >> shift)]++;
      sorted[std::size_t(at)] = nodes[i];
      position[nodes[i]] = at;
    }
  } else {
    std::vector<std::pair<double, int>>& keyed = buffers.keyed;
    keyed.clear();
    for (const int node : nodes) {
      const std::size_t u = std::size_t(node);
      const int from = start[u];
      const int to = start[u + 1];
      double key = double(index[u]);
      if (from != to) {
        double sum = 0.0;
        for (int e = from; e < to; ++e) {
          sum += double(index[items[e]]);
        }
        key = sum / double(to - from);
      }
      keyed.emplace_back(key, node);
    }
    // Short layers by insertion, stable too and without the merge sort's buffer.
    if (k <= 256) {
      for (std::size_t i = 1; i < k; ++i) {
        const std::pair<double, int> item = keyed[i];
        std::size_t j = i;
        for (; j > 0 && item.first < keyed[j - 1].first; --j) {
          keyed[j] = keyed[j - 1];
        }
        keyed[j] = item;
      }
    } else {
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    int* position = graph.index.data();
    for (std::size_t i = 0; i < k; ++i) {
      sorted[i] = keyed[i].second;
      position[sorted[i]] = int(i);
    }
  }
  const bool changed = !std::equal(nodes.begin(), nodes.end(), sorted.begin());
  std::copy(sorted.begin(), sorted.begin() + std::ptrdiff_t(k), nodes.begin());
  return changed;
}

// Barycentre sweeps; keeps the layer lists with the fewest crossings seen.
LayeredCrossings reduceCrossings(LayerGraph& graph) {
  for (const auto& nodes : graph.layers) {
    renumber(graph, nodes);
  }
  CrossingCounter counter(graph);
  std::int64_t best = counter.count(graph);
  LayeredCrossings counts{best, best};
  if (best == 0) {
    return counts;
  }
  std::vector<std::vector<int>> bestLayers = graph.layers;
  SweepBuffers buffers;
  buffers.fromPredecessors = sweepKeys(graph, true);
  buffers.fromSuccessors = sweepKeys(graph, false);
  const std::size_t maxLayer = graph.layers.size() - 1;
  // After a sweep every pair's layer sorted from the other, whose nodes have exactly one
  // neighbour there, is sorted by those neighbours' positions: its edges cross nowhere.
  std::vector<bool> uncrossedDown(maxLayer, false);
  std::vector<bool> uncrossedUp(maxLayer, false);
  for (std::size_t l = 0; l < maxLayer; ++l) {
    uncrossedDown[l] = buffers.fromPredecessors.single[l + 1];
    uncrossedUp[l] = buffers.fromSuccessors.single[l];
  }
  const auto keepIfBetter = [&](const std::vector<bool>& uncrossed) {
    const std::int64_t c = counter.count(graph, &uncrossed);
    if (c < best) {
      best = c;
      bestLayers = graph.layers;
    }
  };
  // A layer's sweep depends only on its order and that of the layer swept from: one that moved
  // nothing moves nothing again until either changes, and is skipped until then, as nearly every
  // sweep is in a history whose branches are short. Versions count each layer's changes.
  struct Settled {
    std::uint32_t own = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t from = 0;
  };
  std::vector<std::uint32_t> version(graph.layers.size(), 0);
  std::vector<Settled> settledDown(graph.layers.size());
  std::vector<Settled> settledUp(graph.layers.size());
  // An iteration that moves nothing would repeat itself to the end: stopping there is exact.
  bool moved = true;
  for (int iteration = 0; iteration < kSweepIterations && best > 0 && moved; ++iteration) {
    moved = false;
    const auto sweep = [&](std::size_t l, bool down) {
      const std::size_t from = down ? l - 1 : l + 1;
      Settled& settled = (down ? settledDown : settledUp)[l];
      if (settled.own != version[l] || settled.from != version[from]) {
        if (sweepLayer(graph, l, down, buffers)) {
          ++version[l];
          counter.layerChanged(l);
          moved = true;
        } else {
          settled = {version[l], version[from]};
        }
      }
    };
    for (std::size_t l = 1; l <= maxLayer; ++l) {
      sweep(l, true);
    }
    keepIfBetter(uncrossedDown);
    for (std::size_t l = maxLayer; l-- > 0;) {
      sweep(l, false);
    }
    keepIfBetter(uncrossedUp);
  }
  graph.layers = std::move(bestLayers);
  for (const auto& nodes : graph.layers) {
    renumber(graph, nodes);
  }
  counts.final = best;
  return counts;
}

class LayerPlacer {
public:
  // The tightest packing of every layer depends only on the widths in the final order, so its
  // offsets are computed once for all passes, as is every node's only neighbour above and below
  // where it has exactly one, as nearly every node of a history has.
  LayerPlacer(LayerGraph& graph, double nodeGap) : graph_(graph) {
    const std::size_t count = graph.layer.size();
    offsets_.resize(count);
    for (const auto& nodes : graph.layers) {
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::size_t u = std::size_t(nodes[i]);
        offsets_[u] = i == 0 ? 0.0 : offsets_[u - 1] + (graph.width[u - 1] + graph.width[u]) / 2.0 + nodeGap;
      }
    }
    // A node without exactly one neighbour names itself, and is listed for its own pull.
    const auto onlyNeighbours = [count, &graph](const std::vector<int>& start, const std::vector<int>& items,
                                                Neighbours& neighbours) {
      neighbours.only.resize(count);
      neighbours.othersStart.assign(graph.layers.size() + 1, 0);
      for (std::size_t u = 0; u < count; ++u) {
        const bool one = start[u + 1] - start[u] == 1;
        neighbours.only[u] = one ? items[std::size_t(start[u])] : int(u);
        if (!one) {
          neighbours.others.push_back(int(u));
          ++neighbours.othersStart[std::size_t(graph.layer[u]) + 1];
        }
      }
      std::partial_sum(neighbours.othersStart.begin(), neighbours.othersStart.end(),
                       neighbours.othersStart.begin());
    };
    onlyNeighbours(graph.predStart, graph.preds, preds_);
    onlyNeighbours(graph.succStart, graph.succs, succs_);
  }

  // Least-squares fit to the pull of the neighbours, keeping the order and the minimum
  // separation, by pool adjacent violators over the offsets of the tightest packing. True when
  // `detect` and some x changed: once one layer of a pass has moved, the others need not be
  // compared, and the placing loop is then one the compiler can vectorise.
  bool place(std::size_t l, bool usePredecessors, bool detect) {
    // After the final numbering a layer's nodes are consecutive numbers in their order.
    const std::vector<int>& nodes = graph_.layers[l];
    const std::size_t k = nodes.size();
    if (k == 0) {
      return false;
    }
    const std::size_t first = std::size_t(nodes.front());
    assert(std::size_t(nodes.back()) == first + k - 1);
    const Neighbours& neighbours = usePredecessors ? preds_ : succs_;
    const int* only = neighbours.only.data() + first;
    const double* offsets = offsets_.data() + first;
    const double* allX = graph_.x.data();
    double* x = graph_.x.data() + first;
    // The targets first, in a loop of independent iterations, then the pooling over them.
    // Buffers only grow: shrinking and regrowing them per layer cost as much as the pooling.
    if (targets_.size() < k) {
      targets_.resize(k);
      blockFirst_.resize(k + 1);
      blockSum_.resize(k);
      blockMean_.resize(k);
    }
    double* targets = targets_.data();
    // Every node as if it had one neighbour (the sum over one is the mean the division would
    // give), without a branch; the others are pulled again after.
    std::size_t i = 0;
#if defined(__SSE2__)
    // Two nodes at a time: the same operations on each, in the same order.
    const __m128d own = _mm_set1_pd(kOwnWeight);
    const __m128d pulled = _mm_set1_pd(kNeighbourWeight);
    const __m128d zero = _mm_setzero_pd();
    for (; i + 2 <= k; i += 2) {
      const __m128d neighbour =
          _mm_loadh_pd(_mm_load_sd(allX + std::size_t(only[i])), allX + std::size_t(only[i + 1]));
      const __m128d desired =
          _mm_add_pd(_mm_mul_pd(own, _mm_loadu_pd(x + i)), _mm_mul_pd(pulled, _mm_add_pd(zero, neighbour)));
      _mm_storeu_pd(targets + i, _mm_sub_pd(desired, _mm_loadu_pd(offsets + i)));
    }
#endif
    for (; i < k; ++i) {
      targets[i] = (kOwnWeight * x[i] + kNeighbourWeight * (0.0 + allX[std::size_t(only[i])])) - offsets[i];
    }
    for (int e = neighbours.othersStart[l]; e < neighbours.othersStart[l + 1]; ++e) {
      const std::size_t u = std::size_t(neighbours.others[std::size_t(e)]);
      targets[u - first] = pull(u, usePredecessors) - offsets[u - first];
    }
    // A pooled run of the layer's nodes from its first; its count is the run's length, a whole
    // number held exactly.
    std::size_t* blockFirst = blockFirst_.data();
    double* blockSum = blockSum_.data();
    double* blockMean = blockMean_.data();
    // The last block is held in registers; a node that breaks no order pushes it and starts
    // the next, as for nearly every node.
    std::size_t top = 0;  // blocks below the last
    std::size_t lastFirst = 0;
    double lastSum = targets[0];
    double lastMean = lastSum;
    // Blocks of more than one node lie between these places on the stack: those below were
    // pushed unmerged and never popped, those above pushed after the last pooling.
    std::size_t pooledLow = k;
    std::size_t pooledHigh = 0;
    for (std::size_t i = 1; i < k; ++i) {
      const double t = targets[i];
      if (!(t < lastMean)) {
        blockFirst[top] = lastFirst;
        blockSum[top] = lastSum;
        blockMean[top] = lastMean;
        ++top;
        lastFirst = i;
        lastSum = t;
        lastMean = t;
        continue;
      }
      lastSum = lastSum + t;
      lastMean = lastSum / double(i + 1 - lastFirst);
      while (top > 0 && lastMean < blockMean[top - 1]) {
        --top;
        lastFirst = blockFirst[top];
        lastSum = blockSum[top] + lastSum;
        lastMean = lastSum / double(i + 1 - lastFirst);
      }
      pooledLow = std::min(pooledLow, top);
      pooledHigh = top;
    }
    blockFirst[top] = lastFirst;
    blockSum[top] = lastSum;
    blockMean[top] = lastMean;
    ++top;
    blockFirst[top] = k;
    // A block of one node has its target as its mean: only the pooled blocks write their mean
    // over their targets, and every node is placed in one loop without blocks.
    for (std::size_t b = pooledLow; b <= pooledHigh && b < top; ++b) {
      if (blockFirst[b + 1] - blockFirst[b] > 1) {
        std::fill(targets + blockFirst[b], targets + blockFirst[b + 1], blockMean[b]);
      }
    }
    std::size_t j = 0;
    bool changed = false;
#if defined(__SSE2__)
    // The comparison not-equal is true for NaN as the scalar one is.
    int differing = 0;
    for (; j + 2 <= k; j += 2) {
      const __m128d placed = _mm_add_pd(_mm_loadu_pd(offsets + j), _mm_loadu_pd(targets + j));
      if (detect) {
        differing |= _mm_movemask_pd(_mm_cmpneq_pd(placed, _mm_loadu_pd(x + j)));
      }
      _mm_storeu_pd(x + j, placed);
    }
    changed = differing != 0;
#endif
    for (; j < k; ++j) {
      const double placed = offsets[j] + targets[j];
      changed |= placed != x[j];
      x[j] = placed;
    }
    return detect && changed;
  }

private:
  // The desired x of a node without exactly one neighbour on the side given.
  double pull(std::size_t u, bool usePredecessors) const {
    const int* start = (usePredecessors ? graph_.predStart : graph_.succStart).data();
    const int* items = (usePredecessors ? graph_.preds : graph_.succs).data();
    const double* allX = graph_.x.data();
    const int from = start[u];
    const int to = start[u + 1];
    if (from == to) {
      return allX[u];
    }
    // Half the sum over two is the same number the division gives.
    double sum = 0.0 + allX[std::size_t(items[from])];
    double mean = sum;
    if (to - from == 2) {
      sum += allX[std::size_t(items[from + 1])];
      mean = sum * 0.5;
    } else if (to - from > 2) {
      for (int e = from + 1; e < to; ++e) {
        sum += allX[std::size_t(items[e])];
      }
      mean = sum / double(to - from);
    }
    return kOwnWeight * allX[u] + kNeighbourWeight * mean;
  }

  LayerGraph& graph_;
  std::vector<double> offsets_;
  struct Neighbours {
    std::vector<int> only;         // per node: its only neighbour, or itself
    std::vector<int> others;       // the nodes without exactly one neighbour, layer by layer
    std::vector<int> othersStart;  // per layer, into `others`
  };
  Neighbours preds_;
  Neighbours succs_;
  std::vector<double> targets_;
  std::vector<std::size_t> blockFirst_;
  std::vector<double> blockSum_;
  std::vector<double> blockMean_;
};

void assignCoordinates(LayerGraph& graph, double nodeGap, double layerGap) {
  const std::size_t layerCount = graph.layers.size();
  graph.band.assign(layerCount, 0.0);
  for (std::size_t u = 0; u < graph.layer.size(); ++u) {
    double& band = graph.band[std::size_t(graph.layer[u])];
    band = std::max(band, graph.height[u]);
  }
  graph.x.assign(graph.layer.size(), 0.0);
  graph.y.assign(graph.layer.size(), 0.0);
  double cursorY = 0.0;
  for (std::size_t l = 0; l < layerCount; ++l) {
    cursorY += graph.band[l] / 2.0;
    double cursorX = 0.0;
    for (const int node : graph.layers[l]) {
      const std::size_t u = std::size_t(node);
      graph.y[u] = cursorY;
      cursorX += graph.width[u] / 2.0;
      graph.x[u] = cursorX;
      cursorX += graph.width[u] / 2.0 + nodeGap;
    }
    const double half = (cursorX - nodeGap) / 2.0;
    for (const int node : graph.layers[l]) {
      graph.x[std::size_t(node)] -= half;
    }
    cursorY += graph.band[l] / 2.0 + layerGap;
  }
  LayerPlacer placer(graph, nodeGap);
  const std::size_t maxLayer = layerCount - 1;
  // A pass that moves nothing has reached the fixed point: the remaining passes are skipped.
  bool moved = true;
  for (int pass = 0; maxLayer > 0 && pass < kPlacementPasses && moved; ++pass) {
    moved = false;
    for (std::size_t l = 1; l <= maxLayer; ++l) {
      moved = placer.place(l, true, !moved) || moved;
    }
    for (std::size_t l = maxLayer; l-- > 0;) {
      moved = placer.place(l, false, !moved) || moved;
    }
  }
}

struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  void add(double x0, double y0, double x1, double y1) {
    minX = std::min(minX, x0);
    minY = std::min(minY, y0);
    maxX = std::max(maxX, x1);
    maxY = std::max(maxY, y1);
  }
  void addX(double x) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
  void addY(double y) {
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  bool usable() const {
    return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY) &&
           minX < maxX && minY < maxY;
  }
};

// A vertical piece is written as a straight cubic; any other leaves and enters vertically.
// `add` takes each point; the first piece gives the route's start point too.
template <typename Add>
void appendSegment(Add& add, bool first, double x0, double y0, double x1, double y1) {
  if (first) {
    add(x0, y0);
  }
  const double dy = y1 - y0;
  if (std::abs(x0 - x1) < 1e-9) {
    add(x0, y0 + dy / 3.0);
    add(x0, y0 + 2.0 * dy / 3.0);
  } else {
    add(x0, y0 + 0.4 * dy);
    add(x1, y1 - 0.4 * dy);
  }
  add(x1, y1);
}

// Calls `add` with each point of the route along a chain of nodes, in order.
template <typename Add>
void routeAlong(const LayerGraph& graph, const int* chain, int count, Add&& add) {
  constexpr double kSlack = 1e-8;
  bool first = true;
  const auto piece = [&](double x0, double y0, double x1, double y1) {
    appendSegment(add, first, x0, y0, x1, y1);
    first = false;
  };
  const std::size_t parent = std::size_t(chain[0]);
  LayeredPoint current{graph.x[parent], graph.y[parent] + graph.height[parent] / 2.0};
  for (int i = 0; i + 1 < count; ++i) {
    const int a = chain[i];
    const int b = chain[i + 1];
    const std::size_t bu = std::size_t(b);
    const double bottomA = graph.bandBottom(a);
    if (bottomA - kSlack > current.y) {
      piece(current.x, current.y, current.x, bottomA);
    }
    const double topB = graph.bandTop(b);
    piece(current.x, bottomA, graph.x[bu], topB);
    const double endY = graph.vertex[bu] >= 0 ? graph.y[bu] - graph.height[bu] / 2.0 : graph.bandBottom(b);
    if (endY - kSlack > topB) {
      piece(graph.x[bu], topB, graph.x[bu], endY);
    }
    current = {graph.x[bu], endY};
  }
}

// Vertex numbers by id in open addressing over one flat list: no allocation per vertex.
class IdNumbers {
public:
  IdNumbers(const std::vector<LayeredVertex>& vertices, const std::vector<std::size_t>& order)
      : vertices_(vertices), order_(order), slots_(std::bit_ceil(2 * order.size() + 1), -1) {}
  // False when the id has a number already.
  bool add(std::string_view id, int number) {
    std::size_t at = slotOf(id);
    for (; slots_[at] >= 0; at = (at + 1) & (slots_.size() - 1)) {
      if (idOf(slots_[at]) == id) {
        return false;
      }
    }
    slots_[at] = number;
    return true;
  }
  // -1 for an id naming no vertex.
  int find(std::string_view id) const {
    for (std::size_t at = slotOf(id); slots_[at] >= 0; at = (at + 1) & (slots_.size() - 1)) {
      if (idOf(slots_[at]) == id) {
        return slots_[at];
      }
    }
    return -1;
  }

private:
  std::size_t slotOf(std::string_view id) const {
    return std::hash<std::string_view>{}(id) & (slots_.size() - 1);
  }
  std::string_view idOf(int number) const { return vertices_[order_[std::size_t(number)]].id; }

  const std::vector<LayeredVertex>& vertices_;
  const std::vector<std::size_t>& order_;
  std::vector<int> slots_;
};

// The vertices numbered by id bytes, so that every later tie is independent of the input order.
struct VertexNumbering {
  VertexNumbering(const std::vector<LayeredVertex>& vertices, std::vector<std::size_t> numbered)
      : order(std::move(numbered)), numberOf(vertices, order) {}
  VertexNumbering(const VertexNumbering&) = delete;
  VertexNumbering& operator=(const VertexNumbering&) = delete;

  const std::vector<std::size_t> order;  // number -> input index
  IdNumbers numberOf;
};

// Nothing when an id is empty or repeated or a size unusable.
std::unique_ptr<VertexNumbering> numberVertices(const std::vector<LayeredVertex>& vertices) {
  const std::size_t n = vertices.size();
  // Sorted by the ids' first eight bytes as one number first, the bytes compared only on a tie:
  // the same order, as a lower number means a lower byte or an id ending before the other.
  struct Keyed {
    std::uint64_t head;
    std::size_t index;
  };
  std::vector<Keyed> keyed(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& id = vertices[i].id;
    std::uint64_t head = 0;
    for (std::size_t b = 0; b < 8; ++b) {
      head = head << 8 | (b < id.size() ? std::uint64_t(std::uint8_t(id[b])) : 0);
    }
    keyed[i] = {head, i};
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    return a.head != b.head ? a.head < b.head : vertices[a.index].id < vertices[b.index].id;
  });
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) {
    order[i] = keyed[i].index;
  }
  auto numbering = std::make_unique<VertexNumbering>(vertices, std::move(order));
  for (std::size_t i = 0; i < n; ++i) {
    const LayeredVertex& v = vertices[numbering->order[i]];
    const bool sized = std::isfinite(v.width) && v.width > 0.0 && std::isfinite(v.height) && v.height > 0.0;
    if (v.id.empty() || !sized || !numbering->numberOf.add(v.id, int(i))) {
      return nullptr;
    }
  }
  return numbering;
}

// Parent and child lists as compressed rows: one list each instead of one per vertex.
struct VertexRows {
  std::vector<int> parentStart;
  std::vector<int> parentList;
  std::vector<int> childStart;
  std::vector<int> childList;  // children in ascending order, as the vertices are visited in that order

  std::span<const int> parentsOf(std::size_t i) const {
    return std::span<const int>(parentList.data() + parentStart[i], parentList.data() + parentStart[i + 1]);
  }
};

// Nothing when a vertex is its own parent; parents that name no vertex are left out.
std::optional<VertexRows> vertexRows(const std::vector<LayeredVertex>& vertices,
                                     const VertexNumbering& numbering) {
  const std::size_t n = vertices.size();
  VertexRows rows;
  rows.parentStart.assign(n + 1, 0);
  rows.parentList.reserve(n);
  std::vector<int>& parentList = rows.parentList;
  for (std::size_t i = 0; i < n; ++i) {
    const auto first = parentList.end() - parentList.begin();
    for (const std::string& parentId : vertices[numbering.order[i]].parentIds) {
      const int found = numbering.numberOf.find(parentId);
      if (found < 0) {
        continue;
      }
      if (found == int(i)) {
        return std::nullopt;
      }
      parentList.push_back(found);
    }
    std::sort(parentList.begin() + first, parentList.end());
    parentList.erase(std::unique(parentList.begin() + first, parentList.end()), parentList.end());
    rows.parentStart[i + 1] = int(parentList.size());
  }
  rows.childStart.assign(n + 1, 0);
  for (const int p : parentList) {
    ++rows.childStart[std::size_t(p) + 1];
  }
  std::partial_sum(rows.childStart.begin(), rows.childStart.end(), rows.childStart.begin());
  rows.childList.resize(parentList.size());
  std::vector<int> fill(rows.childStart.begin(), rows.childStart.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    for (const int p : rows.parentsOf(i)) {
      rows.childList[std::size_t(fill[std::size_t(p)]++)] = int(i);
    }
  }
  return rows;
}

// Longest path from the roots; nothing when a vertex is never popped, as it sits on a cycle.
std::optional<std::vector<int>> longestPathLayers(const VertexRows& rows, std::size_t n) {
  std::vector<int> layerOf(n, 0);
  std::vector<std::size_t> inDegree(n);
  std::vector<int> stack;
  for (std::size_t i = 0; i < n; ++i) {
    inDegree[i] = rows.parentsOf(i).size();
    if (inDegree[i] == 0) {
      stack.push_back(int(i));
    }
  }
  std::size_t visited = 0;
  while (!stack.empty()) {
    const std::size_t u = std::size_t(stack.back());
    stack.pop_back();
    ++visited;
    for (int k = rows.childStart[u]; k < rows.childStart[u + 1]; ++k) {
      const int c = rows.childList[std::size_t(k)];
      layerOf[std::size_t(c)] = std::max(layerOf[std::size_t(c)], layerOf[u] + 1);
      if (--inDegree[std::size_t(c)] == 0) {
        stack.push_back(c);
      }
    }
  }
  if (visited < n) {
    return std::nullopt;
  }
  return layerOf;
}

// The layer graph with a dummy node for every layer an edge passes, and each edge's chain of nodes.
struct ChainedLayers {
  LayerGraph graph;
  std::vector<int> nodeOf;  // vertex number -> node
  std::vector<EdgeChain> edges;
  std::vector<int> chainNodes;
  std::vector<std::pair<int, int>> links;
};

// Each layer's size is known up front, so the nodes are numbered layer by layer as they are made,
// each layer's vertices first by number, then its dummies edge by edge.
ChainedLayers chainLayers(const std::vector<LayeredVertex>& vertices, const VertexNumbering& numbering,
                          const VertexRows& rows, const std::vector<int>& layerOf) {
  const std::size_t n = vertices.size();
  ChainedLayers chained;
  LayerGraph& graph = chained.graph;
  const int maxLayer = *std::max_element(layerOf.begin(), layerOf.end());
  const std::size_t layerCount = std::size_t(maxLayer) + 1;
  std::vector<int> layerStart(layerCount + 1, 0);
  {
    std::vector<int> spanning(layerCount + 1, 0);  // dummies starting minus ending, per layer
    for (std::size_t u = 0; u < n; ++u) {
      ++layerStart[std::size_t(layerOf[u]) + 1];
      for (const int p : rows.parentsOf(u)) {
        ++spanning[std::size_t(layerOf[std::size_t(p)]) + 1];
        --spanning[std::size_t(layerOf[u])];
      }
    }
    int open = 0;
    for (std::size_t l = 0; l < layerCount; ++l) {
      open += spanning[l];
      layerStart[l + 1] += layerStart[l] + open;
    }
  }
  const std::size_t nodeCount = std::size_t(layerStart[layerCount]);
  const std::size_t dummies = nodeCount - n;
  graph.layer.resize(nodeCount);
  graph.vertex.assign(nodeCount, -1);
  graph.width.assign(nodeCount, kDummyWidth);
  graph.height.assign(nodeCount, 0.0);
  graph.index.assign(nodeCount, 0);
  graph.layers.resize(layerCount);
  std::vector<int> nextInLayer(layerStart.begin(), layerStart.end() - 1);
  const auto addNode = [&](int l) {
    const int node = nextInLayer[std::size_t(l)]++;
    graph.layer[std::size_t(node)] = l;
    return node;
  };
  std::vector<int>& nodeOf = chained.nodeOf;
  nodeOf.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const LayeredVertex& v = vertices[numbering.order[i]];
    const int node = addNode(layerOf[i]);
    graph.vertex[std::size_t(node)] = int(i);
    graph.width[std::size_t(node)] = v.width;
    graph.height[std::size_t(node)] = v.height;
    nodeOf[i] = node;
  }
  const std::size_t edgeCount = rows.parentList.size();
  std::vector<EdgeChain>& edges = chained.edges;
  edges.reserve(edgeCount);
  std::vector<int>& chainNodes = chained.chainNodes;
  chainNodes.reserve(2 * edgeCount + dummies);
  std::vector<std::pair<int, int>>& links = chained.links;
  links.reserve(edgeCount + dummies);
  for (std::size_t u = 0; u < n; ++u) {
    for (const int p : rows.parentsOf(u)) {
      EdgeChain edge{p, int(u), int(chainNodes.size()), 0};
      chainNodes.push_back(nodeOf[std::size_t(p)]);
      for (int l = layerOf[std::size_t(p)] + 1; l < layerOf[u]; ++l) {
        chainNodes.push_back(addNode(l));
      }
      chainNodes.push_back(nodeOf[u]);
      edge.count = int(chainNodes.size()) - edge.first;
      for (int k = edge.first; k + 1 < edge.first + edge.count; ++k) {
        links.emplace_back(chainNodes[std::size_t(k)], chainNodes[std::size_t(k) + 1]);
      }
      edges.push_back(edge);
    }
  }
  for (std::size_t l = 0; l < layerCount; ++l) {
    graph.layers[l].resize(std::size_t(layerStart[l + 1] - layerStart[l]));
    std::iota(graph.layers[l].begin(), graph.layers[l].end(), layerStart[l]);
  }
  buildRows(int(nodeCount), links, true, graph.succStart, graph.succs);
  buildRows(int(nodeCount), links, false, graph.predStart, graph.preds);
  return chained;
}

// The extent of the cards and of every route point, without building the routes. A route's
// points lie at the x of its chain's nodes, copied, and on the y of its pieces' ends: a card's
// bottom or top, or a band's bottom line below a node with a successor or top line above a node
// with a predecessor, taken once per layer as a layer's nodes share their y. A control point
// lies between its piece's ends, as a third, two thirds or 0.4 of a difference added to a number
// never leaves the range of the two numbers; only twice a difference can overflow, on a drawing
// taller than a quarter of the largest double, whose routes are then walked for their extent.
Bounds placedBounds(const LayerGraph& graph, const ChainedLayers& chained) {
  Bounds bounds;
  std::size_t node = 0;
  for (const std::vector<int>& nodes : graph.layers) {
    bool below = false;
    bool above = false;
    for (const std::size_t end = node + nodes.size(); node < end; ++node) {
      const double x = graph.x[node];
      if (graph.vertex[node] >= 0) {
        const double hw = graph.width[node] / 2.0;
        const double hh = graph.height[node] / 2.0;
        bounds.add(x - hw, graph.y[node] - hh, x + hw, graph.y[node] + hh);
      } else {
        bounds.addX(x);
      }
      above |= graph.predStart[node + 1] != graph.predStart[node];
      below |= graph.succStart[node + 1] != graph.succStart[node];
    }
    if (above) {
      bounds.addY(graph.bandTop(nodes.front()));
    }
    if (below) {
      bounds.addY(graph.bandBottom(nodes.front()));
    }
  }
  if (bounds.maxY - bounds.minY > std::numeric_limits<double>::max() / 4.0) {
    for (const EdgeChain& edge : chained.edges) {
      routeAlong(graph, chained.chainNodes.data() + edge.first, edge.count,
                 [&bounds](double x, double y) { bounds.add(x, y, x, y); });
    }
  }
  return bounds;
}

// Writes the placed graph into `result`, shifted so that its bounds start at zero; false when
// the bounds are unusable. Each route is built in a list that stays in cache and written out
// shifted, so that the points are written once.
bool writePlacedLayout(const std::vector<LayeredVertex>& vertices, const VertexNumbering& numbering,
                       const VertexRows& rows, const std::vector<int>& layerOf, const ChainedLayers& chained,
                       LayeredDag& result) {
  const std::size_t n = vertices.size();
  const std::vector<std::size_t>& order = numbering.order;
  const LayerGraph& graph = chained.graph;
  const Bounds bounds = placedBounds(graph, chained);
  if (!bounds.usable()) {
    return false;
  }
  for (std::size_t u = 0; u < n; ++u) {
    result.routes[order[u]].reserve(rows.parentsOf(u).size());
  }
  for (const EdgeChain& edge : chained.edges) {
    const int* chain = chained.chainNodes.data() + edge.first;
    LayeredRoute& route = result.routes[order[std::size_t(edge.to)]].emplace_back();
    route.fromId = vertices[order[std::size_t(edge.from)]].id;
    // Counted first, so that the points are written once, shifted, into a list of their size.
    std::size_t count = 0;
    routeAlong(graph, chain, edge.count, [&count](double, double) { ++count; });
    route.points.resize(count);
    LayeredPoint* point = route.points.data();
    routeAlong(graph, chain, edge.count, [&point, &bounds](double x, double y) {
      *point++ = {x - bounds.minX, y - bounds.minY};
    });
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t u = std::size_t(chained.nodeOf[i]);
    result.positions[order[i]] = {graph.x[u] - bounds.minX, graph.y[u] - bounds.minY};
    result.layers[order[i]] = layerOf[i];
  }
  result.width = bounds.maxX - bounds.minX;
  result.height = bounds.maxY - bounds.minY;
  return true;
}

}  // namespace

LayeredDag layoutLayeredDag(const std::vector<LayeredVertex>& vertices, double nodeGap, double layerGap,
                            LayeredCrossings* crossings) {
  const std::size_t n = vertices.size();
  LayeredDag result;
  if (crossings != nullptr) {
    *crossings = {};
  }
  result.positions.assign(n, LayeredPoint{});
  result.layers.assign(n, 0);
  result.routes.assign(n, {});
  if (!std::isfinite(nodeGap) || nodeGap < 0.0 || !std::isfinite(layerGap) || layerGap < 1.0) {
    return result;
  }
  if (n == 0) {
    result.ok = true;
    return result;
  }
  const std::unique_ptr<const VertexNumbering> numbering = numberVertices(vertices);
  if (!numbering) {
    return result;
  }
  const std::optional<VertexRows> rows = vertexRows(vertices, *numbering);
  if (!rows) {
    return result;
  }
  const std::optional<std::vector<int>> layerOf = longestPathLayers(*rows, n);
  if (!layerOf) {
    return result;
  }
  ChainedLayers chained = chainLayers(vertices, *numbering, *rows, *layerOf);
  const LayeredCrossings counts = reduceCrossings(chained.graph);
  // Again in the final order, so that the placement passes run over consecutive numbers.
  const std::vector<int> finalId = relabelLayerMajor(chained.graph, chained.chainNodes);
  for (int& node : chained.nodeOf) {
    node = finalId[std::size_t(node)];
  }
  if (crossings != nullptr) {
    *crossings = counts;
  }
  assignCoordinates(chained.graph, nodeGap, layerGap);
  result.ok = writePlacedLayout(vertices, *numbering, *rows, *layerOf, chained, result);
  return result;
}

}  // namespace velto::app
