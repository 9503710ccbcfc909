# The tests of a cross build, run by the toolchain file's emulator (Wine for Windows, qemu-user
# for other processors): GoogleTest built from the sources of Debian's googletest package with the
# same toolchain (libgtest-dev is built for this machine), and for Windows a Wine prefix made ready
# at configure time and room for Wine's start in test discovery.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "The tests of this cross build run under an emulator, which was not found "
        "(Debian: wine for Windows, qemu-user for other processors)")
endif()

set(TALVERIN_GOOGLETEST_SOURCE /usr/src/googletest/googletest CACHE PATH
    "GoogleTest's sources (Debian package googletest), built for the cross build's tests")
if(NOT EXISTS ${TALVERIN_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are not in ${TALVERIN_GOOGLETEST_SOURCE} "
        "(Debian: googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is not part of the installed programs" FORCE)
add_subdirectory(${TALVERIN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(library gtest gtest_main) # named as find_package(GTest) names them
    if(NOT TARGET GTest::${library})
        add_library(GTest::${library} ALIAS ${library})
    endif()
endforeach()

# An emulated listing of a test executable is slow to start; on a busy two-core machine, Wine's
# especially.
set(TALVERIN_DISCOVERY_TIMEOUT 300)

if(NOT WIN32)
    return()
endif()

# A new prefix takes Wine several seconds to set up; done once here, before the first test
# executable is listed, it keeps the first discoveries from running into their time limit.
# (The prefix and Wine's environment are the toolchain file's, cmake/mingw-w64-x86_64.cmake.)
if(NOT EXISTS ${TALVERIN_WINE_PREFIX}/system.reg)
    message(STATUS "Preparing the Wine prefix ${TALVERIN_WINE_PREFIX}")
    # Wine itself, not the emulator: its server must have ended, and so written the prefix's
    # registry, when this returns.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${TALVERIN_WINE_ENVIRONMENT}
        ${TALVERIN_WINE} wineboot --init
        RESULT_VARIABLE wineboot_status OUTPUT_QUIET ERROR_QUIET)
    if(NOT wineboot_status EQUAL 0 OR NOT EXISTS ${TALVERIN_WINE_PREFIX}/system.reg)
        message(FATAL_ERROR "Wine could not prepare ${TALVERIN_WINE_PREFIX}")
    endif()
endif()
