#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: both
# programs, a valid launcher, a manual page that mandoc finds no fault in and
# AppStream metadata for each, icons at every hicolor size, and the hack and
# theme entry that screensaver frameworks run.
# Usage: install_test.sh BUILD-DIRECTORY
set -euo pipefail
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
# The build writes the icon sizes it draws, one list for it and for this test.
IFS=';' read -r -a sizes < "$1/icon-sizes.txt"
[ "${#sizes[@]}" -gt 0 ] || { echo "FAIL: no icon sizes in $1/icon-sizes.txt"; exit 1; }
fail=0
for viewer in orlume quellet; do
  [ -x "$prefix/bin/$viewer" ] || { echo "FAIL: bin/$viewer"; fail=1; }
  launcher="$prefix/share/applications/$viewer.desktop"
  desktop-file-validate "$launcher" || { echo "FAIL: $launcher does not validate"; fail=1; }
  grep -q "^StartupWMClass=$viewer$" "$launcher" || { echo "FAIL: StartupWMClass in $launcher"; fail=1; }
  manual="$prefix/share/man/man6/$viewer.6.gz"
  [ -s "$manual" ] || { echo "FAIL: $manual"; fail=1; }
  zcat "$manual" | grep -q "^\.SH KEYS AND CONTROLS" || { echo "FAIL: $manual tells no keys"; fail=1; }
  lint="$(mandoc -T lint "$manual" 2>&1)" && [ -z "$lint" ] || { echo "FAIL: mandoc finds faults in $manual: $lint"; fail=1; }
  zcat "$manual" | grep -q "^\.SH ENVIRONMENT" || { echo "FAIL: $manual tells no environment"; fail=1; }
  zcat "$manual" | grep -q "^\.SH AUTHOR" && zcat "$manual" | grep -q "^\.SH COPYRIGHT" ||
    { echo "FAIL: $manual names no author or copyright"; fail=1; }
  zcat "$manual" | grep -A1 "^\.SH NAME" | grep -q "screensaver" || { echo "FAIL: apropos screensaver misses $manual"; fail=1; }
  metainfo="$prefix/share/metainfo/invalid.example.metaballs.$viewer.metainfo.xml"
  appstreamcli validate --no-net "$metainfo" >/dev/null || { echo "FAIL: $metainfo does not validate"; fail=1; }
  grep -q "<launchable type=\"desktop-id\">$viewer.desktop</launchable>" "$metainfo" || { echo "FAIL: $metainfo launches no $viewer.desktop"; fail=1; }
  config="$prefix/share/xscreensaver/config/$viewer.xml"
  xmllint --noout "$config" || { echo "FAIL: $config is not well-formed"; fail=1; }
  grep -q "<screensaver name=\"$viewer\"" "$config" && grep -q '<command arg="--root"/>' "$config" ||
    { echo "FAIL: $config does not start $viewer on the root"; fail=1; }
  # The settings dialog heads a program with the credit that ends its description.
  grep -B1 '</_description>' "$config" | head -1 | grep -qE '^Written by .+; [0-9]{4}\.$' ||
    { echo "FAIL: $config ends its description with no credit"; fail=1; }
  # Where screensaver frameworks look for their programs and theme entries.
  # The screensaver program there is one of its own, which loads no toolkit.
  hack="$prefix/libexec/xscreensaver/$viewer"
  [ -x "$hack" ] && [ ! -L "$hack" ] || { echo "FAIL: $hack is not a program of its own"; fail=1; }
  ! readelf -d "$hack" | grep -q 'NEEDED.*libQt' || { echo "FAIL: $hack needs the toolkit"; fail=1; }
  [ "$("$hack" --version)" = "$("$prefix/bin/$viewer" --version)" ] || { echo "FAIL: $hack does not run"; fail=1; }
  theme="$prefix/share/applications/screensavers/$viewer.desktop"
  desktop-file-validate --no-hints "$theme" || { echo "FAIL: $theme does not validate"; fail=1; }
  grep -qx "Exec=$hack --root" "$theme" && grep -qx "TryExec=$hack" "$theme" && grep -qx 'Categories=Screensaver;' "$theme" ||
    { echo "FAIL: $theme does not run $hack --root as a screensaver"; fail=1; }
  for size in "${sizes[@]}"; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$viewer.png"
    [ -s "$icon" ] || { echo "FAIL: $icon"; fail=1; }
  done
done
# GNOME Shell's extension, where the shell finds it, for the shell it names.
extension="$prefix/share/gnome-shell/extensions/metaballs-desktop@metaballs"
jq -e '.uuid == "metaballs-desktop@metaballs" and (.["shell-version"] | index("43"))' "$extension/metadata.json" >/dev/null &&
  [ -s "$extension/extension.js" ] || { echo "FAIL: $extension is not GNOME Shell 43's extension"; fail=1; }
# The README's autostart entry, made as it says on a fresh home, is a valid
# entry that does nothing once the viewer is gone.
home="$prefix/home"
mkdir -p "$home"
step="$(sed -n '/^mkdir -p ~\/.config\/autostart$/,/^```$/p' "$(dirname "$0")/../README.md" | sed '$d')"
[ -n "$step" ] || { echo "FAIL: the README has no autostart step"; fail=1; }
HOME="$home" bash -euc "$step"
entry="$home/.config/autostart/orlume-background.desktop"
desktop-file-validate "$entry" || { echo "FAIL: the README's autostart entry does not validate"; fail=1; }
grep -qx 'TryExec=orlume' "$entry" && grep -qx 'Exec=orlume --background' "$entry" ||
  { echo "FAIL: the README's autostart entry does not start the background only where orlume is installed"; fail=1; }
# The entries' own names, not their actions'.
names="$(for entry in "$prefix"/share/applications/*.desktop; do sed -n '1,/^$/{/^Name=/p}' "$entry"; done | sort -u | wc -l)"
[ "$names" -eq 2 ] || { echo "FAIL: the two launchers need names of their own"; fail=1; }
[ "$fail" -eq 0 ] && echo "installed layout is complete"
exit "$fail"
