#!/usr/bin/env bash
# The command line of the program: version, help, unknown options and a run without a display.
set -uo pipefail
corvex="$1"
title="Corvex V2.22 (Apr  4 2000)"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; else echo "ok: $1"; fi; }

out=$("$corvex" --version); rc=$?
check "--version prints the title" '[ "$out" = "$title" ] && [ $rc -eq 0 ]'
out=$("$corvex" --help); rc=$?
check "--help prints usage" '[[ "$out" == *"usage: corvex [PROJECT.tap]"* ]] && [ $rc -eq 0 ]'
err=$("$corvex" --frobnicate 2>&1 >/dev/null); rc=$?
check "unknown option: usage on stderr, exit 2" '[[ "$err" == *"unknown option --frobnicate"* ]] && [[ "$err" == *"usage:"* ]] && [ $rc -eq 2 ]'
work=$(mktemp -d)
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work" "$corvex"); rc=$?
check "no display: says so and prints the title" '[[ "$out" == *"no display"* ]] && [[ "$out" == *"$title"* ]] && [ $rc -eq 0 ]'
rm -rf "$work"
exit $fail
