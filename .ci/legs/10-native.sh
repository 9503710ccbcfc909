#!/usr/bin/env bash
# Every test of the dev build (the ci workflow: the README's dev test run and the exhaustive and
# memory tests that it leaves out), the bundled examples, and the tests under the sanitizers.
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
ensure_packages cmake ninja-build g++ libgtest-dev go-md2man groff-base man-db

echo "-- Build and run every test (dev build, warnings are errors; ci test preset)"
cmake --workflow --preset ci --fresh

echo "-- Bundled examples (release preset)"
cmake --workflow --preset examples --fresh

echo "-- Install right after the examples"
check_install build/release "${linux_installed_files[@]}"

echo "-- Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --workflow --preset sanitize --fresh
