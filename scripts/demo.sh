#!/usr/bin/env bash
# The main job, for a newcomer: build everything, make a demo installer with vokpack from
# the files in examples/demo, run it silently into a fresh folder and show what it made.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target vok-sfx vokpack

bin=build/linux/bin
out=build/demo
rm -rf "$out"
mkdir -p "$out/installed"
"$bin/vokpack" sfx --sfx "$bin/vok-sfx" -o "$out/demo-setup.run" examples/demo/.
echo "Built $out/demo-setup.run; running it silently in $out/installed:"
(cd "$out/installed" && "../demo-setup.run" /s)
echo "Exit code: $?"
find "$out/installed" | sort
