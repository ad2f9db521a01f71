#include "errors.h"

#include <string_view>

namespace velto::epanet {
namespace {

struct Message {
  int code;
  std::string_view text;
};

// Texts of the API's errors (function-call context).
constexpr Message kMessages[] = {
    {0, "ok"},
    {101, "insufficient memory available"},
    {102, "no network data available"},
    {103, "hydraulic solver not opened"},
    {104, "no hydraulics for water quality analysis"},
    {105, "water quality solver not opened"},
    {106, "no results saved to report on"},
    {107, "hydraulics supplied from external file"},
    {108, "cannot use external file while hydraulics solver is active"},
    {110, "cannot solve network hydraulic equations"},
    {120, "cannot solve water quality transport equations"},
    {199, "input reading stopped by the caller"},
    {200, "one or more errors in input file"},
    {201, "syntax error"},
    {202, "function call contains illegal numeric value"},
    {203, "function call contains undefined node"},
    {204, "function call contains undefined link"},
    {205, "function call contains undefined time pattern"},
    {206, "function call contains undefined curve"},
    {207, "function call contains attempt to control CV/GPV link"},
    {208, "function call contains illegal PDA pressure limits"},
    {209, "function call contains illegal node property value"},
    {211, "function call contains illegal link property value"},
    {212, "function call contains undefined trace node"},
    {213, "function call contains invalid option value"},
    {214, "function call contains too many characters in input line"},
    {215, "function call contains duplicate ID label"},
    {216, "function call contains reference to undefined pump"},
    {217, "function call contains invalid pump energy data"},
    {219, "function call contains illegal valve connection to tank node"},
    {220, "function call contains illegal valve connection to another valve"},
    {221, "function call contains mis-placed rule clause in rule-based control"},
    {222, "function call contains same start and end nodes for link"},
    {223, "not enough nodes in network"},
    {224, "no tanks or reservoirs in network"},
    {225, "invalid lower/upper levels for tank"},
    {226, "no head curve or power rating for pump"},
    {227, "invalid head curve for pump"},
    {230, "nonincreasing x-values for curve"},
    {231, "no data provided for curve"},
    {232, "no data provided for pattern"},
    {233, "network has unconnected nodes"},
    {234, "network has an unconnected node with ID: "},
    {240, "function call contains nonexistent source"},
    {241, "function call contains nonexistent control"},
    {250, "function call contains invalid format"},
    {251, "function call contains invalid parameter code"},
    {252, "function call contains invalid ID name"},
    {253, "function call contains nonexistent demand category"},
    {254, "function call contains node with no coordinates"},
    {255, "function call contains invalid link vertex"},
    {257, "function call contains nonexistent rule"},
    {258, "function call contains nonexistent rule clause"},
    {259, "function call contains attempt to delete a node that still has links connected to it"},
    {260, "function call contains attempt to delete node assigned as a Trace Node"},
    {261, "function call contains attempt to delete a node or link contained in a control"},
    {262, "attempt to modify network structure while solver is active"},
    {263, "node is not a tank"},
    {264, "link is not a valve"},
    {299, "invalid section keyword"},
    {301, "identical file names"},
    {302, "cannot open input file"},
    {303, "cannot open report file"},
    {304, "cannot open binary output file"},
    {305, "cannot open hydraulics file"},
    {306, "hydraulics file does not match network data"},
    {307, "cannot read hydraulics file"},
    {308, "cannot save results to file"},
    {309, "cannot save results to report file"},
};

constexpr Message kWarnings[] = {
    {1, "WARNING: System hydraulically unbalanced."},
    {2, "WARNING: System may be hydraulically unstable."},
    {3, "WARNING: System disconnected."},
    {4, "WARNING: Pumps cannot deliver enough flow or head."},
    {5, "WARNING: Valves cannot deliver enough flow."},
    {6, "WARNING: System has negative pressures."},
};

// The input reader's wording of the errors it reports with a line.
constexpr Message kInputDescriptions[] = {
    {201, "syntax error"},
    {202, "illegal numeric value"},
    {203, "undefined node"},
    {204, "undefined link"},
    {205, "undefined time pattern"},
    {206, "undefined curve"},
    {207, "attempt to control CV/GPV link"},
    {208, "illegal PDA pressure limits"},
    {209, "illegal node property value"},
    {211, "illegal link property value"},
    {212, "undefined trace node"},
    {213, "invalid option value"},
    {214, "too many characters in input line"},
    {215, "duplicate ID label"},
    {216, "reference to undefined pump"},
    {217, "invalid pump energy data"},
    {219, "illegal valve connection to tank node"},
    {220, "illegal valve connection to another valve"},
    {221, "mis-placed rule clause in rule-based control"},
    {222, "same start and end nodes for link"},
    {252, "invalid ID name"},
};

template <std::size_t N>
std::string_view find(const Message (&table)[N], int code) {
  for (const Message& m : table) {
    if (m.code == code)
      return m.text;
  }
  return {};
}

}  // namespace

std::string errorText(int code) {
  if (std::string_view w = find(kWarnings, code); !w.empty())
    return std::string(w);
  std::string text = "Error ";
  text.append(std::to_string(code));
  text.append(": ");
  if (std::string_view m = find(kMessages, code); !m.empty())
    return text.append(m);
  // Codes of the function-call range without a text of their own keep the range's prefix.
  if ((code >= 202 && code <= 222) || (code >= 240 && code <= 261))
    text += "function call contains ";
  return text;
}

std::string inputErrorDescription(int code) {
  return std::string(find(kInputDescriptions, code));
}

}  // namespace velto::epanet
