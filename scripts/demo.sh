#!/usr/bin/env bash
# Runs the program's main job on a planted infection: builds, makes a fresh
# Wine prefix with the hijacker planted in it, makes the demo reflist.dll from
# the planted files with the reflist tool and starts kestrine.exe (demo/
# planted_run.sh). With a display the real windows open; without one it runs
# under Xvfb, is driven through a typical run and leaves screenshots. Then it
# prints the saved log and what is left of the infection.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"
build_native
build_windows

RUN="$ROOT/demo/run"
rm -rf "$RUN"
mkdir -p "$RUN/samples" "$RUN/screenshots"
cp "$WINDOWS_BUILD/kestrine.exe" "$RUN/"

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  echo "== the real windows on $DISPLAY"
  stop_prefix_on_exit "$ROOT/build/demoprefix"
  run_job "$ROOT/demo/planted_run.sh" windows "$RUN"
else
  echo "== no display: kestrine.exe under Xvfb"
  stop_prefix_on_exit "$ROOT/build/demoprefix"
  status=0
  in_display "$ROOT/demo/planted_run.sh" driven "$RUN" || status=$?
  echo "screenshots: $RUN/screenshots/"
  exit $status
fi
