#!/usr/bin/env bash
# Decoding speed side by side with peer tools, in one run, on the corpus of
# bench/make-corpus.sh (built when missing). Whole processes: an installer run with /s
# into an empty folder against the peer writing the same bytes to a file; each pair of
# timings is taken alternately on one pinned processor, and the median of RUNS pairs is
# compared. Prints one table of ratios (our time / the peer's time, lower is better):
#
#   LZ -m 5 (no PPM) against libdeflate-gunzip (gzip -9 file) and zstd -d (zstd -19 file)
#     on the source tar, the ELF binaries and the text;
#   PPM (-m 5 --ppm=always) on the text against xz -d (xz -6 file), and its MB/s;
#   AES-128-CBC decryption in process (crypt_bench) against `openssl speed` with AES-NI;
#   an encrypted LZ installer against the same installer unencrypted (source tar).
#
# When bench/peers-pack.sh exists, its packing comparison runs afterwards, and then
# bench/windows-modules.sh: the shipped i686 module against the x86_64 Windows build.
#
#   bench/compare-peers.sh [CORPUS_DIR] [BUILD_DIR]
#   RUNS (default 5) pairs per figure; BENCH_CPU (default 0) the processor to pin to.
# On a loaded machine repeat a run whose figures look uneven: only ratios from one run
# count, never figures from different runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-/tmp/vok-corpus}
build=${2:-$root/build/linux}
bin=$build/bin
runs=${RUNS:-5}

# --- Tools -------------------------------------------------------------------------------
need=()
command -v libdeflate-gunzip >/dev/null || need+=(libdeflate-tools)
command -v zstd >/dev/null || need+=(zstd)
command -v xz >/dev/null || need+=(xz-utils)
command -v openssl >/dev/null || need+=(openssl)
command -v taskset >/dev/null || need+=(util-linux)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing the peers: ${need[*]}" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
if [ ! -x "$bin/vokpack" ] || [ ! -x "$bin/vok-sfx" ] || [ ! -x "$bin/crypt_bench" ]; then
  echo "building vokpack, vok-sfx and crypt_bench (linux preset)" >&2
  (cd "$root" && cmake --preset linux >/dev/null && cmake --build --preset linux -j2 --target vokpack vok-sfx crypt_bench >/dev/null)
fi
for f in source.tar binaries.tar text.txt; do
  [ -s "$corpus/$f" ] || { bash "$root/bench/make-corpus.sh" "$corpus" >/dev/null; break; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vok-peers.XXXXXX")
trap 'rm -rf "$work"' EXIT
pin=(taskset -c "${BENCH_CPU:-0}")

# --- Timing ------------------------------------------------------------------------------
# Microseconds of one command (a shell snippet), run pinned.
micros() {
  local t0 t1
  t0=$(date +%s%N)
  "${pin[@]}" bash -c "$1" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# pair PREPARE OURS PEER: RUNS alternating timings, PREPARE before each; prints the two
# medians in microseconds.
pair() {
  local prepare=$1 ours=$2 peer=$3 a=() b=() i
  for ((i = 0; i < runs; i++)); do
    bash -c "$prepare"
    a+=("$(micros "$ours")")
    bash -c "$prepare"
    b+=("$(micros "$peer")")
  done
  echo "$(printf '%s\n' "${a[@]}" | median) $(printf '%s\n' "${b[@]}" | median)"
}

rows=()
row() {  # row LABEL OURS_US PEER_US TARGET
  rows+=("$(awk -v l="$1" -v a="$2" -v b="$3" -v t="$4" 'BEGIN {
    r = a / b; verdict = t == "" ? "" : (r <= t ? "met" : "MISSED")
    printf "%-44s %9.3f s %9.3f s %7.2fx  %-8s %s", l, a / 1e6, b / 1e6, r, (t == "" ? "" : "<= " t "x"), verdict }')")
}

# --- Decoding ----------------------------------------------------------------------------
decode_part() {
  local sfx=$work/vok-sfx name path out=$work/out
  cp "$bin/vok-sfx" "$sfx"
  for name in source.tar binaries.tar text.txt; do
    path=$corpus/$name
    rm -rf "$work/src" && mkdir -p "$work/src" && cp "$path" "$work/src/$name"
    "$bin/vokpack" sfx -q -m 5 --ppm=never --sfx "$sfx" -o "$work/lz.run" "$work/src/."
    gzip -9 -c "$path" >"$work/$name.gz"
    zstd -19 -q -f -o "$work/$name.zst" "$path"
    local prep="rm -rf '$out' && mkdir -p '$out'"
    local ours="cd '$out' && '$work/lz.run' /s"
    read -r o p < <(pair "$prep" "$ours" "libdeflate-gunzip -c '$work/$name.gz' > '$out/$name'")
    cmp -s "$path" "$out/$name" || { echo "libdeflate-gunzip output differs for $name" >&2; exit 1; }
    local target=0.85
    [ "$name" = binaries.tar ] && target=1.0
    row "LZ $name vs libdeflate-gunzip" "$o" "$p" "$target"
    read -r o p < <(pair "$prep" "$ours" "zstd -d -q -c '$work/$name.zst' > '$out/$name'")
    row "LZ $name vs zstd -d (-19)" "$o" "$p" ""
    bash -c "$prep" && (cd "$out" && "$work/lz.run" /s >/dev/null)
    cmp -s "$path" "$out/$name" || { echo "the LZ installer's output differs for $name" >&2; exit 1; }

    if [ "$name" = text.txt ]; then
      "$bin/vokpack" sfx -q -m 5 --ppm=always --sfx "$sfx" -o "$work/ppm.run" "$work/src/."
      xz -6 -c "$path" >"$work/$name.xz"
      read -r o p < <(pair "$prep" "cd '$out' && '$work/ppm.run' /s" "xz -d -c '$work/$name.xz' > '$out/$name'")
      row "PPM $name vs xz -d (-6)" "$o" "$p" ""
      ppm_rate=$(awk -v s="$(stat -c %s "$path")" -v t="$o" 'BEGIN { printf "%.1f", s / t }')
      bash -c "$prep" && (cd "$out" && "$work/ppm.run" /s >/dev/null)
      cmp -s "$path" "$out/$name" || { echo "the PPM installer's output differs" >&2; exit 1; }
    fi

    if [ "$name" = source.tar ]; then
      VOK_PEERS_PW=peer-bench "$bin/vokpack" sfx -q -m 5 --ppm=never --password-env VOK_PEERS_PW \
        --sfx "$sfx" -o "$work/aes.run" "$work/src/."
      # The console front end reads the password from standard input, also with /s.
      read -r o p < <(pair "$prep" "cd '$out' && echo peer-bench | '$work/aes.run' /s" "$ours")
      row "LZ $name encrypted vs unencrypted" "$o" "$p" 1.2
      bash -c "$prep" && (cd "$out" && echo peer-bench | "$work/aes.run" /s >/dev/null 2>&1)
      cmp -s "$path" "$out/$name" || { echo "the encrypted installer's output differs" >&2; exit 1; }
    fi
    rm -f "$work/$name".* "$work"/*.run
  done
}

# AES in process: our CBC decryption over 16 KiB buffers with the AES instructions
# against the peer's speed test at the same buffer size (bytes per second of CPU time).
aes_part() {
  local json=$work/crypt.json ours peer
  "${pin[@]}" "$bin/crypt_bench" --benchmark_filter='BM_AesCbcDecrypt/1$' --benchmark_min_time=2s \
    --benchmark_format=json >"$json" 2>/dev/null ||
    "${pin[@]}" "$bin/crypt_bench" --benchmark_filter='BM_AesCbcDecrypt/1$' --benchmark_min_time=2 \
      --benchmark_format=json >"$json"
  ours=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["benchmarks"][0]["bytes_per_second"])' "$json")
  peer=$("${pin[@]}" openssl speed -seconds 2 -evp aes-128-cbc -decrypt 2>/dev/null | tail -1 |
    awk '{ v = $NF; sub(/k$/, "", v); printf "%.0f\n", v * 1000 }')
  aes_row=$(awk -v a="$ours" -v b="$peer" 'BEGIN {
    r = a / b; printf "%-44s %8.0f MB/s %7.0f MB/s %6.2fx  >= 0.5x   %s", "AES-128-CBC decrypt vs openssl (AES-NI)",
      a / 1e6, b / 1e6, r, (r >= 0.5 ? "met" : "MISSED") }')
}

echo "corpus $corpus, medians of $runs alternating pairs, pinned to processor ${BENCH_CPU:-0}"
decode_part
aes_part
printf '\n%-44s %11s %11s %8s  %s\n' "whole-process decoding" ours peer ratio target
printf '%s\n' "${rows[@]}"
echo "PPM decoding of text.txt: $ppm_rate MB/s (whole process)"
printf '\n%-44s %13s %12s %7s\n' "in process" ours peer ratio
echo "$aes_row"

if [ -f "$root/bench/peers-pack.sh" ]; then
  echo
  bash "$root/bench/peers-pack.sh" "$corpus" "$build"
fi
if [ -f "$root/bench/windows-modules.sh" ]; then
  echo
  bash "$root/bench/windows-modules.sh" "$corpus"
fi
