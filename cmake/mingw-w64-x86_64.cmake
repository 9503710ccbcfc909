# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: its "posix"
# thread model gives std::thread, which the tests use), and runs what it builds under Wine.
#   cmake --preset windows      (or: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALVERIN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALVERIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVERIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVERIN_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALVERIN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each .exe runs alone: libgcc, libstdc++ and winpthread are linked in (-static-libgcc and
# -static-libstdc++ alone would still need libwinpthread-1.dll), so only system DLLs are imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Wine runs the programs and the tests (through cmake/wine-run.sh), in a prefix of its own inside
# the build tree and without its debug messages. (With those off, a program that misses a DLL ends
# with status 53 and prints nothing: the static link above is what prevents that.) Its menu builder
# is off: it would write the prefix's Start-menu entries and file types into the user's home folder
# (.desktop and .menu files), outside the build tree. Every Wine run of the build has this
# environment (cmake/cross_testing.cmake, tests/programs/CMakeLists.txt).
find_program(TALVERIN_WINE wine)
if(TALVERIN_WINE)
    set(TALVERIN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    set(TALVERIN_WINE_ENVIRONMENT WINEPREFIX=${TALVERIN_WINE_PREFIX} WINEDEBUG=-all
        WINEDLLOVERRIDES=winemenubuilder.exe=d)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${TALVERIN_WINE_ENVIRONMENT}
        /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
