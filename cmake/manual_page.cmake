# Renders one user guide (docs/NAME.md) as its manual page with go-md2man, then checks the page with
# groff's warnings on, and with man's (as lintian runs it) when MAN names man. With TEXT, it also
# formats the page as plain UTF-8 text with CR LF line ends, the guide's form in the Windows
# packages, which a double-click opens. Run as
#   cmake -DGUIDE=docs/norite.md -DPAGE=man/norite.1 -DVERSION=1.0.0 -DDATE="January 2027"
#         -DPLATFORM=debian|windows -DGO_MD2MAN=... -DPRECONV=... -DGROFF=... [-DMAN=...]
#         [-DTEXT=docs/norite.txt] -P manual_page.cmake
#
# A guide names the README and the folder of the sample files as they are in the sources,
# `README.md` and `examples/`; each platform's form names them where its package puts them.
# What holds on one platform alone stands between `<!-- linux -->` and `<!-- /linux -->`, or
# `<!-- windows -->` and `<!-- /windows -->` (GitHub shows both); each form keeps its own. The
# Windows form refers to the other guides by their text files, without the manual-page header,
# footer and section numbers.
#
# A guide begins with "# NAME - what it does": on GitHub its title, in the page the title line and
# the NAME section. Its "## " headings become the page's sections, in capitals as man pages have
# them. Links between the guides stay as their text, and characters beyond ASCII become groff's
# \[uXXXX] escapes, so the page reads the same whatever groff's input encoding.
cmake_minimum_required(VERSION 3.25)

foreach(variable GUIDE PAGE VERSION DATE PLATFORM GO_MD2MAN PRECONV GROFF)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "manual_page.cmake needs -D${variable}=...")
    endif()
endforeach()

# keep_platform(<variable> <kept> <dropped>): the text without the passages of the dropped platform,
# and without the kept one's marks.
function(keep_platform variable kept dropped)
    set(text "${${variable}}")
    while(TRUE)
        string(FIND "${text}" "<!-- ${dropped} -->" start)
        if(start EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${text}" ${start} -1 rest)
        string(FIND "${rest}" "<!-- /${dropped} -->" length)
        if(length EQUAL -1)
            message(FATAL_ERROR "${GUIDE}: <!-- ${dropped} --> without its <!-- /${dropped} -->")
        endif()
        string(LENGTH "<!-- /${dropped} -->" mark_length)
        math(EXPR end "${start} + ${length} + ${mark_length}")
        string(SUBSTRING "${text}" 0 ${start} before)
        string(SUBSTRING "${text}" ${end} -1 after)
        set(text "${before}${after}")
    endwhile()
    string(REPLACE "<!-- ${kept} -->" "" text "${text}")
    string(REPLACE "<!-- /${kept} -->" "" text "${text}")
    if(text MATCHES "<!--")
        message(FATAL_ERROR "${GUIDE}: a comment other than the platforms' marks")
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${GUIDE} guide)
if(PLATFORM STREQUAL "windows")
    keep_platform(guide windows linux)
    # Other guides by their text files: [dacite](dacite.md)(1) reads "dacite (docs\dacite.txt)".
    string(REGEX REPLACE "\\[([a-z]+)\\]\\([a-z]+\\.md\\)\\(1\\)" "\\1 (`docs\\\\\\1.txt`)"
        guide "${guide}")
    set(readme_place "`README.txt` in the installation folder")
    set(examples_place "`examples\\` in the installation folder "
        "(`%LOCALAPPDATA%\\Programs\\TALVERIN input tools`) or in the unpacked zip archive")
elseif(PLATFORM STREQUAL "debian")
    keep_platform(guide linux windows)
    set(readme_place "`/usr/share/doc/talverin-tools/README.md.gz`, which `zless` shows")
    set(examples_place "`/usr/share/doc/talverin-tools/examples/`")
else()
    message(FATAL_ERROR "manual_page.cmake: PLATFORM is debian or windows, not ${PLATFORM}")
endif()
string(CONCAT examples_place ${examples_place})
string(REPLACE "`README.md`" "${readme_place}" guide "${guide}")
string(REPLACE "`examples/`" "${examples_place}" guide "${guide}")
if(NOT guide MATCHES "^# ([a-z]+) - ([^\n]+)\n")
    message(FATAL_ERROR "${GUIDE} must begin with the line \"# name - what it does\"")
endif()
set(program ${CMAKE_MATCH_1})
set(summary ${CMAKE_MATCH_2})
string(TOUPPER ${program} title)
string(FIND "${guide}" "\n" title_end)
math(EXPR body_start "${title_end} + 1")
string(SUBSTRING "${guide}" ${body_start} -1 body)

string(REGEX MATCHALL "\n## [^\n]+" headings "\n${body}")
foreach(heading IN LISTS headings)
    string(TOUPPER "${heading}" section)
    string(REPLACE "${heading}" "${section}" body "${body}")
endforeach()
string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\.md(#[^)]*)?\\)" "\\1" body "${body}")

set(markdown ${PAGE}.md)
set(roff ${PAGE}.roff)
file(WRITE ${markdown}
    "% ${title} 1 \"${DATE}\" \"talverin-tools ${VERSION}\" \"TALVERIN input tools\"\n\n"
    "# NAME\n\n${program} - ${summary}\n${body}")

execute_process(COMMAND ${GO_MD2MAN} -in ${markdown} -out ${roff} COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS ${roff} tables REGEX "^\\.TS")
if(tables)
    # go-md2man makes a table for tbl, which man does not run unless the page asks for it.
    message(FATAL_ERROR "${GUIDE} holds a table: write it as a list, which reads well in both forms")
endif()
execute_process(COMMAND ${PRECONV} -e UTF-8 ${roff} OUTPUT_VARIABLE page COMMAND_ERROR_IS_FATAL ANY)
string(FIND "${page}" "\n" lf_end) # preconv's first line notes the input's name: drop it
math(EXPR page_start "${lf_end} + 1")
string(SUBSTRING "${page}" ${page_start} -1 page)
# A text line that begins with '.' or ' would be read as a request: keep it text.
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" page "\n${page}")
set(requests "nh|TH|SH|SS|PP|RS|RE|IP|TP|nf|fi|ti|br")
foreach(pass 1 2) # twice, for requests on neighbouring lines
    string(REGEX REPLACE "\n\\\\&\\.(${requests})([ \n])" "\n.\\1\\2" page "${page}")
endforeach()
string(SUBSTRING "${page}" 1 -1 page)
# go-md2man leaves empty lines around its requests, which groff would print as blank lines; empty
# lines within the text of an example stay.
string(REGEX REPLACE "\n\n+\\." "\n." page "${page}")
string(REGEX REPLACE "(\n\\.(${requests})[^\n]*)\n\n+" "\\1\n" page "${page}")
file(WRITE ${PAGE} "${page}")
file(REMOVE ${markdown} ${roff})

execute_process(COMMAND ${GROFF} -ww -man -z ${PAGE} ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff warns about the manual page made from ${GUIDE}:\n${warnings}")
endif()

if(TEXT)
    # Left-adjusted and not hyphenated, as text in an editor reads best; one page without breaks;
    # no bold, underlining or escape sequences.
    string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.ad l\n.nh\n" text_page "${page}")
    file(WRITE ${PAGE}.text "${text_page}")
    execute_process(COMMAND ${GROFF} -ww -man -Tutf8 -P-cbou -rLL=78n -rcR=1 ${PAGE}.text
        OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "groff warns about the text made from ${GUIDE}:\n${warnings}")
    endif()
    file(REMOVE ${PAGE}.text)
    # No manual-page header and footer ("NORITE(1)  TALVERIN input tools  NORITE(1)"), which mean
    # nothing in a text file.
    string(REGEX REPLACE "^[A-Z]+\\(1\\)[^\n]*\n+" "" text "${text}")
    string(REGEX REPLACE "\n+[^\n]*[A-Z]+\\(1\\)\n*$" "\n" text "${text}")
    # What holds on Linux alone and stands unmarked in the guide shows here.
    if(PLATFORM STREQUAL "windows" AND text MATCHES "(/dev/|umask|root|[.]/--|[a-z]\\([1-8]\\))")
        message(FATAL_ERROR "The Windows text of ${GUIDE} holds \"${CMAKE_MATCH_1}\": mark the "
            "passage <!-- linux -->...<!-- /linux -->")
    endif()
    file(CONFIGURE OUTPUT ${TEXT} CONTENT "${text}" NEWLINE_STYLE CRLF)
endif()

if(MAN)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80
            ${MAN} --warnings -E UTF-8 -l -Tutf8 ${PAGE}
        OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "man warns about the manual page made from ${GUIDE}:\n${warnings}")
    endif()
endif()
