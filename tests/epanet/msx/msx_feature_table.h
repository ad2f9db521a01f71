#pragma once

// The multi-species input language the differential generator draws from: one row for every
// section, keyword and option of the multi-species input file, each drawn by some seeds (or written
// into every model, or kept out with the reason), over a generated network whose hydraulics both
// engines share.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "input_feature_table.h"

namespace velto::test {

class MsxSpanningText;

struct MsxFeature {
  const char* name;    // section and keyword: "[OPTIONS] SEGMENTS"; "[NETWORK] ..." rows change the network
  const char* values;  // further words of the row's lines, separated by spaces
  FeaturePresence presence;
  const char* needle;  // EveryNetwork: a text every model (or network) holds; NotDrawn: the reason
  void (*draw)(MsxSpanningText&) = nullptr;
};

std::span<const MsxFeature> msxFeatures();

// The sections and keywords of the multi-species input format as its users manual documents them.
std::span<const char* const> documentedMsxKeywords();

struct MsxSpanningCase {
  std::string inpText;  // the network
  std::string msxText;  // the model
  std::vector<std::string> drawn;
  bool drew(const std::string& feature) const;
};

// The seed's network (the toolkit generator's, every tank mixing model across seeds) and a model
// drawn over the rows: about half of the drawn rows, chosen by the seed.
MsxSpanningCase generateMsxSpanningCase(std::uint64_t seed);

}  // namespace velto::test
