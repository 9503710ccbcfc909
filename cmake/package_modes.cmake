# Run by cpack after it has installed the files of a package into its staging folder and before it
# archives them (CPACK_PRE_BUILD_SCRIPTS, set in cmake/packaging.cmake): every folder and file gets
# the mode a package gives it, whatever the builder's umask made of it. Folders 0755, the programs in a bin
# folder 0755, every other file 0644. The folders that cpack itself makes on the way to the install
# prefix (usr/, usr/share/) follow the umask otherwise: under 077 the Debian package would hold
# drwx------ ./usr/.
set(staging ${CPACK_TEMPORARY_DIRECTORY})
if(NOT IS_DIRECTORY "${staging}")
    message(FATAL_ERROR "package_modes.cmake: no staging folder ${staging}")
endif()
set(mode_755 OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(mode_644 OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${staging}/*) # folders and files
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${entry} OR entry MATCHES "/bin/[^/]+$")
        file(CHMOD ${entry} PERMISSIONS ${mode_755})
    else()
        file(CHMOD ${entry} PERMISSIONS ${mode_644})
    endif()
endforeach()
file(CHMOD ${staging} PERMISSIONS ${mode_755})
