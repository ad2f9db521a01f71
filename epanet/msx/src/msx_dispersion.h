#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "velto/epanet/sparse_solver.h"

namespace velto::epanet::msx {

// One pipe's part in a dispersion step: its water in segments laid from its downstream end at node
// `a` to its upstream end at node `b` (the network's node indices, from 0), and its dispersion
// coefficient.
struct DispersingPipe {
  int a = 0;
  int b = 0;
  double area = 0.0;         // ft2
  double coefficient = 0.0;  // ft2/s
  std::size_t first = 0;     // its first segment in the step's arrays
  std::size_t count = 0;
};

// Longitudinal dispersion over the whole network for one species, implicit in time: inside each
// pipe the segments exchange mass with their neighbours in proportion to the difference of their
// concentrations over the distance between their centres, the pipe's end segments with the nodes
// (half a segment away), and the dispersive flux into each junction adds up to nothing. Each
// pipe's segments are first solved as a linear function of its two nodes' concentrations; those
// give one symmetric, positive-definite equation per junction; the junctions' concentrations then
// give every segment's. Reservoirs and tanks keep the concentration they have, and so does a
// junction the caller holds; one held from its inflow (a junction with a source of another
// species) is held while the junctions are solved and then takes the concentration into which the
// fluxes of the pipes flowing into it add up to nothing, which the pipes leaving it see too.
enum class NodeBoundary : char {
  Free = 0,        // its concentration is the one into which all its pipes' fluxes add up to nothing
  Held = 1,        // keeps its concentration, which every pipe at it sees
  FromInflow = 2,  // held in the junctions' system, then balanced over the pipes flowing into it
};

class NetworkDispersion {
public:
  // The network's nodes (fixed: a reservoir or tank) and the two end nodes of every link that may
  // carry dispersion. Allocates; the steps that follow allocate nothing beyond `reserve`.
  void setNetwork(std::span<const char> fixed, std::span<const sparse::LinkEnds> links);

  // Room for a step over this many segments.
  void reserve(std::size_t segments);

  // One step of dt seconds over `pipes` (pipeLinks[i] is pipes[i]'s index among the network's
  // links), with the segments' lengths (ft) and concentrations: the concentrations and the value
  // in `nodeValues` of every junction not `Held` (`boundary`, per node) are replaced (one no
  // dispersing pipe reaches keeps its value). False when the junctions' system cannot be solved
  // (or the step has more segments than the room made); the values are then left as they were.
  bool step(double dt, std::span<const DispersingPipe> pipes, std::span<const int> pipeLinks,
            std::span<const double> lengths, std::span<double> values, std::span<double> nodeValues,
            std::span<const NodeBoundary> boundary);

private:
  void balanceFromInflow(double dt, std::span<const DispersingPipe> pipes, std::span<const double> lengths,
                         std::span<double> nodeValues, std::span<const NodeBoundary> boundary);
  void solvePipe(double dt, const DispersingPipe& p, std::span<const double> lengths,
                 std::span<const double> values);

  std::vector<int> unknown_;  // per node its unknown's index, -1 for a fixed node
  std::vector<sparse::LinkEnds> links_;
  std::vector<int> linkSlot_;  // per link its slot in the solver's links, -1 when it has none
  sparse::SparseSolver solver_;
  bool analysed_ = false;
  // Per segment: its value with both nodes at 0, and its part of each node's concentration.
  std::vector<double> base_, fromA_, fromB_;
  // The tridiagonal system of one pipe.
  std::vector<double> lower_, diag_, upper_;
  std::vector<double> diagonal_, offDiagonal_, rhs_;
  std::vector<char> reached_;
  // Per node, over the pipes flowing into it: the flux its segments bring, and its weight.
  std::vector<double> inflowSum_, inflowWeight_;
};

}  // namespace velto::epanet::msx
