# Compiler settings shared by every target of the project.

option(VELTO_UNITY_BUILD "Unity (jumbo) builds: the sources of a target compiled in batches" OFF)
set(VELTO_UNITY_BATCH_SIZE 12 CACHE STRING "Sources per unity batch")
set(VELTO_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Test sources per unity batch")
option(VELTO_PCH "Precompiled headers for the standard library, Qt and GoogleTest" ON)
option(VELTO_BENCH_SYNTAX_ONLY "Only check the benchmarks with the compiler's front end (a build whose benchmarks nobody runs)" OFF)
option(VELTO_LLD "Link with lld when the compiler accepts it (sanitize and fuzz builds)" ON)
# Test sources are mostly assertions around calls into the libraries; optimising them costs more
# compile time than it saves at run time (under the sanitizers a large test file takes minutes at
# -O1 and a third of that at -O0). The libraries keep the configuration's level. Benchmarks take
# it too: where it is set they are only compiled, never timed. Line tables for test code (-g0
# drops them) are an eighth of a test object's compile time; a sanitizer's report still names
# the test's functions, and the library frames keep their lines.
set(VELTO_TEST_OPTIMIZATION "" CACHE STRING "Optimisation flag for the test and benchmark sources (empty: as the configuration)")
# UndefinedBehaviorSanitizer's alignment and null checks, on every pointer use, are about a quarter
# of an unoptimised test object's compile time. Test sources can go without them: the libraries
# keep every check, and a null pointer that test code follows still stops the test (as a
# segmentation fault that AddressSanitizer reports with its stack). The function check (a call
# through a pointer to another function type) puts type data before every function the object
# holds, test cases and template instances alike: about half of a test object's size and a
# twelfth of its compile time, for a call that test code only makes through a reinterpret_cast.
set(VELTO_TEST_NO_SANITIZE "" CACHE STRING "Sanitizer checks the test and benchmark sources go without (-fno-sanitize=...)")
# The libraries that no fuzz target links (the windows, the map widgets: the tests that run them
# spend their time in Qt's code) can take a cheaper level too; those the fuzzers run keep the
# configuration's, which the fuzzers' speed and the simulation and store tests' depend on.
set(VELTO_LIBRARY_OPTIMIZATION "" CACHE STRING "Optimisation flag for the libraries no fuzz target links (empty: as the configuration)")

find_program(VELTO_CCACHE ccache)
if(VELTO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Precompiled headers need these sloppiness settings to be cached at all; the timestamps and
  # the PCH's own macros are not part of what a compile produces.
  set(velto_ccache_launcher "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${VELTO_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER "${velto_ccache_launcher}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${velto_ccache_launcher}")
  if(VELTO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache hashes the preprocessed text: with this GCC names the precompiled header in it.
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>")
  endif()
endif()

add_library(velto_warnings INTERFACE)
target_compile_options(velto_warnings INTERFACE -Wall -Wextra)
# GCC 12 reports -Wrestrict inside std::string's operator+ when optimising, where there is no
# overlap (its bug 105651, fixed in 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(velto_warnings INTERFACE -Wno-restrict)
  # At -O2 and above GCC 12 also reports -Warray-bounds and -Wstringop-overflow inside the
  # standard library's inlined string and vector moves and inserts, with sizes no object here can
  # have (bound 2^63 and more, offsets past a moved-from string: its bugs 105329, 105545 and
  # 107852, fixed in 13). Seven sources of the release build tripped them. The optimised release
  # alone goes without the two; the sanitized build (-O1) keeps them, as do the other compilers.
  target_compile_options(velto_warnings INTERFACE
    "$<$<CONFIG:Release>:-Wno-array-bounds;-Wno-stringop-overflow>")
endif()
if(VELTO_WERROR)
  target_compile_options(velto_warnings INTERFACE -Werror)
endif()

if(VELTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # A double out of an integer's range cast to it: clang's undefined group checks it, GCC's leaves
  # it out.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
    add_link_options(-fsanitize=float-cast-overflow)
  endif()
endif()

if(VELTO_FUZZ OR VELTO_FUZZ_TARGETS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELTO_FUZZ and VELTO_FUZZ_TARGETS need clang (CC=clang CXX=clang++)")
  endif()
endif()
if(VELTO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The coverage the fuzzers steer by, for the fuzz targets' own sources and the libraries they link
# (VeltoTargets.cmake gives it to those alone). In a
# build that also holds the tests, their objects go without it: the tests link the libraries'
# instrumented code and the sanitizer runtime's empty coverage hooks, and only the fuzz targets
# link libFuzzer.
add_library(velto_fuzz_coverage INTERFACE)
if(VELTO_FUZZ_TARGETS AND NOT VELTO_FUZZ)
  target_compile_options(velto_fuzz_coverage INTERFACE -fsanitize=fuzzer-no-link)
endif()
# The same code (at the configuration's level) with LLVM's fast instruction selector, its default at
# -O0 only: about a fifteenth less compile time for those libraries, while five fuzz targets
# replaying the same inputs took from 18 % less to 8 % more time than without it.
option(VELTO_FAST_ISEL "Select instructions with LLVM's fast selector in the code with the fuzzers' coverage (clang)" OFF)
if(VELTO_FAST_ISEL AND VELTO_FUZZ_TARGETS AND NOT VELTO_FUZZ)
  target_compile_options(velto_fuzz_coverage INTERFACE "SHELL:-mllvm -fast-isel")
endif()

# lld links the sanitized test programs several times faster than the default linker.
if(VELTO_LLD AND (VELTO_SANITIZE OR VELTO_FUZZ OR VELTO_FUZZ_TARGETS))
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" VELTO_HAVE_LLD)
  if(VELTO_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
