#!/usr/bin/env bash
# Installs what is needed, checks the formatting, builds every target with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer with warnings as errors, checks that the sources
# and headers touched since the last passed CI run (.ci/standalone-checked) compile on their own
# (GCC's front end, outside the unity batches: scripts/check-standalone.sh, whose
# VELTO_STANDALONE_HOURS=all checks every source), runs every test (under Xvfb, so that OpenGL
# tests have a display), then the fuzzers of the same build for a bounded time.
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

# Runs one phase of the run and keeps its wall-clock and processor seconds; its exit code is kept
# too, so that every phase reports before the run fails.
declare -A phase_seconds phase_cpu phase_rc
phase() {
  local name=$1 started rc
  shift
  started=$(seconds)
  cpu_now
  local cpu_before=$cpu
  set +e
  "$@"
  rc=$?
  set -e
  phase_seconds[$name]=$(( $(seconds) - started ))
  cpu_now
  phase_cpu[$name]=$(( cpu - cpu_before ))
  phase_rc[$name]=$rc
}

run_tests() {
  step "Running the tests under Xvfb"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --preset sanitize -j "$(test_jobs_count)" --no-tests=error --output-on-failure
}

phase build "$VELTO_ROOT/scripts/build.sh" sanitize
[ "${phase_rc[build]}" -eq 0 ] || die "the build failed"
phase standalone "$VELTO_ROOT/scripts/check-standalone.sh"
phase tests run_tests
if [ "${VELTO_FUZZ_SECONDS:-}" != "0" ]; then
  phase fuzzing "$VELTO_ROOT/scripts/fuzz.sh"
else
  phase fuzzing true
fi

printf '\nbuild: %ds, tests: %ds, fuzzing: %ds, standalone: %ds, total: %ds\n' \
  "${phase_seconds[build]}" "${phase_seconds[tests]}" "${phase_seconds[fuzzing]}" \
  "${phase_seconds[standalone]}" "$(( $(seconds) - start_all ))"
printf 'processor time: build %ds, tests %ds, fuzzing %ds, standalone %ds\n' \
  "${phase_cpu[build]}" "${phase_cpu[tests]}" "${phase_cpu[fuzzing]}" "${phase_cpu[standalone]}"
rm -f "$times_file"
[ "${phase_rc[standalone]}" -eq 0 ] || die "a source does not compile on its own (build/gcc-check)"
[ "${phase_rc[tests]}" -eq 0 ] || die "tests failed"
[ "${phase_rc[fuzzing]}" -eq 0 ] || die "fuzzing failed"
step "All tests passed"
