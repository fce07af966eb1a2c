#!/usr/bin/env bash
# First command of the README: installs what is needed, builds, and runs the main job.
# With a display the Corvex window opens; without one the program says so and prints its title.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
exec ./build/corvex "$@"
