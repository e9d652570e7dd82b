#!/usr/bin/env bash
# Static checks of the built Windows module, read from its PE headers with the cross
# objdump; the module itself is never run (the i686 build cannot run on the build host).
#   check-module.sh <check> <module.exe> <objdump> [argument]
# checks: machine <i386|x86-64>, subsystem, hardening, imports, size <max bytes or 0>,
#         manifest <asInvoker|requireAdministrator> (needs the cross windres beside objdump)
set -euo pipefail

check=$1
module=$2
objdump=$3
argument=${4:-}

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$module" ] || fail "no module at $module"

# The 16-bit value at a file offset, little-endian.
u16_at() { od -An -tu2 -j "$1" -N2 --endian=little "$module" | tr -d ' '; }
u32_at() { od -An -tu4 -j "$1" -N4 --endian=little "$module" | tr -d ' '; }

headers() { "$objdump" -p "$module"; }

case "$check" in
  machine)
    # The COFF header follows the "PE\0\0" signature at the offset stored at 0x3C.
    pe=$(u32_at 60)
    [ "$(u32_at "$pe")" = 17744 ] || fail "no PE signature at offset $pe"
    machine=$(u16_at $((pe + 4)))
    case "$argument" in
      i386) want=332; format=pei-i386 ;;       # IMAGE_FILE_MACHINE_I386 0x014C
      x86-64) want=34404; format=pei-x86-64 ;; # IMAGE_FILE_MACHINE_AMD64 0x8664
      *) fail "unknown machine '$argument'" ;;
    esac
    [ "$machine" = "$want" ] || fail "machine field is $machine, expected $want ($argument)"
    grep -q "file format $format" <<<"$("$objdump" -f "$module")" || fail "objdump does not see $format"
    echo "machine: $argument"
    ;;

  subsystem)
    line=$(headers | grep -E '^Subsystem') || fail "no Subsystem line"
    echo "$line"
    grep -q '(Windows GUI)' <<<"$line" || fail "not a GUI program: $line"
    ;;

  hardening)
    value=$(headers | awk '/^DllCharacteristics/ { print $2 }')
    [ -n "$value" ] || fail "no DllCharacteristics"
    echo "DllCharacteristics: 0x$value"
    flags=$((16#$value))
    (( flags & 0x40 )) || fail "DYNAMIC_BASE (0x40) missing"
    (( flags & 0x100 )) || fail "NX_COMPAT (0x100) missing"
    # A relocatable image needs its base relocations; without them the flag is a lie and
    # the loader cannot move the image.
    relocations=$(headers | awk '/Base Relocation Directory/ { print $4 }')
    [ -n "$relocations" ] && [ $((16#$relocations)) -gt 0 ] || fail "no base relocations"
    echo "base relocations: 0x$relocations bytes"
    # The stack protector's failure handler, and the library-search calls looked up by
    # name (the newest one and the fallbacks for systems without it).
    for text in "stack smashing detected" SetDefaultDllDirectories SetDllDirectoryA SetSearchPathMode; do
      grep -q -a "$text" "$module" || fail "\"$text\" not found in the module"
      echo "carries: $text"
    done
    ;;

  imports)
    allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|shlwapi|ole32|oleaut32|advapi32|msvcrt|api-ms-win-.*)\.dll$'
    dlls=$(headers | awk '/DLL Name:/ { print $3 }')
    [ -n "$dlls" ] || fail "no import table"
    bad=0
    for dll in $dlls; do
      lower=$(echo "$dll" | tr 'A-Z' 'a-z')
      if [[ "$lower" =~ $allowed ]]; then
        echo "import: $dll"
      else
        echo "import outside the system DLLs: $dll" >&2
        bad=1
      fi
    done
    [ $bad = 0 ] || fail "the module imports from a DLL that is not part of the system"
    ;;

  size)
    bytes=$(stat -c %s "$module")
    echo "module size: $bytes bytes ($(( (bytes + 1023) / 1024 )) KiB)"
    if [ "${argument:-0}" -gt 0 ] && [ "$bytes" -gt "$argument" ]; then
      fail "the module is $bytes bytes, above the limit of $argument"
    fi
    ;;

  manifest)
    # The resource compiler lists the module's resources; the manifest is resource 1 of
    # type 24 (RT_MANIFEST). Its text is stored as it is, so its parts are found in the file.
    windres=${objdump%objdump}windres
    rc=$("$windres" -i "$module" -O rc 2>/dev/null) || fail "$windres cannot read the resources"
    # A here-string, not a pipe: grep -q stops reading at its first match, and under
    # pipefail the writer's broken pipe would fail the check now and then.
    grep -Eq '^1 (24|MANIFEST)\b' <<<"$rc" || fail "no manifest resource (1, type 24)"
    for part in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' '<dpiAware' \
                '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
                "<requestedExecutionLevel level=\"$argument\""; do
      grep -qaF "$part" "$module" || fail "the manifest lacks: $part"
      echo "manifest: $part"
    done
    ;;

  *) fail "unknown check '$check'" ;;
esac
