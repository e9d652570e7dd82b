#!/usr/bin/env bash
# The one test script: developers and CI call it. Modes:
#   all (default)  linux, linux-asan, win32 and win64, one after the other
#   linux | linux-asan | win32 | win64   one preset: configure, build, test
# Installs what it needs first (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
run_preset() {
  local preset=$1
  echo "==== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # Make the Wine prefix once, before tests that use it start side by side.
  if [ "$preset" = win64 ]; then scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 || true; fi
  echo "==== $preset: test"
  ctest --preset "$preset" -j "$jobs"
}

mode=${1:-all}
case "$mode" in
  all) for p in linux linux-asan win32 win64; do run_preset "$p"; done ;;
  linux|linux-asan|win32|win64) run_preset "$mode" ;;
  *) echo "usage: $0 [all|linux|linux-asan|win32|win64]" >&2; exit 2 ;;
esac
