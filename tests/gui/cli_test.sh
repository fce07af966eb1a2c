#!/usr/bin/env bash
# The command line of the program: version, help, unknown options and a run without a display.
set -uo pipefail
corvex="$1"
source_dir="${2:-$(dirname "$0")/../..}"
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

# --info lists the clip tree of a project, one clip a line, indented by depth.
out=$("$corvex" --info "$source_dir/tests/fuzz/corpus/nested.tap"); rc=$?
check "--info prints the tree" '[ $rc -eq 0 ] && [ "$(printf "%s\n" "$out" | wc -l)" -eq 3 ] && [[ "$out" == *"  \"inner\" type=412"* ]] && [[ "$out" == *"IDS_SRC_L:2"* ]] && [[ "$out" == *"    \"clip\" type=0"* ]]'
err=$("$corvex" --info "$work/missing.tap" 2>&1 >/dev/null); rc=$?
check "--info on a missing file: one line, exit 1" '[ $rc -eq 1 ] && [ "$(printf "%s\n" "$err" | wc -l)" -eq 1 ]'
head -c 3000 "$source_dir/tests/fuzz/corpus/nested.tap" > "$work/cut.tap"
err=$("$corvex" --info "$work/cut.tap" 2>&1 >/dev/null); rc=$?
check "--info on a cut file: one line, exit 1" '[ $rc -eq 1 ] && [[ "$err" == *"damaged"* ]]'
err=$("$corvex" --info 2>&1 >/dev/null); rc=$?
check "--info without a project: usage, exit 2" '[ $rc -eq 2 ]'
rm -rf "$work"
exit $fail
