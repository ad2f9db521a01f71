#!/usr/bin/env bash
# The compiler and linker launcher of the gcc-check preset: runs a compile with -fsyntax-only (the
# front end's checks and warnings, no code) and leaves an empty object where the build expects
# one; a link only leaves its empty output. Precompiled headers are made as usual, so that the
# checks read them.
set -euo pipefail
output=""
previous=""
for argument in "$@"; do
  [ "$previous" = "-o" ] && output="$argument"
  previous="$argument"
done
case " $* " in
  *" -x c++-header "* | *" -x c-header "*) exec "$@" ;;
  *" -c "*)
    "$@" -fsyntax-only
    [ -z "$output" ] || : >"$output"
    ;;
  *)
    # A link: nothing to check.
    [ -z "$output" ] || : >"$output"
    ;;
esac
