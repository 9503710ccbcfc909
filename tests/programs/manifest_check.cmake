# Checks that each Windows program given in PROGRAMS (a list) carries the package's manifest: UTF-8
# as its code page and awareness of long paths. The manifest is stored in the program's resources
# as the text it was written in, so its elements are found in the file as they stand.
#   cmake -DPROGRAMS=a.exe;b.exe -P manifest_check.cmake
set(declarations
    [[<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>]]
    [[<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>]])
foreach(program IN LISTS PROGRAMS)
    file(STRINGS ${program} manifest_lines REGEX "<(activeCodePage|longPathAware) ")
    foreach(declaration IN LISTS declarations)
        string(FIND "${manifest_lines}" "${declaration}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "${program} does not declare ${declaration}")
        endif()
    endforeach()
    message(STATUS "${program}: UTF-8 code page, long paths")
endforeach()
