#!/usr/bin/env bash
# The one test script: developers and CI call it. Modes:
#   all (default)  linux, linux-asan, win32 and win64, one after the other
#   linux | linux-asan | win32 | win64   one preset: configure, build, test
#   fuzz [SECONDS]  each fuzz target for SECONDS (default 60) under ASan and UBSan with
#                   libFuzzer (clang), one after the other; CI replays the seeds instead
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

# Fuzzing works on a copy of the seeds in build/fuzz/work, so the kept corpus only grows
# by hand; crash inputs land in build/fuzz/artifacts/<target>/ (keep one in
# fuzz/crashes/<target>/ once fixed: the replay tests then run it for good).
run_fuzz() {
  local seconds=${1:-60} dir=build/fuzz
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVOK_FUZZ=ON -DVOK_SANITIZE=ON -DVOK_TESTS=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
  for t in archive headers lz ppm filters script; do
    mkdir -p "$dir/work/$t" "$dir/artifacts/$t"
    echo "==== fuzz $t for ${seconds}s"
    "$dir/bin/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t/" "$dir/work/$t" "fuzz/corpus/$t"
  done
}

mode=${1:-all}
case "$mode" in
  all) for p in linux linux-asan win32 win64; do run_preset "$p"; done ;;
  linux|linux-asan|win32|win64) run_preset "$mode" ;;
  fuzz) run_fuzz "${2:-60}" ;;
  *) echo "usage: $0 [all|linux|linux-asan|win32|win64|fuzz [SECONDS]]" >&2; exit 2 ;;
esac
