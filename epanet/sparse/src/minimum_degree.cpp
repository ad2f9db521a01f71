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
      : head_(static_cast<std::size_t>(n) + 2, -1), entry_(static_cast<std::size_t>(n)), heads_(n + 1) {
    // Past the last degree a list that is never empty ends the search for the least.
    head_.back() = n;
  }

  void insert(int v, int degree) {
    Entry& e = entry_[at(v)];
    int& head = head_[static_cast<std::size_t>(degree)];
    e.degree = degree;
    e.previous = -1;
    e.next = head;
    if (head >= 0) {
      entry_[at(head)].previous = v;
    }
    head = v;
    minimum_ = std::min(minimum_, degree);
  }

  void remove(int v) {
    Entry& e = entry_[at(v)];
    if (e.degree < 0) {
      return;
    }
    if (e.previous >= 0) {
      entry_[at(e.previous)].next = e.next;
    } else {
      head_[static_cast<std::size_t>(e.degree)] = e.next;
    }
    if (e.next >= 0) {
      entry_[at(e.next)].previous = e.previous;
    }
    e.degree = -1;
  }

  // Removes and returns a variable of least degree, or -1 when none is left.
  int popMinimum() {
    while (head_[static_cast<std::size_t>(minimum_)] < 0) {
      ++minimum_;
    }
    if (minimum_ == heads_) {
      return -1;
    }
    const int v = head_[static_cast<std::size_t>(minimum_)];
    remove(v);
    return v;
  }

private:
  struct Entry {
    int next = -1;
    int previous = -1;
    int degree = -1;
  };

  static std::size_t at(int v) { return static_cast<std::size_t>(v); }

  std::vector<int> head_;
  std::vector<Entry> entry_;
  int heads_;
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

  // One list per row of a compressed adjacency, copied in one piece.
  void makeRows(const Adjacency& graph, std::span<List> lists) {
    const int first = take(graph.neighbour.size());
    std::copy(graph.neighbour.begin(), graph.neighbour.end(), items_.get() + first);
    for (std::size_t v = 0; v < lists.size(); ++v) {
      const int size = graph.start[v + 1] - graph.start[v];
      lists[v] = List{first + graph.start[v], size, size};
    }
  }

  // Empty lists with room for `room` entries each, taken in one piece.
  void makeEmpty(std::span<List> lists, int room) {
    int first = take(lists.size() * static_cast<std::size_t>(room));
    for (List& l : lists) {
      l = List{first, 0, room};
      first += room;
    }
  }

  // Room for `count` entries that `append` fills.
  List reserve(std::size_t count) {
    List l;
    l.begin = take(count);
    l.capacity = static_cast<int>(count);
    return l;
  }

  // Within the room reserved.
  void append(List& l, int v) { items_[static_cast<std::size_t>(l.begin + l.size++)] = v; }

  void push(List& l, int v) {
    if (l.size == l.capacity)
      grow(l);
    items_[static_cast<std::size_t>(l.begin + l.size++)] = v;
  }

  // Keeps the order of what stays. A plain loop: the lists are a few entries long.
  template <class Drop>
  void eraseIf(List& l, Drop drop) {
    int* const first = begin(l);
    int* const last = first + l.size;
    // Nothing moves before the first entry dropped, which most walks never meet.
    int* at = first;
    while (at != last && !drop(*at))
      ++at;
    if (at == last)
      return;
    int* kept = at;
    for (++at; at != last; ++at) {
      if (!drop(*at))
        *kept++ = *at;
    }
    l.size = static_cast<int>(kept - first);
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
        // The adjacency, then room for the elements' boundaries and lists as they come.
        store_(3 * graph.neighbour.size() + 4 * size()),
        variables_(size()),
        elements_(size()),
        elementVars_(size()),
        lists_(n_),
        keyed_(std::make_unique_for_overwrite<Keyed[]>(size())) {
    store_.makeRows(graph, variables_);
    // Most vertices are next to a few elements at a time.
    store_.makeEmpty(elements_, 4);
    for (int v = 0; v < n_; ++v) {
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

  static constexpr std::uint32_t kDead = UINT32_MAX;
  using Keyed = std::pair<std::uint64_t, int>;  // a variable's hash, the variable

  static std::size_t at(int v) { return static_cast<std::size_t>(v); }
  std::size_t size() const { return static_cast<std::size_t>(n_); }

  // Turns p into an element whose boundary is every variable it reaches, absorbing the elements
  // it touches, then refreshes the neighbours' lists and degrees.
  void eliminate(int p) {
    const std::uint32_t stamp = pivotStamp();
    mark_[at(p)] = kDead;
    // The boundary is gathered straight into the element's own list, in room for every variable
    // that p and its elements name (more than it keeps when they overlap).
    std::size_t room = static_cast<std::size_t>(variables_[at(p)].size);
    for (const int e : store_.items(elements_[at(p)])) {
      if (state_[at(e)] == State::Element) {
        room += static_cast<std::size_t>(elementVars_[at(e)].size);
      }
    }
    List boundary = store_.reserve(room);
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
    // By place: pruning may move the store, and the boundary with it.
    for (int i = 0; i < boundary.size; ++i) {
      const int v = store_.begin(boundary)[i];
      lists_.remove(v);
      prune(v, p, stamp);
    }
    mergeIndistinguishable(store_.items(boundary));
    store_.eraseIf(boundary, [&](int v) { return state_[at(v)] != State::Variable; });
    elementVars_[at(p)] = boundary;
    // Each variable of the new element counts all of the element's boundary: its weight is summed
    // once, and each degree adds only what lies outside it.
    int boundaryWeight = 0;
    for (const int v : store_.items(boundary)) {
      boundaryWeight += weight_[at(v)];
    }
    for (const int v : store_.items(boundary)) {
      lists_.insert(v, externalDegree(v, p, boundaryWeight, stamp));
    }
  }

  void reach(int v, std::uint32_t stamp, List& boundary) {
    if (mark_[at(v)] < stamp) {
      mark_[at(v)] = stamp;
      store_.append(boundary, v);
    }
  }

  // v keeps its live elements plus p, and only the variables that p does not already reach.
  void prune(int v, int p, std::uint32_t stamp) {
    List& elements = elements_[at(v)];
    store_.eraseIf(elements, [&](int e) { return state_[at(e)] != State::Element; });
    store_.push(elements, p);
    store_.eraseIf(variables_[at(v)], [&](int w) { return mark_[at(w)] >= stamp; });
  }

  // Variables of the boundary with the same variables and elements are indistinguishable: they
  // would be eliminated one after the other with the same fill, so they go together.
  void mergeIndistinguishable(std::span<const int> boundary) {
    const std::span<Keyed> keyed(keyed_.get(), boundary.size());
    // Alike variables have lists of the same lengths: a boundary with no two such is done
    // before any list is hashed.
    for (std::size_t i = 0; i < boundary.size(); ++i) {
      const int v = boundary[i];
      keyed[i] = {static_cast<std::uint64_t>(variables_[at(v)].size) << 32 |
                      static_cast<std::uint32_t>(elements_[at(v)].size),
                  v};
    }
    if (!anyHashTwice(keyed)) {
      return;
    }
    for (auto& [key, v] : keyed) {
      key = hashOf(v);
    }
    if (!anyHashTwice(keyed)) {
      return;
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

  // Most boundaries hold no two variables alike: a small one is told so without sorting it.
  static bool anyHashTwice(std::span<const Keyed> keyed) {
    constexpr std::size_t kSmall = 16;
    if (keyed.size() > kSmall) {
      return true;
    }
    for (std::size_t i = 1; i < keyed.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (keyed[i].first == keyed[j].first) {
          return true;
        }
      }
    }
    return false;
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
    mark_[at(w)] = kDead;
    VertexLists::release(variables_[at(w)]);
    VertexLists::release(elements_[at(w)]);
  }

  // The number of original unknowns that v's elimination would couple, besides v itself: those of
  // the boundary of `current` (the element just made, of which v is a part) and those its other
  // elements and its variables reach outside it. The boundaries of older elements are compacted
  // on the way.
  int externalDegree(int v, int current, int boundaryWeight, std::uint32_t boundaryStamp) {
    // Marked since boundaryStamp (pivotStamp leaves room for these without a wrap).
    const std::uint32_t stamp = ++stamp_;
    int degree = boundaryWeight - 1;
    // Counted unless dead, of the boundary, or counted already.
    auto count = [&](int w) {
      const std::uint32_t m = mark_[at(w)];
      if (m < stamp && m != boundaryStamp) {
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
      store_.eraseIf(boundary, [&](int w) { return mark_[at(w)] == kDead; });
      for (const int w : store_.items(boundary)) {
        count(w);
      }
    }
    return std::min(degree, n_);
  }

  // The stamp of a pivot's boundary, with room after it for one stamp per variable of the
  // boundary. Stamps only grow, and a variable no longer live is marked kDead, above them all: so
  // one comparison tells a live variable not yet reached.
  std::uint32_t pivotStamp() {
    if (stamp_ >= kDead - 2 - static_cast<std::uint32_t>(n_)) {
      for (std::size_t v = 0; v < size(); ++v) {
        mark_[v] = state_[v] == State::Variable ? 0 : kDead;
      }
      stamp_ = 0;
    }
    return ++stamp_;
  }

  int n_;
  std::vector<State> state_;
  std::vector<int> weight_;
  std::vector<int> nextMember_;  // members of a supervariable, in merge order
  std::vector<int> lastMember_;
  // The stamp a vertex was last reached by, kDead once it is no longer a variable.
  std::vector<std::uint32_t> mark_;
  std::uint32_t stamp_ = 0;
  VertexLists store_;
  std::vector<List> variables_;
  std::vector<List> elements_;
  std::vector<List> elementVars_;
  DegreeLists lists_;
  // Scratch of mergeIndistinguishable, kept so that each pivot allocates no more.
  std::unique_ptr<Keyed[]> keyed_;
};

}  // namespace

std::vector<int> minimumDegreeOrder(const Adjacency& graph) {
  if (graph.start.size() <= 1) {
    return {};
  }
  return QuotientGraph(graph).order();
}

}  // namespace velto::epanet::sparse
