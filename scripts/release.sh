#!/usr/bin/env bash
# Builds the Release kestrine.exe with VERSION in its version resource and
# packs kestrine-VERSION-x64.zip: the program, the README, the policy
# templates and SHA256SUMS over them. Usage: scripts/release.sh VERSION [FOLDER]
# (FOLDER: where the zip goes, build/release by default).
set -euo pipefail
source "$(dirname "$0")/common.sh"
version="${1:?usage: scripts/release.sh VERSION [FOLDER]}"
out="$(mkdir -p "${2:-$ROOT/build/release}" && cd "${2:-$ROOT/build/release}" && pwd)"
build="$out/build-$version"

"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$build" --toolchain "$ROOT/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DKESTRINE_VERSION="$version" > /dev/null
cmake --build "$build" --target kestrine -j "$JOBS" > /dev/null

name="kestrine-$version-x64"
stage="$out/$name"
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
cp "$build/kestrine.exe" "$ROOT/README.md" "$stage/"
if [[ -d "$ROOT/policy" ]]; then cp -r "$ROOT/policy" "$stage/"; fi
(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum > SHA256SUMS)
(cd "$out" && zip -qrX "$name.zip" "$name")
echo "$out/$name.zip"
