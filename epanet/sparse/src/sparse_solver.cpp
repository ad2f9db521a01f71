#include <velto/epanet/sparse_solver.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "minimum_degree.h"

namespace velto::epanet::sparse {
namespace {

// Two doubles in one register: each lane takes the operations of one scalar, in the same order.
using Pair = double __attribute__((vector_size(16)));

std::size_t at(int i) {
  return static_cast<std::size_t>(i);
}

// The distinct node pairs of the links (smaller index first) and, per link, its pair's slot.
struct Pairs {
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> slotOfLink;
};

// In order of (smaller end, larger end), a pair's links in their own order: a counting sort by
// the smaller end, then each node's few links by the larger end. Ends lie in [0, nodeCount).
Pairs distinctPairs(int nodeCount, std::span<const LinkEnds> links) {
  std::vector<int> start(at(nodeCount) + 1, 0);
  for (const LinkEnds& link : links) {
    if (link.first != link.second) {
      ++start[at(std::min(link.first, link.second)) + 1];
    }
  }
  for (int v = 0; v < nodeCount; ++v) {
    start[at(v) + 1] += start[at(v)];
  }
  // (larger end, link) by smaller end; the links of each node ascending.
  std::vector<std::pair<int, int>> keyed(at(start[at(nodeCount)]));
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (std::size_t k = 0; k < links.size(); ++k) {
    const int a = std::min(links[k].first, links[k].second);
    const int b = std::max(links[k].first, links[k].second);
    if (a != b) {
      keyed[at(fill[at(a)]++)] = {b, static_cast<int>(k)};
    }
  }
  Pairs result;
  result.slotOfLink.assign(links.size(), -1);
  result.pairs.reserve(keyed.size());
  for (int a = 0; a < nodeCount; ++a) {
    const auto first = keyed.begin() + start[at(a)];
    const auto last = keyed.begin() + start[at(a) + 1];
    // Insertion keeps equal ends in link order; a node with very many links is sorted (the links
    // make the keys distinct).
    if (last - first > 32) {
      std::sort(first, last);
    } else {
      for (auto i = first; i != last; ++i) {
        const std::pair<int, int> item = *i;
        auto j = i;
        for (; j != first && (j - 1)->first > item.first; --j) {
          *j = *(j - 1);
        }
        *j = item;
      }
    }
    for (auto i = first; i != last; ++i) {
      if (result.pairs.empty() || result.pairs.back() != std::pair{a, i->first}) {
        result.pairs.emplace_back(a, i->first);
      }
      result.slotOfLink[at(i->second)] = static_cast<int>(result.pairs.size()) - 1;
    }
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
  buildSupernodes();
  buildRowSteps();
  buildColumnBlocks();
  pivot_.assign(at(nodeCount_), 0.0);
  work_.assign(kernel_ == FactorKernel::Rows ? at(nodeCount_) : 0, 0.0);
  solution_.assign(at(nodeCount_), 0.0);
  analysed_ = true;
  return AnalysisStatus::Analysed;
}

// Orders the unknowns and keeps, for each row of the reordered matrix, the entries left of its
// diagonal with the slot each one reads.
void SparseSolver::buildLowerStructure(std::span<const LinkEnds> links) {
  Pairs pairs = distinctPairs(nodeCount_, links);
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
}

void SparseSolver::buildRowSteps() {
  rowSteps_.clear();
  rowLinkSteps_.clear();
  patternSteps_.clear();
  if (kernel_ != FactorKernel::Rows)
    return;
  rowSteps_.resize(at(nodeCount_));
  for (int k = 0; k < nodeCount_; ++k)
    rowSteps_[at(k)] = {rowLinkStart_[at(k) + 1], patternStart_[at(k) + 1], order_[at(k)]};
  rowLinkSteps_.resize(rowLink_.size());
  for (std::size_t e = 0; e < rowLink_.size(); ++e)
    rowLinkSteps_[e] = {rowLinkColumn_[e], rowLink_[e]};
  patternSteps_.resize(patternColumn_.size());
  for (std::size_t p = 0; p < patternColumn_.size(); ++p) {
    const int j = patternColumn_[p];
    patternSteps_[p] = {j, patternEntry_[p], columnStart_[at(j)]};
  }
}

// Up-looking LDL^T: row k of L solves L(0:k-1, 0:k-1) y = A(0:k-1, k) over row k's pattern, then
// L(k, j) = y_j / D_j and D_k = A(k, k) - sum y_j L(k, j). With a right-hand side, row k of the
// forward substitution L z = b is done as soon as row k of L is known (same order of operations as
// in solve), leaving z in solution_. Sets failedRow to the first row whose pivot is not positive.
template <bool Forward>
void SparseSolver::factoriseRowsNumeric(const double* diagonal, const double* offDiagonal,
                                        const double* rightHandSide, int& failedRow) {
  const RowSteps* rows = rowSteps_.data();
  const RowLinkStep* rowLinks = rowLinkSteps_.data();
  const PatternStep* steps = patternSteps_.data();
  const int* rowIndex = rowIndex_.data();
  double* work = work_.data();
  double* factor = factor_.data();
  double* x = solution_.data();
  double* pivot = pivot_.data();
  const int n = nodeCount_;
  int e = 0;
  int p = 0;
  // The last row's pivot and solution, kept in registers: along a chain of the tree (a dead-end
  // branch) each row needs its predecessor's, and reading them back from memory lengthens the
  // chain of divisions that bounds the pace. The values are the same either way.
  double lastPivot = 0.0;
  double lastX = 0.0;
  for (int k = 0; k < n; ++k) {
    const RowSteps row = rows[k];
    for (; e < row.linkEnd; ++e)
      work[rowLinks[e].column] += offDiagonal[rowLinks[e].link];
    double d = diagonal[row.original];
    double z = Forward ? rightHandSide[row.original] : 0.0;
    for (; p < row.patternEnd; ++p) {
      const PatternStep s = steps[p];
      const double y = work[s.column];
      work[s.column] = 0.0;
      for (int q = s.columnBegin; q < s.entry; ++q)
        work[rowIndex[q]] -= factor[q] * y;
      double columnPivot = 0.0;
      double columnX = 0.0;
      if (s.column == k - 1) {
        columnPivot = lastPivot;
        columnX = lastX;
      } else {
        columnPivot = pivot[s.column];
        columnX = Forward ? x[s.column] : 0.0;
      }
      const double l = y / columnPivot;
      factor[s.entry] = l;
      d -= l * y;
      if constexpr (Forward)
        z -= l * columnX;
    }
    if (!(d > 0.0)) {
      failedRow = k;
      return;
    }
    pivot[k] = d;
    lastPivot = d;
    if constexpr (Forward) {
      x[k] = z;
      lastX = z;
    }
  }
  failedRow = -1;
}

// The column kernel's layout: supernodes with the rows below them and the entries of their pairs
// of rows below, and each link's entry.
void SparseSolver::buildColumnBlocks() {
  blocks_.clear();
  pairEntry_.clear();
  linkEntry_.clear();
  unscaled_.clear();
  blockRow_.clear();
  blockBelow_.clear();
  if (kernel_ != FactorKernel::Columns)
    return;
  const int n = nodeCount_;
  int widest = 1;
  for (std::size_t s = 0; s + 1 < superFirst_.size(); ++s) {
    const int first = superFirst_[s];
    const int last = superFirst_[s + 1] - 1;
    widest = std::max(widest, last + 1 - first);
    const int rowsAt = columnStart_[at(last)];
    const int below = columnStart_[at(last) + 1] - rowsAt;
    blocks_.push_back({first, last, below, rowsAt, static_cast<int>(pairEntry_.size())});
    // Row j below lies in the column of each row i above it (both lie in the column of `last`):
    // the two ascending lists merge.
    for (int i = 0; i + 1 < below; ++i) {
      const int column = rowIndex_[at(rowsAt + i)];
      int q = columnStart_[at(column)];
      const int end = columnStart_[at(column) + 1];
      for (int j = i + 1; j < below; ++j) {
        const int row = rowIndex_[at(rowsAt + j)];
        while (q + 1 < end && rowIndex_[at(q)] != row)
          ++q;
        pairEntry_.push_back(q);
      }
    }
  }
  std::vector<int> entryOf(at(n), -1);
  linkEntry_.assign(rowLink_.size(), 0);
  for (int k = 0; k < n; ++k) {
    for (int p = patternStart_[at(k)]; p < patternStart_[at(k) + 1]; ++p)
      entryOf[at(patternColumn_[at(p)])] = patternEntry_[at(p)];
    for (int e = rowLinkStart_[at(k)]; e < rowLinkStart_[at(k) + 1]; ++e)
      linkEntry_[at(e)] = entryOf[at(rowLinkColumn_[at(e)])];
  }
  unscaled_.assign(rowIndex_.size(), 0.0);
  blockRow_.assign(at(widest), 0.0);
  blockBelow_.assign(at(widest), 0);
}

// LDL^T by columns, left to right. Row k's values take the columns left of it in ascending
// order, as row by row (up-looking) they would: an entry of row k in column j starts from its
// links and loses, for each earlier column c with entries in rows j and k, L(j, c) times row
// k's value in column c before its division by D_c; D_k starts from the diagonal and loses
// L(k, c) times that value; with a right-hand side, so does the forward substitution's z_k
// with L(k, c) z_c. Column j is final once the columns left of it are taken, and then gives
// its own. Sets failedRow to the first row whose pivot is not positive, else -1; z is left in
// solution_.
template <bool Forward>
void SparseSolver::factoriseColumnsNumeric(const double* diagonal, const double* offDiagonal,
                                           const double* rightHandSide, int& failedRow) {
  const int n = nodeCount_;
  double* factor = factor_.data();
  double* unscaled = unscaled_.data();
  double* pivot = pivot_.data();
  double* x = solution_.data();
  double* lambda = blockRow_.data();
  int* belowAt = blockBelow_.data();
  const int* rowIndex = rowIndex_.data();
  const int* columnStart = columnStart_.data();
  const int* order = order_.data();
  for (int k = 0; k < n; ++k) {
    pivot[k] = diagonal[order[k]];
    if constexpr (Forward)
      x[k] = rightHandSide[order[k]];
  }
  std::fill(factor_.begin(), factor_.end(), 0.0);
  const int* linkEntry = linkEntry_.data();
  const int* rowLink = rowLink_.data();
  for (std::size_t e = 0; e < linkEntry_.size(); ++e)
    factor[linkEntry[e]] += offDiagonal[rowLink[e]];
  const int* pairs = pairEntry_.data();
  // The pivot and z of a single column's first row below, kept in registers for when that row's
  // column comes next (a chain of the tree): reading them back from memory would lengthen the
  // chain of divisions from column to column that bounds the pace. Every later single column
  // with rows below carries its own instead; a wider supernode lowers pivots in memory only, so
  // it drops what was carried.
  int carried = -1;
  double carriedPivot = 0.0;
  double carriedX = 0.0;
  for (const ColumnBlock& block : blocks_) {
    if (block.first == block.last) {
      // Most columns of a network: one column with a few rows below, one at a time.
      const int c = block.first;
      double d = 0.0;
      double z = 0.0;
      if (c == carried) {
        d = carriedPivot;
        z = carriedX;
      } else {
        d = pivot[c];
        z = Forward ? x[c] : 0.0;
      }
      if (!(d > 0.0)) {
        failedRow = c;
        return;
      }
      const int begin = block.rowsAt;
      const int below = block.below;
      for (int q = begin; q < begin + below; ++q) {
        const double y = factor[q];
        const double l = y / d;
        const int k = rowIndex[q];
        unscaled[q] = y;  // read only by the pairs of rows below
        factor[q] = l;
        const double nextPivot = pivot[k] - l * y;
        pivot[k] = nextPivot;
        double nextX = 0.0;
        if constexpr (Forward) {
          nextX = x[k] - l * z;
          x[k] = nextX;
        }
        if (q == begin) {
          carried = k;
          carriedPivot = nextPivot;
          carriedX = nextX;
        }
      }
      const int* pair = pairs + block.pairsAt;
      for (int i = 0; i + 1 < below; ++i) {
        const double l = factor[begin + i];
        for (int j = i + 1; j < below; ++j)
          factor[*pair++] -= l * unscaled[begin + j];
      }
      continue;
    }
    carried = -1;
    for (int c = block.first; c <= block.last; ++c) {
      const double d = pivot[c];
      if (!(d > 0.0)) {
        failedRow = c;
        return;
      }
      const double z = Forward ? x[c] : 0.0;
      const int begin = columnStart[c];
      const int end = columnStart[c + 1];
      for (int q = begin; q < end; ++q) {
        const double y = factor[q];
        unscaled[q] = y;
        factor[q] = y / d;
      }
      for (int q = begin; q < end; ++q) {
        const double l = factor[q];
        const int k = rowIndex[q];
        pivot[k] -= l * unscaled[q];
        if constexpr (Forward)
          x[k] -= l * z;
      }
      // The supernode's later columns: each of their rows loses L(t, c) times the row's value in
      // column c. Column c holds the same rows from row t + 1 on.
      for (int t = c + 1; t <= block.last; ++t) {
        const double l = factor[begin + (t - c - 1)];
        double* __restrict w = factor + columnStart[t];
        const double* __restrict u = unscaled + begin + (t - c);
        const int count = columnStart[t + 1] - columnStart[t];
        for (int r = 0; r < count; ++r)
          w[r] -= l * u[r];
      }
    }
    // The pairs of rows below: row j's entry in the column of row i loses, column by column,
    // L(i, c) times row j's value in column c; rows j side by side, each with its own value.
    const int below = block.below;
    if (below < 2)
      continue;
    const int columns = block.last + 1 - block.first;
    const int* pair = pairs + block.pairsAt;
    // Where each column's rows below start.
    for (int a = 0; a < columns; ++a)
      belowAt[a] = columnStart[block.first + a] + (columns - 1 - a);
    for (int i = 0; i + 1 < below; ++i) {
      for (int a = 0; a < columns; ++a)
        lambda[a] = factor[belowAt[a] + i];
      int j = i + 1;
      for (; j + 4 <= below; j += 4, pair += 4) {
        Pair v01 = {factor[pair[0]], factor[pair[1]]};
        Pair v23 = {factor[pair[2]], factor[pair[3]]};
        for (int a = 0; a < columns; ++a) {
          Pair u01, u23;
          std::memcpy(&u01, unscaled + belowAt[a] + j, sizeof u01);
          std::memcpy(&u23, unscaled + belowAt[a] + j + 2, sizeof u23);
          const Pair l = {lambda[a], lambda[a]};
          v01 -= l * u01;
          v23 -= l * u23;
        }
        factor[pair[0]] = v01[0];
        factor[pair[1]] = v01[1];
        factor[pair[2]] = v23[0];
        factor[pair[3]] = v23[1];
      }
      if (j + 2 <= below) {
        Pair v = {factor[pair[0]], factor[pair[1]]};
        for (int a = 0; a < columns; ++a) {
          Pair u;
          std::memcpy(&u, unscaled + belowAt[a] + j, sizeof u);
          const Pair l = {lambda[a], lambda[a]};
          v -= l * u;
        }
        factor[pair[0]] = v[0];
        factor[pair[1]] = v[1];
        j += 2;
        pair += 2;
      }
      for (; j < below; ++j, ++pair) {
        double v = factor[*pair];
        for (int a = 0; a < columns; ++a)
          v -= lambda[a] * unscaled[belowAt[a] + j];
        factor[*pair] = v;
      }
    }
  }
  failedRow = -1;
}

SolveResult SparseSolver::factoriseRows(std::span<const double> diagonal, std::span<const double> offDiagonal,
                                        const double* rightHandSide) {
  factorised_ = false;
  if (!analysed_) {
    return {SolveResult::Status::NotReady, -1};
  }
  if (diagonal.size() != at(nodeCount_) || offDiagonal.size() != linkSlot_.size()) {
    return {SolveResult::Status::WrongSize, -1};
  }
  int failed = -1;
  const bool columns = kernel_ == FactorKernel::Columns;
  if (rightHandSide != nullptr && columns)
    factoriseColumnsNumeric<true>(diagonal.data(), offDiagonal.data(), rightHandSide, failed);
  else if (columns)
    factoriseColumnsNumeric<false>(diagonal.data(), offDiagonal.data(), nullptr, failed);
  else if (rightHandSide != nullptr)
    factoriseRowsNumeric<true>(diagonal.data(), offDiagonal.data(), rightHandSide, failed);
  else
    factoriseRowsNumeric<false>(diagonal.data(), offDiagonal.data(), nullptr, failed);
  if (failed >= 0) {
    std::fill(work_.begin(), work_.end(), 0.0);
    return {SolveResult::Status::NonPositivePivot, order_[at(failed)]};
  }
  factorised_ = true;
  return {};
}

SolveResult SparseSolver::factorise(std::span<const double> diagonal, std::span<const double> offDiagonal) {
  return kernel_ == FactorKernel::Supernodes ? factoriseSupernodes(diagonal, offDiagonal)
                                             : factoriseRows(diagonal, offDiagonal, nullptr);
}

SolveResult SparseSolver::solve(std::span<double> rightHandSide) {
  if (!factorised_) {
    return {SolveResult::Status::NotReady, -1};
  }
  if (rightHandSide.size() != at(nodeCount_)) {
    return {SolveResult::Status::WrongSize, -1};
  }
  if (kernel_ == FactorKernel::Supernodes) {
    solveSupernodes(rightHandSide);
    return {};
  }
  // L z = b by columns (each z_k takes the columns left of k in ascending order, as while
  // factorising), then D L^T x = z by columns.
  const int* rowIndex = rowIndex_.data();
  const double* factor = factor_.data();
  double* x = solution_.data();
  for (int k = 0; k < nodeCount_; ++k)
    x[k] = rightHandSide[at(order_[at(k)])];
  for (int j = 0; j < nodeCount_; ++j) {
    const double z = x[j];
    for (int q = columnStart_[at(j)]; q < columnStart_[at(j) + 1]; ++q)
      x[rowIndex[q]] -= factor[q] * z;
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
  if (kernel_ == FactorKernel::Supernodes) {
    const SolveResult factored = factorise(diagonal, offDiagonal);
    return factored.ok() ? solve(rightHandSide) : factored;
  }
  const SolveResult factored = factoriseRows(diagonal, offDiagonal, rightHandSide.data());
  if (factored.ok()) {
    backSubstitute(rightHandSide);
  }
  return factored;
}

// Every kernel gives the same bits, so the choice is one of pace and memory: by rows where the
// factor has little fill (the work is then a few entries a row, and the columns' bookkeeping
// costs more than it saves), by columns where the updates of the rows below dominate, and by
// dense blocks only where the factor is so dense that the columns' lists of pairs of rows below
// would outgrow it (a random graph, not a network).
void SparseSolver::chooseKernel() {
  const int n = nodeCount_;
  if (requestedKernel_ != FactorKernel::Automatic) {
    kernel_ = requestedKernel_;
    return;
  }
  if (n > 0 && static_cast<double>(rowIndex_.size()) >= kSupernodesFromEntriesPerRow * n) {
    kernel_ = FactorKernel::Supernodes;
    return;
  }
  // The row kernel's scattered updates: each column's pairs of rows below.
  double updates = 0.0;
  for (int j = 0; j < n; ++j) {
    const double count = columnStart_[at(j) + 1] - columnStart_[at(j)];
    updates += count * (count - 1.0) / 2.0;
  }
  kernel_ = updates >= kColumnsFromUpdatesPerRow * n ? FactorKernel::Columns : FactorKernel::Rows;
}

// Columns j and j + 1 share a supernode when j + 1 is j's parent and column j's rows below are
// j + 1 and column j + 1's rows: L's columns then form dense blocks.
void SparseSolver::buildSupernodes() {
  const int n = nodeCount_;
  superFirst_.clear();
  superOf_.assign(at(n), 0);
  for (int j = 0; j < n; ++j) {
    const int below = columnStart_[at(j) + 1] - columnStart_[at(j)];
    const bool joins =
        j > 0 && parent_[at(j) - 1] == j && columnStart_[at(j)] - columnStart_[at(j) - 1] == below + 1;
    if (!joins) {
      superFirst_.push_back(j);
    }
    superOf_[at(j)] = static_cast<int>(superFirst_.size()) - 1;
  }
  superFirst_.push_back(n);
  const int supernodes = static_cast<int>(superFirst_.size()) - 1;
  chooseKernel();
  if (kernel_ != FactorKernel::Supernodes) {
    superValues_.clear();
    superUnscaled_.clear();
    return;
  }
  superRowStart_.assign(at(supernodes) + 1, 0);
  superValueStart_.assign(at(supernodes) + 1, 0);
  superRows_.clear();
  for (int s = 0; s < supernodes; ++s) {
    const int first = superFirst_[at(s)];
    const int last = superFirst_[at(s) + 1] - 1;
    for (int j = first; j <= last; ++j) {
      superRows_.push_back(j);
    }
    for (int q = columnStart_[at(last)]; q < columnStart_[at(last) + 1]; ++q) {
      superRows_.push_back(rowIndex_[at(q)]);
    }
    superRowStart_[at(s) + 1] = static_cast<int>(superRows_.size());
    const auto rows = at(superRowStart_[at(s) + 1] - superRowStart_[at(s)]);
    superValueStart_[at(s) + 1] = superValueStart_[at(s)] + rows * at(last - first + 1);
  }
  superValues_.assign(superValueStart_[at(supernodes)], 0.0);
  superUnscaled_.assign(superValues_.size(), 0.0);
  // A's entries below the diagonal by columns, from the rows' lists (links ascending per pair).
  columnLinkStart_.assign(at(n) + 1, 0);
  for (const int c : rowLinkColumn_) {
    ++columnLinkStart_[at(c) + 1];
  }
  for (int j = 0; j < n; ++j) {
    columnLinkStart_[at(j) + 1] += columnLinkStart_[at(j)];
  }
  columnLinkRow_.resize(rowLink_.size());
  columnLink_.resize(rowLink_.size());
  std::vector<int> fill(columnLinkStart_.begin(), columnLinkStart_.end() - 1);
  for (int k = 0; k < n; ++k) {
    for (int e = rowLinkStart_[at(k)]; e < rowLinkStart_[at(k) + 1]; ++e) {
      const int slot = fill[at(rowLinkColumn_[at(e)])]++;
      columnLinkRow_[at(slot)] = k;
      columnLink_[at(slot)] = rowLink_[at(e)];
    }
  }
  relative_.assign(at(n), 0);
  listHead_.assign(at(supernodes), -1);
  listNext_.assign(at(supernodes), -1);
  nextRow_.assign(at(supernodes), 0);
  waiting_.assign(at(supernodes), 0);
  column_.assign(at(n), 0.0);
  factor_.clear();
}

// Left-looking by supernodes: each supernode takes its columns of A, the updates of the earlier
// supernodes whose rows reach its columns, then a dense LDL^T of its block. The arithmetic is the
// row-by-row one: an entry of row r in column t loses L(t, c) times row r's value in column c
// before its division by D_c, for each column c left of t in ascending order (the earlier
// supernodes in ascending order, then the block's own columns).
SolveResult SparseSolver::factoriseSupernodes(std::span<const double> diagonal,
                                              std::span<const double> offDiagonal) {
  factorised_ = false;
  if (!analysed_) {
    return {SolveResult::Status::NotReady, -1};
  }
  if (diagonal.size() != at(nodeCount_) || offDiagonal.size() != linkSlot_.size()) {
    return {SolveResult::Status::WrongSize, -1};
  }
  const int supernodes = static_cast<int>(superFirst_.size()) - 1;
  std::fill(listHead_.begin(), listHead_.end(), -1);
  for (int s = 0; s < supernodes; ++s) {
    assembleSupernode(s, diagonal, offDiagonal);
    int* waiting = waiting_.data();
    int count = 0;
    for (int d = listHead_[at(s)]; d != -1; d = listNext_[at(d)]) {
      waiting[count++] = d;
    }
    listHead_[at(s)] = -1;
    std::sort(waiting, waiting + count);
    for (int w = 0; w < count; ++w) {
      updateSupernode(s, waiting[w]);
    }
    if (const int failed = factorSupernodeBlock(s); failed >= 0) {
      return {SolveResult::Status::NonPositivePivot, order_[at(failed)]};
    }
    // Waits for the supernode that holds its first row below its own columns.
    const int columns = superFirst_[at(s) + 1] - superFirst_[at(s)];
    const int rowBegin = superRowStart_[at(s)];
    if (rowBegin + columns < superRowStart_[at(s) + 1]) {
      nextRow_[at(s)] = columns;
      const int target = superOf_[at(superRows_[at(rowBegin + columns)])];
      listNext_[at(s)] = listHead_[at(target)];
      listHead_[at(target)] = s;
    }
  }
  factorised_ = true;
  return {};
}

void SparseSolver::assembleSupernode(int s, std::span<const double> diagonal,
                                     std::span<const double> offDiagonal) {
  const int first = superFirst_[at(s)];
  const int columns = superFirst_[at(s) + 1] - first;
  const int rowBegin = superRowStart_[at(s)];
  const int rows = superRowStart_[at(s) + 1] - rowBegin;
  for (int r = 0; r < rows; ++r) {
    relative_[at(superRows_[at(rowBegin + r)])] = r;
  }
  double* block = superValues_.data() + superValueStart_[at(s)];
  std::fill(block, block + static_cast<std::ptrdiff_t>(rows) * columns, 0.0);
  for (int c = 0; c < columns; ++c) {
    const int j = first + c;
    double* col = block + static_cast<std::ptrdiff_t>(c) * rows;
    col[c] = diagonal[at(order_[at(j)])];
    for (int e = columnLinkStart_[at(j)]; e < columnLinkStart_[at(j) + 1]; ++e) {
      col[relative_[at(columnLinkRow_[at(e)])]] += offDiagonal[at(columnLink_[at(e)])];
    }
  }
}

// Subtracts supernode d's contribution to the columns of s that d's rows reach, then queues d for
// the supernode of its next row.
void SparseSolver::updateSupernode(int s, int d) {
  const int end = superFirst_[at(s) + 1];
  const int firstS = superFirst_[at(s)];
  const int rowsS = superRowStart_[at(s) + 1] - superRowStart_[at(s)];
  double* blockS = superValues_.data() + superValueStart_[at(s)];
  const int firstD = superFirst_[at(d)];
  const int columnsD = superFirst_[at(d) + 1] - firstD;
  const int* rowsOfD = superRows_.data() + superRowStart_[at(d)];
  const int rowsD = superRowStart_[at(d) + 1] - superRowStart_[at(d)];
  const double* factorD = superValues_.data() + superValueStart_[at(d)];
  const double* unscaledD = superUnscaled_.data() + superValueStart_[at(d)];
  const int begin = nextRow_[at(d)];
  int stop = begin;
  while (stop < rowsD && rowsOfD[stop] < end) {
    ++stop;
  }
  double* acc = column_.data();
  for (int t = begin; t < stop; ++t) {
    // Rows r >= t of column rowsOfD[t] of s, gathered, lose L(t, k) times their value in d's
    // column k before its division, column by column.
    double* target = blockS + static_cast<std::ptrdiff_t>(rowsOfD[t] - firstS) * rowsS;
    for (int r = t; r < rowsD; ++r) {
      acc[r] = target[relative_[at(rowsOfD[r])]];
    }
    for (int k = 0; k < columnsD; ++k) {
      const double l = factorD[static_cast<std::ptrdiff_t>(k) * rowsD + t];
      const double* u = unscaledD + static_cast<std::ptrdiff_t>(k) * rowsD;
      for (int r = t; r < rowsD; ++r) {
        acc[r] -= l * u[r];
      }
    }
    for (int r = t; r < rowsD; ++r) {
      target[relative_[at(rowsOfD[r])]] = acc[r];
    }
  }
  if (stop < rowsD) {
    nextRow_[at(d)] = stop;
    const int next = superOf_[at(rowsOfD[stop])];
    listNext_[at(d)] = listHead_[at(next)];
    listHead_[at(next)] = d;
  }
}

// Dense LDL^T of supernode s's block, column by column; returns the first column whose pivot is
// not positive, or -1.
int SparseSolver::factorSupernodeBlock(int s) {
  const int first = superFirst_[at(s)];
  const int columns = superFirst_[at(s) + 1] - first;
  const int rows = superRowStart_[at(s) + 1] - superRowStart_[at(s)];
  double* block = superValues_.data() + superValueStart_[at(s)];
  double* unscaled = superUnscaled_.data() + superValueStart_[at(s)];
  for (int c = 0; c < columns; ++c) {
    double* col = block + static_cast<std::ptrdiff_t>(c) * rows;
    for (int k = 0; k < c; ++k) {
      const double l = block[static_cast<std::ptrdiff_t>(k) * rows + c];
      const double* u = unscaled + static_cast<std::ptrdiff_t>(k) * rows;
      for (int r = c; r < rows; ++r) {
        col[r] -= l * u[r];
      }
    }
    const double d = col[c];
    if (!(d > 0.0)) {
      return first + c;
    }
    pivot_[at(first + c)] = d;
    double* kept = unscaled + static_cast<std::ptrdiff_t>(c) * rows;
    for (int r = c + 1; r < rows; ++r) {
      kept[r] = col[r];
      col[r] /= d;
    }
  }
  return -1;
}

// L z = b and D L^T x = z by supernodes' columns.
void SparseSolver::solveSupernodes(std::span<double> rightHandSide) {
  double* x = solution_.data();
  for (int k = 0; k < nodeCount_; ++k) {
    x[k] = rightHandSide[at(order_[at(k)])];
  }
  const int supernodes = static_cast<int>(superFirst_.size()) - 1;
  for (int s = 0; s < supernodes; ++s) {
    const int first = superFirst_[at(s)];
    const int columns = superFirst_[at(s) + 1] - first;
    const int* rowsOf = superRows_.data() + superRowStart_[at(s)];
    const int rows = superRowStart_[at(s) + 1] - superRowStart_[at(s)];
    const double* block = superValues_.data() + superValueStart_[at(s)];
    for (int c = 0; c < columns; ++c) {
      const double* col = block + static_cast<std::ptrdiff_t>(c) * rows;
      const double z = x[first + c];
      for (int r = c + 1; r < rows; ++r) {
        x[rowsOf[r]] -= col[r] * z;
      }
    }
  }
  for (int s = supernodes - 1; s >= 0; --s) {
    const int first = superFirst_[at(s)];
    const int columns = superFirst_[at(s) + 1] - first;
    const int* rowsOf = superRows_.data() + superRowStart_[at(s)];
    const int rows = superRowStart_[at(s) + 1] - superRowStart_[at(s)];
    const double* block = superValues_.data() + superValueStart_[at(s)];
    for (int c = columns - 1; c >= 0; --c) {
      const double* col = block + static_cast<std::ptrdiff_t>(c) * rows;
      double v = x[first + c] / pivot_[at(first + c)];
      for (int r = c + 1; r < rows; ++r) {
        v -= col[r] * x[rowsOf[r]];
      }
      x[first + c] = v;
      rightHandSide[at(order_[at(first + c)])] = v;
    }
  }
}

}  // namespace velto::epanet::sparse
