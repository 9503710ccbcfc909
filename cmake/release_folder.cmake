# The release build (the release-packages preset, TALVERIN_RELEASE_FOLDER): instead of the programs
# themselves, this tree builds one folder with every file of a release page,
# build/release-packages/talverin-tools-VERSION/, by cmake/make_release_folder.cmake. Included by
# CMakeLists.txt, which builds nothing else in this tree.
find_package(Git REQUIRED)
set(TALVERIN_RELEASE_FOLDER_PATH ${PROJECT_BINARY_DIR}/talverin-tools-${PROJECT_VERSION})
add_custom_target(release-folder ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBINARY=${PROJECT_BINARY_DIR}
        -DFOLDER=${TALVERIN_RELEASE_FOLDER_PATH} -DVERSION=${PROJECT_VERSION}
        -DGIT=${GIT_EXECUTABLE} -P ${PROJECT_SOURCE_DIR}/cmake/make_release_folder.cmake
    USES_TERMINAL
    COMMENT "Making the release folder talverin-tools-${PROJECT_VERSION}")
