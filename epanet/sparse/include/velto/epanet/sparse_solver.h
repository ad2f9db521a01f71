#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace velto::epanet::sparse {

// One link of the network between two nodes whose heads are unknown (0-based indices). Links to
// fixed-head nodes are left out by the caller; a link from a node to itself adds nothing.
struct LinkEnds {
  int first = 0;
  int second = 0;
};

enum class AnalysisStatus {
  Analysed,
  NegativeNodeCount,
  NodeOutOfRange,  // a link names a node outside 0..nodeCount-1
};

struct SolveResult {
  enum class Status {
    Solved,
    NonPositivePivot,  // the matrix is not positive definite: `node` names the row
    WrongSize,         // an array does not have one value per node (or per link)
    NotReady,          // analyse (before factorise) or factorise (before solve) has not succeeded
  };
  Status status = Status::Solved;
  int node = -1;  // for NonPositivePivot: the original (caller's) index of the failing row
  bool ok() const { return status == Status::Solved; }
};

// Solves A x = b for the symmetric positive-definite matrix of a network's head equations: one
// diagonal value per node and one off-diagonal value per link (links between the same two nodes
// add up). `analyse` orders the unknowns by minimum degree and lays out the factor once per
// topology; `factorise` and `solve` then run for each new set of values and allocate nothing.
// A solver is used by one thread at a time.
// How the numeric factorisation walks the factor: row by row with scattered updates, column by
// column with the updates of each supernode's rows below side by side (supernodes are runs of
// columns that share their rows below), or by supernodes with dense blocks, which pays on networks
// whose factor has many dense columns (large meshes). All three do the arithmetic of one column at
// a time (each value of row k takes the columns left of it in ascending order) and give the same
// bits on every matrix (the library is built with no contraction into fused multiply-adds, so
// each multiply and add rounds on its own whatever the processor): the solver's tests hold each to
// a dense factorisation in that arithmetic, bit for bit, on grids, trees on loops, random graphs
// and 300 random trees with loops and nearest-neighbour graphs with shuffled numbering, as they
// are and with a node cut off.
enum class FactorKernel {
  Automatic,  // chosen by analyse from the factor's shape
  Rows,
  Columns,
  Supernodes,
};

class SparseSolver {
public:
  // Takes effect at the next analyse.
  void setKernel(FactorKernel kernel) { requestedKernel_ = kernel; }
  // The kernel the last analyse chose (Rows, Columns or Supernodes).
  FactorKernel kernel() const { return kernel_; }

  AnalysisStatus analyse(int nodeCount, std::span<const LinkEnds> links);

  // LDL^T of the matrix with A(i,i) = diagonal[i] and, for every link k between i and j,
  // A(i,j) += offDiagonal[k]. A pivot that is not positive (a node cut off from every fixed head,
  // for example) stops the factorisation and names that node.
  SolveResult factorise(std::span<const double> diagonal, std::span<const double> offDiagonal);

  // Replaces b (one value per node) by the solution, using the last successful factorisation.
  SolveResult solve(std::span<double> rightHandSide);

  SolveResult factoriseAndSolve(std::span<const double> diagonal, std::span<const double> offDiagonal,
                                std::span<double> rightHandSide);

  int nodeCount() const { return nodeCount_; }
  std::size_t linkCount() const { return linkSlot_.size(); }
  // Entries of L below the diagonal: the fill the ordering left.
  std::size_t factorNonZeros() const { return rowIndex_.size(); }
  // Runs of columns of L that share their rows below (counted whichever kernel runs).
  std::size_t supernodeCount() const { return superFirst_.empty() ? 0 : superFirst_.size() - 1; }
  // ordering()[k] is the original index of the k-th unknown eliminated.
  const std::vector<int>& ordering() const { return order_; }

private:
  void buildLowerStructure(std::span<const LinkEnds> links);
  void buildEliminationTree();
  void buildFactorPattern();
  void buildRowLinks();
  void buildRowSteps();
  void buildColumnBlocks();
  template <bool Forward>
  void factoriseRowsNumeric(const double* diagonal, const double* offDiagonal, const double* rightHandSide,
                            int& failedRow);
  template <bool Forward>
  void factoriseColumnsNumeric(const double* diagonal, const double* offDiagonal, const double* rightHandSide,
                               int& failedRow);
  SolveResult factoriseRows(std::span<const double> diagonal, std::span<const double> offDiagonal,
                            const double* rightHandSide);
  void backSubstitute(std::span<double> rightHandSide);
  void chooseKernel();
  void buildSupernodes();
  SolveResult factoriseSupernodes(std::span<const double> diagonal, std::span<const double> offDiagonal);
  void assembleSupernode(int s, std::span<const double> diagonal, std::span<const double> offDiagonal);
  void updateSupernode(int s, int d);
  int factorSupernodeBlock(int s);
  void solveSupernodes(std::span<double> rightHandSide);

  int nodeCount_ = 0;
  bool analysed_ = false;
  bool factorised_ = false;
  std::vector<int> order_;     // new -> original
  std::vector<int> position_;  // original -> new
  // Per link, the slot of its off-diagonal pair (-1 for a link from a node to itself).
  std::vector<int> linkSlot_;
  std::size_t slotCount_ = 0;
  // Row k of the permuted matrix left of the diagonal: columns and slots.
  std::vector<int> lowerStart_;
  std::vector<int> lowerColumn_;
  std::vector<int> lowerSlot_;
  std::vector<int> parent_;  // elimination tree
  // L by columns (rows ascending), and each row's pattern with the position of its entries.
  std::vector<int> columnStart_;
  std::vector<int> rowIndex_;
  std::vector<double> factor_;
  std::vector<int> patternStart_;
  std::vector<int> patternColumn_;
  std::vector<int> patternEntry_;
  // Row k of the permuted matrix left of the diagonal as links: each pair's links in ascending
  // order, so that parallel links add up in the same order as in a per-pair sum.
  std::vector<int> rowLinkStart_;
  std::vector<int> rowLinkColumn_;
  std::vector<int> rowLink_;
  // The same, packed for the row-by-row factorisation: per row where its links and its pattern
  // end and its unknown's original index; per link its column; per pattern entry its column,
  // its place in L and where its column of L starts. Fewer arrays in the loop keep their
  // pointers in registers, and each entry's indices come in one load.
  struct RowSteps {
    int linkEnd, patternEnd, original;
  };
  struct RowLinkStep {
    int column, link;
  };
  struct PatternStep {
    int column, entry, columnBegin;
  };
  std::vector<RowSteps> rowSteps_;
  std::vector<RowLinkStep> rowLinkSteps_;
  std::vector<PatternStep> patternSteps_;
  // The numeric factorisation by columns of L, supernode by supernode (a single column is one
  // too): the same arithmetic in the same order as row by row (each value of row k takes the
  // columns left of it in ascending order), so either way gives the same bits, but the rows below
  // a supernode go through its columns side by side. Per supernode its columns, how many rows
  // lie below them (from `rowsAt` in rowIndex_) and where the entries of its pairs of rows below
  // start in pairEntry_: for rows i < j below it, the entry of row j in the column of row i,
  // pairs by i, then j.
  struct ColumnBlock {
    int first, last, below, rowsAt, pairsAt;
  };
  std::vector<ColumnBlock> blocks_;
  std::vector<int> pairEntry_;
  std::vector<int> linkEntry_;    // per row link (in rowLink_'s order): the entry of L it adds to
  std::vector<double> unscaled_;  // per entry of L: its value before the division by its pivot
  std::vector<double> blockRow_;  // a row's entries in one supernode's columns
  std::vector<int> blockBelow_;   // where each of one supernode's columns has its rows below
  // Supernodes: columns [superFirst_[s], superFirst_[s + 1]); their rows (own columns first, then
  // the rows below, ascending) from superRowStart_; a dense column-major block of rows x columns
  // from superValueStart_. Lower entries of A by columns (rows below, links) for assembly.
  FactorKernel requestedKernel_ = FactorKernel::Automatic;
  FactorKernel kernel_ = FactorKernel::Rows;
  // Columns pay from this many of the row kernel's scattered updates a row: a sparse network's
  // factor (Net6) has about 2, a branched town's with looped districts about 36.
  static constexpr double kColumnsFromUpdatesPerRow = 4.0;
  // Dense blocks from this many entries of L a row. Square meshes of 8,100 to 90,000 junctions
  // have 18 to 33 and factorise faster by columns (the 20,736-junction mesh's matrix 9 ms against
  // 13); a random graph of 4,000 nodes and 12,000 links has 257, where the columns' pairs take
  // three times the memory of the blocks.
  static constexpr double kSupernodesFromEntriesPerRow = 64.0;
  std::vector<int> superFirst_;
  std::vector<int> superOf_;  // column -> supernode
  std::vector<int> superRowStart_;
  std::vector<int> superRows_;
  std::vector<std::size_t> superValueStart_;
  std::vector<double> superValues_;
  std::vector<double> superUnscaled_;  // the same entries before their division by the pivot
  std::vector<int> columnLinkStart_;
  std::vector<int> columnLinkRow_;
  std::vector<int> columnLink_;
  // Scratch of the numeric phase: each row's place in the supernode being factorised, the
  // supernodes waiting to update each supernode (linked lists) with their next row, and a column.
  std::vector<int> relative_;
  std::vector<int> listHead_;
  std::vector<int> listNext_;
  std::vector<int> nextRow_;
  std::vector<int> waiting_;  // the supernodes that update the current one, ascending
  std::vector<double> column_;
  std::vector<double> pivot_;  // D
  std::vector<double> work_;   // dense scratch, zero between uses
  std::vector<double> solution_;
};

}  // namespace velto::epanet::sparse
