#!/usr/bin/env bash
# The paths that the native x86-64 build never takes, each built and tested: the portable code on
# x86-64 (TALVERIN_PORTABLE), and cross builds for aarch64 (little-endian, no SSE2) and s390x
# (big-endian), their tests run under qemu-user with GoogleTest built from Debian's sources.
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
ensure_packages cmake ninja-build g++ libgtest-dev googletest qemu-user go-md2man groff-base \
    g++-aarch64-linux-gnu g++-s390x-linux-gnu

echo "-- Portable paths on x86-64 (portable preset)"
cmake --workflow --preset portable --fresh

echo "-- aarch64: cross-built, tests under qemu-aarch64"
cmake --workflow --preset aarch64 --fresh

echo "-- s390x: cross-built, tests under qemu-s390x"
cmake --workflow --preset s390x --fresh
