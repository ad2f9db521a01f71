#include "mesh_network.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace velto::test {
namespace {

// A fixed linear congruential sequence: the same network on every machine.
class Sequence {
public:
  double next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

private:
  std::uint64_t state_ = 0x2545f4914f6cdd1dull;
};

std::string junctionId(int row, int col, const char* prefix = "J") {
  return prefix + std::to_string(row) + "_" + std::to_string(col);
}

void line(std::string& out, const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  out += buffer;
  out += '\n';
}

}  // namespace

std::string meshNetwork(int side, int hours, MeshHeadLoss headLoss) {
  const bool dw = headLoss == MeshHeadLoss::DarcyWeisbach;
  // A Hazen-Williams coefficient of 100 to 140, or a Darcy-Weisbach roughness of 0.01 to 0.5 mm,
  // from the same draw.
  const auto roughnessOf = [dw](double draw) { return dw ? 0.01 + 0.49 * draw : 100.0 + 40.0 * draw; };
  const int decimals = dw ? 3 : 0;
  const char* mainRoughness = dw ? "0.05" : "130";
  Sequence random;
  std::string out;
  out += "[TITLE]\nLarge grid for whole-run benchmarks\n\n[JUNCTIONS]\n";
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      // One draw a statement, the last value of a line first: the order of a call's arguments is
      // each compiler's own.
      const double demand = 0.01 + 0.02 * random.next();
      line(out, "%s %.2f %.3f DAILY", junctionId(r, c).c_str(), 20.0 + 15.0 * random.next(), demand);
    }
  out += "\n[RESERVOIRS]\nSOURCE 110\nWELL 10\n\n[TANKS]\n";
  out += "T1 95 5 1 9 30 0\nT2 95 4 1 9 25 0\n";
  out += "\n[PIPES]\n";
  const double diameters[] = {150, 200, 250, 300};
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      // Every eighth row and column is a main of larger pipes.
      const bool main = r % 8 == 0 || c % 8 == 0;
      if (c + 1 < side) {
        const double roughness = roughnessOf(random.next());
        const double diameter = main && r % 8 == 0 ? 400.0 : diameters[static_cast<int>(4 * random.next())];
        line(out, "P%d_%d_E %s %s %.1f %.0f %.*f 0 Open", r, c, junctionId(r, c).c_str(),
             junctionId(r, c + 1).c_str(), 80.0 + 80.0 * random.next(), diameter, decimals, roughness);
      }
      if (r + 1 < side) {
        const double roughness = roughnessOf(random.next());
        const double diameter = main && c % 8 == 0 ? 400.0 : diameters[static_cast<int>(4 * random.next())];
        line(out, "P%d_%d_S %s %s %.1f %.0f %.*f 0 Open", r, c, junctionId(r, c).c_str(),
             junctionId(r + 1, c).c_str(), 80.0 + 80.0 * random.next(), diameter, decimals, roughness);
      }
    }
  }
  const int last = side - 1;
  line(out, "MAIN SOURCE %s 200 1000 %s 0 Open", junctionId(0, 0).c_str(), mainRoughness);
  line(out, "FEED_T1 T1 %s 50 600 %s 0 Open", junctionId(last, 0).c_str(), mainRoughness);
  line(out, "FEED_T2 T2 %s 50 600 %s 0 Open", junctionId(last / 2, last).c_str(), mainRoughness);
  line(out, "\n[PUMPS]\nPUMP1 WELL %s HEAD PUMPCURVE", junctionId(0, last).c_str());
  out += "\n[CURVES]\nPUMPCURVE 0 120\nPUMPCURVE 300 100\nPUMPCURVE 600 60\n";
  out += "\n[PATTERNS]\nDAILY 0.6 0.5 0.5 0.5 0.6 0.8 1.1 1.4 1.5 1.3 1.2 1.1\n";
  out += "DAILY 1.1 1.0 1.0 1.0 1.1 1.3 1.5 1.4 1.2 1.0 0.8 0.7\n";
  out += "\n[QUALITY]\nSOURCE 1.0\nWELL 0.8\n";
  out += "\n[REACTIONS]\nOrder Bulk 1\nOrder Wall 1\nGlobal Bulk -0.5\nGlobal Wall -0.1\n";
  out += "\n[TIMES]\nDuration " + std::to_string(hours) +
         ":00\nHydraulic Timestep 1:00\nQuality Timestep 0:05\nPattern Timestep 1:00\nReport Timestep 1:00\n";
  out += std::string("\n[OPTIONS]\nUnits LPS\nHeadloss ") + (dw ? "D-W" : "H-W") +
         "\nQuality Chlorine mg/L\n\n[END]\n";
  return out;
}

std::filesystem::path writeMeshNetwork(int side, int hours, const std::filesystem::path& dir,
                                       MeshHeadLoss headLoss) {
  const char* suffix = headLoss == MeshHeadLoss::DarcyWeisbach ? "h-dw.inp" : "h.inp";
  const std::filesystem::path path =
      dir / ("mesh-" + std::to_string(side) + "-" + std::to_string(hours) + suffix);
  std::ofstream(path, std::ios::binary) << meshNetwork(side, hours, headLoss);
  return path;
}

namespace {

// The dead-end street off grid junction `node` (at ground `ground`): its junctions' and pipes'
// lines.
void appendStreet(std::string& junctions, std::string& pipes, const std::string& node, double ground,
                  Sequence& random) {
  // Street pipes of PE or PVC: a roughness of 0.01 to 0.05 mm.
  const double diameters[] = {63, 80, 100, 150};
  const int length = 2 + static_cast<int>(6 * random.next());
  const double diameter = diameters[static_cast<int>(4 * random.next())];
  std::string previous = node;
  for (int k = 0; k < length; ++k) {
    const std::string id = "S" + node.substr(1) + "_" + std::to_string(k);
    // A third of the junctions take no water (a vacant plot, a hydrant), the rest a few homes'.
    const double demand = random.next() < 0.3 ? 0.0 : 0.03 + 0.17 * random.next();
    const double elevation = ground + 4.0 * (random.next() - 0.5);
    line(junctions, "%s %.2f %.3f DAILY", id.c_str(), elevation, demand);
    const double roughness = 0.01 + 0.04 * random.next();
    line(pipes, "P%s %s %s %.1f %.0f %.3f 0 Open", id.c_str(), previous.c_str(), id.c_str(),
         20.0 + 60.0 * random.next(), diameter, roughness);
    if (random.next() < 0.25) {
      // A service stub to a junction of no demand: its pipe never carries water.
      const double stubLength = 5.0 + 15.0 * random.next();
      line(junctions, "H%s %.2f 0 DAILY", id.substr(1).c_str(), elevation);
      line(pipes, "PH%s %s H%s %.1f 50 0.010 0 Open", id.substr(1).c_str(), id.c_str(), id.substr(1).c_str(),
           stubLength);
    }
    previous = id;
  }
}

}  // namespace

std::string branchedNetwork(int side) {
  Sequence random;
  std::string junctions;
  std::string pipes;
  // Mains of 400 mm every eighth row and column, distribution pipes of 100 to 200 mm between, of
  // old cast iron (0.1 to 0.5 mm).
  std::vector<double> grounds(static_cast<std::size_t>(side) * side);
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const double demand = 0.1 + 0.3 * random.next();
      const double ground = 20.0 + 15.0 * random.next();
      grounds[static_cast<std::size_t>(r) * side + c] = ground;
      line(junctions, "%s %.2f %.3f DAILY", junctionId(r, c, "B").c_str(), ground, demand);
    }
  const double diameters[] = {100, 150, 200};
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const std::string id = junctionId(r, c, "B");
      if (c + 1 < side) {
        const double roughness = 0.1 + 0.4 * random.next();
        const double diameter = r % 8 == 0 ? 400.0 : diameters[static_cast<int>(3 * random.next())];
        line(pipes, "P%d_%d_E %s %s %.1f %.0f %.3f 0 Open", r, c, id.c_str(),
             junctionId(r, c + 1, "B").c_str(), 80.0 + 80.0 * random.next(), diameter, roughness);
      }
      if (r + 1 < side) {
        const double roughness = 0.1 + 0.4 * random.next();
        const double diameter = c % 8 == 0 ? 400.0 : diameters[static_cast<int>(3 * random.next())];
        line(pipes, "P%d_%d_S %s %s %.1f %.0f %.3f 0 Open", r, c, id.c_str(),
             junctionId(r + 1, c, "B").c_str(), 80.0 + 80.0 * random.next(), diameter, roughness);
      }
      appendStreet(junctions, pipes, id, grounds[static_cast<std::size_t>(r) * side + c], random);
    }
  const int last = side - 1;
  std::string out = "[TITLE]\nBranched town for whole-run benchmarks\n\n[JUNCTIONS]\n" + junctions;
  out += "\n[RESERVOIRS]\nSOURCE 110\nWELL 10\n\n[TANKS]\n";
  out += "T1 95 5 1 9 30 0\nT2 95 4 1 9 25 0\n";
  out += "\n[PIPES]\n" + pipes;
  line(out, "MAIN SOURCE %s 200 800 0.050 0 Open", junctionId(0, 0, "B").c_str());
  line(out, "FEED_T1 T1 %s 50 400 0.050 0 Open", junctionId(last, 0, "B").c_str());
  line(out, "FEED_T2 T2 %s 50 400 0.050 0 Open", junctionId(last / 2, last, "B").c_str());
  line(out, "\n[PUMPS]\nPUMP1 WELL %s HEAD PUMPCURVE", junctionId(0, last, "B").c_str());
  out += "\n[CURVES]\nPUMPCURVE 0 120\nPUMPCURVE 400 100\nPUMPCURVE 800 60\n";
  out += "\n[PATTERNS]\nDAILY 0.6 0.5 0.5 0.5 0.6 0.8 1.1 1.4 1.5 1.3 1.2 1.1\n";
  out += "DAILY 1.1 1.0 1.0 1.0 1.1 1.3 1.5 1.4 1.2 1.0 0.8 0.7\n";
  out += "\n[TIMES]\nDuration 24:00\nHydraulic Timestep 0:15\nPattern Timestep 1:00\nReport Timestep 0:15\n";
  out += "\n[OPTIONS]\nUnits CMH\nHeadloss D-W\nAccuracy 0.01\nTrials 99\nQuality None\n\n[END]\n";
  return out;
}

std::filesystem::path writeBranchedNetwork(int side, const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / ("branched-" + std::to_string(side) + "-dw.inp");
  std::ofstream(path, std::ios::binary) << branchedNetwork(side);
  return path;
}

}  // namespace velto::test
