#include "msx_dispersion.h"

#include <algorithm>

namespace velto::epanet::msx {

void NetworkDispersion::setNetwork(std::span<const char> fixed, std::span<const sparse::LinkEnds> links) {
  std::vector<int> unknown(fixed.size(), -1);
  int count = 0;
  for (std::size_t n = 0; n < fixed.size(); ++n) {
    if (!fixed[n])
      unknown[n] = count++;
  }
  std::vector<sparse::LinkEnds> solverLinks;
  std::vector<int> slot(links.size(), -1);
  for (std::size_t k = 0; k < links.size(); ++k) {
    const int a = unknown[static_cast<std::size_t>(links[k].first)];
    const int b = unknown[static_cast<std::size_t>(links[k].second)];
    if (a >= 0 && b >= 0 && a != b) {
      slot[k] = static_cast<int>(solverLinks.size());
      solverLinks.push_back({a, b});
    }
  }
  sparse::SparseSolver solver;
  const bool analysed = solver.analyse(count, solverLinks) == sparse::AnalysisStatus::Analysed;
  std::vector<double> diagonal(static_cast<std::size_t>(count), 0.0);
  std::vector<double> offDiagonal(solverLinks.size(), 0.0);
  std::vector<double> rhs(static_cast<std::size_t>(count), 0.0);
  std::vector<char> reached(static_cast<std::size_t>(count), 0);
  std::vector<double> inflowSum(fixed.size(), 0.0);
  std::vector<double> inflowWeight(fixed.size(), 0.0);
  unknown_.swap(unknown);
  links_.swap(solverLinks);
  linkSlot_.swap(slot);
  solver_ = std::move(solver);
  analysed_ = analysed;
  diagonal_.swap(diagonal);
  offDiagonal_.swap(offDiagonal);
  rhs_.swap(rhs);
  reached_.swap(reached);
  inflowSum_.swap(inflowSum);
  inflowWeight_.swap(inflowWeight);
}

void NetworkDispersion::reserve(std::size_t segments) {
  for (std::vector<double>* v : {&base_, &fromA_, &fromB_, &lower_, &diag_, &upper_}) {
    if (v->capacity() < segments)
      v->reserve(std::max(segments, 2 * v->capacity()));
  }
}

// The pipe's segments as a linear function of its nodes' concentrations: base_ with both at 0,
// fromA_ and fromB_ per unit of each (Thomas's algorithm, once for the three right-hand sides).
void NetworkDispersion::solvePipe(double dt, const DispersingPipe& p, std::span<const double> lengths,
                                  std::span<const double> values) {
  const std::size_t n = p.count;
  const double* l = lengths.data() + p.first;
  const double* c = values.data() + p.first;
  double* u = base_.data() + p.first;
  double* va = fromA_.data() + p.first;
  double* vb = fromB_.data() + p.first;
  double* lo = lower_.data() + p.first;
  double* di = diag_.data() + p.first;
  double* up = upper_.data() + p.first;
  const double e = dt * p.coefficient;
  for (std::size_t i = 0; i < n; ++i) {
    di[i] = l[i];
    lo[i] = 0.0;
    up[i] = 0.0;
    u[i] = l[i] * c[i];
    va[i] = 0.0;
    vb[i] = 0.0;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double g = e / (0.5 * (l[i] + l[i + 1]));
    di[i] += g;
    di[i + 1] += g;
    up[i] = -g;
    lo[i + 1] = -g;
  }
  const double ga = e / (0.5 * l[0]);
  const double gb = e / (0.5 * l[n - 1]);
  di[0] += ga;
  di[n - 1] += gb;
  va[0] = ga;
  vb[n - 1] = gb;
  for (std::size_t i = 1; i < n; ++i) {
    const double w = lo[i] / di[i - 1];
    di[i] -= w * up[i - 1];
    u[i] -= w * u[i - 1];
    va[i] -= w * va[i - 1];
    vb[i] -= w * vb[i - 1];
  }
  u[n - 1] /= di[n - 1];
  va[n - 1] /= di[n - 1];
  vb[n - 1] /= di[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) {
    u[i] = (u[i] - up[i] * u[i + 1]) / di[i];
    va[i] = (va[i] - up[i] * va[i + 1]) / di[i];
    vb[i] = (vb[i] - up[i] * vb[i + 1]) / di[i];
  }
}

// A junction held from its inflow, once the others are solved: the concentration into which the
// fluxes of the pipes flowing into it add up to nothing, their upstream nodes at their new values.
// The pipes leaving it were solved against the concentration it had; the reference's junction
// with a source of another species moves on in the same way, though the step then neither keeps
// nor balances the mass about it exactly.
void NetworkDispersion::balanceFromInflow(double dt, std::span<const DispersingPipe> pipes,
                                          std::span<const double> lengths, std::span<double> nodeValues,
                                          std::span<const NodeBoundary> boundary) {
  std::fill(inflowSum_.begin(), inflowSum_.end(), 0.0);
  std::fill(inflowWeight_.begin(), inflowWeight_.end(), 0.0);
  bool any = false;
  for (const DispersingPipe& p : pipes) {
    const auto a = static_cast<std::size_t>(p.a);
    if (p.count == 0 || boundary[a] != NodeBoundary::FromInflow || unknown_[a] < 0 || p.a == p.b)
      continue;
    const double g = dt * p.coefficient / (0.5 * lengths[p.first]) * p.area;
    inflowSum_[a] += g * (base_[p.first] + fromB_[p.first] * nodeValues[static_cast<std::size_t>(p.b)]);
    inflowWeight_[a] += g * (1.0 - fromA_[p.first]);
    any = true;
  }
  if (!any)
    return;
  // Summed first, so that one such junction upstream of another gives the value it had.
  for (std::size_t n = 0; n < nodeValues.size(); ++n) {
    if (inflowWeight_[n] > 0.0)
      nodeValues[n] = inflowSum_[n] / inflowWeight_[n];
  }
}

bool NetworkDispersion::step(double dt, std::span<const DispersingPipe> pipes, std::span<const int> pipeLinks,
                             std::span<const double> lengths, std::span<double> values,
                             std::span<double> nodeValues, std::span<const NodeBoundary> boundary) {
  if (!analysed_ || lengths.size() > base_.capacity())
    return false;
  base_.resize(lengths.size());
  fromA_.resize(lengths.size());
  fromB_.resize(lengths.size());
  lower_.resize(lengths.size());
  diag_.resize(lengths.size());
  upper_.resize(lengths.size());
  std::fill(diagonal_.begin(), diagonal_.end(), 0.0);
  std::fill(offDiagonal_.begin(), offDiagonal_.end(), 0.0);
  std::fill(rhs_.begin(), rhs_.end(), 0.0);
  std::fill(reached_.begin(), reached_.end(), 0);
  for (std::size_t q = 0; q < pipes.size(); ++q) {
    const DispersingPipe& p = pipes[q];
    if (p.count == 0)
      continue;
    solvePipe(dt, p, lengths, values);
    const std::size_t first = p.first;
    const std::size_t last = p.first + p.count - 1;
    // Each end's conductance to its node, times dt, over the pipe's area.
    const double aa = dt * p.coefficient / (0.5 * lengths[first]) * p.area;
    const double ab = dt * p.coefficient / (0.5 * lengths[last]) * p.area;
    const int ua = boundary[static_cast<std::size_t>(p.a)] == NodeBoundary::Free
                       ? unknown_[static_cast<std::size_t>(p.a)]
                       : -1;
    const int ub = boundary[static_cast<std::size_t>(p.b)] == NodeBoundary::Free
                       ? unknown_[static_cast<std::size_t>(p.b)]
                       : -1;
    const double ca = nodeValues[static_cast<std::size_t>(p.a)];
    const double cb = nodeValues[static_cast<std::size_t>(p.b)];
    if (ua >= 0) {
      const auto r = static_cast<std::size_t>(ua);
      reached_[r] = 1;
      diagonal_[r] += aa * (1.0 - fromA_[first]);
      rhs_[r] += aa * base_[first];
      if (ub < 0)
        rhs_[r] += aa * fromB_[first] * cb;
      else if (ub == ua)
        diagonal_[r] -= aa * fromB_[first];
    }
    if (ub >= 0) {
      const auto r = static_cast<std::size_t>(ub);
      reached_[r] = 1;
      diagonal_[r] += ab * (1.0 - fromB_[last]);
      rhs_[r] += ab * base_[last];
      if (ua < 0)
        rhs_[r] += ab * fromA_[last] * ca;
      else if (ub == ua)
        diagonal_[r] -= ab * fromA_[last];
    }
    if (ua >= 0 && ub >= 0 && ua != ub)
      offDiagonal_[static_cast<std::size_t>(linkSlot_[static_cast<std::size_t>(pipeLinks[q])])] -=
          aa * fromB_[first];
  }
  for (std::size_t n = 0; n < unknown_.size(); ++n) {
    const int u = unknown_[n];
    if (u >= 0 && !reached_[static_cast<std::size_t>(u)]) {
      diagonal_[static_cast<std::size_t>(u)] = 1.0;
      rhs_[static_cast<std::size_t>(u)] = nodeValues[n];
    }
  }
  if (!solver_.factoriseAndSolve(diagonal_, offDiagonal_, rhs_).ok())
    return false;
  for (std::size_t n = 0; n < unknown_.size(); ++n) {
    if (unknown_[n] >= 0 && boundary[n] == NodeBoundary::Free)
      nodeValues[n] = rhs_[static_cast<std::size_t>(unknown_[n])];
  }
  balanceFromInflow(dt, pipes, lengths, nodeValues, boundary);
  for (const DispersingPipe& p : pipes) {
    const double ca = nodeValues[static_cast<std::size_t>(p.a)];
    const double cb = nodeValues[static_cast<std::size_t>(p.b)];
    for (std::size_t i = p.first; i < p.first + p.count; ++i)
      values[i] = base_[i] + fromA_[i] * ca + fromB_[i] * cb;
  }
  return true;
}

}  // namespace velto::epanet::msx
