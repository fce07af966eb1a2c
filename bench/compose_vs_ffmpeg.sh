#!/usr/bin/env bash
# Composition at 800 × 600 with 1, 4 and 8 full-frame layers: Corvex's compositor against FFmpeg's overlay
# chain (format=rgb, BGRA) on the same machine in the same run. Semi-transparent layers on both sides
# (our still pictures with "Pre Effect Opacity" −0.5, FFmpeg's layers with alpha 128), opaque layers as a
# second row (FFmpeg takes a fast path there); single-threaded on both sides, then with both cores.
#   bench/compose_vs_ffmpeg.sh [BUILD_DIR]
set -euo pipefail
build="${1:-$(dirname "$0")/../build}"
bench="$build/bench/bench_compose"
frames=600
[ -x "$bench" ] || { echo "build $bench first (scripts/build.sh)"; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed"; exit 1; }

ffmpeg_fps() {  # layers alpha threads
  local layers=$1 alpha=$2 threads=$3 inputs=() chain="" prev="[0]"
  inputs+=(-f lavfi -i "color=c=black:s=800x600:r=30:d=$((frames / 30)),format=bgra")
  for i in $(seq 1 "$layers"); do
    inputs+=(-f lavfi -i "color=c=0x$(printf '%02x%02x%02x' $((i * 30 % 256)) $((i * 60 % 256)) $((i * 90 % 256)))@$alpha:s=800x600:r=30:d=$((frames / 30)),format=bgra")
    chain+="${prev}[$i]overlay=format=rgb:shortest=1[v$i];"
    prev="[v$i]"
  done
  chain+="${prev}format=bgra"
  local rtime
  rtime=$(ffmpeg -hide_banner -nostats "${inputs[@]}" -filter_complex "$chain" -filter_complex_threads "$threads" \
    -threads "$threads" -benchmark -f null - 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p' | tail -n 1)
  python3 -c "print(f'{$frames / $rtime:.1f}')"
}

corvex_fps() {  # layers opaque threads
  "$bench" --threads="$3" --benchmark_filter="BM_Compose/layers:$1/opaque:$2/" --benchmark_format=json 2>/dev/null |
    python3 -c "import json,sys; b=json.load(sys.stdin)['benchmarks'][0]; print(f\"{b['fps']:.1f}\")"
}

printf '%-8s %-17s %-7s %12s %12s %8s\n' threads layers kind corvex_fps ffmpeg_fps ratio
for threads in 1 2; do
  for kind in semi-transparent opaque; do
    for layers in 1 4 8; do
      if [ "$kind" = opaque ]; then alpha=1.0; opaque=1; else alpha=0.5; opaque=0; fi
      ours=$(corvex_fps "$layers" "$opaque" "$threads")
      theirs=$(ffmpeg_fps "$layers" "$alpha" "$threads")
      ratio=$(python3 -c "print(f'{$ours / $theirs:.1f}x')")
      printf '%-8s %-17s %-7s %12s %12s %8s\n' "$threads" "$layers" "$kind" "$ours" "$theirs" "$ratio"
    done
  done
done
