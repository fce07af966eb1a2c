#!/usr/bin/env bash
# Second command of the README: installs what is needed, builds and runs every test, twice:
# a normal build, then a build with AddressSanitizer and UndefinedBehaviorSanitizer, the threaded code
# under ThreadSanitizer, and a short libFuzzer run of the project loader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

echo "== normal build =="
bash scripts/build.sh release
(cd build && ctest --output-on-failure -j "$jobs")

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
bash scripts/build.sh asan
# libxkbcommon-x11 hands strndup a name that is not zero-terminated within the bound ASan checks.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_strndup=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure -j "$jobs")

echo "== ThreadSanitizer build: the worker thread and the clips it reads, the media player =="
bash scripts/build.sh tsan
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
(cd build-tsan && ctest --output-on-failure -j "$jobs" -R '^(Downloads|UpdateCheck|Worker|Clip|ClipPageCommands|GridQuestions|ProjectCommands|RowSlicer|EffectThreads|Registered|MediaPlayerTest|PlaybackFiles/PlaybackMediaTest|PreviewPlayback|RealEngine)\.')

echo "== fuzzing the project loader =="
bash scripts/fuzz.sh "${CORVEX_FUZZ_SECONDS:-60}"
