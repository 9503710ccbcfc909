# Cross-builds for 64-bit Arm (aarch64), little-endian without SSE2, with Debian's
# g++-aarch64-linux-gnu, and runs what it builds under qemu-aarch64: the tests of the portable
# masks and line-end search beside the eight-byte paths.
#   cmake --preset aarch64    (or: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TALVERIN_CROSS_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
