# What the cross builds for Linux on other processors share: Debian's cross compiler for
# TALVERIN_CROSS_TRIPLE (g++-<triple>), its libraries in /usr/<triple>, and qemu-user to run what
# it builds (Debian: qemu-user). Included by the toolchain file of each processor.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TALVERIN_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TALVERIN_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TALVERIN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user runs the programs and the tests, finding the dynamic loader and the libraries in the
# cross compiler's folder.
find_program(TALVERIN_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR})
if(TALVERIN_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TALVERIN_QEMU} -L /usr/${TALVERIN_CROSS_TRIPLE})
endif()
