#!/usr/bin/env bash
# Configures and builds one variant of Corvex.
#   scripts/build.sh [release|asan|tsan]   (default release); the build folder is build/ or build-<variant>/
set -euo pipefail
cd "$(dirname "$0")/.."
variant="${1:-release}"
case "$variant" in
  release) dir=build; extra=() ;;
  asan) dir=build-asan; extra=(-DCORVEX_SANITIZE=address,undefined -DCORVEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  tsan) dir=build-tsan; extra=(-DCORVEX_SANITIZE=thread -DCORVEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  *) echo "usage: scripts/build.sh [release|asan|tsan]" >&2; exit 2 ;;
esac
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
cmake -S . -B "$dir" -G Ninja -DCORVEX_WERROR="$werror" "${extra[@]}" >/dev/null
ninja -C "$dir"
