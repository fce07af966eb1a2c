#!/usr/bin/env bash
# One make against the farm on this machine: a 60-second 800 × 600 project into H.264, made once by
# `corvex --make` and once by `corvex-farm --engine local --jobs 2 --segments 4`, in the same run.
#   bash bench/farm_vs_make.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[ -x "$build/corvex" ] || { echo "build $build/corvex first (scripts/build.sh)"; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() { python3 -c "import time; print(time.monotonic())"; }

ffmpeg -v error -f lavfi -i "testsrc2=size=800x600:rate=30:duration=60" -c:v mpeg4 -q:v 3 "$work/minute.mkv"
QT_QPA_PLATFORM=offscreen "$build/bench/make_projects" "$work" "$work/minute.mkv" 2>/dev/null

begin=$(seconds)
"$build/corvex" --make "$work/minute.tap" --writer "MPEG-4 H.264/AAC" --output "$work/one.mp4"
one=$(python3 -c "print($(seconds) - $begin)")
begin=$(seconds)
python3 scripts/corvex-farm "$work/minute.tap" --corvex "$build/corvex" --writer "MPEG-4 H.264/AAC" \
  --output "$work/farm.mp4" --engine local --jobs 2 --segments 4
farm=$(python3 -c "print($(seconds) - $begin)")
frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$work/farm.mp4")
printf '%-44s %10s %10s %8s\n' "60 s of 800 × 600 into H.264 on $(nproc) cores" "make s" "farm s" "ratio"
printf '%-44s %10.2f %10.2f %8.2f   (farm/make; %s frames)\n' "" "$one" "$farm" \
  "$(python3 -c "print($farm / $one)")" "$frames"
