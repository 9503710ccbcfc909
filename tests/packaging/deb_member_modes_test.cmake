# cmake/deb_member_modes.cmake on an ar archive that the test writes into WORK (a folder of the
# build tree): members of 0600, of even and odd sizes (an odd one is padded to the next header),
# come out 0644 with their bytes and the archive's size unchanged, and the archive itself 0644.
#   cmake -DSOURCE=<source folder> -DWORK=<folder> -DAR=<ar> -P deb_member_modes_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/members)
set(members debian-binary control.tar.gz data.tar.gz)
file(WRITE ${WORK}/members/debian-binary "2.0\n") # 4 bytes
file(WRITE ${WORK}/members/control.tar.gz "odd") # 3 bytes: a padding byte follows
file(WRITE ${WORK}/members/data.tar.gz "the last member\n")
foreach(member IN LISTS members)
    file(CHMOD ${WORK}/members/${member} PERMISSIONS OWNER_READ OWNER_WRITE)
endforeach()
set(package ${WORK}/test.deb)
# U: the members' own modes in their headers, as CPack records them.
execute_process(COMMAND ${AR} rcU ${package} ${members} WORKING_DIRECTORY ${WORK}/members
    COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${package} PERMISSIONS OWNER_READ OWNER_WRITE)
file(SIZE ${package} size_before)

set(CPACK_PACKAGE_FILES ${package} ${WORK}/not-a-package.zip) # only the .deb is touched
set(CPACK_TOPLEVEL_DIRECTORY ${WORK})
include(${SOURCE}/cmake/deb_member_modes.cmake)

execute_process(COMMAND ${AR} tv ${package} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
list(LENGTH lines count)
if(NOT count EQUAL 3)
    message(FATAL_ERROR "expected 3 members, got:\n${listing}")
endif()
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^rw-r--r-- ")
        message(FATAL_ERROR "a member is not of mode 0644:\n${listing}")
    endif()
endforeach()
file(SIZE ${package} size_after)
if(NOT size_after EQUAL size_before)
    message(FATAL_ERROR "the archive's size changed from ${size_before} to ${size_after}")
endif()
file(MAKE_DIRECTORY ${WORK}/out)
execute_process(COMMAND ${AR} x ${package} WORKING_DIRECTORY ${WORK}/out COMMAND_ERROR_IS_FATAL ANY)
foreach(member IN LISTS members)
    file(SHA256 ${WORK}/members/${member} expected)
    file(SHA256 ${WORK}/out/${member} actual)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "the member ${member} changed")
    endif()
endforeach()
execute_process(COMMAND stat -c %a ${package} OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT mode STREQUAL "644")
    message(FATAL_ERROR "the archive is of mode ${mode}, not 644")
endif()
