#!/usr/bin/env bash
# Starts the real program in an X server (run under xvfb-run), waits for its window and checks the title and
# that a program run from its build folder registers nothing with the desktop.
# With SCREENSHOT=path set, it also saves a picture of the screen there.
set -euo pipefail
corvex="$1"
expected="Corvex V2.22 (Apr  4 2000)"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$corvex" >"$work/out.txt" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -qF "\"$expected\""; then
    if [ -n "${SCREENSHOT:-}" ]; then
      sleep 1
      import -window root "$SCREENSHOT"
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "corvex exited early"; cat "$work/out.txt"; exit 1
    fi
    echo "window found: $expected"
    # Run from a build folder, the program leaves the desktop's project registration alone.
    if [ -e "$work/data/applications/corvex.desktop" ] || [ -e "$work/data/mime/packages/corvex-project.xml" ]; then
      echo "a program outside an installed tree registered the project type"; exit 1
    fi
    # A termination request closes the window the ordinary way; the program must end cleanly with 0.
    kill -TERM "$pid"
    rc=0
    wait "$pid" || rc=$?
    if [ "$rc" -ne 0 ]; then
      echo "corvex ended with $rc after SIGTERM"; cat "$work/out.txt"; exit 1
    fi
    echo "closed cleanly"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "corvex exited before showing its window"; cat "$work/out.txt"; exit 1
  fi
  sleep 0.2
done
echo "no window titled '$expected' appeared"
xwininfo -root -tree || true
cat "$work/out.txt"
exit 1
