#include <velto/epanet/sparse_solver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Counts every allocation of the test program, to show that the numeric phase makes none.
namespace {
std::atomic<long> allocations{0};
}  // namespace

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace velto::epanet::sparse {
namespace {

// A network matrix: diagonal dominance over negative off-diagonals makes it positive definite.
struct System {
  int n = 0;
  std::vector<LinkEnds> links;
  std::vector<double> offDiagonal;
  std::vector<double> diagonal;
  std::vector<double> rhs;
};

System withValues(int n, std::vector<LinkEnds> links, std::uint32_t seed, double extraDiagonal = 0.5) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(0.1, 10.0);
  System s;
  s.n = n;
  s.links = std::move(links);
  s.diagonal.assign(static_cast<std::size_t>(n), extraDiagonal);
  for (const LinkEnds& link : s.links) {
    const double w = value(random);
    s.offDiagonal.push_back(-w);
    if (link.first != link.second) {
      s.diagonal[static_cast<std::size_t>(link.first)] += w;
      s.diagonal[static_cast<std::size_t>(link.second)] += w;
    }
  }
  for (int i = 0; i < n; ++i) {
    s.rhs.push_back(value(random) - 5.0);
  }
  return s;
}

std::vector<double> denseMatrix(const System& s) {
  const auto n = static_cast<std::size_t>(s.n);
  std::vector<double> a(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    a[i * n + i] = s.diagonal[i];
  }
  for (std::size_t k = 0; k < s.links.size(); ++k) {
    const auto i = static_cast<std::size_t>(s.links[k].first);
    const auto j = static_cast<std::size_t>(s.links[k].second);
    if (i != j) {
      a[i * n + j] += s.offDiagonal[k];
      a[j * n + i] += s.offDiagonal[k];
    }
  }
  return a;
}

// The test's own dense Cholesky solve, the yardstick for the sparse one.
std::vector<double> denseSolve(const System& s) {
  const auto n = static_cast<std::size_t>(s.n);
  std::vector<double> a = denseMatrix(s);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t k = 0; k < j; ++k) {
      a[j * n + j] -= a[j * n + k] * a[j * n + k];
    }
    a[j * n + j] = std::sqrt(a[j * n + j]);
    for (std::size_t i = j + 1; i < n; ++i) {
      for (std::size_t k = 0; k < j; ++k) {
        a[i * n + j] -= a[i * n + k] * a[j * n + k];
      }
      a[i * n + j] /= a[j * n + j];
    }
  }
  std::vector<double> x = s.rhs;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      x[i] -= a[i * n + k] * x[k];
    }
    x[i] /= a[i * n + i];
  }
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t k = i + 1; k < n; ++k) {
      x[i] -= a[k * n + i] * x[k];
    }
    x[i] /= a[i * n + i];
  }
  return x;
}

// max |A x - b| computed from the links, for systems too large for a dense matrix.
double residual(const System& s, const std::vector<double>& x) {
  std::vector<double> r(s.rhs.size());
  for (std::size_t i = 0; i < r.size(); ++i) {
    r[i] = s.diagonal[i] * x[i] - s.rhs[i];
  }
  for (std::size_t k = 0; k < s.links.size(); ++k) {
    const auto i = static_cast<std::size_t>(s.links[k].first);
    const auto j = static_cast<std::size_t>(s.links[k].second);
    if (i != j) {
      r[i] += s.offDiagonal[k] * x[j];
      r[j] += s.offDiagonal[k] * x[i];
    }
  }
  double worst = 0.0;
  for (const double v : r) {
    worst = std::max(worst, std::fabs(v));
  }
  return worst;
}

std::vector<double> sparseSolve(const System& s, SparseSolver& solver) {
  EXPECT_EQ(solver.analyse(s.n, s.links), AnalysisStatus::Analysed);
  std::vector<double> x = s.rhs;
  const SolveResult result = solver.factoriseAndSolve(s.diagonal, s.offDiagonal, x);
  EXPECT_TRUE(result.ok()) << "node " << result.node;
  return x;
}

// Every test runs with each numeric kernel: rows with scattered updates, columns with the rows
// below a supernode side by side, and dense supernodes.
class SparseSolverKernels : public ::testing::TestWithParam<FactorKernel> {};

SparseSolver solverFor(FactorKernel kernel) {
  SparseSolver solver;
  solver.setKernel(kernel);
  return solver;
}

std::vector<LinkEnds> gridLinks(int rows, int cols) {
  std::vector<LinkEnds> links;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int k = r * cols + c;
      if (c + 1 < cols) {
        links.push_back({k, k + 1});
      }
      if (r + 1 < rows) {
        links.push_back({k, k + cols});
      }
    }
  }
  return links;
}

TEST_P(SparseSolverKernels, RandomSystemsMatchADenseSolve) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const int n = 1 + static_cast<int>(random() % 120);
    std::vector<LinkEnds> links;
    const int linkCount = static_cast<int>(random() % static_cast<unsigned>(3 * n + 1));
    for (int k = 0; k < linkCount; ++k) {
      links.push_back({static_cast<int>(random() % static_cast<unsigned>(n)),
                       static_cast<int>(random() % static_cast<unsigned>(n))});
    }
    const System s = withValues(n, links, seed);
    SparseSolver solver = solverFor(GetParam());
    const std::vector<double> x = sparseSolve(s, solver);
    const std::vector<double> expected = denseSolve(s);
    for (std::size_t i = 0; i < x.size(); ++i) {
      ASSERT_NEAR(x[i], expected[i], 1e-9 * (1.0 + std::fabs(expected[i])))
          << "seed " << seed << " node " << i;
    }
  }
}

// The hydraulic solver's results depend on the last bits: solving while factorising must do the
// very same arithmetic as factorising and then solving.
TEST_P(SparseSolverKernels, FactoriseAndSolveEqualsTheTwoStepsBitForBit) {
  for (const std::uint32_t seed : {3u, 17u, 29u}) {
    const System s = withValues(20 * 20, gridLinks(20, 20), seed);
    SparseSolver fused = solverFor(GetParam());
    SparseSolver stepwise = solverFor(GetParam());
    ASSERT_EQ(fused.analyse(s.n, s.links), AnalysisStatus::Analysed);
    ASSERT_EQ(stepwise.analyse(s.n, s.links), AnalysisStatus::Analysed);
    std::vector<double> x = s.rhs;
    std::vector<double> y = s.rhs;
    ASSERT_TRUE(fused.factoriseAndSolve(s.diagonal, s.offDiagonal, x).ok());
    ASSERT_TRUE(stepwise.factorise(s.diagonal, s.offDiagonal).ok());
    ASSERT_TRUE(stepwise.solve(y).ok());
    EXPECT_EQ(x, y) << "seed " << seed;
    // A later solve with the fused factorisation agrees too.
    std::vector<double> again = s.rhs;
    ASSERT_TRUE(fused.solve(again).ok());
    EXPECT_EQ(again, y) << "seed " << seed;
  }
}

TEST_P(SparseSolverKernels, ParallelLinksAddUp) {
  System parallel = withValues(3, {{0, 1}, {1, 0}, {1, 2}}, 3);
  System single = parallel;
  single.links = {{0, 1}, {1, 2}};
  single.offDiagonal = {parallel.offDiagonal[0] + parallel.offDiagonal[1], parallel.offDiagonal[2]};
  SparseSolver a = solverFor(GetParam());
  SparseSolver b = solverFor(GetParam());
  const std::vector<double> x = sparseSolve(parallel, a);
  const std::vector<double> y = sparseSolve(single, b);
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(x[i], y[i], 1e-12);
  }
  EXPECT_LT(residual(parallel, x), 1e-12);
}

// A hub with more links than its neighbours usually have, each pair twice, in both directions and
// in no order: every link still adds to its own pair.
TEST_P(SparseSolverKernels, HubWithManyParallelLinksMatchesADenseSolve) {
  std::vector<LinkEnds> links;
  for (int k = 0; k < 40; ++k) {
    const int leaf = 1 + (k * 17) % 40;
    links.push_back({0, leaf});
    links.push_back({leaf, 0});
    if (leaf > 1) {
      links.push_back({leaf, leaf - 1});
    }
  }
  const System s = withValues(41, links, 9);
  SparseSolver solver = solverFor(GetParam());
  const std::vector<double> x = sparseSolve(s, solver);
  const std::vector<double> expected = denseSolve(s);
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(x[i], expected[i], 1e-9 * (1.0 + std::fabs(expected[i]))) << "node " << i;
  }
}

TEST_P(SparseSolverKernels, PathNeedsNoFill) {
  std::vector<LinkEnds> links;
  for (int i = 0; i + 1 < 2000; ++i) {
    links.push_back({i, i + 1});
  }
  const System s = withValues(2000, links, 5, 1e-3);
  SparseSolver solver = solverFor(GetParam());
  const std::vector<double> x = sparseSolve(s, solver);
  EXPECT_EQ(solver.factorNonZeros(), 1999u);
  EXPECT_LT(residual(s, x), 1e-9);
}

TEST_P(SparseSolverKernels, GridFillStaysFarBelowTheBandwidth) {
  const System s = withValues(40 * 40, gridLinks(40, 40), 6);
  SparseSolver solver = solverFor(GetParam());
  const std::vector<double> x = sparseSolve(s, solver);
  EXPECT_LT(residual(s, x), 1e-9);
  // The natural order of a 40 x 40 grid fills its whole band, about 40 per row.
  EXPECT_LT(solver.factorNonZeros(), 16u * 1600u);
  std::vector<int> sorted = solver.ordering();
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> identity(1600);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(sorted, identity);
}

// A random graph fills in far more than a network: the elements the ordering makes outgrow the
// room it keeps for their boundaries at first, and must still give a permutation that solves.
TEST_P(SparseSolverKernels, RandomGraphWithMuchFillSolves) {
  std::mt19937 random(11);
  std::vector<LinkEnds> links;
  for (int k = 0; k < 6000; ++k) {
    links.push_back({static_cast<int>(random() % 2000), static_cast<int>(random() % 2000)});
  }
  const System s = withValues(2000, links, 12, 1e-2);
  SparseSolver solver = solverFor(GetParam());
  const std::vector<double> x = sparseSolve(s, solver);
  EXPECT_LT(residual(s, x), 1e-8);
  std::vector<int> sorted = solver.ordering();
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> identity(2000);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(sorted, identity);
}

TEST_P(SparseSolverKernels, LargePlanarGraphSolves) {
  std::mt19937 random(7);
  std::vector<LinkEnds> links;
  for (const LinkEnds& link : gridLinks(80, 80)) {
    if (random() % 10 != 0) {
      links.push_back(link);
    }
  }
  for (int k = 0; k < 1500; ++k) {
    const int r = static_cast<int>(random() % 79);
    const int c = static_cast<int>(random() % 79);
    links.push_back({r * 80 + c, (r + 1) * 80 + c + 1});
  }
  const System s = withValues(6400, links, 8, 1e-2);
  SparseSolver solver = solverFor(GetParam());
  const std::vector<double> x = sparseSolve(s, solver);
  EXPECT_LT(residual(s, x), 1e-8);
}

TEST_P(SparseSolverKernels, DisconnectedNodeIsANonPositivePivotAtThatNode) {
  System s = withValues(5, {{0, 1}, {1, 2}, {2, 4}}, 9);
  s.diagonal[3] = 0.0;
  SparseSolver solver = solverFor(GetParam());
  ASSERT_EQ(solver.analyse(s.n, s.links), AnalysisStatus::Analysed);
  std::vector<double> x = s.rhs;
  const SolveResult result = solver.factoriseAndSolve(s.diagonal, s.offDiagonal, x);
  EXPECT_EQ(result.status, SolveResult::Status::NonPositivePivot);
  EXPECT_EQ(result.node, 3);
  EXPECT_EQ(solver.solve(x).status, SolveResult::Status::NotReady);
  // The failure leaves nothing behind: the next factorisation of good values succeeds.
  s.diagonal[3] = 1.0;
  EXPECT_TRUE(solver.factoriseAndSolve(s.diagonal, s.offDiagonal, x).ok());
  EXPECT_LT(residual(s, x), 1e-12);
}

TEST_P(SparseSolverKernels, IndefiniteMatrixNamesTheOriginalRow) {
  // Two nodes coupled more strongly than their diagonals allow: the second pivot fails.
  const System s{2, {{0, 1}}, {-3.0}, {1.0, 1.0}, {1.0, 1.0}};
  SparseSolver solver = solverFor(GetParam());
  ASSERT_EQ(solver.analyse(s.n, s.links), AnalysisStatus::Analysed);
  const SolveResult result = solver.factorise(s.diagonal, s.offDiagonal);
  EXPECT_EQ(result.status, SolveResult::Status::NonPositivePivot);
  EXPECT_EQ(result.node, solver.ordering()[1]);
}

TEST_P(SparseSolverKernels, OneByOneAndEmptySystems) {
  SparseSolver solver = solverFor(GetParam());
  ASSERT_EQ(solver.analyse(1, {}), AnalysisStatus::Analysed);
  std::vector<double> x{8.0};
  ASSERT_TRUE(solver.factoriseAndSolve(std::vector<double>{4.0}, {}, x).ok());
  EXPECT_DOUBLE_EQ(x[0], 2.0);
  ASSERT_EQ(solver.analyse(0, {}), AnalysisStatus::Analysed);
  std::vector<double> none;
  EXPECT_TRUE(solver.factoriseAndSolve({}, {}, none).ok());
}

TEST_P(SparseSolverKernels, SelfLoopsAddNothing) {
  const System s = withValues(3, {{0, 1}, {1, 1}, {1, 2}}, 10);
  System without = s;
  without.links = {{0, 1}, {1, 2}};
  without.offDiagonal = {s.offDiagonal[0], s.offDiagonal[2]};
  SparseSolver a = solverFor(GetParam());
  SparseSolver b = solverFor(GetParam());
  const std::vector<double> x = sparseSolve(s, a);
  const std::vector<double> y = sparseSolve(without, b);
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(x[i], y[i], 1e-12);
  }
}

TEST_P(SparseSolverKernels, RefusesBadStructureAndBadSizes) {
  SparseSolver solver = solverFor(GetParam());
  EXPECT_EQ(solver.analyse(-1, {}), AnalysisStatus::NegativeNodeCount);
  const std::vector<LinkEnds> outOfRange{{0, 3}};
  EXPECT_EQ(solver.analyse(3, outOfRange), AnalysisStatus::NodeOutOfRange);
  const std::vector<LinkEnds> negative{{-1, 0}};
  EXPECT_EQ(solver.analyse(3, negative), AnalysisStatus::NodeOutOfRange);
  EXPECT_EQ(solver.factorise(std::vector<double>(3, 1.0), {}).status, SolveResult::Status::NotReady);
  const std::vector<LinkEnds> links{{0, 1}, {1, 2}};
  ASSERT_EQ(solver.analyse(3, links), AnalysisStatus::Analysed);
  std::vector<double> x(3, 1.0);
  EXPECT_EQ(solver.solve(x).status, SolveResult::Status::NotReady);
  EXPECT_EQ(solver.factorise(std::vector<double>(2, 3.0), std::vector<double>(2, -1.0)).status,
            SolveResult::Status::WrongSize);
  EXPECT_EQ(solver.factorise(std::vector<double>(3, 3.0), std::vector<double>(1, -1.0)).status,
            SolveResult::Status::WrongSize);
  ASSERT_TRUE(solver.factorise(std::vector<double>(3, 3.0), std::vector<double>(2, -1.0)).ok());
  std::vector<double> shortRhs(2, 1.0);
  EXPECT_EQ(solver.solve(shortRhs).status, SolveResult::Status::WrongSize);
}

TEST_P(SparseSolverKernels, NewValuesReuseTheStructureWithoutAllocating) {
  const System first = withValues(30 * 30, gridLinks(30, 30), 11);
  const System second = withValues(30 * 30, gridLinks(30, 30), 12);
  SparseSolver solver = solverFor(GetParam());
  const long beforeAnalysis = allocations.load();
  ASSERT_EQ(solver.analyse(first.n, first.links), AnalysisStatus::Analysed);
  EXPECT_GT(allocations.load(), beforeAnalysis);  // the counter sees the analysis allocate
  std::vector<double> x = first.rhs;
  std::vector<double> y = second.rhs;
  const long before = allocations.load();
  const bool firstOk = solver.factoriseAndSolve(first.diagonal, first.offDiagonal, x).ok();
  const bool secondOk = solver.factoriseAndSolve(second.diagonal, second.offDiagonal, y).ok();
  const long during = allocations.load() - before;
  ASSERT_TRUE(firstOk);
  ASSERT_TRUE(secondOk);
  EXPECT_EQ(during, 0);
  EXPECT_LT(residual(first, x), 1e-10);
  EXPECT_LT(residual(second, y), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Kernels, SparseSolverKernels,
                         ::testing::Values(FactorKernel::Rows, FactorKernel::Columns,
                                           FactorKernel::Supernodes),
                         [](const ::testing::TestParamInfo<FactorKernel>& info) {
                           return info.param == FactorKernel::Rows      ? "Rows"
                                  : info.param == FactorKernel::Columns ? "Columns"
                                                                        : "Supernodes";
                         });

// The row-by-row arithmetic as a dense up-looking LDL^T in the solver's own order: every value
// of row k of L and its pivot take the columns left of k in ascending order, as do the forward and
// the back substitution. Entries outside the factor's pattern add exact zeros, so the results are
// those of every kernel bit for bit however it groups its work. Returns the
// first row whose pivot is not positive (as an original index), or -1 with the solution in `rhs`.
int denseUpLooking(const System& s, const std::vector<int>& order, std::vector<double>& rhs) {
  const auto n = static_cast<std::size_t>(s.n);
  const std::vector<double> a = denseMatrix(s);
  std::vector<double> lower(n * n, 0.0), pivot(n, 0.0), x(n, 0.0), w(n, 0.0);
  const auto at = [&](std::size_t k, std::size_t i) {
    return a[static_cast<std::size_t>(order[k]) * n + static_cast<std::size_t>(order[i])];
  };
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t i = 0; i < k; ++i) {
      w[i] = at(k, i);
    }
    double d = at(k, k);
    double z = s.rhs[static_cast<std::size_t>(order[k])];
    for (std::size_t j = 0; j < k; ++j) {
      const double y = w[j];
      for (std::size_t i = j + 1; i < k; ++i) {
        w[i] -= lower[i * n + j] * y;
      }
      const double l = y / pivot[j];
      lower[k * n + j] = l;
      d -= l * y;
      z -= l * x[j];
    }
    if (!(d > 0.0)) {
      return order[k];
    }
    pivot[k] = d;
    x[k] = z;
  }
  for (std::size_t j = n; j-- > 0;) {
    double v = x[j] / pivot[j];
    for (std::size_t i = j + 1; i < n; ++i) {
      v -= lower[i * n + j] * x[i];
    }
    x[j] = v;
    rhs[static_cast<std::size_t>(order[j])] = v;
  }
  return -1;
}

// Solves the system by `kernel` as it is and with one node cut off from the fixed heads (which
// must fail at the very row the one-column-at-a-time arithmetic fails), and checks the results
// against that arithmetic bit for bit, solving while factorising and in two steps.
void expectTheOneColumnAtATimeArithmetic(const std::string& name, int n, const std::vector<LinkEnds>& links,
                                         FactorKernel kernel) {
  for (const int cut : {-1, n / 3, n - 2}) {
    const std::string label = name + ", cut " + std::to_string(cut);
    System s = withValues(n, links, 41, 1e-3);
    if (cut >= 0) {
      s.diagonal[static_cast<std::size_t>(cut)] = 0.0;
    }
    SparseSolver solver = solverFor(kernel);
    ASSERT_EQ(solver.analyse(s.n, s.links), AnalysisStatus::Analysed);
    std::vector<double> x = s.rhs;
    const SolveResult result = solver.factoriseAndSolve(s.diagonal, s.offDiagonal, x);
    std::vector<double> expected = s.rhs;
    const int failed = denseUpLooking(s, solver.ordering(), expected);
    if (failed >= 0) {
      EXPECT_EQ(result.status, SolveResult::Status::NonPositivePivot) << label;
      EXPECT_EQ(result.node, failed) << label;
      continue;
    }
    ASSERT_TRUE(result.ok()) << label << ": node " << result.node;
    EXPECT_EQ(x, expected) << label;
    std::vector<double> again = s.rhs;
    ASSERT_TRUE(solver.solve(again).ok());
    EXPECT_EQ(again, expected) << label;
  }
}

constexpr FactorKernel kEveryKernel[] = {FactorKernel::Rows, FactorKernel::Columns, FactorKernel::Supernodes};

const char* kernelName(FactorKernel kernel) {
  return kernel == FactorKernel::Rows ? "rows" : kernel == FactorKernel::Columns ? "columns" : "supernodes";
}

// Grids give runs of columns that share their rows below (supernodes) of many widths, with rows
// inside and below them; a tree hung on a loop gives chains; a random graph, both.
TEST(SparseSolverRowArithmetic, EveryKernelEqualsTheOneColumnAtATimeArithmeticBitForBit) {
  std::vector<LinkEnds> tree = gridLinks(6, 6);
  for (int leaf = 36; leaf < 160; ++leaf) {
    tree.push_back({leaf, leaf < 72 ? leaf - 36 : leaf - 35});
  }
  std::mt19937 random(31);
  std::vector<LinkEnds> graph;
  for (int k = 0; k < 700; ++k) {
    graph.push_back({static_cast<int>(random() % 300), static_cast<int>(random() % 300)});
  }
  struct Case {
    const char* name;
    int n;
    std::vector<LinkEnds> links;
  };
  const std::vector<Case> cases{{"grid 24 x 17", 24 * 17, gridLinks(24, 17)},
                                {"grid 9 x 31", 9 * 31, gridLinks(9, 31)},
                                {"tree on a loop", 160, tree},
                                {"random graph", 300, graph}};
  for (const Case& c : cases) {
    for (const FactorKernel kernel : kEveryKernel) {
      expectTheOneColumnAtATimeArithmetic(std::string(c.name) + " by " + kernelName(kernel), c.n, c.links,
                                          kernel);
    }
    SparseSolver solver;
    ASSERT_EQ(solver.analyse(c.n, c.links), AnalysisStatus::Analysed);
    EXPECT_LT(solver.supernodeCount(), static_cast<std::size_t>(c.n)) << c.name;
  }
}

// Renumbers the nodes at random, as a network's IDs come in no order of its shape.
std::vector<LinkEnds> shuffled(int n, std::vector<LinkEnds> links, std::mt19937& random) {
  std::vector<int> number(static_cast<std::size_t>(n));
  std::iota(number.begin(), number.end(), 0);
  std::shuffle(number.begin(), number.end(), random);
  for (LinkEnds& link : links) {
    link = {number[static_cast<std::size_t>(link.first)], number[static_cast<std::size_t>(link.second)]};
  }
  std::shuffle(links.begin(), links.end(), random);
  return links;
}

// A random tree with a few links closing loops between any two nodes.
std::vector<LinkEnds> treeWithLoops(int n, std::mt19937& random) {
  std::vector<LinkEnds> links;
  for (int v = 1; v < n; ++v) {
    links.push_back({v, static_cast<int>(random() % static_cast<unsigned>(v))});
  }
  const int loops = 1 + static_cast<int>(random() % static_cast<unsigned>(n / 4 + 1));
  for (int k = 0; k < loops; ++k) {
    links.push_back({static_cast<int>(random() % static_cast<unsigned>(n)),
                     static_cast<int>(random() % static_cast<unsigned>(n))});
  }
  return links;
}

// Random points in a square, each joined to its two to four nearest: a distribution network's
// uneven loops.
std::vector<LinkEnds> nearestNeighbours(int n, std::mt19937& random) {
  std::uniform_real_distribution<double> coordinate(0.0, 1.0);
  std::vector<std::pair<double, double>> point(static_cast<std::size_t>(n));
  for (auto& p : point) {
    p = {coordinate(random), coordinate(random)};
  }
  std::vector<LinkEnds> links;
  std::vector<std::pair<double, int>> distance;
  for (int v = 0; v < n; ++v) {
    distance.clear();
    for (int w = 0; w < n; ++w) {
      if (w != v) {
        const double dx = point[static_cast<std::size_t>(v)].first - point[static_cast<std::size_t>(w)].first;
        const double dy =
            point[static_cast<std::size_t>(v)].second - point[static_cast<std::size_t>(w)].second;
        distance.emplace_back(dx * dx + dy * dy, w);
      }
    }
    std::sort(distance.begin(), distance.end());
    const std::size_t joined = std::min(distance.size(), static_cast<std::size_t>(2 + random() % 3));
    for (std::size_t k = 0; k < joined; ++k) {
      links.push_back({v, distance[k].second});  // a pair met from both ends is two parallel links
    }
  }
  return links;
}

// Where a supernode lies between a column and its parent, or sibling subtrees interleave in the
// order, a kernel that carries values from column to column must still use the current ones.
TEST(SparseSolverRowArithmetic, EveryKernelEqualsItOnRandomIrregularGraphs) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    const int n = 8 + static_cast<int>(random() % 90);
    const bool tree = seed % 2 == 0;
    const std::vector<LinkEnds> links =
        shuffled(n, tree ? treeWithLoops(n, random) : nearestNeighbours(n, random), random);
    for (const FactorKernel kernel : kEveryKernel) {
      expectTheOneColumnAtATimeArithmetic(std::string(tree ? "tree with loops" : "nearest neighbours") +
                                              ", seed " + std::to_string(seed) + " by " + kernelName(kernel),
                                          n, links, kernel);
    }
  }
}

// The automatic choice takes rows where the factor has almost no fill (a path), columns where
// it has some (meshes small and large) and supernodes only where it is far denser than a
// network's (a random graph); whichever it takes, the bits are the row kernel's.
TEST(SparseSolverKernelChoice, EachFactorTakesTheKernelOfItsShapeWithTheSameBits) {
  std::vector<LinkEnds> path;
  for (int i = 0; i + 1 < 2000; ++i) {
    path.push_back({i, i + 1});
  }
  std::mt19937 random(11);
  std::vector<LinkEnds> graph;
  for (int k = 0; k < 6000; ++k) {
    graph.push_back({static_cast<int>(random() % 2000), static_cast<int>(random() % 2000)});
  }
  struct Case {
    const char* name;
    int n;
    std::vector<LinkEnds> links;
    FactorKernel chosen;
  };
  const std::vector<Case> cases{{"path", 2000, path, FactorKernel::Rows},
                                {"mesh 12 x 12", 144, gridLinks(12, 12), FactorKernel::Columns},
                                {"mesh 90 x 90", 8100, gridLinks(90, 90), FactorKernel::Columns},
                                {"random graph", 2000, graph, FactorKernel::Supernodes}};
  for (const Case& c : cases) {
    const System s = withValues(c.n, c.links, 21, 1e-2);
    SparseSolver automatic;
    SparseSolver rows = solverFor(FactorKernel::Rows);
    const std::vector<double> x = sparseSolve(s, automatic);
    const std::vector<double> y = sparseSolve(s, rows);
    EXPECT_EQ(automatic.kernel(), c.chosen) << c.name;
    EXPECT_EQ(x, y) << c.name;
  }
}

}  // namespace
}  // namespace velto::epanet::sparse
