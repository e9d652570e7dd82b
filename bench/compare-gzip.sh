#!/usr/bin/env bash
# Side by side on the corpus of bench/make-corpus.sh: compressed size of vokpack's best
# level against gzip -9, and whole-process extraction of a compressed installer
# (vok-sfx /s) against gzip -dc > file of the same data. Best of RUNS timings.
# VOKPACK_FLAGS (default "-m 5 --ppm=never": LZ blocks only) chooses how vokpack packs.
# Usage: bench/compare-gzip.sh [CORPUS_DIR] [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-/tmp/vok-corpus}
bin=${2:-$root/build/linux}/bin
runs=${3:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/vok-gzip.XXXXXX")
trap 'rm -rf "$work"' EXIT
strip -o "$work/vok-sfx" "$bin/vok-sfx"

# Both sides run on the same processor (BENCH_CPU, default 0): on virtual machines the
# processors can differ in speed by a third, and the scheduler may move a run between them.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "${BENCH_CPU:-0}"); fi
seconds() { local t0 t1; t0=$(date +%s.%N); "${pin[@]}" "$@"; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }
min() { echo "if ($1 < $2) $1 else $2" | bc; }

printf '%-14s %12s %12s %12s %8s %10s %10s\n' file bytes gzip-9 vokpack-5 smaller gzip-dc vok-sfx
for path in "$corpus"/source.tar "$corpus"/binaries.tar "$corpus"/text.txt; do
  name=$(basename "$path")
  mkdir -p "$work/src" "$work/out"
  cp "$path" "$work/src/$name"
  gzip -9 -c "$path" > "$work/$name.gz"
  "$bin/vokpack" sfx -q ${VOKPACK_FLAGS:--m 5 --ppm=never} --sfx "$work/vok-sfx" -o "$work/setup" "$work/src/."
  gz=$(stat -c %s "$work/$name.gz")
  vok=$(( $(stat -c %s "$work/setup") - $(stat -c %s "$work/vok-sfx") ))
  best_gz=999999; best_vok=999999
  for i in $(seq "$runs"); do
    rm -f "$work/out/$name"; sync
    best_gz=$(min "$(seconds sh -c "gzip -dc '$work/$name.gz' > '$work/out/$name'")" "$best_gz")
    rm -f "$work/out/$name"; sync
    best_vok=$(min "$(cd "$work/out" && seconds "$work/setup" /s)" "$best_vok")
  done
  cmp "$path" "$work/out/$name"
  printf '%-14s %12d %12d %12d %7.1f%% %9.3fs %9.3fs\n' "$name" "$(stat -c %s "$path")" "$gz" "$vok" \
    "$(echo "scale=4; 100 * (1 - $vok / $gz)" | bc)" "$best_gz" "$best_vok"
  rm -rf "$work/src" "$work/out" "$work/setup" "$work/$name.gz"
done
