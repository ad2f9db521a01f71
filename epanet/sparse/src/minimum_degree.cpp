#include "minimum_degree.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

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

class QuotientGraph {
public:
  explicit QuotientGraph(const Adjacency& graph)
      : n_(static_cast<int>(graph.start.size()) - 1),
        state_(size(), State::Variable),
        weight_(size(), 1),
        nextMember_(size(), -1),
        lastMember_(size()),
        mark_(size(), 0),
        variables_(size()),
        elements_(size()),
        elementVars_(size()),
        lists_(n_) {
    for (int v = 0; v < n_; ++v) {
      const auto first = graph.neighbour.begin() + graph.start[at(v)];
      const auto last = graph.neighbour.begin() + graph.start[at(v) + 1];
      variables_[at(v)].assign(first, last);
      lastMember_[at(v)] = v;
      lists_.insert(v, static_cast<int>(variables_[at(v)].size()));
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
    for (const int v : variables_[at(p)]) {
      reach(v, stamp, boundary);
    }
    for (const int e : elements_[at(p)]) {
      if (state_[at(e)] != State::Element) {
        continue;
      }
      for (const int v : elementVars_[at(e)]) {
        reach(v, stamp, boundary);
      }
      state_[at(e)] = State::Absorbed;
      std::vector<int>().swap(elementVars_[at(e)]);
    }
    state_[at(p)] = State::Element;
    std::vector<int>().swap(variables_[at(p)]);
    std::vector<int>().swap(elements_[at(p)]);
    for (const int v : boundary) {
      lists_.remove(v);
      prune(v, p, stamp);
    }
    mergeIndistinguishable(boundary);
    std::erase_if(boundary, [&](int v) { return state_[at(v)] != State::Variable; });
    elementVars_[at(p)].assign(boundary.begin(), boundary.end());
    for (const int v : elementVars_[at(p)]) {
      lists_.insert(v, externalDegree(v, p));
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
    std::vector<int>& elements = elements_[at(v)];
    std::erase_if(elements, [&](int e) { return state_[at(e)] != State::Element; });
    elements.push_back(p);
    std::erase_if(variables_[at(v)],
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

  std::uint64_t hashOf(int v) const {
    std::uint64_t sum = variables_[at(v)].size() * 0x9E3779B97F4A7C15ull;
    for (const int w : variables_[at(v)]) {
      sum += static_cast<std::uint64_t>(w) + 1;
    }
    for (const int e : elements_[at(v)]) {
      sum += (static_cast<std::uint64_t>(e) + 1) * 0x100000001B3ull;
    }
    return sum;
  }

  bool sameNeighbourhood(int v, int w) {
    if (variables_[at(v)].size() != variables_[at(w)].size() ||
        elements_[at(v)].size() != elements_[at(w)].size()) {
      return false;
    }
    for (std::vector<int>* list :
         {&variables_[at(v)], &variables_[at(w)], &elements_[at(v)], &elements_[at(w)]}) {
      std::sort(list->begin(), list->end());
    }
    return variables_[at(v)] == variables_[at(w)] && elements_[at(v)] == elements_[at(w)];
  }

  void absorbVariable(int v, int w) {
    weight_[at(v)] += weight_[at(w)];
    nextMember_[at(lastMember_[at(v)])] = w;
    lastMember_[at(v)] = lastMember_[at(w)];
    state_[at(w)] = State::Merged;
    std::vector<int>().swap(variables_[at(w)]);
    std::vector<int>().swap(elements_[at(w)]);
  }

  // The number of original unknowns that v's elimination would couple, besides v itself. The
  // boundaries of older elements are compacted on the way (not that of `current`, being read).
  int externalDegree(int v, int current) {
    const std::uint32_t stamp = nextStamp();
    mark_[at(v)] = stamp;
    int degree = weight_[at(v)] - 1;
    auto count = [&](int w) {
      if (state_[at(w)] == State::Variable && mark_[at(w)] != stamp) {
        mark_[at(w)] = stamp;
        degree += weight_[at(w)];
      }
    };
    for (const int w : variables_[at(v)]) {
      count(w);
    }
    for (const int e : elements_[at(v)]) {
      std::vector<int>& boundary = elementVars_[at(e)];
      if (e != current) {
        std::erase_if(boundary, [&](int w) { return state_[at(w)] != State::Variable; });
      }
      for (const int w : boundary) {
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
  std::vector<std::vector<int>> variables_;
  std::vector<std::vector<int>> elements_;
  std::vector<std::vector<int>> elementVars_;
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
