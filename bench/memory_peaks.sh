#!/usr/bin/env bash
# Peak memory of the headless commands on large projects, against the aims: --info of 512 clips under
# 100 MB; --frame of 512 gradients at 320 × 240 and of 470 empty 720 × 576 sub-arrangements under 1 GB each.
#   bench/memory_peaks.sh [BUILD]   (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_projects" "$work" 2>/dev/null
peak() {  # peak resident set size in MB of a command
  /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
  echo $(( $(cat "$work/rss") / 1024 ))
}
printf "%-44s %10s %10s %8s\n" "command" "peak MB" "aim MB" "ratio"
row() {
  local what="$1" aim="$2"; shift 2
  local mb; mb=$(peak "$@")
  printf "%-44s %10d %10d %8.2f\n" "$what" "$mb" "$aim" "$(awk -v a="$mb" -v b="$aim" 'BEGIN { print a / b }')"
}
row "--info, 512 plain clips" 100 "$build/corvex" --info "$work/plain512.tap"
row "--info, 512 gradients" 100 "$build/corvex" --info "$work/gradients512.tap"
row "--info, 470 empty 720 × 576 sub-arrangements" 100 "$build/corvex" --info "$work/subs470.tap"
row "--frame, 512 gradients at 320 × 240" 1024 "$build/corvex" --frame "$work/gradients512.tap" --time 500 --output "$work/g.bmp"
row "--frame, 470 empty 720 × 576 sub-arrangements" 1024 "$build/corvex" --frame "$work/subs470.tap" --time 500 --output "$work/s.bmp"
