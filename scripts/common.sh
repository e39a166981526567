# Shared by the project's scripts: build folders and the Wine prefix.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"
NATIVE_BUILD="$ROOT/build/native"
WINDOWS_BUILD="$ROOT/build/windows"

export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree=;mshtml="
export WINEARCH=win64

build_native() {
  cmake -S "$ROOT" -B "$NATIVE_BUILD" -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$NATIVE_BUILD" -j "$JOBS"
}

# The stream record fuzz target: libFuzzer under clang, a mutation loop otherwise.
FUZZ_BUILD="$ROOT/build/fuzz"
build_fuzz() {
  local compiler=()
  command -v clang++ >/dev/null && compiler=(-DCMAKE_CXX_COMPILER=clang++)
  cmake -S "$ROOT/tests/fuzz" -B "$FUZZ_BUILD" "${compiler[@]}" >/dev/null
  cmake --build "$FUZZ_BUILD" -j "$JOBS"
}

build_windows() {
  cmake -S "$ROOT" -B "$WINDOWS_BUILD" --toolchain "$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$WINDOWS_BUILD" -j "$JOBS"
}

# A fresh Wine prefix at $1, booted and with a wineserver that stays up.
fresh_prefix() {
  export WINEPREFIX="$1"
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # The server stays up, and so do the prefix's own services that wineboot
  # starts: started later, they would hold the test runner's output pipes open.
  wineserver -p
  # Not "wineboot -i": on an empty folder that leaves two service managers
  # running, which answer service calls at random.
  wineboot -u </dev/null >/dev/null 2>&1
}

stop_prefix() {
  wineserver -k 2>/dev/null || true
}
