#!/usr/bin/env bash
# First command of the README: installs what is needed, builds, and runs the main job on the bundled example
# project: makes it into the movie build/samples/example.mp4, then opens it in the Corvex window when there
# is a display (without one the program says so on stderr).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
./build/corvex --make build/samples/example.tap --writer "MPEG-4 H.264/AAC" --output build/samples/example.mp4
echo "made build/samples/example.tap into the movie $(pwd)/build/samples/example.mp4"
rc=0
./build/corvex "$@" build/samples/example.tap || rc=$?
# 255: no usable display, so no window (the program said why); the made picture is the main job's result.
if [ "$rc" -eq 255 ]; then
  echo "the window was not opened; the made movie is build/samples/example.mp4"
  exit 0
fi
exit "$rc"
