#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan) and runs each for a while: the project loader
# on project files (seeded with tests/fuzz/corpus), the project shapes (many clips, far-apart lanes, deep
# nesting) and the wave reader on wave files (seeded with a few made by ffmpeg when it is there). Every input
# must stay within a second and 500 MB.
#   scripts/fuzz.sh [SECONDS]   (default 60, shared between the targets)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCORVEX_FUZZ=ON -DCORVEX_BENCH=OFF \
  -DCORVEX_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz project_load_fuzz project_shape_fuzz wav_reader_fuzz
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
# Font libraries keep caches for the life of the process; they are not ours to free.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
share=$(( seconds / 3 > 0 ? seconds / 3 : 1 ))
for target in project_load_fuzz project_shape_fuzz wav_reader_fuzz; do
  work=$(mktemp -d)
  max_len=524288  # project files up to 512 KiB (64 clips with their records); shapes need only a few KiB
  if [ "$target" = project_load_fuzz ]; then cp tests/fuzz/corpus/* "$work/"; fi
  if [ "$target" = wav_reader_fuzz ]; then
    max_len=65536  # a header walk and a few seconds of 8-bit sound
    if command -v ffmpeg >/dev/null; then
      for layout in "u8 1 8000" "s16le 2 11025" "s16le 1 22050"; do
        set -- $layout
        ffmpeg -nostdin -loglevel error -f lavfi -i "sine=sample_rate=$3" -t 0.7 -c:a "pcm_$1" -ac "$2" \
          "$work/seed_$1_$2_$3.wav"
      done
    fi
  fi
  log=build-fuzz/$target.log
  rc=0
  ./build-fuzz/tests/$target -max_total_time="$share" -max_len="$max_len" -rss_limit_mb=500 -timeout=1 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/ "$work" >"$log" 2>&1 || rc=$?
  rm -rf "$work"
  if [ "$rc" -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|^ +#[0-9]+ .*(corvex|model|app|platform|render|media|effects)' "$log" | head -n 40
    echo "fuzzing $target found a problem (log: $log)"
    exit "$rc"
  fi
  echo "== $target"
  grep -E '^stat::(number_of_executed_units|peak_rss_mb|slowest_unit_time_sec)' "$log" || tail -n 4 "$log"
done
