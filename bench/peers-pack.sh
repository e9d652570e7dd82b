#!/usr/bin/env bash
# Packing side by side on the corpus of bench/make-corpus.sh: size and time of vokpack -m5
# against gzip -9, xz -6 and zstd -19, all in this one run. Every tool runs RUNS times on
# the same processor (BENCH_CPU, default 0), taking turns with the others, and the median
# time counts; vokpack also runs unpinned with its default jobs (every processor). Each
# archive vokpack writes is tested (decoded and checked).
# The last rows pack the binaries as a folder of files in one solid set (vokpack --solid)
# against the peers on their tar: the case of an installer of many small files.
# Rows: file, tool, packed bytes, size against xz -6, median wall seconds and against xz -6,
# median user CPU seconds and against xz -6.
# VOKPACK_FLAGS (default "-m 5") chooses how vokpack packs.
# Usage: bench/peers-pack.sh [CORPUS_DIR] [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-/tmp/vok-corpus}
bin=${2:-$root/build/linux}/bin
runs=${3:-3}
[ -x "$bin/vokpack" ] || { echo "no vokpack in $bin (build the linux preset first)" >&2; exit 1; }
[ -f "$corpus/text.txt" ] || bash "$root/bench/make-corpus.sh" "$corpus" >/dev/null

# The peers come from the distribution when they are missing.
missing=()
for tool in gzip:gzip xz:xz-utils zstd:zstd; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vok-peers.XXXXXX")
trap 'rm -rf "$work"' EXIT
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "${BENCH_CPU:-0}"); fi

# Times one run of "$@" (output to $work/out) and appends its wall and user CPU seconds
# to the lists of tool $1. On a shared machine the CPU time is the fair figure for one
# processor; wall time is the one that shows what more processors bring.
declare -A walls users bytes
time_once() {
  local tool=$1 w u
  shift
  rm -f "$work/out"
  /usr/bin/time -f "%e %U" -o "$work/time" "$@"
  read -r w u < "$work/time"
  walls[$tool]+="$w "
  users[$tool]+="$u "
  bytes[$tool]=$(stat -c %s "$work/out")
}

# The median wall and user seconds of tool $1.
median() {
  local mid=$(( (runs + 1) / 2 ))
  echo "$(xargs -n1 <<< "${walls[$1]}" | sort -g | sed -n "${mid}p") $(xargs -n1 <<< "${users[$1]}" | sort -g | sed -n "${mid}p")"
}

row() {  # file tool bytes "wall user" xzBytes "xzWall xzUser"
  local w u xw xu
  read -r w u <<< "$4"
  read -r xw xu <<< "$6"
  printf '%-20s %-16s %11d %6.3fx %8.2fs %6.2fx %8.2fs %6.2fx\n' "$1" "$2" "$3" "$(echo "scale=4; $3 / $5" | bc)" \
    "$w" "$(echo "scale=4; $w / $xw" | bc)" "$u" "$(echo "scale=4; $u / $xu" | bc)"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
printf '%-20s %-16s %11s %7s %9s %7s %9s %7s\n' file tool bytes "vs xz" wall "vs xz" user "vs xz"
tools=("gzip -9" "zstd -19" "xz -6" "vokpack 1 cpu" "vokpack all cpus")
for path in "$corpus"/source.tar "$corpus"/binaries.tar "$corpus"/text.txt "$corpus"/binaries.tar/; do
  name=$(basename "$path")
  mkdir -p "$work/src"
  solid=()
  if [ "${path%/}" != "$path" ]; then
    # The tar was cut at a size: its last file is cut short, which tar reports.
    path=${path%/}
    name="$name (files)"
    solid=(--solid)
    tar -xf "$path" -C "$work/src" 2>/dev/null || true
  else
    cp "$path" "$work/src/$name"
  fi
  walls=() users=() bytes=()
  # The tools take turns (one run of each, then the next round) so that a change of the
  # machine's load meets them all alike.
  for _ in $(seq "$runs"); do
    for tool in "${tools[@]}"; do
      case $tool in
        vokpack\ 1\ cpu)
          # shellcheck disable=SC2086
          time_once "$tool" "${pin[@]}" "$bin/vokpack" create -q ${VOKPACK_FLAGS:--m 5} "${solid[@]}" -j 1 -o "$work/out" "$work/src/."
          "$bin/vokpack" test "$work/out" >/dev/null ;;
        vokpack\ all\ cpus)
          # shellcheck disable=SC2086
          time_once "$tool" "$bin/vokpack" create -q ${VOKPACK_FLAGS:--m 5} "${solid[@]}" -o "$work/out" "$work/src/."
          "$bin/vokpack" test "$work/out" >/dev/null ;;
        *) time_once "$tool" "${pin[@]}" sh -c "$tool -c '$path' > '$work/out'" ;;
      esac
    done
  done
  xz_t=$(median "xz -6")
  for tool in "${tools[@]}"; do
    row "$name" "$tool" "${bytes[$tool]}" "$(median "$tool")" "${bytes[xz -6]}" "$xz_t"
  done
  rm -rf "$work/src"
done
