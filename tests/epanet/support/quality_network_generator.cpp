/*
 * Builds the text of a water quality network from a seed, either plain or with a pump and valves
 * that let water circulate. Both public generators and the file writer go through one text
 * function, which adds the sections in order and joins them at the end. Sizes and coefficients
 * come from one random stream, while reaction orders, mixing models and optional settings come
 * from remainders of the seed. Since the stream is shared, adding, removing or moving a draw
 * changes every drawn value after it.
 */
#include "quality_network_generator.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace velto::test {
namespace {

// splitmix64: the same numbers on every platform.
class Random {
public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // Each call advances the state once. The top 53 bits of the mixed value, scaled by 2^-53, give a
  // fraction in [0, 1) that a double holds exactly.
  double uniform(double low, double high) {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return low + (high - low) * static_cast<double>(z >> 11) * 0x1.0p-53;
  }

private:
  std::uint64_t state_;
};

// Six significant digits, without trailing zeros: 123.4567 becomes "123.457" and 1.0 becomes "1".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// The pointers refer to string literals, which live as long as the program, so the table can be
// constexpr and nothing is owned.
struct Pipe {
  const char* id;
  const char* from;
  const char* to;
};

// Junctions J1..J8 in a grid with two loops; tank k hangs off junction kTankJunction[k].
constexpr std::array kPipes{Pipe{"P1", "R0", "J1"}, Pipe{"P2", "J1", "J2"}, Pipe{"P3", "J2", "J3"},
                            Pipe{"P4", "J3", "J4"}, Pipe{"P5", "J1", "J5"}, Pipe{"P6", "J5", "J6"},
                            Pipe{"P7", "J6", "J7"}, Pipe{"P8", "J7", "J8"}, Pipe{"P9", "J4", "J8"},
                            Pipe{"P10", "J3", "J6"}};
constexpr std::array kTankJunction{"J2", "J4", "J6", "J8"};
// Written straight after the tank name, so the two-compartment entry carries its fraction along.
constexpr std::array kMixing{"MIXED", "2COMP 0.35", "FIFO", "LIFO"};
constexpr std::array kBulkOrder{1.0, 2.0, 0.0, 1.5};

// Makes 24 draws, one per hour of the 24:00 duration at the 1:00 pattern step, so no multiplier
// repeats within a run.
std::string pattern(Random& rng, const std::string& id, double low, double high) {
  std::string line = id;
  for (int i = 0; i < 24; ++i)
    line += " " + num(rng.uniform(low, high));
  return line;
}

// Declared ahead because the public functions below call it before its definition. Both unnamed
// namespaces in this file are the same one.
std::string qualityNetworkText(std::uint64_t seed, bool looped);

}  // namespace

std::string generateQualityNetwork(std::uint64_t seed) {
  return qualityNetworkText(seed, false);
}

std::string generateLoopedQualityNetwork(std::uint64_t seed) {
  return qualityNetworkText(seed, true);
}

namespace {

std::string qualityNetworkText(std::uint64_t seed, bool looped) {
  // The multiplier is odd, so different seeds still start from different states even when the
  // product wraps.
  Random rng(seed * 7919 + 17);
  std::vector<std::string> out;
  auto add = [&](const std::string& line) { out.push_back(line); };
  add(std::string("[TITLE]\n") + (looped ? "Looped quality" : "Quality") + " test network " +
      std::to_string(seed));
  add("\n[JUNCTIONS]");
  // The draws of a line are made one statement each: within one expression each compiler picks its
  // own order, and the networks of a seed would differ between them. They keep the order of the
  // files the reference was first compared on: the last value of a line first.
  for (int j = 1; j <= 8; ++j) {
    // Plain and looped networks of a seed share these junction values, as the stream has not
    // diverged yet. The tanks take three draws when looped and four otherwise, so the pipes
    // already differ.
    const double demand = rng.uniform(0.5, 3.0);
    const double elevation = rng.uniform(0.0, 8.0);
    add("J" + std::to_string(j) + " " + num(elevation) + " " + num(demand) + " PD");
  }
  add("\n[RESERVOIRS]\nR0 46 PH");
  add("\n[TANKS]");
  for (int t = 0; t < 4; ++t) {
    if (looped) {
      // Tall tanks, which no seed fills (a FIFO tank that ends full is a known difference).
      const double elevation = rng.uniform(28.0, 32.0);
      const double level = rng.uniform(4.0, 8.0);
      const double diameter = rng.uniform(8.0, 14.0);
      // The top of a tank lies at 28 + 40 = 68 or higher, while the reservoir head peaks at about
      // 46 * 1.12 = 51.5.
      add("T" + std::to_string(t) + " " + num(elevation) + " " + num(level) + " 1 40 " + num(diameter) +
          " 0");
      continue;
    }
    // The ranges keep the starting level, 4 to 8, between the minimum of 1 and a maximum of at
    // least 12, so the tank can both fill and drain.
    const double diameter = rng.uniform(8.0, 14.0);
    const double maxLevel = rng.uniform(12.0, 16.0);
    const double level = rng.uniform(4.0, 8.0);
    const double elevation = rng.uniform(28.0, 32.0);
    add("T" + std::to_string(t) + " " + num(elevation) + " " + num(level) + " 1 " + num(maxLevel) + " " +
        num(diameter) + " 0");
  }
  add("\n[PIPES]");
  for (const Pipe& p : kPipes) {
    const double roughness = rng.uniform(90.0, 140.0);
    const double diameter = rng.uniform(150.0, 300.0);
    const double length = rng.uniform(200.0, 900.0);
    add(std::string(p.id) + " " + p.from + " " + p.to + " " + num(length) + " " + num(diameter) + " " +
        num(roughness) + " 0 Open");
  }
  for (int t = 0; t < 4; ++t) {
    const double diameter = rng.uniform(150.0, 250.0);
    const double length = rng.uniform(100.0, 400.0);
    add("PT" + std::to_string(t) + " " + kTankJunction[t] + " T" + std::to_string(t) + " " + num(length) +
        " " + num(diameter) + " 120 0 Open");
  }
  if (looped) {
    // A pump sends water from J8 back to J1, round the grid; a throttle valve beside P10 and a
    // wide-open pressure-reducing valve beside P6 and P7 give paths that loops run through.
    add("\n[PUMPS]\nPU J8 J1 HEAD PC");
    add("\n[VALVES]");
    // Drawn in a statement of its own because the valve line makes a draw too; head below is kept
    // apart for the same reason.
    const double throttle = rng.uniform(1.0, 20.0);
    add("VT J6 J3 " + num(rng.uniform(100.0, 200.0)) + " TCV " + num(throttle) + " 0");
    // The setting of 200 is far above the reservoir's peak head of about 51.5, so the valve has no
    // pressure to reduce.
    add("VR J5 J7 " + num(rng.uniform(100.0, 200.0)) + " PRV 200 0");
    const double head = rng.uniform(3.0, 8.0);
    add("\n[CURVES]\nPC " + num(rng.uniform(2.0, 6.0)) + " " + num(head));
  }
  // A negative demand is an inflow, which gives the CONCEN source at J3 water to act on. PQ stays
  // between 0.6 and 1.4, so the sign never flips.
  add("\n[DEMANDS]\nJ3 -0.4 PQ");
  add("\n[PATTERNS]");
  add(pattern(rng, "PH", 0.9, 1.12));
  add(pattern(rng, "PD", 0.4, 1.6));
  add(pattern(rng, "PQ", 0.6, 1.4));
  add("\n[QUALITY]");
  for (int j = 1; j <= 8; ++j)
    add("J" + std::to_string(j) + " " + num(rng.uniform(0.0, 0.6)));
  for (int t = 0; t < 4; ++t)
    add("T" + std::to_string(t) + " " + num(rng.uniform(0.2, 1.0)));
  add("R0 0.9");
  add("\n[SOURCES]\nR0 CONCEN 1.1 PQ\nJ3 CONCEN 0.8\nJ2 MASS 40\nJ5 SETPOINT 1.3\nJ7 FLOWPACED 0.25 PQ");
  // The remainders combine the cases differently from seed to seed. Seed 6 gives bulk order 0 (6 %
  // 4 = 2), wall order 1, tank order 1, no limiting potential and no roughness correlation.
  const double bulkOrder = kBulkOrder[seed % kBulkOrder.size()];
  const bool limiting = seed % 3 == 1;
  const double wallOrder = seed % 2 == 0 ? 1.0 : 0.0;
  add("\n[REACTIONS]");
  add("ORDER BULK " + num(bulkOrder));
  add("ORDER WALL " + num(wallOrder));
  add("ORDER TANK " + num(seed % 4 == 3 ? 2.0 : 1.0));
  // Negative coefficients mean decay. Order zero uses a fixed value and skips the draw, so the
  // wall coefficient on the next line then takes the number that the bulk one would have used.
  add("GLOBAL BULK " + num(bulkOrder == 0.0 ? -0.05 : -rng.uniform(0.3, 1.0)));
  // Zero and first order wall coefficients have different units, hence a range for each; both
  // branches make exactly one draw.
  add("GLOBAL WALL " + num(wallOrder == 0.0 ? -rng.uniform(0.01, 0.05) : -rng.uniform(0.1, 0.6)));
  add("BULK P3 " + num(bulkOrder == 0.0 ? -0.02 : -1.5));
  add("WALL P4 " + num(wallOrder == 0.0 ? -0.02 : -0.9));
  add("TANK T1 -0.2");
  if (limiting)
    add("LIMITING POTENTIAL 0.1");
  if (seed % 5 == 2)
    add("ROUGHNESS CORRELATION " + num(rng.uniform(5.0, 20.0)));
  add("\n[MIXING]");
  // Four consecutive remainders put every model in every network, shifted by one tank per seed:
  // seed 1 gives T0 2COMP, T1 FIFO, T2 LIFO and T3 MIXED.
  for (int t = 0; t < 4; ++t)
    add("T" + std::to_string(t) + " " + kMixing[(seed + static_cast<std::uint64_t>(t)) % kMixing.size()]);
  add("\n[TIMES]\nDURATION 24:00\nHYDRAULIC TIMESTEP 1:00\nQUALITY TIMESTEP 0:05\nPATTERN TIMESTEP 1:00");
  add("REPORT TIMESTEP 1:00\nREPORT START 0:00");
  add("\n[OPTIONS]\nUNITS LPS\nHEADLOSS H-W\nQUALITY Chlorine mg/L");
  // Zero diffusivity, for seeds 2, 5, 8 and so on, makes wall reactions run without a mass
  // transfer limit.
  add(std::string("DIFFUSIVITY ") + (seed % 3 == 2 ? "0" : "1"));
  add("TOLERANCE 0.01");
  add("\n[END]");
  std::string text;
  for (const std::string& line : out)
    text += line + "\n";
  return text;
}

}  // namespace

// The directory must exist, since opening the stream does not create it; a failed open ends in the
// exception. Binary mode keeps "\n" as it is, so the file has the same bytes on every platform.
// The two name prefixes let both networks of a seed share a directory, and writing one again
// replaces it.
std::filesystem::path writeQualityNetwork(std::uint64_t seed, const std::filesystem::path& dir, bool looped) {
  const std::filesystem::path path =
      dir / ((looped ? "looped-quality-" : "quality-") + std::to_string(seed) + ".inp");
  std::ofstream file(path, std::ios::binary);
  file << qualityNetworkText(seed, looped);
  if (!file)
    throw std::runtime_error("cannot write " + path.string());
  return path;
}

}  // namespace velto::test
