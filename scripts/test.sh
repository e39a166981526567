#!/usr/bin/env bash
# Runs every test: native unit tests (ASan, UBSan), then unit, machine and GUI
# tests under Wine and Xvfb on a fresh test prefix.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"

echo "== native build and unit tests"
build_native
ctest --test-dir "$NATIVE_BUILD" --output-on-failure

echo "== stream record fuzzing"
build_fuzz
ctest --test-dir "$FUZZ_BUILD" --output-on-failure

echo "== Windows build"
# The native tool signs lists at test time that the program must accept.
build_windows -DKESTRINE_NATIVE_REFLIST="$NATIVE_BUILD/reflist"

echo "== a release anyone can check: two builds alike, the zip's sums"
"$ROOT/scripts/check_release.sh"

echo "== tests under Wine and Xvfb"
# The prefix boots inside the display, so its desktop process has one; it is
# stopped when this script ends, also after a failure or an interrupt.
stop_prefix_on_exit "$WINDOWS_BUILD/wineprefix"
in_display "$ROOT/scripts/wine-ctest.sh" "$WINDOWS_BUILD" "$@"
