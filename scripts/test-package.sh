#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, starts both installed
# viewers under Xvfb and in MATE's screensaver, and removes the package
# again. Needs root (or sudo); CI runs it after the other tests.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/xserver.sh
scripts/install-deps.sh test
scripts/install-deps.sh package
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

scripts/build.sh -DBUILD_TESTING=ON
# A package of an earlier build must not stand in for this one.
rm -f build/metaballs_*.deb
(cd build && cpack -G DEB >/dev/null)
packages=(build/metaballs_*.deb)
[ "${#packages[@]}" -eq 1 ] && [ -f "${packages[0]}" ] || { echo "FAIL: cpack made no single package: ${packages[*]}"; exit 1; }
package="${packages[0]}"
# Debian's own checks of the package, the pedantic ones too: nothing to say.
lintian --pedantic --fail-on error,warning,info,pedantic "$package" || { echo "FAIL: lintian finds faults in $package"; exit 1; }

# Reproducible: the same tree, packaged again once the clock has moved on, gives the same bytes.
first="$(mktemp)"
unpacked="$(mktemp -d)"
trap 'rm -rf "$first" "$unpacked"' EXIT
cp "$package" "$first"
start="$(date +%s)"
while [ "$(date +%s)" -le "$((start + 1))" ]; do sleep 0.1; done
(cd build && cpack -G DEB >/dev/null)
cmp -s "$package" "$first" || { echo "FAIL: two builds of the same tree give different packages"; exit 1; }

# The packaged programs: hardened as Debian builds them, stripped as it strips them.
dpkg-deb -x "$package" "$unpacked"
for program in "$unpacked"/usr/bin/{orlume,quellet} "$unpacked"/usr/libexec/xscreensaver/{orlume,quellet}; do
  viewer="${program#"$unpacked"}"
  readelf -h "$program" | grep -q 'Type: *DYN' || { echo "FAIL: $viewer is not position-independent"; exit 1; }
  readelf -l "$program" | grep -q GNU_RELRO && readelf -d "$program" | grep -q BIND_NOW ||
    { echo "FAIL: $viewer lacks full RELRO"; exit 1; }
  symbols="$(readelf --dyn-syms -W "$program")"
  grep -q __stack_chk_fail <<<"$symbols" || { echo "FAIL: $viewer has no stack protector"; exit 1; }
  grep -q '__[a-z]*printf_chk' <<<"$symbols" || { echo "FAIL: $viewer calls no fortified functions"; exit 1; }
  sections="$(readelf -S -W "$program")"
  ! grep -qE ' \.(comment|note|symtab|debug_info) ' <<<"$sections" || { echo "FAIL: $viewer is not stripped as Debian strips"; exit 1; }
done
echo "the package is lintian-clean, reproducible, hardened and stripped"

suggests="$(dpkg-deb -f "$package" Suggests)"
[ "$suggests" = "xscreensaver | mate-screensaver" ] || { echo "FAIL: the package suggests '$suggests'"; exit 1; }

installed=""
cleanup() {
  rm -rf "$first" "$unpacked"
  stop_xvfb
  if [ -n "$installed" ]; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q metaballs >/dev/null || true
  fi
}
trap cleanup EXIT
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$package" >/dev/null
installed=yes
start_xvfb

fail=0
for viewer in orlume quellet; do
  "/usr/bin/$viewer" 2>/dev/null &
  program=$!
  window="$(window_of_pid "$program")"
  kill -TERM "$program" 2>/dev/null || true
  status=0
  wait "$program" || status=$?
  if [ -z "$window" ] || [ "$status" -ne 0 ]; then
    echo "FAIL: installed $viewer (window: ${window:-none}, status $status)"
    fail=1
  else
    echo "installed $viewer starts and ends cleanly"
  fi
  # As screensaver frameworks find it: the screensaver program their theme entry names, which loads no toolkit.
  hack="/usr/libexec/xscreensaver/$viewer"
  if ! grep -qx "Exec=$hack --root" "/usr/share/applications/screensavers/$viewer.desktop" ||
     readelf -d "$hack" | grep -q 'NEEDED.*libQt' || [ "$("$hack" --version)" != "$("/usr/bin/$viewer" --version)" ]; then
    echo "FAIL: the installed theme entry or screensaver program $hack of $viewer"
    fail=1
  else
    echo "installed $hack is $viewer's screensaver program, without the toolkit, and its theme entry runs it"
  fi
done
# MATE's screensaver runs only programs from its hack folders: the installed
# ones, which it finds through their theme entries.
METABALLS_INSTALLED=1 build/tests/framework_test --gtest_filter='EachTheme/MateScreensaver.*' --gtest_brief=1 ||
  { echo "FAIL: MATE's screensaver does not run the installed viewers"; fail=1; }
[ "$fail" -eq 0 ] && echo "1 passed, 0 failed: the package installs and its programs run, also in MATE's screensaver"
exit "$fail"
