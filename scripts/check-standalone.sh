#!/usr/bin/env bash
# Compiles sources on their own with GCC's front end and warnings as errors, without making code
# (the gcc-check preset): the sanitize build compiles sources in unity batches, where one source's
# include can hide another's missing one.
#
#   scripts/check-standalone.sh     the sources that the commits of the VELTO_STANDALONE_HOURS
#                                   before HEAD's and the uncommitted changes touched, directly or
#                                   through a header they include (read from the sanitize build's
#                                   dependency records, so build that first)
#   VELTO_STANDALONE_HOURS=24       how far back; "all" checks every source of the tree
#
# Every source on its own takes about 55 minutes of processor time, almost half of what the rest of
# a cold CI run takes; a tree checked whole once stays so as long as each change is checked with
# what it touches.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$VELTO_ROOT"

hours="${VELTO_STANDALONE_HOURS:-24}"
check_dir="$VELTO_ROOT/build/gcc-check"
sanitize_dir="$VELTO_ROOT/build/sanitize"

step "Configuring preset 'gcc-check'"
cmake --preset gcc-check >/dev/null

if [ "$hours" = "all" ]; then
  step "Compiling every source on its own (syntax only)"
  cmake --build --preset gcc-check -j "$(jobs_count)"
  exit 0
fi

base=$(git rev-list -1 --before="@$(( $(git log -1 --format=%ct HEAD) - hours * 3600 ))" HEAD || true)
[ -n "$base" ] || base=$(git rev-list --max-parents=0 HEAD | tail -n 1)
changed=$(mktemp "${TMPDIR:-/tmp}/velto-standalone.XXXXXX")
trap 'rm -f "$changed" "$changed.sources" "$changed.objects"' EXIT
{
  git diff --name-only "$base" HEAD
  git diff --name-only HEAD
  git ls-files --others --exclude-standard
} | grep -E '\.(c|cpp|h|hpp)$' | sort -u >"$changed" || true

# The sources to check: the changed ones, and every source compiled in an object of the sanitize
# build that includes a changed file (for a unity batch, each of its sources).
[ -f "$sanitize_dir/build.ninja" ] || die "build the sanitize preset first (its dependency records say which sources include a changed header)"
ninja -C "$sanitize_dir" -t deps | awk -v root="$VELTO_ROOT/" -v list="$changed" '
  BEGIN { while ((getline line < list) > 0) changed[line] = 1 }
  function flush() {
    if (hit) for (s in sources) print s
    delete sources
    hit = 0
  }
  /^[^ ]/ { flush(); next }
  {
    path = $1
    sub(/^(\.\.\/)+/, "", path)
    if (path in changed) hit = 1
    if (path ~ /\.(c|cpp)$/ && path !~ /^build\//) sources[path] = 1
  }
  END { flush() }
' >"$changed.sources"
grep -E '\.(c|cpp)$' "$changed" >>"$changed.sources" || true
sort -u -o "$changed.sources" "$changed.sources"

# Each source's object in the gcc-check build, from its compile commands.
awk -v root="$VELTO_ROOT/" -v list="$changed.sources" '
  BEGIN { while ((getline line < list) > 0) wanted[root line] = 1 }
  /"command":/ {
    output = $0
    sub(/.* -o /, "", output)
    sub(/ .*/, "", output)
  }
  /"file":/ {
    file = $0
    sub(/.*"file": "/, "", file)
    sub(/".*/, "", file)
    if (file in wanted) print output
  }
' "$check_dir/compile_commands.json" | sort -u >"$changed.objects"

count=$(wc -l <"$changed.objects")
step "Compiling $count sources on their own (syntax only; changed since $(git log -1 --format=%cs "$base") or including a changed file)"
[ "$count" -gt 0 ] || exit 0
mapfile -t objects <"$changed.objects"
ninja -C "$check_dir" -j "$(jobs_count)" "${objects[@]}"
