#!/usr/bin/env bash
# Compiles sources and headers on their own with GCC's front end and warnings as errors, without
# making code and without precompiled headers (the gcc-check preset): the sanitize build compiles
# sources in unity batches and with precompiled headers, where one source's include, or the
# standard library and Qt headers of the precompiled header, can hide another's missing one.
#
#   scripts/check-standalone.sh     each source and each header that the commits since the base
#                                   and the uncommitted changes touched, on its own: a source as it
#                                   is built, a header as a translation unit of its own that
#                                   includes only it, with the flags of a target whose sources
#                                   include it (read from the sanitize build's dependency records,
#                                   so build that first), unless a checked source includes it
#                                   before anything else
#   The base: the commit named in .ci/standalone-checked, the last one whose whole CI run passed
#   (everything up to it has been checked), when it is HEAD's ancestor; otherwise the commits of
#   the VELTO_STANDALONE_HOURS before HEAD's.
#   VELTO_STANDALONE_BASE=<commit>  this base instead
#   VELTO_STANDALONE_HOURS=24       a time window instead; "all" checks every source of the tree
#
# What this catches: a touched source that uses what it does not include, and a touched header
# that does not include what it uses (so a header that drops an include it still needs fails here,
# not in the sources that include it). What it leaves out: an untouched source that relied on what
# a touched header included for it and no longer does; the sanitize build still compiles it (in
# its batch), and "all" finds it. Checking every source that reaches a touched header instead
# costs most of what checking the whole tree does on a day of many commits (a header of the model
# reaches most sources).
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

# A recorded base that is not HEAD's ancestor (a history rewritten since) falls back to the window,
# as does a commit the clone does not have: either way more is checked, never less.
base="${VELTO_STANDALONE_BASE:-}"
if [ -z "$base" ] && [ -z "${VELTO_STANDALONE_HOURS:-}" ] && [ -f .ci/standalone-checked ]; then
  base=$(sed -n '/^[0-9a-f]\{40\}$/{p;q}' .ci/standalone-checked)
fi
if [ -n "$base" ] && ! git merge-base --is-ancestor "$base" HEAD 2>/dev/null; then
  [ -z "${VELTO_STANDALONE_BASE:-}" ] || die "VELTO_STANDALONE_BASE=$base is not an ancestor of HEAD"
  echo "note: the recorded base $base is not an ancestor of HEAD; checking the last $hours hours" >&2
  base=
fi
if [ -z "$base" ]; then
  base=$(git rev-list -1 --before="@$(( $(git log -1 --format=%ct HEAD) - hours * 3600 ))" HEAD || true)
  [ -n "$base" ] || base=$(git rev-list --max-parents=0 HEAD | tail -n 1)
fi
work="$check_dir/standalone"
rm -rf "$work"
mkdir -p "$work/headers"
{
  git diff --name-only "$base" HEAD
  git diff --name-only HEAD
  git ls-files --others --exclude-standard
} | grep -E '\.(c|cpp|h|hpp)$' | sort -u | while read -r path; do
  [ ! -f "$path" ] || printf '%s\n' "$path"
done >"$work/changed" || true
grep -E '\.(c|cpp)$' "$work/changed" >"$work/sources" || true
grep -E '\.(h|hpp)$' "$work/changed" >"$work/headers.list" || true
# A source whose first line of code includes a header compiles that header with nothing before
# it, as the header's own translation unit would: "<source>\t<header>" for each touched source
# whose first include is a touched header (beside the source, or under an include/ folder).
: >"$work/first-includes"
if [ -s "$work/sources" ] && [ -s "$work/headers.list" ]; then
  awk -v headers="$work/headers.list" '
    BEGIN { while ((getline line < headers) > 0) wanted[line] = 1 }
    FNR == 1 { done = 0; comment = 0 }
    done { next }
    comment { if ($0 ~ /\*\//) comment = 0; next }
    /^[ \t]*$/ || /^[ \t]*\/\// { next }
    /^[ \t]*\/\*/ { if ($0 !~ /\*\//) comment = 1; next }
    {
      done = 1
      if (!match($0, /^#include ["<][^">]+[">]/)) next
      name = substr($0, 11, RLENGTH - 11)
      dir = FILENAME
      sub(/[^\/]*$/, "", dir)
      if (substr($0, 10, 1) == "\"" && ((dir name) in wanted)) {
        print FILENAME "\t" dir name
        next
      }
      for (header in wanted) {
        if (substr(header, length(header) - length(name) - 8 + 1) == "include/" name) print FILENAME "\t" header
      }
    }
  ' $(cat "$work/sources") >"$work/first-includes"
fi

# The commands come from the gcc-check build's compile commands, reading what the build generates
# (moc's output, the tunnel bridge's header) from the sanitize build, which has made all of it: in
# gcc-check a source's moc step would first compile every library its target links. A changed
# header gets the command of a source of a target that includes it (the sanitize build's
# dependency records name an object that includes it, whose folder names the target; a header
# that no object includes is used by nothing and left out).
[ -f "$sanitize_dir/build.ninja" ] || die "build the sanitize preset first (its generated files and dependency records are read)"
: >"$work/header-targets"
if [ -s "$work/headers.list" ]; then
  # The records name a file by its path from the build folder, or by its absolute path (as the
  # compiler wrote it, when no compiler cache rewrote it).
  ninja -C "$sanitize_dir" -t deps | awk -v list="$work/headers.list" -v root="$VELTO_ROOT/" '
    BEGIN { while ((getline line < list) > 0) wanted[line] = 1 }
    /^[^ ]/ {
      object = $1
      sub(/:$/, "", object)
      usable = object ~ /\.dir\// && object !~ /cmake_pch/
      next
    }
    usable {
      path = $1
      if (index(path, root) == 1) path = substr(path, length(root) + 1)
      sub(/^(\.\.\/)+/, "", path)
      if (path in wanted) {
        target = object
        sub(/\.dir\/.*/, ".dir/", target)
        line = path "\t" target "\t" (object ~ /\.c\.o$/ ? "c" : "cxx")
        if (!(line in printed)) print line
        printed[line] = 1
      }
    }
  ' >"$work/header-targets"
fi
awk -v sources="$work/sources" -v headers="$work/headers.list" -v targets="$work/header-targets" \
  -v first_includes="$work/first-includes" \
  -v work="$work" -v root="$VELTO_ROOT/" -v check_dir="$check_dir/" -v sanitize_dir="$sanitize_dir/" '
  function unescape(text) {
    gsub(/\\\\/, "\001", text)
    gsub(/\\"/, "\"", text)
    gsub(/\001/, "\\", text)
    return text
  }
  # The command that compiles <unit> (syntax only) as entry <i> compiles its source.
  function emit(i, unit, label,    cmd) {
    cmd = command[i]
    gsub(check_dir, sanitize_dir, cmd)
    sub(/ -o [^ ]+/, "", cmd)
    sub(/ -c [^ ]+/, " -fsyntax-only -c " unit, cmd)
    gsub(/\$/, "$$", cmd)
    printf "build %s/stamps/%d.checked: check\n  dir = %s\n  cmd = %s\n  what = %s\n\n", work, ++stamps, directory[i], cmd, label >> (work "/build.ninja")
  }
  BEGIN {
    while ((getline line < sources) > 0) wanted[root line] = 1
    # Every target whose objects include the header, in the order of the records.
    while ((getline line < targets) > 0) {
      split(line, part, "\t")
      header_keys[part[1]] = header_keys[part[1]] "\n" part[2] "|" part[3]
    }
  }
  /"directory":/ { dir = $0; sub(/.*"directory": "/, "", dir); sub(/",?$/, "", dir) }
  /"command":/ { cmd = $0; sub(/.*"command": "/, "", cmd); sub(/",?$/, "", cmd) }
  /"file":/ {
    file = $0
    sub(/.*"file": "/, "", file)
    sub(/",?$/, "", file)
    if (index(file, "_autogen/") || index(file, check_dir) == 1) next
    n++
    command[n] = unescape(cmd)
    directory[n] = dir
    files[n] = file
    output = cmd
    sub(/.* -o /, "", output)
    sub(/ .*/, "", output)
    sub(/\.dir\/.*/, ".dir/", output)
    k = output "|" (file ~ /\.c$/ ? "c" : "cxx")
    if (!(k in by_target)) by_target[k] = n
  }
  END {
    printf "rule check\n  command = cd $dir && $cmd && : >$out\n  description = $what\n\n" > (work "/build.ninja")
    for (i = 1; i <= n; i++) {
      if (files[i] in wanted) {
        emit(i, files[i], substr(files[i], length(root) + 1))
        sources_done++
        checked[files[i]] = 1
        delete wanted[files[i]]
      }
    }
    for (file in wanted) {
      printf "note: %s is compiled by no target of the build; not checked\n", substr(file, length(root) + 1) > "/dev/stderr"
    }
    # A header that a checked source includes first is checked by the compile of that source.
    while ((getline line < first_includes) > 0) {
      split(line, part, "\t")
      if (checked[root part[1]]) covered[part[2]] = 1
    }
    while ((getline header < headers) > 0) {
      if (header in covered) {
        headers_covered++
        continue
      }
      # The first of them that the gcc-check build has (it has no fuzz targets).
      i = 0
      count = split(substr(header_keys[header], 2), keys, "\n")
      for (j = 1; j <= count && !i; j++) {
        if (keys[j] in by_target) i = by_target[keys[j]]
      }
      if (!i) {
        printf "note: %s is included by no source of the gcc-check build; not checked on its own\n", header > "/dev/stderr"
        continue
      }
      name = header
      gsub(/[\/.]/, "_", name)
      unit = work "/headers/" name (files[i] ~ /\.c$/ ? ".c" : ".cpp")
      printf "#include \"%s%s\"\n", root, header > unit
      close(unit)
      emit(i, unit, header " (as a translation unit of its own)")
      headers_done++
    }
    printf "%d %d %d\n", sources_done, headers_done, headers_covered > (work "/counts")
  }
' "$check_dir/compile_commands.json"
mkdir -p "$work/stamps"
read -r count header_count covered_count <"$work/counts"
step "Compiling $count sources and $header_count headers on their own (syntax only; changed since $(git log -1 --format='%h of %cs' "$base"); $covered_count more headers come first in a checked source)"
rc=0
if [ $(( count + header_count )) -gt 0 ]; then
  ninja -f "$work/build.ninja" -C "$work" -j "$(jobs_count)" -k 0 || rc=1
fi
exit $rc
