# Writes the Windows installer, an MSI for one user (packaging/windows/talverin-tools.wxs.in), from
# cpack's staging folder: the same files as the zip archive, in the same folders. Included by
# cmake/windows_packages.cmake, which CPack's External generator runs.
#
# The MSI is the same, byte for byte, for the same sources and tools: its package code is derived
# from what it holds, its files carry the commit's time, and wixl and msibuild run under faketime
# with the clock stopped at the commit's time, which they write as the package's creation and save
# times.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/msi-work)
set(installer ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi)
file(REMOVE_RECURSE ${work})
file(REMOVE ${installer})
file(COPY ${CPACK_TEMPORARY_DIRECTORY}/ DESTINATION ${work}/files)

set(PRODUCT_NAME "TALVERIN input tools")
set(PRODUCT_VERSION ${CPACK_PACKAGE_VERSION})
set(MANUFACTURER "${CPACK_PACKAGE_VENDOR}")
set(REGISTRY_KEY "Software\\${PRODUCT_NAME}")
# Product and package codes are name-based UUIDs in a namespace of this project's own.
set(uuid_namespace 263B690F-C394-4672-A52E-9FE4E55D9F18)
string(UUID PRODUCT_CODE NAMESPACE ${uuid_namespace} NAME "product ${PRODUCT_VERSION}" TYPE SHA1
    UPPER)
set(PRODUCT_CODE "{${PRODUCT_CODE}}")

# msi_name(<variable> <name> <folder>): the name as the MSI's File and Directory tables hold it.
# Every entry needs an 8.3 name, which Windows Installer uses only on a volume without long names
# or with SHORTFILENAMES set: a name that is not one itself gets "SHORT~1.EXT|long name", the
# number counting such names in the folder.
function(msi_name variable name folder)
    string(FIND "${name}" "." dot REVERSE)
    if(dot EQUAL -1)
        set(stem "${name}")
        set(extension "")
    else()
        string(SUBSTRING "${name}" 0 ${dot} stem)
        math(EXPR after_dot "${dot} + 1")
        string(SUBSTRING "${name}" ${after_dot} -1 extension)
    endif()
    string(LENGTH "${stem}" stem_length)
    string(LENGTH "${extension}" extension_length)
    if(stem MATCHES "^[A-Za-z0-9_-]+$" AND stem_length LESS_EQUAL 8
            AND extension MATCHES "^[A-Za-z0-9_-]*$" AND extension_length LESS_EQUAL 3)
        set(${variable} "${name}" PARENT_SCOPE)
        return()
    endif()
    foreach(part stem extension)
        string(TOUPPER "${${part}}" ${part})
        string(REGEX REPLACE "[^A-Z0-9_-]" "" ${part} "${${part}}")
    endforeach()
    string(SUBSTRING "${stem}" 0 6 stem)
    string(SUBSTRING "${extension}" 0 3 extension)
    if(NOT DEFINED msi_short_names_${folder})
        set(msi_short_names_${folder} 0)
    endif()
    math(EXPR number "${msi_short_names_${folder}} + 1")
    set(msi_short_names_${folder} ${number} PARENT_SCOPE)
    set(short "${stem}~${number}")
    if(NOT extension STREQUAL "")
        string(APPEND short ".${extension}")
    endif()
    set(${variable} "${short}|${name}" PARENT_SCOPE)
endfunction()

# file_version(<variable> <program>): the file version of a Windows program, "1.2.3.0", read from
# the VS_FIXEDFILEINFO of its version resource (signature 0xFEEF04BD, then the structure's version,
# then the version's high and low 32 bits, each two 16-bit numbers, low half first, little-endian).
function(file_version variable program)
    file(READ ${program} bytes HEX)
    string(FIND "${bytes}" "bd04effe" signature)
    math(EXPR odd "${signature} % 2")
    if(signature EQUAL -1 OR odd)
        message(FATAL_ERROR "${program} has no version resource")
    endif()
    math(EXPR version_at "${signature} + 16")
    string(SUBSTRING "${bytes}" ${version_at} 16 words)
    set(numbers)
    foreach(at 4 0 12 8)
        string(SUBSTRING "${words}" ${at} 4 little_endian)
        string(SUBSTRING "${little_endian}" 2 2 high)
        string(SUBSTRING "${little_endian}" 0 2 low)
        math(EXPR number "0x${high}${low}")
        list(APPEND numbers ${number})
    endforeach()
    list(JOIN numbers "." version)
    set(${variable} ${version} PARENT_SCOPE)
endfunction()

# The File elements of each folder's component; a file in any other folder stops the build, as
# the installer would leave it out.
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${work}/files ${work}/files/*)
list(SORT entries)
set(TOP_FILES)
set(BIN_FILES)
set(DOCS_FILES)
set(EXAMPLES_FILES)
set(content_hashes)
set(file_version_queries)
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^((bin|docs|examples)/)?[A-Za-z0-9_.-]+$")
        message(FATAL_ERROR "The Windows installer has no place for ${entry}: "
            "add its folder to packaging/windows/talverin-tools.wxs.in")
    endif()
    get_filename_component(folder ${entry} DIRECTORY)
    get_filename_component(name ${entry} NAME)
    string(REPLACE "/" "_" id "${entry}")
    if(folder STREQUAL "")
        set(list_name TOP)
    else()
        string(TOUPPER ${folder} list_name)
    endif()
    msi_name(name "${name}" ${list_name})
    string(APPEND ${list_name}_FILES
        "        <File Id=\"${id}\" Name=\"${name}\" Source=\"files/${entry}\"/>\n")
    # wixl leaves the File table's Version and Language empty; a program without them counts as
    # unversioned, and an unversioned file never replaces a versioned one: a newer version would
    # leave the older version's programs in place.
    if(entry MATCHES "^bin/.*[.]exe$")
        file_version(version ${work}/files/${entry})
        list(APPEND file_version_queries -q "UPDATE `File` SET `Version` = '${version}', \
`Language` = '1033' WHERE `File` = '${id}'")
    endif()
    file(SHA256 ${work}/files/${entry} hash)
    string(APPEND content_hashes "${entry} ${hash}\n")
endforeach()
foreach(list_name TOP BIN DOCS EXAMPLES)
    string(REGEX REPLACE "\n$" "" ${list_name}_FILES "${${list_name}_FILES}")
endforeach()

msi_name(INSTALL_FOLDER_NAME "${PRODUCT_NAME}" PROGRAMS)
set(source ${work}/talverin-tools.wxs)
configure_file(${CPACK_TALVERIN_INSTALLER_SOURCE} ${source} @ONLY)

# The user's PATH entry. The name's prefix: "=" sets the variable when installing, "-" removes it
# when uninstalling, and no "*" makes it the user's own (HKCU\Environment), not the system's. The
# value's ";[~]" puts the bin folder in front of the user's PATH there is (the system's PATH still
# comes first); uninstalling removes that entry and its ";" alone. (Appended last, as "[~];", its
# removal under Wine leaves the ";" before it.) Windows Installer announces the change to running
# programs (WM_SETTINGCHANGE), so that a Command Prompt opened afterwards from Explorer or the
# Start menu finds the programs.
file(WRITE ${work}/Environment.idt
    "Environment\tName\tValue\tComponent_\n"
    "s72\tl255\tL255\ts72\n"
    "Environment\tEnvironment\n"
    "UserPath\t=-PATH\t[BINDIR];[~]\tBinFolder\n")

# The note for Windows users, opened in Notepad at the end of an install started by a double-click
# (the sequence and its condition are in the .wxs file). Type 226: a program started by its
# command line (34) in INSTALLDIR, asynchronously, not waited for (64 + 128): its failure does
# not fail the installation.
file(WRITE ${work}/CustomAction.idt
    "Action\tType\tSource\tTarget\n"
    "s72\ti2\tS72\tS255\n"
    "CustomAction\tAction\n"
    "OpenWindowsNote\t226\tINSTALLDIR\t\"[WindowsFolder]notepad.exe\" \"[#WINDOWS.txt]\"\n")

file(READ ${source} installer_text)
file(READ ${work}/Environment.idt environment_text)
file(READ ${work}/CustomAction.idt custom_action_text)
string(UUID package_code NAMESPACE ${uuid_namespace}
    NAME "package ${installer_text}${environment_text}${custom_action_text}${content_hashes}"
    TYPE SHA1 UPPER)

execute_process(COMMAND ${CPACK_TALVERIN_TOUCH} -d @${CPACK_TALVERIN_SOURCE_DATE_EPOCH} ${entries}
    WORKING_DIRECTORY ${work}/files COMMAND_ERROR_IS_FATAL ANY)
string(TIMESTAMP stopped_clock "%Y-%m-%d %H:%M:%S" UTC) # of SOURCE_DATE_EPOCH (packaging.cmake)
set(at_commit_time ${CMAKE_COMMAND} -E env TZ=UTC NO_FAKE_STAT=1 FAKETIME_DONT_FAKE_MONOTONIC=1
    ${CPACK_TALVERIN_FAKETIME} -f "${stopped_clock}")
execute_process(COMMAND ${at_commit_time} ${CPACK_TALVERIN_WIXL} --arch x64 --output ${installer}
        ${source}
    WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
# Adds the Environment and CustomAction tables and the programs' versions (the language of their
# version resources is US English), and sets the package code (wixl draws a random one) with the
# same subject, author and platform as wixl wrote.
execute_process(COMMAND ${at_commit_time} ${CPACK_TALVERIN_MSIBUILD} ${installer}
        -i ${work}/Environment.idt -i ${work}/CustomAction.idt ${file_version_queries}
        -s "${PRODUCT_NAME}" "${MANUFACTURER}" "x64;1033" "{${package_code}}"
    WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
list(APPEND CPACK_EXTERNAL_BUILT_PACKAGES ${installer})
