# Packages of what cmake/install.cmake installs (cpack, or the presets deb and windows): on Linux a
# Debian package of the programs and their manual pages, for Windows a zip archive of the four
# programs and the README.
set(CPACK_PACKAGE_NAME talverin-tools)
set(CPACK_PACKAGE_VENDOR "TALVERIN tools maintainers")
set(CPACK_PACKAGE_CONTACT "TALVERIN tools maintainers <maintainers@talverin-tools.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Converters of seismic event files (MP250, SPA, RDB) into TALVERIN points files, and restart, "
    "which carries the solved boundary results of a model over to a new model.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES TRUE)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x86_64)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION science)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the C and C++ libraries the programs were linked with
endif()

include(CPack)
