#!/usr/bin/env bash
# Finds out once whether this machine runs 32-bit x86 Windows programs under Wine (the
# shipped module is one), and records the answer in build/i686-probe for the tests:
# first line "yes" or "no", second line the reason. Prints the answer in one line.
#   probe-i686.sh          probe unless an answer is recorded
#   probe-i686.sh --again  probe even so
#   probe-i686.sh --kernel only ask whether the kernel runs 32-bit x86 programs at all
#                          (exit 0 if it does; otherwise print why and exit 1); nothing
#                          needs to be installed for that, so it is asked before Wine is
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
record=$root/build/i686-probe
mkdir -p "$root/build"

answer() {
  printf '%s\n%s\n' "$1" "$2" >"$record.new" && mv "$record.new" "$record"
  if [ "$1" = yes ] && [ "${VOK_NO_I686:-0}" = 1 ]; then
    echo "32-bit Windows programs run here ($2), but VOK_NO_I686=1: the tests skip the shipped i686 module."
  elif [ "$1" = yes ]; then
    echo "32-bit Windows programs run here: the tests execute the shipped i686 module ($2)."
  else
    echo "32-bit Windows programs do not run here: the shipped i686 module is not executed ($2)."
  fi
}

# A complete i386 Linux program of 96 bytes that exits with code 42 (an ELF header, one
# loadable segment, then mov eax,1; mov ebx,42; int 0x80): a kernel without 32-bit
# support refuses it with "Exec format error".
kernel_runs_i386() {
  local dir program status
  dir=$(mktemp -d) || return 1
  program=$dir/tiny-i386
  printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$program"
  chmod +x "$program"
  status=0
  kernel_error=$("$program" 2>&1) || status=$?
  rm -rf "$dir"
  [ "$status" = 42 ] && return 0
  kernel_error=$(printf '%s' "$kernel_error" | sed 's/.*: //' | tail -n 1)
  kernel_error=${kernel_error:-exit code $status}
  return 1
}

if [ "${1:-}" = --kernel ]; then
  case "$(uname -m)" in
    x86_64|i?86) ;;
    *) echo "this processor is $(uname -m), not x86"; exit 1 ;;
  esac
  kernel_runs_i386 && exit 0
  echo "this kernel does not run 32-bit x86 programs (a tiny i386 program: $kernel_error)"
  exit 1
fi

if [ "${1:-}" != --again ] && [ -s "$record" ]; then
  status=$(sed -n 1p "$record") reason=$(sed -n 2p "$record")
  answer "$status" "$reason"
  exit 0
fi

case "$(uname -m)" in
  x86_64|i?86) ;;
  *) answer no "this processor is $(uname -m), not x86"; exit 0 ;;
esac
kernel_runs_i386 || {
  answer no "this kernel does not run 32-bit x86 programs (a tiny i386 program: $kernel_error)"
  exit 0
}
command -v i686-w64-mingw32-gcc >/dev/null || { answer no "no i686 cross compiler"; exit 0; }
command -v wine >/dev/null || { answer no "Wine is not installed"; exit 0; }

work=$(mktemp -d "$root/build/i686-probe.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return sizeof(void*) == 4 ? 42 : 1; }\n' >"$work/probe.c"
if ! i686-w64-mingw32-gcc -O2 -s -o "$work/probe.exe" "$work/probe.c" 2>"$work/cc.log"; then
  answer no "the i686 cross compiler failed: $(head -c 200 "$work/cc.log" | tr '\n' ' ')"
  exit 0
fi
# A 32-bit prefix of its own, thrown away afterwards; the time limit covers a Wine that
# hangs instead of failing.
status=0
WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=" \
  timeout -k 10 240 wine "$work/probe.exe" >"$work/run.log" 2>&1 || status=$?
WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1
if [ "$status" = 42 ]; then
  answer yes "an i686 test program ran under 32-bit Wine"
elif [ "$status" = 124 ] || [ "$status" = 137 ]; then
  answer no "an i686 test program did not finish under Wine within 240 s"
else
  answer no "an i686 test program failed under Wine with code $status: $(grep -v '^$' "$work/run.log" | tail -n 1 | head -c 200)"
fi
