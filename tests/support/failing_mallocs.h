// A test program that links failing_mallocs.cpp has malloc, calloc and realloc replaced: every call,
// on every thread, is counted, and the one chosen fails as a lack of memory does (null, with errno
// ENOMEM). The global operator new takes its memory from malloc, so its allocations are counted
// and fail with them, as they do when a machine runs out. Only programs of their own link it.
#pragma once

#include "failure_countdown.h"

namespace velto::test::mallocs {

// The calls so far, and the one chosen to fail.
FailureCountdown& calls();

}  // namespace velto::test::mallocs
