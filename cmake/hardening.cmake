# The Linux release builds, which the Debian package ships, get the hardening Debian's own packages
# have: checked C library calls and a read-only relocation table. Neither costs the programs
# measurable time (their work is reading and writing through their own buffers).
if(NOT WIN32 AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT TALVERIN_SANITIZE AND NOT TALVERIN_FUZZ)
    add_compile_definitions(_FORTIFY_SOURCE=2)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
