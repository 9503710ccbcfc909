# Cases of the changelog module, each on changelogs written into WORK (a folder of the build tree):
#   cmake -DSOURCE=<source folder> -DWORK=<folder> -DCASE=<case> -P changelog_test.cmake
# A case that expects a refusal runs the module's function in a cmake of its own (this script with
# -DCALL=function|argument|...) and checks its status and message.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/changelog.cmake)

if(DEFINED CALL)
    string(REPLACE "|" ";" arguments "${CALL}")
    list(POP_FRONT arguments function)
    cmake_language(CALL ${function} ${arguments})
    return()
endif()

set(introduction "# Changelog\n\nWhat changed, newest first.\n\n")
set(unreleased "## [Unreleased]\n\n### Added\n\n- Upper-case extensions; on Windows.\n\n")
set(version_1_1 "## [1.1.0] - 2027-02-03\n\n### Fixed\n\n- `norite /?` shows the help.\n\n")
set(version_1_0 "## [1.0.0] - 2027-01-02\n\nThe first release.\n")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# changelog(<name> <text>...): writes WORK/<name>.md from the texts.
function(changelog name)
    string(CONCAT text ${ARGN})
    file(WRITE ${WORK}/${name}.md "${text}")
endfunction()

# expect_same_file(<what> <expected> <actual>)
function(expect_same_file what expected actual)
    file(READ ${expected} expected_text)
    file(READ ${actual} actual_text)
    if(NOT actual_text STREQUAL expected_text)
        message(FATAL_ERROR "${what}: expected\n${expected_text}\nbut got\n${actual_text}")
    endif()
endfunction()

# expect_refusal(<call> <message>): the call (function|argument|...) must stop cmake with the
# message (compared with its white space runs as single blanks, as cmake wraps it).
function(expect_refusal call message)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DCALL=${call}
            -P ${CMAKE_CURRENT_LIST_FILE}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "[ \n]+" " " said "${output}")
    string(FIND "${said}" "${message}" found)
    if(status EQUAL 0 OR found EQUAL -1)
        message(FATAL_ERROR "${call}: expected a refusal saying\n  ${message}\n"
            "but it ended with ${status}, saying\n${output}")
    endif()
endfunction()

if(CASE STREQUAL "unreleased_section_left_out")
    changelog(with_unreleased "${introduction}" "${unreleased}" "${version_1_1}" "${version_1_0}")
    changelog(released "${introduction}" "${version_1_1}" "${version_1_0}")
    # The changelog the packages carry is the file without the section, byte for byte; a file
    # without one is carried as it is.
    talverin_released_changelog(${WORK}/carried.md ${WORK}/with_unreleased.md)
    expect_same_file("the carried changelog" ${WORK}/released.md ${WORK}/carried.md)
    talverin_released_changelog(${WORK}/carried_as_is.md ${WORK}/released.md)
    expect_same_file("a changelog without the section" ${WORK}/released.md ${WORK}/carried_as_is.md)
    # Debian's changelog and the release notes: as if the section were not there.
    foreach(name with_unreleased released)
        talverin_debian_changelog(${WORK}/${name}.debian ${WORK}/${name}.md talverin-tools
            "Maintainer <m@example.invalid>")
        talverin_release_notes(${WORK}/${name}.notes ${WORK}/${name}.md 1.1.0)
    endforeach()
    expect_same_file("Debian's changelog" ${WORK}/released.debian ${WORK}/with_unreleased.debian)
    expect_same_file("the release notes" ${WORK}/released.notes ${WORK}/with_unreleased.notes)
    file(READ ${WORK}/with_unreleased.debian debian)
    string(REGEX MATCH "^[^\n]*" first_line "${debian}")
    if(NOT first_line STREQUAL "talverin-tools (1.1.0) unstable; urgency=medium")
        message(FATAL_ERROR "Debian's changelog begins with \"${first_line}\", not with 1.1.0")
    endif()
    file(READ ${WORK}/with_unreleased.notes notes)
    if(NOT notes STREQUAL "# TALVERIN input tools 1.1.0 (2027-02-03)\n\n### Fixed\n\n- `norite /?` shows the help.\n")
        message(FATAL_ERROR "The release notes of 1.1.0 are\n${notes}")
    endif()
    talverin_require_version_section(${WORK}/with_unreleased.md 1.1.0)
    talverin_require_version_section(${WORK}/with_unreleased.md 1.0.0)
elseif(CASE STREQUAL "version_without_section_refused")
    # The next version, whose changes are still under "Unreleased"; and a changelog of one section.
    changelog(next "${introduction}" "${unreleased}" "${version_1_1}" "${version_1_0}")
    changelog(unreleased_only "${introduction}" "${unreleased}")
    expect_refusal("talverin_require_version_section|${WORK}/next.md|1.2.0"
        "No package of version 1.2.0: ${WORK}/next.md has no section \"## [1.2.0] - YYYY-MM-DD\".")
    expect_refusal("talverin_require_version_section|${WORK}/next.md|Unreleased"
        "No package of version Unreleased:")
    expect_refusal("talverin_release_notes|${WORK}/next.notes|${WORK}/next.md|1.2.0"
        "The newest section of ${WORK}/next.md is 1.1.0, not the project's version 1.2.0")
    expect_refusal("talverin_require_version_section|${WORK}/unreleased_only.md|1.0.0"
        "${WORK}/unreleased_only.md has no section \"## [VERSION] - YYYY-MM-DD\"")
elseif(CASE STREQUAL "headings_out_of_form_refused")
    # Today's failure mode of a heading without its date was an error of cmake's arithmetic, which
    # says nothing of the changelog: each form is refused by name instead.
    changelog(no_date "${introduction}" "## [1.1.0]\n\n- Something.\n\n" "${version_1_0}")
    changelog(unreleased_below "${introduction}" "${version_1_1}" "${unreleased}" "${version_1_0}")
    changelog(two_unreleased "${introduction}" "${unreleased}" "${unreleased}" "${version_1_0}")
    foreach(name no_date unreleased_below two_unreleased)
        if(name STREQUAL "no_date")
            set(heading "## [1.1.0]")
        else()
            set(heading "## [Unreleased]")
        endif()
        expect_refusal("talverin_debian_changelog|${WORK}/${name}.debian|${WORK}/${name}.md|p|m"
            "${WORK}/${name}.md: the heading \"${heading}\" is not \"## [VERSION] - YYYY-MM-DD\"")
    endforeach()
else()
    message(FATAL_ERROR "No case ${CASE}")
endif()
