#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velto::test {

// A large looped network (whole-run benchmarks, and a mesh whose factor is dense enough for the
// solver's supernodes in the differential test): a side x side grid of junctions on gently
// varying ground with a daily demand pattern, fed by a reservoir through a main, by a pumped
// second source, and by two tanks that fill and drain; over `hours`, with a chemical that decays
// in the bulk flow and at the pipe walls. The same arguments always give the same text. Its head
// loss is Hazen-Williams', or Darcy-Weisbach's with roughness in millimetres (the same draws, so
// the same layout, diameters and lengths).
enum class MeshHeadLoss { HazenWilliams, DarcyWeisbach };
std::string meshNetwork(int side, int hours, MeshHeadLoss headLoss = MeshHeadLoss::HazenWilliams);

// Writes meshNetwork(side, hours, headLoss) as `dir`/mesh-<side>-<hours>h.inp (-dw before the
// extension for Darcy-Weisbach) and returns the path.
std::filesystem::path writeMeshNetwork(int side, int hours, const std::filesystem::path& dir,
                                       MeshHeadLoss headLoss = MeshHeadLoss::HazenWilliams);

// A Darcy-Weisbach network shaped like a town's (CMH, 24 h at 15-minute steps, ACCURACY 0.01,
// TRIALS 99; the benchmarks' case of pipes below turbulent flow): a looped grid of mains and
// distribution pipes, side x side junctions, and off every one of them a dead-end street of
// small pipes, 2 to 7 junctions long, whose junctions take a few homes' demand or none, some with
// a service stub that takes no water at all. As in a real network's dead ends, the street pipes
// carry too little water for turbulent flow. Fed by a reservoir through a main, a pumped well and
// two tanks; no water quality. The same side always gives the same text (side 56: 20,936
// junctions, 23,963 pipes).
std::string branchedNetwork(int side);

// Writes branchedNetwork(side) as `dir`/branched-<side>-dw.inp and returns the path.
std::filesystem::path writeBranchedNetwork(int side, const std::filesystem::path& dir);

// An irregularly looped town, as real distribution networks are: junctions scattered over a
// square, each joined to its two to four nearest (and any part left apart to its nearest
// outside), the IDs, the junctions' lines and the pipes' lines each in an order of their own.
// Two reservoirs at opposite corners, Hazen-Williams, LPS, steady state; every junction reaches
// both reservoirs through open pipes. The same seed and size always give the same text.
std::string irregularTown(std::uint64_t seed, int junctions);

// Writes irregularTown(seed, junctions) as `dir`/irregular-<junctions>-<seed>.inp and returns the
// path.
std::filesystem::path writeIrregularTown(std::uint64_t seed, int junctions, const std::filesystem::path& dir);

}  // namespace velto::test
