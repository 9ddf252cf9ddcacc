#!/usr/bin/env bash
# Runs the README's test command as a newcomer does, on a Debian 12 system
# that holds nothing but apt and git: a minimal bookworm tree made with
# mmdebstrap, a clone of this repository's committed HEAD inside it, and
# ./test.sh run there as its root user, so that a package missing from the
# project's own install lists turns it red. Needs root (or sudo), as
# Debian's clean-chroot builders do; the tree is removed on every exit path.
# Usage: scripts/test-fresh.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repository="$PWD"

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "The fresh tree needs root, and sudo is not available." >&2; exit 1; }
  exec sudo "$0" "$@"
fi
scripts/install-deps.sh fresh

# The tree's packages come from where this machine's own come from.
sources=()
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$list" ] && sources+=("$list")
done
[ ${#sources[@]} -gt 0 ] || { echo "This machine names no apt sources for the fresh tree." >&2; exit 1; }

tree="$(mktemp -d /var/tmp/metaballs-fresh.XXXXXX)"
mounted=()
cleanup() {
  # Whatever the tests left running inside the tree goes first, then its mounts.
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$tree" ] && kill -KILL "$pid" 2>/dev/null || true
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount --recursive --lazy "${mounted[$i]}" 2>/dev/null || true
  done
  # And any that a program the tests started left behind (a file system in
  # user space whose daemon was killed), deepest first.
  local point
  for point in $(awk -v tree="$tree/" 'index($2, tree) == 1 {print $2}' /proc/mounts | sort -r); do
    umount --lazy "$point" 2>/dev/null || true
  done
  rm -rf --one-file-system "$tree"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "Making a minimal Debian 12 tree (apt and git) in $tree"
mmdebstrap --quiet --variant=apt --include=git bookworm "$tree" "${sources[@]}" </dev/null
git clone --quiet "$repository" "$tree/root/metaballs"

# The kernel's file systems, as a booted system has them: processes, devices
# (shared memory for the X server's frames among them) and sysfs.
for point in proc sys dev; do
  case "$point" in
    proc) mount -t proc proc "$tree/proc" ;;
    sys) mount --rbind /sys "$tree/sys" && mount --make-rslave "$tree/sys" ;;
    dev) mount --rbind /dev "$tree/dev" && mount --make-rslave "$tree/dev" ;;
  esac
  mounted+=("$tree/$point")
done

echo "Running ./test.sh in the fresh tree"
chroot "$tree" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c 'cd /root/metaballs && ./test.sh'
