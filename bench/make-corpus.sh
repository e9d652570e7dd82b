#!/usr/bin/env bash
# Builds the benchmark corpus from files every Linux machine has: a tar of /usr/include
# (source), a tar of ELF binaries from /usr/bin, and a large text (manual pages and
# documentation as plain text). Each is cut to SIZE_MB (default 32) so runs stay short.
# Usage: bench/make-corpus.sh [DIR] [SIZE_MB]   (default DIR: /tmp/vok-corpus)
set -euo pipefail
dir=${1:-/tmp/vok-corpus}
size_mb=${2:-32}
limit=$((size_mb * 1024 * 1024))
mkdir -p "$dir"

tar -cf - -C /usr include 2>/dev/null | head -c "$limit" > "$dir/source.tar" || true

elves=()
for f in /usr/bin/*; do
  [ -f "$f" ] && [ ! -L "$f" ] && head -c 4 "$f" | grep -q $'\x7fELF' && elves+=("${f#/}")
done
tar -cf - -C / "${elves[@]}" 2>/dev/null | head -c "$limit" > "$dir/binaries.tar" || true

{
  find /usr/share/man -name '*.gz' -print0 2>/dev/null | sort -z | xargs -0 zcat -f 2>/dev/null
  find /usr/share/doc -type f \( -name '*.txt' -o -name 'README*' -o -name 'NEWS*' -o -name 'changelog*' \) \
    -print0 2>/dev/null | sort -z | xargs -0 zcat -f 2>/dev/null
} | head -c "$limit" > "$dir/text.txt" || true

ls -l "$dir"
