#!/usr/bin/env bash
# The fuzz targets, built with clang and libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, each run for TALVERIN_FUZZ_SECONDS (30 s unless set); any finding fails
# the run, and its input is left in build/fuzz/fuzz-runs/<target>/findings.
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
ensure_packages cmake ninja-build clang go-md2man groff-base
# libFuzzer and llvm-symbolizer come in packages named after clang's major version.
llvm_version="$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
ensure_packages "libclang-rt-${llvm_version}-dev" "llvm-${llvm_version}"

echo "-- Fuzz targets (fuzz preset, ${TALVERIN_FUZZ_SECONDS:-30} s each)"
cmake --workflow --preset fuzz --fresh
