#!/usr/bin/env bash
# Line coverage of numbers/, textstream/, converters/ and restart/ by the tests: printed, per file
# with the lines that no test reaches and per folder, so that a change that leaves code untested
# shows in the log.
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
ensure_packages cmake ninja-build g++ libgtest-dev gcovr python3 go-md2man groff-base

echo "-- Build and run the tests instrumented for coverage (coverage preset)"
cmake --workflow --preset coverage --fresh

echo "-- Line coverage by the tests"
cmake --build --preset coverage-report
