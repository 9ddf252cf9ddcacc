#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, form, soak,
# end-to-end, install and Wayland tests in the Release build (and in CI the
# Debian package), then the unit and form tests again in a build with
# AddressSanitizer, its leak check and UndefinedBehaviorSanitizer, and the
# end-to-end tests against the real programs of that build.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
jobs="$(nproc)"

scripts/build.sh -DBUILD_TESTING=ON
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300

# The Debian package is installed on the system itself, so only CI (as root) tries it.
if [ "${CI:-}" = "true" ]; then scripts/test-package.sh; fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DSANITIZE=ON >/dev/null
cmake --build build-sanitize --parallel "$jobs"
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs" --timeout 300 --label-regex "unit|e2e"
