#!/usr/bin/env bash
# Dialog tests of the Windows front end, one prompt kind per run:
#   dialog-tests.sh replace|volume|password|retry PROBE DRIVER SCREENSHOT_DIR
#   dialog-tests.sh start|script|html|texts|encrypted|install|identity|keyboard MODULE DRIVER SCREENSHOT_DIR [VOKPACK]
#   dialog-tests.sh browser MODULE DRIVER SCREENSHOT_DIR VOKPACK   (browser-cases.sh)
# Each prompt case starts vok-dialog-probe (the prompt through the real front end),
# answers it with vok-driver as a user would, and checks what the logic received. The
# start cases run the module itself, bare (no archive) and as an installer made by the
# native vokpack (the cases fail without one). The screen is grabbed right before each answer. Needs a
# display (CTest runs it under xvfb-run).
set -u
# The texts compared below (dates, numbers, names) must not depend on the caller's locale.
export LC_ALL=C.UTF-8
unset LANGUAGE
kind=$1 probe=$2 driver=$3 shots=$4 vokpack=${5:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
wine_run="$root/scripts/wine-run.sh"
work=$(mktemp -d)
keeper=""
relay_set=0    # the call trace narrowed in the prefix's registry, undone at the end
dpi_set=0      # the prefix's DPI changed, set back to 96 at the end
cleanup() {
  [ "$dpi_set" = 1 ] && "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
  [ "$relay_set" = 1 ] && "$wine_run" reg delete 'HKCU\Software\Wine\Debug' /v RelayInclude /f >/dev/null 2>&1
  [ -n "$keeper" ] && kill "$keeper" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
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

# The screen is read by the driver, as Windows programs see it: Wine paints a window that
# opens over another one (a prompt over the start dialog) but never copies it to a display
# without a window manager, so a grab of the X screen would show it black.
shot() {
  local bmp="$work/shot.bmp"
  rm -f "$bmp"
  if "$wine_run" "$driver" screenshot "$(winpath "$bmp")" >/dev/null 2>&1 && [ -s "$bmp" ]; then
    convert "$bmp" "$shots/$kind-$1.png" 2>/dev/null
  else
    xwd -root -silent | convert xwd:- "$shots/$kind-$1.png" 2>/dev/null
  fi
}

fail() {
  echo "FAIL [$kind/$case_name] $*"
  failures=$((failures + 1))
}

# Waits (up to 60 s) for the program to end and keeps its exit code in probe_status; a
# program still waiting for an answer is stopped.
finish() {
  for _ in $(seq 600); do
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$probe_pid" 2>/dev/null; then
    fail "program did not finish"
    kill "$probe_pid" 2>/dev/null
  fi
  wait "$probe_pid" 2>/dev/null
  probe_status=$?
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
  drive wait Rename get 101 get 102 focus set 102 'renamed.txt'
  shot rename
  drive wait Rename click 1
  finish
  check_text 101 'existing\.txt$'
  check_text 102 'existing\.txt$'
  check_text focus '^102$'  # the new name, the field one types into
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
  drive wait "$title" get 101 focus set 101 "$edited"
  shot edited
  drive wait "$title" click 1
  finish
  check_text 101 'setup\.part2\.vok$'
  check_text focus '^101$'  # the volume's name, not Browse
  expect result 1
  expect name "$edited"

  # Browse opens the file dialog on the expected volume's folder; the chosen file
  # replaces the field. 1148 is the file dialog's name field. The dialog may still be
  # filling in its own fields when it first shows (most of all on a busy machine): the name
  # is set until it reads back, and the dialog gets a minute to come up.
  mkdir -p "$work/disk2"
  printf 'x' >"$work/disk2/setup.part2.vok"
  local chosen attempt
  chosen=$(winpath "$work/disk2/setup.part2.vok")
  begin browse volume "$name"
  drive wait "$title" click 102
  drive wait "Next volume" 60000 get 1137
  # 1137 names the folder the dialog looks in: the expected volume's.
  [ "$(value_of "$work/driver" 1137)" == "$(basename "$work")" ] ||
    fail "the file dialog looks in '$(value_of "$work/driver" 1137)', expected $(basename "$work")"
  for attempt in 1 2 3 4 5; do
    rm -f "$work/driver"
    drive wait "Next volume" set 1148 "$chosen" sleep 300 get 1148
    [ "$(value_of "$work/driver" 1148)" == "$chosen" ] && break
  done
  check_text 1148 'disk2.setup\.part2\.vok$'
  shot browse
  drive wait "Next volume" click 1 wait "$title" get 101 click 1
  finish
  check_text 101 'disk2.setup\.part2\.vok$'
  expect result 1
  expect name "$chosen"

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

start_title="Ombrix self-extracting archive"

# begin_module NAME INSTALLER ARGS...: runs an installer in a fresh folder $work/run.
begin_module() {
  case_name=$1
  local installer=$2
  shift 2
  rm -rf "$work/run" "$work/driver"
  mkdir -p "$work/run"
  (cd "$work/run" && exec "$wine_run" "$installer" "$@" >"$work/out" 2>&1) &
  probe_pid=$!
}

# finish_module CODE: the installer ended with this exit code.
finish_module() {
  finish
  [ "$probe_status" == "$1" ] || fail "exit code $probe_status, expected $1"
}

start_cases() {
  local bare="$work/bare-setup.exe"
  cp "$probe" "$bare"

  # Without an archive the comment pass reports it, so the help text gives way to the
  # message window.
  begin_module bare-module-cancel "$bare"
  drive wait "$start_title" get 103 get 101 get 1
  shot bare-module
  drive wait "$start_title" click 2
  finish_module 255
  check_text 103 'The archive is either in unknown format or damaged'
  check_text 101 'run$'
  check_text 1 '^Install$'

  # Silent: Install runs before the dialog is shown; the error line keeps it open with
  # "Close" and the summary box.
  begin_module bare-module-silent "$bare" /s
  drive wait Error get 65535
  shot silent-summary
  drive wait Error click 1
  drive wait "$start_title" get 1 click 1 gone
  finish_module 1
  check_text 65535 '^Errors encountered while performing the operation\\nLook at the information window'
  check_text 1 '^Close$'

  if [ -z "$vokpack" ] || [ ! -x "$vokpack" ]; then
    fail "no native vokpack at '$vokpack': build the linux preset first"
    return
  fi
  mkdir -p "$work/payload/docs"
  printf 'first\n' >"$work/payload/readme.txt"
  printf 'second\n' >"$work/payload/docs/guide.txt"
  local setup="$work/setup.exe"
  "$vokpack" sfx -q --sfx "$probe" -o "$setup" "$work/payload/." || { fail "vokpack"; return; }

  begin_module install-into-new-folder "$setup"
  drive wait "$start_title" get 103
  shot help-text
  drive wait "$start_title" set 101 "$(winpath "$work/run/deep/new folder")" click 1 gone
  finish_module 0
  check_text 103 '^- Press Install button to start extraction\.'
  cmp -s "$work/payload/docs/guide.txt" "$work/run/deep/new folder/docs/guide.txt" ||
    fail "docs/guide.txt not extracted"

  begin_module silent-install "$setup" /s
  finish_module 0
  cmp -s "$work/payload/readme.txt" "$work/run/readme.txt" || fail "readme.txt not extracted"

  printf 'x' >"$work/run-blocker"
  begin_module folder-not-accessible "$setup"
  drive wait "$start_title" set 101 "$(winpath "$work/run-blocker/sub")" click 1
  drive wait Error get 65535
  shot folder-not-accessible
  drive wait Error click 1
  finish_module 1
  check_text 65535 '^"Z:.*run-blocker.sub"\\nfolder is not accessible$'
  [ -e "$work/run-blocker/sub/readme.txt" ] && fail "extracted into an inaccessible folder"
}

# The installer script's dialogs: the licence (declined and accepted), the start dialog
# with the script's title and text, the temporary-mode question, and errors that keep the
# Setup program from running.
script_cases() {
  if [ -z "$vokpack" ] || [ ! -x "$vokpack" ]; then
    fail "no native vokpack at '$vokpack': build the linux preset first"
    return
  fi
  mkdir -p "$work/payload"
  printf 'first\n' >"$work/payload/readme.txt"
  local report="$work/report.txt"
  printf '@echo off\r\necho ran > "%s"\r\n' "$(winpath "$report")" >"$work/payload/setup.bat"
  printf 'Title=Script demo\r\nText=Welcome to the <b>demo</b>.\r\nLicense=Terms\r\n{\r\nYou agree to everything.\r\n}\r\nSetup=setup.bat\r\n' \
    >"$work/licence.script"
  local setup="$work/licence-setup.exe"
  "$vokpack" sfx -q --sfx "$probe" --comment "$work/licence.script" -o "$setup" "$work/payload/." ||
    { fail "vokpack"; return; }

  begin_module licence-declined "$setup"
  drive wait Terms get 101
  shot licence
  drive wait Terms click 2
  finish_module 255
  check_text 101 'You agree to everything'
  [ -e "$work/run/readme.txt" ] && fail "extracted after the licence was declined"

  begin_module licence-accepted "$setup"
  drive wait Terms click 1
  drive wait "Script demo" get 103
  shot start
  drive wait "Script demo" set 101 "$(winpath "$work/run")" click 1 gone
  finish_module 0
  check_text 103 'Welcome to the demo\.'
  cmp -s "$work/payload/readme.txt" "$work/run/readme.txt" || fail "readme.txt not extracted"
  for _ in $(seq 100); do [ -e "$report" ] && break; sleep 0.1; done
  [ -e "$report" ] || fail "the Setup program did not run"

  printf 'TempMode=Install into a temporary folder?,Question\r\n' >"$work/temp.script"
  "$vokpack" sfx -q --sfx "$probe" --comment "$work/temp.script" -o "$work/temp-setup.exe" \
    "$work/payload/." || { fail "vokpack"; return; }
  begin_module temp-question-declined "$work/temp-setup.exe"
  drive wait Question get 65535
  shot temp-question
  drive wait Question click 7
  finish_module 255
  check_text 65535 'Install into a temporary folder'

  # A damaged file: the error line keeps the dialog open and Setup never runs.
  rm -f "$report"
  "$vokpack" sfx -q --sfx "$probe" --comment "$work/licence.script" -o "$work/bad-setup.exe" \
    "$work/payload/." || { fail "vokpack"; return; }
  python3 - "$work/bad-setup.exe" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.rindex(b"first\n")
data[at] ^= 0xFF
open(sys.argv[1], "wb").write(bytes(data))
PY
  begin_module errors-keep-setup-back "$work/bad-setup.exe" /s
  drive wait Error get 65535
  shot errors-summary
  drive wait Error click 1
  drive wait "Script demo" click 1 gone
  finish_module 3
  check_text 65535 'corrupt'
  sleep 2
  [ -e "$report" ] && fail "Setup ran after errors"

  # /s with a log is unattended: no window and no message box appears at any time (the
  # driver looks for both while the run lasts), and the log holds every message and ends
  # with the result. /s alone, above, shows the errors and the summary box.
  local log="$work/unattended.log"
  begin_module unattended-with-log "$work/bad-setup.exe" /s "/log=$(winpath "$log")"
  while kill -0 "$probe_pid" 2>/dev/null; do
    "$wine_run" "$driver" absent Error absent "Script demo" absent "$start_title" >/dev/null 2>&1 ||
      { fail "a window appeared in an unattended run"; shot unattended-window; break; }
  done
  finish_module 3
  local lines
  lines=$(tr -d '\r' <"$log" | cut -c21-)
  grep -qx 'CRC failed in readme\.txt' <<<"$lines" || fail "the log lacks the CRC error: $lines"
  [ "$(tail -n 1 <<<"$lines")" = "Exit code 3: corrupt data or CRC error" ] ||
    fail "the log does not end with the result: $lines"
  grep -Eqv '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ' <(tr -d '\r' <"$log") &&
    fail "a log line without its time: $(cat "$log")"
  sleep 2
  [ -e "$report" ] && fail "Setup ran after errors"

  # A script saved as UTF-8 (as editors do), with characters outside ASCII: vokpack stores it
  # as a Unicode comment, and the module, in a German system's code page, shows "dürfen",
  # not "dÃ¼rfen". The driver reads the texts in that code page.
  printf 'Title=Gerätetreiber\r\nText=Sie dürfen fortfahren – Größe: 5 µm.\r\n' >"$work/utf8.script"
  "$vokpack" sfx -q --sfx "$probe" --comment "$work/utf8.script" -o "$work/utf8-setup.exe" "$work/payload/." ||
    { fail "vokpack utf8"; return; }
  export VOK_WINE_LOCALE=de_DE.UTF-8
  begin_module utf8-script "$work/utf8-setup.exe"
  drive wait "Gerätetreiber" get 103 sleep 500
  shot utf8-script
  drive wait "Gerätetreiber" key esc
  finish_module 255
  unset VOK_WINE_LOCALE
  [ "$(value_of "$work/driver" 103)" == "$(printf 'Sie dürfen fortfahren – Größe: 5 µm.' | iconv -f UTF-8 -t CP1252)" ] ||
    fail "the start text reads '$(value_of "$work/driver" 103 | iconv -f CP1252 -t UTF-8)'"

  # A damaged header met while the comment is read: its error line stays in place of the
  # script's Text, and the lines of the installation follow it, each on a line of its own;
  # the error line is bold dark red, the information lines after it are not.
  printf 'Title=Script demo\r\nText=Welcome to the <b>demo</b>.\r\n' >"$work/text.script"
  mkdir -p "$work/two/docs"
  printf 'first\n' >"$work/two/readme.txt"
  printf 'second\n' >"$work/two/docs/guide.txt"
  "$vokpack" sfx -q --sfx "$probe" --comment "$work/text.script" -o "$work/damaged-header.exe" \
    "$work/two/." || { fail "vokpack"; return; }
  python3 - "$work/damaged-header.exe" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.index(b"docs\x00")  # the folder's own header, the first after the comment
data[at + 3] = ord("z")
open(sys.argv[1], "wb").write(bytes(data))
PY
  local corrupt='The file "docz" header is corrupt'
  begin_module error-line-then-information "$work/damaged-header.exe"
  drive wait "Script demo" get 103
  mv "$work/driver" "$work/driver-before"
  drive wait "Script demo" set 101 "$(winpath "$work/run/dest")" click 1
  drive wait Error click 1
  drive wait "Script demo" get 103 format 103 0
  shot error-then-information
  local lines line_of_info=-1 n=0 row
  IFS=$'\n' read -r -d '' -a lines <<<"$(value_of "$work/driver" 103 | sed 's/\\n/\n/g')"
  for row in "${lines[@]}"; do
    [ "$row" = "Extracting docz" ] && line_of_info=$n
    n=$((n + 1))
  done
  [ "$line_of_info" -gt 0 ] && drive wait "Script demo" format 103 "$line_of_info"
  drive wait "Script demo" click 1 gone
  finish_module 1
  [ "$(value_of "$work/driver-before" 103)" == "$corrupt\\n" ] ||
    fail "before the installation the message window reads '$(value_of "$work/driver-before" 103)'"
  check_text 103 "^($corrupt\\\\n)+Extracting docz\\\\nExtracting docs.guide\\.txt\\\\nExtracting readme\\.txt\\\\n$"
  check_text format.103.0 '^bold,a00000$'
  check_text "format.103.$line_of_info" '^plain,auto$'
  cmp -s "$work/two/docs/guide.txt" "$work/run/dest/docs/guide.txt" || fail "docs/guide.txt not extracted"
}

# A script whose texts are HTML: a heading, bold words, an entity and a two-item list.
# With the browser control left out (the default of these tests, and what a system
# without the control sees) both dialogs show them as readable plain text in their own
# controls. With the control and its engine allowed, Wine's browser control goes as far
# as it can here (its web engine is not installed, so each text waits up to 10 s for a
# document): whichever way the text ends up, it is shown once, by the browser's host
# window or by the control, never by both or neither.
html_cases() {
  if [ -z "$vokpack" ] || [ ! -x "$vokpack" ]; then
    fail "no native vokpack at '$vokpack': build the linux preset first"
    return
  fi
  mkdir -p "$work/payload"
  printf 'first\n' >"$work/payload/readme.txt"
  printf '%s\r\n' 'Title=HTML demo' \
    'Text=<h2>Welcome</h2><p>Install <b>Demo</b> &amp; friends:</p><ul><li>item one</li><li>item two</li></ul>' \
    'License=Terms' '{' '<p>You <b>agree</b> &amp; accept:</p><ul><li>first rule</li><li>second rule</li></ul>' '}' \
    >"$work/html.script"
  local setup="$work/html-setup.exe"
  "$vokpack" sfx -q --sfx "$probe" --comment "$work/html.script" -o "$setup" "$work/payload/." ||
    { fail "vokpack"; return; }

  begin_module plain-text-fallback "$setup"
  drive wait Terms get 101 view 101
  shot licence-plain-text
  drive wait Terms click 1
  drive wait "HTML demo" get 103 view 103
  shot start-plain-text
  drive wait "HTML demo" click 2
  finish_module 255
  check_text 101 '^You agree & accept:\\n\\n- first rule\\n- second rule'
  check_text view101 '^text$'
  check_text 103 '^Welcome\\n\\nInstall Demo & friends:\\n\\n- item one\\n- item two'
  check_text view103 '^text$'

  # The browser control and its engine allowed (wine-run.sh leaves both out by default).
  WINEDLLOVERRIDES="mscoree=;winemenubuilder.exe=d" begin_module browser-as-far-as-it-goes "$setup"
  drive wait Terms 60000 view 101 get 101
  shot licence-browser-engine-allowed
  drive wait Terms click 1
  drive wait "HTML demo" 60000 view 103 get 103
  shot start-browser-engine-allowed
  drive wait "HTML demo" click 2
  finish_module 255
  check_text view101 '^(browser|text)$'
  check_text view103 '^(browser|text)$'
  # Where the control fell back, the text reads as above; under the browser the control
  # keeps what it had (the licence control starts empty).
  if [ "$(value_of "$work/driver" view101)" = text ]; then
    check_text 101 '^You agree & accept:\\n\\n- first rule\\n- second rule'
  else
    check_text 101 '^$'
  fi
  if [ "$(value_of "$work/driver" view103)" = text ]; then
    check_text 103 '^Welcome\\n\\nInstall Demo & friends:\\n\\n- item one\\n- item two'
  fi
  echo "browser engine allowed: licence shown by $(value_of "$work/driver" view101)," \
       "start text by $(value_of "$work/driver" view103)"
}

# Installers whose data, or whose headers as well, are encrypted, started from the dialog
# and silently: the password typed into the prompt opens them; a wrong one extracts nothing,
# shows the corrupt-data summary and ends with code 3. Cancel in the prompt: for headers the
# comment pass stops as a user break (255, no window left to close); for data the file is
# reported ("Wrong password for") and the pass ends before any poll could turn the cancel
# into a user break, so the code is the one of a run that extracted nothing (1), with the
# summary. With encrypted headers the prompt comes while the dialog opens (the comment pass
# reads the headers); with encrypted data only when the first file is extracted.
encrypted_cases() {
  if [ -z "$vokpack" ] || [ ! -x "$vokpack" ]; then
    fail "no native vokpack at '$vokpack': build the linux preset first"
    return
  fi
  mkdir -p "$work/payload/docs"
  yes 'first line of text' | head -n 3000 >"$work/payload/docs/a.txt"
  head -c 20000 /dev/urandom >"$work/payload/b.bin"
  VOKPW='open sesame' "$vokpack" sfx -q --sfx "$probe" -m 3 --password-env VOKPW \
    -o "$work/data-setup.exe" "$work/payload/." || { fail "vokpack data"; return; }
  VOKPW='open sesame' "$vokpack" sfx -q --sfx "$probe" -m 3 --password-env VOKPW --encrypt-headers \
    -o "$work/headers-setup.exe" "$work/payload/." || { fail "vokpack headers"; return; }

  local row sealed how typed code title="Enter password"
  for row in "data dialog right 0" "data dialog wrong 3" "data silent right 0" "data silent wrong 3" \
             "headers dialog right 0" "headers dialog wrong 3" "headers silent right 0" \
             "headers silent wrong 3" "data dialog cancel 1" "headers silent cancel 255"; do
    read -r sealed how typed code <<<"$row"
    local args=() password='open sesame'
    [ "$how" = silent ] && args=(/s)
    [ "$typed" = wrong ] && password='not it'
    begin_module "$sealed-$how-$typed" "$work/$sealed-setup.exe" "${args[@]}"
    # Only the dialog run waits for Install; the prompt comes before it for encrypted
    # headers, after it for encrypted data.
    if [ "$how" = dialog ] && [ "$sealed" = data ]; then drive wait "$start_title" click 1; fi
    if [ "$typed" = cancel ]; then
      drive wait "$title" click 2
    else
      drive wait "$title" get 102 set 101 "$password"
      shot "$sealed-$how-$typed"
      drive wait "$title" click 1
      check_text 102 "$( [ "$sealed" = data ] && echo 'a\.txt|b\.bin' || echo 'setup\.exe' )"
    fi
    if [ "$how" = dialog ] && [ "$sealed" = headers ] && [ "$typed" != cancel ]; then
      drive wait "$start_title" click 1
    fi
    case $typed in
      right) ;;
      wrong)
        drive wait Error get 65535 click 1
        drive wait "$start_title" get 103 click 1 gone
        check_text 65535 'Some installation files are corrupt'
        check_text 103 'CRC failed in the encrypted file .*\(wrong password \?\)' ;;
      cancel)
        if [ "$sealed" = data ]; then
          drive wait Error get 65535 click 1
          drive wait "$start_title" get 1 get 103 click 1 gone
          check_text 65535 '^Errors encountered while performing the operation'
          check_text 103 'Wrong password for (a\.txt|b\.bin)'
          check_text 1 '^Close$'
        fi ;;
    esac
    finish_module "$code"
    if [ "$typed" = right ]; then
      diff -r "$work/payload" "$work/run" >/dev/null || fail "the extracted files differ from the originals"
    else
      [ -z "$(find "$work/run" -type f)" ] || fail "files left after a $typed password: $(find "$work/run" -type f)"
    fi
  done
}

# The start dialog's own controls on the real module: Cancel while a file is being written,
# the folder browser, a script's silent level 2 and the destination field's autocompletion.
install_cases() {
  if [ -z "$vokpack" ] || [ ! -x "$vokpack" ]; then
    fail "no native vokpack at '$vokpack': build the linux preset first"
    return
  fi
  # A stored file large enough that the extraction is still writing it when Cancel comes:
  # the driver waits for the progress bar to move, sees the file being written, then
  # cancels. (The file has its full length from the start: what shows that it was cut
  # short is the progress below 100.)
  mkdir -p "$work/big"
  truncate -s 300M "$work/big/big.bin"
  "$vokpack" sfx -q --sfx "$probe" -o "$work/big-setup.exe" "$work/big/." || { fail "vokpack big"; return; }
  rm -f "$work/big/big.bin"
  begin_module cancel-while-extracting "$work/big-setup.exe"
  drive wait "$start_title" click 1 progress 104 1 size "$(winpath "$work/run/big.bin")" click 2
  shot cancel-while-extracting
  finish_module 255
  check_text size '^[0-9]+$'
  local progress
  progress=$(value_of "$work/driver" progress)
  [[ "$progress" =~ ^[0-9]+$ ]] && [ "$progress" -lt 100 ] || fail "cancelled at progress '$progress'"
  [ -e "$work/run/big.bin" ] && fail "the partial file was left behind"
  rm -f "$work/big-setup.exe"

  mkdir -p "$work/payload"
  printf 'first\n' >"$work/payload/readme.txt"
  local setup="$work/setup.exe"
  "$vokpack" sfx -q --sfx "$probe" -o "$setup" "$work/payload/." || { fail "vokpack"; return; }

  # Folders beside and above the chosen one: the browser must hand over the one picked.
  mkdir -p "$work/picked/my folder/inner" "$work/picked/my folder/other" "$work/picked/my other"
  local chosen
  chosen=$(winpath "$work/picked/my folder/inner")
  begin_module browse-picks-folder "$setup"
  drive wait "$start_title" click 102
  drive wait "Browse for Folder" pick "$chosen"
  shot browse
  drive wait "Browse for Folder" click 1 wait "$start_title" get 101 click 1 gone
  finish_module 0
  [ "$(value_of "$work/driver" 101)" == "$chosen" ] ||
    fail "the destination reads '$(value_of "$work/driver" 101)', expected '$chosen'"
  cmp -s "$work/payload/readme.txt" "$work/picked/my folder/inner/readme.txt" ||
    fail "readme.txt not extracted into the chosen folder"
  [ -z "$(find "$work/picked" -name readme.txt ! -path '*/my folder/inner/*')" ] ||
    fail "extracted beside the chosen folder"

  begin_module browse-cancelled "$setup"
  drive wait "$start_title" set 101 'Z:\kept\as\typed' click 102
  drive wait "Browse for Folder" click 2 wait "$start_title" get 101 click 2
  finish_module 255
  check_text 101 '^Z:\\kept\\as\\typed$'

  # Silent level 2 from the script: the run starts by itself once the dialog is shown. A
  # destination that cannot be made stops it at the error box, before the Install step
  # disables anything, so the field's state there is the one the silent level left: off at
  # level 2, on at level 0 (where the driver presses Install). Browse stays on in both.
  printf 'x' >"$work/blocker"
  local row level field
  for row in "2 0" "0 1"; do
    read -r level field <<<"$row"
    printf 'Silent=%s\r\nPath=%s\r\n' "$level" "$(winpath "$work/blocker/sub")" >"$work/level.script"
    "$vokpack" sfx -q --sfx "$probe" --comment "$work/level.script" -o "$work/level-setup.exe" \
      "$work/payload/." || { fail "vokpack level $level"; continue; }
    begin_module "silent-$level-destination-field" "$work/level-setup.exe"
    [ "$level" = 0 ] && drive wait "$start_title" click 1
    drive wait Error
    shot "silent-$level-error"
    drive wait "$start_title" enabled 101 enabled 102 get 101
    drive wait Error click 1
    finish_module 1
    check_text enabled.101 "^$field\$"
    check_text enabled.102 '^1$'
    check_text 101 'blocker.sub$'
  done
  printf 'Silent=2\r\nPath=%s\r\n' "$(winpath "$work/run/dest")" >"$work/level.script"
  "$vokpack" sfx -q --sfx "$probe" --comment "$work/level.script" -o "$work/level-setup.exe" \
    "$work/payload/." || { fail "vokpack level 2"; return; }
  begin_module silent-2-starts-by-itself "$work/level-setup.exe"
  finish_module 0
  cmp -s "$work/payload/readme.txt" "$work/run/dest/readme.txt" || fail "readme.txt not extracted"

  # Autocompletion: Wine's shell accepts the call but completes nothing (its SHAutoComplete
  # is a stub), so no drop-down can be seen. What can be seen is the call: Wine's call trace,
  # narrowed to that one function, shows it made on the edit part of the destination field
  # with the file-system flag (0x10).
  "$wine_run" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d shlwapi.SHAutoComplete /f >/dev/null 2>&1
  relay_set=1
  WINEDEBUG=+relay begin_module autocomplete-on-destination "$setup"
  drive wait "$start_title" edit 101 click 2
  finish_module 255
  "$wine_run" reg delete 'HKCU\Software\Wine\Debug' /v RelayInclude /f >/dev/null 2>&1
  relay_set=0
  local edit
  edit=$(value_of "$work/driver" edit.101)
  [ -n "$edit" ] || fail "no edit part in the destination field"
  grep -q "Call shlwapi.SHAutoComplete(${edit},00000010)" "$work/out" ||
    fail "SHAutoComplete not called on the field's edit part $edit: $(grep -a SHAutoComplete "$work/out" | head -n 3)"
}

# tab_to ID: presses Tab (at most 10 times) until control ID of the current window has the
# focus; each place the focus took is kept in $work/focus-path.
tab_to() {
  local n focus
  for n in $(seq 10); do
    rm -f "$work/focus"
    "$wine_run" "$driver" wait "$2" focus >"$work/focus" 2>/dev/null
    focus=$(value_of "$work/focus" focus)
    echo "$focus" >>"$work/focus-path"
    [ "$focus" = "$1" ] && return 0
    "$wine_run" "$driver" wait "$2" key tab >/dev/null 2>&1
  done
  fail "Tab never reached control $1 (focus went: $(tr '\n' ' ' <"$work/focus-path"))"
  return 1
}

# The module used with the keyboard alone, at every stage. Enter on Install, and while the
# file is written Tab to Cancel and Space on it; Enter and Esc while the file is written;
# Tab through the start dialog, Enter on Install, Esc in the replace prompt (a cancel that
# stops the run), then Tab between Close and Cancel and Enter on Close. A cancel must
# remove what was written of the big file.
keyboard_cases() {
  if [ -z "$vokpack" ] || [ ! -x "$vokpack" ]; then
    fail "no native vokpack at '$vokpack': build the linux preset first"
    return
  fi
  mkdir -p "$work/big"
  truncate -s 1G "$work/big/big.bin"
  # PPM-coded zeros: a small installer whose extraction takes seconds, time enough for keys
  # to be pressed one after another while the file is written.
  "$vokpack" sfx -q --sfx "$probe" -m 3 --ppm=always -o "$work/big-setup.exe" "$work/big/." ||
    { fail "vokpack big"; return; }
  rm -f "$work/big/big.bin"
  local big
  big=$(winpath "$work/run/big.bin")

  # One driver run: the extraction would end while a new one starts. Tab from the message
  # window, which has the focus, reaches Cancel: everything else is disabled.
  begin_module tab-while-extracting "$work/big-setup.exe"
  drive wait "$start_title" key enter progress 104 1 size "$big" key tab focus key space
  shot tab-to-cancel-while-extracting
  finish_module 255
  check_text size '^[0-9]+$'
  check_text focus '^2$'
  [ -e "$work/run/big.bin" ] && fail "the partial file was left behind"

  begin_module esc-while-extracting "$work/big-setup.exe"
  drive wait "$start_title" key enter progress 104 1 size "$big" key esc
  shot esc-while-extracting
  finish_module 255
  check_text size '^[0-9]+$'
  [ -e "$work/run/big.bin" ] && fail "the partial file was left behind"
  rm -f "$work/big-setup.exe"

  mkdir -p "$work/payload"
  printf 'first\n' >"$work/payload/readme.txt"
  local setup="$work/setup.exe"
  "$vokpack" sfx -q --sfx "$probe" -o "$setup" "$work/payload/." || { fail "vokpack"; return; }
  begin_module tab-start-then-enter-after-fatal-stop "$setup"
  printf 'old\n' >"$work/run/readme.txt"
  drive wait "$start_title"
  rm -f "$work/focus-path"
  local id
  for id in 2 101 102 1; do
    tab_to "$id" "$start_title" || break
  done
  for id in 101 102 1 2; do
    grep -qx "$id" "$work/focus-path" || fail "Tab never stopped at control $id"
  done
  shot tab-on-install
  drive wait "$start_title" key enter
  drive wait "Confirm file replace" key esc gone
  # The stop takes a moment after the prompt has gone: Close is enabled by then.
  local attempt
  for attempt in $(seq 20); do
    rm -f "$work/driver"
    drive wait "$start_title" enabled 1 get 1 focus
    [ "$(value_of "$work/driver" enabled.1)" = 1 ] && break
    sleep 0.5
  done
  shot close-after-fatal-stop
  rm -f "$work/focus-path"
  tab_to 2 "$start_title" && tab_to 1 "$start_title"
  drive wait "$start_title" key enter
  finish_module 255
  check_text enabled.1 '^1$'
  check_text 1 '^Close$'
  check_text focus '^1$'
  grep -qx old "$work/run/readme.txt" || fail "the existing readme.txt was changed"
}

# near A B: the two numbers differ by at most 3 (pixels lost to the truncating divisions).
near() { [ $(( $1 > $2 ? $1 - $2 : $2 - $1 )) -le 3 ]; }

# geometry_of ID: "x y w h" of a control as the driver printed it.
geometry_of() { value_of "$work/driver" "geometry.$1" | tr ',' ' '; }

# Translated installers: the licence, start, password and replace dialogs in German, Hebrew
# (mirrored) and Japanese, each run in its language's locale so that Wine gives the module
# the Windows code page of the translation; then a start dialog widened by a scale entry.
# The window the driver last read is mirrored for Hebrew and only for Hebrew.
expect_mirroring() {
  local mirrored=$(( 0x$(value_of "$work/driver" exstyle) & 0x400000 ))
  if [ "$1" = he ]; then
    [ "$mirrored" != 0 ] || fail "the Hebrew $2 is not mirrored"
  else
    [ "$mirrored" = 0 ] || fail "the $1 $2 is mirrored"
  fi
}

texts_cases() {
  if [ -z "$vokpack" ] || [ ! -x "$vokpack" ]; then
    fail "no native vokpack at '$vokpack': build the linux preset first"
    return
  fi
  mkdir -p "$work/payload"
  printf 'first\n' >"$work/payload/readme.txt"
  printf 'License=Terms\r\n{\r\nYou agree to everything.\r\n}\r\n' >"$work/texts.script"
  local row code loc start password replace install dpi texts
  # Each language at 96 and 144 DPI (the system's setting, read by every program at its
  # start); the screenshots are named by both.
  for dpi in 96 144; do
  dpi_set=1
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1
  for row in "en|en_US|$start_title|Enter password|Confirm file replace|Install" \
             "de|de_DE|Ombrix – selbstentpackendes Archiv|Kennwort eingeben|Ersetzen bestätigen|Installieren" \
             "he|he_IL|ארכיון Ombrix בחילוץ עצמי|הזנת סיסמה|אישור החלפת קובץ|התקנה" \
             "ja|ja_JP|Ombrix 自己展開アーカイブ|パスワードの入力|ファイルの上書きの確認|インストール"; do
    IFS='|' read -r code loc start password replace install <<<"$row"
    texts=()
    [ "$code" = en ] || texts=(--texts "$root/examples/texts/$code.texts")
    "$vokpack" sfx -q --sfx "$probe" "${texts[@]}" --comment "$work/texts.script" \
      --password secret -o "$work/$code-setup.exe" "$work/payload/." || { fail "vokpack $code"; continue; }
    export VOK_WINE_LOCALE=$loc.UTF-8
    begin_module "$code" "$work/$code-setup.exe"
    mkdir -p "$work/run/dest"
    printf 'old\n' >"$work/run/dest/readme.txt"
    drive wait Terms sleep 700
    shot "$code-$dpi-licence"
    drive wait Terms click 1
    drive wait "$start" get 1 exstyle geometry 0 geometry 1 geometry 102 geometry 104 sleep 700
    shot "$code-$dpi-start"
    drive wait "$start" set 101 "$(winpath "$work/run/dest")" click 1
    drive wait "$password" sleep 700
    shot "$code-$dpi-password"
    drive wait "$password" set 101 secret click 1
    drive wait "$replace" sleep 700
    shot "$code-$dpi-replace"
    drive wait "$replace" click 108
    finish_module 0
    unset VOK_WINE_LOCALE
    # The driver read the texts in the module's code page.
    local cp
    case $code in en|de) cp=1252 ;; he) cp=1255 ;; ja) cp=932 ;; esac
    [ "$(value_of "$work/driver" 1)" == "$(printf '%s' "$install" | iconv -f UTF-8 -t "CP$cp")" ] ||
      fail "the Install button does not read $install in code page $cp"
    expect_mirroring "$code" "start dialog"
    cmp -s "$work/payload/readme.txt" "$work/run/dest/readme.txt" || fail "readme.txt not replaced"
    [ "$code" = de ] && [ "$dpi" = 96 ] && cp "$work/driver" "$work/driver-de"
  done
  done
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
  dpi_set=0

  # The message boxes follow the dialogs: the Hebrew installer's box about a folder it cannot
  # enter is mirrored, with its caption and text translated; the German one is not mirrored.
  # (Wine keeps the same window styles with or without the right-to-left reading flags, so
  # the flags themselves are checked by the Windows front end's unit tests.)
  printf 'x' >"$work/box-blocker"
  local error_caption folder_text
  for row in "he|he_IL|ארכיון Ombrix בחילוץ עצמי|שגיאה|אין גישה לתיקייה" \
             "de|de_DE|Ombrix – selbstentpackendes Archiv|Fehler|Ordner ist nicht zugänglich"; do
    IFS='|' read -r code loc start error_caption folder_text <<<"$row"
    "$vokpack" sfx -q --sfx "$probe" --texts "$root/examples/texts/$code.texts" \
      -o "$work/$code-box-setup.exe" "$work/payload/." || { fail "vokpack $code"; continue; }
    export VOK_WINE_LOCALE=$loc.UTF-8
    begin_module "$code-message-box" "$work/$code-box-setup.exe"
    drive wait "$start" set 101 "$(winpath "$work/box-blocker/sub")" click 1
    drive wait "$error_caption" exstyle get 65535 sleep 700
    shot "$code-message-box"
    drive wait "$error_caption" click 1
    finish_module 1
    unset VOK_WINE_LOCALE
    local cp=1252
    [ "$code" = he ] && cp=1255
    [[ "$(value_of "$work/driver" 65535)" == *"$(printf '%s' "$folder_text" | iconv -f UTF-8 -t "CP$cp")" ]] ||
      fail "the $code message box does not read $folder_text"
    expect_mirroring "$code" "message box"
  done

  # The same German installer with its start dialog widened by a fifth: the dialog and
  # every control's width and horizontal place grow alike, heights and rows stay. (The side
  # picture is left out: a bitmap control takes the size of its bitmap when it gets it.)
  { cat "$root/examples/texts/de.texts"; printf '\n[STARTDLG]\nscale = 120*100\n'; } >"$work/wide.texts"
  "$vokpack" sfx -q --sfx "$probe" --texts "$work/wide.texts" -o "$work/wide-setup.exe" "$work/payload/." ||
    { fail "vokpack wide"; return; }
  export VOK_WINE_LOCALE=de_DE.UTF-8
  begin_module scaled-start "$work/wide-setup.exe"
  drive wait "Ombrix – selbstentpackendes Archiv" geometry 0 geometry 1 geometry 102 geometry 104
  shot de-start-scaled
  drive wait "Ombrix – selbstentpackendes Archiv" click 2
  finish_module 255
  unset VOK_WINE_LOCALE
  local id x y w h x0 y0 w0 h0
  for id in 0 1 102 104; do
    read -r x y w h <<<"$(geometry_of $id)"
    read -r x0 y0 w0 h0 <<<"$(value_of "$work/driver-de" "geometry.$id" | tr ',' ' ')"
    [ -n "$w0" ] && [ -n "$w" ] || { fail "no geometry of $id"; continue; }
    near "$w" $(( w0 * 120 / 100 )) || fail "width of $id is $w, expected about $(( w0 * 120 / 100 )) (from $w0)"
    near "$x" $(( x0 * 120 / 100 )) || fail "x of $id is $x, expected about $(( x0 * 120 / 100 )) (from $x0)"
    near "$h" "$h0" || fail "height of $id is $h, expected about $h0"
    near "$y" "$y0" || fail "y of $id is $y, expected about $y0"
  done
}

# An installer with its own side picture and icon: the licence and start dialogs show the
# picture pixel for pixel (64 colours, which vokpack stores with a palette), read from the
# screen as Windows programs see it; the screenshots show the icon in the title bar.
identity_cases() {
  if [ -z "$vokpack" ] || [ ! -x "$vokpack" ]; then
    fail "no native vokpack at '$vokpack': build the linux preset first"
    return
  fi
  local picture_tool="$root/tests/win32/side-picture.py"
  mkdir -p "$work/payload"
  printf 'first\n' >"$work/payload/readme.txt"
  printf 'License=Terms\r\n{\r\nYou agree to everything.\r\n}\r\n' >"$work/identity.script"
  python3 "$picture_tool" make "$work/side.bmp" && python3 "$picture_tool" icon "$work/app.ico" ||
    { fail "cannot make the picture"; return; }
  "$vokpack" sfx -q --sfx "$probe" --side-picture "$work/side.bmp" --icon "$work/app.ico" \
    --comment "$work/identity.script" \
    -o "$work/identity-setup.exe" "$work/payload/." || { fail "vokpack"; return; }

  begin_module side-picture "$work/identity-setup.exe"
  drive wait Terms screenrect 102 sleep 700
  shot licence
  python3 "$picture_tool" compare "$work/shot.bmp" "$(value_of "$work/driver" screenrect.102)" "$work/side.bmp" ||
    fail "the licence dialog does not show the side picture"
  drive wait Terms click 1
  drive wait "$start_title" screenrect 105 sleep 700
  shot start
  python3 "$picture_tool" compare "$work/shot.bmp" "$(value_of "$work/driver" screenrect.105)" "$work/side.bmp" ||
    fail "the start dialog does not show the side picture"
  drive wait "$start_title" click 2
  finish_module 255
}

case "$kind" in
  start) start_cases ;;
  identity) identity_cases ;;
  encrypted) encrypted_cases ;;
  install) install_cases ;;
  keyboard) keyboard_cases ;;
  html) html_cases ;;
  browser) source "$root/tests/win32/browser-cases.sh" && browser_cases ;;
  texts) texts_cases ;;
  script) script_cases ;;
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
