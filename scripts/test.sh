#!/usr/bin/env bash
# The one test script: developers and CI call it. Modes:
#   all (default)  linux, win32 (the shipped i686 module under 32-bit Wine), linux-asan,
#                  clang and win64, one after the other (where the win32 stage ran the
#                  dialog and end-to-end tests on the shipped module, win64 runs without
#                  them and with Wine's 32-bit programs hidden, as on a machine that
#                  cannot run them)
#   linux | linux-asan | clang | win32 | win64   one preset: configure, build, test
#   fuzz [SECONDS]  each fuzz target for SECONDS (default 60) under ASan and UBSan with
#                   libFuzzer (clang), one after the other; CI replays the seeds instead
# Installs what it needs first (scripts/install-deps.sh). The tests run with a home of
# their own inside the build folder; at the end the run fails if anything in the user's
# home (outside this project's build folder) was made or changed. The Windows presets take
# the native tools (vokpack, vok-fixture) from the linux preset's build and build them
# first. Where this machine cannot run 32-bit x86 code (or VOK_NO_I686=1), the win32
# preset's Wine tests are skipped and the last line says that the shipped module was not
# executed.
# Checks first that every #include keeps to the layer order (scripts/check-layers.py).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

mkdir -p build
test_home=$root/build/home

# Every entry of the user's home, less this project's build folder and the compiler
# cache (builds may fill it): type, size, time and link target of each file, so that a
# change shows. find does not follow links.
home_listing() {
  local skip=(-samefile "$root/build")
  local cache
  cache=$(ccache -k cache_dir 2>/dev/null || true)
  [ -n "$cache" ] && [ -d "$cache" ] && skip+=(-o -samefile "$cache")
  find -H "$HOME" \( "${skip[@]}" \) -prune -o \
    \( -type d -printf '%y %p\n' \) -o -printf '%y %s %T@ %p -> %l\n' 2>/dev/null |
    LC_ALL=C sort || true
}
watch_home=1
if [ -z "${HOME:-}" ] || [ "$HOME" = / ] || [ ! -d "$HOME" ]; then
  echo "==== home check skipped: HOME is '${HOME:-}'"
  watch_home=0
fi
[ "$watch_home" = 0 ] || home_listing >build/home-before.txt

echo "==== include order"
python3 scripts/check-layers.py

jobs=$(nproc)
ran_win32=0
# A command that the Wine runs of a stage go through (scripts/without-32-bit-wine.sh for the
# win64 stage where 32-bit Wine is installed); empty for the others.
wine_wrap=()
run_preset() {
  local preset=$1 started=$SECONDS
  shift
  echo "==== $preset: configure and build"
  if [ "$preset" = win32 ] || [ "$preset" = win64 ]; then
    cmake --preset linux >/dev/null
    cmake --build --preset linux -j "$jobs" --target vokpack vok-fixture
  fi
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  [ "$preset" = win32 ] && ran_win32=1
  (
    export HOME=$test_home XDG_CONFIG_HOME=$test_home/.config
    export XDG_DATA_HOME=$test_home/.local/share XDG_CACHE_HOME=$test_home/.cache
    export XDG_STATE_HOME=$test_home/.local/state
    mkdir -p "$HOME"
    # Make the Wine prefix once, before tests that use it start side by side.
    if [ "$preset" = win64 ] || { [ "$preset" = win32 ] && bash scripts/i686-gate.sh --reason >/dev/null; }; then
      local arch=win64
      [ "$preset" = win32 ] && arch=win32
      WINEARCH=$arch WINEPREFIX="$PWD/build/$preset/wineprefix" \
        ${wine_wrap[@]+"${wine_wrap[@]}"} scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 || true
    fi
    echo "==== $preset: test"
    ${wine_wrap[@]+"${wine_wrap[@]}"} ctest --preset "$preset" -j "$jobs" "$@"
  )
  echo "==== $preset: passed in $((SECONDS - started)) s"
}

# Fuzzing works on a copy of the seeds in build/fuzz/work, so the kept corpus only grows
# by hand; crash inputs land in build/fuzz/artifacts/<target>/ (keep one in
# fuzz/crashes/<target>/ once fixed: the replay tests then run it for good).
run_fuzz() {
  local seconds=${1:-60} dir=build/fuzz
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVOK_FUZZ=ON -DVOK_SANITIZE=ON -DVOK_TESTS=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
  for t in archive headers lz ppm filters script names texts; do
    mkdir -p "$dir/work/$t" "$dir/artifacts/$t"
    echo "==== fuzz $t for ${seconds}s"
    "$dir/bin/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t/" "$dir/work/$t" "fuzz/corpus/$t"
  done
}

mode=${1:-all}
case "$mode" in
  all)
    for p in linux win32 linux-asan linux-clang; do run_preset "$p"; done
    # Where the shipped i686 module ran the dialog and end-to-end tests, the x86_64 build
    # (never shipped) runs its checks and unit tests only: the installers of the end-to-end
    # suite exercise the same system calls, and 64-bit sizes show in the unit tests.
    # `scripts/test.sh win64` runs them all.
    # Where 32-bit Wine runs, the x86_64 build's tests run with it hidden, as on a machine
    # that cannot run 32-bit code: a 64-bit run that still needs it fails here.
    if bash scripts/i686-gate.sh --reason >/dev/null; then
      echo "==== win64: dialog and end-to-end tests SKIPPED in this run: the win32 stage ran them on the shipped module"
      if why=$(bash scripts/without-32-bit-wine.sh --check); then
        echo "==== win64: Wine's 32-bit loader and server hidden for this stage (scripts/without-32-bit-wine.sh)"
        wine_wrap=(bash scripts/without-32-bit-wine.sh)
      else
        echo "==== win64: the run without 32-bit Wine SKIPPED: $why"
      fi
      run_preset win64 -LE "dialogs|e2e"
      wine_wrap=()
    else
      run_preset win64
    fi ;;
  clang) run_preset linux-clang ;;
  linux|linux-asan|win32|win64) run_preset "$mode" ;;
  fuzz) run_fuzz "${2:-60}" ;;
  *) echo "usage: $0 [all|linux|linux-asan|clang|win32|win64|fuzz [SECONDS]]" >&2; exit 2 ;;
esac

if [ "$watch_home" = 1 ]; then
  home_listing >build/home-after.txt
  if ! diff build/home-before.txt build/home-after.txt >build/home-changes.txt; then
    echo "==== FAIL: the run made or changed these in $HOME (< before, > after):"
    head -n 50 build/home-changes.txt
    exit 1
  fi
  echo "==== $HOME unchanged (outside $root/build)"
fi
if [ "$ran_win32" = 1 ]; then
  if reason=$(bash scripts/i686-gate.sh --reason); then
    echo "The shipped module (build/win32/bin/vok-sfx.exe) was executed: its tests ran under 32-bit Wine."
  else
    echo "The shipped module (build/win32/bin/vok-sfx.exe) was NOT executed on this machine: $reason."
  fi
fi
