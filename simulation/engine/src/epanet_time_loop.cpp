/*
 * Drives one EPANET phase from open to close, period by period. The run method makes the toolkit
 * calls held by the phase, checks that time moves forward, and uses the caller's store, advance
 * and advanced callbacks in that order. Failures go through fail, which sends a diagnostic to the
 * sink and keeps the first one as the result; toolkit warnings go to the project's diagnostics
 * instead and do not stop the loop. After a successful initialize, each break out of the loop
 * leads to the closing call.
 */
#include "epanet_time_loop.h"

#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <utility>

namespace velto::simulation {
namespace {

using Severity = HydraulicSimulationDiagnosticSeverity;

// Tells fail to leave the time out of the details; in run it also marks that no period has
// completed yet.
constexpr qint64 kNoTime = -1;

}  // namespace

EpanetTimeLoop::EpanetTimeLoop(const EpanetProject& project, const EpanetTimeLoopPhase& phase,
                               DiagnosticSink sink)
    : project_(project), phase_(phase), sink_(std::move(sink)), firstFailure_(makeEpanetSuccess()) {}

void EpanetTimeLoop::fail(HydraulicSimulationStatus status, Severity severity, qint64 timeS) {
  // Success is ignored, so a call's status can be passed in untested, as run does when closing.
  if (status.success) {
    return;
  }
  if (timeS >= 0) {
    status.details.append(QStringLiteral("Simulation time: %1 s").arg(timeS));
  }
  sink_(epanetDiagnosticFromStatus(status, severity));
  if (firstFailure_.success) {
    firstFailure_ = status;
  }
}

HydraulicSimulationStatus EpanetTimeLoop::toolkitStatus(int code, HydraulicSimulationStatusEnums::Stage stage,
                                                        const EpanetTimeLoopCall& call) const {
  if (code == 0) {
    return makeEpanetSuccess();
  }
  return processEpanetReturnCode(project_, code, stage, call.operation, QString::fromLatin1(call.call),
                                 phase_.entity, QString(), QString::fromLatin1(call.message));
}

HydraulicSimulationStatus EpanetTimeLoop::loopFailure(HydraulicSimulationStatusEnums::Operation operation,
                                                      const char* message) const {
  return makeEpanetStatus(phase_.stage, operation, phase_.entity, QString(), QString::fromLatin1(message));
}

HydraulicSimulationStatus EpanetTimeLoop::run(const EpanetTimeLoopSteps& steps,
                                              const EpanetCancelCallback& cancel, bool& cancelled) {
  cancelled = false;
  firstFailure_ = makeEpanetSuccess();
  EN_Project ph = project_.handle();
  HydraulicSimulationStatus status = toolkitStatus(phase_.open(ph), phase_.stage, phase_.openCall);
  if (!status.success) {
    fail(status, Severity::Fatal, kNoTime);
    return firstFailure_;
  }
  status = toolkitStatus(phase_.initialize(ph), phase_.stage, phase_.initializeCall);
  if (!status.success) {
    fail(status, Severity::Fatal, kNoTime);
    // The same closing call, with a message of its own for this case. If closing fails as well,
    // the initialize failure remains the result.
    const EpanetTimeLoopCall close{phase_.closeCall.operation, phase_.closeCall.call,
                                   phase_.closeAfterInitializeFailure};
    fail(toolkitStatus(phase_.close(ph), phase_.closeStage, close), Severity::Error, kNoTime);
    return firstFailure_;
  }
  long t = 0;
  qint64 previous = kNoTime;
  for (;;) {
    if (epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    const int runCode = phase_.runPeriod(ph, &t);
    // Checked before the run code is looked at, so a period that fails during a cancel is not
    // reported as a failure.
    if (epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    bool readable = true;
    status = toolkitStatus(runCode, phase_.stage, phase_.runCall);
    if (!status.success) {
      // A recoverable failure is still recorded and becomes the result if it is the first; the
      // loop just goes on with the period marked unreadable.
      const bool recoverable =
          phase_.recoverableRunCode != 0 && status.backend_code == phase_.recoverableRunCode;
      fail(status, recoverable ? Severity::Error : Severity::Fatal, t);
      if (!recoverable) {
        break;
      }
      readable = false;
    }
    if (t < 0) {
      fail(loopFailure(phase_.runCall.operation, phase_.negativeTime), Severity::Fatal, kNoTime);
      break;
    }
    // Time must grow strictly: after 3600, another 3600 stops the loop, which might otherwise
    // never end. In the first period previous is -1 and the test is skipped.
    if (previous >= 0 && t <= previous) {
      HydraulicSimulationStatus stalled = loopFailure(phase_.runCall.operation, phase_.timeStalled);
      stalled.details = {QStringLiteral("Previous simulation time: %1 s").arg(previous),
                         QStringLiteral("Current simulation time: %1 s").arg(static_cast<qint64>(t))};
      fail(stalled, Severity::Fatal, kNoTime);
      break;
    }
    steps.store(t, readable);
    if (epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    long step = 0;
    status = toolkitStatus(steps.advance(step), phase_.stage, steps.advanceCall);
    if (!status.success) {
      fail(status, Severity::Fatal, t);
      break;
    }
    if (step < 0) {
      HydraulicSimulationStatus negative = loopFailure(steps.advanceCall.operation, phase_.negativeAdvance);
      negative.details.append(QString::fromLatin1(phase_.advanceDetail).arg(static_cast<qint64>(step)));
      fail(negative, Severity::Fatal, t);
      break;
    }
    steps.advanced(step);
    if (phase_.cancelAfterAdvance && epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    if (step == 0) {
      break;
    }
    previous = static_cast<qint64>(t);
  }
  // Also reached on a cancel, where the result can still be success; the caller has to look at
  // cancelled to tell the two apart.
  fail(toolkitStatus(phase_.close(ph), phase_.closeStage, phase_.closeCall), Severity::Error, t);
  return firstFailure_;
}

}  // namespace velto::simulation
