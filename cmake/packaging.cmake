# Packages of what cmake/install.cmake installs (cpack, or the presets deb and windows): on Linux a
# Debian package of the programs, their manual pages, README, copyright, changelog and sample
# files; for Windows a zip archive of the four programs, their guides as text, the README, the
# changelog, a note for Windows users, the copyright file and the sample files, and an installer
# (MSI) of the same files for one user, with Start-menu and Send To shortcuts. All are reproducible: their time stamps are the
# commit's (cmake/reproducible.cmake), their entries in a fixed order, owned by root.
set(CPACK_PACKAGE_NAME talverin-tools)
set(CPACK_PACKAGE_VENDOR "TALVERIN tools developers")
set(CPACK_PACKAGE_CONTACT "${TALVERIN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The modes in the packages are the build's, not the umask's: the staged folders and files get
# 0755 and 0644 (the programs 0755) before cpack archives them.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_modes.cmake)
# cpack runs apart from this configuration: it gets the same SOURCE_DATE_EPOCH through this file,
# which also refuses to package a version that has no section in CHANGELOG.md as it stands when
# cpack runs (every package carries the changelog, the Debian one as its own changelog).
set(TALVERIN_CPACK_SETTINGS ${PROJECT_BINARY_DIR}/CPackSettings.cmake)
file(WRITE ${TALVERIN_CPACK_SETTINGS}.new
    "set(ENV{SOURCE_DATE_EPOCH} ${TALVERIN_SOURCE_DATE_EPOCH})\n"
    "include(\"${PROJECT_SOURCE_DIR}/cmake/changelog.cmake\")\n"
    "talverin_require_version_section(\"${PROJECT_SOURCE_DIR}/CHANGELOG.md\" ${PROJECT_VERSION})\n")
configure_file(${TALVERIN_CPACK_SETTINGS}.new ${TALVERIN_CPACK_SETTINGS} COPYONLY)
set(CPACK_PROJECT_CONFIG_FILE ${TALVERIN_CPACK_SETTINGS})

if(WIN32)
    # CPack's own zip records the builder's user and group, and CPack has no MSI generator of
    # Debian's tools: cmake/windows_packages.cmake writes both from cpack's staging folder.
    set(CPACK_GENERATOR External)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/windows_packages.cmake)
    # The External generator always copies its own description of the packages (a .json file of
    # their names and contents, which nothing here reads) beside them: the windows-packages
    # target (below) and the release folder run cpack in a folder of its own and take the zip
    # archive and the installer alone from there.
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x86_64)
    set(windows_packages ${PROJECT_BINARY_DIR}/packages/${CPACK_PACKAGE_FILE_NAME}) # see below
    find_program(TALVERIN_ZIP zip REQUIRED)
    find_program(TALVERIN_TOUCH touch REQUIRED)
    set(CPACK_TALVERIN_ZIP ${TALVERIN_ZIP})
    set(CPACK_TALVERIN_TOUCH ${TALVERIN_TOUCH})
    # The installer: wixl and msibuild of msitools, under faketime (cmake/windows_installer.cmake).
    find_program(TALVERIN_WIXL wixl REQUIRED)
    find_program(TALVERIN_MSIBUILD msibuild REQUIRED)
    find_program(TALVERIN_FAKETIME faketime REQUIRED)
    set(CPACK_TALVERIN_WIXL ${TALVERIN_WIXL})
    set(CPACK_TALVERIN_MSIBUILD ${TALVERIN_MSIBUILD})
    set(CPACK_TALVERIN_FAKETIME ${TALVERIN_FAKETIME})
    set(CPACK_TALVERIN_INSTALLER_SOURCE
        ${PROJECT_SOURCE_DIR}/packaging/windows/talverin-tools.wxs.in)
    set(CPACK_TALVERIN_SOURCE_DATE_EPOCH ${TALVERIN_SOURCE_DATE_EPOCH})
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALVERIN_PACKAGE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION science)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    if(CMAKE_CROSSCOMPILING)
        # A cross build (cmake/linux-cross.cmake) makes the package of its processor, under Debian's
        # name of it (aarch64: arm64; s390x: s390x), its Depends found in the cross compiler's
        # libraries.
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
        if(CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
            set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
        endif()
        set(CPACK_TALVERIN_CROSS_TRIPLE ${TALVERIN_CROSS_TRIPLE})
        list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cross_depends.cmake)
    else()
        # Depends: the C and C++ libraries the programs were linked with.
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    endif()
    # The ar headers of the .deb record its members' modes as the umask left them: set to 0644.
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_member_modes.cmake)
    # The extended description, in lines of at most 80 characters, after the summary line.
    string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Converters of seismic event files (MP250, SPA, RDB) into TALVERIN points"
        "files: norite, dacite and gneiss; and restart, which carries the solved"
        "boundary results of a model over to a new model.")
endif()

include(CPack)

if(WIN32)
    # windows-packages (the last step of the windows workflow): the zip archive and the installer in
    # the build folder, and nothing beside them. cpack installs what the programs' targets built.
    add_custom_target(windows-packages
        COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
            -B ${PROJECT_BINARY_DIR}/packages
        COMMAND ${CMAKE_COMMAND} -E copy ${windows_packages}.zip ${windows_packages}.msi
            ${PROJECT_BINARY_DIR}
        USES_TERMINAL
        COMMENT "Making the zip archive and the installer")
    add_dependencies(windows-packages ${talverin_programs} package-documents)
endif()
