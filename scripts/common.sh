# Shared by the project's scripts: build folders, the Wine prefix and the
# display the Windows programs run in.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"
NATIVE_BUILD="$ROOT/build/native"
WINDOWS_BUILD="$ROOT/build/windows"
XVFB_ARGS=(-a -s "-screen 0 1280x1024x24")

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

# A fresh Wine prefix at $1, booted and with a wineserver that stays up. Call
# it inside the display the prefix's programs will use: the desktop process
# that wineboot starts keeps the display it was started with.
fresh_prefix() {
  stop_prefix "$1"
  export WINEPREFIX="$1"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # The server stays up, and so do the prefix's own services that wineboot
  # starts: started later, they would hold the test runner's output pipes open.
  wineserver -p
  # Not "wineboot -i": on an empty folder that leaves two service managers
  # running, which answer service calls at random.
  wineboot -u </dev/null >/dev/null 2>&1
}

# For a prefix under Xvfb, which has no window manager: Wine waits about 2 s
# after it hides a managed window, so every message box after the first would
# show late. Programs started from here on read the value when they start. A
# real desktop keeps its managed windows.
unmanaged_windows() {
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    </dev/null >"$WINEPREFIX/x11-managed.txt" 2>&1 || true
  wine reg query 'HKCU\Software\Wine\X11 Driver' /v Managed \
    </dev/null >"$WINEPREFIX/x11-managed.txt" 2>&1 || true
  if ! grep -Eq 'Managed[[:space:]]+REG_SZ[[:space:]]+N' "$WINEPREFIX/x11-managed.txt"; then
    echo "unmanaged_windows: could not set X11 Driver Managed=N in $WINEPREFIX:" >&2
    cat "$WINEPREFIX/x11-managed.txt" >&2
    return 1
  fi
}

# TMP and TEMP as a fresh Windows sets them: the account's
# AppData\Local\Temp, the one temporary folder of the user's that the pass
# empties (Wine's own default is the profile's Temp). Programs started from
# here on read them when they start.
windows_temp_folder() {
  local temp
  temp="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Temp"
  mkdir -p "$temp"
  for name in TMP TEMP; do
    wine reg add 'HKCU\Environment' /v "$name" /t REG_EXPAND_SZ /d '%USERPROFILE%\AppData\Local\Temp' /f \
      </dev/null >"$WINEPREFIX/temp-folder.txt" 2>&1
  done
}

# The live Wine processes of the prefix $1, the wineserver included: Wine
# programs whose environment names that prefix. Other prefixes on the machine
# are not listed.
prefix_processes() {
  local p exe
  for p in /proc/[0-9]*; do
    exe="$(readlink "$p/exe" 2>/dev/null)" || continue
    [[ "$exe" == */wine* ]] || continue
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$1" && echo "${p#/proc/}"
  done
  return 0
}

# Ends every process of the prefix $1 (default: $WINEPREFIX) and waits until
# they are gone. Only that prefix's: other Wine prefixes are left alone.
stop_prefix() {
  local prefix="${1:-${WINEPREFIX:-}}" left
  [[ -n "$prefix" ]] || return 0
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  WINEPREFIX="$prefix" timeout 60 wineserver -w 2>/dev/null || true
  # A program that has lost its server, or a server that did not answer.
  left="$(prefix_processes "$prefix")"
  if [[ -n "$left" ]]; then
    # shellcheck disable=SC2086
    kill -KILL $left 2>/dev/null || true
    sleep 1
    left="$(prefix_processes "$prefix")"
    [[ -z "$left" ]] || echo "stop_prefix: still running in $prefix: $left" >&2
  fi
}

# Stops the prefix $1 when the script ends, whether it succeeds, fails or is
# interrupted (INT and TERM end the script, which runs the EXIT trap).
stop_prefix_on_exit() {
  STOP_PREFIX="$1"
  trap 'stop_prefix "$STOP_PREFIX"' EXIT
  trap 'end_job TERM; exit 130' INT
  trap 'end_job TERM; exit 143' TERM
}

# Runs a command as a job in a process group of its own and waits for it;
# returns its status. A trapped INT or TERM would otherwise wait until the
# command ends: through end_job the script passes it on to the whole job.
run_job() {
  local status=0
  set -m
  "$@" </dev/null &
  RUNNING_JOB=$!
  set +m
  wait "$RUNNING_JOB" || status=$?
  RUNNING_JOB=
  return $status
}

end_job() {
  [[ -n "${RUNNING_JOB:-}" ]] || return 0
  local job="$RUNNING_JOB" i
  RUNNING_JOB=
  kill -s "$1" -- "-$job" 2>/dev/null || true
  wait "$job" 2>/dev/null || true
  # The rest of the group may still be cleaning up (its own EXIT traps).
  for ((i = 0; i < 150; i++)); do
    kill -0 -- "-$job" 2>/dev/null || return 0
    sleep 0.2
  done
  kill -KILL -- "-$job" 2>/dev/null || true
}

# Runs a command under Xvfb as a job (see run_job).
in_display() {
  run_job xvfb-run "${XVFB_ARGS[@]}" "$@"
}
