// Darcy-Weisbach head loss of open pipes in the Newton trials. The friction factor is laminar
// (64 / Re) up to a Reynolds number of 2000, Swamee and Jain's from 4000, and a cubic between them.
// What depends on the pipe alone (its Reynolds number per unit of flow, its roughness term, the
// cubic's coefficients) is computed when the pipe is compiled, so that a trial computes only what
// depends on the flow: for every pipe at once, in vector instructions, each chunk of pipes through
// a pass for the regimes it holds.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace velto::epanet {

namespace darcy_weisbach {

// Flows over viscosity x diameter at the regimes' limits: Re pi / 4.
constexpr double kLaminarLimit = 1570.7963267948967;    // Reynolds number 2000
constexpr double kTurbulentLimit = 3141.5926535897934;  // Reynolds number 4000
constexpr double kLaminarFactor = 50.26548245743669;    // 16 pi
constexpr double kSwameeJainA = 4.618413198590667;
constexpr double kSwameeJainB = -0.8685889638065036;  // -2 / ln 10
constexpr double kDunlopA = 0.0032889547634539907;
constexpr double kDunlopB = -0.005142149657990939;

}  // namespace darcy_weisbach

// The cubic in Re / 2000 that joins the laminar factor to the turbulent one, for a pipe of this
// roughness over diameter: its coefficients from the constant term up.
std::array<double, 4> darcyWeisbachTransition(double relativeRoughness);

// The columns of the pipes of a trial, one value per pipe, in solver units: flow, resistance and
// minor loss; viscosity x diameter and its reciprocal; roughness over diameter divided by 3.7;
// the transition's cubic, and the reciprocal over kLaminarLimit (d(Re / 2000) / dq).
struct DarcyWeisbachPipes {
  std::span<const double> flow;
  std::span<const double> resistance;
  std::span<const double> minorLoss;
  std::span<const double> viscosityDiameter;
  std::span<const double> reynoldsPerFlow;
  std::span<const double> roughnessTerm;
  std::span<const std::array<double, 4>> transition;
  std::span<const double> transitionPerFlow;
};

// Newton coefficients of pipe i of the batch (p = 1 / gradient, y = head loss / gradient), with
// the library's log and exp.
void darcyWeisbachPipe(const DarcyWeisbachPipes& pipes, std::size_t i, double& p, double& y);

// darcyWeisbachPipe for every pipe of the batch into p and y: the same numbers for laminar and
// transitional flows; the turbulent ones take a log and an exp of a few units in the last place of
// the library's.
void darcyWeisbachPipeArrays(const DarcyWeisbachPipes& pipes, std::span<double> p, std::span<double> y);

}  // namespace velto::epanet
