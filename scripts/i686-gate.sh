#!/usr/bin/env bash
# Runs a test of the i686 build only where this machine executes 32-bit Windows programs
# (scripts/probe-i686.sh records that); elsewhere the test reports itself skipped with
# exit code 77 and the reason. VOK_NO_I686=1 takes the skipped path on any machine.
#   i686-gate.sh COMMAND...   run COMMAND, or skip
#   i686-gate.sh --reason     print why the module is not run and exit 1; exit 0 if it is
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
record=$root/build/i686-probe

reason=""
if [ "${VOK_NO_I686:-0}" = 1 ]; then
  reason="VOK_NO_I686=1 is set"
else
  [ -s "$record" ] || bash "$root/scripts/probe-i686.sh" >/dev/null
  if [ "$(sed -n 1p "$record" 2>/dev/null)" != yes ]; then
    reason=$(sed -n 2p "$record" 2>/dev/null)
    reason=${reason:-no answer recorded in $record}
  fi
fi

if [ "${1:-}" = --reason ]; then
  [ -z "$reason" ] && exit 0
  echo "$reason"
  exit 1
fi
if [ -n "$reason" ]; then
  echo "SKIPPED: the i686 build is not run on this machine: $reason"
  exit 77
fi
exec "$@"
