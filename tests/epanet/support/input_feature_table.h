#pragma once

// The input language the differential generator draws from: one row for every section, keyword
// and option of the reference's input file format, each row drawn by some seeds (or written into
// every network, or kept out with the reason), so that a keyword nobody draws shows as a row
// missing from the table.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "network_generator.h"

namespace velto::test {

class SpanningText;

enum class FeaturePresence {
  EveryNetwork,  // every generated network holds it (`needle` shows it in the text)
  Drawn,         // some seeds draw it (`draw` writes it)
  NotDrawn,      // kept out of the generated networks; `needle` says why
  // Read by ours where the reference refuses the file with `referenceCode`: kept out of the drawn
  // networks (it would leave the seed nothing to compare), drawn alone by a test of its own.
  BeyondTheReference,
};

// Whether the row named `feature` of a feature table is in every generated network.
template <typename Features>
bool heldByEvery(const Features& features, const std::string& feature) {
  for (const auto& f : features) {
    if (f.name == feature)
      return f.presence == FeaturePresence::EveryNetwork;
  }
  return false;
}

struct InputFeature {
  const char* name;    // section and keyword as the file writes them: "[ENERGY] DEMAND CHARGE"
  const char* values;  // further words of the row's lines, separated by spaces ("YES NO")
  FeaturePresence presence;
  const char* needle;  // EveryNetwork: a text every network holds; NotDrawn: the reason
  void (*draw)(SpanningText&) = nullptr;
  int referenceCode = 0;
  // A drawn row is drawn by one seed in `oneIn`: those that part whole runs from the reference, rarely.
  std::size_t oneIn = 2;
};

// The toolkit generator's network of `seed`, with the seed's pressure unit and gravity; a seed whose
// grid cannot hold the valves takes the grid of the next seed of its units that can.
GeneratedNetwork generatedGrid(std::uint64_t seed);

// The generated network of `seed` with `feature` alone drawn into it.
GeneratedNetwork generateNetworkWith(std::uint64_t seed, const InputFeature& feature);

// Every row; names are unique.
std::span<const InputFeature> inputFeatures();

// The words a row covers: those of its name (the section with its brackets) and of its values.
std::vector<std::string> featureWords(const char* name, const char* values);

// The sections and keywords of the reference's documented input file format.
std::span<const char* const> documentedInputKeywords();

struct SpanningNetwork {
  GeneratedNetwork network;
  std::vector<std::string> drawn;  // the names of the rows this seed drew
  bool drew(const std::string& feature) const;
};

// The generated network of `seed` (with the seed's pressure unit and gravity) with the rows the
// seed draws written into it: about half of the drawn rows, chosen by the seed.
SpanningNetwork generateSpanningNetwork(std::uint64_t seed);

}  // namespace velto::test
