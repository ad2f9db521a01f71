#!/usr/bin/env bash
# Installs what is needed, builds every target with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer with warnings as errors, and runs every test (under
# Xvfb, so that OpenGL tests have a display), then the fuzzers of the same build for a bounded
# time.
#   VELTO_FUZZ_TOTAL_SECONDS  the fuzzers' shared time budget (see scripts/fuzz.sh)
#   VELTO_FUZZ_SECONDS        seconds per fuzzer instead (0 skips the fuzzing)
#   VELTO_TEST_ROUNDS         multiplies the rounds of the randomised and differential tests
# Prints each phase's wall-clock time and the processor time it used (the latter barely moves
# with the machine's load).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$VELTO_ROOT"

seconds() { date +%s; }
# Sets `cpu` to the processor seconds used so far by the processes this script waited for (`times`
# runs in this shell: a subshell would count only its own children).
times_file=$(mktemp "${TMPDIR:-/tmp}/velto-times.XXXXXX")
cpu_now() {
  times >"$times_file"
  cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); total += p[1] * 60 + p[2] } printf "%d", total }' "$times_file")
}
start_all=$(seconds)

"$VELTO_ROOT/scripts/install-deps.sh"

step "Checking the formatting (clang-format 14)"
"$VELTO_ROOT/scripts/check-format.sh"

step "Installing the reference engine for the tests (npm, tests/reference)"
(cd tests/reference && npm ci --no-audit --no-fund --loglevel=error)

# Qt and the system libraries hold a few allocations until exit on purpose. The leak checker
# of GCC 12 misreads the dynamic TLS blocks of libraries loaded at run time (the OpenGL drivers)
# with this glibc and crashes scanning them at exit, after a test has passed; without tracking
# them it scans every other root as before (an object held only there would be reported, not
# missed).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$VELTO_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

start_build=$(seconds)
cpu_now
cpu_build=$cpu
"$VELTO_ROOT/scripts/build.sh" sanitize
build_seconds=$(( $(seconds) - start_build ))
cpu_now
build_cpu=$(( cpu - cpu_build ))

step "Running the tests under Xvfb"
start_tests=$(seconds)
cpu_now
cpu_tests=$cpu
set +e
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --preset sanitize -j "$(test_jobs_count)" --no-tests=error --output-on-failure
test_rc=$?
set -e
test_seconds=$(( $(seconds) - start_tests ))
cpu_now
test_cpu=$(( cpu - cpu_tests ))

fuzz_rc=0
fuzz_seconds=0
fuzz_cpu=0
if [ "${VELTO_FUZZ_SECONDS:-}" != "0" ]; then
  start_fuzz=$(seconds)
  cpu_now
  cpu_fuzz=$cpu
  set +e
  "$VELTO_ROOT/scripts/fuzz.sh"
  fuzz_rc=$?
  set -e
  fuzz_seconds=$(( $(seconds) - start_fuzz ))
  cpu_now
  fuzz_cpu=$(( cpu - cpu_fuzz ))
fi

printf '\nbuild: %ds, tests: %ds, fuzzing: %ds, total: %ds\n' \
  "$build_seconds" "$test_seconds" "$fuzz_seconds" "$(( $(seconds) - start_all ))"
printf 'processor time: build %ds, tests %ds, fuzzing %ds\n' "$build_cpu" "$test_cpu" "$fuzz_cpu"
rm -f "$times_file"
[ $test_rc -eq 0 ] || die "tests failed"
[ $fuzz_rc -eq 0 ] || die "fuzzing failed"
step "All tests passed"
