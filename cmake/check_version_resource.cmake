# Reads the version resource of a Windows program back from the .exe file with windres and fails
# unless it holds the version (FileVersion, ProductVersion and the numeric FILEVERSION), the product
# name, the program's own file name, a company, a copyright and a description (DESCRIPTION, when
# given). Run as
#   cmake -DPROGRAM=bin/norite.exe -DWINDRES=x86_64-w64-mingw32-windres -DVERSION=1.0.0
#         [-DDESCRIPTION=...] -P check_version_resource.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable PROGRAM WINDRES VERSION)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "check_version_resource.cmake needs -D${variable}=...")
    endif()
endforeach()

execute_process(COMMAND ${WINDRES} --input ${PROGRAM} --output-format rc
    OUTPUT_VARIABLE resources ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "windres cannot read the resources of ${PROGRAM}:\n${errors}")
endif()

# value_of(<variable> <name>): the string VALUE of that name in the StringFileInfo block.
function(value_of variable name)
    if(resources MATCHES "VALUE \"${name}\", \"([^\"]*)\"")
        set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${variable} "(none)" PARENT_SCOPE)
    endif()
endfunction()

get_filename_component(file_name ${PROGRAM} NAME)
string(REPLACE "." ", " version_commas "${VERSION}.0")
set(failures "")
# expect(<name> <value>): notes a failure unless the resource's value of that name is the value.
function(expect name value)
    value_of(actual ${name})
    message(STATUS "${file_name}: ${name} \"${actual}\"")
    if(NOT actual STREQUAL value)
        set(failures "${failures}  ${name} is \"${actual}\", not \"${value}\"\n" PARENT_SCOPE)
    endif()
endfunction()
# expect_text(<name>): notes a failure when the resource has no value of that name, or an empty one.
function(expect_text name)
    value_of(actual ${name})
    message(STATUS "${file_name}: ${name} \"${actual}\"")
    if(actual STREQUAL "(none)" OR actual STREQUAL "")
        set(failures "${failures}  ${name} is missing\n" PARENT_SCOPE)
    endif()
endfunction()

expect(FileVersion "${VERSION}")
expect(ProductVersion "${VERSION}")
expect(ProductName "TALVERIN input tools")
expect(OriginalFilename "${file_name}")
expect_text(CompanyName)
expect_text(LegalCopyright)
if(DEFINED DESCRIPTION)
    expect(FileDescription "${DESCRIPTION}")
else()
    expect_text(FileDescription)
endif()
foreach(number FILEVERSION PRODUCTVERSION)
    if(NOT resources MATCHES "\n *${number} ${version_commas}\n")
        string(APPEND failures "  ${number} is not ${version_commas}\n")
    endif()
endforeach()
if(NOT failures STREQUAL "")
    message(FATAL_ERROR "The version resource of ${PROGRAM} is not as expected:\n${failures}")
endif()
