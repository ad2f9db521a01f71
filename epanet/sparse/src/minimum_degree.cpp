#include "minimum_degree.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace velto::epanet::sparse {
namespace {

enum class State : std::uint8_t {
  Variable,  // not yet eliminated, the representative of its supervariable
  Element,   // eliminated; its boundary is elementVars
  Absorbed,  // an element merged into a later one
  Merged,    // a variable folded into an indistinguishable one
};

// Doubly linked lists of variables by degree, so that the minimum is found in amortised O(1).
class DegreeLists {
public:
  explicit DegreeLists(int n)
      : head_(static_cast<std::size_t>(n) + 1, -1),
        next_(static_cast<std::size_t>(n), -1),
        previous_(static_cast<std::size_t>(n), -1),
        degree_(static_cast<std::size_t>(n), -1) {}

  void insert(int v, int degree) {
    const auto d = static_cast<std::size_t>(degree);
    degree_[at(v)] = degree;
    previous_[at(v)] = -1;
    next_[at(v)] = head_[d];
    if (head_[d] >= 0) {
      previous_[at(head_[d])] = v;
    }
    head_[d] = v;
    minimum_ = std::min(minimum_, degree);
  }

  void remove(int v) {
    const int d = degree_[at(v)];
    if (d < 0) {
      return;
    }
    if (previous_[at(v)] >= 0) {
      next_[at(previous_[at(v)])] = next_[at(v)];
    } else {
      head_[static_cast<std::size_t>(d)] = next_[at(v)];
    }
    if (next_[at(v)] >= 0) {
      previous_[at(next_[at(v)])] = previous_[at(v)];
    }
    degree_[at(v)] = -1;
  }

  // Removes and returns a variable of least degree, or -1 when none is left.
  int popMinimum() {
    while (minimum_ < static_cast<int>(head_.size()) && head_[static_cast<std::size_t>(minimum_)] < 0) {
      ++minimum_;
    }
    if (minimum_ >= static_cast<int>(head_.size())) {
      return -1;
    }
    const int v = head_[static_cast<std::size_t>(minimum_)];
    remove(v);
    return v;
  }

private:
  static std::size_t at(int v) { return static_cast<std::size_t>(v); }

  std::vector<int> head_;
  std::vector<int> next_;
  std::vector<int> previous_;
  std::vector<int> degree_;
  int minimum_ = 0;
};

// Lists of vertices kept one after another in a single array, so that the ordering allocates a
// few times in all instead of a few times for every vertex (which, on the small networks files
// hold, was most of its time). A list that outgrows its room moves to the end of the array; the
// room it leaves is not used again: the lists only ever shrink, or grow by one element at a time.
class VertexLists {
public:
  struct List {
    int begin = 0;
    int size = 0;
    int capacity = 0;
  };

  // Room for `room` entries at first (not cleared: every entry is written before it is read).
  explicit VertexLists(std::size_t room)
      : room_(std::max<std::size_t>(room, 16)), items_(std::make_unique_for_overwrite<int[]>(room_)) {}

  int* begin(const List& l) { return items_.get() + l.begin; }
  int* end(const List& l) { return items_.get() + l.begin + l.size; }
  std::span<int> items(const List& l) { return {begin(l), static_cast<std::size_t>(l.size)}; }

  // Fresh room for a copy of [first, last), which must not lie in the lists themselves.
  List make(const int* first, const int* last) {
    const auto count = static_cast<std::size_t>(last - first);
    List l;
    l.begin = take(count);
    l.size = static_cast<int>(count);
    l.capacity = l.size;
    // A loop rather than a call: most lists hold a few entries.
    int* to = begin(l);
    for (const int* from = first; from != last; ++from)
      *to++ = *from;
    return l;
  }

  void push(List& l, int v) {
    if (l.size == l.capacity)
      grow(l);
    items_[static_cast<std::size_t>(l.begin + l.size++)] = v;
  }

  // Keeps the order of what stays. A plain loop: the lists are a few entries long.
  template <class Drop>
  void eraseIf(List& l, Drop drop) {
    int* kept = begin(l);
    for (const int v : items(l)) {
      if (!drop(v))
        *kept++ = v;
    }
    l.size = static_cast<int>(kept - begin(l));
  }

  static void release(List& l) { l = List{}; }

private:
  int take(std::size_t count) {
    if (used_ + count > room_) {
      const std::size_t room = std::max(2 * room_, used_ + count);
      auto items = std::make_unique_for_overwrite<int[]>(room);
      std::copy_n(items_.get(), used_, items.get());
      items_ = std::move(items);
      room_ = room;
    }
    const auto at = static_cast<int>(used_);
    used_ += count;
    return at;
  }

  void grow(List& l) {
    const int capacity = std::max(4, 2 * l.capacity);
    const int moved = take(static_cast<std::size_t>(capacity));
    std::copy_n(begin(l), l.size, items_.get() + moved);
    l.begin = moved;
    l.capacity = capacity;
  }

  std::size_t room_;
  std::unique_ptr<int[]> items_;
  std::size_t used_ = 0;
};

class QuotientGraph {
public:
  explicit QuotientGraph(const Adjacency& graph)
      : n_(static_cast<int>(graph.start.size()) - 1),
        state_(size(), State::Variable),
        weight_(size(), 1),
        nextMember_(size(), -1),
        lastMember_(size()),
        mark_(size(), 0),
        inBoundary_(size(), 0),
        // The adjacency, then room for the elements' boundaries and lists as they come.
        store_(3 * graph.neighbour.size() + 4 * size()),
        variables_(size()),
        elements_(size()),
        elementVars_(size()),
        lists_(n_) {
    for (int v = 0; v < n_; ++v) {
      const int* first = graph.neighbour.data() + graph.start[at(v)];
      const int* last = graph.neighbour.data() + graph.start[at(v) + 1];
      variables_[at(v)] = store_.make(first, last);
      lastMember_[at(v)] = v;
      lists_.insert(v, variables_[at(v)].size);
    }
  }

  std::vector<int> order() {
    std::vector<int> order;
    order.reserve(size());
    for (int p = lists_.popMinimum(); p >= 0; p = lists_.popMinimum()) {
      eliminate(p);
      for (int member = p; member >= 0; member = nextMember_[at(member)]) {
        order.push_back(member);
      }
    }
    return order;
  }

private:
  using List = VertexLists::List;

  static std::size_t at(int v) { return static_cast<std::size_t>(v); }
  std::size_t size() const { return static_cast<std::size_t>(n_); }

  // Turns p into an element whose boundary is every variable it reaches, absorbing the elements
  // it touches, then refreshes the neighbours' lists and degrees.
  void eliminate(int p) {
    const std::uint32_t stamp = nextStamp();
    mark_[at(p)] = stamp;
    // Gathered in one vector kept across pivots; the element keeps a copy of its own size.
    std::vector<int>& boundary = boundary_;
    boundary.clear();
    for (const int v : store_.items(variables_[at(p)])) {
      reach(v, stamp, boundary);
    }
    for (const int e : store_.items(elements_[at(p)])) {
      if (state_[at(e)] != State::Element) {
        continue;
      }
      for (const int v : store_.items(elementVars_[at(e)])) {
        reach(v, stamp, boundary);
      }
      state_[at(e)] = State::Absorbed;
      VertexLists::release(elementVars_[at(e)]);
    }
    state_[at(p)] = State::Element;
    VertexLists::release(variables_[at(p)]);
    VertexLists::release(elements_[at(p)]);
    for (const int v : boundary) {
      lists_.remove(v);
      prune(v, p, stamp);
    }
    mergeIndistinguishable(boundary);
    std::erase_if(boundary, [&](int v) { return state_[at(v)] != State::Variable; });
    elementVars_[at(p)] = store_.make(boundary.data(), boundary.data() + boundary.size());
    // Each variable of the new element counts all of the element's boundary: its weight is summed
    // once, and each degree adds only what lies outside it.
    ++pivot_;
    int boundaryWeight = 0;
    for (const int v : boundary) {
      inBoundary_[at(v)] = pivot_;
      boundaryWeight += weight_[at(v)];
    }
    for (const int v : boundary) {
      lists_.insert(v, externalDegree(v, p, boundaryWeight));
    }
  }

  void reach(int v, std::uint32_t stamp, std::vector<int>& boundary) {
    if (state_[at(v)] == State::Variable && mark_[at(v)] != stamp) {
      mark_[at(v)] = stamp;
      boundary.push_back(v);
    }
  }

  // v keeps its live elements plus p, and only the variables that p does not already reach.
  void prune(int v, int p, std::uint32_t stamp) {
    List& elements = elements_[at(v)];
    store_.eraseIf(elements, [&](int e) { return state_[at(e)] != State::Element; });
    store_.push(elements, p);
    store_.eraseIf(variables_[at(v)],
                   [&](int w) { return state_[at(w)] != State::Variable || mark_[at(w)] == stamp; });
  }

  // Variables of the boundary with the same variables and elements are indistinguishable: they
  // would be eliminated one after the other with the same fill, so they go together.
  void mergeIndistinguishable(const std::vector<int>& boundary) {
    std::vector<std::pair<std::uint64_t, int>>& keyed = keyed_;
    keyed.clear();
    for (const int v : boundary) {
      keyed.emplace_back(hashOf(v), v);
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      const int v = keyed[i].second;
      if (state_[at(v)] != State::Variable) {
        continue;
      }
      for (std::size_t j = i + 1; j < keyed.size() && keyed[j].first == keyed[i].first; ++j) {
        const int w = keyed[j].second;
        if (state_[at(w)] == State::Variable && sameNeighbourhood(v, w)) {
          absorbVariable(v, w);
        }
      }
    }
  }

  std::uint64_t hashOf(int v) {
    std::uint64_t sum = static_cast<std::uint64_t>(variables_[at(v)].size) * 0x9E3779B97F4A7C15ull;
    for (const int w : store_.items(variables_[at(v)])) {
      sum += static_cast<std::uint64_t>(w) + 1;
    }
    for (const int e : store_.items(elements_[at(v)])) {
      sum += (static_cast<std::uint64_t>(e) + 1) * 0x100000001B3ull;
    }
    return sum;
  }

  bool sameNeighbourhood(int v, int w) {
    if (variables_[at(v)].size != variables_[at(w)].size || elements_[at(v)].size != elements_[at(w)].size) {
      return false;
    }
    for (const List* list : {&variables_[at(v)], &variables_[at(w)], &elements_[at(v)], &elements_[at(w)]}) {
      std::sort(store_.begin(*list), store_.end(*list));
    }
    return std::equal(store_.begin(variables_[at(v)]), store_.end(variables_[at(v)]),
                      store_.begin(variables_[at(w)])) &&
           std::equal(store_.begin(elements_[at(v)]), store_.end(elements_[at(v)]),
                      store_.begin(elements_[at(w)]));
  }

  void absorbVariable(int v, int w) {
    weight_[at(v)] += weight_[at(w)];
    nextMember_[at(lastMember_[at(v)])] = w;
    lastMember_[at(v)] = lastMember_[at(w)];
    state_[at(w)] = State::Merged;
    VertexLists::release(variables_[at(w)]);
    VertexLists::release(elements_[at(w)]);
  }

  // The number of original unknowns that v's elimination would couple, besides v itself: those of
  // the boundary of `current` (the element just made, of which v is a part) and those its other
  // elements and its variables reach outside it. The boundaries of older elements are compacted
  // on the way.
  int externalDegree(int v, int current, int boundaryWeight) {
    const std::uint32_t stamp = nextStamp();
    int degree = boundaryWeight - 1;
    auto count = [&](int w) {
      if (state_[at(w)] == State::Variable && inBoundary_[at(w)] != pivot_ && mark_[at(w)] != stamp) {
        mark_[at(w)] = stamp;
        degree += weight_[at(w)];
      }
    };
    for (const int w : store_.items(variables_[at(v)])) {
      count(w);
    }
    for (const int e : store_.items(elements_[at(v)])) {
      if (e == current) {
        continue;
      }
      List& boundary = elementVars_[at(e)];
      store_.eraseIf(boundary, [&](int w) { return state_[at(w)] != State::Variable; });
      for (const int w : store_.items(boundary)) {
        count(w);
      }
    }
    return std::min(degree, n_);
  }

  std::uint32_t nextStamp() {
    if (++stamp_ == 0) {
      std::fill(mark_.begin(), mark_.end(), 0);
      stamp_ = 1;
    }
    return stamp_;
  }

  int n_;
  std::vector<State> state_;
  std::vector<int> weight_;
  std::vector<int> nextMember_;  // members of a supervariable, in merge order
  std::vector<int> lastMember_;
  std::vector<std::uint32_t> mark_;
  std::uint32_t stamp_ = 0;
  // The pivot whose boundary each variable was last part of.
  std::vector<std::uint32_t> inBoundary_;
  std::uint32_t pivot_ = 0;
  VertexLists store_;
  std::vector<List> variables_;
  std::vector<List> elements_;
  std::vector<List> elementVars_;
  DegreeLists lists_;
  // Scratch of eliminate and mergeIndistinguishable, kept so that each pivot allocates no more.
  std::vector<int> boundary_;
  std::vector<std::pair<std::uint64_t, int>> keyed_;
};

}  // namespace

std::vector<int> minimumDegreeOrder(const Adjacency& graph) {
  if (graph.start.size() <= 1) {
    return {};
  }
  return QuotientGraph(graph).order();
}

}  // namespace velto::epanet::sparse
