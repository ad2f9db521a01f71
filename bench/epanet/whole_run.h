#pragma once

#include <velto_epanet.h>

#include <string>

namespace velto::bench {

// A user's whole run of an input file: EN_open (with the report the file asks for written to
// `report`), the hydraulics saved for quality (EN_initH with the save flag), then the file's own
// water-quality analysis over them. Returns the first error code (0 when every call succeeded)
// and the number of hydraulic periods.
struct WholeRun {
  int error = 0;
  int periods = 0;
};
WholeRun runWhole(EN_Project ph, const std::string& inp, const std::string& report);

}  // namespace velto::bench
