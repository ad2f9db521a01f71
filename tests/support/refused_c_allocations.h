// A test program that links refused_c_allocations.cpp has malloc, calloc, realloc and the aligned
// allocations of C replaced: on a thread that refuses them, each one a shared library asks for
// (the C library, an OpenMP runtime) answers null with ENOMEM, as in a process out of memory; the
// program's own, its operator new's among them, go on. Elsewhere, and until then, they are the
// system's (the sanitizer's in a sanitized build). Only programs of their own link it.
#pragma once

namespace velto::test::c_allocations {

// From now on, on the calling thread alone, every C allocation a library asks for fails (false:
// none does).
void refuseOnThisThread(bool refuse);
// The C allocations refused so far, on every thread.
long refused();

}  // namespace velto::test::c_allocations
