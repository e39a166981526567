#!/usr/bin/env bash
# Scan 1 as a user runs it, beside clamscan: a prefix of its own whose Windows
# folder holds the 2,000 generated files of the file sweep benchmark, 50 of
# them on a 65,535-line list; kestrine.exe is timed from OK to the
# notification (the 50 files removed and backed up), clamscan -d with the same
# signatures on the same folder, with --remove=yes on a copy of it, and over
# the candidate files only with its other scanners off. Runs inside the
# display that scripts/bench.sh sets up.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
build="$(cd "${1:-$WINDOWS_BUILD}" && pwd)"
# The display is the environment's: the prefix's desktop and the program's windows share it.
[[ -n ${DISPLAY:-} ]] || { echo "whole scan: no DISPLAY; run it through scripts/bench.sh or inside a display"; exit 1; }
sweep_data="$build/bench-data"
data="$build/whole-scan-data"
out="$build/bench"
prefix="$build/wholescanprefix"
mkdir -p "$sweep_data" "$data" "$out"
winpath() { local p; p="$(cd "$1" && pwd)"; echo "Z:${p//\//\\}"; }

stop_prefix_on_exit "$prefix"
fresh_prefix "$prefix"
unmanaged_windows
windows="$prefix/drive_c/windows"
program="$prefix/drive_c/kestrine"
# The program keeps its backups in the machine's ProgramData.
backups_folder="$prefix/drive_c/ProgramData/Kestrine/Backups"
mkdir -p "$program"
cp "$build/kestrine.exe" "$program/"

# The 2,000 files, made once by the file sweep benchmark and kept for the next run.
if [[ ! -d "$sweep_data/sweep" ]]; then
  wine "$out/file_sweep_bench.exe" "$(winpath "$sweep_data")" prepare >"$out/whole_scan_generate.txt" 2>&1 </dev/null
fi
cp "$sweep_data"/sweep/* "$windows/"
wine "$out/whole_scan_bench.exe" prepare 'C:\windows' 'C:\kestrine' "$(winpath "$data")" \
  >"$out/whole_scan_prepare.txt" 2>&1 </dev/null
tr -d '\r' <"$out/whole_scan_prepare.txt"
cat "$windows"/* >/dev/null 2>&1 || true  # warm, as clamscan finds them
# Wine's system32\explorer.exe is what the pass takes for a fake shell and
# removes; the prefix's desktop starts from it, so it goes back before each scan.
cp "$windows/system32/explorer.exe" "$data/system32-explorer.exe"

# Best of three scans of a list, each on the folder as planted.
best_scan() {
  local best="" run ms removed backups
  cp "$1" "$program/reflist.dll"
  for run in 1 2 3; do
    wine "$out/whole_scan_bench.exe" restore 'C:\windows' "$(winpath "$data")" >/dev/null 2>&1 </dev/null
    cp "$data/system32-explorer.exe" "$windows/system32/explorer.exe"
    rm -rf "$backups_folder"
    wine "$out/whole_scan_bench.exe" run 'C:\kestrine' >"$out/whole_scan_run.txt" 2>&1 </dev/null || true
    tr -d '\r' <"$out/whole_scan_run.txt" >"$out/whole_scan_run.values"
    ms=$(grep '^scan1_ms=' "$out/whole_scan_run.values" | cut -d= -f2 || true)
    removed=$(grep '^removed=' "$out/whole_scan_run.values" | cut -d= -f2 || true)
    backups=$(find "$backups_folder" -type f 2>/dev/null | wc -l)
    echo "  $(basename "$1") run $run: scan1_ms=${ms:-none} removed=${removed:-0} backup_files=$backups" >&2
    if [[ -n $ms && ( -z $best || $ms -lt $best ) ]]; then best=$ms; fi
  done
  echo "$best"
}
cp "$program/reflist.dll" "$data/reflist-full.dll"
best=$(best_scan "$data/reflist-full.dll")
hash_only=$(best_scan "$data/reflist-hash-only.dll")
no_match=$(best_scan "$data/reflist-no-match.dll")
cp "$data/reflist-full.dll" "$program/reflist.dll"
wine "$out/whole_scan_bench.exe" restore 'C:\windows' "$(winpath "$data")" >/dev/null 2>&1 </dev/null
[[ -n $best && -n $hash_only && -n $no_match ]] || { echo "whole scan: a scan was not timed"; exit 1; }
echo "scan1_ms=$best"
echo "scan1_hash_only_ms=$hash_only"
echo "scan1_no_match_ms=$no_match"

if ! command -v clamscan >/dev/null; then
  echo "whole scan: no clamscan here, no comparison"
  exit 0
fi
best_ms() {
  local best="" start end ms
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}
hdb="$data/signatures.hdb"
clam=$(best_ms clamscan --no-summary -d "$hdb" "$windows")
echo "clamscan_ms=$clam"
clamscan --no-summary -d "$hdb" "$windows" >"$out/whole_scan_clamscan.txt" 2>&1 || true
echo "clamscan_found=$(grep -c ' FOUND$' "$out/whole_scan_clamscan.txt" || true)"

# --remove=yes on a fresh copy each time; the copying is not timed.
copy="$build/whole-scan-copy"
remove_best=""
for _ in 1 2 3; do
  rm -rf "$copy"
  mkdir -p "$copy"
  find "$windows" -maxdepth 1 -type f -exec cp -t "$copy" {} +
  start=$(date +%s%N)
  clamscan --no-summary -d "$hdb" --remove=yes "$copy" >/dev/null 2>&1 || true
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [[ -z $remove_best || $ms -lt $remove_best ]]; then remove_best=$ms; fi
done
rm -rf "$copy"
echo "clamscan_remove_ms=$remove_best"

list="$data/candidates-linux.lst"
tr -d '\r' <"$data/candidates.lst" | sed "s|^|$windows/|" >"$list"
fair=$(best_ms clamscan --no-summary -d "$hdb" --file-list="$list" --scan-archive=no --scan-pe=no --scan-ole2=no \
  --scan-pdf=no --scan-html=no --scan-mail=no --heuristic-alerts=no)
echo "clamscan_candidates_only_ms=$fair"

python3 - "$best" "$clam" "$remove_best" "$fair" "$hash_only" "$no_match" <<'PY'
import sys
scan, clam, remove, fair, hash_only, no_match = (float(v) for v in sys.argv[1:])
print(f"scan 1: {no_match:.0f} ms without a match (listing, drawing, events, the pass's other steps), "
      f"{hash_only - no_match:.0f} ms hashing the 50, {scan - hash_only:.0f} ms their backups and removals")
print(f"scan 1 vs clamscan -d: {clam / scan:.1f} times faster (goal 40)")
print(f"scan 1 vs clamscan -d --remove=yes: {remove / scan:.1f} times faster")
print(f"scan 1 vs clamscan -d over the candidates, other scanners off: {fair / scan:.1f} times faster")
PY
stop_prefix "$prefix"
rm -rf "$prefix"
