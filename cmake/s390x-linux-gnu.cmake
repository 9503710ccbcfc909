# Cross-builds for 64-bit IBM Z (s390x), a big-endian processor without SSE2, with Debian's
# g++-s390x-linux-gnu, and runs what it builds under qemu-s390x: the tests of the portable,
# byte-at-a-time paths on a big-endian machine.
#   cmake --preset s390x      (or: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TALVERIN_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
