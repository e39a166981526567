#!/usr/bin/env bash
# Builds the benchmarks and runs each under Wine (and Xvfb, for the ones with windows).
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/setup.sh"
build_windows
fresh_prefix "$WINDOWS_BUILD/benchprefix"
trap stop_prefix EXIT
for b in "$WINDOWS_BUILD"/bench/*_bench.exe; do
  [[ $(basename "$b") == file_sweep_bench.exe ]] && continue  # run below, beside clamscan and md5sum
  echo "== $(basename "$b")"
  xvfb-run -a -s "-screen 0 1280x1024x24" wine "$b"
done
echo "== file_sweep_bench.exe"
xvfb-run -a -s "-screen 0 1280x1024x24" "$ROOT/bench/file_sweep_compare.sh" "$WINDOWS_BUILD"
