#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan) and runs the project loader for a while.
#   scripts/fuzz.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCORVEX_FUZZ=ON -DCORVEX_BENCH=OFF \
  -DCORVEX_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz project_load_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/fuzz/corpus/* "$work/"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
# Each input is one project file; 128 KiB holds the example project with room to grow.
log=build-fuzz/fuzz.log
rc=0
./build-fuzz/tests/project_load_fuzz -max_total_time="$seconds" -max_len=131072 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 -artifact_prefix=build-fuzz/ "$work" >"$log" 2>&1 || rc=$?
if [ "$rc" -ne 0 ]; then
  grep -E 'ERROR|SUMMARY|^ +#[0-9]+ .*(corvex|model|app|platform)' "$log" | head -n 40
  echo "fuzzing found a problem (log: $log)"
  exit "$rc"
fi
tail -n 8 "$log"
