#!/usr/bin/env bash
# The demo's run, inside a display: a fresh Wine prefix with the hijacker
# planted in it, the demo list made from the planted program files, then
# kestrine.exe, its saved log and what is left of the infection.
#   planted_run.sh windows RUN   the real windows, for a person to use
#   planted_run.sh driven RUN    the typical run, driven, with screenshots
# RUN holds kestrine.exe; the list, the samples, the log and the screenshots go there too.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
mode="$1"
RUN="$2"
PLANTER="$WINDOWS_BUILD/tests/fixtures/infection_planter/infection_planter.exe"
winpath() { echo "Z:${1//\//\\}"; }

stop_prefix_on_exit "$ROOT/build/demoprefix"
fresh_prefix "$ROOT/build/demoprefix"
windows_temp_folder
if [[ "$mode" == driven ]]; then unmanaged_windows; fi

# Wine processes write into files, never pipes: the services the planter
# starts would hold a pipe open.
echo "== planting the hijacker into the prefix"
if ! wine "$PLANTER" plant "$(winpath "$RUN/samples")" >"$RUN/plant.txt" 2>&1; then
  cat "$RUN/plant.txt" >&2
  exit 1
fi
wine "$PLANTER" list >"$RUN/planted.txt" 2>&1
grep -c '^present: ' "$RUN/planted.txt" | sed 's/$/ traces planted (the full list is in demo\/run\/planted.txt)/'

echo "== the demo list: the length and MD5 of each planted program file"
"$NATIVE_BUILD/reflist" make --version 1 "$RUN"/samples/* | "$NATIVE_BUILD/reflist" encode >"$RUN/reflist.dll"
"$NATIVE_BUILD/reflist" check "$RUN/reflist.dll"

status=0
if [[ "$mode" == windows ]]; then
  echo "== kestrine.exe: run a scan, save the log and exit when you are done"
  wine "$RUN/kestrine.exe" || status=$?
else
  echo "== kestrine.exe, driven through a typical run"
  wine "$WINDOWS_BUILD/demo/kestrine_demo_driver.exe" "$(winpath "$RUN/kestrine.exe")" "$(winpath "$RUN")" \
    >"$RUN/driver.txt" 2>&1 || status=$?
  cat "$RUN/driver.txt"
fi

echo "== the saved log ($RUN/KS LogFile.txt)"
if [[ -f "$RUN/KS LogFile.txt" ]]; then
  tr -d '\r' <"$RUN/KS LogFile.txt"
  echo
else
  echo "(no log was saved)"
fi

echo "== what is left of the infection"
verdict=0
wine "$PLANTER" verify >"$RUN/verify.txt" 2>&1 || verdict=$?
cat "$RUN/verify.txt"
if ((verdict == 0)); then
  echo "nothing is left but what the program leaves on purpose (named above)"
else
  echo "$(grep -vc '^left on purpose: ' "$RUN/verify.txt") traces of the hijacker are still there"
fi
echo "(Wine's own system32\\explorer.exe waits in C:\\planter-aside; \"infection_planter clean-by-hand\" puts it back)"
if ((status != 0)); then exit "$status"; fi
exit "$verdict"
