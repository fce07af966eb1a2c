#!/usr/bin/env bash
# Reading every frame of a 30-second 800 × 600 H.264 movie (testsrc2, 25 fps) in order: Corvex's movie reader
# drawing each picture into its frame surface against the ffmpeg command decoding the same file to BGRA, on
# the same machine in the same run, both pinned to one decoding thread. Prints frames per second of each and
# how many times longer ours takes.
#   bench/media_vs_ffmpeg.sh [BUILD_DIR]
set -euo pipefail
build="${1:-$(dirname "$0")/../build}"
bench="$build/bench/bench_media"
frames=750
[ -x "$bench" ] || { echo "build $bench first (scripts/build.sh)"; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
movie="$work/movie.mp4"
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=800x600:rate=25 -t 30 -c:v libx264 -pix_fmt yuv420p "$movie"

ffmpeg_fps() {  # the best of three runs
  local best=0 rtime fps
  for _ in 1 2 3; do
    rtime=$(ffmpeg -nostdin -hide_banner -nostats -threads 1 -i "$movie" -filter_threads 1 -pix_fmt bgra \
      -benchmark -f null - 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p' | tail -n 1)
    fps=$(python3 -c "print($frames / $rtime)")
    best=$(python3 -c "print(max($best, $fps))")
  done
  python3 -c "print(f'{$best:.1f}')"
}

corvex_fps() {
  CORVEX_BENCH_MOVIE="$movie" "$bench" --benchmark_format=json 2>/dev/null |
    python3 -c "import json,sys; b=json.load(sys.stdin)['benchmarks'][0]; print(f\"{b['fps']:.1f} {b['allocs_per_frame']:.2f}\")"
}

read -r ours allocs < <(corvex_fps)
theirs=$(ffmpeg_fps)
ratio=$(python3 -c "print(f'{$theirs / $ours:.2f}x')")
printf '%-12s %-12s %-14s %s\n' corvex_fps ffmpeg_fps time_vs_ffmpeg allocs_per_frame
printf '%-12s %-12s %-14s %s\n' "$ours" "$theirs" "$ratio" "$allocs"
