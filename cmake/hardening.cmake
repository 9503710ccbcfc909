# The Linux release builds, which the Debian package ships, get the hardening that Debian builds
# its own packages with (dpkg-buildflags): a stack protector, checked C library calls, a
# position-independent program and a read-only relocation table bound at start. The instruction
# check measures these builds: bench/README.md gives the stack protector's cost.
if(NOT WIN32 AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT TALVERIN_SANITIZE AND NOT TALVERIN_FUZZ)
    add_compile_definitions(_FORTIFY_SOURCE=2)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
