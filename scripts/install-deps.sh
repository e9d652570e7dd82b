#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian 12 machine.
# Checks first, so a second run on a prepared machine returns at once. The shipped module
# is a 32-bit program: where the kernel runs 32-bit x86 programs (asked first, with nothing
# installed) Debian's 32-bit Wine is added too, and whether this machine runs the module
# under it is probed once (scripts/probe-i686.sh) and printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

for p in g++ cmake ninja-build make googletest libgtest-dev libbenchmark-dev zlib1g-dev liblzma-dev \
         g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64 xvfb xauth x11-apps imagemagick \
         gzip xz-utils python3 python3-pytest clang osslsigncode openssl fonts-wqy-microhei culmus locales; do
  have_pkg "$p" || need+=("$p")
done

# 32-bit Wine: wine32 of the i386 architecture, next to the 64-bit one, only where the
# kernel runs i386 programs. Elsewhere it could never run, and once installed Debian's
# `wine` would start everything through it.
want32=0 add386=0
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  if why=$(bash "$here/probe-i686.sh" --kernel); then
    want32=1
    dpkg --print-foreign-architectures | grep -qx i386 || add386=1
    have_pkg wine32:i386 || need+=(wine32:i386)
  else
    echo "32-bit Wine is not installed: $why."
  fi
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ ${#need[@]} -gt 0 ]; then
  [ "$add386" = 0 ] || $SUDO dpkg --add-architecture i386
  pkgs=()
  for p in "${need[@]}"; do [ "$p" = wine32:i386 ] || pkgs+=("$p"); done
  $SUDO apt-get update -qq
  [ ${#pkgs[@]} -eq 0 ] || $SUDO apt-get install -y -qq --no-install-recommends "${pkgs[@]}" >/dev/null
  # Without 32-bit Wine everything else still works; the probe below says what is missing.
  if [ "$want32" = 1 ] && ! have_pkg wine32:i386; then
    $SUDO apt-get install -y -qq --no-install-recommends wine32:i386 >/dev/null ||
      echo "could not install wine32:i386"
  fi
  rm -f "$here/../build/i686-probe"  # what was installed may change the answer
fi

# The dialog tests show translated installers under Wine, which takes the Windows code
# page of a program from its Unix locale: these locales must exist.
for loc in de_DE he_IL ja_JP; do
  locale -a 2>/dev/null | grep -qix "$loc.utf-\?8" || $SUDO localedef -i "$loc" -f UTF-8 "$loc.UTF-8" ||
    echo "could not make the locale $loc.UTF-8"
done

bash "$here/probe-i686.sh"
