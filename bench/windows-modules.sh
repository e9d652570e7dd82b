#!/usr/bin/env bash
# Decoding speed of the shipped module: each corpus installer run by the i686 module
# (build/win32, what users get) and by the x86_64 Windows build of the same sources
# (build/win64), both under Wine, with the same archive glued to each module. Prints one
# table of ratios (i686 time / x86_64 time, and filtered / unfiltered binaries).
#
# What is timed: Wine's start-up costs about two seconds per run and varies by more than
# a whole decode, so a whole-process time (or one less an empty run) would mostly measure
# Wine. Each run sets VOK_DECODE_TIME_FILE instead: the module writes there the
# microseconds its extraction pass spent on file data (reads, decryption, decoding, CRC
# and writes; not the start, nor the password prompt). Every round runs each installer on
# each module once, in a fixed alternating order, pinned to one processor; the medians of
# RUNS rounds are compared. Installers:
#
#   LZ -m 5 --ppm=never: source.tar, binaries.tar (the x86 filter chosen by -m 5), the
#     same binaries with --filter none, text.txt; PPM (--ppm=always) text.txt; and the
#     source LZ installer encrypted (the password typed into the prompt by vok-driver).
#
#   bench/windows-modules.sh [CORPUS_DIR]
#   RUNS (default 5) rounds; BENCH_CPU (default 0) the processor to pin to; ARCHIVES a
#   folder that keeps the packed archives for later runs.
# Where this machine cannot run 32-bit code, the i686 rows say so and only the x86_64
# figures are printed. Needs Xvfb (the module's start dialog, hidden with /s, needs a display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-/tmp/vok-corpus}
runs=${RUNS:-5}
cpu=${BENCH_CPU:-0}
vokpack=$root/build/linux/bin/vokpack
wine_run=$root/scripts/wine-run.sh

# --- Builds ------------------------------------------------------------------------------
if [ ! -x "$vokpack" ]; then
  echo "building vokpack (linux preset)" >&2
  (cd "$root" && cmake --preset linux >/dev/null && cmake --build --preset linux -j2 --target vokpack vok-fixture >/dev/null)
fi
i686_reason=$(bash "$root/scripts/i686-gate.sh" --reason || true)
arches=(win64)
[ -z "$i686_reason" ] && arches=(win32 win64)
for preset in "${arches[@]}"; do
  if [ ! -f "$root/build/$preset/bin/vok-sfx.exe" ] || [ ! -f "$root/build/$preset/bin/vok-driver.exe" ]; then
    echo "building vok-sfx and vok-driver ($preset preset)" >&2
    (cd "$root" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j2 --target vok-sfx vok-driver >/dev/null)
  fi
done
for f in source.tar binaries.tar text.txt; do
  [ -s "$corpus/$f" ] || { bash "$root/bench/make-corpus.sh" "$corpus" >/dev/null; break; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vok-modules.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp 8>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

# Bench prefixes of their own, one per Wine architecture, made on first use.
wine_in() {  # wine_in PRESET PROGRAM ARGS...: run in that preset's bench prefix
  local preset=$1 arch=win64
  shift
  [ "$preset" = win32 ] && arch=win32
  WINEARCH=$arch WINEPREFIX=$root/build/bench-wine-$preset "$wine_run" "$@"
}
for preset in "${arches[@]}"; do wine_in "$preset" cmd /c exit >/dev/null 2>&1 || true; done

# --- Archives ----------------------------------------------------------------------------
# Each archive is made once and glued to each module, so both run the same bytes.
# ARCHIVES names a folder that keeps them for later runs (the modules change, the archives
# need not); by default they are made anew.
archives=${ARCHIVES:-$work}
mkdir -p "$archives" "$work/src"
pack() {  # pack NAME FILE OPTIONS...
  local name=$1 file=$2
  shift 2
  local archive=$archives/$name.vok
  if [ ! -s "$archive" ] || [ "$archive" -ot "$corpus/$file" ]; then
    rm -rf "$work/src" && mkdir -p "$work/src" && cp "$corpus/$file" "$work/src/$file"
    VOK_BENCH_PW=module-bench "$vokpack" create -q -j 2 "$@" -o "$archive" "$work/src/."
  fi
  for preset in "${arches[@]}"; do
    cat "$root/build/$preset/bin/vok-sfx.exe" "$archive" >"$work/$name-$preset.exe"
  done
  echo "$file" >"$work/$name.file"
}
kinds=(lz-source lz-binaries lz-binaries-unfiltered lz-text ppm-text lz-source-encrypted)
# KINDS (a list of the names above) times only those, for quick comparisons.
[ -z "${KINDS:-}" ] || read -r -a kinds <<<"$KINDS"
echo "packing the installers" >&2
declare -A options=(
  [lz-source]="source.tar -m 5 --ppm=never"
  [lz-binaries]="binaries.tar -m 5 --ppm=never"
  [lz-binaries-unfiltered]="binaries.tar -m 5 --ppm=never --filter none"
  [lz-text]="text.txt -m 5 --ppm=never"
  [ppm-text]="text.txt -m 5 --ppm=always"
  [lz-source-encrypted]="source.tar -m 5 --ppm=never --password-env VOK_BENCH_PW"
)
for kind in "${kinds[@]}"; do
  # shellcheck disable=SC2086  # the options are words
  pack "$kind" ${options[$kind]}
done

# --- Timing ------------------------------------------------------------------------------
# One run: prints the module's decode time in microseconds; the output must equal the file.
run_once() {  # run_once KIND PRESET
  local kind=$1 preset=$2 out=$work/out file timer=$work/timer
  file=$(cat "$work/$kind.file")
  rm -rf "$out" "$timer" && mkdir -p "$out"
  if [[ $kind == *encrypted ]]; then
    (cd "$out" && VOK_DECODE_TIME_FILE="Z:$timer" taskset -c "$cpu" \
      bash "$wine_run_wrapper" "$preset" "$work/$kind-$preset.exe" /s) &
    local pid=$!
    wine_in "$preset" "$root/build/$preset/bin/vok-driver.exe" wait "Enter password" 60000 \
      set 101 module-bench click 1 >/dev/null 2>&1 || { echo "the password prompt did not come ($kind, $preset)" >&2; exit 1; }
    wait "$pid" || { echo "$kind on $preset failed" >&2; exit 1; }
  else
    (cd "$out" && VOK_DECODE_TIME_FILE="Z:$timer" taskset -c "$cpu" \
      bash "$wine_run_wrapper" "$preset" "$work/$kind-$preset.exe" /s) || { echo "$kind on $preset failed" >&2; exit 1; }
  fi
  cmp -s "$corpus/$file" "$out/$file" || { echo "$kind on $preset: the output differs" >&2; exit 1; }
  [ -s "$timer" ] || { echo "$kind on $preset: no decode time written" >&2; exit 1; }
  cat "$timer"
}
# The installer runs through this wrapper so that taskset pins Wine and the module alike.
wine_run_wrapper=$work/wine-in.sh
cat >"$wine_run_wrapper" <<EOF
#!/usr/bin/env bash
preset=\$1; shift
arch=win64; [ "\$preset" = win32 ] && arch=win32
WINEARCH=\$arch WINEPREFIX=$root/build/bench-wine-\$preset exec "$wine_run" "\$@" >/dev/null 2>&1
EOF

declare -A times
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for ((round = 0; round < runs; round++)); do
  for kind in "${kinds[@]}"; do
    for preset in "${arches[@]}"; do
      t=$(run_once "$kind" "$preset") || exit 1  # a failed run ends the script
      times[$kind.$preset]+="$t "
    done
  done
  echo "round $((round + 1)) of $runs done" >&2
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A med
for key in "${!times[@]}"; do
  med[$key]=$(echo "${times[$key]}" | median)
  echo "$key: ${times[$key]}" >&2  # every time, to judge how even a run was
done

row() {  # row LABEL A_US B_US TARGET
  awk -v l="$1" -v a="$2" -v b="$3" -v t="$4" 'BEGIN {
    r = a / b; verdict = t == "" ? "" : (r <= t ? "met" : "MISSED")
    printf "%-46s %9.3f s %9.3f s %7.2fx  %-8s %s\n", l, a / 1e6, b / 1e6, r, (t == "" ? "" : "<= " t "x"), verdict }'
}
echo "corpus $corpus, medians of $runs alternating rounds, pinned to processor $cpu;" \
  "load $(cut -d' ' -f1-3 <<<"$load_after") at the end"
printf '\n%-46s %11s %11s %8s  %s\n' "decode time in the module (under Wine)" i686 x86_64 ratio target
if [ -n "$i686_reason" ]; then
  echo "i686 rows not measured: this machine does not run the i686 module ($i686_reason)"
else
  for kind in "${kinds[@]}"; do row "$kind" "${med[$kind.win32]}" "${med[$kind.win64]}" 1.25; done
fi
[ -n "${med[lz-binaries.win64]:-}" ] && [ -n "${med[lz-binaries-unfiltered.win64]:-}" ] || exit 0
printf '\n%-46s %11s %11s %8s  %s\n' "the x86 filter's cost" filtered unfiltered ratio target
[ -n "$i686_reason" ] ||
  row "i686 lz-binaries vs lz-binaries-unfiltered" "${med[lz-binaries.win32]}" "${med[lz-binaries-unfiltered.win32]}" 1.10
row "x86_64 lz-binaries vs lz-binaries-unfiltered" "${med[lz-binaries.win64]}" "${med[lz-binaries-unfiltered.win64]}" ""
