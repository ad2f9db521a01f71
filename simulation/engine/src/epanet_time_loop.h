#pragma once

// The time loop that the hydraulic and the water-quality phase share: open and initialise the
// toolkit's phase, then per period run it, check that time moves forward, store the period and
// advance, and close it again, whatever happened. Failures become diagnostics; the first one is
// the loop's result, and a cancel is noticed within one period.

#include <velto/simulation/epanet_cancel_callback.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <velto_epanet.h>

#include <functional>

namespace velto::simulation {

class EpanetProject;

// One toolkit call of a phase, with what a failure of it says.
struct EpanetTimeLoopCall {
  HydraulicSimulationStatusEnums::Operation operation;
  const char* call;
  const char* message;
};

// What the two phases differ in: their toolkit calls, stages and texts.
struct EpanetTimeLoopPhase {
  HydraulicSimulationStatusEnums::Stage stage;
  HydraulicSimulationStatusEnums::Stage closeStage;
  HydraulicSimulationStatusEnums::EntityType entity;
  int (*open)(EN_Project);
  int (*initialize)(EN_Project);
  int (*runPeriod)(EN_Project, long*);
  int (*close)(EN_Project);
  EpanetTimeLoopCall openCall;
  EpanetTimeLoopCall initializeCall;
  EpanetTimeLoopCall runCall;
  EpanetTimeLoopCall closeCall;
  const char* closeAfterInitializeFailure;
  const char* negativeTime;
  const char* timeStalled;
  const char* negativeAdvance;
  const char* advanceDetail;  // "%1" takes the step
  // A run code after which the period cannot be read but the loop goes on (0: none).
  int recoverableRunCode;
  // Whether a cancel is still looked for after the last period's advance.
  bool cancelAfterAdvance;
};

// What the caller does per period.
struct EpanetTimeLoopSteps {
  // Reads and stores the period at time t; `readable` is false after a recoverable run failure.
  std::function<void(long t, bool readable)> store;
  // The toolkit call that advances; sets the step (0 ends the loop) and returns its code.
  EpanetTimeLoopCall advanceCall;
  std::function<int(long& step)> advance;
  // After a successful advance by `step` seconds.
  std::function<void(long step)> advanced;
};

class EpanetTimeLoop {
public:
  using DiagnosticSink = std::function<void(const HydraulicSimulationDiagnostic&)>;

  // Holds references only; they must outlive `run`. Every failure goes to the sink.
  EpanetTimeLoop(const EpanetProject& project, const EpanetTimeLoopPhase& phase, DiagnosticSink sink);

  // Runs the phase to its end; returns the first failure or success. On a cancel `cancelled` is
  // set and the phase is closed.
  HydraulicSimulationStatus run(const EpanetTimeLoopSteps& steps, const EpanetCancelCallback& cancel,
                                bool& cancelled);

  // Records a failure of the caller's own (a read) at time t (negative: none) with a severity.
  void fail(HydraulicSimulationStatus status, HydraulicSimulationDiagnosticSeverity severity, qint64 timeS);

private:
  HydraulicSimulationStatus toolkitStatus(int code, HydraulicSimulationStatusEnums::Stage stage,
                                          const EpanetTimeLoopCall& call) const;
  HydraulicSimulationStatus loopFailure(HydraulicSimulationStatusEnums::Operation operation,
                                        const char* message) const;

  const EpanetProject& project_;
  const EpanetTimeLoopPhase& phase_;
  DiagnosticSink sink_;
  HydraulicSimulationStatus firstFailure_;
};

}  // namespace velto::simulation
