#pragma once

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

}  // namespace velto::test
