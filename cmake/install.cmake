# Install rules: the four programs where GNUInstallDirs puts programs, and beside them on Linux their
# manual pages (section 1, made from the guides in docs/, compressed as Debian keeps them), the
# copyright and changelog files Debian asks for, the README and the sample files of examples/; the
# Windows packages carry the guides as text files, the README and the changelog, a note for
# Windows users, the copyright file and the sample files.
include(GNUInstallDirs)

set(talverin_programs norite dacite gneiss restart)
install(TARGETS ${talverin_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The copyright file in Debian's machine-readable format, made from LICENSE: its first paragraph is
# the copyright line, the rest the licence's text.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "\n\n" licence_start)
math(EXPR licence_start "${licence_start} + 2")
string(SUBSTRING "${licence}" ${licence_start} -1 licence)
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
set(TALVERIN_COPYRIGHT ${PROJECT_BINARY_DIR}/copyright)
file(WRITE ${TALVERIN_COPYRIGHT}.new
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: talverin-tools\n"
    "\n"
    "Files: *\n"
    "Copyright: 2026 The TALVERIN tools developers\n"
    "License: Expat\n"
    " ${licence}\n")
configure_file(${TALVERIN_COPYRIGHT}.new ${TALVERIN_COPYRIGHT} COPYONLY) # unchanged: no rebuild

# The guides in their platform's forms, rendered from docs/ by go-md2man and checked with groff's
# warnings on, and with man's where it is installed (cmake/manual_page.cmake): on Linux manual pages,
# compressed as Debian keeps them; for Windows plain text with CR LF line ends, which a double-click
# opens. Each names the places where its own platform's package puts the README and the examples.
find_program(TALVERIN_GO_MD2MAN go-md2man REQUIRED)
find_program(TALVERIN_PRECONV preconv REQUIRED)
find_program(TALVERIN_GROFF groff REQUIRED)
find_program(TALVERIN_MAN man)
find_program(TALVERIN_GZIP gzip REQUIRED)
string(TIMESTAMP manual_date "%B %Y" UTC) # of SOURCE_DATE_EPOCH (cmake/reproducible.cmake)
set(guide_forms)
foreach(program IN LISTS talverin_programs)
    set(guide ${PROJECT_SOURCE_DIR}/docs/${program}.md)
    set(render ${CMAKE_COMMAND} -DGUIDE=${guide} -DVERSION=${PROJECT_VERSION} "-DDATE=${manual_date}"
        -DGO_MD2MAN=${TALVERIN_GO_MD2MAN} -DPRECONV=${TALVERIN_PRECONV} -DGROFF=${TALVERIN_GROFF})
    if(WIN32)
        set(text ${PROJECT_BINARY_DIR}/docs/${program}.txt)
        add_custom_command(OUTPUT ${text}
            COMMAND ${render} -DPLATFORM=windows -DPAGE=${PROJECT_BINARY_DIR}/docs/${program}.1
                -DTEXT=${text} -P ${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake
            DEPENDS ${guide} ${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake
            COMMENT "Making the text guide of ${program} from docs/${program}.md")
        list(APPEND guide_forms ${text})
    else()
        set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
        add_custom_command(OUTPUT ${page}.gz
            COMMAND ${render} -DPLATFORM=debian -DPAGE=${page} -DMAN=${TALVERIN_MAN}
                -P ${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake
            COMMAND ${TALVERIN_GZIP} -9nkf ${page}
            DEPENDS ${guide} ${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake
            COMMENT "Making the manual page of ${program} from docs/${program}.md")
        list(APPEND guide_forms ${page}.gz)
    endif()
endforeach()

# Both platforms' packages carry the changelog without its "## [Unreleased]" section
# (cmake/changelog.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/changelog.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

if(WIN32)
    # The README for Windows users (docs/README-windows.txt: what the tools do and how to use them,
    # not README.md's build steps) and the note for Windows users, with CR LF line ends, which
    # Notepad opens; the changelog as a text file, the copyright file beside them; the sample
    # files in examples\.
    set(windows_texts ${PROJECT_BINARY_DIR}/WINDOWS.txt ${PROJECT_BINARY_DIR}/README.txt)
    configure_file(${PROJECT_SOURCE_DIR}/docs/WINDOWS.txt ${PROJECT_BINARY_DIR}/WINDOWS.txt
        @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/docs/README-windows.txt ${PROJECT_BINARY_DIR}/README.txt
        @ONLY NEWLINE_STYLE CRLF)
    talverin_released_changelog(${PROJECT_BINARY_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
    foreach(source ${PROJECT_BINARY_DIR}/CHANGELOG.md)
        get_filename_component(document ${source} NAME_WE)
        file(READ ${source} text)
        string(REPLACE "\n" "\r\n" text "${text}")
        file(WRITE ${PROJECT_BINARY_DIR}/${document}.txt.new "${text}")
        configure_file(${PROJECT_BINARY_DIR}/${document}.txt.new ${PROJECT_BINARY_DIR}/${document}.txt
            COPYONLY)
        list(APPEND windows_texts ${PROJECT_BINARY_DIR}/${document}.txt)
    endforeach()
    file(READ ${TALVERIN_COPYRIGHT} copyright)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/copyright.txt CONTENT "${copyright}" @ONLY
        NEWLINE_STYLE CRLF)
    add_custom_target(package-documents ALL DEPENDS ${guide_forms})
    install(FILES ${windows_texts} ${PROJECT_BINARY_DIR}/copyright.txt DESTINATION .)
    install(FILES ${guide_forms} DESTINATION docs)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples
        PATTERN run_examples.cmake EXCLUDE)
    return()
endif()

# Debian's changelog, made from CHANGELOG.md.
set(changelog ${PROJECT_BINARY_DIR}/changelog)
talverin_debian_changelog(${changelog}.new ${PROJECT_SOURCE_DIR}/CHANGELOG.md talverin-tools
    "${TALVERIN_PACKAGE_MAINTAINER}")
configure_file(${changelog}.new ${changelog} COPYONLY)
add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${TALVERIN_GZIP} -9nkf ${changelog}
    DEPENDS ${changelog}
    COMMENT "Compressing the Debian changelog")

# The README, compressed as Debian keeps documents of more than 4 kB.
set(readme ${PROJECT_BINARY_DIR}/README.md)
add_custom_command(OUTPUT ${readme}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${readme}
    COMMAND ${TALVERIN_GZIP} -9nkf ${readme}
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md
    COMMENT "Compressing the README")

add_custom_target(package-documents ALL DEPENDS ${guide_forms} ${changelog}.gz ${readme}.gz)
install(FILES ${guide_forms} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(talverin_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/talverin-tools)
install(FILES ${TALVERIN_COPYRIGHT} ${changelog}.gz ${readme}.gz DESTINATION ${talverin_doc_dir})
# lintian's informational tag on the fortified calls, which the programs cannot have (its reason
# stands in the file).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME talverin-tools)
# The sample files that the guides' examples use, each small enough to stay uncompressed; the
# script that runs them belongs to the build.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${talverin_doc_dir}/examples
    PATTERN run_examples.cmake EXCLUDE)
