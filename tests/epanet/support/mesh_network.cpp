#include "mesh_network.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace velto::test {
namespace {

// A fixed linear congruential sequence: the same network on every machine.
class Sequence {
public:
  Sequence() = default;
  explicit Sequence(std::uint64_t seed) : state_(0x2545f4914f6cdd1dull ^ (seed * 0x9e3779b97f4a7c15ull)) {}
  double next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }
  // 0 .. count - 1.
  int below(int count) { return std::min(count - 1, static_cast<int>(count * next())); }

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

namespace {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

double distance(const Point& a, const Point& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

int rootOf(std::vector<int>& parent, int v) {
  while (parent[static_cast<std::size_t>(v)] != v) {
    parent[static_cast<std::size_t>(v)] =
        parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(v)])];
    v = parent[static_cast<std::size_t>(v)];
  }
  return v;
}

// Each point joined to its two to four nearest (a pair once), then each smaller part of the graph
// to the nearest point outside it until one part is left.
std::vector<std::pair<int, int>> nearestNeighbourPairs(const std::vector<Point>& points, Sequence& random) {
  const int n = static_cast<int>(points.size());
  std::vector<std::pair<int, int>> pairs;
  std::vector<std::pair<double, int>> near;
  for (int v = 0; v < n; ++v) {
    near.clear();
    for (int w = 0; w < n; ++w) {
      if (w != v) {
        near.emplace_back(distance(points[static_cast<std::size_t>(v)], points[static_cast<std::size_t>(w)]),
                          w);
      }
    }
    const auto joined = static_cast<std::ptrdiff_t>(std::min<std::size_t>(near.size(), 2 + random.below(3)));
    std::partial_sort(near.begin(), near.begin() + joined, near.end());
    for (auto k = near.begin(); k != near.begin() + joined; ++k) {
      pairs.emplace_back(std::min(v, k->second), std::max(v, k->second));
    }
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  std::vector<int> parent(static_cast<std::size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  for (const auto& [a, b] : pairs) {
    parent[static_cast<std::size_t>(rootOf(parent, a))] = rootOf(parent, b);
  }
  for (;;) {
    std::vector<int> size(static_cast<std::size_t>(n), 0);
    for (int v = 0; v < n; ++v) {
      ++size[static_cast<std::size_t>(rootOf(parent, v))];
    }
    int smallest = -1;
    for (int v = 0; v < n; ++v) {
      const int s = size[static_cast<std::size_t>(v)];
      if (s > 0 && s < n && (smallest < 0 || s < size[static_cast<std::size_t>(smallest)])) {
        smallest = v;
      }
    }
    if (smallest < 0) {
      return pairs;
    }
    int inside = -1;
    int outside = -1;
    double shortest = 0.0;
    for (int v = 0; v < n; ++v) {
      if (rootOf(parent, v) != smallest) {
        continue;
      }
      for (int w = 0; w < n; ++w) {
        const double d = distance(points[static_cast<std::size_t>(v)], points[static_cast<std::size_t>(w)]);
        if (rootOf(parent, w) != smallest && (outside < 0 || d < shortest)) {
          inside = v;
          outside = w;
          shortest = d;
        }
      }
    }
    pairs.emplace_back(std::min(inside, outside), std::max(inside, outside));
    parent[static_cast<std::size_t>(smallest)] = rootOf(parent, outside);
  }
}

int nearestTo(const std::vector<Point>& points, const Point& where) {
  int best = 0;
  for (std::size_t v = 1; v < points.size(); ++v) {
    if (distance(points[v], where) < distance(points[static_cast<std::size_t>(best)], where)) {
      best = static_cast<int>(v);
    }
  }
  return best;
}

}  // namespace

std::string irregularTown(std::uint64_t seed, int junctions) {
  Sequence random(seed);
  // About 80 m between neighbours.
  const double side = 80.0 * std::sqrt(static_cast<double>(junctions));
  std::vector<Point> points(static_cast<std::size_t>(junctions));
  for (Point& p : points) {
    p.x = side * random.next();
    p.y = side * random.next();
  }
  std::vector<std::pair<int, int>> pairs = nearestNeighbourPairs(points, random);
  // The IDs and the order of the lines follow neither the places nor each other.
  std::vector<int> number(points.size());
  std::iota(number.begin(), number.end(), 0);
  std::vector<int> lineOrder = number;
  for (std::vector<int>* order : {&number, &lineOrder}) {
    for (std::size_t k = order->size(); k > 1; --k) {
      std::swap((*order)[k - 1], (*order)[static_cast<std::size_t>(random.below(static_cast<int>(k)))]);
    }
  }
  for (std::size_t k = pairs.size(); k > 1; --k) {
    std::swap(pairs[k - 1], pairs[static_cast<std::size_t>(random.below(static_cast<int>(k)))]);
  }
  const auto id = [&](int v) { return "J" + std::to_string(number[static_cast<std::size_t>(v)]); };
  std::string out = "[TITLE]\nIrregularly looped town, seed " + std::to_string(seed) + "\n\n[JUNCTIONS]\n";
  for (const int v : lineOrder) {
    const Point& p = points[static_cast<std::size_t>(v)];
    const double demand = 0.01 + 0.04 * random.next();
    line(out, "%s %.2f %.3f", id(v).c_str(), 20.0 + 10.0 * (p.x + p.y) / side + 5.0 * random.next(), demand);
  }
  out += "\n[RESERVOIRS]\nR1 90\nR2 85\n\n[PIPES]\n";
  const double diameters[] = {100, 150, 150, 200, 200, 250, 300};
  int pipe = 0;
  for (const auto& [a, b] : pairs) {
    const double length = distance(points[static_cast<std::size_t>(a)], points[static_cast<std::size_t>(b)]) *
                          (1.0 + 0.3 * random.next());
    const double diameter = diameters[random.below(7)];
    line(out, "P%d %s %s %.1f %.0f %.0f 0 Open", pipe++, id(a).c_str(), id(b).c_str(), std::max(length, 1.0),
         diameter, 100.0 + 40.0 * random.next());
  }
  line(out, "M1 R1 %s 300 500 130 0 Open", id(nearestTo(points, {0.0, 0.0})).c_str());
  line(out, "M2 R2 %s 300 500 130 0 Open", id(nearestTo(points, {side, side})).c_str());
  out += "\n[TIMES]\nDuration 0\n\n[OPTIONS]\nUnits LPS\nHeadloss H-W\n\n[END]\n";
  return out;
}

std::filesystem::path writeIrregularTown(std::uint64_t seed, int junctions,
                                         const std::filesystem::path& dir) {
  const std::filesystem::path path =
      dir / ("irregular-" + std::to_string(junctions) + "-" + std::to_string(seed) + ".inp");
  std::ofstream(path, std::ios::binary) << irregularTown(seed, junctions);
  return path;
}

}  // namespace velto::test
