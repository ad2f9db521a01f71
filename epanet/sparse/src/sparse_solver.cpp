#include <velto/epanet/sparse_solver.h>

#include <algorithm>
#include <utility>

#include "minimum_degree.h"

namespace velto::epanet::sparse {
namespace {

std::size_t at(int i) {
  return static_cast<std::size_t>(i);
}

// The distinct node pairs of the links (smaller index first) and, per link, its pair's slot.
struct Pairs {
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> slotOfLink;
};

Pairs distinctPairs(std::span<const LinkEnds> links) {
  std::vector<std::pair<std::pair<int, int>, int>> keyed;
  keyed.reserve(links.size());
  for (std::size_t k = 0; k < links.size(); ++k) {
    const int a = std::min(links[k].first, links[k].second);
    const int b = std::max(links[k].first, links[k].second);
    if (a != b) {
      keyed.push_back({{a, b}, static_cast<int>(k)});
    }
  }
  std::sort(keyed.begin(), keyed.end());
  Pairs result;
  result.slotOfLink.assign(links.size(), -1);
  for (const auto& [pair, link] : keyed) {
    if (result.pairs.empty() || result.pairs.back() != pair) {
      result.pairs.push_back(pair);
    }
    result.slotOfLink[at(link)] = static_cast<int>(result.pairs.size()) - 1;
  }
  return result;
}

Adjacency adjacencyOf(int n, const std::vector<std::pair<int, int>>& pairs) {
  Adjacency graph;
  graph.start.assign(at(n) + 1, 0);
  for (const auto& [a, b] : pairs) {
    ++graph.start[at(a) + 1];
    ++graph.start[at(b) + 1];
  }
  for (int v = 0; v < n; ++v) {
    graph.start[at(v) + 1] += graph.start[at(v)];
  }
  graph.neighbour.resize(at(graph.start[at(n)]));
  std::vector<int> fill(graph.start.begin(), graph.start.end() - 1);
  for (const auto& [a, b] : pairs) {
    graph.neighbour[at(fill[at(a)]++)] = b;
    graph.neighbour[at(fill[at(b)]++)] = a;
  }
  return graph;
}

}  // namespace

AnalysisStatus SparseSolver::analyse(int nodeCount, std::span<const LinkEnds> links) {
  analysed_ = false;
  factorised_ = false;
  if (nodeCount < 0) {
    return AnalysisStatus::NegativeNodeCount;
  }
  for (const LinkEnds& link : links) {
    if (link.first < 0 || link.first >= nodeCount || link.second < 0 || link.second >= nodeCount) {
      return AnalysisStatus::NodeOutOfRange;
    }
  }
  nodeCount_ = nodeCount;
  buildLowerStructure(links);
  buildEliminationTree();
  buildFactorPattern();
  buildRowLinks();
  pivot_.assign(at(nodeCount_), 0.0);
  work_.assign(at(nodeCount_), 0.0);
  solution_.assign(at(nodeCount_), 0.0);
  analysed_ = true;
  return AnalysisStatus::Analysed;
}

// Orders the unknowns and keeps, for each row of the reordered matrix, the entries left of its
// diagonal with the slot each one reads.
void SparseSolver::buildLowerStructure(std::span<const LinkEnds> links) {
  Pairs pairs = distinctPairs(links);
  linkSlot_ = std::move(pairs.slotOfLink);
  slotCount_ = pairs.pairs.size();
  order_ = minimumDegreeOrder(adjacencyOf(nodeCount_, pairs.pairs));
  position_.assign(at(nodeCount_), 0);
  for (int k = 0; k < nodeCount_; ++k) {
    position_[at(order_[at(k)])] = k;
  }
  lowerStart_.assign(at(nodeCount_) + 1, 0);
  for (const auto& [a, b] : pairs.pairs) {
    ++lowerStart_[at(std::max(position_[at(a)], position_[at(b)])) + 1];
  }
  for (int k = 0; k < nodeCount_; ++k) {
    lowerStart_[at(k) + 1] += lowerStart_[at(k)];
  }
  lowerColumn_.resize(pairs.pairs.size());
  lowerSlot_.resize(pairs.pairs.size());
  std::vector<int> fill(lowerStart_.begin(), lowerStart_.end() - 1);
  for (std::size_t s = 0; s < pairs.pairs.size(); ++s) {
    const int i = position_[at(pairs.pairs[s].first)];
    const int j = position_[at(pairs.pairs[s].second)];
    const int entry = fill[at(std::max(i, j))]++;
    lowerColumn_[at(entry)] = std::min(i, j);
    lowerSlot_[at(entry)] = static_cast<int>(s);
  }
}

// The parent of column j is the first row below j with a non-zero in column j of L; found with
// path-compressed ancestors while the rows are read in order.
void SparseSolver::buildEliminationTree() {
  parent_.assign(at(nodeCount_), -1);
  std::vector<int> ancestor(at(nodeCount_), -1);
  for (int k = 0; k < nodeCount_; ++k) {
    for (int e = lowerStart_[at(k)]; e < lowerStart_[at(k) + 1]; ++e) {
      int i = lowerColumn_[at(e)];
      while (i != -1 && i < k) {
        const int next = ancestor[at(i)];
        ancestor[at(i)] = k;
        if (next == -1) {
          parent_[at(i)] = k;
        }
        i = next;
      }
    }
  }
}

// Row k of L holds the columns met walking up the elimination tree from each entry of row k of
// A until a column already met (or k). Rows are kept with ascending columns, which is an order in
// which the numeric phase can use them; columns of L list their rows ascending.
void SparseSolver::buildFactorPattern() {
  std::vector<int> mark(at(nodeCount_), -1);
  patternStart_.assign(at(nodeCount_) + 1, 0);
  patternColumn_.clear();
  std::vector<int> columnCount(at(nodeCount_), 0);
  for (int k = 0; k < nodeCount_; ++k) {
    mark[at(k)] = k;
    const std::size_t rowBegin = patternColumn_.size();
    for (int e = lowerStart_[at(k)]; e < lowerStart_[at(k) + 1]; ++e) {
      for (int i = lowerColumn_[at(e)]; mark[at(i)] != k; i = parent_[at(i)]) {
        mark[at(i)] = k;
        patternColumn_.push_back(i);
        ++columnCount[at(i)];
      }
    }
    std::sort(patternColumn_.begin() + static_cast<std::ptrdiff_t>(rowBegin), patternColumn_.end());
    patternStart_[at(k) + 1] = static_cast<int>(patternColumn_.size());
  }
  columnStart_.assign(at(nodeCount_) + 1, 0);
  for (int j = 0; j < nodeCount_; ++j) {
    columnStart_[at(j) + 1] = columnStart_[at(j)] + columnCount[at(j)];
  }
  rowIndex_.resize(patternColumn_.size());
  factor_.assign(patternColumn_.size(), 0.0);
  patternEntry_.resize(patternColumn_.size());
  std::vector<int> fill(columnStart_.begin(), columnStart_.end() - 1);
  for (int k = 0; k < nodeCount_; ++k) {
    for (int p = patternStart_[at(k)]; p < patternStart_[at(k) + 1]; ++p) {
      const int entry = fill[at(patternColumn_[at(p)])]++;
      rowIndex_[at(entry)] = k;
      patternEntry_[at(p)] = entry;
    }
  }
}

// Lists, for each lower entry of each row, the links of its pair (ascending: the order in which
// the links were sorted into pairs).
void SparseSolver::buildRowLinks() {
  std::vector<int> linkStart(slotCount_ + 1, 0);
  for (const int slot : linkSlot_) {
    if (slot >= 0) {
      ++linkStart[at(slot) + 1];
    }
  }
  for (std::size_t s = 0; s < slotCount_; ++s) {
    linkStart[s + 1] += linkStart[s];
  }
  std::vector<int> linksOfSlot(at(linkStart[slotCount_]));
  std::vector<int> fill(linkStart.begin(), linkStart.end() - 1);
  for (std::size_t k = 0; k < linkSlot_.size(); ++k) {
    if (linkSlot_[k] >= 0) {
      linksOfSlot[at(fill[at(linkSlot_[k])]++)] = static_cast<int>(k);
    }
  }
  rowLinkStart_.assign(at(nodeCount_) + 1, 0);
  rowLinkColumn_.clear();
  rowLink_.clear();
  for (int k = 0; k < nodeCount_; ++k) {
    for (int e = lowerStart_[at(k)]; e < lowerStart_[at(k) + 1]; ++e) {
      const int slot = lowerSlot_[at(e)];
      for (int l = linkStart[at(slot)]; l < linkStart[at(slot) + 1]; ++l) {
        rowLinkColumn_.push_back(lowerColumn_[at(e)]);
        rowLink_.push_back(linksOfSlot[at(l)]);
      }
    }
    rowLinkStart_[at(k) + 1] = static_cast<int>(rowLink_.size());
  }
  rowFactor_.assign(patternColumn_.size(), 0.0);
}

// Up-looking LDL^T: row k of L solves L(0:k-1, 0:k-1) y = A(0:k-1, k) over row k's pattern, then
// L(k, j) = y_j / D_j and D_k = A(k, k) - sum y_j L(k, j). With a right-hand side, row k of the
// forward substitution L z = b is done as soon as row k of L is known (same order of operations as
// in solve), leaving z in solution_.
SolveResult SparseSolver::factoriseRows(std::span<const double> diagonal, std::span<const double> offDiagonal,
                                        const double* rightHandSide) {
  factorised_ = false;
  if (!analysed_) {
    return {SolveResult::Status::NotReady, -1};
  }
  if (diagonal.size() != at(nodeCount_) || offDiagonal.size() != linkSlot_.size()) {
    return {SolveResult::Status::WrongSize, -1};
  }
  const int* rowLinkColumn = rowLinkColumn_.data();
  const int* rowLink = rowLink_.data();
  const int* patternColumn = patternColumn_.data();
  const int* patternEntry = patternEntry_.data();
  const int* rowIndex = rowIndex_.data();
  const int* columnStart = columnStart_.data();
  double* work = work_.data();
  double* factor = factor_.data();
  double* rowFactor = rowFactor_.data();
  double* x = solution_.data();
  const double* pivot = pivot_.data();
  const bool forward = rightHandSide != nullptr;
  for (int k = 0; k < nodeCount_; ++k) {
    for (int e = rowLinkStart_[at(k)]; e < rowLinkStart_[at(k) + 1]; ++e) {
      work[rowLinkColumn[e]] += offDiagonal[at(rowLink[e])];
    }
    double d = diagonal[at(order_[at(k)])];
    double z = forward ? rightHandSide[order_[at(k)]] : 0.0;
    for (int p = patternStart_[at(k)]; p < patternStart_[at(k) + 1]; ++p) {
      const int j = patternColumn[p];
      const double y = work[j];
      work[j] = 0.0;
      const int entry = patternEntry[p];
      for (int q = columnStart[j]; q < entry; ++q) {
        work[rowIndex[q]] -= factor[q] * y;
      }
      const double l = y / pivot[j];
      factor[entry] = l;
      rowFactor[p] = l;
      d -= l * y;
      z -= l * x[j];
    }
    if (!(d > 0.0)) {
      std::fill(work_.begin(), work_.end(), 0.0);
      return {SolveResult::Status::NonPositivePivot, order_[at(k)]};
    }
    pivot_[at(k)] = d;
    x[k] = z;
  }
  factorised_ = true;
  return {};
}

SolveResult SparseSolver::factorise(std::span<const double> diagonal, std::span<const double> offDiagonal) {
  return factoriseRows(diagonal, offDiagonal, nullptr);
}

SolveResult SparseSolver::solve(std::span<double> rightHandSide) {
  if (!factorised_) {
    return {SolveResult::Status::NotReady, -1};
  }
  if (rightHandSide.size() != at(nodeCount_)) {
    return {SolveResult::Status::WrongSize, -1};
  }
  // L z = b by rows (each row's columns ascending), then D L^T x = z by columns.
  const int* patternColumn = patternColumn_.data();
  const double* rowFactor = rowFactor_.data();
  double* x = solution_.data();
  for (int k = 0; k < nodeCount_; ++k) {
    double z = rightHandSide[at(order_[at(k)])];
    for (int p = patternStart_[at(k)]; p < patternStart_[at(k) + 1]; ++p) {
      z -= rowFactor[p] * x[patternColumn[p]];
    }
    x[k] = z;
  }
  backSubstitute(rightHandSide);
  return {};
}

// D L^T x = z by columns, z in solution_; writes x to the caller's order.
void SparseSolver::backSubstitute(std::span<double> rightHandSide) {
  const int* rowIndex = rowIndex_.data();
  const double* factor = factor_.data();
  double* x = solution_.data();
  for (int j = nodeCount_ - 1; j >= 0; --j) {
    double v = x[j] / pivot_[at(j)];
    for (int q = columnStart_[at(j)]; q < columnStart_[at(j) + 1]; ++q) {
      v -= factor[q] * x[rowIndex[q]];
    }
    x[j] = v;
    rightHandSide[at(order_[at(j)])] = v;
  }
}

SolveResult SparseSolver::factoriseAndSolve(std::span<const double> diagonal,
                                            std::span<const double> offDiagonal,
                                            std::span<double> rightHandSide) {
  if (analysed_ && rightHandSide.size() != at(nodeCount_)) {
    const SolveResult factored = factorise(diagonal, offDiagonal);
    return factored.ok() ? SolveResult{SolveResult::Status::WrongSize, -1} : factored;
  }
  const SolveResult factored = factoriseRows(diagonal, offDiagonal, rightHandSide.data());
  if (factored.ok()) {
    backSubstitute(rightHandSide);
  }
  return factored;
}

}  // namespace velto::epanet::sparse
