#include "whole_run.h"

namespace velto::bench {

WholeRun runWhole(EN_Project ph, const std::string& inp, const std::string& report) {
  WholeRun run;
  auto failed = [&run](int code) {
    if (code >= 100 && run.error == 0)
      run.error = code;
    return run.error != 0;
  };
  if (failed(EN_open(ph, inp.c_str(), report.c_str(), "")) || failed(EN_openH(ph)) ||
      failed(EN_initH(ph, EN_SAVE)))
    return run;
  long t = 0;
  long step = 0;
  do {
    if (failed(EN_runH(ph, &t)))
      return run;
    ++run.periods;
    if (failed(EN_nextH(ph, &step)))
      return run;
  } while (step > 0);
  if (failed(EN_closeH(ph)) || failed(EN_openQ(ph)) || failed(EN_initQ(ph, EN_NOSAVE)))
    return run;
  do {
    if (failed(EN_runQ(ph, &t)) || failed(EN_nextQ(ph, &step)))
      return run;
  } while (step > 0);
  failed(EN_closeQ(ph));
  return run;
}

}  // namespace velto::bench
