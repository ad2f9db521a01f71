#pragma once

// A project's history for the benchmarks: `revisions` revisions in `branches` branches, a merge
// into the main line every `mergeEvery` revisions, the branches merged in turn. The main line
// takes every fifth revision. Branch 1 lives on until the last revision merges it, across some
// 2,000 layers (for 10,000 revisions). The other branches either share the rest in turn and start
// again from their merge (Interleaved: every merge spans hundreds of layers), or work one at a
// time from a fresh fork until their merge (Bursts: short merges).

#include <velto/app/projects_client/velto_graph_layout.h>

#include <string>
#include <vector>

namespace velto::bench {

using velto::app::LayeredVertex;

enum class BranchWork { Interleaved, Bursts };

inline std::vector<LayeredVertex> mergedHistory(int revisions, int branches, int mergeEvery,
                                                BranchWork work = BranchWork::Interleaved) {
  std::vector<LayeredVertex> vertices;
  std::vector<std::string> tips(static_cast<std::size_t>(branches));
  const auto commit = [&](std::vector<std::string> parents) {
    vertices.push_back({"r" + std::to_string(vertices.size()), std::move(parents), 224, 84});
    return vertices.back().id;
  };
  tips[0] = commit({});
  int nextMerged = 1;
  for (int k = 1; k < revisions; ++k) {
    if (k % mergeEvery == 0 || k == revisions - 1) {
      const int branch = k == revisions - 1 ? 1 : nextMerged;
      if (k != revisions - 1) {
        nextMerged = nextMerged % (branches - 1) + 1;
        if (nextMerged == 1) {
          nextMerged = 2;
        }
      }
      std::vector<std::string> parents{tips[0]};
      if (!tips[std::size_t(branch)].empty()) {
        parents.push_back(tips[std::size_t(branch)]);
      }
      tips[0] = commit(parents);
      if (branch != 1) {
        tips[std::size_t(branch)] = work == BranchWork::Bursts ? std::string() : tips[0];
      }
      continue;
    }
    int branch = k % 5 == 0 ? 0 : 1 + (k % (branches - 1));
    if (work == BranchWork::Bursts && branch != 0) {
      branch = k % 50 == 1 ? 1 : nextMerged;
    }
    std::string& tip = tips[std::size_t(branch)];
    tip = commit({tip.empty() ? tips[0] : tip});
  }
  return vertices;
}

}  // namespace velto::bench
