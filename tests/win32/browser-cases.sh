# The browser path of the start and licence texts, seen end to end: sourced by
# dialog-tests.sh for the kind "browser". The test's own Wine prefix gets the stand-in
# browser control (tests/win32/browser, VOK_BROWSER_DLL) as the class of "Shell.Explorer",
# and the recorder program (VOK_RECORDER) as the user's web browser and mail program and
# as the handler of ".vokdoc" files. The stand-in logs every call the module's host makes;
# browser-log.py checks the host's order, and the documents it kept are compared byte for
# byte with the documents the texts must give.

# The stand-in's class; Shell.Explorer names it instead of the browser Wine brings, which
# stays switched off as well (wine-run.sh's default library overrides).
standin_class='{6B1E29C4-5F0A-4D3B-9C71-2E8A4F5D0B93}'

# reg_escape TEXT: TEXT as a string value of a registry file.
reg_escape() { local t=${1//\\/\\\\}; echo "${t//\"/\\\"}"; }

register_standin() {
  local dll recorder handler scheme reg="$work/standin.reg"
  dll=$(reg_escape "$(winpath "$VOK_BROWSER_DLL")")
  recorder=$(winpath "$VOK_RECORDER")
  handler=$(reg_escape "\"$recorder\" \"%1\"")
  {
    printf 'REGEDIT4\r\n\r\n'
    printf '[HKEY_CLASSES_ROOT\\Shell.Explorer\\CLSID]\r\n@="%s"\r\n\r\n' "$standin_class"
    printf '[HKEY_CLASSES_ROOT\\CLSID\\%s\\InprocServer32]\r\n@="%s"\r\n"ThreadingModel"="Apartment"\r\n\r\n' \
      "$standin_class" "$dll"
    for scheme in http https mailto VokTest.document; do
      printf '[HKEY_CLASSES_ROOT\\%s\\shell\\open\\command]\r\n@="%s"\r\n\r\n' "$scheme" "$handler"
    done
    printf '[HKEY_CLASSES_ROOT\\.vokdoc]\r\n@="VokTest.document"\r\n\r\n'
  } >"$reg"
  "$wine_run" reg import "$(winpath "$reg")" >/dev/null 2>&1 || fail "cannot register the stand-in browser"
}

# The documents the host must build: UTF-8 behind its mark, the head that declares it,
# and for a plain text the style block in front.
bom=$'\xEF\xBB\xBF'
html_head='<html><head><meta http-equiv="content-type" content="text/html; charset=utf-8"></head>'
style_block='<style>body{font-family:"Arial";font-size:12;}</style>'

# expect_document N BYTES: the N-th document the stand-in was given is BYTES exactly.
expect_document() {
  local kept="$work/browser/document-$1.html"
  printf '%s' "$2" >"$work/expected.html"
  if [ ! -f "$kept" ]; then
    fail "no document $1 reached the browser"
  elif ! cmp -s "$kept" "$work/expected.html"; then
    fail "document $1 differs from the one expected: $(od -c "$kept" | head -n 12)"
  fi
}

# check_log CHECK CONTROL [ARG]: browser-log.py's verdict on one control.
check_log() {
  local out
  out=$(python3 "$root/tests/win32/browser-log.py" "$work/browser/calls.log" "$@") || fail "$out"
}

# begin_browser NAME INSTALLER ARGS...: a run with an empty log and nothing handed on.
begin_browser() {
  rm -rf "$work/browser" "$work/handed.txt"
  mkdir -p "$work/browser"
  begin_module "$@"
}

# handed_on: what the recorder was given, one "args=" line per program started, sorted
# (the programs start side by side).
handed_on() {
  sed -n 's/^args=//p' "$work/handed.txt" 2>/dev/null | tr -d '\r' | LC_ALL=C sort
}

browser_cases() {
  if [ -z "$vokpack" ] || [ ! -x "$vokpack" ]; then
    fail "no native vokpack at '$vokpack': build the linux preset first"
    return
  fi
  if [ ! -f "${VOK_BROWSER_DLL:-}" ] || [ ! -f "${VOK_RECORDER:-}" ]; then
    fail "the stand-in browser (VOK_BROWSER_DLL) or the recorder (VOK_RECORDER) is not built"
    return
  fi
  register_standin
  export VOK_BROWSER_DIR VOK_REPORT
  VOK_BROWSER_DIR=$(winpath "$work/browser")
  VOK_REPORT=$(winpath "$work/handed.txt")
  mkdir -p "$work/payload"
  printf 'first\n' >"$work/payload/readme.txt"
  printf 'x' >"$work/local.vokdoc"
  local local_file
  local_file=$(winpath "$work/local.vokdoc")

  # HTML texts: each reaches the control as its document, in the host's order, at once.
  # Links in the licence are judged by the guard: web and mail addresses leave for the
  # user's programs, local files and scripts are refused, new windows are not opened.
  local start_html='<h2>Welcome</h2><p>Install <b>Demo</b> &amp; friends:</p><ul><li>one</li><li>two</li></ul>'
  local licence_html='<p>You <b>agree</b> &amp; accept <a href="http://example.com/terms">the terms</a>.</p>'
  printf '%s\r\n' 'Title=Browser demo' "Text=$start_html" 'License=Terms' '{' "$licence_html" '}' \
    >"$work/html.script"
  "$vokpack" sfx -q --sfx "$probe" --comment "$work/html.script" -o "$work/html-setup.exe" "$work/payload/." ||
    { fail "vokpack html"; return; }

  local events=("navigate http://example.com/terms|cancelled|\"http://example.com/terms\""
                "navigate https://example.com/secure|cancelled|\"https://example.com/secure\""
                "navigate mailto:help@example.com|cancelled|\"mailto:help@example.com\""
                "navigate file:///${local_file//\\//}|cancelled|"
                "navigate $local_file|cancelled|"
                "navigate javascript:alert(1)|cancelled|"
                "navigate about:blank#rules|allowed|"
                "newwindow http://example.com/popup|cancelled|\"http://example.com/popup\""
                "newwindow javascript:open()|cancelled|")
  local row command answer handed steps=()
  for row in "${events[@]}"; do steps+=(browser "${row%%|*}"); done
  begin_browser html-texts "$work/html-setup.exe"
  drive wait Terms view 101 get 101
  shot licence
  drive wait Terms "${steps[@]}"
  drive wait Terms click 1
  drive wait "Browser demo" view 103
  shot start
  drive wait "Browser demo" focusclass tab focusclass tab focusclass tab focusclass tab focusclass tab focusclass rightclick
  drive wait "Browser demo" click 2
  finish_module 255
  check_text view101 '^browser$'
  check_text view103 '^browser$'
  check_text 101 '^$'  # the licence's own control stays empty under the browser
  # Control 1 shows the start text, control 2 the licence.
  check_log order 1
  check_log order 2
  check_log quick 1 2000
  check_log quick 2 2000
  expect_document 1 "$bom$html_head$start_html</html>"
  expect_document 2 "$bom$html_head$licence_html"$'\r\n</html>'
  local answers expected_handed=""
  answers=$(sed -n 's/^browser=//p' "$work/driver" | tr -d '\r')
  local i=0
  for row in "${events[@]}"; do
    IFS='|' read -r command answer handed <<<"$row"
    i=$((i + 1))
    [ "$(sed -n "${i}p" <<<"$answers")" == "$answer" ] ||
      fail "$command: the host answered '$(sed -n "${i}p" <<<"$answers")', expected $answer"
    [ -n "$handed" ] && expected_handed+="$handed"$'\n'
    # Only the blank page's own anchors may move the control.
    if [ "$answer" = cancelled ] && grep -qF "navigation to ${command#* } started" "$work/browser/calls.log"; then
      fail "$command: the control navigated"
    fi
  done
  grep -q 'a new window would open' "$work/browser/calls.log" && fail "a new window was let open"
  # The text is there to be read: Tab goes round the dialog's own controls (the
  # destination's edit part, Browse, Install, Cancel) and never into the browser, and the
  # hidden text control under it is not reached either. A right click gets the control's
  # own context menu: the host gives it no menu handler of its own.
  local focus_walk
  focus_walk=$(sed -n 's/^focusclass=//p' "$work/driver" | tr -d '\r' | tr '\n' ' ')
  for stop in Edit:1001 Button:102 Button:1 Button:2; do
    [[ " $focus_walk" == *" $stop "* ]] || fail "Tab never reached $stop: $focus_walk"
  done
  [[ "$focus_walk" =~ VokStandInBrowser|VokHtmlClassName|Edit:1\ |:103\ |none ]] &&
    fail "Tab reached the text view: $focus_walk"
  grep -q '#1 context menu: site.QueryInterface(IDocHostUIHandler) -> E_NOINTERFACE, the control.s own menu$' \
    "$work/browser/calls.log" || fail "the right click did not reach the control's own menu"
  echo "Tab in the start dialog with the browser shown: $focus_walk"

  local got
  expected_handed=$(printf '%s' "$expected_handed" | LC_ALL=C sort)$'\n'
  for _ in $(seq 50); do
    got=$(handed_on)
    [ "$got"$'\n' == "$expected_handed" ] && break
    sleep 0.2
  done
  [ "$got"$'\n' == "$expected_handed" ] ||
    fail "handed to the user's programs: '$got', expected '${expected_handed%$'\n'}'"

  # Plain texts are made HTML: the style block in front, blank runs and empty lines kept.
  printf '%s\r\n' 'Title=Plain demo' $'Text=Gr\xFC\xDF dich,  reader' 'License=Terms' '{' \
    'First paragraph.' '' 'Second  paragraph.' '}' >"$work/plain.script"
  "$vokpack" sfx -q --sfx "$probe" --comment "$work/plain.script" -o "$work/plain-setup.exe" "$work/payload/." ||
    { fail "vokpack plain"; return; }
  begin_browser plain-texts "$work/plain-setup.exe"
  drive wait Terms view 101
  drive wait Terms click 1
  drive wait "Plain demo" view 103
  shot plain-start
  drive wait "Plain demo" click 2
  finish_module 255
  check_text view101 '^browser$'
  check_text view103 '^browser$'
  check_log order 1
  check_log order 2
  expect_document 1 "$bom$style_block$html_head"$'Gr\xC3\xBC\xC3\x9F dich, &nbsp;reader</html>'
  expect_document 2 "$bom$style_block$html_head"$'First paragraph.<br>Second &nbsp;paragraph.\r\n</html>'

  # A page that never completes: the licence waits its 10 s for a document, then shows the
  # text itself; the start text, whose page completed, stays in the browser.
  VOK_BROWSER_DOCUMENT=never:2 begin_browser licence-never-completes "$work/html-setup.exe"
  drive wait Terms 40000 view 101 get 101
  drive wait Terms click 1
  drive wait "Browser demo" view 103 click 2
  finish_module 255
  check_text view101 '^text$'
  check_text 101 '^You agree & accept the terms \(http://example\.com/terms\)\.'
  check_text view103 '^browser$'
  check_log stalled 2
  check_log order 1

  # A translated, right-to-left start dialog with an HTML text in the Hebrew code page:
  # the document carries it in UTF-8.
  local hebrew_title='ארכיון Ombrix בחילוץ עצמי' hebrew_text='<h2>ברוכים הבאים</h2><p>התקנת <b>הדגמה</b></p>'
  printf 'Text=%s\r\n' "$(printf '%s' "$hebrew_text" | iconv -f UTF-8 -t CP1255)" >"$work/he.script"
  "$vokpack" sfx -q --sfx "$probe" --texts "$root/examples/texts/he.texts" --comment "$work/he.script" \
    -o "$work/he-setup.exe" "$work/payload/." || { fail "vokpack he"; return; }
  export VOK_WINE_LOCALE=he_IL.UTF-8
  begin_browser hebrew-start "$work/he-setup.exe"
  drive wait "$hebrew_title" view 103 exstyle sleep 500
  shot he-start
  drive wait "$hebrew_title" click 2
  finish_module 255
  unset VOK_WINE_LOCALE
  check_text view103 '^browser$'
  expect_mirroring he "start dialog"
  check_log order 1
  expect_document 1 "$bom$html_head$hebrew_text</html>"
}
