#!/usr/bin/env bash
# Whole-process extraction of a large stored installer (vok-sfx /s) side by side with
# copying the same bytes with cp, in one run. Usage: bench/extract-vs-cp.sh [SIZE_MB] [RUNS]
# Needs the linux preset built (build/linux/bin/vok-sfx and vokpack).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/linux/bin
size_mb=${1:-1024}
runs=${2:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/vok-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/src" "$work/out"
head -c "$((size_mb * 1024 * 1024))" /dev/urandom > "$work/src/payload.bin"
"$bin/vokpack" sfx -q --sfx "$bin/vok-sfx" -o "$work/setup.run" "$work/src/."
sync

# Both sides run on the same processor (BENCH_CPU, default 0): on virtual machines the
# processors can differ in speed by a third, and the scheduler may move a run between them.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "${BENCH_CPU:-0}"); fi
seconds() { local t0 t1; t0=$(date +%s.%N); "${pin[@]}" "$@"; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }

best_cp=999999; best_sfx=999999
for i in $(seq "$runs"); do
  rm -f "$work/out/payload.bin"; sync
  t=$(seconds cp "$work/src/payload.bin" "$work/out/payload.bin")
  best_cp=$(echo "if ($t < $best_cp) $t else $best_cp" | bc)
  rm -f "$work/out/payload.bin"; sync
  t=$(cd "$work/out" && seconds "$work/setup.run" /s)
  best_sfx=$(echo "if ($t < $best_sfx) $t else $best_sfx" | bc)
done
cmp "$work/src/payload.bin" "$work/out/payload.bin"
ratio=$(echo "scale=2; $best_sfx / $best_cp" | bc)
printf 'payload %d MB, best of %d runs\n' "$size_mb" "$runs"
printf '  cp            %6.2f s  %7.1f MB/s\n' "$best_cp" "$(echo "$size_mb / $best_cp" | bc -l)"
printf '  vok-sfx /s    %6.2f s  %7.1f MB/s\n' "$best_sfx" "$(echo "$size_mb / $best_sfx" | bc -l)"
printf '  ratio vok-sfx / cp: %s (target <= 1.2)\n' "$ratio"
