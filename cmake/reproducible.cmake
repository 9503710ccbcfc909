# Reproducible builds: the same commit gives the same programs, manual pages and packages, in any
# folder and at any time. Every time stamp that reaches an output is the commit's time,
# TALVERIN_SOURCE_DATE_EPOCH (SOURCE_DATE_EPOCH when it is set, else the last commit's time, else the
# time of CMakeLists.txt in a tree without git), and no build path reaches the programs.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TALVERIN_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    find_package(Git QUIET)
    if(Git_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE TALVERIN_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE git_status ERROR_QUIET)
        # A new commit or checkout configures again, so that the packages get its time.
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE git_head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(EXISTS "${git_head_log}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_head_log})
        endif()
    endif()
    if(NOT Git_FOUND OR NOT git_status EQUAL 0 OR NOT TALVERIN_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
        file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt TALVERIN_SOURCE_DATE_EPOCH "%s" UTC)
    endif()
    # string(TIMESTAMP) reads it from here, in this run and in cpack's (see cmake/packaging.cmake).
    set(ENV{SOURCE_DATE_EPOCH} ${TALVERIN_SOURCE_DATE_EPOCH})
endif()

# Paths written into the programs (assertion messages, debug information) name the source and
# build folders as "." and "build", wherever they are.
# build and last: GCC tries the last map first, and the build folder may lie within the sources.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
