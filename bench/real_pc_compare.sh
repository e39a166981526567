#!/usr/bin/env bash
# Scan 1 at the size of a real PC: a prefix of its own whose Windows folder is
# shaped like a 64-bit Windows 10/11 one (bench/real_pc_folder.py: 4,500 files
# in system32, 2,500 in syswow64, 120 in the Windows folder, fixed seed), and
# three lists that each remove and back up the same 50 files: (a) just those,
# (b) 32,767 lengths of the same distribution, (c) every candidate's length.
# kestrine.exe is timed from OK to the notification, three times per list;
# in the same run cat and md5sum over the files each list makes the program
# hash, and clamscan with the same signatures (default, on the three folders;
# and over the hashed files only, its other scanners off). Prints one table.
# Runs inside the display of the environment (scripts/bench.sh sets one up).
#   real_pc_compare.sh [BUILD]      CLAM_RUNS=3 for three clamscan runs (default 1, 0: none);
#                                   BEFORE=path/to/kestrine.exe times that build too, in turns with this one;
#                                   LISTS="c" times only those lists (default "a b c")
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
build="$(cd "${1:-$WINDOWS_BUILD}" && pwd)"
[[ -n ${DISPLAY:-} ]] || { echo "real PC: no DISPLAY; run it through scripts/bench.sh or inside a display"; exit 1; }
reflist_tool="${KESTRINE_REFLIST_TOOL:-$NATIVE_BUILD/reflist}"
[[ -x $reflist_tool ]] || { echo "real PC: no native reflist tool at $reflist_tool"; exit 1; }
command -v clamscan >/dev/null || { echo "real PC: no clamscan here (apt-get install clamav)"; exit 1; }
clam_runs="${CLAM_RUNS:-1}"
out="$build/bench"
data="$build/real-pc-data"
prefix="$build/realpcprefix"
mkdir -p "$out"
rm -rf "$data"
mkdir -p "$data"

stop_prefix_on_exit "$prefix"
fresh_prefix "$prefix"
unmanaged_windows
windows="$prefix/drive_c/windows"
program="$prefix/drive_c/kestrine"
backups_folder="$prefix/drive_c/ProgramData/Kestrine/Backups"
mkdir -p "$program"
cp "$build/kestrine.exe" "$program/"
before="${BEFORE:-}"
if [[ -n $before ]]; then mkdir -p "$program-before" && cp "$before" "$program-before/kestrine.exe"; fi
python3 "$(dirname "$0")/real_pc_folder.py" "$windows" "$data" "$reflist_tool"

# Wine's system32\explorer.exe is what the pass takes for a fake shell and
# removes; the prefix's desktop starts from it, so it goes back too.
mkdir -p "$data/listed/system32"
cp "$windows/system32/explorer.exe" "$data/listed/system32/"
restore() {
  local sub
  for sub in windows system32 syswow64; do
    [[ -d $data/listed/$sub ]] || continue
    cp "$data/listed/$sub/"* "$windows/${sub#windows}/"
  done
}
# Wall time of a command in ms; the best and the median of $1 runs, as "best median".
timed() {
  local runs=$1 start all=()
  shift
  for ((k = 0; k < runs; k++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    all+=($(( ($(date +%s%N) - start) / 1000000 )))
  done
  printf '%s\n' "${all[@]}" | sort -n | awk '{v[NR]=$1} END {print v[1], v[int((NR+1)/2)]}'
}
over_list() { local list=$1; shift; tr '\n' '\0' <"$list" | xargs -0 -r "$@"; }

# One scan 1 run of the program in C:\$2 with list $1 (already in place), on
# the folder as planted; prints its ms.
scan_once() {
  local list=$1 dir=$2 run=$3 ms removed
  restore
  rm -rf "$backups_folder"
  # What the restore and the generator wrote reaches the disk now, not in
  # the flushes of the timed backups.
  sync
  wine "$out/whole_scan_bench.exe" run "C:\\$dir" >"$out/real_pc_run.txt" 2>&1 </dev/null || true
  tr -d '\r' <"$out/real_pc_run.txt" >"$out/real_pc_run.values"
  ms=$(grep '^scan1_ms=' "$out/real_pc_run.values" | cut -d= -f2 || true)
  removed=$(grep '^removed=' "$out/real_pc_run.values" | cut -d= -f2 || true)
  echo "  $dir, list $list, run $run: scan1_ms=${ms:-none} removed=${removed:-0}" \
    "backup_files=$(find "$backups_folder" -type f 2>/dev/null | wc -l) load=$(cut -d' ' -f1 /proc/loadavg)" >&2
  [[ -n $ms ]] || { echo "real PC: scan 1 was not timed with list $list" >&2; return 1; }
  echo "$ms"
}
best_and_median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[1], v[2]}'; }

# Three scan 1 runs with list $1 in each of the given program folders, taken
# in turns, so that a busy moment of the machine (a slow disk flush, above
# all) weighs on both builds alike; prints "best median" for each folder, a
# line each.
scan_three() {
  local list=$1 dir run
  shift
  declare -A all
  for dir in "$@"; do cp "$data/$list/reflist.dll" "$prefix/drive_c/$dir/reflist.dll"; all[$dir]=""; done
  for run in 1 2 3; do
    for dir in "$@"; do all[$dir]+=" $(scan_once "$list" "$dir" "$run")"; done
  done
  for dir in "$@"; do best_and_median ${all[$dir]}; done
}

declare -A scan scan_before clam_default clam_hashed cat_ms md5_ms
for list in a b c; do
  scan[$list]="0 0" cat_ms[$list]="0 0" md5_ms[$list]="0 0" clam_default[$list]="0 0" clam_hashed[$list]="0 0"
  scan_before[$list]="0 0"
  [[ " ${LISTS:-a b c} " == *" $list "* ]] || continue
  if [[ -n $before ]]; then
    both=$(scan_three "$list" kestrine kestrine-before)
    scan[$list]=$(sed -n 1p <<<"$both")
    scan_before[$list]=$(sed -n 2p <<<"$both")
  else
    scan[$list]=$(scan_three "$list" kestrine)
  fi
  restore
  over_list "$data/$list/hashed.lst" cat >/dev/null  # warm, as the program found them
  cat_ms[$list]=$(timed 3 over_list "$data/$list/hashed.lst" cat)
  md5_ms[$list]=$(timed 3 over_list "$data/$list/hashed.lst" md5sum)
  ((clam_runs > 0)) || continue
  clam_default[$list]=$(timed "$clam_runs" clamscan --no-summary -d "$data/$list/signatures.hdb" \
    "$windows" "$windows/system32" "$windows/syswow64")
  clam_hashed[$list]=$(timed "$clam_runs" clamscan --no-summary -d "$data/$list/signatures.hdb" \
    --file-list="$data/$list/hashed.lst" --scan-archive=no --scan-pe=no --scan-ole2=no --scan-pdf=no \
    --scan-html=no --scan-mail=no --heuristic-alerts=no)
done
stop_prefix "$prefix"

python3 - "$clam_runs" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" \
  "${scan[a]}" "${scan[b]}" "${scan[c]}" "${cat_ms[a]}" "${cat_ms[b]}" "${cat_ms[c]}" \
  "${md5_ms[a]}" "${md5_ms[b]}" "${md5_ms[c]}" "${clam_default[a]}" "${clam_default[b]}" "${clam_default[c]}" \
  "${clam_hashed[a]}" "${clam_hashed[b]}" "${clam_hashed[c]}" \
  "${scan_before[a]}" "${scan_before[b]}" "${scan_before[c]}" <<'PY'
import sys
clam_runs, cores, load = sys.argv[1:4]
v = [tuple(float(x) for x in s.split()) for s in sys.argv[4:]]
scan, cat, md5, clam, fair, before = v[0:3], v[3:6], v[6:9], v[9:12], v[12:15], v[15:18]
# A figure not measured (a list or clamscan left out) is 0, shown as n/a.
def cell(form):
    return lambda *p: form(*p) if all(x[0] > 0 for x in p) else "n/a"
ms = cell(lambda p: f"{p[0]:,.0f} / {p[1]:,.0f} ms")
sec = cell(lambda p: f"{p[0] / 1000:.2f} s")
one = cell(lambda p: f"{p[0]:,.0f} ms")
ratio = lambda digits: cell(lambda a, b: f"{a[0] / b[0]:.{digits}f} times")
rows = [
    ("scan 1 (min / median of 3)", [ms(p) for p in scan]),
    ("cat of the hashed files (best of 3)", [one(p) for p in cat]),
    ("md5sum over the hashed files (best of 3)", [one(p) for p in md5]),
    (f"clamscan -d, default (best of {clam_runs})", [sec(p) for p in clam]),
    (f"clamscan over the hashed files, other scanners off (best of {clam_runs})", [sec(p) for p in fair]),
    ("scan 1 / cat", [ratio(1)(s, c) for s, c in zip(scan, cat)]),
    ("md5sum / scan 1", [ratio(2)(m, s) for s, m in zip(scan, md5)]),
    ("clamscan default / scan 1", [ratio(0)(c, s) for s, c in zip(scan, clam)]),
]
if any(b[0] > 0 for b in before):
    rows.insert(1, ("scan 1, the build given as BEFORE (min / median of 3)", [ms(p) for p in before]))
    rows.append(("before / now (minimums)", [ratio(2)(b, s) for s, b in zip(scan, before)]))
print(f"cores: {cores}, load average at the end: {load}")
print("| | (a) | (b) | (c) |\n|---|---|---|---|")
for name, cells in rows:
    print(f"| {name} | " + " | ".join(cells) + " |")
PY
rm -rf "$prefix"
