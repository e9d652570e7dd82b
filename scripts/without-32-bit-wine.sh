#!/usr/bin/env bash
# Runs a command as Wine would run on a machine whose kernel does not execute 32-bit x86
# programs: in a mount namespace of its own, every i386 program of Wine's (its 32-bit
# loader and server) is covered by a file that the kernel refuses with "Exec format
# error", as such a kernel refuses the real ones. A 64-bit run that still needs the 32-bit
# loader then fails here as it would there.
#   without-32-bit-wine.sh --check     exit 0 if this can be done here; else print why, exit 1
#   without-32-bit-wine.sh COMMAND...  run COMMAND so
set -u
wine_dir=/usr/lib/wine

# The i386 programs of Wine's folder: 32-bit ELF files for machine 3 (bytes 4 and 18).
i386_programs() {
  local f
  for f in "$wine_dir"/*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    [ "$(od -An -tx1 -j0 -N5 "$f" 2>/dev/null | tr -d ' \n')" = 7f454c4601 ] || continue
    [ "$(od -An -tu2 -j18 -N2 "$f" 2>/dev/null | tr -d ' ')" = 3 ] && printf '%s\n' "$f"
  done
}

namespace() {
  if [ "$(id -u)" = 0 ]; then unshare -m "$@"; else unshare -r -m "$@"; fi
}

if [ "${1:-}" = --check ]; then
  [ -n "$(i386_programs)" ] || { echo "no 32-bit Wine programs in $wine_dir to hide"; exit 1; }
  namespace mount --bind /dev/null /dev/null 2>/dev/null ||
    { echo "this user cannot make a mount namespace (unshare -m)"; exit 1; }
  exit 0
fi
[ $# -gt 0 ] || { echo "usage: $0 --check | COMMAND..." >&2; exit 2; }

if [ -z "${VOK_IN_NAMESPACE:-}" ]; then
  refused=$(mktemp) || exit 1
  # The kernel's answer to an ELF file for a machine it does not run: a 96-byte
  # program whose machine field is 0 ("no machine").
  printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$refused"
  chmod 755 "$refused"
  status=0
  VOK_IN_NAMESPACE=$refused namespace bash "$0" "$@" || status=$?
  rm -f "$refused"
  exit "$status"
fi

while IFS= read -r program; do
  mount --bind "$VOK_IN_NAMESPACE" "$program" || { echo "cannot hide $program" >&2; exit 1; }
done < <(i386_programs)
unset VOK_IN_NAMESPACE
exec "$@"
