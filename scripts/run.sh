#!/usr/bin/env bash
# First command of the README: installs what is needed, builds, and runs the main job on the bundled example
# project: composes a frame of it into build/samples/example.bmp, then opens it in the Corvex window when
# there is a display (without one the program says so on stderr).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
./build/corvex --frame build/samples/example.tap --time 5000 --output build/samples/example.bmp
echo "composed build/samples/example.tap at 5 s into build/samples/example.bmp"
rc=0
./build/corvex "$@" build/samples/example.tap || rc=$?
# 255: no usable display, so no window (the program said why); the made picture is the main job's result.
if [ "$rc" -eq 255 ]; then
  echo "the window was not opened; the composed frame is build/samples/example.bmp"
  exit 0
fi
exit "$rc"
