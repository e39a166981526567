#!/usr/bin/env bash
# Runs the program's main job on an embedded demo: builds, makes a fresh Wine
# prefix, writes a demo reflist.dll beside kestrine.exe with the reflist tool
# and starts it. With a display the real windows open; without one it runs
# under Xvfb, is driven through start-up and leaves screenshots.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"
build_native
build_windows

RUN="$ROOT/demo/run"
rm -rf "$RUN"
mkdir -p "$RUN/samples" "$RUN/screenshots"
cp "$WINDOWS_BUILD/kestrine.exe" "$RUN/"

# The demo list: two made-up hijacker samples, scrambled as the program reads them.
# (The cleaners that use it arrive one by one; the dialogue of a scan runs already.)
printf 'demo hijacker program\r\n' >"$RUN/samples/dmhelper.exe"
printf 'demo hijacker library\r\n' >"$RUN/samples/dmhook.dll"
"$NATIVE_BUILD/reflist" make --version 1 "$RUN/samples/dmhelper.exe" "$RUN/samples/dmhook.dll" \
  | "$NATIVE_BUILD/reflist" encode >"$RUN/reflist.dll"
"$NATIVE_BUILD/reflist" check "$RUN/reflist.dll"

winpath() { echo "Z:${1//\//\\}"; }
if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  echo "== fresh demo prefix; starting kestrine.exe on $DISPLAY"
  stop_prefix_on_exit "$ROOT/build/demoprefix"
  fresh_prefix "$ROOT/build/demoprefix"
  run_job wine "$RUN/kestrine.exe"
else
  echo "== no display: fresh demo prefix and kestrine.exe under Xvfb"
  stop_prefix_on_exit "$ROOT/build/demoprefix"
  in_display bash -c '
    set -euo pipefail
    source "$1/scripts/common.sh"
    stop_prefix_on_exit "$1/build/demoprefix"
    fresh_prefix "$1/build/demoprefix"
    wine "$2" "$3" "$4"' _ "$ROOT" "$WINDOWS_BUILD/demo/kestrine_demo_driver.exe" \
      "$(winpath "$RUN/kestrine.exe")" "$(winpath "$RUN")"
  echo "screenshots: $RUN/screenshots/"
fi
