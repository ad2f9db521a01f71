#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitize build (clang: they link the same library objects as
# the tests, so after scripts/test.sh only the targets themselves are left to link), replays every
# target's kept regression inputs, then fuzzes the targets from their seed corpora within a fixed
# time budget that they share, several at once (one per core).
#   VELTO_FUZZ_TOTAL_SECONDS  the budget: wall-clock seconds of fuzzing in all (default 120 under
#                             CI=true, else 30); adding a target does not lengthen it. On every core
#                             at once, so CI's fuzzing costs this many seconds of each core
#   VELTO_FUZZ_MIN_SECONDS    the least time a fuzzed target gets (default 15): when the budget
#                             cannot give every target that much, each run fuzzes as many targets
#                             as it can, taking them in turn from one commit to the next
#   VELTO_FUZZ_SECONDS        seconds per target instead of the budget, every target fuzzed (a
#                             longer run; 0 replays the regression inputs only)
#   VELTO_FUZZ_JOBS           targets fuzzed at once (default: the number of cores)
#   scripts/fuzz.sh [target...]   only these targets
# The tunnel bridge's Go fuzz targets (go test -fuzz) share the budget as targets named
# go:<package>:<Fuzz function>; Go keeps their crashing inputs in the package's testdata/fuzz,
# where every later go test replays them.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$VELTO_ROOT"

if [ "${CI:-}" = "true" ]; then default_total=120; else default_total=30; fi
total="${VELTO_FUZZ_TOTAL_SECONDS:-$default_total}"
minimum="${VELTO_FUZZ_MIN_SECONDS:-15}"
jobs="${VELTO_FUZZ_JOBS:-$(jobs_count)}"

if [ ! -f tests/fuzz/CMakeLists.txt ]; then
  step "No fuzz targets yet"
  exit 0
fi

build=build/sanitize
step "Configuring the sanitize build (clang), which holds the fuzz targets"
cmake --preset sanitize >/dev/null
mapfile -t targets < <(grep -v "^$" "$build/fuzz-targets.txt" 2>/dev/null || true)
targets+=(go:velto/bridge:FuzzReadDestination go:velto/bridge/wgstack:FuzzParseAnswer)
[ $# -gt 0 ] && targets=("$@")
[ ${#targets[@]} -gt 0 ] || { step "No fuzz targets yet"; exit 0; }
native=()
for target in "${targets[@]}"; do
  [[ "$target" == go:* ]] || native+=("$target")
done
if [ ${#native[@]} -gt 0 ]; then
  step "Building the fuzz targets ${*:+(only: $*)}"
  cmake --build --preset sanitize -j "$(jobs_count)" --target "${native[@]}"
fi

# The Go targets build offline, as the bridge does (see tunnel/CMakeLists.txt), in the build's own
# Go cache: the replays then reuse the packages that the tests compiled (a cache of their own
# compiled every dependency again).
go_dir="$VELTO_ROOT/$build/go"
mkdir -p "$go_dir/path/src/velto"
ln -sfn "$VELTO_ROOT/tunnel/bridge" "$go_dir/path/src/velto/bridge"
go_test() {
  env GO111MODULE=off GOPROXY=off GOFLAGS= GOTOOLCHAIN=local CGO_ENABLED=1 GOCACHE="$go_dir/cache" \
    GOPATH="$go_dir/path:$VELTO_ROOT/.deps/gvisor/usr/share/gocode:/usr/share/gocode" go test "$@"
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velto-fuzz.XXXXXX")
failed=()

# Every kept regression input of every target, every time.
for target in "${targets[@]}"; do
  if [[ "$target" == go:* ]]; then
    IFS=: read -r _ package function <<<"$target"
    step "Replaying the kept inputs of $target"
    go_test -run "^$function\$" "$package" >"$scratch/${function}-replay.log" 2>&1 || {
      cat "$scratch/${function}-replay.log" >&2; failed+=("$target (regression)"); }
    continue
  fi
  binary="$build/tests/fuzz/$target"
  [ -x "$binary" ] || die "fuzz target $target was not built"
  regressions="tests/fuzz/regressions/$target"
  if compgen -G "$regressions/*" >/dev/null; then
    step "Replaying the kept inputs of $target"
    # The same time limit as the fuzzing's: an input that hung it must fail its replay too.
    "$binary" -timeout=10 "$regressions"/* >"$scratch/$target-replay.log" 2>&1 || {
      cat "$scratch/$target-replay.log" >&2; failed+=("$target (regression)"); }
  fi
done

# The share of the budget: every target gets the same time, at least `minimum`; when that does not
# fit, the run fuzzes the targets that fit, starting at a place that moves with the commit.
count=${#targets[@]}
[ "$jobs" -le "$count" ] || jobs="$count"
fuzzed=("${targets[@]}")
if [ -n "${VELTO_FUZZ_SECONDS:-}" ]; then
  seconds="$VELTO_FUZZ_SECONDS"
else
  seconds=$(( total * jobs / count ))
  if [ "$seconds" -lt "$minimum" ]; then
    seconds="$minimum"
    fits=$(( total * jobs / minimum ))
    [ "$fits" -ge 1 ] || fits=1
    start=$(( 0x$(git rev-parse --short=7 HEAD 2>/dev/null || echo 0) % count ))
    fuzzed=()
    for (( i = 0; i < fits; i++ )); do
      fuzzed+=("${targets[$(( (start + i) % count ))]}")
    done
    step "The budget of ${total}s fuzzes ${fits} of ${count} targets this run: ${fuzzed[*]}"
  fi
fi

fuzz_one() {
  if [[ "$1" == go:* ]]; then
    local package function name
    IFS=: read -r _ package function <<<"$1"
    name="${1//[:\/]/_}"
    if go_test -run '^$' -fuzz "^$function\$" -fuzztime "${seconds}s" -parallel 1 "$package" \
        >"$scratch/$name.log" 2>&1; then
      echo 0 >"$scratch/$name.status"
    else
      echo 1 >"$scratch/$name.status"
    fi
    return
  fi
  local target="$1" binary="$build/tests/fuzz/$1" corpus="$scratch/$1-corpus" seeds=() seed_dir
  mkdir -p "$corpus" "$scratch/$target-artifacts"
  for seed_dir in "tests/fuzz/corpus/$target" $(grep -v "^$" "$build/tests/fuzz/$target.seeds" 2>/dev/null || true); do
    [ -d "$seed_dir" ] && seeds+=("$seed_dir")
  done
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$scratch/$target-artifacts/" -print_final_stats=1 \
      "$corpus" "${seeds[@]}" >"$scratch/$target.log" 2>&1; then
    echo 0 >"$scratch/$target.status"
  else
    echo 1 >"$scratch/$target.status"
  fi
}

if [ "$seconds" -gt 0 ]; then
  step "Fuzzing ${#fuzzed[@]} targets for ${seconds}s each, ${jobs} at once"
  running=0
  for target in "${fuzzed[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$(( running - 1 ))
    fi
    fuzz_one "$target" &
    running=$(( running + 1 ))
  done
  wait
  for target in "${fuzzed[@]}"; do
    if [[ "$target" == go:* ]]; then
      name="${target//[:\/]/_}"
      if [ "$(cat "$scratch/$name.status" 2>/dev/null)" = "0" ]; then
        printf '%s: %s\n' "$target" "$(grep -E 'fuzz: elapsed' "$scratch/$name.log" | tail -n 1)" >&2
      else
        tail -n 60 "$scratch/$name.log" >&2
        printf 'the crashing input is kept under tunnel/bridge testdata/fuzz; commit it\n' >&2
        failed+=("$target")
      fi
      continue
    fi
    if [ "$(cat "$scratch/$target.status" 2>/dev/null)" = "0" ]; then
      printf '%s: %s\n' "$target" \
        "$(grep -E '^stat::number_of_executed_units' "$scratch/$target.log" | tail -n 1)" >&2
    else
      tail -n 60 "$scratch/$target.log" >&2
      printf 'crashing input kept in %s; copy it to %s/ as a regression case\n' \
        "$scratch/$target-artifacts" "tests/fuzz/regressions/$target" >&2
      failed+=("$target")
    fi
  done
fi
[ ${#failed[@]} -eq 0 ] || die "fuzz targets failed: ${failed[*]}"
rm -rf "$scratch"
step "Fuzzing found nothing"
