#!/usr/bin/env bash
# The tests built with the other compiler: clang, optimised with the release flags (checked C
# library calls on), warnings as errors; every test but the memory tests, the exhaustive proof of
# the number writer included.
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
ensure_packages cmake ninja-build clang libgtest-dev go-md2man groff-base

echo "-- Build and run the tests with clang (clang preset)"
cmake --workflow --preset clang --fresh
