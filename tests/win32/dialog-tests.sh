#!/usr/bin/env bash
# Dialog tests of the Windows front end, one prompt kind per run:
#   dialog-tests.sh replace|volume|password|retry PROBE DRIVER SCREENSHOT_DIR
# Each case starts vok-dialog-probe (the prompt through the real front end), answers it
# with vok-driver as a user would, and checks what the logic received. The screen is
# grabbed right before each answer. Needs a display (CTest runs it under xvfb-run).
set -u
kind=$1 probe=$2 driver=$3 shots=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
wine_run="$root/scripts/wine-run.sh"
work=$(mktemp -d)
keeper=""
trap '[ -n "$keeper" ] && kill "$keeper" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$shots"
failures=0
case_name=""

# Creates the prefix (if needed) before two programs could race to make it, and lets Wine
# draw the window frames itself: there is no window manager on the test display.
"$wine_run" "$driver" sleep 0 || { echo "cannot start Wine"; exit 1; }
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
# A program that idles for the whole run keeps the Wine server up between the cases,
# which saves restarting it for every probe and driver.
"$wine_run" "$driver" sleep 600000 >/dev/null 2>&1 &
keeper=$!

winpath() { local p=${1//\//\\}; echo "Z:$p"; }

begin() {
  case_name=$1
  shift
  rm -f "$work/out" "$work/driver"
  "$wine_run" "$probe" "$@" >"$work/out" 2>"$work/err" &
  probe_pid=$!
}

# Runs the driver; its printed control texts are kept for check_text.
drive() {
  "$wine_run" "$driver" "$@" >>"$work/driver" 2>&1 && return 0
  fail "driver: $*"
  return 1
}

shot() { xwd -root -silent | convert xwd:- "$shots/$kind-$1.png" 2>/dev/null; }

fail() {
  echo "FAIL [$kind/$case_name] $*"
  failures=$((failures + 1))
}

# Waits (up to 60 s) for the probe to end; a probe still waiting for an answer is stopped.
finish() {
  for _ in $(seq 600); do
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$probe_pid" 2>/dev/null; then
    fail "probe did not finish"
    kill "$probe_pid" 2>/dev/null
  fi
  wait "$probe_pid" 2>/dev/null
  tr -d '\r' <"$work/out" >"$work/result"
}

value_of() { sed -n "s/^$2=//p" "$1" | tr -d '\r' | head -n 1; }

# expect KEY VALUE: the probe reported KEY=VALUE.
expect() {
  local got
  got=$(value_of "$work/result" "$1")
  [ "$got" == "$2" ] || fail "$1 is '$got', expected '$2'"
}

# check_text ID PATTERN: the control text read by the driver matches the extended regex.
check_text() {
  local got
  got=$(value_of "$work/driver" "$1")
  [[ "$got" =~ $2 ]] || fail "control $1 reads '$got', expected /$2/"
}

replace_cases() {
  local existing="$work/existing.txt"
  printf 'hello\n' >"$existing"
  local name new_size=5000000000 dos_time=0x52CF6DA0  # 2021-06-15 13:45:00
  name=$(winpath "$existing")
  local title="Confirm file replace"

  begin shows-both-files replace "$name" $new_size $dos_time
  drive wait "$title" get 101 get 104 get 105 get 106 get 107
  shot both-files
  drive wait "$title" click 108
  finish
  check_text 101 '^Z:\\.*\\existing\.txt$'
  check_text 104 '^6 bytes$'
  check_text 105 '^5.000.000.000 bytes$'
  check_text 106 '^modified on .+'
  check_text 107 '^modified on .*2021.*1:45'
  expect answer Y
  expect overwriteAll 0

  local button answer flag
  for row in "108 Y overwriteAll=0" "111 Y overwriteAll=1" "109 N skipExisting=0" \
             "112 N skipExisting=1" "113 C runState=1"; do
    read -r button answer flag <<<"$row"
    begin "button-$button" replace "$name" 10 $dos_time
    drive wait "$title" click "$button"
    finish
    expect answer "$answer"
    expect "${flag%%=*}" "${flag#*=}"
  done

  begin close-box replace "$name" 10 $dos_time
  drive wait "$title" close
  finish
  expect answer C
  expect runState 1

  begin rename replace "$name" 10 $dos_time
  drive wait "$title" click 110
  drive wait Rename get 101 get 102 set 102 'renamed.txt'
  shot rename
  drive wait Rename click 1
  finish
  check_text 101 'existing\.txt$'
  check_text 102 'existing\.txt$'
  expect answer R
  expect name renamed.txt

  local long_name
  long_name=$(printf 'n%.0s' $(seq 100))
  begin rename-cut-to-79 replace "$name" 10 $dos_time
  drive wait "$title" click 110
  drive wait Rename set 102 "$long_name" click 1
  finish
  expect answer R
  expect name "${long_name:0:79}"

  begin rename-cancel-asks-again replace "$name" 10 $dos_time
  drive wait "$title" click 110
  drive wait Rename click 2 gone
  drive wait "$title" click 109
  finish
  expect answer N
  expect name "$name"

  local missing folder
  missing=$(winpath "$work/missing.txt")
  begin missing-file-shows-name-only replace "$missing" 10 $dos_time
  drive wait "$title" get 101 get 104 get 105 get 106 get 107 click 109
  finish
  check_text 101 'missing\.txt$'
  for id in 104 105 106 107; do check_text $id '^$'; done
  expect answer N

  mkdir -p "$work/folder"
  folder=$(winpath "$work/folder")
  begin folder-has-no-sizes replace "$folder" 0 $dos_time
  drive wait "$title" get 104 get 105 get 106 click 109
  finish
  check_text 104 '^$'
  check_text 105 '^$'
  check_text 106 '^modified on .+'
  expect answer N
}

volume_cases() {
  local title="Next volume is required" name edited
  name=$(winpath "$work/setup.part2.vok")
  edited=$(winpath "$work/elsewhere/setup.part2.vok")

  begin ok-with-edited-name volume "$name"
  drive wait "$title" get 101 set 101 "$edited"
  shot edited
  drive wait "$title" click 1
  finish
  check_text 101 'setup\.part2\.vok$'
  expect result 1
  expect name "$edited"

  begin cancel volume "$name"
  drive wait "$title" set 101 "$edited" click 2
  finish
  expect result 0
  expect name "$name"
  expect runState 0
}

password_cases() {
  local title="Enter password" long
  begin ok password 'Z:\data\secret.doc'
  drive wait "$title" get 102 set 101 'open sesame'
  shot typed
  drive wait "$title" click 1
  finish
  check_text 102 'secret\.doc$'
  expect result 1
  expect password 'open sesame'
  expect remembered 'open sesame'

  long=$(printf 'p%.0s' $(seq 200))
  begin long-password-cut-to-127 password 'x.doc'
  drive wait "$title" set 101 "$long" click 1
  finish
  expect password "${long:0:127}"

  begin cancel password 'x.doc'
  drive wait "$title" set 101 'typed' click 2
  finish
  expect result 0
  expect password ''
  expect runState 1
}

retry_cases() {
  begin retry retry 'C:\out\big.iso'
  drive wait Error get 65535
  shot message
  drive wait Error click 4
  finish
  check_text 65535 '^Write error in the file C:\\out\\big\.iso\. Probably the disk is full$'
  expect result 1
  expect lastError 1234

  begin cancel retry 'C:\out\big.iso'
  drive wait Error click 2
  finish
  expect result 0
  expect lastError 1234
}

case "$kind" in
  replace) replace_cases ;;
  volume) volume_cases ;;
  password) password_cases ;;
  retry) retry_cases ;;
  *) echo "unknown prompt kind $kind"; exit 2 ;;
esac

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all $kind cases passed"
