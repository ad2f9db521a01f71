// What the toolkit's writers cost over files that exist, as a user's rerun writes them: the
// whole run of every shared network that opens (up to 200 KB, as the report test takes them)
// with its report written over the report of the run before, to a new file and to /dev/null
// (the run without the file, to take from the others), and EN_saveinpfile and EN_savehydfile of
// Net1 over an earlier save. Each engine runs in a process of its own every
// round (epanet_writer_timing, the engines in a new order each round): ours, a build of another
// commit's toolkit (--base <its epanet_writer_timing>, say the in-place writers of 92089b3c) and
// native EPANET (../shared/tools/epanet-native, --rpt over its own report, its run_ms). Prints the
// medians per network, each engine's time over native's and ours over the base's, with their
// geometric means, the median and largest difference from the base in milliseconds, and the
// saves' medians.
//   epanet_writers_benchmark [--base <driver>] [--rounds <n>]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Engine {
  std::string name;
  std::string driver;
  bool native = false;
};

// The number after `key` in what `command` prints (its standard output and error), or none when
// it failed.
std::optional<double> timed(const std::string& command, const char* key) {
  std::FILE* out = ::popen((command + " 2>&1").c_str(), "r");
  if (out == nullptr)
    return std::nullopt;
  std::string text;
  char chunk[4096];
  for (std::size_t n = 0; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;)
    text.append(chunk, n);
  if (::pclose(out) != 0)
    return std::nullopt;
  const std::size_t at = text.find(key);
  if (at == std::string::npos)
    return std::nullopt;
  return std::strtod(text.c_str() + at + std::strlen(key), nullptr);
}

std::optional<double> reportRun(const Engine& e, const fs::path& inp, const fs::path& rpt) {
  if (e.native)
    return timed(e.driver + " --time-only --timing --rpt " + rpt.string() + " " + inp.string(), "run_ms ");
  return timed(e.driver + " --report " + inp.string() + " " + rpt.string(), "run_ms ");
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? NAN : v[v.size() / 2];
}

double geometricMean(const std::vector<double>& v) {
  double sum = 0.0;
  for (const double x : v)
    sum += std::log(x);
  return v.empty() ? NAN : std::exp(sum / static_cast<double>(v.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path source(VELTO_SOURCE_DIR);
  std::vector<Engine> engines = {{"ours", VELTO_WRITER_DRIVER}};
  int rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--base") == 0)
      engines.push_back({"base", argv[i + 1]});
    else if (std::strcmp(argv[i], "--rounds") == 0)
      rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  const fs::path native = source / "../shared/tools/epanet-native/epanet-native-run";
  if (fs::exists(native))
    engines.push_back({"native", native.string(), true});
  const fs::path networks = source / "../shared/networks";
  std::string pattern = (fs::temp_directory_path() / "velto-writers-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path scratch(pattern);
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(networks))
    if (entry.path().extension() == ".inp" && fs::file_size(entry.path()) <= 200'000)
      inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());

  // A first run of each engine makes the report the timed runs write over; a network that any
  // engine cannot run is left out.
  std::vector<fs::path> runnable;
  for (const fs::path& inp : inputs) {
    bool ok = true;
    for (const Engine& e : engines)
      ok = ok && reportRun(e, inp, scratch / (e.name + "-" + inp.stem().string() + ".rpt")).has_value();
    if (ok)
      runnable.push_back(inp);
  }
  // Engine, network: over the report of the run before, to a new file, and to /dev/null (the run
  // without the file's own cost, which the other two less this give).
  std::map<std::string, std::map<std::string, std::vector<double>>> times, fresh, nowhere;
  fs::create_directory(scratch / "new");
  std::map<std::string, std::vector<double>> inpSaves, hydSaves;
  const fs::path net1 = networks / "Net1.inp";
  for (int round = 0; round < rounds; ++round) {
    std::vector<Engine> order = engines;
    std::rotate(order.begin(), order.begin() + round % static_cast<int>(order.size()), order.end());
    for (const fs::path& inp : runnable)
      for (const Engine& e : order) {
        const std::string name = e.name + "-" + inp.stem().string();
        if (const auto ms = reportRun(e, inp, scratch / (name + ".rpt")))
          times[e.name][inp.stem().string()].push_back(*ms);
        const fs::path made = scratch / "new" / (name + ".rpt");
        if (const auto ms = reportRun(e, inp, made))
          fresh[e.name][inp.stem().string()].push_back(*ms);
        fs::remove(made);
        if (const auto ms = reportRun(e, inp, "/dev/null"))
          nowhere[e.name][inp.stem().string()].push_back(*ms);
      }
    for (const Engine& e : order) {
      if (e.native)
        continue;
      const std::string inpTarget = (scratch / (e.name + "-saved.inp")).string();
      const std::string hydTarget = (scratch / (e.name + "-saved.hyd")).string();
      if (const auto ms =
              timed(e.driver + " --save-inp " + net1.string() + " " + inpTarget + " 200", "save_ms "))
        inpSaves[e.name].push_back(*ms);
      if (const auto ms =
              timed(e.driver + " --save-hyd " + net1.string() + " " + hydTarget + " 200", "save_ms "))
        hydSaves[e.name].push_back(*ms);
    }
  }

  std::printf("%zu networks, %d rounds\n", runnable.size(), rounds);
  for (const auto& [title, table] :
       {std::pair{"over the report of the run before", &times}, std::pair{"to a new file", &fresh},
        std::pair{"to /dev/null", &nowhere}}) {
    std::printf("\n%-44s", (std::string("whole run with a report ") + title + ", ms").c_str());
    for (const Engine& e : engines)
      std::printf(" %10s", e.name.c_str());
    std::printf("\n");
    std::map<std::string, std::vector<double>> overNative;
    std::vector<double> overBase, minusBase, fileMinusBase;
    for (const fs::path& inp : runnable) {
      const std::string name = inp.stem().string();
      std::map<std::string, double> m;
      for (const Engine& e : engines)
        m[e.name] = median((*table)[e.name][name]);
      std::printf("%-44s", name.c_str());
      for (const Engine& e : engines)
        std::printf(" %10.3f", m[e.name]);
      std::printf("\n");
      for (const Engine& e : engines)
        if (!e.native && m.count("native") != 0)
          overNative[e.name].push_back(m[e.name] / m["native"]);
      if (m.count("base") != 0) {
        overBase.push_back(m["ours"] / m["base"]);
        minusBase.push_back(m["ours"] - m["base"]);
        // The file's own cost: the run less the same run to /dev/null.
        fileMinusBase.push_back((m["ours"] - median(nowhere["ours"][name])) -
                                (m["base"] - median(nowhere["base"][name])));
      }
    }
    std::printf("%s:\n", title);
    for (const auto& [name, ratios] : overNative)
      std::printf("  geometric mean of %s over native: %.3f\n", name.c_str(), geometricMean(ratios));
    if (!overBase.empty()) {
      std::printf("  geometric mean of ours over base: %.3f\n", geometricMean(overBase));
      std::printf("  ours minus base: median %.3f ms, largest %.3f ms\n", median(minusBase),
                  *std::max_element(minusBase.begin(), minusBase.end()));
      std::printf(
          "  the file's own cost (less the run to /dev/null), ours minus base: median %.3f ms, "
          "largest %.3f ms\n",
          median(fileMinusBase), *std::max_element(fileMinusBase.begin(), fileMinusBase.end()));
    }
  }
  for (const auto& [what, saves] :
       {std::pair{"EN_saveinpfile", &inpSaves}, std::pair{"EN_savehydfile", &hydSaves}})
    for (const auto& [name, ms] : *saves)
      std::printf("%s of Net1 (median of %d rounds of 200), %s: %.4f ms\n", what, rounds, name.c_str(),
                  median(ms));
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return 0;
}
