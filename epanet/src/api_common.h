// Helpers shared by the EN_ entry points.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "error_codes.h"
#include "project.h"
#include "velto_epanet.h"

namespace velto::epanet {

// Copies text into a caller's buffer of maxLen + 1 bytes, cut at maxLen bytes.
inline void copyOut(char* out, std::string_view text, int maxLen) {
  if (out == nullptr)
    return;
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxLen));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Whether every value is a finite number: the input file holds no other, so a setter refuses them.
inline bool allFinite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A report that was written (0), whose file cannot be written (303, as at its open), or that could
// not be written in full (309).
inline int reportCode(bool saved, const ReportFile& report) {
  return saved ? 0 : report.refused() ? kErrOpenReportFile : kErrSaveReport;
}

inline std::string_view textOf(const char* s) {
  return s == nullptr ? std::string_view{} : std::string_view(s);
}

// Runs the body of an entry point so that no exception reaches its C caller: a failed
// allocation (std::bad_alloc, a container's length_error) answers `failure`, 101 (insufficient
// memory) unless an interface has its own code for it, as does any other failure, for which the
// toolkit has no code of its own. An edit reserves what it needs before it changes anything (or
// puts back a copy of what it changes), so that one that fails leaves the project as it was.
template <typename Body>
int guarded(Body&& body, int failure = kErrInsufficientMemory) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace velto::epanet

// The project behind a handle, or null.
inline velto::epanet::Project* projectOf(EN_Project ph) {
  return ph == nullptr ? nullptr : &ph->project;
}

// Entry-point guards: a missing handle or project data answer 102.
#define VELTO_PROJECT(ph, p)                 \
  velto::epanet::Project* p = projectOf(ph); \
  if (p == nullptr)                          \
    return velto::epanet::kErrNoNetworkData;

#define VELTO_OPEN_PROJECT(ph, p) \
  VELTO_PROJECT(ph, p)            \
  if (!p->Openflag)               \
    return velto::epanet::kErrNoNetworkData;
