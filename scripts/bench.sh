#!/usr/bin/env bash
# Builds the benchmarks and runs each under Wine and Xvfb, in a fresh prefix
# booted inside the display (as the tests' prefix is). Ends with status 1 when
# a benchmark could not measure what it measures.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/setup.sh"
build_native
build_windows -DKESTRINE_NATIVE_REFLIST="$NATIVE_BUILD/reflist"
stop_prefix_on_exit "$WINDOWS_BUILD/benchprefix"
in_display bash -c '
  set -euo pipefail
  source "$1/scripts/common.sh"
  stop_prefix_on_exit "$2"
  fresh_prefix "$2"
  unmanaged_windows
  status=0
  for b in "$3"/bench/*_bench.exe; do
    # Run below, beside clamscan (and md5sum).
    [[ $(basename "$b") == file_sweep_bench.exe || $(basename "$b") == whole_scan_bench.exe ]] && continue
    echo "== $(basename "$b")"
    wine "$b" || { echo "$(basename "$b") failed"; status=1; }
  done
  echo "== file_sweep_bench.exe"
  "$1/bench/file_sweep_compare.sh" "$3" || { echo "file_sweep_bench.exe failed"; status=1; }
  echo "== whole_scan_bench.exe"
  "$1/bench/whole_scan_compare.sh" "$3" || { echo "whole_scan_bench.exe failed"; status=1; }
  echo "== real_pc_compare.sh"
  "$1/bench/real_pc_compare.sh" "$3" || { echo "real_pc_compare.sh failed"; status=1; }
  exit $status' _ "$ROOT" "$WINDOWS_BUILD/benchprefix" "$WINDOWS_BUILD"
