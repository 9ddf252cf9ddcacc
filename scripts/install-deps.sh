#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any are missing.
# Usage: scripts/install-deps.sh [build|test|bench|package|fresh|all]
set -euo pipefail

build_packages=(cmake g++ make pkgconf qt6-base-dev libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-xinerama0-dev libxcb-shape0-dev libxcb-util-dev libxcb-ewmh-dev libxcb-icccm4-dev libwayland-dev wayland-protocols libsystemd-dev fonts-dejavu-core)
test_packages=(libgtest-dev xvfb xserver-xephyr x11-xserver-utils sway sway-backgrounds grim wtype swayidle swaylock jq openbox marco mate-settings-daemon-common caja xfwm4 xfdesktop4 pcmanfm pcmanfm-qt dbus-daemon dconf-gsettings-backend dconf-service libglib2.0-bin xcompmgr xdotool libx11-dev libxdamage-dev libxfixes-dev libxres-dev xscreensaver xsecurelock i3lock xautolock xss-lock python3-gi gir1.2-gdkpixbuf-2.0 dbus-bin mate-screensaver mandoc desktop-file-utils appstream libxml2-utils weston qt6-wayland dpkg-dev x11-utils)
# Plasma's parts and GNOME's shell without what they recommend, which is
# most of a KDE or GNOME desktop; and PipeWire's daemon and GStreamer's
# reader of its streams, with which mutter adds monitors while the shell
# runs, without the session manager they recommend.
lean_test_packages=(kwin-x11 kwin-wayland plasma-workspace plasma-desktop gnome-shell gjs pipewire-bin gstreamer1.0-pipewire gir1.2-gstreamer-1.0)
bench_packages=(libbenchmark-dev libx11-dev libxext-dev sway wtype xcompmgr libgtest-dev openbox libxdamage-dev xscreensaver-data xvfb python3 xdotool x11-utils weston qt6-wayland)
package_packages=(dpkg-dev xvfb xdotool x11-utils lintian mate-screensaver dbus-daemon)
fresh_packages=(mmdebstrap git)

lean=()
case "${1:-build}" in
  build) wanted=("${build_packages[@]}") ;;
  test)  wanted=("${build_packages[@]}" "${test_packages[@]}"); lean=("${lean_test_packages[@]}") ;;
  bench) wanted=("${build_packages[@]}" "${bench_packages[@]}") ;;
  package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
  fresh) wanted=("${fresh_packages[@]}") ;;
  all)   wanted=("${build_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}" "${package_packages[@]}" "${fresh_packages[@]}")
         lean=("${lean_test_packages[@]}") ;;
  *) echo "usage: $0 [build|test|bench|package|fresh|all]" >&2; exit 2 ;;
esac

not_installed() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
  done
}
mapfile -t missing < <(not_installed "${wanted[@]}")
mapfile -t missing_lean < <(not_installed "${lean[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_lean[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "This system has no apt-get. Please install these packages (Debian 12 names): ${missing[*]} ${missing_lean[*]}" >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Installing ${missing[*]} ${missing_lean[*]} needs root, and sudo is not available." >&2
  exit 1
fi

echo "Installing: ${missing[*]} ${missing_lean[*]}"
"${as_root[@]}" apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
if [ ${#missing_lean[@]} -gt 0 ]; then
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing_lean[@]}"
fi
