#!/usr/bin/env bash
# Two builds of the same source in different folders must give the same
# kestrine.exe, byte for byte, and a release zip must hold what its sums say.
set -euo pipefail
source "$(dirname "$0")/common.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
version="3.0.99"

zip="$("$ROOT/scripts/release.sh" "$version" "$work/release")"
(cd "$work" && unzip -q "$zip" && cd "kestrine-$version-x64" && sha256sum --quiet -c SHA256SUMS)
strings -el "$work/kestrine-$version-x64/kestrine.exe" | grep -qx "$version" \
  || { echo "check_release: the version resource does not carry $version"; exit 1; }

# The same source from another folder, built into another folder.
mkdir -p "$work/copy"
tar -C "$ROOT" --exclude=./build --exclude=./demo/run --exclude=./.git -cf - . | tar -C "$work/copy" -xf -
cmake -S "$work/copy" -B "$work/second" --toolchain "$work/copy/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKESTRINE_VERSION="$version" > /dev/null
cmake --build "$work/second" --target kestrine -j "$JOBS" > /dev/null
if ! cmp -s "$work/release/build-$version/kestrine.exe" "$work/second/kestrine.exe"; then
  echo "check_release: two builds of one source differ:"
  cmp -l "$work/release/build-$version/kestrine.exe" "$work/second/kestrine.exe" | head -5
  exit 1
fi
echo "check_release: two builds are identical; the zip's sums check out"
