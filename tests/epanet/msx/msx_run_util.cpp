#include "msx_run_util.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "msx_api_state.h"
#include "reference_engine.h"
#include "velto_epanet_legacy.h"
#include "velto_epanetmsx.h"

namespace velto::test {

MsxRun runOurMsx(const std::string& inp, const std::string& msx, const std::string& hydFile,
                 const std::string& report, int every,
                 const std::function<void(epanet::msx::Engine&)>& setUp) {
  MsxRun run;
  run.enOpen = MSXENopen(inp.c_str(), report.c_str(), "");
  if (run.enOpen > 100)
    return run;
  run.open = MSXopen(msx.c_str());
  if (run.open == 0) {
    if (setUp && epanet::msx::msxApiState().engine)
      setUp(*epanet::msx::msxApiState().engine);
    run.hydfile = MSXusehydfile(hydFile.c_str());
    MSXgetcount(MSX_SPECIES, &run.species);
    int nodes = 0;
    int links = 0;
    ENgetcount(0, &nodes);
    ENgetcount(2, &links);
    const auto read = [&](MsxStepValues& values) {
      values.node.assign(static_cast<std::size_t>(nodes),
                         std::vector<double>(static_cast<std::size_t>(run.species)));
      values.link.assign(static_cast<std::size_t>(links),
                         std::vector<double>(static_cast<std::size_t>(run.species)));
      for (int n = 1; n <= nodes; ++n)
        for (int s = 1; s <= run.species; ++s)
          MSXgetqual(MSX_NODE, n, s,
                     &values.node[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(s - 1)]);
      for (int k = 1; k <= links; ++k)
        for (int s = 1; s <= run.species; ++s)
          MSXgetqual(MSX_LINK, k, s,
                     &values.link[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(s - 1)]);
    };
    run.init = run.hydfile == 0 ? MSXinit(1) : -1;
    if (run.init == 0)
      read(run.initial);
    for (int guard = 0; run.init == 0 && guard < 1000000; ++guard) {
      MsxStepValues step;
      step.code = MSXstep(&step.t, &step.tleft);
      read(step);
      const bool last = step.code != 0 || !(step.tleft > 0.0);
      if (last || (guard + 1) % every == 0)
        run.steps.push_back(std::move(step));
      if (last)
        break;
    }
    for (int s = 1; s <= run.species; ++s) {
      double r = -1.0;
      veltoMsxGetMassBalanceRatio(s, &r);
      run.ratios.push_back(r);
    }
    run.close = MSXclose();
  }
  run.enClose = MSXENclose();
  return run;
}

bool writeReferenceHydraulics(const std::string& inp, const std::string& hydFile, std::string& error) {
  const ReferenceEngineResult r = runReferenceEngine({"hydfile", inp, hydFile});
  if (!r.ok()) {
    error = r.error;
    return false;
  }
  if ((*r.document)["error"].numberOr(-1) != 0) {
    error = "the reference's hydraulics failed";
    return false;
  }
  return true;
}

int writeOwnHydraulics(const std::string& inp, const std::string& hydFile) {
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  int code = EN_open(ph, inp.c_str(), "", "");
  if (code <= 100)
    code = EN_solveH(ph);
  if (code <= 100)
    code = EN_savehydfile(ph, hydFile.c_str());
  EN_deleteproject(ph);
  return code > 100 ? code : 0;
}

void writeMsxText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string readMsxText(const std::string& path) {
  // Through the stream's buffer: a character at a time is slow under the sanitizers.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

namespace {

bool msxClose(double ours, double ref) {
  if (std::isnan(ref))
    return std::isnan(ours);
  return std::fabs(ours - ref) <= 0.01 + 0.001 * std::fabs(ref);
}

}  // namespace

int compareMsxRuns(const MsxRun& ours, const Json& reference, std::string& report,
                   const std::vector<MsxReferenceDrop>& drops) {
  std::ostringstream out;
  const Json& steps = reference["steps"];
  int bad = 0;
  double worst = 0.0;
  std::string worstAt;
  if (steps.size() != ours.steps.size()) {
    out << "steps: ours " << ours.steps.size() << ", reference " << steps.size() << "\n";
    ++bad;
  }
  const Json& nodeIds = reference["nodeIds"];
  const Json& linkIds = reference["linkIds"];
  const Json& initial = reference["initial"]["node"];
  for (std::size_t e = 0; e < initial.size() && e < ours.initial.node.size(); ++e) {
    const Json row = initial.at(e);
    for (std::size_t s = 0; s < row.size() && s < ours.initial.node[e].size(); ++s) {
      const double r = row.at(s).numberOr(NAN);
      if (!msxClose(ours.initial.node[e][s], r) && bad++ < 12)
        out << "before the first step node " << nodeIds.at(e).asString() << " species " << s + 1 << ": ours "
            << ours.initial.node[e][s] << ", reference " << r << "\n";
    }
  }
  // Per drop: the link's row, and the drop once its step is reached.
  std::vector<std::size_t> dropRows(drops.size(), linkIds.size());
  std::vector<std::optional<double>> dropped(drops.size());
  for (std::size_t d = 0; d < drops.size(); ++d) {
    for (std::size_t e = 0; e < linkIds.size(); ++e) {
      if (linkIds.at(e).asString() == drops[d].linkId)
        dropRows[d] = e;
    }
    if (dropRows[d] == linkIds.size()) {
      out << "no link " << drops[d].linkId << " for its documented drop\n";
      ++bad;
    }
  }
  for (std::size_t i = 0; i < steps.size() && i < ours.steps.size(); ++i) {
    const Json& step = steps.elements().at(i);
    const MsxStepValues& o = ours.steps[i];
    if (step["t"].numberOr(-1) != o.t || step["code"].numberOr(-1) != o.code) {
      if (bad++ < 12)
        out << "step " << i << ": ours t=" << o.t << " code " << o.code
            << ", reference t=" << step["t"].numberOr(-1) << " code " << step["code"].numberOr(-1) << "\n";
      continue;
    }
    const auto compare = [&](const char* what, const Json& refRows,
                             const std::vector<std::vector<double>>& rows, const Json& ids, bool links) {
      for (std::size_t e = 0; e < refRows.size() && e < rows.size(); ++e) {
        const Json row = refRows.at(e);
        for (std::size_t s = 0; s < row.size() && s < rows[e].size(); ++s) {
          const double r = row.at(s).numberOr(NAN);
          double mine = rows[e][s];
          for (std::size_t d = 0; links && d < drops.size(); ++d) {
            if (dropRows[d] != e || drops[d].species != s + 1 || o.t < drops[d].time)
              continue;
            if (!dropped[d]) {
              dropped[d] = mine - r;
              const double before = i > 0 ? ours.steps[i - 1].link[e][s] : mine;
              if (o.t != drops[d].time || !(*dropped[d] > 0.01 + 0.001 * std::fabs(r)) || mine < before) {
                ++bad;
                out << "t=" << o.t << " link " << drops[d].linkId << " species " << s + 1
                    << ": the documented drop at t=" << drops[d].time << " is not there (ours " << before
                    << " to " << mine << ", reference " << r << ")\n";
              }
            }
            mine -= *dropped[d];
          }
          if (std::fabs(mine - r) > worst) {
            worst = std::fabs(mine - r);
            worstAt = "t=" + std::to_string(o.t) + " " + what + " " + ids.at(e).asString() + " species " +
                      std::to_string(s + 1);
          }
          if (!msxClose(mine, r) && bad++ < 12)
            out << "t=" << o.t << " " << what << " " << ids.at(e).asString() << " species " << s + 1
                << ": ours " << rows[e][s] << ", reference " << r << "\n";
        }
      }
    };
    compare("node", step["node"], o.node, nodeIds, false);
    compare("link", step["link"], o.link, linkIds, true);
  }
  for (std::size_t d = 0; d < drops.size(); ++d) {
    if (!dropped[d]) {
      ++bad;
      out << "the documented drop of link " << drops[d].linkId << " was never reached\n";
    }
  }
  if (bad > 0)
    out << "the largest difference: " << worst << " (" << worstAt << ")\n";
  report = out.str();
  return bad;
}

}  // namespace velto::test
