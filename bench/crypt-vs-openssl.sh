#!/usr/bin/env bash
# AES-128-CBC decryption and SHA-1 throughput of our code next to the peer's speed test
# on the same machine in the same run, and the time of one key derivation.
#
#   bench/crypt-vs-openssl.sh [BUILD_DIR]     (default: build/linux; needs crypt_bench)
#
# AES: the peer with the AES instructions against ours with them, and the peer with AES-NI
# and carry-less multiply masked (OPENSSL_ia32cap) against our table path. SHA-1: the peer as it
# runs by default (with the SHA instructions where present) against ours as shipped
# (which uses them too), and both with the SHA instructions off. Figures are bytes per
# second of CPU time over 16 KiB buffers on both sides.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/linux}
bench=$build/bin/crypt_bench
seconds=${SECONDS_PER_TEST:-3}

if ! command -v openssl >/dev/null 2>&1; then
  echo "openssl is missing; installing it" >&2
  apt-get install -y openssl >/dev/null
fi
[ -x "$bench" ] || { echo "no $bench: configure with VOK_BENCH=ON and build crypt_bench" >&2; exit 1; }

# The peer's 16384-byte column, in bytes per second.
peer() {  # peer ENV_MASK ARGS...
  local mask=$1; shift
  local line
  if [ -n "$mask" ]; then
    line=$(OPENSSL_ia32cap="$mask" openssl speed -seconds "$seconds" "$@" 2>/dev/null | tail -1)
  else
    line=$(openssl speed -seconds "$seconds" "$@" 2>/dev/null | tail -1)
  fi
  echo "$line" | awk '{ v = $NF; sub(/k$/, "", v); printf "%.0f\n", v * 1000 }'
}

json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_min_time=${seconds}s --benchmark_format=json >"$json" 2>/dev/null \
  || "$bench" --benchmark_min_time=$seconds --benchmark_format=json >"$json"

aes_peer=$(peer "~0x200000200000000" -evp aes-128-cbc -decrypt)
aes_peer_ni=$(peer "" -evp aes-128-cbc -decrypt)
sha_peer=$(peer "" sha1)
sha_peer_plain=$(peer ":~0x20000000" sha1)

python3 - "$json" "$aes_peer" "$sha_peer" "$sha_peer_plain" "$aes_peer_ni" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
runs = {b["name"]: b for b in data["benchmarks"]}
aes_peer, sha_peer, sha_peer_plain, aes_peer_ni = (float(x) for x in sys.argv[2:6])
def rate(name): return runs[name]["bytes_per_second"] if name in runs and "bytes_per_second" in runs[name] else float("nan")
def mb(x): return f"{x / 1e6:8.1f} MB/s"
rows = [
    ("AES-128-CBC decrypt, AES instructions", rate("BM_AesCbcDecrypt/1"), aes_peer_ni, 0.5),
    ("AES-128-CBC decrypt, no AES-NI", rate("BM_AesCbcDecrypt/0"), aes_peer, 0.8),
    ("SHA-1, as shipped (SHA instructions if present)", rate("BM_Sha1/1"), sha_peer, 0.7),
    ("SHA-1, portable code / peer without SHA instructions", rate("BM_Sha1/0"), sha_peer_plain, None),
]
print(f"{'':54} {'ours':>13} {'peer':>13}  ratio  target")
for label, ours, theirs, target in rows:
    ratio = ours / theirs if theirs else float("nan")
    verdict = "" if target is None else (f">= {target}x " + ("met" if ratio >= target else "MISSED"))
    print(f"{label:54} {mb(ours)} {mb(theirs)}  {ratio:5.2f}  {verdict}")
print()
print("Key derivation (262,144 rounds), CPU time per derivation:")
for name, b in runs.items():
    if name.startswith("BM_KeyDerivation"):
        unit = b.get("time_unit", "ms")
        print(f"  {name[len('BM_KeyDerivation/'):]:32} {b['cpu_time']:7.1f} {unit}")
PY
echo
echo "Peer commands: [OPENSSL_ia32cap=\"~0x200000200000000\"] openssl speed -seconds $seconds -evp aes-128-cbc -decrypt;"
echo "               openssl speed -seconds $seconds sha1;  OPENSSL_ia32cap=\":~0x20000000\" openssl speed -seconds $seconds sha1"
echo "Ours:          $bench --benchmark_min_time=${seconds}s"
