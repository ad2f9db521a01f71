#pragma once

// The single entry of a simulation: a run request in, one complete result out (timelines, states,
// de-duplicated diagnostics, report text). Nothing is thrown for a simulation problem; every
// outcome is in the result. Also turns a request into the input file the engine would simulate,
// and reads input files into networks. Stateless: one object may serve any number of threads.
// The water-quality analyses of one request run at once on a bounded number of threads, each on a
// project of its own over the run's saved hydraulics; their results, diagnostics and reports are
// those of running them one after another, in request order.

#include <velto/simulation/epanet_cancel_callback.h>
#include <velto/simulation/epanet_inp_import.h>
#include <velto/simulation/epanet_result_run.h>
#include <velto/simulation/epanet_run_request.h>

#include <QString>

namespace velto::simulation {

class EpanetRunner {
public:
  // At most `qualityThreads` analyses of a run at once; 0 means one per core this process may use,
  // 1 one after another.
  explicit EpanetRunner(int qualityThreads = 0);

  // Runs on the calling thread, its analyses on threads of their own. The cancel callback is
  // polled around every engine step, also from those threads at once; a cancelled run keeps the
  // steps stored so far and ends Cancelled.
  EpanetResultRun run(const EpanetRunRequest& request, const EpanetCancelCallback& cancel) const;
  EpanetResultRun run(const EpanetRunRequest& request) const;

  // The request prepared and configured exactly as a run would, exported as one input file. A
  // request with multi-species options or more than one analysis is refused.
  EpanetResultInp retrieveInp(const EpanetRunRequest& request) const;

  EpanetResultImport importInp(const QString& path) const;
  // The cancel callback is polled at every line of the file read; a cancelled import ends with a
  // failure that says so, `cancelled` set and no network.
  EpanetResultImport importInp(const QString& path, const EpanetCancelCallback& cancel) const;
  // A file's text read already (one open of the file, by the caller), named after `fileName`.
  EpanetResultImport importInpText(const QString& fileName, QByteArray bytes,
                                   const EpanetCancelCallback& cancel) const;

private:
  int qualityThreads_;
};

}  // namespace velto::simulation
