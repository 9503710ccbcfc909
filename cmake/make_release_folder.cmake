# Makes the release folder FOLDER from the committed sources in SOURCE: the Debian packages for
# amd64 and arm64, the Windows installer and zip archive, the source archive, the release notes
# (the newest section of CHANGELOG.md) and SHA256SUMS, which `sha256sum -c SHA256SUMS` checks in
# the folder. Two runs from two clones of the same commit give the same folder byte for byte: every
# package takes its times from the commit (cmake/reproducible.cmake), and the source archive is
# git's, with the commit's time and git's order, compressed without a name or time. Run by the
# release-folder target (cmake/release_folder.cmake) as
#   cmake -DSOURCE=... -DBINARY=... -DFOLDER=... -DVERSION=1.0.0 -DGIT=git -P make_release_folder.cmake
#
# The packages come from builds of their own presets (release, aarch64 and windows) in BINARY/deb,
# BINARY/deb-arm64 and BINARY/windows; the cross builds leave out their tests, which the aarch64 and
# windows workflows run under qemu and Wine.
cmake_minimum_required(VERSION 3.25)

foreach(variable SOURCE BINARY FOLDER VERSION GIT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make_release_folder.cmake needs -D${variable}=...")
    endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)

# run(<command>...): runs a command in SOURCE; its failure stops the release with its own messages.
function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "The release folder is not made: this failed (${status}):\n  ${command}")
    endif()
endfunction()

# A release is of a commit: the packages and the source archive must hold the same sources.
execute_process(COMMAND ${GIT} status --porcelain --untracked-files=no
    WORKING_DIRECTORY ${SOURCE} OUTPUT_VARIABLE changes RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The release folder is made from a git checkout: ${SOURCE} is none")
endif()
if(NOT changes STREQUAL "")
    message(FATAL_ERROR "The working tree has changes that the source archive would not hold; "
        "commit them first:\n${changes}")
endif()
# The notes first: a version without its section in CHANGELOG.md stops here, before any build.
set(notes ${BINARY}/RELEASE-NOTES.md)
talverin_release_notes(${notes} ${SOURCE}/CHANGELOG.md ${VERSION})

set(deb_build ${BINARY}/deb)
set(arm64_build ${BINARY}/deb-arm64)
set(windows_build ${BINARY}/windows)
message(STATUS "The Debian package, in ${deb_build}")
run(${CMAKE_COMMAND} --preset release -B ${deb_build})
run(${CMAKE_COMMAND} --build ${deb_build})
run(${CMAKE_CPACK_COMMAND} --config ${deb_build}/CPackConfig.cmake -B ${deb_build}/packages)
message(STATUS "The Debian package for arm64, cross-built, in ${arm64_build}")
run(${CMAKE_COMMAND} --preset aarch64 -B ${arm64_build} -DBUILD_TESTING=OFF)
run(${CMAKE_COMMAND} --build ${arm64_build})
run(${CMAKE_CPACK_COMMAND} --config ${arm64_build}/CPackConfig.cmake -B ${arm64_build}/packages)
message(STATUS "The Windows programs, zip archive and installer, in ${windows_build}")
run(${CMAKE_COMMAND} --preset windows -B ${windows_build} -DBUILD_TESTING=OFF)
run(${CMAKE_COMMAND} --build ${windows_build})
run(${CMAKE_CPACK_COMMAND} --config ${windows_build}/CPackConfig.cmake -B ${windows_build}/packages)

# git gives each entry its mode from the commit's (0755 or 0644 files, 0755 folders) less tar.umask,
# which is set here rather than taken from the builder's configuration.
message(STATUS "The source archive, from git")
set(source_archive ${BINARY}/talverin-tools-${VERSION}.tar.gz)
execute_process(
    COMMAND ${GIT} -c tar.umask=0022 archive --format=tar --prefix=talverin-tools-${VERSION}/ HEAD
    COMMAND gzip -9n
    WORKING_DIRECTORY ${SOURCE} OUTPUT_FILE ${source_archive} RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0")
    message(FATAL_ERROR "git archive | gzip failed (${statuses}): no source archive")
endif()

set(files
    ${deb_build}/packages/talverin-tools_${VERSION}_amd64.deb
    ${arm64_build}/packages/talverin-tools_${VERSION}_arm64.deb
    ${windows_build}/packages/talverin-tools-${VERSION}-windows-x86_64.msi
    ${windows_build}/packages/talverin-tools-${VERSION}-windows-x86_64.zip
    ${source_archive}
    ${notes})
# The folder 0755 and its files 0644, whatever the umask.
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
file(CHMOD ${FOLDER} PERMISSIONS ${file_mode} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
set(sums "")
foreach(file IN LISTS files)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "The build made no ${file}")
    endif()
    file(COPY ${file} DESTINATION ${FOLDER} FILE_PERMISSIONS ${file_mode})
endforeach()
file(GLOB names RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT names)
foreach(name IN LISTS names)
    file(SHA256 ${FOLDER}/${name} sum)
    string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${FOLDER}/SHA256SUMS "${sums}")
file(CHMOD ${FOLDER}/SHA256SUMS PERMISSIONS ${file_mode})
message(STATUS "The release folder ${FOLDER}:\n${sums}")
