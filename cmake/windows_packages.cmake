# The Windows packages, both from cpack's staging folder: the zip archive (cmake/zip_package.cmake)
# and the installer for one user (cmake/windows_installer.cmake). CPack's External generator runs
# this script (cmake/packaging.cmake sets it up) and copies both into the build folder.
include(${CMAKE_CURRENT_LIST_DIR}/zip_package.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/windows_installer.cmake)
