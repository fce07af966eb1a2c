#!/usr/bin/env bash
# The command line of the program: version, help, unknown options and a run without a display.
set -uo pipefail
corvex="$1"
source_dir="${2:-$(dirname "$0")/../..}"
sample="${3:-}"
title="Corvex V2.22 (Apr  4 2000)"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; else echo "ok: $1"; fi; }

out=$("$corvex" --version); rc=$?
check "--version prints the title" '[ "$out" = "$title" ] && [ $rc -eq 0 ]'
out=$("$corvex" --help); rc=$?
check "--help prints usage" '[[ "$out" == *"usage: corvex [PROJECT.tap]"* ]] && [ $rc -eq 0 ]'
err=$("$corvex" --frobnicate 2>&1 >/dev/null); rc=$?
check "unknown option: usage on stderr, exit 2" '[[ "$err" == *"unknown option --frobnicate"* ]] && [[ "$err" == *"usage:"* ]] && [ $rc -eq 2 ]'
# A command takes no positional project: any extra word is a usage error, never silently dropped.
for args in "--info A B" "--version extra" "extra --help" "--frame A --output B.bmp C" "--check-update extra"; do
  # shellcheck disable=SC2086 # the words of each case are split on purpose
  err=$("$corvex" $args 2>&1 >/dev/null); rc=$?
  check "corvex $args: usage on stderr, exit 2" '[ $rc -eq 2 ] && [[ "$err" == *"unexpected argument"* ]] && [[ "$err" == *"usage:"* ]]'
done
# The help lines up its columns with at least two blanks after the longest option.
out=$("$corvex" --help)
check "--help: two blanks between every option and its help" '! printf "%s\n" "$out" | grep -E "^  -" | grep -vqE "^  -[^ ]*( [^ ]+)?  +[^ ]"'
work=$(mktemp -d)
# A window system that cannot be used is found out before Qt starts: one line on stderr, the entry's
# "no window" code (255), no abort. The same without any display named.
for display in "" "DISPLAY=:987" "QT_QPA_PLATFORM=bogus"; do
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $display XDG_CONFIG_HOME="$work" "$corvex" 2>&1 >/dev/null); rc=$?
  check "display \"$display\": says it cannot open it, exit 255" '[[ "$err" == *"cannot open the display"* ]] && [ "$(printf "%s\n" "$err" | wc -l)" -eq 1 ] && [ $rc -eq 255 ]'
done

# --writers lists the plug-ins beside the program; a file that is no library is named as passed over.
mkdir -p "$work/bin/plugins" && cp "$corvex" "$work/bin/corvex" && echo "not a library" >"$work/bin/plugins/broken.so"
out=$("$work/bin/corvex" --writers); rc=$?
check "--writers names a broken plug-in as skipped" '[ $rc -eq 0 ] && [[ "$out" == "broken.so: skipped, "* ]] && [ "$(printf "%s\n" "$out" | wc -l)" -eq 1 ]'

# --info lists the clip tree of a project, one clip a line, indented by depth.
out=$("$corvex" --info "$source_dir/tests/fuzz/corpus/nested.tap"); rc=$?
check "--info prints the tree" '[ $rc -eq 0 ] && [ "$(printf "%s\n" "$out" | wc -l)" -eq 3 ] && [[ "$out" == *"  \"inner\" type=412"* ]] && [[ "$out" == *"IDS_SRC_L:2"* ]] && [[ "$out" == *"    \"clip\" type=0"* ]]'
err=$("$corvex" --info "$work/missing.tap" 2>&1 >/dev/null); rc=$?
check "--info on a missing file: one line, exit 1" '[ $rc -eq 1 ] && [ "$(printf "%s\n" "$err" | wc -l)" -eq 1 ]'
check "--info on a missing file: the system's reason" '[ "$err" = "corvex: cannot open $work/missing.tap: No such file or directory" ]'
mkfifo "$work/pipe.tap"
err=$(timeout 10 "$corvex" --info "$work/pipe.tap" 2>&1 >/dev/null); rc=$?
check "--info on a pipe: refused at once, exit 1" '[ $rc -eq 1 ] && [ "$err" = "corvex: cannot open $work/pipe.tap: not a regular file" ]'
head -c 3000 "$source_dir/tests/fuzz/corpus/nested.tap" > "$work/cut.tap"
err=$("$corvex" --info "$work/cut.tap" 2>&1 >/dev/null); rc=$?
check "--info on a cut file: one line, exit 1" '[ $rc -eq 1 ] && [[ "$err" == *"damaged"* ]]'
err=$("$corvex" --info 2>&1 >/dev/null); rc=$?
check "--info without a project: usage, exit 2" '[ $rc -eq 2 ]'

# --frame never writes its picture over the project it reads, however the two are spelt.
cp "$source_dir/tests/fuzz/corpus/nested.tap" "$work/own.tap"
ln -s "$work/own.tap" "$work/alias.tap"
before=$(cksum < "$work/own.tap")
for output in "$work/own.tap" "$work/../$(basename "$work")/./own.tap" "$work/alias.tap"; do
  err=$("$corvex" --frame "$work/own.tap" --output "$output" 2>&1 >/dev/null); rc=$?
  check "--frame over its own project ($output): one line, exit 1, project untouched" \
    '[ $rc -eq 1 ] && [ "$(printf "%s\n" "$err" | wc -l)" -eq 1 ] && [[ "$err" == *"over the project"* ]] && [ "$(cksum < "$work/own.tap")" = "$before" ] && [ -L "$work/alias.tap" ]'
done

# --frame composes one frame as the make does and writes a BMP of the project's video format.
if [ -n "$sample" ]; then
  "$corvex" --frame "$sample" --time 2500 --output "$work/frame.bmp"; rc=$?
  size=$(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(); print(d[:2].decode(), *struct.unpack('<ii', d[18:26]), struct.unpack('<H', d[28:30])[0], len(d))" "$work/frame.bmp" 2>/dev/null)
  check "--frame writes a 320 × 240 24-bit BMP" '[ $rc -eq 0 ] && [ "$size" = "BM 320 240 24 230454" ]'
  if command -v identify >/dev/null; then
    dims=$(identify -format "%w %h" "$work/frame.bmp" 2>/dev/null)
    check "identify reads the frame" '[ "$dims" = "320 240" ]'
  fi
  err=$("$corvex" --frame "$work/cut.tap" --output "$work/x.bmp" 2>&1 >/dev/null); rc=$?
  check "--frame on a damaged project: one line, exit 1, no picture" '[ $rc -eq 1 ] && [ "$(printf "%s\n" "$err" | wc -l)" -eq 1 ] && [ ! -e "$work/x.bmp" ]'
  err=$("$corvex" --frame "$sample" --time 2500 --output "$work/no/such/folder/x.bmp" 2>&1 >/dev/null); rc=$?
  check "--frame into a missing folder: the system's reason, exit 1" '[ $rc -eq 1 ] && [ "$err" = "corvex: cannot write $work/no/such/folder/x.bmp: No such file or directory" ]'
  mkdir "$work/frame-folder.bmp"
  err=$("$corvex" --frame "$sample" --time 2500 --output "$work/frame-folder.bmp" 2>&1 >/dev/null); rc=$?
  check "--frame onto a folder: the system's reason, exit 1" '[ $rc -eq 1 ] && [ "$err" = "corvex: cannot write $work/frame-folder.bmp: Is a directory" ] && [ -z "$(ls -A "$work/frame-folder.bmp")" ]'
  leftovers=$(find "$work" -name ".*" ! -name "." | wc -l)
  check "--frame leaves no temporary file behind" '[ "$leftovers" -eq 0 ]'
  err=$("$corvex" --frame "$sample" 2>&1 >/dev/null); rc=$?
  check "--frame without --output: usage, exit 2" '[ $rc -eq 2 ]'
  err=$("$corvex" --frame "$sample" --time soon --output "$work/y.bmp" 2>&1 >/dev/null); rc=$?
  check "--frame with a bad time: exit 2" '[ $rc -eq 2 ]'
fi

# --edit runs its steps on a project (a missing one starts empty) and saves it; a failed step saves nothing.
if command -v ffmpeg >/dev/null; then
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=sample_rate=22050 -t 1.5 -c:a pcm_s16le "$work/tone.wav"
  (cd "$work" && "$corvex" --edit "$work/edited.tap" --do import=tone.wav --do time=2000 --do import=tone.wav 2>/dev/null); rc=$?
  out=$("$corvex" --info "$work/edited.tap" 2>/dev/null)
  check "--edit imports sounds at the current time into a new project" '[ $rc -eq 0 ] && [ "$(printf "%s\n" "$out" | grep -c "media=sound source_length=1500")" -eq 2 ] && [[ "$out" == *"\"tone.wav\" type=0 start=2000 length=1500"* ]]'
  before=$(md5sum < "$work/edited.tap")
  err=$("$corvex" --edit "$work/edited.tap" --do import="$work/tone.wav" --do import="$work/none.wav" 2>&1 >/dev/null); rc=$?
  check "--edit with a failing step: the step named on the last line, exit 1, project untouched" '[ $rc -eq 1 ] && [[ "$(printf "%s\n" "$err" | tail -n 1)" == "corvex: --do import=$work/none.wav: "* ]] && [ "$(md5sum < "$work/edited.tap")" = "$before" ]'
  check "--edit answers the locate question with its default and says so" '[[ "$err" == *"asked \"File Not Found!"*"answered OK"* ]]'
  err=$("$corvex" --edit "$work/edited.tap" --do warp=9 2>&1 >/dev/null); rc=$?
  check "--edit with an unknown step: exit 1" '[ $rc -eq 1 ] && [[ "$err" == *"there is no step \"warp\""* ]]'
  "$corvex" --edit "$work/edited.tap" --output "$work/copy.tap" --do time=0 2>/dev/null; rc=$?
  check "--edit --output leaves the project and writes the copy" '[ $rc -eq 0 ] && [ -s "$work/copy.tap" ] && [ "$(md5sum < "$work/edited.tap")" = "$before" ]'
  # --make through the "WAV PCM" writer: the project's make range, or the one given.
  "$corvex" --make "$work/edited.tap" --writer "wav pcm" --output "$work/made.wav" --audio-only --start 0 --end 1500 2>/dev/null; rc=$?
  duration=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$work/made.wav" 2>/dev/null)
  check "--make of a range into WAV: exit 0, 1.5 seconds" '[ $rc -eq 0 ] && [ "$duration" = "1.500000" ]'
  err=$("$corvex" --make "$work/edited.tap" --writer nobody --output "$work/x.wav" 2>&1 >/dev/null); rc=$?
  check "--make with an unknown writer: one line, exit 1, nothing made" '[ $rc -eq 1 ] && [ "$(printf "%s\n" "$err" | wc -l)" -eq 1 ] && [ ! -e "$work/x.wav" ]'
  err=$("$corvex" --make "$work/edited.tap" --writer "WAV PCM" --output "$work/none/x.wav" --audio-only 2>&1 >/dev/null); rc=$?
  check "--make into a missing folder: the reason, exit 1" '[ $rc -eq 1 ] && [[ "$err" == *"does not exist"* ]]'
  err=$("$corvex" --make "$work/edited.tap" --writer "WAV PCM" --output "$work/x.wav" --start soon 2>&1 >/dev/null); rc=$?
  check "--make with a bad start: exit 2" '[ $rc -eq 2 ]'
  err=$("$corvex" --make "$work/edited.tap" --writer "WAV PCM" --output "$work/x.wav" 2>&1 >/dev/null); rc=$?
  check "--make of pictures from a project of sounds: the reason, exit 1" '[ $rc -eq 1 ] && [[ "$err" == *"no pictures to make"* ]] && [ ! -e "$work/x.wav" ]'
  for frames in "5" "a:b" "-1:4" "3:4:5"; do
    "$corvex" --make "$work/edited.tap" --writer "WAV PCM" --output "$work/x.wav" --audio-only --frames "$frames" 2>/dev/null; rc=$?
    check "--make --frames $frames: exit 2" '[ $rc -eq 2 ]'
  done
  err=$("$corvex" --make "$work/edited.tap" --writer "WAV PCM" --output "$work/x.wav" --audio-only --start 0 --end 1000 --frames 10:16 2>&1 >/dev/null); rc=$?
  check "--make --frames beyond the make: the frame count, exit 1, nothing made" '[ $rc -eq 1 ] && [[ "$err" == *"not within the make'"'"'s 15 frames"* ]] && [ ! -e "$work/x.wav" ]'
  "$corvex" --make "$work/edited.tap" --writer "WAV PCM" --output "$work/part.wav" --audio-only --start 0 --end 1000 --frames 5:10 2>/dev/null; rc=$?
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/part.wav")
  # Frames 5 … 9 run from 333 ms to 666 ms: samples 14,685 … 29,369 of the 44,100 Hz grid.
  check "--make --frames 5:10 of 15 fps: 14,685 samples" '[ $rc -eq 0 ] && [ "$duration" = "0.332993" ]'
  count=$("$corvex" --make "$work/edited.tap" --writer "WAV PCM" --output "$work/y.wav" --start 0 --end 1000 --count 2>/dev/null); rc=$?
  check "--make --count: the make's frames (15 for a second at 15 fps), nothing made" '[ $rc -eq 0 ] && [ "$count" = "frames=15 start=0 duration=1000 fps=15 sound=1" ] && [ ! -e "$work/y.wav" ]'
  "$corvex" --make "$work/edited.tap" --writer "WAV PCM" --output "$work/y.wav" --audio-only --video-only 2>/dev/null; rc=$?
  check "--make --audio-only --video-only: exit 2" '[ $rc -eq 2 ] && [ ! -e "$work/y.wav" ]'
  mv "$work/tone.wav" "$work/moved.wav"
  err=$("$corvex" --info "$work/edited.tap" 2>&1 >/dev/null); rc=$?
  check "--info with a moved media file: one line for each of its two clips, exit 0" '[ $rc -eq 0 ] && [ "$(printf "%s\n" "$err" | wc -l)" -eq 2 ] && [ "$(printf "%s\n" "$err" | head -n 1)" = "corvex: $work/edited.tap: clip \"tone.wav\" goes without its media, $work/tone.wav cannot be opened" ]'
fi
err=$("$corvex" --edit "$work/x.tap" 2>&1 >/dev/null); rc=$?
check "--edit without a step: usage, exit 2" '[ $rc -eq 2 ]'
rm -rf "$work"
exit $fail
