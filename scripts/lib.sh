# Shared by the scripts: loud failures, step logging, the project root.
set -euo pipefail

VELTO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export VELTO_ROOT

step() { printf '\n==> %s\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }
trap 'rc=$?; [ $rc -eq 0 ] || printf "error: %s failed (exit %d) at line %d\n" "$(basename "$0")" "$rc" "$LINENO" >&2' EXIT

# Runs a command as root: directly when we are root, otherwise through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

jobs_count() { nproc 2>/dev/null || echo 2; }
# Test programs: about a third of the suite's wall time is spent waiting (servers, peers, event
# loops), so one more program than cores keeps the cores busy.
test_jobs_count() { echo $(( $(jobs_count) + 1 )); }
