#!/usr/bin/env bash
# Times a cold CI run the way the CI machine sees it: a fresh clone of one commit, pinned to a few
# cores, with the compiler cache off, running .ci/run. Prints the build, test and fuzz durations
# and the machine's load before and after (the figures are only comparable on a quiet machine).
#
#   scripts/ci-time.sh [commit]        default: HEAD (commit your changes first)
#   VELTO_CI_CORES=2                   how many cores to pin to (default 2)
#   VELTO_CI_CPUS=6,7                  which cores (default: the last VELTO_CI_CORES ones)
#   VELTO_CI_KEEP=1                    keep the clone and its build afterwards
#
# The clone sits next to a link to the shared test networks (../shared, as in the tree); the full
# log is kept in ${TMPDIR:-/tmp}/velto-ci-time-<commit>.log. Any other variable .ci/run reads (VELTO_FUZZ_SECONDS ...)
# passes through.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$VELTO_ROOT"

commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
cores="${VELTO_CI_CORES:-2}"
total_cores=$(nproc --all)
if [ -n "${VELTO_CI_CPUS:-}" ]; then
  cpus="$VELTO_CI_CPUS"
else
  cpus="$(( total_cores - cores ))-$(( total_cores - 1 ))"
  [ "$cores" -lt "$total_cores" ] || cpus="0-$(( total_cores - 1 ))"
fi
command -v taskset >/dev/null || die "taskset (util-linux) is needed"
shared="$(cd "$VELTO_ROOT/.." && pwd)/shared"
[ -d "$shared" ] || die "the shared test networks are not at $shared"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velto-ci-time.XXXXXX")
log="${TMPDIR:-/tmp}/velto-ci-time-$(git rev-parse --short "$commit").log"
sampler=""
cleanup() {
  [ -z "$sampler" ] || kill "$sampler" 2>/dev/null || true
  [ ! -f "$scratch/ci.log" ] || cp "$scratch/ci.log" "$log"
  [ "${VELTO_CI_KEEP:-}" = "1" ] || rm -rf "$scratch"
}
trap 'rc=$?; cleanup; [ $rc -eq 0 ] || printf "error: ci-time.sh failed (exit %d)\n" "$rc" >&2' EXIT

step "Cloning $commit into $scratch/velto"
git clone --quiet --no-hardlinks "$VELTO_ROOT" "$scratch/velto"
git -C "$scratch/velto" checkout --quiet --detach "$commit"
ln -s "$shared" "$scratch/shared"

load() { cut -d' ' -f1-3 /proc/loadavg; }
# Processor seconds of the processes this shell has waited for (`times` must run in this shell).
cpu_now() {
  times >"$scratch/times"
  cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); total += p[1] * 60 + p[2] } printf "%d", total }' "$scratch/times")
}
load_before=$(load)
# The load of the whole machine every 15 s while CI runs: its mean goes with the figures.
(while sleep 15; do cut -d' ' -f1 /proc/loadavg; done >"$scratch/load.samples") &
sampler=$!
step "Running .ci/run on cores $cpus (load before: $load_before); log in $log"
start=$(date +%s)
cpu_now
cpu_start=$cpu
set +e
CCACHE_DISABLE=1 taskset -c "$cpus" "$scratch/velto/.ci/run" >"$scratch/ci.log" 2>&1
rc=$?
set -e
wall=$(( $(date +%s) - start ))
cpu_now
cpu_total=$(( cpu - cpu_start ))
load_after=$(load)
kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
sampler=""
load_mean=$(awk '{ s += $1; n++ } END { if (n) printf "%.1f", s / n; else print "?" }' "$scratch/load.samples")

summary=$(grep -E '^build: [0-9]+s, tests: [0-9]+s, fuzzing: [0-9]+s' "$scratch/ci.log" | tail -n 1 || true)
processor=$(grep -E '^processor time: ' "$scratch/ci.log" | tail -n 1 || true)
[ $rc -eq 0 ] || tail -n 80 "$scratch/ci.log" >&2
printf '\ncommit %s, %s cores (%s), no compiler cache\n' "$(git rev-parse --short "$commit")" "$cores" "$cpus"
printf '%s\n' "${summary:-(no phase summary: the run stopped early)}"
[ -z "$processor" ] || printf '%s\n' "$processor"
printf 'processor time in all: %dm%02ds\n' $(( cpu_total / 60 )) $(( cpu_total % 60 ))
printf 'wall: %dm%02ds, exit %d; machine load (1-min average, %d cores): mean %s during the run, %s before\n' \
  $(( wall / 60 )) $(( wall % 60 )) "$rc" "$total_cores" "$load_mean" "${load_before%% *}"
[ "${VELTO_CI_KEEP:-}" = "1" ] && printf 'kept: %s\n' "$scratch"
exit $rc
