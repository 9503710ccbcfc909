# Line coverage of the programs' code by the tests (the coverage preset: GCC, --coverage). The
# coverage-report target prints it after a test run: a line per source file of numbers/,
# textstream/, converters/ and restart/ with the lines that no test reaches, then a line per folder.
# Each test run adds to the counts (the .gcda files beside the objects), and a rebuilt object starts
# its own again; delete the build folder to start them all again.
find_program(TALVERIN_GCOVR gcovr REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(coverage_folders numbers textstream converters restart)
set(coverage_filters)
foreach(folder IN LISTS coverage_folders)
    list(APPEND coverage_filters --filter "${folder}/")
endforeach()
list(JOIN coverage_folders "/, " coverage_title)
# The build names its sources from the source folder as "." (see reproducible.cmake), so gcovr
# runs there. CMakeFiles holds the compiler checks of the configure step, instrumented too.
add_custom_target(coverage-report
    COMMAND ${TALVERIN_GCOVR} --root . --object-directory ${PROJECT_BINARY_DIR} ${coverage_filters}
        --exclude-directories "${PROJECT_BINARY_DIR}/CMakeFiles"
        --txt ${PROJECT_BINARY_DIR}/coverage.txt
        --json-summary ${PROJECT_BINARY_DIR}/coverage-summary.json
    COMMAND ${CMAKE_COMMAND} -E cat ${PROJECT_BINARY_DIR}/coverage.txt
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/coverage_by_folder.py
        ${PROJECT_BINARY_DIR}/coverage-summary.json ${coverage_folders}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    USES_TERMINAL
    VERBATIM
    COMMENT "Line coverage of ${coverage_title}/ by the tests")
