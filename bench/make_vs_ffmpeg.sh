#!/usr/bin/env bash
# The headless make of a 60-second 800 × 600 project with one full-frame movie clip into H.264, against
# ffmpeg decoding the same movie and encoding it with the same encoder settings, in the same run; the same
# for a movie with sound into RealMedia (RealVideo 2.0 and AC-3, the RealMedia writer's default options);
# then the peak memory of a 10-minute make of the same kind against the aim of 300 MB.
#   bench/make_vs_ffmpeg.sh [BUILD_DIR] [--quick]   (--quick leaves out the 10-minute make)
set -euo pipefail
build="${1:-$(dirname "$0")/../build}"
quick="${2:-}"
[ -x "$build/corvex" ] || { echo "build $build/corvex first (scripts/build.sh)"; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The writer's defaults: libx264, CRF 23, preset medium, yuv420p, 30 frames per second as the project.
x264=(-c:v libx264 -preset medium -crf 23 -pix_fmt yuv420p)
source_movie() {  # seconds path
  ffmpeg -v error -f lavfi -i "testsrc2=size=800x600:rate=30:duration=$1" -c:v mpeg4 -q:v 3 "$2"
}
seconds() { python3 -c "import time; print(time.monotonic())"; }

source_movie 60 "$work/minute.mkv"
ffmpeg -v error -f lavfi -i "testsrc2=size=800x600:rate=30:duration=60" -f lavfi \
  -i "sine=frequency=440:sample_rate=44100:duration=60" -ac 2 -c:v mpeg4 -q:v 3 -c:a pcm_s16le "$work/voiced.mkv"
[ "$quick" = "--quick" ] || source_movie 600 "$work/ten.mkv"
movies=("$work/minute.mkv" "$work/voiced.mkv")
[ "$quick" = "--quick" ] || movies+=("$work/ten.mkv")
QT_QPA_PLATFORM=offscreen "$build/bench/make_projects" "$work" "${movies[@]}" 2>/dev/null

begin=$(seconds)
"$build/corvex" --make "$work/minute.tap" --writer "MPEG-4 H.264/AAC" --output "$work/ours.mp4"
ours=$(python3 -c "print($(seconds) - $begin)")
begin=$(seconds)
ffmpeg -v error -i "$work/minute.mkv" "${x264[@]}" -an -movflags +faststart "$work/theirs.mp4"
theirs=$(python3 -c "print($(seconds) - $begin)")
frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$work/ours.mp4")
printf '%-40s %10s %10s %8s\n' "60 s of 800 × 600 into H.264" "corvex s" "ffmpeg s" "ratio"
printf '%-40s %10.2f %10.2f %8.2f   (aim: at most 1.20; %s frames made)\n' "" "$ours" "$theirs" \
  "$(python3 -c "print($ours / $theirs)")" "$frames"

# The engine's encoder settings for the default options (56K, music, normal quality, constant rate):
# 17 kbit/s of pictures with a key frame every 5 s, and 32 kbit/s of AC-3.
rv20=(-c:v rv20 -b:v 17000 -maxrate 34000 -bufsize 64000 -g 150 -qmin 2 -qmax 31 -c:a ac3 -b:a 32k -ac 2 -ar 44100)
begin=$(seconds)
"$build/corvex" --make "$work/voiced.tap" --writer "RealMedia(tm)" --output "$work/ours.rm"
ours=$(python3 -c "print($(seconds) - $begin)")
begin=$(seconds)
ffmpeg -v quiet -i "$work/voiced.mkv" "${rv20[@]}" -f rm "$work/theirs.rm"
theirs=$(python3 -c "print($(seconds) - $begin)")
frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$work/ours.rm")
printf '%-40s %10s %10s %8s\n' "60 s of 800 × 600 with sound into .rm" "corvex s" "ffmpeg s" "ratio"
printf '%-40s %10.2f %10.2f %8.2f   (aim: at most 1.20; %s frames made)\n' "" "$ours" "$theirs" \
  "$(python3 -c "print($ours / $theirs)")" "$frames"

if [ "$quick" != "--quick" ]; then
  /usr/bin/time -f "%M" -o "$work/rss" "$build/corvex" --make "$work/ten.tap" --writer "MPEG-4 H.264/AAC" \
    --output "$work/ten.mp4" 2>/dev/null
  peak=$(( $(tail -n 1 "$work/rss") / 1024 ))
  printf '%-40s %10s %10s %8s\n' "10-minute make, peak memory" "MB" "aim MB" "ratio"
  printf '%-40s %10d %10d %8.2f\n' "" "$peak" 300 "$(python3 -c "print($peak / 300)")"
fi
