#!/usr/bin/env bash
# The file sweep beside clamscan (the same signatures as an .hdb) and md5sum
# on one generated folder of 2,000 files; then the memory of hashing a 1 GiB
# file. Runs under the Wine prefix and display that scripts/bench.sh sets up.
# The generated data (about 1.4 GB) stays in <build>/bench-data for the next run.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
build="${1:-$WINDOWS_BUILD}"
data="$build/bench-data"
out="$build/bench"
mkdir -p "$data"
winpath="Z:${data//\//\\}"

if ! command -v clamscan >/dev/null; then
  echo "file sweep: installing ClamAV for the clamscan comparison"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  { "${sudo_cmd[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq clamav; } \
    || echo "file sweep: ClamAV cannot be installed; no clamscan figures"
fi

# Wine's output goes through a file, never a pipe (its services would hold a pipe open).
bench() {
  wine "$out/file_sweep_bench.exe" "$winpath" "$1" >"$out/file_sweep_$1.txt" 2>"$out/file_sweep_$1.err" </dev/null
  tr -d '\r' <"$out/file_sweep_$1.txt" >"$out/file_sweep_$1.values"
}
value() { grep "^$2=" "$out/file_sweep_$1.values" | cut -d= -f2; }
# Best wall time of three runs of a command, in milliseconds.
best_ms() {
  local best=""
  for _ in 1 2 3; do
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}

bench prepare
cat "$out/file_sweep_prepare.values"

md5_all=$(best_ms bash -c "cd '$data/sweep' && md5sum -- *")
md5_candidates=$(best_ms bash -c "cd '$data/sweep' && xargs -d '\n' -a '$data/candidates.lst' md5sum --")
echo "md5sum_all_files_ms=$md5_all"
echo "md5sum_candidates_ms=$md5_candidates"
clam=""
if command -v clamscan >/dev/null; then
  clamscan --no-summary -d "$data/signatures.hdb" "$data/sweep" >"$out/clamscan.txt" 2>&1 || true
  echo "clamscan_found=$(grep -c ' FOUND$' "$out/clamscan.txt" || true)"
  clam=$(best_ms clamscan --no-summary -d "$data/signatures.hdb" "$data/sweep")
  echo "clamscan_ms=$clam"
fi

bench sweep
cat "$out/file_sweep_sweep.values"
bench memory
cat "$out/file_sweep_memory.values"

python3 - "$clam" "$md5_candidates" \
  "$(value sweep sweep_ms)" "$(value sweep hash_all_candidates_ms)" "$(value prepare candidate_bytes)" \
  "$(value sweep no_match_maximal_ms)" "$(value sweep no_match_two_entries_ms)" "$(value memory peak_working_set_mb)" <<'PY'
import sys
clam, md5c, sweep, hashall, cbytes, nomax, notwo, peak = sys.argv[1:]
mib = float(cbytes) / 1048576
if clam:
    print(f"sweep vs clamscan: {float(clam) / float(sweep):.1f} times faster (goal 15)")
print(f"hashing: {mib / (float(hashall) / 1000):.0f} MiB/s, md5sum {mib / (float(md5c) / 1000):.0f} MiB/s: "
      f"{100 * float(md5c) / float(hashall):.0f} % of md5sum (goal 90)")
print(f"peak working set hashing 1 GiB: {float(peak):.1f} MB (goal under 32)")
print(f"maximal list against 2 entries, no extra length matching: {float(nomax) / float(notwo):.2f} times (goal 1.2)")
PY
