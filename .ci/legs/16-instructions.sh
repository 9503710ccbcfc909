#!/usr/bin/env bash
# A slowdown fails the run: callgrind counts the instructions of the four programs on every shape of
# the benchmark's 10 MB inputs, built with GCC and with clang, and the run fails when a count is
# more than 2% above its line in bench/instruction_baseline.txt or a converter runs fewer than 12
# (GCC) or 11 (clang) times fewer instructions than its classic stdio version. The counts do not
# depend on how busy the machine is. bench/README.md says how to update the baseline.
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
ensure_packages cmake ninja-build g++ clang valgrind python3 libbenchmark-dev go-md2man groff-base

echo "-- Instruction counts with GCC against the baseline (instructions preset)"
cmake --workflow --preset instructions --fresh

echo "-- Instruction counts with clang against the baseline (instructions-clang preset)"
cmake --workflow --preset instructions-clang --fresh
