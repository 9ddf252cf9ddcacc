#!/usr/bin/env bash
# Checks that a viewer's options are told alike everywhere: the options its
# --help lists (declared once, in the program), those its screensaver
# program's --help lists, the manual page's OPTIONS and the switches its
# XScreenSaver settings file sets.
# Usage: options_test.sh PROGRAM SCREENSAVER-PROGRAM MANUAL-PAGE SETTINGS-FILE
set -euo pipefail
program="$1" hack="$2" manual="$3" settings="$4"

# "name argument" per option, the argument in lower case, as --help lists them.
from_help() {
  "$1" --help | sed -nE 's/^  (-h, )?--([a-z-]+)( ([A-Z]+))?  .*/\2 \4/p' | tr 'A-Z' 'a-z' | sed 's/ $//' | sort
}
# The same from the entries of the manual page's OPTIONS section: the line after each .TP.
from_manual() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$1" | sed -n '/^\.TP/{n;p}' | sed -E 's/\\-/-/g; s/"//g' |
    sed -nE 's/^\.B[IR]* (-h *, *)?--([a-z-]+)( +([a-z]+))?.*/\2 \4/p' | sed 's/ $//' | sort
}

help="$(from_help "$program")"
fail=0
[ -n "$help" ] || { echo "FAIL: $program --help lists no options"; exit 1; }
[ "$(from_help "$hack")" = "$help" ] || { echo "FAIL: the screensaver program's options differ:"; diff <(echo "$help") <(from_help "$hack"); fail=1; }
[ "$(from_manual "$manual")" = "$help" ] || { echo "FAIL: the manual page's OPTIONS differ from --help:"; diff <(echo "$help") <(from_manual "$manual"); fail=1; }
# Every switch the settings dialog sets is one of the program's.
for option in $(grep -oE 'arg(-set)?="--[a-z-]+' "$settings" | sed 's/.*--//'); do
  grep -qE "^$option( |$)" <<<"$help" || { echo "FAIL: $settings sets --$option, which the program does not take"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "$(basename "$program"): the options agree in --help, the manual page and the settings file"
exit "$fail"
