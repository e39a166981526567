#!/usr/bin/env bash
# Runs every test: native unit tests (ASan, UBSan), then unit, machine and GUI
# tests under Wine and Xvfb on a fresh test prefix.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"

echo "== native build and unit tests"
build_native
ctest --test-dir "$NATIVE_BUILD" --output-on-failure

echo "== Windows build"
build_windows

echo "== tests under Wine"
fresh_prefix "$WINDOWS_BUILD/wineprefix"
trap stop_prefix EXIT
status=0
# One display for the whole run; GUI tests run one at a time, the rest in parallel.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$WINDOWS_BUILD" --output-on-failure -j "$JOBS" --timeout 600 || status=$?
shopt -s nullglob
shots=("$WINDOWS_BUILD"/screenshots/*.png)
((${#shots[@]})) && echo "screenshots: $WINDOWS_BUILD/screenshots/"
exit $status
