#!/usr/bin/env bash
# The main job, for a newcomer: build everything, make a demo installer with vokpack from
# the files in examples/demo and the installer script examples/demo.script, run it
# silently and show what it made. The demo keeps its shortcuts and remembered folder in
# a home of its own (build/demo/home), so it leaves the user's desktop alone.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target vok-sfx vokpack

bin=build/linux/bin
out=build/demo
rm -rf "$out"
mkdir -p "$out/installed" "$out/home"
"$bin/vokpack" sfx --sfx "$bin/vok-sfx" --comment examples/demo.script \
  --exclude run-demo.cmd -o "$out/demo-setup.run" examples/demo/.
# The Windows installer, where the Windows module has been built: its script names the
# Windows Setup program, which a shell script is not.
if [ -f build/win32/bin/vok-sfx.exe ]; then
  sed 's/run-demo\.sh/run-demo.cmd/g' examples/demo.script >"$out/demo-windows.script"
  "$bin/vokpack" sfx -q --sfx build/win32/bin/vok-sfx.exe --comment "$out/demo-windows.script" \
    --exclude run-demo.sh -o "$out/demo-setup.exe" examples/demo/.
  echo "Built $out/demo-setup.exe (Setup=run-demo.cmd) for Windows"
fi
echo "Built $out/demo-setup.run with this installer script:"
sed 's/^/    /' examples/demo.script
echo "Running it silently in $out/installed:"
home=$(cd "$out/home" && pwd)
status=0
(cd "$out/installed" &&
  HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  "../demo-setup.run" /s) || status=$?
sleep 1  # the setup program is not waited for; let it finish its line
echo "Exit code: $status"
echo "Installed files:"
find "$out/installed" | sort
echo "Shortcut and remembered folder:"
find "$out/home" -type f | sort
exit "$status"
