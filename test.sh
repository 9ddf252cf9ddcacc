#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, form, soak,
# end-to-end, install and Wayland tests in the Release build, then the unit
# and form tests again in a build with AddressSanitizer, its leak check and
# UndefinedBehaviorSanitizer, and the end-to-end tests against the real
# programs of that build. The Debian package, which is installed on the
# system itself, has a test of its own: scripts/test-package.sh.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
jobs="$(nproc)"

scripts/build.sh -DBUILD_TESTING=ON
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DSANITIZE=ON >/dev/null
cmake --build build-sanitize --parallel "$jobs"
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs" --timeout 300 --label-regex "unit|e2e"
