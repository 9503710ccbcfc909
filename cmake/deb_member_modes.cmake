# Run by cpack after it has written the Debian package (CPACK_POST_BUILD_SCRIPTS, set in
# cmake/packaging.cmake). A .deb is an ar archive of debian-binary, control.tar.gz and data.tar.gz,
# and CPack records in each member's header the mode its file had in the staging folder, which the
# builder's umask chose. This writes 100644 into every member's mode field, in place, and gives the
# package itself 0644: the same package under any umask.
# An ar archive: "!<arch>\n", then per member a header of 60 characters (the mode is 8 characters at
# 40, the size 10 at 48) and its data, padded to an even length.
find_program(dd dd REQUIRED)
set(mode_field ${CPACK_TOPLEVEL_DIRECTORY}/deb-member-mode)
file(WRITE ${mode_field} "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE ${package} package_size)
    set(header 8)
    while(header LESS package_size)
        file(READ ${package} member_size OFFSET ${header} LIMIT 60)
        string(SUBSTRING "${member_size}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        if(NOT member_size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package} has no ar member header at ${header}")
        endif()
        math(EXPR mode_offset "${header} + 40")
        execute_process(COMMAND ${dd} if=${mode_field} of=${package} bs=1 seek=${mode_offset}
            conv=notrunc status=none COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
    file(CHMOD ${package} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(REMOVE ${mode_field})
