# CHANGELOG.md, the one record of what changed, in the forms made from it: Debian's changelog of the
# package and the release notes of the newest version. Included by cmake/install.cmake and by
# cmake/release_folder.cmake.
#
# CHANGELOG.md has a section per version, newest first: "## [1.0.0] - 2027-01-02", then an optional
# paragraph, then "### Added", "### Changed" or "### Fixed" headings, each over a list of "- "
# items whose further lines are indented by two blanks. Above them an "## [Unreleased]" section may
# gather what the next version brings; it belongs to no version, and no package carries it.

# talverin_changelog_parts(<introduction> <sections> <changelog>): the changelog's title and
# introduction, and the versions' sections, each its "## [VERSION] - DATE" line and its text,
# newest first, the "## [Unreleased]" section left out; a ';' of the text is held as "<semi>", so
# that the sections can be a list.
function(talverin_changelog_parts introduction_variable sections_variable changelog)
    file(READ ${changelog} text)
    string(REPLACE ";" "<semi>" text "${text}")
    string(REPLACE "\n## [" ";## [" sections "\n${text}")
    list(POP_FRONT sections introduction)
    string(REGEX REPLACE "^\n" "" introduction "${introduction}") # the "\n" put before the text
    if(sections)
        list(GET sections 0 newest)
        if(newest MATCHES "^## \\[Unreleased\\]")
            list(POP_FRONT sections)
        endif()
    endif()
    if(NOT sections)
        message(FATAL_ERROR "${changelog} has no section \"## [VERSION] - YYYY-MM-DD\"")
    endif()
    foreach(section IN LISTS sections)
        if(NOT section MATCHES "^## \\[[0-9][^]]*\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\n")
            string(REGEX MATCH "^[^\n]*" heading "${section}")
            string(REPLACE "<semi>" ";" heading "${heading}")
            message(FATAL_ERROR "${changelog}: the heading \"${heading}\" is not "
                "\"## [VERSION] - YYYY-MM-DD\"; only the first section may be \"## [Unreleased]\"")
        endif()
    endforeach()
    set(${introduction_variable} "${introduction}" PARENT_SCOPE)
    set(${sections_variable} "${sections}" PARENT_SCOPE)
endfunction()

# talverin_changelog_sections(<variable> <changelog>): the versions' sections, as
# talverin_changelog_parts gives them.
function(talverin_changelog_sections variable changelog)
    talverin_changelog_parts(introduction sections ${changelog})
    set(${variable} "${sections}" PARENT_SCOPE)
endfunction()

# talverin_released_changelog(<output> <changelog>): writes the changelog as the packages carry it:
# the file without its "## [Unreleased]" section.
function(talverin_released_changelog output changelog)
    talverin_changelog_parts(introduction sections ${changelog})
    list(JOIN sections "\n" text)
    string(REPLACE "<semi>" ";" text "${introduction}\n${text}")
    file(WRITE ${output} "${text}")
endfunction()

# talverin_require_version_section(<changelog> <version>): stops with a message unless the
# changelog has a section of the version: a package of a version carries its changes.
function(talverin_require_version_section changelog version)
    talverin_changelog_sections(sections ${changelog})
    foreach(section IN LISTS sections)
        if(section MATCHES "^## \\[([^]]+)\\]" AND CMAKE_MATCH_1 STREQUAL version)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "No package of version ${version}: ${changelog} has no section "
        "\"## [${version}] - YYYY-MM-DD\". Add it first (an \"## [Unreleased]\" section becomes "
        "it when the version is released).")
endfunction()

# talverin_release_notes(<output> <changelog> <version>): writes the newest section of the
# changelog, which must be the given version's, as the release notes in Markdown.
function(talverin_release_notes output changelog version)
    talverin_changelog_sections(sections ${changelog})
    list(GET sections 0 newest)
    string(REPLACE "<semi>" ";" newest "${newest}")
    if(NOT newest MATCHES "^## \\[([^]]+)\\] - ([0-9-]+)\n(.*)$")
        message(FATAL_ERROR "${changelog}: the newest section has no \"## [VERSION] - DATE\" heading")
    endif()
    if(NOT CMAKE_MATCH_1 STREQUAL version)
        message(FATAL_ERROR "The newest section of ${changelog} is ${CMAKE_MATCH_1}, "
            "not the project's version ${version}: add its section first")
    endif()
    set(date ${CMAKE_MATCH_2})
    string(REGEX REPLACE "^\n+" "" body "${CMAKE_MATCH_3}")
    string(REGEX REPLACE "\n+$" "\n" body "${body}")
    file(WRITE ${output} "# TALVERIN input tools ${version} (${date})\n\n${body}")
endfunction()

# The day of the week of a date, as Debian's changelog writes it (Tomohiko Sakamoto's method).
function(talverin_weekday variable year month day)
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    if(month LESS 3)
        math(EXPR year "${year} - 1")
    endif()
    math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
    set(names Sun Mon Tue Wed Thu Fri Sat)
    list(GET names ${weekday} name)
    set(${variable} ${name} PARENT_SCOPE)
endfunction()

# talverin_wrap(<variable> <text> <first prefix> <prefix>): the text's words in lines of at most 80
# characters, the first line begun with the first prefix, the others with the prefix.
function(talverin_wrap variable text first_prefix prefix)
    string(REGEX REPLACE "[ \n]+" ";" words "${text}")
    set(lines "")
    set(line "${first_prefix}")
    set(line_has_word FALSE)
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(line_has_word AND length GREATER 80)
            string(APPEND lines "${line}\n")
            set(line "${prefix}${word}")
        elseif(line_has_word)
            string(APPEND line " ${word}")
        else()
            string(APPEND line "${word}")
        endif()
        set(line_has_word TRUE)
    endforeach()
    set(${variable} "${lines}${line}\n" PARENT_SCOPE)
endfunction()

# talverin_debian_changelog(<output> <changelog> <package> <maintainer>): writes Debian's changelog
# of the package: an entry per version of the changelog, newest first, dated at noon UTC of the
# version's date. A paragraph becomes an item "  * ", each heading an item "  * Added:" with its
# list's items under it as "    - "; Markdown's code marks and link targets are left out.
function(talverin_debian_changelog output changelog package maintainer)
    talverin_changelog_sections(sections ${changelog})
    set(debian "")
    foreach(section IN LISTS sections)
        string(REGEX MATCH "^## \\[([^]]+)\\] - ([0-9]+)-([0-9]+)-([0-9]+)\n" heading "${section}")
        set(version ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_2})
        set(month ${CMAKE_MATCH_3})
        set(day ${CMAKE_MATCH_4})
        string(LENGTH "${heading}" heading_length)
        string(SUBSTRING "${section}" ${heading_length} -1 body)
        string(REGEX REPLACE "`" "" body "${body}")
        string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" body "${body}")
        # One entry per line: a paragraph, a heading, or a list item with its further lines.
        string(REGEX REPLACE "\n  +" " " body "${body}")
        string(REGEX REPLACE "([^\n])\n([^-#\n])" "\\1 \\2" body "${body}")
        string(REPLACE "\n" ";" entries "${body}")
        string(APPEND debian "${package} (${version}) unstable; urgency=medium\n\n")
        foreach(entry IN LISTS entries)
            if(entry MATCHES "^### (.+)$")
                string(APPEND debian "  * ${CMAKE_MATCH_1}:\n")
            elseif(entry MATCHES "^- (.+)$")
                talverin_wrap(lines "${CMAKE_MATCH_1}" "    - " "      ")
                string(APPEND debian "${lines}")
            elseif(NOT entry STREQUAL "")
                talverin_wrap(lines "${entry}" "  * " "    ")
                string(APPEND debian "${lines}")
            endif()
        endforeach()
        math(EXPR day_number "${day}")
        math(EXPR month_number "${month}")
        talverin_weekday(weekday ${year} ${month_number} ${day_number})
        set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
        math(EXPR month_index "${month_number} - 1")
        list(GET month_names ${month_index} month_name)
        string(APPEND debian
            "\n -- ${maintainer}  ${weekday}, ${day} ${month_name} ${year} 12:00:00 +0000\n\n")
    endforeach()
    string(REGEX REPLACE "\n\n$" "\n" debian "${debian}")
    string(REPLACE "<semi>" ";" debian "${debian}")
    file(WRITE ${output} "${debian}")
endfunction()
