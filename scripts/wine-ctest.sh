#!/usr/bin/env bash
# Inside a display: boots a fresh test prefix and runs the Windows build's
# tests in it. Arguments: the build folder, then any extra ctest arguments.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$(cd "$1" && pwd)"
shift
stop_prefix_on_exit "$build/wineprefix"
fresh_prefix "$build/wineprefix"
unmanaged_windows
status=0
# GUI tests are marked to run one at a time; the rest run in parallel.
ctest --test-dir "$build" --output-on-failure -j "$JOBS" --timeout 600 "$@" || status=$?
shopt -s nullglob
shots=("$build"/screenshots/*.png)
if ((${#shots[@]})); then echo "screenshots: $build/screenshots/"; fi
exit $status
