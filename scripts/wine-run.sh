#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix (made on first use).
# The prefix is sealed: its shell folders (Desktop, Documents, ...) are real folders inside
# it rather than links into the user's home, and Wine's menu builder never runs, so what
# the tests make (shortcuts, menu entries) stays in the prefix.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
export WINEARCH=${WINEARCH:-win64}  # win32 for the i686 build, in a prefix of its own
export WINEDEBUG=${WINEDEBUG:--all}
# The browser control (ieframe) and its engine (mshtml) are left out unless the caller
# asks for them: Wine's web engine is not installed here, so the control would come up
# without ever giving a document, and every text would wait out the installer's 10 s for
# it before falling back to plain text.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,ieframe=};winemenubuilder.exe=d"
# Wine turns Windows names into Unix names through the Unix locale: without a UTF-8 one,
# names outside ASCII cannot be made. C.UTF-8 is on every Debian machine; the caller's
# locale must not change what the tests see (dates, numbers, names). A test that shows a
# translated installer names the locale (and so the Windows code page) in VOK_WINE_LOCALE.
export LC_ALL=${VOK_WINE_LOCALE:-C.UTF-8}
unset LANGUAGE

# Debian's `wine` starts every program with the 32-bit loader whenever 32-bit Wine is
# installed, and that loader is an i386 program: on a machine whose kernel does not run
# 32-bit code it fails even for a 64-bit program. A 64-bit prefix is therefore run by the
# 64-bit loader itself (which still hands a 32-bit program to the 32-bit one).
wine=wine
if [ "$WINEARCH" = win64 ]; then
  for loader in /usr/lib/wine/wine64 "$(command -v wine64)"; do
    if [ -n "$loader" ] && [ -x "$loader" ]; then
      export WINELOADER=$loader
      wine=$loader
      break
    fi
  done
fi

# Replaces the prefix's links to the user's folders (find does not follow them) by empty
# folders of its own, and keeps Wine from updating the prefix later (an update would make
# the links again).
seal_prefix() {
  local link
  find "$WINEPREFIX/drive_c/users" -type l -print0 |
    while IFS= read -r -d '' link; do rm -f "$link" && mkdir "$link"; done
  echo disable >"$WINEPREFIX/.update-timestamp"
}

# Tests run side by side: only one of them may make the prefix, the others wait for it.
if [ ! -f "$WINEPREFIX/.sealed" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.sealed" ]; then
    "$wine" wineboot -i >/dev/null 2>&1
    wineserver -w
    seal_prefix
    touch "$WINEPREFIX/.sealed"
  fi
  flock -u 9
  exec 9>&-
fi
exec "$wine" "$@"
