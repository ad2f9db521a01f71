#pragma once

// The time limits of the catalogue reader's and writer's requests, in one place so that tests
// can shorten them instead of waiting them out.

namespace velto::app {

struct ZoftaRequestTimeouts {
  int identityTransferMs = 8000;   // the writer's identity check: no data moving for this long
  int identityWatchdogMs = 10000;  // the writer's identity check: aborted after this long
  int transferMs = 12000;          // reader requests and writes: no data moving for this long
  int watchdogMs = 15000;          // reader requests and writes: aborted after this long
};

}  // namespace velto::app
